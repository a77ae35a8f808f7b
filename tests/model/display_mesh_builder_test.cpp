#include "model/display_mesh_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_batches.h"
#include "engine/mesh_objects.h"
#include "mesh_fixtures.h"
#include "model/smooth_normals.h"

namespace {

using namespace fixtures;
using testing::ElementsAre;

std::vector<int32_t> Items(const TIntegerList& l) {
  return l.Data;
}

TFGVertexNormalTexIndexListLigthMaps& IndexedGroup(TMeshObject& o, int i) {
  auto* g = dynamic_cast<TFGVertexNormalTexIndexListLigthMaps*>(o.FaceGroups.Items(i));
  EXPECT_NE(g, nullptr);
  return *g;
}

// A shown face group in either form: indexed (a list per kind) or lean (the point index names
// the position, the normal and the texture coordinate).
TFGVertexIndexList& ShownGroup(TMeshObject& o, int i) {
  auto* g = dynamic_cast<TFGVertexIndexList*>(o.FaceGroups.Items(i));
  EXPECT_NE(g, nullptr);
  return *g;
}
bool IsLean(TMeshObject& o) {
  return o.FaceGroups.Count() > 0 &&
         dynamic_cast<TFGVertexNormalTexIndexList*>(o.FaceGroups.Items(0)) == nullptr;
}
int32_t NormalIndex(TMeshObject& o, int group, int corner) {
  const TFGVertexIndexList& g = ShownGroup(o, group);
  const auto* n = dynamic_cast<const TFGVertexNormalTexIndexList*>(&g);
  return n ? n->NormalIndexAt(corner) : g.VertexIndices[corner];
}

// Builds with the common arguments; returns the built mesh object.
struct Builder {
  TGLFreeForm FreeForm;
  std::vector<TMatrix> Bones;
  bool Skinned = false;
  bool Flat = false;
  int32_t Anim = -1, Frame = -1;
  uint8_t Mirror = 0;

  TMeshObject& Build(TMeshA& mesh, int32_t index = -1) {
    BuildRenderMesh(mesh, FreeForm, index, Bones, Skinned, Flat, Anim, Frame, Mirror);
    return *FreeForm.MeshObjects.Items(index >= 0 && index < FreeForm.MeshObjects.Count()
                                           ? index
                                           : FreeForm.MeshObjects.Count() - 1);
  }
};

// The normal of each corner of each engine face group as drawn.
TAffineVector CornerNormal(TMeshObject& o, int group, int corner) {
  return o.Normals[NormalIndex(o, group, corner)];
}

struct CubeCase {
  const char* Name;
  uint32_t (*SideBits)(int);
  bool Flat;
  int32_t Normals;
  bool SideNormals;
};

const CubeCase kCubeCases[] = {
    {"OwnBitPerSide", [](int s) { return 1u << s; }, false, 24, true},
    {"AllInGroup1", [](int) { return 1u; }, false, 8, false},
    {"NoBitsShareFaceNormals", [](int) { return 0u; }, false, 6, true},
    {"FlatShaded", [](int) { return 1u; }, true, 6, true},
};

class CubeDisplay : public testing::TestWithParam<CubeCase> {};

TEST_P(CubeDisplay, NormalsBySmoothingGroups) {
  const CubeCase& c = GetParam();
  TMeshA cube = Cube(c.SideBits);
  Builder b;
  b.Flat = c.Flat;
  TMeshObject& o = b.Build(cube);
  EXPECT_EQ(o.Mode, momFaceGroups);
  EXPECT_EQ(o.Vertices.Count(), 8);
  EXPECT_EQ(o.TexCoords.Count(), 8);  // no layer 0: one zero coordinate per point
  EXPECT_EQ(o.Normals.Count(), c.Normals);
  ASSERT_EQ(o.FaceGroups.Count(), 1);
  auto& g = ShownGroup(o, 0);
  EXPECT_EQ(g.MaterialName, "Mat");
  EXPECT_EQ(g.Mode, fgmmTriangles);
  EXPECT_EQ(g.LightMapIndex, -1);
  // Points with one normal each (one smoothing group) take the lean form.
  EXPECT_EQ(IsLean(o), c.Normals == 8);
  if (!IsLean(o)) {
    EXPECT_TRUE(IndexedGroup(o, 0).LightMapIndices.Empty());
  }
  const auto& trigs = cube.FaceG[0].FgTrig;
  for (int t = 0; t < 12; ++t)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(g.VertexIndices[t * 3 + k], trigs[t].Corner(k));
      const TAffineVector n = VectorNormalize(CornerNormal(o, 0, t * 3 + k));
      ExpectNear(n, c.SideNormals ? CubeSideNormal(t / 2)
                                  : VectorNormalize(cube.Points[trigs[t].Corner(k)].Position()));
    }
}

