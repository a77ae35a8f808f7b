#include "meshedit/proxy_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/vector_geometry.h"
#include "meshedit/proxy_list.h"

namespace {

// Little-endian bytes built by hand, to pin the layout independently of the writer.
struct TBytes {
  std::vector<uint8_t> B;
  TBytes& I32(int32_t v) { return Raw(&v, 4); }
  TBytes& I16(int16_t v) { return Raw(&v, 2); }
  TBytes& U8(uint8_t v) { return Raw(&v, 1); }
  TBytes& F(float v) { return Raw(&v, 4); }
  TBytes& S(const std::string& s) { return Raw(s.data(), s.size()); }
  TBytes& Raw(const void* p, std::size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    B.insert(B.end(), c, c + n);
    return *this;
  }
};

TMatrix Placement(float angle, TAffineVector axis, TAffineVector scale, TAffineVector pos) {
  TMatrix m = QuaternionToMatrix(QuaternionFromAngleAxis(angle, axis));
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c) m[j][c] *= scale[j];
  m[3] = {pos[0], pos[1], pos[2], 1};
  return m;
}

TProxySplineNode Node(float x, int32_t up, uint8_t bend) {
  TProxySplineNode n;
  n.Position = TAffineVector{x, 2 * x, 3 * x};
  n.Scale1 = 1.5f;
  n.Scale2 = 0.5f;
  n.Extra1 = 7;
  n.Rotation = 30;
  n.Up = up;
  n.Bend = bend;
  return n;
}

TProxyList SampleList() {
  TProxyList l;
  TProxyItem root;
  root.Name = "Root";
  root.Matrix = Placement(0.7f, {0, 1, 0}, {2, 3, 4}, {1, -2, 3});
  root.MeshIndex = 3;
  root.Visible = true;
  root.Mirror = 2;
  TProxyItem spline;
  spline.Name = "Rail";
  spline.ParentName = "root";
  spline.MeshIndex = -1;
  spline.Matrix = Placement(3.14159265f, {1, 0, 0}, {1, 1, 1}, {0, 0, 5});
  spline.Expand = true;
  spline.ProxyType = ptSpline;
  spline.SplineMeshCount = 12;
  spline.SplineIndent = {1.25f, 0.5f, 0.1f};
  spline.SelNode = 1;
  spline.SplineNodes = {Node(1, 2, 0), Node(2, 5, 1), Node(3, 0, 0)};
  TProxyItem empty;  // a spline without nodes
  empty.Name = "";
  empty.Matrix = IdentityHmgMatrix;
  empty.ProxyType = ptSpline;
  empty.ParentName = "Rail";
  l.Items = {root, spline, empty};
  return l;
}

void ExpectMatrixNear(const TMatrix& a, const TMatrix& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], 1e-5) << r << "," << c;
}

void ExpectSameItems(const TProxyList& got, const TProxyList& want) {
  ASSERT_EQ(got.Items.size(), want.Items.size());
  for (std::size_t i = 0; i < got.Items.size(); ++i) {
    SCOPED_TRACE(i);
    const TProxyItem &g = got.Items[i], &w = want.Items[i];
    EXPECT_EQ(g.Name, w.Name);
    EXPECT_EQ(FindProxyParentIndex(static_cast<int32_t>(i), got),
              FindProxyParentIndex(static_cast<int32_t>(i), want));
    EXPECT_EQ(g.MeshIndex, w.MeshIndex);
    ExpectMatrixNear(g.Matrix, w.Matrix);
    EXPECT_EQ(g.Visible, w.Visible);
    EXPECT_EQ(g.Expand, w.Expand);
    EXPECT_EQ(g.ProxyType, w.ProxyType == ptSpline ? ptSpline : ptNone);
    EXPECT_EQ(g.Mirror, w.Mirror);
    if (w.ProxyType != ptSpline) continue;
    EXPECT_EQ(g.SplineMeshCount, w.SplineMeshCount);
    EXPECT_EQ(g.SplineIndent, w.SplineIndent);
    EXPECT_EQ(g.SelNode, w.SelNode);
    ASSERT_EQ(g.SplineNodes.size(), w.SplineNodes.size());
    for (std::size_t j = 0; j < g.SplineNodes.size(); ++j) {
      EXPECT_EQ(std::memcmp(&g.SplineNodes[j], &w.SplineNodes[j], 41), 0) << "node " << j;
    }
  }
}

