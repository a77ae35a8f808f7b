/*
 * Compiles short Pascal-like scripts with the script engine, runs them and compares printed text,
 * messages and step counts with exact expectations. The script's only way out is a small host
 * unit: its Print lands in the natives object, which gathers the text for the test to read
 * afterwards. Most tests go through RunScript, which does the whole round from source to result;
 * those that need several calls, a watch or the step count call CompileScript themselves. The
 * order is compile, check that the program is not null, call an entry procedure, then read output
 * and steps. Many expected positions depend on the line layout that Main gives the source.
 */
#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A unit with Print(s) and a counter class, recording what the script prints.
class TPrintNatives final : public TScriptNatives {
 public:
  // Grows for as long as the object lives and is not cleared between calls, so two calls on one
  // program leave both outputs here, in order.
  std::string Out;
  void CallNative(int32_t Id, TScriptCall& Call) override {
    // The bar ends each print, which keeps one Print('ab') apart from two prints of 'a' and 'b':
    // "ab|" against "a|b|". The ids tested here must match the last number of each entry in
    // PrintUnit.
    if (Id == 1) Out += Call.Str(0) + "|";
    // Joins the text and the number with a slash, so a call that leaves the number out shows which
    // default came in: Join('a') gives "a/7".
    if (Id == 2) Call.SetStr(Call.Str(0) + "/" + std::to_string(Call.Int(1)));
  }
};

// Declares to the compiler what TPrintNatives carries out. CompileScript takes the unit by
// address, so callers keep it in a local variable declared before the program and thus destroyed
// after it.
TScriptUnit PrintUnit() {
  TScriptUnit u;
  u.Name = "testunit";
  u.Functions.push_back({"Print", {{"s", "String", "", true}}, "", 1});
  u.Functions.push_back(
      {"Join", {{"s", "String", "", false}, {"n", "Integer", "7", true}}, "String", 2});
  // Names, types and defaults are given as text; the "7" of Join reaches CallNative as the integer
  // 7.
  return u;
}

// One script's outcome. Ran can be true only when Compiled is, and the defaults describe a script
// that got nowhere.
struct TRun {
  bool Compiled = false;
  bool Ran = false;
  std::string Out;
  std::string Message;
};

// Everything is built anew for each call, so neither output nor script globals pass from one run
// to the next. A test that needs them to persist has to hold the program itself.
TRun RunScript(const std::string& Text, const std::string& Entry = "Main",
               const TScriptLimits& Limits = {}) {
  TPrintNatives natives;
  const TScriptUnit unit = PrintUnit();
  std::vector<std::string> messages;
  TRun r;
  // A null program means that compilation failed, and the reasons are then in messages.
  auto program = CompileScript(Text, {&unit}, &natives, nullptr, Limits, messages);
  r.Compiled = program != nullptr;
  // The compiler's messages come without a line end and get "\n" here, while a run's message
  // already ends in "\r\n". That is why the expected texts below differ in their endings.
  for (const std::string& m : messages) r.Message += m + "\n";
  // A failed compilation skips the call, so Ran stays false and Message holds the compiler's
  // messages alone.
  if (program) r.Ran = program->Call(Entry, r.Message);
  // Read whether or not the run succeeded, so text printed before a runtime error is kept: the
  // division by zero case still expects "a|".
  r.Out = natives.Out;
  return r;
}

// Wraps statements in procedure Main with the given declarations.
std::string Main(const std::string& Decls, const std::string& Body) {
  return "procedure Main;\n" + Decls + "\nbegin\n" + Body + "\nend;\n";
}

// Out is the whole printed text, with the bar that ends every print.
struct TCase {
  const char* Name;
  std::string Text;
  std::string Out;
};

