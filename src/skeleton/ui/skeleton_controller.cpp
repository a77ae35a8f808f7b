// The skeleton page and what it drives. The tool bars of the bones, animations and frames
// forward to the skeleton editor (TSkelViewA); the selection of bone, animation and frame; the
// numeric pose edit of the current bone; the create/animate mode; the tree's drag and drop; the
// refresh after an undo or redo step. The page's weight, motion-formula and library buttons,
// "Show bones weight", the bone-animation library's window and its file, and the curve view of
// "Update" with Shift. "Play" turns the model into the skinned actor and the menu bar into the
// one item "Stop", hides the editing pages and the editable meshes; the frame clock then poses
// the actor, whose skinned vertices are written into its vertex buffers in place.

#include "skeleton/ui/skeleton_controller.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/main_loop.h"
#include "app/ui/main_scene.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/form_storage_helpers.h"
#include "common/model_text.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/no_event_setters.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "common/vector_text_forms.h"
#include "engine/actor.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/mesh_bounds.h"
#include "skeleton/anim_curve.h"
#include "skeleton/bone_anim_library.h"
#include "skeleton/bone_pose.h"
#include "skeleton/bone_weights.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"
#include "skeleton/skeletal_actor.h"
#include "skeleton/ui/anim_lib_form.h"
#include "skeleton/ui/bone_tree.h"
#include "skeleton/ui/skeleton_page.h"
#include "skeleton/ui/spline_picture_form.h"

namespace {

// Reads the number a tree row keeps under Qt::UserRole. TreeView1Change takes 0 to 1000 as a
// bone's ID and passes over the rest. Item must not be null.
int32_t SkelControllerNodeData(const QTreeWidgetItem* Item) {
  return Item->data(0, Qt::UserRole).toInt();
}

// The editor's strings are read as UTF-8, and the length is passed along, so the text does not end
// at a zero byte.
QString SkelControllerQ(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

// The animation files' filter, in the Qt dialog's form.
const char* const SkelAnimationDialogFilter =
    "All animation files (*.smd *.ani);;Half-Life animation files (*.smd);;The Longest Journey "
    "animation file (*.ani)";

// The skeleton editor's own dialogs, shown over the active window.
class TControllerSkelDialogs : public TSkelDialogs {
 public:
  bool InputQueryIntegerAndExtended(const std::string& Caption, const std::string& Prompt,
                                    const std::string& Label2, int32_t& IntValue,
                                    double& FloatValue, int32_t IntMin, int32_t IntMax,
                                    double FloatMin, double FloatMax, int32_t Step) override {
    // The dialog works on a long double, so the value travels through a copy. It is written back
    // only after OK, which leaves FloatValue as it was on cancel; IntValue is handed to the dialog
    // directly.
    long double v = FloatValue;
    const bool ok = ::InputQueryIntegerAndExtended(
        SkelControllerQ(Caption), SkelControllerQ(Prompt), SkelControllerQ(Label2), IntValue, v,
        IntMin, IntMax, FloatMin, FloatMax, Step);
    if (ok) FloatValue = static_cast<double>(v);
    return ok;
  }
  bool InputQueryExtended(const std::string& Caption, const std::string& Prompt, double& Value,
                          double Min, double Max, int32_t Step) override {
    long double v = Value;
    const bool ok =
        ::InputQueryExtended(SkelControllerQ(Caption), SkelControllerQ(Prompt), v, Min, Max, Step);
    if (ok) Value = static_cast<double>(v);
    return ok;
  }
  bool InputQueryComboEdit(const std::string& Caption, const std::string& Prompt, std::string& Text,
                           const std::string& Lines, const std::string& Help) override {
    return ::InputQueryComboEdit(SkelControllerQ(Caption), SkelControllerQ(Prompt), Text, Lines,
                                 SkelControllerQ(Help));
  }
  bool InputQuerySixComboEdits(const std::string& Caption, const std::string& Prompt,
                               const std::string& Label2, std::array<std::string, 6>& Texts,
                               const std::array<std::string, 6>& Lines,
                               const std::string& Help) override {
    return ::InputQuerySixComboEdits(SkelControllerQ(Caption), SkelControllerQ(Prompt),
                                     SkelControllerQ(Label2), Texts, Lines, SkelControllerQ(Help));
  }
  bool InputQueryTextAndInteger(const std::string& Caption, const std::string& Prompt,
                                const std::string& Label2, int32_t& Value, std::string& Text,
                                int32_t Min, int32_t Max) override {
    return ::InputQueryTextAndInteger(SkelControllerQ(Caption), SkelControllerQ(Prompt),
                                      SkelControllerQ(Label2), Value, Text, Min, Max, 1, false);
  }
};

}  // namespace

// ---- Set-up ----

TSkeletonController::TSkeletonController(TWindowServices& Services, QWidget* Sheet, QMenu* Options,
                                         QAction* OptionsAfter)
    : S_(Services) {
  TDocument& Doc = S_.Document();
  // The bone list must exist before InstallSkeletonEditor, which dereferences it to make the view.
  SkelList1 = std::make_shared<TSkelListA>(Doc.Model(), &S_.Host());

  SkeletonPage = new TSkeletonPage(Sheet);
  auto* Layout = new QVBoxLayout(Sheet);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(SkeletonPage);
  connect(SkeletonPage, &TSkeletonPage::EnabledClicked, this,
          [this] { S_.Runner().Run([this] { CheckBox1Click(); }); });
  connect(SkeletonPage, &TSkeletonPage::AnimationClicked, this,
          [this] { S_.Runner().Run([this] { ListBox2Click(); }); });
  connect(SkeletonPage, &TSkeletonPage::PlayClicked, this,
          [this] { S_.Runner().Run([this] { Button1Click(); }); });

  // The editor comes first, because InstallBoneWeights gives the library and the dialogs to
  // SkelView1 only if the view is already there.
  InstallSkeletonEditor();
  InstallBoneWeights(Options, OptionsAfter);

  // The page follows the bone list and the animations of the document.
  connect(&Doc, &TDocument::Changed, this, [this](TChanges Changes) {
    if (Changes & (TChanges(TChange::Skeleton) | TChange::Animation)) UpdateSkeletonPageLists();
  });
  // The first fill is done by hand, since the connection above answers only to later changes.
  UpdateSkeletonPageLists();

  TMainScene* Scene = S_.Scene();
  // Without a scene GLActor1 is not made here, which is why the handlers test it before use.
  if (!Scene) return;
  GLActor1 = Scene->DCMActor->AddNewChild<TGLActorInVis>();
  GLActor1->Name = "GLActor1";
  GLActor1->Visible = false;
  GLActor1->MaterialLibrary = &Doc.GLMaterialLibrary;
  // The view was made before the actor, so it gets the pointer afterwards.
  if (SkelView1) SkelView1->Actor = GLActor1;
}

TSkeletonController::~TSkeletonController() = default;

void TSkeletonController::InstallSkeletonEditor() {
  TSkeletonPage* P = SkeletonPage;
  auto anims = std::make_shared<TListWidgetRows>(P->ListBox2);
  auto frames = std::make_shared<TListWidgetRows>(P->ListView4);
  auto tree = std::make_shared<TTreeWidgetBones>(P->TreeView1);
  auto modes = std::make_shared<TComboModes>(P->ComboBox1);
  SkelView1 = std::make_shared<TSkelViewA>(S_.Document(), *SkelList1, S_.Host(), *tree, *anims,
                                           *frames, *modes);
  // The view was given the adapters by reference. Holding the shared pointers here keeps them
  // alive once this function's locals are gone, and ApplySkeletonState selects rows through them.
  SkelLists_.Animations = anims;
  SkelLists_.Frames = frames;
  SkelLists_.Tree = tree;
  SkelLists_.Modes = modes;
  SkelLines1 = std::make_shared<TSkelLines>();

  // The heights of the bone and animation areas are kept between runs.
  for (const auto& [Name, Index] : {std::pair{"Panel14.Height", 0}, std::pair{"Panel20.Height", 1}})
    S_.Storage().BindProperty(
        QLatin1String(Name), [P, I = Index] { return QString::number(P->PanelHeight(I)); },
        [P, I = Index](const QString& Text) { P->SetPanelHeight(I, Text.toInt()); });

  // The inner lambda holds Name by reference, so this relies on Run calling it before it returns.
  // The same goes for the mode and drop connections below.
  connect(P, &TSkeletonPage::ToolClicked, this,
          [this](const QString& Name) { S_.Runner().Run([&] { SkeletonToolClicked(Name); }); });
  connect(P, &TSkeletonPage::ModeClicked, this,
          [this](bool Animate) { S_.Runner().Run([&] { RadioButton11Click(Animate); }); });
  connect(P, &TSkeletonPage::BonesClicked, this,
          [this] { S_.Runner().Run([this] { CheckBox8Click(); }); });
  connect(P, &TSkeletonPage::FramesChanged, this,
          [this] { S_.Runner().Run([this] { ListView4Change(); }); });
  connect(P, &TSkeletonPage::TreeChanged, this,
          [this] { S_.Runner().Run([this] { TreeView1Change(); }); });
  connect(P, &TSkeletonPage::PoseEdited, this,
          [this] { S_.Runner().Run([this] { Frame33Edit1Change(); }); });
  connect(P, &TSkeletonPage::IntervalChanged, this,
          [this] { S_.Runner().Run([this] { Edit3Change(); }); });
  connect(P, &TSkeletonPage::ModeChanged, this,
          [this] { S_.Runner().Run([this] { ComboBox1Change(); }); });
  connect(P, &TSkeletonPage::MatrixCheckClicked, this,
          [this] { S_.Runner().Run([this] { Button3Click(); }); });
  connect(P->TreeView1, &TBoneTreeWidget::BoneDropped, this,
          [this](QTreeWidgetItem* Target, QTreeWidgetItem* Dragged) {
            S_.Runner().Run([&] { TreeView1DragDrop(Target, Dragged); });
          });
}

void TSkeletonController::InstallBoneWeights(QMenu* Options, QAction* OptionsAfter) {
  Fund = std::make_shared<TBoneAnimFund>();
  // Only the file's name is set here. The library window asks for the reading with EnsureRead when
  // it is first made.
  Fund->FileName = CompanionFilePath(QString::fromLatin1(kBoneAnimFundFileName)).toStdString();
  SkelDialogs_ = std::make_shared<TControllerSkelDialogs>();
  if (SkelView1) {
    // The view gets plain pointers, so the library and the dialogs live as long as this
    // controller's shared pointers hold them.
    SkelView1->Fund = Fund.get();
    SkelView1->Dialogs = SkelDialogs_.get();
  }
  // Only the menu item depends on the menu; the library and the dialogs above are set up in either
  // case.
  if (!Options) return;
  Showbonesweight1 = new QAction(QStringLiteral("Show bones weight"), S_.Window());
  Showbonesweight1->setObjectName(QStringLiteral("Showbonesweight1"));
  // Beside "Show statistic".
  const QList<QAction*> items = Options->actions();
  // indexOf gives -1 for an absent action, and insertAction with a null pointer appends. With five
  // items and OptionsAfter at 2 the new item goes before items[3]; with OptionsAfter at 4, or not
  // in the menu, it goes to the end.
  const qsizetype at = items.indexOf(OptionsAfter);
  Options->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr,
                        Showbonesweight1);
  connect(Showbonesweight1, &QAction::triggered, this, [this] { Showbonesweight1Click(); });
}

