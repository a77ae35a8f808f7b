// The window's primitive generator: made at the first show, its undo points in the document's
// history, its refusals told through the window.

#include <gtest/gtest.h>

#include "../../main_window_fixture.h"
#include "model/undo_history.h"
#include "primitives/ui/primitive_page_controller.h"
#include "primitives/vexmo_elements.h"

namespace {

using PrimitiveGenerator = TShownMainWindowWith<SilentDialogs>;

// Runs one build that succeeds and one that is refused on the same mesh, so the second half can
// also show what a refusal leaves behind.
TEST_F(PrimitiveGenerator, BuildsWithTheDocumentsHistoryAndTellsRefusals) {
  ASSERT_NE(Form->Primitives().PrimElements, nullptr);
  TVexmoElements& E = *Form->Primitives().PrimElements;
  EXPECT_TRUE(E.RecordUndo);
  TMeshA Scratch;
  // One face group is there before the build, which is called with index 0.
  Scratch.FaceG.resize(1);
  ASSERT_TRUE(E.BuildPrimitive(static_cast<int32_t>(TPrimType::Box), Scratch, 0,
                               PrimitiveDefaultParams(0), false, true));
  EXPECT_EQ(Scratch.Points.size(), 8u);
  ASSERT_FALSE(Doc().Undo.UndoItems().empty());
  // The undo point is looked up in the document's own history although the mesh built is a local
  // one, which shows that the generator was wired to that history.
  EXPECT_EQ(Doc().Undo.UndoItems().back().Caption, "Create cube");

  TPrimParams Huge = PrimitiveDefaultParams(static_cast<int32_t>(TPrimType::Torus));
  // Both counts at 32767 multiply to 1,073,676,289, a size the generator has to turn down rather
  // than build.
  Huge.Ints[0] = Huge.Ints[1] = 32767;
  // Counted just before the refused call, so that exactly one new message can be expected whatever
  // was shown earlier.
  const qsizetype Before = Dialogs.Messages.size();
  EXPECT_FALSE(
      E.BuildPrimitive(static_cast<int32_t>(TPrimType::Torus), Scratch, 0, Huge, false, true));
  ASSERT_EQ(Dialogs.Messages.size(), Before + 1);
  EXPECT_EQ(Dialogs.Messages.back().toStdString(), E.LastError);
  // Still the 8 points of the box: a refused build leaves the mesh as the last good one made it.
  EXPECT_EQ(Scratch.Points.size(), 8u);
}

}  // namespace
