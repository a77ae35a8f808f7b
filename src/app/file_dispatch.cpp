#include "app/file_dispatch.h"

#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/texture_folder_first.h"
#include "app/texture_save_names.h"
#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "common/engine_mesh_conversion.h"
#include "common/files_folders.h"
#include "common/model_save.h"
#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/message_text.h"
#include "engine/vector_file.h"
#include "formats/md2_file.h"
#include "formats/obj_export.h"
#include "formats/obj_file.h"
#include "formats/q1bsp_file.h"
#include "formats/q3_player_import.h"
#include "formats/reader_host.h"
#include "formats/tds_export.h"
#include "formats/tds_import.h"
#include "formats/x_file.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_consistency.h"
#include "model/mesh_merging.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"
#include "morph/md2_export.h"
#include "morph/mdl_import.h"
#include "morph/morph_records.h"
#include "texture/texture_files.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/model_to_engine.h"

namespace {

constexpr std::string_view NativeExt = ".vxm";

// What the unsaved-changes question of the New commands names.
constexpr const char* NewModelAction = "Start a new model";

// Model files of the program's own formats that need a reading road of their own (skeletal
// imports, maps, morph models); the dispatch does not read them through the registry.
constexpr std::array<std::string_view, 5> OwnRoadExts = {".smd", ".ani", ".cir", ".bsp", ".mdl"};

// The exchange formats read through the registry. Other registered extensions (".prj",
// ".objf") are not opened.
constexpr std::array<std::string_view, 11> RegistryImports = {
    ".3ds", ".obj", ".ms3d", ".wrl", ".lwo", ".b3d", ".md2", ".md3", ".dcx", ".dff", ".4ds"};

// The formats the save dialog offers; the writers of those not listed in SaveExts are not
// built yet.
constexpr std::array<std::string_view, 7> KnownSaveExts = {".vxm", ".3ds", ".smd", ".obj",
                                                           ".md2", ".md3", ".x"};
constexpr std::array<std::string_view, 7> SaveExts = {".vxm", ".3ds", ".obj", ".x",
                                                      ".smd", ".md2", ".md3"};

template <size_t N>
bool IsOneOf(std::string_view Ext, const std::array<std::string_view, N>& List) {
  return std::find(List.begin(), List.end(), Ext) != List.end();
}

bool IsKnownExt(std::string_view Ext) {
  return Ext == NativeExt || IsOneOf(Ext, RegistryImports) || IsOneOf(Ext, OwnRoadExts);
}

bool RegistryHas(const std::string& Ext, TDataFileCapabilities Need) {
  if (Ext.size() < 2) return false;
  const TVectorFileFormat* Format = GetVectorFileFormats().FindExt(Ext);
  return Format != nullptr && (Format->Capabilities & Need) == Need;
}

std::string ChangeExtension(const std::string& FileName, std::string_view Ext) {
  const size_t Slash = FileName.find_last_of("/\\");
  const size_t Dot = FileName.find_last_of('.');
  const bool HasExt = Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash);
  return (HasExt ? FileName.substr(0, Dot) : FileName) + std::string(Ext);
}

std::string NameForMessage(const std::string& FileName) {
  return "'" + FileNameWithoutFolder(FileName) + "'";
}

// A save ended by E: the writers' own errors as they are, anything else (out of memory, a
// failed read of a file beside it) with the file's name in front.
std::string NotSavedText(const std::string& FileName, const std::exception& E) {
  const std::string Text = ExceptionText(E);
  return Text.rfind("Error!", 0) == 0
             ? Text
             : "Error! The file " + NameForMessage(FileName) + " was not saved. " + Text;
}

// For the time of a read: the texture files the model names are recorded for its materials (so
// that a save names them again), and those that gave no picture, missing or damaged alike, are
// collected and get the placeholder that names them (unless the library's own hook gave a
// picture), in the window and without one alike. The readers' working libraries copy both hooks
// from the document's library.
class TTextureWatch {
 public:
  TTextureWatch(TGLMaterialLibrary& Library, TMatFileNames* Names)
      : FLibrary(Library),
        FSavedNeeded(Library.OnTextureNeeded),
        FSavedMissed(Library.OnTextureMissed) {
    Library.OnTextureNeeded = [this, Names, Previous = FSavedNeeded](
                                  TGLMaterialLibrary& Sender, std::string& Name, QImage& Image) {
      if (Names) RecordTextureFileName(*Names, Sender, Name);
      if (Previous) Previous(Sender, Name, Image);
    };
    Library.OnTextureMissed = [this, Previous = FSavedMissed](TGLMaterialLibrary& Sender,
                                                              const std::string& Name,
                                                              QImage& Picture) {
      const TGLLibMaterial* Material = Sender.TextureMaterial();
      if (Previous) Previous(Sender, Name, Picture);
      if (Picture.isNull()) ReplaceMissedTexture(Name, &Picture);
      Missed.push_back({Material ? Material->Name : std::string(), Name, Picture.cacheKey()});
    };
  }
  ~TTextureWatch() {
    FLibrary.OnTextureNeeded = FSavedNeeded;
    FLibrary.OnTextureMissed = FSavedMissed;
  }
  TTextureWatch(const TTextureWatch&) = delete;
  TTextureWatch& operator=(const TTextureWatch&) = delete;

  std::vector<TTextureMiss> Missed;

 private:
  TGLMaterialLibrary& FLibrary;
  decltype(TGLMaterialLibrary::OnTextureNeeded) FSavedNeeded;
  decltype(TGLMaterialLibrary::OnTextureMissed) FSavedMissed;
};

double SecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The line of an OBJ export's message that tells the materials went to another file than the
// one of the chosen name.
void AddMaterialsMovedLine(std::string& Message, const std::string& Chosen,
                           const std::string& Used) {
  if (!Message.empty()) Message += "\r\n";
  Message += "File '" + FileNameWithoutFolder(Chosen) +
             "' already exists. The materials were saved to '" + FileNameWithoutFolder(Used) + "'.";
}

}  // namespace

TFileDispatch::TFileDispatch(TDocument& Document, TEditorHost& Host) : Doc(Document), FHost(Host) {}

TFileDispatch::~TFileDispatch() = default;

TFileDispatch::TKeptMaterials TFileDispatch::KeepMaterials() const {
  TKeptMaterials Kept;
  Kept.StateId = Doc.Undo.StateId();
  Kept.Library = std::make_shared<TGLMaterialLibrary>();
  CopyMaterialLibrary(*Kept.Library, Doc.GLMaterialLibrary);
  if (TextureNames) Kept.Names = TextureNames->Items;
  return Kept;
}

void TFileDispatch::KeepMaterialsBefore() {
  FKeptMaterials.emplace_back(KeepMaterials(), TKeptMaterials{});
}

void TFileDispatch::KeepMaterialsAfter() {
  if (!FKeptMaterials.empty()) FKeptMaterials.back().second = KeepMaterials();
}

