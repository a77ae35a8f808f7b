#include "skeleton/ui/collider_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/model_text.h"
#include "common/ui/calc_edit.h"
#include "common/ui/control_helpers.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/tool_bar_buttons.h"
#include "common/ui/vector_edit_frame.h"

namespace {

// The rows' visibility mark is the en dash of the 8-bit code page the names are stored in.
QString RowText(const std::string& Caption) {
  std::string Text = Caption;
  QString Out;
  size_t From = 0;
  for (size_t At = Text.find('\x96'); At != std::string::npos; At = Text.find('\x96', From)) {
    Out += FromModel(Text.substr(From, At - From));
    Out += QChar(0x2013);
    From = At + 1;
  }
  Out += FromModel(Text.substr(From));
  return Out;
}

std::string RowCaption(const QString& Text) {
  std::string Out;
  qsizetype From = 0;
  for (qsizetype At = Text.indexOf(QChar(0x2013)); At >= 0;
       At = Text.indexOf(QChar(0x2013), From)) {
    Out += ToModel(Text.mid(From, At - From));
    Out += '\x96';
    From = At + 1;
  }
  Out += ToModel(Text.mid(From));
  return Out;
}

// The bone box's rows: "name (index)" 20 pixels in, white and light grey in turn, the
// selected row framed in red.
class TBoneRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    Painter->save();
    const QColor Back = Index.row() % 2 == 0 ? QColor(Qt::white) : QColor(240, 240, 240);
    Painter->fillRect(Option.rect, Back);
    Painter->setPen(Qt::black);
    const QString Text =
        Index.data().toString() + QStringLiteral(" (") + QString::number(Index.row()) + u')';
    Painter->drawText(Option.rect.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, Text);
    if (Option.state & QStyle::State_Selected) {
      Painter->setPen(Qt::red);
      Painter->setBrush(Qt::NoBrush);
      Painter->drawRect(Option.rect.adjusted(1, 1, -2, -2));
    }
    Painter->restore();
  }
};

constexpr int32_t kRowHeight = 22;
// Three rows of a vector edit.
constexpr int32_t kVectorEditHeight = 66;

}  // namespace

// ---- Rows ----

std::string TColliderRows::Caption(int32_t Row) const {
  return RowCaption(FView->topLevelItem(Row)->text(0));
}

void TColliderRows::SetCaption(int32_t Row, const std::string& Caption) {
  const QSignalBlocker Block(FView);
  FView->topLevelItem(Row)->setText(0, RowText(Caption));
}

bool TColliderRows::Selected(int32_t Row) const {
  return FView->topLevelItem(Row)->isSelected();
}

void TColliderRows::SetSelected(int32_t Row, bool On) {
  const QSignalBlocker Block(FView);
  FView->topLevelItem(Row)->setSelected(On);
}

void TColliderRows::Insert(int32_t Row, const std::string& Caption) {
  const QSignalBlocker Block(FView);
  FView->insertTopLevelItem(Row, new QTreeWidgetItem(QStringList{RowText(Caption)}));
}

void TColliderRows::Remove(int32_t Row) {
  const QSignalBlocker Block(FView);
  delete FView->takeTopLevelItem(Row);
}

void TColliderRows::Clear() {
  const QSignalBlocker Block(FView);
  FView->clear();
}

int32_t TColliderRows::ItemIndex() const {
  return FView->indexOfTopLevelItem(FView->currentItem());
}

void TColliderRows::SetItemIndex(int32_t Row) {
  const QSignalBlocker Block(FView);
  QTreeWidgetItem* Item = Row >= 0 ? FView->topLevelItem(Row) : nullptr;
  FView->setCurrentItem(Item, 0, QItemSelectionModel::NoUpdate);
  if (Item) FView->scrollToItem(Item);
}

// ---- The page ----

