#pragma once

// The primitive page's behaviour: the type list and the page under it, the preview in the
// primitive box and the box's outline, "Create" through the command runner, the box's mouse
// gestures, the presets list with the face-group-as-script items, the scripted types, the text,
// the level-of-detail impostor and the cut. The main window makes it with the page's sheet and
// hands it the script bridge once that exists.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "common/core_routines.h"
#include "engine/vector_types.h"
#include "model/editor_host.h"
#include "model/model_records.h"

class QAction;
class QComboBox;
class QTabWidget;
class QWidget;
class TDWSPrim;
class TGLFreeFormInVis;
class TGLMemoryViewer;
class TPrimitivePage;
class TPrimitivePresetsPanel;
class TVexmoElements;
class TWindowServices;

class TPrimitivePageController final : public QObject {
  Q_OBJECT
 public:
  // Makes the type list (ComboBox7) on Sheet, the page control's "primitive" page.
  TPrimitivePageController(TWindowServices& Services, QTabWidget* Pages, QWidget* Sheet);
  ~TPrimitivePageController() override;

  // The type list: the built-in types, then the scripts of the scripts folder.
  QComboBox* ComboBox7 = nullptr;
  // Made at the first show (CreatePrimitivePage).
  TPrimitivePage* PrimitivePage = nullptr;
  // The mesh previews, creations and scripts build into; at rest no points, one empty group.
  TMeshA PrimScratchMesh;
  // The preview under DCPrimitive, built from PrimScratchMesh.
  TGLFreeFormInVis* GLFreeFormPrev = nullptr;
  // A Ctrl + middle drag of the box: started since the button went down, and its last scale.
  bool PrimScaleDragStarted = false;
  TAffineVector PrimScaleDragLast{1, 1, 1};
  // The type list holds the scripts folder's scripts; cleared when the folder may have changed.
  bool PrimitiveScriptsAdded = false;

  // ---- The script bridge (the main window's, attached while it lives) ----
  void AttachScriptBridge(TDWSPrim* Bridge);
  // The page runs no script once the bridge is gone.
  void DetachScriptBridge();

  // ---- The primitive generator ----
  std::unique_ptr<TVexmoElements> PrimElements;
  // Made at the first show, once the undo history exists.
  void CreatePrimitiveGenerator();

  // ---- The page ----
  // The page under the type list, its preview display and the presets list's place in it.
  void CreatePrimitivePage();
  // The page shows: the scripts folder's scripts join the type list unless they are there.
  void ListScriptTypes();
  // The scripts folder changed: the next show of the page lists it again.
  void ScriptListChanged() { PrimitiveScriptsAdded = false; }
  void PrimDataChange();
  bool PrimitivePageActive() const;
  void ClearPreviewData();
  void CreatePreviewFF();
  void TimerPrevTimer();
  void Button28Click();
  void Preview1Click();
  void SetPrimFGName1Click();
  void DragPrimitive(TViewportDrag Kind, TPoint From, TPoint To);
  void EdRotatePrimitive(TPoint LastPoint, TPoint NewPoint);
  void EdScalePrimitive(TPoint LastPoint, TPoint NewPoint);
  // A press in a viewport: the next Ctrl + middle drag starts from the box's scale.
  void ResetScaleDrag() { PrimScaleDragStarted = false; }
  // "View selected script ..." of the page's options and its "Script editor" button: refused
  // with a message when no script type is chosen, else ScriptEditorRequested.
  void Viewselectedscript1Click();

  // ---- The primitive box ----
  // The box's outline follows the page's box and shows with the primitive page.
  void ShowPrimitiveBox();
  bool PrimitiveBoxShown() const;
  void SetPrimitiveBoxDash(uint16_t Pattern);
  // A placement of the box by Tag (the box's menu items); false when Tag is not one of them or
  // the placement was refused.
  bool PlacePrimitiveBoxAt(int32_t Tag);

  // ---- Presets, face group as script ----
  TPrimitivePresetsPanel* PrimitivePresets = nullptr;
  QAction* faceasscript1 = nullptr;      // "Show face as script ..." (tag 1)
  QAction* Savefaceasscript1 = nullptr;  // "Save face as script ..." (tag 2)
  // Reads the per-user "primitives.bin" into the list and makes the face-group items.
  void CreatePrimitivePresets();
  // Writes "primitives.bin" back when the list changed.
  void SavePrimitivePresetsFile();
  void faceasscript1Click(int Tag);

  // ---- Scripted types ----
  // The "Type" label over the type list, made at the first show.
  void CreateScriptTypeLabel();
  // "Save and run" of the editor: the saved script is chosen in the type list and run.
  void RunEditedScript(const std::string& File);
  // The "Type" label: lists the scripts again and repeats the choice.
  void Label9Click();
  // A middle press on "Type" flies the camera to the primitive box.
  void Label9MouseDown();
  // The preview and "Create" of a script type (item 41 on). The preview's run has the short
  // budget unless the user asked for it (FullBudget: "Save and run").
  void PreviewScriptPrimitive(bool FullBudget = false);
  void CreateScriptPrimitiveClick();

  // ---- Text, level-of-detail impostor and the cut ----
  // The impostor's off-screen viewer on the main camera: made on first use, kept while the
  // controller lives.
  std::unique_ptr<TGLMemoryViewer> LODViewer;
  // The impostor of the visible model into the current face group; false when refused.
  bool CreateLOD(bool UpAxis);
  void SelectcolorforLOD1Click();
  void Button7Click();
  // "Build and save geosphere": run in the program's data folder, where the data file lives.
  void Button2Click();

 signals:
  // The script editor should show the script of the type list's chosen item.
  void ScriptEditorRequested(const QString& TypeName);

 private:
  class TPagePresetTarget;
  // Puts the list and the items into the primitive page once it exists.
  void PrimitivePresetsFirstShow();
  void SetupLodCut();

  TWindowServices& Services_;
  QTabWidget* Pages_;
  QWidget* Sheet_;
  TDWSPrim* DWSPrim = nullptr;
};
