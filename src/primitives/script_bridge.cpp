#include "primitives/script_bridge.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/core_routines.h"
#include "common/files_folders.h"
#include "common/text_conversions.h"
#include "common/vector_text_forms.h"
#include "engine/ascii_text.h"
#include "engine/binary_stream.h"
#include "model/editor_host.h"
#include "primitives/script_commands.h"
#include "primitives/vxm_string_list.h"

namespace fs = std::filesystem;

// Named, not anonymous: the layer builds as one unit with its other sources.
namespace dws_unit {

// Native routine numbers of the unit.
enum : int32_t {
  kVXM = 1,
  kAddFaceInd,
  kAddTxCoord,
  kAddPoint,
  kFlt2Str,
  kListCreate = 100,
  kListAdd,
  kListGet,
  kListIndexOf,
  kListDelete,
  kListRemove,
  kListClear,
  kListGetCount,
  kListGetItem,
  kListSetItem,
  kListDestroy = 199,
  kStrCreate = 200,
  kStrAdd,
  kStrDelete,
  kStrInsert,
  kStrIndexOf,
  kStrIndexOfName,
  kStrSort,
  kStrLoadFromFile,
  kStrLoadFromFileDlg,
  kStrLoadFromFileBinDlg,
  kStrLoadFromFileBin,
  kStrSaveToFile,
  kStrSaveToFileDlg,
  kStrSaveToFileBin,
  kStrSaveToFileBinDlg,
  kStrFindFiles,
  kStrGetString,
  kStrSetString,
  kStrGetCount,
  kStrSetCount,
  kStrGetValueFromIndex,
  kStrSetValueFromIndex,
  kStrGetValues,
  kStrSetValues,
  kStrGetName,
  kStrGetTextStr,
  kStrSetTextStr,
  kStrSetAsStr,
  kStrGetAsStr,
  kStrGetAsByte,
  kStrSetAsByte,
  kStrGetAsInt,
  kStrSetAsInt,
  kStrGetAsSmallInt,
  kStrSetAsSmallInt,
  kStrGetAsSingle,
  kStrSetAsSingle,
  kStrGetAsDouble,
  kStrSetAsDouble,
  kStrDestroy = 299,
};

// The bytes a vector takes while N more items are added to it: a full one moves to a larger
// block while the old one is still held.
template <class T>
int64_t RoomToAdd(const std::vector<T>& V, int64_t N) {
  const auto size = static_cast<int64_t>(V.size()), capacity = static_cast<int64_t>(V.capacity());
  if (N <= 0 || size + N <= capacity) return 0;
  return std::max(size + N, 2 * capacity) * static_cast<int64_t>(sizeof(T));
}

template <class T>
int64_t CapacityBytes(const std::vector<T>& V) {
  return static_cast<int64_t>(V.capacity() * sizeof(T));
}

TScriptParam Param(const char* Name, const char* Type) {
  return TScriptParam{Name, Type, "", false, false};
}
TScriptParam ParamDefault(const char* Name, const char* Type, const char* Default) {
  return TScriptParam{Name, Type, Default, true, false};
}
TScriptMethodDecl Method(const char* Name, std::vector<TScriptParam> Params, const char* Result,
                         int32_t Id, TScriptMethodKind Kind = TScriptMethodKind::Method) {
  return TScriptMethodDecl{Name, std::move(Params), Result, Id, Kind};
}
TScriptPropertyDecl Property(const char* Name, std::vector<TScriptParam> Index, const char* Type,
                             const char* Getter, const char* Setter, bool Default = false) {
  return TScriptPropertyDecl{Name, std::move(Index), Type, Getter, Setter, Default};
}

std::string FixedText(double V, int Decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::fixed, Decimals);
  return std::string(buf, r.ptr);
}

// Lines of a text, each followed by CR LF (a line break is CR LF, LF or CR).
std::string NormalizedLines(std::string_view Bytes) {
  std::string out;
  out.reserve(Bytes.size() + Bytes.size() / 32 + 2);
  for (size_t i = 0; i < Bytes.size(); ++i) {
    const char c = Bytes[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < Bytes.size() && Bytes[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  if (!out.empty() && !(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0))
    out += "\r\n";
  return out;
}

uint32_t SmoothingBits(double S) {
  if (!(S > -9.3e18 && S < 9.3e18)) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(std::nearbyint(S))));
}

}  // namespace dws_unit

