/*
 * Copies a model between the editor's structures and the VexmoTypes record: meshes and materials
 * in both directions, the other parts only into the record. The two sides differ in layout: the
 * model keeps bone weights by slot and names a proxy's source mesh, while the record keeps weights
 * by point and numbers the source mesh. Names and numbers can be matched only with the whole mesh
 * list at hand, so MeshesToVexmo and VexmoToMeshes do that in a step after converting the single
 * meshes. Normals are calculated for the record and not taken back from it.
 */
#include "vxmfile/vexmo_conversions.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <filesystem>

#include "engine/binary_stream.h"
#include "meshedit/proxy_list.h"
#include "model/smooth_normals.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/material_chunks.h"
#include "vxmfile/physics_chunk.h"

// The record's own names; those it shares with the model are written VT:: or ::.
using namespace VexmoTypes;
namespace VT = VexmoTypes;

VT::TVertexBoneWeightAss WeightSlotsToLists(const ::TVertexBoneWeightAss& Slots,
                                            size_t PointCount) {
  VT::TVertexBoneWeightAss lists;
  // A mesh without weights gives no lists at all, not one empty list per point.
  if (Slots.empty()) return lists;
  lists.resize(PointCount);
  for (size_t v = 0; v < PointCount; ++v) {
    VT::TVertexBoneWeightAs& list = lists[v];
    for (const ::TVertexBoneWeightAs& slot : Slots) {
      // A slot may be shorter than the point list; points beyond its end simply get nothing from
      // it.
      if (v < slot.size() && slot[v].Weight != 0) list.push_back(slot[v]);
    }
    // A point with only zero weights keeps its first slot's entry, and with it the bone named
    // there, or a default entry, so no list is ever empty.
    if (list.empty()) list.push_back(v < Slots[0].size() ? Slots[0][v] : TVertexBoneWeightA{});
  }
  return lists;
}

::TVertexBoneWeightAss WeightListsToSlots(const VT::TVertexBoneWeightAss& Lists) {
  // The longest list decides the number of slots. Lists of 2 and 1 entries give 2 slots, and the
  // second point's entry in the second slot stays at its default.
  size_t slotCount = 0;
  for (const auto& list : Lists) slotCount = std::max(slotCount, list.size());
  ::TVertexBoneWeightAss out(slotCount, ::TVertexBoneWeightAs(Lists.size()));
  for (size_t v = 0; v < Lists.size(); ++v) {
    for (size_t s = 0; s < Lists[v].size(); ++s) out[s][v] = Lists[v][s];
  }
  return out;
}

void MeshToVexmoMesh(const TMeshA& Mesh, TVXMMesh& Record) {
  // Needed before filling, because the texture layers below are appended to what the record holds.
  ClearVexmoMesh(Record);
  Record.Name = Mesh.Name;
  Record.Visible = Mesh.Visible;
  Record.Points = Mesh.Points;

  TSmoothNormalsA normals;
  TCornerNormalsOptions options;
  CalcCornerNormals(normals, Mesh, options);
  // Only the point normals are moved out; the corner normals in the same object are still read in
  // the loop below.
  Record.Normals = std::move(normals.Normals);

  // The first layer is written even when it is empty; the second decides whether the groups get a
  // second material and the triangles a second set of indices.
  const size_t layers = Mesh.Textr1[1].empty() ? 1 : 2;
  for (size_t l = 0; l < layers; ++l) Record.Textures.push_back(Mesh.Textr1[l]);
  Record.BoneWeights = WeightSlotsToLists(Mesh.BoneWeights, Mesh.Points.size());

  Record.FaceGroups.resize(Mesh.FaceG.size());
  for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
    const TFaceA& f = Mesh.FaceG[k];
    TVXMFaceGr& g = Record.FaceGroups[k];
    g.Name = f.Name;
    g.Materials.push_back(f.Material);
    if (layers == 2) g.Materials.push_back(f.Material2);
    g.Visible = f.Visible ? 1 : 0;
    const std::vector<int32_t>* corners =
        k < normals.CornerNormals.size() ? &normals.CornerNormals[k] : nullptr;
    g.Trigs.resize(f.FgTrig.size());
    for (size_t t = 0; t < f.FgTrig.size(); ++t) {
      const TTrigA& s = f.FgTrig[t];
      TVXMTrig& d = g.Trigs[t];
      d.P[0] = s.P0;
      d.P[1] = s.P1;
      d.P[2] = s.P2;
      for (int c = 0; c < 3; ++c) {
        // Corner normals lie three to a triangle, so corner 2 of triangle 4 is entry 14. Where the
        // calculation gave none, the record's default stays.
        if (corners != nullptr && 3 * t + c < corners->size()) d.N[c] = (*corners)[3 * t + c];
        d.T1[c] = s.TexInd[0][c];
        if (layers == 2) d.T2[c] = s.TexInd[1][c];
      }
      d.Selected = s.Selected;
      d.SmoothGroups = s.SmoothGroups;
    }
  }
  Record.CollectionName = Mesh.MorphName;
  Record.VertexAnims = Mesh.MAnims;
  // As in the native file, only a proxy mesh has items; the items keep their mesh indices.
  if (Mesh.MeshType == mtProxy) Record.Proxies = ProxiesFromModel(Mesh.Proxies);
}

