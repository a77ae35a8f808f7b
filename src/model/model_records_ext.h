#pragma once

// The model's records beside the meshes: skeleton and bone animations, bone colliders, morph
// collections, scenarios, light schemes, primitive-script controls and set-aside smoothing
// groups; plus the fixed texts and direction vectors the editors share.
//
// The same layout rules as in model_records.h: packed plain data where a file stores the bytes
// as they are in memory (the light record), ordinary value types everywhere else.
//
// Default-constructed records are all zeros, like the elements that growing an array adds
// (the undo restore and the repairs rely on that); the New... functions give the values of a
// record that an editor creates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/vector_file_side_data.h"
#include "engine/vector_types.h"
#include "model/model_records.h"

class QObject;

// ---- Skeleton ----

struct TSkelBone {
  std::string Name;
  int16_t ID = 0;
  // ID of the parent bone, -1 for a root.
  int16_t Parent = 0;
  std::string Name2;
  // A bone's former ID while the bones are renumbered.
  int16_t Ind = 0;
};
using TSkelBones = std::vector<TSkelBone>;

// One bone's local pose in one frame: position and rotation (radians about X, then Y, then Z).
struct TAniFrame {
  TAffineVector Position{};
  TAffineVector Rotation{};
};
static_assert(sizeof(TAniFrame) == 24 && std::is_trivially_copyable_v<TAniFrame>);

// One frame: one element per bone, in bone order.
using TAniFrames = std::vector<TAniFrame>;

struct TFramesSkelPos {
  TAniFrames Items;
};

struct TSkelAnim {
  std::string Name;
  std::vector<TAniFrames> Frames;
  // Playing mode (values as TMorphAnim::Mode) and frame interval handed to the engine actor.
  uint8_t Mode = 0;
  int32_t Interval = 0;
};
using TSkelAnims = std::vector<TSkelAnim>;

// An animation as the skeleton editor creates it: loop, interval 100.
TSkelAnim NewSkelAnim(std::string name);

using TMatrixes = std::vector<TMatrix>;

// One entry of the bone-animation library: a chain of bones cut out of an animation.
struct TBoneSkelAnim {
  std::string ModelName;
  std::string AnimName;
  std::string BoneName;
  std::string Info;
  // One track per bone of the chain, bone-major.
  std::vector<TFramesSkelPos> Tracks;
};
using TBoneSkelAnimArr = std::vector<TBoneSkelAnim>;

struct TBoneSkelAnims {
  TBoneSkelAnimArr Items;
};

// ---- Colliders ----

enum : uint8_t { ctSphere = 0, ctCapsule = 1, ctCylinder = 2, ctBox = 3 };

// A limit axis of a collider (24 bytes).
struct TColliderAxis {
  TAffineVector Dir{};
  float Extra = 0;  // carried along, not interpreted
  float MinAngle = 0;
  float MaxAngle = 0;

  // A limit is drawn only when the range is wider than a rounding error.
  bool HasLimit() const { return MaxAngle - 0.00001f > MinAngle; }
};
static_assert(sizeof(TColliderAxis) == 24 && std::is_trivially_copyable_v<TColliderAxis>);

struct TSkelCollider {
  std::string Name;
  std::string BoneName;
  // -1 when the collider hangs on no bone.
  int16_t BoneID = 0;
  // ctSphere..ctBox; any other value is an unknown type.
  uint8_t ColliderType = ctSphere;
  TMatrix Matrix{};
  // Radius, length, width, height, depth, depending on the type.
  TAffineVector Scale{};
  int32_t Tag = 0;
  bool Visible = false;
  float TagFloat = 0;
  TColliderAxis Axis1;
  TColliderAxis Axis2;
};

// The type's name as the collider lists show it: "Unknown" for a type byte of 4 or more.
const char* ColliderTypeName(uint8_t colliderType);
inline const char* ColliderTypeName(const TSkelCollider& collider) {
  return ColliderTypeName(collider.ColliderType);
}

