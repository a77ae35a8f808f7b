#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../stepped_time.h"

namespace {

// The request bits by name, in the order the timer must serve them; kept apart from the loop's
// own table so that a bit tied to the wrong work shows.
struct NamedRow {
  TChange Bit;
  const char* Work;
};
const NamedRow kNamedRows[] = {{TChange::RebuildAll, "RebuildAll"},
                               {TChange::RebuildCurrent, "RebuildCurrent"},
                               {TChange::RebuildPassive, "RebuildPassive"},
                               {TChange::RedrawPoints, "RedrawPoints"},
                               {TChange::RedrawTriangles, "RedrawTriangles"},
                               {TChange::RepaintPointList, "RepaintPointList"},
                               {TChange::RepaintTriangleList, "RepaintTriangleList"},
                               {TChange::RepaintTexCoordList, "RepaintTexCoordList"},
                               {TChange::RedrawTexPoints, "RedrawTexPoints"},
                               {TChange::RedrawTexTriangles, "RedrawTexTriangles"},
                               {TChange::UpdateMorphPoints, "UpdateMorphPoints"},
                               {TChange::UpdateMorphBone, "UpdateMorphBone"},
                               {TChange::RebuildMorphActor, "RebuildMorphActor"}};

// The window as the tests see it: each question answered by a replaceable function.
struct FakeWindow : TLoopWindow {
  std::function<bool(double, double)> OnMainUpdate;
  std::function<void()> OnCollectChanges, OnRedrawViewports, OnOpenFirstArgument, OnCheckListCounts,
      OnBeep;
  std::function<void(const std::string&)> OnError;
  std::function<bool()> OnPrimitiveBoxVisible, OnCheckMorphLengths;
  std::function<void(uint16_t)> OnSetDashPattern;
  std::function<double()> OnFrameRate;
  std::function<void(int, const QString&)> OnShowStatus;

  bool MainUpdate(double Dt, double T) override { return OnMainUpdate && OnMainUpdate(Dt, T); }
  // The deferred-update table's work, by request bit.
  std::map<TChange, std::function<void()>> Work;
  void ServeRequest(TChange Request) override {
    const auto It = Work.find(Request);
    if (It != Work.end() && It->second) It->second();
  }
  void CollectChanges() override {
    if (OnCollectChanges) OnCollectChanges();
  }
  void RedrawViewports() override {
    if (OnRedrawViewports) OnRedrawViewports();
  }
  void ReportError(const std::string& Text) override {
    if (OnError) OnError(Text);
  }
  bool PrimitiveBoxVisible() override { return OnPrimitiveBoxVisible && OnPrimitiveBoxVisible(); }
  void SetDashPattern(uint16_t Pattern) override {
    if (OnSetDashPattern) OnSetDashPattern(Pattern);
  }
  void OpenFirstArgument() override {
    if (OnOpenFirstArgument) OnOpenFirstArgument();
  }
  bool CheckMorphLengths() override { return OnCheckMorphLengths && OnCheckMorphLengths(); }
  void CheckListCounts() override {
    if (OnCheckListCounts) OnCheckListCounts();
  }
  double FrameRate() override { return OnFrameRate ? OnFrameRate() : 0; }
  void ShowStatus(int Panel, const QString& Text) override {
    if (OnShowStatus) OnShowStatus(Panel, Text);
  }
  void Beep() override {
    if (OnBeep) OnBeep();
  }
};

// A main loop on a fake millisecond clock that records the work done and the per-frame updates.
struct LoopFixture : ::testing::Test {
  uint32_t Now = 100000;
  double Seconds = 0;
  TSteppedTime Time{&Now, &Seconds};
  FakeWindow Window;
  TMainLoop Loop;
  std::vector<std::string> Done;
  std::vector<std::pair<double, double>> Updates;
  bool UpdateChanges = false;

