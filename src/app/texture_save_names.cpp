#include "app/texture_save_names.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

#include "engine/ascii_text.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "texture/texture_files.h"

namespace {

bool SaveNamesIsFile(const std::filesystem::path& File) {
  std::error_code Error;
  return !File.empty() && std::filesystem::is_regular_file(File, Error);
}

// Both name one file, or two files of the same bytes (a copy made by an earlier save).
bool SaveNamesSamePicture(const std::string& A, const std::string& B) {
  if (!SaveNamesIsFile(A) || !SaveNamesIsFile(B)) return false;
  std::error_code Error;
  if (std::filesystem::equivalent(A, B, Error)) return true;
  const auto SizeA = std::filesystem::file_size(A, Error);
  if (Error) return false;
  const auto SizeB = std::filesystem::file_size(B, Error);
  if (Error || SizeA != SizeB) return false;
  std::ifstream InA(A, std::ios::binary);
  std::ifstream InB(B, std::ios::binary);
  std::vector<char> BufA(1 << 16);
  std::vector<char> BufB(1 << 16);
  while (InA && InB) {
    InA.read(BufA.data(), static_cast<std::streamsize>(BufA.size()));
    InB.read(BufB.data(), static_cast<std::streamsize>(BufB.size()));
    if (InA.gcount() != InB.gcount() ||
        !std::equal(BufA.begin(), BufA.begin() + InA.gcount(), BufB.begin()))
      return false;
  }
  return InA.eof() && InB.eof();
}

std::string SaveNamesSlashed(std::string Name) {
  std::replace(Name.begin(), Name.end(), '\\', '/');
  return Name;
}

// A name the readers follow from the model's folder: relative and never climbing out.
bool SaveNamesStaysInFolder(const std::string& Slashed) {
  if (Slashed.empty() || Slashed.front() == '/' || (Slashed.size() >= 2 && Slashed[1] == ':'))
    return false;
  for (const auto& Part : std::filesystem::path(Slashed))
    if (Part == "..") return false;
  return true;
}

std::filesystem::path SaveNamesFolderOf(const std::string& File) {
  std::filesystem::path Folder = std::filesystem::path(File).parent_path();
  if (Folder.empty()) Folder = ".";
  std::error_code Error;
  const std::filesystem::path Full = std::filesystem::weakly_canonical(Folder, Error);
  return Error ? Folder : Full;
}

// The file the readers' library finds for Name in the folders (";"-separated).
std::string SaveNamesFind(const std::string& Folders, const std::string& Name) {
  if (Folders.empty() || Name.empty()) return {};
  TGLMaterialLibrary Finder;
  Finder.TexturePaths = Folders;
  return Finder.FindTextureFile(Name);
}

bool SaveNamesTaken(const std::vector<std::string>& Taken, const std::string& Name) {
  for (const std::string& T : Taken)
    if (SameTextAscii(T, Name)) return true;
  return false;
}

// The first of the names Candidate(0), Candidate(1), ... that is free in Folder: no file on disk
// and not chosen by this save. With SameAs, a file already holding the same picture is taken as
// it is (Reuse is set).
std::string SaveNamesFreeName(const std::filesystem::path& Folder,
                              const std::function<std::string(int32_t)>& Candidate,
                              const std::vector<std::string>& Taken, const std::string& SameAs,
                              bool& Reuse) {
  Reuse = false;
  for (int32_t n = 0;; ++n) {
    const std::string Name = Candidate(n);
    const std::filesystem::path Full = Folder / Name;
    std::error_code Error;
    const bool Exists = std::filesystem::exists(Full, Error) || Error;
    if (!SameAs.empty() && Exists && SaveNamesSamePicture(Full.string(), SameAs)) {
      Reuse = true;
      return Name;
    }
    if (!Exists && !SaveNamesTaken(Taken, Name)) return Name;
  }
}

// Stem + Ext, then Stem + "_" + n + Ext for n from 2; with Short the 8.3 forms of Stem + Ext
// (numbered with "~" from the second on). With MaxLength, Stem is cut so that each name keeps
// within it (at a character's start, so that a UTF-8 name stays whole).
std::function<std::string(int32_t)> SaveNamesCandidates(const std::string& Stem,
                                                        const std::string& Ext, bool Short,
                                                        size_t MaxLength = 0) {
  if (Short) return [Name = Stem + Ext](int32_t n) { return ShortTextureFileName(Name, n); };
  return [Stem, Ext, MaxLength](int32_t n) {
    const std::string Suffix = (n == 0 ? std::string() : "_" + std::to_string(n + 1)) + Ext;
    std::string Base = Stem;
    if (MaxLength > 0 && Base.size() + Suffix.size() > MaxLength) {
      size_t Keep = MaxLength > Suffix.size() ? MaxLength - Suffix.size() : 1;
      while (Keep > 1 && (static_cast<unsigned char>(Base[Keep]) & 0xC0) == 0x80) --Keep;
      Base.resize(Keep);
    }
    return Base + Suffix;
  };
}

// Whether File is one of the names Candidate(0), Candidate(1), ... (the first thousand).
bool SaveNamesIsCandidate(const std::function<std::string(int32_t)>& Candidate,
                          const std::string& File) {
  for (int32_t n = 0; n < 1000; ++n)
    if (Candidate(n) == File) return true;
  return false;
}

// Whether the picture file holds these pixels.
bool SaveNamesHoldsPicture(const std::string& File, const QImage& Picture) {
  if (!SaveNamesIsFile(File)) return false;
  try {
    return SamePicture(LoadTexturePicture(File), Picture);
  } catch (const EStreamError&) {
    return false;
  }
}

// A picture the user lost the file of is written at the best quality a JPEG name allows.
constexpr int32_t SaveNamesJpegQuality = 100;

}  // namespace

