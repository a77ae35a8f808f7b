#include "app/ui/options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "app/options_tags.h"
#include "engine/render/scene_viewer.h"

namespace {

QString Name(const char* Prefix, int32_t Number) {
  return QString::fromLatin1(Prefix) + QString::number(Number);
}

// The designer's names of the controls by tag, so that a reader finds each control by the name
// the rest of the program uses.
struct TControlName {
  int32_t Tag;
  const char* Name;
};
constexpr TControlName ControlNames[] = {
    {1, "CheckBox1"},    {2, "CheckBox2"},     {3, "AFVEdit1"},      {4, "ComboBox1"},
    {5, "Edit1"},        {6, "Edit2"},         {7, "BitBtn1"},       {8, "Edit3"},
    {9, "BitBtn2"},      {10, "BitBtn3"},      {11, "Edit4"},        {12, "BitBtn4"},
    {13, "Edit8"},       {14, "Edit5"},        {15, "BitBtn5"},      {16, "Edit6"},
    {17, "BitBtn6"},     {18, "Edit7"},        {19, "BitBtn7"},      {20, "BitBtn8"},
    {21, "BitBtn15"},    {22, "Edit9"},        {23, "Edit10"},       {24, "RxCalcEdit1"},
    {25, "RxCalcEdit2"}, {26, "RxCalcEdit3"},  {27, "CheckBox4"},    {28, "BitBtn9"},
    {29, "CheckBox5"},   {30, "BitBtn10"},     {31, "CheckBox6"},    {32, "BitBtn11"},
    {33, "BitBtn12"},    {34, "BitBtn13"},     {35, "BitBtn14"},     {36, "CheckBox7"},
    {37, "AFVEdit2"},    {39, "ComboBox2"},    {40, "Edit11"},       {41, "Edit12"},
    {42, "ComboBox3"},   {43, "RxCalcEdit10"}, {44, "RxCalcEdit11"}, {45, "BitBtn16"},
    {46, "Edit13"},      {47, "Edit14"},       {48, "ComboBox4"},    {49, "CheckBox8"},
};

const char* ControlName(int32_t Tag) {
  for (const TControlName& C : ControlNames) {
    if (C.Tag == Tag) return C.Name;
  }
  return "";
}

struct TRow {
  int32_t Tag;
  const char* Caption;
};
// Page "Editors", then page "All", in the order the window shows them.
constexpr TRow EditorRows[] = {
    {1, "Grid: show"},
    {2, "Axis: show"},
    {3, "Grid position"},
    {4, "Grid axis"},
    {5, "Grid size"},
    {6, "Lines size"},
    {7, "Lines color"},
    {8, "Points size"},
    {9, "Points selected"},
    {10, "Points deselected"},
    {11, "Texture grid sizeX"},
    {13, "Texture grid sizeY"},
    {12, "Texture grid color"},
    {14, "Rect size"},
    {15, "Rect color"},
    {16, "Texture lines size"},
    {17, "Texture lines color"},
    {18, "Texture points size"},
    {19, "Texture points selected"},
    {20, "Texture points deselected"},
    {27, "Show background image 1"},
    {28, "Load background image 1"},
    {33, "Rotate image 1"},
    {29, "Show background image 2"},
    {30, "Load background image 2"},
    {34, "Rotate image 2"},
    {31, "Show background image 3"},
    {32, "Load background image 3"},
    {35, "Rotate image 3"},
    {37, "Background image position"},
    {38, "Background image scale"},
    {44, "Spline size"},
    {45, "Spline color"},
    {46, "Spline width"},
    {47, "Spline parts"},
};
constexpr TRow AllRows[] = {
    {21, "background color"},
    {36, "Model flat shaded"},
    {40, "Undo model len"},
    {41, "Undo texture len"},
    {26, "Click size:"},
    {43, "Point size:"},
    {24, "Camera speed:"},
    {25, "Max FPS:"},
    {22, "Colliders transpar."},
    {39, "Antialiasing"},
    {48, "Compass"},
    {49, "Front grid"},
    {42, "Transform target"},
    {23, ""},
};

QDoubleSpinBox* NewNumber(QWidget* Parent, double Min, double Max) {
  auto* E = new QDoubleSpinBox(Parent);
  E->setDecimals(4);
  E->setRange(Min, Max);
  E->setSingleStep(1);
  E->setKeyboardTracking(true);
  return E;
}

}  // namespace

