#pragma once

// Quake III models (".md3"): the parser that reads the whole file into arrays in the engine's
// axes (a file vector (x, y, z) becomes (-x, z, y)), and the reader that makes one
// morph-animated mesh object per surface with a morph target per frame, materials from the
// surface and shader names, and the actor's animations. The reader also returns the header's
// name, the shaders of every surface, whether the program's own MD3 export wrote the file (its
// header name ends with "Vexmo3D" after a zero byte), and the file's frame records and tags.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_file.h"
#include "engine/vector_types.h"

struct TMD3Shader {
  std::string Name;  // zero bytes read as blanks, trimmed
  int32_t Index = 0;
};

struct TMD3Vertex {
  std::array<int16_t, 3> Position{};  // in the engine's axes, units of 1/64
  uint8_t Normal[2] = {0, 0};         // longitude, latitude
};

struct TMD3MeshData {
  std::string Name;
  int32_t FrameCount = 0, VertexCount = 0;
  std::vector<TMD3Shader> Shaders;
  std::vector<std::array<int32_t, 3>> Triangles;
  std::vector<std::array<float, 2>> TexCoords;
  // FrameCount x VertexCount, all vertices of frame 0 first.
  std::vector<TMD3Vertex> Vertices;
};

class TFileMD3 {
 public:
  // The header's 64-byte name field as stored.
  std::string HeaderName;
  int32_t FrameCount = 0, TagCount = 0;
  std::vector<TMD3Frame> Frames;
  std::vector<TMD3Tag> Tags;
  std::vector<TMD3MeshData> Meshes;

  // Reads the whole file (offsets count from the reader's start). Throws EReadError for a file
  // that ends before its blocks and EStreamError for impossible values: negative counts, a
  // surface whose frame count differs from the header's, a triangle naming a missing vertex, a
  // vertex x of -32768.
  void LoadFromStream(TBinaryReader& Stream);

 private:
  // Reads from the file's start; gives the surface count and offset.
  int32_t LoadFramesAndTags(TBinaryReader& file, int32_t& ofsSurfaces);
};

// Whether a 64-byte header name carries the export's signature, and the file name before it.
bool MD3HeaderHasSignature(const std::string& Field, std::string* FileName = nullptr);

class TGLMD3VectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  TVectorFileSideData LoadFromStream(TBinaryReader& Stream) override;
};
