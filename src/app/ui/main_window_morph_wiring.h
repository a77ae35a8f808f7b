#pragma once

// What the main window keeps for the morph page: the page's trees and lists over the morph
// commands, its modes and edit gestures, and its display objects. Shared by the page's wiring
// and the preview's.

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_objects.h"
#include "meshedit/point_editors.h"
#include "meshedit/step_transforms.h"
#include "morph/morph_commands.h"
#include "morph/morph_frame_views.h"
#include "morph/morph_views.h"

class QSplitter;

// The bone gizmo: placed by the bone's world matrix, which may scale and shear.
class TMorphGizmo : public TGLDummyCubeInVis {
 public:
  TMatrix Placement = IdentityHmgMatrix;
  TMatrix LocalMatrix() const override { return Placement; }
};

class TForm1::TMorphWiring {
 public:
  explicit TMorphWiring(TForm1& Form)
      : Views{ColTree, MeshBoneTree, AnimList, FrameList}, Commands(*Form.Doc, Form, Views) {}

  TMorphTreeModel ColTree, MeshBoneTree;
  TMorphListModel AnimList, FrameList{QStringLiteral("Frames")};
  TMorphViews Views;
  TMorphCommands Commands;
  // The page is the one shown (its views, gizmo and collider are on).
  bool PageMode = false;
  // One undo point per run of edits of the same thing.
  TEditGesture BoneGesture{"Edit morph bone"};
  TEditGesture ColliderGesture{"Edit morph collider"};
  TEditGesture VertexGesture{"Edit morph vertex"};
  // An edit of the tabs runs: the changes it makes do not write the tabs' fields back.
  bool Applying = false;
  // The vertex the vertex edit shows (a new one starts a new gesture).
  int32_t EditedVertex = -1;
  // What the points object shows, for the mouse's picks and drags.
  TMorphPointsView Shown;
  TMorphViewSel ShownSel;
  // Display objects (absent without viewports).
  TGLPointsInVis* Points = nullptr;
  TMorphGizmo* Gizmo = nullptr;
  TGLLinesInVis* GizmoAxes = nullptr;
  TGLSphereInVis* Sphere = nullptr;
  TGLCubeInVis* Box = nullptr;
  // Where the step panels live while the page is not shown.
  QSplitter* PanelsHome = nullptr;
  int PanelsHomeIndex = -1;
};
