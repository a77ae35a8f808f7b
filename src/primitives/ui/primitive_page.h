#pragma once

// The primitive page: the type list's parameter editors, the box that places a new shape
// (position AFVEdit1, scale or first corner AFVEdit2, second corner AFVEdit11, turn
// RotateFrame11), the options menu and the "Create" button. The page keeps the user's values
// per type and restarts the 400 ms preview timer on every change; the main window builds the
// preview and runs "Create" when the page asks.

#include <QColor>
#include <QWidget>
#include <memory>

#include "app/primitive_box_commands.h"
#include "primitives/primitive_box_placement.h"
#include "primitives/primitive_params_table.h"
#include "primitives/script_run.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TAFVEdit;
class TDWSPrim;
class TPrimEditorsWidget;
class TScriptControlValues;
class TScriptMessageMemo;
class TScriptRunDialog;
class TRotateFrame1;

class TPrimitivePage : public QWidget {
  Q_OBJECT
 public:
  explicit TPrimitivePage(QWidget* Parent = nullptr);
  ~TPrimitivePage() override;

  // The type list (ComboBox7, the main window's): its item index is the type; -1 none.
  void AttachTypeList(QComboBox* TypeList);
  int CurrentType() const;
  // Selects the type and shows it, as the user's choice does; a script's controls are made by
  // a run of Kind.
  void SelectType(int Type, TScriptRunKind Kind = TScriptRunKind::Preview);
  // Types from this index on are scripts; their item text names the file in the scripts folder.
  bool ScriptSelected() const;
  std::string ScriptName() const;
  // The bridge that runs the script types (it writes the page's message memo while it runs, and
  // its runs show the page's run window).
  void AttachScriptBridge(TDWSPrim* Bridge);
  // Runs the selected script's "VXMPCreatePrimitive" with the controls' current values and the
  // budget of Kind: the status text on success, the message in Memo1 on failure. Msg gets the
  // message either way.
  bool RunScriptPrimitive(std::string& Msg, TScriptRunKind Kind = TScriptRunKind::Preview);
  // The outcome of a run the user asked for ("Create", "Save and run") stays where it is shown:
  // the automatic preview that follows reports nothing, until the user changes the primitive.
  void KeepShownResult() { FKeepResult = true; }
  // Shows a failed run's message.
  void ShowScriptMessage(const std::string& Msg);
  // A type was chosen: its editors and values show, the preview follows.
  void ComboBox7Change(TScriptRunKind Kind = TScriptRunKind::Preview);
  // The window a long script run shows (made with the bridge's attachment).
  TScriptRunDialog* RunDialog() const { return FRunDialog.get(); }

  // ---- The placement ----
  // The box as the edits show it (position and scale; the corners read as the box).
  TPrimitiveBox Box() const;
  void SetBox(const TPrimitiveBox& Box, uint8_t Changed);
  // Position and scale; Invert reads the other form (used when the form switches).
  void GetPrimitivePositionAndScale(TAffineVector& Position, TAffineVector& Scale,
                                    bool Invert) const;
  // Only the last editor written notifies, and only with Notify.
  void SetPrimitiveEditorPositionScale(const TAffineVector& Position, const TAffineVector& Scale,
                                       bool Notify);
  void SetPrimitiveEditorPosition(const TAffineVector& Position, bool Notify = true);
  void SetPrimitiveEditorScale(const TAffineVector& Scale, bool Notify = true);
  // The rotation editor's three angles in whole degrees (its bars), and setting them.
  TAffineVector RotationDegrees() const;
  void SetRotationDegrees(const TAffineVector& Degrees);
  TMatrix RotationMatrix() const;
  void PrimScaleAsBB1Click();

  // ---- The parameters ----
  TPrimitivePanel& Panel() { return *FPanel; }
  TPrimParams ReadPrimParams() const;
  // Every editor takes the block's values, their change notifications running as usual.
  void WritePrimParams(const TPrimParams& Params);
  // "Reset default values".
  void Resetdefaultvalues1Click();

