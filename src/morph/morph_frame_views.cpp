/*
 * Turns a selection into marker positions, bone matrices and colliders, and writes edits back in
 * place. The lookups return pointers into the collections or meshes, or null when the selection
 * does not fit, and the edit routines build on them. Bone positions are stored relative to the
 * parent bone, so showing a path applies the parent's matrix and moving a key applies its inverse.
 * Both need the parent indices resolved first, which can clear parent names, so even building a
 * view may change the collections.
 */
#include "morph/morph_frame_views.h"

#include <cmath>

#include "engine/checked_index.h"
#include "engine/vector_geometry.h"
#include "morph/morph_records.h"

namespace {

// Checks nothing: a negative index would become a huge one, so the index has to be validated
// before it comes here.
size_t At(int32_t Index) {
  return static_cast<size_t>(Index);
}

// The animation of a non-proxy collection; null when either index does not fit.
TMorphAnim* SelectedAnim(TMorphCols& Cols, const TMorphViewSel& S) {
  if (!ValidIndex(Cols, S.Col)) return nullptr;
  TMorphCol& C = Cols[At(S.Col)];
  if (C.IsProxy || !ValidIndex(C.Anims, S.Anim)) return nullptr;
  return &C.Anims[At(S.Anim)];
}

bool IsBoneNode(int32_t Node) {
  return Node >= 0 && Node < kMorphMeshNodeBase;
}

// The positions of a member mesh's frame, or null.
const TMFrame* MeshFrame(const TMeshAs& Meshes, const TMorphCols& Cols, int32_t Mesh, int32_t Anim,
                         int32_t Frame) {
  if (!ValidIndex(Meshes, Mesh)) return nullptr;
  const TMeshA& M = Meshes[At(Mesh)];
  // The name must resolve to some collection; callers that care which one compare it themselves.
  if (!M.VertexAnim || IndexOfMorphCol(Cols, M.MorphName) < 0) return nullptr;
  if (!ValidIndex(M.MAnims, Anim) || !ValidIndex(M.MAnims[At(Anim)], Frame)) return nullptr;
  return &M.MAnims[At(Anim)][At(Frame)];
}

// Makes the flags run parallel to the shown positions, so that Sel[i] can be read for each
// position i.
void FitSelection(TMorphSel& Sel, size_t N) {
  Sel.resize(N, false);
}

}  // namespace

// Node picks one of three views: below 0 the visible members together, from kMorphMeshNodeBase up
// one mesh's frame, in between a bone's path. An early return hands back V still empty, with Sel
// cleared so that no flag outlives the points it belonged to.
TMorphPointsView UpdateMorphPointsView(const TMeshAs& Meshes, TMorphCols& Cols, TMorphSel& Sel,
                                       const TMorphViewSel& S, const TPointMarkerColors& Colours) {
  TMorphPointsView V;
  if (S.Node < 0) {
    Sel.clear();
    if (SelectedAnim(Cols, S) == nullptr) return V;
    for (size_t m = 0; m < Meshes.size(); ++m) {
      const TMeshA& M = Meshes[m];
      if (!M.Visible || IndexOfMorphCol(Cols, M.MorphName) != S.Col) continue;
      const TMFrame* Frame = MeshFrame(Meshes, Cols, static_cast<int32_t>(m), S.Anim, S.Frame);
      if (Frame != nullptr) V.Positions.insert(V.Positions.end(), Frame->begin(), Frame->end());
    }
    V.Colors.assign(V.Positions.size(), Colours.Plain);
    V.AllMembers = !V.Positions.empty();
    return V;
  }
  if (S.Node >= kMorphMeshNodeBase) {
    const TMFrame* Frame = MeshFrame(Meshes, Cols, S.Node - kMorphMeshNodeBase, S.Anim, S.Frame);
    if (Frame == nullptr) {
      Sel.clear();
      return V;
    }
    FitSelection(Sel, Frame->size());
    V.Positions = *Frame;
    V.Colors.assign(Frame->size(), Colours.Plain);
    for (size_t i = 0; i < Sel.size(); ++i) {
      if (!Sel[i]) continue;
      V.Colors[i] = Colours.Selected;
      // Tested before the count goes up, so the first selected entry alone sets the position.
      if (V.SelectedCount == 0) V.FirstSelected = V.Positions[i];
      ++V.SelectedCount;
    }
    V.ShowVertexEdit = V.SelectedCount == 1;
    return V;
  }
  TMorphAnim* A =
      IsBoneNode(S.Node) && ValidIndex(Cols, S.Col) && ValidIndex(Cols[At(S.Col)].Anims, S.Anim)
          ? &Cols[At(S.Col)].Anims[At(S.Anim)]
          : nullptr;
  if (A == nullptr || S.Node >= Cols[At(S.Col)].BonesCount || !ValidIndex(A->Bones, S.Node)) {
    Sel.clear();
    return V;
  }
  const TMorphBone& Track = A->Bones[At(S.Node)];
  FitSelection(Sel, Track.size());
  // GetMorphBoneParentMatrix follows ParentIndex, which may be stale after renames or swaps.
  // Resolving touches BonesNames and not the tracks, so the Track reference stays good.
  ResolveMorphBoneParents(Cols, S.Col);
  V.BonePath = true;
  V.Positions.reserve(Track.size());
  for (size_t i = 0; i < Track.size(); ++i) {
    // The parent moves too, so its matrix is taken anew for each frame i of the path.
    const TMatrix P =
        GetMorphBoneParentMatrix(Cols, S.Col, S.Anim, static_cast<int32_t>(i), S.Node);
    // Row 3 is the key's translation in the parent's space. Under an unrotated, unscaled parent at
    // (0, 2, 0), a key at (1, 0, 0) is shown at (1, 2, 0).
    V.Positions.push_back(VectorTransform(AffineVectorMake(Track[i][3]), P));
    V.Colors.push_back(Sel[i] ? Colours.Selected : Colours.Plain);
    if (!Sel[i]) continue;
    if (V.SelectedCount == 0) V.FirstSelected = V.Positions.back();
    ++V.SelectedCount;
  }
  return V;
}

