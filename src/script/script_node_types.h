/*
 * Runs a compiled script by walking a tree of nodes. Expressions answer with a whole value or, to
 * skip building one, directly with an integer, float or boolean; statements return a flow value
 * that tells the enclosing block or loop whether to go on. Variables lie in the global slots or in
 * frames reached through links, and a node that can be assigned to gives the address of its value
 * together with a box the caller must hold while using that address. The typed reads do not check
 * what kind of value a slot holds, so whoever builds the tree must pick nodes that match the
 * operand types. Nodes keep plain pointers to their children and do not free them here.
 */
#pragma once

// The node classes of the compiled tree (internal to src/script/).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "script/script_nodes.h"

namespace vxscript {

// ---- Constants and variables ----

class TIntLit final : public TNode {
 public:
  explicit TIntLit(int32_t V) : FV(V) {}
  TValue Eval(TExec&) override { return TValue::Int(FV); }
  int32_t EvalInt(TExec&) override { return FV; }
  // A 32-bit integer fits a double exactly, so an integer constant can stand in a float expression
  // without a conversion node.
  double EvalFloat(TExec&) override { return FV; }

 private:
  int32_t FV;
};

class TFloatLit final : public TNode {
 public:
  explicit TFloatLit(double V) : FV(V) {}
  TValue Eval(TExec&) override { return TValue::Flt(FV); }
  double EvalFloat(TExec&) override { return FV; }

 private:
  double FV;
};

class TBoolLit final : public TNode {
 public:
  explicit TBoolLit(bool V) : FV(V) {}
  TValue Eval(TExec&) override { return TValue::Bool(FV); }
  bool EvalBool(TExec&) override { return FV; }

 private:
  bool FV;
};

// A constant of any kind held by the program (texts, nil).
class TConstNode final : public TNode {
 public:
  explicit TConstNode(const TValue* V) : FV(V) {}
  TValue Eval(TExec&) override { return *FV; }
  const TValue* Value() const { return FV; }

 private:
  // Not owned: the value must outlive the node, and Eval hands out copies of it.
  const TValue* FV;
};

class TGlobalVar final : public TNode {
 public:
  explicit TGlobalVar(int32_t Slot) : FSlot(Slot) {}
  int32_t Slot() const { return FSlot; }
  TValue Eval(TExec& X) override { return X.Globals[FSlot]; }
  int32_t EvalInt(TExec& X) override { return X.Globals[FSlot].I; }
  // Reads the float field as it is and converts nothing. An Integer variable in a float expression
  // has to be wrapped in TIntToFloat, which asks for EvalInt instead.
  double EvalFloat(TExec& X) override { return X.Globals[FSlot].F; }
  bool EvalBool(TExec& X) override { return X.Globals[FSlot].B; }
  // The box argument is left alone, as a global lies in the slot table and not inside a box.
  TValue* Ref(TExec& X, TBoxPtr&) override { return &X.Globals[FSlot]; }

 private:
  int32_t FSlot;
};

// Hops 0 is the running routine's own frame, 1 the frame its Link names, and so on. The chain must
// be at least Hops long, as the links are not tested for null.
inline TFrame* FrameUp(TExec& X, int32_t Hops) {
  TFrame* f = X.Cur;
  for (int32_t i = 0; i < Hops; ++i) f = f->Link;
  return f;
}

class TLocalVar final : public TNode {
 public:
  TLocalVar(int32_t Slot, int32_t Hops) : FSlot(Slot), FHops(Hops) {}
  TValue* Ref(TExec& X, TBoxPtr&) override { return &FrameUp(X, FHops)->Slots[FSlot]; }
  TValue Eval(TExec& X) override { return FrameUp(X, FHops)->Slots[FSlot]; }
  int32_t EvalInt(TExec& X) override { return FrameUp(X, FHops)->Slots[FSlot].I; }
  double EvalFloat(TExec& X) override { return FrameUp(X, FHops)->Slots[FSlot].F; }
  bool EvalBool(TExec& X) override { return FrameUp(X, FHops)->Slots[FSlot].B; }
  int32_t Slot() const { return FSlot; }
  int32_t Hops() const { return FHops; }

 private:
  int32_t FSlot, FHops;
};

// An Integer local plus a constant ("0+n"): one node where face-group scripts hold millions.
class TLocalAddConst final : public TNode {
 public:
  TLocalAddConst(int32_t Slot, int32_t Hops, int32_t C) : FSlot(Slot), FHops(Hops), FC(C) {}
  TValue Eval(TExec& X) override { return TValue::Int(EvalInt(X)); }
  int32_t EvalInt(TExec& X) override {
    // Adds as unsigned because signed overflow is undefined in C++. The result wraps as IntOp's
    // does: 2147483647 plus 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(FrameUp(X, FHops)->Slots[FSlot].I) +
                                static_cast<uint32_t>(FC));
  }
  double EvalFloat(TExec& X) override { return EvalInt(X); }

