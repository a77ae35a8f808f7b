// The folder browser in the running main window: listing real model folders, previews of
// checked files, opening and adding, thumbnails of native files, refusals of damaged files,
// favourites across a restart, and the Help item without its page.

#include "app/ui/folder_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "../../main_window_fixture.h"
#include "../../test_paths.h"
#include "app/file_dispatch.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/folders_controller.h"
#include "app/ui/main_scene.h"
#include "engine/render/scene_graph.h"

namespace {

// Drives the folder browser inside a real main window, calling its row, menu and timer handlers
// directly instead of sending mouse events. Results are read from places that must agree: the
// view's records, its status texts and the preview copies in the scene. Records and rows are
// numbered separately, so a test goes from file name to record and from record to row. Tests that
// need the model data skip when it is absent; the others work in temporary folders.
const QString Models = QString::fromStdString(TestDataDir() + "/models");

struct FolderBrowser : TShownMainWindow {
  // Opens the browser through its menu action, as a user would, and waits until it is on screen.
  // It checks with EXPECT because the ASSERT macros do not compile in a function that returns a
  // value.
  TFolderView& Open() {
    Form->Folders().Foldersviewer1->trigger();
    EXPECT_NE(Form->Folders().FolderView1, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form->Folders().FolderView1));
    return *Form->Folders().FolderView1;
  }
  // Gives the index of the record with exactly this name, or -1. The index holds only until the
  // folder is read again, since a new file can shift the ones after it.
  static int32_t RecordNamed(const TFolderView& V, const QString& Name) {
    for (size_t I = 0; I < V.Records().size(); ++I)
      if (V.Records()[I].Name == Name) return static_cast<int32_t>(I);
    return -1;
  }
  // The parent node of the preview copies: its child count is the number of copies, hidden ones
  // included.
  TGLBaseSceneObject& Previews() const { return *Form->Scene3D->DCFolderViewer; }
};

TEST_F(FolderBrowser, ListsAFolderPreviewsACheckedFileAndOpensAndAddsIt) {
  if (!QDir(Models + "/obj").exists()) GTEST_SKIP() << "no test data";
  TFolderView& V = Open();
  V.ChangeFolder(Models);
  QStringList Children;
  for (QAction* A : V.PopupMenu1->actions()) Children << A->text();
  // The 7 is the number of files the view lists once it enters obj, checked below.
  EXPECT_TRUE(Children.contains("obj [ 0 / 7 ]")) << Children.join(", ").toStdString();
  EXPECT_TRUE(V.SpeedButton3->isEnabled());
  // The trailing slash is deliberate: Folder() must give the path back without it.
  V.ChangeFolder(Models + "/obj/");
  EXPECT_EQ(V.Folder(), Models + "/obj");
  EXPECT_EQ(V.Records().size(), 7u);
  EXPECT_TRUE(V.StatusText(1).startsWith("7 files was read. Time: "));

  const int32_t Wuson = RecordNamed(V, "WusonOBJ.obj");
  ASSERT_GE(Wuson, 0);
  const int32_t Row = V.RowOfRecord(Wuson);
  V.SetRowChecked(Row, true);
  // A refusal leaves its reason in the status text, so that text is printed when the file did not
  // load.
  ASSERT_TRUE(V.Records()[static_cast<size_t>(Wuson)].Loaded) << V.StatusText(1).toStdString();
  ASSERT_EQ(Previews().Count(), 1);
  // The tag holds the record index, not the row, so sorting the list cannot detach a copy from its
  // file.
  EXPECT_EQ(Previews().Children(0)->Tag, Wuson);
  EXPECT_TRUE(V.StatusText(1).startsWith("File name: WusonOBJ.obj. Loading time: "));
  // A middle click on it flies the camera focus to the copy.
  V.FocusRow(Row);
  EXPECT_TRUE(Form->Scene3D->Flight.TargetFlight);

  V.SelectRow(Row);
  // The menu commands act on the selected row: 1 opens the file as the document, 2 adds it to what
  // is there.
  V.ListMenuClick(1);
  ASSERT_FALSE(Doc().MeshA1.empty());
  EXPECT_TRUE(Form->windowTitle().contains("WusonOBJ.obj"));
  const size_t Meshes = Doc().MeshA1.size();
  V.ListMenuClick(2);
  // Adding the same file again doubles the mesh count. The check for an empty document above
  // matters here, as 2 * 0 would pass too.
  EXPECT_EQ(Doc().MeshA1.size(), 2 * Meshes);

  // Unchecked the copy hides; a re-read keeps it; a folder change frees it.
  V.SetRowChecked(V.RowOfRecord(Wuson), false);
  EXPECT_FALSE(Previews().Children(0)->Visible);
  V.SpeedButton4Click(false, false);
  EXPECT_TRUE(V.Records()[static_cast<size_t>(Wuson)].Loaded);
  // With the second argument true, the re-read also frees the copies of unchecked files. The only
  // copy is unchecked, hence 1 flushed and 0 used.
  V.SpeedButton4Click(false, true);
  EXPECT_EQ(Previews().Count(), 0);
  // The compared text is exactly 32 characters long; whatever follows it in the status is left
  // out.
  EXPECT_EQ(V.StatusText(1).left(32), "1 models flushed 0 models used. ");
}

