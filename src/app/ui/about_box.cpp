/*
 * Builds the About dialog once in its constructor, as labels, a list and a button strip in one
 * column, with a logo painted in code. Execute lets PrepareShow fit the texts and buttons to the
 * math mode and the system language, then blocks in the modal loop. A support button swaps the
 * list of thanks for an invitation in the same place. Mouse presses on the labels arrive through
 * the event filter, keys and other presses through the dialog's own handlers, and all of these end
 * in close().
 */
#include "app/ui/about_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr const char* kSite = "vexmo3d.example.org";
constexpr const char* kMail = "team@vexmo3d.example.org";

// Who the program stands on, with where to find them.
constexpr const char* kThanks[][2] = {
    {"The Qt Project", "https://www.qt.io"},
    {"Mesa 3D (OpenGL)", "https://www.mesa3d.org"},
    {"GoogleTest", "https://github.com/google/googletest"},
    {"Google Benchmark", "https://github.com/google/benchmark"},
    {"CMake and Ninja", "https://cmake.org"},
    {"The Debian Project", "https://www.debian.org"},
    {"Everyone who sent models and reports", "https://vexmo3d.example.org"},
};

// The parent owns the label, so callers only keep the pointer.
QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* L = new QLabel(Text, Parent);
  L->setObjectName(QLatin1String(Name));
  return L;
}

}  // namespace

QPixmap VexmoLogo() {
  QPixmap Logo(128, 128);
  // A new pixmap has undefined content; clearing it keeps the corners outside the rounded square
  // transparent.
  Logo.fill(Qt::transparent);
  QPainter P(&Logo);
  P.setRenderHint(QPainter::Antialiasing);
  QLinearGradient Back(0, 0, 128, 128);
  Back.setColorAt(0, QColor(0x2D, 0x6C, 0xDF));
  Back.setColorAt(1, QColor(0x12, 0x2B, 0x5C));
  P.setBrush(Back);
  P.setPen(Qt::NoPen);
  P.drawRoundedRect(QRectF(4, 4, 120, 120), 22, 22);
  // A wire cube seen from above a corner: three visible faces, the top one lit.
  const QPointF Top(64, 22), Left(26, 42), Right(102, 42), Mid(64, 62), LeftLow(26, 86),
      RightLow(102, 86), Bottom(64, 106);
  QPainterPath TopFace;
  TopFace.moveTo(Top);
  TopFace.lineTo(Right);
  TopFace.lineTo(Mid);
  TopFace.lineTo(Left);
  TopFace.closeSubpath();
  // Alpha 90 of 255 is about a third, so the gradient still shows through the lit face.
  P.setBrush(QColor(255, 255, 255, 90));
  P.drawPath(TopFace);
  P.setBrush(Qt::NoBrush);
  P.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The outline takes the six outer corners; the three lines that follow join Mid to Left, Right
  // and Bottom and so make the inner edges.
  P.drawPolygon(QPolygonF({Top, Right, RightLow, Bottom, LeftLow, Left}));
  P.drawLine(Left, Mid);
  P.drawLine(Right, Mid);
  P.drawLine(Mid, Bottom);
  // The model's points.
  P.setBrush(QColor(0xFF, 0x40, 0x40));
  P.setPen(Qt::NoPen);
  // Drawn last so that the dots, 10 pixels wide, cover the ends of the 4-pixel lines.
  for (const QPointF& C : {Top, Left, Right, Mid, LeftLow, RightLow, Bottom})
    P.drawEllipse(C, 5, 5);
  return Logo;
}

