#include "common/ui/colour_named_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "common/colour_named.h"
#include "common/ui/colour_page_parts.h"

namespace {

// Draws each named colour with its swatch on alternating white and light grey rows, the
// selected one framed in red.
class TNamedColourDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    const int Row = Index.row();
    if (Row < 0 || Row >= static_cast<int>(kNamedColours.size())) return;
    const std::string_view Item = kNamedColours[static_cast<size_t>(Row)];
    const QRect R = Option.rect;
    Painter->save();
    Painter->fillRect(R, Row % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF0, 0xF0, 0xF0));
    Painter->setPen(Qt::black);
    const std::string_view Name = NamedColourName(Item);
    Painter->drawText(QRect(R.left() + 20, R.top(), R.width() - 20, R.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QString::fromLatin1(Name.data(), static_cast<qsizetype>(Name.size())));
    Painter->setBrush(QColor(ColorToRgb(NamedColourValue(Item))));
    Painter->drawRect(R.left() + 2, R.top() + 2, 15, R.height() - 5);
    if (Option.state & QStyle::State_Selected) {
      Painter->setBrush(Qt::NoBrush);
      Painter->setPen(Qt::red);
      Painter->drawRect(R.adjusted(1, 1, -2, -2));
    }
    Painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    return {QStyledItemDelegate::sizeHint(Option, Index).width(), 16};
  }
};

}  // namespace

TVexmoFrame::TVexmoFrame(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("VexmoFrame1"));
  setFixedSize(350, 363);

  Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(10, 8, 65, 33);
  Label1 = new QLabel(QStringLiteral("#FFFFFF"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(10, 45, 65, 16);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Button1 = new QPushButton(QStringLiteral("Lighten"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(88, 8, 75, 25);
  Button2 = new QPushButton(QStringLiteral("Darken"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(88, 32, 75, 25);
  Label2 = new QLabel(QStringLiteral("Colors collection"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->move(180, 6);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setGeometry(180, 21, 155, 22);
  ComboBox1->setItemDelegate(new TNamedColourDelegate(ComboBox1));
  // The closed list shows the name; the rows are drawn from the items themselves.
  for (const char* Item : kNamedColours) {
    const std::string_view Name = NamedColourName(Item);
    ComboBox1->addItem(QString::fromLatin1(Name.data(), static_cast<qsizetype>(Name.size())));
  }
  ComboBox1->setCurrentIndex(-1);
  CheckBox1 = new QCheckBox(QStringLiteral("Update"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->move(274, 49);
  CheckBox1->setChecked(true);

  // InitPage: black, the grid for yellow, the cube under the grid.
  FCouleur.SetColor(0);
  FHarmony = BuildHarmonyGrid(RGBToColor(255, 255, 0));
  FCube = BuildWebPalette();
  Image1 = new TColourImageView(FHarmony, this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->move(18, 66);
  Image2 = new TColourImageView(FCube, this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->move(Image1->x() + (Image1->width() - Image2->width()) / 2,
               Image1->y() + Image1->height() + 8);

  connect(Button1, &QPushButton::clicked, this, [this] { Choose(LightenColor(FCouleur.Color)); });
  connect(Button2, &QPushButton::clicked, this, [this] { Choose(DarkenColor(FCouleur.Color)); });
  connect(ComboBox1, &QComboBox::activated, this, &TVexmoFrame::ComboBox1Change);
  connect(CheckBox1, &QCheckBox::toggled, this, &TVexmoFrame::CheckBox1Click);
  connect(Image1, &TColourImageView::Pressed, this, [this](QPoint At) { Image1MouseDown(At); });
  connect(Image2, &TColourImageView::Pressed, this, [this](QPoint At) { Image2MouseDown(At); });
}

void TVexmoFrame::UpdateHarmony(uint32_t Color) {
  FHarmony = BuildHarmonyGrid(Color);
  Image1->update();
}

void TVexmoFrame::ShowPageColour() {
  const QColor C(ColorToRgb(FCouleur.Color));
  Shape1->setStyleSheet(
      QStringLiteral("QFrame { background-color: %1; border: 1px solid black; }").arg(C.name()));
  Label1->setText(QString::fromStdString(ColourLabelText(FCouleur.Color)));
  if (CheckBox1->isChecked()) UpdateHarmony(FCouleur.Color);
}

void TVexmoFrame::Choose(uint32_t Color) {
  FCouleur.SetColor(Color);
  ShowPageColour();
  emit ColourChanged();
}

void TVexmoFrame::ComboBox1Change(int Index) {
  if (Index < 0 || Index >= static_cast<int>(kNamedColours.size())) return;
  Choose(NamedColourValue(kNamedColours[static_cast<size_t>(Index)]));
}

void TVexmoFrame::Image1MouseDown(QPoint At) {
  if (const auto Picked = HarmonyPick(FHarmony, At.x(), At.y())) Choose(*Picked);
}

void TVexmoFrame::Image2MouseDown(QPoint At) {
  if (const auto Picked = WebPalettePick(At.x(), At.y())) Choose(*Picked);
}

void TVexmoFrame::CheckBox1Click(bool Ticked) {
  if (Ticked) UpdateHarmony(FCouleur.Color);
}
