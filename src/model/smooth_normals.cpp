#include "model/smooth_normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

#include "common/core_routines.h"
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

int32_t& TSmoothGroupSlots::Slot(int Bit, int32_t Point) {
  TNormalsArrA& table = Tables[static_cast<size_t>(Bit)];
  if (table.empty()) table.assign(static_cast<size_t>(PointCount), -1);
  return table[static_cast<size_t>(Point)];
}

namespace {

void AddTo(TAffineVector& Sum, const TAffineVector& V) {
  Sum[0] += V[0];
  Sum[1] += V[1];
  Sum[2] += V[2];
}

}  // namespace

void AddSmoothedTriangle(TSmoothGroupSlots& Slots, std::vector<TAffineVector>& Normals,
                         const std::array<int32_t, 3>& Points, const TAffineVector& FaceNormal,
                         const std::array<float, 3>& Weights, uint32_t Bits) {
  const int first = std::countr_zero(Bits);
  std::array<TAffineVector, 3> weighted;
  for (size_t i = 0; i < 3; ++i) weighted[i] = VectorScale(FaceNormal, Weights[i]);

  for (uint32_t rest = Bits; rest != 0; rest &= rest - 1) {
    const int g = std::countr_zero(rest);
    for (size_t i = 0; i < 3; ++i) {
      const int32_t p = Points[i];
      if (g == first) {
        int32_t& s = Slots.Slot(first, p);
        if (s < 0) {
          s = static_cast<int32_t>(Normals.size());
          Normals.push_back(weighted[i]);
        } else {
          AddTo(Normals[static_cast<size_t>(s)], weighted[i]);
        }
        continue;
      }
      const int32_t su = Slots.Get(first, p);
      if (su < 0) {  // the first group was filled just above; kept as a guard
        Beep();
        continue;
      }
      int32_t& sg = Slots.Slot(g, p);
      if (sg < 0) {
        sg = su;
        AddTo(Normals[static_cast<size_t>(su)], weighted[i]);
      } else if (sg == su) {
        AddTo(Normals[static_cast<size_t>(su)], weighted[i]);
      } else {
        // The groups meet at this point: the first group's normal takes in the other's sum,
        // which stays in the list for the corners that already use it.
        const TAffineVector other = Normals[static_cast<size_t>(sg)];
        AddTo(Normals[static_cast<size_t>(su)], other);
        sg = su;
      }
    }
  }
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

void CheckTrianglePoints(const TMeshA& Mesh, size_t PointCount) {
  const auto count = static_cast<int64_t>(PointCount);
  for (size_t k = 0; k < Mesh.FaceG.size(); ++k)
    for (const TTrigA& t : Mesh.FaceG[k].FgTrig)
      if (t.P0 < 0 || t.P0 >= count || t.P1 < 0 || t.P1 >= count || t.P2 < 0 || t.P2 >= count)
        throw std::out_of_range("Triangle point index out of range in face group " +
                                std::to_string(k) + " of mesh \"" + Mesh.Name + "\"");
}

bool CalcSmoothNormals(TSmoothNormalsA& Normals, TMeshA& Mesh, bool ShareIdentical, bool Normalize,
                       bool Flat, int32_t AnimIndex, int32_t FrameIndex, uint32_t BitsOverride) {
  ClearSmoothNormals(Normals);
  const size_t pointCount = Mesh.Points.size();

  TMFrame* frame = nullptr;
  if (AnimIndex >= 0 && static_cast<size_t>(AnimIndex) < Mesh.MAnims.size() && FrameIndex >= 0 &&
      static_cast<size_t>(FrameIndex) < Mesh.MAnims[static_cast<size_t>(AnimIndex)].size()) {
    frame = &Mesh.MAnims[static_cast<size_t>(AnimIndex)][static_cast<size_t>(FrameIndex)];
    if (frame->size() != pointCount) frame->resize(pointCount, TAffineVector{0, 0, 0});
  } else if (AnimIndex >= 0 && FrameIndex >= 0) {
    Beep();
  }
  // Positions are read where they are: on a large mesh fresh memory is a main cost.
  const auto q = [&](int32_t p) -> TAffineVector {
    return frame ? (*frame)[static_cast<size_t>(p)]
                 : Mesh.Points[static_cast<size_t>(p)].Position();
  };
  CheckTrianglePoints(Mesh, pointCount);

  std::vector<TAffineVector>& normals = Normals.Normals;
  normals.reserve(pointCount);
  TSmoothGroupSlots groupSlots(static_cast<int32_t>(pointCount));
  TFaceNormalIndex flatIndex(true);
  const auto flatNormal = [&](const TTrigA& t) {
    const TAffineVector f = TriangleFaceNormal(q(t.P0), q(t.P1), q(t.P2));
    if (ShareIdentical) return flatIndex.FindOrAdd(normals, f);
    normals.push_back(f);
    return static_cast<int32_t>(normals.size()) - 1;
  };

  Normals.CornerNormals.resize(Mesh.FaceG.size());
  for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
    const std::vector<TTrigA>& trigs = Mesh.FaceG[k].FgTrig;
    std::vector<int32_t>& corners = Normals.CornerNormals[k];
    corners.reserve(trigs.size() * 3);
    if (Flat) {
      for (const TTrigA& t : trigs) corners.insert(corners.end(), 3, flatNormal(t));
      continue;
    }
    for (const TTrigA& t : trigs) {
      const uint32_t bits = BitsOverride != 0 ? BitsOverride : t.SmoothGroups;
      if (bits == 0) continue;
      const TAffineVector a = q(t.P0), b = q(t.P1), c = q(t.P2);
      AddSmoothedTriangle(groupSlots, normals, {t.P0, t.P1, t.P2}, TriangleFaceNormal(a, b, c),
                          CornerWeights(a, b, c), bits);
    }
    for (const TTrigA& t : trigs) {
      const uint32_t bits = BitsOverride != 0 ? BitsOverride : t.SmoothGroups;
      if (bits == 0) {
        corners.insert(corners.end(), 3, flatNormal(t));
        continue;
      }
      const int g = std::countr_zero(bits);
      for (const int32_t p : {t.P0, t.P1, t.P2}) {
        const int32_t s = groupSlots.Get(g, p);
        if (s < 0)
          Beep();
        else
          corners.push_back(s);
      }
    }
  }

  if (Normalize)
    for (TAffineVector& n : normals) NormalizeVector(n);
  return true;
}

bool CalcMeshSmoothNormals(TSmoothNormalsA& Normals, bool Flat, TMeshAs& Meshes, int32_t MeshIndex,
                           bool ShareIdentical, bool Normalize) {
  if (MeshIndex < 0 || static_cast<size_t>(MeshIndex) >= Meshes.size()) return false;
  return CalcSmoothNormals(Normals, Meshes[static_cast<size_t>(MeshIndex)], ShareIdentical,
                           Normalize, Flat, -1, -1, 0);
}
