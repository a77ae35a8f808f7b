// The ring and cap builder, the alignment moves and the triangle edge range.

#include "primitives/revolve_routines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/model_state.h"
#include "model/undo_history.h"
#include "primitive_test_support.h"

using namespace primtest;

namespace {

// A ring as the tests write it: no cap, V 0, smoothing 1 unless given.
TCylElement Ring(float Radius, float Z, bool Cap = false, float VStart = 0, float VEnd = 0,
                 uint32_t Smooth = 1) {
  return CylElement(Radius, Z, Cap, VStart, VEnd, Smooth);
}

struct TRevolve {
  TMeshA Mesh = NewTarget();
  TVexmoElements E;
  TRevolve() { E.SetTarget(Mesh, 0); }
  void Run(const TCylElements& Profile, int32_t Segments, float Sweep = 0, float Start = 0,
           bool Closed = false, bool Absolute = false) {
    E.RevolveProfile({0, 0, 0}, 0, Segments, Profile, Closed, "", Absolute, Start, Sweep);
  }
  const std::vector<TTrigA>& Trigs() const { return Mesh.FaceG[0].FgTrig; }
};

void ExpectPoint(const TPointA& p, float X, float Y, float Z) {
  EXPECT_NEAR(p.X, X, 1e-6f);
  EXPECT_NEAR(p.Y, Y, 1e-6f);
  EXPECT_NEAR(p.Z, Z, 1e-6f);
}

TEST(RevolveProfile, ApexAndRingMakeADiscFanWithDiscTexturePoints) {
  TRevolve R;
  R.Run({Ring(0, 0, true), Ring(1, 0)}, 4);
  ASSERT_EQ(R.Mesh.Points.size(), 5u);
  ExpectPoint(R.Mesh.Points[0], 0, 0, 0);
  // From +Y towards +X.
  ExpectPoint(R.Mesh.Points[1], 0, 1, 0);
  ExpectPoint(R.Mesh.Points[2], 1, 0, 0);
  ExpectPoint(R.Mesh.Points[3], 0, -1, 0);
  ExpectPoint(R.Mesh.Points[4], -1, 0, 0);
  ASSERT_EQ(R.Trigs().size(), 4u);
  for (const TTrigA& t : R.Trigs()) {
    EXPECT_EQ(int32_t{t.P1}, 0);
    EXPECT_EQ(uint32_t{t.SmoothGroups}, 1u);
    // An outward profile faces +Z.
    const TAffineVector a = R.Mesh.Points[static_cast<size_t>(t.P0)].Position(),
                        b = R.Mesh.Points[static_cast<size_t>(t.P1)].Position(),
                        c = R.Mesh.Points[static_cast<size_t>(t.P2)].Position();
    EXPECT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0);
    // Corners 0 and 2 on the disc circle, corner 1 its centre.
    for (int k = 0; k < 3; ++k) {
      const TTexturPoint& tx = R.Mesh.Textr1[0][static_cast<size_t>(t.TexInd[0][k])];
      EXPECT_NEAR(std::hypot(tx.U - 0.5f, tx.V - 0.5f), k == 1 ? 0 : 0.5f, 1e-6f);
    }
  }
  // The last segment closes on the first point but takes the disc point at the end of the row,
  // which coincides with the first within the tolerance.
  EXPECT_EQ(int32_t{R.Trigs()[3].P2}, 1);
}

TEST(RevolveProfile, PartialSweepRepeatsTheEndPoint) {
  TRevolve R;
  R.Run({Ring(0, 0, true), Ring(1, 0)}, 4, 90);
  ASSERT_EQ(R.Mesh.Points.size(), 6u);
  ExpectPoint(R.Mesh.Points[1], 0, 1, 0);
  ExpectPoint(R.Mesh.Points[5], 1, 0, 0);
  EXPECT_EQ(R.Trigs().size(), 4u);
  EXPECT_EQ(int32_t{R.Trigs()[3].P2}, 5);
}

TEST(RevolveProfile, SweepOutsideTheOpenRangeIsAFullCircle) {
  for (float Sweep : {0.0f, 360.0f, 400.0f, -10.0f}) {
    TRevolve R;
    R.Run({Ring(0, 0, true), Ring(1, 0)}, 4, Sweep);
    EXPECT_EQ(R.Mesh.Points.size(), 5u) << Sweep;
    EXPECT_EQ(int32_t{R.Trigs().back().P2}, 1) << Sweep;
  }
}

