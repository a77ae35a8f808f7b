// Every control a user may work has room: on a 1366 x 768 screen and at the main window's least
// size, each page and tab of the main window and each window it opens shows its input controls
// with a size, inside their window and uncovered, or inside a scroll area that brings them there.
// And every text can be read: on 1600 x 1000 and 1366 x 768 screens no caption of a label, check
// box, radio button or button is cut, and each window the program sizes has room for its title.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "../../floor_fixture.h"
#include "../../main_window_fixture.h"
#include "../../test_paths.h"
#include "app/ui/folders_controller.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/misc_windows_controller.h"
#include "app/ui/options_controller.h"
#include "app/ui/options_window.h"
#include "app/ui/proxy_editor_controller.h"
#include "app/ui/recorder_controller.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/window_colour_picker.h"
#include "common/ui/colour_picker_window.h"
#include "common/ui/control_helpers.h"
#include "common/ui/input_dialogs.h"
#include "meshedit/ui/clone_faces_dialog.h"
#include "meshedit/ui/proxy_edit_page.h"
#include "primitives/ui/prim_form.h"
#include "primitives/ui/primitive_page_controller.h"
#include "primitives/ui/script_editor_controller.h"
#include "skeleton/ui/anim_lib_form.h"
#include "skeleton/ui/spline_picture_form.h"
#include "texture/ui/light_schemes_controller.h"
#include "texture/ui/texture_settings_controller.h"

