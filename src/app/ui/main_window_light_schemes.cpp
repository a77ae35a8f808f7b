// The light-scheme window and the lightmap generator in the main window: their commands, the
// scene lit by the scheme in use, "light.dat" in the user's folder, the window places, the
// lightmap run with the editor's helper objects hidden, and the lightmap-ray words.

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>

#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/ui/lightmap_gather_view.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/selection_bar.h"
#include "common/core_routines.h"
#include "common/ui/form_placement.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/binary_stream.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_graph.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/lightmap_bake_command.h"
#include "texture/light_scheme_editing.h"
#include "texture/light_schemes.h"
#include "texture/ui/light_scheme_window.h"
#include "texture/ui/lightmap_window.h"

namespace {

QString SchemesFile() {
  return CompanionFilePath(QLatin1String(LightSchemesFileName));
}

// The scene's side of a lightmap run: the debug lines and the redraws between passes. The
// radiosity passes gather nothing here (black) until the scene offers an off-screen view.
// The scene's gather view, redrawing the viewports at once when the baking shows its progress.
class TWindowLightmapGather : public TLightmapGatherView {
 public:
  explicit TWindowLightmapGather(TForm1& Form)
      : TLightmapGatherView(*Form.Scene3D, *Form.DisplayCopies), Form_(Form) {
    RayLines = Form.LightMapRays;
  }
  void DisplaysChanged() override {
    Form_.RequestRebuild(true, true, true);
    Form_.DrawViewportsNow();
  }

 private:
  TForm1& Form_;
};

}  // namespace

void TForm1::BuildLightSchemeCommands() {
  Lightschemes1->setEnabled(true);
  connect(Lightschemes1, &QAction::triggered, this,
          [this] { Runner->Run([this] { Lightschemes1Click(); }); });
  if (auto* Button = findChild<QAction*>(QStringLiteral("ToolButton10"))) {
    Button->setEnabled(true);
    connect(Button, &QAction::triggered, this,
            [this] { Runner->Run([this] { Lightschemes1Click(); }); });
  }
  LightMaps1 = new QAction(QStringLiteral("LightMap generator"), this);
  LightMaps1->setObjectName(QStringLiteral("LightMaps1"));
  // Right after "Light schemes ...".
  const QList<QAction*> EditItems = Edit1->actions();
  const qsizetype At = EditItems.indexOf(Lightschemes1);
  Edit1->insertAction(At >= 0 && At + 1 < EditItems.size() ? EditItems[At + 1] : nullptr,
                      LightMaps1);
  // The window is no command: each run of its "Start" is one.
  connect(LightMaps1, &QAction::triggered, this, [this] { LightMaps1Click(); });
  auto* Button13 = new QAction(QStringLiteral("LightMap"), this);
  Button13->setObjectName(QStringLiteral("ToolButton13"));
  Button13->setToolTip(QStringLiteral("LightMap generator ..."));
  ToolBar3->addAction(Button13);
  connect(Button13, &QAction::triggered, this, [this] { LightMaps1Click(); });
  // A new or opened model brings its own schemes (or none) to the "File" page.
  connect(Doc.get(), &TDocument::Changed, this, [this](TChanges Changes) {
    if (Changes.testFlag(TChange::RebuildAll)) LightSchemesDocumentChanged();
  });
}

void TForm1::CreateLightSchemeWindow() {
  if (FLightScheme != nullptr) return;
  FLightScheme = new TFLightScheme(this, *this);
  FLightScheme->SchemesFileName = SchemesFile();
  if (Files) FLightScheme->SetFileSchemes(Files->Document.LightSchemes);
  connect(FLightScheme, &TFLightScheme::OnChange, this, [this] { LigthOptionsChanged(); });
  FLightScheme->SetStayOnTop(
      ReadStoredBoolean(FormStorage1, QStringLiteral("LightSchemePanelStayOnTop"), true));
  const QString FileName = FindCompanionFile(QLatin1String(LightSchemesFileName));
  if (QFileInfo::exists(FileName)) {
    // A file that does not read leaves "Default".
    FLightScheme->LoadProgramSchemes(QFile::encodeName(FileName).toStdString());
    FLightScheme->SetDataToVexmoListBox();
    const std::string Name =
        FormStorage1.StoredValue(QStringLiteral("LightScheme1")).toUtf8().toStdString();
    const int32_t Found = Name.empty() ? -1 : SchemeIndexOf(Name, FLightScheme->ProgramSchemes);
    if (Found >= 0) FLightScheme->ListBox2->setCurrentRow(Found);
    RestoreFormPlacement(FLightScheme, &FormStorage1, QStringLiteral("LightSchemePanelLeft"),
                         QStringLiteral("LightSchemePanelTop"),
                         QStringLiteral("LightSchemePanelWidth"), QString(), 50, 50);
    FLightScheme->ProgramIndex = FLightScheme->ListBox2->currentRow();
  }
  LigthOptionsChanged();
}

void TForm1::Lightschemes1Click() {
  CreateLightSchemeWindow();
  FLightScheme->show();
  FLightScheme->raise();
}

void TForm1::LigthOptionsChanged() {
  if (FLightScheme == nullptr || !Scene3D) return;
  Scene3D->LigthOptionsChanged();
  // The views show the new light now, not at the next mouse move.
  DrawViewportsNow();
}

