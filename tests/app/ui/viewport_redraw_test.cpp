// Commands run from the model page and the menus change the picture in the viewport by
// themselves: the next frame shows the change while the mouse rests, away from the viewport or
// not.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "common/ui/calc_edit.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/model_lists.h"
#include "model/document.h"

namespace {

// The pixels of two pictures of one size that differ by more than a small tolerance.
int DifferentPixels(const QImage& A, const QImage& B) {
  if (A.size() != B.size()) return A.width() * A.height() + B.width() * B.height();
  int Count = 0;
  for (int Y = 0; Y < A.height(); ++Y) {
    for (int X = 0; X < A.width(); ++X) {
      const QRgb P = A.pixel(X, Y), Q = B.pixel(X, Y);
      Count += std::abs(qRed(P) - qRed(Q)) > 24 || std::abs(qGreen(P) - qGreen(Q)) > 24 ||
               std::abs(qBlue(P) - qBlue(Q)) > 24;
    }
  }
  return Count;
}

struct TRedrawCase {
  const char* Name;
  // Brings the model page to where the command applies.
  std::function<void(TForm1&)> Prepare;
  // The command, as the user gives it on the model page.
  std::function<void(TForm1&)> Run;
};

void PrintTo(const TRedrawCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

// Answers the three-value dialog with OK and a fixed place, as a user who types it.
struct TTypedPositions : SilentDialogs {
  // The camera's new place, clear of the cube and seeing it from another side.
  TAffineVector Position{-4, 2, 5};
  bool AskThreeValues(QWidget*, const QString&, const QString&, TAffineVector& Values, float,
                      float) override {
    Values = Position;
    return true;
  }
};

struct ViewportRedrawTest : TShownMainWindowWith<TTypedPositions>,
                            ::testing::WithParamInterface<TRedrawCase> {
  TGLSceneViewer* Viewer = nullptr;
  // The picture of the last frame the viewer drew by itself, read back as it was drawn.
  QImage Drawn;

  void MakeModel(TDocument& D) override {
    D.MeshA1 = {fixtures::Cube([](int) { return 0u; })};
    D.MeshCur = 0;
    D.FaceCur = 0;
  }
  void SetUp() override {
    TShownMainWindowWith::SetUp();
    if (HasFatalFailure()) return;
    Form->resize(1000, 700);
    TMainScene& S = *Form->Scene3D;
    Viewer = S.Viewer;
    S.DCCameraTarget->SetPosition(0, 0, 0);
    S.GLCamera1->SetPosition(2, 3, 6);
    // Only the model draws.
    S.SetGridVisible(false);
    S.SetGridAxisVisible(false);
    S.CameraTargetAxes->Visible = false;
    auto Before = Viewer->Buffer.OnAfterRender;
    Viewer->Buffer.OnAfterRender = [this, Before](TGLSceneBuffer& B, TGLRenderContextInfo& R) {
      if (Before) Before(B, R);
      QImage Shot(B.Width(), B.Height(), QImage::Format_RGBA8888);
      QOpenGLContext::currentContext()->functions()->glReadPixels(
          0, 0, B.Width(), B.Height(), GL_RGBA, GL_UNSIGNED_BYTE, Shot.bits());
      Drawn = Shot.mirrored().convertToFormat(QImage::Format_RGB888);
    };
  }
  void TearDown() override {
    if (Viewer != nullptr) Viewer->Buffer.OnAfterRender = nullptr;
    TShownMainWindowWith::TearDown();
  }
};

// Selects point 7, the corner (1, 1, 1), and shows it in the point editor.
void ShowPointSeven(TForm1& F) {
  F.Doc->MeshA1[0].Points[7].Selected = 1;
  F.MeshEditor().UpdatePoints();
  F.MeshEditor().MeshLists->Points.SetItemIndex(7);
  F.MeshEditor().ListView1Click2();
}

// X typed anew in the point editor: the point goes from (1, 1, 1) to (2.5, 1, 1).
void TypeXIntoThePointEditor(TForm1& F) {
  QLineEdit* X = F.findChild<TAFVEdit*>(QStringLiteral("AFVEdit4"))->Edits[0];
  X->setFocus();
  X->selectAll();
  QTest::keyClicks(X, QStringLiteral("2.5"));
}

const TRedrawCase RedrawCases[] = {
    {"SelectAllTrianglesShowsTheirLines", [](TForm1& F) { F.MeshEditor().CheckListBox1Click(); },
     [](TForm1& F) { F.findChild<QAction*>(QStringLiteral("ToolButton22"))->trigger(); }},
    {"DeletingTheOnlyMeshTakesItAway", [](TForm1&) {},
     [](TForm1& F) { F.findChild<QAction*>(QStringLiteral("ToolButton54"))->trigger(); }},
    {"ThePointEditorMovesTheSelectedPoint", ShowPointSeven, TypeXIntoThePointEditor},
    {"UndoTakesThePointEditorsEditBack",
     [](TForm1& F) {
       ShowPointSeven(F);
       TypeXIntoThePointEditor(F);
     },
     [](TForm1& F) { F.MeshEditor().Undo1->trigger(); }},
    {"SetCameraPositionShowsTheNewView", [](TForm1&) {},
     [](TForm1& F) { F.findChild<QAction*>(QStringLiteral("Setcameraposition1"))->trigger(); }},
};

TEST_P(ViewportRedrawTest, TheNextFrameShowsTheCommandWithoutTheMouse) {
  const TRedrawCase& Case = GetParam();
  Case.Prepare(*Form);
  // Past the activity window: the window idles as it does while the user reads the page.
  const auto Idle = [this] {
    return Form->Loop.Pending() == TChanges() && !Form->Loop.FrameClock.Enabled();
  };
  ASSERT_TRUE(QTest::qWaitFor(Idle, 20000));
  const QImage Before = Viewer->Snapshot();
  Drawn = QImage();

  Case.Run(*Form);
  // No mouse event anywhere; the frames drawn meanwhile are the viewer's own, until the window
  // idles again. The checks below tell what is missing when that does not come.
  static_cast<void>(QTest::qWaitFor(
      [&] { return !Drawn.isNull() && DifferentPixels(Before, Drawn) > 200 && Idle(); }, 20000));
  const QImage Shown = Drawn;
  const QImage Expected = Viewer->Snapshot();

  const int Change = DifferentPixels(Before, Expected);
  ASSERT_GT(Change, 200) << "the command changes the picture";
  ASSERT_FALSE(Shown.isNull()) << "no frame drawn after the command (" << Change
                               << " pixels changed)";
  const int Stale = DifferentPixels(Shown, Expected);
  EXPECT_LT(Stale, 20) << Change << " pixels changed, the drawn frame misses " << Stale;
  std::printf("[ %s ] %d pixels changed, the drawn frame misses %d\n", Case.Name, Change, Stale);
}

INSTANTIATE_TEST_SUITE_P(ModelPageCommands, ViewportRedrawTest, ::testing::ValuesIn(RedrawCases),
                         [](const ::testing::TestParamInfo<TRedrawCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
