#pragma once

// File > Open, Add, Save as and the two New commands, without a window: the main window, the
// headless tool vxminfo and the tests all go through this one dispatch.
//
// The reader or writer is chosen by the file's extension, compared without regard to case:
// the native file through the mesh editor's save and load; the exchange formats are read
// through the engine's format registry as the format modules register them, and written by
// their own writers (3DS, OBJ with its material file, DirectX X). A format that is unknown, or
// whose reader or writer is not built yet, is refused with a message before anything changes.
//
// An open reads into a separate model and replaces the current one only when the whole read
// succeeded; a failed open or save leaves the model, its undo history, the file on disk, the
// caption and the recent-files list as they were, and reports why. Questions, messages, the
// caption, the recent-files list and the frame clocks go through the host; what the model's
// views must show anew is recorded on the document and emitted at the end of each command.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/texture_save_names.h"
#include "common/model_save.h"
#include "common/written_files.h"
#include "engine/material_library.h"
#include "engine/vector_file_side_data.h"
#include "meshedit/native_save_load.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "morph/md3_export.h"
#include "texture/material_file_names.h"

class TGLActor;
class TMsEdit;
class TUndoA;
class TUndoTx;

// A texture file that gave no picture while a model was read, and the material that names it.
struct TTextureMiss {
  std::string Material;
  std::string FileName;
  // The cache key of the placeholder picture the material got (0 for none): a material that
  // still shows it after the read lacks its texture, one with another picture got it another
  // way (embedded in the file).
  qint64 PlaceholderKey = 0;
};

// The lower-case extension of a file name with its dot (".vxm"); empty when it has none.
std::string FileExtensionLower(const std::string& FileName);
// The save dialog's proposed name when the file type FilterIndex (from 1) of the dialog's Filter
// is chosen: FileName with that type's extension when the type has one and FileName's own
// differs (A..Z compared without regard to case); FileName as it is otherwise, and an empty name
// stays empty.
std::string NameForSaveFilter(const std::string& FileName, std::string_view Filter,
                              int32_t FilterIndex);
// The window caption: Name + " - Vexmo 3D", or "Vexmo 3D" for an empty name.
std::string CaptionForModelName(const std::string& Name);

// A save waits for a lock through the host, which tells the user and lets them cancel, and tells
// the host each step it comes to.
class THostSave : public TSaveHost {
 public:
  explicit THostSave(TEditorHost& Host) : FHost(Host) {}
  bool KeepWaiting(const std::string& What, double Seconds) override {
    return FHost.KeepWaitingForSave(What, Seconds);
  }
  void WaitEnded() override { FHost.SaveWaitEnded(); }
  void SaveStep(TSaveStep Step) override { FHost.SaveStep(Step); }

 private:
  TEditorHost& FHost;
};

class TFileDispatch {
 public:
  TDocument& Doc;
  // The run's material-to-texture-file table; emptied for a new document and a model opened
  // in place of the current one. Points at the dispatch's own table unless the window shares one.
  TMatFileNames* TextureNames = &OwnTextureNames_;
  // The texture undo list, emptied with the table; may be null.
  TUndoTx* TextureUndo = nullptr;
  // What the program's saves wrote: the files beside a model that a save of it may replace,
  // reuse or remove (every other file is the user's). Points at the dispatch's own record, kept
  // in memory, unless the window or the headless tool give it the one of the user data folder.
  TWrittenFiles* WrittenFiles = &OwnWrittenFiles_;
  TDocumentData Document;
  TNativeSaveOptions SaveOptions;
  // The mesh editor, which empties the model with its lists, point markers and displays, and
  // copies the point markers back into the current mesh before a save; may be null.
  TMsEdit* MeshEditor = nullptr;
  // The file name without folder of the last opened or saved model; the caption shows it. Points
  // at the dispatch's own string unless the main window shares one.
  std::string* ModelName = &OwnModelName_;
  // The name the save dialog proposes next.
  std::string SaveFileName;
  // Why the last command failed; empty after a success.
  std::string LastError;
  // Warnings of the last native read or write.
  std::vector<std::string> LastMessages;
  // Texture files of the last opened model that gave no picture (missing or damaged), each
  // once; the user is told them in one message after the open.
  std::vector<std::string> LastMissedTextures;
  double LastLoadSeconds = 0;

  explicit TFileDispatch(TDocument& Document, TEditorHost& Host = NullEditorHost());
  ~TFileDispatch();
  TFileDispatch(const TFileDispatch&) = delete;
  TFileDispatch& operator=(const TFileDispatch&) = delete;

  // The undo history has taken the model from state From to state To (the host passes on
  // TEditorHost::UndoStateRestored): the undo or redo of a plug-in import gives back the
  // materials it replaced.
  void RestoreMaterials(uint64_t From, uint64_t To);

  // Whether a reader, a writer exists for the file's extension.
  bool CanOpen(const std::string& FileName) const;
  bool CanSave(const std::string& FileName) const;

