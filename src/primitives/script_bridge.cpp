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

// What a line of a script's list costs against the memory cap besides its characters: the
// string in the list, the list's room to grow (and its move to a larger block), the heap's
// bookkeeping of a long line.
constexpr int64_t kLineCost = 128;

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

// "1.5 s", "30 s".
std::string SecondsText(int64_t Ms) {
  return Ms % 1000 == 0 ? std::to_string(Ms / 1000) + " s" : FixedText(Ms / 1000.0, 1) + " s";
}

}  // namespace dws_unit

// ---- A run's time and the window ----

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
      Why = "Script stopped by the user";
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

bool TDWSPrim::CompileScript(const std::string& Text, std::string* Msg) {
  // The running script's program must outlive its run.
  if (RefuseWhileRunning(Msg)) return false;
  RegisterScriptUnit();
  Program.reset();
  std::vector<std::string> messages;
  Program = ::CompileScript(Text, {ScriptUnit.get()}, this, this, Limits, messages);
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

void TDWSPrim::PrepareCommand(TScriptCall& Call, const std::array<std::string, 8>& Args) {
  using dws_unit::RoomToAdd;
  const TScriptCommandGrowth g = ScriptCommandGrowth(*this, Args);
  // The command's log entry holds its arguments and its result (a loaded file's text).
  size_t entry = 64 + static_cast<size_t>(g.TextBytes);
  for (const std::string& a : Args) entry += a.size();
  // A text is held as the result, in the widgets (twice, in 16-bit characters) or in both.
  int64_t bytes = g.WorkBytes + 4 * g.TextBytes + CommandLog.BytesToAdd(entry);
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
  if (ClearMesh) ClearScratchMesh();
  if (!Program || !Program->HasProcedure(Name)) {
    if (Msg) *Msg += "Function '" + Name + "' is not exists.\r\n";
    return false;
  }
  static TScriptRunHost noWindow;
  TScriptRunHost& host = RunHost ? *RunHost : noWindow;
  TRunWatch watch(*this, host, Kind);
  if (FRunName.empty()) FRunName = Name;
  FRunning = true;
  FStopRequested = false;
  FSavedFiles = 0;
  FSavedBytes = 0;
  MessageBytes = 0;
  FRunWatch = &watch;
  struct TRunEnd {
    TDWSPrim& B;
    TScriptRunHost& Host;
    ~TRunEnd() {
      B.FRunning = false;
      B.FRunWatch = nullptr;
      B.FRunName.clear();
      Host.RunEnded();
    }
  };
  std::string error;
  bool ok = false;
  {
    const TRunEnd end{*this, host};
    ok = Program->Call(Name, error, HostBytes(), &watch);
  }
  if (ok) return true;
  // A run-time error stops the run; the caller reports it and changes no model.
  if (Msg) *Msg += error;
  return false;
}

void TDWSPrim::ClearScratchMesh() {
  if (!ScratchMesh || FRunning) return;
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
    ok = CompileScript(text, &error) &&
         CallScriptProcedure(EntryName, &error, ClearControls, ClearMesh, Kind);
    FRunName.clear();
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
  Call.ChargeMemory(static_cast<int64_t>(size) * 2 + kLineCost);
  bool failed = true;
  Bytes = ReadFilePart(FullName, 0, static_cast<int64_t>(size), &failed);
  return !failed;
}

void TDWSPrim::SaveChecked(TScriptCall& Call, const std::string& FullName,
                           const std::string& Bytes) {
  const fs::path p(FullName);
  const std::string folder = EnsureTrailingBackslash(p.parent_path().string());
  std::error_code ec;
  if (!fs::is_directory(p.parent_path(), ec)) {
    const TDialogTime dialog(*this);
    if (MainForm) MainForm->ShowMessage("Error saving. Path '" + folder + "' is not exists.");
    return;
  }
  if (fs::exists(p, ec)) {
    // Only the time the question waits for the user is left out of the run's.
    const TDialogTime dialog(*this);
    if (!(MainForm && MainForm->ConfirmYesNo("Overwrite file '" + FullName + "'?"))) return;
  }
  CountSave(Call, static_cast<int64_t>(Bytes.size()));
  SaveBytesSafely(FullName, reinterpret_cast<const uint8_t*>(Bytes.data()),
                  static_cast<int64_t>(Bytes.size()));
}

bool TDWSPrim::ChooseFile(bool Save, const std::string& Suggested, const std::string& Filter,
                          std::string& Chosen) {
  if (!FileDialogs) return false;
  const TDialogTime dialog(*this);
  const std::string folder =
      ResolveDirectory(Suggested, Save ? ScriptSaveFolder : ScriptOpenFolder, ScriptsFolder);
  const std::string name = fs::path(ForwardSlashPath(Suggested)).filename().string();
  const bool ok = Save ? FileDialogs->ChooseSaveFile(folder, name, Filter, Chosen)
                       : FileDialogs->ChooseOpenFile(folder, name, Filter, Chosen);
  if (!ok) return false;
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
    std::array<std::string, 8> args;
    for (int32_t i = 0; i < 8; ++i) args[static_cast<size_t>(i)] = Call.Str(i);
    std::string result;
    try {
      PrepareCommand(Call, args);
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
  switch (Id) {
    case kListAdd:
      Call.ChargeMemory(sizeof(int32_t) * 2);
      items.push_back(static_cast<int32_t>(Call.Handle(0)));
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
      const auto it = std::find(items.begin(), items.end(), static_cast<int32_t>(Call.Handle(0)));
      const int32_t at = it == items.end() ? -1 : static_cast<int32_t>(it - items.begin());
      if (Id == kListRemove && it != items.end()) items.erase(it);
      Call.SetInt(at);
      break;
    }
    case kListDelete:
      items.erase(items.begin() + static_cast<ptrdiff_t>(index(Call.Int(0))));
      break;
    case kListClear:
      items.clear();
      break;
    case kListGetCount:
      Call.SetInt(count);
      break;
    default:
      break;
  }
}

void TDWSPrim::StringsCall(int32_t Id, TScriptCall& Call) {
  using namespace dws_unit;
  if (Id == kStrCreate) {
    Call.SetObject(std::make_unique<TVXMStr>());
    return;
  }
  TVXMStr& l = *static_cast<TVXMStr*>(Call.Self());
  // Searching, sorting, files and whole texts take time by the list's size: it counts in the
  // run's steps, and the clock is looked at after.
  const int64_t lines = l.Count();
  switch (Id) {
    case kStrIndexOf:
    case kStrIndexOfName:
    case kStrGetValues:
    case kStrSetValues:
    case kStrInsert:
    case kStrDelete:
    case kStrSetCount:
    case kStrGetTextStr:
    case kStrSetTextStr:
    case kStrSaveToFile:
    case kStrSaveToFileBin:
    case kStrSaveToFileDlg:
    case kStrSaveToFileBinDlg:
      Call.Work(lines * kLineCost);
      Call.PollSoon();
      break;
    case kStrGetAsStr:
      Call.Work(static_cast<int64_t>(std::max(Call.Int(1), 0)) * 64);
      Call.PollSoon();
      break;
    case kStrSetAsStr:
      Call.Work(static_cast<int64_t>(Call.Str(1).size()) * 64);
      Call.PollSoon();
      break;
    case kStrFindFiles:
    case kStrLoadFromFile:
    case kStrLoadFromFileBin:
    case kStrLoadFromFileDlg:
    case kStrLoadFromFileBinDlg:
      Call.PollSoon();
      break;
    default:
      break;
  }
  const auto charge = [&](size_t Chars, int64_t Lines) {
    Call.ChargeMemory(static_cast<int64_t>(Chars) + Lines * kLineCost);
  };
  const auto setText = [&](const std::string& Text) {
    charge(Text.size(), static_cast<int64_t>(Text.size() / 2 + 1));
    l.SetTextStr(Text);
  };
  const auto loadNamed = [&](bool Bin) {
    std::string full, bytes;
    const bool found = ResolveScriptFile(Call.Str(0), full) && ReadWholeFile(full, bytes, Call);
    if (!found) {
      if (Bin) return;  // nothing happens for a missing binary file
      Call.Fail("Cannot open file \"" + Call.Str(0) + "\"");
    }
    if (Bin) {
      charge(bytes.size() * 2, static_cast<int64_t>(bytes.size()));
      setText(ReadFileAsHex(full, "\r\n", 0, static_cast<int64_t>(bytes.size())));
    } else {
      setText(bytes);
    }
  };
  // A save writes a text made from the lines: it is held while it is written.
  const auto textBytes = [&]() {
    int64_t n = 0;
    for (const std::string& s : l.Lines) n += static_cast<int64_t>(s.size()) + 2;
    return n;
  };
  const auto hexBytes = [&]() {
    const std::string hex = l.HexText();
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(HexPairToByte(hex.substr(2 * i, 2)));
    return bytes;
  };
  const auto hex2 = [](uint64_t V, int Bytes) {
    return V & ((Bytes == 8) ? ~0ull : ((1ull << (8 * Bytes)) - 1));
  };
  switch (Id) {
    case kStrAdd:
      charge(Call.Str(0).size(), 1);
      Call.SetInt(l.Add(Call.Str(0)));
      break;
    case kStrDelete:
      l.Delete(Call.Int(0));
      break;
    case kStrInsert:
      charge(Call.Str(1).size(), 1);
      l.Insert(Call.Int(0), Call.Str(1));
      break;
    case kStrIndexOf:
      Call.SetInt(l.IndexOf(Call.Str(0)));
      break;
    case kStrIndexOfName:
      Call.SetInt(l.IndexOfName(Call.Str(0)));
      break;
    case kStrSort:
      // The sort's room to merge in.
      Call.CheckMemory(lines * static_cast<int64_t>(sizeof(std::string)));
      l.Sort(&Call);
      break;
    case kStrLoadFromFile:
      loadNamed(false);
      break;
    case kStrLoadFromFileBin:
      loadNamed(true);
      break;
    case kStrLoadFromFileDlg:
    case kStrLoadFromFileBinDlg: {
      std::string chosen, bytes;
      if (!ChooseFile(false, Call.Str(0), Call.Str(1), chosen)) break;
      if (!ReadWholeFile(chosen, bytes, Call)) Call.Fail("Cannot open file \"" + chosen + "\"");
      if (Id == kStrLoadFromFileBinDlg)
        setText(ReadFileAsHex(chosen, "\r\n", 0, static_cast<int64_t>(bytes.size())));
      else
        setText(bytes);
      break;
    }
    case kStrSaveToFile:
    case kStrSaveToFileBin: {
      std::string full;
      if (!ResolveScriptFile(Call.Str(0), full)) {
        const TDialogTime dialog(*this);
        if (MainForm)
          MainForm->ShowMessage("Error saving. File name '" + Call.Str(0) +
                                "' is outside of the scripts folder.");
        break;
      }
      Call.CheckMemory(textBytes());
      SaveChecked(Call, full, Id == kStrSaveToFile ? l.GetTextStr() : hexBytes());
      break;
    }
    case kStrSaveToFileDlg:
    case kStrSaveToFileBinDlg: {
      std::string chosen;
      if (!ChooseFile(true, Call.Str(0), Call.Str(1), chosen)) break;
      Call.CheckMemory(textBytes());
      const std::string bytes = Id == kStrSaveToFileDlg ? l.GetTextStr() : hexBytes();
      CountSave(Call, static_cast<int64_t>(bytes.size()));
      SaveBytesSafely(chosen, reinterpret_cast<const uint8_t*>(bytes.data()),
                      static_cast<int64_t>(bytes.size()));
      break;
    }
    case kStrFindFiles:
      setText(
          FileListText(ScriptsFolder, Call.Str(0), true, Call.Str(1) == "1", true, true, "\r\n"));
      break;
    case kStrGetString:
      Call.SetStr(l.GetString(Call.Int(0)));
      break;
    case kStrSetString:
      l.SetString(Call.Int(0), Call.Str(1));
      break;
    case kStrGetCount:
      Call.SetInt(l.Count());
      break;
    case kStrSetCount:
      if (Call.Int(0) > l.Count()) charge(0, static_cast<int64_t>(Call.Int(0)) - l.Count());
      l.SetCount(Call.Int(0));
      break;
    case kStrGetValueFromIndex:
      Call.SetStr(l.GetValueFromIndex(Call.Int(0)));
      break;
    case kStrSetValueFromIndex:
      l.SetValueFromIndex(Call.Int(0), Call.Str(1));
      break;
    case kStrGetValues:
      Call.SetStr(l.GetValues(Call.Str(0)));
      break;
    case kStrSetValues:
      charge(Call.Str(0).size() + Call.Str(1).size(), 1);
      l.SetValues(Call.Str(0), Call.Str(1));
      break;
    case kStrGetName:
      Call.SetStr(l.GetName(Call.Int(0)));
      break;
    case kStrGetTextStr: {
      size_t n = 0;
      for (const std::string& s : l.Lines) n += s.size() + 2;
      charge(n, 0);
      Call.SetStr(l.GetTextStr());
      break;
    }
    case kStrSetTextStr:
      setText(Call.Str(0));
      break;
    case kStrSetAsStr:
      l.SetAsStr(Call.Int(0), Call.Str(1));
      break;
    case kStrGetAsStr:
      charge(static_cast<size_t>(std::max(Call.Int(1), 0)), 0);
      Call.SetStr(l.GetAsStr(Call.Int(0), Call.Int(1)));
      break;
    case kStrGetAsByte:
      Call.SetInt(static_cast<int32_t>(l.ReadBytes(Call.Int(0), 1)));
      break;
    case kStrSetAsByte:
      l.WriteBytes(Call.Int(0), static_cast<uint32_t>(Call.Int(1)) & 255, 1);
      break;
    case kStrGetAsSmallInt:
      Call.SetInt(static_cast<int16_t>(static_cast<uint16_t>(l.ReadBytes(Call.Int(0), 2))));
      break;
    case kStrSetAsSmallInt:
      l.WriteBytes(Call.Int(0), hex2(static_cast<uint32_t>(Call.Int(1)), 2), 2);
      break;
    case kStrGetAsInt:
      Call.SetInt(static_cast<int32_t>(static_cast<uint32_t>(l.ReadBytes(Call.Int(0), 4))));
      break;
    case kStrSetAsInt:
      l.WriteBytes(Call.Int(0), static_cast<uint32_t>(Call.Int(1)), 4);
      break;
    case kStrGetAsSingle: {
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
      l.WriteBytes(Call.Int(0), bits, 4);
      break;
    }
    case kStrGetAsDouble: {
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
      l.WriteBytes(Call.Int(0), bits, 8);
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
