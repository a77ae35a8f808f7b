#include "formats/dcx_file.h"

#include <gtest/gtest.h>

#include "../fake_host.h"
#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "format_test_support.h"
#include "engine/dxt_blocks.h"
#include "formats/reader_host.h"
#include "game_model_test_files.h"
#include "vxmfile/engine_to_model.h"

using namespace gamefiles;
using formattest::THolder;

namespace {

// One run of the import as the open command makes it, with the host's answers.
struct TDcxRun {
  TFakeHost Host;
  THolder H;

  void Load(const std::vector<uint8_t>& bytes) {
    const TReaderHostScope scope(Host);
    TGLDCXVectorFile file(&H.Mesh);
    file.ResourceName = "model.dcx";
    TBinaryReader r(bytes);
    file.LoadFromStream(r);
  }
  const TMeshObject& Obj(int32_t i) const { return *H.Mesh.MeshObjects[i]; }
  const TFGVertexIndexList& Group(int32_t obj, int32_t g) const {
    return dynamic_cast<const TFGVertexIndexList&>(*Obj(obj).FaceGroups[g]);
  }
};

class DcxFile : public ::testing::Test {
 protected:
  // The options live for the run; every test starts from the defaults.
  void SetUp() override { DCXOptions() = {}; }
  void TearDown() override { DCXOptions() = {}; }
};

// A solid-red DXT1 block: colour 0 red, every pixel code 0.
std::vector<uint8_t> RedDxt1() {
  return {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
}

TDcxHead Quad(std::vector<uint16_t> words) {
  TDcxHead h;
  h.Vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
  h.Words = std::move(words);
  return h;
}

}  // namespace

TEST_F(DcxFile, UnsupportedLayoutAsksTheOptionsAndMakesNothing) {
  TDcxFile f;
  f.Unsupported = 1;
  f.Meshes = {{"Body", {Quad(DcxGroup(0, {{0, 1, 2}}))}}};
  TDcxRun run;
  run.Load(MakeDcx(f));
  ASSERT_EQ(run.Host.Messages.size(), 1u);
  EXPECT_NE(run.Host.Messages[0].find("cannot be read"), std::string::npos);
  ASSERT_EQ(run.Host.Asked.size(), 1u);
  EXPECT_EQ(run.Host.Asked[0].Caption, "DCX options");
  EXPECT_EQ(run.Host.Asked[0].Prompt, "Select texture rotation");
  EXPECT_EQ(run.Host.Asked[0].Items, "0\r\n1\r\n2\r\n");
  EXPECT_EQ(run.H.Mesh.MeshObjects.Count(), 0);
}

TEST_F(DcxFile, VersionTableRowsSizeTheBlockAfterTheBones) {
  struct TRow {
    int32_t V, B, M, Bytes;
  };
  const std::vector<TRow> rows = {
      {3, 22, 10, 244},
      {3, 23, 14, 224},
      {3, 27, 10, 256},
      {3, 17, 7, 176},
      {3, 12, 9, 136},
      {3, 21, 6, 208},
      {3, 24, 5, 232},
      {3, 39, 9, 352},
      {3, 28, 7, 276},
      {3, 42, 6, 376},
      {3, 20, 5, 200},
      {3, 29, 7, 272},
      {3, 37, 9, 336},
      {3, 6, 3, 112},
      {3, 2, 3, 68},
      {4, 20, 10, 320},
      {4, 47, 5, 628},
      {4, 1, 1, 84},
      {4, 21, 10, 332},
      {4, 14, 11, 272},
      {4, 18, 9, 292},
      {4, 41, 9, 564},
      {4, 45, 9, 628},
      {5, 29, 10, 664},
      {6, 41, 13, 952},
      {6, 19, 12, 528},
      {8, 22, 13, 828},
      // Version 2 sizes it by the bones; other versions below 3 have none.
      {2, 5, 2, -1},
      {1, 3, 1, -1},
      {0, 0, 1, -1},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.V) + "/" + std::to_string(row.B) + "/" + std::to_string(row.M));
    TDcxFile f;
    f.Version = row.V;
    f.VersionBytes = row.Bytes;
    for (int32_t b = 0; b < row.B; ++b) f.Bones.push_back("  bone" + std::to_string(b) + " ");
    for (int32_t m = 0; m < row.M; ++m)
      f.Meshes.push_back({"M" + std::to_string(m), {Quad(DcxGroup(0, {{0, 1, 2}}))}});
    const auto bytes = MakeDcx(f);
    TDCX dcx;
    TBinaryReader r(bytes);
    EXPECT_TRUE(ReadDCX(r, dcx, NullEditorHost())) << dcx.Message;
    EXPECT_EQ(dcx.Message, "");
    ASSERT_EQ(dcx.Bones.size(), static_cast<size_t>(row.B));
    if (row.B > 0) {
      EXPECT_EQ(dcx.Bones[0].Name, "bone0");
    }
    ASSERT_EQ(dcx.Meshes.size(), static_cast<size_t>(row.M));
    EXPECT_EQ(dcx.Meshes.back().Heads[0].FaceGroups.size(), 1u);
  }
}

