#include "model/smooth_normals.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/core_routines.h"
#include "common/parallel_ranges.h"
#include "engine/large_memory.h"
#include "engine/vector_geometry.h"

void ClearSmoothNormals(TSmoothNormalsA& Normals) {
  Normals.Normals.clear();
  Normals.CornerNormals.clear();
}

int32_t AppendNormal(TSmoothNormalsA& Normals, const TAffineVector& V) {
  Normals.Normals.push_back(V);
  return static_cast<int32_t>(Normals.Normals.size()) - 1;
}

int32_t FindNormal(const TSmoothNormalsA& Normals, const TAffineVector& V) {
  for (size_t i = 0; i < Normals.Normals.size(); ++i)
    if (std::memcmp(Normals.Normals[i].data(), V.data(), sizeof(TAffineVector)) == 0)
      return static_cast<int32_t>(i);
  return -1;
}

int32_t FindOrAppendNormal(TSmoothNormalsA& Normals, const TAffineVector& V) {
  const int32_t i = FindNormal(Normals, V);
  return i >= 0 ? i : AppendNormal(Normals, V);
}

int32_t AppendCornerNormal(TSmoothNormalsA& Normals, int32_t FaceGroup, int32_t NormalIndex) {
  auto& corners = Normals.CornerNormals.at(static_cast<size_t>(FaceGroup));
  corners.push_back(NormalIndex);
  return static_cast<int32_t>(corners.size()) - 1;
}

TAffineVector TriangleFaceNormal(const TAffineVector& Q0, const TAffineVector& Q1,
                                 const TAffineVector& Q2) {
  return CalcPlaneNormal(Q0, Q1, Q2);
}

std::array<float, 3> CornerWeights(const TAffineVector& Q0, const TAffineVector& Q1,
                                   const TAffineVector& Q2) {
  const std::array<const TAffineVector*, 3> q{&Q0, &Q1, &Q2};
  std::array<float, 3> w{};
  for (int i = 0; i < 3; ++i) {
    const TAffineVector& a = *q[static_cast<size_t>(i)];
    const TAffineVector& b = *q[static_cast<size_t>((i + 1) % 3)];
    const TAffineVector& c = *q[static_cast<size_t>((i + 2) % 3)];
    double e2[3], e3[3];
    for (int k = 0; k < 3; ++k) {
      e2[k] = double{b[k]} - a[k];
      e3[k] = double{c[k]} - a[k];
    }
    const double dot = e2[0] * e3[0] + e2[1] * e3[1] + e2[2] * e3[2];
    const double len2 = e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2];
    const double len3 = e3[0] * e3[0] + e3[1] * e3[1] + e3[2] * e3[2];
    const double denom = std::sqrt(len2 * len3);
    // A zero-length edge leaves the angle undefined: the corner weighs nothing. Rounding may
    // push the cosine of a nearly straight angle just past +-1, where acos has no value.
    if (!(denom > 0)) continue;
    const double cosine = std::clamp(dot / denom, -1.0, 1.0);
    w[static_cast<size_t>(i)] = static_cast<float>(std::acos(cosine) / std::numbers::pi);
  }
  return w;
}

std::array<uint32_t, 3> TFaceNormalIndex::Key(const TAffineVector& V) const {
  std::array<uint32_t, 3> k;
  for (size_t i = 0; i < 3; ++i) {
    // +0 folds -0 into 0 when values compare as floats.
    const float c = BitExact ? V[i] : V[i] + 0.0f;
    k[i] = std::bit_cast<uint32_t>(c);
  }
  return k;
}

namespace {

size_t HashKey(const std::array<uint32_t, 3>& k) {
  uint64_t h = (uint64_t{k[0]} << 32 | k[1]) * 0x9E3779B97F4A7C15ull;
  h ^= (uint64_t{k[2]} + (h >> 29)) * 0xBF58476D1CE4E5B9ull;
  return static_cast<size_t>(h ^ (h >> 31));
}

bool HasNaN(const TAffineVector& V) {
  return std::isnan(V[0]) || std::isnan(V[1]) || std::isnan(V[2]);
}

}  // namespace

