/*
 * Tests the export of models as .x text and the split of points that comes before it. SeamQuad is
 * the small model with a texture seam; large random meshes are compared with SplitCornerByCorner,
 * a plain version of the same split. XText exports into memory for checks of the text, and
 * TFullDevice makes the write fail at a chosen byte. The last tests save real files and, where
 * assimp is installed, let it read them.
 */
#include "formats/x_file.h"

#include <gtest/gtest.h>

#include <QIODevice>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <regex>

#include "engine/binary_stream.h"
#include "format_test_support.h"
#include "formats/obj_export.h"
#include "texture/material_file_names.h"

using namespace formattest;

namespace {

TPointA Point(float X, float Y, float Z) {
  TPointA p;
  p.SetPosition({X, Y, Z});
  return p;
}

// A, B and C number the mesh's points, TA, TB and TC its texture points. The two numberings are
// separate until the split makes them one.
TTrigA Trig(int32_t A, int32_t B, int32_t C, int32_t TA, int32_t TB, int32_t TC) {
  TTrigA t;
  t.P0 = A, t.P1 = B, t.P2 = C;
  t.TexInd[0][0] = TA, t.TexInd[0][1] = TB, t.TexInd[0][2] = TC;
  t.SmoothGroups = 1;
  return t;
}

// A quad whose two triangles meet point 2 with different texture points, and an unused point.
TMeshA SeamQuad(const std::string& Name) {
  TMeshA m;
  m.Name = Name;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0), Point(5, 5, 5)};
  m.Textr1[0] = {{0, 0, 0}, {1, 0, 0}, {1, 0.25f, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};
  m.FaceG.resize(2);
  m.FaceG[0].Material = "wood";
  m.FaceG[0].FgTrig = {Trig(0, 1, 2, 0, 1, 2)};
  m.FaceG[1].Material = "nothing";
  // Point 2 has texture point 4, (0.5, 0.5), here and texture point 2, (1, 0.25), in the first
  // triangle.
  m.FaceG[1].FgTrig = {Trig(0, 2, 3, 0, 4, 3)};
  return m;
}

std::string XText(const TMeshAs& Model, const TGLMaterialLibrary& Library,
                  const TMatFileNames& Names) {
  TBinaryWriter w;
  // ASSERT_TRUE would not compile here, as it returns without a value.
  EXPECT_TRUE(ExportXFile(w, Model, &Library, &Names));
  return {w.Data().begin(), w.Data().end()};
}

TEST(XWriter, SplitGivesEveryPointOneTexturePoint) {
  TMeshAs copy;
  const TMeshAs model{SeamQuad("Quad")};
  SplitPointsByTexture(copy, model);
  const TMeshA& m = copy[0];
  ASSERT_EQ(m.Points.size(), 6u);  // point 2 doubled
  EXPECT_EQ(m.Points[5].Position(), m.Points[2].Position());
  ASSERT_EQ(m.Textr1[0].size(), 6u);
  // After the split one index serves a corner for both lists, the points and the texture points.
  for (const TFaceA& f : m.FaceG)
    for (const TTrigA& t : f.FgTrig)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(int32_t{t.TexInd[0][c]}, t.Corner(c));
  // The first triangle met point 2 earlier and keeps it, so the second gets the copy. Copies go to
  // the end, and the old points keep their numbers.
  EXPECT_EQ(int32_t{m.FaceG[1].FgTrig[0].P1}, 5);
  EXPECT_EQ(float{m.Textr1[0][5].U}, 0.5f);
  EXPECT_EQ(float{m.Textr1[0][4].U}, 0.0f);  // unused point: (0, 0)
  EXPECT_EQ(model[0].Points.size(), 5u);
}

