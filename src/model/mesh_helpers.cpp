/*
 * Edits the points, triangles and texture coordinates of a mesh by index and answers small
 * look-ups on them. A point also has an entry in the vertex-animation frames and in the bone
 * weight lists, so adding or deleting one changes these together, with FitBoneWeightsToMeshPoints
 * bringing the lists to the point count first. Deleting points also renumbers the triangle corners
 * above them. The point edits leave proxy meshes alone, and bad indices are mostly turned away
 * with -1, 0 or no change.
 */
#include "model/mesh_helpers.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/core_routines.h"
#include "engine/checked_index.h"
#include "model/model_state.h"
#include "model/triangle_joining.h"

namespace {

// Keeps the elements whose mask entry is clear, in order.
template <class T>
void Compact(std::vector<T>& v, const std::vector<bool>& Remove) {
  // Remove needs an entry for every element of v, so callers bring v to the mask's length first.
  // With b marked, a, b, c, d becomes a, c, d.
  size_t out = 0;
  for (size_t i = 0; i < v.size(); ++i)
    if (!Remove[i]) v[out++] = v[i];
  v.resize(out);
}

}  // namespace

bool FitBoneWeightsToMeshPoints(TMeshA& Mesh) {
  if (Mesh.MeshType == mtProxy) {
    Beep();
    return false;
  }
  const size_t n = Mesh.Points.size();
  // Entries already there stay as they are and surplus ones are cut off. A new entry gets 1 in the
  // first list and 0 in the others.
  for (size_t k = 0; k < Mesh.BoneWeights.size(); ++k)
    Mesh.BoneWeights[k].resize(n, TVertexBoneWeightA{0, k == 0 ? 1.f : 0.f});
  return true;
}

int32_t DuplicateMeshPoint(TMeshA& Mesh, int32_t Index) {
  if (Mesh.MeshType == mtProxy || !ValidPoint(Mesh, Index)) return -1;
  const size_t n = Mesh.Points.size(), i = static_cast<size_t>(Index);
  Mesh.Points.push_back(Mesh.Points[i]);
  if (Mesh.VertexAnim)
    for (TMAnim& anim : Mesh.MAnims)
      for (TMFrame& frame : anim) {
        // A frame may have another length than the points, so it is resized before its entry i is
        // read and entry n written.
        frame.resize(n + 1);
        frame[n] = frame[i];
      }
  if (!Mesh.BoneWeights.empty()) {
    // This must follow the push_back above: the lists are fitted to n + 1 points, which makes
    // entry n exist.
    FitBoneWeightsToMeshPoints(Mesh);
    for (TVertexBoneWeightAs& list : Mesh.BoneWeights) list[n] = list[i];
  }
  return static_cast<int32_t>(n);
}

void DeleteMeshPoint(TMeshA& Mesh, int32_t Index, bool WithTriangles) {
  if (Mesh.MeshType == mtProxy || !ValidPoint(Mesh, Index)) return;
  const size_t n = Mesh.Points.size(), i = static_cast<size_t>(Index);
  if (Mesh.VertexAnim)
    for (TMAnim& anim : Mesh.MAnims)
      for (TMFrame& frame : anim) {
        // A frame too short to hold the point loses nothing here; the resize then brings it to the
        // new point count either way.
        if (i < frame.size()) frame.erase(frame.begin() + Index);
        frame.resize(n - 1);
      }
  // Fitted while the point is still there, so that each list has an entry at Index to erase.
  FitBoneWeightsToMeshPoints(Mesh);
  Mesh.Points.erase(Mesh.Points.begin() + Index);
  for (TVertexBoneWeightAs& list : Mesh.BoneWeights) list.erase(list.begin() + Index);
  // No valid corner lies above the last point, so there is nothing to renumber, and triangles
  // naming it are to stay.
  if (i == n - 1 && !WithTriangles) return;

  for (TFaceA& group : Mesh.FaceG) {
    auto& trigs = group.FgTrig;
    // Runs from the end so that an erase shifts only triangles already visited.
    for (size_t t = trigs.size(); t-- > 0;) {
      TTrigA& tr = trigs[t];
      for (int c = 0; c < 3; ++c) {
        const int32_t p = tr.Corner(c);
        if (WithTriangles && p == Index) {
          trigs.erase(trigs.begin() + static_cast<std::ptrdiff_t>(t));
          // After the erase tr no longer refers to this triangle, so its other corners must not be
          // touched.
          break;
        }
        // When triangles stay, a corner equal to Index keeps its number and so names the point
        // that followed. Deleting point 3 turns corner 5 into 4 and leaves corner 3 as it is.
        if (p > Index) tr.SetCorner(c, p - 1);
      }
    }
  }
}

