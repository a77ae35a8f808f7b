#pragma once

// TFFloatEdit: one float value in a text edit, stepped by the arrow and page keys and the mouse
// wheel with step sizes by modifier keys, optional bounds and display format, and a button that
// rounds the value to a multiple of the current step.

#include <QString>
#include <QWidget>
#include <string>

#include "common/edit_frame_logic.h"

class QLineEdit;
class QPushButton;

class TFFloatEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TFFloatEdit(QWidget* Parent = nullptr);

  // Stores V (clamped while bounds apply) and shows it; quiet: OnChange does not fire.
  void SetValue(float V);
  // The text read as a number (0 when it is not one), clamped, stored and returned.
  float GetValue();
  void SetMinValue(float V);
  void SetMaxValue(float V);
  // A format with one float placeholder ("%.8f"); empty shows the general float text. A format
  // that cannot show a float throws EConvertError and the previous format stays.
  void SetShowFormat(const std::string& F);
  // Adds Delta to the number in Edit's text (clamped); a text that is no number becomes "0"
  // with a beep. Value is not changed.
  void IncEdit(QLineEdit* Edit, long double Delta);
  void SetButtonVisible(bool Visible);
  void SetStepBase(float S);

  float Value = 0;
  std::string ShowFormat;
  TShiftState ButtonShift = 0;
  TFloatEditLimits Limits;
  TFloatEditSteps Steps;

  QLineEdit* EditF1;
  QPushButton* Button1;

  // The designed 128 x 21; narrower down to a short edit beside the button, never lower.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The text changed by typing, by stepping or by the rounding button.
  void OnChange();
  // An accepted typed character, after the edit took it.
  void OnKeyPress(QChar Key);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void ShowValue();
  void SetTextQuietly(const QString& Text);
  void Button1Click();
  // The width the right-anchored parts stand for. A resize made while the frame is hidden
  // reports no old size, so the frame keeps its own record.
  int32_t FPlacedWidth = 128;
};
