#include "skeleton/ui/skeleton_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/model_text.h"
#include "skeleton/skeletal_actor.h"

namespace {

template <class T>
T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(QLatin1String(Name));
  return Widget;
}

}  // namespace

TSkeletonPage::TSkeletonPage(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("SkeletonPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);

  CheckBox1 = Named(new QCheckBox(QStringLiteral("enabled"), this), "CheckBox1");
  CheckBox1->setToolTip(QStringLiteral("Enable/disable skeleton"));
  layout->addWidget(CheckBox1);

  Panel14 = Named(new QWidget(this), "Panel14");
  auto* bones = new QVBoxLayout(Panel14);
  bones->setContentsMargins(0, 0, 0, 0);
  TreeView1 = Named(new QTreeWidget(Panel14), "TreeView1");
  TreeView1->setHeaderHidden(true);
  TreeView1->setColumnCount(1);
  bones->addWidget(TreeView1);
  layout->addWidget(Panel14, 2);

  Panel20 = Named(new QWidget(this), "Panel20");
  auto* animations = new QVBoxLayout(Panel20);
  animations->setContentsMargins(0, 0, 0, 0);
  Label20 = Named(new QLabel(QStringLiteral("animations"), Panel20), "Label20");
  animations->addWidget(Label20);
  ListBox2 = Named(new QListWidget(Panel20), "ListBox2");
  ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
  animations->addWidget(ListBox2);
  Panel24 = Named(new QWidget(Panel20), "Panel24");
  auto* play = new QHBoxLayout(Panel24);
  play->setContentsMargins(0, 0, 0, 0);
  Button1 = Named(new QPushButton(QStringLiteral("Play"), Panel24), "Button1");
  ComboBox1 = Named(new QComboBox(Panel24), "ComboBox1");
  for (const char* item : kActorAnimationModeItems) ComboBox1->addItem(QLatin1String(item));
  ComboBox1->setCurrentIndex(2);
  play->addWidget(Button1);
  play->addWidget(ComboBox1, 1);
  animations->addWidget(Panel24);
  layout->addWidget(Panel20, 1);

  connect(CheckBox1, &QCheckBox::clicked, this, &TSkeletonPage::EnabledClicked);
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TSkeletonPage::AnimationClicked);
  connect(Button1, &QPushButton::clicked, this, &TSkeletonPage::PlayClicked);
  EnableSkelControls(false, false);
}

void TSkeletonPage::UpdateAnimations(const TSkelAnims& Anims) {
  const QSignalBlocker block(ListBox2);
  const int32_t selected = SelectedAnimation();
  ListBox2->clear();
  for (const TSkelAnim& anim : Anims) ListBox2->addItem(FromModel(anim.Name));
  if (selected >= 0 && selected < ListBox2->count()) ListBox2->setCurrentRow(selected);
}

int32_t TSkeletonPage::SelectedAnimation() const {
  const QList<QListWidgetItem*> items = ListBox2->selectedItems();
  return items.isEmpty() ? -1 : ListBox2->row(items.first());
}

void TSkeletonPage::SetAnimModeCombo(int32_t Mode) {
  if (Mode < 0 || Mode >= ComboBox1->count()) return;
  const QSignalBlocker block(ComboBox1);
  ComboBox1->setCurrentIndex(Mode);
}

void TSkeletonPage::EnableSkelControls(bool Enabled, bool CreateMode) {
  Panel14->setEnabled(Enabled);
  Panel20->setEnabled(Enabled);
  TreeView1->setEnabled(Enabled);
  const bool animate = Enabled && !CreateMode;
  ListBox2->setEnabled(animate);
  Button1->setEnabled(animate);
  ComboBox1->setEnabled(animate);
}

void TSkeletonPage::ShowPlaying(bool Playing, bool AnimateMode) {
  Button1->setText(Playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
  ListBox2->setEnabled(!Playing && AnimateMode);
  CheckBox1->setEnabled(!Playing);
  TreeView1->setEnabled(!Playing);
  Button1->setEnabled(AnimateMode);
}
