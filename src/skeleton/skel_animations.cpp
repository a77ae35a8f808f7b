// The animation, frame, element and matrix operations of the skeleton object.

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <vector>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "common/string_toolkit.h"
#include "engine/ascii_text.h"
#include "engine/vector_geometry.h"
#include "skeleton/skel_list.h"

namespace {

// w[0] = 1, w[k] = w[k - 1] x Factor, then divided by their sum: step k of the way covers w[k].
std::vector<float> StepWeights(int32_t Count, float Factor) {
  // Count new frames leave Count + 1 gaps between two poses, hence the extra entry; the last
  // weight is the gap up to the end pose. Count 3 with Factor 1 gives four weights of 0.25; Count
  // 2 with Factor 2 gives 1/7, 2/7 and 4/7, so the steps grow towards the end.
  std::vector<float> w(static_cast<size_t>(Count) + 1);
  w[0] = 1;
  for (size_t k = 1; k < w.size(); ++k) w[k] = w[k - 1] * Factor;
  float sum = 0;
  for (const float v : w) sum += v;
  for (float& v : w) v /= sum;
  return w;
}

TAffineVector Sub(const TAffineVector& A, const TAffineVector& B) {
  return {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
}

// Before + W x (End - Start), per float.
TAffineVector Step(const TAffineVector& Before, const TAffineVector& Delta, float W) {
  return {Before[0] + W * Delta[0], Before[1] + W * Delta[1], Before[2] + W * Delta[2]};
}

// The pose at fraction A of the way from Start to End through the two poses' matrices.
TAniFrame MatrixBlend(const TAniFrame& Start, const TAniFrame& End, float A) {
  TMatrix m1, m2, m;
  TSkelListA::ElementToMatrix(Start.Position, Start.Rotation, m1);
  TSkelListA::ElementToMatrix(End.Position, End.Rotation, m2);
  InterpolateMatrix(m1, m2, m, A);
  TAniFrame e;
  // Row 3 of the matrix holds the translation. The rotation comes back as angles derived from the
  // blended matrix, so it need not lie on the straight line between the two sets of angles.
  e.Position = {m[3][0], m[3][1], m[3][2]};
  MatrixToAngles(m, e.Rotation);
  return e;
}

std::string Fixed3(float V) {
  char buf[64];
  // The largest float takes 39 digits before the point, so sign, point and three decimals still
  // fit in 64 bytes and the error code is not looked at. to_chars writes no terminating zero, so
  // the string is built from the pointer range.
  const auto r = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::fixed, 3);
  return std::string(buf, r.ptr);
}

}  // namespace

bool TSkelListA::ValidAnim(int32_t Anim) const {
  return Anim >= 0 && static_cast<size_t>(Anim) < Anims.size();
}

bool TSkelListA::ValidFrame(int32_t Anim, int32_t Frame) const {
  // ValidAnim has to come first: the frame count is read from Anims[Anim].
  return ValidAnim(Anim) && Frame >= 0 &&
         static_cast<size_t>(Frame) < Anims[static_cast<size_t>(Anim)].Frames.size();
}

bool TSkelListA::ValidElement(int32_t Anim, int32_t Frame, int32_t Bone) const {
  // The bone is checked against this frame's own track and not against Bones, because the two
  // lengths can differ.
  return ValidFrame(Anim, Frame) && Bone >= 0 &&
         static_cast<size_t>(Bone) <
             Anims[static_cast<size_t>(Anim)].Frames[static_cast<size_t>(Frame)].size();
}

// ---- Animations ----

int32_t TSkelListA::IndexOfAnimName(const std::string& Name) const {
  for (size_t i = 0; i < Anims.size(); ++i)
    if (Anims[i].Name == Name) return static_cast<int32_t>(i);
  return -1;
}

int32_t TSkelListA::FindAnimation(const std::string& Name) const {
  for (size_t i = 0; i < Anims.size(); ++i)
    if (SameTextAscii(Anims[i].Name, Name)) return static_cast<int32_t>(i);
  return -1;
}

// Numbers start at 1 and the first gap is taken: with "Walk1" and "Walk3" present, "Walk" gives
// "Walk2". The list is finite, so a free number turns up after at most Anims.size() + 1 tries.
std::string TSkelListA::UniqueAnimName(const std::string& Base) const {
  for (int32_t n = 1;; ++n) {
    std::string name = Base + std::to_string(n);
    if (IndexOfAnimName(name) < 0) return name;
  }
}

