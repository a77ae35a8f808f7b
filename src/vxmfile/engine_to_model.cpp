#include "vxmfile/engine_to_model.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>

#include "common/core_routines.h"
#include "common/large_lists.h"
#include "common/parallel_ranges.h"
#include "common/string_toolkit.h"
#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/large_memory.h"
#include "morph/morph_records.h"
#include "skeleton/skel_list.h"

namespace {

enum class TSource { Native, Skeleton, Morph };

// The bone ID a point keeps as its single bone: the ID when it names a bone of the list.
int16_t PointBone(int32_t BoneID, size_t BoneCount) {
  const auto last = static_cast<int32_t>(std::min<size_t>(BoneCount, 32768)) - 1;
  return static_cast<int16_t>(ValueInRange(BoneID, 0, last) ? BoneID : 0);
}

bool NameUsed(const TMeshAs& Model, size_t Count, const std::string& Name) {
  for (size_t i = 0; i < Count; ++i)
    if (Model[i].Name == Name) return true;
  return false;
}

// Base followed by the smallest number from 1 that none of the first Count entries uses.
std::string FirstFreeName(const TMeshAs& Model, size_t Count, const std::string& Base) {
  for (int64_t n = 1;; ++n) {
    std::string name = Base + std::to_string(n);
    if (!NameUsed(Model, Count, name)) return name;
  }
}

// Items per thread from which the converted lists are filled on several threads.
constexpr size_t kConvertRangeItems = size_t{1} << 16;

void ConvertMeshObject(const TMeshObject& Obj, TMeshA& Mesh, TSource Source,
                       const TSmooth3DsMesh* Smoothing) {
  Mesh.MeshType = mtMesh;
  Mesh.Visible = Obj.Visible;
  const TAffineVector* vertices = Obj.Vertices.List();
  FillLargeList(Mesh.Points, static_cast<size_t>(Obj.Vertices.Count()), kConvertRangeItems,
                [&](size_t Begin, size_t End) {
                  for (size_t i = Begin; i < End; ++i) Mesh.Points[i].SetPosition(vertices[i]);
                });
  const auto copyLayer = [](const TAffineVectorList& From, TTexturPoints& To) {
    const TAffineVector* from = From.List();
    FillLargeList(To, static_cast<size_t>(From.Count()), kConvertRangeItems,
                  [&](size_t Begin, size_t End) {
                    for (size_t i = Begin; i < End; ++i)
                      To[i] = TTexturPoint{from[i][0], from[i][1], 0};
                  });
  };
  copyLayer(Obj.TexCoords, Mesh.Textr1[0]);
  Mesh.Textr1[1].clear();
  const bool layer1 = Source == TSource::Native && !Obj.LightMapTexCoords.Empty();
  if (layer1) copyLayer(Obj.LightMapTexCoords, Mesh.Textr1[1]);
  const auto layer1Max = static_cast<int32_t>(Mesh.Textr1[1].size()) - 1;

  Mesh.FaceG.clear();
  for (int32_t g = 0; g < Obj.FaceGroups.Count(); ++g) {
    const auto* fg = dynamic_cast<const TFGVertexNormalTexIndexList*>(Obj.FaceGroups[g]);
    if (!fg) continue;
    const auto* lm = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(fg);
    TFaceA& face = Mesh.FaceG.emplace_back();
    face.Name = "Group" + std::to_string(g);
    face.Material = fg->MaterialName;
    if (layer1 && lm) face.Material2 = lm->LightMapMaterialName;
    face.Visible = true;

    const TSmooth3DsFace* bits = Smoothing && static_cast<size_t>(g) < Smoothing->Items.size()
                                     ? &Smoothing->Items[g]
                                     : nullptr;
    const int32_t count = fg->VertexIndices.Count() / 3;
    // The triangles that have texture indices, light-map indices and smoothing bits.
    const int32_t withTex = std::min(count, fg->TexCoordIndices.Count() / 3);
    const int32_t withLight =
        layer1 && lm ? std::min(count, lm->LightMapIndices.Count() / 3) : int32_t{0};
    const auto bitCount = bits ? static_cast<int64_t>(bits->Items.size()) : int64_t{0};
    const auto withBits = static_cast<int32_t>(std::min<int64_t>(count, bitCount));
    const int32_t* vi = fg->VertexIndices.List();
    const int32_t* ti = fg->TexCoordIndices.List();
    const int32_t* li = withLight > 0 ? lm->LightMapIndices.List() : nullptr;
    // A big group's triangles are filled on several threads, each its own range.
    FillLargeList(face.FgTrig, static_cast<size_t>(count), kConvertRangeItems,
                  [&](size_t Begin, size_t End) {
                    for (auto t = static_cast<int32_t>(Begin); t < static_cast<int32_t>(End); ++t) {
                      TTrigA& trig = face.FgTrig[static_cast<size_t>(t)];
                      trig.P0 = vi[3 * t];
                      trig.P1 = vi[3 * t + 1];
                      trig.P2 = vi[3 * t + 2];
                      trig.Selected = 1;
                      if (t < withTex)
                        for (int c = 0; c < 3; ++c) trig.TexInd[0][c] = ti[3 * t + c];
                      if (t < withLight)
                        for (int c = 0; c < 3; ++c)
                          trig.TexInd[1][c] = ClampInt(li[3 * t + c], 0, layer1Max);
                      if (t < withBits) trig.SmoothGroups = bits->Items[static_cast<size_t>(t)];
                    }
                  });
  }
}

// FileNumbers, when given, takes the holder's bone IDs to the bone list's numbers: a point
// keeps the number of the bone it names, else 0; a weight entry naming no bone keeps its ID.
void ConvertInfluences(const TMeshObject& Obj, TMeshA& Mesh, TSource Source, size_t BoneCount,
                       const TBoneNumberTable* FileNumbers) {
  Mesh.BoneWeights.clear();
  const auto* skin = dynamic_cast<const TSkeletonMeshObject*>(&Obj);
  if (!skin) return;
  const int32_t records = skin->VerticeBoneWeightCount();
  const int32_t slotCount = skin->BonesPerVertex();
  const auto points = static_cast<int32_t>(Mesh.Points.size());
  for (int32_t i = 0; i < std::min(points, records); ++i) {
    const int32_t id = skin->VerticesBonesWeights(i, 0).BoneID;
    int16_t bone = 0;
    if (Source == TSource::Morph)
      bone = static_cast<int16_t>(FitsInt16(id) ? id : 0);
    else if (FileNumbers)
      bone = static_cast<int16_t>(FileNumbers->Has(id) ? FileNumbers->Map(id) : 0);
    else
      bone = PointBone(id, BoneCount);
    Mesh.Points[static_cast<size_t>(i)].Bone = bone;
  }
  if (Source == TSource::Morph) return;
  if (Source == TSource::Native && slotCount <= 1) return;
  if (Source == TSource::Native)
    for (TPointA& p : Mesh.Points) p.Bone = 0;
  // The native file keeps one entry per influence record; an import one per vertex.
  const int32_t entries = Source == TSource::Native ? records : points;
  Mesh.BoneWeights.assign(static_cast<size_t>(slotCount), TVertexBoneWeightAs());
  for (TVertexBoneWeightAs& slot : Mesh.BoneWeights) {
    ReserveLarge(slot, static_cast<size_t>(entries));
    slot.resize(static_cast<size_t>(entries));
  }
  for (int32_t j = 0; j < slotCount; ++j)
    for (int32_t i = 0; i < std::min(entries, records); ++i) {
      const TVertexBoneWeight& w = skin->VerticesBonesWeights(i, j);
      const int32_t id = FileNumbers ? FileNumbers->Map(w.BoneID) : w.BoneID;
      Mesh.BoneWeights[static_cast<size_t>(j)][static_cast<size_t>(i)] = {id, w.Weight};
    }
}

// Pre-order walk of the actor's bones. A bone whose ID does not fit the bone list's 16 bits
// cannot be represented; it is left out with its children.
void AppendBones(const TSkeletonBoneList& List, int16_t ParentID, int16_t ParentPos,
                 TSkelBones& Bones) {
  for (const auto& bone : List) {
    if (!FitsInt16(bone->BoneID)) {
      Beep();
      continue;
    }
    TSkelBone b;
    b.Name = bone->Name;
    b.ID = static_cast<int16_t>(bone->BoneID);
    b.Parent = ParentID;
    b.Ind = ParentPos;
    const auto pos = static_cast<int16_t>(std::min<size_t>(Bones.size(), 32767));
    Bones.push_back(std::move(b));
    AppendBones(*bone, static_cast<int16_t>(bone->BoneID), pos, Bones);
  }
}

// A native file keeps each bone's track elements at the bone's ID, and its bones come in the
// skeleton's pre-order; the bone tree, the editors and RenumberBones read Parent and element i
// as list positions. So the list is put into that normal form: ordered by ID when that order
// already is one (a file this program saved: its IDs stay), else kept in pre-order (parents
// first) with each bone numbered by its position. Returns the file's IDs of the bones in list
// order when they were renumbered, else nothing. Bones' Ind name their parents' positions on
// entry.
std::vector<int16_t> PutFileBonesInNormalForm(TSkelBones& Bones) {
  std::vector<size_t> byID(Bones.size());
  for (size_t i = 0; i < byID.size(); ++i) byID[i] = i;
  std::stable_sort(byID.begin(), byID.end(),
                   [&](size_t a, size_t b) { return Bones[a].ID < Bones[b].ID; });
  bool normal = true;
  for (size_t i = 0; i < byID.size() && normal; ++i) {
    const TSkelBone& b = Bones[byID[i]];
    normal = b.ID == static_cast<int32_t>(i) && b.Parent < b.ID;
  }
  if (normal) {
    TSkelBones sorted;
    sorted.reserve(Bones.size());
    for (const size_t i : byID) sorted.push_back(std::move(Bones[i]));
    Bones = std::move(sorted);
  }
  std::vector<int16_t> fileIDs;
  // More bones than 16-bit numbers can number stay as read.
  if (normal || Bones.size() > 32768) {
    for (TSkelBone& b : Bones) b.Ind = 0;
    return fileIDs;
  }
  fileIDs.reserve(Bones.size());
  for (size_t i = 0; i < Bones.size(); ++i) {
    TSkelBone& b = Bones[i];
    fileIDs.push_back(b.ID);
    b.Parent = b.Ind;
    b.Ind = b.ID;
    b.ID = static_cast<int16_t>(i);
  }
  return fileIDs;
}

// The tracks of Anims from First on, which hold each bone's element at its ID in the file,
// take them to the bones' positions; an ID past a track gives a zero element.
void PutElementsAtPositions(TSkelAnims& Anims, size_t First, const std::vector<int16_t>& FileIDs) {
  TAniFrames moved;
  for (size_t a = First; a < Anims.size(); ++a)
    for (TAniFrames& track : Anims[a].Frames) {
      moved.assign(FileIDs.size(), TAniFrame{});
      for (size_t i = 0; i < FileIDs.size(); ++i)
        if (FileIDs[i] >= 0 && static_cast<size_t>(FileIDs[i]) < track.size())
          moved[i] = track[static_cast<size_t>(FileIDs[i])];
      track.swap(moved);
    }
}

void ConvertBones(const TGLBaseMesh& Holder, TSkelBones& Bones, bool SortByID) {
  Bones.clear();
  AppendBones(Holder.Skeleton.RootBones, -1, -1, Bones);
  if (!SortByID) return;
  std::vector<size_t> order(Bones.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return Bones[a].ID < Bones[b].ID; });
  // Ind named the parent's position before the sort; it follows the parent to its new place.
  std::vector<int16_t> newPos(Bones.size());
  for (size_t i = 0; i < order.size(); ++i) newPos[order[i]] = static_cast<int16_t>(i);
  TSkelBones sorted;
  sorted.reserve(Bones.size());
  for (const size_t i : order) {
    sorted.push_back(std::move(Bones[i]));
    int16_t& ind = sorted.back().Ind;
    if (ind >= 0) ind = newPos[static_cast<size_t>(ind)];
  }
  Bones = std::move(sorted);
}

