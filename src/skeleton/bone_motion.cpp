/*
 * Turns the rows selected in the frame list into changes of the current animation: new frames
 * between keys, in-between frames recomputed for one bone, or a bone's position and rotation
 * computed from six typed formulas. Each of the three commands runs its checks and its dialog
 * first, then adds the undo point, then writes, so a refusal or a cancelled dialog costs no undo
 * step. MiddleFrameKeys and ReplaceBoneFormulaRefs hold the selection and text logic apart from
 * the window. Row numbers of the list serve directly as frame indexes, which is why list and
 * animation must stay in step.
 */
#include "skeleton/bone_motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "model/document.h"
#include "model/editor_host.h"
#include "skeleton/formula_evaluator.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

bool MiddleFrameKeys(const std::vector<bool>& Selected, int32_t& Start, int32_t& End,
                     int32_t& Count) {
  Start = End = -1;
  Count = 0;
  const auto n = static_cast<int32_t>(Selected.size());
  // Each pair is the first and last row of a run of adjacent selected rows, in ascending order;
  // the number of runs decides the case below.
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (int32_t r = 0; r < n; ++r) {
    if (!Selected[static_cast<size_t>(r)]) continue;
    if (!runs.empty() && runs.back().second == r - 1)
      runs.back().second = r;
    else
      runs.emplace_back(r, r);
  }
  if (runs.empty()) return true;
  if (runs.size() == 1) {
    // With every row selected no unselected frame marks where the run starts or ends, so it gives
    // no keys. A list of one selected row ends here too.
    if (runs[0].first == 0 && runs[0].second == n - 1) return false;
    Start = runs[0].first;
    End = runs[0].second;
    // Rows 2..5 give Start 2, End 5 and Count 2 (frames 3 and 4). A single selected row gives
    // Start = End and Count -1.
    Count = End - Start - 1;
    return true;
  }
  if (runs.size() == 2 && runs[0].first == 0 && runs[1].second == n - 1) {
    Start = runs[1].first;
    End = runs[0].second;
    // The frames after Start up to the end plus those before End: with 10 rows and 0, 1, 8, 9
    // selected, Start is 8, End is 1 and Count is 10 - 8 + 1 - 1 = 2 (frames 9 and 0).
    Count = n - Start + End - 1;
    return true;
  }
  return false;
}

// Scans once from left to right, copying what is no reference. With the placeholder "r",
// "PosXB7*2+RotZB0" becomes "(r0)*2+(r1)" with the references {0, 7} and {5, 0}. On false, Out and
// Refs hold what was done up to the bad name.
bool ReplaceBoneFormulaRefs(std::string_view Text, const std::string& Placeholder, std::string& Out,
                            std::vector<TBoneFormulaRef>& Refs) {
  static constexpr std::array<std::string_view, 6> kNames{"PosXB", "PosYB", "PosZB",
                                                          "RotXB", "RotYB", "RotZB"};
  Out.clear();
  Refs.clear();
  size_t i = 0;
  while (i < Text.size()) {
    int32_t component = -1;
    // Near the end of the text substr gives a shorter piece, which equals no name, so no length
    // check is needed.
    for (size_t c = 0; c < kNames.size(); ++c)
      if (Text.substr(i, kNames[c].size()) == kNames[c]) component = static_cast<int32_t>(c);
    if (component < 0) {
      Out += Text[i++];
      continue;
    }
    // Every name is five characters long, so the digits start at i + 5.
    size_t j = i + 5;
    int64_t bone = 0;
    while (j < Text.size() && Text[j] >= '0' && Text[j] <= '9') {
      // Any number beyond the bone IDs is as missing as a large one.
      bone = std::min<int64_t>(bone * 10 + (Text[j] - '0'), int64_t{1} << 40);
      ++j;
    }
    if (j == i + 5) return false;
    // The parentheses keep the placeholder from running together with letters or digits next to
    // it. Its number is the reference's index in Refs, so it must be taken before the push_back.
    Out += "(" + Placeholder + std::to_string(Refs.size()) + ")";
    Refs.push_back({component, bone});
    i = j;
  }
  return true;
}

// ---- The skeleton editor's motion commands ----

bool TSkelViewA::MotionAnimationReady() {
  if (FDoc.CurAnim < 0 || FDoc.CurAnim >= static_cast<int32_t>(FSkel.Anims.size())) return false;
  // The frame rows are read from the list but the changes go to CurAnim, so the row selected in
  // the animation list has to be that same animation.
  if (FAnimations.Count() == 0 || SelectedAnimationRow() != FDoc.CurAnim) {
    Beep();
    return false;
  }
  return true;
}

