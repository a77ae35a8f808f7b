#pragma once

// The engine's material library: named materials with front and back colours, blending, face
// culling, polygon mode, a texture whose image is held in memory, and an optional shader (the
// GLSL bump shader holds its settings only; drawing comes with the render half). Texture files
// are looked up through the library's ";"-separated folder list; hooks let the program record
// the file names it loads and substitute a picture for a file that is missing.
//
// The enumerations are stored as bytes in the native file, so their order is fixed.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ascii_text.h"
#include "engine/vector_types.h"

enum TBlendingMode : uint8_t {
  bmOpaque,
  bmTransparency,
  bmAdditive,
  bmAlphaTest50,
  bmAlphaTest100,
  bmModulate,
  bmCustom
};

enum TGLTextureImageAlpha : uint8_t {
  tiaDefault,
  tiaAlphaFromIntensity,
  tiaSuperBlackTransparent,
  tiaLuminance,
  tiaLuminanceSqrt,
  tiaOpaque,
  tiaTopLeftPointColorTransparent,
  tiaInverseLuminance,
  tiaInverseLuminanceSqrt,
  tiaBottomRightPointColorTransparent
};

enum TGLTextureMode : uint8_t { tmDecal, tmModulate, tmBlend, tmReplace, tmAdd };

enum TGLTextureWrap : uint8_t { twBoth, twNone, twVertical, twHorizontal, twSeparate };

enum TGLTextureFormat : uint8_t {
  tfDefault,
  tfRGB,
  tfRGBA,
  tfRGB16,
  tfRGBA16,
  tfAlpha,
  tfLuminance,
  tfLuminanceAlpha,
  tfIntensity,
  tfNormalMap,
  tfRGBAFloat16,
  tfRGBAFloat32,
  tfExtended
};

enum TGLTextureMappingMode : uint8_t {
  tmmUser,
  tmmObjectLinear,
  tmmEyeLinear,
  tmmSphere,
  tmmCubeMapReflection,
  tmmCubeMapNormal,
  tmmCubeMapLight0,
  tmmCubeMapCamera
};

enum TGLMinFilter : uint8_t {
  miNearest,
  miLinear,
  miNearestMipmapNearest,
  miLinearMipmapNearest,
  miNearestMipmapLinear,
  miLinearMipmapLinear
};

enum TGLMagFilter : uint8_t { maNearest, maLinear };

enum TFaceCulling : uint8_t { fcBufferDefault, fcCull, fcNoCull };

enum TPolygonMode : uint8_t { pmFill, pmLines, pmPoints };

// Material option bits.
inline constexpr uint8_t moIgnoreFog = 1;
inline constexpr uint8_t moNoLighting = 2;

// Colours and shininess of one side of a face. Colours are RGBA.
class TGLFaceProperties {
 public:
  TVector Ambient{0.2f, 0.2f, 0.2f, 1};
  TVector Diffuse{0.8f, 0.8f, 0.8f, 1};
  TVector Emission{0, 0, 0, 1};
  TVector Specular{0, 0, 0, 1};

  int32_t Shininess() const { return FShininess; }
  // Kept within 0..128, the range the lighting allows.
  void SetShininess(int32_t value);

 private:
  int32_t FShininess = 0;
};

// A hash of a picture file's bytes, to tell two files apart (never 0); no protection against
// anyone.
uint64_t PictureBytesHash(const void* Data, size_t Size);

class TGLTexture {
 public:
  bool Disabled = true;
  // The picture, held in memory; a null image means no picture.
  QImage Image;
  TVector EnvColor{0, 0, 0, 0};
  TGLTextureImageAlpha ImageAlpha = tiaDefault;
  TGLTextureMode TextureMode = tmDecal;
  TGLTextureWrap TextureWrap = twBoth;
  TGLTextureFormat TextureFormat = tfDefault;
  TGLTextureMappingMode MappingMode = tmmUser;
  TGLMinFilter MinFilter = miLinearMipmapLinear;
  TGLMagFilter MagFilter = maLinear;
  float ImageBrightness = 1;
  float ImageGamma = 1;
  float NormalMapScale = 0.125f;

  bool Enabled() const { return !Disabled; }
  void SetEnabled(bool value) { Disabled = !value; }
  bool HasImage() const { return !Image.isNull() && Image.width() > 0 && Image.height() > 0; }

