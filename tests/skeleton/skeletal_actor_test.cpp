/*
 * Checks how meshes become an actor's skinned mesh objects and how such an actor is started,
 * advanced and stopped. The building tests feed small hand-made meshes to BuildActorMeshObjects
 * and read the result back through the two accessor helpers below. The playing tests use a
 * two-bone skeleton with two animations, hand it to StartSkeletalActor and then step time with
 * ProgressSkeletalActor. Starting comes first because it loads bones, frames and meshes into the
 * actor; after stopping, progress has nothing left to move.
 */
#include "skeleton/skeletal_actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "engine/actor.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "skeleton/skel_list.h"

using namespace fixtures;

namespace {

// Gives the object in the actor's own list, not a copy, so a test can hold the reference and watch
// its vertices move while the actor plays.
TSkeletonMeshObject& Object(TGLActor& Actor, int32_t I) {
  auto* O = dynamic_cast<TSkeletonMeshObject*>(Actor.MeshObjects[I]);
  EXPECT_NE(O, nullptr);
  return *O;
}

// A vertex without a binding gives an empty vector instead of an out-of-range read, so callers
// compare the size before they look at single slots.
std::vector<TVertexBoneWeight> Slots(const TSkeletonMeshObject& O, int32_t V) {
  std::vector<TVertexBoneWeight> S;
  if (V >= O.VerticeBoneWeightCount()) return S;
  for (int32_t s = 0; s < O.BonesPerVertex(); ++s) S.push_back(O.VerticesBonesWeights(V, s));
  return S;
}

// A visible mesh of three points and one triangle in the XY plane.
TMeshA Triangle(int16_t Bone = 0) {
  TMeshA m;
  m.Name = "Tri";
  m.Visible = true;
  m.Points = {Point(0, 0, 0, Bone), Point(1, 0, 0, Bone), Point(0, 1, 0, Bone)};
  m.FaceG.push_back(Face({Trig(0, 1, 2)}));
  return m;
}

// A root bone at the origin and a child one unit up the Y axis; animation "Bend" has the rest
// pose and then the child turned a quarter about Z, animation "Slide" moves the root by X.
struct Chain {
  // Members are initialised in declaration order, so both lists and the host must stand before
  // Skel, which is built from them. Skel works on these very lists, which is why the constructor
  // can still fill Anims afterwards.
  TSkelBones Bones{Bone("Root", 0, -1), Bone("Arm", 1, 0)};
  TSkelAnims Anims;
  TFakeHost Host;
  TSkelListA Skel{Bones, Anims, &Host};
  Chain() {
    TSkelAnim bend = NewSkelAnim("Bend");
    bend.Frames.assign(2, TAniFrames(2));
    // Positions are relative to the parent: the arm keeps (0, 1, 0) in every frame, also in
    // "Slide", where the root itself moves.
    for (auto& f : bend.Frames) f[1].Position = {0, 1, 0};
    bend.Frames[1][1].Rotation = {0, 0, std::numbers::pi_v<float> / 2};
    TSkelAnim slide = NewSkelAnim("Slide");
    slide.Frames.assign(3, TAniFrames(2));
    for (size_t f = 0; f < 3; ++f) {
      slide.Frames[f][0].Position = {static_cast<float>(f), 0, 0};
      slide.Frames[f][1].Position = {0, 1, 0};
    }
    // Played one after the other, "Bend" takes actor frames 0 to 1 and "Slide" frames 2 to 4; the
    // start and end frames expected below follow from this order.
    Anims = {bend, slide};
  }
};

}  // namespace

