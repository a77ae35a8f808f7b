#pragma once

// The commands of the work point and of the camera focus: placing the work point (on the camera
// focus, on the centre of the mesh, face group or selection, on the X plane of the work point,
// by typed values with a live preview), turning and aligning its axes, MEM1 and the history of
// frames, the clipboard texts, and placing the camera focus. The commands keep the program-wide
// work point (model/work_point_state.h) and reach the scene, the dialogs and the clipboard
// through TWorkPointServices; an empty service means "not available" and is skipped. Menu
// handlers pass the tag of the menu item that ran them.

#include <cstdint>
#include <functional>
#include <string>

#include "app/work_point_axes.h"
#include "engine/vector_types.h"
#include "model/document.h"

struct TWorkPointServices {
  // The display follows the work point: the marker's position and the axis lines' rotation.
  std::function<void(const TAffineVector& Position)> ShowWorkPointPosition;
  std::function<void(const TMatrix& Rotation)> ShowWorkPointRotation;
  // The camera focus (the camera's target object); false when the camera has none.
  std::function<bool(TAffineVector& Position)> GetCameraFocus;
  // Moves the target object only.
  std::function<void(const TAffineVector& Position)> SetCameraFocus;
  // Refits the camera-distance-dependent sizes after the camera or its target moved.
  std::function<void()> ChangeGridStep;
  // 0 the perspective view, 1..3 the axis views.
  std::function<int32_t()> ActiveViewport;
  std::function<bool()> TextureEditorMode;
  // Lets the viewport manager reset the active axis view's camera.
  std::function<void()> ResetActiveView;
  // The centre of the current mesh's display copy.
  std::function<bool(TAffineVector& Centre)> CurrentMeshDisplayCentre;
  std::function<void(int32_t Panel, const std::string& Text)> StatusText;
  std::function<void()> Beep;
  // The editing guard: a current mesh (and face group).
  std::function<bool(bool NeedMesh, bool NeedFaceGroup)> TestEnter;
  // The unit normal of the first three different selected points of the current mesh, and the
  // direction between the first two; each shows its own error message and gives false.
  std::function<bool(TAffineVector& Normal)> SelectedPointsPlaneNormal;
  std::function<bool(TAffineVector& Direction)> SelectedPointsDirection;
  // The clipboard's text (false when it holds none) and a new text for it.
  std::function<bool(std::string& Text)> ReadClipboard;
  std::function<void(const std::string& Text)> WriteClipboard;
  // The three-value dialog with a live preview: the values change only on OK. While it is open
  // the preview arrives through OnPointNewPos.
  std::function<bool(const std::string& Caption, const std::string& Prompt, TAffineVector& Values,
                     float Min, float Max)>
      AskLive;
  // The three-value dialog of the camera focus position; true on OK.
  std::function<bool(TAffineVector& Position)> AskFocusPosition;
  // The list of the history's lines; Index -1 for none; true on OK.
  std::function<bool(const std::string& Lines, int32_t& Index)> ChooseHistoryLine;
  // The plane cut of the selected triangles through the work point.
  std::function<void()> CutTrianglesByPlane;
  // The dispatcher's targets that are not the work point's or the camera focus's (the primitive
  // box, bones, morph edits); true when the tag was theirs.
  std::function<bool(int32_t Tag)> OtherTargets;
};

class TWorkPointCommands {
 public:
  explicit TWorkPointCommands(TDocument& Doc) : FModel(Doc), FWorkPoint(Doc.WorkPoint) {}

  TWorkPointServices Services;
  TWorkPointMemory Memory;
  // What the live dialog edits: 1 the position, 2 the position in the work point's axes, 3 the
  // rotation in degrees.
  int32_t LiveDialogMode = 0;

  // The work point's frame; every change is shown by the display at once.
  void SetWorkPointPosition(const TAffineVector& P);
  void SetWorkPointRotation(const TMatrix& R);
  // Places the work point and shows its position in the status bar.
  void PlaceWorkPoint(const TAffineVector& P);
  // The camera focus takes the work point's position.
  void FocusOnWorkPoint();

  // ---- Menu handlers, by tag ----
  // Placing the work point (0 mesh, 1 face group, 2 selected points, 3 selected triangles,
  // 4 camera focus, 1001 the X plane and MEM1's X axis) and focusing on it (10).
  void Setonselectedpointscenter1Click(int32_t Tag);
  // The live dialogs: 1 position, 2 rotation, 3 position in the work point's axes.
  void Userpointsetposition1Click(int32_t Tag);
  // The live dialog's preview: the values it publishes as vector text.
  void OnPointNewPos(const std::string& Values);
  // 1 the work point, 2 the camera focus, 3 the rotation angles.
  void Copytoclipboard1Click(int32_t Tag);
  // Pastes (1..3) and the axis, MEM1 and history commands.
  void Pastefromclipboard1Click(int32_t Tag);

  // ---- Camera focus ----
  void CameraFocusSet1Click();
  void Camerafocusresetposition1Click();
  void Onmeshcenter1Click();

 private:
  void Status(int32_t Panel, const std::string& Text);
  void Beep();
  bool Focus(TAffineVector& P);
  void ShowFocus(const TAffineVector& P);
  bool ReadVector(TAffineVector& V);
  // The frame of MEM1 or a history entry: the rotation rows to the axes, row 3 to the position.
  void TakeFrame(const TMatrix& Frame);
  TMatrix CurrentFrame() const;
  bool Direction(int32_t Tag, TAffineVector& V);
  void ApplyLiveValues(int32_t Mode, const TAffineVector& Values);

  TModelState& FModel;
  TWorkPointState& FWorkPoint;
};
