#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/cadencer.h"

// The main window's clocks: the frame clock that drives the per-frame update, the
// deferred-update timer that services the dirty flags and switches the frame clock off when
// nothing changed for a while, and the status timer. The timers themselves are widgets' business;
// this class keeps their state and does their work, so it runs headless with a fake clock.

// Set by any editor instead of redrawing; cleared only by the deferred-update timer.
struct TDirtyFlags {
  bool NeedRebuildAll = false;
  bool NeedRebuildCurrent = false;
  bool NeedRebuildPassive = false;
  bool NeedRedrawPoints = false;
  bool NeedRedrawTriangles = false;
  bool NeedRepaintPointList = false;
  bool NeedRepaintTriangleList = false;
  bool NeedRepaintTexCoordList = false;
  bool NeedRedrawTexPoints = false;
  bool NeedRedrawTexTriangles = false;
  bool NeedUpdateMorphPoints = false;
  bool NeedUpdateMorphBone = false;
  bool NeedRebuildMorphActor = false;
};

// The flags in the order the timer serves them; Work[] of TMainLoop is indexed the same way.
enum TDirtyFlagIndex : int {
  dfRebuildAll,
  dfRebuildCurrent,
  dfRebuildPassive,
  dfRedrawPoints,
  dfRedrawTriangles,
  dfRepaintPointList,
  dfRepaintTriangleList,
  dfRepaintTexCoordList,
  dfRedrawTexPoints,
  dfRedrawTexTriangles,
  dfUpdateMorphPoints,
  dfUpdateMorphBone,
  dfRebuildMorphActor,
  DirtyFlagCount
};
extern const std::array<bool TDirtyFlags::*, DirtyFlagCount> DirtyFlagOrder;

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

class TMainLoop {
 public:
  static constexpr uint32_t ActivityWindowMs = 500;
  static constexpr uint32_t IdleTimerInterval = 10;
  // The status tick counter runs 0..11; the morph check takes the tick after 11 (every 12th).
  static constexpr int MorphCheckTicks = 11;

  TMainLoop();

  // Milliseconds of a monotonic 32-bit counter; replaceable for tests.
  std::function<uint32_t()> TickCount;

  TDirtyFlags Flags;
  // The work of each flag, by TDirtyFlagIndex; an empty entry only clears its flag.
  std::array<std::function<void()>, DirtyFlagCount> Work;
  // Told about an exception that a flag's work threw (the flag is cleared anyway).
  std::function<void(const std::string&)> OnError;
  // Asks every shown viewport for a new frame; called by a tick that served any flag.
  std::function<void()> RedrawViewports;

  TGLCadencer FrameClock;
  TTimerSwitch Timer1{false, 100};
  TTimerSwitch Timer2{true, 1000};
  uint32_t ActiveTimerInterval = 100;
  uint32_t LastActivityTick = 0;

  // The per-frame update (delta time, new time in seconds); returns true when something visible
  // changed.
  std::function<bool(double, double)> OnMainUpdate;
  // Runs the per-frame update; a change renews the activity and switches the frame clock on.
  void MainUpdate(double DeltaTime, double NewTime);
  // Marks a visible change now; the next deferred-update tick keeps the frame clock running.
  void RenewActivity() { LastActivityTick = TickCount(); }

  // The delayed drop-down menu: Popup empty stands for a menu that is not a popup menu, which
  // is dropped when due.
  void SetDelayedMenu(std::function<void()> Popup, uint32_t DueTick);
  void ClearDelayedMenu();
  bool DelayedMenuPending() const { return MenuPending_; }

  // The primitive box's dashes.
  std::function<bool()> IsPrimitiveBoxVisible;
  std::function<void(uint16_t)> SetDashPattern;
  int DashIndex() const { return DashIndex_; }

  // The deferred-update timer's tick: serves the set flags in order; when it served any, it
  // renews the activity, switches the frame clock on and asks the viewports to redraw.
  void Timer1Timer();

  // Status timer hooks: opening the file named on the command line (first tick with the window
  // visible); the morph-length check (true when a length had to be corrected); the model-against-
  // lists checks (an exception switches them off for good); the measured frame rate (the hook
  // restarts the measurement); status texts by panel; the beep.
  std::function<void()> OpenFirstArgument;
  std::function<bool()> CheckMorphLengths;
  std::function<void()> CheckListCounts;
  std::function<double()> FrameRate;
  std::function<void(int, const QString&)> ShowStatus;
  std::function<void()> Beep;
  void Timer2Timer(bool WindowVisible);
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
};

// "%.1f FPS" with "." as the decimal separator.
QString FpsText(double FramesPerSecond);
