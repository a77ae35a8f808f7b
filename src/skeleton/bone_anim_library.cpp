/*
 * Keeps a library of recorded bone movements, stores it in a stream or file and carries a movement
 * from one animation into another. In an entry, track 0 holds the parent bone's matrix per frame,
 * track 1 the chosen bone's own elements, and further tracks a chain of first children. SaveToFund
 * records such an entry; SetFromFund resamples it to the target frames and fits it to the new
 * parent. Both work on Fund->Data after EnsureRead has merged in the file, which changes when
 * WriteBack runs.
 */
#include "skeleton/bone_anim_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/ascii_text.h"
#include "engine/binary_stream.h"
#include "engine/vector_geometry.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

namespace {

constexpr int64_t kElementBytes = 24;

void WriteElement(TBinaryWriter& W, const TAniFrame& E) {
  for (const float v : E.Position) W.WriteSingle(v);
  for (const float v : E.Rotation) W.WriteSingle(v);
}

TAniFrame ReadElement(TBinaryReader& R) {
  TAniFrame e;
  for (float& v : e.Position) v = R.ReadSingle();
  for (float& v : e.Rotation) v = R.ReadSingle();
  return e;
}

TMatrix ElementTransform(const TAniFrame& E) {
  TMatrix m;
  AnglesPosToMatrix(E.Rotation, E.Position, m);
  return m;
}

TAffineVector Translation(const TMatrix& M) {
  return {M[3][0], M[3][1], M[3][2]};
}

std::string Width2(int32_t V) {
  std::string s = std::to_string(V);
  return s.size() < 2 ? std::string(2 - s.size(), ' ') + s : s;
}

}  // namespace

// An entry's frame count is stored once for its tracks, so a track of another length is first cut
// or extended in Fund itself, with a message if there is a Host. The four lengths and both counts
// precede the texts and elements, the order LoadBoneAnimFund expects.
void SaveBoneAnimFund(TBinaryWriter& W, TBoneSkelAnims& Fund, TEditorHost* Host) {
  W.WriteChars(kBoneAnimFundSignature);
  W.WriteInt32(static_cast<int32_t>(Fund.Items.size()));
  for (TBoneSkelAnim& e : Fund.Items) {
    const int32_t f = BoneAnimFrameCount(e);
    for (TFramesSkelPos& tr : e.Tracks)
      if (TAniFrames& t = tr.Items; static_cast<int32_t>(t.size()) != f) {
        if (Host) {
          Host->Beep();
          Host->ShowMessage("Error in animation repositary save");
        }
        t.resize(static_cast<size_t>(f));
      }
    for (const std::string* s : {&e.ModelName, &e.AnimName, &e.BoneName, &e.Info})
      W.WriteInt32(static_cast<int32_t>(s->size()));
    W.WriteInt32(static_cast<int32_t>(e.Tracks.size()));
    W.WriteInt32(f);
    for (const std::string* s : {&e.ModelName, &e.AnimName, &e.BoneName, &e.Info}) W.WriteChars(*s);
    for (const TFramesSkelPos& t : e.Tracks)
      for (const TAniFrame& el : t.Items) WriteElement(W, el);
  }
}

