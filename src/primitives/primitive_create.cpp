/*
 * Turns a create request into new geometry of the current mesh. Data goes through a scratch mesh:
 * the primitive is built there in its own coordinates, then its points are placed and appended to
 * the model, with point and texture indices shifted past those already present. The target mesh is
 * checked before the build, but the face group is added only after the build gave something, so a
 * failed build needs no rollback. The steps after the copy then bring bone weights, vertex
 * animations and the display in line with the new points.
 */
#include "primitives/primitive_create.h"

#include <algorithm>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "model/change_mask.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "morph/morph_records.h"

namespace {

// Caps the size instead of letting it wrap, so a count or a last index taken from it can't turn
// negative through overflow.
int32_t Count32(size_t N) {
  return static_cast<int32_t>(std::min<size_t>(N, INT32_MAX));
}

// Text and the level-of-detail impostor are built by their own tools, not the generator.
bool BuiltElsewhere(int32_t Type) {
  return Type == static_cast<int32_t>(TPrimType::Text) ||
         Type == static_cast<int32_t>(TPrimType::LOD);
}

}  // namespace

// The scale must come before the rotation, so that it stretches along the primitive's own axes;
// the other way round it would skew a turned box. Without rotation, point (1, 0, 0) with scale (2,
// 1, 1) and position (5, 0, 0) lands at (7, 0, 0).
TAffineVector PlacePrimitivePoint(const TAffineVector& Point, const TPrimPlacement& Placement) {
  TAffineVector V = Point;
  for (size_t A = 0; A < 3; ++A) V[A] *= Placement.Scale[A];
  return VectorAdd(VectorRotate(V, Placement.Rotation), Placement.Position);
}

void ClearPrimScratchMesh(TMeshA& Scratch) {
  Scratch.Points.clear();
  for (TTexturPoints& Layer : Scratch.Textr1) Layer.clear();
  // Guarantees that FaceG[0] exists, which the create command relies on when it looks at the
  // build's triangles.
  Scratch.FaceG.resize(1);
  Scratch.FaceG[0].FgTrig.clear();
}

