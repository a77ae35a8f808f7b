/*
 * Checks how morph collections become a playable actor and how child actors are hung on a parent's
 * bones. Small collections and a folding quad are made in memory, BuildMorphActor turns them into
 * morph targets and frame ranges, and the results are compared with positions worked out by hand.
 * BoneWorldMatrixAt is tested on its own first; UpdateMorphActorTags is then driven through a fake
 * node and camera that record what they are given. An actor has to be built before its frame is
 * set, and the frame set before the tags are updated, because a child is placed from its parent's
 * current moment.
 */
#include "morph/morph_actor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../model/mesh_fixtures.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"

using namespace fixtures;

namespace {

// Each bone gets one identity matrix per frame, so a track's length equals FramesCount until a
// test changes it. With the default of no bones the animation is little more than a frame count,
// which is enough for actors built from mesh frames.
TMorphAnim Anim(const std::string& Name, int32_t Frames, int32_t Bones = 0) {
  TMorphAnim a = NewMorphAnim(Name);
  a.FramesCount = Frames;
  a.Bones.assign(static_cast<size_t>(Bones),
                 TMorphBone(static_cast<size_t>(Frames), IdentityHmgMatrix));
  return a;
}

TMorphCol Col(const std::string& Name, std::vector<TMorphAnim> Anims) {
  TMorphCol c = NewMorphCol(Name);
  c.Anims = std::move(Anims);
  return c;
}

// A unit quad in the XY plane whose two triangles lie in two face groups; every frame k of
// animation a moves the points by (0, 0, 10 a + k) and folds point 3 up by k.
TMeshA Member(const std::string& Col, const TMorphCol& Source) {
  // Col is the name written into MorphName, while Source gives MAnims its shape: one entry per
  // animation, one frame per FramesCount. They are passed separately, so the caller has to keep
  // them in agreement.
  TMeshA m;
  m.Name = "Quad";
  m.Visible = true;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
  m.FaceG = {Face({Trig(0, 1, 2)}, "A"), Face({Trig(0, 2, 3)}, "B")};
  m.VertexAnim = true;
  m.MorphName = Col;
  for (size_t a = 0; a < Source.Anims.size(); ++a) {
    TMAnim anim;
    for (int32_t k = 0; k < Source.Anims[a].FramesCount; ++k) {
      TMFrame f;
      for (const TPointA& p : m.Points)
        f.push_back({p.X, p.Y, p.Z + 10.0f * static_cast<float>(a) + static_cast<float>(k)});
      // Point 3 was already raised with the others, so its height is 10 a + 2 k. In frame 1 of
      // animation 1 that is 10 + 1 + 1 = 12, while point 0 stands at 11.
      f[3][2] += static_cast<float>(k);
      anim.push_back(f);
    }
    m.MAnims.push_back(anim);
  }
  return m;
}

// Reads the first mesh object alone and uses it as a TMorphableMeshObject, so the actor must have
// been built before the call.
std::vector<std::string> TargetNames(const TGLActor& Actor) {
  std::vector<std::string> n;
  const auto* o = dynamic_cast<const TMorphableMeshObject*>(Actor.MeshObjects[0]);
  for (const auto& t : o->MorphTargets) n.push_back(t->Name);
  return n;
}

// Both ends are inclusive: an animation of 3 frames that starts at target 0 gives {0, 2}.
std::vector<std::pair<int32_t, int32_t>> Ranges(const TGLActor& Actor) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (const auto& a : Actor.Animations) r.emplace_back(a->StartFrame(), a->EndFrame());
  return r;
}

void ExpectVector(const TAffineVector& V, float X, float Y, float Z) {
  EXPECT_NEAR(V[0], X, 1e-4f);
  EXPECT_NEAR(V[1], Y, 1e-4f);
  EXPECT_NEAR(V[2], Z, 1e-4f);
}

