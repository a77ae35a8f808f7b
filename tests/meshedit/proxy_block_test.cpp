#include "meshedit/proxy_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "../hand_bytes.h"
#include "engine/vector_geometry.h"
#include "meshedit/proxy_list.h"
#include "model/placement_matrices.h"

namespace {

using TBytes = THandBytes;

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

// The two owners of layout 1: both keep every item's mirror; the stand-alone codec writes a
// spline item's twice.
struct TProxyOwnerCase {
  const char* Title;
  TProxyBlockOwner Owner;
};

std::vector<TProxyOwnerCase> Owners() {
  return {{"native file", TProxyBlockOwner::NativeFile},
          {"stand-alone codec", TProxyBlockOwner::StandAlone}};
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

// The bytes of each layout, written field by field from the block's tables: the native file's
// layout 1 with the mirror byte after every item's spline part, the stand-alone codec's with it
// there too and as the last byte of a spline part, and layout 0.
TEST(ProxyBlock, GoldenBytesOfEveryLayout) {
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
  b.Mirror = 2;
  // Turned by 120 degrees about (1, 1, 1): the quaternion (0.5, 0.5, 0.5, 0.5); a way point,
  // which has no spline part.
  TProxyItem c;
  c.Name = "C";
  c.ParentName = "Bb";
  c.MeshIndex = 7;
  c.Matrix = {{{0, 2, 0, 0}, {0, 0, 0.5f, 0}, {4, 0, 0, 0}, {-1, 0.25f, 8, 1}}};
  c.ProxyType = ptWayPoint;
  c.WayPoints.resize(1);
  c.Mirror = 1;
  l.Items = {a, b, c};

  TBytes nodeBytes;
  nodeBytes.F(1).F(2).F(3).F(1.5f).F(0.5f).F(7).F(30).F(0).F(0).I32(1).U8(1);
  ASSERT_EQ(nodeBytes.B.size(), 41u);
  // Count, name lengths, names; per item the parent and mesh indices (layout 0: four values
  // more), position, rotation (x, y, z, w), scale, visible and expand.
  const auto head = [](TBytes& t) { t.I32(3).I32(1).I32(2).I32(1).S("ABbC"); };
  const auto older = [](TBytes& t, bool layout0) {
    if (layout0) t.I16(-1).I16(-1).I16(-1).I16(0);
  };
  const auto fieldsA = [&](TBytes& t, bool layout0 = false) {
    t.I16(-1).I16(4);
    older(t, layout0);
    t.F(1).F(2).F(3).F(0).F(0).F(0).F(1).F(2).F(1).F(1).U8(1).U8(0);
  };
  const auto fieldsB = [&](TBytes& t, bool layout0 = false) {
    t.I16(0).I16(-1);
    older(t, layout0);
    t.F(0).F(0).F(0).F(0).F(0).F(0).F(1).F(1).F(1).F(1).U8(0).U8(1);
  };
  const auto fieldsC = [&](TBytes& t, bool layout0 = false) {
    t.I16(1).I16(7);
    older(t, layout0);
    t.F(-1).F(0.25f).F(8).F(0.5f).F(0.5f).F(0.5f).F(0.5f).F(2).F(0.5f).F(4).U8(0).U8(0);
  };
  const auto splineB = [&](TBytes& t) {
    t.I32(2).F(1).F(0).F(0.5f).I32(0).I32(1).I32(41).Raw(nodeBytes.B.data(), 41);
  };

  TBytes native;
  head(native);
  native.I32(51);
  fieldsA(native);
  native.I32(0).U8(3);
  native.I32(51 + 28 + 41);
  fieldsB(native);
  native.I32(28 + 41);
  splineB(native);
  native.U8(2);
  native.I32(51);
  fieldsC(native);
  native.I32(0).U8(1);
  EXPECT_EQ(Write(l, ProxyBlockLayoutPXI2), native.B);

  TBytes standAlone;
  head(standAlone);
  standAlone.I32(51);
  fieldsA(standAlone);
  standAlone.I32(0).U8(3);
  standAlone.I32(51 + 28 + 41 + 1);
  fieldsB(standAlone);
  standAlone.I32(28 + 41 + 1);
  splineB(standAlone);
  standAlone.U8(2).U8(2);
  standAlone.I32(51);
  fieldsC(standAlone);
  standAlone.I32(0).U8(1);
  TBinaryWriter w;
  ASSERT_TRUE(WriteProxyBlock(w, l, ProxyBlockLayoutPXI2, nullptr, TProxyBlockOwner::StandAlone));
  EXPECT_EQ(w.Data(), standAlone.B);
  // As earlier builds wrote the stand-alone block: the mirror only inside a spline part.
  TBytes olderStandAlone;
  head(olderStandAlone);
  olderStandAlone.I32(50);
  fieldsA(olderStandAlone);
  olderStandAlone.I32(0);
  olderStandAlone.I32(50 + 28 + 41 + 1);
  fieldsB(olderStandAlone);
  olderStandAlone.I32(28 + 41 + 1);
  splineB(olderStandAlone);
  olderStandAlone.U8(2);
  olderStandAlone.I32(50);
  fieldsC(olderStandAlone);
  olderStandAlone.I32(0);

  TBytes v0;
  head(v0);
  fieldsA(v0, true);
  fieldsB(v0, true);
  fieldsC(v0, true);
  EXPECT_EQ(Write(l, ProxyBlockLayoutPXI1), v0.B);

  // Each layout reads back: layout 1 of both owners with every mirror, the older one with none
  // and without spline data. An item of an older stand-alone writer, without the mirror byte
  // after its spline part, reads without mirror unless its spline part holds one.
  struct TCase {
    const char* Title;
    const std::vector<uint8_t>& Bytes;
    int32_t Layout;
    TProxyBlockOwner Owner;
    std::vector<uint8_t> Mirrors;
    TProxyType SplineType;
  };
  const std::vector<TCase> cases = {
      {"native", native.B, ProxyBlockLayoutPXI2, TProxyBlockOwner::NativeFile, {3, 2, 1}, ptSpline},
      {"stand-alone",
       standAlone.B,
       ProxyBlockLayoutPXI2,
       TProxyBlockOwner::StandAlone,
       {3, 2, 1},
       ptSpline},
      {"older stand-alone",
       olderStandAlone.B,
       ProxyBlockLayoutPXI2,
       TProxyBlockOwner::StandAlone,
       {0, 2, 0},
       ptSpline},
      {"older", v0.B, ProxyBlockLayoutPXI1, TProxyBlockOwner::NativeFile, {0, 0, 0}, ptNone},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Title);
    TProxyList back;
    TBinaryReader r(k.Bytes);
    ASSERT_TRUE(ReadProxyBlock(r, back, k.Layout, nullptr, k.Owner));
    EXPECT_TRUE(r.Eof());
    ASSERT_EQ(back.Items.size(), 3u);
    EXPECT_EQ(back.Items[1].ParentName, "A");
    EXPECT_EQ(back.Items[2].ParentName, "Bb");
    EXPECT_EQ(back.Items[1].ProxyType, k.SplineType);
    EXPECT_EQ(back.Items[2].ProxyType, ptNone);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(back.Items[i].Mirror, k.Mirrors[i]) << i;
      EXPECT_EQ(back.Items[i].Matrix, l.Items[i].Matrix) << i;
    }
    EXPECT_EQ(back.Items[0].MeshIndex, 4);
    EXPECT_EQ(back.Items[2].Placement.Rotation, (TQuaternion{{0.5f, 0.5f, 0.5f}, 0.5f}));
    EXPECT_EQ(back.Items[2].Placement.Scale, (TAffineVector{2, 0.5f, 4}));
  }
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

// A placement made from the fields a save stores (as the proxy page makes it, or as a load
// leaves it) comes back to the last bit at every one of a hundred saves and loads, whatever the
// item's kind, mirror, rotation or scale; one that was not (a matrix typed in as a whole, even
// mirrored, sheared or with a row of length 0) moves at most at its first save, and the bytes
// stay the same from then on.
TEST(ProxyBlock, PlacementsStayExactThroughAHundredSaves) {
  const std::vector<std::pair<const char*, TMatrix>> matrices = {
      {"turned about a slanted axis, scaled unevenly",
       Placement(0.731f, {0.3f, 0.9f, -0.2f}, {1.7f, 0.31f, 12.5f}, {4.1f, -2.7f, 0.33f})},
      {"half turn", Placement(3.14159265f, {0, 0.6f, 0.8f}, {1, 1, 1}, {0, 0, 0})},
      {"tiny and huge scales", Placement(2.2f, {1, 1, 1}, {1e-6f, 3e4f, 0.7f}, {1e5f, 0, -1e-3f})},
      {"mirrored", {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}}},
      {"sheared", {{{1, 0.5f, 0, 0}, {0, 1, 0, 0}, {0.25f, 0, 1, 0}, {1, 2, 3, 1}}}},
      {"a row of length 0", {{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, 8, 9, 1}}}},
  };
  const auto sameMatrices = [](const TProxyList& a, const TProxyList& b) {
    if (a.Items.size() != b.Items.size()) return false;
    for (size_t i = 0; i < a.Items.size(); ++i)
      if (std::memcmp(&a.Items[i].Matrix, &b.Items[i].Matrix, sizeof(TMatrix)) != 0) return false;
    return true;
  };
  for (const auto& [title, m] : matrices) {
    for (const bool fromFields : {true, false}) {
      SCOPED_TRACE(std::string(title) + (fromFields ? ", made from fields" : ", typed in"));
      // A plain mirrored item, a spline item, a way point.
      TProxyList list = SampleList();
      list.Items[1].Mirror = 3;
      list.Items[2].ProxyType = ptWayPoint;
      for (TProxyItem& item : list.Items) {
        item.Matrix = m;
        if (fromFields) SetProxyPlacement(item, ProxyPlacementOfMatrix(m));
      }
      for (const TProxyOwnerCase& owner : Owners()) {
        SCOPED_TRACE(owner.Title);
        TProxyList current = list;
        std::vector<uint8_t> first;
        for (int save = 1; save <= 100; ++save) {
          TBinaryWriter w;
          ASSERT_TRUE(WriteProxyBlock(w, current, ProxyBlockLayoutPXI2, nullptr, owner.Owner));
          if (save == 1) first = w.Data();
          ASSERT_EQ(w.Data(), first) << "save " << save;
          TBinaryReader r(w.Data());
          TProxyList back;
          ASSERT_TRUE(ReadProxyBlock(r, back, ProxyBlockLayoutPXI2, nullptr, owner.Owner));
          if (fromFields || save > 1) {
            ASSERT_TRUE(sameMatrices(back, current)) << "save " << save;
          }
          current = back;
        }
        if (fromFields) {
          EXPECT_TRUE(sameMatrices(current, list));
        }
        for (size_t i = 0; i < list.Items.size(); ++i) {
          const TProxyItem& want = list.Items[i];
          const bool spline = want.ProxyType == ptSpline;
          EXPECT_EQ(current.Items[i].ProxyType, spline ? ptSpline : ptNone) << i;
          EXPECT_EQ(current.Items[i].Mirror, want.Mirror) << i;
        }
      }
    }
  }
}

