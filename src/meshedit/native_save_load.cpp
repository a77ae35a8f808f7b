#include "meshedit/native_save_load.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <utility>

#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "common/model_save.h"
#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/message_text.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/proxy_list.h"
#include "model/collider_lists.h"
#include "model/mesh_merging.h"
#include "morph/morph_records.h"
#include "morph/scenarios.h"
#include "vxmfile/collider_chunk.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/model_to_engine.h"

namespace {

// The side data of a save, gathered from the model as the file stores it. The physics and the
// colliders are saved whenever the model holds them (the colliders need the skeleton, which
// carries them in the file).
TVXMFileData GatherSideData(TDocument& D, const TDocumentData& Doc, bool SkeletonOn) {
  TModelState& M = D;
  TVXMFileData Data;
  GetModelGroupsEx(M.MeshA1, Data.Groups);
  GetModelSmoothBits(M.MeshA1, Data.Smoothing);
  // The file stores a proxy's source by index, so the indices are brought up to date first.
  for (size_t i = 0; i < M.MeshA1.size(); ++i) {
    TMeshA& Mesh = M.MeshA1[i];
    if (Mesh.MeshType != mtProxy || Mesh.Proxies.Items.empty()) continue;
    ResolveProxyMeshIndices(M.MeshA1, Mesh.Proxies);
    TProxyListA List;
    CopyProxyList(List, Mesh.Proxies);
    List.MeshIndex = static_cast<int32_t>(i);
    Data.Proxies.push_back(std::move(List));
  }
  if (SkeletonOn) Data.AnimExtras = GetAnimExDatas(M.SkelAnims);
  Data.Info = Doc.InfoText;
  Data.Schemes = Doc.LightSchemes;
  Data.Picture = Doc.Picture;
  Data.Scenarios = M.Scenarios;
  PrepareMorphDataForWriting(M.MeshA1, M.MorphCols);
  Data.MorphCols = M.MorphCols;
  Data.Physics.Bodies = D.Physics.Bodies;
  Data.Physics.Joints = D.Physics.Joints;
  // Links are stored as indexes of the meshes as they are now.
  JoinMeshNames(M.MeshA1, "\r\n", Data.Physics.MeshNames);
  if (SkeletonOn) {
    ResolveColliderBones(M.CollidersList, M.SkelBones);
    Data.Colliders = M.CollidersList;
  }
  return Data;
}

// Lends the meshes' vertex animations to the file data for one save (they may be large) and
// gives them back however the save ends.
class TLentVertexAnims {
 public:
  TLentVertexAnims(TMeshAs& Meshes, TMAinmNs& Entries) : FMeshes(Meshes), FEntries(Entries) {
    for (size_t i = 0; i < Meshes.size(); ++i) {
      TMeshA& Mesh = Meshes[i];
      if (!Mesh.VertexAnim || Mesh.MAnims.empty()) continue;
      TMAnimN& Entry = Entries.emplace_back();
      Entry.Name = Mesh.MorphName;
      Entry.Count = static_cast<int32_t>(i);
      Entry.Anims = std::move(Mesh.MAnims);
    }
  }
  ~TLentVertexAnims() {
    for (TMAnimN& Entry : FEntries)
      FMeshes[static_cast<size_t>(Entry.Count)].MAnims = std::move(Entry.Anims);
  }
  TLentVertexAnims(const TLentVertexAnims&) = delete;
  TLentVertexAnims& operator=(const TLentVertexAnims&) = delete;

 private:
  TMeshAs& FMeshes;
  TMAinmNs& FEntries;
};

}  // namespace

void CopyMaterialLibrary(TGLMaterialLibrary& Target, const TGLMaterialLibrary& Source) {
  Target.TexturePaths = Source.TexturePaths;
  Target.OnTextureNeeded = Source.OnTextureNeeded;
  Target.OnTextureMissed = Source.OnTextureMissed;
  Target.Clear();
  // The shaders stay shared and keep pointing at Source's library.
  for (const auto& From : Source.Materials()) *Target.Add(From->Name) = *From;
}

void AdoptMaterials(TGLMaterialLibrary& Target, const TGLMaterialLibrary& Source) {
  for (int32_t i = 0; i < Source.Count(); ++i) {
    const TGLLibMaterial& From = Source.Items(i);
    TGLLibMaterial* To = i < Target.Count() ? &Target.Items(i) : Target.Add(From.Name);
    *To = From;
    if (auto* Bump = To->BumpShader()) Bump->MaterialLibrary = &Target;
  }
}

