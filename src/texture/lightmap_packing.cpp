#include "texture/lightmap_packing.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <numeric>
#include <system_error>
#include <thread>

#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"
#include "model/triangle_subdivision.h"
#include "model/undo_history.h"
#include "texture/lightmap_workers.h"
#include "texture/partitions.h"
#include "texture/tx_coord_routines.h"

const char* const LightmapBadPointsMessage =
    "Error. Some triangles of the face group have wrong points. Nothing was changed.";

std::string LightmapStopQuestion(int64_t FailedPasses, float Scale) {
  return "Iterations number: " + std::to_string(FailedPasses) +
         "  ScaleFactor: " + TxFixed(Scale, 6) +
         " .\r\nSeems texture is too small.\r\nStop calculations ?";
}

std::string LightmapTooSmallMessage(int32_t Groups, const TLightmapPackSettings& Settings) {
  return "Error. Texture size " + std::to_string(Settings.TextureSize) + " is too small for " +
         std::to_string(Groups) + " groups with padding " + std::to_string(Settings.Padding) +
         ". Nothing was changed.";
}

namespace {

// The union-find of the grouping, joined from several threads at once: every set's root is its
// lowest triangle, as a root is only ever made to point at a lower one, and the shortcuts a
// search takes only skip to lower ancestors.
class TTriangleSets {
 public:
  // The sets are made by Reset, range by range.
  explicit TTriangleSets(size_t Count) : FParent(Count) {}
  // Each triangle its own set, for triangles First .. Last - 1.
  void Reset(size_t First, size_t Last) {
    std::iota(FParent.begin() + static_cast<ptrdiff_t>(First),
              FParent.begin() + static_cast<ptrdiff_t>(Last), static_cast<uint32_t>(First));
  }
  uint32_t Find(uint32_t i) {
    for (;;) {
      const uint32_t p = Parent(i).load(std::memory_order_relaxed);
      if (p == i) return i;
      const uint32_t g = Parent(p).load(std::memory_order_relaxed);
      if (g != p) Parent(i).store(g, std::memory_order_relaxed);
      i = g;
    }
  }
  void Join(uint32_t a, uint32_t b) {
    for (;;) {
      a = Find(a);
      b = Find(b);
      if (a == b) return;
      if (a < b) std::swap(a, b);
      // a, the higher root, goes under b unless another thread moved it meanwhile.
      uint32_t Root = a;
      if (Parent(a).compare_exchange_strong(Root, b, std::memory_order_relaxed)) return;
    }
  }

 private:
  std::atomic_ref<uint32_t> Parent(uint32_t i) { return std::atomic_ref<uint32_t>(FParent[i]); }
  std::vector<uint32_t, TUnfilledAllocator<uint32_t>> FParent;
};

// Body(First, Last) over the items 0 .. Count - 1 in ranges of PerRange on Threads worker
// threads (0: one per core); the calling thread serves Progress (when given) meanwhile. A
// "Cancel" pressed meanwhile is seen by the packing's next progress call.
template <class TBody>
void ForPackingRanges(size_t Count, size_t PerRange, int32_t Threads,
                      TLightmapPackProgress* Progress, TBody&& Body) {
  const size_t Ranges = (Count + PerRange - 1) / PerRange;
  const auto Serve = [&] {
    if (Progress) Progress->ServeWhileWaiting();
    return true;
  };
  RunLightmapChunks(Ranges, LightmapThreadCount(Threads, Ranges), Serve,
                    [&](size_t Range, int32_t) {
                      Body(Range * PerRange, std::min(Count, (Range + 1) * PerRange));
                    });
}

constexpr size_t kProjectRange = 4096;

}  // namespace

