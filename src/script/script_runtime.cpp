/*
 * Runs a compiled script's routines, keeps its values and objects, and holds it to limits on
 * memory, steps, call depth and native stack. TScriptProgram::Call finds a procedure, sets up a
 * TExec and evaluates a TUserCall, whose body runs node by node through Eval and Exec. Native code
 * is reached through TNativeCall, which hands it a TScriptCall for reading arguments, setting the
 * result and reporting costs. Errors travel as TRunError exceptions: script try blocks may handle
 * ordinary ones, while fatal ones unwind to Call, which turns them into a message. Memory is
 * charged to one TMemory, and a charge has to be matched by its release on the failing paths too.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

#include "common/vector_text_forms.h"
#include "engine/ascii_text.h"
#include "script/script_engine.h"
#include "script/script_node_types.h"

namespace vxscript {

namespace {
// What a box and an object cost against the cap besides their payload: the box with the shared
// pointer's control block, and the heap's own bookkeeping of it and of a text's bytes (which a
// text's room to grow rounds up).
constexpr int64_t kBoxOverhead = static_cast<int64_t>(sizeof(TBox)) + 96;
// Charged once per slot by AddObject. FreeObject gives back only the slot's own Bytes, since the
// slot stays in the table.
constexpr int64_t kObjectCost = 128;
// Str returns a reference, so the text it falls back on must outlive the call.
const std::string kEmptyText;

// A script may raise an exception with a text as long as its memory allows: the message that
// leaves the run (for a memo or a terminal) shows its start.
std::string ClippedMessage(std::string_view Text) {
  constexpr size_t kShown = 2000;
  if (Text.size() <= kShown) return std::string(Text);
  // Built in place: GCC 12 at -O2 warns (falsely) on a moved temporary of a text sum.
  std::string Clipped(Text.substr(0, kShown));
  // A text of 5000 bytes becomes its first 2000 followed by "... (5000 characters)".
  Clipped.append("... (").append(std::to_string(Text.size())).append(" characters)");
  return Clipped;
}
}  // namespace

// ---- Values and memory ----

TBox::~TBox() {
  // Charged may have grown since the box was made, as TAppendAssign adds to it, so the release
  // uses the field and not the first cost.
  if (Mem) Mem->Release(Charged);
}

// An empty text has no box at all: MakeString and CopyString leave P null for it.
const std::string& TValue::Str() const {
  return P ? P->Str : kEmptyText;
}

// The test comes before the sum is stored, so a refused charge leaves FUsed as it was and the
// caller has nothing to give back. The error is fatal, which keeps a script from catching it and
// carrying on.
void TMemory::Charge(int64_t Bytes) {
  if (Bytes < 0 || FUsed + Bytes > FCap) {
    TRunError e;
    e.Message = "Script memory limit exceeded (" + std::to_string(FCap >> 20) + " MB)";
    e.Fatal = true;
    throw e;
  }
  FUsed += Bytes;
}

// Takes the bytes from the current block, first skipping to the next aligned address: with FNext
// at 4 past a multiple of 8 and Align 8, pad is 4. If they don't fit, a new block is opened and
// the call repeats itself; what was left of the old block is not used again.
void* TArena::Alloc(size_t Bytes, size_t Align) {
  const size_t pad = FNext ? (Align - reinterpret_cast<uintptr_t>(FNext) % Align) % Align : 0;
  if (!FNext || Bytes + pad > FLeft) {
    // Room for Bytes plus Align always covers the padding, which is less than Align, so the
    // repeated call below fits and goes no deeper. A node larger than 1 MB gets a block of its own
    // size.
    const size_t size = std::max<size_t>(Bytes + Align, 1024 * 1024);
    // Charged first, so a block that would pass the cap is not allocated.
    FMem.Charge(static_cast<int64_t>(size));
    // Not zeroed: every node is constructed in place.
    FBlocks.push_back(std::unique_ptr<char[]>(new char[size]));
    FNext = FBlocks.back().get();
    FLeft = size;
    return Alloc(Bytes, Align);
  }
  char* p = FNext + pad;
  FNext = p + Bytes;
  FLeft -= Bytes + pad;
  return p;
}

std::string PosText(const TProgramData& P, const TPos& Pos) {
  std::string s =
      " [line: " + std::to_string(Pos.Line) + ", column: " + std::to_string(Pos.Col) + "]";
  // File 0 and indexes past the table add no name, only line and column.
  if (Pos.File > 0 && Pos.File < P.FileNames.size())
    s += " in file \"" + P.FileNames[Pos.File] + "\"";
  return s;
}

// ---- Conversions ----

std::string IntText(int32_t V) {
  return std::to_string(V);
}

std::string FloatText(double V) {
  return FormatGeneralNumber(V, 1);
}

namespace {
// Only spaces and tabs go; a line break stays and makes the number parsers refuse the text.
std::string_view TrimBlanks(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}
}  // namespace

// Reads a decimal number, or a hexadecimal one after "$", with an optional sign before either. V
// is written only on success. The value is held in 64 bits until the sign is applied, so
// "-2147483648" passes although 2147483648 alone is out of range.
bool ParseIntText(std::string_view S, int32_t& V) {
  S = TrimBlanks(S);
  bool neg = false;
  if (!S.empty() && (S[0] == '+' || S[0] == '-')) {
    neg = S[0] == '-';
    S.remove_prefix(1);
  }
  if (S.empty()) return false;
  int64_t v = 0;
  if (S[0] == '$') {
    S.remove_prefix(1);
    if (S.empty() || S.size() > 8) return false;
    uint32_t h = 0;
    const auto r = std::from_chars(S.data(), S.data() + S.size(), h, 16);
    if (r.ec != std::errc() || r.ptr != S.data() + S.size()) return false;
    // Eight hex digits stand for the 32 bits of the integer, so "$FFFFFFFF" gives -1 and not an
    // overflow.
    v = static_cast<int32_t>(h);
  } else {
    // from_chars takes a minus sign itself, so without this test "--5" would be read as 5.
    if (S[0] < '0' || S[0] > '9') return false;
    const auto r = std::from_chars(S.data(), S.data() + S.size(), v);
    if (r.ec != std::errc() || r.ptr != S.data() + S.size()) return false;
  }
  if (neg) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  V = static_cast<int32_t>(v);
  return true;
}

// Checks the whole shape by hand before converting: "1.", ".5" and "2e-3" pass, while ".", "1e"
// and "1 2" do not.
bool ParseFloatText(std::string_view S, double& V) {
  S = TrimBlanks(S);
  std::string_view body = S;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  // Digits, one optional point, an optional exponent: from_chars alone would take "inf", "nan".
  size_t i = 0, digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    size_t e = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++e;
    if (e == 0) return false;
  }
  if (i != body.size()) return false;
  // from_chars refuses a leading plus, so it is skipped; a minus is left for it. S is not empty
  // here, since at least one digit was counted.
  const char* b = S.data() + (S[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, S.data() + S.size(), V);
  // from_chars leaves V alone when the value is out of range. strtod gives a usable result
  // instead: infinity for "1e999", zero or a tiny number for "1e-999". It needs the terminated
  // copy.
  if (r.ec == std::errc::result_out_of_range) {
    V = std::strtod(std::string(S).c_str(), nullptr);
    return true;
  }
  return r.ec == std::errc();
}

// ---- Run state ----

TExec::TExec(TProgramData& Program, const TScriptLimits& Limits)
    : Prog(Program),
      Mem(Program.Mem),
      MaxSteps(Limits.MaxSteps),
      MaxDepth(Limits.MaxCallDepth),
      Globals(Program.Globals.data()),
      NextCheck(std::min<int64_t>(kScriptPollSteps, Limits.MaxSteps)) {
  // The address of a local marks where the native stack is now. The limit lies the allowed room
  // below it, as the stack grows downwards, and TFrameGuard compares a local of its own with it.
  // At least 64 KB is granted, and a limit that would wrap below address 0 becomes 0.
  char here = 0;
  const uintptr_t base = reinterpret_cast<uintptr_t>(&here);
  const uintptr_t room = static_cast<uintptr_t>(std::max<int64_t>(Limits.MaxStackBytes, 64 * 1024));
  StackLimit = base > room ? base - room : 0;
}

// The pointer may lead into a box, so Keep has to live as long as the pointer is used.
TValue* TExec::RefOf(TNode* N, TBoxPtr& Keep, const TPos& Pos) {
  TValue* v = N->Ref(*this, Keep);
  if (!v) Fail("Not a variable", Pos);
  return v;
}

void TExec::StepsExceeded(const TPos* Pos) {
  TRunError e;
  e.Message = "Script stopped after " + std::to_string(MaxSteps) + " steps (endless loop?)";
  if (Pos) {
    e.Pos = *Pos;
    e.HasPos = true;
  }
  e.Fatal = true;
  throw e;
}

// Tests the step limit and sets when to look again, then asks the watch, if there is one, whether
// to go on. NextCheck is set before the watch is asked and never skips past MaxSteps, so the limit
// is noticed at the first check after it is passed.
void TExec::Check(const TPos* Pos) {
  if (Steps > MaxSteps) StepsExceeded(Pos);
  // The step after the last one allowed is checked too (MaxSteps itself may be the largest).
  NextCheck = Steps < MaxSteps ? std::min(Steps + kScriptPollSteps, MaxSteps) : Steps + 1;
  if (!Watch) return;
  TRunError e;
  // The watch receives e.Message, so the text it leaves there is what the fatal error reports.
  if (Watch->KeepRunning(e.Message)) return;
  if (Pos) {
    e.Pos = *Pos;
    e.HasPos = true;
  }
  e.Fatal = true;
  throw e;
}

// Fatal is not set, so a script's except block can handle this error.
void TExec::Fail(const std::string& Message, const TPos& Pos) {
  TRunError e;
  e.Message = Message;
  e.Pos = Pos;
  e.HasPos = true;
  throw e;
}

// With HasPos unset, TNativeCall can fill in the place of the call that failed.
void TExec::FailNoPos(const std::string& Message) {
  TRunError e;
  e.Message = Message;
  throw e;
}

// Charges the payload and the fixed overhead before the box exists. Once made, the box returns the
// cost in its destructor; if anything throws before that, the handler must do it, or the bytes
// would stay charged.
TBoxPtr TExec::NewBox(int64_t Bytes) {
  const int64_t cost = Bytes + kBoxOverhead;
  Mem.Charge(cost);
  try {
    Work(Bytes);
    return std::make_shared<TBox>(&Mem, cost);
  } catch (...) {
    Mem.Release(cost);
    throw;
  }
}

TValue TExec::MakeString(std::string S) {
  TValue v;
  v.K = TKind::String;
  if (S.empty()) return v;
  // The box takes over the buffer of S, so the charge is for its capacity, which may be more than
  // its length.
  v.P = NewBox(static_cast<int64_t>(S.capacity()));
  v.P->Str = std::move(S);
  return v;
}

TValue TExec::CopyString(std::string_view S) {
  TValue v;
  v.K = TKind::String;
  if (S.empty()) return v;
  v.P = NewBox(static_cast<int64_t>(S.size()));
  v.P->Str.assign(S);
  return v;
}

// Builds the starting value of a type, going down through array elements and record fields so that
// each nested array or record has its own box. Kinds without a case keep a null box, which for a
// string reads as empty text.
TValue TExec::Default(const TType* T) {
  TValue v;
  v.K = T->Kind;
  switch (T->Kind) {
    case TKind::Integer:
      v.I = 0;
      break;
    case TKind::Float:
      v.F = 0;
      break;
    case TKind::Boolean:
      v.B = false;
      break;
    case TKind::Object:
      v.H = 0;
      break;
    case TKind::StaticArray: {
      // Both bounds belong to the array: 1 to 3 makes 3 elements. Widening High first keeps a
      // range such as -1 to 2147483647 from overflowing.
      const int64_t n = static_cast<int64_t>(T->High) - T->Low + 1;
      v.P = NewBox(n * static_cast<int64_t>(sizeof(TValue)));
      v.P->ValueCopy = true;
      v.P->Items.reserve(static_cast<size_t>(n));
      for (int64_t i = 0; i < n; ++i) v.P->Items.push_back(Default(T->Elem));
      break;
    }
    case TKind::Record: {
      v.P = NewBox(static_cast<int64_t>(T->Fields.size() * sizeof(TValue)));
      v.P->ValueCopy = true;
      v.P->Items.reserve(T->Fields.size());
      for (const TField& f : T->Fields) v.P->Items.push_back(Default(f.Type));
      break;
    }
    default:
      break;
  }
  return v;
}

// Arrays and records are copied in depth, because assigning to an element of one copy must not
// show in the other. Other boxes, such as those of strings, are shared, so code that changes a
// text in place must first make sure nobody else holds it.
TValue TExec::Copy(const TValue& V) {
  if (!V.P || !V.P->ValueCopy) return V;
  TValue r = V;
  r.P = NewBox(static_cast<int64_t>(V.P->Items.size() * sizeof(TValue)));
  r.P->ValueCopy = true;
  r.P->Items.reserve(V.P->Items.size());
  for (const TValue& item : V.P->Items) r.P->Items.push_back(Copy(item));
  return r;
}

// A handle is the slot's index plus one, which leaves 0 for nil: handle 3 is Objects[2]. The fail
// helper throws on both of its paths, so the lines after each test can rely on it.
TScriptObject& TExec::Object(uint32_t Handle, const TPos* Pos) {
  const auto fail = [&](const std::string& m) {
    if (Pos) Fail(m, *Pos);
    FailNoPos(m);
  };
  if (Handle == 0) fail("Object not instantiated (nil)");
  if (Handle > Prog.Objects.size()) fail("Invalid object reference " + std::to_string(Handle));
  TObjectSlot& s = Prog.Objects[Handle - 1];
  if (!s.Object) fail("Object already freed");
  return *s.Object;
}

// Answers null where Object would throw, and also for an object whose class has not been filled in
// yet.
const TClassInfo* TExec::ClassOf(uint32_t Handle) const {
  if (Handle == 0 || Handle > Prog.Objects.size()) return nullptr;
  const TObjectSlot& s = Prog.Objects[Handle - 1];
  return s.Object ? s.Class : nullptr;
}

uint32_t TExec::AddObject(std::unique_ptr<TScriptObject> Object, const TClassInfo* Class) {
  Mem.Charge(kObjectCost);
  if (Prog.Objects.size() >= 0x7FFFFFFF) FailNoPos("Too many objects");
  Prog.Objects.push_back(TObjectSlot{std::move(Object), Class});
  // The size after the push is the new slot's index plus one, so the first object gets handle 1.
  return static_cast<uint32_t>(Prog.Objects.size());
}

void TExec::FreeObject(uint32_t Handle, const TPos& Pos) {
  // Called for its checks alone: nil, an unknown handle and a second free of the same object stop
  // here.
  Object(Handle, &Pos);
  // Handles are never reused: a freed one stays an error.
  TObjectSlot& s = Prog.Objects[Handle - 1];
  s.Object.reset();
  Mem.Release(s.Bytes);
  s.Bytes = 0;
}

// ---- Nodes ----

TValue TNode::Eval(TExec&) {
  return TValue();
}

// Null means the node has no storage; RefOf turns it into the "Not a variable" error.
TValue* TNode::Ref(TExec&, TBoxPtr&) {
  return nullptr;
}

namespace {

// Makes F the current frame for the length of a call. Both limits are tested before anything
// changes, because a constructor that throws gets no destructor call to undo it. The depth count
// bounds nested calls; the address test catches calls that use up the native stack sooner.
struct TFrameGuard {
  TExec& X;
  TFrame* Saved;
  TFrameGuard(TExec& Exec, TFrame* F) : X(Exec), Saved(Exec.Cur) {
    TRunError e;
    e.Fatal = true;
    char here = 0;
    if (X.Depth >= X.MaxDepth) {
      e.Message = "Maximum call depth (" + std::to_string(X.MaxDepth) + ") exceeded";
      throw e;
    }
    if (reinterpret_cast<uintptr_t>(&here) < X.StackLimit) {
      e.Message = "Script stack exhausted (recursion too deep)";
      throw e;
    }
    X.Cur = F;
    ++X.Depth;
  }
  ~TFrameGuard() {
    X.Cur = Saved;
    --X.Depth;
  }
  TFrameGuard(const TFrameGuard&) = delete;
  TFrameGuard& operator=(const TFrameGuard&) = delete;
};

// Widens an integer to a float where the target asks for one, and relabels an integer as an object
// handle. Other combinations pass unchanged.
void Convert(TValue& V, const TType* To) {
  if (To->Kind == TKind::Float && V.K == TKind::Integer) {
    V.F = static_cast<double>(V.I);
    V.K = TKind::Float;
  } else if (To->Kind == TKind::Object && V.K == TKind::Integer) {
    V.K = TKind::Object;
  }
}

}  // namespace

// Fills the slots in order, parameters first and then locals at their defaults, and runs the body
// with them as the current frame. Arguments are evaluated while the caller's frame is still
// current, so they see the caller's variables. Up to 8 slots sit on the native stack; a larger
// frame is allocated and charged.
TValue TUserCall::Eval(TExec& X) {
  X.Step(Pos);
  const size_t n = FR->Slots.size();
  TValue small[8];
  std::unique_ptr<TValue[]> big;
  TValue* frameSlots = small;
  if (n > 8) {
    X.Mem.Charge(static_cast<int64_t>(n * sizeof(TValue)));
    big.reset(new TValue[n]);
    frameSlots = big.get();
  }
  // Returns the charge of an allocated frame on every way out, exceptions included; for a small
  // frame it releases 0.
  struct TRelease {
    TExec& X;
    int64_t Bytes;
    ~TRelease() { X.Mem.Release(Bytes); }
  } release{X, n > 8 ? static_cast<int64_t>(n * sizeof(TValue)) : 0};

  const size_t params = FR->Params.size();
  for (size_t i = 0; i < params; ++i) {
    const TParamInfo& p = FR->Params[i];
    if (p.IsVar) {
      TValue& s = frameSlots[i];
      s.K = TKind::Void;
      // R points at the caller's own storage, and P holds the box around it, so a passed array
      // element stays valid even if the routine replaces the array.
      s.R = X.RefOf(FArgs[i], s.P, FArgs[i]->Pos);
    } else {
      frameSlots[i] = X.Copy(FArgs[i]->Eval(X));
      Convert(frameSlots[i], p.Type);
    }
  }
  for (size_t i = params; i < n; ++i) frameSlots[i] = X.Default(FR->Slots[i]);
  TFrame frame;
  frame.Slots = frameSlots;
  // The link leads to the enclosing routine's frame, which need not be the caller's. It is worked
  // out before the guard changes the current frame; a negative FHops means there is none.
  frame.Link = FHops < 0 ? nullptr : FrameUp(X, FHops);
  try {
    TFrameGuard guard(X, &frame);
    FR->Body->Exec(X);
  } catch (TRunError& e) {
    X.Locate(e, Pos);
    throw;
  }
  if (FR->ResultSlot < 0) return TValue();
  return std::move(frameSlots[FR->ResultSlot]);
}

// Evaluates the object before the arguments, converts each argument to its declared type and lets
// the native code write into result.
TValue TNativeCall::Eval(TExec& X) {
  X.Step(Pos);
  TScriptObject* self = nullptr;
  uint32_t selfHandle = 0;
  if (FSelf) {
    const uint32_t h = FSelf->Eval(X).H;
    self = &X.Object(h, &Pos);
    selfHandle = h;
    const TClassInfo* c = X.ClassOf(h);
    // The class must match exactly; no ancestry is looked at.
    if (c != FClass) X.Fail("Object is not a " + FClass->Name, Pos);
  }
  TValue args[16];
  const int32_t count = std::min<int32_t>(FCount, 16);
  for (int32_t i = 0; i < count; ++i) {
    args[i] = FArgs[i]->Eval(X);
    Convert(args[i], FM->Params[static_cast<size_t>(i)].Type);
  }
  TValue result;
  // A native method that sets nothing thus returns the zero or empty value of its type.
  if (FM->Result) result = X.Default(FM->Result);
  TScriptCall call(X, args, count, self, selfHandle, result);
  if (!X.Prog.Natives) X.Fail("\"" + FM->Name + "\" is not available", Pos);
  struct TInNative {
    TExec& X;
    explicit TInNative(TExec& Exec) : X(Exec) { X.InNative = true; }
    ~TInNative() { X.InNative = false; }
    TInNative(const TInNative&) = delete;
    TInNative& operator=(const TInNative&) = delete;
  };
  try {
    const TInNative inNative(X);
    X.Prog.Natives->CallNative(FM->Id, call);
  } catch (TRunError& e) {
    // An error that already knows its place keeps it; one raised through TScriptCall::Fail gets
    // the place of this call.
    if (!e.HasPos) {
      e.Pos = Pos;
      e.HasPos = true;
    }
    throw;
  } catch (const std::bad_alloc&) {
    X.Fail("Out of memory", Pos);
  } catch (const std::exception& e) {
    X.Fail(e.what(), Pos);
  }
  // SetObject stores the new object without a class, so it is stamped here. Until then the exact
  // class test above would refuse the object.
  if (FM->Kind == TScriptMethodKind::Constructor) {
    result.K = TKind::Object;
    if (result.H > 0 && result.H <= X.Prog.Objects.size())
      X.Prog.Objects[result.H - 1].Class = FClass;
  }
  return result;
}

TValue TFreeNode::Eval(TExec& X) {
  X.Step(Pos);
  const uint32_t h = FObj->Eval(X).H;
  // Free on nil does nothing, while with FDestroy set the nil goes on to FreeObject and fails
  // there.
  if (h == 0 && !FDestroy) return TValue();
  X.FreeObject(h, Pos);
  return TValue();
}

TValue TNewException::Eval(TExec& X) {
  X.Step(Pos);
  const TValue m = FMsg ? FMsg->Eval(X) : TValue();
  // The object keeps its own copy of the text.
  X.Work(static_cast<int64_t>(m.Str().size()));
  X.Mem.Charge(static_cast<int64_t>(m.Str().size()));
  return TValue::Obj(X.AddObject(std::make_unique<TExceptionObject>(m.Str()), FClass));
}

TValue TExceptionMessage::Eval(TExec& X) {
  const uint32_t h = FObj->Eval(X).H;
  auto* e = dynamic_cast<TExceptionObject*>(&X.Object(h, &Pos));
  if (!e) X.Fail("Object is not an Exception", Pos);
  return X.CopyString(e->Message);
}

// Nil passes to any class. A live object must be of exactly FClass, or of any class when FClass is
// null.
TValue TObjectCast::Eval(TExec& X) {
  TValue v = FA->Eval(X);
  v.K = TKind::Object;
  if (v.H == 0) return v;
  X.Object(v.H, &Pos);
  if (FClass && X.ClassOf(v.H) != FClass) X.Fail("Object is not a " + FClass->Name, Pos);
  return v;
}

// Appends the pieces to a text variable, in place when nobody else holds its box and otherwise by
// building a new text. The result is the text from before the pieces ran plus all pieces, whatever
// they did to the variable.
TFlow TAppendAssign::Exec(TExec& X) {
  X.Step(Pos);
  try {
    TBoxPtr keep;
    // The text before the pieces are evaluated: a piece may change the variable.
    TValue head = *X.RefOf(FT, keep, Pos);
    TValue small[4];
    std::vector<TValue> many;
    TValue* parts = small;
    if (FCount > 4) {
      many.resize(static_cast<size_t>(FCount));
      parts = many.data();
    }
    int64_t added = 0;
    for (int32_t i = 0; i < FCount; ++i) {
      parts[i] = FPieces[i]->Eval(X);
      added += static_cast<int64_t>(parts[i].Str().size());
    }
    // Looked up again because evaluating the pieces may have moved or replaced the storage found
    // earlier.
    TValue* v = X.RefOf(FT, keep, Pos);
    if (added == 0) {
      *v = std::move(head);
      return TFlow::Normal;
    }
    // Only the variable and head hold the box: the pieces go on its end.
    if (head.P && v->P == head.P && head.P.use_count() == 2 && head.P->Mem == &X.Mem &&
        !head.P->ValueCopy) {
      // Any further holder would see its text change too, which is why the count had to be exactly
      // 2. In s := s + s the piece is a third holder, so that case takes the new box below.
      head.P.reset();
      std::string& str = v->P->Str;
      const size_t need = str.size() + static_cast<size_t>(added);
      if (need > str.capacity()) {
        // Doubling keeps a text built piece by piece linear; the move to the larger block is
        // work too, and the room is charged before it is taken.
        const size_t room = std::max(need, 2 * str.capacity());
        X.Work(added + static_cast<int64_t>(str.size()));
        // With size 90, capacity 100 and 20 bytes added, need is 110 and room 200, so 100 more
        // bytes are charged.
        const auto grown = static_cast<int64_t>(room - str.capacity());
        X.Mem.Charge(grown);
        // Keeps the box's record in step, so that its destructor releases the added room as well.
        v->P->Charged += grown;
        str.reserve(room);
      } else {
        X.Work(added);
      }
      for (int32_t i = 0; i < FCount; ++i) str.append(parts[i].Str());
      return TFlow::Normal;
    }
    // Nothing precedes the single piece, so its value is taken over without copying the text.
    if (head.Str().empty() && FCount == 1) {
      *v = std::move(parts[0]);
      return TFlow::Normal;
    }
    // head still holds the old box, so this reference stays good when the variable is overwritten
    // at the end.
    const std::string& h = head.Str();
    TValue r;
    r.K = TKind::String;
    r.P = X.NewBox(static_cast<int64_t>(h.size()) + added);
    r.P->Str.reserve(h.size() + static_cast<size_t>(added));
    r.P->Str.append(h);
    for (int32_t i = 0; i < FCount; ++i) r.P->Str.append(parts[i].Str());
    *X.RefOf(FT, keep, Pos) = std::move(r);
  } catch (TRunError& e) {
    X.Locate(e, Pos);
    throw;
  }
  return TFlow::Normal;
}

// The finally part runs after a normal end, after break, continue or exit, and after an ordinary
// error, which then goes on. After a fatal error it is skipped, so a stopped script gets no more
// steps.
TFlow TTryFinally::Exec(TExec& X) {
  TFlow f;
  try {
    f = FB->Exec(X);
  } catch (TRunError& e) {
    if (!e.Fatal) FF->Exec(X);
    throw;
  }
  const TFlow g = FF->Exec(X);
  // A jump made in the finally part wins: an Exit from the body stays an Exit unless that part
  // itself ends in, say, a Break.
  return g != TFlow::Normal ? g : f;
}

TFlow TTryExcept::Exec(TExec& X) {
  try {
    return FB->Exec(X);
  } catch (TRunError& e) {
    if (e.Fatal) throw;
    TRunError caught = std::move(e);
    // An error from the runtime has no script object yet, so one is made with its message; an
    // error from raise brings its own handle.
    if (caught.Handle == 0) {
      const TClassInfo* exc = nullptr;
      for (const auto& c : X.Prog.Classes)
        if (c->IsException) exc = c.get();
      caught.Handle = X.AddObject(std::make_unique<TExceptionObject>(caught.Message), exc);
    }
    if (FSlot >= 0) {
      TValue& slot = FGlobal ? X.Globals[FSlot] : X.Cur->Slots[FSlot];
      slot = TValue::Obj(caught.Handle);
    }
    // Kept on a stack so a bare raise finds the error being handled, also with nested handlers.
    // The guard takes it off even when the handler throws.
    X.Handling.push_back(caught);
    struct TPop {
      TExec& X;
      ~TPop() { X.Handling.pop_back(); }
    } pop{X};
    return FH ? FH->Exec(X) : TFlow::Normal;
  }
}

TFlow TRaise::Exec(TExec& X) {
  X.Step(Pos);
  if (!FObj) {
    if (X.Handling.empty()) X.Fail("\"raise\" without an exception", Pos);
    // Throws a copy, which outlives the pop during unwinding. The error keeps its first position
    // and its object.
    throw X.Handling.back();
  }
  const uint32_t h = FObj->Eval(X).H;
  auto* e = dynamic_cast<TExceptionObject*>(&X.Object(h, &Pos));
  if (!e) X.Fail("Object is not an Exception", Pos);
  TRunError err;
  // The object holds the whole text for an except block; the error travels with its start.
  err.Message = ClippedMessage(e->Message);
  err.Pos = Pos;
  err.HasPos = true;
  err.Handle = h;
  throw err;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view LowerName) const {
  for (const auto& m : Methods)
    if (SameTextAscii(m->Name, LowerName)) return m.get();
  return nullptr;
}

const TPropertyInfo* TClassInfo::FindProperty(std::string_view LowerName) const {
  for (const auto& p : Properties)
    if (SameTextAscii(p->Name, LowerName)) return p.get();
  return nullptr;
}

}  // namespace vxscript

// ---- The public face ----

using namespace vxscript;

TScriptCall::TScriptCall(TExec& Exec, TValue* Args, int32_t Count, TScriptObject* Self,
                         uint32_t SelfHandle, TValue& Result)
    : FExec(Exec),
      FArgs(Args),
      FCount(Count),
      FSelf(Self),
      FSelfHandle(SelfHandle),
      FResult(Result) {}

int32_t TScriptCall::Int(int32_t I) const {
  return I < FCount ? FArgs[I].I : 0;
}
// An integer argument is read as a number too, so natives needn't care which kind arrived.
double TScriptCall::Float(int32_t I) const {
  if (I >= FCount) return 0;
  return FArgs[I].K == TKind::Integer ? FArgs[I].I : FArgs[I].F;
}
bool TScriptCall::Bool(int32_t I) const {
  return I < FCount && FArgs[I].B;
}
const std::string& TScriptCall::Str(int32_t I) const {
  static const std::string kNone;
  return I < FCount ? FArgs[I].Str() : kNone;
}
uint32_t TScriptCall::Handle(int32_t I) const {
  return I < FCount ? FArgs[I].H : 0;
}
// Flattens nested arrays and records, depth first, into exactly Count numbers. Two records holding
// 1, 2 and 3, 4 with Count 5 give 1, 2, 3, 4, 0.
void TScriptCall::Floats(int32_t I, double* Out, int32_t Count) const {
  int32_t k = 0;
  // A lambda cannot name itself, so it gets itself as a parameter in order to recurse.
  const auto walk = [&](const auto& self, const TValue& v) -> void {
    if (k >= Count) return;
    if (v.K == TKind::Float || v.K == TKind::Integer) {
      Out[k++] = v.K == TKind::Integer ? v.I : v.F;
      return;
    }
    if (v.P)
      for (const TValue& item : v.P->Items) self(self, item);
  };
  if (I < FCount) walk(walk, FArgs[I]);
  for (; k < Count; ++k) Out[k] = 0;
}
TScriptObject& TScriptCall::Object(uint32_t Handle) const {
  return FExec.Object(Handle, nullptr);
}
void TScriptCall::SetInt(int32_t V) {
  FResult = TValue::Int(V);
}
void TScriptCall::SetFloat(double V) {
  FResult = TValue::Flt(V);
}
void TScriptCall::SetBool(bool V) {
  FResult = TValue::Bool(V);
}
void TScriptCall::SetStr(std::string V) {
  FResult = FExec.MakeString(std::move(V));
}
void TScriptCall::SetStrCopy(std::string_view V) {
  FResult = FExec.CopyString(V);
}
void TScriptCall::SetObject(std::unique_ptr<TScriptObject> Object) {
  // The class is the one whose constructor runs; the engine fills it in below.
  FResult = TValue::Obj(FExec.AddObject(std::move(Object), nullptr));
}
void TScriptCall::CheckMemory(int64_t Bytes) const {
  FExec.Mem.Check(Bytes);
}
// Bytes is the new total, not an addition: going from 100 to 300 charges 200, and then to 50
// releases 250.
void TScriptCall::SetHostBytes(int64_t Bytes) {
  if (Bytes > FExec.HostBytes)
    FExec.Mem.Charge(Bytes - FExec.HostBytes);
  else
    FExec.Mem.Release(FExec.HostBytes - Bytes);
  // Stored last, so when the charge throws the old total still matches what is charged.
  FExec.HostBytes = Bytes;
}
int64_t TScriptCall::HostBytes() const {
  return FExec.HostBytes;
}
// Also a total, but kept in the object's slot, from which FreeObject releases it. Calls without an
// object are ignored.
void TScriptCall::SetSelfBytes(int64_t Bytes) {
  if (FSelfHandle == 0) return;
  int64_t& held = FExec.Prog.Objects[FSelfHandle - 1].Bytes;
  if (Bytes > held)
    FExec.Mem.Charge(Bytes - held);
  else
    FExec.Mem.Release(held - Bytes);
  held = Bytes;
}
// Brings the next check forward to the following step, so the watch is asked soon.
void TScriptCall::PollSoon() {
  FExec.NextCheck = FExec.Steps + 1;
}
// Whole steps only: a piece smaller than one step's bytes adds nothing. The limit is not tested
// here, unlike in WorkAndPoll.
void TScriptCall::Work(int64_t Bytes) {
  FExec.Steps += Bytes / kScriptWorkBytesPerStep;
}
void TScriptCall::WorkAndPoll(int64_t Bytes) {
  FExec.Steps += Bytes / kScriptWorkBytesPerStep;
  if (FExec.Steps >= FExec.NextCheck) FExec.Check(nullptr);
}
void TScriptCall::Fail(const std::string& Message) const {
  TExec::FailNoPos(Message);
}
// Fatal, so unlike after Fail the script's try blocks cannot keep the run going.
void TScriptCall::Stop(const std::string& Message) const {
  TRunError e;
  e.Message = Message;
  e.Fatal = true;
  throw e;
}

TScriptProgram::TScriptProgram(std::unique_ptr<TProgramData> Data) : FData(std::move(Data)) {}
TScriptProgram::~TScriptProgram() = default;

namespace {
// Takes only routines that can be called with no arguments and no enclosing frame, which Call
// relies on.
const TRoutine* FindProcedure(const TProgramData& P, std::string_view Name) {
  for (const auto& r : P.Routines)
    if (r->Level == 1 && r->Params.empty() && !r->Result && r->Defined &&
        SameTextAscii(r->Name, Name))
      return r.get();
  return nullptr;
}
}  // namespace

bool TScriptProgram::HasProcedure(std::string_view Name) const {
  return FindProcedure(*FData, Name) != nullptr;
}

int64_t TScriptProgram::LastSteps() const {
  return FData->LastSteps;
}

// Runs one procedure to its end and reports failure through Message, which a successful run leaves
// untouched. Steps and depth belong to the TExec made here, while globals and objects live in the
// program data and carry over to the next call.
bool TScriptProgram::Call(std::string_view Name, std::string& Message, int64_t ChargedBytes,
                          TScriptRunWatch* Watch) {
  TProgramData& p = *FData;
  const TRoutine* r = FindProcedure(p, Name);
  if (!r) {
    Message = "Procedure \"" + std::string(Name) + "\" not found\r\n";
    return false;
  }
  TExec x(p, p.Limits);
  x.Watch = Watch;
  // What the host holds goes back however the run ends.
  struct THostRelease {
    TExec& X;
    ~THostRelease() { X.Mem.Release(X.HostBytes); }
  } hostRelease{x};
  try {
    p.Mem.Charge(ChargedBytes);
    // Set only once the charge has succeeded, so hostRelease does not give back bytes that were
    // refused.
    x.HostBytes = ChargedBytes;
    // No arguments are needed, as FindProcedure accepts only routines without parameters, and -1
    // says there is no enclosing frame.
    TUserCall call(r, nullptr, -1);
    call.Pos = r->Pos;
    call.Eval(x);
    p.LastSteps = x.Steps;
    return true;
  } catch (const TRunError& e) {
    Message = "Runtime Error: " + ClippedMessage(e.Message) + (e.HasPos ? PosText(p, e.Pos) : "") +
              "\r\n";
  } catch (const std::bad_alloc&) {
    Message = "Runtime Error: Out of memory\r\n";
  } catch (const std::exception& e) {
    Message = "Runtime Error: " + ClippedMessage(e.what()) + "\r\n";
  }
  p.LastSteps = x.Steps;
  return false;
}
