#include "meshedit/proxy_block.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/core_routines.h"
#include "engine/message_text.h"
#include "engine/vector_geometry.h"
#include "meshedit/proxy_list.h"

namespace {

// Bytes of a layout-1 item after its size field, up to and including the spline size field.
constexpr int64_t kItemFixedBytes = 2 + 2 + 12 + 16 + 12 + 1 + 1 + 4;
// Bytes of a layout-0 item.
constexpr int64_t kItemBytesPXI1 = 2 + 2 + 8 + 12 + 16 + 12 + 1 + 1;
// The placement matrix a layout-1 item appends after its mirror byte: 16 singles, row by row.
constexpr int64_t kExactPlacementBytes = 16 * 4;
constexpr int32_t kNodeBytes = static_cast<int32_t>(sizeof(TProxySplineNode));
static_assert(kNodeBytes == 41, "spline nodes are stored as 41-byte records");

void SetError(std::string* Error, const std::string& text) {
  if (Error) *Error = text;
}

// Scale (the row lengths) and rotation of a placement matrix.
void DecomposePlacement(const TMatrix& m, TAffineVector& scale, TQuaternion& q) {
  TMatrix rows = IdentityHmgMatrix;
  for (int j = 0; j < 3; ++j) {
    const TAffineVector row{m[j][0], m[j][1], m[j][2]};
    const float len = VectorLength(row);
    // A row too long for a float (or not a number) is damaged: scale 1, no direction.
    const bool finite = std::isfinite(len);
    scale[j] = finite ? len : 1;
    for (int c = 0; c < 3; ++c) rows[j][c] = finite && len != 0 ? row[c] / len : 0.0f;
  }
  // A damaged placement (a row of length 0, or rows that are no rotation) would give a quaternion
  // that is no rotation, and every save would store another one: the rows are made a right-handed
  // orthonormal frame, a mirror kept as a negative last scale.
  auto row = [&rows](int j) { return TAffineVector{rows[j][0], rows[j][1], rows[j][2]}; };
  auto setRow = [&rows](int j, const TAffineVector& v) {
    for (int c = 0; c < 3; ++c) rows[j][c] = v[c];
  };
  const TAffineVector x = row(0), y = row(1), z = row(2);
  const TAffineVector cross = VectorCrossProduct(x, y);
  const bool frame = VectorLength(cross) > 0.999f && VectorLength(cross) < 1.001f &&
                     std::fabs(VectorDotProduct(x, y)) < 1e-3f &&
                     std::fabs(std::fabs(VectorDotProduct(cross, z)) - 1) < 1e-3f;
  if (!frame) {
    setRow(0, {1, 0, 0});
    setRow(1, {0, 1, 0});
    setRow(2, {0, 0, 1});
  } else if (VectorDotProduct(cross, z) < 0) {
    setRow(2, {-z[0], -z[1], -z[2]});
    scale[2] = -scale[2];
  }
  // The trace form alone loses the axis of turns near 180 degrees (trace near -1); the
  // engine's conversion switches to the largest diagonal there.
  q = QuaternionFromMatrix(rows);
}

TMatrix ComposePlacement(const TAffineVector& pos, TQuaternion q, const TAffineVector& scale) {
  NormalizeQuaternion(q);
  TMatrix m = QuaternionToMatrix(q);
  for (int j = 0; j < 3; ++j) {
    for (int c = 0; c < 3; ++c) m[j][c] *= scale[j];
  }
  m[3] = {pos[0], pos[1], pos[2], 1.0f};
  return m;
}

void WriteVector3(TBinaryWriter& w, const TAffineVector& v) {
  for (float f : v) w.WriteSingle(f);
}

TAffineVector ReadVector3(TBinaryReader& r) {
  TAffineVector v;
  for (float& f : v) f = r.ReadSingle();
  return v;
}

// A placement as the block's fields hold it.
struct TStoredPlacement {
  TAffineVector Position{};
  TQuaternion Rotation{};
  TAffineVector Scale{};
};

TStoredPlacement StoredPlacement(const TMatrix& m) {
  TStoredPlacement p;
  p.Position = {m[3][0], m[3][1], m[3][2]};
  DecomposePlacement(m, p.Scale, p.Rotation);
  return p;
}

bool SameBits(const TStoredPlacement& a, const TStoredPlacement& b) {
  const auto same = [](const TAffineVector& x, const TAffineVector& y) {
    return std::memcmp(x.data(), y.data(), sizeof(TAffineVector)) == 0;
  };
  return same(a.Position, b.Position) && same(a.Scale, b.Scale) &&
         same(a.Rotation.ImagPart, b.Rotation.ImagPart) &&
         std::bit_cast<uint32_t>(a.Rotation.RealPart) ==
             std::bit_cast<uint32_t>(b.Rotation.RealPart);
}

void WritePlacement(TBinaryWriter& w, const TStoredPlacement& p) {
  WriteVector3(w, p.Position);
  WriteVector3(w, p.Rotation.ImagPart);
  w.WriteSingle(p.Rotation.RealPart);
  WriteVector3(w, p.Scale);
}

TStoredPlacement ReadPlacement(TBinaryReader& r) {
  TStoredPlacement p;
  p.Position = ReadVector3(r);
  p.Rotation.ImagPart = ReadVector3(r);
  p.Rotation.RealPart = r.ReadSingle();
  p.Scale = ReadVector3(r);
  return p;
}

TMatrix PlacementMatrix(TStoredPlacement p) {
  // A damaged value (not a number, an infinity) places nothing anywhere: it reads as the
  // neutral one.
  for (int j = 0; j < 3; ++j) {
    if (!std::isfinite(p.Position[j])) p.Position[j] = 0;
    if (!std::isfinite(p.Scale[j])) p.Scale[j] = 1;
  }
  const TQuaternion& q = p.Rotation;
  if (!std::isfinite(q.RealPart) || !std::isfinite(q.ImagPart[0]) ||
      !std::isfinite(q.ImagPart[1]) || !std::isfinite(q.ImagPart[2]))
    p.Rotation = IdentityQuaternion;
  return ComposePlacement(p.Position, p.Rotation, p.Scale);
}

bool AllFinite(const TMatrix& m) {
  for (const auto& row : m)
    for (const float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

// Position, rotation and scale rebuild a placement only to about a unit in the last place, and
// every save and load would move it again. Layout 1 therefore appends the matrix itself after
// the mirror byte, where readers skip what they do not know. A reader takes it only when it
// still gives exactly the fields in front of it, so that a program that changed the fields and
// kept the bytes behind them is followed.
void WriteExactPlacement(TBinaryWriter& w, const TMatrix& m) {
  if (!AllFinite(m)) return;
  for (const auto& row : m)
    for (const float v : row) w.WriteSingle(v);
}

void ReadExactPlacement(TBinaryReader& r, const TStoredPlacement& stored, TMatrix& matrix) {
  if (r.Remaining() < kExactPlacementBytes) return;
  TMatrix m;
  for (auto& row : m)
    for (float& v : row) v = r.ReadSingle();
  if (AllFinite(m) && SameBits(StoredPlacement(m), stored)) matrix = m;
}

void WriteSplinePart(TBinaryWriter& w, const TProxyItem& item) {
  w.WriteInt32(item.SplineMeshCount);
  for (float f : item.SplineIndent) w.WriteSingle(f);
  w.WriteInt32(item.SelNode);
  w.WriteInt32(static_cast<int32_t>(item.SplineNodes.size()));
  w.WriteInt32(kNodeBytes);
  w.WriteArray(item.SplineNodes);
}

void ReadSplinePart(TBinaryReader& r, TProxyItem& item) {
  item.ProxyType = ptSpline;
  item.SplineMeshCount = r.ReadInt32();
  for (float& f : item.SplineIndent) f = r.ReadSingle();
  item.SelNode = r.ReadInt32();
  const int32_t nodeCount = r.ReadInt32();
  const int32_t nodeSize = r.ReadInt32();
  if (nodeSize < kNodeBytes) {
    throw EReadError("Proxy spline node size " + std::to_string(nodeSize) + " is below 41",
                     r.AbsolutePosition() - 4);
  }
  r.CheckCount(nodeCount, nodeSize);
  item.SplineNodes.resize(static_cast<std::size_t>(nodeCount));
  // Longer stored nodes come from a newer writer: their first 41 bytes are ours.
  for (TProxySplineNode& node : item.SplineNodes) {
    TBinaryReader nodeReader = r.SubReader(nodeSize);
    nodeReader.ReadBuffer(&node, kNodeBytes);
  }
}

void ReadItem(TBinaryReader& r, TProxyItem& item, int16_t& parentIndex, int32_t version) {
  parentIndex = r.ReadInt16();
  item.MeshIndex = r.ReadInt16();
  if (version == ProxyBlockLayoutPXI1) r.Skip(8);
  const TStoredPlacement placement = ReadPlacement(r);
  item.Matrix = PlacementMatrix(placement);
  item.Visible = r.ReadByte() != 0;
  item.Expand = r.ReadByte() != 0;
  if (version == ProxyBlockLayoutPXI1) return;

  const int32_t splineSize = r.ReadInt32();
  if (splineSize != 0) {
    TBinaryReader spline = r.SubReader(splineSize);
    ReadSplinePart(spline, item);
  }
  if (r.Eof()) return;
  item.Mirror = r.ReadByte();
  ReadExactPlacement(r, placement, item.Matrix);
}

void ReadBlock(TBinaryReader& r, TProxyList& list, int32_t version, std::vector<std::string>& names,
               std::vector<int16_t>& parents) {
  const int32_t count = r.ReadInt32();
  const std::vector<int32_t> lengths = r.ReadArray<int32_t>(count);
  names.reserve(lengths.size());
  for (int32_t len : lengths) {
    r.CheckCount(len, 1);
    names.push_back(r.ReadChars(len));
  }
  r.CheckCount(count, version == ProxyBlockLayoutPXI1 ? kItemBytesPXI1 : 4 + kItemFixedBytes);
  list.Items.reserve(static_cast<std::size_t>(count));
  parents.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TProxyItem item;
    item.Name = names[static_cast<std::size_t>(i)];
    int16_t parent = -1;
    if (version == ProxyBlockLayoutPXI1) {
      ReadItem(r, item, parent, version);
    } else {
      const int32_t itemSize = r.ReadInt32();
      if (itemSize < kItemFixedBytes) {
        throw EReadError("Proxy item size " + std::to_string(itemSize) + " is too small",
                         r.AbsolutePosition() - 4);
      }
      TBinaryReader itemReader = r.SubReader(itemSize);
      ReadItem(itemReader, item, parent, version);
    }
    list.Items.push_back(std::move(item));
    parents.push_back(parent);
  }
}

}  // namespace

bool WriteProxyBlock(TBinaryWriter& Stream, const TProxyList& List, int32_t Version,
                     std::string* Error) {
  if (Version != ProxyBlockLayoutPXI1 && Version != ProxyBlockLayoutPXI2) {
    SetError(Error, "Unknown proxy block layout " + std::to_string(Version));
    return false;
  }
  const auto& items = List.Items;
  if (items.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    SetError(Error, "Too many proxy items");
    return false;
  }
  // Refuse before writing, so that a failed block leaves nothing half written.
  std::vector<int32_t> parents(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    parents[i] = FindProxyParentIndex(static_cast<int32_t>(i), List);
    if (!FitsInt16(parents[i]) || !FitsInt16(items[i].MeshIndex)) {
      SetError(Error, "Proxy item \"" + PrintableBytes(items[i].Name) +
                          "\": parent or mesh index does not fit in 16 bits");
      return false;
    }
  }

  Stream.WriteInt32(static_cast<int32_t>(items.size()));
  for (const TProxyItem& item : items) Stream.WriteInt32(static_cast<int32_t>(item.Name.size()));
  for (const TProxyItem& item : items) Stream.WriteChars(item.Name);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TProxyItem& item = items[i];
    int64_t itemSizePos = 0;
    if (Version == ProxyBlockLayoutPXI2) itemSizePos = Stream.Reserve32();
    Stream.WriteInt16(static_cast<int16_t>(parents[i]));
    Stream.WriteInt16(static_cast<int16_t>(item.MeshIndex));
    if (Version == ProxyBlockLayoutPXI1) {
      for (int16_t v : {-1, -1, -1, 0}) Stream.WriteInt16(v);
    }
    WritePlacement(Stream, StoredPlacement(item.Matrix));
    Stream.WriteByte(item.Visible ? 1 : 0);
    Stream.WriteByte(item.Expand ? 1 : 0);
    if (Version == ProxyBlockLayoutPXI1) continue;

    const int64_t splineSizePos = Stream.Reserve32();
    if (item.ProxyType == ptSpline) WriteSplinePart(Stream, item);
    Stream.Patch32(splineSizePos, static_cast<int32_t>(Stream.Position() - splineSizePos - 4));
    Stream.WriteByte(item.Mirror);
    WriteExactPlacement(Stream, item.Matrix);
    Stream.Patch32(itemSizePos, static_cast<int32_t>(Stream.Position() - itemSizePos - 4));
  }
  return true;
}

bool ReadProxyBlock(TBinaryReader& Stream, TProxyList& List, int32_t Version, std::string* Error) {
  List.Items.clear();
  if (Version != ProxyBlockLayoutPXI1 && Version != ProxyBlockLayoutPXI2) {
    SetError(Error, "Unknown proxy block layout " + std::to_string(Version));
    return false;
  }
  std::vector<std::string> names;
  std::vector<int16_t> parents;
  bool ok = true;
  try {
    ReadBlock(Stream, List, Version, names, parents);
  } catch (const EStreamError& e) {
    SetError(Error, std::string("Proxy block: ") + e.what());
    ok = false;
  }
  for (std::size_t i = 0; i < List.Items.size(); ++i) {
    const int16_t p = parents[i];
    List.Items[i].ParentName = p >= 0 && static_cast<std::size_t>(p) < names.size()
                                   ? names[static_cast<std::size_t>(p)]
                                   : std::string();
  }
  BreakProxyParentCycles(List);
  return ok;
}
