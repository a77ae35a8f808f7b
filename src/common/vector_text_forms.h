#pragma once

// One-line text forms of vectors and matrices: "(%g; %g; %g)", "(%g; %g; %g; %g)" and the 16
// values of a matrix, each followed by ";". They travel through the clipboard, the script bridge
// and the model's text reports, so one editor's text must paste in another: the number form
// below is fixed to the character, always with "." and never with the user's locale.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/vector_types.h"

// A number text that does not read; the message names the bad text.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The decimal digits of a finite value: value = ±0.Digits × 10^Exponent, so Exponent is the
// number of digits before the decimal point (1 for 1..9.99, 0 for 0.1..0.99, -3 for 0.0001..).
// Digits has no leading or trailing zeros; it is empty for zero.
struct TDecimalDigits {
  bool Negative = false;
  std::string Digits;
  int32_t Exponent = 0;
};

// The exact decimal expansion of a finite value (floats and doubles widen exactly).
TDecimalDigits ExactDecimalDigits(long double Value);

// Rounds to Count significant digits, halves away from zero, dropping trailing zeros. A Count of
// 0 or less rounds at the place before the first digit (Count 0: to 0 or to one unit there).
void RoundDecimalDigits(TDecimalDigits& D, int32_t Count);

// The fewest decimal digits that read back to the same float (0.4f gives 4 with Exponent 0,
// where its exact expansion is 0.4000000059604644775390625).
TDecimalDigits ShortestSingleDigits(float Value);

// The general number form: 15 significant digits; fixed form for magnitudes from 0.0001 below
// 1e15, otherwise "d.dddE-xxx" with at least MinExponentDigits exponent digits and no "+".
// Zero is "0"; NaN and the infinities are "NAN", "INF" and "-INF". A float is widened exactly
// first, so 0.1f is "0.100000001490116": the form that the vector texts, the files and the
// scripts fix.
std::string FormatGeneralNumber(long double Value, int32_t MinExponentDigits = 3);

// A value as the edits show it to a person, in the general number form's layout: a value that
// a float holds exactly (each value of the model records, widened on its way here) with the
// fewest digits that read back to that float ("0.4", not "0.400000005960464"); any other value
// with the general number form's 15 digits, which hide the noise of arithmetic on it.
std::string FormatShownNumber(long double Value, int32_t MinExponentDigits = 3);

// Reads one number of a vector text: blanks (spaces only) around it, an optional sign, digits
// with an optional "." and an optional exponent; "." alone is 0. Anything else, an empty text,
// "NAN" or "INF" fail. The value is rounded once, correctly, to a 32-bit float; a magnitude too
// large for a float gives an infinity (beyond the extended range, about 1e4932, it fails) and
// one too small gives zero.
bool TryReadNumberPart(std::string_view Part, float& Value);

std::string FormatVector(const TAffineVector& V);
std::string FormatXYZ(float X, float Y, float Z);
std::string FormatVector4(const TVector& V);
// Rows joined with RowSeparator; every value is followed by ";", so the text ends in ";)".
std::string FormatMatrix(const TMatrix& M, std::string_view RowSeparator);

// The readers look only between the first "(" and the first ")" (from the start of the text when
// there is no "("; a text without ")" holds nothing).

// Up to 4 parts; an empty part leaves its component unchanged. Throws EConvertError at a bad
// part, the components before it already stored.
void TextToVector4(std::string_view S, TVector& V);
// Exactly 3 parts, each stored as soon as it is read; false at the first missing or bad one.
bool TryTextToVector(std::string_view S, TAffineVector& V);
// As TryTextToVector, but X, Y and Z are set only all together; on failure all three become 0.
bool TryTextToXYZ(std::string_view S, float& X, float& Y, float& Z);
// Up to 16 parts into row i / 4, column i % 4; an empty part leaves its element unchanged.
// Throws EConvertError at a bad part.
void TextToMatrix(std::string_view S, TMatrix& M);
// Up to 16 parts; stops silently at the first empty or bad part, the elements before it stored.
void TryTextToMatrix(std::string_view S, TMatrix& M);
