#pragma once

// The lightmap calculation behind "Start" of the lightmap generator window. For the current
// mesh, for the current face group or for all of them: lightmap coordinates in texture layer 1
// (the packing), a TextureSize x TextureSize bitmap lit by the light scheme with optional
// shadows (pass 0) and radiosity passes (passes 1 .. Iterations), and a library material per
// face group ("LightMap" and a number, named in the face group's Material2) carrying the bitmap
// as its texture in modulate mode.
//
// The long stages run on worker threads (lightmap_workers.h): the scales the packing tries, the
// walk that picks every texel's point and normal, the direct lighting, the writing of the colours,
// the edge fill and the picture handed to the material. Each stage keeps the results of one
// thread working in triangle order, so the bitmap is the same whatever the number of threads. The
// workers only read the model, the normals, the shadow trees and the scheme; the calling thread
// meanwhile serves the window's progress and events, whose "Cancel" the workers see at once. The
// radiosity passes render through the gather service on the calling thread.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/material_library.h"
#include "model/change_mask.h"
#include "model/model_records_ext.h"
#include "model/model_state.h"
#include "texture/lightmap_gather.h"
#include "texture/lightmap_options.h"
#include "texture/lightmap_sampling.h"

class TGLBaseMesh;
class TUndoPointOnce;

enum class TLightmapBakeEnd : uint8_t {
  Finished,    // every pass done; Report holds the direct-light report
  PackedOnly,  // "Direct Lighting" off: every chosen face group packed; Report holds its report
  Ended,       // an error was logged, or "Cancel": what was done so far stays
};

struct TLightmapBakeOutcome {
  TLightmapBakeEnd End = TLightmapBakeEnd::Ended;
  std::string Report;
  // What the run changed (nothing but the packing when it ended early).
  TChanges Changes;
};

// The start value and the current value of the baking's scale (world units per lightmap
// texel). A run stopped during packing leaves the grown value for the next run.
float& LightmapBakeScaleFactor();

// Runs the calculation on Model's mesh MeshCur (face group FaceCur, or all with
// AllFaceGroups). Scheme is the light scheme in use, nullptr when none is selected. Shadows are
// cast against ShadowMeshes (the current mesh's display first). Undo is asked right before the
// first change ("Add Lightmap", once per run).
TLightmapBakeOutcome BakeLightMap(TModelState& Model, int32_t MeshCur, int32_t FaceCur,
                                  const TLightMapOptions& Options, const TLightOptAs* Scheme,
                                  TGLMaterialLibrary& Library, TLightMapCalls& Calls,
                                  TLightmapGatherService& Gather,
                                  const std::vector<const TGLBaseMesh*>& ShadowMeshes,
                                  TUndoPointOnce& Undo);

// Hands a face group its lightmap: a face group without Material2 gets a new material "LightMap"
// and the first free number (the result is then true); the material Material2 names gets the
// bitmap as its enabled texture in modulate mode. A Material2 naming no material changes
// nothing. "Cancel" in its log step sets Stop and does nothing else. The picture is made on
// Threads threads (0: one per core).
bool SetOrAddLightMapTexture(TFaceA& Face, TGLMaterialLibrary& Library, TLightMapCalls& Calls,
                             bool& Stop, const TLightmapBitmap& Bitmap,
                             TUndoPointOnce* Undo = nullptr, int32_t Threads = 0);

// Lights the picked texels of the direct pass with Threads threads (0: one per core), colour i
// for sample i. False when Calls reported "Cancel" (the colours are then incomplete). With a
// debug request, each texel's lines are appended to Lines in the samples' order.
bool LightTexelsDirect(const TLightmapTexelSamples& Samples, const TLightMapOptions& Options,
                       const TLightOptAs& Scheme, const TLightmapShadowTrees* Trees,
                       int32_t Threads, TLightmapColors& Colors, TLightMapCalls& Calls,
                       const std::vector<uint8_t>* RayLineTriangles = nullptr,
                       std::vector<TLightmapDebugLine>* Lines = nullptr);
