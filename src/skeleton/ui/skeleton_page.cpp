/*
 * Builds the skeleton page's widgets and adapts its tree, lists and mode combo to small interfaces
 * through which other code reads and changes them. User actions leave as signals: tool buttons
 * share one signal that carries the button's object name, and a drop in the tree only reports the
 * two nodes. Changes made by the program come back through the adapters and fill methods, which
 * mostly block signals so that they are not taken for user input. Several methods write the same
 * enabled flags from the mode and state the caller passes in, so the last call decides what is
 * usable.
 */
#include "skeleton/ui/skeleton_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "common/model_text.h"
#include "common/ui/control_helpers.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/tool_bar_buttons.h"
#include "common/ui/transform_entry_panel.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/ascii_text.h"
#include "skeleton/skeletal_actor.h"
#include "skeleton/ui/bone_tree.h"

namespace {

// The number sits in column 0 under Qt::UserRole. A node that was given none reads as 0, not as
// -1, because toInt() of an empty variant is 0.
int32_t ItemData(const QTreeWidgetItem* Item) {
  return Item->data(0, Qt::UserRole).toInt();
}

// The bone name of a node's text "Name ( ID )".
std::string NodeBoneName(const QTreeWidgetItem* Item) {
  // Searching from the end keeps a name that contains the separator itself: "Arm ( L ) ( 12 )"
  // gives "Arm ( L )". Text without the separator is returned whole.
  const std::string text = ToModel(Item->text(0));
  const size_t at = text.rfind(" ( ");
  return at == std::string::npos ? text : text.substr(0, at);
}

}  // namespace

// ---- The bone tree ----

TBoneTreeWidget::TBoneTreeWidget(QWidget* Parent) : QTreeWidget(Parent) {
  setDragDropMode(QAbstractItemView::InternalMove);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
}

// The current item stands for the dragged one. Drags from other widgets, drags while DragAllowed
// is off and a drag of the root node are refused here.
void TBoneTreeWidget::dragEnterEvent(QDragEnterEvent* Event) {
  const QTreeWidgetItem* item = currentItem();
  if (Event->source() == this && DragAllowed && item && ItemData(item) != kBonesRootData)
    Event->acceptProposedAction();
  else
    Event->ignore();
}

// The item needs no second check: Qt sends move events only after the enter event was accepted.
void TBoneTreeWidget::dragMoveEvent(QDragMoveEvent* Event) {
  if (Event->source() == this && DragAllowed)
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TBoneTreeWidget::dropEvent(QDropEvent* Event) {
  // The tree never moves its own items: the bones move and the tree is filled from them.
  QTreeWidgetItem* target = itemAt(Event->position().toPoint());
  // Still the dragged node, since moving the mouse during a drag does not change the current item.
  QTreeWidgetItem* dragged = currentItem();
  // With a move action Qt's item view would delete the dragged rows once the drag ends.
  // IgnoreAction leaves the nodes in place, so the tree keeps matching the bones until it is
  // filled again.
  Event->setDropAction(Qt::IgnoreAction);
  Event->accept();
  // The target is null when the drop lands below the last node. Both pointers belong to the tree,
  // so a slot must read what it needs from them before it clears the tree.
  emit BoneDropped(target, dragged);
}

// A middle press is reported and kept from the base class, so it changes neither the selection nor
// the current node. The reported item is null over empty space.
void TBoneTreeWidget::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::MiddleButton) {
    emit MiddlePressed(itemAt(Event->position().toPoint()));
    return;
  }
  QTreeWidget::mousePressEvent(Event);
}

// ---- List interfaces ----

std::string TListWidgetRows::Caption(int32_t Row) const {
  // Row must be an existing row, from 0 to count - 1, here and in the other methods that go
  // through item(): the pointer is used without a test.
  return ToModel(FList->item(Row)->text());
}

void TListWidgetRows::SetCaption(int32_t Row, const std::string& Caption) {
  const QSignalBlocker block(FList);
  FList->item(Row)->setText(FromModel(Caption));
}

bool TListWidgetRows::Selected(int32_t Row) const {
  return FList->item(Row)->isSelected();
}

