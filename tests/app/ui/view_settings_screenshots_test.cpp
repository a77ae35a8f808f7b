// The view settings commands and the screenshots in the shown window: values reach the displays
// and the settings file, a cancelled dialog changes nothing, screenshots never replace a file,
// the model picture is taken, kept with the model and cleared.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include "../../common/ui/dialog_test_support.h"
#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "../../stepped_time.h"
#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/screenshots_controller.h"
#include "app/ui/viewport_manager.h"
#include "common/form_storage_helpers.h"
#include "common/keyboard_helpers.h"
#include "common/ui/color_pick.h"
#include "engine/render/scene_viewer.h"
#include "model/point_markers.h"

namespace {

struct ViewSettingsTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {fixtures::Cube([](int) { return 0u; })};
    Doc.MeshCur = 0;
  }
  // The colour handler and the marker colours live outside the window and would carry over into
  // the next test, so both go back to their defaults before the base takes the window down.
  void TearDown() override {
    SetPickColorHandler(nullptr);
    PointMarkerColors = {};
    TShownMainWindow::TearDown();
  }
  // Reads the window's settings file through a second storage object, so the answer comes from the
  // disk and not from values the window holds in memory. The key is declared before loading so
  // that the storage knows to pick it up.
  QString OnDisk(const char* Key) {
    TFormStorage Stored(Form->FormStorage1.FileName());
    Stored.Declare(QLatin1String(Key));
    Stored.Load();
    return Stored.StoredValue(QLatin1String(Key));
  }
  // Runs the item with Text typed into the dialog's number box, then OK (or Esc).
  void Answer(const char* Item, const QString& Text, bool Ok = true) {
    // The reply is set up before the action is triggered, since the action opens the dialog and
    // waits in it. Text and Ok are captured by value because the reply runs later.
    WhenDialogOpens<QDialog>([Text, Ok](QDialog& D) {
      // An integer box, or the calculator edit of a float.
      QWidget* Box = D.findChild<QAbstractSpinBox*>();
      if (Box == nullptr) Box = D.findChild<QLineEdit*>();
      if (Box == nullptr) {
        ADD_FAILURE() << "no number box";
      } else {
        // Only one of the two casts fits the box that was found. Selecting the old number makes
        // the keys replace it instead of adding digits to it.
        if (auto* Spin = qobject_cast<QAbstractSpinBox*>(Box)) Spin->selectAll();
        if (auto* Line = qobject_cast<QLineEdit*>(Box)) Line->selectAll();
        QTest::keyClicks(Box, Text);
      }
      if (Ok)
        ClickOk(D);
      else
        PressEsc(D);
    });
    Child<QAction>(Item)->trigger();
  }
};

TEST_F(ViewSettingsTest, ValueCommandsApplyAndStoreOrCancel) {
  TMainScene& S = *Form->Scene3D;
  Answer("SetMaxFPS1", "60");
  // The setting is a rate, the clock keeps the shortest time between frames: 60 becomes 1/60,
  // about 0.0167 seconds. The file keeps the rate as typed.
  EXPECT_DOUBLE_EQ(Form->Loop.FrameClock.MinDeltaTime(), 1.0 / 60);
  EXPECT_EQ(OnDisk("MaxFPSValue1"), "60");

  Answer("FocalLength1", "35");
  EXPECT_FLOAT_EQ(S.GLCamera1->FocalLength, 35);
  EXPECT_EQ(OnDisk("CamFocalLength"), "35");
  // Zero and negative lengths would leave nothing to draw: refused, nothing stored.
  for (const char* Bad : {"0", "-5"}) {
    // The earlier 35 must survive in both the camera and the file, and the status line gives the
    // reason for the refusal.
    Answer("FocalLength1", Bad);
    EXPECT_FLOAT_EQ(S.GLCamera1->FocalLength, 35) << Bad;
    EXPECT_EQ(OnDisk("CamFocalLength"), "35") << Bad;
    EXPECT_EQ(Form->StatusText(3), "The focal length must be greater than 0.") << Bad;
  }

  Answer("Pointssize1", "9");
  EXPECT_FLOAT_EQ(Form->MeshEditor().GLPoints01->Size, 9);
  EXPECT_EQ(OnDisk("EditorPointsSize"), "9");
  // Closed with Esc after typing 3, so the 9 applied and stored before must remain.
  Answer("Pointssize1", "3", false);
  EXPECT_FLOAT_EQ(Form->MeshEditor().GLPoints01->Size, 9);
  EXPECT_EQ(OnDisk("EditorPointsSize"), "9");

  // A value with more digits than six is stored by text that reads back to the same float.
  Answer("FocalLength1", "35.123457");
  // Neighbouring floats near 35 are about 0.0000038 apart, so seven digits, 35.12346, still lead
  // back to the value set by typing 35.123457. Six digits, 35.1235, would give another float.
  EXPECT_EQ(OnDisk("CamFocalLength").toStdString(), "35.12346");
  EXPECT_EQ(OnDisk("CamFocalLength").toFloat(), S.GLCamera1->FocalLength);

  Answer("exturelinessize1", "4");
  EXPECT_FLOAT_EQ(S.TextureTrigLines->LineWidth, 4);
  Answer("Lightsourcesize1", "2");
  EXPECT_FLOAT_EQ(S.LigthSourceSize, 2);
  EXPECT_EQ(OnDisk("LigthSourceSize"), "2");
}

