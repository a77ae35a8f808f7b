// The compiler: parses a script into the node tree of script_node_types.h, checking types as it
// goes, and readies the globals.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/ascii_text.h"
#include "script/script_builtins.h"
#include "script/script_engine.h"
#include "script/script_lexer.h"
#include "script/script_node_types.h"

namespace vxscript {

namespace {

// What parsing an expression yields: its node, its static type and what may be done with it.
// LValue allows assignment and passing as a var argument; IsConst means the node can be evaluated
// during compilation with FFold. The type is known as soon as the node is made, so type errors are
// given while parsing, with no later pass.
struct TExprRes {
  TNode* N = nullptr;
  const TType* T = nullptr;
  bool LValue = false;
  bool IsConst = false;
  // Height of the node tree as counted by Binary, which adds one to the deeper operand. It decides
  // when ChainOn starts a chain and when Binary gives up; Fold sets it back to 1.
  int32_t Depth = 1;
};

// A declared name. Kind tells which of the other fields count: a Var uses Type, Slot, Level, IsRef
// and ReadOnly, a Const uses Type and Const, and a Type uses Type. A Routine, Class or NativeFunc
// uses the pointer of its own kind, and its Type stays null.
struct TSymbol {
  enum class K : uint8_t { Var, Const, Type, Routine, Class, NativeFunc } Kind = K::Var;
  const TType* Type = nullptr;
  // Index into FP.GlobalTypes for a variable of level 0, otherwise into the Slots of the routine
  // that declared it. The number means nothing without Level.
  int32_t Slot = 0;
  // Nesting level of the declaring routine, 0 for globals. VarNode subtracts it from the level of
  // the code that uses the name to learn how many frames to climb.
  int32_t Level = 0;
  bool IsRef = false;
  bool ReadOnly = false;
  const TValue* Const = nullptr;
  TRoutine* Routine = nullptr;
  const TClassInfo* Class = nullptr;
  const TMethodInfo* Native = nullptr;
};

// The names of one routine, of the exception handlers of one try, or of the program. Keys are
// lower case. Scopes of routines and handlers are local variables of the parsing functions, so
// FScope must be set back before such a function is left.
struct TScope {
  std::unordered_map<std::string, TSymbol> Names;
  TScope* Parent = nullptr;
};

// A designator not yet read: a property of an object or a character of a string.
struct TDesig {
  // Value is ready in V. Property and StrChar stay open because the parser can't tell yet whether
  // the text reads or writes them: ReadDesig turns them into a read, ParseAssignOrCall into a
  // setter call or a character assignment.
  enum class K : uint8_t { Value, Property, StrChar } Kind = K::Value;
  TExprRes V;
  TNode* Obj = nullptr;
  const TClassInfo* Class = nullptr;
  const TPropertyInfo* Prop = nullptr;
  std::vector<TExprRes> Index;
  TExprRes Str, Idx;
  // Set when the designator ended in a call. ParseAssignOrCall accepts an expression as a whole
  // statement only with this flag, so "Foo;" may stand alone while "x;" may not.
  bool WasCall = false;
};

// A recursive descent parser that builds nodes directly from tokens. The calls have a fixed order:
// DeclareBasics first, since units look up the basic types; then DeclareUnit for each unit; then
// CompileProgram; and ReadyGlobals last, when there were no errors. Types, constants, routines and
// nodes are stored in FP and outlive the compiler.
class TCompiler {
 public:
  TCompiler(TProgramData& P, std::string_view Text, TScriptIncludes* Includes,
            TScriptRunWatch* Watch, std::vector<std::string>& Messages)
      : FP(P),
        FLex(Text, Includes, P.Limits, P.FileNames),
        FFold(P, P.Limits),
        FMessages(Messages) {
    // Folding shares the caller's watch, so a long constant calculation can be stopped just like
    // long reading.
    FFold.Watch = Watch;
  }

  void DeclareBasics();
  void DeclareUnit(const TScriptUnit& U);
  void CompileProgram();
  void ReadyGlobals();
  // Messages of errors the compiler read on after.
  int32_t ErrorCount() const { return FErrors; }

 private:
  TProgramData& FP;
  TLexer FLex;
  // Evaluates constant expressions; its steps and its watch bound the whole compilation.
  TExec FFold;
  // Tokens read since the watch was last asked.
  int32_t FTokens = 0;
  std::vector<std::string>& FMessages;
  int32_t FErrors = 0;
  TToken FTok;
  TToken FPeek;
  bool FHasPeek = false;
  TScope FGlobal;
  // The innermost scope, where Declare adds names. It points into this object at first, so a
  // copied compiler would go on using the scope of the first one.
  TScope* FScope = &FGlobal;
  TRoutine* FRoutine = nullptr;  // null at the top level
  // Level of the code being parsed: 0 at the top, 1 in a routine, 2 in a routine inside that one.
  // AddVariable, VarNode and CallRoutine rely on it matching FRoutine.
  int32_t FLevel = 0;
  int32_t FNesting = 0;
  // Loops open around the current statement within the current routine; "break" and "continue" are
  // refused at 0.
  int32_t FLoops = 0;
  // The arena's top when the current simple expression began.
  TArena::TMark FSimpleStart;

  const TType* FInt = nullptr;
  const TType* FFloat = nullptr;
  const TType* FBool = nullptr;
  const TType* FStr = nullptr;
  const TType* FObj = nullptr;
  const TType* FNil = nullptr;
  const TType* FVoid = nullptr;
  const TClassInfo* FException = nullptr;

  // ---- Tokens ----
  void Advance() {
    // A long source is read at the pace of a run: the window repaints, the clock is read.
    constexpr int32_t kTokensPerPoll = 4096;
    // Without a watch nothing is counted. With one, Check runs on each 4096th token and may throw,
    // in which case the current token has not been replaced yet.
    if (FFold.Watch && ++FTokens >= kTokensPerPoll) {
      FTokens = 0;
      FFold.Check(&FTok.Pos);
    }
    // A token read ahead by Peek must be used before the lexer is asked again, or it would be
    // lost.
    if (FHasPeek) {
      FTok = std::move(FPeek);
      FHasPeek = false;
    } else {
      FTok = FLex.Next();
    }
  }
  // The token after the current one.
  const TToken& Peek() {
    // Looks at most one token ahead: repeated calls return the same token until Advance takes it.
    // The declaration sections need this to tell a further declaration from the start of something
    // else.
    if (!FHasPeek) {
      FPeek = FLex.Next();
      FHasPeek = true;
    }
    return FPeek;
  }
  bool PeekSym(std::string_view S) {
    const TToken& t = Peek();
    return t.Kind == TTok::Symbol && t.Text == S;
  }
  bool IsSym(std::string_view S) const { return FTok.Kind == TTok::Symbol && FTok.Text == S; }
  bool IsKw(std::string_view S) const { return FTok.Kind == TTok::Keyword && FTok.Text == S; }
  [[noreturn]] void Error(const std::string& M) const { throw TCompileError{M, FTok.Pos}; }
  [[noreturn]] void ErrorAt(const std::string& M, const TPos& Pos) const {
    throw TCompileError{M, Pos};
  }
  std::string Shown() const {
    if (FTok.Kind == TTok::End) return "end of file";
    return "\"" + FTok.Text + "\"";
  }
  void ExpectSym(std::string_view S) {
    if (!IsSym(S)) Error("\"" + std::string(S) + "\" expected, " + Shown() + " found");
    Advance();
  }
  void ExpectKw(std::string_view S) {
    if (!IsKw(S)) Error("\"" + std::string(S) + "\" expected, " + Shown() + " found");
    Advance();
  }
  TToken ExpectIdent() {
    if (FTok.Kind != TTok::Ident) Error("Name expected, " + Shown() + " found");
    TToken t = FTok;
    Advance();
    return t;
  }

  // Counts recursion of the parsing functions for as long as it lives, so that deeply nested
  // source ends in an error instead of exhausting the stack. When the constructor throws, the
  // destructor does not run and the count stays raised; the error is fatal, so no parsing follows.
  struct TNest {
    TCompiler& C;
    explicit TNest(TCompiler& Comp) : C(Comp) {
      if (++C.FNesting > C.FP.Limits.MaxNesting)
        throw TCompileError{"Nesting too deep", C.FTok.Pos, true};
    }
    ~TNest() { --C.FNesting; }
    TNest(const TNest&) = delete;
    TNest& operator=(const TNest&) = delete;
  };

  // ---- Types and symbols ----
  TType* NewType(TKind K, std::string Name) {
    // The vector holds the types through unique_ptr, so the pointers kept in symbols, nodes and
    // other types stay valid while it grows.
    FP.Types.push_back(std::make_unique<TType>());
    TType* t = FP.Types.back().get();
    t->Kind = K;
    t->Name = std::move(Name);
    return t;
  }
  template <class T, class... A>
  T* New(const TPos& Pos, A&&... Args) {
    // Nodes live in the program's arena and are not freed one by one. Each gets the position that
    // a message about it will show.
    T* n = FP.Arena.New<T>(std::forward<A>(Args)...);
    n->Pos = Pos;
    return n;
  }
  TNode** Nodes(const std::vector<TNode*>& V) { return FP.Arena.Array(V); }
  const TValue* Keep(TValue V) {
    // The returned pointer stays valid when the vector grows, since each value has its own
    // allocation. The order of the entries matters too: AppendConstantText searches the last two.
    FP.Constants.push_back(std::make_unique<TValue>(std::move(V)));
    return FP.Constants.back().get();
  }
  const TSymbol* Lookup(const std::string& Lower) const {
    // Searches from the innermost scope outwards, so an inner name hides an outer one. The pointer
    // points into the map; adding further names does not move it, but the end of the scope does
    // away with it.
    for (const TScope* s = FScope; s; s = s->Parent) {
      const auto it = s->Names.find(Lower);
      if (it != s->Names.end()) return &it->second;
    }
    return nullptr;
  }
  void Declare(const std::string& Lower, const TSymbol& S, const TPos& Pos) {
    // Looks at the current scope alone: a local may reuse the name of a global or of an enclosing
    // routine's variable, but not one of its own scope.
    if (FScope->Names.count(Lower)) ErrorAt("Name \"" + Lower + "\" already declared", Pos);
    FScope->Names.emplace(Lower, S);
  }
  const TType* FindType(const std::string& Name) const {
    // Takes the name in any letter case. The lookup stops at the nearest symbol, so a variable
    // named like an outer type hides the type, and null is returned.
    const TSymbol* s = Lookup(LowerAsciiText(Name));
    if (s && s->Kind == TSymbol::K::Type) return s->Type;
    if (s && s->Kind == TSymbol::K::Class) return s->Class->Type;
    return nullptr;
  }
  // A new variable of the current routine (or a global).
  TSymbol AddVariable(const TType* T) {
    // Reserves a slot without giving it a name; the caller declares the symbol. Slots are appended
    // and not reused: in a function with two parameters they hold 0 and 1, the result holds 2 and
    // the first local gets 3.
    TSymbol s;
    s.Kind = TSymbol::K::Var;
    s.Type = T;
    s.Level = FLevel;
    if (FLevel == 0) {
      s.Slot = static_cast<int32_t>(FP.GlobalTypes.size());
      FP.GlobalTypes.push_back(T);
    } else {
      s.Slot = static_cast<int32_t>(FRoutine->Slots.size());
      FRoutine->Slots.push_back(T);
    }
    return s;
  }
  TNode* VarNode(const TSymbol& S, const TPos& Pos) {
    if (S.Level == 0) return New<TGlobalVar>(Pos, S.Slot);
    // Frames to climb from the running code to the one that owns the variable. A variable of a
    // level 1 routine used in a level 3 routine gives 3 - 1 = 2; a routine's own variable gives 0.
    const int32_t hops = FLevel - S.Level;
    if (S.IsRef) return New<TRefVar>(Pos, S.Slot, hops);
    return New<TLocalVar>(Pos, S.Slot, hops);
  }

  // Arrays are compared by structure: two separately written "array[1..3] of Integer" match, while
  // [1..3] and [0..2] do not. Records match only as the very same type object, even when their
  // fields are alike.
  static bool SameType(const TType* A, const TType* B) {
    if (A == B) return true;
    if (!A || !B || A->Kind != B->Kind) return false;
    switch (A->Kind) {
      case TKind::StaticArray:
        return A->Low == B->Low && A->High == B->High && SameType(A->Elem, B->Elem);
      case TKind::DynArray:
        return SameType(A->Elem, B->Elem);
      case TKind::Object:
        // TObject and nil both have a null Class, so the IsNil tests are what keeps nil from
        // passing as a TObject here. Coerce lets nil through by a rule of its own.
        return A->Class == B->Class && !A->IsNil && !B->IsNil;
      case TKind::Record:
        return false;
      default:
        return true;
    }
  }
  // Static arrays and records behave as values: the assignment nodes are told to copy them, since
  // otherwise two variables could share one content. Dynamic arrays are not in this group.
  static bool NeedsCopy(const TType* T) {
    return T->Kind == TKind::StaticArray || T->Kind == TKind::Record;
  }
  static bool IsNumeric(const TType* T) {
    return T->Kind == TKind::Integer || T->Kind == TKind::Float;
  }