  // Where the pixels of the picture are kept, for the savers. PictureFile is the picture file
  // (a full path) the image was read from or last written to, and PictureFileKey the image's
  // cache key at that moment: any change of the pixels since (painting, an image command, a
  // paste, a new bake) gives the image another key. PlaceholderKey is the key of a stand-in
  // shown for a file that gave no picture: pixels of no one, which no save writes.
  std::string PictureFile;
  qint64 PictureFileKey = 0;
  qint64 PlaceholderKey = 0;
  // PictureFile as it was when the pixels were read from or written to it (PictureFileIdOf):
  // a file that is no longer that one may no longer hold them.
  std::vector<int64_t> PictureFileId;
  // The hash of the bytes PictureFile held when the pixels were read from it (PictureBytesHash;
  // 0: not known). What tells the file, not its bytes: a file that no longer holds the picture
  // at a save gets the picture shown written under a free name.
  uint64_t PictureFileHash = 0;
  // The image holds the pixels of PictureFile as read or written (the file may be gone since).
  bool HoldsFilePicture() const {
    return !PictureFile.empty() && PictureFileKey != 0 && Image.cacheKey() == PictureFileKey;
  }
  bool ShowsPlaceholder() const {
    return PlaceholderKey != 0 && Image.cacheKey() == PlaceholderKey;
  }
  // The image as it is now holds the pixels of the file Path (read from it or written to it);
  // an empty Path: of no file.
  void SetPictureFile(const std::string& Path, uint64_t Hash = 0) {
    PictureFile = Path;
    PictureFileKey = Path.empty() ? 0 : Image.cacheKey();
    PictureFileId = PictureFileIdOf(Path);
    PictureFileHash = Hash;
  }
  // The image as it is now was read from the file Path, whose bytes had the hash BytesHash
  // (PictureBytesHash) and which was IdBefore (PictureFileIdOf) when the read began: a file
  // replaced during the read is told by no identity, only by the hash of what was read.
  void SetPictureFileRead(const std::string& Path, uint64_t BytesHash,
                          const std::vector<int64_t>& IdBefore) {
    SetPictureFile(Path, BytesHash);
    if (PictureFileId != IdBefore) PictureFileId.clear();
  }
  // The file as the system tells it now (device, inode, size, modification and change times,
  // a link followed); empty when there is none.
  static std::vector<int64_t> PictureFileIdOf(const std::string& Path);

  // The picture's pixels changed in place, one step per change (a paint stroke makes one per
  // mouse move): each step took the picture from cache key FromKey to ToKey by changing Rect.
  // A renderer that holds the picture of an earlier step sends again only what changed since.
  struct TDirtyStep {
    qint64 FromKey = 0;
    qint64 ToKey = 0;
    QRect Rect;
  };
  std::vector<TDirtyStep> DirtySteps;
  // Records that Rect of the picture changed in place; OldKey is its cache key before. A change
  // that was not recorded in between (the chain of keys breaks) forgets the older steps.
  void NoteImageChanged(qint64 OldKey, const QRect& Rect);
  // The part of the picture that changed since it had cache key Key; empty when that is not
  // known (a change was not recorded, or too long ago) or nothing changed.
  QRect ChangedSince(qint64 Key) const;
};

class TGLMaterialLibrary;

// Base of the shaders a material may carry.
class TGLShader {
 public:
  virtual ~TGLShader() = default;
  bool Enabled = true;
};

// Settings of the GLSL bump shader: the normal-map and specular materials are named materials of
// MaterialLibrary.
class TGLSLBumpShader : public TGLShader {
 public:
  TGLMaterialLibrary* MaterialLibrary = nullptr;  // not owned
  std::string NormalTextureName;
  std::string SpecularTextureName;
  float LightPower = 1;
  float SpecularPower = 6;
};

using TGLSLBumpShaderArr = std::vector<std::shared_ptr<TGLSLBumpShader>>;

class TGLLibMaterial {
 public:
  std::string Name;
  // Name of a material of the same library used as the second texture; empty for none.
  std::string Texture2Name;
  TAffineVector TextureOffset{0, 0, 0};
  TAffineVector TextureScale{1, 1, 1};
  // Shared with the shader arrays of the texture page, which create and release them.
  std::shared_ptr<TGLShader> Shader;

  TGLFaceProperties FrontProperties;
  TGLFaceProperties BackProperties;
  TBlendingMode BlendingMode = bmOpaque;
  TFaceCulling FaceCulling = fcBufferDefault;
  TPolygonMode PolygonMode = pmFill;
  uint8_t MaterialOptions = 0;
  TGLTexture Texture;
  // The user loaded it from a material library file: it is no model's own, so a model opened in
  // place of the current one uses it where the model names it, while the replaced model's
  // materials give way to the file's own.
  bool FromLibraryFile = false;

