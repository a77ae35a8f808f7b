// The view settings' rules without widgets: wheel stepping of the calculator edits, the hover
// menus' events, the focal length's bound and the colour conversion of the display settings.
#include "app/view_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/shell_settings.h"

namespace {

TEST(CalcEditWheel, NotchesWithinFiftyMillisecondsChangeOnce) {
  struct TNotch {
    uint32_t Time;
    int32_t Delta;
    TShiftState Shift;
    std::optional<double> Expected;
  };
  // One sequence through one throttle: the first notch always counts.
  const std::vector<TNotch> Notches{
      {1000, 120, 0, 1.0},         // plain: 1
      {1030, 120, 0, {}},          // 30 ms later: dropped
      {1049, 120, 0, {}},          // still within 50 ms of the accepted one
      {1050, -120, 0, -1.0},       // 50 ms: counts, downwards
      {1200, 120, ssShift, 10.0},  // Shift: 10
      {1300, -120, ssCtrl, -0.1}, {1400, 120, ssAlt, 0.001}, {1500, 120, ssShift | ssAlt, 100.0},
      {1600, 0, 0, {}},  // no direction: nothing, and the delay is not restarted
      {1601, 120, 0, 1.0},
  };
  TWheelThrottle Throttle;
  for (const TNotch& N : Notches) {
    const std::optional<double> D = CalcEditWheelDelta(Throttle, N.Time, N.Delta, N.Shift);
    ASSERT_EQ(D.has_value(), N.Expected.has_value()) << "at " << N.Time;
    if (D) {
      EXPECT_NEAR(*D, *N.Expected, 1e-6) << "at " << N.Time;
    }
  }
}

TEST(HoverMenu, EventsThatDropThePendingMenu) {
  struct TCase {
    THoverEvent Event;
    bool Left;
    bool Forgets;
  };
  const TCase Cases[] = {
      {THoverEvent::Move, true, false},   {THoverEvent::Press, true, true},
      {THoverEvent::Press, false, false}, {THoverEvent::Release, false, true},
      {THoverEvent::Leave, false, true},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(HoverEventForgetsMenu(C.Event, C.Left), C.Forgets) << static_cast<int>(C.Event);
  EXPECT_EQ(HoverMenuDelay, 250u);
}

TEST(FocalLength, OnlyPositiveFiniteValues) {
  const float Inf = std::numeric_limits<float>::infinity();
  const struct {
    float Value;
    bool Valid;
  } Cases[] = {{50, true},   {0.001f, true},         {0, false},   {-0.0f, false},
               {-50, false}, {std::nanf(""), false}, {Inf, false}, {1000000, true}};
  for (const auto& C : Cases) EXPECT_EQ(FocalLengthValid(C.Value), C.Valid) << C.Value;
}

TEST(DisplayColours, WindowsColourAndRgbaRoundTrip) {
  // The settings' defaults and corner cases; red is the low byte.
  const struct {
    int32_t Windows;
    TVector Rgba;
  } Cases[] = {
      {255, {1, 0, 0, 1}},      {16777215, {1, 1, 1, 1}},
      {16711680, {0, 0, 1, 1}}, {16768460, {204 / 255.0f, 221 / 255.0f, 1, 1}},
      {0, {0, 0, 0, 1}},        {0x00804020, {0x20 / 255.0f, 0x40 / 255.0f, 0x80 / 255.0f, 1}},
  };
  for (const auto& C : Cases) {
    const TVector V = ColorFromWindows(C.Windows);
    for (int I = 0; I < 4; ++I) EXPECT_NEAR(V[I], C.Rgba[I], 1e-6) << C.Windows << " " << I;
    EXPECT_EQ(ColorToWindows(V), C.Windows);
  }
  // Out-of-range channels are held to 0..255; alpha is not kept.
  EXPECT_EQ(ColorToWindows({2, -1, std::nanf(""), 0.5f}), 255);
  EXPECT_EQ(ColorToWindows({0.5f, 0.5f, 0.5f, 0}), 0x808080);
}

}  // namespace
