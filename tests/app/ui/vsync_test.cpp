// Vertical sync: the stored "Refresh synchronization" mark reaches the viewers and the surface of
// the window that shows their pictures when the window is first shown, and survives a restart.

#include <gtest/gtest.h>

#include <QAction>
#include <QSurfaceFormat>
#include <QTest>
#include <QWindow>

#include "../../main_window_fixture.h"
#include "app/ui/main_scene.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/viewport_manager.h"
#include "engine/render/scene_viewer.h"

namespace {

// The window shown with the mark as a stored setting leaves it (set between making and showing).
struct VSyncStart : TShownMainWindow, ::testing::WithParamInterface<bool> {
  void PrepareWindow() override {
    Form->ViewMenu().Refreshsynchronization1->setChecked(GetParam());
  }
};

// The swap interval each viewer and the window's surface were made with; -2 for none made.
void ExpectSwapInterval(const TForm1& Form, int Interval) {
  ASSERT_NE(Form.windowHandle(), nullptr);
  EXPECT_EQ(Form.windowHandle()->requestedFormat().swapInterval(), Interval);
  for (const TGLSceneViewer* V : Form.Scene3D->A4View->Viewers) {
    if (V == nullptr) continue;
    EXPECT_EQ(V->format().swapInterval(), Interval) << V->Tag;
    EXPECT_EQ(V->Buffer.VSync, Interval == 1 ? vsmSync : vsmNoSync) << V->Tag;
  }
}

TEST_P(VSyncStart, TheMarkReadAtStartReachesTheSurfaces) {
  // The start reads the mark the other way round: unmarked waits for the vertical retrace.
  const int Interval = GetParam() ? 0 : 1;
  ExpectSwapInterval(*Form, Interval);
  // Axis views made later take it as well.
  Form->Scene3D->ToggleFourViews(true);
  ExpectSwapInterval(*Form, Interval);
  // Whatever the start, the process default is left as it was.
  EXPECT_EQ(QSurfaceFormat::defaultFormat().swapInterval(), 1);
}

INSTANTIATE_TEST_SUITE_P(Marks, VSyncStart, ::testing::Bool());

struct VSyncChange : TShownMainWindow {};

TEST_F(VSyncChange, AChangeWhileShownTakesEffectAtTheNextStart) {
  // The menu item (hidden in the menu) switches the buffers at once and the surface's request.
  ASSERT_FALSE(Form->ViewMenu().Refreshsynchronization1->isChecked());
  Form->ViewMenu().Refreshsynchronization1->trigger();
  EXPECT_EQ(Form->Scene3D->Viewer->Buffer.VSync, vsmSync);
  EXPECT_EQ(Form->windowHandle()->requestedFormat().swapInterval(), 1);

  Form.reset();
  Form = std::make_unique<TForm1>(nullptr, TShellStart{{}, &Dialogs});
  EXPECT_TRUE(Form->ViewMenu().Refreshsynchronization1->isChecked());
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  ExpectSwapInterval(*Form, 0);
}

}  // namespace
