// Model -> engine holder -> model, as the native save and load run it, and the faults of the
// two conversions that the round trip cannot show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/core_routines.h"
#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/vector_geometry.h"
#include "model/smooth_normals.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/model_to_engine.h"

namespace {

// Fields other than position and bone keep whatever TPointA's own initialisation gives them. They
// still matter, because SameBytes compares whole records in the round trip.
TPointA Pt(float x, float y, float z, int16_t bone = 0) {
  TPointA p;
  p.SetPosition({x, y, z});
  p.Bone = bone;
  return p;
}

// The layer 0 texture indices copy the corners, so Tri(1, 3, 2) also points at coordinates 1, 3
// and 2. That suits meshes with one coordinate per point, as Strip makes; the layer 1 indices stay
// as TTrigA initialises them, and tests that need them set them afterwards.
TTrigA Tri(int32_t a, int32_t b, int32_t c, uint32_t bits = 0) {
  TTrigA t;
  t.P0 = a;
  t.P1 = b;
  t.P2 = c;
  for (int k = 0; k < 3; ++k) t.TexInd[0][k] = t.Corner(k);
  t.SmoothGroups = bits;
  t.Selected = 1;  // the load marks every triangle selected
  return t;
}

// Material2 is left unset here; the lightmap fixtures and tests assign it on the finished mesh.
// The by-value arguments are moved in, so callers can pass temporaries without a second copy.
TFaceA Face(std::string name, std::string material, bool visible, std::vector<TTrigA> trigs) {
  TFaceA f;
  f.Name = std::move(name);
  f.Material = std::move(material);
  f.Visible = visible;
  f.FgTrig = std::move(trigs);
  return f;
}

// A bent strip of four points in two face groups, with layer-0 coordinates per point.
TMeshA Strip(const std::string& name, uint32_t bits0 = 0, uint32_t bits1 = 0) {
  TMeshA m;
  m.Name = name;
  m.Visible = true;
  // The heights put triangles (1, 3, 2) and (1, 4, 3) on one plane, z = (x + y - 1) / 2: point 3
  // gives 0.5 and point 4 gives 1. Triangle (0, 1, 2) stays in z = 0.
  // FlatTrianglesShareEqualFaceNormals depends on this when it expects exactly two normals, so
  // moving a point here changes that test.
  m.Points = {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), Pt(1, 1, 0.5f), Pt(2, 1, 1)};
  // One coordinate per point keeps the indices set by Tri in range. Point 4 at (2, 1, 1) gets U =
  // 1, V = 1.
  for (const TPointA& p : m.Points) m.Textr1[0].push_back(TTexturPoint{p.X / 2, p.Y, 0});
  m.FaceG.push_back(Face("Front", "Stone", true, {Tri(0, 1, 2, bits0), Tri(1, 3, 2, bits0)}));
  // The second group is invisible and has its own name and material, so a group's attributes
  // landing on its neighbour show up in the comparison.
  m.FaceG.push_back(Face("Hidden part", "Wood", false, {Tri(1, 4, 3, bits1)}));
  return m;
}

// Skeleton picks the conversion that IsLossless runs: an actor with bones and animations, or a
// free form. Name also becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct TModelFixture {
  std::string Name;
  TMeshAs Model;
  TSkelBones Bones;
  TSkelAnims Anims;
  bool Skeleton = false;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the fixture's name in
// failure messages instead of a dump of its bytes.
void PrintTo(const TModelFixture& f, std::ostream* os) {
  *os << f.Name;
}

// A single chain in which each bone's ID equals its position and its parent stands before it. A
// list already in that form is expected back unchanged;
// BonesComeInNormalFormWithTheirElementsAndWeights covers lists that are not.
TSkelBones ThreeBones() {
  TSkelBones b(3);
  b[0].Name = "Root", b[0].ID = 0, b[0].Parent = -1;
  b[1].Name = "Spine", b[1].ID = 1, b[1].Parent = 0;
  b[2].Name = "Arm", b[2].ID = 2, b[2].Parent = 1;
  return b;
}

// Walk gets 2 frames and Wave 3, so swapped or merged animations differ in length as well as in
// name. The argument has to equal the length of the bone list used with the result, since a frame
// holds one element per bone.
TSkelAnims TwoAnims(size_t bones) {
  TSkelAnims anims;
  for (int a = 0; a < 2; ++a) {
    TSkelAnim anim;
    anim.Name = a == 0 ? "Walk" : "Wave";
    anim.Mode = static_cast<uint8_t>(a + 1);
    anim.Interval = 40 + a;
    for (int f = 0; f < 2 + a; ++f) {
      TAniFrames frame(bones);
      for (size_t b = 0; b < bones; ++b) {
        // The position spells out animation, frame and bone: {1, 2, 0} is Wave, frame 2, bone 0.
        // An element that ends up in another place therefore fails the byte comparison.
        frame[b].Position = {float(a), float(f), float(b)};
        frame[b].Rotation = {0.1f * f, 0.2f * float(b), -0.3f};
      }
      anim.Frames.push_back(frame);
    }
    anims.push_back(anim);
  }
  return anims;
}

std::vector<TModelFixture> Fixtures() {
  std::vector<TModelFixture> all;
  {
    TModelFixture f{"FlatTwoMeshes", {Strip("A"), Strip("B")}, {}, {}, false};
    // With one mesh visible and one hidden, a visibility flag that is lost or applied to the wrong
    // mesh is noticed.
    f.Model[1].Visible = false;
    all.push_back(f);
  }
  // 0x80000002 sets the top bit of the 32-bit mask, so a step that treated the bits as a signed or
  // shorter number and altered them would be caught.
  all.push_back({"SmoothingGroups", {Strip("S", 0x1 | 0x4, 0x80000002u)}, {}, {}, false});
  {
    TModelFixture f{"LightmapLayer", {Strip("L", 1, 0)}, {}, {}, false};
    TMeshA& m = f.Model[0];
    // Layer 1 has three coordinates against five points, so its indices cannot simply repeat the
    // point numbers and must travel on their own.
    for (int i = 0; i < 3; ++i) m.Textr1[1].push_back(TTexturPoint{0.25f * i, 0.5f, 0});
    for (TFaceA& face : m.FaceG) {
      face.Material2 = "LightMap1";
      // The modulus keeps the lightmap indices within 0 to 2, where clamping leaves them alone,
      // and makes them differ from the corners: triangle (1, 4, 3) gets 1, 2, 2.
      for (TTrigA& t : face.FgTrig)
        for (int c = 0; c < 3; ++c) t.TexInd[1][c] = (t.Corner(c) + c) % 3;
    }
    all.push_back(f);
  }
  {
    // Points take bones 0, 1, 2, 0, 1 and the mesh has no BoneWeights. The comparison also demands
    // that none come back, so one bone per vertex has to return as the point's Bone and not as a
    // weight list.
    TModelFixture f{"SkinnedOneBone", {Strip("Body", 1, 2)}, ThreeBones(), TwoAnims(3), true};
    for (size_t i = 0; i < f.Model[0].Points.size(); ++i)
      f.Model[0].Points[i].Bone = static_cast<int16_t>(i % 3);
    all.push_back(f);
  }
  {
    // The opposite case to one bone per point: the influences sit in BoneWeights while the points
    // keep Bone 0, and both have to come back that way.
    TModelFixture f{"SkinnedFourWeights", {Strip("Body"), Strip("Cape")}, ThreeBones(), {}, true};
    for (TMeshA& m : f.Model) {
      // The outer index is the influence and the inner one the point. Point 0 gets bones 0, 1, 2,
      // 0 with weights of about 0.1, 0.2, 0.3 and 0.4, so one bone occurs twice and merging equal
      // bones would break the comparison.
      m.BoneWeights.assign(4, TVertexBoneWeightAs(m.Points.size()));
      for (size_t j = 0; j < 4; ++j)
        for (size_t i = 0; i < m.Points.size(); ++i)
          m.BoneWeights[j][i] = {int32_t((i + j) % 3), 0.1f * float(j + 1)};
    }
    all.push_back(f);
  }
  {
    TModelFixture f{"SkeletonAndAnimations", {Strip("Body")}, ThreeBones(), TwoAnims(3), true};
    // A second root, and a bone added under an earlier one: the actor's tree gives them back
    // in pre-order (Tip before Tail), and the list comes back in its own order with each
    // bone's elements.
    f.Bones.push_back(TSkelBone{"Tail", 3, -1, "", 0});
    // The tree in pre-order reads Root, Spine, Arm, Tip, Tail, that is numbers 0, 1, 2, 4, 3. The
    // list is still in normal form, because Tip's parent 1 stands before position 4, so it must
    // not be reordered.
    f.Bones.push_back(TSkelBone{"Tip", 4, 1, "", 0});
    // The frames made for three bones are replaced, as the list now has five and the frames need
    // an element for each.
    f.Anims = TwoAnims(5);
    all.push_back(f);
  }
  return all;
}

