/*
 * Reads a typed arithmetic expression and turns it into a bounded number. The parser moves a
 * single position through the text, with one method per precedence level, and each method returns
 * false as soon as the text does not fit. The entry points then refuse results that are not
 * finite, fall back to the lower bound for unreadable text and apply the limits.
 */
#include "common/calc_edit_logic.h"

#include <charconv>
#include <cmath>

namespace {

// Recursive descent over: Expr = Term {(+|-) Term}; Term = Unary {(*|/) Unary};
// Unary = {+|-} Primary; Primary = Number | "(" Expr ")". Nesting is bounded so that a hostile
// text cannot exhaust the stack.
class TCalcParser {
 public:
  explicit TCalcParser(std::string_view Text) : S(Text) {}

  bool Run(long double& Value) {
    if (!Expr(Value)) return false;
    SkipBlanks();
    // Leftover text is an error, so "2+3)" is refused although "2+3" parsed.
    return Pos == S.size();
  }

 private:
  static constexpr int MaxDepth = 64;
  std::string_view S;
  size_t Pos = 0;
  int Depth = 0;

  void SkipBlanks() {
    while (Pos < S.size() && (S[Pos] == ' ' || S[Pos] == '\t')) ++Pos;
  }
  bool Take(char C) {
    SkipBlanks();
    if (Pos < S.size() && S[Pos] == C) {
      ++Pos;
      return true;
    }
    return false;
  }

  // The loop folds from the left: 10-4-3 is (10-4)-3 = 3.
  bool Expr(long double& V) {
    if (!Term(V)) return false;
    for (;;) {
      long double R;
      if (Take('+')) {
        if (!Term(R)) return false;
        V += R;
      } else if (Take('-')) {
        if (!Term(R)) return false;
        V -= R;
      } else {
        return true;
      }
    }
  }

  bool Term(long double& V) {
    if (!Unary(V)) return false;
    for (;;) {
      long double R;
      if (Take('*')) {
        if (!Unary(R)) return false;
        V *= R;
      } else if (Take('/')) {
        if (!Unary(R)) return false;
        // Dividing by zero is not stopped here; the infinity or NaN is caught by the finite test
        // in TryEvaluateCalcText.
        V /= R;
      } else {
        return true;
      }
    }
  }

  bool Unary(long double& V) {
    // Signs and parentheses both recurse through here, so this one counter bounds all nesting: a
    // number inside 63 parentheses is accepted, inside 64 it is not. A failure leaves Depth
    // raised, which is harmless as the whole parse then ends.
    if (++Depth > MaxDepth) return false;
    bool Ok;
    if (Take('-')) {
      Ok = Unary(V);
      V = -V;
    } else if (Take('+')) {
      Ok = Unary(V);
    } else {
      Ok = Primary(V);
    }
    --Depth;
    return Ok;
  }

  bool Primary(long double& V) {
    if (Take('(')) return Expr(V) && Take(')');
    SkipBlanks();
    return Number(V);
  }

  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }

  // Digits with an optional "." and an optional exponent; at least one digit in the mantissa.
  bool Number(long double& V) {
    const size_t Start = Pos;
    size_t Digits = 0;
    while (Pos < S.size() && IsDigit(S[Pos])) ++Pos, ++Digits;
    if (Pos < S.size() && S[Pos] == '.') {
      ++Pos;
      while (Pos < S.size() && IsDigit(S[Pos])) ++Pos, ++Digits;
    }
    // ".5" and "5." pass, a lone "." does not. Scanning the digits first also keeps out "inf" and
    // "nan", which from_chars would accept.
    if (Digits == 0) return false;
    if (Pos < S.size() && (S[Pos] == 'e' || S[Pos] == 'E')) {
      size_t P = Pos + 1;
      if (P < S.size() && (S[P] == '+' || S[P] == '-')) ++P;
      // "2e" is refused as a whole, not read as 2.
      if (P >= S.size() || !IsDigit(S[P])) return false;
      while (P < S.size() && IsDigit(S[P])) ++P;
      Pos = P;
    }
    const auto R = std::from_chars(S.data() + Start, S.data() + Pos, V);
    // A number beyond the extended range either way is refused as unreadable.
    return R.ec == std::errc() && R.ptr == S.data() + Pos;
  }
};

}  // namespace

bool TryEvaluateCalcText(std::string_view Text, long double& Value) {
  long double V = 0;
  // Value is written only on success, so a caller's number survives a failed read.
  if (!TCalcParser(Text).Run(V) || !std::isfinite(V)) return false;
  Value = V;
  return true;
}

long double CalcEditLimit(long double Value, long double Min, long double Max) {
  if (Max > Min) {
    if (Value < Min) return Min;
    if (Value > Max) return Max;
    return Value;
  }
  if (Max < Min) {
    // With Min 5 and Max 0, a 3 becomes 5 and a 9 stays.
    if (Max == 0 && Value < Min) return Min;
    if (Min == 0 && Value > Max) return Max;
  }
  return Value;
}

long double CalcEditReadValue(std::string_view Text, long double Min, long double Max) {
  long double V;
  // The fallback is limited too: with Min 0 and Max -5, unreadable text yields -5.
  if (!TryEvaluateCalcText(Text, V)) V = Min;
  return CalcEditLimit(V, Min, Max);
}