INSTANTIATE_TEST_SUITE_P(BuildRenderMesh, CubeDisplay, testing::ValuesIn(kCubeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Two right triangles in the XY plane sharing the edge from point 0 to point 2.
TMeshA Quad(uint32_t bits1, uint32_t bits2) {
  TMeshA m;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
  m.FaceG.push_back(Face({Trig(0, 1, 2, bits1), Trig(0, 2, 3, bits2)}));
  return m;
}

TEST(BuildRenderMesh, SmoothedNormalsAreAngleWeightedSums) {
  TMeshA m = Quad(SmoothGroupBit(3), SmoothGroupBit(3));
  Builder b;
  TMeshObject& o = b.Build(m);
  ASSERT_EQ(o.Normals.Count(), 4);
  ExpectNear(CornerNormal(o, 0, 0), {0, 0, 0.5f});  // 45 + 45 degrees at point 0
  ExpectNear(CornerNormal(o, 0, 1), {0, 0, 0.5f});  // 90 degrees at point 1
  ExpectNear(CornerNormal(o, 0, 5), {0, 0, 0.5f});  // 90 degrees at point 3
  EXPECT_EQ(NormalIndex(o, 0, 0), NormalIndex(o, 0, 3));

  // Groups 3 and 5 on the first triangle, where neither had a normal yet: its own normal
  // counts twice at its points.
  m = Quad(SmoothGroupBit(3) | SmoothGroupBit(5), 0);
  TMeshObject& o2 = b.Build(m, 0);
  ExpectNear(CornerNormal(o2, 0, 1), {0, 0, 1});
  ExpectNear(CornerNormal(o2, 0, 0), {0, 0, 0.5f});
}

// Groups 1 and 2 meet at point 0 in the first face group and are joined there by the second:
// every corner at the point shows one normal, each right angle counted once (the join takes
// the place of the third triangle's second count).
TEST(BuildRenderMesh, GroupsJoinedByALaterFaceGroupShareOneNormal) {
  TMeshA m;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(-1, 0, 0), Point(0, -1, 0)};
  m.FaceG.push_back(Face({Trig(0, 1, 2, 1), Trig(0, 2, 3, 2)}));
  m.FaceG.push_back(Face({Trig(0, 3, 4, 3)}));
  Builder b;
  TMeshObject& o = b.Build(m);
  const int32_t n = NormalIndex(o, 0, 0);
  EXPECT_EQ(NormalIndex(o, 0, 3), n);
  EXPECT_EQ(NormalIndex(o, 1, 0), n);
  ExpectNear(o.Normals[n], {0, 0, 1.5f});
}

TEST(BuildRenderMesh, HiddenAndEmptyFaceGroupsAddNothing) {
  TMeshA m = Quad(1, 0);
  m.FaceG[0].FgTrig.pop_back();
  TFaceA hidden = Face({Trig(0, 2, 3, 1)}, "Hidden");
  hidden.Visible = false;
  m.FaceG.push_back(hidden);
  m.FaceG.push_back(Face({}, "Empty"));
  Builder b;
  TMeshObject& o = b.Build(m);
  ASSERT_EQ(o.FaceGroups.Count(), 1);
  ExpectNear(CornerNormal(o, 0, 0), {0, 0, 0.25f});  // only the shown triangle's 45 degrees
}

struct MirrorCase {
  const char* Name;
  uint8_t Mirror;
  int Axis;
};

const MirrorCase kMirrorCases[] = {{"X", 1, 0}, {"Y", 2, 1}, {"Z", 3, 2}, {"Z7", 7, 2}};

class Mirrored : public testing::TestWithParam<MirrorCase> {};

// A mirrored mesh is the reflection of the mesh in every respect: positions, normals, and
// corners reversed so that the front faces stay in front, whatever gives the positions.
TEST_P(Mirrored, PositionsNormalsAndCorners) {
  const MirrorCase& c = GetParam();
  TMeshA m;
  m.Points = {Point(1, 2, 3), Point(2, 2, 3), Point(1, 3, 4)};
  m.FaceG.push_back(Face({Trig(0, 1, 2, 1)}));
  m.VertexAnim = true;
  m.MAnims = {{{m.Points[0].Position(), m.Points[1].Position(), m.Points[2].Position()}}};
  for (const char* source : {"points", "frame", "skinned"}) {
    SCOPED_TRACE(source);
    Builder plain, mirrored;
    mirrored.Mirror = c.Mirror;
    for (Builder* b : {&plain, &mirrored}) {
      b->Anim = b->Frame = std::string(source) == "frame" ? 0 : -1;
      b->Skinned = std::string(source) == "skinned";
      b->Bones = {IdentityHmgMatrix};
    }
    TMeshObject& p = plain.Build(m);
    TMeshObject& r = mirrored.Build(m);
    EXPECT_THAT(Items(ShownGroup(r, 0).VertexIndices), ElementsAre(2, 1, 0));
    for (int i = 0; i < 3; ++i) {
      TAffineVector v = p.Vertices[i];
      v[c.Axis] = -v[c.Axis];
      EXPECT_EQ(r.Vertices[i], v);
      TAffineVector n = CornerNormal(p, 0, i);
      n[c.Axis] = -n[c.Axis];
      ExpectNear(CornerNormal(r, 0, 2 - i), n);
    }
    // The reflected normal is the face normal of the reflected, reversed triangle.
    const TAffineVector face =
        VectorNormalize(VectorCrossProduct(VectorSubtract(r.Vertices[1], r.Vertices[2]),
                                           VectorSubtract(r.Vertices[0], r.Vertices[2])));
    ExpectNear(VectorNormalize(CornerNormal(r, 0, 0)), face);
  }
}

INSTANTIATE_TEST_SUITE_P(BuildRenderMesh, Mirrored, testing::ValuesIn(kMirrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A quad with both texture layers: layer 0 one coordinate per point, layer 1 three.
TMeshA LightMappedQuad() {
  TMeshA m = Quad(1, 1);
  for (int i = 0; i < 4; ++i) m.Textr1[0].push_back({float(i), 0.5f, 0});
  for (int i = 0; i < 3; ++i) m.Textr1[1].push_back({0.25f * i, 1, 0});
  auto& t = m.FaceG[0].FgTrig;
  for (int c = 0; c < 3; ++c) {
    t[0].TexInd[0][c] = t[0].Corner(c);
    t[1].TexInd[0][c] = t[1].Corner(c);
  }
  t[0].TexInd[1][0] = -1;  // before the layer: its first coordinate
  t[0].TexInd[1][1] = 1;
  t[0].TexInd[1][2] = 9;  // past the layer: its last coordinate
  t[1].TexInd[1][0] = 2;
  m.FaceG[0].Material2 = "LIGHT1\r\nsecond line";
  return m;
}

TEST(BuildRenderMesh, SecondLayerUnrollsOneVertexPerCorner) {
  TMeshA m = LightMappedQuad();
  TGLMaterialLibrary lib;
  lib.Add("Other");
  lib.Add("Light1");
  Builder b;
  b.FreeForm.MaterialLibrary = &lib;
  TMeshObject& o = b.Build(m);
  EXPECT_EQ(o.Vertices.Count(), 6);
  EXPECT_EQ(o.Normals.Count(), 6);
  EXPECT_EQ(o.TexCoords.Count(), 6);
  EXPECT_EQ(o.LightMapTexCoords.Count(), 6);
  ASSERT_EQ(o.FaceGroups.Count(), 1);
  auto* g = dynamic_cast<TFGVertexIndexList*>(o.FaceGroups[0]);
  ASSERT_TRUE(g && !dynamic_cast<TFGVertexNormalTexIndexList*>(g));
  EXPECT_THAT(Items(g->VertexIndices), ElementsAre(0, 1, 2, 3, 4, 5));
  EXPECT_EQ(g->LightMapIndex, 1);
  EXPECT_EQ(g->MaterialName, "Mat");
  const int32_t points[6] = {0, 1, 2, 0, 2, 3};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(o.Vertices[c], m.Points[points[c]].Position());
    EXPECT_EQ(o.TexCoords[c], (TAffineVector{float(points[c]), 0.5f, 0}));
    ExpectNear(o.Normals[c], {0, 0, 1});  // unit length
  }
  EXPECT_THAT(
      o.LightMapTexCoords.Data,
      ElementsAre(TAffineVector{0, 1, 0}, TAffineVector{0.25f, 1, 0}, TAffineVector{0.5f, 1, 0},
                  TAffineVector{0.5f, 1, 0}, TAffineVector{0, 1, 0}, TAffineVector{0, 1, 0}));

  // No lightmap material of that name: index -1.
  m.FaceG[0].Material2 = "Missing";
  EXPECT_EQ(b.Build(m, 0).FaceGroups[0]->LightMapIndex, -1);
}

TEST(BuildRenderMesh, ShaderMaterialUnrollsAndBuildsTangents) {
  TMeshA m = Quad(1, 1);
  TGLMaterialLibrary lib;
  lib.Add("Mat")->Shader = std::make_shared<TGLSLBumpShader>();
  Builder b;
  b.FreeForm.MaterialLibrary = &lib;
  TMeshObject& o = b.Build(m);
  EXPECT_EQ(o.Vertices.Count(), 6);
  EXPECT_TRUE(o.LightMapTexCoords.Empty());
  EXPECT_EQ(o.FaceGroups[0]->LightMapIndex, -1);
  EXPECT_EQ(o.Tangents.Count(), 6);
  EXPECT_EQ(o.Binormals.Count(), 6);
}

TEST(BuildRenderMesh, LayerZeroIndicesAreClamped) {
  TMeshA m = Quad(0, 0);
  m.Textr1[0] = {{0, 0, 0}, {1, 0, 0}};
  m.FaceG[0].FgTrig[0].TexInd[0][0] = -5;
  m.FaceG[0].FgTrig[0].TexInd[0][1] = 1;
  m.FaceG[0].FgTrig[0].TexInd[0][2] = 100;
  Builder b;
  TMeshObject& o = b.Build(m);
  EXPECT_EQ(o.TexCoords.Count(), 2);
  EXPECT_THAT(Items(IndexedGroup(o, 0).TexCoordIndices), ElementsAre(0, 1, 1, 0, 0, 0));
}

TEST(BuildRenderMesh, SkinnedByPointBones) {
  TMeshA m = Quad(0, 0);
  m.Points[1].Bone = 1;
  m.Points[2].Bone = -1;
  m.Points[3].Bone = 5;  // outside the matrices
  Builder b;
  b.Skinned = true;
  b.Bones = {IdentityHmgMatrix, CreateTranslationMatrix({0, 0, 2})};
  TMeshObject& o = b.Build(m);
  EXPECT_EQ(o.Vertices[1], (TAffineVector{1, 0, 2}));
  EXPECT_EQ(o.Vertices[2], (TAffineVector{1, 1, 0}));
  EXPECT_EQ(o.Vertices[3], (TAffineVector{0, 1, 0}));
  // Normals stay those of the rest shape.
  ExpectNear(o.Normals[0], {0, 0, 1});
}

TEST(BuildRenderMesh, SkinnedByWeights) {
  TMeshA m = Quad(0, 0);
  // Point 0: bones 0 and 1 at 1 and 3 (normalised to a quarter and three quarters); point 1:
  // no weight; point 2: a bone outside the matrices; point 3 lies past the second list.
  m.BoneWeights = {{{0, 1}, {0, 0}, {7, 1}, {1, 1}}, {{1, 3}, {1, 0}, {1, 1}}};
  BeepCounter beeps;
  Builder b;
  b.Skinned = true;
  b.Bones = {IdentityHmgMatrix, CreateTranslationMatrix({0, 0, 4})};
  TMeshObject& o = b.Build(m);
  ExpectNear(o.Vertices[0], {0, 0, 3});
  EXPECT_EQ(o.Vertices[1], m.Points[1].Position());  // kept, not drawn at the origin
  ExpectNear(o.Vertices[2], {0.5f, 0.5f, 2});        // half its weight followed bone 1
  ExpectNear(o.Vertices[3], {0, 1, 4});
  EXPECT_EQ(beeps.Count, 1);
}

TEST(BuildRenderMesh, ShownFrameIsLengthenedAndGivesTheShape) {
  TMeshA m = Quad(1, 1);
  m.VertexAnim = true;
  m.MAnims = {{{}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}}};  // frame 1 lacks point 3
  Builder b;
  b.Anim = 0;
  b.Frame = 1;
  TMeshObject& o = b.Build(m);
  ASSERT_EQ(m.MAnims[0][1].size(), 4u);
  EXPECT_EQ(m.MAnims[0][1][3], m.Points[3].Position());
  EXPECT_EQ(o.Vertices[2], (TAffineVector{1, 0, 1}));
  // The first triangle stands in the XZ plane now.
  ExpectNear(VectorNormalize(CornerNormal(o, 0, 1)), {0, -1, 0});

  // Without VertexAnim the frame is not shown.
  m.VertexAnim = false;
  EXPECT_EQ(b.Build(m, 0).Vertices[2], m.Points[2].Position());
}

TEST(BuildRenderMesh, MeshObjectIndexRefillsOrAppends) {
  TMeshA m = Quad(1, 1);
  Builder b;
  b.FreeForm.MeshObjects.Add()->Name = "First";
  b.FreeForm.MeshObjects.Add()->Name = "Second";
  b.Build(m, 0);
  ASSERT_EQ(b.FreeForm.MeshObjects.Count(), 2);
  EXPECT_EQ(b.FreeForm.MeshObjects[0]->Name, "First");
  EXPECT_EQ(b.FreeForm.MeshObjects[0]->Vertices.Count(), 4);
  b.Build(m, 0);
  EXPECT_EQ(b.FreeForm.MeshObjects[0]->FaceGroups.Count(), 1);
  b.Build(m, 2);
  EXPECT_EQ(b.FreeForm.MeshObjects.Count(), 3);
  b.Build(m, -1);
  EXPECT_EQ(b.FreeForm.MeshObjects.Count(), 4);
}

TEST(BuildRenderMesh, DegenerateTrianglesGiveFiniteNormals) {
  TMeshA m = Quad(1, 1);
  m.Points.push_back(Point(0, 0, 0));  // on point 0
  m.FaceG[0].FgTrig.push_back(Trig(0, 4, 1, 1));
  m.FaceG[0].FgTrig.push_back(Trig(0, 0, 2, 1));
  Builder b;
  TMeshObject& o = b.Build(m);
  for (const auto& n : o.Normals)
    for (float x : n) EXPECT_TRUE(std::isfinite(x));
  ExpectNear(CornerNormal(o, 0, 0), {0, 0, 0.5f});
}

TEST(BuildRenderMesh, BadPointIndexThrowsBeforeTouchingTheFreeForm) {
  TMeshA m = Quad(1, 1);
  m.FaceG[0].FgTrig[1].P2 = 4;
  Builder b;
  EXPECT_THROW(b.Build(m), std::out_of_range);
  EXPECT_EQ(b.FreeForm.MeshObjects.Count(), 0);
}

TEST(PrepareMeshAnimFrame, LengthensOnlyAShownFrame) {
  TMeshAs model{Quad(0, 0)};
  model[0].MAnims = {{{{9, 9, 9}}}};
  EXPECT_FALSE(PrepareMeshAnimFrame(model, 0, 0, 0));  // VertexAnim not set
  EXPECT_EQ(model[0].MAnims[0][0].size(), 1u);
  model[0].VertexAnim = true;
  EXPECT_FALSE(PrepareMeshAnimFrame(model, 1, 0, 0));
  EXPECT_FALSE(PrepareMeshAnimFrame(model, 0, 1, 0));
  EXPECT_FALSE(PrepareMeshAnimFrame(model, 0, 0, -1));
  EXPECT_TRUE(PrepareMeshAnimFrame(model, 0, 0, 0));
  EXPECT_THAT(model[0].MAnims[0][0], ElementsAre(TAffineVector{9, 9, 9}, TAffineVector{1, 0, 0},
                                                 TAffineVector{1, 1, 0}, TAffineVector{0, 1, 0}));
}

// ---- Following moved points in place ----

// A bumpy 4 x 3 grid of quads in two face groups: smoothing groups 1, 2, both, and none (flat),
// one texture coordinate per point; with SecondLayer a lightmap layer (the unrolled form).
// AllSmoothed: the triangles that would have no smoothing bits get group 3 instead, so that
// every triangle is smoothed (the normals' layout then follows from the structure alone).
// OneGroup: every triangle in smoothing group 1, so that each point has one normal (and, with
// its one texture coordinate, the lean form).
TMeshA BumpyGrid(bool SecondLayer, bool AllSmoothed = false, bool OneGroup = false) {
  TMeshA m;
  m.Name = "Grid";
  m.Visible = true;
  constexpr int kW = 4, kH = 3;
  for (int y = 0; y <= kH; ++y)
    for (int x = 0; x <= kW; ++x) {
      m.Points.push_back(Point(float(x), float(y), float((x * 3 + y * 5) % 4) * 0.25f));
      m.Textr1[0].push_back({x * 0.25f, y * 0.5f, 0});
      if (SecondLayer) m.Textr1[1].push_back({y * 0.5f, x * 0.25f, 0});
    }
  m.FaceG = {Face({}, "Mat"), Face({}, "Other")};
  m.FaceG[1].Material2 = "Light";
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int32_t a = y * (kW + 1) + x, b = a + 1, c = a + kW + 2, d = a + kW + 1;
      const uint32_t bits[4] = {1u, 2u, 3u, AllSmoothed ? 4u : 0u};
      for (TTrigA t : {Trig(a, b, c), Trig(a, c, d)}) {
        t.SmoothGroups = OneGroup ? 1u : bits[(x + y) % 4];
        for (int k = 0; k < 3; ++k) t.TexInd[0][k] = t.TexInd[1][k] = t.Corner(k);
        m.FaceG[static_cast<size_t>(y % 2)].FgTrig.push_back(t);
      }
    }
  return m;
}