// The split as one pass over the corners in order: a point keeps its first corner's texture
// point, each other coordinate gets a copy, made when first met.
void SplitCornerByCorner(TMeshA& Mesh) {
  const TTexturPoints tex = Mesh.Textr1[0];
  // A texture index outside the list is no error: the corner gets a default texture point.
  const auto cornerTex = [&](int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < tex.size() ? tex[static_cast<size_t>(i)]
                                                         : TTexturPoint{};
  };
  // copies lists the copies made of each original point, own holds the texture point each point
  // ended up with, and set tells whether a corner has claimed it. own and set must grow along with
  // Points; copies need not, because corners are read before they are changed and so name original
  // points.
  std::vector<std::vector<int32_t>> copies(Mesh.Points.size());
  std::vector<TTexturPoint> own(Mesh.Points.size());
  std::vector<bool> set(Mesh.Points.size());
  for (TFaceA& f : Mesh.FaceG)
    for (TTrigA& t : f.FgTrig) {
      for (int c = 0; c < 3; ++c) {
        const int32_t p = t.Corner(c);
        const TTexturPoint tp = cornerTex(t.TexInd[0][c]);
        // Selected is not compared, so the flag of the corner that came first stays. A NaN equals
        // nothing, itself included, so once a point is claimed each further corner with a NaN
        // makes another copy.
        const auto same = [&](const TTexturPoint& a) { return a.U == tp.U && a.V == tp.V; };
        if (!set[static_cast<size_t>(p)]) {
          set[static_cast<size_t>(p)] = true;
          own[static_cast<size_t>(p)] = tp;
        } else if (!same(own[static_cast<size_t>(p)])) {
          int32_t found = -1;
          for (const int32_t k : copies[static_cast<size_t>(p)])
            if (same(own[static_cast<size_t>(k)])) found = found < 0 ? k : found;
          if (found < 0) {
            found = static_cast<int32_t>(Mesh.Points.size());
            // The standard lets push_back take an element of the same vector, even when the vector
            // has to grow.
            Mesh.Points.push_back(Mesh.Points[static_cast<size_t>(p)]);
            own.push_back(tp);
            set.push_back(true);
            copies[static_cast<size_t>(p)].push_back(found);
          }
          t.SetCorner(c, found);
        }
      }
      for (int c = 0; c < 3; ++c) t.TexInd[0][c] = t.Corner(c);
    }
  Mesh.Textr1[0].assign(own.begin(), own.end());
}

// Meshes of more triangles than one thread takes, in face groups (one empty), whose corners
// name texture points shared, repeated, missing (out of range) or with a NaN coordinate.
TEST(XWriter, SplitEqualsTheSplitCornerByCorner) {
  // The fixed seed gives the same meshes on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  for (const int pool : {1, 3, 40}) {
    SCOPED_TRACE(pool);
    TMeshA m;
    for (int i = 0; i < 5000; ++i) m.Points.push_back(Point(float(i), float(i % 7), 0));
    // In the pool of 40 the same coordinates come back under other numbers: entries 0 and 15 are
    // both (0, 0), but differ in Selected.
    for (int i = 0; i < pool; ++i)
      m.Textr1[0].push_back({float(i % 5) / 4, float(i % 3) / 2, static_cast<uint8_t>(i % 2)});
    m.Textr1[0].push_back({std::numeric_limits<float>::quiet_NaN(), 0, 1});
    m.FaceG.resize(4);
    // Group 1 stays empty; the other three hold 90000 triangles together.
    for (size_t g : {0u, 2u, 3u})
      for (int n = 0; n < 30000; ++n) {
        // The last ten of the 5000 points are never drawn, so there are unused points too.
        const auto p = [&] { return static_cast<int32_t>(rng() % 4990); };
        const auto ti = [&] {
          const uint32_t r = rng() % 100;
          // Of 100 values two give -1 and two give 1000, both outside the list, and one gives the
          // NaN entry, which stands at index pool.
          return r < 2 ? -1 : r < 4 ? 1000 : r < 5 ? pool : static_cast<int32_t>(r % pool);
        };
        // C++ leaves the order of these calls open, so the mesh may differ between compilers. Both
        // splits get the same mesh, so the comparison still holds.
        m.FaceG[g].FgTrig.push_back(Trig(p(), p(), p(), ti(), ti(), ti()));
      }
    TMeshAs copy;
    SplitPointsByTexture(copy, {m});
    TMeshA expected = m;
    SplitCornerByCorner(expected);
    const TMeshA& got = copy[0];
    ASSERT_EQ(got.Points.size(), expected.Points.size());
    for (size_t i = 0; i < got.Points.size(); ++i)
      ASSERT_EQ(got.Points[i].Position(), expected.Points[i].Position()) << i;
    ASSERT_EQ(got.Textr1[0].size(), expected.Textr1[0].size());
    for (size_t i = 0; i < got.Textr1[0].size(); ++i) {
      const TTexturPoint& a = got.Textr1[0][i];
      const TTexturPoint& b = expected.Textr1[0][i];
      // The bytes are compared because a NaN is not equal to itself.
      ASSERT_EQ(std::memcmp(&a.U, &b.U, 4), 0) << i;
      ASSERT_EQ(std::memcmp(&a.V, &b.V, 4), 0) << i;
      ASSERT_EQ(a.Selected, b.Selected) << i;
    }
    for (size_t g = 0; g < got.FaceG.size(); ++g)
      for (size_t t = 0; t < got.FaceG[g].FgTrig.size(); ++t)
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(got.FaceG[g].FgTrig[t].Corner(c), expected.FaceG[g].FgTrig[t].Corner(c));
          ASSERT_EQ(int32_t{got.FaceG[g].FgTrig[t].TexInd[0][c]},
                    int32_t{expected.FaceG[g].FgTrig[t].TexInd[0][c]});
        }
  }
  TMeshAs copy;
  TMeshA bad = SeamQuad("Bad");
  // Index 5 is one past the five points. A missing texture point is forgiven, a missing point is
  // not.
  bad.FaceG[1].FgTrig[0].P2 = 5;
  EXPECT_THROW(SplitPointsByTexture(copy, {bad}), std::out_of_range);
}