void TFileDispatch::RestoreMaterials(uint64_t From, uint64_t To) {
  // Only the undo or redo of that very command: any other step leaves the materials as the
  // user made them since.
  for (const auto& [Before, After] : FKeptMaterials) {
    const TKeptMaterials* Kept = nullptr;
    if (From == After.StateId && To == Before.StateId) Kept = &Before;
    if (From == Before.StateId && To == After.StateId) Kept = &After;
    if (!Kept || !Kept->Library) continue;
    TGLMaterialLibrary& Library = Doc.GLMaterialLibrary;
    Library.Clear();
    AdoptMaterials(Library, *Kept->Library);
    if (TextureNames) TextureNames->Items = Kept->Names;
    Doc.Mark(TChange::Materials);
    return;
  }
}

std::string FileExtensionLower(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of("/\\");
  const size_t Dot = FileName.find_last_of('.');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return {};
  return LowerAsciiText(std::string_view(FileName).substr(Dot));
}

std::string NameForSaveFilter(const std::string& FileName, std::string_view Filter,
                              int32_t FilterIndex) {
  std::string Ext;
  if (FileName.empty() || !FilterExtension(Filter, FilterIndex, Ext) || Ext.empty() ||
      SameTextAscii(Ext, FileExtensionLower(FileName)))
    return FileName;
  return ChangeExtension(FileName, Ext);
}

std::string CaptionForModelName(const std::string& Name) {
  return Name.empty() ? std::string("Vexmo 3D") : Name + " - Vexmo 3D";
}

void SmoothNewMeshesGroup1(TMeshAs& Meshes, int32_t First) {
  for (size_t i = static_cast<size_t>(std::max(First, 0)); i < Meshes.size(); ++i)
    for (TFaceA& Face : Meshes[i].FaceG)
      for (TTrigA& Trig : Face.FgTrig) Trig.SmoothGroups = 1;
}

bool TFileDispatch::CanOpen(const std::string& FileName) const {
  const std::string Ext = FileExtensionLower(FileName);
  return Ext == NativeExt || Ext == ".bsp" || Ext == ".mdl" ||
         (IsOneOf(Ext, RegistryImports) && RegistryHas(Ext, dfcRead)) ||
         ((Ext == ".smd" || Ext == ".cir" || Ext == ".ani") && RegistryHas(Ext, dfcRead));
}

bool TFileDispatch::CanSave(const std::string& FileName) const {
  return IsOneOf(FileExtensionLower(FileName), SaveExts);
}

void TFileDispatch::Fail(const std::string& Message) {
  LastError = Message;
  if (FHoldingMessages_) {
    FHeldMessages_.emplace_back(true, Message);
    return;
  }
  FHost.Beep();
  FHost.ShowError(Message);
}

void TFileDispatch::SetCaption() {
  FHost.ShowDocumentTitle(*ModelName);
}

bool TFileDispatch::SkeletonOn() const {
  return FHost.SkeletonEnabled(!Doc.SkelBones.empty());
}

std::string TFileDispatch::MaterialFileName(const std::string& MaterialName) const {
  return TextureNames ? TextureNames->GetFileName(MaterialName) : std::string();
}

namespace {

// Quake models name skins by game paths ("models/players/x/lower.tga") that the readers find
// beside the model by the last name, also under another picture type: whether Skin names the
// picture file Picture so.
bool SkinNamesPicture(const std::string& Skin, const std::string& Picture) {
  const auto LastName = [](const std::string& Name) {
    const size_t Slash = Name.find_last_of("/\\");
    return LowerAsciiText(Slash == std::string::npos ? Name : Name.substr(Slash + 1));
  };
  const auto Stem = [](const std::string& Name) { return Name.substr(0, Name.rfind('.')); };
  const std::string SkinName = LastName(Skin);
  const std::string Read = LastName(Picture);
  return SkinName == Read || (!Stem(SkinName).empty() && Stem(SkinName) == Stem(Read));
}

}  // namespace

std::string TFileDispatch::SavedSkinName(const std::string& Skin) const {
  for (const auto& [Before, Written] : SaveRenamed_)
    if (SkinNamesPicture(Skin, Before)) return Written;
  return Skin;
}

std::vector<std::string> TFileDispatch::ExportNamedMaterials(const std::string& Ext) const {
  const TExportAnswers& Answers = ExportAnswers_;
  std::vector<std::string> Named;
  if (Ext == ".smd") {
    // A bone animation alone has no triangles; the model's triangles name their materials.
    if (Answers.Smd > 0) return Named;
    for (const TMeshA& Mesh : Doc.MeshA1)
      for (const TFaceA& Face : Mesh.FaceG)
        if (!Face.FgTrig.empty()) Named.push_back(Face.Material);
    return Named;
  }
  // The skins of the extra data name the pictures of the exported meshes' materials whose files
  // they find (SavedSkinName writes the names the save gave those); the other surfaces and an
  // MD2 file without such skins name their materials' texture files.
  std::vector<std::string> Skins, Candidates;
  if (Ext == ".md2") {
    if (Answers.MD2Mesh < 0 || static_cast<size_t>(Answers.MD2Mesh) >= Doc.MeshA1.size())
      return Named;
    const TMeshA& Mesh = Doc.MeshA1[static_cast<size_t>(Answers.MD2Mesh)];
    TMD2SaveDatas Datas;
    ParseMD2ExtraData(Document.InfoText, Datas);
    if (Answers.MD2Block >= 0 && static_cast<size_t>(Answers.MD2Block) < Datas.size())
      Skins = Datas[static_cast<size_t>(Answers.MD2Block)].Skins;
    if (Skins.size() > kMD2MaxSkins) Skins.resize(kMD2MaxSkins);
    if (Skins.empty()) return {ExportedFaceGroupMaterial(Mesh, Answers.MD2FaceGroup)};
    for (const TFaceA& Face : Mesh.FaceG) Candidates.push_back(Face.Material);
  } else if (Ext == ".md3") {
    TMD3SurfaceNames Names =
        MD3SurfaceNames(Doc.MeshA1, Doc.MorphCols, Document.InfoText, Answers.MD3.Collection);
    Named = std::move(Names.Materials);
    Skins = std::move(Names.Skins);
    Candidates = std::move(Names.MemberMaterials);
  }
  for (const std::string& Material : Candidates) {
    const std::string File = MaterialFileName(Material);
    if (!File.empty() && std::any_of(Skins.begin(), Skins.end(), [&](const std::string& Skin) {
          return SkinNamesPicture(Skin, File);
        }))
      Named.push_back(Material);
  }
  return Named;
}

