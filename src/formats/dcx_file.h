#pragma once

// Models of the game Enter The Matrix (".dcx"): ReadDCX reads a file into a plain record
// (TDCX) without interpreting it; TGLDCXVectorFile asks the user the texture options, turns
// the DXT1 and DXT5 textures into library materials and builds one face-group mesh object per
// face-group head of every mesh. Bones are read but not used: no skeleton, no animation.
//
// The reader never raises: a damaged file ends the read with what was read so far and a text
// for the user in Message, and the import builds from that.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_file.h"

class TEditorHost;

struct TDCXHeader {
  int32_t BlockCount = 0;
  int32_t BoneCount = 0;
  int32_t TextureCount = 0;
  int32_t Version = 0;
  int32_t MeshCount = 0;
  int32_t HeadCount = 0;
  int32_t Unsupported = 0;
};

struct TDCXTexture {
  std::string Name;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Format = 0;
  int32_t DataSize = 0;
  std::vector<uint8_t> Data;
};

struct TDCXBone {
  std::string Name;
};

struct TDCXTriangles {
  std::vector<uint16_t> Indices;  // one triangle strip
};

struct TDCXFaceGroup {
  uint16_t Texture = 0;
  std::vector<TDCXTriangles> Strips;
};

// Words per vertex kept for every vertex type; a type's stride fills the first words.
inline constexpr int32_t kDCXVertexWords = 21;

struct TFGHead {
  int32_t VertexCount = 0;
  int32_t VertexType = 0;
  int32_t IndexBytes = 0;
  // kDCXVertexWords 32-bit words per vertex: position in words 0..2, U and V in 5 and 6.
  std::vector<uint32_t> Vertices;
  std::vector<TDCXFaceGroup> FaceGroups;
  int32_t VerticesRead() const { return static_cast<int32_t>(Vertices.size() / kDCXVertexWords); }
  float Word(int32_t vertex, int32_t word) const;
};

struct TDCXMesh {
  std::string Name;
  int32_t DataSize = 0;
  std::vector<TFGHead> Heads;
};

struct TDCX {
  TDCXHeader Header;
  std::vector<TDCXTexture> Textures;
  std::vector<TDCXBone> Bones;
  std::vector<TDCXMesh> Meshes;
  // Texts for the user, shown together after the read.
  std::string Message;
};

// The vertex stride of a type in 32-bit words (types 1..7); 0 for type 0 and unknown types.
int32_t DCXVertexStride(int32_t vertexType);

// Reads the whole file; true when it got to the end. Beeps and the message that cannot wait go
// to host at once.
bool ReadDCX(TBinaryReader& stream, TDCX& dcx, TEditorHost& host);

// The texture as a 32-bit picture (DXT5 when the format's low 16 bits are 5 or 261, else DXT1);
// a null image when there is none or its data is short of its size.
QImage DecodeDCXTexture(const TDCX& dcx, int32_t index);

// The options asked before every import, kept for the run.
struct TDCXOptions {
  int32_t TextureRotation = 0;  // 0, 1 or 2
  bool InverseTextureOrder = true;
};
TDCXOptions& DCXOptions();

class TGLDCXVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  // Messages and the options dialog go through the readers' host (formats/reader_host.h).
  TVectorFileSideData LoadFromStream(TBinaryReader& stream) override;
};
