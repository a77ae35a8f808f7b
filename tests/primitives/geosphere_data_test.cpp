// The geosphere's spheres: the generator behind the shipped data file, the file's reader with
// its refusals of damaged files, the store's load-once and missing-file behaviour, and the
// builder that copies a level.

#include "primitives/geosphere_data.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "../fake_host.h"
#include "engine/binary_stream.h"
#include "model/model_state.h"
#include "model/undo_history.h"
#include "primitive_test_support.h"

using namespace primtest;

namespace {

const TGeosphereLevels& Generated() {
  static const TGeosphereLevels Levels = GenerateGeosphereLevels();
  return Levels;
}

// Turns a bare level into a mesh so that IsClosed and SignedVolume can judge it. The corner order
// is kept as it is, because the sign of the volume depends on it.
TMeshA MeshOf(const TElemGeosphereData& Level) {
  TMeshA Mesh = NewTarget();
  for (const TAffineVector& v : Level.Vertices) {
    TPointA p;
    p.SetPosition(v);
    Mesh.Points.push_back(p);
  }
  for (const auto& t : Level.Triangles) {
    TTrigA Trig;
    Trig.P0 = t[0];
    Trig.P1 = t[1];
    Trig.P2 = t[2];
    Mesh.FaceG[0].FgTrig.push_back(Trig);
  }
  return Mesh;
}

// A store reading its own file, a generator wired to it, a history and a host.
struct TGeoFixture {
  QTemporaryDir Dir;
  TElementsGeom Store;
  TModelState Model;
  TUndoA Undo{&Model};
  TFakeHost Host;
  TVexmoElements E;
  TGeoFixture() {
    // The folder starts empty, so the store meets a missing file until a test calls Write.
    Store.FileName = (Dir.path() + "/VXMdata1.dll").toStdString();
    E.Geom = &Store;
    E.Undo = &Undo;
    E.Host = &Host;
  }
  // Replaces the file but not the levels a store has already read, so a test that needs other
  // contents after a successful build takes a new fixture.
  void Write(const std::vector<uint8_t>& Bytes) {
    SaveBytesSafely(Store.FileName, Bytes.data(), static_cast<int64_t>(Bytes.size()));
  }
  // Each call builds into a new mesh, so its counts are those of one build. BuildPrimitive must
  // return true even when it adds nothing, as with a missing file; the tests see that case from
  // the empty mesh.
  TMeshA Build(int32_t Points, bool Preview = false, bool Invert = false) {
    TPrimParams P = PrimitiveDefaultParams(static_cast<int32_t>(TPrimType::Geosphere));
    P.Ints[0] = Points;
    P.Checks[0] = Invert;
    TMeshA Mesh = NewTarget();
    EXPECT_TRUE(
        E.BuildPrimitive(static_cast<int32_t>(TPrimType::Geosphere), Mesh, 0, P, Preview, false));
    return Mesh;
  }
  size_t UndoPoints() const {
    size_t n = 0;
    for (const TUndoItem& i : Undo.UndoItems()) n += i.Valid ? 1 : 0;
    return n;
  }
};

const char* const kMissing =
    "File 'VXMdata1.dll' is not found.\r\nDownload it from program's site, and place it in "
    "program's folder.";

}  // namespace

TEST(GeosphereGenerator, EveryLevelIsAClosedOutwardSphereOfItsPointCount) {
  const TGeosphereLevels& Levels = Generated();
  ASSERT_EQ(Levels.size(), 257u);
  // The index is the point count, and fewer than four points enclose no volume, so levels 0 to 3
  // are empty.
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(Levels[k].Vertices.empty());
    EXPECT_TRUE(Levels[k].Triangles.empty());
  }
  for (size_t k = 4; k <= 256; ++k) {
    SCOPED_TRACE(k);
    const TElemGeosphereData& Level = Levels[k];
    ASSERT_EQ(Level.Vertices.size(), k);
    // A closed surface of triangles has E = 3F/2 edges, and V - E + F = 2 then gives F = 2V - 4: 4
    // triangles for 4 points, 508 for 256.
    ASSERT_EQ(Level.Triangles.size(), 2 * k - 4);
    // Starts above any real distance. A sphere of radius 0.5 has area pi, so k points have pi/k
    // each and a mean spacing of sqrt(pi/k); for 256 points that is about 0.111, and the smallest
    // gap must exceed half of it, about 0.055.
    double MinGap = 1e9;
    for (size_t i = 0; i < k; ++i) {
      const TAffineVector& v = Level.Vertices[i];
      EXPECT_NEAR(std::sqrt(double{v[0]} * v[0] + double{v[1]} * v[1] + double{v[2]} * v[2]), 0.5,
                  1e-6);
      for (size_t j = i + 1; j < k; ++j) {
        const TAffineVector& w = Level.Vertices[j];
        MinGap = std::min(
            MinGap, std::hypot(double{v[0]} - w[0], double{v[1]} - w[1], double{v[2]} - w[2]));
      }
    }
    // Well spread: no two points much closer than the mean spacing of k points on the sphere.
    EXPECT_GT(MinGap, 0.5 * std::sqrt(M_PI / static_cast<double>(k)));
    const TMeshA Mesh = MeshOf(Level);
    ASSERT_TRUE(IsClosed(Mesh));
    EXPECT_GT(SignedVolume(Mesh), 0);
  }
}