namespace {

// A 1366 x 768 screen less a title bar.
const QSize SmallScreen(1366, 740);
// A 1600 x 1000 screen less a title bar.
const QSize LargeScreen(1600, 972);

// What a user types into, clicks, drags or drops down, enabled or not (a control disabled now
// has the same place once it is enabled). Parts of another control (a spin box's edit, a scroll
// area's own bars, a tab bar's arrows) go with their control.
bool IsInputControl(const QWidget* W) {
  if (qobject_cast<const QAbstractButton*>(W) == nullptr &&
      qobject_cast<const QLineEdit*>(W) == nullptr &&
      qobject_cast<const QAbstractSpinBox*>(W) == nullptr &&
      qobject_cast<const QComboBox*>(W) == nullptr &&
      qobject_cast<const QAbstractSlider*>(W) == nullptr) {
    return false;
  }
  for (const QWidget* P = W->parentWidget(); P != nullptr && !P->isWindow();
       P = P->parentWidget()) {
    if (qobject_cast<const QAbstractSpinBox*>(P) || qobject_cast<const QComboBox*>(P) ||
        qobject_cast<const QTabBar*>(P) || P->objectName().endsWith("container")) {
      return false;
    }
  }
  return true;
}

// The widget's name, its text and the nearest named widgets above it.
QString Describe(const QWidget* W) {
  QString Text = QString::fromLatin1(W->metaObject()->className());
  if (!W->objectName().isEmpty()) Text += " " + W->objectName();
  if (const auto* B = qobject_cast<const QAbstractButton*>(W); B && !B->text().isEmpty())
    Text += " \"" + B->text() + "\"";
  if (const auto* L = qobject_cast<const QLabel*>(W); L && !L->text().isEmpty())
    Text += " \"" + L->text() + "\"";
  int Named = 0;
  for (const QWidget* P = W->parentWidget(); P != nullptr && Named < 3; P = P->parentWidget()) {
    if (P->objectName().isEmpty() || P->objectName().startsWith("qt_")) continue;
    Text += " in " + P->objectName();
    ++Named;
  }
  return Text;
}

bool InLayout(QLayout* Layout, const QWidget* W) {
  for (int I = 0; Layout != nullptr && I < Layout->count(); ++I) {
    QLayoutItem* Item = Layout->itemAt(I);
    if (Item->widget() == W || InLayout(Item->layout(), W)) return true;
  }
  return false;
}

// Scrolls Area so that all of W shows, as far as its bars reach. (QScrollArea's own
// ensureWidgetVisible brings only an edit's text cursor into sight.)
void ScrollIntoSight(QScrollArea& Area, const QWidget& W) {
  if (Area.widget() == nullptr || !Area.widget()->isAncestorOf(&W)) return;
  const QRect Own(W.mapTo(Area.widget(), QPoint(0, 0)), W.size());
  const QRect Sight(-Area.widget()->pos(), Area.viewport()->size());
  const auto Follow = [](QScrollBar* Bar, int Start, int End, int SightStart, int SightEnd) {
    if (End > SightEnd) Bar->setValue(Bar->value() + End - SightEnd);
    if (Start < SightStart) Bar->setValue(Bar->value() - (SightStart - Start));
  };
  Follow(Area.horizontalScrollBar(), Own.left(), Own.right(), Sight.left(), Sight.right());
  Follow(Area.verticalScrollBar(), Own.top(), Own.bottom(), Sight.top(), Sight.bottom());
}

// Why a user cannot bring W into sight and click it, or an empty text when one can.
QString WhyOutOfReach(QWidget* W) {
  if (W->width() <= 0 || W->height() <= 0) return QStringLiteral("has no size");
  // A control that a layout places has at least the room it asks for (its least size where it
  // was given one, the least size its contents need otherwise): a combo box narrower than its
  // items is a bare arrow.
  if (W->parentWidget() != nullptr && InLayout(W->parentWidget()->layout(), W)) {
    QSize Least = W->minimumSizeHint();
    if (W->minimumWidth() > 0) Least.setWidth(W->minimumWidth());
    if (W->minimumHeight() > 0) Least.setHeight(W->minimumHeight());
    if (W->width() < Least.width() || W->height() < Least.height()) {
      return QStringLiteral("squeezed to %1 x %2 below its least %3 x %4")
          .arg(W->width())
          .arg(W->height())
          .arg(Least.width())
          .arg(Least.height());
    }
  }
  // Scrolled into sight by every scroll area around it, the innermost first.
  for (QWidget* P = W->parentWidget(); P != nullptr && !P->isWindow(); P = P->parentWidget()) {
    if (auto* Area = qobject_cast<QScrollArea*>(P)) ScrollIntoSight(*Area, *W);
  }
  QWidget* Window = W->window();
  const QRect Own(W->mapTo(Window, QPoint(0, 0)), W->size());
  for (QWidget* P = W->parentWidget(); P != nullptr; P = P->parentWidget()) {
    const QRect Shown(P == Window ? QPoint(0, 0) : P->mapTo(Window, QPoint(0, 0)), P->size());
    if (!Shown.contains(Own)) {
      return QStringLiteral("cut by %1: (%2, %3) %4 x %5 not inside (%6, %7) %8 x %9")
          .arg(Describe(P))
          .arg(Own.x())
          .arg(Own.y())
          .arg(Own.width())
          .arg(Own.height())
          .arg(Shown.x())
          .arg(Shown.y())
          .arg(Shown.width())
          .arg(Shown.height());
    }
    if (P == Window) break;
  }
  // Nothing lies over it: a click at its middle and around reaches it.
  const QPoint Spots[] = {{W->width() / 2, W->height() / 2},
                          {W->width() / 4, W->height() / 4},
                          {W->width() * 3 / 4, W->height() / 4},
                          {W->width() / 4, W->height() * 3 / 4},
                          {W->width() * 3 / 4, W->height() * 3 / 4}};
  for (const QPoint& Spot : Spots) {
    QWidget* Hit = Window->childAt(W->mapTo(Window, Spot));
    if (Hit != W && !W->isAncestorOf(Hit))
      return QStringLiteral("covered by %1").arg(Hit ? Describe(Hit) : QStringLiteral("nothing"));
  }
  return {};
}

// The room in which W's style draws its caption, and the caption; false for a widget that shows
// no caption of a label or a button.
bool CaptionRoom(const QWidget* W, QString& Text, QRect& Room, int& Flags) {
  Flags = Qt::TextShowMnemonic;
  if (const auto* L = qobject_cast<const QLabel*>(W)) {
    Text = L->text();
    if (Text.isEmpty() || L->wordWrap()) return false;
    // A label shows its "&" as a letter unless it names a buddy.
    if (L->buddy() == nullptr) Flags = 0;
    Room = L->contentsRect();
    Room.adjust(L->margin(), L->margin(), -L->margin(), -L->margin());
    int Indent = L->indent();
    if (Indent < 0 && L->frameWidth() > 0) Indent = L->fontMetrics().horizontalAdvance(u'x') / 2;
    if (Indent > 0) Room.setWidth(Room.width() - Indent);
    return true;
  }
  const auto* B = qobject_cast<const QAbstractButton*>(W);
  if (B == nullptr || B->text().isEmpty()) return false;
  Text = B->text();
  QStyleOptionButton O;
  O.initFrom(B);
  O.text = Text;
  O.icon = B->icon();
  O.iconSize = B->iconSize();
  const int IconRoom = B->icon().isNull() ? 0 : B->iconSize().width() + 4;
  if (qobject_cast<const QCheckBox*>(B)) {
    Room = B->style()->subElementRect(QStyle::SE_CheckBoxContents, &O, B);
  } else if (qobject_cast<const QRadioButton*>(B)) {
    Room = B->style()->subElementRect(QStyle::SE_RadioButtonContents, &O, B);
  } else if (qobject_cast<const QPushButton*>(B)) {
    Room = B->style()->subElementRect(QStyle::SE_PushButtonContents, &O, B);
    Room.setWidth(Room.width() - IconRoom);
  } else if (const auto* T = qobject_cast<const QToolButton*>(B)) {
    if (T->toolButtonStyle() == Qt::ToolButtonIconOnly && !T->icon().isNull()) return false;
    const int Frame = B->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &O, B);
    Room = B->rect().adjusted(Frame, Frame, -Frame, -Frame);
    if (T->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
      Room.setWidth(Room.width() - IconRoom);
    if (T->menu() != nullptr || T->popupMode() == QToolButton::MenuButtonPopup)
      Room.setWidth(Room.width() - B->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &O, B));
  } else {
    return false;
  }
  return true;
}

