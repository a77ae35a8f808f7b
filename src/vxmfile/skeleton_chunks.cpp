/*
 * Turns an actor's bone tree and skeleton animations into flat chunk bodies and back. The tree is
 * stored with a parent ahead of its children, so the reader rebuilds it in one pass, finding each
 * parent among the bones already built. An animation is a short head followed by one flat array of
 * poses, frame after frame and bone after bone. The bodies hold no bone or frame count: the
 * readers take these as parameters, and wrong ones misread the stream. The head and bone-list
 * readers start behind the version byte, which their caller must have read.
 */
#include "vxmfile/skeleton_chunks.h"

#include <limits>
#include <unordered_map>

#include "engine/message_text.h"

namespace {

// Name points into the actor's own bone, so an entry is valid only while that tree is alive and
// unchanged. The IDs stay 32 bits wide here; BoneId16 checks them later.
struct TBoneEntry {
  int32_t ID;
  int32_t Parent;
  const std::string* Name;
};

// Appends the bones in pre-order. A root 0 with children 1 and 3, where 1 has a child 2, gives the
// pairs (0,-1), (1,0), (2,1), (3,0). ReadSkeletonChunk depends on this order to find a parent
// before its children.
void Flatten(const TSkeletonBoneList& list, int32_t parent, std::vector<TBoneEntry>& out) {
  for (const auto& bone : list) {
    out.push_back({bone->BoneID, parent, &bone->Name});
    Flatten(*bone, bone->BoneID, out);
  }
}

// A bare cast would wrap, for example 40000 to -25536, and tie children to the wrong parent;
// throwing keeps the stored tree true to the actor's.
int16_t BoneId16(int32_t id) {
  if (id < std::numeric_limits<int16_t>::min() || id > std::numeric_limits<int16_t>::max()) {
    throw EStreamError("Bone ID " + std::to_string(id) + " does not fit the skeleton chunk");
  }
  return static_cast<int16_t>(id);
}

// One bone of one frame as stored: position X, Y, Z, rotation X, Y, Z.
using TBonePose = std::array<float, 6>;

}  // namespace

std::vector<TSkeletonChunkBone> ReadSkeletonBones(TBinaryReader& reader, int32_t boneCount) {
  // ID, parent and an empty name at the least.
  reader.CheckCount(boneCount, 8);
  // Sized only after the count was checked against the body, at 2 bytes for the ID, 2 for the
  // parent and 4 for the name.
  std::vector<TSkeletonChunkBone> bones(static_cast<std::size_t>(boneCount));
  for (TSkeletonChunkBone& e : bones) {
    e.ID = reader.ReadInt16();
    e.Parent = reader.ReadInt16();
    e.Name = reader.ReadString();
  }
  return bones;
}

void WriteSkeletonBones(TBinaryWriter& writer, const std::vector<TSkeletonChunkBone>& bones) {
  writer.WriteByte(SkeletonChunkVersion);
  for (const TSkeletonChunkBone& b : bones) {
    writer.WriteInt16(b.ID);
    writer.WriteInt16(b.Parent);
    writer.WriteString(b.Name);
  }
}

TSkelAnimChunkHead ReadSkelAnimHead(TBinaryReader& reader) {
  TSkelAnimChunkHead head;
  head.Interval = reader.ReadInt32();
  head.Mode = reader.ReadByte();
  head.Name = reader.ReadString();
  return head;
}

void WriteSkelAnimHead(TBinaryWriter& writer, const TSkelAnimChunkHead& head) {
  writer.WriteByte(SkelAnimChunkVersion);
  writer.WriteInt32(head.Interval);
  writer.WriteByte(head.Mode);
  writer.WriteString(head.Name);
}

void WriteSkeletonChunk(TBinaryWriter& writer, const TGLActor& actor) {
  std::vector<TBoneEntry> flat;
  Flatten(actor.Skeleton.RootBones, -1, flat);
  std::vector<TSkeletonChunkBone> bones;
  bones.reserve(flat.size());
  // IDs and parents are converted before the first byte is written, so an ID out of range throws
  // with the writer untouched.
  for (const TBoneEntry& b : flat) bones.push_back({BoneId16(b.ID), BoneId16(b.Parent), *b.Name});
  WriteSkeletonBones(writer, bones);
}