bool TSkelListA::CloneAnimation(int32_t Index) {
  if (!ValidAnim(Index)) {
    Beep();
    return false;
  }
  const auto at = static_cast<size_t>(Index);
  // The copy takes position Index and the source moves to Index + 1, so the rename below touches
  // the copy.
  Anims.insert(Anims.begin() + Index, Anims[at]);
  const std::string base = StripTrailingDigits(Anims[at].Name);
  // Both entries still carry the source's name during the search, so the copy cannot get that name
  // again: cloning a lone "Walk3" gives "Walk1". A name made up only of digits falls back to
  // "Anim".
  Anims[at].Name = UniqueAnimName(base.empty() ? "Anim" : base);
  return true;
}

bool TSkelListA::DeleteAnimation(int32_t Index) {
  if (!ValidAnim(Index)) {
    Beep();
    return false;
  }
  // Erasing index 0 puts the next animation first, and its frame 0 then becomes the reference pose
  // that CalcBoneMatrices and SpreadReferenceElement read. Moving an animation into or out of
  // position 0 has the same effect.
  Anims.erase(Anims.begin() + Index);
  return true;
}

bool TSkelListA::MoveAnimationUp(int32_t Index) {
  if (Index < 1 || !ValidAnim(Index)) {
    Beep();
    return false;
  }
  std::swap(Anims[static_cast<size_t>(Index)], Anims[static_cast<size_t>(Index) - 1]);
  return true;
}

bool TSkelListA::MoveAnimationDown(int32_t Index) {
  // The neighbour below must exist too. Index is checked first, so Index + 1 cannot overflow.
  if (!ValidAnim(Index) || !ValidAnim(Index + 1)) {
    Beep();
    return false;
  }
  std::swap(Anims[static_cast<size_t>(Index)], Anims[static_cast<size_t>(Index) + 1]);
  return true;
}

// Takes the net travel out of element 0 of each frame by subtracting a growing share of the
// last-minus-first offset. Positions 0, 5, 8 become 0, 1, 0: the ends meet and the movement in
// between stays. Invert subtracts twice the share, giving 0, -3, -8, so the travel runs backwards.
bool TSkelListA::MakeTranslationStatic(int32_t Anim, bool Invert) {
  if (!ValidAnim(Anim)) {
    Beep();
    return false;
  }
  std::vector<TAniFrames>& frames = Anims[static_cast<size_t>(Anim)].Frames;
  const size_t n = frames.size();
  // With nothing to level this counts as success, without a beep. The n < 2 test also keeps the
  // division by n - 1 below from dividing by zero.
  if (n < 2 || Bones.empty() || frames.front().empty() || frames.back().empty()) return true;
  // Taken by value before the loop, which moves the last frame as well.
  const TAffineVector d = Sub(frames.back()[0].Position, frames.front()[0].Position);
  const float step = -1.0f / static_cast<float>(n - 1);
  for (size_t i = 0; i < n; ++i) {
    if (frames[i].empty()) continue;
    float t = step * static_cast<float>(i);
    if (Invert) t *= 2;
    TAffineVector& p = frames[i][0].Position;
    p = Step(p, d, t);
  }
  return true;
}

// ---- Frames ----

int32_t TSkelListA::CloneFrame(int32_t Anim, int32_t Frame) {
  if (!ValidAnim(Anim)) {
    Beep();
    return -1;
  }
  std::vector<TAniFrames>& frames = Anims[static_cast<size_t>(Anim)].Frames;
  // An animation without frames has nothing to copy, so it gets one frame with a default element
  // per bone.
  if (frames.empty()) {
    frames.emplace_back(Bones.size());
    return 0;
  }
  // An out-of-range Frame is pulled to the nearest end instead of refused: -1 clones frame 0. The
  // copy goes right after its source and its index is returned.
  const int32_t f = std::clamp(Frame, 0, static_cast<int32_t>(frames.size()) - 1);
  frames.insert(frames.begin() + f + 1, frames[static_cast<size_t>(f)]);
  return f + 1;
}

bool TSkelListA::DeleteFrame(int32_t Anim, int32_t Frame) {
  // The last remaining frame is refused, so this command cannot leave an animation empty.
  if (!ValidFrame(Anim, Frame) || Anims[static_cast<size_t>(Anim)].Frames.size() < 2) {
    Beep();
    return false;
  }
  std::vector<TAniFrames>& frames = Anims[static_cast<size_t>(Anim)].Frames;
  frames.erase(frames.begin() + Frame);
  return true;
}