bool ProjectTrianglesByAxis(const TMeshA& Mesh, int32_t FaceGroup, TLightmapPacking& Work,
                            int32_t Threads, TLightmapPackProgress* Progress) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return false;
  const std::vector<TTrigA>& Trigs = Triangles(Mesh, FaceGroup);
  const size_t n = Trigs.size();
  std::atomic<bool> Bad{false};
  ForPackingRanges(n, kProjectRange, Threads, Progress, [&](size_t First, size_t Last) {
    for (size_t i = First; i < Last && !Bad.load(std::memory_order_relaxed); ++i) {
      const TTrigA& t = Trigs[i];
      bool Valid = CornersValid(Mesh, t);
      for (int c = 0; c < 3 && Valid; ++c)
        Valid = VectorIsFinite(Mesh.Points[static_cast<size_t>(t.Corner(c))].Position());
      if (!Valid) Bad.store(true, std::memory_order_relaxed);
    }
  });
  if (Bad.load()) return false;
  // Made item by item below, on the worker threads.
  Work.Coords.clear();
  Work.Faces.clear();
  Work.Marked.clear();
  Work.Normals.clear();
  Work.Coords.resize(n);
  Work.Faces.resize(n);
  Work.Marked.resize(n);
  Work.Normals.resize(n);
  ForPackingRanges(n, kProjectRange, Threads, Progress, [&](size_t First, size_t Last) {
    for (size_t i = First; i < Last; ++i) {
      const TTrigA& t = Trigs[i];
      TAffineVector P[3];
      for (int c = 0; c < 3; ++c) P[c] = Mesh.Points[static_cast<size_t>(t.Corner(c))].Position();
      const int32_t Axis = TriangleNormalAxis(P[0], P[1], P[2]);
      ::new (&Work.Faces[i]) TGrpFace{Axis};
      ::new (&Work.Marked[i]) TMarkedA{};
      Work.Normals[i] = CalcPlaneNormal(P[0], P[1], P[2]);
      // Axis 0: (X, Y); 1: (Y, Z); 2: (X, Z).
      const int Ui = Axis == 1 ? 1 : 0, Vi = Axis == 0 ? 1 : 2;
      for (int c = 0; c < 3; ++c) Work.Coords[i][static_cast<size_t>(c)] = {P[c][Ui], P[c][Vi], 0};
    }
  });
  return true;
}

