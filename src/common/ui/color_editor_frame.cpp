/*
 * Holds one colour in Color and keeps the picture, the edits and the owner in step with it. Typed
 * text, a drag on a bar, the wheel, the colour dialog and SetColorVector lead to UpdateAll, which
 * redraws Picture, rewrites edits that differ and then sends OnChange through TBEChange. Rewriting
 * an edit runs EditChange again, and the Updating flag keeps that inner call from refreshing or
 * reporting a second time. Bars, markers and checkerboard are pixels in Picture, which eventFilter
 * copies to the paint box. FCaptionShift has to be applied both when drawing and when reading
 * mouse positions.
 */
#include "common/ui/color_editor_frame.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

#include "common/keyboard_helpers.h"
#include "common/ui/color_pick.h"
#include "common/ui/frame_support.h"

namespace {

// One throttle serves all colour editors, so a wheel step accepted in one counts for the others
// too.
TWheelThrottle& ColourWheelThrottle() {
  static TWheelThrottle Throttle;
  return Throttle;
}

// Indexed like Edits and Component; the alpha edit counts thousandths, so 1000 is fully opaque.
constexpr int32_t kEditMax[4] = {255, 255, 255, 1000};

void DrawPolyline(QPainter& P, const QColor& Colour, std::initializer_list<QPoint> Points) {
  P.setPen(Colour);
  P.drawPolyline(QPolygon(QList<QPoint>(Points)));
}

QString SwatchStyle(const TColorEditorRGBA& C) {
  return QString("QFrame { background-color: rgb(%1, %2, %3); }")
      .arg(C.Red)
      .arg(C.Green)
      .arg(C.Blue);
}

}  // namespace

TRColorEditor::TRColorEditor(QWidget* Parent) : QWidget(Parent) {
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  ColorEditorPaintBox = new QWidget(this);
  ColorEditorPaintBox->installEventFilter(this);
  // The captions before the bars, over the picture. Where the font is wider than the designed
  // one, the bars, edits and swatch move right by what the widest caption needs, so that no bar
  // covers a caption.
  QFont CaptionFont("Arial");
  CaptionFont.setPixelSize(14);
  const char* Captions[] = {"Red", "Green", "Blue", "Alpha"};
  const int CaptionTop[] = {5, 26, 48, 70};
  int32_t Widest = 0;
  for (int I = 0; I < 4; ++I) {
    QLabel* L = new QLabel(QLatin1String(Captions[I]), this);
    L->setObjectName(QStringLiteral("Label%1").arg(I + 1));
    L->setFont(CaptionFont);
    // Black over the bars' face while the editor takes input; a disabled editor's captions
    // keep the palette's disabled text colour, so that they look disabled.
    QPalette CaptionPalette = L->palette();
    for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive})
      CaptionPalette.setColor(Group, QPalette::WindowText, Qt::black);
    L->setPalette(CaptionPalette);
    // A press beside a bar's start still reaches the picture.
    L->setAttribute(Qt::WA_TransparentForMouseEvents);
    L->adjustSize();
    L->move(6, CaptionTop[I]);
    Labels[I] = L;
    Widest = std::max(Widest, L->width());
  }
  // The bar's shadow line is at 39: the captions end at least two pixels before it.
  FCaptionShift = std::max(0, 6 + Widest + 2 - 39);
  // sizeHint includes FCaptionShift, so the size can be taken only after the captions have been
  // measured. With a widest caption of 40 pixels the shift is 6 + 40 + 2 - 39 = 9 and the width
  // 298.
  resize(sizeHint());
  ColorEditorPaintBox->setGeometry(QRect(QPoint(0, 0), sizeHint()));
  ColorEditorPaintBox->lower();
  QFont EditFont("Arial");
  EditFont.setPixelSize(11);
  for (int I = 0; I < 4; ++I) {
    Edits[I] = new QLineEdit("0", this);
    Edits[I]->setGeometry(176 + FCaptionShift, 4 + 22 * I, 33, 18);
    Edits[I]->setFont(EditFont);
    // Connected after the edit got its first "0", so that text does not run EditChange while the
    // editor is half built.
    connect(Edits[I], &QLineEdit::textChanged, this, [this, I] { EditChange(I); });
  }
  PAPreview = new QFrame(this);
  PAPreview->setGeometry(220 + FCaptionShift, 6, 33, 73);
  PAPreview->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PAPreview->setLineWidth(1);
  PAPreview->setStyleSheet("QFrame { background-color: rgb(0, 255, 0); }");
  PAPreview->setToolTip("Double-click to select with Windows color picker");
  PAPreview->installEventFilter(this);
  PAPreview->hide();
  Picture = QImage(ColorEditorPaintBox->size(), QImage::Format_RGB32);
  UpdateAll();
}

