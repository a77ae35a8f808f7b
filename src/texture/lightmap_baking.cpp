#include "texture/lightmap_baking.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/vector_geometry.h"
#include "model/mesh_merging.h"
#include "model/smooth_normals.h"
#include "model/undo_history.h"
#include "texture/lightmap_packing.h"
#include "texture/tx_coord_routines.h"

namespace {

constexpr int32_t kProgressIntervalMs = 1000;
// Texels a worker takes at a time; small enough for an even spread and a prompt "Cancel".
constexpr size_t kTexelChunk = 256;

int32_t ThreadCount(int32_t Wanted, size_t Work) {
  int32_t n = Wanted > 0 ? Wanted : static_cast<int32_t>(std::thread::hardware_concurrency());
  n = std::max(n, 1);
  const size_t Chunks = (Work + kTexelChunk - 1) / kTexelChunk;
  return static_cast<int32_t>(
      std::min<size_t>(static_cast<size_t>(n), std::max<size_t>(Chunks, 1)));
}

// The first two selected triangles of a face group, whose shadow rays the ray-line switch draws.
std::vector<uint8_t> RayLineTriangles(const TFaceA& Face) {
  std::vector<uint8_t> Flags(Face.FgTrig.size(), 0);
  int Found = 0;
  for (size_t t = 0; t < Face.FgTrig.size() && Found < 2; ++t)
    if (Face.FgTrig[t].IsSelected()) {
      Flags[t] = 1;
      ++Found;
    }
  return Flags;
}

std::string PackingReport(const char* Kind, int32_t Groups, int64_t Iterations, double Seconds,
                          float Scale, const char* SecondsEnd) {
  return std::string(Kind) + "  LMGroops: " + std::to_string(Groups) +
         "  Iterations: " + std::to_string(Iterations) + "  Time:" + TxFixed(Seconds, 3) +
         SecondsEnd + "  ScaleFactor:" + TxFixed(Scale, 7);
}

}  // namespace

float& LightmapBakeScaleFactor() {
  static float Scale = LightmapStartScale;
  return Scale;
}