bool GroupTrianglesByNormals(const TMeshA& Mesh, int32_t FaceGroup, float Threshold,
                             TLightmapPacking& Work, TLightmapPackProgress& Progress,
                             int32_t Threads) {
  if (!Progress.LogStep("Precalculating triags normals ...")) return false;
  if (!ValidFaceGroup(Mesh, FaceGroup)) return false;
  const std::vector<TTrigA>& Trigs = Triangles(Mesh, FaceGroup);
  const size_t n = std::min(Trigs.size(), Work.Faces.size());
  const auto InRanges = [&](size_t Count, auto&& Body) {
    ForPackingRanges(Count, kProjectRange, Threads, &Progress, Body);
  };
  std::vector<uint8_t, TUnfilledAllocator<uint8_t>> Usable(n);
  InRanges(n, [&](size_t First, size_t Last) {
    for (size_t i = First; i < Last; ++i)
      Usable[i] = VectorIsFinite(Work.Normals[i]) && !VectorIsNull(Work.Normals[i]) ? 1 : 0;
  });

  if (!Progress.LogStep("Grouping triangles ...")) return false;
  // The triangles at each point (a triangle naming a point twice once), in no particular order.
  const size_t Points = Mesh.Points.size();
  std::vector<uint32_t> Start(Points + 1, 0);
  const auto Distinct = [&](const TTrigA& t, int32_t(&P)[3]) {
    int k = 0;
    for (int c = 0; c < 3; ++c) {
      const int32_t p = t.Corner(c);
      if (p < 0 || static_cast<size_t>(p) >= Points || std::find(P, P + k, p) != P + k) continue;
      P[k++] = p;
    }
    return k;
  };
  const auto ForPointsOf = [&](size_t First, size_t Last, auto&& Body) {
    for (size_t i = First; i < Last; ++i) {
      int32_t P[3];
      const int k = Distinct(Trigs[i], P);
      for (int c = 0; c < k; ++c) Body(i, static_cast<size_t>(P[c]));
    }
  };
  InRanges(n, [&](size_t First, size_t Last) {
    ForPointsOf(First, Last, [&](size_t, size_t p) {
      std::atomic_ref<uint32_t>(Start[p + 1]).fetch_add(1, std::memory_order_relaxed);
    });
  });
  for (size_t p = 0; p < Points; ++p) Start[p + 1] += Start[p];
  std::vector<uint32_t, TUnfilledAllocator<uint32_t>> At(Start[Points]);
  {
    std::vector<uint32_t> Fill(Start.begin(), Start.end() - 1);
    InRanges(n, [&](size_t First, size_t Last) {
      ForPointsOf(First, Last, [&](size_t i, size_t p) {
        At[std::atomic_ref<uint32_t>(Fill[p]).fetch_add(1, std::memory_order_relaxed)] =
            static_cast<uint32_t>(i);
      });
    });
  }

  if (!Progress.LogStep("Searching equal grous ...")) return false;
  // A triangle that no earlier one relates to starts a group; related triangles share a set.
  TTriangleSets Sets(n);
  std::vector<uint8_t, TUnfilledAllocator<uint8_t>> Starts(n);
  InRanges(n, [&](size_t First, size_t Last) {
    Sets.Reset(First, Last);
    std::fill(Starts.begin() + static_cast<ptrdiff_t>(First),
              Starts.begin() + static_cast<ptrdiff_t>(Last), uint8_t{1});
  });
  InRanges(n, [&](size_t First, size_t Last) {
    for (size_t i = First; i < Last; ++i) {
      if (!Usable[i]) continue;
      const TGrpFace& Fi = Work.Faces[i];
      const TAffineVector& Ni = Work.Normals[i];
      int32_t P[3];
      const int k = Distinct(Trigs[i], P);
      for (int c = 0; c < k; ++c) {
        const size_t p = static_cast<size_t>(P[c]);
        for (uint32_t s = Start[p]; s < Start[p + 1]; ++s) {
          const uint32_t j = At[s];
          if (j >= i || !Usable[j] || Work.Faces[j].Axis != Fi.Axis) continue;
          if (!Starts[i] && Sets.Find(static_cast<uint32_t>(i)) == Sets.Find(j)) continue;
          if (VectorDotProduct(Ni, Work.Normals[j]) > Threshold) {
            Starts[i] = 0;
            Sets.Join(static_cast<uint32_t>(i), j);
          }
        }
      }
    }
  });

  if (!Progress.LogStep("Combine equal groups ...")) return false;
  std::vector<int32_t, TUnfilledAllocator<int32_t>> Number(n);
  int32_t Counter = 1;
  for (size_t i = 0; i < n; ++i) Number[i] = Starts[i] ? Counter++ : 0;

  if (!Progress.LogStep("Regrouping triangles ...")) return false;
  // A set's root is its first triangle, which starts a group.
  InRanges(n, [&](size_t First, size_t Last) {
    for (size_t i = First; i < Last; ++i)
      Work.Faces[i].Group = Number[Sets.Find(static_cast<uint32_t>(i))];
  });
  Work.Counter = Counter;
  return true;
}

