#include "app/options_tags.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/stored_values.h"

namespace {
using F = TOptionForm;
using P = TOptionPage;
using C = TOptionControl;
constexpr double NoMin = 0;
constexpr double NoMax = 0;
constexpr double Big = 1e9;
}  // namespace

// clang-format off
const std::array<TOptionTag, OptionTagCount> OptionTags = {{
    {1, "grid visible", "GridVisible", nullptr, F::Boolean, P::Editors, C::Check, NoMin, NoMax},
    {2, "grid axis lines visible", "GridAxisVisible", nullptr, F::Boolean, P::Editors, C::Check, NoMin, NoMax},
    {3, "grid position", "GridPosition", nullptr, F::Text, P::Editors, C::Vector, -Big, Big},
    {4, "grid parts", "GridAxis", nullptr, F::Integer, P::Editors, C::Combo, 0, 2},
    {5, "grid scale", "GridScale", nullptr, F::Integer, P::Editors, C::Spin, 1, 100},
    {6, "triangle-edge lines width", "EditorTrigsSize", nullptr, F::Float, P::Editors, C::Spin, 1, 100},
    {7, "editor lines colour", "EditorLinesColor", nullptr, F::Integer, P::Editors, C::ColorButton, NoMin, NoMax},
    {8, "editor points size", "EditorPointsSize", nullptr, F::Float, P::Editors, C::Spin, 1, 100},
    {9, "selected points colour", "EditorSelPointsColor", nullptr, F::Integer, P::Editors, C::ColorButton, NoMin, NoMax},
    {10, "deselected points colour", "EditorDeSelPointsColor", nullptr, F::Integer, P::Editors, C::ColorButton, NoMin, NoMax},
    {11, "texture grid X divisions", "TXGridX", nullptr, F::Text, P::Editors, C::Spin, 1, 100},
    {12, "texture grid colour", "TXGridColor", nullptr, F::Integer, P::Editors, C::ColorButton, NoMin, NoMax},
    {13, "texture grid Y divisions", "TXGridY", nullptr, F::Text, P::Editors, C::Spin, 1, 100},
    {14, "texture rectangle width", "TxRamkaSize", nullptr, F::Integer, P::Editors, C::Spin, 1, 100},
    {15, "texture rectangle colour", "TxRamkaColor", nullptr, F::Integer, P::Editors, C::ColorButton, NoMin, NoMax},
    {16, "texture lines width", "TxLinesWidth", nullptr, F::Integer, P::Editors, C::Spin, 1, 100},
    {17, "texture lines colour", "TxLinesColor", nullptr, F::Integer, P::Editors, C::ColorButton, NoMin, NoMax},
    {18, "texture points size", "TexturePointsSize", nullptr, F::Integer, P::Editors, C::Spin, 1, 100},
    {19, "selected texture points colour", "TxPointsSelColor", nullptr, F::Integer, P::Editors, C::ColorButton, NoMin, NoMax},
    {20, "deselected texture points colour", "TxPointsDeselColor", nullptr, F::Integer, P::Editors, C::ColorButton, NoMin, NoMax},
    {21, "viewers' background colour", "BackGroundColor", nullptr, F::Integer, P::All, C::ColorButton, NoMin, NoMax},
    {22, "colliders transparency percent", "CollidersTrancparency", nullptr, F::Integer, P::All, C::Spin, 0, 100},
    {23, "nothing", nullptr, nullptr, F::None, P::All, C::Spin, 0, 100},
    {24, "camera speed", "SmoothCamera1", nullptr, F::Float, P::All, C::Number, 1, 100000},
    {25, "maximum frame rate", "MaxFPSValue1", nullptr, F::Float, P::All, C::Number, MaxFPSLow, MaxFPSHigh},
    {26, "point-selection click distance", "MinDistancePointSelection", nullptr, F::Float, P::All, C::Number, 0, Big},
    {27, "background image 1 shown", "BackImage0Show", nullptr, F::Boolean, P::Editors, C::Check, NoMin, NoMax},
    {28, "background image 1 file", "BackImage0", nullptr, F::Text, P::Editors, C::PictureButton, NoMin, NoMax},
    {29, "background image 2 shown", "BackImage1Show", nullptr, F::Boolean, P::Editors, C::Check, NoMin, NoMax},
    {30, "background image 2 file", "BackImage1", nullptr, F::Text, P::Editors, C::PictureButton, NoMin, NoMax},
    {31, "background image 3 shown", "BackImage2Show", nullptr, F::Boolean, P::Editors, C::Check, NoMin, NoMax},
    {32, "background image 3 file", "BackImage2", nullptr, F::Text, P::Editors, C::PictureButton, NoMin, NoMax},
    {33, "background image 1 up axis", "BackImageUpAxis0", nullptr, F::Integer, P::Editors, C::RotateButton, 0, 3},
    {34, "background image 2 up axis", "BackImageUpAxis1", nullptr, F::Integer, P::Editors, C::RotateButton, 0, 3},
    {35, "background image 3 up axis", "BackImageUpAxis2", nullptr, F::Integer, P::Editors, C::RotateButton, 0, 3},
    {36, "flat shading", "FlatShaded", nullptr, F::Boolean, P::All, C::Check, NoMin, NoMax},
    {37, "background images position", "BackImagePos", nullptr, F::Text, P::Editors, C::Vector, -Big, Big},
    {38, "background images sizes", "BackImageSizeX", "BackImageSizeY", F::Text, P::Editors, C::Number, 0, Big},
    {39, "anti-aliasing", "AntiAliasing1", nullptr, F::Integer, P::All, C::Combo, 0, 12},
    {40, "model undo length", "UndoMaxLength", nullptr, F::Integer, P::All, C::Spin, 2, 1000},
    {41, "texture undo length", "UndoTxMaxLength", nullptr, F::Integer, P::All, C::Spin, 2, 1000},
    {42, "transform target", nullptr, nullptr, F::None, P::All, C::Combo, 0, 2},
    {43, "work point size", "UserPointSize", nullptr, F::Float, P::All, C::Number, 0, 2147483647.0},
    {44, "spline node size", "SplineNodeSize", nullptr, F::Float, P::Editors, C::Number, 0, Big},
    {45, "spline line colour", "SplineLineColor", nullptr, F::Integer, P::Editors, C::ColorButton, NoMin, NoMax},
    {46, "spline line width", "SplineLineWidth", nullptr, F::Integer, P::Editors, C::Spin, 1, 99},
    {47, "spline line parts", "SplineLineParts", nullptr, F::Integer, P::Editors, C::Spin, 2, 99},
    {48, "orientation gizmo position", "AxisPicPos", nullptr, F::Integer, P::All, C::Combo, 0, 9},
    {49, "front grid", "FrontGrid", nullptr, F::Integer, P::All, C::Check, NoMin, NoMax},
}};
// clang-format on