void TForm1::LightSchemesDocumentChanged() {
  if (FLightScheme == nullptr || !Files) return;
  FLightScheme->SetFileSchemes(Files->Document.LightSchemes);
  if (!FLightScheme->isUseVexmoScheme() && !Files->Document.LightSchemes.empty()) {
    LigthOptionsChanged();
  }
}

void TForm1::LightConeDragged(int32_t Cone) {
  if (FLightScheme == nullptr) return;
  TLightOptAss& Schemes = FLightScheme->CurrentSchemes();
  const int32_t Index = FLightScheme->CurrentSchemeIndex();
  if (Index < 0 || Index >= static_cast<int32_t>(Schemes.size())) return;
  if (FLightScheme->isVisible() && FLightScheme->SelectedLight() == Cone && Cone >= 0 &&
      Cone < LightsPerScheme) {
    const TLightOptA& L = Schemes[static_cast<size_t>(Index)].Lights[static_cast<size_t>(Cone)];
    FLightScheme->AFVEdit1->SetVector(L.Position, false);
    FLightScheme->UpdateListBox2or3();
  }
}

void TForm1::LightMaps1Click() {
  if (FLMap1 == nullptr) {
    FLMap1 = new TFLMap1(this, *this);
    connect(FLMap1, &TFLMap1::Calculate, this,
            [this](TLightMapOptions* Options) { CalcLMClick(Options); });
    RestoreFormPlacement(FLMap1, &FormStorage1, QStringLiteral("LightMapGenPanelLeft"),
                         QStringLiteral("LightMapGenPanelTop"), QString(), QString(), 50, 50);
  }
  FLMap1->exec();
}

bool TForm1::CalcLMClick(TLightMapOptions* Options) {
  if (!Scene3D) {
    if (Options != nullptr) RunLightMapBake(*Options);
    return true;
  }
  TMainScene& S = *Scene3D;
  // The editor's helpers are no part of the lit scene the radiosity passes see.
  std::vector<std::pair<TGLBaseSceneObject*, bool>> Hidden;
  for (TGLBaseSceneObject* O : std::initializer_list<TGLBaseSceneObject*>{
           S.GLXYZGrid1, S.LightMarkerLines, S.DCLightCones, GLLinesTrigs, GLPoints01,
           S.WorkPointMarker, S.GridAxisLines}) {
    if (O == nullptr) continue;
    Hidden.emplace_back(O, O->Visible);
    O->Visible = false;
  }
  if (S.A4View) {
    S.A4View->SetGridsVisible(false);
    if (S.A4View->AxisLines != nullptr) S.A4View->AxisLines->Visible = false;
  }
  if (Options != nullptr) RunLightMapBake(*Options);
  for (const auto& [O, Visible] : Hidden) O->Visible = Visible;
  if (S.A4View) {
    S.A4View->SetGridsVisible(Gridvisible1->isChecked());
    if (S.A4View->AxisLines != nullptr) S.A4View->AxisLines->Visible = S.GridAxisLines->Visible;
  }
  DrawViewportsNow();
  return true;
}

void TForm1::RunLightMapBake(TLightMapOptions& Options) {
  if (FLMap1 == nullptr || !DisplayCopies) return;
  TLightOptAs* Scheme = nullptr;
  if (FLightScheme != nullptr) {
    TLightOptAss& Schemes = FLightScheme->CurrentSchemes();
    const int32_t Index = FLightScheme->CurrentSchemeIndex();
    if (Index >= 0 && Index < static_cast<int32_t>(Schemes.size())) {
      Scheme = &Schemes[static_cast<size_t>(Index)];
    }
  }
  TWindowLightmapGather Gather(*this);
  BakeLightMapCommand(*Runner, *Doc, *this, *DisplayCopies, Options, *FLMap1, Scheme, Gather);
}

void TForm1::ShowLightMapRays() {
  LightMapRays = true;
}

void TForm1::HideLightMapRays() {
  // The rays and the normals share the debug lines.
  HideNormalLines();
  LightMapRays = false;
}

void TForm1::FormDestroyLightMapWindow() {
  if (FLMap1 == nullptr) return;
  SaveFormPlacement(FLMap1, &FormStorage1, QStringLiteral("LightMapGenPanelLeft"),
                    QStringLiteral("LightMapGenPanelTop"), QString(), QString());
  delete FLMap1;
  FLMap1 = nullptr;
}

void TForm1::FormDestroyLightSchemes() {
  if (FLightScheme == nullptr) return;
  try {
    EnsureUserDataFolder();
    SaveLightSchemesFile(QFile::encodeName(SchemesFile()).toStdString(),
                         FLightScheme->ProgramSchemes);
  } catch (const EStreamError&) {
    // The program's schemes stay as the file had them; closing goes on.
  }
  if (QListWidgetItem* Item = FLightScheme->ListBox2->currentItem()) {
    FormStorage1.SetValue(QStringLiteral("LightScheme1"), Item->text());
  }
  SaveFormPlacement(FLightScheme, &FormStorage1, QStringLiteral("LightSchemePanelLeft"),
                    QStringLiteral("LightSchemePanelTop"), QStringLiteral("LightSchemePanelWidth"),
                    QString());
  FormStorage1.WriteStoredBoolean(QStringLiteral("LightSchemePanelStayOnTop"),
                                  FLightScheme->GetStayOnTop());
  delete FLightScheme;
  FLightScheme = nullptr;
}
