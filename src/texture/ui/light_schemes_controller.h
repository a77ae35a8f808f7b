#pragma once

// The light-scheme window and the lightmap generator in the main window: their commands, the
// scene lit by the scheme in use, "light.dat" in the user's folder, the window places, the
// lightmap run with the editor's helper objects hidden, and the lightmap-ray words.

#include <QObject>
#include <cstdint>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class TFLightScheme;
class TFLMap1;
class TWindowServices;
struct TLightMapOptions;

class TLightSchemesController : public QObject {
  Q_OBJECT
 public:
  // Lightschemes1 (Edit menu) and ToolButton10 (may be null) open the scheme window; Edit1 gets
  // "LightMap generator" right after Lightschemes1, the tool bar its button.
  TLightSchemesController(TWindowServices& Services, QMenu* Edit1, QAction* Lightschemes1,
                          QAction* ToolButton10, QToolBar* ToolBar);
  ~TLightSchemesController() override;

  TFLightScheme* FLightScheme = nullptr;  // made at the first show
  TFLMap1* FLMap1 = nullptr;              // made at its first use
  QAction* LightMaps1 = nullptr;          // "LightMap generator"
  // Shadow rays of the lightmap run drawn as debug lines ("slmray", "hlmray").
  bool LightMapRays = false;
  void CreateLightSchemeWindow();
  void Lightschemes1Click();
  void LightMaps1Click();
  // The generator's "Start": the run with the editor's helper objects hidden; always true.
  bool CalcLMClick(TLightMapOptions* Options);
  // The scene takes the scheme in use.
  void LigthOptionsChanged();
  void ShowLightMapRays();
  void HideLightMapRays();
  // The "File" page shows the document's schemes (after New, an open or an undo).
  void LightSchemesDocumentChanged();
  // A dragged light's position shows in the window's light editor.
  void LightConeDragged(int32_t Cone);
  void FormDestroyLightMapWindow();
  void FormDestroyLightSchemes();

 private:
  void RunLightMapBake(TLightMapOptions& Options);
  // The window changed the model's schemes (its "File" page), which the model file keeps and
  // the history does not: the model is marked changed.
  void NoteFileSchemesChange();
  TWindowServices& Services_;
  // The model's schemes as the model file writes them, when last seen.
  std::vector<uint8_t> FFileSchemesSeen;
};
