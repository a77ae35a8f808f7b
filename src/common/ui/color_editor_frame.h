#pragma once

// TRColorEditor: one colour with opacity on four slider bars (red, green, blue 0..255, alpha
// 0..1000) drawn into a picture, a numeric edit beside each bar, a swatch and a checkerboard
// that shows the colour over black and white at its opacity. Owners exchange the colour as four
// floats and hear of every change through OnChange.

#include <QImage>
#include <QWidget>
#include <array>

#include "common/color_editor_logic.h"

class QFrame;
class QLabel;
class QLineEdit;

class TRColorEditor : public QWidget {
  Q_OBJECT
 public:
  explicit TRColorEditor(QWidget* Parent = nullptr);

  // Components are clamped to 0..1 first; then the bars, edits and swatch follow and OnChange
  // fires.
  void SetColorVector(const TVector& C);
  void GetColorVector(TVector& C) const;
  TVector GetColorVector() const;
  // Shows no colour: empty edits, bars without markers, no swatch, and no OnChange. The next
  // colour set or entered shows again.
  void ShowNoColor();
  // Redraws the picture, writes the edits and fires OnChange (unless already refreshing).
  void UpdateAll();
  void TBEChange();
  // Opens the colour dialog on the swatch colour; an accepted colour comes in with alpha 1.
  void PAPreviewDblClick();

  bool Updating = false;
  TColorEditorRGBA Color;
  uint8_t DragBar = 0;
  QImage Picture;

  QWidget* ColorEditorPaintBox;
  std::array<QLabel*, 4> Labels;    // Label1..Label4: "Red", "Green", "Blue", "Alpha"
  std::array<QLineEdit*, 4> Edits;  // RedEdit, GreenEdit, BlueEdit, AlphaEdit
  QFrame* PAPreview;

  // How far the bars, edits and swatch stand right of their designed places: 0 when the
  // captions fit before the bars, else what the widest caption needs in its font.
  int32_t CaptionShift() const { return FCaptionShift; }

  // The designed 289 x 95, wider by the caption shift: the bars and edits are drawn at fixed
  // places after the captions.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void OnChange();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  int32_t FCaptionShift = 0;
  bool FNoColor = false;
  void DrawPicture();
  void SetFromPixel(int32_t P);
  void EditChange(int Index);
  int32_t& Component(int Index);
};
