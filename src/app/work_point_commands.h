#pragma once

// The commands of the work point and of the camera focus: placing the work point (on the camera
// focus, on the centre of the mesh, face group or selection, on the X plane of the work point,
// by typed values with a live preview), turning and aligning its axes, MEM1 and the history of
// frames, the clipboard texts, and placing the camera focus. The commands keep the document's
// work point and record every change of it on the document, which the display follows when the
// command ends; the camera, the dialogs, the clipboard and the status bar are the host's. Menu
// handlers pass the tag of the menu item that ran them.

#include <cstdint>
#include <string>

#include "app/work_point_axes.h"
#include "engine/vector_types.h"
#include "model/document.h"
#include "model/editor_host.h"

class TWorkPointCommands {
 public:
  TWorkPointCommands(TDocument& Doc, TEditorHost& Host) : FDoc(Doc), FHost(Host) {}

  TWorkPointMemory Memory;
  // What the live dialog edits: 1 the position, 2 the position in the work point's axes, 3 the
  // rotation in degrees.
  int32_t LiveDialogMode = 0;

  // The work point's frame; the change reaches the display when the running command ends.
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
  // The live dialog's preview: the values it publishes as vector text, shown at once.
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
  bool Focus(TAffineVector& P);
  // Places the camera focus and refits the views to it.
  void SetFocus(const TAffineVector& P) {
    FHost.SetCameraFocus(P);
    FHost.RefitToCamera();
  }
  void ShowFocus(const TAffineVector& P);
  bool ReadVector(TAffineVector& V);
  // The frame of MEM1 or a history entry: the rotation rows to the axes, row 3 to the position.
  void TakeFrame(const TMatrix& Frame);
  TMatrix CurrentFrame() const;
  bool Direction(int32_t Tag, TAffineVector& V);
  void ApplyLiveValues(int32_t Mode, const TAffineVector& Values);

  TDocument& FDoc;
  TEditorHost& FHost;
};