TFormOptions1::TFormOptions1(QWidget* Owner) : QWidget(Owner, Qt::Tool) {
  setObjectName(QStringLiteral("FormOptions1"));
  setWindowTitle(QStringLiteral("Options"));
  auto* Layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  Layout->addWidget(PageControl1);
  auto AddPage = [&](const QString& Caption, const auto& Rows) {
    auto* Page = new QWidget;
    // Not "TabSheet1": the main window, whose child this window is, has pages of that name.
    Page->setObjectName(QStringLiteral("OptionsPage") + Caption);
    auto* Form = new QFormLayout(Page);
    for (const TRow& R : Rows) {
      QWidget* Control = AddRow(Page, QString::fromLatin1(R.Caption), R.Tag);
      // A check box that carries the caption itself needs no label.
      const auto* Check = qobject_cast<const QCheckBox*>(Control);
      if (Check != nullptr && Check->text() == QLatin1String(R.Caption)) {
        Form->addRow(Control);
      } else {
        Form->addRow(QString::fromLatin1(R.Caption), Control);
      }
      if (R.Tag == 42 || R.Tag == 23) {
        Control->hide();
        if (QWidget* L = Form->labelForField(Control)) L->hide();
      }
    }
    // A page taller than the screen scrolls; its width is always shown whole.
    auto* Scroll = new QScrollArea;
    Scroll->setObjectName(Page->objectName() + QStringLiteral("Scroll"));
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setWidgetResizable(true);
    Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroll->setWidget(Page);
    Scroll->setMinimumWidth(Page->minimumSizeHint().width() +
                            Scroll->verticalScrollBar()->sizeHint().width());
    PageControl1->addTab(Scroll, Caption);
  };
  AddPage(QStringLiteral("Editors"), EditorRows);
  AddPage(QStringLiteral("All"), AllRows);
  auto* Bottom = new QHBoxLayout;
  CheckBox3 = new QCheckBox(QStringLiteral("Stay on top"), this);
  CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
  CheckBox3->setChecked(true);
  Button1 = new QPushButton(QStringLiteral("Close"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Bottom->addWidget(CheckBox3);
  Bottom->addStretch();
  Bottom->addWidget(Button1);
  Layout->addLayout(Bottom);
  connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::hide);

  // Designed to show a whole page where the screen is tall enough, and to fit it otherwise.
  int32_t Tallest = 0, Shown = 0;
  for (int I = 0; I < PageControl1->count(); ++I) {
    const auto* Scroll = static_cast<const QScrollArea*>(PageControl1->widget(I));
    Tallest = std::max(Tallest, Scroll->widget()->sizeHint().height());
    Shown = std::max(Shown, Scroll->sizeHint().height());
  }
  QSize Designed = sizeHint();
  Designed.setHeight(Designed.height() - Shown + Tallest);
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    // Room for the title bar and a task bar.
    const QSize Free = Screen->availableGeometry().size() - QSize(0, 64);
    Designed = Designed.boundedTo(Free);
  }
  resize(Designed.expandedTo(minimumSizeHint()));
}

