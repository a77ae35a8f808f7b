/*
 * Checks the 4DS reader against files built in memory by MakeFourDs and the block builders that
 * feed it. There are two routes: Parse hands the bytes to Load4DS and returns the plain TA4DS
 * record with its failure flags and message, while TRun loads them through TGL4DSVectorFile into a
 * mesh whose names, placed vertices, face groups and materials can be compared. A TFakeHost
 * collects messages and beeps so that tests can count them. Parents, instances and face group
 * materials count from 1 in the file, with 0 for none, while the vectors that hold blocks and
 * materials count from 0.
 */
#include "formats/fourds_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../fake_host.h"
#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
#include "format_test_support.h"
#include "formats/reader_host.h"
#include "game_model_test_files.h"
#include "vxmfile/engine_to_model.h"

using namespace gamefiles;
using formattest::THolder;

namespace {

// Keeps the host, mesh and material library of one load together, so a test can put materials into
// the library before Load and inspect all three afterwards.
struct TRun {
  TFakeHost Host;
  THolder H;

  // The host scope lives until the load has returned. ResourceName has to be set before
  // LoadFromStream, because the error text quotes it: a failed load reports "Error! FileName:
  // scene.4ds".
  void Load(const std::vector<uint8_t>& bytes) {
    const TReaderHostScope scope(Host);
    TGL4DSVectorFile file(&H.Mesh);
    file.ResourceName = "scene.4ds";
    TBinaryReader r(bytes);
    file.LoadFromStream(r);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < H.Mesh.MeshObjects.Count(); ++i)
      out.push_back(H.Mesh.MeshObjects[i]->Name);
    return out;
  }
  const TMeshObject& Obj(int32_t i) const { return *H.Mesh.MeshObjects[i]; }
  // The cast is to a reference, so a face group of another class throws std::bad_cast and fails
  // the test instead of being read as the wrong type.
  const TFGVertexIndexList& Group(int32_t obj, int32_t g) const {
    return dynamic_cast<const TFGVertexIndexList&>(*Obj(obj).FaceGroups[g]);
  }
};

// Returns the record even when Load4DS reports failure, since several tests look at what was read
// before the stop. The result of the load goes to whole, which may be null when a test does not
// need it.
TA4DS Parse(const std::vector<uint8_t>& bytes, bool* whole = nullptr,
            TEditorHost& host = NullEditorHost()) {
  TA4DS file;
  TBinaryReader r(bytes);
  const bool ok = Load4DS(r, file, host);
  if (whole) *whole = ok;
  return file;
}

// A material of a known kind with the texture names it asks for.
T4dsMaterial MaterialOf(const TA4DSMaterialKind& kind) {
  // The flags alone do not shape the bytes that FourDsMaterial writes, so the ratio, animation and
  // names are copied from the kind as well. A kind with two names gets "tex0.bmp" and "tex1.bmp".
  T4dsMaterial m;
  m.Flags = kind.Flags;
  m.HasEnvRatio = kind.HasEnvRatio;
  m.Animated = kind.Animated;
  for (int32_t n = 0; n < kind.NameCount; ++n)
    m.Names.push_back("tex" + std::to_string(n) + ".bmp");
  return m;
}

void ExpectNear(const TAffineVector& got, const TAffineVector& want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "component " << i;
}

}  // namespace