// How a point is bound to the bones, for a skeleton of three bones.
TEST(SkeletalActor, InfluencesFollowTheMeshsPointBonesOrWeightLayers) {
  struct Case {
    const char* Name;
    int16_t PointBone;
    std::vector<std::vector<TVertexBoneWeightA>> Layers;  // entries of point 0 per layer
    std::vector<TVertexBoneWeight> Want;                  // bound of vertex 0
  };
  // Valid bones are 0 to 2. A point's own bone outside that range falls back to bone 0 with full
  // weight. Layer weights are divided by the sum of the valid ones: 0.2 and 0.6 add up to 0.8,
  // giving 0.25 and 0.75. An invalid bone keeps its slot as {0, 0} and is left out of the sum, so
  // the 0.5 beside it becomes 1. If no valid bone remains, all slots stay {0, 0}, without a
  // fallback to the own bone.
  const std::vector<Case> Cases = {
      {"own bone", 2, {}, {{2, 1}}},
      {"own bone equal to the bone count", 3, {}, {{0, 1}}},
      {"negative own bone", -1, {}, {{0, 1}}},
      {"two weights scaled to sum 1", 0, {{{1, 0.2f}}, {{2, 0.6f}}}, {{1, 0.25f}, {2, 0.75f}}},
      {"a bone outside the list is dropped", 0, {{{5, 0.5f}}, {{1, 0.5f}}}, {{0, 0}, {1, 1}}},
      {"all bones outside the list", 0, {{{3, 0.4f}}, {{-2, 0.6f}}}, {{0, 0}, {0, 0}}},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m = Triangle(c.PointBone);
    for (const auto& entries : c.Layers) {
      // The layer needs an entry for each point, or the mesh would stay unbound; only point 0 gets
      // the entry under test.
      TVertexBoneWeightAs layer(m.Points.size(), TVertexBoneWeightA{0, 0});
      layer[0] = entries[0];
      m.BoneWeights.push_back(layer);
    }
    TGLActor actor;
    BuildActorMeshObjects(actor, {m}, 3, nullptr, nullptr);
    ASSERT_EQ(actor.MeshObjects.Count(), 1);
    const std::vector<TVertexBoneWeight> got = Slots(Object(actor, 0), 0);
    // There is one slot per weight layer, or a single one when the mesh has no layers.
    ASSERT_EQ(got.size(), c.Want.size());
    for (size_t s = 0; s < got.size(); ++s) {
      EXPECT_EQ(got[s].BoneID, c.Want[s].BoneID) << "slot " << s;
      EXPECT_FLOAT_EQ(got[s].Weight, c.Want[s].Weight) << "slot " << s;
    }
  }
}

TEST(SkeletalActor, AWeightLayerShorterThanThePointsLeavesTheMeshUnbound) {
  TMeshA m = Triangle();
  // Two entries for three points: the layer cannot cover the last point.
  m.BoneWeights.assign(1, TVertexBoneWeightAs(2, TVertexBoneWeightA{1, 1}));
  TFakeHost host;
  BeepCounter beeps;
  TGLActor actor;
  BuildActorMeshObjects(actor, {m}, 2, nullptr, &host);
  EXPECT_EQ(host.Status[2], "Error! Ver cnt 3 Bone cnt 2");
  EXPECT_EQ(beeps.Count, 1);
  // Only the binding is given up; the geometry is still built with its three vertices.
  EXPECT_EQ(Object(actor, 0).VerticeBoneWeightCount(), 0);
  EXPECT_EQ(Object(actor, 0).Vertices.Count(), 3);
}

TEST(SkeletalActor, OnlyVisibleMeshesAndFaceGroupsBecomeMeshObjects) {
  TMeshA hidden = Triangle();
  hidden.Visible = false;
  TMeshA empty;
  empty.Visible = true;
  // Of the three face groups this mesh ends up with, only the first is both visible and non-empty,
  // so one group must survive.
  TMeshA shown = Triangle();
  shown.FaceG.push_back(Face({Trig(0, 2, 1)}, "Off"));
  // This has to come before the next push_back, while back() still is the "Off" group.
  shown.FaceG.back().Visible = false;
  shown.FaceG.push_back(Face({}, "Empty"));
  TGLActor actor;
  BuildActorMeshObjects(actor, {hidden, empty, shown}, 1, nullptr, nullptr);
  ASSERT_EQ(actor.MeshObjects.Count(), 1);
  const TSkeletonMeshObject& o = Object(actor, 0);
  EXPECT_EQ(o.Name, "Tri");
  EXPECT_EQ(o.Mode, momFaceGroups);
  ASSERT_EQ(o.FaceGroups.Count(), 1);
  EXPECT_EQ(o.FaceGroups[0]->MaterialName, "Mat");
  EXPECT_EQ(o.FaceGroups[0]->Mode, fgmmTriangles);
  // Without texture points every point gets (0, 0).
  EXPECT_EQ(o.TexCoords.Count(), 3);
  EXPECT_EQ(actor.LightmapLibrary, nullptr);
}

TEST(SkeletalActor, AModelWithNothingShownStillGetsOneVertexOnBoneZero) {
  TMeshA hidden = Triangle();
  hidden.Visible = false;
  // No meshes at all and only hidden meshes must lead to the same placeholder object.
  for (const TMeshAs& meshes : {TMeshAs{}, TMeshAs{hidden}}) {
    TGLActor actor;
    BuildActorMeshObjects(actor, meshes, 2, nullptr, nullptr);
    ASSERT_EQ(actor.MeshObjects.Count(), 1);
    const TSkeletonMeshObject& o = Object(actor, 0);
    EXPECT_EQ(o.Mode, momTriangles);
    EXPECT_EQ(o.Vertices.Count(), 1);
    EXPECT_EQ(o.Normals.Count(), 1);
    EXPECT_EQ(o.TexCoords.Count(), 1);
    const auto bound = Slots(o, 0);
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0], (TVertexBoneWeight{0, 1}));
  }
}