bool SetMorphBoneKeyPosition(TMorphCols& Cols, const TMorphViewSel& S, int32_t Frame,
                             const TAffineVector& World) {
  TMorphViewSel K = S;
  K.Frame = Frame;
  // Looked up with the caller's Frame in place of S.Frame, since the dragged key need not be in
  // the shown frame.
  TMatrix* L = MorphBoneFrameMatrix(Cols, K);
  if (L == nullptr) return false;
  ResolveMorphBoneParents(Cols, S.Col);
  const TMatrix P = GetMorphBoneParentMatrix(Cols, S.Col, S.Anim, Frame, S.Node);
  // The reverse of the path view: with an unrotated, unscaled parent at (0, 2, 0), World (1, 5, 0)
  // is stored as (1, 3, 0). The axis rows stay as they are, so rotation and scale survive the
  // move.
  const TAffineVector Local = VectorTransform(World, MatrixInvert(P));
  (*L)[3] = {Local[0], Local[1], Local[2], 1};
  return true;
}

TMatrix* MorphBoneFrameMatrix(TMorphCols& Cols, const TMorphViewSel& S) {
  TMorphAnim* A = SelectedAnim(Cols, S);
  // The frame is tested against FramesCount here and against the track's length below, because the
  // two can differ until CheckMorphColBones has run.
  if (A == nullptr || !IsBoneNode(S.Node) || S.Node >= Cols[At(S.Col)].BonesCount ||
      !ValidIndex(A->Bones, S.Node) || S.Frame < 0 || S.Frame >= A->FramesCount)
    return nullptr;
  TMorphBone& Track = A->Bones[At(S.Node)];
  return ValidIndex(Track, S.Frame) ? &Track[At(S.Frame)] : nullptr;
}

TMorphBoneEdits MorphBoneEditsOf(const TMatrix& L) {
  TMorphBoneEdits E;
  E.Position = AffineVectorMake(L[3]);
  // A length has no sign, so a mirrored axis also reads as a positive scale; a row (0, 2, 0) gives
  // 2.
  for (size_t k = 0; k < 3; ++k) E.Scale[k] = VectorLength(AffineVectorMake(L[k]));
  return E;
}

// Undoes MorphBoneEditsOf as long as the axis rows of Rotation have length 1: a row (0, 1, 0) with
// scale 2 becomes (0, 2, 0). Rows that already carry a scale would be scaled twice.
TMatrix MorphBoneMatrixFromEdits(const TMatrix& Rotation, const TMorphBoneEdits& Edits) {
  TMatrix L = Rotation;
  for (size_t k = 0; k < 3; ++k)
    for (float& v : L[k]) v *= Edits.Scale[k];
  L[3] = {Edits.Position[0], Edits.Position[1], Edits.Position[2], 1};
  return L;
}