// The blocker silences only the list widget's own signals, here itemSelectionChanged, which the
// page passes on as a user's choice. The model and the selection model are separate objects and
// still tell the view to repaint.
void TListWidgetRows::SetSelected(int32_t Row, bool On) {
  const QSignalBlocker block(FList);
  FList->item(Row)->setSelected(On);
}

// A Row equal to the current count appends.
void TListWidgetRows::Insert(int32_t Row, const std::string& Caption) {
  const QSignalBlocker block(FList);
  FList->insertItem(Row, FromModel(Caption));
}

// takeItem only detaches the item and hands over its ownership, so it has to be deleted here. If
// the row was selected, the selection shrinks without a signal, and the caller must refresh what
// depends on it.
void TListWidgetRows::Remove(int32_t Row) {
  const QSignalBlocker block(FList);
  delete FList->takeItem(Row);
}

void TListWidgetRows::Clear() {
  const QSignalBlocker block(FList);
  FList->clear();
}

void TListWidgetRows::SetItemIndex(int32_t Row) {
  const QSignalBlocker block(FList);
  // The focus moves without touching the selected flags.
  FList->setCurrentRow(Row, QItemSelectionModel::NoUpdate);
}

bool TTreeWidgetBones::HasSelection() const {
  return !FTree->selectedItems().isEmpty();
}

// The tree keeps Qt's default single selection, so the first selected item is the only one.
int32_t TTreeWidgetBones::SelectedData() const {
  const QList<QTreeWidgetItem*> items = FTree->selectedItems();
  return items.isEmpty() ? -1 : ItemData(items.first());
}

// The iterator visits nodes at every depth, collapsed ones too, while topLevelItemCount would
// count the top level alone. A top node with two children, one of which has a child of its own,
// gives 4.
int32_t TTreeWidgetBones::NodeCount() const {
  int32_t n = 0;
  for (QTreeWidgetItemIterator it(FTree); *it; ++it) ++n;
  return n;
}

void TTreeWidgetBones::Fill(const TSkelBones& Bones) {
  FillBonesTree(Bones, FTree, true, true);
}

// Making an item current also selects it in a single-selection tree. TreeChanged is not emitted,
// so the caller must bring the pose fields and the lists up to date itself.
void TTreeWidgetBones::Select(QTreeWidgetItem* Item) {
  const QSignalBlocker block(FTree);
  FTree->setCurrentItem(Item);
}

void TTreeWidgetBones::SelectTop() {
  if (FTree->topLevelItemCount() > 0) Select(FTree->topLevelItem(0));
}

// Walks the tree from the top and stops at the first match. A node that is already selected is
// left alone but still counts as found; without a match the selection stays as it was.
bool TTreeWidgetBones::SelectData(int32_t Data) {
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if (ItemData(*it) == Data) {
      if (!(*it)->isSelected()) Select(*it);
      return true;
    }
  return false;
}

// The root node is passed over because its text is a caption, not a bone's name. If two bones
// share a name, the one higher in the tree is taken.
bool TTreeWidgetBones::SelectBoneName(const std::string& Name) {
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if (ItemData(*it) != kBonesRootData && SameTextAscii(NodeBoneName(*it), Name)) {
      Select(*it);
      return true;
    }
  return false;
}

// Only the text changes; the node's number stays. Text should keep the "Name ( ID )" form, because
// NodeBoneName reads the name back from it.
void TTreeWidgetBones::SetSelectedText(const std::string& Text) {
  const QList<QTreeWidgetItem*> items = FTree->selectedItems();
  if (items.isEmpty()) return;
  const QSignalBlocker block(FTree);
  items.first()->setText(0, FromModel(Text));
}

int32_t TComboModes::Count() const {
  return FCombo->count();
}
int32_t TComboModes::Index() const {
  return FCombo->currentIndex();
}
// Blocked so that ModeChanged does not answer a change made by the program. An index of -1 leaves
// the combo with no choice.
void TComboModes::SetIndex(int32_t Index) {
  const QSignalBlocker block(FCombo);
  FCombo->setCurrentIndex(Index);
}

// ---- The page ----

