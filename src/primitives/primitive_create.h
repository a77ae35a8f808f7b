#pragma once

// The create command of the primitive page: builds a built-in type into the scratch mesh and
// copies it, placed by the primitive box, into the current mesh and face group (or a new face
// group), under one undo point. Also the scratch mesh's rest state.

#include <cstdint>
#include <string>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "primitives/vexmo_elements.h"

class TMsEdit;

// Where the copy goes and how: the box's placement and the page's options.
struct TPrimPlacement {
  TAffineVector Position{0, 0, 0};
  TAffineVector Scale{1, 1, 1};
  TMatrix Rotation = IdentityHmgMatrix;
};

struct TPrimCreateRequest {
  int32_t Type = 0;
  TPrimParams Params;
  TPrimPlacement Placement;
  bool NewFaceGroup = true;
  bool SelectPoints = false;
  bool SelectTriangles = false;
  bool YUp = true;
  std::string FaceGroupName = "Group";
};

// Where the box puts a point of the scratch mesh: scaled per axis, rotated, then moved.
TAffineVector PlacePrimitivePoint(const TAffineVector& Point, const TPrimPlacement& Placement);

// The scratch mesh at rest: no points, no texture points, one face group without triangles.
void ClearPrimScratchMesh(TMeshA& Scratch);

struct TPrimCopyCounts {
  int32_t Points = 0;
  int32_t Triangles = 0;
};
// Appends Scratch's points (scaled per axis, rotated, then moved), its layer-0 texture points
// and the triangles of its face group 0 to Mesh and face group Face. Indices are kept inside
// Mesh, which gets one texture point (0, 0) when it has none and triangles come. A placement
// that mirrors (the scale's components multiply to a negative value) turns the copied
// triangles' corners round, so the copy keeps its outside out.
// With KeepSelection, points and triangles not selected by the flags keep the scratch mesh's
// selection (scripts select what they build); else they come unselected.
TPrimCopyCounts CopyPrimitiveIntoMesh(const TMeshA& Scratch, TMeshA& Mesh, int32_t Face,
                                      const TPrimPlacement& Placement, bool SelectPoints,
                                      bool SelectTriangles, bool KeepSelection = false);

// The guards of "Create" about the target mesh (one exists, is current and no proxy); false
// after telling the user.
bool PrimitiveTargetMeshGuards(TMsEdit& Ed);
// The face group "Create" copies into: with NewFaceGroup a new one named Name (with its own
// undo point when Undo; face group 0 made current when none is), else the current one. False
// when there is none.
bool PrimitiveTargetFaceGroup(TMsEdit& Ed, bool NewFaceGroup, const std::string& Name, bool Undo);
// The end of "Create" after the copy: the vertex animations fitted to the new point count, the
// point display, the counts in the status bar followed by Suffix, and the lists.
void FinishPrimitiveCopy(TMsEdit& Ed, const TPrimCopyCounts& Added,
                         const std::string& Suffix = std::string());

// Builds into the scratch mesh's face group 0 in place of the generator's dispatcher (the text
// primitive, whose glyphs come from a library above this one).
class TPrimScratchBuilder {
 public:
  virtual ~TPrimScratchBuilder() = default;
  // Elements targets the scratch mesh's face group 0; true when it built.
  virtual bool Build(TVexmoElements& Elements) = 0;
};

// The body of "Create" for a built-in type (0..40), run inside the command runner. False when a
// guard refused or nothing was built (the user was told why). The text and the impostor are not
// the dispatcher's: the text is built by Builder when one is given, otherwise both are refused.
bool CreateBuiltinPrimitive(const TPrimCreateRequest& Request, TMsEdit& Ed,
                            TVexmoElements& Elements, TMeshA& Scratch,
                            TPrimScratchBuilder* Builder = nullptr);