void TFaceNormalIndex::Grow(const std::vector<TAffineVector>& Normals) {
  std::vector<int32_t> old = std::move(Slots);
  Slots.assign(old.empty() ? 1024 : old.size() * 2, -1);
  const size_t mask = Slots.size() - 1;
  for (const int32_t n : old) {
    if (n < 0) continue;
    size_t h = HashKey(Key(Normals[static_cast<size_t>(n)])) & mask;
    while (Slots[h] >= 0) h = (h + 1) & mask;
    Slots[h] = n;
  }
}

int32_t TFaceNormalIndex::FindOrAdd(std::vector<TAffineVector>& Normals, const TAffineVector& V) {
  if (!BitExact && HasNaN(V)) {
    Normals.push_back(V);
    return static_cast<int32_t>(Normals.size()) - 1;
  }
  if ((Used + 1) * 2 > Slots.size()) Grow(Normals);
  const auto key = Key(V);
  const size_t mask = Slots.size() - 1;
  size_t h = HashKey(key) & mask;
  while (Slots[h] >= 0) {
    if (Key(Normals[static_cast<size_t>(Slots[h])]) == key) return Slots[h];
    h = (h + 1) & mask;
  }
  Normals.push_back(V);
  Slots[h] = static_cast<int32_t>(Normals.size()) - 1;
  ++Used;
  return Slots[h];
}

namespace {

void CheckTriangle(const TMeshA& Mesh, size_t FaceGroup, const TTrigA& t, int64_t PointCount) {
  if (t.P0 < 0 || t.P0 >= PointCount || t.P1 < 0 || t.P1 >= PointCount || t.P2 < 0 ||
      t.P2 >= PointCount)
    throw std::out_of_range("Triangle point index out of range in face group " +
                            std::to_string(FaceGroup) + " of mesh \"" + Mesh.Name + "\"");
}

}  // namespace

void CheckTrianglePoints(const TMeshA& Mesh, size_t PointCount, bool VisibleOnly) {
  // A large face group is looked over on several threads; the first bad triangle is named by
  // the walk in order below, which runs only when there is one.
  bool bad = false;
  for (const TFaceA& face : Mesh.FaceG) {
    if (bad || (VisibleOnly && !face.Visible) || face.FgTrig.size() < 65536) continue;
    std::atomic<bool> found{false};
    const auto count = static_cast<int64_t>(PointCount);
    ParallelRanges(face.FgTrig.size(), 65536, [&](size_t Begin, size_t End) {
      bool outside = false;
      for (size_t i = Begin; i < End; ++i) {
        const TTrigA& t = face.FgTrig[i];
        outside |=
            t.P0 < 0 || t.P0 >= count || t.P1 < 0 || t.P1 >= count || t.P2 < 0 || t.P2 >= count;
      }
      if (outside) found.store(true, std::memory_order_relaxed);
    });
    bad = found.load();
  }
  for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
    if (!bad && Mesh.FaceG[k].FgTrig.size() >= 65536) continue;
    if (VisibleOnly && !Mesh.FaceG[k].Visible) continue;
    for (const TTrigA& t : Mesh.FaceG[k].FgTrig)
      CheckTriangle(Mesh, k, t, static_cast<int64_t>(PointCount));
  }
}

namespace {

struct TTriangleShape {
  TAffineVector Normal;
  std::array<float, 3> Weights;  // zero for a triangle without smoothing bits
};

void AddScaled(TAffineVector& Sum, const TAffineVector& V, float W) {
  Sum[0] += V[0] * W;
  Sum[1] += V[1] * W;
  Sum[2] += V[2] * W;
}

// The smoothed normals while they are summed: per smoothing bit and point, the index in the
// list of the normal of that point and group (-1 while unset). Groups joined at a point name
// one entry; joining moves the sum of one entry into the other and frees it, so the entries
// summed so far stay whole and every corner of the point reads the joined sum.
class TGroupSums {
 public:
  // Tables: one per smoothing bit, kept by the caller between meshes (their memory is reused).
  TGroupSums(size_t PointCount, std::vector<TAffineVector>& Sums,
             std::array<std::vector<int32_t>, 32>& Tables)
      : PointCount(PointCount), Sums(Sums), Tables(Tables) {}

