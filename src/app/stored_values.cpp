/*
 * Fills a TFormStorage with the keys, defaults and property names of the two tables, and finds a
 * table row by its key; both functions only read the tables, so neither needs the other to run
 * first.
 */
#include "app/stored_values.h"

// clang-format off
const char StoredPropertyNames[41][36] = {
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
    // Letter case is ignored, so "gridaxis" finds "GridAxis"; of two keys that differed only in
    // case, the later row would never be found.
    if (Key.compare(QLatin1String(Def.Key), Qt::CaseInsensitive) == 0) return &Def;
  }
  return nullptr;
}

void DeclareStoredValues(TFormStorage& Storage) {
  for (const TStoredValueDef& Def : StoredValueDefs) {
    // An empty default is still a value: FolderViewStartDir declares an empty string, while
    // RecorderFolder, whose Default is nullptr, declares an invalid QVariant.
    Storage.Declare(QLatin1String(Def.Key),
                    Def.Default ? QVariant(QString::fromLatin1(Def.Default)) : QVariant());
  }
  for (const char* Name : StoredPropertyNames) Storage.DeclareProperty(QLatin1String(Name));
}
