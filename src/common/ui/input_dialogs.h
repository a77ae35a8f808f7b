#pragma once

// The input dialogs: modal windows built from code at each call, laid out in dialog units of the
// dialog font (a prompt on top, rows of fields, OK and Cancel at the bottom). Every function
// returns true only when the user pressed OK, and only then writes its in/out arguments (unless
// its comment says otherwise). Float fields step with the mouse wheel, the factor chosen by the
// modifier keys; a float field whose text does not read is marked and keeps OK from closing.

#include <QDialog>
#include <QFont>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/keyboard_helpers.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TRxCalcEdit;

// The shared window of the input dialogs. Rows are added from the top; each Add... places its
// control under the previous one and returns it.
class TInputDialog : public QDialog {
  Q_OBJECT
 public:
  TInputDialog(const QString& Caption, const QString& Prompt, int32_t ClientWidthUnits = 180,
               int32_t PromptWidthUnits = 164);

  // Dialog units in pixels.
  int32_t U(int32_t N) const;
  int32_t VU(int32_t N) const;
  int32_t FieldLeft() const { return U(8); }
  int32_t FieldWidth() const { return U(FieldUnits); }
  // Bottom of the last control placed.
  int32_t Bottom() const { return LastBottom; }
  void SetBottom(int32_t Y) { LastBottom = Y; }
  QLabel* PromptLabel() const { return Prompt; }

  // A word-wrapped label Gap px under the previous control (or at the given top).
  QLabel* AddLabel(const QString& Text, int32_t Gap, int32_t Top = -1);
  TRxCalcEdit* AddFloat(const QString& Name, long double Min, long double Max, int32_t Step,
                        bool WheelHint, int32_t Gap = 5);
  QSpinBox* AddInteger(int32_t Value, int32_t Min, int32_t Max, int32_t Increment, bool Editable,
                       int32_t Gap = 5);
  QComboBox* AddDropDown(const QStringList& Items, int32_t Index, int32_t Gap = 5);
  QComboBox* AddComboEdit(const QStringList& Items, const QString& Text, int32_t Gap = 5);
  QCheckBox* AddCheck(const QString& Caption, bool Checked, int32_t Gap = 5);
  // The Copy/Paste row of the three-value dialogs, 15 px under the previous control.
  void AddClipboardRow();
  // OK and Cancel 15 px under the previous control; the client height becomes Cancel's bottom
  // plus BottomGap. Without a Cancel caption only OK is made.
  void AddButtons(int32_t OkLeftUnits = 38, int32_t CancelLeftUnits = 92, int32_t BottomGap = 13,
                  const QString& OkCaption = "OK", const QString& CancelCaption = "Cancel");
  QPushButton* OkButton() const { return Ok; }
  QPushButton* CancelButton() const { return Cancel; }

  // Field width in units (164 normally, 244 in the wide layout).
  int32_t FieldUnits = 164;
  // Resizable windows keep their minimum size; the others are fixed when run.
  bool Resizable = false;

  // Runs the dialog modally; true on OK. The window active before is activated again.
  bool Run();

  // One wheel event: throttled by the shared 50 ms rule, steps the focused float field.
  void HandleWheel(int32_t Delta, TShiftState Shift);
  void CopyToClipboard();
  void PasteFromClipboard();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void childEvent(QChildEvent* Event) override;

 private:
  void TryAccept();

  QLabel* Prompt = nullptr;
  QPushButton* Ok = nullptr;
  QPushButton* Cancel = nullptr;
  int32_t Cx = 0, Cy = 0;
  int32_t LastBottom = 0;
  const QEvent* LastWheel = nullptr;
  QPointer<QWidget> PreviouslyActive;
};

bool InputQueryInteger(const QString& Caption, const QString& Prompt, int32_t& Value, int32_t Min,
                       int32_t Max, int32_t Increment, bool Editable);
bool InputQueryHotKey(const QString& Caption, const QString& Prompt, QKeySequence& Key);
bool InputQueryComboIndex(const QString& Caption, const QString& Prompt, const std::string& Items,
                          int32_t& Index);
bool InputQueryComboText(const QString& Caption, const QString& Prompt, const std::string& Items,
                         std::string& Text);
bool InputQueryExtended(const QString& Caption, const QString& Prompt, long double& Value,
                        double Min, double Max, int32_t Step);
bool InputQuerySingle(const QString& Caption, const QString& Prompt, float& Value, float Min,
                      float Max, int32_t Step);
bool InputQueryIntegerAndExtended(const QString& Caption, const QString& Prompt,
                                  const QString& Label2, int32_t& IntValue, long double& FloatValue,
                                  int32_t IntMin, int32_t IntMax, double FloatMin, double FloatMax,
                                  int32_t Step);
bool InputQueryTwoIntegers(const QString& Caption, const QString& Prompt, const QString& Label2,
                           int32_t& Value1, int32_t& Value2, int32_t Min1, int32_t Max1,
                           int32_t Min2, int32_t Max2, int32_t Increment, bool Editable);
bool InputQueryThreeIntegers(const QString& Caption, const QString& Prompt, int32_t& Value1,
                             int32_t& Value2, int32_t& Value3, int32_t Min1, int32_t Max1,
                             int32_t Min2, int32_t Max2, int32_t Min3, int32_t Max3,
                             int32_t Increment1, int32_t Increment2, int32_t Increment3,
                             bool Editable);