// Bone i numbered i, and each bone's parent a bone before it.
bool BonesInNormalForm(const TSkelBones& Bones) {
  for (size_t i = 0; i < Bones.size(); ++i) {
    const TSkelBone& b = Bones[i];
    if (b.ID != static_cast<int32_t>(i) || b.Parent < -1 || b.Parent >= b.ID) return false;
  }
  return true;
}

// The bones of an import in ID order that are not in normal form (a parent numbered after its
// child, IDs with gaps) renumbered as the bone list renumbers itself; the new meshes from
// FirstMesh and the new animations from FirstAnim, whose points, weights and elements name the
// bones by their IDs in the file, follow them. Each bone's Ind keeps its ID in the file.
void RenumberImportedBones(TMeshAs& Model, size_t FirstMesh, TSkelBones& Bones, TSkelAnims& Anims,
                           size_t FirstAnim) {
  TSkelAnims anims(std::make_move_iterator(Anims.begin() + static_cast<std::ptrdiff_t>(FirstAnim)),
                   std::make_move_iterator(Anims.end()));
  TMeshAs meshes(std::make_move_iterator(Model.begin() + static_cast<std::ptrdiff_t>(FirstMesh)),
                 std::make_move_iterator(Model.end()));
  TSkelListA(Bones, anims).RenumberBones(meshes);
  std::move(anims.begin(), anims.end(), Anims.begin() + static_cast<std::ptrdiff_t>(FirstAnim));
  std::move(meshes.begin(), meshes.end(), Model.begin() + static_cast<std::ptrdiff_t>(FirstMesh));
}

