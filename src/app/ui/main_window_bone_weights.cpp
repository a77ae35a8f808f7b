// The skeleton page's weight, motion-formula and library buttons, "Show bones weight", the
// bone-animation library's window and its file, and the curve view of "Update" with Shift.

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

#include "app/data_paths.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "common/ui/input_dialogs.h"
#include "engine/render/lines_points.h"
#include "meshedit/mesh_edit.h"
#include "skeleton/anim_curve.h"
#include "skeleton/bone_anim_library.h"
#include "skeleton/bone_weights.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"
#include "skeleton/ui/anim_lib_form.h"
#include "skeleton/ui/skeleton_page.h"
#include "skeleton/ui/spline_picture_form.h"

namespace {

QString Q(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

}  // namespace

// The skeleton editor's own dialogs, shown over the active window.
class TFormSkelDialogs : public TSkelDialogs {
 public:
  bool InputQueryIntegerAndExtended(const std::string& Caption, const std::string& Prompt,
                                    const std::string& Label2, int32_t& IntValue,
                                    double& FloatValue, int32_t IntMin, int32_t IntMax,
                                    double FloatMin, double FloatMax, int32_t Step) override {
    long double v = FloatValue;
    const bool ok = ::InputQueryIntegerAndExtended(Q(Caption), Q(Prompt), Q(Label2), IntValue, v,
                                                   IntMin, IntMax, FloatMin, FloatMax, Step);
    if (ok) FloatValue = static_cast<double>(v);
    return ok;
  }
  bool InputQueryExtended(const std::string& Caption, const std::string& Prompt, double& Value,
                          double Min, double Max, int32_t Step) override {
    long double v = Value;
    const bool ok = ::InputQueryExtended(Q(Caption), Q(Prompt), v, Min, Max, Step);
    if (ok) Value = static_cast<double>(v);
    return ok;
  }
  bool InputQueryComboEdit(const std::string& Caption, const std::string& Prompt, std::string& Text,
                           const std::string& Lines, const std::string& Help) override {
    return ::InputQueryComboEdit(Q(Caption), Q(Prompt), Text, Lines, Q(Help));
  }
  bool InputQuerySixComboEdits(const std::string& Caption, const std::string& Prompt,
                               const std::string& Label2, std::array<std::string, 6>& Texts,
                               const std::array<std::string, 6>& Lines,
                               const std::string& Help) override {
    return ::InputQuerySixComboEdits(Q(Caption), Q(Prompt), Q(Label2), Texts, Lines, Q(Help));
  }
  bool InputQueryTextAndInteger(const std::string& Caption, const std::string& Prompt,
                                const std::string& Label2, int32_t& Value, std::string& Text,
                                int32_t Min, int32_t Max) override {
    return ::InputQueryTextAndInteger(Q(Caption), Q(Prompt), Q(Label2), Value, Text, Min, Max, 1,
                                      false);
  }
};

// ---- Set-up and exit ----

void TForm1::InstallBoneWeights() {
  Fund = std::make_shared<TBoneAnimFund>();
  Fund->FileName = CompanionFilePath(QString::fromLatin1(kBoneAnimFundFileName)).toStdString();
  SkelDialogs_ = std::make_shared<TFormSkelDialogs>();
  if (SkelView1) {
    SkelView1->Fund = Fund.get();
    SkelView1->Dialogs = SkelDialogs_.get();
  }
  if (!Options1) return;
  Showbonesweight1 = new QAction(QStringLiteral("Show bones weight"), this);
  Showbonesweight1->setObjectName(QStringLiteral("Showbonesweight1"));
  // Beside "Show statistic".
  const QList<QAction*> items = Options1->actions();
  const qsizetype at = items.indexOf(Showstatistic1);
  Options1->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr,
                         Showbonesweight1);
  connect(Showbonesweight1, &QAction::triggered, this, [this] { Showbonesweight1Click(); });
}

void TForm1::FormDestroyBoneAnimFund() {
  // A failed write is reported by WriteBack; the exit goes on.
  if (Fund) Fund->WriteBack(this);
}

void TForm1::Showbonesweight1Click() {
  Runner->Run([this] { ShowBonesInfo(); });
}

// ---- Weight tools ----

void TForm1::OptimizeBoneW(int32_t Mesh) {
  if (Mesh < 0 || Mesh >= static_cast<int32_t>(Doc->MeshA1.size())) return;
  TMsEdit::OptimizeBoneW(Doc->MeshA1, Mesh);
  Doc->Mark(TChange::Points);
}

void TForm1::NormalizeBoneW(int32_t Mesh) {
  if (Mesh < 0 || Mesh >= static_cast<int32_t>(Doc->MeshA1.size())) return;
  OptimizeBoneW(Mesh);
  NormalizeBoneWeights(Doc->MeshA1[static_cast<size_t>(Mesh)]);
}

void TForm1::ShowBonesInfo() {
  if (!TestEnter(true, false) || !MsEd1) return;
  MsEd1->FitBoneWeightsToPoints();
  int32_t Index = -1;
  InputQueryListIndex("Bones weight info", "Bones weight",
                      BonesInfoText(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)]), Index, 32);
}

