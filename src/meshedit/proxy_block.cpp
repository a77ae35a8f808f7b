/*
 * Writes a proxy list as a binary block and reads it back, in two layouts. Both start with the
 * item count, all name lengths and all names, followed by the items in the same order. The writer
 * checks the layout and every index before its first byte, then fills in layout 1's size fields
 * once the bytes behind them are written. The reader collects names and parent indices beside the
 * list and turns the indices into parent names only at the end, because a parent may stand later
 * in the list than its child.
 */
#include "meshedit/proxy_block.h"

#include <limits>

#include "common/core_routines.h"
#include "engine/message_text.h"
#include "engine/vector_geometry.h"
#include "meshedit/proxy_list.h"
#include "model/placement_matrices.h"

namespace {

// Bytes of a layout-1 item after its size field, up to and including the spline size field.
constexpr int64_t kItemFixedBytes = 2 + 2 + 12 + 16 + 12 + 1 + 1 + 4;
// Bytes of a layout-0 item.
constexpr int64_t kItemBytesPXI1 = 2 + 2 + 8 + 12 + 16 + 12 + 1 + 1;
// The matrix some of our builds appended to a layout-1 item: 16 singles.
constexpr int64_t kAppendedMatrixBytes = 16 * 4;
constexpr int32_t kNodeBytes = static_cast<int32_t>(sizeof(TProxySplineNode));
// Nodes are filled straight from the stored bytes, so padding or a new field in the struct would
// break the format; the build stops instead.
static_assert(kNodeBytes == 41, "spline nodes are stored as 41-byte records");

// Error may be null; the text is then dropped.
void SetError(std::string* Error, const std::string& text) {
  if (Error) *Error = text;
}

void WriteVector3(TBinaryWriter& w, const TAffineVector& v) {
  for (float f : v) w.WriteSingle(f);
}

TAffineVector ReadVector3(TBinaryReader& r) {
  TAffineVector v;
  for (float& f : v) f = r.ReadSingle();
  return v;
}

// Ten singles, 40 bytes, matching the 12 + 16 + 12 in the item size constants. ReadPlacement must
// keep the same order, with the quaternion's real part after its imaginary part.
void WritePlacement(TBinaryWriter& w, const TProxyPlacement& p) {
  WriteVector3(w, p.Position);
  WriteVector3(w, p.Rotation.ImagPart);
  w.WriteSingle(p.Rotation.RealPart);
  WriteVector3(w, p.Scale);
}

TProxyPlacement ReadPlacement(TBinaryReader& r) {
  TProxyPlacement p;
  p.Position = ReadVector3(r);
  p.Rotation.ImagPart = ReadVector3(r);
  p.Rotation.RealPart = r.ReadSingle();
  p.Scale = ReadVector3(r);
  return p;
}

// Some earlier builds of ours appended each layout-1 item's matrix, row by row, after its mirror
// byte, so such an item ends with exactly these bytes. The matrix is taken only while it still
// gives exactly the fields in front of it (a program that changed the fields and kept the bytes
// behind them is followed).
void ReadAppendedMatrix(TBinaryReader& r, TProxyItem& item) {
  if (r.Remaining() != kAppendedMatrixBytes) return;
  TMatrix m;
  for (auto& row : m)
    for (float& v : row) v = r.ReadSingle();
  // If the test fails, the item keeps the matrix it got from its placement fields.
  if (MatrixIsFinite(m) && SameProxyPlacement(ProxyPlacementOfMatrix(m), item.Placement))
    item.Matrix = m;
}

void WriteSplinePart(TBinaryWriter& w, const TProxyItem& item) {
  w.WriteInt32(item.SplineMeshCount);
  for (float f : item.SplineIndent) w.WriteSingle(f);
  w.WriteInt32(item.SelNode);
  w.WriteInt32(static_cast<int32_t>(item.SplineNodes.size()));
  // The node size is stored with the count so that a reader can step over nodes longer than the
  // ones it knows.
  w.WriteInt32(kNodeBytes);
  w.WriteArray(item.SplineNodes);
}

void ReadSplinePart(TBinaryReader& r, TProxyItem& item) {
  // The block has no field for the item type: a spline part that is present makes the item a
  // spline.
  item.ProxyType = ptSpline;
  item.SplineMeshCount = r.ReadInt32();
  for (float& f : item.SplineIndent) f = r.ReadSingle();
  item.SelNode = r.ReadInt32();
  const int32_t nodeCount = r.ReadInt32();
  const int32_t nodeSize = r.ReadInt32();
  // Tested before the nodes are read, since a shorter record could not fill a whole node. The
  // error position goes back 4 bytes to the size field itself.
  if (nodeSize < kNodeBytes) {
    throw EReadError("Proxy spline node size " + std::to_string(nodeSize) + " is below 41",
                     r.AbsolutePosition() - 4);
  }
  // The count comes from the stream, so it is checked before it sizes the vector.
  r.CheckCount(nodeCount, nodeSize);
  item.SplineNodes.resize(static_cast<std::size_t>(nodeCount));
  // Longer stored nodes come from a newer writer: their first 41 bytes are ours.
  for (TProxySplineNode& node : item.SplineNodes) {
    // With a stored size of 45, each sub-reader spans 45 bytes, of which 41 are copied and 4
    // ignored.
    TBinaryReader nodeReader = r.SubReader(nodeSize);
    nodeReader.ReadBuffer(&node, kNodeBytes);
  }
}

void ReadItem(TBinaryReader& r, TProxyItem& item, int16_t& parentIndex, int32_t version,
              TProxyBlockOwner owner) {
  parentIndex = r.ReadInt16();
  item.MeshIndex = r.ReadInt16();
  // The writer fills these 8 bytes with four fixed 16-bit values; reading ignores them.
  if (version == ProxyBlockLayoutPXI1) r.Skip(8);
  SetProxyPlacement(item, ReadPlacement(r));
  item.Visible = r.ReadByte() != 0;
  item.Expand = r.ReadByte() != 0;
  // Layout 0 ends here: it has no spline part and no mirror byte, so those fields keep their
  // defaults.
  if (version == ProxyBlockLayoutPXI1) return;

  const int32_t splineSize = r.ReadInt32();
  // The stand-alone codec's spline part ends with the mirror byte, which plug-ins may change.
  bool tailRead = false;
  if (splineSize != 0) {
    // The sub-reader confines the spline part to its stated size, so extra bytes at its end are
    // not mistaken for the mirror byte that follows.
    TBinaryReader spline = r.SubReader(splineSize);
    ReadSplinePart(spline, item);
    if (owner == TProxyBlockOwner::StandAlone && !spline.Eof()) {
      item.Mirror = spline.ReadByte();
      tailRead = true;
    }
  }
  if (r.Eof()) return;
  // Read even when the spline part already gave the mirror, because ReadAppendedMatrix expects to
  // start right behind this byte.
  const uint8_t mirror = r.ReadByte();
  if (!tailRead) item.Mirror = mirror;
  ReadAppendedMatrix(r, item);
}

void ReadBlock(TBinaryReader& r, TProxyList& list, int32_t version, TProxyBlockOwner owner,
               std::vector<std::string>& names, std::vector<int16_t>& parents) {
  const int32_t count = r.ReadInt32();
  const std::vector<int32_t> lengths = r.ReadArray<int32_t>(count);
  names.reserve(lengths.size());
  for (int32_t len : lengths) {
    r.CheckCount(len, 1);
    names.push_back(r.ReadChars(len));
  }
  // The smallest item takes 54 bytes in either layout (layout 1: 4 for the size field plus 50
  // fixed), so 10 items need at least 540. This is checked before the count reserves memory.
  r.CheckCount(count, version == ProxyBlockLayoutPXI1 ? kItemBytesPXI1 : 4 + kItemFixedBytes);
  list.Items.reserve(static_cast<std::size_t>(count));
  parents.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TProxyItem item;
    item.Name = names[static_cast<std::size_t>(i)];
    int16_t parent = -1;
    if (version == ProxyBlockLayoutPXI1) {
      ReadItem(r, item, parent, version, owner);
    } else {
      const int32_t itemSize = r.ReadInt32();
      // The minimum of 50 leaves out the mirror byte, which an item may lack.
      if (itemSize < kItemFixedBytes) {
        throw EReadError("Proxy item size " + std::to_string(itemSize) + " is too small",
                         r.AbsolutePosition() - 4);
      }
      TBinaryReader itemReader = r.SubReader(itemSize);
      ReadItem(itemReader, item, parent, version, owner);
    }
    // Item and parent are added together, and only after a complete read, so both lists stay in
    // step if a later item throws.
    list.Items.push_back(std::move(item));
    parents.push_back(parent);
  }
}

}  // namespace

