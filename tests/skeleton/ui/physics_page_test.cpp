// The physics page's widgets over the editor: controls made and freed with activation, the
// tool bars' commands, F2, the joint controls following the bodies, highlight and picking.
#include "skeleton/ui/physics_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "../../fake_host.h"
#include "../../stepped_time.h"
#include "common/ui/calc_edit.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/basic_shapes.h"
#include "engine/render/lines_points.h"
#include "model/document.h"
#include "skeleton/ui/physics_preview_objects.h"

namespace {

struct PhysicsPage : ::testing::Test {
  TDocument Doc;
  TFakeHost Host;
  TVXMPhysEdit Ed{Doc, Host};
  TGLDummyCube Parent;
  TGLLines Lines;
  TPhysicsPreviewObjects Preview{Parent, Lines};
  uint32_t Now = 1000;
  TSteppedTime Time{&Now};
  TPhysicsPage Page{Ed, Host};

  void SetUp() override {
    Page.SetPreview(&Preview);
    Page.UseTimeSource(Time);
    Page.resize(400, 700);
    Page.SetActive(true);
  }
  QToolButton* Button(const char* Name) {
    auto* B = Page.findChild<QToolButton*>(QLatin1String(Name));
    EXPECT_NE(B, nullptr) << Name;
    return B;
  }
  QTreeWidgetItem* Node(const QString& Text) {
    const auto Found = Page.BodyTreeView1->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
    return Found.isEmpty() ? nullptr : Found.first();
  }
  void Select(const QString& Text) {
    QTreeWidgetItem* Item = Node(Text);
    ASSERT_NE(Item, nullptr) << Text.toStdString();
    Page.BodyTreeView1->setCurrentItem(Item);
  }
  // A record of Shape (a body's shape) added under the node named Under; the type combo is set
  // without editing the record it shows.
  void Add(const QString& Under, int32_t Shape) {
    Select(Under);
    {
      const QSignalBlocker Block(Page.ComboTypeB1);
      Page.ComboTypeB1->setCurrentIndex(Shape - 1);
    }
    Button("ToolButton106")->click();
  }
  QStringList TreeTexts() {
    QStringList Out;
    for (QTreeWidgetItemIterator It(Page.BodyTreeView1); *It; ++It) Out << (*It)->text(0);
    return Out;
  }
  // Solids drawn additively (marked) anywhere in the preview.
  int Additive(const TGLBaseSceneObject* From = nullptr) {
    if (From == nullptr) From = &Parent;
    int N = 0;
    for (int i = 0; i < From->Count(); ++i) {
      if (auto* S = dynamic_cast<TGLBasicShape*>(From->Children(i)))
        N += S->Material.BlendingMode == bmAdditive;
      N += Additive(From->Children(i));
    }
    return N;
  }
};

TEST_F(PhysicsPage, ActivationMakesAndFreesTheNamedControls) {
  const char* Names[] = {"BodyTreeView1",  "FrPosB1",
                         "FrScaleB1",      "RotFrB1",
                         "ComboTypeB1",    "ComboAxisB1",
                         "FlParBr0",       "FlParBr2",
                         "FlParBrEx3",     "LabelB1parEx3",
                         "GravityCheck01", "MeshListBox1",
                         "AddMeshButton1", "MoveMeshDownButton1",
                         "JointListBox1",  "ComboTypeJ010",
                         "ComboTypeJ012",  "FrPosJ1",
                         "RotFrJ02",       "FFEditP20",
                         "FFEditP211",     "LabelJ1par4"};
  for (const char* Name : Names)
    EXPECT_NE(Page.findChild<QWidget*>(QLatin1String(Name)), nullptr) << Name;
  EXPECT_EQ(Page.FFEditP2[jpStopERP]->GetValue(), 0.2f);
  EXPECT_EQ(Page.ComboTypeJ01[0]->count(), 7);
  Page.SetActive(false);
  for (const char* Name : Names)
    EXPECT_EQ(Page.findChild<QWidget*>(QLatin1String(Name)), nullptr) << Name;
  EXPECT_EQ(Page.BodyTreeView1, nullptr);
  // The lists outlive the controls: a new activation shows them again.
  TVXMPhysBodGe Kept;
  Kept.IsBody = true;
  Kept.Shape = stBox;
  Kept.Name = "Kept";
  Doc.Physics.Bodies.Add(Kept);
  Page.SetActive(true);
  EXPECT_EQ(TreeTexts(), (QStringList{"Root", "Kept"}));
}

TEST_F(PhysicsPage, ToolBarBuildsTheTreeThePreviewAndRenamesByF2) {
  Add("Root", stSphere);
  Add("Body1", stCapsule);
  Add("Root", stBox);
  EXPECT_EQ(TreeTexts(), (QStringList{"Root", "Body1", "Geom1", "Body2"}));
  // Frames of both bodies; the first holds its sphere and the geom's capsule container.
  ASSERT_EQ(Parent.Count(), 2);
  EXPECT_EQ(Parent.Children(0)->Count(), 2);
  // The geom shows its mesh list, a body its auto-disable values.
  Select("Geom1");
  EXPECT_FALSE(Page.MeshListBox1->isHidden());
  EXPECT_TRUE(Page.GravityCheck01->isHidden());
  EXPECT_FALSE(Page.ComboAxisB1->isHidden());
  Select("Body1");
  EXPECT_TRUE(Page.MeshListBox1->isHidden());
  EXPECT_FALSE(Page.FrScaleB1->Edits[1]->isEnabled());
  // F2 on the tree renames the selected record.
  Host.Answers.push_back({true, "Hull"});
  QTest::keyRelease(Page.BodyTreeView1, Qt::Key_F2);
  EXPECT_EQ(Host.Asked.back().Prompt, "Enter a new name");
  EXPECT_EQ(TreeTexts(), (QStringList{"Root", "Hull", "Geom1", "Body2"}));
  EXPECT_EQ(Page.BodyTreeView1->currentItem()->text(0), QStringLiteral("Hull"));
  // A size typed in the controls reaches the record and the preview.
  Page.FrPosB1->SetVector({0, 4, 0}, true);
  EXPECT_EQ(Doc.Physics.Bodies.GetItem(0).Position, (TAffineVector{0, 4, 0}));
  EXPECT_EQ(Parent.Children(0)->Position, (TAffineVector{0, 4, 0}));
  // Delete takes the body with its geom and selects the node now at its place.
  Button("ToolButton107")->click();
  EXPECT_EQ(TreeTexts(), (QStringList{"Root", "Body2"}));
  EXPECT_EQ(Page.BodyTreeView1->currentItem()->text(0), QStringLiteral("Body2"));
  EXPECT_EQ(Parent.Count(), 1);
  EXPECT_TRUE(Doc.IsModified());
}

TEST_F(PhysicsPage, JointBodyCombosFollowEveryChangeOfTheBodies) {
  Add("Root", stBox);
  Add("Root", stBox);
  Page.PageControl5->setCurrentWidget(Page.TabSheet19);
  Button("ToolButton111")->click();
  ASSERT_EQ(Page.JointListBox1->count(), 1);
  Page.JointListBox1->setCurrentRow(0);
  Page.JointSelected();
  Page.ComboTypeJ01[2]->setCurrentIndex(1);
  EXPECT_EQ(Doc.Physics.Joints.GetItem(0).Body2, Doc.Physics.Bodies.GetItem(1).Id);
  // A body added before the joint's body, then the first body deleted: the combos list the
  // bodies as they are, so a choice attaches the body it names.
  Add("Root", stBox);
  ASSERT_TRUE(Doc.Physics.Bodies.GetItem(2).Name == "Body3");
  Select("Body1");
  Button("ToolButton107")->click();
  ASSERT_EQ(Page.ComboTypeJ01[1]->count(), 2);
  EXPECT_EQ(Page.ComboTypeJ01[2]->currentText(), QStringLiteral("Body2"));
  Page.ComboTypeJ01[1]->setCurrentIndex(1);
  EXPECT_EQ(Doc.Physics.Bodies.ById(Doc.Physics.Joints.GetItem(0).Body1)->Name, "Body3");
  // The type of the joint rewrites its line and adds the second axis to the lines.
  Page.ComboTypeJ01[0]->setCurrentIndex(2);
  EXPECT_EQ(Page.JointListBox1->item(0)->text(), QStringLiteral("0) Hinge"));
  const size_t LinesBefore = Lines.Nodes.size();
  Page.ComboTypeJ01[0]->setCurrentIndex(3);
  EXPECT_EQ(Page.JointListBox1->item(0)->text(), QStringLiteral("0) Hinge2"));
  EXPECT_EQ(Lines.Nodes.size(), LinesBefore + 2);
}

TEST_F(PhysicsPage, SelectionHighlightsForHalfASecondAndPicksSelect) {
  Add("Root", stBox);
  Add("Body1", stBox);
  // A geom's type combo offers all nine shapes: the first geom becomes a cone.
  Select("Geom1");
  ASSERT_EQ(Page.ComboTypeB1->count(), 9);
  Page.ComboTypeB1->setCurrentIndex(stCone - 1);
  ASSERT_EQ(Doc.Physics.Bodies.GetItem(1).Shape, stCone);
  Add("Body1", stSphere);
  Select("Geom2");
  EXPECT_EQ(Additive(), 1);
  // A body marks its geoms' solids with it (its own wire box is a lines object).
  Select("Body1");
  EXPECT_EQ(Additive(), 2);
  Now += 400;
  EXPECT_FALSE(Page.CheckHighlight());
  Now += 101;
  EXPECT_TRUE(Page.CheckHighlight());
  EXPECT_EQ(Additive(), 0);
  // Picking the cone inside the geom's container selects the geom.
  TGLBaseSceneObject* Cone = nullptr;
  for (int j = 0; j < Parent.Children(0)->Count(); ++j)
    for (int k = 0; k < Parent.Children(0)->Children(j)->Count(); ++k)
      if (dynamic_cast<TGLCone*>(Parent.Children(0)->Children(j)->Children(k)))
        Cone = Parent.Children(0)->Children(j)->Children(k);
  ASSERT_NE(Cone, nullptr);
  ASSERT_TRUE(Page.SelectPickedObject(Cone));
  EXPECT_EQ(Page.BodyTreeView1->currentItem()->text(0), QStringLiteral("Geom1"));
  TGLDummyCube Stranger;
  EXPECT_FALSE(Page.SelectPickedObject(&Stranger));
}

}  // namespace
