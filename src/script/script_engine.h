#pragma once

// The program's own interpreter of the Pascal-like primitive scripts.
//
// A script is compiled against the units the caller registers (host classes, array types and
// functions served by a TScriptNatives object) into a TScriptProgram. Compiling readies the
// global variables; the script's top-level statements (its main block) are checked but never
// run. The caller then runs parameterless procedures by name, any number of times.
//
// Confinement: a script reaches only what its units declare (no file, process or network access
// of its own). Every run is bounded by TScriptLimits: a step budget, a memory cap (checked
// before allocating), a call depth; compiling is bounded by a source size and a nesting depth,
// and the folding of its constants by the step budget, both watched as a run is.
// Compile messages and run-time errors are texts ending in "[line: N, column: M]"; nothing
// throws out of CompileScript or TScriptProgram::Call.
//
// The language (names ignore case):
// - Declarations: const, var (with "= value" or ":= value" initialisers and type inference),
//   type (records, static arrays array[a..b, ...] of T, dynamic arrays array of T), procedures
//   and functions (Result or the function's name, var/const parameters, trailing defaults,
//   recursion, nesting, forward), also among statements; {$I 'name'} includes.
// - Statements: :=, +=, -=, *=, /=, if, case (values, lists and ranges, else), for to/downto,
//   while, repeat, break, continue, exit, exit(value), try except (on E: Exception do) end,
//   try finally end, raise Exception.Create(...), raise.
// - Types: Integer (32-bit, wrapping), Float (64-bit), String (8-bit, 1-based), Boolean,
//   TObject and the units' classes (Create, Free, Destroy, methods, properties, a default
//   indexed property), Exception (Create(Message), Message).
// - Operators: not, unary -, * / div mod and shl shr, + - or xor, = <> < > <= >=; and/or on
//   Booleans short-circuit.
// - Built-in routines: see script_builtins.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Watches a run from outside the interpreter: the host's clock, the user's wish to stop, the
// window's repaint. The engine asks it every kScriptPollSteps steps, and at the next step after
// a unit's routine asked for it (TScriptCall::PollSoon); false stops the run with Why as its
// message, at the statement being run. No except block catches that stop.
class TScriptRunWatch {
 public:
  virtual ~TScriptRunWatch() = default;
  virtual bool KeepRunning(std::string& Why) = 0;
};

// Steps between two questions to the run's watch: a few microseconds of plain statements.
constexpr int32_t kScriptPollSteps = 1024;
// Copying, filling, scanning or comparing this many bytes counts as one step: a built-in whose
// work grows with its arguments (a long text copied, searched, compared or changed in case, a
// large array made) costs what the statements doing the same work would, so the step budget
// and the watch's turns hold however much one statement does.
constexpr int64_t kScriptWorkBytesPerStep = 256;

// Every limit of the interpreter in one place.
struct TScriptLimits {
  // Statements, loop rounds and calls of one run (about a few seconds of work).
  int64_t MaxSteps = 100'000'000;
  // Bytes of strings, arrays, objects and compiled code, with what the host charges (the scratch
  // mesh); checked before each allocation.
  int64_t MaxMemory = int64_t{512} << 20;
  int32_t MaxCallDepth = 2000;
  // Machine stack a run may take (deep recursion inside long expressions).
  int64_t MaxStackBytes = int64_t{4} << 20;
  // Nesting of expressions and statements in the source.
  int32_t MaxNesting = 256;
  // Bytes of the script with its includes.
  int64_t MaxSourceSize = int64_t{64} << 20;
  int32_t MaxIncludeDepth = 16;
};

// ---- What a unit declares ----

struct TScriptParam {
  std::string Name;
  // A type name the compiler knows: Integer, Float, String, Boolean, TObject, a class or an
  // array type of a unit.
  std::string Type;
  // The default value as text ("0", "", "5"); used when HasDefault.
  std::string Default;
  bool HasDefault = false;
  bool IsVar = false;
};

enum class TScriptMethodKind : uint8_t { Method, Constructor, Destructor };

struct TScriptMethodDecl {
  std::string Name;
  std::vector<TScriptParam> Params;
  // Empty for a procedure.
  std::string ResultType;
  int32_t Id = 0;
  TScriptMethodKind Kind = TScriptMethodKind::Method;
};

struct TScriptPropertyDecl {
  std::string Name;
  std::vector<TScriptParam> IndexParams;
  std::string Type;
  // Names of methods of the class; an empty one makes the property write-only or read-only.
  std::string Getter;
  std::string Setter;
  bool IsDefault = false;
};

struct TScriptClassDecl {
  std::string Name;
  std::vector<TScriptMethodDecl> Methods;
  std::vector<TScriptPropertyDecl> Properties;
};

struct TScriptArrayDecl {
  std::string Name;
  std::string ElementType;
  int32_t Low = 0;
  int32_t High = 0;
};

struct TScriptUnit {
  std::string Name;
  std::vector<TScriptClassDecl> Classes;
  std::vector<TScriptArrayDecl> Arrays;
  std::vector<TScriptMethodDecl> Functions;
};

// ---- What a native routine sees ----

// The base of every object a script creates through a unit's constructor. The engine owns it
// behind a 32-bit handle; the script frees it with Free or Destroy.
class TScriptObject {
 public:
  virtual ~TScriptObject() = default;
};

namespace vxscript {
struct TValue;
class TExec;
}  // namespace vxscript

