#pragma once

// "Cut" of the primitive page: the triangles of the current face group are cut along the
// surface of the primitive the page shows (built into the scratch mesh, placed by the box).
// Every crossed triangle is replaced by its pieces on both sides; by the mode the pieces behind
// the primitive's surface ("cut in": inside a closed primitive), those in front of it ("cut
// out") or none are then removed. One undo point, taken before the first change.

#include <cstdint>
#include <string>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "primitives/primitive_create.h"

class TEditorHost;
class TMsEdit;
class TUndoA;
class TVexmoElements;

// The item index of the mode list.
enum class TPrimCutMode : int32_t { CutIn, CutOut, DontCut };

// The bone of whichever of Mesh's points I0, I1, I2 lies nearest to Position (an index outside
// the points counts as 2^31 away). Ties go to the later point.
int16_t NearestCornerBone(const TMeshA& Mesh, int32_t I0, int32_t I1, int32_t I2,
                          const TAffineVector& Position);

struct TPrimCutSettings {
  TPrimCutMode Mode = TPrimCutMode::CutIn;
  // Where the box puts the primitive's points.
  TPrimPlacement Placement;
  // The run asks whether to stop each time this much time has passed since it started (or
  // since the user chose to go on).
  int64_t TimeOutMs = 30000;
  // No further pass once the face group grew by more triangles than this.
  int32_t GrowthLimit = 3000;
};

struct TPrimCutResult {
  // Something was cut (and the undo point taken).
  bool Cut = false;
  int32_t AddedPoints = 0;
  int32_t AddedTriangles = 0;
  bool TooBig = false;
};

// Cuts face group Face of Mesh with the triangles of Cutter's face group 0. The undo point
// "Cut current facegroup" goes to Undo (when given) before the first change; Host answers the
// time-out question and gets the pass mark in panel 3. Every crossing is decided exactly, once:
// a triangle crossed by several primitive triangles is split along all of them in one pass;
// where the cut crosses an edge, the triangles on both sides share one new point at the same
// place, and every triangle of the mesh with such a point on an edge (in this face group or
// another) is split through it, one across a seam (other points at the same places) through a
// copy of it: "don't cut" keeps a closed surface closed. A piece lies behind the primitive's
// surface ("cut in" removes it) or in front of it ("cut out" removes it) as the crossings along
// its border say; where they disagree, or a crossing ends inside the triangle with nothing
// else around, the pieces there stay in every mode. A new point on an edge takes the bone and
// bone weights of the nearer end of that edge (NewEdgePoint), one inside a triangle those of
// the corner NearestCornerBone names. Once the face group has grown by more than the growth
// limit, no further triangle is cut.
TPrimCutResult CutFaceGroupWithPrimitive(TMeshA& Mesh, int32_t Face, const TMeshA& Cutter,
                                         const TPrimCutSettings& Settings, TEditorHost& Host,
                                         TUndoA* Undo);

struct TPrimCutRequest {
  int32_t Type = 0;
  TPrimParams Params;
  // The primitive is built as the preview shows it: with the camera's up axis.
  bool YUp = true;
  TPrimCutSettings Settings;
};

// The body of "Cut", run inside the command runner: the primitive is built into Scratch (which
// keeps it), then the current face group is cut. Nothing current: nothing happens. The text,
// the impostor, scripts, a proxy mesh and an empty primitive only beep. The report goes to
// panel 3 of the status bar. True when something was cut.
bool CutWithPrimitive(const TPrimCutRequest& Request, TMsEdit& Ed, TVexmoElements& Elements,
                      TMeshA& Scratch);
