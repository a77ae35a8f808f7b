/*
 * Builds 3DS files in memory from plain spec structs. All bytes go into one shared writer, so the
 * order of calls is the order in the file, and a chunk written inside another chunk's body becomes
 * its child. Make3ds wraps the materials and then the objects in the outer chunks and returns the
 * bytes.
 */
#pragma once

// 3DS files built in code for the 3DS tests and the fuzzer's seeds: a chunk writer, and whole
// files of materials and triangle objects.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binary_stream.h"
#include "formats/tds_chunks.h"

namespace tdsfiles {

struct TChunkWriter {
  TBinaryWriter W;

  template <class F>
  TChunkWriter& Chunk(uint16_t id, F&& body) {
    const int64_t start = W.Position();
    W.WriteUInt16(id);
    W.Reserve32();
    body();
    // The size is known only after the body has run. It counts from the id, so it includes the six
    // header bytes: an empty chunk says 6, one holding a single float 10. The field lies two bytes
    // after start, behind the id.
    W.Patch32(start + 2, static_cast<int32_t>(W.Position() - start));
    return *this;
  }
  TChunkWriter& Empty(uint16_t id) {
    return Chunk(id, [] {});
  }
  void Str(std::string_view s) {
    W.WriteChars(s);
    W.WriteByte(0);
  }
  // Sizes are filled in as bodies end, so take the bytes only when no Chunk call is still running.
  std::vector<uint8_t> Bytes() const { return W.Data(); }
};

struct TMatSpec {
  std::string Name{};
  TColor3DS Diffuse{0.5f, 0.25f, 1};
  float Transparency = 0;
  // A falloff flag chunk after the transparency.
  bool Falloff = false;
  float Shininess = 0;
  float ShinStrength = 0;
  std::string Texture{};
  std::string OpacityMap{};
};

struct TObjSpec {
  std::string Name{};
  std::vector<TPoint3DS> Vertices{};
  std::vector<TTexVert3DS> TexVertices{};
  std::vector<TFace3DS> Faces{};
  std::vector<uint32_t> Words{};  // no smoothing chunk when empty
  std::vector<TObjMat3DS> Groups{};
  bool Hidden = false;
};

// The float has a chunk of its own inside the id's chunk: 10 bytes inside, 16 in all.
inline void WritePercent(TChunkWriter& c, uint16_t id, float fraction) {
  c.Chunk(id, [&] { c.Chunk(0x0031, [&] { c.W.WriteSingle(fraction); }); });
}

inline void WriteMaterial(TChunkWriter& c, const TMatSpec& m) {
  c.Chunk(0xAFFF, [&] {
    c.Chunk(0xA000, [&] { c.Str(m.Name); });
    c.Chunk(0xA020, [&] {
      c.Chunk(0x0010, [&] {
        for (float f : {m.Diffuse.R, m.Diffuse.G, m.Diffuse.B}) c.W.WriteSingle(f);
      });
    });
    WritePercent(c, 0xA040, m.Shininess);
    WritePercent(c, 0xA041, m.ShinStrength);
    WritePercent(c, 0xA050, m.Transparency);
    if (m.Falloff) c.Empty(0xA08A);
    if (!m.Texture.empty()) c.Chunk(0xA200, [&] { c.Chunk(0xA300, [&] { c.Str(m.Texture); }); });
    if (!m.OpacityMap.empty())
      c.Chunk(0xA210, [&] { c.Chunk(0xA300, [&] { c.Str(m.OpacityMap); }); });
  });
}

inline void WriteObject(TChunkWriter& c, const TObjSpec& o) {
  c.Chunk(0x4000, [&] {
    c.Str(o.Name);
    if (o.Hidden) c.Empty(0x4010);
    c.Chunk(0x4100, [&] {
      c.Chunk(0x4110, [&] {
        // The count is 16 bits wide, so a spec may hold at most 65535 vertices; the other counted
        // lists below have the same limit.
        c.W.WriteUInt16(static_cast<uint16_t>(o.Vertices.size()));
        c.W.WriteArray(o.Vertices);
      });
      if (!o.TexVertices.empty())
        c.Chunk(0x4140, [&] {
          c.W.WriteUInt16(static_cast<uint16_t>(o.TexVertices.size()));
          c.W.WriteArray(o.TexVertices);
        });
      c.Chunk(0x4120, [&] {
        c.W.WriteUInt16(static_cast<uint16_t>(o.Faces.size()));
        c.W.WriteArray(o.Faces);
        // Groups and smoothing words are children of the face chunk and follow its array, so their
        // bytes count into its size.
        for (const TObjMat3DS& g : o.Groups)
          c.Chunk(0x4130, [&] {
            c.Str(g.Name);
            c.W.WriteUInt16(static_cast<uint16_t>(g.FaceIndices.size()));
            c.W.WriteArray(g.FaceIndices);
          });
        // No count goes in front of these words. The format has one for each face, so Words should
        // be as long as Faces.
        if (!o.Words.empty()) c.Chunk(0x4150, [&] { c.W.WriteArray(o.Words); });
      });
    });
  });
}

inline std::vector<uint8_t> Make3ds(const std::vector<TMatSpec>& materials,
                                    const std::vector<TObjSpec>& objects) {
  TChunkWriter c;
  c.Chunk(0x4D4D, [&] {
    c.Chunk(0x0002, [&] { c.W.WriteUInt32(3); });
    c.Chunk(0x3D3D, [&] {
      for (const TMatSpec& m : materials) WriteMaterial(c, m);
      for (const TObjSpec& o : objects) WriteObject(c, o);
    });
  });
  return c.Bytes();
}

// A unit cube: 8 corners, 12 outward triangles, counter-clockwise seen from outside.
inline TObjSpec Cube(const std::string& name, std::vector<uint32_t> words = {}) {
  TObjSpec o;
  o.Name = name;
  // Bit 0 of i is x, bit 1 is y and bit 2 is z: corner 5 is (1, 0, 1).
  for (int i = 0; i < 8; ++i)
    o.Vertices.push_back(
        {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>(i >> 2)});
  const uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    // Both triangles start at q[0] and keep the quad's direction: {0, 2, 3, 1} gives 0, 2, 3 and
    // 0, 3, 1, facing -z.
    o.Faces.push_back({q[0], q[1], q[2], 7});
    o.Faces.push_back({q[0], q[2], q[3], 7});
  }
  o.Words = std::move(words);
  return o;
}

}  // namespace tdsfiles
