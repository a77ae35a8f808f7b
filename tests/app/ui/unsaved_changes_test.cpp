// Every kind of edit the editor offers, made in the shown window on a model that has a bit of
// everything: the "*" of the caption (the document's modified state) is on after the edit
// exactly when a save writes other bytes than the save before it, and where the edit has an
// undo step, its undo gives back the bytes of that save.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <ostream>
#include <string>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/file_dispatch.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/model_page.h"
#include "app/ui/proxy_editor_controller.h"
#include "app/ui/screenshots_controller.h"
#include "common/ui/calc_edit.h"
#include "common/ui/color_editor_frame.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/ui/proxy_edit_page.h"
#include "morph/morph_records.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/morph_page.h"
#include "skeleton/ui/collider_page.h"
#include "skeleton/ui/colliders_controller.h"
#include "skeleton/ui/physics_controller.h"
#include "skeleton/ui/physics_page.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"
#include "texture/tx_edit.h"
#include "texture/ui/light_scheme_window.h"
#include "texture/ui/light_schemes_controller.h"
#include "texture/ui/material_options_frame.h"
#include "texture/ui/material_page.h"
#include "texture/ui/material_page_controller.h"
#include "texture/ui/texture_editor_controller.h"

namespace {

// Answers Yes, gives the info editor a new text and takes the screenshot as the model picture.
struct TEditingDialogs : SilentDialogs {
  // The base's Yes flag is switched on here, so a case whose command asks a question goes on with
  // the command instead of dropping it.
  TEditingDialogs() { Yes = true; }
  // Appends instead of replacing, so the new text differs from the old one whatever that was.
  // InfoTextEdited needs that difference, since it expects the save to write other bytes.
  bool AskInfoText(QWidget*, std::string& Text) override {
    Text += "Edited.";
    return true;
  }
  // True stands for the accepting button. ModelPictureTaken then finds a picture in the document;
  // with false the case would have nothing to save.
  bool ShowPicture(const QString&, const QString&, const QImage&, const std::string&) override {
    return true;
  }
};

// Declared ahead because the two types need each other: a case's function takes the fixture, and
// the fixture is parameterised with the case.
struct UnsavedChanges;

// One row of EditCases. It is a plain aggregate, so the rows are filled by position: name, edit,
// then Writes and Undoable. The two flags are independent: MaterialOffsetTyped writes nothing yet
// has an undo step, PictureMadeAnew writes but has none.
struct TEditCase {
  const char* Name;
  // A plain function pointer, so the lambdas in the table can't capture and reach everything
  // through the fixture. It returns void because the ASSERT macros need that; a failed ASSERT
  // leaves only the lambda, and the test body has to check for it.
  void (*Edit)(UnsavedChanges&);
  // The edit changes what a save writes.
  bool Writes;
  // Edit > Undo takes the edit back.
  bool Undoable;
};

// GoogleTest finds this overload by the argument's namespace and prints the parameter with it.
// Without it a failure message would show the struct as raw bytes.
void PrintTo(const TEditCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

// Mesh "Box": a quad of two face groups, "Front" with the textured material "paint" and "Back"
// (hidden) with "plain"; a hidden proxy mesh "P" without items; mesh "Member" of the morph
// collection "Body" (animation "Walk" of three frames, bones Root and Arm). A skeleton of Root and
// Arm with a two-frame animation "Walk".
struct UnsavedChanges : TShownMainWindowWith<TEditingDialogs>,
                        ::testing::WithParamInterface<TEditCase> {
  // Deleted with the fixture, so each case starts with an empty folder. Save makes one subfolder
  // in it for each state of the model.
  QTemporaryDir Saves;

  // The cases address this model by fixed positions and names, such as mesh 1, face group 1 or
  // bone "Arm". Changing an order, a name or a visibility here means checking the table below as
  // well.
  void MakeModel(TDocument& D) override {
    TMeshA Box;
    Box.Name = "Box";
    Box.Visible = true;
    Box.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(1, 1, 0),
                  fixtures::Point(0, 1, 0)};
    // One texture point for each mesh point, at the same position in the list, with U and V taken
    // from X and Y. Point 2 at (1, 1, 0) gives texture point 2 at (1, 1).
    for (const TPointA& P : Box.Points) Box.Textr1[0].push_back({P.X, P.Y, 0});
    // The two triangles share the diagonal from point 0 to point 2 and together cover the quad.
    TTrigA A = fixtures::Trig(0, 1, 2, 1), B = fixtures::Trig(0, 2, 3, 1);
    // Goes through pointers so that A and B themselves get their texture indices before they are
    // put into the face groups below. As both lists run in parallel, a corner's texture index
    // equals its point index.
    for (TTrigA* T : {&A, &B})
      for (int C = 0; C < 3; ++C) T->TexInd[0][C] = T->Corner(C);
    Box.FaceG = {fixtures::Face({A}, "paint"), fixtures::Face({B}, "plain")};
    Box.FaceG[0].Name = "Front";
    Box.FaceG[1].Name = "Back";
    // Hidden from the start, so that FaceGroupShown has a group to switch on while FaceGroupHidden
    // uses the visible group 0.
    Box.FaceG[1].Visible = false;
    TMeshA Proxy;
    Proxy.Name = "P";
    // Hidden for the same reason: a click on row 1 of the mesh list must show a mesh in MeshShown.
    Proxy.Visible = false;
    Proxy.MeshType = mtProxy;
    TMeshA Member;
    Member.Name = "Member";
    Member.Visible = true;
    Member.Points = {fixtures::Point(0, 0, 1), fixtures::Point(1, 0, 1), fixtures::Point(0, 1, 1)};
    for (const TPointA& P : Member.Points) Member.Textr1[0].push_back({P.X, P.Y, 0});
    TTrigA C = fixtures::Trig(0, 1, 2, 1);
    for (int K = 0; K < 3; ++K) C.TexInd[0][K] = C.Corner(K);
    Member.FaceG = {fixtures::Face({C}, "plain")};
    Member.VertexAnim = true;
    // Ties the mesh to the collection by name, so this text must stay equal to the one given to
    // NewMorphCol below.
    Member.MorphName = "Body";
    // The order fixes the indices used by the cases: 0 is Box, 1 the proxy mesh, 2 Member.
    D.MeshA1 = {Box, Proxy, Member};
    D.MeshCur = 0;
    D.FaceCur = 0;

    TMorphCol Body = NewMorphCol("Body");
    // Must agree with the number of entries in BonesNames, here Root and Arm.
    Body.BonesCount = 2;
    Body.BonesNames = {{"Root", "", -1}, {"Arm", "Root", -1}};
    TMorphAnim Walk = NewMorphAnim("Walk");
    Walk.FramesCount = 3;
    Body.Anims.push_back(Walk);
    D.MorphCols = {Body};
    // Both checks get the document's own lists, so they come after the meshes and the collection
    // have been copied into it. Changes made to the local Body from here on would be lost.
    CheckMorphColBones(D.MorphCols);
    CheckMeshVertexAnims(D.MeshA1, D.MorphCols);

    D.SkelBones = {fixtures::Bone("Root", 0, -1), fixtures::Bone("Arm", 1, 0)};
    TSkelAnim Steps = NewSkelAnim("Walk");
    Steps.Frames.assign(2, TAniFrames(2));
    D.SkelAnims = {Steps};

    TGLLibMaterial* Paint = D.GLMaterialLibrary.Add("paint");
    Paint->Texture.Image = QImage(8, 8, QImage::Format_RGB32);
    Paint->Texture.Image.fill(qRgb(200, 30, 30));
    Paint->Texture.SetEnabled(true);
    D.GLMaterialLibrary.Add("plain");
    // The lists were filled directly, so the kinds of change are reported to the document by hand.
    D.Mark(TChanges(TChange::Skeleton) | TChange::Animation | TChange::Morph);
  }
  // A fixed size gives the cases that click rows and type into edits the same layout on each run.
  void PrepareWindow() override { Form->resize(1100, 760); }
  void SetUp() override {
    TShownMainWindowWith<TEditingDialogs>::SetUp();
    // A failed ASSERT in the base's SetUp returns from that function only. Without this check the
    // lines below would go on to use a window that may not have been made.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Saves.isValid());
    // The pictures go into the model file: all a save writes is in one file.
    Form->FileCommands().VXMSavetextures1->setChecked(true);
    Form->FileCommands().VXMmakebackup1->setChecked(false);
    Form->MeshEditor().CheckListBox1Click();
  }

  // Saves the model to Folder/doc.vxm and gives the file's bytes.
  QByteArray Save(const char* Folder) {
    // The folder differs for each save but the file name stays the same, so the files compared by
    // the test are all called doc.vxm.
    QDir(Saves.path()).mkpath(QLatin1String(Folder));
    const QString Name = Saves.filePath(QLatin1String(Folder) + QStringLiteral("/doc.vxm"));
    // A failure shows the last file error and the messages the silent dialogs collected. A
    // successful save also becomes the state the "*" is measured against, so the test must read
    // Star() before it saves again.
    EXPECT_TRUE(Form->FileCommands().SaveToFile(Name))
        << Form->FileCommands().Files->LastError << Dialogs.Messages.join('\n').toStdString();
    QFile File(Name);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return File.readAll();
  }
  // Qt's own flag, which puts the "*" where the window title has its placeholder.
  bool Star() const { return Form->isWindowModified(); }

  // Types Text anew into an edit as the user does.
  static void TypeInto(QLineEdit* Edit, const QString& Text) {
    // Key events are sent straight to the widget, so a hidden edit could take them too; the check
    // keeps a case from passing on an edit the user can't reach.
    ASSERT_NO_FATAL_FAILURE(ExpectShown(Edit));
    Edit->setFocus();
    Edit->selectAll();
    // With all text selected the first key replaces the old value. No Enter follows, so the value
    // has to reach the model during typing: "2.5" passes through "2" and "2." first. As the test
    // undoes once, these keystrokes must be taken back by a single undo.
    QTest::keyClicks(Edit, Text);
  }
  // Answers the next text question of the window with Text.
  static void AnswerTextQuestion(const QString& Text) {
    // Must be called before the click that opens the dialog: that click returns only when the
    // dialog is closed, and the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [Text] {
      QWidget* Modal = QApplication::activeModalWidget();
      if (Modal == nullptr) return;
      if (auto* Line = Modal->findChild<QLineEdit*>()) Line->setText(Text);
      QTest::keyClick(Modal, Qt::Key_Return);
    });
  }
  // Dereferences the lookup's result, so Name must be in the library. MaterialDeleted, which
  // expects the material to be gone, asks the library directly and compares with null.
  TGLLibMaterial& Material(const char* Name) const {
    return *Doc().GLMaterialLibrary.LibMaterialByName(Name);
  }
  // The material page shown with Name selected, its editors loaded.
  void ShowMaterial(const char* Name) {
    // The order matters: the page is brought up, the list is filled from the library, and only
    // then can the row be looked up by name. Setting the index is followed by an explicit
    // SelectMaterialFromList, which loads the editors the cases type into.
    Form->PageControl1->setCurrentWidget(Form->TabSheet2);
    QApplication::processEvents();
    TMaterialPage& Page = *Form->MaterialPage().MaterialPage1;
    Form->TextureEditor().TxEdit1->UpdateMaterials();
    const auto Items = Page.ListBox1->findItems(QLatin1String(Name), Qt::MatchExactly);
    ASSERT_EQ(Items.size(), 1);
    Page.SetMaterialItemIndex(Page.ListBox1->row(Items.front()));
    Form->TextureEditor().TxEdit1->SelectMaterialFromList();
  }
  TMaterialPage& MaterialPage() const { return *Form->MaterialPage().MaterialPage1; }
  void ShowSkeletonPage() {
    Form->PageControl1->setCurrentWidget(Form->TabSheet4);
    QApplication::processEvents();
    TSkeletonPage& Page = *Form->Skeleton().SkeletonPage;
    // A click toggles the box, so it is made only when the box is off.
    if (!Page.CheckBox1->isChecked()) Page.CheckBox1->click();
  }
  // Goes by the id kept in each item's user data, not by its caption. If no item has the id, the
  // current item stays as it was.
  void SelectBone(int32_t Id) {
    TSkeletonPage& Page = *Form->Skeleton().SkeletonPage;
    for (QTreeWidgetItemIterator It(Page.TreeView1); *It; ++It)
      if ((*It)->data(0, Qt::UserRole).toInt() == Id) Page.TreeView1->setCurrentItem(*It);
  }
  // Selects the row (or node) whose caption starts with Text.
  static void Select(QAbstractItemView* View, const QString& Text) {
    // The search starts at the first top-level row and goes down into child nodes, stopping at the
    // first hit. Text must therefore be long enough to single out the wanted row.
    QAbstractItemModel* M = View->model();
    const QModelIndexList Found = M->match(M->index(0, 0), Qt::DisplayRole, Text, 1,
                                           Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(Found.isEmpty()) << Text.toStdString();
    View->selectionModel()->setCurrentIndex(Found.first(), QItemSelectionModel::ClearAndSelect);
  }
  // Clicks the check box of a row of the model page's mesh list or face-groups list.
  void ClickCheckBox(const char* List, int Row) {
    // The page has to be in front and laid out before the click, because the click goes to a row's
    // check box on the screen.
    Form->PageControl1->setCurrentWidget(Form->MeshEditor().ModelPage);
    QApplication::processEvents();
    ClickRowCheckBox(Child<QAbstractItemView>(List), Row);
  }
  void ShowMesh(int Index) {
    // Sets the index and then calls the list's click handler itself, which makes the editor take
    // over the new mesh.
    Form->MeshEditor().MeshLists->Meshes.SetItemIndex(Index);
    Form->MeshEditor().MsEd1->MeshesListClick();
    QApplication::processEvents();
  }
};

