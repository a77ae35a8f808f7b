#pragma once

// The viewport recorder in the main window: the "Recorder" item, the three buttons' work (start
// or pause, stop, cancel), the frame capture of the frame clock, and the window's placement and
// folder kept in the settings. Also the picking-tree display of "soctr".

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "app/pick_tree_display.h"

class QMenu;
class QAction;
class TAviWriter;
class TRecorderForm1;
class TWindowServices;

class TRecorderController : public QObject {
  Q_OBJECT
 public:
  // Options1 gets the "Recorder" item (hidden until the recorder was opened once), View1 the
  // item that opens it.
  TRecorderController(TWindowServices& Services, QMenu* Options1, QMenu* View1);
  ~TRecorderController() override;

  QAction* Recorder1 = nullptr;
  TRecorderForm1* RecorderForm1 = nullptr;  // made at its first use
  std::unique_ptr<TAviWriter> AVIRecorder1;
  // The encoder last chosen for a recording, by its place in the list.
  int32_t AviCodecIndex = 0;
  QString AviFileName;
  void Recorder1Click();
  void StartAviRecord();
  void StopAviRecord();
  void CancelAviRecord();
  void EndAviRecord(bool Keep);
  // Adds a frame when one is due by the frame clock's NewTime.
  void AviMainUpdate(double NewTime, bool& Changed);
  // Saves the window's placement and folder and frees it, with the video file.
  void FormDestroyRecorder();

  // The current display's picking tree drawn as boxes ("soctr"); "hoctr" hides it.
  void ShowOctreeRenderer();
  void HideOctreeRenderer();
  // PixelScale: picture pixels per pixel of the view (more in a larger render of it).
  void OctreeRendererRender(float PixelScale);
  // The picking tree's boxes, made when shown and again only when the tree changes.
  TPickTreeDisplay OctreeDisplay;

 private:
  TWindowServices& Services_;
};
