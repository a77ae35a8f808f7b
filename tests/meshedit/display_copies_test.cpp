#include "meshedit/display_copies.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../model/mesh_fixtures.h"
#include "engine/vector_geometry.h"
#include "model/document.h"
#include "model/model_state.h"
#include "skeleton/bone_pose.h"
#include "skeleton/skel_list.h"

namespace {

class DisplayCopiesTest : public ::testing::Test, public TEditorHost {
 protected:
  bool TestEnter(bool, bool) override { return Doc.MeshCur >= 0; }
  void ShowMessage(const std::string& t) override { Messages.push_back(t); }
  int32_t ProxySelectedIndex() const override { return ProxySelected; }
  // The skeleton page in "animate" mode at frame PoseFrame of the first animation.
  bool SkeletonPose(std::vector<TMatrix>& Bones) const override {
    return PoseFrame >= 0 && AnimationEditorPose(Skel, 0, PoseFrame, Bones);
  }

  void SetUp() override {
    for (const char* Name : {"A", "B", "C"}) {
      Doc.MeshA1.push_back(fixtures::Cube([](int) { return 1u; }));
      Doc.MeshA1.back().Name = Name;
    }
    Doc.MeshCur = 1;
    Doc.FaceCur = 0;
  }

  // A proxy mesh placing the cube "A" twice: a root item moved by (10, 0, 0) and its child
  // moved by (0, 5, 0).
  void AddProxyMesh() {
    TMeshA p;
    p.Name = "P";
    p.MeshType = mtProxy;
    p.Visible = true;
    TProxyItem Root;
    Root.Name = "root";
    Root.MeshName = "a";
    Root.Visible = true;
    Root.Matrix = CreateTranslationMatrix({10, 0, 0});
    TProxyItem Child = Root;
    Child.Name = "child";
    Child.ParentName = "ROOT";
    Child.Matrix = CreateTranslationMatrix({0, 5, 0});
    p.Proxies.Items = {Root, Child};
    Doc.MeshA1.push_back(p);
  }

  TDocument Doc;
  TDisplayCopies Copies{Doc, *this};
  int32_t ProxySelected = -1;
  // Its bone matrices are working space of the pose.
  mutable TSkelListA Skel{Doc.Model()};
  // -1: another mode or page, no pose.
  int32_t PoseFrame = -1;
  std::vector<std::string> Messages;
};

TEST_F(DisplayCopiesTest, RequestsAddUpUntilServed) {
  const auto Current = [this] { return Doc.Pending().testFlag(TChange::RebuildCurrent); };
  const auto Passive = [this] { return Doc.Pending().testFlag(TChange::RebuildPassive); };
  Copies.RequestRebuild(true, false, false);
  Copies.RequestRebuild(false, true, false);
  EXPECT_TRUE(Current());
  EXPECT_TRUE(Passive());
  Copies.RequestRebuild(false, false, false);
  EXPECT_TRUE(Current() && Passive());
  // A build at once serves only what it built.
  Copies.RequestRebuild(false, true, true);
  EXPECT_TRUE(Current());
  EXPECT_FALSE(Passive());
  EXPECT_EQ(Copies.Lower->MeshObjects.Count() + Copies.Upper->MeshObjects.Count(), 2);
}

TEST_F(DisplayCopiesTest, CurrentAndPassiveDisplaysSplitTheModel) {
  Doc.MeshA1[2].Visible = false;
  Copies.BuildFreeForm();
  Copies.BuildFreeFormPassive();
  EXPECT_EQ(Copies.Current->MeshObjects.Count(), 1);
  EXPECT_EQ(Copies.Lower->MeshObjects.Count(), 1);
  EXPECT_EQ(Copies.Upper->MeshObjects.Count(), 0);  // "C" is hidden
  EXPECT_TRUE(Copies.CurrentOctreeStale);
}

// A changed material or texture redraws all three displays without building them again.
TEST_F(DisplayCopiesTest, StructureChangeReachesAllThreeDisplaysAndKeepsTheirMeshes) {
  Copies.BuildFreeForm();
  Copies.BuildFreeFormPassive();
  TGLBaseMesh* Displays[3] = {Copies.Lower, Copies.Current, Copies.Upper};
  int Told[3] = {0, 0, 0};
  for (int I = 0; I < 3; ++I)
    Displays[I]->AddStructureChangedHandler([&Told, I](TGLBaseMesh&) { ++Told[I]; });
  const int Meshes[3] = {Copies.Lower->MeshObjects.Count(), Copies.Current->MeshObjects.Count(),
                         Copies.Upper->MeshObjects.Count()};
  Copies.DisplayCopiesStructureChanged();
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(Told[I], 1) << I;
    EXPECT_EQ(Displays[I]->MeshObjects.Count(), Meshes[I]) << I;
  }
  EXPECT_EQ(Meshes[1], 1);
}

