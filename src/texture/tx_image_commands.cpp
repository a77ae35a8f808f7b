// The texture menu's image commands: fills, filters, shapes, text, crops, resizes and the
// palette, on the selection rectangle or the whole picture of the selected material's texture.

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/bitmap_helpers.h"
#include "common/core_routines.h"
#include "model/texture_undo.h"
#include "texture/bitmap_routines.h"
#include "texture/gaussian_blur.h"
#include "texture/texture_pictures.h"
#include "texture/tx_edit.h"

namespace {

// The longest side in pixels that the size dialogs accept; it also bounds the border and corner
// sizes.
constexpr int32_t MaxTextureSide = 4096;

// 0xFF8000 gives red 0, green 128 and blue 255; bits above the low 24 are ignored and the colour
// is opaque.
QColor ColorOf(TColorRef C) {
  return QColor(static_cast<int>(C & 0xFF), static_cast<int>((C >> 8) & 0xFF),
                static_cast<int>((C >> 16) & 0xFF));
}

bool SideInRange(int32_t V) {
  return V >= 1 && V <= MaxTextureSide;
}

// Runs a filter of the common library, which works on 24-bit pictures, and puts the picture's
// alpha channel back afterwards.
template <typename F>
void KeepingAlpha(QImage& B, F&& Filter) {
  // Without an alpha channel there is nothing to put back, so only the conversion to 32 bits
  // follows the filter.
  if (!B.hasAlphaChannel()) {
    Filter(B);
    To32BitKeepAlpha(B);
    return;
  }
  // The alpha is saved before the filter can drop it. The rows are matched by index afterwards, so
  // Filter must not change the picture's size.
  const QImage Alpha = B.convertToFormat(QImage::Format_Alpha8);
  Filter(B);
  B.convertTo(QImage::Format_ARGB32);
  for (int32_t Y = 0; Y < B.height(); ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(B.scanLine(Y));
    const uchar* A = Alpha.constScanLine(Y);
    // The low 24 bits keep the filtered colour and the top byte comes from the saved channel:
    // 0xFF102030 with alpha 0x80 becomes 0x80102030.
    for (int32_t X = 0; X < B.width(); ++X) Row[X] = (Row[X] & 0xFFFFFFu) | (uint32_t{A[X]} << 24);
  }
}

// Copies Source onto Dest at (X, Y), alpha included; what lies outside Dest is cut.
void PutPixels(QImage& Dest, const QImage& Source, int32_t X, int32_t Y) {
  QPainter P(&Dest);
  // Source mode overwrites the target pixels, alpha included; the painter's default mode would
  // blend, and old pixels would show through transparent ones.
  P.setCompositionMode(QPainter::CompositionMode_Source);
  P.drawImage(X, Y, Source);
}

// The order must match BrushStyleItems, because the row chosen in the dialog is the index into
// this table.
constexpr Qt::BrushStyle BrushStyles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                          Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                          Qt::CrossPattern, Qt::DiagCrossPattern};
constexpr const char* BrushStyleItems =
    "Solid\r\nClear\r\nHorizontal\r\nVertical\r\nFDiagonal\r\nBDiagonal\r\nCross\r\nDiagCross";

// The texture-coordinate value V in [Low, High] of its unit cell, mapped onto the whole cell.
// Values outside the range are held on it. Negative values count from the cell below.
float RemapIntoCell(float Value, double Low, double High, double Scale, bool Flip, bool& Negative) {
  const double V = Value;
  // Whole lifts a negative value to a positive one before the cell and the fraction are taken:
  // -0.25 gets 1 and becomes 0.75, -1.25 gets 2 and becomes 0.75 as well. The return line
  // subtracts it again.
  const double Whole = V >= 0 ? 0 : std::floor(std::fabs(V)) + 1;
  const double Base = std::floor(V + Whole);
  double F = V + Whole - Base;
  // Flip measures the fraction from the other end of the cell, to match picture rows counted from
  // the top; the return line turns it back.
  if (Flip) F = 1 - F;
  // Clamping before the scaling keeps the result within the cell, given a Scale of 1 / (High -
  // Low). With Low 0.25, High 0.75 and Scale 2, a value of 1.375 has F 0.375, which becomes 0.25
  // and returns 1.25, while 0.9 is held at 0.75 and returns 1.
  F = std::clamp(F, Low, High);
  F = (F - Low) * Scale;
  if (Base < 0 || F < 0) Negative = true;
  return static_cast<float>(Flip ? 1 - F + Base - Whole : Base + F - Whole);
}

