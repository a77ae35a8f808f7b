/*
 * Assigns mesh points to bones, removes them again, and selects, reports and normalises by those
 * assignments. A mesh keeps them in one of two forms: without weight layers each point's own Bone,
 * with layers one bone and weight per point and layer, where a bone's pull on a point is the sum
 * over the layers. The code therefore branches on whether BoneWeights is empty, and assigning by
 * formula turns the first form into the second. Layers may be shorter than the point list; the
 * missing entries count as no weight. The commands work on the current mesh, then mark in the
 * document what has to be refreshed.
 */
#include "skeleton/bone_weights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/edit_frame_logic.h"
#include "common/string_toolkit.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "skeleton/formula_evaluator.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

namespace {

// The lower bound keeps a formula that divides by a distance from dividing by zero at the bone
// itself.
float Clamped(float D) {
  return std::clamp(D, 0.0001f, 1000000.0f);
}

// printf's "%.Nd": at least Digits digits, zeros in front, the sign before them.
std::string PaddedInt(int64_t V, size_t Digits) {
  // The sign is not counted as a digit: -7 with 3 digits gives "-007".
  std::string s = std::to_string(V < 0 ? -V : V);
  if (s.size() < Digits) s.insert(0, Digits - s.size(), '0');
  return V < 0 ? "-" + s : s;
}

// The text moved to the top of the list (removed where it stood).
void MoveToTop(std::vector<std::string>& List, const std::string& Text) {
  // Text must not refer to an element of List, because erase moves or destroys it before the
  // insert reads it.
  std::erase(List, Text);
  List.insert(List.begin(), Text);
}

}  // namespace

// Adds up the layers because one bone may stand in several: 0.25 and 0.5 give 0.75. Without layers
// the result is 0, even for the point's own bone.
float PointBoneWeight(const TMeshA& Mesh, size_t Point, int32_t Bone) {
  float w = 0;
  for (const TVertexBoneWeightAs& layer : Mesh.BoneWeights)
    if (Point < layer.size() && layer[Point].BoneID == Bone) w += layer[Point].Weight;
  return w;
}

float PointWeightSum(const TMeshA& Mesh, size_t Point) {
  float w = 0;
  for (const TVertexBoneWeightAs& layer : Mesh.BoneWeights)
    if (Point < layer.size()) w += layer[Point].Weight;
  return w;
}

// With layers, a point counts as the root's when no other bone has a non-zero weight on it, so a
// point without any weight qualifies too.
bool IsRootPoint(const TMeshA& Mesh, size_t Point) {
  if (Mesh.BoneWeights.empty()) return Mesh.Points[Point].Bone == 0;
  for (const TVertexBoneWeightAs& layer : Mesh.BoneWeights)
    if (Point < layer.size() && layer[Point].Weight != 0 && layer[Point].BoneID != 0) return false;
  return true;
}

void NormalizeBoneWeights(TMeshA& Mesh) {
  if (Mesh.BoneWeights.empty()) return;
  const size_t n = Mesh.Points.size();
  // The sums are complete before the first division; dividing while adding would mix old and new
  // weights. Weights 1 and 3 become 0.25 and 0.75.
  std::vector<float> sums(n, 0.0f);
  for (const TVertexBoneWeightAs& layer : Mesh.BoneWeights)
    for (size_t i = 0; i < std::min(n, layer.size()); ++i) sums[i] += layer[i].Weight;
  for (TVertexBoneWeightAs& layer : Mesh.BoneWeights)
    for (size_t i = 0; i < std::min(n, layer.size()); ++i)
      if (sums[i] != 0) layer[i].Weight /= sums[i];
}

