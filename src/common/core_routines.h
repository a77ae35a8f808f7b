#pragma once

// The smallest routines of the program: range tests, clamps, min/max, signs and bits, swaps,
// stopwatches, rounding and powers, the parts of file names and free numbered file names. Their
// edge behaviour (crossed bounds, ties, not-a-number) is relied on everywhere, so it is fixed here
// once.

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised by the integer guards of this module instead of wrapping.
class EIntOverflow : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// Range tests and clamps; both bounds are inclusive and crossed bounds are never reordered.
inline bool ValueInRange(int32_t Value, int32_t Lo, int32_t Hi) {
  return Lo <= Value && Value <= Hi;
}
inline bool FloatInRange(double Value, double Lo, double Hi) {
  return Lo <= Value && Value <= Hi;
}
inline int32_t ClampInt(int32_t Value, int32_t Lo, int32_t Hi) {
  if (Value < Lo) Value = Lo;
  if (Value > Hi) Value = Hi;
  return Value;
}
// A not-a-number Value gives Lo (then Hi when Lo > Hi).
inline long double ClampFloat(double Value, double Lo, double Hi) {
  long double R = Value;
  if (!(R >= Lo)) R = Lo;
  if (R > Hi) R = Hi;
  return R;
}
inline uint8_t ClampByte(int32_t Value) {
  return static_cast<uint8_t>(Value < 0 ? 0 : (Value > 255 ? 255 : Value));
}
inline bool PointInRect(const TPoint& P, const TRect& R) {
  return ValueInRange(P.X, R.Left, R.Right) && ValueInRange(P.Y, R.Top, R.Bottom);
}

// Minimum and maximum; the tie rules matter to callers that compare the result by identity.
inline int32_t IntMin(int32_t A, int32_t B) {
  return A < B ? A : B;
}
inline int32_t IntMax(int32_t A, int32_t B) {
  return A > B ? A : B;
}
inline int64_t Int64Min(int64_t A, int64_t B) {
  return A < B ? A : B;
}
inline long double SingleMin(float A, float B) {
  return A < B ? A : B;
}
inline long double SingleMax(float A, float B) {
  return A > B ? A : B;
}
inline long double ExtMin(long double A, long double B) {
  return B <= A ? B : A;
}
inline long double ExtMax(long double A, long double B) {
  return B >= A ? B : A;
}
// Index 0, 1 or 2 of the smallest of three; C wins a tie with A, B a tie with C when A > B.
inline int32_t MinIndex3(float A, float B, float C) {
  if (A > B) return B > C ? 2 : 1;
  return C > A ? 0 : 2;
}

// Signs, swaps, bits and flags.
// -1, 0 or 1; a not-a-number gives -1.
inline int32_t SignSingle(float X) {
  if (X > 0) return 1;
  if (X == 0) return 0;
  return -1;
}
bool IsNanSingle(float X);
inline void SwapInt(int32_t& A, int32_t& B) {
  const int32_t T = A;
  A = B;
  B = T;
}
inline void SwapSingle(float& A, float& B) {
  const float T = A;
  A = B;
  B = T;
}
// Bit is taken modulo 32.
bool IsBitSet(int32_t Value, uint8_t Bit);
// Mode 0 sets, 1 clears, 2 toggles the bit; any other Mode returns Value. Bit modulo 32.
int32_t ChangeBit(int32_t Value, uint8_t Bit, uint8_t Mode);
// As ChangeBit on one byte; setting or toggling a bit above 7 throws EIntOverflow.
uint8_t ChangeByteBit(uint8_t Value, uint8_t Bit, uint8_t Mode);
inline bool FetchAndClearFlag(bool& Flag) {
  const bool R = Flag;
  Flag = false;
  return R;
}

// Milliseconds of a monotonic clock (not the wall clock, which the user or the network may set).
int64_t MonotonicMs();

// Stopwatches over a monotonic 32-bit millisecond counter. Elapsed times use modular
// subtraction, so a wrap of the counter between start and reading still gives the right value.
uint32_t GetTickCount32();
inline uint32_t TicksBetween(uint32_t Start, uint32_t Now) {
  return Now - Start;
}
void StartTicks();
uint32_t ElapsedTicks();
void StartTicks2();
uint32_t ElapsedTicks2();

// True when V fits a 16-bit signed field of a file.
inline bool FitsInt16(int32_t V) {
  return V >= INT16_MIN && V <= INT16_MAX;
}

