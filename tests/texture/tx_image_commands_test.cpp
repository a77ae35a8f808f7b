#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "../fake_host.h"
#include "model/document.h"
#include "model/texture_undo.h"
#include "texture/tx_edit.h"

namespace {

// The window's side of the image commands: the selected material, the rectangle in pixels and
// queued answers of the integer dialogs (none queued: cancelled).
class TTestImageHost : public TTxImageHost {
 public:
  int32_t Index = 0;
  TRect Rect{0, 0, -1, -1};  // Right < 0: the whole picture
  TUndoTx* Undo = nullptr;
  std::deque<std::vector<int32_t>> Answers;
  int Changed = 0;

  int32_t TextureMaterialIndex() const override { return Index; }
  TRect TextureRectPixels(int32_t W, int32_t H) const override {
    return Rect.Right < 0 ? TRect{0, 0, W, H} : Rect;
  }
  TUndoTx* TextureUndoList() const override { return Undo; }
  void TextureImageChanged(bool) override { ++Changed; }
  bool AskTwoIntegers(const std::string&, const std::string&, const std::string&, int32_t& V1,
                      int32_t& V2, int32_t, int32_t, int32_t, int32_t) override {
    std::vector<int32_t> A;
    if (!Next(A, 2)) return false;
    V1 = A[0];
    V2 = A[1];
    return true;
  }
  bool AskTwoCombosTwoIntegers(const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, const std::string&,
                               const std::string&, int32_t& I1, int32_t& I2, int32_t& V1,
                               int32_t& V2, int32_t, int32_t) override {
    std::vector<int32_t> A;
    if (!Next(A, 4)) return false;
    I1 = A[0];
    I2 = A[1];
    V1 = A[2];
    V2 = A[3];
    return true;
  }

 private:
  bool Next(std::vector<int32_t>& A, size_t Count) {
    if (Answers.empty()) return false;
    A = Answers.front();
    Answers.pop_front();
    return A.size() == Count;
  }
};

class TxImageCommands : public ::testing::Test {
 protected:
  TDocument Doc;
  TFakeHost Host;
  TTestImageHost Image;
  TUndoTx Undo{Doc.GLMaterialLibrary};
  TTxEdit Tx{Doc, Host};
  TGLLibMaterial* Stone = nullptr;

  // "stone": an 8 x 8 texture with alpha, red = 30 x, alpha = 200 on the left half.
  void SetUp() override {
    QImage I(8, 8, QImage::Format_ARGB32);
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < 8; ++X) I.setPixel(X, Y, qRgba(30 * X, 10 * Y, 0, X < 4 ? 200 : 255));
    Stone = Doc.GLMaterialLibrary.AddTextureMaterial("stone", I);
    Image.Undo = &Undo;
    Tx.SetImageHost(Image);
  }
  QImage Picture() const { return Stone->Texture.Image; }
  void Answer(float Value) { Host.Answers.push_back({true, "", 0, 0, 0, Value, {0, 0, 0}}); }
  void AnswerIndex(int32_t Index) { Host.Answers.push_back({true, "", Index, 0, 0, 0, {0, 0, 0}}); }
};

TEST_F(TxImageCommands, OnTheRectangleOrTheWholePictureWithOneUndoStepAndAlphaKept) {
  const QImage Before = Picture();
  Image.Rect = {2, 2, 6, 6};
  ASSERT_TRUE(Tx.TextureImageCommand(4, true));  // invert colours
  QImage After = Picture();
  ASSERT_TRUE(After.hasAlphaChannel());
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) {
      const QRgb B = Before.pixel(X, Y), A = After.pixel(X, Y);
      const bool Inside = X >= 2 && X < 6 && Y >= 2 && Y < 6;
      EXPECT_EQ(qAlpha(A), qAlpha(B)) << X << "," << Y;
      EXPECT_EQ(qRed(A), Inside ? 255 - qRed(B) : qRed(B)) << X << "," << Y;
    }
  EXPECT_EQ(Undo.TxUndoPos(), 0);

  // Shift: the whole picture.
  ASSERT_TRUE(Tx.TextureImageCommand(4, false));
  EXPECT_EQ(qRed(Picture().pixel(0, 0)), 255);
  EXPECT_EQ(qRed(Picture().pixel(3, 3)), 90);

  // Two undo steps give the first picture back.
  ASSERT_TRUE(Undo.UndoTexture("stone"));
  ASSERT_TRUE(Undo.UndoTexture("stone"));
  EXPECT_EQ(Picture().convertToFormat(QImage::Format_ARGB32), Before);
}

