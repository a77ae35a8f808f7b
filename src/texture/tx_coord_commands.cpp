// The texture-coordinate commands of the "Texture coord" page, the coordinate list's sync with
// the model and the texture undo's material.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "model/mesh_helpers.h"
#include "model/texture_layers.h"
#include "texture/tx_edit.h"

namespace {

// One shared default object that stands in when no views are attached, so the commands can call
// the views without testing for null.
TTxEditViews& NoViews() {
  static TTxEditViews None;
  return None;
}

constexpr const char* DeselectAllCaption = "Deselect all texture coordinates";
constexpr const char* SelectAllCaption = "Select all texture coordinates";

bool AnySelected(const TTexturPoints& Tx) {
  return std::any_of(Tx.begin(), Tx.end(), [](const TTexturPoint& p) { return p.IsSelected(); });
}

}  // namespace

TTxEditViews& TTxEdit::TxViews() {
  return Views ? *Views : NoViews();
}

// Reads the current mesh, so callers run Guard first and rely on the short circuit of their
// condition. A proxy mesh or a layer other than 0 and 1 is refused with a beep.
bool TTxEdit::TxLayerOk() {
  if (CurTxMesh().MeshType != mtProxy && (FModel.TextureCur == 0 || FModel.TextureCur == 1))
    return true;
  Beep();
  return false;
}

// The common last step of commands that change coordinates or their selection: it marks what must
// be redrawn and then tells the views.
void TTxEdit::UpdateTextureCoord() {
  Mark(TChanges(TChange::TexturePoints) | TChange::RepaintTexCoordList | TChange::RebuildCurrent |
       TChange::RedrawTexPoints);
  TxViews().UpdateTextureCoord();
}

// For changes to the texture indices that triangles hold, as after a deletion, a merge or a layer
// exchange. The commands here call it before UpdateTextureCoord.
void TTxEdit::TrianglesChanged() {
  Mark(TChanges(TChange::Triangles) | TChange::RepaintTriangleList | TChange::RedrawTexTriangles |
       TChange::RebuildCurrent);
}

bool TTxEdit::SelectTxPointsInRect(const TTxPlaneRect& Rect, int32_t Mode, float Aspect) {
  if (!Guard(true, true) || !TxLayerOk() || TxLayer().empty()) return false;
  // NaN edges would make every comparison with the rectangle false, so they are refused; infinite
  // edges pass.
  if (Mode < 0 || Mode > 4 || std::isnan(Rect.X1) || std::isnan(Rect.Y1) || std::isnan(Rect.X2) ||
      std::isnan(Rect.Y2) || !std::isfinite(Aspect)) {
    Beep();
    return false;
  }
  // Modes 3 and 4 select as 0 and 1 do but also set an undo point below; mode 2 replaces the
  // selection.
  const TTxRectSelect How = Mode == 0 || Mode == 3   ? TTxRectSelect::Add
                            : Mode == 1 || Mode == 4 ? TTxRectSelect::Remove
                                                     : TTxRectSelect::Replace;
  // The undo point goes before the first change: a dry run on a copy of the selection bytes
  // would cost as much as the run itself, so the point is added when a candidate exists.
  if (Mode >= 3 &&
      !SelectedTrianglesTxCoords(CurTxMesh(), FModel.FaceCur, FModel.TextureCur).empty())
    AddUndoPoint("Select texture coordinages.");
  SelectTxCoordsInRect(CurTxMesh(), FModel.FaceCur, FModel.TextureCur, Aspect, Rect, How);
  Mark(TChanges(TChange::Selection) | TChange::RedrawTexPoints | TChange::RepaintTexCoordList);
  return true;
}