bool TFileDispatch::AskExportQuestions(const std::string& FileName, const std::string& Ext) {
  ExportAnswers_ = {};
  TExportAnswers& Answers = ExportAnswers_;
  if (Ext == ".smd") {
    if (!SkeletonOn() || Doc.SkelAnims.empty()) return true;
    const int32_t Count = static_cast<int32_t>(Doc.SkelAnims.size());
    std::string Items = "< model >\r\n";
    for (const TSkelAnim& Anim : Doc.SkelAnims) Items += Anim.Name + "\r\n";
    int32_t Choice = std::clamp(SmdExportChoice, 0, Count);
    if (!FHost.InputQueryListIndex(
            "Save to SMD type", "Select what to save in '" + FileNameWithoutFolder(FileName) + "'",
            Items, Choice, 16)) {
      FHost.Beep();
      return false;
    }
    SmdExportChoice = Answers.Smd = std::clamp(Choice, 0, Count);
    return true;
  }
  if (Ext != ".md2" && Ext != ".md3") return true;
  TModelState& M = Doc.Model();
  // The collections are put in order first: the choice is of the order written.
  PrepareMorphDataForWriting(M.MeshA1, M.MorphCols);
  if (Ext == ".md3") {
    if (!ChooseMD3Export(M.MeshA1, M.MorphCols, Document.InfoText, FHost, Answers.MD3)) {
      FHost.Beep();
      return false;
    }
    return true;
  }
  if (M.MeshA1.size() > 1) {
    std::string Lines;
    JoinMeshNames(M.MeshA1, "\r\n", Lines);
    if (!FHost.InputQueryComboIndex("Mesh selection", "Select mesh", Lines, Answers.MD2Mesh) ||
        Answers.MD2Mesh < 0 || static_cast<size_t>(Answers.MD2Mesh) >= M.MeshA1.size())
      return false;
  }
  const TMeshA& Mesh = M.MeshA1[static_cast<size_t>(Answers.MD2Mesh)];
  if (!ChooseExportFaceGroup(Mesh, FHost, MD2FaceGroupChoice, Answers.MD2FaceGroup)) return false;
  TMD2SaveDatas Datas;
  ParseMD2ExtraData(Document.InfoText, Datas);
  if (!Datas.empty()) {
    std::string Lines;
    MD2SaveDataNamesText(Datas, "\r\n", Lines);
    Lines += "<Don't save>\r\n";
    int32_t Index = 0;
    if (!FHost.InputQueryComboIndex("External Data saving",
                                    "Eternal data to save: (File->VXMFile Info)", Lines, Index))
      return false;
    if (Index >= 0 && static_cast<size_t>(Index) < Datas.size()) Answers.MD2Block = Index;
  }
  return true;
}

void TFileDispatch::BeforeModelChange(bool Add, const char* UndoCaption) {
  if (Add) {
    Doc.Undo.AddUndoPoint(UndoCaption);
  } else {
    ResetDocument(nullptr);
  }
}

bool TFileDispatch::MayDiscardChanges(const std::string& Action) {
  return !Doc.IsModified() ||
         FHost.ConfirmYesNo("The model has unsaved changes. " + Action + " anyway ?");
}

void TFileDispatch::ResetDocument(const char* UndoCaption) {
  if (UndoCaption) Doc.Undo.AddUndoPoint(UndoCaption);
  if (MeshEditor) {
    MeshEditor->ClearMeshAll();
  } else {
    Doc.MeshCur = Doc.FaceCur = -1;
    Doc.MeshA1.clear();
  }
  if (!UndoCaption) {
    Doc.Undo.ClearUndoHistory();
  } else if (TextureNames) {
    TextureNames->Clear();
  }
  if (TextureUndo) TextureUndo->ClearTextureUndo();
  FKeptMaterials.clear();
  ModelName->clear();
  Document.InfoText.clear();
  Document.Picture = QImage();
  // The model's light schemes belong to it: the next save must not write the old model's.
  Document.LightSchemes.clear();
}

void TFileDispatch::DocumentReplaced() {
  SetCaption();
  Doc.SetClean();
  if (TextureNames) FCleanTextureNames = TextureNames->Items;
  ModelReplaced();
}

void TFileDispatch::ModelReplaced() {
  // Every list and display shows the model anew (the mesh change asks for every view's
  // refresh; with RebuildAll beside it the window takes it as a model put in place of the old
  // one), and the views frame it, before anything is reported about it.
  Doc.Mark(ModelChangeBits | TChange::Selection | TChange::RebuildAll | TChange::ModelAnew);
  Doc.EmitChanges();
  FHost.FrameWholeModel();
}

void TFileDispatch::SyncronizePointsToMesh() {
  if (MeshEditor && FHost.TestEnter(true, false)) MeshEditor->SyncronizePointsToMesh(Doc.MeshCur);
}

TModelState TFileDispatch::WorkModel(bool Add) const {
  TModelState Work;
  if (Add) {
    Work = Doc.Model();
  } else {
    Work.TextureCur = Doc.TextureCur;
  }
  return Work;
}

void TFileDispatch::ReadNative(const std::string& FileName, bool Add) {
  TNativeSaveLoad Native(Doc);
  Native.Document = &Document;
  Native.Host = &FHost;
  Native.BeforeModelChange = [this, Add] { BeforeModelChange(Add, "Add from file"); };
  try {
    Native.LoadModelFileIntoEditors(FileName, Add);
  } catch (...) {
    LastMessages = Native.Messages;
    throw;
  }
  LastMessages = Native.Messages;
  SaveFileName = FileName;
  *ModelName = FileNameWithoutFolder(FileName);
}

void TFileDispatch::NoteReaderMessages(const std::vector<std::string>& Messages, int32_t Beeps) {
  if (Messages.empty() && Beeps <= 0) return;
  FHost.Beep();
  LastMessages.insert(LastMessages.end(), Messages.begin(), Messages.end());
}

void TFileDispatch::ReadBsp(const std::string& FileName, bool Add) {
  TReadMaterials Materials(Doc.GLMaterialLibrary, Add);
  TGLMaterialLibrary& Library = Materials.Library;
  TQ1BSP Bsp;
  if (!Bsp.LoadFromFile(FileName, Library)) throw std::runtime_error(Bsp.ErrorText);
  TModelState Work = WorkModel(Add);
  std::string Info = Add ? Document.InfoText : std::string();
  TBspImportResult Result = ImportQ1BSP(Bsp, Work.MeshA1, Info, FileName);
  // A map with nothing to show leaves the model as it was.
  if (!Result.Added)
    throw std::runtime_error(Result.Messages.empty() ? std::string("Error! Nothing to load.")
                                                     : Result.Messages.front());
  NoteReaderMessages(Result.Messages, Result.Beeps);

  BeforeModelChange(Add, "Add from file");
  Materials.PutInto(Doc.GLMaterialLibrary);
  Doc.Model() = std::move(Work);
  Document.InfoText = std::move(Info);
  SaveFileName = ChangeExtension(FileName, NativeExt);
  *ModelName = FileNameWithoutFolder(FileName);
}

