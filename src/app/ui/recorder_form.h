#pragma once

// The recorder window: Record (Pause, Resume), Stop and Cancel for recording the viewport into
// a video file, and the folder it goes to. The main window does the work behind the buttons;
// this window keeps the recording's state and shows it.

#include <QWidget>

#include "app/avi_recorder.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;

class TRecorderForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TRecorderForm1(QWidget* Parent);

  // The folder (no trailing separator), shown on Button1.
  void SetUpRecorder(const QString& Folder);
  QString Folder() const { return FFolder; }
  // With recording: the settings locked, Stop and Cancel enabled, the window 47 pixels lower.
  void SetRecordingState(bool Recording);
  void SetStayOnTop(bool OnTop);
  // The text of the status bar's panel.
  void ShowStatus(const QString& Text);
  QString StatusText() const;

  TRecorderState State;

  QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *Button1;
  QLabel* Label1;
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox4, *CheckBoxOnTop;
  QWidget* Panel1;
  QStatusBar* StatusBar1;

 signals:
  void StartRequested();
  void StopRequested();
  void CancelRequested();

 private:
  void Button1Click();
  void CheckBoxOnTopClick();

  QString FFolder;
  QLabel* FStatusPanel = nullptr;
  // The window's height before recording made it lower; 0 = none remembered.
  int FHeightBeforeRecording = 0;
};
