/*
 * Builds the small tool window of the recorder and keeps its look in step with the recording. The
 * three recording buttons only emit signals; the receiver does the work and reports back through
 * SetRecordingState and ShowStatus. The folder is handled here: the dialog and outside callers
 * both go through SetUpRecorder, so the stored path and the button's text agree.
 */
#include "app/ui/recorder_form.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/folder_browser.h"

namespace {

// How much lower the window gets while recording: the folder and check boxes go out of sight.
constexpr int kRecordingHeightCut = 47;

}  // namespace

TRecorderForm1::TRecorderForm1(QWidget* Parent) : QWidget(Parent, Qt::Tool) {
  setObjectName(QStringLiteral("RecorderForm1"));
  setWindowTitle(QStringLiteral("Recorder"));
  auto* Main = new QVBoxLayout(this);
  Main->setContentsMargins(4, 4, 4, 0);
  Main->setSpacing(2);
  auto* Grid = new QGridLayout;
  Grid->setSpacing(2);
  Main->addLayout(Grid);
  auto MakeButton = [this](const char* Name, const QString& Caption) {
    auto* B = new QPushButton(Caption, this);
    B->setObjectName(QLatin1String(Name));
    return B;
  };
  BitBtn1 = MakeButton("BitBtn1", QStringLiteral("Record"));
  BitBtn2 = MakeButton("BitBtn2", QStringLiteral("Stop"));
  BitBtn3 = MakeButton("BitBtn3", QStringLiteral("Cancel"));
  BitBtn2->setEnabled(false);
  BitBtn3->setEnabled(false);
  Grid->addWidget(BitBtn1, 0, 0);
  Grid->addWidget(BitBtn2, 0, 1);
  Grid->addWidget(BitBtn3, 0, 2);
  Label1 = new QLabel(QStringLiteral("Folder"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Button1 = MakeButton("Button1", QStringLiteral("< dir >"));
  Grid->addWidget(Label1, 1, 0);
  Grid->addWidget(Button1, 1, 1, 1, 2);
  auto MakeCheck = [this](const char* Name, const QString& Caption, QWidget* Owner) {
    auto* C = new QCheckBox(Caption, Owner);
    C->setObjectName(QLatin1String(Name));
    return C;
  };
  CheckBox1 = MakeCheck("CheckBox1", QStringLiteral("Cursor"), this);
  CheckBox2 = MakeCheck("CheckBox2", QStringLiteral("Window"), this);
  CheckBox4 = MakeCheck("CheckBox4", QStringLiteral("Ask codec"), this);
  // Checked although hidden: StartAviRecord reads this box, so the codec is asked for at each
  // start as long as no code clears it.
  CheckBox4->setChecked(true);
  CheckBox4->setVisible(false);
  Grid->addWidget(CheckBox1, 2, 0);
  Grid->addWidget(CheckBox2, 2, 1);
  Grid->addWidget(CheckBox4, 2, 2);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  CheckBoxOnTop = MakeCheck("CheckBoxOnTop", QStringLiteral("Allways on top"), Panel1);
  CheckBoxOnTop->setChecked(true);
  (new QVBoxLayout(Panel1))->addWidget(CheckBoxOnTop);
  Panel1->setVisible(false);
  Main->addWidget(Panel1);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  FStatusPanel = new QLabel(StatusBar1);
  FStatusPanel->setMinimumWidth(50);
  StatusBar1->addWidget(FStatusPanel, 1);
  Main->addWidget(StatusBar1);
  // The two numbers are lower bounds: a size hint of 180 x 90 gives a window of 180 x 98.
  resize(qMax(159, sizeHint().width()), qMax(98, sizeHint().height()));

  connect(BitBtn1, &QPushButton::clicked, this, [this] { emit StartRequested(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { emit StopRequested(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { emit CancelRequested(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // The clicked signal comes from the user's clicks and not from setChecked, so SetStayOnTop can
  // set the box without being called again.
  connect(CheckBoxOnTop, &QCheckBox::clicked, this, [this] { CheckBoxOnTopClick(); });
  SetStayOnTop(true);
}

void TRecorderForm1::SetUpRecorder(const QString& Folder) {
  FFolder = NormalizedFolder(Folder);
  if (FFolder.isEmpty()) {
    Button1->setText(QStringLiteral("< dir >"));
    Button1->setToolTip(QString());
    return;
  }
  const QString Last = QDir(FFolder).dirName();
  // The button shows the last part of the path and the tooltip all of it: "/data/video" shows as
  // "video". A root such as "/" has no last part and is shown whole.
  Button1->setText(Last.isEmpty() ? FFolder : Last);
  Button1->setToolTip(FFolder);
}

void TRecorderForm1::Button1Click() {
  const QString Chosen =
      QFileDialog::getExistingDirectory(this, QStringLiteral("Choose folder"), FFolder);
  // A cancelled dialog returns an empty string, and the folder chosen before stays.
  if (!Chosen.isEmpty()) SetUpRecorder(Chosen);
}

void TRecorderForm1::CheckBoxOnTopClick() {
  SetStayOnTop(CheckBoxOnTop->isChecked());
}

// Qt hides a window when its flags change. The visibility is therefore read first and the window
// shown again only if it was visible, so the call in the constructor does not open it.
void TRecorderForm1::SetStayOnTop(bool OnTop) {
  CheckBoxOnTop->setChecked(OnTop);
  const bool Shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, OnTop);
  if (Shown) show();
}

void TRecorderForm1::SetRecordingState(bool Recording) {
  for (QWidget* W : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2),
                     static_cast<QWidget*>(Button1), static_cast<QWidget*>(Label1)})
    W->setEnabled(!Recording);
  // BitBtn1 is left out on purpose of the locking: it stays usable during a recording, where it
  // pauses and resumes.
  BitBtn2->setEnabled(Recording);
  BitBtn3->setEnabled(Recording);
  if (Recording) {
    // The height is remembered before the cut so that the end of the recording can bring it back:
    // 120 asks for 73 and later for 120 again. Calls with true and false must alternate, as a
    // second true would remember the lowered height.
    FHeightBeforeRecording = height();
    resize(width(), qMax(1, height() - kRecordingHeightCut));
  } else if (FHeightBeforeRecording >= 1) {
    resize(width(), FHeightBeforeRecording);
  }
}

void TRecorderForm1::ShowStatus(const QString& Text) {
  FStatusPanel->setText(Text);
}

QString TRecorderForm1::StatusText() const {
  return FStatusPanel->text();
}