  // Adds a triangle with nonzero Bits. At each of its points the corner's weighted face normal
  // goes into its first group's normal, and once more for every further group of the triangle,
  // except for a group that had a normal of its own there: that one is joined in instead. So a
  // triangle in several groups weighs more at its points than one in a single group, as the
  // exported normals always had it.
  void Add(const std::array<int32_t, 3>& Points, const TAffineVector& FaceNormal,
           const std::array<float, 3>& Weights, uint32_t Bits) {
    const int first = std::countr_zero(Bits);
    const uint32_t others = Bits & (Bits - 1);
    for (size_t i = 0; i < 3; ++i) {
      const auto p = static_cast<size_t>(Points[i]);
      int32_t s = Slot(first, p);
      if (s < 0) {
        s = static_cast<int32_t>(Sums.size());
        Table(first)[p] = s;
        Sums.push_back({0, 0, 0});
      }
      AddScaled(Sums[static_cast<size_t>(s)], FaceNormal, Weights[i]);
      for (uint32_t rest = others; rest != 0; rest &= rest - 1) {
        int32_t& t = Table(std::countr_zero(rest))[p];
        if (t >= 0 && t != s) {
          s = Join(p, s, t);
          continue;
        }
        t = s;
        AddScaled(Sums[static_cast<size_t>(s)], FaceNormal, Weights[i]);
      }
    }
  }

  // Adds every triangle that Walk(Begin, End, F) visits (F(Triangle, Shape, Bits) for the
  // smoothed ones among triangles [Begin, End) in the mesh's order, Shape the running number)
  // where each has at most one smoothing bit, Bits naming the ones used, on several threads.
  // A first pass over ranges of triangles finds, per point and group, the first corner there;
  // entries are numbered in the order of those corners, as Add numbers them. Then each thread
  // owns a range of points and walks the triangles that reach it, adding its points' corners
  // in the mesh's order: every entry is summed as Add sums it, to the bit; no joins happen.
  // ShapeOf(Triangle) gives a triangle's shape, made where a thread needs it instead of kept
  // for the whole mesh. FirstCorners is working memory (a bit per corner).
  template <class TWalk, class TShapeOf>
  void AddSingleBitsParallel(size_t TriangleCount, uint32_t Bits, const TWalk& Walk,
                             const TShapeOf& ShapeOf, std::vector<uint64_t>& FirstCorners) {
    for (uint32_t rest = Bits; rest != 0; rest &= rest - 1) Table(std::countr_zero(rest));
    const size_t owners = std::max<size_t>(1, std::min(WorkerThreads(), PointCount));
    const auto ownerBound = [&](size_t r) { return r * PointCount / owners; };
    const auto ownerOf = [&](size_t p) {
      size_t r = std::min(owners - 1, p * owners / std::max<size_t>(PointCount, 1));
      while (r > 0 && p < ownerBound(r)) --r;
      while (r + 1 < owners && p >= ownerBound(r + 1)) ++r;
      return r;
    };
    // The triangles that reach each owner's points lie within [first, last].
    std::vector<std::atomic<size_t>> first(owners), last(owners);
    for (size_t r = 0; r < owners; ++r) {
      first[r] = SIZE_MAX;
      last[r] = 0;
    }
    ParallelRanges(TriangleCount, 16384, [&](size_t Begin, size_t End) {
      std::array<size_t, 8> lo, hi;
      lo.fill(SIZE_MAX);
      hi.fill(0);
      Walk(Begin, End, [&](const TTrigA& t, size_t shape, uint32_t bits) {
        int32_t* pointSlots = Tables[static_cast<size_t>(std::countr_zero(bits))].data();
        for (size_t i = 0; i < 3; ++i) {
          const auto p = static_cast<size_t>(t.Corner(static_cast<int>(i)));
          const size_t r = ownerOf(p);
          lo[r] = std::min(lo[r], shape);
          hi[r] = std::max(hi[r], shape);
          // The smallest corner of the point and group wins; a range meets its own in order.
          const auto c = static_cast<int32_t>(shape * 3 + i);
          std::atomic_ref<int32_t> slot(pointSlots[p]);
          int32_t seen = slot.load(std::memory_order_relaxed);
          while ((seen < 0 || c < seen) &&
                 !slot.compare_exchange_weak(seen, c, std::memory_order_relaxed)) {
          }
        }
      });
      for (size_t r = 0; r < owners; ++r) {
        if (lo[r] > hi[r]) continue;
        size_t v = first[r].load();
        while (lo[r] < v && !first[r].compare_exchange_weak(v, lo[r])) {
        }
        v = last[r].load();
        while (hi[r] > v && !last[r].compare_exchange_weak(v, hi[r])) {
        }
      }
    });
    const size_t words = (TriangleCount * 3 + 63) / 64;
    FirstCorners.assign(words, 0);
    for (uint32_t rest = Bits; rest != 0; rest &= rest - 1) {
      const int32_t* pointSlots = Tables[static_cast<size_t>(std::countr_zero(rest))].data();
      ParallelRanges(PointCount, 65536, [&](size_t Begin, size_t End) {
        for (size_t p = Begin; p < End; ++p) {
          const int32_t c = pointSlots[p];
          if (c < 0) continue;
          std::atomic_ref<uint64_t>(FirstCorners[static_cast<size_t>(c) / 64])
              .fetch_or(uint64_t{1} << (c % 64), std::memory_order_relaxed);
        }
      });
    }
    // Entries before each word of corners.
    std::vector<uint32_t> before(words + 1);
    for (size_t w = 0; w < words; ++w)
      before[w + 1] = before[w] + static_cast<uint32_t>(std::popcount(FirstCorners[w]));
    Sums.resize(before[words], TAffineVector{0, 0, 0});
    ParallelRanges(owners, 1, [&](size_t FirstOwner, size_t EndOwner) {
      for (size_t r = FirstOwner; r < EndOwner; ++r) {
        if (first[r].load() > last[r].load()) continue;
        const size_t Begin = ownerBound(r), End = ownerBound(r + 1);
        const auto mine = [&](int32_t p) {
          return static_cast<size_t>(p) >= Begin && static_cast<size_t>(p) < End;
        };
        Walk(first[r].load(), last[r].load() + 1,
             [&](const TTrigA& t, size_t shape, uint32_t bits) {
               if (!mine(t.P0) && !mine(t.P1) && !mine(t.P2)) return;
               int32_t* pointSlots = Tables[static_cast<size_t>(std::countr_zero(bits))].data();
               const TTriangleShape sh = ShapeOf(t);
               for (size_t i = 0; i < 3; ++i) {
                 const int32_t p = t.Corner(static_cast<int>(i));
                 if (!mine(p)) continue;
                 int32_t& slot = pointSlots[static_cast<size_t>(p)];
                 const size_t c = shape * 3 + i;
                 const uint64_t word = FirstCorners[c / 64], bit = uint64_t{1} << (c % 64);
                 // A point's first corner in a group comes first in the walk: it numbers the
                 // entry, whose slot held that corner until then.
                 if (word & bit)
                   slot = static_cast<int32_t>(
                       before[c / 64] + static_cast<uint32_t>(std::popcount(word & (bit - 1))));
                 AddScaled(Sums[static_cast<size_t>(slot)], sh.Normal, sh.Weights[i]);
               }
             });
      }
    });
  }

