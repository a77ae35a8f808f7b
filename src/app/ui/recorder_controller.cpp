/*
 * Takes the viewport recorder from its menu items to the finished video file, and draws the
 * picking tree as boxes over the scene. Opening the recorder makes its window once and connects
 * the three buttons. A start opens the writer and sets the window's state to recording;
 * AviMainUpdate then adds a snapshot whenever that state finds one due, until EndAviRecord closes
 * or aborts the file. FormDestroyRecorder has to run while the settings can still take values. The
 * box display stands apart: showing it sets a render callback, and hiding it drops the boxes.
 */
#include "app/ui/recorder_controller.h"

#include <GL/gl.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

#include "app/avi_recorder.h"
#include "app/data_paths.h"
#include "app/main_loop.h"
#include "app/ui/main_scene.h"
#include "app/ui/recorder_form.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/window_services.h"
#include "common/form_storage_helpers.h"
#include "common/model_text.h"
#include "common/ui/form_placement.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/viewport_picking.h"
#include "model/editor_host.h"

TRecorderController::TRecorderController(TWindowServices& Services, QMenu* Options1, QMenu* View1)
    : Services_(Services) {
  Recorder1 = Options1->addAction(QStringLiteral("Recorder"));
  Recorder1->setObjectName(QStringLiteral("Recorder1"));
  Recorder1->setVisible(false);
  connect(Recorder1, &QAction::triggered, this, [this] { Recorder1Click(); });
  // The Options item stays hidden until the recorder was opened once from the View menu.
  QAction* Show = View1->addAction(QStringLiteral("Recorder ..."));
  Show->setObjectName(QStringLiteral("ShowRecorder1"));
  connect(Show, &QAction::triggered, this, [this] {
    Recorder1->setVisible(true);
    Recorder1Click();
  });
}

TRecorderController::~TRecorderController() = default;

// Both menu items end here. The window is made at the first call and only shown and raised after
// that, so its folder, state and connections last until FormDestroyRecorder.
void TRecorderController::Recorder1Click() {
  if (RecorderForm1 == nullptr) {
    TFormStorage& Storage = Services_.Storage();
    RecorderForm1 = new TRecorderForm1(Services_.Window());
    RecorderForm1->SetUpRecorder(
        RecorderFolder(Storage.StoredValue(QStringLiteral("RecorderFolder")), UserDataFolder()));
    connect(RecorderForm1, &TRecorderForm1::StartRequested, this, [this] { StartAviRecord(); });
    connect(RecorderForm1, &TRecorderForm1::StopRequested, this, [this] { StopAviRecord(); });
    connect(RecorderForm1, &TRecorderForm1::CancelRequested, this, [this] { CancelAviRecord(); });
    RecorderForm1->State.FramesPerSecond = 25;
    RestoreFormPlacement(RecorderForm1, &Storage, QStringLiteral("RecorderPanelLeft"),
                         QStringLiteral("RecorderPanelTop"), QString(), QString(), 50, 50);
  }
  RecorderForm1->show();
  RecorderForm1->raise();
}

