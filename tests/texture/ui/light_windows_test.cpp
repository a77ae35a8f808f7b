// The light-scheme window's lists and light editor, and the lightmap generator's Start/Cancel
// protocol with a calculation the test plays.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <thread>

#include "../../fake_host.h"
#include "common/ui/calc_edit.h"
#include "texture/light_schemes.h"
#include "texture/lightmap_workers.h"
#include "texture/ui/light_scheme_window.h"
#include "texture/ui/lightmap_window.h"

namespace {

QStringList Lines(const QListWidget* L) {
  QStringList R;
  for (int I = 0; I < L->count(); ++I) R << L->item(I)->text();
  return R;
}

struct LightSchemeWindow : ::testing::Test {
  TFakeHost Host;
  TLightOptAss FileList;
  // Declared last, so the window is destroyed before the host and the file list it refers to.
  std::unique_ptr<TFLightScheme> W;
  void SetUp() override {
    W = std::make_unique<TFLightScheme>(nullptr, Host);
    W->SetFileSchemes(FileList);
    W->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
  }
};

TEST_F(LightSchemeWindow, StartsWithDefaultAndEditsTheSelectedLightInPlace) {
  EXPECT_EQ(Lines(W->ListBox2), QStringList{"Default"});
  EXPECT_EQ(W->ProgramIndex, 0);
  EXPECT_TRUE(W->isUseVexmoScheme());
  ASSERT_EQ(W->ListBox1->count(), 8);
  EXPECT_EQ(W->ListBox1->item(0)->text(), "1 + S [1000.0 1000.0 500.0]");
  EXPECT_EQ(W->ListBox1->item(2)->text(), QString::fromUtf8("3 \u2014 S [0.0 0.0 0.0]"));
  // The first show selects light 1 and shows its controls.
  EXPECT_EQ(W->SelectedLight(), 0);
  EXPECT_TRUE(W->CheckBox1->isVisible());
  EXPECT_TRUE(W->CheckBox1->isChecked());
  EXPECT_EQ(W->RxCalcEdits[0]->Value(), 180);

  // The spy is attached after the first show, so only the edits below are counted: check box,
  // style and cut-off make 3, while selecting a row signals nothing.
  QSignalSpy Changes(W.get(), &TFLightScheme::OnChange);
  W->ListBox1->setCurrentRow(1);
  W->CheckBox1->setChecked(false);
  EXPECT_EQ(W->ProgramSchemes[0].Lights[1].Shining, 0);
  EXPECT_EQ(W->ListBox1->item(1)->text(), QString::fromUtf8("2 \u2014 S [-1000.0 -1000.0 500.0]"));
  EXPECT_EQ(W->SelectedLight(), 1);
  W->ComboBox1->setCurrentIndex(1);
  W->RxCalcEdits[0]->setText(QStringLiteral("120"));
  EXPECT_EQ(W->ProgramSchemes[0].Lights[1].Style, lsOmni);
  EXPECT_EQ(float{W->ProgramSchemes[0].Lights[1].SpotCutOff}, 120);
  EXPECT_EQ(Changes.count(), 3);
  // Loading the light back shows the cut-off as the edit allows it.
  W->ListBox1->setCurrentRow(0);
  W->ListBox1->setCurrentRow(1);
  // The edit limits what it displays to 90 for this light, yet loading must not write that back:
  // the scheme keeps the 120 typed before.
  EXPECT_EQ(W->RxCalcEdits[0]->Value(), 90);
  EXPECT_EQ(float{W->ProgramSchemes[0].Lights[1].SpotCutOff}, 120);
}

TEST_F(LightSchemeWindow, ListCommandsWorkOnTheActivePage) {
  // The name is taken, so the added scheme becomes "Default1"; the selection stays on the first
  // row.
  W->ToolButton1Click(false);
  EXPECT_EQ(Lines(W->ListBox2), (QStringList{"Default", "Default1"}));
  EXPECT_EQ(W->ListBox2->currentRow(), 0);
  // Shift: a copy under the same name on the other page.
  W->ToolButton1Click(true);
  ASSERT_EQ(FileList.size(), 1u);
  EXPECT_EQ(Lines(W->ListBox3), QStringList{"Default"});
  // Moves the selected scheme one place down, and ProgramIndex follows it from 0 to 1.
  W->ToolButton4Click();
  EXPECT_EQ(Lines(W->ListBox2), (QStringList{"Default1", "Default"}));
  EXPECT_EQ(W->ProgramIndex, 1);
  // The dialog is confirmed with an empty name, which must leave the old name standing.
  Host.Answers.push_back({true, ""});
  W->ToolButton6Click();
  EXPECT_EQ(Host.Asked.back().Caption, "Light scheme");
  EXPECT_EQ(Host.Asked.back().Prompt, "Enter a new name");
  EXPECT_EQ(Host.Asked.back().Text, "Default");
  EXPECT_EQ(W->ProgramSchemes[1].Name, "Default");
  // The first call removes "Default"; the second is refused with a beep because the program page
  // must keep at least one scheme.
  W->ToolButton2Click();
  W->ToolButton2Click();
  EXPECT_EQ(Lines(W->ListBox2), QStringList{"Default1"});
  EXPECT_EQ(Host.Beeps, 1);

  // The "File" page is the list in use once shown, and may be emptied.
  W->PageControl2->setCurrentIndex(1);
  EXPECT_FALSE(W->isUseVexmoScheme());
  // Compares addresses: the window works on the caller's list itself, not on a copy.
  EXPECT_EQ(&W->CurrentSchemes(), &FileList);
  EXPECT_EQ(W->CurrentSchemeIndex(), 0);
  W->ToolButton2Click();
  EXPECT_TRUE(FileList.empty());
  EXPECT_EQ(W->FileIndex, -1);
  // On the empty list both commands only beep, which brings the total from 1 to 3.
  W->ToolButton2Click();
  W->ToolButton3Click();
  EXPECT_EQ(Host.Beeps, 3);
  W->PageControl2->setCurrentIndex(0);
  EXPECT_EQ(W->ProgramIndex, 0);
}

TEST_F(LightSchemeWindow, HiddenSaveAndLoadKeepDefaultForADamagedFile) {
  QTemporaryDir Dir;
  W->SchemesFileName = Dir.filePath(QStringLiteral("light.dat"));
  W->ToolButton1Click(false);
  W->Button3Click();
  // Dropping the second scheme in memory proves that the two found after loading came from the
  // file.
  W->ProgramSchemes.resize(1);
  W->Button4Click();
  EXPECT_EQ(W->ProgramSchemes.size(), 2u);
  EXPECT_EQ(Lines(W->ListBox2), (QStringList{"Default", "Default1"}));
  QFile F(W->SchemesFileName);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  // The length of 16 is given because the text holds zero bytes, at which a plain string write
  // would stop.
  F.write("LGS1\x0c\0\0\0\x05\0\0\0LIG1", 16);
  F.close();
  EXPECT_FALSE(W->LoadProgramSchemes(QFile::encodeName(W->SchemesFileName).toStdString()));
  EXPECT_EQ(W->ProgramSchemes.size(), 2u);
}

struct LightMapWindow : ::testing::Test {
  TFakeHost Host;
  std::unique_ptr<TFLMap1> W;
  void SetUp() override {
    W = std::make_unique<TFLMap1>(nullptr, Host);
    W->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
  }
  // The closing verdict stands at the front, ahead of what the run logged before it. front() needs
  // a non-empty log, so call this after a run.
  QString FirstLogLine() const { return QString::fromStdString(W->RunLog().Lines().front()); }
};

TEST_F(LightMapWindow, CancelDuringARunStopsItAndKeepsTheWindowOpen) {
  W->RxCalcEdits[0]->SetValue(45);
  bool WasBusy = false;
  int Steps = 0;
  // The slot runs inside Button2's click, so it plays the calculation while the window is busy,
  // and the checks after the click see the finished run.
  QObject::connect(W.get(), &TFLMap1::Calculate, [&](TLightMapOptions* O) {
    EXPECT_EQ(O->NormalsAngle, 0.5f);
    WasBusy = W->Busy() && !W->Button2->isVisible() && W->ProgressBar1->isVisible() &&
              !W->Panel1->isEnabled();
    EXPECT_TRUE(W->LogStage("Lighting", 1000));
    // The user presses "Cancel" while the run serves the window's events.
    QTimer::singleShot(0, W->Button1, [&] { W->Button1->click(); });
    while (W->StepProgress() && Steps < 1000) ++Steps;
  });
  W->Button2->click();
  EXPECT_TRUE(WasBusy);
  // The bound of 1000 keeps the loop from hanging if the cancel is lost; fewer steps mean that
  // StepProgress returned false.
  EXPECT_LT(Steps, 1000);
  EXPECT_TRUE(W->isVisible());
  EXPECT_EQ(FirstLogLine(), "Calculating stoped by user ...");
  // The status bar tells the cancel too, not "Calculations finished".
  EXPECT_EQ(W->StatusBar1->currentMessage().toStdString(), "Calculating stoped by user ...");
  EXPECT_FALSE(W->Busy());
  EXPECT_TRUE(W->Button2->isVisible());
  EXPECT_FALSE(W->ProgressBar1->isVisible());
  EXPECT_TRUE(W->Panel1->isEnabled());
  EXPECT_EQ(W->Options.NormalsAngle, 0.5f);
  // Idle, "Cancel" closes the window.
  W->Button1->click();
  EXPECT_FALSE(W->isVisible());
  EXPECT_EQ(W->result(), QDialog::Rejected);
}

// While the bake's worker threads run, the window serves its events: "Cancel" stops them.
TEST_F(LightMapWindow, CancelReachesTheWorkerThreads) {
  // Atomic, as the worker threads raise it while the progress callback reads it.
  std::atomic<int> Ran{0};
  // Starts as true, so the test fails if the run is never reached, for instance when an ASSERT
  // leaves the lambda early.
  bool Finished = true;
  QObject::connect(W.get(), &TFLMap1::Calculate, [&](TLightMapOptions*) {
    ASSERT_TRUE(W->Button1->isVisible());
    ASSERT_FALSE(W->Button1->geometry().isEmpty());
    // The stage's start moves the progress bar; the next move is a second away, so the
    // "Cancel" must come through the serving of the waiting thread.
    ASSERT_TRUE(W->LogStage("Calc triangles ... ", 4000));
    QTimer::singleShot(0, W->Button1, [&] { W->Button1->click(); });
    Finished = RunLightmapChunks(
        4000, 2, *W,
        [&](size_t, int32_t) {
          // A millisecond per call makes the 4000 calls last long enough for the posted click to
          // arrive in the middle.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ++Ran;
        },
        [&] { return Ran.load(); });
  });
  W->Button2->click();
  EXPECT_FALSE(Finished);
  EXPECT_LT(Ran.load(), 1000);
  EXPECT_EQ(FirstLogLine(), "Calculating stoped by user ...");
  EXPECT_FALSE(W->Busy());
}

TEST_F(LightMapWindow, AnErrorTakesPrecedenceAndEscapeWaitsForTheRun) {
  QObject::connect(W.get(), &TFLMap1::Calculate, [&](TLightMapOptions*) {
    W->LogError("Error Mesh or FaceGroup is not selected !");
    // Escape would normally close a dialog; during a run it must not, as the calculation still
    // uses the window.
    QTest::keyClick(W.get(), Qt::Key_Escape);
    EXPECT_TRUE(W->isVisible());
    // The cancel after the error must not replace the error's verdict, "Calculating terminated
    // ...".
    W->Button1->click();
  });
  W->Button2->click();
  const std::vector<std::string>& L = W->RunLog().Lines();
  ASSERT_GE(L.size(), 2u);
  EXPECT_EQ(L[0], "Calculating terminated ...");
  EXPECT_EQ(L[1].rfind("Error Mesh or FaceGroup is not selected ! [", 0), 0u);
  // The error stays in the status bar.
  EXPECT_EQ(W->StatusBar1->currentMessage().toStdString(),
            "Error Mesh or FaceGroup is not selected !");
  EXPECT_TRUE(W->isVisible());
}

TEST_F(LightMapWindow, BrightnessMustBePositiveAndTheLogViewToggles) {
  int Runs = 0;
  QObject::connect(W.get(), &TFLMap1::Calculate, [&](TLightMapOptions*) { ++Runs; });
  W->RxCalcEdits[2]->SetValue(0);
  W->Button2->click();
  // The value is checked before Calculate is emitted: no run starts, and the user gets one message
  // and one beep.
  EXPECT_EQ(Runs, 0);
  EXPECT_EQ(Host.Errors, std::vector<std::string>{"Brightness must be more then 0."});
  EXPECT_EQ(Host.Beeps, 1);
  // The same command swaps log and options both ways, and the button's caption names what the next
  // press will do.
  W->Button3Click();
  EXPECT_TRUE(W->Memo1->isVisible());
  EXPECT_FALSE(W->Panel1->isVisible());
  EXPECT_EQ(W->Button3->text(), "Hide log");
  W->Button3Click();
  EXPECT_TRUE(W->Panel1->isVisible());
  EXPECT_EQ(W->Button3->text(), "View log");
  // The group boxes follow their check boxes.
  W->CheckBox7->setChecked(true);
  EXPECT_TRUE(W->GroupBox4->isEnabled());
  W->CheckBox1->setChecked(false);
  EXPECT_FALSE(W->GroupBox1->isEnabled());
}

}  // namespace