TLightmapPackResult PackTriangleGroups(TLightmapPacking& Work,
                                       const TLightmapPackSettings& Settings, float Scale,
                                       TLightmapPackProgress& Progress) {
  const size_t n = Work.Faces.size();
  const int32_t Counter = std::max(Work.Counter, 1);
  // The extent of every group's projected corners, and the groups in packing order.
  struct TGroup {
    int32_t Number = 0;
    float MinU = 0, MinV = 0, ExtentU = 0, ExtentV = 0;
    float RectX = 0, RectY = 0;
    int32_t Page = 0;
  };
  constexpr float NoExtent = std::numeric_limits<float>::infinity();
  std::vector<float> MinU(static_cast<size_t>(Counter), NoExtent), MinV(MinU);
  std::vector<float> MaxU(static_cast<size_t>(Counter), -NoExtent), MaxV(MaxU);
  for (size_t i = 0; i < n; ++i) {
    const int32_t g = Work.Faces[i].Group;
    if (g < 1 || g >= Counter) continue;
    const size_t G = static_cast<size_t>(g);
    for (const TAffineVector& C : Work.Coords[i]) {
      MinU[G] = std::min(MinU[G], C[0]);
      MaxU[G] = std::max(MaxU[G], C[0]);
      MinV[G] = std::min(MinV[G], C[1]);
      MaxV[G] = std::max(MaxV[G], C[1]);
    }
  }
  std::vector<TGroup> Groups;
  std::vector<int32_t> Slot(static_cast<size_t>(Counter), -1);
  for (int32_t g = 1; g < Counter; ++g) {
    const size_t G = static_cast<size_t>(g);
    if (MinU[G] > MaxU[G]) continue;
    Slot[G] = static_cast<int32_t>(Groups.size());
    TGroup New;
    New.Number = g;
    New.MinU = MinU[G];
    New.MinV = MinV[G];
    New.ExtentU = MaxU[G] - MinU[G];
    New.ExtentV = MaxV[G] - MinV[G];
    Groups.push_back(New);
  }
  Work.Groups = static_cast<int32_t>(Groups.size());
  Work.FailedPasses = 0;
  Work.Scale = Scale;

  const float P = static_cast<float>(Settings.Padding);
  const float H = static_cast<float>(Settings.Padding / 2);
  const float S = static_cast<float>(Settings.TextureSize);
  // One pass at scale s into pages of its own: the number of groups placed before the first that
  // did not fit (all of them: every group placed, at Places).
  struct TPlace {
    float X = 0, Y = 0;
    int32_t Page = 0;
  };
  const auto Pass = [&](float s, bool PaddingOnly, std::vector<TPlace>& Places) {
    TPartitions Pages;
    TPartitionsAssigned Opened;
    FreePartitions(Pages, Opened, 1);
    // The list grows with the places found: most passes fail after a few groups.
    Places.clear();
    size_t Done = 0;
    for (TPlace At; Done < Groups.size(); ++Done) {
      const TGroup& g = Groups[Done];
      const float W = PaddingOnly ? P : P + g.ExtentU / s;
      const float Ht = PaddingOnly ? P : P + g.ExtentV / s;
      if (!PackRectangle(g.Number, At.X, At.Y, W, Ht, At.Page, Pages, Opened, 1,
                         Settings.TextureSize))
        break;
      Places.push_back(At);
    }
    FreePartitions(Pages, Opened, 0);
    return Done;
  };
  // As the scale grows the rectangles shrink towards the padding alone; when even that does
  // not fit, no pass ever would. With threads to spare, that pass runs on a thread of its own
  // beside the first passes, whose results are reported once it is known.
  constexpr float Inf = std::numeric_limits<float>::infinity();
  const int32_t Threads = LightmapThreadCount(Settings.Threads, SIZE_MAX);
  std::vector<TPlace> PaddingPlaces;
  size_t PaddingReached = 0;
  std::exception_ptr PaddingFailure;
  std::atomic<bool> PaddingDone{false};
  std::thread PaddingThread;
  struct TJoinAtEnd {
    std::thread& T;
    ~TJoinAtEnd() {
      if (T.joinable()) T.join();
    }
  } JoinAtEnd{PaddingThread};
  if (Threads > 1) {
    try {
      PaddingThread = std::thread([&] {
        try {
          PaddingReached = Pass(Inf, true, PaddingPlaces);
        } catch (...) {
          PaddingFailure = std::current_exception();
        }
        PaddingDone.store(true);
      });
    } catch (const std::system_error&) {
    }
  }
  bool PaddingKnown = !PaddingThread.joinable();
  if (PaddingKnown) PaddingReached = Pass(Inf, true, PaddingPlaces);
  const auto PaddingFits = [&] {
    if (!PaddingKnown) {
      PaddingThread.join();
      PaddingKnown = true;
      std::vector<TPlace>().swap(PaddingPlaces);
      if (PaddingFailure) std::rethrow_exception(PaddingFailure);
    }
    return PaddingReached == Groups.size();
  };
  if (PaddingKnown && !PaddingFits()) return TLightmapPackResult::TooSmall;

  // The scales s, s x growth, s x growth^2, ... are tried one by one on this thread while the
  // passes fail early (cheap); once a pass gets far, a batch at a time, one pass per worker
  // thread. The first scale that fits decides and the failed ones before it are reported in
  // order, as when they are tried one by one. Scales, Reached and Places hold the passes not
  // reported yet; a failed pass keeps no places.
  size_t Batch = 1;
  std::vector<float> Scales;
  std::vector<size_t> Reached;
  std::vector<std::vector<TPlace>> Places;
  const auto TryScale = [&](size_t j) {
    Reached[j] = Pass(Scales[j], false, Places[j]);
    if (Reached[j] < Groups.size()) std::vector<TPlace>().swap(Places[j]);
  };
  // "Cancel" is seen by the progress calls below, after the batch.
  const auto Serve = [&] {
    Progress.ServeWhileWaiting();
    return true;
  };
  float s = Scale;
  const std::vector<TPlace>* Fit = nullptr;
  while (!Fit) {
    const size_t From = Scales.size();
    Scales.resize(From + Batch);
    Reached.resize(From + Batch);
    Places.resize(From + Batch);
    for (size_t j = From; j < From + Batch; ++j) {
      Scales[j] = s;
      s *= LightmapScaleGrowth;
    }
    if (Batch == 1) {
      TryScale(From);
    } else {
      RunLightmapChunks(Batch, Threads, Serve, [&](size_t j, int32_t) { TryScale(From + j); });
    }
    const bool Far = std::any_of(Reached.begin() + static_cast<ptrdiff_t>(From), Reached.end(),
                                 [&](size_t r) { return r >= Groups.size() / 8; });
    if (!PaddingKnown && !Far && !PaddingDone.load()) {
      Progress.ServeWhileWaiting();
      continue;
    }
    if (!PaddingFits()) return TLightmapPackResult::TooSmall;
    for (size_t j = 0; j < Scales.size() && !Fit; ++j) {
      if (Reached[j] == Groups.size()) {
        Fit = &Places[j];
        Work.Scale = Scales[j];
        break;
      }
      ++Work.FailedPasses;
      const auto Stop = [&] {
        Work.Scale = Scales[j];
        return TLightmapPackResult::Stopped;
      };
      if (Work.FailedPasses % LightmapQuestionPasses == 0 &&
          (Progress.AskStop(LightmapStopQuestion(Work.FailedPasses, Scales[j])) ||
           !Progress.LogStage("Calc partitions Ex ...", 1000)))
        return Stop();
      if (!Progress.StepProgress()) return Stop();
    }
    if (Fit) break;
    if (Far) Batch = static_cast<size_t>(Threads);
    Scales.clear();
    Reached.clear();
    Places.clear();
  }
  for (size_t i = 0; i < Groups.size(); ++i) {
    Groups[i].RectX = (*Fit)[i].X;
    Groups[i].RectY = (*Fit)[i].Y;
    Groups[i].Page = (*Fit)[i].Page;
  }
  s = Work.Scale;
  if (!Progress.LogStage("Scale packings ...", 2)) return TLightmapPackResult::Stopped;

  ForPackingRanges(n, kProjectRange, Settings.Threads, &Progress, [&](size_t First, size_t Last) {
    for (size_t i = First; i < Last; ++i) {
      const int32_t g = Work.Faces[i].Group;
      if (g < 1 || g >= Counter) continue;
      const TGroup& G = Groups[static_cast<size_t>(Slot[static_cast<size_t>(g)])];
      Work.Marked[i] = {g, G.RectX, G.RectY, G.MinU, G.MinV, G.Page};
      for (TAffineVector& C : Work.Coords[i])
        C = {((C[0] - G.MinU) / s + H + G.RectX) / S, ((C[1] - G.MinV) / s + H + G.RectY) / S, 0};
      Work.Faces[i].RectX = G.RectX;
      Work.Faces[i].RectY = G.RectY;
      Work.Faces[i].Page = G.Page;
    }
  });
  return TLightmapPackResult::Packed;
}

