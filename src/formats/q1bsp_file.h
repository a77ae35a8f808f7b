#pragma once

// Quake 1 maps (".bsp", version 29) as one textured model mesh. The file is a 124-byte header
// of 15 lumps (offset and length from the start of the file); the reader takes the vertices,
// edges, surface edges, faces, texture information, the entity text and the textures, whose
// 8-bit pixels become true-colour pictures through the Quake 1 palette. It is not a registered
// format: the open dispatch reads the file into a TQ1BSP and then appends the map to the
// model's meshes with ImportQ1BSP.
//
// Every lump the reader takes must lie inside the file and every texture inside the texture
// lump; a texture of width or height 0 is refused, and each refusal is named in ErrorText.
// Faces whose edge or vertex references lie outside their lumps are skipped with one message.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "engine/binary_stream.h"
#include "engine/vector_types.h"
#include "model/model_records.h"

class TGLMaterialLibrary;

inline constexpr int32_t kBspVersion = 29;
inline constexpr int32_t kBspLumpCount = 15;

struct TBSPLump {
  int32_t Offset = 0;
  int32_t Length = 0;
};

struct TBSPHeader {
  int32_t Version = 0;
  std::array<TBSPLump, kBspLumpCount> Lumps{};
};

// The lumps in the file's order.
enum TBSPLumpIndex : int32_t {
  lumpEntities = 0,
  lumpPlanes = 1,
  lumpTextures = 2,
  lumpVertices = 3,
  lumpVisibility = 4,
  lumpNodes = 5,
  lumpTexInfo = 6,
  lumpFaces = 7,
  lumpLighting = 8,
  lumpClipNodes = 9,
  lumpLeaves = 10,
  lumpFaceLists = 11,
  lumpEdges = 12,
  lumpSurfEdges = 13,
  lumpModels = 14
};

// 20 bytes.
struct TBSPFace {
  uint16_t Plane = 0;
  uint16_t Side = 0;
  int32_t FirstEdge = 0;
  uint16_t EdgeCount = 0;
  // -1 (stored as 65535) names no texture information.
  int16_t TexInfo = 0;
  std::array<uint8_t, 4> Styles{};
  int32_t LightOffset = 0;
};

// 40 bytes.
struct TTexInfo_ts {
  TAffineVector SAxis{};
  float SOffset = 0;
  TAffineVector TAxis{};
  float TOffset = 0;
  int32_t Texture = 0;
  int32_t Flags = 0;
};

// A texture's 40-byte header.
struct TMipTex_ts {
  std::string Name;
  uint32_t Width = 0;
  uint32_t Height = 0;
  std::array<uint32_t, 4> MipOffsets{};
};

struct TBSPEdge {
  uint16_t V0 = 0;
  uint16_t V1 = 0;
};

struct TBSPModelFile {
  TBSPHeader Header;
  std::string Entities;
  std::vector<TAffineVector> Vertices;
  std::vector<TBSPEdge> Edges;
  std::vector<int32_t> SurfEdges;
  std::vector<TBSPFace> Faces;
  std::vector<TTexInfo_ts> TexInfos;
  std::vector<TMipTex_ts> MipTex;
  // The first mip level of each texture in the palette's colours.
  std::vector<QImage> Textures;
  // Bytes of the lumps that are read but not used (planes, visibility, lighting, models).
  int64_t UnusedLumpBytes = 0;
};

class TQ1BSP {
 public:
  // Reads the file whole and returns LoadFromStream; a file that cannot be read is named in
  // ErrorText.
  bool LoadFromFile(const std::string& FileName, TGLMaterialLibrary& Library);
  // Reads a map; each texture becomes the picture of the library material of its name (added,
  // with texture mode modulate, when there is none). False, with ErrorText, on a wrong version
  // or malformed data.
  bool LoadFromStream(TBinaryReader& Stream, TGLMaterialLibrary& Library);
  // The face's vertex indices in order; false, with no vertices, when a surface edge, edge or
  // vertex reference lies outside its lump.
  bool GetFaceVertices(const TBSPFace& Face, std::vector<int32_t>& Vertices) const;

  TBSPModelFile File;
  std::string ErrorText;
};

// What an import reports: whether a mesh was added, the messages to show and the beeps
// beside them.
struct TBspImportResult {
  bool Added = false;
  std::vector<std::string> Messages;
  int32_t Beeps = 0;
};

// Appends the map as one mesh "BSPMap<n>": one face group per texture, each face a fan of
// triangles, points turned a quarter turn about X ((x, y, z) becomes (x, z, -y)), one shared
// list of texture coordinates. A non-empty entity text is appended to InfoText. A map without
// vertices or textures adds nothing.
TBspImportResult ImportQ1BSP(const TQ1BSP& Bsp, TMeshAs& Meshes, std::string& InfoText,
                             const std::string& FileName);
