/*
 * Gives a Quake III player model its named animations and its tag bones. The configuration text is
 * split into lines and items, and each line naming an animation of the wanted body part becomes a
 * morph animation with a frame range cut to the file. ImportMD3Tags then pairs those actor
 * animations by index with the animations of the morph collection to find which file frames to
 * take, so the two lists have to agree in order.
 */
#include "formats/q3_player_import.h"

#include <algorithm>
#include <charconv>

#include "common/core_routines.h"
#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/binary_stream.h"
#include "engine/vector_file_side_data.h"
#include "model/editor_host.h"
#include "model/physics_description.h"
#include "morph/morph_records.h"

namespace {

// The items of a configuration line: runs of blanks and control characters separate.
std::vector<std::string_view> CfgItems(std::string_view Line) {
  // The items are views into Line and last only as long as its text. Comparing as unsigned char
  // keeps bytes above 127 inside items instead of treating them as separators.
  std::vector<std::string_view> items;
  size_t i = 0;
  while (i < Line.size()) {
    while (i < Line.size() && static_cast<unsigned char>(Line[i]) <= ' ') ++i;
    const size_t start = i;
    while (i < Line.size() && static_cast<unsigned char>(Line[i]) > ' ') ++i;
    if (i > start) items.push_back(Line.substr(start, i - start));
  }
  return items;
}

// A configuration number: digits only, within 32 bits.
bool CfgNumber(std::string_view Item, int32_t& Value) {
  // from_chars alone would accept a minus sign; the digit test rules it out. A value such as
  // 2147483648 passes the digit test but fails the conversion.
  if (!IsAllDigits(Item)) return false;
  const auto [end, error] = std::from_chars(Item.data(), Item.data() + Item.size(), Value);
  return error == std::errc() && end == Item.data() + Item.size();
}

std::string WithoutDoubleSlashes(std::string_view Item) {
  std::string name(Item);
  // The search resumes at the place of the removal, so a pair that closes up there is found too:
  // "////" becomes empty and "//BOTH_X" becomes "BOTH_X".
  for (size_t p = name.find("//"); p != std::string::npos; p = name.find("//", p)) name.erase(p, 2);
  return name;
}

TMatrix TagMatrix(const TMD3Tag& Tag) {
  // The reader gives the axes in the model's axes with rows 1 and 2 exchanged; the first row
  // negated undoes the reflection the export applies to the tag's rotation.
  TMatrix m = IdentityHmgMatrix;
  for (size_t r = 0; r < 3; ++r) {
    const float sign = r == 0 ? -1.0f : 1.0f;
    for (size_t k = 0; k < 3; ++k) m[r][k] = sign * Tag.Axis[r][k];
    m[r][3] = 0;
  }
  // The translation sits in the last row, below the three axis rows.
  m[3] = {Tag.Origin[0], Tag.Origin[1], Tag.Origin[2], 1};
  return m;
}

}  // namespace