// Works as a toggle. If any coordinate is selected, all are deselected, whatever AllFlag says. If
// none is, AllFlag selects the whole layer, and otherwise only the coordinates used by the
// selected triangles are selected.
void TTxEdit::SelectDeselectTxCoords(bool AllFlag) {
  if (!Guard(true, false) || !TxLayerOk()) return;
  TTexturPoints& Tx = TxLayer();
  TTxEditViews& V = TxViews();
  // Compared only when real views are attached. On a mismatch the list gets the layer's count and
  // the command ends without touching the selection.
  if (Views && V.TxListCount() != static_cast<int32_t>(Tx.size())) {
    Beep();
    V.SetTxListCount(static_cast<int32_t>(Tx.size()));
    Status(3, "Error 3. Length(MeshA1[MeshCur].Textr1[TextureCur]) <> ListView3.Items.Count");
    return;
  }
  // Read before the loop writes the flags, because it decides both the undo caption and the
  // direction.
  const bool Any = AnySelected(Tx);
  // The branch for the selected triangles reads the current face group, so it needs the stricter
  // Guard.
  if (!AllFlag && !Guard(true, true)) return;
  AddUndoPoint(Any ? DeselectAllCaption : SelectAllCaption);
  if (Any || AllFlag) {
    for (TTexturPoint& p : Tx) p.Selected = Any ? 0 : 1;
  } else {
    for (const int32_t i :
         SelectedTrianglesTxCoords(CurTxMesh(), FModel.FaceCur, FModel.TextureCur))
      Tx[static_cast<size_t>(i)].Selected = 1;
  }
  Mark(TChanges(TChange::Selection) | TChange::RedrawTexPoints);
  UpdateTextureCoord();
}

void TTxEdit::InvertTxCoordSelection() {
  if (!Guard(true, false)) return;
  // Tested here instead of through TxLayerOk because an empty layer is refused as well.
  if (CurTxMesh().MeshType == mtProxy || (FModel.TextureCur != 0 && FModel.TextureCur != 1) ||
      TxLayer().empty()) {
    FHost->Beep();
    return;
  }
  TTexturPoints& Tx = TxLayer();
  AddUndoPoint("Inverse texture coordinages selections");
  int32_t First = -1;
  for (size_t i = 0; i < Tx.size(); ++i) {
    Tx[i].Selected = Tx[i].IsSelected() ? 0 : 1;
    // First becomes the lowest index that is selected after the inversion: flags 1, 1, 0, 1 turn
    // into 0, 0, 1, 0 and give 2. It stays -1 when everything was selected before.
    if (First < 0 && Tx[i].IsSelected()) First = static_cast<int32_t>(i);
  }
  TxViews().SetTxListItemIndex(First);
  Mark(TChanges(TChange::Selection) | TChange::RedrawTexPoints | TChange::RepaintTexCoordList |
       TChange::RedrawPoints);
  UpdateTextureCoord();
}

// Returns the index of the new coordinate or -1. It sets no undo point, so a caller that wants one
// adds it first, as CloneSelectedTxCoords does. With Refresh false the list and its current row
// are left to the caller.
int32_t TTxEdit::CloneTextureCoordinate(int32_t Index, bool Refresh) {
  if (!Guard(true, true) || !TxLayerOk()) return -1;
  // The leading :: is needed because the method hides the mesh function of the same name.
  const int32_t New = ::CloneTextureCoordinate(CurTxMesh(), FModel.TextureCur, Index);
  if (New < 0) return -1;
  Mark(TChange::TexturePoints);
  if (Refresh && New > 0) {
    TxViews().SetTxListItemIndex(New);
    UpdateTextureCoord();
    SyncTxCoordListFocus();
  }
  return New;
}

void TTxEdit::CloneSelectedTxCoords() {
  // With Shift held the command exchanges the two texture layers instead of cloning.
  if (FHost->ShiftDown()) {
    // The exchange clamps the new layer-0 indices (a "none" of layer 1 becomes 0): only an undo
    // point gives them back.
    if (Guard(true, false) && CurTxMesh().MeshType != mtProxy)
      AddUndoPoint("Exchange texture coordinates");
    // SwapTextureLayers runs its own Guard and sets no undo point, so the test above decides only
    // about the undo point.
    SwapTextureLayers();
    return;
  }
  if (!Guard(true, true) || !TxLayerOk()) return;
  AddUndoPoint("Clone Texcture coord");
  // Refresh is false so that the current row stays on the source coordinate; the two calls below
  // refresh the list once.
  CloneTextureCoordinate(TxViews().TxListItemIndex(), false);
  UpdateTextureCoord();
  SyncTxCoordListFocus();
}

bool TTxEdit::SwapTextureLayers() {
  if (!Guard(true, false)) return false;
  // When the mesh function refuses, nothing is marked as changed.
  if (!::SwapTextureLayers(CurTxMesh())) {
    Beep();
    return false;
  }
  Status(3, "Texture coordinates was swaped");
  Mark(TChanges(TChange::FaceGroups) | TChange::RebuildPassive);
  TrianglesChanged();
  UpdateTextureCoord();
  return true;
}

