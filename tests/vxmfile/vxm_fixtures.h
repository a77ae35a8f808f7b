#pragma once

// Models for the native file's tests, benchmark and fuzz seeds, and the road a model takes
// through the file: model -> engine holder + side data -> file bytes -> engine actor + side data
// -> model, as the mesh editor's save and load commands take it.

#include <QColor>
#include <QImage>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "meshedit/proxy_list.h"
#include "model/mesh_merging.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "texture/light_schemes.h"
#include "vxmfile/collider_chunk.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/model_to_engine.h"
#include "vxmfile/physics_chunk.h"
#include "vxmfile/scenario_chunk.h"
#include "vxmfile/vxm_file.h"

namespace vxmfixtures {

struct TVXMModel {
  TMeshAs Meshes;
  TSkelBones Bones;
  TSkelAnims Anims;
  // Saved through an actor with its skeleton (bone weights, skeleton, animations).
  bool Skeleton = false;
  TLightOptAss Schemes;
  std::string Info;
  QImage Picture;
  // Morph collections; the meshes carry their vertex animations.
  TMorphCols MorphCols;
  // Geoms link to meshes by name.
  TPhysicsDescription Physics;
  TSkelCollidersList Colliders;
  TSceneBs Scenarios;
  // Materials whose texture images are embedded, by name.
  std::vector<std::pair<std::string, QImage>> Textures;
};

struct TGridOptions {
  int32_t Columns = 2;
  int32_t Rows = 2;
  bool LightMap = false;
  // Smoothing bits of the triangles: bit (t % 3) of each triangle t, when set.
  bool Smoothing = false;
  // Weight weightSlots per point (0: none); the weights of a point sum to 1.
  int32_t BonesPerVertex = 0;
  int32_t BoneCount = 1;
  int32_t FaceGroups = 1;
};

// A wavy grid of Columns x Rows quads, two triangles each, split into face groups.
inline TMeshA GridMesh(const std::string& name, const TGridOptions& o) {
  TMeshA m;
  m.Name = name;
  m.Visible = true;
  const int32_t cols = o.Columns + 1, rows = o.Rows + 1;
  m.Points.resize(static_cast<std::size_t>(cols) * rows);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      TPointA& p = m.Points[static_cast<std::size_t>(r) * cols + c];
      p.X = static_cast<float>(c);
      p.Y = static_cast<float>(r);
      p.Z = std::sin(0.3f * static_cast<float>(c + r));
      p.Bone = static_cast<int16_t>((c + r) % o.BoneCount);
    }
  }
  for (int layer = 0; layer < (o.LightMap ? 2 : 1); ++layer) {
    auto& tex = m.Textr1[static_cast<std::size_t>(layer)];
    tex.resize(m.Points.size());
    for (std::size_t i = 0; i < tex.size(); ++i) {
      tex[i].U = static_cast<float>(i % static_cast<std::size_t>(cols)) / static_cast<float>(cols);
      tex[i].V = static_cast<float>(i / static_cast<std::size_t>(cols)) / static_cast<float>(rows);
      if (layer == 1) tex[i].U *= 0.5f;
    }
  }
  m.FaceG.resize(static_cast<std::size_t>(o.FaceGroups));
  for (std::size_t g = 0; g < m.FaceG.size(); ++g) {
    m.FaceG[g].Name = "Face" + std::to_string(g);
    m.FaceG[g].Material = "Mat" + std::to_string(g);
    m.FaceG[g].Material2 = o.LightMap ? "LightMap1" : "";
    m.FaceG[g].Visible = g % 2 == 0;
  }
  int64_t t = 0;
  for (int32_t r = 0; r < o.Rows; ++r) {
    for (int32_t c = 0; c < o.Columns; ++c) {
      const int32_t a = r * cols + c, b = a + 1, d = a + cols, e = d + 1;
      for (const auto& tri : {std::array<int32_t, 3>{a, b, e}, std::array<int32_t, 3>{a, e, d}}) {
        TTrigA trig;
        trig.P0 = tri[0];
        trig.P1 = tri[1];
        trig.P2 = tri[2];
        for (int l = 0; l < 2; ++l)
          for (int k = 0; k < 3; ++k) trig.TexInd[l][k] = l == 0 || o.LightMap ? tri[k] : 0;
        trig.SmoothGroups = o.Smoothing ? 1u << (t % 3) : 0u;
        m.FaceG[static_cast<std::size_t>(t % o.FaceGroups)].FgTrig.push_back(trig);
        ++t;
      }
    }
  }
  if (o.BonesPerVertex > 0) {
    m.BoneWeights.assign(static_cast<std::size_t>(o.BonesPerVertex),
                         TVertexBoneWeightAs(m.Points.size()));
    for (std::size_t i = 0; i < m.Points.size(); ++i) {
      for (int32_t j = 0; j < o.BonesPerVertex; ++j) {
        TVertexBoneWeightA& w = m.BoneWeights[static_cast<std::size_t>(j)][i];
        w.BoneID = static_cast<int32_t>((i + static_cast<std::size_t>(j)) %
                                        static_cast<std::size_t>(o.BoneCount));
        // Powers of two so that the sum is exactly 1.
        w.Weight = o.BonesPerVertex == 1 ? 1.0f : j == 0 ? 0.5f : 0.5f / (o.BonesPerVertex - 1);
      }
    }
  }
  return m;
}

