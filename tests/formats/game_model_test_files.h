/*
 * Builds DCX and 4DS files as byte vectors, little-endian throughout except for the 4DS material
 * flags. For DCX, a TDcxFile description goes to MakeDcx, which writes the header and tables and
 * appends one DcxBlock per mesh. For 4DS, the block builders each return the finished bytes of one
 * block, and MakeFourDs joins them behind the materials. Sizes and counts come from the data, but
 * the DCX structures let a caller declare a different number to imitate a damaged file.
 */
#pragma once

// Enter The Matrix DCX files and Mafia 4DS files built byte by byte in code, for the reader
// tests, the fuzzers' seeds and the benchmarks.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats2_test_files.h"

namespace gamefiles {

using formats2files::TBytes;

inline TBytes Le() {
  return formats2files::LE();
}

// A fixed-width name field, padded with zeros (or cut).
inline TBytes& Fixed(TBytes& b, std::string_view s, size_t width) {
  // Text longer than the width is cut, and text that fills it exactly gets no closing zero.
  for (size_t i = 0; i < width; ++i) b.U1(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  return b;
}

// ---- DCX ----

struct TDcxTexture {
  std::string Name;
  int32_t Width = 4, Height = 4, Format = 1;
  std::vector<uint8_t> Data;
  int32_t DataSize = -1;  // -1: the data's size
};

struct TDcxVertex {
  float X = 0, Y = 0, Z = 0, U = 0, V = 0;
};

// The two overrides change only the numbers declared in the head. DcxBlock still writes the real
// vertices and words, so a declared count can disagree with the data.
struct TDcxHead {
  int32_t Type = 1;
  std::vector<TDcxVertex> Vertices;
  std::vector<uint16_t> Words;
  int32_t VertexCount = -1;  // -1: the vertices' count
  int32_t IndexBytes = -1;   // -1: twice the words' count
};

struct TDcxMesh {
  std::string Name;
  std::vector<TDcxHead> Heads;
};

struct TDcxFile {
  int32_t Version = 1;
  int32_t Unsupported = 0;
  int32_t BlockCount = 1;
  int32_t VersionBytes = -1;  // -1: as version 2 asks (or nothing for versions below 2)
  std::vector<std::string> Bones;
  std::vector<TDcxTexture> Textures;
  std::vector<TDcxMesh> Meshes;
  int32_t HeadCount = -1;  // -1: the first mesh's head count
  int32_t Gap = 0;         // bytes between the mesh headers and the blocks
};

// A face group's words: 0xFFFF, texture, strip count, then each strip's count and indices.
inline std::vector<uint16_t> DcxGroup(uint16_t texture,
                                      const std::vector<std::vector<uint16_t>>& strips) {
  // The strip count and the lengths are 16-bit. One strip {0, 1, 2} with texture 5 gives 0xFFFF,
  // 5, 1, 3, 0, 1, 2.
  std::vector<uint16_t> w{0xFFFF, texture, static_cast<uint16_t>(strips.size())};
  for (const auto& s : strips) {
    w.push_back(static_cast<uint16_t>(s.size()));
    w.insert(w.end(), s.begin(), s.end());
  }
  return w;
}

// Counts four-byte values per vertex, not bytes: type 1 has 7 and type 7 has 19. Types outside 1
// to 7 give 0.
inline int32_t DcxStride(int32_t type) {
  return type >= 1 && type <= 7 ? 5 + 2 * type : 0;
}

// All heads come first, seven values each, and then the vertices and words of each head in the
// same order. A reader therefore needs the whole head table before it can find the data.
inline std::vector<uint8_t> DcxBlock(const TDcxMesh& m) {
  TBytes b = Le();
  for (const TDcxHead& h : m.Heads) {
    const int32_t vc = h.VertexCount >= 0 ? h.VertexCount : static_cast<int32_t>(h.Vertices.size());
    const int32_t ib = h.IndexBytes >= 0 ? h.IndexBytes : static_cast<int32_t>(h.Words.size() * 2);
    b.I4(0).I4(0).I4(vc).I4(h.Type).I4(0).I4(0).I4(ib);
  }
  for (const TDcxHead& h : m.Heads) {
    const int32_t stride = DcxStride(h.Type);
    for (const TDcxVertex& v : h.Vertices) {
      // These are already seven values, so only types above 1 get padding; type 3 has a stride of
      // 11 and gets four zeros. A type with stride 0 still writes the seven.
      b.F4(v.X).F4(v.Y).F4(v.Z).I4(0).I4(0).F4(v.U).F4(v.V);
      for (int32_t k = 7; k < stride; ++k) b.I4(0);
    }
    for (uint16_t w : h.Words) b.U2(w);
  }
  return b.B;
}

inline std::vector<uint8_t> MakeDcx(const TDcxFile& f) {
  const auto bones = static_cast<int32_t>(f.Bones.size());
  const auto meshes = static_cast<int32_t>(f.Meshes.size());
  const int32_t heads =
      f.HeadCount >= 0 ? f.HeadCount
                       : (f.Meshes.empty() ? 0 : static_cast<int32_t>(f.Meshes[0].Heads.size()));
  TBytes b = Le();
  b.I4(0);
  Fixed(b, "model", 16);
  b.I4(0).I4(0).I4(f.BlockCount).I4(0).I4(bones).I4(0);
  b.I4(static_cast<int32_t>(f.Textures.size())).I4(0).I4(f.Version).I4(0).I4(0).I4(meshes);
  b.I4(0).I4(0).I4(0).I4(heads).I4(0).I4(f.Unsupported).I4(0);
  for (const TDcxTexture& t : f.Textures) {
    Fixed(b, t.Name, 32);
    b.I4(t.Width).I4(t.Height).I4(t.Format);
    b.I4(t.DataSize >= 0 ? t.DataSize : static_cast<int32_t>(t.Data.size()));
    for (int i = 0; i < 4; ++i) b.I4(0);
  }
  for (const TDcxTexture& t : f.Textures) b.Raw(t.Data);
  for (const std::string& name : f.Bones) {
    Fixed(b, name, 32);
    for (int i = 0; i < 10; ++i) b.I4(0);
  }
  for (int32_t i = 0; i < (f.BlockCount + 1) * 6; ++i) b.I4(0);
  // Without bones and meshes the limit is -1 and nothing is written.
  for (int32_t i = 0; i < bones + meshes - 1; ++i) b.I4(0);
  // Version 2 with three bones gives 3 * 4 + 20 = 32 bytes. An override of 0 leaves the part out.
  const int32_t versionBytes =
      f.VersionBytes >= 0 ? f.VersionBytes : (f.Version == 2 ? bones * 4 + 20 : 0);
  for (int32_t i = 0; i < versionBytes; ++i) b.U1(0);
  // The blocks are built before the mesh headers, because each header states the size of its
  // block.
  std::vector<std::vector<uint8_t>> blocks;
  for (const TDcxMesh& m : f.Meshes) blocks.push_back(DcxBlock(m));
  for (size_t i = 0; i < f.Meshes.size(); ++i) {
    Fixed(b, f.Meshes[i].Name, 32);
    b.I4(0).U2(0).U2(0).U2(0).U2(0).I4(static_cast<int32_t>(blocks[i].size()));
  }
  for (int32_t i = 0; i < f.Gap; ++i) b.U1(0);
  for (const auto& block : blocks) b.Raw(block);
  return b.B;
}

// ---- 4DS ----

struct T4dsMaterial {
  uint32_t Flags = 0x01000000;
  std::array<float, 3> Ambient{0.1f, 0.2f, 0.3f}, Diffuse{0.4f, 0.5f, 0.6f},
      Emission{0.7f, 0.8f, 0.9f};
  float Opacity = 0.5f;
  float EnvRatio = 0.25f;
  std::vector<std::string> Names;  // as many as the flags ask for
  bool HasEnvRatio = false;
  bool Animated = false;
};

// The caller must keep Names, HasEnvRatio and Animated in step with Flags, as nothing is derived
// from them here. Without names the record takes 4 + 36 + 4 + 1 = 45 bytes.
inline std::vector<uint8_t> FourDsMaterial(const T4dsMaterial& m) {
  TBytes b = Le();
  // The flags go out with the high byte first, unlike the other numbers: 0x01800400 becomes 01 80
  // 04 00.
  b.U1(static_cast<uint8_t>(m.Flags >> 24))
      .U1(static_cast<uint8_t>(m.Flags >> 16))
      .U1(static_cast<uint8_t>(m.Flags >> 8))
      .U1(static_cast<uint8_t>(m.Flags));
  for (const auto* c : {&m.Ambient, &m.Diffuse, &m.Emission}) b.Vec((*c)[0], (*c)[1], (*c)[2]);
  b.F4(m.Opacity);
  if (m.HasEnvRatio) b.F4(m.EnvRatio);
  // A material without names still has one length byte of zero. With names, each brings its own
  // length byte and no closing zero.
  if (m.Names.empty()) b.U1(0);
  for (const std::string& n : m.Names) b.U1(static_cast<uint8_t>(n.size())).Id(n);
  if (m.Animated)
    for (int i = 0; i < 18; ++i) b.U1(static_cast<uint8_t>(i));
  return b.B;
}

struct T4dsPlacement {
  std::array<float, 3> Position{0, 0, 0};
  std::array<float, 3> Scale{1, 1, 1};
  std::array<float, 4> Rotation{1, 0, 0, 0};  // w, x, y, z
  uint8_t Culling = 9;
  std::string Name = "block";
  std::string Params;
};

// Takes 40 bytes of floats, the culling byte and two texts with one-byte lengths, which makes 48
// bytes for the default name "block" and no parameters. A text over 255 bytes would get a wrapped
// length.
inline TBytes& Placement(TBytes& b, const T4dsPlacement& p) {
  b.Vec(p.Position[0], p.Position[1], p.Position[2]).Vec(p.Scale[0], p.Scale[1], p.Scale[2]);
  for (float f : p.Rotation) b.F4(f);
  b.U1(p.Culling).U1(static_cast<uint8_t>(p.Name.size())).Id(p.Name);
  return b.U1(static_cast<uint8_t>(p.Params.size())).Id(p.Params);
}

// Material counts from 1 in the file's material list; 0 means none.
struct T4dsFaceGroup {
  std::vector<std::array<uint16_t, 3>> Faces;
  uint16_t Material = 0;
};

struct T4dsLod {
  std::vector<std::array<float, 8>> Vertices;  // position, normal, u, v
  std::vector<T4dsFaceGroup> Groups;
};

// A visual block of subtype 0 (or another carrying LODs): its LODs, or an instance of a block.
inline std::vector<uint8_t> FourDsVisual(const T4dsPlacement& p, uint8_t parent,
                                         const std::vector<T4dsLod>& lods, uint16_t instance = 0,
                                         uint8_t subtype = 0) {
  TBytes b = Le();
  b.U1(1).U1(subtype).U1(0).U1(0).U1(parent).U1(0);
  Placement(b, p).U2(instance);
  // An instance ends right after the block number it refers to, without a LOD count, and the lods
  // argument is ignored.
  if (instance != 0) return b.B;
  b.U1(static_cast<uint8_t>(lods.size()));
  for (const T4dsLod& lod : lods) {
    b.F4(100).U2(static_cast<uint16_t>(lod.Vertices.size()));
    for (const auto& v : lod.Vertices)
      for (float f : v) b.F4(f);
    b.U1(static_cast<uint8_t>(lod.Groups.size()));
    for (const T4dsFaceGroup& g : lod.Groups) {
      b.U2(static_cast<uint16_t>(g.Faces.size()));
      for (const auto& f : g.Faces) b.U2(f[0]).U2(f[1]).U2(f[2]);
      b.U2(g.Material);
    }
  }
  return b.B;
}

inline std::vector<uint8_t> FourDsDummy(const T4dsPlacement& p, uint8_t parent) {
  TBytes b = Le();
  b.U1(6).U1(parent).U1(0);
  Placement(b, p);
  // The bounds are 0 to 5, each different, so a test can tell from a single value whether the
  // block was read at the right place.
  for (int i = 0; i < 6; ++i) b.F4(static_cast<float>(i));
  return b.B;
}

// A sector: vertices, faces, and portals of their own vertices.
inline std::vector<uint8_t> FourDsSector(
    const T4dsPlacement& p, uint8_t parent, const std::vector<std::array<float, 3>>& vertices,
    const std::vector<std::array<uint16_t, 3>>& faces,
    const std::vector<std::vector<std::array<float, 3>>>& portals) {
  TBytes b = Le();
  b.U1(5).U1(parent).U1(0);
  Placement(b, p).I4(0).I4(0);
  b.U4(static_cast<uint32_t>(vertices.size())).U4(static_cast<uint32_t>(faces.size()));
  for (const auto& v : vertices) b.Vec(v[0], v[1], v[2]);
  for (const auto& f : faces) b.U2(f[0]).U2(f[1]).U2(f[2]);
  for (int i = 0; i < 6; ++i) b.F4(0);
  b.U1(static_cast<uint8_t>(portals.size()));
  for (const auto& portal : portals) {
    b.U1(static_cast<uint8_t>(portal.size()));
    // These 28 bytes lie between a portal's vertex count and its vertices, so a portal of four
    // vertices takes 1 + 28 + 48 = 77 bytes.
    for (int i = 0; i < 28; ++i) b.U1(0xAB);
    for (const auto& v : portal) b.Vec(v[0], v[1], v[2]);
  }
  return b.B;
}

inline std::vector<uint8_t> FourDsTarget(const T4dsPlacement& p, uint8_t parent,
                                         const std::vector<uint16_t>& links) {
  TBytes b = Le();
  b.U1(7).U1(parent).U1(0);
  // Two zero bytes stand between the placement and the link count, which is one byte although the
  // links are 16-bit.
  Placement(b, p).U1(0).U1(0).U1(static_cast<uint8_t>(links.size()));
  for (uint16_t l : links) b.U2(l);
  return b.B;
}

inline std::vector<uint8_t> FourDsOccluder(const T4dsPlacement& p, uint8_t parent) {
  TBytes b = Le();
  b.U1(10).U1(parent).U1(0);
  Placement(b, p);
  for (int i = 0; i < 17; ++i) b.I4(i);
  return b.B;
}

// The number after the signature is at offset 4 and the material count at offset 14; tests patch
// both places directly. The blocks are joined as given, with no size between them.
inline std::vector<uint8_t> MakeFourDs(const std::vector<T4dsMaterial>& materials,
                                       const std::vector<std::vector<uint8_t>>& blocks) {
  TBytes b = Le();
  // The length is passed explicitly because the signature ends in a zero byte, where a view made
  // from the bare literal would stop.
  b.Id(std::string_view("4DS\0", 4)).U2(29);
  for (int i = 0; i < 8; ++i) b.U1(static_cast<uint8_t>(i));
  b.U2(static_cast<uint16_t>(materials.size()));
  for (const T4dsMaterial& m : materials) b.Raw(FourDsMaterial(m));
  b.U2(static_cast<uint16_t>(blocks.size()));
  for (const auto& block : blocks) b.Raw(block);
  return b.B;
}

// A triangle of LOD vertices with normals (0, 0, 1) and texture coordinates.
inline T4dsLod FourDsTriangleLod(uint16_t material, float z = 0) {
  T4dsLod lod;
  // The third vertex has v = 0.25, which differs from its flipped value, so a test can see whether
  // the reader turns the coordinate.
  lod.Vertices = {{0, 0, z, 0, 0, 1, 0, 0}, {1, 0, z, 0, 0, 1, 1, 0}, {0, 1, z, 0, 0, 1, 0, 0.25f}};
  lod.Groups = {{{{0, 1, 2}}, material}};
  return lod;
}

}  // namespace gamefiles