TEST_F(FolderBrowser, CopiesAndSelectionFollowTheirFilesWhenAnUpdateRenumbersThem) {
  const QString Box = Models + "/obj/box.obj";
  if (!QFile::exists(Box)) GTEST_SKIP() << "no test data";
  QTemporaryDir Dir;
  // The same model under two names, with a gap between them: b.obj will later sort into the
  // middle.
  for (const char* Name : {"a.obj", "c.obj"}) ASSERT_TRUE(QFile::copy(Box, Dir.filePath(Name)));
  TFolderView& V = Open();
  V.ChangeFolder(Dir.path());
  // The helpers look the name up at each call, because an index kept from before an update may
  // belong to another file.
  const auto Row = [&](const char* Name) { return V.RowOfRecord(RecordNamed(V, Name)); };
  const auto Record = [&](const char* Name) {
    return V.Records()[static_cast<size_t>(RecordNamed(V, Name))];
  };
  // Finds a file's copy through its record's SceneIndex. A file that is not loaded fails the check
  // and gives null, so no child is looked up for it.
  const auto CopyOf = [&](const char* Name) {
    const TFileB R = Record(Name);
    EXPECT_TRUE(R.Loaded) << Name;
    return R.Loaded ? Previews().Children(R.SceneIndex) : nullptr;
  };
  // Every copy is tagged with the index of the record that holds it.
  const auto ExpectTagsMatch = [&] {
    for (size_t I = 0; I < V.Records().size(); ++I) {
      if (!V.Records()[I].Loaded) continue;
      EXPECT_EQ(Previews().Children(V.Records()[I].SceneIndex)->Tag, static_cast<int32_t>(I))
          << V.Records()[I].Name.toStdString();
    }
  };
  V.SetRowChecked(Row("c.obj"), true);
  // The pointer is kept to tell a copy that survived from one made anew, which an equal count
  // would not show.
  const TGLBaseSceneObject* CopyC = CopyOf("c.obj");
  ASSERT_NE(CopyC, nullptr);
  V.SelectRow(Row("c.obj"));

  // A file before c.obj comes in: c.obj becomes record 2, and its copy and selection follow it.
  ASSERT_TRUE(QFile::copy(Box, Dir.filePath("b.obj")));
  V.SpeedButton4Click(false, false);
  ASSERT_EQ(V.Records().size(), 3u);
  EXPECT_EQ(CopyOf("c.obj"), CopyC);
  ExpectTagsMatch();
  // The status counts rows from 1: c.obj is now the third of three, and the selection moved with
  // it.
  EXPECT_EQ(V.StatusText(0).toStdString(), "3/3");
  // b.obj now has record index 1, which was c.obj's before the update. A stale tag or scene index
  // would mix up the two copies here.
  V.SetRowChecked(Row("b.obj"), true);
  const TGLBaseSceneObject* CopyB = CopyOf("b.obj");
  ASSERT_NE(CopyB, nullptr);
  EXPECT_NE(CopyB, CopyC);
  ExpectTagsMatch();

  // Shift+Update keeps both checked copies where their records say.
  V.SpeedButton4Click(false, true);
  EXPECT_EQ(V.StatusText(1).left(32).toStdString(), "0 models flushed 2 models used. ");
  EXPECT_EQ(Previews().Count(), 2);
  EXPECT_EQ(CopyOf("b.obj"), CopyB);
  EXPECT_EQ(CopyOf("c.obj"), CopyC);

  // Unchecking b.obj hides its own copy only.
  V.SetRowChecked(Row("b.obj"), false);
  EXPECT_FALSE(CopyB->Visible);
  EXPECT_TRUE(CopyC->Visible);

  // "Update file" makes c.obj's copy again and leaves b.obj's alone.
  V.SelectRow(Row("c.obj"));
  V.ListMenuClick(3);
  // The count stays at 2 because the new copy replaces the old one. CopyC is not used from here
  // on, as the node it pointed to has been replaced.
  EXPECT_EQ(Previews().Count(), 2);
  EXPECT_EQ(CopyOf("b.obj"), CopyB);
  EXPECT_NE(CopyOf("c.obj"), nullptr);
  EXPECT_NE(CopyOf("c.obj"), CopyOf("b.obj"));
  ExpectTagsMatch();
}

