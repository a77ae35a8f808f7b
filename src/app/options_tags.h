#pragma once

// The options window's controls by their tag: which setting each one drives, the stored key it
// writes, the form of the stored value and the range of the control. One change handler serves
// every control by its tag, so this table is the whole contract between the window and the
// settings file.

#include <array>
#include <cstdint>
#include <span>
#include <string>

enum class TOptionForm : uint8_t { None, Boolean, Integer, Float, Text };
enum class TOptionPage : uint8_t { Editors, All };
// How the control gives its value.
enum class TOptionControl : uint8_t {
  Check,
  Spin,    // whole number with up-down
  Number,  // calculator edit
  Vector,  // three edits
  Combo,
  ColorButton,  // opens the colour dialog
  PictureButton,
  RotateButton,
};

struct TOptionTag {
  int32_t Tag;
  const char* Setting;  // what changes, for the reader of the table
  const char* Key;      // stored key; nullptr: not stored
  const char* Key2;     // second key of a two-vector control, else nullptr
  TOptionForm Form;
  TOptionPage Page;
  TOptionControl Control;
  double Min;
  double Max;
};

inline constexpr int32_t OptionTagCount = 49;
extern const std::array<TOptionTag, OptionTagCount> OptionTags;

// The row of a tag; nullptr for tags that change nothing (23) or are unknown.
const TOptionTag* FindOptionTag(int32_t Tag);

// "Rotate image": the up axis steps 0, 1, 2, 3 and back to 0 (anything else starts again at 0).
int32_t NextBackImageUpAxis(int32_t UpAxis);

// The frame clock's minimum interval in seconds for a "Max FPS:" value (kept to its range).
double MaxFPSInterval(double MaxFPS);

// The text after the last "\" or "/" of a path ("<empty>" for an empty one): the caption of a
// "Load background image" button.
const char* BackImageButtonCaptionStart(const char* Path);

// The transform target of the hidden combo, index kept to 0..2.
int32_t TransformTargetIndex(int32_t ComboIndex);

// The hint of a control: "Default: " and what the program starts with when nothing was stored
// ("Default: 5", "Default: checked", "Default: Red", "Default: #CCDDFF", a drop-down list's item
// out of ComboItems). Empty for the controls without a value of their own to tell (the picture
// and rotate buttons, the hidden ones).
std::string OptionDefaultHint(int32_t Tag, std::span<const char* const> ComboItems = {});

// A Windows colour (red in the low byte) as a hint names it: "Red", "White", ... for the pure
// colours, else "#RRGGBB".
std::string WindowsColourHintText(int32_t Colour);

inline constexpr std::array<const char*, 10> CompassPositionNames = {
    "TopLeft", "Top",        "TopRight", "Left",        "Center",
    "Right",   "BottomLeft", "Bottom",   "BottomRight", "none"};
inline constexpr std::array<const char*, 3> GridAxisNames = {"X Y", "X Z", "Y Z"};
