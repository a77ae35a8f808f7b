/*
 * Moves, rotates and scales a set of texture coordinates in one layer, and turns the distance
 * between two points into scale factors. The set holds the selected coordinates that selected
 * triangles of a face group name. Coordinates also used elsewhere can be split off first, so that
 * a change stays with the moving triangles. Splitting redirects corners to new coordinates, so the
 * set has to be collected after it, not before. The transforms write in place and report whether a
 * value changed.
 */
#include "texture/tx_drag.h"

#include <algorithm>
#include <cmath>

namespace {

TTexturPoints* LayerOf(TMeshA& Mesh, int32_t Layer) {
  if (Layer != 0 && Layer != 1) return nullptr;
  return &Mesh.Textr1[static_cast<size_t>(Layer)];
}

bool InRange(int32_t Index, size_t Count) {
  return Index >= 0 && static_cast<size_t>(Index) < Count;
}

// The middle of the set's bounding box in (U, V).
void SetMiddle(const TTexturPoints& Points, const std::vector<int32_t>& Set, double& CU,
               double& CV) {
  // Set must not be empty and its indices must lie inside the layer; neither is checked here.
  float MinU = Points[static_cast<size_t>(Set[0])].U, MaxU = MinU;
  float MinV = Points[static_cast<size_t>(Set[0])].V, MaxV = MinV;
  for (const int32_t I : Set) {
    // Copies: std::min and std::max take references, and the packed fields may lie misaligned.
    const float U = Points[static_cast<size_t>(I)].U, V = Points[static_cast<size_t>(I)].V;
    MinU = std::min(MinU, U);
    MaxU = std::max(MaxU, U);
    MinV = std::min(MinV, V);
    MaxV = std::max(MaxV, V);
  }
  // This is the middle of the extremes, not the average: U values 0, 0 and 1 give 0.5.
  CU = (static_cast<double>(MinU) + MaxU) / 2;
  CV = (static_cast<double>(MinV) + MaxV) / 2;
}

}  // namespace

std::vector<int32_t> TxMovingSet(const TMeshA& Mesh, int32_t FaceGroup, int32_t Layer) {
  std::vector<int32_t> Set;
  if (FaceGroup < 0 || static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size() ||
      (Layer != 0 && Layer != 1))
    return Set;
  const TTexturPoints& Points = Mesh.Textr1[static_cast<size_t>(Layer)];
  // Marks make each coordinate appear once in the set; a duplicate would be moved twice by an
  // offset.
  std::vector<bool> In(Points.size(), false);
  for (const TTrigA& T : Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig) {
    if (!T.IsSelected()) continue;
    for (const int32_t I : T.TexCorners(Layer))
      if (InRange(I, Points.size()) && Points[static_cast<size_t>(I)].IsSelected())
        In[static_cast<size_t>(I)] = true;
  }
  for (size_t I = 0; I < In.size(); ++I)
    if (In[I]) Set.push_back(static_cast<int32_t>(I));
  return Set;
}

// Gives the moving triangles their own copy of each shared coordinate. With 5 coordinates, if
// number 2 is selected and named by a selected triangle of the group and by another triangle, the
// copy becomes number 5; the selected triangle now names 5 and the other keeps 2. False means
// nothing was shared and nothing changed.
bool SplitSharedTxCoords(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer) {
  TTexturPoints* Points = LayerOf(Mesh, Layer);
  if (Points == nullptr || FaceGroup < 0 || static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size())
    return false;
  const size_t Count = Points->size();
  // Bit 1: used by the moving triangles with the coordinate selected; bit 2: used otherwise.
  std::vector<uint8_t> Use(Count, 0);
  for (size_t G = 0; G < Mesh.FaceG.size(); ++G) {
    for (const TTrigA& T : Mesh.FaceG[G].FgTrig) {
      const bool OwnTriangle = G == static_cast<size_t>(FaceGroup) && T.IsSelected();
      for (const int32_t I : T.TexCorners(Layer)) {
        // A layer-1 corner without a coordinate (-1) or a stale index marks nothing.
        if (!InRange(I, Count)) continue;
        const bool Moves = OwnTriangle && (*Points)[static_cast<size_t>(I)].IsSelected();
        // An unselected coordinate can only get bit 2, so a value of 3 implies that it is
        // selected.
        Use[static_cast<size_t>(I)] |= Moves ? 1 : 2;
      }
    }
  }
  size_t Copies = 0;
  for (const uint8_t U : Use) Copies += U == 3;
  if (Copies == 0) return false;
  std::vector<int32_t> New(Count, -1);
  // Makes room for all copies at once, so the loop below does not reallocate.
  Points->reserve(Count + Copies);
  for (size_t I = 0; I < Count; ++I) {
    if (Use[I] != 3) continue;
    const TTexturPoint P = (*Points)[I];
    Points->push_back({P.U, P.V, 0});
    New[I] = static_cast<int32_t>(Points->size() - 1);
  }
  for (TTrigA& T : Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig) {
    if (!T.IsSelected()) continue;
    for (int C = 0; C < 3; ++C) {
      int32_t I = T.TexInd[Layer][C];
      // The bound is the old Count, which is also the length of New, not the grown layer.
      if (!InRange(I, Count) || New[static_cast<size_t>(I)] < 0) continue;
      // Still the original: only selected coordinates were copied.
      if (!(*Points)[static_cast<size_t>(I)].IsSelected()) continue;
      I = New[static_cast<size_t>(I)];
      T.TexInd[Layer][C] = I;
      (*Points)[static_cast<size_t>(I)].Selected = 1;
    }
  }
  // The originals are deselected only after all corners are redirected; doing it earlier would
  // make the selection test above skip them. The selection thus passes to the copies.
  for (size_t I = 0; I < Count; ++I)
    if (New[I] >= 0) (*Points)[I].Selected = 0;
  return true;
}