TEST_F(DisplayCopiesTest, PassiveProxyCopiesArePlacedByTheirWorldMatrices) {
  AddProxyMesh();
  Doc.MeshCur = 0;
  Copies.BuildFreeFormPassive();
  // "B", "C", then the two copies of "A".
  ASSERT_EQ(Copies.Upper->MeshObjects.Count(), 4);
  TAffineVector Min{}, Max{};
  Copies.Upper->MeshObjects[3]->Vertices.GetExtents(Min, Max);
  EXPECT_EQ(Min, (TAffineVector{9, 4, -1}));
  EXPECT_EQ(Max, (TAffineVector{11, 6, 1}));
  // A hidden parent hides its child too.
  Doc.MeshA1[3].Proxies.Items[0].Visible = false;
  Copies.BuildFreeFormPassive();
  EXPECT_EQ(Copies.Upper->MeshObjects.Count(), 2);
}

// Frame 1 moves the root by (10, 0, 0) and turns the arm, jointed at (0, 1, 0), half round about
// Z. In "animate" mode every display copy shows the points where the bones put them: the
// current mesh by its points' bones, the one after it by weights, the cube before it and the
// proxy's copies of that cube on the root. The reference frame shows the points as they are.
TEST_F(DisplayCopiesTest, AnimateModePosesEveryDisplayCopyByTheBones) {
  Doc.SkelBones = {fixtures::Bone("Root", 0, -1), fixtures::Bone("Arm", 1, 0)};
  TSkelAnim Walk = NewSkelAnim("Walk");
  Walk.Frames.assign(2, TAniFrames(2));
  for (TAniFrames& Frame : Walk.Frames) Frame[1].Position = {0, 1, 0};
  Walk.Frames[1][0].Position = {10, 0, 0};
  Walk.Frames[1][1].Rotation = {0, 0, std::numbers::pi_v<float>};
  Doc.SkelAnims = {Walk};
  TMeshA& B = Doc.MeshA1[1];
  B.Points = {fixtures::Point(1, 0, 0, 0), fixtures::Point(1, 2, 0, 1), fixtures::Point(0, 3, 0, 1)};
  B.FaceG = {fixtures::Face({fixtures::Trig(0, 1, 2)})};
  TMeshA& C = Doc.MeshA1[2];
  C.BoneWeights.assign(2, {});
  for (size_t i = 0; i < C.Points.size(); ++i) {
    C.BoneWeights[0].push_back({1, 0.75f});
    C.BoneWeights[1].push_back({0, 0.25f});
  }
  AddProxyMesh();

  using TPlace = std::function<TAffineVector(const TAffineVector&)>;
  const auto Expect = [](const TGLBaseMesh* Display, int Slot, const TMeshA& Mesh,
                         const TPlace& Place, const char* What) {
    ASSERT_GT(Display->MeshObjects.Count(), Slot) << What;
    const std::vector<TAffineVector>& Shown = Display->MeshObjects[Slot]->Vertices.Data;
    ASSERT_EQ(Shown.size(), Mesh.Points.size()) << What;
    for (size_t i = 0; i < Shown.size(); ++i) {
      SCOPED_TRACE(std::string(What) + " point " + std::to_string(i));
      fixtures::ExpectNear(Shown[i], Place(Mesh.Points[i].Position()), 1e-4f);
    }
  };
  const TMeshA& A = Doc.MeshA1[0];
  const auto Check = [&](const TPlace& Root, const TPlace& Arm) {
    const TPlace ByBone = [&](const TAffineVector& p) {
      for (const TPointA& Point : B.Points)
        if (Point.Position() == p) return Point.Bone == 1 ? Arm(p) : Root(p);
      return p;
    };
    Expect(Copies.Current, 0, B, ByBone, "current");
    Expect(Copies.Lower, 0, A, Root, "lower");
    Expect(Copies.Upper, 0, C,
           [&](const TAffineVector& p) { return VectorLerp(Root(p), Arm(p), 0.75f); }, "upper");
    Expect(Copies.Upper, 1, A, [&](const TAffineVector& p) { return VectorAdd(Root(p), {10, 0, 0}); },
           "proxy copy");
    Expect(Copies.Upper, 2, A, [&](const TAffineVector& p) { return VectorAdd(Root(p), {10, 5, 0}); },
           "proxy child copy");
  };
  const TPlace RootMoved = [](const TAffineVector& p) { return VectorAdd(p, {10, 0, 0}); };
  const TPlace ArmTurned = [](const TAffineVector& p) {
    return TAffineVector{10 - p[0], 2 - p[1], p[2]};
  };
  const TPlace AtRest = [](const TAffineVector& p) { return p; };
  const auto Show = [&](int32_t Frame) {
    PoseFrame = Frame;
    Copies.BuildFreeForm();
    Copies.BuildFreeFormPassive();
  };

  Show(1);
  {
    SCOPED_TRACE("frame 1");
    Check(RootMoved, ArmTurned);
  }
  // Stepping to the reference frame, back, and out of the mode.
  Show(0);
  {
    SCOPED_TRACE("frame 0");
    Check(AtRest, AtRest);
  }
  Show(1);
  {
    SCOPED_TRACE("frame 1 again");
    Check(RootMoved, ArmTurned);
  }
  Show(-1);
  {
    SCOPED_TRACE("no pose");
    Check(AtRest, AtRest);
  }
  EXPECT_TRUE(Messages.empty());
}

