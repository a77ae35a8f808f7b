#pragma once

// The host of commands run in tests: records messages (errors among them, as the default
// ShowError passes them on), status texts, beeps and log lines, and answers questions from what
// the test queued or set.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "model/editor_host.h"

class TFakeHost : public TEditorHost {
 public:
  std::vector<std::string> Messages;
  std::map<int, std::string> Status;
  int Beeps = 0;
  std::vector<std::string> Log;
  // Answers of ConfirmYesNo, first first; Yes when none is queued.
  std::deque<bool> YesNo;
  std::vector<std::string> Questions;
  // The guard's answer.
  bool Enter = true;
  TEditorPage Page = TEditorPage::Model;

  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  bool ConfirmYesNo(const std::string& Text) override {
    Questions.push_back(Text);
    if (YesNo.empty()) return true;
    const bool Answer = YesNo.front();
    YesNo.pop_front();
    return Answer;
  }
  void StatusText(int Panel, const std::string& Text) override { Status[Panel] = Text; }
  void Beep() override { ++Beeps; }
  void AddToLog(const std::string& Text) override { Log.push_back(Text); }
  bool TestEnter(bool, bool) override { return Enter; }
  TEditorPage CurrentPage() const override { return Page; }
};