  // Drops the entries freed by joins, keeping the order of the others; the slots follow.
  void Compact() {
    if (Freed.empty()) return;
    Freed.resize(Sums.size(), false);
    std::vector<int32_t> moved(Sums.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < Sums.size(); ++i) {
      if (Freed[i]) continue;
      moved[i] = static_cast<int32_t>(kept);
      Sums[kept++] = Sums[i];
    }
    Sums.resize(kept);
    for (size_t b = 0; b < Tables.size(); ++b) {
      if (!Used[b]) continue;
      for (int32_t& s : Tables[b])
        if (s >= 0) s = moved[static_cast<size_t>(s)];
    }
    Freed.clear();
  }

  int32_t Slot(int Bit, size_t Point) const {
    const auto b = static_cast<size_t>(Bit);
    return Used[b] ? Tables[b][Point] : -1;
  }

 private:
  // A bit's table is made on its first use, so meshes with few groups stay cheap.
  std::vector<int32_t>& Table(int Bit) {
    const auto b = static_cast<size_t>(Bit);
    std::vector<int32_t>& table = Tables[b];
    if (!Used[b]) {
      table.assign(PointCount, -1);
      Used[b] = true;
    }
    return table;
  }

  // Joins the entries A and B of one point into the lower one; returns it. An entry serves one
  // point only, so only that point's slots name the freed one.
  int32_t Join(size_t Point, int32_t A, int32_t B) {
    const int32_t kept = std::min(A, B), freed = std::max(A, B);
    TAffineVector& from = Sums[static_cast<size_t>(freed)];
    AddScaled(Sums[static_cast<size_t>(kept)], from, 1.0f);
    from = {0, 0, 0};
    Freed.resize(Sums.size(), false);
    Freed[static_cast<size_t>(freed)] = true;
    for (size_t b = 0; b < Tables.size(); ++b)
      if (Used[b] && Tables[b][Point] == freed) Tables[b][Point] = kept;
    return kept;
  }

