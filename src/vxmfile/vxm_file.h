#pragma once

// The native model file: the signature "Vexmo3D1", then one VXM1 container chunk whose
// payload is the top-level chunks. The codec writes and reads a whole model through an engine
// holder (meshes, materials, textures, shaders, skeleton, animations) and the side data that
// the holder does not keep (face-group names, smoothing bits, animation extras, info text,
// light schemes, proxies, picture).
//
// The physics description, the collider lists, the morph collections, the vertex animations
// and the scenarios are read and written from their data.
//
// Reading goes through bounded chunk readers: a chunk that fails inside cannot move the reader
// off the next chunk. Saving writes the whole file to memory first and then replaces the
// target through a temporary file, so a failed save leaves the old file as it was.

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "model/physics_description.h"
#include "vxmfile/chunk_io.h"
#include "vxmfile/vxm_side_arrays.h"

class TGLBaseMesh;
class TGLActor;

inline constexpr std::string_view VXMSignature = "Vexmo3D1";

struct TVXMSaveOptions {
  // Each mesh object's normal list.
  bool SaveNormals = true;
  // Bone weights of skeleton mesh objects.
  bool SkeletonOn = false;
  // Every material of the library, not only those the face groups use.
  bool SaveUnusedMaterials = false;
  // Each triangle's smoothing bits.
  bool SaveSmoothGroups = true;
  // Texture images embedded in the file.
  bool SaveTextures = false;
};

// Everything a native file holds beside the engine holder.
struct TVXMFileData {
  // One entry per mesh object.
  TVXMGroupsExss Groups;
  TNormalsMhsA Smoothing;
  // One entry per skeleton animation.
  TVXMAnimExDatas1 AnimExtras;
  std::string Info;
  TLightOptAss Schemes;
  TProxyListAs Proxies;
  // Written when there is one; a load replaces them by the file's.
  TSceneBs Scenarios;
  // Morph collections (MAN1; a load keeps the last chunk that could be read).
  TMorphCols MorphCols;
  // Vertex animations (MMD1), each entry's Count the index of its mesh among the file's mesh
  // objects; the collection of each entry must be in MorphCols.
  TMAinmNs VertexAnims;
  // Written when it holds records; a load replaces it by the file's (mesh links as indexes).
  TPhysicsDescription Physics;
  // Written with the skeleton when there is one; a load appends each collider chunk's lists,
  // with the bone names of the file's skeleton.
  TSkelCollidersList Colliders;
  // The screenshot; null for none.
  QImage Picture;
  // Bump shaders read from the file are appended.
  TGLSLBumpShaderArr BumpShaders;
  // Set by a load: a skeleton, a physics description was read.
  bool SkeletonLoaded = false;
  bool PhysicsLoaded = false;
};

class TVXMSave2 {
 public:
  // Texture file name of a material, asked for every material written.
  std::function<std::string(const std::string&)> OnMaterialFileNameNeeded;
  // Warnings of the last save or load (chunks skipped or mended), each starting with a tag.
  TChunkMessages Messages;
  // Why the last save or load failed.
  std::string ErrorText;

  // Writes the file to Stream: Holder's materials, mesh objects and, for an actor with bones,
  // skeleton and animations, with the side data. Data.Smoothing grows to the mesh objects and
  // their face groups where it is shorter. False, with ErrorText, when something could not be
  // written; Stream then holds a partial file.
  bool SaveToStream(TBinaryWriter& Stream, const TGLBaseMesh* Holder, TVXMFileData& Data,
                    const TVXMSaveOptions& Options);
  // Writes the file and replaces FileName only when all of it was written; on failure the old
  // file is left as it was.
  bool SaveToFile(const std::string& FileName, const TGLBaseMesh* Holder, TVXMFileData& Data,
                  const TVXMSaveOptions& Options);

  // Reads a file into Target (whose material library must be set) and Data. With Add the
  // picture is not read. False, with ErrorText, when Target is null, the signature differs, a
  // light scheme is refused or the file is malformed; what was read before stays in Target and
  // Data, so a caller that must keep its model intact reads into fresh ones.
  bool LoadFromStream(TBinaryReader& Stream, TGLActor* Target, TVXMFileData& Data, bool Add);
  bool LoadFromFile(const std::string& FileName, TGLActor* Target, TVXMFileData& Data, bool Add);
};

// Reads an IMG1 body into Picture (null first). Count is the header's third field. False when
// the picture is not of a known kind; Messages then tell why.
bool ReadScreenshotChunk(TBinaryReader& Body, QImage& Picture, int32_t Count,
                         TChunkMessages* Messages);
// Appends an IMG1 chunk holding Picture as JPEG.
void WriteScreenshotChunk(TBinaryWriter& Stream, const QImage& Picture);

// The picture of a native file as a 24-bit image, or a null image; never throws.
QImage ReadVXMThumbnailFromStream(TBinaryReader& Stream);
QImage ReadVXMThumbnail(const std::string& FileName);
