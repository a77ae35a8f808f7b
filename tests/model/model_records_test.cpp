/*
 * Exercises the mesh records and their copy routines: CopyMeshA has to give a complete and
 * independent copy, and the packed records have to keep fixed byte positions. MakeRichMesh builds
 * a mesh with data in its arrays and Dump turns a mesh into text, so most copy tests compare such
 * texts around a copy or an edit. The kEdits table drives the two independence tests, one for each
 * direction. The tests after them work on face groups, index helpers and raw record bytes
 * directly.
 */
#include "model/model_records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The byte offsets that the native file relies on.
static_assert(offsetof(TPointA, Selected) == 12 && offsetof(TPointA, Bone) == 13);
static_assert(offsetof(TTexturPoint, Selected) == 8);
// Three corners of 4 bytes end at 12, and two layers of three 4-byte texture indices take 24 more,
// so the flag lies at 36. The mask at 37 is unaligned, which needs a packed record.
static_assert(offsetof(TTrigA, TexInd) == 12 && offsetof(TTrigA, Selected) == 36 &&
              offsetof(TTrigA, SmoothGroups) == 37);
static_assert(offsetof(TProxySplineNode, Scale1) == 12 && offsetof(TProxySplineNode, Up) == 36 &&
              offsetof(TProxySplineNode, Bend) == 40);

// Every field of a mesh as text, so two meshes compare deeply in one expectation.
std::string Dump(const TMeshA& m, bool withSelNode = true) {
  // Floats are written with the stream's default six significant digits, so values that agree to
  // that precision give the same text.
  std::ostringstream s;
  s << "mesh " << m.Name << ' ' << m.Visible << ' ' << int(m.MeshType) << ' ' << m.ProxyInd << ' '
    << m.VertexAnim << ' ' << m.MorphName << '\n';
  // An element gets a line of its own, so a surplus or missing point changes the text even if its
  // values are zero. The flag is cast because a one-byte integer could be written as a character.
  for (const TPointA& p : m.Points)
    s << "p " << p.X << ' ' << p.Y << ' ' << p.Z << ' ' << int(p.Selected) << ' ' << p.Bone << '\n';
  for (int l = 0; l < 2; ++l)
    for (const TTexturPoint& t : m.Textr1[l])
      s << "t" << l << ' ' << t.U << ' ' << t.V << ' ' << int(t.Selected) << '\n';
  for (const TFaceA& f : m.FaceG) {
    s << "f " << f.Name << '|' << f.Material << '|' << f.Material2 << '|' << f.Visible << '\n';
    for (const TTrigA& t : f.FgTrig) {
      s << "tri " << t.P0 << ' ' << t.P1 << ' ' << t.P2;
      for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) s << ' ' << t.TexInd[l][c];
      s << ' ' << int(t.Selected) << ' ' << t.SmoothGroups << '\n';
    }
  }
  // An empty slot still gives a line. Within a slot the entries run by point, as the three entries
  // for three points in MakeRichMesh show.
  for (const TVertexBoneWeightAs& slot : m.BoneWeights) {
    s << "w";
    for (const TVertexBoneWeightA& w : slot) s << ' ' << w.BoneID << ':' << w.Weight;
    s << '\n';
  }
  s << "selproxy " << m.Proxies.SelProxy << '\n';
  for (const TProxyItem& it : m.Proxies.Items) {
    s << "proxy " << it.Visible << it.ChildsVisible << ' ' << it.MeshIndex << ' ' << it.Expand
      << ' ' << it.ParentName << '|' << it.Name << '|' << it.MeshName << '|' << it.Text1 << '|'
      << it.Text2 << '|' << it.Text3 << ' ' << int(it.Mirror) << ' ' << int(it.ProxyType) << ' '
      << it.SplineMeshCount << ' ' << int(it.Spare1) << ' ' << int(it.Spare2);
    // CopyMeshA leaves this field to the target, so a comparison of source and copy has to skip
    // it, while a mesh compared with its own earlier text can include it.
    if (withSelNode) s << " sel " << it.SelNode;
    for (const auto& row : it.Matrix)
      for (float v : row) s << ' ' << v;
    for (float v : it.SplineIndent) s << ' ' << v;
    s << '\n';
    for (const TProxySplineNode& n : it.SplineNodes) {
      // Raw bytes cover the whole record, including fields not named here, and show float
      // differences that rounded text would hide.
      std::vector<unsigned char> bytes(sizeof n);
      std::memcpy(bytes.data(), &n, sizeof n);
      s << "node";
      for (unsigned char b : bytes) s << ' ' << int(b);
      s << '\n';
    }
    for (const TWayPointNode& w : it.WayPoints) {
      s << "way " << w.Value << ' ' << int(w.Flag);
      for (const TAffineVector* v : {&w.Position, &w.VectorA, &w.VectorB, &w.VectorC})
        s << ' ' << (*v)[0] << ',' << (*v)[1] << ',' << (*v)[2];
      for (const TWayPointLink& l : w.Links)
        for (uint32_t d : l.Data) s << ' ' << d;
      s << '\n';
    }
  }
  for (const TMAnim& a : m.MAnims) {
    s << "anim\n";
    for (const TMFrame& f : a) {
      s << "frame";
      for (const TAffineVector& v : f) s << ' ' << v[0] << ',' << v[1] << ',' << v[2];
      s << '\n';
    }
  }
  return s.str();
}