TReadMaterials::TReadMaterials(const TGLMaterialLibrary& Model, bool Adding) : FAdding(Adding) {
  CopyMaterialLibrary(Library, Model);
  for (int32_t i = 0; i < Model.Count(); ++i) FFrom.push_back(i);
  if (Adding) return;
  for (int32_t i = Library.Count() - 1; i >= 0; --i)
    if (!Library.Items(i).FromLibraryFile) {
      Library.Delete(i);
      FFrom.erase(FFrom.begin() + i);
    }
}

void TReadMaterials::PutInto(TGLMaterialLibrary& Model) const {
  std::vector<bool> Placed(static_cast<size_t>(Model.Count()), false);
  for (const int32_t i : FFrom) Placed[static_cast<size_t>(i)] = true;
  for (int32_t i = 0; i < Library.Count(); ++i) {
    const TGLLibMaterial& From = Library.Items(i);
    TGLLibMaterial* To = nullptr;
    if (static_cast<size_t>(i) < FFrom.size()) {
      To = &Model.Items(FFrom[static_cast<size_t>(i)]);
    } else if (!FAdding) {
      for (int32_t k = 0; !To && k < static_cast<int32_t>(Placed.size()); ++k) {
        TGLLibMaterial& Old = Model.Items(k);
        if (!Placed[static_cast<size_t>(k)] && !Old.FromLibraryFile && Old.Name == From.Name) {
          Placed[static_cast<size_t>(k)] = true;
          To = &Old;
        }
      }
    }
    if (!To) To = Model.Add(From.Name);
    *To = From;
    if (auto* Bump = To->BumpShader()) Bump->MaterialLibrary = &Model;
  }
}

bool TNativeSaveLoad::SaveModelFile(const std::string& FileName,
                                    const TNativeSaveOptions& Options) {
  ErrorText.clear();
  Messages.clear();
  if (!Document) {
    ErrorText = "Error! No document to save.";
    return false;
  }
  try {
    TModelState& M = FDoc;
    TVXMFileData Data = GatherSideData(FDoc, *Document, Options.SkeletonOn);
    const TLentVertexAnims Lent(M.MeshA1, Data.VertexAnims);

    TGLActor Actor;
    TGLFreeForm FreeForm;
    TGLBaseMesh* Carrier = &FreeForm;
    if (Options.SkeletonOn) {
      ModelToLightMapSkeletonMeshes(M.MeshA1, Actor, M.SkelBones, M.SkelAnims,
                                    Options.NormalizeBonesWeight, Options.SaveNormals);
      Carrier = &Actor;
    } else {
      ModelToLightMapMeshes(M.MeshA1, FreeForm, Options.FlatShaded, Options.SaveNormals);
    }
    Carrier->MaterialLibrary = &FDoc.GLMaterialLibrary;

    TVXMSave2 Codec;
    Codec.OnMaterialFileNameNeeded = OnMaterialFileNameNeeded;
    TVXMSaveOptions FileOptions;
    FileOptions.SaveNormals = Options.SaveNormals;
    FileOptions.SkeletonOn = Options.SkeletonOn;
    FileOptions.SaveUnusedMaterials = Options.SaveUnusedMaterial;
    FileOptions.SaveSmoothGroups = Options.SaveSmoothGroups;
    FileOptions.SaveTextures = Options.SaveTextures;
    // The whole file is built before anything on disk changes.
    TBinaryWriter Bytes;
    const bool Built = Codec.SaveToStream(Bytes, Carrier, Data, FileOptions);
    Messages = Codec.Messages;
    // The file keeps colliders inside the skeleton they hang on.
    if (!Options.SkeletonOn && !M.CollidersList.empty())
      AddChunkMessage(&Messages, "CLL1", "The colliders were not saved: the model has no bones");
    if (!Built) {
      ErrorText = "Error! The file '" + FileName + "' was not saved. " + Codec.ErrorText;
      return false;
    }

    Bytes.SaveToFile(FileName);
    return true;
  } catch (const TNamesChanged&) {
    // The save of the model file writes it again.
    throw;
  } catch (const std::exception& E) {
    ErrorText = "Error! The file '" + FileName + "' was not saved. " + ExceptionText(E);
  } catch (...) {
    ErrorText = "Error! The file '" + FileName + "' was not saved.";
  }
  return false;
}

