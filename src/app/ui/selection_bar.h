#pragma once

#include <QToolBar>

class TCommandRunner;
class QAction;
class QToolButton;

// The main tool bar of the selection and insert modes, with the lighting switch: "Vertex",
// "Triangles", "Visible", "Insert", the lighting button and "Light schemes".
class TSelectionBar : public QToolBar {
  Q_OBJECT
 public:
  // Lighting: the menu item whose check and handler the lighting button shows (may be null).
  TSelectionBar(QAction* Lighting, TCommandRunner& Runner, QWidget* Parent = nullptr);

  // Shows the window's modes on the switches.
  void ShowSelectionMode(bool Points, bool All);
  void ShowInsertMode(bool On);

 signals:
  // A selection switch was clicked; Tag: 0 vertex, 1 triangles, 3 only visible.
  void SelectionClicked(int Tag);
  void InsertClicked();

 private:
  // Every command of the page (its tool bars, menus, lists and edits) runs through the
  // window's command runner.
  TCommandRunner& FRunner;
  void SelectVertex();
  void SelectTriangles();
  void SelectOnlyVisible();
  void SwitchInsertMode();

  QAction* ToolButton72 = nullptr;     // "Vertex"
  QAction* ToolButton60 = nullptr;     // "Triangles"
  QAction* ToolButton74 = nullptr;     // "Visible"
  QAction* ToolButton77 = nullptr;     // "Insert"
  QToolButton* ToolButton7 = nullptr;  // lighting
  QAction* ToolButton10 = nullptr;     // "Light schemes"
};