// A chain of bones and two animations of a few frames.
inline void AddSkeleton(TVXMModel& m, int32_t boneCount) {
  m.Skeleton = true;
  for (int32_t i = 0; i < boneCount; ++i) {
    TSkelBone b;
    b.Name = "Bone" + std::to_string(i);
    b.ID = static_cast<int16_t>(i);
    b.Parent = static_cast<int16_t>(i - 1);
    b.Ind = static_cast<int16_t>(i);
    m.Bones.push_back(b);
  }
  for (int a = 0; a < 2; ++a) {
    TSkelAnim anim;
    anim.Name = a == 0 ? "Walk" : "Run";
    anim.Mode = static_cast<uint8_t>(a + 1);
    anim.Interval = 40 + a;
    for (int f = 0; f < 3 + a; ++f) {
      TAniFrames frame(static_cast<std::size_t>(boneCount));
      for (int32_t b = 0; b < boneCount; ++b) {
        frame[static_cast<std::size_t>(b)].Position = {static_cast<float>(b == 0 ? 0 : 1), 0,
                                                       0.25f * static_cast<float>(f)};
        frame[static_cast<std::size_t>(b)].Rotation = {0, 0.1f * static_cast<float>(f + a), 0};
      }
      anim.Frames.push_back(frame);
    }
    m.Anims.push_back(anim);
  }
}

inline TProxySplineNode SplineNode(float x, int32_t up, uint8_t bend) {
  TProxySplineNode n;
  n.Position = TAffineVector{x, 0, 2 * x};
  n.Scale1 = 1;
  n.Scale2 = 1.5f;
  n.Rotation = 15 * x;
  n.Up = up;
  n.Bend = bend;
  return n;
}

// A plain mesh and a proxy mesh placing it twice, once along a spline.
inline void AddProxies(TVXMModel& m) {
  m.Meshes.push_back(GridMesh("Post", {}));
  TMeshA proxy;
  proxy.Name = "Fence";
  proxy.Visible = true;
  proxy.MeshType = mtProxy;
  TProxyItem plain;
  plain.Name = "Left";
  plain.MeshName = "Post";
  plain.Visible = true;
  plain.Matrix = IdentityHmgMatrix;
  plain.Matrix[3] = {-2, 0, 1, 1};
  plain.Mirror = 1;
  TProxyItem spline;
  spline.Name = "Rail";
  spline.ParentName = "Left";
  spline.MeshName = "Post";
  spline.Expand = true;
  spline.Matrix = IdentityHmgMatrix;
  spline.ProxyType = ptSpline;
  spline.SplineMeshCount = 5;
  spline.SplineIndent = {1, 0.5f, 0.25f};
  spline.SelNode = 2;
  spline.SplineNodes = {SplineNode(0, 1, 0), SplineNode(1, 2, 1), SplineNode(2, 4, 0)};
  proxy.Proxies.Items = {plain, spline};
  m.Meshes.push_back(proxy);
}

// A matrix with a rotation part and a translation that tell frames and bones apart.
inline TMatrix MorphTestMatrix(float k) {
  TMatrix m = IdentityHmgMatrix;
  m[0][1] = 0.5f * k;
  m[1][2] = -0.25f * k;
  m[2][0] = 0.125f + k;
  m[3] = TVector{k, 2 * k, -k, 1};
  return m;
}

