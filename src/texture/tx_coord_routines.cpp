/*
 * Edits and queries the two texture-coordinate layers of a mesh and the triangle corners that
 * index into them. Deletion by flags is the core: the single-coordinate and unused-coordinate
 * variants build a flag vector and pass it on. Joining takes two calls: a map is built from the
 * coordinates alone, then applied to the corners. Joined coordinates stay in the layer, so
 * deleting the unused ones is a separate, later step. Rectangle selection starts from the
 * coordinates that selected triangles name.
 */
#include "texture/tx_coord_routines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "texture/texture_view_display.h"

namespace {

// Guards the direct indexing of Textr1 and TexInd by Layer, so it has to run before either is
// touched.
bool LayerOk(const TMeshA& Mesh, int32_t Layer) {
  return Mesh.MeshType != mtProxy && (Layer == 0 || Layer == 1);
}

// The result is const, so the routines that write use it only as a check and then index FaceG
// again.
const TFaceA* Group(const TMeshA& Mesh, int32_t FaceGroup) {
  if (Mesh.MeshType == mtProxy || FaceGroup < 0 ||
      static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size())
    return nullptr;
  return &Mesh.FaceG[static_cast<size_t>(FaceGroup)];
}

// Marks of the coordinates of the layer that some corner names.
std::vector<uint8_t> UsedMarks(const TMeshA& Mesh, int32_t Layer) {
  const size_t n = Mesh.Textr1[static_cast<size_t>(Layer)].size();
  std::vector<uint8_t> Used(n, 0);
  for (const TFaceA& g : Mesh.FaceG)
    for (const TTrigA& t : g.FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t i = t.TexInd[Layer][c];
        // A corner may hold -1 or an index past the layer; neither marks anything.
        if (i >= 0 && static_cast<size_t>(i) < n) Used[static_cast<size_t>(i)] = 1;
      }
  return Used;
}

}  // namespace

int32_t CountSelectedTriangles(const TMeshA& Mesh, int32_t FaceGroup) {
  const TFaceA* g = Group(Mesh, FaceGroup);
  if (!g) return 0;
  return static_cast<int32_t>(std::count_if(g->FgTrig.begin(), g->FgTrig.end(),
                                            [](const TTrigA& t) { return t.IsSelected(); }));
}

int32_t CountUnusedTxCoords(const TMeshA& Mesh, int32_t Layer) {
  if (!LayerOk(Mesh, Layer)) return 0;
  const std::vector<uint8_t> Used = UsedMarks(Mesh, Layer);
  return static_cast<int32_t>(std::count(Used.begin(), Used.end(), uint8_t{0}));
}

bool DeleteUnusedMeshTxCoords(TMeshA& Mesh, int32_t Layer) {
  if (!LayerOk(Mesh, Layer)) return false;
  std::vector<uint8_t> Delete = UsedMarks(Mesh, Layer);
  // Turns "used" into "keep" and "unused" into "delete", the meaning DeleteMeshTxCoords expects.
  for (uint8_t& d : Delete) d = d ? 0 : 1;
  return DeleteMeshTxCoords(Mesh, Layer, Delete) > 0;
}

void DeleteMeshTxCoord(TMeshA& Mesh, int32_t Index, int32_t Layer) {
  if (!LayerOk(Mesh, Layer)) return;
  const size_t n = Mesh.Textr1[static_cast<size_t>(Layer)].size();
  if (n == 0) return;
  std::vector<uint8_t> Delete(n, 0);
  // Clamping is done in 64 bits: in a layer of 4, Index -5 deletes coordinate 0 and Index 9
  // deletes coordinate 3.
  Delete[static_cast<size_t>(std::clamp<int64_t>(Index, 0, static_cast<int64_t>(n) - 1))] = 1;
  DeleteMeshTxCoords(Mesh, Layer, Delete);
}

