#pragma once

// The interpreter's values, types and run state (internal to src/script/).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/script_engine.h"

namespace vxscript {

// A position in the source: line and column from 1; File 0 is the main text.
struct TPos {
  uint32_t Line = 0;
  uint16_t Col = 0;
  uint16_t File = 0;
};

// A run-time error or a raised exception travelling to the nearest except or to Call.
struct TRunError {
  std::string Message;
  TPos Pos;
  bool HasPos = false;
  // Limits (steps, memory, depth) stop the script; an except block cannot catch them.
  bool Fatal = false;
  // The Exception object raised (0 for a run-time error of the engine).
  uint32_t Handle = 0;
};

enum class TKind : uint8_t {
  Void,
  Integer,
  Float,
  Boolean,
  String,
  Object,  // TObject, a unit class, Exception, nil
  StaticArray,
  DynArray,
  Record,
};

class TMemory;

// Heap part of a value: the bytes of a string, the items of an array or record. Static arrays
// and records copy on assignment (ValueCopy); dynamic arrays are shared; strings are shared and
// copied before a change when shared. Items never grow in place: SetLength makes a new box, so
// a reference into a box stays valid while its owner keeps the box alive.
struct TBox {
  // Defined below TValue: its items need the complete type (clang insists).
  explicit TBox(TMemory* Memory, int64_t Bytes);
  ~TBox();
  TBox(const TBox&) = delete;
  TBox& operator=(const TBox&) = delete;
  TMemory* Mem;
  int64_t Charged;
  bool ValueCopy = false;
  std::string Str;
  std::vector<struct TValue> Items;
};
using TBoxPtr = std::shared_ptr<TBox>;

struct TValue {
  TKind K = TKind::Void;
  union {
    int32_t I;
    double F;
    bool B;
    uint32_t H;
    TValue* R;  // a var parameter: the variable it stands for
  };
  TBoxPtr P;
  TValue() : F(0) {}
  static TValue Int(int32_t V) {
    TValue r;
    r.K = TKind::Integer;
    r.I = V;
    return r;
  }
  static TValue Flt(double V) {
    TValue r;
    r.K = TKind::Float;
    r.F = V;
    return r;
  }
  static TValue Bool(bool V) {
    TValue r;
    r.K = TKind::Boolean;
    r.B = V;
    return r;
  }
  static TValue Obj(uint32_t V) {
    TValue r;
    r.K = TKind::Object;
    r.H = V;
    return r;
  }
  const std::string& Str() const;
};

inline TBox::TBox(TMemory* Memory, int64_t Bytes) : Mem(Memory), Charged(Bytes) {}

// The bytes a run holds, against the cap.
class TMemory {
 public:
  explicit TMemory(int64_t Cap) : FCap(Cap) {}
  // Throws a fatal TRunError when Bytes more would pass the cap.
  void Charge(int64_t Bytes);
  // Throws like Charge when Bytes more would pass the cap, charging nothing.
  void Check(int64_t Bytes) {
    Charge(Bytes);
    FUsed -= Bytes;
  }
  void Release(int64_t Bytes) { FUsed -= Bytes; }
  int64_t Used() const { return FUsed; }
  int64_t Cap() const { return FCap; }

