#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <utility>
#include <vector>

#include "../../main_window_fixture.h"
#include "app/file_dispatch.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/folders_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/options_controller.h"
#include "app/ui/options_window.h"
#include "app/ui/view_menu_controller.h"
#include "engine/render/scene_viewer.h"
#include "model/document.h"
#include "model/model_statistics.h"
#include "model/undo_history.h"
#include "texture/ui/material_page.h"
#include "texture/ui/material_page_controller.h"

namespace {

// Says Yes (or what Answer says), collects the messages, and names the files the test set: the
// open and save dialogs answer OpenName and SaveName, the material dialog takes the proposed
// name (recorded) or MaterialName when set. The save dialog records the name and the file type
// it opens with and answers the type SaveType (none to reconcile the name with when empty).
struct YesDialogs : IShellDialogs {
  QStringList Asked, Messages, MaterialProposals, SaveProposals, SaveTypesShown;
  QString OpenName, SaveName, SaveType, MaterialName;
  std::function<bool(const QString&)> Answer;
  bool ConfirmYesNo(QWidget*, const QString& Text) override {
    Asked << Text;
    return Answer ? Answer(Text) : true;
  }
  void ShowMessage(QWidget*, const QString& Text) override { Messages << Text; }
  QString AskOpenFileName(QWidget*, bool, const QString&, const QString&) override {
    return OpenName;
  }
  QString AskSaveFileName(QWidget*, const QString& Proposed, const QString&,
                          QString& Selected) override {
    SaveProposals << Proposed;
    SaveTypesShown << Selected;
    Selected = SaveType;
    return SaveName;
  }
  QString AskMaterialFileName(QWidget*, const QString& Proposed, const QString&) override {
    MaterialProposals << Proposed;
    return MaterialName.isEmpty() ? Proposed : MaterialName;
  }
};

std::string Report(const TModelState& Model) {
  std::string t;
  ModelStatisticsReport(Model.MeshA1, t);
  return t;
}

// The File menu of a shown window, with the file dialogs answered by the test.
struct FileCommandsTest : TShownMainWindowWith<YesDialogs> {
  QTemporaryDir Files;
  QString& OpenName = Dialogs.OpenName;
  QString& SaveName = Dialogs.SaveName;

  QString Path(const char* Name) const { return QDir(Files.path()).filePath(Name); }
  void Write(const char* Name, const QByteArray& Text) const {
    QFile F(Path(Name));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
  }
  QByteArray Read(const char* Name) const {
    QFile F(Path(Name));
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }
  // The new document's mesh becomes a square of two triangles.
  void MakeSquare() {
    ASSERT_EQ(Doc().MeshA1.size(), 1u);
    TMeshA& Mesh = Doc().MeshA1[0];
    Mesh.Points.resize(4);
    Mesh.Points[1].X = 1;
    Mesh.Points[2].X = 1;
    Mesh.Points[2].Y = 1;
    Mesh.Points[3].Y = 1;
    Mesh.Textr1[0].resize(1);
    Mesh.FaceG[0].FgTrig.resize(2);
    Mesh.FaceG[0].FgTrig[0].P1 = 1;
    Mesh.FaceG[0].FgTrig[0].P2 = 2;
    Mesh.FaceG[0].FgTrig[1].P1 = 2;
    Mesh.FaceG[0].FgTrig[1].P2 = 3;
  }
};

TEST_F(FileCommandsTest, NewSaveOpenAndADamagedFile) {
  // The first show starts a new document.
  ASSERT_EQ(Doc().MeshA1.size(), 1u);
  EXPECT_EQ(Doc().MeshA1[0].Name, "Mesh1");
  Doc().MeshA1[0].Points.resize(3);
  Doc().MeshA1[0].Points[1].X = 2;
  // The proxy panel's current item is not file data; a loaded mesh starts at 0.
  EXPECT_EQ(Doc().MeshA1[0].ProxyInd, -1);
  Doc().MeshA1[0].ProxyInd = 0;
  const std::string before = Report(Doc());

  SaveName = Path("doc.vxm");
  Form->FileCommands().Saveas1->trigger();
  ASSERT_TRUE(QFile::exists(SaveName)) << Dialogs.Messages.join('\n').toStdString();
  EXPECT_EQ(Form->ShownCaption(), "doc.vxm - Vexmo 3D");
  ASSERT_FALSE(Form->FilesHistory->Entries().isEmpty());
  EXPECT_EQ(Form->FilesHistory->Entries().first(), SaveName);

  Form->FileCommands().New1->trigger();
  EXPECT_TRUE(Doc().MeshA1.empty());
  OpenName = SaveName;
  Form->FileCommands().Open1->trigger();
  EXPECT_EQ(Report(Doc()), before);
  EXPECT_TRUE(Form->StatusText(3).startsWith("Model name: doc.vxm Loading time: "))
      << Form->StatusText(3).toStdString();
  EXPECT_EQ(Form->ShownCaption(), "doc.vxm - Vexmo 3D");
  EXPECT_EQ(Child<QListView>("CheckListBox2")->model()->rowCount(), 1);

  // A damaged file: a message, and the model and its history stay.
  Form->MeshEditor().UndoA1->AddUndoPoint("Edit");
  Doc().MeshA1[0].Name = "Edited";
  const std::string edited = Report(Doc());
  const size_t history = Form->MeshEditor().UndoA1->UndoItems().size();
  QFile Bad(Path("bad.vxm"));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  Bad.write("Vexmo3D1garbage");
  Bad.close();
  OpenName = Bad.fileName();
  Dialogs.Messages.clear();
  Form->FileCommands().Open1->trigger();
  EXPECT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Report(Doc()), edited);
  EXPECT_EQ(Form->MeshEditor().UndoA1->UndoItems().size(), history);
  // The name stays, and so does the mark of the change made before.
  EXPECT_EQ(Form->ShownCaption(), "doc.vxm* - Vexmo 3D");
  EXPECT_EQ(Form->FilesHistory->Entries().first(), SaveName);