bool ShowMorphBoneMatrix(TMorphCols& Cols, const TMorphViewSel& S, TMatrix& World, TMatrix& Local) {
  World = IdentityHmgMatrix;
  Local = IdentityHmgMatrix;
  const TMatrix* L = MorphBoneFrameMatrix(Cols, S);
  if (L == nullptr) return false;
  Local = *L;
  TMorphCol& C = Cols[At(S.Col)];
  // Clears parent names but leaves the tracks alone. The walk below follows those names, not
  // ParentIndex, so no resolving is needed in between.
  BreakMorphBoneCycles(C);
  World = MorphBoneWorldMatrixByName(Cols, C.BonesNames[At(S.Node)].Name, S.Col, S.Anim, S.Frame);
  return true;
}

bool ApplyMorphBoneEdits(TMorphCols& Cols, const TMorphViewSel& S, const TMatrix& L,
                         const std::function<void()>& BeforeChange) {
  TMatrix* Stored = MorphBoneFrameMatrix(Cols, S);
  if (Stored == nullptr) return false;
  // An exact comparison: the smallest difference in a component counts as a change and calls
  // BeforeChange.
  if (*Stored == L) return true;
  if (BeforeChange) BeforeChange();
  // The undo point may have copied the collections: look the matrix up again.
  Stored = MorphBoneFrameMatrix(Cols, S);
  *Stored = L;
  return true;
}

TMorphColl* MorphFrameCollider(TMorphCols& Cols, const TMorphViewSel& S) {
  TMorphAnim* A = SelectedAnim(Cols, S);
  if (A == nullptr || S.Frame < 0 || S.Frame >= A->FramesCount ||
      !ValidIndex(A->Colliders, S.Frame))
    return nullptr;
  return &A->Colliders[At(S.Frame)];
}

void MorphColliderBox(const TMorphColl& K, TAffineVector& Size, TAffineVector& Centre) {
  for (size_t k = 0; k < 3; ++k) {
    // With BoxMin 1, BoxMax 5 and Position 10 on one axis, Mid is 3, the size 4 and the centre 13.
    const float Mid = (K.BoxMin[k] + K.BoxMax[k]) / 2;
    Size[k] = 2 * (Mid - K.BoxMin[k]);
    Centre[k] = Mid + K.Position[k];
  }
}

bool ApplyMorphFrameCollider(TMorphCols& Cols, const TMorphViewSel& S, const TMorphColl& K,
                             const std::string& ColliderName,
                             const std::function<void()>& BeforeChange) {
  const TMorphColl* Stored = MorphFrameCollider(Cols, S);
  if (Stored == nullptr) return false;
  const auto Same = [](const TMorphColl& A, const TMorphColl& B) {
    return A.BoxMin == B.BoxMin && A.BoxMax == B.BoxMax && A.Position == B.Position &&
           A.Radius == B.Radius;
  };
  // The collider belongs to one frame but the name to the whole collection, so a new name alone is
  // a change too, and it applies to the other frames as well.
  if (Same(*Stored, K) && Cols[At(S.Col)].ColliderName == ColliderName) return true;
  if (BeforeChange) BeforeChange();
  *MorphFrameCollider(Cols, S) = K;
  Cols[At(S.Col)].ColliderName = ColliderName;
  return true;
}

bool SetSelMorphVertexPos(TMeshAs& Meshes, const TMorphCols& Cols, const TMorphSel& Sel,
                          const TMorphViewSel& S, const TAffineVector& P,
                          const std::function<void()>& BeforeChange) {
  if (!ValidIndex(Cols, S.Col)) return false;
  const TMorphCol& C = Cols[At(S.Col)];
  if (C.IsProxy || !ValidIndex(C.Anims, S.Anim) || S.Frame < 0 ||
      S.Frame >= C.Anims[At(S.Anim)].FramesCount || S.Node < kMorphMeshNodeBase)
    return false;
  const int32_t Mesh = S.Node - kMorphMeshNodeBase;
  const TMFrame* Frame = MeshFrame(Meshes, Cols, Mesh, S.Anim, S.Frame);
  if (Frame == nullptr) return false;
  // One keeps the index of the first selected flag while Selected counts on, so that several
  // selected vertices are told apart from one.
  int32_t One = -1, Selected = 0;
  for (size_t i = 0; i < Sel.size(); ++i) {
    if (!Sel[i]) continue;
    if (++Selected == 1) One = static_cast<int32_t>(i);
  }
  // Sel may be longer than this frame, so the index found in it is checked against the frame.
  if (Selected != 1 || !ValidIndex(*Frame, One)) return false;
  if ((*Frame)[At(One)] == P) return true;
  if (BeforeChange) BeforeChange();
  // Reached again through Meshes, since BeforeChange may have replaced the storage that Frame
  // points into.
  Meshes[At(Mesh)].MAnims[At(S.Anim)][At(S.Frame)][At(One)] = P;
  return true;
}