bool TSkelListA::MoveFrameUp(int32_t Anim, int32_t Frame) {
  if (Frame < 1 || !ValidFrame(Anim, Frame)) {
    Beep();
    return false;
  }
  std::vector<TAniFrames>& frames = Anims[static_cast<size_t>(Anim)].Frames;
  std::swap(frames[static_cast<size_t>(Frame)], frames[static_cast<size_t>(Frame) - 1]);
  return true;
}

bool TSkelListA::MoveFrameDown(int32_t Anim, int32_t Frame) {
  if (!ValidFrame(Anim, Frame) || !ValidFrame(Anim, Frame + 1)) {
    Beep();
    return false;
  }
  std::vector<TAniFrames>& frames = Anims[static_cast<size_t>(Anim)].Frames;
  std::swap(frames[static_cast<size_t>(Frame)], frames[static_cast<size_t>(Frame) + 1]);
  return true;
}

bool TSkelListA::CopyFrameToAnimation(int32_t SrcAnim, int32_t DstAnim, int32_t Frame) {
  if (!ValidFrame(SrcAnim, Frame) || !ValidAnim(DstAnim)) {
    Beep();
    return false;
  }
  // A copy first: the destination may be the source, whose frames move when it grows.
  TAniFrames copy = Anims[static_cast<size_t>(SrcAnim)].Frames[static_cast<size_t>(Frame)];
  Anims[static_cast<size_t>(DstAnim)].Frames.push_back(std::move(copy));
  return true;
}

bool TSkelListA::InsertMiddleFrames(int32_t Anim, int32_t Frame, int32_t Count, float Factor,
                                    bool MatrixMode) {
  if (Count < 1 || !ValidFrame(Anim, Frame)) {
    Beep();
    return false;
  }
  std::vector<TAniFrames>& frames = Anims[static_cast<size_t>(Anim)].Frames;
  const auto f = static_cast<size_t>(Frame);
  // After the last frame the way leads back to frame 0.
  const size_t endIndex = f + 1 < frames.size() ? f + 1 : 0;
  // Both poses are copied because CloneFrame grows the vector, which can move the frames and
  // shifts those after Frame.
  const TAniFrames start = frames[f];
  const TAniFrames end = frames[endIndex];
  const size_t elements = std::min(start.size(), end.size());
  // Every clone lands right after Frame, so frames f + 1 to f + Count all start as copies of frame
  // f. Elements beyond the shorter of the two tracks keep those values.
  for (int32_t k = 0; k < Count; ++k) CloneFrame(Anim, Frame);

  const std::vector<float> w = StepWeights(Count, Factor);
  float a = 0;
  // Each new frame adds its share of the whole difference to the frame before it, so the order
  // must be ascending. From 0 to 8 with Count 3 and Factor 1 the frames get 2, 4 and 6; the fourth
  // weight is the remaining gap to the end pose.
  for (size_t k = 0; k < static_cast<size_t>(Count); ++k) {
    a += w[k];
    const TAniFrames& before = frames[f + k];
    TAniFrames& track = frames[f + 1 + k];
    for (size_t e = 0; e < elements; ++e) {
      // Matrix mode blends straight from the two end poses by the running sum a and does not read
      // the previous frame. The other mode adds plain per-component angle differences.
      if (MatrixMode) {
        track[e] = MatrixBlend(start[e], end[e], a);
      } else {
        track[e].Position = Step(before[e].Position, Sub(end[e].Position, start[e].Position), w[k]);
        track[e].Rotation = Step(before[e].Rotation, Sub(end[e].Rotation, start[e].Rotation), w[k]);
      }
    }
  }
  return true;
}