// Normals are sums of the unit normals of the triangles at a point, not normalised again;
// texture and lightmap indices are the triangles' own, the lightmap ones clamped.
TEST(SkeletalActor, MeshObjectCarriesSummedNormalsAndBothTextureLayers) {
  // Two triangles folded along the edge 0-1: one in the XY plane, one in the XZ plane.
  TMeshA m = TexturedMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, -1)},
                          {Trig(0, 1, 2), Trig(0, 1, 3)});
  m.Visible = true;
  // The case differs from the library's "light" on purpose: the material is found all the same.
  m.FaceG[0].Material2 = "LIGHT";
  // The third lightmap corner of the second triangle points far past the four lightmap points, so
  // it is clamped to the last one, 3, in LightMapIndices.
  m.FaceG[0].FgTrig[1].TexInd[1][2] = 99;
  TGLMaterialLibrary library;
  // Added first so that "light" gets index 1, which cannot be mistaken for a default of 0.
  library.AddTextureMaterial("other", QImage());
  library.AddTextureMaterial("light", QImage());
  TGLActor actor;
  BuildActorMeshObjects(actor, {m}, 1, &library, nullptr);
  const TSkeletonMeshObject& o = Object(actor, 0);
  // Point 0 belongs to both triangles, whose unit normals are (0, 0, 1) and (0, 1, 0). Their sum
  // has length √2, which shows that it is not normalised again.
  ExpectNear(o.Normals[0], {0, 1, 1});
  ExpectNear(o.Normals[2], {0, 0, 1});
  ExpectNear(o.Normals[3], {0, 1, 0});
  ASSERT_EQ(o.TexCoords.Count(), 4);
  ExpectNear(o.TexCoords[2], {0, 1, 0});
  ASSERT_EQ(o.LightMapTexCoords.Count(), 4);
  // A face group with lightmap indices has its own class; the cast gives null if the builder chose
  // the plain one.
  const auto* g = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(o.FaceGroups[0]);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->LightMapIndex, 1);
  EXPECT_EQ(g->VertexIndices.Data, (std::vector<int32_t>{0, 1, 2, 0, 1, 3}));
  EXPECT_EQ(g->TexCoordIndices.Data, (std::vector<int32_t>{0, 1, 2, 0, 1, 3}));
  EXPECT_EQ(g->LightMapIndices.Data, (std::vector<int32_t>{0, 1, 2, 0, 1, 3}));
  EXPECT_EQ(actor.LightmapLibrary, &library);
  // With lightmap coordinates the points' own bones bind them, whatever the weight layers say.
  EXPECT_EQ(o.BonesPerVertex(), 1);

  // Only the last mesh of the model decides the lightmap library.
  TMeshA plain = Triangle();
  // Building again into the same actor replaces its objects, so the earlier references are not
  // used past this call.
  BuildActorMeshObjects(actor, {m, plain}, 1, &library, nullptr);
  EXPECT_EQ(actor.LightmapLibrary, nullptr);
}

// One index too high or negative drops the whole triangle: of nine corners only the three of the
// valid triangle remain.
TEST(SkeletalActor, TrianglesWithCornersOutsideThePointsAreLeftOut) {
  TMeshA m = Triangle();
  m.FaceG[0].FgTrig.push_back(Trig(0, 1, 7));
  m.FaceG[0].FgTrig.push_back(Trig(-1, 1, 2));
  TGLActor actor;
  BuildActorMeshObjects(actor, {m}, 1, nullptr, nullptr);
  EXPECT_EQ(Object(actor, 0).FaceGroups[0]->CornerCount(), 3);
}

