/*
 * Turns numbers into text and back for the edit frames, and works out what keys, the wheel, the
 * clipboard and the entry panel do to the values. Stepping a number field reads its text with
 * TryReadFloatText, adds a delta from TFloatEditSteps, clamps it with TFloatEditLimits and formats
 * the result. Fixed, scientific and precision-limited output share one route: exact decimal digits
 * are taken first, rounded to the wanted count and only then laid out as text. Steps held as float
 * pass through DecimalOfSingle before they are multiplied, so that binary noise does not reach the
 * shown number.
 */
#include "common/edit_frame_logic.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/core_routines.h"
#include "common/vector_text_forms.h"
#include "engine/ascii_text.h"

namespace {

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

[[noreturn]] void ThrowBadFormat(std::string_view Format) {
  throw EConvertError("Format '" + std::string(Format) + "' invalid or incompatible with argument");
}

// Digits of D as a fixed text with Decimals places (D already rounded to that place).
std::string FixedFromDigits(const TDecimalDigits& D, int32_t Decimals, bool Thousands) {
  // Exponent counts the digits before the point: Digits "12345" with Exponent 3 and two decimals
  // gives "123.45", and with Exponent 6 the whole part is padded to "123450". An Exponent of 0 or
  // less leaves no whole digits, hence the "0" below.
  std::string IntPart;
  for (int32_t I = 0; I < D.Exponent; ++I) {
    IntPart += I < static_cast<int32_t>(D.Digits.size()) ? D.Digits[I] : '0';
  }
  if (IntPart.empty()) IntPart = "0";
  if (Thousands) {
    std::string Grouped;
    const int32_t N = static_cast<int32_t>(IntPart.size());
    for (int32_t I = 0; I < N; ++I) {
      // A comma goes in wherever the digits still to come are a multiple of three: "1234567" gets
      // one at I = 1 (6 left) and I = 4 (3 left), giving "1,234,567".
      if (I > 0 && (N - I) % 3 == 0) Grouped += ',';
      Grouped += IntPart[I];
    }
    IntPart = std::move(Grouped);
  }
  std::string Fraction;
  for (int32_t I = 0; I < Decimals; ++I) {
    const int32_t Index = D.Exponent + I;  // digit index of 10^-(I + 1)
    // Places outside the stored digits are zeros on both sides: 0.05 has Digits "5" and Exponent
    // -1, so the first place has index -1 and gives '0', the second has index 0 and gives '5'.
    Fraction += Index >= 0 && Index < static_cast<int32_t>(D.Digits.size()) ? D.Digits[Index] : '0';
  }
  // Empty Digits stand for zero, so a negative value that rounds away shows "0.00" and not
  // "-0.00".
  std::string Text = D.Negative && !D.Digits.empty() ? "-" : "";
  Text += IntPart;
  if (Decimals > 0) Text += "." + Fraction;
  return Text;
}

// "d.dddE+ddd" with Precision significant digits, as the "%e" form writes it.
std::string Scientific(long double Value, int32_t Precision) {
  TDecimalDigits D = ExactDecimalDigits(Value);
  RoundDecimalDigits(D, Precision);
  std::string Digits = D.Digits.empty() ? "0" : D.Digits;
  // Pads to the full precision. Precision must be at least 1, because Digits[0] is read below; the
  // caller clamps it.
  Digits.resize(static_cast<size_t>(Precision), '0');
  // One digit stands before the point here, against Exponent digits in TDecimalDigits, so 1234.5
  // with Exponent 4 is written with E+003.
  const int32_t Exponent = D.Digits.empty() ? 0 : D.Exponent - 1;
  std::string Text = D.Negative && !D.Digits.empty() ? "-" : "";
  Text += Digits[0];
  if (Precision > 1) Text += "." + Digits.substr(1);
  std::string ExpDigits = std::to_string(std::abs(Exponent));
  if (ExpDigits.size() < 3) ExpDigits.insert(0, 3 - ExpDigits.size(), '0');
  return Text + (Exponent < 0 ? "E-" : "E+") + ExpDigits;
}

// The "%g" form with a precision: fixed when the digits before the point fit and the value is
// not below 0.0001, otherwise scientific; trailing zeros dropped.
std::string GeneralWithPrecision(long double Value, int32_t Precision) {
  TDecimalDigits D = ExactDecimalDigits(Value);
  RoundDecimalDigits(D, Precision);
  if (D.Digits.empty()) return "0";
  const std::string Sign = D.Negative ? "-" : "";
  // 0.0001 has Exponent -3 and stays fixed; 0.00001 has -4 and becomes "1E-005". At the upper end,
  // 1234 with Precision 3 becomes "1.23E003", without the plus sign that Scientific writes.
  if (D.Exponent > Precision || D.Exponent < -3) {
    std::string Text = Sign + D.Digits.substr(0, 1);
    if (D.Digits.size() > 1) Text += "." + D.Digits.substr(1);
    const int32_t Exponent = D.Exponent - 1;
    std::string ExpDigits = std::to_string(std::abs(Exponent));
    if (ExpDigits.size() < 3) ExpDigits.insert(0, 3 - ExpDigits.size(), '0');
    return Text + (Exponent < 0 ? "E-" : "E") + ExpDigits;
  }
  // Just enough decimals to show the digits left: 12.5 has three digits and Exponent 2, so one
  // decimal.
  const int32_t Decimals = std::max<int32_t>(0, static_cast<int32_t>(D.Digits.size()) - D.Exponent);
  return FixedFromDigits(D, Decimals, false);
}

std::string NonFiniteText(long double Value) {
  if (std::isnan(Value)) return "NAN";
  return Value < 0 ? "-INF" : "INF";
}

}  // namespace