// Returns a reference into Color, so callers write through it and must call UpdateAll afterwards.
// An index outside 0..2 means alpha.
int32_t& TRColorEditor::Component(int Index) {
  switch (Index) {
    case 0:
      return Color.Red;
    case 1:
      return Color.Green;
    case 2:
      return Color.Blue;
    default:
      return Color.Alpha;
  }
}

void TRColorEditor::SetColorVector(const TVector& C) {
  Color = ColorFromVector(C);
  UpdateAll();
}

void TRColorEditor::GetColorVector(TVector& C) const {
  C = ColorToVector(Color);
}

TVector TRColorEditor::GetColorVector() const {
  return ColorToVector(Color);
}

void TRColorEditor::ShowNoColor() {
  FNoColor = true;
  Color = TColorEditorRGBA{};
  // Ends a running drag; otherwise the next mouse move would set a colour again.
  DragBar = 0;
  for (QLineEdit* Edit : Edits) {
    // Without the block, clear() would run EditChange on the empty text, which could mark the edit
    // red or bring a colour back through UpdateAll.
    const QSignalBlocker Block(Edit);
    Edit->clear();
    Edit->setStyleSheet(QString());
  }
  DrawPicture();
  ColorEditorPaintBox->update();
}

// The central refresh, to be called after Color has changed. A nested call, made while the edits
// are being written, returns at once. It also ends the state set by ShowNoColor.
void TRColorEditor::UpdateAll() {
  if (Updating) return;
  FNoColor = false;
  Updating = true;
  DrawPicture();
  ColorEditorPaintBox->update();
  for (int I = 0; I < 4; ++I) {
    const QString Text = QString::number(Component(I));
    // Rewriting an equal text would move the caret of the edit being typed in.
    if (Edits[I]->text() != Text) Edits[I]->setText(Text);
  }
  PAPreview->setStyleSheet(SwatchStyle(Color));
  // Must be reset before TBEChange, which stays silent while the flag is set. The flag no longer
  // protects the OnChange handlers: one that calls SetColorVector starts another full refresh and
  // another OnChange.
  Updating = false;
  TBEChange();
}

void TRColorEditor::TBEChange() {
  PAPreview->setStyleSheet(SwatchStyle(Color));
  if (!Updating) emit OnChange();
}

void TRColorEditor::PAPreviewDblClick() {
  QColor Chosen(Color.Red, Color.Green, Color.Blue);
  if (!PickColor(this, Chosen)) return;
  // The dialog's 0..255 channels become 0..1, so 51 turns into 0.2.
  SetColorVector({Chosen.red() / 255.0f, Chosen.green() / 255.0f, Chosen.blue() / 255.0f, 1.0f});
}

