/*
 * Exercises the colour picker through its modal dialog object, its bare form and its single pages,
 * using mouse clicks, keystrokes and direct handler calls. The fixture points VEXMO3D_HOME at a
 * fresh temporary folder, so the custom colours live in a settings file that a test can fill
 * beforehand and inspect afterwards. Services() routes messages and questions to the fixture,
 * which collects the texts and supplies the answer. Custom colours are read while the window is
 * constructed and written when it is destroyed, so stored values must be in place before
 * construction and checked only after the window's scope has ended.
 */
#include "common/ui/colour_picker_window.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "common/colour_custom_cells.h"
#include "common/ui/colour_custom_page.h"
#include "common/ui/colour_hue_circle_page.h"
#include "common/ui/colour_named_page.h"
#include "common/ui/colour_page_parts.h"
#include "common/ui/colour_square_page.h"
#include "common/ui/colour_strips_page.h"

namespace {

// Writes each value as four bytes, lowest first, whatever the byte order of the machine:
// 0x00112233 becomes 33 22 11 00. Shifting an unsigned copy keeps negative values such as the
// empty marker well defined.
QByteArray Pack(const std::vector<int32_t>& Values) {
  QByteArray Out;
  for (int32_t V : Values) {
    for (int32_t K = 0; K < 4; ++K) {
      Out.append(static_cast<char>((static_cast<uint32_t>(V) >> (8 * K)) & 0xFF));
    }
  }
  return Out;
}

// A picker with its custom colours in a fresh home folder; its messages and questions are
// collected and answered here.
struct ColourPicker : ::testing::Test {
  QTemporaryDir Home;
  QStringList Errors;
  QStringList Questions;
  // The reply given to every question; it stays No until a test sets it, so a question nobody
  // expected cannot replace a colour.
  bool Answer = false;

  void SetUp() override { qputenv("VEXMO3D_HOME", Home.path().toLocal8Bit()); }
  void TearDown() override { qunsetenv("VEXMO3D_HOME"); }

