#include "texture/lightmap_sampling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <numeric>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "texture/lightmap_workers.h"

namespace {

TAffineVector Mix(const TAffineVector& A, const TAffineVector& B, double s) {
  const double r = 1 - s;
  return {static_cast<float>(A[0] * r + B[0] * s), static_cast<float>(A[1] * r + B[1] * s),
          static_cast<float>(A[2] * r + B[2] * s)};
}

TAffineVector Weighted(const TAffineVector& W, const TAffineVector& A, const TAffineVector& B,
                       const TAffineVector& C) {
  return {W[0] * A[0] + W[1] * B[0] + W[2] * C[0], W[0] * A[1] + W[1] * B[1] + W[2] * C[1],
          W[0] * A[2] + W[1] * B[2] + W[2] * C[2]};
}

double Length2D(const TAffineVector& A, const TAffineVector& B) {
  return std::hypot(static_cast<double>(A[0]) - B[0], static_cast<double>(A[1]) - B[1]);
}

// i * Step without the 0 * infinity of a zero-length edge.
double StepAt(int64_t i, double Step) {
  return i == 0 ? 0.0 : static_cast<double>(i) * Step;
}

}  // namespace

int64_t LightmapBitmapBytes(int32_t Size) {
  return Size > 0 ? static_cast<int64_t>(Size) * Size * 3 : 0;
}

namespace {

// Rows of a bitmap a worker fills at a time.
constexpr int32_t kBitmapRowsPerChunk = 32;

// Runs Rows(First, Last) over the Size rows of a bitmap on Threads threads.
void ForBitmapRows(int32_t Size, int32_t Threads,
                   const std::function<void(int32_t First, int32_t Last)>& Rows) {
  const size_t Chunks =
      Size > 0 ? static_cast<size_t>((Size + kBitmapRowsPerChunk - 1) / kBitmapRowsPerChunk) : 0;
  RunLightmapChunks(
      Chunks, LightmapThreadCount(Threads, Chunks), [] { return true; },
      [&](size_t Chunk, int32_t) {
        const int32_t First = static_cast<int32_t>(Chunk) * kBitmapRowsPerChunk;
        Rows(First, std::min(First + kBitmapRowsPerChunk, Size));
      });
}

}  // namespace

void FillLightmapBitmap(TLightmapBitmap& Bitmap, int32_t Size, int32_t Color, int32_t Threads) {
  Bitmap.Size = std::max(Size, 0);
  Bitmap.Bytes.clear();
  Bitmap.Bytes.resize(static_cast<size_t>(LightmapBitmapBytes(Bitmap.Size)));
  const uint8_t R = Color & 0xFF, G = (Color >> 8) & 0xFF, B = (Color >> 16) & 0xFF;
  const size_t RowBytes = static_cast<size_t>(Bitmap.Size) * 3;
  ForBitmapRows(Bitmap.Size, Threads, [&](int32_t First, int32_t Last) {
    uint8_t* Px = Bitmap.Bytes.data() + static_cast<size_t>(First) * RowBytes;
    uint8_t* const End = Bitmap.Bytes.data() + static_cast<size_t>(Last) * RowBytes;
    for (; Px != End; Px += 3) {
      Px[0] = B;
      Px[1] = G;
      Px[2] = R;
    }
  });
}

QImage LightmapBitmapImage(const TLightmapBitmap& Bitmap, int32_t Threads) {
  QImage Image(Bitmap.Size, Bitmap.Size, QImage::Format_RGB32);
  // The rows are reached through the picture's bits taken here: scanLine would detach the
  // picture on every thread.
  uchar* const Bits = Image.bits();
  const qsizetype Stride = Image.bytesPerLine();
  ForBitmapRows(Bitmap.Size, Threads, [&](int32_t First, int32_t Last) {
    for (int32_t Row = First; Row < Last; ++Row) {
      QRgb* Line = reinterpret_cast<QRgb*>(Bits + Row * Stride);
      const uint8_t* Src = &Bitmap.Bytes[static_cast<size_t>(Row) * Bitmap.Size * 3];
      for (int32_t x = 0; x < Bitmap.Size; ++x, Src += 3) Line[x] = qRgb(Src[2], Src[1], Src[0]);
    }
  });
  return Image;
}

