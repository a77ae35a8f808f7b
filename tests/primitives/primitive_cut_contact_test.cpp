// "Cut" by a closed primitive that meets a face without crossing it: rings of the cutter in the
// face's plane, a face of the cutter lying in it, a vertex or an edge of the cutter on it or on
// its edges. Each placement cuts as the same cutter moved a hair off the plane does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/mesh_invariants.h"
#include "primitive_command_fixture.h"
#include "primitive_test_support.h"
#include "primitives/primitive_cut.h"
#include "primitives/vexmo_elements.h"

namespace {

// The unit box (-0.5 to 0.5), as the page's Box makes it.
TMeshA UnitBox() {
  return primtest::Build(TPrimType::Box, primtest::Defaults(TPrimType::Box));
}

TMeshA Cutter(TPrimType Type) {
  TVexmoElements E;
  TMeshA M = primtest::NewTarget();
  const int32_t T = static_cast<int32_t>(Type);
  EXPECT_TRUE(E.BuildPrimitive(T, M, 0, PrimitiveDefaultParams(T), true, true));
  return M;
}

TPrimPlacement Placement(const TAffineVector& Position, const TAffineVector& Scale) {
  TPrimPlacement P;
  P.Position = Position;
  P.Scale = Scale;
  return P;
}

struct TOutcome {
  bool Cut = false;
  double Area = 0, Volume = 0;
  int Open = 0, Overfull = 0;
};

TOutcome CutBox(TPrimType Type, const TPrimPlacement& At, TPrimCutMode Mode) {
  TMeshA M = UnitBox();
  TFakeHost Host;
  TPrimCutSettings S;
  S.Mode = Mode;
  S.Placement = At;
  TOutcome R;
  R.Cut = CutFaceGroupWithPrimitive(M, 0, Cutter(Type), S, Host, nullptr).Cut;
  R.Area = fixtures::SurfaceArea(M);
  R.Volume = primtest::SignedVolume(M);
  const fixtures::TEdgesByPosition Edges = fixtures::EdgesByPosition(M, 0);
  R.Open = Edges.Open;
  R.Overfull = Edges.Overfull;
  return R;
}

// A hair: far above the floats' steps near the box, far below anything the eye sees.
constexpr float kHair = 1e-5f;

// Each placement and the same moved a hair along the normal of the face it lies in (for a
// cutter in a face's plane: the way that face looks), in every mode: the same area and volume,
// both cut or neither, a closed box again with "don't cut", never an edge of three triangles.
// With the cylinder of the report (height 2 through the box, its stack rings in the top and the
// bottom face) "cut in" removed nothing.
TEST(PrimitiveCutContact, CutterInAFacesPlaneCutsAsAHairAway) {
  struct TCase {
    const char* Name;
    TPrimType Type;
    TPrimPlacement At, Nudged;
    // The placement cuts (holes with "cut in"); for a vertex only touching the box, the hair
    // may cut a speck or nothing.
    bool Cuts;
  };
  const TCase Cases[] = {
      {"cylinder, stack rings in the top and the bottom face", TPrimType::Cylinder,
       Placement({0, 0, 0}, {0.6f, 2, 0.6f}), Placement({0, kHair, 0}, {0.6f, 2, 0.6f}), true},
      {"cylinder, rings in the faces and vertices on the top face's edges", TPrimType::Cylinder,
       Placement({0, 0, 0}, {1, 2, 1}), Placement({0, 0, 0}, {1, 2 + 4 * kHair, 1}), true},
      {"box inside, its top in the top face", TPrimType::Box,
       Placement({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}),
       Placement({0, 0.25f + kHair, 0}, {0.5f, 0.5f, 0.5f}), true},
      {"box standing on the top face", TPrimType::Box, Placement({0, 0.75f, 0}, {0.5f, 0.5f, 0.5f}),
       Placement({0, 0.75f + kHair, 0}, {0.5f, 0.5f, 0.5f}), false},
      {"box through, its sides in the box's sides", TPrimType::Box,
       Placement({0, 0, 0}, {1, 2, 0.5f}), Placement({0, 0, 0}, {1 + 2 * kHair, 2, 0.5f}), true},
      {"the box itself", TPrimType::Box, Placement({0, 0, 0}, {1, 1, 1}),
       Placement({0, 0, 0}, {1 + 2 * kHair, 1 + 2 * kHair, 1 + 2 * kHair}), false},
      {"sphere, its equator in the top face", TPrimType::Sphere,
       Placement({0, 0.5f, 0}, {0.6f, 0.6f, 0.6f}),
       Placement({0, 0.5f + kHair, 0}, {0.6f, 0.6f, 0.6f}), true},
      {"sphere standing on the top face", TPrimType::Sphere, Placement({0, 1, 0}, {1, 1, 1}),
       Placement({0, 1 + kHair, 0}, {1, 1, 1}), false},
  };
  for (const TCase& c : Cases) {
    for (const TPrimCutMode Mode :
         {TPrimCutMode::CutIn, TPrimCutMode::CutOut, TPrimCutMode::DontCut}) {
      SCOPED_TRACE(std::string(c.Name) + ", mode " + std::to_string(static_cast<int>(Mode)));
      const TOutcome On = CutBox(c.Type, c.At, Mode), Off = CutBox(c.Type, c.Nudged, Mode);
      EXPECT_EQ(On.Cut, c.Cuts);
      EXPECT_EQ(Off.Cut, c.Cuts);
      EXPECT_NEAR(On.Area, Off.Area, 1e-4);
      EXPECT_NEAR(On.Volume, Off.Volume, 1e-4);
      EXPECT_EQ(On.Open == 0, Off.Open == 0);
      EXPECT_EQ(On.Overfull, 0);
      if (Mode == TPrimCutMode::DontCut) {
        EXPECT_EQ(On.Open, 0);
        EXPECT_NEAR(On.Area, 6, 1e-5);
        EXPECT_NEAR(On.Volume, 1, 1e-5);
      }
      if (!c.Cuts) {
        EXPECT_NEAR(On.Area, 6, 1e-5);
      }
    }
  }
}

// A sphere inside the box touching its faces at vertices cuts nothing, as the sphere a hair
// smaller does.
TEST(PrimitiveCutContact, VerticesTouchingTheFacesCutNothing) {
  for (const TPrimCutMode Mode :
       {TPrimCutMode::CutIn, TPrimCutMode::CutOut, TPrimCutMode::DontCut}) {
    SCOPED_TRACE(static_cast<int>(Mode));
    const TOutcome On = CutBox(TPrimType::Sphere, Placement({0, 0, 0}, {1, 1, 1}), Mode);
    const TOutcome Off = CutBox(
        TPrimType::Sphere, Placement({0, 0, 0}, {1 - 2 * kHair, 1 - 2 * kHair, 1 - 2 * kHair}),
        Mode);
    EXPECT_FALSE(On.Cut);
    EXPECT_FALSE(Off.Cut);
    EXPECT_NEAR(On.Area, 6, 1e-6);
  }
}

// The command on the unit box.
class CutContactCommandTest : public PrimitiveCommandTest {
 public:
  CutContactCommandTest() : PrimitiveCommandTest(UnitBox()) {}
  bool Cut() {
    bool Result = false;
    Runner.Run([&] { Result = CutWithPrimitive(Request, Ed, Elements, Scratch); });
    return Result;
  }
  TPrimCutRequest Request;
};

// The report's cut: holes in the top and the bottom face, and the report of the points added.
TEST_F(CutContactCommandTest, TheCylinderWithRingsInTheFacesCutsTheHoles) {
  Request.Type = static_cast<int32_t>(TPrimType::Cylinder);
  Request.Params = PrimitiveDefaultParams(Request.Type);
  Request.Settings.Placement = Placement({0, 0, 0}, {0.6f, 2, 0.6f});
  ASSERT_TRUE(Cut());
  EXPECT_EQ(Host.Status[3].rfind("Added points: ", 0), 0u) << Host.Status[3];
  EXPECT_LT(fixtures::SurfaceArea(Mesh()), 6 - 0.4);
  EXPECT_GT(fixtures::EdgesByPosition(Mesh(), 0).Open, 0);
  EXPECT_EQ(Doc.Undo.UndoItems().size(), 1u);
}

// A cutter that only touches the box changes nothing, and says so: no undo point, no new point.
TEST_F(CutContactCommandTest, ACutThatChangesNothingSaysSo) {
  Request.Type = static_cast<int32_t>(TPrimType::Box);
  Request.Params = PrimitiveDefaultParams(Request.Type);
  Request.Settings.Placement = Placement({0, 0.75f, 0}, {0.5f, 0.5f, 0.5f});
  const TMeshA Before = Mesh();
  for (const TPrimCutMode Mode :
       {TPrimCutMode::CutIn, TPrimCutMode::CutOut, TPrimCutMode::DontCut}) {
    SCOPED_TRACE(static_cast<int>(Mode));
    Request.Settings.Mode = Mode;
    Host.Status[3].clear();
    EXPECT_FALSE(Cut());
    EXPECT_EQ(Host.Status[3], "Error! Nothing to cut.");
    EXPECT_TRUE(Doc.Undo.UndoItems().empty());
    EXPECT_EQ(Mesh().Points.size(), Before.Points.size());
    EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), Before.FaceG[0].FgTrig.size());
  }
}

}  // namespace