// Redistributes one bone over frames that already exist, without inserting any. Count sets the
// number of weights, not the number of frames visited.
bool TSkelListA::RecalcMiddleFrames(int32_t Anim, int32_t Bone, int32_t Start, int32_t End,
                                    int32_t Count, float Factor, bool MatrixMode) {
  if (Count < 1 || !ValidFrame(Anim, Start) || !ValidFrame(Anim, End)) {
    Beep();
    return false;
  }
  std::vector<TAniFrames>& frames = Anims[static_cast<size_t>(Anim)].Frames;
  const auto frameCount = static_cast<int32_t>(frames.size());
  std::vector<int32_t> sequence;
  // Forward, the run includes End: Start 1, End 4 gives 2, 3, 4, and with Count 2 the weights add
  // up to 1 there, so End gets its own pose back up to rounding. Otherwise the run wraps and
  // leaves End out: with 6 frames, Start 4 and End 2 give 5, 0, 1. Start equal to End covers just
  // the frames after it.
  if (Start < End) {
    for (int32_t i = Start + 1; i <= End; ++i) sequence.push_back(i);
  } else {
    for (int32_t i = Start + 1; i < frameCount; ++i) sequence.push_back(i);
    if (Start != End)
      for (int32_t i = 0; i < End; ++i) sequence.push_back(i);
  }
  // A bone outside any track it would be read from or written to is refused, not read.
  const auto holds = [&](int32_t f) {
    return Bone >= 0 && static_cast<size_t>(Bone) < frames[static_cast<size_t>(f)].size();
  };
  // Every track is checked before the first write, so a refusal leaves the animation unchanged.
  if (!holds(Start) || !holds(End) || !std::all_of(sequence.begin(), sequence.end(), holds)) {
    Beep();
    return false;
  }
  const auto b = static_cast<size_t>(Bone);
  // Copies again, since End itself may be overwritten in the loop.
  const TAniFrame start = frames[static_cast<size_t>(Start)][b];
  const TAniFrame end = frames[static_cast<size_t>(End)][b];
  const TAffineVector dPos = Sub(end.Position, start.Position);
  const TAffineVector dRot = Sub(end.Rotation, start.Rotation);
  const std::vector<float> w = StepWeights(Count, Factor);
  // The weights are never read past their Count + 1 entries.
  const size_t steps = std::min(sequence.size(), w.size());
  float a = 0;
  for (size_t k = 0; k < steps; ++k) {
    a += w[k];
    const int32_t f = sequence[k];
    TAniFrame& e = frames[static_cast<size_t>(f)][b];
    if (MatrixMode) {
      e = MatrixBlend(start, end, a);
    } else {
      // Frame 0 follows the last frame, matching the wrapped run, so the frame read here is either
      // Start or the one just written.
      const int32_t prev = f == 0 ? frameCount - 1 : f - 1;
      const TAniFrame& before = frames[static_cast<size_t>(prev)][b];
      const TAniFrame from = before;
      e.Position = Step(from.Position, dPos, w[k]);
      e.Rotation = Step(from.Rotation, dRot, w[k]);
    }
  }
  return true;
}

// ---- Bone elements ----

bool TSkelListA::SetBoneElement(int32_t Anim, int32_t Frame, int32_t Bone,
                                const TAffineVector& Position, const TAffineVector& Rotation) {
  if (!ValidElement(Anim, Frame, Bone)) {
    Beep();
    return false;
  }
  TAniFrame& e = Anims[static_cast<size_t>(Anim)]
                     .Frames[static_cast<size_t>(Frame)][static_cast<size_t>(Bone)];
  e.Position = Position;
  e.Rotation = Rotation;
  return true;
}

namespace {

// Kind 0 copies the rotation, 1 the position, 2 both; any other value copies nothing.
void CopyElement(TAniFrame& Dst, const TAniFrame& Src, int32_t Kind) {
  if (Kind == 0 || Kind == 2) Dst.Rotation = Src.Rotation;
  if (Kind == 1 || Kind == 2) Dst.Position = Src.Position;
}

}  // namespace

bool TSkelListA::CopyBoneElement(int32_t Anim, int32_t Frame, int32_t Kind, int32_t Dst,
                                 int32_t Src) {
  if (!ValidElement(Anim, Frame, Dst) || !ValidElement(Anim, Frame, Src)) {
    Beep();
    return false;
  }
  TAniFrames& track = Anims[static_cast<size_t>(Anim)].Frames[static_cast<size_t>(Frame)];
  const TAniFrame src = track[static_cast<size_t>(Src)];
  CopyElement(track[static_cast<size_t>(Dst)], src, Kind);
  return true;
}

// Frame 0 of animation 0 serves as the reference pose.
bool TSkelListA::CopyReferenceElement(int32_t Kind, int32_t Dst, int32_t Src) {
  return CopyBoneElement(0, 0, Kind, Dst, Src);
}

bool TSkelListA::SpreadReferenceElement(int32_t Bone, int32_t Kind) {
  if (!ValidElement(0, 0, Bone)) {
    Beep();
    return false;
  }
  // Held by value because the loop also passes over the reference frame itself. Tracks too short
  // to contain the bone are skipped.
  const TAniFrame ref = Anims[0].Frames[0][static_cast<size_t>(Bone)];
  for (TSkelAnim& anim : Anims)
    for (TAniFrames& track : anim.Frames)
      if (static_cast<size_t>(Bone) < track.size())
        CopyElement(track[static_cast<size_t>(Bone)], ref, Kind);
  return true;
}

