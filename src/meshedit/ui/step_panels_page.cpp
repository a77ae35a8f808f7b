/*
 * Lays out the Move, Scale and Rotate panels and turns their pending steps into request signals
 * for the owner. The event filter sees a key or wheel notch before the panel does and marks that
 * panel's source as Input; when the panel then reports a pending step, PendingChanged reads the
 * mark, resets it to Popup and emits the matching signal. The "Set by" items take a separate path:
 * they ask for a value through the queries object and request a move along one axis directly.
 */
#include "meshedit/ui/step_panels_page.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWheelEvent>

#include "common/edit_frame_logic.h"
#include "common/keyboard_helpers.h"
#include "common/ui/frame_support.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/transform_entry_panel.h"
#include "engine/vector_geometry.h"

namespace {

// The panel is fixed at the size it has once constructed, so the grid cannot stretch it. The
// parent widget owns it.
TAllEditPanel1* NewPanel(QWidget* Parent, const char* Name) {
  auto* Panel = new TAllEditPanel1(Parent);
  Panel->setObjectName(QLatin1String(Name));
  Panel->setFixedSize(Panel->size());
  Panel->SetEditEnabled(true);
  return Panel;
}

}  // namespace

bool TStepPanelsQueries::AskValue(const QString& Caption, const QString& Prompt, long double& Value,
                                  double Min, double Max) {
  return InputQueryExtended(Caption, Prompt, Value, Min, Max, 1);
}

TStepPanelsPage::TStepPanelsPage(std::unique_ptr<TStepPanelsQueries> Queries, QWidget* Parent)
    : QWidget(Parent) {
  setObjectName(QStringLiteral("TabSheet6"));
  // Comes first so that Queries_ is set before any handler can run; the handlers use it without a
  // null check.
  SetQueries(std::move(Queries));

  AllEditPanel11 = NewPanel(this, "AllEditPanel11");
  AllEditPanel12 = NewPanel(this, "AllEditPanel12");
  AllEditPanel13 = NewPanel(this, "AllEditPanel13");
  // Moving and turning go along one axis at a time; only scaling has the "all" edit.
  AllEditPanel11->All1->setVisible(false);
  AllEditPanel13->All1->setVisible(false);
  AllEditPanel12->Edits[3]->show();
  AllEditPanel12->Edits[3]->setToolTip(QStringLiteral("Scale along the all axises."));
  AllEditPanel12->Label5->show();

  QMenu* MovePopup = AllEditPanel11->PopupMenu1;
  MovePopup->addSeparator();
  SetbyX1 = MovePopup->addAction(QStringLiteral("Set by X"));
  SetbyY1 = MovePopup->addAction(QStringLiteral("Set by Y"));
  SetbyZ1 = MovePopup->addAction(QStringLiteral("Set by Z"));
  int Tag = 0;
  for (QAction* Item : {SetbyX1, SetbyY1, SetbyZ1}) {
    // The items get 0, 1 and 2, which SetbyX1Click reads back as the axis index.
    Item->setData(Tag++);
    connect(Item, &QAction::triggered, this, [this, Item] { SetbyX1Click(Item); });
  }

  auto* Grid = new QGridLayout(this);
  Grid->setContentsMargins(4, 4, 4, 4);
  const char* Titles[] = {"Move", "Scale", "Rotate"};
  TAllEditPanel1* Panels[] = {AllEditPanel11, AllEditPanel12, AllEditPanel13};
  for (int Row = 0; Row < 3; ++Row) {
    Grid->addWidget(new QLabel(QLatin1String(Titles[Row]), this), Row, 0);
    Grid->addWidget(Panels[Row], Row, 1);
  }
  // The empty column 2 and row 3 take up the spare space, which keeps the panels together at the
  // top left.
  Grid->setColumnStretch(2, 1);
  Grid->setRowStretch(3, 1);

  Watch(AllEditPanel11, MoveSource_);
  Watch(AllEditPanel12, ScaleSource_);
  Watch(AllEditPanel13, RotateSource_);
}

// Source must be a member of the page, because the lambdas keep a reference to it for as long as
// the connections last.
void TStepPanelsPage::Watch(TAllEditPanel1* Panel, TSource& Source) {
  // Installed after the panel's own filter, so it sees each key before the panel acts on it.
  for (QLineEdit* Box : Panel->Edits) Box->installEventFilter(this);
  Panel->installEventFilter(this);
  // Clears a mark left by a key or notch that led to no pending step; otherwise a value entered in
  // the popup would count as input.
  connect(Panel->PopupMenu1, &QMenu::aboutToShow, this, [&Source] { Source = TSource::Popup; });
  connect(Panel, &TAllEditPanel1::OnPendingMove, this,
          [this, Panel, &Source] { PendingChanged(Panel, Source); });
}