// Why W's caption does not show whole, or an empty text when it does: the caption measured by
// the widget's own font metrics must fit the room its style draws it in (a check box's and a
// radio button's beside the indicator).
QString WhyCaptionCut(const QWidget* W) {
  QString Text;
  QRect Room;
  int Flags = 0;
  if (!CaptionRoom(W, Text, Room, Flags)) return {};
  QSize Needed = W->fontMetrics().size(Flags | Qt::TextExpandTabs, Text);
  if (const auto* L = qobject_cast<const QLabel*>(W);
      L && (L->textFormat() == Qt::RichText ||
            (L->textFormat() == Qt::AutoText && Qt::mightBeRichText(Text)))) {
    QTextDocument Doc;
    Doc.setDefaultFont(L->font());
    Doc.setDocumentMargin(0);
    Doc.setHtml(Text);
    Needed = QSize(static_cast<int>(std::ceil(Doc.idealWidth())),
                   static_cast<int>(std::ceil(Doc.size().height())));
  }
  // Lines may lose a pixel or two of their descenders to a tight row, not more.
  if (Needed.width() <= Room.width() &&
      Needed.height() - W->fontMetrics().descent() <= Room.height())
    return {};
  return QStringLiteral("cuts its caption: needs %1 x %2, has %3 x %4")
      .arg(Needed.width())
      .arg(Needed.height())
      .arg(Room.width())
      .arg(Room.height());
}

void Settle() {
  for (int I = 0; I < 3; ++I) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
}

// Walks the pages of the tab widgets under Root, each page in turn with the others as they
// are, and checks each state.
void VisitPages(QWidget* Root, const QString& Path,
                const std::function<void(const QString&)>& Check) {
  QList<QTabWidget*> Outer;
  for (QTabWidget* T : Root->findChildren<QTabWidget*>()) {
    if (!T->isVisible()) continue;
    bool Nested = false;
    for (QWidget* P = T->parentWidget(); P != nullptr && P != Root; P = P->parentWidget())
      Nested |= qobject_cast<QTabWidget*>(P) != nullptr;
    if (!Nested) Outer << T;
  }
  if (Outer.isEmpty()) {
    Check(Path);
    return;
  }
  for (QTabWidget* T : Outer) {
    const int Was = T->currentIndex();
    for (int I = 0; I < T->count(); ++I) {
      if (!T->isTabVisible(I) || !T->isTabEnabled(I)) continue;
      T->setCurrentIndex(I);
      Settle();
      VisitPages(T->widget(I), Path + " > " + T->tabText(I), Check);
    }
    T->setCurrentIndex(Was);
    Settle();
  }
}

