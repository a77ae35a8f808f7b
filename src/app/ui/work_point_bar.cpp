#include "app/ui/work_point_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

#include "app/work_point_commands.h"
#include "common/ui/tool_bar_buttons.h"
#include "meshedit/command_runner.h"

TWorkPointBar::TWorkPointBar(TWorkPointCommands& Commands, TCommandRunner& Runner, QWidget* Parent)
    : QToolBar(QStringLiteral("Work point"), Parent), FRunner(Runner), FCommands(Commands) {
  setObjectName(QStringLiteral("WorkPointBar"));
  BuildPointMenu();
  BuildAxisMenu();

  CheckBox2 = new QCheckBox(QStringLiteral("point"), this);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->setToolTip(
      QStringLiteral("Enabled - Rotate/scale points round work point\nDisabled -  Rotate/scale "
                     "points round center \n of selected points\n+Shift - Set position"));
  AddToolBarButton(this, CheckBox2);
  RxSpeedButton3 = new QToolButton(this);
  RxSpeedButton3->setObjectName(QStringLiteral("RxSpeedButton3"));
  RxSpeedButton3->setText(QStringLiteral("point"));
  RxSpeedButton3->setMenu(PopupMenu2);
  RxSpeedButton3->setPopupMode(QToolButton::InstantPopup);
  AddToolBarButton(this, RxSpeedButton3);
  CheckBox31 = new QCheckBox(QStringLiteral("axis"), this);
  CheckBox31->setObjectName(QStringLiteral("CheckBox31"));
  CheckBox31->setToolTip(QStringLiteral("Move, scale and rotate along the work point's axes"));
  AddToolBarButton(this, CheckBox31);
  RxSpeedButton2 = new QToolButton(this);
  RxSpeedButton2->setObjectName(QStringLiteral("RxSpeedButton2"));
  RxSpeedButton2->setText(QStringLiteral("axis"));
  RxSpeedButton2->setMenu(PopupMenu3);
  RxSpeedButton2->setPopupMode(QToolButton::InstantPopup);
  AddToolBarButton(this, RxSpeedButton2);
  connect(CheckBox2, &QCheckBox::toggled, this,
          [this] { FRunner.Run([this] { emit OptionsChanged(); }); });
  connect(CheckBox31, &QCheckBox::toggled, this,
          [this] { FRunner.Run([this] { emit OptionsChanged(); }); });
  // A right click on "point" opens the position dialog.
  CheckBox2->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(CheckBox2, &QCheckBox::customContextMenuRequested, this,
          [this] { FRunner.Run([this] { FCommands.Userpointsetposition1Click(1); }); });
}

QAction* TWorkPointBar::TaggedItem(QMenu* Menu, const char* Name, const char* Caption, int Tag,
                                   void (TWorkPointCommands::*Command)(int32_t)) {
  QAction* A = Menu->addAction(QString::fromUtf8(Caption));
  A->setObjectName(QLatin1String(Name));
  A->setData(Tag);
  if (Command != nullptr) {
    // Taken by pointer rather than through "this": the undefined-behaviour checker rejects a
    // "this" captured into the nested closure here.
    TWorkPointCommands* Commands = &FCommands;
    connect(A, &QAction::triggered, this, [this, Commands, Command, Tag] {
      FRunner.Run([Commands, Command, Tag] { (Commands->*Command)(Tag); });
    });
  }
  return A;
}

void TWorkPointBar::BuildPointMenu() {
  const auto Center = &TWorkPointCommands::Setonselectedpointscenter1Click;
  const auto Position = &TWorkPointCommands::Userpointsetposition1Click;
  const auto Copy = &TWorkPointCommands::Copytoclipboard1Click;
  const auto Paste = &TWorkPointCommands::Pastefromclipboard1Click;
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  TaggedItem(PopupMenu2, "Setposition1", "Set position ...", 1, Position);
  TaggedItem(PopupMenu2, "Setpositioninaxiscoord1", "Set position in axis coord. ...", 3, Position);
  PopupMenu2->addSeparator();
  TaggedItem(PopupMenu2, "Setoncamerafocus1", "Set on camera focus", 4, Center);
  TaggedItem(PopupMenu2, "Setonmeshcenter1", "Set on mesh center", 0, Center);
  TaggedItem(PopupMenu2, "Setonfacegroupcenter1", "Set on facegroup center", 1, Center);
  TaggedItem(PopupMenu2, "Setonselectedpointscenter1", "Set on selected points center", 2, Center);
  TaggedItem(PopupMenu2, "Setonselectedtrianglescenter1", "Set on selected triangles center", 3,
             Center);
  TaggedItem(PopupMenu2, "SetonintersectofxplaneandMEM1xaxis1",
             "Set on intersect. btw x-plane and MEM1 x-axis", 1001, Center);
  PopupMenu2->addSeparator();
  TaggedItem(PopupMenu2, "Setcamerafocustopoint1", "Set camera focus to point", 10, Center);
  QAction* FocusPosition = TaggedItem(PopupMenu2, "Camerafocussetposition1",
                                      "Camera focus set position ...", 0, nullptr);
  connect(FocusPosition, &QAction::triggered, this,
          [this] { FRunner.Run([this] { FCommands.CameraFocusSet1Click(); }); });
  PopupMenu2->addSeparator();
  TaggedItem(PopupMenu2, "Copytoclipboard1", "Copy to clipboard", 1, Copy);
  TaggedItem(PopupMenu2, "Pastefromclipboard1", "Paste from clipboard", 1, Paste);
  TaggedItem(PopupMenu2, "Copycamerafocustoclipboard1", "Copy camera focus to clipboard", 2, Copy);
  TaggedItem(PopupMenu2, "Pastecamerafocusfromclipboard1", "Paste camera focus from clipboard", 2,
             Paste);
}

