// The physics page's editor without widgets: commands on bodies, geoms and joints, the preview
// description, the joint lines and the highlight's time-out.
#include "skeleton/phys_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "engine/vector_geometry.h"
#include "model/document.h"

namespace {

class PhysEditTest : public ::testing::Test {
 protected:
  TDocument Doc;
  TFakeHost Host;
  // Declared last because it is constructed from the document and the host, which must exist
  // first.
  TVXMPhysEdit Ed{Doc, Host};

  // A body of Shape, named, and returned by id.
  uint32_t Body(uint8_t Shape, const std::string& Name, TAffineVector Position = {0, 0, 0},
                TAffineVector Size = {1, 2, 3}) {
    // The record goes straight into the document's list, past the editor, so a test selects it by
    // id before it issues a command. Its position in the list follows the order of the calls, and
    // preview tags refer to that position.
    TVXMPhysBodGe R;
    R.IsBody = true;
    R.Shape = Shape;
    R.Name = Name;
    R.Position = Position;
    R.Size = Size;
    return Doc.Physics.Bodies.Add(R);
  }
  uint32_t Geom(uint32_t Parent, uint8_t Shape, const std::string& Name,
                TAffineVector Size = {1, 2, 3}) {
    TVXMPhysBodGe R;
    R.Shape = Shape;
    R.Name = Name;
    // The link to the body is its id, not its list position, so it still holds when records are
    // moved.
    R.Parent = Parent;
    R.Size = Size;
    return Doc.Physics.Bodies.Add(R);
  }
  // Gives the names in tree order: the root first, then each body followed by its own geoms. This
  // can differ from the order of the records in the list.
  std::vector<std::string> TreeNames() const {
    std::vector<std::string> Names;
    for (const TPhysTreeNode& N : Ed.TreeNodes()) Names.push_back(N.Name);
    return Names;
  }
};

// Looks at the four placement vectors only; radii, heights and the ray's end are not part of the
// check.
bool MatrixFinite(const TPreviewObject& O) {
  for (const TAffineVector* V : {&O.Position, &O.Direction, &O.Up, &O.Scale})
    for (float X : *V)
      if (!std::isfinite(X)) return false;
  return true;
}

TEST_F(PhysEditTest, BodyShapesPreviewByShapeAxisAndNewtonMode) {
  struct TCase {
    uint8_t Shape;
    int32_t Axis;
    bool Newton;
    std::vector<TPreviewKind> Kinds;  // after the frame
    TAffineVector ShapeScale;
    TAffineVector Up;
  };
  using K = TPreviewKind;
  // The axis index picks the direction of the height: 0 is Y, 1 is Z, 2 is X, and an unknown 7
  // falls back to Y. A sphere of size (1, 2, 3) uses x for each direction, but in Newton mode it
  // is stretched by all three sizes.
  const std::vector<TCase> Cases = {
      {stBox, 0, false, {K::WireBox}, {1, 2, 3}, {0, 1, 0}},
      {stSphere, 0, false, {K::Sphere}, {1, 1, 1}, {0, 1, 0}},
      {stSphere, 0, true, {K::Sphere}, {1, 2, 3}, {0, 1, 0}},
      {stCylinder, 0, false, {K::Cylinder}, {1, 2, 1}, {0, 1, 0}},
      {stCylinder, 1, false, {K::Cylinder}, {1, 2, 1}, {0, 0, 1}},
      {stCylinder, 2, false, {K::Cylinder}, {1, 2, 1}, {1, 0, 0}},
      {stCylinder, 7, false, {K::Cylinder}, {1, 2, 1}, {0, 1, 0}},
      {stCapsule, 1, false, {K::Dummy, K::Cylinder, K::Sphere, K::Sphere}, {1, 2, 1}, {0, 0, 1}},
      {stCone, 0, false, {}, {}, {}},
  };
  for (const TCase& C : Cases) {
    // An empty list puts the body at position 0, which is the tag expected below.
    Doc.Physics.Bodies.Clear();
    Body(C.Shape, "B");
    Doc.Physics.Bodies.GetItem(0).Axis = C.Axis;
    const TPhysicsPreview P = BuildPhysicsPreview(Doc.Physics.Bodies, false, C.Newton);
    const std::string What = std::string(ShapeName(C.Shape)) + " axis " + std::to_string(C.Axis);
    // The extra object is the body's frame. A cone-shaped body has nothing else, so its preview
    // holds just that.
    ASSERT_EQ(P.size(), C.Kinds.size() + 1) << What;
    EXPECT_EQ(P[0].Kind, K::Dummy) << What;
    for (size_t i = 0; i < C.Kinds.size(); ++i) {
      EXPECT_EQ(P[i + 1].Kind, C.Kinds[i]) << What << " #" << i;
      EXPECT_EQ(P[i + 1].Tag, 0) << What;
      EXPECT_TRUE(P[i + 1].Wire) << What;
      EXPECT_FALSE(P[i + 1].Colored) << What;
    }
    if (C.Kinds.empty()) continue;
    // A capsule has a grouping dummy at 1, which moves its cylinder to 2; the other shapes have
    // their solid directly after the frame.
    const TPreviewObject& S = P[C.Kinds.size() > 1 ? 2 : 1];
    EXPECT_EQ(S.Scale, C.ShapeScale) << What;
    EXPECT_EQ(S.Up, C.Up) << What;
  }
}

TEST_F(PhysEditTest, CapsuleHalvesSitAtTheEndsOfItsHeightAxis) {
  Body(stCapsule, "Cap", {0, 0, 0}, {1, 4, 9});
  Doc.Physics.Bodies.GetItem(0).Axis = 2;
  const TPhysicsPreview P = BuildPhysicsPreview(Doc.Physics.Bodies, true, false);
  ASSERT_EQ(P.size(), 5u);
  // The cylinder is left open, since the two half spheres close its ends.
  EXPECT_FALSE(P[2].Caps);
  // Along X, at +-height/2, the upper half first.
  EXPECT_EQ(P[3].Position, (TAffineVector{2, 0, 0}));
  // The upper half stops at the equator from above and the lower half from below, so together with
  // the cylinder they form one closed surface.
  EXPECT_EQ(P[3].Bottom, 0);
  EXPECT_EQ(P[3].Stacks, 8);
  EXPECT_EQ(P[4].Position, (TAffineVector{-2, 0, 0}));
  EXPECT_EQ(P[4].Top, 0);
  EXPECT_EQ(P[4].Scale, (TAffineVector{1, 1, 1}));
  // An unknown axis puts both halves at the centre.
  Doc.Physics.Bodies.GetItem(0).Axis = -1;
  const TPhysicsPreview Q = BuildPhysicsPreview(Doc.Physics.Bodies, true, false);
  // This differs from a cylinder, which falls back to standing along Y when its axis is unknown.
  EXPECT_EQ(Q[3].Position, (TAffineVector{0, 0, 0}));
}

TEST_F(PhysEditTest, GeomsDrawInsideTheirOwnBodysFrameOnce) {
  const uint32_t A = Body(stBox, "A", {5, 0, 0});
  const uint32_t B = Body(stSphere, "B", {0, 7, 0});
  // Geoms listed out of their bodies' order.
  Geom(B, stBox, "gb");
  Geom(A, stSphere, "ga");
  // A ray-shaped body gets no frame, so its geoms are left out too. A cone-shaped body is
  // different: it has no solid but keeps its frame and its geoms.
  const uint32_t Hidden = Body(stRay, "Hidden");
  Geom(Hidden, stBox, "gh");
  const TPhysicsPreview P = BuildPhysicsPreview(Doc.Physics.Bodies, true, false);
  // A: frame, wire box, geom sphere; B: frame, sphere, geom cube; nothing of the hidden body.
  ASSERT_EQ(P.size(), 6u);
  EXPECT_EQ(P[0].Position, (TAffineVector{5, 0, 0}));
  EXPECT_EQ(P[2].Kind, TPreviewKind::Sphere);
  // Parent counts positions in the preview, whereas Tag is the position of the record in the list.
  // The sphere "ga" was added fourth, so its tag is 3, but it hangs under A's frame at 0.
  EXPECT_EQ(P[2].Parent, 0);
  EXPECT_EQ(P[2].Tag, 3);
  EXPECT_TRUE(P[2].Colored);
  EXPECT_EQ(P[3].Position, (TAffineVector{0, 7, 0}));
  EXPECT_EQ(P[5].Kind, TPreviewKind::Cube);
  // B's frame is the fourth preview object, after the three that belong to A.
  EXPECT_EQ(P[5].Parent, 3);
  EXPECT_EQ(P[5].Tag, 2);
  EXPECT_TRUE(P[5].Wire);
  // The first flag decides whether geoms are drawn as wire; this second build with false makes the
  // same cube solid.
  EXPECT_FALSE(BuildPhysicsPreview(Doc.Physics.Bodies, false, false)[5].Wire);
}

TEST_F(PhysEditTest, GeomShapesSixToNineAndUnknownOnes) {
  // A cone-shaped body adds only its frame, so the geom's objects start at index 1 in each case.
  const uint32_t A = Body(stCone, "A");
  struct TCase {
    uint8_t Shape;
    std::vector<TPreviewKind> Kinds;
  };
  using K = TPreviewKind;
  const std::vector<TCase> Cases = {
      {stCone, {K::Dummy, K::Cone}},
      {stPlane, {K::Plane}},
      {stTriMesh, {K::WireBox}},
      {stCCylinder, {K::Dummy, K::Torus, K::Cylinder}},
      {stRay, {K::Ray}},
      {0, {}},
      {200, {}},
  };
  for (const TCase& C : Cases) {
    while (Doc.Physics.Bodies.Count() > 1) Doc.Physics.Bodies.DeleteItem(1);
    // Three different sizes show which of them each shape reads.
    Geom(A, C.Shape, "g", {2, 3, 4});
    const TPhysicsPreview P = BuildPhysicsPreview(Doc.Physics.Bodies, false, false);
    ASSERT_EQ(P.size(), C.Kinds.size() + 1) << int(C.Shape);
    for (size_t i = 0; i < C.Kinds.size(); ++i)
      EXPECT_EQ(P[i + 1].Kind, C.Kinds[i]) << int(C.Shape);
    switch (C.Shape) {
      case stCone:
        // Along X: height y, base diameter x.
        EXPECT_EQ(P[1].Scale, (TAffineVector{3, 2, 2}));
        EXPECT_EQ(P[2].Up, (TAffineVector{1, 0, 0}));
        break;
      case stPlane:
        // A plane has no extent of its own, so it is drawn at a fixed size and the geom's (2, 3,
        // 4) is ignored.
        EXPECT_EQ(P[1].Scale, (TAffineVector{1000, 1000, 1000}));
        break;
      case stTriMesh:
        EXPECT_FALSE(P[1].Colored);
        EXPECT_EQ(P[1].Scale, (TAffineVector{2, 3, 4}));
        break;
      case stCCylinder:
        // The torus takes x as its radius and y as the radius of its tube. The cylinder's height
        // of 6 equals the full thickness of that tube.
        EXPECT_EQ(P[2].Radius, 2);
        EXPECT_EQ(P[2].MinorRadius, 3);
        EXPECT_EQ(P[3].Height, 6);
        EXPECT_EQ(P[3].Up, (TAffineVector{1, 0, 0}));
        EXPECT_TRUE(P[3].Caps);
        break;
      case stRay:
        // The ray runs along Z, and its length is x = 2, not z = 4.
        EXPECT_EQ(P[1].RayEnd, (TAffineVector{0, 0, 2}));
        EXPECT_TRUE(P[1].Colored);
        break;
    }
  }
}

TEST_F(PhysEditTest, BadRecordsGiveNoNanPlacement) {
  const uint32_t A = Body(stBox, "A", {NAN, 1, 2}, {NAN, INFINITY, 1});
  // A quaternion of all zeros has no length to divide by, so normalizing it without a check would
  // give NaN.
  Doc.Physics.Bodies.GetItem(0).Rotation = {{0, 0, 0}, 0};
  const uint32_t G = Geom(A, stSphere, "g", {NAN, 1, 1});
  Doc.Physics.Bodies.GetItem(1).Rotation = {{NAN, 0, 0}, 1};
  for (const TPreviewObject& O : BuildPhysicsPreview(Doc.Physics.Bodies, true, true))
    EXPECT_TRUE(MatrixFinite(O));
  TAffineVector Focus;
  ASSERT_TRUE(Ed.FocusPoint(G, Focus));
  // Only the bad component becomes 0 and the other two are kept. The bad rotations of body and
  // geom do not spread into the point either.
  EXPECT_EQ(Focus, (TAffineVector{0, 1, 2}));
}

TEST_F(PhysEditTest, FocusOfAGeomGoesThroughItsBodysPlacement) {
  const uint32_t A = Body(stBox, "A", {10, 0, 0});
  // A quarter turn about Z: the geom's +X offset becomes +Y.
  Doc.Physics.Bodies.GetItem(0).Rotation = QuaternionFromAngleAxis(3.14159265f / 2, {0, 0, 1});
  const uint32_t G = Geom(A, stBox, "g");
  Doc.Physics.Bodies.GetItem(1).Position = {1, 0, 0};
  TAffineVector P;
  ASSERT_TRUE(Ed.FocusPoint(G, P));
  // The expected point comes from the body's own placement matrix, so the test follows the
  // engine's turning convention instead of assuming one.
  const TAffineVector Expected =
      VectorTransform(TAffineVector{1, 0, 0}, PlacementMatrixOf(Doc.Physics.Bodies.GetItem(0)));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(P[k], Expected[k], 1e-5f);
  // A turn keeps lengths, so the geom must still lie 1 away from the body's centre, whichever way
  // the turn goes.
  EXPECT_NEAR(VectorDistance(P, {10, 0, 0}), 1, 1e-5f);
  ASSERT_TRUE(Ed.FocusPoint(A, P));
  EXPECT_EQ(P, (TAffineVector{10, 0, 0}));
  Doc.Physics.Bodies.DeleteItem(0);
  // Without its body a geom has no frame to be placed in, so there is no point to focus on.
  EXPECT_FALSE(Ed.FocusPoint(G, P));
}

TEST_F(PhysEditTest, JointLinesPerType) {
  const uint32_t A = Body(stBox, "A", {1, 0, 0});
  const uint32_t B = Body(stBox, "B", {0, 1, 0});
  struct TCase {
    uint8_t Type;
    size_t Segments;  // besides the two body segments
  };
  // Types 0 and 9 draw nothing of their own, but the segments to their two bodies remain.
  for (const TCase C : {TCase{0, 0}, TCase{1, 3}, TCase{2, 1}, TCase{3, 1}, TCase{4, 2},
                        TCase{5, 2}, TCase{6, 2}, TCase{7, 2}, TCase{9, 0}}) {
    Doc.Physics.Joints.Clear();
    TPhysJointRec J;
    J.JointType = C.Type;
    J.Body1 = A;
    J.Body2 = B;
    J.Anchor = {0, 0, 5};
    J.Axis1 = {{1, 0, 0}, 0};
    // The second axis is 2 long on purpose, to show that directions are drawn at their own length.
    // From the anchor (0, 0, 5) it reaches (0, 2, 5).
    J.Axis2 = {{0, 2, 0}, 0};
    Doc.Physics.Joints.Add(J);
    const std::vector<TLineSegment> L = BuildJointLines(Doc.Physics.Joints, Doc.Physics.Bodies);
    ASSERT_EQ(L.size(), C.Segments + 2) << int(C.Type);
    // The body segments come first, so the lines of the joint's own shape start at index 2.
    EXPECT_EQ(L[0].first, (TAffineVector{1, 0, 0}));
    EXPECT_EQ(L[1].second, (TAffineVector{0, 0, 5}));
    if (C.Type >= 2 && C.Type <= 7) {
      EXPECT_EQ(L[2].first, (TAffineVector{1, 0, 5}));
      EXPECT_EQ(L[2].second, (TAffineVector{-1, 0, 5}));
    }
    if (C.Type >= 4 && C.Type <= 7) {
      EXPECT_EQ(L[3].first, (TAffineVector{0, 2, 5}));
    }
  }
  // A deleted body draws no segment.
  Doc.Physics.Bodies.DeleteItem(0);
  // The joint left from the last case has type 9, with no lines of its own, so just the segment of
  // the remaining body is counted.
  EXPECT_EQ(BuildJointLines(Doc.Physics.Joints, Doc.Physics.Bodies).size(), 1u);
}

TEST_F(PhysEditTest, AddGivesNewtonAxesAndNamesAndNeedsARootOrBody) {
  Ed.SelectNone();
  // With nothing selected there is no place for a new item, so the command is refused.
  EXPECT_FALSE(Ed.AddItem(0, {0, 0, 0}, IdentityHmgMatrix));
  Ed.SelectRoot();
  // AddItem takes a position in the shape choices, which start at 0, so it is one less than the
  // shape constant.
  ASSERT_TRUE(Ed.AddItem(stCapsule - 1, {1, 2, 3}, IdentityHmgMatrix));
  ASSERT_TRUE(Ed.SetNewtonMode(true));
  ASSERT_TRUE(Ed.AddItem(stCylinder - 1, {0, 0, 0}, IdentityHmgMatrix));
  EXPECT_FALSE(Ed.AddItem(9, {0, 0, 0}, IdentityHmgMatrix));
  const TBodyAList& L = Doc.Physics.Bodies;
  EXPECT_EQ(L.GetItem(0).Name, "Body1");
  EXPECT_EQ(L.GetItem(0).Position, (TAffineVector{1, 2, 3}));
  // Newton mode on lays the first capsule along X too.
  EXPECT_EQ(L.GetItem(0).Axis, 2);
  EXPECT_EQ(L.GetItem(1).Axis, 2);
  Ed.Select(L.GetItem(0).Id);
  ASSERT_TRUE(Ed.AddItem(stCone - 1, {9, 9, 9}, IdentityHmgMatrix));
  EXPECT_EQ(L.GetItem(2).Name, "Geom1");
  EXPECT_EQ(L.GetItem(2).Parent, L.GetItem(0).Id);
  // A geom's position is relative to its body, so it starts at the body's origin and the point (9,
  // 9, 9) is not used.
  EXPECT_EQ(L.GetItem(2).Position, (TAffineVector{0, 0, 0}));
  // A cone geom keeps axis 0 although Newton mode is on here.
  EXPECT_EQ(L.GetItem(2).Axis, 0);
  // Not under a geom.
  Ed.Select(L.GetItem(2).Id);
  EXPECT_FALSE(Ed.AddItem(0, {0, 0, 0}, IdentityHmgMatrix));
  // One beep for each refused add: with nothing selected, with index 9, and under a geom.
  EXPECT_EQ(Host.Beeps, 3);
  ASSERT_TRUE(Ed.SetNewtonMode(false));
  // Leaving Newton mode sets the axis by shape again: a capsule lies along Z (1) and a cylinder
  // stands along Y (0).
  EXPECT_EQ(L.GetItem(0).Axis, 1);
  EXPECT_EQ(L.GetItem(1).Axis, 0);
  EXPECT_TRUE(Doc.IsModified());
}

TEST_F(PhysEditTest, CloneNamesAndCopiesABodysGeoms) {
  struct TCase {
    std::string Name;
    bool IsBody;
    std::string Copy;
  };
  // Only digits at the end are dropped before the new number is added, so "a1b22" becomes "a1b1".
  // A geom named just "7" has no text left and takes "Geom" as its base.
  for (const TCase& C : {TCase{"Wheel12", true, "Wheel1"}, TCase{"Body", true, "Body1"},
                         TCase{"7", false, "Geom1"}, TCase{"a1b22", true, "a1b1"}}) {
    Doc.Physics.Bodies.Clear();
    const uint32_t A = Body(stBox, "Owner");
    const uint32_t Id = C.IsBody ? Body(stBox, C.Name) : Geom(A, stBox, C.Name);
    Ed.Select(Id);
    ASSERT_TRUE(Ed.CloneSelected()) << C.Name;
    // The copy is appended at the end of the list, after the record it was made from.
    EXPECT_EQ(Doc.Physics.Bodies.GetItem(Doc.Physics.Bodies.Count() - 1).Name, C.Copy);
  }
  Doc.Physics.Bodies.Clear();
  const uint32_t A = Body(stBox, "Car");
  Geom(A, stSphere, "Wheel1");
  Geom(A, stSphere, "Wheel2");
  Ed.Select(A);
  ASSERT_TRUE(Ed.CloneSelected());
  // The copied geoms keep their names although these now occur twice; just the copied body gets a
  // new one.
  EXPECT_EQ(TreeNames(), (std::vector<std::string>{"Root", "Car", "Wheel1", "Wheel2", "Car1",
                                                   "Wheel1", "Wheel2"}));
  // The node at the former position stays selected.
  EXPECT_EQ(Ed.SelectedId(), A);
}

TEST_F(PhysEditTest, DeleteTakesTheGeomsAndLeavesJointsWithoutBodies) {
  const uint32_t A = Body(stBox, "A");
  Geom(A, stBox, "ga");
  const uint32_t B = Body(stBox, "B");
  TPhysJointRec J;
  J.Body1 = A;
  J.Body2 = B;
  Doc.Physics.Joints.Add(J);
  Ed.Select(A);
  ASSERT_TRUE(Ed.DeleteSelected());
  EXPECT_EQ(TreeNames(), (std::vector<std::string>{"Root", "B"}));
  // The selection stays at the same place in the tree, which B has now taken over.
  EXPECT_EQ(Ed.SelectedId(), B);
  const TJointControls C = Ed.JointControlsOf(0);
  // The joint itself survives. Its first body no longer exists and shows as -1, while B has moved
  // up to index 0 in the list of bodies.
  EXPECT_EQ(C.Body1, -1);
  EXPECT_EQ(C.Body2, 0);
  // Everything, after the question; No keeps it.
  Ed.SelectRoot();
  // The answers are used in order: the first delete hears No and changes nothing, the second hears
  // Yes.
  Host.YesNo = {false, true};
  EXPECT_FALSE(Ed.DeleteSelected());
  EXPECT_EQ(Doc.Physics.Bodies.Count(), 1);
  EXPECT_TRUE(Ed.DeleteSelected());
  EXPECT_EQ(Host.Questions.back(), "Delete all bodys and geoms ?");
  EXPECT_TRUE(Doc.Physics.Bodies.Empty());
  EXPECT_EQ(Doc.Physics.Joints.Count(), 1);
  EXPECT_TRUE(Ed.RootSelected());
}

TEST_F(PhysEditTest, MovesStepBodiesPastGeomsAndGeomsWithinTheirBody) {
  const uint32_t A = Body(stBox, "A");
  const uint32_t a1 = Geom(A, stBox, "a1");
  const uint32_t B = Body(stBox, "B");
  Geom(B, stBox, "b1");
  // Added after B although it belongs to A, so the tree has to gather the geoms by parent, and the
  // moves have to step over records of another body.
  const uint32_t a2 = Geom(A, stBox, "a2");
  Ed.Select(B);
  ASSERT_TRUE(Ed.MoveSelectedUp());
  EXPECT_EQ(TreeNames(), (std::vector<std::string>{"Root", "B", "b1", "A", "a1", "a2"}));
  // B is already the first body, so the move fails with a beep.
  EXPECT_FALSE(Ed.MoveSelectedUp());
  Ed.Select(a2);
  ASSERT_TRUE(Ed.MoveSelectedUp());
  EXPECT_EQ(TreeNames(), (std::vector<std::string>{"Root", "B", "b1", "A", "a2", "a1"}));
  Ed.Select(a1);
  // This is the last geom of A. A move must not carry it over into another body, so it is refused
  // with the second beep.
  EXPECT_FALSE(Ed.MoveSelectedDown());
  Ed.Select(B);
  ASSERT_TRUE(Ed.MoveSelectedDown());
  EXPECT_EQ(TreeNames(), (std::vector<std::string>{"Root", "A", "a2", "a1", "B", "b1"}));
  EXPECT_EQ(Host.Beeps, 2);
}

TEST_F(PhysEditTest, RenameAndMeshLinksFollowTheDialogsAndTheMeshes) {
  const uint32_t A = Body(stBox, "A");
  const uint32_t G = Geom(A, stBox, "g");
  Ed.Select(G);
  Host.Answers.push_back({true, "Wheel"});
  ASSERT_TRUE(Ed.RenameSelected());
  EXPECT_EQ(Host.Asked.back().Caption, "Rename");
  EXPECT_EQ(TreeNames().back(), "Wheel");
  // No meshes: nothing to link.
  EXPECT_FALSE(Ed.AddMeshLink());
  SetPhysicsMeshNames(Doc.Physics, "Hull\r\nTyre\r\nMast\r\n");
  // The links are kept in the order they were added, not in mesh order: Tyre, Hull, Mast.
  for (int32_t Index : {1, 0, 2}) {
    TFakeHost::TAnswer Answer;
    Answer.Index = Index;
    Host.Answers.push_back(Answer);
    ASSERT_TRUE(Ed.AddMeshLink());
  }
  EXPECT_EQ(Host.Asked.back().Caption, "Mesh selection");
  EXPECT_EQ(Host.Asked.back().Items, "Hull\r\nTyre\r\nMast\r\n");
  EXPECT_EQ(Ed.LastMeshIndex, 2);
  // The result is the link's new position. Mast trades places with Hull, which gives Tyre, Mast,
  // Hull.
  EXPECT_EQ(Ed.MoveMeshLink(2, -1), 1);
  // The first link cannot go higher, and -1 reports that nothing moved.
  EXPECT_EQ(Ed.MoveMeshLink(0, -1), -1);
  EXPECT_EQ(Ed.ControlsOf(*Ed.SelectedRecord()).MeshLinks, "Tyre\r\nMast\r\nHull\r\n");
  // A rename and a delete of meshes reach the list the page shows.
  RenameMeshLinks(Doc.Physics, "tyre", "Wheel");
  // The rename has already run, so the link to Tyre now reads Wheel and is still found among the
  // new names. Mast is not in them and drops out of the shown links.
  SetPhysicsMeshNames(Doc.Physics, "Hull\r\nWheel\r\n");
  EXPECT_EQ(Ed.ControlsOf(*Ed.SelectedRecord()).MeshLinks, "Wheel\r\nHull\r\n");
  ASSERT_TRUE(Ed.DeleteMeshLink(0));
  EXPECT_FALSE(Ed.DeleteMeshLink(5));
  EXPECT_EQ(Doc.Physics.Bodies.ById(G)->MeshLinks, "Hull\r\n");
}

TEST_F(PhysEditTest, ControlsRoundTripAndGeomAxesFollowTheShape) {
  const uint32_t A = Body(stCylinder, "A");
  const uint32_t G = Geom(A, stCylinder, "g");
  Ed.Select(A);
  TBodyControls C = Ed.ControlsOf(*Ed.SelectedRecord());
  // A body can choose among these four shapes only, although a geom can have more.
  EXPECT_EQ(C.ShapeItems, "Box\r\nSphere\r\nCylinder\r\nCapsule\r\n");
  C.AxisIndex = 1;
  C.Steps = 2.5f;
  C.Rotation = QuaternionToMatrix(QuaternionFromAngleAxis(0.5f, {0, 1, 0}));
  ASSERT_TRUE(Ed.ApplyBodyControls(C));
  const TVXMPhysBodGe& B = *Doc.Physics.Bodies.ById(A);
  EXPECT_EQ(B.Axis, 1);
  // The control holds a fraction, but the record keeps a whole number of steps.
  EXPECT_EQ(B.AutoDisableSteps, 2);
  // A quaternion stores the sine of half the angle, here of 0.25. The sign is ignored because q
  // and -q describe the same turn, and the way through a matrix may give back either.
  EXPECT_NEAR(std::fabs(B.Rotation.ImagPart[1]), std::sin(0.25f), 1e-5f);
  // A geom cylinder keeps the axis of its shape whatever the user picks.
  for (const bool Newton : {false, true}) {
    Ed.SetNewtonMode(Newton);
    Ed.Select(G);
    TBodyControls Gc = Ed.ControlsOf(*Ed.SelectedRecord());
    EXPECT_EQ(Gc.AxisIndex, Newton ? 2 : 0);
    Gc.AxisIndex = 1;
    ASSERT_TRUE(Ed.ApplyBodyControls(Gc));
    EXPECT_EQ(Doc.Physics.Bodies.ById(G)->Axis, Newton ? 2 : 0);
    const TBodyControlsState S = Ed.ControlsStateOf(*Doc.Physics.Bodies.ById(G));
    // A cylinder uses x across and y along its height, so the z size is switched off.
    EXPECT_TRUE(S.MeshList && S.AxisShown && S.ScaleY && !S.ScaleZ);
  }
  // A shape index outside the list keeps the shape.
  Ed.Select(A);
  C.TypeIndex = 12;
  ASSERT_TRUE(Ed.ApplyBodyControls(C));
  EXPECT_EQ(Doc.Physics.Bodies.ById(A)->Shape, stCylinder);
  Ed.SelectRoot();
  // The root has no record behind it that could take the values.
  EXPECT_FALSE(Ed.ApplyBodyControls(C));
}

TEST_F(PhysEditTest, JointCommandsAndListLines) {
  const uint32_t A = Body(stBox, "A");
  const uint32_t B = Body(stBox, "B");
  EXPECT_FALSE(Ed.AddJoint(7, {0, 0, 0}));
  for (int32_t Type = 0; Type < 4; ++Type) ASSERT_TRUE(Ed.AddJoint(Type, {1, 2, 3}));
  const TPhysJointRec& J0 = Doc.Physics.Joints.GetItem(0);
  EXPECT_EQ(J0.Params[jpBounce], 0.5f);
  EXPECT_EQ(J0.Params[jpCFM], 0);
  EXPECT_EQ(J0.Axis1, IdentityQuaternion);
  Ed.SelectedJoint = 3;
  TJointControls C = Ed.JointControlsOf(3);
  EXPECT_EQ(C.BodyItems, "A\r\nB\r\n");
  C.TypeIndex = 3;  // Hinge2
  // Bodies are chosen by position in the item list: 1 is B, and -1 means no body, which is stored
  // as NoBody.
  C.Body1 = 1;
  C.Body2 = -1;
  ASSERT_TRUE(Ed.ApplyJointControls(C));
  EXPECT_EQ(Ed.JointLines(),
            (std::vector<std::string>{"0) Ball", "1) Slider", "2) Hinge", "3) Hinge2"}));
  EXPECT_EQ(Doc.Physics.Joints.GetItem(3).Body1, B);
  EXPECT_EQ(Doc.Physics.Joints.GetItem(3).Body2, NoBody);
  // The first joint clones like any other.
  Ed.SelectedJoint = 0;
  ASSERT_TRUE(Ed.CloneJoint(0));
  EXPECT_EQ(Ed.JointLines().back(), "4) Ball");
  ASSERT_TRUE(Ed.MoveJoint(1));
  // The selection follows the moved joint to its new place.
  EXPECT_EQ(Ed.SelectedJoint, 1);
  // From position 1 a move by -2 would end before the first joint, so it is refused.
  EXPECT_FALSE(Ed.MoveJoint(-2));
  // The number is the current position, not a stored id, so the joint that moved to the front is
  // now shown with 0.
  EXPECT_EQ(Ed.JointLines()[0], "0) Slider");
  Host.YesNo = {false};
  EXPECT_FALSE(Ed.DeleteJoint(true));
  EXPECT_EQ(Host.Questions.back(), "Delete all joints ?");
  // With false only the selected joint goes, which takes the five joints down to four.
  ASSERT_TRUE(Ed.DeleteJoint(false));
  EXPECT_EQ(Doc.Physics.Joints.Count(), 4);
  (void)A;
  // An unknown type shows as the first type and keeps its value on an edit of other fields.
  Doc.Physics.Joints.GetItem(0).JointType = 9;
  // An unknown type has no name, so the line holds just the number and the bracket.
  EXPECT_EQ(JointListLine(0, Doc.Physics.Joints.GetItem(0)), "0) ");
}

TEST_F(PhysEditTest, HighlightTagsAndTheirTimeOut) {
  const uint32_t A = Body(stBox, "A");
  Geom(A, stBox, "ga");
  const uint32_t B = Body(stBox, "B");
  const uint32_t gb = Geom(B, stBox, "gb");
  // Tags are list positions: A is 0, "ga" 1, B 2 and "gb" 3. A body brings its geoms along, while
  // a geom stands alone.
  EXPECT_EQ(Ed.HighlightTagsOfRecord(A), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Ed.HighlightTagsOfRecord(gb), (std::vector<int32_t>{3}));
  TPhysJointRec J;
  J.Body1 = B;
  J.Body2 = A;
  Doc.Physics.Joints.Add(J);
  // The first body of the joint comes first with its geoms, even though it is later in the list.
  EXPECT_EQ(Ed.HighlightTagsOfJoint(0), (std::vector<int32_t>{2, 3, 0, 1}));
  struct TStep {
    uint32_t Now;
    bool Ends;
  };
  // Started at the wrap of the tick count, restarted before its end.
  const uint32_t Start = 0xFFFFFF00u;
  Ed.StartHighlight(Start);
  for (const TStep S : {TStep{Start + 100, false}, TStep{Start + 500, false}}) {
    EXPECT_EQ(Ed.CheckHighlight(S.Now), S.Ends);
  }
  Ed.StartHighlight(Start + 400);
  // Counted from the restart only 101 ms have passed, so the highlight goes on; counted from the
  // first start it would be 501.
  EXPECT_FALSE(Ed.CheckHighlight(Start + 501));
  EXPECT_TRUE(Ed.CheckHighlight(Start + 901));
  // The end is reported once; later checks return false until a new start.
  EXPECT_FALSE(Ed.CheckHighlight(Start + 2000));
}

}  // namespace