// A mesh with one selected point and one selected texture point, so that the point editors
// show, and a proxy mesh placing it twice, plainly and along a spline.
struct ControlRoomTest : TShownMainWindow {
  // The script primitives of this build are listed with the built-in types.
  void SetUp() override {
    qputenv("VEXMO3D_DATA", QByteArray::fromStdString(ProgramBuildDir()));
    TShownMainWindow::SetUp();
  }
  void TearDown() override {
    TShownMainWindow::TearDown();
    qunsetenv("VEXMO3D_DATA");
  }
  void MakeModel(TDocument& Doc) override {
    TMeshA Floor = fixtures::FloorSquare(1);
    Floor.Name = "Mesh1";
    Floor.Points[0].Selected = 1;
    for (auto [U, V] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}})
      Floor.Textr1[0].push_back({U, V, 0});
    Floor.Textr1[0][0].Selected = 1;
    TMeshA Proxy;
    Proxy.Name = "Proxy1";
    Proxy.MeshType = mtProxy;
    Proxy.Visible = true;
    TProxyItem Item;
    Item.Name = "ProxyItem1";
    Item.MeshName = "Mesh1";
    Item.Visible = true;
    Item.Expand = true;
    Item.Matrix = IdentityHmgMatrix;
    // A second item along a spline shows the spline page.
    TProxyItem Spline = Item;
    Spline.Name = "ProxyItem2";
    Spline.ProxyType = ptSpline;
    Spline.SplineNodes.resize(2);
    Proxy.Proxies.Items = {Item, Spline};
    Proxy.Proxies.SelProxy = 1;
    Doc.MeshA1 = {Floor, Proxy};
    Doc.MeshCur = 0;
  }

  // Every fault once, by state and control.
  std::set<std::string> Faults;
  // Whether the captions are looked at too: at the screen sizes, not at the least size.
  bool CheckingCaptions = false;
  // The names of the checked controls and of the widgets around them.
  QSet<QString> Checked;
  // Tool bars whose last buttons went into their "››" menu.
  std::set<std::string> Overflowing;

  void CheckControls(QWidget* Window, const QString& Where) {
    Settle();
    for (QWidget* W : Window->findChildren<QWidget*>()) {
      if (W->window() != Window || !W->isVisible()) continue;
      if (auto* Bar = qobject_cast<QToolBar*>(W)) {
        for (QAction* A : Bar->actions()) {
          QWidget* Button = Bar->widgetForAction(A);
          if (A->isVisible() && !A->isSeparator() && Button != nullptr && !Button->isVisible())
            Overflowing.insert((Where + ": " + Describe(Button)).toStdString());
        }
      }
      if (CheckingCaptions) {
        const QString Cut = WhyCaptionCut(W);
        if (!Cut.isEmpty()) Faults.insert((Where + ": " + Describe(W) + " " + Cut).toStdString());
      }
      if (!IsInputControl(W)) continue;
      for (const QWidget* P = W; P != nullptr && P != Window; P = P->parentWidget())
        Checked.insert(P->objectName());
      const QString Why = WhyOutOfReach(W);
      if (!Why.isEmpty()) Faults.insert((Where + ": " + Describe(W) + " " + Why).toStdString());
    }
  }

  // Checks Window at its size bounded by each screen, on every page of its tab widgets, and a
  // window other than the main window also at the least size it can be given.
  void CheckWindow(QWidget* Window, const QString& Where) {
    ASSERT_NE(Window, nullptr) << Where.toStdString();
    const QSize Least = Window->minimumSizeHint().expandedTo(Window->minimumSize());
    EXPECT_LE(Least.width(), SmallScreen.width()) << Where.toStdString();
    EXPECT_LE(Least.height(), SmallScreen.height()) << Where.toStdString();
    if (Window == Form.get()) {
      // The main window has the size the caller gave it.
      Settle();
      VisitPages(Window, Where, [&](const QString& Path) { CheckControls(Window, Path); });
      return;
    }
    const QSize Own = Window->size();
    // A window the program sizes leaves its title bar room for the title.
    if (Own.width() < TitleBarWidth(*Window)) {
      Faults.insert(QStringLiteral("%1: the title \"%2\" needs %3 pixels, the window has %4")
                        .arg(Where, Window->windowTitle())
                        .arg(TitleBarWidth(*Window))
                        .arg(Own.width())
                        .toStdString());
    }
    for (const QSize& Screen : {LargeScreen, SmallScreen}) {
      Window->resize(Own.boundedTo(Screen));
      Settle();
      CheckingCaptions = true;
      VisitPages(Window, Where + (Screen == LargeScreen ? " on 1600 x 1000" : ""),
                 [&](const QString& Path) { CheckControls(Window, Path); });
      CheckingCaptions = false;
    }
    // And as small as the user can make it.
    Window->resize(1, 1);
    Settle();
    VisitPages(Window, Where + " least", [&](const QString& Path) { CheckControls(Window, Path); });
  }

  // Opens a modal window with Open, checks it while it runs and cancels it.
  void CheckModal(const QString& Where, const std::function<void()>& Open) {
    bool Seen = false;
    QTimer::singleShot(0, [&] {
      QWidget* Modal = QApplication::activeModalWidget();
      if (Modal == nullptr) return;
      Seen = true;
      CheckWindow(Modal, Where);
      if (auto* D = qobject_cast<QDialog*>(Modal)) {
        D->reject();
      } else {
        Modal->close();
      }
    });
    Open();
    EXPECT_TRUE(Seen) << Where.toStdString();
  }

  void ReportFaults() {
    for (const std::string& F : Faults) ADD_FAILURE() << F;
    for (const std::string& O : Overflowing) std::printf("in the \"››\" menu: %s\n", O.c_str());
  }
};