bool InputQueryThreeExtended(const QString& Caption, const QString& Prompt, long double& Value1,
                             long double& Value2, long double& Value3, float Min1, float Max1,
                             float Min2, float Max2, float Min3, float Max3, int32_t Step1,
                             int32_t Step2, int32_t Step3);
bool InputQueryThreeSingles(const QString& Caption, const QString& Prompt, float& Value1,
                            float& Value2, float& Value3, float Min1, float Max1, float Min2,
                            float Max2, float Min3, float Max3, int32_t Step1, int32_t Step2,
                            int32_t Step3);
// V must hold at least three elements; otherwise a beep and false without a dialog.
bool InputQueryVector(const QString& Caption, const QString& Prompt, std::vector<float>& V,
                      float Min1, float Max1, float Min2, float Max2, float Min3, float Max3,
                      int32_t Step1, int32_t Step2, int32_t Step3);
// True only on OK with a button checked; OK with none checked sets Index to -1 and gives false.
// No items: Index -1 and false without a dialog.
bool InputQueryRadio(const QString& Caption, const QString& Prompt, const std::string& Items,
                     int32_t& Index);
// On OK Value is written even when no button is checked (then Index is -1 and the result false).
bool InputQueryRadioAndSingle(const QString& Caption, const QString& Prompt, const QString& Label2,
                              const std::string& Items, int32_t& Index, float& Value, float Min,
                              float Max, int32_t Step);
bool InputQueryComboAndCheck(const QString& Caption, const QString& Prompt,
                             const std::string& Items, const std::string& CheckCaption,
                             int32_t& Index, bool& Checked);
bool InputQueryComboAndInteger(const QString& Caption, const QString& Prompt,
                               const std::string& Items, int32_t& Index, int32_t& Value,
                               int32_t Min, int32_t Max, int32_t Increment, bool Editable);
bool InputQueryTwoCombos(const QString& Caption, const QString& Prompt, const QString& Label2,
                         const std::string& Items1, const std::string& Items2, int32_t& Index1,
                         int32_t& Index2);
bool InputQueryThreeCombos(const QString& Caption, const QString& Prompt, const QString& Label2,
                           const QString& Label3, const std::string& Items1,
                           const std::string& Items2, const std::string& Items3, int32_t& Index1,
                           int32_t& Index2, int32_t& Index3);
bool InputQueryTwoCombosAndSingle(const QString& Caption, const QString& Prompt,
                                  const QString& Label2, const QString& Label3,
                                  const std::string& Items1, const std::string& Items2,
                                  int32_t& Index1, int32_t& Index2, float& Value, float Min,
                                  float Max, int32_t Step);
bool InputQueryTwoCombosTwoIntegers(const QString& Caption, const QString& Prompt,
                                    const QString& Label2, const QString& Label3,
                                    const QString& Label4, const std::string& Items1,
                                    const std::string& Items2, int32_t& Index1, int32_t& Index2,
                                    int32_t& Value1, int32_t& Value2, int32_t Min1, int32_t Max1,
                                    int32_t Min2, int32_t Max2, int32_t Increment1,
                                    int32_t Increment2, bool Editable);
bool InputQueryComboAndSingle(const QString& Caption, const QString& Prompt, const QString& Label2,
                              const std::string& Items, int32_t& Index, float& Value, float Min,
                              float Max, int32_t Step);
bool InputQueryTwoSingles(const QString& Caption, const QString& Prompt, float& Value1,
                          float& Value2, float Min1, float Max1, float Min2, float Max2,
                          int32_t Step1, int32_t Step2);
bool InputQueryIntegerAndCheck(const QString& Caption, const QString& Prompt,
                               const QString& CheckCaption, int32_t& Value, bool& Checked,
                               int32_t Min, int32_t Max, int32_t Increment, bool Editable);
bool InputQueryTextAndInteger(const QString& Caption, const QString& Prompt, const QString& Label2,
                              int32_t& Value, std::string& Text, int32_t Min, int32_t Max,
                              int32_t Increment, bool Editable);
bool InputQueryFontText(const QString& Caption, const QString& Prompt, const QFont& Font,
                        std::string& Text);
bool InputQueryComboEdit(const QString& Caption, const QString& Prompt, std::string& Text,
                         const std::string& Lines, const QString& Help);
bool InputQuerySixComboEdits(const QString& Caption, const QString& Prompt, const QString& Label2,
                             std::array<std::string, 6>& Texts,
                             const std::array<std::string, 6>& Lines, const QString& Help);

// The platform's plain questions (a line of text, one item of a list, an integer), each in a
// window at least as wide as its title needs. True, with the answer written, on OK.
bool AskTextLine(QWidget* Parent, const QString& Caption, const QString& Prompt, QString& Text);
bool AskListItem(QWidget* Parent, const QString& Caption, const QString& Prompt,
                 const QStringList& Items, int32_t& Index);
bool AskIntegerValue(QWidget* Parent, const QString& Caption, const QString& Prompt, int32_t& Value,
                     int32_t Min, int32_t Max, int32_t Step);
