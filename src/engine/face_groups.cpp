#include "engine/face_groups.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/binary_stream.h"
#include "engine/mesh_objects.h"

int32_t FaceGroupTriangleCount(TFaceGroupMeshMode mode, int32_t cornerCount) {
  if (cornerCount <= 0) return 0;
  switch (mode) {
    case fgmmTriangles:
    case fgmmFlatTriangles:
      return cornerCount / 3;
    case fgmmTriangleStrip:
    case fgmmTriangleFan:
      return cornerCount >= 3 ? cornerCount - 2 : 0;
    case fgmmQuads:
      return (cornerCount / 4) * 2;
  }
  return 0;
}

TIntegerList FaceGroupTriangleCorners(TFaceGroupMeshMode mode, int32_t cornerCount) {
  TIntegerList result;
  const int32_t triangles = FaceGroupTriangleCount(mode, cornerCount);
  result.SetCapacity(triangles * 3);
  switch (mode) {
    case fgmmTriangles:
    case fgmmFlatTriangles:
      result.AddSerie(0, 1, triangles * 3);
      break;
    case fgmmTriangleStrip:
      for (int32_t k = 0; k < triangles; ++k) {
        if (k % 2 == 0) {
          result.Add(k);
          result.Add(k + 1);
          result.Add(k + 2);
        } else {
          result.Add(k + 2);
          result.Add(k + 1);
          result.Add(k);
        }
      }
      break;
    case fgmmTriangleFan:
      for (int32_t k = 0; k < triangles; ++k) {
        result.Add(0);
        result.Add(k + 1);
        result.Add(k + 2);
      }
      break;
    case fgmmQuads:
      for (int32_t q = 0; q < triangles / 2; ++q) {
        const int32_t b = q * 4;
        for (int32_t c : {b, b + 1, b + 2, b, b + 2, b + 3}) result.Add(c);
      }
      break;
  }
  return result;
}

TIntegerList ExpandIndicesToTriangles(TFaceGroupMeshMode mode, const TIntegerList& indices) {
  TIntegerList corners = FaceGroupTriangleCorners(mode, indices.Count());
  for (int32_t& c : corners) c = indices[c];
  return corners;
}

namespace {

// The entries of a per-corner list at the given corner positions. An empty list stays empty
// (it means "no separate indices"); a list shorter than the corners gives 0 for the missing
// entries rather than reading past its end.
TIntegerList PickCorners(const TIntegerList& list, const TIntegerList& corners) {
  TIntegerList result;
  if (list.Empty()) return result;
  result.SetCapacity(corners.Count());
  for (int32_t c : corners) result.Add(c < list.Count() ? list[c] : 0);
  return result;
}

void WriteIntegerList(TBinaryWriter& w, const TIntegerList& list) {
  w.WriteInt32(list.Count());
  w.WriteArray(list.Data);
}

TIntegerList ReadIntegerList(TBinaryReader& r) {
  TIntegerList list;
  list.Data = r.ReadArray<int32_t>(r.ReadInt32());
  return list;
}

void CheckVersion(TBinaryReader& r, const char* className) {
  const int32_t version = r.ReadInt32();
  if (version != 0)
    throw EStreamError(std::string(className) + " : unknown archive version " +
                       std::to_string(version));
}

}  // namespace

// --- TFaceGroup ---------------------------------------------------------------------------

TMeshObject* TFaceGroup::MeshObject() const {
  return FOwner ? FOwner->Owner() : nullptr;
}

void TFaceGroup::WriteToFiler(TBinaryWriter& writer) const {
  writer.WriteInt32(0);
  writer.WriteString(MaterialName);
  writer.WriteInt32(LightMapIndex);
  writer.WriteInt32(Mode);
}