  LoopFixture() {
    Loop.SetWindow(Window);
    Loop.UseTimeSource(Time);
    Window.OnMainUpdate = [this](double Dt, double T) {
      Updates.emplace_back(Dt, T);
      return UpdateChanges;
    };
    for (const NamedRow& R : kNamedRows) {
      Window.Work[R.Bit] = [this, Name = R.Work] { Done.push_back(Name); };
    }
  }
  void WorkOf(TChange Bit, std::function<void()> Work) { Window.Work[Bit] = std::move(Work); }
};

TEST_F(LoopFixture, EachRequestBitRunsItsOwnWorkOnce) {
  for (const NamedRow& R : kNamedRows) {
    Done.clear();
    Loop.Collect(R.Bit);
    Loop.Timer1Timer();
    EXPECT_EQ(Done, std::vector<std::string>{R.Work}) << R.Work;
    EXPECT_EQ(Loop.Pending(), TChanges()) << R.Work;
  }
}

TEST_F(LoopFixture, ServesTheRowsInTheirOrder) {
  // The whole rebuild covers the current and the passive one, so they are left out here.
  TChanges All;
  std::vector<std::string> Expected;
  for (const NamedRow& R : kNamedRows) {
    if (R.Bit == TChange::RebuildCurrent || R.Bit == TChange::RebuildPassive) continue;
    All |= R.Bit;
    Expected.push_back(R.Work);
  }
  // Collected in reverse: the order is the table's, not the masks'.
  for (auto It = std::rbegin(kNamedRows); It != std::rend(kNamedRows); ++It) {
    if (All.testFlag(It->Bit)) Loop.Collect(It->Bit);
  }
  Loop.Timer1Timer();
  EXPECT_EQ(Done, Expected);
  EXPECT_EQ(Loop.Pending(), TChanges());
}

TEST_F(LoopFixture, TheWholeRebuildCoversTheCurrentAndThePassiveOne) {
  Loop.Collect(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive | TChange::RebuildAll);
  Loop.Timer1Timer();
  EXPECT_EQ(Done, std::vector<std::string>{"RebuildAll"});
  // Asked for by the whole rebuild's own work (the passive displays after the current one):
  // still served.
  Done.clear();
  WorkOf(TChange::RebuildAll, [this] {
    Done.push_back("RebuildAll");
    Loop.Collect(TChange::RebuildPassive);
  });
  Loop.Collect(TChange::RebuildAll);
  Loop.Timer1Timer();
  EXPECT_EQ(Done, (std::vector<std::string>{"RebuildAll", "RebuildPassive"}));
}

TEST_F(LoopFixture, RowAskedForByEarlierWorkIsServedInTheSameTickLaterOneWaits) {
  // Rebuilding the current mesh asks for the passive rebuild (later in the order: same tick);
  // redrawing the points asks for the current rebuild (earlier: next tick) and for itself.
  WorkOf(TChange::RebuildCurrent, [this] {
    Done.push_back("RebuildCurrent");
    Loop.Collect(TChange::RebuildPassive);
  });
  WorkOf(TChange::RedrawPoints, [this] {
    Done.push_back("RedrawPoints");
    EXPECT_FALSE(Loop.Pending().testFlag(TChange::RedrawPoints));  // cleared before its work
    Loop.Collect(TChanges(TChange::RebuildCurrent) | TChange::RedrawPoints);
  });
  Loop.Collect(TChanges(TChange::RebuildCurrent) | TChange::RedrawPoints);
  Loop.Timer1Timer();
  EXPECT_EQ(Done, (std::vector<std::string>{"RebuildCurrent", "RebuildPassive", "RedrawPoints"}));
  EXPECT_EQ(Loop.Pending(), TChanges(TChange::RebuildCurrent) | TChange::RedrawPoints);
  Done.clear();
  WorkOf(TChange::RedrawPoints, [this] { Done.push_back("RedrawPoints"); });
  Loop.Timer1Timer();
  EXPECT_EQ(Done, (std::vector<std::string>{"RebuildCurrent", "RebuildPassive", "RedrawPoints"}));
}

TEST_F(LoopFixture, DocumentMarksMadeByAnEarlierRowAreServedInTheSameTick) {
  // The document's marks reach the loop through CollectChanges, before the rows and after
  // each row's work.
  TChanges DocumentMarks = TChange::Points;
  Window.OnCollectChanges = [&] {
    Loop.Collect(DocumentMarks);
    DocumentMarks = {};
  };
  WorkOf(TChange::RebuildCurrent, [&] {
    Done.push_back("RebuildCurrent");
    DocumentMarks = TChange::RebuildPassive;
  });
  Loop.Timer1Timer();
  EXPECT_EQ(Done,
            (std::vector<std::string>{"RebuildCurrent", "RebuildPassive", "RedrawPoints",
                                      "RedrawTriangles", "RepaintPointList", "UpdateMorphPoints"}));
}

TEST(DeferredRequests, ModelChangesAskForTheRowsThatShowThem) {
  struct Case {
    TChanges Changes;
    TChanges Rows;
  };
  const TChanges Lists = TChanges(TChange::RepaintPointList) | TChange::RepaintTriangleList |
                         TChange::RepaintTexCoordList;
  const TChanges Marks = TChanges(TChange::RedrawPoints) | TChange::RedrawTriangles |
                         TChange::RedrawTexPoints | TChange::RedrawTexTriangles;
  const Case Cases[] = {
      {TChange::Points, TChanges(TChange::RebuildCurrent) | TChange::RedrawPoints |
                            TChange::RedrawTriangles | TChange::RepaintPointList |
                            TChange::UpdateMorphPoints},
      {TChange::Triangles, TChanges(TChange::RebuildCurrent) | TChange::RedrawTriangles |
                               TChange::RepaintTriangleList | TChange::RedrawTexTriangles},
      {TChange::TexturePoints, TChanges(TChange::RebuildCurrent) | TChange::RepaintTexCoordList |
                                   TChange::RedrawTexPoints | TChange::RedrawTexTriangles},
      {TChange::Meshes, TChanges(TChange::RebuildAll) | Lists | Marks},
      {TChange::Selection, Lists | Marks},
      {TChange::Materials, TChange::RebuildAll},
      {TChange::Display, {}},
      {TChange::WorkPoint, {}},
      // Request bits stand for themselves.
      {TChange::RebuildPassive, TChange::RebuildPassive},
      {TChanges(TChange::Display) | TChange::RedrawTexPoints, TChange::RedrawTexPoints},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(DeferredRequests(C.Changes), C.Rows) << std::hex << C.Changes.toInt();
  }
}

TEST_F(LoopFixture, SeveralEditsBetweenTicksRebuildOnce) {
  for (int I = 0; I < 5; ++I) Loop.Collect(TChanges(TChange::Points) | TChange::RebuildCurrent);
  Loop.Timer1Timer();
  Done.clear();
  Loop.Timer1Timer();
  EXPECT_TRUE(Done.empty());
}

TEST_F(LoopFixture, WorkThatThrowsIsReportedClearedAndTheTimerRunsOn) {
  std::string Error;
  Window.OnError = [&](const std::string& E) { Error = E; };
  WorkOf(TChange::RebuildAll, [] { throw std::runtime_error("boom"); });
  Loop.Collect(TChanges(TChange::RebuildAll) | TChange::RedrawTriangles);
  Loop.Timer1Timer();
  EXPECT_EQ(Error, "boom");
  EXPECT_EQ(Loop.Pending(), TChanges());
  EXPECT_EQ(Done, std::vector<std::string>{"RedrawTriangles"});
  EXPECT_TRUE(Loop.Timer1.Enabled());
}

TEST_F(LoopFixture, IdleSwitchAfter500MsAndBackOnFirstChange) {
  struct Step {
    uint32_t SinceActivity;
    bool FrameClockOn;
    uint32_t Interval;
    bool IdleUpdate;
  };
  const std::vector<Step> Steps = {{0, true, 100, false},
                                   {499, true, 100, false},
                                   {500, false, 10, true},
                                   {5000, false, 10, true}};
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.SinceActivity);
    Updates.clear();
    Loop.LastActivityTick = Now - S.SinceActivity;
    Loop.Timer1Timer();
    EXPECT_EQ(Loop.FrameClock.Enabled(), S.FrameClockOn);
    EXPECT_EQ(Loop.Timer1.Interval(), S.Interval);
    ASSERT_EQ(Updates.size(), S.IdleUpdate ? 1u : 0u);
    if (S.IdleUpdate) {
      EXPECT_DOUBLE_EQ(Updates[0].first, 0.01);
      EXPECT_DOUBLE_EQ(Updates[0].second, Now / 1000.0);
    }
  }
  // Idle: the first frame with a visible change renews the activity and restarts the clock.
  UpdateChanges = true;
  Loop.Timer1Timer();
  EXPECT_EQ(Loop.LastActivityTick, Now);
  EXPECT_TRUE(Loop.FrameClock.Enabled());
  Loop.Timer1Timer();
  EXPECT_EQ(Loop.Timer1.Interval(), 100u);
}