// Everything a build puts into a mesh object, for comparing a refresh with a new build.
void ExpectSameObject(const TMeshObject& a, const TMeshObject& b) {
  EXPECT_EQ(a.Vertices.Data, b.Vertices.Data);
  EXPECT_EQ(a.Normals.Data, b.Normals.Data);
  EXPECT_EQ(a.TexCoords.Data, b.TexCoords.Data);
  EXPECT_EQ(a.LightMapTexCoords.Data, b.LightMapTexCoords.Data);
  ASSERT_EQ(a.FaceGroups.Count(), b.FaceGroups.Count());
  for (int32_t g = 0; g < a.FaceGroups.Count(); ++g) {
    const TFaceGroup& x = *a.FaceGroups[g];
    const TFaceGroup& y = *b.FaceGroups[g];
    EXPECT_EQ(x.MaterialName, y.MaterialName);
    EXPECT_EQ(x.LightMapIndex, y.LightMapIndex);
    const auto* xi = dynamic_cast<const TFGVertexIndexList*>(&x);
    const auto* yi = dynamic_cast<const TFGVertexIndexList*>(&y);
    ASSERT_TRUE(xi && yi);
    EXPECT_EQ(xi->VertexIndices.Data, yi->VertexIndices.Data);
    const auto* xn = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(&x);
    const auto* yn = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(&y);
    ASSERT_EQ(xn == nullptr, yn == nullptr);
    if (xn) {
      EXPECT_EQ(xn->NormalIndices.Data, yn->NormalIndices.Data);
      EXPECT_EQ(xn->TexCoordIndices.Data, yn->TexCoordIndices.Data);
    }
  }
}