// A wrong signature leaves Fund as it was. A stream error further on still replaces its items with
// the entries read whole up to there, and the result is false, so a caller can keep what a cut-off
// file yields.
bool LoadBoneAnimFund(TBinaryReader& R, TBoneSkelAnims& Fund) {
  constexpr size_t kSigLen = 16;
  if (R.Remaining() < static_cast<int64_t>(kSigLen) ||
      !SameTextAscii(R.ReadChars(kSigLen), kBoneAnimFundSignature))
    return false;
  TBoneSkelAnimArr read;
  int64_t framelessTracks = 0;
  try {
    const int32_t n = R.ReadInt32();
    // Each entry takes at least its six header fields.
    R.CheckCount(n, 6 * 4);
    for (int32_t k = 0; k < n; ++k) {
      int32_t len[4];
      for (int32_t& l : len) l = R.ReadInt32();
      const int32_t t = R.ReadInt32();
      // Frames per track mean nothing without a track.
      const int32_t f = t == 0 ? (static_cast<void>(R.ReadInt32()), 0) : R.ReadInt32();
      for (const int32_t l : len) R.CheckCount(l, 1);
      TBoneSkelAnim e;
      std::string* fields[] = {&e.ModelName, &e.AnimName, &e.BoneName, &e.Info};
      for (size_t i = 0; i < 4; ++i) *fields[i] = R.ReadChars(len[i]);
      if (t < 0 || f < 0) throw EReadError("Negative track or frame count", R.AbsolutePosition());
      // Tracks without frames take no bytes, so the bytes left cannot bound their count; the
      // saver writes them as they are, and a library holds few of them.
      if (f == 0) {
        framelessTracks += t;
        if (framelessTracks > kMaxFramelessBoneAnimTracks)
          throw EReadError("Too many animation tracks without frames", R.AbsolutePosition());
      }
      // Widened before multiplying: 100000 tracks of 100000 frames would overflow 32 bits. The
      // check precedes the resizing, so a wrong count cannot claim memory for elements the input
      // has no bytes for.
      R.CheckCount(static_cast<int64_t>(t) * f, kElementBytes);
      e.Tracks.resize(static_cast<size_t>(t));
      for (TFramesSkelPos& track : e.Tracks) {
        track.Items.resize(static_cast<size_t>(f));
        for (TAniFrame& el : track.Items) el = ReadElement(R);
      }
      read.push_back(std::move(e));
    }
  } catch (const EStreamError&) {
    Fund.Items = std::move(read);
    return false;
  }
  Fund.Items = std::move(read);
  return true;
}

void SaveBoneAnimFundFile(const std::string& FileName, TBoneSkelAnims& Fund, TEditorHost* Host) {
  TBinaryWriter w;
  SaveBoneAnimFund(w, Fund, Host);
  const std::vector<uint8_t> bytes = w.Take();
  SaveBytesSafely(FileName, bytes.data(), static_cast<int64_t>(bytes.size()));
}

bool LoadBoneAnimFundFile(const std::string& FileName, TBoneSkelAnims& Fund) {
  const std::vector<uint8_t> bytes = ReadFileBytes(FileName);
  TBinaryReader r(bytes);
  return LoadBoneAnimFund(r, Fund);
}

void CopyBoneSkelAnim(TBoneSkelAnim& Dst, const TBoneSkelAnim& Src) {
  Dst = Src;
}

// Spreads the track's f frames over P matrices; an empty track or a P of 0 gives an empty Out.
// Equal counts are converted one to one, without interpolation.
void ResampleBoneTrack(const TAniFrames& Track, int32_t P, bool Loop, std::vector<TMatrix>& Out) {
  Out.clear();
  const auto f = static_cast<int32_t>(Track.size());
  if (f == 0 || P <= 0) return;
  Out.resize(static_cast<size_t>(P));
  if (f == P) {
    for (int32_t o = 0; o < P; ++o)
      Out[static_cast<size_t>(o)] = ElementTransform(Track[static_cast<size_t>(o)]);
    return;
  }
  // With Loop the gap from the last frame back to the first is covered too. For f 4 and P 8 the
  // step is 0.5 and the last position 3.5, halfway between frames 3 and 0; without Loop it is
  // 0.375 and ends at 2.625.
  const float step = static_cast<float>(Loop ? f : f - 1) / static_cast<float>(P);
  for (int32_t o = 0; o < P; ++o) {
    const float s = step * static_cast<float>(o);
    int32_t i0 = static_cast<int32_t>(std::floor(s));
    int32_t i1 = i0 + 1;
    const float t = s - static_cast<float>(i0);
    // i1 passes the end when looping, i0 if rounding lifts s to f. For a single frame both become
    // 0.
    if (i0 > f - 1) i0 = 0;
    if (i1 > f - 1) i1 = 0;
    const TMatrix m0 = ElementTransform(Track[static_cast<size_t>(i0)]);
    if (i0 == i1)
      Out[static_cast<size_t>(o)] = m0;
    else
      InterpolateMatrix(m0, ElementTransform(Track[static_cast<size_t>(i1)]),
                        Out[static_cast<size_t>(o)], t);
  }
}

