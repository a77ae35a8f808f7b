#pragma once

// The mesh and skeleton chunk calls of the native codec, with the face-group names
// and the animation extras passed as plain values. The chunk bodies and the codec's side data
// each declare their own TVXMGroupsEx and TVXMAnimExData1 (of different layouts), so no
// translation unit may see both; this file keeps the chunk bodies' types on its side.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/binary_stream.h"
#include "model/model_records_ext.h"
#include "vxmfile/chunk_io.h"

class TMeshObject;
class TMeshObjectList;
class TGLActor;

// Name and visible flag of each face group of one mesh object.
using TVXMGroupValues = std::vector<std::pair<std::string, uint8_t>>;

void CallWriteMeshesChunk(TBinaryWriter& Writer, const TMeshObject& MeshObject,
                          const TVXMGroupValues& Groups, const TNormalsMhA& Smoothing,
                          bool SaveNormals, bool WriteWeights, int32_t BoneCountPlus1,
                          bool SaveSmoothing, TChunkMessages* Messages);

bool CallReadMeshesChunk(TBinaryReader& Reader, TMeshObjectList& MeshObjects,
                         TVXMGroupValues& Groups, bool SkeletonLoaded, TNormalsMhA& Smoothing,
                         int32_t BoneCount, TChunkMessages* Messages);

void CallWriteSkeletonChunk(TBinaryWriter& Writer, const TGLActor& Actor);
bool CallReadSkeletonChunk(TBinaryReader& Reader, TGLActor& Target, int32_t BoneCount,
                           TChunkMessages* Messages);
int32_t CallSkelAnimFrameCount(const TGLActor& Actor, int32_t AnimationIndex);
void CallWriteSkelAnimsChunk(TBinaryWriter& Writer, const TGLActor& Actor, int32_t AnimationIndex,
                             int32_t Interval, uint8_t Mode);
bool CallReadSkelAnimsChunk(TBinaryReader& Reader, TGLActor& Target, int32_t AnimationIndex,
                            int32_t FrameCount, int32_t BoneCount, int32_t& Interval, uint8_t& Mode,
                            TChunkMessages* Messages);