TEST_F(LoopFixture, ServedMorphRowKeepsTheFrameClockRunning) {
  Loop.LastActivityTick = Now - 10000;
  Loop.Collect(TChange::UpdateMorphBone);
  Loop.Timer1Timer();
  EXPECT_EQ(Loop.LastActivityTick, Now);
  EXPECT_TRUE(Loop.FrameClock.Enabled());
  EXPECT_TRUE(Updates.empty());
}

TEST_F(LoopFixture, EveryCollectedMaskRedrawsTheViewportsInTheNextFrame) {
  int Redraws = 0;
  Window.OnRedrawViewports = [&] { ++Redraws; };
  // A quiet tick asks for nothing.
  Loop.LastActivityTick = Now - 10000;
  Loop.Timer1Timer();
  EXPECT_EQ(Redraws, 0);
  EXPECT_FALSE(Loop.FrameClock.Enabled());
  // Long idle, no mouse: each request bit's work, and a mask of model changes with or without
  // rows of their own, still ends in one redraw and a running frame clock.
  std::vector<TChanges> Masks;
  for (const NamedRow& R : kNamedRows) Masks.push_back(R.Bit);
  for (TChange C : {TChange::Points, TChange::Triangles, TChange::Meshes, TChange::Selection,
                    TChange::Display, TChange::WorkPoint})
    Masks.push_back(C);
  for (TChanges Mask : Masks) {
    SCOPED_TRACE(Mask.toInt());
    Redraws = 0;
    Loop.LastActivityTick = Now - 10000;
    Loop.Collect(Mask);
    Loop.Timer1Timer();
    EXPECT_EQ(Redraws, 1);
    EXPECT_EQ(Loop.LastActivityTick, Now);
    EXPECT_TRUE(Loop.FrameClock.Enabled());
    // Served once: the next tick is quiet again.
    Loop.Timer1Timer();
    EXPECT_EQ(Redraws, 1);
  }
  // An empty mask is no change.
  Loop.Collect({});
  Loop.Timer1Timer();
  EXPECT_EQ(Redraws, 1);
  // Work that throws changed the picture as far as it got: it is redrawn too.
  Redraws = 0;
  WorkOf(TChange::RebuildAll, [] { throw std::runtime_error("boom"); });
  Loop.Collect(TChange::RebuildAll);
  Loop.Timer1Timer();
  EXPECT_EQ(Redraws, 1);
}

