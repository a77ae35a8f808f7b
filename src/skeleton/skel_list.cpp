#include "skeleton/skel_list.h"

#include <algorithm>
#include <bit>
#include <span>
#include <vector>

#include "common/core_routines.h"
#include "engine/actor.h"
#include "engine/skeleton.h"
#include "model/editor_host.h"
#include "model/mesh_helpers.h"

void TBoneNumberTable::Add(int16_t OldID, int32_t NewID) {
  int32_t& slot = FNew[Slot(OldID)];
  if (slot == kNone) slot = NewID;
}

bool TBoneNumberTable::Has(int32_t ID) const {
  return FitsInt16(ID) && FNew[Slot(static_cast<int16_t>(ID))] != kNone;
}

int32_t TBoneNumberTable::Map(int32_t ID) const {
  return Has(ID) ? FNew[Slot(static_cast<int16_t>(ID))] : ID;
}

std::vector<int32_t> RenumberedFrom(const TSkelBones& Bones) {
  std::vector<int32_t> former;
  std::vector<uint8_t> taken(32768, 0);
  bool changed = false;
  for (const TSkelBone& b : Bones) {
    if (b.Ind < 0 || taken[static_cast<size_t>(b.Ind)]) return {};
    taken[static_cast<size_t>(b.Ind)] = 1;
    changed = changed || b.Ind != b.ID;
    former.push_back(b.Ind);
  }
  if (!changed) former.clear();
  return former;
}

namespace {

// "%.2d": at least two digits after the sign.
std::string TwoDigits(int32_t V) {
  std::string digits = std::to_string(V < 0 ? -static_cast<int64_t>(V) : V);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return (V < 0 ? "-" : "") + digits;
}

}  // namespace

// ---- Engine side ----

void BonesToSkeleton(const TSkelBones& Bones, TSkeleton& Skeleton, TEditorHost* Host) {
  if (!Skeleton.RootBones.Empty()) {
    if (Host) Host->ShowMessage("Error ! Skeletone is already exisxts");
    return;
  }
  for (size_t i = 0; i < Bones.size(); ++i) {
    const TSkelBone& b = Bones[i];
    if (b.Parent == -1) {
      Skeleton.RootBones.Add(b.ID, b.Name);
    } else if (TSkeletonBone* parent = Skeleton.BoneByID(b.Parent)) {
      parent->Add(b.ID, b.Name);
    } else if (Host) {
      Host->ShowMessage("Error ! Parent bone number ( " + std::to_string(b.Parent) + " ) of bone " +
                        std::to_string(i) + ") '" + b.Name + "' [" + std::to_string(b.ID) +
                        "] is not valid.");
    }
  }
}

void AnimationsToActor(const TSkelAnims& Anims, TGLActor& Actor, bool ClearFirst,
                       TEditorHost* Host) {
  TSkeleton& skeleton = Actor.Skeleton;
  if (ClearFirst) {
    Actor.Animations.Clear();
    skeleton.Frames.Clear();
  }
  if (Anims.empty() || Anims[0].Frames.empty()) return;
  const size_t k = Anims[0].Frames[0].size();
  if (k == 0) {
    Beep();
    if (Host) Host->ShowMessage("Error ! Bone count = 0.");
    return;
  }
  const auto count = static_cast<int32_t>(k);
  for (const TSkelAnim& anim : Anims) {
    const int32_t start = skeleton.Frames.Count();
    for (const TAniFrames& track : anim.Frames) {
      TSkeletonFrame* f = skeleton.Frames.Add(anim.Name);
      f->Position.SetCount(count);
      f->Rotation.SetCount(count);
      const size_t have = std::min(k, track.size());
      for (size_t e = 0; e < have; ++e) {
        f->Position[static_cast<int32_t>(e)] = track[e].Position;
        f->Rotation[static_cast<int32_t>(e)] = track[e].Rotation;
      }
    }
    TActorAnimation* a = Actor.Animations.Add(anim.Name);
    a->Reference = aarSkeleton;
    const auto frames = static_cast<int32_t>(anim.Frames.size());
    a->SetStartFrame(start);
    a->SetEndFrame(start + frames - 1);
    if (skeleton.Frames.Count() != start + frames) Beep();
  }
}

