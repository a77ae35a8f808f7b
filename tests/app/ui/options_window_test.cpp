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
#include "app/ui/viewport_manager.h"

namespace {

struct OptionsWindow : TShownMainWindowWith<SilentDialogs> {
  TFormOptions1* Open() {
    Form->Options2->trigger();
    TFormOptions1* W = Form->FormOptions1;
    EXPECT_NE(W, nullptr);
    EXPECT_TRUE(W->isVisible());
    return W;
  }
  // A control of the options window (the main window has controls of the same names).
  template <class T>
  T* In(const char* Name) const {
    T* Found = Form->FormOptions1->findChild<T*>(QLatin1String(Name));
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

  Form->Options2->trigger();
  ASSERT_TRUE(W->isVisible());
  W->Button1->click();
  EXPECT_FALSE(W->isVisible());
}

TEST_F(OptionsWindow, FillingTheControlsChangesNoSetting) {
  TFormOptions1* W = Open();
  Form->Settings.GridScale = 7;
  Form->Settings.CollidersTrancparency = 12;
  Form->FillOptionsControls();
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return Buffer->FrameCount() > Frames; }, 3000));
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
  Form->Colliderstransparency1->trigger();
  EXPECT_EQ(Form->Settings.CollidersTrancparency, 45);
  EXPECT_EQ(Stored(Reread(), "CollidersTrancparency"), 45);
}

}  // namespace
