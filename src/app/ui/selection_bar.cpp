#include "app/ui/selection_bar.h"

#include <QAction>
#include <QToolButton>

#include "app/ui/tool_bar_table.h"
#include "common/ui/tool_bar_buttons.h"
#include "meshedit/command_runner.h"

TSelectionBar::TSelectionBar(QAction* Lighting, TCommandRunner& Runner, QWidget* Parent)
    : QToolBar(QStringLiteral("Selection"), Parent), FRunner(Runner) {
  setObjectName(QStringLiteral("ToolBar3"));
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  using B = TSelectionBar;
  FillToolBar(*this, FRunner, this,
              {{&B::ToolButton72, "ToolButton72", "Vertex", "Select vertex by mouse ( F1 )", "",
                &B::SelectVertex},
               {&B::ToolButton60, "ToolButton60", "Triangles", "Select triangles by mouse ( F1 )",
                "", &B::SelectTriangles},
               {&B::ToolButton74, "ToolButton74", "Visible",
                "Enable: select only visible vertex/triangles ( F2 )", "", &B::SelectOnlyVisible},
               {&B::ToolButton77, "ToolButton77", "Insert", "Enable : Insert points/triangles mode",
                "", &B::SwitchInsertMode}});
  // The switches keep the tags of their modes.
  const std::pair<QAction*, int> Switches[] = {
      {ToolButton72, 0}, {ToolButton60, 1}, {ToolButton74, 3}, {ToolButton77, -1}};
  for (const auto& [Switch, Tag] : Switches) {
    Switch->setCheckable(true);
    Switch->setData(Tag);
  }
  ToolButton7 = new QToolButton(this);
  ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
  AddToolBarButton(this, ToolButton7);
  // The button shows the menu item's state: it takes Lighting1's check and runs its handler.
  if (Lighting) ToolButton7->setDefaultAction(Lighting);
  FillToolBar(
      *this, FRunner, this,
      {{&B::ToolButton10, "ToolButton10", "Light schemes", "Light schemes ...", "", nullptr}});
}

void TSelectionBar::ShowSelectionMode(bool Points, bool All) {
  ToolButton72->setChecked(Points);
  ToolButton60->setChecked(!Points);
  ToolButton74->setChecked(!All);
}

void TSelectionBar::ShowInsertMode(bool On) {
  ToolButton77->setChecked(On);
}

void TSelectionBar::SelectVertex() {
  emit SelectionClicked(0);
}

void TSelectionBar::SelectTriangles() {
  emit SelectionClicked(1);
}

void TSelectionBar::SelectOnlyVisible() {
  emit SelectionClicked(3);
}

void TSelectionBar::SwitchInsertMode() {
  emit InsertClicked();
}
