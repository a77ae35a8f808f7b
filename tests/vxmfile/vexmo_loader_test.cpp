// The stand-alone codec: every chunk kind written and read back, the walk's rules, the older
// layouts it reads, and damaged or cut files.

#include "vxmfile/vexmo_loader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <functional>

#include "../hand_bytes.h"
#include "../test_paths.h"
#include "engine/vector_geometry.h"
#include "model/placement_matrices.h"
#include "vexmo_fixtures.h"
#include "vxmfile/chunk_io.h"

using namespace vexmofixtures;
namespace VT = VexmoTypes;

namespace {

using TChunkBody = std::function<void(TBinaryWriter&)>;

// A file of the given top-level chunks (each writes its own header).
std::vector<uint8_t> FileOf(const std::vector<TChunkBody>& chunks, int32_t count = -1) {
  TBinaryWriter w;
  w.WriteChars("Vexmo3D1");
  const int64_t start = BeginChunk(w, "VXM1", 2);
  for (const TChunkBody& c : chunks) c(w);
  EndChunk(w, start, count < 0 ? static_cast<int32_t>(chunks.size()) : count);
  return w.Take();
}

TChunkBody Chunk(const char* tag, int32_t third, const TChunkBody& body) {
  return [=](TBinaryWriter& w) { WriteChunk(w, tag, third, body); };
}

std::vector<bool> Flags(const TVexmoData& d) {
  return {d.isINF1, d.isPHS1, d.isMAL1, d.isSKL1, d.isANS1, d.isCLL1,         d.isMSL1,
          d.isPXL1, d.isMAN1, d.isMMD1, d.isLGS1, d.isIMG1, d.isUnknownBlocks};
}

void SetFlags(TVexmoData& d, const std::vector<bool>& f) {
  bool* flags[] = {&d.isINF1, &d.isPHS1, &d.isMAL1,         &d.isSKL1, &d.isANS1,
                   &d.isCLL1, &d.isMSL1, &d.isPXL1,         &d.isMAN1, &d.isMMD1,
                   &d.isLGS1, &d.isIMG1, &d.isUnknownBlocks};
  for (size_t i = 0; i < f.size(); ++i) *flags[i] = f[i];
}

// A small mesh record: one face group of one triangle over three points.
VT::TVXMMesh Triangle(const std::string& name) {
  VT::TVXMMesh m;
  m.Name = name;
  m.Visible = true;
  m.Points.resize(3);
  m.Points[1].X = 1;
  m.Points[2].Y = 1;
  m.Normals = {{0, 0, 1}};
  m.Textures = {VT::TVXMTexturPoints(3)};
  VT::TVXMFaceGr g;
  g.Name = "G";
  g.Materials = {"M"};
  VT::TVXMTrig t;
  t.P[1] = t.T1[1] = 1;
  t.P[2] = t.T1[2] = 2;
  g.Trigs = {t};
  m.FaceGroups = {g};
  return m;
}

}  // namespace

