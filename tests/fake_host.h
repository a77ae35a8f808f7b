#pragma once

// The editor host of the tests: records what a command tells the user (messages, errors,
// status texts, beeps) and answers its questions from fields. Every input dialog takes the next
// queued answer (none queued: the dialog is cancelled) and records what it asked.

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/model_save.h"
#include "model/editor_host.h"

class TFakeHost : public TEditorHost {
 public:
  // One answer of an input dialog; the fields the dialog does not give are ignored.
  struct TAnswer {
    bool Ok = true;
    std::string Text;
    int32_t Index = 0;
    int32_t Index2 = 0;
    int32_t Index3 = 0;
    float Value = 0;
    TAffineVector Vector{0, 0, 0};
  };
  // One dialog shown: its caption, its prompt and its items as the dialog got them (lines ended
  // by CR LF; two lists joined by a line of "|"), the rows asked for, the text it started with.
  struct TAsked {
    std::string Caption;
    std::string Prompt;
    std::string Items;
    int32_t Rows = 0;
    std::string Text;
  };

  std::vector<std::string> Messages, Errors, Log;
  std::array<std::string, 4> Status;
  // Every text status panel 3 was given, in order.
  std::vector<std::string> StatusTexts;
  // How many status texts were to be painted at once.
  int PaintedAtOnce = 0;
  int Beeps = 0;
  bool Shift = false, Ctrl = false, Alt = false;
  std::deque<TAnswer> Answers;
  std::vector<TAsked> Asked;

  bool HasCamera = false;
  TAffineVector Camera{0, 0, 0}, Target{0, 0, 0};
  // Reports shown read-only: caption, text.
  std::vector<std::pair<std::string, std::string>> Reports;
  bool HasCameraAxes = false;
  TAffineVector CameraDirection{0, 0, -1}, CameraUp{0, 1, 0};
  bool HasViewDirection = false;
  TAffineVector ViewDirection{0, 0, 1};
  // Camera flights: target, camera position.
  std::vector<std::pair<TAffineVector, TAffineVector>> Flights;
  int32_t Viewport = 0;
  bool TextureView = false;
  bool Flat = false;
  bool DisplayMatches = true;
  TEditorPage Page = TEditorPage::Model;
  // Answers of ConfirmYesNo, first first (Yes when none is queued), and the questions asked.
  std::deque<bool> YesNo;
  std::vector<std::string> Questions;
  // Answers of ConfirmYesNoCancel, first first; with none queued, ConfirmYesNo's.
  std::deque<TYesNoCancel> YesNoCancel;
  // The guard's answer.
  bool Enter = true;

  std::vector<std::string> Materials;
  std::string Title;
  uint8_t Scope = 0;
  bool CenterOfMass = false;

  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  void ShowError(const std::string& Text) override { Errors.push_back(Text); }
  void StatusText(int Panel, const std::string& Text) override {
    if (Panel >= 0 && Panel < 4) Status[static_cast<size_t>(Panel)] = Text;
    if (Panel == 3) StatusTexts.push_back(Text);
  }
  void StatusTextNow(int Panel, const std::string& Text) override {
    ++PaintedAtOnce;
    StatusText(Panel, Text);
  }
  void Beep() override { ++Beeps; }
  bool ConfirmYesNo(const std::string& Text) override {
    Questions.push_back(Text);
    if (YesNo.empty()) return true;
    const bool Answer = YesNo.front();
    YesNo.pop_front();
    return Answer;
  }
  TYesNoCancel ConfirmYesNoCancel(const std::string& Text) override {
    if (YesNoCancel.empty()) return TEditorHost::ConfirmYesNoCancel(Text);
    Questions.push_back(Text);
    const TYesNoCancel Answer = YesNoCancel.front();
    YesNoCancel.pop_front();
    return Answer;
  }
  bool TestEnter(bool, bool) override { return Enter; }
  void AddToLog(const std::string& Text) override { Log.push_back(Text); }
  bool ShiftDown() const override { return Shift; }
  bool CtrlDown() const override { return Ctrl; }
  bool AltDown() const override { return Alt; }

