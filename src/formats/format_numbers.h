#pragma once

// Numbers as text for the exchange formats: fast, locale-independent, "." always. The writers'
// general form is the program's "%g" (15 significant digits, "E" and at least three exponent
// digits in the scientific form); the readers take the decimal forms other tools write.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/vector_types.h"

// Appends the general form of Value, equal to FormatGeneralNumber's text (floats are widened
// exactly before they come here).
void AppendGeneralNumber(std::string& Out, double Value);
// Appends Value with Decimals digits after the point ("%.6f" for 6), correctly rounded.
void AppendFixedNumber(std::string& Out, double Value, int32_t Decimals = 6);

// The same forms written into a line being made, for writers that make many lines: each
// writes at Out, which must have room for the longest text of the form, and returns the end.
// The general form's longest text.
constexpr size_t kNumberTextBytes = 32;
char* WriteGeneralNumber(char* Out, double Value);
// A float's fixed form, at most kFloatFixedBytes + Decimals characters (Decimals 0..18).
constexpr int32_t kFloatFixedBytes = 48;
char* WriteFixedFloat(char* Out, float Value, int32_t Decimals = 6);

// Reads the decimal number at the start of Text: an optional "+" or "-", digits with an
// optional "." and an optional exponent, correctly rounded to a float. Whatever follows the
// number is left unread (other tools read "3.1+e2" as 3.1). False when Text does not start with
// a number, and false too for a number beyond the float range ("1e39"), which no float holds:
// BeyondRange (when given) tells the two apart. A number too small for a float reads as 0 (or
// the nearest denormal), its correctly rounded value.
bool ReadLeadingFloat(std::string_view Text, float& Value, bool* BeyondRange = nullptr);

// Whether the first Count values are finite. The writers' text forms hold finite numbers only
// (their readers refuse "INF" and "NAN"), so a writer checks what it writes with this and
// refuses the save with NotFiniteNumberText.
bool AllFinite(const float* Values, size_t Count);
// "<What> is not a finite number: the file cannot hold it."
std::string NotFiniteNumberText(const std::string& What);
// A normal as the writers write it: one that is not finite (made of points so far apart that
// their products overflow, or of points that are no numbers) is the zero normal, as a triangle
// without area has.
TAffineVector FiniteNormal(const TAffineVector& Normal);

// Reads Text as a whole as a 32-bit integer with an optional sign; false for anything else
// (an empty text, other characters, a value beyond the 32-bit range).
bool ReadWholeInt(std::string_view Text, int32_t& Value);

// Value in upper-case hexadecimal with at least MinDigits digits (zeros in front), then blanks
// in front up to Width characters: "%.8x" is (v, 8), "%8x" is (v, 1, 8).
std::string HexNumber(uint32_t Value, int32_t MinDigits = 1, int32_t Width = 0);