struct TSkelColliders {
  std::string Name;
  std::vector<TSkelCollider> Colliders;
};
using TSkelCollidersList = std::vector<TSkelColliders>;

// ---- Morph ----

// One bone (tag) track of a morph animation: the bone's matrix relative to its parent bone,
// one per frame.
using TMorphBone = std::vector<TMatrix>;

// The bounding volume of one frame (40 bytes).
struct TMorphColl {
  TAffineVector BoxMin{};
  TAffineVector BoxMax{};
  TAffineVector Position{};
  float Radius = 0;
};
static_assert(sizeof(TMorphColl) == 40 && std::is_trivially_copyable_v<TMorphColl>);
using TMorphColls = std::vector<TMorphColl>;

// Play modes of morph animations, in the order of the engine actor's animation modes.
enum : uint8_t {
  maNone = 0,
  maPlayOnce = 1,
  maLoop = 2,
  maBounceForward = 3,
  maBounceBackward = 4,
  maLoopBackward = 5,
  maExternal = 6
};

struct TMorphAnim {
  std::string Name;
  int32_t FramesCount = 0;
  uint8_t Mode = maNone;
  int32_t Interval = 0;
  // One track per bone of the collection.
  std::vector<TMorphBone> Bones;
  // One bounding volume per frame.
  TMorphColls Colliders;
};
using TMorphAnims = std::vector<TMorphAnim>;

// An animation as the morph page creates it: loop, interval 1000.
TMorphAnim NewMorphAnim(std::string name);

struct TMorphBoneNames {
  std::string Name;
  // A bone of the same collection; "" for a root.
  std::string ParentName;
  // Resolved from ParentName before use, -1 for none.
  int32_t ParentIndex = 0;
};

// One morph collection: one part of an animated actor.
struct TMorphCol {
  std::string Name;
  TMorphAnims Anims;
  int32_t BonesCount = 0;
  std::string ParentName;
  // The parent collection's bone this collection hangs on.
  int32_t ParentBone = 0;
  // The collection plays the animations of the collection ProxyName.
  bool IsProxy = false;
  std::string ProxyName;
  // Remembered selections of the morph page.
  int32_t SelAnim = 0;
  int32_t SelFrame = 0;
  int32_t SelThird = 0;
  std::vector<TMorphBoneNames> BonesNames;
  bool Flag = false;
  std::string ColliderName;
};
using TMorphCols = std::vector<TMorphCol>;

// A collection as the morph page creates it: no remembered selections (-1).
TMorphCol NewMorphCol(std::string name);

// One mesh's vertex animations as the native file carries them.
struct TMAnimN {
  std::string Name;
  TMAinms Anims;
  // The mesh the animations belong to.
  int32_t Count = 0;
};
using TMAinmNs = std::vector<TMAnimN>;

// Selection of each vertex of the morph frame on display.
using TMorphSel = std::vector<bool>;

// ---- Scenarios ----

// A collection and animation pair.
struct TSCColAnim {
  std::string ColName;
  std::string AnimName;
  std::string Extra;  // kept and saved, never set by the editor
  bool StartSmooth = false;
  bool BreakOnEnd = false;
  bool PlayOnce = false;
  bool Focus = false;
  bool SetPosition = false;
};
using TSCColAnims = std::vector<TSCColAnim>;

// One scene: the main pair and further pairs started with it.
struct TSceneBItem {
  TSCColAnim Main;
  TSCColAnims Parts;
};
using TSceneBItems = std::vector<TSceneBItem>;

// One scenario: scenes played one after another.
struct TSceneB {
  std::string Name;
  TSceneBItems Scenes;
  int32_t Value = 0;
};
using TSceneBs = std::vector<TSceneB>;

// ---- Light schemes ----

enum : uint8_t { lsSpot = 0, lsOmni = 1, lsParallel = 2 };