TEST_F(DcxFile, UnknownVersionPairStopsAfterTheTextures) {
  TDcxFile f;
  f.Version = 3;
  f.Bones = {"a", "b"};
  f.Textures = {{"skin.dds", 4, 4, 1, RedDxt1()}};
  f.Meshes = {{"Body", {Quad(DcxGroup(0, {{0, 1, 2}}))}}};
  TDcxRun run;
  run.Load(MakeDcx(f));
  ASSERT_EQ(run.Host.Messages.size(), 1u);
  EXPECT_EQ(run.Host.Messages[0], "Error! Unknown file format.");
  EXPECT_EQ(run.H.Mesh.MeshObjects.Count(), 0);
  ASSERT_NE(run.H.Library.LibMaterialByName("skin.dds"), nullptr);
  EXPECT_EQ(run.H.Library.LibMaterialByName("skin.dds")->Texture.Image.pixel(0, 0),
            qRgb(255, 0, 0));
}

TEST_F(DcxFile, SameTextureNamesAreNumberedAndOrderedByTheOption) {
  TDcxFile f;
  for (const char* name : {"a.dds", "A.dds", "a.dds"})
    f.Textures.push_back({name, 4, 4, 1, RedDxt1()});
  f.Meshes = {{"Body", {Quad(DcxGroup(0, {{0, 1, 2}}))}}};
  const auto bytes = MakeDcx(f);
  struct TCase {
    bool Inverse;
    const char* Group0;
  };
  for (const TCase& c : {TCase{true, "a2.dds"}, TCase{false, "a.dds"}}) {
    SCOPED_TRACE(c.Inverse);
    TDcxRun run;
    TFakeHost::TAnswer a;
    a.Index = 0;
    a.Index2 = c.Inverse ? 1 : 0;
    run.Host.Answers.push_back(a);
    run.Load(bytes);
    ASSERT_EQ(run.H.Library.Count(), 3);
    EXPECT_EQ(run.H.Library.Items(0).Name, "a.dds");
    EXPECT_EQ(run.H.Library.Items(1).Name, "A1.dds");
    EXPECT_EQ(run.H.Library.Items(2).Name, "a2.dds");
    EXPECT_TRUE(run.H.Library.Items(0).Texture.Enabled());
    EXPECT_EQ(run.Group(0, 0).MaterialName, c.Group0);
  }
}