void MoveAllPoints(TMeshA& m) {
  for (TPointA& p : m.Points) {
    p.X += 1;
    p.Y -= 2;
    p.Z += 0.5f;
  }
}
void ScaleAllPoints(TMeshA& m) {
  for (TPointA& p : m.Points) {
    p.X *= 2;
    p.Z *= 0.5f;
  }
}
// A quarter turn about Z, exact in floats.
void RotateAllPoints(TMeshA& m) {
  for (TPointA& p : m.Points) p.SetPosition({-p.Y, p.X, p.Z});
}

struct RefreshCase {
  const char* Name;
  bool SecondLayer, Flat, Skinned;
  uint8_t Mirror;
  void (*Edit)(TMeshA&);
  bool AllSmoothed = false;
  bool OneGroup = false;
};

const RefreshCase kRefreshCases[] = {
    {"Move", false, false, false, 0, MoveAllPoints},
    {"Scale", false, false, false, 0, ScaleAllPoints},
    {"Rotate", false, false, false, 0, RotateAllPoints},
    {"RotateFlatShaded", false, true, false, 0, RotateAllPoints},
    {"MoveMirrored", false, false, false, 2, MoveAllPoints},
    {"ScaleUnrolled", true, false, false, 0, ScaleAllPoints},
    {"RotateUnrolledMirrored", true, false, false, 3, RotateAllPoints},
    {"MoveSkinned", false, false, true, 0, MoveAllPoints},
    {"RotateSkinnedUnrolled", true, false, true, 0, RotateAllPoints},
    // Every triangle smoothed (groups joined at some points): the normals are summed into the
    // layout of the build without making the corners again.
    {"RotateAllSmoothed", false, false, false, 0, RotateAllPoints, true},
    {"ScaleAllSmoothedMirrored", false, false, false, 1, ScaleAllPoints, true},
    {"MoveAllSmoothedSkinned", false, false, true, 0, MoveAllPoints, true},
    // One normal and one texture coordinate per point: the lean form.
    {"MoveLean", false, false, false, 0, MoveAllPoints, true, true},
    {"RotateLeanMirrored", false, false, false, 2, RotateAllPoints, true, true},
    {"ScaleLeanSkinned", false, false, true, 0, ScaleAllPoints, true, true},
    {"RotateLeanFlatShaded", false, true, false, 0, RotateAllPoints, true, true},
};