int32_t DeleteMeshPoints(TMeshA& Mesh, const std::vector<bool>& Remove, bool WithTriangles) {
  const int32_t n = Count(Mesh.Points);
  if (Mesh.MeshType == mtProxy || Count(Remove) != n) return 0;
  // Below[p]: removed points with a lower index, for the renumbering of the corners.
  std::vector<int32_t> below(static_cast<size_t>(n) + 1, 0);
  // A running count with one entry more than there are points, the last being the total. Removing
  // 1, 3 and 4 of five points gives 0, 0, 1, 1, 2, 3.
  for (int32_t p = 0; p < n; ++p) below[p + 1] = below[p] + (Remove[p] ? 1 : 0);
  const int32_t removed = below[n];
  if (removed == 0) return 0;
  // Deleting the then last point renumbers nothing when triangles stay, so corners past the
  // end move down only for the removed points below the trailing run of removed ones.
  int32_t trailing = 0;
  while (trailing < n && Remove[n - 1 - trailing]) ++trailing;
  // With points 1, 3 and 4 of five removed and triangles staying, the trailing run is 2, so
  // corners from 3 on move down by 1. When triangles go too, the limit is 5 and the shift 3.
  const int32_t tailFrom = WithTriangles ? n : n - trailing;
  const int32_t tailShift = WithTriangles ? removed : removed - trailing;

  if (Mesh.VertexAnim)
    for (TMAnim& anim : Mesh.MAnims)
      for (TMFrame& frame : anim) {
        // The mask has n entries, so the frame must have n as well before it is compacted.
        frame.resize(static_cast<size_t>(n));
        Compact(frame, Remove);
      }
  FitBoneWeightsToMeshPoints(Mesh);
  Compact(Mesh.Points, Remove);
  for (TVertexBoneWeightAs& list : Mesh.BoneWeights) Compact(list, Remove);

  for (TFaceA& group : Mesh.FaceG) {
    auto& trigs = group.FgTrig;
    size_t out = 0;
    for (size_t t = 0; t < trigs.size(); ++t) {
      TTrigA tr = trigs[t];
      bool keep = true;
      for (int c = 0; c < 3 && keep; ++c) {
        const int32_t p = tr.Corner(c);
        if (p < 0) continue;
        // Tested before Remove and below are read, because a corner at or past the point count has
        // no entry in the mask.
        if (p >= tailFrom)
          tr.SetCorner(c, p - tailShift);
        else if (WithTriangles && Remove[p])
          keep = false;
        else
          tr.SetCorner(c, p - below[p]);
      }
      if (keep) trigs[out++] = tr;
    }
    trigs.resize(out);
  }
  return removed;
}

void DeleteMeshTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle) {
  if (!ValidTriangle(Mesh, FaceGroup, Triangle)) return;
  auto& trigs = Triangles(Mesh, FaceGroup);
  trigs.erase(trigs.begin() + Triangle);
}

int32_t DuplicateTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle) {
  if (!ValidTriangle(Mesh, FaceGroup, Triangle)) return -1;
  auto& trigs = Triangles(Mesh, FaceGroup);
  // Taken by value, with its texture indices and selection, before the list grows.
  const TTrigA copy = trigs[static_cast<size_t>(Triangle)];
  trigs.push_back(copy);
  return Count(trigs) - 1;
}

int32_t FaceGroupInsertTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Position, int32_t P0,
                                int32_t P1, int32_t P2) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return -1;
  auto& trigs = Triangles(Mesh, FaceGroup);
  // A position past the end appends and a negative one inserts at the front; the returned index is
  // the one really used.
  const int32_t pos = ClampInt(Position, 0, Count(trigs));
  // A fresh triangle everywhere: one put before others must not take over the texture indices
  // and the selection of the triangle that stood there.
  TTrigA t;
  t.P0 = P0;
  t.P1 = P1;
  t.P2 = P2;
  trigs.insert(trigs.begin() + pos, t);
  return pos;
}

void FlipTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle) {
  if (!ValidTriangle(Mesh, FaceGroup, Triangle)) return;
  static_assert(TextureLayersUsed == 2, "TurnTriangleOver swaps the indices of two layers");
  TurnTriangleOver(Triangles(Mesh, FaceGroup)[static_cast<size_t>(Triangle)]);
}

void SyncMeshPointsWithMarkers(TMeshA& Mesh, const TPointMarkers& Markers, bool FillMarkers) {
  if (Mesh.MeshType == mtProxy || !Markers.Installed()) return;
  const size_t n = Mesh.Points.size();
  // The markers are rewritten from the points on request, or when their count differs, as the loop
  // below reads one position per point.
  if (FillMarkers || static_cast<size_t>(Markers.Positions->Count()) != n) {
    Markers.Positions->SetCount(static_cast<int32_t>(n));
    Markers.Colors->SetCount(static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i) {
      Markers.Positions->Data[i] = Mesh.Points[i].Position();
      Markers.Colors->Data[i] =
          Mesh.Points[i].IsSelected() ? PointMarkerColors.Selected : PointMarkerColors.Plain;
    }
  }
  // Positions come back from the markers in every case; just after a fill this returns the values
  // written above. Colours go one way only.
  for (size_t i = 0; i < n; ++i) Mesh.Points[i].SetPosition(Markers.Positions->Data[i]);
  if (!Mesh.BoneWeights.empty()) FitBoneWeightsToMeshPoints(Mesh);
}

