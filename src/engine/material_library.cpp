#include "engine/material_library.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/binary_stream.h"

namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

std::string TrimBlanks(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

void TGLFaceProperties::SetShininess(int32_t value) {
  FShininess = std::clamp(value, 0, 128);
}

TGLLibMaterial& TGLMaterialLibrary::Items(int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("Material index " + std::to_string(index) + " out of range 0.." +
                            std::to_string(Count() - 1));
  }
  return *FMaterials[static_cast<std::size_t>(index)];
}

int32_t TGLMaterialLibrary::IndexOfName(std::string_view name) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (FMaterials[static_cast<std::size_t>(i)]->Name == name) return i;
  }
  return -1;
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(std::string_view name) const {
  const int32_t i = IndexOfName(name);
  return i < 0 ? nullptr : FMaterials[static_cast<std::size_t>(i)].get();
}

int32_t TGLMaterialLibrary::IndexOfNameIgnoreCase(std::string_view name) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (SameTextAscii(FMaterials[static_cast<std::size_t>(i)]->Name, name)) return i;
  }
  return -1;
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByNameIgnoreCase(std::string_view name) const {
  const int32_t i = IndexOfNameIgnoreCase(name);
  return i < 0 ? nullptr : FMaterials[static_cast<std::size_t>(i)].get();
}

int32_t TGLMaterialLibrary::IndexOf(const TGLLibMaterial* material) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (FMaterials[static_cast<std::size_t>(i)].get() == material) return i;
  }
  return -1;
}

TGLLibMaterial* TGLMaterialLibrary::Add(const std::string& name) {
  FMaterials.push_back(std::make_unique<TGLLibMaterial>());
  FMaterials.back()->Name = name;
  return FMaterials.back().get();
}

namespace {

void SetUpTextureMaterial(TGLLibMaterial& m) {
  m.Texture.MinFilter = miLinearMipmapLinear;
  m.Texture.MagFilter = maLinear;
  m.Texture.TextureMode = tmModulate;
  m.Texture.Disabled = false;
}

}  // namespace

TGLLibMaterial* TGLMaterialLibrary::AddTextureMaterial(const std::string& name,
                                                       const std::string& fileName) {
  TGLLibMaterial* m = Add(name);
  SetUpTextureMaterial(*m);
  try {
    LoadTexture(*m, fileName);
  } catch (...) {
    // A file that cannot be decoded adds nothing.
    FMaterials.pop_back();
    throw;
  }
  return m;
}

TGLLibMaterial* TGLMaterialLibrary::AddTextureMaterial(const std::string& name,
                                                       const QImage& image) {
  TGLLibMaterial* m = Add(name);
  SetUpTextureMaterial(*m);
  m->Texture.Image = image;
  return m;
}

void TGLMaterialLibrary::Delete(int32_t index) {
  Items(index);  // range check
  FMaterials.erase(FMaterials.begin() + index);
}

std::vector<std::string> TGLMaterialLibrary::TextureFolders() const {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= TexturePaths.size()) {
    std::size_t end = TexturePaths.find(';', start);
    if (end == std::string::npos) end = TexturePaths.size();
    std::string folder = TrimBlanks(std::string_view(TexturePaths).substr(start, end - start));
    if (!folder.empty()) out.push_back(std::move(folder));
    start = end + 1;
  }
  return out;
}

std::string TGLMaterialLibrary::FindTextureFile(const std::string& fileName) const {
  if (fileName.empty()) return {};
  std::vector<std::string> names{fileName};
  std::string slashed = fileName;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  if (slashed != fileName) names.push_back(slashed);

  // Names come from model files: an absolute name or one that climbs out with ".." is never
  // followed; its bare file name is looked up in the texture folders instead.
  const bool climbs = slashed == ".." || slashed.starts_with("../") ||
                      slashed.find("/../") != std::string::npos || slashed.ends_with("/..");
  const bool absolute = slashed.front() == '/' || (slashed.size() >= 2 && slashed[1] == ':');
  if (climbs || absolute) {
    const std::string bare = slashed.substr(slashed.find_last_of('/') + 1);
    if (bare.empty() || bare == "..") return {};
    names = {bare};
  } else {
    for (const std::string& n : names) {
      if (IsFile(n)) return n;
    }
  }
  for (std::string folder : TextureFolders()) {
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.back() != '/') folder += '/';
    for (const std::string& n : names) {
      if (IsFile(folder + n)) return folder + n;
    }
  }
  return {};
}

bool TGLMaterialLibrary::LoadTexture(TGLLibMaterial& material, const std::string& fileName) {
  std::string name = fileName;
  QImage supplied;
  if (OnTextureNeeded) OnTextureNeeded(*this, name, supplied);
  if (!supplied.isNull()) {
    material.Texture.Image = supplied;
    return true;
  }
  const std::string path = FindTextureFile(name);
  if (path.empty()) {
    QImage picture;
    if (OnTextureMissed) OnTextureMissed(*this, name, picture);
    if (picture.isNull()) return false;  // the texture keeps what it had
    material.Texture.Image = std::move(picture);
    return true;
  }
  // Read whole through the bounded file reader; the extension is tried first (some formats
  // carry no signature), then the content decides.
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  const std::size_t dot = path.find_last_of("./");
  const std::string hint =
      (dot != std::string::npos && path[dot] == '.') ? path.substr(dot + 1) : std::string();
  QImageReader reader(&buffer, QByteArray::fromStdString(hint).toLower());
  QImage image = reader.read();
  if (image.isNull() && !hint.empty()) {
    buffer.seek(0);
    QImageReader byContent(&buffer);
    image = byContent.read();
  }
  if (image.isNull()) {
    throw ETextureLoadError("Cannot load texture \"" + path +
                            "\": " + reader.errorString().toStdString());
  }
  material.Texture.Image = std::move(image);
  return true;
}
