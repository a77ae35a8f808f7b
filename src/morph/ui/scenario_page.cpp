/*
 * Builds the three columns of the scenario page (list, tool bar and, for scenes and parts, option
 * boxes) plus the playback group, and translates between these widgets and the model's types. Text
 * and flags come in through SetLines and ShowOptions with signals blocked, and the user's state is
 * read back through ItemIndex, Count and ReadOptions. Two small tables pair each check box with
 * its flag, so that showing and reading cannot drift apart. No signal is connected here, so
 * whoever owns the page has to wire the buttons and lists.
 */
#include "morph/ui/scenario_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <span>

#include "common/model_text.h"
#include "morph/ui/page_controls.h"

namespace {

QListWidget* ScenarioList(QWidget* Parent, const char* Name, const char* Hint) {
  auto* L = Named(new QListWidget(Parent), Name);
  L->setToolTip(QString::fromUtf8(Hint));
  // One row at most can be selected, which lets ItemIndex describe the selection with a single
  // number.
  L->setSelectionMode(QAbstractItemView::SingleSelection);
  return L;
}

// Parent is the option panel, not the page, so disabling the panel in SetPlaying also disables the
// box.
QCheckBox* Check(QWidget* Parent, QLayout* Layout, const char* Name, const char* Caption) {
  auto* C = Named(new QCheckBox(QString::fromUtf8(Caption), Parent), Name);
  Layout->addWidget(C);
  return C;
}

// A panel for a group's option boxes, headed by the label "Camera:"; Layout takes the boxes.
QWidget* OptionPanel(QWidget* Parent, const char* Name, QVBoxLayout*& Layout) {
  auto* P = Named(new QWidget(Parent), Name);
  // Giving P to the layout installs it there and makes P its owner; the caller borrows the pointer
  // to add boxes and must not delete it.
  Layout = new QVBoxLayout(P);
  Layout->setContentsMargins(2, 2, 2, 2);
  Layout->setSpacing(1);
  Layout->addWidget(new QLabel(QStringLiteral("Camera:"), P));
  return P;
}

}  // namespace