TEST_F(FolderBrowser, RowCountFollowsEveryFolderChangeAndUpdate) {
  QTemporaryDir Three, One;
  // Opening for writing is enough to create an empty file, and the temporary QFile closes it at
  // once. The files are only listed, so they need no content.
  for (const char* Name : {"x1.obj", "x2.obj", "x3.obj"})
    ASSERT_TRUE(QFile(QDir(Three.path()).filePath(Name)).open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile(QDir(One.path()).filePath("y1.obj")).open(QIODevice::WriteOnly));
  TFolderView& V = Open();
  // One action and the "selected/total" text expected after it, where 0 means no selection and
  // rows count from 1: SelectRow(1) gives "2/3".
  struct Step {
    const char* What;
    std::function<void()> Do;
    std::string Count;
  };
  // The steps share one view and run in order, each starting from the folder and selection the
  // last one left. A new folder drops the selection; sorting keeps it.
  const Step Steps[] = {
      {"to three files", [&] { V.ChangeFolder(Three.path()); }, "0/3"},
      {"second row selected", [&] { V.SelectRow(1); }, "2/3"},
      {"to one file", [&] { V.ChangeFolder(One.path()); }, "0/1"},
      {"a file more, Update",
       [&] {
         // An ASSERT in here leaves only the lambda; the loop goes on and the count then fails as
         // well.
         ASSERT_TRUE(QFile(QDir(One.path()).filePath("y0.obj")).open(QIODevice::WriteOnly));
         V.SpeedButton4Click(false, false);
       },
       "0/2"},
      {"first row selected", [&] { V.SelectRow(0); }, "1/2"},
      {"sorted by size", [&] { V.ColumnClick(2); }, "1/2"},
      {"back to three files", [&] { V.ChangeFolder(Three.path()); }, "0/3"},
  };
  for (const Step& S : Steps) {
    S.Do();
    EXPECT_EQ(V.StatusText(0).toStdString(), S.Count) << S.What;
  }
}

TEST_F(FolderBrowser, DamagedFilesAreRefusedWithAReason) {
  if (!QDir(Models + "/invalid").exists()) GTEST_SKIP() << "no test data";
  TFolderView& V = Open();
  V.ChangeFolder(Models + "/invalid");
  // An empty listing would let the loop below pass without checking anything.
  ASSERT_FALSE(V.Records().empty());
  for (size_t I = 0; I < V.Records().size(); ++I) {
    // Counted anew for each file, since an earlier one may have loaded and left its copy.
    const int32_t Copies = Previews().Count();
    V.SetRowChecked(V.RowOfRecord(static_cast<int32_t>(I)), true);
    // Refused, or (the OBJ reader passes over damaged lines) what the file still holds.
    const bool Loaded = V.Records()[I].Loaded;
    EXPECT_TRUE(Loaded || V.StatusText(1).startsWith("Error. "))
        << V.Records()[I].Name.toStdString() << ": " << V.StatusText(1).toStdString();
    // A refused file must leave no node behind in the scene.
    EXPECT_EQ(Previews().Count(), Copies + (Loaded ? 1 : 0));
    if (Loaded) {
      EXPECT_EQ(V.Records()[I].Name, "malformed2.obj");
    }
  }
}

