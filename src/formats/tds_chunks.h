#pragma once

// The lower layer of the 3D Studio import: the file's chunks as an in-memory tree, and the mesh
// and material records decoded from it on request. A chunk is a 16-bit identifier and a 32-bit
// length counting its 6-byte header, its own data and its children. Every chunk is read through
// a reader bounded by its parent, so a length that runs past its parent, a count beyond the
// chunk's data or a string without its end stops the load with an error instead of reading on.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binary_stream.h"

class E3DSError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The database's messages (character arrays, so that they stay in read-only data).
extern const char Invalid3DSChunkStructure[];
extern const char Wrong3DSObjectType[];

// One chunk of the file; children keep file order.
struct TChunk3DS {
  uint16_t Tag = 0;
  uint32_t Length = 0;
  // Offset of the chunk's first byte in the file.
  int64_t Position = 0;
  int32_t FirstChild = -1;
  int32_t NextSibling = -1;
};

#pragma pack(push, 1)
struct TPoint3DS {
  float X, Y, Z;
};
struct TTexVert3DS {
  float U, V;
};
struct TFace3DS {
  uint16_t V1, V2, V3, Flag;
};
#pragma pack(pop)
static_assert(sizeof(TPoint3DS) == 12 && sizeof(TTexVert3DS) == 8 && sizeof(TFace3DS) == 8);

// A material group of a mesh: the faces (indices into Faces) drawn with a material.
struct TObjMat3DS {
  std::string Name;
  std::vector<uint16_t> FaceIndices;
};

struct TMesh3DS {
  std::string Name;
  bool IsHidden = false;
  std::vector<TPoint3DS> Vertices;
  std::vector<TTexVert3DS> TexVertices;
  std::vector<TFace3DS> Faces;
  // One per face when the file has them; empty otherwise.
  std::vector<uint32_t> SmoothWords;
  std::vector<TObjMat3DS> MatGroups;
  // The object's local matrix (rows of three), unused by the import.
  std::array<float, 12> LocMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

struct TColor3DS {
  float R = 0, G = 0, B = 0;
};

struct TBitmap3DS {
  std::string NameStr;
  float Percent = 0;
};

struct TMapSet3DS {
  TBitmap3DS Map;
};

struct TMaterial3DS {
  std::string Name;
  TColor3DS Ambient, Diffuse, Specular;
  // Fractions (percent / 100).
  float Shininess = 0;
  float ShinStrength = 0;
  float Transparency = 0;
  TMapSet3DS Texture, Opacity, SelfIllum;
};

class TFile3DS {
 public:
  TFile3DS() = default;
  TFile3DS(const TFile3DS&) = delete;
  TFile3DS& operator=(const TFile3DS&) = delete;

  // Drops what the database held and reads the chunk tree from position 0. The reader's bytes
  // must outlive the database: records are decoded from them later.
  void LoadFromStream(const TBinaryReader& stream);

  // The named objects of the scene that hold a triangle object.
  int32_t MeshRecordCount();
  // Decoded once and kept; an index outside the count gives an empty record.
  const TMesh3DS& MeshRecord(int32_t index);

  // The material entries of the scene (or of a material library file).
  int32_t MaterialRecordCount();
  // The first material whose name equals name without regard to ASCII case; null when none.
  const TMaterial3DS* FindMaterialRecord(std::string_view name);

  // The tree: node 0 is the root (none before a load).
  const std::vector<TChunk3DS>& Chunks() const { return FChunks; }
  // The first node with the tag anywhere below node (depth first); -1 when none.
  int32_t FindChunk(int32_t node, uint16_t tag) const;
  // The next sibling of node with the tag; -1 when none.
  int32_t FindNextChunk(int32_t node, uint16_t tag) const;

 private:
  void LoadChildren(int32_t node, TBinaryReader& body, int32_t depth);
  TBinaryReader DataReader(int32_t node) const;
  // The node and its following siblings with its tag.
  std::vector<int32_t> Siblings(int32_t first) const;
  void ReadMesh(int32_t node, TMesh3DS& mesh) const;
  void ReadMaterial(int32_t node, TMaterial3DS& material) const;
  void ReadColor(int32_t node, TColor3DS& color) const;
  float ReadPercent(int32_t node) const;
  void ReadMap(int32_t node, TMapSet3DS& map) const;
  void BuildLists();

  TBinaryReader FStream;
  std::vector<TChunk3DS> FChunks;
  bool FListsBuilt = false;
  std::vector<int32_t> FMeshNodes;
  std::vector<int32_t> FMaterialNodes;
  std::vector<TMesh3DS> FMeshes;
  std::vector<bool> FMeshRead;
  std::vector<TMaterial3DS> FMaterials;
  std::vector<bool> FMaterialRead;
};