TEST_F(ViewSettingsTest, WheelOverBendStepsOncePerFiftyMilliseconds) {
  auto* Bend = Child<QDoubleSpinBox>("RxCalcEdit2");
  ASSERT_NE(Bend, nullptr);
  // The test moves the clock itself by changing this variable, so the result doesn't depend on how
  // fast the machine runs.
  uint32_t Now = 5000;
  const TSteppedTime Time(&Now);
  UseWheelTime(&Time);
  const auto Notch = [Bend](Qt::KeyboardModifiers Keys) {
    // An angle of 120 is one notch of an ordinary wheel in Qt. The event is delivered directly, so
    // the value can be read as soon as this returns.
    QWheelEvent E(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Keys,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(Bend, &E);
  };
  // The first notch, at 5000, gives 2. The second comes 30 ms later, at 5030, within the fifty
  // milliseconds, and is ignored. The third, at 5130, counts again, and with Shift it adds 10,
  // giving 12.
  const struct {
    uint32_t Advance;
    Qt::KeyboardModifiers Keys;
    double Value;
  } Steps[] = {{0, Qt::NoModifier, 2}, {30, Qt::NoModifier, 2}, {100, Qt::ShiftModifier, 12}};
  for (const auto& S : Steps) {
    Now += S.Advance;
    Notch(S.Keys);
    EXPECT_DOUBLE_EQ(Bend->value(), S.Value) << Now;
  }
  // The wheel code was given a pointer to the local Time, so it must be taken back before Time
  // goes out of scope.
  UseWheelTime(nullptr);
}

TEST_F(ViewSettingsTest, ColourCommandsRecolourAndStoreOrCancel) {
  // Takes the place of the colour dialog: the new colour goes back through C, and true means it
  // was accepted.
  SetPickColorHandler([](QWidget*, QColor& C) {
    C = QColor(0, 255, 0);
    return true;
  });
  Child<QAction>("Modeleditorselectedpointscolors1")->trigger();
  EXPECT_EQ(PointMarkerColors.Selected, (TVector{0, 1, 0, 1}));
  // The file holds the colour as one decimal number. Full green is 0xFF00, so the text is "65280".
  EXPECT_EQ(OnDisk("EditorSelPointsColor"), QString::number(0xFF00));
  Child<QAction>("Backgroundcolor1")->trigger();
  EXPECT_EQ(Form->Scene3D->Viewer->Buffer.BackgroundColor, (TVector{0, 1, 0, 1}));
  EXPECT_EQ(OnDisk("BackGroundColor"), QString::number(0xFF00));
  Child<QAction>("Texturerectcolor1")->trigger();
  EXPECT_EQ(Form->Scene3D->LinesTxRamka1->LineColor, (TVector{0, 1, 0, 1}));
  EXPECT_EQ(OnDisk("TxRamkaColor"), QString::number(0xFF00));

  // False stands for a cancelled dialog. The green set above must stay, both on the display and in
  // the file.
  SetPickColorHandler([](QWidget*, QColor&) { return false; });
  Child<QAction>("Modeleditorselectedpointscolors1")->trigger();
  Child<QAction>("Backgroundcolor1")->trigger();
  EXPECT_EQ(PointMarkerColors.Selected, (TVector{0, 1, 0, 1}));
  EXPECT_EQ(OnDisk("BackGroundColor"), QString::number(0xFF00));
}

TEST_F(ViewSettingsTest, ScreenshotToFileNeverReplacesOne) {
  QApplication::processEvents();
  Form->Screenshots().Screenshottofile1->trigger();
  const QString First = Form->Screenshots().LastScreenshotPath;
  // The second shot finds scr.bmp in place and has to move on to a numbered name, scr[001].bmp.
  // Both files are read back below.
  Form->Screenshots().Screenshottofile1->trigger();
  const QString Second = Form->Screenshots().LastScreenshotPath;
  EXPECT_EQ(First, QDir(UserDataFolder()).filePath("scr.bmp"));
  EXPECT_EQ(Second, QDir(UserDataFolder()).filePath("scr[001].bmp"));
  TGLSceneViewer* V = Form->Scene3D->A4View->ActiveViewer();
  ASSERT_NE(V, nullptr);
  for (const QString& Path : {First, Second}) {
    QImageReader Reader(Path);
    EXPECT_EQ(Reader.format(), "bmp") << Path.toStdString();
    // The picture must have the full pixel size of the active view, so the file is compared with a
    // fresh snapshot of it.
    EXPECT_EQ(Reader.size(), V->Snapshot().size()) << Path.toStdString();
  }
  EXPECT_TRUE(Form->StatusText(3).contains("Saved as: '" + Second + "'"));
}

TEST_F(ViewSettingsTest, RenderShowsWhatTheViewportShows) {
  TGLSceneViewer* V = Form->Scene3D->A4View->ActiveViewer();
  ASSERT_NE(V, nullptr);
  QApplication::processEvents();
  const QImage Shown = V->Snapshot();
  const QImage Rendered = V->RenderToImage(1);
  ASSERT_EQ(Rendered.size(), Shown.size());
  // The grid, the axes and the orientation picture are drawn for this viewer only: a render
  // of its view has them too.
  const QRgb Background = Shown.pixel(Shown.width() / 2, 1);
  // Counts the pixels that differ from the background, which is sampled near the middle of the top
  // edge of the shown image. Both images are measured against that same colour, so nothing of the
  // scene may be drawn at the sampled spot.
  const auto Drawn = [Background](const QImage& I) {
    int N = 0;
    for (int Y = 0; Y < I.height(); ++Y)
      for (int X = 0; X < I.width(); ++X) N += I.pixel(X, Y) != Background;
    return N;
  };
  const int InView = Drawn(Shown);
  // Makes sure there is something in view; with an empty view the comparison below would say
  // little.
  ASSERT_GT(InView, 1000);
  // The two images need not agree pixel by pixel. With 6000 drawn pixels in view, the render needs
  // more than 3000, which it would miss if much of the scene were left out.
  EXPECT_GT(Drawn(Rendered), InView / 2);
}

// Answers the picture dialog with its action button (or not) and every question with Yes.
struct PictureDialogs : SilentDialogs {
  // The test changes this between commands to play both the accepted and the refused dialog.
  bool PressAction = true;
  QStringList Captions;
  bool ShowPicture(const QString& Caption, const QString&, const QImage&,
                   const std::string&) override {
    // Noted on refusal too, so the list shows each dialog that was opened, in order.
    Captions << Caption;
    return PressAction;
  }
  bool ConfirmYesNo(QWidget*, const QString&) override { return true; }
};

struct ModelPictureTest : TShownMainWindowWith<PictureDialogs> {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {fixtures::Cube([](int) { return 0u; })};
    Doc.MeshCur = 0;
  }
  // Returns the document's own picture by reference, so each call sees the present state, also
  // after the document has been reopened.
  const QImage& Picture() const { return Form->FileCommands().Files->Document.Picture; }
};