TScriptUnit MakeScriptUnitDws2Unit2() {
  using namespace dws_unit;
  TScriptUnit u;
  u.Name = "dws2Unit2";
  using K = TScriptMethodKind;
  TScriptClassDecl list;
  list.Name = "TList";
  list.Methods = {
      Method("Create", {}, "", kListCreate, K::Constructor),
      Method("Destroy", {}, "", kListDestroy, K::Destructor),
      Method("Add", {Param("Obj", "TObject")}, "Integer", kListAdd),
      Method("Get", {Param("Index", "Integer")}, "TObject", kListGet),
      Method("IndexOf", {Param("Obj", "TObject")}, "Integer", kListIndexOf),
      Method("Delete", {Param("Ind", "Integer")}, "", kListDelete),
      Method("Remove", {Param("Obj", "TObject")}, "Integer", kListRemove),
      Method("Clear", {}, "", kListClear),
      Method("GetCount", {}, "Integer", kListGetCount),
      Method("GetItem", {Param("Index", "Integer")}, "TObject", kListGetItem),
      Method("SetItem", {Param("Index", "Integer"), Param("Obj", "TObject")}, "", kListSetItem),
  };
  list.Properties = {
      Property("Count", {}, "Integer", "GetCount", ""),
      Property("Items", {Param("Idx", "Integer")}, "Integer", "GetItem", "SetItem", true)};
  u.Classes.push_back(std::move(list));

  TScriptClassDecl s;
  s.Name = "TVXMStr";
  const auto I = [](const char* n) { return Param(n, "Integer"); };
  const auto S = [](const char* n) { return Param(n, "String"); };
  s.Methods = {
      Method("Create", {}, "", kStrCreate, K::Constructor),
      Method("Destroy", {}, "", kStrDestroy, K::Destructor),
      Method("Add", {S("s")}, "Integer", kStrAdd),
      Method("Delete", {I("i")}, "", kStrDelete),
      Method("Insert", {I("i"), S("s")}, "", kStrInsert),
      Method("IndexOf", {S("s")}, "Integer", kStrIndexOf),
      Method("IndexOfName", {S("s")}, "Integer", kStrIndexOfName),
      Method("Sort", {}, "", kStrSort),
      Method("LoadFromFile", {S("s")}, "", kStrLoadFromFile),
      Method("LoadFromFileDlg", {S("a"), S("b")}, "", kStrLoadFromFileDlg),
      Method("LoadFromFileBinDlg", {S("a"), S("b")}, "", kStrLoadFromFileBinDlg),
      Method("LoadFromFileBin", {S("s")}, "", kStrLoadFromFileBin),
      Method("SaveToFile", {S("s")}, "", kStrSaveToFile),
      Method("SaveToFileDlg", {S("a"), S("b")}, "", kStrSaveToFileDlg),
      Method("SaveToFileBin", {S("s")}, "", kStrSaveToFileBin),
      Method("SaveToFileBinDlg", {S("a"), S("b")}, "", kStrSaveToFileBinDlg),
      Method("FindFiles", {S("a"), S("b")}, "", kStrFindFiles),
      Method("GetString", {I("i")}, "String", kStrGetString),
      Method("SetString", {I("i"), S("s")}, "", kStrSetString),
      Method("GetCount", {}, "Integer", kStrGetCount),
      Method("SetCount", {I("i")}, "", kStrSetCount),
      Method("GetValueFromIndex", {I("i")}, "String", kStrGetValueFromIndex),
      Method("SetValueFromIndex", {I("i"), S("s")}, "", kStrSetValueFromIndex),
      Method("GetValues", {S("s")}, "String", kStrGetValues),
      Method("SetValues", {S("s"), S("v")}, "", kStrSetValues),
      Method("GetName", {I("i")}, "String", kStrGetName),
      Method("GetTextStr", {}, "String", kStrGetTextStr),
      Method("SetTextStr", {S("s")}, "", kStrSetTextStr),
      Method("SetAsStr", {I("i"), S("v")}, "", kStrSetAsStr),
      Method("GetAsStr", {I("i"), I("c")}, "String", kStrGetAsStr),
      Method("GetAsByte", {I("i")}, "Integer", kStrGetAsByte),
      Method("SetAsByte", {I("i"), I("v")}, "", kStrSetAsByte),
      Method("GetAsInt", {I("i")}, "Integer", kStrGetAsInt),
      Method("SetAsInt", {I("i"), I("v")}, "", kStrSetAsInt),
      Method("GetAsSmallInt", {I("i")}, "Integer", kStrGetAsSmallInt),
      Method("SetAsSmallInt", {I("i"), I("v")}, "", kStrSetAsSmallInt),
      Method("GetAsSingle", {I("i")}, "Float", kStrGetAsSingle),
      Method("SetAsSingle", {I("i"), Param("v", "Float")}, "", kStrSetAsSingle),
      Method("GetAsDouble", {I("i")}, "Float", kStrGetAsDouble),
      Method("SetAsDouble", {I("i"), Param("v", "Float")}, "", kStrSetAsDouble),
  };
  s.Properties = {
      Property("String", {I("Idx")}, "String", "GetString", "SetString", true),
      Property("Count", {}, "Integer", "GetCount", "SetCount"),
      Property("ValueFromIndex", {I("i")}, "String", "GetValueFromIndex", "SetValueFromIndex"),
      Property("Values", {S("s")}, "String", "GetValues", "SetValues"),
      Property("Names", {I("i")}, "String", "GetName", ""),
      Property("Text", {}, "String", "GetTextStr", "SetTextStr"),
      Property("AsStr", {I("i")}, "String", "", "SetAsStr"),
      Property("AsByte", {I("i")}, "Integer", "GetAsByte", "SetAsByte"),
      Property("AsInt", {I("i")}, "Integer", "GetAsInt", "SetAsInt"),
      Property("AsSmallInt", {I("i")}, "Integer", "GetAsSmallInt", "SetAsSmallInt"),
      Property("AsSingle", {I("i")}, "Float", "GetAsSingle", "SetAsSingle"),
      Property("AsDouble", {I("i")}, "Float", "GetAsDouble", "SetAsDouble"),
  };
  u.Classes.push_back(std::move(s));

  u.Arrays = {{"TVector", "Float", 0, 3}, {"TMatrix", "TVector", 0, 3}};

  std::vector<TScriptParam> vxm = {ParamDefault("do", "String", "")};
  for (const char* n : {"a", "b", "c", "d", "e", "f", "g"})
    vxm.push_back(ParamDefault(n, "String", ""));
  std::vector<TScriptParam> face;
  for (const char* n : {"P0", "P1", "P2", "S", "TA0", "TA1", "TA2"})
    face.push_back(ParamDefault(n, "Float", "0"));
  u.Functions = {
      Method("VXM", vxm, "String", kVXM),
      Method("VXMPAddFaceInd", face, "", kAddFaceInd),
      Method("VXMPAddTxCoord",
             {ParamDefault("W", "Float", "0"), ParamDefault("S", "Float", "0"),
              ParamDefault("N", "Integer", "0")},
             "", kAddTxCoord),
      Method("VXMPAddPoint",
             {ParamDefault("X", "Float", "0"), ParamDefault("Y", "Float", "0"),
              ParamDefault("Z", "Float", "0")},
             "", kAddPoint),
      Method("Flt2Str", {ParamDefault("X", "Float", "0"), ParamDefault("W", "Integer", "5")},
             "String", kFlt2Str),
  };
  return u;
}

namespace dws_unit {

// The end of a run the user stopped: the run window's Cancel, or Cancel to a save's question.
constexpr std::string_view kStoppedByUser = "Script stopped by the user";

// "1.5 s", "30 s".
std::string SecondsText(int64_t Ms) {
  return Ms % 1000 == 0 ? std::to_string(Ms / 1000) + " s" : FixedText(Ms / 1000.0, 1) + " s";
}

}  // namespace dws_unit

// ---- A run's time and the window ----

std::string ShownScriptText(const std::string& Text) {
  // A line much longer is not even drawn.
  constexpr size_t kShown = 32 << 10;
  if (Text.size() <= kShown) return Text;
  return Text.substr(0, kShown) + "\r\n... (" + std::to_string(Text.size()) + " characters)";
}

int64_t TScriptRunHost::NowMs() {
  return MonotonicMs();
}

void TScriptCommandLog::Add(const std::string& Entry) {
  FStarts.push_back(FEntries.size());
  FEntries += Entry;
}

std::string TScriptCommandLog::Text() const {
  std::string text;
  text.reserve(FEntries.size());
  size_t end = FEntries.size();
  for (size_t i = FStarts.size(); i-- > 0;) {
    text.append(FEntries, FStarts[i], end - FStarts[i]);
    end = FStarts[i];
  }
  return text;
}

void TScriptCommandLog::Clear() {
  // A long run's log may have been large: its memory goes back.
  std::string().swap(FEntries);
  std::vector<size_t>().swap(FStarts);
}

