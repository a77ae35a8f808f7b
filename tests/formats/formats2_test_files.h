#pragma once

// LightWave objects and Blitz 3D models built byte by byte in code, for the reader tests, the
// fuzzers' seeds and the benchmarks.

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace formats2files {

// Bytes appended in big-endian (LightWave) or little-endian (Blitz 3D) order.
struct TBytes {
  std::vector<uint8_t> B;
  bool Big = true;

  TBytes& U1(uint8_t v) {
    B.push_back(v);
    return *this;
  }
  TBytes& U2(uint16_t v) {
    return Big ? U1(static_cast<uint8_t>(v >> 8)).U1(static_cast<uint8_t>(v))
               : U1(static_cast<uint8_t>(v)).U1(static_cast<uint8_t>(v >> 8));
  }
  TBytes& U4(uint32_t v) {
    return Big ? U2(static_cast<uint16_t>(v >> 16)).U2(static_cast<uint16_t>(v))
               : U2(static_cast<uint16_t>(v)).U2(static_cast<uint16_t>(v >> 16));
  }
  TBytes& I4(int32_t v) { return U4(static_cast<uint32_t>(v)); }
  TBytes& F4(float v) { return U4(std::bit_cast<uint32_t>(v)); }
  TBytes& Vec(float x, float y, float z) { return F4(x).F4(y).F4(z); }
  TBytes& Id(std::string_view s) {
    B.insert(B.end(), s.begin(), s.end());
    return *this;
  }
  // LightWave S0: the text, a zero byte, padded to even.
  TBytes& S0(std::string_view s) {
    Id(s).U1(0);
    if ((s.size() + 1) % 2 != 0) U1(0);
    return *this;
  }
  // Blitz 3D text: the bytes and a zero.
  TBytes& Str(std::string_view s) { return Id(s).U1(0); }
  // LightWave VX: two bytes below 0xFF00, else 0xFF and three bytes.
  TBytes& VX(uint32_t v) {
    if (v < 0xFF00) return U2(static_cast<uint16_t>(v));
    return U1(0xFF)
        .U1(static_cast<uint8_t>(v >> 16))
        .U1(static_cast<uint8_t>(v >> 8))
        .U1(static_cast<uint8_t>(v));
  }
  TBytes& Raw(const std::vector<uint8_t>& bytes) {
    B.insert(B.end(), bytes.begin(), bytes.end());
    return *this;
  }
};

inline TBytes BE() {
  return {};
}
inline TBytes LE() {
  TBytes b;
  b.Big = false;
  return b;
}

// A LightWave chunk (U4 size) or sub-chunk (U2 size), padded to even.
inline std::vector<uint8_t> LwoChunk(std::string_view id, const TBytes& body, bool sub = false) {
  TBytes c;
  c.Id(id);
  if (sub) {
    c.U2(static_cast<uint16_t>(body.B.size()));
  } else {
    c.U4(static_cast<uint32_t>(body.B.size()));
  }
  c.Raw(body.B);
  if (body.B.size() % 2 != 0) c.U1(0);
  return c.B;
}

inline std::vector<uint8_t> LwoForm(const std::vector<std::vector<uint8_t>>& chunks,
                                    std::string_view form = "FORM",
                                    std::string_view type = "LWO2") {
  TBytes body;
  body.Id(type);
  for (const auto& c : chunks) body.Raw(c);
  TBytes f;
  f.Id(form).U4(static_cast<uint32_t>(body.B.size())).Raw(body.B);
  return f.B;
}

struct TLwoSurface {
  std::string Name;
  std::string Source{};
  // Sub-chunks by ID with their data.
  std::vector<std::pair<std::string, TBytes>> Params{};
};

struct TLwoPolygon {
  std::vector<uint32_t> Points;
  uint16_t Tag = 0;
  uint16_t Flags = 0;  // the upper 6 bits of the first word
};

struct TLwoLayer {
  std::string Name;
  std::vector<std::array<float, 3>> Points{};
  std::vector<TLwoPolygon> Polygons{};
  // "TXUV" entries: point and (u, v).
  std::vector<std::pair<uint32_t, std::array<float, 2>>> UV{};
};

inline std::vector<uint8_t> SurfChunk(const TLwoSurface& s) {
  TBytes body;
  body.S0(s.Name).S0(s.Source);
  for (const auto& [id, data] : s.Params) body.Raw(LwoChunk(id, data, true));
  return LwoChunk("SURF", body);
}

// TAGS, the surfaces, then each layer with its points, UV map, polygons and their "SURF"
// polygon tags.
inline std::vector<uint8_t> MakeLwo(const std::vector<std::string>& tags,
                                    const std::vector<TLwoSurface>& surfaces,
                                    const std::vector<TLwoLayer>& layers) {
  std::vector<std::vector<uint8_t>> chunks;
  TBytes t;
  for (const std::string& tag : tags) t.S0(tag);
  chunks.push_back(LwoChunk("TAGS", t));
  for (uint16_t n = 0; n < layers.size(); ++n) {
    const TLwoLayer& layer = layers[n];
    TBytes l;
    l.U2(n).U2(0).Vec(0, 0, 0).S0(layer.Name);
    chunks.push_back(LwoChunk("LAYR", l));
    TBytes p;
    for (const auto& v : layer.Points) p.Vec(v[0], v[1], v[2]);
    chunks.push_back(LwoChunk("PNTS", p));
    if (!layer.UV.empty()) {
      TBytes m;
      m.Id("TXUV").U2(2).S0("UV");
      for (const auto& [point, uv] : layer.UV) m.VX(point).F4(uv[0]).F4(uv[1]);
      chunks.push_back(LwoChunk("VMAP", m));
    }
    if (layer.Polygons.empty()) continue;
    TBytes pols, ptag;
    pols.Id("FACE");
    ptag.Id("SURF");
    for (uint32_t i = 0; i < layer.Polygons.size(); ++i) {
      const TLwoPolygon& poly = layer.Polygons[i];
      pols.U2(static_cast<uint16_t>(poly.Points.size() | (poly.Flags << 10)));
      for (uint32_t v : poly.Points) pols.VX(v);
      ptag.VX(i).U2(poly.Tag);
    }
    chunks.push_back(LwoChunk("POLS", pols));
    chunks.push_back(LwoChunk("PTAG", ptag));
  }
  for (const TLwoSurface& s : surfaces) chunks.push_back(SurfChunk(s));
  return LwoForm(chunks);
}

// A Blitz 3D chunk: tag, little-endian size, content.
inline TBytes B3dChunk(std::string_view tag, const TBytes& body) {
  TBytes c = LE();
  c.Id(tag).I4(static_cast<int32_t>(body.B.size())).Raw(body.B);
  return c;
}

// A node's own fields: name, position, scale, rotation (w, x, y, z).
inline TBytes B3dNodeFields(std::string_view name, std::array<float, 3> pos = {0, 0, 0},
                            std::array<float, 3> scale = {1, 1, 1},
                            std::array<float, 4> rot = {1, 0, 0, 0}) {
  TBytes n = LE();
  n.Str(name).Vec(pos[0], pos[1], pos[2]).Vec(scale[0], scale[1], scale[2]);
  for (float f : rot) n.F4(f);
  return n;
}

// A MESH chunk of positions only (flags 0), one texture set of two values per vertex when uv
// is given, and one TRIS chunk per index list with its brush.
inline TBytes B3dMesh(const std::vector<std::array<float, 3>>& positions,
                      const std::vector<std::pair<int32_t, std::vector<int32_t>>>& sets,
                      const std::vector<std::array<float, 2>>& uv = {},
                      std::string_view vrtsTag = "VRTS", std::string_view trisTag = "TRIS") {
  TBytes v = LE();
  v.I4(0).I4(uv.empty() ? 0 : 1).I4(uv.empty() ? 0 : 2);
  for (size_t i = 0; i < positions.size(); ++i) {
    v.Vec(positions[i][0], positions[i][1], positions[i][2]);
    if (!uv.empty()) v.F4(uv[i][0]).F4(uv[i][1]);
  }
  TBytes m = LE();
  m.I4(-1).Raw(B3dChunk(vrtsTag, v).B);
  for (const auto& [brush, indices] : sets) {
    TBytes t = LE();
    t.I4(brush);
    for (int32_t i : indices) t.I4(i);
    m.Raw(B3dChunk(trisTag, t).B);
  }
  return B3dChunk("MESH", m);
}

// BB3D with version 1 around the chunks.
inline std::vector<uint8_t> B3dFile(const std::vector<TBytes>& chunks) {
  TBytes body = LE();
  body.I4(1);
  for (const TBytes& c : chunks) body.Raw(c.B);
  return B3dChunk("BB3D", body).B;
}

}  // namespace formats2files
