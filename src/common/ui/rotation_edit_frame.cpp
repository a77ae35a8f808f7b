#include "common/ui/rotation_edit_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "common/geometry_3d.h"
#include "common/rotation_frame_logic.h"
#include "common/ui/frame_support.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/live_preview_dialog.h"
#include "common/vector_text_forms.h"
#include "engine/render/scene_graph.h"
#include "engine/vector_geometry.h"

namespace {

// The bar entered last, in any rotation frame; user scrolling changes its angle.
int32_t LastScrollIndex = 0;
uint32_t RotateHoverBlockUntil = 0;

const char* const kBarHint = "Rotate object\nUse PopUp menu";

QWidget* FindWindow(const QString& Name) {
  for (QWidget* W : QApplication::topLevelWidgets()) {
    if (W->isWindow() && W->objectName() == Name) return W;
  }
  return nullptr;
}

// Room for the widest angle text of a bar, never less than the form's 27 pixels.
int RotationAngleLabelWidth(const QLabel* Label) {
  const QString Widest = QString::fromUtf8("-888 \u00B0");
  return std::max(27, Label->fontMetrics().horizontalAdvance(Widest) + 2);
}

}  // namespace

TRotateFrame1::TRotateFrame1(QWidget* Parent) : QWidget(Parent) {
  resize(191, 61);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  const char* Captions[] = {"X", "Y", "Z"};
  const char* Colours[] = {"#ff0000", "#00ff00", "#0000ff"};
  QFont AxisFont("Arial");
  AxisFont.setPixelSize(13);
  AxisFont.setBold(true);
  for (int I = 0; I < 3; ++I) {
    const int Y = 22 * I;
    AxisLabels[I] = new QLabel(Captions[I], this);
    AxisLabels[I]->setGeometry(0, Y, 12, 16);
    AxisLabels[I]->setFont(AxisFont);
    AxisLabels[I]->setStyleSheet(QString("color: %1;").arg(Colours[I]));

    QScrollBar* Bar = new QScrollBar(Qt::Horizontal, this);
    Bar->setGeometry(14, Y, 138, 16);
    Bar->setRange(RotationBarMin, RotationBarMax);
    Bar->setPageStep(10);
    Bar->setToolTip(kBarHint);
    Bar->setFocusPolicy(Qt::WheelFocus);
    Bar->setContextMenuPolicy(Qt::CustomContextMenu);
    Bar->setProperty("Tag", I);
    Bar->installEventFilter(this);
    connect(Bar, &QScrollBar::actionTriggered, this, [this, Bar] { ScrollBar1Scroll(Bar); });
    connect(Bar, &QScrollBar::valueChanged, this, [this, I] { emit OnChange(I); });
    connect(Bar, &QWidget::customContextMenuRequested, this,
            [this, Bar](const QPoint& Pos) { ScrollBar1ContextPopup(Bar, Pos); });
    ScrollBars[I] = Bar;

    // The label holds a three-digit angle with its sign in the font it is shown in; the bar gives
    // up the room.
    AngleLabels[I] = new QLabel(QString::fromUtf8("0 \u00B0"), this);
    const int LabelWidth = RotationAngleLabelWidth(AngleLabels[I]);
    AngleLabels[I]->setGeometry(185 - LabelWidth, 1 + Y, LabelWidth, 14);
    Bar->setGeometry(14, Y, 185 - LabelWidth - 6 - 14, 16);
    AngleLabels[I]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }

  PopupMenu1 = new QMenu(this);
  Copytocilpboard1 = PopupMenu1->addAction("Copy XYZ", this, &TRotateFrame1::Copytocilpboard1Click);
  Paste1 = PopupMenu1->addAction("Paste XYZ", this, &TRotateFrame1::Paste1Click);
  SetXYZ1 = PopupMenu1->addAction("Set XYZ", this, &TRotateFrame1::SetXYZ1Click);
  Setalltozero1 = PopupMenu1->addAction("Reset", this, &TRotateFrame1::Setalltozero1Click);
  const auto AddTurn = [this](const QString& Caption, int Tag) {
    QAction* Item = PopupMenu1->addAction(Caption);
    Item->setData(Tag);
    connect(Item, &QAction::triggered, this, [this, Item] { RotatearoundX901Click(Item); });
    return Item;
  };
  ExchangeXYZZ1 = AddTurn("Exchange X->Y->Z->X", 14);
  ExchangeXYZZ1->setVisible(false);
  RotatearoundX901 = AddTurn(QString::fromUtf8("Rotate around X on 90\u00B0"), 10);
  RotatearoundYon901 = AddTurn(QString::fromUtf8("Rotate around Y on 90\u00B0"), 11);
  RotatearoundZon901 = AddTurn(QString::fromUtf8("Rotate around Z on 90\u00B0"), 12);
  const int Degrees[] = {180, 150, 135, 120, 90,   60,   45,   30,  0,
                         -30, -45, -60, -90, -120, -135, -150, -180};
  for (size_t I = 0; I < AngleItems.size(); ++I) {
    QAction* Item =
        PopupMenu1->addAction(QString::number(Degrees[I]) + QString::fromUtf8("\u00B0"));
    Item->setData(Degrees[I]);
    connect(Item, &QAction::triggered, this, [this, Item] { N1801Click(Item); });
    AngleItems[I] = Item;
  }

  Hover = new THoverPopup(this, PopupMenu1, {AxisLabels[0], AxisLabels[1], AxisLabels[2]},
                          RotateHoverBlockUntil);
  Hover->OnHover = [this](int32_t Index) { ContextBar = ScrollBars[static_cast<size_t>(Index)]; };
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &TRotateFrame1::FrameContextPopup);
  UpdateLabels();
}