// Each case packs several rules of the language into one script and states their joint output. The
// first one gives 7 div 2 = 3, plus 7 mod 3 * 10 = 10, minus 2 shl 3 = 16, hence -3, which holds
// only if mod and * bind tighter than + and -.
TEST(ScriptEngineTest, SnippetsPrintTheirResults) {
  // Some values tell close rules apart. In the math case Round(2.5) is 2 and Round(3.5) is 4,
  // halves going to the even number, so the sum is 2 + 4 - 2 - 1 = 3; rounding halves up would
  // give 4. In the loop case 3 is skipped and 6 ends the loop, leaving 1 + 2 + 4 + 5 = 12.
  const std::vector<TCase> cases = {
      {"integer arithmetic", Main("", "Print(IntToStr(7 div 2 + 7 mod 3 * 10 - (2 shl 3)));"),
       "-3|"},
      {"integer wraps at 32 bits",
       Main("var i: Integer;",
            "i := 2147483647; i := i + 1; Print(IntToStr(i));"
            "Print(IntToStr(-2147483648 div -1));"),
       "-2147483648|-2147483648|"},
      {"float arithmetic and mixing",
       Main("var f: Float;", "f := 1 / 4 + 2; Print(FloatToStr(f)); Print(FloatToStr(f * 2));"),
       "2.25|4.5|"},
      {"float text is locale free",
       Main("", "Print(FloatToStr(StrToFloat('-1.5e3'))); Print(FloatToStr(0.1));"), "-1500|0.1|"},
      {"boolean logic and comparison",
       Main("",
            "if (1 < 2) and not (3 = 4) or false then Print('yes');"
            "if 'abc' < 'abd' then Print('less');"
            "if (5 xor 3) = 6 then Print('xor');"),
       "yes|less|xor|"},
      {"strings are one-based and copied on change",
       Main("var s, t: String;",
            "s := 'hello'; t := s; s[1] := 'J'; Print(s + ' ' + t);"
            "Print(Copy(s, 2, 3)); Print(IntToStr(Pos('ll', s)));"
            "Print(IntToStr(Length(s))); Print(UpperCase(Trim('  x  ')));"
            "Print(Chr(65) + IntToStr(Ord('a'))); Print('it''s'#33);"),
       "Jello hello|ell|3|5|X|A97|it's!|"},
      {"insert and delete",
       Main("var s: String;", "s := 'abcdef'; Delete(s, 2, 3); Insert('XY', s, 2); Print(s);"),
       "aXYef|"},
      {"for, while, repeat, break, continue",
       Main("var i, n: Integer;",
            "n := 0; for i := 1 to 10 do begin if i = 3 then continue; if i = 6 then break;"
            " n := n + i; end; Print(IntToStr(n));"
            "for i := 3 downto 1 do Print(IntToStr(i));"
            "i := 0; while i < 3 do Inc(i); Print(IntToStr(i));"
            "repeat Dec(i, 2); until i < 0; Print(IntToStr(i));"),
       "12|3|2|1|3|-1|"},
      {"case with values, lists, ranges and else",
       Main("var i: Integer;",
            "for i := 0 to 5 do case i of 0: Print('zero'); 1, 2: Print('small');"
            " 3..4: Print('mid'); else Print('big'); end;"
            "case 'b' of 'a': Print('A'); 'b': Print('B'); end;"),
       "zero|small|small|mid|mid|big|B|"},
      {"functions, Result, recursion, var and const parameters, defaults",
       "function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else"
       " Result := n * Fact(n - 1); end;\n"
       "function Twice(x: Float = 1.5): Float; begin Twice := x * 2; end;\n"
       "procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t; end;\n"
       "procedure Main; var x, y: Integer; begin Print(IntToStr(Fact(10)));"
       " Print(FloatToStr(Twice)); Print(FloatToStr(Twice(4)));"
       " x := 1; y := 2; Swap(x, y); Print(IntToStr(x) + IntToStr(y)); end;",
       "3628800|3|8|21|"},
      {"nested routines reach the outer locals",
       "procedure Main;\nvar n: Integer;\n"
       "  procedure Add(k: Integer); begin n := n + k; end;\n"
       "  function Deep: Integer;\n    function Inner: Integer; begin Result := n * 10; end;\n"
       "  begin Result := Inner + 1; end;\n"
       "begin n := 1; Add(4); Print(IntToStr(Deep)); end;",
       "51|"},
      {"routines declared among statements",
       "procedure Main;\nvar m,n:Integer;\nbegin\n"
       "procedure p(x,y,z:Float);begin Print(FloatToStr(x+y+z));end;\n"
       "n := 5; p(1, n, 0.5);\nend;",
       "6.5|"},
      {"forward declarations allow mutual recursion",
       "function IsOdd(n: Integer): Boolean; forward;\n"
       "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := true"
       " else Result := IsOdd(n - 1); end;\n"
       "function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := false"
       " else Result := IsEven(n - 1); end;\n"
       "procedure Main; begin if IsOdd(7) then Print('odd'); end;",
       "odd|"},
      {"records and static arrays copy, dynamic arrays share",
       "type TP = record X, Y: Float; end;\n"
       "procedure Main; var a, b: TP; v, w: array[1..3] of Integer; d, e: array of Integer;\n"
       "begin a.X := 1; b := a; b.X := 2; Print(FloatToStr(a.X) + FloatToStr(b.X));"
       " v[1] := 5; w := v; w[1] := 6; Print(IntToStr(v[1]) + IntToStr(w[1]));"
       " SetLength(d, 2); e := d; e[0] := 9; Print(IntToStr(d[0]) + IntToStr(Length(d)));"
       " Print(IntToStr(Low(v)) + IntToStr(High(v)) + IntToStr(High(d))); end;",
       "12|56|92|131|"},
      {"multi-dimensional arrays and the unit's defaults",
       Main("var m: array[0..1, 0..2] of Integer;",
            "m[1, 2] := 4; m[0][1] := 3; Print(IntToStr(m[1][2] + m[0, 1])); Print(Join('a'));"),
       "7|a/7|"},
      {"constants, typed constants and type inference",
       "const N = 3 * 4; S = 'k' + 'v'; F: Float = 2;\n"
       "procedure Main; begin var x := N + 1; var t := S; Print(IntToStr(x) + t);"
       " Print(FloatToStr(F / 4)); end;",
       "13kv|0.5|"},
      {"exit leaves a routine, exit(value) sets the result",
       "function F(n: Integer): Integer; begin if n > 0 then exit(n * 2); Result := -1; end;\n"
       "procedure Main; begin Print(IntToStr(F(4)) + IntToStr(F(0))); exit; Print('no'); end;",
       "8-1|"},
      {"try except, on E: Exception, raise and finally",
       Main("var i: Integer;",
            "try i := 0; i := 5 div i; except on E: Exception do Print(E.Message); end;"
            "try raise Exception.Create('mine'); except on E: Exception do Print(E.Message); end;"
            "try try Print('body'); finally Print('finally'); end; except Print('none'); end;"
            "try try raise Exception.Create('again'); except raise; end;"
            " except on X: Exception do Print(X.Message); end;"),
       "Division by zero|mine|body|finally|again|"},
      {"names ignore case", Main("var Abc: Integer;", "ABC := 3; print(inttostr(abc));"), "3|"},
      {"math",
       Main("",
            "Print(IntToStr(Round(2.5) + Round(3.5) + Trunc(-2.7) + Floor(-0.5)));"
            "Print(FloatToStr(Sqrt(16) + Power(2, 10) + Abs(-1.5) + Max(1, 2.5)));"
            "Print(IntToStr(Min(3, -4) + Abs(-7)));"
            "Print(FloatToStr(Round(ArcTan2(1, 1) * 4 / Pi)));"),
       "3|1032|3|1|"},
      {"global initialisers run, the main block does not",
       "var G: Integer = 41;\nprocedure Main; begin Print(IntToStr(G + 1)); end;\n"
       "begin Print('main block'); G := 0; end.",
       "42|"},
      {"elements of a returned dynamic array",
       "type TA = array of Integer;\nfunction Make: TA; begin SetLength(Result, 2); end;\n"
       "procedure Main; var a: TA; begin a := Make; Make()[0] := 5; a[1] := 3;"
       " Print(IntToStr(a[1] + Length(Make))); end;",
       "5|"},
      {"include-free comments and directives are skipped",
       "{ block } (* old *) // line\n{$R+}\nprocedure Main; begin Print('ok'); end;", "ok|"},
  };
  for (const TCase& c : cases) {
    // Adds the case's name to a failure, which otherwise would show just this shared loop.
    SCOPED_TRACE(c.Name);
    const TRun r = RunScript(c.Text);
    // EXPECT rather than ASSERT, so that one failing case does not hide those after it.
    EXPECT_TRUE(r.Compiled && r.Ran) << r.Message;
    EXPECT_EQ(r.Out, c.Out);
  }
}