constexpr const char* NoMaterialText = "Error ! Select a material in the material list.";

}  // namespace

TGLLibMaterial* TTxEdit::ImageCommandMaterial(bool BeepWhenNone) {
  TGLMaterialLibrary& Lib = FDoc.GLMaterialLibrary;
  const int32_t Index = FImageHost->TextureMaterialIndex();
  // A host index outside the library or a material with an empty name counts as no selection. The
  // returned pointer is to the library's own item, so changes through it reach the model.
  if (Index < 0 || Index >= Lib.Count() || Lib.Items(Index).Name.empty()) {
    if (BeepWhenNone) {
      Status(3, NoMaterialText);
      Beep();
    }
    return nullptr;
  }
  return &Lib.Items(Index);
}

void TTxEdit::ReplaceTexturePicture(TGLLibMaterial& Material, QImage Picture) {
  // The undo point must come before the assignment, or it would store the new picture. When the
  // host has no undo list, the picture is replaced without one.
  if (TUndoTx* U = FImageHost->TextureUndoList()) U->AddTextureUndoPoint(Material.Name);
  Material.Texture.Image = std::move(Picture);
  Mark(TChange::Materials);
}

void TTxEdit::TextureMenuClick(int32_t Tag) {
  if (Tag == 0 || Tag == 1) {
    CreateTexture(true, Tag == 1);
    return;
  }
  // Tag 22 makes the picture and then goes on to command 20 (22 - 2), so it stores two texture
  // undo points when both steps succeed.
  if (Tag == 22) CreateTexture(true, false);
  // Shift held turns OnRect off. The host is told true only for Tag 19, which is command 17, the
  // crop that can also change texture coordinates.
  if (TextureImageCommand(Tag - 2, !FHost->ShiftDown())) FImageHost->TextureImageChanged(Tag == 19);
}

bool TTxEdit::CreateTexture(bool Random, bool AskSize) {
  TGLMaterialLibrary& Lib = FDoc.GLMaterialLibrary;
  const int32_t Index = FImageHost->TextureMaterialIndex();
  if (Index < 0 || Lib.Empty()) {
    Status(3, NoMaterialText);
    Beep();
    return false;
  }
  TImageCommandValues& V = ImageValues;
  if (AskSize) {
    // The dialog edits copies, so a cancelled or refused entry leaves the remembered size as it
    // was.
    int32_t W = V.CreateWidth, H = V.CreateHeight;
    if (!FImageHost->AskTwoIntegers("Texture size", "Enter textrue width", "Enter textrue height",
                                    W, H, 1, MaxTextureSide, 1, MaxTextureSide))
      return false;
    if (!SideInRange(W) || !SideInRange(H)) {
      Beep();
      return false;
    }
    V.CreateWidth = W;
    V.CreateHeight = H;
  }
  // An index past the end is held on the last material; the library is not empty here, so the
  // upper bound is at least 0.
  TGLLibMaterial& M = Lib.Items(std::clamp(Index, 0, Lib.Count() - 1));
  const std::string FileName = FImageHost->RecordedTextureFileName(M.Name);
  // Random takes effect only when a file name is recorded for the material. A null picture ends
  // the command before the material is touched.
  QImage Picture = MakeMissingTextureBitmap(FileName, !FileName.empty() && Random, AskSize,
                                            V.CreateWidth, V.CreateHeight);
  if (Picture.isNull()) return false;
  M.Texture.TextureMode = tmModulate;
  // The texture must be switched on for Tag 22, because the image command that follows refuses a
  // texture that is off.
  M.Texture.SetEnabled(true);
  ReplaceTexturePicture(M, std::move(Picture));
  FImageHost->TextureImageChanged(false);
  return true;
}