TEST(SkeletalActor, PlayingSkinsTheMeshFrameByFrameWithoutRebuildingIt) {
  Chain c;
  // Point 1 sits on the arm's tip at rest.
  TMeshA m;
  m.Visible = true;
  m.Points = {Point(0, 0, 0, 0), Point(0, 2, 0, 1), Point(1, 0, 0, 0)};
  m.FaceG.push_back(Face({Trig(0, 1, 2)}));
  TGLActor actor;
  int32_t frame = 0;
  // False means that the skeleton already had bones and none had to be added. Mode 2 is the
  // looping mode.
  EXPECT_FALSE(StartSkeletalActor(actor, c.Skel, {m}, nullptr, 0, 2, frame, &c.Host));
  ASSERT_EQ(actor.Animations.Count(), 2);
  EXPECT_EQ(actor.AnimationMode(), aamLoop);
  EXPECT_EQ(actor.Reference(), aarSkeleton);
  EXPECT_EQ(actor.StartFrame(), 0);
  EXPECT_EQ(actor.EndFrame(), 1);
  TSkeletonMeshObject& o = Object(actor, 0);
  ExpectNear(o.Vertices[1], {0, 2, 0});

  // The interval is in milliseconds while progress takes seconds, so a step of 0.1 is exactly one
  // frame.
  actor.Interval = 100;
  // Both counters are read before the first step: playing may raise the geometry count but must
  // leave the structure count alone.
  const uint64_t structure = actor.StructureChangedCount();
  const uint64_t geometry = actor.GeometryChangedCount();
  EXPECT_TRUE(ProgressSkeletalActor(actor, 0.1));
  EXPECT_EQ(actor.CurrentFrame(), 1);
  // The arm turned a quarter to the left about its joint at (0, 1, 0).
  ExpectNear(o.Vertices[1], {-1, 1, 0}, 1e-5f);
  ExpectNear(o.Vertices[2], {1, 0, 0});
  EXPECT_EQ(actor.StructureChangedCount(), structure);
  EXPECT_GT(actor.GeometryChangedCount(), geometry);
  // Half way back to the rest pose.
  EXPECT_TRUE(ProgressSkeletalActor(actor, 0.05));
  // The loop runs from frame 1 back to frame 0, so half an interval leaves the arm at 45 degrees.
  // Its unit offset from the joint is then (-h, h), and adding the joint at (0, 1, 0) gives (-h, 1
  // + h).
  const float h = std::sqrt(0.5f);
  ExpectNear(o.Vertices[1], {-h, 1 + h, 0}, 1e-4f);
  // No time has passed, so nothing moves and the call reports false.
  EXPECT_FALSE(ProgressSkeletalActor(actor, 0));

  // Stopping empties the actor, so the mesh object reference taken above must not be used from
  // here on.
  StopSkeletalActor(actor);
  EXPECT_TRUE(actor.MeshObjects.Empty());
  EXPECT_TRUE(actor.Animations.Empty());
  EXPECT_EQ(actor.Skeleton.BoneCount(), 0);
  EXPECT_FALSE(ProgressSkeletalActor(actor, 0.1));
}

TEST(SkeletalActor, PlayStartsTheChosenAnimationInTheChosenMode) {
  struct Case {
    int32_t Anim, Mode;
    int32_t Start, End;
    TActorAnimationMode Want;
  };
  // Modes outside the known range, here 7 and -1, fall back to looping, while 0 is a valid mode
  // that stands still.
  for (const Case& k : {Case{1, 3, 2, 4, aamBounceForward}, Case{1, 7, 2, 4, aamLoop},
                        Case{0, -1, 0, 1, aamLoop}, Case{0, 0, 0, 1, aamNone}}) {
    Chain c;
    TGLActor actor;
    int32_t frame = 0;
    StartSkeletalActor(actor, c.Skel, {Triangle()}, nullptr, k.Anim, k.Mode, frame, &c.Host);
    EXPECT_EQ(actor.AnimationMode(), k.Want) << k.Mode;
    EXPECT_EQ(actor.StartFrame(), k.Start);
    EXPECT_EQ(actor.EndFrame(), k.End);
  }
}

TEST(SkeletalActor, PlayWithoutBonesGivesTheModelItsFirstBone) {
  TSkelBones bones;
  TSkelAnims anims;
  TFakeHost host;
  TSkelListA skel(bones, anims, &host);
  TGLActor actor;
  // A start value other than 0 makes it visible that the call resets the caller's frame.
  int32_t frame = 5;
  // True tells the caller that a bone was added to the list, so anything showing the bones is out
  // of date.
  EXPECT_TRUE(StartSkeletalActor(actor, skel, {Triangle()}, nullptr, 0, 2, frame, &host));
  ASSERT_EQ(bones.size(), 1u);
  EXPECT_EQ(bones[0].Name, "Bone1");
  ASSERT_EQ(anims.size(), 1u);
  EXPECT_EQ(anims[0].Name, "Main");
  EXPECT_EQ(actor.Skeleton.BoneCount(), 1);
  EXPECT_EQ(actor.Skeleton.Frames.Count(), 1);
  EXPECT_EQ(frame, 0);
  EXPECT_TRUE(host.Messages.empty());
}

TEST(SkeletalActor, EndFrameCheckSpeaksOnlyForAnActorWithoutAnimationMode) {
  Chain c;
  TGLActor actor;
  int32_t frame = 0;
  StartSkeletalActor(actor, c.Skel, {Triangle()}, nullptr, 1, 0, frame, &c.Host);
  // The last frame is counted over all animations: "Slide" ends at actor frame 4, not at its own
  // frame 2.
  EXPECT_EQ(ActorEndFrameText(actor), "End frame = 4");
  actor.SetAnimationMode(aamLoop);
  EXPECT_EQ(ActorEndFrameText(actor), "");
  TGLActor idle;
  EXPECT_EQ(ActorEndFrameText(idle), "");
}
