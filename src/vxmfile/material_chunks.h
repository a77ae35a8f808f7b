#pragma once

// The material chunks of the native file: the material list (names, texture file texts and
// colour and texture settings), embedded texture pictures as BMP file images, and the GLSL
// bump shaders that materials carry. All three walk one save list built from the materials
// the mesh objects use (or from the whole library).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "vxmfile/chunk_io.h"

// One listed material: its name, and its texture text: the texture file name, followed by ":"
// and the second texture's name when the material has one.
struct TMaterialSaveRecA {
  std::string Name;
  std::string Texture;

  friend bool operator==(const TMaterialSaveRecA&, const TMaterialSaveRecA&) = default;
};
using TMaterialSaveRecAs = std::vector<TMaterialSaveRecA>;

// Gives the texture file name of a material (empty when it has none).
using TMaterialFileNameNeededEvent = std::function<std::string(const std::string& materialName)>;

// The layout of the material list the writer uses; 1 and 2 are read too.
inline constexpr uint8_t MaterialChunkVersion = 3;

// With saveUnused every material of the library in order; otherwise the materials the face
// groups of face-group mesh objects name (lightmap materials included), their second textures
// and the normal and specular materials of their enabled bump shaders, each name once (names
// compared without regard to case).
TMaterialSaveRecAs BuildMaterialSaveList(const TGLMaterialLibrary& library,
                                         const TMeshObjectList& meshObjects, bool saveUnused,
                                         const TMaterialFileNameNeededEvent& onFileNameNeeded);

// Writes the MAT1 body in the given layout (1, 2 or 3), fills saveList and returns the number
// of materials written.
int32_t WriteMaterialsChunk(TBinaryWriter& writer, const TGLMaterialLibrary& library,
                            const TMeshObjectList& meshObjects,
                            const TMaterialFileNameNeededEvent& onFileNameNeeded, uint8_t version,
                            bool saveUnused, TMaterialSaveRecAs& saveList);
// One MAT1 entry as stored: name, texture text and the property record's bytes (the 101
// bytes of layout 3; layout 2 leaves the last byte 0, layout 1 all of them).
inline constexpr int MaterialRecordBytes = 101;
struct TMaterialChunkEntry {
  std::string Name;
  std::string Texture;
  std::array<uint8_t, MaterialRecordBytes> Record{};
};
// The entries of a MAT1 body of layout 1, 2 or 3 whose version byte was just read.
std::vector<TMaterialChunkEntry> ReadMaterialEntries(TBinaryReader& reader, int32_t version);
// Writes a MAT1 body of layout 3: the version byte and the entries; returns their count.
int32_t WriteMaterialEntries(TBinaryWriter& writer,
                             const std::vector<TMaterialChunkEntry>& entries);

// A library material's property record as stored, and the material's settings from one
// (the apply flag is not read).
std::array<uint8_t, MaterialRecordBytes> MaterialRecordOf(const TGLLibMaterial& material);
void ApplyMaterialRecord(TGLLibMaterial& material,
                         const std::array<uint8_t, MaterialRecordBytes>& record);

// Reads a MAT1 body into the library: existing materials get their texture file and settings,
// missing ones are added, except an entry whose record says the saved model had no such
// material and whose texture file is not found: the model stays without it, as it was saved.
// A layout other than 1, 2 or 3 is skipped with a message (false).
//
// The strict form (the engine-side loader's) adds every entry's material, reads nothing more
// for layout 0 and throws EAssertionFailed for a layout above 3.
struct TMaterialReadRules {
  bool Strict = false;
};
bool ReadMaterialsChunk(TBinaryReader& reader, TGLMaterialLibrary& library,
                        TChunkMessages* messages = nullptr, const TMaterialReadRules& rules = {});

// The entry's material when its texture is embedded: it exists and has an enabled texture
// with a picture; else null.
const TGLLibMaterial* MaterialToEmbed(const TGLMaterialLibrary& library,
                                      const TMaterialSaveRecA& entry);
int32_t CountTexturesToEmbed(const TGLMaterialLibrary& library, const TMaterialSaveRecAs& list);
// Entries whose material carries a bump shader (enabled or not).
int32_t CountShadersToWrite(const TGLMaterialLibrary& library, const TMaterialSaveRecAs& list);

// Writes the TXTR body (type byte, then one BMP image per embedded texture); returns the number
// of textures written.
int32_t WriteTexturesChunk(TBinaryWriter& writer, const TGLMaterialLibrary& library, uint8_t type,
                           const TMaterialSaveRecAs& saveList);
// Reads count embedded textures into the materials of the same names (others are skipped);
// false, with a message, for a type other than 0.
bool ReadTexturesChunk(TBinaryReader& reader, TGLMaterialLibrary& library, int32_t count,
                       TChunkMessages* messages = nullptr);

// Writes the SHDR body; returns the number of shaders written.
int32_t WriteShadersChunk(TBinaryWriter& writer, const TGLMaterialLibrary& library, uint8_t type,
                          const TMaterialSaveRecAs& saveList);
// Reads count shaders; each one whose material exists becomes that material's shader and is
// appended to shaders. False, with a message, for a type other than 0.
bool ReadShadersChunk(TBinaryReader& reader, TGLMaterialLibrary& library, int32_t count,
                      TGLSLBumpShaderArr& shaders, TChunkMessages* messages = nullptr);
