/*
 * Turns light schemes into bytes and back. The list functions put a header around the single
 * records, and the file functions run the list functions on a buffer in memory. Broken data
 * surfaces as a stream exception, which the two public readers turn into false and an optional
 * message, while file errors pass through to the caller. Sizes are stored as signed 32-bit
 * numbers, so the writers check the range before they cast.
 */
#include "texture/light_schemes.h"

#include <limits>

#include "engine/material_library.h"

namespace {

// The lights are stored as raw memory, so sizeof(TLightOptA) is part of the file format: 8 * 94 =
// 752 bytes. Changing the struct's layout or LightsPerScheme makes existing files unreadable.
constexpr int32_t kLightBytes = LightsPerScheme * static_cast<int32_t>(sizeof(TLightOptA));
constexpr int32_t kLightCountField = LightsPerScheme;
// Tag, size and light count, 4 bytes each: the least a record can occupy, which bounds a list's
// count when it is read.
constexpr int32_t kHeaderBytes = 12;

void SetError(std::string* Error, const std::string& text) {
  if (Error) *Error = text;
}

// One LIG1 record. Returns false for a record of another tag or light count, having skipped
// it; throws EReadError when the record does not fit the data.
bool ReadRecord(TBinaryReader& r, TLightOptAs& scheme) {
  const std::string tag = r.ReadChars(4);
  const int32_t size = r.ReadInt32();
  const int32_t lights = r.ReadInt32();
  // Taken before the tag is judged. This moves r past the whole body, so a refused record leaves
  // the stream at the next one, and the reads below cannot run into that one.
  TBinaryReader body = r.SubReader(size);
  if (!SameTextAscii(tag, "LIG1") || lights != kLightCountField) return false;
  const int32_t nameLength = body.ReadInt32();
  // Refuses a name length the body cannot hold before any characters are read.
  body.CheckCount(nameLength, 1);
  std::string name = body.ReadChars(nameLength);
  std::array<TLightOptA, LightsPerScheme> records;
  body.ReadBuffer(records.data(), kLightBytes);
  // The scheme is touched only after every read has succeeded, so an exception above leaves it as
  // it was.
  scheme.Name = std::move(name);
  scheme.Lights = records;
  return true;
}

}  // namespace

TLightOptAs DefaultLightScheme() {
  TLightOptAs s;
  s.Name = "Default";
  for (TLightOptA& l : s.Lights) {
    l.Shining = 0;
    l.Style = lsSpot;
    l.Position = TAffineVector{0, 0, 0};
    l.SpotDirection = TAffineVector{0, 0, -1};
    l.Ambient = TVector{1, 1, 1, 1};
    l.Diffuse = TVector{1, 1, 1, 1};
    l.Specular = TVector{1, 1, 1, 1};
    l.SpotCutOff = 180;
    l.SpotExponent = 0;
    l.ConstAttenuation = 1;
    l.LinearAttenuation = 0;
    l.QuadraticAttenuation = 0;
  }
  s.Lights[0].Shining = 1;
  s.Lights[0].Position = TAffineVector{1000, 1000, 500};
  s.Lights[1].Shining = 1;
  s.Lights[1].Position = TAffineVector{-1000, -1000, 500};
  return s;
}

bool WriteLightScheme(TBinaryWriter& Stream, const TLightOptAs& Scheme) {
  // The longest name for which the size field, name + lights + 4, still fits an int32_t. The test
  // comes before the first write, so a refused scheme adds no bytes.
  constexpr std::size_t kMaxName = std::numeric_limits<int32_t>::max() - kLightBytes - 4;
  if (Scheme.Name.size() > kMaxName) return false;
  const auto nameLength = static_cast<int32_t>(Scheme.Name.size());
  Stream.WriteChars("LIG1");
  // Counts what follows the light count: the 4-byte name length, the name and the lights. For
  // "Default" that is 7 + 752 + 4 = 763.
  Stream.WriteInt32(nameLength + kLightBytes + 4);
  Stream.WriteInt32(kLightCountField);
  Stream.WriteInt32(nameLength);
  Stream.WriteChars(Scheme.Name);
  Stream.WriteBuffer(Scheme.Lights.data(), kLightBytes);
  return true;
}

bool ReadLightScheme(TBinaryReader& Stream, TLightOptAs& Scheme, std::string* Error) {
  try {
    if (ReadRecord(Stream, Scheme)) return true;
    SetError(Error, "Light scheme record refused: not LIG1 with 8 lights");
  } catch (const EStreamError& e) {
    SetError(Error, std::string("Light scheme: ") + e.what());
  }
  return false;
}

bool WriteLightSchemes(TBinaryWriter& Stream, const TLightOptAss& Schemes) {
  if (Schemes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return false;
  }
  // The size is measured from here, so the list may follow other data in the stream.
  const int64_t start = Stream.Position();
  Stream.WriteChars("LGS1");
  // The size is known only after the records are written, so its place is held and patched at the
  // end; an empty list gets 12. A false return in between leaves the bytes written so far in the
  // stream.
  const int64_t sizePos = Stream.Reserve32();
  Stream.WriteInt32(static_cast<int32_t>(Schemes.size()));
  for (const TLightOptAs& s : Schemes) {
    if (!WriteLightScheme(Stream, s)) return false;
  }
  const int64_t size = Stream.Position() - start;
  if (size > std::numeric_limits<int32_t>::max()) return false;
  Stream.Patch32(sizePos, static_cast<int32_t>(size));
  return true;
}

bool ReadLightSchemes(TBinaryReader& Stream, TLightOptAss& Schemes, std::string* Error) {
  try {
    const std::string tag = Stream.ReadChars(4);
    if (!SameTextAscii(tag, "LGS1")) {
      SetError(Error, "Light scheme list: the tag is not LGS1");
      return false;
    }
    Stream.ReadInt32();  // size, which differs between the files that hold a list
    const int32_t count = Stream.ReadInt32();
    // Checked before the resize, so that a wild count cannot cause a huge allocation: 100 schemes
    // need at least 1200 more bytes.
    Stream.CheckCount(count, kHeaderBytes);
    Schemes.resize(static_cast<std::size_t>(count));
    // The list already has its stored length, so an exception midway leaves the remaining entries
    // in place with old or default contents. Refused records are passed over without an error.
    for (TLightOptAs& s : Schemes) ReadRecord(Stream, s);
    return true;
  } catch (const EStreamError& e) {
    SetError(Error, std::string("Light scheme list: ") + e.what());
    return false;
  }
}

std::string LightSchemesFilePath(const std::string& Folder) {
  // Without this an empty folder would give "/light.dat", a path at the root, instead of a
  // relative name.
  if (Folder.empty()) return LightSchemesFileName;
  const char last = Folder.back();
  return Folder + (last == '/' || last == '\\' ? "" : "/") + LightSchemesFileName;
}

bool SaveLightSchemesFile(const std::string& FileName, const TLightOptAss& Schemes) {
  TBinaryWriter w;
  // The list is built in memory first, so one that cannot be written never touches the file.
  if (!WriteLightSchemes(w, Schemes)) return false;
  w.SaveToFile(FileName);
  return true;
}

bool LoadLightSchemesFile(const std::string& FileName, TLightOptAss& Schemes, std::string* Error) {
  const std::vector<uint8_t> bytes = ReadFileBytes(FileName);
  TBinaryReader r(bytes);
  return ReadLightSchemes(r, Schemes, Error);
}
