// The file dispatch's roads for skeletal and morph-animated models: SMD files opened as a skinned
// model, added as meshes or as bone animations, the "Add many animations" command, the SMD save
// of the model or of one bone animation, and the extras that MD2 and MD3 files leave in the
// model's info text.

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "app/file_dispatch.h"
#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "common/engine_mesh_conversion.h"
#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/message_text.h"
#include "engine/vector_file.h"
#include "model/undo_history.h"
#include "morph/md2_export.h"
#include "morph/md3_export.h"
#include "skeleton/skel_list.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/model_to_engine.h"

namespace {

// A read animation is named by its file name alone, whatever folder it came from.
void StripAnimationFolders(TGLActor& Actor, int32_t From) {
  for (int32_t i = std::max(From, 0); i < Actor.Animations.Count(); ++i) {
    std::string& name = Actor.Animations[i]->Name;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
  }
}

double SkeletalSecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Whether File adds bone animations to a model: an ANI file, or an SMD file holding animation
// only.
bool IsAnimationFile(const std::string& File) {
  const std::string Ext = FileExtensionLower(File);
  return Ext == ".ani" || (Ext == ".smd" && IsSMDAnimationOnly(File));
}

// The entries of List in the order of the bones whose numbers in the file FileNumbers gives; a
// number the list does not hold gives a zero entry. Lists of another length stay.
template <typename TList>
void TakeEntriesToBones(TList& List, const std::vector<int32_t>& FileNumbers) {
  if (List.Count() != static_cast<int32_t>(FileNumbers.size())) return;
  const auto read = List.Data;
  for (size_t i = 0; i < FileNumbers.size(); ++i)
    List.Data[i] = static_cast<size_t>(FileNumbers[i]) < read.size()
                       ? read[static_cast<size_t>(FileNumbers[i])]
                       : typename decltype(read)::value_type{};
}

// An ANI file names the bones by their numbers in the CIR file. When the model's bones were
// renumbered since, each keeps that number in Ind: the frames read from First on take each
// bone's pose from its number in the file.
void AniFramesToRenumberedBones(TSkeletonFrameList& Frames, int32_t First,
                                const std::vector<int32_t>& FileNumbers) {
  if (FileNumbers.empty()) return;
  for (int32_t f = std::max(First, 0); f < Frames.Count(); ++f) {
    TSkeletonFrame& Frame = Frames[f];
    TakeEntriesToBones(Frame.Position, FileNumbers);
    TakeEntriesToBones(Frame.Rotation, FileNumbers);
    TakeEntriesToBones(Frame.Quaternion, FileNumbers);
  }
}

// The animation files among Files into the model's bone animations, through an actor built from
// the model; the count added. Work must have bones. New animations take 100 ms a frame, or the
// interval of the ANI file when the last file taken was one; what the readers report is added
// to Messages.
int32_t AddSmdAnimations(TModelState& Work, TGLMaterialLibrary& Library,
                         const std::vector<std::string>& Files,
                         const std::function<void(int32_t, const std::string&)>& Progress,
                         std::vector<std::string>& Messages, int32_t& Beeps) {
  TGLActor Actor;
  Actor.MaterialLibrary = &Library;
  ModelToEngineMesh(Work.MeshA1, Actor, Work.SkelBones, Work.SkelAnims, false, false);
  const int32_t Before = Actor.Animations.Count();
  int32_t Added = 0;
  int32_t Interval = 100;
  const std::vector<int32_t> FileNumbers = RenumberedFrom(Work.SkelBones);
  for (const std::string& File : Files) {
    if (IsAnimationFile(File)) {
      const int32_t FirstFrame = Actor.Skeleton.Frames.Count();
      const TVectorFileSideData Side = LoadVectorFile(&Actor, File);
      Messages.insert(Messages.end(), Side.Messages.begin(), Side.Messages.end());
      Beeps += Side.Beeps;
      const bool Ani = FileExtensionLower(File) == ".ani";
      if (Ani) AniFramesToRenumberedBones(Actor.Skeleton.Frames, FirstFrame, FileNumbers);
      Interval = Ani && Side.AniFrameInterval > 0 ? Side.AniFrameInterval : 100;
      ++Added;
    }
    if (Progress) Progress(Added, File);
  }
  if (Added == 0) return 0;
  StripAnimationFolders(Actor, Before);
  const size_t Old = Work.SkelAnims.size();
  AnimationsFromMesh(Work.SkelAnims, Actor, true);
  for (size_t i = Old; i < Work.SkelAnims.size(); ++i) {
    Work.SkelAnims[i].Mode = 2;
    Work.SkelAnims[i].Interval = Interval;
  }
  return Added;
}

}  // namespace