  QString SettingsFile() const { return Home.filePath("Brimvane/DizarEdizavi.ini"); }
  // The temporary QSettings is destroyed at the end of the statement and flushes the value to the
  // file, so a window made on the next line already finds it.
  void WriteValue(const QString& Name, const QVariant& Value) const {
    QSettings(SettingsFile(), QSettings::IniFormat).setValue(Name, Value);
  }
  // Records the picker's messages and answers its questions.
  struct TRecordingHost : TColourPickerHost {
    explicit TRecordingHost(ColourPicker& F) : Fixture(F) {}
    ColourPicker& Fixture;
    void ShowError(const QString& Text) override { Fixture.Errors << Text; }
    bool AskWarningYesNo(const QString& Caption, const QString& Text) override {
      // Caption and text share one entry, split by a bar, so the list size equals the number of
      // questions asked.
      Fixture.Questions << Caption + "|" + Text;
      return Fixture.Answer;
    }
  } Host{*this};
  TColourPickerServices Services() {
    TColourPickerServices S;
    // Only a pointer to the fixture's member is handed over, so the dialog or form has to be gone
    // before the fixture is. Windows local to a test body meet this.
    S.Host = &Host;
    return S;
  }
  // Runs Execute while Press closes the shown window.
  static bool ExecuteWith(TColorDialogAdv& Dialog, const std::function<void(TColorForm&)>& Press) {
    bool WasShown = false;
    // Queued before Execute blocks, so it runs inside the dialog's own event loop. Press has to
    // close the window, otherwise Execute would not return. Capturing locals by reference works
    // because this function is still waiting in Execute at that moment.
    QTimer::singleShot(0, Dialog.Form(), [&] {
      WasShown = Dialog.Form()->isVisible();
      Press(*Dialog.Form());
    });
    const bool Result = Dialog.Execute();
    // Fails if Execute came back without running the callback on a visible window, which a plain
    // check of the result could miss.
    EXPECT_TRUE(WasShown);
    return Result;
  }
  static void Click(QWidget* W) { QTest::mouseClick(W, Qt::LeftButton, {}, W->rect().center()); }
};

TEST_F(ColourPicker, OkAndCancelByMouse) {
  TColorDialogAdv Dialog(nullptr, Services());
  Dialog.SetColor(0x00336699);
  EXPECT_FALSE(ExecuteWith(Dialog, [](TColorForm& F) { Click(F.SpeedButton2); }));
  EXPECT_EQ(Dialog.Color(), 0x00336699u);
  EXPECT_FALSE(ExecuteWith(Dialog, [](TColorForm& F) { F.close(); }));  // the close box
  EXPECT_EQ(Dialog.Color(), 0x00336699u);
  EXPECT_TRUE(ExecuteWith(Dialog, [](TColorForm& F) { Click(F.SpeedButton1); }));
  EXPECT_EQ(Dialog.Color(), 0x00336699u);

  // A field typed on the shown page comes back through OK.
  EXPECT_TRUE(ExecuteWith(Dialog, [](TColorForm& F) {
    // Selecting the old text first makes the typed digits replace it instead of being added to it.
    F.FramePSP->SPRPSP->selectAll();
    QTest::keyClicks(F.FramePSP->SPRPSP, "255");
    Click(F.SpeedButton1);
  }));
  // Red is the lowest byte of the colour value: typing 255 turns 0x99 into 0xFF, while green 0x66
  // and blue 0x33 stay.
  EXPECT_EQ(Dialog.Color(), 0x003366FFu);
  EXPECT_EQ(Dialog.Form()->FramePSP->CurrentColor(), 0x003366FFu);
}

// Guards against a page that recomputes the colour from rounded fields on OK. Black, white and the
// mid grey are included because they have no hue of their own, which makes a conversion there and
// back most likely to lose something.
TEST_F(ColourPicker, OkUntouchedReturnsTheColourOnEveryPage) {
  TColorDialogAdv Dialog(nullptr, Services());
  TColorForm& Form = *Dialog.Form();
  EXPECT_EQ(Form.TBPsp->text(), "Hue circle");
  EXPECT_EQ(Form.TBAdobe->text(), "Strips");
  EXPECT_EQ(Form.TBAdobe2->text(), "Square");
  // The page shown at the start comes last, so that each click, the first included, really changes
  // the page.
  for (QToolButton* Page :
       {Form.TBAdobe, Form.TBAdobe2, Form.TBPerso, Form.ToolButton1, Form.TBPsp}) {
    SCOPED_TRACE(Page->objectName().toStdString());
    Page->click();
    for (uint32_t Colour : {0x00C08040u, 0x00000000u, 0x00FFFFFFu, 0x00808080u}) {
      Dialog.SetColor(Colour);
      EXPECT_TRUE(ExecuteWith(Dialog, [](TColorForm& F) { F.SpeedButton1Click(); }));
      EXPECT_EQ(Dialog.Color(), Colour);
    }
  }
}

TEST_F(ColourPicker, CancelGoesBackToTheLastOkAndTheWindowKeepsItsPage) {
  TColorDialogAdv Dialog(nullptr, Services());
  TColorForm& Form = *Dialog.Form();
  Form.TBAdobe2->click();
  Dialog.SetColor(0x00102030);
  ASSERT_TRUE(ExecuteWith(Dialog, [](TColorForm& F) { F.SpeedButton1Click(); }));
  Dialog.SetColor(0x00AABBCC);
  EXPECT_FALSE(ExecuteWith(Dialog, [](TColorForm& F) { F.SpeedButton2Click(); }));
  // Two values are kept apart here. Cancel takes the form back to 0x00102030, the last colour
  // accepted with OK, while the dialog object still reports 0x00AABBCC, the one given by SetColor
  // before the cancelled showing.
  EXPECT_EQ(Form.Couleur().Color, 0x00102030u);
  EXPECT_EQ(Dialog.Color(), 0x00AABBCCu);
  // The next showing opens on the same page.
  ExecuteWith(Dialog, [](TColorForm& F) {
    EXPECT_TRUE(F.TBAdobe2->isChecked());
    EXPECT_TRUE(F.FrameAdobe2->isVisible());
    EXPECT_FALSE(F.FramePSP->isVisible());
    F.SpeedButton2Click();
  });
}

TEST_F(ColourPicker, PagesHandTheColourOn) {
  TColorForm Form(Services());
  TCouleur Start;
  Start.SetRGB(20, 140, 230);
  Form.SetCouleur(Start);
  Form.TBAdobe->click();
  EXPECT_EQ(Form.FrameAdobe1->Couleur().RGB, Start.RGB);
  EXPECT_TRUE(Form.FramePSP->isHidden());
  // A named colour chosen on its page goes on to the square page.
  Form.ToolButton1->click();
  TVexmoFrame& Named = *Form.VexmoFrame1;
  // The label gives red, green and blue in hexadecimal: 20, 140, 230 become 14, 8C, E6.
  EXPECT_EQ(Named.Label1->text(), "#148CE6");
  const int Olive = Named.ComboBox1->findText("Olive");
  Named.ComboBox1->setCurrentIndex(Olive);
  // QComboBox emits activated only for a choice made by the user, so setting the index from code
  // has to be followed by the signal itself.
  emit Named.ComboBox1->activated(Olive);
  EXPECT_EQ(Named.Label1->text(), "#8080FF");
  Form.TBAdobe2->click();
  EXPECT_EQ(Form.FrameAdobe2->Couleur().RGB, (TRGBBytes{128, 128, 255}));
  // A cell clicked on the custom colours page is what OK returns.
  Form.TBPerso->click();
  Click(Form.FramePerso->Cell(TCellGroup::Fixed, 4));
  Form.SpeedButton1Click();
  EXPECT_EQ(Form.Couleur().Color, 0x000000FFu);
}

TEST_F(ColourPicker, NamedPagePicksFromItsPictures) {
  TVexmoFrame Page;
  Page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Page));
  // The grid starts for yellow: its top-left cell is yellow itself.
  QTest::mouseClick(Page.Image1, Qt::LeftButton, {}, QPoint(24 + 10, 6 + 10));
  EXPECT_EQ(Page.Label1->text(), "#FFFF00");
  // Its outline picks nothing.
  QTest::mouseClick(Page.Image1, Qt::LeftButton, {}, QPoint(24, 6 + 10));
  EXPECT_EQ(Page.Label1->text(), "#FFFF00");
  // Green 51, blue 102, red 153 in the cube; "Update" rebuilt the grid around it.
  QTest::mouseClick(Page.Image2, Qt::LeftButton, {}, QPoint(96 + 32 + 8, 36 + 6));
  EXPECT_EQ(Page.Label1->text(), "#993366");
  EXPECT_EQ(Page.HarmonyPicture().pixel(24 + 10, 6 + 10), qRgb(0x99, 0x33, 0x66));
  // With the box cleared, the next pick changes the label but leaves the grid built around
  // #993366, so its first cell keeps that colour.
  Page.CheckBox1->setChecked(false);
  Click(Page.Button1);  // Lighten
  EXPECT_EQ(Page.HarmonyPicture().pixel(24 + 10, 6 + 10), qRgb(0x99, 0x33, 0x66));
  EXPECT_NE(Page.Label1->text(), "#993366");
}

