/*
 * Small number, bit, clock, beep and file-name helpers, mostly independent of one another. The
 * state kept between calls is the two stopwatch start readings and the installed beep handler.
 * Free file names are found by splitting off the extension, building a candidate and asking the
 * disk through NameTaken, with the counter raised until a candidate is free. A returned name is
 * tested but not created, so a second request before the file exists gives the same name again.
 */
#include "common/core_routines.h"

#include <bit>
#include <charconv>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <utility>

#include "common/string_toolkit.h"
#include "engine/time_source.h"

namespace {

// Each stopwatch is shared by the whole program: starting it again restarts the measurement for
// every reader. Before the first start the elapsed time is the raw counter.
uint32_t StartValue1 = 0;
uint32_t StartValue2 = 0;

// The function-local static is built on first use, so a handler can be installed even during
// another file's static initialisation.
std::function<void()>& BeepHandler() {
  static std::function<void()> Handler;
  return Handler;
}

// A name is taken when anything (file, folder, even a dangling link) is there.
bool NameTaken(const std::string& FileName) {
  if (FileName.empty()) return false;
  std::error_code Ec;
  // symlink_status looks at the link itself, not at its target; that is what makes a dangling link
  // count.
  return std::filesystem::exists(std::filesystem::symlink_status(ForwardSlashPath(FileName), Ec));
}

std::string ZeroPadded(int32_t N, int32_t Width) {
  std::string Digits = std::to_string(N);
  if (static_cast<int32_t>(Digits.size()) < Width)
    Digits.insert(0, static_cast<size_t>(Width) - Digits.size(), '0');
  return Digits;
}

// The naming loops have no end condition of their own: they stop at a free name or at this throw.
void NextNumber(int32_t& N) {
  if (N == INT32_MAX) throw EIntOverflow("No free numbered file name: the counter overflowed");
  ++N;
}

}  // namespace

// A dot inside a folder name is no extension: "a.b/c" has its dot at 1 and its name at 4, so Ext
// is empty. Name must not be the same string as FileName, which is read again after Name is
// written.
void SplitExtension(const std::string& FileName, std::string& Name, std::string& Ext) {
  const size_t Sep = FileName.find_last_of("/\\");
  const size_t NameStart = Sep == std::string::npos ? 0 : Sep + 1;
  const size_t Dot = FileName.rfind('.');
  if (Dot == std::string::npos || Dot < NameStart) {
    Name = FileName;
    Ext.clear();
  } else {
    Name = FileName.substr(0, Dot);
    Ext = FileName.substr(Dot);
  }
}

std::string FileNameWithoutFolder(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of("/\\");
  return Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
}

bool IsNanSingle(float X) {
  const uint32_t Bits = std::bit_cast<uint32_t>(X);
  return (Bits & 0x7F800000u) == 0x7F800000u && (Bits & 0x007FFFFFu) != 0;
}

bool IsBitSet(int32_t Value, uint8_t Bit) {
  return ((static_cast<uint32_t>(Value) >> (Bit % 32)) & 1u) != 0;
}

int32_t ChangeBit(int32_t Value, uint8_t Bit, uint8_t Mode) {
  const uint32_t Mask = 1u << (Bit % 32);
  uint32_t V = static_cast<uint32_t>(Value);
  switch (Mode) {
    case 0:
      V |= Mask;
      break;
    case 1:
      V &= ~Mask;
      break;
    case 2:
      V ^= Mask;
      break;
    default:
      break;
  }
  return static_cast<int32_t>(V);
}

// The bit is reduced first, so 33 acts as bit 1, while 40 becomes 8 and lies outside the byte.
uint8_t ChangeByteBit(uint8_t Value, uint8_t Bit, uint8_t Mode) {
  Bit %= 32;
  if (Bit > 7) {
    if (Mode == 0 || Mode == 2)
      throw EIntOverflow("ChangeByteBit: bit " + std::to_string(Bit) + " does not fit a byte");
    return Value;  // clearing a bit a byte does not have changes nothing
  }
  return static_cast<uint8_t>(ChangeBit(Value, Bit, Mode));
}

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint32_t GetTickCount32() {
  return SystemTime().TickCount();
}