// Collections Legs (two bones, the second hanging on the first; animations Walk of 4 frames and
// Run of 2), Torso (a child of Legs on its bone 1, one bone, one animation of 3 frames) and
// Shadow (a proxy of Legs), with the meshes Hips (of Legs) and Chest (of Torso) animated, and a
// third mesh Plain that is not.
inline void AddMorph(TVXMModel& m) {
  TMorphCol legs = NewMorphCol("Legs");
  legs.ColliderName = "LegsBox";
  legs.BonesCount = 2;
  legs.BonesNames = {{"Hip", "", -1}, {"Knee", "Hip", 0}};
  legs.ParentBone = -1;
  for (const auto& [name, frames] : {std::pair{"Walk", 4}, std::pair{"Run", 2}}) {
    TMorphAnim a = NewMorphAnim(name);
    a.FramesCount = frames;
    a.Mode = frames == 4 ? maBounceForward : maPlayOnce;
    a.Interval = 40 * frames;
    for (int b = 0; b < 2; ++b) {
      TMorphBone& track = a.Bones.emplace_back();
      for (int f = 0; f < frames; ++f) track.push_back(MorphTestMatrix(float(b * 10 + f)));
    }
    for (int f = 0; f < frames; ++f)
      a.Colliders.push_back({{-float(f), -1, -2}, {float(f), 1, 2}, {0, float(f), 0}, 3.5f + f});
    legs.Anims.push_back(a);
  }
  TMorphCol torso = NewMorphCol("Torso");
  torso.ParentName = "Legs";
  torso.ParentBone = 1;
  torso.BonesCount = 1;
  torso.BonesNames = {{"Neck", "", -1}};
  TMorphAnim bend = NewMorphAnim("Bend");
  bend.FramesCount = 3;
  bend.Bones = {{MorphTestMatrix(1), MorphTestMatrix(2), MorphTestMatrix(3)}};
  bend.Colliders.resize(3);
  torso.Anims = {bend};
  TMorphCol shadow = NewMorphCol("Shadow");
  shadow.IsProxy = true;
  shadow.ProxyName = "Legs";
  m.MorphCols = {legs, torso, shadow};

  const auto animate = [&](TMeshA& mesh, const TMorphCol& col) {
    mesh.VertexAnim = true;
    mesh.MorphName = col.Name;
    for (const TMorphAnim& a : col.Anims) {
      TMAnim& anim = mesh.MAnims.emplace_back();
      for (int f = 0; f < a.FramesCount; ++f) {
        TMFrame& frame = anim.emplace_back();
        for (const TPointA& p : mesh.Points)
          frame.push_back({p.X + 0.5f * f, p.Y, p.Z - 0.25f * f});
      }
    }
  };
  m.Meshes.push_back(GridMesh("Hips", {.Columns = 2, .Rows = 1}));
  animate(m.Meshes.back(), legs);
  m.Meshes.push_back(GridMesh("Plain", {}));
  m.Meshes.push_back(GridMesh("Chest", {.Columns = 1, .Rows = 2}));
  animate(m.Meshes.back(), torso);
}

inline QImage TestPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixelColor(x, y, QColor((x * 16) % 256, (y * 16) % 256, 90));
  return img;
}

// Materials of every face group, with the embedded textures.
inline void FillLibrary(const TVXMModel& m, TGLMaterialLibrary& lib) {
  for (const TMeshA& mesh : m.Meshes) {
    for (const TFaceA& face : mesh.FaceG) {
      for (const std::string& name : {face.Material, face.Material2}) {
        if (!name.empty() && !lib.LibMaterialByName(name)) lib.Add(name);
      }
    }
  }
  for (const auto& [name, image] : m.Textures) {
    TGLLibMaterial* mat = lib.LibMaterialByName(name);
    if (!mat) mat = lib.Add(name);
    mat->Texture.SetEnabled(true);
    mat->Texture.Image = image;
  }
}

