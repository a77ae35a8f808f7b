#pragma once

// A user interface for the editing commands in tests: it records what the commands tell the
// user and answers their questions from queues the test fills (an empty queue cancels).

#include <deque>
#include <string>
#include <vector>

#include "model/editor_host.h"

struct TFakeHost : TEditorHost {
  std::vector<std::string> Messages;
  std::vector<std::string> Errors;
  std::vector<std::string> StatusTexts;  // panel 3's texts, in order
  int Beeps = 0;
  bool Shift = false, Ctrl = false, Alt = false;
  std::deque<bool> YesNoAnswers;        // empty: Yes
  std::deque<std::string> TextAnswers;  // InputQuery; empty: cancelled

  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  void ShowError(const std::string& Text) override { Errors.push_back(Text); }
  bool ConfirmYesNo(const std::string& Text) override {
    Messages.push_back(Text);
    if (YesNoAnswers.empty()) return true;
    const bool answer = YesNoAnswers.front();
    YesNoAnswers.pop_front();
    return answer;
  }
  void StatusText(int Panel, const std::string& Text) override {
    if (Panel == 3) StatusTexts.push_back(Text);
  }
  void Beep() override { ++Beeps; }
  bool ShiftDown() const override { return Shift; }
  bool CtrlDown() const override { return Ctrl; }
  bool AltDown() const override { return Alt; }
  bool InputQuery(const std::string&, const std::string&, std::string& Text) override {
    if (TextAnswers.empty()) return false;
    Text = TextAnswers.front();
    TextAnswers.pop_front();
    return true;
  }
};