bool ReadSkeletonChunk(TBinaryReader& reader, TGLBaseMesh& target, int32_t boneCount,
                       TChunkMessages* messages, const TSkeletonReadRules& rules) {
  const int32_t version = reader.ReadByte();
  if (version > 1 && rules.Strict) {
    throw EAssertionFailed(
        "Wrong skeletone type. Download a new version of the loader from Vexmo3D site.");
  }
  if (version > 1) {
    AddChunkMessage(messages, "SKL1",
                    "Unknown skeleton version " + std::to_string(version) + ", skipped");
    return false;
  }
  // Read even when the target turns out to have bones already, so that the reader still ends up
  // behind the bone records.
  const std::vector<TSkeletonChunkBone> entries = ReadSkeletonBones(reader, boneCount);
  TSkeleton& skeleton = target.Skeleton;
  if (!skeleton.RootBones.Empty()) {
    if (rules.Strict) throw EAssertionFailed("Error ! Skeletone is already exisxts");
    return true;
  }

  // Parents are found among the bones built so far; the first bone of an ID wins.
  std::unordered_map<int32_t, TSkeletonBone*> byId;
  int32_t orphans = 0;
  for (const TSkeletonChunkBone& e : entries) {
    TSkeletonBone* bone = nullptr;
    // Tested before the lookup, so -1 always means a root, even if some bone carries that ID.
    if (e.Parent == -1) {
      bone = skeleton.RootBones.Add(e.ID, e.Name);
    } else if (auto it = byId.find(e.Parent); it != byId.end()) {
      bone = it->second->Add(e.ID, e.Name);
    } else if (rules.Strict) {
      throw EAssertionFailed("Error ! Parent bone number ( " + std::to_string(e.Parent) +
                             " ) is not valid.");
    } else {
      // A bone left out is not entered in byId, so its descendants are left out and counted too:
      // bone 5 with an unknown parent and its child 6 make 2 orphans.
      ++orphans;
      continue;
    }
    // emplace keeps an existing entry: a second bone with the same ID still joins the tree, but
    // later children go to the first.
    byId.emplace(e.ID, bone);
  }
  if (orphans > 0) {
    AddChunkMessage(messages, "SKL1",
                    std::to_string(orphans) + " bones with an unknown parent left out");
  }
  return true;
}

int32_t SkelAnimFrameCount(const TGLActor& actor, int32_t animationIndex) {
  if (animationIndex < 0 || animationIndex >= actor.Animations.Count()) return 0;
  const TActorAnimation* a = actor.Animations[animationIndex];
  // Both ends belong to the animation: frames 10 to 14 are 5 frames.
  return a->EndFrame() - a->StartFrame() + 1;
}

