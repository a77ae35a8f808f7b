#pragma once

// The registry of model file formats. Each format is a TVectorFile class that reads a file into
// an engine mesh holder (its owner) and, when it can, writes the holder out; it is registered
// once at start-up under a lower-case extension with a description. Loading or saving by file
// name picks the class by the name's extension, whatever its case. Readers get the whole file
// through the bounded reader and can never read past its end, and return what they found beside
// the meshes (smoothing words, face-group names) as side data with the read.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binary_stream.h"
#include "engine/vector_file_side_data.h"

class TGLBaseMesh;

// Capability bits of a format.
using TDataFileCapabilities = uint8_t;
inline constexpr TDataFileCapabilities dfcRead = 1;
inline constexpr TDataFileCapabilities dfcWrite = 2;

// A file name whose extension no registered format has, or a format asked for an operation it
// does not offer.
class EInvalidVectorFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TVectorFile {
 public:
  explicit TVectorFile(TGLBaseMesh* owner) : FOwner(owner) {}
  virtual ~TVectorFile() = default;
  TVectorFile(const TVectorFile&) = delete;
  TVectorFile& operator=(const TVectorFile&) = delete;

  TGLBaseMesh* Owner() const { return FOwner; }
  // The name of the file being read or written (readers look for side files in its folder).
  std::string ResourceName;

  // Read only, unless a format says more.
  virtual TDataFileCapabilities Capabilities() const { return dfcRead; }
  // Reads the whole file from the reader into the owner and returns what the read found beside
  // the meshes; throws on malformed data.
  virtual TVectorFileSideData LoadFromStream(TBinaryReader& stream);
  // Writes the owner in the format.
  virtual void SaveToStream(TBinaryWriter& stream);

 private:
  TGLBaseMesh* FOwner;
};

// Makes one instance of a format's class for an owner. Registration makes one with a null owner
// to learn the format's capabilities, so constructors must not use the owner.
using TVectorFileClass = std::function<std::unique_ptr<TVectorFile>(TGLBaseMesh* owner)>;

struct TVectorFileFormat {
  std::string Extension;  // lower case, without the dot
  std::string Description;
  TVectorFileClass VectorFileClass;
  TDataFileCapabilities Capabilities = 0;
};

class TVectorFileFormatsList {
 public:
  // Registers a format; the extension is kept in lower case without a leading dot. Registering
  // an extension twice is a programming error (std::logic_error).
  void Add(std::string_view extension, const std::string& description, TVectorFileClass cls);
  // The format of an extension (with or without its dot), compared without regard to ASCII
  // case; null when none.
  const TVectorFileFormat* FindExt(std::string_view extension) const;
  // The format of a file name's extension; throws EInvalidVectorFile when none.
  const TVectorFileFormat& FindFromFileName(std::string_view fileName) const;
  const std::vector<TVectorFileFormat>& Items() const { return FItems; }

  // A file-dialog filter of the formats offering every capability in need, in registration
  // order, after an entry for all of them together:
  // "All supported files (*.a;*.b)|*.a;*.b|Description A (*.a)|*.a|Description B (*.b)|*.b".
  // Empty when no format qualifies.
  std::string FilterString(TDataFileCapabilities need = dfcRead) const;

 private:
  std::vector<TVectorFileFormat> FItems;
};

// The program-wide list, filled by the format modules at start-up.
TVectorFileFormatsList& GetVectorFileFormats();

void RegisterVectorFileFormat(std::string_view extension, const std::string& description,
                              TVectorFileClass cls);
template <class T>
void RegisterVectorFileFormat(std::string_view extension, const std::string& description) {
  RegisterVectorFileFormat(extension, description, [](TGLBaseMesh* owner) {
    return std::unique_ptr<TVectorFile>(std::make_unique<T>(owner));
  });
}

// The extension of a file name in lower case, without the dot; empty when the last path
// component has no dot. Both "/" and "\" separate folders.
std::string VectorFileExtension(std::string_view fileName);

// Reads the file whole (at most maxBytes) and loads it into the owner through the format of its
// extension; returns the reader's side data. The owner is not emptied first: that is the
// holder's choice. Throws EInvalidVectorFile for an unknown extension or a format that cannot
// read, EFileError when the file cannot be read, and whatever the format raises.
TVectorFileSideData LoadVectorFile(TGLBaseMesh* owner, const std::string& fileName,
                                   int64_t maxBytes = DefaultMaxFileBytes,
                                   const TVectorFileFormatsList& formats = GetVectorFileFormats());
// Writes the owner through the format of the extension; the file is replaced only when the
// whole content was written.
void SaveVectorFile(TGLBaseMesh* owner, const std::string& fileName,
                    const TVectorFileFormatsList& formats = GetVectorFileFormats());