// Checks both directions, since the button has to come back on when the page is left, not just go
// off when it is entered.
TEST_F(ColourPicker, AddIsOffOnTheCustomColoursPage) {
  TColorForm Form(Services());
  EXPECT_TRUE(Form.TBuPerso->isEnabled());
  Form.TBPerso->click();
  EXPECT_FALSE(Form.TBuPerso->isEnabled());
  Form.ToolButton1->click();
  EXPECT_TRUE(Form.TBuPerso->isEnabled());
}

TEST_F(ColourPicker, AddFillsTheNextEmptyCellThenAsks) {
  // The program's own group has one empty cell left, the last.
  std::vector<int32_t> Own(kCellsPerGroup, 0x00010203);
  Own.back() = kEmptyCell;
  // Has to come before the form is made, because the page reads its stored colours during
  // construction.
  WriteValue(SpecificColoursValueName(), Pack(Own));
  TColorForm Form(Services());
  TCouleur Colour;
  Colour.SetRGB(9, 8, 7);
  Form.SetCouleur(Colour);

  Form.Ajoutspcifique1Click();
  TColourCell* Last = Form.FramePerso->Cell(TCellGroup::Specific, 47);
  EXPECT_TRUE(Last->isEnabled());
  // SetRGB(9, 8, 7) puts red 9 in the lowest byte, green 8 above it and blue 7 above that, hence
  // 0x00070809.
  EXPECT_EQ(Last->Tag, 0x00070809);
  EXPECT_EQ(Form.FramePerso->FSelected, Last);
  EXPECT_TRUE(Questions.isEmpty());

  // Full: No changes nothing, Yes puts the colour first. The button repeats the last add.
  Colour.SetRGB(1, 1, 1);
  Form.SetCouleur(Colour);
  // The add before this one took cell 47, the last empty one, so the program's own group is now
  // full and this click has to ask.
  Form.TBuPersoClick();
  ASSERT_EQ(Questions.size(), 1);
  EXPECT_TRUE(
      Questions[0].startsWith("Attention|Il n'y a plus de place, Voulez-vous que la "
                              "couleur prenne la première position dans la grille ?\r "
                              "Pour effacer"));
  EXPECT_EQ(Form.FramePerso->Cell(TCellGroup::Specific, 0)->Tag, 0x00010203);
  Answer = true;
  Form.TBuPersoClick();
  EXPECT_EQ(Form.FramePerso->Cell(TCellGroup::Specific, 0)->Tag, 0x00010101);
  // The general group is still empty: its first cell.
  Form.Ajoutgnral1Click();
  EXPECT_EQ(Form.FramePerso->Cell(TCellGroup::General, 0)->Tag, 0x00010101);
  // One question came from the add answered No and one from the add answered Yes; the general
  // group had room, so its add asked nothing.
  EXPECT_EQ(Questions.size(), 2);
}

