/*
 * Checks that the material page's menu button carries the texture commands and that one of them
 * edits the current face group's texture with a single undo step. The fixture supplies a uniformly
 * coloured image, so one pixel is enough to tell the inverted state from the restored one.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "../../main_window_fixture.h"
#include "model/texture_undo.h"
#include "texture/ui/texture_editor_controller.h"
#include "texture/ui/texture_menu.h"

namespace {

// One face group whose material "stone" has a 4 x 4 texture; the texture menu works on it.
struct TextureMenuWindow : TOneMeshWindow {
  TMeshA StartMesh() override {
    TMeshA M;
    M.Name = "Mesh1";
    M.Points = {{}, {}, {}};
    M.Textr1[0] = {{0, 0, 0}};
    TFaceA F;
    F.Name = "Group0";
    F.Material = "stone";
    F.Visible = true;
    F.FgTrig = {TTrigA{}};
    M.FaceG = {F};
    M.Visible = true;
    return M;
  }
  void MakeModel(TDocument& Doc) override {
    TOneMeshWindow::MakeModel(Doc);
    // The menu finds its material through the current face group, here group 0 with "stone".
    Doc.FaceCur = 0;
    QImage I(4, 4, QImage::Format_RGB32);
    I.fill(QColor(10, 20, 30));
    Doc.GLMaterialLibrary.AddTextureMaterial("stone", I);
  }
};

TEST_F(TextureMenuWindow, TheMaterialPagesMenuRunsAnImageCommandWithOneUndoStep) {
  auto* Button = Child<QToolButton>("TextureMenuButton");
  ASSERT_NE(Button, nullptr);
  ASSERT_NE(Button->menu(), nullptr);
  EXPECT_EQ(Button->menu()->actions().size(), 23);
  auto* Invert = Child<QAction>("invertcolors1");
  ASSERT_NE(Invert, nullptr);
  EXPECT_EQ(Invert->text(), "Invert colors");

  Doc().FaceCur = 0;
  Invert->trigger();
  const QImage& P = Doc().GLMaterialLibrary.LibMaterialByName("stone")->Texture.Image;
  // Each channel becomes 255 minus itself: (10, 20, 30) gives (245, 235, 225).
  EXPECT_EQ(P.pixel(3, 3), qRgb(245, 235, 225));
  ASSERT_TRUE(Form->TextureEditor().UndoTx1->UndoTexture("stone"));
  // The material is looked up again, so this reads the image that stands in the library after the
  // undo.
  EXPECT_EQ(Doc().GLMaterialLibrary.LibMaterialByName("stone")->Texture.Image.pixel(3, 3),
            qRgb(10, 20, 30));
}

}  // namespace
