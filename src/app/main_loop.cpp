/*
 * Turns change masks into view work and decides when frames run. Collect translates a mask into
 * request bits in Pending_, and Timer1Timer serves them in the order of DeferredOrder. The same
 * tick keeps the frame clock on while there was recent activity; after ActivityWindowMs without
 * any, it switches the clock off and runs the per-frame update itself. Timer2Timer does the slower
 * checks, and the camera helpers work off pending motion in portions.
 */
#include "app/main_loop.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "common/core_routines.h"
#include "engine/message_text.h"

namespace {

// True when Now has reached Due on the wrapping 32-bit counter.
bool TickReached(uint32_t Now, uint32_t Due) {
  // The unsigned difference read as signed survives the counter's wrap: Now 5 and Due 0xFFFFFFFB
  // differ by 10, so the time is reached. This holds for distances below 2^31 ms, about 24 days.
  return static_cast<int32_t>(Now - Due) >= 0;
}

// The rows each model-change bit needs.
struct TChangeRows {
  TChange Change;
  TChanges Rows;
};
constexpr TChanges PointRows = TChanges(TChange::RebuildCurrent) | TChange::RedrawPoints |
                               TChange::RedrawTriangles | TChange::RepaintPointList |
                               TChange::UpdateMorphPoints;
constexpr TChanges TriangleRows = TChanges(TChange::RebuildCurrent) | TChange::RedrawTriangles |
                                  TChange::RepaintTriangleList | TChange::RedrawTexTriangles;
constexpr TChanges TexturePointRows = TChanges(TChange::RebuildCurrent) |
                                      TChange::RepaintTexCoordList | TChange::RedrawTexPoints |
                                      TChange::RedrawTexTriangles;
constexpr TChanges SelectionRows = TChanges(TChange::RedrawPoints) | TChange::RedrawTriangles |
                                   TChange::RepaintPointList | TChange::RepaintTriangleList |
                                   TChange::RepaintTexCoordList | TChange::RedrawTexPoints |
                                   TChange::RedrawTexTriangles;
constexpr TChangeRows ChangeRows[] = {
    {TChange::Points, PointRows},
    {TChange::Triangles, TriangleRows},
    {TChange::TexturePoints, TexturePointRows},
    {TChange::FaceGroups, TriangleRows},
    // Another mesh list: every display, and whatever shows the current mesh.
    {TChange::Meshes, SelectionRows | TChange::RebuildAll},
    {TChange::Selection, SelectionRows},
    {TChange::Materials, TChange::RebuildAll},
    {TChange::Proxies, TChange::RebuildAll},
    {TChange::Skeleton,
     TChanges(TChange::RebuildAll) | TChange::UpdateMorphBone | TChange::SkelRebuild},
    {TChange::Animation,
     TChanges(TChange::RebuildAll) | TChange::UpdateMorphBone | TChange::SkelRebuild},
    {TChange::Morph, TChange::UpdateMorphPoints},
};

// Built from DeferredOrder, so a row added there is let through by DeferredRequests without a
// second list to maintain.
constexpr TChanges RequestBits = [] {
  TChanges Bits;
  for (TChange R : DeferredOrder) Bits |= R;
  return Bits;
}();

}  // namespace

TChanges DeferredRequests(TChanges Changes) {
  // Model-change bits must not get into Pending_: the tick never clears them, so RedrawDue_ would
  // be set again each time and the loop would never go idle.
  TChanges Rows = Changes & RequestBits;
  for (const TChangeRows& C : ChangeRows) {
    if (Changes.testFlag(C.Change)) Rows |= C.Rows;
  }
  return Rows;
}

void TTimerSwitch::SetEnabled(bool Value) {
  if (Value == Enabled_) return;
  Enabled_ = Value;
  if (OnChange) OnChange();
}

void TTimerSwitch::SetInterval(uint32_t Value) {
  // Timer1Timer sets the interval on every tick; without this return OnChange would fire each
  // time.
  if (Value == Interval_) return;
  Interval_ = Value;
  if (OnChange) OnChange();
}

uint16_t DashPattern(int Index) {
  // Masking keeps the shift in 0..15. At 0 the right shift is 16, which is defined because Base
  // has 32 bits. Index 12 gives 0xF00F.
  const unsigned Shift = static_cast<unsigned>(Index) & 15u;
  const uint32_t Base = 0x00FF;
  return static_cast<uint16_t>(((Base << Shift) | (Base >> (16 - Shift))) & 0xFFFF);
}

float LimitedMove(float Pending, double DeltaTime, float Factor) {
  const float Move = static_cast<float>(Pending * DeltaTime * Factor);
  // A pending 2 with 0.016 s and factor 10 moves 0.32; with 0.2 s the product would be 4, so the
  // whole 2 is taken.
  return std::fabs(Move) > std::fabs(Pending) ? Pending : Move;
}