// Assigns each widget pointer of the class; they have no initial values, so no other method may
// run before this is done. The widgets belong to their Qt parents and go with the page, which is
// why there is no destructor to free them.
TScenarioPage::TScenarioPage(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("ScenarioPage"));
  auto* Main = new QVBoxLayout(this);
  Main->setContentsMargins(2, 2, 2, 2);
  auto* Lists = new QHBoxLayout();
  Main->addLayout(Lists, 1);

  ListBox4 = ScenarioList(this, "ListBox4",
                          "Vertex animation scenarios\rEach consist of collection&animation list "
                          "played one by one");
  ToolBar20 = Bar(this, "ToolBar20");
  ToolButton171 = Tool(ToolBar20, "ToolButton171", "U", "Update");
  ToolButton187 = Tool(ToolBar20, "ToolButton187", "+", "Insert");
  ToolButton172 = Tool(ToolBar20, "ToolButton172", "C", "Clone");
  ToolButton173 = Tool(ToolBar20, "ToolButton173", "-", "Delete");
  ToolButton175 = Tool(ToolBar20, "ToolButton175", "^", "Move up");
  ToolButton176 = Tool(ToolBar20, "ToolButton176", "v", "Move down");
  ToolButton174 = Tool(ToolBar20, "ToolButton174", "R", "Rename ...");
  Lists->addWidget(Box(this, "scenarios", ListBox4, ToolBar20), 1);

  ListBox5 = ScenarioList(this, "ListBox5",
                          "Scenes list of scenario\rEach scene is collection&animation\rThey "
                          "played one by one");
  ToolBar21 = Bar(this, "ToolBar21");
  ToolButton177 = Tool(ToolBar21, "ToolButton177", "U", "Update");
  ToolButton178 = Tool(ToolBar21, "ToolButton178", "+", "Insert ...");
  ToolButton179 = Tool(ToolBar21, "ToolButton179", "-", "Delete");
  ToolButton180 = Tool(ToolBar21, "ToolButton180", "^", "Move up");
  ToolButton181 = Tool(ToolBar21, "ToolButton181", "v", "Move down");
  QVBoxLayout* SceneBoxes = nullptr;
  Panel46 = OptionPanel(this, "Panel46", SceneBoxes);
  CheckBox13 = Check(Panel46, SceneBoxes, "CheckBox13", "start smooth");
  CheckBox20 = Check(Panel46, SceneBoxes, "CheckBox20", "focus");
  CheckBox19 = Check(Panel46, SceneBoxes, "CheckBox19", "position");
  CheckBox27 = Check(Panel46, SceneBoxes, "CheckBox27", "play once");
  Lists->addWidget(Box(this, "scenes", ListBox5, ToolBar21, Panel46), 1);

  ListBox6 = ScenarioList(this, "ListBox6",
                          "Additional collection&animations of scene\rThey start at the same "
                          "time with main scene");
  ToolBar22 = Bar(this, "ToolBar22");
  ToolButton182 = Tool(ToolBar22, "ToolButton182", "U", "Update");
  ToolButton183 = Tool(ToolBar22, "ToolButton183", "+", "Insert ...");
  ToolButton184 = Tool(ToolBar22, "ToolButton184", "-", "Delete");
  ToolButton185 = Tool(ToolBar22, "ToolButton185", "^", "Move up");
  ToolButton186 = Tool(ToolBar22, "ToolButton186", "v", "Move down");
  // Parts keep the order they were inserted in: there is nothing to move them with.
  ToolButton185->setEnabled(false);
  // Qt remembers an explicit disable, so when SetPlaying(false) enables ToolBar22 again these two
  // buttons stay grey.
  ToolButton186->setEnabled(false);
  QVBoxLayout* PartBoxes = nullptr;
  Panel45 = OptionPanel(this, "Panel45", PartBoxes);
  CheckBox15 = Check(Panel45, PartBoxes, "CheckBox15", "start smooth");
  CheckBox16 = Check(Panel45, PartBoxes, "CheckBox16", "Break on end frame");
  CheckBox18 = Check(Panel45, PartBoxes, "CheckBox18", "focus");
  CheckBox17 = Check(Panel45, PartBoxes, "CheckBox17", "position");
  CheckBox28 = Check(Panel45, PartBoxes, "CheckBox28", "play once");
  Lists->addWidget(Box(this, "parts", ListBox6, ToolBar22, Panel45), 1);

  auto* Experimental = new QGroupBox(QStringLiteral("Experemental Feature"), this);
  auto* E = new QVBoxLayout(Experimental);
  Panel44 = Named(new QWidget(Experimental), "Panel44");
  auto* P = new QHBoxLayout(Panel44);
  P->setContentsMargins(0, 0, 0, 0);
  Button11 = Named(new QPushButton(QStringLiteral("Play"), Panel44), "Button11");
  P->addWidget(Button11);
  CheckBox25 = Named(new QCheckBox(QStringLiteral("Move camera"), Panel44), "CheckBox25");
  P->addWidget(CheckBox25);
  CheckBox26 = Named(new QCheckBox(QStringLiteral("Beep"), Panel44), "CheckBox26");
  P->addWidget(CheckBox26);
  P->addStretch(1);
  E->addWidget(Panel44);
  Main->addWidget(Experimental);
}