TPrimCopyCounts CopyPrimitiveIntoMesh(const TMeshA& Scratch, TMeshA& Mesh, int32_t Face,
                                      const TPrimPlacement& Placement, bool SelectPoints,
                                      bool SelectTriangles, bool KeepSelection) {
  TPrimCopyCounts Counts;
  // Taken before the points are appended, because it is the offset for the copied triangles: with
  // 100 points in Mesh, scratch corners 0, 1, 2 become 100, 101, 102.
  const size_t P0 = Mesh.Points.size();
  Mesh.Points.reserve(P0 + Scratch.Points.size());
  for (const TPointA& From : Scratch.Points) {
    TPointA P;
    P.SetPosition(PlacePrimitivePoint(From.Position(), Placement));
    P.Selected = SelectPoints ? 1 : (KeepSelection ? From.Selected : 0);
    P.Bone = 0;
    Mesh.Points.push_back(P);
  }
  Counts.Points = Count32(Scratch.Points.size());

  TTexturPoints& Tex = Mesh.Textr1[0];
  const size_t X0 = Tex.size();
  // Scratch must not be Mesh itself, since a vector can't insert a range of its own elements.
  Tex.insert(Tex.end(), Scratch.Textr1[0].begin(), Scratch.Textr1[0].end());

  // The points and texture points are already appended here, so a bad Face still returns the point
  // count, with zero triangles.
  if (Scratch.FaceG.empty() || Face < 0 || static_cast<size_t>(Face) >= Mesh.FaceG.size())
    return Counts;
  // Triangles index texture points: a mesh that gets triangles has at least one.
  if (!Scratch.FaceG[0].FgTrig.empty() && Tex.empty()) Tex.push_back(TTexturPoint{});
  const int32_t LastPoint = Count32(Mesh.Points.size()) - 1;
  const int32_t LastTex = std::max(Count32(Tex.size()) - 1, 0);
  // A mirroring placement would show the copy's inside: its corners go the other way round.
  const TAffineVector& S = Placement.Scale;
  // The rotation's determinant counts too, so a matrix that mirrors is caught as well as a
  // negative scale. With a plain rotation, scale (-1, 1, 1) gives -1 and mirrors, while (-1, -1,
  // 1) gives +1 and does not; a zero scale leaves the order alone.
  const float Det = S[0] * S[1] * S[2] * MatrixDeterminant(AffineMatrixMake(Placement.Rotation));
  const bool Mirror = Det < 0;
  const auto PointIndex = [&](int32_t I) {
    return ClampInt(static_cast<int32_t>(static_cast<int64_t>(I) + static_cast<int64_t>(P0)), 0,
                    LastPoint);
  };
  const auto TexIndex = [&](int32_t I) {
    return ClampInt(static_cast<int32_t>(static_cast<int64_t>(I) + static_cast<int64_t>(X0)), 0,
                    LastTex);
  };
  std::vector<TTrigA>& To = Mesh.FaceG[static_cast<size_t>(Face)].FgTrig;
  const std::vector<TTrigA>& From = Scratch.FaceG[0].FgTrig;
  To.reserve(To.size() + From.size());
  for (const TTrigA& T : From) {
    TTrigA N;
    // Swapping corners 1 and 2 reverses the winding. The texture indices below use the same C1 and
    // C2, so each texture point stays with its corner.
    const int C1 = Mirror ? 2 : 1, C2 = Mirror ? 1 : 2;
    N.P0 = PointIndex(T.P0);
    N.P1 = PointIndex(T.Corner(C1));
    N.P2 = PointIndex(T.Corner(C2));
    N.TexInd[0][0] = TexIndex(T.TexInd[0][0]);
    N.TexInd[0][1] = TexIndex(T.TexInd[0][C1]);
    N.TexInd[0][2] = TexIndex(T.TexInd[0][C2]);
    N.SmoothGroups = T.SmoothGroups;
    N.Selected = SelectTriangles ? 1 : (KeepSelection ? T.Selected : 0);
    To.push_back(N);
  }
  Counts.Triangles = Count32(From.size());
  return Counts;
}

// The order matters: the proxy test indexes MeshA1 with MeshCur, which the range check before it
// makes valid.
bool PrimitiveTargetMeshGuards(TMsEdit& Ed) {
  TEditorHost& Host = Ed.Host();
  TModelState& Model = Ed.Model();
  if (Model.MeshA1.empty()) {
    Host.ShowMessage("Error ! There is no mesh.\nTry: File->New model");
    return false;
  }
  if (!Ed.TestEnter(true, false) || Model.MeshCur < 0 ||
      static_cast<size_t>(Model.MeshCur) >= Model.MeshA1.size()) {
    Host.ShowMessage("Error ! Mesh is not selected.\nTry: Model->Mesh->Select one");
    return false;
  }
  if (Model.MeshA1[static_cast<size_t>(Model.MeshCur)].MeshType == mtProxy) {
    Host.ShowMessage("Error ! Selected mesh is proxy. Select or create another mesh.");
    return false;
  }
  return true;
}

// Call this only after PrimitiveTargetMeshGuards has passed, as MeshCur is used here unchecked.
// FaceCur is tested against the mesh's groups at the end, whichever way it was set.
bool PrimitiveTargetFaceGroup(TMsEdit& Ed, bool NewFaceGroup, const std::string& Name, bool Undo) {
  TModelState& Model = Ed.Model();
  if (NewFaceGroup) {
    Ed.InsertGroupMain(Name, false, Undo);
    if (!Ed.TestEnter(true, true)) {
      Model.FaceCur = 0;
      Ed.ClickOnGroups();
    }
  }
  return Model.FaceCur >= 0 && static_cast<size_t>(Model.FaceCur) <
                                   Model.MeshA1[static_cast<size_t>(Model.MeshCur)].FaceG.size();
}