  bool InputQuery(const std::string& Caption, const std::string& Prompt,
                  std::string& Text) override {
    TAnswer A;
    if (!Next(Caption, Prompt, "", 0, Text, A)) return false;
    Text = A.Text;
    return true;
  }
  bool InputQueryRadio(const std::string& Caption, const std::string& Prompt,
                       const std::vector<std::string>& Items, int32_t& Index) override {
    std::string Lines;
    for (const std::string& I : Items) Lines += I + "\r\n";
    TAnswer A;
    if (!Next(Caption, Prompt, Lines, 0, "", A)) return false;
    Index = A.Index;
    return true;
  }
  bool InputQuerySingle(const std::string& Caption, const std::string& Prompt, float& Value, float,
                        float, int32_t) override {
    TAnswer A;
    if (!Next(Caption, Prompt, "", 0, "", A)) return false;
    Value = A.Value;
    return true;
  }
  // The two values come from the answer's Vector[0] and Vector[1].
  bool InputQueryTwoSingles(const std::string& Caption, const std::string& Prompt, float& Value1,
                            float& Value2, float, float, int32_t) override {
    TAnswer A;
    if (!Next(Caption, Prompt, "", 0, "", A)) return false;
    Value1 = A.Vector[0];
    Value2 = A.Vector[1];
    return true;
  }
  bool InputQueryThreeSingles(const std::string& Caption, const std::string& Prompt,
                              TAffineVector& V) override {
    TAnswer A;
    if (!Next(Caption, Prompt, "", 0, "", A)) return false;
    V = A.Vector;
    return true;
  }
  bool InputQueryTwoCombos(const std::string& Caption, const std::string& Prompt,
                           const std::string&, const std::string& Items1, const std::string& Items2,
                           int32_t& Index1, int32_t& Index2) override {
    return TwoChoices(Caption, Prompt, Items1, Items2, 0, Index1, Index2);
  }
  bool InputQueryTwoLists(const std::string& Caption, const std::string& Prompt, const std::string&,
                          const std::string& Items1, const std::string& Items2, int32_t& Index1,
                          int32_t& Index2, int32_t Rows) override {
    return TwoChoices(Caption, Prompt, Items1, Items2, Rows, Index1, Index2);
  }
  bool InputQueryComboAndSingle(const std::string& Caption, const std::string& Label1,
                                const std::string&, const std::string& Items, int32_t& Index,
                                float& Value, float, float, int32_t) override {
    TAnswer A;
    if (!Next(Caption, Label1, Items, 0, "", A)) return false;
    Index = A.Index;
    Value = A.Value;
    return true;
  }
  bool InputQueryRadioAndSingle(const std::string& Caption, const std::string& Prompt,
                                const std::string&, const std::string& Items, int32_t& Index,
                                float& Value, float, float, int32_t) override {
    TAnswer A;
    if (!Next(Caption, Prompt, Items, 0, "", A)) return false;
    Index = A.Index;
    Value = A.Value;
    return true;
  }
  bool InputQueryListIndex(const std::string& Caption, const std::string& Prompt,
                           const std::string& Items, int32_t& Index, int32_t Rows) override {
    TAnswer A;
    if (!Next(Caption, Prompt, Items, Rows, "", A)) return false;
    Index = A.Index;
    return true;
  }

