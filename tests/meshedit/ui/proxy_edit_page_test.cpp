#include "meshedit/ui/proxy_edit_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QListView>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <string>
#include <vector>

#include "../../fake_host.h"
#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/proxy_editor_controller.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/proxy_block.h"
#include "meshedit/proxy_edit_host.h"
#include "model/document.h"

namespace {

// The window side of the editor: undo points in the document's history, counted redraws.
struct TPageHost : TProxyEditHost {
  explicit TPageHost(TDocument& D) : Doc(D) {}
  TDocument& Doc;
  std::vector<std::string> Undos;
  int Redraws = 0;
  bool MarkerHidden = true;
  TMatrix Marker{};
  TAffineVector MarkerPoint{};
  std::vector<std::string> Status;
  void ProxyAddUndo(const std::string& Caption) override {
    Undos.push_back(Caption);
    Doc.Undo.AddUndoPoint(Caption);
  }
  uint64_t ProxyUndoState() const override { return Doc.Undo.StateId(); }
  void ProxyRequestRedraw() override { ++Redraws; }
  bool IsProxyListOfCurrentMesh(const TProxyList&) const override { return true; }
  void FocusCameraOnPoint(const TAffineVector&) override {}
  void ShowProxyMarker(const TMatrix& M, const TAffineVector& P, bool Hide) override {
    Marker = M;
    MarkerPoint = P;
    MarkerHidden = Hide;
  }
  void ProxyStatusText(const std::string& Text) override { Status.push_back(Text); }
  void ProxyBeep() override {}
  void ProxyMessage(const std::string&) override {}
};

struct TClipboardHost : TFakeHost {
  std::string Clipboard;
  bool ReadClipboardText(std::string& Text) override {
    Text = Clipboard;
    return true;
  }
  void WriteClipboardText(const std::string& Text) override { Clipboard = Text; }
};

TMeshA Plain(const char* Name) {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  m.Points.resize(3);
  m.Points[1].X = 1;
  return m;
}

TMeshA ProxyMesh(const char* Name) {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  m.MeshType = mtProxy;
  return m;
}

TProxyItem Item(const char* Name, const char* Parent = "") {
  TProxyItem I;
  I.Name = Name;
  I.ParentName = Parent;
  I.Matrix = IdentityHmgMatrix;
  I.Visible = true;
  I.MeshIndex = -1;
  return I;
}

struct ProxyEditPage : ::testing::Test {
  TDocument Doc;
  TPageHost Host{Doc};
  TClipboardHost Dialogs;
  std::unique_ptr<TProxyEdit> Page;

