/*
 * Forwards the mesh, skeleton and skeletal animation chunk calls to the chunk bodies' own readers
 * and writers, so that callers need not see those record types. Face-group names and flags are
 * copied into the chunk records before a mesh write and back after a read; the animation interval
 * and mode are unpacked after a read. The other arguments pass straight through, and no state is
 * kept between calls.
 */
#include "vxmfile/vxm_engine_chunk_calls.h"

#include "vxmfile/mesh_chunks.h"
#include "vxmfile/skeleton_chunks.h"

void CallWriteMeshesChunk(TBinaryWriter& Writer, const TMeshObject& MeshObject,
                          const TVXMGroupValues& Groups, const TNormalsMhA& Smoothing,
                          bool SaveNormals, bool WriteWeights, int32_t BoneCountPlus1,
                          bool SaveSmoothing, TChunkMessages* Messages) {
  TVXMGroupsExs groups;
  groups.reserve(Groups.size());
  for (const auto& [name, visible] : Groups) groups.push_back({name, visible});
  WriteMeshesChunk(Writer, MeshObject, groups, Smoothing, SaveNormals, WriteWeights, BoneCountPlus1,
                   SaveSmoothing, Messages);
}

bool CallReadMeshesChunk(TBinaryReader& Reader, TMeshObjectList& MeshObjects,
                         TVXMGroupValues& Groups, bool SkeletonLoaded, TNormalsMhA& Smoothing,
                         int32_t BoneCount, TChunkMessages* Messages) {
  // The groups are read into a local list, so a refused chunk leaves the caller's Groups as they
  // were. MeshObjects and Smoothing go to the reader directly and have no such guard here.
  TVXMGroupsExs groups;
  if (!ReadMeshesChunk(Reader, MeshObjects, groups, SkeletonLoaded, Smoothing, BoneCount,
                       Messages)) {
    return false;
  }
  Groups.clear();
  Groups.reserve(groups.size());
  for (TVXMGroupsEx& g : groups) Groups.emplace_back(std::move(g.Name), g.Visible);
  return true;
}

void CallWriteSkeletonChunk(TBinaryWriter& Writer, const TGLActor& Actor) {
  WriteSkeletonChunk(Writer, Actor);
}

bool CallReadSkeletonChunk(TBinaryReader& Reader, TGLActor& Target, int32_t BoneCount,
                           TChunkMessages* Messages) {
  return ReadSkeletonChunk(Reader, Target, BoneCount, Messages);
}

int32_t CallSkelAnimFrameCount(const TGLActor& Actor, int32_t AnimationIndex) {
  return SkelAnimFrameCount(Actor, AnimationIndex);
}

void CallWriteSkelAnimsChunk(TBinaryWriter& Writer, const TGLActor& Actor, int32_t AnimationIndex,
                             int32_t Interval, uint8_t Mode) {
  WriteSkelAnimsChunk(Writer, Actor, AnimationIndex, Interval, Mode);
}

bool CallReadSkelAnimsChunk(TBinaryReader& Reader, TGLActor& Target, int32_t AnimationIndex,
                            int32_t FrameCount, int32_t BoneCount, int32_t& Interval, uint8_t& Mode,
                            TChunkMessages* Messages) {
  TVXMAnimExData1 extras;
  const bool ok =
      ReadSkelAnimsChunk(Reader, Target, AnimationIndex, FrameCount, BoneCount, extras, Messages);
  // Both are set even when the read returned false, so the caller must check the result before
  // using them.
  Interval = extras.Interval;
  Mode = extras.Mode;
  return ok;
}