// CompileError says which stage must fail. Out is what the script managed to print before it
// failed.
struct TErrorCase {
  const char* Name;
  std::string Text;
  bool CompileError;
  std::string Message;  // the whole expected text, line end included
  std::string Out;
};

// Messages are compared whole, so the column is part of the contract: it points at the token to
// blame, not at the start of the statement. For "a[i] := 1;" with i = 3 that is the bracket in
// column 2, and for "const Z = 1 div 0;" the div in column 13.
TEST(ScriptEngineTest, ErrorsCarryTheirPosition) {
  // Constant expressions are worked out while compiling, so the same mistake can show at either
  // stage. StrToInt('12x') fails as "Error: Constant expression failed", but with '12x' held in a
  // variable it compiles and fails as a "Runtime Error". A missing entry procedure is found by the
  // call, and its message has no position.
  const std::vector<TErrorCase> cases = {
      {"unknown name", "procedure Main;\nbegin\n  Foo := 1;\nend;", true,
       "Syntax Error: Unknown name \"Foo\" [line: 3, column: 3]\n", ""},
      {"type mismatch", "procedure Main;\nvar i: Integer;\nbegin i := 'x'; end;", true,
       "Syntax Error: Incompatible types: \"Integer\" expected, \"String\" found"
       " [line: 3, column: 9]\n",
       ""},
      {"missing semicolon", "procedure Main;\nbegin\n  Print('a')\n  Print('b');\nend;", true,
       "Syntax Error: \";\" expected, \"Print\" found [line: 4, column: 3]\n", ""},
      {"unterminated string", "procedure Main;\nbegin Print('abc); end;", true,
       "Syntax Error: Unterminated string [line: 2, column: 13]\n", ""},
      {"constant division by zero", "const Z = 1 div 0;", true,
       "Error: Constant expression failed: Division by zero [line: 1, column: 13]\n", ""},
      {"division by zero", Main("var i: Integer;", "Print('a');\ni := 1 div i;"), false,
       "Runtime Error: Division by zero [line: 5, column: 8]\r\n", "a|"},
      {"index out of bounds",
       Main("var a: array[0..2] of Integer; i: Integer;", "i := 3;\na[i] := 1;"), false,
       "Runtime Error: Index 3 out of bounds [line: 5, column: 2]\r\n", ""},
      {"empty dynamic array", Main("var a: array of Integer;", "a[0] := 1;"), false,
       "Runtime Error: Index 0 out of bounds [line: 4, column: 2]\r\n", ""},
      {"string index", Main("var s: String;", "s := 'ab';\nPrint(s[3]);"), false,
       "Runtime Error: String index 3 out of bounds [line: 5, column: 7]\r\n", ""},
      {"constant conversion", Main("", "Print(IntToStr(StrToInt('12x')));"), true,
       "Error: Constant expression failed: \"12x\" is not a valid integer [line: 4, column: 16]\n",
       ""},
      {"constant declared from a conversion", "const C = StrToFloat('1,5');", true,
       "Error: Constant expression failed: \"1,5\" is not a valid floating point value"
       " [line: 1, column: 11]\n",
       ""},
      {"conversion", Main("var s: String;", "s := '12x'; Print(IntToStr(StrToInt(s)));"), false,
       "Runtime Error: \"12x\" is not a valid integer [line: 4, column: 28]\r\n", ""},
      {"float conversion", Main("var s: String;", "s := '1,5'; Print(FloatToStr(StrToFloat(s)));"),
       false,
       "Runtime Error: \"1,5\" is not a valid floating point value [line: 4, column: 30]\r\n", ""},
      {"round out of range", Main("var f: Float;", "f := 1e10; Print(IntToStr(Round(f)));"), false,
       "Runtime Error: Float value 10000000000 is out of the Integer range"
       " [line: 4, column: 27]\r\n",
       ""},
      {"raise unhandled", Main("", "raise Exception.Create('stop here');"), false,
       "Runtime Error: stop here [line: 4, column: 1]\r\n", ""},
      {"missing entry", "procedure Other; begin end;", false, "Procedure \"Main\" not found\r\n",
       ""},
      {"break outside a loop", Main("", "break;"), true,
       "Syntax Error: \"break\" outside a loop [line: 4, column: 1]\n", ""},
      {"forward never defined", "procedure X; forward;\nprocedure Main; begin end;", true,
       "Syntax Error: \"X\" is declared forward but never defined [line: 1, column: 11]\n", ""},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun r = RunScript(c.Text);
    EXPECT_EQ(r.Compiled, !c.CompileError);
    // Holds for both kinds of case: after a compile error there is no program to run, and
    // otherwise the call itself must fail.
    EXPECT_FALSE(r.Ran);
    EXPECT_EQ(r.Message, c.Message);
    EXPECT_EQ(r.Out, c.Out);
  }
}