void TSkeletonController::FormDestroyBoneAnimFund() {
  // A failed write is reported by WriteBack; the exit goes on.
  if (Fund) Fund->WriteBack(&S_.Host());
}

// ---- The skeleton page and the skinned actor ----

void TSkeletonController::UpdateSkeletonPageLists() {
  if (SkeletonPage == nullptr) return;
  TDocument& Doc = S_.Document();
  SkeletonPage->UpdateAnimations(Doc.SkelAnims);
  FillBonesTree(Doc.SkelBones, SkeletonPage->TreeView1, true, true);
  // The frame rows are the current animation's: none once it is gone (another model came), and
  // refilled (keeping their selection) when its frame count changed behind the page.
  const bool AnimationValid =
      Doc.CurAnim >= 0 && Doc.CurAnim < static_cast<int32_t>(Doc.SkelAnims.size());
  if (!AnimationValid) {
    SkeletonPage->FillFrames(0, -1);
  } else if (SkelView1 && SkeletonPage->ListView4->count() !=
                              static_cast<int32_t>(
                                  Doc.SkelAnims[static_cast<size_t>(Doc.CurAnim)].Frames.size())) {
    SkelView1->UpdateFrameList();
  }
  // A model without bones leaves nothing of the last one's pose on the page.
  if (Doc.SkelBones.empty()) SkeletonPage->ShowNoPose();
}

// Brings the controls, the mesh markers and the shown pose in line with the check box as it stands
// now, so it serves both a user's click and SetSkeletonEnabled.
void TSkeletonController::CheckBox1Click() {
  SkeletonPage->EnableSkelControls(SkeletonPage->CheckBox1->isChecked(),
                                   SkeletonPage->RadioButton11->isChecked());
  S_.ShowMeshMarkers();
  // Frame33Edit1Change passes this flag to EditBonePose. It is set again at each new choice of
  // bone, frame, animation or mode, so that the next pose edit starts with it on.
  SkelEditUndoArmed = true;
  S_.Document().Mark(ShownPoseRequests);
}

