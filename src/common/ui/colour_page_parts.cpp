#include "common/ui/colour_page_parts.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// Nine digits at most, so any typed number fits.
constexpr qsizetype kMaxDigits = 9;

bool AllDigits(const QString& Text) {
  return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= '0' && C <= '9'; });
}

bool IsSignKey(const QKeyEvent* Event) {
  return Event->key() == Qt::Key_Minus || Event->key() == Qt::Key_Plus ||
         Event->text() == QStringLiteral("-") || Event->text() == QStringLiteral("+");
}

}  // namespace

TColourNumberField::TColourNumberField(int32_t Maximum, QWidget* Parent) : QSpinBox(Parent) {
  setRange(0, Maximum);
  // Typing reaches the page here; the arrows and the wheel through stepBy (the spin box writes
  // its own text with the edit's signals blocked).
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
    if (!FSilent) emit Changed();
  });
}

bool TColourNumberField::IsEmpty() const {
  return lineEdit()->text().isEmpty();
}

std::optional<int64_t> TColourNumberField::Typed() const {
  const QString Text = lineEdit()->text();
  if (Text.isEmpty() || Text.size() > kMaxDigits || !AllDigits(Text)) return std::nullopt;
  return Text.toLongLong();
}

int32_t TColourNumberField::Value() const {
  const std::optional<int64_t> T = Typed();
  return T ? static_cast<int32_t>(std::clamp<int64_t>(*T, minimum(), maximum())) : minimum();
}

bool TColourNumberField::TakeTyped() {
  const std::optional<int64_t> T = Typed();
  if (!T) return false;
  if (*T > maximum()) SetValueSilently(maximum());
  return true;
}

void TColourNumberField::SetValueSilently(int32_t V) {
  FSilent = true;
  setValue(V);
  // setValue leaves the text alone when the value was already V but the text said more.
  if (lineEdit()->text() != QString::number(value())) lineEdit()->setText(QString::number(value()));
  FSilent = false;
}

void TColourNumberField::stepBy(int Steps) {
  const int Before = value();
  QSpinBox::stepBy(Steps);
  if (value() != Before && !FSilent) emit Changed();
}

QValidator::State TColourNumberField::validate(QString& Input, int& /*Pos*/) const {
  if (Input.isEmpty()) return QValidator::Intermediate;
  return Input.size() <= kMaxDigits && AllDigits(Input) ? QValidator::Acceptable
                                                        : QValidator::Invalid;
}

int TColourNumberField::valueFromText(const QString& Text) const {
  return static_cast<int>(std::clamp<qlonglong>(Text.toLongLong(), minimum(), maximum()));
}

void TColourNumberField::keyPressEvent(QKeyEvent* Event) {
  if (IsSignKey(Event)) {
    Event->accept();
    return;
  }
  QSpinBox::keyPressEvent(Event);
}

void TColourNumberField::keyReleaseEvent(QKeyEvent* Event) {
  if (IsSignKey(Event)) {
    Event->accept();
    return;
  }
  QSpinBox::keyReleaseEvent(Event);
}

QRgb ColourPageFace() {
  return QApplication::palette().color(QPalette::Window).rgb();
}

void SetValuesSilently(std::initializer_list<std::pair<TColourNumberField*, int32_t>> Values) {
  for (const auto& [Field, Value] : Values) Field->SetValueSilently(Value);
}

TColourImageView::TColourImageView(const QImage& Picture, QWidget* Parent)
    : QWidget(Parent), FPicture(Picture) {
  setFixedSize(Picture.size());
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColourImageView::paintEvent(QPaintEvent* /*Event*/) {
  QPainter Painter(this);
  Painter.drawImage(0, 0, FPicture);
}

void TColourImageView::mousePressEvent(QMouseEvent* Event) {
  emit Pressed(Event->position().toPoint(), Event->button());
}

void TColourImageView::mouseMoveEvent(QMouseEvent* Event) {
  emit Moved(Event->position().toPoint(), Event->buttons());
}

void TColourImageView::mouseReleaseEvent(QMouseEvent* Event) {
  emit Released(Event->position().toPoint(), Event->button());
}