void TWorkPointBar::BuildAxisMenu() {
  const auto Position = &TWorkPointCommands::Userpointsetposition1Click;
  const auto Copy = &TWorkPointCommands::Copytoclipboard1Click;
  const auto Paste = &TWorkPointCommands::Pastefromclipboard1Click;
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  TaggedItem(PopupMenu3, "SetRotation2", "Set Rotation", 2, Position);
  TaggedItem(PopupMenu3, "Reset1", "Reset", 11, Paste);
  PopupMenu3->addSeparator();
  const struct {
    const char* Name;
    const char* Caption;
    int Tag;
  } AxisItems[] = {
      {"RotateXperpendicularto3selectedpoints1", "Set X perpendicular to 3 selected points", 4},
      {"RotateYperpendicularto3selectedpoints1", "Set Y perpendicular to 3 selected points", 5},
      {"SetZperpendicularto3selectedpoints1", "Set Z perpendicular to 3 selected points", 15},
      {nullptr, nullptr, 0},
      {"SetXonfocusnormal1", "Set X on focus normal", 9},
      {"SetYonfocusnormal1", "Set Y on focus normal", 10},
      {"SetZonfocusnormal1", "Set Z on focus normal", 16},
      {nullptr, nullptr, 0},
      {"SetXparallelto2selectedpoints1", "Set X parallel to 2 selected points", 12},
      {"SetYparallelto2selectedpoints1", "Set Y parallel to 2 selected points", 14},
      {"SetZparallelto2selectedpoints1", "Set Z parallel to 2 selected points", 17},
      {nullptr, nullptr, 0},
      {"RotatearoundXon901", "Rotate around X on 90\xC2\xB0", 6},
      {"RotatearoundYon901", "Rotate around Y on 90\xC2\xB0", 7},
      {"RotatearoundZon901", "Rotate around Z on 90\xC2\xB0", 8},
      {nullptr, nullptr, 0},
      {"SettoMEM11", "Add to history", 100},
      {"GetfromMEM11", "Get from MEM1", 101},
      {"ExchangewithMEM11", "Exchange with MEM1", 102},
      {"Setfromhistory1", "Set from history", 103},
      {nullptr, nullptr, 0},
      {"Copytoclipboard2", "Copy to clipboard", -3},
      {"Pastefromclipboard2", "Paste from clipboard", 3},
      {nullptr, nullptr, 0},
      {"Cuttrianglesbyplane1", "Cut triangles by plane", 200},
  };
  for (const auto& I : AxisItems) {
    if (I.Name == nullptr) {
      PopupMenu3->addSeparator();
      continue;
    }
    // The copy item shares the copy handler, tag 3; the plane cut is the mesh editor's.
    QAction* A = TaggedItem(PopupMenu3, I.Name, I.Caption, I.Tag < 0 ? -I.Tag : I.Tag,
                            I.Tag < 0      ? Copy
                            : I.Tag == 200 ? nullptr
                                           : Paste);
    // Kept for the saved frames' commands but not offered, as the history serves instead.
    if (I.Tag == 101 || I.Tag == 102) A->setVisible(false);
    if (I.Tag == 200)
      connect(A, &QAction::triggered, this,
              [this] { FRunner.Run([this] { emit PlaneCutAsked(); }); });
  }
}

bool TWorkPointBar::PivotAtWorkPoint() const {
  return CheckBox2->isChecked();
}

void TWorkPointBar::SetPivotAtWorkPoint(bool On) {
  CheckBox2->setChecked(On);
}

bool TWorkPointBar::AlongWorkAxes() const {
  return CheckBox31->isChecked();
}
