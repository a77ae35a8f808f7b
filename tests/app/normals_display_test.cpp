/*
 * Checks the line segments that NormalLineNodes builds for one mesh of a list, using cubes whose
 * normals can be worked out by hand. The good case compares each segment with its corner point and
 * expected direction; the other two cover a mesh index out of range, which returns false, and a
 * bad point index, which throws.
 */
#include "app/normals_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "../model/mesh_fixtures.h"

namespace {

// Every corner of the cube [-1, 1]^3 gets a unit segment from its point: smoothed along the
// cube's diagonal there, flat along its side's normal.
TEST(NormalLineNodes, OneUnitSegmentPerCornerFromItsPoint) {
  const TMeshAs Meshes = {fixtures::Cube([](int) { return 1u; }),
                          fixtures::Cube([](int) { return 1u; })};
  // A corner such as (1, -1, 1) lies sqrt(3) from the centre, so scaling by D gives the unit
  // diagonal (0.577, -0.577, 0.577).
  const float D = 1 / std::sqrt(3.0f);
  for (const bool Flat : {false, true}) {
    std::vector<TAffineVector> Nodes;
    ASSERT_TRUE(NormalLineNodes(Meshes, 1, Flat, Nodes));
    const TMeshA& Cube = Meshes[1];
    ASSERT_EQ(Nodes.size(), Cube.FaceG[0].FgTrig.size() * 6);
    for (size_t T = 0; T < Cube.FaceG[0].FgTrig.size(); ++T) {
      const TTrigA& Trig = Cube.FaceG[0].FgTrig[T];
      const TAffineVector Side =
          CalcPlaneNormal(Cube.Points[Trig.P0].Position(), Cube.Points[Trig.P1].Position(),
                          Cube.Points[Trig.P2].Position());
      for (int C = 0; C < 3; ++C) {
        const TAffineVector P = Cube.Points[Trig.Corner(C)].Position();
        // Two nodes per corner, six per triangle: triangle 2, corner 1 has its ends at 14 and 15.
        const TAffineVector& From = Nodes[T * 6 + C * 2];
        const TAffineVector& To = Nodes[T * 6 + C * 2 + 1];
        EXPECT_EQ(From, P);
        for (size_t A = 0; A < 3; ++A) {
          const float Along = Flat ? Side[A] : P[A] * D;
          EXPECT_NEAR(To[A] - P[A], Along, 1e-5f) << "flat " << Flat << " trig " << T;
        }
      }
    }
  }
}

TEST(NormalLineNodes, NoSuchMeshGivesNothing) {
  const TMeshAs Meshes = {fixtures::Cube([](int) { return 1u; })};
  // Starts filled, so the emptiness check proves that a failed call clears old nodes.
  std::vector<TAffineVector> Nodes = {{1, 2, 3}};
  EXPECT_FALSE(NormalLineNodes(Meshes, 1, false, Nodes));
  EXPECT_TRUE(Nodes.empty());
  EXPECT_FALSE(NormalLineNodes(Meshes, -1, false, Nodes));
}

TEST(NormalLineNodes, TriangleNamingAMissingPointThrows) {
  TMeshAs Meshes = {fixtures::Cube([](int) { return 1u; })};
  Meshes[0].FaceG[0].FgTrig[3].P1 = 8;
  std::vector<TAffineVector> Nodes;
  EXPECT_THROW(NormalLineNodes(Meshes, 0, false, Nodes), std::out_of_range);
}

}  // namespace