TEST_F(LoopFixture, ActivityWindowSurvivesTheCounterWrap) {
  Now = 200;
  Loop.LastActivityTick = 0xFFFFFF00u;  // 456 ms ago across the wrap
  Loop.Timer1Timer();
  EXPECT_TRUE(Loop.FrameClock.Enabled());
  EXPECT_EQ(Loop.Timer1.Interval(), 100u);
}

TEST_F(LoopFixture, TimerIsOffWhileItsWorkRuns) {
  bool EnabledDuringWork = true;
  Loop.Timer1.SetEnabled(true);
  WorkOf(TChange::RebuildAll, [&] { EnabledDuringWork = Loop.Timer1.Enabled(); });
  Loop.Collect(TChange::RebuildAll);
  Loop.Timer1Timer();
  EXPECT_FALSE(EnabledDuringWork);
  EXPECT_TRUE(Loop.Timer1.Enabled());
}

TEST_F(LoopFixture, DelayedMenuPopsUpWhenDueAndOnlyOnce) {
  int Shown = 0;
  Loop.LastActivityTick = Now;
  Loop.SetDelayedMenu([&] { ++Shown; }, Now + 250);
  Loop.Timer1Timer();
  EXPECT_EQ(Shown, 0);
  Now += 250;
  Loop.Timer1Timer();
  Loop.Timer1Timer();
  EXPECT_EQ(Shown, 1);
  EXPECT_FALSE(Loop.DelayedMenuPending());
  // A menu that is not a popup menu is dropped without a word.
  Loop.SetDelayedMenu(nullptr, Now);
  Loop.Timer1Timer();
  EXPECT_FALSE(Loop.DelayedMenuPending());
}