int32_t FindTxCoord(const TMeshA& Mesh, int32_t Layer, float U, float V, float Tolerance) {
  if (Mesh.MeshType == mtProxy || Layer < 0 || Layer > 1) return -1;
  const TTexturPoints& layer = Mesh.Textr1[static_cast<size_t>(Layer)];
  for (size_t i = 0; i < layer.size(); ++i) {
    const TTexturPoint& t = layer[i];
    // Zero tolerance needs its own test, since the strict bounds would then match nothing. With U
    // = 0.5 and tolerance 0.25, 0.5 matches but 0.25 and 0.75 do not.
    const bool match = Tolerance != 0 ? U - Tolerance < t.U && t.U < U + Tolerance &&
                                            V - Tolerance < t.V && t.V < V + Tolerance
                                      : t.U == U && t.V == V;
    if (match) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t InsertTxCoord(TMeshA& Mesh, int32_t Layer, int32_t Position, float U, float V) {
  if (Layer < 0 || Layer > 1)
    throw std::out_of_range("Texture layer out of range: " + std::to_string(Layer));
  if (Mesh.MeshType == mtProxy) return -1;
  TTexturPoints& layer = Mesh.Textr1[static_cast<size_t>(Layer)];
  const int32_t pos = ClampInt(Position, 0, Count(layer));
  TTexturPoint t;
  t.U = U;
  t.V = V;
  // Inserting before the end moves the later coordinates up by one, and the texture indices of the
  // triangles are not adjusted here.
  layer.insert(layer.begin() + pos, t);
  return pos;
}

int32_t FindOrAddTxCoord(TMeshA& Mesh, int32_t Layer, float U, float V, float Tolerance) {
  const int32_t found = FindTxCoord(Mesh, Layer, U, V, Tolerance);
  // The largest position is clamped to the end, so the new coordinate is appended and existing
  // indices stay valid. A layer other than 0 or 1 is not found and then throws in InsertTxCoord.
  return found >= 0 ? found : InsertTxCoord(Mesh, Layer, std::numeric_limits<int32_t>::max(), U, V);
}

int32_t CornerForNewPoint(const TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle) {
  if (!ValidTriangle(Mesh, FaceGroup, Triangle)) return 0;
  const TTrigA& t = Triangles(Mesh, FaceGroup)[static_cast<size_t>(Triangle)];
  if (!ValidPoint(Mesh, t.P0) || !ValidPoint(Mesh, t.P1) || !ValidPoint(Mesh, t.P2)) return 0;
  const int16_t b1 = Mesh.Points[static_cast<size_t>(t.P1)].Bone;
  // Picks a corner whose bone another corner shares, if there is one: bones 4, 7, 7 give 1, while
  // 4, 7, 4 give 0, where P0 shares with P2. Three different bones give 0.
  return b1 == Mesh.Points[static_cast<size_t>(t.P0)].Bone ||
                 b1 == Mesh.Points[static_cast<size_t>(t.P2)].Bone
             ? 1
             : 0;
}

int32_t TriangleEdgeIndex(int32_t A, int32_t B, int32_t P0, int32_t P1, int32_t P2) {
  // Direction does not matter: the edge 7, 5 in the triangle 5, 7, 9 is edge 0.
  const auto same = [&](int32_t x, int32_t y) { return (A == x && B == y) || (A == y && B == x); };
  if (same(P0, P1)) return 0;
  if (same(P1, P2)) return 1;
  if (same(P2, P0)) return 2;
  return -1;
}

int32_t TexIndexOfPointInTriangle(const TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle,
                                  int32_t Layer, int32_t Point) {
  if (!ValidTriangle(Mesh, FaceGroup, Triangle) || !ValidPoint(Mesh, Point) || Layer < 0 ||
      Layer > 1)
    return -1;
  const TTrigA& t = Triangles(Mesh, FaceGroup)[static_cast<size_t>(Triangle)];
  for (int c = 0; c < 3; ++c)
    if (t.Corner(c) == Point) return t.TexInd[Layer][c];
  return -1;
}

int32_t TexIndexOfPointInFaceGroup(const TMeshA& Mesh, int32_t FaceGroup, int32_t Point,
                                   int32_t Layer) {
  if (!ValidFaceGroup(Mesh, FaceGroup) || !ValidPoint(Mesh, Point) || Layer < 0 || Layer > 1)
    return -1;
  // A point may have different texture indices in different triangles; the first triangle in group
  // order that uses it decides.
  for (const TTrigA& t : Triangles(Mesh, FaceGroup))
    for (int c = 0; c < 3; ++c)
      if (t.Corner(c) == Point) return t.TexInd[Layer][c];
  return -1;
}