// Can be called repeatedly with the same value. Disabling stops user input only: SetLines and
// ShowOptions still work on a locked page. Button11 is left out of the list because it is the way
// to stop, and "Beep" also stays usable during playback.
void TScenarioPage::SetPlaying(bool Playing) {
  for (QWidget* W :
       std::initializer_list<QWidget*>{ListBox4, ListBox5, ListBox6, ToolBar20, ToolBar21,
                                       ToolBar22, Panel45, Panel46, CheckBox25})
    W->setEnabled(!Playing);
  Button11->setText(Playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
}

// Parts shares the final return with any value outside the enumeration, so the result is a real
// list in each case and callers need no null test.
QListWidget* TScenarioPage::List(TScenarioList Which) const {
  switch (Which) {
    case TScenarioList::Scenarios:
      return ListBox4;
    case TScenarioList::Scenes:
      return ListBox5;
    case TScenarioList::Parts:
      break;
  }
  return ListBox6;
}

int32_t TScenarioPage::Count(TScenarioList Which) const {
  return List(Which)->count();
}

// Gives -1 when the list has no current row, for example when it is empty, so check the result
// before using it as an index.
int32_t TScenarioPage::ItemIndex(TScenarioList Which) const {
  return List(Which)->currentRow();
}

// Replaces the whole content of one list and then sets its current row. With three lines and Index
// 2 the last line becomes current and ItemIndex returns 2; with Index -1 no row is current, since
// clear has dropped the old one.
void TScenarioPage::SetLines(TScenarioList Which, const std::vector<std::string>& Lines,
                             int32_t Index) {
  QListWidget* L = List(Which);
  // Without the blocker, clear and setCurrentRow would report row changes as if the user had
  // clicked, in the middle of the refill. The caller must therefore refresh whatever depends on
  // the selection itself.
  const QSignalBlocker Block(L);
  L->clear();
  for (const std::string& Line : Lines) L->addItem(FromModel(Line));
  L->setCurrentRow(Index);
}

namespace {

// Which box of a group shows which option of its entry.
struct TOptionBox {
  QCheckBox* TScenarioPage::*Box;
  bool TSCColAnim::*Option;
};

// Scenes have no box for BreakOnEnd, so that flag is neither shown nor read for them. A new option
// needs its box created in the constructor and a row here.
constexpr TOptionBox SceneBoxes[] = {{&TScenarioPage::CheckBox13, &TSCColAnim::StartSmooth},
                                     {&TScenarioPage::CheckBox20, &TSCColAnim::Focus},
                                     {&TScenarioPage::CheckBox19, &TSCColAnim::SetPosition},
                                     {&TScenarioPage::CheckBox27, &TSCColAnim::PlayOnce}};
constexpr TOptionBox PartBoxes[] = {{&TScenarioPage::CheckBox15, &TSCColAnim::StartSmooth},
                                    {&TScenarioPage::CheckBox16, &TSCColAnim::BreakOnEnd},
                                    {&TScenarioPage::CheckBox18, &TSCColAnim::Focus},
                                    {&TScenarioPage::CheckBox17, &TSCColAnim::SetPosition},
                                    {&TScenarioPage::CheckBox28, &TSCColAnim::PlayOnce}};

// The span refers to constant tables with static lifetime, so it stays valid after the return.
std::span<const TOptionBox> OptionBoxes(TScenarioBoxes Boxes) {
  if (Boxes == TScenarioBoxes::Scene) return SceneBoxes;
  return PartBoxes;
}

}  // namespace

void TScenarioPage::ShowOptions(TScenarioBoxes Boxes, const TSCColAnim& Entry) {
  for (const TOptionBox& B : OptionBoxes(Boxes)) {
    QCheckBox* Box = this->*B.Box;
    // Keeps a programmatic change from looking like a user's edit; it ends with each round of the
    // loop, so the box reports clicks again afterwards.
    const QSignalBlocker Block(Box);
    Box->setChecked(Entry.*B.Option);
  }
}

// Fills only the flags that have a box in the group. The other members keep what a fresh
// TSCColAnim holds, so copy the flags out of the result and do not replace a stored entry with it.
TSCColAnim TScenarioPage::ReadOptions(TScenarioBoxes Boxes) const {
  TSCColAnim E;
  for (const TOptionBox& B : OptionBoxes(Boxes)) E.*B.Option = (this->*B.Box)->isChecked();
  return E;
}