// Element bytes of two equally long vectors of packed records (empty vectors are equal).
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  // The emptiness test comes before memcmp because data() of an empty vector may be null, which
  // memcmp does not accept even for zero bytes. Comparing bytes is stricter than comparing floats:
  // 0.0 and -0.0 count as different.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The size assertions come before the loops that index both sides. A failed ASSERT leaves this
// function but not its caller, so IsLossless still goes on to check bones and animations.
void ExpectSameModel(const TMeshAs& want, const TMeshAs& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("mesh " + std::to_string(i));
    const TMeshA &a = want[i], &b = got[i];
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Visible, b.Visible);
    // Checked on the result alone: the conversion back has to set the type itself, whatever the
    // source mesh held.
    EXPECT_EQ(b.MeshType, mtMesh);
    ASSERT_EQ(a.Points.size(), b.Points.size());
    EXPECT_TRUE(SameBytes(a.Points, b.Points));
    for (int l = 0; l < 2; ++l) {
      ASSERT_EQ(a.Textr1[l].size(), b.Textr1[l].size());
      EXPECT_TRUE(SameBytes(a.Textr1[l], b.Textr1[l]));
    }
    ASSERT_EQ(a.FaceG.size(), b.FaceG.size());
    for (size_t k = 0; k < a.FaceG.size(); ++k) {
      const TFaceA &fa = a.FaceG[k], &fb = b.FaceG[k];
      EXPECT_EQ(fa.Name, fb.Name);
      EXPECT_EQ(fa.Visible, fb.Visible);
      EXPECT_EQ(fa.Material, fb.Material);
      EXPECT_EQ(fa.Material2, fb.Material2);
      ASSERT_EQ(fa.FgTrig.size(), fb.FgTrig.size());
      EXPECT_TRUE(SameBytes(fa.FgTrig, fb.FgTrig));
    }
    ASSERT_EQ(a.BoneWeights.size(), b.BoneWeights.size());
    for (size_t j = 0; j < a.BoneWeights.size(); ++j) {
      ASSERT_EQ(a.BoneWeights[j].size(), b.BoneWeights[j].size());
      for (size_t v = 0; v < a.BoneWeights[j].size(); ++v) {
        // Bone and weight are compared exactly, without a tolerance, since a lossless trip may not
        // rescale or round a weight.
        EXPECT_EQ(a.BoneWeights[j][v].BoneID, b.BoneWeights[j][v].BoneID);
        EXPECT_EQ(a.BoneWeights[j][v].Weight, b.BoneWeights[j][v].Weight);
      }
    }
  }
}

class ModelEngineRoundTrip : public ::testing::TestWithParam<TModelFixture> {};

// Group attributes, smoothing bits and animation extras are taken from the model first and carried
// beside the engine holder, then laid over the model that comes back. What remains has to survive
// inside the holder itself.
TEST_P(ModelEngineRoundTrip, IsLossless) {
  const TModelFixture& f = GetParam();
  TVXMGroupsExss groups;
  GetModelGroupsEx(f.Model, groups);
  TNormalsMhsA bits;
  GetModelSmoothBits(f.Model, bits);
  const TVXMAnimExDatas1 extras = GetAnimExDatas(f.Anims);

  TGLActor actor;
  TGLFreeForm freeForm;
  // Both holders exist, but one is filled; the base pointer lets the way back be the same call for
  // a free form and an actor.
  TGLBaseMesh* holder = &freeForm;
  if (f.Skeleton) {
    ModelToLightMapSkeletonMeshes(f.Model, actor, f.Bones, f.Anims, false);
    holder = &actor;
  } else {
    ModelToLightMapMeshes(f.Model, freeForm, false);
  }

  TMeshAs model;
  TSkelBones bones;
  TSkelAnims anims;
  // The final false asks for a fresh result; with true the meshes are appended, as
  // AddingAppendsAfterTheModel shows.
  NativeActorToModel(*holder, model, bones, anims, false);
  // The three setters have to run after the conversion, because they write into meshes, groups and
  // animations that must already exist. The 0 passed to the last two is the index of the first
  // mesh to write to.
  SetAnimExDatas(extras, anims);
  SetModelGroupsEx(groups, model, 0);
  SetModelSmoothBits(bits, model, 0);

  ExpectSameModel(f.Model, model);
  ASSERT_EQ(f.Bones.size(), bones.size());
  // Position i is compared with position i, so this checks the order of the bones as well as their
  // contents.
  for (size_t i = 0; i < bones.size(); ++i) {
    EXPECT_EQ(f.Bones[i].Name, bones[i].Name);
    EXPECT_EQ(f.Bones[i].ID, bones[i].ID);
    EXPECT_EQ(f.Bones[i].Parent, bones[i].Parent);
  }
  ASSERT_EQ(f.Anims.size(), anims.size());
  for (size_t a = 0; a < anims.size(); ++a) {
    EXPECT_EQ(f.Anims[a].Name, anims[a].Name);
    EXPECT_EQ(f.Anims[a].Mode, anims[a].Mode);
    EXPECT_EQ(f.Anims[a].Interval, anims[a].Interval);
    ASSERT_EQ(f.Anims[a].Frames.size(), anims[a].Frames.size());
    for (size_t k = 0; k < anims[a].Frames.size(); ++k) {
      ASSERT_EQ(f.Anims[a].Frames[k].size(), anims[a].Frames[k].size());
      EXPECT_TRUE(SameBytes(f.Anims[a].Frames[k], anims[a].Frames[k]));
    }
  }
}

// ValuesIn runs each test body once per fixture. The lambda names the instances after the fixture
// instead of by number, so a failure can be rerun with a filter on that name.
INSTANTIATE_TEST_SUITE_P(Fixtures, ModelEngineRoundTrip, ::testing::ValuesIn(Fixtures()),
                         [](const auto& info) { return info.param.Name; });

// ---- Model to engine ----

