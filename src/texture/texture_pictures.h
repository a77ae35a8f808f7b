#pragma once

// Pictures the texture page makes itself: the placeholder of a missing or new texture and the
// program's logo.

#include <QImage>
#include <cstdint>
#include <string>

// A Width x Height picture (128 x 128 without UseSize) cross-hatched in a random colour over
// white; with WithText the line "Missed : " + Text centred on a white ground.
QImage MakeMissingTextureBitmap(const std::string& Text, bool WithText, bool UseSize, int32_t Width,
                                int32_t Height);

// The "Vexmo logo" picture, drawn in code at its own size (256 x 128).
QImage MakeVexmoLogo();
