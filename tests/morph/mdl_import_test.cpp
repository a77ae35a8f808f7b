// Quake I models: the mesh in the model's axes with its seam texture points, skins as
// materials in the Quake palette, animations from frame names and groups, and refused or cut
// files.

#include "morph/mdl_import.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../formats/quake_test_files.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "texture/bitmap_routines.h"

namespace {

using quakefiles::MakeMdl;
using quakefiles::MdlFrames;
using quakefiles::TMdlEntry;
using quakefiles::TMdlLayout;

struct TRead {
  TMeshAs Meshes;
  TMorphCols Cols;
  std::string Info = "before";
  TGLMaterialLibrary Library;
  std::vector<std::string> Messages;

  void Read(const std::vector<uint8_t>& Bytes, const std::string& Name) {
    TBinaryReader r(Bytes);
    ReadMDLFile(r, Meshes, Cols, Name, Info, Library, Messages);
  }
};

// "name:frames" per animation of the last collection.
std::string Anims(const TMorphCols& Cols) {
  std::string text;
  for (const TMorphAnim& a : Cols.back().Anims)
    text += (text.empty() ? "" : " ") + a.Name + ":" + std::to_string(a.FramesCount);
  return text;
}

TEST(MdlImport, MeshSkinsAndAnimations) {
  TMdlLayout l;
  l.Skins = 2;
  l.Entries = MdlFrames("stand", 9);
  for (const TMdlEntry& e : MdlFrames("run", 6)) l.Entries.push_back(e);
  l.Entries.push_back({false, {{"stand10", {0, 0, 0}}}});
  l.Entries.push_back({true, {{"walk1"}, {"walk2"}, {"walk3"}, {"walk4", {40, 50, 60}}}});
  TRead r;
  r.Read(MakeMdl(l), "/models/knight.mdl");
  EXPECT_TRUE(r.Messages.empty());

  ASSERT_EQ(r.Meshes.size(), 1u);
  const TMeshA& m = r.Meshes[0];
  EXPECT_EQ(m.Name, "knight");
  EXPECT_TRUE(m.Visible);
  ASSERT_EQ(m.FaceG.size(), 1u);
  EXPECT_EQ(m.FaceG[0].Name, "FaceGroup1");
  EXPECT_EQ(m.FaceG[0].Material, "knight1");
  // (10, 20, 30) at scale 0.5 is (5, 10, 15) in the file's axes.
  ASSERT_EQ(m.Points.size(), 3u);
  EXPECT_EQ(m.Points[0].Position(), (TAffineVector{-5, 15, 10}));
  EXPECT_EQ(m.Points[1].Position(), (TAffineVector{-5.5f, 15, 10}));

  // Texel centres; the seam vertex's second point lies half a skin to the right.
  ASSERT_EQ(m.Textr1[0].size(), 6u);
  EXPECT_FLOAT_EQ(m.Textr1[0][1].U, 2.5f / 8);
  EXPECT_FLOAT_EQ(m.Textr1[0][1].V, 1 - 3.5f / 4);
  EXPECT_FLOAT_EQ(m.Textr1[0][4].U, 6.5f / 8);
  EXPECT_FLOAT_EQ(m.Textr1[0][4].V, 1 - 3.5f / 4);
  // Corners (a, c, b); the back-facing triangle takes the seam point for the seam corner.
  ASSERT_EQ(m.FaceG[0].FgTrig.size(), 2u);
  for (size_t t = 0; t < 2; ++t) {
    const TTrigA& trig = m.FaceG[0].FgTrig[t];
    EXPECT_EQ((std::array{trig.P0, trig.P1, trig.P2}), (std::array{0, 2, 1}));
    EXPECT_EQ((std::array{trig.TexInd[0][0], trig.TexInd[0][1], trig.TexInd[0][2]}),
              (t == 0 ? std::array{0, 2, 1} : std::array{0, 2, 4}));
  }

  // Two skins named after the file, pictures in the palette's colours.
  for (int k = 0; k < 2; ++k) {
    const TGLLibMaterial* mat = r.Library.LibMaterialByName("knight" + std::to_string(k + 1));
    ASSERT_NE(mat, nullptr);
    EXPECT_TRUE(mat->Texture.Enabled());
    ASSERT_EQ(mat->Texture.Image.size(), QSize(8, 4));
    const auto& c = Quake1Palette()[static_cast<size_t>(3 + 8 * 2 + k)];
    EXPECT_EQ(mat->Texture.Image.pixel(3, 2), qRgb(c[0], c[1], c[2]));
  }

  // A later "stand" starts an animation of its own; a group reads as its frames.
  ASSERT_EQ(r.Cols.size(), 1u);
  const TMorphCol& col = r.Cols[0];
  EXPECT_EQ(col.Name, "knight1");
  EXPECT_EQ(col.ParentBone, -1);
  EXPECT_EQ(col.BonesCount, 0);
  EXPECT_EQ(Anims(r.Cols), "stand:9 run:6 stand:1 walk:4");
  EXPECT_TRUE(m.VertexAnim);
  EXPECT_EQ(m.MorphName, "knight1");
  ASSERT_EQ(m.MAnims.size(), 4u);
  EXPECT_EQ(m.MAnims[2].size(), 1u);
  EXPECT_EQ(m.MAnims[2][0][0], (TAffineVector{0, 0, 0}));
  ASSERT_EQ(m.MAnims[3].size(), 4u);
  EXPECT_EQ(m.MAnims[3][3][1], (TAffineVector{-20.5f, 30, 25}));
  for (const TMorphAnim& a : col.Anims) {
    EXPECT_EQ(a.Mode, maLoop);
    EXPECT_EQ(a.Interval, 100);
    ASSERT_EQ(a.Colliders.size(), static_cast<size_t>(a.FramesCount));
  }
  EXPECT_EQ(col.Anims[0].Colliders[0].BoxMin, (TAffineVector{-0.5f, 1.5f, 1}));
  EXPECT_EQ(col.Anims[0].Colliders[0].BoxMax, (TAffineVector{-2, 3, 2.5f}));

  EXPECT_EQ(r.Info,
            "before\r\nAdditional data from md3 file=knight.mdl\r\n"
            "  Camera Position=(0; 0; 24)\r\nend\r\n");
}

TEST(MdlImport, CollectionNamesAndClampedCorners) {
  TMdlLayout l;
  l.Triangles = {{1, -5, 1, 99}};
  TRead r;
  r.Cols.push_back(NewMorphCol("Player1"));
  r.Read(MakeMdl(l), "player.mdl");
  EXPECT_EQ(r.Cols.back().Name, "player2");
  const TTrigA& t = r.Meshes[0].FaceG[0].FgTrig[0];
  EXPECT_EQ((std::array{t.P0, t.P1, t.P2}), (std::array{0, 2, 1}));
}

TEST(MdlImport, RefusedFilesChangeNothing) {
  struct TCase {
    const char* What;
    TMdlLayout Layout;
    std::string Message;  // empty: a read past the end
    // A header field set to a value the layout cannot give (offset, value).
    std::pair<size_t, int32_t> Patch{0, 0};
  };
  std::vector<TCase> cases(10);
  cases[0] = {"ident", {}, "Error! Wrong file signature 'IDP2'. This is not Quake1 file."};
  cases[0].Layout.Ident = "IDP2";
  cases[1] = {"version", {}, "Error! Wrong file version '6'."};
  cases[1].Layout.Version = 5;
  cases[2] = {"skin group", {}, "Error! Unkonw file format. Skins group count: 3"};
  cases[2].Layout.Skins = 2;
  cases[2].Layout.LastSkinGroup = 3;
  cases[3] = {"skin width 0", {}, "Error! Wrong skin size: 0 x 4."};
  cases[3].Layout.SkinWidth = 0;
  cases[4] = {"skin height 0", {}, "Error! Wrong skin size: 8 x 0."};
  cases[4].Layout.SkinHeight = 0;
  cases[5] = {"no vertices", {}, "Error! The model has 2 triangles and no vertices."};
  cases[5].Layout.TexVertices.clear();
  cases[5].Layout.Entries.clear();
  cases[6] = {"vertex count", {}, ""};
  cases[6].Layout.VertexCountField = 100000000;
  cases[7] = {"triangle count", {}, ""};
  cases[7].Layout.TriangleCountField = 2000000000;
  cases[8] = {"skin size", {}, ""};
  cases[8].Patch = {52, 65536};
  cases[9] = {"negative", {}, "Error! The file gives a negative count."};
  cases[9].Patch = {68, -1};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRead r;
    r.Cols.push_back(NewMorphCol("Kept"));
    try {
      std::vector<uint8_t> bytes = MakeMdl(c.Layout);
      if (c.Patch.first > 0) std::memcpy(bytes.data() + c.Patch.first, &c.Patch.second, 4);
      r.Read(bytes, "bad.mdl");
      ADD_FAILURE() << "read";
    } catch (const EReadError&) {
      EXPECT_TRUE(c.Message.empty());
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.what(), c.Message);
    }
    EXPECT_TRUE(r.Meshes.empty());
    EXPECT_EQ(r.Cols.size(), 1u);
    EXPECT_EQ(r.Info, "before");
    EXPECT_EQ(r.Library.Count(), 0);
  }
}