TLightmapPackResult PackFaceGroupLightmap(const TMeshA& Mesh, int32_t FaceGroup,
                                          const TLightmapPackSettings& Settings, float Scale,
                                          TLightmapPacking& Work, TLightmapPackProgress& Progress) {
  if (!ProjectTrianglesByAxis(Mesh, FaceGroup, Work, Settings.Threads, &Progress))
    return TLightmapPackResult::BadPoints;
  if (!GroupTrianglesByNormals(Mesh, FaceGroup, Settings.NormalsThreshold, Work, Progress,
                               Settings.Threads))
    return TLightmapPackResult::Stopped;
  if (!Progress.LogStage("Calc groups partitions ...", 300)) return TLightmapPackResult::Stopped;
  return PackTriangleGroups(Work, Settings, Scale, Progress);
}

namespace {

// The coordinates' texture points on several threads, with the indices and the texture points
// FindOrAdd of tolerance 0 gives corner by corner: a corner takes the lowest texture point with
// equal coordinates, those already in the layer first, else a new one, appended in the order of
// the corners that first name them. A table of the layer's texture points and the corners, each
// slot naming the lowest of its coordinates (texture point i as i, corner k of the triangles as
// the layer's size plus 3 x triangle + corner), finds them. False (nothing written) when the
// numbers do not fit the table; every written coordinate must be finite.
class TLightmapCoordTable {
 public:
  TLightmapCoordTable(const TTexturPoints& Layer, const TLCoords& Coords)
      : FLayer(Layer), FCoords(Coords), FExisting(Layer.size()) {}

