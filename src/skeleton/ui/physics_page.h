#pragma once

// The "physics" page: the "Enabled" box and two tabs, "Bodys && Geoms" (the tree of bodies and
// geoms with its tool bar and the selected record's controls) and "Joints" (the joint list with
// its tool bar and the selected joint's controls). The controls exist only while the page is
// active; the editor (TVXMPhysEdit) does the work, the page shows its lists and values, keeps the
// preview in step and runs each command through the window's command runner.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/time_source.h"
#include "skeleton/phys_edit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAFVEdit;
class TEditorHost;
class TFFloatEdit;
class TGLBaseSceneObject;
class TPhysicsPreviewObjects;
class TRotateFrame1;

class TCommandRunner;

class TPhysicsPage : public QWidget {
  Q_OBJECT
 public:
  TPhysicsPage(TVXMPhysEdit& Editor, TEditorHost& Host, QWidget* Parent = nullptr);
  ~TPhysicsPage() override;

  // The scene objects the preview lives in; without them nothing is drawn.
  void SetPreview(TPhysicsPreviewObjects* Preview) { FPreview = Preview; }
  // The window's command runner (one change mask, no exception past the event loop); without
  // one, as in tests, commands run directly.
  void SetRunner(TCommandRunner* Runner) { FRunner = Runner; }
  // The clock of the highlight (the system's unless set); Time must outlive the page's use of it.
  void UseTimeSource(const TTimeSource& Time) { FTime = &Time; }
  // F2 released on the tree renames; off where the window's key handler routes the key.
  bool RenameOnF2 = true;
  // The tree has the keyboard focus (F2 renames its record).
  bool TreeFocused(const QWidget* Focus) const;

  // ---- Fixed controls ----
  QCheckBox* CheckBox4 = nullptr;  // "Enabled"
  QTabWidget* PageControl5 = nullptr;
  QWidget* TabSheet18 = nullptr;  // "Bodys && Geoms"
  QWidget* TabSheet19 = nullptr;  // "Joints"
  QWidget* Panel25 = nullptr;
  QWidget* Panel26 = nullptr;
  QWidget* Panel27 = nullptr;
  QWidget* Panel28 = nullptr;
  QToolBar* ToolBar13 = nullptr;
  QToolBar* ToolBar14 = nullptr;

  // ---- Controls made while active ----
  QTreeWidget* BodyTreeView1 = nullptr;
  TAFVEdit* FrPosB1 = nullptr;
  TAFVEdit* FrScaleB1 = nullptr;
  TRotateFrame1* RotFrB1 = nullptr;
  QComboBox* ComboTypeB1 = nullptr;
  QComboBox* ComboAxisB1 = nullptr;
  std::array<TFFloatEdit*, 3> FlParBr{};    // mass, density, tag
  std::array<TFFloatEdit*, 4> FlParBrEx{};  // linear, angular, time, steps
  QCheckBox* Enabled = nullptr;
  QCheckBox* GravityCheck01 = nullptr;
  QCheckBox* FiniteRotCheck01 = nullptr;
  QCheckBox* AutoDisableCheck01 = nullptr;
  QCheckBox* AutoDisableDefCheck01 = nullptr;
  QListWidget* MeshListBox1 = nullptr;
  QListWidget* JointListBox1 = nullptr;
  std::array<QComboBox*, 3> ComboTypeJ01{};  // type, body 1, body 2
  TAFVEdit* FrPosJ1 = nullptr;
  TRotateFrame1* RotFrJ01 = nullptr;
  TRotateFrame1* RotFrJ02 = nullptr;
  std::array<TFFloatEdit*, JointParamCount> FFEditP2{};

  // ---- State ----
  bool Active() const { return FActive; }
  bool PreviewVisible() const { return FPreviewVisible; }
  void SetActive(bool Active);
  void SetVisible(bool Visible);

  // ---- Bodies and geoms ----
  void FillPhysicsTree();
  void SelectionChanged();
  void BodyControlsChanged(QObject* Sender);
  void UpdateBodyControls();
  void RebuildPreview();
  void RedrawJointLines();
  // Tool bar 13.
  void ToolButton105Click();  // "Update"
  void ToolButton106Click();  // "Add"
  void ToolButton113Click();  // "Clone"
  void ToolButton107Click();  // "Delete"
  void ToolButton108Click();  // "Change color"
  void ToolButton109Click();  // "Rename ..."
  void ToolButton115Click();  // "Move up"
  void ToolButton116Click();  // "Move down"
  void AddMeshLink();
  void DeleteMeshLink();
  void MoveMeshLink(int32_t Step);
  // A middle press on a tree node: selects it and moves the camera's focus to the record.
  void TreeMouseDown(QTreeWidgetItem* Item);

  // ---- Joints ----
  void UpdateJointsList();
  void JointSelected();
  void JointControlsChanged();
  // Tool bar 14.
  void ToolButton110Click();  // "Update"
  void ToolButton111Click();  // "Add"
  void ToolButton121Click();  // "Clone"
  void ToolButton112Click();  // "Delete", Shift: all
  void ToolButton119Click();  // "Move up"
  void ToolButton120Click();  // "Move down"

  // ---- Preview services for the window ----
  // Ends a highlight whose time is over; true when it ended.
  bool CheckHighlight();
  void SetViewLines(bool Lines);
  // A picked scene object of the preview selects its record's node.
  bool SelectPickedObject(const TGLBaseSceneObject* Picked);
  // After a load, a new document or a change of the meshes: tree, controls, joints, preview.
  void RefreshFromModel();
  // The mesh links list of the selected geom, after the meshes changed.
  void RefreshMeshLinks();

 signals:
  // "Enabled" was clicked.
  void EnabledClicked();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Run(const std::function<void()>& Command);
  // A command on bodies or geoms, then the views that follow them.
  void BodyCommand(const std::function<bool()>& Command);
  void BuildPhysicsControls();
  void FreePhysicsControls();
  void ShowBodyControls(const TBodyControls& C);
  void ShowMeshLinks(const std::string& Links);
  TBodyControls ReadBodyControls() const;
  void SelectTreeNode(int32_t Position);
  void HighlightTags(const std::vector<int32_t>& Tags);
  // The body combos of the joint controls list the bodies as they are now.
  void RefillJointBodyCombos();
  void ShowJointControls(int32_t Index);

  TVXMPhysEdit& FEd;
  TEditorHost& FHost;
  TCommandRunner* FRunner = nullptr;
  TPhysicsPreviewObjects* FPreview = nullptr;
  const TTimeSource* FTime = &SystemTime();
  bool FActive = false;
  bool FPreviewVisible = true;
  bool FBodyEventsOn = true;
  bool FJointEventsOn = true;
  QWidget* FBodyControls = nullptr;
  QWidget* FJointControls = nullptr;
  std::vector<QWidget*> FBodyOnly;
  std::vector<QWidget*> FMeshListControls;
  QLabel* FAxisLabel = nullptr;
};