bool IsAllDigits(std::string_view Text) {
  return !Text.empty() &&
         std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void LoadQ3AnimationPart(TActorAnimations& Anims, const std::vector<std::string>& Lines,
                         const std::string& Part, int32_t FileFrames) {
  const std::string marker = Part + "_";
  // First frames of the first TORSO_ and LEGS_ lines, with 0 meaning not met yet. They are
  // gathered while scanning, so the shift for the legs relies on the torso lines standing before
  // them.
  int64_t torsoFirst = 0, legsFirst = 0;
  for (const std::string& line : Lines) {
    const std::vector<std::string_view> items = CfgItems(line);
    if (items.size() < 5) continue;
    int32_t first = 0, count = 0, unused = 0;
    if (!CfgNumber(items[0], first) || !CfgNumber(items[1], count) ||
        !CfgNumber(items[2], unused) || !CfgNumber(items[3], unused))
      continue;
    std::string name;
    for (size_t k = 4; k < items.size(); ++k) {
      const std::string upper = UpperAsciiText(items[k]);
      // Both checks come before the name test, because that test leaves the loop: the first legs
      // line must set legsFirst before its own start is shifted. They ignore case, while the part
      // marker has to match exactly.
      if (torsoFirst == 0 && upper.find("TORSO_") != std::string::npos) torsoFirst = first;
      if (legsFirst == 0 && upper.find("LEGS_") != std::string::npos) legsFirst = first;
      if (items[k] != "//" && items[k].find(marker) != std::string_view::npos) {
        name = WithoutDoubleSlashes(items[k]);
        break;
      }
    }
    if (name.empty()) continue;
    int64_t start = first;
    // With the torso starting at 90 and the legs at 150, a legs line starting at 160 moves to 160
    // + 90 - 150 = 100.
    if (Part == "LEGS") start += torsoFirst - legsFirst;
    // A range reaching beyond the file's frames keeps only the frames the file has.
    const int64_t end = std::min<int64_t>(start + count - 1, int64_t{FileFrames} - 1);
    // The end is computed from the unclamped start, so a range from -5 with 10 frames becomes 0..4
    // rather than 0..9. For a file of 100 frames, start 90 with count 20 ends at 99.
    start = std::max<int64_t>(start, 0);
    if (count <= 0 || start > end) continue;
    TActorAnimation* anim = Anims.Add(name);
    anim->Reference = aarMorph;
    anim->SetEndFrame(static_cast<int32_t>(end));
    anim->SetStartFrame(static_cast<int32_t>(start));
  }
}

bool LoadQ3AnimationCfgText(TActorAnimations& Anims, const std::string& Md3FileName,
                            std::string_view CfgText, int32_t FileFrames, TEditorHost& Host,
                            int32_t& PartChoice) {
  const std::string file = LowerAsciiText(FileNameWithoutFolder(Md3FileName));
  std::string part = "TORSO";
  if (file == "lower.md3") {
    part = "LEGS";
  } else if (file == "upper.md3") {
    int32_t index = std::clamp(PartChoice, 0, 2);
    if (!Host.InputQueryComboIndex("What part to load ?", "Select body part",
                                   "Torso\r\nLegs\r\nWithout animations\r\n", index))
      return false;
    // The answer is stored even when it is "Without animations", so the next question starts from
    // it; cancelling leaves the earlier choice.
    PartChoice = std::clamp(index, 0, 2);
    if (PartChoice == 2) return false;
    part = PartChoice == 0 ? "TORSO" : "LEGS";
  }
  const std::vector<std::string> lines = TextLines(CfgText);
  // Cleared only after the last way out that must leave the animations unchanged.
  Anims.Clear();
  LoadQ3AnimationPart(Anims, lines, "BOTH", FileFrames);
  LoadQ3AnimationPart(Anims, lines, part, FileFrames);
  return true;
}

bool LoadQ3AnimationCfg(TActorAnimations& Anims, const std::string& Md3FileName,
                        const std::string& CfgFileName, TEditorHost& Host, int32_t& PartChoice) {
  // Read before anything is cleared, so an unreadable file leaves the actor's animations alone.
  // The text passed on is a view into these bytes, which must live through the call.
  const std::vector<uint8_t> bytes = ReadFileBytes(CfgFileName);
  const TGLActor* actor = Anims.Owner();
  // Without an owner the frame count is 0, every range is then left out, and the list ends up
  // empty.
  return LoadQ3AnimationCfgText(
      Anims, Md3FileName,
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      actor ? actor->FrameCountOf(aarMorph) : 0, Host, PartChoice);
}

bool ImportMD3Tags(TMeshAs& Meshes, TMorphCols& Cols, const TActorAnimations& Anims,
                   const TVectorFileSideData& Side, std::vector<std::string>& Messages) {
  if (Meshes.empty() || !Meshes.back().VertexAnim) return false;
  if (Side.MD3TagCount <= 0 || Side.MD3Frames.empty()) return false;
  const int32_t c = IndexOfMorphCol(Cols, Meshes.back().MorphName);
  if (c < 0) return true;
  TMorphCol& col = Cols[static_cast<size_t>(c)];
  // Bones the collection already has keep their places; the tags are appended after them.
  const auto n = static_cast<size_t>(std::max(col.BonesCount, 0));
  const auto tags = static_cast<size_t>(Side.MD3TagCount);
  const auto records = static_cast<int64_t>(Side.MD3Tags.size());
  int64_t withoutAnim = 0, withoutRecord = 0;
  bool named = false;
  for (size_t a = 0; a < col.Anims.size(); ++a) {
    TMorphAnim& anim = col.Anims[a];
    const auto frames = static_cast<size_t>(std::max(anim.FramesCount, 0));
    const bool hasActorAnim = a < static_cast<size_t>(Anims.Count());
    const int64_t s = hasActorAnim ? Anims[static_cast<int32_t>(a)]->StartFrame() : 0;
    // Brings every animation to exactly n tracks first, filling gaps with identity, so that tag t
    // is bone n + t in all of them.
    anim.Bones.resize(n, TMorphBone(frames, IdentityHmgMatrix));
    anim.Bones.reserve(n + tags);
    for (size_t t = 0; t < tags; ++t) {
      TMorphBone& track = anim.Bones.emplace_back(frames, IdentityHmgMatrix);
      for (size_t f = 0; f < frames; ++f) {
        if (!hasActorAnim) {
          ++withoutAnim;
          continue;
        }
        // Records are stored frame by frame with all tags of a frame together: with 2 tags, tag 1
        // of frame 3 is record 3 * 2 + 1 = 7.
        const int64_t record =
            (s + static_cast<int64_t>(f)) * Side.MD3TagCount + static_cast<int64_t>(t);
        if (record < 0 || record >= records) {
          ++withoutRecord;
          continue;
        }
        track[f] = TagMatrix(Side.MD3Tags[static_cast<size_t>(record)]);
      }
    }
    anim.Colliders.resize(frames);
    if (!hasActorAnim) continue;
    for (size_t f = 0; f < frames; ++f) {
      const int64_t frame = s + static_cast<int64_t>(f);
      // A frame without a record keeps its default collider and adds nothing to the messages,
      // which count matrices only.
      if (frame < 0 || frame >= static_cast<int64_t>(Side.MD3Frames.size())) continue;
      const TMD3Frame& record = Side.MD3Frames[static_cast<size_t>(frame)];
      anim.Colliders[f] = {record.MinBounds, record.MaxBounds, record.LocalOrigin, record.Radius};
      if (!named) {
        col.ColliderName = record.Name;
        named = true;
      }
    }
  }
  // Updated after the loop, and the names are brought to n entries first, so that names, tracks
  // and count agree. The tag names come from the first frame's records.
  col.BonesCount = static_cast<int32_t>(n + tags);
  col.BonesNames.resize(n);
  for (size_t t = 0; t < tags; ++t)
    col.BonesNames.push_back(
        {t < Side.MD3Tags.size() ? Side.MD3Tags[t].Name : std::string(), "", -1});
  // One line per kind of gap for the whole file, however many matrices it lacked: 1 for
  // records beyond the file, 2 for animations the actor lacks, each with its own count.
  for (const auto& [kind, count] : {std::pair{'1', withoutRecord}, std::pair{'2', withoutAnim}}) {
    if (count <= 0) continue;
    std::string text = "Error in md3 bones. Wrong bones count ";
    text += kind;
    text += ". Identity matrices: ";
    text += std::to_string(count);
    text += '.';
    Messages.push_back(std::move(text));
  }
  return true;
}
