/*
 * Finds and runs the built-in functions of the script language. A constant table ties each name to
 * a function code, its argument letters and its result letter; FindBuiltins returns the overloads
 * of a name, and TBuiltinCall::Eval switches on the code and evaluates the argument nodes itself.
 * EvalFloat is a shorter way for a few float functions and must agree with Eval. Functions that
 * change a string or array variable build a new value and store it in the slot X.RefOf gives,
 * leaving the old box unedited. The random functions share one state kept in X.Prog, and bad
 * values end in X.Fail with the position of the call.
 */
#include "script/script_builtins.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/ascii_text.h"
#include "script/script_node_types.h"

namespace vxscript {

namespace {

// Overloads of one name must stand next to each other, because FindBuiltins returns the first and
// a count. Names must be in lower case, as they are compared exactly. Arguments after "|" may be
// left out, and Eval then tests FCount: "si|i" is Copy with or without its count. Capital "V" and
// "A" mark a string or array variable that the call changes, and result 'n' means no value.
constexpr std::array<TBuiltinSig, 78> kBuiltins = {{
    {"sqrt", TBi::Sqrt, "f", 'f'},
    {"sin", TBi::Sin, "f", 'f'},
    {"cos", TBi::Cos, "f", 'f'},
    {"tan", TBi::Tan, "f", 'f'},
    {"arcsin", TBi::ArcSin, "f", 'f'},
    {"arccos", TBi::ArcCos, "f", 'f'},
    {"arctan", TBi::ArcTan, "f", 'f'},
    {"arctan2", TBi::ArcTan2, "ff", 'f'},
    {"exp", TBi::Exp, "f", 'f'},
    {"ln", TBi::Ln, "f", 'f'},
    {"log10", TBi::Log10, "f", 'f'},
    {"log2", TBi::Log2, "f", 'f'},
    {"power", TBi::Power, "ff", 'f'},
    {"intpower", TBi::IntPower, "fi", 'f'},
    {"hypot", TBi::Hypot, "ff", 'f'},
    {"frac", TBi::Frac, "f", 'f'},
    {"int", TBi::IntF, "f", 'f'},
    {"sqr", TBi::SqrI, "i", 'i'},
    {"sqr", TBi::SqrF, "f", 'f'},
    {"abs", TBi::AbsI, "i", 'i'},
    {"abs", TBi::AbsF, "f", 'f'},
    {"round", TBi::Round, "f", 'i'},
    {"trunc", TBi::Trunc, "f", 'i'},
    {"floor", TBi::Floor, "f", 'i'},
    {"ceil", TBi::Ceil, "f", 'i'},
    {"min", TBi::MinI, "ii", 'i'},
    {"min", TBi::MinF, "ff", 'f'},
    {"max", TBi::MaxI, "ii", 'i'},
    {"max", TBi::MaxF, "ff", 'f'},
    {"pi", TBi::Pi, "", 'f'},
    {"random", TBi::RandomF, "", 'f'},
    {"random", TBi::RandomI, "i", 'i'},
    {"randomint", TBi::RandomI, "i", 'i'},
    {"randomize", TBi::Randomize, "", 'n'},
    {"degtorad", TBi::DegToRad, "f", 'f'},
    {"radtodeg", TBi::RadToDeg, "f", 'f'},
    {"odd", TBi::Odd, "i", 'b'},
    {"sign", TBi::SignI, "i", 'i'},
    {"sign", TBi::SignF, "f", 'i'},
    {"inttostr", TBi::IntToStr, "i", 's'},
    {"strtoint", TBi::StrToInt, "s", 'i'},
    {"strtointdef", TBi::StrToIntDef, "si", 'i'},
    {"floattostr", TBi::FloatToStr, "f", 's'},
    {"strtofloat", TBi::StrToFloat, "s", 'f'},
    {"strtofloatdef", TBi::StrToFloatDef, "sf", 'f'},
    {"inttohex", TBi::IntToHex, "i|i", 's'},
    {"length", TBi::LengthS, "s", 'i'},
    {"length", TBi::LengthA, "a", 'i'},
    {"copy", TBi::Copy, "si|i", 's'},
    {"pos", TBi::Pos, "ss", 'i'},
    {"trim", TBi::Trim, "s", 's'},
    {"trimleft", TBi::TrimLeft, "s", 's'},
    {"trimright", TBi::TrimRight, "s", 's'},
    {"uppercase", TBi::UpperCase, "s", 's'},
    {"lowercase", TBi::LowerCase, "s", 's'},
    {"chr", TBi::Chr, "i", 's'},
    {"ord", TBi::OrdS, "s", 'i'},
    {"ord", TBi::OrdB, "b", 'i'},
    {"ord", TBi::OrdI, "i", 'i'},
    {"inc", TBi::Inc, "v|i", 'n'},
    {"dec", TBi::Dec, "v|i", 'n'},
    {"setlength", TBi::SetLengthS, "Vi", 'n'},
    {"setlength", TBi::SetLengthA, "Ai", 'n'},
    {"high", TBi::HighA, "a", 'i'},
    {"high", TBi::HighS, "s", 'i'},
    {"low", TBi::LowA, "a", 'i'},
    {"low", TBi::LowS, "s", 'i'},
    {"delete", TBi::Delete, "Vii", 'n'},
    {"insert", TBi::Insert, "sVi", 'n'},
    {"stringofchar", TBi::StringOfChar, "si", 's'},
    {"sametext", TBi::SameText, "ss", 'b'},
    {"comparetext", TBi::CompareText, "ss", 'i'},
    {"comparestr", TBi::CompareStr, "ss", 'i'},
    {"quotedstr", TBi::QuotedStr, "s", 's'},
    {"booltostr", TBi::BoolToStr, "b", 's'},
    {"assigned", TBi::Assigned, "o", 'b'},
    {"succ", TBi::Succ, "i", 'i'},
    {"pred", TBi::Pred, "i", 'i'},
}};

// The state moves by a fixed odd step and only the returned value is mixed, so every starting
// state works, 0 included, and the same start repeats the same sequence.
uint64_t NextRandom(uint64_t& State) {
  // splitmix64
  uint64_t z = (State += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A text of a conversion's message: a long one shows its start.
std::string Shown(const std::string& S) {
  constexpr size_t kShown = 100;
  // One object, built in place: GCC 12 at -O2 warns (falsely) on a moved copy of a short text.
  std::string Start(S, 0, kShown);
  // A message thus shows at most 103 characters of the text, however long the script's string is.
  if (S.size() > kShown) Start.append("...");
  return Start;
}

// The 0-based start of the first Sub in S, or npos. Linear in the two lengths whatever the
// texts (two-way search), so its work is what the caller counts.
size_t FindText(const std::string& S, const std::string& Sub) {
  // An empty Sub is not found, so Pos answers 0 for it; memmem itself would report a match at the
  // start. Since memmem takes lengths, zero bytes inside the texts do not end the search.
  if (Sub.empty() || Sub.size() > S.size()) return std::string::npos;
  const void* at = memmem(S.data(), S.size(), Sub.data(), Sub.size());
  return at ? static_cast<size_t>(static_cast<const char*>(at) - S.data()) : std::string::npos;
}

int32_t CheckedInt(TExec& X, double V, const TPos& Pos) {
  // Both limits lie one outside the Integer range and are exact as doubles, so 2147483647 passes
  // and 2147483648 fails. The test is written as a negation so that NaN, for which each comparison
  // is false, fails as well. The cast below relies on Fail not returning.
  if (!(V > -2147483649.0 && V < 2147483648.0))
    X.Fail("Float value " + FloatText(V) + " is out of the Integer range", Pos);
  return static_cast<int32_t>(V);
}

}  // namespace

// "abs" returns its Integer entry with Count 2, and the caller steps on from there. An unknown
// name gives null and Count 0.
const TBuiltinSig* FindBuiltins(std::string_view LowerName, int32_t& Count) {
  Count = 0;
  const TBuiltinSig* first = nullptr;
  for (size_t i = 0; i < kBuiltins.size(); ++i)
    if (kBuiltins[i].Name == LowerName) {
      if (!first) first = &kBuiltins[i];
      ++Count;
    }
  return first;
}

// Sqrt, Sin and Cos are computed here without wrapping the result in a TValue. Everything else
// goes through Eval, and an Integer result is widened to Float.
double TBuiltinCall::EvalFloat(TExec& X) {
  TNode** a = FArgs;
  switch (static_cast<TBi>(FFn)) {
    case TBi::Sqrt:
      return std::sqrt(a[0]->EvalFloat(X));
    case TBi::Sin:
      return std::sin(a[0]->EvalFloat(X));
    case TBi::Cos:
      return std::cos(a[0]->EvalFloat(X));
    default:
      break;
  }
  const TValue v = Eval(X);
  return v.K == TKind::Integer ? v.I : v.F;
}

TValue TBuiltinCall::Eval(TExec& X) {
  TNode** a = FArgs;
  // Each use of these helpers evaluates the argument again, side effects included, so a case
  // should call one only once per argument and keep the result.
  const auto F = [&](int i) { return a[i]->EvalFloat(X); };
  const auto I = [&](int i) { return a[i]->EvalInt(X); };
  const auto S = [&](int i) { return a[i]->Eval(X); };
  const auto Str = [&](std::string s) { return X.MakeString(std::move(s)); };
  switch (static_cast<TBi>(FFn)) {
    case TBi::Sqrt:
      return TValue::Flt(std::sqrt(F(0)));
    case TBi::Sin:
      return TValue::Flt(std::sin(F(0)));
    case TBi::Cos:
      return TValue::Flt(std::cos(F(0)));
    case TBi::Tan:
      return TValue::Flt(std::tan(F(0)));
    case TBi::ArcSin:
      return TValue::Flt(std::asin(F(0)));
    case TBi::ArcCos:
      return TValue::Flt(std::acos(F(0)));
    case TBi::ArcTan:
      return TValue::Flt(std::atan(F(0)));
    case TBi::ArcTan2: {
      // The first argument goes into a local because C++ leaves the order open in which a call's
      // arguments are evaluated. Scripts get left to right, here and in the other functions of two
      // arguments.
      const double y = F(0);
      return TValue::Flt(std::atan2(y, F(1)));
    }
    case TBi::Exp:
      return TValue::Flt(std::exp(F(0)));
    case TBi::Ln:
      // There is no check of the argument: zero gives minus infinity and a negative number NaN.
      // Such a value fails later if it reaches Round or Trunc, in CheckedInt.
      return TValue::Flt(std::log(F(0)));
    case TBi::Log10:
      return TValue::Flt(std::log10(F(0)));
    case TBi::Log2:
      return TValue::Flt(std::log2(F(0)));
    case TBi::Power: {
      const double b = F(0);
      return TValue::Flt(std::pow(b, F(1)));
    }
    case TBi::IntPower: {
      const double b = F(0);
      return TValue::Flt(std::pow(b, I(1)));
    }
    case TBi::Hypot: {
      const double x = F(0);
      return TValue::Flt(std::hypot(x, F(1)));
    }
    case TBi::Frac: {
      const double x = F(0);
      // The sign stays with the fraction: -2.75 gives -0.75, and Int gives -2.0 for the same
      // value.
      return TValue::Flt(x - std::trunc(x));
    }
    case TBi::IntF:
      return TValue::Flt(std::trunc(F(0)));
    case TBi::SqrI: {
      // Squared in 64 bits, where the product of two 32-bit numbers always fits; in 32 bits, 50000
      // * 50000 would already overflow.
      const int64_t x = I(0);
      return TValue::Int(Wrap(x * x));
    }
    case TBi::SqrF: {
      const double x = F(0);
      return TValue::Flt(x * x);
    }
    case TBi::AbsI:
      // Widened first, because the absolute value of -2147483648 does not exist in 32 bits.
      return TValue::Int(Wrap(std::abs(static_cast<int64_t>(I(0)))));
    case TBi::AbsF:
      return TValue::Flt(std::fabs(F(0)));
    case TBi::Round: {
      // Halves to the even neighbour, as the hardware rounds.
      return TValue::Int(CheckedInt(X, std::nearbyint(F(0)), Pos));
    }
    case TBi::Trunc:
      // The range is checked after rounding, so 2147483647.5 still truncates to a valid Integer.
      // For -2.5, Trunc gives -2, Floor -3 and Ceil -2.
      return TValue::Int(CheckedInt(X, std::trunc(F(0)), Pos));
    case TBi::Floor:
      return TValue::Int(CheckedInt(X, std::floor(F(0)), Pos));
    case TBi::Ceil:
      return TValue::Int(CheckedInt(X, std::ceil(F(0)), Pos));
    case TBi::MinI: {
      const int32_t x = I(0);
      return TValue::Int(std::min(x, I(1)));
    }
    case TBi::MinF: {
      const double x = F(0);
      return TValue::Flt(std::min(x, F(1)));
    }
    case TBi::MaxI: {
      const int32_t x = I(0);
      return TValue::Int(std::max(x, I(1)));
    }
    case TBi::MaxF: {
      const double x = F(0);
      return TValue::Flt(std::max(x, F(1)));
    }
    case TBi::Pi:
      return TValue::Flt(3.14159265358979323846);
    case TBi::RandomF:
      // The top 53 bits, as many as a double holds exactly, are scaled by 2 to the power -53. The
      // result can be 0 but stays below 1.
      return TValue::Flt(static_cast<double>(NextRandom(X.Prog.RandomState) >> 11) * 0x1.0p-53);
    case TBi::RandomI: {
      const int32_t n = I(0);
      // Guards the remainder below against division by zero, and leaves the random state where it
      // was. Otherwise the result is 0..n - 1.
      if (n <= 0) return TValue::Int(0);
      return TValue::Int(
          static_cast<int32_t>(NextRandom(X.Prog.RandomState) % static_cast<uint64_t>(n)));
    }
    case TBi::Randomize:
      X.Prog.RandomState =
          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
      return TValue();
    case TBi::DegToRad:
      return TValue::Flt(F(0) * (3.14159265358979323846 / 180));
    case TBi::RadToDeg:
      return TValue::Flt(F(0) * (180 / 3.14159265358979323846));
    case TBi::Odd:
      // Testing the lowest bit is also right for negative numbers, where the remainder of -3 by 2
      // would be -1 and not 1.
      return TValue::Bool((I(0) & 1) != 0);
    case TBi::SignI: {
      const int32_t x = I(0);
      return TValue::Int(x > 0 ? 1 : x < 0 ? -1 : 0);
    }
    case TBi::SignF: {
      const double x = F(0);
      // NaN is neither above nor below zero and so gives 0.
      return TValue::Int(x > 0 ? 1 : x < 0 ? -1 : 0);
    }
    case TBi::IntToStr:
      return Str(IntText(I(0)));
    case TBi::StrToInt: {
      const TValue s = S(0);
      // The length is charged as work before parsing, since the time to read the text grows with
      // it.
      X.Work(static_cast<int64_t>(s.Str().size()));
      int32_t v = 0;
      if (!ParseIntText(s.Str(), v))
        X.Fail("\"" + Shown(s.Str()) + "\" is not a valid integer", Pos);
      return TValue::Int(v);
    }
    case TBi::StrToIntDef: {
      const TValue s = S(0);
      // The default is evaluated before the text is parsed, so its side effects happen whether it
      // is needed or not.
      const int32_t d = I(1);
      X.Work(static_cast<int64_t>(s.Str().size()));
      int32_t v = 0;
      return TValue::Int(ParseIntText(s.Str(), v) ? v : d);
    }
    case TBi::FloatToStr:
      return Str(FloatText(F(0)));
    case TBi::StrToFloat: {
      const TValue s = S(0);
      X.Work(static_cast<int64_t>(s.Str().size()));
      double v = 0;
      if (!ParseFloatText(s.Str(), v))
        X.Fail("\"" + Shown(s.Str()) + "\" is not a valid floating point value", Pos);
      return TValue::Flt(v);
    }
    case TBi::StrToFloatDef: {
      const TValue s = S(0);
      const double d = F(1);
      X.Work(static_cast<int64_t>(s.Str().size()));
      double v = 0;
      return TValue::Flt(ParseFloatText(s.Str(), v) ? v : d);
    }
    case TBi::IntToHex: {
      // As unsigned, a negative number shows its two's complement form: -1 gives "FFFFFFFF".
      const uint32_t v = static_cast<uint32_t>(I(0));
      // Eight digits hold any 32-bit value, hence the clamp. The width only pads and never cuts:
      // 255 with 4 digits gives "00FF", 4096 with 2 gives "1000".
      const int32_t digits = FCount > 1 ? std::clamp(I(1), 0, 8) : 0;
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string s;
      for (uint32_t x = v; x; x >>= 4) s.insert(s.begin(), kHex[x & 15]);
      // The loop above writes nothing for 0, so its single digit is added here.
      if (s.empty()) s = "0";
      if (static_cast<int32_t>(s.size()) < digits)
        s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
      return Str(s);
    }
    case TBi::LengthS:
      return TValue::Int(static_cast<int32_t>(S(0).Str().size()));
    case TBi::LengthA: {
      const TValue v = S(0);
      // An array of length 0 has no box, as SetLength leaves it.
      return TValue::Int(v.P ? static_cast<int32_t>(v.P->Items.size()) : 0);
    }
    case TBi::Copy: {
      const TValue s = S(0);
      const int64_t from = I(1);
      const int64_t count = FCount > 2 ? I(2) : INT32_MAX;
      const std::string& t = s.Str();
      // A start below 1 is moved to 1 without shortening the count: copying 3 characters of
      // "abcdef" from -2 gives "abc". A count past the end is clipped by substr.
      const int64_t start = std::max<int64_t>(from, 1) - 1;
      if (start >= static_cast<int64_t>(t.size()) || count <= 0) return Str("");
      return X.CopyString(
          std::string_view(t).substr(static_cast<size_t>(start), static_cast<size_t>(count)));
    }
    case TBi::Pos: {
      const TValue sub = S(0), s = S(1);
      X.Work(static_cast<int64_t>(s.Str().size() + sub.Str().size()));
      const size_t at = FindText(s.Str(), sub.Str());
      // Positions are 1-based, which leaves 0 free to mean not found.
      return TValue::Int(at == std::string::npos ? 0 : static_cast<int32_t>(at + 1));
    }
    case TBi::Trim:
    case TBi::TrimLeft:
    case TBi::TrimRight: {
      const TValue s = S(0);
      const std::string& t = s.Str();
      size_t b = 0, e = t.size();
      const TBi fn = static_cast<TBi>(FFn);
      // Everything up to the blank is trimmed, control characters included. The cast to unsigned
      // keeps bytes from 128 up, which may be negative as char, from being taken for blanks.
      if (fn != TBi::TrimRight)
        while (b < e && static_cast<unsigned char>(t[b]) <= ' ') ++b;
      if (fn != TBi::TrimLeft)
        while (e > b && static_cast<unsigned char>(t[e - 1]) <= ' ') --e;
      // Only the trimmed characters are charged, as the loops read little more than those.
      X.Work(static_cast<int64_t>(t.size() - (e - b)));
      // With nothing to trim, the argument's own value is returned and no new text is made.
      if (b == 0 && e == t.size()) return s;
      return X.CopyString(std::string_view(t).substr(b, e - b));
    }
    case TBi::UpperCase:
    case TBi::LowerCase: {
      // The case is changed in a new copy, so the argument keeps its text. The test of r.P covers
      // a result without a box.
      TValue r = X.CopyString(S(0).Str());
      if (r.P) {
        const bool upper = static_cast<TBi>(FFn) == TBi::UpperCase;
        for (char& c : r.P->Str) c = upper ? UpperAscii(c) : LowerAscii(c);
      }
      return r;
    }
    case TBi::Chr: {
      const int32_t c = I(0);
      if (c < 0 || c > 255) X.Fail("Character code " + IntText(c) + " out of 0..255", Pos);
      return Str(std::string(1, static_cast<char>(c)));
    }
    case TBi::OrdS: {
      const TValue s = S(0);
      // Read as unsigned, so the result lies in 0..255 and Chr accepts it. An empty text gives 0.
      return TValue::Int(s.Str().empty() ? 0 : static_cast<unsigned char>(s.Str()[0]));
    }
    case TBi::OrdB:
      return TValue::Int(a[0]->EvalBool(X) ? 1 : 0);
    case TBi::OrdI:
      return TValue::Int(I(0));
    case TBi::Succ:
      return TValue::Int(Wrap(static_cast<int64_t>(I(0)) + 1));
    case TBi::Pred:
      return TValue::Int(Wrap(static_cast<int64_t>(I(0)) - 1));
    case TBi::Inc:
    case TBi::Dec: {
      X.Step(Pos);
      // The amount is evaluated before the variable's slot is looked up, so no pointer into a
      // variable is held while that expression runs.
      const int64_t by = FCount > 1 ? I(1) : 1;
      TBoxPtr keep;
      TValue* v = X.RefOf(a[0], keep, Pos);
      // Computed in 64 bits and then wrapped, so stepping past the largest Integer is not a signed
      // overflow.
      v->I = Wrap(static_cast<TBi>(FFn) == TBi::Inc ? v->I + by : v->I - by);
      return TValue();
    }
    case TBi::SetLengthS: {
      X.Step(Pos);
      const int32_t n = I(1);
      if (n < 0) X.Fail("Negative length " + IntText(n), Pos);
      TValue r;
      r.K = TKind::String;
      // Length 0 gets no box: a String value with a null P is the empty text.
      if (n > 0) r.P = X.NewBox(n);
      TBoxPtr keep;
      TValue* v = X.RefOf(a[0], keep, Pos);
      if (n > 0) {
        r.P->Str = v->Str();
        // Cuts or pads with blanks: "abc" set to length 5 gets two blanks behind it, set to 2 it
        // becomes "ab".
        r.P->Str.resize(static_cast<size_t>(n), ' ');
      }
      *v = std::move(r);
      return TValue();
    }
    case TBi::SetLengthA: {
      X.Step(Pos);
      const int32_t n = I(1);
      if (n < 0) X.Fail("Negative length " + IntText(n), Pos);
      // Checked before anything is allocated: the cap stops SetLength(a, 2000000000).
      TBoxPtr fresh = X.NewBox(static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(TValue)));
      TBoxPtr keep;
      TValue* v = X.RefOf(a[0], keep, Pos);
      // A reference of its own keeps the old elements alive while they are copied.
      const TBoxPtr old = v->P;
      fresh->Items.reserve(static_cast<size_t>(n));
      // Going from 5 elements to 8 copies 5 and adds 3 defaults; going to 3 copies the first 3.
      // Elements go through X.Copy and defaults are made one by one for each new place.
      const size_t kept = old ? std::min(old->Items.size(), static_cast<size_t>(n)) : 0;
      for (size_t i = 0; i < kept; ++i) fresh->Items.push_back(X.Copy(old->Items[i]));
      for (size_t i = kept; i < static_cast<size_t>(n); ++i)
        fresh->Items.push_back(X.Default(FArgType));
      v = X.RefOf(a[0], keep, Pos);
      v->K = TKind::DynArray;
      v->P = n == 0 ? nullptr : std::move(fresh);
      return TValue();
    }
    case TBi::HighA:
    case TBi::LowA: {
      const TValue v = S(0);
      // A static array's bounds belong to its type, so the value is not asked. A dynamic one runs
      // from 0 to its length less 1; an empty one gives -1, and a loop from Low to High does not
      // run.
      if (FArgType && FArgType->Kind == TKind::StaticArray)
        return TValue::Int(static_cast<TBi>(FFn) == TBi::HighA ? FArgType->High : FArgType->Low);
      if (static_cast<TBi>(FFn) == TBi::LowA) return TValue::Int(0);
      return TValue::Int(v.P ? static_cast<int32_t>(v.P->Items.size()) - 1 : -1);
    }
    case TBi::HighS:
      // String positions are 1-based, so the last one equals the length; for an empty text High is
      // 0 and Low is still 1.
      return TValue::Int(static_cast<int32_t>(S(0).Str().size()));
    case TBi::LowS:
      return TValue::Int(1);
    case TBi::Delete: {
      X.Step(Pos);
      const int64_t from = I(1);
      const int64_t count = I(2);
      TBoxPtr keep;
      TValue* v = X.RefOf(a[0], keep, Pos);
      const std::string& s = v->Str();
      // A start outside the text or a count below 1 leaves the variable as it is and is not an
      // error.
      if (from < 1 || from > static_cast<int64_t>(s.size()) || count <= 0) return TValue();
      const size_t at = static_cast<size_t>(from - 1);
      // The count is clipped to what follows the start: deleting 10 from position 4 of "abcdef"
      // removes 3 and leaves "abc".
      const size_t gone = static_cast<size_t>(std::min<int64_t>(count, s.size() - at));
      TValue r;
      r.K = TKind::String;
      // Deleting the whole text leaves r without a box, the form of an empty string. Here s refers
      // to the variable's own text, so r must be complete before it is stored.
      if (s.size() > gone) {
        r.P = X.NewBox(static_cast<int64_t>(s.size() - gone));
        r.P->Str.reserve(s.size() - gone);
        r.P->Str.append(s, 0, at).append(s, at + gone);
      }
      *v = std::move(r);
      return TValue();
    }
    case TBi::Insert: {
      X.Step(Pos);
      const TValue sub = S(0);
      const int64_t at = I(2);
      TBoxPtr keep;
      TValue* v = X.RefOf(a[1], keep, Pos);
      if (sub.Str().empty()) return TValue();
      const std::string& s = v->Str();
      // The position is clamped to 1..length + 1, where length + 1 appends: inserting "X" into
      // "abc" at 9 gives k = 3 and "abcX", at -5 it gives "Xabc".
      const size_t k = static_cast<size_t>(std::clamp<int64_t>(at, 1, s.size() + 1) - 1);
      TValue r;
      r.K = TKind::String;
      r.P = X.NewBox(static_cast<int64_t>(s.size() + sub.Str().size()));
      r.P->Str.reserve(s.size() + sub.Str().size());
      r.P->Str.append(s, 0, k).append(sub.Str()).append(s, k);
      *v = std::move(r);
      return TValue();
    }
    case TBi::StringOfChar: {
      const TValue c = S(0);
      const int32_t n = I(1);
      if (n <= 0 || c.Str().empty()) return Str("");
      TValue r;
      r.K = TKind::String;
      // NewBox is given the size before the text is allocated, so a huge count meets the memory
      // cap first. Only the first character of the argument is repeated.
      r.P = X.NewBox(n);
      r.P->Str.assign(static_cast<size_t>(n), c.Str()[0]);
      return r;
    }
    case TBi::SameText: {
      const TValue x = S(0), y = S(1);
      // A comparison reads at most the length of the shorter text, so that much is charged.
      X.Work(static_cast<int64_t>(std::min(x.Str().size(), y.Str().size())));
      return TValue::Bool(SameTextAscii(x.Str(), y.Str()));
    }
    case TBi::CompareText:
    case TBi::CompareStr: {
      const TValue x = S(0), y = S(1);
      X.Work(static_cast<int64_t>(std::min(x.Str().size(), y.Str().size())));
      const bool fold = static_cast<TBi>(FFn) == TBi::CompareText;
      const int c = fold ? CompareTextAscii(x.Str(), y.Str()) : x.Str().compare(y.Str());
      // The comparisons may return any positive or negative number; scripts get exactly -1, 0 or
      // 1.
      return TValue::Int(c < 0 ? -1 : c > 0 ? 1 : 0);
    }
    case TBi::QuotedStr: {
      const TValue s = S(0);
      const std::string& t = s.Str();
      // Counted beforehand so that the box is charged the exact size: the text it's has 4
      // characters and 1 quote, and with the two outer quotes makes 7.
      const size_t quotes = static_cast<size_t>(std::count(t.begin(), t.end(), '\''));
      TValue r;
      r.K = TKind::String;
      r.P = X.NewBox(static_cast<int64_t>(t.size() + quotes + 2));
      r.P->Str.reserve(t.size() + quotes + 2);
      r.P->Str += '\'';
      for (char c : t) {
        r.P->Str += c;
        if (c == '\'') r.P->Str += c;
      }
      r.P->Str += '\'';
      return r;
    }
    case TBi::BoolToStr:
      return Str(a[0]->EvalBool(X) ? "True" : "False");
    case TBi::Assigned:
      // An object value holds a handle, and 0 is the handle of no object.
      return TValue::Bool(S(0).H != 0);
  }
  // The switch has no default, which lets a compiler warn about a function code without a case;
  // this return only closes the path after it.
  return TValue();
}

}  // namespace vxscript
