#pragma once

// The model as a DirectX X file in text form: a root frame with one frame per mesh, each with
// its vertices, triangles, smooth normals, texture coordinates and a material list carrying the
// library's colours and the recorded texture file names. An X vertex has one texture
// coordinate, so points met by several texture points are split first (on a copy).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/vector_types.h"
#include "model/model_records.h"

class TGLMaterialLibrary;
class TMatFileNames;
class TBinaryWriter;

// Shown when a mesh's texture points do not match its points after the split.
using TXMessageEvent = std::function<void(const std::string& Text)>;

// Writes the model to FileName (replaced only when completely written). With RefuseEmpty and no
// mesh, returns false and creates no file. TextureNames and Library may be null.
bool SaveAsXFile(const std::string& FileName, const TMeshAs& Meshes,
                 const TGLMaterialLibrary* Library, bool RefuseEmpty,
                 const TMatFileNames* TextureNames, const TXMessageEvent& OnMessage = {});

// Appends the X text of the model to Stream; false when anything failed on the way (what was
// written so far stays), except for failures a user is to be told the reason of: memory that
// ran out throws std::bad_alloc, and a number that is not finite (which no reader takes for a
// number) EInvalidVectorFile naming where it is.
bool ExportXFile(TBinaryWriter& Stream, const TMeshAs& Meshes, const TGLMaterialLibrary* Library,
                 const TMatFileNames* TextureNames, const TXMessageEvent& OnMessage = {});
// The same text written to File (the device SaveFileSafely hands over) in blocks of some 32 KiB
// as it is made, so that a big model's file is written without being held whole in memory;
// false when the text could not be made; a failed write throws EFileError with its reason, and
// the two failures above throw as there.
bool ExportXFile(QIODevice& File, const TMeshAs& Meshes, const TGLMaterialLibrary* Library,
                 const TMatFileNames* TextureNames, const TXMessageEvent& OnMessage = {});

// Copy: deep copies of Meshes in which every point has exactly one first-layer texture point
// (points are duplicated where their corners use different texture coordinates) and every
// triangle's first-layer texture indices equal its point indices.
void SplitPointsByTexture(TMeshAs& Copy, const TMeshAs& Meshes);

// One "FrameTransformMatrix" block at the indent, followed by Suffix.
void WriteFrameTransformMatrix(std::string& Text, const TMatrix& Matrix, const std::string& Indent,
                               const std::string& Suffix);
