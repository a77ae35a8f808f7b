#pragma once

// The stand-alone codec: a whole native model file into one TVexmoData record and back,
// without engine objects, windows or model state. The plug-in exchange writes its file with
// it and reads a plug-in's result back with it.
//
// Reading never throws: messages go to the record's ErrorText (each prefixed by the tag of the
// chunk concerned and ended by CR LF) and the chunks read go to its Log. Every chunk body is
// read inside its own bounds, so a chunk that stops early cannot move the walk off the next
// chunk's header. Chunk bodies go through the main codec's chunk readers and writers.

#include <string>

#include "engine/binary_stream.h"
#include "vxmfile/vexmo_data.h"

inline constexpr const char* VexmoSignature = "Vexmo3D1";

void AddVexmoLogLine(const std::string& Line, VexmoTypes::TStrArray& Log);
void AddVexmoError(const std::string& Message, std::string& ErrorText);

// True when the signature and the container were right and the walk ended without an error.
bool ReadVexmoData(TBinaryReader& Stream, TVexmoData& Data);
// True when everything was written. The record is only read, never changed.
bool WriteVexmoData(TBinaryWriter& Stream, const TVexmoData& Data);

// A file that cannot be opened or written throws EFileError. Saving goes through a temporary
// file renamed over the target, so a failed write leaves the old file as it was.
bool LoadVexmoDataFromFile(const std::string& FileName, TVexmoData& Data);
bool SaveVexmoDataToFile(const std::string& FileName, const TVexmoData& Data);