// The arguments and result of one native call. Arguments come converted to their declared types.
class TScriptCall {
 public:
  TScriptCall(vxscript::TExec& Exec, vxscript::TValue* Args, int32_t Count, TScriptObject* Self,
              uint32_t SelfHandle, vxscript::TValue& Result);
  int32_t ArgCount() const { return FCount; }
  int32_t Int(int32_t I) const;
  double Float(int32_t I) const;
  bool Bool(int32_t I) const;
  const std::string& Str(int32_t I) const;
  // A TObject or class argument: its handle (0 for nil).
  uint32_t Handle(int32_t I) const;
  // The 16 floats of a TMatrix or the 4 of a TVector argument.
  void Floats(int32_t I, double* Out, int32_t Count) const;
  // The object a method runs on (never null or freed: the engine checks first).
  TScriptObject* Self() const { return FSelf; }
  // The object behind a handle; a run-time error when it is nil, freed or unknown.
  TScriptObject& Object(uint32_t Handle) const;

  void SetInt(int32_t V);
  void SetFloat(double V);
  void SetBool(bool V);
  // A text result, charged once it is made (check a long one with CheckMemory first).
  void SetStr(std::string V);
  // A text result copied from V, charged before the copy is made.
  void SetStrCopy(std::string_view V);
  // A constructor's result.
  void SetObject(std::unique_ptr<TScriptObject> Object);

  // The memory cap's run-time error when Bytes more would pass the cap; charges nothing. For
  // what a routine holds only while it works, and for growth checked before it happens.
  void CheckMemory(int64_t Bytes) const;
  // The bytes the host holds for the run (what it built for the script): the difference to the
  // last value is charged (a run-time error when over the cap) or given back. It starts at the
  // ChargedBytes of TScriptProgram::Call and all of it is given back when the run ends.
  void SetHostBytes(int64_t Bytes);
  int64_t HostBytes() const;
  // The bytes the object a method runs on holds for the script (a list's lines): the difference
  // to the last value is charged (a run-time error when over the cap) or given back, and all of
  // it is given back when the script frees the object. Set before the object grows, so that it
  // grows only within the cap, and again after it changed, to what it holds then.
  void SetSelfBytes(int64_t Bytes);
  // The run's watch is asked at the next step: for a routine whose work may take long.
  void PollSoon();
  // Counts Bytes of work the routine did (copying, scanning, sorting) toward the run's steps,
  // as the built-ins' own work counts (kScriptWorkBytesPerStep); the watch is asked at the next
  // step when they passed its turn.
  void Work(int64_t Bytes);
  // Counts Bytes of work and asks the watch now when its turn came: for a long routine that can
  // be left at this point. A fatal run-time error leaves the routine when the run may not go on.
  void WorkAndPoll(int64_t Bytes);
  // A run-time error that stops the script.
  [[noreturn]] void Fail(const std::string& Message) const;
  // Stops the run as its limits do: no except block catches it.
  [[noreturn]] void Stop(const std::string& Message) const;

 private:
  vxscript::TExec& FExec;
  vxscript::TValue* FArgs;
  int32_t FCount;
  TScriptObject* FSelf;
  uint32_t FSelfHandle;
  vxscript::TValue& FResult;
};

// Serves the functions and methods of the units; Id as declared.
class TScriptNatives {
 public:
  virtual ~TScriptNatives() = default;
  virtual void CallNative(int32_t Id, TScriptCall& Call) = 0;
};

// Gives the text of an included file; false when it cannot be had (a compile message follows).
class TScriptIncludes {
 public:
  virtual ~TScriptIncludes() = default;
  virtual bool ReadInclude(const std::string& Name, std::string& Text) = 0;
};

namespace vxscript {
struct TProgramData;
}

// A compiled script with its globals ready.
class TScriptProgram {
 public:
  explicit TScriptProgram(std::unique_ptr<vxscript::TProgramData> Data);
  ~TScriptProgram();
  TScriptProgram(const TScriptProgram&) = delete;
  TScriptProgram& operator=(const TScriptProgram&) = delete;

  // A parameterless procedure of that name (case ignored) is declared at the top level.
  bool HasProcedure(std::string_view Name) const;
  // Runs it. False with Message ("text [line: N, column: M]" and a line end) when it is missing
  // or a run-time error stopped it. ChargedBytes is counted against the memory cap from the
  // start (what the host already holds for the script, such as the scratch mesh). Watch, when
  // given, is asked during the run whether it may go on.
  bool Call(std::string_view Name, std::string& Message, int64_t ChargedBytes = 0,
            TScriptRunWatch* Watch = nullptr);
  // Steps the last call took.
  int64_t LastSteps() const;

 private:
  std::unique_ptr<vxscript::TProgramData> FData;
};

// Compiles Text. On success the program; otherwise null with every message, each
// "text [line: N, column: M]", in Messages. Natives and Includes may be null (a unit function
// then fails when called; an include is a compile error). Watch, when given, is asked while the
// source is read and its constants are folded, as during a run; its stop, like the step budget
// folding may exhaust, ends the compilation with one message.
std::unique_ptr<TScriptProgram> CompileScript(std::string_view Text,
                                              const std::vector<const TScriptUnit*>& Units,
                                              TScriptNatives* Natives, TScriptIncludes* Includes,
                                              const TScriptLimits& Limits,
                                              std::vector<std::string>& Messages,
                                              TScriptRunWatch* Watch = nullptr);
