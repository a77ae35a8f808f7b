#pragma once

// Numbers and bytes as text and back: hexadecimal forms of words, cardinals, doubles, bytes and
// colours, the two Boolean texts, a float written to a fixed width with a tag telling how, and a
// hexadecimal dump of a device. Hex digits are written in upper case and read in either case; a
// character that is not a hex digit reads as 0. Multi-byte values go most significant byte first.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/binary_stream.h"

class QIODevice;

std::string WordToHex(uint16_t W);
// The first up to 4 characters; missing ones count 0 ("AB" gives $AB00, "ABC" $ABC0).
uint16_t HexToWord(std::string_view S);
// The first min(8, MaxDigits, length) characters in complete pairs from the most significant
// byte down; an odd last character is ignored ("ABCDEF1" gives $ABCDEF00, "AB" $AB000000).
uint32_t HexToCardinal(std::string_view S, int32_t MaxDigits);
// The first two characters; "" gives 0, one character gives that digit times 16.
uint8_t HexPairToByte(std::string_view S);
// The 64 bits of the IEEE pattern, 16 digits (1.0 gives "3FF0000000000000").
std::string DoubleToHex(double X);
// Up to 16 characters in complete pairs into the bytes from the most significant down; the bytes
// not given are 0.
double HexToDouble(std::string_view S);

// Colours are 32-bit values with red in the lowest byte, then green and blue.
// Exchanges the lowest and the third byte and clears the highest.
uint32_t SwapRedBlue(uint32_t Color);
// Six digits, red first ("FF0000" for pure red).
std::string ColorToHexRGB(uint32_t Color);

// "0" or "-1"; with AsWords "false" or "true".
std::string BoolToText(bool Value, bool AsWords);

// Value in Width characters (Width held in 5..100), followed by a tag naming how it was written:
// " z", " #", " _", " !", " m" or " e", then the precision, "_" and the decimals used. An
// infinity or NaN is written "INF", "-INF" or "NAN" right-aligned in Width, without a tag.
std::string FloatToWidthStr(int32_t Width, long double Value);

// A dump of up to MaxCount bytes from the device's position, 16 to a line: offset, hex column,
// character column, lines separated by CR LF. Empty when nothing is left to read. With ShowEnd a
// device that ends before MaxCount bytes adds a closing line with the count read. Needs a
// random-access device; throws EReadError when the bytes cannot be read (or the position cannot
// be restored with RestorePosition).
std::string HexDumpStream(QIODevice& Stream, int32_t MaxCount, int32_t Indent, bool RestorePosition,
                          bool ShowEnd);