// ---- Matrices ----

void TSkelListA::ElementToMatrix(const TAffineVector& Position, const TAffineVector& Rotation,
                                 TMatrix& M) {
  AnglesPosToMatrix(Rotation, Position, M);
}

// M is set even on a refusal, to the identity, so a caller that ignores the beep still has a
// defined matrix.
void TSkelListA::GetLocalMatrix(int32_t Anim, int32_t Frame, TMatrix& M, int32_t Bone) const {
  if (!ValidElement(Anim, Frame, Bone)) {
    Beep();
    M = IdentityHmgMatrix;
    return;
  }
  const TAniFrame& e = Anims[static_cast<size_t>(Anim)]
                           .Frames[static_cast<size_t>(Frame)][static_cast<size_t>(Bone)];
  ElementToMatrix(e.Position, e.Rotation, M);
}

// Climbs the parent chain, multiplying each parent's local matrix on the right: child first, then
// parent, as row vectors need. A negative bone gives the identity without a beep.
void TSkelListA::GetBoneMatrix(int32_t Anim, int32_t Frame, TMatrix& M, int32_t Bone) const {
  if (Bone < 0) {
    M = IdentityHmgMatrix;
    return;
  }
  GetLocalMatrix(Anim, Frame, M, Bone);
  const auto n = static_cast<int32_t>(Bones.size());
  int32_t b = Bone;
  // A chain has at most n bones, so the step limit ends the walk if the parent links form a loop.
  // The b < n test covers a track element that has no entry in Bones.
  for (int32_t steps = 0; steps < n && b < n; ++steps) {
    const int32_t parent = IndexOfBoneID(Bones[static_cast<size_t>(b)].Parent);
    // Parent -1 marks a root and ends the walk even if some bone carries the ID -1.
    if (parent < 0 || Bones[static_cast<size_t>(b)].Parent == -1) break;
    TMatrix local;
    GetLocalMatrix(Anim, Frame, local, parent);
    M = MatrixMultiply(M, local);
    b = parent;
  }
}

// Unlike GetBoneMatrix, reports an invalid element through the result, without a beep and without
// touching M.
bool TSkelListA::TryGetBoneMatrix(int32_t Anim, int32_t Frame, TMatrix& M, int32_t Bone) const {
  if (!ValidElement(Anim, Frame, Bone)) return false;
  GetBoneMatrix(Anim, Frame, M, Bone);
  return true;
}

void TSkelListA::GetParentMatrix(int32_t Anim, int32_t Frame, TMatrix& M, int32_t Bone) const {
  if (Bone < 0 || static_cast<size_t>(Bone) >= Bones.size() ||
      Bones[static_cast<size_t>(Bone)].Parent == -1) {
    M = IdentityHmgMatrix;
    return;
  }
  GetBoneMatrix(Anim, Frame, M, IndexOfBoneID(Bones[static_cast<size_t>(Bone)].Parent));
}

// Resolves parent IDs to list positions in one pass through a map. When IDs repeat, the first bone
// wins; a root or an unknown parent ID gives -1.
std::vector<int32_t> TSkelListA::ParentPositions() const {
  std::unordered_map<int32_t, int32_t> firstOfID;
  for (size_t i = 0; i < Bones.size(); ++i)
    firstOfID.try_emplace(Bones[i].ID, static_cast<int32_t>(i));
  std::vector<int32_t> parents(Bones.size(), -1);
  for (size_t i = 0; i < Bones.size(); ++i) {
    if (Bones[i].Parent == -1) continue;
    const auto it = firstOfID.find(Bones[i].Parent);
    if (it != firstOfID.end()) parents[i] = it->second;
  }
  return parents;
}

