#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/cadencer.h"
#include "engine/time_source.h"
#include "model/change_mask.h"
#include "model/model_records.h"

// The main window's clocks: the frame clock that drives the per-frame update, the
// deferred-update timer that turns the documents' change masks into view work and switches the
// frame clock off when nothing changed for a while, and the status timer. The timers themselves
// are widgets' business; this class keeps their state and does their work, so it runs headless
// with a fake clock.

// The rows of the deferred-update table, in the order the tick serves them: the request bits of
// the change mask. A model-change bit stands for the rows it needs (DeferredRequests).
inline constexpr std::array<TChange, 14> DeferredOrder = {
    TChange::RebuildAll,          TChange::RebuildCurrent,      TChange::RebuildPassive,
    TChange::RedrawPoints,        TChange::RedrawTriangles,     TChange::RepaintPointList,
    TChange::RepaintTriangleList, TChange::RepaintTexCoordList, TChange::RedrawTexPoints,
    TChange::RedrawTexTriangles,  TChange::UpdateMorphPoints,   TChange::UpdateMorphBone,
    TChange::RebuildMorphActor,   TChange::SkelRebuild};

// The request bits a change mask asks the views for: its own request bits and the rows its
// model-change bits need (points: the current mesh's display, markers and lists; meshes:
// everything; selection: the markers, lines and lists; ...). Display and work-point changes ask
// for no row; they are only redrawn.
TChanges DeferredRequests(TChanges Changes);

// The state of a message timer; OnChange lets the widget side start, stop or re-time the real one.
class TTimerSwitch {
 public:
  TTimerSwitch(bool Enabled, uint32_t Interval) : Enabled_(Enabled), Interval_(Interval) {}
  std::function<void()> OnChange;
  bool Enabled() const { return Enabled_; }
  uint32_t Interval() const { return Interval_; }
  void SetEnabled(bool Value);
  void SetInterval(uint32_t Value);

 private:
  bool Enabled_;
  uint32_t Interval_;
};

class TMainLoop;

// The on/off states of some of a loop's clocks, put back when the scope ends however it ends:
// an open that switches clocks off while it runs.
class TKeptClocks {
 public:
  enum TClock : uint8_t { FrameClock = 1, Timer1 = 2, Timer2 = 4, All = 7 };
  TKeptClocks(TMainLoop& Loop, uint8_t Clocks);
  ~TKeptClocks();
  TKeptClocks(const TKeptClocks&) = delete;
  TKeptClocks& operator=(const TKeptClocks&) = delete;

 private:
  TMainLoop& FLoop;
  uint8_t FClocks;
  bool FFrameClock, FTimer1, FTimer2;
};

// The line-stipple pattern of the primitive box's dashes: 0x00FF rotated left by Index (0..15).
uint16_t DashPattern(int Index);

// Smoothed camera motion: pending turns and zoom are worked off over several frames.
struct TCameraMotion {
  float PendingTurnX = 0;
  float PendingTurnY = 0;
  float PendingZoom = 0;
  int32_t LastMouseX = 0;
  int32_t LastMouseY = 0;
  bool OrbitArmed = false;
};

// Pending × delta time × factor, but never more than the pending amount (no overshoot).
float LimitedMove(float Pending, double DeltaTime, float Factor);

// Adds the drag step to the pending turn and takes this frame's move out of it; false (nothing
// taken, the turn stays pending) while neither pending value exceeds 0.01.
bool TakeTurnStep(TCameraMotion& Motion, float StepX, float StepY, double DeltaTime, float Factor,
                  float& MoveX, float& MoveY);

// Takes this frame's zoom out of the pending zoom; ZoomFactor = 1.03 ^ move. False (nothing taken)
// while the pending zoom does not exceed 0.01.
bool TakeZoomStep(TCameraMotion& Motion, double DeltaTime, float Factor, float& ZoomFactor);

// What the status tick finds when it holds the current mesh against its lists: how often to
// beep, and whether the triangles list shows rows of a face group that has none (its count is
// then set to 0). The current face group is compared only while the first texture layer is the
// edited one, as the list then shows the group's triangles; a proxy mesh's lists show no rows,
// so it is not compared.
struct TListCountCheck {
  int32_t Beeps = 0;
  bool EmptyTriangleList = false;
};
struct TListCounts {
  bool MeshGranted = false;   // the editing guard grants a current mesh
  bool GroupGranted = false;  // ... and a current face group
  int32_t MarkerCount = 0;    // positions of the point markers
  int32_t TriangleRows = 0;   // rows of the triangles list
};
TListCountCheck CompareModelWithLists(const TMeshAs& Meshes, int32_t MeshCur, int32_t FaceCur,
                                      int32_t TextureCur, const TListCounts& Lists);

