/*
 * Answers the editor's dialogs by rule where no user is present. Questions with items go through
 * DropDownChoice or FirstItemChoice, which settle the index or decline, and numbers that come with
 * bounds are held inside them. Dialogs of several parts chain these steps with &&, so the first
 * part that declines ends the question with false and the later parts keep the caller's values.
 * Only the two choice helpers can produce false; they leave the caption in DeclinedQuestion, which
 * nothing here clears again.
 */
#include "app/headless_host.h"

#include "common/core_routines.h"
#include "common/input_dialog_rules.h"

// Index is written only after the decline check, so a declined question leaves it as the caller
// set it.
bool THeadlessHost::DropDownChoice(const std::string& Caption, const std::string& Items,
                                   int32_t& Index) {
  const QStringList Lines = DialogLines(Items);
  const int32_t Start = DropDownStartIndex(Index, static_cast<int32_t>(Lines.size()));
  if (Start < 0) {
    DeclinedQuestion = Caption;
    return false;
  }
  // An item of the form "<All ...>" overrides even an index the caller had chosen. The test is
  // case-sensitive and needs the space: "<All groups as one>" matches, "<All>" does not. The loop
  // runs to the end, so the last match wins.
  Index = Start;
  // Nobody is there to pick the item that takes all the others: it is taken, so that no
  // answer drops what the dialog could keep.
  for (int32_t i = 0; i < static_cast<int32_t>(Lines.size()); ++i)
    if (Lines[i].startsWith(QLatin1String("<All ")) && Lines[i].endsWith(QLatin1Char('>')))
      Index = i;
  return true;
}

// Takes a count instead of the items, so radio groups held in a vector and lists held as text can
// share it. It cannot see the texts and so gives no preference to an "<All ...>" item.
bool THeadlessHost::FirstItemChoice(const std::string& Caption, int32_t Count, int32_t& Index) {
  if (Count <= 0) {
    DeclinedQuestion = Caption;
    return false;
  }
  const int32_t Start = ListStartIndex(Index, Count);
  Index = Start < 0 ? 0 : Start;
  return true;
}

// Commands go ahead with whatever they ask to confirm, so a command must not rely on this question
// to stop it.
bool THeadlessHost::ConfirmYesNo(const std::string&) {
  return true;
}

// Text stays as passed in, so an empty preset comes back as an accepted empty answer.
bool THeadlessHost::InputQuery(const std::string&, const std::string&, std::string&) {
  return true;
}

bool THeadlessHost::InputQueryRadio(const std::string& Caption, const std::string&,
                                    const std::vector<std::string>& Items, int32_t& Index) {
  return FirstItemChoice(Caption, static_cast<int32_t>(Items.size()), Index);
}

// Min above Max means no limits: 12 becomes 10 within 0 to 10, but stays 12 when Min is 1 and Max
// is 0.
bool THeadlessHost::InputQuerySingle(const std::string&, const std::string&, float& Value,
                                     float Min, float Max, int32_t) {
  // The field shows the value held in its bounds.
  if (Min <= Max) Value = static_cast<float>(ClampFloat(Value, Min, Max));
  return true;
}

// Both values share the bounds, but no order between them is enforced: Value1 may stay above
// Value2.
bool THeadlessHost::InputQueryTwoSingles(const std::string&, const std::string&, float& Value1,
                                         float& Value2, float Min, float Max, int32_t) {
  if (Min <= Max) {
    Value1 = static_cast<float>(ClampFloat(Value1, Min, Max));
    Value2 = static_cast<float>(ClampFloat(Value2, Min, Max));
  }
  return true;
}

bool THeadlessHost::InputQueryThreeSingles(const std::string&, const std::string&, TAffineVector&) {
  return true;
}