void TRotateFrame1::GetRotationMatrix(TMatrix& M) const {
  RotationMatrixXYZ(M, Angles[0], Angles[1], Angles[2]);
}

TMatrix TRotateFrame1::GetRotationMatrix() const {
  TMatrix M;
  GetRotationMatrix(M);
  return M;
}

void TRotateFrame1::GetRotation(TGLBaseSceneObject& Obj) {
  UpdateLabels();
  // An object keeps its position and scale apart from its axes: the rotation's Z and Y rows
  // place it, X follows from them.
  const TMatrix M = GetRotationMatrix();
  Obj.Direction = AffineVectorMake(M[2]);
  Obj.Up = AffineVectorMake(M[1]);
}

void TRotateFrame1::PositionWrite(QScrollBar* Bar, int32_t Position) {
  // Through 0 (or 1) first, so that the owner hears of the write even when the bar stays.
  Bar->setValue(Bar->value() == 0 ? 1 : 0);
  Bar->setValue(Position);
}

void TRotateFrame1::ShowAngles(const TAffineVector& NewAngles, bool Notify) {
  Angles = NewAngles;
  for (size_t I = 0; I < 3; ++I) {
    const QSignalBlocker Quiet(Notify ? nullptr : ScrollBars[I]);
    PositionWrite(ScrollBars[I], AngleToBarPosition(Angles[I]));
  }
  UpdateLabels();
}

void TRotateFrame1::SetFromObject(const TMatrix& M, bool Notify) {
  ShowAngles(AnglesFromMatrix(M), Notify);
}

void TRotateFrame1::SetScrollBars(const TMatrix& M, bool Notify) {
  ShowAngles(AnglesFromMatrix(M), Notify);
}

void TRotateFrame1::SetLabels() {
  UpdateLabels();
}

void TRotateFrame1::UpdateLabels() {
  const QString Position = "\n" + QString::fromStdString(RotationPositionText(Angles));
  for (size_t I = 0; I < 3; ++I) {
    AngleLabels[I]->setText(QString::fromStdString(AngleLabelText(Angles[I])));
    ScrollBars[I]->setToolTip(kBarHint + Position);
  }
}

void TRotateFrame1::SetEditEnabled(bool Value) {
  EditEnabled = Value;
  for (QScrollBar* Bar : ScrollBars) Bar->setEnabled(Value);
}

void TRotateFrame1::SetAnglesDegrees(const TAffineVector& V) {
  // The angle keeps the exact degrees; only the bar stops at its ends.
  Angles = {V[0] / DegPerRad, V[1] / DegPerRad, V[2] / DegPerRad};
  for (size_t I = 0; I < 3; ++I) PositionWrite(ScrollBars[I], RoundToInt(V[I]));
  SetLabels();
}