TColliderPage::TColliderPage(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("ColliderPage"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(2, 2, 2, 2);
  Layout->setSpacing(2);
  auto* Top = new QHBoxLayout;
  CheckBox10 = Named(new QCheckBox(QStringLiteral("Enabled"), this), "CheckBox10");
  CheckBox11 = Named(new QCheckBox(QStringLiteral("Visible"), this), "CheckBox11");
  CheckBox11->setChecked(true);
  Top->addWidget(CheckBox10);
  Top->addWidget(CheckBox11);
  Top->addStretch(1);
  Layout->addLayout(Top);

  auto* Split = Named(new QSplitter(Qt::Vertical, this), "CollidersSplitter");
  Split->setChildrenCollapsible(false);
  Layout->addWidget(Split, 1);
  const auto MakeBar = [this](QWidget* Panel, const char* Name,
                              std::initializer_list<std::array<const char*, 3>> Buttons) {
    auto* Bar = Named(new QToolBar(Panel), Name);
    Bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& [ButtonName, Caption, Hint] : Buttons) {
      auto* B = Named(new QToolButton(Bar), ButtonName);
      B->setText(QString::fromUtf8(Caption));
      B->setToolTip(QString::fromUtf8(Hint));
      AddToolBarButton(Bar, B);
      const QString Object = QLatin1String(ButtonName);
      connect(B, &QToolButton::clicked, this, [this, Object] { emit ToolClicked(Object); });
    }
    return Bar;
  };
  Panel3 = Named(new QWidget(Split), "Panel3");
  auto* ListsBox = new QVBoxLayout(Panel3);
  ListsBox->setContentsMargins(0, 0, 0, 0);
  ListsToolBar = MakeBar(Panel3, "ToolBar15",
                         {{"ToolButton80", "Upd", "Update"},
                          {"ToolButton136", "Cln", "Clone"},
                          {"ToolButton137", "Ren", "Rename ..."},
                          {"ToolButton138", "Del", "Delete"},
                          {"ToolButton139", "Up", "Move up"},
                          {"ToolButton140", "Dn", "Move down"}});
  ListsBox->addWidget(ListsToolBar);
  ListsBox->addStretch(1);
  // The colliders panel shares its name with the skeleton tab's frame area.
  Panel21 = Named(new QWidget(Split), "CollidersPanel21");
  auto* CollidersBox = new QVBoxLayout(Panel21);
  CollidersBox->setContentsMargins(0, 0, 0, 0);
  CollidersToolBar = MakeBar(Panel21, "ToolBar16",
                             {{"ToolButton141", "Upd", "Update"},
                              {"ToolButton142", "Cln", "Clone"},
                              {"ToolButton143", "Ren", "Rename ..."},
                              {"ToolButton144", "Del", "Delete"},
                              {"ToolButton145", "Up", "Move up"},
                              {"ToolButton146", "Dn", "Move down"}});
  CollidersBox->addWidget(CollidersToolBar);
  CollidersBox->addStretch(1);
  Panel32 = Named(new QWidget(Split), "Panel32");
  Panel32->setMinimumHeight(370);
  Split->addWidget(Panel3);
  Split->addWidget(Panel21);
  Split->addWidget(Panel32);
  Split->setSizes({120, 200, 340});

  connect(CheckBox10, &QCheckBox::clicked, this, &TColliderPage::EnabledClicked);
  connect(CheckBox11, &QCheckBox::clicked, this, &TColliderPage::VisibleClicked);
}

TColliderPage::~TColliderPage() = default;

QToolButton* TColliderPage::Button(const char* Name) const {
  return findChild<QToolButton*>(QLatin1String(Name));
}

QTreeWidget* TColliderPage::MakeView(QWidget* Panel, const char* Name, const char* Header) {
  auto* View = Named(new QTreeWidget(Panel), Name);
  View->setColumnCount(1);
  View->setHeaderLabels({QLatin1String(Header)});
  View->header()->setStretchLastSection(true);
  View->setRootIsDecorated(false);
  View->setSelectionMode(QAbstractItemView::SingleSelection);
  View->setSelectionBehavior(QAbstractItemView::SelectRows);
  View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  View->viewport()->installEventFilter(this);
  auto* Box = static_cast<QVBoxLayout*>(Panel->layout());
  // The view takes the place of the stretch under the tool bar.
  delete Box->takeAt(Box->count() - 1);
  Box->addWidget(View, 1);
  return View;
}

