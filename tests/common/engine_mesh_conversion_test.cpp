/*
 * These tests check how a mesh is rewritten so that its objects hold only face groups with
 * separate vertex, normal and texture indices, and how model files and material names are looked
 * up. Each conversion test builds a small mesh, converts it in place and compares the index lists,
 * the log and the number of beeps. In the calls the first flag asks for flat normals, the second
 * for log text and the third for turning strips in already indexed groups into triangles.
 * Throughout, an index without a matching entry has to fall back to 0, and the lists of a group
 * must stay equally long. The beep handler is global, so it is installed through a scoped counter.
 */
#include "common/engine_mesh_conversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/core_routines.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Counts beeps for as long as it lives. The handler holds a pointer to this object, so the object
// has to stay in place, and the destructor must remove the handler before that pointer goes stale.
// Two counters cannot overlap, as the second replaces the first one's handler.
class BeepCounter {
 public:
  BeepCounter() {
    SetBeepHandler([this] { ++Count; });
  }
  ~BeepCounter() { SetBeepHandler(nullptr); }
  int Count = 0;
};

std::vector<int32_t> Items(const TIntegerList& l) {
  return l.Data;
}

// Builds an object the mesh owns; the reference is valid as long as the mesh keeps it. The
// vertices lie on the parabola (i, i x i, 0), so three different ones are never in one line and
// always span a plane.
TMeshObject& AddObject(TGLBaseMesh& mesh, TMeshObjectMode mode, int vertices, int normals,
                       int texCoords) {
  TMeshObject& o = *mesh.MeshObjects.Add();
  o.Mode = mode;
  for (int i = 0; i < vertices; ++i) o.Vertices.Add(float(i), float(i * i), 0);
  for (int i = 0; i < normals; ++i) o.Normals.Add(0, 0, 1);
  for (int i = 0; i < texCoords; ++i) o.TexCoords.Add(float(i), 0, 0);
  return o;
}

TFGVertexNormalTexIndexList& Group(TMeshObject& o, int i) {
  auto* g = dynamic_cast<TFGVertexNormalTexIndexList*>(o.FaceGroups.Items(i));
  EXPECT_NE(g, nullptr);
  return *g;
}

// One mesh without face groups and what it must become: V, N and T are the expected vertex, normal
// and texture indices, and Log is the exact log text.
struct VertexModeCase {
  const char* Name;
  TMeshObjectMode Mode;
  int Vertices, Normals, TexCoords;
  std::vector<int32_t> V, N, T;
  const char* Log;
};

const std::string kBoth = "Переделываем текстурные координаты и нормали\r\n";

// Each strip triangle uses a vertex and the two before it, and every second one is turned round to
// keep the same facing: five vertices give (2, 0, 1), (3, 2, 1) and (4, 2, 3). The log line
// depends on which lists are empty, not on whether they are long enough, so "ShortLists" reports
// nothing to redo although missing entries become 0.
const VertexModeCase kVertexModeCases[] = {
    {"NoTexture",
     momTriangles,
     6,
     6,
     0,
     {0, 1, 2, 3, 4, 5},
     {0, 1, 2, 3, 4, 5},
     {0, 0, 0, 0, 0, 0},
     "Переделываем только текстурные координаты\r\n"},
    {"Neither",
     momTriangles,
     3,
     0,
     0,
     {0, 1, 2},
     {0, 0, 0},
     {0, 0, 0},
     "Переделываем текстурные координаты и нормали\r\n"},
    {"NoNormal",
     momTriangles,
     3,
     0,
     3,
     {0, 1, 2},
     {0, 0, 0},
     {0, 1, 2},
     "Переделываем только нормали\r\n"},
    {"Complete",
     momTriangles,
     3,
     3,
     3,
     {0, 1, 2},
     {0, 1, 2},
     {0, 1, 2},
     "Ничего не переделываем\r\n"},
    {"Strip",
     momTriangleStrip,
     5,
     5,
     5,
     {2, 0, 1, 3, 2, 1, 4, 2, 3},
     {2, 0, 1, 3, 2, 1, 4, 2, 3},
     {2, 0, 1, 3, 2, 1, 4, 2, 3},
     "Ничего не переделываем\r\n"},
    {"StripOfTwo", momTriangleStrip, 2, 2, 2, {}, {}, {}, "Ничего не переделываем\r\n"},
    // Lists shorter than the vertices from a foreign file: the missing entries fall back to 0.
    {"ShortLists",
     momTriangles,
     6,
     4,
     2,
     {0, 1, 2, 3, 4, 5},
     {0, 1, 2, 3, 0, 0},
     {0, 1, 0, 0, 0, 0},
     "Ничего не переделываем\r\n"},
    {"Empty", momTriangles, 0, 0, 0, {}, {}, {}, ""},
};

