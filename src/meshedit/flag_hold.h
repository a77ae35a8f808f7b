#pragma once

// Sets a Boolean flag for a scope; its earlier value comes back on every way out, exceptions
// included. The commands hold the lists' sync and busy flags with it.
class TFlagHold {
 public:
  explicit TFlagHold(bool& Flag) : F(Flag), Old(Flag) { F = true; }
  ~TFlagHold() { F = Old; }
  TFlagHold(const TFlagHold&) = delete;
  TFlagHold& operator=(const TFlagHold&) = delete;

 private:
  bool& F;
  bool Old;
};
