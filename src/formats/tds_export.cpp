#include "formats/tds_export.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/message_text.h"

namespace {

// Limits of one 3DS object: vertex and face counts are 16-bit, and a triangle may add three
// vertices after the check.
constexpr size_t kMaxObjectVertices = 65532;
constexpr size_t kMaxObjectFaces = 65534;

void WriteCString(TBinaryWriter& w, std::string_view s) {
  w.WriteChars(s);
  w.WriteByte(0);
}

uint8_t ColorByte(float c) {
  return static_cast<uint8_t>(ClampInt(RoundToInt(static_cast<long double>(c) * 255), 0, 255));
}

void WriteColorChunk(TBinaryWriter& w, uint16_t id, const TVector& color) {
  const int64_t chunk = Begin3dsChunk(w, id);
  for (uint16_t sub : {uint16_t{0x0011}, uint16_t{0x0012}}) {
    const int64_t s = Begin3dsChunk(w, sub);
    for (int i = 0; i < 3; ++i) w.WriteByte(ColorByte(color[static_cast<size_t>(i)]));
    End3dsChunk(w, s);
  }
  End3dsChunk(w, chunk);
}

template <class F>
void Chunk(TBinaryWriter& w, uint16_t id, F&& body) {
  const int64_t start = Begin3dsChunk(w, id);
  body();
  End3dsChunk(w, start);
}

// The texture file of a material in the "name=file" lines; empty when none.
std::string MaterialTextureFile(std::string_view text, std::string_view material) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos && SameTextAscii(line.substr(0, eq), material))
      return std::string(line.substr(eq + 1));
    start = end + 1;
  }
  return {};
}

// Vertex of a 3DS object: position and texture coordinate, compared exactly.
struct TObjectVertex {
  std::array<float, 5> Values;
};

struct TVertexKey {
  std::array<uint32_t, 5> Bits;
  bool operator==(const TVertexKey&) const = default;
};

// The vertices of one object by their key: an open-addressed table big enough for an object's
// most vertices, kept for all objects of a save (a piece's entries are told by its number, so a
// new piece starts without clearing the table). A slot holds 8 bytes (the keys are kept by
// their vertex index), so that the table of a large object stays in the cache.
class TObjectVertexIndex {
 public:
  // Room for objects of up to Vertices vertices.
  explicit TObjectVertexIndex(size_t Vertices) {
    size_t count = 16;
    while (count < 2 * std::min(Vertices, kMaxObjectVertices)) count *= 2;
    FSlots.resize(count);
    FMask = count - 1;
  }
  // Starts an empty index for the next object, whose corners name up to Vertices vertices.
  void Clear(size_t Vertices) {
    if (++FPiece == 0) {
      std::fill(FSlots.begin(), FSlots.end(), TSlot{});
      std::fill(FByCorner.begin(), FByCorner.end(), TCornerMemo{});
      FPiece = 1;
    }
    FKeys.clear();
    if (FByCorner.size() < Vertices) FByCorner.resize(Vertices);
  }
  // The index found last for vertex V with texture coordinate T in this object, or nullptr.
  // Neighbouring corners name neighbouring vertices, so this look-up stays in the cache where
  // the table's would not.
  const uint16_t* Known(int32_t V, int32_t T) const {
    const TCornerMemo& m = FByCorner[static_cast<size_t>(V)];
    return m.Piece == FPiece && m.TexCoord == T ? &m.Value : nullptr;
  }
  void Remember(int32_t V, int32_t T, uint16_t Value) {
    FByCorner[static_cast<size_t>(V)] = {FPiece, T, Value};
  }
  // The index of Key, made Next when Key is new; true when it was new.
  std::pair<uint16_t, bool> TryEmplace(const TVertexKey& Key, uint16_t Next) {
    const std::array<uint32_t, 5>& k = Key.Bits;
    uint64_t h = (k[0] | uint64_t{k[1]} << 32) * 0x9E3779B97F4A7C15ull;
    h ^= std::rotl((k[2] | uint64_t{k[3]} << 32) * 0xC2B2AE3D27D4EB4Full, 31);
    h ^= k[4] * 0x165667B19E3779F9ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    const auto tag = static_cast<uint16_t>(h >> 48);
    for (size_t i = (h ^ (h >> 32)) & FMask;; i = (i + 1) & FMask) {
      TSlot& s = FSlots[i];
      if (s.Piece != FPiece) {
        s = {FPiece, Next, tag};
        if (FKeys.size() <= Next) FKeys.resize(size_t{Next} + 1);
        FKeys[Next] = Key;
        return {Next, true};
      }
      if (s.Tag == tag && FKeys[s.Value] == Key) return {s.Value, false};
    }
  }