  void SetUp() override {
    Doc.MeshA1 = {Plain("Box"), Plain("Cone"), ProxyMesh("P1"), ProxyMesh("P2")};
    Doc.MeshCur = 2;
    Page = std::make_unique<TProxyEdit>(Doc, Host, Dialogs);
    Page->resize(300, 700);
    Page->BuildPage();
    Page->show();
    Show("P1");
  }
  // As the window shows a proxy mesh, and again after each undo and redo.
  void Show(const char* Mesh) {
    Page->SetProxyList(Mesh);
    Page->FillSourceMeshNames(Doc.MeshA1);
    Page->TreeCommand(0);
    Page->SelectNode(Page->List()->SelProxy);
  }
  TProxyList& List(int Mesh = 2) { return Doc.MeshA1[static_cast<size_t>(Mesh)].Proxies; }
  // The tree as indented names: "Root", " A", "  A's child".
  std::vector<std::string> Tree() const {
    std::vector<std::string> Lines;
    for (QTreeWidgetItemIterator It(Page->TreeView1); *It != nullptr; ++It) {
      int Depth = 0;
      for (auto* p = (*It)->parent(); p != nullptr; p = p->parent()) ++Depth;
      Lines.push_back(std::string(static_cast<size_t>(Depth), ' ') + (*It)->text(0).toStdString());
    }
    return Lines;
  }
  QTreeWidgetItem* Node(const char* Text) const {
    const auto Found =
        Page->TreeView1->findItems(QLatin1String(Text), Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(Found.size(), 1) << Text;
    return Found.empty() ? nullptr : Found.first();
  }
  void Select(const char* Text) { Page->TreeView1->setCurrentItem(Node(Text)); }
  void Tool(QToolBar* Bar, int Number) { Bar->actions().at(Number)->trigger(); }
};

TEST_F(ProxyEditPage, CloneSourceMeshDragRenameAndDelete) {
  Select("Root");
  Tool(Page->ToolBarTree, 1);
  Select("Root");
  Tool(Page->ToolBarTree, 1);
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root", " ProxyItem1", " ProxyItem2"}));
  EXPECT_EQ(Page->TreeView1->currentItem()->text(0), "ProxyItem2");  // the clone is selected

  // The source mesh: plain meshes only, then "<none>"; one undo point, taken before the change.
  ASSERT_EQ(Page->ComboBoxSourceMesh->count(), 3);
  EXPECT_EQ(Page->ComboBoxSourceMesh->itemText(2), "<none>");
  EXPECT_EQ(Page->ComboBoxSourceMesh->currentIndex(), 2) << "the new item has no source";
  const size_t Before = Host.Undos.size();
  Page->ComboBoxSourceMesh->setCurrentIndex(1);
  EXPECT_EQ(List().Items[1].MeshName, "Cone");
  Page->ComboBoxSourceMesh->setCurrentIndex(0);
  EXPECT_EQ(List().Items[1].MeshName, "Box");
  EXPECT_EQ(Host.Undos.size(), Before + 1);
  EXPECT_EQ(Host.Undos.back(), "Proxy changed option");

  // Drag ProxyItem2 under ProxyItem1; the tree shows the list, the moved item stays selected.
  emit Page->TreeView1->Dropped(Node("ProxyItem2"), Node("ProxyItem1"));
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root", " ProxyItem1", "  ProxyItem2"}));
  EXPECT_EQ(List().Items[1].ParentName, "ProxyItem1");
  EXPECT_EQ(Page->TreeView1->currentItem()->text(0), "ProxyItem2");
  // Onto its own parent or itself: nothing.
  const size_t Points = Host.Undos.size();
  emit Page->TreeView1->Dropped(Node("ProxyItem2"), Node("ProxyItem1"));
  emit Page->TreeView1->Dropped(Node("ProxyItem1"), Node("ProxyItem2"));
  EXPECT_EQ(Host.Undos.size(), Points);

  // Rename: a name that differs only in letter case from another asks again.
  Select("ProxyItem1");
  Dialogs.Answers = {{true, "proxyitem2"}, {true, "Door"}};
  Tool(Page->ToolBarTree, 3);
  EXPECT_EQ(Dialogs.Asked.size(), 2u);
  EXPECT_EQ(Dialogs.Asked[1].Text, "proxyitem2");  // asked again with the entered text
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root", " Door", "  ProxyItem2"}));
  EXPECT_EQ(List().Items[1].ParentName, "Door");

  // Deleting Door takes its child with it.
  Select("Door");
  Tool(Page->ToolBarTree, 2);
  EXPECT_TRUE(List().Items.empty());
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root"}));
}

TEST_F(ProxyEditPage, SplineCloneMakesTwoNodesAndEditsCoalesce) {
  List().Items = {Item("Rail")};
  Show("P1");
  Select("Rail");
  EXPECT_FALSE(Host.MarkerHidden);
  Page->findChild<QComboBox*>("ComboBoxType")->setCurrentIndex(1);
  EXPECT_EQ(List().Items[0].ProxyType, ptSpline);
  Tool(Page->ToolBarNodes, 1);
  ASSERT_EQ(List().Items[0].SplineNodes.size(), 2u);
  EXPECT_EQ(Page->ListBoxNodes->count(), 2);
  EXPECT_EQ(TAffineVector(List().Items[0].SplineNodes[1].Position), (TAffineVector{0, 1, 0}));

  // The marker follows the selected node.
  Page->ListBoxNodes->setCurrentRow(1);
  EXPECT_EQ(Host.MarkerPoint, (TAffineVector{0, 1, 0}));

  // Spinning Count: one undo point for the run, and Undo returns to the count before it.
  const size_t Before = Host.Undos.size();
  const int32_t Count = List().Items[0].SplineMeshCount;
  Page->UpDownCount->setValue(3);
  Page->UpDownCount->setValue(4);
  Page->UpDownCount->setValue(5);
  EXPECT_EQ(List().Items[0].SplineMeshCount, 5);
  ASSERT_EQ(Host.Undos.size(), Before + 1);
  EXPECT_EQ(Host.Undos.back(), "Proxy changed spline");
  ASSERT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(Doc.MeshA1[2].Proxies.Items[0].SplineMeshCount, Count);
  // Loading the restored item fires no handler: no undo point, the count shown.
  Show("P1");
  EXPECT_EQ(Host.Undos.size(), Before + 1);
  EXPECT_EQ(Page->UpDownCount->value(), std::max(Count, 1));
}

// A placement typed into the page is made from the fields a save stores: the scale and position
// as typed, and a saved and reopened block gives the item's matrix to the last bit.
TEST_F(ProxyEditPage, TypedPlacementReadsBackExactly) {
  List().Items = {Item("Door")};
  Show("P1");
  Select("Door");
  ASSERT_TRUE(Page->Position0001->isVisible());
  const TAffineVector Scale{1.7f, 0.31f, 12.5f}, Position{4.1f, -2.7f, 0.33f};
  Page->RotateFrame->SetFromObject(
      QuaternionToMatrix(QuaternionFromAngleAxis(0.731f, {0.3f, 0.9f, -0.2f})), true);
  Page->Scale0001->SetVector(Scale, true);
  Page->Position0001->SetVector(Position, true);
  const TProxyItem& Door = List().Items[0];
  EXPECT_EQ(Door.Placement.Scale, Scale);
  EXPECT_EQ(Door.Placement.Position, Position);
  EXPECT_NE(Door.Placement.Rotation, IdentityQuaternion);
  EXPECT_EQ(Host.Undos.back(), "Proxy changed matrix");
  TBinaryWriter W;
  ASSERT_TRUE(WriteProxyBlock(W, List(), ProxyBlockLayoutPXI2));
  TBinaryReader R(W.Data());
  TProxyList Back;
  ASSERT_TRUE(ReadProxyBlock(R, Back, ProxyBlockLayoutPXI2));
  ASSERT_EQ(Back.Items.size(), 1u);
  EXPECT_EQ(std::memcmp(&Back.Items[0].Matrix, &Door.Matrix, sizeof(TMatrix)), 0);
}

TEST_F(ProxyEditPage, CopyAndPasteBetweenProxyMeshesWithUndoAndRedo) {
  List().Items = {Item("Door"), Item("Handle", "Door")};
  List(3).Items = {Item("Door")};
  Show("P1");
  Select("Door");
  Tool(Page->ToolBarTree, 6);
  EXPECT_EQ(Dialogs.Clipboard.rfind("ProxyItemsTree", 0), 0u);

  Show("P2");
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root", " Door"}));
  Select("Root");
  Tool(Page->ToolBarTree, 7);
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root", " Door", " Door1", "  Handle"}));
  EXPECT_EQ(Host.Undos.back(), "Paster proxy from clipboard");

  // Undo and redo restore the list; the tree follows when the window shows the mesh again.
  ASSERT_TRUE(Doc.Undo.UndoStep());
  Show("P2");
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root", " Door"}));
  ASSERT_TRUE(Doc.Undo.RedoStep());
  Show("P2");
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root", " Door", " Door1", "  Handle"}));

  // Text that is no proxy text leaves the list and the history alone.
  const size_t Points = Host.Undos.size();
  Dialogs.Clipboard = "hello";
  Tool(Page->ToolBarTree, 7);
  EXPECT_EQ(Host.Undos.size(), Points);
  EXPECT_EQ(List(3).Items.size(), 3u);
}

TEST_F(ProxyEditPage, ItemsInAParentCycleBecomeTopItemsAndTheStatusSaysSo) {
  List().Items = {Item("A", "B"), Item("B", "A"), Item("C")};
  Show("P1");
  EXPECT_EQ(List().Items.size(), 3u);
  EXPECT_EQ(Tree().size(), 4u);
  ASSERT_FALSE(Host.Status.empty());
}

// The window shows the editor for a proxy mesh; its Undo and Redo take the tree along.
struct ProxyEditorInTheWindow : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {Plain("Box"), ProxyMesh("P")};
    Doc.MeshCur = 0;
  }
  std::vector<std::string> Tree() const {
    std::vector<std::string> Lines;
    for (QTreeWidgetItemIterator It(Form->ProxyEditor().ProxyEdit1->TreeView1); *It != nullptr;
         ++It)
      Lines.push_back((*It)->text(0).toStdString());
    return Lines;
  }
};

