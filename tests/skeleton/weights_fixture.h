#pragma once

// A skeleton editor over a document with a chain of bones, an animation and a mesh, and a host
// that answers the weight, motion and library dialogs from the queued answers.

#include <sstream>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "model/document.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

class TWeightsHost : public TFakeHost, public TSkelDialogs {
 public:
  // Index: the integer; Value: the float; Index3 non-zero: Shift is held when the dialog closes.
  bool InputQueryIntegerAndExtended(const std::string& Caption, const std::string& Prompt,
                                    const std::string&, int32_t& IntValue, double& FloatValue,
                                    int32_t, int32_t, double, double, int32_t) override {
    TAnswer A;
    if (!Next(Caption, Prompt, "", 0, std::to_string(IntValue), A)) return false;
    IntValue = A.Index;
    FloatValue = A.Value;
    Shift = A.Index3 != 0;
    return true;
  }
  bool InputQueryExtended(const std::string& Caption, const std::string& Prompt, double& Value,
                          double, double, int32_t) override {
    TAnswer A;
    if (!Next(Caption, Prompt, "", 0, "", A)) return false;
    Value = A.Value;
    Shift = A.Index3 != 0;
    return true;
  }
  bool InputQueryComboEdit(const std::string& Caption, const std::string& Prompt, std::string& Text,
                           const std::string& Lines, const std::string&) override {
    TAnswer A;
    if (!Next(Caption, Prompt, Lines, 0, Text, A)) return false;
    Text = A.Text;
    return true;
  }
  // The six texts come from the answer's Text, separated by "|".
  bool InputQuerySixComboEdits(const std::string& Caption, const std::string& Prompt,
                               const std::string&, std::array<std::string, 6>& Texts,
                               const std::array<std::string, 6>& Lines,
                               const std::string&) override {
    TAnswer A;
    std::string offered;
    for (const std::string& t : Texts) offered += t + "|";
    if (!Next(Caption, Prompt, Lines[0], 0, offered, A)) return false;
    std::stringstream s(A.Text);
    for (std::string& t : Texts) std::getline(s, t, '|');
    return true;
  }
  // The integer from Index; the dialog's upper bound is recorded as its Rows.
  bool InputQueryTextAndInteger(const std::string& Caption, const std::string& Prompt,
                                const std::string&, int32_t& Value, std::string& Text, int32_t,
                                int32_t Max) override {
    TAnswer A;
    if (!Next(Caption, Prompt, "", Max, Text, A)) return false;
    Value = A.Index;
    Text = A.Text;
    return true;
  }
};

struct WeightsFixture {
  TDocument doc;
  TWeightsHost host;
  TSkelListA skel{doc.Model(), &host};
  TBoneTreeRows tree;
  TSkelRows anims, frames;
  TSkelModeRows modes;
  TSkelViewA view{doc, skel, host, tree, anims, frames, modes};
  WeightsFixture() { view.Dialogs = &host; }

  // A chain 0 - 1 - ... - (n-1).
  void Chain(int n) {
    doc.SkelBones.clear();
    for (int i = 0; i < n; ++i)
      doc.SkelBones.push_back(fixtures::Bone("B" + std::to_string(i), static_cast<int16_t>(i),
                                             static_cast<int16_t>(i - 1)));
  }
  // Element b of frame f at (1 + f, b / 4, 0), turned (b / 20, 0.1, f / 10).
  void Anim(const std::string& name, int frameCount) {
    TSkelAnim a = NewSkelAnim(name);
    for (int f = 0; f < frameCount; ++f) {
      TAniFrames t(doc.SkelBones.size());
      for (size_t b = 0; b < t.size(); ++b) {
        t[b].Position = {1.0f + static_cast<float>(f), static_cast<float>(b) * 0.25f, 0};
        t[b].Rotation = {0.05f * static_cast<float>(b), 0.1f, 0.1f * static_cast<float>(f)};
      }
      a.Frames.push_back(t);
    }
    doc.SkelAnims.push_back(a);
  }
  void Show(int cur) {
    tree.Fill(doc.SkelBones);
    anims.Clear();
    view.UpdateAnimationList();
    doc.CurAnim = cur;
    anims.SelectOnly(cur);
    frames.Clear();
    view.UpdateFrameList();
  }
  void SelectFrames(std::initializer_list<int> rows) {
    for (int r : rows) frames.SetSelected(r, true);
  }
  void SelectBone(int id) { tree.SelectData(id); }
  // One mesh of the given points, current.
  TMeshA& Mesh(std::vector<TPointA> points) {
    TMeshA m;
    m.Name = "M";
    m.Points = std::move(points);
    doc.MeshA1.push_back(std::move(m));
    doc.MeshCur = static_cast<int32_t>(doc.MeshA1.size()) - 1;
    return doc.MeshA1.back();
  }
  int UndoCount() const {
    int n = 0;
    for (const TUndoItem& i : doc.Undo.UndoItems())
      if (i.Valid) ++n;
    return n;
  }
  std::string LastUndo() const {
    std::string c;
    for (const TUndoItem& i : doc.Undo.UndoItems())
      if (i.Valid) c = i.Caption;
    return c;
  }
};