// Works on the layer passed in, which need not be the current one. It refuses silently and sets no
// undo point; both are left to the caller.
void TTxEdit::DeleteTextureCoord(int32_t Index, bool Refresh, int32_t Layer) {
  if (!Guard(true, true) || CurTxMesh().MeshType == mtProxy || (Layer != 0 && Layer != 1) ||
      CurTxMesh().Textr1[static_cast<size_t>(Layer)].empty())
    return;
  DeleteMeshTxCoord(CurTxMesh(), Index, Layer);
  Mark(TChange::TexturePoints);
  TrianglesChanged();
  if (Refresh) UpdateTextureCoord();
}

void TTxEdit::DeleteSelectedTxCoords() {
  if (!Guard(true, true) || !TxLayerOk()) return;
  const auto Start = std::chrono::steady_clock::now();
  TMeshA& Mesh = CurTxMesh();
  TTexturPoints& Tx = TxLayer();
  const int32_t Layer = FModel.TextureCur;
  // Layer 0 has to keep at least one coordinate, so a layer of one or none ends here; layer 1 may
  // be emptied.
  if (Layer == 0 && Tx.size() <= 1) {
    // One coordinate stays; an empty layer gets its (0, 0).
    if (Tx.empty()) AddOneTxCoordIfNeedItShort();
    return;
  }
  if (Tx.empty()) return;
  std::vector<uint8_t> Delete(Tx.size());
  // A separate array parallel to the layer, in the form DeleteMeshTxCoords takes.
  for (size_t i = 0; i < Tx.size(); ++i) Delete[i] = Tx[i].Selected ? 1 : 0;
  if (std::find(Delete.begin(), Delete.end(), uint8_t{1}) != Delete.end())
    AddUndoPoint("Delete texture coordinate");
  const int32_t Count = DeleteMeshTxCoords(Mesh, Layer, Delete);
  // If every coordinate of layer 0 was selected, the deletion empties it, and this call restores
  // the one it must have.
  if (Layer == 0) ::AddOneTxCoordIfNeedItShort(Mesh);
  const double Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  Status(3, std::string(Layer == 1 ? "Deleted Tx2Coords:" : "Deleted TxCoords:") +
                std::to_string(Count) + " Time:" + TxFixed(Seconds, 3) + " sec.");
  // Without a deletion no triangle index has moved, so only the list is refreshed.
  if (Count > 0) TrianglesChanged();
  UpdateTextureCoord();
  SyncTxCoordListFocus();
}

void TTxEdit::DeleteUnusedTxCoords() {
  if (!Guard(true, true) || !TxLayerOk()) return;
  // Counted before the deletion: a count of 0 avoids an empty undo point, and the closing message
  // needs the number afterwards.
  const int32_t n = CountUnusedTxCoords(CurTxMesh(), FModel.TextureCur);
  if (n <= 0) {
    Status(3, "No unused texture coordinates.");
    return;
  }
  AddUndoPoint("Delete unused points");
  DeleteUnusedMeshTxCoords(CurTxMesh(), FModel.TextureCur);
  TrianglesChanged();
  UpdateTextureCoord();
  SyncTxCoordListFocus();
  Status(3, std::to_string(n) + " unused texture coordinates were deleted");
}

void TTxEdit::CombineNearestTxCoords() {
  if (!Guard(true, true) || !TxLayerOk()) return;
  // The last distance is offered as the default. Cancelling or entering a value that is not finite
  // leaves it unchanged.
  float d = static_cast<float>(JoinDistance);
  if (!FHost->InputQuerySingle("Combine nearest texture coordinates", "Enter nearest distance", d,
                               -1000000, 1000000, 1))
    return;
  if (!std::isfinite(d)) {
    Beep();
    return;
  }
  JoinDistance = d;
  // The distance is compared squared: a negative one joins as its size.
  const std::vector<int32_t> Map = NearestTxCoordsMap(TxLayer(), std::fabs(JoinDistance));
  // A trial run: with false as the last argument it only counts the changes. Thus a distance that
  // joins nothing ends with a beep and no undo point, and the same Map is applied for real below.
  const int64_t Changed = ApplyTxCoordsMap(CurTxMesh(), FModel.TextureCur, Map, false);
  if (Changed == 0) {
    Beep();
    return;
  }
  AddUndoPoint("Combine nearest texture coordinates");
  ApplyTxCoordsMap(CurTxMesh(), FModel.TextureCur, Map);
  TrianglesChanged();
  UpdateTextureCoord();
  SyncTxCoordListFocus();
  Status(3, std::to_string(Changed) + " nearest texture coordinates were joint");
}