int32_t DeleteMeshTxCoords(TMeshA& Mesh, int32_t Layer, const std::vector<uint8_t>& Delete) {
  if (!LayerOk(Mesh, Layer)) return 0;
  TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(Layer)];
  const size_t n = Tx.size();
  // NewIndex[i]: i's index after the deletions, or -1 for a deleted one; Before[i]: the deleted
  // coordinates before i (for indices past the layer, which move down by all of them).
  std::vector<int32_t> NewIndex(n);
  int32_t Kept = 0;
  // With flags 0,1,0,1,0 the new indices are 0,-1,1,-1,2 and Kept ends at 3. A Delete vector
  // shorter than the layer keeps the remaining coordinates.
  for (size_t i = 0; i < n; ++i) NewIndex[i] = i < Delete.size() && Delete[i] ? -1 : Kept++;
  const int32_t Deleted = static_cast<int32_t>(n) - Kept;
  if (Deleted == 0) return 0;
  // If every coordinate goes, layer-0 corners still hold 0 although the layer is then empty.
  const int32_t Gone = Layer == 0 ? 0 : -1;
  for (TFaceA& g : Mesh.FaceG)
    for (TTrigA& t : g.FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t i = t.TexInd[Layer][c];
        if (i < 0) continue;
        if (static_cast<size_t>(i) < n) {
          const int32_t m = NewIndex[static_cast<size_t>(i)];
          t.TexInd[Layer][c] = m < 0 ? Gone : m;
        } else {
          // An index past the layer stays past it by the same distance: with 5 coordinates and 2
          // deleted, 7 becomes 5 while the size drops to 3.
          t.TexInd[Layer][c] = i - Deleted;
        }
      }
  // Compacts in place: w never overtakes i, so no coordinate is overwritten before it is read, and
  // the order matches NewIndex.
  size_t w = 0;
  for (size_t i = 0; i < n; ++i)
    if (NewIndex[i] >= 0) Tx[w++] = Tx[i];
  Tx.resize(w);
  return Deleted;
}

void ClearBadTx2Indices(TMeshA& Mesh, int32_t FaceGroup) {
  if (!Group(Mesh, FaceGroup)) return;
  // An empty layer 1 makes n zero, which sets every corner of the group to -1.
  const int64_t n = static_cast<int64_t>(Mesh.Textr1[1].size());
  for (TTrigA& t : Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig)
    for (int c = 0; c < 3; ++c)
      if (t.TexInd[1][c] < 0 || t.TexInd[1][c] >= n) t.TexInd[1][c] = -1;
}

void SaveTrigSelection(const TMeshA& Mesh, int32_t FaceGroup, std::vector<bool>& Flags) {
  const TFaceA* g = Group(Mesh, FaceGroup);
  if (!g) return;
  // Flags is never resized, so the caller sizes it beforehand; entries past the last triangle keep
  // their old values.
  const size_t n = std::min(Flags.size(), g->FgTrig.size());
  for (size_t i = 0; i < n; ++i) Flags[i] = g->FgTrig[i].IsSelected();
}

// Flags are matched to triangles by position, so the triangles must keep their order since the
// save. Those past the end of Flags keep their state.
void RestoreTrigSelection(TMeshA& Mesh, int32_t FaceGroup, const std::vector<bool>& Flags) {
  if (!Group(Mesh, FaceGroup)) return;
  auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  const size_t n = std::min(Flags.size(), Trigs.size());
  for (size_t i = 0; i < n; ++i) Trigs[i].Selected = Flags[i] ? 1 : 0;
}

bool EnsureOneTexCoord(TMeshA& Mesh, bool OnlyWithTriangles) {
  if (Mesh.MeshType != mtProxy && !Mesh.Textr1[0].empty()) return true;
  if (OnlyWithTriangles && std::none_of(Mesh.FaceG.begin(), Mesh.FaceG.end(),
                                        [](const TFaceA& g) { return !g.FgTrig.empty(); }))
    return false;
  Mesh.Textr1[0].assign(1, TTexturPoint{});
  // False therefore covers two outcomes: nothing done for lack of triangles, or a layer freshly
  // set to one coordinate.
  return false;
}