namespace {

// What one chunk of triangles of the walk found: the texels it reaches first among its own
// triangles, in walk order, and the first triangle with bad coordinates.
struct TTexelWalkChunk {
  std::vector<TLightmapTexelSample> Found;
  int32_t BadTriangle = -1;
  TLightmapSampleResult Bad = TLightmapSampleResult::Done;
};

// Triangles per chunk of the walk: enough chunks for an even spread, few enough that the texels
// two chunks both reach (along their common edges) stay rare.
size_t TexelWalkChunkTriangles(size_t Triangles, int32_t Threads) {
  const size_t PerChunk = Triangles / (static_cast<size_t>(std::max(Threads, 1)) * 16) + 1;
  return std::min<size_t>(PerChunk, 256);
}

}  // namespace

TLightmapSampleResult SampleFaceGroupTexels(const TMeshA& Mesh, int32_t FaceGroup,
                                            const TSmoothNormalsA& Normals,
                                            const TLightMapOptions& Options, TLightmapMarks& Marks,
                                            TLightmapTexelSamples& Samples, TLightMapCalls& Calls,
                                            std::string& Error) {
  if (FaceGroup < 0 || FaceGroup >= static_cast<int32_t>(Mesh.FaceG.size()))
    return TLightmapSampleResult::Done;
  const std::vector<TTrigA>& Trigs = Mesh.FaceG[FaceGroup].FgTrig;
  const TTexturPoints& Layer = Mesh.Textr1[1];
  const std::vector<int32_t>* Corners =
      FaceGroup < static_cast<int32_t>(Normals.CornerNormals.size())
          ? &Normals.CornerNormals[FaceGroup]
          : nullptr;
  const int32_t S = Marks.Size;
  const double Step = Options.Draft ? 0.5 : 1.0;
  const double q = Options.Quality ? 0.25 : 1.0;
  const int32_t Points = static_cast<int32_t>(Mesh.Points.size());
  const size_t Texels = static_cast<size_t>(std::max(S, 0)) * std::max(S, 0);

  auto NormalOf = [&](size_t Trig, int c) -> TAffineVector {
    const size_t k = Trig * 3 + c;
    if (!Corners || k >= Corners->size()) return {0, 0, 0};
    const int32_t i = (*Corners)[k];
    if (i < 0 || i >= static_cast<int32_t>(Normals.Normals.size())) return {0, 0, 0};
    return Normals.Normals[i];
  };

  // The walk goes in chunks of triangles on the worker threads. A texel belongs to the first
  // sample that reaches it in triangle order: each chunk keeps the first of its own samples per
  // texel (Seen, one bit per texel and thread) and claims the texel in Owner, where the lowest
  // chunk number wins; the chunks then keep what they won and are joined in their order.
  const int32_t Threads = LightmapThreadCount(Options.Threads, Trigs.size());
  const size_t PerChunk = TexelWalkChunkTriangles(Trigs.size(), Threads);
  const size_t ChunkCount = (Trigs.size() + PerChunk - 1) / PerChunk;
  std::vector<TTexelWalkChunk> Chunks(ChunkCount);
  // Per texel the number of the chunk that holds it, plus 1 (0: none yet). Zeroed memory from the
  // system, whose pages the workers touch first.
  const std::unique_ptr<uint32_t, decltype(&std::free)> OwnerBlock(
      static_cast<uint32_t*>(std::calloc(std::max<size_t>(Texels, 1), sizeof(uint32_t))),
      &std::free);
  if (!OwnerBlock) throw std::bad_alloc();
  uint32_t* const Owner = OwnerBlock.get();
  std::vector<std::vector<uint64_t>> Seen(static_cast<size_t>(Threads));
  // Each thread walks into a list of its own that keeps its room from chunk to chunk; a chunk
  // then takes an exact copy.
  std::vector<std::vector<TLightmapTexelSample>> Scratch(static_cast<size_t>(Threads));
  std::atomic<int32_t> FirstBad{INT32_MAX};
  std::atomic<int32_t> TrianglesDone{0};

  auto WalkTriangle = [&](size_t t, uint32_t Chunk, std::vector<uint64_t>& Bits,
                          std::vector<TLightmapTexelSample>& Found, TTexelWalkChunk& Out) -> bool {
    const TTrigA& T = Trigs[t];
    const int32_t Index = static_cast<int32_t>(t);
    TAffineVector uv[3];
    for (int c = 0; c < 3; ++c) {
      const int32_t i = T.TexInd[1][c];
      if (i < 0 || i >= static_cast<int32_t>(Layer.size())) {
        Out.Bad = TLightmapSampleResult::BadCoords;
        return false;
      }
      uv[c] = {Layer[i].U, Layer[i].V, 0};
    }
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 2; ++k)
        if (!(uv[c][k] >= 0 && uv[c][k] <= 1)) {
          Out.Bad = TLightmapSampleResult::BadRange;
          return false;
        }
    // The packing has checked the points; a triangle naming a missing one gets no texel.
    if (T.P0 < 0 || T.P0 >= Points || T.P1 < 0 || T.P1 >= Points || T.P2 < 0 || T.P2 >= Points)
      return true;
    if (S < 3) return true;  // no texel inside the outermost rows and columns
    const TAffineVector A = Mesh.Points[T.P0].Position(), B = Mesh.Points[T.P1].Position(),
                        C = Mesh.Points[T.P2].Position();
    const TAffineVector nA = NormalOf(t, 0), nB = NormalOf(t, 1), nC = NormalOf(t, 2);
    const TAffineVector &a = uv[0], &b = uv[1], &c = uv[2];
    const double Longer = std::max(Length2D(a, b), Length2D(c, b));
    const double ds = q / (Longer * S * Step);

    for (int64_t i = 0;; ++i) {
      const double s = StepAt(i, ds);
      if (!(s <= 1)) break;
      const TAffineVector P1 = Mix(A, B, s), P2 = Mix(C, B, s);
      const TAffineVector u1 = Mix(a, b, s), u2 = Mix(c, b, s);
      const TAffineVector n1 = Mix(nA, nB, s), n2 = Mix(nC, nB, s);
      const double dt = q / (Length2D(u1, u2) * S * Step);
      for (int64_t j = 0;; ++j) {
        const double tt = StepAt(j, dt);
        if (!(tt <= 1)) break;
        const TAffineVector u = Mix(u1, u2, tt);
        const double su = static_cast<double>(S) * u[0], sv = static_cast<double>(S) * u[1];
        const int32_t x = std::clamp(RoundDoubleToInt(su), 1, S - 2);
        const int32_t y = std::clamp(RoundDoubleToInt(sv), 1, S - 2);
        const size_t Cell = static_cast<size_t>(x) * S + y;
        // A texel marked before the walk is taken; a far sample (Quality) marks nothing.
        if (Marks.Marks[Cell] != 0) continue;
        if (Options.Quality && (std::fabs(su - x) >= 2 || std::fabs(sv - y) >= 2)) continue;
        uint64_t& Word = Bits[Cell >> 6];
        const uint64_t Bit = uint64_t{1} << (Cell & 63);
        if (Word & Bit) continue;
        Word |= Bit;
        std::atomic_ref<uint32_t> Claim(Owner[Cell]);
        uint32_t Held = Claim.load(std::memory_order_relaxed);
        while ((Held == 0 || Chunk + 1 < Held) &&
               !Claim.compare_exchange_weak(Held, Chunk + 1, std::memory_order_relaxed)) {
        }
        TLightmapTexelSample Sample;
        Sample.X = x;
        Sample.Y = y;
        Sample.FracU = static_cast<float>(su - std::trunc(su));
        Sample.FracV = static_cast<float>(sv - std::trunc(sv));
        Sample.Triangle = Index;
        if (Options.Quality) {
          const TAffineVector Texel{static_cast<float>(x) / S, static_cast<float>(y) / S, 0};
          TAffineVector W{0, 0, 0};
          if (VectorLength(VectorSubtract(a, Texel)) > VectorLength(VectorSubtract(b, Texel))) {
            BarycentricCoords(a, b, c, Texel, W);
          } else {
            BarycentricCoords(b, a, c, Texel, W);
            std::swap(W[0], W[1]);
          }
          Sample.P = Weighted(W, A, B, C);
          Sample.N = Weighted(W, nA, nB, nC);
        } else {
          Sample.P = Mix(P1, P2, tt);
          Sample.N = Mix(n1, n2, tt);
        }
        Found.push_back(Sample);
      }
    }
    return true;
  };

  auto Walk = [&](size_t Chunk, int32_t Worker) {
    const size_t First = Chunk * PerChunk, Last = std::min(First + PerChunk, Trigs.size());
    // Past a bad triangle nothing counts any more.
    if (static_cast<int64_t>(First) > FirstBad.load(std::memory_order_relaxed)) return;
    std::vector<uint64_t>& Bits = Seen[static_cast<size_t>(Worker)];
    if (Bits.empty()) Bits.assign((Texels + 63) / 64, 0);
    std::vector<TLightmapTexelSample>& Found = Scratch[static_cast<size_t>(Worker)];
    TTexelWalkChunk& Out = Chunks[Chunk];
    for (size_t t = First; t < Last; ++t)
      if (!WalkTriangle(t, static_cast<uint32_t>(Chunk), Bits, Found, Out)) {
        Out.BadTriangle = static_cast<int32_t>(t);
        int32_t Held = FirstBad.load();
        while (Out.BadTriangle < Held && !FirstBad.compare_exchange_weak(Held, Out.BadTriangle)) {
        }
        break;
      }
    for (const TLightmapTexelSample& F : Found) {
      const size_t Cell = static_cast<size_t>(F.X) * S + F.Y;
      Bits[Cell >> 6] &= ~(uint64_t{1} << (Cell & 63));
    }
    Out.Found.assign(Found.begin(), Found.end());
    Found.clear();
    TrianglesDone.fetch_add(static_cast<int32_t>(Last - First), std::memory_order_relaxed);
  };
  auto Done = [&] { return TrianglesDone.load(std::memory_order_relaxed); };
  if (!RunLightmapChunks(ChunkCount, Threads, Calls, Walk, Done))
    return TLightmapSampleResult::Cancelled;
  Seen.clear();
  Scratch.clear();

  const int32_t Bad = FirstBad.load();
  if (Bad != INT32_MAX) {
    const TTexelWalkChunk& Out = Chunks[static_cast<size_t>(Bad) / PerChunk];
    Error = Out.Bad == TLightmapSampleResult::BadCoords
                ? "Error ! Bad light map coords " + std::to_string(Bad)
                : "Error ! Bad range of light map coords " + std::to_string(Bad) +
                      " Must be in range 0..1 ...";
    return Out.Bad;
  }

  // Each chunk keeps the texels it won, then they are joined in chunk order.
  std::vector<size_t> Kept(ChunkCount, 0);
  auto Keep = [&](size_t Chunk, int32_t) {
    std::vector<TLightmapTexelSample>& Found = Chunks[Chunk].Found;
    size_t n = 0;
    for (const TLightmapTexelSample& F : Found)
      if (Owner[static_cast<size_t>(F.X) * S + F.Y] == Chunk + 1) Found[n++] = F;
    Found.resize(n);
    Kept[Chunk] = n;
  };
  if (!RunLightmapChunks(ChunkCount, Threads, Calls, Keep, Done))
    return TLightmapSampleResult::Cancelled;
  std::vector<size_t> Offset(ChunkCount, Samples.size());
  for (size_t k = 1; k < ChunkCount; ++k) Offset[k] = Offset[k - 1] + Kept[k - 1];
  Samples.resize(Samples.size() + std::accumulate(Kept.begin(), Kept.end(), size_t{0}));
  auto Join = [&](size_t Chunk, int32_t) {
    std::vector<TLightmapTexelSample>& Found = Chunks[Chunk].Found;
    std::uninitialized_copy(Found.begin(), Found.end(),
                            Samples.data() + static_cast<ptrdiff_t>(Offset[Chunk]));
    for (const TLightmapTexelSample& F : Found) Marks.At(F.X, F.Y) = 1;
    std::vector<TLightmapTexelSample>().swap(Found);
  };
  if (!RunLightmapChunks(ChunkCount, Threads, Calls, Join, Done))
    return TLightmapSampleResult::Cancelled;
  return TLightmapSampleResult::Done;
}