const TMeshObject& Obj(const TGLBaseMesh& h, int i) {
  return *h.MeshObjects[i];
}
// The cast to a reference throws std::bad_cast if the group is of another class, so a conversion
// that builds the wrong kind of group fails here instead of being misread.
const TFGVertexNormalTexIndexListLigthMaps& LmGroup(const TGLBaseMesh& h, int i, int g) {
  return dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps&>(
      *h.MeshObjects[i]->FaceGroups[g]);
}

void ExpectUnit(const TAffineVector& n) {
  EXPECT_NEAR(VectorLength(n), 1.0f, 1e-6f);
}
void ExpectNear(const TAffineVector& want, const TAffineVector& got) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(want[k], got[k], 1e-6f) << "component " << k;
}

TEST(ModelToEngine, MeshNamesLayersAndLightmapIndices) {
  // The empty name is intentional: the engine object is expected to get one made from its
  // position, here Mesh0.
  TMeshA lit = Strip("");
  // Five coordinates make 0 to 4 the valid lightmap indices. The 7 set below is therefore expected
  // as 4, and the -1 as 0.
  for (int i = 0; i < 5; ++i) lit.Textr1[1].push_back(TTexturPoint{0.1f * i, 0, 0});
  lit.FaceG[0].Material2 = "LightMap1";
  lit.FaceG[0].FgTrig[0].TexInd[1][0] = 7;
  lit.FaceG[0].FgTrig[0].TexInd[1][1] = -1;
  lit.FaceG[0].FgTrig[0].TexInd[0][2] = -1;  // layer 0 goes through unchanged
  // This mesh names a lightmap material but has no layer 1 coordinates. The expected result drops
  // the material name and leaves the index list empty, so nothing refers to coordinates that do
  // not exist.
  TMeshA plain = Strip("Plain");
  plain.FaceG[0].Material2 = "LightMap1";
  TGLFreeForm ff;
  ModelToLightMapMeshes({lit, plain}, ff, false);

  EXPECT_EQ(Obj(ff, 0).Name, "Mesh0");
  EXPECT_EQ(Obj(ff, 0).Mode, momFaceGroups);
  EXPECT_EQ(Obj(ff, 0).LightMapTexCoords.Count(), 5);
  const auto& g = LmGroup(ff, 0, 0);
  EXPECT_EQ(g.LightMapMaterialName, "LightMap1");
  EXPECT_EQ(g.LightMapIndices[0], 4);
  EXPECT_EQ(g.LightMapIndices[1], 0);
  EXPECT_EQ(g.TexCoordIndices[2], -1);
  EXPECT_EQ(g.VertexIndices.Count(), g.NormalIndices.Count());

  EXPECT_EQ(Obj(ff, 1).LightMapTexCoords.Count(), 0);
  EXPECT_EQ(LmGroup(ff, 1, 0).LightMapMaterialName, "");
  EXPECT_TRUE(LmGroup(ff, 1, 0).LightMapIndices.Empty());
}

TEST(ModelToEngine, FlatTrianglesShareEqualFaceNormals) {
  // Triangle 0 lies in z = 0; triangles 1 and 2 share another plane. Add a copy of triangle 0.
  TMeshA m = Strip("F");
  m.FaceG[1].FgTrig.push_back(Tri(0, 1, 2));
  TGLFreeForm ff;
  // The last argument is true here and false in the smoothing tests. With it, corners take the
  // normal of their triangle's plane.
  ModelToLightMapMeshes({m}, ff, true);
  const auto& n0 = LmGroup(ff, 0, 0).NormalIndices;
  const auto& n1 = LmGroup(ff, 0, 1).NormalIndices;
  // Index lists hold three entries per triangle, so n1[3] is the first corner of the triangle
  // appended to group 1. Its equality with n0[0] shows that normals are shared across face groups,
  // not merely within one.
  EXPECT_EQ(n0[0], n1[3]);
  EXPECT_NE(n0[0], n0[3]);
  EXPECT_EQ(n0[3], n1[0]);
  // Four triangles lie on two planes, so equal normals have to be stored once and not per triangle
  // or per corner.
  EXPECT_EQ(Obj(ff, 0).Normals.Count(), 2);
  for (const TAffineVector& n : Obj(ff, 0).Normals) ExpectUnit(n);
}

// Two triangles meet at point 0; the first is in groups 1 and 2, so it counts twice there,
// the second in group 1.
TEST(ModelToEngine, SmoothNormalsAreUnitAndCountACornerOncePerGroup) {
  TMeshA m;
  m.Points = {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), Pt(0, 0, 1)};
  // Both triangles have their right angle at point 0 and legs of length 1, with normals (0, 0, 1)
  // and (0, 1, 0). Given equal corner weights, counting the first one twice turns the sum towards
  // (0, 1, 2); counting it once would give (0, 1, 1).
  m.FaceG.push_back(Face("G", "M", true, {Tri(0, 1, 2, 0x3), Tri(0, 3, 1, 0x1)}));
  TGLFreeForm ff;
  ModelToLightMapMeshes({m}, ff, false);
  const auto& g = LmGroup(ff, 0, 0);
  ASSERT_EQ(g.NormalIndices.Count(), 6);
  // Entries 0 and 3 are the first corners of the two triangles, both at point 0. They share group
  // 1 and so must share a normal.
  EXPECT_EQ(g.NormalIndices[0], g.NormalIndices[3]);
  const TAffineVector a = m.Points[0].Position(), b = m.Points[1].Position(),
                      c = m.Points[2].Position(), d = m.Points[3].Position();
  TAffineVector want{0, 0, 0};
  // The expected sum is built by hand from face normals and corner weights. The factor 2 stands
  // for the two group bits that the first triangle has set.
  CombineVector(want, TriangleFaceNormal(a, b, c), 2 * CornerWeights(a, b, c)[0]);
  CombineVector(want, TriangleFaceNormal(a, d, b), CornerWeights(a, d, b)[0]);
  NormalizeVector(want);
  ExpectNear(want, Obj(ff, 0).Normals[g.NormalIndices[0]]);
  for (const TAffineVector& n : Obj(ff, 0).Normals) ExpectUnit(n);
}

// Groups 1 and 2 are joined at point 0 by a triangle of a later face group: every corner at
// the point takes one normal, also those of the earlier face group.
TEST(ModelToEngine, GroupsJoinedLaterShareOneNormal) {
  TMeshA m;
  m.Points = {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), Pt(-1, 0, 0.2f), Pt(0, -1, 0.3f)};
  // Masks 0x1 and 0x2 have no bit in common, so taken alone these two triangles would not be
  // smoothed together at point 0. The 0x3 triangle in group B links them, which means the normals
  // of group A cannot be settled before group B has been seen.
  m.FaceG.push_back(Face("A", "M", true, {Tri(0, 1, 2, 0x1), Tri(0, 2, 3, 0x2)}));
  m.FaceG.push_back(Face("B", "M", true, {Tri(0, 3, 4, 0x3)}));
  TGLFreeForm ff;
  ModelToLightMapMeshes({m}, ff, false);
  const int32_t n = LmGroup(ff, 0, 0).NormalIndices[0];
  EXPECT_EQ(LmGroup(ff, 0, 0).NormalIndices[3], n);
  EXPECT_EQ(LmGroup(ff, 0, 1).NormalIndices[0], n);
  // Entry 1 is point 1, which belongs to the first triangle alone. It must keep a normal of its
  // own, so the joining works per point and does not spread over the whole triangle.
  EXPECT_NE(LmGroup(ff, 0, 0).NormalIndices[1], n);
}

