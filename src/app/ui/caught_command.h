#pragma once

#include <QString>
#include <functional>
#include <optional>

// Runs a handler of a window or page so that no exception reaches Qt's event loop; the failure's
// message, if any.
std::optional<QString> RunCaught(const std::function<void()>& Body);
