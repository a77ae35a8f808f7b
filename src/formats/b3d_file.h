#pragma once

// Blitz 3D models (".b3d"): a little-endian chunk tree of textures (TEXS), brushes (BRUS) and a
// node tree (NODE) whose nodes may carry a mesh (MESH with VRTS vertices and TRIS triangle
// sets). TFileB3D parses the tree; TGLB3DVectorFile makes one library material per brush and
// one mesh object per node with a mesh, placed by the node's rotation, scale and position and
// then by those of its enclosing nodes. Bones, key frames and animations are skipped: a B3D
// import gives static meshes.
//
// Tags are compared without regard to case. A chunk that claims more bytes than its parent
// holds, a negative count, an index outside its list and a node tree nested beyond the
// reader's limit refuse the file with a message naming the chunk.

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/vector_file.h"
#include "engine/vector_types.h"

class EB3DError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TB3DTexture {
  std::string FileName;
  int32_t Flags = 0;
  int32_t Blend = 0;
  float X = 0, Y = 0;
  float ScaleX = 1, ScaleY = 1;
  float Rotation = 0;
};

// A brush: colours, shininess and one texture index per slot (-1 for an empty slot).
struct TB3DMaterial {
  std::string Name;
  float Red = 1, Green = 1, Blue = 1, Alpha = 1;
  float Shininess = 0;
  int32_t Blend = 0;
  int32_t Effects = 0;
  std::vector<int32_t> Textures;
};

// The vertices of a mesh; normals and colours only when the flags ask for them, and
// TexCoordSets x TexCoordSetSize texture values per vertex.
struct TB3DVertexData {
  int32_t Flags = 0;
  int32_t TexCoordSets = 0;
  int32_t TexCoordSetSize = 0;
  std::vector<TAffineVector> Positions;
  std::vector<TAffineVector> Normals;
  std::vector<TVector> Colors;
  std::vector<float> TexCoords;
  bool HasNormals() const { return (Flags & 1) != 0; }
  bool HasColors() const { return (Flags & 2) != 0; }
};

struct TB3DTriangleSet {
  int32_t BrushID = -1;
  std::vector<int32_t> Indices;
};

struct TB3DMesh {
  int32_t BrushID = -1;
  TB3DVertexData Vertices;
  std::vector<TB3DTriangleSet> TriangleSets;
};

struct TB3DNode {
  std::string Name;
  TAffineVector Position{};
  TAffineVector Scale{1, 1, 1};
  // w, x, y, z as the file stores them.
  std::array<float, 4> Rotation{1, 0, 0, 0};
  int32_t Depth = 0;
  TB3DNode* Parent = nullptr;
  std::unique_ptr<TB3DMesh> Mesh;
  std::vector<std::unique_ptr<TB3DNode>> Children;
};

class TFileB3D {
 public:
  // Reads the chunk tree from the reader's position to its end (or the end of the BB3D chunk).
  void LoadFromStream(TBinaryReader& stream);

  std::vector<TB3DTexture> Textures;
  std::vector<TB3DMaterial> Brushes;
  // The first top-level node; null when the file has none.
  std::unique_ptr<TB3DNode> Node;

 private:
  void ReadNode(TBinaryReader& chunk, TB3DNode& node, int32_t depth);
  void ReadMesh(TBinaryReader& chunk, TB3DMesh& mesh);
};

class TGLB3DVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  TVectorFileSideData LoadFromStream(TBinaryReader& stream) override;
};