// The seed goes into the translation row and the spline nodes, so items built with different seeds
// can be told apart. Seed 10 gives the row (10, 11, 12, 1).
TProxyItem MakeProxy(const std::string& name, float seed) {
  TProxyItem it;
  it.Visible = true;
  it.ChildsVisible = true;
  it.MeshIndex = 3;
  it.Matrix = IdentityHmgMatrix;
  it.Matrix[3] = {seed, seed + 1, seed + 2, 1};
  it.Expand = true;
  it.ParentName = "root";
  it.Name = name;
  it.MeshName = "Box";
  it.Text1 = "a";
  it.Text2 = "b";
  it.Text3 = "c";
  it.Mirror = 2;
  it.ProxyType = ptSpline;
  it.SplineMeshCount = 4;
  it.SplineIndent = {1.5f, 0.25f, 0.5f};
  it.Spare1 = 7;
  it.Spare2 = 9;
  it.SelNode = 5;
  TProxySplineNode node;
  node.Position = TAffineVector{seed, 2, 3};
  node.Scale1 = 1;
  node.Scale2 = 2;
  node.Extra1 = 3;
  node.Rotation = 45;
  node.Up = 4;
  node.Bend = 1;
  it.SplineNodes = {node, node};
  TWayPointNode way;
  way.Value = 11;
  way.Flag = 1;
  way.Position = {1, 2, 3};
  way.VectorA = {4, 5, 6};
  way.VectorB = {7, 8, 9};
  way.VectorC = {10, 11, 12};
  way.Links = {TWayPointLink{{1, 2, 3, 4, 5, 6}}, TWayPointLink{{7, 8, 9, 10, 11, 12}}};
  it.WayPoints = {way, way};
  // The way points now have two links and one link, so a copy that used one length for both would
  // show.
  it.WayPoints[1].Links.pop_back();
  return it;
}