void TSkeletonController::SetSkeletonEnabled(bool On) {
  if (SkeletonPage == nullptr) return;
  // The box is set without its event and the handler is called by hand, so it runs exactly once,
  // even if the box already had that state.
  SetValueNoEvent(SkeletonPage->CheckBox1, On);
  CheckBox1Click();
}

void TSkeletonController::CreateAnActor() {
  if (GLActor1 == nullptr) return;
  TDocument& Doc = S_.Document();
  // The leading :: reaches the free function; without it the name would find this method. The
  // document is marked only when the function returns true.
  if (::CreateAnActor(*GLActor1, *SkelList1, Doc.MeshA1, &Doc.GLMaterialLibrary, Doc.CurFrame,
                      &S_.Host())) {
    Doc.Mark(TChanges(TChange::Skeleton) | TChange::Animation);
  }
}

// One command both starts and stops play. SkelPlaying keeps the state from before the click until
// the flip near the end, so the tests above the flip ask whether play was running.
void TSkeletonController::Button1Click() {
  // While the morph page plays, its play command answers in place of this one.
  if (S_.PassPlayToMorphPreview()) return;
  TDocument& Doc = S_.Document();
  TEditorHost& Host = S_.Host();
  const int32_t Row = SkeletonPage->SelectedAnimation();
  // A shown texture view bars only the start, so play that is running can still be stopped from
  // there. A selected animation and an actor are needed both ways.
  if (Row < 0 || (!SkelPlaying && Host.TextureViewShown()) || GLActor1 == nullptr) {
    ::Beep();
    return;
  }
  QComboBox* Mode = SkeletonPage->ComboBox1;
  if (!SkelPlaying) {
    // Index 0 is the mode None and index 2 is Loop. If the user declines, play starts all the
    // same, with the mode left at None.
    if (Mode->currentIndex() == 0 &&
        S_.Dialogs().ConfirmWarning(S_.Window(), QStringLiteral("Warning"),
                                    QStringLiteral("Animation mode is None. Switch it to Loop?"))) {
      Mode->setCurrentIndex(2);
    }
    S_.ShowPlayMenuBar(true);
    const bool BonesAdded =
        StartSkeletalActor(*GLActor1, *SkelList1, Doc.MeshA1, &Doc.GLMaterialLibrary, Row,
                           Mode->currentIndex(), Doc.CurFrame, &Host);
    // The bone tree shows a first bone that play gave the model.
    if (BonesAdded) Doc.Mark(TChanges(TChange::Skeleton) | TChange::Animation);
    GLActor1->Visible = true;
  } else {
    S_.ShowPlayMenuBar(false);
    StopSkeletalActor(*GLActor1);
    GLActor1->Visible = false;
  }
  // The new state is passed here, since SkelPlaying itself has not been flipped yet.
  SkeletonPage->ShowPlaying(!SkelPlaying, SkelAnimateMode);
  // Back from play the page shows the chosen frame again: its pose, bone lines and joints.
  if (SkelPlaying && FirstSelectedIndex(SkeletonPage->ListView4) >= 0) ListView4Change();
  // From here on SkelPlaying is the new state, which the visibility of the model and of the
  // editing pages is taken from.
  SkelPlaying = !SkelPlaying;
  // The editable meshes and the editing pages make way for the actor.
  if (TMainScene* Scene = S_.Scene()) Scene->DCModel->Visible = !SkelPlaying;
  S_.ShowEditingPages(!SkelPlaying);
  Host.KeepFramesRunning();
  Host.RepaintActiveViewer();
}

void TSkeletonController::SkeletalActorMainUpdate(double DeltaTime, bool& Changed) {
  // Changed is only ever raised, never cleared, so a change that the caller noted before stays
  // noted.
  if (SkelPlaying && GLActor1 != nullptr && ProgressSkeletalActor(*GLActor1, DeltaTime))
    Changed = true;
}

void TSkeletonController::CheckActorEndFrame() {
  if (GLActor1 == nullptr) return;
  const std::string Text = ActorEndFrameText(*GLActor1);
  // Empty text means there is nothing to tell, and then the status bar keeps what it shows.
  if (Text.empty()) return;
  ::Beep();
  S_.SetStatusText(2, FromModel(Text));
}

void TSkeletonController::Addanimations1Click() {
  TFileDispatch* Files = S_.FileDispatch();
  if (!Files) return;
  QString& Folder = S_.DialogsFolder();
  const QStringList Chosen =
      S_.Dialogs().AskOpenFileNames(S_.Window(), Folder, QLatin1String(SkelAnimationDialogFilter));
  // A cancelled dialog ends here with the remembered folder unchanged.
  if (Chosen.isEmpty()) return;
  std::vector<std::string> Names;
  for (const QString& Name : Chosen) {
    // The file dispatch takes byte strings, so each path is put into the encoding Qt uses for file
    // names on this system.
    const QByteArray Bytes = QFile::encodeName(Name);
    Names.emplace_back(Bytes.constData(), static_cast<size_t>(Bytes.size()));
  }
  TDocument& Doc = S_.Document();
  TMainLoop& Loop = S_.Loop();
  // Timer2 rests while the files are read and then gets its former state back, so a timer that was
  // off is not started by this command.
  const bool Timer2WasOn = Loop.Timer2.Enabled();
  Loop.Timer2.SetEnabled(false);
  // The count from before the reading tells later whether any animation was added, even when some
  // files gave messages.
  const size_t Before = Doc.SkelAnims.size();
  Files->AddAnimationFiles(std::move(Names));
  Loop.Timer2.SetEnabled(Timer2WasOn);
  if (!Files->LastMessages.empty()) {
    std::string Text = "Warning! Not all of the files were read as they are stored:";
    for (const std::string& Line : Files->LastMessages) Text += "\r\n" + Line;
    S_.Host().ShowError(Text);
  }
  // A shown actor takes the new animations at once.
  if (Doc.SkelAnims.size() != Before && GLActor1 != nullptr && GLActor1->Visible) CreateAnActor();
  // The folder of the first chosen file becomes the start of the next dialog, also when the
  // reading gave warnings.
  Folder = QFileInfo(Chosen.first()).absolutePath();
}

// ---- The skeleton editor's commands on the page ----