std::vector<uint8_t> Write(const TProxyList& l, int32_t version) {
  TBinaryWriter w;
  EXPECT_TRUE(WriteProxyBlock(w, l, version));
  return w.Data();
}

TEST(ProxyBlock, GoldenBytesOfBothLayouts) {
  EXPECT_EQ(Write(TProxyList{}, ProxyBlockLayoutPXI2), TBytes().I32(0).B);

  TProxyList l;
  TProxyItem a;
  a.Name = "A";
  a.Matrix = IdentityHmgMatrix;
  a.Matrix[0][0] = 2;  // scale 2 along X
  a.Matrix[3] = {1, 2, 3, 1};
  a.MeshIndex = 4;
  a.Visible = true;
  a.Mirror = 3;
  TProxyItem b;
  b.Name = "Bb";
  b.ParentName = "a";
  b.MeshIndex = -1;
  b.Matrix = IdentityHmgMatrix;
  b.Expand = true;
  b.ProxyType = ptSpline;
  b.SplineMeshCount = 2;
  b.SplineIndent = {1, 0, 0.5f};
  b.SelNode = 0;
  b.SplineNodes = {Node(1, 1, 1)};
  l.Items = {a, b};

  TBytes nodeBytes;
  nodeBytes.F(1).F(2).F(3).F(1.5f).F(0.5f).F(7).F(30).F(0).F(0).I32(1).U8(1);
  ASSERT_EQ(nodeBytes.B.size(), 41u);
  // After the mirror byte each item carries its placement matrix itself, row by row.
  const auto matrix = [](TBytes& b, const TMatrix& m) {
    for (const auto& row : m)
      for (const float v : row) b.F(v);
  };
  TBytes v1;
  v1.I32(2).I32(1).I32(2).S("ABb");
  v1.I32(51 + 64).I16(-1).I16(4).F(1).F(2).F(3).F(0).F(0).F(0).F(1).F(2).F(1).F(1).U8(1).U8(0);
  v1.I32(0).U8(3);
  matrix(v1, a.Matrix);
  v1.I32(51 + 28 + 41 + 64).I16(0).I16(-1).F(0).F(0).F(0).F(0).F(0).F(0).F(1).F(1).F(1).F(1);
  v1.U8(0).U8(1).I32(28 + 41).I32(2).F(1).F(0).F(0.5f).I32(0).I32(1).I32(41);
  v1.Raw(nodeBytes.B.data(), 41).U8(0);
  matrix(v1, b.Matrix);
  EXPECT_EQ(Write(l, ProxyBlockLayoutPXI2), v1.B);

  TBytes v0;
  v0.I32(2).I32(1).I32(2).S("ABb");
  v0.I16(-1).I16(4).I16(-1).I16(-1).I16(-1).I16(0);
  v0.F(1).F(2).F(3).F(0).F(0).F(0).F(1).F(2).F(1).F(1).U8(1).U8(0);
  v0.I16(0).I16(-1).I16(-1).I16(-1).I16(-1).I16(0);
  v0.F(0).F(0).F(0).F(0).F(0).F(0).F(1).F(1).F(1).F(1).U8(0).U8(1);
  EXPECT_EQ(Write(l, ProxyBlockLayoutPXI1), v0.B);

  // The older layout reads back without spline data or mirror.
  TProxyList back;
  TBinaryReader r(v0.B);
  ASSERT_TRUE(ReadProxyBlock(r, back, ProxyBlockLayoutPXI1));
  EXPECT_TRUE(r.Eof());
  ASSERT_EQ(back.Items.size(), 2u);
  EXPECT_EQ(back.Items[1].ParentName, "A");
  EXPECT_EQ(back.Items[1].ProxyType, ptNone);
  EXPECT_EQ(back.Items[0].Mirror, 0);
  EXPECT_EQ(back.Items[0].MeshIndex, 4);
  ExpectMatrixNear(back.Items[0].Matrix, a.Matrix);
}

