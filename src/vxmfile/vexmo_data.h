#pragma once

// One plain record of a whole native model file, without any engine object: what the plug-in
// exchange writes for a plug-in and takes back from it. The stand-alone codec (vexmo_loader.h)
// reads a file into it and writes it back; the conversions (vexmo_conversions.h) fill it from
// the model and return it to the model.
//
// Some names repeat model record names with smaller layouts of their own; they live in the
// namespace VexmoTypes. Light schemes and morph collections have the model's own layout, so
// the record uses the model's types for them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "vxmfile/physics_chunk.h"

namespace VexmoTypes {

using TStrArray = std::vector<std::string>;
using TBytes = std::vector<uint8_t>;

// ---- Physics ----

// A body and a geom as the physics chunk stores them, with their names; a geom's links are
// its own slice of the chunk's mesh-link list (the record's start and count are rebuilt from
// them on writing).
struct TVXM1Body {
  std::string Name;
  TVXM01Bodys Record;
};
struct TVXM1Geom {
  std::string Name;
  TVXM01Geoms Record;
  std::vector<int32_t> MeshLinks;
};
using TVXM1Bodys = std::vector<TVXM1Body>;
using TVXM1Geoms = std::vector<TVXM1Geom>;
using TVXM1JointList = std::vector<::TVXM1Joints>;

struct TVXMPhysic {
  TVXM1Bodys Bodys;
  TVXM1Geoms Geoms;
  TVXM1JointList Joints;
};

// ---- Materials ----

inline constexpr int MaterialPropsSize = 101;
struct TVexmoMaterial {
  std::string Name;
  std::string TextureFile;
  std::string Texture2;
  // The material's property record byte for byte in file order (colours, shininess,
  // brightness, gamma, normal-map scale, the mode bytes, enabled, apply flag, mapping mode).
  std::array<uint8_t, MaterialPropsSize> Props{};
};
struct TVexmoMaterials {
  uint8_t Version = 3;
  std::vector<TVexmoMaterial> Items;
};

// ---- Skeleton, animations, colliders ----

struct TVexmoSkeletonBone {
  std::string Name;
  int16_t ID = 0;
  int16_t ParentID = -1;
};
struct TVexmoSkeleton {
  std::string Name;
  uint8_t Version = 1;
  std::vector<TVexmoSkeletonBone> Bones;
};
using TVexmoSkeletons = std::vector<TVexmoSkeleton>;

// Position X, Y, Z and rotation X, Y, Z of one bone in one frame.
using TVXMSkelABone = std::array<float, 6>;
using TVXMSkelAFrame = std::vector<TVXMSkelABone>;
struct TVXMSkelAnimation {
  uint8_t Version = 0;
  int32_t Interval = 0;
  uint8_t Mode = 0;
  std::string Name;
  std::vector<TVXMSkelAFrame> Frames;
};
using TVXMSkelAnimations = std::vector<TVXMSkelAnimation>;

struct TVexmoSkelCollider {
  std::string Name;
  int16_t BoneID = 0;
  uint8_t Kind = 0;
  // The fourth entries of rows 1 to 3 are 0 in memory; the file keeps the scale there.
  TMatrix Matrix{};
  TAffineVector Scale{};
  int32_t Tag = 0;
  float TagF = 0;
  uint8_t Visible = 0;
  TColliderAxis Axis1;
  TColliderAxis Axis2;
};
struct TVexmoSkelColliders {
  std::string Name;
  std::vector<TVexmoSkelCollider> Colliders;
};
using TVexmoSkelCollidersList = std::vector<TVexmoSkelColliders>;

// ---- Morph data ----

using TVXMMorphCollection = ::TMorphCol;
using TVXMMorphCollections = ::TMorphCols;
// One entry per animated mesh: Name is the morph collection, Count the mesh's index.
using TMAinmNs = ::TMAinmNs;

// ---- Meshes ----

#pragma pack(push, 1)
// One triangle (53 bytes): points, normals, the texture indices of layers 1 and 2 per
// corner, selection and the smoothing bits.
struct TVXMTrig {
  int32_t P[3] = {0, 0, 0};
  int32_t N[3] = {0, 0, 0};
  int32_t T1[3] = {0, 0, 0};
  int32_t T2[3] = {0, 0, 0};
  uint8_t Selected = 0;
  uint32_t SmoothGroups = 0;
};
#pragma pack(pop)
static_assert(sizeof(TVXMTrig) == 53 && offsetof(TVXMTrig, T2) == 36 &&
              offsetof(TVXMTrig, Selected) == 48 && offsetof(TVXMTrig, SmoothGroups) == 49);

struct TVXMFaceGr {
  std::vector<TVXMTrig> Trigs;
  std::string Name;
  // Material of texture layer 1 and, with two layers, of layer 2.
  std::vector<std::string> Materials;
  uint8_t Visible = 1;
  int32_t NormalIndexCount = 0;
  int32_t SmoothCount = 0;
};
using TVXMFaceGrs = std::vector<TVXMFaceGr>;

struct TProxyItem {
  uint8_t Visible = 0;
  int32_t MeshIndex = 0;
  TMatrix Matrix{};
  // In memory only: the stored fields Matrix was composed from (as the model's proxy item).
  ::TProxyPlacement Placement;
  uint8_t Expand = 0;
  std::string ParentName;
  std::string Name;
  uint8_t SplineTail = 0;
  // 0 plain copy, 1 along a spline, 2 way points.
  uint8_t ProxyType = 0;
  int32_t SplineMeshCount = 0;
  float SplineIndent = 0;
  std::array<uint32_t, 2> SplineParams{};
  uint32_t SplineParam3 = 0;
  std::vector<TProxySplineNode> SplineNodes;
};
struct TProxyList {
  std::vector<TProxyItem> Items;
};

// One influence on a point.
using TVertexBoneWeightAs = std::vector<TVertexBoneWeightA>;
// Per point its list of influences.
using TVertexBoneWeightAss = std::vector<TVertexBoneWeightAs>;
using TVXMTexturPoints = std::vector<TTexturPoint>;

struct TVXMMesh {
  std::string Name;
  std::vector<TPointA> Points;
  std::vector<TAffineVector> Normals;
  std::vector<TVXMTexturPoints> Textures;
  TVXMFaceGrs FaceGroups;
  bool Visible = false;
  uint8_t Spare = 0;
  TProxyList Proxies;
  uint8_t HasBones = 0;
  uint8_t Mode = 0;
  TVertexBoneWeightAss BoneWeights;
  int32_t BoneWeightType = 0;
  int32_t FaceGroupType = 0;
  // In memory only: the codec neither reads nor writes them.
  std::string CollectionName;
  ::TMAinms VertexAnims;
};
using TVXMMeshs = std::vector<TVXMMesh>;

// ---- Picture and unknown chunks ----

struct TVexmoScreenShot {
  int32_t Kind = 0;
  std::string Ext;
  TBytes Data;
};
struct TVexmoUnknownBlock {
  // The four tag characters as one value in file byte order.
  uint32_t Tag = 0;
  int32_t Third = 0;
  TBytes Data;
};
using TVexmoUnknownBlocks = std::vector<TVexmoUnknownBlock>;

}  // namespace VexmoTypes