class RefreshInPlace : public testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshInPlace, GivesWhatANewBuildGives) {
  const RefreshCase& c = GetParam();
  TMeshA m = BumpyGrid(c.SecondLayer, c.AllSmoothed, c.OneGroup);
  TGLMaterialLibrary lib;
  lib.Add("Light");
  Builder b;
  b.FreeForm.MaterialLibrary = &lib;
  b.Flat = c.Flat;
  b.Mirror = c.Mirror;
  b.Skinned = c.Skinned;
  if (c.Skinned) {
    b.Bones = {CreateTranslationMatrix({0, 0, 3}), CreateScaleMatrix({1, 2, 1})};
    for (size_t i = 0; i < m.Points.size(); ++i) m.Points[i].Bone = static_cast<int16_t>(i % 2);
  }
  TMeshObject& shown = b.Build(m);
  if (!c.SecondLayer) {
    EXPECT_EQ(IsLean(shown), c.OneGroup && !c.Flat);
  }
  const uint64_t structure = RenderMeshStructureHash(m, -1, -1);
  const TAffineVector* storage = shown.Vertices.List();
  // Nothing moved yet.
  EXPECT_EQ(
      RefreshRenderMeshPositions(m, b.FreeForm, 0, b.Bones, c.Skinned, c.Flat, -1, -1, c.Mirror),
      c.Skinned ? TRenderMeshRefresh::Moved : TRenderMeshRefresh::Unchanged);