 private:
  int64_t FCap;
  int64_t FUsed = 0;
};

struct TClassInfo;

struct TField {
  std::string Name;  // lower case
  std::string Shown;
  const struct TType* Type;
};

struct TType {
  TKind Kind = TKind::Void;
  std::string Name;
  const TType* Elem = nullptr;        // arrays
  int32_t Low = 0, High = -1;         // static arrays
  std::vector<TField> Fields;         // records
  const TClassInfo* Class = nullptr;  // objects; null for TObject and nil
  bool IsNil = false;
};

// Script objects behind handles: the units' objects and the engine's Exception.
struct TObjectSlot {
  std::unique_ptr<TScriptObject> Object;
  const TClassInfo* Class = nullptr;
  // What the object holds for the script (TScriptCall::SetSelfBytes), charged to the cap until
  // it is freed.
  int64_t Bytes = 0;
};

class TExceptionObject final : public TScriptObject {
 public:
  explicit TExceptionObject(std::string Message) : Message(std::move(Message)) {}
  std::string Message;
};

struct TProgramData;

// The state of one run.
struct TFrame;

class TNode;

class TExec {
 public:
  TExec(TProgramData& Program, const TScriptLimits& Limits);
  TProgramData& Prog;
  TMemory& Mem;
  int64_t Steps = 0;
  int64_t MaxSteps;
  int32_t Depth = 0;
  int32_t MaxDepth;
  // The error being handled by the innermost except block (for "raise;").
  std::vector<TRunError> Handling;
  TValue* Globals;
  struct TFrame* Cur = nullptr;
  // The lowest stack address a call may reach (the stack grows down).
  uintptr_t StackLimit = 0;

  // Asked every kScriptPollSteps steps; null for a run nobody watches.
  TScriptRunWatch* Watch = nullptr;
  // The step at which the step budget and the watch are looked at next.
  int64_t NextCheck;
  // A unit's routine is running: work it counts is looked at when it has returned, since the
  // watch lets the window work and the host may be in the middle of a change.
  bool InNative = false;
  // What the host holds for the run (TScriptCall::SetHostBytes), charged to Mem.
  int64_t HostBytes = 0;

  void Step(const TPos& Pos) {
    if (++Steps >= NextCheck) Check(&Pos);
  }
  // Bytes of copying, filling or scanning a built-in does, counted as steps
  // (kScriptWorkBytesPerStep); when they pass the next check it happens now, without a position
  // (the statement being run gives its own).
  void Work(int64_t Bytes) {
    Steps += Bytes / kScriptWorkBytesPerStep;
    if (Steps >= NextCheck && !InNative) Check(nullptr);
  }
  // The step budget, then the watch: a fatal error (at Pos when given) when the run may not go
  // on.
  void Check(const TPos* Pos);
  [[noreturn]] void StepsExceeded(const TPos* Pos);
  // Gives an error without a position (a limit, a host's failure) the position Pos.
  static void Locate(TRunError& E, const TPos& Pos) {
    if (E.HasPos) return;
    E.Pos = Pos;
    E.HasPos = true;
  }
  [[noreturn]] static void Fail(const std::string& Message, const TPos& Pos);
  [[noreturn]] static void FailNoPos(const std::string& Message);
  // The storage N stands for; a run-time error when it is none.
  TValue* RefOf(TNode* N, TBoxPtr& Keep, const TPos& Pos);

  // A box for Bytes of payload, charged (and its filling counted as work) before it is made.
  TBoxPtr NewBox(int64_t Bytes);
  // A string value holding S (charged by its capacity once S exists).
  TValue MakeString(std::string S);
  // A string value holding a copy of S, charged before the copy is made.
  TValue CopyString(std::string_view S);
  // The default value of a type (allocating static arrays and records).
  TValue Default(const TType* T);
  // A copy with value semantics (static arrays and records cloned).
  TValue Copy(const TValue& V);
  TScriptObject& Object(uint32_t Handle, const TPos* Pos);
  uint32_t AddObject(std::unique_ptr<TScriptObject> Object, const TClassInfo* Class);
  void FreeObject(uint32_t Handle, const TPos& Pos);
  const TClassInfo* ClassOf(uint32_t Handle) const;
};

// The interpreter's number and text conversions.
std::string IntText(int32_t V);
std::string FloatText(double V);
// Strict: optional blanks around, an optional sign, decimal digits (or $hex for integers).
bool ParseIntText(std::string_view S, int32_t& V);
bool ParseFloatText(std::string_view S, double& V);

}  // namespace vxscript