// CutWithPrimitive ends with this too, so a change here affects both commands. It expects the
// points to be in the mesh already, because the weights and animations are fitted to them.
void FinishPrimitiveCopy(TMsEdit& Ed, const TPrimCopyCounts& Added, const std::string& Suffix) {
  TModelState& Model = Ed.Model();
  TMsEdit::FitBoneWeightsOfMesh(Model.MeshA1, Model.MeshCur);
  CheckMeshVertexAnims(Model.MeshA1, Model.MorphCols);
  Ed.SyncronizeMeshToPoints(Model.MeshCur);
  Ed.Host().StatusText(3, "Added points: " + std::to_string(Added.Points) + "  Added trianlges " +
                              std::to_string(Added.Triangles) + Suffix);
  Ed.UpdateAll();
  Ed.Doc().Mark(TChanges(TChange::Points) | TChange::Triangles | TChange::TexturePoints |
                TChange::RebuildCurrent | TChange::RedrawTriangles);
}

bool CreateBuiltinPrimitive(const TPrimCreateRequest& Request, TMsEdit& Ed,
                            TVexmoElements& Elements, TMeshA& Scratch,
                            TPrimScratchBuilder* Builder) {
  TEditorHost& Host = Ed.Host();
  TModelState& Model = Ed.Model();
  if (Request.Type < 0 || Request.Type >= PrimitiveTypeCount) return false;
  if (!PrimitiveTargetMeshGuards(Ed)) return false;
  if (BuiltElsewhere(Request.Type) && Builder == nullptr) {
    Host.Beep();
    Host.StatusText(
        3, std::string(PrimitiveTypeName(Request.Type)) + " is not available in this version.");
    return false;
  }
  if (!Request.NewFaceGroup && !Ed.TestEnter(true, true)) {
    Host.ShowMessage("Error ! Facegroup is not selected.");
    return false;
  }

  // Built first into the scratch mesh: a refused build leaves the model as it was. The
  // builder's undo point stands for the command unless a new face group brings its own.
  ClearPrimScratchMesh(Scratch);
  const bool KeptRecordUndo = Elements.RecordUndo;
  if (Request.NewFaceGroup) Elements.RecordUndo = false;
  bool Built = false;
  try {
    // A given builder replaces the dispatcher whatever the type is, not just for text.
    if (Builder != nullptr) {
      Elements.SetTarget(Scratch, 0);
      Built = Builder->Build(Elements);
    } else {
      Built = Elements.BuildPrimitive(Request.Type, Scratch, 0, Request.Params, false, Request.YUp);
    }
  } catch (...) {
    // Elements belongs to the caller and outlives this call, so its flag is put back on the
    // failing path too; otherwise later builds would run with RecordUndo still off.
    Elements.RecordUndo = KeptRecordUndo;
    ClearPrimScratchMesh(Scratch);
    throw;
  }
  Elements.RecordUndo = KeptRecordUndo;
  // A build that added nothing (a refusal of the builder, a spring of no turns, a geosphere
  // without its data) leaves no empty face group and no undo step behind.
  if (!Built || (Scratch.Points.empty() && Scratch.FaceG[0].FgTrig.empty())) {
    ClearPrimScratchMesh(Scratch);
    return false;
  }

  if (!PrimitiveTargetFaceGroup(Ed, Request.NewFaceGroup, Request.FaceGroupName, true)) {
    ClearPrimScratchMesh(Scratch);
    return false;
  }
  // The mesh and FaceCur are looked up only now, because the face group step above can change
  // FaceCur.
  TMeshA& Mesh = Model.MeshA1[static_cast<size_t>(Model.MeshCur)];
  const TPrimCopyCounts Added =
      CopyPrimitiveIntoMesh(Scratch, Mesh, Model.FaceCur, Request.Placement, Request.SelectPoints,
                            Request.SelectTriangles);
  ClearPrimScratchMesh(Scratch);
  FinishPrimitiveCopy(Ed, Added);
  return true;
}