  c.Edit(m);
  EXPECT_EQ(RenderMeshStructureHash(m, -1, -1), structure);
  ASSERT_EQ(
      RefreshRenderMeshPositions(m, b.FreeForm, 0, b.Bones, c.Skinned, c.Flat, -1, -1, c.Mirror),
      TRenderMeshRefresh::Moved);
  EXPECT_EQ(shown.Vertices.List(), storage);  // written where it was
  Builder fresh;
  fresh.FreeForm.MaterialLibrary = &lib;
  fresh.Bones = b.Bones;
  fresh.Flat = c.Flat;
  fresh.Mirror = c.Mirror;
  fresh.Skinned = c.Skinned;
  ExpectSameObject(shown, fresh.Build(m));
}

INSTANTIATE_TEST_SUITE_P(Steps, RefreshInPlace, testing::ValuesIn(kRefreshCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Whichever form a build takes, every drawn corner shows the point's position, the corner's
// normal as CalcCornerNormals gives it and the corner's layer-0 coordinate. Points with one
// normal and one coordinate each take the lean form, which the drawer uses as it is.
TEST(BuildRenderMesh, LeanAndIndexedFormsDrawEveryCornersOwnAttributes) {
  struct Case {
    const char* Name;
    TMeshA Mesh;
    uint8_t Mirror;
    bool Lean;
  };
  std::vector<Case> cases;
  cases.push_back({"smooth untextured", BumpyGrid(false, true, true), 0, true});
  cases.back().Mesh.Textr1[0].clear();
  cases.push_back({"smooth, seamless texture, mirrored", BumpyGrid(false, true, true), 2, true});
  cases.push_back({"smooth, a seam", BumpyGrid(false, true, true), 0, false});
  cases.back().Mesh.FaceG[1].FgTrig[0].TexInd[0][0] = 0;
  cases.push_back({"several groups", BumpyGrid(false, true), 0, false});
  cases.push_back({"unused point, hidden group", BumpyGrid(false, true, true), 1, true});
  cases.back().Mesh.Points.push_back(Point(9, 9, 9));
  cases.back().Mesh.FaceG.push_back(Face({Trig(0, 1, 20, 2)}, "Hidden"));
  cases.back().Mesh.FaceG.back().Visible = false;
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TMeshA& m = c.Mesh;
    Builder b;
    b.Mirror = c.Mirror;
    TMeshObject& o = b.Build(c.Mesh);
    EXPECT_EQ(IsLean(o), c.Lean);
    TSmoothNormalsA expected;
    TCornerNormalsOptions options;
    options.Normalize = false;
    options.ShareFlat = TFlatNormalSharing::Equal;
    options.VisibleOnly = true;
    CalcCornerNormals(expected, m, options);
    const TMeshBatch batch = BuildMeshBatch(o);
    EXPECT_EQ(batch.SourceVertex.empty(), c.Lean);
    const auto axis = static_cast<size_t>(c.Mirror - 1);
    size_t drawn = 0, g = 0;
    for (size_t k = 0; k < m.FaceG.size(); ++k) {
      if (!m.FaceG[k].Visible) continue;
      ASSERT_LT(g, batch.Ranges.size());
      size_t at = static_cast<size_t>(batch.Ranges[g++].First);
      for (size_t t = 0; t < m.FaceG[k].FgTrig.size(); ++t)
        for (int slot = 0; slot < 3; ++slot, ++at, ++drawn) {
          const int corner = c.Mirror ? 2 - slot : slot;
          const TTrigA& trig = m.FaceG[k].FgTrig[t];
          const uint32_t v = batch.Indices[at];
          TAffineVector position = m.Points[static_cast<size_t>(trig.Corner(corner))].Position();
          TAffineVector normal = expected.Normals[static_cast<size_t>(
              expected.CornerNormals[k][t * 3 + static_cast<size_t>(corner)])];
          if (c.Mirror) {
            position[axis] = -position[axis];
            normal[axis] = -normal[axis];
          }
          const TTexturPoints& layer = m.Textr1[0];
          const TAffineVector tex =
              layer.empty() ? TAffineVector{0, 0, 0}
                            : TAffineVector{layer[static_cast<size_t>(trig.TexInd[0][corner])].U,
                                            layer[static_cast<size_t>(trig.TexInd[0][corner])].V,
                                            0};
          for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(batch.Positions[v * 3 + i], position[i]) << drawn;
            EXPECT_EQ(batch.Normals[v * 3 + i], normal[i]) << drawn;
          }
          for (size_t i = 0; i < 2; ++i) EXPECT_EQ(batch.TexCoords[v * 2 + i], tex[i]) << drawn;
        }
    }
    EXPECT_EQ(drawn, batch.Indices.size());
  }
}