  bool InputQueryComboIndex(const std::string& Caption, const std::string& Prompt,
                            const std::string& Items, int32_t& Index) override {
    TAnswer A;
    if (!Next(Caption, Prompt, Items, 0, "", A)) return false;
    Index = A.Index;
    return true;
  }
  // The check box takes the answer's Index2 (non-zero: checked).
  bool InputQueryComboAndCheck(const std::string& Caption, const std::string& Prompt,
                               const std::string& Items, const std::string&, int32_t& Index,
                               bool& Checked) override {
    TAnswer A;
    if (!Next(Caption, Prompt, Items, 0, "", A)) return false;
    Index = A.Index;
    Checked = A.Index2 != 0;
    return true;
  }
  // The three lists are recorded joined by lines of "|".
  bool InputQueryThreeCombos(const std::string& Caption, const std::string& Prompt,
                             const std::string&, const std::string&, const std::string& Items1,
                             const std::string& Items2, const std::string& Items3, int32_t& Index1,
                             int32_t& Index2, int32_t& Index3) override {
    TAnswer A;
    if (!Next(Caption, Prompt, Items1 + "|\r\n" + Items2 + "|\r\n" + Items3, 0, "", A))
      return false;
    Index1 = A.Index;
    Index2 = A.Index2;
    Index3 = A.Index3;
    return true;
  }
  bool InputQueryTwoCombosAndSingle(const std::string& Caption, const std::string& Prompt,
                                    const std::string&, const std::string&,
                                    const std::string& Items1, const std::string& Items2,
                                    int32_t& Index1, int32_t& Index2, float& Value, float, float,
                                    int32_t) override {
    TAnswer A;
    if (!Next(Caption, Prompt, Items1 + "|\r\n" + Items2, 0, "", A)) return false;
    Index1 = A.Index;
    Index2 = A.Index2;
    Value = A.Value;
    return true;
  }
  bool InputQueryInteger(const std::string& Caption, const std::string& Prompt, int32_t& Value,
                         int32_t, int32_t) override {
    TAnswer A;
    if (!Next(Caption, Prompt, "", 0, "", A)) return false;
    Value = A.Index;
    return true;
  }
  void ShowTextReport(const std::string& Caption, const std::string&, const std::string& Text,
                      int32_t) override {
    Reports.emplace_back(Caption, Text);
  }
  bool ActiveCameraAxes(TAffineVector& Direction, TAffineVector& Up) override {
    if (!HasCameraAxes) return false;
    Direction = CameraDirection;
    Up = CameraUp;
    return true;
  }

  int32_t ActiveViewport() const override { return Viewport; }
  bool CameraPositions(TAffineVector& C, TAffineVector& T) override {
    if (!HasCamera) return false;
    C = Camera;
    T = Target;
    return true;
  }
  bool ViewCentreDirection(TAffineVector& Direction) override {
    if (!HasViewDirection) return false;
    Direction = ViewDirection;
    return true;
  }
  void FlyCameraTo(const TAffineVector& T, const TAffineVector& C) override {
    Flights.emplace_back(T, C);
  }
  bool TextureViewShown() const override { return TextureView; }
  bool FlatShaded() const override { return Flat; }
  bool CurrentDisplayHasMeshShape() const override { return DisplayMatches; }
  TEditorPage CurrentPage() const override { return Page; }

  void ShowDocumentTitle(const std::string& T) override { Title = T; }
  // Told each step a save comes to: a test holds the save there or changes a file right then.
  std::function<void(TSaveStep)> OnSaveStep;
  void SaveStep(TSaveStep Step) override {
    if (OnSaveStep) OnSaveStep(Step);
  }
  std::vector<std::string> MaterialNames() override { return Materials; }
  void MaterialForNewFaceGroup(std::string& Name) override {
    if (!Materials.empty()) Name = Materials.front();
  }
  uint8_t CurrentEditScope() const override { return Scope; }
  bool RotateAroundCenterOfMass() const override { return CenterOfMass; }

 protected:
  // Records the dialog and takes the next answer; false when the dialog is cancelled.
  bool Next(const std::string& Caption, const std::string& Prompt, const std::string& Items,
            int32_t Rows, const std::string& Text, TAnswer& A) {
    Asked.push_back({Caption, Prompt, Items, Rows, Text});
    if (Answers.empty()) return false;
    A = Answers.front();
    Answers.pop_front();
    return A.Ok;
  }
  bool TwoChoices(const std::string& Caption, const std::string& Prompt, const std::string& Items1,
                  const std::string& Items2, int32_t Rows, int32_t& Index1, int32_t& Index2) {
    TAnswer A;
    if (!Next(Caption, Prompt, Items1 + "|\r\n" + Items2, Rows, "", A)) return false;
    Index1 = A.Index;
    Index2 = A.Index2;
    return true;
  }
};