int64_t TScriptCommandLog::Bytes() const {
  return static_cast<int64_t>(FEntries.capacity()) + dws_unit::CapacityBytes(FStarts);
}

int64_t TScriptCommandLog::BytesToAdd(size_t Entry) const {
  const size_t need = FEntries.size() + Entry;
  const int64_t text = need <= FEntries.capacity()
                           ? 0
                           : static_cast<int64_t>(std::max(need, 2 * FEntries.capacity()));
  return text + dws_unit::RoomToAdd(FStarts, 1);
}

// Answers the interpreter during a run: the user's stop, the run's budget, and the window's
// repaint at its pace.
class TDWSPrim::TRunWatch final : public TScriptRunWatch {
 public:
  TRunWatch(TDWSPrim& Bridge, TScriptRunHost& Host, TScriptRunKind Kind)
      : FBridge(Bridge), FHost(Host), FKind(Kind), FStart(Host.NowMs()), FLastPump(FStart) {}

  bool KeepRunning(std::string& Why) override {
    using namespace dws_unit;
    const int64_t now = FHost.NowMs();
    const int64_t elapsed = now - FStart - FPaused;
    if (!FBridge.FStopRequested && now - FLastPump >= kScriptPumpMs) {
      FLastPump = now;
      if (FHost.Pump(FBridge.FRunName, elapsed)) FBridge.FStopRequested = true;
    }
    if (FBridge.FStopRequested) {
      Why = kStoppedByUser;
      return false;
    }
    const int64_t budget =
        FKind == TScriptRunKind::Preview ? kScriptPreviewBudgetMs : kScriptFullBudgetMs;
    if (elapsed <= budget) return true;
    Why = FKind == TScriptRunKind::Preview
              ? "Preview stopped after " + SecondsText(budget) + " (\"Create\" allows " +
                    SecondsText(kScriptFullBudgetMs) + ")"
              : "Script stopped after " + SecondsText(budget);
    return false;
  }
  int64_t Now() { return FHost.NowMs(); }
  void AddPause(int64_t Ms) { FPaused += Ms; }

 private:
  TDWSPrim& FBridge;
  TScriptRunHost& FHost;
  TScriptRunKind FKind;
  int64_t FStart;
  int64_t FLastPump;
  int64_t FPaused = 0;
};

class TDWSPrim::TDialogTime {
 public:
  explicit TDialogTime(TDWSPrim& Bridge)
      : FWatch(Bridge.FRunWatch), FFrom(FWatch ? FWatch->Now() : 0) {}
  ~TDialogTime() {
    if (FWatch) FWatch->AddPause(FWatch->Now() - FFrom);
  }
  TDialogTime(const TDialogTime&) = delete;
  TDialogTime& operator=(const TDialogTime&) = delete;

 private:
  TRunWatch* FWatch;
  int64_t FFrom;
};

class TDWSPrim::TRunSession {
 public:
  TRunSession(TDWSPrim& Bridge, TScriptRunKind Kind)
      : FBridge(Bridge),
        FHost(Bridge.RunHost ? *Bridge.RunHost : NoWindow()),
        Watch(Bridge, FHost, Kind) {
    FBridge.FRunning = true;
    FBridge.FStopRequested = false;
    FBridge.FSavedFiles = 0;
    FBridge.FSavedBytes = 0;
    FBridge.FOverwriteAnswers.clear();
    FBridge.FDialogCancelled = false;
    FBridge.MessageBytes = 0;
    FBridge.FRunWatch = &Watch;
  }
  ~TRunSession() {
    FBridge.FRunning = false;
    FBridge.FRunWatch = nullptr;
    FBridge.FRunName.clear();
    FHost.RunEnded();
  }
  TRunSession(const TRunSession&) = delete;
  TRunSession& operator=(const TRunSession&) = delete;

 private:
  static TScriptRunHost& NoWindow() {
    static TScriptRunHost host;
    return host;
  }
  TDWSPrim& FBridge;
  TScriptRunHost& FHost;

 public:
  TRunWatch Watch;
};

// ---- The bridge ----

TDWSPrim::TDWSPrim(TEditorHost* Host) : MainForm(Host) {}

TDWSPrim::~TDWSPrim() {
  Program.reset();
  ScriptUnit.reset();
  if (Editor) Editor->SetEngineAvailable(false);
}

void TDWSPrim::EnsureScriptEngine() {
  // The interpreter keeps no state between compilations besides the unit.
}

void TDWSPrim::RegisterScriptUnit() {
  EnsureScriptEngine();
  if (ScriptUnit) return;
  ScriptUnit = std::make_unique<TScriptUnit>(MakeScriptUnitDws2Unit2());
}

bool TDWSPrim::RefuseWhileRunning(std::string* Msg) const {
  if (!FRunning) return false;
  if (Msg) *Msg = "A script is running already.\r\n";
  return true;
}

bool TDWSPrim::CompileScript(const std::string& Text, std::string* Msg, TScriptRunKind Kind) {
  // The running script's program must outlive its run.
  if (RefuseWhileRunning(Msg)) return false;
  TRunSession session(*this, Kind);
  return CompileUnder(Text, Msg, session.Watch);
}

bool TDWSPrim::CompileUnder(const std::string& Text, std::string* Msg, TRunWatch& Watch) {
  RegisterScriptUnit();
  Program.reset();
  std::vector<std::string> messages;
  Program = ::CompileScript(Text, {ScriptUnit.get()}, this, this, Limits, messages, &Watch);
  if (Program) return true;
  if (Msg) {
    Msg->clear();
    for (const std::string& m : messages) *Msg += m + "\r\n";
  }
  return false;
}

int64_t TDWSPrim::ScratchBytes() const {
  using dws_unit::CapacityBytes;
  if (!ScratchMesh) return 0;
  int64_t n = CapacityBytes(ScratchMesh->Points) + CapacityBytes(ScratchMesh->FaceG);
  for (const auto& layer : ScratchMesh->Textr1) n += CapacityBytes(layer);
  for (const TFaceA& f : ScratchMesh->FaceG) n += CapacityBytes(f.FgTrig);
  return n;
}

int64_t TDWSPrim::HostBytes() const {
  // Controls are only added while a script runs: the texts of those counted before stay.
  if (Controls.size() < FControlsCounted) FControlsCounted = FControlTexts = 0;
  for (; FControlsCounted < Controls.size(); ++FControlsCounted) {
    const TPrimMenuIt& c = Controls[FControlsCounted];
    FControlTexts +=
        static_cast<int64_t>(c.Name.capacity() + c.Caption.capacity() + c.Items.capacity() +
                             c.Hint.capacity() + c.Extra.capacity());
  }
  const int64_t n =
      ScratchBytes() + CommandLog.Bytes() + dws_unit::CapacityBytes(Controls) + FControlTexts;
  // The message memo and the editor's output each keep the text in 16-bit characters.
  return n + 4 * MessageBytes;
}

