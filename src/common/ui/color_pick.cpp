/*
 * Holds one picker function for the whole program and passes requests on to it, answering false
 * while none is set.
 */
#include "common/ui/color_pick.h"

namespace {

std::function<bool(QWidget*, QColor&)>& PickHandler() {
  static std::function<bool(QWidget*, QColor&)> Handler;
  return Handler;
}

}  // namespace

bool PickColor(QWidget* Parent, QColor& Color) {
  const auto& Handler = PickHandler();
  return Handler && Handler(Parent, Color);
}

void SetPickColorHandler(std::function<bool(QWidget*, QColor&)> Handler) {
  PickHandler() = std::move(Handler);
}
