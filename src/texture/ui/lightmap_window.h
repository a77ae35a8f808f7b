#pragma once

// TFLMap1, the modal window "LightMap generator": its controls make the options record, "Start"
// hands it to the calculation (the Calculate signal, served at once) and the calculation reports
// back through the window's calls: a timed log, the status text, the progress bar and "Cancel",
// which they poll while they let the window serve its events.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

#include "common/keyboard_helpers.h"
#include "texture/lightmap_options.h"
#include "texture/lightmap_run_log.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QToolButton;
class TEditorHost;
class TRxCalcEdit;

class TFLMap1 : public QDialog, public TLightMapCalls {
  Q_OBJECT
 public:
  // Host beeps and answers the packing's stop question; it must outlive the window.
  TFLMap1(QWidget* Parent, TEditorHost& Host);

  // The calculation's calls.
  void AddLog(const std::string& Text, bool Start) override;
  bool LogError(const std::string& Text) override;
  bool UpdateProgress(int32_t IntervalMs, int32_t Position) override;
  bool StepProgress() override;
  bool LogStep(const std::string& Text) override;
  bool LogStage(const std::string& Caption, int32_t Steps) override;
  bool AskStop(const std::string& Question) override;
  bool ServeWhileWaiting() override;

  // The record as the last "Start" filled it; all zero before.
  TLightMapOptions Options{};
  bool Busy() const { return FBusy; }
  const TLightMapRunLog& RunLog() const { return FLog; }
  // The window's colours (0x00BBGGRR).
  int32_t WorldColor = 0, TextureColor = 0, EmissionColor = 0;
  // The controls' values as "Start" reads them.
  TLightMapControls ReadControls() const;

  // Handlers.
  void Button2Click();
  void Button1Click();
  void Button3Click();
  void CheckBox1Click();
  // Button: 1 emission, 2 texture, 3 world.
  void SpeedButtonClick(int32_t Button);
  // One step of the focused number edit (Key: Qt::Key_Up, Key_Down, Key_PageUp, Key_PageDown;
  // or a wheel turn of Wheel); true when an edit took it.
  bool StepFocusedEdit(int Key, int Wheel, Qt::KeyboardModifiers Modifiers);

  // Controls.
  QWidget* Panel1;  // the settings
  QComboBox* ComboBox1;
  QRadioButton *RadioButton1, *RadioButton2;
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6, *CheckBox7;
  std::array<QCheckBox*, 4> DebugBoxes;  // CheckBox8..11: "1", "2", "3", "set"
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox4;
  QSpinBox *UpDown1, *UpDown2, *UpDown3, *UpDown4, *UpDown5;
  std::array<TRxCalcEdit*, 5> RxCalcEdits;  // RxCalcEdit1..5
  QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
  QPushButton *Button1, *Button2, *Button3;
  QProgressBar* ProgressBar1;
  QStatusBar* StatusBar1;
  QPlainTextEdit* Memo1;

 signals:
  // "Start": run the calculation with these options before returning.
  void Calculate(TLightMapOptions* Options);

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void reject() override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void BuildControls();
  void SetRunning(bool Running);
  void ShowLog();
  void ServeEvents();
  void TypeDebugKey(QChar Key);
  void PaintColourButtons();

  TEditorHost& FHost;
  TLightMapRunLog FLog;
  TWheelThrottle FStepThrottle;
  bool FBusy = false;
  bool FStartGuard = false;
  bool FLogShown = false;
  std::string FTyped;
};