// After an error the compiler goes on with the next statement or declaration and reports what it
// finds there. It must not report false errors on the way: once "for i := 1 to z" fails on z, the
// loop's body is passed over, and the break in the while loop after it is still accepted.
TEST(ScriptEngineTest, CompilingGivesEveryMessageNotOnlyTheFirst) {
  // Messages are in the order of the source and without line ends, because they are compared with
  // the compiler's own list and not with RunScript's joined text.
  struct TMany {
    const char* Name;
    std::string Text;
    std::vector<std::string> Messages;
  };
  const std::vector<TMany> cases = {
      {"errors in one body and the next",
       "procedure A;\nbegin\n  x := 1;\n  Print(2);\n  y := 'a'\nend;\n"
       "procedure Main;\nvar i: Integer;\nbegin\n  i := 'b';\n  if i then Print('c');\nend;",
       {"Syntax Error: Unknown name \"x\" [line: 3, column: 3]",
        "Syntax Error: Incompatible types: \"String\" expected, \"Integer\" found"
        " [line: 4, column: 9]",
        "Syntax Error: Unknown name \"y\" [line: 5, column: 3]",
        "Syntax Error: Incompatible types: \"Integer\" expected, \"String\" found"
        " [line: 10, column: 5]",
        "Syntax Error: Boolean condition expected [line: 11, column: 6]"}},
      {"nested blocks and loops are skipped whole",
       Main("var i: Integer;",
            "for i := 1 to z do begin Print('a'); end;\n"
            "while i < 3 do begin Inc(i); break; end;\ncontinue;"),
       {"Syntax Error: Unknown name \"z\" [line: 4, column: 15]",
        "Syntax Error: \"continue\" outside a loop [line: 6, column: 1]"}},
      {"a bad declaration and the main block",
       "var a: Nothing;\nconst C = 1 div 0;\nbegin\n  q;\nend.",
       {"Syntax Error: Unknown type \"Nothing\" [line: 1, column: 8]",
        "Error: Constant expression failed: Division by zero [line: 2, column: 13]",
        "Syntax Error: Unknown name \"q\" [line: 4, column: 3]"}},
  };
  for (const TMany& c : cases) {
    SCOPED_TRACE(c.Name);
    TPrintNatives natives;
    const TScriptUnit unit = PrintUnit();
    std::vector<std::string> messages;
    // One error is enough for a null program, however much of the rest compiled.
    EXPECT_FALSE(CompileScript(c.Text, {&unit}, &natives, nullptr, {}, messages));
    EXPECT_EQ(messages, c.Messages);
  }
  // Past fifty messages the compiler gives up with one more.
  std::string body;
  for (int i = 0; i < 80; ++i) body += "u" + std::to_string(i) + " := 1;\n";
  std::vector<std::string> messages;
  const TScriptUnit unit = PrintUnit();
  // No natives are passed, as the compilation must fail and nothing is run.
  EXPECT_FALSE(CompileScript(Main("", body), {&unit}, nullptr, nullptr, {}, messages));
  // ASSERT, because messages.back() on the next line needs a list that is not empty.
  ASSERT_EQ(messages.size(), 51u);
  EXPECT_EQ(messages.back(), "Syntax Error: Too many errors [line: 53, column: 5]");
}