 private:
  int32_t FSlot, FHops, FC;
};

// A var parameter: its slot refers to the caller's variable.
class TRefVar final : public TNode {
 public:
  TRefVar(int32_t Slot, int32_t Hops) : FSlot(Slot), FHops(Hops) {}
  TValue* Ref(TExec& X, TBoxPtr& Keep) override {
    TValue& s = FrameUp(X, FHops)->Slots[FSlot];
    // The slot of a var parameter holds both the address R and the box P; handing P to the caller
    // keeps that box alive while the address is used.
    Keep = s.P;
    return s.R;
  }
  TValue Eval(TExec& X) override { return *FrameUp(X, FHops)->Slots[FSlot].R; }
  int32_t EvalInt(TExec& X) override { return FrameUp(X, FHops)->Slots[FSlot].R->I; }
  double EvalFloat(TExec& X) override { return FrameUp(X, FHops)->Slots[FSlot].R->F; }
  bool EvalBool(TExec& X) override { return FrameUp(X, FHops)->Slots[FSlot].R->B; }
  int32_t Slot() const { return FSlot; }
  int32_t Hops() const { return FHops; }

 private:
  int32_t FSlot, FHops;
};

// The same variable (a local, a global or a var parameter) in both places.
inline bool SameVariable(TNode* A, TNode* B) {
  if (auto* a = dynamic_cast<TLocalVar*>(A)) {
    auto* b = dynamic_cast<TLocalVar*>(B);
    return b && a->Slot() == b->Slot() && a->Hops() == b->Hops();
  }
  if (auto* a = dynamic_cast<TGlobalVar*>(A)) {
    auto* b = dynamic_cast<TGlobalVar*>(B);
    return b && a->Slot() == b->Slot();
  }
  if (auto* a = dynamic_cast<TRefVar*>(A)) {
    auto* b = dynamic_cast<TRefVar*>(B);
    return b && a->Slot() == b->Slot() && a->Hops() == b->Hops();
  }
  // False means only "not known to be the same". Elements and fields end here even when written
  // identically, and two var parameters bound to one variable differ by slot.
  return false;
}

// ---- Operators ----

class TIntToFloat final : public TNode {
 public:
  explicit TIntToFloat(TNode* A) : FA(A) {}
  TValue Eval(TExec& X) override { return TValue::Flt(FA->EvalInt(X)); }
  double EvalFloat(TExec& X) override { return FA->EvalInt(X); }

 private:
  TNode* FA;
};

// One set of operators serves several evaluators, each of which handles its own part: IntOp has no
// Div, FloatOp has no IntDiv, and Neg and Not belong to TUnary. An operator given to the wrong
// evaluator yields a default value and no error, so the choice must be right when the tree is
// built.
enum class TOp : uint8_t {
  Add,
  Sub,
  Mul,
  Div,
  IntDiv,
  Mod,
  And,
  Or,
  Xor,
  Shl,
  Shr,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Neg,
  Not,
};

// Keeps the low 32 bits: 2147483648 becomes -2147483648, and 4294967297 becomes 1.
inline int32_t Wrap(int64_t V) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(V)));
}

// The integer operators (32-bit, wrapping); Pos names the operator in an error.
inline int32_t IntOp(TExec& X, TOp Op, int64_t a, int64_t b, const TPos& Pos) {
  // The operands are 32-bit values widened to 64 bits, so no sum, difference or product can
  // overflow before Wrap cuts it down.
  switch (Op) {
    case TOp::Add:
      return Wrap(a + b);
    case TOp::Sub:
      return Wrap(a - b);
    case TOp::Mul:
      return Wrap(a * b);
    case TOp::IntDiv:
      if (b == 0) X.Fail("Division by zero", Pos);
      // Division cuts toward zero: -7 div 2 is -3, and -7 mod 2 is -1. The 64-bit width also
      // matters for -2147483648 div -1, whose quotient does not fit 32 bits; here it wraps back to
      // -2147483648.
      return Wrap(a / b);
    case TOp::Mod:
      if (b == 0) X.Fail("Division by zero", Pos);
      return Wrap(a % b);
    case TOp::And:
      return Wrap(a & b);
    case TOp::Or:
      return Wrap(a | b);
    case TOp::Xor:
      return Wrap(a ^ b);
    case TOp::Shl:
      // Only the low five bits of the count are used, so a shift by 33 shifts by 1. C++ leaves
      // shifts by the full width or more undefined.
      return Wrap(static_cast<int64_t>(static_cast<uint32_t>(a) << (b & 31)));
    case TOp::Shr:
      // The shift works on the unsigned pattern and fills with zeros, so a negative number does
      // not keep its sign: -1 shr 28 is 15.
      return Wrap(static_cast<int64_t>(static_cast<uint32_t>(a) >> (b & 31)));
    default:
      return 0;
  }
}