TFAbout::TFAbout(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FAbout"));
  setWindowTitle(QStringLiteral("About Vexmo 3D"));
  setWindowFlag(Qt::Tool);
  setFixedSize(403, 476);
  QPalette White = palette();
  White.setColor(QPalette::Window, Qt::white);
  setPalette(White);
  setAutoFillBackground(true);

  Label2 = NewLabel(this, "Label2", QStringLiteral("Vexmo 3D"));
  QFont Bold = Label2->font();
  Bold.setBold(true);
  Bold.setPointSizeF(Bold.pointSizeF() * 1.6);
  Label2->setFont(Bold);
  Label5 = NewLabel(this, "Label5", QStringLiteral("3D-models editor"));
  // Label3 and Label4 pair up line by line, five captions and five values, and get the same
  // reduced font so that the rows stay level. A line added to one needs its partner in the other.
  Label3 =
      NewLabel(this, "Label3", QStringLiteral("Version\nOptimization:\nStatus:\nSite:\nE-mail:"));
  Label4 = NewLabel(this, "Label4",
                    QStringLiteral("2013.12.01\nnone\nFreeware\n%1\n%2")
                        .arg(QLatin1String(kSite), QLatin1String(kMail)));
  Label4->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont Facts = Label3->font();
  Facts.setPointSizeF(Facts.pointSizeF() * 0.9);
  Label3->setFont(Facts);
  Label4->setFont(Facts);
  Image1 = NewLabel(this, "Image1", QString());
  Image1->setFixedSize(128, 128);
  Image1->setPixmap(VexmoLogo());

  Label1 = NewLabel(this, "Label1", QStringLiteral("Thanks to :"));
  QPalette Red = Label1->palette();
  Red.setColor(QPalette::WindowText, Qt::red);
  Label1->setPalette(Red);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(2);
  ListView1->setHeaderHidden(true);
  // Keys go to the window, which any key closes.
  ListView1->setFocusPolicy(Qt::NoFocus);
  ListView1->setRootIsDecorated(false);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (const auto& Entry : kThanks)
    new QTreeWidgetItem(ListView1, {QString::fromUtf8(Entry[0]), QString::fromUtf8(Entry[1])});
  ListView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  Label6 = NewLabel(
      this, "Label6",
      QStringLiteral("Do you know a good algorithm for points, textures or surfaces, for the "
                     "import or export of a format, or for a new primitive? Send it to us and "
                     "it may find its place in the next version. You can also support further "
                     "development of Vexmo 3D: write to %1.")
          .arg(QLatin1String(kMail)));
  Label6->setWordWrap(true);
  Label6->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1Caption = NewLabel(Panel1, "Panel1Caption", QStringLiteral("Support the project:"));
  Panel1Caption->setPalette(Red);
  SpeedButton1 = new QToolButton(Panel1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("Support"));
  SpeedButton2 = new QToolButton(Panel1);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setText(QStringLiteral("Contribute"));
  // The caption takes the spare width and pushes the buttons to the right edge.
  auto* Strip = new QHBoxLayout(Panel1);
  Strip->addWidget(Panel1Caption, 1);
  Strip->addWidget(SpeedButton1);
  Strip->addWidget(SpeedButton2);
  for (QToolButton* B : {SpeedButton1, SpeedButton2})
    connect(B, &QToolButton::clicked, this, [this] { ShowInvitation(); });

  auto* Head = new QGridLayout;
  // The logo spans the three rows of column 0, the two titles span columns 1 and 2, and the
  // captions and values share the last row.
  Head->addWidget(Image1, 0, 0, 3, 1);
  Head->addWidget(Label2, 0, 1, 1, 2);
  Head->addWidget(Label5, 1, 1, 1, 2);
  Head->addWidget(Label3, 2, 1);
  Head->addWidget(Label4, 2, 2);
  Head->setColumnStretch(2, 1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Head);
  Layout->addWidget(Label1);
  // The list covers the invitation until a support button uncovers it.
  Layout->addWidget(ListView1, 1);
  // Same stretch as the list: a hidden widget takes no room in a layout, so whichever of the two
  // is shown fills the space.
  Layout->addWidget(Label6, 1);
  Label6->hide();
  Layout->addWidget(Panel1);

  for (QWidget* W : std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4, Label5, Label6,
                                                    Image1, Panel1Caption})
    W->installEventFilter(this);
}

// May run before each showing. The locale is a parameter, so the choice of buttons does not depend
// on the machine when a caller passes its own.
void TFAbout::PrepareShow(const QLocale& System) {
  if (!VectorMathMode.isEmpty()) {
    QString Text = Label4->text();
    // The first match is at index 11, just after "2013.12.01" and its line break. With "SSE" the
    // second line becomes "SSE"; a later call then finds no "none" and leaves the text alone.
    const qsizetype At = Text.indexOf(QStringLiteral("none"), 0, Qt::CaseInsensitive);
    if (At >= 0) {
      Text.replace(At, 4, VectorMathMode);
      Label4->setText(Text);
    }
  }
  ListView1->clearSelection();
  // The current item is kept apart from the selection, so both are reset.
  ListView1->setCurrentItem(nullptr);
  // The support buttons are for users of three languages only; once hidden they stay hidden.
  if (!SpeedButton1->isHidden()) {
    // The test above uses isHidden() because the box is not on screen yet: isVisible() would be
    // false for buttons that nobody has hidden. A German system loses the buttons, a Ukrainian one
    // keeps them.
    const QLocale::Language L = System.language();
    if (L != QLocale::Russian && L != QLocale::Ukrainian && L != QLocale::Belarusian) {
      SpeedButton1->hide();
      SpeedButton2->hide();
      Panel1Caption->clear();
    }
  }
}

// VectorMathMode has to be set before this call to appear in the box.
void TFAbout::Execute() {
  PrepareShow(QLocale::system());
  exec();
}

// Goes one way: nothing in this class shows the list again, so a later Execute on the same object
// still opens with the invitation.
void TFAbout::ShowInvitation() {
  ListView1->hide();
  SpeedButton1->hide();
  SpeedButton2->hide();
  Label1->hide();
  Label6->show();
}

bool TFAbout::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonPress) {
    close();
    // The press is used up here, so neither the label nor the dialog handles it a second time.
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

// Replaces QDialog's own treatment of Escape and Enter. The key is not looked at, so even Shift
// pressed alone closes the box.
void TFAbout::keyPressEvent(QKeyEvent* /*Event*/) {
  close();
}

void TFAbout::mousePressEvent(QMouseEvent* /*Event*/) {
  close();
}