// Each case runs into a different bound: steps, memory, call depth, machine stack or the
// compiler's own nesting. Each must end in an ordinary message with a position instead of a crash
// or a hang.
TEST(ScriptEngineTest, LimitsStopTheScriptAndTheNextRunIsFine) {
  TScriptLimits limits;
  // Both limits show up in the expected texts, as "1000000 steps" and "64 MB", so changing one
  // here means changing the messages as well.
  limits.MaxSteps = 1'000'000;
  limits.MaxMemory = 64 << 20;
  // Far deeper than the compiler goes. It stops at column 133, and since "i := " takes five
  // columns, that is the 128th parenthesis.
  std::string parens(10000, '(');
  parens += "1" + std::string(10000, ')');
  // Comparisons of comparisons nest one level per operator.
  std::string compares = "b";
  // The error is expected at column 4100. With "b := b" in front, the nth operator is at column 4n
  // + 4, so this is the 1024th and 1100 are enough to reach it.
  for (int i = 0; i < 1100; ++i) compares += " = b";
  // Each call of R waits inside 100 levels of parentheses: the machine stack runs out before
  // the call depth does.
  std::string nested = "R(n - 1)";
  // Every turn puts the five characters "n + (" in front, so after "Result := " and 500 characters
  // the call of R is at column 511, where the error is expected. R(1900) stays below the depth of
  // 2000, which leaves the stack as the bound that is met.
  for (int i = 0; i < 100; ++i) nested = "n + (" + nested + ")";
  const std::vector<TErrorCase> cases = {
      {"endless loop", Main("", "while true do;"), false,
       "Runtime Error: Script stopped after 1000000 steps (endless loop?) [line: 4, column: 1]\r\n",
       ""},
      {"huge array", Main("var a: array of Integer;", "SetLength(a, 2000000000);"), false,
       "Runtime Error: Script memory limit exceeded (64 MB) [line: 4, column: 1]\r\n", ""},
      {"doubling string", Main("var s: String;", "s := 'x'; while true do s := s + s;"), false,
       "Runtime Error: Script memory limit exceeded (64 MB) [line: 4, column: 25]\r\n", ""},
      {"deep recursion", "procedure R; begin R; end;\nprocedure Main; begin R; end;", false,
       "Runtime Error: Maximum call depth (2000) exceeded [line: 1, column: 20]\r\n", ""},
      {"recursion inside a deep expression",
       "function R(n: Integer): Integer; begin if n = 0 then Result := 0 else\nResult := " +
           nested + "; end;\nprocedure Main; begin R(1900); end;",
       false,
       "Runtime Error: Script stack exhausted (recursion too deep) [line: 2, column: 511]\r\n", ""},
      {"nested parentheses", Main("var i: Integer;", "i := " + parens + ";"), true,
       "Syntax Error: Nesting too deep [line: 4, column: 133]\n", ""},
      {"long chain of comparisons", Main("var b: Boolean;", "b := " + compares + ";"), true,
       "Syntax Error: Expression too deeply nested [line: 4, column: 4100]\n", ""},
      {"huge static array", Main("var a: array[0..2000000000] of Integer;", ""), true,
       "Syntax Error: Array too large [line: 2, column: 8]\n", ""},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun r = RunScript(c.Text, "Main", limits);
    EXPECT_EQ(r.Compiled, !c.CompileError);
    EXPECT_FALSE(r.Ran);
    EXPECT_EQ(r.Message, c.Message);
    // The interpreter is left sound: the next script runs.
    const TRun next = RunScript(Main("", "Print('next');"), "Main", limits);
    // The limits are the same as for the failed run, but the new program starts with its full
    // budget: the endless loop's million steps are not charged to it.
    EXPECT_TRUE(next.Ran) << next.Message;
    EXPECT_EQ(next.Out, "next|");
  }
}

// Were the limit an exception like others, the except block would print and the outer loop would
// start the inner one again, without end.
TEST(ScriptEngineTest, AnExceptBlockCannotSwallowALimit) {
  TScriptLimits limits;
  limits.MaxSteps = 100000;
  const TRun r = RunScript(
      Main("", "while true do try while true do; except Print('caught'); end;"), "Main", limits);
  EXPECT_FALSE(r.Ran);
  // Empty output is the proof that the except block did not run.
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Message.find("steps"), std::string::npos);
}

// A left-associative run of operators of one precedence is flat however long: it is neither
// "too deeply nested" nor deep for the machine stack, and it keeps the pairwise result, order
// of evaluation and short-circuits.
TEST(ScriptEngineTest, FlatChainsOfManyTermsKeepTheirValue) {
  // Count is the number of terms, so there are Count - 1 operators: join("j", " + ", "j", 1000)
  // has 999 and gives 3000 for j = 3. Op may hold a term of its own, as " - j + " does; each turn
  // then adds nothing and the result stays 5.
  const auto join = [](const std::string& First, const std::string& Op, const std::string& Term,
                       int Count) {
    std::string s = First;
    for (int i = 1; i < Count; ++i) s += Op + Term;
    return s;
  };
  struct TChainCase {
    const char* Name;
    std::string Text;
    std::string Out;
  };
  // Shared by the cases below, each of which uses the variables it needs.
  const std::string vars = "var i, j: Integer; f: Float; s: String; b: Boolean;";
  // The expected values come from arithmetic, not from a run. In the wrapping sum 100000 * (2^31 -
  // 1) is 50000 * 2^32 - 100000, which leaves -100000 in 32 bits. The mixed sum is 0.25 + 999 *
  // 2.25 = 2248. In the joined text odd positions hold a and even ones b, so two characters from
  // 5998 are "ba".
  const std::vector<TChainCase> cases = {
      {"constant sum", Main(vars, "i := " + join("1", " + ", "1", 5000) + "; Print(IntToStr(i));"),
       "5000|"},
      {"integer sum of a variable",
       Main(vars, "j := 3; i := " + join("j", " + ", "j", 1000) + "; Print(IntToStr(i));"),
       "3000|"},
      {"integer sum wraps",
       Main(vars,
            "j := 2147483647; i := " + join("j", " + ", "j", 100000) + "; Print(IntToStr(i));"),
       "-100000|"},
      {"minus and plus alternate",
       Main(vars, "j := 5; i := " + join("j", " - j + ", "j", 1000) + "; Print(IntToStr(i));"),
       "5|"},
      {"products with a division",
       Main(vars,
            "f := 1.5; f := " + join("f", " * ", "f", 40) + " / f; Print(FloatToStr(Round(f)));"),
       std::to_string(static_cast<long long>(std::llround(std::pow(1.5, 39)))) + "|"},
      {"floats and integers mixed",
       Main(vars, "j := 2; f := 0.25; f := " + join("f", " + ", "j + f", 1000) +
                      "; Print(FloatToStr(f));"),
       "2248|"},
      {"texts joined",
       Main(vars, "s := 'ab'; s := " + join("s", " + ", "s", 3000) +
                      "; Print(IntToStr(Length(s)) + Copy(s, 5998, 2));"),
       "6000ba|"},
      {"or evaluates in order until true",
       "function T(k: Integer): Boolean; begin Print(IntToStr(k)); Result := k = 20; end;\n" +
           Main(
               vars, "b := false; b := b" +
                         [] {
                           std::string t;
                           // Chains thirty calls, each of which prints its number. b is false at
                           // first, so T(1) has to be evaluated, and T(20) is the first to be
                           // true: a 21 in the output would mean that the short-circuit was lost.
                           for (int k = 1; k <= 30; ++k) t += " or T(" + std::to_string(k) + ")";
                           return t;
                         }() +
                         "; if b then Print('true');"),
       "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|true|"},
      {"and stops at the first false",
       "function T(k: Integer): Boolean; begin Print(IntToStr(k)); Result := k < 18; end;\n" +
           Main(
               vars, "b := true; b := b" +
                         [] {
                           std::string t;
                           // The opposite of the or chain: T is true up to 17, and T(18) is
                           // printed and ends the evaluation.
                           for (int k = 1; k <= 30; ++k) t += " and T(" + std::to_string(k) + ")";
                           return t;
                         }() +
                         "; if not b then Print('false');"),
       "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|false|"},
  };
  for (const TChainCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun r = RunScript(c.Text);
    EXPECT_TRUE(r.Compiled) << r.Message;
    EXPECT_TRUE(r.Ran) << r.Message;
    EXPECT_EQ(r.Out, c.Out);
  }
  // An error inside the chain names its own operator: the last "div" of the line.
  const TRun r = RunScript(
      Main("var i, j: Integer;", "j := 1; i := " + join("j", " div ", "j", 50) + " div i;"));
  EXPECT_FALSE(r.Ran);
  // "j := 1; i := " takes 13 columns and the fifty terms 1 + 49 * 6 = 295, up to column 308. After
  // a space the last div starts at column 310. The divisor i is not assigned before, so it still
  // has its starting value of zero.
  EXPECT_EQ(r.Message, "Runtime Error: Division by zero [line: 4, column: 310]\r\n");
}