TEST(RevolveProfile, StartAngleTurnsThePointsButNotTheDiscTexture) {
  TRevolve Plain, Turned;
  Plain.Run({Ring(0, 0, true), Ring(1, 0)}, 4, 0, 0);
  Turned.Run({Ring(0, 0, true), Ring(1, 0)}, 4, 0, 90);
  ExpectPoint(Turned.Mesh.Points[1], 1, 0, 0);
  ASSERT_EQ(Plain.Mesh.Textr1[0].size(), Turned.Mesh.Textr1[0].size());
  for (size_t i = 0; i < Plain.Mesh.Textr1[0].size(); ++i) {
    EXPECT_EQ(float{Plain.Mesh.Textr1[0][i].U}, float{Turned.Mesh.Textr1[0][i].U});
    EXPECT_EQ(float{Plain.Mesh.Textr1[0][i].V}, float{Turned.Mesh.Textr1[0][i].V});
  }
  // A half-step ring ignores the start angle: half a segment from +Y whatever it says.
  TRevolve Half;
  TCylElement r = Ring(1, 0);
  r.HalfStep = true;
  Half.Run({Ring(0, 0, true), r}, 4, 0, 90);
  ExpectPoint(Half.Mesh.Points[1], std::sqrt(0.5f), std::sqrt(0.5f), 0);
}

TEST(RevolveProfile, ARadiusSteppingBackToTheAxisIsASinglePoint) {
  TRevolve R;
  R.Run({Ring(0.5f, 0), Ring(-0.5f, 1)}, 6);
  ASSERT_EQ(R.Mesh.Points.size(), 7u);
  ExpectPoint(R.Mesh.Points[6], 0, 0, 1);
  // Ring to point: a fan of side texture points (no cap).
  EXPECT_EQ(R.Trigs().size(), 6u);
  for (const TTrigA& t : R.Trigs()) EXPECT_EQ(int32_t{t.P2}, 6);
  // Two single points make no band.
  TRevolve Points;
  Points.Run({Ring(0, 0), Ring(0, 1)}, 6);
  EXPECT_EQ(Points.Mesh.Points.size(), 2u);
  EXPECT_TRUE(Points.Trigs().empty());
}

TEST(RevolveProfile, ClosedProfileJoinsTheLastRingToTheFirst) {
  TRevolve R;
  R.Run({Ring(1, 0), Ring(0, 1), Ring(1, 0)}, 5, 0, 0, true);
  EXPECT_EQ(R.Mesh.Points.size(), 15u);
  ASSERT_EQ(R.Trigs().size(), 30u);
  // The third band starts on ring 2 and ends on ring 0.
  EXPECT_EQ(int32_t{R.Trigs()[20].P0}, 10);
  EXPECT_EQ(int32_t{R.Trigs()[20].P2}, 0);
  TRevolve Open;
  Open.Run({Ring(1, 0), Ring(0, 1), Ring(1, 0)}, 5);
  EXPECT_EQ(Open.Trigs().size(), 20u);
}

TEST(RevolveProfile, BandsTakeTexturesAtJPlusOneAndTheirRingsSmoothing) {
  TRevolve R;
  TCylElement Top = Ring(1, 1, false, 0.25f, 0.25f, 4);
  TCylElement Bottom = Ring(0, -1, false, 0.75f, 0.75f, 8);
  Bottom.SetSmooth = false;
  R.Run({Top, Bottom, Ring(-1, 0)}, 4);
  ASSERT_EQ(R.Trigs().size(), 12u);
  const auto Tex = [&](const TTrigA& t, int k) {
    return R.Mesh.Textr1[0][static_cast<size_t>(t.TexInd[0][k])];
  };
  // The last segment of the full circle: back to point 0, texture U = 1.
  const TTrigA& Last = R.Trigs()[7];
  EXPECT_EQ(int32_t{Last.P2}, 4);
  EXPECT_EQ(uint32_t{Last.SmoothGroups}, 4u);
  EXPECT_FLOAT_EQ(Tex(Last, 1).U, 1.0f);
  EXPECT_FLOAT_EQ(Tex(Last, 0).U, 0.75f);
  // Side-first row at the first ring's VStart, side-second at the next ring's VEnd.
  EXPECT_FLOAT_EQ(Tex(R.Trigs()[0], 0).V, 0.25f);
  EXPECT_FLOAT_EQ(Tex(R.Trigs()[0], 2).V, 0.75f);
  // The band of a ring without SetSmooth keeps 0.
  EXPECT_EQ(uint32_t{R.Trigs()[8].SmoothGroups}, 0u);
  // Going down, the wall faces away from the axis.
  EXPECT_GT(SignedVolume(R.Mesh), 0);
}