TEST_F(LoopFixture, DashesAdvanceEvery100MsOnlyWhileTheBoxIsShown) {
  bool Visible = false;
  std::vector<uint16_t> Patterns;
  Window.OnPrimitiveBoxVisible = [&] { return Visible; };
  Window.OnSetDashPattern = [&](uint16_t P) { Patterns.push_back(P); };
  Loop.Timer1Timer();
  EXPECT_TRUE(Patterns.empty());
  Visible = true;
  for (int I = 0; I < 16; ++I) {
    Loop.Timer1Timer();
    Loop.Timer1Timer();  // within the same 100 ms: no step
    Now += 100;
  }
  ASSERT_EQ(Patterns.size(), 16u);
  EXPECT_EQ(Patterns[0], 0x01FE);
  EXPECT_EQ(Patterns[14], 0x807F);
  EXPECT_EQ(Loop.DashIndex(), 0);  // after 15 comes 0
  EXPECT_EQ(Patterns[15], 0x00FF);
}

TEST(DashPattern, IsTheBasePatternRotatedLeft) {
  const uint16_t Expected[16] = {0x00FF, 0x01FE, 0x03FC, 0x07F8, 0x0FF0, 0x1FE0, 0x3FC0, 0x7F80,
                                 0xFF00, 0xFE01, 0xFC03, 0xF807, 0xF00F, 0xE01F, 0xC03F, 0x807F};
  for (int I = 0; I < 16; ++I) EXPECT_EQ(DashPattern(I), Expected[I]) << I;
}

TEST(FrameClock, ProgressesOnlyAfterItsMinimumStepAndNotAcrossAPause) {
  double Seconds = 10;
  std::vector<std::pair<double, double>> Progress;
  const TSteppedTime Time(nullptr, &Seconds);
  TGLCadencer Clock;
  Clock.UseTimeSource(Time);
  Clock.OnProgress = [&](double Dt, double T) { Progress.emplace_back(Dt, T); };
  Clock.SetMinDeltaTime(1.0 / 200);
  EXPECT_FALSE(Clock.Tick());  // disabled
  Clock.SetEnabled(true);
  Seconds += 0.004;
  EXPECT_FALSE(Clock.Tick());
  Seconds += 0.002;
  EXPECT_TRUE(Clock.Tick());
  ASSERT_EQ(Progress.size(), 1u);
  EXPECT_NEAR(Progress[0].first, 0.006, 1e-9);
  EXPECT_DOUBLE_EQ(Progress[0].second, Seconds);
  // Off for a minute: the next step counts from the moment it was switched on again.
  Clock.SetEnabled(false);
  Seconds += 60;
  Clock.SetEnabled(true);
  Seconds += 0.01;
  EXPECT_TRUE(Clock.Tick());
  EXPECT_NEAR(Progress.back().first, 0.01, 1e-9);
}

TEST(CameraMotion, SmallPendingTurnStaysAndLargeOneNeverOvershoots) {
  TCameraMotion M;
  float X = 0, Y = 0;
  EXPECT_FALSE(TakeTurnStep(M, 0.005f, 0.005f, 0.01, 10, X, Y));
  EXPECT_EQ(X, 0);
  EXPECT_FLOAT_EQ(M.PendingTurnX, 0.005f);
  EXPECT_FLOAT_EQ(M.PendingTurnY, 0.005f);

  TCameraMotion Drag;
  ASSERT_TRUE(TakeTurnStep(Drag, 1, -1, 0.01, 10, X, Y));
  EXPECT_FLOAT_EQ(X, 0.1f);
  EXPECT_FLOAT_EQ(Y, -0.1f);
  EXPECT_FLOAT_EQ(Drag.PendingTurnX, 0.9f);
  // A long frame would move past the pending amount: it takes exactly what is left.
  ASSERT_TRUE(TakeTurnStep(Drag, 0, 0, 1.0, 10, X, Y));
  EXPECT_FLOAT_EQ(X, 0.9f);
  EXPECT_FLOAT_EQ(Drag.PendingTurnX, 0);
}