// Values gets one entry per selected point in ascending point order, not one per mesh point, so
// the caller has to walk the selection the same way. When a formula fails, the exception leaves
// Values partly filled.
void FormulaBoneWeights(const TMeshA& Mesh, int32_t Bone, const TAffineVector& BonePos,
                        std::string_view Formula, std::vector<float>& Values) {
  Values.clear();
  const auto dist = [&](const TPointA& p) {
    const float dx = p.X - BonePos[0], dy = p.Y - BonePos[1], dz = p.Z - BonePos[2];
    return Clamped(std::sqrt(dx * dx + dy * dy + dz * dz));
  };
  // The largest and smallest distance are taken over all points of the mesh, not just the selected
  // ones.
  float maxBd = 0, minBd = 0;
  for (size_t i = 0; i < Mesh.Points.size(); ++i) {
    const float d = dist(Mesh.Points[i]);
    maxBd = i == 0 ? d : std::max(maxBd, d);
    minBd = i == 0 ? d : std::min(minBd, d);
  }
  TFormulaEvaluator eval(Formula, kWeightFormulaNames);
  // The numbers are positions in kWeightFormulaNames and must follow its order. What is the same
  // for every point is set once here, the rest inside the loop.
  eval.Set(0, BonePos[0]);
  eval.Set(1, BonePos[1]);
  eval.Set(2, BonePos[2]);
  eval.Set(6, maxBd);
  eval.Set(7, minBd);
  eval.Set(10, std::numbers::pi);
  for (size_t i = 0; i < Mesh.Points.size(); ++i) {
    const TPointA& p = Mesh.Points[i];
    if (!p.IsSelected()) continue;
    eval.Set(3, Clamped(std::fabs(p.X - BonePos[0])));
    eval.Set(4, Clamped(std::fabs(p.Y - BonePos[1])));
    eval.Set(5, Clamped(std::fabs(p.Z - BonePos[2])));
    eval.Set(8, dist(p));
    eval.Set(9, PointWeightSum(Mesh, i));
    eval.Set(11, p.X);
    eval.Set(12, p.Y);
    eval.Set(13, p.Z);
    eval.Set(14, PointBoneWeight(Mesh, i, Bone));
    const auto v = static_cast<float>(eval.Eval());
    // A value beyond the float range is as useless as an infinite one.
    if (!std::isfinite(v)) throw EFormulaError("Error. The formula has no finite value.");
    Values.push_back(v);
  }
}

std::string BonesInfoText(const TMeshA& Mesh) {
  const bool layers = !Mesh.BoneWeights.empty();
  std::string s = (layers ? "vertex bones/vert [bone weight] - " : "vertex bone - ") + Mesh.Name;
  // With a selection the text covers the selected points, without one the whole mesh.
  const bool any = std::any_of(Mesh.Points.begin(), Mesh.Points.end(),
                               [](const TPointA& p) { return p.IsSelected(); });
  for (size_t i = 0; i < Mesh.Points.size(); ++i) {
    if (any && !Mesh.Points[i].IsSelected()) continue;
    s += "\r\n" + PaddedInt(static_cast<int64_t>(i), 3) + " ";
    if (!layers) {
      s += std::to_string(Mesh.Points[i].Bone) + "  ";
      continue;
    }
    // Counts entries with a weight on a bone other than 0, while the pairs after it show every
    // layer: a point with 0.5 on bone 3 and 0.5 on bone 0 shows the count 1 and two pairs.
    int32_t count = 0;
    for (const TVertexBoneWeightAs& layer : Mesh.BoneWeights)
      if (i < layer.size() && layer[i].BoneID != 0 && layer[i].Weight != 0) ++count;
    s += std::to_string(count) + "  ";
    for (const TVertexBoneWeightAs& layer : Mesh.BoneWeights) {
      const TVertexBoneWeightA e = i < layer.size() ? layer[i] : TVertexBoneWeightA{};
      s += " " + PaddedInt(e.BoneID, 2) + " " + FormatFixed(e.Weight, 2) + " ";
    }
  }
  return s;
}

// ---- The skeleton editor's weight commands ----

bool TSkelViewA::SelectedBone(int32_t& Bone) {
  // Without a selection the tree is given one, but the command still ends here; the user sees the
  // bone and calls the command again.
  if (!FTree.HasSelection()) {
    EnsureTreeSelection();
    UpdateBones();
    return false;
  }
  Bone = FTree.SelectedData();
  if (Bone < 0 || Bone > 1000) {
    Beep();
    return false;
  }
  return true;
}

