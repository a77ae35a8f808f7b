/*
 * Writes and reads the body of one mesh chunk: vertices, normals, texture and lightmap
 * coordinates, bone weights, then the face groups with their index lists. Fields carry no tags, so
 * writer and reader must go through them in the same order. The width of an index is not stored
 * either: both sides derive it from the size of the pool it points into, which is why the pool
 * counts come before the face groups. The reader builds the mesh in an object of its own and hands
 * it over, with group names and smoothing values, as its last step.
 */
#include "vxmfile/mesh_chunks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/core_routines.h"
#include "common/parallel_ranges.h"
#include "engine/face_groups.h"
#include "engine/large_memory.h"
#include "engine/message_text.h"

namespace {

constexpr std::string_view Tag = "MSH1";

using TUV = std::array<float, 2>;

// ---- Writing ----

// Items per thread from which a long list is put into the file's bytes on several threads.
constexpr std::size_t kWriteRangeItems = std::size_t{1} << 18;

// Count items of type T, item i being Make(i), written straight into the stream; a long list
// on several threads.
template <class T, class F>
void WriteMade(TBinaryWriter& w, std::size_t count, const F& make) {
  static_assert(std::is_trivially_copyable_v<T>, "WriteMade copies raw bytes");
  // The room for the whole list is taken once, so item i has the fixed place out + i * sizeof(T)
  // and no two threads write the same bytes. The make function may run on several threads at once
  // and must not change shared data.
  uint8_t* out = w.Extend(static_cast<int64_t>(count * sizeof(T)));
  ParallelRanges(count, kWriteRangeItems, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      // The item is built in a local and copied bytewise, since its place in the stream need not
      // be aligned for T.
      const T item = make(i);
      std::memcpy(out + i * sizeof(T), &item, sizeof(T));
    }
  });
}

template <class T>
void WriteLargeArray(TBinaryWriter& w, const std::vector<T>& items) {
  WriteMade<T>(w, items.size(), [&](std::size_t i) { return items[i]; });
}

// Only the first two components are stored, 8 bytes per item; the reader sets the third to 0.
void WriteTexCoords(TBinaryWriter& w, const TAffineVectorList& list) {
  const std::vector<TAffineVector>& d = list.Data;
  WriteMade<TUV>(w, d.size(), [&](std::size_t i) { return TUV{d[i][0], d[i][1]}; });
}

// The cast drops high bits silently, so the values must be known to fit T before the call. For
// index lists CheckIndices sees to that.
template <class T>
void WriteNarrowed(TBinaryWriter& w, const TIntegerList& list) {
  const std::vector<int32_t>& d = list.Data;
  WriteMade<T>(w, d.size(), [&](std::size_t i) { return static_cast<T>(d[i]); });
}

// An index outside the pool cannot be stored: the reader takes the width from the pool size
// and would misread everything after it. A long list is looked over on several threads; the
// first bad index is named by the walk in order, which runs only when there is one.
void CheckIndices(const TIntegerList& list, int32_t poolCount, const TMeshObject& mesh,
                  const char* what) {
  std::atomic<bool> found{false};
  ParallelRanges(list.Data.size(), kWriteRangeItems, [&](std::size_t begin, std::size_t end) {
    bool outside = false;
    // The range is walked without an early exit and gathers its result in a local, so the shared
    // flag is written at most once per range.
    for (std::size_t i = begin; i < end; ++i)
      outside |= list.Data[i] < 0 || list.Data[i] >= poolCount;
    if (outside) found.store(true, std::memory_order_relaxed);
  });
  if (!found.load()) return;
  for (int32_t i : list) {
    if (i < 0 || i >= poolCount) {
      throw EStreamError("Mesh \"" + PrintableBytes(mesh.Name) + "\": " + what + " index " +
                         std::to_string(i) + " outside its " + std::to_string(poolCount) +
                         " items");
    }
  }
}