bool TSkelViewA::InsertMiddleFrames() {
  if (!MotionAnimationReady()) return false;
  if (FFrames.FirstSelected() < 0) {
    FHost.ShowMessage("Error! Select one or more frames.");
    return false;
  }
  int32_t count = MiddleFramesCount;
  double speed = MiddleFramesSpeed;
  if (!Ask().InputQueryIntegerAndExtended("Insert middle frames",
                                          "Select frames count   [+Shift - alternative]",
                                          "SelectSpeed", count, speed, 1, 1000, 0.001, 100, 1))
    return false;
  // Shift is read after the dialog closes, so what counts is the key's state when the input is
  // confirmed.
  const bool alternative = FHost.ShiftDown();
  MiddleFramesCount = std::clamp(count, 1, 1000);
  MiddleFramesSpeed = speed;
  // Raises the local copy only; the remembered speed stays as typed. The negated test also catches
  // NaN.
  if (!(speed > 0)) speed = 0.001;
  FDoc.Undo.AddUndoPoint("Insert middle frames");
  // Goes from the last row to the first, because inserting after row r moves the rows behind it.
  // With rows 1 and 3 selected and a count of 2, row 3 gets its new rows at 4 and 5 first, and row
  // 1 is still at 1 when its turn comes.
  for (int32_t r = FFrames.Count() - 1; r >= 0; --r) {
    if (!FFrames.Selected(r)) continue;
    FSkel.InsertMiddleFrames(FDoc.CurAnim, r, MiddleFramesCount, static_cast<float>(speed),
                             alternative);
    const std::string caption = FFrames.Caption(r) + "m";
    // The list gets as many rows as frames were asked for, so that its row numbers go on matching
    // frame indexes for the rows still to visit.
    for (int32_t k = 0; k < MiddleFramesCount; ++k) FFrames.Insert(r + 1, caption);
  }
  UpdateAnimationList();
  Changed();
  return true;
}

bool TSkelViewA::RecalcMiddleFrames() {
  if (!MotionAnimationReady()) return false;
  if (FDoc.CurBoneID == -1) {
    Beep();
    return false;
  }
  int32_t start = -1, end = -1, count = 0;
  // An empty selection passes this check, with both keys -1 and a count of 0.
  if (!MiddleFrameKeys(FFrames.SelectedFlags(), start, end, count)) {
    FHost.ShowMessage("Error. Wrong rect selection.");
    return false;
  }
  double speed = MiddleFramesSpeed;
  if (!Ask().InputQueryExtended("Recalc middle frames for current bone",
                                "SelectSpeed   [+Shift - alternative]", speed, 0.001, 100, 1))
    return false;
  const bool alternative = FHost.ShiftDown();
  MiddleFramesSpeed = speed;
  if (!(speed > 0)) speed = 0.001;
  FDoc.Undo.AddUndoPoint("Recalc middle frames");
  const bool done = FSkel.RecalcMiddleFrames(FDoc.CurAnim, FDoc.CurBoneID, start, end, count,
                                             static_cast<float>(speed), alternative);
  Changed();
  return done;
}

namespace {

// C must be 0..5: 0 to 2 pick the position, 3 to 5 the rotation, so 4 is Rotation[1].
float Component(const TAniFrame& E, int32_t C) {
  return C < 3 ? E.Position[static_cast<size_t>(C)] : E.Rotation[static_cast<size_t>(C - 3)];
}

}  // namespace