 private:
  // At most half of the slots are taken.
  struct TSlot {
    uint32_t Piece = 0;
    uint16_t Value = 0;
    uint16_t Tag = 0;
  };
  struct TCornerMemo {
    uint32_t Piece = 0;
    int32_t TexCoord = 0;
    uint16_t Value = 0;
  };
  std::vector<TSlot> FSlots;
  std::vector<TVertexKey> FKeys;
  std::vector<TCornerMemo> FByCorner;
  size_t FMask = 0;
  uint32_t FPiece = 0;
};

struct TObject3DS {
  std::vector<TObjectVertex> Vertices;
  std::vector<std::array<uint16_t, 3>> Faces;
  std::vector<uint32_t> Words;
};

void WriteObject(TBinaryWriter& w, const std::string& name, const TObject3DS& obj,
                 const std::string* material) {
  Chunk(w, 0x4000, [&] {
    WriteCString(w, name);
    Chunk(w, 0x4100, [&] {
      Chunk(w, 0x4110, [&] {
        w.WriteUInt16(static_cast<uint16_t>(obj.Vertices.size()));
        for (const TObjectVertex& v : obj.Vertices)
          for (int i = 0; i < 3; ++i) w.WriteSingle(v.Values[static_cast<size_t>(i)]);
      });
      Chunk(w, 0x4140, [&] {
        w.WriteUInt16(static_cast<uint16_t>(obj.Vertices.size()));
        for (const TObjectVertex& v : obj.Vertices) {
          w.WriteSingle(v.Values[3]);
          w.WriteSingle(v.Values[4]);
        }
      });
      Chunk(w, 0x4160, [&] {
        for (float f : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) w.WriteSingle(f);
      });
      Chunk(w, 0x4165, [&] { w.WriteByte(0); });
      Chunk(w, 0x4120, [&] {
        const auto count = static_cast<uint16_t>(obj.Faces.size());
        w.WriteUInt16(count);
        for (const auto& f : obj.Faces) {
          for (uint16_t c : f) w.WriteUInt16(c);
          w.WriteUInt16(7);
        }
        if (material) {
          Chunk(w, 0x4130, [&] {
            WriteCString(w, *material);
            w.WriteUInt16(count);
            for (uint16_t i = 0; i < count; ++i) w.WriteUInt16(i);
          });
        }
        Chunk(w, 0x4150, [&] {
          for (uint32_t word : obj.Words) w.WriteUInt32(word);
        });
      });
    });
  });
}

// The materials to write: every face-group material the library knows, first spelling first.
std::vector<const TGLLibMaterial*> MaterialList(const TGLBaseMesh& mesh) {
  std::vector<const TGLLibMaterial*> out;
  std::vector<std::string> names;
  if (!mesh.MaterialLibrary) return out;
  for (const auto& obj : mesh.MeshObjects)
    for (const auto& group : obj->FaceGroups) {
      const std::string& name = group->MaterialName;
      if (name.empty()) continue;
      const TGLLibMaterial* m = mesh.MaterialLibrary->LibMaterialByName(name);
      if (!m) continue;
      bool listed = false;
      for (const std::string& n : names) listed = listed || SameTextAscii(n, name);
      if (listed) continue;
      names.push_back(name);
      out.push_back(m);
    }
  return out;
}

