#include "model/model_transforms.h"

#include <cmath>

#include "common/geometry_3d.h"
#include "engine/ascii_text.h"
#include "engine/checked_index.h"
#include "engine/vector_geometry.h"
#include "model/mesh_bounds.h"
#include "model/placement_matrices.h"
#include "model/undo_history.h"

namespace {

// Applies NewPosition to every point of the mesh and, with the vertex-animation flag, to every
// position of its frames; the undo point comes before the first point.
template <class TNewPosition>
void TransformMeshPositions(TMeshA& Mesh, TUndoPointOnce& Undo, const TNewPosition& NewPosition) {
  if (Mesh.Points.empty()) return;
  Undo.BeforeChange();
  for (TPointA& P : Mesh.Points) P.SetPosition(NewPosition(P.Position()));
  if (!Mesh.VertexAnim) return;
  for (TMAnim& Anim : Mesh.MAnims)
    for (TMFrame& Frame : Anim)
      for (TAffineVector& V : Frame) V = NewPosition(V);
}

template <class TNewPosition>
void TransformModelPositions(TMeshAs& Meshes, TUndoPointOnce& Undo,
                             const TNewPosition& NewPosition) {
  for (TMeshA& Mesh : Meshes) TransformMeshPositions(Mesh, Undo, NewPosition);
}

// A morph bone hangs on a parent when its parent's name names another bone of its collection;
// a track without a name record has no parent either.
bool MorphBoneHasParent(const TMorphCol& Col, size_t Bone) {
  if (Bone >= Col.BonesNames.size()) return false;
  const std::string& Parent = Col.BonesNames[Bone].ParentName;
  if (Parent.empty()) return false;
  for (size_t B = 0; B < Col.BonesNames.size(); ++B)
    if (B != Bone && SameTextAscii(Col.BonesNames[B].Name, Parent)) return true;
  return false;
}

// Applies ChangeKey to every key of every root bone track of every morph animation; the undo
// point comes before the first key.
template <class TChangeKey>
void TransformRootMorphKeys(TMorphCols& Cols, TUndoPointOnce& Undo, const TChangeKey& ChangeKey) {
  for (TMorphCol& Col : Cols)
    for (TMorphAnim& Anim : Col.Anims)
      for (size_t B = 0; B < Anim.Bones.size(); ++B) {
        if (MorphBoneHasParent(Col, B)) continue;
        for (TMatrix& M : Anim.Bones[B]) {
          Undo.BeforeChange();
          ChangeKey(M);
        }
      }
}

// The cosines and sines of the angles that are not 0.
struct TAxisTurns {
  bool Turns[3] = {false, false, false};
  float C[3] = {1, 1, 1};
  float S[3] = {0, 0, 0};

  explicit TAxisTurns(const TAffineVector& Angles) {
    for (size_t K = 0; K < 3; ++K) {
      Turns[K] = Angles[K] != 0;
      C[K] = std::cos(Angles[K]);
      S[K] = std::sin(Angles[K]);
    }
  }
  TAffineVector Apply(TAffineVector V, size_t K) const {
    return RotateAboutAxis(V, static_cast<int32_t>(K), C[K], S[K]);
  }
  TAffineVector ApplyAll(TAffineVector V) const {
    for (size_t K = 0; K < 3; ++K)
      if (Turns[K]) V = Apply(V, K);
    return V;
  }
};

// Whether element I of a skeleton frame belongs to a root bone: one without a parent; without
// bone records the first element, which holds the root.
bool IsSkeletonRootElement(const TSkelBones& Bones, size_t I) {
  if (Bones.empty()) return I == 0;
  return I < Bones.size() && Bones[I].Parent == -1;
}

}  // namespace

bool ModelPointsBox(const TMeshAs& Meshes, std::span<const int32_t> Indices, TAffineVector& Min,
                    TAffineVector& Max) {
  bool Any = false;
  for (const int32_t I : Indices) {
    TAffineVector MeshMin, MeshMax;
    if (!MeshBoundingBox(Meshes, I, MeshMin, MeshMax)) continue;
    Min = Any ? MinVector(Min, MeshMin) : MeshMin;
    Max = Any ? MaxVector(Max, MeshMax) : MeshMax;
    Any = true;
  }
  return Any;
}

bool ModelPointsBox(const TMeshAs& Meshes, TAffineVector& Min, TAffineVector& Max) {
  std::vector<int32_t> All(Meshes.size());
  for (size_t I = 0; I < All.size(); ++I) All[I] = static_cast<int32_t>(I);
  return ModelPointsBox(Meshes, All, Min, Max);
}

int64_t ModelPointsCount(const TMeshAs& Meshes) {
  int64_t Count = 0;
  for (const TMeshA& Mesh : Meshes) Count += static_cast<int64_t>(Mesh.Points.size());
  return Count;
}

