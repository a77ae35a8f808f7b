#pragma once

// The main window shown over a model the test makes, with its settings in a fresh home folder
// and a fresh folder current at launch.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/shell_dialogs.h"
#include "model/document.h"

// Answers every question with No (Yes once a test sets Yes), cancels the colour picker and
// collects the questions and the messages.
struct SilentDialogs : IShellDialogs {
  QStringList Messages, Asked;
  bool Yes = false;
  bool ConfirmYesNo(QWidget*, const QString& Text) override {
    Asked << Text;
    return Yes;
  }
  void ShowMessage(QWidget*, const QString& Text) override { Messages << Text; }
  bool AskColour(TColorDialogAdv&) override { return false; }
  bool ConfirmWarning(QWidget*, const QString&, const QString&) override { return false; }
};

// TDialogs answers the window's questions and collects its messages.
template <class TDialogs>
struct TShownMainWindowWith : ::testing::Test {
  QTemporaryDir Home, Launch;
  QString Saved = QDir::currentPath();
  TDialogs Dialogs;
  std::unique_ptr<TForm1> Form;

  // Fills the window's new document before the window is first shown.
  virtual void MakeModel(TDocument& /*Doc*/) {}
  TDocument& Doc() const { return *Form->Doc; }
  // Sets the window up between its making and its first show.
  virtual void PrepareWindow() {}

  // A control of the window by its name (the controls are private members of their pages).
  template <class T>
  T* Child(const char* Name) const {
    T* Found = Form->findChild<T*>(QLatin1String(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
  }

  void SetUp() override {
    qputenv("VEXMO3D_HOME", Home.path().toLocal8Bit());
    QDir::setCurrent(Launch.path());
    Form = std::make_unique<TForm1>(nullptr, TShellStart{{}, &Dialogs});
    MakeModel(*Form->Doc);
    PrepareWindow();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    Form.reset();
    QDir::setCurrent(Saved);
    qunsetenv("VEXMO3D_HOME");
  }
};

using TShownMainWindow = TShownMainWindowWith<SilentDialogs>;

// A control the user is about to use is on the screen and has room.
inline void ExpectShown(const QWidget* W) {
  ASSERT_NE(W, nullptr);
  ASSERT_TRUE(W->isVisible()) << W->objectName().toStdString();
  ASSERT_FALSE(W->geometry().isEmpty()) << W->objectName().toStdString();
}

// Clicks the check box of a list's row as the user does, after checking that the user sees it
// in the window.
inline void ClickRowCheckBox(QAbstractItemView* View, int Row) {
  ASSERT_NO_FATAL_FAILURE(ExpectShown(View));
  const QModelIndex Index = View->model()->index(Row, 0);
  ASSERT_TRUE(Index.isValid()) << Row;
  View->scrollTo(Index);
  QStyleOptionViewItem Option;
  Option.initFrom(View);
  Option.rect = View->visualRect(Index);
  Option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const QRect Box =
      View->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, View);
  ASSERT_TRUE(View->viewport()->rect().contains(Box)) << View->objectName().toStdString();
  QWidget* Window = View->window();
  ASSERT_TRUE(Window->rect().contains(View->viewport()->mapTo(Window, Box.center())));
  QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, Box.center());
}

// The captions of the main page's and the animation page's visible tabs, each followed by a
// space: what a preview's lock leaves to the user.
inline QString VisibleMainAndAnimationTabs(const TForm1& Form) {
  QString S;
  for (QTabWidget* Pages : {Form.PageControl1, Form.PageControl7})
    for (int I = 0; I < Pages->count(); ++I)
      if (Pages->isTabVisible(I)) S += Pages->tabText(I) + " ";
  return S;
}

// The shown window over one mesh, current, with its face groups clicked so that the lists and
// markers show it as the editing commands see it.
struct TOneMeshWindow : TShownMainWindow {
  // The model's only mesh.
  virtual TMeshA StartMesh() = 0;
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {StartMesh()};
    Doc.MeshCur = 0;
  }
  void SetUp() override {
    TShownMainWindow::SetUp();
    if (HasFatalFailure()) return;
    Form->MeshEditor().CheckListBox1Click();
  }
  TMeshA& Mesh() const { return Doc().MeshA1[0]; }
};
