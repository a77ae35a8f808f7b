#include "app/options_tags.h"

#include <algorithm>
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
