/*
 * Bakes light into textures for one mesh's face groups. Each pass packs a chosen group's texture
 * points, samples the texels its triangles cover, colours them and writes them to the group's
 * bitmap; after all groups are done, the bitmaps go to the materials. The first pass computes
 * direct light on worker threads, and later passes colour each texel from a snapshot taken at it.
 * Bitmaps, normals and shadow trees last for the whole bake, while the scale factor outlives it.
 * Log and progress calls double as cancel points, and a cancelled bake returns what it has noted
 * so far.
 */
#include "texture/lightmap_baking.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/vector_geometry.h"
#include "model/mesh_merging.h"
#include "model/smooth_normals.h"
#include "model/undo_history.h"
#include "texture/lightmap_packing.h"
#include "texture/lightmap_workers.h"
#include "texture/tx_coord_routines.h"

namespace {

constexpr int32_t kBakeProgressMs = 1000;
// Texels a worker takes at a time; small enough for an even spread and a prompt "Cancel".
constexpr size_t kTexelChunk = 256;

// The first two selected triangles of a face group, whose shadow rays the ray-line switch draws.
std::vector<uint8_t> RayLineTriangles(const TFaceA& Face) {
  // One flag per triangle, so a texel can look up its own triangle directly. With triangles 3, 5
  // and 9 selected only 3 and 5 are flagged; with none selected all flags stay 0.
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

// The mesh's normals, made on a thread of their own while the first face group is packed: the
// packing changes only the texture points and the triangles' texture indices, which they do not
// read. Without a thread to be had they are made when first asked for.
class TBakeNormals {
 public:
  // Only a reference to the meshes is kept, so they must outlive this object.
  TBakeNormals(const TMeshAs& Meshes, int32_t Mesh) : FMeshes(Meshes), FMesh(Mesh) {}
  // The thread works through this object's address, so the object must be neither copied nor
  // moved.
  TBakeNormals(const TBakeNormals&) = delete;
  TBakeNormals& operator=(const TBakeNormals&) = delete;
  ~TBakeNormals() {
    // Destroying a std::thread that is still joinable ends the program. The bake has many early
    // returns before Get is called, and this join covers them; a failure nobody asked for is
    // dropped.
    if (FThread.joinable()) FThread.join();
  }
  void Start() {
    // std::thread throws system_error when no thread can be started. It is swallowed because
    // FThread then stays unjoinable, and Get makes the normals itself.
    try {
      FThread = std::thread([this] {
        try {
          Make();
        } catch (...) {
          // An exception leaving the thread's function would end the program, so it is kept for
          // Get to throw in the caller's thread.
          FFailure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
    }
  }
  // The normals, as CalcMeshSmoothNormals makes them; its exceptions are thrown here.
  const TSmoothNormalsA& Get() {
    // The join also makes the thread's writes to FNormals, FMade and FFailure visible here, so no
    // lock is needed; until it returns, none of the three may be read.
    if (FThread.joinable()) {
      FThread.join();
      // The exchange clears the failure, so it is thrown once. FMade is still false then, and
      // another Get tries again in the caller's thread.
      if (FFailure) std::rethrow_exception(std::exchange(FFailure, nullptr));
    } else if (!FMade) {
      Make();
    }
    return FNormals;
  }

 private:
  void Make() {
    CalcMeshSmoothNormals(FNormals, false, FMeshes, FMesh, false, true);
    // Set last, so that an exception from the calculation leaves the normals marked as not made.
    FMade = true;
  }
  const TMeshAs& FMeshes;
  int32_t FMesh;
  TSmoothNormalsA FNormals;
  bool FMade = false;
  std::exception_ptr FFailure;
  std::thread FThread;
};

}  // namespace

// One value shared by all bakes, handed out by reference so that it carries over to the next.
// Nothing locks it, so it must not be changed from several threads at once.
float& LightmapBakeScaleFactor() {
  static float Scale = LightmapStartScale;
  return Scale;
}

bool LightTexelsDirect(const TLightmapTexelSamples& Samples, const TLightMapOptions& Options,
                       const TLightOptAs& Scheme, const TLightmapShadowTrees* Trees,
                       int32_t Threads, TLightmapColors& Colors, TLightMapCalls& Calls,
                       const std::vector<uint8_t>* RayLineTriangles,
                       std::vector<TLightmapDebugLine>* Lines) {
  // Each worker makes the colours of its texels.
  Colors.clear();
  Colors.resize(Samples.size());
  const bool AnyDebug = Lines && (Options.Debug1 || Options.Debug2 || Options.Debug3 ||
                                  (RayLineTriangles != nullptr));
  // One list per texel lets the workers add lines without a lock. Joining them in texel order
  // afterwards keeps the result independent of how the threads were scheduled.
  std::vector<std::vector<TLightmapDebugLine>> TexelLines(AnyDebug ? Samples.size() : 0);
  std::atomic<size_t> Done{0};

  // Constructs the colour of texel i in its slot. Each index belongs to exactly one chunk, so no
  // two workers write the same element.
  auto LightOne = [&](size_t i) {
    const TLightmapTexelSample& S = Samples[i];
    if (!AnyDebug) {
      ::new (&Colors[i]) TLightmapColor(DirectLightAtPoint(S.P, S.N, Options, Scheme, Trees));
      return;
    }
    TLightmapDebugRequest Debug;
    Debug.Debug1 = Options.Debug1;
    Debug.Debug2 = Options.Debug2;
    Debug.Debug3 = Options.Debug3;
    // The triangle number is checked at both ends before it is used as an index, so a sample with
    // a negative one simply draws no ray lines.
    Debug.RayLines = RayLineTriangles && S.Triangle >= 0 &&
                     S.Triangle < static_cast<int32_t>(RayLineTriangles->size()) &&
                     (*RayLineTriangles)[S.Triangle] != 0;
    Debug.Lines = &TexelLines[i];
    ::new (&Colors[i]) TLightmapColor(DirectLightAtPoint(S.P, S.N, Options, Scheme, Trees, &Debug));
  };
  // Rounds up: 600 samples give 3 chunks, the last holding 88. No samples give no chunks.
  const size_t Chunks = (Samples.size() + kTexelChunk - 1) / kTexelChunk;
  auto Work = [&](size_t Chunk, int32_t) {
    const size_t First = Chunk * kTexelChunk, Last = std::min(First + kTexelChunk, Samples.size());
    for (size_t i = First; i < Last; ++i) LightOne(i);
    // Relaxed order is enough because the count only feeds the progress display; no data is handed
    // over through it.
    Done.fetch_add(Last - First, std::memory_order_relaxed);
  };
  auto TriangleAt = [&] {
    const size_t DoneCount = Done.load(std::memory_order_relaxed);
    // Chunks may finish out of order, so the triangle of sample number DoneCount is only an
    // estimate of the position. The minimum keeps the index valid once all samples are done.
    return Samples.empty() ? 0 : Samples[std::min(DoneCount, Samples.size() - 1)].Triangle;
  };
  const bool Cancelled =
      !RunLightmapChunks(Chunks, LightmapThreadCount(Threads, Chunks), Calls, Work, TriangleAt);
  // On a cancel Lines is left untouched and Colors may be incomplete, so the caller must not use
  // the colours.
  if (Cancelled) return false;
  if (AnyDebug)
    for (const auto& L : TexelLines) Lines->insert(Lines->end(), L.begin(), L.end());
  return true;
}

bool SetOrAddLightMapTexture(TFaceA& Face, TGLMaterialLibrary& Library, TLightMapCalls& Calls,
                             bool& Stop, const TLightmapBitmap& Bitmap, TUndoPointOnce* Undo,
                             int32_t Threads) {
  if (!Calls.LogStep("SetOrAdd texture ... ")) {
    // Stop sets a cancel apart from the ordinary false, which only says that no new material was
    // needed.
    Stop = true;
    return false;
  }
  bool Added = false;
  if (Face.Material2.empty()) {
    const std::string Name = UniqueMaterialName(&Library, "LightMap");
    Library.Add(Name);
    // The undo point has to be taken before Material2 is written, or it would already hold the new
    // name.
    if (Undo) Undo->BeforeChange();
    Face.Material2 = Name;
    Added = true;
  }
  // Looked up by name for new and existing materials alike. If the library has no material of that
  // name, the picture is not stored. Modulate multiplies the texture with the colour beneath
  // instead of replacing it.
  if (TGLLibMaterial* M = Library.LibMaterialByName(Face.Material2)) {
    M->Texture.TextureMode = tmModulate;
    M->Texture.SetEnabled(true);
    M->Texture.Image = LightmapBitmapImage(Bitmap, Threads);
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
  // Both checks above guarantee a valid MeshCur here. FaceCur is known to be valid only when
  // AllFaceGroups is off, and Chosen ignores it otherwise.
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
  // Packing alone makes no bitmaps, so memory matters only with lighting. The product is formed in
  // double to avoid integer overflow, at 8 bytes a texel: four groups at 1024 x 1024 need 32 MB.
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

  // Sized for all groups, not just the chosen ones, so that the group number is the index. The
  // bitmaps live outside the pass loop because later passes build on them.
  std::vector<TLightmapBitmap> Bitmaps(GroupCount);
  TLightmapPackSettings Settings;
  Settings.TextureSize = S;
  Settings.Padding = Options.Padding;
  Settings.NormalsThreshold = 1 - Options.NormalsAngle;
  Settings.Threads = Options.Threads;
  float& ScaleFactor = LightmapBakeScaleFactor();
  // The report gives the groups, iterations and scale of the last group packed, but the time of
  // the whole bake.
  int32_t LastGroups = 0;
  int64_t LastIterations = 0;
  float LastScale = 0;
  TSpotFFA Falloff;
  TLightmapShadowTrees Trees;
  bool TreesBuilt = false;
  bool Gathering = false;
  // Ends the gathering on every return below, and on an exception, but only if it was begun. It
  // holds a reference to the flag because that is set later, in the pass loop.
  struct TEndGather {
    TLightmapGatherService& G;
    bool& On;
    ~TEndGather() {
      if (On) G.EndGather();
    }
  } EndGather{Gather, Gathering};

  TBakeNormals Normals(Model.MeshA1, MeshCur);
  // With one thread to use they are made in turn, when first asked for.
  if (Options.DirectLighting && LightmapThreadCount(Options.Threads, SIZE_MAX) > 1) Normals.Start();

  // Pass 0 always runs, so 3 iterations make four passes, 0 to 3. Without radiosity, or with a
  // negative count, there is just the one.
  const int32_t Passes = Options.Radiosity ? std::max(Options.Iterations, 0) : 0;
  for (int32_t Pass = 0; Pass <= Passes; ++Pass) {
    // Gathering begins only after pass 0 has given its lightmaps to the materials. If it cannot
    // begin, the passes still run, with empty snapshots.
    if (Pass == 1) {
      Gathering = Gather.BeginGather(Options.SpotSize, Options.WorldColor);
      if (Falloff.empty()) BuildSpotFalloffTable(Falloff, Options.SpotSize, Options.SpotSize);
      Gather.DisplaysChanged();
    }
    // Groups whose bitmaps are finished in this pass. Their materials are set after the loop, so
    // no group gathers light from a picture made in the same pass.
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
      // Noted as soon as a group is packed, so that any later return still tells the caller what
      // to refresh.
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
      // Waits for the normals thread on the first group, and may throw that thread's exception;
      // later groups get the same normals.
      const TSmoothNormalsA& MeshNormals = Normals.Get();
      // Tested only here, so that packing without lighting works with no scheme selected.
      if (!Scheme) {
        Calls.LogError("Error. Light scheme is not selected !");
        return Out;
      }
      // Fresh marks for each group: the sampler receives them first, and EdgeFillTexels works with
      // the same ones at the end.
      TLightmapMarks Marks;
      Marks.Reset(std::max(S, 0));
      if (!Calls.LogStep("Calc octree ... ")) return Out;
      // The shadow meshes are the same for all groups and passes, so the trees are built once. A
      // null mesh keeps its slot, with a tree that is never built.
      if (!TreesBuilt) {
        Trees.Trees.resize(ShadowMeshes.size());
        for (size_t i = 0; i < ShadowMeshes.size(); ++i)
          if (ShadowMeshes[i]) Trees.Trees[i].Build(*ShadowMeshes[i]);
        TreesBuilt = true;
      }
      // A bitmap that already has the right size comes from an earlier pass; filling it again
      // would wipe out the light it holds.
      if (Bitmaps[g].Size != S)
        FillLightmapBitmap(Bitmaps[g], S, Options.TextureColor, Options.Threads);
      const TFaceA& Face = Mesh.FaceG[g];
      if (!Calls.LogStage("Calc triangles ... ", static_cast<int32_t>(Face.FgTrig.size())))
        return Out;
      TLightmapTexelSamples Samples;
      std::string Error;
      const TLightmapSampleResult Sampled =
          SampleFaceGroupTexels(Mesh, g, MeshNormals, Options, Marks, Samples, Calls, Error);
      // A cancel ends the bake without a message, while other failures are logged with the
      // sampler's own text.
      if (Sampled == TLightmapSampleResult::Cancelled) return Out;
      if (Sampled != TLightmapSampleResult::Done) {
        Calls.LogError(Error);
        return Out;
      }
      TLightmapColors Colors;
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
        // Passed on in this thread once the workers are done, so Gather is not called from several
        // threads.
        for (const TLightmapDebugLine& L : Lines) Gather.AddDebugLine(L[0], L[1]);
      } else {
        Colors.assign(Samples.size(), TLightmapColor{});
        Gather.SetGatherFocal(Options.RadiosityFocal);
        // Each texel needs a snapshot of its own, looking from its point along its normal, and
        // they are taken one after another in this thread.
        for (size_t i = 0; i < Samples.size(); ++i) {
          const TLightmapTexelSample& Sm = Samples[i];
          const TAffineVector d = VectorNormalize(Sm.N);
          const QImage Shot =
              Gathering ? Gather.GatherSnapshot(Sm.P, d, GatherUpVector(d)) : QImage();
          // Shot is a null image when gathering could not begin, so this call has to accept one.
          Colors[i] = WeightedSnapshotColor(Shot, Falloff, Options.SpotSize, Options.SpotSize,
                                            Options.RadiosityBrightness);
          if (!Calls.UpdateProgress(kBakeProgressMs, Sm.Triangle)) return Out;
        }
      }
      if (!WriteLightmapTexels(Bitmaps[g], Samples, Colors, Pass > 0, Options, Calls)) return Out;
      if (Options.Contour &&
          !EdgeFillTexels(Bitmaps[g], Marks, Options.Quality, Calls, Options.Threads))
        return Out;
      // Reached only when the group's texels, and its contour if wanted, are complete; only such
      // groups get their material set.
      Handled.push_back(g);
    }
    // Pack-only ends here in pass 0 even if Radiosity is set, so later passes always start from
    // lit bitmaps.
    if (!Options.DirectLighting) {
      Out.End = TLightmapBakeEnd::PackedOnly;
      Out.Changes |= TChange::RedrawTriangles;
      Out.Report = PackingReport("LigthMap packing", LastGroups, LastIterations, Seconds(),
                                 LastScale, " sec");
      // A pack-only run puts the shared scale back to its start value; a finished light bake does
      // not reset it here.
      ScaleFactor = LightmapStartScale;
      return Out;
    }
    for (int32_t g : Handled) {
      bool Stop = false;
      SetOrAddLightMapTexture(Mesh.FaceG[g], Library, Calls, Stop, Bitmaps[g], &Undo,
                              Options.Threads);
      // Materials set before the cancel stay set, and Out.Changes already includes them.
      if (Stop) return Out;
      Out.Changes |= TChanges(TChange::Materials) | TChange::FaceGroups | TChange::RebuildAll;
    }
  }
  // End is set only here and in the pack-only case, so every early return leaves it at its
  // default.
  Out.End = TLightmapBakeEnd::Finished;
  Out.Report = PackingReport("LigthMap Direct Light", LastGroups, LastIterations, Seconds(),
                             LastScale, " sec.");
  return Out;
}
