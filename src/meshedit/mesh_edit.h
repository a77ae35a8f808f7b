#pragma once

// The mesh-editing controller: every editing command of points, triangles, face groups and
// meshes is one method of TMsEdit. A command runs guard, undo point (only before its first
// change), change of the model in place, refresh of the lists and the display requests; the
// main window redraws on its next deferred-update tick.
//
// The controller owns nothing it refers to. It reaches the main window through
// TMsEditServices (the main window's methods) and TMsEditSide (dialogs and the other editors),
// the deferred-update flags through TMsEditFlags, the lists through TModelLists and the point
// markers through TPointMarkers. An empty service or a null pointer means "not available":
// the controller skips it; a command whose guard is not installed does nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/checked_index.h"
#include "engine/vector_types.h"
#include "meshedit/mouse_drag.h"
#include "meshedit/picking_types.h"
#include "model/document.h"
#include "model/point_markers.h"

class TUndoA;
struct TModelLists;

// The main window's methods that the controller calls back.
struct TMsEditServices {
  // The editing guard: a current mesh (and face group, which then becomes FaceCur).
  std::function<bool(bool NeedMesh, bool NeedFaceGroup)> TestEnter;
  // A current mesh with at least one face group; clamps FaceCur into range.
  std::function<bool()> TestFaceCur;
  std::function<void()> UpdatePoints;
  std::function<void()> ListView1Click2;
  std::function<void()> UpdateTriangles;
  // Rebuild of the current mesh's and the other meshes' display copies, now or deferred.
  std::function<void(bool Current, bool Passive, bool Now)> RequestRebuild;
  std::function<bool()> IsMorphTabActive;
  std::function<void(bool, bool)> SetMaterialToImageAndPlaneFromCurFG;
  std::function<void()> UpdateTextureCoord;
  std::function<void()> UpdateAll;
  std::function<void()> AddOneTxCoordIfNeedItShort;
  std::function<void(std::string& Name)> FindOrCreateMaterial;
  std::function<void()> AddOneTxCoordIfNeedIt;
  std::function<int32_t(bool Refresh, int32_t Layer, float U, float V, float Tolerance)>
      FindOrAddTexturePoints;
  std::function<int32_t(int32_t Point, int32_t Layer)> FindTxCoordForPoint;
  std::function<void(const std::string& Text)> SetFormCaption;
  // Smooth camera flight: the target to Target, the camera to CameraPos.
  std::function<void(const TAffineVector& Target, const TAffineVector& CameraPos)> FlyCameraTo;
  std::function<void()> UpdateBones;
  std::function<bool()> IsMorphFrameSelected;
};

// The deferred-update flags the controller sets (only the deferred-update timer clears them).
struct TMsEditFlags {
  bool* NeedRedrawTriangles = nullptr;
  bool* NeedRepaintPointList = nullptr;
  bool* NeedRepaintTriangleList = nullptr;
  bool* NeedRepaintTexCoordList = nullptr;
  bool* NeedRedrawTexPoints = nullptr;
  bool* NeedRedrawTexTriangles = nullptr;
  bool* NeedRebuildAll = nullptr;
  // True while the viewport shows the texture editor.
  bool* TextureViewMode = nullptr;
  bool* CurrentOctreeStale = nullptr;
  bool* PassiveOctreeStale = nullptr;
};

// What the clone-in-itself dialog gives.
struct TCloneInItselfParams {
  std::array<int32_t, 3> Counts{2, 0, 0};         // 0..1000 per axis
  TAffineVector Step{1, 1, 1};                    // distance between copies
  std::array<int32_t, 3> RandomPercent{0, 0, 0};  // random offset, % of the step
  TAffineVector RotateCenter{0, 0, 0};
  TAffineVector RotateMin{0, 0, 0};  // degrees, -360..0
  TAffineVector RotateMax{0, 0, 0};  // degrees, 0..360
};

