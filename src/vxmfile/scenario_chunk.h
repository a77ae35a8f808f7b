#pragma once

// The body of the native file's scenario chunk (SCN1; the header's third field counts the
// scenarios): a type byte, one header per scenario (name length, scene count, a reserved 0),
// one entry count per scene (its parts + 1), one record per entry (the main entry, then the
// parts: string lengths and option bits), then all names back to back. Type 254 is written;
// type 255, whose records have no third string, is still read. Each part of the body is there
// only when it holds something.

#include <cstdint>

#include "engine/binary_stream.h"
#include "model/model_records_ext.h"
#include "vxmfile/chunk_io.h"

inline constexpr uint8_t ScenarioChunkType = 254;
inline constexpr uint8_t ScenarioChunkTypeOld = 255;

// Option bits of an entry record; readers ignore the others.
enum : uint32_t {
  ScnOptStartSmooth = 1u << 0,
  ScnOptBreakOnEnd = 1u << 1,
  ScnOptPosition = 1u << 2,
  ScnOptFocus = 1u << 3,
  // Written since type 254 files lost it on every save; older files leave it 0.
  ScnOptPlayOnce = 1u << 4,
};

// Writes the body of Scenarios; returns the number of scenarios (the header's third field).
// Throws EStreamError when a name or a count does not fit 32 bits.
int32_t WriteScenariosChunk(TBinaryWriter& Stream, const TSceneBs& Scenarios);

// Reads a body of Count scenarios. On success Scenarios holds them (replacing what it held);
// on failure (an unknown type, an entry count below 1, a count, length or name that reaches
// past the body) it is untouched, the reason is added to Messages and the result is false.
// Never reads past Body.
//
// The strict form (the engine-side loader's) refuses types 1 and 255 with its own message, reads
// every other type in the current layout, sets no play-once flag and lets a damaged body's
// EStreamError through, which ends that loader's load.
struct TScenarioReadRules {
  bool Strict = false;
};
bool ReadScenariosChunk(TBinaryReader& Body, TSceneBs& Scenarios, int32_t Count,
                        TChunkMessages* Messages, const TScenarioReadRules& Rules = {});
