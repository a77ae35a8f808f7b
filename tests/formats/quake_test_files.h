#pragma once

// Quake III MD3 models as other tools write them (two surfaces, shaders, tags, frame records,
// no export signature), Quake III player animation configurations, and Quake I MDL models
// (skins, seam vertices, frame groups), built byte by byte in code for the tests, the fuzzers'
// seeds and the benchmarks.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/binary_stream.h"

namespace quakefiles {

inline void Field(TBinaryWriter& W, const std::string& S, size_t Width) {
  std::string f(Width, '\0');
  std::copy_n(S.begin(), std::min(S.size(), Width), f.begin());
  W.WriteChars(f);
}

// ---- MD3 ----

struct TMd3Layout {
  std::string HeaderName = "models/players/visor/lower.md3";
  int32_t Frames = 4;
  std::vector<std::string> Tags = {"tag_torso", "tag_weapon"};
  std::vector<std::string> Surfaces = {"l_legs", "l_belt"};
  std::vector<std::string> Shaders = {"models/players/visor/legs.tga", ""};
  int32_t Vertices = 3;
  // The header's counts when not -1 (the records written follow the real counts).
  int32_t FrameCountField = -1, TagCountField = -1;
  // Names of the first frame records (the rest "frame<f>"); the index field of every shader.
  std::vector<std::string> FrameNames;
  int32_t ShaderIndex = 0;
  // Texture coordinates (s, t) of the first vertices (the rest (v / 4, 0.5)).
  std::vector<std::array<float, 2>> TexCoords;
  // The surfaces' frame count field and the last corner of their last triangle when not -1.
  int32_t SurfaceFrameCountField = -1, LastCorner = -1;
};

// Frame record f: minimum (f, 1, 2), maximum (f + 10, 11, 12), origin (f, 5, 6), radius
// f + 0.5, name "frame<f>" unless named. Surface s has the shader Shaders[s] (none beyond the
// list) and triangles (0, t + 1, t + 2). Tag t of frame f: origin (10 f + t, 2, 3) and the axes of
// a quarter turn about the model's up axis as the MD3 export writes it; the model sees rows (0, 1,
// 0),
// (-1, 0, 0), (0, 0, 1). Vertex v of frame f at (64 v + f, 128, 192) in 1/64 units.
inline std::vector<uint8_t> MakeMd3(const TMd3Layout& L) {
  const auto frames = L.Frames;
  const auto tags = static_cast<int32_t>(L.Tags.size());
  const auto surfaces = static_cast<int32_t>(L.Surfaces.size());
  const int32_t ofsFrames = 108, ofsTags = ofsFrames + 56 * frames,
                ofsSurfaces = ofsTags + 112 * frames * tags;
  const int32_t shaderBytes = 68, triangles = std::max(L.Vertices - 2, 0);
  const int32_t ofsShaders = 108, ofsTriangles = ofsShaders + shaderBytes,
                ofsTex = ofsTriangles + 12 * triangles, ofsVerts = ofsTex + 8 * L.Vertices,
                ofsEnd = ofsVerts + 8 * L.Vertices * frames;
  TBinaryWriter w;
  w.WriteChars("IDP3");
  w.WriteInt32(15);
  Field(w, L.HeaderName, 64);
  for (int32_t v : {0, L.FrameCountField >= 0 ? L.FrameCountField : frames,
                    L.TagCountField >= 0 ? L.TagCountField : tags, surfaces, 0, ofsFrames, ofsTags,
                    ofsSurfaces, ofsSurfaces + ofsEnd * surfaces})
    w.WriteInt32(v);
  for (int32_t f = 0; f < frames; ++f) {
    const auto x = static_cast<float>(f);
    for (float v : {x, 1.0f, 2.0f, x + 10, 11.0f, 12.0f, x, 5.0f, 6.0f, x + 0.5f}) w.WriteSingle(v);
    const auto named = static_cast<size_t>(f);
    Field(w, named < L.FrameNames.size() ? L.FrameNames[named] : "frame" + std::to_string(f), 16);
  }
  for (int32_t f = 0; f < frames; ++f)
    for (int32_t t = 0; t < tags; ++t) {
      Field(w, L.Tags[static_cast<size_t>(t)], 64);
      for (float v : {static_cast<float>(10 * f + t), 2.0f, 3.0f}) w.WriteSingle(v);
      for (float v : {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f}) w.WriteSingle(v);
    }
  for (int32_t s = 0; s < surfaces; ++s) {
    const bool shader = static_cast<size_t>(s) < L.Shaders.size();
    w.WriteChars("IDP3");
    Field(w, L.Surfaces[static_cast<size_t>(s)], 64);
    for (int32_t v :
         {0, L.SurfaceFrameCountField >= 0 ? L.SurfaceFrameCountField : frames, shader ? 1 : 0,
          L.Vertices, triangles, ofsTriangles, ofsShaders, ofsTex, ofsVerts, ofsEnd})
      w.WriteInt32(v);
    // A surface without shader leaves its record's bytes unused.
    Field(w, shader ? L.Shaders[static_cast<size_t>(s)] : "", 64);
    w.WriteInt32(L.ShaderIndex);
    for (int32_t t = 0; t < triangles; ++t)
      for (int32_t v : {0, t + 1, t + 1 == triangles && L.LastCorner >= 0 ? L.LastCorner : t + 2})
        w.WriteInt32(v);
    for (int32_t v = 0; v < L.Vertices; ++v) {
      const auto given = static_cast<size_t>(v);
      const std::array<float, 2> st = given < L.TexCoords.size()
                                          ? L.TexCoords[given]
                                          : std::array<float, 2>{static_cast<float>(v) / 4, 0.5f};
      w.WriteSingle(st[0]);
      w.WriteSingle(st[1]);
    }
    for (int32_t f = 0; f < frames; ++f)
      for (int32_t v = 0; v < L.Vertices; ++v) {
        for (int32_t c : {64 * v + f, 128, 192}) w.WriteInt16(static_cast<int16_t>(c));
        w.WriteByte(0);
        w.WriteByte(0);
      }
  }
  return w.Take();
}

// A player configuration: the shared, torso and legs animations as Quake III numbers them, the
// legs after the torso (first TORSO frame 90, first LEGS frame 153).
inline const char* const PlayerCfg =
    "// animation config file\r\n"
    "sex m\r\n"
    "headoffset 0 0 0\r\n"
    "footsteps normal\r\n"
    "0\t30\t0\t25\t\t// BOTH_DEATH1\r\n"
    "29\t1\t0\t25\t\t// BOTH_DEAD1\r\n"
    "30 60 0 25 //BOTH_DEATH2\r\n"
    "90 40 0 20 // TORSO_GESTURE\r\n"
    "130 6 0 15 // TORSO_ATTACK\r\n"
    "153 8 8 20 // LEGS_WALKCR\r\n"
    "161 12 12 20 // LEGS_WALK\r\n"
    "173 5\r\n";

// ---- MDL ----

struct TMdlFrame {
  std::string Name;
  // Vertex v at (X + v, Y, Z); the bounds are (1, 2, 3) and (4, 5, 6).
  std::array<uint8_t, 3> Base{10, 20, 30};
};

struct TMdlEntry {
  bool Group = false;
  std::vector<TMdlFrame> Frames;
};

struct TMdlLayout {
  std::string Ident = "IDPO";
  int32_t Version = 6;
  std::array<float, 3> Scale{0.5f, 0.5f, 0.5f}, Translate{0, 0, 0}, Eye{0, 0, 24};
  int32_t Skins = 1, SkinWidth = 8, SkinHeight = 4;
  // The group flag of the last skin.
  int32_t LastSkinGroup = 0;
  // On-seam flag, s, t per vertex.
  std::vector<std::array<int32_t, 3>> TexVertices = {{0, 0, 0}, {1, 2, 3}, {0, 6, 1}};
  // Faces-front flag and three vertex indices.
  std::vector<std::array<int32_t, 4>> Triangles = {{1, 0, 1, 2}, {0, 0, 1, 2}};
  std::vector<TMdlEntry> Entries = {{false, {{"stand1"}}}};
  // The header's counts when not -1.
  int32_t VertexCountField = -1, TriangleCountField = -1, FrameCountField = -1;
};

// Pixel (x, y) of skin k holds the palette index x + 8 y + k.
inline std::vector<uint8_t> MakeMdl(const TMdlLayout& L) {
  const auto vertices = static_cast<int32_t>(L.TexVertices.size());
  TBinaryWriter w;
  w.WriteChars(L.Ident);
  w.WriteInt32(L.Version);
  for (const auto* v : {&L.Scale, &L.Translate})
    for (float c : *v) w.WriteSingle(c);
  w.WriteSingle(1);
  for (float c : L.Eye) w.WriteSingle(c);
  for (int32_t v :
       {L.Skins, L.SkinWidth, L.SkinHeight, L.VertexCountField >= 0 ? L.VertexCountField : vertices,
        L.TriangleCountField >= 0 ? L.TriangleCountField : static_cast<int32_t>(L.Triangles.size()),
        L.FrameCountField >= 0 ? L.FrameCountField : static_cast<int32_t>(L.Entries.size()), 0, 0,
        0})
    w.WriteInt32(v);
  for (int32_t k = 0; k < L.Skins; ++k) {
    w.WriteInt32(k + 1 == L.Skins ? L.LastSkinGroup : 0);
    for (int32_t y = 0; y < L.SkinHeight; ++y)
      for (int32_t x = 0; x < L.SkinWidth; ++x) w.WriteByte(static_cast<uint8_t>(x + 8 * y + k));
  }
  for (const auto& t : L.TexVertices)
    for (int32_t v : t) w.WriteInt32(v);
  for (const auto& t : L.Triangles)
    for (int32_t v : t) w.WriteInt32(v);
  const auto frame = [&](const TMdlFrame& f) {
    for (uint8_t b : {1, 2, 3, 0, 4, 5, 6, 0}) w.WriteByte(b);
    Field(w, f.Name, 16);
    for (int32_t v = 0; v < vertices; ++v) {
      w.WriteByte(static_cast<uint8_t>(f.Base[0] + v));
      w.WriteByte(f.Base[1]);
      w.WriteByte(f.Base[2]);
      w.WriteByte(0);
    }
  };
  for (const TMdlEntry& e : L.Entries) {
    if (!e.Group) {
      w.WriteInt32(0);
      frame(e.Frames.at(0));
      continue;
    }
    w.WriteInt32(1);
    w.WriteInt32(static_cast<int32_t>(e.Frames.size()));
    for (int i = 0; i < 8; ++i) w.WriteByte(0);
    for (size_t i = 0; i < e.Frames.size(); ++i) w.WriteSingle(0.1f * static_cast<float>(i + 1));
    for (const TMdlFrame& f : e.Frames) frame(f);
  }
  return w.Take();
}

// Frames named Base + "1" .. Base + Count.
inline std::vector<TMdlEntry> MdlFrames(const std::string& Base, int32_t Count) {
  std::vector<TMdlEntry> entries;
  for (int32_t i = 1; i <= Count; ++i) entries.push_back({false, {{Base + std::to_string(i)}}});
  return entries;
}

}  // namespace quakefiles