void StartTicks() {
  StartValue1 = GetTickCount32();
}
uint32_t ElapsedTicks() {
  return TicksBetween(StartValue1, GetTickCount32());
}
void StartTicks2() {
  StartValue2 = GetTickCount32();
}
uint32_t ElapsedTicks2() {
  return TicksBetween(StartValue2, GetTickCount32());
}

// Truncation goes toward zero, so a negative fraction needs one more step down: -2.7 gives T = -2
// and then -3.
int32_t FloorInt(long double X) {
  const int32_t T = TruncToInt(X);
  if (FracPart(X) < 0) {
    if (T == INT32_MIN) throw EIntOverflow("FloorInt: value below the 32-bit integer range");
    return T - 1;
  }
  return T;
}

// Each set bit of N multiplies in the matching square: for 13 (binary 1101) Result goes Base,
// Base^5, Base^13. Exponent 0 gives 1 for every Base.
long double IntPowerExt(long double Base, int32_t Exponent) {
  // The magnitude as unsigned, so that -2147483648 has one too.
  uint32_t N =
      Exponent < 0 ? 0u - static_cast<uint32_t>(Exponent) : static_cast<uint32_t>(Exponent);
  long double Result = 1;
  long double Square = Base;
  while (N != 0) {
    if (N & 1u) Result *= Square;
    N >>= 1;
    if (N != 0) Square *= Square;
  }
  return Exponent < 0 ? 1 / Result : Result;
}

long double PowerExp2(long double Base, long double Exponent) {
  return std::exp2(Exponent * std::log2(Base));
}

long double RealPower(long double Base, long double Exponent) {
  if (Exponent == 0) return 1;
  if (Base == 0 && Exponent > 0) return 0;
  // Whole exponents avoid the logarithm, so a negative Base works: (-2)^3 gives -8, where log(-2)
  // would be not-a-number.
  if (FracPart(Exponent) == 0 && std::fabs(Exponent) <= 2147483647.0L)
    return IntPowerExt(Base, TruncToInt(Exponent));
  return std::exp(Exponent * std::log(Base));
}

std::string ForwardSlashPath(std::string_view Path) {
  std::string R(Path);
  for (char& C : R)
    if (C == '\\') C = '/';
  return R;
}

void Beep() {
  if (!BeepOption) return;
  if (const auto& Handler = BeepHandler()) Handler();
}

void SetBeepHandler(std::function<void()> Handler) {
  BeepHandler() = std::move(Handler);
}

void ForceDecimalPoint() {
  std::setlocale(LC_NUMERIC, "C");
}

std::string BracketNumberedFileName(const std::string& FileName, int32_t Digits) {
  std::string Name, Ext;
  SplitExtension(FileName, Name, Ext);
  if (!NameTaken(FileName)) return FileName;
  int32_t N = 1;
  if (!Name.empty() && Name.back() == ']') {
    const std::string Inner = StrMan().BracketText('[', ']', Name, 0);
    int64_t Value = 0;
    // A number too long for an Integer leaves the name unnumbered instead of failing.
    if (!Inner.empty() && Inner.size() <= 10 &&
        Inner.find_first_not_of("0123456789") == std::string::npos &&
        std::from_chars(Inner.data(), Inner.data() + Inner.size(), Value).ec == std::errc() &&
        Value <= INT32_MAX) {
      // Counting resumes at the number found, not after it. With Digits 1, a taken "a[7].txt"
      // tries "a[7].txt" again and then "a[8].txt".
      N = static_cast<int32_t>(Value);
      Name.erase(Name.rfind('['));
    }
  }
  const int32_t Width = Digits >= 6 ? 6 : Digits;
  for (;; NextNumber(N)) {
    const std::string Number = Width >= 2 ? ZeroPadded(N, Width) : std::to_string(N);
    std::string Candidate = Name + "[" + Number + "]" + Ext;
    if (!NameTaken(Candidate)) return Candidate;
  }
}

// Unlike BracketNumberedFileName, this does not try FileName itself first: "pic12.png" from 1
// starts at "pic1.png".
std::string NumberedFileName(const std::string& FileName, int32_t StartNumber) {
  std::string Name, Ext;
  SplitExtension(FileName, Name, Ext);
  Name = CutTrailingDigits(Name);
  for (int32_t N = StartNumber;; NextNumber(N)) {
    std::string Candidate = Name + std::to_string(N) + Ext;
    if (!NameTaken(Candidate)) return Candidate;
  }
}