  // Save goes back to the native file it came from, here with a backup of the old one.
  Doc().MeshA1[0].Name = "Changed";
  Form->FileCommands().Save1->trigger();
  EXPECT_TRUE(QFile::exists(Path("doc[001].vxm")));
}

TEST_F(FileCommandsTest, ExchangeFormatsSaveAndOpen) {
  ASSERT_NO_FATAL_FAILURE(MakeSquare());
  const QStringList& Proposed = Dialogs.MaterialProposals;
  for (const char* Name : {"ship.obj", "ship.3ds", "ship.x"}) {
    SCOPED_TRACE(Name);
    SaveName = Path(Name);
    Form->FileCommands().Saveas1->trigger();
    EXPECT_TRUE(QFile::exists(SaveName)) << Dialogs.Messages.join('\n').toStdString();
    EXPECT_EQ(Form->ShownCaption(), QLatin1String(Name) + " - Vexmo 3D");
  }
  ASSERT_EQ(Proposed.size(), 1);
  EXPECT_EQ(Proposed[0], Path("ship.mlb"));
  EXPECT_TRUE(QFile::exists(Path("ship.mlb")));

  for (const char* Name : {"ship.obj", "ship.3ds"}) {
    SCOPED_TRACE(Name);
    OpenName = Path(Name);
    Form->FileCommands().Open1->trigger();
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join('\n').toStdString();
    ASSERT_EQ(Doc().MeshA1.size(), 1u);
    EXPECT_EQ(Doc().MeshA1[0].FaceG.size(), 1u);
    EXPECT_EQ(Doc().MeshA1[0].FaceG[0].FgTrig.size(), 2u);
    EXPECT_EQ(Form->ShownCaption(), QLatin1String(Name) + " - Vexmo 3D");
  }
}

// "Save as" my model.obj with the material file my model.mtl, written without the blank as
// my_model.mtl, the material file of the user's other model my_model.obj: the window asks
// before anything is written; No keeps that file and puts the materials under a free name, Yes
// replaces it.
TEST_F(FileCommandsTest, AnotherModelsMaterialFileIsAskedAboutBeforeAnythingIsWritten) {
  ASSERT_NO_FATAL_FAILURE(MakeSquare());
  const QByteArray UsersMtl = "newmtl mine\nKd 0 0 1\n";
  ASSERT_NO_FATAL_FAILURE(Write("my_model.mtl", UsersMtl));
  ASSERT_NO_FATAL_FAILURE(Write("my_model.obj",
                                "mtllib my_model.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\n"
                                "usemtl mine\nf 1 2 3\n"));
  const QString Question = "File '" + Path("my_model.mtl") + "' already exists. Replace it?";
  SaveName = Path("my model.obj");
  Dialogs.MaterialName = Path("my model.mtl");
  for (const bool Replace : {false, true}) {
    SCOPED_TRACE(Replace);
    const QStringList Before = QDir(Files.path()).entryList(QDir::Files);
    QStringList WhenAsked;
    Dialogs.Asked.clear();
    Dialogs.Answer = [&](const QString&) {
      WhenAsked = QDir(Files.path()).entryList(QDir::Files);
      return Replace;
    };
    Form->FileCommands().Saveas1->trigger();
    EXPECT_EQ(Dialogs.Asked, QStringList{Question});
    EXPECT_EQ(WhenAsked, Before);
    EXPECT_EQ(Form->ShownCaption(), "my model.obj - Vexmo 3D");
    EXPECT_EQ(Read("my_model.mtl") == UsersMtl, !Replace);
    EXPECT_TRUE(
        Read("my model.obj").contains(Replace ? "mtllib my_model.mtl" : "mtllib my_model_2.mtl"));
  }
}

