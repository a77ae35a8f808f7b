#include "meshedit/command_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "meshedit/point_editors.h"
#include "model/document.h"

namespace {

// A document with one cube mesh (current, texture layer 0 with three points), a runner over it
// with a fake user interface, and the change masks it emits.
struct RunnerFixture : ::testing::Test {
  TDocument Doc;
  TFakeHost Host;
  TCommandRunner Runner{Doc, Host};
  std::vector<TChanges> Emitted;
  // The point editor's markers, as the main window keeps them.
  TAffineVectorList Positions;
  TVectorList Colors;
  TEditGesture PointGesture{PointEditorUndoCaption};
  TEditGesture TexturePointGesture{TexturePointEditorUndoCaption};

  RunnerFixture() {
    Doc.MeshA1.push_back(fixtures::Cube([](int) { return 0u; }));
    Doc.MeshA1[0].Name = "Cube";
    Doc.MeshA1[0].Textr1[0].resize(3);
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Doc.TextureCur = 0;
    for (const TPointA& p : Doc.MeshA1[0].Points) {
      Positions.Add(p.Position());
      Colors.Add(TVector{1, 1, 1, 1});
    }
    Doc.Undo.Markers = {&Positions, &Colors};
    Doc.SetClean();
    QObject::connect(&Doc, &TDocument::Changed, [this](TChanges c) { Emitted.push_back(c); });
  }

