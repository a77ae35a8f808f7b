/*
 * Plays scenarios on a fake stage that records what the player asks of its actors. Play starts the
 * first scene; after that, end-frame events carrying an actor index advance the playback, stop it
 * or are ignored. An actor belongs to the collection with the same index, so the stage needs as
 * many actors as there are collections before Play is called. Play also looks at whether actors
 * already exist: if they do, it stops the preview instead of starting one, so tests that play
 * again must first reset the stage.
 */
#include "morph/scenario_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fake_host.h"
#include "morph/morph_records.h"

namespace {

// Preview actors as records of what the player asked of them.
struct TFakeActor {
  // False models a collection whose actor is missing while its slot, and so the actor count,
  // stays.
  bool Exists = true;
  int32_t Start = 0, End = 3;
  int32_t Interval = 100;
  uint8_t Mode = maLoop;
  // Every mode set, in order (the fallback shows before the entry's own choice).
  std::vector<uint8_t> Modes;
  std::string Playing;
  bool Smooth = false;
  // Stays 0 for an actor that was never given an animation, which is how a skipped part is
  // recognised.
  int32_t Switches = 0;
};

// Keeps the two ways of freeing apart: FreeScenarioActors drops the actors at once, while
// RequestFreeActors only counts the request and leaves Exist true. After a request the stage
// therefore still looks like a running preview to the next Play.
struct TFakeStage : TScenarioStage {
  std::vector<TFakeActor> Actors;
  bool Exist = false;
  bool EventsOn = false;
  int32_t Created = 0, FreedNow = 0, FreeRequests = 0;
  TScenarioCamera Cam;

  bool ActorsExist() const override { return Exist; }
  void CreateScenarioActors() override {
    ++Created;
    Exist = true;
    // Creation turns the events on and ClearEndFrameEvents turns them off, so a false value after
    // Play means the playback has ended.
    EventsOn = true;
  }
  void FreeScenarioActors() override {
    ++FreedNow;
    Exist = false;
  }
  void RequestFreeActors() override { ++FreeRequests; }
  // Gives 0 until the actors are created, even though the tests fill Actors beforehand.
  int32_t ActorCount() const override { return Exist ? static_cast<int32_t>(Actors.size()) : 0; }
  // The range is tested first, so At is not reached with an index it would throw on.
  bool HasActor(int32_t A) const override { return A >= 0 && A < ActorCount() && At(A).Exists; }
  int32_t StartFrame(int32_t A) const override { return At(A).Start; }
  int32_t EndFrame(int32_t A) const override { return At(A).End; }
  void SetInterval(int32_t A, int32_t I) override { At(A).Interval = I; }
  void SetAnimationMode(int32_t A, uint8_t M) override {
    At(A).Mode = M;
    At(A).Modes.push_back(M);
  }
  // Keeps the name exactly as it was passed, so tests can see that the entry's own spelling
  // reaches the stage.
  void SwitchToAnimation(int32_t A, const std::string& Name, bool Smooth) override {
    At(A).Playing = Name;
    At(A).Smooth = Smooth;
    ++At(A).Switches;
  }
  void ClearEndFrameEvents() override { EventsOn = false; }
  TScenarioCamera Camera() const override { return Cam; }