void TFileDispatch::ReadMdl(const std::string& FileName, bool Add) {
  TReadMaterials Materials(Doc.GLMaterialLibrary, Add);
  TGLMaterialLibrary& Library = Materials.Library;
  TModelState Work = WorkModel(Add);
  const auto First = static_cast<int32_t>(Work.MeshA1.size());
  std::string Info = Add ? Document.InfoText : std::string();
  std::vector<std::string> Messages;
  ImportMDLFile(FileName, Work.MeshA1, Work.MorphCols, Info, Library, Messages);
  NoteReaderMessages(Messages, 0);
  SmoothNewMeshesGroup1(Work.MeshA1, First);
  CheckMorphColBones(Work.MorphCols);
  CheckMeshVertexAnims(Work.MeshA1, Work.MorphCols);

  BeforeModelChange(Add, "Add from file");
  Materials.PutInto(Doc.GLMaterialLibrary);
  Doc.Model() = std::move(Work);
  Document.InfoText = std::move(Info);
  FHost.SetSkeletonEnabled(false);
  SaveFileName = ChangeExtension(FileName, NativeExt);
  *ModelName = FileNameWithoutFolder(FileName);
}

void TFileDispatch::ReadRegistry(const std::string& FileName, bool Add, std::string& AnimationCfg) {
  TReadMaterials Materials(Doc.GLMaterialLibrary, Add);
  TGLMaterialLibrary& Library = Materials.Library;
  TGLActor Actor;
  Actor.MaterialLibrary = &Library;
  const TVectorFileSideData Side = LoadVectorFile(&Actor, FileName);
  NoteReaderMessages(Side.Messages, Side.Beeps);
  // A file that gave no triangle would open as an empty model: refused, with the reader's
  // reason when it knows one, and the model stays as it was.
  int64_t Triangles = 0;
  for (int32_t i = 0; i < Actor.MeshObjects.Count(); ++i)
    Triangles += Actor.MeshObjects[i]->TriangleCount();
  if (Triangles == 0)
    throw std::runtime_error("Nothing could be read from the file: " +
                             (Side.NothingReadReason.empty() ? std::string("it holds no triangles.")
                                                             : Side.NothingReadReason));
  const bool Md3 = FileExtensionLower(FileName) == ".md3";
  // A foreign MD3 model takes its animations from a player configuration: the one the recent
  // entry kept, else the one the user picks.
  const std::string KeptCfg = AnimationCfg;
  AnimationCfg.clear();
  if (Md3 && !Side.MD3HasSignature) {
    std::string Cfg = KeptCfg;
    std::error_code NotThere;
    if ((!Cfg.empty() && std::filesystem::is_regular_file(Cfg, NotThere)) ||
        FHost.ChooseAnimationConfigFile(Cfg)) {
      AnimationCfg = Cfg;
      LoadQ3AnimationCfg(Actor.Animations, FileName, Cfg, FHost, Q3BodyPartChoice);
    }
  }
  std::string Log;
  ConvertMeshToFaceGroups(Actor, true, false, true, Log);
  // The smoothing words the reader found, per mesh object, face group and triangle.
  const bool HasSmoothing = !Side.SmoothGroups.Items.empty();

  TModelState Work = WorkModel(Add);
  const int32_t First = static_cast<int32_t>(Work.MeshA1.size());
  // A model with bones and bone animations (MilkShape) keeps them, with the file's interval.
  const bool Skeletal = Actor.Skeleton.BoneCount() > 0 && (!Add || Work.SkelBones.empty());
  if (Skeletal) {
    ActorToSkeletalModel(Actor, Work, Add);
  } else {
    ActorMorphToModel(Actor, Work.MeshA1, Side.SmoothGroups, Add, Work.MorphCols);
  }
  // Every track, collider list and frame has its full length from here on.
  CheckMorphColBones(Work.MorphCols);
  CheckMeshVertexAnims(Work.MeshA1, Work.MorphCols);
  if (Md3) {
    std::vector<std::string> TagMessages;
    if (ImportMD3Tags(Work.MeshA1, Work.MorphCols, Actor.Animations, Side, TagMessages))
      CheckMorphColBones(Work.MorphCols);
    NoteReaderMessages(TagMessages, 0);
  }
  // Names and a default material for the face groups of the read's last mesh.
  if (Work.MeshA1.size() > static_cast<size_t>(First)) {
    auto& Faces = Work.MeshA1.back().FaceG;
    for (const TOBJFgNameInd& Entry : Side.FaceGroupNames)
      if (Entry.FaceGroupIndex >= 0 && static_cast<size_t>(Entry.FaceGroupIndex) < Faces.size() &&
          !Entry.FaceGroupName.empty())
        Faces[static_cast<size_t>(Entry.FaceGroupIndex)].Name = Entry.FaceGroupName;
    if (!Side.DefaultMaterialName.empty())
      for (TFaceA& Face : Faces)
        if (Face.Material.empty()) Face.Material = Side.DefaultMaterialName;
  }
  CorrectTriangles(Work.MeshA1, false);
  // Files without smoothing words put every new triangle in group 1.
  if (!HasSmoothing) SmoothNewMeshesGroup1(Work.MeshA1, First);

  BeforeModelChange(Add, "Add from file");
  Materials.PutInto(Doc.GLMaterialLibrary);
  Doc.Model() = std::move(Work);
  AppendFileExtras(FileName, Side);
  const std::string Ext = FileExtensionLower(FileName);
  if (Skeletal && !Add) FHost.SetSkeletonEnabled(true);
  if (!Add && (Ext == ".md2" || Ext == ".md3")) FHost.SetSkeletonEnabled(false);
  SaveFileName = ChangeExtension(FileName, NativeExt);
  *ModelName = FileNameWithoutFolder(FileName);
}