  TPointA& Point(int i) { return Doc.MeshA1[0].Points[static_cast<size_t>(i)]; }
  // A command that adds its undo point and renames the mesh.
  void Rename(const std::string& Name) {
    Doc.Undo.AddUndoPoint("Rename mesh");
    Doc.MeshA1[0].Name = Name;
    Doc.Mark(TChange::Meshes);
  }
  // The point editor's change handler as the main window runs it.
  bool EditPoint(int32_t Row, const TAffineVector& To) {
    bool Accepted = false;
    Runner.Run([&] {
      Accepted = EditOneSelectedPoint(Doc, PointGesture, {&Positions, &Colors}, Row, To);
    });
    return Accepted;
  }
  bool EditTexturePoint(int32_t Item, float U, float V) {
    bool Accepted = false;
    Runner.Run([&] { Accepted = EditFocusedTexturePoint(Doc, TexturePointGesture, Item, U, V); });
    return Accepted;
  }
};

TEST_F(RunnerFixture, ACommandEmitsWhatItMarkedOnceAtItsEnd) {
  EXPECT_TRUE(Runner.Run([&] {
    Rename("A");
    EXPECT_TRUE(Emitted.empty());  // nothing reaches the views before the end
    Doc.Mark(TChange::Selection);
  }));
  ASSERT_EQ(Emitted.size(), 1u);
  EXPECT_EQ(Emitted[0], TChange::Meshes | TChange::Selection);
  EXPECT_TRUE(Doc.IsModified());
  EXPECT_TRUE(Host.Errors.empty());
}

TEST_F(RunnerFixture, ANestedCommandIsPartOfTheOuterOneAndEmitsNothingItself) {
  EXPECT_TRUE(Runner.Run([&] {
    Doc.Mark(TChange::Points);
    EXPECT_TRUE(Runner.Run([&] { Doc.Mark(TChange::Selection); }));
    EXPECT_TRUE(Runner.Running());
    EXPECT_TRUE(Emitted.empty());
  }));
  EXPECT_FALSE(Runner.Running());
  ASSERT_EQ(Emitted.size(), 1u);
  EXPECT_EQ(Emitted[0], TChange::Points | TChange::Selection);
}

TEST_F(RunnerFixture, ACommandIsOneUndoPointHoweverManyItsOperationsAskFor) {
  // Two renames and a nested command, each asking for its point: one step undoes them all.
  EXPECT_TRUE(Runner.Run([&] {
    Rename("A");
    Rename("B");
    Runner.Run([&] {
      Doc.Undo.AddUndoPoint("Move point");
      Point(0).X = 1000;
    });
  }));
  ASSERT_EQ(Doc.Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Doc.Undo.Undo1().Caption, "Undo Rename mesh");
  // The next command has its own point.
  EXPECT_TRUE(Runner.Run([&] { Rename("C"); }));
  EXPECT_EQ(Doc.Undo.UndoItems().size(), 2u);
  EXPECT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(Doc.MeshA1[0].Name, "B");
  EXPECT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(Doc.MeshA1[0].Name, "Cube");
  EXPECT_EQ(float{Point(0).X}, Positions[0][0]);
  // Outside a command every call is a point, as operations run alone expect.
  Rename("D");
  Rename("E");
  EXPECT_EQ(Doc.Undo.UndoPos(), 1);
}

TEST_F(RunnerFixture, AFailingCommandLeavesTheModelAndTheHistoryAsTheyWere) {
  Runner.Run([&] { Rename("Saved"); });
  Doc.SetClean();
  const size_t Points = Doc.Undo.UndoItems().size();
  const std::string UndoCaption = Doc.Undo.Undo1().Caption;
  Emitted.clear();

  // Each shape of failure: right after the first undo point, after a second one (a command run
  // inside another), in a command run inside another that catches nothing, and before any
  // change at all.
  const std::vector<std::pair<const char*, std::function<void()>>> Failures = {
      {"after one point",
       [&] {
         Rename("Half");
         Point(0).X = 1000;
         throw std::runtime_error("Disk full");
       }},
      {"after two points",
       [&] {
         Rename("Half");
         Rename("More");
         throw std::runtime_error("Disk full");
       }},
      {"in an inner command",
       [&] {
         Rename("Half");
         Runner.Run([&] {
           Rename("More");
           throw std::runtime_error("Disk full");
         });
         Point(1).Y = 1000;  // the outer command goes on, and is undone as a whole
       }},
      {"before any change", [] { throw std::runtime_error("Disk full"); }},
  };
  for (const auto& [Name, Body] : Failures) {
    SCOPED_TRACE(Name);
    Host.Errors.clear();
    Host.StatusTexts.clear();
    Emitted.clear();
    EXPECT_FALSE(Runner.Run(Body));
    EXPECT_EQ(Doc.MeshA1.size(), 1u);
    EXPECT_EQ(Doc.MeshA1[0].Name, "Saved");
    EXPECT_EQ(float{Point(0).X}, Positions[0][0]);
    EXPECT_EQ(float{Point(1).Y}, Positions[1][1]);
    EXPECT_EQ(Doc.Undo.UndoItems().size(), Points);
    EXPECT_EQ(Doc.Undo.Undo1().Caption, UndoCaption);
    EXPECT_FALSE(Doc.IsModified());
    // Told once, in a message and in the status bar; the views are rebuilt from the model.
    EXPECT_EQ(Host.Errors, std::vector<std::string>{"Disk full"});
    EXPECT_EQ(Host.StatusTexts, std::vector<std::string>{"Disk full"});
    ASSERT_EQ(Emitted.size(), 1u);
    EXPECT_TRUE(Emitted[0].testFlag(TChange::RebuildAll));
    EXPECT_FALSE(Runner.Running());
  }
  // The history still works: the saved rename undoes.
  EXPECT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(Doc.MeshA1[0].Name, "Cube");
}

TEST_F(RunnerFixture, ARefusedCommandBeepsSaysWhyAndChangesNothing) {
  bool Ran = false;
  EXPECT_FALSE(Runner.Run(false, "Select a mesh.", [&] { Ran = true; }));
  EXPECT_FALSE(Ran);
  EXPECT_EQ(Host.Beeps, 1);
  EXPECT_EQ(Host.StatusTexts, std::vector<std::string>{"Select a mesh."});
  EXPECT_TRUE(Emitted.empty());
  EXPECT_TRUE(Runner.Run(true, "Select a mesh.", [&] { Ran = true; }));
  EXPECT_TRUE(Ran);
  EXPECT_EQ(Host.Beeps, 1);
}

TEST_F(RunnerFixture, ACommandWithoutWhatItNeedsDoesNothing) {
  int Ran = 0;
  Host.Enter = false;
  EXPECT_FALSE(Runner.Run(TCommandNeeds::FaceGroup, [&] { ++Ran; }));
  EXPECT_FALSE(Runner.Run(TCommandNeeds::Mesh, [&] { ++Ran; }));
  EXPECT_EQ(Ran, 0);
  EXPECT_EQ(Host.Beeps, 0);
  EXPECT_TRUE(Emitted.empty());
  EXPECT_TRUE(Runner.Run(TCommandNeeds::Nothing, [&] { ++Ran; }));
  Host.Enter = true;
  EXPECT_TRUE(Runner.Run(TCommandNeeds::FaceGroup, [&] {
    ++Ran;
    Rename("A");
  }));
  EXPECT_EQ(Ran, 2);
  ASSERT_EQ(Emitted.size(), 1u);
  EXPECT_EQ(Doc.Undo.UndoItems().size(), 1u);
}

// The modified state after each kind of command, and the undo points it leaves.
struct ModifiedCase {
  const char* Name;
  std::function<void(RunnerFixture&)> Steps;
  bool Modified;
  size_t UndoPoints;
};

void PrintTo(const ModifiedCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class ModifiedState : public RunnerFixture, public ::testing::WithParamInterface<ModifiedCase> {};

TEST_P(ModifiedState, FollowsTheHistorysCleanState) {
  const ModifiedCase& c = GetParam();
  c.Steps(*this);
  EXPECT_EQ(Doc.IsModified(), c.Modified);
  EXPECT_EQ(Doc.Undo.UndoItems().size(), c.UndoPoints);
}

const TAffineVector To{7, 8, 9};

INSTANTIATE_TEST_SUITE_P(
    Cases, ModifiedState,
    ::testing::Values(
        ModifiedCase{"RefusedCommand",
                     [](RunnerFixture& F) { F.Runner.Run(false, "", [&] { F.Rename("A"); }); },
                     false, 0},
        ModifiedCase{"EmptyCommand",
                     [](RunnerFixture& F) {
                       // A command that finds nothing to do adds no undo point.
                       F.Runner.Run([&] {
                         TUndoPointOnce Once(&F.Doc.Undo, "Delete points");
                         F.Doc.Mark(TChange::Selection);
                       });
                     },
                     false, 0},
        ModifiedCase{"RefusedUndo",
                     [](RunnerFixture& F) {
                       // "There is no any undos.": the history refuses and stays where it is.
                       F.Runner.Run([&] { F.Doc.Undo.UndoStep(); });
                     },
                     false, 0},
        ModifiedCase{"PointEditorEdit",
                     [](RunnerFixture& F) {
                       F.Point(5).Selected = 1;
                       EXPECT_TRUE(F.EditPoint(5, To));
                       EXPECT_EQ(F.Point(5).Position(), To);
                       EXPECT_EQ(F.Doc.Undo.Undo1().Caption, "Undo Edit point position");
                     },
                     true, 1},
        ModifiedCase{"PointEditorRefused",
                     [](RunnerFixture& F) {
                       F.Point(1).Selected = F.Point(5).Selected = 1;
                       EXPECT_FALSE(F.EditPoint(5, To));
                     },
                     false, 0},
        ModifiedCase{"PointEditorSamePosition",
                     [](RunnerFixture& F) {
                       F.Point(5).Selected = 1;
                       EXPECT_TRUE(F.EditPoint(5, F.Point(5).Position()));
                     },
                     false, 0},
        ModifiedCase{"TexturePointEditorEdit",
                     [](RunnerFixture& F) {
                       EXPECT_TRUE(F.EditTexturePoint(1, 0.5f, 0.25f));
                       EXPECT_EQ(F.Doc.Undo.Undo1().Caption, "Undo Edit texture point");
                     },
                     true, 1},
        ModifiedCase{"TexturePointEditorRefused",
                     [](RunnerFixture& F) { EXPECT_FALSE(F.EditTexturePoint(3, 0.5f, 0.25f)); },
                     false, 0},
        ModifiedCase{"UndoBackToTheSavedPoint",
                     [](RunnerFixture& F) {
                       F.Point(5).Selected = 1;
                       F.EditPoint(5, To);
                       F.EditTexturePoint(1, 0.5f, 0.25f);
                       F.Runner.Run([&] { F.Doc.Undo.UndoStep(); });
                       EXPECT_TRUE(F.Doc.IsModified());
                       F.Runner.Run([&] { F.Doc.Undo.UndoStep(); });
                       EXPECT_EQ(F.Point(5).Position(), F.Positions[5]);
                     },
                     false, 2},
        ModifiedCase{"RedoPastTheSavedPoint",
                     [](RunnerFixture& F) {
                       F.Point(5).Selected = 1;
                       F.EditPoint(5, To);
                       F.Runner.Run([&] { F.Doc.Undo.UndoStep(); });
                       F.Runner.Run([&] { F.Doc.Undo.RedoStep(); });
                       EXPECT_EQ(F.Point(5).Position(), To);
                     },
                     true, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RunnerFixture, OneEditingGestureIsOneUndoPoint) {
  Point(5).Selected = 1;
  const TAffineVector Start = Point(5).Position();
  // Typing "7", "8", "9" into the X edit: three edits of one point, one gesture.
  for (float X : {7.0f, 78.0f, 789.0f}) EXPECT_TRUE(EditPoint(5, {X, Start[1], Start[2]}));
  EXPECT_EQ(Doc.Undo.UndoItems().size(), 1u);
  EXPECT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(Point(5).Position(), Start);
  EXPECT_FALSE(Doc.IsModified());

  // Whatever ends a gesture makes the next edit a new undo point: the editor losing the focus,
  // another undo point in between, a save, or an edit of another element.
  struct Ending {
    const char* Name;
    std::function<void()> Between;
  };
  const Ending Endings[] = {
      {"focus left", [&] { PointGesture.End(); }},
      {"another command", [&] { Runner.Run([&] { Rename("B"); }); }},
      {"saved", [&] { Doc.SetClean(); }},
  };
  for (const Ending& E : Endings) {
    SCOPED_TRACE(E.Name);
    EditPoint(5, {1, 2, 3});
    E.Between();
    const size_t Before = Doc.Undo.UndoItems().size();
    EXPECT_TRUE(EditPoint(5, {4, 5, 6}));
    EXPECT_EQ(Doc.Undo.UndoItems().size(), Before + 1);
    EXPECT_TRUE(Doc.IsModified());
  }
  // The texture-point editor: another point of the layer starts another gesture.
  const size_t Before = Doc.Undo.UndoItems().size();
  EditTexturePoint(0, 0.1f, 0.1f);
  EditTexturePoint(0, 0.2f, 0.1f);
  EditTexturePoint(2, 0.2f, 0.1f);
  EXPECT_EQ(Doc.Undo.UndoItems().size(), Before + 2);
}

TEST_F(RunnerFixture, EditorEditsMarkWhatTheyChanged) {
  Point(5).Selected = 1;
  EditPoint(5, To);
  EditTexturePoint(1, 0.5f, 0.25f);
  EXPECT_EQ(Emitted, (std::vector<TChanges>{TChange::Points, TChange::TexturePoints}));
  // The markers move with the model point: the points display shows the new place.
  EXPECT_EQ(Positions[5], To);
}

}  // namespace