void TFaceGroup::ReadFromFiler(TBinaryReader& reader) {
  CheckVersion(reader, "TFaceGroup");
  std::string name = reader.ReadString();
  const int32_t lightMap = reader.ReadInt32();
  const int64_t at = reader.AbsolutePosition();
  const int32_t mode = reader.ReadInt32();
  if (mode < fgmmTriangles || mode > fgmmQuads)
    throw EReadError("Unknown face group mode " + std::to_string(mode), at);
  MaterialName = std::move(name);
  LightMapIndex = lightMap;
  Mode = static_cast<TFaceGroupMeshMode>(mode);
}

// --- TFGVertexIndexList -------------------------------------------------------------------

TIntegerList TFGVertexIndexList::TriangleVertexIndices() const {
  return ExpandIndicesToTriangles(Mode, VertexIndices);
}

void TFGVertexIndexList::AddTriangle(int32_t i0, int32_t i1, int32_t i2) {
  VertexIndices.Add(i0);
  VertexIndices.Add(i1);
  VertexIndices.Add(i2);
}

void TFGVertexIndexList::WriteToFiler(TBinaryWriter& writer) const {
  TFaceGroup::WriteToFiler(writer);
  writer.WriteInt32(0);
  WriteIntegerList(writer, VertexIndices);
}

void TFGVertexIndexList::ReadFromFiler(TBinaryReader& reader) {
  TFaceGroup::ReadFromFiler(reader);
  VertexIndices.Clear();
  CheckVersion(reader, "TFGVertexIndexList");
  VertexIndices = ReadIntegerList(reader);
}

void TFGVertexIndexList::Reorder(const TIntegerList& corners) {
  VertexIndices = PickCorners(VertexIndices, corners);
}

void TFGVertexIndexList::ConvertToTriangles() {
  if (Mode == fgmmTriangles || Mode == fgmmFlatTriangles) {
    if (CornerCount() % 3 == 0) return;
  }
  Reorder(TriangleCorners());
  if (Mode != fgmmFlatTriangles) Mode = fgmmTriangles;
}

void TFGVertexIndexList::Reverse() {
  ConvertToTriangles();
  TIntegerList corners;
  const int32_t triangles = CornerCount() / 3;
  corners.SetCapacity(triangles * 3);
  for (int32_t t = 0; t < triangles; ++t) {
    corners.Add(t * 3 + 2);
    corners.Add(t * 3 + 1);
    corners.Add(t * 3);
  }
  Reorder(corners);
}

// --- TFGVertexNormalTexIndexList -----------------------------------------------------------

void TFGVertexNormalTexIndexList::Clear() {
  TFGVertexIndexList::Clear();
  NormalIndices.Clear();
  TexCoordIndices.Clear();
}

void TFGVertexNormalTexIndexList::Add(int32_t vertexIndex, int32_t normalIndex,
                                      int32_t texCoordIndex) {
  VertexIndices.Add(vertexIndex);
  NormalIndices.Add(normalIndex);
  TexCoordIndices.Add(texCoordIndex);
}

void TFGVertexNormalTexIndexList::WriteToFiler(TBinaryWriter& writer) const {
  TFGVertexIndexList::WriteToFiler(writer);
  writer.WriteInt32(0);
  WriteIntegerList(writer, NormalIndices);
  WriteIntegerList(writer, TexCoordIndices);
}

void TFGVertexNormalTexIndexList::ReadFromFiler(TBinaryReader& reader) {
  TFGVertexIndexList::ReadFromFiler(reader);
  NormalIndices.Clear();
  TexCoordIndices.Clear();
  CheckVersion(reader, "TFGVertexNormalTexIndexList");
  TIntegerList normals = ReadIntegerList(reader);
  TexCoordIndices = ReadIntegerList(reader);
  NormalIndices = std::move(normals);
}

void TFGVertexNormalTexIndexList::Reorder(const TIntegerList& corners) {
  TFGVertexIndexList::Reorder(corners);
  NormalIndices = PickCorners(NormalIndices, corners);
  TexCoordIndices = PickCorners(TexCoordIndices, corners);
}

// --- TFGIndexTexCoordList ------------------------------------------------------------------