// What the clocks ask of the window. Every method has a "nothing there" default, so that the
// loop runs headless.
class TLoopWindow {
 public:
  virtual ~TLoopWindow() = default;
  // The per-frame update (delta time, new time in seconds); true when something visible
  // changed.
  virtual bool MainUpdate(double /*DeltaTime*/, double /*NewTime*/) { return false; }
  // Hands the document's change marks not handed on yet to TMainLoop::Collect.
  virtual void CollectChanges() {}
  // The work of one row of the deferred-update table (a request bit of DeferredOrder); a row
  // without work is only cleared.
  virtual void ServeRequest(TChange /*Request*/) {}
  // Asks every shown viewport for a new frame.
  virtual void RedrawViewports() {}
  // An exception that a deferred update threw.
  virtual void ReportError(const std::string& /*Text*/) {}
  // The primitive box is shown; its lines take the dash pattern.
  virtual bool PrimitiveBoxVisible() { return false; }
  virtual void SetDashPattern(uint16_t /*Pattern*/) {}
  // Opens the file named on the command line.
  virtual void OpenFirstArgument() {}
  // Checks the morph lengths against the meshes; true when a length had to be corrected.
  virtual bool CheckMorphLengths() { return false; }
  // Checks the model against its lists (beeps on a difference); may throw.
  virtual void CheckListCounts() {}
  // The frame rate measured since the last call, which restarts the measurement.
  virtual double FrameRate() { return 0; }
  // Status bar panel 0..3.
  virtual void ShowStatus(int /*Panel*/, const QString& /*Text*/) {}
  virtual void Beep() {}
};

class TMainLoop {
 public:
  static constexpr uint32_t ActivityWindowMs = 500;
  static constexpr uint32_t IdleTimerInterval = 10;
  // The status tick counter runs 0..11; the morph check takes the tick after 11 (every 12th).
  static constexpr int MorphCheckTicks = 11;

  TMainLoop();
  // The window the clocks work for; none (every question answered "nothing there") until set.
  void SetWindow(TLoopWindow& Window) { Window_ = &Window; }

  // The clock the loop and its frame clock read (the system's unless set); Time must outlive the
  // loop's use of it.
  void UseTimeSource(const TTimeSource& Time);
  // Milliseconds of the loop's monotonic 32-bit counter.
  uint32_t TickCount() const { return Time_->TickCount(); }

  // A change mask of the document (its Changed signal): the next deferred-update tick serves
  // the rows it asks for and redraws the viewports, whatever the mask holds.
  void Collect(TChanges Changes);
  // Serves a waiting row now, for a caller that needs its work done before it returns; the
  // next tick finds nothing left of it.
  void ServeNow(TChange Row);
  // The request bits waiting for the next tick.
  TChanges Pending() const { return Pending_; }

  TGLCadencer FrameClock;
  TTimerSwitch Timer1{false, 100};
  TTimerSwitch Timer2{true, 1000};
  uint32_t ActiveTimerInterval = 100;
  uint32_t LastActivityTick = 0;

  // Runs the window's per-frame update; a change renews the activity and switches the frame clock
  // on.
  void MainUpdate(double DeltaTime, double NewTime);
  // Marks a visible change now; the next deferred-update tick keeps the frame clock running.
  void RenewActivity() { LastActivityTick = TickCount(); }

  // The delayed drop-down menu: Popup empty stands for a menu that is not a popup menu, which
  // is dropped when due.
  void SetDelayedMenu(std::function<void()> Popup, uint32_t DueTick);
  void ClearDelayedMenu();
  bool DelayedMenuPending() const { return MenuPending_; }

  // The primitive box's dashes.
  int DashIndex() const { return DashIndex_; }

  // The deferred-update timer's tick: takes the window's change marks, serves the collected
  // rows in table order (a row asked for by the work of an earlier row is served in the same
  // tick, one asked for by its own or a later row's work in the next); when it served a mask,
  // it renews the activity, switches the frame clock on and asks the viewports to redraw.
  void Timer1Timer();

  // The status timer's tick: opens the file named on the command line (first tick with the
  // window visible), checks the morph lengths every twelfth tick, the model against its lists
  // (an exception switches these checks off for good) and shows the frame rate.
  void Timer2Timer(bool WindowVisible);
  // The status tick's first step alone: opens the file named on the command line once, the
  // first time the window is visible. A window that calls it as soon as it is on screen need
  // not wait for the status tick.
  void OpenFirstArgumentOnce(bool WindowVisible);
  bool ChecksLatched() const { return ChecksLatched_; }

  // Application activation and deactivation; a lightmap being baked keeps the clocks running.
  void ApplicationActivate();
  void ApplicationDeactivate(bool BakingLightmap);

  // Stops every clock (shut-down).
  void StopAll();

 private:
  bool MenuPending_ = false;
  uint32_t MenuDue_ = 0;
  std::function<void()> MenuPopup_;
  int DashIndex_ = 0;
  uint32_t DashNextTick_ = 0;
  bool FirstTick_ = true;
  int StatusTicks_ = 0;
  bool ChecksLatched_ = false;
  void ServeRow(TChange Row);
  TChanges Pending_;
  bool RedrawDue_ = false;
  TLoopWindow* Window_;
  const TTimeSource* Time_ = &SystemTime();
};

// "%.1f FPS" with "." as the decimal separator.
QString FpsText(double FramesPerSecond);