bool TStepPanelsPage::eventFilter(QObject* Watched, QEvent* Event) {
  // Finds the source mark of the panel that is, or holds, the watched object; null means the event
  // is not from a step panel.
  const auto SourceOf = [this](QObject* Object) -> TSource* {
    for (auto [Panel, Source] :
         {std::pair{AllEditPanel11, &MoveSource_}, std::pair{AllEditPanel12, &ScaleSource_},
          std::pair{AllEditPanel13, &RotateSource_}}) {
      if (Object == Panel) return Source;
      for (QLineEdit* Box : Panel->Edits)
        if (Object == Box) return Source;
    }
    return nullptr;
  };
  TSource* Source = SourceOf(Watched);
  if (Source == nullptr) return QWidget::eventFilter(Watched, Event);
  if (Event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    float D = 0;
    // Only the answer whether this key makes a step is needed, so D is not used. The event itself
    // goes on to the panel, which makes the step.
    if (PanelKeyStep(ShiftStateFromQt(Key->modifiers(), Qt::NoButton),
                     VirtualKeyFromQtKey(Key->key(), Key->modifiers()), 1, D))
      *Source = TSource::Input;
  } else if (Event->type() == QEvent::Wheel) {
    // The Scale and Rotate panels take no notch while the last step is still being drawn.
    if (Source != &MoveSource_ && Queries_->WheelBlocked()) {
      // Consumes the notch before the panel sees it, so no step becomes pending and the source
      // mark stays as it was.
      Event->accept();
      return true;
    }
    *Source = TSource::Input;
  }
  return QWidget::eventFilter(Watched, Event);
}

// The mark is reset before the signal goes out, so it serves one pending step and a step raised
// while the owner handles the signal does not inherit it. For Scale, a wheel notch gives
// ScaleAllRequested(false) and a popup value gives true. Rotate lets input steps through whatever
// their size.
void TStepPanelsPage::PendingChanged(TAllEditPanel1* Panel, TSource& Source) {
  const bool FromInput = Source == TSource::Input;
  Source = TSource::Popup;
  if (Panel == AllEditPanel11) {
    emit MoveAllRequested(-1, 0);
  } else if (Panel == AllEditPanel12) {
    emit ScaleAllRequested(!FromInput);
  } else {
    // A value entered in the popup that turns by nothing is dropped.
    if (!FromInput && VectorLength(Panel->PendingMove()) < 0.00001f) return;
    emit RotateAllRequested();
  }
}

TStepPanelsPage::~TStepPanelsPage() = default;

void TStepPanelsPage::SetQueries(std::unique_ptr<TStepPanelsQueries> Queries) {
  // A null argument installs the base class, whose defaults never block the wheel and show the
  // input dialog.
  Queries_ = Queries ? std::move(Queries) : std::make_unique<TStepPanelsQueries>();
}

void TStepPanelsPage::SetVisibleAllEditEdits(bool Visible) {
  for (TAllEditPanel1* Panel : {AllEditPanel11, AllEditPanel12}) {
    Panel->Edits[2]->setVisible(Visible);
    Panel->Labels[2]->setVisible(Visible);
  }
  // Rotate keeps its edit 2, the turn about Z, while Move and Scale lose theirs. The "all" edit of
  // Scale is not touched.
  for (int I = 0; I < 2; ++I) {
    AllEditPanel13->Edits[static_cast<size_t>(I)]->setVisible(Visible);
    AllEditPanel13->Labels[static_cast<size_t>(I)]->setVisible(Visible);
  }
}

void TStepPanelsPage::SetbyX1Click(QAction* Item) {
  if (Item == nullptr) return;
  const int32_t Tag = Item->data().toInt();
  if (Tag < 0 || Tag > 2) return;
  static const char Letters[] = "XYZ";
  // The dialog works on a copy, so cancelling leaves LastSetByValue as it was. Entering 12.5 for Y
  // emits MoveAllRequested(1, 12.5), and the next dialog offers 12.5 whichever axis is chosen.
  long double Value = LastSetByValue;
  if (!Queries_->AskValue(QStringLiteral("Value entering"),
                          QStringLiteral("Enter new position by axis ") + QLatin1Char(Letters[Tag]),
                          Value, -1000000, 1000000))
    return;
  LastSetByValue = static_cast<float>(Value);
  emit MoveAllRequested(Tag, LastSetByValue);
}