// Computes every new value into a buffer before the first write. A formula that fails at the last
// frame therefore leaves the animation unchanged, and formulas see the old values throughout: a Y
// formula that uses PosX gets the X from before the command.
bool TSkelViewA::BoneMotionByFormulas() {
  int32_t b = -1;
  if (!SelectedBone(b) || !MotionAnimationReady()) return false;
  const int32_t first = FFrames.FirstSelected();
  if (first < 0) {
    FHost.ShowMessage("Select one or more frames.");
    return false;
  }
  if (first == FFrames.Count() - 1) {
    FHost.ShowMessage("Dont select last frame.");
    return false;
  }
  std::array<std::string, 6> texts = LastMotionFormulas;
  std::array<std::string, 6> lines;
  for (size_t j = 0; j < 6; ++j)
    for (const std::string& l : MotionFormulaPresets[j]) lines[j] += l + "\r\n";
  if (!Ask().InputQuerySixComboEdits("Formala input", "Formulas for bone position by x, y, z",
                                     "Formulas for bone rotation by x, y, z", texts, lines,
                                     kMotionFormulaHelp)) {
    Beep();
    return false;
  }
  // The texts are remembered before they are parsed, so a mistyped formula is offered again for
  // correction. Erasing first keeps a text from standing twice in its list.
  for (size_t j = 0; j < 6; ++j) {
    LastMotionFormulas[j] = texts[j];
    std::erase(MotionFormulaPresets[j], texts[j]);
    MotionFormulaPresets[j].insert(MotionFormulaPresets[j].begin(), texts[j]);
  }

  TSkelAnim& anim = FSkel.Anims[static_cast<size_t>(FDoc.CurAnim)];
  // Selected rows that have a frame with an element for this bone, ascending. The indexing by b
  // further down relies on this filter.
  std::vector<int32_t> taken;
  for (int32_t r = 0; r < FFrames.Count(); ++r)
    if (FFrames.Selected(r) && r < static_cast<int32_t>(anim.Frames.size()) &&
        static_cast<size_t>(b) < anim.Frames[static_cast<size_t>(r)].size())
      taken.push_back(r);
  if (taken.empty()) {
    UpdateAnimationList();
    return false;
  }

  // Each box's formula parsed once; its bone references and names become bound values.
  const auto badRef = [this] {
    FHost.StatusText(3, "Error in 'PosXB[Number]'.");
    Beep();
    return false;
  };
  struct TBox {
    std::unique_ptr<TFormulaEvaluator> Eval;  // null: an empty formula
    std::vector<TBoneFormulaRef> Refs;
  };
  std::array<TBox, 6> boxes;
  const size_t nNames = std::size(kMotionFormulaNames);
  try {
    for (size_t j = 0; j < 6; ++j) {
      std::string text;
      if (!ReplaceBoneFormulaRefs(texts[j], "vxmboneref", text, boxes[j].Refs)) return badRef();
      if (StripFormulaBlanks(text).empty()) continue;
      std::vector<std::string> refNames;
      for (size_t k = 0; k < boxes[j].Refs.size(); ++k)
        refNames.push_back("vxmboneref" + std::to_string(k));
      // The fixed names come first and the references after them, so reference k has the slot
      // nNames + k when values are set.
      std::vector<std::string_view> names(std::begin(kMotionFormulaNames),
                                          std::end(kMotionFormulaNames));
      names.insert(names.end(), refNames.begin(), refNames.end());
      boxes[j].Eval = std::make_unique<TFormulaEvaluator>(text, names);
    }
  } catch (const EFormulaError& e) {
    FHost.ShowError(e.what());
    return false;
  }

  // Start and end values are those of the first and last usable frame, copied once and the same
  // for every frame computed.
  const TAniFrame ss = anim.Frames[static_cast<size_t>(taken.front())][static_cast<size_t>(b)];
  const TAniFrame es = anim.Frames[static_cast<size_t>(taken.back())][static_cast<size_t>(b)];
  std::vector<TAniFrame> values(taken.size());
  try {
    for (size_t k = 0; k < taken.size(); ++k) {
      const TAniFrames& track = anim.Frames[static_cast<size_t>(taken[k])];
      const TAniFrame own = track[static_cast<size_t>(b)];
      TAniFrame& out = values[k];
      out = own;
      for (size_t j = 0; j < 6; ++j) {
        TBox& box = boxes[j];
        if (!box.Eval) continue;  // an empty formula keeps its own component
        TFormulaEvaluator& e = *box.Eval;
        // The order must match kMotionFormulaNames entry by entry, since values are set by index.
        // SN is the frame's index and N its place in the selection, from 0: with frames 4, 6 and 9
        // taken, frame 6 has SFCount 3, SN 6 and N 1.
        const double fixed[] = {static_cast<double>(taken.size()),
                                ss.Position[0],
                                ss.Position[1],
                                ss.Position[2],
                                es.Position[0],
                                es.Position[1],
                                es.Position[2],
                                ss.Rotation[0],
                                ss.Rotation[1],
                                ss.Rotation[2],
                                es.Rotation[0],
                                es.Rotation[1],
                                es.Rotation[2],
                                static_cast<double>(taken[k]),
                                std::numbers::pi,
                                static_cast<double>(k),
                                own.Position[0],
                                own.Position[1],
                                own.Position[2],
                                own.Rotation[0],
                                own.Rotation[1],
                                own.Rotation[2]};
        for (size_t v = 0; v < nNames; ++v) e.Set(v, fixed[v]);
        for (size_t r = 0; r < box.Refs.size(); ++r) {
          const TBoneFormulaRef& ref = box.Refs[r];
          // The track length can differ between frames, so the bone number is checked for each
          // frame; nothing has been written yet when it fails.
          if (ref.Bone < 0 || static_cast<uint64_t>(ref.Bone) >= track.size()) return badRef();
          e.Set(nNames + r, Component(track[static_cast<size_t>(ref.Bone)], ref.Component));
        }
        const auto v = static_cast<float>(e.Eval());
        // Tested after narrowing to float, so a result that fits a double but not a float is
        // refused as well.
        if (!std::isfinite(v)) throw EFormulaError("Error. The formula has no finite value.");
        (j < 3 ? out.Position[j] : out.Rotation[j - 3]) = v;
      }
    }
  } catch (const EFormulaError& e) {
    FHost.ShowError(e.what());
    return false;
  }
  FDoc.Undo.AddUndoPoint("Recalc bone position");
  for (size_t k = 0; k < taken.size(); ++k)
    anim.Frames[static_cast<size_t>(taken[k])][static_cast<size_t>(b)] = values[k];
  UpdateAnimationList();
  Changed();
  return true;
}