std::vector<int32_t> SelectedTrianglesTxCoords(const TMeshA& Mesh, int32_t FaceGroup,
                                               int32_t Layer) {
  std::vector<int32_t> Out;
  const TFaceA* g = Group(Mesh, FaceGroup);
  if (!g || !LayerOk(Mesh, Layer)) return Out;
  const size_t n = Mesh.Textr1[static_cast<size_t>(Layer)].size();
  // Marking first and listing afterwards gives ascending indices without duplicates, even when
  // several triangles share a coordinate.
  std::vector<uint8_t> Named(n, 0);
  for (const TTrigA& t : g->FgTrig) {
    if (!t.IsSelected()) continue;
    for (int c = 0; c < 3; ++c) {
      const int32_t i = t.TexInd[Layer][c];
      if (i >= 0 && static_cast<size_t>(i) < n) Named[static_cast<size_t>(i)] = 1;
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (Named[i]) Out.push_back(static_cast<int32_t>(i));
  return Out;
}

int64_t SelectTxCoordsInRect(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, float Aspect,
                             const TTxPlaneRect& Rect, TTxRectSelect Mode,
                             std::vector<TAffineVector>* Positions,
                             std::vector<uint8_t>* Selected) {
  const std::vector<int32_t> Candidates = SelectedTrianglesTxCoords(Mesh, FaceGroup, Layer);
  // Cleared before the early return, so that a result of -1 leaves no stale entries.
  if (Positions) Positions->clear();
  if (Selected) Selected->clear();
  if (Candidates.empty()) return -1;
  // Candidates is not empty, which already proves that the layer and face group are valid.
  TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(Layer)];
  int64_t Changed = 0;
  for (const int32_t i : Candidates) {
    TTexturPoint& p = Tx[static_cast<size_t>(i)];
    const TAffineVector Pos = TextureViewPosition(p, Aspect);
    // The edges count as inside. A rectangle with X1 > X2 contains nothing, so Replace would
    // deselect all candidates; coordinates that are not candidates keep their state in every mode.
    const bool Inside =
        Rect.X1 <= Pos[0] && Pos[0] <= Rect.X2 && Rect.Y1 <= Pos[1] && Pos[1] <= Rect.Y2;
    bool Now = p.IsSelected();
    switch (Mode) {
      case TTxRectSelect::Add:
        Now = Now || Inside;
        break;
      case TTxRectSelect::Remove:
        Now = Now && !Inside;
        break;
      case TTxRectSelect::Replace:
        Now = Inside;
        break;
    }
    // Must be compared before the new state is written on the next line.
    if (Now != p.IsSelected()) ++Changed;
    p.Selected = Now ? 1 : 0;
    if (Positions) Positions->push_back(Pos);
    if (Selected) Selected->push_back(p.Selected);
  }
  return Changed;
}

// Joins are one step deep: a coordinate that has joined another takes none itself. With U at 0,
// 0.8 and 1.6, equal V and Distance 1, the map is -1, 0, -1, because the third is too far from the
// first and the second no longer collects.
std::vector<int32_t> NearestTxCoordsMap(const TTexturPoints& Layer, double Distance) {
  const size_t n = Layer.size();
  std::vector<int32_t> Map(n, -1);
  // The negated comparison also rejects NaN.
  if (!(Distance > 0) || !std::isfinite(Distance) || n < 2) return Map;
  const double d2 = Distance * Distance;
  // A grid of cells at least Distance wide: a coordinate closer than Distance lies in one of
  // the 3 x 3 cells around it. Coordinates that are not finite join nothing.
  double MinU = std::numeric_limits<double>::max(), MinV = MinU;
  double MaxU = std::numeric_limits<double>::lowest(), MaxV = MaxU;
  size_t Finite = 0;
  for (const TTexturPoint& p : Layer) {
    const double u = p.U, v = p.V;
    if (!std::isfinite(u) || !std::isfinite(v)) continue;
    ++Finite;
    MinU = std::min(MinU, u), MaxU = std::max(MaxU, u);
    MinV = std::min(MinV, v), MaxV = std::max(MaxV, v);
  }
  // Two finite coordinates are needed for a pair, and the bounds hold real values only once one
  // was seen.
  if (Finite < 2) return Map;
  // At most about two coordinates per cell on average, at most 2048 cells a side; the margin
  // keeps rounding from placing two near coordinates two cells apart.
  const double Side = std::clamp(std::sqrt(static_cast<double>(Finite) / 2.0), 1.0, 2048.0);
  // The widest demand wins: with extents of 10, Side 20 and Distance 0.7, the choice between
  // 0.7007 and 0.5 gives 0.7007, hence 15 cells a side.
  const double Cell = std::max({Distance * 1.001, (MaxU - MinU) / Side, (MaxV - MinV) / Side,
                                std::numeric_limits<double>::min()});
  // The extra cell holds the maximum; when all values are equal it is the only one.
  const int64_t Nu = static_cast<int64_t>((MaxU - MinU) / Cell) + 1;
  const int64_t Nv = static_cast<int64_t>((MaxV - MinV) / Cell) + 1;
  const auto CellOf = [&](double x, double Min, int64_t Count) {
    return std::clamp<int64_t>(static_cast<int64_t>((x - Min) / Cell), 0, Count - 1);
  };
  // Coordinates sorted by cell (counting sort), ascending index within a cell.
  std::vector<int64_t> CellOfPoint(n, -1);
  // Counts go one slot higher than their cell, so after the running sum cell c occupies Start[c]
  // up to Start[c + 1]. Counts 2,0,3 give 0,2,2,5.
  std::vector<uint32_t> Start(static_cast<size_t>(Nu * Nv) + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    const double u = Layer[i].U, v = Layer[i].V;
    if (!std::isfinite(u) || !std::isfinite(v)) continue;
    CellOfPoint[i] = CellOf(v, MinV, Nv) * Nu + CellOf(u, MinU, Nu);
    ++Start[static_cast<size_t>(CellOfPoint[i]) + 1];
  }
  for (size_t c = 1; c < Start.size(); ++c) Start[c] += Start[c - 1];
  // A moving copy of the cell starts; Start itself must stay intact for the search below.
  std::vector<uint32_t> Fill(Start.begin(), Start.end() - 1);
  std::vector<uint32_t> Order(Finite);
  for (size_t i = 0; i < n; ++i)
    if (CellOfPoint[i] >= 0)
      Order[Fill[static_cast<size_t>(CellOfPoint[i])]++] = static_cast<uint32_t>(i);
  for (size_t i = 0; i < n; ++i) {
    if (Map[i] != -1 || CellOfPoint[i] < 0) continue;
    const double u = Layer[i].U, v = Layer[i].V;
    // Undoes the row * Nu + column numbering used when the cells were assigned.
    const int64_t cu = CellOfPoint[i] % Nu, cv = CellOfPoint[i] / Nu;
    for (int64_t y = std::max<int64_t>(cv - 1, 0); y <= std::min(cv + 1, Nv - 1); ++y)
      for (int64_t x = std::max<int64_t>(cu - 1, 0); x <= std::min(cu + 1, Nu - 1); ++x) {
        const size_t c = static_cast<size_t>(y * Nu + x);
        for (uint32_t k = Start[c]; k < Start[c + 1]; ++k) {
          const uint32_t j = Order[k];
          // Skips the coordinate itself, lower ones, and those already taken, so the
          // lowest-numbered taker keeps a coordinate.
          if (j <= i || Map[j] != -1) continue;
          const double du = double{Layer[j].U} - u, dv = double{Layer[j].V} - v;
          if (du * du + dv * dv < d2) Map[j] = static_cast<int32_t>(i);
        }
      }
  }
  return Map;
}

int64_t ApplyTxCoordsMap(TMeshA& Mesh, int32_t Layer, const std::vector<int32_t>& Map, bool Write) {
  if (!LayerOk(Mesh, Layer)) return 0;
  const size_t n = std::min(Map.size(), Mesh.Textr1[static_cast<size_t>(Layer)].size());
  int64_t Changed = 0;
  for (TFaceA& g : Mesh.FaceG)
    for (TTrigA& t : g.FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t i = t.TexInd[Layer][c];
        // One lookup is enough for maps from NearestTxCoordsMap, whose targets are never joined
        // themselves. Corners outside the layer or the map are left alone.
        if (i < 0 || static_cast<size_t>(i) >= n || Map[static_cast<size_t>(i)] < 0) continue;
        if (Write) t.TexInd[Layer][c] = Map[static_cast<size_t>(i)];
        ++Changed;
      }
  return Changed;
}

std::string TxFixed(double Value, int Decimals) {
  // The largest double needs 309 digits before the point; with sign and point that leaves room for
  // 89 decimals. Beyond the buffer the result is an empty string.
  char Buf[400];
  const auto r = std::to_chars(Buf, Buf + sizeof(Buf), Value, std::chars_format::fixed, Decimals);
  return r.ec == std::errc() ? std::string(Buf, r.ptr) : std::string();
}

std::string TxCoordListItemText(const TTexturPoint& Point) {
  // The separating blank follows either prefix: a selected (0.5, 0.25) gives "+", two blanks, then
  // "0.500 0.250", and an unselected one starts with four blanks.
  return std::string(Point.IsSelected() ? "+ " : "   ") + ' ' + TxFixed(Point.U, 3) + ' ' +
         TxFixed(Point.V, 3);
}