bool TFileDispatch::OpenFile1(const std::string& FileName, bool Add, const std::string& Extra,
                              bool AddToHistory) {
  LastError.clear();
  LastMessages.clear();
  LastMissedTextures.clear();
  const std::string Ext = FileExtensionLower(FileName);
  // Refused before anything changes.
  if (!IsKnownExt(Ext)) {
    Fail("Error! Unknown file format " + NameForMessage(FileName) + ". Impossible to open.");
    return false;
  }
  if (!CanOpen(FileName)) {
    Fail("Error! Files of the type '" + Ext + "' cannot be opened yet. " +
         NameForMessage(FileName) + " was not opened.");
    return false;
  }
  // An animation alone has no model to play on.
  if (Ext == ".ani" && !Add) {
    Fail("An ANI file holds an animation only: add it to a model opened from a CIR file.");
    return false;
  }
  // Unsaved changes are discarded by an open in place of the model.
  const bool Discards = !Add && Doc.IsModified();
  if (!Add && !MayDiscardChanges("Open " + NameForMessage(FileName))) return false;

  // An added file is appended to the model as the user sees it.
  if (Add) SyncronizePointsToMesh();
  const auto Start = std::chrono::steady_clock::now();
  // Texture names recorded while the file is read belong to the model read; a failed read puts
  // the table back as it was.
  std::vector<TMaterialFileNameRecord> SavedNames;
  if (TextureNames) {
    SavedNames = TextureNames->Items;
    if (!Add) TextureNames->Clear();
  }
  // The model in place is let go: its material edits and unsaved pictures go with it, so that
  // the file's materials of the same names come as they were saved, not as they were left. A
  // failed read gives them back.
  TMaterialStates Discarded;
  if (!Add) {
    Discarded = KeptMaterials(Doc.GLMaterialLibrary);
    Doc.DiscardMaterialChanges();
  }
  const auto Failed = [&](const std::string& Message) {
    FHost.EndLongOperation();
    if (TextureNames) TextureNames->Items = std::move(SavedNames);
    if (!Add) PutMaterialStates(Doc.GLMaterialLibrary, Discarded);
    Fail(Message);
    return false;
  };
  FHost.BeginLongOperation();
  std::vector<TTextureMiss> Missed;
  // The recent entry keeps the animation configuration the open used.
  std::string UsedExtra = Ext == ".md3" ? Extra : std::string();
  try {
    // A model file that is a link is read where it leads, beside the files it names (a save
    // through the link puts them there).
    std::error_code LinkError;
    const std::string Read = std::filesystem::is_symlink(FileName, LinkError)
                                 ? WrittenModelKey(FileName)
                                 : FileName;
    const TTextureFolderFirst Folder(Doc.GLMaterialLibrary, Read);
    TTextureWatch Watch(Doc.GLMaterialLibrary, TextureNames);
    // Readers that report and ask while they read (DCX options) do so through the window.
    const TReaderHostScope ReaderScope(FHost);
    if (Ext == NativeExt) {
      ReadNative(Read, Add);
    } else if (Ext == ".smd" || Ext == ".cir" || Ext == ".ani") {
      ReadSkeletal(Read, Add);
    } else if (Ext == ".bsp") {
      ReadBsp(Read, Add);
    } else if (Ext == ".mdl") {
      ReadMdl(Read, Add);
    } else {
      ReadRegistry(Read, Add, UsedExtra);
    }
    // The model keeps the name the user opened it by.
    if (Read != FileName) {
      if (SaveFileName == Read) SaveFileName = FileName;
      if (SaveFileName == ChangeExtension(Read, NativeExt))
        SaveFileName = ChangeExtension(FileName, NativeExt);
      if (*ModelName == FileNameWithoutFolder(Read)) *ModelName = FileNameWithoutFolder(FileName);
    }
    Missed = std::move(Watch.Missed);
  } catch (const std::exception& E) {
    // The native and map readers name the failure themselves; the format readers give the bare
    // reason.
    const bool Named = Ext == NativeExt || ((Ext == ".bsp" || Ext == ".mdl") &&
                                            std::string_view(E.what()).starts_with("Error"));
    return Failed(Named
                      ? ExceptionText(E)
                      : "Error! Cannot open " + NameForMessage(FileName) + ". " + ExceptionText(E));
  } catch (...) {
    return Failed("Error! Cannot open " + NameForMessage(FileName) + ".");
  }
  FHost.EndLongOperation();
  if (TextureNames && !Add) KeepNamesOfKeptMaterials(Discards ? FCleanTextureNames : SavedNames);
  ReportMissedTextures(Missed);

  LastLoadSeconds = SecondsSince(Start);
  Status(3, "Model name: " + FileNameWithoutFolder(FileName) +
                " Loading time: " + FormatFloatArg("%.3f", LastLoadSeconds) + " sec.");
  if (AddToHistory) FHost.RememberRecentFile(FileName, UsedExtra);
  if (Add) {
    SetCaption();
    ModelReplaced();
  } else {
    TModelState& M = Doc.Model();
    M.MeshCur = M.MeshA1.empty() ? -1 : 0;
    M.FaceCur = M.MeshCur == 0 && !M.MeshA1[0].FaceG.empty() ? 0 : -1;
    DocumentReplaced();
  }
  // Told once, with the model in view.
  if (!LastMissedTextures.empty()) {
    std::string Text = "These textures could not be loaded:";
    for (const std::string& Name : LastMissedTextures) Text += "\r\n  " + Name;
    FHost.ShowError(Text);
  }
  return true;
}

void TFileDispatch::KeepNamesOfKeptMaterials(const std::vector<TMaterialFileNameRecord>& Before) {
  // A reader uses a material loaded from a material library file as it is, without loading its
  // texture again, so such a material keeps its picture and, here, the file name it had. The
  // replaced model's materials are no one's now: a material of the file without a texture must
  // not take the name of theirs.
  const TGLMaterialLibrary& Library = Doc.GLMaterialLibrary;
  for (const TMeshA& Mesh : Doc.MeshA1)
    for (const TFaceA& Face : Mesh.FaceG) {
      if (Face.Material.empty() || TextureNames->IndexOf(Face.Material) >= 0) continue;
      const TGLLibMaterial* Material = Library.LibMaterialByName(Face.Material);
      if (!Material || !Material->FromLibraryFile) continue;
      for (const TMaterialFileNameRecord& Entry : Before)
        if (SameTextAscii(Entry.MaterialName, Face.Material)) {
          TextureNames->Items.push_back(Entry);
          break;
        }
    }
}

void TFileDispatch::ReportMissedTextures(const std::vector<TTextureMiss>& Missed) {
  LastMissedTextures.clear();
  for (const TTextureMiss& Miss : Missed) {
    // A picture that came another way (embedded in the native file) is no loss; the
    // placeholder is.
    const TGLLibMaterial* Material =
        Miss.Material.empty() ? nullptr : Doc.GLMaterialLibrary.LibMaterialByName(Miss.Material);
    if (Material && Material->Texture.HasImage() &&
        Material->Texture.Image.cacheKey() != Miss.PlaceholderKey)
      continue;
    if (std::find(LastMissedTextures.begin(), LastMissedTextures.end(), Miss.FileName) ==
        LastMissedTextures.end())
      LastMissedTextures.push_back(Miss.FileName);
  }
}

