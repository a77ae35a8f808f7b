// The Help menu's local page: opened from the program's data folder through the desktop, a clear
// message when it is missing or nothing opens it, and the page the build ships names the window's
// keys, typed words and pages.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>

#include "../../main_window_fixture.h"
#include "../../test_paths.h"
#include "app/ui/folders_controller.h"

namespace {

// Records what the window asks the desktop to open instead of starting a browser.
struct TUrlDialogs : SilentDialogs {
  QList<QUrl> Opened;
  bool Opens = true;
  bool OpenUrl(const QUrl& Url) override {
    Opened << Url;
    return Opens;
  }
};

struct HelpPage : TShownMainWindowWith<TUrlDialogs> {
  QByteArray KeptData = qgetenv("VEXMO3D_DATA");
  QString BuildFolder = QString::fromStdString(ProgramBuildDir());
  void TearDown() override {
    qputenv("VEXMO3D_DATA", KeptData);
    TShownMainWindowWith::TearDown();
  }
  QString ShippedPage() const {
    QFile Page(QDir(BuildFolder).filePath("help.html"));
    EXPECT_TRUE(Page.open(QIODevice::ReadOnly)) << Page.fileName().toStdString();
    return QString::fromUtf8(Page.readAll());
  }
};

TEST_F(HelpPage, OpensThePageOfTheDataFolderAndTellsWhenItCannot) {
  // The build's folder is the data folder of its program, as an installed share/vexmo3d is.
  qputenv("VEXMO3D_DATA", BuildFolder.toLocal8Bit());
  const QString Page = QDir(BuildFolder).filePath("help.html");
  Form->Folders().Vexmo3Dhelp1->trigger();
  EXPECT_EQ(Dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(Page)});
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join('\n').toStdString();

  // Nothing on the desktop takes the page: the user learns where it is.
  Dialogs.Opens = false;
  Form->Folders().Vexmo3Dhelp1->trigger();
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(Dialogs.Messages[0].contains(Page)) << Dialogs.Messages[0].toStdString();

  // A data folder without the page opens nothing.
  QTemporaryDir Empty;
  qputenv("VEXMO3D_DATA", Empty.path().toLocal8Bit());
  Dialogs.Opened.clear();
  Form->Folders().Vexmo3Dhelp1->trigger();
  EXPECT_TRUE(Dialogs.Opened.isEmpty());
  EXPECT_EQ(Dialogs.Messages.size(), 2);
}

void CollectShortcuts(const QMenu* Menu, QStringList& Keys) {
  for (const QAction* A : Menu->actions()) {
    for (const QKeySequence& K : A->shortcuts()) Keys << K.toString(QKeySequence::PortableText);
    if (A->menu() != nullptr) CollectShortcuts(A->menu(), Keys);
  }
}

TEST_F(HelpPage, NamesEveryKeyOfTheMenusTheViewportKeysTheTypedWordsAndThePages) {
  const QString Page = ShippedPage();
  ASSERT_FALSE(Page.isEmpty());
  QStringList Keys;
  for (const QAction* A : Form->menuBar()->actions())
    if (A->menu() != nullptr) CollectShortcuts(A->menu(), Keys);
  ASSERT_TRUE(Keys.contains("Ctrl+O"));
  // The keys the viewports handle themselves.
  Keys += QStringList{"F1",     "F2",      "Shift+F5", "Shift+F12", "Ctrl+1",
                      "Ctrl+4", "Shift+1", "Shift+4",  "Esc"};
  for (const QString& Key : Keys)
    EXPECT_TRUE(Page.contains("<kbd>" + Key + "</kbd>")) << Key.toStdString();
  for (const char* Word : {"snorm", "hnorm", "slmray", "hlmray", "soctr", "hoctr"})
    EXPECT_TRUE(Page.contains(QStringLiteral("<code>%1</code>").arg(QLatin1String(Word)))) << Word;
  for (int I = 0; I < Form->PageControl1->count(); ++I) {
    const QString Name = Form->PageControl1->tabText(I);
    EXPECT_TRUE(Page.contains("<td>" + Name + "</td>")) << Name.toStdString();
  }
  for (int I = 0; I < Form->PageControl7->count(); ++I) {
    const QString Name = Form->PageControl7->tabText(I);
    EXPECT_TRUE(Page.contains('"' + Name + '"')) << Name.toStdString();
  }
}

}  // namespace