void WriteLightmapTexel(TLightmapBitmap& Bitmap, const TLightmapTexelSample& Sample,
                        const TLightmapColor& Color, bool RadiosityPass,
                        const TLightMapOptions& Options) {
  const bool Add = RadiosityPass && !Options.RadiositySet;
  const int32_t New[3] = {Color.B, Color.G, Color.R};
  auto Value = [&](const uint8_t* Old, int k) {
    return Add ? std::min(Old[k] + New[k], 255) : std::clamp(New[k], 0, 255);
  };
  if (!Options.Blur) {
    uint8_t* Px = Bitmap.Texel(Sample.X, Sample.Y);
    for (int k = 0; k < 3; ++k) Px[k] = static_cast<uint8_t>(Value(Px, k));
    return;
  }
  const float Wx[2] = {1 - Sample.FracU, Sample.FracU};
  const float Wy[2] = {1 - Sample.FracV, Sample.FracV};
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const int32_t x = Sample.X + dx, y = Sample.Y + dy;
      if (x >= Bitmap.Size || y >= Bitmap.Size) continue;
      uint8_t* Px = Bitmap.Texel(x, y);
      const float w = Wx[dx] * Wy[dy];
      const bool AtEmission =
          Px[0] <= Options.EmissionB && Px[1] <= Options.EmissionG && Px[2] <= Options.EmissionR;
      for (int k = 0; k < 3; ++k) {
        const int32_t V = Value(Px, k);
        Px[k] = AtEmission ? static_cast<uint8_t>(V)
                           : static_cast<uint8_t>(
                                 std::clamp(RoundDoubleToInt(V * w + Px[k] * (1 - w)), 0, 255));
      }
    }
}