TEST_F(ColourPicker, DeleteEmptiesCustomCellsOnly) {
  // A single stored entry fills general cell 0 and leaves the other cells of the group empty.
  WriteValue("Gen", Pack({0x00112233}));
  TColorForm Form(Services());
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  Form.TBPerso->click();
  TColourCell* Fixed = Form.FramePerso->Cell(TCellGroup::Fixed, 0);
  Click(Fixed);
  QTest::keyClick(&Form, Qt::Key_Delete);
  // Fixed cell 0 is black, so its Tag was 0 from the start. That it is still enabled and selected
  // shows that Delete passed over it.
  EXPECT_EQ(Fixed->Tag, 0);
  EXPECT_TRUE(Fixed->isEnabled());
  EXPECT_EQ(Form.FramePerso->FSelected, Fixed);

  TColourCell* Custom = Form.FramePerso->Cell(TCellGroup::General, 0);
  ASSERT_TRUE(Custom->isEnabled());
  Click(Custom);
  EXPECT_EQ(Form.FramePerso->Couleur().Color, 0x00112233u);
  QTest::keyClick(&Form, Qt::Key_Delete);
  // Deleting a custom cell does three things together: it stores the empty marker in Tag, disables
  // the cell and clears the selection, so FSelected does not go on pointing at an empty cell.
  EXPECT_EQ(Custom->Tag, kEmptyCell);
  EXPECT_FALSE(Custom->isEnabled());
  EXPECT_EQ(Form.FramePerso->FSelected, nullptr);
  // An empty cell cannot be clicked.
  Click(Custom);
  EXPECT_EQ(Form.FramePerso->FSelected, nullptr);
}

