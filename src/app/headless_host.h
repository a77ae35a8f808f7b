#pragma once

// The host of the commands run without a window (the vxminfo tool): every question is answered
// with the choice its dialog shows first, as a user who presses Enter would: a yes, the values
// given, the drop-down's start item, the first radio button or list item when none is chosen.
// A drop-down that offers an item for all of the others ("<All groups as one>") is answered with
// that item, so that a headless answer never drops geometry the dialog could keep.
// A question that has no choice to take (an empty list) is declined, and its caption is kept so
// that a command that ends for it can be explained.

#include <string>

#include "model/editor_host.h"

class THeadlessHost : public TEditorHost {
 public:
  // The caption of the last question that could not be answered; empty when none was.
  std::string DeclinedQuestion;

  bool ConfirmYesNo(const std::string& Text) override;
  bool InputQuery(const std::string& Caption, const std::string& Prompt,
                  std::string& Text) override;
  bool InputQueryRadio(const std::string& Caption, const std::string& Prompt,
                       const std::vector<std::string>& Items, int32_t& Index) override;
  bool InputQuerySingle(const std::string& Caption, const std::string& Prompt, float& Value,
                        float Min, float Max, int32_t Step) override;
  bool InputQueryTwoSingles(const std::string& Caption, const std::string& Prompt, float& Value1,
                            float& Value2, float Min, float Max, int32_t Step) override;
  bool InputQueryThreeSingles(const std::string& Caption, const std::string& Prompt,
                              TAffineVector& V) override;
  bool InputQueryTwoCombos(const std::string& Caption, const std::string& Prompt,
                           const std::string& Label2, const std::string& Items1,
                           const std::string& Items2, int32_t& Index1, int32_t& Index2) override;
  bool InputQueryTwoLists(const std::string& Caption, const std::string& Prompt,
                          const std::string& Label2, const std::string& Items1,
                          const std::string& Items2, int32_t& Index1, int32_t& Index2,
                          int32_t Rows) override;
  bool InputQueryComboAndSingle(const std::string& Caption, const std::string& Label1,
                                const std::string& Label2, const std::string& Items, int32_t& Index,
                                float& Value, float Min, float Max, int32_t Step) override;
  bool InputQueryRadioAndSingle(const std::string& Caption, const std::string& Prompt,
                                const std::string& Label2, const std::string& Items, int32_t& Index,
                                float& Value, float Min, float Max, int32_t Step) override;
  bool InputQueryListIndex(const std::string& Caption, const std::string& Prompt,
                           const std::string& Items, int32_t& Index, int32_t Rows) override;
  bool InputQueryComboIndex(const std::string& Caption, const std::string& Prompt,
                            const std::string& Items, int32_t& Index) override;
  bool InputQueryComboAndCheck(const std::string& Caption, const std::string& Prompt,
                               const std::string& Items, const std::string& CheckCaption,
                               int32_t& Index, bool& Checked) override;
  bool InputQueryThreeCombos(const std::string& Caption, const std::string& Prompt,
                             const std::string& Label2, const std::string& Label3,
                             const std::string& Items1, const std::string& Items2,
                             const std::string& Items3, int32_t& Index1, int32_t& Index2,
                             int32_t& Index3) override;
  bool InputQueryTwoCombosAndSingle(const std::string& Caption, const std::string& Prompt,
                                    const std::string& Label2, const std::string& Label3,
                                    const std::string& Items1, const std::string& Items2,
                                    int32_t& Index1, int32_t& Index2, float& Value, float Min,
                                    float Max, int32_t Step) override;
  bool InputQueryInteger(const std::string& Caption, const std::string& Prompt, int32_t& Value,
                         int32_t Min, int32_t Max) override;

 private:
  // Index as a drop-down of Items shows it at first; false (the question declined) for no items.
  bool DropDownChoice(const std::string& Caption, const std::string& Items, int32_t& Index);
  // Index as a list or radio group of Count items answers when OK is pressed at once: the item
  // chosen, else the first.
  bool FirstItemChoice(const std::string& Caption, int32_t Count, int32_t& Index);
};