struct TVexmoData {
  TLightOptAss LightSchemes;
  VexmoTypes::TVXMPhysic Physic;
  std::string Info;
  VexmoTypes::TVexmoMaterials Materials;
  VexmoTypes::TVexmoSkeletons Skeletons;
  VexmoTypes::TVXMSkelAnimations SkelAnimations;
  VexmoTypes::TVexmoSkelCollidersList SkelColliders;
  VexmoTypes::TVXMMorphCollections MorphCollections;
  VexmoTypes::TMAinmNs MeshAnims;
  VexmoTypes::TVXMMeshs Meshs;
  VexmoTypes::TVexmoScreenShot ScreenShot;
  VexmoTypes::TStrArray Log;
  std::string ErrorText;
  VexmoTypes::TVexmoUnknownBlocks UnknownBlocks;
  bool isINF1 = false;
  bool isPHS1 = false;
  bool isMAL1 = false;
  bool isSKL1 = false;
  bool isANS1 = false;
  bool isCLL1 = false;
  bool isMSL1 = false;
  bool isPXL1 = false;
  bool isMAN1 = false;
  bool isMMD1 = false;
  bool isLGS1 = false;
  bool isIMG1 = false;
  bool isUnknownBlocks = false;
};

void ClearVexmoData(TVexmoData& Data);

// The physics chunk's records and the record's physics: names from the name texts (empty past
// their last line), each geom's slice of the mesh-link list. A slice outside the list throws
// EStreamError. Back, the names become the texts and the slices one list again.
VexmoTypes::TVXMPhysic PhysicFromRecords(const TPhysRecords& Records);
TPhysRecords PhysicToRecords(const VexmoTypes::TVXMPhysic& Physic);

// A proxy list as the proxy block stores it and back. The record's spline settings hold the
// model's three spline values and its selected node; SplineTail is the model's mirror axis.
::TProxyList ProxiesToModel(const VexmoTypes::TProxyList& List);
VexmoTypes::TProxyList ProxiesFromModel(const ::TProxyList& List);
// A collider list as the collider chunk stores it and back (bone names are not carried).
VexmoTypes::TVexmoSkelColliders CollidersFromModel(const TSkelColliders& List);
TSkelColliders CollidersToModel(const VexmoTypes::TVexmoSkelColliders& List);
// Empties the mesh; CollectionName and VertexAnims stay.
void ClearVexmoMesh(VexmoTypes::TVXMMesh& Mesh);