void TBoneAnimFund::EnsureRead(TEditorHost* Host) {
  if (FRead) return;
  FRead = true;
  std::error_code ec;
  if (FileName.empty() || !std::filesystem::exists(FileName, ec)) return;
  TBoneSkelAnims file;
  bool whole = false;
  try {
    whole = LoadBoneAnimFundFile(FileName, file);
  } catch (const EStreamError& e) {
    if (Host) Host->ShowError(e.what());
    return;
  }
  if (!whole && Host) Host->ShowError("Error in animation repositary load: " + FileName);
  // Entries added before the read go behind the file's: A, B in the file and C in Data become A,
  // B, C. Positions shift, so an index taken before this call may no longer fit.
  for (TBoneSkelAnim& e : Data.Items) file.Items.push_back(std::move(e));
  Data = std::move(file);
}

// Until EnsureRead has run, Data lacks the file's entries and writing it would lose them; that
// case counts as success with nothing written.
bool TBoneAnimFund::WriteBack(TEditorHost* Host) {
  if (!FRead || FileName.empty()) return true;
  try {
    SaveBoneAnimFundFile(FileName, Data, Host);
  } catch (const EStreamError& e) {
    if (Host) Host->ShowError(e.what());
    return false;
  }
  return true;
}

std::string BoneAnimRowCaption(const TBoneSkelAnim& Entry) {
  return Entry.ModelName + " [" + Width2(BoneAnimFrameCount(Entry)) + ":" +
         Width2(BoneAnimBoneCount(Entry)) + "]";
}

// ---- The skeleton editor's library commands ----

namespace {

// The chain below a bone: its first child (first in list order), that child's first child and
// so on; a parent cycle ends it.
std::vector<int32_t> FirstChildChain(const TSkelBones& Bones, int32_t Bone) {
  std::vector<int32_t> chain;
  std::vector<bool> seen(Bones.size(), false);
  // Marking the start too ends a cycle that leads back to it. Bone must be a valid index, and it
  // is not part of the result.
  seen[static_cast<size_t>(Bone)] = true;
  int32_t b = Bone;
  for (;;) {
    int32_t child = -1;
    // Parent holds an ID, not a list position, hence the comparison; a bone that is its own parent
    // is skipped.
    for (size_t i = 0; i < Bones.size(); ++i)
      if (Bones[i].Parent == Bones[static_cast<size_t>(b)].ID && static_cast<int32_t>(i) != b) {
        child = static_cast<int32_t>(i);
        break;
      }
    if (child < 0 || seen[static_cast<size_t>(child)]) break;
    seen[static_cast<size_t>(child)] = true;
    chain.push_back(child);
    b = child;
  }
  return chain;
}

}  // namespace

bool TSkelViewA::SaveToFund(const std::string& ModelName) {
  if (FSkel.Bones.empty() || !HasCurrentAnimation() || !Fund) {
    Beep();
    return false;
  }
  int32_t id = -1;
  if (!SelectedBone(id)) return false;
  const int32_t bone = FSkel.IndexOfBoneID(id);
  if (bone < 0 || FFrames.Count() <= 1) {
    Beep();
    return false;
  }
  Resync();
  Fund->EnsureRead(&FHost);
  const std::vector<int32_t> below = FirstChildChain(FSkel.Bones, bone);
  const auto c = static_cast<int32_t>(below.size());
  // The remembered number may stem from a bone with a longer chain: 5 becomes 2 where two children
  // follow.
  int32_t d = std::clamp(LastFundChilds, 0, c);
  std::string name = LastFundName;
  if (!Ask().InputQueryTextAndInteger("Animation options", "Enter a name", "Childs number", d, name,
                                      0, c)) {
    Beep();
    return false;
  }
  d = std::clamp(d, 0, c);
  LastFundChilds = d;
  LastFundName = name;
  const TSkelAnim& anim = FSkel.Anims[static_cast<size_t>(FDoc.CurAnim)];
  const auto f = static_cast<int32_t>(anim.Frames.size());
  TBoneSkelAnim e;
  e.Tracks.assign(static_cast<size_t>(d + 2), TFramesSkelPos{TAniFrames(static_cast<size_t>(f))});
  const TSkelBone& b = FSkel.Bones[static_cast<size_t>(bone)];
  const int32_t parent = FSkel.IndexOfBoneID(b.Parent);
  std::vector<int32_t> chain{bone};
  chain.insert(chain.end(), below.begin(), below.begin() + d);
  for (int32_t i = 0; i < f; ++i) {
    // For a root bone, or one that names itself as parent, track 0 keeps its default elements.
    if (parent >= 0 && parent != bone) {
      TMatrix m;
      FSkel.GetBoneMatrix(FDoc.CurAnim, i, m, parent);
      TAniFrame& el = e.Tracks[0].Items[static_cast<size_t>(i)];
      el.Position = Translation(m);
      MatrixToAngles(m, el.Rotation);
    }
    const TAniFrames& track = anim.Frames[static_cast<size_t>(i)];
    for (size_t k = 0; k < chain.size(); ++k) {
      if (static_cast<size_t>(chain[k]) < track.size()) {
        e.Tracks[k + 1].Items[static_cast<size_t>(i)] = track[static_cast<size_t>(chain[k])];
      } else {
        Beep();
        FHost.ShowMessage("Error bone: " + std::to_string(chain[k]));
      }
    }
  }
  e.ModelName = ModelName;
  e.AnimName = anim.Name;
  e.BoneName = b.Name;
  e.Info = name;
  Fund->Data.Items.push_back(std::move(e));
  return true;
}

