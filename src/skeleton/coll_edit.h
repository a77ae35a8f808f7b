#pragma once

// The collider editor of the skeleton page's "colliders" tab: the commands on the model's
// collider lists and colliders, showing the selected collider in the page's controls and
// storing a control's change into it, and the 3D preview: one solid per collider of the current
// list, placed on its bone every frame, with the limit axes as line segments.
//
// The editor reaches the page through small interfaces (two row lists and the property
// controls) and the scene through a preview sink, so every command and the whole preview
// description run without a window; tests and benchmarks use plain lists.
//
// Collider edits are outside the undo history; each one marks the document modified.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/keyboard_helpers.h"
#include "engine/material_library.h"
#include "engine/vector_types.h"
#include "model/model_records_ext.h"

class TDocument;
class TEditorHost;
class TSkelRowList;
class TSkeleton;

// The control of the property panel that changed; applying stores only its field.
enum class TColliderField : uint8_t {
  Type,
  Bone,
  Visible,
  Rotation,
  Position,
  Size,
  Tag,
  TagFloat,
  AxisDir,
  AxisMin,
  AxisMax
};

// What the property controls show of one collider.
struct TColliderControls {
  // 0 Sphere .. 3 Box; an unknown type shows as a sphere.
  int32_t TypeIndex = 0;
  // Item of the bone box; -1 none.
  int32_t BoneIndex = -1;
  bool Visible = false;
  // Rows 0..2 of the matrix: the rotation frame's angles come out of them.
  TMatrix Rotation = IdentityHmgMatrix;
  TAffineVector Position{0, 0, 0};
  TAffineVector Size{0, 0, 0};
  // The tag as the 16-bit up-down can show it: a file's wider value shows clamped.
  int32_t Tag = 0;
  float TagFloat = 0;
  // The axis chosen by the "Axis 1" / "Axis 2" radio buttons.
  TAffineVector AxisDir{0, 0, 0};
  float MinAngle = 0;
  float MaxAngle = 0;
};

// The rows and labels of the size edit for a collider type.
struct TColliderSizeRows {
  int32_t Rows = 1;
  std::array<const char*, 3> Labels{"Radius", "", ""};
};
TColliderSizeRows ColliderSizeRows(int32_t TypeIndex);

// The property controls of the page. Writes are quiet: no change handler runs.
class TColliderControlsView {
 public:
  virtual ~TColliderControlsView() = default;
  virtual void Show(const TColliderControls& Values) = 0;
  virtual TColliderControls Read() const = 0;
  virtual void SetSizeRows(const TColliderSizeRows& Rows) = 0;
  virtual bool Axis1Checked() const = 0;
  // Refills the bone box with Names and selects Index (-1 none).
  virtual void SetBoneItems(const std::vector<std::string>& Names, int32_t Index) = 0;
  virtual int32_t BoneItemIndex() const = 0;
};

// The controls shown for Collider: Axis1 picks the axis; BoneNames are the bone box's items.
TColliderControls ColliderToControls(const TSkelCollider& Collider, bool Axis1,
                                     const std::vector<std::string>& BoneNames);
// Stores the one field Field of Values into Collider; every other field stays as it was, so an
// unknown type or a tag beyond 16 bits survives an edit of another control.
void ApplyColliderField(TSkelCollider& Collider, TColliderField Field,
                        const TColliderControls& Values, bool Axis1,
                        const std::vector<std::string>& BoneNames);

// The signed wheel step of the tag-number and angle edits for the exact key and button state:
// Shift 10, Ctrl 0.1, Shift+Ctrl 0.01, Alt 0.001, Shift+Alt 0.0001, anything else 1; negative
// when the wheel turns towards the user (Delta <= 0).
float ColliderWheelStep(TShiftState Shift, int32_t Delta);

// ---- Preview description ----

enum class TColliderSolidKind : uint8_t { None, Sphere, Capsule, Cylinder, Box };

// One holder of the preview: the solid on it (None for a collider of an unknown type) and where
// the per-frame placement put it.
struct TColliderSolid {
  TColliderSolidKind Kind = TColliderSolidKind::None;
  // Sphere: Radius. Capsule and cylinder: both radii, the height with both ends, Stacks;
  // capsule Stacks2 (latitude rings per cap). Box: Width, Height, Depth.
  float Radius = 0;
  float TopRadius = 0;
  float BottomRadius = 0;
  float Height = 0;
  float Width = 0;
  float Depth = 0;
  int32_t Stacks = 0;
  int32_t Stacks2 = 0;
  // The collider's matrix relative to the bone.
  TMatrix Matrix = IdentityHmgMatrix;
  TVector Color{0.8f, 0.8f, 0.8f, 1};
  TBlendingMode Blending = bmOpaque;
  TPolygonMode PolygonMode = pmFill;
  // Per frame: the bone's model-space matrix and whether the holder is shown.
  TMatrix BoneMatrix = IdentityHmgMatrix;
  bool Shown = false;
};

// The solid of a collider: capsule and cylinder heights include both radii; a type outside
// 0..3 gives None. The look (colour, blending, polygon mode) is left to the caller.
TColliderSolid ColliderSolidOf(const TSkelCollider& Collider);
// Transparency below 1: the diffuse alpha and additive blending; 1: opaque.
void SetSolidTransparency(TColliderSolid& Solid, float Alpha);

// The scene side of the preview (the main window's scene objects; a recorder in tests).
class TColliderPreviewSink {
 public:
  virtual ~TColliderPreviewSink() = default;
  virtual void SetRootVisible(bool Visible) = 0;
  // The holders were made anew (Index -1) or holder Index got a new solid.
  virtual void SolidsRebuilt(int32_t Index) = 0;
  // Colour, blending or polygon mode of the solids changed.
  virtual void LooksChanged() = 0;
  // The per-frame placement of every holder and the axis-line nodes changed.
  virtual void Placed() = 0;
};

