/*
 * Matches two triangles by the point numbers at their corners to find their common edge, and turns
 * a single triangle over by way of FlipTriangle. Neither function keeps state between calls, and
 * the matching changes no mesh.
 */
#include "meshedit/joint_triangles.h"

#include "common/core_routines.h"
#include "model/mesh_helpers.h"

std::string FindTriangleJoint(const TTrigA& First, const TTrigA& Second, TTriangleJoint& Joint) {
  Joint = TTriangleJoint{};
  int32_t Pairs = 0;
  int32_t i1 = -1, j1 = -1, i2 = -1, j2 = -1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (First.Corner(i) != Second.Corner(j)) continue;
      if (++Pairs > 2) return "Triangles must have just two jointed points !";
      if (Pairs == 1) {
        i1 = i;
        j1 = j;
      } else {
        i2 = i;
        j2 = j;
      }
    }
  // A triangle naming one point twice can pair one corner twice: it has no shared edge, and
  // "3 - i1 - i2" would name no corner.
  if (Pairs < 2 || i1 == i2 || j1 == j2) return "There is no 2 jointed points !";
  Joint.S1 = First.Corner(i1);
  Joint.S2 = First.Corner(i2);
  Joint.FirstS1 = i1;
  Joint.FirstS2 = i2;
  // Corner numbers add up to 3, so the free one is what the two shared ones leave. For First 4,7,9
  // and Second 9,7,2 the pairs are corners 1-1 and 2-0, which gives FirstFree 0 and SecondFree 2.
  Joint.FirstFree = 3 - i1 - i2;
  Joint.SecondS1 = j1;
  Joint.SecondS2 = j2;
  Joint.SecondFree = 3 - j1 - j2;
  const auto Free = [&](const TTrigA& t) {
    for (int c = 0; c < 3; ++c)
      if (t.Corner(c) != Joint.S1 && t.Corner(c) != Joint.S2) return t.Corner(c);
    return -1;
  };
  Joint.U1 = Free(First);
  Joint.U2 = Free(Second);
  if (Joint.U1 < 0 || Joint.U2 < 0) return "2 points is not defined.";
  return {};
}

void InvertTriangleNormal(TMeshA& Mesh, int32_t FaceGroup, int32_t Index) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return;
  const auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  // Must precede the clamp, whose upper bound would be -1 for an empty group.
  if (Trigs.empty()) return;
  FlipTriangle(Mesh, FaceGroup, ClampInt(Index, 0, static_cast<int32_t>(Trigs.size()) - 1));
}
