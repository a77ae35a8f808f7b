/*
 * Translates Qt input into shift states, virtual keys and step factors, and answers whether a key
 * is down. Modifiers and mouse buttons are read live through GetShiftState, while other keys and
 * the wheel come from a process-wide record that the KeyboardNotify functions fill and IsKeyDown
 * reads. Wheel throttles compare tick values passed in by their callers, and WheelClockNow
 * supplies such ticks from a replaceable clock. The static state here has no locking, so it
 * belongs to one thread.
 */
#include "common/keyboard_helpers.h"

#include <QGuiApplication>
#include <array>
#include <string_view>
#include <utility>

#include "common/core_routines.h"
#include "engine/time_source.h"

namespace {

constexpr TShiftState KeyMask = ssShift | ssAlt | ssCtrl;

// Whole-state look-up: a state matches only when no other flag is set.
template <size_t N>
float LookUpFactor(const std::array<std::pair<TShiftState, float>, N>& Table, TShiftState Shift) {
  for (const auto& [State, Factor] : Table)
    if (Shift == State) return Factor;
  return 1.0f;
}

// Shift+Alt+Ctrl has no entry and therefore steps by 1. The factors differ from those of
// CalcEditWheelTable: Alt is 0.001 here and 0.01 there.
constexpr std::array<std::pair<TShiftState, float>, 6> ShiftStepTable{{
    {ssShift, 10.0f},
    {ssCtrl, 0.1f},
    {ssShift | ssCtrl, 0.01f},
    {ssAlt, 0.001f},
    {ssShift | ssAlt, 100.0f},
    {ssAlt | ssCtrl, 0.0001f},
}};

constexpr std::array<std::pair<TShiftState, float>, 6> CalcEditWheelTable{{
    {ssShift, 10.0f},
    {ssCtrl, 0.1f},
    {ssAlt, 0.01f},
    {ssShift | ssCtrl, 100.0f},
    {ssShift | ssAlt, 1000.0f},
    {ssAlt | ssCtrl, 0.001f},
}};

// The wheel throttles' clock in use; null for the system's.
const TTimeSource* WheelTime = nullptr;

// What the widgets reported last. WheelDelta keeps one unread movement, of which only the sign is
// used.
struct TKeyState {
  std::array<bool, 256> Down{};
  int32_t WheelDelta = 0;
};
TKeyState& KeyState() {
  static TKeyState State;
  return State;
}

// Paired by position: what a key gives in the Russian layout and in the US layout.
constexpr std::u32string_view CyrillicRow =
    U"ё!\"№;%:?*()_+/"
    U"йцукенгшщзхъфывапролджэячсмитьбю,Ё1234567890-=\\ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ.";
constexpr std::u32string_view LatinRow =
    U"~!@#$%^&*()_+|qwertyuiop{}asdfghjkl:\"zxcvbnm<>?`1234567890-=\\QWERTYUIOP[]ASDFGHJKL;'"
    U"ZXCVBNM,./";
// LatinKeyForCyrillic uses a position found in one row as an index into the other, so both must
// keep the same length and order.
static_assert(CyrillicRow.size() == 94 && LatinRow.size() == 94);

}  // namespace

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState S = 0;
  if (Modifiers & Qt::ShiftModifier) S |= ssShift;
  if (Modifiers & Qt::AltModifier) S |= ssAlt;
  if (Modifiers & Qt::ControlModifier) S |= ssCtrl;
  if (Buttons & Qt::LeftButton) S |= ssLeft;
  if (Buttons & Qt::RightButton) S |= ssRight;
  if (Buttons & Qt::MiddleButton) S |= ssMiddle;
  return S;
}

namespace {
// An empty optional means no override, which differs from an override holding no modifiers.
std::optional<Qt::KeyboardModifiers> OverriddenModifiers;
}

TModifierOverride::TModifierOverride(Qt::KeyboardModifiers Held) : FPrevious(OverriddenModifiers) {
  OverriddenModifiers = Held;
}

// Restoring the previous value lets overrides nest, provided they are destroyed in reverse order
// of creation.
TModifierOverride::~TModifierOverride() {
  OverriddenModifiers = FPrevious;
}

Qt::KeyboardModifiers QueryHeldModifiers() {
  if (OverriddenModifiers) return *OverriddenModifiers;
  if (!QGuiApplication::instance()) return {};
  return QGuiApplication::queryKeyboardModifiers();
}

TShiftState GetShiftState() {
  // Tested before the modifiers are asked, so without an application object even an active
  // TModifierOverride gives 0 here, although QueryHeldModifiers would return it.
  if (!QGuiApplication::instance()) return 0;
  return ShiftStateFromQt(QueryHeldModifiers(), QGuiApplication::mouseButtons());
}

long double ShiftStep(TShiftState Shift) {
  return LookUpFactor(ShiftStepTable, Shift);
}

// Page Up with Shift gives 10 x 10 = 100. The sign of W is that of the Down key, and S goes with
// Up.
float KeyStep(TShiftState Shift, uint16_t Key, bool AllowWS) {
  const long double F = ShiftStep(Shift);
  long double R = 0;
  switch (Key) {
    case VK_PRIOR:
      R = 10 * F;
      break;
    case VK_NEXT:
      R = -10 * F;
      break;
    case VK_UP:
      R = F;
      break;
    case VK_DOWN:
      R = -F;
      break;
    default:
      if (AllowWS) {
        const uint8_t Low = static_cast<uint8_t>(Key & 0xFF);
        if (Low == 'S' || Low == 's') R = F;
        if (Low == 'W' || Low == 'w') R = -F;
      }
  }
  return static_cast<float>(R);
}

