#pragma once

// The weight and motion formulas: named values put into a formula text as whole words, then the
// text evaluated by muparser. The names are matched ignoring ASCII case and only as whole words
// (a word is bounded by the text's ends or by a character with one of the codes 1..47, 58..64,
// 91..95, 123..126); "," stands for ".". The evaluator knows "+", "-", "*", "/", "^" (right
// associative, above unary minus: -2^2 = -4), Pi and the functions Sin, Cos, Tan, Arcsin,
// Arccos, ArcTan, Exp, Ln, Log (base 10), Sign, Not (1 for 0, else 0), Abs, Sqrt, Sqr, Int and
// Trunc (toward zero), Frac, Round (halves to the even neighbour), in any letter case. Blanks
// and control characters are dropped.

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// A formula that does not parse or has no finite value; what() is the message to show.
class EFormulaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TFormulaVar {
  std::string_view Name;
  double Value = 0;
};

// True for a character that ends a whole word.
bool IsFormulaWordBound(char C);
// Every whole-word occurrence of each name, in the order given, replaced by Replacement(i):
// later names also see what earlier replacements wrote.
std::string ReplaceFormulaWords(std::string_view Text, std::span<const std::string_view> Names,
                                const std::function<std::string(size_t)>& Replacement);
// The variables put in as "(" + value + ")", then "," turned into ".".
std::string SubstituteFormulaVariables(std::string_view Text, std::span<const TFormulaVar> Vars);
// A value as the formulas write it: the shortest decimal text that reads back the same.
std::string FormulaNumberText(double Value);
// The text without blanks and control characters; empty means "no formula".
std::string StripFormulaBlanks(std::string_view Text);

// Evaluates a formula whose variables were already put in; throws EFormulaError with the
// parser's message, or when the value is not finite.
double EvaluateFormula(std::string_view Text);

// One formula parsed once and evaluated for many sets of values: the names are bound as parser
// variables instead of being written into the text (same names, same order, same values).
class TFormulaEvaluator {
 public:
  // Throws EFormulaError when the text does not parse.
  TFormulaEvaluator(std::string_view Text, std::span<const std::string_view> Names);
  ~TFormulaEvaluator();
  TFormulaEvaluator(const TFormulaEvaluator&) = delete;
  TFormulaEvaluator& operator=(const TFormulaEvaluator&) = delete;

  // Value I of the names given to the constructor.
  void Set(size_t I, double Value);
  // Throws EFormulaError on a value that is not finite.
  double Eval();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