TEST(VexmoLoader, EveryChunkKindTravelsThroughTheFile) {
  const TVexmoData a = FullRecord();
  const std::vector<uint8_t> bytes = Bytes(a);
  ASSERT_FALSE(bytes.empty());
  bool ok = false;
  const TVexmoData b = Read(bytes, &ok);
  ASSERT_TRUE(ok) << b.ErrorText;
  // The only messages are those of the chunks kept raw.
  EXPECT_EQ(b.ErrorText,
            "VXM1. Unknown block is vxm-file. Signature: 'SCN1'.\r\n"
            "VXM1. Unknown block is vxm-file. Signature: 'TXTL'.\r\n");
  EXPECT_EQ(Flags(b), std::vector<bool>(13, true));
  // What was read writes the same file again.
  EXPECT_EQ(Bytes(b), bytes);

  EXPECT_EQ(b.Info, a.Info);
  ASSERT_EQ(b.LightSchemes.size(), 2u);
  EXPECT_EQ(b.LightSchemes[1].Name, "Second");
  ASSERT_EQ(b.Physic.Bodys.size(), 2u);
  EXPECT_EQ(b.Physic.Bodys[1].Name, "Body2");
  ASSERT_EQ(b.Physic.Geoms.size(), a.Physic.Geoms.size());
  EXPECT_EQ(b.Physic.Geoms[0].MeshLinks, a.Physic.Geoms[0].MeshLinks);
  ASSERT_EQ(b.Materials.Items.size(), 3u);
  EXPECT_EQ(b.Materials.Items[0].TextureFile, "wood.bmp");
  EXPECT_EQ(b.Materials.Items[1].Texture2, "LightMap1");
  EXPECT_EQ(b.Materials.Items[2].Props, a.Materials.Items[2].Props);
  ASSERT_EQ(b.Skeletons.size(), 1u);
  ASSERT_EQ(b.Skeletons[0].Bones.size(), 3u);
  EXPECT_EQ(b.Skeletons[0].Bones[2].ParentID, 1);
  ASSERT_EQ(b.SkelAnimations.size(), 2u);
  EXPECT_EQ(b.SkelAnimations[1].Name, "Run");
  EXPECT_EQ(b.SkelAnimations[1].Frames, a.SkelAnimations[1].Frames);
  ASSERT_EQ(b.SkelColliders.size(), 2u);
  EXPECT_EQ(b.SkelColliders[0].Colliders[0].Scale, (TAffineVector{2, 3, 4}));
  EXPECT_EQ(b.MorphCollections.size(), 3u);
  ASSERT_EQ(b.MeshAnims.size(), 2u);
  EXPECT_EQ(b.MeshAnims[1].Anims, a.MeshAnims[1].Anims);
  ASSERT_EQ(b.Meshs.size(), a.Meshs.size());
  const VT::TVXMMesh& skin = b.Meshs[0];
  EXPECT_EQ(skin.Textures.size(), 2u);
  EXPECT_EQ(skin.BoneWeights.size(), skin.Points.size());
  EXPECT_EQ(skin.BoneWeights[4].size(), 2u);
  EXPECT_EQ(skin.FaceGroups[1].Materials, (std::vector<std::string>{"Mat1", "LightMap1"}));
  EXPECT_EQ(uint32_t{skin.FaceGroups[0].Trigs[1].SmoothGroups},
            uint32_t{a.Meshs[0].FaceGroups[0].Trigs[1].SmoothGroups});
  const VT::TProxyList& fence = b.Meshs[2].Proxies;
  ASSERT_EQ(fence.Items.size(), 2u);
  EXPECT_EQ(fence.Items[0].SplineTail, 1);  // the plain copy's mirror axis
  EXPECT_EQ(fence.Items[1].ParentName, "Left");
  EXPECT_EQ(fence.Items[1].ProxyType, 1);
  ASSERT_EQ(fence.Items[1].SplineNodes.size(), 3u);
  EXPECT_EQ(
      std::memcmp(fence.Items[1].SplineNodes.data(), a.Meshs[2].Proxies.Items[1].SplineNodes.data(),
                  3 * sizeof(TProxySplineNode)),
      0);
  ASSERT_EQ(b.Meshs[1].Proxies.Items.size(), 1u);
  EXPECT_EQ(b.Meshs[1].Proxies.Items[0].Name, "Left");
  EXPECT_EQ(b.Meshs[1].Proxies.Items[0].Matrix, a.Meshs[1].Proxies.Items[0].Matrix);
  // A list of plain copies without a mirror travels in the older layout, one with a spline in
  // the current one.
  const auto pxl = std::find(b.Log.begin(), b.Log.end(), "  PXL1");
  ASSERT_GE(std::distance(pxl, b.Log.end()), 3);
  EXPECT_EQ(std::vector<std::string>(pxl + 1, pxl + 3),
            (std::vector<std::string>{"    PXI1", "    PXI2"}));
  EXPECT_EQ(b.ScreenShot.Ext, ".jpg");
  EXPECT_EQ(b.ScreenShot.Data, a.ScreenShot.Data);
  ASSERT_EQ(b.UnknownBlocks.size(), 2u);
  EXPECT_EQ(b.UnknownBlocks[0].Third, 2);
  EXPECT_EQ(b.UnknownBlocks[1].Data, (VT::TBytes{9}));
}

// The writer writes a chunk only when its flag is set; the reader sets exactly the flags of the
// chunks it read.
TEST(VexmoLoader, WritesExactlyTheFlaggedChunks) {
  // Flag order: INF1 PHS1 MAL1 SKL1 ANS1 CLL1 MSL1 PXL1 MAN1 MMD1 LGS1 IMG1 unknown.
  const std::vector<std::vector<bool>> cases = {
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
  };
  const TVexmoData full = FullRecord();
  for (const std::vector<bool>& flags : cases) {
    TVexmoData a = full;
    SetFlags(a, flags);
    const TVexmoData b = Read(Bytes(a));
    EXPECT_EQ(Flags(b), flags) << b.ErrorText;
  }
}