bool TFileDispatch::WriteExchange(const std::string& FileName, const std::string& Ext) {
  const std::string NotSaved = "Error! The file " + NameForMessage(FileName) + " was not saved.";
  // Warnings of the writers (a face group they cannot write) go to the user as they come.
  const auto ShowMessage = [this](const std::string& Text) { SaveMessage(Text); };
  const TMeshAs& Meshes = Doc.MeshA1;
  TGLMaterialLibrary& Materials = Doc.GLMaterialLibrary;
  // The X and 3DS files are built in memory and saved here, so that a failed save names the
  // system's reason (the writers' own file routines answer only true or false).
  if (Ext == ".x") {
    // The text goes to the file as it is made; a failed write keeps its reason.
    SaveFileSafely(FileName, [&](QIODevice& File) {
      if (!ExportXFile(File, Meshes, &Materials, TextureNames, ShowMessage))
        throw std::runtime_error(NotSaved);
    });
  } else if (Ext == ".3ds") {
    // The writer takes its material list from the first mesh's face groups.
    if (Meshes[0].FaceG.empty())
      throw std::runtime_error(NotSaved + " The first mesh has no face groups.");
    TGLFreeForm Holder;
    Holder.MaterialLibrary = &Materials;
    ModelToBaseMesh(Meshes, Holder, true);
    // The save has given every texture of the model an 8.3 name, with its picture beside the
    // file under it (told after the save).
    const std::string TextureText =
        TextureNames ? TextureNames->GetText("=", "\r\n", false) : std::string();
    TBinaryWriter Bytes;
    if (!Write3dsStream(Bytes, Holder, TextureText, true, ShowMessage))
      throw std::runtime_error(NotSaved);
    Bytes.SaveToFile(FileName);
  } else if (Ext == ".smd") {
    return WriteSmd(FileName);
  } else if (Ext == ".md2") {
    return WriteMD2(FileName);
  } else if (Ext == ".md3") {
    return WriteMD3(FileName);
  } else if (Ext == ".obj") {
    TObjSaveContext Context;
    Context.Save = Saving_;
    Context.MtlSeen = ObjMtlWas_;
    Context.MtlConfirmed = ObjMtlConfirmed_;
    if (!ExportModelObjMtl(
            FileName, ObjMtlFile_, Meshes, &Materials,
            [this](const std::string& Name) { return MaterialFileName(Name); }, &Context))
      throw std::runtime_error(NotSaved);
    if (Context.MtlReplaced) ReplacedBeside_.push_back(ObjMtlFile_);
    const std::string& Named = Context.MtlNamed;
    // A material file changed while the export ran keeps its bytes: the materials went to the
    // side file, which the OBJ file names.
    if (!Named.empty() && Named != ObjMaterialFileName(ObjMtlFile_)) {
      AddMaterialsMovedLine(ObjMtlMessage_, ObjMtlFile_, Named);
      ObjMtlFile_ = Named;
      ObjMtlWas_.reset();
      ObjMtlConfirmed_ = false;
    }
    if (!ObjMtlMessage_.empty()) SaveMessage(ObjMtlMessage_);
    ObjMtlMessage_.clear();
  } else {
    throw std::runtime_error(NotSaved);
  }
  return true;
}

bool TFileDispatch::ChooseObjMaterialFile(const std::string& ObjFile) {
  // The OBJ file names its material file up to the first blank: the name proposed has none,
  // and a chosen one with blanks is written without them, as the user is told.
  std::string Chosen = ObjMaterialFileName(ChangeExtension(ObjFile, ".mtl"));
  if (!FHost.ChooseMaterialFileName(Chosen)) return false;
  std::string Mtl = ObjMaterialFileName(Chosen);
  if (Mtl != Chosen)
    ObjMtlMessage_ =
        "Material file names of OBJ files must have no blanks.\r\nIt was converted:\r\n" +
        ShortNameReportLine(FileNameWithoutFolder(Chosen), FileNameWithoutFolder(Mtl));
  // The export replaces the OBJ file, and with it the material file that OBJ file names (or
  // whose side file it names, when an export of it ended half way with the side file in place),
  // unless another model file names it too, or one the exports of this OBJ file wrote; any other
  // file of the name is another model's. A file the user allowed to be replaced (answered in the
  // material file's dialog, or asked here) is replaced whatever names it. Each is replaced only
  // while it is what it was when the choice was made (ObjMtlWas_); a file of the exports' own
  // only while it holds what they wrote.
  const std::vector<std::string> Named = ObjNamedMaterialFiles(ObjFile);
  const auto NamedByObj = [&](const std::string& File) {
    std::error_code Error;
    const std::filesystem::path Path(File);
    const std::string SideStem = Path.stem().string() + kSideFileMark;
    for (const std::string& Old : Named) {
      if (std::filesystem::equivalent(Old, File, Error)) return true;
      const std::filesystem::path OldPath(Old);
      const std::string OldStem = OldPath.stem().string();
      if (OldPath.parent_path() == Path.parent_path() && OldPath.extension() == Path.extension() &&
          OldStem.starts_with(SideStem) &&
          OldStem.find_first_not_of("0123456789", SideStem.size()) == std::string::npos &&
          WrittenFiles->LeftBy(Old, ObjFile))
        return true;
    }
    return false;
  };
  // A link that leads nowhere is the user's too.
  const auto Free = [&](const std::string& File) {
    return !NameTakenOnDisk(File) || NamedByObj(File) || WrittenFiles->Owned(File, ObjFile);
  };
  ObjMtlWas_.reset();
  ObjMtlConfirmed_ = false;
  // What is at the name as it is now: the save replaces it only while it is still so.
  const auto Seen = [&Mtl]() -> std::optional<TFileStamp> {
    const TFileStamp Now = FileStampOf(Mtl);
    if (Now.Size < 0) return std::nullopt;
    return Now;
  };
  const bool There = NameTakenOnDisk(Mtl);
  if (There && FHost.MaterialFileReplaceAllowed(Mtl)) {
    ObjMtlWas_ = Seen();
    ObjMtlConfirmed_ = true;
  } else if (There && NamedByObj(Mtl)) {
    ObjMtlWas_ = Seen();
  } else if (!Free(Mtl)) {
    if (FHost.ConfirmReplaceFile(Mtl)) {
      ObjMtlWas_ = Seen();
      ObjMtlConfirmed_ = true;
    } else {
      const std::filesystem::path Path(Mtl);
      std::string Other;
      for (int32_t n = 2; Other.empty() || !Free(Other); ++n)
        Other = (Path.parent_path() /
                 (Path.stem().string() + "_" + std::to_string(n) + Path.extension().string()))
                    .string();
      AddMaterialsMovedLine(ObjMtlMessage_, Mtl, Other);
      Mtl = Other;
    }
  }
  ObjMtlFile_ = Mtl;
  return true;
}

namespace {

// How often a save writes its model file again because files it named changed meanwhile.
constexpr int SaveRounds = 8;

}  // namespace

TModelSave::TOptions TFileDispatch::ModelSaveOptions(bool MakeBackup) {
  TModelSave::TOptions Options;
  Options.Host = &FSaveHost;
  Options.MakeBackup = MakeBackup;
  return Options;
}

void TFileDispatch::SaveMessage(const std::string& Text) {
  if (FHoldingMessages_) {
    FHeldMessages_.emplace_back(false, Text);
  } else {
    FHost.ShowMessage(Text);
  }
}

