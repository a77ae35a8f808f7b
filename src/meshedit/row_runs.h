#pragma once

// Rows of a list as runs, each its first and last row: how a list tells which of its rows the
// user selected or deselected in one step.

#include <cstdint>
#include <utility>
#include <vector>

using TRowRuns = std::vector<std::pair<int32_t, int32_t>>;
