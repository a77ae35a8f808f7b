#pragma once

// Quake I models ("IDPO", version 6, ".mdl"): one new mesh with one face group, the skins as
// materials with pictures in the Quake palette, and one new morph collection whose animations
// follow the frame names (stand1 .. stand9 make "stand"); the mesh's vertex animations hold the
// frames. File points (x, y, z) become (-x, z, y) and triangles (a, b, c) become (a, c, b), as
// in the other Quake formats.
//
// Counts are checked against the bytes before anything is made of them. A file that is not a
// Quake I model, a skin group, a skin without pixels or triangles without vertices are refused
// (EStreamError with the message to show) and nothing is added. A frame cut short ends the
// read with a "Wrong size !" message; the frames before it are kept.

#include <cstdint>
#include <string>
#include <vector>

#include "model/model_records.h"
#include "model/model_records_ext.h"

class TBinaryReader;
class TGLMaterialLibrary;

// Reads the model in Stream, named FileName, into Meshes, Cols, the info text (a block with the
// eye position) and the library (a material per skin: the file's base name with 1, 2, ...).
// What the read went on past lands in Messages, each worth a beep. Throws EStreamError when
// the file is refused; then nothing was changed.
void ReadMDLFile(TBinaryReader& Stream, TMeshAs& Meshes, TMorphCols& Cols,
                 const std::string& FileName, std::string& InfoText, TGLMaterialLibrary& Library,
                 std::vector<std::string>& Messages);
// The same with the file FileName read whole (EFileError when it cannot be).
void ImportMDLFile(const std::string& FileName, TMeshAs& Meshes, TMorphCols& Cols,
                   std::string& InfoText, TGLMaterialLibrary& Library,
                   std::vector<std::string>& Messages);