  bool Sized(size_t Corners) {
    const uint64_t Items = static_cast<uint64_t>(FExisting) + Corners;
    if (Items >= kEmpty / 2) return false;
    size_t Size = 64;
    FColumns = FRows = 8;
    while (Size < Items + Items / 2) {
      Size *= 2;
      (FColumns > FRows ? FRows : FColumns) *= 2;
    }
    FSlots.reset(new uint32_t[Size]);
    FMask = Size - 1;
    return true;
  }
  void ClearSlots(size_t First, size_t Last) {
    std::fill(FSlots.get() + First, FSlots.get() + std::min(Last, FMask + 1), kEmpty);
  }
  size_t SlotCount() const { return FMask + 1; }
  // Enters texture point or corner Item; a texture point that is not finite equals nothing.
  void Enter(uint32_t Item) {
    const uint64_t Key = KeyOf(Item);
    if (Item < FExisting && !Finite(Item)) return;
    for (size_t h = Hash(Key);; h = (h + 1) & FMask) {
      std::atomic_ref<uint32_t> Slot(FSlots[h]);
      uint32_t Held = Slot.load(std::memory_order_relaxed);
      if (Held == kEmpty) {
        if (Slot.compare_exchange_strong(Held, Item, std::memory_order_relaxed)) return;
        // Another item took the slot meanwhile: Held is what it holds now.
      }
      if (KeyOf(Held) != Key) continue;
      while (Item < Held && !Slot.compare_exchange_weak(Held, Item, std::memory_order_relaxed)) {
      }
      return;
    }
  }
  // The lowest item with the coordinates of Item (entered before, all entries made).
  uint32_t Lowest(uint32_t Item) const {
    const uint64_t Key = KeyOf(Item);
    for (size_t h = Hash(Key);; h = (h + 1) & FMask)
      if (FSlots[h] == kEmpty || KeyOf(FSlots[h]) == Key) return FSlots[h];
  }
  uint32_t Existing() const { return static_cast<uint32_t>(FExisting); }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  bool Finite(uint32_t Item) const {
    const float U = FLayer[Item].U, V = FLayer[Item].V;
    return std::isfinite(U) && std::isfinite(V);
  }
  // The coordinates' bits, -0 as 0 (they compare equal).
  uint64_t KeyOf(uint32_t Item) const {
    float U, V;
    if (Item < FExisting) {
      U = FLayer[Item].U;
      V = FLayer[Item].V;
    } else {
      const size_t k = Item - FExisting;
      const TAffineVector& C = FCoords[k / 3][k % 3];
      U = C[0];
      V = C[1];
    }
    return uint64_t{std::bit_cast<uint32_t>(U + 0.0f)} << 32 | std::bit_cast<uint32_t>(V + 0.0f);
  }
  // Coordinates within 0..1 go to the slot of their place in the square, so that the corners
  // of neighbouring triangles, which mostly share coordinates, meet in the same part of the
  // table; others are scattered.
  size_t Hash(uint64_t Key) const {
    const float U = std::bit_cast<float>(static_cast<uint32_t>(Key >> 32));
    const float V = std::bit_cast<float>(static_cast<uint32_t>(Key));
    if (U >= 0 && U <= 1 && V >= 0 && V <= 1) {
      const size_t x =
          std::min(static_cast<size_t>(U * static_cast<float>(FColumns)), FColumns - 1);
      const size_t y = std::min(static_cast<size_t>(V * static_cast<float>(FRows)), FRows - 1);
      return y * FColumns + x;
    }
    Key ^= Key >> 33;
    Key *= 0xFF51AFD7ED558CCDull;
    Key ^= Key >> 33;
    Key *= 0xC4CEB9FE1A85EC53ull;
    Key ^= Key >> 33;
    return static_cast<size_t>(Key) & FMask;
  }

