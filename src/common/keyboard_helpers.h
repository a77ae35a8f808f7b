#pragma once

// Keyboard and mouse helpers without widgets: the modifier-key step factors of numeric stepping,
// the signed step of a key, the wheel throttle with its clock, the key-state query
// (the mouse wheel answers as two virtual keys) and the Russian-to-US key translation.

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <optional>

class TTimeSource;

// The modifier keys and mouse buttons held during an input event, one bit each.
using TShiftState = uint16_t;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;

// Virtual-key codes the program compares against.
constexpr uint16_t VK_LBUTTON = 0x01;
constexpr uint16_t VK_RBUTTON = 0x02;
constexpr uint16_t VK_MBUTTON = 0x04;
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_ADD = 0x6B;
constexpr uint16_t VK_SUBTRACT = 0x6D;
constexpr uint16_t VK_F1 = 0x70;
constexpr uint16_t VK_F23 = 0x86;
constexpr uint16_t VK_F24 = 0x87;
// The wheel answers the key-state query as F23 (turned away from the user) and F24.
constexpr uint16_t VK_MOUSEWHEELUP = VK_F23;
constexpr uint16_t VK_MOUSEWHEELDOWN = VK_F24;

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
// The keys and buttons held right now; empty without a GUI application object.
TShiftState GetShiftState();

// The keyboard's modifier keys as they are held now (none without an application object).
Qt::KeyboardModifiers QueryHeldModifiers();

// Replaces the held modifier keys for this process while it lives: the window tests click a
// button "with Shift held" without pressing a key on a display that other test processes share.
class TModifierOverride {
 public:
  explicit TModifierOverride(Qt::KeyboardModifiers Held);
  ~TModifierOverride();
  TModifierOverride(const TModifierOverride&) = delete;
  TModifierOverride& operator=(const TModifierOverride&) = delete;

 private:
  std::optional<Qt::KeyboardModifiers> FPrevious;
};

// Step factor of the modifier keys for key and wheel stepping (Shift 10, Ctrl 0.1, ...); any
// state outside the table, a mouse button included, gives 1.
long double ShiftStep(TShiftState Shift);
// Signed step of a key: the page keys 10 x ShiftStep, the arrows ShiftStep, and with AllowWS the
// keys whose low byte is S or W; any other key 0.
float KeyStep(TShiftState Shift, uint16_t Key, bool AllowWS);
// The factor table of the calculator-edit wheel step (Shift 10, Alt 0.01, Shift+Alt 1000, ...).
float CalcEditWheelFactor(TShiftState Shift);

// The millisecond clock of all wheel throttles: the system's tick count unless another source is
// in use (null: the system's again). UseWheelTime returns the source used before.
uint32_t WheelClockNow();
const TTimeSource* UseWheelTime(const TTimeSource* Time);

// Drops wheel notches that come too soon after the last accepted one, because one notch of many
// wheels arrives as several events. Elapsed times are taken modulo 2^32, and the very first
// notch is always accepted.
class TWheelThrottle {
 public:
  // Dropped when fewer than MinDelay ms passed since the last accepted notch; otherwise Now is
  // stored. A dropped notch does not restart the delay.
  bool Accept(uint32_t Now, uint32_t MinDelay = 50);
  // As Accept, but a notch exactly MinDelay ms after the last one is dropped too.
  bool AcceptAfter(uint32_t Now, uint32_t MinDelay = 50);
  // Would a notch at Now pass Accept? Does not store anything.
  bool Due(uint32_t Now, uint32_t MinDelay = 50) const;
  // Stores Now as the last accepted notch without testing it.
  void Touch(uint32_t Now);
  uint32_t LastTick() const { return Last; }
  void Reset() { Started = false, Last = 0; }

 private:
  uint32_t Last = 0;
  bool Started = false;
};

// Key-state query. Shift, Ctrl, Alt and the mouse buttons are asked of the window system; the
// wheel keys report whether the wheel moved that way since the last query of that direction (the
// query consumes it); other keys answer from the states the widgets report.
bool IsKeyDown(uint16_t VirtualKey);
// The viewer and the frames report wheel motion and key changes here.
void KeyboardNotifyWheelMoved(int32_t WheelDelta);
void KeyboardNotifyKey(uint16_t VirtualKey, bool Down);
// Forgets every reported key and the wheel (for example when the window loses the focus).
void KeyboardReset();
// The virtual key of a Qt key code; 0 for keys without one.
uint16_t VirtualKeyFromQtKey(int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);

// The character that the same key gives in the US layout when Key is typed in the Russian one;
// any other character comes back unchanged.
char32_t LatinKeyForCyrillic(char32_t Key);
// The same for a byte in the Windows-1251 code page.
char LatinKeyForCyrillic(char Key);
