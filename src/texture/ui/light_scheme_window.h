#pragma once

// TFLightScheme, the tool window "Light options": the program's light schemes (page "Vexmo3D",
// kept in "light.dat") and the model's (page "File", the document's list), and the eight lights
// of the selected scheme edited in place. Whichever page is active is the list in use: the
// scene is lit by its selected scheme. Every edit and selection emits OnChange.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

#include "common/keyboard_helpers.h"
#include "model/model_records_ext.h"
#include "texture/light_scheme_editing.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class TAFVEdit;
class TEditorHost;
class TRColorEditor;
class TRxCalcEdit;

class TFLightScheme : public QDialog {
  Q_OBJECT
 public:
  // Host answers the rename question and beeps; it must outlive the window.
  TFLightScheme(QWidget* Parent, TEditorHost& Host);

  // The program's schemes; "Default" at creation.
  TLightOptAss ProgramSchemes;
  int32_t ProgramIndex = 0;
  // The model's schemes: the document's list, which outlives the window.
  TLightOptAss* FileSchemes;
  int32_t FileIndex = -1;
  // The file the hidden "Save" and "Load" use.
  QString SchemesFileName;

  bool isUseVexmoScheme() const;
  // The list in use and its selection; the index may lie outside the list.
  TLightOptAss& CurrentSchemes();
  int32_t CurrentSchemeIndex() const;
  // Points the "File" page at another document's list (a new or opened model) and shows it.
  void SetFileSchemes(TLightOptAss& Schemes);
  // Copies schemes into the model's list, replacing it or (Add) appending to it.
  void SetLightScheme(const TLightOptAss& Schemes, bool Add);
  void SetDataToVexmoListBox();
  void SetDataToVXMFileListBox();
  void UpdateListBox2or3();
  bool GetStayOnTop() const { return FStayOnTop; }
  void SetStayOnTop(bool Value);
  // The selected light (0..7), -1 for none.
  int32_t SelectedLight() const;

  // Handlers.
  void ListBox2Click();
  void PageControl2Change();
  void ListBox1Click();
  void ComboBox1Change();
  void ChangeColorsA();
  void ToolButton5Click();
  void ToolButton1Click(bool Shift);
  void ToolButton2Click();
  void ToolButton6Click();
  void ToolButton3Click();
  void ToolButton4Click();
  // Reads a schemes file into the program's list; a file that does not read leaves the list.
  bool LoadProgramSchemes(const std::string& FileName);
  void Button3Click();
  void Button4Click();
  // One step of the focused number edit (Key: Qt::Key_Up, Key_Down, Key_PageUp, Key_PageDown;
  // or a wheel turn of Wheel); true when an edit took it.
  bool StepFocusedEdit(int Key, int Wheel, Qt::KeyboardModifiers Modifiers);

  // Controls.
  QToolButton *ToolButton5, *ToolButton1, *ToolButton2, *ToolButton6, *ToolButton4, *ToolButton3;
  QTabWidget* PageControl2;
  QWidget *TabSheet4, *TabSheet5;
  QListWidget *ListBox2, *ListBox3;
  QListWidget* ListBox1;
  QCheckBox* CheckBox1;
  TAFVEdit *AFVEdit1, *AFVEdit2;
  QComboBox* ComboBox1;
  std::array<TRxCalcEdit*, 5> RxCalcEdits;  // RxCalcEdit1..5
  QTabWidget* PageControl1;
  std::array<TRColorEditor*, 3> ColorEditors{};  // made on first need
  QCheckBox* CheckBox2;
  QPushButton *Button1, *Button2, *Button3, *Button4;

 signals:
  void OnChange();
  // A list command (clone, delete, rename, move) changed a list of schemes; the scene stays.
  void ListsChanged();

 protected:
  void showEvent(QShowEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildControls();
  QListWidget* CurrentList() const;
  int32_t& CurrentIndexRef();
  void FillList(QListWidget* List, const TLightOptAss& Schemes);
  void SetVisibleOptions(bool Visible);
  // Up (-1) or down (1).
  void MoveSelectedScheme(int32_t Step);
  TLightControls ReadControls() const;
  // The scheme and light the controls edit; null when none.
  TLightOptA* EditedLight();
  void Emit();

  TEditorHost& FHost;
  TLightOptAss FNoSchemes;
  bool FStayOnTop = true;
  bool FLoading = false;
  bool FShownOnce = false;
  TWheelThrottle FStepThrottle;
  std::array<QLabel*, 8> FOptionLabels{};
};
