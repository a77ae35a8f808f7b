#pragma once

// The body of the native file's physics chunk (PHS1): a version byte, six counts, the body and
// geom names as CR LF texts, the geoms' mesh links as indexes, then fixed-size body, geom and
// joint records. Layout 2 is written; layout 1, with shorter body and geom records, is read
// and widened.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/binary_stream.h"
#include "model/physics_description.h"

inline constexpr int32_t PhysicsLayoutOld = 1;
inline constexpr int32_t PhysicsLayoutCurrent = 2;

// Record sizes of the two layouts.
inline constexpr int64_t PhysBodyRecordSize = 78;
inline constexpr int64_t PhysBodyRecordSizeOld = 57;
inline constexpr int64_t PhysGeomRecordSize = 70;
inline constexpr int64_t PhysGeomRecordSizeOld = 69;
inline constexpr int64_t PhysJointRecordSize = 101;
inline constexpr int64_t PhysChunkHeadSize = 25;

struct TVXM01Bodys {
  uint8_t Shape = 0;
  TAffineVector Position{};
  TAffineVector Size{};
  TQuaternion Rotation = IdentityQuaternion;
  int32_t Axis = 0;
  float Mass = 0;
  float Density = 0;
  float Tag = 0;
  uint8_t Enabled = 1;
  uint8_t Gravity = 1;
  uint8_t FiniteRot = 0;
  uint8_t AutoDisable = 0;
  uint8_t AutoDisableDef = 1;
  float AutoDisableLinear = 0;
  float AutoDisableAngular = 0;
  float AutoDisableTime = 0;
  int32_t AutoDisableSteps = 0;
};

struct TVXM01Geoms {
  uint8_t Shape = 0;
  // The owning body's number among the chunk's bodies; -1 none.
  int32_t Parent = -1;
  TAffineVector Position{};
  TAffineVector Size{};
  TQuaternion Rotation = IdentityQuaternion;
  int32_t Axis = 0;
  float Mass = 0;
  float Density = 0;
  int32_t FirstMeshLink = 0;
  int32_t MeshLinkCount = 0;
  float Tag = 0;
  uint8_t Enabled = 1;
};

struct TVXM1Joints {
  uint8_t JointType = 0;
  int32_t Body1 = -1;
  int32_t Body2 = -1;
  TQuaternion Axis1 = IdentityQuaternion;
  TQuaternion Axis2 = IdentityQuaternion;
  TAffineVector Anchor{};
  TJointParams Params{};
};

using TVXM1MeshLinksList = std::vector<int32_t>;

struct TPhysRecords {
  TVXM1MeshLinksList MeshLinks;
  std::string BodyNames;
  std::string GeomNames;
  std::vector<TVXM1Joints> Joints;
  std::vector<TVXM01Geoms> Geoms;
  std::vector<TVXM01Bodys> Bodies;
};

// The records of the lists; MeshNames (one per line) turn the geoms' links into indexes, and a
// link that names no mesh is dropped.
TPhysRecords PhysListsToRecords(const TBodyAList& Bodies, const TJointsAList& Joints,
                                const std::string& MeshNames);
// Replaces the lists' contents (appends with Add) by the records: each body followed by its
// geoms; geoms of no body are not made; joint bodies counted from the bodies there before.
void PhysRecordsToLists(TBodyAList& Bodies, TJointsAList& Joints, const TPhysRecords& Records,
                        bool Add);

// Writes the chunk body in the current layout from records (their link starts and counts as
// they are).
void WritePhysicsRecords(TBinaryWriter& Stream, const TPhysRecords& Records);
// Writes the chunk body in the current layout.
void WritePhysicsChunk(TBinaryWriter& Stream, const std::string& MeshNames,
                       const TBodyAList& Bodies, const TJointsAList& Joints);
// Reads a chunk body of Layout 1 or 2 into Records. False, with only the version byte read,
// for a version other than 1. Throws EStreamError (EReadError) when the body is cut short or
// its counts do not fit the bytes left.
bool ReadPhysicsRecords(TBinaryReader& Stream, int32_t Layout, TPhysRecords& Records);
// ReadPhysicsRecords, then the lists are replaced (Add: appended); they stay untouched when
// the read fails or throws.
bool ReadPhysicsChunk(TBinaryReader& Stream, TBodyAList& Bodies, TJointsAList& Joints,
                      int32_t Layout, bool Add);
