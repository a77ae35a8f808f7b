#pragma once

// An engine mesh holder as a 3D Studio file. The holder is the model as ModelToBaseMesh makes
// it for this export: face-group mesh objects whose indexed face groups carry each triangle's
// smoothing word in the normal index list (three times, once per corner). Every face group
// becomes a triangle object of its own with its own vertex list (a vertex per distinct
// position and texture coordinate), the materials its face groups name become material
// entries, and each face keeps its smoothing word.
//
// Indices of 3DS objects are 16-bit: a face group with more vertices or faces than one object
// holds is written as several objects, so no triangle is lost.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/binary_stream.h"

class TGLBaseMesh;

// Shows a message to the user; empty for none.
using T3dsMessageEvent = std::function<void(const std::string& Text)>;

// Writes the file (through a temporary file that replaces it only when complete). False when
// there is nothing to write (no mesh object, or a first mesh object without face groups; the
// file is then left as it was) or the file cannot be written. MaterialFileText holds one line
// per material, "name=texture file", lines ended by CR LF; names compare without regard to
// case. Throws on a holder it cannot write (a face group of another class, a vertex index
// outside the vertices).
bool Export3dsFile(const std::string& FileName, const TGLBaseMesh* Mesh,
                   const std::string& MaterialFileText, bool WithMaterials,
                   const T3dsMessageEvent& ShowMessage = {});
// The file's bytes appended to Stream; false (and nothing appended) when Mesh is null or there
// is nothing to write.
bool Save3dsToStream(TBinaryWriter& Stream, const TGLBaseMesh* Mesh,
                     const std::string& MaterialFileText, bool WithMaterials,
                     const T3dsMessageEvent& ShowMessage = {});
// Writes the file's chunks; false, with a beep and nothing written, when there is nothing to
// write.
bool Write3dsStream(TBinaryWriter& Stream, const TGLBaseMesh& Mesh,
                    const std::string& MaterialFileText, bool WithMaterials,
                    const T3dsMessageEvent& ShowMessage = {});

// A chunk's identifier and a zero length; returns the chunk's start for End3dsChunk.
int64_t Begin3dsChunk(TBinaryWriter& Stream, uint16_t Identifier);
// Sets the length at Start + 2 to the bytes written since Start.
void End3dsChunk(TBinaryWriter& Stream, int64_t Start);