bool TTxEdit::TextureImageCommand(int32_t Command, bool OnRect) {
  if (Command < 0 || Command > 20) {
    Beep();
    return false;
  }
  TGLLibMaterial* M = ImageCommandMaterial(true);
  if (M == nullptr) return false;
  // A picture to work on is what the user lacks: say so, and how to get one.
  if (!M->Texture.Enabled() || !M->Texture.HasImage()) {
    Status(3,
           !M->Texture.HasImage()
               ? "Error ! Material '" + M->Name +
                     "' has no texture picture: make one with \"Random texture\" or load one."
               : "Error ! The texture of material '" + M->Name + "' is off (\"Texture Enable\").");
    Beep();
    return false;
  }
  // A work copy in one of the two 32-bit formats; the alpha channel stays.
  QImage T = M->Texture.Image.copy();
  To32BitKeepAlpha(T);
  const int32_t W = T.width(), H = T.height();
  // Commands 9 and 18 set the size of the whole picture, so they leave before the rectangle is
  // read and OnRect has no effect on them.
  if (Command == 9) return ResizePictureCommand(*M, T);
  if (Command == 18) return ResizeCanvasCommand(*M, T);

  const bool Crop = Command == 8 || Command == 17;
  TRect R{0, 0, W, H};
  if (OnRect || Crop) {
    R = FImageHost->TextureRectPixels(W, H);
    // Each far side is clamped no lower than its near side, so a rectangle outside the picture or
    // turned round becomes empty and is refused. With W 64, -10 to 80 becomes 0 to 64, and 70 to
    // 90 becomes 64 to 64.
    R.Left = std::clamp(R.Left, 0, W);
    R.Right = std::clamp(R.Right, R.Left, W);
    R.Top = std::clamp(R.Top, 0, H);
    R.Bottom = std::clamp(R.Bottom, R.Top, H);
    if (R.Right == R.Left || R.Bottom == R.Top) return false;
  }
  const QRect Pixels(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);

  if (Crop) {
    // With Shift (the whole picture) there is nothing to crop.
    if (!OnRect) return false;
    // W and H are the sizes before the crop, because R is measured in the uncropped picture. The
    // result is not needed: the picture is cropped even when no coordinate uses the material. The
    // mesh undo point and the texture undo point are separate.
    if (Command == 17) RepositTexCoordsToRect(M->Name, W, H, R);
    ReplaceTexturePicture(*M, T.copy(Pixels));
    return true;
  }
  if (Command == 15) {
    // Stretching the whole picture over itself changes nothing.
    if (!OnRect) return false;
    // The cut piece is stretched back to W x H, so the picture keeps its size; the fast
    // transformation repeats pixels and mixes no new colours.
    ReplaceTexturePicture(
        *M, T.copy(Pixels).scaled(W, H, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return true;
  }

  // The fills draw over white on the rectangle; the other commands start from its pixels.
  QImage B;
  // On the whole picture a patterned fill draws over the old pixels, which stay visible between
  // the lines; on a rectangle the gaps are white.
  if (!OnRect) {
    B = T;
  } else if (Command <= 1) {
    B = QImage(Pixels.size(), T.format());
    B.fill(Qt::white);
  } else {
    B = T.copy(Pixels);
  }
  // B is a work copy, so a cancelled or refused command leaves the texture as it was and takes no
  // undo point.
  if (!ImageCommandOnBitmap(Command, B)) return false;
  To32BitKeepAlpha(B);
  if (!OnRect) {
    ReplaceTexturePicture(*M, std::move(B));
  } else if (Command == 20) {
    // The logo takes the place of the whole picture at its own size, even with OnRect set, instead
    // of being pasted into the rectangle.
    ReplaceTexturePicture(*M, std::move(B));
  } else {
    PutPixels(T, B, R.Left, R.Top);
    ReplaceTexturePicture(*M, std::move(T));
  }
  return true;
}

// Runs one command on B. The cases that ask for values edit local copies and store them in
// ImageValues once the dialog is accepted, so a cancel keeps the old ones. Commands 8, 9, 15, 17
// and 18 have no case because TextureImageCommand finishes them itself.
bool TTxEdit::ImageCommandOnBitmap(int32_t Command, QImage& B) {
  TImageCommandValues& V = ImageValues;
  TEditorHost& H = *FHost;
  switch (Command) {
    case 0:
    case 1: {
      int32_t Style = 0;
      if (Command == 1) {
        Style = V.BrushStyle;
        if (!H.InputQueryComboIndex("Brush style", "Select a brush style", BrushStyleItems, Style))
          return false;
        // The clamp keeps the index inside the eight entries of BrushStyles.
        Style = std::clamp(Style, 0, 7);
        V.BrushStyle = Style;
      }
      QPainter P(&B);
      P.fillRect(B.rect(), QBrush(ColorOf(PrimaryColor), BrushStyles[Style]));
      return true;
    }
    case 2: {
      float Level = V.BlurLevel;
      if (!H.InputQuerySingle("Add blur to texture", "Enter a blur level", Level, -1000000, 1000000,
                              1))
        return false;
      V.BlurLevel = Level;
      // A level GBlur refuses is reported to the user and the command ends without a change; the
      // level was stored before, so the next dialog proposes it again.
      try {
        GBlur(B, Level);
      } catch (const EGBlurError& E) {
        H.ShowError(E.what());
        return false;
      }
      return true;
    }
    case 3: {
      int32_t Level = V.NoiseLevel;
      bool Mono = V.NoiseMono;
      if (!FImageHost->AskIntegerAndCheck("Add noise to texture", "Enter a noise level", "mono",
                                          Level, Mono, 0, 255))
        return false;
      Level = std::clamp(Level, 0, 255);
      V.NoiseLevel = Level;
      V.NoiseMono = Mono;
      KeepingAlpha(B, [&](QImage& I) { AddBitmapNoise(I, Level, Mono, false); });
      return true;
    }
    case 4:
      KeepingAlpha(B, [](QImage& I) { InvertBitmap(I); });
      return true;
    case 5:
      KeepingAlpha(B, [](QImage& I) { GrayscaleBitmap(I); });
      return true;
    case 6: {
      float Level = V.SharpenLevel;
      if (!H.InputQuerySingle("Sharpen level", "Enter a sharpen level [0..6]", Level, 1, 6, 1))
        return false;
      V.SharpenLevel = Level;
      KeepingAlpha(B, [&](QImage& I) { SharpenBitmap(I, Level); });
      return true;
    }
    case 7: {
      float Level = V.GammaLevel;
      if (!H.InputQuerySingle("Gamma level", "Enter a gamma level [ 1 - current level ]", Level, 0,
                              1000000, 1))
        return false;
      V.GammaLevel = Level;
      // A gamma of 1 would change nothing, so it returns false and spares an undo point, though
      // the level is remembered.
      if (Level == 1) return false;
      KeepingAlpha(B, [&](QImage& I) { GammaCorrectBitmap(I, Level); });
      return true;
    }
    case 10: {
      std::string Text = V.Text;
      if (!FImageHost->AskFontText("Text for image", "Text a text", TextFont(), Text)) return false;
      V.Text = Text;
      // An empty text is remembered too but draws nothing, so the picture counts as unchanged.
      if (Text.empty()) return false;
      const QString Line = QString::fromStdString(Text);
      const QFontMetrics Metrics(TextFont());
      const int32_t TW = Metrics.horizontalAdvance(Line), TH = Metrics.height();
      // The text is centred: 40 pixels wide on a width of 64 starts at 12. A text 100 wide starts
      // at -18 and is cut at both ends.
      const int32_t X = RoundToInt(B.width() / 2.0 - TW / 2.0);
      const int32_t Y = RoundToInt(B.height() / 2.0 - TH / 2.0);
      QPainter P(&B);
      P.setFont(TextFont());
      P.setPen(ColorOf(PrimaryColor));
      P.drawText(QRect(X, Y, TW, TH), Qt::AlignLeft | Qt::AlignTop, Line);
      return true;
    }
    case 11:
    case 12: {
      int32_t Border = Command == 11 ? V.EllipseBorder : V.CornerBorder;
      int32_t CW = V.CornerWidth, CH = V.CornerHeight;
      if (Command == 11) {
        if (!H.InputQueryInteger("Border size", "Enter border size", Border, 0, MaxTextureSide))
          return false;
        Border = std::clamp(Border, 0, MaxTextureSide);
        V.EllipseBorder = Border;
      } else {
        if (!FImageHost->AskThreeIntegers("Corners rounded",
                                          "Enter round corners by x, y and border size ", CW, CH,
                                          Border, 0, MaxTextureSide))
          return false;
        // CW and CH are the full width and height of the corner's ellipse; the drawing call takes
        // radii and so gets half of each.
        CW = std::clamp(CW, 0, MaxTextureSide);
        CH = std::clamp(CH, 0, MaxTextureSide);
        Border = std::clamp(Border, 0, MaxTextureSide);
        V.CornerWidth = CW;
        V.CornerHeight = CH;
        V.CornerBorder = Border;
      }
      QPainter P(&B);
      P.setRenderHint(QPainter::Antialiasing);
      P.setBrush(ColorOf(PrimaryColor));
      // Qt draws a pen of width 0 as a line one pixel wide, so for no border the pen takes the
      // fill's colour and no outline shows.
      P.setPen(QPen(ColorOf(Border == 0 ? PrimaryColor : SecondaryColor), Border));
      // The outline lies inside the picture: its middle is half a border in from the edges.
      const double In = std::max(Border, 1) / 2.0;
      // A border of 4 on a width of 64 gives a box from 2 to 62, and the outline then reaches
      // exactly from 0 to 64. Border 0 is counted as 1 for the one-pixel pen.
      const QRectF Box(In, In, B.width() - 2 * In, B.height() - 2 * In);
      if (Command == 11)
        P.drawEllipse(Box);
      else
        P.drawRoundedRect(Box, CW / 2.0, CH / 2.0, Qt::AbsoluteSize);
      return true;
    }
    case 13: {
      int32_t CX = V.CellWidth, CY = V.CellHeight;
      if (!FImageHost->AskTwoIntegers("Size of cells", "Size of cell by x", "Size of cell by y", CX,
                                      CY, 0, B.width(), 0, B.height()))
        return false;
      CX = std::clamp(CX, 0, B.width());
      CY = std::clamp(CY, 0, B.height());
      V.CellWidth = CX;
      V.CellHeight = CY;
      // A single size of 0 is passed on to DrawChessboard; only two zeros are refused, after they
      // have been remembered.
      if (CX == 0 && CY == 0) {
        Beep();
        return false;
      }
      return DrawChessboard(B, CX, CY, PrimaryColor, SecondaryColor, true);
    }
    case 14: {
      int32_t Kind = V.MixIndex;
      if (!H.InputQueryComboIndex("Channels mix", "Select mix type", MixChannelsItems, Kind)) {
        Beep();
        return false;
      }
      // The clamped kind is what gets stored and used, so a later dialog starts from a valid row.
      V.MixIndex = std::clamp(Kind, 0, 10);
      MixChannels(B, V.MixIndex);
      return true;
    }
    case 16: {
      int32_t Mode = V.InvertType;
      if (!H.InputQueryComboIndex("Invert rect", "Invert type", FlipModeItems, Mode)) {
        Beep();
        return false;
      }
      V.InvertType = std::clamp(Mode, 0, 6);
      // B already holds just the rectangle's pixels, so the flip covers all of it from (0, 0).
      return FlipTransposeBitmap(B, 0, 0, B.width(), B.height(), V.InvertType);
    }
    case 19:
      return ApplyQuake1Palette(B);
    case 20:
      // This replaces B with a picture of another origin and size, which is why the caller treats
      // command 20 apart.
      B = MakeVexmoLogo();
      return true;
    default:
      return false;
  }
}

bool TTxEdit::ResizePictureCommand(TGLLibMaterial& Material, const QImage& T) {
  const int32_t W = T.width(), H = T.height();
  TImageCommandValues& V = ImageValues;
  // The first use proposes the picture's own size; later uses propose the last size accepted, also
  // for another material.
  if (V.NewWidth < 0 || V.NewHeight < 0) {
    V.NewWidth = W;
    V.NewHeight = H;
  }
  int32_t NW = V.NewWidth, NH = V.NewHeight;
  if (!FImageHost->AskTwoIntegers("Set new size of texture",
                                  "Set new width [ current: " + std::to_string(W) + " ]",
                                  "Set new height [ current: " + std::to_string(H) + " ]", NW, NH,
                                  1, MaxTextureSide, 1, MaxTextureSide))
    return false;
  if (!SideInRange(NW) || !SideInRange(NH)) {
    Beep();
    return false;
  }
  V.NewWidth = NW;
  V.NewHeight = NH;
  // The same size needs no work and takes no undo point; the entry has been remembered by then.
  if (NW == W && NH == H) return false;
  QImage R = T;
  // The resampling works on R, a copy, so a failure leaves the material's picture untouched.
  if (!ResampleBitmap(R, NW, NH)) return false;
  ReplaceTexturePicture(Material, std::move(R));
  return true;
}

bool TTxEdit::ResizeCanvasCommand(TGLLibMaterial& Material, const QImage& T) {
  const int32_t W = T.width(), H = T.height();
  TImageCommandValues& V = ImageValues;
  if (V.CanvasWidth < 0 || V.CanvasHeight < 0) {
    V.CanvasWidth = W;
    V.CanvasHeight = H;
  }
  int32_t NW = V.CanvasWidth, NH = V.CanvasHeight;
  int32_t HA = V.CanvasHAlign, VA = V.CanvasVAlign;
  if (!FImageHost->AskTwoCombosTwoIntegers(
          "Set new size of canvas", "Horizontal alignment", "Vertical alignment",
          "Set new width  [ current: " + std::to_string(W) + " ]",
          "Set new height [ current: " + std::to_string(H) + " ]", "Left\r\nCenter\r\nRigth",
          "Top\r\nCenter\r\nBottom", HA, VA, NW, NH, 1, MaxTextureSide))
    return false;
  if (!SideInRange(NW) || !SideInRange(NH)) {
    Beep();
    return false;
  }
  V.CanvasWidth = NW;
  V.CanvasHeight = NH;
  V.CanvasHAlign = HA = std::clamp(HA, 0, 2);
  V.CanvasVAlign = VA = std::clamp(VA, 0, 2);
  // With equal sizes both offsets would be 0 whatever the alignment, so the result would be the
  // same picture.
  if (NW == W && NH == H) return false;
  QImage R(NW, NH, T.format());
  // The primary colour shows wherever the old picture does not cover the new canvas.
  R.fill(ColorOf(PrimaryColor));
  // From 64 to 128 wide the offsets are 0, 32 and 64 for left, centre and right. From 64 to 32
  // they are 0, -16 and -32, and PutPixels cuts what falls outside.
  const int32_t Left = HA == 0 ? 0 : (HA == 1 ? (NW - W) / 2 : NW - W);
  const int32_t Top = VA == 0 ? 0 : (VA == 1 ? (NH - H) / 2 : NH - H);
  PutPixels(R, T, Left, Top);
  ReplaceTexturePicture(Material, std::move(R));
  return true;
}

// Works through each layer of every mesh in four passes: mark the coordinates the material's
// corners use, append copies of them, point those corners at the copies, then remap the copies.
// The originals are never changed. Returns true when at least one coordinate was copied.
bool TTxEdit::RepositTexCoordsToRect(const std::string& Material, int32_t W, int32_t H,
                                     const TRect& R) {
  bool Undone = false, Negative = false;
  for (TMeshA& Mesh : FModel.MeshA1) {
    for (int32_t L = 0; L < 2; ++L) {
      TTexturPoints& Coords = Mesh.Textr1[static_cast<size_t>(L)];
      const auto N = static_cast<int32_t>(Coords.size());
      if (N == 0) continue;
      auto UsesMaterial = [&](const TFaceA& F) {
        return (L == 0 ? F.Material : F.Material2) == Material;
      };
      // Each coordinate the material's corners use gets a copy of its own: coordinates shared
      // with other materials keep their values.
      std::vector<int32_t> CopyOf(static_cast<size_t>(N), -1);
      // CopyOf holds -1 for an unused coordinate and 0 for a marked one, and from the next pass on
      // the index of its copy. Corner indices outside the layer, such as -1, are skipped.
      for (const TFaceA& F : Mesh.FaceG) {
        if (!UsesMaterial(F)) continue;
        for (const TTrigA& T : F.FgTrig)
          for (int32_t C = 0; C < 3; ++C) {
            const int32_t I = T.TexInd[L][C];
            if (I >= 0 && I < N) CopyOf[static_cast<size_t>(I)] = 0;
          }
      }
      // N is the size before the pass, so the appended copies are not copied again. With N 10 and
      // coordinates 2 and 5 in use, CopyOf[2] becomes 10 and CopyOf[5] becomes 11.
      for (int32_t I = 0; I < N; ++I) {
        if (CopyOf[static_cast<size_t>(I)] < 0) continue;
        // One undo point covers all meshes and layers; it is taken just before the first change,
        // and not at all when nothing uses the material.
        if (!Undone) {
          AddUndoPoint("Crop and reposit txCoord");
          Undone = true;
        }
        // P is a value and not a reference, because push_back may move the layer's storage.
        TTexturPoint P = Coords[static_cast<size_t>(I)];
        P.Selected = 0;
        CopyOf[static_cast<size_t>(I)] = static_cast<int32_t>(Coords.size());
        Coords.push_back(P);
      }
      for (TFaceA& F : Mesh.FaceG) {
        if (!UsesMaterial(F)) continue;
        for (TTrigA& T : F.FgTrig)
          for (int32_t C = 0; C < 3; ++C) {
            const int32_t I = T.TexInd[L][C];
            if (I >= 0 && I < N && CopyOf[static_cast<size_t>(I)] >= 0)
              T.TexInd[L][C] = CopyOf[static_cast<size_t>(I)];
          }
      }
      // Only the copies, from N on, are remapped, each exactly once however many corners share it.
      for (size_t I = static_cast<size_t>(N); I < Coords.size(); ++I) {
        TTexturPoint& P = Coords[I];
        // Guards the division by the rectangle's width. With W 64 and columns 16 to 48 the range
        // is 0.25 to 0.75 and the scale 2, so a U of 0.375 becomes 0.25.
        if (R.Right != R.Left)
          P.U = RemapIntoCell(P.U, double(R.Left) / W, double(R.Right) / W,
                              double(W) / (R.Right - R.Left), false, Negative);
        if (R.Bottom != R.Top)
          P.V = RemapIntoCell(P.V, double(R.Top) / H, double(R.Bottom) / H,
                              double(H) / (R.Bottom - R.Top), true, Negative);
      }
    }
  }
  if (Negative) Beep();
  // Triangles are marked as well, since the corners' texture indices changed along with the
  // coordinates.
  if (Undone) Mark(TChanges(TChange::TexturePoints) | TChange::Triangles);
  return Undone;
}

QFont& TTxEdit::TextFont() {
  if (!FTextFont) FTextFont.emplace();
  return *FTextFont;
}

void TTxEdit::ChooseTextFont() {
  // The dialog gets a copy, so a cancel leaves the remembered font as it was.
  QFont Font = TextFont();
  if (FImageHost->ChooseFont(Font, PrimaryColor)) FTextFont = Font;
}