void TFGIndexTexCoordList::Clear() {
  TFGVertexIndexList::Clear();
  TexCoords.Clear();
}

void TFGIndexTexCoordList::Add(int32_t vertexIndex, const TAffineVector& texCoord) {
  VertexIndices.Add(vertexIndex);
  TexCoords.Add(texCoord);
}

void TFGIndexTexCoordList::WriteToFiler(TBinaryWriter& writer) const {
  TFGVertexIndexList::WriteToFiler(writer);
  writer.WriteInt32(0);
  writer.WriteInt32(TexCoords.Count());
  writer.WriteArray(TexCoords.Data);
}

void TFGIndexTexCoordList::ReadFromFiler(TBinaryReader& reader) {
  TFGVertexIndexList::ReadFromFiler(reader);
  TexCoords.Clear();
  CheckVersion(reader, "TFGIndexTexCoordList");
  TexCoords.Data = reader.ReadArray<TAffineVector>(reader.ReadInt32());
}

void TFGIndexTexCoordList::Reorder(const TIntegerList& corners) {
  TFGVertexIndexList::Reorder(corners);
  if (TexCoords.Empty()) return;
  TAffineVectorList picked;
  picked.SetCapacity(corners.Count());
  for (int32_t c : corners) picked.Add(c < TexCoords.Count() ? TexCoords[c] : TAffineVector{});
  TexCoords = std::move(picked);
}

// --- TFGVertexNormalTexIndexListLigthMaps ---------------------------------------------------

void TFGVertexNormalTexIndexListLigthMaps::Clear() {
  TFGVertexNormalTexIndexList::Clear();
  LightMapIndices.Clear();
}

void TFGVertexNormalTexIndexListLigthMaps::WriteToFiler(TBinaryWriter& writer) const {
  TFGVertexNormalTexIndexList::WriteToFiler(writer);
  writer.WriteInt32(0);
  WriteIntegerList(writer, LightMapIndices);
}

void TFGVertexNormalTexIndexListLigthMaps::ReadFromFiler(TBinaryReader& reader) {
  TFGVertexNormalTexIndexList::ReadFromFiler(reader);
  LightMapIndices.Clear();
  CheckVersion(reader, "TFGVertexNormalTexIndexListLigthMaps");
  LightMapIndices = ReadIntegerList(reader);
}

void TFGVertexNormalTexIndexListLigthMaps::Reorder(const TIntegerList& corners) {
  TFGVertexNormalTexIndexList::Reorder(corners);
  LightMapIndices = PickCorners(LightMapIndices, corners);
}

// --- TFaceGroups ---------------------------------------------------------------------------

TFaceGroup* TFaceGroups::Add(std::unique_ptr<TFaceGroup> group) {
  if (!group) throw std::invalid_argument("TFaceGroups::Add: no face group");
  if (group->FOwner) throw std::logic_error("TFaceGroups::Add: face group already owned");
  group->FOwner = this;
  FItems.push_back(std::move(group));
  return FItems.back().get();
}

TFaceGroup* TFaceGroups::Items(int32_t index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("Face group index out of bounds (" + std::to_string(index) +
                            ", count " + std::to_string(Count()) + ")");
  return FItems[static_cast<size_t>(index)].get();
}

int32_t TFaceGroups::IndexOf(const TFaceGroup* group) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == group) return static_cast<int32_t>(i);
  return -1;
}

std::unique_ptr<TFaceGroup> TFaceGroups::Extract(int32_t index) {
  Items(index);
  auto it = FItems.begin() + index;
  std::unique_ptr<TFaceGroup> group = std::move(*it);
  FItems.erase(it);
  group->FOwner = nullptr;
  return group;
}

void TFaceGroups::Delete(int32_t index) {
  Extract(index);
}

void TFaceGroups::Remove(TFaceGroup* group) {
  const int32_t i = IndexOf(group);
  if (i >= 0) Delete(i);
}