  // The expression converted for a place of type To, or a compile error.
  TNode* Coerce(const TExprRes& E, const TType* To, const TPos& Pos) {
    const TType* from = E.T;
    // Comes first so that a procedure used as a value gets this message rather than one about
    // incompatible types.
    if (from->Kind == TKind::Void) ErrorAt("Expression has no value", Pos);
    if (SameType(from, To)) return E.N;
    // The only implicit change between number types is Integer to Float. A constant is converted
    // at once, so 3 given for a Float becomes the literal 3.0 and can still be evaluated during
    // compilation; other values get a conversion node.
    if (To->Kind == TKind::Float && from->Kind == TKind::Integer) {
      if (E.IsConst) return New<TFloatLit>(Pos, static_cast<double>(E.N->EvalInt(FFold)));
      return New<TIntToFloat>(Pos, E.N);
    }
    if (To->Kind == TKind::Object) {
      // nil fits any object type, and any object fits TObject, which has no Class. An object of
      // one class does not fit a variable of another class; that takes a cast.
      if (from->Kind == TKind::Object && (from->IsNil || !To->Class)) return E.N;
      // Scripts hand numbers to TObject parameters (TList keeps handles as numbers).
      if (from->Kind == TKind::Integer && !To->Class) return New<TRetag>(Pos, E.N, TKind::Object);
    }
    ErrorAt("Incompatible types: \"" + To->Name + "\" expected, \"" + from->Name + "\" found", Pos);
  }

  // A constant expression whose evaluation failed (a conversion of a text that is no number, a
  // division by zero) is no syntax error: the message says what failed.
  [[noreturn]] void ConstantFailed(const TRunError& E, const TPos& Pos) const {
    // A limit or the watch ends the compilation as it ends a run.
    if (E.Fatal) {
      TRunError e = E;
      TExec::Locate(e, Pos);
      throw e;
    }
    // The new error carries the position of the constant, so that the statement list which catches
    // it can name the place and read on.
    TRunError e;
    e.Message = "Constant expression failed: " + E.Message;
    e.Pos = Pos;
    e.HasPos = true;
    throw e;
  }
  // Replaces a constant expression by the literal of its value. In "2 * 3 + 1" the product is
  // folded to 6 first and the sum then to 7, so one literal is left. Anything not constant comes
  // back unchanged.
  TExprRes Fold(TExprRes R) {
    if (!R.IsConst) return R;
    TValue v;
    try {
      v = R.N->Eval(FFold);
    } catch (const TRunError& e) {
      ConstantFailed(e, R.N->Pos);
    }
    R.N = Literal(v, R.T, R.N->Pos);
    // A literal nests nothing, however long the constant expression was.
    R.Depth = 1;
    return R;
  }
  // 'a' + 'b' + 'c' + ... folds from the left: when A is the text the last fold made and
  // nothing else holds it, B is appended to it in place. A long chain of literals then costs
  // its one text rather than every intermediate one, each kept and charged.
  bool AppendConstantText(TExprRes& A, const TExprRes& B) {
    // Appends B's text to the node of A and returns true, or returns false without changing
    // anything so that Binary makes an ordinary concatenation. After true, B.N must not be used
    // again, because its value may have been removed.
    auto* a = dynamic_cast<TConstNode*>(A.N);
    auto* b = dynamic_cast<TConstNode*>(B.N);
    if (!a || !b) return false;
    // A's text was kept just before B's literal.
    TValue* kept = nullptr;
    // For 'a' + 'b' + 'c' the first fold keeps "ab", then the literal 'c' is kept after it, so A's
    // value is second from the end. Looking at two entries is enough for that and keeps the cost
    // the same however many constants the program has.
    for (size_t i = FP.Constants.size(), n = 0; i-- > 0 && n < 2; ++n)
      if (FP.Constants[i].get() == a->Value()) kept = FP.Constants[i].get();
    if (!kept) return false;
    // A use count of 1 shows that no other value would see the change. Texts made by ConstOf have
    // a null Mem, so the first two literals of a chain fail this test and are joined into a new
    // text, which the later ones then extend.
    TValue& text = *kept;
    // A named constant's text is shared with its name; a literal's is no folded one.
    if (!text.P || text.P.use_count() != 1 || text.P->Mem != &FP.Mem) return false;
    const std::string& tail = b->Value()->Str();
    std::string& str = text.P->Str;
    const size_t need = str.size() + tail.size();
    if (need > str.capacity()) {
      // Doubling keeps the whole chain linear; the room is charged before it is taken.
      const size_t room = std::max(need, 2 * str.capacity());
      const auto grown = static_cast<int64_t>(room - str.capacity());
      try {
        // Work and memory are asked for before the string is touched, so a refusal leaves A's text
        // as it was.
        FFold.Work(static_cast<int64_t>(need));
        FP.Mem.Charge(grown);
      } catch (const TRunError& e) {
        ConstantFailed(e, B.N->Pos);
      }
      // The box's own tally must rise with the program's budget, so that the two agree about how
      // much this text holds.
      text.P->Charged += grown;
      str.reserve(room);
    }
    str += tail;
    // B's literal was the last kept and goes with its node, so that A's text stays next to the
    // end for the literal after it.
    if (FP.Constants.back().get() == b->Value() && FP.Constants.back().get() != kept)
      FP.Constants.pop_back();
    A.Depth = 1;
    return true;
  }
  // Integer, Float and Boolean values are stored in the node itself. Other kinds, such as String,
  // are kept in FP.Constants because their node refers to the value by pointer.
  TNode* Literal(const TValue& V, const TType* T, const TPos& Pos) {
    switch (T->Kind) {
      case TKind::Integer:
        return New<TIntLit>(Pos, V.I);
      case TKind::Float:
        return New<TFloatLit>(Pos, V.F);
      case TKind::Boolean:
        return New<TBoolLit>(Pos, V.B);
      default:
        return New<TConstNode>(Pos, Keep(V));
    }
  }
  TExprRes ConstOf(const TToken& Tok) {
    TExprRes r;
    r.IsConst = true;
    if (Tok.Kind == TTok::IntLit) {
      // The token holds a wider number than an Integer can. 2147483647 passes and 2147483648 is
      // refused; ParseFactor deals with a minus sign in front before getting here.
      if (Tok.Int > INT32_MAX) ErrorAt("Integer constant out of range", Tok.Pos);
      r.N = New<TIntLit>(Tok.Pos, static_cast<int32_t>(Tok.Int));
      r.T = FInt;
    } else if (Tok.Kind == TTok::FloatLit) {
      r.N = New<TFloatLit>(Tok.Pos, Tok.Float);
      r.T = FFloat;
    } else {
      TValue v;
      v.K = TKind::String;
      // An empty text has no box, so code that looks into P must check for null first, as
      // AppendConstantText does.
      if (!Tok.Text.empty()) {
        v.P = std::make_shared<TBox>(nullptr, 0);
        v.P->Str = Tok.Text;
      }
      r.N = New<TConstNode>(Tok.Pos, Keep(v));
      r.T = FStr;
    }
    return r;
  }

  // ---- Expressions ----
  TExprRes ParseExpr();
  TExprRes ParseSimple();
  TExprRes ParseTerm();
  TExprRes ParseFactor();
  TExprRes Binary(const std::string& Op, TExprRes A, TExprRes B, const TPos& Pos);
  // A run of operators of one precedence, once the tree it makes is this deep, goes on as one
  // flat chain node, so that a sum of thousands of terms is not "too deeply nested".
  static constexpr int32_t kChainFrom = 16;
  // Operands gathered for one chain node: Head is the tree built before the chain began, Items are
  // the operators with their right operands in source order. Kind is the type of each intermediate
  // result and stays the same for the whole chain.
  struct TChain {
    TExprRes Head;
    TKind Kind = TKind::Void;  // Void: no chain yet
    std::vector<TChainItem> Items;
    int32_t Depth = 1;  // the deepest operand's
  };
  // True when "A Op B" goes on (or starts) Chain; B is then its next item.
  bool ChainOn(TChain& Chain, const TExprRes& A, const std::string& Op, const TExprRes& B,
               const TPos& Pos);
  // The chain's node, or A when no chain was started.
  TExprRes EndChain(TChain& Chain, const TExprRes& A);
  TDesig ParseDesignator();
  TExprRes ReadDesig(TDesig D, const TPos& Pos);
  std::vector<TExprRes> ParseArgs();
  TExprRes CallRoutine(TRoutine* R, std::vector<TExprRes> Args, const TPos& Pos);
  TExprRes CallNative(const TMethodInfo* M, const TClassInfo* C, TNode* Self,
                      std::vector<TExprRes> Args, const TPos& Pos);
  std::vector<TNode*> BindArgs(const std::vector<TParamInfo>& Params, std::vector<TExprRes>& Args,
                               const std::string& Name, const TPos& Pos);
  TExprRes CallBuiltin(const std::string& Lower, std::vector<TExprRes> Args, const TPos& Pos);
  void Selectors(TDesig& D);
  void Member(TDesig& D, const TPos& Pos);
  TExprRes ConstExpr(const TType* Want);

  // ---- Declarations and statements ----
  const TType* ParseType(bool AllowRecord);
  // The initialisers' assignments, in order.
  std::vector<TNode*> ParseVarSection(bool Inline);
  void ParseConstSection(bool Inline);
  void ParseTypeSection();
  void ParseRoutine();
  void ParseParams(TRoutine& R, std::vector<std::string>& Names);
  TNode* ParseStatement();
  TNode* ParseStatementList(std::initializer_list<std::string_view> Ends);