namespace {

TAniFrames FrameToTrack(const TSkeletonFrame& Frame) {
  const TSkeletonFrame* f = &Frame;
  // A frame kept as quaternions gives its angles.
  TSkeletonFrame converted;
  if (f->Rotation.Count() < f->Position.Count() && f->Quaternion.Count() > f->Rotation.Count()) {
    converted.Position = f->Position;
    converted.Quaternion = f->Quaternion;
    converted.ConvertQuaternionsToRotations();
    f = &converted;
  }
  TAniFrames track(static_cast<size_t>(f->Position.Count()));
  for (int32_t i = 0; i < f->Position.Count(); ++i) {
    track[static_cast<size_t>(i)].Position = f->Position[i];
    if (i < f->Rotation.Count()) track[static_cast<size_t>(i)].Rotation = f->Rotation[i];
  }
  return track;
}

}  // namespace

void AnimationsFromMesh(TSkelAnims& Anims, const TGLActor& Actor, bool KeepModes) {
  std::vector<std::pair<uint8_t, int32_t>> kept;
  if (KeepModes) {
    for (const TSkelAnim& a : Anims) kept.emplace_back(a.Mode, a.Interval);
    Anims.clear();
  }
  const TSkeletonFrameList& frames = Actor.Skeleton.Frames;
  for (const auto& a : Actor.Animations) {
    const int32_t start = a->StartFrame(), end = a->EndFrame();
    if (start == -1 || end == -1) {
      Beep();
      continue;
    }
    TSkelAnim anim = NewSkelAnim(a->Name);
    const size_t at = Anims.size();
    if (KeepModes && at < kept.size()) {
      anim.Mode = kept[at].first;
      anim.Interval = kept[at].second;
    }
    for (int32_t f = std::max(start, 0); f <= end && f < frames.Count(); ++f)
      anim.Frames.push_back(FrameToTrack(frames[f]));
    Anims.push_back(std::move(anim));
  }
}

bool TSkelListA::CheckActor(const TGLActor* Actor) const {
  if (!Actor) return false;
  const auto fail = [&](const std::string& text) {
    Beep();
    Message(text);
    return false;
  };
  const auto d = [](int64_t v) { return std::to_string(v); };
  const TActorAnimations& actorAnims = Actor->Animations;
  if (static_cast<size_t>(actorAnims.Count()) != Anims.size())
    return fail("Error !\r\n\r\nanActor.Animations.Count: " + d(actorAnims.Count()) +
                "\r\nLength(Anims): " + d(static_cast<int64_t>(Anims.size())) + "\r\n");
  for (size_t i = 0; i < Anims.size(); ++i) {
    const TActorAnimation& a = *actorAnims[static_cast<int32_t>(i)];
    const int32_t start = a.StartFrame(), end = a.EndFrame();
    const auto si = static_cast<int64_t>(i);
    if (start == -1 || end == -1)
      return fail("Error !\r\n\r\nanActor.Animations[" + d(si) + "].StartFrame: " + d(start) +
                  "\r\nanActor.Animations[" + d(si) + "].EndFrame: " + d(end) + "\r\n");
    const TSkelAnim& anim = Anims[i];
    if (static_cast<int64_t>(end) - start + 1 != static_cast<int64_t>(anim.Frames.size()))
      return fail("Error !\r\n\r\nanActor.Animations[" + d(si) + "].FramesCount: " +
                  d(static_cast<int64_t>(end) - start + 1) + "\r\nLength(Anims[" + d(si) +
                  "].Items): " + d(static_cast<int64_t>(anim.Frames.size())) + "\r\n");
    for (size_t j = 0; j < anim.Frames.size(); ++j) {
      const int64_t global = start + static_cast<int64_t>(j);
      const int64_t positions =
          global < Actor->Skeleton.Frames.Count()
              ? Actor->Skeleton.Frames[static_cast<int32_t>(global)].Position.Count()
              : 0;
      const auto trackLength = static_cast<int64_t>(anim.Frames[j].size());
      if (trackLength != positions)
        return fail("Error !\r\n\r\nLength(Anims[" + d(si) + "].Items[" +
                    d(static_cast<int64_t>(j)) + "]): " + d(trackLength) +
                    "\r\nanActor.Skeleton.Frames[" + d(global) +
                    "].Position.Count: " + d(positions) + "\r\n");
    }
  }
  return true;
}

bool EnsureActorBones(TGLActor& Actor, TSkelListA& Skel) {
  if (!Skel.EnsureBone()) return false;
  Actor.Skeleton.Clear();
  Skel.BonesToSkeleton(Actor.Skeleton);
  return true;
}