// Counts the watch's questions and stops the run at the question StopAt.
class TCountingWatch final : public TScriptRunWatch {
 public:
  int Asked = 0;
  // Zero means that the run is not stopped: Asked is raised before it is compared, so the first
  // question is number 1.
  int StopAt = 0;
  bool KeepRunning(std::string& Why) override {
    if (++Asked != StopAt) return true;
    // The text becomes the message's body, after "Runtime Error: " in a run or "Error: " in a
    // compilation, and the engine adds the position.
    Why = "Stopped by the watch";
    return false;
  }
};

// Two things bring a question: the regular interval of steps, and a host routine's request. The
// two procedures of the script test one each.
TEST(ScriptEngineTest, TheWatchIsAskedDuringARunAndCanStopIt) {
  // Slow asks for the watch to be asked at the next step, as a long host routine does.
  class TSlowNatives final : public TScriptNatives {
   public:
    // The id is ignored because the unit has just one routine.
    void CallNative(int32_t, TScriptCall& Call) override { Call.PollSoon(); }
  };
  TScriptUnit unit;
  unit.Name = "slow";
  unit.Functions.push_back({"Slow", {}, "", 1});
  TSlowNatives natives;
  std::vector<std::string> messages;
  auto program = CompileScript(
      "procedure Loop;\nbegin\n  while true do\n    try\n      while true do;\n    except\n"
      "    end;\nend;\nprocedure Calls;\nvar i: Integer;\nbegin\n  for i := 1 to 10 do Slow;\n"
      "  i := 0;\nend;",
      {&unit}, &natives, nullptr, {}, messages);
  // Ends the test when there is no program, since the calls below go through the pointer.
  ASSERT_TRUE(program) << messages.front();

  // An endless loop stops where it runs, and no except block catches the stop.
  TCountingWatch watch;
  // The third question rather than the first, so that the run is also seen to go on after a yes.
  watch.StopAt = 3;
  std::string message;
  EXPECT_FALSE(program->Call("Loop", message, 0, &watch));
  EXPECT_EQ(message, "Runtime Error: Stopped by the watch [line: 5, column: 7]\r\n");
  // Questions come every kScriptPollSteps steps, and the run ends at the very step of the one that
  // was refused.
  EXPECT_EQ(program->LastSteps(), 3 * kScriptPollSteps);

  // Ten routines that asked for it: ten questions in a run far shorter than the poll interval.
  TCountingWatch calls;
  EXPECT_TRUE(program->Call("Calls", message, 0, &calls)) << message;
  // An exact count: each request brings one question, and the run is too short for the interval to
  // add another.
  EXPECT_EQ(calls.Asked, 10);
  // Without a watch the run is bounded by its steps alone.
  EXPECT_TRUE(program->Call("Calls", message));
}

// Holds one program and one natives object over two calls, unlike RunScript. Count starts at zero
// and becomes 1 and then 2, which shows that a call does not initialise the globals again.
TEST(ScriptEngineTest, GlobalsPersistBetweenCallsAndOnlyParameterlessProceduresAreEntries) {
  TPrintNatives natives;
  const TScriptUnit unit = PrintUnit();
  std::vector<std::string> messages;
  auto program = CompileScript(
      "var Count: Integer;\nprocedure Step; begin Inc(Count); Print(IntToStr(Count)); end;\n"
      "procedure WithArg(x: Integer); begin end;\nfunction F: Integer; begin end;",
      {&unit}, &natives, nullptr, {}, messages);
  ASSERT_TRUE(program) << messages.front();
  // Entry names ignore case, here and in the calls below, as names inside a script do.
  EXPECT_TRUE(program->HasProcedure("STEP"));
  // A routine with a parameter, or one that returns a value, compiles but does not count as an
  // entry.
  EXPECT_FALSE(program->HasProcedure("WithArg"));
  EXPECT_FALSE(program->HasProcedure("F"));
  std::string m;
  EXPECT_TRUE(program->Call("step", m));
  EXPECT_TRUE(program->Call("Step", m));
  EXPECT_EQ(natives.Out, "1|2|");
}

}  // namespace