// A mesh that fills every array the copy has to deal with.
TMeshA MakeRichMesh() {
  TMeshA m;
  m.Name = "Hull";
  m.Visible = true;
  m.MeshType = mtProxy;
  m.ProxyInd = 1;
  m.Points = {{0, 0, 0, 1, 2}, {1, 0, 0, 0, 3}, {0, 1, 0, 0, -1}};
  m.Textr1[0] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}};
  m.Textr1[1] = {{0.5f, 0.5f, 0}};
  TFaceA f;
  f.Name = "Group1";
  f.Material = "steel";
  f.Material2 = "lightmap1\r\nrest";
  f.Visible = true;
  TTrigA t;
  t.P0 = 0;
  t.P1 = 1;
  t.P2 = 2;
  t.TexInd[0][0] = 0;
  t.TexInd[0][1] = 1;
  t.TexInd[0][2] = 2;
  // Groups 1 and 32 are the ends of the range and give the mask 0x80000001.
  t.SmoothGroups = SmoothGroupBit(1) | SmoothGroupBit(32);
  f.FgTrig = {t, t};
  m.FaceG = {f, f};
  m.FaceG[1].Name = "Group2";
  // Two slots with an entry for each of the three points: point 1 has bone 2 in the first slot and
  // bone 4 in the second, both at 0.5.
  m.BoneWeights = {{{1, 1.0f}, {2, 0.5f}, {3, 1.0f}}, {{0, 0.0f}, {4, 0.5f}, {0, 0.0f}}};
  m.Proxies.Items = {MakeProxy("A", 10), MakeProxy("B", 20)};
  m.Proxies.SelProxy = 1;
  m.VertexAnim = true;
  m.MorphName = "Legs";
  m.MAnims = {{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{3, 3, 3}, {4, 4, 4}, {5, 5, 5}}}};
  return m;
}

// Edits of a copy that must not reach the source (and the reverse).
struct TEditCase {
  const char* name;
  void (*edit)(TMeshA&);
};

// An edit has to change something that Dump prints without SelNode, or the inequality check in
// EditsOfTheCopyLeaveTheSourceAlone fails. Its indices must exist in MakeRichMesh: Links[1] is
// there on way point 0 but not on way point 1.
const std::vector<TEditCase> kEdits = {
    {"point", [](TMeshA& m) { m.Points[1].X = 99; }},
    {"texture point", [](TMeshA& m) { m.Textr1[1][0].U = 99; }},
    {"triangle", [](TMeshA& m) { m.FaceG[1].FgTrig[0].TexInd[1][2] = 99; }},
    {"face group name", [](TMeshA& m) { m.FaceG[0].Name = "changed"; }},
    {"weight", [](TMeshA& m) { m.BoneWeights[1][1].Weight = 99; }},
    {"proxy matrix", [](TMeshA& m) { m.Proxies.Items[0].Matrix[3][0] = 99; }},
    {"spline node", [](TMeshA& m) { m.Proxies.Items[1].SplineNodes[0].Position.Set(0, 99); }},
    {"way-point link", [](TMeshA& m) { m.Proxies.Items[0].WayPoints[0].Links[1].Data[5] = 99; }},
    {"frame position", [](TMeshA& m) { m.MAnims[0][1][2][1] = 99; }},
    {"frame count", [](TMeshA& m) { m.MAnims[0].emplace_back(); }},
};

TEST(CopyMeshA, CopiesEveryFieldDeeply) {
  const TMeshA src = MakeRichMesh();
  TMeshA dst;
  CopyMeshA(dst, src);
  EXPECT_EQ(Dump(dst, false), Dump(src, false));
}

TEST(CopyMeshA, EditsOfTheCopyLeaveTheSourceAlone) {
  for (const TEditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    TMeshA src = MakeRichMesh();
    const std::string before = Dump(src);
    TMeshA dst;
    CopyMeshA(dst, src);
    c.edit(dst);
    // The first check finds storage shared with the source. The second proves that the edit took
    // effect, since one without effect would pass the first.
    EXPECT_EQ(Dump(src), before);
    EXPECT_NE(Dump(dst, false), Dump(src, false));
  }
}

TEST(CopyMeshA, EditsOfTheSourceLeaveTheCopyAlone) {
  for (const TEditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    TMeshA src = MakeRichMesh();
    TMeshA dst;
    CopyMeshA(dst, src);
    const std::string copied = Dump(dst);
    c.edit(src);
    EXPECT_EQ(Dump(dst), copied);
  }
}

