#pragma once

// The bodies of the native file's morph chunks: MAN1 holds the morph collections (bones,
// animations, bone matrices, frame colliders), MMD1 the meshes' vertex animations. Both are
// fixed-size record blocks followed by one block of name characters; the readers size every
// block from what they read before it and check it against the bytes left before allocating.
//
// The readers return false, with their message, on a version they do not know or data that
// does not fit the model; they throw EStreamError on a body too short for its counts. Either
// way the output is left as it was.

#include <cstdint>

#include "engine/binary_stream.h"
#include "model/model_records_ext.h"
#include "vxmfile/chunk_io.h"

class TGLBaseMesh;

// Writes a MAN1 body (version 1); returns the collection count for the header's third field.
// Every collection gets exactly BonesCount bone records (names it lacks are written empty).
int32_t WriteMorphCollectionsChunk(TBinaryWriter& Stream, const TMorphCols& Cols);

// The strict form (the engine-side loader's) tells the loader's texts, and its vertex-animation
// reader takes each record's own vertex count instead of looking up the mesh.
struct TMorphReadRules {
  bool Strict = false;
};

// Reads a MAN1 body of version 0 or 1 with Count collections into Cols. Bone parent cycles
// are broken and the bones' parent indices resolved.
bool ReadMorphCollectionsChunk(TBinaryReader& Stream, TMorphCols& Cols, int32_t Count,
                               TChunkMessages* Messages, const TMorphReadRules& Rules = {});

// Writes an MMD1 body: one record per entry with an animation, Anims[i].Count naming the mesh
// object of Model that it belongs to (its name and vertex count are stored). Returns the
// record count. Throws EStreamError when an entry names no mesh object or a frame does not
// hold one position per vertex.
int32_t WriteVertexAnimsChunk(TBinaryWriter& Stream, const TGLBaseMesh& Model,
                              const TMAinmNs& Anims);

// Reads an MMD1 body with Count records into Anims. Each record's mesh is the mesh object
// FirstMesh + its stored index, which must bear the stored name and vertex count; its frames
// follow the animations of the named collection in Cols. In the strict form Model and
// FirstMesh are not used: the mesh index is kept as stored and every frame holds the record's
// own vertex count of positions.
bool ReadVertexAnimsChunk(TBinaryReader& Stream, const TGLBaseMesh& Model, int32_t FirstMesh,
                          TMAinmNs& Anims, const TMorphCols& Cols, int32_t Count,
                          TChunkMessages* Messages, const TMorphReadRules& Rules = {});
