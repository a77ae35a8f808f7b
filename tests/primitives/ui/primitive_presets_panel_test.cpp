// The presets list's keys, run against a page that records what it was asked.

#include "primitives/ui/primitive_presets_panel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include "../../fake_host.h"

namespace {

struct TClipHost : TFakeHost {
  std::string Clip;
  bool ReadClipboardText(std::string& Text) override {
    Text = Clip;
    return true;
  }
  void WriteClipboardText(const std::string& Text) override { Clip = Text; }
};

struct TRecordingPage : TPresetTarget {
  int32_t Type = 4;
  std::vector<std::pair<int32_t, std::string>> Runs;
  int32_t PresetSourceType() const override { return Type; }
  void ReadPreset(TPrimOptions& Preset) const override {
    Preset.Primitive = Type == 4 ? "Cylinder" : "Box";
    Preset.Scale = {2, 2, 2};
    Preset.Ints[0] = 18;
  }
  int32_t TypeOfTableName(const std::string& Name) const override {
    return Name == "Cylinder" ? 4 : Name == "Box" ? 0 : -1;
  }
  void RunPreset(int32_t T, const TPrimOptions& Preset) override {
    Runs.emplace_back(T, Preset.Name);
  }
};

struct PresetsPanel : ::testing::Test {
  TClipHost Host;
  TRecordingPage Page;
  TPrimitivePresetsPanel Panel{Page, Host};
  QComboBox& List() { return *Panel.ComboBox3; }
  void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QTest::keyClick(&List(), static_cast<Qt::Key>(K), M);
  }
  QStringList Items() {
    QStringList S;
    for (int I = 0; I < List().count(); ++I) S << List().itemText(I);
    return S;
  }
};

TEST_F(PresetsPanel, KeysAddMoveCopyPasteRenameDeleteAndRun) {
  Host.Answers = {{true, "Tube"}, {true, "Peg"}};
  Key(Qt::Key_Insert);
  Page.Type = 0;
  Panel.SpeedButton4->click();
  EXPECT_EQ(Items(), (QStringList{"Tube Cylinder", "Peg Box"}));
  EXPECT_EQ(List().currentIndex(), 1);
  EXPECT_TRUE(Panel.Changed());

  Key(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(Items(), (QStringList{"Peg Box", "Tube Cylinder"}));
  EXPECT_EQ(List().currentIndex(), 0);
  const int Beeps = Host.Beeps;
  Key(Qt::Key_Minus, Qt::KeypadModifier);  // already first
  EXPECT_EQ(Host.Beeps, Beeps + 1);

  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Host.Clip.rfind("Name=Peg\r\nPrimitive=Box\r\n", 0), 0u);
  Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Host.Clip.rfind("[item]\r\nName=Peg", 0), 0u);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Items(), (QStringList{"Peg Box", "Peg1 Box", "Tube1 Cylinder", "Tube Cylinder"}));
  EXPECT_EQ(List().currentIndex(), 1);

  Host.Answers = {{true, "Tube"}, {true, "Pin"}};
  Key(Qt::Key_F2);
  EXPECT_EQ(List().itemText(1), "Pin Box");

  Host.YesNo = {true};
  Key(Qt::Key_Delete);
  EXPECT_EQ(Items(), (QStringList{"Peg Box", "Tube1 Cylinder", "Tube Cylinder"}));
  EXPECT_EQ(Host.Questions.back(), "Delete item 'Pin' ?");

  List().setCurrentIndex(2);
  Key(Qt::Key_Return);
  ASSERT_EQ(Page.Runs.size(), 1u);
  EXPECT_EQ(Page.Runs[0], (std::pair<int32_t, std::string>{4, "Tube"}));
}

TEST_F(PresetsPanel, RefusesWithABeep) {
  Page.Type = -1;  // a script or no type
  Panel.SpeedButton4->click();
  Panel.SpeedButton3->click();  // empty list
  EXPECT_EQ(Host.Beeps, 2);
  Host.Clip = "Name=Odd\nPrimitive=Teapot";
  Key(Qt::Key_V, Qt::ControlModifier);
  Panel.SpeedButton3->click();  // no such type
  EXPECT_TRUE(Page.Runs.empty());
  EXPECT_EQ(Host.Beeps, 4);
  EXPECT_EQ(Items(), QStringList{"Odd1 Teapot"});
}

}  // namespace