// Each name becomes part of a test name, so it must be unique and made of letters, digits or
// underscores. The first row is the baseline for the others: two saves of an untouched model have
// to be equal byte for byte, or comparing files would prove nothing.
const TEditCase EditCases[] = {
    {"Nothing", [](UnsavedChanges&) {}, false, false},
    // ---- Selections and views: no save writes them.
    {"SelectAllPoints", [](UnsavedChanges& F) { F.Child<QAction>("ToolButton9")->trigger(); },
     false, true},
    {"AnotherMeshShown", [](UnsavedChanges& F) { F.ShowMesh(2); }, false, false},
    // ---- The mesh.
    {"PointsCloned",
     [](UnsavedChanges& F) {
       // Selecting is an undo step of its own, as SelectAllPoints shows, so the test's single undo
       // takes back only the cloning. The points stay selected, which no save writes. The 4 points
       // become 8.
       F.Child<QAction>("ToolButton9")->trigger();
       F.Child<QAction>("ToolButton2")->trigger();
       ASSERT_EQ(F.Doc().MeshA1[0].Points.size(), 8u);
     },
     true, true},
    {"PointTyped",
     [](UnsavedChanges& F) {
       // The selection is written into the model directly, so the lists and the edit must be
       // refreshed by the calls below before typing. Point 2 starts at X = 1 and ends at 2.5.
       F.Doc().MeshA1[0].Points[2].Selected = 1;
       F.Form->MeshEditor().UpdatePoints();
       F.Form->MeshEditor().MeshLists->Points.SetItemIndex(2);
       F.Form->MeshEditor().ListView1Click2();
       F.TypeInto(F.Form->findChild<TAFVEdit*>(QStringLiteral("AFVEdit4"))->Edits[0],
                  QStringLiteral("2.5"));
       ASSERT_EQ(float{F.Doc().MeshA1[0].Points[2].X}, 2.5f);
     },
     true, true},
    // The model file keeps meshes and face groups as hidden.
    {"MeshHidden",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ClickCheckBox("CheckListBox2", 0));
       ASSERT_FALSE(F.Doc().MeshA1[0].Visible);
     },
     true, true},
    {"MeshShown",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ClickCheckBox("CheckListBox2", 1));
       ASSERT_TRUE(F.Doc().MeshA1[1].Visible);
     },
     true, true},
    {"FaceGroupHidden",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ClickCheckBox("CheckListBox1", 0));
       ASSERT_FALSE(F.Doc().MeshA1[0].FaceG[0].Visible);
     },
     true, true},
    {"FaceGroupShown",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ClickCheckBox("CheckListBox1", 1));
       ASSERT_TRUE(F.Doc().MeshA1[0].FaceG[1].Visible);
     },
     true, true},
    {"TexturePointTyped",
     [](UnsavedChanges& F) {
       // The texture-coordinate page shows the texture point's editor.
       F.Child<QTabWidget>("PageControl3")->setCurrentWidget(F.Child<QWidget>("TabSheet10"));
       // Texture point 1 starts with U = 1, so 0.75 is a real change. As with PointTyped, the
       // selection set in the model has to be passed on to the list and the editor by hand.
       F.Doc().MeshA1[0].Textr1[0][1].Selected = 1;
       F.Form->MeshEditor().UpdateTextureCoord();
       F.Form->MeshEditor().MeshLists->TexturePoints.SetItemIndex(1);
       F.Form->MeshEditor().ListView3SetItemIndex();
       F.TypeInto(F.Form->findChild<TFFloatEdit*>(QStringLiteral("FFloatEdit1"))->EditF1,
                  QStringLiteral("0.75"));
       ASSERT_EQ(float{F.Doc().MeshA1[0].Textr1[0][1].U}, 0.75f);
     },
     true, true},
    // ---- The material page.
    {"MaterialColourTyped",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ShowMaterial("plain"));
       F.MaterialPage().ColourTabs->setCurrentIndex(1);
       F.TypeInto(F.MaterialPage().ColourEditors[1]->Edits[1], QStringLiteral("17"));
       // 17 of 255 is about 0.0667. The tolerance of 0.003 is smaller than one colour step, 1/255
       // or about 0.0039, so 16 or 18 would fail.
       ASSERT_NEAR(F.Material("plain").FrontProperties.Diffuse[1], 17.0f / 255, 0.003);
     },
     true, true},
    {"MaterialWrapChosen",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ShowMaterial("paint"));
       // The enum value serves as the row number, so the box must list the wrap modes in the order
       // of the enum.
       F.MaterialPage().MatOpt1->ComboBox4->setCurrentIndex(twNone);
       ASSERT_EQ(F.Material("paint").Texture.TextureWrap, twNone);
     },
     true, true},
    {"MaterialGammaTyped",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ShowMaterial("paint"));
       F.TypeInto(F.MaterialPage().MatOpt1->AFVEdit1->Edits[1], QStringLiteral("2"));
       ASSERT_EQ(F.Material("paint").Texture.ImageGamma, 2.0f);
     },
     true, true},
    // The file keeps no texture offset: the view changes, the saved model does not.
    {"MaterialOffsetTyped",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ShowMaterial("paint"));
       // The edit leaves an undo step while the "*" has to stay off, so the modified state can't
       // be derived from the number of undo steps alone.
       F.TypeInto(F.MaterialPage().MatOpt1->RxCalcEdits[0], QStringLiteral("0.5"));
       ASSERT_EQ(F.Material("paint").TextureOffset[0], 0.5f);
     },
     false, true},
    {"MaterialRenamed",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ShowMaterial("plain"));
       // Queued before the click, which opens the dialog and waits for it.
       F.AnswerTextQuestion(QStringLiteral("stone"));
       F.MaterialPage().ToolButton68->click();
       // Face groups refer to a material by name, so a rename must reach them too. Checking the
       // library alone would miss a group left with the old name.
       ASSERT_EQ(F.Doc().MeshA1[0].FaceG[1].Material, "stone");
     },
     true, true},
    {"MaterialDeleted",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ShowMaterial("plain"));
       F.MaterialPage().ToolButton47->click();
       ASSERT_EQ(F.Doc().GLMaterialLibrary.LibMaterialByName("plain"), nullptr);
     },
     true, true},
    {"PictureMadeAnew",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ShowMaterial("paint"));
       // Qt gives an image a new cache key when it is replaced or its pixels are changed, so the
       // key shows a new picture without comparing pixels.
       const qint64 Before = F.Material("paint").Texture.Image.cacheKey();
       F.Child<QAction>("Newtexture1")->trigger();
       ASSERT_NE(F.Material("paint").Texture.Image.cacheKey(), Before);
     },
     true, false},
    // ---- The skeleton.
    {"BoneAdded",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ShowSkeletonPage());
       TSkeletonPage& Page = *F.Form->Skeleton().SkeletonPage;
       Page.RadioButton11->click();
       F.SelectBone(1);
       Page.Button("ToolButton82")->click();
       ASSERT_EQ(F.Doc().SkelBones.size(), 3u);
     },
     true, true},
    {"ColliderListAdded",
     [](UnsavedChanges& F) {
       ASSERT_NO_FATAL_FAILURE(F.ShowSkeletonPage());
       F.Form->Colliders().PageControl8->setCurrentWidget(F.Form->Colliders().ColliderPage);
       TColliderPage& Page = *F.Form->Colliders().ColliderPage;
       if (!Page.CheckBox10->isChecked()) Page.CheckBox10->click();
       Page.Button("ToolButton136")->click();
       ASSERT_EQ(F.Doc().CollidersList.size(), 1u);
     },
     true, false},
    // ---- Morph animation.
    {"MorphBoneMoved",
     [](UnsavedChanges& F) {
       F.Form->PageControl1->setCurrentWidget(F.Form->TabSheet4);
       F.Form->PageControl7->setCurrentWidget(F.Form->TabSheet23);
       F.Form->Morph().RefreshMorphPanel();
       TMorphPage& Page = *F.Form->Morph().MorphPage;
       // The choices go from the outside in: bone node of the collection, animation, frame, then
       // the bone to move.
       F.Select(Page.TreeView2, QStringLiteral("Bone 1) Body"));
       F.Select(Page.ListBox3, QStringLiteral("Walk"));
       F.Select(Page.ListView5, QStringLiteral("2"));
       F.Select(Page.TreeView3, QStringLiteral("2 bone) Arm"));
       Page.AFVEdit5->SetVector({1, 2, 3}, true);
       // Frame "2" and "2 bone)" count from one, so both land on index 1. The position is the
       // fourth row of the bone's matrix, whose last component stays 1.
       ASSERT_EQ(F.Doc().MorphCols[0].Anims[0].Bones[1][1][3], (TVector{1, 2, 3, 1}));
     },
     true, true},
    // ---- Physics.
    {"PhysicsBodyAdded",
     [](UnsavedChanges& F) {
       F.Form->PageControl1->setCurrentWidget(F.Form->TabSheet17);
       TPhysicsPage& Page = *F.Form->Physics().PhysicsPage;
       if (!Page.CheckBox4->isChecked()) Page.CheckBox4->click();
       const auto Root = Page.BodyTreeView1->findItems(QStringLiteral("Root"),
                                                       Qt::MatchExactly | Qt::MatchRecursive);
       ASSERT_FALSE(Root.isEmpty());
       Page.BodyTreeView1->setCurrentItem(Root.first());
       Page.findChild<QToolButton*>(QStringLiteral("ToolButton106"))->click();
       ASSERT_FALSE(F.Doc().Physics.Bodies.Empty());
     },
     true, false},
    // ---- Proxies.
    {"ProxyItemAdded",
     [](UnsavedChanges& F) {
       // Mesh 1 is the proxy mesh, which starts without items, so one added item makes the size 1.
       F.ShowMesh(1);
       TProxyEdit& Page = *F.Form->ProxyEditor().ProxyEdit1;
       Page.SelectNode(0);
       // The action is picked by its place in the tool bar, so inserting or moving a button there
       // changes what this triggers.
       Page.ToolBarTree->actions().at(1)->trigger();
       ASSERT_EQ(F.Doc().MeshA1[1].Proxies.Items.size(), 1u);
     },
     true, true},
    // ---- What the model file keeps beside the model.
    {"InfoTextEdited", [](UnsavedChanges& F) { F.Child<QAction>("VXMeditinfo1")->trigger(); }, true,
     false},
    {"ModelPictureTaken",
     [](UnsavedChanges& F) {
       F.Form->Screenshots().VXMSetpicturefromscreenshot1->trigger();
       ASSERT_FALSE(F.Form->FileCommands().Files->Document.Picture.isNull());
     },
     true, false},
    {"LightSchemeAdded",
     [](UnsavedChanges& F) {
       F.Form->LightSchemes().Lightschemes1Click();
       TFLightScheme& Window = *F.Form->LightSchemes().FLightScheme;
       // The program's first scheme cloned to the model's list.
       Window.PageControl2->setCurrentIndex(0);
       // With an empty list there would be nothing to clone, and the size check below would fail
       // with a less clear message.
       ASSERT_GT(Window.ListBox2->count(), 0);
       Window.ListBox2->setCurrentRow(0);
       Window.ToolButton1Click(true);
       ASSERT_EQ(F.Form->FileCommands().Files->Document.LightSchemes.size(), 1u);
       // The window isn't modal and would otherwise stay open during the saves that follow.
       Window.hide();
     },
     true, false},
};

