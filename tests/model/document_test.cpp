#include "model/document.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/picture_files.h"
#include "mesh_fixtures.h"
#include "model/texture_undo.h"

namespace {

// A document with what it signals recorded.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&Doc, &TDocument::Changed, [this](TChanges c) { Changes.push_back(c); });
    QObject::connect(&Doc, &TDocument::ModifiedChanged, [this](bool m) { Modified.push_back(m); });
  }
  // A mesh whose face groups name the materials, the first layer each, and the second layer
  // the first group's Material2: the materials a save writes.
  void UseMaterials(std::initializer_list<const char*> Names) {
    TMeshA& Mesh = Doc.MeshA1.emplace_back();
    Mesh.Name = "Uses";
    Mesh.Textr1[1].resize(1);
    for (const char* Name : Names) Mesh.FaceG.emplace_back().Material = Name;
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
  UseMaterials({"stone", "plain"});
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
  Doc.MeshA1[0].FaceG[0].Material2 = "LightMap1";
  Doc.GLMaterialLibrary.AddTextureMaterial("LightMap1", Grey);
  EXPECT_TRUE(Doc.IsModified());
  EXPECT_EQ(Modified, (std::vector<bool>{true, false}));
}

// Only the materials a save writes count: those the face groups name and what they draw with,
// or all of them while the save keeps the unused ones.
TEST_F(DocumentTest, OnlyTheMaterialsASaveWritesCount) {
  TGLMaterialLibrary& Library = Doc.GLMaterialLibrary;
  for (const char* Name : {"used", "second", "normals", "layer2", "spare"}) Library.Add(Name);
  UseMaterials({"used"});
  Doc.MeshA1[0].FaceG[0].Material2 = "layer2";
  Library.Items(0).Texture2Name = "second";
  auto Bump = std::make_shared<TGLSLBumpShader>();
  Bump->NormalTextureName = "normals";
  Library.LibMaterialByName("second")->Shader = Bump;
  Doc.SetClean();
  for (const char* Name : {"used", "second", "normals", "layer2", "spare"}) {
    SCOPED_TRACE(Name);
    TGLLibMaterial& M = *Library.LibMaterialByName(Name);
    M.FrontProperties.Emission = {1, 0, 0, 1};
    EXPECT_EQ(Doc.IsModified(), std::string(Name) != "spare");
    Doc.SavesUnusedMaterials = true;
    EXPECT_TRUE(Doc.IsModified());
    Doc.SavesUnusedMaterials = false;
    M.FrontProperties.Emission = {0, 0, 0, 1};
    EXPECT_FALSE(Doc.IsModified());
  }
  // A material the model names that is gone, or that was not there when saved.
  Library.Delete(Library.IndexOfName("layer2"));
  EXPECT_TRUE(Doc.IsModified());
  Doc.SetClean();
  Library.Add("layer2");
  EXPECT_TRUE(Doc.IsModified());
}

}  // namespace

