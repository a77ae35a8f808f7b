/*
 * Connects the light scheme window and the lightmap window to the menu, the toolbar, the scene and
 * the document. Both windows are made on first use and then kept until the FormDestroy methods
 * store their settings and delete them. Changes in the scheme window arrive as signals:
 * NoteFileSchemesChange marks the document when the model's list really differs, and
 * LigthOptionsChanged relights the scene. A bake started in the lightmap window hides the editor's
 * helper objects, runs with the scheme in use and then brings the helpers back.
 */
#include "texture/ui/light_schemes_controller.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>

#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/ui/lightmap_gather_view.h"
#include "app/ui/main_scene.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/form_storage_helpers.h"
#include "common/ui/form_placement.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/binary_stream.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_graph.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/lightmap_bake_command.h"
#include "model/document.h"
#include "texture/light_scheme_editing.h"
#include "texture/light_schemes.h"
#include "texture/ui/light_scheme_window.h"
#include "texture/ui/lightmap_window.h"

namespace {

// The path for writing, also given to the window for its own save and load. The first read in
// CreateLightSchemeWindow asks FindCompanionFile instead.
QString LightSchemesProgramFile() {
  return CompanionFilePath(QLatin1String(LightSchemesFileName));
}

// The scene's side of a lightmap run: the debug lines and the redraws between passes. The
// radiosity passes gather nothing here (black) until the scene offers an off-screen view.
// The scene's gather view, redrawing the viewports at once when the baking shows its progress.
class TLightSchemesBakeGather : public TLightmapGatherView {
 public:
  TLightSchemesBakeGather(TWindowServices& Services, bool RayLinesOn)
      : TLightmapGatherView(*Services.Scene(), *Services.DisplayCopies()), Services_(Services) {
    RayLines = RayLinesOn;
  }
  // Draws directly after requesting the rebuild, so that progress appears while the bake is still
  // running.
  void DisplaysChanged() override {
    Services_.RequestRebuild(true, true, true);
    Services_.DrawViewportsNow();
  }

 private:
  TWindowServices& Services_;
};

// Writes a list in its file form, so that two states can be compared byte by byte without a
// comparison for each field.
std::vector<uint8_t> SchemesBytes(const TLightOptAss& Schemes) {
  TBinaryWriter Bytes;
  WriteLightSchemes(Bytes, Schemes);
  return Bytes.Take();
}

}  // namespace

// ToolButton10 may be null; the other actions, the menu and the toolbar are used unchecked and
// must exist.
TLightSchemesController::TLightSchemesController(TWindowServices& Services, QMenu* Edit1,
                                                 QAction* Lightschemes1, QAction* ToolButton10,
                                                 QToolBar* ToolBar)
    : Services_(Services) {
  QWidget* Window = Services_.Window();
  Lightschemes1->setEnabled(true);
  connect(Lightschemes1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { Lightschemes1Click(); }); });
  if (ToolButton10 != nullptr) {
    ToolButton10->setEnabled(true);
    connect(ToolButton10, &QAction::triggered, this,
            [this] { Services_.Runner().Run([this] { Lightschemes1Click(); }); });
  }
  LightMaps1 = new QAction(QStringLiteral("LightMap generator"), Window);
  LightMaps1->setObjectName(QStringLiteral("LightMaps1"));
  // Right after "Light schemes ...".
  const QList<QAction*> EditItems = Edit1->actions();
  const qsizetype At = EditItems.indexOf(Lightschemes1);
  // insertAction places an item before the given one and appends it for null. With "Light schemes
  // ..." at 2 of 5 the new item goes before item 3; at 4, the last, or when not found, it goes to
  // the end.
  Edit1->insertAction(At >= 0 && At + 1 < EditItems.size() ? EditItems[At + 1] : nullptr,
                      LightMaps1);
  // The window is no command: each run of its "Start" is one.
  connect(LightMaps1, &QAction::triggered, this, [this] { LightMaps1Click(); });
  auto* Button13 = new QAction(QStringLiteral("LightMap"), Window);
  Button13->setObjectName(QStringLiteral("ToolButton13"));
  Button13->setToolTip(QStringLiteral("LightMap generator ..."));
  ToolBar->addAction(Button13);
  connect(Button13, &QAction::triggered, this, [this] { LightMaps1Click(); });
  // A new or opened model brings its own schemes (or none) to the "File" page.
  connect(&Services_.Document(), &TDocument::Changed, this, [this](TChanges Changes) {
    if (Changes.testFlag(TChange::RebuildAll)) LightSchemesDocumentChanged();
  });
}

// Stores nothing. The two FormDestroy methods do that and have to be called earlier, while the
// storage still exists.
TLightSchemesController::~TLightSchemesController() = default;