// ---- The page's buttons ----

bool TForm1::BoneWeightsToolClicked(const QString& Name) {
  if (!SkelView1) return false;
  TSkelViewA& V = *SkelView1;
  const bool Shift = ShiftDown(), Ctrl = CtrlDown(), Alt = AltDown();
  const auto is = [&](const char* N) { return Name == QLatin1String(N); };
  if (is("ToolButton86")) {
    if (!TestEnter(true, false)) return true;
    std::vector<TVector> Shade;
    V.SelectAssignedPoints(Shift, &Shade);
    if (!Shade.empty() && GLPoints01) {
      // The shading stays until the points' selection is drawn again.
      PointColors.SetCount(static_cast<int32_t>(Shade.size()));
      for (int32_t I = 0; I < PointColors.Count(); ++I)
        PointColors[I] = Shade[static_cast<size_t>(I)];
      MarkersChanged();
      RepaintActiveViewer();
    }
  } else if (is("ToolButton87")) {
    if (TestEnter(true, false)) V.SelectRootPoints();
  } else if (is("ToolButton88")) {
    if (!TestEnter(true, false)) return true;
    const int32_t M = Doc->MeshCur;
    if (Ctrl) {
      TUndoPointOnce Undo(&Doc->Undo, "Optimize bones weight");
      Undo.BeforeChange();
      OptimizeBoneW(M);
    } else if (Alt) {
      TUndoPointOnce Undo(&Doc->Undo, "Normalize bones weight");
      Undo.BeforeChange();
      NormalizeBoneW(M);
      OptimizeBoneW(M);
    } else {
      OptimizeBoneW(M);
      V.AssignPointsToBone(Shift);
      OptimizeBoneW(M);
    }
  } else if (is("ToolButton89")) {
    if (!TestEnter(true, false)) return true;
    const int32_t M = Doc->MeshCur;
    OptimizeBoneW(M);
    V.UnassignPoints(Shift);
    OptimizeBoneW(M);
  } else if (is("ToolButton104")) {
    if (Ctrl)
      V.RecalcMiddleFrames();
    else if (Shift)
      V.BoneMotionByFormulas();
    else
      V.InsertMiddleFrames();
    SetBoneToEdit(Doc->CurBoneID, Doc->CurFrame);
  } else if (is("ToolButton123")) {
    const std::string ShortName = QFileInfo(Q(ModelFileName)).fileName().toStdString();
    if (Alt) {
      if (!AnimLibForm1) {
        Fund->EnsureRead(this);
        AnimLibForm1 = new TAnimLibForm(this);
        AnimLibForm1->Fund = Fund.get();
        AnimLibForm1->SkelView = SkelView1.get();
        AnimLibForm1->Host = this;
        AnimLibForm1->ModelFileName = &ModelFileName;
        connect(AnimLibForm1, &TAnimLibForm::AnimationSet, this, [this] {
          Doc->Mark(TChange::SkelRebuild);
          SetBoneToEdit(Doc->CurBoneID, Doc->CurFrame);
        });
        AnimLibForm1->RefreshAnimList();
        AnimLibForm1->move(geometry().center() - AnimLibForm1->rect().center());
      }
      AnimLibForm1->show();
      AnimLibForm1->raise();
    } else if (Shift) {
      V.SetFromFund(-1, false, true, true);
      Doc->Mark(TChange::SkelRebuild);
      SetBoneToEdit(Doc->CurBoneID, Doc->CurFrame);
    } else if (Ctrl) {
      V.ChooseAndDeleteFromFund();
    } else {
      V.SaveToFund(ShortName);
    }
    if (AnimLibForm1 && AnimLibForm1->isVisible() && !Alt) AnimLibForm1->RefreshAnimList();
  } else {
    return false;
  }
  return true;
}

// ---- The curve view ----

void TForm1::ShowBoneCurveView() {
  const auto refuse = [this](const char* Text) {
    StatusText(3, Text);
    Beep();
  };
  const int32_t A = Doc->CurAnim;
  if (A < 0 || A >= static_cast<int32_t>(Doc->SkelAnims.size())) {
    refuse("Error. Select the animation.");
    return;
  }
  const std::vector<TAniFrames>& Frames = Doc->SkelAnims[static_cast<size_t>(A)].Frames;
  if (Frames.size() < 2) {
    refuse("Error. Frames count must be 2 or more.");
    return;
  }
  // The curves are read over the rows of the frame list; the first bone needs a value there.
  const size_t Rows = static_cast<size_t>(std::max(SkeletonPage->ListView4->count(), 0));
  TBnDrawDataAs Bones = BoneCurveData(Doc->SkelBones, Frames, Rows);
  if (Bones.empty() || Bones.front().Data[0].empty()) {
    refuse("Error. Something wrong in the frame list.");
    return;
  }
  TSplinePictureForm Form(this);
  Form.Bones = std::move(Bones);
  Form.BoneIndex = std::max(SkelList1->IndexOfBoneID(Doc->CurBoneID), 0);
  Form.exec();
}