bool UpdateActorAnimations(TGLActor& Actor, TSkelListA& Skel, int32_t& Frame) {
  if (!Skel.EnsureAnimation()) return false;
  Skel.AnimationsToActor(Actor, true);
  Skel.CheckActor(&Actor);
  Actor.Skeleton.PrepareGlobalMatrices();
  Frame = std::min(std::max(Frame, 0), Actor.Skeleton.Frames.Count() - 1);
  if (!Actor.Animations.Empty()) Actor.SwitchToAnimation(0);
  Actor.SetCurrentFrame(0);
  return true;
}

// ---- The object ----

void TSkelListA::Message(const std::string& Text) const {
  if (FHost) FHost->ShowMessage(Text);
}

void TSkelListA::Clear() {
  Bones.clear();
  Anims.clear();
}

int32_t TSkelListA::IndexOfBoneID(int32_t ID) const {
  for (size_t i = 0; i < Bones.size(); ++i)
    if (Bones[i].ID == ID) return static_cast<int32_t>(i);
  return -1;
}

int32_t TSkelListA::IndexOfBoneName(const std::string& Name) const {
  for (size_t i = 0; i < Bones.size(); ++i)
    if (Bones[i].Name == Name) return static_cast<int32_t>(i);
  return -1;
}

std::string TSkelListA::UniqueBoneName(const std::string& Base) const {
  for (int32_t n = 1;; ++n) {
    std::string name = Base + std::to_string(n);
    if (IndexOfBoneName(name) < 0) return name;
  }
}

int32_t TSkelListA::FreeBoneID() const {
  for (int32_t i = 0;; ++i)
    if (IndexOfBoneID(i) < 0) return i;
}

bool TSkelListA::EnsureBone() {
  if (!Bones.empty()) return false;
  TSkelBone bone;
  bone.Name = "Bone1";
  bone.ID = 0;
  bone.Parent = -1;
  Bones.push_back(bone);
  for (TSkelAnim& anim : Anims)
    for (TAniFrames& track : anim.Frames)
      if (track.empty()) track.resize(1);
  return true;
}

bool TSkelListA::EnsureAnimation() {
  bool added = false;
  if (Anims.empty()) {
    Anims.push_back(NewSkelAnim("Main"));
    added = true;
  }
  TSkelAnim& first = Anims[0];
  if (first.Frames.empty()) {
    first.Frames.emplace_back(Bones.size());
    return true;
  }
  TAniFrames& track = first.Frames[0];
  if (track.size() != Bones.size()) {
    track.resize(Bones.size());
    return true;
  }
  return added;
}

void TSkelListA::AddBone(int32_t ParentID) {
  if (Bones.empty()) {
    EnsureBone();
    return;
  }
  Bones.emplace_back();
  TSkelBone& bone = Bones.back();
  bone.Name = UniqueBoneName("Bone");
  bone.Parent = static_cast<int16_t>(IndexOfBoneID(ParentID) >= 0 ? ParentID : -1);
  bone.ID = static_cast<int16_t>(FreeBoneID());
  for (TSkelAnim& anim : Anims)
    for (TAniFrames& track : anim.Frames) track.emplace_back();
}

namespace {

// Positions 0 .. N - 1 as bits, a summary bit per word of 64: the first member at or after a
// position is found a word at a time, skipping empty stretches of 4,096 positions whole.
class TPositionSet {
 public:
  explicit TPositionSet(size_t N) : FWords((N + 63) / 64, 0), FBlocks((N + 4095) / 4096, 0) {}
  size_t Count() const { return FCount; }
  bool Contains(size_t I) const { return (FWords[I / 64] >> (I % 64)) & 1; }
  void Insert(size_t I) {
    if (Contains(I)) return;
    FWords[I / 64] |= uint64_t{1} << (I % 64);
    FBlocks[I / 4096] |= uint64_t{1} << (I / 64 % 64);
    ++FCount;
  }
  void Erase(size_t I) {
    if (!Contains(I)) return;
    FWords[I / 64] &= ~(uint64_t{1} << (I % 64));
    if (FWords[I / 64] == 0) FBlocks[I / 4096] &= ~(uint64_t{1} << (I / 64 % 64));
    --FCount;
  }
  // The first member at or after From, going round; the set must not be empty.
  size_t RoundFrom(size_t From) const {
    const size_t at = From / 64 < FWords.size() ? NextFrom(From) : kNone;
    return at != kNone ? at : NextFrom(0);
  }

