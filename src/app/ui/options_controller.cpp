// The "Options" window's wiring: it fills its controls from the settings and every change of a
// control is applied to the displays at once and written into the form storage.

#include "app/ui/options_controller.h"

#include <QAction>
#include <QColor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>

#include "app/data_paths.h"
#include "app/main_loop.h"
#include "app/grid_display.h"
#include "app/options_tags.h"
#include "app/shell_settings.h"
#include "app/ui/display_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/options_window.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/form_storage_helpers.h"
#include "common/ui/color_pick.h"
#include "common/ui/form_placement.h"
#include "common/vector_text_forms.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/spline_bending.h"
#include "model/undo_history.h"

namespace {

QString OptionsVectorText(const TAffineVector& V) {
  return QString::fromStdString(FormatVector(V));
}

// Reads a vector kept as one text value. A missing or empty value gives Default, and so does text
// that cannot be parsed: V is not returned then, whatever the parser left in it.
TAffineVector OptionsStoredVector(const TFormStorage& Storage, const char* Key,
                                  TAffineVector Default) {
  const QString Text = Storage.StoredValue(QString::fromLatin1(Key));
  TAffineVector V = Default;
  if (Text.isEmpty() || !TryTextToVector(Text.toStdString(), V)) return Default;
  return V;
}

// Image counts from 0: "BackImage" and 2 give "BackImage2", to which ApplyStoredBackImages adds
// "Show" for the visibility key.
QString OptionsBackImageKey(const char* Prefix, int32_t Image) {
  return QString::fromLatin1(Prefix) + QString::number(Image);
}

// The colour a colour button of the options window stands for (Windows colour); -1 for a tag
// that is no colour button.
int32_t OptionsButtonColour(const TShellSettings& S, int32_t Tag) {
  // These tags must match the AskColor cases of OptionsCheckBox1Click. A colour button in
  // OptionTags without a case here is passed over by ShowOptionsButtonColours and keeps its old
  // colour.
  switch (Tag) {
    case 7:
      return S.EditorLinesColor;
    case 9:
      return S.EditorSelPointsColor;
    case 10:
      return S.EditorDeSelPointsColor;
    case 12:
      return S.TXGridColor;
    case 15:
      return S.TxRamkaColor;
    case 17:
      return S.TxLinesColor;
    case 19:
      return S.TxPointsSelColor;
    case 20:
      return S.TxPointsDeSelColor;
    case 21:
      return S.BackGroundColor;
    case 45:
      return S.SplineLineColor;
    default:
      return -1;
  }
}

// Every colour button shows the colour it stands for now (the menus change them too).
void ShowOptionsButtonColours(TFormOptions1& W, const TShellSettings& S) {
  for (const TOptionTag& Row : OptionTags) {
    if (Row.Control != TOptionControl::ColorButton) continue;
    const int32_t Colour = OptionsButtonColour(S, Row.Tag);
    // Tests for >= 0 because 0 is a real colour, black; only a negative value means that the tag
    // has none.
    if (Colour >= 0) W.SetColour(Row.Tag, QColorOfWindows(Colour));
  }
}

// Calls no Save itself: the Closed handler does that right after, while FormDestroyOptionsWindow
// returns without it.
void StoreOptionsWindowPlacement(TFormOptions1& W, TFormStorage& Storage) {
  SaveFormPlacement(&W, &Storage, QStringLiteral("OptionsPanelLeft"),
                    QStringLiteral("OptionsPanelTop"), QStringLiteral("OptionsPanelWidth"),
                    QStringLiteral("OptionsPanelHeight"));
  Storage.SetValue(QStringLiteral("OptionsPanelStayOnTop"),
                   W.CheckBox3->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace

// Appends both actions to the menu it is given. The options window is not made here but on the
// first Options2Click, so the other methods have to allow for a null FormOptions1.
TOptionsController::TOptionsController(TWindowServices& Services, QMenu* Options1)
    : Services_(Services) {
  Options1->addSeparator();
  Options2 = Options1->addAction(QStringLiteral("Options ..."));
  Options2->setObjectName(QStringLiteral("Options2"));
  Options2->setShortcut(QKeySequence(Qt::Key_F11));
  connect(Options2, &QAction::triggered, this, [this] { Options2Click(); });
  Colliderstransparency1 = Options1->addAction(QStringLiteral("Colliders transparency"));
  Colliderstransparency1->setObjectName(QStringLiteral("Colliderstransparency1"));
  connect(Colliderstransparency1, &QAction::triggered, this,
          [this] { Colliderstransparency1Click(); });
}

TOptionsController::~TOptionsController() = default;

// Toggles the options window. The first call also builds it, fills its controls and restores its
// placement; later calls only hide or show the same window.
void TOptionsController::Options2Click() {
  TShellSettings& Settings = Services_.Settings();
  TFormStorage& FormStorage1 = Services_.Storage();
  if (FormOptions1 == nullptr) {
    FormOptions1 = new TFormOptions1(Services_.Window());
    // One signal serves all the controls; the tag it carries tells OptionsCheckBox1Click which of
    // them changed.
    connect(FormOptions1, &TFormOptions1::OptionChanged, this,
            [this](int Tag) { Services_.Runner().RunTick([&] { OptionsCheckBox1Click(Tag); }); });
    connect(FormOptions1, &TFormOptions1::Closed, this, [this] {
      TFormStorage& Storage = Services_.Storage();
      StoreOptionsWindowPlacement(*FormOptions1, Storage);
      // Comes before Save, which needs the folder to write into.
      EnsureUserDataFolder();
      Storage.Save();
    });
    FillOptionsControls();
    RestoreFormPlacement(FormOptions1, &FormStorage1, QStringLiteral("OptionsPanelLeft"),
                         QStringLiteral("OptionsPanelTop"), QStringLiteral("OptionsPanelWidth"),
                         QStringLiteral("OptionsPanelHeight"), 50, 50);
  }
  // Done only on the way to being shown. The other controls are not refilled here, so code that
  // changes their settings elsewhere must update the window itself, as Colliderstransparency1Click
  // does with tag 22.
  if (!FormOptions1->isVisible()) ShowOptionsButtonColours(*FormOptions1, Settings);
  FormOptions1->setVisible(!FormOptions1->isVisible());
}

void TOptionsController::FormDestroyOptionsWindow() {
  TFormStorage& FormStorage1 = Services_.Storage();
  if (FormOptions1 == nullptr) return;
  // Must precede the delete, since the placement and the stay-on-top box are read from the window.
  StoreOptionsWindowPlacement(*FormOptions1, FormStorage1);
  delete FormOptions1;
  // Null makes the next Options2Click build a fresh window and OptionsCheckBox1Click return early.
  FormOptions1 = nullptr;
}

// Copies the settings into the controls by tag, the same numbers that OptionsCheckBox1Click
// switches on, so a new option needs a line in both. FormOptions1 must exist. Without a scene the
// picture controls are left as the window made them.
void TOptionsController::FillOptionsControls() {
  TShellSettings& Settings = Services_.Settings();
  TFormStorage& FormStorage1 = Services_.Storage();
  TMainScene* Scene3D = Services_.Scene();
  TFormOptions1& W = *FormOptions1;
  const TShellSettings& S = Settings;
  W.SetChecked(1, S.GridVisible);
  W.SetChecked(2, S.GridAxisVisible);
  // The live grid is asked first, so the control shows where the grid really stands even if the
  // settings say otherwise.
  W.SetVector(3, Scene3D ? Scene3D->GLXYZGrid1->Position : S.GridPosition);
  W.SetIndex(4, Scene3D ? Scene3D->GetGridAxis() : S.GridAxis);
  W.SetNumber(5, S.GridScale);
  W.SetNumber(6, S.EditorTrigsSize);
  W.SetNumber(8, S.EditorPointsSize);
  W.SetNumber(11, S.TXGridX);
  W.SetNumber(13, S.TXGridY);
  W.SetNumber(14, S.TxRamkaSize);
  W.SetNumber(16, S.TxLinesWidth);
  W.SetNumber(18, S.TexturePointsSize);
  W.SetNumber(22, S.CollidersTrancparency);
  W.SetNumber(24, S.SmoothCamera);
  W.SetNumber(25, S.MaxFPS);
  W.SetNumber(26, S.MinDistancePointSelection);
  W.SetChecked(36, S.FlatShaded);
  // A stored mode past the end of the list is shown as its last entry; the setting itself is not
  // changed.
  W.SetIndex(39, ClampInt(S.AntiAliasing, 0, AntiAliasingModeCount - 1));
  W.SetNumber(40, S.UndoMaxLength);
  W.SetNumber(41, S.UndoTxMaxLength);
  // The scope comes from the editor, not from the settings; case 42 of OptionsCheckBox1Click
  // likewise stores nothing.
  W.SetIndex(42, Services_.Host().CurrentEditScope());
  W.SetNumber(43, S.UserPointSize);
  W.SetNumber(44, S.SplineNodeSize);
  W.SetNumber(46, S.SplineLineWidth);
  W.SetNumber(47, S.SplineLineParts);
  W.SetIndex(48, S.AxisPicPos);
  // Read straight from the storage, where case 49 writes it as 1 or 0; the box is ticked when
  // nothing is stored.
  W.SetChecked(49, ReadStoredBoolean(FormStorage1, QStringLiteral("FrontGrid"), true));
  if (Scene3D) {
    const TAxisPictureOptions& P = Scene3D->A4View->PictureOptions;
    for (int32_t I = 0; I < 3; ++I) {
      // Images 0 to 2 live in Views 1 to 3, and their show boxes have every second tag: image 2 is
      // Views[3] with tag 31.
      const TAxisPictureOptions::TView& V = P.Views[static_cast<size_t>(I + 1)];
      W.SetChecked(27 + 2 * I, V.Show);
      W.SetPictureCaption(I, QString::fromStdString(V.FileName));
      W.SetImageSize(I, V.Width, V.Height);
    }
    W.SetVector(37, P.Offsets);
  }
  ShowOptionsButtonColours(W, S);
  {
    // Keeps the box from reporting this as a click by the user.
    const QSignalBlocker Block(W.CheckBox3);
    W.CheckBox3->setChecked(
        ReadStoredBoolean(FormStorage1, QStringLiteral("OptionsPanelStayOnTop"), true));
  }
  // The box was set silently, so its handler is called by hand; this also applies the state when
  // the box already had the stored value.
  W.CheckBox3Click();
}

// Brings the three background pictures from the storage into the scene; does nothing without a
// scene.
void TOptionsController::ApplyStoredBackImages() {
  TFormStorage& FormStorage1 = Services_.Storage();
  TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D) return;
  TA4View& A = *Scene3D->A4View;
  TAxisPictureOptions& P = A.PictureOptions;
  // One vector holds the widths of all three images and the next one their heights, a component
  // per image: with {4, 2, 1} here, image 1 is 2 wide. Missing or unreadable text gives 1 for all
  // three.
  const TAffineVector SizeX = OptionsStoredVector(FormStorage1, "BackImageSizeX", {1, 1, 1});
  const TAffineVector SizeY = OptionsStoredVector(FormStorage1, "BackImageSizeY", {1, 1, 1});
  for (int32_t I = 0; I < 3; ++I) {
    TAxisPictureOptions::TView& V = P.Views[static_cast<size_t>(I + 1)];
    V.FileName = FormStorage1.StoredValue(OptionsBackImageKey("BackImage", I)).toStdString();
    V.Show = ReadStoredBoolean(FormStorage1, OptionsBackImageKey("BackImage", I) + "Show", false);
    // Kept within 0 to 3 whatever the storage holds; 0 when nothing is stored.
    V.Corner = ClampInt(ReadStoredInteger(FormStorage1, OptionsBackImageKey("BackImageUpAxis", I),
                                          0, sbClamp, 0, 3),
                        0, 3);
    // Only an image with a file name asks to be loaded.
    V.ReloadRequested = !V.FileName.empty();
    V.Width = SizeX[static_cast<size_t>(I)];
    V.Height = SizeY[static_cast<size_t>(I)];
  }
  P.Offsets = OptionsStoredVector(FormStorage1, "BackImagePos", {0, 0, 0});
  // One call after the loop is enough, since the names, sizes, corners and offsets of all the
  // images are set by now.
  A.UpdateBackgroundPlanes();
}

void TOptionsController::Colliderstransparency1Click() {
  TShellSettings& Settings = Services_.Settings();
  TFormStorage& FormStorage1 = Services_.Storage();
  // A copy for the dialog to edit, so a cancelled dialog leaves the setting untouched.
  int32_t Level = Settings.CollidersTrancparency;
  if (!Services_.Host().InputQueryInteger("Colliders Trancparency level",
                                          "Enter a trancparency level ( 0..100 )", Level, 1, 100))
    return;
  Settings.CollidersTrancparency = ClampInt(Level, 0, 100);
  // The setting is a percentage, the scene takes a fraction: 40 becomes 0.4.
  Services_.SetCollidersTransparency(static_cast<float>(Settings.CollidersTrancparency) / 100);
  FormStorage1.WriteStoredInteger(QStringLiteral("CollidersTrancparency"),
                                  Settings.CollidersTrancparency);
  // The window may not have been made yet; if it has, its control follows the menu's change.
  if (FormOptions1 != nullptr) FormOptions1->SetNumber(22, Settings.CollidersTrancparency);
  // Saved at once, because this command can run with no options window open whose closing would
  // save it.
  EnsureUserDataFolder();
  FormStorage1.Save();
}

// Applies the change of the control with this tag. The usual case reads the control, updates the
// setting and the display, and writes the value under the row's key; the file itself is saved when
// the window closes. A case that ends in break reaches the common redraw at the end, while a
// return skips it, as after a cancelled dialog.
void TOptionsController::OptionsCheckBox1Click(int32_t Tag) {
  TShellSettings& Settings = Services_.Settings();
  TFormStorage& FormStorage1 = Services_.Storage();
  TMainScene* Scene3D = Services_.Scene();
  TMsEdit* MsEd1 = Services_.MeshEditor();
  TDisplayCopies* DisplayCopies = Services_.DisplayCopies();
  if (FormOptions1 == nullptr || !Scene3D) return;
  TFormOptions1& W = *FormOptions1;
  TMainScene& S = *Scene3D;
  TFormStorage& F = FormStorage1;
  const TOptionTag* Row = FindOptionTag(Tag);
  if (Row == nullptr) return;
  // Empty for a row without a key, so a case that writes through Key needs one in OptionTags.
  const QString Key = Row->Key != nullptr ? QString::fromLatin1(Row->Key) : QString();
  // Cuts the fraction off: 2.7 gives 2. It reads the control of the current Tag, so cases shared
  // by several tags can use it unchanged.
  const auto Int = [&] { return static_cast<int32_t>(W.Number(Tag)); };
  // Opens the colour dialog on Current; false when cancelled.
  const auto AskColor = [&](int32_t& Current) {
    // Callers pass the settings field itself. It is changed and stored only when a colour was
    // picked, which is why the colour cases have no write of their own and return at once on
    // false.
    QColor C = QColorOfWindows(Current);
    // Opened from the options window, the picker stays above it.
    if (!PickColor(FormOptions1, C)) return false;
    Current = WindowsOfQColor(C);
    F.WriteStoredInteger(Key, Current);
    return true;
  };
  TAxisPictureOptions& Pictures = S.A4View->PictureOptions;
  switch (Tag) {
    case 1:
      Settings.GridVisible = W.Checked(1);
      // The first argument tells the two menu items apart: false for the grid, true for its axes,
      // as in case 2.
      Services_.SetGridItemChecked(false, Settings.GridVisible);
      S.SetGridVisible(Settings.GridVisible);
      F.WriteStoredBoolean(Key, Settings.GridVisible);
      break;
    case 2:
      Settings.GridAxisVisible = W.Checked(2);
      Services_.SetGridItemChecked(true, Settings.GridAxisVisible);
      S.SetGridAxisVisible(Settings.GridAxisVisible);
      Services_.RequestRebuild(true, true, false);
      F.WriteStoredBoolean(Key, Settings.GridAxisVisible);
      break;
    case 3:
      Settings.GridPosition = W.Vector(3);
      Settings.GridPositionSet = true;
      S.SetGridPosition(Settings.GridPosition);
      F.SetValue(Key, OptionsVectorText(Settings.GridPosition));
      break;
    case 4:
      // Keeps the setting a valid axis number; a negative index becomes 0.
      Settings.GridAxis = ClampInt(W.Index(4), 0, 2);
      S.SetGridAxis(Settings.GridAxis);
      S.ChangeGridStep();
      F.WriteStoredInteger(Key, W.Index(4));
      break;
    case 5:
      Settings.GridScale = Int();
      // The scene has a scale of its own, which must be set before ChangeGridStep is called.
      S.GridScale = Settings.GridScale;
      S.ChangeGridStep();
      F.WriteStoredInteger(Key, Settings.GridScale);
      break;
    case 6:
      Services_.DisplaySettings().ApplyEditorTrigsSize(static_cast<float>(W.Number(6)));
      // Nothing in this case assigns the setting; it relies on ApplyEditorTrigsSize to do so, so
      // the write must come after that call. Cases 8, 24 and 39 work the same way.
      F.WriteStoredSingle(Key, Settings.EditorTrigsSize);
      break;
    case 7:
      if (!AskColor(Settings.EditorLinesColor)) return;
      Services_.DisplaySettings().ApplyEditorLinesColor(Settings.EditorLinesColor);
      break;
    case 8:
      Services_.DisplaySettings().ApplyEditorPointsSize(static_cast<float>(W.Number(8)));
      F.WriteStoredSingle(Key, Settings.EditorPointsSize);
      break;
    case 9:
      if (!AskColor(Settings.EditorSelPointsColor)) return;
      Services_.DisplaySettings().ApplyEditorSelPointsColor(Settings.EditorSelPointsColor);
      break;
    case 10:
      if (!AskColor(Settings.EditorDeSelPointsColor)) return;
      Services_.DisplaySettings().ApplyEditorDeSelPointsColor(Settings.EditorDeSelPointsColor);
      break;
    // Both steps of the texture grid share this code: Tag picks the field, and Int and Key already
    // follow Tag.
    case 11:
    case 13:
      (Tag == 11 ? Settings.TXGridX : Settings.TXGridY) = Int();
      Services_.ApplyTextureGrid();
      F.SetValue(Key, QString::number(Int()));
      break;
    case 12:
      if (!AskColor(Settings.TXGridColor)) return;
      Services_.ApplyTextureGrid();
      break;
    case 14:
      Services_.DisplaySettings().ApplyTxRamkaSize(static_cast<float>(Int()));
      F.WriteStoredInteger(Key, Int());
      break;
    case 15:
      if (!AskColor(Settings.TxRamkaColor)) return;
      Services_.DisplaySettings().ApplyTxRamkaColor(Settings.TxRamkaColor);
      break;
    case 16:
      Services_.DisplaySettings().ApplyTxLinesWidth(static_cast<float>(Int()));
      F.WriteStoredInteger(Key, Int());
      break;
    case 17:
      if (!AskColor(Settings.TxLinesColor)) return;
      Services_.DisplaySettings().ApplyTxLinesColor(Settings.TxLinesColor);
      break;
    case 18:
      Services_.DisplaySettings().ApplyTexturePointsSize(static_cast<float>(Int()));
      F.WriteStoredInteger(Key, Int());
      break;
    case 19:
      if (!AskColor(Settings.TxPointsSelColor)) return;
      Services_.DisplaySettings().ApplyTxPointsSelColor(Settings.TxPointsSelColor);
      break;
    case 20:
      if (!AskColor(Settings.TxPointsDeSelColor)) return;
      Services_.DisplaySettings().ApplyTxPointsDeselColor(Settings.TxPointsDeSelColor);
      break;
    case 21:
      // Takes the colour the viewer really has, so the dialog opens on what is seen and not on an
      // older setting.
      if (S.Viewer != nullptr)
        Settings.BackGroundColor = WindowsOfQColor(QColor::fromRgbF(
            S.Viewer->Buffer.BackgroundColor[0], S.Viewer->Buffer.BackgroundColor[1],
            S.Viewer->Buffer.BackgroundColor[2]));
      if (!AskColor(Settings.BackGroundColor)) return;
      Services_.DisplaySettings().ApplyBackGroundColor(Settings.BackGroundColor);
      break;
    case 22:
      Settings.CollidersTrancparency = Int();
      F.WriteStoredInteger(Key, Settings.CollidersTrancparency);
      break;
    case 24:
      Services_.DisplaySettings().ApplySmoothCamera(static_cast<float>(W.Number(24)));
      F.WriteStoredSingle(Key, Settings.SmoothCamera);
      break;
    case 25:
      Settings.MaxFPS = static_cast<float>(W.Number(25));
      // The clock takes the shortest time between frames, not a rate, hence the conversion.
      Services_.Loop().FrameClock.SetMinDeltaTime(MaxFPSInterval(Settings.MaxFPS));
      F.WriteStoredSingle(Key, Settings.MaxFPS);
      break;
    case 26:
      Settings.MinDistancePointSelection = static_cast<float>(W.Number(26));
      // Without a mesh editor the setting alone is changed and stored.
      if (MsEd1) MsEd1->MinDistancePointSelection = Settings.MinDistancePointSelection;
      F.WriteStoredSingle(Key, Settings.MinDistancePointSelection);
      break;
    case 27:
    case 29:
    case 31: {
      // Show boxes and file buttons alternate, so an image's tags lie two apart: tag 29 gives I =
      // 1 and so Views[2]. The file buttons below count the same way from 28.
      const int32_t I = (Tag - 27) / 2;
      Pictures.Views[static_cast<size_t>(I + 1)].Show = W.Checked(Tag);
      S.A4View->UpdateBackgroundPlanes();
      F.WriteStoredBoolean(Key, W.Checked(Tag));
      break;
    }
    case 28:
    case 30:
    case 32: {
      const int32_t I = (Tag - 28) / 2;
      TAxisPictureOptions::TView& V = Pictures.Views[static_cast<size_t>(I + 1)];
      const QString Name = QFileDialog::getOpenFileName(
          FormOptions1, QString(), QString::fromStdString(V.FileName),
          QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.png *.tga *.tif *.tiff);;All (*)"));
      // A cancelled dialog gives an empty name, and the old picture stays.
      if (Name.isEmpty()) return;
      V.FileName = Name.toStdString();
      // Set even when the same file is picked again, and before UpdateBackgroundPlanes, so that
      // the call finds the request.
      V.ReloadRequested = true;
      W.SetPictureCaption(I, Name);
      S.A4View->UpdateBackgroundPlanes();
      F.SetValue(Key, Name);
      break;
    }
    case 33:
    case 34:
    case 35: {
      // The tag leads straight to the slot, with the I + 1 of the other cases already in it: 33
      // gives Views[1], 35 gives Views[3].
      TAxisPictureOptions::TView& V = Pictures.Views[static_cast<size_t>(Tag - 32)];
      // The button carries no value, so each click steps on from the current corner.
      V.Corner = NextBackImageUpAxis(V.Corner);
      S.A4View->UpdateBackgroundPlanes();
      F.WriteStoredInteger(Key, V.Corner);
      break;
    }
    case 36:
      Settings.FlatShaded = W.Checked(36);
      // DisplayCopies has its own flag, which must be set before the rebuild is requested.
      if (DisplayCopies) DisplayCopies->FlatShaded = Settings.FlatShaded;
      Services_.RequestRebuild(true, true, false);
      F.WriteStoredBoolean(Key, Settings.FlatShaded);
      break;
    case 37:
      Pictures.Offsets = W.Vector(37);
      S.A4View->UpdateBackgroundPlanes();
      F.SetValue(Key, OptionsVectorText(Pictures.Offsets));
      break;
    case 38: {
      // Whichever size was edited, all six are read and applied. The widths go under the row's
      // first key and the heights under its second, the vector form that ApplyStoredBackImages
      // reads.
      const TAffineVector X = W.ImageSizes(false), Y = W.ImageSizes(true);
      for (size_t I = 0; I < 3; ++I) {
        Pictures.Views[I + 1].Width = X[I];
        Pictures.Views[I + 1].Height = Y[I];
      }
      S.A4View->UpdateBackgroundPlanes();
      F.SetValue(Key, OptionsVectorText(X));
      F.SetValue(QString::fromLatin1(Row->Key2), OptionsVectorText(Y));
      break;
    }
    case 39:
      // A negative index, as from a list with nothing selected, is taken as mode 0.
      Services_.DisplaySettings().ApplyAntiAliasing(std::max(W.Index(39), 0));
      F.WriteStoredInteger(Key, Settings.AntiAliasing);
      break;
    case 40:
      Settings.UndoMaxLength = Int();
      // The undo history works from its own copy of the limit, so the setting alone would not
      // reach it.
      Services_.Document().Undo.MaxLengthSetting = Settings.UndoMaxLength;
      F.WriteStoredInteger(Key, Settings.UndoMaxLength);
      break;
    case 41:
      Settings.UndoTxMaxLength = Int();
      F.WriteStoredInteger(Key, Settings.UndoTxMaxLength);
      break;
    case 42: {
      // The scope is the editor's state, not a stored option, so this case writes nothing and
      // leaves before the common redraw.
      Services_.ChooseEditScope(TransformTargetIndex(W.Index(42)));
      return;
    }
    case 43:
      Settings.UserPointSize = static_cast<float>(W.Number(43));
      // The selection distance is read again from its own control, so the editor has the value the
      // window shows before UpdateUserPointSize runs.
      Settings.MinDistancePointSelection = static_cast<float>(W.Number(26));
      if (MsEd1) MsEd1->MinDistancePointSelection = Settings.MinDistancePointSelection;
      Services_.UpdateUserPointSize();
      F.WriteStoredSingle(Key, Settings.UserPointSize);
      break;
    case 44:
      Settings.SplineNodeSize = static_cast<float>(W.Number(44));
      if (DisplayCopies) DisplayCopies->SplineNodeSize = Settings.SplineNodeSize;
      Services_.RequestRebuild(true, true, false);
      F.WriteStoredSingle(Key, Settings.SplineNodeSize);
      break;
    case 45:
      if (!AskColor(Settings.SplineLineColor)) return;
      Services_.RequestRebuild(true, true, false);
      break;
    case 46:
      Settings.SplineLineWidth = Int();
      Services_.RequestRebuild(true, true, false);
      F.WriteStoredInteger(Key, Settings.SplineLineWidth);
      break;
    case 47:
      Settings.SplineLineParts = Int();
      // This SplineLineParts is a variable outside the settings; it must be set before the rebuild
      // is requested.
      SplineLineParts = Settings.SplineLineParts;
      Services_.RequestRebuild(true, true, false);
      F.WriteStoredInteger(Key, Settings.SplineLineParts);
      break;
    case 48:
      // Limits the choice to 0 to 9 for both the scene and the storage.
      Settings.AxisPicPos = ClampInt(W.Index(48), 0, 9);
      S.AxisPicPos = Settings.AxisPicPos;
      S.PictureRefresh = true;
      F.WriteStoredInteger(Key, Settings.AxisPicPos);
      break;
    case 49:
      S.A4View->FrontGrid = W.Checked(49);
      S.A4View->UpdateBackgroundPlanes();
      F.WriteStoredInteger(Key, W.Checked(49) ? 1 : 0);
      break;
    // A tag that has a row but no case here changes nothing, so the redraw is skipped too.
    default:
      return;
  }
  // Comes after the case has changed the setting, since the buttons take their colours from
  // Settings.
  if (Row->Control == TOptionControl::ColorButton) ShowOptionsButtonColours(W, Settings);
  Services_.Host().KeepFramesRunning();
  // The viewer can be absent even when there is a scene, so it is checked here as in case 21.
  if (S.Viewer != nullptr) S.Viewer->update();
}
