#include "model/md2_strips.h"

#include <algorithm>
#include <array>

#include "common/core_routines.h"
#include "common/flat_index_map.h"

namespace {

// The triangles of a face group by their directed edges (corner c to corner c + 1), each
// edge's triangles ascending in one array, with the first free one at or after a position
// found in near constant time: taken entries point past themselves (a union-find over each
// edge's run, whose last slot is an end mark that is never taken).
class TStripEdgeIndex {
 public:
  explicit TStripEdgeIndex(const std::vector<TTrigA>& Trigs)
      : FIds(Trigs.size() * 2), FSlot(Trigs.size() * 3) {
    std::vector<int32_t> edgeOf(Trigs.size() * 3);
    std::vector<int32_t> sizes;
    for (size_t i = 0; i < Trigs.size(); ++i)
      for (int c = 0; c < 3; ++c) {
        const auto [id, isNew] =
            FIds.TryEmplace(Key(Trigs[i].Corner(c), Trigs[i].Corner((c + 1) % 3)),
                            static_cast<int32_t>(sizes.size()));
        if (isNew) sizes.push_back(0);
        ++sizes[static_cast<size_t>(*id)];
        edgeOf[i * 3 + static_cast<size_t>(c)] = *id;
      }
    // Each run holds its triangles and one end mark.
    FStart.assign(sizes.size() + 1, 0);
    for (size_t k = 0; k < sizes.size(); ++k) FStart[k + 1] = FStart[k] + sizes[k] + 1;
    FTriangle.assign(static_cast<size_t>(FStart.back()), -1);
    FNext.resize(FTriangle.size());
    for (size_t j = 0; j < FNext.size(); ++j) FNext[j] = static_cast<int32_t>(j);
    std::vector<int32_t> fill(FStart.begin(), FStart.end() - 1);
    for (size_t s = 0; s < edgeOf.size(); ++s) {
      const int32_t slot = fill[static_cast<size_t>(edgeOf[s])]++;
      FTriangle[static_cast<size_t>(slot)] = static_cast<int32_t>(s / 3);
      FSlot[s] = slot;
    }
  }

  // The first free triangle from Position on that has the edge A to B; Skip counts as taken.
  // -1 for none.
  int32_t FirstFree(int32_t A, int32_t B, int32_t Position, int32_t Skip) {
    const int32_t* id = FIds.Find(Key(A, B));
    if (!id) return -1;
    const auto begin = FTriangle.begin() + FStart[static_cast<size_t>(*id)];
    const auto end = FTriangle.begin() + FStart[static_cast<size_t>(*id) + 1] - 1;
    int32_t j = static_cast<int32_t>(std::lower_bound(begin, end, Position) - FTriangle.begin());
    for (;;) {
      j = Find(j);
      const int32_t t = FTriangle[static_cast<size_t>(j)];
      if (t != Skip) return t;
      ++j;
    }
  }

  void Take(int32_t Triangle) {
    for (size_t c = 0; c < 3; ++c) {
      const int32_t slot = FSlot[static_cast<size_t>(Triangle) * 3 + c];
      FNext[static_cast<size_t>(slot)] = slot + 1;
    }
  }

 private:
  static uint64_t Key(int32_t A, int32_t B) {
    return uint64_t{static_cast<uint32_t>(A)} << 32 | static_cast<uint32_t>(B);
  }
  int32_t Find(int32_t j) {
    while (FNext[static_cast<size_t>(j)] != j) {
      const int32_t up = FNext[static_cast<size_t>(FNext[static_cast<size_t>(j)])];
      FNext[static_cast<size_t>(j)] = up;
      j = up;
    }
    return j;
  }

