#pragma once

// Records of the plug-in exchange for the codec's tests, benchmark and fuzz seeds: a model of
// every kind of content turned into a record, and the record's file bytes.

#include <cstring>
#include <string>
#include <vector>

#include "engine/binary_stream.h"
#include "vxm_fixtures.h"
#include "vxmfile/plugin_exchange.h"
#include "vxmfile/vexmo_data.h"
#include "vxmfile/vexmo_loader.h"

namespace vexmofixtures {

inline uint32_t Tag(const char* t) {
  uint32_t v = 0;
  std::memcpy(&v, t, 4);
  return v;
}

// A model with a lightmapped skinned mesh, a proxy mesh, morph collections, physics, colliders,
// light schemes, an info text and a picture, as the export fills a record from it.
struct TFullModel {
  vxmfixtures::TVXMModel M;
  TGLMaterialLibrary Library;
  TMatFileNames Names;
};

inline void FillFullModel(TFullModel& f) {
  using namespace vxmfixtures;
  AddSkeleton(f.M, 3);
  f.M.Meshes.push_back(GridMesh("Skin", {.Columns = 2,
                                         .Rows = 2,
                                         .LightMap = true,
                                         .Smoothing = true,
                                         .BonesPerVertex = 2,
                                         .BoneCount = 3,
                                         .FaceGroups = 2}));
  AddProxies(f.M);
  AddMorph(f.M);
  f.M.Physics = TestPhysics("Skin", "Post");
  f.M.Colliders = TestColliders();
  f.M.Schemes = {DefaultLightScheme(), DefaultLightScheme()};
  f.M.Schemes[1].Name = "Second";
  f.M.Info = "Made for the exchange";
  f.M.Picture = TestPicture(8, 6);
  for (const char* m : {"Mat0", "Mat1", "LightMap1"}) f.Library.Add(m);
  f.Library.Items(1).Texture2Name = "LightMap1";
  f.Names.Add("Mat0", "wood.bmp");
}

inline TPluginModelParts PartsOf(TFullModel& f) {
  TPluginModelParts p;
  p.Model = &f.M.Meshes;
  p.Library = &f.Library;
  p.Picture = &f.M.Picture;
  p.Joints = &f.M.Physics.Joints;
  p.Bodies = &f.M.Physics.Bodies;
  p.LightSchemes = &f.M.Schemes;
  p.MorphCols = &f.M.MorphCols;
  p.Info = &f.M.Info;
  p.Colliders = &f.M.Colliders;
  p.Bones = &f.M.Bones;
  p.SkelAnims = &f.M.Anims;
  p.Names = &f.Names;
  return p;
}

// The record of the full model, with the vertex animations as the file carries them and two
// chunks the codec does not know.
inline TVexmoData FullRecord() {
  TFullModel f;
  FillFullModel(f);
  TVexmoData d = ModelToVexmoData(PartsOf(f));
  for (size_t i = 0; i < d.Meshs.size(); ++i) {
    if (d.Meshs[i].VertexAnims.empty()) continue;
    d.MeshAnims.push_back(
        {d.Meshs[i].CollectionName, d.Meshs[i].VertexAnims, static_cast<int32_t>(i)});
  }
  // A plain proxy list without a mirror too.
  d.Meshs[1].Proxies.Items = {d.Meshs[2].Proxies.Items[0]};
  d.Meshs[1].Proxies.Items[0].SplineTail = 0;
  d.UnknownBlocks = {{Tag("SCN1"), 2, {1, 2, 3}}, {Tag("TXTL"), 0, {9}}};
  d.isUnknownBlocks = true;
  return d;
}

inline std::vector<uint8_t> Bytes(const TVexmoData& d) {
  TBinaryWriter w;
  if (!WriteVexmoData(w, d)) return {};
  return w.Take();
}

inline TVexmoData Read(const std::vector<uint8_t>& bytes, bool* ok = nullptr) {
  TVexmoData d;
  TBinaryReader r(bytes);
  const bool result = ReadVexmoData(r, d);
  if (ok != nullptr) *ok = result;
  return d;
}

}  // namespace vexmofixtures