// Makes the window once; later calls return at once. It also lights the scene, even if the window
// is not shown afterwards.
void TLightSchemesController::CreateLightSchemeWindow() {
  if (FLightScheme != nullptr) return;
  TFormStorage& Storage = Services_.Storage();
  FLightScheme = new TFLightScheme(Services_.Window(), Services_.Host());
  FLightScheme->SchemesFileName = LightSchemesProgramFile();
  if (TFileDispatch* Files = Services_.FileDispatch()) {
    // The model's present state becomes the reference for NoteFileSchemesChange before any signal
    // is connected, so opening the window does not mark the document as modified.
    FFileSchemesSeen = SchemesBytes(Files->Document.LightSchemes);
    FLightScheme->SetFileSchemes(Files->Document.LightSchemes);
  }
  // OnChange also comes from mere selections and from edits of the program's schemes. The byte
  // comparison in NoteFileSchemesChange sorts those out, so it can be called each time.
  connect(FLightScheme, &TFLightScheme::OnChange, this, [this] {
    NoteFileSchemesChange();
    LigthOptionsChanged();
  });
  connect(FLightScheme, &TFLightScheme::ListsChanged, this, [this] { NoteFileSchemesChange(); });
  FLightScheme->SetStayOnTop(
      ReadStoredBoolean(Storage, QStringLiteral("LightSchemePanelStayOnTop"), true));
  const QString FileName = FindCompanionFile(QLatin1String(LightSchemesFileName));
  if (QFileInfo::exists(FileName)) {
    // A file that does not read leaves "Default".
    FLightScheme->LoadProgramSchemes(QFile::encodeName(FileName).toStdString());
    FLightScheme->SetDataToVexmoListBox();
    const std::string Name =
        Storage.StoredValue(QStringLiteral("LightScheme1")).toUtf8().toStdString();
    // The scheme was stored by name, so it is found again even if its position in the file
    // changed. An empty name means nothing was stored and is not searched for.
    const int32_t Found = Name.empty() ? -1 : SchemeIndexOf(Name, FLightScheme->ProgramSchemes);
    if (Found >= 0) FLightScheme->ListBox2->setCurrentRow(Found);
    RestoreFormPlacement(FLightScheme, &Storage, QStringLiteral("LightSchemePanelLeft"),
                         QStringLiteral("LightSchemePanelTop"),
                         QStringLiteral("LightSchemePanelWidth"), QString(), 50, 50);
    // SetDataToVexmoListBox selects a row without a signal, so the index is taken from the list
    // for the case where no stored scheme was found.
    FLightScheme->ProgramIndex = FLightScheme->ListBox2->currentRow();
  }
  LigthOptionsChanged();
}

void TLightSchemesController::Lightschemes1Click() {
  CreateLightSchemeWindow();
  FLightScheme->show();
  // A window that is already open may lie behind others, and show() alone would leave it there.
  FLightScheme->raise();
}

void TLightSchemesController::LigthOptionsChanged() {
  TMainScene* Scene = Services_.Scene();
  if (FLightScheme == nullptr || Scene == nullptr) return;
  Scene->LigthOptionsChanged();
  // The views show the new light now, not at the next mouse move.
  Services_.DrawViewportsNow();
}

// Marks the document as modified only if the model's schemes differ from the last state seen.
// Renaming a model scheme changes the bytes and marks it; cloning within the program's list does
// not. Undoing an edit by hand counts as a change too, since the comparison is with the last
// state, not the saved one.
void TLightSchemesController::NoteFileSchemesChange() {
  TFileDispatch* Files = Services_.FileDispatch();
  if (Files == nullptr) return;
  std::vector<uint8_t> Now = SchemesBytes(Files->Document.LightSchemes);
  if (Now == FFileSchemesSeen) return;
  // Stored before the document emits, so a receiver that leads back here finds equal bytes and
  // returns.
  FFileSchemesSeen = std::move(Now);
  TDocument& Doc = Services_.Document();
  Doc.MarkModified();
  Doc.EmitChanges();
}

// Takes the new reference even without a window, so the new model's schemes do not later pass for
// an edit.
void TLightSchemesController::LightSchemesDocumentChanged() {
  TFileDispatch* Files = Services_.FileDispatch();
  if (Files == nullptr) return;
  // A new or opened model's schemes are as it was saved.
  FFileSchemesSeen = SchemesBytes(Files->Document.LightSchemes);
  if (FLightScheme == nullptr) return;
  FLightScheme->SetFileSchemes(Files->Document.LightSchemes);
  // SetFileSchemes emits nothing, so the scene is relit here. With the program's page active its
  // scheme stays in use, and an empty model list leaves the present light.
  if (!FLightScheme->isUseVexmoScheme() && !Files->Document.LightSchemes.empty()) {
    LigthOptionsChanged();
  }
}