TEST_F(ControlRoomTest, EveryPageOfTheMainWindowShowsItsControls) {
  const auto CheckPage = [&](QWidget* Page, const QString& Where) {
    Form->PageControl1->setCurrentWidget(Page);
    Settle();
    VisitPages(Page, Where, [&](const QString& Path) { CheckControls(Form.get(), Path); });
  };
  const auto CheckAllPages = [&](const QString& Size, bool Captions) {
    CheckingCaptions = Captions;
    CheckWindow(Form.get(), Size);
    CheckingCaptions = Captions;
    // The proxy editor takes the point lists' place while a proxy mesh is current; each item
    // shows the pages of its type.
    Doc().MeshCur = 1;
    Form->EditorHost().ShowProxyPanel(1);
    for (int32_t Node : {1, 2}) {
      Form->ProxyEditor().ProxyEdit1->SelectNode(Node);
      CheckPage(Form->PageControl1->widget(0),
                Size + QStringLiteral(" proxy item %1 > model").arg(Node));
    }
    Doc().MeshCur = 0;
    Form->EditorHost().ShowMeshPanel();
    // Each primitive type shows its own parameter editors.
    for (int Type = 0; Type < Form->Primitives().ComboBox7->count(); ++Type) {
      Form->Primitives().ComboBox7->setCurrentIndex(Type);
      CheckPage(Form->TabSheet3,
                Size + " > primitive " + Form->Primitives().ComboBox7->itemText(Type));
    }
    Form->Primitives().ComboBox7->setCurrentIndex(0);
    CheckingCaptions = false;
  };
  Form->resize(LargeScreen);
  CheckAllPages(QStringLiteral("1600 x 972"), true);
  Form->resize(SmallScreen);
  CheckAllPages(QStringLiteral("1366 x 740"), true);
  // At the panel's default width the pages scroll up and down only.
  for (int I = 0; I < Form->PageControl1->count(); ++I) {
    QWidget* Page = Form->PageControl1->widget(I);
    Form->PageControl1->setCurrentWidget(Page);
    Settle();
    for (QScrollArea* Area : Page->findChildren<QScrollArea*>()) {
      if (!Area->isVisible()) continue;
      EXPECT_EQ(Area->horizontalScrollBar()->maximum(), 0) << Page->objectName().toStdString();
    }
  }
  // The narrow status panels hold their widest texts whole: the frame rate at the highest limit
  // and the mouse constraints with every axis blocked.
  Form->SetStatusText(0, QStringLiteral("100000.0 FPS"));
  Form->SetStatusText(1, QStringLiteral("xyzg | s"));
  for (const QLabel* Panel : Form->StatusBar1->findChildren<QLabel*>())
    EXPECT_EQ(WhyCaptionCut(Panel).toStdString(), "") << Panel->text().toStdString();
  // The window's least size.
  Form->resize(1, 1);
  Settle();
  CheckAllPages(QStringLiteral("least %1 x %2").arg(Form->width()).arg(Form->height()), false);
  ReportFaults();
  // The controls that once went missing were looked at.
  for (const char* Name :
       {"AFVEdit4", "FFloatEdit1", "FFloatEdit2", "RotateFrame", "Position0001", "Scale0001",
        "Position0002", "AFVEdit3", "RotFr1", "AllEditPanel14", "FFEditP11", "UpDownP3"}) {
    EXPECT_TRUE(Checked.contains(QLatin1String(Name))) << Name;
  }
}