// Index1 may already have changed when the second list proves empty, so the indices are a full
// answer only after true.
bool THeadlessHost::InputQueryTwoCombos(const std::string& Caption, const std::string&,
                                        const std::string&, const std::string& Items1,
                                        const std::string& Items2, int32_t& Index1,
                                        int32_t& Index2) {
  return DropDownChoice(Caption, Items1, Index1) && DropDownChoice(Caption, Items2, Index2);
}

bool THeadlessHost::InputQueryTwoLists(const std::string& Caption, const std::string&,
                                       const std::string&, const std::string& Items1,
                                       const std::string& Items2, int32_t& Index1, int32_t& Index2,
                                       int32_t) {
  return FirstItemChoice(Caption, static_cast<int32_t>(DialogLines(Items1).size()), Index1) &&
         FirstItemChoice(Caption, static_cast<int32_t>(DialogLines(Items2).size()), Index2);
}

// With no items the && stops before the number, which then keeps its value even if it lies outside
// the bounds.
bool THeadlessHost::InputQueryComboAndSingle(const std::string& Caption, const std::string&,
                                             const std::string&, const std::string& Items,
                                             int32_t& Index, float& Value, float Min, float Max,
                                             int32_t Step) {
  return DropDownChoice(Caption, Items, Index) &&
         InputQuerySingle(Caption, std::string(), Value, Min, Max, Step);
}

bool THeadlessHost::InputQueryRadioAndSingle(const std::string& Caption, const std::string&,
                                             const std::string&, const std::string& Items,
                                             int32_t& Index, float& Value, float Min, float Max,
                                             int32_t Step) {
  return FirstItemChoice(Caption, static_cast<int32_t>(DialogLines(Items).size()), Index) &&
         InputQuerySingle(Caption, std::string(), Value, Min, Max, Step);
}

// Unlike InputQueryComboIndex, this never moves to an "<All ...>" item, because only the number of
// lines is passed on.
bool THeadlessHost::InputQueryListIndex(const std::string& Caption, const std::string&,
                                        const std::string& Items, int32_t& Index, int32_t) {
  return FirstItemChoice(Caption, static_cast<int32_t>(DialogLines(Items).size()), Index);
}

bool THeadlessHost::InputQueryComboIndex(const std::string& Caption, const std::string&,
                                         const std::string& Items, int32_t& Index) {
  return DropDownChoice(Caption, Items, Index);
}

// The check box keeps the caller's state; only the drop-down can decline.
bool THeadlessHost::InputQueryComboAndCheck(const std::string& Caption, const std::string&,
                                            const std::string& Items, const std::string&,
                                            int32_t& Index, bool&) {
  return DropDownChoice(Caption, Items, Index);
}

// Answered from left to right: an empty second list leaves Index3 untouched, while Index1 is
// already settled.
bool THeadlessHost::InputQueryThreeCombos(const std::string& Caption, const std::string&,
                                          const std::string&, const std::string&,
                                          const std::string& Items1, const std::string& Items2,
                                          const std::string& Items3, int32_t& Index1,
                                          int32_t& Index2, int32_t& Index3) {
  return DropDownChoice(Caption, Items1, Index1) && DropDownChoice(Caption, Items2, Index2) &&
         DropDownChoice(Caption, Items3, Index3);
}

bool THeadlessHost::InputQueryTwoCombosAndSingle(const std::string& Caption, const std::string&,
                                                 const std::string&, const std::string&,
                                                 const std::string& Items1,
                                                 const std::string& Items2, int32_t& Index1,
                                                 int32_t& Index2, float& Value, float Min,
                                                 float Max, int32_t Step) {
  return DropDownChoice(Caption, Items1, Index1) && DropDownChoice(Caption, Items2, Index2) &&
         InputQuerySingle(Caption, std::string(), Value, Min, Max, Step);
}

// Follows the same rule as the float queries: reversed bounds leave Value alone.
bool THeadlessHost::InputQueryInteger(const std::string&, const std::string&, int32_t& Value,
                                      int32_t Min, int32_t Max) {
  if (Min <= Max) Value = ClampInt(Value, Min, Max);
  return true;
}