TEST(GeosphereGenerator, FileStartsWithItsSignatureAndRegeneratesByteForByte) {
  const std::vector<uint8_t> Bytes = GeosphereFileBytes(Generated());
  ASSERT_GE(Bytes.size(), 24u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bytes.data()), 12), "VEXMO3DData1");
  int32_t Count = 0, FirstEmpty = -1, Level4 = 0;
  std::memcpy(&Count, Bytes.data() + 12, 4);
  std::memcpy(&FirstEmpty, Bytes.data() + 16, 4);
  // Levels 0..3 take 8 bytes each; level 4 starts with its point count.
  std::memcpy(&Level4, Bytes.data() + 16 + 32, 4);
  EXPECT_EQ(Count, 257);
  EXPECT_EQ(FirstEmpty, 0);
  EXPECT_EQ(Level4, 4);
  // Generated afresh, because encoding Generated() a second time would not show a generator whose
  // result changes from call to call.
  EXPECT_EQ(GeosphereFileBytes(GenerateGeosphereLevels()), Bytes);

  TBinaryReader Reader(Bytes);
  TGeosphereLevels Read;
  ASSERT_TRUE(ReadGeosphereLevels(Reader, Read));
  ASSERT_EQ(Read.size(), Generated().size());
  EXPECT_EQ(Read[200].Vertices, Generated()[200].Vertices);
  EXPECT_EQ(Read[200].Triangles, Generated()[200].Triangles);
}

TEST(GeosphereData, DamagedFilesAreRefusedWhole) {
  // The largest level is 6, which keeps the file small. In level 4 the points take 4 x 12 = 48
  // bytes from offset 52, which puts the triangle count at 100.
  const std::vector<uint8_t> Good = GeosphereFileBytes(GenerateGeosphereLevels(6));
  // Offsets: 0 signature, 12 level count, 16.. levels 0-3 (8 bytes each), 48 level 4's point
  // count, 52 its first coordinate, 100 its triangle count, 104 its first corner.
  const auto Int32At = [](std::vector<uint8_t>& b, size_t At, int32_t v) {
    std::memcpy(b.data() + At, &v, 4);
  };
  struct TCase {
    const char* Name;
    std::function<void(std::vector<uint8_t>&)> Damage;
  };
  // Each case changes one thing in a good file. Corner 4 is the first value outside level 4's
  // points 0 to 3. The huge counts pass signed 32-bit sizes once multiplied: 0x40000000 triangles
  // of 3 bytes are 3221225472 bytes, above 2147483647.
  const TCase Cases[] = {
      {"signature", [](std::vector<uint8_t>& b) { b[11] = '2'; }},
      {"lower-case signature", [](std::vector<uint8_t>& b) { b[0] = 'v'; }},
      {"shorter than the signature", [](std::vector<uint8_t>& b) { b.resize(5); }},
      {"no level count", [](std::vector<uint8_t>& b) { b.resize(14); }},
      {"cut inside a level", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"cut after the points", [](std::vector<uint8_t>& b) { b.resize(100); }},
      {"huge level count", [&](std::vector<uint8_t>& b) { Int32At(b, 12, 0x7FFFFFFF); }},
      {"negative level count", [&](std::vector<uint8_t>& b) { Int32At(b, 12, -1); }},
      {"huge point count", [&](std::vector<uint8_t>& b) { Int32At(b, 48, 0x7FFFFFFF); }},
      {"negative point count", [&](std::vector<uint8_t>& b) { Int32At(b, 48, -4); }},
      {"huge triangle count", [&](std::vector<uint8_t>& b) { Int32At(b, 100, 0x40000000); }},
      {"corner beyond the level", [](std::vector<uint8_t>& b) { b[104] = 4; }},
      {"corner 255", [](std::vector<uint8_t>& b) { b[104] = 255; }},
      {"coordinate not a number",
       [](std::vector<uint8_t>& b) {
         // Every ordered comparison with NaN is false, so a test for too large a value would not
         // catch it.
         const float Nan = std::numeric_limits<float>::quiet_NaN();
         std::memcpy(b.data() + 52, &Nan, 4);
       }},
      {"infinite coordinate",
       [](std::vector<uint8_t>& b) {
         const float Inf = std::numeric_limits<float>::infinity();
         std::memcpy(b.data() + 56, &Inf, 4);
       }},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> Bad = Good;
    c.Damage(Bad);
    TBinaryReader Reader(Bad);
    // A level with one point serves as a mark: a refusal must neither clear the caller's levels
    // nor leave half-read ones there.
    TGeosphereLevels Levels(1);
    Levels[0].Vertices.push_back({1, 2, 3});
    EXPECT_FALSE(ReadGeosphereLevels(Reader, Levels));
    // Left as it was.
    ASSERT_EQ(Levels.size(), 1u);
    EXPECT_EQ(Levels[0].Vertices.size(), 1u);
  }

  // More than 256 points in a level cannot be indexed by single bytes.
  TGeosphereLevels Big(258);
  Big[257].Vertices.assign(257, {0, 0, 0});
  const std::vector<uint8_t> BigBytes = GeosphereFileBytes(Big);
  TBinaryReader Reader(BigBytes);
  TGeosphereLevels Levels;
  EXPECT_FALSE(ReadGeosphereLevels(Reader, Levels));
  EXPECT_TRUE(Levels.empty());
}