void TSkeletonController::SkeletonToolClicked(const QString& Name) {
  // Runs a tool button by its object name. The modifier keys are read once at the start, and in
  // each branch the order of the tests decides which key wins when both are held.
  if (!SkelView1) return;
  TSkelViewA& V = *SkelView1;
  TDocument& Doc = S_.Document();
  TEditorHost& Host = S_.Host();
  const bool Shift = Host.ShiftDown(), Ctrl = Host.CtrlDown();
  const auto is = [&](const char* N) { return Name == QLatin1String(N); };
  // The weight, formula and library buttons are tried first. True means that the name belonged to
  // them, even if the command was refused, so the chain below must not see it and beep.
  if (BoneWeightsToolClicked(Name)) return;
  // After a change of the bones: "animate" needs a tree, and the collider page's bone box
  // lists the bones.
  const auto bonesChanged = [this] {
    SkeletonPage->RadioButton12->setEnabled(SkeletonPage->TreeView1->topLevelItemCount() > 0);
    S_.SkeletonBonesChanged();
  };
  if (is("ToolButton81")) {
    // Shift is tested first here, so with both keys held the flat list is shown and not the tree.
    if (Shift)
      Host.ShowTextReport("Statistic", "Bones list", SkelList1->BonesListText(), 48);
    else if (Ctrl)
      Host.ShowTextReport("Statistic", "Bones list", SkelList1->BonesTreeText(), 48);
    else
      UpdateBones();
  } else if (is("ToolButton82")) {
    // Here Ctrl is tested first, the reverse of the button above. The two modified commands move
    // the current bone, and only the plain click adds one.
    if (Ctrl) {
      SetCurBoneToCenterOfSelectedPoints();
      TreeView1Change();
    } else if (Shift) {
      if (V.SetMatrixFromBone()) TreeView1Change();
    } else if (V.AddBone()) {
      bonesChanged();
      V.UpdateAnimationList();
      V.UpdateFrameList();
    }
  } else if (is("ToolButton85")) {
    if (V.DeleteBone()) {
      // Bones are numbered from 0, so the highest number left is the count less one: four
      // remaining bones give 3, and none give -1. Every mesh is then corrected against that limit.
      const auto MaxBone = static_cast<int32_t>(Doc.SkelBones.size()) - 1;
      for (int32_t M = 0; M < static_cast<int32_t>(Doc.MeshA1.size()); ++M)
        BoneNumberInBoneWCorrection(M, MaxBone);
      bonesChanged();
      // The pose area shows the bone the tree selects now, or none for the top node, never
      // the bone that went.
      if (SelectedBoneData() >= 0)
        TreeView1Change();
      else
        SkeletonPage->ShowNoPose();
    }
  } else if (is("ToolButton83")) {
    if (V.RenameBone()) bonesChanged();
  } else if (is("ToolButton84")) {
    // The scaling changes the numbers on the page, so the current bone's pose is read again for
    // the current frame.
    if (V.ScaleSkeleton()) SetBoneToEdit(Doc.CurBoneID, Doc.CurFrame);
  } else if (is("ToolButton99")) {
    V.SetMatrixToAllAnimations();
  } else if (is("ToolButton90")) {
    if (Shift)
      ShowBoneCurveView();
    else
      V.UpdateAnimationList();
  } else if (is("ToolButton91")) {
    V.CloneAnimation();
  } else if (is("ToolButton92")) {
    V.DeleteAnimation();
  } else if (is("ToolButton98")) {
    V.RenameAnimation();
  } else if (is("ToolButton100")) {
    if (Ctrl) {
      // A new reference pose alters what the bones stand on, so the bones are updated as by the
      // plain click on ToolButton81.
      if (V.SetFrameAsReferencePose()) UpdateBones();
    } else {
      V.MakeTranslationStatic(Shift);
    }
  } else if (is("ToolButton101")) {
    V.MoveAnimationUp();
  } else if (is("ToolButton102")) {
    V.MoveAnimationDown();
  } else if (is("ToolButton93")) {
    if (Shift || Ctrl) {
      std::vector<int32_t> Marked;
      // The report gets the number of joints drawn now and fills Marked. The result replaces the
      // earlier marks, so an empty list clears them.
      V.ReportMovedBones(static_cast<int32_t>(SkelLines1->Joints.size()), Shift, Marked);
      SkelMarkedJoints = Marked;
      Host.RepaintActiveViewer();
    } else {
      V.RefreshFrames();
    }
  } else if (is("ToolButton94")) {
    V.CloneFrames();
  } else if (is("ToolButton95")) {
    V.DeleteFrames();
  } else if (is("ToolButton96")) {
    V.MoveFramesUp();
  } else if (is("ToolButton97")) {
    V.MoveFramesDown();
  } else if (is("ToolButton103")) {
    V.CopyFramesToAnimation();
  } else if (is("ToolButton122")) {
    V.CopyMatrixToBone();
  } else {
    Host.Beep();
  }
}

void TSkeletonController::BoneNumberInBoneWCorrection(int32_t Mesh, int32_t MaxBone) {
  TDocument& Doc = S_.Document();
  if (Mesh < 0 || Mesh >= static_cast<int32_t>(Doc.MeshA1.size())) return;
  // The weights are tidied before the check, and a second time only if ClearInvalidBoneWeights
  // reports a change. A mesh that has no weights after the first pass is left without marking the
  // document.
  TMsEdit::OptimizeBoneW(Doc.MeshA1, Mesh);
  TMeshA& M = Doc.MeshA1[static_cast<size_t>(Mesh)];
  if (M.BoneWeights.empty()) return;
  if (ClearInvalidBoneWeights(M, MaxBone)) TMsEdit::OptimizeBoneW(Doc.MeshA1, Mesh);
  Doc.Mark(TChange::Points);
}

void TSkeletonController::UpdateBones() {
  if (!SkelView1) return;
  SkelView1->UpdateBones();
  // Animate mode is offered only with a filled tree. While the skeleton box is off the button is
  // left alone, because EnableSkelControls governs it then.
  if (SkeletonPage->CheckBox1->isChecked())
    SkeletonPage->RadioButton12->setEnabled(SkeletonPage->TreeView1->topLevelItemCount() > 0);
  S_.Document().Mark(TChanges(TChange::Skeleton) | TChange::SkelRebuild);
}

// Returns true when the focus was on the bone tree or the animation list, whether or not a rename
// took place. False tells the caller that the command is not for this page.
bool TSkeletonController::RenameFocusedSkeletonItem() {
  if (SkeletonPage == nullptr) return false;
  const QWidget* Focus = QApplication::focusWidget();
  if (Focus == SkeletonPage->TreeView1) {
    SkeletonToolClicked(QStringLiteral("ToolButton83"));
    return true;
  }
  if (Focus != SkeletonPage->ListBox2) return false;
  // The animations are renamed only in "animate" mode, where their button is on.
  if (SkeletonPage->Button("ToolButton98")->isEnabled())
    SkeletonToolClicked(QStringLiteral("ToolButton98"));
  return true;
}