bool TakeTurnStep(TCameraMotion& Motion, float StepX, float StepY, double DeltaTime, float Factor,
                  float& MoveX, float& MoveY) {
  MoveX = 0;
  MoveY = 0;
  Motion.PendingTurnX += StepX;
  Motion.PendingTurnY += StepY;
  // The drag step is already added, so small drags build up until they pass the threshold. One
  // axis above it moves both.
  if (!(std::fabs(Motion.PendingTurnX) > 0.01f || std::fabs(Motion.PendingTurnY) > 0.01f)) {
    return false;
  }
  MoveX = LimitedMove(Motion.PendingTurnX, DeltaTime, Factor);
  MoveY = LimitedMove(Motion.PendingTurnY, DeltaTime, Factor);
  Motion.PendingTurnX -= MoveX;
  Motion.PendingTurnY -= MoveY;
  return true;
}

bool TakeZoomStep(TCameraMotion& Motion, double DeltaTime, float Factor, float& ZoomFactor) {
  ZoomFactor = 1;
  if (!(std::fabs(Motion.PendingZoom) > 0.01f)) return false;
  const float Move = LimitedMove(Motion.PendingZoom, DeltaTime, Factor);
  // As a power, the factors of several frames multiply to the same total zoom: moves of 2 and 1
  // give 1.0609 x 1.03, the same as one move of 3.
  ZoomFactor = std::pow(1.03f, Move);
  Motion.PendingZoom -= Move;
  return true;
}

namespace {
// Its defaults answer until SetWindow is called, so Window_ is never null.
TLoopWindow NoWindow;
}  // namespace

TMainLoop::TMainLoop() : Window_(&NoWindow) {}

void TMainLoop::UseTimeSource(const TTimeSource& Time) {
  Time_ = &Time;
  FrameClock.UseTimeSource(Time);
}

