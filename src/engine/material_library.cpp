#include "engine/material_library.h"

#include <sys/stat.h>

#include <QHashFunctions>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/binary_stream.h"
#include "engine/message_text.h"
#include "engine/picture_files.h"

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

namespace {

// Steps kept for renderers that fell behind; one further back uploads the whole picture.
constexpr std::size_t MaxDirtySteps = 256;

}  // namespace

void TGLTexture::NoteImageChanged(qint64 OldKey, const QRect& Rect) {
  if (!DirtySteps.empty() && DirtySteps.back().ToKey != OldKey) DirtySteps.clear();
  if (DirtySteps.size() >= MaxDirtySteps)
    DirtySteps.erase(DirtySteps.begin(), DirtySteps.begin() + MaxDirtySteps / 2);
  DirtySteps.push_back({OldKey, Image.cacheKey(), Rect});
}

QRect TGLTexture::ChangedSince(qint64 Key) const {
  if (DirtySteps.empty() || DirtySteps.back().ToKey != Image.cacheKey()) return {};
  for (std::size_t i = DirtySteps.size(); i-- > 0;) {
    if (DirtySteps[i].FromKey != Key) continue;
    QRect Changed;
    for (std::size_t k = i; k < DirtySteps.size(); ++k) Changed |= DirtySteps[k].Rect;
    return Changed;
  }
  return {};
}

std::vector<std::string> TGLLibMaterial::CompanionMaterialNames() const {
  std::vector<std::string> names;
  if (!Texture2Name.empty()) names.push_back(Texture2Name);
  if (const TGLSLBumpShader* bump = BumpShader(); bump && bump->Enabled)
    for (const std::string* name : {&bump->NormalTextureName, &bump->SpecularTextureName})
      if (!name->empty()) names.push_back(*name);
  return names;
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

uint64_t PictureBytesHash(const void* Data, size_t Size) {
  const uint64_t Hash = qHashBits(Data, Size, 0);
  return Hash == 0 ? 1 : Hash;
}

std::vector<int64_t> TGLTexture::PictureFileIdOf(const std::string& Path) {
  struct stat St {};
  if (Path.empty() || ::stat(Path.c_str(), &St) != 0) return {};
  return {static_cast<int64_t>(St.st_dev), static_cast<int64_t>(St.st_ino),
          static_cast<int64_t>(St.st_size),
          static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec,
          static_cast<int64_t>(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec};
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
  const std::string bare = slashed.substr(slashed.find_last_of('/') + 1);

  // Names come from model files: an absolute name or one that climbs out with ".." is never
  // followed; its bare file name is looked up in the texture folders instead. Nor is a name
  // looked up in the current folder, where a file of the same name would shadow the model's own.
  const bool climbs = slashed == ".." || slashed.starts_with("../") ||
                      slashed.find("/../") != std::string::npos || slashed.ends_with("/..");
  const bool absolute = slashed.front() == '/' || (slashed.size() >= 2 && slashed[1] == ':');
  if (bare.empty() || bare == "." || bare == "..") return {};
  if (climbs || absolute) names = {bare};

  std::vector<std::string> folders = TextureFolders();
  for (std::string& folder : folders) {
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.back() != '/') folder += '/';
    for (const std::string& n : names) {
      if (IsFile(folder + n)) return folder + n;
    }
  }
  // Models made on systems whose file names ignore case name "IMAGE1.JPG" for image1.jpg. Of
  // several such files in one folder the first in byte order is taken, so the choice is stable.
  for (const std::string& folder : folders) {
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::path(folder), ec);
    std::string found;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!SameTextAscii(name, bare) || !IsFile(folder + name)) continue;
      if (found.empty() || name < found) found = name;
    }
    if (!found.empty()) return folder + found;
  }
  return {};
}

namespace {

// Names the material whose texture is being loaded for the time of one load.
class TTextureMaterialScope {
 public:
  TTextureMaterialScope(const TGLLibMaterial*& slot, const TGLLibMaterial* material)
      : FSlot(slot), FSaved(slot) {
    slot = material;
  }
  ~TTextureMaterialScope() { FSlot = FSaved; }
  TTextureMaterialScope(const TTextureMaterialScope&) = delete;
  TTextureMaterialScope& operator=(const TTextureMaterialScope&) = delete;

 private:
  const TGLLibMaterial*& FSlot;
  const TGLLibMaterial* FSaved;
};

QImage DecodeTextureFile(const std::string& path, uint64_t& hash) {
  // Read whole through the bounded file reader; the one picture decoding of the program
  // decides the format by the extension, then by the content.
  const std::vector<uint8_t> bytes = ReadFileBytes(path, MaxTexturePixels * 4);
  try {
    QImage picture = DecodeTexturePicture(bytes, path);
    hash = PictureBytesHash(bytes.data(), bytes.size());
    return picture;
  } catch (const EStreamError& e) {
    throw ETextureLoadError("Cannot load texture \"" + PrintableBytes(path) + "\": " + e.what());
  }
}

}  // namespace

const TGLTexture* TGLMaterialLibrary::PictureOfFile(const std::string& full,
                                                    const std::vector<int64_t>& id,
                                                    const TGLLibMaterial& except) const {
  if (id.empty()) return nullptr;
  for (const auto& m : FMaterials) {
    const TGLTexture& t = m->Texture;
    if (m.get() != &except && t.HoldsFilePicture() && t.PictureFileId == id &&
        t.PictureFile == full)
      return &t;
  }
  return nullptr;
}

bool TGLMaterialLibrary::LoadTexture(TGLLibMaterial& material, const std::string& fileName) {
  const TTextureMaterialScope scope(FTextureMaterial, &material);
  std::string name = fileName;
  QImage supplied;
  TGLTexture& texture = material.Texture;
  if (OnTextureNeeded) OnTextureNeeded(*this, name, supplied);
  if (!supplied.isNull()) {
    texture.Image = supplied;
    texture.SetPictureFile({});
    texture.PlaceholderKey = 0;
    return true;
  }
  const std::string path = FindTextureFile(name);
  const auto fromFile = [this, &material, &texture, &path] {
    uint64_t hash = 0;
    const std::string full = FullTexturePath(path);
    const std::vector<int64_t> id = TGLTexture::PictureFileIdOf(full);
    // Materials that name one file share its pixels: the file is read and held once.
    if (const TGLTexture* same = PictureOfFile(full, id, material)) {
      texture.Image = same->Image;
      hash = same->PictureFileHash;
    } else {
      texture.Image = DecodeTextureFile(path, hash);
    }
    texture.SetPictureFileRead(full, hash, id);
    texture.PlaceholderKey = 0;
    return true;
  };
  if (!path.empty()) {
    if (!OnTextureMissed) return fromFile();
    // With a handler, a damaged or unreadable picture is treated as a missing one.
    try {
      return fromFile();
    } catch (const std::exception&) {
    }
  }
  QImage picture;
  if (OnTextureMissed) OnTextureMissed(*this, name, picture);
  const bool given = !picture.isNull();
  // Without a picture given the texture keeps what it had; either stands in for the file named
  // and is not its picture: no save may write it as such.
  if (given) texture.Image = std::move(picture);
  texture.SetPictureFile({});
  if (texture.HasImage()) texture.PlaceholderKey = texture.Image.cacheKey();
  return given;
}

std::string FullTexturePath(const std::string& FileName) {
  if (FileName.empty()) return {};
  std::error_code Error;
  const std::filesystem::path Full = std::filesystem::absolute(FileName, Error);
  return Error ? FileName : Full.lexically_normal().string();
}