float CalcEditWheelFactor(TShiftState Shift) {
  return LookUpFactor(CalcEditWheelTable, Shift);
}

uint32_t WheelClockNow() {
  return (WheelTime ? *WheelTime : SystemTime()).TickCount();
}

const TTimeSource* UseWheelTime(const TTimeSource* Time) {
  return std::exchange(WheelTime, Time);
}

bool TWheelThrottle::Due(uint32_t Now, uint32_t MinDelay) const {
  // Started is needed because 0 is a valid tick and cannot mark an unused throttle.
  return !Started || TicksBetween(Last, Now) >= MinDelay;
}

bool TWheelThrottle::Accept(uint32_t Now, uint32_t MinDelay) {
  if (!Due(Now, MinDelay)) return false;
  Touch(Now);
  return true;
}

// With the last notch at 1000 and a delay of 50, a notch at 1050 is dropped here but passes
// Accept; 1051 passes both.
bool TWheelThrottle::AcceptAfter(uint32_t Now, uint32_t MinDelay) {
  if (Started && TicksBetween(Last, Now) <= MinDelay) return false;
  Touch(Now);
  return true;
}

void TWheelThrottle::Touch(uint32_t Now) {
  Last = Now;
  Started = true;
}

// Not a pure query for the wheel keys: a matching movement is cleared as it is reported, so a
// second call returns false. Asking for the opposite direction leaves it in place. The keys with
// their own case never read Down, even if a widget reported them.
bool IsKeyDown(uint16_t VirtualKey) {
  TKeyState& State = KeyState();
  switch (VirtualKey) {
    case VK_MOUSEWHEELUP:
      if (State.WheelDelta > 0) {
        State.WheelDelta = 0;
        return true;
      }
      return false;
    case VK_MOUSEWHEELDOWN:
      if (State.WheelDelta < 0) {
        State.WheelDelta = 0;
        return true;
      }
      return false;
    case VK_SHIFT:
      return GetShiftState() & ssShift;
    case VK_CONTROL:
      return GetShiftState() & ssCtrl;
    case VK_MENU:
      return GetShiftState() & ssAlt;
    case VK_LBUTTON:
      return GetShiftState() & ssLeft;
    case VK_RBUTTON:
      return GetShiftState() & ssRight;
    case VK_MBUTTON:
      return GetShiftState() & ssMiddle;
    default:
      return VirtualKey < State.Down.size() && State.Down[VirtualKey];
  }
}

void KeyboardNotifyWheelMoved(int32_t WheelDelta) {
  // Replaces the unread movement instead of adding to it: up followed by down before a query
  // leaves only down, and 0 clears it.
  KeyState().WheelDelta = WheelDelta;
}

void KeyboardNotifyKey(uint16_t VirtualKey, bool Down) {
  // Code 0 is what VirtualKeyFromQtKey returns for a key it does not know, so such keys are not
  // recorded.
  if (VirtualKey != 0 && VirtualKey < KeyState().Down.size()) KeyState().Down[VirtualKey] = Down;
}

void KeyboardReset() {
  KeyState() = TKeyState{};
}

uint16_t VirtualKeyFromQtKey(int QtKey, Qt::KeyboardModifiers Modifiers) {
  // Letters, digits and function keys are consecutive in both numberings, so an offset is enough:
  // F5 gives 0x70 + 4 = 0x74.
  if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
    return static_cast<uint16_t>('A' + QtKey - Qt::Key_A);
  if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
    return static_cast<uint16_t>('0' + QtKey - Qt::Key_0);
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
    return static_cast<uint16_t>(VK_F1 + QtKey - Qt::Key_F1);
  // Only plus and minus depend on the keypad flag; keypad digits and Enter give the same codes as
  // the main keys.
  const bool Keypad = Modifiers & Qt::KeypadModifier;
  switch (QtKey) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Plus:
      return Keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus:
      return Keypad ? VK_SUBTRACT : 0xBD;
    default:
      return 0;
  }
}

// Translate a character only once: some results are themselves in the Cyrillic row, so Ж gives a
// semicolon, and a second pass would turn that into a dollar sign.
char32_t LatinKeyForCyrillic(char32_t Key) {
  const size_t Pos = CyrillicRow.find(Key);
  return Pos == std::u32string_view::npos ? Key : LatinRow[Pos];
}

char LatinKeyForCyrillic(char Key) {
  const uint8_t B = static_cast<uint8_t>(Key);
  char32_t U = B;
  if (B >= 0xC0) {
    // The 64 letters from 0xC0 up are consecutive in Unicode too: 0xE9 gives 0x0410 + 0x29 =
    // 0x0439, which becomes q. Ё, ё and № lie outside that block and are mapped singly below.
    U = 0x0410 + (B - 0xC0);
  } else if (B == 0xA8) {
    U = 0x0401;
  } else if (B == 0xB8) {
    U = 0x0451;
  } else if (B == 0xB9) {
    U = 0x2116;
  } else if (B >= 0x80) {
    return Key;
  }
  const char32_t R = LatinKeyForCyrillic(U);
  // An untranslated character returns the original byte, not a narrowed code point. Translated
  // ones come from LatinRow, which is plain ASCII and fits a char.
  return R == U ? Key : static_cast<char>(R);
}
