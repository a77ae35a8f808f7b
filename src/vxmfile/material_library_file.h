#pragma once

// The material library file: the signature "VexmoML1", then the native file's material chunks
// for the whole library: MAL1 (the material list), TXTL (every texture picture, embedded) and
// SHDL (the bump shaders). Loading reads into a working library first and replaces the
// target's materials only when the whole file was read, so a damaged file changes nothing. The
// materials loaded are marked as coming from a material library file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/material_library.h"
#include "vxmfile/chunk_io.h"
#include "vxmfile/material_chunks.h"

inline constexpr std::string_view MaterialLibrarySignature = "VexmoML1";

std::vector<uint8_t> WriteMaterialLibraryBytes(
    const TGLMaterialLibrary& Library, const TMaterialFileNameNeededEvent& OnFileNameNeeded);
// Throws EStreamError (EReadError) for a file that is not a material library or is damaged;
// skipped parts that the reader could mend are noted in Messages.
void ReadMaterialLibraryBytes(std::span<const uint8_t> Bytes, TGLMaterialLibrary& Library,
                              TChunkMessages* Messages = nullptr);

// The same through a file; saving replaces the file only when everything was written.
void SaveMaterialLibraryFile(const std::string& FileName, const TGLMaterialLibrary& Library,
                             const TMaterialFileNameNeededEvent& OnFileNameNeeded);
void LoadMaterialLibraryFile(const std::string& FileName, TGLMaterialLibrary& Library,
                             TChunkMessages* Messages = nullptr);