  const TTexturPoints& FLayer;
  const TLCoords& FCoords;
  size_t FExisting;
  std::unique_ptr<uint32_t[]> FSlots;
  size_t FMask = 0;
  size_t FColumns = 1, FRows = 1;  // FColumns x FRows = the slot count
};

constexpr size_t kCoordRange = 8192;

bool WriteLightmapCoordsOnThreads(TMeshA& Mesh, std::vector<TTrigA>& Trigs, int32_t Layer,
                                  const TLightmapPacking& Work, size_t n, bool OnlySelected,
                                  TUndoPointOnce* Undo, int32_t Threads,
                                  TLightmapPackProgress* Progress) {
  const auto Taken = [&](size_t i) { return !OnlySelected || Trigs[i].IsSelected(); };
  std::atomic<bool> Unfit{false}, Any{false};
  ForPackingRanges(n, kCoordRange, Threads, Progress, [&](size_t First, size_t Last) {
    for (size_t i = First; i < Last; ++i)
      if (Taken(i)) {
        Any.store(true, std::memory_order_relaxed);
        for (const TAffineVector& C : Work.Coords[i])
          if (!std::isfinite(C[0]) || !std::isfinite(C[1]))
            Unfit.store(true, std::memory_order_relaxed);
      }
  });
  if (!Any.load()) return true;
  TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(Layer)];
  TLightmapCoordTable Table(Tx, Work.Coords);
  if (Unfit.load() || !Table.Sized(3 * n)) return false;
  const uint32_t m = Table.Existing();
  ForPackingRanges(Table.SlotCount(), 1 << 16, Threads, Progress,
                   [&](size_t First, size_t Last) { Table.ClearSlots(First, Last); });
  ForPackingRanges(m + n, kCoordRange, Threads, Progress, [&](size_t First, size_t Last) {
    for (size_t i = First; i < Last; ++i) {
      if (i < m) {
        Table.Enter(static_cast<uint32_t>(i));
      } else if (Taken(i - m)) {
        for (uint32_t c = 0; c < 3; ++c) Table.Enter(m + static_cast<uint32_t>(3 * (i - m)) + c);
      }
    }
  });
  // Each corner's lowest item; a corner that is its own lowest adds a texture point, numbered
  // in corner order.
  std::vector<uint32_t, TUnfilledAllocator<uint32_t>> Lowest(3 * n);
  const size_t Ranges = (n + kCoordRange - 1) / kCoordRange;
  std::vector<uint32_t> Added(Ranges + 1, 0);
  ForPackingRanges(n, kCoordRange, Threads, Progress, [&](size_t First, size_t Last) {
    uint32_t Count = 0;
    for (size_t i = First; i < Last; ++i)
      if (Taken(i))
        for (uint32_t c = 0; c < 3; ++c) {
          const uint32_t k = static_cast<uint32_t>(3 * i) + c;
          Lowest[k] = Table.Lowest(m + k);
          Count += Lowest[k] == m + k;
        }
    Added[First / kCoordRange + 1] = Count;
  });
  for (size_t r = 0; r < Ranges; ++r) Added[r + 1] += Added[r];
  if (Undo) Undo->BeforeChange();
  Tx.resize(m + Added[Ranges]);
  // The number of each corner that adds a texture point, among them.
  std::vector<uint32_t, TUnfilledAllocator<uint32_t>> NewIndex(3 * n);
  ForPackingRanges(n, kCoordRange, Threads, Progress, [&](size_t First, size_t Last) {
    uint32_t Next = m + Added[First / kCoordRange];
    for (size_t i = First; i < Last; ++i)
      if (Taken(i))
        for (uint32_t c = 0; c < 3; ++c) {
          const uint32_t k = static_cast<uint32_t>(3 * i) + c;
          if (Lowest[k] != m + k) continue;
          NewIndex[k] = Next;
          TTexturPoint& t = Tx[Next++];
          t.U = Work.Coords[i][c][0];
          t.V = Work.Coords[i][c][1];
        }
  });
  ForPackingRanges(n, kCoordRange, Threads, Progress, [&](size_t First, size_t Last) {
    for (size_t i = First; i < Last; ++i)
      if (Taken(i))
        for (uint32_t c = 0; c < 3; ++c) {
          const uint32_t L = Lowest[3 * i + c];
          Trigs[i].TexInd[Layer][c] = static_cast<int32_t>(L < m ? L : NewIndex[L - m]);
        }
  });
  return true;
}

}  // namespace