// The targets of all animations lie end to end in one list, 3 for Walk and then 4 for Run, so Walk
// owns 0 to 2 and Run 3 to 6. Names restart at Frame0 with each animation, so a target is
// identified by its index and not by its name.
TEST(BuildMorphActor, TargetsAndRangesFollowTheAnimationsAndNormalsComeFromEveryGroup) {
  TMorphCols cols = {Col("Legs", {Anim("Walk", 3), Anim("Run", 4)})};
  TMeshAs meshes = {Member("Legs", cols[0])};
  TGLActor actor;
  ASSERT_TRUE(BuildMorphActor(meshes, cols, 0, 40, maBounceForward, actor));
  ASSERT_EQ(actor.MeshObjects.Count(), 1);
  EXPECT_EQ(TargetNames(actor), (std::vector<std::string>{"Frame0", "Frame1", "Frame2", "Frame0",
                                                          "Frame1", "Frame2", "Frame3"}));
  EXPECT_EQ(Ranges(actor), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {3, 6}}));
  EXPECT_EQ(actor.Animations[1]->Name, "Run");
  EXPECT_EQ(actor.Interval, 40);
  EXPECT_EQ(actor.AnimationMode(), aamBounceForward);
  EXPECT_EQ(actor.FrameInterpolation, afpLinear);

  const auto& object = *dynamic_cast<const TMorphableMeshObject*>(actor.MeshObjects[0]);
  EXPECT_EQ(object.FaceGroups.Count(), 2);
  EXPECT_EQ(object.FaceGroups[1]->MaterialName, "B");
  // Target 4 is frame 1 of "Run".
  ExpectVector(object.MorphTargets[4].Vertices[0], 0, 0, 11);
  ExpectVector(object.MorphTargets[4].Vertices[3], 0, 1, 12);
  // Point 1 lies only in the first group's triangle: it is lit in every target too. Point 3's
  // triangle (second group) tilts as it folds.
  for (const auto& t : object.MorphTargets) {
    ASSERT_EQ(t->Normals.Count(), 4);
    ExpectVector(t->Normals[1], 0, 0, 1);
  }
  // Target 2 is the last frame of Walk: points 0 and 2 are at height 2 and point 3 at 4. The edges
  // (1, 1, 0) and (0, 1, 2) give the normal (2, -2, 1) / 3, so Z is about 0.33, inside the two
  // bounds.
  const TAffineVector& folded = object.MorphTargets[2].Normals[3];
  EXPECT_LT(folded[2], 0.99f);
  EXPECT_GT(folded[2], 0.1f);

  // Playing blends the targets into the mesh object's vertices.
  actor.SwitchToAnimation(1);
  // Run starts at target 3, where point 0 is at height 10, and the next target has it at 11, so
  // half a frame gives 10.5. The delta is set before ApplyCurrentPose so that the applied pose
  // includes it.
  actor.SetCurrentFrameDelta(0.5f);
  actor.ApplyCurrentPose();
  ExpectVector(object.Vertices[0], 0, 0, 10.5f);
}