TEST(FourDsFile, KnownMaterialFlagsAndWhatFollowsThem) {
  const auto& kinds = Known4DSMaterialKinds();
  ASSERT_EQ(kinds.size(), 106u);
  // A set drops duplicates, so 106 distinct values here prove that no flags value is listed twice
  // in the table.
  std::set<uint32_t> values;
  for (const auto& k : kinds) values.insert(k.Flags);
  EXPECT_EQ(values.size(), 106u);
  // One value of every row of the table: names, environment ratio, animation bytes.
  struct TRow {
    uint32_t Flags;
    int32_t Names;
    bool Env, Anim;
  };
  const std::vector<TRow> rows = {
      {0x01808030, 0, false, false}, {0x01808046, 0, false, true},  {0x01800400, 1, false, false},
      {0x01800424, 1, false, true},  {0x01800740, 2, false, false}, {0x01808446, 2, false, true},
      {0x01048800, 2, true, false},  {0x01112C04, 2, true, true},   {0x01950C40, 3, true, false},
  };
  for (const TRow& row : rows) {
    TA4DSMaterialKind k;
    ASSERT_TRUE(Find4DSMaterialKind(row.Flags, k)) << std::hex << row.Flags;
    EXPECT_EQ(k.NameCount, row.Names);
    EXPECT_EQ(k.HasEnvRatio, row.Env);
    EXPECT_EQ(k.Animated, row.Anim);
  }

  // Every known value, laid out as its row says, reads whole and leaves the block after the
  // materials in place; a 107th value that is not known stops before the blocks.
  std::vector<T4dsMaterial> materials;
  // Material records carry no length of their own, so a wrong name count, ratio or animation size
  // for one kind shifts all that follows it. The dummy block behind them shows such a shift: its
  // sixth bound must still read as 5.
  for (const auto& k : kinds) materials.push_back(MaterialOf(k));
  const auto block = FourDsDummy({}, 0);
  bool whole = false;
  TA4DS file = Parse(MakeFourDs(materials, {block}), &whole);
  EXPECT_TRUE(whole);
  ASSERT_EQ(file.TA4DSMaterials.size(), 106u);
  ASSERT_EQ(file.TA4DSVertBlocks.size(), 1u);
  EXPECT_EQ(file.TA4DSVertBlocks[0].Bounds[5], 5.0f);
  // The last kind asks for three names and an environment ratio, so its third name and its 0.25
  // are right only if the records before it were measured correctly.
  const TA4DSMaterial& last = file.TA4DSMaterials.back();
  EXPECT_EQ(last.Names[2], "tex2.bmp");
  EXPECT_EQ(last.EnvRatio, 0.25f);

  // The unknown material comes last, as number 107, so the 106 known ones stay readable in the
  // record and the block list stays empty.
  T4dsMaterial unknown;
  unknown.Flags = 0x01000001;
  materials.push_back(unknown);
  TFakeHost host;
  file = Parse(MakeFourDs(materials, {block}), &whole, host);
  EXPECT_FALSE(whole);
  EXPECT_EQ(file.TA4DSMaterials.size(), 107u);
  EXPECT_EQ(file.TA4DSMaterials[105].Flags, kinds.back().Flags);
  EXPECT_TRUE(file.TA4DSVertBlocks.empty());
  EXPECT_TRUE(file.MetUnknownMaterial);
  EXPECT_EQ(file.FailingValue, 0x01000001u);
  // rfind with position 0 is a test for a prefix: the file size that ends the message is left out
  // of the comparison.
  EXPECT_EQ(file.Message.rfind("Unknown material 107/107 type: 1000001  FileSize: ", 0), 0u);
  // Shown only when asked for.
  EXPECT_TRUE(host.Messages.empty());
}

