#include "formats/tds_export.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "common/parallel_ranges.h"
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

// A vertex's values as the search compares them: equal floats share a vertex, so -0 counts as
// 0 (a NaN equals nothing and is never looked up).
std::array<uint32_t, 5> VertexKey(const TObjectVertex& Vertex) {
  std::array<uint32_t, 5> key;
  for (size_t i = 0; i < 5; ++i) {
    const float f = Vertex.Values[i];
    key[i] = f == 0 ? 0 : std::bit_cast<uint32_t>(f);
  }
  return key;
}

// The vertices of one object by their values: an open-addressed table of 4-byte slots (the
// vertex index and a part of the hash), kept small enough to stay in a core's cache, the
// values themselves read from the object's vertex list. Before the table, a memo per mesh
// vertex (within the object's range of mesh vertices) holds the index found last for it with
// its texture coordinate: neighbouring corners name neighbouring vertices, so most corners are
// answered there. A search serves one object at a time; one is kept per thread for a save.
class TObjectVertexIndex {
 public:
  // Starts an empty index for the next object, of at most Vertices vertices, whose corners name
  // mesh vertices within [FirstVertex, FirstVertex + VertexSpan).
  void Clear(size_t Vertices, int32_t FirstVertex, size_t VertexSpan) {
    if (++FPiece == 0) {
      std::fill(FByCorner.begin(), FByCorner.end(), TCornerMemo{});
      FPiece = 1;
    }
    size_t count = 16;
    while (count < 2 * std::min(Vertices, kMaxObjectVertices)) count *= 2;
    if (FSlots.size() < count) FSlots.resize(count);
    std::fill_n(FSlots.begin(), count, TSlot{});
    FMask = count - 1;
    FFirstVertex = FirstVertex;
    if (FByCorner.size() < VertexSpan) FByCorner.resize(VertexSpan);
  }
  // The index found last for mesh vertex V with texture coordinate T in this object, or
  // nullptr.
  const uint16_t* Known(int32_t V, int32_t T) const {
    const TCornerMemo& m = FByCorner[static_cast<size_t>(V - FFirstVertex)];
    return m.Piece == FPiece && m.TexCoord == T ? &m.Value : nullptr;
  }
  void Remember(int32_t V, int32_t T, uint16_t Value) {
    FByCorner[static_cast<size_t>(V - FFirstVertex)] = {FPiece, T, Value};
  }
  // The index in Vertices of a vertex equal to Key; Next (the index Vertices gives the vertex
  // when the caller appends it) when there is none. True when it was new.
  std::pair<uint16_t, bool> TryEmplace(const std::array<uint32_t, 5>& Key, uint16_t Next,
                                       const std::vector<TObjectVertex>& Vertices) {
    const std::array<uint32_t, 5>& k = Key;
    uint64_t h = (k[0] | uint64_t{k[1]} << 32) * 0x9E3779B97F4A7C15ull;
    h ^= std::rotl((k[2] | uint64_t{k[3]} << 32) * 0xC2B2AE3D27D4EB4Full, 31);
    h ^= k[4] * 0x165667B19E3779F9ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    const auto tag = static_cast<uint16_t>(h >> 48);
    for (size_t i = (h ^ (h >> 32)) & FMask;; i = (i + 1) & FMask) {
      TSlot& s = FSlots[i];
      if (s.ValuePlus1 == 0) {
        s = {static_cast<uint16_t>(Next + 1), tag};
        return {Next, true};
      }
      const uint16_t value = static_cast<uint16_t>(s.ValuePlus1 - 1);
      if (s.Tag == tag && VertexKey(Vertices[value]) == Key) return {value, false};
    }
  }

 private:
  // At most half of the slots in use are taken.
  struct TSlot {
    uint16_t ValuePlus1 = 0;  // 0: empty
    uint16_t Tag = 0;
  };
  struct TCornerMemo {
    uint32_t Piece = 0;
    int32_t TexCoord = 0;
    uint16_t Value = 0;
  };
  std::vector<TSlot> FSlots;
  std::vector<TCornerMemo> FByCorner;
  size_t FMask = 0;
  int32_t FFirstVertex = 0;
  uint32_t FPiece = 0;
};