// Modes 1 and 2 align the selected coordinates on one axis and keep them all. Mode 0 merges them
// into a single coordinate at the centre and deletes the rest.
void TTxEdit::SnapTxCoords() {
  if (!Guard(true, true) || !TxLayerOk()) return;
  TTexturPoints& Tx = TxLayer();
  // Filled in ascending order, so S[0] is the lowest selected index, the one that survives a
  // merge.
  std::vector<int32_t> S;
  for (size_t i = 0; i < Tx.size(); ++i)
    if (Tx[i].IsSelected()) S.push_back(static_cast<int32_t>(i));
  const int32_t n = static_cast<int32_t>(S.size());
  if (n <= 1) {
    Status(3, std::to_string(n) + " texture coordinates selected");
    Beep();
    return;
  }
  // A copy, so that cancelling the dialog leaves the remembered mode as it was.
  int32_t Mode = SnapMode;
  if (!FHost->InputQueryRadio("Snap selected points together", "Snap by ( default 0 )",
                              {"All axises", "Axis X", "Axis Y"}, Mode) ||
      Mode < 0 || Mode > 2)
    return;
  SnapMode = Mode;
  // The bounds start at the first selected coordinate; starting at 0 would pull the origin into
  // the box.
  float MinU = Tx[static_cast<size_t>(S[0])].U, MaxU = MinU;
  float MinV = Tx[static_cast<size_t>(S[0])].V, MaxV = MinV;
  for (const int32_t i : S) {
    const float u = Tx[static_cast<size_t>(i)].U, v = Tx[static_cast<size_t>(i)].V;
    MinU = std::min(MinU, u), MaxU = std::max(MaxU, u);
    MinV = std::min(MinV, v), MaxV = std::max(MaxV, v);
  }
  // The centre of the bounding box, not the average: U values 0, 0.1 and 0.8 give 0.4, where the
  // mean is 0.3.
  const float Cu = (MinU + MaxU) / 2, Cv = (MinV + MaxV) / 2;
  // A centre of infinite or NaN values would spread into every snapped coordinate.
  if ((Mode != 2 && !std::isfinite(Cu)) || (Mode != 1 && !std::isfinite(Cv))) {
    // Each mode tests only the centre it will write, so an infinite V does not stop a snap by X.
    Beep();
    return;
  }
  AddUndoPoint("Snap points on the texture");
  if (Mode == 1) {
    for (const int32_t i : S) Tx[static_cast<size_t>(i)].U = Cu;
    Status(3, std::to_string(n) + " texture coordinates were snaped by X");
  } else if (Mode == 2) {
    for (const int32_t i : S) Tx[static_cast<size_t>(i)].V = Cv;
    Status(3, std::to_string(n) + " texture coordinates were snaped by Y");
  } else {
    Tx[static_cast<size_t>(S[0])].U = Cu;
    Tx[static_cast<size_t>(S[0])].V = Cv;
    // An entry of -1 means that the coordinate is not redirected. With 2, 5 and 7 selected,
    // entries 5 and 7 become 2, and both are flagged for deletion.
    std::vector<int32_t> Map(Tx.size(), -1);
    std::vector<uint8_t> Delete(Tx.size(), 0);
    for (size_t k = 1; k < S.size(); ++k) {
      Map[static_cast<size_t>(S[k])] = S[0];
      Delete[static_cast<size_t>(S[k])] = 1;
    }
    // The map must be applied before the deletion. It holds indices of the undivided layer, and
    // the triangles have to leave the coordinates that are about to go.
    ApplyTxCoordsMap(CurTxMesh(), FModel.TextureCur, Map);
    DeleteMeshTxCoords(CurTxMesh(), FModel.TextureCur, Delete);
    // Only the merge changes triangle indices; the two axis modes just move coordinates.
    TrianglesChanged();
    Status(3, std::to_string(n) + " texture coordinates were snaped");
  }
  UpdateTextureCoord();
  SyncTxCoordListFocus();
}

// The stricter variant: it runs Guard and passes over proxy meshes and meshes without points,
// whereas the Short one checks only that the current mesh exists.
void TTxEdit::AddOneTxCoordIfNeedIt() {
  if (!Guard(true, false)) return;
  TMeshA& Mesh = CurTxMesh();
  if (Mesh.MeshType == mtProxy || Mesh.Points.empty()) return;
  if (::AddOneTxCoordIfNeedItShort(Mesh)) Mark(TChange::TexturePoints);
}