// A dummy whose culling byte is 9, the default of T4dsPlacement, reads whole together with the
// target after it. With 8 the reader stops at block 1.
TEST(FourDsFile, DummiesNeedCullingNine) {
  T4dsPlacement p;
  p.Name = "*dummy01";
  p.Params = "x";
  bool whole = false;
  TA4DS file = Parse(MakeFourDs({}, {FourDsDummy(p, 0), FourDsTarget({}, 1, {1, 2})}), &whole);
  EXPECT_TRUE(whole);
  ASSERT_EQ(file.TA4DSVertBlocks.size(), 2u);
  EXPECT_EQ(file.TA4DSVertBlocks[0].Placement.Name, "*dummy01");
  EXPECT_EQ(file.TA4DSVertBlocks[0].Bounds[1], 1.0f);
  EXPECT_EQ(file.TA4DSVertBlocks[1].TargetLinks, (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(file.TA4DSVertBlocks[1].Parent, 1);

  p.Culling = 8;
  file = Parse(MakeFourDs({}, {FourDsDummy(p, 0), FourDsTarget({}, 1, {1})}), &whole);
  EXPECT_FALSE(whole);
  EXPECT_TRUE(file.MetUnknownSubtype);
  EXPECT_EQ(file.Message, "Unknown subtype of block 1/2 subtype: 0.  Ja: 2");
  // The list already has its two entries when the first block fails. The target would have set
  // frame type 7, so 0 shows that the second entry was never filled.
  EXPECT_EQ(file.TA4DSVertBlocks[1].FrameType, 0);
}

// The second block starts with type 9. The type byte ends up above two zero bytes in FailingValue,
// giving 0x090000, and the message prints the same value with eight digits.
TEST(FourDsFile, UnknownFrameTypeBeepsAndKeepsADump) {
  std::vector<uint8_t> odd = {9, 0, 0, 1, 2, 3};
  TFakeHost host;
  // Starts as true so that the check below proves Load4DS itself returned false.
  bool whole = true;
  TA4DS file = Parse(MakeFourDs({}, {FourDsOccluder({}, 0), odd}), &whole, host);
  EXPECT_FALSE(whole);
  EXPECT_EQ(host.Beeps, 1);
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_TRUE(file.MetUnknownBlock);
  EXPECT_EQ(file.FailingValue, 0x090000u);
  EXPECT_EQ(file.Message.rfind("UnknBL 2/2 from 1 Type: 00090000. StrPos ", 0), 0u) << file.Message;
  EXPECT_NE(file.TA4DSVertBlocks[1].DebugDump, "");
}

TEST(FourDsFile, SectorsAndPortalsBecomeMeshes) {
  T4dsPlacement p;
  p.Position = {10, 0, 0};
  const std::vector<std::array<float, 3>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Two portals of four vertices: 2 x (1 + 4 + 24 + 48) bytes after the bounds and count.
  const auto sector = FourDsSector(p, 0, square, {{0, 1, 2}, {0, 2, 3}}, {square, square});
  // Portals have no length field, so the dummy behind the sector is read correctly only if both
  // portals were stepped over exactly. It adds no mesh object, and an empty message list shows
  // that the load reached the end.
  const auto after = FourDsDummy({}, 0);
  TRun run;
  run.Load(MakeFourDs({}, {sector, after}));
  EXPECT_EQ(run.Names(), (std::vector<std::string>{"Block1Anz", "Block1Anz1", "Block1Anz2"}));
  const TMeshObject& s = run.Obj(0);
  ExpectNear(s.Vertices[2], {11, 1, 0});
  ASSERT_EQ(s.TexCoords.Count(), 4);
  ASSERT_EQ(s.Normals.Count(), 4);
  EXPECT_EQ(run.Group(0, 0).MaterialName, "LibMaterial");
  // Sector faces change their winding: (0, 1, 2) becomes 0, 2, 1 and (0, 2, 3) becomes 0, 3, 2.
  // Portals keep the order of their vertices and are drawn as one quad without a material.
  EXPECT_EQ(run.Group(0, 0).VertexIndices, (TIntegerList{0, 2, 1, 0, 3, 2}));
  EXPECT_EQ(run.Group(1, 0).Mode, fgmmQuads);
  EXPECT_EQ(run.Group(1, 0).MaterialName, "");
  EXPECT_EQ(run.Group(2, 0).VertexIndices, (TIntegerList{0, 1, 2, 3}));
  ExpectNear(run.Obj(2).Vertices[1], {11, 0, 0});
  EXPECT_TRUE(run.Host.Messages.empty());
}

// The name is the texture without its last extension, the material number padded to three digits,
// a slot letter and the flags in hex without leading zeros. "a.b.bmp" keeps "a.b", 1234 is not
// cut, and slots 0, 1 and 2 give no letter, "b" and "c".
TEST(FourDsFile, MaterialNamesCarryNumberAndFlags) {
  struct TCase {
    const char* Texture;
    int32_t Material;
    uint32_t Flags;
    int32_t Slot;
    const char* Want;
  };
  const std::vector<TCase> cases = {
      {"WALL.BMP", 5, 0x01800400, 0, "WALL#005#Type: 1800400"},
      {"env.tga", 12, 0x01018C00, 1, "env#012b#Type: 1018C00"},
      {"a.b.bmp", 1234, 0x0101AC04, 2, "a.b#1234c#Type: 101AC04"},
      {"", 0, 0x01000000, 0, "#000#Type: 1000000"},
      {"maps\\noext", 3, 0x01000400, 0, "maps\\noext#003#Type: 1000400"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(A4DSMaterialName(c.Texture, c.Material, c.Flags, c.Slot), c.Want);
}

TEST(FourDsFile, MaterialsOfOneTwoAndThreeNames) {
  // Entries 0, 3 and 4 keep the defaults without names. They still count, so the names below carry
  // the positions 5, 1 and 2.
  std::vector<T4dsMaterial> materials(6);
  materials[5].Flags = 0x01800400;  // one name
  materials[5].Names = {"WALL.BMP"};
  materials[1].Flags = 0x01010C00;  // two names with an environment ratio
  materials[1].Names = {"base.bmp", "env.bmp"};
  materials[1].HasEnvRatio = true;
  materials[2].Flags = 0x01918C40;  // three names
  materials[2].Names = {"a.bmp", "b.bmp", "c.bmp"};
  materials[2].HasEnvRatio = true;
  // Group materials are stored one higher than the number in the name: 6 means materials[5] and
  // "WALL#005", 2 means materials[1]. With six materials, 7 points past the end.
  T4dsLod lod = FourDsTriangleLod(6);
  lod.Groups.push_back({{{0, 1, 2}}, 2});
  lod.Groups.push_back({{{0, 1, 2}}, 0});
  lod.Groups.push_back({{{0, 1, 2}}, 7});
  TRun run;
  // A material of a derived name that the library holds already is used as it is.
  run.H.Library.Add("a#002#Type: 1918C40")->BlendingMode = bmAdditive;
  run.Load(MakeFourDs(materials, {FourDsVisual({}, 0, {lod})}));
  TGLMaterialLibrary& lib = run.H.Library;
  const TGLLibMaterial* wall = lib.LibMaterialByName("WALL#005#Type: 1800400");
  ASSERT_NE(wall, nullptr);
  // The fourth component is the material's opacity, 0.5. For the two-name material below, the
  // environment ratio of 0.25 arrives as the alpha of its ambient colour.
  EXPECT_EQ(wall->FrontProperties.Diffuse, (TVector{0.4f, 0.5f, 0.6f, 0.5f}));
  EXPECT_EQ(wall->BlendingMode, bmOpaque);
  EXPECT_EQ(wall->Texture.TextureMode, tmModulate);
  const TGLLibMaterial* env = lib.LibMaterialByName("env#001b#Type: 1010C00");
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->Texture2Name, "base#001#Type: 1010C00");
  EXPECT_EQ(env->FrontProperties.Ambient[3], 0.25f);
  const TGLLibMaterial* third = lib.LibMaterialByName("c#002c#Type: 1918C40");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->BlendingMode, bmTransparency);
  EXPECT_EQ(third->Texture.ImageAlpha, tiaAlphaFromIntensity);
  EXPECT_EQ(third->Texture.MappingMode, tmmSphere);
  // The third name's material has a fixed diffuse of 0.8 instead of the 0.4, 0.5, 0.6 stored in
  // the file.
  EXPECT_EQ(third->FrontProperties.Diffuse, (TVector{0.8f, 0.8f, 0.8f, 1}));
  EXPECT_EQ(lib.LibMaterialByName("a#002#Type: 1918C40")->BlendingMode, bmAdditive);
  // Face groups: the second name's material where there is one; number 0 or beyond: none.
  EXPECT_EQ(run.Group(0, 0).MaterialName, "WALL#005#Type: 1800400");
  EXPECT_EQ(run.Group(0, 1).MaterialName, "env#001b#Type: 1010C00");
  EXPECT_EQ(run.Group(0, 2).MaterialName, "");
  EXPECT_EQ(run.Group(0, 3).MaterialName, "");
  // Material 3 of the file (no names) still gets its material.
  EXPECT_NE(lib.LibMaterialByName("#003#Type: 1000000"), nullptr);
}

TEST(FourDsFile, LodsAndInstancesArePlacedByTheirOwnChain) {
  const float h = std::sqrt(0.5f);
  T4dsPlacement parent;
  parent.Position = {0, 0, 5};
  T4dsPlacement turned;
  turned.Position = {1, 0, 0};
  turned.Scale = {2, 2, 2};
  turned.Rotation = {h, 0, 0, h};  // a quarter turn about z
  T4dsPlacement shifted;
  shifted.Position = {0, 100, 0};
  // Block 2 hangs under the dummy. Block 3 is an instance of block 2, and block 4 asks for block 9
  // of a file with four, so it yields no mesh object.
  const auto bytes =
      MakeFourDs({}, {FourDsDummy(parent, 0),
                      FourDsVisual(turned, 1, {FourDsTriangleLod(0), FourDsTriangleLod(0, 1)}),
                      FourDsVisual(shifted, 0, {}, 2), FourDsVisual(shifted, 0, {}, 9)});
  TRun run;
  run.Load(bytes);
  EXPECT_EQ(run.Names(),
            (std::vector<std::string>{"Block2Lod1", "Block2Lod2", "Block3Lod1", "Block3Lod2"}));
  // (1, 0, 0) scaled by 2, turned to (0, -2, 0), moved by (1, 0, 0) and the parent's (0, 0, 5).
  ExpectNear(run.Obj(0).Vertices[1], {1, -2, 5});
  // Normals go through the scale too and are not normalized again: (0, 0, 1) comes out with length
  // 2.
  ExpectNear(run.Obj(0).Normals[1], {0, 0, 2});
  // The v coordinate is flipped on loading: the stored 0.25 becomes 1 - 0.25 = 0.75.
  EXPECT_EQ(run.Obj(0).TexCoords[2], (TAffineVector{0, 0.75f, 0}));
  EXPECT_EQ(run.Group(0, 0).VertexIndices, (TIntegerList{0, 1, 2}));
  // The instance takes block 2's LODs at its own place.
  ExpectNear(run.Obj(2).Vertices[1], {1, 100, 0});
  // The second LOD lies at z = 1, and only the instance's own shift is added. Block 2's scale,
  // turn and parent play no part.
  ExpectNear(run.Obj(3).Vertices[0], {0, 100, 1});
}

// Each block maps x to 2x + 1, so the result tells how many blocks were applied: 1 goes to 3, 7
// and 15 after one, two and three. In {2, 3, 2} block 1 passes through blocks 2 and 3 and stops
// when 2 comes up again.
TEST(FourDsFile, ParentChainsThatComeBackEndThere) {
  T4dsPlacement p;
  p.Position = {1, 0, 0};
  p.Scale = {2, 2, 2};
  struct TCase {
    const char* Title;
    std::vector<uint8_t> Parents;  // 1-based, per block
    TAffineVector Block1;          // where block 1 puts (1, 0, 0)
  };
  // Each block doubles and moves by 1: one step gives 3, two give 7.
  const std::vector<TCase> cases = {
      {"no parent", {0}, {3, 0, 0}},
      {"its own parent", {1}, {3, 0, 0}},
      {"a cycle of two", {2, 1}, {7, 0, 0}},
      {"a chain into a cycle", {2, 3, 2}, {15, 0, 0}},
      {"a parent beyond the blocks", {5}, {3, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    std::vector<std::vector<uint8_t>> blocks;
    for (uint8_t parent : c.Parents) blocks.push_back(FourDsDummy(p, parent));
    const TA4DS file = Parse(MakeFourDs({}, blocks));
    const std::vector<TMatrix> world = A4DSWorldMatrices(file);
    ASSERT_EQ(world.size(), c.Parents.size());
    ExpectNear(VectorTransform(TAffineVector{1, 0, 0}, world[0]), c.Block1);
    for (const TMatrix& m : world)
      for (const TVector& row : m)
        for (float v : row) EXPECT_TRUE(std::isfinite(v));
  }
  // A long chain still stops after 200 parents.
  std::vector<std::vector<uint8_t>> chain;
  T4dsPlacement step;
  step.Position = {1, 0, 0};
  for (int i = 0; i < 250; ++i) chain.push_back(FourDsDummy(step, 0));
  TA4DS file = Parse(MakeFourDs({}, chain));
  // Parent indices of a file stop at 127: a longer chain is made in the record.
  for (size_t i = 0; i + 1 < file.TA4DSVertBlocks.size(); ++i)
    file.TA4DSVertBlocks[i].Parent = static_cast<int32_t>(i + 2);
  // The block's own step and 200 parents move the origin by 201, although the chain has 250
  // blocks.
  EXPECT_NEAR(VectorTransform(TAffineVector{0, 0, 0}, A4DSWorldMatrices(file)[0])[0], 201, 1e-3);
}

TEST(FourDsFile, EveryCutAndHostileCountGivesAMessage) {
  std::vector<T4dsMaterial> materials(2);
  materials[1].Flags = 0x01800400;
  materials[1].Names = {"WALL.BMP"};
  const std::vector<std::array<float, 3>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const auto whole = MakeFourDs(
      materials, {FourDsSector({}, 0, square, {{0, 1, 2}}, {square}),
                  FourDsVisual({}, 1, {FourDsTriangleLod(2)}), FourDsVisual({}, 0, {}, 2)});
  TRun full;
  full.Load(whole);
  // The four objects are the sector, its portal, the visual block's LOD and the instance of that
  // LOD.
  ASSERT_EQ(full.H.Mesh.MeshObjects.Count(), 4);
  ASSERT_TRUE(full.Host.Messages.empty());
  // Runs through each proper prefix, from the empty file to one byte short, and expects exactly
  // one message for each.
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    TRun run;
    run.Load(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
    ASSERT_EQ(run.Host.Messages.size(), 1u);
    EXPECT_EQ(run.Host.Messages[0], "Error! FileName: scene.4ds");
    std::string log;
    // Whatever a cut file left in the mesh must still pass through both conversions. Nothing is
    // compared here; the step fails only by throwing or crashing.
    ConvertMeshToFaceGroups(run.H.Mesh, true, false, true, log);
    TMeshAs model;
    TMorphCols morph;
    ActorMorphToModel(run.H.Mesh, model, {}, false, morph);
  }
  // Counts beyond what the file holds: refused before anything is made for them.
  // The header, a material without names and one with "WALL.BMP".
  const size_t blocksAt = 4 + 2 + 8 + 2 + 45 + (45 + 8);
  struct THostile {
    const char* Title;
    size_t Offset;
    std::vector<uint8_t> Bytes;
  };
  // The block count, the sector's type, placement (named "block") and 8 kept bytes.
  const size_t sectorCounts = blocksAt + 2 + 3 + 40 + 1 + 6 + 1 + 8;
  // Each case overwrites one count in a copy of the good file. The offsets follow the builders'
  // layout byte by byte, so a change in MakeFourDs, FourDsMaterial, Placement or FourDsSector has
  // to be repeated in these sums. The block count lies at 114 and the sector's vertex count at
  // 175.
  const std::vector<THostile> hostile = {
      {"material count", 14, {0xFF, 0xFF}},
      {"block count", blocksAt, {0xFF, 0xFF}},
      {"sector vertices", sectorCounts, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"sector faces", sectorCounts + 4, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const THostile& h : hostile) {
    SCOPED_TRACE(h.Title);
    std::vector<uint8_t> bytes = whole;
    std::copy(h.Bytes.begin(), h.Bytes.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(h.Offset));
    TRun run;
    run.Load(bytes);
    EXPECT_EQ(run.Host.Messages.size(), 1u);
  }
  // A file of another kind reads nothing and says nothing.
  TRun other;
  std::vector<uint8_t> bytes = whole;
  // Byte 4 is the low byte of the number 29 that follows the four-byte signature.
  bytes[4] = 28;
  other.Load(bytes);
  EXPECT_EQ(other.H.Mesh.MeshObjects.Count(), 0);
}