int32_t ApplyLoadedVertexAnims(const TMAinmNs& Anims, TMeshAs& Meshes, int32_t Base,
                               TEditorHost& Host) {
  int32_t Skipped = 0;
  for (const TMAnimN& Entry : Anims) {
    const int64_t Target = static_cast<int64_t>(Entry.Count) + Base;
    bool Valid = Entry.Count >= 0 && Target >= 0 && Target < static_cast<int64_t>(Meshes.size());
    if (Valid) {
      const size_t Points = Meshes[static_cast<size_t>(Target)].Points.size();
      for (const TMAnim& Anim : Entry.Anims)
        for (const TMFrame& Frame : Anim)
          if (Frame.size() != Points) Valid = false;
    }
    if (!Valid) {
      ++Skipped;
      continue;
    }
    TMeshA& Mesh = Meshes[static_cast<size_t>(Target)];
    Mesh.VertexAnim = true;
    Mesh.MorphName = Entry.Name;
    Mesh.MAnims = Entry.Anims;
  }
  if (Skipped > 0) {
    Host.Beep();
    Host.ShowMessage("Error loadimg morph animations.");
  }
  return Skipped;
}

void ApplyLoadedProxies(const TProxyListAs& Proxies, TMeshAs& Meshes, int32_t Base,
                        int32_t ReadCount) {
  for (const TProxyListA& List : Proxies) {
    if (List.MeshIndex < 0 || List.MeshIndex >= ReadCount || List.Items.empty()) continue;
    const int64_t Target = static_cast<int64_t>(List.MeshIndex) + Base;
    if (Target >= static_cast<int64_t>(Meshes.size())) continue;
    TMeshA& Mesh = Meshes[static_cast<size_t>(Target)];
    CopyProxyList(Mesh.Proxies, List);
    for (TProxyItem& Item : Mesh.Proxies.Items) {
      // A negative index means "no source mesh" and stays so.
      if (Item.MeshIndex >= 0) Item.MeshIndex += Base;
    }
    ProxyMeshNamesFromIndices(Meshes, Mesh.Proxies);
    Mesh.MeshType = mtProxy;
  }
}

void MakeLoadedMeshNamesUnique(TMeshAs& Meshes, int32_t First) {
  for (size_t i = static_cast<size_t>(std::max(First, 0)); i < Meshes.size(); ++i) {
    const int32_t Earlier = FindMeshByName(Meshes, Meshes[i].Name);
    if (Earlier >= 0 && static_cast<size_t>(Earlier) < i)
      MakeUniqueMeshName(Meshes, "Mesh", Meshes[i].Name);
  }
}

