#include "model/document.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "model/texture_undo.h"

namespace {

// A document with what it signals recorded.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&Doc, &TDocument::Changed, [this](TChanges c) { Changes.push_back(c); });
    QObject::connect(&Doc, &TDocument::ModifiedChanged, [this](bool m) { Modified.push_back(m); });
  }
  // A command as the command runner makes it: an undo point, the change, the signals.
  void Command(const char* Caption) {
    Doc.Undo.AddUndoPoint(Caption);
    Doc.MeshA1.emplace_back().Name = Caption;
    Doc.Mark(TChange::Meshes);
    Doc.EmitChanges();
  }

  TDocument Doc;
  std::vector<TChanges> Changes;
  std::vector<bool> Modified;
};

TEST_F(DocumentTest, ModifiedFollowsTheStateMarkedClean) {
  EXPECT_FALSE(Doc.IsModified());
  Command("A");
  EXPECT_TRUE(Doc.IsModified());
  Doc.Undo.UndoStep();
  EXPECT_FALSE(Doc.IsModified());  // back to the opened state
  Doc.Undo.RedoStep();
  EXPECT_TRUE(Doc.IsModified());

  Doc.SetClean();  // saved
  EXPECT_FALSE(Doc.IsModified());
  Doc.Undo.UndoStep();
  EXPECT_TRUE(Doc.IsModified());  // the saved state is the newer one now
  Doc.Undo.RedoStep();
  EXPECT_FALSE(Doc.IsModified());
  // A new command after an undo is another state, even with the same content.
  Doc.Undo.UndoStep();
  Command("A");
  EXPECT_TRUE(Doc.IsModified());
}

TEST_F(DocumentTest, ChangeOutsideTheHistoryStaysModifiedUntilClean) {
  Doc.MarkModified();
  EXPECT_TRUE(Doc.IsModified());
  Command("A");
  Doc.Undo.UndoStep();
  EXPECT_TRUE(Doc.IsModified());  // undoing does not take back what the history does not hold
  Doc.SetClean();
  EXPECT_FALSE(Doc.IsModified());
}

TEST_F(DocumentTest, EmitChangesSendsTheCollectedMaskOnce) {
  Doc.EmitChanges();  // nothing collected: no signal
  EXPECT_TRUE(Changes.empty());
  Doc.Mark(TChange::Points);
  Doc.Mark(TChange::Selection | TChange::RedrawPoints);
  Doc.Mark(TChange::Points);
  EXPECT_EQ(Doc.Pending(), TChange::Points | TChange::Selection | TChange::RedrawPoints);
  EXPECT_TRUE(Changes.empty());  // marking alone signals nothing
  Doc.EmitChanges();
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_EQ(Changes[0], TChange::Points | TChange::Selection | TChange::RedrawPoints);
  EXPECT_EQ(Doc.Pending(), TChanges{});
  Doc.EmitChanges();  // the mask was emptied
  EXPECT_EQ(Changes.size(), 1u);
  // No undo point: the model is still the clean state.
  EXPECT_TRUE(Modified.empty());
}

TEST_F(DocumentTest, ModifiedChangedOnlyWhenTheStateChanges) {
  Command("A");
  Command("B");
  EXPECT_EQ(Modified, std::vector<bool>{true});
  EXPECT_EQ(Changes.size(), 2u);

  Doc.Undo.UndoStep();
  Doc.EmitChanges();  // still modified, and an empty mask: neither signal
  EXPECT_EQ(Modified, std::vector<bool>{true});
  EXPECT_EQ(Changes.size(), 2u);
  Doc.Undo.UndoStep();
  Doc.EmitChanges();  // back at the clean state, with no bits to send
  EXPECT_EQ(Modified, (std::vector<bool>{true, false}));
  EXPECT_EQ(Changes.size(), 2u);

  Doc.Undo.RedoStep();
  Doc.EmitChanges();
  Doc.SetClean();  // a save signals the change at once
  EXPECT_EQ(Modified, (std::vector<bool>{true, false, true, false}));
  Doc.SetClean();
  Doc.EmitChanges();
  EXPECT_EQ(Modified.size(), 4u);

  Doc.MarkModified();
  Doc.EmitChanges();
  EXPECT_EQ(Modified, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(DocumentTest, ResetEmptiesTheModelAndKeepsWorkPointMaterialsAndHistory) {
  Command("A");
  Doc.MeshCur = 0;
  Doc.TextureCur = 1;
  Doc.WorkPoint.Position = {1, 2, 3};
  Doc.GLMaterialLibrary.Add("Stone");
  Doc.Reset();
  ASSERT_EQ(Doc.GLMaterialLibrary.Count(), 1);
  EXPECT_EQ(Doc.GLMaterialLibrary.Items(0).Name, "Stone");
  EXPECT_TRUE(Doc.MeshA1.empty());
  EXPECT_EQ(Doc.MeshCur, -1);
  EXPECT_EQ(Doc.TextureCur, 1);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Doc.Undo.UndoItems().size(), 1u);
  EXPECT_TRUE(Doc.Pending() & TChange::Meshes);
  EXPECT_TRUE(Doc.Pending() & TChange::RebuildAll);
}

// The pictures of the materials are saved with the model: a change of their pixels is an
// unsaved change, and the texture undo that puts the saved picture back makes the document
// clean again, as an undo of a model edit does.
TEST_F(DocumentTest, ModifiedFollowsTheMaterialPictures) {
  QImage Grey(4, 4, QImage::Format_RGB32);
  Grey.fill(qRgb(128, 128, 128));
  TGLLibMaterial* Stone = Doc.GLMaterialLibrary.AddTextureMaterial("stone", Grey);
  Doc.GLMaterialLibrary.Add("plain");
  TUndoTx Pictures(Doc.GLMaterialLibrary);
  Doc.SetClean();
  ASSERT_FALSE(Doc.IsModified());

  // A stroke paints into the picture in place.
  Pictures.AddTextureUndoPoint("stone");
  Stone->Texture.Image.setPixel(1, 1, qRgb(255, 0, 0));
  Doc.EmitChanges();
  EXPECT_TRUE(Doc.IsModified());
  ASSERT_TRUE(Pictures.UndoTexture("stone"));
  Doc.EmitChanges();
  EXPECT_FALSE(Doc.IsModified());
  // An image command gives the material another picture; a redo brings it back.
  Pictures.AddTextureUndoPoint("stone");
  Stone->Texture.Image = Grey.mirrored();
  EXPECT_TRUE(Doc.IsModified());
  ASSERT_TRUE(Pictures.UndoTexture("stone"));
  EXPECT_FALSE(Doc.IsModified());
  ASSERT_TRUE(Pictures.RedoTexture("stone"));
  EXPECT_TRUE(Doc.IsModified());
  Doc.SetClean();  // saved with it
  EXPECT_FALSE(Doc.IsModified());
  // A bake gives a material without picture one, and adds a material with its own.
  Doc.GLMaterialLibrary.LibMaterialByName("plain")->Texture.Image = Grey;
  EXPECT_TRUE(Doc.IsModified());
  Doc.SetClean();
  Doc.GLMaterialLibrary.AddTextureMaterial("LightMap1", Grey);
  EXPECT_TRUE(Doc.IsModified());
  EXPECT_EQ(Modified, (std::vector<bool>{true, false}));
}

}  // namespace
