#include "app/normals_display.h"

#include "engine/vector_geometry.h"
#include "model/smooth_normals.h"

bool NormalLineNodes(const TMeshAs& Meshes, int32_t MeshIndex, bool Flat,
                     std::vector<TAffineVector>& Nodes) {
  Nodes.clear();
  TSmoothNormalsA Normals;
  if (!CalcMeshSmoothNormals(Normals, Flat, Meshes, MeshIndex, false, true)) return false;
  const TMeshA& Mesh = Meshes[static_cast<size_t>(MeshIndex)];
  for (size_t K = 0; K < Mesh.FaceG.size(); ++K) {
    const std::vector<int32_t>& Corners = Normals.CornerNormals[K];
    const std::vector<TTrigA>& Trigs = Mesh.FaceG[K].FgTrig;
    for (size_t T = 0; T < Trigs.size(); ++T) {
      for (int C = 0; C < 3; ++C) {
        // The normals were computed from these very triangles, so the point exists.
        const TAffineVector P = Mesh.Points[static_cast<size_t>(Trigs[T].Corner(C))].Position();
        const TAffineVector& N = Normals.Normals[static_cast<size_t>(Corners[T * 3 + C])];
        Nodes.push_back(P);
        Nodes.push_back(VectorAdd(P, N));
      }
    }
  }
  return true;
}