void TMainLoop::ServeRow(TChange Row) {
  // Cleared before the work: a request the work makes for its own row waits a tick.
  Pending_ &= ~TChanges(Row);
  // The whole rebuild covers the current and the passive one asked for before it.
  if (Row == TChange::RebuildAll)
    Pending_ &= ~(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
  // Caught per row, so one failing row does not keep the others from being served. Its bit is
  // already cleared, so it is not retried.
  try {
    Window_->ServeRequest(Row);
  } catch (const std::exception& E) {
    Window_->ReportError(ExceptionText(E));
  } catch (...) {
    Window_->ReportError("Unknown error");
  }
}

void TMainLoop::ServeNow(TChange Row) {
  if (Pending_.testFlag(Row)) ServeRow(Row);
}

void TMainLoop::Collect(TChanges Changes) {
  // An empty mask must not set RedrawDue_, which would renew the activity and keep the frame clock
  // running.
  if (!Changes) return;
  Pending_ |= DeferredRequests(Changes);
  RedrawDue_ = true;
}

void TMainLoop::MainUpdate(double DeltaTime, double NewTime) {
  const bool Changed = Window_->MainUpdate(DeltaTime, NewTime);
  if (Changed) {
    LastActivityTick = TickCount();
    FrameClock.SetEnabled(true);
  }
}

void TMainLoop::SetDelayedMenu(std::function<void()> Popup, uint32_t DueTick) {
  MenuPending_ = true;
  MenuDue_ = DueTick;
  MenuPopup_ = std::move(Popup);
}

void TMainLoop::ClearDelayedMenu() {
  MenuPending_ = false;
  MenuPopup_ = nullptr;
}

void TMainLoop::Timer1Timer() {
  Timer1.SetEnabled(false);
  // Whatever the work does, the timer runs again afterwards.
  struct TReenable {
    TTimerSwitch& Timer;
    ~TReenable() { Timer.SetEnabled(true); }
  } Reenable{Timer1};

  uint32_t Now = TickCount();
  if (MenuPending_ && TickReached(Now, MenuDue_)) {
    // Taken out and cleared before the call, so a menu delayed anew from within Popup is not wiped
    // out.
    std::function<void()> Popup = std::move(MenuPopup_);
    ClearDelayedMenu();
    if (Popup) Popup();
  }

  if (Window_->PrimitiveBoxVisible() && (DashNextTick_ == 0 || TickReached(Now, DashNextTick_))) {
    DashIndex_ = (DashIndex_ + 1) & 15;
    Window_->SetDashPattern(DashPattern(DashIndex_));
    DashNextTick_ = Now + 100;
    // Zero means that no step is scheduled, so a sum that wraps to 0 is moved to 1.
    if (DashNextTick_ == 0) DashNextTick_ = 1;
  }

  Window_->CollectChanges();
  const bool Served = RedrawDue_;
  RedrawDue_ = false;
  for (const TChange Row : DeferredOrder) {
    if (!Pending_.testFlag(Row)) continue;
    ServeRow(Row);
    // Fetching marks after each row lets this pass still reach a later row that the work asked
    // for.
    Window_->CollectChanges();
  }
  // Served work changed what the viewports show (display copies, lines, markers, or the model
  // under them), so they are drawn anew in the next frame whatever the mouse does, and the
  // activity is renewed so that the frames keep coming for the activity window. What the work
  // asked for meanwhile is served by the next tick.
  RedrawDue_ = Pending_ != TChanges();
  if (Served) {
    LastActivityTick = TickCount();
    FrameClock.SetEnabled(true);
    Window_->RedrawViewports();
  }

  // Read again because the work above may have taken long.
  Now = TickCount();
  if (Now - LastActivityTick < ActivityWindowMs) {
    FrameClock.SetEnabled(true);
    Timer1.SetInterval(ActiveTimerInterval);
  } else {
    // Must come before MainUpdate, which switches the clock back on when something changed; the
    // other order would undo that.
    FrameClock.SetEnabled(false);
    MainUpdate(IdleTimerInterval / 1000.0, Now / 1000.0);
    Timer1.SetInterval(IdleTimerInterval);
  }
}

void TMainLoop::OpenFirstArgumentOnce(bool WindowVisible) {
  if (FirstTick_ && WindowVisible) {
    // Cleared first, so a call arriving during the open does not open the file again.
    FirstTick_ = false;
    Window_->OpenFirstArgument();
  }
}

void TMainLoop::Timer2Timer(bool WindowVisible) {
  OpenFirstArgumentOnce(WindowVisible);

  // Eleven ticks count up to 11 and the twelfth resets and checks.
  if (StatusTicks_ <= MorphCheckTicks - 1) {
    ++StatusTicks_;
  } else {
    StatusTicks_ = 0;
    if (Window_->CheckMorphLengths()) {
      Window_->Beep();
      Window_->ShowStatus(3, QStringLiteral("Error in Morph length was corrected."));
    }
  }

  if (!ChecksLatched_) {
    try {
      Window_->CheckListCounts();
    } catch (...) {
      ChecksLatched_ = true;
    }
  }

  Window_->ShowStatus(0, FpsText(Window_->FrameRate()));
}

void TMainLoop::ApplicationActivate() {
  FrameClock.SetEnabled(true);
  Timer1.SetEnabled(true);
  Timer2.SetEnabled(true);
}

void TMainLoop::ApplicationDeactivate(bool BakingLightmap) {
  if (BakingLightmap) return;
  FrameClock.SetEnabled(false);
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  Window_->ShowStatus(0, QStringLiteral("0 FPS"));
}

// Records all three states but switches nothing off; the destructor puts back only the clocks
// chosen in Clocks.
TKeptClocks::TKeptClocks(TMainLoop& Loop, uint8_t Clocks)
    : FLoop(Loop),
      FClocks(Clocks),
      FFrameClock(Loop.FrameClock.Enabled()),
      FTimer1(Loop.Timer1.Enabled()),
      FTimer2(Loop.Timer2.Enabled()) {}

TKeptClocks::~TKeptClocks() {
  if ((FClocks & FrameClock) != 0) FLoop.FrameClock.SetEnabled(FFrameClock);
  if ((FClocks & Timer1) != 0) FLoop.Timer1.SetEnabled(FTimer1);
  if ((FClocks & Timer2) != 0) FLoop.Timer2.SetEnabled(FTimer2);
}

void TMainLoop::StopAll() {
  FrameClock.SetEnabled(false);
  Timer2.SetEnabled(false);
  Timer1.SetEnabled(false);
}

TListCountCheck CompareModelWithLists(const TMeshAs& Meshes, int32_t MeshCur, int32_t FaceCur,
                                      int32_t TextureCur, const TListCounts& Lists) {
  TListCountCheck Check;
  if (MeshCur < 0 || static_cast<size_t>(MeshCur) >= Meshes.size()) return Check;
  const TMeshA& Mesh = Meshes[static_cast<size_t>(MeshCur)];
  if (Mesh.MeshType != mtMesh) return Check;
  if (Lists.GroupGranted && static_cast<int64_t>(Mesh.Points.size()) != Lists.MarkerCount)
    ++Check.Beeps;
  if (!Lists.MeshGranted || FaceCur < 0 || static_cast<size_t>(FaceCur) >= Mesh.FaceG.size() ||
      TextureCur != 0)
    return Check;
  const int64_t Triangles =
      static_cast<int64_t>(Mesh.FaceG[static_cast<size_t>(FaceCur)].FgTrig.size());
  if (Triangles == Lists.TriangleRows) return Check;
  // 4 triangles against 5 rows beep; 0 against 5 set EmptyTriangleList instead. With the marker
  // check, Beeps can reach 2.
  if (Triangles != 0 || Lists.TriangleRows == 0)
    ++Check.Beeps;
  else
    Check.EmptyTriangleList = true;
  return Check;
}

QString FpsText(double FramesPerSecond) {
  char Buffer[64];
  if (!std::isfinite(FramesPerSecond)) FramesPerSecond = 0;
  // to_chars ignores the locale, so the point stays: 59.96 gives "60.0 FPS". A number too long for
  // the buffer shows as 0.0.
  const auto [Ptr, Ec] =
      std::to_chars(Buffer, Buffer + sizeof(Buffer), FramesPerSecond, std::chars_format::fixed, 1);
  const QString Number =
      Ec == std::errc() ? QString::fromLatin1(Buffer, Ptr - Buffer) : QStringLiteral("0.0");
  return Number + QStringLiteral(" FPS");
}