// A file that is no Quake I model is refused naming the signature it holds, whatever its bytes
// are, and the model stays as it was.
TEST(MdlImport, AWrongSignatureIsNamedAsFound) {
  struct TCase {
    const char* What;
    std::string Start;  // the file's first bytes; the rest is a sound model's
    std::string Found;
    bool Cut = false;  // the file ends after Start
  };
  const std::vector<TCase> cases = {
      {"a Quake II model", "IDP2", "IDP2"},
      {"lower case", "idpo", "idpo"},
      {"NUL and control bytes", std::string("\0\x01P\n", 4), "\\x00\\x01P\\n"},
      {"bytes beyond ASCII and a quote", "\xFF\xFEO'", "\\xFF\\xFEO'"},
      {"a file of two bytes", "ID", "ID", true},
      {"an empty file", "", "", true},
  };
  const std::vector<uint8_t> sound = MakeMdl({});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint8_t> bytes(c.Start.begin(), c.Start.end());
    if (!c.Cut) bytes.insert(bytes.end(), sound.begin() + 4, sound.end());
    TRead r;
    r.Cols.push_back(NewMorphCol("Kept"));
    try {
      r.Read(bytes, "bad.mdl");
      ADD_FAILURE() << "read";
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.what(),
                "Error! Wrong file signature '" + c.Found + "'. This is not Quake1 file.");
    }
    EXPECT_TRUE(r.Meshes.empty());
    EXPECT_EQ(r.Cols.size(), 1u);
    EXPECT_EQ(r.Info, "before");
  }
}