void TSkeletonController::SetCurBoneToCenterOfSelectedPoints() {
  TDocument& Doc = S_.Document();
  TAffineVector Centre;
  // The tests run in this order: the centre is computed only once TestEnter has passed, and the
  // tree is asked last.
  if (!S_.Host().TestEnter(true, false) ||
      !CenterOfSelectedPoints(Doc.MeshA1, Doc.MeshCur, Centre) ||
      SkeletonPage->TreeView1->selectedItems().isEmpty()) {
    S_.Host().Beep();
    return;
  }
  TMatrix Placed;
  if (SkelView1->SetCurBoneToPoint(Centre, Placed)) SkelAxisMatrix = Placed;
  S_.ShowBoneAxes(Placed);
}

// Switches between creating and animating. Both ways bring back the editable model and hide the
// actor, then choose the current animation and frame before the pose is shown and the redraw is
// requested.
void TSkeletonController::RadioButton11Click(bool Animate) {
  TSkeletonPage* P = SkeletonPage;
  TDocument& Doc = S_.Document();
  SkelAnimateMode = Animate;
  P->ComboBox1->setEnabled(Animate);
  if (TMainScene* Scene = S_.Scene()) Scene->DCModel->Visible = true;
  if (GLActor1) GLActor1->Visible = false;
  if (Animate) {
    if (P->SelectedAnimation() < 0 && P->ListBox2->count() > 0) {
      // The first row is selected with the list's signals blocked, so that ListBox2Click does not
      // run in the middle of the switch.
      const QSignalBlocker Block(P->ListBox2);
      P->ListBox2->setCurrentRow(0);
    }
    const int32_t Row = P->SelectedAnimation();
    if (Row >= 0 && Row < static_cast<int32_t>(Doc.SkelAnims.size())) {
      const auto N = static_cast<int32_t>(Doc.SkelAnims[static_cast<size_t>(Row)].Frames.size());
      // Keeps the selected row within the new animation. With 5 frames row 7 becomes 4 and no
      // selection (-1) becomes 0; with no frames the upper bound is held at 0, since clamp needs
      // its bounds in order.
      P->FillFrames(N, std::clamp(FirstSelectedIndex(P->ListView4), 0, std::max(N - 1, 0)));
    }
    Doc.CurAnim = std::max(Row, 0);
    // The document keeps one frame number for all animations together, so the row of the list is
    // converted with the animation it belongs to.
    Doc.CurFrame = SkelList1->AnimFrameToGlobalFrame(Doc.CurAnim,
                                                     std::max(FirstSelectedIndex(P->ListView4), 0));
    SetBoneToEdit(Doc.CurBoneID, Doc.CurFrame);
  } else {
    // Create mode works on the first frame of the first animation, the same pair ReBuildSkeleton
    // draws in that mode. The lists are refreshed after these numbers are set.
    Doc.CurAnim = 0;
    Doc.CurFrame = 0;
    SetBoneToEdit(Doc.CurBoneID, 0);
    SkelView1->UpdateAnimationList();
    SkelView1->UpdateFrameList();
  }
  Doc.Mark(ShownPoseRequests);
  P->EnableSkelControls(P->CheckBox1->isChecked(), P->RadioButton11->isChecked());
  S_.ShowMeshMarkers();
  SkelEditUndoArmed = true;
}

void TSkeletonController::CheckBox8Click() {
  if (GLActor1) GLActor1->OverlaySkeleton = SkeletonPage->CheckBox8->isChecked();
  // The bone lines are not touched here. ReBuildSkeleton reads the box when it runs and then draws
  // the lines or empties them.
  S_.Document().Mark(TChange::SkelRebuild);
  S_.Host().RepaintActiveViewer();
}

void TSkeletonController::TreeView1Change() {
  if (!SkelView1) return;
  TDocument& Doc = S_.Document();
  SkeletonPage->EnablePoseEdits(SkelAnimateMode);
  // With nothing to select there is no bone to show, so the current bone and the undo flag stay as
  // they are.
  if (!SkelView1->EnsureTreeSelection()) return;
  const int32_t Data =
      SkeletonPage->TreeView1->selectedItems().first()->data(0, Qt::UserRole).toInt();
  // A number outside 0 to 1000, such as that of the top node, leaves the current bone and the pose
  // on the page unchanged.
  if (Data >= 0 && Data <= 1000) {
    Doc.CurBoneID = Data;
    SetBoneToEdit(Doc.CurBoneID, Doc.CurFrame);
  }
  SkelEditUndoArmed = true;
}

// Shows a bone's pose at a frame: the numbers in the editors and the axes in the scene. It changes
// neither CurBoneID nor CurFrame, which the callers set beforehand.
void TSkeletonController::SetBoneToEdit(int32_t BoneID, int32_t GlobalFrame) {
  if (!SkelView1 || !SkelView1->EnsureTreeSelection()) return;
  TMatrix Local, Model;
  int32_t A = -1, F = -1;
  const bool Valid = SkelView1->BonePose(BoneID, GlobalFrame, Local, Model, A, F);
  // The label is written before the validity test, so a bone without a pose still shows which
  // animation and frame were asked for, or -1 where none was found.
  SkeletonPage->Label14->setText(QStringLiteral("Animation:%1 Frame:%2").arg(A).arg(F));
  if (!Valid) return;
  // Row 3 of the matrix holds the translation. The editors show the local pose, while the axes
  // below use the model matrix, because they stand in the scene.
  SkeletonPage->AFVEdit3->SetVector({Local[3][0], Local[3][1], Local[3][2]}, false);
  SkeletonPage->RotFr1->SetScrollBars(Local, false);
  SkelAxisMatrix = Model;
  S_.ShowBoneAxes(Model);
  S_.Host().RepaintActiveViewer();
}

void TSkeletonController::Frame33Edit1Change() {
  if (!SkelView1) return;
  TDocument& Doc = S_.Document();
  if (Doc.CurFrame < 0 || Doc.CurBoneID < 0) {
    S_.Host().Beep();
    return;
  }
  // Both editors are read whichever of them changed, so editing the position keeps the rotation
  // and the other way round.
  const TMatrix R = SkeletonPage->RotFr1->GetRotationMatrix();
  const TAffineVector Position = SkeletonPage->AFVEdit3->GetVector();
  if (!SkelView1->EditBonePose(R, Position, SkelEditUndoArmed)) return;
  // The pose is read back after the edit, because the editors give only the local pose and the
  // axes need the model matrix.
  TMatrix Local, Model;
  int32_t A = -1, F = -1;
  if (SkelView1->BonePose(Doc.CurBoneID, Doc.CurFrame, Local, Model, A, F)) SkelAxisMatrix = Model;
  S_.ShowBoneAxes(Model);
  S_.Host().RepaintActiveViewer();
}