bool WriteProxyBlock(TBinaryWriter& Stream, const TProxyList& List, int32_t Version,
                     std::string* Error, TProxyBlockOwner Owner) {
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
    // A root's -1 fits; an index above 32767 does not and would be cut to another value by the
    // casts below.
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
    WritePlacement(Stream, StoredProxyPlacement(item));
    Stream.WriteByte(item.Visible ? 1 : 0);
    Stream.WriteByte(item.Expand ? 1 : 0);
    if (Version == ProxyBlockLayoutPXI1) continue;

    const int64_t splineSizePos = Stream.Reserve32();
    if (item.ProxyType == ptSpline) {
      WriteSplinePart(Stream, item);
      // Written before the spline size is patched, so the byte counts as part of the spline part,
      // where ReadItem looks for it.
      if (Owner == TProxyBlockOwner::StandAlone) Stream.WriteByte(item.Mirror);
    }
    // An item that is no spline has written nothing since the reserved field, so the size becomes
    // 0, which ReadItem takes as no spline part.
    Stream.Patch32(splineSizePos, static_cast<int32_t>(Stream.Position() - splineSizePos - 4));
    Stream.WriteByte(item.Mirror);
    // The 4 bytes of the size field itself are not counted: an item without a spline part stores
    // 50 + 1 = 51.
    Stream.Patch32(itemSizePos, static_cast<int32_t>(Stream.Position() - itemSizePos - 4));
  }
  return true;
}