TEST_F(TxImageCommands, RefusalsLeaveTextureAndUndoListAsTheyWere) {
  struct TCase {
    const char* Name;
    int32_t Command;
    bool OnRect;
    TRect Rect;
    std::vector<float> Values;                   // single-value dialogs, in order
    std::vector<std::vector<int32_t>> Integers;  // integer dialogs, in order
    int Beeps;
    size_t Errors;
  };
  const TRect Whole{0, 0, -1, -1};
  const std::vector<TCase> Cases = {
      {"crop with Shift", 8, false, Whole, {}, {}, 0, 0},
      {"crop of an empty rectangle", 8, true, {3, 0, 3, 8}, {}, {}, 0, 0},
      {"blur cancelled", 2, true, Whole, {}, {}, 0, 0},
      {"blur level 0", 2, true, Whole, {0}, {}, 0, 1},
      {"gamma level 1", 7, true, Whole, {1}, {}, 0, 0},
      {"chess-board 0 by 0", 13, true, Whole, {}, {{0, 0}}, 1, 0},
      {"resize to 0", 9, true, Whole, {}, {{0, 4}}, 1, 0},
      {"resize to its own size", 9, true, Whole, {}, {{8, 8}}, 0, 0},
      {"canvas of its own size", 18, true, Whole, {}, {{1, 1, 8, 8}}, 0, 0},
      {"enlarge with Shift", 15, false, Whole, {}, {}, 0, 0},
      {"no such command", 21, true, Whole, {}, {}, 1, 0},
  };
  for (const TCase& C : Cases) {
    const QImage Before = Picture();
    Image.Rect = C.Rect;
    Host.Beeps = 0;
    Host.Errors.clear();
    Host.Answers.clear();
    for (float V : C.Values) Answer(V);
    Image.Answers.assign(C.Integers.begin(), C.Integers.end());
    EXPECT_FALSE(Tx.TextureImageCommand(C.Command, C.OnRect)) << C.Name;
    EXPECT_EQ(Picture(), Before) << C.Name;
    EXPECT_EQ(Undo.TxUndoPos(), -1) << C.Name;
    EXPECT_EQ(Host.Beeps, C.Beeps) << C.Name;
    EXPECT_EQ(Host.Errors.size(), C.Errors) << C.Name;
  }

  // Without a selected material: a beep (and the reason in the status bar), no change.
  Image.Index = -1;
  Host.Beeps = 0;
  EXPECT_FALSE(Tx.TextureImageCommand(4, true));
  EXPECT_EQ(Host.Beeps, 1);
}

// Without a material, or with a material that shows no picture, every item of the menu says why
// it does nothing (in the status bar, with a beep) and changes nothing.
TEST_F(TxImageCommands, TheMenuSaysWhyItHasNothingToWorkOn) {
  TGLLibMaterial* Plain = Doc.GLMaterialLibrary.Add("material1");
  const struct {
    const char* Name;
    int32_t Index;       // the material the commands are given (-1: none)
    bool TextureOn;      // of "stone"
    const char* Report;  // how the status text begins
  } Cases[] = {{"no material", -1, true, "Error ! Select a material"},
               {"a material without a picture", 1, true, "Error ! Material 'material1' has no"},
               {"a texture that is off", 0, false, "Error ! The texture of material 'stone' is"}};
  // "Random texture 128x128", "Fill with color", "Invert colors", "Crop", "Resize picture".
  const std::vector<int32_t> Items = {0, 2, 6, 10, 11};
  for (const auto& C : Cases) {
    Image.Index = C.Index;
    Stone->Texture.SetEnabled(C.TextureOn);
    const QImage Before = Picture();
    for (int32_t Tag : Items) {
      // Creating a texture is what a material without a picture needs: it is refused only
      // without a material.
      if (Tag == 0 && C.Index >= 0) continue;
      SCOPED_TRACE(std::string(C.Name) + ", item " + std::to_string(Tag));
      Host.Beeps = 0;
      Host.Status[3].clear();
      Tx.TextureMenuClick(Tag);
      EXPECT_EQ(Host.Beeps, 1);
      EXPECT_EQ(Host.Status[3].rfind(C.Report, 0), 0u) << Host.Status[3];
      EXPECT_EQ(Picture(), Before);
      EXPECT_FALSE(Plain->Texture.HasImage());
      EXPECT_EQ(Undo.TxUndoPos(), -1);
      EXPECT_EQ(Image.Changed, 0);
    }
  }
}

TEST_F(TxImageCommands, ResizeCanvasPlacesTheOldPictureByAlignment) {
  struct TCase {
    int32_t HAlign;
    int32_t Left;
  };
  for (const TCase& C : std::vector<TCase>{{0, 0}, {1, 4}, {2, 8}}) {
    Stone->Texture.Image = QImage(8, 8, QImage::Format_RGB32);
    Stone->Texture.Image.fill(Qt::blue);
    Tx.PrimaryColor = 0x0000FF;  // red
    Image.Answers = {{C.HAlign, 0, 16, 8}};
    ASSERT_TRUE(Tx.TextureImageCommand(18, true)) << C.HAlign;
    const QImage P = Picture();
    ASSERT_EQ(P.size(), QSize(16, 8));
    for (int X = 0; X < 16; ++X) {
      const bool Old = X >= C.Left && X < C.Left + 8;
      EXPECT_EQ(P.pixel(X, 7), Old ? qRgb(0, 0, 255) : qRgb(255, 0, 0)) << C.HAlign << " " << X;
    }
  }
}

