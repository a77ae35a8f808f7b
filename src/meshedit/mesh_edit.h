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

#include "engine/vector_types.h"
#include "model/model_state.h"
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
  explicit TMsEdit(TModelState& Model = ModelState) : FModel(Model) {}

  TMsEditServices Services;
  TMsEditFlags Flags;
  TMsEditSide Side;
  TUndoA* Undo = nullptr;
  TModelLists* Lists = nullptr;
  TPointMarkers Markers;
  // The document's file name, emptied by ClearMeshAll.
  std::string* DocumentFileName = nullptr;

  TModelState& Model() const { return FModel; }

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

  // The mesh type last chosen in the insert dialog (0 mesh, 1 proxy).
  int32_t InsertMeshType = 0;

 private:
  TMeshA& CurMesh() { return FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)]; }
  bool ValidMesh(int32_t Index) const {
    return Index >= 0 && static_cast<size_t>(Index) < FModel.MeshA1.size();
  }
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
