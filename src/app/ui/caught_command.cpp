/*
 * Turns whatever Body throws into a message, and gives nullopt when it returns normally.
 */
#include "app/ui/caught_command.h"

#include <exception>

std::optional<QString> RunCaught(const std::function<void()>& Body) {
  try {
    Body();
  } catch (const std::exception& E) {
    return QString::fromStdString(E.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
  return std::nullopt;
}