struct TObject3DS {
  std::vector<TObjectVertex> Vertices;
  std::vector<std::array<uint16_t, 3>> Faces;
  std::vector<uint32_t> Words;
};

// The size of the triangle mesh chunk below.
int64_t TriangleMeshBytes(const TObject3DS& obj, const std::string* material) {
  const auto vertices = static_cast<int64_t>(obj.Vertices.size());
  const auto faces = static_cast<int64_t>(obj.Faces.size());
  int64_t bytes = 6 + (8 + 12 * vertices) + (8 + 8 * vertices) + (6 + 48) + 7 + (8 + 8 * faces) +
                  (6 + 4 * faces);
  if (material) bytes += 6 + static_cast<int64_t>(material->size()) + 1 + 2 + 2 * faces;
  return bytes;
}

// The triangle mesh chunk of an object: vertices, texture coordinates, matrix, faces with their
// material and smoothing words. Its sizes count from its own start, so it can be made apart.
void WriteTriangleMesh(TBinaryWriter& w, const TObject3DS& obj, const std::string* material) {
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

// A face group's corners as the objects take them.
struct TGroupCorners {
  const TMeshObject& Obj;
  const TFGVertexNormalTexIndexList& Group;
  int32_t Corners;  // whole triangles only
};

// The most corners an object takes.
constexpr int32_t kMaxObjectCorners = static_cast<int32_t>(kMaxObjectFaces) * 3;

// The object whose first triangle starts at corner First: triangles are taken until the
// vertex or face limit is reached or the group ends. Returns the corner after its last
// triangle. Throws std::out_of_range on a vertex index outside the mesh's vertices.
int32_t BuildObject(const TGroupCorners& g, int32_t First, TObjectVertexIndex& index,
                    TObject3DS& piece) {
  const TFGVertexNormalTexIndexList& group = g.Group;
  const TMeshObject& obj = g.Obj;
  const int32_t vertexCount = obj.Vertices.Count();
  const int32_t texCount = obj.TexCoords.Count();
  // The memo covers the valid mesh vertices the object may reach.
  const int32_t reach = std::min(g.Corners, First + kMaxObjectCorners);
  int32_t lowest = vertexCount, highest = -1;
  for (int32_t c = First; c < reach; ++c) {
    const int32_t v = group.VertexIndices[c];
    if (v < 0 || v >= vertexCount) continue;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  const auto reachCorners = static_cast<size_t>(reach - First);
  index.Clear(reachCorners, lowest,
              highest >= lowest ? static_cast<size_t>(highest - lowest + 1) : 0);
  piece.Vertices.reserve(std::min(reachCorners, kMaxObjectVertices));
  piece.Faces.reserve(reachCorners / 3);
  piece.Words.reserve(reachCorners / 3);
  int32_t corner = First;
  while (corner < g.Corners && piece.Vertices.size() < kMaxObjectVertices &&
         piece.Faces.size() < kMaxObjectFaces) {
    std::array<uint16_t, 3> face{};
    for (int k = 0; k < 3; ++k) {
      const int32_t c = corner + k;
      const int32_t v = group.VertexIndices[c];
      if (v < 0 || v >= vertexCount)
        throw std::out_of_range("3DS export: vertex index " + std::to_string(v) + " outside the " +
                                std::to_string(vertexCount) + " vertices of \"" +
                                PrintableBytes(obj.Name) + "\"");
      const int32_t t = group.TexCoordIndices[c];
      if (const uint16_t* known = index.Known(v, t)) {
        face[static_cast<size_t>(k)] = *known;
        continue;
      }
      const TAffineVector& p = obj.Vertices[v];
      const TAffineVector uv = t >= 0 && t < texCount ? obj.TexCoords[t] : TAffineVector{};
      const TObjectVertex vertex{{p[0], p[1], p[2], uv[0], uv[1]}};
      const auto next = static_cast<uint16_t>(piece.Vertices.size());
      if (std::any_of(vertex.Values.begin(), vertex.Values.end(),
                      [](float f) { return std::isnan(f); })) {
        piece.Vertices.push_back(vertex);
        face[static_cast<size_t>(k)] = next;
        continue;
      }
      const auto [at, added] = index.TryEmplace(VertexKey(vertex), next, piece.Vertices);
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
  return corner;
}

// One object made ahead of its turn: where it starts and ends, and its triangle mesh chunk. The
// lists are reused from one object to the next.
struct TObjectGuess {
  int32_t First = 0;
  int32_t End = 0;
  TObject3DS Piece;
  TBinaryWriter Mesh;
  std::exception_ptr Error;
};

// What a thread that makes objects works in, kept for the whole save.
struct TObjectWorker {
  TObjectVertexIndex Index;
  TObjectGuess Guess;
};
using TObjectWorkers = std::vector<TObjectWorker>;

// Writes the group's objects in order. Where the group is longer than one object, several
// threads make the next objects side by side: object j of a round is guessed to start one
// object length (the last one's length, at first the face limit) after object j - 1, and is
// kept only when object j - 1 ended just there; the first wrong guess ends the round and the
// next round starts behind the last kept object. Each object is made exactly as alone, so the
// file is the same whatever the number of threads.
void WriteGroupObjects(TBinaryWriter& w, const TMeshObject& obj,
                       const TFGVertexNormalTexIndexList& group, int32_t& counter,
                       const std::string* material, TObjectWorkers& workers) {
  const TGroupCorners g{obj, group, group.VertexIndices.Count() / 3 * 3};
  const auto writeObject = [&](const TBinaryWriter& mesh) {
    ++counter;
    const std::string name = counter > 1 ? obj.Name + std::to_string(counter) : obj.Name;
    Chunk(w, 0x4000, [&] {
      WriteCString(w, name);
      w.WriteBytes(mesh.Data());
    });
  };
  const auto make = [&](TObjectGuess& guess, TObjectVertexIndex& index) {
    TObject3DS& piece = guess.Piece;
    piece.Vertices.clear();
    piece.Faces.clear();
    piece.Words.clear();
    guess.End = BuildObject(g, guess.First, index, piece);
    guess.Mesh.Clear();
    guess.Mesh.Reserve(TriangleMeshBytes(piece, material));
    WriteTriangleMesh(guess.Mesh, piece, material);
  };
  const size_t threads = std::min(WorkerThreads(), workers.size());
  int32_t corner = 0;
  if (threads < 2 || g.Corners <= kMaxObjectCorners) {
    TObjectGuess& one = workers[0].Guess;
    do {
      one.First = corner;
      make(one, workers[0].Index);
      writeObject(one.Mesh);
      corner = one.End;
    } while (corner < g.Corners);
    return;
  }
  int32_t stride = kMaxObjectCorners;
  while (corner < g.Corners) {
    size_t count = 0;
    for (; count < threads; ++count) {
      const int64_t first = corner + static_cast<int64_t>(stride) * static_cast<int64_t>(count);
      if (first >= g.Corners) break;
      workers[count].Guess.First = static_cast<int32_t>(first);
      workers[count].Guess.Error = nullptr;
    }
    ParallelRanges(count, 1, [&](size_t Begin, size_t End) {
      for (size_t j = Begin; j < End; ++j) {
        try {
          make(workers[j].Guess, workers[j].Index);
        } catch (...) {
          workers[j].Guess.Error = std::current_exception();
        }
      }
    });
    for (size_t j = 0; j < count; ++j) {
      const TObjectGuess& guess = workers[j].Guess;
      if (guess.First != corner) break;
      if (guess.Error) std::rethrow_exception(guess.Error);
      writeObject(guess.Mesh);
      stride = guess.End - guess.First;
      corner = guess.End;
    }
  }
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
      // Room for the objects at once, so that a large file is not copied as it grows: a face
      // takes 14 bytes with its material and smoothing words, a vertex 20, and the vertices
      // that the objects of a group share are written again by each of them.
      int64_t objectBytes = 0;
      for (const auto& obj : Mesh.MeshObjects) {
        objectBytes += 22 * static_cast<int64_t>(obj->Vertices.Count());
        for (const auto& group : obj->FaceGroups)
          if (const auto* list = dynamic_cast<const TFGVertexIndexList*>(group.get()))
            objectBytes += 256 + 14 * static_cast<int64_t>(list->VertexIndices.Count() / 3);
      }
      w.Reserve(w.Size() + objectBytes);
      TObjectWorkers workers(WorkerThreads());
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
                            workers);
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