TEST_F(DcxFile, StripsWindAlternatelyAndJoinGroupsOfOneMaterial) {
  TDcxFile f;
  f.Textures = {{"t0", 4, 4, 1, RedDxt1()}, {"t1", 4, 4, 1, RedDxt1()}};
  std::vector<uint16_t> words = DcxGroup(0, {{0, 1, 2, 3}, {3, 2, 1}});
  for (uint16_t w : DcxGroup(1, {{0, 1, 2}})) words.push_back(w);
  for (uint16_t w : DcxGroup(1, {{2, 1, 0}})) words.push_back(w);
  // Index 4 equals the vertex count: it becomes 0. Texture 7 names no texture.
  const std::vector<uint16_t> second = DcxGroup(1, {{4, 1, 2}});
  std::vector<uint16_t> third = DcxGroup(7, {{0, 1, 2}});
  f.Meshes = {{"Body", {Quad(words), Quad(second), Quad(third)}}};
  TDcxRun run;
  run.Load(MakeDcx(f));
  ASSERT_EQ(run.H.Mesh.MeshObjects.Count(), 3);
  EXPECT_EQ(run.Obj(0).Name, "Body1");
  EXPECT_EQ(run.Obj(2).Name, "Body3");
  // Default inverse order: texture 0 is t1, texture 1 is t0.
  ASSERT_EQ(run.Obj(0).FaceGroups.Count(), 2);
  EXPECT_EQ(run.Group(0, 0).MaterialName, "t1");
  EXPECT_EQ(run.Group(0, 0).VertexIndices, (TIntegerList{0, 1, 2, 3, 2, 1, 3, 2, 1}));
  EXPECT_EQ(run.Group(0, 1).MaterialName, "t0");
  EXPECT_EQ(run.Group(0, 1).VertexIndices, (TIntegerList{0, 1, 2, 2, 1, 0}));
  // The first strip of a head starts a group although the head before ended with its material.
  ASSERT_EQ(run.Obj(1).FaceGroups.Count(), 1);
  EXPECT_EQ(run.Group(1, 0).VertexIndices, (TIntegerList{0, 1, 2}));
  EXPECT_EQ(run.Group(2, 0).MaterialName, "");
  EXPECT_EQ(run.Host.Beeps, 1);
  // Texture coordinates with rotation 0: (U, 1 - V).
  EXPECT_EQ(run.Obj(0).TexCoords[2], (TAffineVector{0, 0, 0}));
  EXPECT_EQ(run.Obj(0).TexCoords[1], (TAffineVector{1, 1, 0}));
}

