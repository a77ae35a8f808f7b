// Painting on the texture in the texture view: pen lines and soft brush stamps in the primary
// drawing colour, the right-button colour pick and the colour button.

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <utility>

#include "model/document.h"
#include "model/editor_host.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"
#include "texture/brush_painting.h"
#include "texture/tx_edit.h"

namespace {

QColor QColorOf(TColorRef C) {
  return QColor(static_cast<int>(C & 0xFF), static_cast<int>((C >> 8) & 0xFF),
                static_cast<int>((C >> 16) & 0xFF));
}

bool Inside(TPoint P, const QImage& Image) {
  return P.X >= 0 && P.Y >= 0 && P.X < Image.width() && P.Y < Image.height();
}

}  // namespace

TGLLibMaterial* TTxEdit::PaintMaterial(const std::string& Name) {
  if (Name.empty()) return nullptr;
  TGLLibMaterial* M = FDoc.GLMaterialLibrary.LibMaterialByName(Name);
  if (M == nullptr || !M->Texture.Enabled() || !M->Texture.HasImage()) return nullptr;
  return M;
}

void TTxEdit::PaintSegment(TGLLibMaterial& Material, TPoint P, bool First) {
  QImage& Image = Material.Texture.Image;
  const qint64 OldKey = Image.cacheKey();
  const TPaintSettings& S = PaintSettings;
  QRect Changed;
  if (S.Brush) {
    Changed = BrushStroke(P.X, P.Y, FLastPaintPoint, PrimaryColor, FStrokeCarry, Image,
                          FBrushBitmap, S.Step, S.Transp, First);
  } else {
    QPainter Painter(&Image);
    QPen Pen(QColorOf(PrimaryColor));
    Pen.setWidth(std::max(1, S.Size));
    Pen.setCapStyle(Qt::RoundCap);
    Pen.setJoinStyle(Qt::RoundJoin);
    Painter.setPen(Pen);
    // The picture's alpha channel stays as it was, as under the brush.
    Painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    const QPoint A(FLastPaintPoint.X, FLastPaintPoint.Y), B(P.X, P.Y);
    if (A == B)
      Painter.drawPoint(A);
    else
      Painter.drawLine(A, B);
    const int32_t Half = S.Size / 2 + 2;
    Changed = QRect(A, B).normalized().adjusted(-Half, -Half, Half, Half);
  }
  FLastPaintPoint = P;
  FPainted = true;
  if (Changed.isEmpty()) return;
  // Only the changed part goes to the display: a stroke step costs its own pixels, not the
  // whole picture.
  Material.Texture.NoteImageChanged(OldKey, Changed.intersected(Image.rect()));
  FHost->RepaintActiveViewer();
  // The small pictures follow the stroke as it grows: the material page's and the model page's
  // (which shows the picture on the texture view's plane, the one painted).
  if (SelectedMaterial() == &Material) RefreshTexturePreview();
  Port().ShowMaterialImage(Image);
}

void TTxEdit::DrawOnTextureMouseDown(TShiftState Shift, int32_t X, int32_t Y) {
  FStrokeOpen = false;
  const std::string Name = GetUndoMaterialName();
  if (Name.empty()) return;
  FPaintMaterialName = Name;
  TGLLibMaterial* M = PaintMaterial(Name);
  if (M == nullptr) return;
  const QImage& Image = M->Texture.Image;
  TPoint P{0, 0};
  if (!GetTXPointFromScreenCoord({Image.width(), Image.height()}, P, static_cast<float>(X),
                                 static_cast<float>(Y), TxView.Aspect))
    return;
  if (!Inside(P, Image)) {
    Beep();
    return;
  }
  const bool Left = (Shift & ssLeft) != 0, ShiftKey = (Shift & ssShift) != 0;
  if (Left && !ShiftKey) {
    // The one undo point of the stroke: the moves add to the same picture.
    if (TUndoTx* U = FImageHost->TextureUndoList()) U->AddTextureUndoPoint(Name);
    // Edit > Undo now takes this stroke back, and says so.
    FHost->ShowUndoMenu(FDoc.Undo.Undo1(), FDoc.Undo.Redo1());
    PreparePaintTarget(M->Texture.Image);
    FLastPaintPoint = P;
    FStrokeOpen = true;
    if (PaintSettings.Brush) {
      FBrushBitmap = MakeBrushBitmap({PaintSettings.Size, PaintSettings.Size}, PaintSettings.Power);
      FStrokeCarry = static_cast<float>(PaintSettings.Step + 1);
    }
    PaintSegment(*M, P, true);
    Mark(TChange::Materials);
  } else if ((Shift & ssRight) != 0) {
    const QRgb C = Image.pixel(P.X, P.Y);
    PrimaryColor = static_cast<TColorRef>(qRed(C)) | (static_cast<TColorRef>(qGreen(C)) << 8) |
                   (static_cast<TColorRef>(qBlue(C)) << 16);
    FImageHost->DrawColorsChanged(1);
  }
}

void TTxEdit::DrawOnTextureMouseMove(TShiftState /*Shift*/, int32_t X, int32_t Y) {
  if (!FPainted || !FStrokeOpen) return;
  TGLLibMaterial* M = PaintMaterial(FPaintMaterialName);
  if (M == nullptr) return;
  const QImage& Image = M->Texture.Image;
  TPoint P{0, 0};
  if (!GetTXPointFromScreenCoord({Image.width(), Image.height()}, P, static_cast<float>(X),
                                 static_cast<float>(Y), TxView.Aspect) ||
      !Inside(P, Image))
    return;
  PaintSegment(*M, P, false);
}

void TTxEdit::PickDrawColors(TShiftState Shift) {
  if ((Shift & ssCtrl) != 0) {
    std::swap(PrimaryColor, SecondaryColor);
    FImageHost->DrawColorsChanged(0);
    return;
  }
  const bool Second = (Shift & ssShift) != 0;
  TColorRef& C = Second ? SecondaryColor : PrimaryColor;
  TColorRef Chosen = C;
  if (!FImageHost->PickDrawColor(Chosen)) return;
  C = Chosen;
  FImageHost->DrawColorsChanged(Second ? 2 : 1);
}