// A built-in's work on a long text counts like the statements doing it: the watch is asked
// during a run of them, however few statements they are, and the step budget holds.
TEST(ScriptEngineTest, BuiltInsCountTheirWorkOnLongTexts) {
  // Statement is put into the body of a loop whose texts s and u hold a million characters each.
  struct TWorkCase {
    const char* Name;
    std::string Statement;
  };
  // Inputs are chosen so that the work is long. s has no 'b', so Pos has to search all of it, and
  // s and u are equal, so a comparison finds no difference before the end.
  const std::vector<TWorkCase> cases = {
      {"Copy", "i := Length(Copy(s, 2, 999990));"},
      {"Pos", "i := Pos('b', s);"},
      {"UpperCase", "t := UpperCase(s);"},
      {"LowerCase", "t := LowerCase(s);"},
      {"StringOfChar", "t := StringOfChar('b', Length(s));"},
      {"concatenation", "t := s + 'x';"},
      {"comparison", "b := s < u;"},
      {"CompareText", "i := CompareText(s, u);"},
      {"SameText", "b := SameText(s, u);"},
      {"Delete", "t := s; Delete(t, 1, 1);"},
      {"Insert", "t := s; Insert('x', t, 1);"},
      {"QuotedStr", "t := QuotedStr(s);"},
      {"StrToIntDef", "i := StrToIntDef(s, 0);"},
  };
  constexpr int kRounds = 20;
  for (const TWorkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPrintNatives natives;
    const TScriptUnit unit = PrintUnit();
    std::vector<std::string> messages;
    auto program = CompileScript(
        Main("var s, t, u: String; i, k: Integer; b: Boolean;",
             "s := StringOfChar('a', 1000000); u := Copy(s, 1, 1000000);\nfor k := 1 to " +
                 std::to_string(kRounds) + " do begin " + c.Statement + " end;"),
        {&unit}, &natives, nullptr, {}, messages);
    ASSERT_TRUE(program) << messages.front();
    // StopAt stays zero, so this watch counts questions and lets the run finish.
    TCountingWatch watch;
    std::string message;
    EXPECT_TRUE(program->Call("Main", message, 0, &watch)) << message;
    // A megabyte of work a round: the watch had its turn in every round.
    EXPECT_GE(watch.Asked, kRounds);
    // The multiplication comes before the division, so no fraction of a round is lost: the least
    // is twenty million bytes at kScriptWorkBytesPerStep bytes a step.
    EXPECT_GE(program->LastSteps(), kRounds * 1'000'000 / kScriptWorkBytesPerStep);

    // A step budget of a few rounds stops the loop on its statement.
    TScriptLimits limits;
    limits.MaxSteps = 5 * 1'000'000 / kScriptWorkBytesPerStep;
    auto short_ = CompileScript(Main("var s, t, u: String; i, k: Integer; b: Boolean;",
                                     "s := StringOfChar('a', 1000000); u := Copy(s, 1, 1000000);"
                                     "\nwhile true do begin " +
                                         c.Statement + " end;"),
                                {&unit}, &natives, nullptr, limits, messages);
    ASSERT_TRUE(short_);
    // No watch is given, so the step budget is what ends this endless loop.
    EXPECT_FALSE(short_->Call("Main", message));
    // rfind with position 0 tests for a prefix; the number of steps that follows is left open.
    EXPECT_EQ(message.rfind("Runtime Error: Script stopped after", 0), 0u) << message;
    EXPECT_NE(message.find("[line: 5, column: "), std::string::npos) << message;
  }
}