void TSkeletonController::ListBox2Click() {
  if (!SkelView1) return;
  TSkeletonPage* P = SkeletonPage;
  TDocument& Doc = S_.Document();
  // SelectAniamtion: the animation's mode, interval and frames.
  const int32_t Rows = P->ListBox2->count();
  if (Rows > 0) {
    // With no row selected, -1 is clamped to 0, so the first animation becomes current.
    Doc.CurAnim = std::clamp(P->SelectedAnimation(), 0, Rows - 1);
    if (Doc.CurAnim < static_cast<int32_t>(Doc.SkelAnims.size())) {
      const TSkelAnim& Anim = Doc.SkelAnims[static_cast<size_t>(Doc.CurAnim)];
      P->SetAnimModeCombo(Anim.Mode);
      {
        // Showing the stored interval is not an edit. Without the blocker the new value could
        // reach Edit3Change as if the user had typed it.
        const QSignalBlocker Block(P->Edit3);
        P->Edit3->setValue(Anim.Interval);
      }
      if (GLActor1 != nullptr) GLActor1->Interval = Anim.Interval;
      P->FillFrames(static_cast<int32_t>(Anim.Frames.size()), 0);
      // A start value that lasts only if the animation has no frames; otherwise the block below
      // replaces it with the converted number.
      Doc.CurFrame = 0;
    }
  }
  if (P->ListView4->count() > 0) {
    // FillFrames was just asked for row 0, so a fresh choice shows the first frame; max covers a
    // list with no selection.
    const int32_t Frame = std::max(FirstSelectedIndex(P->ListView4), 0);
    Doc.CurFrame = SkelList1->AnimFrameToGlobalFrame(Doc.CurAnim, Frame);
    // Choosing an animation before any bone is no slip worth a beep.
    if (!P->TreeView1->selectedItems().isEmpty()) SetBoneToEdit(Doc.CurBoneID, Doc.CurFrame);
  }
  SkelEditUndoArmed = true;
  Doc.Mark(ShownPoseRequests);
}

void TSkeletonController::ListView4Change() {
  TSkeletonPage* P = SkeletonPage;
  TDocument& Doc = S_.Document();
  // Clearing or refilling the list can also lead here, and a list without a selection names no
  // frame, so the current one is kept.
  if (!SkelView1 || P->ListView4->count() == 0 || P->ListView4->selectedItems().isEmpty()) return;
  if (Doc.CurAnim >= 0 && Doc.CurAnim < P->ListBox2->count()) {
    const int32_t Row = std::max(FirstSelectedIndex(P->ListView4), 0);
    Doc.CurFrame = SkelList1->AnimFrameToGlobalFrame(Doc.CurAnim, Row);
    // TreeView1Change shows the pose and takes CurFrame from the document, which is why the frame
    // is set first.
    if (!P->TreeView1->selectedItems().isEmpty()) TreeView1Change();
    Doc.Mark(ShownPoseRequests);
    SkelEditUndoArmed = true;
  } else {
    S_.Host().Beep();
    // The rows belong to no valid animation and are dropped. The blocker keeps the clearing from
    // calling this handler again.
    const QSignalBlocker Block(P->ListView4);
    P->ListView4->clear();
  }
}

void TSkeletonController::ComboBox1Change() {
  TDocument& Doc = S_.Document();
  const int32_t Mode = SkeletonPage->ComboBox1->currentIndex();
  // The document counts as modified only if the stored mode was changed, so choosing the same mode
  // again leaves it as it was.
  if (SetAnimationMode(*SkelList1, Doc.CurAnim, Mode)) Doc.MarkModified();
  // Modes 0 to 6 go to the running actor as they are. Anything else, such as -1 for an empty box,
  // becomes 2, which is Loop.
  if (SkelPlaying && GLActor1)
    GLActor1->SetAnimationMode(static_cast<TActorAnimationMode>(Mode >= 0 && Mode <= 6 ? Mode : 2));
}

void TSkeletonController::Edit3Change() {
  TDocument& Doc = S_.Document();
  const int32_t Value = SkeletonPage->Edit3->value();
  if (SetAnimationInterval(*SkelList1, Doc.CurAnim, Value)) Doc.MarkModified();
  // The actor gets the interval even if nothing was stored, so its speed agrees with the number on
  // the page.
  if (GLActor1) GLActor1->Interval = Value;
}

void TSkeletonController::TreeView1DragDrop(QTreeWidgetItem* Target, QTreeWidgetItem* Dragged) {
  // Bones are moved in the tree only in create mode; in animate mode a drop does nothing.
  if (!SkelView1 || !SkeletonPage->RadioButton11->isChecked()) return;
  TDocument& Doc = S_.Document();
  TEditorHost& Host = S_.Host();
  const bool HasNodes = Target != nullptr && Dragged != nullptr;
  // If either node is missing, both numbers become -2 and HasNodes is false, so DropBone never
  // gets half a pair.
  SkelView1->DropBone(HasNodes, HasNodes ? SkelControllerNodeData(Target) : -2,
                      HasNodes ? SkelControllerNodeData(Dragged) : -2, Host.ShiftDown(),
                      Host.CtrlDown(), Host.AltDown());
  TMatrix Local, Model;
  int32_t A = -1, F = -1;
  // The drop can change the current bone's place, so the pose is read afresh and the axes are
  // moved before the page is refreshed.
  if (SkelView1->BonePose(Doc.CurBoneID, Doc.CurFrame, Local, Model, A, F)) {
    SkelAxisMatrix = Model;
    S_.ShowBoneAxes(Model);
    if (!SkeletonPage->TreeView1->selectedItems().isEmpty()) TreeView1Change();
  } else {
    Host.Beep();
  }
}

// Shows a bone's matrix in one of three ways: Shift alone puts the cube on the actor's bone, Ctrl
// gives a text, and a plain click puts the cube on the editor's matrix. Ctrl wins over Shift.
void TSkeletonController::Button3Click() {
  TEditorHost& Host = S_.Host();
  if (!SkelView1 || !Host.TestEnter(true, false)) return;
  TMatrix M;
  if (!Host.CtrlDown() && Host.ShiftDown()) {
    // The engine's own bone, as the actor poses it.
    const TSkeletonBone* Bone =
        GLActor1 ? GLActor1->Skeleton.BoneByID(S_.Document().CurBoneID) : nullptr;
    // Null stands for both cases here, no actor at all and an actor without a bone of this ID.
    if (Bone == nullptr) {
      Host.Beep();
      return;
    }
    ShowCheckCube(Bone->GlobalMatrix);
    return;
  }
  std::string Text;
  if (!SkelView1->CheckBoneMatrix(Host.CtrlDown(), M, Text)) return;
  if (Host.CtrlDown()) {
    Host.ShowMessage(Text);
    return;
  }
  ShowCheckCube(M);
}