TEST(ProxyBlock, RoundTrip) {
  TProxyList turned = SampleList();
  turned.Items[0].Matrix = Placement(3.14159f, {0, 0.6f, 0.8f}, {1, 1, 1}, {0, 0, 0});
  TProxyList noNames = SampleList();
  for (auto& it : noNames.Items) it.Name.clear();
  for (auto& it : noNames.Items) it.ParentName.clear();
  TProxyList wayPoint = SampleList();
  wayPoint.Items[0].ProxyType = ptWayPoint;
  wayPoint.Items[0].WayPoints.resize(2);

  const std::vector<std::pair<const char*, TProxyList>> cases = {
      {"empty", TProxyList{}},
      {"sample", SampleList()},
      {"half turn about a diagonal axis", turned},
      {"no names", noNames},
      {"way point reads as plain", wayPoint},
  };
  for (const auto& [title, list] : cases) {
    SCOPED_TRACE(title);
    const std::vector<uint8_t> bytes = Write(list, ProxyBlockLayoutPXI2);
    TBinaryReader r(bytes);
    TProxyList back;
    back.SelProxy = 9;
    std::string error;
    ASSERT_TRUE(ReadProxyBlock(r, back, ProxyBlockLayoutPXI2, &error)) << error;
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(back.SelProxy, 9);
    ExpectSameItems(back, list);
  }
}

// A placement that is no rotation and scale (a row of length 0, sheared rows, a row too long for
// a float) is stored so that
// reading and saving again keeps the bytes; a mirrored one comes back as it was.
TEST(ProxyBlock, DamagedAndMirroredPlacementsSettleOnTheFirstSave) {
  TProxyList damaged = SampleList();
  damaged.Items[0].Matrix = {{{0, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.7f, 0, 0.7f, 0}, {1, 2, 3, 1}}};
  TProxyList mirrored = SampleList();
  mirrored.Items[0].Matrix = {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}};
  TProxyList huge = SampleList();
  huge.Items[0].Matrix = {{{3e38f, 3e38f, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  for (const TProxyList* list : {&damaged, &huge}) {
    const std::vector<uint8_t> first = Write(*list, ProxyBlockLayoutPXI2);
    TBinaryReader r(first);
    TProxyList back;
    ASSERT_TRUE(ReadProxyBlock(r, back, ProxyBlockLayoutPXI2));
    EXPECT_EQ(Write(back, ProxyBlockLayoutPXI2), first);
  }
  const std::vector<uint8_t> bytes = Write(mirrored, ProxyBlockLayoutPXI2);
  TBinaryReader r(bytes);
  TProxyList back;
  ASSERT_TRUE(ReadProxyBlock(r, back, ProxyBlockLayoutPXI2));
  for (int j = 0; j < 4; ++j)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(back.Items[0].Matrix[j][c], mirrored.Items[0].Matrix[j][c], 1e-5f) << j << c;
}

// A placement comes back as it was, to the last bit, after one save and after two, whatever
// its rotation, scale, mirror or shear; the second save writes the bytes of the first.
TEST(ProxyBlock, PlacementsComeBackBitForBit) {
  const std::vector<std::pair<const char*, TMatrix>> placements = {
      {"turned about a slanted axis, scaled unevenly",
       Placement(0.731f, {0.3f, 0.9f, -0.2f}, {1.7f, 0.31f, 12.5f}, {4.1f, -2.7f, 0.33f})},
      {"half turn", Placement(3.14159265f, {0, 0.6f, 0.8f}, {1, 1, 1}, {0, 0, 0})},
      {"tiny and huge scales", Placement(2.2f, {1, 1, 1}, {1e-6f, 3e4f, 0.7f}, {1e5f, 0, -1e-3f})},
      {"mirrored", {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}}},
      {"sheared", {{{1, 0.5f, 0, 0}, {0, 1, 0, 0}, {0.25f, 0, 1, 0}, {1, 2, 3, 1}}}},
      {"a row of length 0", {{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, 8, 9, 1}}}},
  };
  for (const auto& [title, m] : placements) {
    SCOPED_TRACE(title);
    TProxyList list = SampleList();
    list.Items[1].Matrix = m;
    std::vector<uint8_t> bytes = Write(list, ProxyBlockLayoutPXI2);
    for (int save = 1; save <= 2; ++save) {
      SCOPED_TRACE(save);
      TBinaryReader r(bytes);
      TProxyList back;
      ASSERT_TRUE(ReadProxyBlock(r, back, ProxyBlockLayoutPXI2));
      for (size_t i = 0; i < list.Items.size(); ++i)
        EXPECT_EQ(std::memcmp(&back.Items[i].Matrix, &list.Items[i].Matrix, sizeof(TMatrix)), 0)
            << "item " << i;
      const std::vector<uint8_t> again = Write(back, ProxyBlockLayoutPXI2);
      EXPECT_EQ(again, bytes);
      bytes = again;
    }
  }
}