TEST_F(DisplayCopiesTest, CurrentProxyCopiesHangUnderTheirParents) {
  AddProxyMesh();
  Doc.MeshCur = 3;
  Copies.BuildFreeForm();
  ASSERT_EQ(Copies.ProxyCopies.size(), 2u);
  EXPECT_EQ(Copies.ProxyCopies[0].Parent, -1);
  EXPECT_EQ(Copies.ProxyCopies[1].Parent, 0);
  EXPECT_EQ(Copies.ProxyCopies[1].Mesh->MeshObjects.Count(), 1);
  EXPECT_EQ(Copies.Current->MeshObjects.Count(), 0);
  // The current mesh shown by a proxy asks for the passive displays as well.
  Doc.MeshCur = 0;
  Copies.BuildFreeForm();
  EXPECT_TRUE(Doc.Pending().testFlag(TChange::RebuildPassive));
}

TEST_F(DisplayCopiesTest, SplineProxiesBendACopyOfTheSource) {
  AddProxyMesh();
  // Two cubes (Y extent 2) laid along a straight path on +Z.
  for (TProxyItem& Item : Doc.MeshA1[3].Proxies.Items) {
    Item.ProxyType = ptSpline;
    Item.SplineMeshCount = 2;
    Item.SplineIndent = {1, 1, 0};
    Item.SplineNodes.resize(2);
    for (TProxySplineNode& n : Item.SplineNodes) {
      n.Scale1 = n.Scale2 = 1;
      n.Up = 1;
    }
    Item.SplineNodes[1].Position = TAffineVector{0, 0, 10};
  }
  // The child's copies would not fit 32-bit indices: its build fails, nothing else does.
  Doc.MeshA1[3].Proxies.Items[1].SplineMeshCount = 1 << 30;
  const std::vector<TPointA> Before = Doc.MeshA1[0].Points;
  Doc.MeshCur = 3;
  Copies.BuildFreeForm();
  EXPECT_EQ(Messages, std::vector<std::string>{"Error in rendering 1"});
  ASSERT_EQ(Doc.MeshA1[0].Points.size(), Before.size());
  for (size_t i = 0; i < Before.size(); ++i)
    EXPECT_EQ(Doc.MeshA1[0].Points[i].Position(), Before[i].Position());
  ASSERT_GE(Copies.ProxyCopies.size(), 1u);
  const TMeshObject& Bent = *Copies.ProxyCopies[0].Mesh->MeshObjects[0];
  TAffineVector Min{}, Max{};
  Bent.Vertices.GetExtents(Min, Max);
  // Y + start indent runs from 0 to 4 along the path; X and Z of the cube go across it.
  fixtures::ExpectNear(Min, {-1, -1, 0}, 1e-4f);
  fixtures::ExpectNear(Max, {1, 1, 4}, 1e-4f);
}