// Goes through the shortest text that reads back as the same float, so 0.1f becomes 0.1 to long
// double precision instead of about 0.10000000149. Infinities and not-a-number are returned as
// they are.
long double DecimalOfSingle(float V) {
  if (!std::isfinite(V)) return V;
  char Buffer[64];
  const auto Written = std::to_chars(Buffer, Buffer + sizeof(Buffer), V);
  long double Result = V;
  std::from_chars(Buffer, Written.ptr, Result);
  return Result;
}

// Value is written only on success, so a caller keeps its old number when the text is refused.
// Only spaces are trimmed, and the whole remaining text must be a number.
bool TryReadFloatText(std::string_view Text, long double& Value) {
  const size_t First = Text.find_first_not_of(' ');
  if (First == Text.npos) return false;
  Text = Text.substr(First, Text.find_last_not_of(' ') - First + 1);
  // The grammar is checked here: from_chars alone would take "inf", "nan" and hex digits.
  size_t I = 0;
  bool Negative = false;
  if (Text[I] == '+' || Text[I] == '-') Negative = Text[I++] == '-';
  const size_t Start = I;
  size_t Digits = 0;
  while (I < Text.size() && IsDigit(Text[I])) ++I, ++Digits;
  if (I < Text.size() && Text[I] == '.') {
    ++I;
    while (I < Text.size() && IsDigit(Text[I])) ++I, ++Digits;
  }
  const bool OnlyPoint = Digits == 0 && I == Start + 1;
  if (Digits == 0 && !OnlyPoint) return false;
  if (I < Text.size() && (Text[I] == 'e' || Text[I] == 'E')) {
    if (OnlyPoint) return false;
    ++I;
    if (I < Text.size() && (Text[I] == '+' || Text[I] == '-')) ++I;
    size_t ExpDigits = 0;
    while (I < Text.size() && IsDigit(Text[I])) ++I, ++ExpDigits;
    if (ExpDigits == 0) return false;
  }
  if (I != Text.size()) return false;
  if (OnlyPoint) {
    Value = Negative ? -0.0L : 0.0L;
    return true;
  }
  // The sign is left out because from_chars does not accept a '+'; it is applied to the result at
  // the end.
  std::string Number(Text.substr(Start));
  // from_chars needs a digit before the point.
  if (Number[0] == '.') Number.insert(0, 1, '0');
  long double Result = 0;
  const auto Read = std::from_chars(Number.data(), Number.data() + Number.size(), Result);
  if (Read.ptr != Number.data() + Number.size()) return false;
  if (Read.ec == std::errc::result_out_of_range) {
    // Too large gives an infinity, too small zero, as an IEEE conversion does.
    const bool Large = Number.find_first_of("eE") != std::string::npos &&
                       Number[Number.find_first_of("eE") + 1] != '-';
    Result = Large ? std::numeric_limits<long double>::infinity() : 0.0L;
  }
  Value = Negative ? -Result : Result;
  return true;
}

std::string FloatEditGeneralText(long double Value) {
  return FormatShownNumber(Value, 1);
}

std::string FormatFixed(long double Value, int32_t Decimals, bool Thousands) {
  if (!std::isfinite(Value)) return NonFiniteText(Value);
  TDecimalDigits D = ExactDecimalDigits(Value);
  // The count of digits to keep includes those before the point: 123.456 with two decimals keeps 3
  // + 2 = 5, giving "123.46".
  RoundDecimalDigits(D, D.Exponent + Decimals);
  return FixedFromDigits(D, Decimals, Thousands);
}