// Each row changes the same two-animation collection and its one member, then builds into an actor
// that already holds content. Rows with Result true expect that content replaced; rows with Result
// false expect it untouched, with 9 vertices and the animation Old at {5, 5}.
TEST(BuildMorphActor, EdgeCasesOfMembersAnimationsAndProxies) {
  struct TCase {
    const char* Name;
    std::function<void(TMorphCols&, TMeshAs&)> Change;
    // Index of the collection to build: 1 in the rows that add a proxy behind Legs, 3 in the row
    // that points past the end of the list.
    int32_t Col;
    bool Result;
    int32_t Vertices;  // of the first mesh object
    std::vector<std::pair<int32_t, int32_t>> Ranges;
    std::vector<std::string> Animations;
  };
  const std::vector<TCase> cases = {
      {"no members: one placeholder vertex",
       [](TMorphCols&, TMeshAs& m) { m.clear(); },
       0,
       true,
       1,
       {{0, 2}, {3, 6}},
       {"Walk", "Run"}},
      {"hidden mesh skipped",
       [](TMorphCols&, TMeshAs& m) { m[0].Visible = false; },
       0,
       true,
       1,
       {{0, 2}, {3, 6}},
       {"Walk", "Run"}},
      {"proxy mesh skipped",
       [](TMorphCols&, TMeshAs& m) { m[0].MeshType = mtProxy; },
       0,
       true,
       1,
       {{0, 2}, {3, 6}},
       {"Walk", "Run"}},
      {"no animations: Main",
       [](TMorphCols& c, TMeshAs&) { c[0].Anims.clear(); },
       0,
       true,
       4,
       {{0, 0}},
       {"Main"}},
      {"an empty animation still owns its target",
       [](TMorphCols& c, TMeshAs& m) {
         // The frame count and the member's frames are emptied together so that both levels agree.
         // Walk still takes one target, giving {0, 0}, and Run's 4 frames therefore begin at 1.
         c[0].Anims[0].FramesCount = 0;
         m[0].MAnims[0].clear();
       },
       0,
       true,
       4,
       {{0, 0}, {1, 4}},
       {"Walk", "Run"}},
      {"proxy plays its target's animations and meshes",
       [](TMorphCols& c, TMeshAs&) {
         TMorphCol p = NewMorphCol("Copy");
         p.IsProxy = true;
         // The lower-case name still finds Legs, so proxy names match without regard to letter
         // case. The proxy has no animations of its own; the ranges and the 4 vertices come from
         // its target.
         p.ProxyName = "legs";
         c.push_back(p);
       },
       1,
       true,
       4,
       {{0, 2}, {3, 6}},
       {"Walk", "Run"}},
      {"proxy without target",
       [](TMorphCols& c, TMeshAs&) {
         TMorphCol p = NewMorphCol("Copy");
         p.IsProxy = true;
         p.ProxyName = "Gone";
         c.push_back(p);
       },
       1,
       false,
       9,
       {{5, 5}},
       {"Old"}},
      {"index out of range", [](TMorphCols&, TMeshAs&) {}, 3, false, 9, {{5, 5}}, {"Old"}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TMorphCols cols = {Col("Legs", {Anim("Walk", 3), Anim("Run", 4)})};
    TMeshAs meshes = {Member("Legs", cols[0])};
    k.Change(cols, meshes);
    // What an earlier build left: kept when the build refuses.
    TGLActor actor;
    // No successful row expects 9 vertices, so leftovers of the old object would show in the
    // counts below. Six targets are added so that frame 5 of Old exists.
    auto* old = actor.MeshObjects.Add<TMorphableMeshObject>();
    old->Vertices.SetCount(9);
    for (int i = 0; i < 6; ++i) old->MorphTargets.Add("Frame" + std::to_string(i));
    TActorAnimation* a = actor.Animations.Add("Old");
    a->SetStartFrame(5);
    a->SetEndFrame(5);

    EXPECT_EQ(BuildMorphActor(meshes, cols, k.Col, 100, maLoop, actor), k.Result);
    ASSERT_EQ(actor.MeshObjects.Count(), 1);
    EXPECT_EQ(actor.MeshObjects[0]->Vertices.Count(), k.Vertices);
    EXPECT_EQ(Ranges(actor), k.Ranges);
    std::vector<std::string> names;
    for (const auto& x : actor.Animations) names.push_back(x->Name);
    EXPECT_EQ(names, k.Animations);
    // The old targets were added by name without positions, so the per-vertex checks below apply
    // to a fresh build only.
    if (!k.Result) continue;
    // Every face group refers to vertices that exist, every target has one position per vertex.
    for (const auto& o : actor.MeshObjects) {
      const auto& m = dynamic_cast<const TMorphableMeshObject&>(*o);
      for (int32_t i : m.ExtractTriangleIndices().Data) EXPECT_LT(i, m.Vertices.Count());
      for (const auto& t : m.MorphTargets) EXPECT_EQ(t->Vertices.Count(), m.Vertices.Count());
    }
  }
}

// Bone 0 of "Body" turns a quarter about Z and moves (k, 0, 0) in frame k; bone 1 hangs on it
// and moves (0, 10 k, 0) in its space.
TMorphCols BodyCols() {
  // Translations sit in row 3, and the upper rows send x to y and y to -x. A neck offset of (0,
  // 25, 0) thus becomes (-25, 0, 0) under the root's turn.
  TMatrix turn = IdentityHmgMatrix;
  turn[0][0] = 0;
  turn[0][1] = 1;
  turn[1][0] = -1;
  turn[1][1] = 0;
  TMorphCol body = Col("Body", {Anim("Walk", 4, 2), Anim("Jump", 2, 2)});
  body.BonesCount = 2;
  body.BonesNames = {{"Root", "", -1}, {"Neck", "Root", 0}};
  for (TMorphAnim& a : body.Anims)
    for (size_t k = 0; k < a.Bones[0].size(); ++k) {
      // Jump starts at 100 in both bones, so a blend across the two animations cannot be mistaken
      // for one inside Walk.
      const float base = &a == &body.Anims[1] ? 100.0f : 0.0f;
      a.Bones[0][k] = turn;
      a.Bones[0][k][3][0] = base + static_cast<float>(k);
      a.Bones[1][k][3][1] = base + 10.0f * static_cast<float>(k);
    }
  return {body};
}

// Halfway between Walk's frames 2 and 3 the root is at 2.5 and the neck's offset of 25 turns into
// -25, giving -22.5. From Walk's frame 3 to Jump's frame 0 the root is at (3 + 100) / 2 = 51.5 and
// the neck's offset is (30 + 100) / 2 = 65, giving -13.5.
TEST(BoneWorldMatrixAt, BlendsTwoFramesAndComposesTheAncestors) {
  const TMorphCols cols = BodyCols();
  struct TCase {
    const char* Name;
    int32_t Bone, AnimA, FrameA, AnimB, FrameB;
    float T;
    // An index outside its list must give no translation at all rather than a partial blend. Jump
    // has 2 frames, so its frame 3 is out of range even though Walk has a frame 3.
    TAffineVector Origin;
  };
  // The neck's blended offset turned by the root, then the root's blended offset.
  const std::vector<TCase> cases = {
      {"halfway between frames 2 and 3", 1, 0, 2, 0, 3, 0.5f, {2.5f - 25.0f, 0, 0}},
      {"a root uses its own blend", 0, 0, 2, 0, 3, 0.5f, {2.5f, 0, 0}},
      {"A and B in different animations", 1, 0, 3, 1, 0, 0.5f, {51.5f - 65.0f, 0, 0}},
      {"frame out of its own track", 1, 1, 3, 1, 0, 0.5f, {0, 0, 0}},
      {"bone out of range", 2, 0, 0, 0, 1, 0.5f, {0, 0, 0}},
      {"animation out of range", 1, 2, 0, 0, 1, 0.5f, {0, 0, 0}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TMatrix m;
    BoneWorldMatrixAt(cols, k.Bone, 0, k.AnimA, k.FrameA, k.AnimB, k.FrameB, k.T, m);
    ExpectVector({m[3][0], m[3][1], m[3][2]}, k.Origin[0], k.Origin[1], k.Origin[2]);
  }
  TMatrix m;
  // Collection 5 does not exist. The whole matrix is compared here, because the caller must
  // receive identity and not an m that was left unwritten.
  BoneWorldMatrixAt(cols, 0, 5, 0, 0, 0, 0, 0, m);
  EXPECT_EQ(m, IdentityHmgMatrix);
}

TEST(BoneWorldMatrixAt, AParentCycleEndsAfterAsManyStepsAsBones) {
  TMorphCols cols = BodyCols();
  // Root now has the neck as its parent while the neck still has Root, so following ParentIndex
  // never arrives at -1. The walk needs a step limit to return, and the test asks no more than a
  // finite result.
  cols[0].BonesNames[0].ParentIndex = 1;
  TMatrix m;
  BoneWorldMatrixAt(cols, 1, 0, 0, 0, 0, 0, 0, m);
  EXPECT_TRUE(std::isfinite(m[3][0]));
}

// Counts the calls as well as keeping the last matrix, so a node that was skipped can be told from
// one that was set to identity.
class TFakeNode : public TMorphActorNode {
 public:
  void SetLocalMatrix(const TMatrix& M) override {
    Local = M;
    ++Sets;
  }
  TAffineVector PlacedPosition() const override { return {Local[3][0], Local[3][1], Local[3][2]}; }
  // A fixed point unlike the placed positions in these tests, so the camera test can tell which of
  // the two positions was read.
  TAffineVector WorldPosition() const override { return {7, 8, 9}; }
  TMatrix Local = IdentityHmgMatrix;
  int Sets = 0;
};

// Moves counts position and target calls together, so zero means the camera was not touched at
// all. HasTarget answers true so that the target path is exercised too.
class TFakeCamera : public TMorphCamera {
 public:
  void SetPosition(const TAffineVector& P) override {
    Position = P;
    ++Moves;
  }
  bool HasTarget() const override { return true; }
  void SetTargetPosition(const TAffineVector& P) override {
    Target = P;
    ++Moves;
  }
  TAffineVector Position{}, Target{};
  int Moves = 0;
};

// "Body" plays in actor 0; "Head" hangs on its bone 1 in actor 1.
struct TTagScene {
  TMorphCols Cols = BodyCols();
  TGLActor Actors[2];
  TFakeNode Nodes[2];
  TMorphActorAs Records;
  // Actor i is built from collection i, so a parent index found among the collections is also an
  // index into Records. No meshes are needed, since the animation ranges exist without them.
  // Records points into Actors and Nodes of this same object, so a scene must be used in place and
  // not copied.
  TTagScene() {
    TMorphCol head = Col("Head", {Anim("Nod", 2)});
    head.ParentName = "Body";
    head.ParentBone = 1;
    Cols.push_back(head);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(BuildMorphActor({}, Cols, i, 100, maLoop, Actors[i]));
      const TMorphActorStart s = MorphActorStartOf(Cols, i);
      Records.push_back(
          {&Actors[i], &Nodes[i], s.SourceCol, s.ParentActor, s.ParentActor, s.ParentBone});
    }
  }
};

// Actor 0 has no parent, so its node receives no matrix. Actor 1 is placed from the frame and
// delta of actor 0, not from its own animation.
TEST(UpdateMorphActorTags, HangsChildrenOnTheParentBoneAtTheParentsMoment) {
  BeepCounter beeps;
  TTagScene s;
  EXPECT_EQ(s.Records[1].ParentActor, 0);
  s.Actors[0].SwitchToAnimation(0);
  s.Actors[0].SetCurrentFrame(2);
  s.Actors[0].SetCurrentFrameDelta(0.5f);
  EXPECT_TRUE(UpdateMorphActorTags(s.Cols, s.Records, nullptr, 1, 1));
  EXPECT_EQ(s.Nodes[0].Sets, 0);
  EXPECT_EQ(s.Nodes[1].Sets, 1);
  ExpectVector(s.Nodes[1].PlacedPosition(), -22.5f, 0, 0);

  // The last frame of "Walk" wraps into the start of "Jump" while a smooth switch is pending.
  s.Actors[0].SetCurrentFrame(3);
  s.Actors[0].SwitchToAnimation(1, true);
  s.Actors[0].SetCurrentFrameDelta(0.5f);
  EXPECT_TRUE(UpdateMorphActorTags(s.Cols, s.Records, nullptr, 1, 1));
  ExpectVector(s.Nodes[1].PlacedPosition(), 51.5f - 65.0f, 0, 0);
  EXPECT_EQ(beeps.Count, 0);
}

// Records 1, 2 and 4 share one parent moment but use bones 1, 0 and 1, and record 3 hangs on
// another parent in between. Nothing worked out for one bone or parent may leak into the next
// actor, and nothing may survive into the next update after the model was edited.
TEST(UpdateMorphActorTags, ActorsSharingAParentMomentGetTheirOwnBonesAndSeeEditsOfTheNextFrame) {
  TTagScene s;
  s.Actors[0].SwitchToAnimation(0);
  s.Actors[0].SetCurrentFrame(2);
  s.Actors[0].SetCurrentFrameDelta(0.5f);
  // Extra actors on Body's bones 0 and 1, with one on Head (no bone tracks) between them.
  TGLActor extra[3];
  TFakeNode extraNodes[3];
  const int32_t bones[3] = {0, 0, 1};
  const int32_t parents[3] = {0, 1, 0};
  for (int i = 0; i < 3; ++i)
    s.Records.push_back({&extra[i], &extraNodes[i], 1, parents[i], parents[i], bones[i]});
  const auto expected = [&](int32_t Bone) {
    TMatrix m;
    BoneWorldMatrixAt(s.Cols, Bone, 0, 0, 2, 0, 3, 0.5f, m);
    return m;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(UpdateMorphActorTags(s.Cols, s.Records, nullptr, -1, -1));
    EXPECT_EQ(s.Nodes[1].Local, expected(1));
    EXPECT_EQ(extraNodes[0].Local, expected(0));
    EXPECT_EQ(extraNodes[1].Local, IdentityHmgMatrix);
    EXPECT_EQ(extraNodes[2].Local, expected(1));
    // The root moves between the two updates: both rounds agree with the model as it is.
    s.Cols[0].Anims[0].Bones[0][2][3][2] += 4;
    s.Cols[0].Anims[0].Bones[0][3][3][2] += 4;
  }
  // The first edit raised the root by 4 in both blended frames, so the second update sees 4. The
  // edit at the end of the second round comes after that update and does not count.
  EXPECT_NEAR(extraNodes[0].Local[3][2], 4, 1e-4f);
}

TEST(UpdateMorphActorTags, AFrameInNoAnimationBeepsAndSkipsTheRestOfTheFrame) {
  BeepCounter beeps;
  TTagScene s;
  // A third actor on the head, and a camera: neither is reached this frame.
  TGLActor third;
  TFakeNode thirdNode;
  s.Records.push_back({&third, &thirdNode, 1, 1, 1, 0});
  TFakeCamera camera;
  s.Actors[0].Animations.Clear();
  EXPECT_FALSE(UpdateMorphActorTags(s.Cols, s.Records, &camera, 1, 1));
  EXPECT_EQ(beeps.Count, 1);
  EXPECT_EQ(thirdNode.Sets, 0);
  EXPECT_EQ(camera.Moves, 0);

  // Here the animations still exist, but frame 2 falls into the gap between them. The beep counter
  // spans both scenes, so it now reads 2.
  TTagScene t;
  t.Actors[0].Animations[0]->SetEndFrame(1);  // frames 2 and 3 now lie in no animation
  t.Actors[0].Animations[1]->SetStartFrame(6);
  t.Actors[0].SetCurrentFrame(2);
  EXPECT_FALSE(UpdateMorphActorTags(t.Cols, t.Records, &camera, 1, 1));
  EXPECT_EQ(beeps.Count, 2);
  EXPECT_EQ(t.Nodes[1].Sets, 0);
}

TEST(UpdateMorphActorTags, TheCameraFollowsOnlyValidActorsAndOnlyWhenGiven) {
  TTagScene s;
  TFakeCamera camera;
  s.Actors[0].SwitchToAnimation(0);
  s.Actors[0].SetCurrentFrame(1);
  // The position follows actor 1 and the target actor 0. Walk's frame 1 puts the neck at 1 - 10 =
  // -9, read through PlacedPosition, while the target gets the fixed WorldPosition.
  EXPECT_TRUE(UpdateMorphActorTags(s.Cols, s.Records, &camera, 1, 0));
  ExpectVector(camera.Position, -9, 0, 0);
  ExpectVector(camera.Target, 7, 8, 9);
  camera = TFakeCamera();
  // There are two records, so -1 and 2 lie just outside the valid range on either side. The update
  // still succeeds and leaves the camera alone.
  EXPECT_TRUE(UpdateMorphActorTags(s.Cols, s.Records, &camera, -1, 2));
  EXPECT_EQ(camera.Moves, 0);
}

TEST(MorphActorStartOf, SettingsOfTheRememberedAnimationOrLoopAt100) {
  TMorphCols cols = {Col("Legs", {Anim("Walk", 3), Anim("Run", 4)})};
  cols[0].Anims[1].Mode = maPlayOnce;
  cols[0].Anims[1].Interval = 30;
  cols[0].SelAnim = 1;
  TMorphCol proxy = NewMorphCol("Copy");
  proxy.IsProxy = true;
  proxy.ProxyName = "Legs";
  proxy.SelAnim = 1;
  proxy.ParentName = "Legs";
  proxy.ParentBone = 3;
  cols.push_back(proxy);
  TMorphCol lost = proxy;
  lost.ProxyName = "Gone";
  cols.push_back(lost);

  const TMorphActorStart own = MorphActorStartOf(cols, 0);
  EXPECT_EQ(own.Anim, 1);
  EXPECT_EQ(own.Mode, maPlayOnce);
  EXPECT_EQ(own.Interval, 30);
  EXPECT_EQ(own.ParentActor, -1);
  const TMorphActorStart viaProxy = MorphActorStartOf(cols, 1);
  // SourceCol is the collection whose animations are played, so a proxy gives its target's index
  // while keeping its own parent and bone. When the target cannot be found, SourceCol stays the
  // proxy's own index and the defaults apply.
  EXPECT_EQ(viaProxy.SourceCol, 0);
  EXPECT_EQ(viaProxy.Interval, 30);
  EXPECT_EQ(viaProxy.ParentActor, 0);
  EXPECT_EQ(viaProxy.ParentBone, 3);
  const TMorphActorStart orphan = MorphActorStartOf(cols, 2);
  EXPECT_EQ(orphan.SourceCol, 2);
  EXPECT_EQ(orphan.Mode, maLoop);
  EXPECT_EQ(orphan.Interval, 100);
  cols[0].SelAnim = -1;
  EXPECT_EQ(MorphActorStartOf(cols, 0).Anim, 0);
  EXPECT_EQ(MorphActorStartOf(cols, 0).Mode, maLoop);

  // Modes 0 to 6 pass through; a number on either side of that range falls back to looping.
  EXPECT_EQ(MorphModeOrLoop(-1), aamLoop);
  EXPECT_EQ(MorphModeOrLoop(7), aamLoop);
  EXPECT_EQ(MorphModeOrLoop(0), aamNone);
  EXPECT_EQ(MorphModeOrLoop(6), aamExternal);
}

}  // namespace