  // Opens FileName in place of the model, or adds its meshes (Add). Extra is the text the
  // recent-files list keeps with the file. True when the model changed.
  bool OpenFile1(const std::string& FileName, bool Add, const std::string& Extra,
                 bool AddToHistory);
  // Saves the whole model by the file's extension. True when the file was written.
  bool SaveToFile(const std::string& FileName);
  // How a save of a model file through this dispatch waits for its locks (through the host).
  TModelSave::TOptions ModelSaveOptions(bool MakeBackup);

  // What the texture names of a save to FileName are chosen from (texture_save_names.h): the
  // materials the file names (the face groups' first layer; for the native file also their
  // second layer and the materials those draw with; for 3DS only those whose texture is on),
  // the names recorded beside the model's last file, and the names the file's format holds
  // (bare 8.3 names for 3DS). Embedded: the file carries the pictures itself.
  TTextureSaveRequest TextureSaveRequest(const std::string& FileName, bool Embedded) const;

  // A command that replaces the material library (the plug-in import), which the model's undo
  // history does not hold, keeps the library and the texture-name table right before its undo
  // point and once more when done: the undo of that command puts the first back, its redo the
  // second.
  void KeepMaterialsBefore();
  void KeepMaterialsAfter();

  // "New model": one mesh "Mesh1" with one face group "Group1" and a material. False when the
  // user kept a model with unsaved changes.
  bool Newdocument1Click();
  // "New ( clear all )": no meshes, no skeleton, no colliders, physics, morph data or picture.
  bool New1Click();

  // Skeletal and morph-animated formats (file_dispatch_skeletal.cpp).
  // "Add many animations from file ...": the skeletal animations of the ANI files and the
  // animation-only SMD files among Files (taken in sorted order) are appended to the bone
  // animations under one undo point; other files are passed over. What the readers reported is
  // left in LastMessages. Returns the number added.
  int32_t AddAnimationFiles(std::vector<std::string> Files);
  // What the SMD save writes: 0 the model in its first frame, k the k-th bone animation
  // without meshes; kept between saves.
  int32_t SmdExportChoice = 0;
  // The face group the MD2 save exports (the face group count: all of them); kept between saves.
  int32_t MD2FaceGroupChoice = 0;
  // The body part last chosen for a Quake III "upper.md3" (0 torso, 1 legs, 2 without
  // animations); kept for the run.
  int32_t Q3BodyPartChoice = 0;

 private:
  void Fail(const std::string& Message);
  // A message of the save under way, shown once it has ended (at once outside a save).
  void SaveMessage(const std::string& Text);
  // The save of the model file, holding it (SaveToFile's work between its questions and its
  // messages): FileName as the user gave it, Target the file written (links followed).
  bool SaveHeld(const std::string& FileName, const std::string& Target, const std::string& Ext);
  void Status(int32_t Panel, const std::string& Text) { FHost.StatusText(Panel, Text); }
  void SyncronizePointsToMesh();
  // The views show the model anew (after an open, an add or a New).
  void ModelReplaced();
  void SetCaption();
  bool SkeletonOn() const;
  // The model a read builds on: a copy of the current one when adding, else an empty one.
  TModelState WorkModel(bool Add) const;
  void ReadNative(const std::string& FileName, bool Add);
  // AnimationCfg: the animation configuration an MD3 model is opened with; on return the one
  // used (empty when none).
  void ReadRegistry(const std::string& FileName, bool Add, std::string& AnimationCfg);
  // A Quake 1 model as one more mesh with its skins and one morph collection.
  void ReadMdl(const std::string& FileName, bool Add);
  void ReadSkeletal(const std::string& FileName, bool Add);
  // A Quake 1 map as one more mesh, its entity text into the info text.
  void ReadBsp(const std::string& FileName, bool Add);
  // What a reader reported and went on: kept for the window to show, with a beep.
  void NoteReaderMessages(const std::vector<std::string>& Messages, int32_t Beeps);
  void AppendFileExtras(const std::string& FileName, const TVectorFileSideData& Side);
  bool WriteSmd(const std::string& FileName);
  // Quake II and III models of the morph data (file_dispatch_quake_export.cpp); false when the
  // user cancelled a question or the export refused with a message (nothing written).
  bool WriteMD2(const std::string& FileName);
  bool WriteMD3(const std::string& FileName);
  void BeforeModelChange(bool Add, const char* UndoCaption);
  // Whether a model with unsaved changes may go; Action names what replaces it.
  bool MayDiscardChanges(const std::string& Action);
  // Every command that replaces the whole model (the New commands, an open in place of the
  // model) goes through these two. ResetDocument empties the model and what belongs to it (its
  // lists and markers, name, info text, picture, texture undo list); a New keeps the undo
  // history with one point of UndoCaption, so that Undo brings the old model back, and empties
  // the texture-name table; an open (UndoCaption null) starts a new history and has filled the
  // table already. DocumentReplaced sets the caption, refreshes the views and counts the new
  // model as unmodified.
  void ResetDocument(const char* UndoCaption);
  void DocumentReplaced();
  std::string MaterialFileName(const std::string& MaterialName) const;
  // The extra data of a Quake model names its skins as they were read; a save that gives a
  // picture another name (a changed picture written anew, a copy numbered or cut to fit) writes
  // that name there too, so that the skin comes back. Skin itself when the save kept its name.
  std::string SavedSkinName(const std::string& Skin) const;
  void KeepNamesOfKeptMaterials(const std::vector<TMaterialFileNameRecord>& Before);
  // After a save into a file that holds the names in a form of its own: each material whose
  // name the file holds in another form keeps the run's name and picture file.
  void KeepModelTextureNames(TTextureSaveNames& Saved) const;
  void ReportMissedTextures(const std::vector<TTextureMiss>& Missed);
  // Writes the model file by its extension; false, with the reason told, when nothing was
  // saved.
  bool WriteModelFile(const std::string& FileName, const std::string& Ext);
  // Writes an exchange format; false when the user cancelled a question (nothing written).
  bool WriteExchange(const std::string& FileName, const std::string& Ext);
  // The material file of an OBJ export to ObjFile (into ObjMtlFile_), chosen before anything is
  // written: the name the user gives, without blanks. A file of that name is replaced only when
  // the OBJ file being replaced names it, when the record shows it as written for ObjFile, or
  // when the user allows it; else the materials go to a free name beside it. False when the
  // user cancelled.
  bool ChooseObjMaterialFile(const std::string& ObjFile);
  // The questions of an SMD, MD2 or MD3 export (into ExportAnswers_), asked before the save
  // places any picture, so that it places those the file names and no other. False when the
  // user cancelled or the export was refused with a message (nothing written).
  bool AskExportQuestions(const std::string& FileName, const std::string& Ext);
  // The materials whose texture files the SMD, MD2 or MD3 file of ExportAnswers_ names.
  std::vector<std::string> ExportNamedMaterials(const std::string& Ext) const;