void TDWSPrim::PrepareCommand(TScriptCall& Call, const std::array<std::string, 8>& Args,
                              int64_t ArgBytes) {
  using dws_unit::RoomToAdd;
  const TScriptCommandGrowth g = ScriptCommandGrowth(*this, Args);
  // The command's log entry holds its arguments and its result (a loaded file's text).
  const size_t entry = 64 + static_cast<size_t>(g.TextBytes + ArgBytes);
  // A text is held as the result, in the widgets (twice, in 16-bit characters) or in both; the
  // arguments' copies are held meanwhile.
  int64_t bytes = ArgBytes + g.WorkBytes + 4 * g.TextBytes + CommandLog.BytesToAdd(entry);
  // The texts the command copies: into the log, the result, the widgets.
  Call.Work(2 * static_cast<int64_t>(entry) + g.TextBytes);
  TMeshA* m = ScratchMesh;
  const bool grows =
      m && !m->FaceG.empty() &&
      (g.Points > 0 || g.Triangles > 0 || g.TexturePoints[0] > 0 || g.TexturePoints[1] > 0);
  if (grows) {
    bytes += RoomToAdd(m->Points, g.Points) + RoomToAdd(m->FaceG[0].FgTrig, g.Triangles) +
             RoomToAdd(m->Textr1[0], g.TexturePoints[0]) +
             RoomToAdd(m->Textr1[1], g.TexturePoints[1]);
  }
  Call.CheckMemory(bytes);
  if (!grows) return;
  // The room the command may take, taken at once: the mesh does not double past it.
  const auto reserve = [](auto& V, int64_t N) {
    if (N > 0) V.reserve(V.size() + static_cast<size_t>(N));
  };
  reserve(m->Points, g.Points);
  reserve(m->FaceG[0].FgTrig, g.Triangles);
  reserve(m->Textr1[0], g.TexturePoints[0]);
  reserve(m->Textr1[1], g.TexturePoints[1]);
}

void TDWSPrim::CountSave(TScriptCall& Call, int64_t Bytes) {
  using namespace dws_unit;
  if (FSavedFiles >= MaxSavedFiles)
    Call.Stop("Script stopped: a run may save at most " + std::to_string(MaxSavedFiles) + " files");
  if (Bytes > MaxSavedBytes - FSavedBytes)
    Call.Stop("Script stopped: a run may save at most " +
              FixedText(static_cast<double>(MaxSavedBytes) / (1 << 20), 0) + " MB");
  ++FSavedFiles;
  FSavedBytes += Bytes;
  // Writing is work of the run like any other: it counts in its steps and its time.
  Call.Work(Bytes);
  Call.PollSoon();
}

bool TDWSPrim::CallScriptProcedure(const std::string& Name, std::string* Msg, bool ClearControls,
                                   bool ClearMesh, TScriptRunKind Kind) {
  if (RefuseWhileRunning(Msg)) return false;
  if (ClearControls) Controls.clear();
  if (ClearMesh) EmptyScratchMesh();
  if (!Program || !Program->HasProcedure(Name)) {
    if (Msg) *Msg += "Function '" + Name + "' is not exists.\r\n";
    return false;
  }
  if (FRunName.empty()) FRunName = Name;
  TRunSession session(*this, Kind);
  return CallUnder(Name, Msg, session.Watch);
}

bool TDWSPrim::CallUnder(const std::string& Name, std::string* Msg, TRunWatch& Watch) {
  std::string error;
  if (Program->Call(Name, error, HostBytes(), &Watch)) return true;
  // A run-time error stops the run; the caller reports it and changes no model.
  if (Msg) *Msg += error;
  return false;
}

void TDWSPrim::ClearScratchMesh() {
  if (!FRunning) EmptyScratchMesh();
}

void TDWSPrim::EmptyScratchMesh() {
  if (!ScratchMesh) return;
  // The memory goes too: the next run is charged for what the mesh holds when it starts.
  std::vector<TPointA>().swap(ScratchMesh->Points);
  TTexturPoints().swap(ScratchMesh->Textr1[0]);
  TTexturPoints().swap(ScratchMesh->Textr1[1]);
  TFaceAs(1).swap(ScratchMesh->FaceG);
  ++ScratchAdditions;
}

bool ResolveInFolder(const std::string& Folder, const std::string& Name, std::string& FullName) {
  if (Name.empty() || Folder.empty() || Name.find('\0') != std::string::npos) return false;
  const std::string n = ForwardSlashPath(Name);
  if (n[0] == '/' || (n.size() > 1 && n[1] == ':')) return false;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::path(ForwardSlashPath(Folder)), ec);
  if (ec) return false;
  // Links are resolved first, so one that points out of the folder counts as outside.
  const fs::path full = fs::weakly_canonical(folder / fs::path(n), ec);
  if (ec) return false;
  const fs::path rel = full.lexically_relative(folder);
  if (rel.empty() || rel == "." || *rel.begin() == "..") return false;
  FullName = full.string();
  return true;
}

bool TDWSPrim::ResolveScriptFile(const std::string& Name, std::string& FullName) const {
  return ResolveInFolder(ScriptsFolder, Name, FullName);
}

bool TDWSPrim::ReadScriptFile(const std::string& FileName, std::string& Text, bool ShowMessage,
                              const std::string& BaseFolder, const std::string& SubFolder,
                              std::string& Msg) {
  using namespace dws_unit;
  std::string full = EnsureTrailingBackslash(BaseFolder) + FileName;
  if (!SubFolder.empty())
    full = EnsureTrailingBackslash(SubFolder) + EnsureTrailingBackslash(BaseFolder) + FileName;
  std::string resolved;
  std::error_code ec;
  const bool inside = ResolveInFolder(
      SubFolder.empty() ? BaseFolder : EnsureTrailingBackslash(SubFolder) + BaseFolder, FileName,
      resolved);
  if (inside && fs::is_regular_file(resolved, ec) &&
      static_cast<int64_t>(fs::file_size(resolved, ec)) <= Limits.MaxSourceSize && !ec) {
    bool failed = true;
    const std::string bytes = ReadFilePart(resolved, 0, Limits.MaxSourceSize, &failed);
    if (!failed) {
      Text = NormalizedLines(bytes);
      return true;
    }
  }
  Msg = "File '" + full + "' is not exist\r\n";
  if (ShowMessage && MainForm) MainForm->ShowMessage(Msg);
  return false;
}

