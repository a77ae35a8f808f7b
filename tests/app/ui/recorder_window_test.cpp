// The viewport recorder in the main window: recording, pausing, stopping and cancelling into
// numbered files, and the picking tree shown by "soctr".

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/data_paths.h"
#include "app/ui/main_scene.h"
#include "app/ui/recorder_controller.h"
#include "app/ui/recorder_form.h"
#include "app/ui/viewport_objects.h"
#include "engine/render/scene_viewer.h"

namespace {

struct RecorderWindowTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {fixtures::Cube([](int) { return 1u; })};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
  }
  // Hands the characters to the form's key handler one by one, so the form must put the word
  // together across calls; keyboard focus plays no part.
  void Type(const char* Word) {
    for (const char* C = Word; *C != 0; ++C) Form->FormKeyPress(QChar(*C), Qt::NoModifier);
  }
  // Goes through the action instead of making the form directly, so the window's own wiring
  // creates and shows it.
  TRecorderForm1& OpenRecorder() {
    Child<QAction>("ShowRecorder1")->trigger();
    EXPECT_NE(Form->Recorder().RecorderForm1, nullptr);
    return *Form->Recorder().RecorderForm1;
  }
  // Feeds the recorder chosen times in seconds in place of a running clock, which keeps the frame
  // counts independent of the machine's speed.
  void Frames(std::initializer_list<double> Times) {
    for (double T : Times) {
      bool Changed = false;
      Form->Recorder().AviMainUpdate(T, Changed);
    }
  }
};

TEST_F(RecorderWindowTest, RecordPauseStopAndCancel) {
  QTemporaryDir Out;
  ASSERT_TRUE(Out.isValid());
  // A stored folder that is gone gives the user's folder.
  Form->FormStorage1.SetValue(QStringLiteral("RecorderFolder"), Out.filePath("gone"));
  // The Recorder1 action stays hidden until the recorder has been opened; the same check turns
  // true below.
  EXPECT_FALSE(Child<QAction>("Recorder1")->isVisible());
  TRecorderForm1& R = OpenRecorder();
  EXPECT_TRUE(R.isVisible());
  EXPECT_TRUE(Child<QAction>("Recorder1")->isVisible());
  EXPECT_EQ(R.Folder(), UserDataFolder());
  R.SetUpRecorder(Out.path());
  R.CheckBox4->setChecked(false);  // the default encoder, no question

  R.BitBtn1->click();
  ASSERT_TRUE(R.State.Recording);
  EXPECT_EQ(R.BitBtn1->text(), QStringLiteral("Pause"));
  EXPECT_TRUE(R.BitBtn2->isEnabled());
  EXPECT_FALSE(R.Button1->isEnabled());
  EXPECT_EQ(R.StatusText(), QStringLiteral("Frames: 0  Time: 0.000 sec."));
  // A frame lasts 0.04 seconds, as 3 frames make 0.120 below. The time 1.0 gives the first frame,
  // 1.02 is only 0.02 later and gives none, and 1.05 is 0.05 later and gives the second.
  Frames({1.0, 1.02, 1.05});
  EXPECT_EQ(R.State.FrameCount, 2);
  R.BitBtn1->click();  // pause
  EXPECT_TRUE(R.State.Paused);
  EXPECT_EQ(R.BitBtn1->text(), QStringLiteral("Record"));
  // Times that pass during a pause add no frames, however far apart they are.
  Frames({2.0, 3.0});
  EXPECT_EQ(R.State.FrameCount, 2);
  R.BitBtn1->click();  // resume
  // Almost three seconds lie between this time and the last recorded frame, but only one frame is
  // added: the gap left by the pause is not filled.
  Frames({4.0});
  EXPECT_EQ(R.State.FrameCount, 3);
  // The time shown is the length of the video, 3 × 0.04 = 0.120, and not the time that went by.
  EXPECT_EQ(R.StatusText(), QStringLiteral("Frames: 3  Time: 0.120 sec."));
  R.BitBtn2->click();
  EXPECT_FALSE(R.State.Recording);
  EXPECT_TRUE(R.Button1->isEnabled());
  EXPECT_FALSE(R.BitBtn3->isEnabled());
  EXPECT_EQ(R.StatusText(), QStringLiteral("File 'video.avi' saved."));
  EXPECT_GT(QFile(Out.filePath("video.avi")).size(), 0);

  // The next one takes the next free name; cancelling it leaves no file.
  R.BitBtn1->click();
  // One frame is enough to have the second file on disk, so the cancel below has something to
  // remove.
  Frames({10.0});
  ASSERT_TRUE(QFile::exists(Out.filePath("video[001].avi")));
  R.BitBtn3->click();
  EXPECT_EQ(R.StatusText(), QStringLiteral("File not saved."));
  EXPECT_FALSE(QFile::exists(Out.filePath("video[001].avi")));
  // Cancelling removes only its own file; the recording saved earlier stays.
  EXPECT_TRUE(QFile::exists(Out.filePath("video.avi")));
}