void ActorToSkeletalModel(const TGLActor& Actor, TModelState& Model, bool Add) {
  const size_t OldAnims = Model.SkelAnims.size();
  if (!Add || Model.SkelBones.empty()) {
    Model.SkelBones.clear();
    if (!Add) {
      Model.SkelAnims.clear();
      Model.CurAnim = Model.CurFrame = 0;
    }
  }
  const size_t FirstMesh = Add ? Model.MeshA1.size() : 0;
  ActorSkeletonToModel(Actor, Model.MeshA1, Model.SkelBones, Model.SkelAnims, Add);
  // One full-weight bone per point is what the points' own bone numbers say already: such a
  // mesh keeps no weight list, as the native file keeps it.
  for (size_t m = FirstMesh; m < Model.MeshA1.size(); ++m) {
    TVertexBoneWeightAss& Layers = Model.MeshA1[m].BoneWeights;
    if (Layers.size() == 1 &&
        std::all_of(Layers[0].begin(), Layers[0].end(),
                    [](const TVertexBoneWeightA& W) { return W.Weight == 1.0f; }))
      Layers.clear();
  }
  for (size_t i = Add ? OldAnims : 0; i < Model.SkelAnims.size(); ++i) {
    Model.SkelAnims[i].Mode = 2;
    Model.SkelAnims[i].Interval = Actor.Interval > 0 ? Actor.Interval : 100;
  }
}

void TFileDispatch::ReadSkeletal(const std::string& FileName, bool Add) {
  TReadMaterials Materials(Doc.GLMaterialLibrary, Add);
  TGLMaterialLibrary& Library = Materials.Library;
  TModelState Work = WorkModel(Add);
  const int32_t First = static_cast<int32_t>(Work.MeshA1.size());
  std::string Log;
  const bool Animation = Add && IsAnimationFile(FileName);
  std::vector<std::string> Messages;
  int32_t Beeps = 0;
  if (!Add) {
    TGLActor Actor;
    Actor.MaterialLibrary = &Library;
    const TVectorFileSideData Side = LoadVectorFile(&Actor, FileName);
    Messages = Side.Messages;
    Beeps = Side.Beeps;
    StripAnimationFolders(Actor, Actor.Animations.Count() - 1);
    ConvertMeshToFaceGroups(Actor, true, false, false, Log);
    ActorToSkeletalModel(Actor, Work, false);
  } else if (Animation) {
    if (Work.SkelBones.empty() || Work.MeshA1.empty())
      throw std::runtime_error(
          "The file holds an animation only; the model has no skeleton to "
          "play it. Open the model's SMD or CIR file first.");
    AddSmdAnimations(Work, Library, {FileName}, nullptr, Messages, Beeps);
  } else {
    TGLFreeForm Form;
    Form.MaterialLibrary = &Library;
    const TVectorFileSideData Side = LoadVectorFile(&Form, FileName);
    Messages = Side.Messages;
    Beeps = Side.Beeps;
    ConvertMeshToFaceGroups(Form, true, false, false, Log);
    ActorMorphToModel(Form, Work.MeshA1, TSmooth3DsMeshs{}, true, Work.MorphCols);
  }
  NoteReaderMessages(Messages, Beeps);
  SmoothNewMeshesGroup1(Work.MeshA1, First);

  BeforeModelChange(Add, Animation ? "Add animations" : "Add from file");
  Materials.PutInto(Doc.GLMaterialLibrary);
  Doc.Model() = std::move(Work);
  if (!Add) FHost.SetSkeletonEnabled(true);
  SaveFileName = FileName;
  *ModelName = FileNameWithoutFolder(FileName);
}