  // Uses at(), so a wrong index throws and fails the test; a negative one becomes a huge size_t
  // and throws too.
  TFakeActor& At(int32_t A) { return Actors.at(static_cast<size_t>(A)); }
  const TFakeActor& At(int32_t A) const { return Actors.at(static_cast<size_t>(A)); }
};

// The default interval of 50 differs from the fake actor's 100, so reading 50 back proves that the
// player set it.
TMorphAnim Anim(const std::string& Name, uint8_t Mode = maLoop, int32_t Interval = 50) {
  TMorphAnim A;
  A.Name = Name;
  A.Mode = Mode;
  A.Interval = Interval;
  A.FramesCount = 4;
  return A;
}

TMorphCol Col(const std::string& Name, std::vector<TMorphAnim> Anims) {
  TMorphCol C;
  C.Name = Name;
  C.Anims = std::move(Anims);
  return C;
}

TSCColAnim Entry(const std::string& C, const std::string& A) {
  TSCColAnim E;
  E.ColName = C;
  E.AnimName = A;
  return E;
}

TSceneBItem Scene(TSCColAnim Main, TSCColAnims Parts = {}) {
  return {std::move(Main), std::move(Parts)};
}

class ScenarioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Legs, Torso, Head play their own animations; Ghost plays Legs' as a proxy.
    Cols = {Col("Legs", {Anim("walk"), Anim("run", maBounceForward, 30)}),
            Col("Torso", {Anim("wave", maPlayOnce, 70), Anim("still", maNone)}),
            Col("Head", {Anim("nod", maExternal)}), Col("Ghost", {})};
    Cols[3].IsProxy = true;
    // Written in lower case on purpose of the lookup: the proxy must still find "Legs".
    Cols[3].ProxyName = "legs";
    // Keeps the actors that are already there. A test that calls SetUp again must replace Stage
    // itself, or old modes and counts stay.
    Stage.Actors.resize(Cols.size());
  }
  // Wraps the scenes in a single scenario and plays index 0. Stage.Exist must be false here,
  // otherwise Play stops the preview and the new scenes never start.
  void PlayScenes(TSceneBItems Scenes) {
    TSceneB S;
    S.Name = "S";
    S.Scenes = std::move(Scenes);
    Scenarios = {S};
    Player.Play(Scenarios, Cols, Stage, Host, 0);
  }
  // Plays the stage's part in reporting that an actor reached its last frame; the result says what
  // the player did with the event.
  TScenarioStep EndFrame(int32_t Actor) {
    return Player.SwithToNextScenarioScene(Scenarios, Cols, Stage, Host, Actor, true);
  }

  TMorphCols Cols;
  TSceneBs Scenarios;
  TFakeStage Stage;
  TFakeHost Host;
  TScenarioPlayer Player;
};

TEST_F(ScenarioPlayerTest, ScenesPlayInTurnEndedByTheMainEntryOrABreakingPart) {
  // Both names differ in letter case from the collection's "Torso" and "wave", so the scene plays
  // only if lookups ignore case.
  TSCColAnim Torso = Entry("TORSO", "Wave"), Head = Entry("head", "nod");
  Head.BreakOnEnd = true;
  PlayScenes({Scene(Entry("Legs", "walk"), {Torso}), Scene(Entry("Torso", "still"), {Head}),
              Scene(Entry("Legs", "run"))});

  // The first scene starts at Play.
  EXPECT_EQ(Stage.Created, 1);
  EXPECT_EQ(Player.CurrentScene(), 0);
  EXPECT_EQ(Stage.At(0).Playing, "walk");
  EXPECT_EQ(IndexOfMorphAnim(Cols[0].Anims, Stage.At(0).Playing), 0);
  EXPECT_EQ(Stage.At(0).Interval, 50);
  EXPECT_EQ(Stage.At(1).Playing, "Wave");
  // The text counts from one: scene index 0 of three is shown as 1/3.
  EXPECT_EQ(Host.StatusTexts.back(), "Current scene: 1/3) Legs & walk");

  // A part without the break option ends nothing; another actor's event is not its own.
  EXPECT_EQ(EndFrame(1), TScenarioStep::Ignored);
  EXPECT_EQ(EndFrame(2), TScenarioStep::Ignored);
  EXPECT_EQ(Player.CurrentScene(), 0);
  EXPECT_EQ(EndFrame(0), TScenarioStep::Advanced);
  EXPECT_EQ(Player.CurrentScene(), 1);
  EXPECT_EQ(Stage.At(1).Playing, "still");

  // With the break option the part's end starts the next scene too.
  EXPECT_EQ(EndFrame(2), TScenarioStep::Advanced);
  EXPECT_EQ(Player.CurrentScene(), 2);
  EXPECT_EQ(Stage.At(0).Playing, "run");
  EXPECT_EQ(IndexOfMorphAnim(Cols[0].Anims, Stage.At(0).Playing), 1);
  EXPECT_EQ(Stage.At(0).Interval, 30);
  EXPECT_EQ(Stage.FreeRequests, 0);
  EXPECT_TRUE(Stage.EventsOn);

  // After the last scene the trigger stops on its frame, and freeing waits for the next tick.
  EXPECT_EQ(EndFrame(0), TScenarioStep::Stopped);
  EXPECT_EQ(Stage.At(0).Mode, maNone);
  EXPECT_FALSE(Stage.EventsOn);
  EXPECT_EQ(Stage.FreeRequests, 1);
  EXPECT_EQ(Stage.FreedNow, 0);
  EXPECT_EQ(Host.Beeps, 2);  // "still" has mode none, "nod" external
  // Status[2] is where a failed playback puts its error text, so a normal end must leave it empty.
  EXPECT_TRUE(Host.Status[2].empty());
}