 private:
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();
  size_t NextFrom(size_t From) const {
    size_t w = From / 64;
    const uint64_t bits = FWords[w] & (~uint64_t{0} << (From % 64));
    if (bits) return w * 64 + static_cast<size_t>(std::countr_zero(bits));
    ++w;
    for (size_t b = w / 64; b < FBlocks.size(); ++b) {
      const uint64_t words =
          b == w / 64 && w % 64 != 0 ? FBlocks[b] & (~uint64_t{0} << (w % 64)) : FBlocks[b];
      if (!words) continue;
      const size_t word = b * 64 + static_cast<size_t>(std::countr_zero(words));
      return word * 64 + static_cast<size_t>(std::countr_zero(FWords[word]));
    }
    return kNone;
  }
  std::vector<uint64_t> FWords, FBlocks;
  size_t FCount = 0;
};

// Bone positions grouped by a number of the bone (its ID or its parent's), each group in list
// order; sized by the bones, as a renumbering runs after every bone edit.
class TBonesByNumber {
 public:
  TBonesByNumber(const TSkelBones& Bones, int16_t TSkelBone::*Number) : FItems(Bones.size()) {
    for (size_t i = 0; i < FItems.size(); ++i) FItems[i] = static_cast<uint32_t>(i);
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](uint32_t a, uint32_t b) { return Bones[a].*Number < Bones[b].*Number; });
    FNumbers.reserve(FItems.size());
    for (const uint32_t i : FItems) FNumbers.push_back(Bones[i].*Number);
  }
  // The group's place among all positions and its positions.
  std::pair<size_t, std::span<const uint32_t>> Of(int32_t Number) const {
    const auto [lo, hi] = std::equal_range(FNumbers.begin(), FNumbers.end(), Number);
    const auto first = static_cast<size_t>(lo - FNumbers.begin());
    return {first, std::span<const uint32_t>(FItems).subspan(first, static_cast<size_t>(hi - lo))};
  }

 private:
  std::vector<uint32_t> FItems;
  std::vector<int32_t> FNumbers;
};

// The order in which the parents-first pass leaves the bones, found without moving them. The
// pass examines the front of the bones not yet passed: a bone whose parent ID names no other
// bone becomes a root and is passed, a bone whose parent a passed bone numbers is passed, any
// other moves to the end. So the bones left keep their list order as a ring, and the pass walks
// round it from the last bone passed to the next bone that is ready; only a bone passed can make
// others ready. When a whole round passes none, every bone left waits for a parent among them:
// from the front bone the parents lead into a cycle, whose bones become roots (passed when
// examined, even when another bone has ID -1). The last bone left is passed unexamined. Parents
// set to -1 are written into Bones.
std::vector<size_t> ParentsFirstOrder(TSkelBones& Bones) {
  const size_t n = Bones.size();
  const TBonesByNumber byID(Bones, &TSkelBone::ID), byParent(Bones, &TSkelBone::Parent);
  // Whether any other bone numbers the parent.
  const auto parentListed = [&](const TSkelBone& b) {
    return byID.Of(b.Parent).second.size() > (b.ID == b.Parent ? 1u : 0u);
  };
  // Per ID (by its group's place) whether a bone with it was passed.
  std::vector<uint8_t> passed(n, 0);
  TPositionSet remaining(n), ready(n);
  for (size_t i = 0; i < n; ++i) {
    remaining.Insert(i);
    if (!parentListed(Bones[i])) ready.Insert(i);
  }

  std::vector<size_t> order;
  order.reserve(n);
  std::vector<uint8_t> onWalk(n, 0);
  std::vector<size_t> walk;
  size_t cursor = 0;
  while (remaining.Count() >= 2) {
    if (ready.Count() == 0) {
      // The bone of the parent's ID that comes first going round from the front; every bone
      // of that ID is left, or the bone would be ready.
      const size_t front = remaining.RoundFrom(cursor);
      const auto parentLeft = [&](size_t c) {
        const std::span<const uint32_t> same = byID.Of(Bones[c].Parent).second;
        auto it = std::lower_bound(same.begin(), same.end(), static_cast<uint32_t>(front));
        for (size_t k = 0; k < 2; ++k, it = same.begin())
          for (; it != same.end(); ++it)
            if (*it != c) return static_cast<size_t>(*it);
        return c;  // not reached: another bone numbers the parent
      };
      walk.clear();
      size_t cur = front;
      while (!onWalk[cur]) {
        onWalk[cur] = 1;
        walk.push_back(cur);
        cur = parentLeft(cur);
      }
      for (const size_t w : walk) onWalk[w] = 0;
      for (auto it = std::find(walk.begin(), walk.end(), cur); it != walk.end(); ++it) {
        // Ready from now on, whatever bone has ID -1, so that the pass ends.
        Bones[*it].Parent = -1;
        ready.Insert(*it);
      }
      cursor = front;
      continue;
    }
    const size_t b = ready.RoundFrom(cursor);
    ready.Erase(b);
    remaining.Erase(b);
    TSkelBone& bone = Bones[b];
    if (!parentListed(bone)) bone.Parent = -1;
    order.push_back(b);
    uint8_t& once = passed[byID.Of(bone.ID).first];
    if (!once) {
      once = 1;
      // A bone made a root by the cycle rule no longer waits for its old parent.
      for (const uint32_t c : byParent.Of(bone.ID).second)
        if (remaining.Contains(c) && Bones[c].Parent == bone.ID) ready.Insert(c);
    }
    cursor = b + 1;
  }
  order.push_back(remaining.RoundFrom(0));
  return order;
}

}  // namespace