class VertexModes : public testing::TestWithParam<VertexModeCase> {};

TEST_P(VertexModes, BecomeOneIndexedGroup) {
  const VertexModeCase& c = GetParam();
  TGLFreeForm ff;
  ff.Material.LibMaterialName = "Skin";
  TMeshObject& o = AddObject(ff, c.Mode, c.Vertices, c.Normals, c.TexCoords);
  // The old text must be gone afterwards: the conversion replaces the log instead of adding to it.
  std::string log = "old";
  const uint64_t changes = ff.StructureChangedCount();
  ConvertMeshToFaceGroups(ff, true, true, false, log);
  EXPECT_EQ(log, c.Log);
  // Listeners are told of the change once for the whole conversion.
  EXPECT_EQ(ff.StructureChangedCount(), changes + 1);
  EXPECT_EQ(o.Mode, momFaceGroups);
  // Even an object without vertices, or a strip too short for a triangle, ends up with one group,
  // which then has no indices.
  ASSERT_EQ(o.FaceGroups.Count(), 1);
  auto& g = Group(o, 0);
  EXPECT_EQ(g.MaterialName, "Skin");
  EXPECT_EQ(g.Mode, fgmmTriangles);
  EXPECT_THAT(Items(g.VertexIndices), ElementsAreArray(c.V));
  EXPECT_THAT(Items(g.NormalIndices), ElementsAreArray(c.N));
  EXPECT_THAT(Items(g.TexCoordIndices), ElementsAreArray(c.T));
  if (c.Vertices > 0) {
    // An empty list receives one entry so that the index 0 used by every corner points at
    // something. An object without vertices has no corners and needs none.
    EXPECT_EQ(o.Normals.Count(), std::max(c.Normals, 1));
    EXPECT_EQ(o.TexCoords.Count(), std::max(c.TexCoords, 1));
  } else {
    EXPECT_TRUE(o.Normals.Empty() && o.TexCoords.Empty());
  }
}