void TSkeletonController::ShowCheckCube(const TMatrix& M) {
  TGLCubeInVis* Cube = S_.BoneCheckCube();
  if (Cube == nullptr) return;
  // The rows of the matrix place the cube: row 3 is the position, row 2 the direction and row 1
  // the up vector. The last two are normalized, so a scaled row such as (0, 0, 2) gives the
  // direction (0, 0, 1).
  Cube->Position = AffineVectorMake(M[3]);
  Cube->Direction = VectorNormalize(AffineVectorMake(M[2]));
  Cube->Up = VectorNormalize(AffineVectorMake(M[1]));
  Cube->Visible = true;
  Cube->StructureChanged();
  S_.Host().RepaintActiveViewer();
}

// Rebuilds the bone lines and joints from the page's state. SkelLines1 is emptied first, so a
// skeleton that is switched off is drawn as an empty set, which removes the old lines.
void TSkeletonController::ReBuildSkeleton() {
  if (!SkelView1 || !SkelLines1) return;
  SkelLines1->Segments.clear();
  SkelLines1->Joints.clear();
  if (!SkeletonPage->CheckBox1->isChecked() || !SkeletonPage->CheckBox8->isChecked()) {
    S_.DrawSkeletonBones();
    return;
  }
  const bool Animate = SkeletonPage->RadioButton12->isChecked();
  // Animate mode draws the selected animation and frame, or the first where none is selected.
  // Create mode draws animation 0, frame 0, whatever the lists show.
  const int32_t Anim = Animate ? std::max(SkeletonPage->SelectedAnimation(), 0) : 0;
  const int32_t Frame = Animate ? std::max(FirstSelectedIndex(SkeletonPage->ListView4), 0) : 0;
  BuildSkelLines(*SkelList1, Anim, Frame, *SkelLines1);
  S_.DrawSkeletonBones();
  S_.Host().RepaintActiveViewer();
}

// Gives -1 for a missing page or an empty selection. Callers test for a number of 0 or more, so
// these cases and the top node are treated alike.
int32_t TSkeletonController::SelectedBoneData() const {
  if (!SkeletonPage) return -1;
  const QList<QTreeWidgetItem*> Items = SkeletonPage->TreeView1->selectedItems();
  return Items.isEmpty() ? -1 : SkelControllerNodeData(Items.first());
}

std::vector<bool> TSkeletonController::FrameListSelection() const {
  return SkeletonPage ? SkeletonPage->FrameSelection() : std::vector<bool>{};
}

// Brings the page in line with the undo record. The document's current bone, animation and frame
// are set first, and the tree and the lists are then refilled and selected from them.
void TSkeletonController::ApplySkeletonState() {
  if (!SkelView1) return;
  TSkeletonPage* P = SkeletonPage;
  TDocument& Doc = S_.Document();
  const TUndoA& U = Doc.Undo;
  // A negative number means that no bone was recorded; the current one then stays and is selected
  // in the tree below.
  if (U.SelBone >= 0) Doc.CurBoneID = U.SelBone;
  Doc.CurAnim = U.CurAnim;
  Doc.CurFrame = U.CurFrame;
  FillBonesTree(Doc.SkelBones, P->TreeView1, true, true);
  SkelLists_.Tree->SelectData(U.SelBone >= 0 ? U.SelBone : Doc.CurBoneID);
  P->UpdateAnimations(Doc.SkelAnims);
  if (Doc.CurAnim >= 0 && Doc.CurAnim < P->ListBox2->count())
    SkelLists_.Animations->SelectOnly(Doc.CurAnim);
  SkelView1->UpdateFrameList();
  TSkelRowList& Frames = *SkelLists_.Frames;
  bool Any = false;
  for (int32_t R = 0; R < Frames.Count(); ++R) {
    // The saved flags may be fewer than the rows: {true, false} on four rows selects row 0 and
    // clears the other three.
    const bool On =
        static_cast<size_t>(R) < U.FrameSel.size() && U.FrameSel[static_cast<size_t>(R)];
    Frames.SetSelected(R, On);
    Any = Any || On;
  }
  // If no saved flag fell on an existing row, the row of the current frame is selected instead,
  // provided it is in the list.
  const int32_t Row = SkelList1->GetFrameRow(Doc.CurFrame);
  if (!Any && Row >= 0 && Row < Frames.Count()) Frames.SetSelected(Row, true);
  Doc.Mark(ShownPoseRequests);
}

// Returns true only when the axes stand on the current bone; a skeleton that is switched off or a
// bone without a pose gives false.
bool TSkeletonController::PlaceBoneAxes() {
  if (!SkelView1 || !SkeletonPage->CheckBox1->isChecked()) return false;
  TDocument& Doc = S_.Document();
  SetBoneToEdit(Doc.CurBoneID, Doc.CurFrame);
  TMatrix Local, Model;
  int32_t A = -1, F = -1;
  if (!SkelView1->BonePose(Doc.CurBoneID, Doc.CurFrame, Local, Model, A, F)) return false;
  SkelAxisMatrix = Model;
  S_.ShowBoneAxes(Model);
  return true;
}

// ---- Bone weights ----

void TSkeletonController::Showbonesweight1Click() {
  // The menu action is connected straight to this method, so the command runner is entered here
  // and not in the connection.
  S_.Runner().Run([this] { ShowBonesInfo(); });
}

void TSkeletonController::OptimizeBoneW(int32_t Mesh) {
  TDocument& Doc = S_.Document();
  // An index outside the meshes is ignored, so the callers can pass the current mesh without a
  // check of their own.
  if (Mesh < 0 || Mesh >= static_cast<int32_t>(Doc.MeshA1.size())) return;
  TMsEdit::OptimizeBoneW(Doc.MeshA1, Mesh);
  Doc.Mark(TChange::Points);
}

void TSkeletonController::NormalizeBoneW(int32_t Mesh) {
  TDocument& Doc = S_.Document();
  if (Mesh < 0 || Mesh >= static_cast<int32_t>(Doc.MeshA1.size())) return;
  // The weights are tidied before they are normalized. This call also marks the points as changed,
  // so the method needs no mark of its own.
  OptimizeBoneW(Mesh);
  NormalizeBoneWeights(Doc.MeshA1[static_cast<size_t>(Mesh)]);
}