// "Save as" m.obj over the user's m.obj, whose m.mtl the user's b.obj names too, with m.mtl
// chosen in the material file's dialog, which asked whether to replace it (Yes): m.mtl takes the
// export's materials, nothing more is asked, and no side file is written.
TEST_F(FileCommandsTest, YesToReplacingTheMaterialFileInItsDialogReplacesIt) {
  ASSERT_NO_FATAL_FAILURE(MakeSquare());
  const QByteArray UsersMtl = "newmtl mine\nKd 0 0 1\n";
  ASSERT_NO_FATAL_FAILURE(Write("m.mtl", UsersMtl));
  for (const char* Obj : {"m.obj", "b.obj"})
    ASSERT_NO_FATAL_FAILURE(
        Write(Obj, "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nusemtl mine\nf 1 2 3\n"));
  SaveName = Path("m.obj");
  Dialogs.MaterialName = Path("m.mtl");
  Dialogs.Asked.clear();
  Form->FileCommands().Saveas1->trigger();
  EXPECT_TRUE(Dialogs.Asked.isEmpty()) << Dialogs.Asked.join(QLatin1Char('|')).toStdString();
  EXPECT_NE(Read("m.mtl"), UsersMtl);
  EXPECT_FALSE(QFile::exists(Path("m-new.mtl")));
  EXPECT_TRUE(Read("m.obj").contains("mtllib m.mtl"));
}