// A program that changed an item's fields and kept the bytes behind them is followed: the
// matrix behind the fields counts only while it still gives exactly those fields.
TEST(ProxyBlock, ChangedFieldsWinOverTheMatrixBehindThem) {
  TProxyList list = SampleList();
  std::vector<uint8_t> bytes = Write(list, ProxyBlockLayoutPXI2);
  // Item 0's position X, after the count, three name lengths and names, its size, two indices.
  const size_t positionX = 4 + 3 * 4 + 8 + 4 + 2 + 2;
  const float moved = 10;
  std::memcpy(bytes.data() + positionX, &moved, 4);
  TBinaryReader r(bytes);
  TProxyList back;
  ASSERT_TRUE(ReadProxyBlock(r, back, ProxyBlockLayoutPXI2));
  EXPECT_EQ(back.Items[0].Matrix[3][0], 10);
  ExpectMatrixNear(back.Items[1].Matrix, list.Items[1].Matrix);
}

// What a newer writer may append (longer nodes, bytes after an item) is skipped; an item
// that ends before its mirror byte reads with mirror 0; parent indices outside give roots.
TEST(ProxyBlock, ReadsLongerAndShorterRecords) {
  TBytes b;
  b.I32(3).I32(1).I32(1).I32(1).S("PQR");
  // P: parent index 3 (= N), ends before its mirror byte.
  b.I32(50).I16(3).I16(0).F(0).F(0).F(0).F(0).F(0).F(0).F(1).F(1).F(1).F(1).U8(1).U8(0).I32(0);
  // Q: spline with two 45-byte nodes, parent -1, two extra bytes after the mirror.
  TBytes spline;
  spline.I32(1).F(1).F(0).F(0).I32(1).I32(2).I32(45);
  for (int k = 0; k < 2; ++k) {
    TProxySplineNode n = Node(static_cast<float>(k + 1), k, 0);
    spline.Raw(&n, 41).I32(-1);
  }
  const int32_t qSize = 50 + static_cast<int32_t>(spline.B.size()) + 1 + 2;
  b.I32(qSize).I16(-1).I16(0).F(0).F(0).F(0).F(0).F(0).F(0).F(1).F(1).F(1).F(1).U8(1).U8(0);
  b.I32(static_cast<int32_t>(spline.B.size())).Raw(spline.B.data(), spline.B.size());
  b.U8(2).U8(0xAA).U8(0xBB);
  // R: parent Q.
  b.I32(51).I16(1).I16(0).F(0).F(0).F(0).F(0).F(0).F(0).F(1).F(1).F(1).F(1).U8(1).U8(0).I32(0);
  b.U8(1);

  TBinaryReader r(b.B);
  TProxyList l;
  std::string error;
  ASSERT_TRUE(ReadProxyBlock(r, l, ProxyBlockLayoutPXI2, &error)) << error;
  EXPECT_TRUE(r.Eof());
  ASSERT_EQ(l.Items.size(), 3u);
  EXPECT_EQ(l.Items[0].ParentName, "");
  EXPECT_EQ(l.Items[0].Mirror, 0);
  EXPECT_EQ(l.Items[1].ParentName, "");
  EXPECT_EQ(l.Items[1].Mirror, 2);
  ASSERT_EQ(l.Items[1].SplineNodes.size(), 2u);
  EXPECT_EQ(int32_t{l.Items[1].SplineNodes[1].Up}, 1);
  EXPECT_EQ(l.Items[1].SplineNodes[1].Position[0], 2);
  EXPECT_EQ(l.Items[2].ParentName, "Q");
  EXPECT_EQ(l.Items[2].Mirror, 1);
}