// A bone's model-space matrix by name, ignoring the ASCII case; the first bone of that name.
// Built once, checked cheaply every frame.
class TBoneNameMap {
 public:
  void Build(const std::vector<std::string>& Names);
  // -1 when no bone has that name.
  int32_t Find(const std::string& Name) const;
  size_t Size() const { return FIndex.size(); }

 private:
  std::unordered_map<std::string, int32_t> FIndex;
};

// The first bone of Bones named Name (ASCII case ignored): its matrix of BoneMatrices; the
// identity and false when there is none.
bool FindBoneMatrixByName(const std::string& Name, TMatrix& M, const TSkelBones& Bones,
                          const TMatrixes& BoneMatrices);

class TCollEdit {
 public:
  TCollEdit(TDocument& Doc, TEditorHost& Host);

  // ---- The page ----
  // The page's views and controls while it is built; null when freed.
  void SetViews(TSkelRowList* Lists, TSkelRowList* Colliders, TColliderControlsView* Controls);
  void SetPreviewSink(TColliderPreviewSink* Sink) { FSink = Sink; }
  // Builds (fills the views, shows the selected collider) or frees the page's controls.
  void SetShown(bool Shown);
  bool Shown() const { return FShown; }
  void SetBoneNames(const std::string& Text);
  void SetBoneNamesKeepIndex(const std::string& Text);
  const std::vector<std::string>& BoneNames() const { return FBoneNames; }
  // Empties the lists, clears both views and the preview.
  void Clear();
  bool ControlsReady() const;
  bool HasCurrentList() const;
  int32_t CurrentList() const { return FCurrentList; }
  TSkelCollidersList& Lists();

  void RefreshLists(bool KeepSelection);
  void RefreshColliders(bool KeepSelection);
  void ListsViewChange(int32_t Row);
  void CollidersViewChange(int32_t Row);

  // The tool-button commands; a refused one beeps.
  void AddColliderList();
  void RenameColliderList();
  void DeleteColliderList();
  void MoveColliderListUp();
  void MoveColliderListDown();
  void AddCollider();
  void RenameCollider();
  void DeleteCollider();
  void MoveColliderUp();
  void MoveColliderDown();

  void ShowCollider(int32_t Index);
  void AxisClick();
  // Stores the control Field's value into the selected collider and rebuilds its solid.
  void ApplyCollider(TColliderField Field);
  // A wheel notch over a calculator edit: the step to add, or 0 when the notch comes within
  // 50 ms of the last one handled (one clock for the page).
  float CalcEditMouseWheel(TShiftState Shift, int32_t Delta, uint32_t Now);
  // The selected collider of the current list; null when none.
  const TSkelCollider* SelectedCollider() const;
  int32_t SelectedColliderRow() const;

  // ---- Preview ----
  void SetVisible(bool Visible);
  bool Visible() const { return FVisible; }
  void SetTransparency(float Alpha);
  float Transparency() const { return FTransparency; }
  void SetViewLines(bool Lines);
  void BuildPreview(int32_t Index);
  // Places every holder on its bone (case-insensitive bone names) and fills the axis lines.
  void UpdatePreviewFromSkeleton(const TMatrixes& BoneMatrices, const TSkelBones& Bones);
  // The same with the global matrices of a playing actor's skeleton.
  void UpdatePreviewFromActor(const TSkeleton& Skeleton);
  const std::vector<TColliderSolid>& Solids() const { return FSolids; }
  bool RootVisible() const { return FRootVisible; }
  // Two nodes per limited axis of each shown collider: bone origin + Dir, bone origin - Dir.
  const std::vector<TAffineVector>& AxisNodes() const { return FAxisNodes; }
  // Holder Index was hit by a click: selects its row (which shows the collider). False when
  // Index is no holder.
  bool SelectPickedHolder(int32_t Index);

 private:
  TSkelColliders* CurrentColliders();
  void FillView(TSkelRowList& View, const std::string& Text);
  void Changed();
  void SelectRow(TSkelRowList& View, int32_t Row);
  void RefreshView(TSkelRowList& View, const std::string& Text, bool KeepSelection);
  void SwapRows(TSkelRowList& View, int32_t A, int32_t B, int32_t Selected);
  void SetBoneNamesText(const std::string& Text, bool Clamp);
  void ApplyLook(TColliderSolid& Solid) const;
  void Place(const std::vector<std::string>& Names, const TMatrixes& Matrices);

  TDocument& FDoc;
  TEditorHost& FHost;
  TSkelRowList* FListsView = nullptr;
  TSkelRowList* FCollidersView = nullptr;
  TColliderControlsView* FControls = nullptr;
  TColliderPreviewSink* FSink = nullptr;
  bool FUpdating = false;
  bool FApplying = false;
  std::vector<std::string> FBoneNames;
  bool FViewLines = false;
  float FTransparency = 0;
  bool FVisible = false;
  bool FShown = false;
  int32_t FCurrentList = -1;
  TWheelThrottle FWheel;
  // The preview.
  std::vector<TColliderSolid> FSolids;
  std::vector<TAffineVector> FAxisNodes;
  bool FRootVisible = false;
  TBoneNameMap FBoneMap;
  // The names the map was built from, to see cheaply when it must be built again.
  std::vector<std::string> FMappedNames;
  std::vector<std::string> FActorNames;
  TMatrixes FActorMatrices;
};