// The model's side data as the save command gathers it.
inline TVXMFileData SideData(TVXMModel& m) {
  TVXMFileData d;
  GetModelGroupsEx(m.Meshes, d.Groups);
  GetModelSmoothBits(m.Meshes, d.Smoothing);
  d.AnimExtras = GetAnimExDatas(m.Anims);
  d.Info = m.Info;
  d.Schemes = m.Schemes;
  d.Scenarios = m.Scenarios;
  d.MorphCols = m.MorphCols;
  for (std::size_t i = 0; i < m.Meshes.size(); ++i) {
    const TMeshA& mesh = m.Meshes[i];
    if (mesh.VertexAnim) d.VertexAnims.push_back({mesh.MorphName, mesh.MAnims, int32_t(i)});
  }
  d.Picture = m.Picture;
  d.Physics.Bodies = m.Physics.Bodies;
  d.Physics.Joints = m.Physics.Joints;
  JoinMeshNames(m.Meshes, "\r\n", d.Physics.MeshNames);
  ResolveColliderBones(m.Colliders, m.Bones);
  d.Colliders = m.Colliders;
  for (std::size_t i = 0; i < m.Meshes.size(); ++i) {
    TMeshA& mesh = m.Meshes[i];
    if (mesh.MeshType != mtProxy || mesh.Proxies.Items.empty()) continue;
    ResolveProxyMeshIndices(m.Meshes, mesh.Proxies);
    TProxyListA list;
    static_cast<TProxyList&>(list) = mesh.Proxies;
    list.MeshIndex = static_cast<int32_t>(i);
    d.Proxies.push_back(list);
  }
  return d;
}

inline bool SaveModel(TVXMModel& m, TBinaryWriter& w, const TVXMSaveOptions& options,
                      std::string* error = nullptr) {
  TGLMaterialLibrary lib;
  FillLibrary(m, lib);
  TGLActor actor;
  TGLFreeForm freeForm;
  TGLBaseMesh* holder = &freeForm;
  if (m.Skeleton) {
    ModelToLightMapSkeletonMeshes(m.Meshes, actor, m.Bones, m.Anims, false);
    holder = &actor;
  } else {
    ModelToLightMapMeshes(m.Meshes, freeForm, false);
  }
  holder->MaterialLibrary = &lib;
  TVXMFileData d = SideData(m);
  TVXMSave2 codec;
  const bool ok = codec.SaveToStream(w, holder, d, options);
  if (error) *error = codec.ErrorText;
  return ok;
}

inline TVXMSaveOptions FullOptions(bool skeleton) {
  TVXMSaveOptions o;
  o.SaveNormals = true;
  o.SkeletonOn = skeleton;
  o.SaveSmoothGroups = true;
  o.SaveTextures = true;
  return o;
}

// Loads into a fresh model; lib receives the materials.
inline bool LoadModel(TBinaryReader& r, TVXMModel& m, TGLMaterialLibrary& lib,
                      std::string* error = nullptr, TChunkMessages* messages = nullptr) {
  TGLActor actor;
  actor.MaterialLibrary = &lib;
  TVXMFileData d;
  TVXMSave2 codec;
  const bool ok = codec.LoadFromStream(r, &actor, d, false);
  if (error) *error = codec.ErrorText;
  if (messages) *messages = codec.Messages;
  if (!ok) return false;
  NativeActorToModel(actor, m.Meshes, m.Bones, m.Anims, false);
  SetModelGroupsEx(d.Groups, m.Meshes, 0);
  SetModelSmoothBits(d.Smoothing, m.Meshes, 0);
  SetAnimExDatas(d.AnimExtras, m.Anims);
  for (const TProxyListA& list : d.Proxies) {
    if (list.MeshIndex < 0 || static_cast<std::size_t>(list.MeshIndex) >= m.Meshes.size()) continue;
    TMeshA& mesh = m.Meshes[static_cast<std::size_t>(list.MeshIndex)];
    mesh.MeshType = mtProxy;
    mesh.Proxies = list;
    for (TProxyItem& item : mesh.Proxies.Items) {
      if (item.MeshIndex >= 0 && static_cast<std::size_t>(item.MeshIndex) < m.Meshes.size())
        item.MeshName = m.Meshes[static_cast<std::size_t>(item.MeshIndex)].Name;
    }
  }
  m.Skeleton = d.SkeletonLoaded;
  m.Info = d.Info;
  m.Schemes = d.Schemes;
  m.Scenarios = d.Scenarios;
  m.MorphCols = d.MorphCols;
  for (const TMAnimN& e : d.VertexAnims) {
    if (e.Count < 0 || static_cast<std::size_t>(e.Count) >= m.Meshes.size()) continue;
    TMeshA& mesh = m.Meshes[static_cast<std::size_t>(e.Count)];
    mesh.VertexAnim = true;
    mesh.MorphName = e.Name;
    mesh.MAnims = e.Anims;
  }
  m.Picture = d.Picture;
  m.Physics.Bodies = d.Physics.Bodies;
  m.Physics.Joints = d.Physics.Joints;
  JoinMeshNames(m.Meshes, "\r\n", m.Physics.MeshNames);
  MeshLinkNamesFromIndexes(m.Physics);
  m.Colliders = d.Colliders;
  for (const auto& mat : lib.Materials()) {
    if (mat->Texture.HasImage()) m.Textures.emplace_back(mat->Name, mat->Texture.Image);
  }
  return true;
}