void TColliderPage::BuildControls() {
  if (ControlsBuilt()) return;
  ListView1 = MakeView(Panel3, "ListView1", "Colliders list");
  ListView2 = MakeView(Panel21, "ListView2", "Colliders");
  FListsRows = std::make_unique<TColliderRows>(ListView1);
  FCollidersRows = std::make_unique<TColliderRows>(ListView2);
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
          [this] { emit ListsRowChanged(FListsRows->FirstSelected()); });
  connect(ListView2, &QTreeWidget::itemSelectionChanged, this,
          [this] { emit CollidersRowChanged(FCollidersRows->FirstSelected()); });

  FProps = new QWidget(Panel32);
  FProps->setGeometry(0, 0, Panel32->width(), 330);
  auto* Layout = new QVBoxLayout(Panel32);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(FProps);
  QWidget* P = FProps;
  const auto Label = [P](const char* Text, int X, int Y) {
    auto* L = new QLabel(QLatin1String(Text), P);
    L->move(X, Y);
    return L;
  };
  Label("Type", 4, 9);
  Label("Bone", 4, 31);
  Label("Position", 14, 51);
  Label("Scale", 168, 51);
  Label("Rotation", 16, 135);
  TypeBox = Named(new QComboBox(P), "ComboBoxColliderType");
  TypeBox->addItems({QStringLiteral("Sphere"), QStringLiteral("Capsule"),
                     QStringLiteral("Cylinder"), QStringLiteral("Box")});
  TypeBox->setGeometry(40, 3, 100, kRowHeight);
  VisibleBox = Named(new QCheckBox(QStringLiteral("Visible"), P), "CheckBoxColliderVisible");
  VisibleBox->move(TypeBox->geometry().right() + 4, 3 + 2);
  BoneBox = Named(new QComboBox(P), "ComboBoxColliderBone");
  BoneBox->setItemDelegate(new TBoneRowDelegate(BoneBox));
  BoneBox->setGeometry(40, 27, 164, kRowHeight);
  PositionEdit = Named(new TAFVEdit(P), "AFVEdit71000");
  PositionEdit->setGeometry(4, 66, 118, kVectorEditHeight);
  SizeEdit = Named(new TAFVEdit(P), "AFVEdit72000");
  SizeEdit->setGeometry(125, 66, 128, kVectorEditHeight);
  SizeEdit->SetRowsVisible(true, false, false);
  SizeEdit->SetLabels(QStringLiteral("Radius"), QString(), QString());
  for (TAFVEdit* E : {PositionEdit, SizeEdit}) E->SetEditEnabled(true);
  RotationFrame = Named(new TRotateFrame1(P), "RotFr1000");
  RotationFrame->setGeometry(4, 150, qMax(240, Panel32->width() - 8), 62);
  RotationFrame->SetEditEnabled(true);
  Label("Tag", 4, 219);
  TagEdit = Named(new QSpinBox(P), "EditColliderTag");
  TagEdit->setRange(-32768, 32767);
  TagEdit->setGeometry(25, 215, 70, kRowHeight);
  TagFloatEdit = Named(new TRxCalcEdit(P), "RxCalcEdit1003");
  TagFloatEdit->setToolTip(QStringLiteral("Tag float"));
  TagFloatEdit->SetValue(0);
  TagFloatEdit->setGeometry(TagEdit->geometry().right() + 6, 216, 90, kRowHeight);
  const int AxisTop = TagEdit->geometry().bottom() + 6;
  Axis1Button = Named(new QRadioButton(QStringLiteral("Axis 1"), P), "RadioButtonAxis1");
  Axis1Button->move(4, AxisTop);
  Axis1Button->setChecked(true);
  Axis2Button = Named(new QRadioButton(QStringLiteral("Axis 2"), P), "RadioButtonAxis2");
  Axis2Button->move(70, AxisTop);
  AxisEdit = Named(new TAFVEdit(P), "AFVEditRot2000");
  AxisEdit->setGeometry(4, AxisTop + Axis1Button->sizeHint().height() + 2, 118, kVectorEditHeight);
  AxisEdit->SetEditEnabled(true);
  const int MinTop = AxisEdit->geometry().bottom() + 4;
  QLabel* MinLabel = Label("Min", 4, MinTop + 4);
  MinLabel->setObjectName(QStringLiteral("LabelMinAng1001"));
  MinLabel->setToolTip(QStringLiteral("Min angle"));
  MinEdit = Named(new TRxCalcEdit(P), "RxCalcEdit1001");
  MinEdit->setToolTip(QStringLiteral("Min angle"));
  MinEdit->setGeometry(MinLabel->x() + MinLabel->sizeHint().width() + 4, MinTop, 90, kRowHeight);
  QLabel* MaxLabel = Label("Max", MinEdit->geometry().right() + 4, MinTop + 4);
  MaxLabel->setObjectName(QStringLiteral("LabelMaxAng1001"));
  MaxLabel->setToolTip(QStringLiteral("Max angle"));
  MaxEdit = Named(new TRxCalcEdit(P), "RxCalcEdit1002");
  MaxEdit->setToolTip(QStringLiteral("Max angle"));
  MaxEdit->setGeometry(MaxLabel->x() + MaxLabel->sizeHint().width() + 4, MinTop, 90, kRowHeight);
  FProps->setMinimumHeight(MinEdit->geometry().bottom() + 4);

  const auto Field = [this](TColliderField F) { return [this, F] { emit FieldChanged(F); }; };
  connect(TypeBox, &QComboBox::currentIndexChanged, this, Field(TColliderField::Type));
  connect(BoneBox, &QComboBox::currentIndexChanged, this, Field(TColliderField::Bone));
  connect(VisibleBox, &QCheckBox::clicked, this, Field(TColliderField::Visible));
  connect(RotationFrame, &TRotateFrame1::OnChange, this, Field(TColliderField::Rotation));
  connect(TagEdit, &QSpinBox::valueChanged, this, Field(TColliderField::Tag));
  connect(PositionEdit, &TAFVEdit::OnChange, this, Field(TColliderField::Position));
  connect(SizeEdit, &TAFVEdit::OnChange, this, Field(TColliderField::Size));
  connect(AxisEdit, &TAFVEdit::OnChange, this, Field(TColliderField::AxisDir));
  connect(TagFloatEdit, &QLineEdit::textChanged, this, Field(TColliderField::TagFloat));
  connect(MinEdit, &QLineEdit::textChanged, this, Field(TColliderField::AxisMin));
  connect(MaxEdit, &QLineEdit::textChanged, this, Field(TColliderField::AxisMax));
  connect(Axis1Button, &QRadioButton::clicked, this, &TColliderPage::AxisClicked);
  connect(Axis2Button, &QRadioButton::clicked, this, &TColliderPage::AxisClicked);
  for (TRxCalcEdit* E : {TagFloatEdit, MinEdit, MaxEdit}) E->installEventFilter(this);
  FProps->show();
}