// Redraws the whole picture from Color but does not show it; callers follow with update() on the
// paint box. The picture takes the paint box's size first, and an empty size draws nothing.
void TRColorEditor::DrawPicture() {
  if (Picture.size() != ColorEditorPaintBox->size()) {
    Picture = QImage(ColorEditorPaintBox->size(), QImage::Format_RGB32);
  }
  if (Picture.isNull()) return;
  const QPalette& Pal = palette();
  const QColor Face = Pal.color(QPalette::Button);
  const QColor Shadow = Pal.color(QPalette::Dark);
  const QColor Light = Pal.color(QPalette::Light);
  Picture.fill(Face);
  // The captions are the labels over the picture; everything drawn stands after them.
  QPainter P(&Picture);
  P.translate(FCaptionShift, 0);
  if (FNoColor) {
    // The empty bars and swatch frame: no colour, no marker.
    for (int I = 0; I < 4; ++I) {
      const int Y = 22 * I;
      DrawPolyline(P, Shadow, {{39, 15 + Y}, {39, 7 + Y}, {169, 7 + Y}});
      DrawPolyline(P, Light, {{40, 15 + Y}, {168, 15 + Y}, {168, 8 + Y}});
    }
    DrawPolyline(P, Shadow, {{215, 84}, {215, 9}, {281, 9}});
    DrawPolyline(P, Light, {{216, 84}, {281, 84}, {281, 10}});
    return;
  }
  const int32_t Markers[] = {ColourToPixel(Color.Red), ColourToPixel(Color.Green),
                             ColourToPixel(Color.Blue), AlphaToPixel(Color.Alpha)};
  for (int I = 0; I < 4; ++I) {
    const int Y = 22 * I;
    P.setPen(Qt::black);
    P.setBrush(Qt::NoBrush);
    P.drawRect(40, 8 + Y, 127, 6);
    DrawPolyline(P, Shadow, {{39, 15 + Y}, {39, 7 + Y}, {169, 7 + Y}});
    DrawPolyline(P, Light, {{40, 15 + Y}, {168, 15 + Y}, {168, 8 + Y}});
    const int M = Markers[I];
    // The marker is a triangle with its tip at M + 40, just under the bar. The first point is
    // repeated because a polyline does not close itself.
    DrawPolyline(P, Qt::black,
                 {{M + 40, 17 + Y}, {M + 46, 23 + Y}, {M + 34, 23 + Y}, {M + 40, 17 + Y}});
  }
  // The painter is ended while setPixel writes to the image directly. Starting it again resets its
  // transform, so the caption shift has to be set a second time.
  P.end();
  for (int X = 1; X <= ColorBarPixels; ++X) {
    const int G = 2 * X;
    // Each bar shows what the colour would become at that position: one component runs along the
    // bar and the other two keep their present values. The alpha bar is a plain grey ramp.
    const QRgb Bars[4] = {qRgb(G, Color.Green, Color.Blue), qRgb(Color.Red, G, Color.Blue),
                          qRgb(Color.Red, Color.Green, G), qRgb(G, G, G)};
    for (int I = 0; I < 4; ++I) {
      for (int J = 1; J <= 5; ++J) {
        const int PX = 40 + FCaptionShift + X, PY = 8 + J + 22 * I;
        // setPixel is not clipped as painter calls are, so pixels beyond a picture smaller than
        // the design are skipped here. It also ignores the painter's translation, hence the shift
        // added to PX.
        if (PX < Picture.width() && PY < Picture.height()) Picture.setPixel(PX, PY, Bars[I]);
      }
    }
  }
  P.begin(&Picture);
  P.translate(FCaptionShift, 0);
  DrawPolyline(P, Shadow, {{215, 84}, {215, 9}, {281, 9}});
  DrawPolyline(P, Light, {{216, 84}, {281, 84}, {281, 10}});
  P.setPen(Qt::black);
  P.setBrush(QColor(Color.Red, Color.Green, Color.Blue));
  P.drawRect(216, 10, 64, 36);
  DrawPolyline(P, Qt::black, {{216, 46}, {216, 83}, {280, 83}, {280, 46}});
  const TCheckerColours Checker = CheckerColours(Color);
  const QColor Dark(Checker.Dark[0], Checker.Dark[1], Checker.Dark[2]);
  const QColor Bright(Checker.Light[0], Checker.Light[1], Checker.Light[2]);
  for (int J = 0; J < 4; ++J) {
    for (int K = 0; K < 7; ++K) {
      // Seven by four squares of 9 pixels fill x 217..279 and y 47..82, exactly inside the black
      // outline at 216, 280 and 83.
      P.fillRect(217 + 9 * K, 47 + 9 * J, 9, 9, (J + K) % 2 ? Bright : Dark);
    }
  }
}