TMeshA* TSkelViewA::CurrentMesh() {
  if (FDoc.MeshCur < 0 || FDoc.MeshCur >= static_cast<int32_t>(FDoc.MeshA1.size())) {
    Beep();
    return nullptr;
  }
  // The pointer leads into MeshA1 and holds only until that list is resized.
  return &FDoc.MeshA1[static_cast<size_t>(FDoc.MeshCur)];
}

// Without layers, or with DrawWeights off, selects the bone's points. With layers and DrawWeights
// on, the selection stays as it is and the bone's share goes into Shade.
bool TSkelViewA::SelectAssignedPoints(bool DrawWeights, std::vector<TVector>* Shade) {
  int32_t b = -1;
  TMeshA* mesh = CurrentMesh();
  if (!mesh || !SelectedBone(b)) return false;
  TMeshA& m = *mesh;
  const size_t n = m.Points.size();
  int32_t selected = 0;
  // Counts newly selected points, so a point found in two layers counts once, and a call that adds
  // nothing to the selection reports no assignations.
  const auto select = [&](size_t i) {
    if (m.Points[i].IsSelected()) return;
    m.Points[i].Selected = 1;
    ++selected;
  };
  const auto report = [&] {
    if (selected == 0) {
      Beep();
      FHost.StatusText(3, "No assignations.");
    } else {
      FHost.StatusText(3, "Selected " + std::to_string(selected) + " points");
    }
    FDoc.Mark(TChanges(TChange::Selection) | TChange::RedrawPoints | TChange::RepaintPointList);
    return selected > 0;
  };
  if (m.BoneWeights.empty()) {
    for (size_t i = 0; i < n; ++i)
      if (m.Points[i].Bone == b) select(i);
    return report();
  }
  float lo = 0, hi = 0;
  // Needed because 0 is no usable start for the minimum: the first entry found sets both bounds.
  bool found = false;
  for (const TVertexBoneWeightAs& layer : m.BoneWeights)
    for (size_t i = 0; i < std::min(n, layer.size()); ++i) {
      if (layer[i].BoneID != b || layer[i].Weight == 0) continue;
      lo = found ? std::min(lo, layer[i].Weight) : layer[i].Weight;
      hi = found ? std::max(hi, layer[i].Weight) : layer[i].Weight;
      found = true;
      if (!DrawWeights) select(i);
    }
  if (!DrawWeights) return report();
  // Equal weights leave no range to show; a bone without any weight ends here too, with 0. Shade
  // is not filled in either case.
  if (lo == hi) {
    FHost.StatusText(3, "Points weight: " + FormatFixed(lo, 3));
    return true;
  }
  if (Shade) {
    Shade->assign(n, TVector{0, 0, 0, 0});
    for (size_t i = 0; i < n; ++i) {
      float w = 0, t = 0;
      for (const TVertexBoneWeightAs& layer : m.BoneWeights) {
        if (i >= layer.size() || layer[i].Weight == 0) continue;
        t += layer[i].Weight;
        if (layer[i].BoneID == b) w = layer[i].Weight;
      }
      if (t != 0) {
        // The grey level is the bone's share of the point's total: 0.5 of a total of 2 gives 0.25.
        // Points with a total of 0 keep the all-zero colour.
        const float s = w / t;
        (*Shade)[i] = TVector{s, s, s, 1};
      }
    }
  }
  FHost.StatusText(3, "Selected 0 points Min width: " + FormatFixed(lo, 3) +
                          "  Max widht: " + FormatFixed(hi, 3));
  return true;
}

bool TSkelViewA::SelectRootPoints() {
  TMeshA* mesh = CurrentMesh();
  if (!mesh) return false;
  if (!FTree.HasSelection()) {
    EnsureTreeSelection();
    UpdateBones();
    return false;
  }
  int32_t selected = 0;
  for (size_t i = 0; i < mesh->Points.size(); ++i)
    if (!mesh->Points[i].IsSelected() && IsRootPoint(*mesh, i)) {
      mesh->Points[i].Selected = 1;
      ++selected;
    }
  if (selected == 0) {
    Beep();
    FHost.StatusText(3, "No assignations.");
    return false;
  }
  FHost.StatusText(3, "Selected " + std::to_string(selected) + " points");
  FDoc.Mark(TChanges(TChange::Selection) | TChange::RedrawPoints | TChange::RepaintPointList);
  return true;
}