inline double FloatOp(TExec& X, TOp Op, double a, double b, const TPos& Pos) {
  switch (Op) {
    case TOp::Add:
      return a + b;
    case TOp::Sub:
      return a - b;
    case TOp::Mul:
      return a * b;
    case TOp::Div:
      // Float division by zero is a script error too, not an infinity; negative zero compares
      // equal to 0 and fails as well.
      if (b == 0) X.Fail("Division by zero", Pos);
      return a / b;
    default:
      return 0;
  }
}

class TIntBin final : public TNode {
 public:
  TIntBin(TOp Op, TNode* A, TNode* B) : FOp(Op), FA(A), FB(B) {}
  TValue Eval(TExec& X) override { return TValue::Int(EvalInt(X)); }
  double EvalFloat(TExec& X) override { return EvalInt(X); }
  int32_t EvalInt(TExec& X) override {
    // The left operand gets its own statement because C++ does not fix the order in which call
    // arguments are evaluated, and either side may call a script function with side effects.
    const int64_t a = FA->EvalInt(X);
    return IntOp(X, FOp, a, FB->EvalInt(X), Pos);
  }

 private:
  TOp FOp;
  TNode *FA, *FB;
};

class TFloatBin final : public TNode {
 public:
  TFloatBin(TOp Op, TNode* A, TNode* B) : FOp(Op), FA(A), FB(B) {}
  TValue Eval(TExec& X) override { return TValue::Flt(EvalFloat(X)); }
  double EvalFloat(TExec& X) override {
    // Evaluated first for the same reason as in TIntBin.
    const double a = FA->EvalFloat(X);
    return FloatOp(X, FOp, a, FB->EvalFloat(X), Pos);
  }

 private:
  TOp FOp;
  TNode *FA, *FB;
};

template <class T>
inline bool Compare(TOp Op, const T& a, const T& b) {
  switch (Op) {
    case TOp::Eq:
      return a == b;
    case TOp::Ne:
      return a != b;
    case TOp::Lt:
      return a < b;
    case TOp::Gt:
      return a > b;
    case TOp::Le:
      return a <= b;
    case TOp::Ge:
      return a >= b;
    default:
      return false;
  }
}

// Kind of the operands of a comparison.
enum class TCmpKind : uint8_t { Int, Float, Bool, Str, Obj };

class TCompare final : public TNode {
 public:
  TCompare(TOp Op, TCmpKind Kind, TNode* A, TNode* B) : FOp(Op), FKind(Kind), FA(A), FB(B) {}
  TValue Eval(TExec& X) override { return TValue::Bool(EvalBool(X)); }
  bool EvalBool(TExec& X) override {
    switch (FKind) {
      case TCmpKind::Int:
        return Compare(FOp, FA->EvalInt(X), FB->EvalInt(X));
      case TCmpKind::Float:
        return Compare(FOp, FA->EvalFloat(X), FB->EvalFloat(X));
      case TCmpKind::Bool:
        return Compare(FOp, FA->EvalBool(X), FB->EvalBool(X));
      case TCmpKind::Obj:
        return Compare(FOp, FA->Eval(X).H, FB->Eval(X).H);
      case TCmpKind::Str: {
        const TValue a = FA->Eval(X), b = FB->Eval(X);
        // The shorter length bounds how many characters the comparison can look at, and that much
        // work is reported before it is done.
        X.Work(static_cast<int64_t>(std::min(a.Str().size(), b.Str().size())));
        // compare gives a negative, zero or positive number, so testing it against 0 with the same
        // operator orders the texts: "abc" against "abd" is negative, and Lt holds.
        return Compare(FOp, a.Str().compare(b.Str()), 0);
      }
    }
    return false;
  }

 private:
  TOp FOp;
  TCmpKind FKind;
  TNode *FA, *FB;
};

class TBoolBin final : public TNode {
 public:
  TBoolBin(TOp Op, TNode* A, TNode* B) : FOp(Op), FA(A), FB(B) {}
  TValue Eval(TExec& X) override { return TValue::Bool(EvalBool(X)); }
  bool EvalBool(TExec& X) override {
    switch (FOp) {
      case TOp::And:
        // The right side is not evaluated when the left side settles the result, so a script may
        // guard an index or a division with the left condition.
        return FA->EvalBool(X) && FB->EvalBool(X);
      case TOp::Or:
        return FA->EvalBool(X) || FB->EvalBool(X);
      default:
        return FA->EvalBool(X) != FB->EvalBool(X);
    }
  }

 private:
  TOp FOp;
  TNode *FA, *FB;
};