// A device that takes Room bytes and then fails, as a full disk does.
class TFullDevice : public QIODevice {
 public:
  // A QIODevice takes no data until it is open.
  explicit TFullDevice(qint64 Room) : FRoom(Room) { open(QIODevice::WriteOnly); }
  qint64 Written = 0;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 Size) override {
    // A write that fits only in part takes what fits and returns the short count; the next one
    // fails. With room for 10 bytes and writes of 8, the calls return 8, 2 and -1, so Written ends
    // at exactly Room.
    if (Written >= FRoom) return -1;
    const qint64 n = std::min(Size, FRoom - Written);
    Written += n;
    return n;
  }

 private:
  qint64 FRoom;
};

// A write that fails in the middle of a long list (made on several threads) ends the save with
// the write's error, whichever list it falls in; the text before it went out whole.
TEST(XWriter, AFailedWriteInALongListIsAnError) {
  TMeshA grid;
  grid.Name = "Grid";
  // This makes 160000 points and 399 * 399 = 159201 triangles, one for each cell, with the columns
  // going to the two groups in turn.
  const int n = 400;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      grid.Points.push_back(Point(0.25f * x, 0.5f * y, 0.001f * x * y));
      grid.Textr1[0].push_back({float(x) / n, float(y) / n, 0});
    }
  grid.FaceG.resize(2);
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      const int a = y * n + x;
      grid.FaceG[static_cast<size_t>(x % 2)].FgTrig.push_back(
          Trig(a, a + 1, a + n + 1, a, a + 1, a + n + 1));
    }
  TBinaryWriter whole;
  ASSERT_TRUE(ExportXFile(whole, {grid}, nullptr, nullptr));
  const auto size = static_cast<qint64>(whole.Data().size());
  // Room 0 fails at the very first byte and size - 10 close to the end, so an error in the last
  // write must reach the caller as well.
  for (const qint64 room : {qint64{0}, size / 5, size / 2, size - 10}) {
    TFullDevice device(room);
    EXPECT_THROW(ExportXFile(device, {grid}, nullptr, nullptr), EFileError) << room;
    EXPECT_EQ(device.Written, room);
  }
  // With exactly enough room the same grid goes through, so the errors above came from the device.
  TFullDevice enough(size);
  EXPECT_TRUE(ExportXFile(enough, {grid}, nullptr, nullptr));
  EXPECT_EQ(enough.Written, size);
}