TEST(CopyMeshA, OntoALargerMeshLeavesNoSurplus) {
  TMeshA big = MakeRichMesh();
  big.Points.resize(10);
  big.Textr1[0].resize(10);
  big.FaceG.resize(5);
  big.FaceG[0].FgTrig.resize(20);
  big.BoneWeights.resize(4, TVertexBoneWeightAs(10));
  big.Proxies.Items.resize(6);
  big.MAnims.resize(3);

  // VertexAnim stays false and MAnims empty here, so the three animations of the target have to
  // go.
  TMeshA src;
  src.Name = "small";
  src.Points = {{1, 2, 3, 0, 0}};
  src.FaceG.resize(1);
  src.FaceG[0].FgTrig.resize(1);
  src.BoneWeights = {{{0, 1.0f}}};
  src.Proxies.Items = {MakeProxy("only", 1)};

  CopyMeshA(big, src);
  EXPECT_EQ(Dump(big, false), Dump(src, false));
  // The sizes are checked without Dump as well; Textr1[0], for instance, goes from ten entries to
  // none.
  EXPECT_EQ(big.Points.size(), 1u);
  EXPECT_TRUE(big.Textr1[0].empty());
  EXPECT_EQ(big.FaceG.size(), 1u);
  EXPECT_EQ(big.FaceG[0].FgTrig.size(), 1u);
  EXPECT_EQ(big.BoneWeights.size(), 1u);
  EXPECT_EQ(big.Proxies.Items.size(), 1u);
  EXPECT_TRUE(big.MAnims.empty());
}

TEST(CopyMeshA, DropsAnimationsOfAMeshWithoutVertexAnimation) {
  TMeshA src = MakeRichMesh();
  // The source still holds an animation; the cleared flag alone decides that none arrives.
  src.VertexAnim = false;
  TMeshA dst = MakeRichMesh();  // has animations of its own, which must go as well
  CopyMeshA(dst, src);
  EXPECT_FALSE(dst.VertexAnim);
  EXPECT_TRUE(dst.MAnims.empty());
  EXPECT_EQ(dst.MorphName, "Legs");
}

TEST(CopyMeshA, ProxyItemsKeepTheirSelectedNode) {
  const TMeshA src = MakeRichMesh();  // items with SelNode 5
  TMeshA dst;
  dst.Proxies.Items.resize(1);
  dst.Proxies.Items[0].SelNode = 8;
  CopyMeshA(dst, src);
  ASSERT_EQ(dst.Proxies.Items.size(), 2u);
  EXPECT_EQ(dst.Proxies.Items[0].SelNode, 8);  // existing item keeps its own
  EXPECT_EQ(dst.Proxies.Items[1].SelNode, 0);  // added item starts at 0
  EXPECT_EQ(Dump(dst, false), Dump(src, false));
}

TEST(CopyMeshA, WayPointsKeepTheirNodesAndLinks) {
  const TMeshA src = MakeRichMesh();
  TMeshA dst;
  CopyMeshA(dst, src);
  const TWayPointNodes& a = src.Proxies.Items[0].WayPoints;
  const TWayPointNodes& b = dst.Proxies.Items[0].WayPoints;
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(b[i].Links.size(), a[i].Links.size());
    for (size_t k = 0; k < a[i].Links.size(); ++k)
      EXPECT_EQ(b[i].Links[k].Data, a[i].Links[k].Data);
  }
  // These counts come from MakeProxy. The loop alone would also pass if both sides had no links.
  EXPECT_EQ(b[0].Links.size(), 2u);
  EXPECT_EQ(b[1].Links.size(), 1u);
}

// Source and target are one object, so a copy that cleared its target first would lose the data.
// The full text is compared, because SelNode must stay too.
TEST(CopyMeshA, CopyOntoItselfChangesNothing) {
  TMeshA m = MakeRichMesh();
  const std::string before = Dump(m);
  CopyMeshA(m, m);
  EXPECT_EQ(Dump(m), before);
}

TEST(CopyMeshA, SwapThroughATemporaryRecord) {
  // The mesh editor's move up and move down.
  TMeshAs meshes = {MakeRichMesh(), TMeshA{}};
  meshes[1].Name = "second";
  meshes[1].Points = {{5, 5, 5, 0, 0}};
  const std::string first = Dump(meshes[0], false), second = Dump(meshes[1], false);
  TMeshA tmp;
  // The temporary must take the first mesh before that is overwritten. The next step puts a nearly
  // empty mesh over a full one and the last does the reverse, so arrays both shrink and grow.
  CopyMeshA(tmp, meshes[0]);
  CopyMeshA(meshes[0], meshes[1]);
  CopyMeshA(meshes[1], tmp);
  EXPECT_EQ(Dump(meshes[0], false), second);
  EXPECT_EQ(Dump(meshes[1], false), first);
}

