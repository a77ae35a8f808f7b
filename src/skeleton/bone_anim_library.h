#pragma once

// The bone-animation library: pieces of skeletal motion kept across models in the per-user file
// "animcoll.dat". An entry holds a chain of bones (a bone, its first child, that child's first
// child ...) over a number of frames: track 0 the model-space transform of the chain's parent,
// track k the local pose of the chain's k-th bone. The library is not part of the model: no
// command on it adds an undo point.
//
// The file, little-endian: the 16 characters "Vexmo3DBoneAnim1" (compared ignoring ASCII
// case), an int32 entry count, then per entry six int32 (the lengths of the four names, the
// track count T, the frames per track F), the four names' bytes back to back, and T x F
// elements of six 32-bit floats (position X, Y, Z, rotation X, Y, Z).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records_ext.h"

class TBinaryReader;
class TBinaryWriter;
class TEditorHost;

// The entry's frame count (track 0's length, 0 without tracks) and bone count (tracks - 1).
inline int32_t BoneAnimFrameCount(const TBoneSkelAnim& E) {
  return E.Tracks.empty() ? 0 : static_cast<int32_t>(E.Tracks[0].Items.size());
}
inline int32_t BoneAnimBoneCount(const TBoneSkelAnim& E) {
  return static_cast<int32_t>(E.Tracks.size()) - 1;
}

inline constexpr const char* kBoneAnimFundSignature = "Vexmo3DBoneAnim1";
inline constexpr const char* kBoneAnimFundFileName = "animcoll.dat";
// Tracks of entries without frames that one library file may hold (they take no bytes).
inline constexpr int64_t kMaxFramelessBoneAnimTracks = 65536;

// Writes the library. A track whose length differs from track 0's is first cut or lengthened
// (with zero elements) to it, in memory too, after a beep and a message.
void SaveBoneAnimFund(TBinaryWriter& W, TBoneSkelAnims& Fund, TEditorHost* Host);
// Reads a library: false on a wrong signature (Fund unchanged) or on damage, where Fund keeps
// the entries read whole before it. Counts and lengths are checked against the bytes left.
// Whatever it keeps, written again, reads back whole and writes the same bytes.
bool LoadBoneAnimFund(TBinaryReader& R, TBoneSkelAnims& Fund);
// The same on files; writing goes through a temporary file. Throw EFileError when the file
// cannot be opened or written.
void SaveBoneAnimFundFile(const std::string& FileName, TBoneSkelAnims& Fund, TEditorHost* Host);
bool LoadBoneAnimFundFile(const std::string& FileName, TBoneSkelAnims& Fund);

void CopyBoneSkelAnim(TBoneSkelAnim& Dst, const TBoneSkelAnim& Src);

// The entry's track resampled onto P destination frames: source position s = F / P x o with
// Loop, (F - 1) / P x o without, blended between its two neighbours (the first frame after the
// last). With F = P the elements' transforms as they are.
void ResampleBoneTrack(const TAniFrames& Track, int32_t P, bool Loop, std::vector<TMatrix>& Out);

// The library of the run: read from its file at its first use, written back at exit when it
// was read.
class TBoneAnimFund {
 public:
  TBoneSkelAnims Data;
  // The file; empty: the library lives in memory only.
  std::string FileName;

  bool WasRead() const { return FRead; }
  // Reads the file when this is the first use in the run: its entries come first, entries
  // stored before stay after them. A damaged file gives a message; what was read whole is kept.
  void EnsureRead(TEditorHost* Host);
  // Writes the library back when it was read; false (with a message) when writing failed.
  bool WriteBack(TEditorHost* Host);

 private:
  bool FRead = false;
};

// The caption of an entry's row in the library window: its model name and " [%2.d:%2.d]" with
// its frame and bone counts.
std::string BoneAnimRowCaption(const TBoneSkelAnim& Entry);