// A big lean display follows a step on several threads: its points are ranked by their first
// corner across face groups (a hidden one between them, triangles running backwards), and the
// result equals a new build.
TEST(RefreshRenderMeshPositions, BigLeanMeshEqualsANewBuild) {
  TMeshA m;
  constexpr int kW = 300, kH = 260;
  for (int y = 0; y <= kH; ++y)
    for (int x = 0; x <= kW; ++x)
      m.Points.push_back(Point(float(x), float(y), float((x * 7 + y * 3) % 5) * 0.1f));
  m.FaceG = {Face({}, "A"), Face({}, "Hidden"), Face({}, "B")};
  m.FaceG[1].Visible = false;
  for (int y = kH - 1; y >= 0; --y)
    for (int x = 0; x < kW; ++x) {
      const int32_t a = y * (kW + 1) + x, b = a + 1, c = a + kW + 2, d = a + kW + 1;
      auto& trigs = m.FaceG[y % 3 == 1 ? 2 : y == 0 ? 1 : 0].FgTrig;
      trigs.push_back(Trig(a, b, c, 1));
      trigs.push_back(Trig(a, c, d, 1));
    }
  ASSERT_GT(m.FaceG[0].FgTrig.size() + m.FaceG[2].FgTrig.size(), size_t{65536} * 2);
  for (const uint8_t mirror : {0, 3}) {
    Builder b;
    b.Mirror = mirror;
    TMeshObject& shown = b.Build(m);
    ASSERT_TRUE(IsLean(shown));
    for (TPointA& p : m.Points) p.Z = p.Z * 1.5f + p.X * 0.01f;
    ASSERT_EQ(RefreshRenderMeshPositions(m, b.FreeForm, 0, b.Bones, false, false, -1, -1, mirror),
              TRenderMeshRefresh::Moved);
    Builder fresh;
    fresh.Mirror = mirror;
    ExpectSameObject(shown, fresh.Build(m));
  }
}