  size_t PointCount;
  std::vector<TAffineVector>& Sums;
  std::array<std::vector<int32_t>, 32>& Tables;
  std::array<bool, 32> Used{};
  std::vector<bool> Freed;  // per entry, empty until the first join
};

}  // namespace

namespace {

// Working memory kept between calls: on a large mesh fresh pages cost more than the sums, and
// a display refreshed after every step would pay for them every time. The triangles' shapes
// are kept only by the single-thread walk (small meshes, triangles in several groups).
struct TNormalsScratch {
  std::vector<TTriangleShape> Shapes;
  std::array<std::vector<int32_t>, 32> Tables;
  std::vector<uint64_t> FirstCorners;
};

TNormalsScratch& NormalsScratch() {
  static thread_local TNormalsScratch scratch;
  return scratch;
}

}  // namespace

void ReleaseCornerNormalsWorkingMemory() {
  NormalsScratch() = TNormalsScratch();
}

namespace {

// Calls F(Index, Triangle) for the taking-part triangles in mesh order (face group by
// face group), numbered from 0, cut into ranges worked on by several threads; returns their
// count.
template <typename TF>
size_t ForTakingPartTriangles(const TMeshA& Mesh, bool VisibleOnly, const TF& F) {
  std::vector<const TTrigA*> starts;
  std::vector<size_t> firsts;
  size_t total = 0;
  for (const TFaceA& face : Mesh.FaceG) {
    if (VisibleOnly && !face.Visible) continue;
    if (face.FgTrig.empty()) continue;
    starts.push_back(face.FgTrig.data());
    firsts.push_back(total);
    total += face.FgTrig.size();
  }
  firsts.push_back(total);
  ParallelRanges(total, 65536, [&](size_t Begin, size_t End) {
    size_t g = static_cast<size_t>(std::upper_bound(firsts.begin(), firsts.end(), Begin) -
                                   firsts.begin()) -
               1;
    for (size_t i = Begin; i < End; ++i) {
      while (i >= firsts[g + 1]) ++g;
      F(i, starts[g][i - firsts[g]]);
    }
  });
  return total;
}

// What the taking-part triangles' smoothing bits are.
struct TBitsSeen {
  size_t Triangles = 0;
  uint32_t Used = 0;         // every bit of some triangle
  bool SeveralBits = false;  // a triangle with more than one
  bool AnyFlat = false;      // a triangle with none
};

template <typename TBits>
TBitsSeen SeeSmoothingBits(const TMeshA& Mesh, bool VisibleOnly, const TBits& BitsOf) {
  std::atomic<uint32_t> used{0}, several{0}, flat{0};
  const size_t total = ForTakingPartTriangles(Mesh, VisibleOnly, [&](size_t, const TTrigA& t) {
    const uint32_t bits = BitsOf(t);
    // Written only while unset: the threads do not fight over one cache line.
    if ((used.load(std::memory_order_relaxed) & bits) != bits)
      used.fetch_or(bits, std::memory_order_relaxed);
    if ((bits & (bits - 1)) != 0 && !several.load(std::memory_order_relaxed))
      several.store(1, std::memory_order_relaxed);
    if (bits == 0 && !flat.load(std::memory_order_relaxed))
      flat.store(1, std::memory_order_relaxed);
  });
  return {total, used.load(), several.load() != 0, flat.load() != 0};
}

// Each normal to unit length; a large list on several threads.
void NormalizeAll(std::vector<TAffineVector>& Normals) {
  ParallelRanges(Normals.size(), 65536, [&](size_t Begin, size_t End) {
    for (size_t i = Begin; i < End; ++i) NormalizeVector(Normals[i]);
  });
}

}  // namespace