QToolBar* TSkeletonPage::MakeToolBar(const char* Name, QWidget* Parent,
                                     std::initializer_list<std::array<const char*, 3>> Buttons) {
  // Each entry holds the object name, the caption and the hint. The object name is the button's
  // identity: Button() finds it by that name and ToolClicked sends it, so renaming one means
  // changing each place that compares it.
  auto* bar = Named(new QToolBar(Parent), Name);
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const auto& [name, caption, hint] : Buttons) {
    auto* b = Named(new QToolButton(bar), name);
    b->setText(QString::fromUtf8(caption));
    // The hints separate their lines with '\r', which becomes a line feed for the tooltip:
    // "Update\r+Shift - Show a diagram ..." shows as two lines.
    b->setToolTip(QString::fromUtf8(hint).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    AddToolBarButton(bar, b);
    // The lambda runs long after this loop, so it captures its own copy of the name.
    const QString objectName = QLatin1String(name);
    connect(b, &QToolButton::clicked, this, [this, objectName] { emit ToolClicked(objectName); });
  }
  return bar;
}

QToolButton* TSkeletonPage::Button(const char* Name) const {
  // Searches all levels below the page and gives null for an unknown name. EnableSkelControls uses
  // the result untested, so its names must match those given to MakeToolBar.
  return findChild<QToolButton*>(QLatin1String(Name));
}

