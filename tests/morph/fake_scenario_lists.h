#pragma once

// The scenario page's three lists as plain arrays, for the tests of the scenario commands and
// panel.

#include <array>
#include <string>
#include <vector>

#include "morph/scenarios.h"

struct TFakeLists : TScenarioLists {
  std::array<std::vector<std::string>, 3> Lines;
  std::array<int32_t, 3> Index{-1, -1, -1};

  static size_t At(TScenarioList L) { return static_cast<size_t>(L); }
  int32_t Count(TScenarioList L) const override {
    return static_cast<int32_t>(Lines[At(L)].size());
  }
  int32_t ItemIndex(TScenarioList L) const override { return Index[At(L)]; }
  void SetLines(TScenarioList L, const std::vector<std::string>& Items, int32_t I) override {
    Lines[At(L)] = Items;
    Index[At(L)] = I;
  }
};