void TColliderPage::FreeControls() {
  if (!ControlsBuilt()) return;
  FListsRows.reset();
  FCollidersRows.reset();
  for (QTreeWidget* View : {ListView1, ListView2}) {
    QLayout* Box = View->parentWidget()->layout();
    Box->removeWidget(View);
    static_cast<QVBoxLayout*>(Box)->addStretch(1);
    delete View;
  }
  ListView1 = ListView2 = nullptr;
  delete Panel32->layout();
  delete FProps;
  FProps = nullptr;
  PositionEdit = SizeEdit = AxisEdit = nullptr;
  RotationFrame = nullptr;
  TagEdit = nullptr;
  TagFloatEdit = MinEdit = MaxEdit = nullptr;
  VisibleBox = nullptr;
  BoneBox = TypeBox = nullptr;
  Axis1Button = Axis2Button = nullptr;
}

bool TColliderPage::ListsViewFocused() const {
  return ListView1 && ListView1->hasFocus();
}

bool TColliderPage::CollidersViewFocused() const {
  return ListView2 && ListView2->hasFocus();
}

void TColliderPage::Show(const TColliderControls& V) {
  if (!ControlsBuilt()) return;
  RotationFrame->SetFromObject(V.Rotation, false);
  {
    const QSignalBlocker B1(TagEdit), B2(VisibleBox), B3(BoneBox), B4(TypeBox), B5(TagFloatEdit),
        B6(MinEdit), B7(MaxEdit);
    TagEdit->setValue(V.Tag);
    VisibleBox->setChecked(V.Visible);
    BoneBox->setCurrentIndex(V.BoneIndex);
    TypeBox->setCurrentIndex(V.TypeIndex);
    TagFloatEdit->SetValue(V.TagFloat);
    MinEdit->SetValue(V.MinAngle);
    MaxEdit->SetValue(V.MaxAngle);
  }
  PositionEdit->SetVector(V.Position, false);
  SizeEdit->SetVector(V.Size, false);
  AxisEdit->SetVector(V.AxisDir, false);
}

