#include "app/stored_values.h"

namespace {
using T = TStoredType;
constexpr double NoLimit = 0;
}  // namespace

// clang-format off
const std::array<TStoredValueDef, 84> StoredValueDefs = {{
    // Read at the first show, in this order.
    {"AntiAliasing1", T::Integer, "-1", sbClamp, 0, 12},
    {"SmoothCamera1", T::Single, "10", sbClamp, 1, 10000},
    {"MaxFPSValue1", T::Single, "200", sbClamp, MaxFPSLow, MaxFPSHigh},
    {"UndoMaxLength", T::Integer, "20", sbClamp, 2, 1000},
    {"UndoTxMaxLength", T::Integer, "5", sbClamp, 2, 1000},
    {"TexturePaths01", T::Text, "", sbNone, NoLimit, NoLimit},
    {"EditorTrigsSize", T::Single, "2", sbClamp, 1, 1000},
    {"EditorPointsSize", T::Single, "4", sbClamp, 1, 1000},
    {"EditorSelPointsColor", T::Integer, "255", sbNone, NoLimit, NoLimit},
    {"EditorDeSelPointsColor", T::Integer, "16777215", sbNone, NoLimit, NoLimit},
    {"EditorLinesColor", T::Integer, "255", sbNone, NoLimit, NoLimit},
    {"TxLinesWidth", T::Single, "1", sbClamp, 1, 100},
    {"TexturePointsSize", T::Single, "5", sbClamp, 1, 100},
    {"TxPointsSelColor", T::Integer, "255", sbNone, NoLimit, NoLimit},
    {"TxPointsDeSelColor", T::Integer, "16777215", sbNone, NoLimit, NoLimit},
    {"TxLinesColor", T::Integer, "16777215", sbNone, NoLimit, NoLimit},
    {"TxRamkaColor", T::Integer, "16711680", sbNone, NoLimit, NoLimit},
    {"TxRamkaSize", T::Single, "2", sbClamp, 1, 100},
    {"TXGridX", T::Integer, "4", sbClamp, 1, 1000},
    {"TXGridY", T::Integer, "4", sbClamp, 1, 1000},
    {"TXGridColor", T::Integer, "8388607", sbNone, NoLimit, NoLimit},
    {"BackGroundColor", T::Integer, "16768460", sbNone, NoLimit, NoLimit},
    {"JPEGQualityRange", T::Integer, "80", sbClamp, 1, 100},
    {"UserPointSize", T::Single, "1", sbNone, NoLimit, NoLimit},
    {"LigthSourceSize", T::Single, "1", sbNone, NoLimit, NoLimit},
    {"CamFocalLength", T::Single, "50", sbNone, NoLimit, NoLimit},
    {"MinDistancePointSelection", T::Single, "0.1", sbNone, NoLimit, NoLimit},
    {"CollidersTrancparency", T::Integer, "30", sbClamp, 0, 100},
    {"SplineNodeSize", T::Single, "0.5", sbNone, NoLimit, NoLimit},
    {"SplineLineWidth", T::Integer, "1", sbClamp, 1, 99},
    {"SplineLineParts", T::Integer, "20", sbClamp, 2, 99},
    {"SplineLineColor", T::Integer, "16777215", sbNone, NoLimit, NoLimit},
    {"AxisPicPos", T::Integer, "8", sbClamp, 0, 9},
    {"GridVisible", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"GridPosition", T::Text, "", sbNone, NoLimit, NoLimit},
    {"GridAxis", T::Integer, "1", sbClamp, 0, 2},
    {"GridScale", T::Integer, "10", sbNone, NoLimit, NoLimit},
    {"GridAxisVisible", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"SceneLighting", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"FlatShaded", T::Boolean, "False", sbNone, NoLimit, NoLimit},
    // Tool windows' placements; -1 keeps the designed place.
    {"SmoothPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"SmoothPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightMapGenPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightMapGenPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"FolderViewPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"FolderViewPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"FolderViewPanelWidth", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"FolderViewPanelHeight", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightSchemePanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightSchemePanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"OptionsPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"OptionsPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"RecorderPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"RecorderPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"PrimEdLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"PrimEdTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightSchemePanelWidth", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    {"OptionsPanelWidth", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    {"OptionsPanelHeight", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    {"PrimEdWidth", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    {"PrimEdHeight", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    // Stay-on-top flags.
    {"SmoothPanelStayOnTop", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"LightSchemePanelStayOnTop", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"OptionsPanelStayOnTop", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"FolderViewOnTop", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"PrimEdOnTop", T::Boolean, nullptr, sbNone, NoLimit, NoLimit},
    // Everything else.
    {"LightScheme1", T::Text, "Default", sbNone, NoLimit, NoLimit},
    {"FrontGrid", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"ScriptEdOtputPos", T::Integer, "2", sbNone, NoLimit, NoLimit},
    {"FolderViewStartDir", T::Text, "", sbNone, NoLimit, NoLimit},
    {"FolderFavorites", T::Text, "", sbNone, NoLimit, NoLimit},
    {"RecorderFolder", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImage0", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImage1", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImage2", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImage0Show", T::Boolean, "False", sbNone, NoLimit, NoLimit},
    {"BackImage1Show", T::Boolean, "False", sbNone, NoLimit, NoLimit},
    {"BackImage2Show", T::Boolean, "False", sbNone, NoLimit, NoLimit},
    {"BackImageUpAxis0", T::Integer, "0", sbNone, NoLimit, NoLimit},
    {"BackImageUpAxis1", T::Integer, "0", sbNone, NoLimit, NoLimit},
    {"BackImageUpAxis2", T::Integer, "0", sbNone, NoLimit, NoLimit},
    {"BackImagePos", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImageSizeX", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImageSizeY", T::Text, nullptr, sbNone, NoLimit, NoLimit},
}};

const std::array<const char*, 41> StoredPropertyNames = {
    "Panel17.Height", "Panel12.Height", "PageControl4.Height", "Edit2.Text", "Edit2.Font",
    "VXMmakebackup1.Checked", "VXMSavenormals1.Checked", "SaveDialog1.FileName",
    "VXMPhysicsNewton1.Checked", "Rotatearoundcenterofmass1.Checked",
    "Refreshsynchronization1.Checked", "VXMSaveunusedmaterial1.Checked",
    "ShowLigthSources1.Checked", "FontDialog2.Font", "Notrianglesfaceculling1.Checked",
    "VXMNormalizebonesweight1.Checked", "OpenDialog1.FileName", "Slowmode1.Checked",
    "VXMSavesmoothgroups1.Checked", "PageControl1.Width", "CamerasupZ1.Checked",
    "extureGridVisible1.Checked", "UpDown1.Position", "UpDown4.Position", "UpDown6.Position",
    "RxCalcEdit1.Value", "CheckBox2.Checked", "RxCalcEdit2.Value", "CheckBox24.Checked",
    "Panel40.Height", "Panel42.Height", "Panel43.Height", "Panel36.Height", "Panel37.Width",
    "Panel14.Height", "Panel20.Height", "Panel15.Height", "SaveDialog1.FilterIndex",
    "Preview1.Checked", "SelPrimPnt1.Checked", "SelAddTri1.Checked"};
// clang-format on

const TStoredValueDef* FindStoredValueDef(const QString& Key) {
  for (const TStoredValueDef& Def : StoredValueDefs) {
    if (Key.compare(QLatin1String(Def.Key), Qt::CaseInsensitive) == 0) return &Def;
  }
  return nullptr;
}

void DeclareStoredValues(TFormStorage& Storage) {
  for (const TStoredValueDef& Def : StoredValueDefs) {
    Storage.Declare(QLatin1String(Def.Key),
                    Def.Default ? QVariant(QString::fromLatin1(Def.Default)) : QVariant());
  }
  for (const char* Name : StoredPropertyNames) Storage.DeclareProperty(QLatin1String(Name));
}
