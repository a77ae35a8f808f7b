/*
 * Drives the texture editor's material commands through a scripted page and host, then checks the
 * document, the page's list, the file-name table and the undo lists. The fixture wires the page,
 * the names and the texture undo into the editor before filling the list, because selection works
 * on the list that this fills. A test queues dialog answers, selects by name, runs one command and
 * inspects the outcome. Tests share no state, since each gets a new fixture, but steps inside a
 * test build on the library left by the previous ones.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <deque>

#include "../fake_host.h"
#include "model/document.h"
#include "model/texture_undo.h"
#include "texture/material_file_names.h"
#include "texture/texture_files.h"
#include "texture/tx_edit.h"

namespace {

// The materials list as plain data; dialogs answered from queues.
class TFakeMaterialPage : public TMaterialPageView {
 public:
  std::vector<std::string> Items;
  int32_t Index = -1;
  // Consumed from the front, one per open dialog; an empty queue acts as a cancelled dialog.
  std::deque<std::string> OpenPictures;
  std::vector<std::string> Messages;
  QImage Clipboard;
  int32_t EditorLoads = 0;
  std::string Folder;
  std::string SaveName;

  // Refilling the list drops the selection, so the index checks after a rename, clone or add pass
  // only if the command selects a row again afterwards.
  void SetMaterialItems(const std::vector<std::string>& Names) override {
    Items = Names;
    Index = -1;
  }
  std::vector<std::string> MaterialItems() const override { return Items; }
  int32_t MaterialItemIndex() const override { return Index; }
  void SetMaterialItemIndex(int32_t I) override { Index = I; }
  void LoadMaterialEditors(TGLMaterialLibrary&, int32_t, TGLLibMaterial&) override {
    ++EditorLoads;
  }
  bool AskOpenPicture(std::string& FileName) override {
    if (OpenPictures.empty()) return false;
    FileName = OpenPictures.front();
    OpenPictures.pop_front();
    return true;
  }
  bool AskSavePicture(std::string& FileName, std::string&) override {
    if (SaveName.empty()) return false;
    FileName = SaveName;
    return true;
  }
  bool ChooseFolder(std::string& F) override {
    F = Folder;
    return !Folder.empty();
  }
  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  // A null image means an empty clipboard and gives false; the image passed in is overwritten even
  // then.
  bool ClipboardImage(QImage& Image) override {
    Image = Clipboard;
    return !Clipboard.isNull();
  }
  void SetClipboardImage(const QImage& Image) override { Clipboard = Image; }
};

QImage Filled(int W, int H, QRgb C) {
  QImage I(W, H, QImage::Format_ARGB32);
  I.fill(C);
  return I;
}

class TxMaterials : public ::testing::Test {
 protected:
  void SetUp() override {
    Edit.SetMaterialPage(&Page);
    Edit.SetMatFileNames(&Names);
    Edit.SetTextureUndo(&UndoTx);
    for (const char* N : {"stone", "brick1", "grass"}) {
      TGLLibMaterial* M = Doc.GLMaterialLibrary.Add(N);
      M->Texture.Image = Filled(4, 4, qRgb(1, 2, 3));
      M->Texture.Disabled = false;
    }
    TMeshA Mesh;
    Mesh.FaceG.resize(2);
    // The spelling differs from the library's "stone" on purpose: the rename and prune tests
    // depend on names matching without regard to case.
    Mesh.FaceG[0].Material = "STONE";
    Mesh.FaceG[0].Material2 = "grass";
    Mesh.FaceG[1].Material = "Stone";
    Doc.MeshA1.push_back(Mesh);
    // Must come after the materials are added, as it puts their names in the page's list, which
    // Select searches.
    Edit.UpdateMaterials();
  }
  // Sets the row on the page without notifying the editor. An unknown name leaves the old row
  // selected, and of duplicate names the last one wins.
  void Select(const std::string& Name) {
    for (size_t i = 0; i < Page.Items.size(); ++i)
      if (Page.Items[i] == Name) Page.Index = static_cast<int32_t>(i);
  }
  std::vector<std::string> LibNames() const {
    std::vector<std::string> Out;
    for (const auto& M : Doc.GLMaterialLibrary.Materials()) Out.push_back(M->Name);
    return Out;
  }

  // Declaration order matters: the texture undo and the editor are constructed from the document
  // and host above them, and are destroyed before them.
  TDocument Doc;
  TFakeHost Host;
  TFakeMaterialPage Page;
  TMatFileNames Names;
  TUndoTx UndoTx{Doc.GLMaterialLibrary};
  TTxEdit Edit{Doc, Host};
};

TEST_F(TxMaterials, RenameFollowsFaceGroupsAndAsksAgainForATakenName) {
  Names.SetFileName("stone", "stone.jpg");
  Select("stone");
  // "grass" is taken, so the first answer is refused and the dialog comes again; "rock" is free
  // and ends the loop.
  Host.Answers = {{true, "grass"}, {true, "rock"}};
  ASSERT_TRUE(Edit.RenameMaterial(Page.Index));
  EXPECT_EQ(LibNames(), (std::vector<std::string>{"rock", "brick1", "grass"}));
  EXPECT_EQ(Doc.MeshA1[0].FaceG[0].Material, "rock");
  EXPECT_EQ(Doc.MeshA1[0].FaceG[1].Material, "rock");
  EXPECT_EQ(Doc.MeshA1[0].FaceG[0].Material2, "grass");
  EXPECT_EQ(Names.GetFileName("rock"), "stone.jpg");
  EXPECT_EQ(Page.Items[static_cast<size_t>(Page.Index)], "rock");

  // The same name and a cancel change nothing.
  Host.Answers = {{true, "rock"}};
  EXPECT_FALSE(Edit.RenameMaterial(Page.Index));
  Host.Answers = {{false, ""}};
  EXPECT_FALSE(Edit.RenameMaterial(Page.Index));
  // Row 7 is out of range with three materials, and the call returns false without changing the
  // library.
  EXPECT_FALSE(Edit.RenameMaterial(7));
  EXPECT_EQ(LibNames()[0], "rock");
}

TEST_F(TxMaterials, DeleteClearsReferencesAndDeleteTextureKeepsTheMaterial) {
  Select("grass");
  ASSERT_TRUE(Edit.DeleteMaterial(Page.Index));
  EXPECT_EQ(LibNames(), (std::vector<std::string>{"stone", "brick1"}));
  EXPECT_EQ(Doc.MeshA1[0].FaceG[0].Material2, "");
  EXPECT_EQ(Doc.MeshA1[0].FaceG[0].Material, "STONE");
  // Two materials remain, so index 5 is invalid: one beep. The total of 1 also shows that the
  // successful delete before it was silent.
  EXPECT_FALSE(Edit.DeleteMaterial(5));
  EXPECT_EQ(Host.Beeps, 1);

  Names.SetFileName("stone", "stone.jpg");
  ASSERT_TRUE(Edit.DeleteTextureFromMaterial(0));
  const TGLLibMaterial& Stone = Doc.GLMaterialLibrary.Items(0);
  EXPECT_TRUE(Stone.Texture.Disabled);
  // The removed picture leaves a 1 x 1 image behind, not a null one, so code that looks for a
  // texture must not rely on the image being null.
  EXPECT_EQ(Stone.Texture.Image.size(), QSize(1, 1));
  EXPECT_EQ(Names.IndexOf("stone"), -1);
}

// Usage is followed beyond the face groups: "grass" is used as a second material and keeps
// "detail" through its second texture, while "stone" keeps "normals" and "shine" through its bump
// shader. "brick1" and "unused" have no such link and go.
TEST_F(TxMaterials, PruneKeepsUsedSecondTexturesAndBumpMaps) {
  Doc.GLMaterialLibrary.Add("detail");
  Doc.GLMaterialLibrary.Add("normals");
  Doc.GLMaterialLibrary.Add("shine");
  Doc.GLMaterialLibrary.Add("unused");
  TGLLibMaterial* Grass = Doc.GLMaterialLibrary.LibMaterialByName("grass");
  Grass->Texture2Name = "DETAIL";
  auto Bump = std::make_shared<TGLSLBumpShader>();
  Bump->NormalTextureName = "normals";
  Bump->SpecularTextureName = "Shine";
  Doc.GLMaterialLibrary.LibMaterialByName("stone")->Shader = Bump;
  ASSERT_TRUE(Edit.DeleteUnusedMaterials());
  EXPECT_EQ(LibNames(), (std::vector<std::string>{"stone", "grass", "detail", "normals", "shine"}));
  EXPECT_FALSE(Edit.DeleteUnusedMaterials());

  // The last material stays, used or not; the delete button needs two in the list.
  Doc.MeshA1.clear();
  // With no meshes nothing is in use, yet the first of the five materials survives, so the library
  // never becomes empty here.
  ASSERT_TRUE(Edit.DeleteUnusedMaterials());
  EXPECT_EQ(LibNames(), (std::vector<std::string>{"stone"}));
  Edit.UpdateMaterials();
  const int Beeps = Host.Beeps;
  Host.Ctrl = true;
  Edit.DeleteMaterialCommand();
  EXPECT_EQ(Host.Beeps, Beeps + 1);
  EXPECT_EQ(Doc.GLMaterialLibrary.Count(), 1);
}

TEST_F(TxMaterials, CloneAndAddNames) {
  struct TCase {
    const char* Source;
    const char* Clone;
  };
  Doc.GLMaterialLibrary.Add("a1b2");
  Doc.GLMaterialLibrary.Add("brick");
  Edit.UpdateMaterials();
  const size_t Steps = Doc.Undo.UndoItems().size();
  // Trailing digits are cut off and the lowest free number from 1 is added: "a1b2" gives "a1b" and
  // then "a1b1". The order of the cases counts: "brick" takes "brick2" first, so cloning "brick1"
  // finds 1 and 2 in use and gets "brick3".
  for (const TCase& C : {TCase{"brick", "brick2"}, TCase{"a1b2", "a1b1"}, TCase{"stone", "stone1"},
                         TCase{"brick1", "brick3"}}) {
    Select(C.Source);
    ASSERT_TRUE(Edit.CloneMaterial()) << C.Source;
    EXPECT_EQ(LibNames().back(), C.Clone);
    EXPECT_EQ(Page.Items[static_cast<size_t>(Page.Index)], C.Source);  // stays on the source
  }
  // Each clone is an undo step of its own.
  EXPECT_EQ(Doc.Undo.UndoItems().size(), Steps + 4);
  // The clone's bump shader is its own; so is the clone, also of a material loaded from a
  // material library file.
  auto Bump = std::make_shared<TGLSLBumpShader>();
  Bump->LightPower = 3;
  Doc.GLMaterialLibrary.LibMaterialByName("grass")->Shader = Bump;
  Doc.GLMaterialLibrary.LibMaterialByName("grass")->FromLibraryFile = true;
  Select("grass");
  ASSERT_TRUE(Edit.CloneMaterial());
  const TGLLibMaterial& Copy = *Doc.GLMaterialLibrary.Materials().back();
  ASSERT_NE(Copy.BumpShader(), nullptr);
  // Compares pointers: a shared shader would let an edit of the clone alter the source. The light
  // power of 3 below shows that the settings were still copied.
  EXPECT_NE(Copy.Shader, Bump);
  EXPECT_EQ(Copy.BumpShader()->LightPower, 3);
  EXPECT_FALSE(Copy.FromLibraryFile);

  // Adding: one undo point, a duplicate name is allowed, cancel adds nothing.
  const int32_t Count = Doc.GLMaterialLibrary.Count();
  Host.Answers = {{true, "stone"}};
  EXPECT_EQ(Edit.AddMaterial(), Count);
  EXPECT_EQ(Host.Asked.back().Text, "material1");
  // Four clones in the loop, the clone of "grass" and this addition make six steps.
  EXPECT_EQ(Doc.Undo.UndoItems().size(), Steps + 6);
  EXPECT_EQ(Page.Index, Count);
  Host.Answers = {{false, ""}};
  EXPECT_EQ(Edit.AddMaterial(), -1);
  EXPECT_EQ(Doc.GLMaterialLibrary.Count(), Count + 1);
}

TEST_F(TxMaterials, SelectionClearsBadColours) {
  TGLLibMaterial* Stone = Doc.GLMaterialLibrary.LibMaterialByName("stone");
  // One negative and one NaN component; both must become 0 while 0.5 and 1 stay. A NaN left in
  // place would fail the comparison, since it equals nothing, itself included.
  Stone->FrontProperties.Diffuse = {-1, 0.5f, std::nanf(""), 1};
  Select("stone");
  Edit.SelectMaterialFromList();
  EXPECT_EQ(Stone->FrontProperties.Diffuse, (TVector{0, 0.5f, 0, 1}));
  EXPECT_EQ(Page.EditorLoads, 1);
  EXPECT_TRUE(Edit.MatEditorsActive());
  EXPECT_EQ(Host.Status[3], "Texture:  Width: 4 Height: 4");
}

TEST_F(TxMaterials, LoadAndPasteKeepAnUndoPointAndRefuseBadInput) {
  QTemporaryDir Dir;
  const std::string File = Dir.filePath("red.png").toStdString();
  std::string Error;
  ASSERT_TRUE(SaveTextureBitmap(Filled(8, 2, qRgb(255, 0, 0)), File, 80, Error));
  TGLLibMaterial* Stone = Doc.GLMaterialLibrary.LibMaterialByName("stone");
  Select("stone");

  // The failed load comes first, so the 4 x 4 picture and the single message show that a file that
  // can't be read leaves the texture alone.
  Page.OpenPictures = {Dir.filePath("missing.png").toStdString()};
  EXPECT_FALSE(Edit.LoadTextureForMaterial());
  EXPECT_EQ(Stone->Texture.Image.size(), QSize(4, 4));
  ASSERT_EQ(Page.Messages.size(), 1u);

  Page.OpenPictures = {File};
  ASSERT_TRUE(Edit.LoadTextureForMaterial());
  EXPECT_EQ(Stone->Texture.Image.size(), QSize(8, 2));
  // The table holds the bare file name, without the folder it was loaded from.
  EXPECT_EQ(Names.GetFileName("stone"), "red.png");
  ASSERT_TRUE(UndoTx.UndoTexture("stone"));
  EXPECT_EQ(Stone->Texture.Image.size(), QSize(4, 4));

  EXPECT_FALSE(Edit.PasteTextureFromClipboard());
  EXPECT_EQ(Host.Status[3], "Error ! No bitmap in clipboard.");
  // Neither side is a power of two, and the picture is still taken at its own size.
  Page.Clipboard = Filled(300, 200, qRgb(0, 0, 255));
  ASSERT_TRUE(Edit.PasteTextureFromClipboard());
  EXPECT_EQ(Stone->Texture.Image.size(), QSize(300, 200));
  ASSERT_TRUE(UndoTx.UndoTexture("stone"));
  EXPECT_EQ(Stone->Texture.Image.size(), QSize(4, 4));

  // Emptied first, so that the 4 x 4 image found afterwards can only have come from the copy
  // command.
  Page.Clipboard = QImage();
  ASSERT_TRUE(Edit.CopyTextureToClipboard());
  EXPECT_EQ(Page.Clipboard.size(), QSize(4, 4));
}

TEST_F(TxMaterials, SaveAllWritesSafeNamesInsideTheFolder) {
  QTemporaryDir Dir;
  // A name that would lead out of the folder if used as a path. Both dots, the slash and the
  // asterisk each become an underscore, giving "___a_b"; the material itself keeps its name.
  Doc.GLMaterialLibrary.Items(1).Name = "../a*b";
  Page.Folder = Dir.path().toStdString();
  Host.Ctrl = true;
  Host.Answers = {{true, "", 0}};
  Edit.SaveTextures();
  for (const char* F : {"stone.bmp", "___a_b.bmp", "grass.bmp"})
    EXPECT_TRUE(QFile::exists(Dir.filePath(F))) << F;
  EXPECT_EQ(Names.GetFileName("../a*b"), "___a_b.bmp");

  // An existing file answered No is kept.
  QFile::remove(Dir.filePath("grass.bmp"));
  {
    // The inner block closes the file, so its three bytes are on disk before the save looks at it.
    QFile F(Dir.filePath("grass.bmp"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("old");
  }
  Host.Answers = {{true, "", 0}};
  // One answer for each existing file in library order: "stone" and "___a_b" are overwritten,
  // "grass" is refused. Its size of 3 bytes proves it was kept, as a bitmap's header alone is
  // longer.
  Host.YesNo = {true, true, false};
  Edit.SaveTextures();
  EXPECT_EQ(QFileInfo(Dir.filePath("grass.bmp")).size(), 3);
}

}  // namespace