QWidget* TFormOptions1::AddRow(QWidget* Page, const QString& Caption, int32_t Tag) {
  const TOptionTag* T = FindOptionTag(Tag);
  const QString Object = QString::fromLatin1(ControlName(Tag));
  auto Report = [this, Tag] { emit OptionChanged(Tag); };
  if (Tag == 38) {
    // One row per image, its X size on the left and its Y size on the right.
    auto* Box = new QWidget(Page);
    auto* Grid = new QGridLayout(Box);
    Grid->setContentsMargins(0, 0, 0, 0);
    for (int32_t I = 0; I < 6; ++I) {
      if (I % 2 == 0) Grid->addWidget(new QLabel(QString::number(I / 2 + 1), Box), I / 2, 0);
      QDoubleSpinBox* E = NewNumber(Box, 0, 1e9);
      E->setObjectName(Name("RxCalcEdit", 4 + I));
      E->setProperty("Tag", Tag);
      connect(E, &QDoubleSpinBox::valueChanged, this, Report);
      Sizes_[static_cast<size_t>(I)] = E;
      Grid->addWidget(E, I / 2, 1 + I % 2);
    }
    Box->setToolTip(QString::fromStdString(OptionDefaultHint(Tag)));
    Grid->setColumnStretch(1, 1);
    Grid->setColumnStretch(2, 1);
    return Box;
  }
  const TOptionControl Kind = T != nullptr ? T->Control : TOptionControl::Spin;
  QWidget* Made = nullptr;
  switch (Kind) {
    case TOptionControl::Check: {
      auto* C = new QCheckBox(Tag == 36 || Tag == 49 ? Caption : QStringLiteral("show"), Page);
      if (Tag >= 27 && Tag <= 31) C->setText(QStringLiteral("Show background image"));
      connect(C, &QCheckBox::toggled, this, Report);
      Checks_[Tag] = C;
      Made = C;
      break;
    }
    case TOptionControl::Spin: {
      auto* S = new QSpinBox(Page);
      S->setRange(T != nullptr ? static_cast<int>(T->Min) : 0,
                  T != nullptr ? static_cast<int>(T->Max) : 100);
      connect(S, &QSpinBox::valueChanged, this, Report);
      Spins_[Tag] = S;
      Made = S;
      break;
    }
    case TOptionControl::Number: {
      QDoubleSpinBox* E = NewNumber(Page, T->Min, T->Max);
      connect(E, &QDoubleSpinBox::valueChanged, this, Report);
      Numbers_[Tag] = E;
      Made = E;
      break;
    }
    case TOptionControl::Vector: {
      auto* Box = new QWidget(Page);
      auto* Row = new QHBoxLayout(Box);
      Row->setContentsMargins(0, 0, 0, 0);
      std::array<QDoubleSpinBox*, 3> Edits{};
      for (size_t I = 0; I < 3; ++I) {
        Edits[I] = NewNumber(Box, T->Min, T->Max);
        Edits[I]->setObjectName(Object + QLatin1Char("XYZ"[I]));
        connect(Edits[I], &QDoubleSpinBox::valueChanged, this, Report);
        Row->addWidget(Edits[I]);
      }
      Vectors_[Tag] = Edits;
      Made = Box;
      break;
    }
    case TOptionControl::Combo: {
      auto* C = new QComboBox(Page);
      if (Tag == 4) {
        for (const char* N : GridAxisNames) C->addItem(QString::fromLatin1(N));
      } else if (Tag == 39) {
        for (const char* N : AntiAliasingNames) C->addItem(QString::fromLatin1(N));
      } else if (Tag == 48) {
        for (const char* N : CompassPositionNames) C->addItem(QString::fromLatin1(N));
      } else {
        C->addItems(
            {QStringLiteral("points"), QStringLiteral("visible meshes"), QStringLiteral("model")});
      }
      connect(C, &QComboBox::currentIndexChanged, this, Report);
      Combos_[Tag] = C;
      Made = C;
      break;
    }
    case TOptionControl::ColorButton:
    case TOptionControl::PictureButton:
    case TOptionControl::RotateButton: {
      QString Text = QStringLiteral("color");
      if (Tag == 9 || Tag == 19) Text = QStringLiteral("selected");
      if (Tag == 10 || Tag == 20) Text = QStringLiteral("deselected");
      if (Tag == 21) Text = QStringLiteral("background color");
      if (Kind == TOptionControl::PictureButton) Text = QStringLiteral("<empty>");
      if (Kind == TOptionControl::RotateButton) Text = QStringLiteral("Rotate image");
      auto* B = new QPushButton(Text, Page);
      if (Kind == TOptionControl::ColorButton) ColourButtons_[Tag] = B;
      if (Kind == TOptionControl::PictureButton) {
        B->setToolTip(QStringLiteral("Load background image"));
        PictureButtons[static_cast<size_t>((Tag - 28) / 2)] = B;
      }
      connect(B, &QPushButton::clicked, this, Report);
      Made = B;
      break;
    }
  }
  Made->setObjectName(Object);
  Made->setProperty("Tag", Tag);
  // The hint tells the value the program starts with.
  std::span<const char* const> Items;
  if (Tag == 4) Items = GridAxisNames;
  if (Tag == 39) Items = AntiAliasingNames;
  if (Tag == 48) Items = CompassPositionNames;
  if (const std::string Hint = OptionDefaultHint(Tag, Items); !Hint.empty())
    Made->setToolTip(QString::fromStdString(Hint));
  return Made;
}