TEST(MdlImport, ShortFramesEndTheReadKeepingEarlierFrames) {
  struct TCase {
    const char* What;
    int32_t FrameCount;  // -1: the entries'
    size_t Cut;          // bytes taken from the end
    bool HugeGroup;
    std::string Anims, Message;
  };
  const std::vector<TCase> cases = {
      {"count beyond the frames", 2000000000, 0, false, "stand:3",
       "Wrong size ! Size: 0 Wanted: 4"},
      {"cut vertices", -1, 5, false, "stand:2", "Wrong size ! Size: 7 Wanted: 12"},
      {"cut name", -1, 30, false, "stand:2", "Wrong size ! Size: 0 Wanted: 12"},
      {"group beyond the file", -1, 0, true, "stand:3", "Wrong size ! Size: 8 Wanted: 4000000000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMdlLayout l;
    l.Entries = MdlFrames("stand", 3);
    l.FrameCountField = c.FrameCount;
    std::vector<uint8_t> bytes = MakeMdl(l);
    if (c.HugeGroup) {
      // A group entry claiming a billion frames, then its bounds and nothing more.
      for (int32_t v : {1, 1000000000, 0, 0}) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
      }
      bytes.resize(bytes.size() + 8);
      const int32_t frames = 4;
      std::memcpy(bytes.data() + 68, &frames, 4);
    }
    bytes.resize(bytes.size() - c.Cut);
    TRead r;
    r.Read(bytes, "cut.mdl");
    EXPECT_EQ(Anims(r.Cols), c.Anims);
    EXPECT_EQ(r.Messages, std::vector<std::string>{c.Message});
    ASSERT_EQ(r.Meshes.size(), 1u);
    EXPECT_EQ(r.Meshes[0].Points[2].Position(), (TAffineVector{-6, 15, 10}));
  }
}

}  // namespace