TEST_F(RecorderWindowTest, AFileThatCannotBeMadeLeavesTheWindowIdleAndTheReasonInTheLog) {
  QTemporaryDir Out;
  ASSERT_TRUE(Out.isValid());
  const QString LogFile = Out.filePath("log.txt");
  // The log has to be open before the recording is tried, since the reason for the failure is
  // looked for there.
  Form->Log.Open(LogFile);
  ASSERT_TRUE(Form->Log.LogEnabled());
  TRecorderForm1& R = OpenRecorder();
  R.CheckBox4->setChecked(false);
  // A folder nobody may write into, not even the superuser.
  R.SetUpRecorder(QStringLiteral("/proc"));
  R.BitBtn1->click();
  EXPECT_FALSE(R.State.Recording);
  // The buttons must be back in their idle state, with Record offered and stop and cancel
  // disabled, as if nothing had been started.
  EXPECT_EQ(R.BitBtn1->text(), QStringLiteral("Record"));
  EXPECT_FALSE(R.BitBtn2->isEnabled());
  EXPECT_FALSE(R.BitBtn3->isEnabled());
  EXPECT_TRUE(R.Button1->isEnabled());
  EXPECT_FALSE(QFile::exists("/proc/video.avi"));
  // Closed before it is read, so that the whole text is in the file.
  Form->Log.Close();
  QFile Log(LogFile);
  ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
  const QByteArray Text = Log.readAll();
  // The match ends at the colon, because the reason that follows it is not fixed.
  EXPECT_TRUE(Text.contains("Recorder: /proc/video.avi: cannot set up the file: "))
      << Text.toStdString();
}

// Pixels of the viewer near the colour.
int CountPixels(const QImage& Image, QRgb Color) {
  int N = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QRgb P = Image.pixel(X, Y);
      // Each channel may differ by up to 11, which absorbs small shading and rounding differences:
      // for 204 the values 193 to 215 count, for 0 the values 0 to 11.
      if (std::abs(qRed(P) - qRed(Color)) < 12 && std::abs(qGreen(P) - qGreen(Color)) < 12 &&
          std::abs(qBlue(P) - qBlue(Color)) < 12)
        ++N;
    }
  return N;
}

TEST_F(RecorderWindowTest, TypedWordsShowAndHideThePickingTree) {
  // The rebuild is requested and the timer's handler called by hand, so the scene is complete
  // before the first snapshot without waiting for the timer.
  Form->Loop.Collect(TChange::RebuildAll);
  Form->Loop.Timer1Timer();
  TGLSceneViewer& V = *Form->Scene3D->Viewer;
  const QRgb RootRed = qRgb(204, 0, 0);
  // The view may already hold some pixels of this red, so the later counts are compared with this
  // one and not with zero.
  const int Before = CountPixels(V.Snapshot(), RootRed);
  Type("soctr");
  EXPECT_TRUE(Form->Scene3D->OctreeRenderer->Visible);
  const QImage Shown = V.Snapshot();
  EXPECT_GT(CountPixels(Shown, RootRed), Before + 20);
  // The cube's twelve triangles sit in leaves of up to four: some leaf colour shows.
  const int Leaves = CountPixels(Shown, qRgb(204, 204, 204)) + CountPixels(Shown, qRgb(0, 0, 204)) +
                     CountPixels(Shown, qRgb(0, 204, 0)) + CountPixels(Shown, qRgb(0, 204, 204));
  EXPECT_GT(Leaves, 20);
  Type("hoctr");
  EXPECT_FALSE(Form->Scene3D->OctreeRenderer->Visible);
  // Up to 5 extra pixels are tolerated, well below the more than 20 that the shown tree had to
  // add.
  EXPECT_LE(CountPixels(V.Snapshot(), RootRed), Before + 5);
}

}  // namespace
