#include "app/texture_save_names.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

#include "common/written_files.h"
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
// and not chosen by this save.
std::string SaveNamesFreeName(const std::filesystem::path& Folder,
                              const std::function<std::string(int32_t)>& Candidate,
                              const std::vector<std::string>& Taken) {
  for (int32_t n = 0;; ++n) {
    const std::string Name = Candidate(n);
    std::error_code Error;
    if (!std::filesystem::exists(Folder / Name, Error) && !Error && !SaveNamesTaken(Taken, Name))
      return Name;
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

// Whether the file holds exactly these bytes.
bool SaveNamesHoldsBytes(const std::string& File, std::string_view Bytes) {
  std::error_code Error;
  if (!SaveNamesIsFile(File) || std::filesystem::file_size(File, Error) != Bytes.size() || Error)
    return false;
  try {
    const std::vector<uint8_t> Held = ReadFileBytes(File, static_cast<int64_t>(Bytes.size()));
    return std::equal(Held.begin(), Held.end(), Bytes.begin(), Bytes.end(),
                      [](uint8_t A, char B) { return A == static_cast<uint8_t>(B); });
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
  Out.Record = Request.Written;
  Out.Model = Request.NewModelFile;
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
  // Whether the save may give the file other bytes: only one the saves of this very model file
  // wrote, as they wrote it, and that no other saved model file names.
  const auto Own = [&Request](const std::string& Full) {
    return Request.Written && Request.Written->Owned(Full, Request.NewModelFile);
  };
  std::vector<std::string> Done;
  // The names this save gives; no two materials of different pictures share one.
  std::vector<std::string> Taken;
  // The new pictures, written whole and waiting for their names.
  struct TPlacing {
    std::string Material;
    std::string Name;  // the name the model gave, for the report of shortened names
    std::string File;
    std::string Full;
    std::function<std::string(int32_t)> Candidate;
    std::unique_ptr<TSafeSaveFile> Picture;
  };
  std::vector<TPlacing> Placing;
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
        if (!Path.empty()) Out.Named.push_back(Path);
      };
      const auto CannotWrite = [&Material](const std::string& Full, const std::string& Why) {
        return EFileError("Error! The texture of the material '" + Material +
                          "' could not be written to '" + Full + "'. " + Why);
      };
      // The name a picture gets beside the new file: the first of Candidate's names that is
      // free (no file there, not given by this save), that holds Bytes already, or that the
      // model's own saves wrote; Prefer, a file of the model's own, is tried first. Without
      // Bytes (a file that carries its pictures) the name only. Bytes go into a free name at
      // once, through a temporary file noted in the record before it takes the name, and into
      // a file of the model's own once the model file is written.
      const auto Put =
          [&](const std::function<std::string(int32_t)>& Candidate, const std::string* Bytes,
              const std::string& PermissionsOf, const std::string& Prefer,
              const std::function<EFileError(const std::string&, const std::string&)>& Fail) {
            enum class TUse { None, New, Same, Replace };
            const auto Use = [&](const std::string& File) {
              if (SaveNamesTaken(Taken, File)) return TUse::None;
              const std::string Full = (NewFolder / File).string();
              if (!NameTakenOnDisk(Full)) return TUse::New;
              // A link, a folder or anything but a regular file is another's: passed over.
              std::error_code Error;
              if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(Full, Error)))
                return TUse::None;
              if (Bytes && SaveNamesHoldsBytes(Full, *Bytes)) return TUse::Same;
              return Own(Full) ? TUse::Replace : TUse::None;
            };
            std::string File;
            TUse How = TUse::None;
            std::error_code Error;
            const std::filesystem::path PreferPath(Prefer);
            if (!Prefer.empty() &&
                std::filesystem::equivalent(PreferPath.parent_path(), NewFolder, Error) &&
                SaveNamesIsCandidate(Candidate, PreferPath.filename().string()) && Own(Prefer)) {
              File = PreferPath.filename().string();
              How = Use(File);
            }
            for (int32_t n = 0; How == TUse::None; ++n) {
              File = Candidate(n);
              How = Use(File);
            }
            const std::string Full = (NewFolder / File).string();
            if (!Bytes || How == TUse::Same) return std::make_pair(File, Full);
            try {
              // A link at the name is replaced, never written through.
              auto Picture =
                  std::make_unique<TSafeSaveFile>(Full, PermissionsOf, TSaveLink::Replace);
              Picture->Write(Bytes->data(), static_cast<int64_t>(Bytes->size()));
              Picture->Finish();
              if (How == TUse::Replace) {
                Out.Replacing.push_back({Full, std::move(Picture)});
              } else {
                // Takes its name with the other new pictures once all are written.
                Taken.push_back(File);
                Placing.push_back({Material, Name, File, Full, Candidate, std::move(Picture)});
              }
            } catch (const EStreamError& E) {
              throw Fail(Full, E.what());
            }
            return std::make_pair(File, Full);
          };
      // The picture from memory under one of Candidate's names.
      const auto WriteNew = [&](const std::function<std::string(int32_t)>& Candidate,
                                const std::string& Prefer) {
        std::string Bytes;
        if (!Request.PicturesEmbedded) {
          try {
            const QByteArray Encoded =
                EncodeTextureBitmap(M->Texture.Image, Candidate(0), SaveNamesJpegQuality);
            Bytes.assign(Encoded.constData(), static_cast<size_t>(Encoded.size()));
          } catch (const EStreamError& E) {
            throw CannotWrite((NewFolder / Candidate(0)).string(), E.what());
          }
        }
        const auto [File, Full] = Put(Candidate, Request.PicturesEmbedded ? nullptr : &Bytes,
                                      std::string(), Prefer, CannotWrite);
        if (Request.PicturesEmbedded) {
          Named(File, std::string());
          return;
        }
        Out.PictureFiles.emplace_back(Material, Full);
        Named(File, Full);
      };
      // A picture of the model's own: a PNG file named after the model and the material; the
      // one its last save wrote for it comes first.
      const auto WriteOwn = [&] {
        WriteNew(SaveNamesCandidates(SafeTextureFileName(ModelStem + "_" + Material), ".png",
                                     Request.ShortNames, Request.MaxNameLength),
                 M->Texture.PictureFile);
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
                                     Request.ShortNames, Request.MaxNameLength),
                 std::string());
      };

      // Whether the pixels are those of the file Source.
      bool FilePixels = false;
      const TGLTexture* Texture = M ? &M->Texture : nullptr;
      if (Texture && Texture->Enabled() && Texture->HasImage() && !Texture->ShowsPlaceholder()) {
        if (Texture->HoldsFilePicture()) {
          if (SaveNamesIsFile(Texture->PictureFile)) {
            Source = Texture->PictureFile;
          } else if (!SaveNamesHoldsPicture(Source, Texture->Image)) {
            // A file that carries its pictures keeps the name for it.
            if (!Request.PicturesEmbedded) {
              WriteUnderName();
              continue;
            }
            Source.clear();
          }
          FilePixels = !Source.empty();
        } else if (!Texture->PictureFile.empty() || Texture->PlaceholderKey != 0) {
          // Changed since it was read or saved (a placeholder painted on included).
          WriteOwn();
          continue;
        } else if (Source.empty() && (Name.empty() || !Request.PicturesEmbedded)) {
          // Pixels of no file (a file that carries its pictures keeps a name they have).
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
          Named(SaveNamesFreeName(
                    NewFolder,
                    Request.ShortNames
                        ? SaveNamesCandidates(Name, "", true)
                        : SaveNamesCandidates(Bare.stem().string(), Bare.extension().string(),
                                              false, Request.MaxNameLength),
                    Taken),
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
      // A file that carries its pictures names the file elsewhere as the model does.
      if (Request.PicturesEmbedded && !Name.empty() && Fits(Name)) {
        Named(Name, std::string());
        continue;
      }
      // Elsewhere, or under a name the file cannot hold: a copy beside the new file, made
      // through a temporary file, so that a full disk or a kill leaves no cut picture.
      const auto CannotCopy = [&](const std::string& Full, const std::string& Why) {
        return EFileError("Error! The texture file '" + Source + "' of the material '" + Material +
                          "' could not be copied to '" + Full + "'. " + Why);
      };
      const std::filesystem::path SourcePath(Source);
      const auto Candidate =
          SaveNamesCandidates(SourcePath.stem().string(), SourcePath.extension().string(),
                              Request.ShortNames, Request.MaxNameLength);
      std::string Bytes;
      if (!Request.PicturesEmbedded) {
        try {
          const std::vector<uint8_t> Read = ReadFileBytes(Source);
          Bytes.assign(Read.begin(), Read.end());
        } catch (const EStreamError& E) {
          throw CannotCopy((NewFolder / Candidate(0)).string(), E.what());
        }
      }
      const auto [File, Full] =
          Put(Candidate, Request.PicturesEmbedded ? nullptr : &Bytes, Source, {}, CannotCopy);
      NamedFile(File, Request.PicturesEmbedded ? std::string() : Full);
    }
    // The new pictures take their names: noted in the record together first, so that a save
    // ended from here on leaves a record that knows them. A name another save or program took
    // meanwhile is not replaced: the picture goes to the next free name, and what names it
    // follows.
    std::vector<TWrittenFiles::TWriting> Notes;
    for (const TPlacing& P : Placing) Notes.push_back({P.Full, P.Picture->TempName()});
    for (const TPlacing& P : Placing) Out.Noted.push_back(P.Full);
    if (Request.Written) Request.Written->Writing(Notes, Request.NewModelFile);
    for (TPlacing& P : Placing) {
      for (;;) {
        try {
          if (P.Picture->CommitNew(P.Full)) break;
        } catch (const EStreamError& E) {
          throw EFileError("Error! The texture of the material '" + P.Material +
                           "' could not be written to '" + P.Full + "'. " + E.what());
        }
        if (Request.Written) Request.Written->Forget({P.Full}, Request.NewModelFile);
        std::string File;
        for (int32_t n = 0;; ++n) {
          File = P.Candidate(n);
          if (!SaveNamesTaken(Taken, File) && !NameTakenOnDisk((NewFolder / File).string())) break;
        }
        const std::string Full = (NewFolder / File).string();
        Taken.push_back(File);
        Out.Noted.push_back(Full);
        if (Request.Written)
          Request.Written->Writing(Full, P.Picture->TempName(), Request.NewModelFile);
        if (Out.Names.IndexOf(P.Material) >= 0) Out.Names.SetFilePath(P.Material, File, Full);
        std::replace(Out.Named.begin(), Out.Named.end(), P.Full, Full);
        for (auto& [Material, Path] : Out.PictureFiles)
          if (Material == P.Material && Path == P.Full) Path = Full;
        const std::string Line = ShortNameReportLine(P.Name, P.File);
        if (const size_t At = Out.ShortNamesReport.find(Line); At != std::string::npos)
          Out.ShortNamesReport.replace(At, Line.size(), ShortNameReportLine(P.Name, File));
        P.File = File;
        P.Full = Full;
      }
      Out.Written.push_back(P.Full);
    }
  } catch (...) {
    RemoveWrittenPictures(Out);
    throw;
  }
  return Out;
}

void CommitSavedPictures(TTextureSaveNames& Saved, const std::vector<std::string>& OtherFiles) {
  // Noted together before the first takes its place.
  std::vector<TWrittenFiles::TWriting> Notes;
  for (const TTextureSaveNames::TReplacing& R : Saved.Replacing)
    Notes.push_back({R.File, R.Picture->TempName()});
  if (Saved.Record) Saved.Record->Writing(Notes, Saved.Model);
  for (TTextureSaveNames::TReplacing& R : Saved.Replacing) R.Picture->Commit();
  Saved.Replacing.clear();
  if (!Saved.Record) return;
  std::vector<std::string> Files = Saved.Named;
  Files.insert(Files.end(), OtherFiles.begin(), OtherFiles.end());
  Saved.Record->Saved(Saved.Model, Files);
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
  if (Saved.Record) Saved.Record->Forget(Saved.Noted, Saved.Model);
}