// Format must hold exactly one placeholder for Value; "%%" does not count as one. For "%8.2f" and
// 3.14159 the field "3.14" is padded with four spaces on the left.
std::string FormatFloatArg(std::string_view Format, long double Value) {
  std::string Out;
  bool Used = false;
  for (size_t I = 0; I < Format.size(); ++I) {
    if (Format[I] != '%') {
      Out += Format[I];
      continue;
    }
    if (++I >= Format.size()) ThrowBadFormat(Format);
    if (Format[I] == '%') {
      Out += '%';
      continue;
    }
    if (Used) ThrowBadFormat(Format);
    Used = true;
    // Index 0 is the only one that exists. In "%1:f" the 1 is read as a width, and the ':' then
    // fails as an unknown kind.
    if (Format.substr(I, 2) == "0:") I += 2;
    bool LeftAlign = false;
    if (I < Format.size() && Format[I] == '-') LeftAlign = true, ++I;
    int32_t Width = 0;
    // The bound stops the number before it can overflow: at most four digits follow any leading
    // zeros, and a further digit is taken as the kind and throws.
    while (I < Format.size() && IsDigit(Format[I]) && Width < 1000) {
      Width = Width * 10 + (Format[I++] - '0');
    }
    // -1 marks a missing precision, which selects the default of each kind; "%.f" has precision 0
    // instead.
    int32_t Precision = -1;
    if (I < Format.size() && Format[I] == '.') {
      Precision = 0;
      ++I;
      while (I < Format.size() && IsDigit(Format[I]) && Precision < 1000) {
        Precision = Precision * 10 + (Format[I++] - '0');
      }
    }
    if (I >= Format.size()) ThrowBadFormat(Format);
    std::string Field;
    const char Kind = LowerAscii(Format[I]);
    if (!std::isfinite(Value)) {
      if (Kind != 'f' && Kind != 'e' && Kind != 'g' && Kind != 'n') ThrowBadFormat(Format);
      Field = NonFiniteText(Value);
    } else if (Kind == 'f' || Kind == 'n') {
      Field = FormatFixed(Value, Precision < 0 ? 2 : std::min(Precision, 18), Kind == 'n');
    } else if (Kind == 'e') {
      Field = Scientific(Value, Precision < 0 ? 15 : std::clamp(Precision, 1, 18));
    } else if (Kind == 'g') {
      Field = Precision < 0 ? FormatGeneralNumber(Value)
                            : GeneralWithPrecision(Value, std::clamp(Precision, 1, 18));
    } else {
      ThrowBadFormat(Format);
    }
    if (static_cast<int32_t>(Field.size()) < Width) {
      const std::string Pad(static_cast<size_t>(Width) - Field.size(), ' ');
      Field = LeftAlign ? Field + Pad : Pad + Field;
    }
    Out += Field;
  }
  if (!Used) ThrowBadFormat(Format);
  return Out;
}

long double RoundToStep(long double Value, long double Step) {
  // A zero step switches the rounding off and also avoids a division by zero.
  if (Step == 0 || !std::isfinite(Value) || !std::isfinite(Step)) return Value;
  const long double Q = Value / Step;
  long double N = std::floor(Q);
  const long double Rest = Q - N;
  // Halves go to the even multiple, below zero too: with step 1, 2.5 gives 2, and -2.5 has floor
  // -3, which is odd, so it gives -2.
  if (Rest > 0.5L || (Rest == 0.5L && std::fmod(N, 2.0L) != 0)) N += 1;
  return N * Step;
}

// --- Float edit frame --------------------------------------------------------------------------

void TFloatEditSteps::SetStepBase(float S) {
  StepNone = S;
  StepShift = 10 * S;
  StepCtrl = 0.1f * S;
  StepShiftCtrl = 0.01f * S;
  PageFactor = 10 * S;
  StepShiftAlt = 100 * S;
}

float TFloatEditSteps::StepFor(TShiftState Shift) const {
  // The whole shift state is compared, so a combination not listed, such as Ctrl+Alt, uses the
  // plain step.
  switch (Shift) {
    case ssShift:
      return StepShift;
    case ssCtrl:
      return StepCtrl;
    case ssShift | ssCtrl:
      return StepShiftCtrl;
    case ssShift | ssAlt:
      return StepShiftAlt;
    default:
      return StepNone;
  }
}

bool TFloatEditSteps::KeyDelta(TShiftState Shift, uint16_t Key, long double& Delta) const {
  // With a step base of 1, Ctrl+Up gives 0.1 and Ctrl+PageUp gives 0.1 * 10 = 1. For other keys
  // Delta is left untouched.
  const long double Step = DecimalOfSingle(StepFor(Shift)) * DecimalOfSingle(StepNone);
  const long double Page = Step * DecimalOfSingle(PageFactor);
  switch (Key) {
    case VK_UP:
      Delta = Step;
      return true;
    case VK_DOWN:
      Delta = -Step;
      return true;
    case VK_PRIOR:
      Delta = Page;
      return true;
    case VK_NEXT:
      Delta = -Page;
      return true;
    default:
      return false;
  }
}