// Corrupt blocks fail with a message and keep the complete items; they never crash, hang or
// allocate what the counts claim.
TEST(ProxyBlock, CorruptBlocksFailCleanly) {
  const std::vector<uint8_t> good = Write(SampleList(), ProxyBlockLayoutPXI2);
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    TBinaryReader r(cut);
    TProxyList l;
    std::string error;
    EXPECT_FALSE(ReadProxyBlock(r, l, ProxyBlockLayoutPXI2, &error)) << n;
    EXPECT_FALSE(error.empty());
    EXPECT_LE(l.Items.size(), 3u);
  }

  auto patched = [&](std::size_t offset, int32_t value) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + offset, &value, 4);
    return b;
  };
  // Offsets in the sample: count 0, lengths 4..15, names 16..23, item 0 size at 24, its fields
  // and its matrix after it.
  const std::size_t item1 = 24 + 4 + 51 + 64;  // size field of the spline item
  const std::size_t splinePart = item1 + 4 + 50;
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"huge count", patched(0, 0x7FFFFFFF)},
      {"negative count", patched(0, -1)},
      {"huge name length", patched(4, 0x7FFFFFF0)},
      {"negative name length", patched(8, -4)},
      {"item size below its fields", patched(24, 10)},
      {"item size past the end", patched(24, 0x7FFFFFFF)},
      {"negative spline size", patched(item1 + 4 + 46, -5)},
      {"huge node count", patched(splinePart + 20, 0x10000000)},
      {"node size below 41", patched(splinePart + 24, 40)},
      {"spline size too small", patched(item1 + 4 + 46, 20)},
  };
  for (const auto& [title, bytes] : cases) {
    SCOPED_TRACE(title);
    TBinaryReader r(bytes);
    TProxyList l;
    std::string error;
    EXPECT_FALSE(ReadProxyBlock(r, l, ProxyBlockLayoutPXI2, &error));
    EXPECT_FALSE(error.empty());
  }
  // The first item was complete before the spline item broke.
  TBinaryReader r(cases[8].second);
  TProxyList l;
  EXPECT_FALSE(ReadProxyBlock(r, l, ProxyBlockLayoutPXI2));
  ASSERT_EQ(l.Items.size(), 1u);
  EXPECT_EQ(l.Items[0].Name, "Root");
}

TEST(ProxyBlock, ParentCyclesAreCutOnReading) {
  TBytes b;
  b.I32(3).I32(1).I32(1).I32(1).S("ABC");
  for (int16_t parent : {int16_t{0}, int16_t{2}, int16_t{1}}) {  // A self, B <-> C
    b.I16(parent).I16(0).I16(-1).I16(-1).I16(-1).I16(0);
    b.F(0).F(0).F(0).F(0).F(0).F(0).F(1).F(1).F(1).F(1).U8(1).U8(0);
  }
  TBinaryReader r(b.B);
  TProxyList l;
  ASSERT_TRUE(ReadProxyBlock(r, l, ProxyBlockLayoutPXI1));
  EXPECT_EQ(l.Items[0].ParentName, "");
  EXPECT_NE(l.Items[1].ParentName.empty(), l.Items[2].ParentName.empty());
  for (int32_t i = 0; i < 3; ++i) ProxyItemWorldMatrix(l, i);
}

TEST(ProxyBlock, IndicesBeyond16BitsWriteNothing) {
  TProxyList l = SampleList();
  l.Items[0].MeshIndex = 40000;
  TBinaryWriter w;
  std::string error;
  EXPECT_FALSE(WriteProxyBlock(w, l, ProxyBlockLayoutPXI2, &error));
  EXPECT_EQ(w.Size(), 0);
  EXPECT_NE(error.find("16 bits"), std::string::npos);
}

}  // namespace
