/*
 * Turns a formula text and named values into a number through muParser. There are two routes: the
 * values are written into the text and EvaluateFormula parses it, or TFormulaEvaluator binds the
 * names as parser variables and parses once for many Set and Eval calls. Both find the names
 * through ReplaceFormulaWords and pass the text through ParserText, which is why the functions are
 * registered in lower case. Parser errors and non-finite results leave as EFormulaError.
 */
#include "skeleton/formula_evaluator.h"

#include <muParser.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/ascii_text.h"

// The codes left out are 0, the digits, the letters, the backtick and everything from 127 up, so
// bytes of non-ASCII letters belong to a word. The underscore (95) does end one: in "a_b" both "a"
// and "b" are whole words.
bool IsFormulaWordBound(char C) {
  const auto u = static_cast<unsigned char>(C);
  return (u >= 1 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 95) ||
         (u >= 123 && u <= 126);
}

namespace {

bool SameAt(std::string_view Text, size_t At, std::string_view Name) {
  if (At + Name.size() > Text.size()) return false;
  for (size_t k = 0; k < Name.size(); ++k)
    if (LowerAscii(Text[At + k]) != LowerAscii(Name[k])) return false;
  return true;
}

double Sqr(double X) {
  return X * X;
}
double Int(double X) {
  return std::trunc(X);
}
double Frac(double X) {
  return X - std::trunc(X);
}
// Halves to the even neighbour, whatever rounding mode is in force.
double RoundEven(double X) {
  const double r = std::round(X);
  // 2.5 gives 2 * round(1.25) = 2 and 3.5 gives 2 * round(1.75) = 4; other values take the plain
  // rounding.
  return std::fabs(X - std::trunc(X)) == 0.5 ? 2 * std::round(X / 2) : r;
}
double Not(double X) {
  return X == 0 ? 1 : 0;
}

void DefineFunctions(mu::Parser& P) {
  P.DefineConst("pi", std::numbers::pi);
  P.DefineFun("arcsin", static_cast<double (*)(double)>(std::asin));
  P.DefineFun("arccos", static_cast<double (*)(double)>(std::acos));
  P.DefineFun("arctan", static_cast<double (*)(double)>(std::atan));
  P.DefineFun("log", static_cast<double (*)(double)>(std::log10));
  P.DefineFun("sqr", Sqr);
  P.DefineFun("int", Int);
  P.DefineFun("trunc", Int);
  P.DefineFun("frac", Frac);
  P.DefineFun("round", RoundEven);
  P.DefineFun("not", Not);
}

std::string ParserText(std::string_view Text) {
  std::string s = StripFormulaBlanks(Text);
  for (char& c : s) c = LowerAscii(c);
  return s;
}

double Checked(double V) {
  if (!std::isfinite(V)) throw EFormulaError("Error. The formula has no finite value.");
  return V;
}

}  // namespace

std::string ReplaceFormulaWords(std::string_view Text, std::span<const std::string_view> Names,
                                const std::function<std::string(size_t)>& Replacement) {
  std::string cur(Text);
  std::string next;
  for (size_t n = 0; n < Names.size(); ++n) {
    const std::string_view name = Names[n];
    // An empty name would match without moving i forward, and the loop below would not end.
    if (name.empty()) continue;
    next.clear();
    size_t i = 0;
    bool any = false;
    std::string repl;
    while (i < cur.size()) {
      // Both neighbours are read from cur, the text before this name's pass, so replacements just
      // written to next cannot affect the match. With the name "a", "a*ab" changes only at its
      // first letter.
      if ((i == 0 || IsFormulaWordBound(cur[i - 1])) && SameAt(cur, i, name) &&
          (i + name.size() == cur.size() || IsFormulaWordBound(cur[i + name.size()]))) {
        if (!any) repl = Replacement(n);
        any = true;
        next += repl;
        i += name.size();
      } else {
        next += cur[i++];
      }
    }
    if (any) cur.swap(next);
  }
  return cur;
}

std::string FormulaNumberText(double Value) {
  char buf[64];
  // The shortest form of a double fits easily into the buffer, so the error code needs no check;
  // the output does not depend on the locale.
  const auto r = std::to_chars(buf, buf + sizeof buf, Value);
  return std::string(buf, r.ptr);
}

std::string SubstituteFormulaVariables(std::string_view Text, std::span<const TFormulaVar> Vars) {
  std::vector<std::string_view> names;
  names.reserve(Vars.size());
  for (const TFormulaVar& v : Vars) names.push_back(v.Name);
  // The parentheses keep a negative value whole: x = -2 in "x^2" becomes "(-2)^2" = 4, while
  // "-2^2" would be -4.
  std::string s = ReplaceFormulaWords(
      Text, names, [&](size_t i) { return "(" + FormulaNumberText(Vars[i].Value) + ")"; });
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

std::string StripFormulaBlanks(std::string_view Text) {
  std::string s;
  s.reserve(Text.size());
  for (const char c : Text)
    if (static_cast<unsigned char>(c) > 32) s += c;
  return s;
}

double EvaluateFormula(std::string_view Text) {
  try {
    mu::Parser p;
    DefineFunctions(p);
    p.SetExpr(ParserText(Text));
    return Checked(p.Eval());
  } catch (const mu::Parser::exception_type& e) {
    throw EFormulaError(e.GetMsg());
  }
}

// ---- Parsed once ----

struct TFormulaEvaluator::TImpl {
  mu::Parser Parser;
  std::vector<double> Values;
};

TFormulaEvaluator::TFormulaEvaluator(std::string_view Text, std::span<const std::string_view> Names)
    : FImpl(std::make_unique<TImpl>()) {
  // The parser keeps pointers to these elements, so the vector gets its final size here and must
  // not be resized later.
  FImpl->Values.assign(Names.size(), 0.0);
  // Each name becomes a variable whose own name is one word no later name can match, so the
  // words replaced are those the text substitution would replace.
  std::string s = ReplaceFormulaWords(
      Text, Names, [](size_t i) { return "(vxmformulavar" + std::to_string(i) + ")"; });
  for (char& c : s)
    if (c == ',') c = '.';
  try {
    DefineFunctions(FImpl->Parser);
    for (size_t i = 0; i < Names.size(); ++i)
      FImpl->Parser.DefineVar("vxmformulavar" + std::to_string(i), &FImpl->Values[i]);
    // The value of the trial evaluation is not checked: with its variable still 0, "1/x" is
    // infinite here but does not fail the constructor.
    FImpl->Parser.SetExpr(ParserText(s));
    // Parsing happens at the first evaluation; do it now so that a bad text fails here.
    FImpl->Parser.Eval();
  } catch (const mu::Parser::exception_type& e) {
    throw EFormulaError(e.GetMsg());
  }
}

TFormulaEvaluator::~TFormulaEvaluator() = default;

void TFormulaEvaluator::Set(size_t I, double Value) {
  FImpl->Values[I] = Value;
}

double TFormulaEvaluator::Eval() {
  try {
    return Checked(FImpl->Parser.Eval());
  } catch (const mu::Parser::exception_type& e) {
    throw EFormulaError(e.GetMsg());
  }
}