TEST_F(ModelPictureTest, SetViewedSavedReopenedAndCleared) {
  // Without a picture the command only reports in the status line; the empty caption list proves
  // that no dialog was opened.
  Form->Screenshots().VXMViewpicture1->trigger();
  EXPECT_EQ(Form->StatusText(3), "VXM-file picture is not exist");
  EXPECT_TRUE(Dialogs.Captions.isEmpty());

  Dialogs.PressAction = false;
  Form->Screenshots().VXMSetpicturefromscreenshot1->trigger();
  // A refused dialog must leave the document without a picture.
  EXPECT_TRUE(Picture().isNull());
  Dialogs.PressAction = true;
  Form->Screenshots().VXMSetpicturefromscreenshot1->trigger();
  ASSERT_EQ(Picture().size(), QSize(100, 100));

  const std::string Name = QDir(Launch.path()).filePath("pictured.vxm").toStdString();
  ASSERT_TRUE(Form->FileCommands().Files->SaveToFile(Name));
  // Emptied in memory before opening, so that the 100 by 100 picture found afterwards can only
  // have come from the file.
  Form->FileCommands().Files->Document.Picture = QImage();
  ASSERT_TRUE(Form->FileCommands().Files->OpenFile1(Name, false, "", false));
  EXPECT_EQ(Picture().size(), QSize(100, 100));

  // PressAction is still true, and in this dialog the action clears the picture, with the question
  // answered Yes. That is why the last check finds it empty.
  Form->Screenshots().VXMViewpicture1->trigger();
  // Three dialogs in all: the refused and the accepted screenshot, then this view. The first view
  // command, made without a picture, added none.
  EXPECT_EQ(Dialogs.Captions,
            (QStringList{"Screenshot as VXM-file picture", "Screenshot as VXM-file picture",
                         "Current VXM-file picture"}));
  EXPECT_TRUE(Picture().isNull());
}

}  // namespace