  TFlatIndexMap FIds;
  std::vector<int32_t> FSlot;  // per triangle and corner: where its edge stands
  std::vector<int32_t> FStart;
  std::vector<int32_t> FTriangle;  // -1 for a run's end mark
  std::vector<int32_t> FNext;
};

TGlVert StripVertex(const TMeshA& Mesh, const TTrigA& t, int Corner) {
  const TTexturPoints& layer = Mesh.Textr1[0];
  TTexturPoint tx;
  if (!layer.empty()) {
    const int32_t i = ClampInt(t.TexInd[0][Corner], 0, static_cast<int32_t>(layer.size()) - 1);
    tx = layer[static_cast<size_t>(i)];
  }
  return {tx.U, 1 - tx.V, t.Corner(Corner)};
}

// The corner that follows A then B in the triangle's winding (P0, P1, P2, P0); -1 when the
// triangle has no such edge.
int NextCornerAfter(const TTrigA& t, int32_t A, int32_t B) {
  for (int c = 0; c < 3; ++c)
    if (t.Corner(c) == A && t.Corner((c + 1) % 3) == B) return (c + 2) % 3;
  return -1;
}

void StripsOfFaceGroup(const TMeshA& Mesh, const std::vector<TTrigA>& Trigs,
                       std::vector<TGlVerts>& Strips) {
  static constexpr int kStartOrders[3][3] = {{1, 0, 2}, {2, 1, 0}, {0, 2, 1}};
  TStripEdgeIndex index(Trigs);
  std::vector<uint8_t> taken(Trigs.size(), 0);
  for (size_t first = 0; first < Trigs.size(); ++first) {
    if (taken[first]) continue;
    const int32_t start = static_cast<int32_t>(first);
    TGlVerts& strip = Strips.emplace_back();
    for (int k = 0; k < 3; ++k) {
      strip.Verts.clear();
      for (const int c : kStartOrders[k]) strip.Verts.push_back(StripVertex(Mesh, Trigs[first], c));
      int32_t a = strip.Verts[1].Index, b = strip.Verts[2].Index;
      // A scan from the top goes on after each triangle it adds; one that added anything is
      // followed by another from the top.
      int32_t position = 0;
      bool added = false;
      for (;;) {
        const bool odd = strip.Verts.size() % 2 == 1;
        const int32_t next =
            odd ? index.FirstFree(a, b, position, start) : index.FirstFree(b, a, position, start);
        if (next < 0) {
          if (!added) break;
          position = 0;
          added = false;
          continue;
        }
        const TTrigA& t = Trigs[static_cast<size_t>(next)];
        const int corner = odd ? NextCornerAfter(t, a, b) : NextCornerAfter(t, b, a);
        strip.Verts.push_back(StripVertex(Mesh, t, corner));
        taken[static_cast<size_t>(next)] = 1;
        index.Take(next);
        a = b;
        b = t.Corner(corner);
        position = next + 1;
        added = true;
      }
      if (strip.Verts.size() > 3) break;
    }
    taken[first] = 1;
    index.Take(start);
    strip.Count = static_cast<int32_t>(strip.Verts.size());
  }
}

}  // namespace

void BuildMD2Strips(const TMeshA& Mesh, std::vector<TGlVerts>& Strips) {
  Strips.clear();
  for (const TFaceA& group : Mesh.FaceG) StripsOfFaceGroup(Mesh, group.FgTrig, Strips);
}

void PrepareMD2Vertices(TMeshA& Mesh, std::vector<TGlVerts>& Strips, TMD2NormAns& Normals,
                        int32_t FaceGroup) {
  const bool oneGroup = FaceGroup >= 0 && static_cast<size_t>(FaceGroup) < Mesh.FaceG.size();
  if (oneGroup) {
    Strips.clear();
    StripsOfFaceGroup(Mesh, Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig, Strips);
  } else {
    BuildMD2Strips(Mesh, Strips);
  }
  Normals.assign(Mesh.MAnims.size(), {});
  for (size_t a = 0; a < Mesh.MAnims.size(); ++a) {
    Normals[a].resize(Mesh.MAnims[a].size());
    for (size_t f = 0; f < Mesh.MAnims[a].size(); ++f) {
      TSmoothNormalsA& frame = Normals[a][f];
      CalcSmoothNormals(frame, Mesh, true, true, false, static_cast<int32_t>(a),
                        static_cast<int32_t>(f), 0);
      if (oneGroup && static_cast<size_t>(FaceGroup) < frame.CornerNormals.size())
        frame.CornerNormals = {std::move(frame.CornerNormals[static_cast<size_t>(FaceGroup)])};
    }
  }
}
