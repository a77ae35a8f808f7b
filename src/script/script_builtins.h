#pragma once

// The built-in routines of the script language (internal to src/script/).
//
// Math: Sqrt Sin Cos Tan ArcSin ArcCos ArcTan ArcTan2 Exp Ln Log10 Log2 Power IntPower Hypot
//   Frac Int Sqr Abs Round Trunc Floor Ceil Min Max Pi Random Random(n) RandomInt Randomize
//   DegToRad RadToDeg Odd Sign
// Text: IntToStr StrToInt StrToIntDef FloatToStr StrToFloat StrToFloatDef IntToHex Length Copy
//   Pos Trim TrimLeft TrimRight UpperCase LowerCase Chr Ord Delete Insert StringOfChar SameText
//   CompareText CompareStr QuotedStr BoolToStr
// Others: Inc Dec SetLength High Low Assigned Succ Pred

#include <cstdint>
#include <string_view>

namespace vxscript {

enum class TBi : int32_t {
  Sqrt,
  Sin,
  Cos,
  Tan,
  ArcSin,
  ArcCos,
  ArcTan,
  ArcTan2,
  Exp,
  Ln,
  Log10,
  Log2,
  Power,
  IntPower,
  Hypot,
  Frac,
  IntF,
  SqrI,
  SqrF,
  AbsI,
  AbsF,
  Round,
  Trunc,
  Floor,
  Ceil,
  MinI,
  MinF,
  MaxI,
  MaxF,
  Pi,
  RandomF,
  RandomI,
  Randomize,
  DegToRad,
  RadToDeg,
  Odd,
  SignI,
  SignF,
  IntToStr,
  StrToInt,
  StrToIntDef,
  FloatToStr,
  StrToFloat,
  StrToFloatDef,
  IntToHex,
  LengthS,
  LengthA,
  Copy,
  Pos,
  Trim,
  TrimLeft,
  TrimRight,
  UpperCase,
  LowerCase,
  Chr,
  OrdS,
  OrdB,
  OrdI,
  Inc,
  Dec,
  SetLengthS,
  SetLengthA,
  HighA,
  LowA,
  HighS,
  LowS,
  Delete,
  Insert,
  StringOfChar,
  SameText,
  CompareText,
  CompareStr,
  QuotedStr,
  BoolToStr,
  Assigned,
  Succ,
  Pred,
};

// One overload: argument pattern and result.
// Pattern: i Integer, f Float (an Integer is taken), s String, b Boolean, o object,
// a array (static or dynamic), v var Integer, V var String, A var dynamic array;
// after "|" the arguments that may be left out.
// Result: i, f, s, b, n (none).
struct TBuiltinSig {
  std::string_view Name;
  TBi Fn;
  std::string_view Args;
  char Result;
};

// The overloads named Name (lower case), in the order to try; Count 0 when none.
const TBuiltinSig* FindBuiltins(std::string_view LowerName, int32_t& Count);

}  // namespace vxscript