void SkeletalToModel(const TGLBaseMesh& Holder, TMeshAs& Model, TSkelBones& Bones,
                     TSkelAnims& Anims, bool Add, TSource Source) {
  const bool rebuild = !Add || Bones.empty();
  if (rebuild) ConvertBones(Holder, Bones, Source == TSource::Skeleton);
  // A native file's bones go into normal form; when they are renumbered, the points, weights
  // and track elements follow them.
  std::vector<int16_t> fileIDs;
  std::unique_ptr<TBoneNumberTable> fileNumbers;
  if (rebuild && Source == TSource::Native) fileIDs = PutFileBonesInNormalForm(Bones);
  // An import's bones in ID order that are no normal form are renumbered once the meshes and
  // animations are converted; until then those name the bones by their IDs in the file, each
  // track holding the bones' elements in list order. More bones than 16-bit numbers can number
  // stay as read.
  const bool renumber =
      rebuild && Source == TSource::Skeleton && Bones.size() <= 32768 && !BonesInNormalForm(Bones);
  if (renumber)
    for (const TSkelBone& b : Bones) fileIDs.push_back(b.ID);
  if (!fileIDs.empty()) {
    fileNumbers = std::make_unique<TBoneNumberTable>();
    for (size_t i = 0; i < fileIDs.size(); ++i) fileNumbers->Add(fileIDs[i], Bones[i].ID);
  }
  const size_t firstAnim = Anims.size();
  const size_t first = Add ? Model.size() : 0;
  const auto count = static_cast<size_t>(Holder.MeshObjects.Count());
  Model.resize(first);
  Model.resize(first + count);
  for (size_t i = 0; i < count; ++i) {
    const TMeshObject& obj = *Holder.MeshObjects[static_cast<int32_t>(i)];
    TMeshA& mesh = Model[first + i];
    if (!obj.Name.empty())
      mesh.Name = obj.Name;
    else if (Source == TSource::Native)
      mesh.Name = "Mesh" + std::to_string(i);
    else
      mesh.Name = FirstFreeName(Model, first + i, "Mesh");
    ConvertMeshObject(obj, mesh, Source, nullptr);
    ConvertInfluences(obj, mesh, Source, Bones.size(), fileNumbers.get());
  }
  if (const auto* actor = dynamic_cast<const TGLActor*>(&Holder))
    AnimationsFromMesh(Anims, *actor, false);
  if (fileNumbers) PutElementsAtPositions(Anims, firstAnim, fileIDs);
  if (renumber) RenumberImportedBones(Model, first, Bones, Anims, firstAnim);
}

