#include "primitives/ui/primitive_page.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

#include "common/ui/rotation_edit_frame.h"
#include "common/ui/vector_edit_frame.h"

namespace {

constexpr const char* kPositionItems[][2] = {
    {"Setonmeshcenternorotation1", "Set on mesh center (no rotation)"},
    {"Setonfacegroupcenternorotation1", "Set on facegroup center (no rotat.)"},
    {"Setonselectedpointscenter2", "Set on sel. points center  (no rot.)"},
    {"Setonseltrianglescenternorotations1", "Set on sel. triangles center (no rot.)"},
    {"Setfromcamerafocus2", "Set on camera focus"},
    {"Setonmeshcenter2", "Set on mesh center"},
    {"Setonfacegroupcenter2", "Set on facegroup center"},
    {"Setonselectedpointscenter3", "Set on selected points center"},
    {"Setonselectedtrianglescenter2", "Set on selected triangles center"},
    {"Setcamerafocustoposition1", "Set camera focus to position"},
    {"Seton4points1", "Set on 4 points ( demo )"},
};
constexpr int kPositionTags[] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 110, 111};

constexpr const char* kScaleItems[][2] = {
    {"Getfrommeshscalenorotation1", "Get from mesh scale (no rotation)"},
    {"Getfromselectedtrianglenorotation1", "Get from facegroup scale (no rotation)"},
    {"Getfromselpointsnorotation1", "Get from sel. points (no rotation)"},
    {"Getfromseltrianglenorotation1", "Get from sel. triangle (no rotation)"},
    {"Getfrommeshscale1", "Get from mesh scale"},
    {"Getfromfacegroupscale1", "Get from facegroup scale"},
    {"Getfromselectedpoints1", "Get from selected points"},
    {"Getfromselectedtriangle1", "Get from selected triangle"},
};
constexpr int kScaleTags[] = {200, 201, 202, 203, 204, 205, 206, 207};

constexpr const char* kRotationItems[][2] = {
    {"Xperpendiculartoselpoints1", "Set X perpendic. to 3 sel. points"},
    {"Xperpendiculartoselpoints2", "Set Y perpendic. to 3 sel. points"},
    {"SetXonfocusnormal2", "Set X on focus normal"},
    {"SetYonfocusnormal2", "Set Y on focus normal"},
    {"SetXparallelto2selectedpoints2", "Set X parallel to 2 selected points"},
    {"SetYparallelto2selectedpoints2", "Set Y parallel to 2 selected points"},
};
constexpr int kRotationTags[] = {301, 302, 303, 305, 306, 307};

QLabel* Caption(QWidget* Parent, const char* Text) {
  return new QLabel(QLatin1String(Text), Parent);
}

}  // namespace

TPrimitivePage::TPrimitivePage(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("PrimitivePage"));
  AFVEdit1 = new TAFVEdit(this);
  AFVEdit1->setObjectName(QStringLiteral("AFVEdit1"));
  AFVEdit2 = new TAFVEdit(this);
  AFVEdit2->setObjectName(QStringLiteral("AFVEdit2"));
  AFVEdit2->SetVector({1, 1, 1}, false);
  RotateFrame11 = new TRotateFrame1(this);
  RotateFrame11->setObjectName(QStringLiteral("RotateFrame11"));

  AddItems(AFVEdit1->PopupMenu1, kPositionItems, kPositionTags, std::size(kPositionTags));
  AddItems(AFVEdit2->PopupMenu1, kScaleItems, kScaleTags, std::size(kScaleTags));
  AddItems(RotateFrame11->PopupMenu1, kRotationItems, kRotationTags, std::size(kRotationTags));
  // The four-point fit is a demonstration: present, not offered.
  if (auto* Demo = findChild<QAction*>(QStringLiteral("Seton4points1"))) Demo->setVisible(false);

  AFVEdit1->SetEditEnabled(true);
  AFVEdit2->SetEditEnabled(true);
  RotateFrame11->SetEditEnabled(true);
  // The frames place their own parts; they keep their designed height.
  AFVEdit1->setFixedHeight(66);
  AFVEdit2->setFixedHeight(66);
  RotateFrame11->setFixedHeight(61);
  auto* Layout = new QGridLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(Caption(this, "Position"), 0, 0);
  Layout->addWidget(Caption(this, "Scale"), 0, 1);
  Layout->addWidget(AFVEdit1, 1, 0);
  Layout->addWidget(AFVEdit2, 1, 1);
  Layout->addWidget(Caption(this, "Rotation"), 2, 0, 1, 2);
  Layout->addWidget(RotateFrame11, 3, 0, 1, 2);

  connect(AFVEdit1, &TAFVEdit::OnChange, this, [this] { emit BoxChanged(); });
  connect(AFVEdit2, &TAFVEdit::OnChange, this, [this] { emit BoxChanged(); });
  connect(RotateFrame11, &TRotateFrame1::OnChange, this, [this] { emit BoxChanged(); });
}

void TPrimitivePage::AddItems(QMenu* Menu, const char* const (*Items)[2], const int* Tags,
                              int Count) {
  Menu->addSeparator();
  for (int I = 0; I < Count; ++I) {
    QAction* A = Menu->addAction(QLatin1String(Items[I][1]));
    A->setObjectName(QLatin1String(Items[I][0]));
    A->setData(Tags[I]);
    const int Tag = Tags[I];
    connect(A, &QAction::triggered, this, [this, Tag] { emit PlaceRequested(Tag); });
  }
}

TPrimitiveBox TPrimitivePage::Box() const {
  TPrimitiveBox B;
  B.Position = AFVEdit1->GetVector();
  B.Scale = AFVEdit2->GetVector();
  B.Rotation = RotateFrame11->GetRotationMatrix();
  return B;
}

void TPrimitivePage::SetPrimitiveEditorPosition(const TAffineVector& P) {
  AFVEdit1->SetVector(P, true);
}

void TPrimitivePage::SetPrimitiveEditorScale(const TAffineVector& S) {
  AFVEdit2->SetVector(S, true);
}

void TPrimitivePage::SetBox(const TPrimitiveBox& B, uint8_t Changed) {
  if (Changed & static_cast<uint8_t>(TBoxChange::Rotation))
    RotateFrame11->SetFromObject(B.Rotation, true);
  if (Changed & static_cast<uint8_t>(TBoxChange::Position)) SetPrimitiveEditorPosition(B.Position);
  if (Changed & static_cast<uint8_t>(TBoxChange::Scale)) SetPrimitiveEditorScale(B.Scale);
}
