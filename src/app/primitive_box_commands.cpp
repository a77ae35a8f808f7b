#include "app/primitive_box_commands.h"

#include "app/selection_extents.h"
#include "engine/vector_geometry.h"

namespace {

const TMeshA* CurrentMesh(const TDocument& Doc) {
  const int32_t Cur = Doc.MeshCur;
  if (Cur < 0 || static_cast<size_t>(Cur) >= Doc.MeshA1.size()) return nullptr;
  return &Doc.MeshA1[static_cast<size_t>(Cur)];
}

// Extents of all or the selected points (Triangles false) or triangle corners, unturned or
// along the box's axes (Frame not null).
bool Extents(TDocument& Doc, TEditorHost& Host, bool Triangles, bool OnlySelected,
             const TMatrix* Frame, TAffineVector& Min, TAffineVector& Max) {
  if (!Host.TestEnter(true, Triangles)) return false;
  const TMeshA* Mesh = CurrentMesh(Doc);
  if (Mesh == nullptr) return false;
  if (Triangles)
    return Frame ? ExtentsOfTriangleCornersInMatrix(*Mesh, Doc.FaceCur, *Frame, OnlySelected, Min,
                                                    Max)
                 : ExtentsOfTriangleCorners(*Mesh, Doc.FaceCur, OnlySelected, Min, Max);
  return Frame ? ExtentsOfPointsInMatrix(*Mesh, *Frame, OnlySelected, Min, Max)
               : ExtentsOfPoints(*Mesh, OnlySelected, Min, Max);
}

uint8_t Bit(TBoxChange C) {
  return static_cast<uint8_t>(C);
}

}  // namespace

bool PlacePrimitiveBox(int32_t Tag, TDocument& Doc, TEditorHost& Host, TPrimitiveBox& Box,
                       uint8_t& Changed) {
  Changed = 0;
  TAffineVector Min, Max;
  // 100..103 and 105..108: centres; 200..207: sizes. Of each four, the first two take all points
  // or all triangles, the last two the selected ones; odd ones take triangle corners.
  if ((Tag >= 100 && Tag <= 103) || (Tag >= 105 && Tag <= 108) || (Tag >= 200 && Tag <= 207)) {
    const int32_t Kind = Tag >= 200 ? (Tag - 200) % 4 : Tag >= 105 ? Tag - 105 : Tag - 100;
    const bool InFrame = Tag >= 204 || (Tag >= 105 && Tag < 200);
    const bool Triangles = Kind % 2 == 1;
    const bool OnlySelected = Kind >= 2;
    if (!Extents(Doc, Host, Triangles, OnlySelected, InFrame ? &Box.Rotation : nullptr, Min, Max))
      return true;
    if (Tag >= 200) {
      Box.Scale = VectorSubtract(Max, Min);
      Changed = Bit(TBoxChange::Scale);
    } else {
      Box.Position =
          InFrame ? ExtentsCentreInMatrix(Min, Max, Box.Rotation) : ExtentsCentre(Min, Max);
      Changed = Bit(TBoxChange::Position);
    }
    return true;
  }
  TAffineVector Camera, Focus;
  switch (Tag) {
    case 104:
      if (!Host.CameraPositions(Camera, Focus)) return true;
      Box.Position = Focus;
      Changed = Bit(TBoxChange::Position);
      return true;
    case 110:
      if (!Host.CameraPositions(Camera, Focus)) return true;
      Host.FlyCameraTo(Box.Position, VectorAdd(Camera, VectorSubtract(Box.Position, Focus)));
      return true;
    case 111: {
      if (!Host.TestEnter(true, false)) return true;
      const TMeshA* Mesh = CurrentMesh(Doc);
      std::array<TAffineVector, 4> Points;
      TFourPointBox Fit;
      if (Mesh == nullptr || !FirstFourSelectedPoints(*Mesh, Points) ||
          !FitBoxToFourPoints(Points, Fit)) {
        Host.ShowMessage("Error. Select 4 different points and try again.");
        return true;
      }
      Box.Rotation = Fit.Rotation;
      Box.Position = Fit.Position;
      Box.Scale = Fit.Scale;
      Box.FitEdges = Fit.Edges;
      Changed = Bit(TBoxChange::Position) | Bit(TBoxChange::Scale) | Bit(TBoxChange::Rotation) |
                Bit(TBoxChange::FitEdges);
      return true;
    }
    case 301:
    case 302:
    case 303:
    case 305:
    case 306:
    case 307: {
      TAffineVector V;
      bool Got = true;
      if (Tag == 301 || Tag == 302)
        Got = Host.SelectedPointsPlaneNormal(V);
      else if (Tag == 306 || Tag == 307)
        Got = Host.SelectedPointsDirection(V);
      else
        V = Doc.WorkPoint.FocusNormal;
      if (!Got) return true;
      Box.Rotation = AlignBoxAxis(Box.Rotation, V, Tag == 302 || Tag == 305 || Tag == 307);
      Changed = Bit(TBoxChange::Rotation);
      return true;
    }
    default:
      return false;
  }
}