// A save writes no selection: a step that changed only selections leaves the model as saved,
// also with its undo point, while a step that changed anything the file keeps counts, and its
// undo makes the model clean again.
TEST_F(DocumentTest, StepsThatChangeOnlySelectionsLeaveTheModelUnmodified) {
  TMeshA Box = fixtures::TexturedMesh(
      {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(0, 1, 0)},
      {fixtures::Trig(0, 1, 2, 1)});
  Box.Visible = true;
  Box.BoneWeights = {TVertexBoneWeightAs(3)};
  Box.MAnims = {TMAnim(1, TMFrame(3))};
  TMeshA Proxy;
  Proxy.MeshType = mtProxy;
  Proxy.Proxies.Items.resize(1);
  Doc.MeshA1 = {Box, Proxy};
  Doc.MeshCur = 0;
  Doc.SkelBones = {{"Root", 0, -1, "", 0}};
  TSkelAnim Walk = NewSkelAnim("Walk");
  Walk.Frames.assign(1, TAniFrames(1));
  Doc.SkelAnims = {Walk};
  Doc.MorphCols = {NewMorphCol("Body")};
  Doc.Scenarios.resize(1);
  struct TCase {
    const char* Name;
    void (*Change)(TModelState&);
    bool Saved;
  };
  const TCase Cases[] = {
      {"point selected", [](TModelState& M) { M.MeshA1[0].Points[1].Selected = 1; }, false},
      {"triangle selected", [](TModelState& M) { M.MeshA1[0].FaceG[0].FgTrig[0].Selected = 1; },
       false},
      {"texture point selected", [](TModelState& M) { M.MeshA1[0].Textr1[0][2].Selected = 1; },
       false},
      {"current mesh and group", [](TModelState& M) { M.MeshCur = 1, M.FaceCur = -1; }, false},
      {"proxy list's choice", [](TModelState& M) { M.MeshA1[1].Proxies.SelProxy = 3; }, false},
      {"point moved", [](TModelState& M) { M.MeshA1[0].Points[1].Z = 2; }, true},
      {"point's bone", [](TModelState& M) { M.MeshA1[0].Points[1].Bone = 1; }, true},
      {"texture point moved", [](TModelState& M) { M.MeshA1[0].Textr1[1][0].U = 0.5f; }, true},
      {"corner", [](TModelState& M) { M.MeshA1[0].FaceG[0].FgTrig[0].P2 = 1; }, true},
      {"texture index", [](TModelState& M) { M.MeshA1[0].FaceG[0].FgTrig[0].TexInd[1][0] = 2; },
       true},
      {"smoothing", [](TModelState& M) { M.MeshA1[0].FaceG[0].FgTrig[0].SmoothGroups = 4; }, true},
      {"group material", [](TModelState& M) { M.MeshA1[0].FaceG[0].Material2 = "Light"; }, true},
      {"group hidden", [](TModelState& M) { M.MeshA1[0].FaceG[0].Visible = false; }, true},
      {"mesh hidden", [](TModelState& M) { M.MeshA1[0].Visible = false; }, true},
      {"mesh renamed", [](TModelState& M) { M.MeshA1[0].Name = "Crate"; }, true},
      {"bone weight", [](TModelState& M) { M.MeshA1[0].BoneWeights[0][1].Weight = 1; }, true},
      {"vertex frame",
       [](TModelState& M) {
         M.MeshA1[0].MAnims[0][0][1] = {0, 0, 1};
       },
       true},
      {"proxy item", [](TModelState& M) { M.MeshA1[1].Proxies.Items[0].Matrix[3][0] = 2; }, true},
      {"proxy spline node", [](TModelState& M) { M.MeshA1[1].Proxies.Items[0].SelNode = 1; }, true},
      {"bone renamed", [](TModelState& M) { M.SkelBones[0].Name = "Hip"; }, true},
      {"bone key", [](TModelState& M) { M.SkelAnims[0].Frames[0][0].Position[0] = 1; }, true},
      {"morph collection", [](TModelState& M) { M.MorphCols[0].Name = "Torso"; }, true},
      {"scenario", [](TModelState& M) { M.Scenarios[0].Name = "Chase"; }, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Doc.SetClean();
    Doc.Undo.AddUndoPoint(C.Name);
    C.Change(Doc);
    Doc.Mark(TChange::Selection);
    Doc.EmitChanges();
    EXPECT_EQ(Doc.IsModified(), C.Saved);
    ASSERT_TRUE(Doc.Undo.UndoStep());
    EXPECT_FALSE(Doc.IsModified());
  }
  // A step after a change keeps it unsaved; the undo of the change alone makes the model
  // clean.
  Doc.Undo.AddUndoPoint("Move");
  Doc.MeshA1[0].Points[0].X = 3;
  Doc.EmitChanges();
  Doc.Undo.AddUndoPoint("Select");
  Doc.MeshA1[0].Points[0].Selected = 1;
  Doc.EmitChanges();
  EXPECT_TRUE(Doc.IsModified());
  ASSERT_TRUE(Doc.Undo.UndoStep());
  EXPECT_TRUE(Doc.IsModified());
  ASSERT_TRUE(Doc.Undo.UndoStep());
  EXPECT_FALSE(Doc.IsModified());
}

// The materials as a save writes them: the colours, the texture's stored settings and its
// picture count; the texture's offset and scale, which the file does not keep, do not.
TEST_F(DocumentTest, ModifiedFollowsWhatTheFileStoresOfTheMaterials) {
  TGLLibMaterial* Stone = Doc.GLMaterialLibrary.Add("stone");
  UseMaterials({"stone"});
  Doc.SetClean();
  struct TCase {
    const char* Name;
    void (*Change)(TGLLibMaterial&);
    bool Modified;
  };
  const TCase Cases[] = {
      {"diffuse", [](TGLLibMaterial& M) { M.FrontProperties.Diffuse[0] = 0.5f; }, true},
      {"shininess", [](TGLLibMaterial& M) { M.FrontProperties.SetShininess(20); }, true},
      {"texture on", [](TGLLibMaterial& M) { M.Texture.SetEnabled(true); }, true},
      {"wrap", [](TGLLibMaterial& M) { M.Texture.TextureWrap = twNone; }, true},
      {"second texture", [](TGLLibMaterial& M) { M.Texture2Name = "dirt"; }, true},
      {"bump shader", [](TGLLibMaterial& M) { M.Shader = std::make_shared<TGLSLBumpShader>(); },
       true},
      {"offset", [](TGLLibMaterial& M) { M.TextureOffset[0] = 0.25f; }, false},
      {"scale", [](TGLLibMaterial& M) { M.TextureScale[1] = 2; }, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TGLLibMaterial Saved = KeptMaterial(*Stone);
    C.Change(*Stone);
    EXPECT_EQ(Doc.IsModified(), C.Modified);
    *Stone = Saved;
    EXPECT_FALSE(Doc.IsModified());
  }
  // The bump shader's settings are changed in place: the kept state is a copy of its own.
  auto Bump = std::make_shared<TGLSLBumpShader>();
  Stone->Shader = Bump;
  Doc.SetClean();
  Bump->LightPower = 3;
  EXPECT_TRUE(Doc.IsModified());
}

// A material command keeps the library before and after it: its undo puts back what it
// changed and its redo brings it again, while the pictures, which have an undo of their own,
// and what was changed since without an undo point stay as they are.
TEST_F(DocumentTest, UndoAndRedoOfMaterialCommands) {
  QImage Grey(4, 4, QImage::Format_RGB32);
  Grey.fill(qRgb(128, 128, 128));
  TGLMaterialLibrary& Library = Doc.GLMaterialLibrary;
  Library.AddTextureMaterial("stone", Grey);
  Library.Add("wood");
  UseMaterials({"stone", "wood"});
  Doc.SetClean();
  const auto Material = [&](const char* Name) { return Library.LibMaterialByName(Name); };
  const auto Step = [this](const char* Caption, const std::function<void()>& Change) {
    Doc.Undo.AddUndoPoint(Caption);
    Doc.BeforeMaterialChange();
    Change();
    Doc.AfterMaterialChange();
    Doc.Mark(TChange::Materials);
    Doc.EmitChanges();
  };
  Step("Colour", [&] { Material("stone")->FrontProperties.Diffuse = {1, 0, 0, 1}; });
  EXPECT_TRUE(Doc.IsModified());
  // Painted and given an offset since, without an undo point of the model.
  QImage Painted = Grey;
  Painted.setPixel(0, 0, qRgb(0, 0, 0));
  Material("stone")->Texture.Image = Painted;
  Material("wood")->TextureOffset = {0.5f, 0, 0};

  ASSERT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(Material("stone")->FrontProperties.Diffuse, (TVector{0.8f, 0.8f, 0.8f, 1}));
  EXPECT_EQ(Material("stone")->Texture.Image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(Material("wood")->TextureOffset, (TAffineVector{0.5f, 0, 0}));
  EXPECT_TRUE(Doc.Pending() & TChange::Materials);
  Material("stone")->Texture.Image = Grey;
  EXPECT_FALSE(Doc.IsModified());
  ASSERT_TRUE(Doc.Undo.RedoStep());
  EXPECT_EQ(Material("stone")->FrontProperties.Diffuse, (TVector{1, 0, 0, 1}));
  EXPECT_TRUE(Doc.IsModified());

  // A material deleted comes back with its picture; one added goes.
  Step("Delete", [&] { Library.Delete(Library.IndexOfName("stone")); });
  Step("Add", [&] { Library.Add("glass"); });
  ASSERT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(Material("glass"), nullptr);
  ASSERT_TRUE(Doc.Undo.UndoStep());
  ASSERT_NE(Material("stone"), nullptr);
  EXPECT_EQ(Material("stone")->Texture.Image, Grey);
  EXPECT_EQ(Library.IndexOfName("stone"), 0);
  ASSERT_TRUE(Doc.Undo.RedoStep());
  EXPECT_EQ(Material("stone"), nullptr);
  ASSERT_TRUE(Doc.Undo.RedoStep());
  EXPECT_NE(Material("glass"), nullptr);
  EXPECT_EQ(Library.Count(), 2);
}

// The user let the model go (a New, an open in place of it): the materials it was saved with
// are as they were then, settings and pictures; the library keeps the ones added since, and one
// of those whose picture was painted has its picture file's pixels again.
TEST_F(DocumentTest, DiscardPutsTheMaterialsBackAsSaved) {
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  QImage Grey(4, 4, QImage::Format_RGB32);
  Grey.fill(qRgb(128, 128, 128));
  const std::string WoodFile = Folder.filePath(QStringLiteral("wood.png")).toStdString();
  ASSERT_TRUE(Grey.save(QString::fromStdString(WoodFile)));
  TGLMaterialLibrary& Library = Doc.GLMaterialLibrary;
  auto Bump = std::make_shared<TGLSLBumpShader>();
  Library.AddTextureMaterial("stone", Grey)->Shader = Bump;
  UseMaterials({"stone"});
  Doc.SetClean();
  TGLLibMaterial& Stone = Library.Items(0);
  Stone.Texture.Image.setPixel(1, 1, qRgb(255, 0, 0));
  Stone.FrontProperties.Ambient = {1, 1, 1, 1};
  Stone.TextureScale = {2, 2, 1};
  Bump->SpecularPower = 1;
  Library.TexturePaths = Folder.path().toStdString();
  TGLLibMaterial& Wood = *Library.AddTextureMaterial("wood", "wood.png");
  ASSERT_TRUE(Wood.Texture.HoldsFilePicture());
  Wood.Texture.Image.setPixel(0, 0, qRgb(0, 0, 0));
  Library.Add("glass");
  ASSERT_TRUE(Doc.IsModified());

  Doc.DiscardMaterialChanges();
  ASSERT_EQ(Library.Count(), 3);
  EXPECT_EQ(&Library.Items(0), &Stone);  // the material stays where it is
  EXPECT_EQ(Stone.Texture.Image, Grey);
  EXPECT_EQ(Stone.FrontProperties.Ambient, (TVector{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_EQ(Stone.TextureScale, (TAffineVector{1, 1, 1}));
  ASSERT_NE(Stone.BumpShader(), nullptr);
  EXPECT_EQ(Stone.BumpShader()->SpecularPower, 6);
  EXPECT_EQ(Stone.BumpShader()->MaterialLibrary, &Library);
  EXPECT_TRUE(SamePicture(Wood.Texture.Image, Grey));
  EXPECT_TRUE(Wood.Texture.HoldsFilePicture());
  EXPECT_NE(Library.LibMaterialByName("glass"), nullptr);
  EXPECT_FALSE(Doc.IsModified());
  EXPECT_TRUE(Doc.Pending() & TChange::Materials);
}