void MeshesToVexmo(const TMeshAs& Model, TVXMMeshs& Meshs) {
  Meshs.resize(Model.size());
  for (size_t i = 0; i < Model.size(); ++i) {
    MeshToVexmoMesh(Model[i], Meshs[i]);
    // The file names a source mesh by its index, the model by its name: the index is brought up
    // to date from the name, as a native save does.
    if (Meshs[i].Proxies.Items.empty()) continue;
    ::TProxyList resolved = Model[i].Proxies;
    // Worked out on a copy, as the model is const; only the indices go into the record. The loop
    // below relies on the record's items being in the same order as the model's.
    ResolveProxyMeshIndices(Model, resolved);
    for (size_t k = 0; k < resolved.Items.size(); ++k)
      Meshs[i].Proxies.Items[k].MeshIndex = resolved.Items[k].MeshIndex;
  }
}

// Overwrites the fields the record covers; anything else in Mesh keeps its old value.
void VexmoMeshToMesh(TMeshA& Mesh, const TVXMMesh& Record) {
  Mesh.Name = Record.Name;
  Mesh.Visible = Record.Visible;
  Mesh.Points = Record.Points;
  // The model side takes at most two layers; further ones in the record are not taken over.
  const size_t layers = Record.Textures.size() >= 2 ? 2 : 1;
  Mesh.Textr1[0] = Record.Textures.empty() ? TTexturPoints() : Record.Textures[0];
  // A one-layer record has no lightmap layer: an old one would name coordinates it lacks.
  Mesh.Textr1[1] = layers == 2 ? Record.Textures[1] : TTexturPoints();
  Mesh.BoneWeights = WeightListsToSlots(Record.BoneWeights);
  // The groups are made anew, so one without a material in the record has the default material,
  // not that of an earlier group.
  Mesh.FaceG.assign(Record.FaceGroups.size(), TFaceA{});
  for (size_t k = 0; k < Record.FaceGroups.size(); ++k) {
    const TVXMFaceGr& g = Record.FaceGroups[k];
    TFaceA& f = Mesh.FaceG[k];
    f.Name = g.Name;
    if (!g.Materials.empty()) f.Material = g.Materials[0];
    if (layers == 2 && g.Materials.size() >= 2) f.Material2 = g.Materials[1];
    f.Visible = g.Visible != 0;
    f.FgTrig.resize(g.Trigs.size());
    for (size_t t = 0; t < g.Trigs.size(); ++t) {
      const TVXMTrig& s = g.Trigs[t];
      TTrigA& d = f.FgTrig[t];
      d.P0 = s.P[0];
      d.P1 = s.P[1];
      d.P2 = s.P[2];
      for (int c = 0; c < 3; ++c) {
        d.TexInd[0][c] = s.T1[c];
        d.TexInd[1][c] = layers == 2 ? s.T2[c] : 0;
      }
      d.Selected = s.Selected;
      d.SmoothGroups = s.SmoothGroups;
    }
  }
  Mesh.MorphName = Record.CollectionName;
  Mesh.MAnims = Record.VertexAnims;
  Mesh.Proxies.Items = ProxiesToModel(Record.Proxies).Items;
  // What the entry held before does not decide: a mesh with items is a proxy mesh, as a native
  // file gives it.
  Mesh.MeshType = Mesh.Proxies.Items.empty() ? mtMesh : mtProxy;
}

void VexmoToMeshes(TMeshAs& Model, const TVXMMeshs& Meshs) {
  Model.resize(Meshs.size());
  // The names are filled in only after this loop, because an item may point forward: one in mesh 0
  // with source index 3 needs the name of mesh 3.
  for (size_t i = 0; i < Meshs.size(); ++i) VexmoMeshToMesh(Model[i], Meshs[i]);
  // The items name their source meshes by index; the model by name.
  for (TMeshA& mesh : Model) ProxyMeshNamesFromIndices(Model, mesh.Proxies);
}