TEST_F(DisplayCopiesTest, SelectedSplineProxyCarriesItsCurvesAndUpMarkers) {
  AddProxyMesh();
  TProxyItem& Item = Doc.MeshA1[3].Proxies.Items[0];
  Item.ProxyType = ptSpline;
  Item.SplineNodes.resize(4);
  for (int i = 0; i < 4; ++i) {
    Item.SplineNodes[static_cast<size_t>(i)].Position = TAffineVector{float(i), 0, 0};
    Item.SplineNodes[static_cast<size_t>(i)].Up = 2;
  }
  Item.SplineNodes[2].Bend = 1;
  Copies.SplineNodeSize = 0.5f;
  ProxySelected = 0;
  Doc.MeshCur = 3;
  Copies.BuildFreeForm();
  ASSERT_EQ(Copies.ProxyCopies.size(), 2u);
  const TProxyCopy& c = Copies.ProxyCopies[0];
  ASSERT_EQ(c.CurveRuns.size(), 2u);
  EXPECT_EQ(c.CurveRuns[0].size(), 3u);
  EXPECT_EQ(c.CurveRuns[1].size(), 2u);
  ASSERT_EQ(c.UpMarkers.size(), 8u);
  EXPECT_EQ(c.UpMarkers[7], (TAffineVector{3, 0, 0.5f}));
  // Only the selected item shows its path.
  EXPECT_TRUE(Copies.ProxyCopies[1].CurveRuns.empty());
}

TEST_F(DisplayCopiesTest, ProxyCopiesGoIntoTheHoldersTheSceneGives) {
  AddProxyMesh();
  std::vector<std::unique_ptr<TGLFreeForm>> Holders;
  std::vector<int32_t> Parents;
  int Deleted = 0;
  Copies.MakeProxyHolder = [&](const TProxyCopy& c) {
    Parents.push_back(c.Parent);
    Holders.push_back(std::make_unique<TGLFreeForm>());
    return Holders.back().get();
  };
  Copies.DeleteProxyHolders = [&] { ++Deleted; };
  Doc.MeshCur = 3;
  Copies.BuildFreeForm();
  EXPECT_EQ(Parents, (std::vector<int32_t>{-1, 0}));
  ASSERT_EQ(Holders.size(), 2u);
  EXPECT_EQ(Copies.ProxyCopies[1].Mesh, Holders[1].get());
  EXPECT_EQ(Holders[1]->MeshObjects.Count(), 1);
  EXPECT_EQ(Deleted, 0);
  // A rebuild drops the old holders first; a plain mesh has none.
  Doc.MeshCur = 1;
  Copies.BuildFreeForm();
  EXPECT_EQ(Deleted, 1);
  EXPECT_TRUE(Copies.ProxyCopies.empty());
}

}  // namespace

