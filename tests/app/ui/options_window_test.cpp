// The options window over the shown main window: a change applies at once, is written into the
// settings and survives a restart; filling the controls changes nothing.

#include "app/ui/options_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "../../main_window_fixture.h"
#include "app/options_tags.h"
#include "app/stored_values.h"
#include "app/ui/main_scene.h"
#include "app/ui/options_controller.h"
#include "app/ui/viewport_manager.h"
#include "common/ui/color_pick.h"
#include "common/ui/colour_picker_window.h"

namespace {

// The colour picker answers with Picked (a Windows colour) when one is set, else cancels.
struct TPickingDialogs : SilentDialogs {
  int32_t Picked = -1;
  bool AskColour(TColorDialogAdv& Dialog) override {
    if (Picked < 0) return false;
    Dialog.SetColor(static_cast<uint32_t>(Picked));
    return true;
  }
};

struct OptionsWindow : TShownMainWindowWith<TPickingDialogs> {
  TFormOptions1* Open() {
    Form->Options().Options2->trigger();
    TFormOptions1* W = Form->Options().FormOptions1;
    EXPECT_NE(W, nullptr);
    EXPECT_TRUE(W->isVisible());
    return W;
  }
  // A control of the options window (the main window has controls of the same names).
  template <class T>
  T* In(const char* Name) const {
    T* Found = Form->Options().FormOptions1->findChild<T*>(QLatin1String(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
  }
  // The settings file as the next start reads it.
  TFormStorage Reread() const {
    TFormStorage S(Form->FormStorage1.FileName());
    DeclareStoredValues(S);
    S.Load();
    return S;
  }
  int32_t Stored(const TFormStorage& S, const char* Key) const {
    return S.StoredValue(QString::fromLatin1(Key)).toInt();
  }
  // The colour in the middle of a button's swatch.
  QColor Swatch(const char* Name) const {
    const auto* B = In<QPushButton>(Name);
    const QImage Icon = B->icon().pixmap(B->iconSize()).toImage();
    return Icon.isNull() ? QColor() : Icon.pixelColor(Icon.width() / 2, Icon.height() / 2);
  }
};

TEST_F(OptionsWindow, ChangesApplyAtOnceAndARestartKeepsThem) {
  TFormOptions1* W = Open();
  // Right after showing: no second of deaf controls.
  In<QSpinBox>("Edit9")->setValue(45);
  EXPECT_EQ(Form->Settings.CollidersTrancparency, 45);
  auto* Fps = In<QDoubleSpinBox>("RxCalcEdit2");
  EXPECT_EQ(Fps->minimum(), 60);
  Fps->setValue(75);
  EXPECT_DOUBLE_EQ(Form->Loop.FrameClock.MinDeltaTime(), 1.0 / 75);
  In<QComboBox>("ComboBox1")->setCurrentIndex(2);  // "Y Z"
  EXPECT_EQ(Form->Scene3D->GetGridAxis(), 2);
  auto* Rotate = In<QPushButton>("BitBtn12");
  for (int32_t Expected : {1, 2, 3, 0}) {
    Rotate->click();
    EXPECT_EQ(Stored(Form->FormStorage1, "BackImageUpAxis0"), Expected);
  }
  Rotate->click();
  // Switching pages keeps the controls live.
  W->PageControl1->setCurrentIndex(1);
  W->PageControl1->setCurrentIndex(0);
  In<QSpinBox>("Edit1")->setValue(33);
  EXPECT_EQ(Form->Scene3D->GridScale, 33);

  // Closing by the close box writes the file; "Close" only hides.
  W->move(120, 90);
  W->close();
  const TFormStorage Next = Reread();
  EXPECT_EQ(Stored(Next, "CollidersTrancparency"), 45);
  EXPECT_EQ(Next.StoredValue("MaxFPSValue1").toDouble(), 75);
  EXPECT_EQ(Stored(Next, "GridAxis"), 2);
  EXPECT_EQ(Stored(Next, "GridScale"), 33);
  EXPECT_EQ(Stored(Next, "BackImageUpAxis0"), 1);
  EXPECT_EQ(Stored(Next, "OptionsPanelLeft"), W->x());

  Form->Options().Options2->trigger();
  ASSERT_TRUE(W->isVisible());
  W->Button1->click();
  EXPECT_FALSE(W->isVisible());
}

TEST_F(OptionsWindow, FillingTheControlsChangesNoSetting) {
  TFormOptions1* W = Open();
  Form->Settings.GridScale = 7;
  Form->Settings.CollidersTrancparency = 12;
  Form->Options().FillOptionsControls();
  EXPECT_EQ(In<QSpinBox>("Edit1")->value(), 7);
  EXPECT_EQ(Form->Scene3D->GridScale, 10);
  EXPECT_EQ(Stored(Form->FormStorage1, "GridScale"), 10);
  EXPECT_EQ(Stored(Form->FormStorage1, "CollidersTrancparency"), 30);
  W->hide();
}

TEST_F(OptionsWindow, AntiAliasingMakesTheViewersAgainWithSceneAndCamera) {
  Open();
  TMainScene& S = *Form->Scene3D;
  TGLSceneViewer* Before = S.Viewer;
  TGLSceneBuffer* Buffer = &Before->Buffer;
  TGLCamera* Camera = Before->Camera();
  auto* Combo = In<QComboBox>("ComboBox2");
  ASSERT_EQ(Combo->count(), 13);
  EXPECT_EQ(Combo->itemText(12), "csa16xHQ");
  Combo->setCurrentIndex(aa4x);
  EXPECT_NE(S.Viewer, Before);
  EXPECT_EQ(S.Viewer, S.A4View->Viewers[0]);
  EXPECT_EQ(S.Viewer->Samples(), 4);
  EXPECT_EQ(&S.Viewer->Buffer, Buffer);
  EXPECT_EQ(S.Viewer->Camera(), Camera);
  EXPECT_EQ(S.Viewer->Buffer.AntiAliasing, aa4x);
  EXPECT_TRUE(S.Viewer->isVisible());
  // The new viewer draws the scene.
  S.Viewer->update();
  const uint64_t Frames = Buffer->FrameCount();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Buffer->FrameCount() > Frames; }, 30000));
  EXPECT_EQ(Stored(Form->FormStorage1, "AntiAliasing1"), aa4x);
  // Axis views made later get the same surface.
  S.ToggleFourViews(true);
  for (size_t V = 1; V < 4; ++V) {
    ASSERT_NE(S.A4View->Viewers[V], nullptr);
    EXPECT_EQ(S.A4View->Viewers[V]->Samples(), 4) << V;
  }
  // The same sample count keeps the viewer.
  TGLSceneViewer* Kept = S.Viewer;
  Combo->setCurrentIndex(aa4xHQ);
  EXPECT_EQ(S.Viewer, Kept);
}

