#pragma once

// RenderWare DFF models of GTA 3 and Vice City. TDffLoader parses the chunk tree (12-byte
// headers: type, size, version stamp; children nested in their parent's bytes, each read
// through a reader bounded by its chunk) into plain records; TGLDffVectorFile turns the first
// clump into static mesh objects: each frame of the clump's hierarchy that is visited becomes
// one mesh object holding the geometry of the atomic on that frame, moved by the frame matrices
// of its ancestors. Frames are visited once each, whatever their parent indices say.
//
// A chunk larger than its parent, a count beyond the bytes left, and chunks nested deeper than
// the reader follows refuse the file; the bin-mesh readers report their problems ("Error1" ..
// "Error4") in the side data and go on.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_file.h"
#include "engine/vector_types.h"

class TGLMaterialLibrary;
class TGLLibMaterial;

enum TDffChunkType : uint32_t {
  dffStruct = 1,
  dffString = 2,
  dffExtension = 3,
  dffTexture = 6,
  dffMaterial = 7,
  dffMaterialList = 8,
  dffFrameList = 14,
  dffGeometry = 15,
  dffClump = 16,
  dffAtomic = 20,
  dffGeometryList = 26,
  dffBinMesh = 0x50E,
  dffFrameName = 0x253F2FE
};

struct TDFFFrame {
  std::string Name;
  // 3 x 3, row by row.
  std::array<float, 9> Rotation{};
  TAffineVector Position{};
  // -1 for a root frame.
  int32_t Parent = -1;
  uint16_t Flags1 = 0;
  uint16_t Flags2 = 0;
};

struct TDFFDataFrameList {
  int32_t FrameCount = 0;
  std::vector<TDFFFrame> Frames;
};

struct TDFFTexture {
  std::string Name;
  std::string MaskName;
  // 0: the next string names the texture, 1: the mask.
  uint8_t NextString = 0;
};

struct TDFFMaterial {
  int32_t Flags = 0;
  uint32_t Color = 0;
  int32_t Reserved = 0;
  int32_t Textured = 0;
  float Ambient = 0;
  float Specular = 0;
  float Diffuse = 0;
  TDFFTexture Texture;
};

struct TDFFMaterialList {
  int32_t MaterialCount = 0;
  int32_t FirstIndex = 0;
  std::vector<TDFFMaterial> Materials;
};

struct TDFFSplit {
  uint32_t IndexCount = 0;
  uint32_t Material = 0;
  std::vector<uint32_t> Indices;
  // Triangle lists: one per complete triple of indices.
  std::vector<TAffineVector> Normals;
  // An index names a vertex the geometry does not have: the split is not built.
  bool Bad = false;
};

struct TDFFMaterialSplit {
  // 0: triangle lists, otherwise strips.
  uint32_t Flags = 0;
  uint32_t SplitCount = 0;
  uint32_t IndexCount = 0;
  std::vector<TDFFSplit> Splits;
};

// Triangle corners as stored: vertex 2, vertex 1, material, vertex 3.
struct TDFFTriangle {
  uint16_t V2 = 0;
  uint16_t V1 = 0;
  uint16_t Material = 0;
  uint16_t V3 = 0;
};

struct TDFFDataGeometry {
  uint32_t Flags = 0;
  uint32_t TriangleCount = 0;
  uint32_t VertexCount = 0;
  uint32_t MorphTargetCount = 0;
  float Ambient = 0;
  float Specular = 0;
  float Diffuse = 0;
  std::vector<uint32_t> Colors;
  std::vector<TTexPoint> TexCoords;
  std::vector<TDFFTriangle> Triangles;
  std::array<float, 4> BoundingSphere{};
  int32_t HasPosition = 0;
  int32_t HasNormals = 0;
  std::vector<TAffineVector> Positions;
  std::vector<TAffineVector> Normals;
};

struct TDFFGeometry {
  TDFFDataGeometry Data;
  TDFFMaterialList MaterialList;
  TDFFMaterialSplit MaterialSplit;
};

struct TDFFAtomic {
  int32_t Frame = 0;
  int32_t Geometry = 0;
  int32_t Unknown1 = 0;
  int32_t Unknown2 = 0;
};

struct TDFFClump {
  int32_t AtomicCount = 0;
  TDFFDataFrameList FrameList;
  int32_t GeometryCount = 0;
  std::vector<TDFFGeometry> Geometries;
  std::vector<TDFFAtomic> Atomics;
};

class TDffLoader {
 public:
  // Clear, then the whole stream as the children of a clump. Throws EReadError on a chunk
  // larger than its parent, a count beyond the bytes left, or nesting beyond the limit.
  void LoadFromStream(TBinaryReader& Stream);
  void Clear();

  std::vector<TDFFClump> Clumps;
  int32_t FrameNameCounter = 0;
  // What the bin-mesh readers reported; beeps without a message count in Beeps.
  std::vector<std::string> Messages;
  int32_t Beeps = 0;

 private:
  void ReadDffChunk(TBinaryReader& Data, uint32_t ParentType, int32_t Depth);
  void ReadDffStruct(TBinaryReader& Data, uint32_t ParentType, uint32_t Stamp);
  void ReadDffString(TBinaryReader& Data, uint32_t ParentType);
  void ReadDffBinMesh(TBinaryReader& Data);
  TDFFClump* LastClump();
  TDFFGeometry* LastGeometry();
  TDFFMaterial* LastMaterial();
};

class TGLDffVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  // One mesh object in face-group mode per visited frame of the first clump, one face group
  // per bin-mesh split named by its texture and ".tga", and a library material of that name.
  TVectorFileSideData LoadFromStream(TBinaryReader& Stream) override;

  // The library material MaterialName; when there is none, one is added with the first of
  // TextureName + ".tga", ".jpg", ".bmp" found in the texture folders as its texture. Null
  // when the holder has no library.
  TGLLibMaterial* FindOrAddMaterial(const std::string& TextureName,
                                    const std::string& MaterialName);
};
