/*
 * Puts glyphs on buttons, fills image lists from picture files and loads a JPEG resource into a
 * label. New glyphs pass through SetGlyph, which masks them, while images from a list go to the
 * button as they are. A bad index or an unsuitable strip gives false; data that cannot be decoded
 * throws.
 */
#include "common/ui/image_list_helpers.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <stdexcept>

#include "common/core_routines.h"
#include "common/ui/control_helpers.h"

namespace {

void SetGlyph(QAbstractButton* Button, const QImage& Glyph) {
  Button->setIcon(QIcon(QPixmap::fromImage(MaskGlyph(Glyph))));
  Button->setIconSize(Glyph.size());
}

}  // namespace

void SetButtonColorGlyph(QAbstractButton* Button, TColorRef Color, int32_t Width, int32_t Height) {
  if (Button) SetGlyph(Button, MakeColorGlyph(Color, Width, Height));
}

bool LoadButtonGlyph(QAbstractButton* Button, int32_t Index, const TImageList& ImageList) {
  // For an empty list the upper bound is -1, so no index passes. The check comes before the button
  // test: a valid index gives true even without a button.
  if (!ValueInRange(Index, 0, ImageList.Count() - 1)) return false;
  if (Button) {
    // The list's cells are already masked.
    Button->setIcon(QIcon(QPixmap::fromImage(ImageList.Images[Index])));
    Button->setIconSize(ImageList.Images[Index].size());
  }
  return true;
}

bool LoadImageStrip(TImageList& ImageList, const QString& FileName, bool Clear, int32_t MinCount) {
  if (!QFileInfo(FileName).isFile()) return false;
  QImageReader Reader(FileName);
  const QImage Strip = Reader.read();
  if (Strip.isNull())
    throw std::runtime_error("Cannot read the picture '" + FileName.toStdString() +
                             "': " + Reader.errorString().toStdString());
  const QString Error = ImageStripError(Strip, FileName, MinCount);
  if (!Error.isEmpty()) {
    Beep();
    ShowErrorMessage(Error);
    return false;
  }
  // The old images go only after the new strip has been read and checked, so that the failures
  // above lose nothing.
  if (Clear) ImageList.Images.clear();
  for (QImage& C : CutImageStrip(Strip)) ImageList.Images.push_back(std::move(C));
  return true;
}

bool LoadJpegResource(QLabel* Image, const QString& ResName) {
  if (!Image) return false;
  QFile File(":/" + ResName);
  if (!File.open(QIODevice::ReadOnly))
    throw std::runtime_error("Resource '" + ResName.toStdString() + "' not found");
  QImage Picture;
  if (!Picture.loadFromData(File.readAll(), "JPEG"))
    throw std::runtime_error("Resource '" + ResName.toStdString() + "' is not a JPEG picture");
  Image->setPixmap(QPixmap::fromImage(Picture.convertToFormat(QImage::Format_RGB888)));
  return true;
}
