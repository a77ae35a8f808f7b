#include "common/ui/color_pick.h"

#include <QColorDialog>

namespace {

std::function<bool(QWidget*, QColor&)>& PickHandler() {
  static std::function<bool(QWidget*, QColor&)> Handler;
  return Handler;
}

}  // namespace

bool PickColor(QWidget* Parent, QColor& Color) {
  if (const auto& Handler = PickHandler()) return Handler(Parent, Color);
  const QColor Chosen = QColorDialog::getColor(Color, Parent);
  if (!Chosen.isValid()) return false;
  Color = Chosen;
  return true;
}

void SetPickColorHandler(std::function<bool(QWidget*, QColor&)> Handler) {
  PickHandler() = std::move(Handler);
}