// Index -1 asks the user. The clip is stretched over the chosen rows as if they were adjacent:
// rows 2, 5 and 9 take resampled frames 0, 1 and 2.
bool TSkelViewA::SetFromFund(int32_t Index, bool KeepBoneLength, bool Loop, bool SelectedOnly) {
  if (FSkel.Bones.empty() || !HasCurrentAnimation() || !Fund) {
    Beep();
    return false;
  }
  int32_t id = -1;
  if (!SelectedBone(id)) return false;
  const int32_t bone = FSkel.IndexOfBoneID(id);
  if (bone < 0) {
    Beep();
    return false;
  }
  Resync();
  std::vector<int32_t> dest;
  for (int32_t r = 0; r < FFrames.Count(); ++r)
    if (!SelectedOnly || FFrames.Selected(r)) dest.push_back(r);
  const auto p = static_cast<int32_t>(dest.size());
  if (p <= 1) {
    Beep();
    return false;
  }
  Fund->EnsureRead(&FHost);
  TBoneSkelAnimArr& items = Fund->Data.Items;
  if (Index == -1) {
    if (items.empty()) {
      FHost.StatusText(3, "Found of animations is empty");
      Beep();
      return false;
    }
    std::string lines;
    for (const TBoneSkelAnim& e : items)
      lines += "'" + e.Info + "' '" + e.ModelName + "'  '" + e.AnimName + "'  '" + e.BoneName +
               "'  Frames:" + std::to_string(BoneAnimFrameCount(e)) +
               " Childs:" + std::to_string(static_cast<int32_t>(e.Tracks.size()) - 2) + "\r\n";
    int32_t choice = LastFundChoice;
    if (!FHost.InputQueryComboAndCheck("Set animation", "Select animation", lines,
                                       "Keep bone's length", choice, KeepBoneLength) ||
        choice < 0 || choice >= static_cast<int32_t>(items.size())) {
      Beep();
      return false;
    }
    Index = choice;
  }
  if (Index < 0 || Index >= static_cast<int32_t>(items.size())) {
    Beep();
    return false;
  }
  LastFundChoice = Index;
  const TBoneSkelAnim& e = items[static_cast<size_t>(Index)];
  if (BoneAnimFrameCount(e) <= 0 || e.Tracks.size() < 2) {
    Beep();
    return false;
  }
  // Placed after the last refusal, so a refused command adds no undo point, and before the first
  // SetBoneElement.
  FDoc.Undo.AddUndoPoint("Set animation from fund");
  std::vector<std::vector<TMatrix>> res(e.Tracks.size());
  for (size_t t = 0; t < e.Tracks.size(); ++t)
    ResampleBoneTrack(e.Tracks[t].Items, p, Loop, res[t]);
  TSkelAnim& anim = FSkel.Anims[static_cast<size_t>(FDoc.CurAnim)];
  const int32_t parent = FSkel.IndexOfBoneID(FSkel.Bones[static_cast<size_t>(bone)].Parent);
  std::vector<int32_t> chain{bone};
  const std::vector<int32_t> below = FirstChildChain(FSkel.Bones, bone);
  chain.insert(chain.end(), below.begin(), below.end());
  // Keeps the clip's direction but takes the length from the bone's present position in frame g,
  // read before SetBoneElement replaces it: a clip offset of length 2 on a bone of length 3 is
  // scaled by 1.5. Zero lengths leave v alone, avoiding a division by zero.
  const auto scaled = [&](TAffineVector v, int32_t g, int32_t b) {
    if (!KeepBoneLength) return v;
    const TAniFrames& track = anim.Frames[static_cast<size_t>(g)];
    if (static_cast<size_t>(b) >= track.size()) return v;
    const float len = VectorLength(track[static_cast<size_t>(b)].Position);
    const float now = VectorLength(v);
    return now > 0 && len > 0 ? VectorScale(v, len / now) : v;
  };
  for (int32_t k = 0; k < p; ++k) {
    const int32_t g = dest[static_cast<size_t>(k)];
    const TMatrix& a = res[0][static_cast<size_t>(k)];
    const TMatrix& s = res[1][static_cast<size_t>(k)];
    TMatrix q = IdentityHmgMatrix;
    if (parent >= 0 && parent != bone) FSkel.GetBoneMatrix(FDoc.CurAnim, g, q, parent);
    const TMatrix qi = MatrixInvert(q);
    // Takes the stored bone through its stored parent a into a common space, then into the space
    // of this skeleton's parent q, so the bone keeps its orientation though the parents differ.
    const TMatrix l = MatrixMultiply(MatrixMultiply(s, a), qi);
    TAffineVector rot;
    MatrixToAngles(l, rot);
    TMatrix r = qi;
    r[3] = {0, 0, 0, 1};
    // Cancels the distance between the two parents, leaving the stored offset turned for their
    // different rotation. Without any rotation, a at (10,0,0), q at (2,0,0) and offset (0,0,5) put
    // l at (8,0,5); the correction is (-8,0,0) and pos is (0,0,5).
    const TAffineVector pos = VectorAdd(
        Translation(l), VectorTransform(VectorSubtract(Translation(q), Translation(a)), r));
    FSkel.SetBoneElement(FDoc.CurAnim, g, bone, scaled(pos, g, bone), rot);
    // Child elements are relative to their own parent and need no conversion. The loop ends with
    // the shorter side: an entry of 4 tracks sets the bone and at most two children, and deeper
    // bones keep their elements.
    for (size_t c = 1; c < chain.size() && c + 1 < res.size(); ++c) {
      const TMatrix& m = res[c + 1][static_cast<size_t>(k)];
      TAffineVector angles;
      MatrixToAngles(m, angles);
      FSkel.SetBoneElement(FDoc.CurAnim, g, chain[c], scaled(Translation(m), g, chain[c]), angles);
    }
  }
  Changed();
  return true;
}