TEST_F(OptionsWindow, CollidersTransparencyCommandStoresTheLevel) {
  QTimer::singleShot(0, [] {
    if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      if (auto* Spin = D->findChild<QSpinBox*>()) Spin->setValue(45);
      D->accept();
    }
  });
  Form->Options().Colliderstransparency1->trigger();
  EXPECT_EQ(Form->Settings.CollidersTrancparency, 45);
  EXPECT_EQ(Stored(Reread(), "CollidersTrancparency"), 45);
}

TEST_F(OptionsWindow, ColourButtonsShowTheirColoursAndHintsTellTheDefaults) {
  TShellSettings& S = Form->Settings;
  S.TxLinesColor = 0x3080C0;  // as a menu command leaves it before the window opens
  Open();
  const struct {
    const char* Button;
    int32_t Colour;
  } Buttons[] = {{"BitBtn1", S.EditorLinesColor},       {"BitBtn2", S.EditorSelPointsColor},
                 {"BitBtn3", S.EditorDeSelPointsColor}, {"BitBtn4", S.TXGridColor},
                 {"BitBtn5", S.TxRamkaColor},           {"BitBtn6", S.TxLinesColor},
                 {"BitBtn7", S.TxPointsSelColor},       {"BitBtn8", S.TxPointsDeSelColor},
                 {"BitBtn15", S.BackGroundColor},       {"BitBtn16", S.SplineLineColor}};
  for (const auto& B : Buttons) EXPECT_EQ(Swatch(B.Button), QColorOfWindows(B.Colour)) << B.Button;
  // A picked colour shows at once; a cancelled pick leaves the swatch.
  auto* Lines = In<QPushButton>("BitBtn1");
  ASSERT_TRUE(Lines->isVisible());
  ASSERT_FALSE(Lines->geometry().isEmpty());
  Dialogs.Picked = 0x00FF00;
  Lines->click();
  EXPECT_EQ(Swatch("BitBtn1"), QColor(0, 255, 0));
  Dialogs.Picked = -1;
  Lines->click();
  EXPECT_EQ(Swatch("BitBtn1"), QColor(0, 255, 0));

  EXPECT_EQ(In<QSpinBox>("Edit1")->toolTip(), "Default: 10");
  EXPECT_EQ(In<QPushButton>("BitBtn2")->toolTip(), "Default: Red");
  EXPECT_EQ(In<QPushButton>("BitBtn15")->toolTip(), "Default: #CCDDFF");
  EXPECT_EQ(In<QComboBox>("ComboBox2")->toolTip(), "Default: aaDefault");
  EXPECT_EQ(In<QCheckBox>("CheckBox7")->toolTip(), "Default: unchecked");
}

TEST_F(OptionsWindow, PlacementIsStoredAtShutDownAfterEsc) {
  TFormOptions1* W = Open();
  W->move(140, 75);
  ASSERT_TRUE(QTest::qWaitFor([W] { return W->pos() == QPoint(140, 75); }));
  W->CheckBox3->setChecked(false);
  QTest::keyClick(W, Qt::Key_Escape);
  ASSERT_FALSE(W->isVisible());
  const QRect Placed = W->geometry();
  const QString File = Form->FormStorage1.FileName();
  Form.reset();
  TFormStorage Next(File);
  DeclareStoredValues(Next);
  Next.Load();
  EXPECT_EQ(Stored(Next, "OptionsPanelLeft"), Placed.left());
  EXPECT_EQ(Stored(Next, "OptionsPanelTop"), Placed.top());
  EXPECT_EQ(Stored(Next, "OptionsPanelWidth"), Placed.width());
  EXPECT_EQ(Stored(Next, "OptionsPanelHeight"), Placed.height());
  EXPECT_EQ(Stored(Next, "OptionsPanelStayOnTop"), 0);
}

}  // namespace