TEST(CopyFaceA, ReplacesTheWholeFaceGroup) {
  TFaceA src;
  src.Name = "g";
  src.Material = "m";
  src.Material2 = "m2";
  src.Visible = true;
  src.FgTrig.resize(2);
  src.FgTrig[1].P2 = 7;
  TFaceA dst;
  dst.Name = "old";
  dst.Visible = false;
  dst.FgTrig.resize(9);
  CopyFaceA(dst, src);
  EXPECT_EQ(dst.Name, "g");
  EXPECT_EQ(dst.Material, "m");
  EXPECT_EQ(dst.Material2, "m2");
  EXPECT_TRUE(dst.Visible);
  ASSERT_EQ(dst.FgTrig.size(), 2u);
  // The braces make a temporary copy, because EXPECT_EQ binds references and a field of a packed
  // record may be unaligned.
  EXPECT_EQ(int32_t{dst.FgTrig[1].P2}, 7);
  dst.FgTrig[1].P2 = 8;
  EXPECT_EQ(int32_t{src.FgTrig[1].P2}, 7);
}

// The first argument is the shared index, the next three are the corners. The match goes to the
// front and the other two keep their order: 7 in (5, 7, 9) gives (7, 5, 9), not the rotation (7,
// 9, 5). Without a match the third corner leads, so the result need not start with the index asked
// for.
TEST(PutSharedIndexFirst, PutsTheSharedCornerFirst) {
  struct Case {
    int32_t a, b, c, d;
    int32_t r1, r2, r3;
  };
  const std::vector<Case> cases = {
      {5, 5, 7, 9, 5, 7, 9},  // first corner
      {7, 5, 7, 9, 7, 5, 9},  // second corner
      {9, 5, 7, 9, 9, 5, 7},  // third corner
      {1, 5, 7, 9, 9, 5, 7},  // no corner: as the third
      {5, 5, 5, 9, 5, 5, 9},  // degenerate: the first match wins
  };
  for (const Case& c : cases) {
    int32_t r1 = -1, r2 = -1, r3 = -1;
    PutSharedIndexFirst(c.a, c.b, c.c, c.d, r1, r2, r3);
    EXPECT_EQ((std::vector<int32_t>{r1, r2, r3}), (std::vector<int32_t>{c.r1, c.r2, c.r3}))
        << "A = " << c.a;
  }
}

TEST(TTrigA, TextureIndicesAreLayerMajor) {
  TTrigA t;
  // The values 0, 1, 2, 10, 11 and 12 all differ, so a value identifies its layer and corner.
  for (int l = 0; l < 2; ++l)
    for (int c = 0; c < 3; ++c) t.TexInd[l][c] = 10 * l + c;
  unsigned char bytes[sizeof(TTrigA)];
  std::memcpy(bytes, &t, sizeof t);
  for (int l = 0; l < 2; ++l)
    for (int c = 0; c < 3; ++c) {
      int32_t stored;
      // The indices start at byte 12 and a layer takes three of them, so layer 1, corner 2 lies at
      // 12 + 4 * 5 = 32.
      std::memcpy(&stored, bytes + 12 + 4 * (3 * l + c), 4);
      EXPECT_EQ(stored, 10 * l + c) << "layer " << l << " corner " << c;
    }
}

TEST(TTrigA, CornersByNumber) {
  TTrigA t;
  t.P0 = 4;
  t.P1 = 5;
  t.P2 = 6;
  EXPECT_EQ(t.Corner(0), 4);
  EXPECT_EQ(t.Corner(1), 5);
  EXPECT_EQ(t.Corner(2), 6);
  EXPECT_EQ(t.Corner(3), -1);
  t.SetCorner(2, 9);
  t.SetCorner(3, 1);  // ignored
  EXPECT_EQ(int32_t{t.P2}, 9);
  // P0 would be 1 if corner 3 had wrapped round to the first.
  EXPECT_EQ(int32_t{t.P0}, 4);
}