class TUnary final : public TNode {
 public:
  // Kind: 0 Integer, 1 Float, 2 Boolean.
  TUnary(TOp Op, int Kind, TNode* A) : FOp(Op), FKind(Kind), FA(A) {}
  TValue Eval(TExec& X) override {
    if (FKind == 0) return TValue::Int(EvalInt(X));
    if (FKind == 1) return TValue::Flt(EvalFloat(X));
    return TValue::Bool(EvalBool(X));
  }
  int32_t EvalInt(TExec& X) override {
    const int32_t a = FA->EvalInt(X);
    // Not on an integer flips its bits: not 5 is -6. Negation goes through 64 bits, so that
    // -2147483648 wraps to itself without undefined overflow.
    return FOp == TOp::Neg ? Wrap(-static_cast<int64_t>(a)) : ~a;
  }
  double EvalFloat(TExec& X) override {
    // For an Integer operand the result is computed as an integer, wrapping included, and then
    // converted. For a Float the operator is not looked at, as negation is the only one that
    // applies.
    return FKind == 0 ? static_cast<double>(EvalInt(X)) : -FA->EvalFloat(X);
  }
  bool EvalBool(TExec& X) override { return !FA->EvalBool(X); }

 private:
  TOp FOp;
  int FKind;
  TNode* FA;
};

class TConcat final : public TNode {
 public:
  TConcat(TNode* A, TNode* B) : FA(A), FB(B) {}
  TNode* Left() const { return FA; }
  TNode* Right() const { return FB; }
  TValue Eval(TExec& X) override {
    const TValue a = FA->Eval(X), b = FB->Eval(X);
    const std::string& sa = a.Str();
    const std::string& sb = b.Str();
    // With one side empty the other value is returned as it stands, sharing its text box. Code
    // that changes a text in place must therefore check first that nobody else holds the box, as
    // TStrCharAssign does.
    if (sb.empty()) return a;
    if (sa.empty()) return b;
    TValue r;
    r.K = TKind::String;
    r.P = X.NewBox(static_cast<int64_t>(sa.size() + sb.size()));
    r.P->Str.reserve(sa.size() + sb.size());
    r.P->Str.append(sa).append(sb);
    return r;
  }

 private:
  TNode *FA, *FB;
};

// ---- Chains ----
// A long left-associative run of operators of one precedence ("a + b - c + ..."), evaluated
// from left to right in a loop: a flat sum of many terms neither nests the tree nor the
// evaluation's calls. Each item is an operator with its right operand, already of the chain's
// type.

struct TChainItem {
  TOp Op;
  TPos Pos;  // the operator's
  TNode* N;
};

// The head and the items every chain holds.
class TChainNode : public TNode {
 public:
  TChainNode(TNode* Head, const TChainItem* Items, int32_t Count)
      : FHead(Head), FItems(Items), FCount(Count) {}
  TNode* Head() const { return FHead; }
  const TChainItem* Items() const { return FItems; }
  int32_t Count() const { return FCount; }

 protected:
  // Protected, so that a chain cannot be deleted through a pointer to this base.
  ~TChainNode() = default;
  TNode* FHead;
  const TChainItem* FItems;
  int32_t FCount;
};

class TIntChain final : public TChainNode {
 public:
  using TChainNode::TChainNode;
  TValue Eval(TExec& X) override { return TValue::Int(EvalInt(X)); }
  double EvalFloat(TExec& X) override { return EvalInt(X); }
  int32_t EvalInt(TExec& X) override {
    int32_t v = FHead->EvalInt(X);
    for (int32_t i = 0; i < FCount; ++i) {
      const TChainItem& it = FItems[i];
      // Each step wraps on its own, and an error names the operator at fault rather than the whole
      // chain. For 10 - 3 + 2, v goes 10, 7, 9.
      v = IntOp(X, it.Op, v, it.N->EvalInt(X), it.Pos);
    }
    return v;
  }
};

class TFloatChain final : public TChainNode {
 public:
  using TChainNode::TChainNode;
  TValue Eval(TExec& X) override { return TValue::Flt(EvalFloat(X)); }
  double EvalFloat(TExec& X) override {
    double v = FHead->EvalFloat(X);
    for (int32_t i = 0; i < FCount; ++i) {
      const TChainItem& it = FItems[i];
      // The order must stay left to right because float addition rounds at each step: 1e16 + 1 -
      // 1e16 gives 0 this way, while grouping the large terms first would give 1.
      v = FloatOp(X, it.Op, v, it.N->EvalFloat(X), it.Pos);
    }
    return v;
  }
};

// and, or (both short-circuit, as TBoolBin) and xor.
class TBoolChain final : public TChainNode {
 public:
  using TChainNode::TChainNode;
  TValue Eval(TExec& X) override { return TValue::Bool(EvalBool(X)); }
  bool EvalBool(TExec& X) override {
    bool v = FHead->EvalBool(X);
    for (int32_t i = 0; i < FCount; ++i) {
      const TChainItem& it = FItems[i];
      // A skipped operand does not end the loop, since a later operator can still change the
      // result: in "true or f xor true", f is not called, yet the final xor makes the value false.
      if (it.Op == TOp::And) {
        if (v) v = it.N->EvalBool(X);
      } else if (it.Op == TOp::Or) {
        if (!v) v = it.N->EvalBool(X);
      } else {
        v = v != it.N->EvalBool(X);
      }
    }
    return v;
  }
};