TEST(GeosphereBuild, PointsAreClampedToTheStoredLevels) {
  TGeoFixture G;
  G.Write(GeosphereFileBytes(Generated()));
  struct TCase {
    int32_t Asked;
    size_t Points;
  };
  for (const TCase& c :
       {TCase{3, 4}, TCase{-7, 4}, TCase{128, 128}, TCase{256, 256}, TCase{300, 256}}) {
    SCOPED_TRACE(c.Asked);
    const TMeshA Mesh = G.Build(c.Asked);
    EXPECT_EQ(Mesh.Points.size(), c.Points);
    EXPECT_EQ(Mesh.FaceG[0].FgTrig.size(), 2 * c.Points - 4);
    // Three texture entries at 4 points as at 256: the number does not grow with the triangles.
    EXPECT_EQ(Mesh.Textr1[0].size(), 3u);
    EXPECT_TRUE(IsClosed(Mesh));
    EXPECT_GT(SignedVolume(Mesh), 0);
    for (const TTrigA& t : Mesh.FaceG[0].FgTrig) EXPECT_EQ(uint32_t{t.SmoothGroups}, 1u);
  }
  EXPECT_EQ(G.UndoPoints(), 5u);
  EXPECT_TRUE(G.Host.Messages.empty());
  // Inverted: the same sphere inside out.
  EXPECT_LT(SignedVolume(G.Build(64, false, true)), 0);
}

TEST(GeosphereBuild, LevelsBeyondTheFileOrBelowFourAddNothing) {
  TGeoFixture G;
  G.Write(GeosphereFileBytes(GenerateGeosphereLevels(128)));
  EXPECT_EQ(G.Build(128).Points.size(), 128u);
  const size_t Before = G.UndoPoints();
  // A request within 4 to 256 but past the file's last level is not lowered to 128; it adds
  // neither geometry nor an undo point.
  const TMeshA Mesh = G.Build(129);
  EXPECT_TRUE(Mesh.Points.empty());
  EXPECT_TRUE(Mesh.FaceG[0].FgTrig.empty());
  EXPECT_EQ(G.UndoPoints(), Before);

  // Data in levels 0..3 is never handed out.
  TGeosphereLevels Small = GenerateGeosphereLevels(5);
  // Level 3 is made well formed, with 2 x 3 - 4 = 2 triangles back to back, so that the reader
  // accepts the file and the store has to hold the level back.
  Small[3].Vertices.assign(Small[4].Vertices.begin(), Small[4].Vertices.begin() + 3);
  Small[3].Triangles = {{0, 1, 2}, {0, 2, 1}};
  TGeoFixture H;
  H.Write(GeosphereFileBytes(Small));
  EXPECT_TRUE(H.Store.GetGeosphereVertices(3, H.Host).empty());
  EXPECT_TRUE(H.Store.GetGeosphereTriangles(3, H.Host).empty());
  EXPECT_EQ(H.Store.GetGeosphereVertices(5, H.Host).size(), 5u);
  EXPECT_TRUE(H.Store.GetGeosphereVertices(6, H.Host).empty());
  EXPECT_EQ(H.Store.LastGeosphereLevel(H.Host), 5);
}

TEST(GeosphereBuild, MissingFileWarnsOnCreateOnlyAndIsLookedForAgain) {
  TGeoFixture G;
  EXPECT_TRUE(G.Build(128, true).Points.empty());
  EXPECT_TRUE(G.Host.Messages.empty());
  // The preview above said nothing; these two builds each warn, so a failed search does not
  // silence the next one.
  EXPECT_TRUE(G.Build(128).Points.empty());
  EXPECT_TRUE(G.Build(128).Points.empty());
  EXPECT_EQ(G.Host.Messages, (std::vector<std::string>{kMissing, kMissing}));
  EXPECT_EQ(G.UndoPoints(), 0u);

  // A damaged file is refused silently; once a good one is there it is read.
  G.Write({'V', 'E', 'X'});
  EXPECT_TRUE(G.Build(16).Points.empty());
  EXPECT_EQ(G.Host.Messages.size(), 2u);
  G.Write(GeosphereFileBytes(GenerateGeosphereLevels(20)));
  EXPECT_EQ(G.Build(16).Points.size(), 16u);

  // Read once per run: later builds do not need the file.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(G.Store.FileName)));
  // 20 points were not asked for before, so this also shows that the other levels were kept and
  // not just level 16.
  EXPECT_EQ(G.Build(20).Points.size(), 20u);
}