// Per-point normals of the skinned conversions: unit length, not shifted by the position.
TEST(ModelToEngine, SkinnedNormalsAreUnitFaceSums) {
  TMeshA m;
  m.Name = "Far";
  // The triangle lies far from the origin in the plane z = 7. If a point's position leaked into
  // its normal, the result would be far from (0, 0, 1); near the origin the error could pass
  // unnoticed.
  m.Points = {Pt(100, 50, 7), Pt(101, 50, 7), Pt(100, 51, 7)};
  m.FaceG.push_back(Face("G", "M", true, {Tri(0, 1, 2)}));
  TGLActor lightMapped, exported;
  // Two separate conversions are run on the same mesh, and both are held to the same normals, one
  // per point.
  ModelToLightMapSkeletonMeshes({m}, lightMapped, ThreeBones(), {}, false);
  ModelToEngineMesh({m}, exported, ThreeBones(), {}, false, false);
  for (const TGLActor* a : {&lightMapped, &exported}) {
    ASSERT_EQ(Obj(*a, 0).Normals.Count(), 3);
    for (const TAffineVector& n : Obj(*a, 0).Normals) ExpectNear({0, 0, 1}, n);
  }
}

TEST(ModelToEngine, BonesParentsFirstAndOrphansLeftOut) {
  // Children are listed before their parents, and the third value names the parent's ID, not its
  // position: Arm's parent 0 is Root, although Hand stands at index 0. No bone has ID 9, so Lost
  // cannot be attached and is left out, which gives a count of 3.
  TSkelBones bones = {
      {"Hand", 2, 1, "", 0}, {"Arm", 1, 0, "", 0}, {"Root", 0, -1, "", 0}, {"Lost", 5, 9, "", 0}};
  TGLActor actor;
  // An empty mesh list is valid input; the skeleton is still built.
  ModelToLightMapSkeletonMeshes({}, actor, bones, {}, false);
  EXPECT_EQ(actor.Skeleton.BoneCount(), 3);
  ASSERT_EQ(actor.Skeleton.RootBones.Count(), 1);
  const TSkeletonBone* hand = actor.Skeleton.BoneByID(2);
  ASSERT_NE(hand, nullptr);
  ASSERT_NE(hand->Parent(), nullptr);
  EXPECT_EQ(hand->Parent()->BoneID, 1);
  EXPECT_EQ(actor.Skeleton.BoneByID(5), nullptr);
}

TEST(ModelToEngine, WeightsBonesAndFrames) {
  TMeshA weighted = Strip("W");
  weighted.BoneWeights.assign(2, TVertexBoneWeightAs(weighted.Points.size()));
  // The two weights add up to 0.8 and are expected scaled to a sum of 1: 0.2 / 0.8 = 0.25 and 0.6
  // / 0.8 = 0.75. Point 1 has a sum of 0, where such a division has no meaning.
  weighted.BoneWeights[0][0] = {1, 0.2f};
  weighted.BoneWeights[1][0] = {2, 0.6f};  // point 1: both weights 0, stays
  TMeshA single = Strip("S");
  // The list has bones 0 to 3. Bone 9 is not among them, so the point is expected on bone 0 with
  // full weight, while point 1 keeps bone 3.
  single.Points[0].Bone = 9;
  single.Points[1].Bone = 3;
  TSkelBones bones = ThreeBones();
  bones.push_back({"Extra", 3, 0, "", 0});

  TGLActor actor;
  ModelToLightMapSkeletonMeshes({weighted, single}, actor, bones, TwoAnims(4), true);
  const auto& w = dynamic_cast<const TSkeletonMeshObject&>(Obj(actor, 0));
  EXPECT_EQ(w.BonesPerVertex(), 2);
  EXPECT_FLOAT_EQ(w.VerticesBonesWeights(0, 0).Weight, 0.25f);
  EXPECT_FLOAT_EQ(w.VerticesBonesWeights(0, 1).Weight, 0.75f);
  EXPECT_EQ(w.VerticesBonesWeights(1, 0).Weight, 0.0f);
  const auto& s = dynamic_cast<const TSkeletonMeshObject&>(Obj(actor, 1));
  EXPECT_EQ(s.VerticesBonesWeights(0, 0), (TVertexBoneWeight{0, 1.0f}));
  EXPECT_EQ(s.VerticesBonesWeights(1, 0), (TVertexBoneWeight{3, 1.0f}));

  // The frames of all animations lie in one list, 2 + 3 = 5. Walk covers frames 0 to 1 and Wave 2
  // to 4; the end frame is included in the range.
  EXPECT_EQ(actor.Skeleton.Frames.Count(), 5);
  ASSERT_EQ(actor.Animations.Count(), 2);
  EXPECT_EQ(actor.Animations[1]->StartFrame(), 2);
  EXPECT_EQ(actor.Animations[1]->EndFrame(), 4);
  EXPECT_EQ(actor.Animations[1]->Reference, aarSkeleton);

  TSkelAnims noFrames = TwoAnims(4);
  // One animation without frames is enough for the result to have no animations and no skeleton
  // frames, although Wave still has three.
  noFrames[0].Frames.clear();
  ModelToEngineMesh({single}, actor, bones, noFrames, false, true);
  // The actor held two meshes from the conversion above. A count of 1 shows that a new conversion
  // replaces them.
  EXPECT_EQ(actor.MeshObjects.Count(), 1);
  EXPECT_EQ(actor.Skeleton.Frames.Count(), 0);
  EXPECT_EQ(actor.Animations.Count(), 0);
}

// With true, the normal index list carries the triangle's smoothing mask, repeated for its three
// corners, instead of indices into Normals. Here 0x5 arrives as 5. A reader of such a mesh must
// not use those entries to look up normals.
TEST(ModelToEngine, BaseMeshCarriesSmoothingBitsAsNormalIndices) {
  TMeshA m = Strip("B", 0x5, 0);
  TGLFreeForm bits, smooth;
  ModelToBaseMesh({m}, bits, true);
  ModelToBaseMesh({m}, smooth, false);
  const auto& gb = dynamic_cast<const TFGVertexNormalTexIndexList&>(*Obj(bits, 0).FaceGroups[0]);
  EXPECT_EQ(gb.NormalIndices[0], 5);
  EXPECT_EQ(gb.NormalIndices[5], 5);
  const auto& gs = dynamic_cast<const TFGVertexNormalTexIndexList&>(*Obj(smooth, 0).FaceGroups[0]);
  // Entry 2 is the last corner of (0, 1, 2) and entry 5 the last of (1, 3, 2). Both are point 2,
  // and the triangles share their bits.
  EXPECT_EQ(gs.NormalIndices[2], gs.NormalIndices[5]);  // point 2 smoothed over both triangles
  for (const TAffineVector& n : Obj(smooth, 0).Normals) ExpectUnit(n);
}