int32_t AnimFrames(const TActorAnimation& A) {
  return A.EndFrame() - A.StartFrame() + 1;
}

// The collection whose animations match the actor's by name and length; -1 when none.
int32_t FittingCollection(const TGLActor& Actor, const TMorphCols& Cols) {
  const TActorAnimations& anims = Actor.Animations;
  for (size_t j = 0; j < Cols.size(); ++j) {
    const TMorphAnims& have = Cols[j].Anims;
    if (have.size() < static_cast<size_t>(anims.Count())) continue;
    bool fits = true;
    for (int32_t k = 0; k < anims.Count() && fits; ++k)
      fits = SameTextAscii(have[static_cast<size_t>(k)].Name, anims[k]->Name) &&
             have[static_cast<size_t>(k)].FramesCount == AnimFrames(*anims[k]);
    if (fits) return static_cast<int32_t>(j);
  }
  return -1;
}

std::string AddMorphCollection(const TGLActor& Actor, TMorphCols& Cols) {
  const std::string name = UniqueMorphColName(Cols, "Morph", 1);
  TMorphCol col = NewMorphCol(name);
  for (const auto& a : Actor.Animations) {
    TMorphAnim anim;
    anim.Name = a->Name;
    anim.FramesCount = AnimFrames(*a);
    anim.Mode = maLoop;
    anim.Interval = 100;
    col.Anims.push_back(std::move(anim));
  }
  Cols.push_back(std::move(col));
  return name;
}

