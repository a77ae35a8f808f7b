#pragma once

// Half-Life SMD text files (version 1): a bone tree, skeleton frames and skinned triangles whose
// vertices carry one bone or several weighted bone links. A file without triangles is an
// animation: its frames are added to the skeleton of a holder that already holds a model, and
// an actor gets one animation over them.
//
// Lines end at CR LF, LF or CR; blank lines are skipped and blanks at a line's end ignored. A line
// is split into items at blanks and commas; an item in double quotes may hold blanks.

#include <string>
#include <string_view>
#include <vector>

#include "engine/vector_file.h"

class TGLBaseMesh;

// The items of one SMD line (views into the line, quotes removed).
std::vector<std::string_view> SplitSmdItems(std::string_view Line);

// The name of an animation read from a file: the file name without folder up to its first ".".
std::string AnimationNameOfFile(const std::string& ResourceName);

// The material a new face group of the read names: a texture material of that name with the
// texture file of the same name, or one without texture for "null.bmp" (any case); nothing when
// the holder has no library or the library has that name already.
void AddSmdMaterial(TGLBaseMesh& Owner, const std::string& Name);

class TGLSMDVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead | dfcWrite; }
  // Reads one SMD file into the owner: a new skinned mesh object (or, for an animation, the
  // frames only), the bones when the skeleton has none yet, the frames, and for an actor one
  // animation named by the file name without folder up to its first ".". Throws EStreamError
  // with the format's message on a malformed file. Node IDs may leave gaps (each from 0 to 32767,
  // once); frame and vertex lines naming no bone of the skeleton are refused. When the skeleton
  // had bones before and node lines name them, each name once, the lines' IDs are taken to those
  // bones by name, and the frame lines of a bone the skeleton does not have are left out.
  TVectorFileSideData LoadFromStream(TBinaryReader& Stream) override;
  // Writes the owner's bones, skeleton frames and skinned mesh objects (CR LF line ends).
  void SaveToStream(TBinaryWriter& Stream) override;
};