bool TDWSPrim::RunScriptEntry(const std::string& FileName, const std::string& EntryName,
                              std::string* Msg, bool ClearControls, bool ClearMesh,
                              TScriptRunKind Kind) {
  using namespace dws_unit;
  // A run asked for from inside a running script's repaint (a timer) waits for it to end.
  if (RefuseWhileRunning(Msg)) return false;
  StartTicks2();
  if (ClearControls) Controls.clear();
  if (ClearMesh) ClearScratchMesh();
  std::string text, error;
  bool ok = ReadScriptFile(FileName, text, false, ScriptsFolder, "", error);
  if (ok) {
    LastScriptText = text;
    LastScriptFile = ScriptsFolder + FileName;
    if (Editor) {
      Editor->SetEngineAvailable(false);
      Editor->SetLastRun(LastScriptFile, LastScriptText);
      Editor->ShowLoadQuestion(Editor->FileName() != LastScriptFile
                                   ? "Load script '" + LastScriptFile + "' ?"
                                   : std::string());
    }
    CommandLog.Clear();
    FRunName = FileName;
    {
      // One budget and one window for reading the program and running it.
      TRunSession session(*this, Kind);
      ok = CompileUnder(text, &error, session.Watch);
      if (ok) {
        // What the program's start left is cleared as a call clears it.
        if (ClearControls) Controls.clear();
        if (ClearMesh) EmptyScratchMesh();
        if (!Program->HasProcedure(EntryName)) {
          error += "Function '" + EntryName + "' is not exists.\r\n";
          ok = false;
        } else {
          ok = CallUnder(EntryName, &error, session.Watch);
        }
      }
    }
    if (ok && Msg) {
      int64_t triangles = 0;
      if (ScratchMesh && !ScratchMesh->FaceG.empty())
        triangles = static_cast<int64_t>(ScratchMesh->FaceG[0].FgTrig.size());
      *Msg = "Script compile time: " + FixedText(ElapsedTicks2() / 1000.0, 3) +
             " sec.  Vertex: " + std::to_string(ScratchMesh ? ScratchMesh->Points.size() : 0) +
             ", TxCoords: " + std::to_string(ScratchMesh ? ScratchMesh->Textr1[0].size() : 0) +
             " Triangles: " + std::to_string(triangles) + " .";
    }
  }
  if (ok) {
    if (Editor) {
      Editor->SetMessages("");
      Editor->SetEngineAvailable(Program != nullptr);
    }
  } else {
    if (Msg) *Msg = error;
    if (Editor) {
      Editor->SetMessages(error);
      Editor->SetEngineAvailable(Program != nullptr);
    }
  }
  return ok;
}

bool TDWSPrim::ReadInclude(const std::string& Name, std::string& Text) {
  std::string full;
  std::error_code ec;
  if (!ResolveScriptFile(Name, full) || !fs::is_regular_file(full, ec)) return false;
  if (static_cast<int64_t>(fs::file_size(full, ec)) > Limits.MaxSourceSize || ec) return false;
  bool failed = true;
  Text = ReadFilePart(full, 0, Limits.MaxSourceSize, &failed);
  return !failed;
}

std::string TDWSPrim::ScriptCommand(const std::array<std::string, 8>& Args) {
  const std::string result = RunScriptCommand(*this, Args);
  AddCommandLog(Args, result);
  return result;
}

void TDWSPrim::AddCommandLog(const std::array<std::string, 8>& Args, const std::string& Result) {
  size_t last = 7;
  while (last > 0 && Args[last].empty()) --last;
  std::string entry = "VXM('" + Args[0] + "'";
  for (size_t i = 1; i <= last; ++i) entry += ", '" + Args[i] + "'";
  entry += "); // Result: '" + Result + "'\r\n";
  CommandLog.Add(entry);
}

bool TDWSPrim::ReadWholeFile(const std::string& FullName, std::string& Bytes, TScriptCall& Call) {
  using namespace dws_unit;
  std::error_code ec;
  if (!fs::is_regular_file(FullName, ec)) return false;
  const auto size = fs::file_size(FullName, ec);
  if (ec) return false;
  // The bytes are held while the lines are made of them (LoadLines charges both).
  Call.CheckMemory(static_cast<int64_t>(size));
  Call.Work(static_cast<int64_t>(size));
  bool failed = true;
  Bytes = ReadFilePart(FullName, 0, static_cast<int64_t>(size), &failed);
  return !failed;
}

void TDWSPrim::SaveChecked(TScriptCall& Call, const std::string& FullName,
                           const std::string& Bytes) {
  const fs::path p(FullName);
  std::error_code ec;
  if (!fs::is_directory(p.parent_path(), ec))
    Call.Fail("Error saving. Path '" + EnsureTrailingBackslash(p.parent_path().string()) +
              "' is not exists.");
  if (fs::exists(p, ec)) {
    // Asked once a run for each file: the answer holds for the run's later saves of it.
    const auto known =
        std::find_if(FOverwriteAnswers.begin(), FOverwriteAnswers.end(),
                     [&](const std::pair<std::string, bool>& A) { return A.first == FullName; });
    bool yes = false;
    if (known != FOverwriteAnswers.end()) {
      yes = known->second;
    } else {
      TYesNoCancel answer = TYesNoCancel::No;
      if (MainForm) {
        // Only the time the question waits for the user is left out of the run's.
        const TDialogTime dialog(*this);
        answer = MainForm->ConfirmYesNoCancel("Overwrite file '" + FullName + "'?");
      }
      // Cancel ends the run, as the run window's Cancel does: a script that saves many files
      // would otherwise ask for each of them.
      if (answer == TYesNoCancel::Cancel) {
        FStopRequested = true;
        Call.Stop(std::string(dws_unit::kStoppedByUser));
      }
      yes = answer == TYesNoCancel::Yes;
      FOverwriteAnswers.emplace_back(FullName, yes);
      // A question answered no takes a file's place: a script cannot ask without end.
      if (!yes) CountSave(Call, 0);
    }
    if (!yes) return;
  }
  CountSave(Call, static_cast<int64_t>(Bytes.size()));
  SaveBytesSafely(FullName, reinterpret_cast<const uint8_t*>(Bytes.data()),
                  static_cast<int64_t>(Bytes.size()));
}