TEST_F(TxImageCommands, CropAndRepositMapsOnlyTheMaterialsCoordinates) {
  // One coordinate layer shared by a face group of "stone" and one of "wood".
  TMeshA Mesh;
  Mesh.Textr1[0] = {{0.75f, 0.5f, 1}, {1.75f, 0.5f, 0}, {0.25f, 0.5f, 0}};
  TTrigA T;
  T.TexInd[0][0] = 0;
  T.TexInd[0][1] = 1;
  T.TexInd[0][2] = 2;
  TFaceA StoneGroup, WoodGroup;
  StoneGroup.Material = "stone";
  StoneGroup.FgTrig = {T};
  WoodGroup.Material = "wood";
  WoodGroup.FgTrig = {T};
  Mesh.FaceG = {StoneGroup, WoodGroup};
  Doc.MeshA1 = {Mesh};
  const int32_t UndoPoints = static_cast<int32_t>(Doc.Undo.UndoItems().size());

  Image.Rect = {4, 0, 8, 8};  // the right half
  ASSERT_TRUE(Tx.TextureImageCommand(17, true));
  EXPECT_EQ(Picture().size(), QSize(4, 8));
  EXPECT_EQ(static_cast<int32_t>(Doc.Undo.UndoItems().size()), UndoPoints + 1);
  const TTexturPoints& C = Doc.MeshA1[0].Textr1[0];
  ASSERT_EQ(C.size(), 6u);
  // The copies: 0.75 -> 0.5, 1.75 -> 1.5, and 0.25 (left of the rectangle) held on its edge.
  EXPECT_FLOAT_EQ(float{C[3].U}, 0.5f);
  EXPECT_FLOAT_EQ(float{C[4].U}, 1.5f);
  EXPECT_FLOAT_EQ(float{C[5].U}, 0.0f);
  EXPECT_FLOAT_EQ(float{C[3].V}, 0.5f);
  EXPECT_EQ(int{C[3].Selected}, 0);
  // "wood" keeps the old coordinates and values.
  EXPECT_FLOAT_EQ(float{C[0].U}, 0.75f);
  EXPECT_EQ(int32_t{Doc.MeshA1[0].FaceG[1].FgTrig[0].TexInd[0][0]}, 0);
  EXPECT_EQ(int32_t{Doc.MeshA1[0].FaceG[0].FgTrig[0].TexInd[0][0]}, 3);
}

TEST_F(TxImageCommands, MenuItemsCreateTexturesAndTheLogo) {
  // "Random texture Custom size" with the size asked for, then "Vexmo logo": a placeholder
  // first, then the logo at its own size; each one undo step.
  Image.Answers = {{32, 16}};
  Tx.TextureMenuClick(1);
  EXPECT_EQ(Picture().size(), QSize(32, 16));
  EXPECT_EQ(Stone->Texture.TextureMode, tmModulate);
  Tx.TextureMenuClick(22);
  EXPECT_EQ(Picture().size(), QSize(256, 128));
  EXPECT_EQ(Undo.TxUndoPos(), 2);
  ASSERT_TRUE(Undo.UndoTexture("stone"));
  EXPECT_EQ(Picture().size(), QSize(128, 128));

  // Resize picture, then a cancelled size dialog changes nothing.
  Image.Answers = {{64, 32}};
  Tx.TextureMenuClick(11);
  EXPECT_EQ(Picture().size(), QSize(64, 32));
  Tx.TextureMenuClick(11);
  EXPECT_EQ(Picture().size(), QSize(64, 32));
  EXPECT_GE(Image.Changed, 4);
}

TEST_F(TxImageCommands, DialogCommandsTakeTheirAnswers) {
  // Exchange channels "Red  <--> Blue" on the whole picture; chess-board of 4 x 4 cells.
  AnswerIndex(1);
  ASSERT_TRUE(Tx.TextureImageCommand(14, false));
  EXPECT_EQ(Picture().pixel(7, 0), qRgba(0, 0, 210, 255));
  EXPECT_EQ(Host.Asked.back().Caption, "Channels mix");

  Tx.PrimaryColor = 0x00FF00;
  Tx.SecondaryColor = 0x000000;
  Image.Answers = {{4, 4}};
  ASSERT_TRUE(Tx.TextureImageCommand(13, false));
  EXPECT_EQ(Picture().pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(Picture().pixel(4, 0), qRgb(0, 255, 0));
}

}  // namespace