// The indices (no count), at the width the pool size gives.
void WriteIndexValues(TBinaryWriter& w, const TIntegerList& list, int32_t poolCount,
                      const TMeshObject& mesh, const char* what) {
  // The check must come before the narrowing: cut to one byte, an index of 256 would be stored as
  // 0 and look valid to the reader.
  CheckIndices(list, poolCount, mesh, what);
  switch (MeshIndexWidth(poolCount)) {
    case 1:
      WriteNarrowed<uint8_t>(w, list);
      break;
    case 2:
      WriteNarrowed<uint16_t>(w, list);
      break;
    default:
      // The list already holds four-byte values, so they go out unchanged.
      WriteLargeArray(w, list.Data);
  }
}

void WriteIndices(TBinaryWriter& w, const TIntegerList& list, int32_t poolCount,
                  const TMeshObject& mesh, const char* what) {
  w.WriteInt32(list.Count());
  WriteIndexValues(w, list, poolCount, mesh, what);
}

// Writes the bone part in one of two forms that ReadWeights tells apart by the first number. Above
// zero it is the length of a list of bone IDs, one per vertex, followed by a weight type; zero
// means that the type comes next and, for type 1, weight records. An ID outside the skeleton
// becomes 0 in both forms, and one message at the end gives their number.
void WriteWeights(TBinaryWriter& w, const TSkeletonMeshObject& skin, int32_t nV,
                  int32_t boneCountPlus1, TChunkMessages* messages) {
  const int32_t bones = boneCountPlus1 - 1;
  // The weight table may be longer or shorter than the vertex list; only entries that have a
  // vertex are used.
  const int32_t entries = std::min(skin.VerticeBoneWeightCount(), nV);
  int64_t badIds = 0;
  auto boneId = [&](int32_t id) {
    if (id >= 0 && id < bones) return id;
    ++badIds;
    return 0;
  };

  if (skin.VerticeBoneWeightCount() <= 1) {
    // One bone per vertex, from the first slot of its entry.
    w.WriteInt32(nV);
    // Vertices beyond the weight table keep bone 0, so the list has nV items whatever the table's
    // length.
    std::vector<int32_t> ids(static_cast<std::size_t>(nV), 0);
    for (int32_t v = 0; v < entries; ++v) ids[v] = boneId(skin.VerticesBonesWeights(v, 0).BoneID);
    TIntegerList list;
    list.Data = std::move(ids);
    // This is the same limit as boneCount >= 255 in ReadWeights: 254 bones give one byte per ID,
    // 255 bones give two.
    if (boneCountPlus1 > 255) {
      WriteNarrowed<uint16_t>(w, list);
    } else {
      WriteNarrowed<uint8_t>(w, list);
    }
    // Weight type 0 ends this form. With no vertices the part is two zeros, which the reader takes
    // as no weights.
    w.WriteInt32(0);
  } else {
    const int32_t B = skin.BonesPerVertex();
    // ReadWeights refuses such a number, so a mesh written with it could not be loaded again.
    if (B > MaxMeshBonesPerVertex) {
      throw EStreamError("Mesh \"" + PrintableBytes(skin.Name) + "\" has " + std::to_string(B) +
                         " bones per vertex, more than " + std::to_string(MaxMeshBonesPerVertex));
    }
    // The top bit of an ID marks a vertex's last record, which leaves 7 or 15 bits for the ID
    // itself. IDs are therefore one byte wide up to 127 bones and two bytes from 128 on; the
    // reader makes the same test.
    const bool wide = bones > 127;
    const uint32_t last = wide ? 0x8000u : 0x80u;
    std::vector<uint8_t> records;
    // A record is the ID plus a four-byte weight, hence 5 or 6 bytes. The reserve covers one
    // record per vertex; the vector grows when there are more.
    records.reserve(static_cast<std::size_t>(entries) * (wide ? 6 : 5));
    int32_t count = 0;
    auto put = [&](uint32_t id, float weight) {
      if (wide) {
        const auto v = static_cast<uint16_t>(id);
        records.insert(records.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
      } else {
        records.push_back(static_cast<uint8_t>(id));
      }
      uint8_t f[4];
      std::memcpy(f, &weight, 4);
      records.insert(records.end(), f, f + 4);
      ++count;
    };
    for (int32_t v = 0; v < entries; ++v) {
      int32_t u = 0;
      // Slots with weight 0 are not stored, so the number of used slots must be known before the
      // last one can be marked.
      for (int32_t s = 0; s < B; ++s) u += skin.VerticesBonesWeights(v, s).Weight != 0;
      if (u == 0) {
        // A vertex without weights still needs one record, or every later vertex would take
        // its neighbour's weights on reading: bone 0 with weight 0 ends it.
        put(B > 1 ? last : 0, 0.0f);
        continue;
      }
      int32_t written = 0;
      for (int32_t s = 0; s < B; ++s) {
        const TVertexBoneWeight& bw = skin.VerticesBonesWeights(v, s);
        if (bw.Weight == 0) continue;
        ++written;
        uint32_t id = static_cast<uint32_t>(boneId(bw.BoneID));
        // A vertex that fills all B slots needs no mark, because the reader moves on after B
        // records by itself. With B = 4, one-byte IDs and weights on bones 3 and 7 only, u is 2
        // and the stored ID bytes are 3 and 135, which is 7 with 0x80 set.
        if (written == u && u < B) id |= last;
        put(id, bw.Weight);
      }
    }
    // Zero says that no ID list follows, and 1 is the weight type that announces records. The
    // slots per vertex and the record count come next, in the order ReadWeights takes them.
    w.WriteInt32(0);
    w.WriteInt32(1);
    w.WriteInt32(B);
    w.WriteInt32(count);
    w.WriteBytes(records);
  }
  if (badIds > 0) {
    AddChunkMessage(messages, Tag,
                    "Mesh \"" + PrintableBytes(skin.Name) + "\": " + std::to_string(badIds) +
                        " bone IDs outside the skeleton written as 0");
  }
}

// ---- Reading ----

// The value of type T stored at p (little-endian, unaligned).
template <class T>
T LoadRaw(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Reads count indices at the width that poolCount and the face group format give, widens them to
// 32 bits and throws when one lies outside the pool. Callers can then use the indices on that pool
// without testing them again.
TIntegerList ReadIndices(TBinaryReader& r, int32_t count, int32_t poolCount, int32_t format,
                         const char* what) {
  TIntegerList out;
  const int32_t width = MeshIndexWidth(poolCount, format);
  const int64_t at = r.AbsolutePosition();
  // The count has to be checked before it is used as a size: converted to size_t, a negative one
  // would become huge.
  r.CheckCount(count, width);
  // Converted straight from the data into the list: no copy of the raw values in between.
  const uint8_t* raw = r.ReadSpan(static_cast<int64_t>(count) * width).data();
  const auto n = static_cast<std::size_t>(count);
  ReserveLarge(out.Data, n);
  out.Data.resize(n);
  int32_t* dst = out.Data.data();
  // The largest value is gathered during the conversion, so one comparison after the loop covers
  // the whole list.
  uint32_t largest = 0;
  if (width == 1) {
    for (std::size_t i = 0; i < n; ++i) {
      dst[i] = raw[i];
      largest = std::max<uint32_t>(largest, raw[i]);
    }
  } else if (width == 2) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto v = LoadRaw<uint16_t>(raw + 2 * i);
      dst[i] = v;
      largest = std::max<uint32_t>(largest, v);
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      // Read as unsigned, a stored -1 counts as 4294967295 and fails the range test below, so
      // negative indices need no test of their own.
      const auto v = LoadRaw<uint32_t>(raw + 4 * i);
      dst[i] = static_cast<int32_t>(v);
      largest = std::max(largest, v);
    }
  }
  // An empty list is accepted even when its pool is empty too; without the count test, 0 >= 0
  // would refuse it.
  if (count > 0 && largest >= static_cast<uint32_t>(poolCount)) {
    throw EReadError(std::string("Face group ") + what + " index " + std::to_string(largest) +
                         " outside its " + std::to_string(poolCount) + " items",
                     at);
  }
  return out;
}