// Text concatenation: the parts are evaluated in order and joined once.
class TConcatChain final : public TChainNode {
 public:
  using TChainNode::TChainNode;
  TValue Eval(TExec& X) override {
    // Holds every part until the join, so the total size is known before the one result box is
    // made. Joining pair by pair would copy the early parts again for each operator.
    std::vector<TValue> parts;
    parts.reserve(static_cast<size_t>(FCount) + 1);
    parts.push_back(FHead->Eval(X));
    int64_t size = static_cast<int64_t>(parts.back().Str().size());
    for (int32_t i = 0; i < FCount; ++i) {
      parts.push_back(FItems[i].N->Eval(X));
      size += static_cast<int64_t>(parts.back().Str().size());
    }
    TValue r;
    r.K = TKind::String;
    // An empty text needs no box, so readers of a string value must accept a null P.
    if (size == 0) return r;
    r.P = X.NewBox(size);
    r.P->Str.reserve(static_cast<size_t>(size));
    for (const TValue& p : parts) r.P->Str.append(p.Str());
    return r;
  }
};

// ---- Elements, fields, characters ----

class TIndexNode final : public TNode {
 public:
  // Static arrays give Low; dynamic ones 0 (the length is checked at run time).
  TIndexNode(TNode* A, TNode* I, int32_t Low) : FA(A), FI(I), FLow(Low) {}
  // Null when the array is no variable (a function's result).
  TValue* Ref(TExec& X, TBoxPtr& Keep) override {
    TValue* a = FA->Ref(X, Keep);
    if (!a) {
      // A dynamic array a function returned: its element lives in the box Keep holds.
      const TValue v = FA->Eval(X);
      const int32_t i = FI->EvalInt(X);
      return Item(X, v, i, Keep);
    }
    const int32_t i = FI->EvalInt(X);
    return Item(X, *a, i, Keep);
  }
  TValue Eval(TExec& X) override {
    // Must live until the element has been copied into the result, because the element may lie in
    // a box that nothing else holds.
    TBoxPtr keep;
    return *Ref(X, keep);
  }
  int32_t EvalInt(TExec& X) override { return Eval(X).I; }
  double EvalFloat(TExec& X) override { return Eval(X).F; }

 private:
  TValue* Item(TExec& X, const TValue& A, int32_t I, TBoxPtr& Keep) const {
    // Widened first, so that subtracting Low cannot overflow. With Low 1, index 3 gives k = 2. A
    // dynamic array without a box has no elements, so any index into it fails; the message shows
    // the script's own index, not k.
    const int64_t k = static_cast<int64_t>(I) - FLow;
    if (!A.P || k < 0 || k >= static_cast<int64_t>(A.P->Items.size()))
      X.Fail("Index " + IntText(I) + " out of bounds", Pos);
    Keep = A.P;
    return &A.P->Items[static_cast<size_t>(k)];
  }
  TNode *FA, *FI;
  int32_t FLow;
};

class TFieldNode final : public TNode {
 public:
  TFieldNode(TNode* A, int32_t Field) : FA(A), FField(Field) {}
  TValue* Ref(TExec& X, TBoxPtr& Keep) override {
    TValue* a = FA->Ref(X, Keep);
    // Null tells the caller that the record is not a variable, as with a function's result, so its
    // field has no address to assign to.
    if (!a) return nullptr;
    Keep = a->P;
    return &a->P->Items[static_cast<size_t>(FField)];
  }
  TValue Eval(TExec& X) override {
    TBoxPtr keep;
    // Going through the address reads just the field and avoids fetching the whole record value.
    // The field number is used unchecked, so it must fit the record's type.
    if (TValue* a = FA->Ref(X, keep)) return a->P->Items[static_cast<size_t>(FField)];
    return FA->Eval(X).P->Items[static_cast<size_t>(FField)];
  }

 private:
  TNode* FA;
  int32_t FField;
};

class TStrCharNode final : public TNode {
 public:
  TStrCharNode(TNode* S, TNode* I) : FS(S), FI(I) {}
  TValue Eval(TExec& X) override {
    const TValue s = FS->Eval(X);
    const int32_t i = FI->EvalInt(X);
    const std::string& t = s.Str();
    // Script strings count from 1: in "abc", index 1 is "a" and index 4 fails. Testing i < 1 first
    // keeps a negative number out of the unsigned cast. The result is a string of length one.
    if (i < 1 || static_cast<size_t>(i) > t.size())
      X.Fail("String index " + IntText(i) + " out of bounds", Pos);
    return X.MakeString(std::string(1, t[static_cast<size_t>(i - 1)]));
  }