TEST_F(DcxFile, RotationOptionTurnsTheTextureCoordinatesAndIsKept) {
  TDcxFile f;
  TDcxHead h = Quad(DcxGroup(0, {{0, 1, 2}}));
  h.Vertices[0].U = 0.25f;
  h.Vertices[0].V = 0.125f;
  f.Meshes = {{"Body", {h}}};
  const auto bytes = MakeDcx(f);
  struct TCase {
    bool Ok;
    int32_t Rotation;
    TAffineVector Want;
  };
  const std::vector<TCase> cases = {
      {true, 1, {0.25f, 0.125f, 0}},
      // Cancel keeps the last choice.
      {false, 0, {0.25f, 0.125f, 0}},
      {true, 2, {0.75f, 0.875f, 0}},
      {true, 0, {0.25f, 0.875f, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rotation);
    TDcxRun run;
    TFakeHost::TAnswer a;
    a.Ok = c.Ok;
    a.Index = c.Rotation;
    a.Index2 = 1;
    run.Host.Answers.push_back(a);
    run.Load(bytes);
    EXPECT_EQ(run.Obj(0).TexCoords[0], c.Want);
  }
}

TEST_F(DcxFile, HeadsOfVertexTypeZeroOrUnknownEndTheirMesh) {
  TDcxFile f;
  TDcxHead empty;
  empty.Type = 0;
  TDcxHead unknown = Quad({});
  unknown.Type = 9;
  unknown.Vertices.clear();
  f.Meshes = {{"A", {empty, Quad(DcxGroup(0, {{0, 1, 2}}))}},
              {"B", {Quad(DcxGroup(0, {{0, 1, 2}})), unknown}},
              {"C", {Quad(DcxGroup(0, {{0, 1, 2}})), Quad(DcxGroup(0, {{0, 1, 2}}))}}};
  TDcxRun run;
  run.Load(MakeDcx(f));
  // A's type-0 head makes one empty object and skips its second head; B's unknown type is
  // reported; C is read whole.
  std::vector<std::string> names;
  for (int32_t i = 0; i < run.H.Mesh.MeshObjects.Count(); ++i) names.push_back(run.Obj(i).Name);
  EXPECT_EQ(names, (std::vector<std::string>{"A1", "B1", "B2", "C1", "C2"}));
  EXPECT_EQ(run.Obj(0).Vertices.Count(), 0);
  EXPECT_EQ(run.Obj(2).Vertices.Count(), 0);
  EXPECT_EQ(run.Obj(4).FaceGroups.Count(), 1);
  ASSERT_EQ(run.Host.Messages.size(), 1u);
  EXPECT_EQ(
      run.Host.Messages[0].rfind("Unknown type of vertex 9  Mesh:1 FGHead:1  aStreamPos: ", 0), 0u)
      << run.Host.Messages[0];
}

TEST_F(DcxFile, IndexDataThatDoesNotStartAGroupIsReportedAtOnce) {
  TDcxFile f;
  f.Meshes = {{"A", {Quad({3, 0, 1, 2})}}, {"B", {Quad(DcxGroup(0, {{0, 1, 2}}))}}};
  TDcxRun run;
  run.Load(MakeDcx(f));
  ASSERT_EQ(run.Host.Messages.size(), 1u);
  EXPECT_EQ(run.Host.Messages[0].rfind("TrigsData[0] <> 65535  Mesh:0 FGHead:0  StreamPos:", 0),
            0u);
  EXPECT_EQ(run.Obj(0).FaceGroups.Count(), 0);
  EXPECT_EQ(run.Obj(1).FaceGroups.Count(), 1);
}

TEST(DxtBlocks, KnownPixels) {
  // Colour 0 pure red, colour 1 pure blue; pixel codes 0, 1, 2, 3 along the first row.
  const std::vector<uint8_t> fourColours = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
  // Colour 0 below colour 1: code 2 the mean, code 3 transparent.
  const std::vector<uint8_t> threeColours = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
  QImage a = DecodeDxt(TDxtKind::Dxt1, fourColours, 4, 4);
  ASSERT_FALSE(a.isNull());
  EXPECT_FALSE(a.hasAlphaChannel());
  EXPECT_EQ(a.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(a.pixel(1, 0), qRgb(0, 0, 255));
  EXPECT_EQ(a.pixel(2, 0), qRgb(170, 0, 85));
  EXPECT_EQ(a.pixel(3, 0), qRgb(85, 0, 170));
  EXPECT_EQ(a.pixel(0, 1), qRgb(255, 0, 0));
  QImage b = DecodeDxt(TDxtKind::Dxt1, threeColours, 4, 4);
  EXPECT_TRUE(b.hasAlphaChannel());
  EXPECT_EQ(b.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(b.pixel(2, 0), qRgb(127, 0, 127));
  EXPECT_EQ(qAlpha(b.pixel(3, 0)), 0);
  EXPECT_EQ(qAlpha(b.pixel(0, 0)), 255);

  // DXT5: alpha 0 = 255, alpha 1 = 0 (eight steps); codes 0, 1, 2, 7 along the first row, and
  // the same colours as above in four-colour mode whatever their order.
  std::vector<uint8_t> dxt5 = {255, 0, 0x88, 0x0E, 0, 0, 0, 0};
  dxt5.insert(dxt5.end(), threeColours.begin(), threeColours.end());
  QImage c = DecodeDxt(TDxtKind::Dxt5, dxt5, 4, 4);
  EXPECT_EQ(c.pixel(0, 0), qRgba(0, 0, 255, 255));
  EXPECT_EQ(c.pixel(1, 0), qRgba(255, 0, 0, 0));
  EXPECT_EQ(c.pixel(2, 0), qRgba(85, 0, 170, (6 * 255) / 7));
  EXPECT_EQ(c.pixel(3, 0), qRgba(170, 0, 85, 36));
  // alpha 0 <= alpha 1: six steps, then 0 and 255; codes 0, 2, 6, 7.
  std::vector<uint8_t> six = {0, 100, 0x90, 0x0F, 0, 0, 0, 0};
  six.insert(six.end(), fourColours.begin(), fourColours.end());
  QImage d = DecodeDxt(TDxtKind::Dxt5, six, 4, 4);
  EXPECT_EQ(qAlpha(d.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(d.pixel(1, 0)), 20);
  EXPECT_EQ(qAlpha(d.pixel(2, 0)), 0);
  EXPECT_EQ(qAlpha(d.pixel(3, 0)), 255);
}

TEST(DxtBlocks, PictureSizeAgainstTheData) {
  struct TCase {
    TDxtKind Kind;
    int32_t W, H;
    size_t Bytes;
    bool Decoded;
  };
  const std::vector<TCase> cases = {
      {TDxtKind::Dxt1, 4, 4, 8, true},   {TDxtKind::Dxt1, 5, 3, 16, true},
      {TDxtKind::Dxt1, 5, 3, 15, false}, {TDxtKind::Dxt5, 8, 8, 64, true},
      {TDxtKind::Dxt5, 8, 8, 63, false}, {TDxtKind::Dxt1, 0, 4, 8, false},
      {TDxtKind::Dxt1, -4, 4, 8, false}, {TDxtKind::Dxt1, 1 << 30, 1 << 30, 64, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    const std::vector<uint8_t> data(c.Bytes, 0x55);
    const QImage image = DecodeDxt(c.Kind, data, c.W, c.H);
    EXPECT_EQ(!image.isNull(), c.Decoded);
    if (c.Decoded) {
      EXPECT_EQ(image.size(), QSize(c.W, c.H));
    }
  }
}

TEST_F(DcxFile, FormatPicksTheDecoder) {
  // Format low 16 bits 5 or 261: DXT5 (16-byte blocks); anything else DXT1.
  for (int32_t format : {5, 261, 0x10005, 1, 0}) {
    SCOPED_TRACE(format);
    const bool dxt5 = (format & 0xFFFF) == 5 || (format & 0xFFFF) == 261;
    TDCX dcx;
    dcx.Textures.push_back({"t", 4, 4, format, 8, std::vector<uint8_t>(8, 0)});
    EXPECT_EQ(DecodeDCXTexture(dcx, 0).isNull(), dxt5);
  }
  EXPECT_TRUE(DecodeDCXTexture(TDCX{}, 0).isNull());
}

TEST_F(DcxFile, EveryCutAndHostileCountGivesAMessageAndKeepsWhatWasRead) {
  TDcxFile f;
  f.Bones = {"root"};
  f.Textures = {{"skin.dds", 4, 4, 1, RedDxt1()}};
  f.Meshes = {{"A", {Quad(DcxGroup(0, {{0, 1, 2, 3}}))}}, {"B", {Quad(DcxGroup(0, {{0, 1, 2}}))}}};
  const auto whole = MakeDcx(f);
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    TDCX dcx;
    TBinaryReader r(cut);
    const bool read = ReadDCX(r, dcx, NullEditorHost());
    EXPECT_FALSE(read);
    EXPECT_NE(dcx.Message, "");
    TDcxRun run;
    run.Load(cut);
    std::string log;
    ConvertMeshToFaceGroups(run.H.Mesh, true, false, true, log);
    TMeshAs model;
    TMorphCols morph;
    ActorMorphToModel(run.H.Mesh, model, {}, false, morph);
  }

  // Counts far beyond the file: refused before anything is made for them.
  struct THostile {
    const char* Title;
    size_t Offset;
    uint32_t Value;
  };
  // The two mesh blocks end the file: a head, four vertices and the index words each.
  const size_t textureHeader = 96;
  const size_t blocks = whole.size() - (28 + 4 * 28 + 16) - (28 + 4 * 28 + 14);
  const std::vector<THostile> hostile = {
      {"texture count", 44, 0x7FFFFFFF},   {"bone count", 36, 0x10000000},
      {"mesh count", 64, 0x7FFFFFFF},      {"head count", 80, 0x7FFFFFFF},
      {"block count", 28, 0x7FFFFFF0},     {"texture data size", textureHeader + 44, 0x7FFFFFFF},
      {"vertex count", blocks + 8, 16999}, {"index bytes", blocks + 24, 199998},
  };
  for (const THostile& h : hostile) {
    SCOPED_TRACE(h.Title);
    std::vector<uint8_t> bytes = whole;
    for (int i = 0; i < 4; ++i) bytes[h.Offset + i] = static_cast<uint8_t>(h.Value >> (8 * i));
    TDcxRun run;
    run.Load(bytes);
    EXPECT_EQ(run.Host.Messages.size(), 1u);
  }
  // A picture larger than its data makes no material.
  std::vector<uint8_t> wide = whole;
  wide[textureHeader + 32 + 3] = 0x7F;
  TDcxRun run;
  run.Load(wide);
  EXPECT_EQ(run.H.Library.Count(), 0);
  EXPECT_EQ(run.Group(0, 0).MaterialName, "skin.dds");
  // A head count that the blocks hold many times over cannot multiply what is read.
  TDcxFile many;
  for (int i = 0; i < 200; ++i) many.Meshes.push_back({"M", {}});
  many.Meshes.push_back({"Big", {Quad(DcxGroup(0, {{0, 1, 2}}))}});
  many.Meshes.back().Heads[0].Vertices.resize(2000);
  many.HeadCount = 1;
  TDCX dcx;
  const auto bytes = MakeDcx(many);
  TBinaryReader r(bytes);
  EXPECT_FALSE(ReadDCX(r, dcx, NullEditorHost()));
  EXPECT_NE(dcx.Message, "");
}