// The normal is the cross product of the edges from the first corner, scaled to length 1, so the
// corner order decides its side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the last
// two gives (0,0,-1).
TAffineVector FaceNormal(const TAffineVectorList& v, int32_t i0, int32_t i1, int32_t i2) {
  const TAffineVector& a = v[i0];
  const TAffineVector& b = v[i1];
  const TAffineVector& c = v[i2];
  const TAffineVector e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const TAffineVector e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  TAffineVector n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                  e1[0] * e2[1] - e1[1] * e2[0]};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Corners on one line give length 0; the vector then stays zero instead of being divided by
  // zero.
  if (len > 0) {
    for (float& x : n) x /= len;
  }
  return n;
}

// Reads either form that WriteWeights produces. Since boneCount decides the width of the IDs, it
// must be the count the mesh was saved with, or the records are cut at the wrong places. An ID
// outside the skeleton is kept in the plain form, refused in the strict one, and otherwise read as
// 0 and counted for one message.
void ReadWeights(TBinaryReader& r, TMeshObject& mesh, int32_t nV, int32_t boneCount,
                 TChunkMessages* messages, bool strict, bool plain, bool skeletonLoaded,
                 int32_t& weightType) {
  // The pointer is null for a mesh object without a skeleton. The stored bytes must still be
  // stepped over, so that reading goes on at the face groups.
  auto* skin = dynamic_cast<TSkeletonMeshObject*>(&mesh);
  int64_t badIds = 0;
  const int64_t at = r.AbsolutePosition();
  auto boneId = [&](int32_t id) {
    if (plain || (id >= 0 && id < boneCount)) return id;
    if (strict) {
      throw EReadError("Bone ID " + std::to_string(id) + " outside the skeleton's " +
                           std::to_string(boneCount) + " bones",
                       at);
    }
    ++badIds;
    return 0;
  };
  const int32_t x = r.ReadInt32();
  if (x < 1) {
    weightType = r.ReadInt32();
    // Any type other than 1 has no data after it.
    if (weightType != 1) return;
    const int32_t B = r.ReadInt32();
    const int32_t R = r.ReadInt32();
    const bool wide = boneCount > 127;
    const int32_t size = wide ? 6 : 5;
    r.CheckCount(R, size);
    if (skin == nullptr) {
      r.Skip(static_cast<int64_t>(R) * size);
      return;
    }
    if (B < 1 || B > MaxMeshBonesPerVertex) {
      throw EReadError("Invalid number of bones per vertex " + std::to_string(B), at);
    }
    const std::span<const uint8_t> raw = r.ReadSpan(static_cast<int64_t>(R) * size);
    // The table gets its full size before the loop, which writes straight into its slots.
    skin->SetBonesPerVertex(B);
    skin->SetVerticeBoneWeightCount(nV);
    const uint32_t last = wide ? 0x8000u : 0x80u;
    int32_t v = 0;
    int32_t s = 0;
    for (std::size_t p = 0; p < raw.size(); p += static_cast<std::size_t>(size)) {
      // This test keeps the vertex index inside the table. The opposite case, records ending
      // before the last vertex, is not an error here.
      if (v >= nV) throw EReadError("More weight records than vertices", at);
      uint32_t id = raw[p];
      if (wide) id |= static_cast<uint32_t>(raw[p + 1]) << 8;
      const auto weight = LoadRaw<float>(raw.data() + p + (wide ? 2 : 1));
      // The value last - 1 is the mask 0x7F or 0x7FFF, which removes the end mark from the ID.
      skin->VerticesBonesWeights(v, s) = {boneId(static_cast<int32_t>(id & (last - 1))), weight};
      // Without a mark the next record fills the next slot, until all B slots are used. For B = 4
      // the ID bytes 3 and 135 put bone 3 in slot 0 and bone 7 in slot 1, and the next record
      // belongs to the next vertex.
      if ((id & last) == 0 && s < B - 1) {
        ++s;
      } else {
        ++v;
        s = 0;
      }
    }
  } else {
    const int32_t size = boneCount >= 255 ? 2 : 1;
    r.CheckCount(x, size);
    if (skin == nullptr || (plain && !skeletonLoaded)) {
      r.Skip(static_cast<int64_t>(x) * size);
    } else {
      if (x > nV) {
        throw EReadError(
            "Bone IDs for " + std::to_string(x) + " vertices in a mesh of " + std::to_string(nV),
            at);
      }
      const std::span<const uint8_t> raw = r.ReadSpan(static_cast<int64_t>(x) * size);
      // In this form the table is as long as the stored list, which may be shorter than the vertex
      // list.
      skin->SetVerticeBoneWeightCount(x);
      for (int32_t v = 0; v < x; ++v) {
        int32_t id = raw[static_cast<std::size_t>(v) * size];
        if (size == 2) id |= raw[static_cast<std::size_t>(v) * 2 + 1] << 8;
        // No weight is stored in this form, so the single bone gets the full weight.
        skin->VerticesBonesWeights(v, 0) = {boneId(id), 1.0f};
      }
    }
    // The type follows the ID list and has to be read even when the list was skipped.
    weightType = r.ReadInt32();
  }
  if (badIds > 0) {
    AddChunkMessage(messages, Tag,
                    "Mesh \"" + PrintableBytes(mesh.Name) + "\": " + std::to_string(badIds) +
                        " bone IDs outside the skeleton read as 0");
  }
}

}  // namespace

