/*
 * Tests undo and redo of texture images in a material library, where an image is told apart by the
 * red value it was filled with. The fixture gives materials M and N the same starting image, and
 * its paint helper records an undo point before overwriting the pixels. The tests then step back
 * and forth and read the red value to see which image is in place. Refused steps return false, and
 * some tests also count the beeps.
 */
#include "model/texture_undo.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "engine/material_library.h"
#include "mesh_fixtures.h"

namespace {

class TextureUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Shade(0));
    Library.AddTextureMaterial("M", image);
    Library.AddTextureMaterial("N", image);
    // The lambda reads MaxLength when it is called, so a test can still change the limit after
    // SetUp.
    Undo.UndoTxMaxLength = [this] { return MaxLength; };
  }

  // Semi-transparent colours, told apart by their red value.
  static QColor Shade(int i) { return QColor(10 * i, 20, 30, 128); }
  QImage& Image(const char* name) { return Library.LibMaterialByName(name)->Texture.Image; }
  // Reverses Shade: a red of 20 gives 2. ARGB32 is not premultiplied, so alpha 128 does not round
  // the red value.
  int RedOf(const char* name) { return Image(name).pixelColor(1, 1).red() / 10; }
  // An image command on the material: an undo point, then the texture is painted over.
  void Paint(const char* name, int shade) {
    // Must precede the fill, since the undo point has to capture the old pixels: painting 1 and
    // then 2 records shades 0 and 1.
    Undo.AddTextureUndoPoint(name);
    Image(name).fill(Shade(shade));
  }

  TGLMaterialLibrary Library;
  // Built from Library, so it has to be declared after it.
  TUndoTx Undo{Library};
  int32_t MaxLength = 5;
  fixtures::BeepCounter Beeps;
};

TEST_F(TextureUndoTest, UndoStepsBackPerCommandThenBeeps) {
  Paint("M", 1);
  Paint("M", 2);
  EXPECT_TRUE(Undo.UndoTexture("M"));
  EXPECT_EQ(RedOf("M"), 1);
  EXPECT_TRUE(Undo.UndoTexture("M"));
  EXPECT_EQ(RedOf("M"), 0);
  EXPECT_FALSE(Undo.UndoTexture("M"));
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(RedOf("M"), 0);
}

TEST_F(TextureUndoTest, RestoredImageKeepsItsFormatAndAlpha) {
  Paint("M", 3);
  ASSERT_TRUE(Undo.UndoTexture("M"));
  EXPECT_EQ(Image("M").format(), QImage::Format_ARGB32);
  EXPECT_EQ(Image("M").pixelColor(2, 2), Shade(0));
  EXPECT_TRUE(Library.LibMaterialByName("M")->Texture.Enabled());
}

TEST_F(TextureUndoTest, OtherMaterialShownBeepsAndKeepsThePosition) {
  Paint("M", 1);
  // N has a picture too, but the only entry belongs to M.
  EXPECT_FALSE(Undo.UndoTexture("N"));
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(Undo.TxUndoPos(), 0);
  EXPECT_FALSE(Undo.UndoTexture("Unknown"));
  EXPECT_TRUE(Undo.UndoTexture("M"));
  EXPECT_EQ(RedOf("M"), 0);
}

TEST_F(TextureUndoTest, OnlyTheLastEntriesWithinTheLengthAreRestorable) {
  MaxLength = 2;
  for (int i = 1; i <= 4; ++i) Paint("M", i);
  // The four points hold shades 0 to 3. With a length of 2, undo restores 3, then 2, and refuses
  // 1, though four entries are still listed.
  EXPECT_TRUE(Undo.UndoTexture("M"));
  EXPECT_TRUE(Undo.UndoTexture("M"));
  EXPECT_EQ(RedOf("M"), 2);
  EXPECT_FALSE(Undo.UndoTexture("M"));
  EXPECT_EQ(Undo.TxUndoItems().size(), 4u);
}

TEST_F(TextureUndoTest, TextureWithoutPictureGetsNoEntry) {
  Library.LibMaterialByName("M")->Texture.SetEnabled(false);
  Undo.AddTextureUndoPoint("M");
  Library.Add("Plain");
  Undo.AddTextureUndoPoint("Plain");
  Undo.AddTextureUndoPoint("Missing");
  EXPECT_TRUE(Undo.TxUndoItems().empty());
}

TEST_F(TextureUndoTest, RedoTakesBackUndosUntilANewCommand) {
  Paint("M", 1);
  Paint("M", 2);
  ASSERT_TRUE(Undo.UndoTexture("M"));
  ASSERT_TRUE(Undo.UndoTexture("M"));
  EXPECT_FALSE(Undo.RedoTexture("N"));  // the redo belongs to M
  EXPECT_TRUE(Undo.RedoTexture("M"));
  EXPECT_EQ(RedOf("M"), 1);
  EXPECT_EQ(Image("M").pixelColor(0, 0).alpha(), 128);
  EXPECT_TRUE(Undo.RedoTexture("M"));
  EXPECT_EQ(RedOf("M"), 2);
  EXPECT_FALSE(Undo.RedoTexture("M"));
  // Undo works again on what was redone.
  EXPECT_TRUE(Undo.UndoTexture("M"));
  EXPECT_EQ(RedOf("M"), 1);
  // A new command drops the redo list.
  Paint("M", 7);
  EXPECT_FALSE(Undo.CanRedo());
  EXPECT_FALSE(Undo.RedoTexture("M"));
  // Returns to shade 1, the image just before the last paint, not to the dropped shade 2.
  EXPECT_TRUE(Undo.UndoTexture("M"));
  EXPECT_EQ(RedOf("M"), 1);
}

TEST_F(TextureUndoTest, ClearForgetsTheOldModelsImages) {
  Paint("M", 1);
  // Undoing first leaves something to redo, so the refused redo below shows that clearing dropped
  // it.
  ASSERT_TRUE(Undo.UndoTexture("M"));
  Undo.ClearTextureUndo();
  EXPECT_FALSE(Undo.UndoTexture("M"));
  EXPECT_FALSE(Undo.RedoTexture("M"));
  EXPECT_EQ(Undo.TxUndoPos(), -1);
  Paint("M", 4);
  EXPECT_TRUE(Undo.UndoTexture("M"));
  EXPECT_EQ(RedOf("M"), 0);
}

}  // namespace
