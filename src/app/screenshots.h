#pragma once

// Screenshots, renders to file and the model picture: names, sizes and pictures, without widgets.

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

// The file name of a screenshot or render of the model: the model's file name (without folder)
// with Ext (".bmp", ".jpg") in place of its extension, or "scr" + Ext before any model was opened
// or saved.
std::string ScreenshotFileName(const std::string& ModelFileName, const std::string& Ext);
// The full name to write Name under in Folder: Name itself when free, else the first free name
// with a three-digit number in square brackets before the extension ("scr[001].bmp"). Nothing
// existing is ever named.
QString FreeScreenshotPath(const QString& Folder, const std::string& Name);

// The central square of a Width x Height picture (the model picture is taken from it): of a
// picture wider than high, the columns from d div 2 with d = Width - Height, Height of them;
// the same with rows for one higher than wide.
QRect CentreSquare(int32_t Width, int32_t Height);
// The 100 x 100 24-bit model picture made from a viewport's image; null for a null image.
QImage ModelPictureFromScreenshot(const QImage& Image);

// The largest side a rendered picture may have (the JPEG writer's limit).
constexpr int32_t MaxRenderSide = 65500;
// The size of a render of a Width x Height viewport at Scale, as the renderer rounds it.
QSize RenderedSize(int32_t Width, int32_t Height, float Scale);
// Why a render of that size cannot be made, or nothing when it can: a side beyond MaxRenderSide
// or a 24-bit picture larger than the memory available (AvailableBytes) refuses it.
std::optional<QString> RenderSizeRefusal(QSize Size, uint64_t AvailableBytes);

// The status text of a screenshot or render: "Render to bitmap WxH - T ms  " + Tail.
QString ScreenshotStatusText(int32_t Width, int32_t Height, double Milliseconds,
                             const QString& Tail);

// Writes Picture to Path (a free name) as BMP, or as JPEG at Quality (1..100). A JPEG of quality
// below 100 larger than 7 x 7 pixels is compressed first; when that fails, *CompressFailed is set
// and the picture is written at quality 100. False (with Error) when the file could not be
// written; no partial file is left.
bool SaveRenderedPicture(const QImage& Picture, const QString& Path, bool Jpeg, int32_t Quality,
                         bool* CompressFailed, QString& Error);