void ScaleModel(TModelState& Model, const TAffineVector& Centre, const TAffineVector& Factors,
                TUndoPointOnce& Undo) {
  TransformModelPositions(Model.MeshA1, Undo, [&](const TAffineVector& P) {
    return TAffineVector{Centre[0] + (P[0] - Centre[0]) * Factors[0],
                         Centre[1] + (P[1] - Centre[1]) * Factors[1],
                         Centre[2] + (P[2] - Centre[2]) * Factors[2]};
  });
}

void MoveModel(TModelState& Model, const TAffineVector& Offset, TUndoPointOnce& Undo) {
  TransformModelPositions(Model.MeshA1, Undo,
                          [&](const TAffineVector& P) { return VectorAdd(P, Offset); });
  TransformRootMorphKeys(Model.MorphCols, Undo, [&](TMatrix& M) {
    for (size_t K = 0; K < 3; ++K) M[3][K] += Offset[K];
  });
}

void RotateModel(TModelState& Model, const TAffineVector& Pivot, const TAffineVector& Angles,
                 TUndoPointOnce& Undo) {
  const TAxisTurns Turns(Angles);
  TransformModelPositions(Model.MeshA1, Undo, [&](const TAffineVector& P) {
    return VectorAdd(Turns.ApplyAll(VectorSubtract(P, Pivot)), Pivot);
  });
  TransformRootMorphKeys(Model.MorphCols, Undo, [&](TMatrix& M) {
    TAffineVector Position = VectorSubtract(AffineVectorMake(M[3]), Pivot);
    for (size_t K = 0; K < 3; ++K) {
      if (!Turns.Turns[K]) continue;
      for (size_t Row = 0; Row < 3; ++Row)
        M[Row] = VectorMake(VectorNormalize(Turns.Apply(AffineVectorMake(M[Row]), K)), 0);
      Position = Turns.Apply(Position, K);
      M[3][3] = 1;
    }
    M[3] = VectorMake(VectorAdd(Position, Pivot), M[3][3]);
  });
}

TMatrix ChangeAxisMatrix(int32_t Choice) {
  constexpr float QuarterTurn = 1.5707964f;
  const float Angle = Choice % 2 == 0 ? QuarterTurn : -QuarterTurn;
  switch (Choice) {
    case 0:
    case 1:
      return CreateRotationMatrixX(Angle);
    case 2:
    case 3:
      return CreateRotationMatrixY(Angle);
    case 4:
    case 5:
      return CreateRotationMatrixZ(Angle);
    default:
      return IdentityHmgMatrix;
  }
}

void ChangeModelAxis(TModelState& Model, const TMatrix& R, TUndoPointOnce& Undo) {
  TransformModelPositions(Model.MeshA1, Undo,
                          [&](const TAffineVector& P) { return VectorTransform(P, R); });
  for (TSkelAnim& Anim : Model.SkelAnims)
    for (TAniFrames& Frame : Anim.Frames) {
      for (size_t I = 0; I < Frame.size(); ++I) {
        if (!IsSkeletonRootElement(Model.SkelBones, I)) continue;
        Undo.BeforeChange();
        TAniFrame& Key = Frame[I];
        TMatrix M;
        MatrixFromPositionAngles(Key.Position, Key.Rotation, M);
        MatrixToPositionAngles(MatrixMultiply(M, R), &Key.Position, &Key.Rotation);
      }
    }
}

TAffineVector CentreShift(const TAffineVector& Min, const TAffineVector& Max,
                          const TCentreModes& Modes) {
  TAffineVector Middle;
  MidPoint(Min, Max, Middle);
  TAffineVector Shift{0, 0, 0};
  for (size_t K = 0; K < 3; ++K) {
    switch (Modes[K]) {
      case TCentreMode::ByUp:
        Shift[K] = Max[K];
        break;
      case TCentreMode::ByCenter:
        Shift[K] = Middle[K];
        break;
      case TCentreMode::ByDown:
        Shift[K] = Min[K];
        break;
      case TCentreMode::None:
        break;
    }
  }
  return Shift;
}

bool CentreMeshes(TMeshAs& Meshes, std::span<const int32_t> Indices, const TCentreModes& Modes,
                  TUndoPointOnce& Undo) {
  TAffineVector Min, Max;
  if (!ModelPointsBox(Meshes, Indices, Min, Max)) return false;
  const TAffineVector Shift = CentreShift(Min, Max, Modes);
  // The dialog's choice is kept in the history even when it moves nothing.
  Undo.BeforeChange();
  for (const int32_t I : Indices)
    if (ValidIndex(Meshes, I))
      TransformMeshPositions(Meshes[static_cast<size_t>(I)], Undo,
                             [&](const TAffineVector& P) { return VectorSubtract(P, Shift); });
  return true;
}