TEST_F(ColourPicker, CustomColoursAreReadWhenMadeAndWrittenWhenFreed) {
  struct TCase {
    const char* Name;
    QVariant General;
    int32_t Filled;      // general cells filled
    int32_t FirstEmpty;  // where the added colour goes
    bool Error;
  };
  std::vector<int32_t> Full(kCellsPerGroup, 0x00ABCDEF);
  Full[3] = kEmptyCell;
  // A full value is 48 entries of 4 bytes, 192 in all. "exact" has one gap at index 3, so 47 cells
  // are filled. "short" gives four entries with a gap at index 2, so 3 are filled and the rest
  // stay empty. The 200 bytes of "long" exceed the size and are refused with an error, as is a
  // text value. With "none" nothing is stored and no error is raised.
  const TCase Cases[] = {
      {"exact", Pack(Full), 47, 3, false},
      {"short", Pack({0x00000001, 0x00000002, kEmptyCell, 0x00000004}), 3, 2, false},
      {"long", QByteArray(200, '\x01'), 0, 0, true},
      {"wrong type", QStringLiteral("ABCDEF"), 0, 0, true},
      {"none", QVariant(), 0, 0, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts without a file and without messages, or the colours written by the previous
    // dialog would be read again.
    QFile::remove(SettingsFile());
    Errors.clear();
    if (C.General.isValid()) WriteValue("Gen", C.General);
    WriteValue(SpecificColoursValueName(), Pack({0x00FEDCBA}));
    {
      // Lives in an inner scope because its destruction writes the file that is read right after
      // it.
      TColorDialogAdv Dialog(nullptr, Services());
      TFramePerso& Page = *Dialog.Form()->FramePerso;
      int32_t Filled = 0;
      for (int32_t I = 0; I < kCellsPerGroup; ++I) {
        Filled += Page.Cell(TCellGroup::General, I)->isEnabled() ? 1 : 0;
      }
      EXPECT_EQ(Filled, C.Filled);
      EXPECT_EQ(Errors, C.Error ? QStringList{"Error 3 in LoadFromRegistry"} : QStringList{});
      // A bad general value stops the reading before the program's own group.
      EXPECT_EQ(Page.Cell(TCellGroup::Specific, 0)->Tag, C.Error ? kEmptyCell : 0x00FEDCBA);
      // The page stays usable.
      Dialog.Form()->TBAdobe->click();
      Dialog.Form()->Ajoutgnral1Click();
    }
    const QSettings Written(SettingsFile(), QSettings::IniFormat);
    const TCustomColoursValue General = ReadCustomColours(Written, "Gen");
    const TCustomColoursValue Own = ReadCustomColours(Written, SpecificColoursValueName());
    ASSERT_EQ(General.Entries.size(), 48u);
    ASSERT_EQ(Own.Entries.size(), 48u);
    // The colour added (black) lands in the first empty general cell.
    EXPECT_EQ(General.Entries[C.FirstEmpty], 0);
    // After an error the program's own group was not read, so its cells are still empty at
    // destruction and are written out as such.
    EXPECT_EQ(Own.Entries[0], C.Error ? kEmptyCell : 0x00FEDCBA);
  }
}

TEST_F(ColourPicker, NothingStoredLeavesEveryCustomCellEmptyAndWritesThemAtExit) {
  {
    TColorDialogAdv Dialog(nullptr, Services());
    for (TCellGroup G : {TCellGroup::General, TCellGroup::Specific}) {
      for (int32_t I = 0; I < kCellsPerGroup; ++I) {
        EXPECT_FALSE(Dialog.Form()->FramePerso->Cell(G, I)->isEnabled());
      }
    }
    // While the dialog is still open nothing has been written; the file appears with its
    // destruction.
    EXPECT_FALSE(QFile::exists(SettingsFile()));
  }
  const QSettings Written(SettingsFile(), QSettings::IniFormat);
  for (const QString& Name : {QStringLiteral("Gen"), SpecificColoursValueName()}) {
    // Each empty cell is stored as four FF bytes, and 48 cells of 4 bytes make 192.
    EXPECT_EQ(Written.value(Name).toByteArray(), QByteArray(192, '\xFF')) << Name.toStdString();
  }
  EXPECT_TRUE(Errors.isEmpty());
}

}  // namespace