 private:
  TNode *FS, *FI;
};

// ---- Statements ----

class TAssign final : public TNode {
 public:
  TAssign(TNode* Target, TNode* Value, bool Copy) : FT(Target), FV(Value), FCopy(Copy) {}
  TFlow Exec(TExec& X) override {
    X.Step(Pos);
    try {
      TValue v = FV->Eval(X);
      // With Copy set, the target receives what X.Copy returns instead of sharing the value's box.
      if (FCopy) v = X.Copy(v);
      // The target's address is taken only after the value is computed, so no script code from the
      // right side can run between finding the address and writing to it.
      TBoxPtr keep;
      *X.RefOf(FT, keep, Pos) = std::move(v);
    } catch (TRunError& e) {
      X.Locate(e, Pos);
      throw;
    }
    return TFlow::Normal;
  }

 private:
  TNode *FT, *FV;
  bool FCopy;
};

// "s := s + a + b ...": the pieces are appended to the text s holds when nothing else holds
// it, so that a text built piece by piece costs what is appended, in time and in steps (the
// room it grows into is charged as it grows). A text held elsewhere too is copied as a
// concatenation copies it.
class TAppendAssign final : public TNode {
 public:
  TAppendAssign(TNode* Target, TNode** Pieces, int32_t Count)
      : FT(Target), FPieces(Pieces), FCount(Count) {}
  TFlow Exec(TExec& X) override;

 private:
  TNode* FT;
  TNode** FPieces;
  int32_t FCount;
};

class TStrCharAssign final : public TNode {
 public:
  TStrCharAssign(TNode* S, TNode* I, TNode* V) : FS(S), FI(I), FV(V) {}
  TFlow Exec(TExec& X) override {
    X.Step(Pos);
    const int32_t i = FI->EvalInt(X);
    const TValue v = FV->Eval(X);
    TBoxPtr keep;
    TValue* s = X.RefOf(FS, keep, Pos);
    // A string without a box is empty, so every index into it is out of bounds.
    const size_t n = s->P ? s->P->Str.size() : 0;
    if (i < 1 || static_cast<size_t>(i) > n)
      X.Fail("String index " + IntText(i) + " out of bounds", Pos);
    if (v.Str().size() != 1) X.Fail("One character expected", Pos);
    // Strings share their boxes, so a box with other holders is copied before the write. After t
    // := s, changing s[1] leaves t as it was.
    if (s->P.use_count() > 1) *s = X.CopyString(s->P->Str);
    s->P->Str[static_cast<size_t>(i - 1)] = v.Str()[0];
    return TFlow::Normal;
  }

 private:
  TNode *FS, *FI, *FV;
};

class TBlock final : public TNode {
 public:
  TBlock(TNode** Items, int32_t Count) : FItems(Items), FCount(Count) {}
  TFlow Exec(TExec& X) override {
    // Declared outside the try so that the handler can still tell which statement failed.
    int32_t i = 0;
    try {
      for (; i < FCount; ++i) {
        const TFlow f = FItems[i]->Exec(X);
        // Anything but Normal skips the remaining statements and goes up unchanged, for a loop or
        // the routine to deal with.
        if (f != TFlow::Normal) return f;
      }
    } catch (TRunError& e) {
      X.Locate(e, FItems[i]->Pos);
      throw;
    }
    return TFlow::Normal;
  }

 private:
  TNode** FItems;
  int32_t FCount;
};

class TEmpty final : public TNode {
 public:
  TFlow Exec(TExec& X) override {
    X.Step(Pos);
    return TFlow::Normal;
  }
};

class TFlowNode final : public TNode {
 public:
  explicit TFlowNode(TFlow F) : FF(F) {}
  TFlow Exec(TExec& X) override {
    X.Step(Pos);
    return FF;
  }

 private:
  TFlow FF;
};

class TIf final : public TNode {
 public:
  TIf(TNode* C, TNode* T, TNode* E) : FC(C), FT(T), FE(E) {}
  TFlow Exec(TExec& X) override {
    X.Step(Pos);
    // A missing branch is null and counts as normal completion. The flow of the branch taken is
    // passed on, so a break inside an if reaches the loop around it.
    if (FC->EvalBool(X)) return FT ? FT->Exec(X) : TFlow::Normal;
    return FE ? FE->Exec(X) : TFlow::Normal;
  }

 private:
  TNode *FC, *FT, *FE;
};

class TWhile final : public TNode {
 public:
  TWhile(TNode* C, TNode* B) : FC(C), FB(B) {}
  TFlow Exec(TExec& X) override {
    for (;;) {
      // Runs in each round before the condition, so a loop without a body still passes through
      // Step every time.
      X.Step(Pos);
      if (!FC->EvalBool(X)) return TFlow::Normal;
      if (!FB) continue;
      const TFlow f = FB->Exec(X);
      // Break ends here and must not reach an outer loop, while Exit has to travel on. Any other
      // flow, even one that cut the body short, simply starts the next round.
      if (f == TFlow::Break) return TFlow::Normal;
      if (f == TFlow::Exit) return f;
    }
  }