INSTANTIATE_TEST_SUITE_P(ConvertMeshToFaceGroups, VertexModes, testing::ValuesIn(kVertexModeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ConvertMeshToFaceGroups, ConvertedGroupsMoveToTheEndInReverseOrder) {
  TGLFreeForm ff;
  TMeshObject& o = AddObject(ff, momFaceGroups, 4, 0, 1);
  auto* a = o.FaceGroups.Add<TFGIndexTexCoordList>();
  a->MaterialName = "A";
  a->Add(0, 0.5f, 0.25f);
  a->Add(1, 1, 1);
  a->Add(2, 0, 1);
  auto* b = o.FaceGroups.Add<TFGVertexNormalTexIndexList>();
  b->MaterialName = "B";
  auto* c = o.FaceGroups.Add<TFGVertexIndexList>();
  c->MaterialName = "C";
  c->AddTriangle(1, 2, 3);
  std::string log;
  ConvertMeshToFaceGroups(ff, false, true, false, log);
  // Groups are visited from last to first, and each converted one is appended at the end, so the
  // positions still to be visited do not shift. A, B, C becomes A, B, C' and then B, C', A', which
  // is why group 2 is logged before group 0.
  EXPECT_EQ(log,
            "Mesh 0 FaceGroup 2 Переделываем TFGVertexIndexList в TFGVertexNormalTexIndexList\r\n"
            "Mesh 0 FaceGroup 0 Переделываем TFGIndexTexCoordList в "
            "TFGVertexNormalTexIndexList\r\n");
  ASSERT_EQ(o.FaceGroups.Count(), 3);
  // B already has the wanted class, so the very same object must remain rather than a copy.
  EXPECT_EQ(o.FaceGroups[0], b);
  EXPECT_EQ(Group(o, 1).MaterialName, "C");
  EXPECT_EQ(Group(o, 2).MaterialName, "A");

  // C: no normals and no flat normals asked for: one zero normal for all; texture by vertex.
  EXPECT_THAT(Items(Group(o, 1).NormalIndices), ElementsAre(0, 0, 0));
  EXPECT_THAT(Items(Group(o, 1).TexCoordIndices), ElementsAre(0, 0, 0));  // 1..3 are past it
  // A: its own coordinates are appended after the object's one.
  EXPECT_THAT(Items(Group(o, 2).VertexIndices), ElementsAre(0, 1, 2));
  EXPECT_THAT(Items(Group(o, 2).TexCoordIndices), ElementsAre(1, 2, 3));
  EXPECT_THAT(Items(Group(o, 2).NormalIndices), ElementsAre(0, 0, 0));
  EXPECT_EQ(o.TexCoords[1], (TAffineVector{0.5f, 0.25f, 0}));
  // Both converted groups share a single zero normal instead of adding one each.
  EXPECT_EQ(o.Normals.Count(), 1);
}

TEST(ConvertMeshToFaceGroups, VertexIndexGroupGetsPlaneNormals) {
  TGLFreeForm ff;
  TMeshObject& o = *ff.MeshObjects.Add();
  o.Mode = momFaceGroups;
  // The origin and the three unit points, so the plane normals are easy to work out: (0, 1, 2)
  // faces along z and (0, 3, 1) along y.
  for (const TAffineVector& v : {TAffineVector{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}})
    o.Vertices.Add(v);
  o.TexCoords.Add(0, 0, 0);
  o.TexCoords.Add(1, 0, 0);
  auto* g = o.FaceGroups.Add<TFGVertexIndexList>();
  g->AddTriangle(0, 1, 2);
  g->AddTriangle(0, 3, 1);
  g->Add(3);  // an incomplete last triangle
  g->Add(7);  // and a vertex the object does not have
  std::string log;
  ConvertMeshToFaceGroups(ff, true, false, false, log);
  // Nothing is logged while the second flag is off, though the group is converted.
  EXPECT_EQ(log, "");
  auto& n = Group(o, 0);
  // Each full triangle gets one new normal shared by its three corners. The two corners left over
  // use index 0 and add no normal, hence the count of 2 below.
  EXPECT_THAT(Items(n.NormalIndices), ElementsAre(0, 0, 0, 1, 1, 1, 0, 0));
  // The vertex number serves as the texture index as long as it is below the two coordinates there
  // are: 0 and 1 are kept, while 2, 3 and 7 become 0.
  EXPECT_THAT(Items(n.TexCoordIndices), ElementsAre(0, 1, 0, 0, 0, 1, 0, 0));
  ASSERT_EQ(o.Normals.Count(), 2);
  EXPECT_EQ(o.Normals[0], (TAffineVector{0, 0, 1}));
  EXPECT_EQ(o.Normals[1], (TAffineVector{0, 1, 0}));
}

TEST(ConvertMeshToFaceGroups, ForeignGroupsNeverIndexPastTheirLists) {
  TGLFreeForm ff;
  TMeshObject& o = AddObject(ff, momFaceGroups, 4, 2, 1);
  auto* v = o.FaceGroups.Add<TFGVertexIndexList>();
  v->AddTriangle(1, 2, 3);  // normals only for vertices 0 and 1
  auto* t = o.FaceGroups.Add<TFGIndexTexCoordList>();
  t->VertexIndices = {0, 1, 2};
  t->TexCoords.Add(0.5f, 0.5f, 0);  // one coordinate for three corners
  std::string log;
  ConvertMeshToFaceGroups(ff, true, false, false, log);
  // These bounds must hold for any group whatever its source lists lacked, since drawing reads the
  // three lists in step.
  for (int i = 0; i < o.FaceGroups.Count(); ++i) {
    const auto& g = Group(o, i);
    ASSERT_EQ(g.NormalIndices.Count(), g.VertexIndices.Count());
    ASSERT_EQ(g.TexCoordIndices.Count(), g.VertexIndices.Count());
    for (int32_t n : g.NormalIndices) EXPECT_TRUE(n >= 0 && n < o.Normals.Count());
    for (int32_t x : g.TexCoordIndices) EXPECT_TRUE(x >= 0 && x < o.TexCoords.Count());
  }
  // The reverse walk puts the texture group first. Its one own coordinate is appended behind the
  // object's at index 1, and its other two corners fall back to 0.
  EXPECT_THAT(Items(Group(o, 0).TexCoordIndices), ElementsAre(1, 0, 0));  // the texture group
  // The object has normals of its own, so they are used by vertex number even though flat normals
  // were asked for: 1 exists, 2 and 3 do not.
  EXPECT_THAT(Items(Group(o, 1).NormalIndices), ElementsAre(1, 0, 0));

  // Two corners without normals: no plane, one zero normal serves.
  TGLFreeForm ff2;
  TMeshObject& o2 = AddObject(ff2, momFaceGroups, 2, 0, 0);
  o2.FaceGroups.Add<TFGVertexIndexList>()->VertexIndices = {0, 1};
  ConvertMeshToFaceGroups(ff2, true, false, false, log);
  EXPECT_THAT(Items(Group(o2, 0).NormalIndices), ElementsAre(0, 0));
  EXPECT_EQ(o2.Normals.Count(), 1);
}

TEST(ConvertMeshToFaceGroups, NonTriangleGroupBeepsAndStripsBecomeTriangles) {
  TGLFreeForm ff;
  TMeshObject& o = AddObject(ff, momFaceGroups, 4, 4, 4);
  auto* full = o.FaceGroups.Add<TFGVertexNormalTexIndexList>();
  full->Mode = fgmmTriangleStrip;
  for (int i = 0; i < 4; ++i) full->Add(i, i, i);
  auto* strip = o.FaceGroups.Add<TFGVertexIndexList>();
  strip->Mode = fgmmTriangleStrip;
  strip->VertexIndices = {0, 1, 2};

  BeepCounter beeps;
  std::string log;
  // This call gives the second group its new class but leaves it a strip, because the third flag
  // is off.
  ConvertMeshToFaceGroups(ff, false, true, false, log);
  EXPECT_EQ(beeps.Count, 1);
  EXPECT_THAT(log, testing::HasSubstr("\r\nMode <> fgmmTriangles\r\n"));
  EXPECT_EQ(Group(o, 1).Mode, fgmmTriangleStrip);

  ConvertMeshToFaceGroups(ff, false, false, true, log);
  EXPECT_EQ(beeps.Count, 3);  // one per strip group
  EXPECT_EQ(Group(o, 0).Mode, fgmmTriangles);
  // Four strip corners give (0, 1, 2) and the turned (3, 2, 1). Normal and texture indices must be
  // reordered in the same way, or corners would swap their attributes.
  EXPECT_THAT(Items(Group(o, 0).VertexIndices), ElementsAre(0, 1, 2, 3, 2, 1));
  EXPECT_THAT(Items(Group(o, 0).NormalIndices), ElementsAre(0, 1, 2, 3, 2, 1));
  EXPECT_THAT(Items(Group(o, 0).TexCoordIndices), ElementsAre(0, 1, 2, 3, 2, 1));
}

// Quads and fans do not come in threes: each group becomes its triangles before its corners are
// read in threes, so no corner is lost, every triangle gets the normal of its own plane and a
// corner keeps its own texture coordinate.
TEST(ConvertMeshToFaceGroups, QuadAndFanGroupsBecomeTheirTriangles) {
  struct TCase {
    const char* Name;
    TFaceGroupMeshMode Mode;
    int32_t Corners;                 // vertex indices 0 .. Corners - 1, as the group draws them
    std::vector<int32_t> Triangles;  // the vertex indices in threes
  };
  // A quad a, b, c, d is split into (a, b, c) and (a, c, d), so eight corners become twelve
  // indices. In a fan all triangles start at the first corner, and five corners give three of
  // them.
  const std::vector<TCase> cases = {
      {"two quads", fgmmQuads, 8, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
      {"a fan", fgmmTriangleFan, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
  };
  for (const TCase& c : cases) {
    for (const bool ownTexCoords : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (ownTexCoords ? ", texture-coordinate group" : ""));
      TGLFreeForm ff;
      TMeshObject& o = *ff.MeshObjects.Add();
      o.Mode = momFaceGroups;
      // Each vertex off the plane of the ones before, so each triangle has its own plane.
      for (int32_t v = 0; v < c.Corners; ++v)
        o.Vertices.Add(float(v % 2), float(v / 2), float(v * v));
      // The class with own texture coordinates derives from the plain one, so both variants share
      // the setup, and only adding a corner needs the cast back.
      TFGVertexIndexList* g = ownTexCoords ? o.FaceGroups.Add<TFGIndexTexCoordList>()
                                           : o.FaceGroups.Add<TFGVertexIndexList>();
      g->Mode = c.Mode;
      for (int32_t v = 0; v < c.Corners; ++v) {
        if (ownTexCoords)
          static_cast<TFGIndexTexCoordList*>(g)->Add(v, TAffineVector{float(v), 0.5f, 0});
        else
          g->Add(v);
      }
      BeepCounter beeps;
      std::string log;
      ConvertMeshToFaceGroups(ff, true, true, false, log);
      EXPECT_THAT(log, testing::HasSubstr("\r\nMode <> fgmmTriangles\r\n"));
      EXPECT_EQ(beeps.Count, 1);
      const auto& n = Group(o, 0);
      EXPECT_EQ(n.Mode, fgmmTriangles);
      ASSERT_THAT(Items(n.VertexIndices), ElementsAreArray(c.Triangles));
      ASSERT_EQ(n.TexCoordIndices.Count(), n.VertexIndices.Count());
      ASSERT_EQ(n.NormalIndices.Count(), n.VertexIndices.Count());
      if (ownTexCoords) {
        for (int32_t k = 0; k < n.VertexIndices.Count(); ++k) {
          // Corner v was added with vertex v and the coordinate (v, 0.5, 0), so the expected
          // coordinate follows from the vertex index. A corner that is repeated by the split must
          // bring its own coordinate along.
          const TAffineVector own{float(n.VertexIndices[k]), 0.5f, 0};
          EXPECT_EQ(o.TexCoords[n.TexCoordIndices[k]], own) << "corner " << k;
        }
        continue;
      }
      // The expected normal is worked out again from the three vertices of each resulting
      // triangle. Reading the quad's corners in threes before the split would pair them with the
      // wrong planes.
      for (int32_t k = 0; k + 2 < n.VertexIndices.Count(); k += 3) {
        const int32_t* t = &n.VertexIndices[k];
        const TAffineVector plane =
            CalcPlaneNormal(o.Vertices[t[0]], o.Vertices[t[1]], o.Vertices[t[2]]);
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(o.Normals[n.NormalIndices[k + i]], plane) << "corner " << k + i;
      }
    }
  }
}

struct SmdCase {
  const char* Name;
  std::string Text;
  bool AnimationOnly;
};

// The first two lines must be exactly "version 1" and "nodes", with no other case, trailing blank
// or empty line between, whichever of LF, CRLF or CR ends them. After that a "triangles" line in
// any case means the file has geometry.
const SmdCase kSmdCases[] = {
    {"AnimationLF", "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\nend\n", true},
    {"AnimationCRLF", "version 1\r\nnodes\r\nend\r\n", true},
    {"AnimationCR", "version 1\rnodes\rend", true},
    {"JustTwoLines", "version 1\nnodes", true},
    {"WithTriangles", "version 1\nnodes\nend\nTriangles\nend\n", false},
    {"CapitalVersion", "Version 1\nnodes\nend\n", false},
    {"TrailingBlank", "version 1 \nnodes\nend\n", false},
    {"NodesNotSecond", "version 1\n\nnodes\n", false},
    {"OneLine", "version 1\n", false},
    {"Empty", "", false},
};

class SmdFiles : public testing::TestWithParam<SmdCase> {};

TEST_P(SmdFiles, AnimationOnly) {
  // The case name is part of the file name, so cases running at the same time do not share a file.
  const auto path =
      std::filesystem::path(testing::TempDir()) / (std::string("smd_") + GetParam().Name + ".smd");
  {
    // Binary mode keeps the line ends as given in the case, and the inner block closes the file
    // before it is read.
    std::ofstream f(path, std::ios::binary);
    f << GetParam().Text;
  }
  EXPECT_EQ(IsSMDAnimationOnly(path.string()), GetParam().AnimationOnly);
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(IsSMDAnimationOnly, SmdFiles, testing::ValuesIn(kSmdCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(IsSMDAnimationOnly, MissingFileThrows) {
  // A missing file must not look like one that merely holds geometry, so it throws instead of
  // returning false.
  EXPECT_THROW(IsSMDAnimationOnly(testing::TempDir() + "no_such_file.smd"), std::runtime_error);
}

TEST(MaterialNames, LookUpWithoutCaseAndFindAFreeName) {
  TGLMaterialLibrary lib;
  lib.Add("mat1");
  lib.Add("Mat2");
  lib.Add("Stone");
  EXPECT_EQ(LibMaterialIndex("STONE", &lib), 2);
  // Case is ignored, but the whole name has to match; a prefix is not enough.
  EXPECT_EQ(LibMaterialIndex("Ston", &lib), -1);
  EXPECT_EQ(LibMaterialIndex("Stone", nullptr), -1);
  // Numbers are tried from 1 upwards and names are compared without case, so "mat1" blocks "Mat1"
  // and the first free one is "Mat3". Without a library nothing is taken and the first try stands.
  EXPECT_EQ(UniqueMaterialName(&lib, "Mat"), "Mat3");
  EXPECT_EQ(UniqueMaterialName(nullptr, "Mat"), "Mat1");
}

}  // namespace