void WriteMaterial(TBinaryWriter& w, const TGLLibMaterial& m, const std::string& name,
                   const std::string& materialFileText) {
  Chunk(w, 0xAFFF, [&] {
    Chunk(w, 0xA000, [&] { WriteCString(w, name); });
    const TGLFaceProperties& front = m.FrontProperties;
    WriteColorChunk(w, 0xA010, front.Ambient);
    WriteColorChunk(w, 0xA020, front.Diffuse);
    WriteColorChunk(w, 0xA030, front.Specular);
    // Transparency in percent: what the diffuse alpha leaves through.
    int16_t percent = 0;
    if (m.BlendingMode == bmTransparency)
      percent = static_cast<int16_t>(
          ClampInt(RoundToInt((1.0L - static_cast<long double>(front.Diffuse[3])) * 100), 0, 100));
    Chunk(w, 0xA050, [&] { Chunk(w, 0x0030, [&] { w.WriteInt16(percent); }); });
    const std::string file = MaterialTextureFile(materialFileText, name);
    if (!file.empty() && m.Texture.Enabled())
      Chunk(w, 0xA200, [&] { Chunk(w, 0xA300, [&] { WriteCString(w, file); }); });
  });
}

void WriteGroupObjects(TBinaryWriter& w, const TMeshObject& obj,
                       const TFGVertexNormalTexIndexList& group, int32_t& counter,
                       const std::string* material, TObjectVertexIndex& index) {
  const int32_t corners = group.VertexIndices.Count() / 3 * 3;
  const int32_t vertexCount = obj.Vertices.Count();
  const int32_t texCount = obj.TexCoords.Count();
  int32_t corner = 0;
  do {
    ++counter;
    TObject3DS piece;
    index.Clear(static_cast<size_t>(vertexCount));
    while (corner < corners && piece.Vertices.size() < kMaxObjectVertices &&
           piece.Faces.size() < kMaxObjectFaces) {
      std::array<uint16_t, 3> face{};
      for (int k = 0; k < 3; ++k) {
        const int32_t c = corner + k;
        const int32_t v = group.VertexIndices[c];
        if (v < 0 || v >= vertexCount)
          throw std::out_of_range("3DS export: vertex index " + std::to_string(v) +
                                  " outside the " + std::to_string(vertexCount) +
                                  " vertices of \"" + PrintableBytes(obj.Name) + "\"");
        const int32_t t = group.TexCoordIndices[c];
        if (const uint16_t* known = index.Known(v, t)) {
          face[static_cast<size_t>(k)] = *known;
          continue;
        }
        const TAffineVector& p = obj.Vertices[v];
        const TAffineVector uv = t >= 0 && t < texCount ? obj.TexCoords[t] : TAffineVector{};
        const TObjectVertex vertex{{p[0], p[1], p[2], uv[0], uv[1]}};
        // Equal floats share a vertex: -0 counts as 0, and a NaN equals nothing.
        TVertexKey key;
        bool nan = false;
        for (size_t i = 0; i < 5; ++i) {
          const float f = vertex.Values[i];
          nan = nan || std::isnan(f);
          key.Bits[i] = f == 0 ? 0 : std::bit_cast<uint32_t>(f);
        }
        const auto next = static_cast<uint16_t>(piece.Vertices.size());
        if (nan) {
          piece.Vertices.push_back(vertex);
          face[static_cast<size_t>(k)] = next;
          continue;
        }
        const auto [at, added] = index.TryEmplace(key, next);
        index.Remember(v, t, at);
        if (added) piece.Vertices.push_back(vertex);
        face[static_cast<size_t>(k)] = at;
      }
      piece.Faces.push_back(face);
      const int32_t n = corner;  // the word of triangle corner / 3 is at normal index corner
      piece.Words.push_back(
          n < group.NormalIndices.Count() ? static_cast<uint32_t>(group.NormalIndices[n]) : 0);
      corner += 3;
    }
    const std::string name = counter > 1 ? obj.Name + std::to_string(counter) : obj.Name;
    WriteObject(w, name, piece, material);
  } while (corner < corners);
}

}  // namespace

int64_t Begin3dsChunk(TBinaryWriter& Stream, uint16_t Identifier) {
  const int64_t start = Stream.Position();
  Stream.WriteUInt16(Identifier);
  Stream.WriteUInt32(0);
  return start;
}

void End3dsChunk(TBinaryWriter& Stream, int64_t Start) {
  Stream.Patch32(Start + 2, static_cast<int32_t>(Stream.Position() - Start));
}