void ConvertVertexAnims(const TGLActor& Actor, const TMorphableMeshObject& Obj, TMeshA& Mesh) {
  Mesh.MAnims.clear();
  const int32_t vertices = Obj.Vertices.Count();
  for (const auto& a : Actor.Animations) {
    TMAnim& anim = Mesh.MAnims.emplace_back();
    for (int32_t j = 0; j < AnimFrames(*a); ++j) {
      TMFrame frame = Obj.Vertices.Data;
      const int32_t target = a->StartFrame() + j;
      if (target >= 0 && target < Obj.MorphTargets.Count()) {
        // A target with fewer positions keeps the base vertices for the rest.
        const TAffineVectorList& tv = Obj.MorphTargets[target].Vertices;
        std::copy_n(tv.begin(), std::min(vertices, tv.Count()), frame.begin());
      }
      anim.push_back(std::move(frame));
    }
  }
}

}  // namespace

void NativeActorToModel(const TGLBaseMesh& Actor, TMeshAs& Model, TSkelBones& Bones,
                        TSkelAnims& Anims, bool Add) {
  SkeletalToModel(Actor, Model, Bones, Anims, Add, TSource::Native);
}

void ActorSkeletonToModel(const TGLBaseMesh& Actor, TMeshAs& Model, TSkelBones& Bones,
                          TSkelAnims& Anims, bool Add) {
  SkeletalToModel(Actor, Model, Bones, Anims, Add, TSource::Skeleton);
}

void ActorMorphToModel(const TGLBaseMesh& Holder, TMeshAs& Model, const TSmooth3DsMeshs& Smoothing,
                       bool Add, TMorphCols& MorphCols) {
  const size_t first = Add ? Model.size() : 0;
  const auto count = static_cast<size_t>(Holder.MeshObjects.Count());
  Model.resize(first);
  Model.resize(first + count);
  const auto* actor = dynamic_cast<const TGLActor*>(&Holder);
  std::string taken;
  for (size_t i = 0; i < count; ++i) {
    const TMeshObject& obj = *Holder.MeshObjects[static_cast<int32_t>(i)];
    TMeshA& mesh = Model[first + i];
    mesh.Name.clear();
    if (obj.Name.empty())
      mesh.Name = FirstFreeName(Model, Model.size(), "Mesh");
    else if (!NameUsed(Model, Model.size(), obj.Name))
      mesh.Name = obj.Name;
    else
      mesh.Name = FirstFreeName(Model, Model.size(), StripTrailingDigits(obj.Name));

    ConvertMeshObject(obj, mesh, TSource::Morph,
                      i < Smoothing.Items.size() ? &Smoothing.Items[i] : nullptr);
    ConvertInfluences(obj, mesh, TSource::Morph, 0, nullptr);

    if (actor) {
      const int32_t fit = FittingCollection(*actor, MorphCols);
      if (fit >= 0)
        taken = MorphCols[static_cast<size_t>(fit)].Name;
      else if (!actor->Animations.Empty())
        taken = AddMorphCollection(*actor, MorphCols);
    }
    const auto* morph = dynamic_cast<const TMorphableMeshObject*>(&obj);
    mesh.VertexAnim = actor && morph;
    if (mesh.VertexAnim) {
      mesh.MorphName = taken;
      ConvertVertexAnims(*actor, *morph, mesh);
    } else {
      mesh.MAnims.clear();
      mesh.MorphName.clear();
    }
  }
}