TEST(TTrigA, SmoothingBitGMeansGroupGPlusOne) {
  struct Case {
    int group;
    uint32_t bit;
  };
  // Group g uses bit g - 1. Numbers outside 1 to 32 have to give an empty mask without a shift,
  // because shifting a 32-bit value by -1 or by 32 is undefined in C++.
  for (const Case& c : std::vector<Case>{
           {1, 0x1u}, {2, 0x2u}, {3, 0x4u}, {32, 0x80000000u}, {0, 0}, {33, 0}, {-1, 0}}) {
    EXPECT_EQ(SmoothGroupBit(c.group), c.bit) << c.group;
    TTrigA t;
    t.SmoothGroups = c.bit;
    EXPECT_EQ(t.InSmoothGroup(c.group), c.bit != 0) << c.group;
  }
  TTrigA flat;
  for (int g = 1; g <= 32; ++g) EXPECT_FALSE(flat.InSmoothGroup(g));
}

TEST(PackedRecords, AnyNonzeroFlagByteReadsAsTrue) {
  // Files may hold any value in a flag byte; reading records as raw bytes must keep it defined.
  TPointA p;
  unsigned char bytes[sizeof p] = {};
  // A bool holding the byte 2 would be undefined to read, so the truth value is asked of
  // IsSelected and not taken from the byte as a bool.
  bytes[offsetof(TPointA, Selected)] = 2;
  std::memcpy(&p, bytes, sizeof p);
  EXPECT_TRUE(p.IsSelected());

  TTrigA t;
  unsigned char tb[sizeof t] = {};
  tb[offsetof(TTrigA, Selected)] = 0xFF;
  std::memcpy(&t, tb, sizeof t);
  EXPECT_TRUE(t.IsSelected());

  TProxySplineNode n;
  unsigned char nb[sizeof n] = {};
  nb[offsetof(TProxySplineNode, Bend)] = 7;
  std::memcpy(&n, nb, sizeof n);
  EXPECT_TRUE(n.IsBend());
}

TEST(PackedRecords, ArraysAreContiguousWithoutGaps) {
  // A point takes 15 bytes: 12 for the coordinates, one for the flag and two for the bone.
  std::vector<TPointA> pts(3);
  pts[2].Bone = -2;
  pts[1].SetPosition({1, 2, 3});
  ASSERT_EQ(reinterpret_cast<const char*>(&pts[2]) - reinterpret_cast<const char*>(&pts[0]), 30);
  std::vector<unsigned char> bytes(pts.size() * sizeof(TPointA));
  std::memcpy(bytes.data(), pts.data(), bytes.size());
  int16_t bone;
  // Byte 43: two whole records, then offset 13 of the third.
  std::memcpy(&bone, bytes.data() + 2 * 15 + 13, 2);
  EXPECT_EQ(bone, -2);
  float y;
  // Byte 19: one whole record, then past the 4-byte X.
  std::memcpy(&y, bytes.data() + 15 + 4, 4);
  EXPECT_EQ(y, 2.0f);
  EXPECT_EQ(pts[1].Position(), (TAffineVector{1, 2, 3}));
}

TEST(ZeroRecords, AreValidAndEmpty) {
  // A const object may be declared without an initializer only if its class sets the members
  // itself, so this line also needs the record to have defaults.
  const TMeshA m;
  EXPECT_TRUE(m.Name.empty() && m.Points.empty() && m.FaceG.empty() && m.BoneWeights.empty());
  EXPECT_TRUE(m.Textr1[0].empty() && m.Textr1[1].empty() && m.Proxies.Items.empty());
  EXPECT_EQ(m.MeshType, mtMesh);
  EXPECT_FALSE(m.Visible || m.VertexAnim);
  const TProxyItem it;
  EXPECT_EQ(it.ProxyType, ptNone);
  EXPECT_EQ(it.SelNode, 0);
  const TPointA p;
  EXPECT_EQ(int16_t{p.Bone}, 0);
}

}  // namespace