TEST_F(ScenarioPlayerTest, ModesAndBlendsOfMainEntriesAndParts) {
  struct Case {
    const char* Title;
    TSCColAnim Entry;
    bool IsPart;
    int32_t Actor;
    int32_t Start, End;  // the range the actor played before
    // The animation's own mode, or its fallback, comes first, then the one PlayOnce asks for. For
    // "run" that is maBounceForward followed by maLoop when it is off or maPlayOnce when it is on.
    std::vector<uint8_t> Modes;
    // A main entry that asks to blend does so when the actor's earlier range is 0 to 3 but not
    // when it is 2 to 2. A part that asks blends even from 2 to 2.
    bool Smooth;
    // One beep for each mode replaced by a fallback: maNone on the main entry becomes maLoop,
    // maExternal on the part becomes maPlayOnce.
    int32_t Beeps;
  };
  const auto With = [](TSCColAnim E, bool Once, bool Smooth) {
    E.PlayOnce = Once;
    E.StartSmooth = Smooth;
    return E;
  };
  const std::vector<Case> Cases = {
      {"main loops",
       With(Entry("Legs", "run"), false, false),
       false,
       0,
       0,
       3,
       {maBounceForward, maLoop},
       false,
       0},
      {"main once, blending",
       With(Entry("Legs", "run"), true, true),
       false,
       0,
       0,
       3,
       {maBounceForward, maPlayOnce},
       true,
       0},
      {"main blends only out of a range",
       With(Entry("Legs", "walk"), false, true),
       false,
       0,
       2,
       2,
       {maLoop, maLoop},
       false,
       0},
      {"main none becomes loop",
       With(Entry("Torso", "still"), true, false),
       false,
       1,
       0,
       3,
       {maLoop, maPlayOnce},
       false,
       1},
      {"part external becomes once",
       With(Entry("Head", "nod"), false, true),
       true,
       2,
       2,
       2,
       {maPlayOnce, maLoop},
       true,
       1},
      {"proxy plays its collection's",
       With(Entry("Ghost", "RUN"), false, false),
       true,
       3,
       0,
       3,
       {maBounceForward, maLoop},
       false,
       0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Title);
    SetUp();
    Host.Beeps = 0;
    // Without a new stage the actors of the previous case would still exist, and Play would stop
    // them instead of playing this case.
    Stage = TFakeStage();
    Stage.Actors.resize(Cols.size());
    Stage.At(C.Actor).Start = C.Start;
    Stage.At(C.Actor).End = C.End;
    // A part needs a main entry to play under. Torso's "wave" has a mode that is kept without a
    // beep, and it runs on actor 1, so the records of actors 2 and 3 belong to the tested part
    // alone.
    if (C.IsPart)
      PlayScenes({Scene(Entry("Torso", "wave"), {C.Entry})});
    else
      PlayScenes({Scene(C.Entry)});
    EXPECT_EQ(Player.CurrentScene(), 0);
    EXPECT_EQ(Stage.At(C.Actor).Modes, C.Modes);
    EXPECT_EQ(Stage.At(C.Actor).Smooth, C.Smooth);
    EXPECT_EQ(Stage.At(C.Actor).Playing, C.Entry.AnimName);
    EXPECT_EQ(Host.Beeps, C.Beeps);
  }
}