TColliderControls TColliderPage::Read() const {
  TColliderControls V;
  if (!ControlsBuilt()) return V;
  V.TypeIndex = TypeBox->currentIndex();
  V.BoneIndex = BoneBox->currentIndex();
  V.Visible = VisibleBox->isChecked();
  V.Rotation = RotationFrame->GetRotationMatrix();
  V.Position = PositionEdit->GetVector();
  V.Size = SizeEdit->GetVector();
  V.Tag = TagEdit->value();
  V.TagFloat = static_cast<float>(TagFloatEdit->Value());
  V.AxisDir = AxisEdit->GetVector();
  V.MinAngle = static_cast<float>(MinEdit->Value());
  V.MaxAngle = static_cast<float>(MaxEdit->Value());
  return V;
}

void TColliderPage::SetSizeRows(const TColliderSizeRows& Rows) {
  if (!ControlsBuilt()) return;
  SizeEdit->SetRowsVisible(true, Rows.Rows >= 2, Rows.Rows >= 3);
  SizeEdit->SetLabels(QLatin1String(Rows.Labels[0]), QLatin1String(Rows.Labels[1]),
                      QLatin1String(Rows.Labels[2]));
}

bool TColliderPage::Axis1Checked() const {
  return !Axis1Button || Axis1Button->isChecked();
}

void TColliderPage::SetBoneItems(const std::vector<std::string>& Names, int32_t Index) {
  if (!BoneBox) return;
  const QSignalBlocker Block(BoneBox);
  BoneBox->clear();
  for (const std::string& Name : Names) BoneBox->addItem(FromModel(Name));
  BoneBox->setCurrentIndex(Index < BoneBox->count() ? Index : -1);
}

int32_t TColliderPage::BoneItemIndex() const {
  return BoneBox ? BoneBox->currentIndex() : -1;
}

bool TColliderPage::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonPress && ListView2 && Watched == ListView2->viewport()) {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (ShiftStateFromQt(Mouse->modifiers(), Mouse->buttons()) == ssMiddle) {
      QTreeWidgetItem* Item = ListView2->itemAt(Mouse->position().toPoint());
      if (Item) emit ColliderMiddlePressed(ListView2->indexOfTopLevelItem(Item));
      return true;
    }
  }
  if (Event->type() == QEvent::Wheel) {
    if (auto* Edit = qobject_cast<TRxCalcEdit*>(Watched);
        Edit && (Edit == TagFloatEdit || Edit == MinEdit || Edit == MaxEdit)) {
      auto* Wheel = static_cast<QWheelEvent*>(Event);
      emit CalcEditWheel(Edit, ShiftStateFromQt(Wheel->modifiers(), Wheel->buttons()),
                         Wheel->angleDelta().y());
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}
