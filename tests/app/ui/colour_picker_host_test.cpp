// The main window's one colour picker, reached from a colour command of the running window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

#include "../../main_window_fixture.h"
#include "app/ui/window_colour_picker.h"
#include "common/colour_custom_cells.h"
#include "common/ui/color_editor_frame.h"
#include "common/ui/colour_custom_page.h"
#include "common/ui/colour_hue_circle_page.h"
#include "common/ui/colour_page_parts.h"
#include "common/ui/colour_picker_window.h"

namespace {

// Shows the real picker, types a red of 10 on its hue circle page and presses OK.
struct PickingDialogs : SilentDialogs {
  std::vector<uint32_t> Asked;
  TColorDialogAdv* Lent = nullptr;
  bool AskColour(TColorDialogAdv& Dialog) override {
    // Read before the dialog runs, so the list holds the colour each request came in with, not the
    // one picked.
    Asked.push_back(Dialog.Color());
    Lent = &Dialog;
    // Queued before Execute blocks, so the steps run inside the dialog's own event loop. Started
    // after Execute, they would come too late to press OK.
    QTimer::singleShot(0, Dialog.Form(), [&Dialog] {
      TColorForm& Form = *Dialog.Form();
      Form.TBPsp->click();
      // The typed digits replace the whole old value; without the selection they would be added to
      // the text already there.
      Form.FramePSP->SPRPSP->selectAll();
      QTest::keyClicks(Form.FramePSP->SPRPSP, "10");
      Form.SpeedButton1Click();
    });
    return Dialog.Execute();
  }
};

using ColourPickerHost = TShownMainWindowWith<PickingDialogs>;

// Finds the demo among the application's top-level windows by object name. A hidden one is passed
// over, and the result is null when none shows.
QWidget* FramesDemo() {
  for (QWidget* W : QApplication::topLevelWidgets()) {
    if (W->objectName() == "FramesDemo" && W->isVisible()) return W;
  }
  return nullptr;
}

TEST_F(ColourPickerHost, TheFramesColourCommandOpensTheLentPicker) {
  Child<QAction>("FramesDemo1")->trigger();
  QWidget* Demo = FramesDemo();
  ASSERT_NE(Demo, nullptr);
  auto* Frame = Demo->findChild<TRColorEditor*>();
  ASSERT_NE(Frame, nullptr);
  QPushButton* Pick = nullptr;
  for (auto* B : Demo->findChildren<QPushButton*>()) {
    if (B->text() == "Pick a colour...") Pick = B;
  }
  ASSERT_NE(Pick, nullptr);

  Pick->click();
  ASSERT_EQ(Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Dialogs.Asked[0], RGBToColor(200, 120, 60));  // the frame's colour went in
  // The same object, not merely an equal one: the frame borrows the picker that the main window
  // owns.
  EXPECT_EQ(Dialogs.Lent, Form->ColourPicker().ColorDialog1.get());
  // Only red was typed, so (200, 120, 60) comes back as (10, 120, 60) and the other channels keep
  // their values.
  EXPECT_EQ(Frame->Color.Red, 10);
  EXPECT_EQ(Frame->Color.Green, 120);
  EXPECT_EQ(Frame->Color.Blue, 60);
  EXPECT_EQ(Frame->Color.Alpha, 1000);
  Demo->close();

  // The custom colours are written when the window goes.
  Form->ColourPicker().ColorDialog1->Form()->Ajoutgnral1Click();
  const QString Settings = Home.filePath("Brimvane/DizarEdizavi.ini");
  EXPECT_FALSE(QFile::exists(Settings));
  // Destroying the window is what writes the file, so the settings are opened only after this, and
  // Form must not be used again.
  Form.reset();
  const QSettings Written(Settings, QSettings::IniFormat);
  const TCustomColoursValue General = ReadCustomColours(Written, kGeneralColoursValue);
  ASSERT_EQ(General.Entries.size(), 48u);
  // The colour just picked sits in the first general cell.
  EXPECT_EQ(General.Entries[0], static_cast<int32_t>(RGBToColor(10, 120, 60)));
  EXPECT_EQ(ReadCustomColours(Written, SpecificColoursValueName()).Entries.size(), 48u);
}

using SilentColourHost = TShownMainWindow;

TEST_F(SilentColourHost, TheTestHostAnswersNoColour) {
  Child<QAction>("FramesDemo1")->trigger();
  QWidget* Demo = FramesDemo();
  ASSERT_NE(Demo, nullptr);
  auto* Frame = Demo->findChild<TRColorEditor*>();
  Frame->PAPreviewDblClick();
  // With no answer from the host, the frame keeps its starting red and the picker never stays
  // open.
  EXPECT_EQ(Frame->Color.Red, 200);
  EXPECT_FALSE(Form->ColourPicker().ColorDialog1->Form()->isVisible());
  Demo->close();
}

}  // namespace