bool TDWSPrim::ChooseFile(bool Save, const std::string& Suggested, const std::string& Filter,
                          std::string& Chosen) {
  // The user said no to one of the run's dialogs: the script does not get to ask again.
  if (!FileDialogs || FDialogCancelled) return false;
  const TDialogTime dialog(*this);
  const std::string folder =
      ResolveDirectory(Suggested, Save ? ScriptSaveFolder : ScriptOpenFolder, ScriptsFolder);
  const std::string name = fs::path(ForwardSlashPath(Suggested)).filename().string();
  const bool ok = Save ? FileDialogs->ChooseSaveFile(folder, name, Filter, Chosen)
                       : FileDialogs->ChooseOpenFile(folder, name, Filter, Chosen);
  if (!ok) {
    FDialogCancelled = true;
    return false;
  }
  (Save ? ScriptSaveFolder : ScriptOpenFolder) =
      EnsureTrailingBackslash(fs::path(Chosen).parent_path().string());
  return true;
}

void TDWSPrim::CallNative(int32_t Id, TScriptCall& Call) {
  using namespace dws_unit;
  if (Id >= 200) return StringsCall(Id, Call);
  if (Id >= 100) return ListCall(Id, Call);
  if (Id == kFlt2Str) {
    Call.SetStr(FloatToWidthStr(Call.Int(1), static_cast<float>(Call.Float(0))));
    return;
  }
  if (Id == kVXM) {
    // The arguments are copied for the command: a long text costs its copy before it is made.
    int64_t argBytes = 0;
    for (int32_t i = 0; i < 8; ++i) argBytes += static_cast<int64_t>(Call.Str(i).size());
    Call.CheckMemory(argBytes);
    Call.Work(argBytes);
    std::array<std::string, 8> args;
    for (int32_t i = 0; i < 8; ++i) args[static_cast<size_t>(i)] = Call.Str(i);
    std::string result;
    try {
      PrepareCommand(Call, args, argBytes);
      result = ScriptCommand(args);
    } catch (const EConvertError& e) {
      Call.SetHostBytes(HostBytes());
      Call.Fail(e.what());
    }
    // What the command left (the mesh, the log, the controls, the message) is the run's.
    if (ScratchMesh) {
      // Room taken for a growth that did not come is given back.
      const auto fit = [](auto& V) {
        if (V.capacity() - V.size() > V.size() / 2 + 64) V.shrink_to_fit();
      };
      fit(ScratchMesh->Points);
      fit(ScratchMesh->Textr1[0]);
      fit(ScratchMesh->Textr1[1]);
      if (!ScratchMesh->FaceG.empty()) fit(ScratchMesh->FaceG[0].FgTrig);
    }
    Call.SetHostBytes(HostBytes());
    Call.SetStr(result);
    // A command over a large mesh may take long: the clock is looked at after each.
    Call.PollSoon();
    return;
  }
  if (!ScratchMesh) Call.Fail("There is no mesh to build into");
  TMeshA& m = *ScratchMesh;
  ++ScratchAdditions;
  // Charged before it is added: a full vector moves to one twice its size.
  const auto append = [&Call](auto& V, const auto& Item) {
    const int64_t before = CapacityBytes(V);
    Call.CheckMemory(RoomToAdd(V, 1));
    V.push_back(Item);
    Call.SetHostBytes(Call.HostBytes() + CapacityBytes(V) - before);
  };
  if (Id == kAddPoint) {
    TPointA p;
    p.X = static_cast<float>(Call.Float(0));
    p.Y = static_cast<float>(Call.Float(1));
    p.Z = static_cast<float>(Call.Float(2));
    append(m.Points, p);
  } else if (Id == kAddTxCoord) {
    TTexturPoint t;
    t.U = static_cast<float>(Call.Float(0));
    t.V = static_cast<float>(Call.Float(1));
    append(m.Textr1[Call.Int(2) == 0 ? 0 : 1], t);
  } else if (Id == kAddFaceInd) {
    if (m.FaceG.empty()) m.FaceG.emplace_back();
    TTrigA t;
    t.P0 = RoundToInt(Call.Float(0));
    t.P1 = RoundToInt(Call.Float(1));
    t.P2 = RoundToInt(Call.Float(2));
    t.SmoothGroups = SmoothingBits(Call.Float(3));
    for (int c = 0; c < 3; ++c) t.TexInd[0][c] = RoundToInt(Call.Float(4 + c));
    append(m.FaceG.back().FgTrig, t);
  }
}

void TDWSPrim::ListCall(int32_t Id, TScriptCall& Call) {
  using namespace dws_unit;
  if (Id == kListCreate) {
    Call.SetObject(std::make_unique<TList32>());
    return;
  }
  auto& items = static_cast<TList32*>(Call.Self())->Items;
  const int32_t count = static_cast<int32_t>(items.size());
  const auto index = [&](int32_t i) -> size_t {
    if (i < 0 || i >= count) Call.Fail("List index out of bounds (" + std::to_string(i) + ")");
    return static_cast<size_t>(i);
  };
  // What the list takes is charged by its room: a full one grows into a block twice its size
  // while the old one is still held.
  const auto held = [&] { return CapacityBytes(items); };
  switch (Id) {
    case kListAdd:
      Call.SetSelfBytes(held() + RoomToAdd(items, 1));
      items.push_back(static_cast<int32_t>(Call.Handle(0)));
      Call.SetSelfBytes(held());
      Call.SetInt(count);
      break;
    case kListGet:
    case kListGetItem:
      Call.SetInt(items[index(Call.Int(0))]);
      break;
    case kListSetItem: {
      const size_t i = index(Call.Int(0));
      items[i] = static_cast<int32_t>(Call.Handle(1));
      break;
    }
    case kListIndexOf:
    case kListRemove: {
      // A search and the move of what follows a removed value take time by the list's size.
      Call.Work(CapacityBytes(items) * (Id == kListRemove ? 2 : 1));
      const auto it = std::find(items.begin(), items.end(), static_cast<int32_t>(Call.Handle(0)));
      const int32_t at = it == items.end() ? -1 : static_cast<int32_t>(it - items.begin());
      if (Id == kListRemove && it != items.end()) items.erase(it);
      Call.SetInt(at);
      break;
    }
    case kListDelete: {
      const size_t i = index(Call.Int(0));
      Call.Work(static_cast<int64_t>((items.size() - i) * sizeof(int32_t)));
      items.erase(items.begin() + static_cast<ptrdiff_t>(i));
      break;
    }
    case kListClear:
      std::vector<int32_t>().swap(items);
      Call.SetSelfBytes(0);
      break;
    case kListGetCount:
      Call.SetInt(count);
      break;
    default:
      break;
  }
}