TEST(RefreshRenderMeshPositions, ChangesOfStructureAreSeen) {
  const TMeshA base = BumpyGrid(false);
  const uint64_t structure = RenderMeshStructureHash(base, -1, -1);
  // Each change keeps every count but alters what a build makes of the mesh.
  const std::vector<std::pair<const char*, void (*)(TMeshA&)>> edits = {
      {"corner",
       [](TMeshA& m) {
         TTrigA& t = m.FaceG[0].FgTrig[0];
         const int32_t p1 = t.P1;
         t.P1 = t.P2;
         t.P2 = p1;
       }},
      {"texture index", [](TMeshA& m) { m.FaceG[1].FgTrig[2].TexInd[0][1] = 0; }},
      {"lightmap index", [](TMeshA& m) { m.FaceG[1].FgTrig[2].TexInd[1][1] = 0; }},
      {"smoothing", [](TMeshA& m) { m.FaceG[0].FgTrig[3].SmoothGroups ^= 4; }},
      {"texture coordinate", [](TMeshA& m) { m.Textr1[0][3].U = 7; }},
      {"material", [](TMeshA& m) { m.FaceG[1].Material = "Mat"; }},
      {"hidden group", [](TMeshA& m) { m.FaceG[1].Visible = false; }},
      {"triangles moved between groups",
       [](TMeshA& m) {
         m.FaceG[1].FgTrig.push_back(m.FaceG[0].FgTrig.back());
         m.FaceG[0].FgTrig.pop_back();
       }},
  };
  for (const auto& [name, edit] : edits) {
    TMeshA m = base;
    edit(m);
    EXPECT_NE(RenderMeshStructureHash(m, -1, -1), structure) << name;
  }
  // Selection is not structure.
  TMeshA m = base;
  m.Points[2].Selected = 1;
  m.FaceG[0].FgTrig[1].Selected = 1;
  EXPECT_EQ(RenderMeshStructureHash(m, -1, -1), structure);
}

TEST(RefreshRenderMeshPositions, SplitFlatNormalsAskForANewBuild) {
  // Two coplanar flat triangles share one normal; lifting one corner parts them.
  TMeshA m = Quad(0, 0);
  Builder b;
  TMeshObject& shown = b.Build(m);
  // One normal at every point: the lean form, each point holding the shared face normal.
  ASSERT_TRUE(IsLean(shown));
  for (int c = 0; c < 6; ++c) EXPECT_EQ(CornerNormal(shown, 0, c), (TAffineVector{0, 0, 1}));
  m.Points[3].Z = 1;
  EXPECT_EQ(RefreshRenderMeshPositions(m, b.FreeForm, 0, b.Bones, false, false, -1, -1, 0),
            TRenderMeshRefresh::Rebuild);
  EXPECT_EQ(shown.Vertices[3], (TAffineVector{0, 1, 0}));  // left as it was
  // Another count than the object's, or no such object.
  m = Quad(0, 0);
  m.Points.push_back(Point(5, 5, 5));
  EXPECT_EQ(RefreshRenderMeshPositions(m, b.FreeForm, 0, b.Bones, false, false, -1, -1, 0),
            TRenderMeshRefresh::Rebuild);
  EXPECT_EQ(RefreshRenderMeshPositions(m, b.FreeForm, 1, b.Bones, false, false, -1, -1, 0),
            TRenderMeshRefresh::Rebuild);
}

}  // namespace