 private:
  TNode *FC, *FB;
};

class TRepeat final : public TNode {
 public:
  TRepeat(TNode* B, TNode* C) : FB(B), FC(C) {}
  TFlow Exec(TExec& X) override {
    for (;;) {
      X.Step(Pos);
      // The body runs before the condition is first tested, and it must not be null here, unlike
      // the body of TWhile. After Break the condition is not evaluated again.
      const TFlow f = FB->Exec(X);
      if (f == TFlow::Break) return TFlow::Normal;
      if (f == TFlow::Exit) return f;
      if (FC->EvalBool(X)) return TFlow::Normal;
    }
  }

 private:
  TNode *FB, *FC;
};

class TFor final : public TNode {
 public:
  TFor(TNode* Var, TNode* From, TNode* To, bool Down, TNode* B)
      : FVar(Var), FFrom(From), FTo(To), FDown(Down), FB(B) {}
  TFlow Exec(TExec& X) override {
    X.Step(Pos);
    // Both limits are evaluated once, before the first round, so changes the body makes to them
    // have no effect on the number of rounds.
    const int64_t from = FFrom->EvalInt(X);
    const int64_t to = FTo->EvalInt(X);
    const int64_t step = FDown ? -1 : 1;
    // The counter has 64 bits so that a loop up to 2147483647 can step past its limit and stop.
    // The script's variable is only set from it: assigning to that variable in the body does not
    // change the rounds. After 1 to 3 it holds 3; with no rounds it is left untouched.
    for (int64_t i = from; FDown ? i >= to : i <= to; i += step) {
      X.Step(Pos);
      TBoxPtr keep;
      *X.RefOf(FVar, keep, Pos) = TValue::Int(static_cast<int32_t>(i));
      if (!FB) continue;
      const TFlow f = FB->Exec(X);
      if (f == TFlow::Break) break;
      if (f == TFlow::Exit) return f;
    }
    return TFlow::Normal;
  }

 private:
  TNode *FVar, *FFrom, *FTo;
  bool FDown;
  TNode* FB;
};

// Lo and Hi are both included, so a single value has them equal. Branch is an index, which lets
// several labels lead to one statement.
struct TCaseLabel {
  int32_t Lo = 0, Hi = 0;       // Integer cases
  const TValue* Str = nullptr;  // String cases (a single value)
  int32_t Branch = 0;
};

class TCase final : public TNode {
 public:
  TCase(TNode* V, bool IsString, TCaseLabel* Labels, int32_t LabelCount, TNode** Branches,
        TNode* Else)
      : FV(V),
        FStr(IsString),
        FLabels(Labels),
        FCount(LabelCount),
        FBranches(Branches),
        FElse(Else) {}
  TFlow Exec(TExec& X) override {
    X.Step(Pos);
    if (FStr) {
      const TValue v = FV->Eval(X);
      // Labels are tried in order and the first match wins, so with overlapping ranges the earlier
      // label decides.
      for (int32_t i = 0; i < FCount; ++i) {
        X.Work(static_cast<int64_t>(std::min(FLabels[i].Str->Str().size(), v.Str().size())));
        if (FLabels[i].Str->Str() == v.Str()) return Run(X, FBranches[FLabels[i].Branch]);
      }
    } else {
      const int32_t v = FV->EvalInt(X);
      for (int32_t i = 0; i < FCount; ++i)
        if (v >= FLabels[i].Lo && v <= FLabels[i].Hi) return Run(X, FBranches[FLabels[i].Branch]);
    }
    return Run(X, FElse);
  }

 private:
  // Branches and the else part may be null, which means there is nothing to do.
  static TFlow Run(TExec& X, TNode* N) { return N ? N->Exec(X) : TFlow::Normal; }
  TNode* FV;
  bool FStr;
  TCaseLabel* FLabels;
  int32_t FCount;
  TNode** FBranches;
  TNode* FElse;
};

class TExitNode final : public TNode {
 public:
  // Value and ResultSlot for exit(value); the value is assigned to Result first.
  TExitNode(TNode* Value, bool Copy, int32_t ResultSlot)
      : FV(Value), FCopy(Copy), FSlot(ResultSlot) {}
  TFlow Exec(TExec& X) override {
    X.Step(Pos);
    if (FV) {
      TValue v = FV->Eval(X);
      // The slot is in the current frame, with no hops, so this must run in the frame of the
      // routine whose result it sets. The slot number is not read for an exit without a value.
      X.Cur->Slots[FSlot] = FCopy ? X.Copy(v) : std::move(v);
    }
    return TFlow::Exit;
  }

 private:
  TNode* FV;
  bool FCopy;
  int32_t FSlot;
};