void TDWSPrim::LoadLines(TScriptCall& Call, TVXMStr& L, const std::string& Bytes, bool Hex) {
  const auto size = static_cast<int64_t>(Bytes.size());
  const int64_t lines = Hex ? size : TVXMStr::TextLines(Bytes);
  const int64_t chars = Hex ? 2 * size : size;
  Call.Work(size + chars);
  // The new lines are made beside the old ones while the file's bytes are held.
  Call.SetSelfBytes(L.Bytes() + size + TVXMStr::BytesOf(lines, chars));
  if (Hex)
    L.SetHexLines(Bytes);
  else
    L.SetTextStr(Bytes);
  Call.SetSelfBytes(L.Bytes());
}

void TDWSPrim::StringsCall(int32_t Id, TScriptCall& Call) {
  using namespace dws_unit;
  if (Id == kStrCreate) {
    Call.SetObject(std::make_unique<TVXMStr>());
    return;
  }
  TVXMStr& l = *static_cast<TVXMStr*>(Call.Self());
  // Every line's place in the array: what searching, moving and deleting lines go through.
  const int64_t places = int64_t{l.Count()} * static_cast<int64_t>(sizeof(std::string));
  // A change of the list: what it may take at most is charged before it is made (Grow more than
  // it holds now), then what it holds afterwards.
  const auto change = [&](int64_t Grow, const auto& Change) {
    Call.SetSelfBytes(l.Bytes() + Grow);
    Change();
    Call.SetSelfBytes(l.Bytes());
  };
  // A line replaced: the new text is made while the old one is still held.
  const auto lineGrow = [](size_t Chars) {
    return static_cast<int64_t>(Chars) + TVXMStr::kLineBytes;
  };
  // Bytes written from line I on (N lines): each line is searched for its "=", and may grow by
  // two characters into a larger block.
  const auto byteWrite = [&](int32_t I, int64_t N) {
    const int64_t lines = l.Valid(I) ? std::min<int64_t>(N, l.Count() - int64_t{I}) : 0;
    const int64_t chars = l.CharsOf(I, lines);
    Call.Work(chars + 32 * lines);
    return chars + lines * (2 + TVXMStr::kLineBytes);
  };
  // A text made for the script: checked against the cap before it is made, then charged as the
  // result.
  const auto madeText = [&](int64_t Bytes, const auto& Make) {
    Call.CheckMemory(Bytes);
    Call.Work(Bytes);
    Call.SetStr(Make());
  };
  // A save writes a text made from the lines: it is held while it is written.
  const auto hexBytes = [&]() {
    const std::string hex = l.HexText();
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(HexPairToByte(std::string_view(hex).substr(2 * i, 2)));
    return bytes;
  };
  const auto saveBytes = [&](bool Hex) {
    // The text (or the hex digits and the bytes made of them).
    const int64_t bytes = Hex ? 3 * int64_t{l.Count()} : l.Chars() + 2 * int64_t{l.Count()};
    Call.CheckMemory(bytes);
    Call.Work(l.Chars() + bytes);
    return Hex ? hexBytes() : l.GetTextStr();
  };
  const auto hex2 = [](uint64_t V, int Bytes) {
    return V & ((Bytes == 8) ? ~0ull : ((1ull << (8 * Bytes)) - 1));
  };
  switch (Id) {
    case kStrAdd: {
      const std::string& s = Call.Str(0);
      Call.Work(static_cast<int64_t>(s.size()));
      change(l.BytesToAdd(1, static_cast<int64_t>(s.size())), [&] { Call.SetInt(l.Add(s)); });
      break;
    }
    case kStrDelete:
      Call.Work(places);
      l.Delete(Call.Int(0));
      Call.SetSelfBytes(l.Bytes());
      break;
    case kStrInsert: {
      const std::string& s = Call.Str(1);
      Call.Work(places + static_cast<int64_t>(s.size()));
      change(l.BytesToAdd(1, static_cast<int64_t>(s.size())), [&] { l.Insert(Call.Int(0), s); });
      break;
    }
    case kStrIndexOf:
      // Lines of the searched length are compared whole.
      Call.Work(places +
                std::min(l.Chars(), int64_t{l.Count()} * static_cast<int64_t>(Call.Str(0).size())));
      Call.SetInt(l.IndexOf(Call.Str(0)));
      break;
    case kStrIndexOfName:
      Call.Work(places + l.Chars());
      Call.SetInt(l.IndexOfName(Call.Str(0)));
      break;
    case kStrSort:
      // The sort's room to merge in.
      Call.CheckMemory(places);
      l.Sort(&Call);
      break;
    case kStrLoadFromFile:
    case kStrLoadFromFileBin: {
      std::string full, bytes;
      const bool bin = Id == kStrLoadFromFileBin;
      if (!ResolveScriptFile(Call.Str(0), full) || !ReadWholeFile(full, bytes, Call)) {
        if (bin) break;  // nothing happens for a missing binary file
        Call.Fail("Cannot open file \"" + Call.Str(0) + "\"");
      }
      LoadLines(Call, l, bytes, bin);
      break;
    }
    case kStrLoadFromFileDlg:
    case kStrLoadFromFileBinDlg: {
      std::string chosen, bytes;
      if (!ChooseFile(false, Call.Str(0), Call.Str(1), chosen)) break;
      if (!ReadWholeFile(chosen, bytes, Call)) Call.Fail("Cannot open file \"" + chosen + "\"");
      LoadLines(Call, l, bytes, Id == kStrLoadFromFileBinDlg);
      break;
    }
    case kStrSaveToFile:
    case kStrSaveToFileBin: {
      std::string full;
      // A refused save is a script error, not a message box: uncaught, it ends the run with its
      // message; a script that catches it and keeps trying runs into the run's time budget
      // instead of showing one message after another.
      if (!ResolveScriptFile(Call.Str(0), full))
        Call.Fail("Error saving. File name '" + Call.Str(0) +
                  "' is outside of the scripts folder.");
      SaveChecked(Call, full, saveBytes(Id == kStrSaveToFileBin));
      break;
    }
    case kStrSaveToFileDlg:
    case kStrSaveToFileBinDlg: {
      std::string chosen;
      if (!ChooseFile(true, Call.Str(0), Call.Str(1), chosen)) break;
      const std::string bytes = saveBytes(Id == kStrSaveToFileBinDlg);
      CountSave(Call, static_cast<int64_t>(bytes.size()));
      SaveBytesSafely(chosen, reinterpret_cast<const uint8_t*>(bytes.data()),
                      static_cast<int64_t>(bytes.size()));
      break;
    }
    case kStrFindFiles: {
      // The names are as many as the folder holds; listing them is work like reading them.
      const std::string names =
          FileListText(ScriptsFolder, Call.Str(0), true, Call.Str(1) == "1", true, true, "\r\n");
      LoadLines(Call, l, names, false);
      Call.PollSoon();
      break;
    }
    case kStrGetString: {
      const std::string_view line = l.GetString(Call.Int(0));
      Call.Work(static_cast<int64_t>(line.size()));
      Call.SetStrCopy(line);
      break;
    }
    case kStrSetString: {
      const std::string& s = Call.Str(1);
      if (!l.Valid(Call.Int(0))) break;
      Call.Work(static_cast<int64_t>(s.size()));
      change(lineGrow(s.size()), [&] { l.SetString(Call.Int(0), s); });
      break;
    }
    case kStrGetCount:
      Call.SetInt(l.Count());
      break;
    case kStrSetCount: {
      const int64_t more = int64_t{Call.Int(0)} - l.Count();
      Call.Work(std::abs(more) * static_cast<int64_t>(sizeof(std::string)));
      change(l.BytesToAdd(more, 0), [&] { l.SetCount(Call.Int(0)); });
      break;
    }
    case kStrGetValueFromIndex: {
      Call.Work(static_cast<int64_t>(l.GetString(Call.Int(0)).size()));
      Call.SetStrCopy(l.GetValueFromIndex(Call.Int(0)));
      break;
    }
    case kStrSetValueFromIndex: {
      const std::string& s = Call.Str(1);
      if (!l.Valid(Call.Int(0))) break;
      const size_t line = l.GetString(Call.Int(0)).size();
      Call.Work(static_cast<int64_t>(line + s.size()));
      change(lineGrow(line + 1 + s.size()), [&] { l.SetValueFromIndex(Call.Int(0), s); });
      break;
    }
    case kStrGetValues: {
      Call.Work(places + l.Chars());
      Call.SetStrCopy(l.GetValues(Call.Str(0)));
      break;
    }
    case kStrSetValues: {
      const std::string &name = Call.Str(0), &value = Call.Str(1);
      const size_t chars = name.size() + 1 + value.size();
      Call.Work(places + l.Chars() + static_cast<int64_t>(chars));
      change(l.BytesToAdd(1, static_cast<int64_t>(chars)), [&] { l.SetValues(name, value); });
      break;
    }
    case kStrGetName: {
      Call.Work(static_cast<int64_t>(l.GetString(Call.Int(0)).size()));
      Call.SetStrCopy(l.GetName(Call.Int(0)));
      break;
    }
    case kStrGetTextStr:
      madeText(l.Chars() + 2 * int64_t{l.Count()}, [&] { return l.GetTextStr(); });
      break;
    case kStrSetTextStr:
      LoadLines(Call, l, Call.Str(0), false);
      break;
    case kStrSetAsStr: {
      const std::string& v = Call.Str(1);
      change(byteWrite(Call.Int(0), static_cast<int64_t>(v.size())),
             [&] { l.SetAsStr(Call.Int(0), v); });
      break;
    }
    case kStrGetAsStr: {
      const int32_t c = std::max(Call.Int(1), 0);
      Call.Work(l.CharsOf(Call.Int(0), c));
      madeText(c, [&] { return l.GetAsStr(Call.Int(0), c); });
      break;
    }
    case kStrGetAsByte:
      Call.Work(l.CharsOf(Call.Int(0), 1));
      Call.SetInt(static_cast<int32_t>(l.ReadBytes(Call.Int(0), 1)));
      break;
    case kStrSetAsByte:
      change(byteWrite(Call.Int(0), 1),
             [&] { l.WriteBytes(Call.Int(0), static_cast<uint32_t>(Call.Int(1)) & 255, 1); });
      break;
    case kStrGetAsSmallInt:
      Call.Work(l.CharsOf(Call.Int(0), 2));
      Call.SetInt(static_cast<int16_t>(static_cast<uint16_t>(l.ReadBytes(Call.Int(0), 2))));
      break;
    case kStrSetAsSmallInt:
      change(byteWrite(Call.Int(0), 2),
             [&] { l.WriteBytes(Call.Int(0), hex2(static_cast<uint32_t>(Call.Int(1)), 2), 2); });
      break;
    case kStrGetAsInt:
      Call.Work(l.CharsOf(Call.Int(0), 4));
      Call.SetInt(static_cast<int32_t>(static_cast<uint32_t>(l.ReadBytes(Call.Int(0), 4))));
      break;
    case kStrSetAsInt:
      change(byteWrite(Call.Int(0), 4),
             [&] { l.WriteBytes(Call.Int(0), static_cast<uint32_t>(Call.Int(1)), 4); });
      break;
    case kStrGetAsSingle: {
      Call.Work(l.CharsOf(Call.Int(0), 4));
      const uint32_t bits = static_cast<uint32_t>(l.ReadBytes(Call.Int(0), 4));
      float f;
      std::memcpy(&f, &bits, 4);
      Call.SetFloat(f);
      break;
    }
    case kStrSetAsSingle: {
      const float f = static_cast<float>(Call.Float(1));
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      change(byteWrite(Call.Int(0), 4), [&] { l.WriteBytes(Call.Int(0), bits, 4); });
      break;
    }
    case kStrGetAsDouble: {
      Call.Work(l.CharsOf(Call.Int(0), 8));
      const uint64_t bits = l.ReadBytes(Call.Int(0), 8);
      double d;
      std::memcpy(&d, &bits, 8);
      Call.SetFloat(d);
      break;
    }
    case kStrSetAsDouble: {
      const double d = Call.Float(1);
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      change(byteWrite(Call.Int(0), 8), [&] { l.WriteBytes(Call.Int(0), bits, 8); });
      break;
    }
    default:
      break;
  }
}

std::string PrepareScriptsFolder(const std::string& UserDataFolder,
                                 const std::string& ShippedFolder) {
  const fs::path target = fs::path(ForwardSlashPath(UserDataFolder)) / "scripts" / "primitive";
  std::error_code ec;
  fs::create_directories(target, ec);
  const fs::path source(ForwardSlashPath(ShippedFolder));
  if (!ShippedFolder.empty() && fs::is_directory(source, ec) &&
      !fs::equivalent(source, target, ec)) {
    fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it.depth() > 16) {
        it.disable_recursion_pending();
        continue;
      }
      const fs::path rel = it->path().lexically_relative(source);
      const fs::path dest = target / rel;
      std::error_code e2;
      if (it->is_directory(e2)) {
        fs::create_directories(dest, e2);
      } else if (it->is_regular_file(e2) && !fs::exists(fs::symlink_status(dest, e2))) {
        // A user's own script of the same name stays as it is.
        fs::copy_file(it->path(), dest, fs::copy_options::skip_existing, e2);
      }
    }
  }
  // The folder by its real path: the names the editor resolves are compared with it.
  const fs::path real = fs::weakly_canonical(target, ec);
  return EnsureTrailingBackslash(ec ? target.string() : real.string());
}
