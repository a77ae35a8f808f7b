#pragma once

// The mesh chunk of the native file: one engine mesh object with its vertex, normal, texture
// and lightmap coordinate pools, its bone weights and its lightmap face groups, plus the face
// groups' names, visible flags and smoothing bits, which the engine objects do not keep.
//
// Index lists are stored 1, 2 or 4 bytes wide by the size of the pool they index (see
// MeshIndexWidth); the reader checks every index against its pool.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/mesh_objects.h"
#include "model/model_records_ext.h"
#include "vxmfile/chunk_io.h"
#include "vxmfile/vxm_side_arrays.h"

// The mesh layout the writer uses, and the face-group format.
inline constexpr uint8_t MeshChunkVersion = 3;
inline constexpr int32_t MeshFaceGroupFormat = 2;
// Weight slots per vertex a file may ask for; more would let a tiny file claim huge storage.
inline constexpr int32_t MaxMeshBonesPerVertex = 32;

// Bytes per index of a list over poolCount items: 1 up to 256 items, 4 above 65536, else 2
// (face-group format 1: 1 up to 255, 4 above 65535).
int32_t MeshIndexWidth(int64_t poolCount, int32_t faceGroupFormat = MeshFaceGroupFormat);

// Writes one MSH1 body. boneCountPlus1 is the skeleton's bone count plus 1; it chooses the
// width of bone IDs and only bone IDs below the bone count are stored (others as 0, with a
// message). Every face group must be a TFGVertexNormalTexIndexListLigthMaps ("Error ! Not
// TFGVertexNormalTexIndexListLigthMaps" otherwise) and every stored index must lie in its pool,
// since the reader derives the index width from the pool: both throw EStreamError.
void WriteMeshesChunk(TBinaryWriter& writer, const TMeshObject& meshObject,
                      const TVXMGroupsExs& groups, const TNormalsMhA& smoothing, bool saveNormals,
                      bool writeWeights, int32_t boneCountPlus1, bool saveSmoothing,
                      TChunkMessages* messages = nullptr);

// Reads one MSH1 body (layouts 2 and 3, face-group formats 1 and 2) into a new mesh object,
// skeletal when skeletonLoaded, appended to meshObjects; groups and smoothing receive one entry
// per face group. boneCount is the bone count of the skeleton read before (0 for none).
// A mesh layout or face-group format the reader does not know appends nothing, leaves groups
// and smoothing alone, notes a message and returns false; the caller skips the rest of the
// chunk. Malformed data throws EReadError and also appends nothing.
//
// The strict form (the engine-side loader's) goes on past nothing: an unknown mesh layout or
// face-group format, or a texture layer count other than 1 or 2, throws EAssertionFailed with
// the loader's message, and a bone ID outside the skeleton throws EReadError.
// What a mesh chunk stores beside the mesh object: the byte after the name, the layout, and
// the weight form's type value.
struct TMeshChunkStored {
  uint8_t HasBones = 0;
  uint8_t Version = 0;
  int32_t BoneWeightType = 0;
  // Per face group the stored number of smoothing values; -1 for format 1, which has none.
  std::vector<int32_t> SmoothCounts;
};
//
// The plain form (the plug-in exchange's record) keeps what the file holds: the normals also
// with a skeleton, no normals made up, weight records also without a skeleton and bone IDs as
// stored; the object is always skinned.
struct TMeshReadRules {
  bool Strict = false;
  bool Plain = false;
  TMeshChunkStored* Stored = nullptr;
  // When set, receives the mesh's texture layer count (1, or 2 with lightmap coordinates).
  int32_t* LayerCount = nullptr;
};
bool ReadMeshesChunk(TBinaryReader& reader, TMeshObjectList& meshObjects, TVXMGroupsExs& groups,
                     bool skeletonLoaded, TNormalsMhA& smoothing, int32_t boneCount,
                     TChunkMessages* messages = nullptr, const TMeshReadRules& rules = {});
