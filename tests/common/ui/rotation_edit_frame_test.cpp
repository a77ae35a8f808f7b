/*
 * Drives the rotation frame, which keeps three angles in radians beside scroll bars and labels in
 * whole degrees. The fixture shows a frame, replaces its dialogs with answers from the test and
 * records change signals and beeps. Input comes from menu items, the clipboard, matrices, the
 * dialogs and scrolling, and the tests check that angles, bars and labels follow. The last test
 * sends the angles the other way, into a scene object.
 */
#include "common/ui/rotation_edit_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "common/rotation_frame_logic.h"
#include "engine/render/scene_graph.h"
#include "engine/vector_geometry.h"

namespace {

// The dialogs of Set XYZ, answered by the test instead of a modal window.
struct TAnsweringDialogs : TValueDialogs {
  std::function<bool(const QString& Prompt, const QString& HostName, const TPreviewEvent& Preview)>
      Live;
  std::function<bool(const QString& Prompt, float& X, float& Y, float& Z)> Three;
  bool QueryXYZLive(const QString&, const QString& Prompt, float&, float&, float&,
                    const QString& HostName, TPreviewEvent Preview, float, float, float, float,
                    float, float, int32_t, int32_t, int32_t) override {
    // An empty function object would throw when called, so an answer the test did not set counts
    // as Cancel.
    return Live && Live(Prompt, HostName, Preview);
  }
  bool QueryThreeSingles(const QString&, const QString& Prompt, float& X, float& Y, float& Z, float,
                         float, float, float, float, float, int32_t, int32_t, int32_t) override {
    return Three && Three(Prompt, X, Y, Z);
  }
};

// The frame works with the Dialogs object handed over in SetUp, as tests fill in its answers
// afterwards. Members are destroyed in reverse order, so declaring Dialogs before Frame lets it
// outlive the frame, and Changes can attach to a Frame that already exists.
class RotationEditFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    SetBeepHandler([this] { ++Beeps; });
    Frame.UseDialogs(Dialogs);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
  }
  // The handler captures this fixture, so it is removed before the fixture is destroyed.
  void TearDown() override { SetBeepHandler(nullptr); }
  std::array<int, 3> Bars() const {
    return {Frame.ScrollBars[0]->value(), Frame.ScrollBars[1]->value(),
            Frame.ScrollBars[2]->value()};
  }
  // Finds a menu item by the degrees stored as its data. The result is null when no item has that
  // angle, so callers must ask for one that the menu offers.
  QAction* AngleItem(int Degrees) const {
    for (QAction* Item : Frame.AngleItems) {
      if (Item->data().toInt() == Degrees) return Item;
    }
    return nullptr;
  }

  TAnsweringDialogs Dialogs;
  TRotateFrame1 Frame;
  QSignalSpy Changes{&Frame, &TRotateFrame1::OnChange};
  int Beeps = 0;
};

// A turned bone reads "-135 °" or "113 °" in full, at the frame's own width and when a page
// narrows it, and the labels never cover their bars.
TEST_F(RotationEditFrame, ThreeDigitAnglesShowInFull) {
  for (const int Width : {Frame.sizeHint().width(), Frame.minimumSizeHint().width(), 320}) {
    Frame.resize(Width, Frame.height());
    for (const char* Text : {"-135 \u00B0", "113 \u00B0", "-180 \u00B0"}) {
      for (int I = 0; I < 3; ++I) {
        QLabel* Label = Frame.AngleLabels[I];
        Label->setText(QString::fromUtf8(Text));
        ASSERT_TRUE(Label->isVisible());
        EXPECT_GE(Label->contentsRect().width(),
                  Label->fontMetrics().horizontalAdvance(Label->text()))
            << Text << " at width " << Width;
        EXPECT_LE(Frame.ScrollBars[I]->geometry().right(), Label->geometry().left());
        EXPECT_LE(Label->geometry().right(), Frame.width());
      }
    }
  }
}

TEST_F(RotationEditFrame, AngleItemActsOnTheBarOfTheMenu) {
  Frame.ScrollBar1ContextPopup(Frame.ScrollBars[1], QPoint());  // menu off: only the bar is noted
  AngleItem(45)->trigger();
  // Angles are held in radians, so the expected 45 degrees are divided by DegPerRad.
  EXPECT_EQ(Frame.Angles[1], 45 / DegPerRad);
  EXPECT_EQ(Bars(), (std::array<int, 3>{0, 45, 0}));
  EXPECT_EQ(Frame.AngleLabels[1]->text(), QString::fromUtf8("45 \u00B0"));
  EXPECT_EQ(Changes.count(), 2);  // through 1 on the way to 45
  Frame.ContextBar = nullptr;
  AngleItem(90)->trigger();
  // With no bar noted the item has nothing to act on, so the count stays at 2.
  EXPECT_EQ(Changes.count(), 2);
}

TEST_F(RotationEditFrame, ClipboardRoundTripAndOutOfRangePaste) {
  Frame.SetAnglesDegrees({10, 20, 30});
  Frame.Copytocilpboard1Click();
  Frame.Setalltozero1Click();
  EXPECT_EQ(Bars(), (std::array<int, 3>{0, 0, 0}));
  Frame.Paste1Click();
  EXPECT_EQ(Bars(), (std::array<int, 3>{10, 20, 30}));

  QApplication::clipboard()->setText("(200; 0; 0)");
  Frame.Paste1Click();
  // The bar stops at its limit of 180, while the angle and the label keep the pasted 200.
  EXPECT_EQ(Bars()[0], 180);
  EXPECT_EQ(Frame.AngleLabels[0]->text(), QString::fromUtf8("200 \u00B0"));
  EXPECT_FLOAT_EQ(Frame.Angles[0] * DegPerRad, 200);

  QApplication::clipboard()->setText("(1; 2)");
  Frame.Paste1Click();
  // Two numbers are no vector: the paste beeps and leaves the bars as they were.
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Bars()[0], 180);
}