bool Write3dsStream(TBinaryWriter& Stream, const TGLBaseMesh& Mesh,
                    const std::string& MaterialFileText, bool WithMaterials,
                    const T3dsMessageEvent& ShowMessage) {
  if (Mesh.MeshObjects.Empty() || Mesh.MeshObjects[0]->FaceGroups.Empty()) {
    Beep();
    return false;
  }
  std::vector<const TGLLibMaterial*> materials;
  if (WithMaterials) materials = MaterialList(Mesh);
  const bool withMaterials = !materials.empty();

  TBinaryWriter& w = Stream;
  Chunk(w, 0x4D4D, [&] {
    Chunk(w, 0x0002, [&] { w.WriteUInt32(3); });
    Chunk(w, 0x3D3D, [&] {
      Chunk(w, 0x3D3E, [&] { w.WriteUInt32(3); });
      for (const TGLLibMaterial* m : materials) WriteMaterial(w, *m, m->Name, MaterialFileText);
      Chunk(w, 0x0100, [&] { w.WriteSingle(1); });
      Chunk(w, 0x1400, [&] { w.WriteSingle(1); });
      Chunk(w, 0x1420, [&] { w.WriteUInt16(512); });
      Chunk(w, 0x1450, [&] { w.WriteSingle(3); });
      Chunk(w, 0x1460, [&] { w.WriteSingle(1); });
      Chunk(w, 0x1500, [&] {
        for (int i = 0; i < 3; ++i) w.WriteSingle(0);
      });
      Chunk(w, 0x2100, [&] {
        for (uint16_t id : {uint16_t{0x0010}, uint16_t{0x0013}})
          Chunk(w, id, [&] {
            for (int i = 0; i < 3; ++i) w.WriteSingle(0.3f);
          });
      });
      // An object holds at most as many vertices as the largest group has corners.
      size_t corners = 0;
      for (const auto& obj : Mesh.MeshObjects)
        for (int32_t g = 0; g < obj->FaceGroups.Count(); ++g)
          if (const auto* group = dynamic_cast<const TFGVertexIndexList*>(obj->FaceGroups[g]))
            corners = std::max(corners, static_cast<size_t>(group->VertexIndices.Count()));
      TObjectVertexIndex index(corners);
      for (int32_t m = 0; m < Mesh.MeshObjects.Count(); ++m) {
        const TMeshObject& obj = *Mesh.MeshObjects[m];
        int32_t counter = 0;
        for (int32_t g = 0; g < obj.FaceGroups.Count(); ++g) {
          const auto* group = dynamic_cast<const TFGVertexNormalTexIndexList*>(obj.FaceGroups[g]);
          if (!group) throw std::runtime_error("Invalid class typecast");
          const int32_t vi = group->VertexIndices.Count(), ti = group->TexCoordIndices.Count();
          if (vi != ti) {
            Beep();
            if (ShowMessage)
              ShowMessage("Error !Mesh:" + std::to_string(m) + " FaceGroup:" + std::to_string(g) +
                          "   VertexIndicesCount:" + std::to_string(vi) +
                          "  TexCoordIndicesCount:" + std::to_string(ti));
            continue;
          }
          WriteGroupObjects(w, obj, *group, counter, withMaterials ? &group->MaterialName : nullptr,
                            index);
        }
      }
    });
    Chunk(w, 0xB000, [&] {
      Chunk(w, 0xB00A, [&] {
        for (uint8_t b : {5, 0, 0, 0x1E, 0, 0, 0}) w.WriteByte(b);
      });
    });
  });
  return true;
}

bool Save3dsToStream(TBinaryWriter& Stream, const TGLBaseMesh* Mesh,
                     const std::string& MaterialFileText, bool WithMaterials,
                     const T3dsMessageEvent& ShowMessage) {
  if (!Mesh) return false;
  TBinaryWriter memory;
  if (!Write3dsStream(memory, *Mesh, MaterialFileText, WithMaterials, ShowMessage)) return false;
  Stream.WriteBytes(memory.Data());
  return true;
}

bool Export3dsFile(const std::string& FileName, const TGLBaseMesh* Mesh,
                   const std::string& MaterialFileText, bool WithMaterials,
                   const T3dsMessageEvent& ShowMessage) {
  TBinaryWriter w;
  if (!Save3dsToStream(w, Mesh, MaterialFileText, WithMaterials, ShowMessage)) return false;
  try {
    w.SaveToFile(FileName);
  } catch (const EFileError&) {
    return false;
  }
  return true;
}