TEST_F(ProxyEditorInTheWindow, ShownForAProxyMeshAndFollowsUndoAndRedo) {
  ASSERT_NE(Form->ProxyEditor().ProxyEdit1, nullptr);
  EXPECT_FALSE(Form->ProxyEditor().Panel34->isVisible());
  Form->MeshEditor().MeshLists->Meshes.SetItemIndex(1);
  Form->MeshEditor().MsEd1->MeshesListClick();
  EXPECT_TRUE(Form->ProxyEditor().Panel34->isVisible());
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root"}));

  Form->ProxyEditor().ProxyEdit1->SelectNode(0);
  Form->ProxyEditor().ProxyEdit1->ToolBarTree->actions().at(1)->trigger();
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root", "ProxyItem1"}));
  EXPECT_EQ(Form->EditorHost().ProxySelectedIndex(), 0);
  Form->Runner->Run([this] { Form->Undo1Click(); });  // as the menu runs it
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root"}));
  Form->Runner->Run([this] { Form->Redo1Click(); });
  EXPECT_EQ(Tree(), (std::vector<std::string>{"Root", "ProxyItem1"}));

  // Every change is drawn at once: a source mesh and a position place a copy.
  TProxyEdit& Page = *Form->ProxyEditor().ProxyEdit1;
  Page.ComboBoxSourceMesh->setCurrentIndex(0);
  Page.Position0001->SetVector({2.5f, 0, 0}, true);
  ASSERT_EQ(Form->MeshEditor().DisplayCopies->ProxyCopies.size(), 1u);
  EXPECT_NE(Form->MeshEditor().DisplayCopies->ProxyCopies[0].Mesh, nullptr);
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->ProxyCopies[0].Mesh->MeshObjects.Count(), 1);
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->ProxyCopies[0].Matrix[3], (TVector{2.5f, 0, 0, 1}));
  Form->Runner->Run([this] { Form->Undo1Click(); });
  ASSERT_EQ(Form->MeshEditor().DisplayCopies->ProxyCopies.size(), 1u);
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->ProxyCopies[0].Matrix[3], (TVector{0, 0, 0, 1}));
  EXPECT_EQ(Page.Position0001->GetVector(), (TAffineVector{0, 0, 0}));

  auto* Meshes = Child<QListView>("CheckListBox2");
  Meshes->setCurrentIndex(Meshes->model()->index(0, 0));
  Form->MeshEditor().MsEd1->MeshesListClick();
  EXPECT_EQ(Doc().MeshCur, 0);
  EXPECT_FALSE(Form->ProxyEditor().Panel34->isVisible());
}

