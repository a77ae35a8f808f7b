#include "model/triangle_joining.h"

#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"

void TurnTriangleOver(TTrigA& t) {
  const int32_t p = t.P0;
  t.P0 = t.P2;
  t.P2 = p;
  for (int l = 0; l < 2; ++l) {
    const int32_t x = t.TexInd[l][0];
    t.TexInd[l][0] = t.TexInd[l][2];
    t.TexInd[l][2] = x;
  }
}

TAffineVector TriangleMeshNormal(const TMeshA& Mesh, const TTrigA& t) {
  return CalcPlaneNormal(Mesh.Points[static_cast<size_t>(t.P0)].Position(),
                         Mesh.Points[static_cast<size_t>(t.P1)].Position(),
                         Mesh.Points[static_cast<size_t>(t.P2)].Position());
}

std::string FindJointPoints(const TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Second,
                            TJointPoints& J) {
  J = TJointPoints{};
  if (!ValidTriangle(Mesh, FaceGroup, First) || !ValidTriangle(Mesh, FaceGroup, Second))
    return "There is no 2 jointed points !";
  const auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  const TTrigA a = Trigs[static_cast<size_t>(First)];
  const TTrigA b = Trigs[static_cast<size_t>(Second)];
  int Found = 0;
  for (int ca = 0; ca < 3; ++ca)
    for (int cb = 0; cb < 3; ++cb) {
      if (a.Corner(ca) != b.Corner(cb)) continue;
      if (Found == 2) return "Triangles must have just two jointed points !";
      J.FirstCorners[static_cast<size_t>(Found)] = ca;
      J.SecondCorners[static_cast<size_t>(Found)] = cb;
      (Found == 0 ? J.S1 : J.S2) = a.Corner(ca);
      ++Found;
    }
  if (Found < 2) return "There is no 2 jointed points !";
  // The free corner is the one of 0..2 that holds neither shared point.
  const auto Free = [](std::array<int32_t, 3>& Corners) {
    if (Corners[0] == Corners[1]) return false;
    Corners[2] = 3 - Corners[0] - Corners[1];
    return true;
  };
  if (!Free(J.FirstCorners) || !Free(J.SecondCorners)) return "2 points is not defined.";
  J.U1 = a.Corner(J.FirstCorners[2]);
  J.U2 = b.Corner(J.SecondCorners[2]);
  return {};
}

bool FindJointTexture(const TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Second,
                      int32_t Layer, int32_t& T1, int32_t& T2, int32_t& TU1, int32_t& TU2) {
  TJointPoints J;
  if (Layer < 0 || Layer > 1 || !FindJointPoints(Mesh, FaceGroup, First, Second, J).empty())
    return false;
  const auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  const TTrigA a = Trigs[static_cast<size_t>(First)];
  const TTrigA b = Trigs[static_cast<size_t>(Second)];
  T1 = a.TexInd[Layer][J.FirstCorners[0]];
  T2 = a.TexInd[Layer][J.FirstCorners[1]];
  TU1 = a.TexInd[Layer][J.FirstCorners[2]];
  TU2 = b.TexInd[Layer][J.SecondCorners[2]];
  return true;
}

std::string TurnEdge(TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Second,
                     bool TestOnly) {
  TJointPoints J;
  if (!FindJointPoints(Mesh, FaceGroup, First, Second, J).empty())
    return "Error. Points of triangles is different. Joint them before.";
  int32_t Tex[2][4];  // per layer: S1, S2, U1, U2
  for (int32_t l = 0; l < 2; ++l)
    if (!FindJointTexture(Mesh, FaceGroup, First, Second, l, Tex[l][0], Tex[l][1], Tex[l][2],
                          Tex[l][3]))
      return "Error. Texture coords of triangles is different. Joint them before.";
  if (TestOnly) return {};
  const int32_t From[4] = {J.S1, J.S2, J.U1, J.U2};
  const int32_t To[4] = {J.U1, J.U2, J.S1, J.S2};
  const int ToSlot[4] = {2, 3, 0, 1};  // where To[k] sits in the texture table
  auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  for (const int32_t Index : {First, Second}) {
    TTrigA t = Trigs[static_cast<size_t>(Index)];
    for (int c = 0; c < 3; ++c) {
      const int32_t p = t.Corner(c);
      for (int k = 0; k < 4; ++k) {
        if (p != From[k]) continue;
        t.SetCorner(c, To[k]);
        for (int l = 0; l < 2; ++l) t.TexInd[l][c] = Tex[l][ToSlot[k]];
        break;
      }
    }
    TurnTriangleOver(t);
    Trigs[static_cast<size_t>(Index)] = t;
  }
  return {};
}