// The one checked float-to-int conversion of the program: a not-a-number, an infinity or a value
// outside the 32-bit range gives -2147483648, never undefined behaviour.
// Toward zero (-2.7 gives -2).
inline int32_t TruncToInt(long double X) {
  if (!(X > -2147483649.0L && X < 2147483648.0L)) return INT32_MIN;
  return static_cast<int32_t>(X);
}
// Nearest integer, an exact half going to the even neighbour (2.5 gives 2, -2.5 gives -2). Does
// not depend on the floating-point rounding mode in force.
inline int32_t RoundToInt(long double X) {
  if (!(X > -2147483649.0L && X < 2147483648.0L)) return INT32_MIN;
  const long double T = std::trunc(X);
  const long double D = X - T;  // exact: X and T share the integer part
  long double R = T;
  if (D > 0.5L || (D == 0.5L && std::fmod(T, 2.0L) != 0)) {
    R = T + 1;
  } else if (D < -0.5L || (D == -0.5L && std::fmod(T, 2.0L) != 0)) {
    R = T - 1;
  }
  if (R < -2147483648.0L || R > 2147483647.0L) return INT32_MIN;
  return static_cast<int32_t>(R);
}
// RoundToInt for a double, in double arithmetic: the same result for every double, without the
// slow extended-precision instructions (for hot loops).
inline int32_t RoundDoubleToInt(double X) {
  if (!(X > -2147483649.0 && X < 2147483648.0)) return INT32_MIN;
  const double T = std::trunc(X);
  const double D = X - T;  // exact: X and T share the integer part
  double R = T;
  if (D > 0.5 || (D == 0.5 && std::fmod(T, 2.0) != 0)) {
    R = T + 1;
  } else if (D < -0.5 || (D == -0.5 && std::fmod(T, 2.0) != 0)) {
    R = T - 1;
  }
  if (R < -2147483648.0 || R > 2147483647.0) return INT32_MIN;
  return static_cast<int32_t>(R);
}
inline long double IntPart(long double X) {
  return std::trunc(X);
}
// Has the sign of X.
inline long double FracPart(long double X) {
  return X - std::trunc(X);
}
// Largest integer not above X; throws EIntOverflow when that is below the 32-bit range.
int32_t FloorInt(long double X);
// Base to an integer power by repeated squaring; the reciprocal for a negative Exponent.
long double IntPowerExt(long double Base, int32_t Exponent);
// 2 to (Exponent * log2(Base)); Base must be positive.
long double PowerExp2(long double Base, long double Exponent);
// Integer exponents go through IntPowerExt, others through exp(Exponent * ln(Base)); undefined
// cases give not-a-number or an infinity, never an error.
long double RealPower(long double Base, long double Exponent);

// File names, "/" or "\" separating folders. SplitExtension splits at the extension: Ext the
// text from the last "." of the file-name part, the dot included (empty when there is none),
// Name the text before it.
void SplitExtension(const std::string& FileName, std::string& Name, std::string& Ext);
// The file name without its folder.
std::string FileNameWithoutFolder(const std::string& FileName);

// Numbered file names. A name counts as taken when anything exists under it.
// FileName itself when free, otherwise the first free "name[N]ext", N continuing from a number
// already in the name's last bracket pair (else from 1), zero-padded to Digits (2..6) digits.
std::string BracketNumberedFileName(const std::string& FileName, int32_t Digits);
// The first free "nameN.ext" with the name's trailing digits removed, counting from StartNumber.
std::string NumberedFileName(const std::string& FileName, int32_t StartNumber);

// Paths are read with "\" or "/" as the folder separator; this gives the form the file system
// takes ("/" everywhere).
std::string ForwardSlashPath(std::string_view Path);

// The program-wide beep switch: every soft refusal of the editors and the mesh library beeps
// only while it is set. The main window sets it first thing at its creation and never clears
// it; tests may.
inline bool BeepOption = true;
inline bool& BeepEnabled = BeepOption;

// The core library links no widgets: the user interface installs the real beep here. The
// default does nothing. Silent while BeepOption is clear.
void Beep();
void SetBeepHandler(std::function<void()> Handler);

// Numbers as text always use "."; called once at start-up so that no library formats numbers
// with the user's decimal comma.
void ForceDecimalPoint();