void GetModelGroupsEx(const TMeshAs& Model, TVXMGroupsExss& Groups) {
  Groups.assign(Model.size(), {});
  for (size_t i = 0; i < Model.size(); ++i)
    for (const TFaceA& face : Model[i].FaceG)
      Groups[i].push_back(TVXMGroupsEx{face.Name, static_cast<uint8_t>(face.Visible ? 1 : 0)});
}

void SetModelGroupsEx(const TVXMGroupsExss& Groups, TMeshAs& Model, int32_t FirstMesh) {
  if (FirstMesh < 0) return;
  for (size_t i = 0; i < Groups.size(); ++i) {
    const size_t m = static_cast<size_t>(FirstMesh) + i;
    if (m >= Model.size()) break;
    TFaceAs& faces = Model[m].FaceG;
    for (size_t j = 0; j < Groups[i].size() && j < faces.size(); ++j) {
      faces[j].Name = Groups[i][j].Name;
      faces[j].Visible = Groups[i][j].Visible != 0;
    }
  }
}

void GetModelSmoothBits(const TMeshAs& Model, TNormalsMhsA& Bits) {
  Bits.assign(Model.size(), {});
  for (size_t i = 0; i < Model.size(); ++i)
    for (const TFaceA& face : Model[i].FaceG) {
      TNormalsFGA& fg = Bits[i].emplace_back();
      ReserveLarge(fg, face.FgTrig.size());
      fg.resize(face.FgTrig.size());
      ParallelRanges(fg.size(), 65536, [&](size_t Begin, size_t End) {
        for (size_t t = Begin; t < End; ++t) fg[t] = face.FgTrig[t].SmoothGroups;
      });
    }
}

void SetModelSmoothBits(const TNormalsMhsA& Bits, TMeshAs& Model, int32_t FirstMesh) {
  if (FirstMesh < 0) return;
  for (size_t i = 0; i < Bits.size(); ++i) {
    const size_t m = static_cast<size_t>(FirstMesh) + i;
    if (m >= Model.size()) break;
    TFaceAs& faces = Model[m].FaceG;
    for (size_t j = 0; j < Bits[i].size() && j < faces.size(); ++j) {
      std::vector<TTrigA>& trigs = faces[j].FgTrig;
      for (size_t t = 0; t < Bits[i][j].size() && t < trigs.size(); ++t)
        trigs[t].SmoothGroups = Bits[i][j][t];
    }
  }
}

TVXMAnimExDatas1 GetAnimExDatas(const TSkelAnims& Anims) {
  TVXMAnimExDatas1 datas;
  datas.reserve(Anims.size());
  for (const TSkelAnim& a : Anims) datas.push_back(TVXMAnimExData1{a.Interval, a.Mode});
  return datas;
}

void SetAnimExDatas(const TVXMAnimExDatas1& Datas, TSkelAnims& Anims) {
  for (size_t i = 0; i < Datas.size() && i < Anims.size(); ++i) {
    Anims[i].Mode = Datas[i].Mode;
    Anims[i].Interval = Datas[i].Interval > 0 ? Datas[i].Interval : 100;
  }
}

void MeshNamesToText(const TMeshAs& Model, std::string& Text) {
  Text.clear();
  for (const TMeshA& m : Model) {
    Text += m.Name;
    Text += "\r\n";
  }
}