// A program that changed an item's fields in a file is followed, whatever the placement the
// other items keep.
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

// Files of our builds that appended each item's matrix after its fields (layout 1, the mirror
// byte before the matrix in both owners' blocks) read with that exact matrix while it gives the
// fields in front of it; the fields win otherwise, and an item whose extra bytes are no such
// matrix reads as laid out. A save writes the blocks as laid out again, with the same fields.
TEST(ProxyBlock, ReadsTheMatrixOlderBuildsAppended) {
  const TMatrix exact =
      Placement(0.731f, {0.3f, 0.9f, -0.2f}, {1.7f, 0.31f, 12.5f}, {4.1f, -2.7f, 0.33f});
  const TProxyPlacement fields = ProxyPlacementOfMatrix(exact);
  // The fields alone do not give the matrix back to the last bit, which is why it was appended.
  const TMatrix composed = ProxyPlacementMatrix(fields);
  ASSERT_NE(std::memcmp(&exact, &composed, sizeof(TMatrix)), 0);
  TMatrix moved = exact;
  moved[3][0] += 1;
  TMatrix damaged = exact;
  damaged[1][1] = std::numeric_limits<float>::infinity();
  const auto matrixBytes = [](const TMatrix& m, int64_t count) {
    TBytes t;
    for (const auto& row : m)
      for (const float v : row) t.F(v);
    t.B.resize(static_cast<size_t>(count));
    return t.B;
  };
  // One plain item "P" with mirror 2 and the given bytes after the mirror.
  const auto file = [&](const std::vector<uint8_t>& extra) {
    TBytes t;
    t.I32(1).I32(1).S("P").I32(static_cast<int32_t>(51 + extra.size())).I16(-1).I16(3);
    for (const float v : fields.Position) t.F(v);
    for (const float v : fields.Rotation.ImagPart) t.F(v);
    t.F(fields.Rotation.RealPart);
    for (const float v : fields.Scale) t.F(v);
    t.U8(1).U8(0).I32(0).U8(2).Raw(extra.data(), extra.size());
    return t.B;
  };
  struct TCase {
    const char* Title;
    std::vector<uint8_t> Extra;
    bool TakesMatrix;
  };
  const std::vector<TCase> cases = {
      {"the matrix of the fields", matrixBytes(exact, 64), true},
      {"the fields changed since", matrixBytes(moved, 64), false},
      {"a matrix that is no number", matrixBytes(damaged, 64), false},
      {"bytes of another size", matrixBytes(exact, 60), false},
      {"none", {}, false},
  };
  for (const TCase& c : cases) {
    for (const TProxyOwnerCase& owner : Owners()) {
      SCOPED_TRACE(std::string(c.Title) + ", " + owner.Title);
      const std::vector<uint8_t> bytes = file(c.Extra);
      TBinaryReader r(bytes);
      TProxyList back;
      std::string error;
      ASSERT_TRUE(ReadProxyBlock(r, back, ProxyBlockLayoutPXI2, &error, owner.Owner)) << error;
      ASSERT_EQ(back.Items.size(), 1u);
      const TMatrix want = c.TakesMatrix ? exact : composed;
      EXPECT_EQ(std::memcmp(&back.Items[0].Matrix, &want, sizeof(TMatrix)), 0);
      EXPECT_EQ(back.Items[0].MeshIndex, 3);
      EXPECT_EQ(back.Items[0].Mirror, 2);
      // Saved again: the block as laid out, with the same fields.
      TBinaryWriter w;
      ASSERT_TRUE(WriteProxyBlock(w, back, ProxyBlockLayoutPXI2, nullptr, owner.Owner));
      EXPECT_EQ(w.Data(), file({}));
    }
  }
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
  // Offsets in the sample: count 0, lengths 4..15, names 16..23, item 0 size at 24.
  const std::size_t item1 = 24 + 4 + 51;  // size field of the spline item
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