// A constant made of many literals folds in one text: neither every intermediate text kept nor
// time growing with the square of its length.
TEST(ScriptEngineTest, ALongChainOfTextLiteralsFoldsInOneText) {
  // A hundred thousand literals of ten characters make a text of 1000000. Keeping every
  // intermediate result would take about 5 * 10^10 bytes, so the 64 MB limit below is what would
  // reveal it.
  std::string chain = "'0123456789'";
  for (int i = 1; i < 100'000; ++i) chain += " + '0123456789'";
  TScriptLimits limits;
  limits.MaxMemory = 64 << 20;
  const TRun r = RunScript(Main("const C = " + chain + ";\nvar s: String;",
                                "s := " + chain + ";\nPrint(IntToStr(Length(s)) + Copy(C, " +
                                    "999990, 20) + IntToStr(Length(C)));"),
                           "Main", limits);
  EXPECT_TRUE(r.Compiled) << r.Message;
  EXPECT_TRUE(r.Ran) << r.Message;
  // Copy asks for 20 characters from position 999990 but only 11 are left: the 9 that ends one
  // literal and then the last literal whole. The lengths on either side come from the expression
  // in the assignment and from the constant.
  EXPECT_EQ(r.Out,
            "1000000"
            "90123456789"
            "1000000|");
}

// "s := s + piece" appends to the text s holds: building a long text piece by piece takes steps
// (and time) in proportion to its length, whichever form the statement has, while a text held
// elsewhere too keeps its value.
TEST(ScriptEngineTest, ATextBuiltPieceByPieceCostsWhatIsAppended) {
  // 7 MB in 1 KB pieces: charged for every whole result, the copies alone came to about 10^8
  // steps.
  constexpr int kPieces = 7168;
  // Decls stands between the script's globals and Main, so it can declare a routine; Round is the
  // statement that appends one piece.
  struct TAppendCase {
    const char* Name;
    std::string Decls;
    std::string Round;
  };
  // Every form appends the same 1024 bytes a round, so the checks below fit them all. The two
  // pieces are 24 and 1000 characters of p, and the procedure appends through a var parameter
  // instead of naming the global.
  const std::vector<TAppendCase> cases = {
      {"assignment", "", "s := s + p;"},
      {"compound assignment", "", "s += p;"},
      {"two pieces", "", "s := s + Copy(p, 1, 24) + Copy(p, 25, 1000);"},
      {"var parameter", "procedure Put(var x: String; const y: String); begin x := x + y; end;",
       "Put(s, p);"},
  };
  for (const TAppendCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPrintNatives natives;
    const TScriptUnit unit = PrintUnit();
    std::vector<std::string> messages;
    auto program = CompileScript(
        "var s, p: String; k: Integer;\n" + c.Decls +
            "\nprocedure Main;\nbegin\n  p := StringOfChar('x', 1023) + '|';\n  for k := 1 to " +
            std::to_string(kPieces) + " do begin " + c.Round +
            " end;\n  Print(IntToStr(Length(s)) + Copy(s, 1020, 10) + Copy(s, Length(s) - 3, 4));"
            "\nend;",
        {&unit}, &natives, nullptr, {}, messages);
    ASSERT_TRUE(program) << messages.front();
    std::string message;
    ASSERT_TRUE(program->Call("Main", message)) << message;
    // p is 1023 times x and a bar. The ten characters from position 1020 cross the first seam as
    // "xxxx|xxxxx", the last four are "xxx|", and Print adds the final bar. A piece lost, doubled
    // or shifted would change the text or the length.
    EXPECT_EQ(natives.Out, std::to_string(kPieces * 1024) + "xxxx|xxxxxxxx||");
    // A few steps a round and the appended bytes with the moves to larger blocks.
    EXPECT_LT(program->LastSteps(), 10 * kPieces + 4 * kPieces * 1024 / kScriptWorkBytesPerStep);
  }

  // Another holder of the text, the text itself and a piece that changes it: each sees the
  // value the statement had when it began.
  const TRun r = RunScript(
      "var g: String;\nfunction Side: String; begin g := 'changed'; Result := '!'; end;\n" +
      Main("var s, t: String; k: Integer;",
           "for k := 1 to 3 do s := s + IntToStr(k); t := s; s := s + 'x'; Print(t + ' ' + s);"
           "s := s + s; Print(s); g := 'g'; g := g + Side; Print(g);"));
  EXPECT_TRUE(r.Ran) << r.Message;
  // The for loop covers just its first statement, so s is "123" when t takes it, and t keeps that
  // value when x is appended to s. In g + Side the old 'g' is read before Side changes the global,
  // hence "g!" and not "changed!".
  EXPECT_EQ(r.Out, "123 123x|123x123x|g!|");

  // The text's room counts in memory: it cannot grow past the cap piece by piece.
  TScriptLimits limits;
  // Room for fewer than 8192 pieces of 1 KB, so the endless loop meets this limit soon.
  limits.MaxMemory = 8 << 20;
  const TRun big =
      RunScript(Main("var s, p: String;", "p := StringOfChar('x', 1024); while true do s += p;"),
                "Main", limits);
  EXPECT_FALSE(big.Ran);
  EXPECT_EQ(big.Message.rfind("Runtime Error: Script memory limit exceeded", 0), 0u) << big.Message;
}

// Compiling is watched as a run is: a long source and slow constants let the watch repaint and
// stop the compilation, and the step budget folding may exhaust ends it too, each with one
// message.
TEST(ScriptEngineTest, TheWatchAndTheStepsBoundACompilation) {
  const TScriptUnit unit = PrintUnit();
  std::string folded =
      "const Big = StringOfChar('a', 1000000);\nprocedure Main;\nvar i: Integer;\nbegin\n";
  // Both arguments are constant, so each line is a comparison of a million characters done while
  // compiling. That is a lot of work for a short source.
  for (int k = 0; k < 400; ++k) folded += "  i := CompareText(Big, Big);\n";
  folded += "end;\n";
  std::string tokens = "procedure Main;\nvar i: Integer;\nbegin\n  i := 0";
  // i is a variable, so the sum cannot be folded; here the time goes into reading a long
  // expression.
  for (int k = 0; k < 100'000; ++k) tokens += " + i";
  tokens += ";\nend;\n";
  struct TCompileCase {
    const char* Name;
    // A reference, not a copy: it must be bound to a named string that outlives the list, as
    // folded and tokens do.
    const std::string& Text;
    int StopAt;
    std::string Message;
  };
  const std::vector<TCompileCase> cases = {
      {"constants folded", folded, 10, "Error: Stopped by the watch [line: 1"},
      {"a long expression read", tokens, 5, "Error: Stopped by the watch [line: 4, column: "},
  };
  for (const TCompileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCountingWatch watch;
    watch.StopAt = c.StopAt;
    std::vector<std::string> messages;
    EXPECT_FALSE(CompileScript(c.Text, {&unit}, nullptr, nullptr, {}, messages, &watch));
    // The stop ends the compilation for good: no further message follows, although other errors
    // are gathered up to fifty.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(c.Message, 0), 0u) << messages[0];
    // Once refused, the watch is not asked again.
    EXPECT_EQ(watch.Asked, c.StopAt);
  }
  // Without a watch the folding's steps are the bound: one message where they ran out.
  TScriptLimits limits;
  // Steps for twenty million bytes of work, while the 400 comparisons need at least 400 million,
  // so the budget runs out during the folding.
  limits.MaxSteps = 20 * 1'000'000 / kScriptWorkBytesPerStep;
  std::vector<std::string> messages;
  EXPECT_FALSE(CompileScript(folded, {&unit}, nullptr, nullptr, limits, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Error: Script stopped after", 0), 0u) << messages[0];
}
