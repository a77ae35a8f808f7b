#pragma once

// The physics page's editor: the commands on bodies, geoms and joints, the tree and joint list
// the page shows, the mesh links, the Newton axes, the selection highlight and the description
// of the wire preview and the joint lines. Nothing here draws or owns a widget: the page hands
// it the values of its controls and shows what it returns, so every command runs headless.
//
// The physics lists stay outside the undo history; every edit marks the document modified.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/vector_types.h"
#include "model/physics_description.h"

class TDocument;
class TEditorHost;

// ---- Preview description ----

enum class TPreviewKind : uint8_t {
  // An invisible holder (a body's frame or a shape's container).
  Dummy,
  // Edges of a box of edge 1, scaled.
  WireBox,
  // Solids of the engine's default sizes: sphere of radius 0.5, cube and plane of edge 1,
  // cylinder and cone of radius 0.5 and height 1 along their up vector.
  Cube,
  Sphere,
  Cylinder,
  Cone,
  Plane,
  Torus,
  // A segment from the origin to RayEnd.
  Ray
};

struct TPreviewObject {
  TPreviewKind Kind = TPreviewKind::Dummy;
  // The index of the parent among the description's objects; -1: the preview parent.
  int32_t Parent = -1;
  // The index in the body list of the record shown.
  int32_t Tag = -1;
  TAffineVector Position{0, 0, 0};
  // The local Z and Y axes.
  TAffineVector Direction{0, 0, 1};
  TAffineVector Up{0, 1, 0};
  TAffineVector Scale{1, 1, 1};
  // A geom's colour on its solids; bodies and wire boxes draw without colour.
  bool Colored = false;
  TVector Color{1, 1, 1, 1};
  // Drawn as lines.
  bool Wire = true;
  // Spheres: the latitudes kept (degrees) and the stacks (0: the default).
  float Top = 90;
  float Bottom = -90;
  int32_t Stacks = 0;
  // Cylinders: end discs; cylinders and tori: sizes.
  bool Caps = true;
  float Height = 1;
  float Radius = 0.5f;
  float MinorRadius = 0.1f;
  TAffineVector RayEnd{0, 0, 0};
};

using TPhysicsPreview = std::vector<TPreviewObject>;

// The preview of the whole list: per body of shape 1..5 a frame with the body's shape and its
// geoms inside; Wire draws the geoms' solids as lines; Newton gives spheres three diameters.
TPhysicsPreview BuildPhysicsPreview(const TBodyAList& Bodies, bool Wire, bool Newton);

// Direction and up of a cylinder or capsule lying by Axis; false for an axis outside 0..2
// (the engine's default placement, no cap offset).
bool AxisOrientation(int32_t Axis, TAffineVector& Direction, TAffineVector& Up);

using TLineSegment = std::pair<TAffineVector, TAffineVector>;
// Per joint: a segment from each listed body to the anchor, the axes of a ball, the first axis
// of the others and the second axis of types 4..7.
std::vector<TLineSegment> BuildJointLines(const TJointsAList& Joints, const TBodyAList& Bodies);

// The rotation matrix of a record's quaternion, normalised first; the identity for a zero or
// non-finite quaternion.
TMatrix RotationMatrixOf(const TQuaternion& Q);
// The record's local matrix: rotation, then its position.
TMatrix PlacementMatrixOf(const TVXMPhysBodGe& Record);

// The list line of joint Index ("3) Hinge2").
std::string JointListLine(int32_t Index, const TPhysJointRec& Joint);
// Source's name without its trailing digits, or Base when nothing is left.
std::string CloneBaseName(const std::string& Name, bool IsBody);
// The axis Newton mode gives a record of Shape: 2 for cylinders and capsules in Newton mode,
// else 0 for cylinders and 1 for capsules; -1 for other shapes (they keep theirs).
int32_t NewtonAxisOf(uint8_t Shape, bool Newton);

// ---- The page's controls as values ----

// What the body controls show and hand back.
struct TBodyControls {
  // The type combo: its items and index (shape - 1).
  std::string ShapeItems;
  int32_t TypeIndex = 0;
  TAffineVector Position{0, 0, 0};
  TAffineVector Size{0, 0, 0};
  TMatrix Rotation = IdentityHmgMatrix;
  float Mass = 0;
  float Density = 0;
  float Tag = 0;
  int32_t AxisIndex = 0;
  bool Enabled = true;
  bool Gravity = true;
  bool FiniteRot = false;
  bool AutoDisable = false;
  bool AutoDisableDef = true;
  float Linear = 0;
  float Angular = 0;
  float Time = 0;
  float Steps = 0;
  std::string MeshLinks;
};

// Which body controls a record shows.
struct TBodyControlsState {
  bool MeshList = false;
  bool BodyOnly = false;
  bool ScaleY = true;
  bool ScaleZ = true;
  bool AxisShown = false;
};

