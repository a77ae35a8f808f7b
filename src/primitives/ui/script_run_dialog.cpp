#include "primitives/ui/script_run_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/model_text.h"

TScriptRunDialog::TScriptRunDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("ScriptRunDialog"));
  setWindowTitle(QStringLiteral("Script"));
  setWindowModality(Qt::ApplicationModal);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setMinimumWidth(Label1->fontMetrics().averageCharWidth() * 44);
  Button1 = new QPushButton(QStringLiteral("Cancel"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setToolTip(QStringLiteral("Stop the script (Esc)"));
  Button1->setAutoDefault(false);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Label1);
  Layout->addWidget(Button1, 0, Qt::AlignRight);
  connect(Button1, &QPushButton::clicked, this, [this] { reject(); });
}

bool TScriptRunDialog::Pump(const std::string& Script, int64_t ElapsedMs) {
  if (!isVisible()) {
    // A short run takes no input at all: nothing can happen under it.
    if (ElapsedMs < kShowAfterMs) return false;
    FStop = false;
    Button1->setEnabled(true);
    // Without a parent it does not bring the main window up over the script editor: it shows
    // over whichever window the user works in.
    if (QWidget* Over = parentWidget() ? nullptr : QApplication::activeWindow()) {
      adjustSize();
      move(Over->frameGeometry().center() - rect().center());
    }
    show();
    raise();
  }
  if (!FStop)
    Label1->setText(QStringLiteral("Running script '%1' ... %2 s")
                        .arg(FromModel(Script))
                        .arg(static_cast<double>(ElapsedMs) / 1000.0, 0, 'f', 1));
  QApplication::processEvents();
  return FStop;
}

void TScriptRunDialog::RunEnded() {
  FStop = false;
  if (isVisible()) hide();
}

void TScriptRunDialog::reject() {
  FStop = true;
  Button1->setEnabled(false);
  Label1->setText(QStringLiteral("Stopping the script ..."));
}