void TSkeletonController::ShowBonesInfo() {
  TEditorHost& Host = S_.Host();
  TMsEdit* MsEd1 = S_.MeshEditor();
  if (!Host.TestEnter(true, false) || !MsEd1) return;
  // The weights are fitted to the points before the text is made, since the text is read from the
  // mesh.
  MsEd1->FitBoneWeightsToPoints();
  TDocument& Doc = S_.Document();
  // The dialog is used only to show the list; the row chosen in it is not read afterwards.
  int32_t Index = -1;
  Host.InputQueryListIndex("Bones weight info", "Bones weight",
                           BonesInfoText(Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)]), Index, 32);
}

// ---- The page's weight, formula and library buttons ----

bool TSkeletonController::BoneWeightsToolClicked(const QString& Name) {
  // Returns true when the name is one of this chain's buttons, also if TestEnter then refuses the
  // command. False hands the name back to SkeletonToolClicked.
  if (!SkelView1) return false;
  TSkelViewA& V = *SkelView1;
  TDocument& Doc = S_.Document();
  TEditorHost& Host = S_.Host();
  const bool Shift = Host.ShiftDown(), Ctrl = Host.CtrlDown(), Alt = Host.AltDown();
  const auto is = [&](const char* N) { return Name == QLatin1String(N); };
  if (is("ToolButton86")) {
    if (!Host.TestEnter(true, false)) return true;
    std::vector<TVector> Shade;
    V.SelectAssignedPoints(Shift, &Shade);
    // The shading stays until the points' selection is drawn again.
    S_.ShadeSelectedPoints(Shade);
  } else if (is("ToolButton87")) {
    if (Host.TestEnter(true, false)) V.SelectRootPoints();
  } else if (is("ToolButton88")) {
    if (!Host.TestEnter(true, false)) return true;
    const int32_t M = Doc.MeshCur;
    if (Ctrl) {
      // OptimizeBoneW takes no undo point itself, so the command makes one, and BeforeChange has
      // to come before the weights are touched.
      TUndoPointOnce Undo(&Doc.Undo, "Optimize bones weight");
      Undo.BeforeChange();
      OptimizeBoneW(M);
    } else if (Alt) {
      TUndoPointOnce Undo(&Doc.Undo, "Normalize bones weight");
      Undo.BeforeChange();
      // NormalizeBoneW tidies the weights before its own work, and the call after it tidies what
      // the normalizing left.
      NormalizeBoneW(M);
      OptimizeBoneW(M);
    } else {
      // The assignment is framed by two passes: the first gives it tidy weights to work on, the
      // second tidies what it added. Unassigning below does the same.
      OptimizeBoneW(M);
      V.AssignPointsToBone(Shift);
      OptimizeBoneW(M);
    }
  } else if (is("ToolButton89")) {
    if (!Host.TestEnter(true, false)) return true;
    const int32_t M = Doc.MeshCur;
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
    // Each of the three commands can change what lies at the current frame, so the pose on the
    // page is read again.
    SetBoneToEdit(Doc.CurBoneID, Doc.CurFrame);
  } else if (is("ToolButton123")) {
    const std::string& ModelFileName = S_.ModelFileName();
    const std::string ShortName =
        QFileInfo(SkelControllerQ(ModelFileName)).fileName().toStdString();
    if (Alt) {
      // The library window is made on the first Alt click and then kept, so later clicks only show
      // and raise it. The library is read before the window's list is filled from it.
      if (!AnimLibForm1) {
        Fund->EnsureRead(&Host);
        QWidget* Window = S_.Window();
        AnimLibForm1 = new TAnimLibForm(Window);
        AnimLibForm1->Fund = Fund.get();
        AnimLibForm1->SkelView = SkelView1.get();
        AnimLibForm1->Host = &Host;
        // The window keeps the address, not a copy, so it sees a later change of the name. The
        // string must therefore outlive the window.
        AnimLibForm1->ModelFileName = &ModelFileName;
        connect(AnimLibForm1, &TAnimLibForm::AnimationSet, this, [this] {
          TDocument& D = S_.Document();
          D.Mark(TChange::SkelRebuild);
          SetBoneToEdit(D.CurBoneID, D.CurFrame);
        });
        AnimLibForm1->RefreshAnimList();
        // Centres the form over the main window. With the window's centre at (800, 450) and a form
        // of 400 by 300, whose own centre is (199, 149), the corner goes to (601, 301).
        AnimLibForm1->move(Window->geometry().center() - AnimLibForm1->rect().center());
      }
      AnimLibForm1->show();
      AnimLibForm1->raise();
    } else if (Shift) {
      V.SetFromFund(-1, false, true, true);
      Doc.Mark(TChange::SkelRebuild);
      SetBoneToEdit(Doc.CurBoneID, Doc.CurFrame);
    } else if (Ctrl) {
      V.ChooseAndDeleteFromFund();
    } else {
      V.SaveToFund(ShortName);
    }
    // The other library commands may have changed the entries, so an open window is refreshed. Alt
    // is left out, because its branch fills the list when it makes the window.
    if (AnimLibForm1 && AnimLibForm1->isVisible() && !Alt) AnimLibForm1->RefreshAnimList();
  } else {
    return false;
  }
  return true;
}

// ---- The curve view ----

void TSkeletonController::ShowBoneCurveView() {
  TEditorHost& Host = S_.Host();
  const auto refuse = [&Host](const char* Text) {
    Host.StatusText(3, Text);
    Host.Beep();
  };
  TDocument& Doc = S_.Document();
  const int32_t A = Doc.CurAnim;
  if (A < 0 || A >= static_cast<int32_t>(Doc.SkelAnims.size())) {
    refuse("Error. Select the animation.");
    return;
  }
  const std::vector<TAniFrames>& Frames = Doc.SkelAnims[static_cast<size_t>(A)].Frames;
  // A curve needs at least two points, so an animation with a single frame is refused.
  if (Frames.size() < 2) {
    refuse("Error. Frames count must be 2 or more.");
    return;
  }
  // The curves are read over the rows of the frame list; the first bone needs a value there.
  const size_t Rows = static_cast<size_t>(std::max(SkeletonPage->ListView4->count(), 0));
  TBnDrawDataAs Bones = BoneCurveData(Doc.SkelBones, Frames, Rows);
  // An empty first bone is refused here, since the form would have no values to draw; a frame list
  // without rows is one way to get there.
  if (Bones.empty() || Bones.front().Data[0].empty()) {
    refuse("Error. Something wrong in the frame list.");
    return;
  }
  TSplinePictureForm Form(S_.Window());
  Form.Bones = std::move(Bones);
  // A current bone that is not in the list gives -1, which max turns into the first bone.
  Form.BoneIndex = std::max(SkelList1->IndexOfBoneID(Doc.CurBoneID), 0);
  // The form is modal and lives on the stack, so it is gone when this returns. Its curves were
  // moved into it and do not follow later edits of the frames.
  Form.exec();
}