TEST_F(FileCommandsTest, TheFileKeysWorkWhileAViewportHasTheFocus) {
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  TGLSceneViewer* Viewer = Form->Scene3D->Viewer;
  ASSERT_TRUE(Viewer->isVisible());
  ASSERT_FALSE(Viewer->geometry().isEmpty());
  Viewer->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([Viewer] { return Viewer->hasFocus(); }));
  const auto Press = [Viewer](Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
    QTest::keyClick(Viewer, Key, Modifiers);
  };

  // Save of a model without a file asks for a name, as "Save as" does.
  SaveName = Path("keys.vxm");
  Press(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(QFile::exists(SaveName));
  EXPECT_EQ(Form->ShownCaption(), "keys.vxm - Vexmo 3D");
  // Save of a model from a file writes it back there, asking nothing.
  SaveName.clear();
  Doc().MeshA1[0].Name = "Changed";
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(QFile::exists(Path("keys[001].vxm")));
  SaveName = Path("other.vxm");
  Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(QFile::exists(SaveName));
  EXPECT_EQ(Form->ShownCaption(), "other.vxm - Vexmo 3D");

  // New asks before a changed model goes, as the menu item does.
  Doc().MeshA1[0].Name = "Changed again";
  Form->MeshEditor().UndoA1->AddUndoPoint("Edit");
  Dialogs.Asked.clear();
  Press(Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(Dialogs.Asked.size(), 1);
  EXPECT_TRUE(Dialogs.Asked[0].startsWith("The model has unsaved changes."));
  ASSERT_EQ(Doc().MeshA1.size(), 1u);
  EXPECT_EQ(Doc().MeshA1[0].Name, "Mesh1");

  OpenName = Path("keys.vxm");
  Press(Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(Doc().MeshA1.size(), 1u);
  EXPECT_EQ(Doc().MeshA1[0].Name, "Changed");
  EXPECT_EQ(Form->ShownCaption(), "keys.vxm - Vexmo 3D");

  Press(Qt::Key_F11, Qt::NoModifier);
  ASSERT_NE(Form->Options().FormOptions1, nullptr);
  EXPECT_TRUE(Form->Options().FormOptions1->isVisible());
}

// "Save as" opens on the file type chosen last, and the proposed name already carries its
// extension; the type is kept as a stored property.
TEST_F(FileCommandsTest, SaveAsOpensOnTheLastTypeWithItsExtension) {
  Dialogs.SaveType = "DirectX (*.x)";
  SaveName = Path("doc.x");
  Form->FileCommands().Saveas1->trigger();
  ASSERT_TRUE(QFile::exists(SaveName)) << Dialogs.Messages.join('\n').toStdString();
  EXPECT_EQ(Dialogs.SaveTypesShown.first(), "Vexmo3D files (*.vxm)");
  EXPECT_EQ(Form->FileCommands().SaveDialog1FilterIndex, 7);
  Form->FormStorage1.CollectProperties();
  EXPECT_EQ(Form->FormStorage1.StoredProperty("SaveDialog1.FilterIndex"), "7");

  // A native name is proposed as the DirectX file the user last chose; cancelling keeps all.
  Form->FileCommands().Files->SaveFileName = QFile::encodeName(Path("ship.VXM")).toStdString();
  SaveName.clear();
  Form->FileCommands().Saveas1->trigger();
  EXPECT_EQ(Dialogs.SaveProposals.last(), Path("ship.x"));
  EXPECT_EQ(Dialogs.SaveTypesShown.last(), "DirectX (*.x)");
  EXPECT_EQ(Form->FileCommands().SaveDialog1FilterIndex, 7);
  // "All files" has no single extension: the name stays as it is.
  Form->FileCommands().SaveDialog1FilterIndex = 8;
  Form->FileCommands().Saveas1->trigger();
  EXPECT_EQ(Dialogs.SaveProposals.last(), Path("ship.VXM"));
  EXPECT_TRUE(Dialogs.SaveTypesShown.last().startsWith("All files"));
}

// Every way of opening a file shows the opened model in the model view, and no material of the
// earlier model stays chosen in the materials list.
TEST_F(FileCommandsTest, OpeningAFileLeavesTheTextureViewAndTheChosenMaterial) {
  SaveName = Path("doc.vxm");
  Form->FileCommands().Saveas1->trigger();
  ASSERT_TRUE(QFile::exists(SaveName));
  OpenName = SaveName;
  QListWidget* Materials = Form->MaterialPage().MaterialPage1->ListBox1;
  const std::vector<std::pair<const char*, std::function<void()>>> Routes = {
      {"Open", [this] { Form->FileCommands().Open1->trigger(); }},
      {"Add", [this] { Form->FileCommands().Addfromfile1->trigger(); }},
      {"Recent files", [this] { Form->OpenFromHistory(SaveName, QString()); }},
      {"Folder browser",
       [this] { EXPECT_TRUE(Form->Folders().LoadModeFromViewer(SaveName, false)); }}};
  for (const auto& [Name, Open] : Routes) {
    SCOPED_TRACE(Name);
    Form->ViewMenu().Viewtexture1->trigger();
    ASSERT_TRUE(Form->Scene3D->TextureEditorMode);
    ASSERT_GT(Materials->count(), 0);
    Materials->setCurrentRow(0);
    Open();
    EXPECT_FALSE(Form->Scene3D->TextureEditorMode);
    EXPECT_FALSE(Form->ViewMenu().Viewtexture1->isChecked());
    EXPECT_FALSE(Child<QToolButton>("ToolButton76")->isChecked());
    EXPECT_EQ(Materials->currentRow(), -1);
    EXPECT_TRUE(Materials->selectedItems().isEmpty());
  }
}

}  // namespace

namespace {

// A textured square in an OBJ file beside its material file and a picture of one colour.
void WriteTexturedSquare(const QString& Folder, const QString& Name, QColor Colour) {
  QImage Picture(16, 16, QImage::Format_RGB888);
  Picture.fill(Colour);
  ASSERT_TRUE(Picture.save(QDir(Folder).filePath(Name + ".png")));
  const auto Write = [&](const QString& File, const QString& Text) {
    QFile F(QDir(Folder).filePath(File));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text.toUtf8());
  };
  Write(Name + ".mtl", "newmtl " + Name + "\nKd 1 1 1\nmap_Kd " + Name + ".png\n");
  Write(Name + ".obj", "mtllib " + Name +
                           ".mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl " +
                           Name + "\nf 1/1 2/2 3/3 4/4\n");
}

// The colour in the middle of the model page's texture picture.
QColor PickerColour(const QLabel* Picture) {
  const QPixmap Shown = Picture->pixmap();
  return Shown.isNull() ? QColor()
                        : Shown.toImage().pixelColor(Shown.width() / 2, Shown.height() / 2);
}

}  // namespace

// The model page's texture picture shows the opened model's texture, whichever model was shown
// before, and the grey of no texture after File > New.
TEST_F(FileCommandsTest, TheTexturePictureFollowsTheOpenedModel) {
  WriteTexturedSquare(Files.path(), "red", Qt::red);
  WriteTexturedSquare(Files.path(), "blue", Qt::blue);
  auto* Picture = Child<QLabel>("Image1");
  const auto Open = [this](const char* File) {
    return [this, File] {
      OpenName = Path(File);
      Form->FileCommands().Open1->trigger();
    };
  };
  const struct {
    const char* Step;
    std::function<void()> Run;
    QColor Shown;
  } Steps[] = {{"open red", Open("red.obj"), Qt::red},
               {"open blue", Open("blue.obj"), Qt::blue},
               {"new", [this] { Form->FileCommands().New1->trigger(); }, QColor(128, 128, 128)},
               {"open red again", Open("red.obj"), Qt::red}};
  for (const auto& S : Steps) {
    SCOPED_TRACE(S.Step);
    S.Run();
    QApplication::processEvents();
    EXPECT_EQ(PickerColour(Picture), S.Shown);
  }
}