  // The name of new face groups ("Group"), shown in the SetPrimFGName1 caption.
  const std::string& DefaultFaceGroupName() const { return FDefaultFaceGroupName; }
  void SetDefaultFaceGroupName(const std::string& Name);

  // The impostor's background colour, shown in the SelectcolorforLOD1 caption.
  QColor LODColor() const { return FLODColor; }
  void SetLODColor(const QColor& Color);
  // Button6 "Font": the text's font is Edit2's.
  void Button6Click();

  // Any parameter or placement editor changed: values stored, timer restarted, PrimDataChanged.
  void PrimDataChange();
  void RestartPreviewTimer();

  QComboBox* ComboBox7 = nullptr;
  QPushButton* Button28;
  QToolButton* RxSpeedButton1;
  QMenu* PopupMenu4;
  QAction* PrimScaleAsBB1;
  QAction* Preview1;
  QAction* SelPrimPnt1;
  QAction* SelAddTri1;
  QAction* CrNewFG1;
  QAction* SetPrimFGName1;
  QAction* Resetdefaultvalues1;
  QAction* SelectcolorforLOD1;
  QAction* Viewselectedscript1;     // "View selected script ..."
  QToolButton* ScriptEditorButton;  // hint "Script editor"
  // The messages of a script type (shown only for those).
  QPlainTextEdit* Memo1;
  QGroupBox* GroupBox2;
  QLabel* Label1;
  TAFVEdit* AFVEdit1;   // position
  TAFVEdit* AFVEdit2;   // scale, or the first corner
  TAFVEdit* AFVEdit11;  // the second corner
  TRotateFrame1* RotateFrame11;
  TPrimEditorsWidget* Editors;
  // The text primitive's line and font (shown for the text type only).
  QGroupBox* GroupBox1;
  QLineEdit* Edit2;
  QPushButton* Button6;
  // "Cut" and its mode list ("cut in", "cut out", "don't cut").
  QPushButton* Button7;
  QComboBox* ComboBox2;
  // "Build and save geosphere".
  QPushButton* Button2;
  QTimer* TimerPrev;

 signals:
  // A menu item of the box: its tag, for Setonselectedpointscenter1Click.
  void PlaceRequested(int Tag);
  // The box's position, scale or rotation changed.
  void BoxChanged();
  // A parameter, the type or the placement changed (after the values were stored).
  void PrimDataChanged();
  // The preview timer ran out: the main window builds the preview.
  void PreviewRequested();
  // "Create" was pressed.
  void CreateRequested();
  // "Preview" was switched.
  void PreviewSwitched();
  // "Set name of facegroup" was chosen: the main window asks for the name.
  void FaceGroupNameRequested();
  // "Cut" was pressed.
  void CutRequested();
  // "Build and save geosphere" was pressed.
  void GeosphereBuildRequested();
  // "Select color for LOD" was chosen: the main window asks for the colour.
  void LODColorRequested();
  // A text for panel 3 of the status bar.
  void StatusRequested(const QString& Text);
  // "View selected script ..." or the "Script editor" button.
  void ScriptEditorRequested();

 private:
  void AddItems(QMenu* Menu, const char* const (*Items)[2], const int* Tags, int Count);
  TPrimPlacementEdits Edits() const;
  void WriteEdits(const TPrimPlacementEdits& E, bool Notify);
  void ShowPlacementForm();

  void ShowScriptType(TScriptRunKind Kind);

  std::unique_ptr<TPrimitivePanel> FPanel;
  TDWSPrim* FBridge = nullptr;
  std::unique_ptr<TScriptMessageMemo> FMemoLink;
  std::unique_ptr<TScriptControlValues> FControlValues;
  std::unique_ptr<TScriptRunDialog> FRunDialog;
  bool FKeepResult = false;
  std::string FDefaultFaceGroupName = "Group";
  QColor FLODColor;
};