// Shows a dragged light's position in the window. Cone is the light's index, and the position is
// read from the scheme, so the drag must have stored it there first. Nothing is refreshed unless
// the window is visible with that very light selected.
void TLightSchemesController::LightConeDragged(int32_t Cone) {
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

void TLightSchemesController::LightMaps1Click() {
  if (FLMap1 == nullptr) {
    FLMap1 = new TFLMap1(Services_.Window(), Services_.Host());
    connect(FLMap1, &TFLMap1::Calculate, this,
            [this](TLightMapOptions* Options) { CalcLMClick(Options); });
    RestoreFormPlacement(FLMap1, &Services_.Storage(), QStringLiteral("LightMapGenPanelLeft"),
                         QStringLiteral("LightMapGenPanelTop"), QString(), QString(), 50, 50);
  }
  // exec() returns only when the window closes, so the Calculate signals are handled while this
  // call is still running.
  FLMap1->exec();
}

// Runs the bake between hiding and restoring the helper objects. Null Options skip the bake, but
// the rest still happens. The result is true on every path.
bool TLightSchemesController::CalcLMClick(TLightMapOptions* Options) {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) {
    if (Options != nullptr) RunLightMapBake(*Options);
    return true;
  }
  TMainScene& S = *Scene;
  const TWindowServices::TMeshEditorMarkers Markers = Services_.MeshEditorMarkers();
  // The editor's helpers are no part of the lit scene the radiosity passes see.
  std::vector<std::pair<TGLBaseSceneObject*, bool>> Hidden;
  for (TGLBaseSceneObject* O : std::initializer_list<TGLBaseSceneObject*>{
           S.GLXYZGrid1, S.LightMarkerLines, S.DCLightCones, Markers.TriangleEdges, Markers.Points,
           S.WorkPointMarker, S.GridAxisLines}) {
    if (O == nullptr) continue;
    // The former state is remembered for each object, so one that was hidden before the bake stays
    // hidden after it.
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
    S.A4View->SetGridsVisible(Services_.GridVisibleChecked());
    // Copies the visibility of the main axis lines, so it must come after the loop above has
    // restored them.
    if (S.A4View->AxisLines != nullptr) S.A4View->AxisLines->Visible = S.GridAxisLines->Visible;
  }
  Services_.DrawViewportsNow();
  return true;
}

// Does nothing without the lightmap window, which the bake command takes by reference, or without
// display copies.
void TLightSchemesController::RunLightMapBake(TLightMapOptions& Options) {
  TDisplayCopies* Displays = Services_.DisplayCopies();
  if (FLMap1 == nullptr || Displays == nullptr) return;
  // Stays null when there is no scheme window or its index lies outside the list. Otherwise it
  // points into the live list in use, either the program's or the model's.
  TLightOptAs* Scheme = nullptr;
  if (FLightScheme != nullptr) {
    TLightOptAss& Schemes = FLightScheme->CurrentSchemes();
    const int32_t Index = FLightScheme->CurrentSchemeIndex();
    if (Index >= 0 && Index < static_cast<int32_t>(Schemes.size())) {
      Scheme = &Schemes[static_cast<size_t>(Index)];
    }
  }
  // The ray setting is handed over here, so ShowLightMapRays and HideLightMapRays affect the next
  // bake, not one already running.
  TLightSchemesBakeGather Gather(Services_, LightMapRays);
  BakeLightMapCommand(Services_.Runner(), Services_.Document(), Services_.Host(), *Displays,
                      Options, *FLMap1, Scheme, Gather);
}

void TLightSchemesController::ShowLightMapRays() {
  LightMapRays = true;
}

void TLightSchemesController::HideLightMapRays() {
  // The rays and the normals share the debug lines.
  Services_.HideNormalLines();
  LightMapRays = false;
}

// Without a window there is no new placement, and the stored one is kept. The pointer is cleared
// so that LightMaps1Click could build the window again.
void TLightSchemesController::FormDestroyLightMapWindow() {
  if (FLMap1 == nullptr) return;
  SaveFormPlacement(FLMap1, &Services_.Storage(), QStringLiteral("LightMapGenPanelLeft"),
                    QStringLiteral("LightMapGenPanelTop"), QString(), QString());
  delete FLMap1;
  FLMap1 = nullptr;
}

// Returns at once if the window was not made: the program's schemes were not loaded then, and the
// file must stay as it is. The window is deleted last, because everything stored here is read from
// it.
void TLightSchemesController::FormDestroyLightSchemes() {
  if (FLightScheme == nullptr) return;
  TFormStorage& Storage = Services_.Storage();
  try {
    // The folder has to exist before the file can be written into it.
    EnsureUserDataFolder();
    SaveLightSchemesFile(QFile::encodeName(LightSchemesProgramFile()).toStdString(),
                         FLightScheme->ProgramSchemes);
  } catch (const EStreamError&) {
    // The program's schemes stay as the file had them; closing goes on.
  }
  // CreateLightSchemeWindow looks for this name at the next start. With no row selected the name
  // stored earlier remains.
  if (QListWidgetItem* Item = FLightScheme->ListBox2->currentItem()) {
    Storage.SetValue(QStringLiteral("LightScheme1"), Item->text());
  }
  SaveFormPlacement(FLightScheme, &Storage, QStringLiteral("LightSchemePanelLeft"),
                    QStringLiteral("LightSchemePanelTop"), QStringLiteral("LightSchemePanelWidth"),
                    QString());
  Storage.WriteStoredBoolean(QStringLiteral("LightSchemePanelStayOnTop"),
                             FLightScheme->GetStayOnTop());
  delete FLightScheme;
  FLightScheme = nullptr;
}