// Gives the bytes per index for a pool. Format 1 changes to the next width one item earlier: a
// pool of 256 items takes one byte in the other formats but two in format 1, and a pool of 65536
// takes two bytes against four. Changing a limit would make stored files unreadable.
int32_t MeshIndexWidth(int64_t poolCount, int32_t faceGroupFormat) {
  const int64_t byteLimit = faceGroupFormat == 1 ? 255 : 256;
  const int64_t wordLimit = faceGroupFormat == 1 ? 65535 : 65536;
  if (poolCount <= byteLimit) return 1;
  if (poolCount > wordLimit) return 4;
  return 2;
}

// Group names and smoothing values are matched to the face groups by position, and both lists may
// be shorter than the mesh's. An exception, for an index outside its pool or a face group of
// another class, can come after part of the body was written, so the writer's content is then not
// usable.
void WriteMeshesChunk(TBinaryWriter& writer, const TMeshObject& mesh, const TVXMGroupsExs& groups,
                      const TNormalsMhA& smoothing, bool saveNormals, bool writeWeights,
                      int32_t boneCountPlus1, bool saveSmoothing, TChunkMessages* messages) {
  TBinaryWriter& w = writer;
  const int32_t nV = mesh.Vertices.Count();
  // A stored count of 0 is also what makes the reader build flat normals for the mesh.
  const int32_t nN = saveNormals ? mesh.Normals.Count() : 0;
  const int32_t nT = mesh.TexCoords.Count();
  const int32_t nM = mesh.LightMapTexCoords.Count();
  // Lightmap coordinates add a second layer, and with it a second count, coordinate list, material
  // name and index list. Each of these must depend on this one flag, because the reader decides by
  // the layer byte alone.
  const bool lightmaps = nM > 0;

  w.WriteString(mesh.Name);
  w.WriteByte(0);
  w.WriteByte(MeshChunkVersion);
  w.WriteByte(mesh.Visible ? 1 : 0);
  w.WriteInt32(nV);
  WriteLargeArray(w, mesh.Vertices.Data);
  w.WriteInt32(nN);
  if (saveNormals) WriteLargeArray(w, mesh.Normals.Data);
  w.WriteByte(lightmaps ? 2 : 1);
  w.WriteInt32(nT);
  if (lightmaps) w.WriteInt32(nM);
  WriteTexCoords(w, mesh.TexCoords);
  if (lightmaps) WriteTexCoords(w, mesh.LightMapTexCoords);

  const auto* skin = dynamic_cast<const TSkeletonMeshObject*>(&mesh);
  if (writeWeights && skin != nullptr) {
    WriteWeights(w, *skin, nV, boneCountPlus1, messages);
  } else {
    // Two zeros mean no ID list and weight type 0, so the reader goes straight on to the face
    // groups.
    w.WriteInt32(0);
    w.WriteInt32(0);
  }

  w.WriteInt32(mesh.FaceGroups.Count());
  for (int32_t k = 0; k < mesh.FaceGroups.Count(); ++k) {
    const auto* fg = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(mesh.FaceGroups[k]);
    if (fg == nullptr) throw EStreamError("Error ! Not TFGVertexNormalTexIndexListLigthMaps");
    // A face group without an entry is written with an empty name and as visible.
    const bool hasEntry = k < static_cast<int32_t>(groups.size());
    w.WriteInt32(MeshFaceGroupFormat);
    w.WriteByte(fg->Mode);
    w.WriteString(hasEntry ? groups[k].Name : std::string());
    w.WriteByte(hasEntry ? groups[k].Visible : 1);
    // Both lengths come before both names, so the names are written as bare characters after them.
    w.WriteInt32(static_cast<int32_t>(fg->MaterialName.size()));
    if (lightmaps) w.WriteInt32(static_cast<int32_t>(fg->LightMapMaterialName.size()));
    w.WriteChars(fg->MaterialName);
    if (lightmaps) w.WriteChars(fg->LightMapMaterialName);
    WriteIndices(w, fg->VertexIndices, nV, mesh, "vertex");

    if (saveSmoothing) {
      // There is one smoothing value per three corners: 6 corners need 2 values, and if only one
      // was given, the second is written as 0.
      const int32_t nS = fg->VertexIndices.Count() / 3;
      int32_t have = 0;
      const uint32_t* given = nullptr;
      if (k < static_cast<int32_t>(smoothing.size())) {
        have = std::min(nS, static_cast<int32_t>(smoothing[k].size()));
        given = smoothing[k].data();
      }
      if (have < nS) {
        AddChunkMessage(messages, Tag,
                        "Mesh \"" + PrintableBytes(mesh.Name) + "\": " + std::to_string(nS - have) +
                            " smoothing values missing, written as 0");
      }
      w.WriteInt32(nS);
      WriteMade<uint32_t>(w, static_cast<std::size_t>(nS), [&](std::size_t i) {
        return i < static_cast<std::size_t>(have) ? given[i] : 0u;
      });
    } else {
      // The reader replaces an empty list by one zero per three corners.
      w.WriteInt32(0);
    }

    if (saveNormals) {
      WriteIndices(w, fg->NormalIndices, nN, mesh, "normal");
    } else {
      w.WriteInt32(0);
    }
    // Both counts come before both lists.
    w.WriteInt32(fg->TexCoordIndices.Count());
    if (lightmaps) w.WriteInt32(fg->LightMapIndices.Count());
    WriteIndexValues(w, fg->TexCoordIndices, nT, mesh, "texture");
    if (lightmaps) WriteIndexValues(w, fg->LightMapIndices, nM, mesh, "lightmap");
  }
}