TEST_F(ControlRoomTest, EveryWindowTheMainWindowOpensShowsItsControls) {
  const struct {
    const char* Where;
    std::function<QWidget*()> Open;
  } Windows[] = {
      {"Options",
       [&] {
         Form->Options().Options2->trigger();
         return Form->findChild<QWidget*>(QStringLiteral("FormOptions1"));
       }},
      {"Smoothing groups",
       [&] {
         Form->MeshEditor().ToolButton129Click();
         return Form->findChild<QWidget*>(QStringLiteral("FormSmooth"));
       }},
      {"Recorder",
       [&] {
         Form->Recorder().Recorder1->trigger();
         return Form->findChild<QWidget*>(QStringLiteral("RecorderForm1"));
       }},
      {"Light schemes",
       [&] {
         Form->SelectionModes().Lightschemes1->trigger();
         return Form->findChild<QWidget*>(QStringLiteral("FLightScheme"));
       }},
      {"Folders",
       [&] {
         Form->Folders().ToolButton130->trigger();
         return Form->findChild<QWidget*>(QStringLiteral("FolderView"));
       }},
      {"Clone all faces",
       [&] {
         Form->MeshEditor().Form2->show();
         return static_cast<QWidget*>(Form->MeshEditor().Form2);
       }},
      {"Script editor",
       [&] {
         Form->ScriptEditor().PrimForm1->show();
         return static_cast<QWidget*>(Form->ScriptEditor().PrimForm1);
       }},
      {"Animation library",
       [&] {
         auto* Library = new TAnimLibForm(Form.get());
         Library->show();
         return static_cast<QWidget*>(Library);
       }},
      {"Colour picker",
       [&] {
         Form->ColourPicker().ColorDialog1->Form()->show();
         return static_cast<QWidget*>(Form->ColourPicker().ColorDialog1->Form());
       }},
      {"Edit frames",
       [&] {
         Form->findChild<QAction*>(QStringLiteral("FramesDemo1"))->trigger();
         return Form->findChild<QWidget*>(QStringLiteral("FramesDemo"));
       }},
      {"Input dialogs",
       [&] {
         Form->findChild<QAction*>(QStringLiteral("DialogsDemo1"))->trigger();
         return Form->findChild<QWidget*>(QStringLiteral("DialogsDemo"));
       }},
  };
  for (const auto& W : Windows) {
    QWidget* Window = W.Open();
    ASSERT_NE(Window, nullptr) << W.Where;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window)) << W.Where;
    CheckWindow(Window, QLatin1String(W.Where));
    Window->hide();
  }
  CheckModal(QStringLiteral("LightMap generator"),
             [&] { Form->LightSchemes().LightMaps1->trigger(); });
  CheckModal(QStringLiteral("Texture paths"), [&] { Form->MiscWindows().exturepaths1->trigger(); });
  CheckModal(QStringLiteral("About"), [&] { Form->MiscWindows().About1->trigger(); });
  CheckModal(QStringLiteral("Mesh renaming"),
             [&] { Form->findChild<QAction*>(QStringLiteral("ToolButton55"))->trigger(); });
  // Every kind of input dialog, as the demonstration window opens them.
  Form->findChild<QAction*>(QStringLiteral("DialogsDemo1"))->trigger();
  QWidget* Demo = Form->findChild<QWidget*>(QStringLiteral("DialogsDemo"));
  ASSERT_NE(Demo, nullptr);
  for (QPushButton* Open : Demo->findChildren<QPushButton*>())
    CheckModal("Input dialog " + Open->text(), [Open] { Open->click(); });
  Demo->hide();

  // The curve view at its smallest scale, fitting the window to the picture.
  TSplinePictureForm Curve(Form.get());
  TBnDrawDataA Bone;
  Bone.Name = "Bone1";
  for (TDrawDataA& Channel : Bone.Data) Channel = {0.f, 1.f, 0.5f, 2.f};
  Curve.Bones = {Bone};
  Curve.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Curve));
  Curve.CheckBox1->setChecked(true);
  Curve.ComboBox2->setCurrentIndex(0);
  CheckWindow(&Curve, QStringLiteral("Curve view"));

  ReportFaults();
  for (const char* Name : {"CheckBox3", "Button1", "ComboBox1", "ComboBox2"})
    EXPECT_TRUE(Checked.contains(QLatin1String(Name))) << Name;
}