bool ReadProxyBlock(TBinaryReader& Stream, TProxyList& List, int32_t Version, std::string* Error,
                    TProxyBlockOwner Owner) {
  // Cleared before the layout check, so an unknown layout leaves the list empty.
  List.Items.clear();
  if (Version != ProxyBlockLayoutPXI1 && Version != ProxyBlockLayoutPXI2) {
    SetError(Error, "Unknown proxy block layout " + std::to_string(Version));
    return false;
  }
  std::vector<std::string> names;
  std::vector<int16_t> parents;
  bool ok = true;
  try {
    ReadBlock(Stream, List, Version, Owner, names, parents);
  } catch (const EStreamError& e) {
    SetError(Error, std::string("Proxy block: ") + e.what());
    ok = false;
  }
  for (std::size_t i = 0; i < List.Items.size(); ++i) {
    const int16_t p = parents[i];
    // An index outside the names, such as the -1 of a root item, gives an empty parent name.
    List.Items[i].ParentName = p >= 0 && static_cast<std::size_t>(p) < names.size()
                                   ? names[static_cast<std::size_t>(p)]
                                   : std::string();
  }
  // Runs after all parent names are set, since a cycle can pass through items anywhere in the
  // list, and also after a failed read, whose kept items may form one.
  BreakProxyParentCycles(List);
  return ok;
}