TEST_F(FolderBrowser, NativeFilesShowThumbnailsInTheIconView) {
  if (!QDir(Models + "/obj").exists()) GTEST_SKIP() << "no test data";
  QTemporaryDir Dir;
  ASSERT_TRUE(Form->Folders().LoadModeFromViewer(Models + "/obj/box.obj", false));
  // The picture is set on the document directly, so that the first file is saved with one and the
  // second, after it is cleared, without.
  Form->FileCommands().Files->Document.Picture = QImage(40, 20, QImage::Format_RGB888);
  Form->FileCommands().Files->Document.Picture.fill(Qt::red);
  ASSERT_TRUE(Form->FileCommands().SaveToFile(Dir.filePath("pic.vxm")));
  Form->FileCommands().Files->Document.Picture = QImage();
  ASSERT_TRUE(Form->FileCommands().SaveToFile(Dir.filePath("plain.vxm")));
  TFolderView& V = Open();
  V.ChangeFolder(Dir.path());
  V.CheckBox2->setChecked(true);
  // Thumbnails are gathered on timer ticks. Calling the handler makes the test independent of real
  // time.
  for (int Tick = 0; Tick < 5; ++Tick) V.Timer1Timer();
  EXPECT_EQ(V.ImageCount(), 2);  // "no picture" and the one picture
  EXPECT_EQ(V.Records()[static_cast<size_t>(RecordNamed(V, "pic.vxm"))].ImageIndex, 1);
  EXPECT_EQ(V.Records()[static_cast<size_t>(RecordNamed(V, "plain.vxm"))].ImageIndex, 0);

  // In the report view the selected file's picture shows under the list.
  V.CheckBox2->setChecked(false);
  V.SelectRow(V.RowOfRecord(RecordNamed(V, "pic.vxm")));
  // The panel follows the selection on the next tick, not at once.
  V.Timer1Timer();
  EXPECT_TRUE(V.ThumbnailPanelShown());
  V.SelectRow(V.RowOfRecord(RecordNamed(V, "plain.vxm")));
  V.Timer1Timer();
  EXPECT_FALSE(V.ThumbnailPanelShown());
  // A picture the icon pass holds is shown from there, not read from the file again.
  ASSERT_TRUE(QFile::remove(Dir.filePath("pic.vxm")));
  // The record is still listed although its file is gone, because no update ran in between.
  V.SelectRow(V.RowOfRecord(RecordNamed(V, "pic.vxm")));
  V.Timer1Timer();
  EXPECT_TRUE(V.ThumbnailPanelShown());
}

TEST_F(FolderBrowser, FolderAndFavouritesSurviveARestart) {
  QTemporaryDir Dir;
  TFolderView& V = Open();
  V.ChangeFolder(Dir.path());
  V.AddCurrentToFavorites();
  // The old window is destroyed before the new one is built; a plain assignment would build the
  // new one first, before the old had closed. V is invalid from here on.
  Form.reset();
  Form = std::make_unique<TForm1>(nullptr, TShellStart{{}, &Dialogs});
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  TFolderView& Again = Open();
  EXPECT_EQ(Again.Folder(), Dir.path());
  EXPECT_EQ(Again.FavoritesText(), Dir.path());
  QStringList Items;
  for (QAction* A : Again.PopupMenu3->actions()) Items << A->text();
  // The menu shows a favourite with a trailing slash, while Folder() and FavoritesText() give it
  // without.
  EXPECT_EQ(Items.first(), Dir.path() + "/");
}

TEST_F(FolderBrowser, HelpWithoutItsPageNamesTheFileTwice) {
  QTemporaryDir Data;
  // Points the program at an empty data folder, so the page cannot be found. The variable is
  // removed right after the trigger to keep it from later tests.
  qputenv("VEXMO3D_DATA", Data.path().toLocal8Bit());
  Form->Folders().Vexmo3Dhelp1->trigger();
  qunsetenv("VEXMO3D_DATA");
  ASSERT_FALSE(Dialogs.Messages.isEmpty());
  const QString Text = Dialogs.Messages.last();
  EXPECT_TRUE(Text.startsWith("File 'help.html' is not found. Download it from url: \r\n\r\n"));
  // Once as the missing file and once at the end of the download address.
  EXPECT_EQ(Text.count("help.html"), 2);
  EXPECT_TRUE(Text.endsWith("help.html .\r\n\r\nand put in program's dirrectory."));
}

}  // namespace
