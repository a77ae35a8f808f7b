#include "skeleton/ui/spline_picture_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "common/core_routines.h"

namespace {

struct TSettings {
  bool FirstShow = true;
  bool Resize = true;
  int32_t Scale = 2;
  int32_t Show = 2;
  int32_t Channel = 3;
  int32_t Bone = 0;
  bool Search = true;
};
TSettings Settings;

QString Text(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

std::string TwoDigits(int32_t V) {
  std::string s = std::to_string(V < 0 ? -V : V);
  if (s.size() < 2) s.insert(0, 1, '0');
  return V < 0 ? "-" + s : s;
}

}  // namespace

void TSplinePictureForm::ResetSettings() {
  Settings = TSettings{};
}

TSplinePictureForm::TSplinePictureForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("SplinePictureForm"));
  setWindowTitle(QStringLiteral("Animation bone pos/rot graph"));
  setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  // The layout keeps the window at least as large as its controls need, also when the window
  // follows a small picture.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Two rows, so that the window can be as narrow as a small picture.
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* top = new QGridLayout(Panel1);
  top->setContentsMargins(4, 2, 4, 2);
  top->setVerticalSpacing(2);
  const auto combo = [&](const char* Label, const char* Name, const QStringList& Items, int Row,
                         int Column) {
    top->addWidget(new QLabel(QString::fromLatin1(Label), Panel1), Row, Column);
    auto* c = new QComboBox(Panel1);
    c->setObjectName(QString::fromLatin1(Name));
    c->addItems(Items);
    top->addWidget(c, Row, Column + 1);
    return c;
  };
  ComboBox4 = combo("Bone", "ComboBox4", {}, 0, 0);
  ComboBox3 = combo("Data", "ComboBox3",
                    {"position by X", "position by Y", "position by Z", "rotation by X",
                     "rotation by Y", "rotation by Z"},
                    0, 2);
  ComboBox1 = combo("Show", "ComboBox1", {"lines", "spline", "both"}, 1, 0);
  ComboBox2 = combo("Scale", "ComboBox2", {"50", "75", "100", "150", "200", "300"}, 1, 2);
  // Bone names are the user's: the box starts narrow and its list drops down wide.
  ComboBox4->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox4->setMinimumContentsLength(8);
  CheckBox3 = new QCheckBox(QStringLiteral("Search formula"), Panel1);
  CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
  top->addWidget(CheckBox3, 0, 4);
  CheckBox1 = new QCheckBox(QStringLiteral("Resize window"), Panel1);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  top->addWidget(CheckBox1, 1, 4);
  top->setColumnStretch(5, 1);
  layout->addWidget(Panel1);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setScaledContents(true);
  Image1->setMinimumSize(1, 1);
  layout->addWidget(Image1, 1);

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedHeight(23);
  auto* bottom = new QHBoxLayout(Panel2);
  bottom->setContentsMargins(2, 0, 2, 0);
  bottom->addWidget(new QLabel(QStringLiteral("Sinus formula:"), Panel2));
  Edit2 = new QLineEdit(Panel2);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  bottom->addWidget(Edit2, 1);
  layout->addWidget(Panel2);
  Panel2->hide();

  for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  for (QCheckBox* c : {CheckBox1, CheckBox3})
    connect(c, &QCheckBox::toggled, this, [this] { ComboBox1Change(); });
}

void TSplinePictureForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormShow();
}

void TSplinePictureForm::FormShow() {
  const QSignalBlocker b1(ComboBox1), b2(ComboBox2), b3(ComboBox3), b4(ComboBox4), b5(CheckBox1),
      b6(CheckBox3);
  ComboBox4->clear();
  for (const TBnDrawDataA& b : Bones) ComboBox4->addItem(Text(b.Name));
  ComboBox4->setCurrentIndex(Settings.FirstShow ? BoneIndex : Settings.Bone);
  CheckBox1->setChecked(Settings.Resize);
  ComboBox1->setCurrentIndex(Settings.Show);
  ComboBox2->setCurrentIndex(Settings.Scale);
  ComboBox3->setCurrentIndex(Settings.Channel);
  CheckBox3->setChecked(Settings.Search);
  Panel2->hide();
  const int32_t show = ComboBox1->currentIndex();
  DrawData2(std::clamp(ComboBox4->currentIndex(), -1, static_cast<int32_t>(Bones.size()) - 1),
            std::clamp(ComboBox3->currentIndex(), 0, 5), show == 1 || show == 2,
            show == 0 || show == 2);
  Settings.FirstShow = false;
}