TEST(CameraMotion, ZoomStepIsAPowerOfTheLimitedMove) {
  TCameraMotion M;
  M.PendingZoom = 2;
  float Factor = 0;
  ASSERT_TRUE(TakeZoomStep(M, 0.05, 10, Factor));
  EXPECT_FLOAT_EQ(Factor, 1.03f);
  EXPECT_FLOAT_EQ(M.PendingZoom, 1);
  M.PendingZoom = 0.01f;
  EXPECT_FALSE(TakeZoomStep(M, 0.05, 10, Factor));
}

struct StatusFixture : LoopFixture {
  std::vector<std::pair<int, QString>> Status;
  int Beeps = 0;
  int MorphChecks = 0;
  int Opens = 0;
  StatusFixture() {
    Window.OnShowStatus = [this](int Panel, const QString& T) { Status.emplace_back(Panel, T); };
    Window.OnBeep = [this] { ++Beeps; };
    Window.OnOpenFirstArgument = [this] { ++Opens; };
    Window.OnCheckMorphLengths = [this] {
      ++MorphChecks;
      return true;
    };
    Window.OnFrameRate = [] { return 59.96; };
  }
};

TEST_F(StatusFixture, OpensOnFirstVisibleTickAndChecksMorphEveryTwelfthTick) {
  Loop.Timer2Timer(false);
  EXPECT_EQ(Opens, 0);
  Loop.Timer2Timer(true);
  Loop.Timer2Timer(true);
  EXPECT_EQ(Opens, 1);
  for (int I = 3; I <= 24; ++I) Loop.Timer2Timer(true);
  EXPECT_EQ(MorphChecks, 2);
  EXPECT_EQ(Beeps, 2);
  int Corrections = 0;
  for (const auto& [Panel, Text] : Status) {
    if (Panel == 3 && Text == "Error in Morph length was corrected.") ++Corrections;
  }
  EXPECT_EQ(Corrections, 2);
  EXPECT_EQ(Status.back(), std::make_pair(0, QStringLiteral("60.0 FPS")));
}

// The window opens the file as soon as it is shown; the status ticks open nothing more and
// count and check as before.
TEST_F(StatusFixture, AnEarlyOpenIsTheOnlyOpen) {
  Loop.OpenFirstArgumentOnce(false);
  EXPECT_EQ(Opens, 0);
  Loop.OpenFirstArgumentOnce(true);
  Loop.OpenFirstArgumentOnce(true);
  EXPECT_EQ(Opens, 1);
  for (int I = 1; I <= 12; ++I) Loop.Timer2Timer(true);
  EXPECT_EQ(Opens, 1);
  EXPECT_EQ(MorphChecks, 1);
}

TEST_F(StatusFixture, ConsistencyChecksStopForGoodAfterAnException) {
  int Checks = 0;
  Window.OnCheckListCounts = [&] {
    ++Checks;
    throw std::runtime_error("list out of step");
  };
  Loop.Timer2Timer(true);
  Loop.Timer2Timer(true);
  EXPECT_EQ(Checks, 1);
  EXPECT_TRUE(Loop.ChecksLatched());
}

// The status tick's comparison of the current mesh with its markers and triangles list: a
// mesh of 3 points and a face group of 2 triangles, against lists that agree or not.
struct ListCase {
  const char* Name;
  TMeshType Type;
  int32_t FaceCur, TextureCur;
  bool MeshGranted, GroupGranted;
  int32_t Markers, Rows;
  int32_t Beeps;
  bool EmptyList;
};
class ListCounts : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListCounts, BeepOnADifferenceAndEmptyAListOfAnEmptiedGroup) {
  const ListCase& C = GetParam();
  TMeshAs Meshes(1);
  TMeshA& M = Meshes[0];
  M.MeshType = C.Type;
  M.Points.resize(3);
  M.FaceG.resize(2);
  M.FaceG[0].FgTrig.resize(2);  // group 1 has no triangles
  const TListCountCheck R = CompareModelWithLists(
      Meshes, 0, C.FaceCur, C.TextureCur, {C.MeshGranted, C.GroupGranted, C.Markers, C.Rows});
  EXPECT_EQ(R.Beeps, C.Beeps);
  EXPECT_EQ(R.EmptyTriangleList, C.EmptyList);
}