// Removes from memory without asking or reading the file, so Index refers to the list as it
// stands; one out of range is ignored.
void TSkelViewA::DeleteFromFund(int32_t Index) {
  if (!Fund) return;
  TBoneSkelAnimArr& items = Fund->Data.Items;
  if (Index < 0 || Index >= static_cast<int32_t>(items.size())) return;
  items.erase(items.begin() + Index);
}

bool TSkelViewA::ChooseAndDeleteFromFund() {
  if (FSkel.Bones.empty() || !Fund) {
    Beep();
    return false;
  }
  Fund->EnsureRead(&FHost);
  const TBoneSkelAnimArr& items = Fund->Data.Items;
  if (items.empty()) {
    FHost.StatusText(3, "Found of animations is empty");
    Beep();
    return false;
  }
  std::string lines;
  for (const TBoneSkelAnim& e : items)
    lines += e.ModelName + " - " + e.AnimName + " - " + e.BoneName + "[" +
             std::to_string(BoneAnimFrameCount(e)) + "] - " + e.Info + "\r\n";
  // The list may have shrunk since: after deleting position 2 of three entries, the preset becomes
  // 1. The empty case has returned above, so the upper bound is not below 0.
  int32_t choice = std::clamp(LastFundDelete, 0, static_cast<int32_t>(items.size()) - 1);
  if (!FHost.InputQueryComboIndex("Animation deleting", "Delete animation", lines, choice) ||
      choice < 0 || choice >= static_cast<int32_t>(items.size())) {
    Beep();
    return false;
  }
  LastFundDelete = choice;
  DeleteFromFund(choice);
  return true;
}