const TOptionTag* FindOptionTag(int32_t Tag) {
  if (Tag < 1 || Tag > OptionTagCount || Tag == 23) return nullptr;
  return &OptionTags[static_cast<size_t>(Tag - 1)];
}

int32_t NextBackImageUpAxis(int32_t UpAxis) {
  return UpAxis >= 0 && UpAxis < 3 ? UpAxis + 1 : 0;
}

double MaxFPSInterval(double MaxFPS) {
  return 1.0 / std::clamp(MaxFPS, static_cast<double>(MaxFPSLow), static_cast<double>(MaxFPSHigh));
}

const char* BackImageButtonCaptionStart(const char* Path) {
  if (Path == nullptr || *Path == '\0') return "<empty>";
  const char* Start = Path;
  for (const char* C = Path; *C != '\0'; ++C) {
    if (*C == '\\' || *C == '/') Start = C + 1;
  }
  return Start;
}

int32_t TransformTargetIndex(int32_t ComboIndex) {
  return std::clamp(ComboIndex, 0, 2);
}

std::string WindowsColourHintText(int32_t Colour) {
  struct TNamed {
    int32_t Colour;
    const char* Name;
  };
  static constexpr TNamed Names[] = {
      {0x000000, "Black"}, {0xFFFFFF, "White"},  {0x0000FF, "Red"},  {0x00FF00, "Green"},
      {0xFF0000, "Blue"},  {0x00FFFF, "Yellow"}, {0xFFFF00, "Aqua"}, {0xFF00FF, "Fuchsia"}};
  const int32_t Rgb = Colour & 0xFFFFFF;
  for (const TNamed& N : Names) {
    if (N.Colour == Rgb) return N.Name;
  }
  char Text[8];
  std::snprintf(Text, sizeof Text, "#%02X%02X%02X", Rgb & 0xFF, (Rgb >> 8) & 0xFF,
                (Rgb >> 16) & 0xFF);
  return Text;
}

std::string OptionDefaultHint(int32_t Tag, std::span<const char* const> ComboItems) {
  const TOptionTag* Row = FindOptionTag(Tag);
  if (Row == nullptr || Row->Key == nullptr) return {};
  const std::string Prefix = "Default: ";
  switch (Row->Control) {
    case TOptionControl::PictureButton:
    case TOptionControl::RotateButton:
      return {};
    case TOptionControl::Vector:
      // Without a stored position the grid and the pictures stay at the origin.
      return Prefix + "(0; 0; 0)";
    default:
      break;
  }
  // The pictures' sizes start at 1 when none were stored.
  if (Tag == 38) return Prefix + "1";
  const TStoredValueDef* Def = FindStoredValueDef(QString::fromLatin1(Row->Key));
  if (Def == nullptr || Def->Default == nullptr) return {};
  const std::string Value = Def->Default;
  switch (Row->Control) {
    case TOptionControl::Check:
      return Prefix + (Value == "True" ? "checked" : "unchecked");
    case TOptionControl::ColorButton:
      return Prefix + WindowsColourHintText(std::atoi(Value.c_str()));
    case TOptionControl::Combo: {
      int32_t Index = std::atoi(Value.c_str());
      if (Def->Mode == sbClamp)
        Index = std::clamp(Index, static_cast<int32_t>(Def->Min), static_cast<int32_t>(Def->Max));
      if (Index >= 0 && static_cast<size_t>(Index) < ComboItems.size())
        return Prefix + ComboItems[static_cast<size_t>(Index)];
      return Prefix + std::to_string(Index);
    }
    default:
      return Prefix + Value;
  }
}