  // The materials kept with a model state.
  struct TKeptMaterials {
    uint64_t StateId = 0;
    std::shared_ptr<TGLMaterialLibrary> Library;
    std::vector<TMaterialFileNameRecord> Names;
  };
  TKeptMaterials KeepMaterials() const;
  // Each command's materials before and after it.
  std::vector<std::pair<TKeptMaterials, TKeptMaterials>> FKeptMaterials;
  TEditorHost& FHost;
  std::string OwnModelName_;
  TMatFileNames OwnTextureNames_;
  // The texture-name table as it was when the document was last marked clean: a discarded
  // model's materials take their names back with their pictures.
  std::vector<TMaterialFileNameRecord> FCleanTextureNames;
  // While a save writes: each picture name it changed, as read and as written.
  std::vector<std::pair<std::string, std::string>> SaveRenamed_;
  TWrittenFiles OwnWrittenFiles_;
  // While a save writes: the material file of an OBJ file, and what was said about its name.
  std::string ObjMtlFile_;
  std::string ObjMtlMessage_;
  // What was at the material file's name when the save chose to replace it; nullopt when only a
  // file of the OBJ file's exports is to be replaced.
  std::optional<TFileStamp> ObjMtlWas_;
  // The user allowed ObjMtlWas_ to be replaced.
  bool ObjMtlConfirmed_ = false;
  // While a save writes: the answers of its export's questions. MD2: the mesh, its face group
  // (the group count: all of them) and the extra-data block whose skins are written (-1: none);
  // SMD: 0 the model in its first frame, k the k-th bone animation without meshes.
  struct TExportAnswers {
    int32_t MD2Mesh = 0;
    int32_t MD2FaceGroup = 0;
    int32_t MD2Block = -1;
    TMD3ExportChoice MD3;
    int32_t Smd = 0;
  };
  TExportAnswers ExportAnswers_;
  // While a save writes: the files beside the model file it replaced (an OBJ file's material
  // file), for what it says once it ended.
  std::vector<std::string> ReplacedBeside_;
  // While a native save writes: the numbered backup it keeps of the file it replaces.
  std::string BackupFile_;
  // While a save writes: the save of the model file, which decides what it may replace.
  TModelSave* Saving_ = nullptr;
  // While a save writes: its messages (true: an error), shown once it has ended.
  bool FHoldingMessages_ = false;
  std::vector<std::pair<bool, std::string>> FHeldMessages_;
  THostSave FSaveHost{FHost};
};

// An actor with a skeleton into the model as the skeletal imports do: meshes with bone weights,
// the bone list rebuilt (unless adding to a model that has bones), the actor's animations
// appended with mode 2 and the actor's frame interval.
void ActorToSkeletalModel(const TGLActor& Actor, TModelState& Model, bool Add);

// Puts every triangle of the meshes from First on into smoothing group 1 only.
void SmoothNewMeshesGroup1(TMeshAs& Meshes, int32_t First);