TEST_P(UnsavedChanges, TheStarIsOnExactlyWhenASaveWritesOtherBytes) {
  const TEditCase& Case = GetParam();
  // The first save gives the bytes to compare with and also turns the "*" off, which is checked
  // next. Starting with it on, the test couldn't tell whether the edit switched it on.
  const QByteArray Saved = Save("saved");
  ASSERT_FALSE(Saved.isEmpty());
  ASSERT_FALSE(Star());
  const size_t Steps = Doc().Undo.UndoItems().size();

  // A failed ASSERT in the edit returns only from its lambda; this stops the test as well, so the
  // saves don't judge a half-made edit.
  ASSERT_NO_FATAL_FAILURE(Case.Edit(*this));
  QApplication::processEvents();
  EXPECT_EQ(Star(), Doc().IsModified());
  // Read before the next save, because saving resets the state.
  const bool StarAfterEdit = Star();
  const QByteArray Edited = Save("edited");
  // Checks the table row itself. The next line then checks the "*" against the bytes, so the two
  // kinds of failure can be told apart.
  EXPECT_EQ(Edited != Saved, Case.Writes) << "the edit is not what the case says";
  EXPECT_EQ(StarAfterEdit, Edited != Saved);
  if (!Case.Undoable) return;

  // The edit's undo step gives back the model as first saved; the "*" now tells it from the
  // edited one, which was saved last.
  ASSERT_GT(Doc().Undo.UndoItems().size(), Steps);
  Form->MeshEditor().Undo1->trigger();
  QApplication::processEvents();
  const bool StarAfterUndo = Star();
  const QByteArray Undone = Save("undone");
  EXPECT_EQ(Undone, Saved);
  // The last save was the edited model. After MeshHidden the undone bytes differ from it, so the
  // "*" must be on; after MaterialOffsetTyped all three files are equal, so it must be off.
  EXPECT_EQ(StarAfterUndo, Undone != Edited);
}

INSTANTIATE_TEST_SUITE_P(Edits, UnsavedChanges, ::testing::ValuesIn(EditCases),
                         [](const ::testing::TestParamInfo<TEditCase>& Info) {
                           // Names each test after its edit instead of a number, so that one case
                           // can be run by a filter such as *MeshHidden.
                           return std::string(Info.param.Name);
                         });

}  // namespace