bool TFileDispatch::SaveToFile(const std::string& FileName) {
  LastError.clear();
  LastMessages.clear();
  SyncronizePointsToMesh();
  if (Doc.MeshA1.empty()) {
    Fail("Error! Nothing to save. Mesh count = 0.");
    return false;
  }
  const std::string Ext = FileExtensionLower(FileName);
  if (!IsOneOf(Ext, KnownSaveExts)) {
    Fail("Error! Unknown file format " + NameForMessage(FileName) + ". Impossible to save.");
    return false;
  }
  if (!CanSave(FileName)) {
    Fail("Error! Files of the type '" + Ext + "' cannot be saved yet. " + NameForMessage(FileName) +
         " was not saved.");
    return false;
  }
  // What the save asks comes before anything is written: the material file of an OBJ file; the
  // mesh, collection or animation an SMD, MD2 or MD3 file holds, which decide the pictures it
  // names.
  ObjMtlFile_.clear();
  ObjMtlMessage_.clear();
  BackupFile_.clear();
  ReplacedBeside_.clear();
  // The file written: a link is written through, and the save works beside the file it leads
  // to, where that file finds its pictures and material file.
  const std::string Target = WrittenModelKey(FileName);
  try {
    // A target that is no file (a pipe, a device) is refused before anything is read from it.
    RefuseSpecialSaveTarget(FileName);
    if (Ext == ".obj" && !ChooseObjMaterialFile(Target)) return false;
    if (!AskExportQuestions(FileName, Ext)) return false;
  } catch (const std::exception& E) {
    Fail(NotSavedText(FileName, E));
    return false;
  }
  // What the save has to say is said once it has ended and let go of its file and folders.
  bool Saved = false;
  {
    FHoldingMessages_ = true;
    struct TSay {
      TFileDispatch& Files;
      ~TSay() {
        Files.FHoldingMessages_ = false;
        for (const auto& [Error, Text] : std::exchange(Files.FHeldMessages_, {})) {
          if (Error) {
            Files.FHost.Beep();
            Files.FHost.ShowError(Text);
          } else {
            Files.FHost.ShowMessage(Text);
          }
        }
      }
    } Say{*this};
    Saved = SaveHeld(FileName, Target, Ext);
  }
  if (!Saved) return false;
  *ModelName = FileNameWithoutFolder(FileName);
  SaveFileName = FileName;
  FHost.RememberRecentFile(FileName, std::string());
  SetCaption();
  // Only the native file keeps everything the model holds.
  if (Ext == NativeExt) {
    Doc.SetClean();
    if (TextureNames) FCleanTextureNames = TextureNames->Items;
  }
  return true;
}

bool TFileDispatch::SaveHeld(const std::string& FileName, const std::string& Target,
                            const std::string& Ext) {
  // The save holds the model file from here to its end: another save of it waits. A native save
  // that keeps the file it replaces as a numbered backup makes it as the new file takes its
  // place. The material files the OBJ file as it is names are replaced with it.
  TModelSave::TOptions Options = ModelSaveOptions(Ext == NativeExt && SaveOptions.MakeBackup);
  if (Ext == ".obj") Options.OwnMaterialFiles = ObjNamedMaterialFiles(Target);
  Options.AsNamed = FileName;
  std::optional<TModelSave> Save;
  try {
    Save.emplace(*WrittenFiles, Target, Options);
  } catch (const std::exception& E) {
    Fail(NotSavedText(FileName, E));
    return false;
  }
  struct TSaving {
    TModelSave*& Slot;
    ~TSaving() { Slot = nullptr; }
  } Saving{Saving_};
  Saving_ = &*Save;
  // The texture names the file gets: each picture found from the new file's folder, pictures
  // without a file, changed since or whose file has gone written beside it. The table takes
  // them once the file is written.
  TTextureSaveNames Textures;
  bool NamesInFileForm = false;
  try {
    TTextureSaveRequest Request =
        TextureSaveRequest(Target, Ext == NativeExt && SaveOptions.SaveTextures);
    Request.Save = &*Save;
    NamesInFileForm = Request.BareNames || Request.ShortNames || Request.MaxNameLength > 0;
    Textures = TextureNamesForSave(Request);
  } catch (const std::exception& E) {
    Fail(NotSavedText(FileName, E));
    return false;
  }
  if (TextureNames) Textures.Names.Dialogs = TextureNames->Dialogs;
  // The writers read the names through TextureNames, and the Quake writers each picture name the
  // save changed through SaveRenamed_; the run's table is back however the write ends.
  const auto Write = [&] {
    SaveRenamed_.clear();
    if (TextureNames)
      for (const TMaterialFileNameRecord& Item : Textures.Names.Items) {
        const std::string Before = TextureNames->GetFileName(Item.MaterialName);
        if (!Before.empty() && Before != Item.FileName)
          SaveRenamed_.emplace_back(Before, Item.FileName);
      }
    struct TRunNamesBack {
      TFileDispatch& Files;
      TMatFileNames* Run;
      ~TRunNamesBack() {
        Files.TextureNames = Run;
        Files.SaveRenamed_.clear();
      }
    } Back{*this, TextureNames};
    TextureNames = &Textures.Names;
    return WriteModelFile(Target, Ext);
  };
  // Each round writes the model file; it takes its place only while every file it names is what
  // the save decided. A file that changed meanwhile sends the picture to a free name, and the
  // model file is written again.
  for (int Round = 1;; ++Round) {
    bool Written = false;
    bool Again = false;
    try {
      Written = Write();
    } catch (const TNamesChanged&) {
      Again = true;
    }
    try {
      const std::vector<std::string> Changed = Save->TakeChanged();
      if (!Changed.empty() && (Written || Again)) {
        RenameChangedPictures(Textures, Doc.GLMaterialLibrary, Changed);
        Again = true;
      }
    } catch (const std::exception& E) {
      Written = false;
      Again = false;
      Fail(NotSavedText(FileName, E));
    }
    if (Again && Round < SaveRounds) continue;
    if (Again) {
      Fail("Error! The file " + NameForMessage(FileName) +
           " was not saved. The files it names kept changing while it was saved.");
      Written = false;
    }
    if (!Written) {
      // A model file that never took its place names nothing: what the save put beside it goes.
      if (!Save->Placed()) RemoveWrittenPictures(Textures);
      return false;
    }
    break;
  }
  Save->Complete();
  BackupFile_ = Save->Backup();
  if (!Save->RecordWarning().empty()) {
    std::string Replaced;
    for (const std::string& File : ReplacedBeside_)
      Replaced += (Replaced.empty() ? " It replaced " : ", ") + NameForMessage(File);
    SaveMessage(Save->RecordWarning() + "\r\nThe file " + NameForMessage(FileName) +
                " was saved. While the record of saved files cannot be kept, a save replaces "
                "no file beside its model file but the material file of the OBJ file it "
                "replaces (unless another model file names it) or one you allowed, and what "
                "else it writes there takes a new name." +
                (Replaced.empty() ? std::string() : Replaced + "."));
  }
  if (const std::string Changed = ChangedPicturesReport(Textures); !Changed.empty())
    SaveMessage(Changed);
  if (NamesInFileForm) KeepModelTextureNames(Textures);
  NoteSavedPictures(Textures, Doc.GLMaterialLibrary);
  if (TextureNames) TextureNames->Items = std::move(Textures.Names.Items);
  if (!Textures.ShortNamesReport.empty())
    SaveMessage(Ext == ".3ds"
                    ? ShortNamesMessage(Textures.ShortNamesReport)
                    : "Skin names must have at most " + std::to_string(kMD2SkinNameMaxLength) +
                          " characters.\r\nThey were converted:\r\n" + Textures.ShortNamesReport);
  return true;
}

