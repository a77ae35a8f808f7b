#pragma once

// Lightmap texture coordinates for the triangles of one face group, in 0..1 of a square texture
// page, each triangle with its own place:
//   1. each triangle is projected flat onto the coordinate plane that faces its normal most;
//   2. neighbouring triangles (a shared point index) with the same plane whose unit normals'
//      dot product is above a threshold are joined into groups;
//   3. each group becomes one rectangle (its projected extent divided by the scale, plus the
//      padding), and all of them are packed into one page by the rectangle packer, the scale
//      (world units per texel) growing by 5 % per failed pass until everything fits;
//   4. the projected coordinates are mapped into their rectangle, half the padding inside it,
//      and divided by the texture size.
//
// Two callers: the texture editor's "Pack as lightmap" (TTxEdit::LMTextureTriangles: texture
// 1024, padding 3, threshold 0, no progress) and the lightmap baking, which packs every chosen
// face group with its window's settings through PackFaceGroupForBaking and reports to the window
// through TLightmapPackProgress.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "texture/lightmap_unfilled_allocator.h"

class TUndoPointOnce;

// The start value of the scale (world units per lightmap texel), `ScaleFactor`. The baking keeps
// its own scale from run to run (a stopped run leaves the grown value); the texture editor's
// command starts from this every time.
inline constexpr float LightmapStartScale = 0.000002f;
// The scale grows by this factor per failed pass; the stop question comes every so many passes.
inline constexpr float LightmapScaleGrowth = 1.05f;
inline constexpr int64_t LightmapQuestionPasses = 500;

// Per triangle of the face group, in triangle order.
// Per corner the projected U and V (world units), replaced at the end by the lightmap
// coordinates in 0..1; the third value of a corner is not used.
// The working lists of a packing leave the items a resize adds unmade: the worker threads that
// fill them first touch their memory.
using TLCoords =
    std::vector<std::array<TAffineVector, 3>, TUnfilledAllocator<std::array<TAffineVector, 3>>>;
struct TGrpFace {
  int32_t Axis = 0;   // 0 projection onto the X-Y plane, 1 onto Y-Z, 2 onto X-Z
  int32_t Group = 0;  // 1 and up
  int32_t Page = 0;
  float RectX = 0;  // where the group's rectangle was placed (texels)
  float RectY = 0;
};
using TGrpFaces = std::vector<TGrpFace, TUnfilledAllocator<TGrpFace>>;
struct TMarkedA {
  int32_t Group = 0;  // 0: not placed yet
  float RectX = 0;
  float RectY = 0;
  float MinU = 0;  // the smallest projected U and V of the group
  float MinV = 0;
  int32_t Page = 0;
};
using TMarkedAs = std::vector<TMarkedA, TUnfilledAllocator<TMarkedA>>;

struct TLightmapPackSettings {
  int32_t TextureSize = 1024;  // S
  int32_t Padding = 3;         // P texels round each group; the coordinates start P / 2 inside
  // T: two triangles join only when the dot product of their unit normals is above it.
  float NormalsThreshold = 0;
  // Threads that try the growing scales side by side (0: one per core); the first scale that
  // fits decides, as if they were tried one by one.
  int32_t Threads = 0;
};

// What a long packing reports and asks. Every method has a "nothing to show" default; the
// baking's window implements it, the texture editor's command passes an object that only asks
// the stop question. A method returning false means "Cancel" was pressed: the packing stops at
// once and writes nothing.
class TLightmapPackProgress {
 public:
  virtual ~TLightmapPackProgress() = default;
  // The progress restarts with a caption and a number of steps.
  virtual bool LogStage(const std::string& /*Caption*/, int32_t /*Steps*/) { return true; }
  // A line of the log, one step on.
  virtual bool LogStep(const std::string& /*Text*/) { return true; }
  // One step on.
  virtual bool StepProgress() { return true; }
  // Every LightmapQuestionPasses failed passes: the question (LightmapStopQuestion's text) with
  // Yes and No, after a beep; true (Yes) stops the packing. The default goes on.
  virtual bool AskStop(const std::string& /*Question*/) { return false; }
  // About every 20 ms while worker threads do a stage of the run and the calling thread waits:
  // the window serves its events (repaints, "Cancel"); false once "Cancel" was pressed.
  virtual bool ServeWhileWaiting() { return true; }
};

// "Iterations number: %d  ScaleFactor: %.6f .\r\nSeems texture is too small.\r\nStop
// calculations ?"
std::string LightmapStopQuestion(int64_t FailedPasses, float Scale);