void CalcCornerNormals(TSmoothNormalsA& Normals, const TMeshA& Mesh,
                       const TCornerNormalsOptions& Options) {
  // The lists are emptied, not freed: a caller that keeps them reuses their memory.
  Normals.Normals.clear();
  for (std::vector<int32_t>& corners : Normals.CornerNormals) corners.clear();
  const size_t pointCount = Mesh.Points.size();
  const TMFrame* frame = Options.Frame;
  if (frame && frame->size() < pointCount)
    throw std::out_of_range("Vertex-animation frame shorter than the points of mesh \"" +
                            Mesh.Name + "\"");
  // Positions are read where they are: on a large mesh fresh memory is a main cost.
  const auto q = [&](int32_t p) -> TAffineVector {
    return frame ? (*frame)[static_cast<size_t>(p)]
                 : Mesh.Points[static_cast<size_t>(p)].Position();
  };
  const auto bitsOf = [&](const TTrigA& t) {
    return Options.Flat ? 0u : Options.BitsOverride != 0 ? Options.BitsOverride : t.SmoothGroups;
  };
  const auto shapeOf = [&](const TTrigA& t) {
    const TAffineVector a = q(t.P0), b = q(t.P1), c = q(t.P2);
    return TTriangleShape{TriangleFaceNormal(a, b, c),
                          bitsOf(t) != 0 ? CornerWeights(a, b, c) : std::array<float, 3>{0, 0, 0}};
  };

  CheckTrianglePoints(Mesh, pointCount, Options.VisibleOnly);
  const TBitsSeen seen = SeeSmoothingBits(Mesh, Options.VisibleOnly, bitsOf);
  const size_t cornerCount = seen.Triangles * 3;
  // Where every smoothed triangle has one group, no corner joins groups and the sums of the
  // points are made apart, on several threads. Otherwise the triangles' shapes (face normal,
  // corner weights), which depend on nothing but their own points, are made on several threads
  // first, and the sums stay in one thread and in the mesh's order. Either way the result is
  // the same bits whatever the number of threads.
  const bool apart = seen.Triangles >= Options.ParallelFrom && !seen.SeveralBits &&
                     cornerCount <= static_cast<size_t>(INT32_MAX);
  TNormalsScratch& scratch = NormalsScratch();
  std::vector<TTriangleShape>& shapes = scratch.Shapes;
  if (apart) {
    std::vector<TTriangleShape>().swap(shapes);
  } else {
    shapes.resize(seen.Triangles);
    ForTakingPartTriangles(Mesh, Options.VisibleOnly,
                           [&](size_t i, const TTrigA& t) { shapes[i] = shapeOf(t); });
  }

  // Every smoothed triangle of the mesh is summed before any corner is given its normal: a
  // join made by a later face group reaches the corners of the earlier ones.
  std::vector<TAffineVector>& normals = Normals.Normals;
  normals.reserve(pointCount);
  TGroupSums sums(pointCount, normals, scratch.Tables);
  if (apart) {
    // The smoothed triangles among [Begin, End) of the running numbering.
    const auto walkSmoothed = [&](size_t Begin, size_t End, const auto& F) {
      size_t running = 0;
      for (const TFaceA& face : Mesh.FaceG) {
        if (running >= End) break;
        if (Options.VisibleOnly && !face.Visible) continue;
        const size_t n = face.FgTrig.size();
        if (running + n <= Begin) {
          running += n;
          continue;
        }
        for (size_t i = Begin > running ? Begin - running : 0; i < n && running + i < End; ++i) {
          const TTrigA& t = face.FgTrig[i];
          const uint32_t bits = bitsOf(t);
          if (bits != 0) F(t, running + i, bits);
        }
        running += n;
      }
    };
    sums.AddSingleBitsParallel(seen.Triangles, seen.Used, walkSmoothed, shapeOf,
                               scratch.FirstCorners);
  } else {
    size_t shape = 0;
    for (const TFaceA& face : Mesh.FaceG) {
      if (Options.VisibleOnly && !face.Visible) continue;
      for (const TTrigA& t : face.FgTrig) {
        const TTriangleShape& sh = shapes[shape++];
        const uint32_t bits = bitsOf(t);
        if (bits != 0) sums.Add({t.P0, t.P1, t.P2}, sh.Normal, sh.Weights, bits);
      }
    }
    sums.Compact();
  }

  if (Options.NormalsOnly && !seen.AnyFlat) {
    Normals.CornerNormals.clear();
    if (Options.Normalize) NormalizeAll(normals);
    return;
  }

  Normals.CornerNormals.resize(Mesh.FaceG.size());
  if (!seen.AnyFlat) {
    // Every corner reads the entry of its point and its triangle's first group: a large face
    // group is numbered on several threads.
    for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
      const TFaceA& face = Mesh.FaceG[k];
      if (Options.VisibleOnly && !face.Visible) continue;
      std::vector<int32_t>& corners = Normals.CornerNormals[k];
      ReserveLarge(corners, face.FgTrig.size() * 3);
      corners.resize(face.FgTrig.size() * 3);
      ParallelRanges(face.FgTrig.size(), 65536, [&](size_t Begin, size_t End) {
        for (size_t i = Begin; i < End; ++i) {
          const TTrigA& t = face.FgTrig[i];
          const int g = std::countr_zero(bitsOf(t));
          for (size_t c = 0; c < 3; ++c)
            corners[3 * i + c] = sums.Slot(g, static_cast<size_t>(t.Corner(static_cast<int>(c))));
        }
      });
    }
    if (Options.Normalize) NormalizeAll(normals);
    return;
  }

  TFaceNormalIndex flatIndex(Options.ShareFlat == TFlatNormalSharing::BitExact);
  const auto flatNormal = [&](const TAffineVector& f) {
    if (Options.ShareFlat != TFlatNormalSharing::None) return flatIndex.FindOrAdd(normals, f);
    normals.push_back(f);
    return static_cast<int32_t>(normals.size()) - 1;
  };
  size_t shape = 0;
  for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
    const TFaceA& face = Mesh.FaceG[k];
    if (Options.VisibleOnly && !face.Visible) continue;
    std::vector<int32_t>& corners = Normals.CornerNormals[k];
    corners.reserve(face.FgTrig.size() * 3);
    for (const TTrigA& t : face.FgTrig) {
      const uint32_t bits = bitsOf(t);
      if (bits == 0) {
        const TAffineVector f =
            apart ? TriangleFaceNormal(q(t.P0), q(t.P1), q(t.P2)) : shapes[shape].Normal;
        ++shape;
        corners.insert(corners.end(), 3, flatNormal(f));
        continue;
      }
      ++shape;
      // The summing made the slot of every corner's first group.
      const int g = std::countr_zero(bits);
      for (const int32_t p : {t.P0, t.P1, t.P2})
        corners.push_back(sums.Slot(g, static_cast<size_t>(p)));
    }
  }

  if (Options.Normalize) NormalizeAll(normals);
}