// One button starts, pauses and resumes. With a recording running only Paused flips and the open
// file stays as it is. Otherwise every return before the end leaves Recording false, so the next
// click tries a full start again.
void TRecorderController::StartAviRecord() {
  if (RecorderForm1 == nullptr) return;
  TRecorderForm1& R = *RecorderForm1;
  TRecorderState& S = R.State;
  if (S.Recording) {
    // Record toggles the pause while recording; the button names what it does next.
    if (S.Paused) {
      R.BitBtn1->setText(QStringLiteral("Pause"));
      S.Paused = false;
    } else {
      R.BitBtn1->setText(QStringLiteral("Record"));
      S.Paused = true;
    }
    return;
  }
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr || Scene->Viewer == nullptr) return;
  const int32_t Rate = S.PrepareStart();
  const std::vector<TAviCodec> Codecs = AviVideoCodecs();
  if (Codecs.empty()) return;
  QString Codec = DefaultAviCodec();
  if (R.CheckBox4->isChecked()) {
    std::string Items;
    for (const TAviCodec& C : Codecs) Items += ToModel(C.Description) + "\n";
    // The remembered place may not fit the present list: with 3 codecs a stored 5 falls back to 0,
    // while a stored 2 stays.
    int32_t Index = AviCodecIndex >= 0 && AviCodecIndex < static_cast<int32_t>(Codecs.size())
                        ? AviCodecIndex
                        : 0;
    // A cancelled question or an index outside the list ends the start before a file is opened.
    // Only a valid answer is remembered for the next question.
    if (!Services_.Host().InputQueryComboIndex("Video compression", "Compressor:", Items, Index) ||
        Index < 0 || Index >= static_cast<int32_t>(Codecs.size()))
      return;
    AviCodecIndex = Index;
    Codec = Codecs[static_cast<size_t>(Index)].Name;
  }
  // A folder that went away since it was chosen gives way to the user's folder.
  EnsureUserDataFolder();
  R.SetUpRecorder(RecorderFolder(R.Folder(), UserDataFolder()));
  const QString FileName = RecorderFileName(R.Folder());
  // The writer is made at the first recording and reused by later ones until FormDestroyRecorder
  // frees it.
  if (!AVIRecorder1) AVIRecorder1 = MakeAviFileWriter();
  const TGLSceneViewer& V = *Scene->Viewer;
  // The size is given in device pixels: a view of 800 x 600 at a ratio of 2 opens a video of 1600
  // x 1200.
  if (!AVIRecorder1->Open(FileName, V.width() * V.devicePixelRatio(),
                          V.height() * V.devicePixelRatio(), Rate, Codec)) {
    // The window stays idle; why is told in the run log.
    Services_.Host().AddToLog("Recorder: " + QFile::encodeName(FileName).toStdString() + ": " +
                              AVIRecorder1->LastError().toStdString());
    return;
  }
  // Name, button and state change only once the file is open, so EndAviRecord reports the name of
  // the file that was written to.
  AviFileName = FileName;
  R.BitBtn1->setText(QStringLiteral("Pause"));
  R.SetRecordingState(true);
  S.Recording = true;
  S.Paused = false;
  R.ShowStatus(S.StatusText());
}

void TRecorderController::StopAviRecord() {
  EndAviRecord(true);
}

void TRecorderController::CancelAviRecord() {
  EndAviRecord(false);
}

// Stop keeps the file, Cancel drops it.
void TRecorderController::EndAviRecord(bool Keep) {
  if (RecorderForm1 == nullptr) return;
  TRecorderForm1& R = *RecorderForm1;
  // The window goes back to idle before the writer is looked at, so its buttons are right even
  // when no writer was ever made.
  R.State.Recording = false;
  R.State.Paused = false;
  R.BitBtn1->setText(QStringLiteral("Record"));
  R.SetRecordingState(false);
  if (!AVIRecorder1) return;
  if (Keep) {
    AVIRecorder1->Close();
    R.ShowStatus(QStringLiteral("File '") + QFileInfo(AviFileName).fileName() +
                 QStringLiteral("' saved."));
  } else {
    AVIRecorder1->Abort();
    R.ShowStatus(QStringLiteral("File not saved."));
  }
}

// Does nothing until a start has opened the writer. FrameTaken is told the time only after a frame
// was added, so a tick without a viewer does not count as a frame.
void TRecorderController::AviMainUpdate(double NewTime, bool& Changed) {
  if (RecorderForm1 == nullptr || !AVIRecorder1 || !AVIRecorder1->IsOpen()) return;
  TRecorderState& S = RecorderForm1->State;
  if (!S.FrameDue(NewTime)) return;
  TMainScene* Scene = Services_.Scene();
  // The viewer is looked up for each frame, so the video follows a change of the active viewport.
  // The scene's own viewer serves when there is no active one.
  TGLSceneViewer* Source = Scene && Scene->A4View ? Scene->A4View->ActiveViewer() : nullptr;
  if (Source == nullptr && Scene) Source = Scene->Viewer;
  if (Source == nullptr) return;
  AVIRecorder1->AddFrame(Source->Snapshot());
  S.FrameTaken(NewTime);
  RecorderForm1->ShowStatus(S.StatusText());
  // Only ever set to true here, so a change the caller noted earlier is kept.
  Changed = true;
}