TSkeletonPage::TSkeletonPage(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("SkeletonPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);

  auto* top = new QHBoxLayout;
  CheckBox1 = Named(new QCheckBox(QStringLiteral("enabled"), this), "CheckBox1");
  CheckBox1->setToolTip(QStringLiteral("Enable/disable skeleton"));
  RadioButton11 = Named(new QRadioButton(QStringLiteral("create"), this), "RadioButton11");
  RadioButton11->setToolTip(QStringLiteral("Skeleton creation mode"));
  RadioButton12 = Named(new QRadioButton(QStringLiteral("animate"), this), "RadioButton12");
  RadioButton12->setToolTip(QStringLiteral("Skeleton animation mode"));
  // The two radio buttons share a parent, which makes them exclusive. Starting on "animate" agrees
  // with the controller's SkelAnimateMode, which starts true.
  RadioButton12->setChecked(true);
  CheckBox8 = Named(new QCheckBox(QStringLiteral("bones"), this), "CheckBox8");
  CheckBox8->setToolTip(QStringLiteral("Show/hide bones"));
  CheckBox8->setChecked(true);
  for (QWidget* w : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(RadioButton11),
                     static_cast<QWidget*>(RadioButton12), static_cast<QWidget*>(CheckBox8)})
    top->addWidget(w);
  top->addStretch(1);
  layout->addLayout(top);

  // The bones, the animations and the frames share the height.
  Splitter = Named(new QSplitter(Qt::Vertical, this), "SkeletonSplitter");
  Splitter->setChildrenCollapsible(false);
  // The stretch gives the splitter the spare height; the pose panel below keeps to the height it
  // needs.
  layout->addWidget(Splitter, 1);

  // The bones.
  Panel14 = Named(new QWidget(this), "Panel14");
  auto* bones = new QVBoxLayout(Panel14);
  bones->setContentsMargins(0, 0, 0, 0);
  bones->setSpacing(1);
  ToolBar10 = MakeToolBar(
      "ToolBar10", Panel14,
      {{"ToolButton81", "Upd",
        "Update\r+Shift - Show bones list\r+Ctrl - Show bones tree\rDrag a bone to move it, "
        "+Shift - copy, +Alt - keep position, +Ctrl - keep direction"},
       {"ToolButton82", "+",
        "Insert bone\r+Shift - Set matrix from bone\r+Ctrl - Set to center of selected points"},
       {"ToolButton85", "Del", "Delete"},
       {"ToolButton83", "Ren", "Rename bone ..."},
       {"ToolButton86", "SelA", "Select assigned points"},
       {"ToolButton87", "SelU", "Select unassigned (root) points"},
       {"ToolButton88", "Asg", "Assign selected points to selected bone"},
       {"ToolButton89", "Root", "Assign selected points to a root bone only"},
       {"ToolButton84", "Scl", "Scale skeleton ..."},
       {"ToolButton99", "All", "Set matrix to all antimations"}});
  bones->addWidget(ToolBar10);
  TreeView1 = Named(new TBoneTreeWidget(Panel14), "TreeView1");
  TreeView1->setHeaderHidden(true);
  TreeView1->setColumnCount(1);
  bones->addWidget(TreeView1);
  Splitter->addWidget(Panel14);

  // The animations.
  Panel20 = Named(new QWidget(this), "Panel20");
  auto* animations = new QVBoxLayout(Panel20);
  animations->setContentsMargins(0, 0, 0, 0);
  animations->setSpacing(1);
  Panel22 = Named(new QWidget(Panel20), "Panel22");
  auto* head = new QVBoxLayout(Panel22);
  head->setContentsMargins(0, 0, 0, 0);
  Label20 = Named(new QLabel(QStringLiteral("animations"), Panel22), "Label20");
  head->addWidget(Label20);
  ToolBar11 = MakeToolBar("ToolBar11", Panel22,
                          {{"ToolButton90", "Upd", "Update\r+Shift - Show a diagram ..."},
                           {"ToolButton91", "Cln", "Clone"},
                           {"ToolButton92", "Del", "Delete"},
                           {"ToolButton98", "Ren", "Rename ..."},
                           {"ToolButton100", "Stat",
                            "Make translation static\r+Shift - invert\r+Ctrl - set selected "
                            "frame as reference pos"},
                           {"ToolButton101", "Up", "Move Up"},
                           {"ToolButton102", "Dn", "Move Down"}});
  head->addWidget(ToolBar11);
  animations->addWidget(Panel22);
  ListBox2 = Named(new QListWidget(Panel20), "ListBox2");
  ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
  animations->addWidget(ListBox2);
  Panel24 = Named(new QWidget(Panel20), "Panel24");
  auto* play = new QHBoxLayout(Panel24);
  play->setContentsMargins(0, 0, 0, 0);
  play->addWidget(new QLabel(QStringLiteral("Interval"), Panel24));
  Edit3 = Named(new QSpinBox(Panel24), "Edit3");
  // The lower bound of 1 keeps the interval from becoming zero.
  Edit3->setRange(1, 100000);
  Edit3->setValue(100);
  play->addWidget(Edit3);
  Button1 = Named(new QPushButton(QStringLiteral("Play"), Panel24), "Button1");
  ComboBox1 = Named(new QComboBox(Panel24), "ComboBox1");
  // Items go in by the order of the array, and the index in the combo serves as the mode number in
  // SetAnimModeCombo. Reordering the array would change what a stored number selects.
  for (const char* item : kActorAnimationModeItems) ComboBox1->addItem(QLatin1String(item));
  ComboBox1->setCurrentIndex(2);
  // The row fits the panel's width also beside a vertical scroll bar; the list drops down wide.
  ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox1->setMinimumContentsLength(8);
  play->addWidget(Button1);
  play->addWidget(ComboBox1, 1);
  animations->addWidget(Panel24);
  Splitter->addWidget(Panel20);

  // The frames.
  Panel21 = Named(new QWidget(this), "Panel21");
  auto* framesBox = new QVBoxLayout(Panel21);
  framesBox->setContentsMargins(0, 0, 0, 0);
  framesBox->setSpacing(1);
  ToolBar12 = MakeToolBar(
      "ToolBar12", Panel21,
      {{"ToolButton93", "Upd", "Update\r+Shift - Show rotated bones\r+Ctrl - Show moved bones"},
       {"ToolButton94", "Cln", "Clone"},
       {"ToolButton95", "Del", "Delete"},
       {"ToolButton96", "Up", "Move Up"},
       {"ToolButton97", "Dn", "Move Down"},
       {"ToolButton103", "Copy", "Copy selected frames to ..."},
       {"ToolButton104", "Mid", "Middle frames and formulas ..."},
       {"ToolButton122", "Mtx", "Copy matrix to another bone ..."},
       {"ToolButton123", "Lib", "Bone-animation library ..."}});
  framesBox->addWidget(ToolBar12);
  ListView4 = Named(new QListWidget(Panel21), "ListView4");
  ListView4->setSelectionMode(QAbstractItemView::ExtendedSelection);
  framesBox->addWidget(ListView4);
  Splitter->addWidget(Panel21);
  // These are proportions more than pixels: the splitter scales them to its real height, so 350
  // free pixels would give about 150, 100 and 100.
  Splitter->setSizes({300, 200, 200});

  // The pose of the current bone.
  Panel11 = Named(new QWidget(this), "Panel11");
  auto* pose = new QVBoxLayout(Panel11);
  pose->setContentsMargins(0, 0, 0, 0);
  pose->setSpacing(1);
  Label14 = Named(new QLabel(Panel11), "Label14");
  pose->addWidget(Label14);
  auto* rotRow = new QHBoxLayout;
  // One letter to a line makes a narrow upright caption beside the editor.
  auto* rotLabel = new QLabel(QStringLiteral("R\nO\nT\nA\nT\nE"), Panel11);
  rotLabel->setToolTip(QStringLiteral("Rotation"));
  RotFr1 = Named(new TRotateFrame1(Panel11), "RotFr1");
  rotRow->addWidget(rotLabel);
  rotRow->addWidget(RotFr1, 1);
  pose->addLayout(rotRow);
  auto* posRow = new QHBoxLayout;
  auto* posLabel = new QLabel(QStringLiteral("P\nO\nS"), Panel11);
  posLabel->setToolTip(QStringLiteral("Position"));
  AFVEdit3 = Named(new TAFVEdit(Panel11), "AFVEdit3");
  posRow->addWidget(posLabel);
  posRow->addWidget(AFVEdit3, 1);
  pose->addLayout(posRow);
  auto* allRow = new QHBoxLayout;
  allRow->addWidget(new QLabel(QStringLiteral("Rotate all"), Panel11));
  AllEditPanel14 = Named(new TAllEditPanel1(Panel11), "AllEditPanel14");
  allRow->addWidget(AllEditPanel14, 1);
  Button3 = Named(new QPushButton(QStringLiteral("Stop"), Panel11), "Button3");
  allRow->addWidget(Button3);
  pose->addLayout(allRow);
  layout->addWidget(Panel11);

  // The frames' own edit switches stay on; the page enables the frames as a whole.
  RotFr1->SetEditEnabled(true);
  AFVEdit3->SetEditEnabled(true);
  AllEditPanel14->SetEditEnabled(true);

  // Connected after the starting values are set, so building the page emits nothing. The check and
  // radio buttons use clicked, which setChecked does not raise; the selection, spin box and combo
  // signals also fire for changes by the program, which is why setters for those need a blocker.
  connect(CheckBox1, &QCheckBox::clicked, this, &TSkeletonPage::EnabledClicked);
  connect(RadioButton11, &QRadioButton::clicked, this, [this] { emit ModeClicked(false); });
  connect(RadioButton12, &QRadioButton::clicked, this, [this] { emit ModeClicked(true); });
  connect(CheckBox8, &QCheckBox::clicked, this, &TSkeletonPage::BonesClicked);
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TSkeletonPage::AnimationClicked);
  connect(Button1, &QPushButton::clicked, this, &TSkeletonPage::PlayClicked);
  connect(ListView4, &QListWidget::itemSelectionChanged, this, &TSkeletonPage::FramesChanged);
  connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, &TSkeletonPage::TreeChanged);
  connect(RotFr1, &TRotateFrame1::OnChange, this, [this] { emit PoseEdited(); });
  connect(AFVEdit3, &TAFVEdit::OnChange, this, [this] { emit PoseEdited(); });
  connect(Edit3, &QSpinBox::valueChanged, this, [this] { emit IntervalChanged(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { emit ModeChanged(); });
  connect(Button3, &QPushButton::clicked, this, &TSkeletonPage::MatrixCheckClicked);
  // Comes last because it reaches into nearly every control made above. The page starts switched
  // off, but CheckBox1 is not touched, so the user can still turn the skeleton on.
  EnableSkelControls(false, false);
}

void TSkeletonPage::UpdateAnimations(const TSkelAnims& Anims) {
  const QSignalBlocker block(ListBox2);
  // Read before the clear, which drops the selection. It is restored by row, not by name: after
  // row 2 of four is deleted, row 2 holds the animation that was in row 3. If the row no longer
  // exists, nothing is selected, and no signal tells of it.
  const int32_t selected = SelectedAnimation();
  ListBox2->clear();
  for (const TSkelAnim& anim : Anims) ListBox2->addItem(FromModel(anim.Name));
  if (selected >= 0 && selected < ListBox2->count()) ListBox2->setCurrentRow(selected);
}

// Asks for the selected items and not the current row, since a row can be current without being
// selected.
int32_t TSkeletonPage::SelectedAnimation() const {
  const QList<QListWidgetItem*> items = ListBox2->selectedItems();
  return items.isEmpty() ? -1 : ListBox2->row(items.first());
}

void TSkeletonPage::SetAnimModeCombo(int32_t Mode) {
  // A mode outside the list is ignored and the combo keeps its choice.
  if (Mode < 0 || Mode >= ComboBox1->count()) return;
  const QSignalBlocker block(ComboBox1);
  ComboBox1->setCurrentIndex(Mode);
}

void TSkeletonPage::FillFrames(int32_t Count, int32_t Selected) {
  const QSignalBlocker block(ListView4);
  ListView4->clear();
  // Captions count from 1, rows and Selected from 0: with Count 3 the list shows 1, 2, 3, and
  // Selected 1 marks the row captioned 2.
  for (int32_t r = 0; r < Count; ++r) ListView4->addItem(QString::number(r + 1));
  // At most one row is selected afterwards, whatever was selected before. A Selected outside the
  // range, such as -1, leaves none.
  if (Selected >= 0 && Selected < Count) ListView4->setCurrentRow(Selected);
}

std::vector<bool> TSkeletonPage::FrameSelection() const {
  std::vector<bool> out(static_cast<size_t>(ListView4->count()));
  for (int32_t r = 0; r < ListView4->count(); ++r)
    out[static_cast<size_t>(r)] = ListView4->item(r)->isSelected();
  return out;
}

int32_t TSkeletonPage::PanelHeight(int32_t Index) const {
  // value() returns 0 for an index that does not exist, and SetPanelHeight ignores a height of 0,
  // so such a result can be passed back without effect.
  return Splitter->sizes().value(Index);
}

void TSkeletonPage::SetPanelHeight(int32_t Index, int32_t Height) {
  QList<int> sizes = Splitter->sizes();
  if (Height < 1 || Index < 0 || Index >= sizes.size()) return;
  sizes[Index] = Height;
  // The splitter's total height does not change, so the sizes are fitted to it: asking for 400 in
  // the first of 300, 200, 200 gives about 350, 175, 175.
  Splitter->setSizes(sizes);
}

void TSkeletonPage::EnablePoseEdits(bool AnimateMode) {
  // The pose editors need both a selected node and the skeleton switched on; "Rotate all" also
  // needs the animate mode.
  const bool node = !TreeView1->selectedItems().isEmpty() && CheckBox1->isChecked();
  RotFr1->setEnabled(node);
  AFVEdit3->setEnabled(node);
  AllEditPanel14->setEnabled(node && AnimateMode);
}

void TSkeletonPage::ShowNoPose() {
  // Neutral values replace those of the last bone, and the editors are turned off below so that
  // nobody edits a pose belonging to no bone. EnablePoseEdits can turn them on again.
  Label14->clear();
  AFVEdit3->SetVector({0, 0, 0}, false);
  RotFr1->SetScrollBars(IdentityHmgMatrix, false);
  for (QWidget* W : {static_cast<QWidget*>(RotFr1), static_cast<QWidget*>(AFVEdit3),
                     static_cast<QWidget*>(AllEditPanel14)})
    W->setEnabled(false);
}

// Works from the outside in: panels first, then bars and lists, then single buttons. In Qt a child
// of a disabled parent stays disabled, and a child that was disabled by itself stays so when its
// parent is enabled again, so both levels must be set.
void TSkeletonPage::EnableSkelControls(bool Enabled, bool CreateMode) {
  for (QWidget* w : {Panel14, Panel21, Panel20, static_cast<QWidget*>(CheckBox8),
                     static_cast<QWidget*>(RadioButton11), static_cast<QWidget*>(RadioButton12),
                     static_cast<QWidget*>(TreeView1)})
    w->setEnabled(Enabled);
  // Bones can be moved by dragging only in create mode; the tree's drag events read this flag.
  TreeView1->DragAllowed = Enabled && CreateMode;
  if (Enabled) {
    const bool node = !TreeView1->selectedItems().isEmpty();
    RotFr1->setEnabled(node);
    AFVEdit3->setEnabled(node);
    // The animation and frame controls are for the animate mode only.
    const bool d = !CreateMode;
    for (QWidget* w : {static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Button1),
                       static_cast<QWidget*>(ToolBar11), static_cast<QWidget*>(ToolBar12),
                       static_cast<QWidget*>(ListBox2), static_cast<QWidget*>(ListView4)})
      w->setEnabled(d);
    ToolBar10->setEnabled(true);
    // Turning a bar on does not revive buttons that were disabled one by one, as the other branch
    // does with ToolBar10, so each button is set to its bar's state.
    for (QToolBar* bar : {ToolBar10, ToolBar11, ToolBar12})
      for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        b->setEnabled(bar->isEnabled());
    // Must follow the loop above, which has just enabled these buttons. In animate mode only
    // ToolButton81, the update button, stays usable on this bar.
    for (const char* name :
         {"ToolButton82", "ToolButton83", "ToolButton85", "ToolButton86", "ToolButton87",
          "ToolButton88", "ToolButton89", "ToolButton84", "ToolButton99"})
      Button(name)->setEnabled(CreateMode);
    AllEditPanel14->setEnabled(!CreateMode && node);
    ComboBox1->setEnabled(d);
  } else {
    // The pose editors sit in Panel11, which is not switched as a whole here, so they are turned
    // off one by one.
    for (QWidget* w : {static_cast<QWidget*>(RotFr1), static_cast<QWidget*>(AFVEdit3),
                       static_cast<QWidget*>(ListBox2), static_cast<QWidget*>(Edit3),
                       static_cast<QWidget*>(Button1), static_cast<QWidget*>(ToolBar10),
                       static_cast<QWidget*>(AllEditPanel14)})
      w->setEnabled(false);
    for (QToolButton* b : ToolBar10->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
      b->setEnabled(false);
  }
  // Buttons whose commands are not in the program yet stay off.
  for (QToolButton* b : findChildren<QToolButton*>())
    if (b->property("NotAvailable").toBool()) b->setEnabled(false);
}

void TSkeletonPage::ShowPlaying(bool Playing, bool AnimateMode) {
  Button1->setText(Playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
  // Nothing may change the bones or the frames the actor is playing.
  const bool node = !TreeView1->selectedItems().isEmpty();
  // Only the bar is switched. Its buttons keep their own flags, so the create-only ones are still
  // off when playing ends in animate mode.
  ToolBar10->setEnabled(!Playing);
  for (QWidget* w : {static_cast<QWidget*>(ToolBar11), static_cast<QWidget*>(ToolBar12),
                     static_cast<QWidget*>(ListBox2), static_cast<QWidget*>(ListView4)})
    w->setEnabled(!Playing && AnimateMode);
  for (QWidget* w : {static_cast<QWidget*>(RadioButton11), static_cast<QWidget*>(RadioButton12),
                     static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(TreeView1)})
    w->setEnabled(!Playing);
  // After playing, the editors come back only if a node is selected.
  RotFr1->setEnabled(!Playing && node);
  AFVEdit3->setEnabled(!Playing && node);
  AllEditPanel14->setEnabled(!Playing && AnimateMode && node);
  // Does not depend on Playing, because the same button has to stop the actor. The interval and
  // the mode combo are left alone too, so they can be changed while it plays.
  Button1->setEnabled(AnimateMode);
}