// A little-endian value at byte At of a written body.
template <class T>
T ValueAt(const std::vector<uint8_t>& bytes, std::size_t at) {
  T v;
  std::memcpy(&v, bytes.data() + at, sizeof(T));
  return v;
}

// Two bodies, the second with two geoms (one linked to both meshes), and two joints: one
// between the bodies, one from the first body to none.
// Scenario "S": collection A playing walk, with a part B playing run (start smooth and focus);
// "Idle2": no scenes; "Long": two scenes with every option and the kept third text between them.
inline TSceneBs TestScenarios() {
  TSceneBs s(3);
  s[0].Name = "S";
  s[0].Scenes.resize(1);
  s[0].Scenes[0].Main = {"A", "walk", "", false, false, false, false, false};
  s[0].Scenes[0].Parts = {{"B", "run", "", true, false, false, true, false}};
  s[1].Name = "Idle2";
  s[2].Name = "Long";
  s[2].Scenes.resize(2);
  s[2].Scenes[0].Main = {"Legs", "jump", "x", true, false, true, false, true};
  s[2].Scenes[0].Parts = {{"Head", "nod", "", false, true, true, true, true},
                          {"Arms", "wave", "yz", false, false, false, false, false}};
  s[2].Scenes[1].Main = {"Legs", "land", "", false, false, false, false, true};
  return s;
}

inline std::vector<uint8_t> ScenarioBytes(const TSceneBs& s) {
  TBinaryWriter w;
  WriteScenariosChunk(w, s);
  return w.Take();
}

inline TPhysicsDescription TestPhysics(const std::string& mesh1, const std::string& mesh2) {
  TPhysicsDescription p;
  TVXMPhysBodGe body;
  body.IsBody = true;
  body.Shape = stBox;
  body.Name = "Body1";
  body.Position = {1, 2, 3};
  body.Size = {0.5f, 1, 2};
  body.Rotation = {{0, 0.6f, 0}, 0.8f};
  body.Mass = 7;
  body.Density = 0.25f;
  body.Tag = -1.5f;
  body.FiniteRot = true;
  body.AutoDisableSteps = 12;
  body.AutoDisableTime = 3.5f;
  const uint32_t b1 = p.Bodies.Add(body);
  body.Name = "Body2";
  body.Shape = stCapsule;
  body.Axis = 1;
  body.Gravity = false;
  const uint32_t b2 = p.Bodies.Add(body);
  TVXMPhysBodGe geom;
  geom.Parent = b2;
  geom.Shape = stTriMesh;
  geom.Name = "Geom1";
  geom.Position = {0, 0, 1};
  geom.MeshLinks = mesh1 + "\r\n" + mesh2 + "\r\n";
  geom.Tag = 4;
  geom.Enabled = false;
  p.Bodies.Add(geom);
  geom.Name = "";
  geom.Shape = stRay;
  geom.MeshLinks = mesh2 + "\r\n";
  p.Bodies.Add(geom);
  TPhysJointRec j;
  j.JointType = 3;
  j.Body1 = b1;
  j.Body2 = b2;
  j.Anchor = {1, 0, -1};
  for (std::size_t k = 0; k < j.Params.size(); ++k) j.Params[k] = 0.5f * static_cast<float>(k);
  p.Joints.Add(j);
  j.JointType = 1;
  j.Body2 = NoBody;
  p.Joints.Add(j);
  return p;
}