  // ---- Reading on after an error ----
  // What a statement may leave changed when an error leaves it half read.
  struct TParseState {
    // Just pointers and counters are saved. Names declared and slots added by a statement that
    // fails later stay in place.
    TScope* Scope;
    TRoutine* Routine;
    int32_t Level, Loops, Nesting;
    TPos Pos;
  };
  // Must be taken before the first token of the statement is read: SkipStatement compares the
  // saved position with the current one to see whether anything was consumed.
  TParseState SaveState() const { return {FScope, FRoutine, FLevel, FLoops, FNesting, FTok.Pos}; }
  // Keeps the message and puts the compiler back where the statement began; rethrows when the
  // compiler cannot read on.
  void Recover(const TParseState& S, const std::string& Message);
  // Skips the rest of a statement that failed: past its ";" or up to the end of the enclosing
  // list (one of Ends) or the next declaration.
  void SkipStatement(std::initializer_list<std::string_view> Ends, const TPos& Start,
                     bool TopLevel);
  TNode* ParseBlockBody();
  TNode* ParseAssignOrCall();
  // "s := s + a + ...": the statement that appends the pieces to s; null for another value.
  TNode* AppendTo(TNode* Target, TNode* Value, const TPos& Pos);
  TNode* ParseIf();
  TNode* ParseWhile();
  TNode* ParseRepeat();
  TNode* ParseFor();
  TNode* ParseCase();
  TNode* ParseTry();
  TNode* ParseRaise();
  TNode* ParseExit();
  bool IsDeclStart() const {
    return IsKw("var") || IsKw("const") || IsKw("type") || IsKw("procedure") || IsKw("function");
  }
  // A declaration section; the initialisers of local variables go to Inits.
  void ParseDeclaration(std::vector<TNode*>& Inits) {
    // At the top level ParseVarSection returns an empty list, because it puts the initialisers
    // into FP.GlobalInits itself.
    if (IsKw("var")) {
      for (TNode* n : ParseVarSection(false)) Inits.push_back(n);
      return;
    }
    if (IsKw("const")) return ParseConstSection(false);
    if (IsKw("type")) return ParseTypeSection();
    ParseRoutine();
  }
  TSymbol ResultSymbol() const;
};

// ---- Setup ----

void TCompiler::DeclareBasics() {
  // Aliases share the one type object: Byte and Int64 are Integer itself, with no range of their
  // own, and Char is String. They are entered as written, so they must be given in lower case.
  const auto basic = [&](TKind K, const char* Name, std::initializer_list<const char*> Aliases) {
    TType* t = NewType(K, Name);
    TSymbol s;
    s.Kind = TSymbol::K::Type;
    s.Type = t;
    FGlobal.Names.emplace(LowerAsciiText(Name), s);
    for (const char* a : Aliases) FGlobal.Names.emplace(a, s);
    return t;
  };
  FInt = basic(TKind::Integer, "Integer", {"cardinal", "longint", "int64", "byte", "word"});
  FFloat = basic(TKind::Float, "Float", {"real", "double", "single", "extended"});
  FBool = basic(TKind::Boolean, "Boolean", {});
  FStr = basic(TKind::String, "String", {"char", "ansistring"});
  FObj = basic(TKind::Object, "TObject", {});
  // nil gets its own type so that Coerce can accept it for any class. Neither this type nor the
  // "no value" type of procedures is entered as a name, so a script can't declare a variable of
  // them.
  TType* nil = NewType(TKind::Object, "nil");
  nil->IsNil = true;
  FNil = nil;
  FVoid = NewType(TKind::Void, "no value");

  // Exception is built in by hand. Class and type point at each other: expressions carry the type,
  // and member lookup goes from there to the class. IsException sends Create and Message to nodes
  // of their own, as this class has no method list.
  FP.Classes.push_back(std::make_unique<TClassInfo>());
  TClassInfo* exc = FP.Classes.back().get();
  exc->Name = "Exception";
  exc->IsException = true;
  TType* et = NewType(TKind::Object, "Exception");
  et->Class = exc;
  exc->Type = et;
  FException = exc;
  TSymbol s;
  s.Kind = TSymbol::K::Class;
  s.Class = exc;
  FGlobal.Names.emplace("exception", s);
}

// Enters a unit's names in an order that lets them refer to each other: first its classes as bare
// names, then arrays, then the members, whose types may be any class or array of the unit, and
// functions last. A name already present in the global scope, say from an earlier unit, is
// replaced.
void TCompiler::DeclareUnit(const TScriptUnit& U) {
  const TPos none{};
  const auto typeOf = [&](const std::string& Name) -> const TType* {
    const TType* t = FindType(Name);
    if (!t) ErrorAt("Unit \"" + U.Name + "\": unknown type \"" + Name + "\"", none);
    return t;
  };
  const auto params = [&](const std::vector<TScriptParam>& In) {
    std::vector<TParamInfo> out;
    for (const TScriptParam& p : In) {
      TParamInfo i;
      i.Name = p.Name;
      i.Type = typeOf(p.Type);
      i.IsVar = p.IsVar;
      if (p.HasDefault) {
        TValue v;
        // Defaults come as text and are converted here once. A number that can't be read is an
        // error; for a Boolean any text other than "true" gives false. For other kinds, such as
        // objects, the text is not looked at and the value keeps its initial content.
        v.K = i.Type->Kind;
        if (i.Type->Kind == TKind::Integer) {
          if (!ParseIntText(p.Default, v.I)) ErrorAt("Bad default \"" + p.Default + "\"", none);
        } else if (i.Type->Kind == TKind::Float) {
          if (!ParseFloatText(p.Default, v.F)) ErrorAt("Bad default \"" + p.Default + "\"", none);
        } else if (i.Type->Kind == TKind::Boolean) {
          v.B = SameTextAscii(p.Default, "true");
        } else if (i.Type->Kind == TKind::String && !p.Default.empty()) {
          v.P = std::make_shared<TBox>(nullptr, 0);
          v.P->Str = p.Default;
        }
        i.Default = Keep(v);
      }
      out.push_back(std::move(i));
    }
    return out;
  };
  const auto method = [&](const TScriptMethodDecl& D) {
    auto m = std::make_unique<TMethodInfo>();
    m->Name = D.Name;
    m->Params = params(D.Params);
    // A null Result marks a procedure; CallNative turns it into the "no value" type.
    m->Result = D.ResultType.empty() ? nullptr : typeOf(D.ResultType);
    m->Id = D.Id;
    m->Kind = D.Kind;
    return m;
  };
  // Holds the new classes in the order of U.Classes, so that the second pass can fill the class at
  // the same index.
  std::vector<TClassInfo*> classes;
  for (const TScriptClassDecl& c : U.Classes) {
    FP.Classes.push_back(std::make_unique<TClassInfo>());
    TClassInfo* info = FP.Classes.back().get();
    info->Name = c.Name;
    TType* t = NewType(TKind::Object, c.Name);
    t->Class = info;
    info->Type = t;
    TSymbol s;
    s.Kind = TSymbol::K::Class;
    s.Class = info;
    FGlobal.Names[LowerAsciiText(c.Name)] = s;
    classes.push_back(info);
  }
  for (const TScriptArrayDecl& a : U.Arrays) {
    TType* t = NewType(TKind::StaticArray, a.Name);
    t->Elem = typeOf(a.ElementType);
    t->Low = a.Low;
    t->High = a.High;
    TSymbol s;
    s.Kind = TSymbol::K::Type;
    s.Type = t;
    FGlobal.Names[LowerAsciiText(a.Name)] = s;
  }
  for (size_t k = 0; k < U.Classes.size(); ++k) {
    TClassInfo* info = classes[k];
    // The methods must be complete before the properties, since accessors are given by name and
    // looked up among them.
    for (const TScriptMethodDecl& m : U.Classes[k].Methods) info->Methods.push_back(method(m));
    for (const TScriptPropertyDecl& p : U.Classes[k].Properties) {
      auto prop = std::make_unique<TPropertyInfo>();
      prop->Name = p.Name;
      prop->Index = params(p.IndexParams);
      prop->Type = typeOf(p.Type);
      if (!p.Getter.empty()) prop->Getter = info->FindMethod(LowerAsciiText(p.Getter));
      if (!p.Setter.empty()) prop->Setter = info->FindMethod(LowerAsciiText(p.Setter));
      // An accessor left empty is allowed and makes the property read-only or write-only; one that
      // is named but not found is an error.
      if ((!p.Getter.empty() && !prop->Getter) || (!p.Setter.empty() && !prop->Setter))
        ErrorAt("Property \"" + p.Name + "\": accessor not declared", none);
      if (p.IsDefault) info->DefaultProperty = prop.get();
      info->Properties.push_back(std::move(prop));
    }
  }
  // Functions are held by the unit's first class list entry holder: a class-less list.
  FP.Classes.push_back(std::make_unique<TClassInfo>());
  TClassInfo* funcs = FP.Classes.back().get();
  // This class is not entered as a name. It merely owns the method records, and scripts reach each
  // function through a symbol of its own.
  funcs->Name = U.Name;
  for (const TScriptMethodDecl& f : U.Functions) {
    funcs->Methods.push_back(method(f));
    TSymbol s;
    s.Kind = TSymbol::K::NativeFunc;
    s.Native = funcs->Methods.back().get();
    FGlobal.Names[LowerAsciiText(f.Name)] = s;
  }
}

void TCompiler::ReadyGlobals() {
  // Each global gets the default of its type before any initialiser runs, so an initialiser that
  // reads a later global finds a valid default value. The initialisers then run in source order.
  FP.Globals.clear();
  FP.Globals.reserve(FP.GlobalTypes.size());
  for (const TType* t : FP.GlobalTypes) FP.Globals.push_back(FFold.Default(t));
  // The initialisers run in an executor of their own, with the script's limits but apart from the
  // steps spent on folding constants. It shares the watch, so they can be stopped too.
  TExec x(FP, FP.Limits);
  x.Watch = FFold.Watch;
  for (TNode* init : FP.GlobalInits) init->Exec(x);
}

// ---- Expressions ----

TExprRes TCompiler::ParseExpr() {
  // Comparisons bind loosest and group from the left: "a = b = c" compares the result of "a = b"
  // with c, which type checks only when c is Boolean.
  TNest nest(*this);
  TExprRes a = ParseSimple();
  while (FTok.Kind == TTok::Symbol &&
         (FTok.Text == "=" || FTok.Text == "<>" || FTok.Text == "<" || FTok.Text == ">" ||
          FTok.Text == "<=" || FTok.Text == ">=")) {
    const std::string op = FTok.Text;
    const TPos pos = FTok.Pos;
    Advance();
    a = Binary(op, a, ParseSimple(), pos);
  }
  return a;
}

TExprRes TCompiler::ParseSimple() {
  // Remembers where the nodes of this expression begin, so that Binary can take back two leaves it
  // has just replaced. It must be set before the first term is read.
  FSimpleStart = FP.Arena.Mark();
  TExprRes a = ParseTerm();
  TChain chain;
  for (;;) {
    std::string op;
    if (IsSym("+") || IsSym("-"))
      op = FTok.Text;
    else if (IsKw("or") || IsKw("xor"))
      op = FTok.Text;
    else
      return EndChain(chain, a);
    const TPos pos = FTok.Pos;
    Advance();
    const TExprRes b = ParseTerm();
    // While a chain takes operands, a is left alone, because it is already the chain's head.
    if (ChainOn(chain, a, op, b, pos)) continue;
    // The chain can't take this operator, so what it has gathered becomes one node and serves as
    // the left operand. With no chain open, EndChain just hands a back.
    a = Binary(op, EndChain(chain, a), b, pos);
  }
}

// "and" has the rank of "*", and so binds tighter than a comparison. "a > 0 and b > 0" is read as
// a > (0 and b) > 0, which fails on the types; scripts must write "(a > 0) and (b > 0)".
TExprRes TCompiler::ParseTerm() {
  TExprRes a = ParseFactor();
  TChain chain;
  for (;;) {
    std::string op;
    if (IsSym("*") || IsSym("/"))
      op = FTok.Text;
    else if (IsKw("div") || IsKw("mod") || IsKw("and") || IsKw("shl") || IsKw("shr"))
      op = FTok.Text;
    else
      return EndChain(chain, a);
    const TPos pos = FTok.Pos;
    Advance();
    const TExprRes b = ParseFactor();
    if (ChainOn(chain, a, op, b, pos)) continue;
    a = Binary(op, EndChain(chain, a), b, pos);
  }
}

namespace {
TOp OperatorOf(const std::string& Op) {
  // The callers pass only texts that they have matched themselves, so the lookup does not fail. A
  // new operator must be added here as well as in the function that reads it.
  static const std::unordered_map<std::string, TOp> kOps = {
      {"+", TOp::Add},      {"-", TOp::Sub},   {"*", TOp::Mul},   {"/", TOp::Div},
      {"div", TOp::IntDiv}, {"mod", TOp::Mod}, {"and", TOp::And}, {"or", TOp::Or},
      {"xor", TOp::Xor},    {"shl", TOp::Shl}, {"shr", TOp::Shr}, {"=", TOp::Eq},
      {"<>", TOp::Ne},      {"<", TOp::Lt},    {">", TOp::Gt},    {"<=", TOp::Le},
      {">=", TOp::Ge}};
  return kOps.at(Op);
}

// Whether a chain of values of Kind goes on with "Op B" keeping its kind.
bool ChainTakes(TKind Kind, TOp Op, const TType* B) {
  // An Integer chain leaves out "/", whose result is Float: the chain is closed and Binary goes on
  // from it. A Float chain takes Integer operands, which ChainOn converts. An operand without a
  // value is refused for each kind, so Binary gets to report it.
  switch (Kind) {
    case TKind::Integer:
      return B->Kind == TKind::Integer && Op != TOp::Div;
    case TKind::Float:
      return (B->Kind == TKind::Integer || B->Kind == TKind::Float) &&
             (Op == TOp::Add || Op == TOp::Sub || Op == TOp::Mul || Op == TOp::Div);
    case TKind::String:
      return B->Kind == TKind::String && Op == TOp::Add;
    case TKind::Boolean:
      return B->Kind == TKind::Boolean && (Op == TOp::And || Op == TOp::Or || Op == TOp::Xor);
    default:
      return false;
  }
}
}  // namespace

bool TCompiler::ChainOn(TChain& Chain, const TExprRes& A, const std::string& Op, const TExprRes& B,
                        const TPos& Pos) {
  const TOp op = OperatorOf(Op);
  if (Chain.Kind == TKind::Void) {
    // Short runs and constants keep the operators' own nodes (and their folding).
    if (A.IsConst || A.Depth < kChainFrom || !ChainTakes(A.T->Kind, op, B.T)) return false;
    Chain.Head = A;
    Chain.Kind = A.T->Kind;
    Chain.Depth = A.Depth;
  } else if (!ChainTakes(Chain.Kind, op, B.T)) {
    return false;
  }
  TNode* n = Chain.Kind == TKind::Float ? Coerce(B, FFloat, Pos) : B.N;
  Chain.Items.push_back(TChainItem{op, Pos, n});
  Chain.Depth = std::max(Chain.Depth, B.Depth);
  return true;
}

// Makes the node for a finished chain; its depth is one more than that of the deepest operand. The
// result is not constant, since ChainOn does not start from a constant head.
TExprRes TCompiler::EndChain(TChain& Chain, const TExprRes& A) {
  if (Chain.Kind == TKind::Void) return A;
  if (Chain.Items.size() > static_cast<size_t>(INT32_MAX)) ErrorAt("Expression too long", A.N->Pos);
  TExprRes r;
  r.T = Chain.Head.T;
  r.Depth = Chain.Depth + 1;
  TNode* head = Chain.Head.N;
  const TChainItem* items = FP.Arena.Array(Chain.Items);
  const auto count = static_cast<int32_t>(Chain.Items.size());
  const TPos pos = Chain.Items.front().Pos;
  switch (Chain.Kind) {
    case TKind::Integer:
      r.N = New<TIntChain>(pos, head, items, count);
      break;
    case TKind::Float:
      r.N = New<TFloatChain>(pos, head, items, count);
      break;
    case TKind::Boolean:
      r.N = New<TBoolChain>(pos, head, items, count);
      break;
    default:
      r.N = New<TConcatChain>(pos, head, items, count);
      break;
  }
  // The caller's loop goes on with the same TChain object, so it must be empty again; otherwise
  // the next operator would be added to items already used.
  Chain = TChain();
  return r;
}

// Checks the operand types, picks the node for the operator and folds it when both sides are
// constant. The parsing loops and compound assignments both come through here, so the type rules
// are the same for "a := a + b" and "a += b".
TExprRes TCompiler::Binary(const std::string& Op, TExprRes A, TExprRes B, const TPos& Pos) {
  TExprRes r;
  r.IsConst = A.IsConst && B.IsConst;
  r.Depth = std::max(A.Depth, B.Depth) + 1;
  // Bounds the height of trees that grow without parser recursion, for instance a long run of
  // operators that no chain takes. The error is fatal, so no reading on is tried.
  if (r.Depth > FP.Limits.MaxNesting * 4)
    throw TCompileError{"Expression too deeply nested", Pos, true};
  if (A.T->Kind == TKind::Void || B.T->Kind == TKind::Void) ErrorAt("Expression has no value", Pos);
  const TKind ka = A.T->Kind, kb = B.T->Kind;
  const bool ints = ka == TKind::Integer && kb == TKind::Integer;
  const bool nums = IsNumeric(A.T) && IsNumeric(B.T);
  // Throws and does not come back. The return type only lets the branches below end with "return
  // bad()".
  const auto bad = [&]() -> TExprRes {
    ErrorAt("Operator \"" + Op + "\" cannot be applied to \"" + A.T->Name + "\" and \"" +
                B.T->Name + "\"",
            Pos);
  };
  const auto fl = [&](const TExprRes& E) { return Coerce(E, FFloat, Pos); };
  const TOp op = OperatorOf(Op);
  switch (op) {
    case TOp::Eq:
    case TOp::Ne:
    case TOp::Lt:
    case TOp::Gt:
    case TOp::Le:
    case TOp::Ge: {
      // Two Integers are compared as Integers; if one side is Float, both are converted. Objects
      // can be tested for equal and unequal but have no order.
      r.T = FBool;
      if (ints)
        r.N = New<TCompare>(Pos, op, TCmpKind::Int, A.N, B.N);
      else if (nums)
        r.N = New<TCompare>(Pos, op, TCmpKind::Float, fl(A), fl(B));
      else if (ka == TKind::String && kb == TKind::String)
        r.N = New<TCompare>(Pos, op, TCmpKind::Str, A.N, B.N);
      else if (ka == TKind::Boolean && kb == TKind::Boolean)
        r.N = New<TCompare>(Pos, op, TCmpKind::Bool, A.N, B.N);
      else if (ka == TKind::Object && kb == TKind::Object && (op == TOp::Eq || op == TOp::Ne))
        r.N = New<TCompare>(Pos, op, TCmpKind::Obj, A.N, B.N);
      else
        return bad();
      break;
    }
    case TOp::Add:
      if (ka == TKind::String && kb == TKind::String) {
        // A's node already holds the joined text, so it is returned as it stands and no new node
        // is made.
        if (r.IsConst && AppendConstantText(A, B)) return A;
        r.T = FStr;
        r.N = New<TConcat>(Pos, A.N, B.N);
        break;
      }
      [[fallthrough]];
    case TOp::Sub:
    case TOp::Mul:
      // A local Integer plus a constant, in either order, becomes a single node with slot, hops
      // and constant. Exactly one side is constant here, so there is nothing to fold.
      if (ints && op == TOp::Add && A.IsConst != B.IsConst) {
        const TExprRes& c = A.IsConst ? A : B;
        if (auto* v = dynamic_cast<TLocalVar*>((A.IsConst ? B : A).N)) {
          // The values are copied out of the leaves before the rewind below gives up the memory
          // those leaves are in.
          const int32_t slot = v->Slot(), hops = v->Hops(), k = c.N->EvalInt(FFold);
          // "0+n" as a whole simple expression: its two leaves were the last nodes made.
          if (A.Depth == 1 && B.Depth == 1 && FSimpleStart.Next) FP.Arena.Rewind(FSimpleStart);
          r.T = FInt;
          r.N = New<TLocalAddConst>(Pos, slot, hops, k);
          break;
        }
      }
      if (ints) {
        r.T = FInt;
        r.N = New<TIntBin>(Pos, op, A.N, B.N);
      } else if (nums) {
        r.T = FFloat;
        r.N = New<TFloatBin>(Pos, op, fl(A), fl(B));
      } else {
        return bad();
      }
      break;
    case TOp::Div:
      // "/" gives a Float even for two Integers: 7 / 2 is 3.5. "div" in the next case keeps to
      // Integers and refuses anything else.
      if (!nums) return bad();
      r.T = FFloat;
      r.N = New<TFloatBin>(Pos, op, fl(A), fl(B));
      break;
    case TOp::IntDiv:
    case TOp::Mod:
    case TOp::Shl:
    case TOp::Shr:
      if (!ints) return bad();
      r.T = FInt;
      r.N = New<TIntBin>(Pos, op, A.N, B.N);
      break;
    case TOp::And:
    case TOp::Or:
    case TOp::Xor:
      // On two Integers these work on the bits, on two Booleans on the truth values; mixing the
      // two is an error.
      if (ints) {
        r.T = FInt;
        r.N = New<TIntBin>(Pos, op, A.N, B.N);
      } else if (ka == TKind::Boolean && kb == TKind::Boolean) {
        r.T = FBool;
        r.N = New<TBoolBin>(Pos, op, A.N, B.N);
      } else {
        return bad();
      }
      break;
    default:
      return bad();
  }
  return Fold(r);
}

TExprRes TCompiler::ParseFactor() {
  TNest nest(*this);
  const TPos pos = FTok.Pos;
  // "not" takes just the next factor: "not a = b" means "(not a) = b". The third argument of
  // TUnary gives the operand's kind, 2 for Boolean and 0 for Integer here, 1 for Float further
  // down.
  if (IsKw("not")) {
    Advance();
    TExprRes a = ParseFactor();
    TExprRes r = a;
    r.LValue = false;
    ++r.Depth;
    if (a.T->Kind == TKind::Boolean)
      r.N = New<TUnary>(pos, TOp::Not, 2, a.N);
    else if (a.T->Kind == TKind::Integer)
      r.N = New<TUnary>(pos, TOp::Not, 0, a.N);
    else
      ErrorAt("\"not\" cannot be applied to \"" + a.T->Name + "\"", pos);
    return Fold(r);
  }
  // A sign also belongs to the next factor alone, so "-a * b" is (-a) * b.
  if (IsSym("-") || IsSym("+")) {
    const bool neg = FTok.Text == "-";
    Advance();
    if (neg && FTok.Kind == TTok::IntLit) {
      // -2147483648 is a literal of its own: its digits alone do not fit.
      const TToken t = FTok;
      Advance();
      TExprRes r;
      r.IsConst = true;
      r.T = FInt;
      r.N = New<TIntLit>(pos, static_cast<int32_t>(-t.Int));
      return r;
    }
    TExprRes a = ParseFactor();
    if (!IsNumeric(a.T)) ErrorAt("Number expected", pos);
    if (!neg) return a;
    TExprRes r = a;
    r.LValue = false;
    ++r.Depth;
    r.N = New<TUnary>(pos, TOp::Neg, a.T->Kind == TKind::Integer ? 0 : 1, a.N);
    return Fold(r);
  }
  if (FTok.Kind == TTok::IntLit || FTok.Kind == TTok::FloatLit || FTok.Kind == TTok::StrLit) {
    // The token is copied first, because Advance overwrites FTok. The same holds for the keyword
    // texts and positions saved elsewhere before moving on.
    const TToken t = FTok;
    Advance();
    return ConstOf(t);
  }
  if (IsKw("true") || IsKw("false")) {
    TExprRes r;
    r.IsConst = true;
    r.T = FBool;
    r.N = New<TBoolLit>(pos, IsKw("true"));
    Advance();
    return r;
  }
  if (IsKw("nil")) {
    Advance();
    TExprRes r;
    r.IsConst = true;
    r.T = FNil;
    r.N = New<TConstNode>(pos, Keep(TValue::Obj(0)));
    return r;
  }
  if (IsSym("(")) {
    Advance();
    TExprRes r = ParseExpr();
    ExpectSym(")");
    // Brackets turn a variable into a plain value: "(x)" can't be passed as a var argument.
    // Selectors may still follow, as in "(a + b)[1]".
    r.LValue = false;
    TDesig d;
    d.V = r;
    Selectors(d);
    return ReadDesig(std::move(d), pos);
  }
  if (FTok.Kind == TTok::Ident) return ReadDesig(ParseDesignator(), pos);
  Error("Expression expected, " + Shown() + " found");
}

std::vector<TExprRes> TCompiler::ParseArgs() {
  std::vector<TExprRes> args;
  // Reads the brackets too, and accepts an empty pair. The count is checked after each argument,
  // so the 65th ends the reading.
  ExpectSym("(");
  if (!IsSym(")")) {
    for (;;) {
      args.push_back(ParseExpr());
      if (args.size() > 64) Error("Too many arguments");
      if (!IsSym(",")) break;
      Advance();
    }
  }
  ExpectSym(")");
  return args;
}

std::vector<TNode*> TCompiler::BindArgs(const std::vector<TParamInfo>& Params,
                                        std::vector<TExprRes>& Args, const std::string& Name,
                                        const TPos& Pos) {
  // Returns one node for each parameter, in order, so callees can rely on the full count. Missing
  // arguments at the end are filled from the defaults, each as a new literal at the call's
  // position.
  if (Args.size() > Params.size()) ErrorAt("Too many arguments for \"" + Name + "\"", Pos);
  std::vector<TNode*> nodes;
  for (size_t i = 0; i < Params.size(); ++i) {
    const TParamInfo& p = Params[i];
    if (i >= Args.size()) {
      if (!p.Default) ErrorAt("Too few arguments for \"" + Name + "\"", Pos);
      nodes.push_back(Literal(*p.Default, p.Type, Pos));
      continue;
    }
    const TExprRes& a = Args[i];
    // A var argument is written back to, so it must be an assignable place of the same type: an
    // Integer variable can't stand in for a var Float. Other arguments go through Coerce.
    if (p.IsVar) {
      if (!a.LValue)
        ErrorAt("Argument " + std::to_string(i + 1) + " of \"" + Name + "\" must be a variable",
                a.N->Pos);
      if (!SameType(a.T, p.Type))
        ErrorAt("Argument " + std::to_string(i + 1) + " of \"" + Name + "\": \"" + p.Type->Name +
                    "\" expected",
                a.N->Pos);
      nodes.push_back(a.N);
    } else {
      nodes.push_back(Coerce(a, p.Type, a.N->Pos));
    }
  }
  return nodes;
}

TExprRes TCompiler::CallRoutine(TRoutine* R, std::vector<TExprRes> Args, const TPos& Pos) {
  std::vector<TNode*> nodes = BindArgs(R->Params, Args, R->Name, Pos);
  // Frames to climb from the caller to the routine that encloses R; -1 for a level 1 routine,
  // which has none. A level 1 routine calling its own nested one gives 1 - (2 - 1) = 0, and the
  // nested one calling itself gives 2 - 1 = 1.
  const int32_t hops = R->Level == 1 ? -1 : FLevel - (R->Level - 1);
  TExprRes r;
  r.T = R->Result ? R->Result : FVoid;
  r.N = New<TUserCall>(Pos, R, Nodes(nodes), hops);
  return r;
}

// Serves functions, methods, constructors and property accessors. Self is null for functions and
// constructors, and C is null for functions, so C may be used only where a class is certain.
TExprRes TCompiler::CallNative(const TMethodInfo* M, const TClassInfo* C, TNode* Self,
                               std::vector<TExprRes> Args, const TPos& Pos) {
  std::vector<TNode*> nodes = BindArgs(M->Params, Args, M->Name, Pos);
  // The limit counts filled-in defaults as well as given arguments. For a setter it also counts
  // the indices and the new value.
  if (nodes.size() > 16) ErrorAt("Too many parameters", Pos);
  TExprRes r;
  // A constructor's result is the class it was called on, whatever result type its declaration
  // names.
  if (M->Kind == TScriptMethodKind::Constructor)
    r.T = C->Type;
  else
    r.T = M->Result ? M->Result : FVoid;
  r.N = New<TNativeCall>(Pos, M, C, Self, Nodes(nodes), static_cast<int32_t>(nodes.size()));
  return r;
}

// Tries the overloads in table order and takes the first that fits. The pattern letter f accepts
// an Integer too, so an Integer version is reached only if it stands before the Float one.
TExprRes TCompiler::CallBuiltin(const std::string& Lower, std::vector<TExprRes> Args,
                                const TPos& Pos) {
  int32_t count = 0;
  const TBuiltinSig* sigs = FindBuiltins(Lower, count);
  for (int32_t k = 0; k < count; ++k) {
    const TBuiltinSig& s = sigs[k];
    // A pattern "ii|i" needs 2 arguments and takes up to 3: the bar's position gives the least
    // number, and the text without the bar has one letter for each argument.
    const size_t bar = s.Args.find('|');
    const size_t required = bar == std::string_view::npos ? s.Args.size() : bar;
    std::string pattern(s.Args);
    pattern.erase(std::remove(pattern.begin(), pattern.end(), '|'), pattern.end());
    if (Args.size() < required || Args.size() > pattern.size()) continue;
    bool ok = true;
    for (size_t i = 0; i < Args.size() && ok; ++i) {
      const TType* t = Args[i].T;
      switch (pattern[i]) {
        case 'i':
          ok = t->Kind == TKind::Integer;
          break;
        case 'f':
          ok = IsNumeric(t);
          break;
        case 's':
          ok = t->Kind == TKind::String;
          break;
        case 'b':
          ok = t->Kind == TKind::Boolean;
          break;
        case 'o':
          ok = t->Kind == TKind::Object;
          break;
        case 'a':
          ok = t->Kind == TKind::StaticArray || t->Kind == TKind::DynArray;
          break;
        // The capital letters and v mark arguments that the routine changes, so they must be
        // assignable as well as of the right type.
        case 'v':
          ok = t->Kind == TKind::Integer && Args[i].LValue;
          break;
        case 'V':
          ok = t->Kind == TKind::String && Args[i].LValue;
          break;
        case 'A':
          ok = t->Kind == TKind::DynArray && Args[i].LValue;
          break;
        default:
          ok = false;
      }
    }
    if (!ok) continue;
    std::vector<TNode*> nodes;
    bool allConst = true;
    for (size_t i = 0; i < Args.size(); ++i) {
      nodes.push_back(pattern[i] == 'f' ? Coerce(Args[i], FFloat, Pos) : Args[i].N);
      allConst = allConst && Args[i].IsConst;
    }
    // The node is told the type of the first argument; for setting an array's length it gets the
    // element type instead, as that is what the array is to be filled with.
    const TType* argType = Args.empty() ? nullptr : Args[0].T;
    if (s.Fn == TBi::SetLengthA) argType = Args[0].T->Elem;
    TExprRes r;
    r.N = New<TBuiltinCall>(Pos, static_cast<int32_t>(s.Fn), Nodes(nodes),
                            static_cast<int32_t>(nodes.size()), argType);
    switch (s.Result) {
      case 'i':
        r.T = FInt;
        break;
      case 'f':
        r.T = FFloat;
        break;
      case 's':
        r.T = FStr;
        break;
      case 'b':
        r.T = FBool;
        break;
      default:
        r.T = FVoid;
    }
    // Decides what may be computed during compilation: StrToInt('12') becomes the literal 12.
    // Random results differ from call to call, and the array functions and Assigned are left for
    // the run. A call without arguments, such as Pi, does not count as constant.
    const bool pure = s.Fn != TBi::RandomF && s.Fn != TBi::RandomI && s.Fn != TBi::Randomize &&
                      r.T->Kind != TKind::Void && s.Fn != TBi::HighA && s.Fn != TBi::LowA &&
                      s.Fn != TBi::LengthA && s.Fn != TBi::Assigned;
    r.IsConst = allConst && pure && !Args.empty();
    return Fold(r);
  }
  if (count == 0) ErrorAt("Unknown name \"" + Lower + "\"", Pos);
  ErrorAt("No overload of \"" + Lower + "\" takes these arguments", Pos);
}

TSymbol TCompiler::ResultSymbol() const {
  // Valid only inside a function, once its ResultSlot is set and FLevel is its level.
  TSymbol s;
  s.Kind = TSymbol::K::Var;
  s.Type = FRoutine->Result;
  s.Slot = FRoutine->ResultSlot;
  s.Level = FLevel;
  return s;
}

TDesig TCompiler::ParseDesignator() {
  const TToken id = ExpectIdent();
  const TPos pos = id.Pos;
  TDesig d;
  const TSymbol* s = Lookup(id.Lower);
  // Built-in routines are tried only when no scope knows the name, so a script or a unit may
  // declare its own version. The count is asked here so that the message can show the name as the
  // script spells it.
  if (!s) {
    int32_t count = 0;
    FindBuiltins(id.Lower, count);
    if (count == 0) ErrorAt("Unknown name \"" + id.Text + "\"", pos);
    std::vector<TExprRes> args;
    if (IsSym("(")) args = ParseArgs();
    d.V = CallBuiltin(id.Lower, std::move(args), pos);
    d.WasCall = true;
    Selectors(d);
    return d;
  }
  switch (s->Kind) {
    case TSymbol::K::Var:
      d.V.N = VarNode(*s, pos);
      d.V.T = s->Type;
      // A const parameter can be read but not assigned or passed as a var argument.
      d.V.LValue = !s->ReadOnly;
      break;
    case TSymbol::K::Const:
      d.V.N = Literal(*s->Const, s->Type, pos);
      d.V.T = s->Type;
      d.V.IsConst = true;
      break;
    case TSymbol::K::Routine: {
      TRoutine* r = s->Routine;
      // Inside a function its own name, assigned to, is its result.
      if (r == FRoutine && r->Result && IsSym(":=")) {
        const TSymbol res = ResultSymbol();
        d.V.N = VarNode(res, pos);
        d.V.T = res.Type;
        d.V.LValue = true;
        return d;
      }
      std::vector<TExprRes> args;
      // Brackets are optional for a call without arguments: "Foo" and "Foo()" are the same. The
      // name of a routine therefore can't be used as a value.
      if (IsSym("(")) args = ParseArgs();
      d.V = CallRoutine(r, std::move(args), pos);
      d.WasCall = true;
      break;
    }
    case TSymbol::K::NativeFunc: {
      std::vector<TExprRes> args;
      if (IsSym("(")) args = ParseArgs();
      d.V = CallNative(s->Native, nullptr, nullptr, std::move(args), pos);
      d.WasCall = true;
      break;
    }
    case TSymbol::K::Type: {
      // A cast: Integer(x), Float(x), String(x), TObject(x).
      const TType* t = s->Type;
      ExpectSym("(");
      TExprRes a = ParseExpr();
      ExpectSym(")");
      d.V.T = t;
      // The result of a cast is not assignable and not constant, since d.V is built anew. No pair
      // turns a Float into an Integer: that ends in the error below, and scripts use Round or
      // Trunc.
      if (SameType(a.T, t))
        d.V.N = a.N;
      else if (t->Kind == TKind::Float && IsNumeric(a.T))
        d.V.N = Coerce(a, t, pos);
      else if (t->Kind == TKind::Integer && a.T->Kind == TKind::Object)
        d.V.N = New<TRetag>(pos, a.N, TKind::Integer);
      else if (t->Kind == TKind::Integer && a.T->Kind == TKind::Boolean)
        d.V.N = CallBuiltin("ord", {a}, pos).N;
      else if (t->Kind == TKind::Object && a.T->Kind == TKind::Object)
        d.V.N = a.N;
      else if (t->Kind == TKind::Object && a.T->Kind == TKind::Integer)
        d.V.N = New<TRetag>(pos, a.N, TKind::Object);  // a number kept as a handle
      else
        ErrorAt("Cannot cast \"" + a.T->Name + "\" to \"" + t->Name + "\"", pos);
      break;
    }
    case TSymbol::K::Class: {
      const TClassInfo* c = s->Class;
      if (IsSym("(")) {
        Advance();
        TExprRes a = ParseExpr();
        ExpectSym(")");
        // Integers are taken as well, since scripts may keep object handles as numbers.
        if (a.T->Kind != TKind::Object && a.T->Kind != TKind::Integer)
          ErrorAt("Cannot cast \"" + a.T->Name + "\" to \"" + c->Name + "\"", pos);
        d.V.N = New<TObjectCast>(pos, a.N, c);
        d.V.T = c->Type;
        break;
      }
      ExpectSym(".");
      const TToken m = ExpectIdent();
      // Exception has no method records, so Create is handled here, with an optional String.
      // WasCall stays false: the new object can be raised or stored but can't stand alone as a
      // statement.
      if (c->IsException) {
        if (m.Lower != "create") ErrorAt("\"Create\" expected", m.Pos);
        std::vector<TExprRes> args;
        if (IsSym("(")) args = ParseArgs();
        if (args.size() > 1 || (args.size() == 1 && args[0].T->Kind != TKind::String))
          ErrorAt("Exception.Create takes one String", m.Pos);
        d.V.N = New<TNewException>(pos, args.empty() ? nullptr : args[0].N, c);
        d.V.T = c->Type;
        break;
      }
      const TMethodInfo* ctor = c->FindMethod(m.Lower);
      if (!ctor || ctor->Kind != TScriptMethodKind::Constructor)
        ErrorAt("\"" + c->Name + "." + m.Text + "\" is no constructor", m.Pos);
      std::vector<TExprRes> args;
      if (IsSym("(")) args = ParseArgs();
      d.V = CallNative(ctor, c, nullptr, std::move(args), pos);
      d.WasCall = true;
      break;
    }
  }
  Selectors(d);
  return d;
}

TExprRes TCompiler::ReadDesig(TDesig D, const TPos& Pos) {
  // Turns an open designator into a value. A Value passes through with its LValue flag; a property
  // or string character becomes a read that is not assignable, so neither can be passed as a var
  // argument.
  if (D.Kind == TDesig::K::Value) return D.V;
  if (D.Kind == TDesig::K::StrChar) {
    TExprRes r;
    r.T = FStr;
    r.N = New<TStrCharNode>(Pos, D.Str.N, D.Idx.N);
    return r;
  }
  if (!D.Prop->Getter) ErrorAt("Property \"" + D.Prop->Name + "\" is write-only", Pos);
  // The indices become the getter's arguments; they are converted and counted there like those of
  // any call.
  TExprRes r = CallNative(D.Prop->Getter, D.Class, D.Obj, D.Index, Pos);
  // TList's Items read as numbers what its getter hands back as objects.
  if (D.Prop->Type->Kind == TKind::Integer && r.T->Kind == TKind::Object) {
    r.N = New<TRetag>(Pos, r.N, TKind::Integer);
    r.T = FInt;
  }
  return r;
}

// Applies "[...]" and "." as long as they follow. Each selector first reads what came before, so
// in "a.B[1].C" the getter of B runs on the way, while C stays open and may still be assigned.
void TCompiler::Selectors(TDesig& D) {
  for (;;) {
    const TPos pos = FTok.Pos;
    if (IsSym("[")) {
      TNest nest(*this);
      Advance();
      // Each round handles one index, so "a[i, j]" makes the same nodes as "a[i][j]".
      for (;;) {
        TExprRes base = ReadDesig(std::move(D), pos);
        // D was moved from and may hold old fields, so it starts afresh before this selector fills
        // it.
        D = TDesig();
        const TType* t = base.T;
        if (t->Kind == TKind::Object) {
          const TClassInfo* c = t->Class;
          if (!c || !c->DefaultProperty)
            ErrorAt("\"" + t->Name + "\" has no default property", pos);
          std::vector<TExprRes> idx;
          // The property decides how many indices are read. A comma after the last of them indexes
          // the value that the property returns.
          for (size_t k = 0; k < c->DefaultProperty->Index.size(); ++k) {
            if (k > 0) ExpectSym(",");
            idx.push_back(ParseExpr());
          }
          D.Kind = TDesig::K::Property;
          D.Obj = base.N;
          D.Class = c;
          D.Prop = c->DefaultProperty;
          D.Index = std::move(idx);
        } else if (t->Kind == TKind::String) {
          TExprRes i = ParseExpr();
          if (i.T->Kind != TKind::Integer) ErrorAt("Integer index expected", i.N->Pos);
          D.Kind = TDesig::K::StrChar;
          D.Str = base;
          D.Idx = i;
        } else if (t->Kind == TKind::StaticArray || t->Kind == TKind::DynArray) {
          TExprRes i = ParseExpr();
          if (i.T->Kind != TKind::Integer) ErrorAt("Integer index expected", i.N->Pos);
          // A constant index into a static array is checked here and gives an error with its
          // place. Others can't be judged until the run.
          if (i.IsConst && t->Kind == TKind::StaticArray) {
            const int32_t k = i.N->EvalInt(FFold);
            if (k < t->Low || k > t->High)
              ErrorAt("Index " + IntText(k) + " out of bounds", i.N->Pos);
          }
          D.V.N = New<TIndexNode>(pos, base.N, i.N, t->Kind == TKind::StaticArray ? t->Low : 0);
          D.V.T = t->Elem;
          // An element of a dynamic array can be assigned even when the array came from a
          // function. An element of a static array needs a base that is itself assignable, since
          // the array is a value.
          D.V.LValue = base.LValue || t->Kind == TKind::DynArray;
          D.V.Depth = base.Depth + 1;
        } else {
          ErrorAt("\"" + t->Name + "\" cannot be indexed", pos);
        }
        if (!IsSym(",")) break;
        Advance();
      }
      ExpectSym("]");
      continue;
    }
    if (IsSym(".")) {
      Advance();
      Member(D, pos);
      continue;
    }
    if (IsSym("(") && D.Kind == TDesig::K::Value && D.V.T->Kind == TKind::Void) {
      Error("Not a routine");
    }
    return;
  }
}

void TCompiler::Member(TDesig& D, const TPos& Pos) {
  // The object is read first: in "a.B.C" the getter of B yields the object in which C is looked
  // up.
  TExprRes base = ReadDesig(std::move(D), Pos);
  D = TDesig();
  const TToken m = ExpectIdent();
  const TType* t = base.T;
  if (t->Kind == TKind::Record) {
    for (size_t i = 0; i < t->Fields.size(); ++i)
      if (t->Fields[i].Name == m.Lower) {
        D.V.N = New<TFieldNode>(m.Pos, base.N, static_cast<int32_t>(i));
        D.V.T = t->Fields[i].Type;
        D.V.LValue = base.LValue;
        D.V.Depth = base.Depth + 1;
        return;
      }
    ErrorAt("Record \"" + t->Name + "\" has no field \"" + m.Text + "\"", m.Pos);
  }
  if (t->Kind != TKind::Object || t->IsNil) ErrorAt("\"" + m.Text + "\" is no member", m.Pos);
  const TClassInfo* c = t->Class;
  // Handled before the class is looked at, so these work on a plain TObject and on classes that
  // declare neither. The flag passed on tells Destroy from Free.
  if (m.Lower == "free" || (m.Lower == "destroy")) {
    if (IsSym("(")) {
      Advance();
      ExpectSym(")");
    }
    D.V.N = New<TFreeNode>(m.Pos, base.N, m.Lower == "destroy");
    D.V.T = FVoid;
    D.WasCall = true;
    return;
  }
  if (!c) ErrorAt("TObject has no member \"" + m.Text + "\"", m.Pos);
  if (c->IsException) {
    if (m.Lower != "message") ErrorAt("Exception has no member \"" + m.Text + "\"", m.Pos);
    D.V.N = New<TExceptionMessage>(m.Pos, base.N);
    D.V.T = FStr;
    return;
  }
  // Properties are searched before methods, so a property hides a method of the same name. One
  // with index parameters must be followed by its indices at once.
  if (const TPropertyInfo* p = c->FindProperty(m.Lower)) {
    D.Kind = TDesig::K::Property;
    D.Obj = base.N;
    D.Class = c;
    D.Prop = p;
    if (!p->Index.empty()) {
      ExpectSym("[");
      for (size_t k = 0; k < p->Index.size(); ++k) {
        if (k > 0) ExpectSym(",");
        D.Index.push_back(ParseExpr());
      }
      ExpectSym("]");
    }
    return;
  }
  const TMethodInfo* meth = c->FindMethod(m.Lower);
  if (!meth) ErrorAt("\"" + c->Name + "\" has no member \"" + m.Text + "\"", m.Pos);
  if (meth->Kind == TScriptMethodKind::Constructor)
    ErrorAt("Constructor called on an object", m.Pos);
  // A destructor under another name gets the same node as Destroy; any arguments are refused
  // because the brackets must be empty.
  if (meth->Kind == TScriptMethodKind::Destructor) {
    D.V.N = New<TFreeNode>(m.Pos, base.N, true);
    D.V.T = FVoid;
    D.WasCall = true;
    if (IsSym("(")) {
      Advance();
      ExpectSym(")");
    }
    return;
  }
  std::vector<TExprRes> args;
  if (IsSym("(")) args = ParseArgs();
  D.V = CallNative(meth, c, base.N, std::move(args), m.Pos);
  D.WasCall = true;
}

TExprRes TCompiler::ConstExpr(const TType* Want) {
  const TPos pos = FTok.Pos;
  TExprRes e = ParseExpr();
  // With Want set, the node comes back converted to that type, so callers can evaluate it straight
  // away; with null the expression's own type stays.
  if (!e.IsConst) ErrorAt("Constant expression expected", pos);
  if (Want) {
    e.N = Coerce(e, Want, pos);
    e.T = Want;
  }
  return e;
}

// ---- Declarations ----

const TType* TCompiler::ParseType(bool AllowRecord) {
  TNest nest(*this);
  const TPos pos = FTok.Pos;
  if (IsKw("array")) {
    Advance();
    if (IsSym("[")) {
      Advance();
      std::vector<std::pair<int32_t, int32_t>> dims;
      for (;;) {
        const int32_t lo = ConstExpr(FInt).N->EvalInt(FFold);
        ExpectSym("..");
        const int32_t hi = ConstExpr(FInt).N->EvalInt(FFold);
        if (hi < lo) ErrorAt("Upper bound below lower bound", pos);
        dims.emplace_back(lo, hi);
        if (!IsSym(",")) break;
        Advance();
      }
      ExpectSym("]");
      ExpectKw("of");
      const TType* elem = ParseType(false);
      // Builds the dimensions from the last to the first: "array[0..1, 1..3] of T" makes [1..3] of
      // T and then [0..1] of that. Indexing from the left thus meets the first dimension first.
      for (size_t k = dims.size(); k-- > 0;) {
        TType* t = NewType(TKind::StaticArray, "array[" + IntText(dims[k].first) + ".." +
                                                   IntText(dims[k].second) + "] of " + elem->Name);
        t->Low = dims[k].first;
        t->High = dims[k].second;
        t->Elem = elem;
        // The default value is built at once: a huge one must fail here, not at run time.
        const int64_t n = static_cast<int64_t>(t->High) - t->Low + 1;
        if (n * static_cast<int64_t>(sizeof(TValue)) > FP.Limits.MaxMemory)
          ErrorAt("Array too large", pos);
        elem = t;
      }
      return elem;
    }
    ExpectKw("of");
    const TType* elem = ParseType(false);
    TType* t = NewType(TKind::DynArray, "array of " + elem->Name);
    t->Elem = elem;
    return t;
  }
  if (IsKw("record")) {
    // Record types are equal only to themselves, so they are made where they get a name that
    // several declarations can use.
    if (!AllowRecord) Error("Records are declared in a type section");
    Advance();
    TType* t = NewType(TKind::Record, "record");
    while (!IsKw("end")) {
      std::vector<TToken> names{ExpectIdent()};
      while (IsSym(",")) {
        Advance();
        names.push_back(ExpectIdent());
      }
      ExpectSym(":");
      const TType* ft = ParseType(false);
      for (const TToken& n : names) {
        // Fields are added one by one, so a name repeated in the same list, as in "a, a: Integer",
        // is found as well.
        for (const TField& f : t->Fields)
          if (f.Name == n.Lower) ErrorAt("Field \"" + n.Text + "\" declared twice", n.Pos);
        t->Fields.push_back(TField{n.Lower, n.Text, ft});
      }
      if (!IsSym(";")) break;
      Advance();
    }
    ExpectKw("end");
    if (t->Fields.empty()) ErrorAt("Empty record", pos);
    return t;
  }
  const TToken id = ExpectIdent();
  const TType* t = FindType(id.Text);
  if (!t) ErrorAt("Unknown type \"" + id.Text + "\"", id.Pos);
  return t;
}

std::vector<TNode*> TCompiler::ParseVarSection(bool Inline) {
  // Outside statements it reads declarations as long as a name is followed by ":" or ","; inline
  // it reads just one, since a following name may begin a statement.
  Advance();  // var
  std::vector<TNode*> inits;
  do {
    std::vector<TToken> names{ExpectIdent()};
    while (IsSym(",")) {
      Advance();
      names.push_back(ExpectIdent());
    }
    const TType* t = nullptr;
    if (IsSym(":")) {
      Advance();
      t = ParseType(false);
    }
    TExprRes init;
    bool hasInit = false;
    if (IsSym("=") || IsSym(":=")) {
      Advance();
      init = ParseExpr();
      hasInit = true;
      // Without a written type the variable takes that of the initialiser. nil is refused because
      // it names no class.
      if (!t) {
        t = init.T;
        if (t->Kind == TKind::Void || t->IsNil) ErrorAt("Type expected", init.N->Pos);
      }
    }
    if (!t) Error("\":\" expected, " + Shown() + " found");
    // Each name gets its own slot and its own assignment of the same value node, so "var a, b :=
    // Next;" calls Next once for each variable. The names are declared after the initialiser is
    // read, so "var x := x" in a routine reads the outer x.
    for (const TToken& n : names) {
      const TSymbol s = AddVariable(t);
      Declare(n.Lower, s, n.Pos);
      if (hasInit) {
        TNode* a = New<TAssign>(n.Pos, VarNode(s, n.Pos), Coerce(init, t, n.Pos), NeedsCopy(t));
        // At level 0 the assignment is kept for ReadyGlobals, even for a variable declared within
        // the main block, as that block is not run. Elsewhere the caller places it among the
        // statements.
        if (FLevel == 0)
          FP.GlobalInits.push_back(a);
        else
          inits.push_back(a);
      }
    }
    ExpectSym(";");
  } while (!Inline && FTok.Kind == TTok::Ident && (PeekSym(":") || PeekSym(",")));
  return inits;
}

void TCompiler::ParseConstSection(bool Inline) {
  Advance();  // const
  do {
    const TToken n = ExpectIdent();
    const TType* t = nullptr;
    if (IsSym(":")) {
      Advance();
      t = ParseType(false);
    }
    ExpectSym("=");
    TExprRes e = ConstExpr(t);
    TSymbol s;
    s.Kind = TSymbol::K::Const;
    s.Type = e.T;
    try {
      // The value is computed once and kept; each use makes a literal from it. The name is
      // declared afterwards, so a constant can't refer to itself.
      s.Const = Keep(e.N->Eval(FFold));
    } catch (const TRunError& err) {
      ConstantFailed(err, n.Pos);
    }
    Declare(n.Lower, s, n.Pos);
    ExpectSym(";");
  } while (!Inline && FTok.Kind == TTok::Ident && (PeekSym("=") || PeekSym(":")));
}

void TCompiler::ParseTypeSection() {
  Advance();  // type
  do {
    const TToken n = ExpectIdent();
    ExpectSym("=");
    const TType* t = ParseType(true);
    // Gives a new record or array the script's name for messages. An array made by ParseType is
    // called "array..." until then, which is how a fresh one is recognised; "type TB = TA" leaves
    // TA's name alone.
    if (t->Kind == TKind::Record || t->Name.rfind("array", 0) == 0)
      const_cast<TType*>(t)->Name = n.Text;
    TSymbol s;
    s.Kind = TSymbol::K::Type;
    s.Type = t;
    Declare(n.Lower, s, n.Pos);
    ExpectSym(";");
  } while (FTok.Kind == TTok::Ident && PeekSym("="));
}

// ---- Routines ----

void TCompiler::ParseParams(TRoutine& R, std::vector<std::string>& Names) {
  ExpectSym("(");
  // Once one parameter has a default, the later ones need one too, since BindArgs fills in missing
  // arguments from the end.
  bool defaults = false;
  if (!IsSym(")")) {
    for (;;) {
      bool isVar = false, isConst = false;
      if (IsKw("var")) {
        isVar = true;
        Advance();
      } else if (IsKw("const")) {
        isConst = true;
        Advance();
      }
      std::vector<TToken> names{ExpectIdent()};
      while (IsSym(",")) {
        Advance();
        names.push_back(ExpectIdent());
      }
      ExpectSym(":");
      const TType* t = ParseType(false);
      const TValue* def = nullptr;
      if (IsSym("=")) {
        if (isVar) Error("A var parameter has no default");
        Advance();
        TExprRes e = ConstExpr(t);
        def = Keep(e.N->Eval(FFold));
        defaults = true;
      } else if (defaults) {
        Error("Parameters after one with a default need defaults too");
      }
      for (const TToken& n : names) {
        if (std::find(Names.begin(), Names.end(), n.Lower) != Names.end())
          ErrorAt("Parameter \"" + n.Text + "\" declared twice", n.Pos);
        Names.push_back(n.Lower);
        TParamInfo p;
        p.Name = n.Text;
        p.Type = t;
        p.IsVar = isVar;
        p.IsConst = isConst;
        p.Default = def;
        R.Params.push_back(std::move(p));
        // Parameters take the first slots in the order of Params. ParseRoutine relies on it when
        // it uses a parameter's index as its slot.
        R.Slots.push_back(t);
      }
      if (R.Params.size() > 64) Error("Too many parameters");
      if (!IsSym(";")) break;
      Advance();
    }
  }
  ExpectSym(")");
}

void TCompiler::ParseRoutine() {
  TNest nest(*this);
  const bool isFunc = IsKw("function");
  Advance();
  const TToken name = ExpectIdent();
  // The heading is read into a new record before the name is looked up, so that it can be compared
  // with an earlier forward declaration.
  auto fresh = std::make_unique<TRoutine>();
  fresh->Name = name.Text;
  fresh->Level = FLevel + 1;
  fresh->Pos = name.Pos;
  std::vector<std::string> paramNames;
  if (IsSym("(")) ParseParams(*fresh, paramNames);
  if (isFunc) {
    ExpectSym(":");
    fresh->Result = ParseType(false);
  }
  ExpectSym(";");

  TRoutine* r = nullptr;
  const auto found = FScope->Names.find(name.Lower);
  if (found != FScope->Names.end()) {
    TRoutine* old = found->second.Kind == TSymbol::K::Routine ? found->second.Routine : nullptr;
    // A second declaration is accepted only as the body of a forward that has none yet; a second
    // forward is refused.
    if (!old || old->Defined || !old->Forward || IsKw("forward"))
      ErrorAt("Name \"" + name.Text + "\" already declared", name.Pos);
    if (old->Params.size() != fresh->Params.size() || old->Result != fresh->Result)
      ErrorAt("\"" + name.Text + "\" differs from its forward declaration", name.Pos);
    // The forward's record stays, because calls already made point to it. The new one is dropped,
    // so the body sees the parameter names, types and defaults of the forward declaration.
    r = old;
  } else {
    FP.Routines.push_back(std::move(fresh));
    r = FP.Routines.back().get();
    TSymbol s;
    s.Kind = TSymbol::K::Routine;
    s.Routine = r;
    // The name is entered before the body is read, so that the routine can call itself.
    FScope->Names.emplace(name.Lower, s);
  }
  if (IsKw("forward")) {
    Advance();
    ExpectSym(";");
    r->Forward = true;
    return;
  }

  TScope scope;
  scope.Parent = FScope;
  TScope* savedScope = FScope;
  TRoutine* savedRoutine = FRoutine;
  const int32_t savedLevel = FLevel, savedLoops = FLoops;
  FScope = &scope;
  FRoutine = r;
  FLevel = r->Level;
  // A loop around a nested routine does not count inside it: "break" can't leave a loop of another
  // routine.
  FLoops = 0;
  // Puts the compiler back on each way out, thrown errors included. Without it FScope would go on
  // pointing at the local scope after this function has ended.
  struct TRestore {
    TCompiler& C;
    TScope* S;
    TRoutine* R;
    int32_t L, Loops;
    ~TRestore() {
      C.FScope = S;
      C.FRoutine = R;
      C.FLevel = L;
      C.FLoops = Loops;
    }
  } restore{*this, savedScope, savedRoutine, savedLevel, savedLoops};

  for (size_t i = 0; i < r->Params.size(); ++i) {
    TSymbol s;
    s.Kind = TSymbol::K::Var;
    s.Type = r->Params[i].Type;
    s.Slot = static_cast<int32_t>(i);
    s.Level = FLevel;
    s.IsRef = r->Params[i].IsVar;
    s.ReadOnly = r->Params[i].IsConst;
    Declare(LowerAsciiText(r->Params[i].Name), s, name.Pos);
  }
  if (r->Result) {
    // The result gets the slot after the parameters and before the locals. "result" lies in the
    // same scope as the parameters, so a parameter of that name is an error.
    r->ResultSlot = static_cast<int32_t>(r->Slots.size());
    r->Slots.push_back(r->Result);
    Declare("result", ResultSymbol(), name.Pos);
  }
  // Initialisers of local variables come first in the body, so they run at each call, before its
  // first statement.
  std::vector<TNode*> items;
  while (IsDeclStart()) ParseDeclaration(items);
  const TPos bodyPos = FTok.Pos;
  ExpectKw("begin");
  items.push_back(ParseStatementList({"end"}));
  ExpectKw("end");
  ExpectSym(";");
  r->Body = New<TBlock>(bodyPos, Nodes(items), static_cast<int32_t>(items.size()));
  r->Defined = true;
}

// ---- Statements ----

TNode* TCompiler::ParseStatementList(std::initializer_list<std::string_view> Ends) {
  // Reads statements up to one of Ends without consuming it; the caller checks for the keyword it
  // needs. Errors that are not fatal are handled here, statement by statement, so one run can
  // report several.
  const TPos pos = FTok.Pos;
  std::vector<TNode*> items;
  const auto atEnd = [&]() {
    if (FTok.Kind == TTok::End) return true;
    for (std::string_view e : Ends)
      if (IsKw(e)) return true;
    return false;
  };
  while (!atEnd()) {
    // Saved anew for each statement, so that an error loses that statement and not the ones
    // already read.
    const TParseState state = SaveState();
    try {
      if (IsSym(";")) {
        Advance();
        continue;
      }
      if (IsKw("procedure") || IsKw("function")) {
        ParseRoutine();
        continue;
      }
      // The assignment takes its place among the statements, so in a loop it runs on each pass. A
      // block makes no scope of its own: the variable stays visible to the end of the routine.
      if (IsKw("var")) {
        for (TNode* n : ParseVarSection(true)) items.push_back(n);
        continue;
      }
      if (IsKw("const")) {
        ParseConstSection(true);
        continue;
      }
      if (IsKw("type")) {
        ParseTypeSection();
        continue;
      }
      if (TNode* n = ParseStatement()) items.push_back(n);
      if (IsSym(";")) {
        Advance();
        continue;
      }
      if (!atEnd()) Error("\";\" expected, " + Shown() + " found");
    } catch (const TCompileError& e) {
      if (e.Fatal) throw;
      Recover(state, "Syntax Error: " + e.Message + PosText(FP, e.Pos));
      SkipStatement(Ends, state.Pos, false);
    } catch (const TRunError& e) {
      if (e.Fatal) throw;
      Recover(state, "Error: " + e.Message + PosText(FP, e.HasPos ? e.Pos : state.Pos));
      SkipStatement(Ends, state.Pos, false);
    }
  }
  // A single statement is returned without a block around it, which saves a node at run time.
  if (items.size() == 1) return items[0];
  if (items.size() > static_cast<size_t>(INT32_MAX)) ErrorAt("Too many statements", pos);
  return New<TBlock>(pos, Nodes(items), static_cast<int32_t>(items.size()));
}

void TCompiler::Recover(const TParseState& S, const std::string& Message) {
  // Past this many messages the rest is mostly echoes of the first ones.
  constexpr int32_t kMaxMessages = 50;
  FMessages.push_back(Message);
  // The 50th message is still kept; the fatal error thrown here then adds "Too many errors" as one
  // more in CompileScript.
  if (++FErrors >= kMaxMessages) throw TCompileError{"Too many errors", FTok.Pos, true};
  // Scopes opened by the failed statement are gone by now, so FScope must go back before the next
  // lookup. Loop counts also need it, since an error skips the decrement after the body.
  FScope = S.Scope;
  FRoutine = S.Routine;
  FLevel = S.Level;
  FLoops = S.Loops;
  FNesting = S.Nesting;
}

void TCompiler::SkipStatement(std::initializer_list<std::string_view> Ends, const TPos& Start,
                              bool TopLevel) {
  const auto samePlace = [](const TPos& A, const TPos& B) {
    return A.Line == B.Line && A.Col == B.Col && A.File == B.File;
  };
  // The failed statement read nothing: step over the token it stopped at.
  if (FTok.Kind != TTok::End && samePlace(FTok.Pos, Start)) Advance();
  // Blocks opened while skipping. After an error in front of "begin x; y end; z" the semicolon
  // behind x is passed over at depth 1, and the one after "end" ends the skip, so reading goes on
  // at z.
  int32_t depth = 0;
  while (FTok.Kind != TTok::End) {
    if (FTok.Kind == TTok::Keyword) {
      const std::string& kw = FTok.Text;
      if (depth == 0) {
        // Tested before the depth is changed, so that an "end" which closes this list is left for
        // the caller.
        for (std::string_view e : Ends)
          if (kw == e) return;
        if (kw == "procedure" || kw == "function" || kw == "var" || kw == "const" || kw == "type" ||
            (TopLevel && kw == "begin"))
          return;
        // The end of a block around this list.
        if (!TopLevel && (kw == "end" || kw == "until")) return;
      }
      if (kw == "begin" || kw == "case" || kw == "try" || kw == "repeat" || kw == "record")
        ++depth;
      else if ((kw == "end" || kw == "until") && depth > 0)
        --depth;
    } else if (depth == 0 && IsSym(";")) {
      Advance();
      return;
    }
    Advance();
  }
}

// A statement, or null for an empty one.
TNode* TCompiler::ParseStatement() {
  TNest nest(*this);
  const TPos pos = FTok.Pos;
  // The token that ends an empty statement is not consumed, since it belongs to the caller.
  // Callers must be ready for null.
  if (IsSym(";") || IsKw("end") || IsKw("else") || IsKw("until") || IsKw("except") ||
      IsKw("finally"))
    return nullptr;
  if (FTok.Kind == TTok::Keyword) {
    const std::string kw = FTok.Text;
    if (kw == "begin") {
      Advance();
      TNode* n = ParseStatementList({"end"});
      ExpectKw("end");
      return n;
    }
    if (kw == "if") return ParseIf();
    if (kw == "while") return ParseWhile();
    if (kw == "repeat") return ParseRepeat();
    if (kw == "for") return ParseFor();
    if (kw == "case") return ParseCase();
    if (kw == "try") return ParseTry();
    if (kw == "raise") return ParseRaise();
    if (kw == "exit") return ParseExit();
    if (kw == "break" || kw == "continue") {
      // Also counts loops that are read but not yet complete, so it works while the body is being
      // parsed.
      if (FLoops == 0) Error("\"" + kw + "\" outside a loop");
      Advance();
      return New<TFlowNode>(pos, kw == "break" ? TFlow::Break : TFlow::Continue);
    }
    Error("Statement expected, " + Shown() + " found");
  }
  if (FTok.Kind == TTok::Ident) return ParseAssignOrCall();
  Error("Statement expected, " + Shown() + " found");
}

// "s := s + a + b" is the tree (s + a) + b. Walking down the left side collects b and a and stops
// at s; turned round, the pieces are a, b. Null comes back when nothing is concatenated or when
// the leftmost operand is not the target itself.
TNode* TCompiler::AppendTo(TNode* Target, TNode* Value, const TPos& Pos) {
  // The right operands of the concatenations down the left side, last first.
  std::vector<TNode*> pieces;
  TNode* n = Value;
  for (;;) {
    if (auto* c = dynamic_cast<TConcat*>(n)) {
      pieces.push_back(c->Right());
      n = c->Left();
    } else if (auto* chain = dynamic_cast<TConcatChain*>(n)) {
      // A long concatenation is a chain node on top of an ordinary tree, so its items are taken
      // from last to first and the walk goes on in its head.
      for (int32_t i = chain->Count(); i-- > 0;) pieces.push_back(chain->Items()[i].N);
      n = chain->Head();
    } else {
      break;
    }
  }
  if (pieces.empty() || !SameVariable(n, Target)) return nullptr;
  std::reverse(pieces.begin(), pieces.end());
  if (pieces.size() > static_cast<size_t>(INT32_MAX)) ErrorAt("Expression too long", Pos);
  return New<TAppendAssign>(Pos, Target, Nodes(pieces), static_cast<int32_t>(pieces.size()));
}

TNode* TCompiler::ParseAssignOrCall() {
  const TPos pos = FTok.Pos;
  TDesig d = ParseDesignator();
  static const std::unordered_map<std::string, std::string> kCompound = {
      {":=", ""}, {"+=", "+"}, {"-=", "-"}, {"*=", "*"}, {"/=", "/"}};
  const auto op = FTok.Kind == TTok::Symbol ? kCompound.find(FTok.Text) : kCompound.end();
  if (op == kCompound.end()) {
    // An expression that is not a call has no effect and is refused as a statement. An open
    // property or string character is refused for the same reason.
    if (!d.WasCall || d.Kind != TDesig::K::Value) ErrorAt("Statement expected", pos);
    return d.V.N;
  }
  const TPos at = FTok.Pos;
  Advance();
  TExprRes v = ParseExpr();
  if (!op->second.empty()) {
    if (d.Kind != TDesig::K::Value) ErrorAt("Compound assignment needs a variable", at);
    // The target's node serves as operand and as target, so in "a[F] += 1" the index expression is
    // evaluated twice. The result must still fit: "n /= 2" on an Integer fails, because "/" gives
    // a Float.
    v = Binary(op->second, d.V, v, at);
  }
  switch (d.Kind) {
    case TDesig::K::Value: {
      if (!d.V.LValue) ErrorAt("Cannot assign to this expression", pos);
      TNode* value = Coerce(v, d.V.T, at);
      // "s += t" has become a concatenation by now and is recognised here too.
      if (d.V.T->Kind == TKind::String)
        if (TNode* append = AppendTo(d.V.N, value, pos)) return append;
      return New<TAssign>(pos, d.V.N, value, NeedsCopy(d.V.T));
    }
    case TDesig::K::StrChar:
      if (!d.Str.LValue) ErrorAt("Cannot assign to this expression", pos);
      if (v.T->Kind != TKind::String) ErrorAt("String expected", at);
      return New<TStrCharAssign>(at, d.Str.N, d.Idx.N, v.N);
    case TDesig::K::Property: {
      if (!d.Prop->Setter) ErrorAt("Property \"" + d.Prop->Name + "\" is read-only", pos);
      // A setter takes the indices first and the new value last. BindArgs then checks both against
      // its parameters.
      std::vector<TExprRes> args = d.Index;
      args.push_back(v);
      return CallNative(d.Prop->Setter, d.Class, d.Obj, std::move(args), at).N;
    }
  }
  return nullptr;
}

TNode* TCompiler::ParseIf() {
  const TPos pos = FTok.Pos;
  Advance();
  TExprRes c = ParseExpr();
  if (c.T->Kind != TKind::Boolean) ErrorAt("Boolean condition expected", c.N->Pos);
  ExpectKw("then");
  TNode* t = ParseStatement();
  TNode* e = nullptr;
  // An "else" goes with the nearest "if", since the inner statement is read first and takes it. A
  // ";" in front of it ends the "if", so "else" is not seen here.
  if (IsKw("else")) {
    Advance();
    e = ParseStatement();
  }
  return New<TIf>(pos, c.N, t, e);
}

TNode* TCompiler::ParseWhile() {
  const TPos pos = FTok.Pos;
  Advance();
  TExprRes c = ParseExpr();
  if (c.T->Kind != TKind::Boolean) ErrorAt("Boolean condition expected", c.N->Pos);
  ExpectKw("do");
  // If the body throws, the decrement is skipped; Recover puts the count back.
  ++FLoops;
  TNode* b = ParseStatement();
  --FLoops;
  return New<TWhile>(pos, c.N, b);
}

TNode* TCompiler::ParseRepeat() {
  const TPos pos = FTok.Pos;
  Advance();
  ++FLoops;
  TNode* b = ParseStatementList({"until"});
  --FLoops;
  // The condition is read after the body, so it can use variables declared inside it.
  ExpectKw("until");
  TExprRes c = ParseExpr();
  if (c.T->Kind != TKind::Boolean) ErrorAt("Boolean condition expected", c.N->Pos);
  if (!b) b = New<TEmpty>(pos);
  return New<TRepeat>(pos, b, c.N);
}

TNode* TCompiler::ParseFor() {
  const TPos pos = FTok.Pos;
  Advance();
  TExprRes var;
  if (IsKw("var")) {
    Advance();
    const TToken n = ExpectIdent();
    if (IsSym(":")) {
      Advance();
      if (ParseType(false)->Kind != TKind::Integer)
        ErrorAt("Integer loop variable expected", n.Pos);
    }
    // The variable belongs to the current scope, not to the loop: it stays visible afterwards, and
    // a name already declared in that scope is an error. It exists before the bounds are read.
    const TSymbol s = AddVariable(FInt);
    Declare(n.Lower, s, n.Pos);
    var.N = VarNode(s, n.Pos);
    var.T = FInt;
    var.LValue = true;
  } else {
    const TToken n = ExpectIdent();
    const TSymbol* s = Lookup(n.Lower);
    // A simple variable name is needed here, so a field or an array element can't be a loop
    // variable. Globals, var parameters and variables of enclosing routines can.
    if (!s || s->Kind != TSymbol::K::Var || s->ReadOnly) ErrorAt("Loop variable expected", n.Pos);
    var.N = VarNode(*s, n.Pos);
    var.T = s->Type;
  }
  if (var.T->Kind != TKind::Integer) ErrorAt("Integer loop variable expected", pos);
  ExpectSym(":=");
  TExprRes from = ParseExpr();
  bool down = false;
  if (IsKw("downto"))
    down = true;
  else if (!IsKw("to"))
    Error("\"to\" or \"downto\" expected, " + Shown() + " found");
  Advance();
  TExprRes to = ParseExpr();
  if (from.T->Kind != TKind::Integer || to.T->Kind != TKind::Integer)
    ErrorAt("Integer bounds expected", pos);
  ExpectKw("do");
  ++FLoops;
  TNode* b = ParseStatement();
  --FLoops;
  return New<TFor>(pos, var.N, from.N, to.N, down, b);
}

TNode* TCompiler::ParseCase() {
  const TPos pos = FTok.Pos;
  Advance();
  TExprRes v = ParseExpr();
  const bool isStr = v.T->Kind == TKind::String;
  if (!isStr && v.T->Kind != TKind::Integer) ErrorAt("Integer or String expected", v.N->Pos);
  ExpectKw("of");
  std::vector<TCaseLabel> labels;
  std::vector<TNode*> branches;
  TNode* other = nullptr;
  while (!IsKw("end") && !IsKw("else")) {
    for (;;) {
      TCaseLabel l;
      // Labels point to the branch that is about to be added. "1, 3..5: A; 7: B" gives 1..1 and
      // 3..5 for branch 0 and 7..7 for branch 1.
      l.Branch = static_cast<int32_t>(branches.size());
      TExprRes lo = ConstExpr(v.T);
      if (isStr) {
        // A String label has no range: after it ".." fails where "," or ":" is expected.
        l.Str = Keep(lo.N->Eval(FFold));
      } else {
        l.Lo = l.Hi = lo.N->EvalInt(FFold);
        if (IsSym("..")) {
          Advance();
          l.Hi = ConstExpr(v.T).N->EvalInt(FFold);
        }
      }
      labels.push_back(l);
      if (!IsSym(",")) break;
      Advance();
    }
    ExpectSym(":");
    TNode* b = ParseStatement();
    // An empty branch still needs a node, or the branch numbers in the labels would no longer
    // match.
    branches.push_back(b ? b : New<TEmpty>(pos));
    if (!IsSym(";")) break;
    Advance();
  }
  if (IsKw("else")) {
    Advance();
    other = ParseStatementList({"end"});
  }
  ExpectKw("end");
  return New<TCase>(pos, v.N, isStr, FP.Arena.Array(labels), static_cast<int32_t>(labels.size()),
                    Nodes(branches), other);
}

TNode* TCompiler::ParseTry() {
  const TPos pos = FTok.Pos;
  Advance();
  TNode* body = ParseStatementList({"except", "finally"});
  if (!body) body = New<TEmpty>(pos);
  if (IsKw("finally")) {
    Advance();
    TNode* f = ParseStatementList({"end"});
    ExpectKw("end");
    return New<TTryFinally>(pos, body, f ? f : New<TEmpty>(pos));
  }
  ExpectKw("except");
  TNode* handler = nullptr;
  // -1 means that the handler names no variable for the exception.
  int32_t slot = -1;
  TScope scope;
  scope.Parent = FScope;
  if (IsKw("on")) {
    // Every error is an Exception: the first handler takes it, the others are only checked.
    bool first = true;
    while (IsKw("on")) {
      Advance();
      TToken name = ExpectIdent();
      TToken typeName = name;
      bool named = false;
      if (IsSym(":")) {
        Advance();
        typeName = ExpectIdent();
        named = true;
      }
      if (typeName.Lower != "exception")
        ErrorAt("Exception type expected, \"" + typeName.Text + "\" found", typeName.Pos);
      TScope* saved = FScope;
      FScope = &scope;
      if (named) {
        const TSymbol s = AddVariable(FException->Type);
        // The handlers share one scope object, so the former handler's name is removed first.
        // Otherwise two handlers could not both use the name E.
        scope.Names.clear();
        scope.Names.emplace(name.Lower, s);
        if (first) slot = s.Slot;
      }
      ExpectKw("do");
      TNode* h = nullptr;
      // The scope is a local variable, so FScope must leave it before an error is passed on.
      try {
        h = ParseStatement();
      } catch (...) {
        FScope = saved;
        throw;
      }
      FScope = saved;
      if (first) handler = h ? h : New<TEmpty>(pos);
      first = false;
      if (IsSym(";")) Advance();
    }
    if (IsKw("else")) {
      Advance();
      // Checked for errors, but its statements are not kept, since the first "on" handler takes
      // each error.
      ParseStatementList({"end"});
    }
  } else {
    handler = ParseStatementList({"end"});
  }
  ExpectKw("end");
  // At level 0 AddVariable made a global, so the node is told which of the two stores the slot
  // belongs to.
  return New<TTryExcept>(pos, body, handler, slot, FLevel == 0);
}

TNode* TCompiler::ParseRaise() {
  const TPos pos = FTok.Pos;
  Advance();
  // A bare "raise" has no expression and passes null on. With one, the type must be Exception
  // itself; nil fails the test because its class is null.
  if (IsSym(";") || IsKw("end") || IsKw("else") || IsKw("until") || IsKw("except") ||
      IsKw("finally"))
    return New<TRaise>(pos, nullptr);
  TExprRes e = ParseExpr();
  if (e.T->Kind != TKind::Object || e.T->Class != FException)
    ErrorAt("Exception object expected", e.N->Pos);
  return New<TRaise>(pos, e.N);
}

TNode* TCompiler::ParseExit() {
  const TPos pos = FTok.Pos;
  Advance();
  // Without a value the result slot is left as it is, and -1 says that nothing is to be stored.
  if (!IsSym("(")) return New<TExitNode>(pos, nullptr, false, -1);
  Advance();
  if (IsSym(")")) {
    Advance();
    return New<TExitNode>(pos, nullptr, false, -1);
  }
  TExprRes v = ParseExpr();
  ExpectSym(")");
  if (!FRoutine || !FRoutine->Result) ErrorAt("Exit with a value outside a function", pos);
  if (FRoutine->Level != FLevel) ErrorAt("Exit with a value outside a function", pos);
  // The value is converted to the function's result type and stored in its result slot, the same
  // one that "Result" names.
  return New<TExitNode>(pos, Coerce(v, FRoutine->Result, pos), NeedsCopy(FRoutine->Result),
                        FRoutine->ResultSlot);
}

// ---- The program ----

void TCompiler::CompileProgram() {
  // Loads the first token; the tests below need one. Errors in the "program" and "uses" lines lie
  // outside the recovering loop, so they end the compilation at once.
  Advance();
  if (IsKw("program")) {
    Advance();
    ExpectIdent();
    ExpectSym(";");
  }
  if (IsKw("uses")) {
    // Every unit is visible anyway.
    Advance();
    ExpectIdent();
    while (IsSym(",")) {
      Advance();
      ExpectIdent();
    }
    ExpectSym(";");
  }
  // The main block is checked like any code but never kept: only the entry procedures run.
  while (FTok.Kind != TTok::End) {
    const TParseState state = SaveState();
    try {
      if (IsSym(";")) {
        Advance();
        continue;
      }
      if (IsKw("var")) {
        ParseVarSection(false);
        continue;
      }
      if (IsKw("const")) {
        ParseConstSection(false);
        continue;
      }
      if (IsKw("type")) {
        ParseTypeSection();
        continue;
      }
      if (IsKw("procedure") || IsKw("function")) {
        ParseRoutine();
        continue;
      }
      if (IsKw("begin")) {
        Advance();
        // The nodes are dropped, but errors in the block are still counted and make the
        // compilation fail.
        ParseStatementList({"end"});
        ExpectKw("end");
        if (IsSym(".")) break;  // text after the final "end." is ignored
        continue;
      }
      ParseStatement();
      if (!IsSym(";") && FTok.Kind != TTok::End) Error("\";\" expected, " + Shown() + " found");
    } catch (const TCompileError& e) {
      if (e.Fatal) throw;
      Recover(state, "Syntax Error: " + e.Message + PosText(FP, e.Pos));
      SkipStatement({}, state.Pos, true);
    } catch (const TRunError& e) {
      if (e.Fatal) throw;
      Recover(state, "Error: " + e.Message + PosText(FP, e.HasPos ? e.Pos : state.Pos));
      SkipStatement({}, state.Pos, true);
    }
  }
  // Unresolved forwards would only echo errors already given.
  if (FErrors > 0) return;
  // A forward without a body would leave calls pointing to a routine with nothing to run, so this
  // is an error even when it is not called.
  for (const auto& r : FP.Routines)
    if (!r->Defined) ErrorAt("\"" + r->Name + "\" is declared forward but never defined", r->Pos);
}

}  // namespace

}  // namespace vxscript