// Takes one of three ways: without layers the selected points change their own bone; with layers
// and no formula the whole mesh goes to the bone after a question; by formula the selected points
// get a new layer of computed weights.
bool TSkelViewA::AssignPointsToBone(bool ByFormula) {
  int32_t b = -1;
  TMeshA* mesh = CurrentMesh();
  if (!mesh || !SelectedBone(b)) return false;
  TMeshA& m = *mesh;
  const size_t n = m.Points.size();
  const TChanges changed = TChanges(TChange::Points) | TChange::SkelRebuild;
  if (!ByFormula && m.BoneWeights.empty()) {
    // The undo point is taken at the first point that really changes, so Added() also tells
    // whether anything did.
    TUndoPointOnce undo(&FDoc.Undo, "Assign to bone");
    for (TPointA& p : m.Points)
      if (p.IsSelected() && p.Bone != b) {
        undo.BeforeChange();
        // Fits into 16 bits because SelectedBone lets through 0..1000.
        p.Bone = static_cast<int16_t>(b);
      }
    if (!undo.Added()) {
      Beep();
      return false;
    }
    FDoc.Mark(changed);
    return true;
  }
  if (!ByFormula) {
    if (!FHost.ConfirmYesNo("Clear all existing associations ?")) return false;
    FDoc.Undo.AddUndoPoint("Assign to bone");
    // Covers every point whatever the selection: the first layer gives bone b the weight 1, the
    // others are emptied, and each layer gets the length of the point list.
    for (size_t l = 0; l < m.BoneWeights.size(); ++l)
      m.BoneWeights[l].assign(n, l == 0 ? TVertexBoneWeightA{b, 1.0f} : TVertexBoneWeightA{});
    FDoc.Mark(changed);
    return true;
  }
  if (m.BoneWeights.empty()) {
    // The points' own bones as one layer: the pose does not change, so no undo point.
    TVertexBoneWeightAs layer(n);
    for (size_t i = 0; i < n; ++i) layer[i] = {m.Points[i].Bone, 1.0f};
    m.BoneWeights.push_back(std::move(layer));
  }
  // After the loop, only is the last selected point, which is the single one when k is 1.
  size_t k = 0, only = 0;
  for (size_t i = 0; i < n; ++i)
    if (m.Points[i].IsSelected()) {
      ++k;
      only = i;
    }
  if (k == 0) {
    Beep();
    return false;
  }
  // For a single point the dialog offers its present weight as a number, for several the last
  // formula used.
  std::string text = k == 1 ? FormulaNumberText(PointBoneWeight(m, only, b)) : LastWeightFormula;
  if (!Ask().InputQueryComboEdit("Formala input", "Type your formula", text,
                                 JoinLines(WeightFormulaPresets), kWeightFormulaHelp) ||
      StripFormulaBlanks(text).empty()) {
    Beep();
    return false;
  }
  // A text typed for a single point is mostly a plain number, so it is not kept as the last
  // formula.
  if (k > 1) LastWeightFormula = text;
  MoveToTop(WeightFormulaPresets, LastWeightFormula);
  TMatrix bm;
  // The bone's origin in frame 0 of animation 0 is the point distances are measured from; row 3 of
  // the matrix holds it.
  FSkel.GetBoneMatrix(0, 0, bm, b);
  std::vector<float> values;
  // Runs before the old weights are cleared, since a formula may use them, and before the undo
  // point, so a failing formula changes no weight.
  try {
    FormulaBoneWeights(m, b, {bm[3][0], bm[3][1], bm[3][2]}, text, values);
  } catch (const EFormulaError& e) {
    FHost.ShowError(e.what());
    return false;
  }
  FDoc.Undo.AddUndoPoint("Add bone association");
  // Clears the bone's old entries on the selected points so that the new value replaces them: 0.5
  // before and 0.8 computed gives 0.8, not 1.3. Weights of other bones stay, and nothing is
  // normalised here.
  for (TVertexBoneWeightAs& layer : m.BoneWeights)
    for (size_t i = 0; i < std::min(n, layer.size()); ++i)
      if (m.Points[i].IsSelected() && layer[i].BoneID == b) layer[i] = {};
  TVertexBoneWeightAs added(n);
  size_t v = 0;
  // Reads the values in the order FormulaBoneWeights wrote them, one per selected point;
  // unselected points keep the default entry.
  for (size_t i = 0; i < n; ++i)
    if (m.Points[i].IsSelected()) added[i] = {b, values[v++]};
  m.BoneWeights.push_back(std::move(added));
  FDoc.Mark(changed);
  return true;
}

