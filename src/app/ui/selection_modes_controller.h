#pragma once

// The selection and insert modes of the main window: the tool bar of their switches, the Edit
// menu's "Selection type" and "Insert mode", the painting panel that insert mode shows in the
// texture view, the model's info editor, and the pivot controls moving between the step pages.

#include <QObject>
#include <cstdint>

class QAction;
class QMenu;
class TSelectionBar;
class TWindowServices;

class TSelectionModesController : public QObject {
  Q_OBJECT
 public:
  // ToolBar3 is made here (the shell adds it to the window) with Lighting1's switch; Edit1 gets
  // a separator, "Selection type", "Insert mode" and "Light schemes ..." at its end; File1 gets
  // "VXMfile info ..." before Exit1.
  TSelectionModesController(TWindowServices& Services, QAction* Lighting1, QMenu* Edit1,
                            QMenu* File1, QAction* Exit1);
  ~TSelectionModesController() override;

  QMenu* Selectiontype1 = nullptr;
  QAction *selectpoints1 = nullptr, *selecttriangles2 = nullptr, *selectall1 = nullptr;
  QAction* Insertmode1 = nullptr;
  QAction* VXMeditinfo1 = nullptr;
  // Enabled and handled by the light schemes controller.
  QAction* Lightschemes1 = nullptr;
  TSelectionBar* ToolBar3 = nullptr;  // selection and insert modes, lighting
  // 0 points and all, 1 points only visible, 2 triangles and all, 3 triangles only visible.
  uint8_t SelectionMode = 0;
  bool InsertMode = false;

  void ChangeSelectionMode(bool Points, bool All);
  // Sender: a selection menu item, by its tag; others are ignored.
  void ToolButton72Click(QAction* Sender);
  // A selection switch of the menu or the tool bar, by its tag.
  void SelectionSwitchClick(int Tag);
  // From the tool bar's "Insert" (inverts the menu item's check) or from Insertmode1 (its own
  // check).
  void ToolButton77Click(bool FromToolButton);
  void PageControl2Change();
  void VXMeditinfo1Click();
  // The painting panel shown in insert mode over the texture view alone; Edit > Undo and Redo
  // follow it.
  void UpdatePaintingPanel();
  // The step pages (made by their own module, may be absent) move the pivot controls when the
  // page changes.
  void ConnectStepPages();

 private:
  TWindowServices& Services_;
};