bool LightTexelsDirect(const std::vector<TLightmapTexelSample>& Samples,
                       const TLightMapOptions& Options, const TLightOptAs& Scheme,
                       const TLightmapShadowTrees* Trees, int32_t Threads,
                       std::vector<TLightmapColor>& Colors, TLightMapCalls& Calls,
                       const std::vector<uint8_t>* RayLineTriangles,
                       std::vector<TLightmapDebugLine>* Lines) {
  Colors.assign(Samples.size(), TLightmapColor{});
  const bool AnyDebug = Lines && (Options.Debug1 || Options.Debug2 || Options.Debug3 ||
                                  (RayLineTriangles != nullptr));
  std::vector<std::vector<TLightmapDebugLine>> TexelLines(AnyDebug ? Samples.size() : 0);
  std::atomic<bool> Cancel{false};
  std::atomic<size_t> Next{0};
  std::atomic<size_t> Done{0};

  auto LightOne = [&](size_t i) {
    const TLightmapTexelSample& S = Samples[i];
    if (!AnyDebug) {
      Colors[i] = DirectLightAtPoint(S.P, S.N, Options, Scheme, Trees);
      return;
    }
    TLightmapDebugRequest Debug;
    Debug.Debug1 = Options.Debug1;
    Debug.Debug2 = Options.Debug2;
    Debug.Debug3 = Options.Debug3;
    Debug.RayLines = RayLineTriangles && S.Triangle >= 0 &&
                     S.Triangle < static_cast<int32_t>(RayLineTriangles->size()) &&
                     (*RayLineTriangles)[S.Triangle] != 0;
    Debug.Lines = &TexelLines[i];
    Colors[i] = DirectLightAtPoint(S.P, S.N, Options, Scheme, Trees, &Debug);
  };
  auto Work = [&] {
    while (!Cancel.load(std::memory_order_relaxed)) {
      const size_t First = Next.fetch_add(kTexelChunk);
      if (First >= Samples.size()) break;
      const size_t Last = std::min(First + kTexelChunk, Samples.size());
      for (size_t i = First; i < Last; ++i) LightOne(i);
      Done.fetch_add(Last - First);
    }
  };
  auto TriangleAt = [&](size_t DoneCount) {
    return Samples.empty() ? 0 : Samples[std::min(DoneCount, Samples.size() - 1)].Triangle;
  };

  const int32_t n = ThreadCount(Threads, Samples.size());
  bool Cancelled = false;
  if (n <= 1) {
    for (size_t First = 0; First < Samples.size() && !Cancelled; First += kTexelChunk) {
      const size_t Last = std::min(First + kTexelChunk, Samples.size());
      for (size_t i = First; i < Last; ++i) LightOne(i);
      Cancelled = !Calls.UpdateProgress(kProgressIntervalMs, TriangleAt(Last));
    }
  } else {
    std::mutex Lock;
    std::condition_variable Finished;
    int32_t Running = n;
    std::vector<std::thread> Pool;
    Pool.reserve(n);
    for (int32_t k = 0; k < n; ++k)
      Pool.emplace_back([&] {
        Work();
        std::lock_guard<std::mutex> G(Lock);
        if (--Running == 0) Finished.notify_all();
      });
    // The calling thread serves the window until the workers are through; it asks at least once,
    // as the one-thread run does after its first chunk, so a stop never depends on the timing.
    for (;;) {
      if (!Cancelled && !Calls.UpdateProgress(kProgressIntervalMs, TriangleAt(Done.load()))) {
        Cancel.store(true);
        Cancelled = true;
      }
      std::unique_lock<std::mutex> G(Lock);
      if (Finished.wait_for(G, std::chrono::milliseconds(20), [&] { return Running == 0; })) break;
    }
    for (std::thread& T : Pool) T.join();
  }
  if (Cancelled) return false;
  if (AnyDebug)
    for (const auto& L : TexelLines) Lines->insert(Lines->end(), L.begin(), L.end());
  return true;
}

bool SetOrAddLightMapTexture(TFaceA& Face, TGLMaterialLibrary& Library, TLightMapCalls& Calls,
                             bool& Stop, const TLightmapBitmap& Bitmap, TUndoPointOnce* Undo) {
  if (!Calls.LogStep("SetOrAdd texture ... ")) {
    Stop = true;
    return false;
  }
  bool Added = false;
  if (Face.Material2.empty()) {
    const std::string Name = UniqueMaterialName(&Library, "LightMap");
    Library.Add(Name);
    if (Undo) Undo->BeforeChange();
    Face.Material2 = Name;
    Added = true;
  }
  if (TGLLibMaterial* M = Library.LibMaterialByName(Face.Material2)) {
    M->Texture.TextureMode = tmModulate;
    M->Texture.SetEnabled(true);
    M->Texture.Image = LightmapBitmapImage(Bitmap);
  }
  return Added;
}