TEST(ModelToEngine, LargeMeshListsHoldEveryCornerInOrder) {
  // The lists of a large mesh are made in ranges on several threads: every corner, point and
  // coordinate must still land at its own place, with the lightmap indices clamped.
  TMeshA m;
  m.Name = "Large";
  constexpr int32_t kPoints = 600001, kTriangles = 400003;
  for (int32_t p = 0; p < kPoints; ++p) {
    // All values stay below 2^24 or are multiples of a half or a quarter, so a float holds them
    // exactly and the checks below can use plain equality.
    m.Points.push_back({static_cast<float>(p % 997), static_cast<float>(p / 997), 0});
    m.Textr1[0].push_back({static_cast<float>(p) * 0.5f, 1, 0});
    m.Textr1[1].push_back({0, static_cast<float>(p) * 0.25f, 0});
  }
  m.FaceG.resize(2);
  m.FaceG[0].Material2 = "LightMap1";
  m.FaceG[1].Material2 = "LightMap1";
  for (int32_t t = 0; t < kTriangles; ++t) {
    TTrigA tri = Tri(t % kPoints, (t * 7 + 1) % kPoints, (t * 13 + 2) % kPoints);
    for (int c = 0; c < 3; ++c) {
      tri.TexInd[0][c] = (t + c) % kPoints;
      // Three kinds of index are mixed: below zero for multiples of 5, past the end for other
      // multiples of 7, and valid ones. Triangle 0 has -3, -4, -5, which clamp to 0; triangle 7
      // has 600001 and up, which clamp to 600000.
      tri.TexInd[1][c] = t % 5 == 0 ? -3 - c : t % 7 == 0 ? kPoints + c : (t * 3 + c) % kPoints;
    }
    tri.SmoothGroups = 1u << (t % 3);
    // Triangles 0, 3, 6 and so on go to group 1 and the rest to group 0. The groups differ in
    // size, and a triangle's place in its group is not its t, so the checks below read from the
    // group's own list.
    m.FaceG[t % 3 == 0 ? 1 : 0].FgTrig.push_back(tri);
  }
  TGLFreeForm lit, bits;
  // With false as the fourth argument no normal indices are expected, which the count of 0 below
  // confirms.
  ModelToLightMapMeshes({m}, lit, false, false);
  ModelToBaseMesh({m}, bits, true);
  for (const TGLFreeForm* ff : {&lit, &bits}) {
    const TMeshObject& obj = Obj(*ff, 0);
    ASSERT_EQ(obj.Vertices.Count(), kPoints);
    ASSERT_EQ(obj.TexCoords.Count(), kPoints);
    for (int32_t p = 0; p < kPoints; ++p) {
      // The braces hand the macro a copy of the field instead of a reference into the record.
      // ASSERT is used inside these loops so that the test stops at the first mismatch instead of
      // reporting up to a million of them.
      ASSERT_EQ(obj.Vertices[p][0], float{m.Points[static_cast<size_t>(p)].X}) << p;
      ASSERT_EQ(obj.Vertices[p][1], float{m.Points[static_cast<size_t>(p)].Y}) << p;
      ASSERT_EQ(obj.TexCoords[p][0], float{m.Textr1[0][static_cast<size_t>(p)].U}) << p;
    }
    for (int32_t k = 0; k < 2; ++k) {
      const auto& g = dynamic_cast<const TFGVertexNormalTexIndexList&>(*obj.FaceGroups[k]);
      const std::vector<TTrigA>& trigs = m.FaceG[static_cast<size_t>(k)].FgTrig;
      ASSERT_EQ(g.VertexIndices.Count(), static_cast<int32_t>(trigs.size() * 3));
      ASSERT_EQ(g.TexCoordIndices.Count(), g.VertexIndices.Count());
      for (size_t t = 0; t < trigs.size(); ++t)
        for (int c = 0; c < 3; ++c) {
          // Corner c of triangle t belongs at 3 * t + c, whichever thread wrote it.
          const auto i = static_cast<int32_t>(3 * t) + c;
          ASSERT_EQ(g.VertexIndices[i], trigs[t].Corner(c)) << k << " " << i;
          ASSERT_EQ(g.TexCoordIndices[i], int32_t{trigs[t].TexInd[0][c]}) << k << " " << i;
          if (ff == &bits) {
            ASSERT_EQ(g.NormalIndices[i], static_cast<int32_t>(trigs[t].SmoothGroups)) << i;
          } else {
            ASSERT_EQ(g.NormalIndices.Count(), 0);
            const auto& lm = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps&>(g);
            ASSERT_EQ(lm.LightMapIndices[i],
                      std::clamp(int32_t{trigs[t].TexInd[1][c]}, 0, kPoints - 1))
                << k << " " << i;
          }
        }
    }
  }
  EXPECT_EQ(Obj(lit, 0).LightMapTexCoords.Count(), kPoints);
  EXPECT_EQ(Obj(lit, 0).LightMapTexCoords[kPoints - 1][1], float{m.Textr1[1][kPoints - 1].V});
}

TEST(ModelToEngine, BadPointIndexThrowsBeforeTouchingTheActor) {
  TMeshA m = Strip("Bad");
  // The mesh has five points, so 99 is past the end.
  m.FaceG[0].FgTrig[0].P1 = 99;
  TGLActor actor;
  // The object placed here is a marker. If the conversion cleared the actor before checking the
  // indices, the count after the exception would be 0 instead of 1.
  actor.MeshObjects.Add<TMeshObject>();
  EXPECT_THROW(ModelToLightMapSkeletonMeshes({m}, actor, {}, {}, false), std::out_of_range);
  EXPECT_EQ(actor.MeshObjects.Count(), 1);
  TGLFreeForm ff;
  EXPECT_THROW(ModelToLightMapMeshes({m}, ff, false), std::out_of_range);
  EXPECT_EQ(ff.MeshObjects.Count(), 0);
}

// ---- Engine to model ----

TMeshObject* AddObject(TGLBaseMesh& h, const std::string& name, int vertices = 3) {
  TMeshObject* o = h.MeshObjects.Add<TMeshObject>();
  o->Name = name;
  o->Mode = momFaceGroups;
  // The vertices lie on the x axis at 0, 1, 2 and so on, so a vertex can be told by its x value.
  // Callers that need other positions pass 0 and add their own.
  for (int i = 0; i < vertices; ++i) o->Vertices.Add(float(i), 0, 0);
  return o;
}

TEST(EngineToModel, FaceGroupsTrianglesAndIndices) {
  TGLFreeForm ff;
  TMeshObject* o = AddObject(ff, "A");
  auto* g0 = o->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  // Seven indices make two whole triangles, with one index left over.
  for (int i = 0; i < 7; ++i) g0->VertexIndices.Add(i % 3);  // the seventh index is ignored
  // A group of another class stands between the two usable ones. It yields no face group, yet it
  // still counts in the numbering, so the names expected are Group0 and Group2.
  o->FaceGroups.Add<TFGIndexTexCoordList>()->Add(0, 0.f, 0.f);
  auto* g2 = o->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  g2->Add(2, 0, 1);
  g2->Add(1, 0, 2);
  g2->Add(0, 0, 0);
  AddObject(ff, "");

  TMeshAs model;
  TSkelBones bones;
  TSkelAnims anims;
  NativeActorToModel(ff, model, bones, anims, false);
  ASSERT_EQ(model.size(), 2u);
  EXPECT_EQ(model[1].Name, "Mesh1");
  ASSERT_EQ(model[0].FaceG.size(), 2u);
  EXPECT_EQ(model[0].FaceG[0].Name, "Group0");
  EXPECT_EQ(model[0].FaceG[1].Name, "Group2");
  ASSERT_EQ(model[0].FaceG[0].FgTrig.size(), 2u);
  // The first group has vertex indices but no texture indices; the missing ones are expected as 0.
  EXPECT_EQ(int32_t{model[0].FaceG[0].FgTrig[1].TexInd[0][2]}, 0);
  EXPECT_EQ(int32_t{model[0].FaceG[1].FgTrig[0].TexInd[0][0]}, 1);

  TMeshAs skel;
  ActorSkeletonToModel(ff, skel, bones, anims, false);
  EXPECT_EQ(skel[1].Name, "Mesh1");
  std::string text;
  MeshNamesToText(skel, text);
  // The line break follows the last name too. The made-up name Mesh1 is in the text because the
  // conversion wrote it into the model.
  EXPECT_EQ(text, "A\r\nMesh1\r\n");
}