bool ReadMeshesChunk(TBinaryReader& reader, TMeshObjectList& meshObjects, TVXMGroupsExs& groups,
                     bool skeletonLoaded, TNormalsMhA& smoothing, int32_t boneCount,
                     TChunkMessages* messages, const TMeshReadRules& rules) {
  TBinaryReader& r = reader;
  std::unique_ptr<TMeshObject> object;
  // The plain form keeps normals and stored IDs; a skeleton then only widens the bone fields.
  const bool rebuildNormals = skeletonLoaded && !rules.Plain;
  if (skeletonLoaded || rules.Plain) {
    object = std::make_unique<TSkeletonMeshObject>();
  } else {
    object = std::make_unique<TMeshObject>();
  }
  TMeshObject& mesh = *object;
  mesh.Name = r.ReadString();
  const uint8_t hasBones = r.ReadByte();
  const int32_t version = r.ReadByte();
  // This is set before the version test, so the caller can see the version of a mesh that is
  // refused.
  if (rules.Stored != nullptr) *rules.Stored = {hasBones, static_cast<uint8_t>(version), 0, {}};
  if (version != 2 && version != 3) {
    if (rules.Strict) {
      Beep();
      throw EAssertionFailed("Unknown mesh mode : " + std::to_string(version) + ".");
    }
    AddChunkMessage(messages, Tag,
                    "Unknown mesh version " + std::to_string(version) + ", mesh skipped");
    return false;
  }
  mesh.Mode = momFaceGroups;
  mesh.Visible = r.ReadByte() != 0;

  const int32_t nV = r.ReadInt32();
  mesh.Vertices.Data = r.ReadArray<TAffineVector>(nV);
  const int32_t nN = r.ReadInt32();
  if (rebuildNormals) {
    // Skinned normals are rebuilt from the faces below.
    r.CheckCount(nN, 12);
    // The stored normals are not used, but their bytes must be passed to reach the coordinates.
    r.Skip(static_cast<int64_t>(nN) * 12);
    ReserveLarge(mesh.Normals.Data, static_cast<std::size_t>(nV));
    // One normal per vertex is set up, so that a vertex index can serve as the normal index later.
    mesh.Normals.Data.assign(static_cast<std::size_t>(nV), TAffineVector{0, 0, 0});
  } else {
    mesh.Normals.Data = r.ReadArray<TAffineVector>(nN);
  }

  int32_t layers = 1;
  // Version 2 has no layer byte and holds one layer.
  if (version == 3) {
    const int64_t at = r.AbsolutePosition();
    layers = r.ReadByte();
    if (layers != 1 && layers != 2) {
      if (rules.Strict) {
        throw EAssertionFailed("Wrong texture per mesh number : " + std::to_string(layers) + ".");
      }
      throw EReadError("Invalid texture layer count " + std::to_string(layers), at);
    }
  }
  const int32_t nT = r.ReadInt32();
  const int32_t nM = layers == 2 ? r.ReadInt32() : 0;
  auto readUV = [&](int32_t n, TAffineVectorList& out) {
    r.CheckCount(n, static_cast<int64_t>(sizeof(TUV)));
    const uint8_t* uv = r.ReadSpan(static_cast<int64_t>(n) * sizeof(TUV)).data();
    out.Data.clear();
    ReserveLarge(out.Data, static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
      out.Data.push_back({LoadRaw<float>(uv + 8 * i), LoadRaw<float>(uv + 8 * i + 4), 0});
  };
  readUV(nT, mesh.TexCoords);
  readUV(nM, mesh.LightMapTexCoords);

  if (rules.LayerCount != nullptr) *rules.LayerCount = layers;
  int32_t weightType = 0;
  ReadWeights(r, mesh, nV, boneCount, messages, rules.Strict, rules.Plain, skeletonLoaded,
              weightType);
  if (rules.Stored != nullptr) rules.Stored->BoneWeightType = weightType;

  const int32_t nF = r.ReadInt32();
  // The smallest face group: format, mode, name, visible flag, material, index counts.
  r.CheckCount(nF, 26);
  TVXMGroupsExs newGroups(static_cast<std::size_t>(nF));
  TNormalsMhA newSmoothing(static_cast<std::size_t>(nF));
  for (int32_t k = 0; k < nF; ++k) {
    const int64_t at = r.AbsolutePosition();
    const int32_t format = r.ReadInt32();
    if (format != 1 && format != 2) {
      if (rules.Strict) {
        Beep();
        throw EAssertionFailed("Unknown FaceGroups format");
      }
      AddChunkMessage(messages, Tag,
                      "Unknown face group format " + std::to_string(format) + ", mesh skipped");
      return false;
    }
    auto* fg = mesh.FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
    const uint8_t mode = r.ReadByte();
    // The mode is tested before the cast, so that no value past the last known mode gets into the
    // face group.
    if (mode > fgmmQuads) throw EReadError("Invalid face group mode " + std::to_string(mode), at);
    fg->Mode = static_cast<TFaceGroupMeshMode>(mode);
    newGroups[k].Name = r.ReadString();
    newGroups[k].Visible = r.ReadByte();
    if (version == 3) {
      const int32_t len = r.ReadInt32();
      const int32_t lightLen = layers == 2 ? r.ReadInt32() : 0;
      fg->MaterialName = r.ReadChars(len);
      fg->LightMapMaterialName = r.ReadChars(lightLen);
    } else {
      fg->MaterialName = r.ReadString();
    }

    const int32_t nI = r.ReadInt32();
    fg->VertexIndices = ReadIndices(r, nI, nV, format, "vertex");
    // The value -1 stands for format 1, which stores no smoothing list, as distinct from a stored
    // list of length 0.
    int32_t storedSmoothing = -1;
    if (format == 2) {
      const int32_t nS = r.ReadInt32();
      newSmoothing[k] = r.ReadArray<uint32_t>(nS);
      storedSmoothing = nS;
    }
    if (rules.Stored != nullptr) rules.Stored->SmoothCounts.push_back(storedSmoothing);
    // An empty list is filled with one zero per three corners; a list that is not empty keeps its
    // stored length.
    if (newSmoothing[k].empty()) newSmoothing[k].assign(static_cast<std::size_t>(nI / 3), 0);

    const int32_t nNI = r.ReadInt32();
    // The list is read even when the normals are rebuilt, because the counts after it can only be
    // reached through it.
    TIntegerList normalIndices = ReadIndices(r, nNI, nN, format, "normal");
    const int32_t nTI = r.ReadInt32();
    const int32_t nMI = layers == 2 ? r.ReadInt32() : 0;
    fg->TexCoordIndices = ReadIndices(r, nTI, nT, format, "texture");
    fg->LightMapIndices = ReadIndices(r, nMI, nM, format, "lightmap");
    // A non-empty list is read per corner; a shorter one would be read past its end.
    for (const TIntegerList* list : {&normalIndices, &fg->TexCoordIndices, &fg->LightMapIndices}) {
      if (!list->Empty() && list->Count() < nI) {
        throw EReadError("Face group index list of " + std::to_string(list->Count()) +
                             " entries for " + std::to_string(nI) + " corners",
                         at);
      }
    }

    // Corner positions of the triangles; a plain triangle list is its own table.
    const bool plain = fg->Mode == fgmmTriangles || fg->Mode == fgmmFlatTriangles;
    const TIntegerList table = plain ? TIntegerList() : FaceGroupTriangleCorners(fg->Mode, nI);
    const int32_t cornerCount = plain ? FaceGroupTriangleCount(fg->Mode, nI) * 3 : table.Count();
    const auto corner = [&](int32_t c) { return plain ? c : table[c]; };
    if (rebuildNormals) {
      // The rebuilt normals lie in vertex order, so the vertex indices are the normal indices as
      // well.
      AssignLarge(fg->NormalIndices.Data, fg->VertexIndices.Data);
      for (int32_t c = 0; c + 2 < cornerCount; c += 3) {
        const int32_t i0 = fg->VertexIndices[corner(c)];
        const int32_t i1 = fg->VertexIndices[corner(c + 1)];
        const int32_t i2 = fg->VertexIndices[corner(c + 2)];
        const TAffineVector n = FaceNormal(mesh.Vertices, i0, i1, i2);
        // The normal is set, not added up, so a vertex shared by several triangles ends with that
        // of the last triangle read, across face groups too.
        mesh.Normals[i0] = n;
        mesh.Normals[i1] = n;
        mesh.Normals[i2] = n;
      }
    } else if (nNI == 0 && nN == 0 && cornerCount > 0 && !rules.Plain) {
      // Saved without normals: flat normals, one per triangle. The file's normal count decides,
      // not the list, which earlier face groups have already filled.
      ReserveLarge(normalIndices.Data, static_cast<std::size_t>(nI));
      // Corners that belong to no triangle keep index 0.
      normalIndices.Data.assign(static_cast<std::size_t>(nI), 0);
      ReserveLarge(mesh.Normals.Data,
                   mesh.Normals.Data.size() + static_cast<std::size_t>(cornerCount / 3));
      for (int32_t c = 0; c + 2 < cornerCount; c += 3) {
        // Add gives the position in the mesh's common list, so numbering runs on over the face
        // groups: after a first group of three triangles, the next group starts at normal 3.
        const int32_t n = mesh.Normals.Add(FaceNormal(mesh.Vertices, fg->VertexIndices[corner(c)],
                                                      fg->VertexIndices[corner(c + 1)],
                                                      fg->VertexIndices[corner(c + 2)]));
        for (int32_t j = 0; j < 3; ++j) normalIndices[corner(c + j)] = n;
      }
      fg->NormalIndices = std::move(normalIndices);
    } else {
      fg->NormalIndices = std::move(normalIndices);
    }
    // A differing count is only reported and the mesh is kept. It can occur when the file has
    // normals but this group's list is empty, or under the plain rules, which build none.
    if (fg->NormalIndices.Count() != nI) {
      AddChunkMessage(messages, Tag,
                      "Mesh \"" + PrintableBytes(mesh.Name) + "\": face group " +
                          std::to_string(k) + " has " + std::to_string(fg->NormalIndices.Count()) +
                          " normal indices for " + std::to_string(nI) + " corners");
    }
  }

  // Nothing after this point reads from the file, so the mesh, its group entries and its smoothing
  // values are handed over together.
  meshObjects.Add(std::move(object));
  groups = std::move(newGroups);
  smoothing = std::move(newSmoothing);
  return true;
}