void TTxEdit::AddOneTxCoordIfNeedItShort() {
  const int32_t m = FModel.MeshCur;
  if (m < 0 || static_cast<size_t>(m) >= FModel.MeshA1.size()) return;
  if (::AddOneTxCoordIfNeedItShort(CurTxMesh())) Mark(TChange::TexturePoints);
}

// Returns -1 without a beep when there is no current mesh.
int32_t TTxEdit::FindTexturePoints(int32_t Layer, float U, float V, float Tolerance) {
  const int32_t m = FModel.MeshCur;
  if (m < 0 || static_cast<size_t>(m) >= FModel.MeshA1.size()) return -1;
  return FindTxCoord(CurTxMesh(), Layer, U, V, Tolerance);
}

int32_t TTxEdit::FindOrAddTexturePoints(bool Refresh, int32_t Layer, float U, float V,
                                        float Tolerance) {
  // A NaN equals no stored coordinate and could not be found again, so such values are refused
  // before the search.
  if (!std::isfinite(U) || !std::isfinite(V)) {
    Beep();
    return -1;
  }
  if (!Guard(true, true) || CurTxMesh().MeshType == mtProxy || (Layer != 0 && Layer != 1))
    return -1;
  const size_t Count = CurTxMesh().Textr1[static_cast<size_t>(Layer)].size();
  const int32_t Index = FindOrAddTxCoord(CurTxMesh(), Layer, U, V, Tolerance);
  // The returned index does not tell a found coordinate from an added one; the size of the layer
  // does, and only an addition is marked.
  if (CurTxMesh().Textr1[static_cast<size_t>(Layer)].size() != Count) {
    Mark(TChange::TexturePoints);
    if (Refresh) UpdateTextureCoord();
  }
  return Index;
}

void TTxEdit::SwitchTextureLayer(int32_t Layer) {
  if (Layer != 0 && Layer != 1) return;
  // Set first, because the calls below read the current layer from the model.
  FModel.TextureCur = Layer;
  SyncTxCoordListSelection();
  SyncTxCoordListFocus();
  // The other layer has its own material (Material or Material2) on the plane.
  SetMaterialToImageAndPlaneFromCurFG(false, false);
  Mark(TChanges(TChange::RedrawTexTriangles) | TChange::RepaintTriangleList);
}

void TTxEdit::SyncTxCoordListSelection() {
  UpdateTextureCoord();
  TTxEditViews& V = TxViews();
  const bool HasLayer = Guard(true, false) && CurTxMesh().MeshType != mtProxy &&
                        (FModel.TextureCur == 0 || FModel.TextureCur == 1);
  // Without a usable layer the list is emptied rather than left with the rows of the former one.
  V.SetTxListCount(HasLayer ? static_cast<int32_t>(TxLayer().size()) : 0);
  // The old row number belongs to the list as it was before, so no row is current after the sync.
  V.SetTxListItemIndex(-1);
  if (HasLayer) {
    const TTexturPoints& Tx = TxLayer();
    const auto n =
        std::count_if(Tx.begin(), Tx.end(), [](const TTexturPoint& p) { return p.IsSelected(); });
    Status(2, "Texture coords selected: " + std::to_string(n));
  }
  Mark(TChange::RepaintTexCoordList);
}

void TTxEdit::SyncTxCoordListFocus() {
  if (!Guard(true, true) || CurTxMesh().MeshType == mtProxy ||
      (FModel.TextureCur != 0 && FModel.TextureCur != 1))
    return;
  TTxEditViews& V = TxViews();
  const int32_t Count = static_cast<int32_t>(TxLayer().size());
  // Read before the count is corrected, so the range test below judges the row that was current on
  // entry.
  const int32_t i = V.TxListItemIndex();
  if (V.TxListCount() != Count) V.SetTxListCount(Count);
  // The list's selected rows are the coordinates' own Selected bytes: nothing to copy back.
  if (i >= 0 && i < Count) V.SetDataToOneTxEdit(i);
  UpdateTextureCoord();
}

// While the material view is shown its selected list entry counts; otherwise it is the material of
// the current face group for the current layer. The result is empty when neither gives one.
std::string TTxEdit::GetUndoMaterialName() {
  TTxEditViews& V = TxViews();
  if (V.MaterialViewShown()) {
    const int32_t i = V.MaterialListIndex();
    const auto& Materials = FDoc.GLMaterialLibrary.Materials();
    if (i < 0 || static_cast<size_t>(i) >= Materials.size()) return {};
    return Materials[static_cast<size_t>(i)]->Name;
  }
  if (!Guard(true, true) || CurTxMesh().MeshType == mtProxy) return {};
  const TFaceA& g = CurTxMesh().FaceG[static_cast<size_t>(FModel.FaceCur)];
  return FModel.TextureCur == 0 ? g.Material : g.Material2;
}

