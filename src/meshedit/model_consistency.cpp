/*
 * Puts NaN coordinates and out-of-range indices right in place, and compares a mesh with its
 * markers without changing either. The repair goes from values to indices: coordinates first, then
 * the fallback texture point, then the corners, because clamping needs the final array sizes.
 * Large arrays are split into ranges that touch separate elements, so the ranges share only the
 * repair counter.
 */
#include "meshedit/model_consistency.h"

#include <atomic>
#include <cmath>

#include "common/core_routines.h"
#include "common/parallel_ranges.h"
#include "engine/vector_geometry.h"

namespace {

// Fields of the packed records are passed by value: a reference to one may be misaligned.
float ZeroNan(float v) {
  return std::isnan(v) ? 0.0f : v;
}

}  // namespace

int32_t CorrectTriangles(TMeshAs& Meshes, bool Report) {
  int32_t Repairs = 0;
  for (TMeshA& Mesh : Meshes) {
    const int32_t n = static_cast<int32_t>(Mesh.Points.size());
    int32_t t0 = static_cast<int32_t>(Mesh.Textr1[0].size());
    const int32_t t1 = static_cast<int32_t>(Mesh.Textr1[1].size());
    // A big mesh's points and texture points are checked on several threads too.
    ParallelRanges(Mesh.Points.size(), size_t{1} << 16, [&](size_t Begin, size_t End) {
      for (size_t i = Begin; i < End; ++i) {
        TPointA& p = Mesh.Points[i];
        p.X = ZeroNan(p.X);
        p.Y = ZeroNan(p.Y);
        p.Z = ZeroNan(p.Z);
      }
    });
    for (TTexturPoints& Layer : Mesh.Textr1)
      ParallelRanges(Layer.size(), size_t{1} << 16, [&](size_t Begin, size_t End) {
        for (size_t i = Begin; i < End; ++i) {
          TTexturPoint& t = Layer[i];
          t.U = ZeroNan(t.U);
          t.V = ZeroNan(t.V);
        }
      });
    // Must come before the corner loop: with t0 still 0 the clamp there would get -1 as its upper
    // bound.
    if (n > 0 && t0 == 0) {
      Mesh.Textr1[0].push_back(TTexturPoint{});
      t0 = 1;
      ++Repairs;
    }
    for (TFaceA& Face : Mesh.FaceG) {
      // Without points no corner can name one and n - 1 would be -1. The dropped triangles do not
      // count as repairs.
      if (n == 0) {
        Face.FgTrig.clear();
        continue;
      }
      // Each triangle is repaired on its own: a big face group's are checked on several threads.
      std::atomic<int32_t> faceRepairs{0};
      ParallelRanges(Face.FgTrig.size(), size_t{1} << 16, [&](size_t Begin, size_t End) {
        // Counted per range and added once at its end, so the threads do not meet at the atomic
        // for each repair.
        int32_t repairs = 0;
        for (size_t i = Begin; i < End; ++i) {
          TTrigA& t = Face.FgTrig[i];
          for (int c = 0; c < 3; ++c) {
            const int32_t p = t.Corner(c);
            // With n = 4 a corner of 7 becomes 3 and one of -1 becomes 0.
            if (p < 0 || p >= n) {
              t.SetCorner(c, ClampInt(p, 0, n - 1));
              ++repairs;
            }
            const int32_t x0 = t.TexInd[0][c];
            if (x0 < 0 || x0 >= t0) {
              t.TexInd[0][c] = ClampInt(x0, 0, t0 - 1);
              ++repairs;
            }
            const int32_t x1 = t.TexInd[1][c];
            // Unlike layer 0, this layer gets no fallback point, so a mesh that does without it is
            // not reported as repaired.
            if (t1 == 0) {
              t.TexInd[1][c] = 0;
            } else if (x1 < 0 || x1 >= t1) {
              t.TexInd[1][c] = ClampInt(x1, 0, t1 - 1);
              ++repairs;
            }
          }
        }
        faceRepairs += repairs;
      });
      Repairs += faceRepairs;
    }
  }
  if (Report && Repairs > 0) Beep();
  return Repairs;
}

std::string TestPointsMeshEqu(const TMeshA& Mesh, const TPointMarkers& Markers) {
  // Markers without positions count as none, which agrees with a mesh without points.
  const int32_t Count = Markers.Positions ? Markers.Positions->Count() : 0;
  if (static_cast<int32_t>(Mesh.Points.size()) != Count) {
    Beep();
    return "Length(MeshA1[MeshCur].Points) <> GLPoints01.Positions.Count";
  }
  // The counts are equal from here on, so i is valid on both sides. Points 0.003 apart give
  // 0.000009 and pass; points 0.01 apart give 0.0001 and count.
  int32_t Errors = 0;
  for (int32_t i = 0; i < Count; ++i)
    if (VectorDistance2((*Markers.Positions)[i], Mesh.Points[static_cast<size_t>(i)].Position()) >
        0.00001f)
      ++Errors;
  if (Errors == 0) return {};
  Beep();
  return "Errors: " + std::to_string(Errors);
}