TEST(EngineToModel, AddingAppendsAfterTheModel) {
  TGLActor actor;
  actor.Skeleton.RootBones.Add(0, "R");
  auto* s = actor.MeshObjects.Add<TSkeletonMeshObject>();
  s->Name = "New";
  s->Vertices.Add(1, 2, 3);
  s->AddWeightedBone(0, 1);
  TMeshAs model{Strip("Old0"), Strip("Old1"), Strip("Old2")};
  // Bone 5 does not exist in the three-bone list. It has to stay as it is, showing that appending
  // does not touch or renumber the points of the meshes already there.
  model[1].Points[0].Bone = 5;
  TSkelBones bones = ThreeBones();
  TSkelAnims anims;
  NativeActorToModel(actor, model, bones, anims, true);
  ASSERT_EQ(model.size(), 4u);
  EXPECT_EQ(model[3].Name, "New");
  EXPECT_EQ(int16_t{model[1].Points[0].Bone}, 5);
  EXPECT_EQ(bones.size(), 3u);  // a model with bones keeps its bone list
}

// An import whose bones in ID order are in normal form keeps that order and those numbers, each
// bone's Ind naming its parent's position.
TEST(EngineToModel, SkeletonInNormalFormByIdKeepsItsNumbersWithParentPositions) {
  TGLActor actor;
  TSkeletonBone* root = actor.Skeleton.RootBones.Add(0, "Root");
  // Two is added before One, so the tree order would be Root, Two, One, Three. The expected order
  // follows the IDs instead, which works here because each parent's ID is below those of its
  // children.
  root->Add(2, "Two");
  root->Add(1, "One")->Add(3, "Three");
  TMeshAs model;
  TSkelBones bones;
  TSkelAnims anims;
  ActorSkeletonToModel(actor, model, bones, anims, false);
  ASSERT_EQ(bones.size(), 4u);
  const std::vector<std::string> names{"Root", "One", "Two", "Three"};
  const std::vector<int16_t> parents{-1, 0, 0, 1};
  for (size_t i = 0; i < bones.size(); ++i) {
    EXPECT_EQ(bones[i].Name, names[i]);
    EXPECT_EQ(bones[i].ID, static_cast<int16_t>(i));
    EXPECT_EQ(bones[i].Parent, parents[i]);
    EXPECT_EQ(bones[i].Ind, parents[i]);
  }
}

// A native file or an import numbers its bones as the program that wrote it did, and keeps each
// bone's elements at its number. The bone list comes in normal form (bone i numbered i, parents
// first): numbers that already are stay; others are renumbered, a native file's in the
// skeleton's pre-order, an import's as the bone list renumbers itself from the ID order; and
// every bone's elements, weights and points follow it.
TEST(EngineToModel, BonesComeInNormalFormWithTheirElementsAndWeights) {
  // Parent is the parent's name, empty for a root. A bone must come after its parent in the list,
  // since the building loop looks the parent up and uses the result directly.
  struct TFileBone {
    std::string Name;
    int16_t ID;
    std::string Parent;
  };
  struct Case {
    const char* Tag;
    std::vector<TFileBone> Bones;  // in the order the skeleton is built
    std::vector<std::string> NativeOrder, ImportOrder;
  };
  // The import orders follow from taking bones by ID and putting off those whose parent is not
  // placed yet. In the second case Root (0) is taken, Hand (1) waits for Arm, Leg (2) and Arm (3)
  // follow, and Hand comes last. The native orders are the tree in pre-order, except in the first
  // case, where the numbers are already in normal form and are kept.
  const Case cases[] = {
      {"numbered as added",
       {{"Root", 0, ""}, {"A", 1, "Root"}, {"B", 2, "Root"}, {"A1", 3, "A"}},
       {"Root", "A", "B", "A1"},
       {"Root", "A", "B", "A1"}},
      {"a child numbered before its parent",
       {{"Root", 0, ""}, {"Arm", 3, "Root"}, {"Hand", 1, "Arm"}, {"Leg", 2, "Root"}},
       {"Root", "Arm", "Hand", "Leg"},
       {"Root", "Leg", "Arm", "Hand"}},
      {"numbers with gaps",
       {{"Root", 5, ""}, {"Tail", 9, "Root"}, {"Tip", 7, "Tail"}, {"Other", 0, ""}},
       {"Root", "Tail", "Tip", "Other"},
       {"Other", "Root", "Tail", "Tip"}},
      {"every parent numbered after its children",
       {{"Root", 40, ""}, {"A", 12, "Root"}, {"A1", 3, "A"}, {"B", 7, "Root"}, {"B1", 1, "B"}},
       {"Root", "A", "A1", "B", "B1"},
       {"Root", "B", "A", "B1", "A1"}},
  };
  for (const auto& [tag, import] : {std::pair{"native", false}, std::pair{"import", true}})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tag) + ": " + c.Tag);
      const auto n = static_cast<int32_t>(c.Bones.size());
      const auto idOf = [&](const std::string& name) {
        for (const TFileBone& b : c.Bones)
          if (b.Name == name) return b.ID;
        return int16_t{-1};
      };
      // Bone j's element in frame f; the numbers no bone has hold a stray value.
      const auto pose = [](size_t j, int f) {
        // The first value is at least 1, so a real pose cannot be mistaken for the stray (-1, -1,
        // -1).
        return TAffineVector{static_cast<float>(j + 1), static_cast<float>(f), 0.5f};
      };
      TGLActor actor;
      int16_t maxID = 0;
      for (const TFileBone& b : c.Bones) {
        maxID = std::max(maxID, b.ID);
        if (b.Parent.empty())
          actor.Skeleton.RootBones.Add(b.ID, b.Name);
        else
          actor.Skeleton.BoneByID(idOf(b.Parent))->Add(b.ID, b.Name);
      }
      for (int f = 0; f < 2; ++f) {
        TSkeletonFrame* frame = actor.Skeleton.Frames.Add("Main");
        // A bone's element sits at the bone's own number, so the lists need room up to the highest
        // one. The last case has 41 elements for five bones.
        frame->Position.SetCount(maxID + 1);
        frame->Rotation.SetCount(maxID + 1);
        for (int32_t k = 0; k <= maxID; ++k) frame->Position[k] = {-1, -1, -1};
        for (size_t j = 0; j < c.Bones.size(); ++j) {
          frame->Position[c.Bones[j].ID] = pose(j, f);
          frame->Rotation[c.Bones[j].ID] = {0.25f * static_cast<float>(j), 0, 0};
        }
      }
      TActorAnimation* anim = actor.Animations.Add("Main");
      anim->Reference = aarSkeleton;
      anim->SetStartFrame(0);
      anim->SetEndFrame(1);
      // Vertex v: bone v alone in the first mesh; bone v (3/4) and the next one (1/4) in the
      // second.
      auto* single = actor.MeshObjects.Add<TSkeletonMeshObject>();
      auto* blend = actor.MeshObjects.Add<TSkeletonMeshObject>();
      single->Name = "Single";
      blend->Name = "Blend";
      single->SetBonesPerVertex(1);
      blend->SetBonesPerVertex(2);
      single->SetVerticeBoneWeightCount(n);
      blend->SetVerticeBoneWeightCount(n);
      for (int32_t v = 0; v < n; ++v) {
        single->Vertices.Add(static_cast<float>(v), 0, 0);
        blend->Vertices.Add(static_cast<float>(v), 0, 0);
        const int16_t id = c.Bones[static_cast<size_t>(v)].ID;
        single->VerticesBonesWeights(v, 0) = {id, 1};
        blend->VerticesBonesWeights(v, 0) = {id, 0.75f};
        // The modulus gives the last vertex the first bone as its second influence. The bone is
        // stored by its file number, which the conversion has to translate to the new position.
        blend->VerticesBonesWeights(v, 1) = {c.Bones[static_cast<size_t>((v + 1) % n)].ID, 0.25f};
      }

      TMeshAs model;
      TSkelBones bones;
      TSkelAnims anims;
      if (import)
        ActorSkeletonToModel(actor, model, bones, anims, false);
      else
        NativeActorToModel(actor, model, bones, anims, false);
      std::vector<std::string> names;
      for (const TSkelBone& b : bones) names.push_back(b.Name);
      // This has to be fatal: position() returns the list's length for a missing name, and the
      // checks below use its result as an index.
      ASSERT_EQ(names, import ? c.ImportOrder : c.NativeOrder);
      const auto position = [&](const std::string& name) {
        return static_cast<int32_t>(std::find(names.begin(), names.end(), name) - names.begin());
      };
      ASSERT_EQ(anims.size(), 1u);
      ASSERT_EQ(model.size(), 2u);
      for (size_t j = 0; j < c.Bones.size(); ++j) {
        const TFileBone& b = c.Bones[j];
        SCOPED_TRACE(b.Name);
        const int32_t i = position(b.Name);
        EXPECT_EQ(bones[static_cast<size_t>(i)].ID, i);
        EXPECT_EQ(bones[static_cast<size_t>(i)].Parent, b.Parent.empty() ? -1 : position(b.Parent));
        for (int f = 0; f < 2; ++f) {
          const TAniFrames& track = anims[0].Frames[static_cast<size_t>(f)];
          // The track must shrink to one element per bone; the stray elements between the file's
          // numbers may not come along.
          ASSERT_EQ(track.size(), c.Bones.size());
          EXPECT_EQ(track[static_cast<size_t>(i)].Position, pose(j, f));
          EXPECT_EQ(track[static_cast<size_t>(i)].Rotation[0], 0.25f * static_cast<float>(j));
        }
        const size_t v = j;
        EXPECT_EQ(int32_t{model[0].Points[v].Bone}, i);
        // Weights in the model are indexed by influence first and vertex second, the other way
        // round from VerticesBonesWeights(v, 0) above.
        EXPECT_EQ(model[1].BoneWeights[0][v].BoneID, i);
        EXPECT_EQ(model[1].BoneWeights[1][v].BoneID,
                  position(c.Bones[(j + 1) % c.Bones.size()].Name));
      }
    }
}

