#include "app/texture_save_names.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <unordered_map>

#include "common/model_save.h"
#include "engine/ascii_text.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "texture/texture_files.h"

namespace {

bool SaveNamesIsFile(const std::filesystem::path& File) {
  std::error_code Error;
  return !File.empty() && std::filesystem::is_regular_file(File, Error);
}

// Whether two regular files hold the same bytes.
bool SaveNamesSameBytes(const std::string& A, const std::string& B) {
  std::error_code Error;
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

// File as it was (NameIdOf) while Holds told that it holds what the save names it for, the same
// before and after the look; empty when it does not.
TNameId SaveNamesIdWhile(const std::string& File, const std::function<bool()>& Holds) {
  const TNameId Before = NameIdOf(File);
  if (Before.empty() || !Holds() || NameIdOf(File) != Before) return {};
  return Before;
}

// Both name one file, or two files of the same bytes (a copy made by an earlier save); Id: A as
// it was compared.
bool SaveNamesSamePicture(const std::string& A, const std::string& B, TNameId& Id) {
  if (!SaveNamesIsFile(A) || !SaveNamesIsFile(B)) return false;
  Id = SaveNamesIdWhile(A, [&] {
    std::error_code Error;
    return std::filesystem::equivalent(A, B, Error) || SaveNamesSameBytes(A, B);
  });
  return !Id.empty();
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

// Finds files as the readers' library does (TGLMaterialLibrary::FindTextureFile), reading each
// folder at most once for the names that differ in case only: a save looks up many pictures.
class TSaveNamesFinder {
 public:
  std::string Find(const std::string& Folders, const std::string& FileName) {
    if (Folders.empty() || FileName.empty()) return {};
    std::vector<std::string> Names{FileName};
    const std::string Slashed = SaveNamesSlashed(FileName);
    if (Slashed != FileName) Names.push_back(Slashed);
    const std::string Bare = Slashed.substr(Slashed.find_last_of('/') + 1);
    const bool Climbs = Slashed == ".." || Slashed.starts_with("../") ||
                        Slashed.find("/../") != std::string::npos || Slashed.ends_with("/..");
    const bool Absolute = Slashed.front() == '/' || (Slashed.size() >= 2 && Slashed[1] == ':');
    if (Bare.empty() || Bare == "." || Bare == "..") return {};
    if (Climbs || Absolute) Names = {Bare};
    TGLMaterialLibrary Library;
    Library.TexturePaths = Folders;
    std::vector<std::string> List = Library.TextureFolders();
    for (std::string& Folder : List) {
      std::replace(Folder.begin(), Folder.end(), '\\', '/');
      if (Folder.back() != '/') Folder += '/';
      for (const std::string& N : Names)
        if (SaveNamesIsFile(Folder + N)) return Folder + N;
    }
    for (const std::string& Folder : List) {
      const auto& Listing = ListingOf(Folder);
      const auto It = Listing.find(LowerAsciiText(Bare));
      if (It == Listing.end()) continue;
      std::string Found;
      for (const std::string& N : It->second)
        if (SaveNamesIsFile(Folder + N) && (Found.empty() || N < Found)) Found = N;
      if (!Found.empty()) return Folder + Found;
    }
    return {};
  }

 private:
  // The names of a folder by their ASCII lower case.
  const std::unordered_map<std::string, std::vector<std::string>>& ListingOf(
      const std::string& Folder) {
    const auto Known = FListings.find(Folder);
    if (Known != FListings.end()) return Known->second;
    auto& Listing = FListings[Folder];
    std::error_code Error;
    std::filesystem::directory_iterator It(std::filesystem::path(Folder), Error);
    for (; !Error && It != std::filesystem::directory_iterator(); It.increment(Error)) {
      const std::string Name = It->path().filename().string();
      Listing[LowerAsciiText(Name)].push_back(Name);
    }
    return Listing;
  }

  std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>>
      FListings;
};

bool SaveNamesTaken(const std::vector<std::string>& Taken, const std::string& Name) {
  for (const std::string& T : Taken)
    if (SameTextAscii(T, Name)) return true;
  return false;
}

// The first of the names Candidate(0), Candidate(1), ... that is free in Folder: no file on disk
// (a link that leads nowhere included) and not chosen by this save.
std::string SaveNamesFreeName(const std::filesystem::path& Folder,
                              const TSaveNameCandidates& Candidate,
                              const std::vector<std::string>& Taken) {
  for (int32_t n = 0;; ++n) {
    const std::string Name = Candidate(n);
    if (!SaveNamesTaken(Taken, Name) && !NameTakenOnDisk((Folder / Name).string())) return Name;
  }
}

// Whether File is one of the names Candidate(0), Candidate(1), ... (the first thousand).
bool SaveNamesIsCandidate(const TSaveNameCandidates& Candidate, const std::string& File) {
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

// Whether the picture that was read from or written to its file is still in that file: the file
// is the one it was then, or holds the same pixels.
bool SaveNamesStillHoldsPicture(const TGLTexture& Texture) {
  if (!SaveNamesIsFile(Texture.PictureFile)) return false;
  return (!Texture.PictureFileId.empty() &&
          TGLTexture::PictureFileIdOf(Texture.PictureFile) == Texture.PictureFileId) ||
         SaveNamesHoldsPicture(Texture.PictureFile, Texture.Image);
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

// How many pictures take their names in one step of the save (one note in the record, then the
// renames).
constexpr size_t PicturesAtOnce = 256;

// A new picture, written whole into the save's folder, waiting for its name.
struct TPlacing {
  std::string Material;
  // The name the model gave, for the report of shortened names.
  std::string Name;
  std::string File;
  std::string Full;
  TSaveNameCandidates Candidates;
  std::unique_ptr<TStagedFile> Picture;
};

// The picture, when it goes to another name than File (Full) beside the new file: what names it
// follows.
void SaveNamesMoved(TTextureSaveNames& Out, const std::string& Material, const std::string& Name,
                    const std::string& File, const std::string& Full, const std::string& NewFile,
                    const std::string& NewFull) {
  if (Out.Names.IndexOf(Material) >= 0) Out.Names.SetFilePath(Material, NewFile, NewFull);
  std::replace(Out.Named.begin(), Out.Named.end(), Full, NewFull);
  for (auto& [M, Path] : Out.PictureFiles)
    if (M == Material && Path == Full) Path = NewFull;
  for (TTextureSaveNames::TPicture& P : Out.Pictures)
    if (P.Full == Full) {
      P.File = NewFile;
      P.Full = NewFull;
    }
  const std::string Line = ShortNameReportLine(Name, File);
  if (const size_t At = Out.ShortNamesReport.find(Line); At != std::string::npos)
    Out.ShortNamesReport.replace(At, Line.size(), ShortNameReportLine(Name, NewFile));
}

// The pictures take their names, each only while no file has it (noted together in the record
// first, so that a save ended from here on leaves a record that knows them). A name another save
// or program took meanwhile is not replaced: the picture goes to the next free name, and what
// names it follows.
void PlacePictures(TTextureSaveNames& Out, std::vector<TPlacing>& Placing,
                   const std::filesystem::path& Folder) {
  while (!Placing.empty()) {
    const size_t Count = std::min(Placing.size(), PicturesAtOnce);
    std::vector<TModelSave::TPut> Puts;
    for (size_t i = 0; i < Count; ++i)
      Puts.push_back({Placing[i].Full, Placing[i].Picture.get(), nullptr, {}});
    std::vector<bool> Placed;
    try {
      Placed = Out.Save->PlaceNew(Puts);
    } catch (const EStreamError& E) {
      const TPlacing& P = Placing.front();
      throw EFileError("Error! The texture of the material '" + P.Material +
                       "' could not be written to '" + P.Full + "'. " + E.what());
    }
    std::vector<TPlacing> Again;
    for (size_t i = 0; i < Placing.size(); ++i) {
      TPlacing& P = Placing[i];
      if (i < Count && Placed[i]) {
        Out.Written.push_back(P.Full);
        continue;
      }
      if (i < Count) {
        const std::string File = SaveNamesFreeName(Folder, P.Candidates, Out.Taken);
        const std::string Full = (Folder / File).string();
        Out.Taken.push_back(File);
        SaveNamesMoved(Out, P.Material, P.Name, P.File, P.Full, File, Full);
        P.File = File;
        P.Full = Full;
      }
      Again.push_back(std::move(P));
    }
    Placing = std::move(Again);
  }
}

// The picture of Material from memory for the file Full, in the save's folder: the bytes it was
// read from while it holds them and Full keeps their file's extension, else its pixels encoded
// as Full's name says.
std::unique_ptr<TStagedFile> SaveNamesStagedPicture(TModelSave& Save, const TGLTexture& Texture,
                                                    const std::string& Material,
                                                    const std::string& Full) {
  try {
    const bool Read = Texture.HoldsFilePicture() && !Texture.PictureFileBytes.isEmpty() &&
                      SameTextAscii(std::filesystem::path(Texture.PictureFile).extension().string(),
                                    std::filesystem::path(Full).extension().string());
    const QByteArray Encoded = Read
                                   ? Texture.PictureFileBytes
                                   : EncodeTextureBitmap(Texture.Image, Full, SaveNamesJpegQuality);
    std::unique_ptr<TStagedFile> Staged = Save.Stage();
    Staged->Write(Encoded.constData(), Encoded.size());
    Staged->Finish();
    return Staged;
  } catch (const EStreamError& E) {
    throw EFileError("Error! The texture of the material '" + Material +
                     "' could not be written to '" + Full + "'. " + E.what());
  }
}

}  // namespace

std::string TSaveNameCandidates::operator()(int32_t n) const {
  if (Short) return ShortTextureFileName(Stem + Ext, n);
  const std::string Suffix = (n == 0 ? std::string() : "_" + std::to_string(n + 1)) + Ext;
  std::string Base = Stem;
  if (MaxLength > 0 && Base.size() + Suffix.size() > MaxLength) {
    size_t Keep = MaxLength > Suffix.size() ? MaxLength - Suffix.size() : 1;
    while (Keep > 1 && (static_cast<unsigned char>(Base[Keep]) & 0xC0) == 0x80) --Keep;
    Base.resize(Keep);
  }
  return Base + Suffix;
}

TTextureSaveNames TextureNamesForSave(const TTextureSaveRequest& Request) {
  TTextureSaveNames Out;
  if (Request.Names) Out.Names = *Request.Names;
  Out.Save = Request.Save;
  if (!Request.Library) return Out;
  const TGLMaterialLibrary& Library = *Request.Library;
  const std::filesystem::path NewFolder = SaveNamesFolderOf(Request.NewModelFile);
  const std::string OldFolders =
      Request.OldModelFile.empty()
          ? Library.TexturePaths
          : SaveNamesFolderOf(Request.OldModelFile).string() + ";" + Library.TexturePaths;
  const std::string ModelStem = std::filesystem::path(Request.NewModelFile).stem().string();
  // Without a save nothing is written beside the file: it carries its pictures.
  const bool Writes = !Request.PicturesEmbedded && Request.Save != nullptr;
  TSaveNamesFinder Finder;
  // A name the file can hold as it is.
  const auto Fits = [&Request](const std::string& Name) {
    return (!Request.BareNames || Name.find('/') == std::string::npos) &&
           (!Request.ShortNames || IsShortTextureFileName(Name)) &&
           (Request.MaxNameLength == 0 || Name.size() <= Request.MaxNameLength);
  };
  // Whether the save may give the file other bytes: it tries to, with the model file.
  const auto Own = [&Request](const std::string& Full) {
    return Request.Save && Request.Save->MayReplace(Full);
  };
  const auto Candidates = [&Request](const std::string& Stem, const std::string& Ext) {
    return TSaveNameCandidates{Stem, Ext, Request.ShortNames, Request.MaxNameLength};
  };
  std::vector<std::string> Done;
  // The names this save gives; no two materials of different pictures share one.
  std::vector<std::string>& Taken = Out.Taken;
  // The new pictures, written whole and waiting for their names.
  std::vector<TPlacing> Placing;
  // The files named as they are (decided before any new picture takes its place), and for each
  // the picture to write anew should it have changed since it was compared.
  std::vector<TModelSave::TAsIs> AsIs;
  std::vector<TTextureSaveNames::TPicture> AsIsPictures;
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
      if (!SaveNamesIsFile(Source)) Source = FullTexturePath(Finder.Find(OldFolders, Name));
      // The name the file stores (and, when it was no longer the one recorded, the report of
      // it); Path: the file the table keeps for it; Place: the file the saved model names by it.
      const auto Named = [&](const std::string& File, const std::string& Path,
                             const std::string& Place) {
        if (!Name.empty() && !Fits(Name) && File != Name)
          Out.ShortNamesReport += ShortNameReportLine(Name, File);
        Taken.push_back(File);
        Out.Names.SetFilePath(Material, File, Path);
        if (!Place.empty()) Out.Named.push_back(Place);
      };
      const auto CannotWrite = [&Material](const std::string& Full, const std::string& Why) {
        return EFileError("Error! The texture of the material '" + Material +
                          "' could not be written to '" + Full + "'. " + Why);
      };
      // The name a picture gets beside the new file: the first of Candidate's names that is
      // free (no file there, not given by this save), that holds Bytes already, or that the
      // model's own saves wrote; Prefer, a file of the model's own, is tried first. Without
      // Bytes (a file that carries its pictures) the name only. Bytes go into a free name
      // through the save's folder, taking the name only while it is free, and into a file of the
      // model's own with the model file, if it is still the model's then.
      const auto Put =
          [&](const TSaveNameCandidates& Candidate, const std::string* Bytes,
              const std::string& PermissionsOf, const std::string& Prefer,
              const std::function<EFileError(const std::string&, const std::string&)>& Fail) {
            enum class TUse { None, New, Same, Replace };
            TNameId SameId;
            const auto Use = [&](const std::string& File) {
              if (SaveNamesTaken(Taken, File)) return TUse::None;
              const std::string Full = (NewFolder / File).string();
              if (!NameTakenOnDisk(Full)) return TUse::New;
              // A link, a folder or anything but a regular file is another's: passed over.
              std::error_code Error;
              if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(Full, Error)))
                return TUse::None;
              if (Bytes) {
                SameId = SaveNamesIdWhile(Full, [&] { return SaveNamesHoldsBytes(Full, *Bytes); });
                if (!SameId.empty()) return TUse::Same;
              }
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
            if (!Bytes) return std::make_pair(File, Full);
            Out.Pictures.push_back({Material, Name, File, Full, Candidate});
            if (How == TUse::Same) {
              AsIs.push_back({Full, SameId});
              AsIsPictures.push_back(Out.Pictures.back());
              return std::make_pair(File, Full);
            }
            try {
              // A link at the name is replaced, never written through.
              std::unique_ptr<TStagedFile> Picture = Request.Save->Stage(PermissionsOf);
              Picture->Write(Bytes->data(), static_cast<int64_t>(Bytes->size()));
              Picture->Finish();
              if (How == TUse::Replace) {
                Request.Save->ReplaceWithModel(Full, std::move(Picture));
              } else {
                // Takes its name with the other new pictures.
                Placing.push_back({Material, Name, File, Full, Candidate, std::move(Picture)});
              }
            } catch (const EStreamError& E) {
              throw Fail(Full, E.what());
            }
            return std::make_pair(File, Full);
          };
      // The picture from memory under one of Candidate's names.
      const auto WriteNew = [&](const TSaveNameCandidates& Candidate, const std::string& Prefer) {
        std::string Bytes;
        if (Writes) {
          try {
            const QByteArray Encoded =
                EncodeTextureBitmap(M->Texture.Image, Candidate(0), SaveNamesJpegQuality);
            Bytes.assign(Encoded.constData(), static_cast<size_t>(Encoded.size()));
          } catch (const EStreamError& E) {
            throw CannotWrite((NewFolder / Candidate(0)).string(), E.what());
          }
        }
        const auto [File, Full] =
            Put(Candidate, Writes ? &Bytes : nullptr, std::string(), Prefer, CannotWrite);
        if (!Writes) {
          Named(File, std::string(), std::string());
          return;
        }
        Out.PictureFiles.emplace_back(Material, Full);
        Named(File, Full, Full);
      };
      // A picture of the model's own: a PNG file named after the model and the material; the
      // one its last save wrote for it comes first.
      const auto WriteOwn = [&] {
        WriteNew(Candidates(SafeTextureFileName(ModelStem + "_" + Material), ".png"),
                 M->Texture.PictureFile);
      };
      // The candidates of a picture written under the name the model gives it.
      const auto UnderName = [&](const std::string& Given) -> std::optional<TSaveNameCandidates> {
        const std::string Slashed = SaveNamesSlashed(Given);
        const std::filesystem::path Bare(Slashed.substr(Slashed.find_last_of('/') + 1));
        if (Bare.stem().empty() || Bare == "." || Bare == "..") return std::nullopt;
        const std::string Ext = TextureFileFormatOf(Bare.string()) != TTextureFileFormat::Unknown
                                    ? Bare.extension().string()
                                    : std::string(".png");
        return Candidates(SafeTextureFileName(Bare.stem().string()), Ext);
      };
      // A picture whose file has gone, or no longer holds it, under the name the model gives it.
      const auto WriteUnderName = [&] {
        const std::optional<TSaveNameCandidates> Under = UnderName(Name);
        if (!Under) return WriteOwn();
        WriteNew(*Under, std::string());
      };

      // The bytes the picture was read from, under the name of the file it was read from.
      const auto WriteReadBytes = [&] {
        const std::filesystem::path Read(M->Texture.PictureFile);
        const TSaveNameCandidates Candidate =
            Candidates(Read.stem().string(), Read.extension().string());
        const std::string Bytes(M->Texture.PictureFileBytes.constData(),
                                static_cast<size_t>(M->Texture.PictureFileBytes.size()));
        const auto [File, Full] = Put(Candidate, &Bytes, std::string(), std::string(), CannotWrite);
        Out.PictureFiles.emplace_back(Material, Full);
        Named(File, Full, Full);
      };

      // Whether the pixels are those of the file Source.
      bool FilePixels = false;
      const TGLTexture* Texture = M ? &M->Texture : nullptr;
      if (Texture && Texture->Enabled() && Texture->HasImage() && !Texture->ShowsPlaceholder()) {
        if (Texture->HoldsFilePicture()) {
          if (SaveNamesStillHoldsPicture(*Texture)) {
            Source = Texture->PictureFile;
          } else if (Writes && !Texture->PictureFileBytes.isEmpty()) {
            // The file no longer holds the picture (another save or program replaced it): the
            // very bytes it was read from, beside the new file under a free name.
            WriteReadBytes();
            continue;
          } else if (!SaveNamesHoldsPicture(Source, Texture->Image)) {
            // A file that carries its pictures keeps the name for it.
            if (Writes) {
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
      // The file the picture is named by (Place: the file the saved model finds by that name,
      // which is named as it is while it is still the file looked at, Id).
      const auto NamedFile = [&](const std::string& File, const std::string& Path,
                                 const std::string& Place, const TNameId& Id) {
        Named(File, Path, Place);
        if (FilePixels) Out.PictureFiles.emplace_back(Material, Path);
        // A copy or a picture written by the save was decided as it was put.
        if (!Writes || Id.empty() || M == nullptr || !M->Texture.HasImage()) return;
        AsIs.push_back({Place, Id});
        // Should it change meanwhile: its pixels beside the new file, under its name there.
        const std::string Bare = std::filesystem::path(SaveNamesSlashed(File)).filename().string();
        const std::optional<TSaveNameCandidates> Under = UnderName(Bare);
        AsIsPictures.push_back(
            {Material, Name, File, Place,
             Under ? *Under : Candidates(SafeTextureFileName(ModelStem + "_" + Material), ".png")});
      };

      if (Source.empty()) {
        // A name without its file (the model shows the placeholder, or the file carries the
        // picture itself) stays, in a form the file holds.
        if (!Name.empty() && !Fits(Name)) {
          const std::filesystem::path Bare = std::filesystem::path(SaveNamesSlashed(Name));
          Named(SaveNamesFreeName(NewFolder,
                                  Request.ShortNames
                                      ? TSaveNameCandidates{Name, "", true, 0}
                                      : Candidates(Bare.stem().string(), Bare.extension().string()),
                                  Taken),
                std::string(), std::string());
        }
        continue;
      }

      // The stored name still finds this picture from the new file's folder (or from the
      // texture folders, when the new folder holds no file of that name): it names that file.
      const std::string Slashed = SaveNamesSlashed(Name);
      if (!Slashed.empty() && Fits(Slashed)) {
        const std::string InNewFolder = Finder.Find(NewFolder.string(), Slashed);
        const std::string Found =
            InNewFolder.empty() ? Finder.Find(Library.TexturePaths, Slashed) : InNewFolder;
        TNameId Id;
        if (SaveNamesSamePicture(Found, Source, Id)) {
          NamedFile(Slashed, Source, Found, Id);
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
        const std::string Place = (NewFolder / Relative).string();
        const TNameId Id = SaveNamesIdWhile(Place, [&] {
          return !FilePixels || SaveNamesStillHoldsPicture(M->Texture) ||
                 SaveNamesHoldsPicture(Place, M->Texture.Image);
        });
        if (!Id.empty() || !Writes) {
          NamedFile(Relative, Source, Place, Id);
          continue;
        }
        // Changed while it was looked at: its pixels are written beside the new file instead.
        WriteUnderName();
        continue;
      }
      // A file that carries its pictures names the file elsewhere as the model does.
      if (Request.PicturesEmbedded && !Name.empty() && Fits(Name)) {
        Named(Name, std::string(), std::string());
        continue;
      }
      // Elsewhere, or under a name the file cannot hold: a copy beside the new file, made
      // through the save's folder, so that a full disk or a kill leaves no cut picture.
      const auto CannotCopy = [&](const std::string& Full, const std::string& Why) {
        return EFileError("Error! The texture file '" + Source + "' of the material '" + Material +
                          "' could not be copied to '" + Full + "'. " + Why);
      };
      const std::filesystem::path SourcePath(Source);
      const TSaveNameCandidates Candidate =
          Candidates(SourcePath.stem().string(), SourcePath.extension().string());
      std::string Bytes;
      if (Writes) {
        try {
          const std::vector<uint8_t> Read = ReadFileBytes(Source);
          Bytes.assign(Read.begin(), Read.end());
        } catch (const EStreamError& E) {
          throw CannotCopy((NewFolder / Candidate(0)).string(), E.what());
        }
      }
      const auto [File, Full] = Put(Candidate, Writes ? &Bytes : nullptr, Source, {}, CannotCopy);
      const std::string Copy = Writes ? Full : std::string();
      NamedFile(File, Copy, Copy, {});
    }
    if (Writes) {
      // Should one of them change before the model file takes its place, its pixels are
      // written anew under a free name.
      for (const TTextureSaveNames::TPicture& P : AsIsPictures)
        if (std::none_of(Out.Pictures.begin(), Out.Pictures.end(),
                         [&P](const TTextureSaveNames::TPicture& Q) { return Q.Full == P.Full; }))
          Out.Pictures.push_back(P);
      // The files named as they are, first: each while it is still the file compared.
      const std::vector<bool> Kept = Request.Save->NameAsIs(AsIs);
      for (size_t i = 0; i < AsIs.size(); ++i) {
        if (Kept[i]) continue;
        // Changed since it was compared: the picture from memory under a free name.
        const TTextureSaveNames::TPicture& P = AsIsPictures[i];
        const TGLLibMaterial* M = Library.LibMaterialByName(P.Material);
        if (M == nullptr || !M->Texture.HasImage()) continue;
        const std::string File = SaveNamesFreeName(NewFolder, P.Candidates, Taken);
        const std::string Full = (NewFolder / File).string();
        Taken.push_back(File);
        std::unique_ptr<TStagedFile> Picture =
            SaveNamesStagedPicture(*Request.Save, M->Texture, P.Material, Full);
        SaveNamesMoved(Out, P.Material, P.Name, P.File, P.Full, File, Full);
        bool Listed = false;
        for (const auto& [Material, Path] : Out.PictureFiles) Listed |= Path == Full;
        if (!Listed) Out.PictureFiles.emplace_back(P.Material, Full);
        Placing.push_back({P.Material, P.Name, File, Full, P.Candidates, std::move(Picture)});
      }
      PlacePictures(Out, Placing, NewFolder);
      // From here on the model file may come to name them, also when this save ends before it
      // is complete.
      Request.Save->Naming(Out.Named);
    }
  } catch (...) {
    RemoveWrittenPictures(Out);
    throw;
  }
  return Out;
}

bool RenameChangedPictures(TTextureSaveNames& Saved, const TGLMaterialLibrary& Library,
                           const std::vector<std::string>& Changed) {
  if (!Saved.Save || Changed.empty()) return false;
  std::vector<TPlacing> Placing;
  const std::filesystem::path Folder(Saved.Save->Folder());
  for (const std::string& Key : Changed) {
    const auto It = std::find_if(
        Saved.Pictures.begin(), Saved.Pictures.end(),
        [&Key](const TTextureSaveNames::TPicture& P) { return WrittenFileKey(P.Full) == Key; });
    if (It == Saved.Pictures.end()) continue;
    const TTextureSaveNames::TPicture P = *It;
    // The bytes the save meant to replace the file with, or the pixels written anew.
    std::unique_ptr<TStagedFile> Picture = Saved.Save->TakeReplacement(P.Full);
    const std::string File = SaveNamesFreeName(Folder, P.Candidates, Saved.Taken);
    const std::string Full = (Folder / File).string();
    if (!Picture) {
      const TGLLibMaterial* M = Library.LibMaterialByName(P.Material);
      if (M == nullptr || !M->Texture.HasImage()) continue;
      Picture = SaveNamesStagedPicture(*Saved.Save, M->Texture, P.Material, Full);
    }
    Saved.Taken.push_back(File);
    SaveNamesMoved(Saved, P.Material, P.Name, P.File, P.Full, File, Full);
    bool Listed = false;
    for (const auto& [Material, Path] : Saved.PictureFiles) Listed |= Path == Full;
    if (!Listed) Saved.PictureFiles.emplace_back(P.Material, Full);
    Placing.push_back({P.Material, P.Name, File, Full, P.Candidates, std::move(Picture)});
  }
  if (Placing.empty()) return false;
  PlacePictures(Saved, Placing, Folder);
  Saved.Save->Naming(Saved.Named);
  return true;
}

void NoteSavedPictures(const TTextureSaveNames& Saved, TGLMaterialLibrary& Library) {
  for (const auto& [Material, File] : Saved.PictureFiles)
    if (TGLLibMaterial* M = Library.LibMaterialByName(Material)) M->Texture.SetPictureFile(File);
}

void RemoveWrittenPictures(TTextureSaveNames& Saved) {
  if (Saved.Save) Saved.Save->RemoveOwn(Saved.Written);
  Saved.Written.clear();
}
