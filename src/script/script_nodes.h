#pragma once

// The compiled form of a script: a tree of nodes that evaluate and execute themselves
// (internal to src/script/). Nodes live in the program's arena and are never destroyed one by
// one; whatever needs a destructor (texts, types, routines) the program owns elsewhere.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/script_values.h"

namespace vxscript {

enum class TFlow : uint8_t { Normal, Break, Continue, Exit };

// Bump allocation of nodes; every block is charged to the memory cap.
class TArena {
 public:
  explicit TArena(TMemory& Memory) : FMem(Memory) {}
  void* Alloc(size_t Bytes, size_t Align);
  template <class T, class... A>
  T* New(A&&... Args) {
    return new (Alloc(sizeof(T), alignof(T))) T(std::forward<A>(Args)...);
  }
  template <class T>
  T* Array(const std::vector<T>& Items) {
    if (Items.empty()) return nullptr;
    T* a = static_cast<T*>(Alloc(sizeof(T) * Items.size(), alignof(T)));
    for (size_t i = 0; i < Items.size(); ++i) new (a + i) T(Items[i]);
    return a;
  }

  // Where the next node goes; Rewind gives back what was allocated since (within one block).
  struct TMark {
    size_t Blocks = 0;
    char* Next = nullptr;
    size_t Left = 0;
  };
  TMark Mark() const { return TMark{FBlocks.size(), FNext, FLeft}; }
  void Rewind(const TMark& M) {
    if (M.Blocks != FBlocks.size() || !M.Next) return;
    FNext = M.Next;
    FLeft = M.Left;
  }

 private:
  TMemory& FMem;
  std::vector<std::unique_ptr<char[]>> FBlocks;
  char* FNext = nullptr;
  size_t FLeft = 0;
};

class TNode {
 public:
  TPos Pos;
  virtual TValue Eval(TExec& X);
  virtual int32_t EvalInt(TExec& X) { return Eval(X).I; }
  virtual double EvalFloat(TExec& X) { return Eval(X).F; }
  virtual bool EvalBool(TExec& X) { return Eval(X).B; }
  // As a statement.
  virtual TFlow Exec(TExec& X) {
    Eval(X);
    return TFlow::Normal;
  }
  // The storage of a variable, element or field; Keep receives the box that holds it.
  virtual TValue* Ref(TExec& X, TBoxPtr& Keep);

 protected:
  TNode() = default;
  ~TNode() = default;
};

struct TFrame {
  TValue* Slots = nullptr;
  TFrame* Link = nullptr;  // the frame of the enclosing routine
};

struct TParamInfo {
  std::string Name;
  const TType* Type = nullptr;
  bool IsVar = false;
  bool IsConst = false;
  const TValue* Default = nullptr;
};

struct TRoutine {
  std::string Name;  // as declared
  int32_t Level = 1;
  std::vector<TParamInfo> Params;
  const TType* Result = nullptr;  // null for a procedure
  int32_t ResultSlot = -1;
  std::vector<const TType*> Slots;  // every slot's type, parameters first
  TNode* Body = nullptr;
  bool Defined = false;
  bool Forward = false;
  TPos Pos;
};

struct TMethodInfo {
  std::string Name;
  std::vector<TParamInfo> Params;
  const TType* Result = nullptr;
  int32_t Id = 0;
  TScriptMethodKind Kind = TScriptMethodKind::Method;
};

struct TPropertyInfo {
  std::string Name;
  std::vector<TParamInfo> Index;
  const TType* Type = nullptr;
  const TMethodInfo* Getter = nullptr;
  const TMethodInfo* Setter = nullptr;
};

struct TClassInfo {
  std::string Name;
  const TType* Type = nullptr;
  std::vector<std::unique_ptr<TMethodInfo>> Methods;
  std::vector<std::unique_ptr<TPropertyInfo>> Properties;
  const TPropertyInfo* DefaultProperty = nullptr;
  bool IsException = false;
  const TMethodInfo* FindMethod(std::string_view LowerName) const;
  const TPropertyInfo* FindProperty(std::string_view LowerName) const;
};

struct TProgramData {
  explicit TProgramData(const TScriptLimits& L) : Limits(L), Mem(L.MaxMemory), Arena(Mem) {}
  TScriptLimits Limits;
  TMemory Mem;
  TArena Arena;
  TScriptNatives* Natives = nullptr;
  std::vector<std::unique_ptr<TType>> Types;
  std::vector<std::unique_ptr<TRoutine>> Routines;
  std::vector<std::unique_ptr<TClassInfo>> Classes;
  std::vector<std::unique_ptr<TValue>> Constants;
  std::vector<std::string> FileNames;
  std::vector<const TType*> GlobalTypes;
  std::vector<TNode*> GlobalInits;  // initialisers run when the globals are readied
  std::vector<TValue> Globals;
  std::vector<TObjectSlot> Objects;
  int64_t LastSteps = 0;
  // Random's state: the same sequence every run until Randomize.
  uint64_t RandomState = 0x9E3779B97F4A7C15ull;
  TFrame* Cur = nullptr;
};

std::string PosText(const TProgramData& P, const TPos& Pos);

}  // namespace vxscript