  // The shader when it is a GLSL bump shader, else null.
  TGLSLBumpShader* BumpShader() const { return dynamic_cast<TGLSLBumpShader*>(Shader.get()); }
  // The materials of the same library this one draws with, as the model file saves them with
  // it: its second texture and, while its bump shader is on, the shader's normal and specular
  // maps; empty names left out.
  std::vector<std::string> CompanionMaterialNames() const;
};

class TGLMaterialLibrary {
 public:
  TGLMaterialLibrary() = default;
  TGLMaterialLibrary(const TGLMaterialLibrary&) = delete;
  TGLMaterialLibrary& operator=(const TGLMaterialLibrary&) = delete;

  // Folders searched for texture files, separated by ";".
  std::string TexturePaths;

  // Called when a texture file is about to be loaded, after its material was added to the
  // library (TextureMaterial() tells which one). The handler may change the file name, or put a
  // picture into image, which is then used instead of the file.
  std::function<void(TGLMaterialLibrary& sender, std::string& fileName, QImage& image)>
      OnTextureNeeded;
  // Called when no picture comes of a texture file: it is not in the texture folders, or, while
  // this handler is set, it cannot be read or decoded. The handler may put a picture (a
  // placeholder) into picture; otherwise the texture stays without image.
  std::function<void(TGLMaterialLibrary& sender, const std::string& fileName, QImage& picture)>
      OnTextureMissed;

  int32_t Count() const { return static_cast<int32_t>(FMaterials.size()); }
  bool Empty() const { return FMaterials.empty(); }
  // Checked: throws std::out_of_range.
  TGLLibMaterial& Items(int32_t index) const;
  const std::vector<std::unique_ptr<TGLLibMaterial>>& Materials() const { return FMaterials; }

  // The first material of that exact name, or -1 / null.
  int32_t IndexOfName(std::string_view name) const;
  TGLLibMaterial* LibMaterialByName(std::string_view name) const;
  // The same, comparing ASCII letters without regard to case.
  int32_t IndexOfNameIgnoreCase(std::string_view name) const;
  TGLLibMaterial* LibMaterialByNameIgnoreCase(std::string_view name) const;
  int32_t IndexOf(const TGLLibMaterial* material) const;

  // Appends an empty material of that name (names are not made unique).
  TGLLibMaterial* Add(const std::string& name);
  // Appends a material with an enabled, modulating texture whose image comes from the file
  // (see LoadTexture); a missing file leaves the texture without image.
  TGLLibMaterial* AddTextureMaterial(const std::string& name, const std::string& fileName);
  TGLLibMaterial* AddTextureMaterial(const std::string& name, const QImage& image);
  void Delete(int32_t index);
  void Clear() { FMaterials.clear(); }

  // The folders of TexturePaths, trimmed, empty ones left out.
  std::vector<std::string> TextureFolders() const;
  // The path under which a texture file exists: the first texture folder holding the name, else
  // the first holding a file whose name equals the bare file name without regard to ASCII case
  // (models made on Windows name "IMAGE1.JPG" for image1.jpg); empty when none. The process's
  // current folder is not searched. Back-slashes of names written on Windows count as
  // separators. A name never leads outside the folders: an absolute name or one that climbs
  // with ".." is looked up by its bare file name.
  std::string FindTextureFile(const std::string& fileName) const;
  bool FileExistsInPaths(const std::string& fileName) const {
    return !FindTextureFile(fileName).empty();
  }

  // Loads the material's texture image from the file (through OnTextureNeeded, the folders and
  // OnTextureMissed). Returns whether a picture was set; a missing file for which the hook gives
  // no picture leaves the texture's image as it was. Without OnTextureMissed, a file that exists
  // but cannot be decoded throws ETextureLoadError; one that cannot be read, EFileError. The
  // texture notes where its pixels came from: the file it decoded, or a placeholder (the
  // picture the missed hook gave, or the one it kept when the file gave none). A file another
  // material of the library holds as read, unchanged since, is not read again: both share its
  // pixels (a change to one picture copies them first).
  bool LoadTexture(TGLLibMaterial& material, const std::string& fileName);
  // The material whose texture LoadTexture is loading; null outside it.
  const TGLLibMaterial* TextureMaterial() const { return FTextureMaterial; }

 private:
  // The texture of a material other than except that holds the pixels of the file full as read
  // from it, the file unchanged since (id: PictureFileIdOf now); null when none.
  const TGLTexture* PictureOfFile(const std::string& full, const std::vector<int64_t>& id,
                                  const TGLLibMaterial& except) const;

  std::vector<std::unique_ptr<TGLLibMaterial>> FMaterials;
  const TGLLibMaterial* FTextureMaterial = nullptr;
};

// The full path of a picture file (made absolute, "." and ".." folded); empty for an empty name.
std::string FullTexturePath(const std::string& FileName);

class ETextureLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