bool TSkelViewA::UnassignPoints(bool FromSelectedBone) {
  TMeshA* mesh = CurrentMesh();
  if (!mesh) return false;
  int32_t b = 0;
  if (FromSelectedBone) {
    if (!FTree.HasSelection()) {
      EnsureTreeSelection();
      UpdateBones();
      return false;
    }
    // The bones and the reference frame the actor plays come first; repairing them is no
    // step of its own to undo.
    bool repaired = false;
    if (Actor) {
      if (EnsureActorBones(*Actor, FSkel)) {
        FTree.Fill(FSkel.Bones);
        repaired = true;
      }
      // The call stands left of the || so that it runs even when the bones were repaired.
      repaired = UpdateActorAnimations(*Actor, FSkel, FDoc.CurFrame) || repaired;
    } else {
      if (FSkel.EnsureBone()) {
        FTree.Fill(FSkel.Bones);
        repaired = true;
      }
      repaired = FSkel.EnsureAnimation() || repaired;
    }
    if (repaired) FDoc.Mark(TChanges(TChange::Skeleton) | TChange::Animation);
    // Read after the repair, because Fill may have rebuilt the tree in between.
    b = FTree.SelectedData();
  }
  TMeshA& m = *mesh;
  const size_t n = m.Points.size();
  int32_t count = 0;
  if (m.BoneWeights.empty()) {
    TUndoPointOnce undo(&FDoc.Undo, "Assign selected points with the root bone.");
    for (TPointA& p : m.Points)
      if (p.IsSelected() && p.Bone != 0 && (!FromSelectedBone || p.Bone == b)) {
        undo.BeforeChange();
        p.Bone = 0;
        ++count;
      }
  } else if (FromSelectedBone) {
    TUndoPointOnce undo(&FDoc.Undo, "Unassign selected points with the bone");
    for (TVertexBoneWeightAs& layer : m.BoneWeights)
      for (size_t i = 0; i < std::min(n, layer.size()); ++i)
        if (m.Points[i].IsSelected() && layer[i].BoneID == b &&
            (layer[i].BoneID != 0 || layer[i].Weight != 0)) {
          undo.BeforeChange();
          layer[i] = {};
          ++count;
        }
  } else {
    TUndoPointOnce undo(&FDoc.Undo, "Assign selected points with the root bone.");
    for (size_t l = 0; l < m.BoneWeights.size(); ++l) {
      TVertexBoneWeightAs& layer = m.BoneWeights[l];
      // The first layer gives the root the full weight and the others none, so the point's weights
      // add up to 1.
      const TVertexBoneWeightA to{0, l == 0 ? 1.0f : 0.0f};
      for (size_t i = 0; i < std::min(n, layer.size()); ++i)
        if (m.Points[i].IsSelected() &&
            (layer[i].BoneID != to.BoneID || layer[i].Weight != to.Weight)) {
          undo.BeforeChange();
          layer[i] = to;
          ++count;
        }
    }
  }
  // With layers, count is the number of entries changed: a point changed in two layers adds 2.
  if (count == 0) {
    Beep();
    FHost.StatusText(3, "No unassignations.");
    return false;
  }
  FHost.StatusText(3, "Unassigned " + std::to_string(count) + " points");
  FDoc.Mark(TChanges(TChange::Points) | TChange::SkelRebuild);
  return true;
}