// The placement and folder are read from the window, so they are stored before it is deleted. The
// pointer is cleared at the end, which makes a second call, or a late AviMainUpdate, return at
// once.
void TRecorderController::FormDestroyRecorder() {
  if (RecorderForm1 == nullptr) return;
  TFormStorage& Storage = Services_.Storage();
  SaveFormPlacement(RecorderForm1, &Storage, QStringLiteral("RecorderPanelLeft"),
                    QStringLiteral("RecorderPanelTop"), QString(), QString());
  Storage.SetValue(QStringLiteral("RecorderFolder"), RecorderForm1->Folder());
  // A recording still running at shut-down is finished, not lost.
  if (AVIRecorder1 && AVIRecorder1->IsOpen()) AVIRecorder1->Close();
  AVIRecorder1.reset();
  delete RecorderForm1;
  RecorderForm1 = nullptr;
}

void TRecorderController::ShowOctreeRenderer() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr || !Scene->OctreeRenderer) return;
  TGLDirectOpenGL& R = *Scene->OctreeRenderer;
  // Set once and kept through later hides and shows. The callback holds this controller, which
  // must therefore outlive its use.
  if (!R.OnRender)
    R.OnRender = [this](TGLDirectOpenGL&, TGLRenderContextInfo& Rci) {
      OctreeRendererRender(Rci.PixelScale);
    };
  R.Visible = true;
  // The boxes are made here, once; a draw makes them again only for another tree.
  if (const TRayCastMesh* Tree = Services_.CurrentPickTree()) OctreeDisplay.Lines(*Tree);
  Scene->Viewer->update();
  Services_.Loop().RenewActivity();
}

void TRecorderController::HideOctreeRenderer() {
  TMainScene* Scene = Services_.Scene();
  if (Scene && Scene->OctreeRenderer) Scene->OctreeRenderer->Visible = false;
  // The callback stays in place; the boxes are dropped and made again at the next show.
  OctreeDisplay.Clear();
  if (Scene) Scene->Viewer->update();
  Services_.Loop().RenewActivity();
}

void TRecorderController::OctreeRendererRender(float PixelScale) {
  const TRayCastMesh* Tree = Services_.CurrentPickTree();
  if (Tree == nullptr || Tree->NodeCount() == 0) return;
  const std::vector<TPickTreeLines>& Sets = OctreeDisplay.Lines(*Tree);
  // The tree is in the display's own space.
  const TGLBaseSceneObject* Display = Services_.CurrentDisplayObject();
  // The state changed below is saved here and restored in reverse order at the end. Without that
  // the line width, colour and switched-off lighting would carry over into whatever is drawn next.
  glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (Display != nullptr) {
    const TMatrix M = Display->AbsoluteMatrix();
    glMultMatrixf(&M[0][0]);
  }
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  for (const TPickTreeLines& L : Sets) {
    // The width counts view pixels, so a larger render needs thicker lines to look the same: a
    // width of 1.5 at a PixelScale of 2 is drawn 3 pixels wide.
    glLineWidth(L.Width * PixelScale);
    glColor3f(L.Color[0], L.Color[1], L.Color[2]);
    // A stride of 0 means tightly packed points of three floats. GL_LINES takes them in pairs, so
    // the 12 edges of a box need 24 points.
    glVertexPointer(3, GL_FLOAT, 0, L.Points.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(L.Points.size()));
  }
  glPopClientAttrib();
  glPopMatrix();
  glPopAttrib();
}