TLightmapBakeOutcome BakeLightMap(TModelState& Model, int32_t MeshCur, int32_t FaceCur,
                                  const TLightMapOptions& Options, const TLightOptAs* Scheme,
                                  TGLMaterialLibrary& Library, TLightMapCalls& Calls,
                                  TLightmapGatherService& Gather,
                                  const std::vector<const TGLBaseMesh*>& ShadowMeshes,
                                  TUndoPointOnce& Undo) {
  TLightmapBakeOutcome Out;
  const bool MeshValid = MeshCur >= 0 && MeshCur < static_cast<int32_t>(Model.MeshA1.size());
  if (Options.AllFaceGroups && !MeshValid) {
    Calls.LogError("Error Mesh is not selected !");
    return Out;
  }
  // "Selected" needs the face group itself: without one there is nothing to bake.
  if (!Options.AllFaceGroups &&
      (!MeshValid || FaceCur < 0 ||
       FaceCur >= static_cast<int32_t>(Model.MeshA1[MeshCur].FaceG.size()))) {
    Calls.LogError("Error Mesh or FaceGroup is not selected !");
    return Out;
  }
  TMeshA& Mesh = Model.MeshA1[MeshCur];
  const int32_t GroupCount = static_cast<int32_t>(Mesh.FaceG.size());
  auto Chosen = [&](int32_t g) { return Options.AllFaceGroups || g == FaceCur; };
  const int32_t ChosenCount = Options.AllFaceGroups ? GroupCount : 1;

  Gather.ClearDebugLines();
  const auto Started = std::chrono::steady_clock::now();
  auto Seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
  };
  const int32_t S = Options.TextureSize;
  if (Options.DirectLighting) {
    // Bitmaps, marks and the pictures handed to the materials, for every chosen face group.
    const double Needed = static_cast<double>(ChosenCount) * std::max(S, 0) * std::max(S, 0) * 8;
    const double Available = static_cast<double>(AvailableMemoryBytes());
    if (Needed > Available) {
      Calls.LogError("Error ! Not enough memory for " + std::to_string(ChosenCount) +
                     " lightmaps of " + std::to_string(S) + " x " + std::to_string(S) + " (" +
                     std::to_string(static_cast<int64_t>(Needed / 1048576)) + " MB needed, " +
                     std::to_string(static_cast<int64_t>(Available / 1048576)) + " MB available).");
      return Out;
    }
  }

  std::vector<TLightmapBitmap> Bitmaps(GroupCount);
  TLightmapPackSettings Settings;
  Settings.TextureSize = S;
  Settings.Padding = Options.Padding;
  Settings.NormalsThreshold = 1 - Options.NormalsAngle;
  float& ScaleFactor = LightmapBakeScaleFactor();
  int32_t LastGroups = 0;
  int64_t LastIterations = 0;
  float LastScale = 0;
  TSpotFFA Falloff;
  TLightmapShadowTrees Trees;
  bool TreesBuilt = false;
  bool Gathering = false;
  struct TEndGather {
    TLightmapGatherService& G;
    bool& On;
    ~TEndGather() {
      if (On) G.EndGather();
    }
  } EndGather{Gather, Gathering};

  const int32_t Passes = Options.Radiosity ? std::max(Options.Iterations, 0) : 0;
  for (int32_t Pass = 0; Pass <= Passes; ++Pass) {
    if (Pass == 1) {
      Gathering = Gather.BeginGather(Options.SpotSize, Options.WorldColor);
      if (Falloff.empty()) BuildSpotFalloffTable(Falloff, Options.SpotSize, Options.SpotSize);
      Gather.DisplaysChanged();
    }
    std::vector<int32_t> Handled;
    for (int32_t g = 0; g < GroupCount; ++g) {
      if (!Chosen(g)) continue;
      int64_t Iterations = 0;
      float FinalScale = 0;
      int32_t Groups = 0;
      const TLightmapPackResult Packed = PackFaceGroupForBaking(
          Mesh, g, Settings, ScaleFactor, Calls, Undo, Iterations, FinalScale, &Groups);
      if (Packed == TLightmapPackResult::TooSmall) {
        Calls.LogError(LightmapTooSmallMessage(Groups, Settings));
        return Out;
      }
      if (Packed == TLightmapPackResult::BadPoints) {
        Calls.LogError(LightmapBadPointsMessage);
        return Out;
      }
      if (Packed != TLightmapPackResult::Packed) return Out;
      Out.Changes |= TChanges(TChange::TexturePoints) | TChange::Triangles |
                     TChange::RebuildCurrent | TChange::RepaintTriangleList |
                     TChange::RepaintTexCoordList;
      LastIterations = Iterations;
      LastScale = FinalScale;
      LastGroups = Groups;
      if (!Options.DirectLighting) continue;

      if (!Calls.LogStage("    Direct lighting ...", 4)) return Out;
      if (!Calls.LogStep("Calc facegroup normals")) return Out;
      Gather.ClearDebugLines();
      TSmoothNormalsA Normals;
      CalcMeshSmoothNormals(Normals, false, Model.MeshA1, MeshCur, false, true);
      if (!Scheme) {
        Calls.LogError("Error. Light scheme is not selected !");
        return Out;
      }
      TLightmapMarks Marks;
      Marks.Reset(std::max(S, 0));
      if (!Calls.LogStep("Calc octree ... ")) return Out;
      if (!TreesBuilt) {
        Trees.Trees.resize(ShadowMeshes.size());
        for (size_t i = 0; i < ShadowMeshes.size(); ++i)
          if (ShadowMeshes[i]) Trees.Trees[i].Build(*ShadowMeshes[i]);
        TreesBuilt = true;
      }
      if (Bitmaps[g].Size != S) FillLightmapBitmap(Bitmaps[g], S, Options.TextureColor);
      const TFaceA& Face = Mesh.FaceG[g];
      if (!Calls.LogStage("Calc triangles ... ", static_cast<int32_t>(Face.FgTrig.size())))
        return Out;
      std::vector<TLightmapTexelSample> Samples;
      std::string Error;
      const TLightmapSampleResult Sampled =
          SampleFaceGroupTexels(Mesh, g, Normals, Options, Marks, Samples, Calls, Error);
      if (Sampled == TLightmapSampleResult::Cancelled) return Out;
      if (Sampled != TLightmapSampleResult::Done) {
        Calls.LogError(Error);
        return Out;
      }
      std::vector<TLightmapColor> Colors(Samples.size());
      if (Pass == 0) {
        const bool RayLines = Gather.RayLinesOn();
        const bool Debug = RayLines || Options.Debug1 || Options.Debug2 || Options.Debug3;
        const std::vector<uint8_t> RayFlags =
            RayLines ? RayLineTriangles(Face) : std::vector<uint8_t>{};
        std::vector<TLightmapDebugLine> Lines;
        if (!LightTexelsDirect(Samples, Options, *Scheme, Options.CalcShadows ? &Trees : nullptr,
                               Options.Threads, Colors, Calls, RayLines ? &RayFlags : nullptr,
                               Debug ? &Lines : nullptr))
          return Out;
        for (const TLightmapDebugLine& L : Lines) Gather.AddDebugLine(L[0], L[1]);
      } else {
        Gather.SetGatherFocal(Options.RadiosityFocal);
        for (size_t i = 0; i < Samples.size(); ++i) {
          const TLightmapTexelSample& Sm = Samples[i];
          const TAffineVector d = VectorNormalize(Sm.N);
          const QImage Shot =
              Gathering ? Gather.GatherSnapshot(Sm.P, d, GatherUpVector(d)) : QImage();
          Colors[i] = WeightedSnapshotColor(Shot, Falloff, Options.SpotSize, Options.SpotSize,
                                            Options.RadiosityBrightness);
          if (!Calls.UpdateProgress(kProgressIntervalMs, Sm.Triangle)) return Out;
        }
      }
      for (size_t i = 0; i < Samples.size(); ++i)
        WriteLightmapTexel(Bitmaps[g], Samples[i], Colors[i], Pass > 0, Options);
      if (Options.Contour && !EdgeFillTexels(Bitmaps[g], Marks, Options.Quality, Calls)) return Out;
      Handled.push_back(g);
    }
    if (!Options.DirectLighting) {
      Out.End = TLightmapBakeEnd::PackedOnly;
      Out.Changes |= TChange::RedrawTriangles;
      Out.Report = PackingReport("LigthMap packing", LastGroups, LastIterations, Seconds(),
                                 LastScale, " sec");
      ScaleFactor = LightmapStartScale;
      return Out;
    }
    for (int32_t g : Handled) {
      bool Stop = false;
      SetOrAddLightMapTexture(Mesh.FaceG[g], Library, Calls, Stop, Bitmaps[g], &Undo);
      if (Stop) return Out;
      Out.Changes |= TChanges(TChange::Materials) | TChange::FaceGroups | TChange::RebuildAll;
    }
  }
  Out.End = TLightmapBakeEnd::Finished;
  Out.Report = PackingReport("LigthMap Direct Light", LastGroups, LastIterations, Seconds(),
                             LastScale, " sec.");
  return Out;
}