using namespace vxscript;

// Returns the finished program, or null with the reasons in Messages; script errors do not leave
// as exceptions of the kinds caught below. On failure data is released along with whatever was
// built in it.
std::unique_ptr<TScriptProgram> CompileScript(std::string_view Text,
                                              const std::vector<const TScriptUnit*>& Units,
                                              TScriptNatives* Natives, TScriptIncludes* Includes,
                                              const TScriptLimits& Limits,
                                              std::vector<std::string>& Messages,
                                              TScriptRunWatch* Watch) {
  auto data = std::make_unique<TProgramData>(Limits);
  // Set before anything is compiled, because an initialiser run by ReadyGlobals may call a native
  // function.
  data->Natives = Natives;
  try {
    // The compiler holds references into data and lives within the try block, so it is gone before
    // data is handed to the program. The catch blocks can still use data to name the place of an
    // error.
    TCompiler c(*data, Text, Includes, Watch, Messages);
    c.DeclareBasics();
    for (const TScriptUnit* u : Units) c.DeclareUnit(*u);
    c.CompileProgram();
    // A program with errors may lack statements or names, so its initialisers must not run. The
    // messages have been added by Recover already.
    if (c.ErrorCount() > 0) return nullptr;
    c.ReadyGlobals();
  } catch (const TCompileError& e) {
    Messages.push_back("Syntax Error: " + e.Message + PosText(*data, e.Pos));
    return nullptr;
  } catch (const TRunError& e) {
    Messages.push_back("Error: " + e.Message +
                       (e.HasPos ? PosText(*data, e.Pos) : std::string(" [line: 1, column: 1]")));
    return nullptr;
  } catch (const std::bad_alloc&) {
    Messages.push_back("Error: Out of memory [line: 1, column: 1]");
    return nullptr;
  }
  return std::make_unique<TScriptProgram>(std::move(data));
}