int32_t TFileDispatch::AddAnimationFiles(std::vector<std::string> Files) {
  LastError.clear();
  if (Files.empty()) {
    FHost.Beep();
    return 0;
  }
  std::sort(Files.begin(), Files.end());
  const auto Start = std::chrono::steady_clock::now();
  TModelState Work = Doc.Model();
  TGLMaterialLibrary Library;
  CopyMaterialLibrary(Library, Doc.GLMaterialLibrary);
  int32_t Added = 0;
  LastMessages.clear();
  std::vector<std::string> Messages;
  int32_t Beeps = 0;
  FHost.BeginLongOperation();
  try {
    if (Work.SkelBones.empty() || Work.MeshA1.empty())
      throw std::runtime_error("The model has no skeleton to add animations to.");
    Added = AddSmdAnimations(
        Work, Library, Files,
        [&](int32_t Count, const std::string& File) {
          Status(3, std::to_string(Count) + " animations added. Loaing time: " +
                        FormatFloatArg("%.3f", SkeletalSecondsSince(Start)) + " sec. Current: '" +
                        FileNameWithoutFolder(File) + "'");
        },
        Messages, Beeps);
  } catch (const std::exception& E) {
    FHost.EndLongOperation();
    Fail("Error! No animation was added. " + ExceptionText(E));
    return 0;
  }
  FHost.EndLongOperation();
  NoteReaderMessages(Messages, Beeps);
  if (Added > 0) {
    Doc.Undo.AddUndoPoint("Added " + std::to_string(Added) + " animations");
    Doc.Model().SkelAnims = std::move(Work.SkelAnims);
    Doc.Mark(TChange::Animation);
    Doc.EmitChanges();
  }
  Status(3, "Added " + std::to_string(Added) + " animations from " + std::to_string(Files.size()) +
                ". Loaing time: " + FormatFloatArg("%.3f", SkeletalSecondsSince(Start)) + " sec.");
  return Added;
}

bool TFileDispatch::WriteSmd(const std::string& FileName) {
  const bool SkeletonIsOn = SkeletonOn();
  // Asked before the save placed any picture (AskExportQuestions).
  const int32_t Choice = ExportAnswers_.Smd;
  // Without the skeleton the model goes out bound to one bone in one frame.
  TSkelBones Bones;
  TSkelAnims Anims;
  if (SkeletonIsOn) {
    Bones = Doc.SkelBones;
    Anims = Doc.SkelAnims;
  }
  TSkelListA Temp(Bones, Anims);
  Temp.EnsureBone();
  Temp.EnsureAnimation();

  TGLMaterialLibrary& Materials = Doc.GLMaterialLibrary;
  TGLActor Actor;
  Actor.MaterialLibrary = &Materials;
  ModelToEngineMesh(Doc.MeshA1, Actor, Bones, Anims, SaveOptions.NormalizeBonesWeight,
                    !FHost.FlatShaded());
  TSkeletonFrameList& Frames = Actor.Skeleton.Frames;
  const auto keepFrames = [&Frames](int32_t Start, int32_t End) {
    for (int32_t f = Frames.Count() - 1; f >= 0; --f)
      if (f < Start || f > End) Frames.Delete(f);
  };
  if (Choice > 0 && Choice - 1 < Actor.Animations.Count()) {
    Actor.MeshObjects.Clear();
    const TActorAnimation* Chosen = Actor.Animations[Choice - 1];
    const int32_t Start = Chosen->StartFrame(), End = Chosen->EndFrame();
    for (int32_t a = Actor.Animations.Count() - 1; a >= 0; --a)
      if (a != Choice - 1) Actor.Animations.Delete(a);
    keepFrames(Start, End);
  } else {
    while (Actor.Animations.Count() > 1) Actor.Animations.Delete(Actor.Animations.Count() - 1);
    keepFrames(0, 0);
    if (!Actor.Animations.Empty() && !Frames.Empty()) {
      Actor.Animations[0]->SetStartFrame(0);
      Actor.Animations[0]->SetEndFrame(0);
    }
  }
  // The file names texture files, not materials.
  for (const auto& Object : Actor.MeshObjects)
    for (const auto& Group : Object->FaceGroups) {
      const std::string File = MaterialFileName(Group->MaterialName);
      Group->MaterialName = File.empty() ? std::string("null.bmp") : File;
    }
  SaveVectorFile(&Actor, FileName);
  return true;
}

void TFileDispatch::AppendFileExtras(const std::string& FileName, const TVectorFileSideData& Side) {
  const std::string Name = FileNameWithoutFolder(FileName);
  AppendMD2ExtraData(Document.InfoText, Name, Side.MD2Skins, Side.MD2GLCommandsText);
  AppendMD3ExtraData(Document.InfoText, Name, Side.MD3HeaderFileName, Side.MD3ShaderList);
}