// The real colour picker, looked at while it runs and then cancelled.
struct TPickerDialogs : SilentDialogs {
  int Asked = 0;
  QWindow* OpenedOver = nullptr;
  bool AskColour(TColorDialogAdv& Dialog) override {
    QTimer::singleShot(0, [this, &Dialog] {
      ++Asked;
      OpenedOver = Dialog.Form()->windowHandle()->transientParent();
      Dialog.Form()->reject();
    });
    return Dialog.Execute();
  }
};

using OpenOverTest = TShownMainWindowWith<TPickerDialogs>;

// A window opened from another stays over it, also over the options window, which stays on top.
TEST_F(OpenOverTest, DialogsOpenOverTheWindowTheyAreAskedFrom) {
  Form->Options().Options2->trigger();
  TFormOptions1* Options = Form->Options().FormOptions1;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Options));
  auto* Lines = Options->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
  ASSERT_NE(Lines, nullptr);
  ASSERT_TRUE(Lines->isVisible());
  ASSERT_FALSE(Lines->geometry().isEmpty());
  Lines->click();
  ASSERT_EQ(Dialogs.Asked, 1);
  EXPECT_EQ(Dialogs.OpenedOver, Options->windowHandle());
  // From the main window's menu: over the main window.
  Form->TextureSettings().extureGridColor1->trigger();
  ASSERT_EQ(Dialogs.Asked, 2);
  EXPECT_EQ(Dialogs.OpenedOver, Form->windowHandle());

  // An input dialog asked while the options window is active opens over it.
  Options->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Options));
  QWindow* Over = nullptr;
  QTimer::singleShot(0, [&] {
    if (QWidget* Asking = QApplication::activeModalWidget()) {
      Over = Asking->windowHandle()->transientParent();
      static_cast<QDialog*>(Asking)->reject();
    }
  });
  long double Value = 1;
  EXPECT_FALSE(InputQueryExtended(QStringLiteral("Size"), QStringLiteral("Enter a value:"), Value,
                                  0, 10, 1));
  EXPECT_EQ(Over, Options->windowHandle());
  // So does a message box that a command of the main window shows meanwhile.
  QWidget* Owner = nullptr;
  QTimer::singleShot(0, [&] {
    if (QWidget* Box = QApplication::activeModalWidget()) {
      Owner = Box->parentWidget();
      static_cast<QDialog*>(Box)->accept();
    }
  });
  TMessageBoxDialogs Boxes;
  Boxes.ShowMessage(Form.get(), QStringLiteral("Done."));
  EXPECT_EQ(Owner, Options);
}

}  // namespace