long double TFloatEditSteps::WheelDelta(TShiftState Shift, int32_t WheelDelta) const {
  const long double Step = DecimalOfSingle(StepFor(Shift)) * DecimalOfSingle(StepNone);
  // Only the direction of the wheel counts; a larger turn still moves one step.
  return WheelDelta > 0 ? Step : -Step;
}

long double TFloatEditLimits::Clamp(long double Value) const {
  if (!LimitsOn) return Value;
  // The negated test also catches not-a-number, which becomes MinValue.
  if (!(Value >= MinValue)) Value = MinValue;
  if (Value > MaxValue) Value = MaxValue;
  return Value;
}

void TFloatEditLimits::SetMin(float V) {
  MinValue = V;
  // Setting one bound switches on both, so the other applies with whatever value it holds. The
  // bound set last wins and pushes the other along, which keeps MinValue from exceeding MaxValue.
  LimitsOn = true;
  if (MaxValue < V) MaxValue = V;
}

void TFloatEditLimits::SetMax(float V) {
  MaxValue = V;
  LimitsOn = true;
  if (MinValue > V) MinValue = V;
}

bool FloatEditAcceptsChar(char32_t C, std::string_view Text) {
  // Codes below 32 pass so that editing keys such as Backspace keep working. Signs are accepted at
  // any position; whether the text is a number is decided later by TryReadFloatText.
  if (C < 32 || C == '+' || C == '-' || (C >= '0' && C <= '9')) return true;
  return C == '.' && Text.find('.') == std::string_view::npos;
}

bool StepFloatEditText(std::string_view Text, long double Delta, const TFloatEditLimits& Limits,
                       std::string& NewText) {
  long double Value = 0;
  if (!TryReadFloatText(Text, Value)) {
    NewText = "0";
    return false;
  }
  NewText = FloatEditGeneralText(Limits.Clamp(Value + Delta));
  return true;
}

// --- Vector edit frame -------------------------------------------------------------------------

bool ReadClipboardVector(std::string_view Text, TAffineVector& V) {
  // The length is capped before the cast, so a huge clipboard text cannot wrap into the accepted
  // range of 7 to 70 characters.
  if (!ValueInRange(static_cast<int32_t>(std::min<size_t>(Text.size(), 1000)), 7, 70)) {
    return false;
  }
  // Parsing works on a copy, so V keeps its value when the text is refused.
  TAffineVector Read = V;
  if (!TryTextToVector(Text, Read)) return false;
  V = Read;
  return true;
}

TAffineVector ExchangeVector(const TAffineVector& V, TVectorExchange How) {
  switch (How) {
    case TVectorExchange::XY:
      return {V[1], V[0], V[2]};
    case TVectorExchange::XZ:
      return {V[2], V[1], V[0]};
    case TVectorExchange::YZ:
      return {V[0], V[2], V[1]};
    case TVectorExchange::Cycle:
      // (1, 2, 3) becomes (3, 1, 2); three cycles restore the vector, while each plain exchange
      // undoes itself.
      return {V[2], V[0], V[1]};
  }
  return V;
}

// --- Transform entry panel ---------------------------------------------------------------------

void SetPendingStep(TPendingMove& Pending, int32_t Box, float D) {
  if (Box >= 0 && Box <= 2) {
    // The other two entries of Move keep earlier values, so a reader must go by Axis: 0 to 2 for
    // one entry, 3 for all, -1 for nothing pending.
    Pending.Move[static_cast<size_t>(Box)] = D;
    Pending.Axis = Box;
  } else if (Box == 3) {
    Pending.Move = {D, D, D};
    Pending.Axis = 3;
  } else {
    Pending.Axis = -1;
  }
}

bool PanelKeyStep(TShiftState Shift, uint16_t Key, float StepFactor, float& D) {
  const float Step = KeyStep(Shift, Key, true);
  // A step of 0 means the key is not a stepping key, and D stays as it was.
  if (Step == 0) return false;
  D = static_cast<float>(DecimalOfSingle(Step) * DecimalOfSingle(StepFactor));
  return true;
}

std::string PanelRepeatCaption(int32_t Axis, float Value) {
  static constexpr const char* kNames[] = {"X", "Y", "Z", "All"};
  // An Axis outside 0 to 3, including the -1 of SetPendingStep, is captioned "All". Axis 1 with
  // 0.5 gives "Repeat  Y: 0.500000".
  const char* Name = Axis >= 0 && Axis <= 3 ? kNames[Axis] : "All";
  return std::string("Repeat  ") + Name + ": " + FormatFixed(Value, 6);
}
