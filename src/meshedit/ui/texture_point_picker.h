#pragma once

// Panel16, the picker of the single-texture-point editor: the picture Image1 shows the unit
// square of texture space, the marker Label8 the focused texture point. A press or a drag with
// the left button alone, on the picture or on the marker, reports the position in picture
// coordinates.

#include <QFrame>

class QLabel;

class TTexturePointPicker : public QFrame {
  Q_OBJECT
 public:
  explicit TTexturePointPicker(QWidget* Parent = nullptr);

  QLabel* Image1 = nullptr;
  QLabel* Label8 = nullptr;

 signals:
  void Picked(QPoint PositionInImage);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};