TEST_F(ScenarioPlayerTest, AMissingPieceEndsThePlaybackWithAnError) {
  struct Case {
    const char* Title;
    TSCColAnim Main;
    bool ActorMissing;
  };
  const std::vector<Case> Cases = {
      {"no such collection", Entry("Tail", "walk"), false},
      {"no such animation", Entry("Legs", "jump"), false},
      {"proxy without its collection", Entry("Ghost", "walk"), false},
      {"collection without an actor", Entry("Legs", "walk"), true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Title);
    SetUp();
    // Has to follow SetUp, which rebuilds the collections and points the proxy back at "legs".
    if (std::string(C.Title) == "proxy without its collection") Cols[3].ProxyName = "Wings";
    Stage = TFakeStage();
    Stage.Actors.resize(Cols.size());
    Stage.At(0).Exists = !C.ActorMissing;
    Host.Beeps = 0;
    // The host lives through all the cases, so the error text of the last one would otherwise
    // satisfy the check below.
    Host.Status[2].clear();
    // The second scene is playable, so the error shows that a broken main entry ends the playback
    // instead of being passed over.
    PlayScenes({Scene(C.Main), Scene(Entry("Legs", "walk"))});
    EXPECT_EQ(Host.Status[2], "Error! Scenarion playing terminated.");
    EXPECT_EQ(Host.Beeps, 1);
    EXPECT_EQ(Stage.FreeRequests, 1);
    EXPECT_FALSE(Stage.EventsOn);
  }
  // A part that names something missing is skipped without a word.
  SetUp();
  Stage = TFakeStage();
  Stage.Actors.resize(Cols.size());
  Host.Status[2].clear();
  PlayScenes({Scene(Entry("Legs", "walk"), {Entry("Tail", "x"), Entry("Torso", "jump")})});
  EXPECT_TRUE(Host.Status[2].empty());
  EXPECT_EQ(Stage.FreeRequests, 0);
  // Torso's actor exists but has no "jump", so it is left as it was.
  EXPECT_EQ(Stage.At(1).Switches, 0);
}

TEST_F(ScenarioPlayerTest, EmptyScenarioStopsAtOnceAndStopKeepsTheCameraPlaceOfPlay) {
  PlayScenes({});
  EXPECT_EQ(Stage.FreeRequests, 1);
  // No scene was started, so no "Current scene" text was sent, and stopping is not reported as an
  // error either.
  EXPECT_TRUE(Host.StatusTexts.empty());
  EXPECT_TRUE(Host.Status[2].empty());

  // Play, the camera moves while following, "Stop": the place kept is where Play found the
  // camera, not where Stop found it.
  Stage = TFakeStage();
  Stage.Actors.resize(Cols.size());
  Stage.Cam.Position = {1, 2, 3};
  Stage.Cam.Target = {4, 5, 6};
  Stage.Cam.HasTarget = true;
  PlayScenes({Scene(Entry("Legs", "walk"))});
  Stage.Cam.Position = {9, 9, 9};
  // The same call as in PlayScenes, but now the actors exist: it frees them at once and creates
  // none, so Created stays at 1.
  Player.Play(Scenarios, Cols, Stage, Host, 0);
  EXPECT_EQ(Stage.FreedNow, 1);
  EXPECT_EQ(Stage.Created, 1);
  EXPECT_EQ(Player.SavedCamera().Position, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Player.SavedCamera().Target, (TAffineVector{4, 5, 6}));
  EXPECT_TRUE(Player.SavedCamera().HasTarget);

  // No scenario selected: the running preview stops; without one nothing happens.
  Stage.Exist = true;
  Player.Play(Scenarios, Cols, Stage, Host, -1);
  EXPECT_EQ(Stage.FreedNow, 2);
  Player.Play(Scenarios, Cols, Stage, Host, -1);
  EXPECT_EQ(Stage.FreedNow, 2);
  EXPECT_EQ(Stage.Created, 1);
}

TEST_F(ScenarioPlayerTest, CameraFollowsOnlyWhatThisPlaybackNames) {
  TSCColAnim Main = Entry("Legs", "walk"), Part = Entry("Torso", "wave"),
             Head = Entry("Head", "nod");
  Main.SetPosition = true;
  Part.SetPosition = true;  // the main entry set it first
  Part.Focus = true;
  Head.Focus = true;  // the part before it set it first
  PlayScenes({Scene(Main, {Part, Head}), Scene(Entry("Head", "nod"))});
  // The main entry on actor 0 and the part on actor 1 both ask for the position, and the main
  // entry wins. It does not ask for focus, so that goes to the first part that does, actor 1
  // before actor 2.
  EXPECT_EQ(Player.PositionActor(), 0);
  EXPECT_EQ(Player.FocusActor(), 1);
  // A scene that names none keeps the last choice.
  EndFrame(0);
  EXPECT_EQ(Player.CurrentScene(), 1);
  EXPECT_EQ(Player.PositionActor(), 0);
  EXPECT_EQ(Player.FocusActor(), 1);

  // The next playback starts with none: the camera keeps its place unless its scenes ask.
  Stage.Exist = false;
  PlayScenes({Scene(Entry("Head", "nod"))});
  EXPECT_EQ(Player.PositionActor(), -1);
  EXPECT_EQ(Player.FocusActor(), -1);
}

}  // namespace