TEST(XWriter, TextHasTheFramesListsAndMaterials) {
  TGLMaterialLibrary library;
  library.Add("wood")->FrontProperties.Diffuse = {0.5f, 0.25f, 1, 1};
  TMatFileNames names;
  // The library does not know this material, so its colours come from DefaultMat, but its texture
  // name must still be written.
  names.Add("nothing", "stone.bmp");
  const std::string x = XText({SeamQuad("A"), SeamQuad("B")}, library, names);
  // A search backwards from position 0 can match only at the start of the text.
  EXPECT_EQ(x.rfind("xof 0302txt 0032\r\n\r\n  // *.x-file exported by Vexmo3D", 0), 0u);
  EXPECT_NE(x.find("Frame Scene_Root {\r\n\r\n  FrameTransformMatrix {\r\n    1.000000, 0.000000, "
                   "0.000000, 0.000000,\r\n"),
            std::string::npos);
  // Each frame has 6 points, the five and the copy of point 2, hence the face 0,5,3. The material
  // list reads: 2 materials, 2 faces, face 0 with material 0, face 1 with material 1.
  for (const char* expected :
       {"  Frame A {\r\n", "  Frame B {\r\n", "      6;\r\n",
        "      5.000000;5.000000;5.000000;,\r\n",
        "      2;\r\n      3;0,1,2;,\r\n      3;0,5,3;;\r\n",        // faces, each frame from 0
        "        1.000000;-0.250000;,\r\n",                          // V negated
        "        2;\r\n        2;\r\n        0,\r\n        1;\r\n",  // material list
        "        Material wood {\r\n          0.500000;0.250000;1.000000;1.000000;;\r\n",
        "        Material DefaultMat {\r\n          0.800000;0.800000;0.800000;0.000000;;\r\n",
        "          TextureFilename {\r\n            \"stone.bmp\";\r\n          }\r\n",
        "  }  // Frame B end\r\n", "}  // Frame Scene_Root end\r\n"})
    EXPECT_NE(x.find(expected), std::string::npos) << expected;
  // Every block opened is closed.
  EXPECT_EQ(std::count(x.begin(), x.end(), '{'), std::count(x.begin(), x.end(), '}'));
}

// Other readers take a frame's or material's name as one token: names written by other tools
// ("01 - Default", "Box 1") become identifiers.
TEST(XWriter, NamesBecomeIdentifiers) {
  TGLMaterialLibrary library;
  library.Add("01 - Default");
  TMatFileNames names;
  // Lookups go by the name as the model has it; only the written text gets the identifier.
  names.Add("01 - Default", "stone.bmp");
  TMeshA mesh = SeamQuad("Box 1");
  mesh.FaceG[0].Material = "01 - Default";
  const std::string x = XText({mesh}, library, names);
  // The blank, the dash and the blank each become an underscore, and one more goes in front
  // because the name starts with a digit.
  for (const char* expected : {"  Frame Box_1 {\r\n", "        Material _01___Default {\r\n",
                               "            \"stone.bmp\";\r\n", "  }  // Frame Box_1 end\r\n"})
    EXPECT_NE(x.find(expected), std::string::npos) << expected;
}

TEST(XWriter, EmptyModelIsRefusedWithoutAFile) {
  QTemporaryDir dir;
  const std::string name = dir.path().toStdString() + "/empty.x";
  EXPECT_FALSE(SaveAsXFile(name, {}, nullptr, true, nullptr));
  EXPECT_FALSE(std::filesystem::exists(name));
  // A triangle naming a missing point fails the export and leaves no file.
  TMeshA bad = SeamQuad("Bad");
  bad.FaceG[0].FgTrig[0].P2 = 99;
  // The split throws for such a point, but the caller of the save gets false.
  EXPECT_FALSE(SaveAsXFile(name, {bad}, nullptr, true, nullptr));
  EXPECT_FALSE(std::filesystem::exists(name));
}

// Another tool reads what the writers write (when assimp's command-line tool is installed).
TEST(ExportedFiles, OpenInAnotherTool) {
  const QString assimp = QStandardPaths::findExecutable("assimp");
  if (assimp.isEmpty()) GTEST_SKIP() << "assimp (assimp-utils) not installed";
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  TGLMaterialLibrary library;
  library.Add("wood");
  library.Add("nothing");
  TMeshAs model{SeamQuad("A"), SeamQuad("B")};
  // Two different meshes: the tool folds identical ones together.
  for (TPointA& p : model[1].Points) p.Z += 2;
  ASSERT_TRUE(SaveAsXFile(folder + "/m.x", model, &library, true, nullptr));
  ASSERT_TRUE(ExportModelObjMtl(folder + "/m.obj", folder + "/m.mlb", model, &library, {}));
  for (const char* file : {"/m.x", "/m.obj"}) {
    QProcess p;
    p.start(assimp, {"info", QString::fromStdString(folder + file)});
    ASSERT_TRUE(p.waitForFinished(60000)) << file;
    const std::string out = p.readAllStandardOutput().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << file << out << p.readAllStandardError().toStdString();
    std::smatch faces;
    ASSERT_TRUE(std::regex_search(out, faces, std::regex(R"(Faces:\s+(\d+))"))) << out;
    // Two quads of two triangles each.
    EXPECT_EQ(faces[1], "4") << file << out;
  }
}

}  // namespace