bool MoveTxCoordSet(TMeshA& Mesh, int32_t Layer, const std::vector<int32_t>& Set, float DU,
                    float DV, int32_t Mode, int32_t LockCode) {
  TTexturPoints* Points = LayerOf(Mesh, Layer);
  if (Points == nullptr) return false;
  bool MoveU = true, MoveV = true;
  // Locks apply only to a negative Mode. Modes 0 and 1 set U or V to the given value outright, and
  // any other Mode adds both offsets.
  if (Mode < 0) {
    switch (LockCode) {
      case 1:
      case 5:
        MoveU = false;
        break;
      case 2:
      case 6:
        MoveV = false;
        break;
      case 4:
      case 7:
        // Both texture axes locked: nothing moves, as with the scale.
        return false;
      default:
        break;
    }
  }
  bool Changed = false;
  for (const int32_t I : Set) {
    if (!InRange(I, Points->size())) continue;
    TTexturPoint& P = (*Points)[static_cast<size_t>(I)];
    const TTexturPoint Before = P;
    if (Mode == 0) {
      P.U = DU;
    } else if (Mode == 1) {
      P.V = DV;
    } else {
      if (MoveU) P.U += DU;
      if (MoveV) P.V += DV;
    }
    // Compares the stored floats, so an offset too small to alter them does not count as a change.
    Changed = Changed || P.U != Before.U || P.V != Before.V;
  }
  return Changed;
}

bool RotateTxCoordSet(TMeshA& Mesh, int32_t Layer, const std::vector<int32_t>& Set, double Angle) {
  TTexturPoints* Points = LayerOf(Mesh, Layer);
  if (Points == nullptr || Set.empty()) return false;
  double CU, CV;
  SetMiddle(*Points, Set, CU, CV);
  const double C = std::cos(Angle), S = std::sin(Angle);
  bool Changed = false;
  for (const int32_t I : Set) {
    TTexturPoint& P = (*Points)[static_cast<size_t>(I)];
    const double X = P.U - CU, Y = P.V - CV;
    // A positive angle turns +U towards -V: at a quarter turn the offset (1, 0) becomes (0, -1).
    // Both results are computed before either is stored, so that they can be compared with the old
    // values.
    const auto U = static_cast<float>(CU + X * C + Y * S);
    const auto V = static_cast<float>(CV + Y * C - X * S);
    Changed = Changed || U != P.U || V != P.V;
    P.U = U;
    P.V = V;
  }
  return Changed;
}

bool ScaleTxCoordSet(TMeshA& Mesh, int32_t Layer, const std::vector<int32_t>& Set, double KX,
                     double KY, bool LockX, bool LockY) {
  TTexturPoints* Points = LayerOf(Mesh, Layer);
  if (Points == nullptr || Set.empty()) return false;
  double CU, CV;
  SetMiddle(*Points, Set, CU, CV);
  bool Changed = false;
  for (const int32_t I : Set) {
    TTexturPoint& P = (*Points)[static_cast<size_t>(I)];
    const TTexturPoint Before = P;
    // The middle stays fixed: for U from 0.2 to 0.6 and KX 2, the range becomes 0.0 to 0.8.
    if (!LockX) P.U = static_cast<float>(CU + (P.U - CU) * KX);
    if (!LockY) P.V = static_cast<float>(CV + (P.V - CV) * KY);
    Changed = Changed || P.U != Before.U || P.V != Before.V;
  }
  return Changed;
}

double TxScaleBase(float F) {
  static constexpr double Bases[5] = {1.0218972, 1.0108893, 1.0054299, 1.0027113, 1.0013547};
  // Only exact whole values from 0 to 4 match; 2.5 or 7 gets the final base. Each base is about
  // the square root of the one before, so each step needs twice the distance for the same factor.
  for (int32_t I = 0; I < 5; ++I)
    if (F == static_cast<float>(I)) return Bases[I];
  return 1.0006771;
}

void TxScaleFactors(TPoint Previous, TPoint Current, float F, double& KX, double& KY) {
  const double DX = static_cast<double>(Current.X) - Previous.X;
  const double DY = static_cast<double>(Current.Y) - Previous.Y;
  if (F >= 0) {
    const double G = TxScaleBase(F);
    // The factor grows exponentially, so equal distances multiply equally and opposite ones
    // cancel: at F 0, a DX of 32 gives about 2 and -32 about 0.5. DY is negated, so a falling Y
    // enlarges.
    KX = std::pow(G, DX);
    KY = std::pow(G, -DY);
  } else {
    // A negative F scales linearly with distance, and DY keeps its sign: F -0.5 with DX 4 gives 2.
    KX = std::fabs(static_cast<double>(F)) * DX;
    KY = std::fabs(static_cast<double>(F)) * DY;
  }
}