void WriteSkelAnimsChunk(TBinaryWriter& writer, const TGLActor& actor, int32_t animationIndex,
                         int32_t interval, uint8_t mode) {
  if (animationIndex < 0 || animationIndex >= actor.Animations.Count()) return;
  const TActorAnimation* a = actor.Animations[animationIndex];
  const TSkeletonFrameList& frames = actor.Skeleton.Frames;
  const int32_t start = a->StartFrame();
  const int32_t end = a->EndFrame();
  const int32_t bones = actor.Skeleton.BoneCount();
  if (start < 0 || end >= frames.Count() || end < start) {
    throw EStreamError("Animation \"" + PrintableBytes(a->Name) + "\" runs over frames " +
                       std::to_string(start) + " to " + std::to_string(end) + " of " +
                       std::to_string(frames.Count()));
  }
  // The poses are gathered before the head is written, so a frame with too few bones throws
  // without leaving half a body in the stream.
  std::vector<TBonePose> poses;
  poses.reserve(static_cast<std::size_t>(end - start + 1) * static_cast<std::size_t>(bones));
  for (int32_t f = start; f <= end; ++f) {
    const TSkeletonFrame* frame = &frames[f];
    TSkeletonFrame converted;
    // A frame that holds only quaternions is converted in a local copy, since the actor is const
    // and must not change by being saved.
    if (frame->Rotation.Count() < bones && frame->Quaternion.Count() >= bones) {
      converted = *frame;
      converted.ConvertQuaternionsToRotations();
      frame = &converted;
    }
    if (frame->Position.Count() < bones || frame->Rotation.Count() < bones) {
      throw EStreamError("Skeleton frame " + std::to_string(f) + " has fewer than " +
                         std::to_string(bones) + " bones");
    }
    for (int32_t j = 0; j < bones; ++j) {
      const TAffineVector& p = frame->Position[j];
      const TAffineVector& r = frame->Rotation[j];
      poses.push_back({p[0], p[1], p[2], r[0], r[1], r[2]});
    }
  }
  WriteSkelAnimHead(writer, {interval, mode, a->Name});
  writer.WriteArray(poses);
}

bool ReadSkelAnimsChunk(TBinaryReader& reader, TGLBaseMesh& target, int32_t /*animationIndex*/,
                        int32_t frameCount, int32_t boneCount, TVXMAnimExData1& extras,
                        TChunkMessages* messages, const TSkeletonReadRules& rules) {
  const int32_t version = reader.ReadByte();
  if (version != SkelAnimChunkVersion && rules.Strict) {
    throw EAssertionFailed("Wrong skeleton type. Download a new version of UVexmoUtils file.");
  }
  if (version != SkelAnimChunkVersion) {
    AddChunkMessage(messages, "ANM1",
                    "Unknown animation version " + std::to_string(version) + ", skipped");
    return false;
  }
  const TSkelAnimChunkHead head = ReadSkelAnimHead(reader);
  const std::string& name = head.Name;
  // Filled before the test for an empty animation, so interval and mode are kept even when no
  // frames follow.
  extras = {head.Interval, head.Mode};
  if (frameCount <= 0 || boneCount <= 0) {
    AddChunkMessage(messages, "ANM1",
                    "Animation \"" + PrintableBytes(name) + "\" has no frames or no bones");
    return true;
  }
  // The product is taken in 64 bits, as two valid 32-bit counts can overflow: 70000 times 70000 is
  // 4900000000.
  const int64_t count = static_cast<int64_t>(frameCount) * boneCount;
  // The whole array is read before a frame is added, so a failing read leaves the skeleton's
  // frames as they were.
  const std::vector<TBonePose> poses = reader.ReadArray<TBonePose>(count);

  TSkeletonFrameList& frames = target.Skeleton.Frames;
  // New frames go behind the existing ones: with 30 frames present, a chunk of 10 adds "a30" to
  // "a39", and its animation runs from 30 to 39.
  const int32_t first = frames.Count();
  const TBonePose* pose = poses.data();
  for (int32_t f = 0; f < frameCount; ++f) {
    TSkeletonFrame* frame = frames.Add("a" + std::to_string(first + f));
    frame->Position.Data.resize(static_cast<std::size_t>(boneCount));
    frame->Rotation.Data.resize(static_cast<std::size_t>(boneCount));
    for (int32_t j = 0; j < boneCount; ++j, ++pose) {
      frame->Position[j] = {(*pose)[0], (*pose)[1], (*pose)[2]};
      frame->Rotation[j] = {(*pose)[3], (*pose)[4], (*pose)[5]};
    }
  }
  auto* actor = dynamic_cast<TGLActor*>(&target);
  // A target that is no actor keeps the added frames but has no animation list to enter them in.
  if (actor == nullptr) return true;
  TActorAnimation* animation = actor->Animations.Add(name);
  animation->Reference = aarSkeleton;
  animation->SetStartFrame(first);
  animation->SetEndFrame(frames.Count() - 1);
  return true;
}