enum class TLightmapPackResult : uint8_t {
  Packed,     // every group placed; the coordinates are in Coords
  Stopped,    // Yes to the stop question, or "Cancel": nothing to write
  TooSmall,   // the groups do not fit even as padding alone: refused at once
  BadPoints,  // a triangle names a missing point or a point that is not a finite number
};

// The message for TooSmall (the groups, the padding and the texture size it did not fit).
std::string LightmapTooSmallMessage(int32_t Groups, const TLightmapPackSettings& Settings);
// The message for BadPoints.
extern const char* const LightmapBadPointsMessage;

// The working arrays of one face group and what its packing came to.
struct TLightmapPacking {
  TLCoords Coords;
  TGrpFaces Faces;
  TMarkedAs Marked;
  // Unit plane normals (zero for a degenerate triangle).
  std::vector<TAffineVector, TUnfilledAllocator<TAffineVector>> Normals;
  int32_t Counter = 1;  // groups are 1 .. Counter - 1 (some may be empty)
  int32_t Groups = 0;   // non-empty groups packed
  int64_t FailedPasses = 0;
  float Scale = LightmapStartScale;  // the scale the packing ended with
};

// Step 1: every triangle's axis and projected corners; its unit normal. False (nothing filled)
// when a triangle names a missing point or a point that is not finite, or for a proxy mesh or a
// face group outside the mesh. Ranges of triangles go to Threads worker threads (0: one per
// core) while this thread serves Progress (when given).
bool ProjectTrianglesByAxis(const TMeshA& Mesh, int32_t FaceGroup, TLightmapPacking& Work,
                            int32_t Threads = 0, TLightmapPackProgress* Progress = nullptr);
// Step 2: Faces[].Group and Counter. The groups are the connected parts of the relation "same
// axis, dot of the unit normals > Threshold (strictly), one uses a point index of the other"; a
// zero or not finite normal relates to nothing. A group is numbered as the first triangle that
// no earlier triangle relates to, counted in triangle order from 1, so the numbers follow the
// groups' first triangles. Runs in time linear in the triangles times the squares of the
// triangle counts at their points, on Threads worker threads (0: one per core) with the same
// result as one. False when Progress cancelled.
bool GroupTrianglesByNormals(const TMeshA& Mesh, int32_t FaceGroup, float Threshold,
                             TLightmapPacking& Work, TLightmapPackProgress& Progress,
                             int32_t Threads = 0);
// Step 3 and 4: the passes from Scale on (Work.Scale receives the last one tried), then the
// mapping of Coords into 0..1; Marked and the faces' RectX, RectY and Page on success. Before the
// passes the groups are packed once as padding alone, the limit of a growing scale: TooSmall
// when even that fails.
TLightmapPackResult PackTriangleGroups(TLightmapPacking& Work,
                                       const TLightmapPackSettings& Settings, float Scale,
                                       TLightmapPackProgress& Progress);

// Steps 1 to 4 over the face group's triangles.
TLightmapPackResult PackFaceGroupLightmap(const TMeshA& Mesh, int32_t FaceGroup,
                                          const TLightmapPackSettings& Settings, float Scale,
                                          TLightmapPacking& Work, TLightmapPackProgress& Progress);

// Writes the packed coordinates into Layer: every triangle (or only the selected ones), each
// corner pointed at the layer's lowest texture point with exactly these values, appended when
// there is none (in corner order). Undo (when given) is called right before the first change.
// With more than one of Threads (0: one per core) the texture points are found on worker
// threads while this thread serves Progress (when given); the result is the same.
void WriteLightmapCoords(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer,
                         const TLightmapPacking& Work, bool OnlySelected,
                         TUndoPointOnce* Undo = nullptr, int32_t Threads = 0,
                         TLightmapPackProgress* Progress = nullptr);

// The baking's packing of one chosen face group: the progress stages ("    LightMap packing
// ..." with 5 steps and the log lines of the steps, "Calc groups partitions ..." with 300
// steps for the passes), the packing from ScaleFactor, then Undo (the run's one "Add
// Lightmap" point) and layer 1 of every triangle of the face group. Iterations receives the
// failed passes added, on success as on a stop; FinalScale the scale the packing reached.
// ScaleFactor goes back to LightmapStartScale after a packed face group and keeps the grown
// value after a stop. Nothing changes unless the result is Packed. Groups (when given)
// receives the number of groups packed.
TLightmapPackResult PackFaceGroupForBaking(TMeshA& Mesh, int32_t FaceGroup,
                                           const TLightmapPackSettings& Settings,
                                           float& ScaleFactor, TLightmapPackProgress& Progress,
                                           TUndoPointOnce& Undo, int64_t& Iterations,
                                           float& FinalScale, int32_t* Groups = nullptr);