// The viewport draws the placed copies of the current proxy mesh, made as the user makes them.
struct ProxyCopiesOnScreen : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMeshA Box = fixtures::Cube([](int) { return 0u; });
    Box.Name = "Box";
    Doc.MeshA1 = {ProxyMesh("P"), Box};
    Doc.MeshCur = 1;
  }
  void SetUp() override {
    TShownMainWindow::SetUp();
    if (HasFatalFailure()) return;
    Form->resize(1000, 700);
    TMainScene& S = *Form->Scene3D;
    S.DCCameraTarget->SetPosition(0, 0, 0);
    S.GLCamera1->SetPosition(0, 0, 16);
    S.SetGridVisible(false);
    S.SetGridAxisVisible(false);
    S.CameraTargetAxes->Visible = false;
    Form->MeshEditor().MeshLists->Meshes.SetItemIndex(0);
    Form->MeshEditor().MsEd1->MeshesListClick();
    Form->Loop.Timer1Timer();
  }
  // The pixels of the viewport that differ from the picture Before.
  int Changed(const QImage& Before) {
    Form->Loop.Timer1Timer();
    const QImage After = Form->Scene3D->Viewer->Snapshot();
    if (After.size() != Before.size()) return -1;
    int Count = 0;
    for (int Y = 0; Y < After.height(); ++Y)
      for (int X = 0; X < After.width(); ++X) Count += After.pixel(X, Y) != Before.pixel(X, Y);
    return Count;
  }
};

TEST_F(ProxyCopiesOnScreen, PlacedAndSplineCopiesAreDrawnAtOnce) {
  TProxyEdit& Page = *Form->ProxyEditor().ProxyEdit1;
  Page.SelectNode(0);
  Page.ToolBarTree->actions().at(1)->trigger();
  Page.ComboBoxSourceMesh->setCurrentIndex(0);
  ASSERT_EQ(Doc().MeshA1[0].Proxies.Items.at(0).MeshName, "Box");
  const QImage OnTheSource = Form->Scene3D->Viewer->Snapshot();
  Page.Position0001->SetVector({4, 0, 0}, true);
  EXPECT_GT(Changed(OnTheSource), 1000) << "the copy of Box is drawn beside it";
  // Further edits of the same value share the first one's undo point, and report no model
  // change of their own; the copies are built at once and the viewports still learn of the new
  // picture, as nothing else would draw them again until the mouse moves.
  QSignalSpy Reports(Form->Doc.get(), &TDocument::Changed);
  Page.Position0001->SetVector({4.5f, 0, 0}, true);
  Form->Loop.Timer1Timer();
  EXPECT_GE(Reports.count(), 1);
  // Moved far out of view, only the source is left, and the marker.
  Page.Position0001->SetVector({500, 0, 0}, true);
  EXPECT_LT(Changed(OnTheSource), 200);
  Page.Position0001->SetVector({4, 0, 0}, true);
  const QImage One = Form->Scene3D->Viewer->Snapshot();

  // A spline item of three copies along its two default nodes.
  Page.findChild<QComboBox*>("ComboBoxType")->setCurrentIndex(1);
  Page.ToolBarNodes->actions().at(1)->trigger();
  Page.UpDownCount->setValue(3);
  ASSERT_EQ(Doc().MeshA1[0].Proxies.Items[0].SplineNodes.size(), 2u);
  EXPECT_GT(Changed(One), 1000) << "the spline copies are drawn";
}

}  // namespace