TEST_F(RotationEditFrame, QuarterTurnAndQuietSetFromObject) {
  Frame.RotatearoundX901->trigger();
  EXPECT_EQ(Bars(), (std::array<int, 3>{90, 0, 0}));
  EXPECT_GT(Changes.count(), 0);

  Changes.clear();
  TMatrix M;
  AnglesToMatrix({0.3f, -0.2f, 1.1f}, M);
  Frame.SetFromObject(M, false);
  // The bars take whole degrees: 0.3 rad is 17.19, -0.2 is -11.46 and 1.1 is 63.03.
  EXPECT_EQ(Bars(), (std::array<int, 3>{17, -11, 63}));
  EXPECT_EQ(Changes.count(), 0);
  Frame.SetScrollBars(M, true);  // equal positions still notify, through the intermediate one
  // Two signals for each of the three bars.
  EXPECT_EQ(Changes.count(), 6);
}

TEST_F(RotationEditFrame, CancelledLivePreviewRestoresTheAngles) {
  QWidget Host;
  Host.setObjectName("RotHost");
  Frame.HostFormName = "RotHost";
  Frame.SetAnglesDegrees({5, 6, 7});
  QTimer Tick;
  Dialogs.Live = [&](const QString& Prompt, const QString& HostName, const TPreviewEvent& Preview) {
    EXPECT_EQ(Prompt, QString::fromUtf8("Enter new rotation, \u00B0"));
    EXPECT_EQ(HostName, "RotHost");
    // The preview event reads the new angles from the host's tooltip, so the test writes there
    // what the live dialog would.
    Host.setToolTip("(90; 45; 0)");
    Preview(&Tick);
    EXPECT_EQ(Bars(), (std::array<int, 3>{90, 45, 0}));  // the preview shows the new angles
    return false;
  };
  Frame.SetXYZ1Click();
  EXPECT_EQ(Bars(), (std::array<int, 3>{5, 6, 7}));
  EXPECT_FLOAT_EQ(Frame.Angles[2] * DegPerRad, 7);
}

TEST_F(RotationEditFrame, WithoutHostWindowThePlainDialogAsks) {
  Frame.HostFormName = "NoSuchWindow";
  Dialogs.Three = [](const QString& Prompt, float& X, float& Y, float& Z) {
    EXPECT_EQ(Prompt, "Set rotation");
    X = -30, Y = 0, Z = 120;
    return true;
  };
  Frame.SetXYZ1Click();
  EXPECT_EQ(Bars(), (std::array<int, 3>{-30, 0, 120}));
}

TEST_F(RotationEditFrame, UserScrollChangesTheAngleOfTheEnteredBar) {
  Frame.ScrollBars[2]->setFocus();
  QApplication::setActiveWindow(&Frame);
  // Event processing lets the focus change arrive before the bar moves, so the frame knows which
  // bar was entered.
  QTest::qWait(1);
  Frame.ScrollBars[2]->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(Bars()[2], 10);
  EXPECT_FLOAT_EQ(Frame.Angles[2], 10 / DegPerRad);
  EXPECT_EQ(Frame.AngleLabels[2]->text(), QString::fromUtf8("10 \u00B0"));
}

// A placed object takes the frame's rotation and keeps its position and its scale, whatever
// its axes were before; the labels show the angles set without them.
TEST_F(RotationEditFrame, RotationToSceneObjectKeepsPositionAndScale) {
  TGLBaseSceneObject Obj;
  Obj.Position = {1, 2, 3};
  Obj.Scale = {2, 3, 4};
  // The object starts with slanted axes, so a rotation merely added to the old one would not give
  // the expected matrix.
  Obj.SetDirection({1, 1, 0});
  Frame.Angles = {0.3f, -0.2f, 1.1f};
  Frame.SetRotationToCSO(Obj);
  TMatrix R;
  RotationMatrixXYZ(R, 0.3f, -0.2f, 1.1f);
  const TMatrix M = Obj.LocalMatrix();
  for (size_t Row = 0; Row < 3; ++Row) {
    for (size_t Col = 0; Col < 3; ++Col) {
      // Each row is one object axis, scaled by its own factor: row 0 by 2, row 1 by 3, row 2 by 4.
      EXPECT_NEAR(M[Row][Col], R[Row][Col] * Obj.Scale[Row], 1e-5f) << Row << "," << Col;
    }
  }
  // Row 3 holds the position.
  EXPECT_EQ(AffineVectorMake(M[3]), (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Obj.Scale, (TAffineVector{2, 3, 4}));
  EXPECT_EQ(Frame.AngleLabels[2]->text(), QString::fromUtf8("63 \u00B0"));
  EXPECT_EQ(Changes.count(), 0);
  // Back to no rotation: the object's axes are the world's again.
  Frame.Angles = {0, 0, 0};
  // GetRotation writes the frame's angles into the object, not the other way round.
  Frame.GetRotation(Obj);
  EXPECT_EQ(Obj.Direction, (TAffineVector{0, 0, 1}));
  EXPECT_EQ(Obj.Up, (TAffineVector{0, 1, 0}));
}

}  // namespace
