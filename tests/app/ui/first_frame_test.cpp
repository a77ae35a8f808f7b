// A model opened, from the command line or with the Open command, is drawn without any input:
// no mouse over the viewport, no key. Its display is built and uploaded once; the frames that
// follow while the deferred work is done and the clocks fall idle draw the same buffers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>
#include <vector>

#include "../../main_window_fixture.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "engine/render/mesh_scene_objects.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/display_copies.h"
#include "model/document.h"

namespace {

// A plane of 4 x 4 quads with texture coordinates.
QByteArray PlaneObj() {
  QByteArray Text;
  for (int Y = 0; Y <= 4; ++Y)
    for (int X = 0; X <= 4; ++X) {
      Text += "v " + QByteArray::number(X) + " 0 " + QByteArray::number(Y) + "\n";
      Text += "vt " + QByteArray::number(X / 4.0) + " " + QByteArray::number(Y / 4.0) + "\n";
    }
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) {
      const int A = Y * 5 + X + 1, B = A + 1, C = A + 6, D = A + 5;
      const std::array<std::array<int, 3>, 2> Tris{{{A, B, C}, {A, C, D}}};
      for (const auto& Tri : Tris) {
        Text += "f";
        for (int K = 0; K < 3; ++K)
          Text += " " + QByteArray::number(Tri[K]) + "/" + QByteArray::number(Tri[K]);
        Text += "\n";
      }
    }
  return Text;
}

// What one drawn frame of the main viewer showed of the current display.
struct TFrame {
  int32_t Vertices = 0;
  // Builds of the display mark its structure changed.
  uint64_t Builds = 0;
  uint64_t Uploads = 0;
};

struct TFirstFrameCase {
  const char* Name;
  bool FromCommandLine;
};

void PrintTo(const TFirstFrameCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

struct FirstFrameTest : ::testing::TestWithParam<TFirstFrameCase> {
  QTemporaryDir Home, Launch;
  QString Saved = QDir::currentPath();
  SilentDialogs Dialogs;
  std::unique_ptr<TForm1> Form;
  QString File;
  std::vector<TFrame> Frames;

  void SetUp() override {
    qputenv("VEXMO3D_HOME", Home.path().toLocal8Bit());
    QDir::setCurrent(Launch.path());
    File = Launch.filePath(QStringLiteral("plane.obj"));
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(PlaneObj());
    Out.close();
    QStringList Arguments;
    if (GetParam().FromCommandLine) Arguments << File;
    Form = std::make_unique<TForm1>(nullptr, TShellStart{Arguments, &Dialogs});
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->Scene3D->Viewer->Buffer.OnAfterRender = [this](TGLSceneBuffer&, TGLRenderContextInfo&) {
      TFrame F;
      auto* Current = dynamic_cast<TGLSceneFreeForm*>(Form->MeshEditor().DisplayCopies->Current);
      if (Current == nullptr) return;
      F.Uploads = Current->UploadCount();
      F.Builds = Current->StructureChangedCount();
      if (!Current->MeshObjects.Empty()) {
        F.Vertices = Current->MeshObjects[0]->Vertices.Count();
      }
      Frames.push_back(F);
    };
  }
  void TearDown() override {
    if (Form) Form->Scene3D->Viewer->Buffer.OnAfterRender = nullptr;
    Form.reset();
    QDir::setCurrent(Saved);
    qunsetenv("VEXMO3D_HOME");
  }
  bool PlaneDrawn() const {
    for (const TFrame& F : Frames)
      if (F.Vertices == 25) return true;
    return false;
  }
};

TEST_P(FirstFrameTest, TheOpenedModelIsDrawnWithoutInputAndUploadedOnce) {
  if (!GetParam().FromCommandLine) {
    ASSERT_TRUE(Form->FileCommands().OpenFileCommand(File, false, QString(), false));
  }
  ASSERT_TRUE(QTest::qWaitFor([this] { return PlaneDrawn(); }, 30000));
  ASSERT_EQ(Form->Doc->MeshA1.size(), 1u);
  // The deferred rows are served, the activity window passes and the clocks fall idle; a frame
  // drawn after that shows the same display.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return Form->Loop.Pending() == TChanges() && !Form->Loop.FrameClock.Enabled(); },
      20000));
  Form->Scene3D->Viewer->repaint();
  const TFrame* First = nullptr;
  for (const TFrame& F : Frames) {
    if (F.Vertices != 25) continue;
    if (First == nullptr) First = &F;
    EXPECT_EQ(F.Builds, First->Builds) << "the display was built again";
    EXPECT_EQ(F.Uploads, First->Uploads) << "the display was uploaded again";
  }
  EXPECT_EQ(Frames.back().Vertices, 25);
  EXPECT_TRUE(Form->Loop.Pending() == TChanges());
}

const TFirstFrameCase FirstFrameCases[] = {{"CommandLine", true}, {"OpenCommand", false}};
INSTANTIATE_TEST_SUITE_P(Opens, FirstFrameTest, ::testing::ValuesIn(FirstFrameCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