namespace {

std::vector<uint32_t> EdgesOf(const TTrigA& t) {
  const auto a = static_cast<uint32_t>(t.P0), b = static_cast<uint32_t>(t.P1),
             c = static_cast<uint32_t>(t.P2);
  return {a, b, b, c, c, a};
}

TEST(SelectedTriangleEdgesTest, PointPairsOfTheSelectedTrianglesAreWrittenOverTheOldOnes) {
  TMeshA m = fixtures::Cube([](int) { return 0u; });
  std::vector<TTrigA>& Trigs = m.FaceG[0].FgTrig;
  Trigs[4].Selected = 1;
  Trigs[5].Selected = 1;
  Trigs[5].P2 = 99;  // names no point: skipped
  std::vector<uint32_t> Indices{7, 7, 7};
  EXPECT_TRUE(SelectedTriangleEdges(m, 0, Indices));
  EXPECT_EQ(Indices, EdgesOf(Trigs[4]));
  EXPECT_FALSE(SelectedTriangleEdges(m, 0, Indices));
  EXPECT_EQ(Indices, EdgesOf(Trigs[4]));

  // Another triangle instead of the first (the same count) and a second one after it.
  Trigs[4].Selected = 0;
  Trigs[6].Selected = 1;
  Trigs[9].Selected = 1;
  EXPECT_TRUE(SelectedTriangleEdges(m, 0, Indices));
  std::vector<uint32_t> Expected = EdgesOf(Trigs[6]);
  for (uint32_t i : EdgesOf(Trigs[9])) Expected.push_back(i);
  EXPECT_EQ(Indices, Expected);
  Trigs[9].Selected = 0;
  EXPECT_TRUE(SelectedTriangleEdges(m, 0, Indices));
  EXPECT_EQ(Indices, EdgesOf(Trigs[6]));

  // Nothing for a face group outside the mesh or a proxy mesh.
  struct TCase {
    int32_t Group;
    TMeshType Type;
  };
  for (const TCase& c : {TCase{3, m.MeshType}, TCase{-1, m.MeshType}, TCase{0, mtProxy}}) {
    TMeshA Shown = m;
    Shown.MeshType = c.Type;
    Indices = {1, 2};
    EXPECT_TRUE(SelectedTriangleEdges(Shown, c.Group, Indices)) << c.Group;
    EXPECT_TRUE(Indices.empty()) << c.Group;
  }
}

// The lines follow every change of what they show and only those: each update leaves the pairs
// a new making would give, and tells whether they changed.
TEST(SelectedEdgeLinesTest, FollowTheSelectedTrianglesOfTheFaceGroup) {
  TMeshA m = fixtures::Cube([](int) { return 0u; });
  m.FaceG.push_back(m.FaceG[0]);
  for (size_t i = 0; i < 4; ++i) m.FaceG[0].FgTrig[i].Selected = 1;
  struct TStep {
    const char* Name;
    std::function<void(TMeshA&, std::vector<uint32_t>&)> Change;
    int32_t Group;
    bool Changed;
  };
  const TStep Steps[] = {
      {"FirstMaking", [](TMeshA&, std::vector<uint32_t>&) {}, 0, true},
      {"Again", [](TMeshA&, std::vector<uint32_t>&) {}, 0, false},
      {"PointsMoved",
       [](TMeshA& m, std::vector<uint32_t>&) {
         for (TPointA& p : m.Points) p.X += 1;
       },
       0, false},
      {"PointsSelected",
       [](TMeshA& m, std::vector<uint32_t>&) {
         for (TPointA& p : m.Points) p.Selected = 1;
       },
       0, false},
      {"TriangleSelected",
       [](TMeshA& m, std::vector<uint32_t>&) { m.FaceG[0].FgTrig[7].Selected = 1; }, 0, true},
      // Opposite corners of the cube: no triangle of it ran so before.
      {"CornersMoved",
       [](TMeshA& m, std::vector<uint32_t>&) {
         m.FaceG[0].FgTrig[0].P1 = 6;
         m.FaceG[0].FgTrig[0].P2 = 7;
       },
       0, true},
      // Triangle 0 names a point no more: it is skipped.
      {"LastPointGone", [](TMeshA& m, std::vector<uint32_t>&) { m.Points.pop_back(); }, 0, true},
      {"EmptiedElsewhere", [](TMeshA&, std::vector<uint32_t>& i) { i.clear(); }, 0, true},
      {"OtherFaceGroup", [](TMeshA&, std::vector<uint32_t>&) {}, 1, true},
      {"NoFaceGroup", [](TMeshA&, std::vector<uint32_t>&) {}, -1, false},
      {"ProxyMesh", [](TMeshA& m, std::vector<uint32_t>&) { m.MeshType = mtProxy; }, 0, false},
  };
  TSelectedEdgeLines Lines;
  std::vector<uint32_t> Indices;
  for (const TStep& Step : Steps) {
    Step.Change(m, Indices);
    const std::vector<uint32_t> Before = Indices;
    EXPECT_EQ(Lines.Update(m, Step.Group, Indices), Step.Changed) << Step.Name;
    std::vector<uint32_t> Fresh;
    SelectedTriangleEdges(m, Step.Group, Fresh);
    EXPECT_EQ(Indices, Fresh) << Step.Name;
    if (!Step.Changed) {
      EXPECT_EQ(Indices, Before) << Step.Name;
    }
  }
}

// A selected surface draws each of its sides once: neighbours run a shared side in opposite
// directions, and only the run from the smaller point index to the larger is drawn.
TEST(SelectedTriangleEdgesTest, ASideOfTwoSelectedNeighboursIsDrawnOnce) {
  TMeshA m = fixtures::Cube([](int) { return 0u; });
  std::set<std::pair<uint32_t, uint32_t>> Sides;
  size_t Runs = 0;
  for (TTrigA& t : m.FaceG[0].FgTrig) {
    t.Selected = 1;
    const std::vector<uint32_t> e = EdgesOf(t);
    for (size_t k = 0; k < e.size(); k += 2) {
      Sides.insert(std::minmax(e[k], e[k + 1]));
      ++Runs;
    }
  }
  std::vector<uint32_t> Indices;
  EXPECT_TRUE(SelectedTriangleEdges(m, 0, Indices));
  ASSERT_LT(Sides.size(), Runs);  // the closed cube shares every side
  std::set<std::pair<uint32_t, uint32_t>> Drawn;
  for (size_t k = 0; k + 1 < Indices.size(); k += 2) {
    EXPECT_LT(Indices[k], Indices[k + 1]);
    EXPECT_TRUE(Drawn.insert({Indices[k], Indices[k + 1]}).second) << "drawn twice";
  }
  EXPECT_EQ(Drawn, Sides);

  // One neighbour left out: its shared sides are drawn by the other, whichever way they run.
  m.FaceG[0].FgTrig[0].Selected = 0;
  EXPECT_TRUE(SelectedTriangleEdges(m, 0, Indices));
  EXPECT_EQ(Indices.size(), 2 * Sides.size());
}

TEST(SelectedTriangleEdgesTest, ModelPositionsAreWrittenOverTheOldOnesWhenTheyDiffer) {
  TMeshA m = fixtures::Cube([](int) { return 0u; });
  std::vector<TAffineVector> Positions;
  EXPECT_TRUE(ModelPointPositions(m, Positions));
  ASSERT_EQ(Positions.size(), m.Points.size());
  for (size_t i = 0; i < Positions.size(); ++i) EXPECT_EQ(Positions[i], m.Points[i].Position());
  EXPECT_FALSE(ModelPointPositions(m, Positions));
  m.Points[3].SetPosition({5, 6, 7});
  EXPECT_TRUE(ModelPointPositions(m, Positions));
  EXPECT_EQ(Positions[3], (TAffineVector{5, 6, 7}));
  m.Points.pop_back();
  EXPECT_TRUE(ModelPointPositions(m, Positions));
  EXPECT_EQ(Positions.size(), m.Points.size());
}

TEST_F(DisplayCopiesTest, MovedPointsAreFollowedInPlaceAndNewStructureIsBuilt) {
  Copies.BuildFreeForm();
  TGLBaseMesh& Shown = *Copies.Current;
  const TMeshObject* Object = Shown.MeshObjects[0];
  const auto Structure = [&] { return Shown.StructureChangedCount(); };
  const auto Geometry = [&] { return Shown.GeometryChangedCount(); };
  uint64_t S = Structure(), G = Geometry();
  TMeshA& Mesh = Doc.MeshA1[1];

  // A selection change: nothing to do.
  Mesh.Points[0].Selected = 1;
  Copies.CurrentOctreeStale = false;
  Copies.BuildFreeForm();
  EXPECT_EQ(Structure(), S);
  EXPECT_EQ(Geometry(), G);
  EXPECT_FALSE(Copies.CurrentOctreeStale);

  // A step: the positions move in the same object; picking must look again.
  for (TPointA& P : Mesh.Points) P.X += 2;
  Copies.BuildFreeForm();
  EXPECT_EQ(Structure(), S);
  EXPECT_EQ(Geometry(), ++G);
  EXPECT_EQ(Shown.MeshObjects[0], Object);
  EXPECT_EQ(Shown.MeshObjects[0]->Vertices[0], (TAffineVector{1, -1, -1}));
  EXPECT_TRUE(Copies.CurrentOctreeStale);
  EXPECT_EQ(Copies.RefreshCount, 1u);

  // The same counts with other corners, another shown mesh, another shading, or anyone else
  // touching the holder: built anew.
  const std::vector<std::pair<const char*, std::function<void()>>> Changes = {
      {"corners",
       [&] {
         TTrigA& t = Mesh.FaceG[0].FgTrig[0];
         const int32_t p1 = t.P1;
         t.P1 = t.P2;
         t.P2 = p1;
       }},
      {"current mesh", [&] { Doc.MeshCur = 0; }},
      {"flat shading", [&] { Copies.FlatShaded = true; }},
      {"holder changed", [&] { Shown.StructureChanged(); }},
  };
  for (const auto& [Name, Change] : Changes) {
    Change();
    S = Structure();
    Copies.BuildFreeForm();
    EXPECT_GT(Structure(), S) << Name;
    EXPECT_EQ(Copies.RefreshCount, 1u) << Name;
  }
}

TEST_F(DisplayCopiesTest, PassiveDisplaysFollowMovedMeshesInPlace) {
  Copies.BuildFreeFormPassive();
  TGLBaseMesh& Lower = *Copies.Lower;
  TGLBaseMesh& Upper = *Copies.Upper;
  const uint64_t LowerBuilds = Lower.StructureChangedCount(),
                 UpperBuilds = Upper.StructureChangedCount();
  const uint64_t UpperMoves = Upper.GeometryChangedCount();
  for (TPointA& P : Doc.MeshA1[0].Points) P.Z += 1;
  Copies.BuildFreeFormPassive();
  EXPECT_EQ(Lower.StructureChangedCount(), LowerBuilds);
  EXPECT_EQ(Upper.StructureChangedCount(), UpperBuilds);
  EXPECT_EQ(Lower.GeometryChangedCount(), 1u);
  EXPECT_EQ(Upper.GeometryChangedCount(), UpperMoves);  // "C" did not move
  EXPECT_EQ(Lower.MeshObjects[0]->Vertices[0], (TAffineVector{-1, -1, 0}));

  // Another set of shown meshes, or a proxy mesh among them: built anew.
  Doc.MeshA1[2].Visible = false;
  Copies.BuildFreeFormPassive();
  EXPECT_GT(Upper.StructureChangedCount(), UpperBuilds);
  EXPECT_EQ(Upper.MeshObjects.Count(), 0);
  AddProxyMesh();
  Copies.BuildFreeFormPassive();
  const uint64_t WithProxy = Upper.StructureChangedCount();
  Copies.BuildFreeFormPassive();
  EXPECT_GT(Upper.StructureChangedCount(), WithProxy);
}

}  // namespace