TEST(VexmoLoader, SignatureContainerAndEmptyFile) {
  std::vector<uint8_t> upper = FileOf({});
  std::memcpy(upper.data(), "VEXMO3D1", 8);
  bool ok = false;
  TVexmoData d = Read(upper, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(d.Log, (VT::TStrArray{"VXM1"}));
  EXPECT_EQ(Flags(d), std::vector<bool>(13, false));

  std::vector<uint8_t> digit2 = FileOf({});
  digit2[11] = '2';
  d = Read(digit2, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(d.ErrorText,
            "VXM1. Wrong version of *.VXM file loader: 'VXM2' .Download a new version of loader "
            "from Vexmo3D site.\r\n");

  std::vector<uint8_t> other = FileOf({});
  std::memcpy(other.data(), "Vexmo3D0", 8);
  d = Read(other, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(d.ErrorText,
            "VXM1. Not valid *.VXM file. Current signature: Vexmo3D0 . Needed: Vexmo3D1\r\n");
}

TEST(VexmoLoader, UnknownChunksAreKeptAndWrittenAfterThePicture) {
  const auto raw = [](const char* tag, int32_t third) {
    return Chunk(tag, third, [](TBinaryWriter& w) { w.WriteChars("abc"); });
  };
  TVexmoData d = Read(FileOf({raw("SCN1", 4), raw("TXTL", 1), raw("SHDL", 0)}));
  EXPECT_EQ(d.Log,
            (VT::TStrArray{"VXM1", "  SCN1 - Unknown", "  TXTL - Unknown", "  SHDL - Unknown"}));
  ASSERT_EQ(d.UnknownBlocks.size(), 3u);
  EXPECT_EQ(d.UnknownBlocks[0].Tag, Tag("SCN1"));
  EXPECT_EQ(d.UnknownBlocks[0].Third, 4);
  EXPECT_NE(d.ErrorText.find("VXM1. Unknown block is vxm-file. Signature: 'SCN1'."),
            std::string::npos);
  d.Info = "i";
  d.isINF1 = true;
  d.ScreenShot = {0, ".bmp", {1, 2}};
  d.isIMG1 = true;
  const TVexmoData b = Read(Bytes(d));
  EXPECT_EQ(b.Log, (VT::TStrArray{"VXM1", "  INF1", "  IMG1", "  SCN1 - Unknown",
                                  "  TXTL - Unknown", "  SHDL - Unknown"}));
}

TEST(VexmoLoader, SkeletonAfterMeshesIsSkippedWithItsAnimationsAndColliders) {
  const TVexmoData a = FullRecord();
  // The meshes first, then the skeleton chunks of the full file.
  TVexmoData meshesOnly = a;
  SetFlags(meshesOnly, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
  TVexmoData skeletonOnly = a;
  SetFlags(skeletonOnly, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
  const std::vector<uint8_t> m = Bytes(meshesOnly);
  const std::vector<uint8_t> s = Bytes(skeletonOnly);
  std::vector<uint8_t> bytes(m.begin(), m.end());
  bytes.insert(bytes.end(), s.begin() + 20, s.end());
  const int32_t count = 4;
  std::memcpy(bytes.data() + 16, &count, 4);
  const int32_t size = static_cast<int32_t>(bytes.size()) - 20;
  std::memcpy(bytes.data() + 12, &size, 4);
  bool ok = false;
  const TVexmoData d = Read(bytes, &ok);
  EXPECT_TRUE(ok) << d.ErrorText;
  EXPECT_TRUE(d.isMSL1);
  EXPECT_FALSE(d.isSKL1 || d.isANS1 || d.isCLL1);
  EXPECT_EQ(d.Log.back(), "  CLL1");
  EXPECT_EQ(d.Log[d.Log.size() - 2], "  ANS1");
}

TEST(VexmoLoader, ProxyListOfAMissingMeshIsReportedAndTheNextIsRead) {
  TVexmoData a;
  ClearVexmoData(a);
  a.Meshs = {Triangle("A"), Triangle("B"), Triangle("C")};
  a.isMSL1 = true;
  const auto pxl = Chunk("PXL1", 2, [&](TBinaryWriter& w) {
    WriteChunk(w, "PXI2", 5, [](TBinaryWriter& ww) { ww.WriteInt32(0); });
    WriteChunk(w, "PXI1", 1, [](TBinaryWriter& ww) { ww.WriteInt32(0); });
  });
  std::vector<uint8_t> meshes = Bytes(a);
  const std::vector<uint8_t> extra = FileOf({pxl});
  meshes.insert(meshes.end(), extra.begin() + 20, extra.end());
  const int32_t count = 2;
  std::memcpy(meshes.data() + 16, &count, 4);
  const TVexmoData d = Read(meshes);
  EXPECT_NE(d.ErrorText.find("PRX2. Wrong mesh index in proxy: 5. Must be: [0..2]."),
            std::string::npos);
  EXPECT_TRUE(d.isPXL1);
  EXPECT_EQ(d.Log.back(), "    PXI1");
}

// Proxy placements, of plain lists and of the fuzz finding that moved them at every save, come
// back to the last bit after one save and after two, and the second save writes the same bytes.
TEST(VexmoLoader, ProxyPlacementsKeepEveryBitThroughSaves) {
  TVexmoData plain;
  ClearVexmoData(plain);
  plain.Meshs = {Triangle("A")};
  plain.isMSL1 = plain.isPXL1 = true;
  for (int k = 0; k < 8; ++k) {
    VT::TProxyItem& p = plain.Meshs[0].Proxies.Items.emplace_back();
    p.Name = "P" + std::to_string(k);
    p.Matrix = CreateRotationMatrix(TAffineVector{0.2f * k, 1, -0.5f}, 0.37f + 0.61f * k);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) p.Matrix[r][c] *= 0.5f + 0.77f * static_cast<float>(r + k);
    p.Matrix[3] = {1.1f * k, -3.3f, 0.07f * k, 1};
    // Placed from the fields a save stores, as the model's proxy page places items.
    p.Placement = ProxyPlacementOfMatrix(p.Matrix);
    p.Matrix = ProxyPlacementMatrix(p.Placement);
  }
  struct TCase {
    const char* Title;
    std::vector<uint8_t> File;
  };
  const std::vector<TCase> cases = {
      {"plain list turned and scaled", Bytes(plain)},
      {"fuzz finding", ReadFileBytes(TestSourceDir() +
                                     "/tools/fuzz/regressions/vxd/vexmo_data_roundtrip_crash.bin")},
  };
  const TVexmoData fromPlain = Read(cases[0].File);
  for (size_t i = 0; i < plain.Meshs[0].Proxies.Items.size(); ++i)
    EXPECT_EQ(std::memcmp(&fromPlain.Meshs[0].Proxies.Items[i].Matrix,
                          &plain.Meshs[0].Proxies.Items[i].Matrix, sizeof(TMatrix)),
              0)
        << "item " << i;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    bool ok = false;
    const TVexmoData first = Read(c.File, &ok);
    ASSERT_TRUE(ok) << first.ErrorText;
    std::vector<uint8_t> saved = Bytes(first);
    for (int save = 1; save <= 2; ++save) {
      SCOPED_TRACE(save);
      const TVexmoData back = Read(saved, &ok);
      ASSERT_TRUE(ok) << back.ErrorText;
      ASSERT_EQ(back.Meshs.size(), first.Meshs.size());
      size_t items = 0;
      for (size_t m = 0; m < first.Meshs.size(); ++m) {
        const auto& want = first.Meshs[m].Proxies.Items;
        const auto& got = back.Meshs[m].Proxies.Items;
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i, ++items)
          EXPECT_EQ(std::memcmp(&got[i].Matrix, &want[i].Matrix, sizeof(TMatrix)), 0)
              << "mesh " << m << " item " << i;
      }
      EXPECT_GT(items, 0u);
      const std::vector<uint8_t> again = Bytes(back);
      EXPECT_EQ(again, saved);
      saved = again;
    }
  }
}

// The proxy chunks as the codec lays them out, written field by field from its tables: a list of
// plain copies without a mirror in PXI1; a list with a mirrored copy, a spline or a way point in
// PXI2, whose items carry their record size, their spline block size and, last, their mirror
// axis, which also ends a spline block.
TEST(VexmoLoader, ProxyChunksAsLaidOut) {
  TVexmoData d;
  ClearVexmoData(d);
  d.Meshs.resize(3);
  d.isPXL1 = true;  // no MSL1: the file holds the proxy lists only
  VT::TProxyItem left;
  left.Name = "L";
  left.Visible = 1;
  left.MeshIndex = 1;
  left.Matrix = IdentityHmgMatrix;
  left.Matrix[3] = {2, -1, 0.5f, 1};
  VT::TProxyItem turned = left;
  turned.Name = "Tu";
  turned.ParentName = "l";
  turned.Expand = 1;
  turned.MeshIndex = -1;
  // A half turn about X, scaled by 3 along X.
  turned.Matrix = {{{3, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};
  d.Meshs[0].Proxies.Items = {left, turned};
  VT::TProxyItem mirrored = left;
  mirrored.Name = "M";
  mirrored.SplineTail = 3;
  d.Meshs[1].Proxies.Items = {mirrored};
  VT::TProxyItem rail = left;
  rail.Name = "R";
  rail.ProxyType = 1;
  rail.SplineTail = 6;
  rail.SplineMeshCount = 3;
  rail.SplineIndent = 1.5f;
  rail.SplineParams = {std::bit_cast<uint32_t>(0.25f), std::bit_cast<uint32_t>(2.0f)};
  rail.SplineParam3 = 1;
  TProxySplineNode node;
  node.Position = TAffineVector{1, 2, 3};
  node.Scale1 = 1.5f;
  node.Rotation = 45;
  node.Up = 2;
  node.Bend = 1;
  rail.SplineNodes = {node, node};
  VT::TProxyItem way = left;
  way.Name = "W";
  way.ParentName = "R";
  way.ProxyType = 2;
  way.SplineTail = 4;
  d.Meshs[2].Proxies.Items = {rail, way};

  THandBytes node41;
  node41.F(1).F(2).F(3).F(1.5f).F(0).F(0).F(45).F(0).F(0).I32(2).U8(1);
  ASSERT_EQ(node41.B.size(), 41u);
  // Position, rotation quaternion (x, y, z, w), scale, visible, expand.
  const auto placeL = [](THandBytes& t) {
    t.F(2).F(-1).F(0.5f).F(0).F(0).F(0).F(1).F(1).F(1).F(1).U8(1).U8(0);
  };
  THandBytes pxi1;
  pxi1.I32(2).I32(1).I32(2).S("LTu");
  pxi1.I16(-1).I16(1).I16(-1).I16(-1).I16(-1).I16(0);
  placeL(pxi1);
  pxi1.I16(0).I16(-1).I16(-1).I16(-1).I16(-1).I16(0);
  pxi1.F(0).F(0).F(0).F(1).F(0).F(0).F(0).F(3).F(1).F(1).U8(1).U8(1);
  THandBytes spline;
  spline.I32(3).F(1.5f).F(0.25f).F(2).I32(1).I32(2).I32(41);
  spline.Raw(node41.B.data(), 41).Raw(node41.B.data(), 41).U8(6);
  THandBytes pxi2m;
  pxi2m.I32(1).I32(1).S("M");
  pxi2m.I32(51).I16(-1).I16(1);
  placeL(pxi2m);
  pxi2m.I32(0).U8(3);
  THandBytes pxi2;
  pxi2.I32(2).I32(1).I32(1).S("RW");
  pxi2.I32(51 + static_cast<int32_t>(spline.B.size())).I16(-1).I16(1);
  placeL(pxi2);
  pxi2.I32(static_cast<int32_t>(spline.B.size())).Raw(spline).U8(6);
  pxi2.I32(51).I16(0).I16(1);
  placeL(pxi2);
  pxi2.I32(0).U8(4);
  // Chunks: tag, payload size, third field, payload.
  THandBytes lists;
  lists.Chunk("PXI1", 0, pxi1.B).Chunk("PXI2", 1, pxi2m.B).Chunk("PXI2", 2, pxi2.B);
  THandBytes pxl1;
  pxl1.Chunk("PXL1", 3, lists.B);
  THandBytes file;
  file.S("Vexmo3D1").Chunk("VXM1", 1, pxl1.B);
  EXPECT_EQ(Bytes(d), file.B);

  // With the meshes, whose chunk comes first, the file ends with the same proxy chunks.
  for (size_t m = 0; m < d.Meshs.size(); ++m) {
    VT::TProxyList proxies = std::move(d.Meshs[m].Proxies);
    d.Meshs[m] = Triangle("M" + std::to_string(m));
    d.Meshs[m].Proxies = std::move(proxies);
  }
  d.isMSL1 = true;
  const std::vector<uint8_t> withMeshes = Bytes(d);
  ASSERT_GT(withMeshes.size(), pxl1.B.size());
  EXPECT_TRUE(std::equal(pxl1.B.begin(), pxl1.B.end(),
                         withMeshes.end() - static_cast<std::ptrdiff_t>(pxl1.B.size())));
  bool ok = false;
  const TVexmoData back = Read(withMeshes, &ok);
  ASSERT_TRUE(ok) << back.ErrorText;
  EXPECT_EQ(std::vector<std::string>(back.Log.end() - 4, back.Log.end()),
            (std::vector<std::string>{"  PXL1", "    PXI1", "    PXI2", "    PXI2"}));
  const auto& plain = back.Meshs[0].Proxies.Items;
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[1].ParentName, "L");
  EXPECT_EQ(plain[1].Matrix, turned.Matrix);
  EXPECT_EQ(plain[0].SplineTail, 0);
  ASSERT_EQ(back.Meshs[1].Proxies.Items.size(), 1u);
  EXPECT_EQ(back.Meshs[1].Proxies.Items[0].SplineTail, 3);
  EXPECT_EQ(back.Meshs[1].Proxies.Items[0].ProxyType, 0);
  const auto& splined = back.Meshs[2].Proxies.Items;
  ASSERT_EQ(splined.size(), 2u);
  EXPECT_EQ(splined[0].ProxyType, 1);
  EXPECT_EQ(splined[0].SplineTail, 6);
  EXPECT_EQ(splined[0].SplineParams, rail.SplineParams);
  ASSERT_EQ(splined[0].SplineNodes.size(), 2u);
  EXPECT_EQ(std::memcmp(&splined[0].SplineNodes[1], &node, 41), 0);
  EXPECT_EQ(splined[1].ProxyType, 0);
  EXPECT_EQ(splined[1].SplineTail, 4);
  EXPECT_EQ(splined[1].ParentName, "R");
  EXPECT_EQ(Bytes(back), withMeshes);
}

// A hundred saves and loads, in memory and through files, leave every proxy placement as it was
// to the last bit: plain, mirrored, along a spline, way points, turned and scaled.
TEST(VexmoLoader, ProxyPlacementsStayExactThroughAHundredSaves) {
  TVexmoData a;
  ClearVexmoData(a);
  a.Meshs = {Triangle("A"), Triangle("B")};
  a.isMSL1 = a.isPXL1 = true;
  for (size_t m = 0; m < 2; ++m) {
    for (int k = 0; k < 6; ++k) {
      VT::TProxyItem& p = a.Meshs[m].Proxies.Items.emplace_back();
      p.Name = "P" + std::to_string(k);
      p.Visible = 1;
      // Mesh 0: plain copies only (PXI2 for the mirrors); mesh 1: one of each kind.
      p.ProxyType = m == 0 ? 0 : static_cast<uint8_t>(k % 3);
      p.SplineTail = static_cast<uint8_t>(k % 4);  // the mirror axis
      if (p.ProxyType == 1) p.SplineNodes.resize(2);
      TProxyPlacement f;
      f.Position = {1.1f * static_cast<float>(k), -3.3f, 0.07f};
      f.Rotation = QuaternionFromAngleAxis(0.37f + 0.61f * static_cast<float>(k),
                                           {0.2f * static_cast<float>(k), 1, -0.5f});
      f.Scale = {0.5f + 0.77f * static_cast<float>(k), 1.3f, k == 3 ? -2.0f : 0.9f};
      p.Placement = f;
      p.Matrix = ProxyPlacementMatrix(f);
    }
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = QDir(dir.path()).filePath("exchange.vxm").toStdString();
  const std::vector<uint8_t> first = Bytes(a);
  for (const bool throughFiles : {false, true}) {
    SCOPED_TRACE(throughFiles ? "through files" : "in memory");
    TVexmoData current = a;
    for (int save = 1; save <= 100; ++save) {
      TVexmoData back;
      if (throughFiles) {
        ASSERT_TRUE(SaveVexmoDataToFile(path, current));
        ASSERT_EQ(ReadFileBytes(path), first) << "save " << save;
        ASSERT_TRUE(LoadVexmoDataFromFile(path, back)) << back.ErrorText;
      } else {
        const std::vector<uint8_t> bytes = Bytes(current);
        ASSERT_EQ(bytes, first) << "save " << save;
        bool ok = false;
        back = Read(bytes, &ok);
        ASSERT_TRUE(ok) << back.ErrorText;
      }
      for (size_t m = 0; m < 2; ++m) {
        const auto& got = back.Meshs[m].Proxies.Items;
        const auto& want = a.Meshs[m].Proxies.Items;
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
          ASSERT_EQ(std::memcmp(&got[i].Matrix, &want[i].Matrix, sizeof(TMatrix)), 0)
              << "save " << save << " mesh " << m << " item " << i;
          EXPECT_EQ(got[i].SplineTail, want[i].SplineTail);
        }
      }
      current = std::move(back);
    }
  }
}

TEST(VexmoLoader, StoredFieldsOfTheChunkBodies) {
  TVexmoData a;
  ClearVexmoData(a);
  // Two bodies named with one letter each: a body-name text of 6 bytes.
  a.Physic.Bodys = {{"A", {}}, {"B", {}}};
  a.isPHS1 = true;
  std::vector<uint8_t> bytes = Bytes(a);
  // Signature 8, container 12, PHS1 header 12, version 1, then the text's length.
  int32_t nameBytes = 0;
  std::memcpy(&nameBytes, bytes.data() + 33, 4);
  EXPECT_EQ(nameBytes, 6);
  EXPECT_EQ(std::string(bytes.begin() + 57, bytes.begin() + 63), "A\r\nB\r\n");

  // A collider's scale lies in the fourth float of the first three matrix rows.
  TVexmoData c = FullRecord();
  SetFlags(c, {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  c.SkelColliders.resize(1);
  c.SkelColliders[0].Colliders.resize(1);
  c.SkelColliders[0].Colliders[0].Name = "";
  bytes = Bytes(c);
  const std::string text(bytes.begin(), bytes.end());
  const size_t col = text.find("COL1");
  ASSERT_NE(col, std::string::npos);
  // Header 12, list name, one name length, no name characters, bone 2, type 1, matrix.
  const size_t matrix = col + 12 + 4 + c.SkelColliders[0].Name.size() + 4 + 3;
  float scale[3];
  for (int row = 0; row < 3; ++row)
    std::memcpy(&scale[row], bytes.data() + matrix + 16 * row + 12, 4);
  EXPECT_EQ(scale[0], 2);
  EXPECT_EQ(scale[1], 3);
  EXPECT_EQ(scale[2], 4);
  const TVexmoData back = Read(bytes);
  ASSERT_EQ(back.SkelColliders.size(), 1u);
  EXPECT_EQ(back.SkelColliders[0].Colliders[0].Matrix[0][3], 0);

  // A picture's type is always written 0; a capital ".JPG" is read; ".png" is refused.
  TVexmoData pic;
  ClearVexmoData(pic);
  pic.ScreenShot = {5, ".JPG", {7, 7}};
  pic.isIMG1 = true;
  TVexmoData readPic = Read(Bytes(pic));
  EXPECT_TRUE(readPic.isIMG1);
  EXPECT_EQ(readPic.ScreenShot.Kind, 0);
  pic.ScreenShot.Ext = ".png";
  readPic = Read(Bytes(pic));
  EXPECT_FALSE(readPic.isIMG1);
  EXPECT_EQ(readPic.ErrorText, "IMG1. Wrong screenshot file type: .png\r\n");
}

TEST(VexmoLoader, MaterialTextsAndOlderMaterialLayouts) {
  const auto mat = [](uint8_t version) {
    return Chunk("MAL1", 1, [=](TBinaryWriter& w) {
      WriteChunk(w, "MAT1", 1, [=](TBinaryWriter& ww) {
        ww.WriteByte(version);
        ww.WriteInt32(1);
        ww.WriteString("Wood");
        ww.WriteString("wood.bmp:Light");
        for (int i = 0; i < (version == 2 ? 100 : version == 3 ? 101 : 0); ++i) ww.WriteByte(7);
      });
    });
  };
  for (const uint8_t version : {1, 2, 3}) {
    const TVexmoData d = Read(FileOf({mat(version)}));
    ASSERT_TRUE(d.isMAL1) << int(version);
    ASSERT_EQ(d.Materials.Items.size(), 1u);
    const VT::TVexmoMaterial& m = d.Materials.Items[0];
    EXPECT_EQ(m.Name, "Wood");
    EXPECT_EQ(m.TextureFile, "wood.bmp");
    EXPECT_EQ(m.Texture2, "Light");
    EXPECT_EQ(d.Materials.Version, version);
    EXPECT_EQ(m.Props[0], version == 1 ? 0 : 7);
    EXPECT_EQ(m.Props[100], version == 3 ? 7 : 0);
    // Written back: layout 3 with the same texture text.
    const TVexmoData again = Read(Bytes(d));
    EXPECT_EQ(again.Materials.Version, 3);
    EXPECT_EQ(again.Materials.Items[0].Props, m.Props);
    EXPECT_EQ(again.Materials.Items[0].Texture2, "Light");
  }
  const TVexmoData newer = Read(FileOf({mat(4)}));
  EXPECT_FALSE(newer.isMAL1);
  EXPECT_EQ(newer.ErrorText,
            "MAL1. Wrong material type ( 4 ). Download a new version of the loader from Vexmo3D "
            "site.\r\nMAL1. Error in materials loader.\r\n");
}

TEST(VexmoLoader, OlderSkeletonAndMeshLayouts) {
  // A skeleton of layout 0 counts as read, without bones; layout 2 is refused.
  const auto skl = [](uint8_t version) {
    return Chunk("SKL1", 0, [=](TBinaryWriter& w) { w.WriteByte(version); });
  };
  TVexmoData d = Read(FileOf({skl(0)}));
  EXPECT_TRUE(d.isSKL1);
  ASSERT_EQ(d.Skeletons.size(), 1u);
  EXPECT_TRUE(d.Skeletons[0].Bones.empty());
  d = Read(FileOf({skl(2)}));
  EXPECT_FALSE(d.isSKL1);
  EXPECT_EQ(d.ErrorText,
            "SKL1. Wrong skeleton type ( 2 ). Download a new version of the loaderfrom Vexmo3D "
            "site.\r\n");

  // A mesh of layout 2 with a face group of format 1 (one-byte indices, no smoothing bits).
  const auto msh = Chunk("MSL1", 1, [](TBinaryWriter& w) {
    WriteChunk(w, "MSH1", 1, [](TBinaryWriter& m) {
      m.WriteString("Old");
      m.WriteByte(0);
      m.WriteByte(2);
      m.WriteByte(1);
      m.WriteInt32(3);
      for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) m.WriteSingle(f);
      m.WriteInt32(1);
      for (float f : {0.f, 0.f, 1.f}) m.WriteSingle(f);
      m.WriteInt32(3);
      for (float f : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f}) m.WriteSingle(f);
      m.WriteInt32(0);
      m.WriteInt32(0);
      m.WriteInt32(1);
      m.WriteInt32(1);
      m.WriteByte(0);
      m.WriteString("G");
      m.WriteByte(1);
      m.WriteString("Mat");
      m.WriteInt32(3);
      for (uint8_t i : {0, 1, 2}) m.WriteByte(i);
      m.WriteInt32(3);
      for (uint8_t i : {0, 0, 0}) m.WriteByte(i);
      m.WriteInt32(3);
      for (uint8_t i : {2, 1, 0}) m.WriteByte(i);
    });
  });
  d = Read(FileOf({msh}));
  ASSERT_TRUE(d.isMSL1) << d.ErrorText;
  ASSERT_EQ(d.Meshs.size(), 1u);
  const VT::TVXMMesh& m = d.Meshs[0];
  EXPECT_EQ(m.Mode, 2);
  ASSERT_EQ(m.Textures.size(), 1u);
  ASSERT_EQ(m.FaceGroups.size(), 1u);
  EXPECT_EQ(m.FaceGroups[0].Materials, (std::vector<std::string>{"Mat"}));
  ASSERT_EQ(m.FaceGroups[0].Trigs.size(), 1u);
  EXPECT_EQ(int32_t{m.FaceGroups[0].Trigs[0].P[2]}, 2);
  EXPECT_EQ(int32_t{m.FaceGroups[0].Trigs[0].T1[0]}, 2);
  EXPECT_EQ(m.FaceGroups[0].SmoothCount, 0);
}

// Faults of the writer that lost or damaged data.
TEST(VexmoLoader, WriterKeepsSkeletonsWeightsAndIndicesIntact) {
  // Bones without animations are still written, with their colliders.
  TVexmoData a = FullRecord();
  a.SkelAnimations.clear();
  TVexmoData b = Read(Bytes(a));
  EXPECT_TRUE(b.isSKL1);
  EXPECT_TRUE(b.isCLL1);
  ASSERT_EQ(b.Skeletons.size(), 1u);
  EXPECT_EQ(b.Skeletons[0].Bones.size(), 3u);

  // A mesh without texture layers is written with one empty layer and reads back.
  TVexmoData bare;
  ClearVexmoData(bare);
  bare.Meshs = {Triangle("Bare")};
  bare.Meshs[0].Textures.clear();
  bare.isMSL1 = true;
  bool ok = false;
  b = Read(Bytes(bare), &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(b.Meshs.size(), 1u);
  EXPECT_EQ(int32_t{b.Meshs[0].FaceGroups[0].Trigs[0].P[2]}, 2);

  // A point without weight keeps its place: the points after it keep their own weights.
  TVexmoData w = bare;
  w.Meshs[0].BoneWeights = {{{1, 0.5f}, {2, 0.5f}}, {{3, 0}}, {{4, 1}}};
  b = Read(Bytes(w));
  ASSERT_EQ(b.Meshs[0].BoneWeights.size(), 3u);
  EXPECT_EQ(b.Meshs[0].BoneWeights[2].size(), 1u);
  EXPECT_EQ(b.Meshs[0].BoneWeights[2][0].BoneID, 4);
  EXPECT_EQ(b.Meshs[0].BoneWeights[2][0].Weight, 1);
  EXPECT_EQ(b.Meshs[0].BoneWeights[0].size(), 2u);

  // An index outside its pool fails the write instead of being stored as another point.
  TVexmoData bad = bare;
  bad.Meshs[0].FaceGroups[0].Trigs[0].P[1] = 300;
  TBinaryWriter writer;
  EXPECT_FALSE(WriteVexmoData(writer, bad));

  // Without a skeleton a reader takes bone IDs of 7 bits: 126 is written, 127 fails the write
  // instead of making a file no reader reads.
  for (const auto& [id, written] : {std::pair{126, true}, std::pair{127, false}}) {
    TVexmoData high = bare;
    high.Meshs[0].BoneWeights = {{{id, 1}}, {{0, 1}}, {{0, 1}}};
    TBinaryWriter out;
    ASSERT_EQ(WriteVexmoData(out, high), written) << id;
    if (written) {
      EXPECT_EQ(Read(out.Data()).Meshs[0].BoneWeights[0][0].BoneID, id);
    }
  }
}

TEST(VexmoLoader, CutFilesAreRefusedAtEveryLength) {
  const std::vector<uint8_t> bytes = Bytes(FullRecord());
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    bool ok = true;
    const TVexmoData d = Read(cut, &ok);
    ASSERT_FALSE(ok) << n;
    ASSERT_FALSE(d.ErrorText.empty()) << n;
  }
}

TEST(VexmoLoader, MorphCollectionsOfTheOlderLayout) {
  const auto man0 = Chunk("MAN1", 1, [](TBinaryWriter& w) {
    w.WriteUInt32(0);
    for (int32_t v : {1, 0, 1, 1, 0, -1, 0, -1}) w.WriteInt32(v);
    w.WriteInt32(1);  // bone name lengths, then parents
    w.WriteInt32(-1);
    w.WriteInt32(1);  // the animation: name length, mode, interval, frames
    w.WriteByte(2);
    w.WriteInt32(50);
    w.WriteInt32(1);
    w.WriteChars("CBA");
    for (int i = 0; i < 12; ++i) w.WriteSingle(i == 0 || i == 4 || i == 8 ? 1.f : i * 0.5f);
    for (int i = 0; i < 10; ++i) w.WriteSingle(static_cast<float>(i));
  });
  bool ok = false;
  const TVexmoData d = Read(FileOf({man0}), &ok);
  ASSERT_TRUE(ok) << d.ErrorText;
  ASSERT_TRUE(d.isMAN1) << d.ErrorText;
  ASSERT_EQ(d.MorphCollections.size(), 1u);
  const TMorphCol& c = d.MorphCollections[0];
  EXPECT_EQ(c.Name, "C");
  ASSERT_EQ(c.BonesNames.size(), 1u);
  EXPECT_EQ(c.BonesNames[0].Name, "B");
  ASSERT_EQ(c.Anims.size(), 1u);
  EXPECT_EQ(c.Anims[0].Name, "A");
  EXPECT_EQ(c.Anims[0].Interval, 50);
  EXPECT_EQ(c.Anims[0].Colliders.at(0).Radius, 9);
  // Written back in the current layout, it reads the same.
  const TVexmoData again = Read(Bytes(d));
  ASSERT_EQ(again.MorphCollections.size(), 1u);
  EXPECT_EQ(again.MorphCollections[0].Anims[0].Bones, c.Anims[0].Bones);
}