// Dialogs, key state and the other editors the mesh commands reach.
struct TMsEditSide {
  // Status bar panel 0..3.
  std::function<void(int Panel, const std::string& Text)> StatusText;
  std::function<void(const std::string& Text)> ShowMessage;
  std::function<bool()> ShiftDown;
  std::function<bool(const std::string& Caption, const std::string& Prompt,
                     const std::vector<std::string>& Items, int32_t& Index)>
      InputQueryRadio;
  std::function<bool(const std::string& Caption, const std::string& Prompt, std::string& Text)>
      InputQuery;
  // The "Clone all faces" dialog; true on OK.
  std::function<bool(TCloneInItselfParams& Params)> AskCloneInItself;
  // The physics editor gets the text of all mesh names (one per line) and drops links to
  // meshes that are gone.
  std::function<void(const std::string& MeshNames)> MeshNamesChanged;
  std::function<void(const std::string& OldName, const std::string& NewName)> RenameMeshLinks;
  // The proxy editor's page.
  std::function<void(const std::string& OldName, const std::string& NewName)> RenameProxySource;
  std::function<int32_t()> ProxySelectedIndex;
  std::function<void(int32_t Mesh)> ShowProxyPanel;
  std::function<void()> ShowMeshPanel;
  // Turns the placed copies of a proxy mesh into real geometry; false when it failed. The
  // mesh library's BakeProxyMesh when not set.
  std::function<bool(TMeshAs& Meshes, int32_t Mesh)> BakeProxyMesh;
  // The active viewport's camera and its target; false without a viewport.
  std::function<bool(TAffineVector& Camera, TAffineVector& Target)> CameraPositions;
  // Empties the selected-triangle lines and the mesh displays (ClearMeshAll).
  std::function<void()> ClearDisplays;
  // Uniform in [0, 1); the program's generator when not set.
  std::function<float()> Random;
};

// Most points that one clone-in-itself run may add.
inline constexpr int64_t MaxClonedPoints = 10'000'000;

class TMsEdit {
 public:
  explicit TMsEdit(TDocument& Doc) : FDoc(Doc), FModel(Doc) {}

  TMsEditServices Services;
  TMsEditFlags Flags;
  TMsEditSide Side;
  TUndoA* Undo = nullptr;
  TModelLists* Lists = nullptr;
  TPointMarkers Markers;
  // The document's file name, emptied by ClearMeshAll.
  std::string* DocumentFileName = nullptr;

  TModelState& Model() const { return FModel; }
  TDocument& Doc() const { return FDoc; }