void TNativeSaveLoad::LoadModelFileIntoEditors(const std::string& FileName, bool Adding) {
  Messages.clear();
  ErrorText.clear();
  SkeletonLoaded = false;
  if (!Document) throw ENativeLoadError("Error! No document to load into.");

  // Everything is read into copies; the document changes only at the end.
  TReadMaterials Materials(FDoc.GLMaterialLibrary, Adding);
  TGLActor Carrier;
  Carrier.MaterialLibrary = &Materials.Library;
  TVXMFileData Data;
  if (Adding) Data.Picture = Document->Picture;
  TVXMSave2 Codec;
  const bool Read = Codec.LoadFromFile(FileName, &Carrier, Data, Adding);
  Messages = Codec.Messages;
  if (!Read) {
    ErrorText = Codec.ErrorText;
    throw ENativeLoadError("Error! Cannot open the file '" + FileName + "'. " + Codec.ErrorText);
  }

  TModelState Work;
  if (Adding) {
    Work = FDoc.Model();
  } else {
    Work.TextureCur = FDoc.TextureCur;
  }
  const int32_t Base = static_cast<int32_t>(Work.MeshA1.size());
  const int32_t OldAnims = static_cast<int32_t>(Work.SkelAnims.size());
  try {
    std::string Log;
    ConvertMeshToFaceGroups(Carrier, true, false, false, Log);
    // Adding keeps the model's skeleton when it has one; the conversion then keeps its bones.
    NativeActorToModel(Carrier, Work.MeshA1, Work.SkelBones, Work.SkelAnims, Adding);
  } catch (const std::exception& E) {
    throw ENativeLoadError("Error! Cannot open the file '" + FileName + "'. " + ExceptionText(E));
  }
  const int32_t ReadCount = static_cast<int32_t>(Work.MeshA1.size()) - Base;
  Work.CurAnim = 0;
  Work.CurFrame = 0;

  // Every bone animation the file added takes its stored interval and mode.
  for (size_t i = static_cast<size_t>(OldAnims); i < Work.SkelAnims.size(); ++i) {
    const TVXMAnimExData1 Extra = AnimExDataAt(Data.AnimExtras, i - static_cast<size_t>(OldAnims));
    Work.SkelAnims[i].Mode = Extra.Mode;
    Work.SkelAnims[i].Interval = Extra.Interval > 0 ? Extra.Interval : 100;
  }

  ApplyLoadedProxies(Data.Proxies, Work.MeshA1, Base, ReadCount);
  SetModelGroupsEx(Data.Groups, Work.MeshA1, Base);
  // Triangles without stored smoothing bits are in group 1.
  for (size_t i = static_cast<size_t>(Base); i < Work.MeshA1.size(); ++i)
    for (TFaceA& Face : Work.MeshA1[i].FaceG)
      for (TTrigA& Trig : Face.FgTrig) Trig.SmoothGroups = 1;
  SetModelSmoothBits(Data.Smoothing, Work.MeshA1, Base);
  MakeLoadedMeshNamesUnique(Work.MeshA1, Base);

  // The vertex animations go on their meshes; the file's collections then join the model's,
  // renamed where a name is taken (the meshes and scenarios of the file follow), and the
  // frames are brought into step with the collections.
  ApplyLoadedVertexAnims(Data.VertexAnims, Work.MeshA1, Base, *Host);
  if (Adding) {
    AppendLoadedMorphCols(Work.MorphCols, Data.MorphCols, Work.MeshA1, static_cast<size_t>(Base),
                          Data.Scenarios);
  } else {
    Work.MorphCols = std::move(Data.MorphCols);
  }
  CheckMorphColBones(Work.MorphCols);
  CheckMeshVertexAnims(Work.MeshA1, Work.MorphCols);

  // The file's scenarios follow the model's (their collection names already follow the
  // collections renamed above); a name that an earlier scenario bears is changed, so the
  // model's own scenarios keep theirs.
  Work.Scenarios.insert(Work.Scenarios.end(), Data.Scenarios.begin(), Data.Scenarios.end());
  MakeScenarioNamesUnique(Work.Scenarios);

  // The read succeeded: the document takes what was read.
  if (BeforeModelChange) BeforeModelChange();
  TDocumentData& Doc = *Document;
  if (!Data.Schemes.empty()) {
    if (!Adding) Doc.LightSchemes.clear();
    Doc.LightSchemes.insert(Doc.LightSchemes.end(), Data.Schemes.begin(), Data.Schemes.end());
  }
  if (Adding) {
    Doc.InfoText += Data.Info;
    AppendCollidersList(Work.CollidersList, Data.Colliders);
  } else {
    Work.CollidersList = std::move(Data.Colliders);
    Doc.InfoText = Data.Info;
    Doc.Picture = Data.Picture;
  }
  Materials.PutInto(FDoc.GLMaterialLibrary);
  for (const auto& Shader : Data.BumpShaders) {
    Shader->MaterialLibrary = &FDoc.GLMaterialLibrary;
    Doc.BumpShaders.push_back(Shader);
  }
  SkeletonLoaded = Data.SkeletonLoaded;
  FDoc.Model() = std::move(Work);

  // A file without physics leaves the description as it was. The records that were there
  // before an add keep their links by name; the file's records take theirs from its indexes.
  TPhysicsDescription& Physics = FDoc.Physics;
  const int32_t FirstNewRecord = Adding ? Physics.Bodies.Count() : 0;
  if (Data.PhysicsLoaded) {
    if (Adding) {
      AppendPhysics(Physics, Data.Physics, Base);
    } else {
      Physics.Bodies = std::move(Data.Physics.Bodies);
      Physics.Joints = std::move(Data.Physics.Joints);
    }
  }
  JoinMeshNames(FDoc.MeshA1, "\r\n", Physics.MeshNames);
  if (Data.PhysicsLoaded) MeshLinkNamesFromIndexes(Physics, FirstNewRecord);

  if (Host->CurrentPage() == TEditorPage::Physics) Host->RefreshEditorPage(TEditorPage::Physics);
  Host->PhysicsLoaded(Data.PhysicsLoaded);
}
