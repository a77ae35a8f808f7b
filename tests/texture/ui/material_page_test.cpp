/*
 * Checks that the material page moves a library material into its controls and back without loss.
 * The fixture keeps a library and a page filled with the same names in the same order, so one
 * index serves both. Loading a material fills the editors; edits are then read through the options
 * frame's values or written back to a material. Signal spies tell edits made by the user from
 * those made by loading.
 */
#include "texture/ui/material_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>

#include "common/ui/calc_edit.h"
#include "common/ui/color_editor_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/material_library.h"
#include "texture/ui/material_options_frame.h"

namespace {

class MaterialPage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* N : {"stone", "normals", "shine"}) Lib.Add(N);
    Page.SetMaterialItems({"stone", "normals", "shine"});
    Page.SetMaterialItemIndex(0);
  }
  TFMatOpt& Opt() { return *Page.MatOpt1; }
  void Load(int Index) { Page.LoadMaterialEditors(Lib, Index, Lib.Items(Index)); }

  // Declared before the page, so the library is destroyed after it.
  TGLMaterialLibrary Lib;
  TMaterialPage Page;
};

TEST_F(MaterialPage, ControlsExistUnderTheirNames) {
  for (const char* Name :
       {"ToolBar5", "ListBox1", "Image2", "RColorEdAmbi", "RColorEdDifu", "RColorEdEmis",
        "RColorEdSpec", "RColorEdEnvc", "Panel10", "MatOpt1", "ToolButton47", "ToolButton133",
        "MatOpt_ComboBox9", "MatOpt_RxCalcEdit6"})
    EXPECT_NE(Page.findChild<QWidget*>(QLatin1String(Name)), nullptr) << Name;
  EXPECT_EQ(Page.MaterialItems().size(), 3u);
  EXPECT_EQ(Page.MaterialItemIndex(), 0);
}

TEST_F(MaterialPage, LoadingWritesNothingBackAndColoursRoundTrip) {
  Lib.Items(0).FrontProperties.Diffuse = {0.2f, 0.4f, 0.6f, 1};
  // The spy must exist before the load, or a change signal sent while the editors are being filled
  // would go uncounted.
  QSignalSpy Options(&Opt(), &TFMatOpt::OnChange);
  Load(0);
  EXPECT_EQ(Options.count(), 0);
  // Starts from a fresh material, so matching colours can only have come from the editors.
  TGLLibMaterial Copy;
  Page.StoreColours(Copy);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(Copy.FrontProperties.Diffuse[i], Lib.Items(0).FrontProperties.Diffuse[i], 0.003);
  // The list of the shown material leaves it out; "Normal" starts with "<no material>".
  EXPECT_EQ(Opt().ComboBox5->count(), 2);
  EXPECT_EQ(Opt().ComboBox8->itemText(0), QStringLiteral("<no material>"));
}

TEST_F(MaterialPage, GammaAndBrightnessAreClampedAndShown) {
  Load(0);
  QSignalSpy Changes(&Opt(), &TFMatOpt::OnChange);
  // Brightness -2 is raised to 0, gamma 0 to 0.001, and the scale 0.5 passes unchanged; the edit
  // must then show the limited numbers too.
  Opt().AFVEdit1->SetVector({-2, 0, 0.5f}, true);
  EXPECT_GE(Changes.count(), 1);
  EXPECT_EQ(Opt().Values().ImageBrightness, 0);
  EXPECT_EQ(Opt().Values().ImageGamma, 0.001f);
  EXPECT_EQ(Opt().Values().NormalMapScale, 0.5f);
  TAffineVector Shown{};
  Opt().AFVEdit1->GetVector(Shown);
  EXPECT_EQ(Shown[0], 0);
  EXPECT_NEAR(Shown[1], 0.001f, 1e-6);
}

TEST_F(MaterialPage, FormatKeptAndBumpMadeOnWrite) {
  TGLLibMaterial& M = Lib.Items(0);
  M.Texture.TextureFormat = tfRGBAFloat32;
  M.BlendingMode = bmCustom;
  Load(0);
  EXPECT_EQ(Opt().ComboBox7->currentText(), QStringLiteral("tfRGBAFloat32"));
  // The custom blending mode has no entry in the list, so nothing is selected, and the write at
  // the end must still leave the mode as it was.
  EXPECT_EQ(Opt().ComboBox1->currentIndex(), -1);
  EXPECT_EQ(Opt().RxCalcEdits[4]->Value(), 1);
  EXPECT_EQ(Opt().RxCalcEdits[5]->Value(), 6);
  EXPECT_FALSE(Opt().CheckBox3->isChecked());
  EXPECT_FALSE(Opt().ComboBox8->isEnabled());

  Opt().CheckBox3->setChecked(true);
  // Setting a check box from code emits no clicked signal, so the handler is called by hand.
  Opt().CheckBox3Click();
  EXPECT_TRUE(Opt().ComboBox8->isEnabled());
  Opt().ComboBox8->setCurrentIndex(1);  // "normals"
  EXPECT_EQ(Opt().Values().NormalTextureName, "normals");
  Opt().ComboBox8->setCurrentIndex(0);  // "<no material>"
  EXPECT_EQ(Opt().Values().NormalTextureName, "");
  Opt().ComboBox8->setCurrentIndex(1);
  int Asked = 0;
  // This handler only counts and creates nothing, so the shader found after the write does not
  // come from it.
  QObject::connect(&Opt(), &TFMatOpt::GetOrCreateBumpShader, [&](TGLLibMaterial&) { ++Asked; });
  Opt().SetDataToMaterial(M, &Lib);
  EXPECT_EQ(Asked, 1);
  ASSERT_NE(M.BumpShader(), nullptr);
  EXPECT_EQ(M.BumpShader()->NormalTextureName, "normals");
  EXPECT_EQ(M.Texture.TextureFormat, tfRGBAFloat32);
  EXPECT_EQ(M.BlendingMode, bmCustom);
}

TEST_F(MaterialPage, UncheckingTexture2EmptiesIt) {
  Lib.Items(0).Texture2Name = "shine";
  Load(0);
  EXPECT_TRUE(Opt().CheckBox2->isChecked());
  EXPECT_EQ(Opt().ComboBox5->currentText(), QStringLiteral("shine"));
  Opt().CheckBox2->setChecked(false);
  Opt().CheckBox2Click();
  // Clearing the box also drops the selection, which the write then stores as an empty name.
  EXPECT_EQ(Opt().ComboBox5->currentIndex(), -1);
  Opt().SetDataToMaterial(Lib.Items(0), &Lib);
  EXPECT_EQ(Lib.Items(0).Texture2Name, "");
  // A second texture that names no material of the list is dropped on loading.
  Lib.Items(1).Texture2Name = "gone";
  Load(1);
  EXPECT_EQ(Opt().Values().Texture2Name, "");
  EXPECT_FALSE(Opt().CheckBox2->isChecked());
}

}  // namespace