void MaterialsToVexmo(const TGLMaterialLibrary& Library, TVexmoMaterials& Materials,
                      const TMatFileNames& Names) {
  Materials.Items.clear();
  for (const auto& m : Library.Materials()) {
    TVexmoMaterial& r = Materials.Items.emplace_back();
    r.Name = m->Name;
    r.TextureFile = Names.GetFileName(m->Name);
    r.Texture2 = m->Texture2Name;
    r.Props = MaterialRecordOf(*m);
  }
}

void VexmoToMaterials(TGLMaterialLibrary& Library, const TVexmoMaterials& Materials,
                      TMatFileNames& Names) {
  // The library is emptied first, so an error for a missing texture leaves it with the materials
  // handled up to that point.
  Library.Clear();
  for (const TVexmoMaterial& r : Materials.Items) {
    TGLLibMaterial* m = Library.Add(r.Name);
    Names.SetFileName(r.Name, r.TextureFile);
    if (!r.TextureFile.empty()) {
      std::error_code ec;
      // The name counts as found either as it stands or in the library's search paths. The
      // error_code form makes a failing file system query count as not found instead of throwing
      // its own exception.
      if (!std::filesystem::exists(r.TextureFile, ec) && !Library.FileExistsInPaths(r.TextureFile))
        throw EFileError("Texture file not found: " + r.TextureFile);
      Library.LoadTexture(*m, r.TextureFile);
      // A later save names the picture from wherever the file was found.
      Names.SetFilePath(r.Name, r.TextureFile,
                        FullTexturePath(Library.FindTextureFile(r.TextureFile)));
    }
    m->Texture2Name = r.Texture2;
    // Applied after the picture was loaded, so the record's properties win over whatever loading
    // set.
    ApplyMaterialRecord(*m, r.Props);
  }
}

void SkeletonToVexmo(const TSkelBones& Bones, TVexmoSkeletons& Skeletons) {
  // The record always gets exactly one skeleton, even when there are no bones.
  Skeletons.assign(1, TVexmoSkeleton{});
  for (const TSkelBone& b : Bones) Skeletons[0].Bones.push_back({b.Name, b.ID, b.Parent});
}

void SkelAnimsToVexmo(const TSkelAnims& Anims, TVXMSkelAnimations& SkelAnimations) {
  SkelAnimations.clear();
  for (const TSkelAnim& a : Anims) {
    TVXMSkelAnimation& r = SkelAnimations.emplace_back();
    r.Name = a.Name;
    r.Interval = a.Interval;
    r.Mode = a.Mode;
    for (const TAniFrames& f : a.Frames) {
      // Frames and bones keep their order; a bone becomes six numbers, position first and then
      // rotation.
      TVXMSkelAFrame& frame = r.Frames.emplace_back();
      for (const TAniFrame& e : f)
        frame.push_back({e.Position[0], e.Position[1], e.Position[2], e.Rotation[0], e.Rotation[1],
                         e.Rotation[2]});
    }
  }
}

void CollidersToVexmo(const TSkelCollidersList& Lists, TVexmoSkelCollidersList& SkelColliders) {
  SkelColliders.clear();
  for (const TSkelColliders& l : Lists) SkelColliders.push_back(CollidersFromModel(l));
}

void MorphColsToVexmo(const TMorphCols& Cols, TVXMMorphCollections& Collections) {
  Collections = Cols;
}

void PhysicsToVexmo(const TMeshAs& Model, const TBodyAList& Bodies, const TJointsAList& Joints,
                    TVXMPhysic& Physic) {
  std::string meshNames;
  MeshNamesToText(Model, meshNames);
  // Goes through the flat physics records, which are built with the text of the mesh names, so the
  // model's names have to be final before this is called.
  Physic = PhysicFromRecords(PhysListsToRecords(Bodies, Joints, meshNames));
}

void LightSchemesToVexmo(const TLightOptAss& Schemes, TLightOptAss& LightSchemes) {
  LightSchemes = Schemes;
}

void ScreenShotToVexmo(const QImage& Picture, TVexmoScreenShot& ScreenShot) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // JPEG has no transparency, so the picture is brought to plain 24-bit colour first. Ext below
  // has to match the format named here. An empty picture cannot be saved and leaves Data empty.
  Picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPG");
  ScreenShot.Kind = 0;
  ScreenShot.Ext = ".jpg";
  ScreenShot.Data.assign(jpeg.begin(), jpeg.end());
}