#pragma pack(push, 1)

// One light of a scheme (94 bytes, the same bytes in memory and in files).
struct TLightOptA {
  uint8_t Shining = 0;
  // lsSpot, lsOmni or lsParallel.
  uint8_t Style = lsSpot;
  TPackedVector3 Position;
  TPackedVector3 SpotDirection;
  TPackedVector4 Ambient;
  TPackedVector4 Diffuse;
  TPackedVector4 Specular;
  float SpotCutOff = 0;
  float SpotExponent = 0;
  float ConstAttenuation = 0;
  float LinearAttenuation = 0;
  float QuadraticAttenuation = 0;
};

#pragma pack(pop)

static_assert(sizeof(TLightOptA) == 94 && std::is_trivially_copyable_v<TLightOptA>);
static_assert(offsetof(TLightOptA, Position) == 2 && offsetof(TLightOptA, Ambient) == 26 &&
              offsetof(TLightOptA, SpotCutOff) == 74 &&
              offsetof(TLightOptA, QuadraticAttenuation) == 90);

inline constexpr int LightsPerScheme = 8;

// One light scheme: a name and always eight lights, stored one after the other (752 bytes).
struct TLightOptAs {
  std::string Name;
  std::array<TLightOptA, LightsPerScheme> Lights{};
};
static_assert(sizeof(std::array<TLightOptA, LightsPerScheme>) == 752);
using TLightOptAss = std::vector<TLightOptAs>;

// ---- Primitive-script controls ----

enum : uint8_t { pkInteger = 0, pkFloat = 1, pkBoolean = 2, pkCombo = 3 };

// A parameter control declared by a primitive script.
struct TPrimMenuIt {
  uint8_t Kind = pkInteger;
  // The default: 1.0 or 0 for a Boolean, a whole number for an integer.
  float Value = 0;
  float MinValue = 0;
  float MaxValue = 0;
  // The panel control linked to this entry; not owned, null when none.
  QObject* Control = nullptr;
  std::string Name;
  std::string Caption;
  // The combo's items, one a line.
  std::string Items;
  std::string Hint;
  std::string Extra;
};
using TPrimMenuIts = std::vector<TPrimMenuIt>;

// ---- Smoothing groups set aside ----

// Per point the index of its normal for one smoothing bit, -1 unset.
using TNormalsArrA = std::vector<int32_t>;
// SmoothGroups of the triangles of one face group, of a mesh's face groups, of every mesh.
using TNormalsFGA = std::vector<uint32_t>;
using TNormalsMhA = std::vector<TNormalsFGA>;
using TNormalsMhsA = std::vector<TNormalsMhA>;

// Smoothing masks read from a model file (TSmooth3DsMeshs: per mesh, per face list, per face)
// come with the reader's side data.

// ---- Fixed texts and vectors ----
//
// The text tables are rows of characters rather than pointers to texts, so that they need no
// relocation and stay in the program's read-only data.

// Status-bar pieces of the mouse mode: the axis locks by block mask 0..7, the keep-grid mark
// (off, on) and the rotation axis (x, y, z, screen).
extern const char AxisLockNames[8][4];
extern const char KeepGridNames[2][2];
extern const char RotateAxisNames[4][2];

// The direction choices of the projecting commands (the minus is byte 150, the en dash of the
// Windows-1252 code page) and the axis choices of the plane cut.
extern const char ProjectionAxisList[];
extern const char PlaneCutAxisList[];

// For each choice of ProjectionAxisList: the direction, the second and the third axis.
struct TProjectionAxes {
  TAffineVector Direction;
  TAffineVector Second;
  TAffineVector Third;
};
extern const std::array<TProjectionAxes, 6> ProjectionAxes;

// Presets of the skeleton page's bone-motion formulas: PosX, PosY, PosZ, RotX, RotY, RotZ.
extern const char BoneFormulaPresets[6][48];