bool CalcSmoothNormals(TSmoothNormalsA& Normals, TMeshA& Mesh, bool ShareIdentical, bool Normalize,
                       bool Flat, int32_t AnimIndex, int32_t FrameIndex, uint32_t BitsOverride) {
  const size_t pointCount = Mesh.Points.size();
  TMFrame* frame = nullptr;
  if (AnimIndex >= 0 && static_cast<size_t>(AnimIndex) < Mesh.MAnims.size() && FrameIndex >= 0 &&
      static_cast<size_t>(FrameIndex) < Mesh.MAnims[static_cast<size_t>(AnimIndex)].size()) {
    frame = &Mesh.MAnims[static_cast<size_t>(AnimIndex)][static_cast<size_t>(FrameIndex)];
    if (frame->size() != pointCount) frame->resize(pointCount, TAffineVector{0, 0, 0});
  } else if (AnimIndex >= 0 && FrameIndex >= 0) {
    Beep();
  }
  TCornerNormalsOptions options;
  options.Frame = frame;
  options.Flat = Flat;
  options.Normalize = Normalize;
  options.BitsOverride = BitsOverride;
  options.ShareFlat = ShareIdentical ? TFlatNormalSharing::BitExact : TFlatNormalSharing::None;
  CalcCornerNormals(Normals, Mesh, options);
  return true;
}

bool CalcMeshSmoothNormals(TSmoothNormalsA& Normals, bool Flat, const TMeshAs& Meshes,
                           int32_t MeshIndex, bool ShareIdentical, bool Normalize) {
  if (MeshIndex < 0 || static_cast<size_t>(MeshIndex) >= Meshes.size()) return false;
  TCornerNormalsOptions options;
  options.Flat = Flat;
  options.Normalize = Normalize;
  options.ShareFlat = ShareIdentical ? TFlatNormalSharing::BitExact : TFlatNormalSharing::None;
  CalcCornerNormals(Normals, Meshes[static_cast<size_t>(MeshIndex)], options);
  return true;
}