INSTANTIATE_TEST_SUITE_P(
    StatusTick, ListCounts,
    ::testing::Values(ListCase{"Agree", mtMesh, 0, 0, true, true, 3, 2, 0, false},
                      ListCase{"MarkersShort", mtMesh, 0, 0, true, true, 2, 2, 1, false},
                      ListCase{"BothDiffer", mtMesh, 0, 0, true, true, 4, 5, 2, false},
                      // Without a granted face group only the triangles are compared.
                      ListCase{"NoGroupGranted", mtMesh, 0, 0, true, false, 4, 2, 0, false},
                      ListCase{"RowsMissing", mtMesh, 0, 0, true, true, 3, 0, 1, false},
                      ListCase{"EmptiedGroup", mtMesh, 1, 0, true, true, 3, 7, 0, true},
                      // The second layer's list shows other rows; a group out of range is none.
                      ListCase{"SecondLayer", mtMesh, 0, 1, true, true, 3, 9, 0, false},
                      ListCase{"GroupOutOfRange", mtMesh, 5, 0, true, true, 3, 9, 0, false},
                      ListCase{"NoMesh", mtMesh, 0, 0, false, false, 0, 0, 0, false},
                      // A proxy's lists show no rows.
                      ListCase{"Proxy", mtProxy, 0, 0, true, true, 0, 0, 0, false}),
    [](const ::testing::TestParamInfo<ListCase>& I) { return std::string(I.param.Name); });

TEST(ListCountsNoMesh, AnIndexOutsideTheModelComparesNothing) {
  const TMeshAs Meshes(1);
  EXPECT_EQ(CompareModelWithLists(Meshes, 1, 0, 0, {true, true, 5, 5}).Beeps, 0);
  EXPECT_EQ(CompareModelWithLists(Meshes, -1, 0, 0, {true, true, 5, 5}).Beeps, 0);
}

TEST_F(StatusFixture, DeactivationStopsTheClocksUnlessALightmapIsBaking) {
  Loop.ApplicationActivate();
  Loop.ApplicationDeactivate(true);
  EXPECT_TRUE(Loop.FrameClock.Enabled());
  EXPECT_TRUE(Loop.Timer1.Enabled());
  EXPECT_TRUE(Loop.Timer2.Enabled());
  Loop.ApplicationDeactivate(false);
  EXPECT_FALSE(Loop.FrameClock.Enabled());
  EXPECT_FALSE(Loop.Timer1.Enabled());
  EXPECT_FALSE(Loop.Timer2.Enabled());
  EXPECT_EQ(Status.back(), std::make_pair(0, QStringLiteral("0 FPS")));
}

TEST(FpsText, UsesAPointAndOneDecimal) {
  EXPECT_EQ(FpsText(200), "200.0 FPS");
  EXPECT_EQ(FpsText(0.04), "0.0 FPS");
}

}  // namespace

TEST(KeptClocks, PutBackTheKeptClocksOnlyAndAlsoWhenTheScopeThrows) {
  struct Case {
    uint8_t Kept;
    bool Clock, T1, T2;  // after the scope, from clocks on, on, on switched off inside
  };
  for (const Case& C : {Case{TKeptClocks::Timer2, false, false, true},
                        Case{TKeptClocks::FrameClock, true, false, false},
                        Case{TKeptClocks::All, true, true, true}}) {
    TMainLoop Loop;
    Loop.FrameClock.SetEnabled(true);
    Loop.Timer1.SetEnabled(true);
    Loop.Timer2.SetEnabled(true);
    try {
      const TKeptClocks Kept(Loop, C.Kept);
      Loop.StopAll();
      throw std::runtime_error("open failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Loop.FrameClock.Enabled(), C.Clock) << int(C.Kept);
    EXPECT_EQ(Loop.Timer1.Enabled(), C.T1) << int(C.Kept);
    EXPECT_EQ(Loop.Timer2.Enabled(), C.T2) << int(C.Kept);
  }
}