namespace {

// Mesh "Wheel" (index 0) and the proxy mesh "Car" placing it through the item "W" below a
// chain of parent items.
struct TShownRow {
  const char* Name;
  bool ProxyVisible;
  std::string MeshName;  // the item's
  bool ItemVisible;
  std::string ParentName;
  // (name, parent, visible) of the other items
  std::vector<std::tuple<std::string, std::string, bool>> Parents;
  bool Shown;
  int Beeps;
};

TEST(IsMeshShownByProxyTest, ItemAndParentChainMustBeVisible) {
  const std::vector<TShownRow> rows = {
      {"root item", true, "wheel", true, "", {}, true, 0},
      {"hidden item", true, "Wheel", false, "", {}, false, 0},
      {"hidden proxy mesh", false, "Wheel", true, "", {}, false, 0},
      {"other mesh", true, "Door", true, "", {}, false, 0},
      {"visible chain",
       true,
       "Wheel",
       true,
       "Axle",
       {{"AXLE", "Body", true}, {"Body", "", true}},
       true,
       0},
      {"hidden grandparent",
       true,
       "Wheel",
       true,
       "Axle",
       {{"Axle", "Body", true}, {"Body", "", false}},
       false,
       0},
      {"missing parent", true, "Wheel", true, "Axle", {{"Axle", "Body", true}}, false, 1},
      // A parent loop runs out of depth and counts as visible.
      {"deeper than 50", true, "Wheel", true, "Axle", {{"Axle", "Axle", true}}, true, 0},
  };
  for (const TShownRow& r : rows) {
    TMeshAs Meshes(2);
    Meshes[0].Name = "Wheel";
    Meshes[1].Name = "Car";
    Meshes[1].MeshType = mtProxy;
    Meshes[1].Visible = r.ProxyVisible;
    TProxyItem Item;
    Item.Name = "W";
    Item.MeshName = r.MeshName;
    Item.Visible = r.ItemVisible;
    Item.ParentName = r.ParentName;
    Meshes[1].Proxies.Items.push_back(Item);
    for (const auto& [Name, Parent, Visible] : r.Parents) {
      TProxyItem p;
      p.Name = Name;
      p.ParentName = Parent;
      p.Visible = Visible;
      Meshes[1].Proxies.Items.push_back(p);
    }
    fixtures::BeepCounter Beeps;
    EXPECT_EQ(IsMeshShownByProxy(Meshes, 0), r.Shown) << r.Name;
    EXPECT_EQ(Beeps.Count, r.Beeps) << r.Name;
    // A proxy mesh never shows itself, and there is no mesh 2.
    EXPECT_FALSE(IsMeshShownByProxy(Meshes, 2));
  }
}

}  // namespace