void TFileDispatch::KeepModelTextureNames(TTextureSaveNames& Saved) const {
  // A file that holds names of its own form only (8.3 names, bare names, skin slots) got its
  // forms of the model's names, and copies of the pictures under them; the model keeps its own
  // names and its pictures' files for later saves.
  if (!TextureNames) return;
  for (TMaterialFileNameRecord& Item : Saved.Names.Items) {
    const int32_t Was = TextureNames->IndexOf(Item.MaterialName);
    if (Was < 0) continue;
    const TMaterialFileNameRecord& Own = TextureNames->Items[static_cast<size_t>(Was)];
    if (Own.FileName == Item.FileName) continue;
    std::erase_if(Saved.PictureFiles, [&](const TTextureSaveNames::TPictureFile& File) {
      return SameTextAscii(File.Material, Item.MaterialName);
    });
    Item = Own;
  }
}

TTextureSaveRequest TFileDispatch::TextureSaveRequest(const std::string& FileName,
                                                      bool Embedded) const {
  TTextureSaveRequest Request;
  const TGLMaterialLibrary& Library = Doc.GLMaterialLibrary;
  Request.Library = &Library;
  Request.Names = TextureNames;
  const std::string Ext = FileExtensionLower(FileName);
  // Only the native file keeps the second texture layer, and with each material the materials
  // it draws with (and, when asked, the unused ones).
  const bool Native = Ext == NativeExt;
  std::vector<std::string>& Used = Request.UsedMaterials;
  // A 3D Studio file names the texture of a material the library holds under the name first met,
  // and only while that texture is on: no other picture goes beside it.
  const auto Named = [&](const std::string& Name) {
    if (Ext != ".3ds") return true;
    const TGLLibMaterial* M = Library.LibMaterialByName(Name);
    return M != nullptr && M->Texture.Enabled();
  };
  // Each name once (without regard to ASCII case), as the texture names are looked up.
  std::unordered_set<std::string> Seen;
  const auto Use = [&](const std::string& Name) {
    if (!Name.empty() && Seen.insert(LowerAsciiText(Name)).second && Named(Name))
      Used.push_back(Name);
  };
  if (Ext == ".smd" || Ext == ".md2" || Ext == ".md3") {
    // Those of the mesh, collection or animation the user chose.
    for (const std::string& Name : ExportNamedMaterials(Ext)) Use(Name);
  } else {
    for (const TMeshA& Mesh : Doc.MeshA1)
      for (const TFaceA& Face : Mesh.FaceG) {
        Use(Face.Material);
        if (Native && !Mesh.Textr1[1].empty()) Use(Face.Material2);
      }
  }
  if (Native) {
    for (size_t i = 0; i < Used.size(); ++i)
      if (const TGLLibMaterial* M = Library.LibMaterialByName(Used[i]))
        for (const std::string& Name : M->CompanionMaterialNames()) Use(Name);
    if (SaveOptions.SaveUnusedMaterial)
      for (const auto& M : Library.Materials()) Use(M->Name);
  }
  Request.OldModelFile = SaveFileName;
  Request.NewModelFile = FileName;
  Request.PicturesEmbedded = Embedded;
  // 3D Studio files hold bare 8.3 names, Quake models skin names of a fixed slot.
  Request.BareNames = Request.ShortNames = Ext == ".3ds";
  if (Ext == ".md2" || Ext == ".md3") Request.MaxNameLength = kMD2SkinNameMaxLength;
  return Request;
}

bool TFileDispatch::WriteModelFile(const std::string& FileName, const std::string& Ext) {
  if (Ext == NativeExt) {
    TNativeSaveLoad Native(Doc);
    Native.Document = &Document;
    Native.OnMaterialFileNameNeeded = [this](const std::string& Name) {
      return MaterialFileName(Name);
    };
    TNativeSaveOptions Options = SaveOptions;
    Options.SkeletonOn = SkeletonOn();
    // The save has kept the file it replaces already.
    Options.MakeBackup = false;
    const bool Saved = Native.SaveModelFile(FileName, Options);
    LastMessages = Native.Messages;
    if (!Saved) {
      Fail(Native.ErrorText);
      return false;
    }
  } else {
    try {
      // A cancelled question ends the save with nothing written and nothing named.
      if (!WriteExchange(FileName, Ext)) return false;
    } catch (const std::exception& E) {
      Fail(NotSavedText(FileName, E));
      return false;
    }
  }
  return true;
}

bool TFileDispatch::Newdocument1Click() {
  if (!MayDiscardChanges(NewModelAction)) return false;
  Doc.DiscardMaterialChanges();
  ResetDocument("New document");
  TModelState& M = Doc.Model();
  // The colliders belong to the model that is gone (the vertex animations went with its
  // meshes; the morph collections stay).
  M.CollidersList.clear();

  TMeshA Mesh;
  Mesh.Name = "Mesh1";
  Mesh.Visible = true;
  Mesh.MeshType = mtMesh;
  Mesh.ProxyInd = -1;
  TFaceA Face;
  Face.Name = "Group1";
  Face.Visible = true;
  TGLMaterialLibrary& Materials = Doc.GLMaterialLibrary;
  if (Materials.Count() > 0) {
    Face.Material = Materials.Items(0).Name;
  } else {
    const std::string Name = UniqueMaterialName(&Materials, "material");
    Materials.Add(Name);
    Face.Material = Name;
  }
  Mesh.FaceG.push_back(std::move(Face));
  M.MeshA1.push_back(std::move(Mesh));
  M.MeshCur = 0;
  M.FaceCur = 0;
  // The bodies stay; their geoms lose the links to the meshes that went.
  std::string MeshNames;
  JoinMeshNames(M.MeshA1, "\r\n", MeshNames);
  SetPhysicsMeshNames(Doc.Physics, MeshNames);
  FHost.MeshNamesChanged(MeshNames);
  DocumentReplaced();
  return true;
}

bool TFileDispatch::New1Click() {
  if (!MayDiscardChanges(NewModelAction)) return false;
  Doc.DiscardMaterialChanges();
  ResetDocument("New");
  Doc.Reset();
  Doc.Physics.Clear();
  Doc.Physics.MeshNames.clear();
  // No face group is left to use a material; the first one stays as the one material.
  TGLMaterialLibrary& Materials = Doc.GLMaterialLibrary;
  while (Materials.Count() > 1) Materials.Delete(Materials.Count() - 1);
  if (Materials.Count() == 1) {
    TGLLibMaterial& Only = Materials.Items(0);
    Only.Name = "material1";
    Only.Texture.SetEnabled(false);
  }
  DocumentReplaced();
  return true;
}
