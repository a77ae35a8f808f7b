#pragma once

// The two controls every colour picker page is built of: a number field that takes digits only
// and reports each change the user makes, and a view that shows one of the page's pictures and
// hands on the mouse.

#include <QRgb>
#include <QSpinBox>
#include <QWidget>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

class QImage;

// A number field from 0 to a maximum. "-" and "+" (keypad minus included) are swallowed; any run
// of digits may be typed, so the page sees a value above the maximum and sets the field back to
// the maximum; an empty field keeps its last value for the page. Changed fires for every change
// the user makes (typing, the arrows, the wheel), never for SetValueSilently.
class TColourNumberField : public QSpinBox {
  Q_OBJECT
 public:
  TColourNumberField(int32_t Maximum, QWidget* Parent);

  bool IsEmpty() const;
  // The number as typed (it may lie above the maximum); none for an empty field.
  std::optional<int64_t> Typed() const;
  // The number within 0..maximum; 0 for an empty field.
  int32_t Value() const;
  // Sets the value back to the maximum when the typed number lies above it; false for an empty
  // field, which changes nothing.
  bool TakeTyped();
  void SetValueSilently(int32_t V);

  void stepBy(int Steps) override;

 signals:
  void Changed();

 protected:
  QValidator::State validate(QString& Input, int& Pos) const override;
  int valueFromText(const QString& Text) const override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;

 private:
  bool FSilent = false;
};

// The face colour of the pages' pictures: the window colour of the application's palette.
QRgb ColourPageFace();

// Writes each field's value without announcing a change.
void SetValuesSilently(std::initializer_list<std::pair<TColourNumberField*, int32_t>> Values);

// Shows a picture that its page owns and keeps up to date (at the view's top-left corner), and
// reports presses, drags and releases in picture coordinates.
class TColourImageView : public QWidget {
  Q_OBJECT
 public:
  TColourImageView(const QImage& Picture, QWidget* Parent);

 signals:
  void Pressed(QPoint At, Qt::MouseButton Button);
  void Moved(QPoint At, Qt::MouseButtons Buttons);
  void Released(QPoint At, Qt::MouseButton Button);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  const QImage& FPicture;
};