// P counts from the bar's first coloured column. During a drag it can lie outside the bar: with no
// shift, a pointer at x 30 gives -11. Nothing happens when no bar is held.
void TRColorEditor::SetFromPixel(int32_t P) {
  if (DragBar >= 1 && DragBar <= 3) {
    Component(DragBar - 1) = PixelToColour(P);
  } else if (DragBar == 4) {
    Color.Alpha = PixelToAlpha(P);
  } else {
    return;
  }
  UpdateAll();
}

// Runs for typed text and for text written by UpdateAll or the wheel. Refused text turns the edit
// red and leaves Color alone, without OnChange. Typing 300 into the red edit stores 3, then 30,
// and refuses 300; the next refresh, such as one from another edit, writes 30 back and clears the
// red.
void TRColorEditor::EditChange(int Index) {
  const int32_t V = ReadColorEditText(Edits[Index]->text().toStdString());
  if (V < 0 || V > kEditMax[Index]) {
    Edits[Index]->setStyleSheet("QLineEdit { background-color: #ff0000; }");
    return;
  }
  Edits[Index]->setStyleSheet(QString());
  Component(Index) = V;
  UpdateAll();
}

bool TRColorEditor::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ColorEditorPaintBox) {
    switch (Event->type()) {
      case QEvent::Paint: {
        QPainter P(ColorEditorPaintBox);
        P.drawImage(0, 0, Picture);
        return true;
      }
      case QEvent::MouseButtonPress: {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        const QPoint Pos = Mouse->position().toPoint() - QPoint(FCaptionShift, 0);
        // The bar is chosen at the press and kept until release, so a drag that strays over
        // another bar still changes the first one. Pressing another button ends the drag.
        DragBar = Mouse->button() == Qt::LeftButton ? ColorEditorBarAt(Pos.x(), Pos.y()) : 0;
        // The first coloured column is at 41, just inside the outline at 40, so a press at 141
        // less the shift gives 100.
        if (DragBar != 0) SetFromPixel(Pos.x() - 41);
        return true;
      }
      case QEvent::MouseMove:
        if (DragBar != 0) {
          const int X = static_cast<QMouseEvent*>(Event)->position().toPoint().x();
          SetFromPixel(X - FCaptionShift - 41);
        }
        return true;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) DragBar = 0;
        return true;
      default:
        break;
    }
  } else if (Watched == PAPreview && Event->type() == QEvent::MouseButtonDblClick) {
    PAPreviewDblClick();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void TRColorEditor::wheelEvent(QWheelEvent* Event) {
  const int32_t Delta = WheelNotchDelta(Event);
  if (Delta == 0 || !ColourWheelThrottle().Accept(WheelClockNow())) {
    Event->ignore();
    return;
  }
  // The wheel changes the edit that has the keyboard focus, wherever the pointer is. Without such
  // an edit the event is ignored, which lets a parent widget use it.
  const auto Found = std::find(Edits.begin(), Edits.end(), QApplication::focusWidget());
  if (Found == Edits.end()) {
    Event->ignore();
    return;
  }
  const int Index = static_cast<int>(Found - Edits.begin());
  const TShiftState Shift = ShiftStateFromQt(Event->modifiers(), Qt::NoButton);
  // Ten per notch when Shift is the only modifier held, otherwise one. The new text reaches Color
  // through textChanged and EditChange, just as typing does.
  const int32_t Step = (Shift == ssShift ? 10 : 1) * (Delta > 0 ? 1 : -1);
  (*Found)->setText(QString::fromStdString(
      WheelColorEditText((*Found)->text().toStdString(), Step, kEditMax[Index])));
  Event->accept();
}

QSize TRColorEditor::sizeHint() const {
  return {289 + FCaptionShift, 95};
}

QSize TRColorEditor::minimumSizeHint() const {
  return sizeHint();
}

void TRColorEditor::resizeEvent(QResizeEvent* Event) {
  // The paint box is resized first because DrawPicture takes the picture's size from it.
  ColorEditorPaintBox->resize(Event->size());
  DrawPicture();
  ColorEditorPaintBox->update();
  QWidget::resizeEvent(Event);
}