TEST(EngineToModel, UnsetAnimationIsSkippedWithABeep) {
  int beeps = 0;
  SetBeepHandler([&] { ++beeps; });
  TGLActor actor;
  TActorAnimation* a = actor.Animations.Add("Empty");
  a->Reference = aarSkeleton;
  a->SetStartFrame(0);  // no skeleton frames: -1
  TMeshAs model;
  TSkelBones bones;
  TSkelAnims anims;
  NativeActorToModel(actor, model, bones, anims, false);
  // The handler refers to the local counter, so it is removed before the function ends; a later
  // beep would otherwise write to a variable that no longer exists.
  SetBeepHandler(nullptr);
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(anims.empty());
}

TEST(EngineToModel, MorphNamesAreUnique) {
  struct Case {
    std::vector<std::string> existing;
    std::string incoming;
    std::string want;
  };
  // A taken name loses its trailing number and gets the lowest free one from 1 up. Wheel2 becomes
  // Wheel1 because 1 is free, and Body1 becomes Body2 because 1 is taken; the bare stem Body is
  // not used even though it is free. An empty name starts from Mesh.
  const std::vector<Case> cases = {{{"Body"}, "Body", "Body1"},
                                   {{"Body1"}, "Body1", "Body2"},
                                   {{"Wheel", "Wheel2"}, "Wheel2", "Wheel1"},
                                   {{"A"}, "", "Mesh1"},
                                   {{"Mesh1"}, "", "Mesh2"},
                                   {{}, "Solo", "Solo"}};
  for (const Case& c : cases) {
    TMeshAs model;
    for (const std::string& n : c.existing) model.push_back(Strip(n));
    TGLFreeForm ff;
    AddObject(ff, c.incoming);
    TMorphCols cols;
    ActorMorphToModel(ff, model, {}, true, cols);
    EXPECT_EQ(model.back().Name, c.want) << c.incoming;
    EXPECT_TRUE(cols.empty());
  }
}

TEST(EngineToModel, MorphActorSharesOneCollectionAndSmoothingBits) {
  TGLActor actor;
  for (int m = 0; m < 2; ++m) {
    auto* o = actor.MeshObjects.Add<TMorphableMeshObject>();
    // Both objects have the same name, so the second is expected as Part1 even though the model
    // starts empty.
    o->Name = "Part";
    o->Mode = momFaceGroups;
    o->Vertices.Data = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    o->FaceGroups.Add<TFGVertexNormalTexIndexList>()->Add(0, 0, 0);
    for (int t = 0; t < 3; ++t) {
      TMeshMorphTarget* target = o->MorphTargets.Add();
      // The x of vertex 0 holds the target's number, which lets the checks below tell which target
      // a frame came from.
      target->Vertices.Data = {{float(t), 0, 0}, {0, float(m), 0}};  // shorter than the base
    }
  }
  TActorAnimation* run = actor.Animations.Add("Run");
  run->Reference = aarMorph;
  // Frames 1 to 2 leave out target 0, so the animation has two frames and its frame 1 must come
  // from target 2. That is the 2.0 expected below.
  run->SetStartFrame(1);
  run->SetEndFrame(2);

  TSmooth3DsMeshs smoothing;
  // The table has an entry for the first mesh alone; the conversion has to cope with the second
  // having none.
  smoothing.Items.resize(1);
  smoothing.Items[0].Items.resize(1);
  smoothing.Items[0].Items[0].Items = {0x10};

  // A collection named Morph1 exists already, so the new one has to take the next free name, and
  // both meshes have to refer to it.
  TMorphCols cols{NewMorphCol("Morph1")};
  TMeshAs model;
  ActorMorphToModel(actor, model, smoothing, false, cols);
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[1].Name, "Morph2");
  ASSERT_EQ(cols[1].Anims.size(), 1u);
  EXPECT_EQ(cols[1].Anims[0].FramesCount, 2);
  EXPECT_EQ(cols[1].Anims[0].Interval, 100);
  ASSERT_EQ(model.size(), 2u);
  EXPECT_EQ(model[1].Name, "Part1");
  for (const TMeshA& m : model) {
    EXPECT_TRUE(m.VertexAnim);
    EXPECT_EQ(m.MorphName, "Morph2");
    ASSERT_EQ(m.MAnims.size(), 1u);
    ASSERT_EQ(m.MAnims[0].size(), 2u);
    EXPECT_EQ(m.MAnims[0][1][0][0], 2.0f);
    EXPECT_EQ(m.MAnims[0][1][2], (TAffineVector{0, 1, 0}));  // from the base vertices
  }
  EXPECT_EQ(model[0].FaceG[0].FgTrig.size(), 0u);  // one index only: no triangle
  EXPECT_EQ(model[1].Points.size(), 3u);

  // The same animations again find the collection instead of making a third.
  TMeshAs more;
  ActorMorphToModel(actor, more, smoothing, false, cols);
  EXPECT_EQ(cols.size(), 2u);
}