struct TJointControls {
  int32_t TypeIndex = 0;
  std::string BodyItems;
  // -1: nothing chosen.
  int32_t Body1 = -1;
  int32_t Body2 = -1;
  TAffineVector Anchor{0, 0, 0};
  TMatrix Axis1 = IdentityHmgMatrix;
  TMatrix Axis2 = IdentityHmgMatrix;
  TJointParams Params{};
};

// One node of the tree: the root (Id NoBody, level 0), a body (1) or a geom (2).
struct TPhysTreeNode {
  uint32_t Id = NoBody;
  int32_t Level = 0;
  std::string Name;
};

class TVXMPhysEdit {
 public:
  TVXMPhysEdit(TDocument& Doc, TEditorHost& Host);

  TPhysicsDescription& Physics();
  TBodyAList& Bodies() { return Physics().Bodies; }
  TJointsAList& Joints() { return Physics().Joints; }

  // ---- Modes ----
  bool NewtonMode() const { return FNewton; }
  // Keeps a new value and applies the Newton axes; true when it changed.
  bool SetNewtonMode(bool Newton);
  void ApplyNewtonAxes();
  bool ViewLines = true;

  // ---- Tree and selection ----
  // The root first, each body followed by its geoms.
  std::vector<TPhysTreeNode> TreeNodes() const;
  // Nothing, the root or a record.
  void SelectNone();
  void SelectRoot();
  void Select(uint32_t Id);
  // The tree node at Position (0 the root); nothing when out of range.
  void SelectTreePosition(int32_t Position);
  // The selection's position in TreeNodes; -1 for none.
  int32_t SelectedTreePosition() const;
  bool RootSelected() const { return FRootSelected; }
  uint32_t SelectedId() const { return FSelected; }
  // The selected record when it is listed; null otherwise.
  TVXMPhysBodGe* SelectedRecord();
  // The record of a preview tag (its list index); false when it is none.
  bool SelectByTag(int32_t Tag);

  // ---- Body controls ----
  TBodyControls ControlsOf(const TVXMPhysBodGe& Record) const;
  TBodyControlsState ControlsStateOf(const TVXMPhysBodGe& Record) const;
  // Writes every control back into the selected record; beeps without one. The axis index is
  // corrected for geoms (see ControlsOf) and handed back.
  bool ApplyBodyControls(TBodyControls& Controls);

  // ---- Commands; each beeps and changes nothing when it cannot act ----
  // With the root selected a body, with a body selected a geom of it.
  bool AddItem(int32_t TypeIndex, const TAffineVector& Position, const TMatrix& Rotation);
  bool DeleteSelected();
  bool CloneSelected();
  bool RandomizeColors();
  bool RenameSelected();
  bool MoveSelectedUp() { return MoveSelected(-1); }
  bool MoveSelectedDown() { return MoveSelected(1); }
  // Mesh links of the selected record; Line is the selected line of the list (-1 none). The
  // move commands return the moved line's new index, -1 when refused.
  bool AddMeshLink();
  bool DeleteMeshLink(int32_t Line);
  int32_t MoveMeshLink(int32_t Line, int32_t Step);
  // The model-space point the camera looks at for a record; false when there is none.
  bool FocusPoint(uint32_t Id, TAffineVector& Point) const;

  // ---- Joints ----
  std::vector<std::string> JointLines() const;
  int32_t SelectedJoint = -1;
  TJointControls JointControlsOf(int32_t Index) const;
  // Writes the controls into the selected joint; beeps without one.
  bool ApplyJointControls(const TJointControls& Controls);
  bool AddJoint(int32_t TypeIndex, const TAffineVector& Anchor);
  bool CloneJoint(int32_t TypeIndex);
  // Shift: every joint after the question.
  bool DeleteJoint(bool Shift);
  bool MoveJoint(int32_t Step);

  // ---- Highlight ----
  // The tags the selection marks: a record, and a body's geoms with it; a joint's two bodies.
  std::vector<int32_t> HighlightTagsOfRecord(uint32_t Id) const;
  std::vector<int32_t> HighlightTagsOfJoint(int32_t Index) const;
  void StartHighlight(uint32_t NowMs);
  // True once, when a started highlight's time is over.
  bool CheckHighlight(uint32_t NowMs);
  bool HighlightPending() const { return FHighlightPending; }
  static constexpr uint32_t HighlightMs = 500;

  // The mesh choice "Add mesh" remembers for the run.
  int32_t LastMeshIndex = 0;

 private:
  bool MoveSelected(int32_t Step);
  void Modified();
  bool Refuse();

  TDocument& FDoc;
  TEditorHost& FHost;
  bool FNewton = false;
  bool FRootSelected = false;
  uint32_t FSelected = NoBody;
  bool FHighlightPending = false;
  uint32_t FHighlightUntil = 0;
};