TEST(RevolveProfile, CloseCutShutsAPartialSweep) {
  TRevolve R;
  TCylElement a = Ring(1, 0);
  a.CloseCut = true;
  R.Run({a, Ring(0, 1)}, 3, 180);
  EXPECT_EQ(R.Mesh.Points.size(), 8u);
  ASSERT_EQ(R.Trigs().size(), 8u);
  EXPECT_EQ(int32_t{R.Trigs()[6].P0}, 3);
  EXPECT_EQ(int32_t{R.Trigs()[6].P1}, 0);
  EXPECT_EQ(int32_t{R.Trigs()[6].P2}, 4);
}

TEST(RevolveProfile, UndoPointOnlyWithACaptionEvenForAnEmptyProfile) {
  TModelState Model;
  TUndoA Undo(&Model);
  TRevolve R;
  R.E.Undo = &Undo;
  R.E.RevolveProfile({0, 0, 0}, 0, 4, {}, false, "Add thing", false, 0, 0);
  ASSERT_EQ(Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Undo.UndoItems()[0].Caption, "Add thing");
  EXPECT_TRUE(R.Mesh.Points.empty());
  R.E.RecordUndo = false;
  R.E.RevolveProfile({0, 0, 0}, 0, 4, {Ring(1, 0), Ring(0, 1)}, false, "Add thing", false, 0, 0);
  EXPECT_EQ(Undo.UndoItems().size(), 1u);
  EXPECT_EQ(R.Mesh.Points.size(), 8u);
}

TEST(AlignPointsOnAxis, AddsTheShapesOwnExtremeToPointsFromStart) {
  TMeshA Mesh;
  for (float z : {7.0f, -0.5f, 0.5f}) {
    TPointA p;
    p.SetPosition({1, 2, z});
    Mesh.Points.push_back(p);
  }
  struct TCase {
    int Mode;
    int Axis;
    int Start;
    TAffineVector Second, Third;
  };
  const TCase Cases[] = {
      {1, 2, 1, {1, 2, 0}, {1, 2, 1}},
      {2, 2, 1, {1, 2, -1}, {1, 2, 0}},
      {0, 2, 1, {1, 2, -0.5f}, {1, 2, 0.5f}},
      // A shape that does not straddle 0 moves by its own extreme.
      {1, 0, 1, {2, 2, -0.5f}, {2, 2, 0.5f}},
      {2, 1, 1, {1, 4, -0.5f}, {1, 4, 0.5f}},
      {1, 2, 3, {1, 2, -0.5f}, {1, 2, 0.5f}},
      {1, 3, 1, {1, 2, -0.5f}, {1, 2, 0.5f}},
  };
  for (const TCase& c : Cases) {
    TMeshA m = Mesh;
    AlignPointsOnAxis(m, c.Start, c.Mode, c.Axis);
    EXPECT_EQ(m.Points[0].Position(), (TAffineVector{1, 2, 7})) << c.Mode << " " << c.Axis;
    EXPECT_EQ(m.Points[1].Position(), c.Second) << c.Mode << " " << c.Axis;
    EXPECT_EQ(m.Points[2].Position(), c.Third) << c.Mode << " " << c.Axis;
  }
}

TEST(ShiftPointsOnAxis, AddsOrSubtractsOneComponent) {
  TMeshA Mesh;
  Mesh.Points.resize(2);
  const TAffineVector Offset{1, 2, 3};
  ShiftPointsOnAxis(Mesh, 1, 1, 1, Offset);
  ShiftPointsOnAxis(Mesh, 1, 2, 2, Offset);
  ShiftPointsOnAxis(Mesh, 1, 0, 0, Offset);
  ShiftPointsOnAxis(Mesh, 0, 1, -1, Offset);
  EXPECT_EQ(Mesh.Points[0].Position(), (TAffineVector{0, 0, 0}));
  EXPECT_EQ(Mesh.Points[1].Position(), (TAffineVector{0, 2, -3}));
}

TEST(TriangleEdgeRange, ShortestAndLongestEdge) {
  float Min = 0, Max = 0;
  EXPECT_TRUE(TriangleEdgeRange({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, Min, Max));
  EXPECT_FLOAT_EQ(Min, 1);
  EXPECT_FLOAT_EQ(Max, std::sqrt(5.0f));
  EXPECT_FALSE(TriangleEdgeRange({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, Min, Max));
  EXPECT_FLOAT_EQ(Min, 0);
  EXPECT_FLOAT_EQ(Max, 1);
  // Collinear corners still have three edges of some length.
  EXPECT_TRUE(TriangleEdgeRange({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, Min, Max));
}

}  // namespace