bool WriteLightmapTexels(TLightmapBitmap& Bitmap, const TLightmapTexelSamples& Samples,
                         const TLightmapColors& Colors, bool RadiosityPass,
                         const TLightMapOptions& Options, TLightMapCalls& Calls) {
  const size_t n = std::min(Samples.size(), Colors.size());
  if (Options.Blur) {
    // Neighbouring samples blend into the same texels: in order, on this thread.
    for (size_t i = 0; i < n; ++i)
      WriteLightmapTexel(Bitmap, Samples[i], Colors[i], RadiosityPass, Options);
    return true;
  }
  // Every sample has a texel of its own.
  constexpr size_t PerChunk = 1 << 14;
  const size_t Chunks = (n + PerChunk - 1) / PerChunk;
  return RunLightmapChunks(
      Chunks, LightmapThreadCount(Options.Threads, Chunks), Calls,
      [&](size_t Chunk, int32_t) {
        const size_t Last = std::min((Chunk + 1) * PerChunk, n);
        for (size_t i = Chunk * PerChunk; i < Last; ++i)
          WriteLightmapTexel(Bitmap, Samples[i], Colors[i], RadiosityPass, Options);
      },
      nullptr);
}

bool EdgeFillTexels(TLightmapBitmap& Bitmap, TLightmapMarks& Marks, bool Quality,
                    TLightMapCalls& Calls, int32_t Threads) {
  if (!Calls.LogStage("Calc countour ... ", 4)) return false;
  const int32_t S = std::min(Bitmap.Size, Marks.Size);
  const int32_t Rings = Quality ? 2 : 1;
  // Within a ring a texel reads only neighbours marked before the ring and changes only itself,
  // so its columns can be filled in any order. The marks it tests are read and written
  // atomically, as a neighbour in another column may be taking its mark at the same time. The
  // marks lie column by column: a chunk of whole columns reads them in their order (rows would
  // stride through all of them), and threads on neighbouring chunks share cache lines only at
  // their edges.
  constexpr int32_t ColumnsPerChunk = 16;
  const size_t Chunks =
      S > 0 ? static_cast<size_t>((S + ColumnsPerChunk - 1) / ColumnsPerChunk) : 0;
  const int32_t n = LightmapThreadCount(Threads, Chunks);
  for (int32_t r = 0; r < Rings; ++r) {
    auto FillColumns = [&](size_t Chunk, int32_t) {
      const int32_t FirstColumn = static_cast<int32_t>(Chunk) * ColumnsPerChunk;
      const int32_t LastColumn = std::min(FirstColumn + ColumnsPerChunk, S);
      for (int32_t x = FirstColumn; x < LastColumn; ++x)
        for (int32_t y = 0; y < S; ++y) {
          std::atomic_ref<uint8_t> Own(Marks.At(x, y));
          if (Own.load(std::memory_order_relaxed) != 0) continue;
          int32_t Sum[3] = {0, 0, 0};
          int32_t Count = 0;
          for (int32_t ny = y - 1; ny <= y + 1; ++ny)
            for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
              if ((nx == x && ny == y) || nx < 0 || ny < 0 || nx >= S || ny >= S) continue;
              const uint8_t M =
                  std::atomic_ref<uint8_t>(Marks.At(nx, ny)).load(std::memory_order_relaxed);
              if (M == 0 || M > r + 1) continue;
              const uint8_t* Px = Bitmap.Texel(nx, ny);
              for (int k = 0; k < 3; ++k) Sum[k] += Px[k];
              ++Count;
            }
          if (Count == 0) continue;
          uint8_t* Px = Bitmap.Texel(x, y);
          for (int k = 0; k < 3; ++k) Px[k] = static_cast<uint8_t>(Sum[k] / Count);
          Own.store(static_cast<uint8_t>(r + 2), std::memory_order_relaxed);
        }
    };
    if (!RunLightmapChunks(Chunks, n, Calls, FillColumns, nullptr)) return false;
  }
  return true;
}