TEST(EngineToModel, SmoothingBitsFromTheReadersTable) {
  TGLFreeForm ff;
  TMeshObject* o = AddObject(ff, "S");
  auto* g = o->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  for (int t = 0; t < 2; ++t) g->AddTriangle(0, 1, 2);
  TSmooth3DsMeshs smoothing;
  // The table is nested by mesh, then face group, then triangle.
  smoothing.Items.resize(1);
  smoothing.Items[0].Items.resize(1);
  smoothing.Items[0].Items[0].Items = {0x10};  // the second triangle has no entry
  TMeshAs model;
  TMorphCols cols;
  ActorMorphToModel(ff, model, smoothing, false, cols);
  EXPECT_EQ(uint32_t{model[0].FaceG[0].FgTrig[0].SmoothGroups}, 0x10u);
  EXPECT_EQ(uint32_t{model[0].FaceG[0].FgTrig[1].SmoothGroups}, 0u);
  EXPECT_FALSE(model[0].VertexAnim);
}

// A big group's triangles are filled in ranges on several threads: each keeps its corners, and
// its texture indices and smoothing bits up to where those lists end (mid-range), zeros after.
// The points and texture points are filled in ranges too, each from its own vertex.
TEST(EngineToModel, BigGroupKeepsEveryTriangle) {
  constexpr int32_t kCount = 300001;
  constexpr int32_t kWithTex = kCount - 7;
  constexpr int32_t kWithBits = kCount / 2 + 3;
  TGLFreeForm ff;
  TMeshObject* o = AddObject(ff, "Big", 0);
  // Triangle t uses points t to t + 2, so the last one, t = 300000, needs point 300002 and thus
  // two more points than there are triangles.
  for (int32_t i = 0; i < kCount + 2; ++i)
    o->Vertices.Add(static_cast<float>(i), 0.5f * static_cast<float>(i), -static_cast<float>(i));
  // The highest texture index used is 3 * 299993 + 3 = 899982, which is why one coordinate more
  // than 3 * kWithTex is added.
  for (int32_t i = 0; i < 3 * kWithTex + 1; ++i) o->TexCoords.Add(static_cast<float>(i), 0.25f, 7);
  auto* g = o->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  for (int32_t t = 0; t < kCount; ++t) {
    g->AddTriangle(t, t + 1, t + 2);
    if (t < kWithTex)
      for (int c = 0; c < 3; ++c) g->TexCoordIndices.Add(3 * t + c + 1);
  }
  TSmooth3DsMeshs smoothing;
  smoothing.Items.resize(1);
  smoothing.Items[0].Items.resize(1);
  // Setting the lowest bit keeps each entry different from 0, so a present entry cannot look like
  // a missing one: triangle 0 gets 1 and triangle 2 gets 3.
  for (int32_t t = 0; t < kWithBits; ++t)
    smoothing.Items[0].Items[0].Items.push_back(static_cast<uint32_t>(t) | 1u);
  TMeshAs model;
  TMorphCols cols;
  ActorMorphToModel(ff, model, smoothing, false, cols);
  const std::vector<TTrigA>& trigs = model[0].FaceG[0].FgTrig;
  ASSERT_EQ(trigs.size(), static_cast<size_t>(kCount));
  int32_t wrong = 0;
  for (int32_t t = 0; t < kCount; ++t) {
    const TTrigA& x = trigs[static_cast<size_t>(t)];
    bool ok = x.P0 == t && x.P1 == t + 1 && x.P2 == t + 2 && x.Selected == 1 &&
              x.SmoothGroups == (t < kWithBits ? static_cast<uint32_t>(t) | 1u : 0u);
    for (int c = 0; c < 3; ++c)
      ok = ok && x.TexInd[0][c] == (t < kWithTex ? 3 * t + c + 1 : 0) && x.TexInd[1][c] == 0;
    // Wrong entries are all counted but just the first is reported. The counter is shared with the
    // two loops below, so they add no message of their own once something has failed.
    if (!ok && wrong++ == 0) ADD_FAILURE() << "first wrong triangle " << t;
  }
  EXPECT_EQ(wrong, 0);
  const std::vector<TPointA>& points = model[0].Points;
  ASSERT_EQ(points.size(), static_cast<size_t>(kCount + 2));
  for (size_t i = 0; i < points.size(); ++i) {
    const TPointA& p = points[i];
    const auto f = static_cast<float>(i);
    if ((p.X != f || p.Y != 0.5f * f || p.Z != -f || p.Selected != 0 || p.Bone != 0) &&
        wrong++ == 0)
      ADD_FAILURE() << "first wrong point " << i;
  }
  const TTexturPoints& texturPoints = model[0].Textr1[0];
  ASSERT_EQ(texturPoints.size(), static_cast<size_t>(3 * kWithTex + 1));
  for (size_t i = 0; i < texturPoints.size(); ++i) {
    const TTexturPoint& t = texturPoints[i];
    if ((t.U != static_cast<float>(i) || t.V != 0.25f || t.Selected != 0) && wrong++ == 0)
      ADD_FAILURE() << "first wrong texture point " << i;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(EngineToModel, SurplusGroupEntryEndsOnlyItsMesh) {
  TMeshAs model{Strip("A"), Strip("B")};
  // The first list has one entry more than mesh A has groups, the second one fewer than mesh B,
  // and the third belongs to no mesh. The surplus must not slide into mesh B, and a group without
  // an entry keeps its name.
  TVXMGroupsExss groups = {
      {{"A0", 0}, {"A1", 1}, {"A-surplus", 1}},
      {{"B0", 0}},
      {{"no mesh", 1}},
  };
  SetModelGroupsEx(groups, model, 0);
  EXPECT_EQ(model[0].FaceG[1].Name, "A1");
  EXPECT_EQ(model[1].FaceG[0].Name, "B0");
  EXPECT_FALSE(model[1].FaceG[0].Visible);
  EXPECT_EQ(model[1].FaceG[1].Name, "Hidden part");

  // With a start index of 1 the first list goes to the second mesh, and the mesh before it stays
  // as it was.
  SetModelGroupsEx({{{"Late", 1}}}, model, 1);
  EXPECT_EQ(model[1].FaceG[0].Name, "Late");
  EXPECT_EQ(model[0].FaceG[0].Name, "A0");
}

TEST(EngineToModel, AnimationExtrasDefaultTheInterval) {
  TSkelAnims anims(3);
  // The first value is the interval and the second the mode. An interval of 0 is replaced by 100,
  // while 250 is taken as given.
  SetAnimExDatas({{0, 3}, {250, 1}}, anims);
  EXPECT_EQ(anims[0].Interval, 100);
  EXPECT_EQ(anims[0].Mode, 3);
  EXPECT_EQ(anims[1].Interval, 250);
  EXPECT_EQ(anims[2].Interval, 0);  // no element: the caller's value stays
}

}  // namespace
