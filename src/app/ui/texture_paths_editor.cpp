#include "app/ui/texture_paths_editor.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

QString TPathesEditor::ChooseFolder(const QString& Start) {
  return QFileDialog::getExistingDirectory(this, QStringLiteral("Choose folder"), Start);
}

TPathesEditor::TPathesEditor(QWidget* Parent, const QString& PathsText) : QDialog(Parent) {
  setObjectName(QStringLiteral("PathesEditor"));
  setWindowTitle(QStringLiteral("Texture paths"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setMinimumSize(390, 250);
  FList.Items = PatchStrToStrList(PathsText);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setMouseTracking(true);
  ListBox1->viewport()->installEventFilter(this);
  auto Tool = [this](const char* Name, Qt::ArrowType Arrow, const char* Hint) {
    auto* B = new QToolButton(this);
    B->setObjectName(QLatin1String(Name));
    B->setArrowType(Arrow);
    B->setToolTip(QLatin1String(Hint));
    return B;
  };
  SpeedButton1 = Tool("SpeedButton1", Qt::UpArrow, "Move up");
  SpeedButton2 = Tool("SpeedButton2", Qt::DownArrow, "Move down");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->installEventFilter(this);
  auto Button = [this](const char* Name, const char* Caption) {
    auto* B = new QPushButton(QLatin1String(Caption), this);
    B->setObjectName(QLatin1String(Name));
    B->setAutoDefault(false);
    return B;
  };
  Button6 = Button("Button6", "...");
  Button3 = Button("Button3", "Add");
  Button5 = Button("Button5", "Repace");
  Button7 = Button("Button7", "Delete");
  Button4 = Button("Button4", "Delete invalid paths");
  Button1 = Button("Button1", "OK");
  Button1->setDefault(true);
  Button2 = Button("Button2", "Cancel");

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(new QLabel(QStringLiteral("Order list of paths:"), this));
  auto* ListRow = new QHBoxLayout;
  ListRow->addWidget(ListBox1, 1);
  auto* Moves = new QVBoxLayout;
  Moves->addWidget(SpeedButton1);
  Moves->addWidget(SpeedButton2);
  Moves->addStretch();
  ListRow->addLayout(Moves);
  Layout->addLayout(ListRow, 1);
  Layout->addWidget(new QLabel(QStringLiteral("Greyed items denote invalid path"), this));
  auto* EditRow = new QHBoxLayout;
  EditRow->addWidget(Edit1, 1);
  EditRow->addWidget(Button6);
  Layout->addLayout(EditRow);
  auto* Commands = new QHBoxLayout;
  for (QPushButton* B : {Button3, Button5, Button7, Button4}) Commands->addWidget(B);
  Commands->addStretch();
  Layout->addLayout(Commands);
  auto* Closing = new QHBoxLayout;
  Closing->addStretch();
  Closing->addWidget(Button1);
  Closing->addWidget(Button2);
  Layout->addLayout(Closing);

  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (FFilling) return;
    FList.Select(Row);
    ShowList();
  });
  connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& Text) {
    FList.Edit = Text;
    ButtonsEnabling();
  });
  const auto Command = [this](QAbstractButton* B, void (TTexturePathList::*Run)()) {
    connect(B, &QAbstractButton::clicked, this, [this, Run] {
      (FList.*Run)();
      ShowList();
    });
  };
  Command(Button3, &TTexturePathList::Add);
  Command(Button5, &TTexturePathList::Replace);
  Command(Button7, &TTexturePathList::Delete);
  Command(Button4, &TTexturePathList::DeleteInvalidPaths);
  Command(SpeedButton1, &TTexturePathList::MoveUp);
  Command(SpeedButton2, &TTexturePathList::MoveDown);
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  ShowList();
  // Never narrower than the row of commands.
  setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
}

void TPathesEditor::ShowList() {
  FFilling = true;
  ListBox1->clear();
  const QColor Grey(Qt::gray);
  for (const QString& Item : FList.Items) {
    auto* Row = new QListWidgetItem(Item, ListBox1);
    Row->setSizeHint(QSize(0, 16));
    if (!FolderExists(Item)) Row->setForeground(Grey);
  }
  ListBox1->setCurrentRow(FList.Selected);
  if (Edit1->text() != FList.Edit) Edit1->setText(FList.Edit);
  FFilling = false;
  ButtonsEnabling();
}

void TPathesEditor::ButtonsEnabling() {
  Button5->setEnabled(FList.CanReplace());
  Button3->setEnabled(FList.CanAdd());
  Button7->setEnabled(FList.CanDelete());
}

void TPathesEditor::Button6Click() {
  const QString Start = FList.ChooseFolderStart(DefaultFolder, QDir::currentPath());
  FList.FolderChosen(ChooseFolder(Start), Start);
  ShowList();
}

bool TPathesEditor::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Edit1 && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->text() == QStringLiteral(";")) {
    QApplication::beep();
    return true;
  }
  // A folder too long for the list shows whole in a hint at its row.
  if (Watched == ListBox1->viewport() && Event->type() == QEvent::ToolTip) {
    const QPoint At = static_cast<QHelpEvent*>(Event)->pos();
    const QListWidgetItem* Row = ListBox1->itemAt(At);
    const int Room = ListBox1->viewport()->width() - 25;
    if (Row && ListBox1->fontMetrics().horizontalAdvance(Row->text()) > Room)
      QToolTip::showText(ListBox1->viewport()->mapToGlobal(ListBox1->visualItemRect(Row).topLeft()),
                         Row->text(), ListBox1->viewport());
    else
      QToolTip::hideText();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}