  // ---- Viewport picking and selection (picking_commands.cpp) ----
  // The main window's selection mode: 0 points (all in the rectangle), 1 points (only visible),
  // 2 triangles (all), 3 triangles (only visible); null reads 0.
  const uint8_t* SelectionMode = nullptr;
  // Pick radius of a single point ("MinDistancePointSelection").
  float MinDistancePointSelection = 0.1f;
  // The active viewport, the running selection gesture and the displays' ray-cast trees; null
  // means "no viewer" and the picking commands do nothing.
  TPickView* PickView = nullptr;
  const TSelectionGesture* SelectionGesture = nullptr;
  TPickOctrees* Octrees = nullptr;
  TPickingServices PickServices;
  // Mouse-up after a Shift gesture: one point, points in the rectangle or triangles.
  void SelectByMouse(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void SelectOnePoint(TPoint Start, TPoint End);
  void SelectPoints(TPoint Start, TPoint End, bool OnlyVisible);
  void SelectTriangles(TPoint Start, TPoint End, const TAffineVector& RayStart1,
                       const TAffineVector& RayVector1, const TAffineVector& RayStart2,
                       const TAffineVector& RayVector2, bool OnlyVisible);
  // Flies the camera focus to the surface under pixel (X, Y) of the perspective view.
  void SetFocusOnPickedPoint(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

  // The guard of every command: TestEnter, then MeshCur (and FaceCur) checked against the
  // model. False when TestEnter is not installed.
  bool Guard(bool NeedMesh, bool NeedFaceGroup);

  // Shared operations.
  int32_t CloneTriangle(int32_t Index, bool Refresh, bool ToEnd);
  int32_t ClonePoint(int32_t Index);
  void FitBoneWeightsToPoints();
  static void FitBoneWeightsOfMesh(TMeshAs& Meshes, int32_t Index);
  void DeleteTriangle(int32_t Index, int32_t FaceGroup, bool Refresh);
  int32_t InsertTriangle(int32_t Position, int32_t FaceGroup, int32_t I0, int32_t I1, int32_t I2,
                         bool Refresh);
  static void SetSourceBoneWLenToDest(TMeshAs& Meshes, int32_t Source, int32_t Dest);
  void SyncTrianglesList();
  bool IsNormalVisible(int32_t Index);

  // Face-group list refill.
  void UpdateGroups();

  // Mesh list and mesh commands.
  void UpdateMeshes(bool Silent);
  void UpdateMeshesAndRebuild();
  void ClickOnMesh();
  void MeshesListClick();
  void MeshesListClickCheck();
  // Direction 0: points display to mesh; 1: mesh to points display.
  void SyncronizeMesh(int32_t Index, int32_t Direction);
  void SyncronizePointsToMesh(int32_t Index) { SyncronizeMesh(Index, 0); }
  void SyncronizeMeshToPoints(int32_t Index) { SyncronizeMesh(Index, 1); }
  void SwitchProxyOrMeshPanel();
  void InsertMeshOrConvertProxy();
  int32_t InsertMesh(int32_t Position, const std::string& BaseName, bool IsMesh);
  void CloneMeshOrClonesInItself();
  void CloneSelectedMesh(bool WithUndo);
  // The number of copies made, -1 when refused.
  int32_t CloneMeshInItself(const TCloneInItselfParams& Params);
  void DeleteSelectedMesh();
  int32_t DeleteMesh(int32_t Index, bool WithUndo, bool WriteBack);
  void ClearMeshAll();
  void MoveMeshUp();
  void MoveMeshDown();
  void RenameSelectedMesh();
  int32_t MeshRename(int32_t Index);
  void AllMeshToFirst();
  void SetFocusOnMeshCenter(int32_t Index);
  void SetFocusOnModelCenter();
  // Middle click (exactly the middle button) on the mesh list's row, the mesh label and the
  // face-group label.
  void MeshesListMouseDown(bool MiddleOnly, int32_t Row);
  void MeshLabelMouseDown(bool MiddleOnly);
  void GroupLabelMouseDown(bool MiddleOnly);

  // ---- Face-group commands, point commands and the points list (facegroup_commands.cpp,
  // point_commands.cpp) ----
  // Dialogs, keys and widgets these commands reach; empty members mean "not available".
  struct TPointGroupSide {
    std::function<bool()> CtrlDown;
    std::function<bool()> AltDown;
    // The work point's position (the position of a point added with Shift).
    std::function<TAffineVector()> WorkPointPosition;
    // Bounds -1000000..1000000 on each axis, step 1.
    std::function<bool(const std::string& Caption, const std::string& Prompt, TAffineVector& V)>
        InputQueryThreeSingles;
    // Items are lines ended by CR LF.
    std::function<bool(const std::string& Caption, const std::string& Prompt,
                       const std::string& Label2, const std::string& Items1,
                       const std::string& Items2, int32_t& Index1, int32_t& Index2)>
        InputQueryTwoCombos;
    std::function<bool(const std::string& Caption, const std::string& Prompt,
                       const std::string& Label2, const std::string& Items1,
                       const std::string& Items2, int32_t& Index1, int32_t& Index2, int32_t Rows)>
        InputQueryTwoLists;
    // The names of the library's materials, in library order (the materials list).
    std::function<std::vector<std::string>()> MaterialNames;
    // The single-point editor: enabled with the position of the one selected point, or disabled.
    std::function<void(bool Enabled, const TAffineVector& Position)> PointEditor;
    // The active viewport's number (0 the perspective view).
    std::function<int32_t()> ActiveViewport;
    // True when the current mesh's display copy has the mesh's shape (point, layer-0 texture
    // point, face-group and per-group triangle counts); a mismatch asks for a rebuild.
    std::function<bool()> CurrentDisplayMatches;
  };
  TPointGroupSide GroupSide;
  // The morph page: the selection of the displayed frame's points and their markers.
  std::vector<uint8_t>* MorphFrameSelection = nullptr;
  TPointMarkers MorphFrameMarkers;
  // Set while the points list's selection is written from the data: its change handling
  // ignores the events meanwhile.
  bool PointsListSync = false;
  // Set while the list's selection is copied into the data and while a row is drawn.
  bool PointsListBusy = false;
  // The kind of copy last chosen in the copy dialog (0 the current face group, 1 all checked).
  int32_t CopyFaceGroupKind = 0;
  // The position last entered for a new point.
  TAffineVector AddPointPosition{0, 0, 0};

  int32_t InsertGroup(int32_t Position, const std::string& Name, bool AskName, bool AddUndo);
  void InsertGroupMain(const std::string& Name, bool AskName, bool AddUndo);
  void CloneOrCopyFaceGroup();
  void CloneSelectedFaceGroup(bool AddUndo);
  void CopySelectedFaceGroup2(int32_t DestMesh, bool AllSelected, bool AddUndo);
  void DeleteSelectedGroup();
  // The face group then current, -2 when nothing was deleted.
  int32_t DeleteGroup(int32_t Index);
  void MoveGroupUp();
  void MoveGroupDown();
  void RenameSelectedGroup();
  int32_t RenameGroup(int32_t Index);
  void ChangeGroupMaterials();
  void ClickOnGroups();
  void GroupsListClickCheck();
  void GroupsListMouseDown(bool MiddleOnly, int32_t Row);

  void UpdatePointsList();
  void AddPoint();
  void CloneSelectedPoints();
  void DeleteSelectedPoints();
  void DeletePoint(int32_t Index, bool Refresh, bool DeleteTriangles);
  static void OptimizeBoneW(TMeshAs& Meshes, int32_t Index);
  void MovePointsUp();
  void MovePointsDown();
  // Up: each selected point after the first unselected one changes places with the point
  // before it; down: the mirror image.
  void MovePointsBy(bool Up);
  bool SwapPoints(int32_t A, int32_t B);
  void InversePointsSelection();
  void SelectDeselectAllPoints();

  void SelectTrianglesWithSelectedPoints();
  void SelectTrianglesWithThreeSelectedPoints();
  void PointsListChange();
  void UpdatePointEditor();
  // The row's caption; false (and a report) when the markers' colours and positions differ.
  bool PointsListData(int32_t Row, std::string& Caption);
  void PointsListDrawItem(class QPainter& Canvas, int32_t Row, const class QRect& Rect);
  void PointsListMouseDown(bool MiddleOnly, int32_t Row);
  // Digits of the widest row number plus one: the width of the number column in "8"s.
  static int32_t PointsListNumberDigits(int32_t Count);
  // Selection geometry: directions the work point's axes and the primitive box are aligned with.
  // The unit normal of the plane through the first three selected points at different places
  // (a selected point counts only when no point before it has the same position).
  bool GetSelectedPointsPlaneNormal(int32_t MeshIndex, TAffineVector& Normal, bool ShowErrors);
  // The unit direction from the second such point to the first.
  bool GetSelectedPointsDirection(int32_t MeshIndex, TAffineVector& Direction, bool ShowErrors);

  // The mesh type last chosen in the insert dialog (0 mesh, 1 proxy).
  int32_t InsertMeshType = 0;

  // ---- Mouse drags (mouse_drag_commands.cpp) ----
  TMouseDragState MouseDrag;
  TTransformEnv TransformEnv;
  // Mouse-down of a viewport gesture: a new drag starts (grid remainder, undo flags and the
  // before-move copy of an earlier drag are dropped).
  void MouseDragBegin(int32_t MouseDownY);
  // One mouse-move event of a Ctrl + left, Ctrl + right or Ctrl + middle drag.
  void MovePointsByMouse(const TDragView& View, QPoint Start, QPoint End,
                         const TMouseDragOptions& Options);
  void RotateByMouse(const TDragView& View, QPoint Start, QPoint End,
                     const TMouseDragOptions& Options);
  void ScaleByMouse(const TDragView& View, QPoint Start, QPoint End,
                    const TMouseDragOptions& Options);
  // Mouse-up: texture coordinates follow the moved points (with RecalcTx), the drag ends.
  void MouseDragEnd(bool RecalcTx);
  void RecalcMovedPointsTxCoords(bool RecalcTx);
  void StoreMeshBeforeMove(bool RecalcTx);
  void DiscardMeshBeforeMove();
  // Texture coordinates of the current mesh's corners at point Index, recomputed so that the
  // texture stays on the surface when the point moves to NewPosition. The number of texture
  // points it had to add.
  int32_t RecalcPointTxCoords(int32_t Index, const TAffineVector& NewPosition);
  uint8_t EditScope() const {
    return TransformEnv.EditScope ? *TransformEnv.EditScope : static_cast<uint8_t>(0);
  }

  // ---- Triangle commands, point and texture-point insertion, triangle clean-up and the
  // triangles list (triangle_commands.cpp, insertion_commands.cpp) ----
  // Dialogs and view queries of these commands; an empty member: the command stops there.
  struct TTriangleDialogs {
    // Choice list (items one per line, each ended by CR LF) and one number.
    std::function<bool(const std::string& Caption, const std::string& Label1,
                       const std::string& Label2, const std::string& Items, int32_t& Index,
                       float& Value, float Min, float Max, int32_t Step)>
        InputQueryComboAndSingle;
    std::function<bool(const std::string& Caption, const std::string& Prompt, float& Value,
                       float Min, float Max, int32_t Step)>
        InputQuerySingle;
    // A list chooser of Rows rows (items one per line, each ended by CR LF).
    std::function<bool(const std::string& Caption, const std::string& Prompt,
                       const std::string& Items, int32_t& Index, int32_t Rows)>
        InputQueryListIndex;
    // The unit viewing direction through the centre of the active viewport; false when the
    // viewport has no scene buffer.
    std::function<bool(TAffineVector& Direction)> ViewCentreDirection;
    // Number of the active viewport (0 the perspective view).
    std::function<int32_t()> ActiveViewport;
  };
  TTriangleDialogs TrigDialogs;

  // How one row of the triangles list is drawn.
  struct TTriangleRowLook {
    bool Valid = false;
    std::string Text;
    uint32_t Fill = 0xFFFFFF;  // RGB
    bool WhiteText = false;    // else the list's own text colour
    bool Frame = false;        // the current row's one-pixel inset frame
    uint32_t FrameColor = 0;   // RGB
  };

  void CloneSelectedTriangles();
  bool CloneSelTrigsWithPoints();
  void DeleteSelectedTriangles();
  void MoveTrianglesUp();
  void MoveTrianglesDown();
  void InverseTrianglesSelection();
  // Mode 1 with Shift: selection by direction; otherwise select or deselect all.
  void SelectDeselectTriangles(int32_t Mode);
  void MoveSelectedTrianglesToGroup();
  void InvertSelectedNormals();
  void InvertNormal(int32_t Index, bool Refresh);
  void SubdivideSelectedTrianglesTo3();
  void TurnEdge();
  void RotateNormalsToCamera();
  void TwoTrianglesToFour();
  void MakeUniquePoints();

  int32_t InsertPoint(int32_t Index, const TAffineVector& Position, bool Refresh);
  // Layer 0 or 1 of Mesh; -1 for another layer.
  int32_t InsertTextureCoord(TMeshA& Mesh, int32_t Index, int32_t Layer, float U, float V);
  void SelectTrianglePoints();
  void MakeUniqueTxCoords();
  void SelectTxCoordsOfSelectedTriangles();
  void CleanTriangles();
  // The triangles list's handlers: a change of the rows' selection, drawing a row, a mouse press
  // (exactly the middle button) on a row, and its "Update" button.
  void TrianglesListChange(int32_t Item);
  TTriangleRowLook TrianglesListDrawItem(int32_t Row);
  void TrianglesListMouseDown(bool MiddleOnly, int32_t Row);
  void UpdateTrianglesList();
  void UpdateGroupsAndRebuild();
  // Writes the triangles' selection bytes into the rows' selection of the triangles list.
  void WriteTrianglesListSelection();

  // Kept between runs: the dot-product angle and selection type, the clean-up action and the
  // minimum area.
  float DotProductAngle = 10.0f;
  int32_t DotProductType = 4;
  int32_t CleanAction = 0;
  float CleanMinArea = 0.001f;
  // Set while the controller writes the triangles list's rows (its change handler then does
  // nothing), and while the change handler or a row's drawing runs.
  bool TrianglesListSync = false;
  bool TrianglesListBusy = false;

 private:
  bool FaceCurOk();
  bool TrianglesCountMismatch(const char* Message);
  void SetTrianglesItemIndex(int32_t Row);
  void DeselectTrianglesCurrentRow();
  void RefreshAfterTriangleChange();
  TAffineVector DisplayPosition(int32_t Point);
  int32_t DisplayCount();
  int32_t ClonePointFn(int32_t Index) { return ClonePoint(Index); }
  // ---- end of triangle commands ----

 private:
  TMeshA& CurMesh() { return FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)]; }
  bool ValidMesh(int32_t Index) const { return ValidIndex(FModel.MeshA1, Index); }
  void AddUndoPoint(const std::string& Caption);
  void Set(bool* Flag) {
    if (Flag) *Flag = true;
  }
  bool TextureViewMode() const { return Flags.TextureViewMode && *Flags.TextureViewMode; }
  void Status(int Panel, const std::string& Text) {
    if (Side.StatusText) Side.StatusText(Panel, Text);
  }
  void RequestRebuild(bool Current, bool Passive, bool Now) {
    if (Services.RequestRebuild) Services.RequestRebuild(Current, Passive, Now);
  }
  void Call(const std::function<void()>& F) {
    if (F) F();
  }
  bool ShiftDown() const { return Side.ShiftDown && Side.ShiftDown(); }
  int32_t MeshListItemIndex() const;
  void SetMeshListItemIndex(int32_t Row);
  void PhysicsMeshNames();
  void FlyTo(const TAffineVector& P);

  TDocument& FDoc;
  TModelState& FModel;
};

// Appends the points, texture points, bone weights, animation frames and triangles of mesh
// Source to mesh Dest; each source face group joins a target face group with the same
// materials and visibility, or is added under a unique name. False (nothing changed) for an
// invalid or equal pair, or a proxy mesh when RefuseProxies; else true when Source had points.
// Mirror 1, 2 or another nonzero value negates X, Y or Z of the appended points and reverses
// their triangles' corners.
bool AppendMeshToMesh(int32_t Source, int32_t Dest, TMeshAs& Meshes, bool RefuseProxies,
                      uint8_t Mirror = 0);

// The first name Base + "1", "2", ... that no mesh has (ASCII case ignored).
std::string UniqueMeshName(const TMeshAs& Meshes, const std::string& Base);
// Index of the first mesh of that name (ASCII case ignored), -1 when none.
int32_t MeshIndexByName(const TMeshAs& Meshes, const std::string& Name);