void WriteLightmapCoords(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer,
                         const TLightmapPacking& Work, bool OnlySelected, TUndoPointOnce* Undo,
                         int32_t Threads, TLightmapPackProgress* Progress) {
  if ((Layer != 0 && Layer != 1) || !ValidFaceGroup(Mesh, FaceGroup)) return;
  std::vector<TTrigA>& Trigs = Triangles(Mesh, FaceGroup);
  const size_t n = std::min(Trigs.size(), Work.Coords.size());
  if (Mesh.MeshType != mtProxy && LightmapThreadCount(Threads, SIZE_MAX) > 1 &&
      WriteLightmapCoordsOnThreads(Mesh, Trigs, Layer, Work, n, OnlySelected, Undo, Threads,
                                   Progress))
    return;
  TTexturePointFinder Finder(0);
  for (size_t i = 0; i < n; ++i) {
    TTrigA& t = Trigs[i];
    if (OnlySelected && !t.IsSelected()) continue;
    if (Undo) Undo->BeforeChange();
    for (int c = 0; c < 3; ++c) {
      const TAffineVector& C = Work.Coords[i][static_cast<size_t>(c)];
      t.TexInd[Layer][c] = Finder.FindOrAdd(Mesh, Layer, C[0], C[1]);
    }
  }
}

TLightmapPackResult PackFaceGroupForBaking(TMeshA& Mesh, int32_t FaceGroup,
                                           const TLightmapPackSettings& Settings,
                                           float& ScaleFactor, TLightmapPackProgress& Progress,
                                           TUndoPointOnce& Undo, int64_t& Iterations,
                                           float& FinalScale, int32_t* Groups) {
  if (!Progress.LogStage("    LightMap packing ...", 5) ||
      !Progress.LogStep("Calc triangles size ..."))
    return TLightmapPackResult::Stopped;
  TLightmapPacking Work;
  Work.Scale = ScaleFactor;
  const TLightmapPackResult R =
      PackFaceGroupLightmap(Mesh, FaceGroup, Settings, ScaleFactor, Work, Progress);
  Iterations += Work.FailedPasses;
  FinalScale = Work.Scale;
  if (Groups) *Groups = Work.Groups;
  if (R == TLightmapPackResult::Stopped) ScaleFactor = Work.Scale;
  if (R != TLightmapPackResult::Packed) return R;
  WriteLightmapCoords(Mesh, FaceGroup, 1, Work, false, &Undo, Settings.Threads, &Progress);
  ScaleFactor = LightmapStartScale;
  return R;
}