class TTryFinally final : public TNode {
 public:
  TTryFinally(TNode* B, TNode* F) : FB(B), FF(F) {}
  TFlow Exec(TExec& X) override;

 private:
  TNode *FB, *FF;
};

class TTryExcept final : public TNode {
 public:
  // ErrorSlot (or -1): the local or global slot that "on E: Exception" binds; Global tells which.
  TTryExcept(TNode* B, TNode* H, int32_t ErrorSlot, bool Global)
      : FB(B), FH(H), FSlot(ErrorSlot), FGlobal(Global) {}
  TFlow Exec(TExec& X) override;

 private:
  TNode *FB, *FH;
  int32_t FSlot;
  bool FGlobal;
};

class TRaise final : public TNode {
 public:
  explicit TRaise(TNode* Obj) : FObj(Obj) {}
  TFlow Exec(TExec& X) override;

 private:
  TNode* FObj;
};

// ---- Calls ----

class TUserCall final : public TNode {
 public:
  TUserCall(const TRoutine* R, TNode** Args, int32_t Hops) : FR(R), FArgs(Args), FHops(Hops) {}
  TValue Eval(TExec& X) override;
  int32_t EvalInt(TExec& X) override { return Eval(X).I; }
  double EvalFloat(TExec& X) override { return Eval(X).F; }
  bool EvalBool(TExec& X) override { return Eval(X).B; }
  // A call used as a statement drops its result and reports Normal, so an exit inside the callee
  // does not make the caller's block stop.
  TFlow Exec(TExec& X) override {
    Eval(X);
    return TFlow::Normal;
  }

 private:
  const TRoutine* FR;
  TNode** FArgs;
  int32_t FHops;  // from the caller's frame to the callee's enclosing frame; -1 top level
};

class TNativeCall final : public TNode {
 public:
  // Self: the object expression of a method (null for a function or a constructor).
  TNativeCall(const TMethodInfo* M, const TClassInfo* Class, TNode* Self, TNode** Args,
              int32_t Count)
      : FM(M), FClass(Class), FSelf(Self), FArgs(Args), FCount(Count) {}
  TValue Eval(TExec& X) override;

 private:
  const TMethodInfo* FM;
  const TClassInfo* FClass;
  TNode* FSelf;
  TNode** FArgs;
  int32_t FCount;
};

// Free (nil does nothing) or Destroy (nil is an error).
class TFreeNode final : public TNode {
 public:
  TFreeNode(TNode* Obj, bool IsDestroy) : FObj(Obj), FDestroy(IsDestroy) {}
  TValue Eval(TExec& X) override;

 private:
  TNode* FObj;
  bool FDestroy;
};

class TNewException final : public TNode {
 public:
  TNewException(TNode* Msg, const TClassInfo* Class) : FMsg(Msg), FClass(Class) {}
  TValue Eval(TExec& X) override;

 private:
  TNode* FMsg;
  const TClassInfo* FClass;
};

class TExceptionMessage final : public TNode {
 public:
  explicit TExceptionMessage(TNode* Obj) : FObj(Obj) {}
  TValue Eval(TExec& X) override;

 private:
  TNode* FObj;
};

// An object handle checked against a class (null: any live object or nil).
class TObjectCast final : public TNode {
 public:
  TObjectCast(TNode* A, const TClassInfo* Class) : FA(A), FClass(Class) {}
  TValue Eval(TExec& X) override;

 private:
  TNode* FA;
  const TClassInfo* FClass;
};

// Integer <-> object handle, unchecked (TList keeps handles as numbers).
class TRetag final : public TNode {
 public:
  TRetag(TNode* A, TKind To) : FA(A), FTo(To) {}
  TValue Eval(TExec& X) override {
    TValue v = FA->Eval(X);
    // Only the kind tag changes; the stored number is neither converted nor checked against live
    // objects.
    v.K = FTo;
    return v;
  }
  int32_t EvalInt(TExec& X) override { return FA->Eval(X).I; }

 private:
  TNode* FA;
  TKind FTo;
};

// A built-in routine; see script_builtins.cpp.
class TBuiltinCall final : public TNode {
 public:
  TBuiltinCall(int32_t Fn, TNode** Args, int32_t Count, const TType* ArgType)
      : FFn(Fn), FArgs(Args), FCount(Count), FArgType(ArgType) {}
  TValue Eval(TExec& X) override;
  double EvalFloat(TExec& X) override;
  // Takes the integer field of the result without conversion, so it suits only routines that
  // return an Integer.
  int32_t EvalInt(TExec& X) override { return Eval(X).I; }
  bool EvalBool(TExec& X) override { return Eval(X).B; }

 private:
  int32_t FFn;
  TNode** FArgs;
  int32_t FCount;
  const TType* FArgType;  // the element type for SetLength, the first argument's otherwise
};

}  // namespace vxscript
