#pragma once

// Light schemes (a name and eight lights) and their two stored forms: the LIG1 record of one
// scheme and the LGS1 list of many, kept in "light.dat" and inside native model files.
//
// A LIG1 record: tag "LIG1", size L + 756, third field 8, the 32-bit name length L, the name,
// and the eight 94-byte light records as they lie in memory. An LGS1 list: tag "LGS1", a size
// (in "light.dat" the length of the whole list with its header; inside a model file the bytes
// after the header) that no reader uses, the scheme count and the records.

#include <string>

#include "engine/binary_stream.h"
#include "model/model_records_ext.h"

inline constexpr const char* LightSchemesFileName = "light.dat";

// The scheme "Default": lights 1 and 2 shine from (1000, 1000, 500) and (-1000, -1000, 500),
// the other six are off; all are white spots without a cone and without attenuation.
TLightOptAs DefaultLightScheme();

// Writes one LIG1 record at the end of Stream.
bool WriteLightScheme(TBinaryWriter& Stream, const TLightOptAs& Scheme);

// Reads one LIG1 record into Scheme. False, with Scheme unchanged, when the tag is not "LIG1"
// (ASCII case ignored) or the third field is not 8: the record is then skipped by its size, so
// the stream stands at the next record. Also false when the record is malformed (a size or
// name length outside the data); Error then tells why.
bool ReadLightScheme(TBinaryReader& Stream, TLightOptAs& Scheme, std::string* Error = nullptr);

// Writes an LGS1 list whose size field counts its own header, as "light.dat" holds it.
bool WriteLightSchemes(TBinaryWriter& Stream, const TLightOptAss& Schemes);

// Reads an LGS1 list. False, with Schemes unchanged, when the tag is not "LGS1". Otherwise the
// list gets the stored count; entries keep their contents until a record overwrites them, a
// refused record leaves its entry as it was. False when the list is malformed, with the
// entries read so far kept; Error then tells why.
bool ReadLightSchemes(TBinaryReader& Stream, TLightOptAss& Schemes, std::string* Error = nullptr);

// "light.dat" in Folder.
std::string LightSchemesFilePath(const std::string& Folder);

// Writes the list to FileName through a temporary file, so that a failed write leaves the old
// file. Throws EFileError when the file cannot be written.
bool SaveLightSchemesFile(const std::string& FileName, const TLightOptAss& Schemes);

// Reads the list from FileName; throws EFileError when the file cannot be read.
bool LoadLightSchemesFile(const std::string& FileName, TLightOptAss& Schemes,
                          std::string* Error = nullptr);