// The slot returned is still empty, so the caller must fill it before asking again or it will get
// the same one.
int32_t TTxEdit::FreeBumpShaderSlot() {
  for (size_t i = 0; i < FBumpShaders.size(); ++i)
    if (!FBumpShaders[i]) return static_cast<int32_t>(i);
  FBumpShaders.emplace_back();
  return static_cast<int32_t>(FBumpShaders.size()) - 1;
}

// Does nothing until there are more than Limit slots. Then it drops each shader that no library
// material points to. Empty slots in the middle stay, so the index of a shader in use does not
// change; only empty ones at the end are cut off.
bool TTxEdit::ReleaseUnusedBumpShaders(int32_t Limit) {
  if (static_cast<int64_t>(FBumpShaders.size()) <= Limit) return false;
  std::vector<uint8_t> Used(FBumpShaders.size(), 0);
  for (const auto& m : FDoc.GLMaterialLibrary.Materials()) {
    if (!m->Shader) continue;
    // Compared by address: two shaders with equal settings are still different ones.
    for (size_t i = 0; i < FBumpShaders.size(); ++i)
      if (FBumpShaders[i] && FBumpShaders[i].get() == m->Shader.get()) {
        Used[i] = 1;
        break;
      }
  }
  bool Freed = false;
  for (size_t i = 0; i < FBumpShaders.size(); ++i)
    if (FBumpShaders[i] && !Used[i]) {
      FBumpShaders[i].reset();
      Freed = true;
    }
  while (!FBumpShaders.empty() && !FBumpShaders.back()) FBumpShaders.pop_back();
  return Freed;
}

int32_t TTxEdit::BumpGetOrCreateBumpShader(TGLLibMaterial& Material) {
  // Runs before the search, so a slot emptied here can be reused at once.
  ReleaseUnusedBumpShaders(30);
  if (Material.Shader)
    for (size_t i = 0; i < FBumpShaders.size(); ++i)
      if (FBumpShaders[i] && FBumpShaders[i].get() == Material.Shader.get())
        return static_cast<int32_t>(i);
  // Also reached when the material has a shader that is not in the list; that one is replaced by
  // the new shader.
  const int32_t i = FreeBumpShaderSlot();
  auto Shader = std::make_shared<TGLSLBumpShader>();
  Shader->MaterialLibrary = &FDoc.GLMaterialLibrary;
  // The list and the material share ownership, and this shared pointer is what later lookups
  // compare.
  FBumpShaders[static_cast<size_t>(i)] = Shader;
  Material.Shader = Shader;
  return i;
}

// Returns true only when a shader the target already had took over the values. Removing the
// target's shader and giving it a new one both return false.
bool TTxEdit::CopyBumpShader(TGLLibMaterial* Target, const TGLLibMaterial* Source) {
  if (!Target || !Source) return false;
  if (!Source->Shader) {
    // A source without a shader takes the target's away as well.
    Target->Shader.reset();
    return false;
  }
  const TGLSLBumpShader* From = Source->BumpShader();
  if (Target->Shader) {
    TGLSLBumpShader* To = Target->BumpShader();
    if (!From || !To) return false;
    // The values are copied instead of sharing the shader, so later edits of one material leave
    // the other alone. The target's shader keeps its own MaterialLibrary.
    To->NormalTextureName = From->NormalTextureName;
    To->SpecularTextureName = From->SpecularTextureName;
    To->LightPower = From->LightPower;
    To->Enabled = From->Enabled;
    return true;
  }
  const int32_t i = FreeBumpShaderSlot();
  auto Shader = std::make_shared<TGLSLBumpShader>();
  FBumpShaders[static_cast<size_t>(i)] = Shader;
  if (From) {
    // A new shader has no library yet, so unlike the branch above this one takes it from the
    // source too.
    Shader->MaterialLibrary = From->MaterialLibrary;
    Shader->NormalTextureName = From->NormalTextureName;
    Shader->SpecularTextureName = From->SpecularTextureName;
    Shader->LightPower = From->LightPower;
    Shader->Enabled = From->Enabled;
    Target->Shader = Shader;
  }
  return false;
}