void TSplinePictureForm::ComboBox1Change() {
  const int32_t show = ComboBox1->currentIndex();
  DrawData2(std::clamp(ComboBox4->currentIndex(), -1, static_cast<int32_t>(Bones.size()) - 1),
            std::clamp(ComboBox3->currentIndex(), 0, 5), show == 1 || show == 2,
            show == 0 || show == 2);
  Settings.Resize = CheckBox1->isChecked();
  Settings.Show = ComboBox1->currentIndex();
  Settings.Scale = ComboBox2->currentIndex();
  Settings.Channel = ComboBox3->currentIndex();
  Settings.Bone = ComboBox4->currentIndex();
  Settings.Search = CheckBox3->isChecked();
}

double TSplinePictureForm::GetScale() const {
  static constexpr double kScales[] = {0.5, 0.75, 1, 1.5, 2, 3};
  const int32_t i = ComboBox2->currentIndex();
  return i >= 0 && i < 6 ? kScales[i] : 1;
}

void TSplinePictureForm::DrawData2(int32_t Bone, int32_t Channel, bool SplineShown,
                                   bool LinesShown) {
  Panel2->hide();
  if (Bones.empty()) return;
  Bone = std::max(Bone, 0);
  Channel = std::clamp(Channel, 0, 5);
  const TDrawDataA& v = Bones[static_cast<size_t>(Bone)].Data[static_cast<size_t>(Channel)];
  if (!BuildCurvePlot(v, CheckBox3->isChecked(), FPlot)) {
    Beep();
    return;
  }
  const auto n = static_cast<int32_t>(v.size());
  const double s = GetScale();
  const int32_t w = RoundToInt(350 * s), h = RoundToInt(200 * s);
  const int32_t b = RoundToInt(static_cast<double>(w) / n / 2);
  const QFontMetrics fm(font());
  const int32_t th = fm.height(), tw = fm.horizontalAdvance(QStringLiteral("98"));
  const int32_t c = th + 4;
  FPicture = QImage(w, h + 3 * th, QImage::Format_RGB888);
  FPicture.fill(Qt::white);
  QPainter p(&FPicture);
  p.setFont(font());
  const auto x = [&](double f) { return RoundToInt(f * w / n) + b; };
  const auto y = [&](double u) {
    return RoundToInt((1 - (u - FPlot.Lo) / FPlot.Height) * (h - 12)) + c + 6;
  };
  p.setPen(QPen(QColor(192, 192, 192), 1));
  for (int32_t f = 0; f <= n; ++f) {
    p.drawLine(x(f), c + 6, x(f), h + c - 6);
    p.drawText(RoundToInt(static_cast<double>(f) * w / n + b - tw / 2.0), h + th,
               Text(TwoDigits(f)));
  }
  p.drawText(RoundToInt(b - tw / 2.0), h + 2 * th, QStringLiteral("frames ( N )"));
  p.setPen(Qt::black);
  p.drawText(RoundToInt(b - tw / 2.0), 4 + fm.ascent(), Text(CurveHeaderText(FPlot)));
  for (int32_t k = 1; k <= 3; ++k) {
    p.setPen(QPen(k == 2 ? QColor(Qt::black) : QColor(192, 192, 192), 1));
    const int32_t yy = RoundToInt((h - 12) * k / 4.0) + c + 6;
    p.drawLine(b + 1, yy, w - b + 1, yy);
  }
  if (LinesShown) {
    p.setPen(QPen(Qt::blue, 1));
    for (int32_t f = 1; f < n; ++f)
      p.drawLine(x(f - 1), y(v[static_cast<size_t>(f - 1)]), x(f), y(v[static_cast<size_t>(f)]));
  }
  const auto sx = [&](size_t i) { return RoundToInt(static_cast<double>(i) * w / n / 10) + b; };
  if (SplineShown) {
    p.setPen(QPen(Qt::red, 1));
    for (size_t i = 1; i < FPlot.Samples.size(); ++i)
      p.drawLine(sx(i - 1), y(FPlot.Samples[i - 1][0]), sx(i), y(FPlot.Samples[i][0]));
  }
  if (FPlot.Fitted) {
    p.setPen(QPen(Qt::green, 1));
    const auto sy = [&](size_t i) {
      return RoundToInt((1 - FittedSineLevel(FPlot, static_cast<int32_t>(i))) * (h - 12)) + c + 6;
    };
    for (size_t i = 1; i < FPlot.Samples.size(); ++i)
      p.drawLine(sx(i - 1), sy(i - 1), sx(i), sy(i));
    Edit2->setText(Text(FPlot.Formula));
    Panel2->show();
  } else if (FPlot.ConstData) {
    Edit2->setText(Text(TrimmedFixed6(FPlot.ConstValue)));
    Panel2->show();
  }
  p.end();
  Image1->setPixmap(QPixmap::fromImage(FPicture));
  // The window follows the picture, but never becomes smaller than its controls.
  if (CheckBox1->isChecked()) {
    const QSize Picture(
        w, h + 3 * th + Panel1->sizeHint().height() + (Panel2->isVisible() ? Panel2->height() : 0));
    resize(Picture.expandedTo(minimumSizeHint()));
  }
}
