#pragma once

// Quake III MD3 export of one morph collection ("IDP3", version 15): its member meshes' face
// groups become the surfaces, their vertex animations the frames, the frame colliders the frame
// records and the bones the tags. The header name ends with the mark "Vexmo3D" (bytes 56..62 of
// the name field) so that our MD3 reader makes the animations again from the frame names.
//
// Model axes (x, y, z) are (-x, z, y) in the file; that is a reflection, so triangles are
// written with their second and third corners exchanged. Positions are stored in units of 1/64.
//
// The MD3 extra data an MD3 import left in the info text, written back as shaders:
//
//   Additional data from md3 file=<file name>
//     HeaderFileName=<internal name>
//     Mesh:Shader:Skin=<mesh index>:<shader index>:<name>   (any number)
//   end

#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/editor_host.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "texture/material_file_names.h"

class TBinaryWriter;

struct TSkinData {
  int32_t MeshIndex = 0;
  int32_t ShaderIndex = 0;
  std::string Name;
};

struct TSkinBlock {
  std::vector<TSkinData> Entries;
  // Upper case, from the block's first line.
  std::string FileName;
  // Lower case.
  std::string HeaderFileName;
};
using TSkinBlocks = std::vector<TSkinBlock>;

// The MD3 blocks of the info text in text order; a block left without file name and entries
// is reused by the next one or dropped at the end.
void ParseMD3ExtraData(TSkinBlocks& Blocks, const std::string& InfoText);
// Appends the MD3 block of a file read (its name without folder) to the info text: the header
// name and the "mesh:shader:name" lines the reader left; nothing when it left neither.
void AppendMD3ExtraData(std::string& InfoText, const std::string& FileName,
                        const std::string& HeaderFileName,
                        const std::vector<std::string>& ShaderLines);
// Every collection's name, each followed by Separator.
void MorphColNamesText(const TMorphCols& Cols, const std::string& Separator, std::string& Text);
// A unit normal in file axes as MD3 stores it: the azimuth (atan2(y, x) in 256 steps per turn)
// in the high byte, the inclination (arccos z, same steps) in the low byte.
uint16_t EncodeMD3Normal(const TAffineVector& Normal);

// What an export writes: the collection, and the extra-data block whose header name the file
// takes (-1: none).
struct TMD3ExportChoice {
  int32_t Collection = -1;
  int32_t Block = -1;
};

// Asks (through the host) which collection to export when there are several and which
// extra-data block to write back when there are several. False when the model has no collection
// or the collection no mesh with face groups (a message), or the user cancelled a choice (no
// message).
bool ChooseMD3Export(const TMeshAs& Meshes, const TMorphCols& Cols, const std::string& InfoText,
                     TEditorHost& Host, TMD3ExportChoice& Choice);

// What the surfaces of the collection's file name as shaders (see ExportMD3): the entries of the
// extra data that name a member mesh (Skins, as the info text has them), and the materials of
// the face groups of the other members, whose texture files name them (Materials);
// MemberMaterials: the materials of every member's face groups.
struct TMD3SurfaceNames {
  std::vector<std::string> Materials;
  std::vector<std::string> Skins;
  std::vector<std::string> MemberMaterials;
};
TMD3SurfaceNames MD3SurfaceNames(const TMeshAs& Meshes, const TMorphCols& Cols,
                                 const std::string& InfoText, int32_t Collection);

// Writes the file of the chosen collection into Stream. Every frame's vertices get that frame's
// own smooth normals. A surface whose mesh no entry of the extra data names (a model that was
// not read from an MD3 file) gets its face group's texture file (TextureFileName of its
// material) as its shader, so that the skin comes back; the shaders the extra data names are
// written as SkinName gives them (the names a save gave their pictures). A collection whose
// animations hold no frame gives one frame, its meshes' points. False, with Stream unspecified,
// for a choice ChooseMD3Export does not give.
bool ExportMD3(TBinaryWriter& Stream, const TMeshAs& Meshes, const TMorphCols& Cols,
               const std::string& FileName, const std::string& InfoText,
               const TMD3ExportChoice& Choice, TEditorHost& Host,
               const TTextureFileNameEvent& TextureFileName = {},
               const TTextureFileNameEvent& SkinName = {});
// ChooseMD3Export, then the export of the choice.
bool ExportMD3(TBinaryWriter& Stream, const TMeshAs& Meshes, const TMorphCols& Cols,
               const std::string& FileName, const std::string& InfoText, TEditorHost& Host,
               const TTextureFileNameEvent& TextureFileName = {},
               const TTextureFileNameEvent& SkinName = {});

// ExportMD3 into memory, then the file replaced safely (a temporary file renamed over it).
// False, the file untouched, without meshes (when RequireMeshes) and whenever ExportMD3 is
// false; throws when the file cannot be written, the old file again untouched.
bool SaveMD3File(const std::string& FileName, const TMeshAs& Meshes, const TMorphCols& Cols,
                 bool RequireMeshes, const std::string& InfoText, TEditorHost& Host,
                 const TTextureFileNameEvent& TextureFileName = {},
                 const TTextureFileNameEvent& SkinName = {});