namespace {

// Every bone's model matrix in one frame: each parent's matrix is computed once. Without a
// parent cycle this equals GetBoneMatrix bone by bone.
bool ModelMatrices(const TSkelListA& Skel, const std::vector<int32_t>& Parents, int32_t Anim,
                   int32_t Frame, TMatrixes& Out) {
  const size_t n = Parents.size();
  Out.assign(n, IdentityHmgMatrix);
  std::vector<uint8_t> state(n, 0);  // 0 open, 1 on the walk, 2 done
  std::vector<int32_t> walk;
  for (size_t s = 0; s < n; ++s) {
    walk.clear();
    auto b = static_cast<int32_t>(s);
    // Climbs until it meets a finished bone, passes a root, or returns to a bone of this same
    // walk, which means a cycle.
    while (b >= 0 && state[static_cast<size_t>(b)] == 0) {
      state[static_cast<size_t>(b)] = 1;
      walk.push_back(b);
      b = Parents[static_cast<size_t>(b)];
    }
    if (b >= 0 && state[static_cast<size_t>(b)] == 1) return false;  // a cycle
    // Backwards, so a parent is ready before its child: with Parents {1, 2, -1} the walk is 0, 1,
    // 2 and the matrices are made in the order 2, 1, 0.
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
      const auto i = static_cast<size_t>(*it);
      TMatrix local;
      Skel.GetLocalMatrix(Anim, Frame, local, *it);
      const int32_t p = Parents[i];
      Out[i] = p < 0 ? local : MatrixMultiply(local, Out[static_cast<size_t>(p)]);
      state[i] = 2;
    }
  }
  return true;
}

}  // namespace

void CalcBoneMatrices(TSkelListA& Skel, int32_t Anim, int32_t Frame, bool Absolute) {
  const auto n = static_cast<int32_t>(Skel.Bones.size());
  const std::vector<int32_t> parents = Skel.ParentPositions();
  TMatrixes& out = Skel.BoneMatrices;
  // ModelMatrices gives up on a parent cycle and leaves its output partly filled, so the list is
  // reset and each bone computed by GetBoneMatrix, whose walk is bounded.
  const auto modelMatrices = [&](int32_t a, int32_t f, TMatrixes& m) {
    if (ModelMatrices(Skel, parents, a, f, m)) return;
    m.assign(static_cast<size_t>(n), IdentityHmgMatrix);
    for (int32_t i = 0; i < n; ++i) Skel.GetBoneMatrix(a, f, m[static_cast<size_t>(i)], i);
  };
  modelMatrices(Anim, Frame, out);
  if (Absolute) return;
  TMatrixes rest;
  modelMatrices(0, 0, rest);
  // The inverse reference matrix comes first: it takes a model-space point into the bone's space,
  // and the current pose takes it back out. For animation 0, frame 0 the products are therefore
  // the identity, up to rounding.
  for (size_t i = 0; i < out.size(); ++i) out[i] = MatrixMultiply(MatrixInvert(rest[i]), out[i]);
}

// ---- Frame numbering ----

int32_t TSkelListA::AnimFrameToGlobalFrame(int32_t Anim, int32_t Frame) const {
  if (!ValidFrame(Anim, Frame)) return -1;
  // Global numbers run through the animations in list order: with 10, 5 and 8 frames, frame 3 of
  // animation 2 is 10 + 5 + 3 = 18.
  int32_t global = Frame;
  for (int32_t i = 0; i < Anim; ++i)
    global += static_cast<int32_t>(Anims[static_cast<size_t>(i)].Frames.size());
  return global;
}

int32_t TSkelListA::GlobalFrameToAnimFrame(int32_t Global, int32_t& Anim) const {
  Anim = -1;
  if (Global < 0) return -1;
  int64_t offset = 0;
  for (size_t i = 0; i < Anims.size(); ++i) {
    const auto count = static_cast<int64_t>(Anims[i].Frames.size());
    // The reverse count: 18 passes 10 and 5 and leaves frame 3 of animation 2. An animation
    // without frames never matches. Past the last frame both Anim and the result are -1.
    if (Global - offset < count) {
      Anim = static_cast<int32_t>(i);
      return static_cast<int32_t>(Global - offset);
    }
    offset += count;
  }
  return -1;
}

int32_t TSkelListA::GetFrameRow(int32_t Global) const {
  int32_t anim = -1;
  return GlobalFrameToAnimFrame(Global, anim);
}

std::string TSkelListA::FrameText(int32_t Anim, int32_t Frame) const {
  if (!ValidFrame(Anim, Frame)) {
    Beep();
    return {};
  }
  std::string text;
  const TAniFrames& track = Anims[static_cast<size_t>(Anim)].Frames[static_cast<size_t>(Frame)];
  for (size_t i = 0; i < track.size(); ++i) {
    // A track may be longer than the bone list; its extra elements are listed with an empty name.
    const std::string name = i < Bones.size() ? Bones[i].Name : std::string();
    const TAffineVector& p = track[i].Position;
    text += name + " - " + Fixed3(p[0]) + " " + Fixed3(p[1]) + " " + Fixed3(p[2]) + "\r\n";
  }
  return text;
}
