#pragma once

// "Options": most display and editor settings in one tool window. Every control carries its tag
// (see options_tags.h) and reports a user change through OptionChanged; the owner applies and
// stores it. Filling the controls from the settings never reports a change.

#include <QWidget>
#include <array>
#include <cstdint>
#include <map>

#include "engine/vector_types.h"

class QCheckBox;
class QColor;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TFormOptions1 : public QWidget {
  Q_OBJECT
 public:
  explicit TFormOptions1(QWidget* Owner);

  QTabWidget* PageControl1 = nullptr;
  QCheckBox* CheckBox3 = nullptr;  // "Stay on top"
  QPushButton* Button1 = nullptr;  // "Close"
  // Background image buttons ("Load background image"), images 1..3.
  std::array<QPushButton*, 3> PictureButtons{};

  // Setting a control's value without reporting it (filling); unknown tags are ignored.
  void SetChecked(int32_t Tag, bool Value);
  void SetNumber(int32_t Tag, double Value);
  void SetIndex(int32_t Tag, int32_t Value);
  void SetVector(int32_t Tag, const TAffineVector& Value);
  // Tag 38: the size edits of image Row (0..2), X on the left, Y on the right.
  void SetImageSize(int32_t Row, float X, float Y);
  void SetPictureCaption(int32_t Image, const QString& Path);
  // A colour button shows the colour it stands for as a swatch; other tags are ignored.
  void SetColour(int32_t Tag, const QColor& Colour);

  bool Checked(int32_t Tag) const;
  double Number(int32_t Tag) const;
  int32_t Index(int32_t Tag) const;
  TAffineVector Vector(int32_t Tag) const;
  TAffineVector ImageSizes(bool Y) const;

  // The stay-on-top style follows CheckBox3.
  void CheckBox3Click();

 signals:
  void OptionChanged(int Tag);
  // Closing by the close box (not by "Close" or Esc): the placement is to be stored.
  void Closed();

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  QWidget* AddRow(QWidget* Page, const QString& Caption, int32_t Tag);
  std::map<int32_t, QCheckBox*> Checks_;
  std::map<int32_t, QSpinBox*> Spins_;
  std::map<int32_t, QDoubleSpinBox*> Numbers_;
  std::map<int32_t, std::array<QDoubleSpinBox*, 3>> Vectors_;
  std::map<int32_t, QComboBox*> Combos_;
  std::map<int32_t, QPushButton*> ColourButtons_;
  std::array<QDoubleSpinBox*, 6> Sizes_{};  // RxCalcEdit4 .. RxCalcEdit9
};
