#include "app/ui/main_window_services.h"

#include <QAction>
#include <QTabWidget>

#include "app/ui/main_window_scenario_wiring.h"
#include "app/ui/model_page.h"
#include "app/ui/viewport_objects.h"
#include "meshedit/display_copies.h"
#include "meshedit/step_transforms.h"
#include "meshedit/ui/step_panels_page.h"
#include "morph/ui/scenario_page.h"

TWindowServices& TForm1::Services() { return *Services_; }

QWidget* TForm1::TServices::Window() { return &Form_; }
TDocument& TForm1::TServices::Document() { return *Form_.Doc; }
TCommandRunner& TForm1::TServices::Runner() { return *Form_.Runner; }
TEditorHost& TForm1::TServices::Host() { return Form_; }
TMainLoop& TForm1::TServices::Loop() { return Form_.Loop; }
TShellSettings& TForm1::TServices::Settings() { return Form_.Settings; }
TFormStorage& TForm1::TServices::Storage() { return Form_.FormStorage1; }
IShellDialogs& TForm1::TServices::Dialogs() { return *Form_.Dialogs_; }
TMainScene* TForm1::TServices::Scene() { return Form_.Scene3D.get(); }

void TForm1::TServices::SetStatusText(int Panel, const QString& Text) {
  Form_.SetStatusText(Panel, Text);
}
void TForm1::TServices::DrawViewportsNow() { Form_.DrawViewportsNow(); }
void TForm1::TServices::LeaveTextureView() { Form_.LeaveTextureView(); }
void TForm1::TServices::RequestRebuild(bool Current, bool Passive, bool Now) {
  Form_.RequestRebuild(Current, Passive, Now);
}

// ---- For the morph controller ----
void TForm1::TServices::UseTempMainMenu(bool Temp) { Form_.UseTempMainMenu(Temp); }
void TForm1::TServices::StopSkeletalPreview() {
  if (Form_.SkelPlaying) Form_.Button1Click();
}
TDisplayCopies* TForm1::TServices::DisplayCopies() { return Form_.DisplayCopies.get(); }
void TForm1::TServices::ShowModelMarkers(bool MorphMode) {
  const bool PointsOn = Form_.Pointsvisible1 && Form_.Pointsvisible1->isChecked();
  if (Form_.GLPoints01)
    Form_.GLPoints01->Visible = !Form_.isSkelAnimEditorEnabled() && !MorphMode && PointsOn;
  if (Form_.GLLinesTrigs)
    Form_.GLLinesTrigs->Visible = !Form_.isSkelAnimEditorEnabled() && !MorphMode;
}
QWidget* TForm1::TServices::StepPanels() { return Form_.TabSheet6; }
void TForm1::TServices::ShowStepPanelEdits(bool MorphMode) {
  Form_.SetVisibleAllEditEdits(MorphMode || !Form_.StepTransforms ||
                               !Form_.StepTransforms->TexturePage);
}
void TForm1::TServices::RunWorkPointCommand(QObject* Item) {
  Form_.Setonselectedpointscenter1Click(Item);
}
void TForm1::TServices::LockPagesForPreview(bool On, bool ForScenario) {
  TForm1& F = Form_;
  for (QWidget* Page : {static_cast<QWidget*>(F.ModelPage), F.TabSheet2, F.TabSheet3, F.TabSheet17})
    if (Page) F.PageControl1->setTabVisible(F.PageControl1->indexOf(Page), !On);
  if (ForScenario) {
    for (QWidget* Page : {F.TabSheet22, F.TabSheet23})
      F.PageControl7->setTabVisible(F.PageControl7->indexOf(Page), !On);
    if (F.GLLines1) F.GLLines1->Visible = !On;
  } else {
    for (QWidget* Page : {F.TabSheet22, F.TabSheet27})
      F.PageControl7->setTabVisible(F.PageControl7->indexOf(Page), !On);
  }
}
void TForm1::TServices::ShowScenarioPlaying(bool On) {
  if (Form_.ScenarioPage) Form_.ScenarioPage->SetPlaying(On);
  if (!On && Form_.Scenario_) Form_.Scenario_->EventsOn = false;
}
bool TForm1::TServices::ScenarioMovesCamera() { return Form_.ScenarioMovesCamera(); }
const TScenarioPlayer* TForm1::TServices::ScenarioPlayer() { return Form_.ScenarioPlayer(); }
