#pragma once

#include <QToolBar>
#include <functional>

class TCommandRunner;
class QAction;
class QToolButton;

// The main tool bar of the selection and insert modes, with the lighting switch: "Vertex",
// "Triangles", "Visible", "Insert", the lighting button and "Light schemes".
class TSelectionBar : public QToolBar {
  Q_OBJECT
 public:
  // Lighting: the menu item whose check and handler the lighting button shows (may be null).
  explicit TSelectionBar(QAction* Lighting, QWidget* Parent = nullptr);

  // Every command of the bar runs through here; a failure's message goes out through
  // CommandFailed.
  void RunCommand(const std::function<void()>& Body);
  // The window's command runner: with one, the commands run through it (one change mask at
  // their end, a failure reported by the window with the model as it was).
  TCommandRunner* Runner = nullptr;

  // Shows the window's modes on the switches.
  void ShowSelectionMode(bool Points, bool All);
  void ShowInsertMode(bool On);

 signals:
  // A selection switch was clicked; Tag: 0 vertex, 1 triangles, 3 only visible.
  void SelectionClicked(int Tag);
  void InsertClicked();
  void CommandFailed(const QString& Message);

 private:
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