void TSkelListA::RenumberBones(TMeshAs& Meshes) {
  const size_t n = Bones.size();
  if (n >= 2) {
    const std::vector<size_t> order = ParentsFirstOrder(Bones);
    TSkelBones sorted;
    sorted.reserve(n);
    for (const size_t i : order) sorted.push_back(std::move(Bones[i]));
    Bones = std::move(sorted);
    // A track too short to hold every bone is left as it is.
    TAniFrames buffer;
    for (TSkelAnim& anim : Anims)
      for (TAniFrames& track : anim.Frames) {
        if (track.size() < n) continue;
        buffer.assign(track.begin(), track.begin() + static_cast<std::ptrdiff_t>(n));
        for (size_t i = 0; i < n; ++i) track[i] = buffer[order[i]];
      }
  }

  TBoneNumberTable table;
  for (size_t i = 0; i < n; ++i) {
    TSkelBone& b = Bones[i];
    b.Ind = b.ID;
    table.Add(b.ID, static_cast<int32_t>(i));
    b.ID = static_cast<int16_t>(i);
  }
  for (TSkelBone& b : Bones) b.Parent = static_cast<int16_t>(table.Map(b.Parent));

  for (TMeshA& mesh : Meshes) {
    for (TPointA& p : mesh.Points) {
      const int16_t bone = p.Bone;
      p.Bone = static_cast<int16_t>(table.Map(bone));
    }
    // Every layer holds one entry per point before the entries are rewritten.
    if (!mesh.BoneWeights.empty()) FitBoneWeightsToMeshPoints(mesh);
    for (TVertexBoneWeightAs& layer : mesh.BoneWeights)
      for (TVertexBoneWeightA& w : layer) w.BoneID = table.Map(w.BoneID);
  }
}

// ---- Texts ----

std::string TSkelListA::BonesListText() const {
  std::string text;
  for (size_t i = 0; i < Bones.size(); ++i) {
    const TSkelBone& b = Bones[i];
    text += TwoDigits(static_cast<int32_t>(i)) + ") ID:" + TwoDigits(b.ID) +
            " Ind:" + TwoDigits(b.Ind) + " Parent:" + TwoDigits(b.Parent) + " Name:'" + b.Name +
            "'\r\n";
  }
  return text;
}

std::string TSkelListA::BonesTreeText() const {
  std::string text;
  const auto n = static_cast<int32_t>(Bones.size());
  for (int32_t i = 0; i < n; ++i) {
    const TSkelBone& b = Bones[static_cast<size_t>(i)];
    // Parents taken as positions; the walk is bounded so that a cycle ends it.
    std::string indent;
    int32_t pos = b.ID;
    for (int32_t steps = 0; steps < n && pos >= 0 && pos < n; ++steps) {
      const int32_t parent = Bones[static_cast<size_t>(pos)].Parent;
      if (parent == -1) break;
      indent += "  ";
      pos = parent;
    }
    text += TwoDigits(i) + ")" + (i == b.ID ? " " : "*") + indent + "ID:" + TwoDigits(b.ID) +
            " Ind:" + TwoDigits(b.Ind) + " Parent:" + TwoDigits(b.Parent) + " Name:'" + b.Name +
            "'\r\n";
  }
  return text;
}

std::string TSkelListA::BoneNamesText(bool WithIndex) const {
  std::string text;
  for (size_t i = 0; i < Bones.size(); ++i) {
    text += Bones[i].Name;
    if (WithIndex) text += "(" + std::to_string(i) + ")";
    text += "\r\n";
  }
  return text;
}