void TFormOptions1::SetChecked(int32_t Tag, bool Value) {
  if (auto It = Checks_.find(Tag); It != Checks_.end()) {
    const QSignalBlocker Block(It->second);
    It->second->setChecked(Value);
  }
}

void TFormOptions1::SetNumber(int32_t Tag, double Value) {
  if (auto It = Spins_.find(Tag); It != Spins_.end()) {
    const QSignalBlocker Block(It->second);
    const double Low = It->second->minimum(), High = It->second->maximum();
    It->second->setValue(static_cast<int>(Value < Low ? Low : (Value > High ? High : Value)));
  } else if (auto N = Numbers_.find(Tag); N != Numbers_.end()) {
    const QSignalBlocker Block(N->second);
    N->second->setValue(Value);
  }
}

void TFormOptions1::SetIndex(int32_t Tag, int32_t Value) {
  if (auto It = Combos_.find(Tag); It != Combos_.end()) {
    const QSignalBlocker Block(It->second);
    It->second->setCurrentIndex(Value >= 0 && Value < It->second->count() ? Value : -1);
  }
}

void TFormOptions1::SetVector(int32_t Tag, const TAffineVector& Value) {
  if (auto It = Vectors_.find(Tag); It != Vectors_.end()) {
    for (size_t I = 0; I < 3; ++I) {
      const QSignalBlocker Block(It->second[I]);
      It->second[I]->setValue(Value[I]);
    }
  }
}

void TFormOptions1::SetImageSize(int32_t Row, float X, float Y) {
  if (Row < 0 || Row > 2) return;
  for (int32_t Side = 0; Side < 2; ++Side) {
    QDoubleSpinBox* E = Sizes_[static_cast<size_t>(2 * Row + Side)];
    const QSignalBlocker Block(E);
    E->setValue(Side == 0 ? X : Y);
  }
}

void TFormOptions1::SetPictureCaption(int32_t Image, const QString& Path) {
  if (Image < 0 || Image > 2) return;
  const QByteArray Bytes = Path.toUtf8();
  PictureButtons[static_cast<size_t>(Image)]->setText(
      QString::fromUtf8(BackImageButtonCaptionStart(Bytes.constData())));
}

void TFormOptions1::SetColour(int32_t Tag, const QColor& Colour) {
  const auto It = ColourButtons_.find(Tag);
  if (It == ColourButtons_.end()) return;
  QPixmap Swatch(20, 12);
  Swatch.fill(Colour);
  QPainter Frame(&Swatch);
  Frame.setPen(palette().color(QPalette::WindowText));
  Frame.drawRect(Swatch.rect().adjusted(0, 0, -1, -1));
  Frame.end();
  It->second->setIcon(QIcon(Swatch));
  It->second->setIconSize(Swatch.size());
}

bool TFormOptions1::Checked(int32_t Tag) const {
  auto It = Checks_.find(Tag);
  return It != Checks_.end() && It->second->isChecked();
}

double TFormOptions1::Number(int32_t Tag) const {
  if (auto It = Spins_.find(Tag); It != Spins_.end()) return It->second->value();
  if (auto N = Numbers_.find(Tag); N != Numbers_.end()) return N->second->value();
  return 0;
}

int32_t TFormOptions1::Index(int32_t Tag) const {
  auto It = Combos_.find(Tag);
  return It != Combos_.end() ? It->second->currentIndex() : -1;
}

TAffineVector TFormOptions1::Vector(int32_t Tag) const {
  TAffineVector V{0, 0, 0};
  if (auto It = Vectors_.find(Tag); It != Vectors_.end()) {
    for (size_t I = 0; I < 3; ++I) V[I] = static_cast<float>(It->second[I]->value());
  }
  return V;
}

TAffineVector TFormOptions1::ImageSizes(bool Y) const {
  TAffineVector V{0, 0, 0};
  for (size_t I = 0; I < 3; ++I) V[I] = static_cast<float>(Sizes_[2 * I + (Y ? 1 : 0)]->value());
  return V;
}

void TFormOptions1::CheckBox3Click() {
  const bool Visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, CheckBox3->isChecked());
  // Changing the flags hides the window.
  if (Visible) show();
}

void TFormOptions1::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TFormOptions1::closeEvent(QCloseEvent* Event) {
  emit Closed();
  QWidget::closeEvent(Event);
}