void TRotateFrame1::LivePreviewTick(QObject* Sender) {
  if (!qobject_cast<QTimer*>(Sender)) return;
  QWidget* Host = FindWindow(HostFormName);
  if (!Host) return;
  TAffineVector V{0, 0, 0};
  if (TryTextToVector(Host->toolTip().toStdString(), V)) SetAnglesDegrees(V);
}

void TRotateFrame1::ScrollBar1ContextPopup(QScrollBar* Bar, const QPoint& Pos) {
  ContextBar = Bar;
  if (Hover->Blocked() || !EditEnabled || !Bar) return;
  PopupMenu1->popup(Bar->mapToGlobal(Pos));
}

void TRotateFrame1::FrameContextPopup(const QPoint&) {
  // The frame itself offers no menu; only the bars and the hovered labels do.
}

void TRotateFrame1::N1801Click(QAction* Item) {
  if (!ContextBar || !Item) return;
  const int32_t Degrees = Item->data().toInt();
  const int32_t Axis = ClampInt(ContextBar->property("Tag").toInt(), 0, 2);
  Angles[static_cast<size_t>(Axis)] = Degrees / DegPerRad;
  PositionWrite(ContextBar, Degrees);
  UpdateLabels();
}

void TRotateFrame1::Copytocilpboard1Click() {
  const TAffineVector Degrees{Angles[0] * DegPerRad, Angles[1] * DegPerRad, Angles[2] * DegPerRad};
  QApplication::clipboard()->setText(QString::fromStdString(FormatVector(Degrees)));
}

void TRotateFrame1::Paste1Click() {
  TAffineVector V{0, 0, 0};
  if (!ReadClipboardVector(QApplication::clipboard()->text().toStdString(), V)) {
    Beep();
    return;
  }
  SetAnglesDegrees(V);
}

void TRotateFrame1::SetXYZ1Click() {
  TAffineVector V{Angles[0] * DegPerRad, Angles[1] * DegPerRad, Angles[2] * DegPerRad};
  if (HostFormName.isEmpty()) HostFormName = "Form1";
  if (FindWindow(HostFormName)) {
    FDialogs->QueryXYZLive(
        "Rotation", QString::fromUtf8("Enter new rotation, \u00B0"), V[0], V[1], V[2], HostFormName,
        [this](QObject* Sender) { LivePreviewTick(Sender); }, -180, 180, -180, 180, -180, 180, 1, 1,
        1);
    // After Cancel this puts back the angles from before the dialog, undoing the preview.
    SetAnglesDegrees(V);
    return;
  }
  if (FDialogs->QueryThreeSingles("Rotation", "Set rotation", V[0], V[1], V[2], -180, 180, -180,
                                  180, -180, 180, 1, 1, 1)) {
    SetAnglesDegrees(V);
  }
}

void TRotateFrame1::Setalltozero1Click() {
  Angles = {0, 0, 0};
  for (QScrollBar* Bar : ScrollBars) PositionWrite(Bar, 0);
  SetLabels();
}

void TRotateFrame1::RotatearoundX901Click(QAction* Item) {
  TMatrix Out;
  if (!Item || !QuarterTurnMatrix(Angles, Item->data().toInt(), Out)) return;
  SetScrollBars(Out, true);
}

void TRotateFrame1::ScrollBar1Scroll(QScrollBar* Bar) {
  if (LastScrollIndex < 0 || LastScrollIndex > 2) return;
  Angles[static_cast<size_t>(LastScrollIndex)] = Bar->sliderPosition() / DegPerRad;
  UpdateLabels();
}

bool TRotateFrame1::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::FocusIn) {
    for (QScrollBar* Bar : ScrollBars) {
      if (Watched == Bar) LastScrollIndex = Bar->property("Tag").toInt();
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

QSize TRotateFrame1::sizeHint() const {
  return {191, 61};
}

QSize TRotateFrame1::minimumSizeHint() const {
  // Bars of 60 pixels still step through their 361 degrees.
  return {14 + 60 + 6 + RotationAngleLabelWidth(AngleLabels[0]) + 6, 61};
}

void TRotateFrame1::resizeEvent(QResizeEvent* Event) {
  ShiftRightAnchors({ScrollBars[0], ScrollBars[1], ScrollBars[2]},
                    {AngleLabels[0], AngleLabels[1], AngleLabels[2]},
                    Event->size().width() - FPlacedWidth);
  FPlacedWidth = Event->size().width();
  QWidget::resizeEvent(Event);
}
