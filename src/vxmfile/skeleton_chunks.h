#pragma once

// The skeleton chunks of the native file: the actor's bone tree (IDs, parents, names, in
// pre-order) and one chunk per skeleton animation with its frames' bone positions and rotations,
// its frame interval and play mode.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "vxmfile/chunk_io.h"
#include "vxmfile/vxm_side_arrays.h"

inline constexpr uint8_t SkeletonChunkVersion = 1;
inline constexpr uint8_t SkelAnimChunkVersion = 1;

// Writes the SKL1 body: the version, then every bone in pre-order (each root, then its
// descendants) as ID, parent ID (-1 for a root) and name. IDs outside 16 bits throw EStreamError.
void WriteSkeletonChunk(TBinaryWriter& writer, const TGLActor& actor);
// The bone records of an SKL1 body of layout 1 and the head of an ANM1 body, as stored; the
// plain-record codec reads and writes these directly.
struct TSkeletonChunkBone {
  int16_t ID = 0;
  int16_t Parent = -1;
  std::string Name;
};
std::vector<TSkeletonChunkBone> ReadSkeletonBones(TBinaryReader& reader, int32_t boneCount);
// The version byte, then the bones in the given order.
void WriteSkeletonBones(TBinaryWriter& writer, const std::vector<TSkeletonChunkBone>& bones);
struct TSkelAnimChunkHead {
  int32_t Interval = 0;
  uint8_t Mode = 0;
  std::string Name;
};
TSkelAnimChunkHead ReadSkelAnimHead(TBinaryReader& reader);
// The version byte, interval, mode and name; the frames follow.
void WriteSkelAnimHead(TBinaryWriter& writer, const TSkelAnimChunkHead& head);

// The strict form of the skeleton readers (the engine-side loader's) throws EAssertionFailed
// where the editor's goes on: an unknown layout, a target skeleton that has bones already, a
// bone whose parent was not built before it.
struct TSkeletonReadRules {
  bool Strict = false;
};

// Reads an SKL1 body of boneCount bones (layouts 0 and 1) and builds the bone tree when the
// target's skeleton has none yet (otherwise the bones are read and dropped). A bone whose parent
// is unknown is left out, with a message. Another layout is skipped with a message (false).
bool ReadSkeletonChunk(TBinaryReader& reader, TGLBaseMesh& target, int32_t boneCount,
                       TChunkMessages* messages = nullptr, const TSkeletonReadRules& rules = {});

// Frames of the animation (end frame - start frame + 1), the ANM1 header's third field; 0 for
// an index outside the animations.
int32_t SkelAnimFrameCount(const TGLActor& actor, int32_t animationIndex);
// Writes one ANM1 body: version, interval, mode, name and per frame, per bone j below the bone
// count, position and rotation. Nothing for an index outside the animations; a frame range
// outside the skeleton's frames, or a frame with fewer bones, throws EStreamError.
void WriteSkelAnimsChunk(TBinaryWriter& writer, const TGLActor& actor, int32_t animationIndex,
                         int32_t interval, uint8_t mode);
// Reads one ANM1 body of frameCount frames of boneCount bones: adds the frames after the
// skeleton's frames ("a" and the frame's number) and, when the target is an actor, an animation
// over them, and fills extras. Another layout is skipped with a message (false); no bones or no
// frames add nothing.
bool ReadSkelAnimsChunk(TBinaryReader& reader, TGLBaseMesh& target, int32_t animationIndex,
                        int32_t frameCount, int32_t boneCount, TVXMAnimExData1& extras,
                        TChunkMessages* messages = nullptr, const TSkeletonReadRules& rules = {});