// A list of two colliders on bones 1 and 3 of AddSkeleton's chain, and an empty list.
inline TSkelCollidersList TestColliders() {
  TSkelColliders list;
  list.Name = "CollList1";
  TSkelCollider c;
  c.Name = "Collider1";
  c.BoneName = "bone1";  // case differs from the bone's name
  c.ColliderType = ctCapsule;
  c.Matrix = IdentityHmgMatrix;
  c.Matrix[3] = {0.5f, 1, 2, 1};
  c.Scale = {2, 3, 4};
  c.Tag = 70000;
  c.Visible = true;
  c.TagFloat = 2.5f;
  c.Axis1 = {{0, 0, 1}, 0.25f, -1, 1};
  c.Axis2 = {{1, 0, 0}, 0, 0, 0.5f};
  list.Colliders.push_back(c);
  c.Name = "";
  c.BoneName = "Bone3";
  c.ColliderType = 7;
  c.Visible = false;
  list.Colliders.push_back(c);
  TSkelColliders empty;
  empty.Name = "Empty";
  return {list, empty};
}

// The fixtures the round trip and the fuzz seeds use.
inline std::vector<std::pair<std::string, TVXMModel>> Fixtures() {
  std::vector<std::pair<std::string, TVXMModel>> out;
  out.emplace_back("empty", TVXMModel{});
  {
    TVXMModel m;
    m.Meshes.push_back(GridMesh("Flat", {.Columns = 3, .Rows = 2, .FaceGroups = 2}));
    out.emplace_back("flat", m);
  }
  {
    TVXMModel m;
    m.Meshes.push_back(GridMesh("Smooth", {.Columns = 4, .Rows = 3, .Smoothing = true}));
    out.emplace_back("smoothing groups", m);
  }
  for (const int32_t weightSlots : std::array<int32_t, 2>{1, 4}) {
    TVXMModel m;
    AddSkeleton(m, 4);
    m.Meshes.push_back(GridMesh(
        "Skin",
        {.Columns = 3, .Rows = 3, .BonesPerVertex = weightSlots, .BoneCount = 4, .FaceGroups = 2}));
    // Colliders travel with the skeleton.
    if (weightSlots == 4) {
      m.Meshes.push_back(GridMesh("Arm", {.BonesPerVertex = 4, .BoneCount = 4}));
      m.Colliders = TestColliders();
      m.Physics = TestPhysics("Skin", "Arm");
    }
    out.emplace_back("skinned, " + std::to_string(weightSlots) + " weights per vertex", m);
  }
  {
    TVXMModel m;
    m.Meshes.push_back(GridMesh("Lit", {.Columns = 2, .Rows = 2, .LightMap = true}));
    out.emplace_back("lightmap layer", m);
  }
  {
    TVXMModel m;
    AddProxies(m);
    out.emplace_back("proxies with spline nodes", m);
  }
  {
    TVXMModel m;
    m.Meshes.push_back(GridMesh("Textured", {}));
    m.Textures.emplace_back("Mat0", TestPicture(8, 4));
    out.emplace_back("embedded texture", m);
  }
  {
    TVXMModel m;
    m.Meshes.push_back(GridMesh("Lamp", {}));
    TLightOptAs night = DefaultLightScheme();
    night.Name = "Night";
    night.Lights[4].Shining = 1;
    night.Lights[4].Diffuse = TVector{0.1f, 0.2f, 0.5f, 1};
    m.Schemes = {DefaultLightScheme(), night};
    m.Info = "Made by the tests.\r\nSecond line.";
    out.emplace_back("light schemes and info text", m);
  }
  {
    TVXMModel m;
    m.Meshes.push_back(GridMesh("Shot", {}));
    m.Picture = TestPicture(32, 24);
    out.emplace_back("picture", m);
  }
  {
    TVXMModel m;
    m.Meshes.push_back(GridMesh("Keeper", {}));
    m.Meshes.push_back(GridMesh("Wheel", {}));
    m.Physics = TestPhysics("Keeper", "Wheel");
    m.Scenarios = TestScenarios();
    out.emplace_back("physics and scenarios", m);
  }
  {
    TVXMModel m;
    AddMorph(m);
    out.emplace_back("morph collections and animated meshes", m);
  }
  return out;
}

}  // namespace vxmfixtures