TTextureSaveNames TextureNamesForSave(const TTextureSaveRequest& Request) {
  TTextureSaveNames Out;
  if (Request.Names) Out.Names = *Request.Names;
  if (!Request.Library) return Out;
  const TGLMaterialLibrary& Library = *Request.Library;
  const std::filesystem::path NewFolder = SaveNamesFolderOf(Request.NewModelFile);
  const std::string OldFolders =
      Request.OldModelFile.empty()
          ? Library.TexturePaths
          : SaveNamesFolderOf(Request.OldModelFile).string() + ";" + Library.TexturePaths;
  const std::string ModelStem = std::filesystem::path(Request.NewModelFile).stem().string();
  // A name the file can hold as it is.
  const auto Fits = [&Request](const std::string& Name) {
    return (!Request.BareNames || Name.find('/') == std::string::npos) &&
           (!Request.ShortNames || IsShortTextureFileName(Name)) &&
           (Request.MaxNameLength == 0 || Name.size() <= Request.MaxNameLength);
  };
  std::vector<std::string> Done;
  // The names this save gives; no two materials of different pictures share one.
  std::vector<std::string> Taken;
  try {
    for (const std::string& Material : Request.UsedMaterials) {
      if (Material.empty() || SaveNamesTaken(Done, Material)) continue;
      Done.push_back(Material);
      const TGLLibMaterial* M = Library.LibMaterialByName(Material);
      const int32_t Index = Out.Names.IndexOf(Material);
      const std::string Name =
          Index >= 0 ? Out.Names.Items[static_cast<size_t>(Index)].FileName : std::string();
      std::string Source =
          Index >= 0 ? Out.Names.Items[static_cast<size_t>(Index)].Path : std::string();
      if (!SaveNamesIsFile(Source)) Source = FullTexturePath(SaveNamesFind(OldFolders, Name));
      // The name the file stores, when it is no longer the one recorded.
      const auto Named = [&](const std::string& File, const std::string& Path) {
        if (!Name.empty() && !Fits(Name) && File != Name)
          Out.ShortNamesReport += ShortNameReportLine(Name, File);
        Taken.push_back(File);
        Out.Names.SetFilePath(Material, File, Path);
      };
      const auto CannotWrite = [&Material](const std::string& Full, const std::string& Why) {
        return EFileError("Error! The texture of the material '" + Material +
                          "' could not be written to '" + Full + "'. " + Why);
      };
      // The picture from memory, beside the new file under the first free of Candidate's names.
      const auto WriteNew = [&](const std::function<std::string(int32_t)>& Candidate) {
        bool Reuse = false;
        const std::string File = SaveNamesFreeName(NewFolder, Candidate, Taken, {}, Reuse);
        const std::string Full = (NewFolder / File).string();
        std::string Error;
        if (!SaveTextureBitmap(M->Texture.Image, Full, SaveNamesJpegQuality, Error))
          throw CannotWrite(Full, Error);
        Out.Written.push_back(Full);
        Out.PictureFiles.emplace_back(Material, Full);
        Named(File, Full);
      };
      // A picture of the model's own: named after the model and the material. The file an
      // earlier save of this model wrote for it, beside the new file, takes the new pixels once
      // the model file is written; the user's own files are never replaced.
      const auto WriteOwn = [&] {
        const std::string Stem = SafeTextureFileName(ModelStem + "_" + Material);
        const std::filesystem::path Own(M->Texture.PictureFile);
        const std::string OwnName = Own.filename().string();
        std::error_code Error;
        if (SaveNamesIsFile(Own.string()) &&
            std::filesystem::equivalent(Own.parent_path(), NewFolder, Error) &&
            TextureFileFormatOf(OwnName) != TTextureFileFormat::Unknown &&
            !SaveNamesTaken(Taken, OwnName) &&
            SaveNamesIsCandidate(SaveNamesCandidates(Stem, Own.extension().string(),
                                                     Request.ShortNames, Request.MaxNameLength),
                                 OwnName)) {
          const std::string Full = (NewFolder / OwnName).string();
          try {
            const QByteArray Bytes =
                EncodeTextureBitmap(M->Texture.Image, Full, SaveNamesJpegQuality);
            auto Replacement = std::make_unique<TSafeSaveFile>(Full);
            Replacement->Write(Bytes.constData(), Bytes.size());
            Out.Replacing.push_back(std::move(Replacement));
          } catch (const EStreamError& E) {
            throw CannotWrite(Full, E.what());
          }
          Out.PictureFiles.emplace_back(Material, Full);
          Named(OwnName, Full);
          return;
        }
        WriteNew(SaveNamesCandidates(Stem, ".png", Request.ShortNames, Request.MaxNameLength));
      };
      // A picture whose file has gone, under the name the model gives it.
      const auto WriteUnderName = [&] {
        const std::string Slashed = SaveNamesSlashed(Name);
        const std::filesystem::path Bare(Slashed.substr(Slashed.find_last_of('/') + 1));
        if (Bare.stem().empty() || Bare == "." || Bare == "..") return WriteOwn();
        const std::string Ext = TextureFileFormatOf(Bare.string()) != TTextureFileFormat::Unknown
                                    ? Bare.extension().string()
                                    : std::string(".png");
        WriteNew(SaveNamesCandidates(SafeTextureFileName(Bare.stem().string()), Ext,
                                     Request.ShortNames, Request.MaxNameLength));
      };

      // Whether the pixels are those of the file Source.
      bool FilePixels = false;
      const TGLTexture* Texture = M ? &M->Texture : nullptr;
      if (Texture && Texture->Enabled() && Texture->HasImage() && !Request.PicturesEmbedded &&
          !Texture->ShowsPlaceholder()) {
        if (Texture->HoldsFilePicture()) {
          if (SaveNamesIsFile(Texture->PictureFile)) {
            Source = Texture->PictureFile;
          } else if (!SaveNamesHoldsPicture(Source, Texture->Image)) {
            WriteUnderName();
            continue;
          }
          FilePixels = true;
        } else if (!Texture->PictureFile.empty() || Texture->PlaceholderKey != 0) {
          // Changed since it was read or saved (a placeholder painted on included).
          WriteOwn();
          continue;
        } else if (Source.empty()) {
          // Pixels of no file.
          if (Name.empty()) {
            WriteOwn();
          } else {
            WriteUnderName();
          }
          continue;
        }
      }
      // The file the picture is named by; FilePixels: the file that holds its pixels.
      const auto NamedFile = [&](const std::string& File, const std::string& Path) {
        Named(File, Path);
        if (FilePixels) Out.PictureFiles.emplace_back(Material, Path);
      };

      if (Source.empty()) {
        // A name without its file (the model shows the placeholder, or the file carries the
        // picture itself) stays, in a form the file holds.
        if (!Name.empty() && !Fits(Name)) {
          const std::filesystem::path Bare = std::filesystem::path(SaveNamesSlashed(Name));
          bool Reuse = false;
          Named(SaveNamesFreeName(
                    NewFolder,
                    Request.ShortNames
                        ? SaveNamesCandidates(Name, "", true)
                        : SaveNamesCandidates(Bare.stem().string(), Bare.extension().string(),
                                              false, Request.MaxNameLength),
                    Taken, {}, Reuse),
                std::string());
        }
        continue;
      }

      // The stored name still finds this picture from the new file's folder (or from the
      // texture folders, when the new folder holds no file of that name).
      const std::string Slashed = SaveNamesSlashed(Name);
      if (!Slashed.empty() && Fits(Slashed)) {
        const std::string InNewFolder = SaveNamesFind(NewFolder.string(), Slashed);
        const std::string Found =
            InNewFolder.empty() ? SaveNamesFind(Library.TexturePaths, Slashed) : InNewFolder;
        if (SaveNamesSamePicture(Found, Source)) {
          NamedFile(Slashed, Source);
          continue;
        }
      }
      // In or below the new folder: its path from there.
      std::error_code Error;
      const std::filesystem::path Canonical = std::filesystem::weakly_canonical(Source, Error);
      const std::string Relative = (Error ? std::filesystem::path(Source) : Canonical)
                                       .lexically_relative(NewFolder)
                                       .generic_string();
      if (SaveNamesStaysInFolder(Relative) && Fits(Relative)) {
        NamedFile(Relative, Source);
        continue;
      }
      // Elsewhere, or under a name the file cannot hold: a copy beside the new file, made
      // through a temporary file, so that a full disk or a kill leaves no cut picture.
      const std::filesystem::path SourcePath(Source);
      bool Reuse = false;
      const std::string File = SaveNamesFreeName(
          NewFolder,
          SaveNamesCandidates(SourcePath.stem().string(), SourcePath.extension().string(),
                              Request.ShortNames, Request.MaxNameLength),
          Taken, Source, Reuse);
      const std::filesystem::path Target = NewFolder / File;
      if (!Reuse) {
        try {
          CopyFileSafely(Source, Target.string());
        } catch (const EStreamError& E) {
          throw EFileError("Error! The texture file '" + Source + "' of the material '" + Material +
                           "' could not be copied to '" + Target.string() + "'. " + E.what());
        }
        Out.Written.push_back(Target.string());
      }
      NamedFile(File, Target.string());
    }
  } catch (...) {
    RemoveWrittenPictures(Out);
    throw;
  }
  return Out;
}

void CommitSavedPictures(TTextureSaveNames& Saved) {
  for (std::unique_ptr<TSafeSaveFile>& File : Saved.Replacing) File->Commit();
  Saved.Replacing.clear();
}

void NoteSavedPictures(const TTextureSaveNames& Saved, TGLMaterialLibrary& Library) {
  for (const auto& [Material, File] : Saved.PictureFiles)
    if (TGLLibMaterial* M = Library.LibMaterialByName(Material)) M->Texture.SetPictureFile(File);
}

void RemoveWrittenPictures(TTextureSaveNames& Saved) {
  Saved.Replacing.clear();
  for (const std::string& File : Saved.Written) {
    std::error_code Error;
    std::filesystem::remove(File, Error);
  }
}
