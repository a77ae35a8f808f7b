/*
 * Checks the two ways of computing a formula with variables: writing the values into the text and
 * then evaluating it, or binding them to a TFormulaEvaluator that is parsed once and evaluated
 * many times. The tests first fix the rules of substitution, then those of evaluation and its
 * errors, and last require both ways to give equal results.
 */
#include "skeleton/formula_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

TEST(FormulaEvaluator, SubstitutesWholeWordsIgnoringCaseInOrder) {
  const std::vector<TFormulaVar> vars = {{"BD", 2}, {"X", 0.5}, {"W", 3}};
  struct TCase {
    const char* Text;
    const char* Expected;
  };
  // Values go in with parentheses around them and a decimal comma becomes a point, so "0,5*W" with
  // W = 3 gives "0.5*(3)".
  const TCase cases[] = {
      {"(1/Bd)^2", "(1/(2))^2"},
      {"bd+BD+bD", "(2)+(2)+(2)"},
      // Letters, digits and codes above 126 join a word; "_" and the other marks end one.
      {"BDX+XBD+X1+1X", "BDX+XBD+X1+1X"},
      {"X_X", "(0.5)_(0.5)"},
      {"\xc4X", "\xc4X"},
      {"0,5*W", "0.5*(3)"},
      {"", ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SubstituteFormulaVariables(c.Text, vars), c.Expected) << c.Text;

  // A later name sees what an earlier one wrote, and "SN" goes before "N".
  const std::vector<TFormulaVar> motion = {{"SN", 7}, {"N", 2}};
  EXPECT_EQ(SubstituteFormulaVariables("SN*N+sn", motion), "(7)*(2)+(7)");
  // Negative values are wrapped so that a minus sign before them stays a binary one.
  EXPECT_EQ(SubstituteFormulaVariables("1-x", std::vector<TFormulaVar>{{"x", -0.25}}), "1-(-0.25)");
}

TEST(FormulaEvaluator, EvaluatesFunctionsAndPrecedence) {
  struct TCase {
    const char* Text;
    double Expected;
  };
  // Powers bind tighter than a leading minus and group from the right: 2^3^2 is 2^9 = 512. Round
  // takes halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Blanks between digits
  // vanish.
  const TCase cases[] = {
      {"-2^2", -4},
      {"2^3^2", 512},
      {"1+2*3", 7},
      {"Sin(Pi/2)", 1},
      {"COS(0)+tan(0)", 1},
      {"Arcsin(1)", std::numbers::pi / 2},
      {"ARCCOS(1)+ArcTan(0)", 0},
      {"Exp(0)+Ln(1)", 1},
      {"Log(1000)", 3},
      {"Sign(-3)+Abs(-2)", 1},
      {"Sqrt(16)+Sqr(3)", 13},
      {"Int(-2.7)+Trunc(2.7)", 0},
      {"Frac(-2.25)", -0.25},
      {"Round(2.5)+Round(3.5)+Round(-2.5)", 2 + 4 - 2},
      {"Not(0)+Not(5)", 1},
      {"1 2", 12},
      {"pi", std::numbers::pi},
  };
  for (const TCase& c : cases) EXPECT_NEAR(EvaluateFormula(c.Text), c.Expected, 1e-12) << c.Text;
}

TEST(FormulaEvaluator, RefusesBadTextAndValuesThatAreNotFinite) {
  for (const char* text : {"(1+2", "1+", "foo(2)", "1/0", "Sqrt(-1)", "Ln(0)", "", "2*,"}) {
    try {
      EvaluateFormula(text);
      // Reached only when nothing was thrown. An exception of another type escapes the catch below
      // and fails the test as well.
      ADD_FAILURE() << text;
    } catch (const EFormulaError& e) {
      EXPECT_STRNE(e.what(), "") << text;
    }
  }
}

TEST(FormulaEvaluator, BoundVariablesGiveWhatTheTextSubstitutionGives) {
  const std::string_view names[] = {"BD", "MaxBd", "W", "Pi", "X"};
  const char* formulas[] = {"(1/Bd)^2", "(MaxBd/Bd)^2", "W*2",  "Sin(Pi/2 +Pi *((1 -Bd/MaxBd)))^2",
                            "0,5*W",    "-x^2",         "sin x"};
  const double values[][5] = {{2, 4, 0.5, std::numbers::pi, -3},
                              {0.0001, 1e6, 1, std::numbers::pi, 0.1},
                              {1.0 / 3, 7.25, -2, std::numbers::pi, 1e-7}};
  for (const char* f : formulas) {
    TFormulaEvaluator eval(f, names);
    for (const auto& v : values) {
      std::vector<TFormulaVar> vars;
      for (size_t i = 0; i < 5; ++i) {
        vars.push_back({names[i], v[i]});
        // The same evaluator serves each row of values, so a value left over from the row before
        // would show up as a mismatch.
        eval.Set(i, v[i]);
      }
      // The comparison is exact, so the substituted text must carry a value such as 1.0 / 3
      // without losing digits.
      EXPECT_EQ(eval.Eval(), EvaluateFormula(SubstituteFormulaVariables(f, vars))) << f;
    }
  }
  // Bad syntax is reported on construction, while a result that is not finite can appear only in
  // Eval, once values are set.
  EXPECT_THROW(TFormulaEvaluator("(1/Bd", names), EFormulaError);
  TFormulaEvaluator inf("1/Bd", names);
  inf.Set(0, 0);
  EXPECT_THROW(inf.Eval(), EFormulaError);
}

}  // namespace
