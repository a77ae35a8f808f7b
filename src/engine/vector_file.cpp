#include "engine/vector_file.h"

#include "engine/ascii_text.h"

namespace {

std::string WithoutDot(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  return LowerAsciiText(extension);
}

}  // namespace

TVectorFileSideData TVectorFile::LoadFromStream(TBinaryReader&) {
  throw EInvalidVectorFile("This file format cannot be read");
}

void TVectorFile::SaveToStream(TBinaryWriter&) {
  throw EInvalidVectorFile("This file format cannot be written");
}

void TVectorFileFormatsList::Add(std::string_view extension, const std::string& description,
                                 TVectorFileClass cls) {
  std::string ext = WithoutDot(extension);
  if (ext.empty() || !cls) throw std::logic_error("Vector file format without extension or class");
  if (FindExt(ext)) throw std::logic_error("Vector file format \"" + ext + "\" registered twice");
  const TDataFileCapabilities caps = cls(nullptr)->Capabilities();
  FItems.push_back({std::move(ext), description, std::move(cls), caps});
}

const TVectorFileFormat* TVectorFileFormatsList::FindExt(std::string_view extension) const {
  const std::string ext = WithoutDot(extension);
  for (const auto& f : FItems) {
    if (f.Extension == ext) return &f;
  }
  return nullptr;
}

const TVectorFileFormat& TVectorFileFormatsList::FindFromFileName(std::string_view fileName) const {
  const std::string ext = VectorFileExtension(fileName);
  const TVectorFileFormat* f = ext.empty() ? nullptr : FindExt(ext);
  if (!f) {
    throw EInvalidVectorFile("Invalid vector file: unknown file extension \"" + ext + "\" (" +
                             std::string(fileName) + ")");
  }
  return *f;
}

std::string TVectorFileFormatsList::FilterString(TDataFileCapabilities need) const {
  std::string all;
  std::string each;
  for (const auto& f : FItems) {
    if ((f.Capabilities & need) != need) continue;
    const std::string mask = "*." + f.Extension;
    all += (all.empty() ? "" : ";") + mask;
    each += "|" + f.Description + " (" + mask + ")|" + mask;
  }
  if (all.empty()) return {};
  return "All supported files (" + all + ")|" + all + each;
}

TVectorFileFormatsList& GetVectorFileFormats() {
  static TVectorFileFormatsList formats;
  return formats;
}

void RegisterVectorFileFormat(std::string_view extension, const std::string& description,
                              TVectorFileClass cls) {
  GetVectorFileFormats().Add(extension, description, std::move(cls));
}

std::string VectorFileExtension(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  return LowerAsciiText(fileName.substr(dot + 1));
}

TVectorFileSideData LoadVectorFile(TGLBaseMesh* owner, const std::string& fileName,
                                   int64_t maxBytes, const TVectorFileFormatsList& formats) {
  const TVectorFileFormat& format = formats.FindFromFileName(fileName);
  if (!(format.Capabilities & dfcRead)) {
    throw EInvalidVectorFile("Invalid vector file: \"" + format.Extension +
                             "\" files cannot be read");
  }
  const TLargeBuffer bytes = ReadFileBuffer(fileName, maxBytes);
  std::unique_ptr<TVectorFile> file = format.VectorFileClass(owner);
  file->ResourceName = fileName;
  TBinaryReader reader(bytes);
  return file->LoadFromStream(reader);
}

void SaveVectorFile(TGLBaseMesh* owner, const std::string& fileName,
                    const TVectorFileFormatsList& formats) {
  const TVectorFileFormat& format = formats.FindFromFileName(fileName);
  if (!(format.Capabilities & dfcWrite)) {
    throw EInvalidVectorFile("Invalid vector file: \"" + format.Extension +
                             "\" files cannot be written");
  }
  std::unique_ptr<TVectorFile> file = format.VectorFileClass(owner);
  file->ResourceName = fileName;
  TBinaryWriter writer;
  file->SaveToStream(writer);
  writer.SaveToFile(fileName);
}
