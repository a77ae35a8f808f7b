/*
 * Builds 3DS files in memory, loads them through TFile3DS and checks the mesh and material records
 * it gives. Valid trees come from TChunkWriter, whose nested calls mirror the nesting of the
 * chunks. The damaged ones are a good cube file with bytes altered, or bytes laid out wrong from
 * the start; they run from one table, and each must end in an exception whose text holds the
 * expected part.
 */
#include "formats/tds_chunks.h"

#include <gtest/gtest.h>

#include <functional>

#include "tds_test_files.h"

using namespace tdsfiles;

namespace {

// The parameter is moved from, so the reader must be given the member Bytes, which differs from it
// only in case. Bytes is declared before Db and so is destroyed after it.
struct TLoadedDb {
  std::vector<uint8_t> Bytes;
  TFile3DS Db;
  explicit TLoadedDb(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {
    Db.LoadFromStream(TBinaryReader(Bytes));
  }
};

TEST(TDSChunks, FilesOfOtherKindsGiveNothing) {
  for (uint16_t root : {uint16_t{0x1234}, uint16_t{0x3D3D}}) {
    TChunkWriter c;
    // 0x3D3D is valid inside a 0x4D4D root, as further down, but as the root itself it gives no
    // records and no error.
    c.Chunk(root, [&] { WriteObject(c, Cube("Box")); });
    TLoadedDb f(c.Bytes());
    EXPECT_EQ(f.Db.MeshRecordCount(), 0) << root;
    EXPECT_EQ(f.Db.MaterialRecordCount(), 0) << root;
  }
}

TEST(TDSChunks, MaterialLibraryFileGivesMaterialsOnly) {
  TChunkWriter c;
  c.Chunk(0x3DAA, [&] {
    WriteMaterial(c, {"Stone"});
    WriteMaterial(c, {"Wood"});
  });
  TLoadedDb f(c.Bytes());
  EXPECT_EQ(f.Db.MeshRecordCount(), 0);
  EXPECT_EQ(f.Db.MaterialRecordCount(), 2);
  ASSERT_NE(f.Db.FindMaterialRecord("wood"), nullptr);
}

TEST(TDSChunks, MeshRecordsAndMaterialLookup) {
  TChunkWriter c;
  c.Chunk(0x4D4D, [&] {
    c.Chunk(0x3D3D, [&] {
      WriteMaterial(c, {.Name = "Rock", .Transparency = 0.25f, .Falloff = true});
      // Same name but for case: the lookups below must give the first record, so 0.75 must not
      // turn up.
      WriteMaterial(c, {.Name = "ROCK", .Transparency = 0.75f});
      // The falloff flag before the transparency has no effect on it.
      c.Chunk(0xAFFF, [&] {
        c.Chunk(0xA000, [&] { c.Str("Early"); });
        c.Empty(0xA08A);
        WritePercent(c, 0xA050, 0.5f);
        // A colour's byte form wins over its float form when both are there.
        c.Chunk(0xA010, [&] {
          c.Chunk(0x0011, [&] { c.W.WriteBytes(std::vector<uint8_t>{255, 0, 0}); });
          c.Chunk(0x0010, [&] {
            for (int i = 0; i < 3; ++i) c.W.WriteSingle(0.5f);
          });
          // 255 / 255 = 1 and 51 / 255 = 0.2 are the values expected below; the other two forms
          // would give a green of 0 or 0.5.
          c.Chunk(0x0012, [&] { c.W.WriteBytes(std::vector<uint8_t>{0, 255, 51}); });
        });
      });
      c.Chunk(0x4000, [&] {
        c.Str("Lamp");
        c.Chunk(0x4600, [&] {
          for (int i = 0; i < 3; ++i) c.W.WriteSingle(0);
        });
      });
      TObjSpec box = Cube("Box", std::vector<uint32_t>(12, 1));
      box.Groups = {{"Rock", {0, 1, 2}}, {"Other", {3}}};
      box.TexVertices.assign(8, {0.5f, 0.25f});
      WriteObject(c, box);
      c.Empty(0x7777);  // unknown chunks are skipped with their contents
      WriteObject(c, TObjSpec{.Name = "Hidden", .Hidden = true});
    });
  });
  TLoadedDb f(c.Bytes());
  ASSERT_EQ(f.Db.MeshRecordCount(), 2);  // the light is no mesh
  const TMesh3DS& box = f.Db.MeshRecord(0);
  EXPECT_EQ(box.Name, "Box");
  EXPECT_FALSE(box.IsHidden);
  EXPECT_EQ(box.Vertices.size(), 8u);
  EXPECT_EQ(box.TexVertices.size(), 8u);
  EXPECT_EQ(box.Faces.size(), 12u);
  EXPECT_EQ(box.SmoothWords, std::vector<uint32_t>(12, 1));
  ASSERT_EQ(box.MatGroups.size(), 2u);
  EXPECT_EQ(box.MatGroups[1].Name, "Other");
  EXPECT_EQ(box.MatGroups[0].FaceIndices, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_TRUE(f.Db.MeshRecord(1).IsHidden);
  // Index 5 is past the two records and gives an empty mesh, not an error.
  EXPECT_TRUE(f.Db.MeshRecord(5).Vertices.empty());

  for (const char* name : {"Rock", "rock", "rOcK"}) {
    const TMaterial3DS* m = f.Db.FindMaterialRecord(name);
    ASSERT_NE(m, nullptr);
    // The falloff flag is kept as the sign of the transparency: 0.25 becomes -0.25.
    EXPECT_FLOAT_EQ(m->Transparency, -0.25f) << name;
  }
  const TMaterial3DS* early = f.Db.FindMaterialRecord("early");
  ASSERT_NE(early, nullptr);
  EXPECT_FLOAT_EQ(early->Transparency, 0.5f);
  EXPECT_FLOAT_EQ(early->Ambient.G, 1);
  EXPECT_FLOAT_EQ(early->Ambient.B, 0.2f);
  EXPECT_EQ(f.Db.FindMaterialRecord("none"), nullptr);
}

// Damaged files: each is refused with an error, never read outside its bytes.
struct TBadFile {
  const char* Title;
  std::function<std::vector<uint8_t>()> Make;
  const char* Message;  // part of the error text
};

std::vector<uint8_t> CubeFileWith(const std::function<void(std::vector<uint8_t>&)>& damage) {
  std::vector<uint8_t> b = Make3ds({}, {Cube("Box")});
  damage(b);
  return b;
}

// The offset of the first chunk with the identifier.
size_t Find(const std::vector<uint8_t>& b, uint16_t id) {
  // Identifiers are stored low byte first. The scan tries each byte offset and does not follow
  // chunk lengths, so equal bytes in earlier data would match too.
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == (id & 0xFF) && b[i + 1] == (id >> 8)) return i;
  return 0;
}

TEST(TDSChunks, DamagedFilesAreRefused) {
  const std::vector<TBadFile> cases = {
      {"empty file", [] { return std::vector<uint8_t>{}; }, "end of data"},
      {"cut inside a chunk", [] { return CubeFileWith([](auto& b) { b.resize(b.size() - 20); }); },
       "past the end"},
      {"child beyond its parent",
       [] { return CubeFileWith([](auto& b) { b[Find(b, 0x4110) + 4] = 1; }); }, "past the end"},
      {"length below a header",
       [] {
         return CubeFileWith([](auto& b) {
           const size_t at = Find(b, 0x4110) + 2;
           // A length counts its own 6-byte header, so 3 is too short for a chunk.
           b[at] = 3;
           b[at + 1] = b[at + 2] = b[at + 3] = 0;
         });
       },
       "invalid Chunk structure"},
      {"vertex count beyond the chunk",
       [] { return CubeFileWith([](auto& b) { b[Find(b, 0x4110) + 6] = 200; }); }, "Invalid count"},
      {"face count beyond the chunk",
       [] { return CubeFileWith([](auto& b) { b[Find(b, 0x4120) + 7] = 1; }); }, "Invalid count"},
      {"unknown chunk in a material",
       [] {
         // Directly under 0x3D3D an unknown chunk is skipped, as 0x7777 shows above; inside a
         // material it is an error.
         TChunkWriter c;
         c.Chunk(0x4D4D,
                 [&] { c.Chunk(0x3D3D, [&] { c.Chunk(0xAFFF, [&] { c.Empty(0xA999); }); }); });
         return c.Bytes();
       },
       "invalid Chunk structure"},
      {"triangle object not directly in its named object",
       [] {
         TChunkWriter c;
         c.Chunk(0x4D4D, [&] {
           c.Chunk(0x3D3D, [&] {
             c.Chunk(0x4000, [&] {
               c.Str("Deep");
               c.Chunk(0x3000, [&] { c.Empty(0x4100); });
             });
           });
         });
         return c.Bytes();
       },
       "not the type of object"},
      {"nested a thousand levels",
       [] {
         std::vector<uint8_t> b;
         const int depth = 1000;
         for (int i = 0; i < depth; ++i) {
           // Each length covers the headers nested in it: 6000 for the outermost, 6 for the
           // innermost. 6000 fits two bytes, so the upper two stay 0.
           const uint32_t len = static_cast<uint32_t>(6 * (depth - i));
           b.insert(b.end(),
                    {0x3D, 0x3D, static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8), 0, 0});
         }
         // With a 0x3D3D root the file would count as another kind and give nothing instead of an
         // error.
         b[0] = 0x4D, b[1] = 0x4D;
         return b;
       },
       "invalid Chunk structure"},
  };
  for (const TBadFile& c : cases) {
    SCOPED_TRACE(c.Title);
    // Made outside the try block, so an exception from the builder is not taken for a refusal.
    const std::vector<uint8_t> bytes = c.Make();
    try {
      TFile3DS db;
      db.LoadFromStream(TBinaryReader(bytes));
      for (int32_t i = 0; i < db.MeshRecordCount(); ++i) db.MeshRecord(i);
      db.FindMaterialRecord("?");
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
