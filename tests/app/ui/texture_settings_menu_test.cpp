// The texture grid's items of Options > "Texture editor points" and File > "Save options" >
// "Jpeg quality range ...": the dialogs' answers reach the texture view and the settings file.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QSpinBox>
#include <QTest>

#include "../../common/ui/dialog_test_support.h"
#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "common/form_storage_helpers.h"
#include "common/ui/color_pick.h"
#include "texture/ui/texture_settings_controller.h"

namespace {

struct TextureSettingsMenuTest : TShownMainWindow {
  // The grid counts texels of the shown texture: the current face group's 128 by 128 picture.
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {fixtures::Cube([](int) { return 0u; })};
    Doc.MeshA1[0].FaceG[0].Material = "tex";
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    TGLLibMaterial* M = Doc.GLMaterialLibrary.Add("tex");
    M->Texture.Image = QImage(128, 128, QImage::Format_RGB888);
    M->Texture.SetEnabled(true);
  }
  void SetUp() override {
    TShownMainWindow::SetUp();
    if (HasFatalFailure()) return;
    Form->MeshEditor().CheckListBox1Click();
    Form->TextureSettings().ApplyTextureGrid();
  }
  void TearDown() override {
    SetPickColorHandler(nullptr);
    TShownMainWindow::TearDown();
  }
  // The value the settings file on disk holds for Key.
  QString OnDisk(const char* Key) {
    TFormStorage Stored(Form->FormStorage1.FileName());
    Stored.Declare(QLatin1String(Key));
    Stored.Load();
    return Stored.StoredValue(QLatin1String(Key));
  }
  TGLXYZGrid& Grid() { return *Form->Scene3D->GLXYZGridTx1; }
  // Runs the item with Values typed into the dialog's spin boxes, then OK (or Esc).
  void AnswerSpins(const char* Item, std::vector<QString> Values, bool Ok = true) {
    WhenDialogOpens<QDialog>([Values, Ok](QDialog& D) {
      const QList<QSpinBox*> Spins = D.findChildren<QSpinBox*>();
      for (qsizetype i = 0; i < Spins.size() && i < static_cast<qsizetype>(Values.size()); ++i) {
        Spins[i]->selectAll();
        QTest::keyClicks(Spins[i], Values[static_cast<size_t>(i)]);
      }
      if (Ok)
        ClickOk(D);
      else
        PressEsc(D);
    });
    Child<QAction>(Item)->trigger();
  }
};

TEST_F(TextureSettingsMenuTest, GridScaleSetsTheLineSpacingAndIsStored) {
  EXPECT_FLOAT_EQ(Grid().XSamplingScale.Step, 4.0f / 128);
  QString Title;
  WhenDialogOpens<QDialog>([&Title](QDialog& D) {
    Title = D.windowTitle();
    const QList<QSpinBox*> Spins = D.findChildren<QSpinBox*>();
    ASSERT_EQ(Spins.size(), 2);
    EXPECT_EQ(Spins[1]->maximum(), 1000);
    Spins[0]->setValue(8);
    Spins[1]->setValue(16);
    ClickOk(D);
  });
  Child<QAction>("extureGridScale1")->trigger();
  EXPECT_EQ(Title, "Texture grid scale");
  // The X lines follow the Y setting.
  EXPECT_FLOAT_EQ(Grid().XSamplingScale.Step, 16.0f / 128);
  EXPECT_FLOAT_EQ(Grid().YSamplingScale.Step, 8.0f / 128);
  EXPECT_EQ(OnDisk("TXGridX"), "8");
  EXPECT_EQ(OnDisk("TXGridY"), "16");
  // Cancel keeps them.
  AnswerSpins("extureGridScale1", {"2", "2"}, false);
  EXPECT_EQ(Form->Settings.TXGridX, 8);
  EXPECT_EQ(OnDisk("TXGridX"), "8");
}

TEST_F(TextureSettingsMenuTest, GridColourAndVisibility) {
  // The default pale yellow (Windows colours keep red in the low byte).
  EXPECT_EQ(Grid().LineColor, (TVector{1, 1, 127.0f / 255, 1}));
  SetPickColorHandler([](QWidget*, QColor& C) {
    EXPECT_EQ(C, QColor(255, 255, 127));
    C = QColor(10, 20, 30);
    return true;
  });
  Child<QAction>("extureGridColor1")->trigger();
  EXPECT_EQ(Grid().LineColor, (TVector{10.0f / 255, 20.0f / 255, 30.0f / 255, 1}));
  EXPECT_EQ(OnDisk("TXGridColor"), QString::number(10 | (20 << 8) | (30 << 16)));

  // The check item hides the grid, whichever view is shown, and leaves the model's wireframe.
  QAction* Visible = Child<QAction>("extureGridVisible1");
  ASSERT_TRUE(Visible->isChecked());
  EXPECT_TRUE(Form->TextureSettings().extureeditor1->actions().contains(Visible));
  EXPECT_TRUE(
      Form->Options1->actions().contains(Form->TextureSettings().extureeditor1->menuAction()));
  Visible->trigger();
  EXPECT_FALSE(Visible->isChecked());
  EXPECT_FALSE(Grid().Visible);
  EXPECT_FALSE(Form->Scene3D->TextureGrid);
  EXPECT_FALSE(Form->Scene3D->WireFrame);
  Form->FormStorage1.CollectProperties();
  EXPECT_EQ(Form->FormStorage1.StoredProperty("extureGridVisible1.Checked"), "0");
  Visible->trigger();
  EXPECT_TRUE(Grid().Visible);
  Form->FormStorage1.SetStoredProperty("extureGridVisible1.Checked", "0");
  Form->FormStorage1.RestoreProperties();
  EXPECT_FALSE(Visible->isChecked());
}

TEST_F(TextureSettingsMenuTest, JpegQualityIsStoredWithinOneToAHundred) {
  EXPECT_EQ(Form->Settings.JPEGQualityRange, 80);
  QString Title;
  int Maximum = 0;
  WhenDialogOpens<QDialog>([&](QDialog& D) {
    Title = D.windowTitle();
    auto* Spin = D.findChild<QSpinBox*>();
    ASSERT_NE(Spin, nullptr);
    Maximum = Spin->maximum();
    Spin->selectAll();
    QTest::keyClicks(Spin, "150");
    ClickOk(D);
  });
  Child<QAction>("Jpegquality1")->trigger();
  EXPECT_EQ(Title, "Jpeg Quality Range");
  EXPECT_EQ(Maximum, 100);
  EXPECT_LE(Form->Settings.JPEGQualityRange, 100);
  EXPECT_GE(Form->Settings.JPEGQualityRange, 1);
  EXPECT_EQ(OnDisk("JPEGQualityRange"), QString::number(Form->Settings.JPEGQualityRange));

  AnswerSpins("Jpegquality1", {"42"});
  EXPECT_EQ(Form->Settings.JPEGQualityRange, 42);
  EXPECT_EQ(OnDisk("JPEGQualityRange"), "42");
}

}  // namespace
