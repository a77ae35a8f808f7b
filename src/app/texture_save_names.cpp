#include "app/texture_save_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "common/model_save.h"
#include "engine/ascii_text.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/picture_files.h"
#include "texture/texture_files.h"

namespace {

bool SaveNamesIsFile(const std::filesystem::path& File) {
  std::error_code Error;
  return !File.empty() && std::filesystem::is_regular_file(File, Error);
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

// The path of File from Folder ("/" between the folders), when File is in or below it; empty
// otherwise.
std::string SaveNamesBelow(const std::string& File, const std::filesystem::path& Folder) {
  std::error_code Error;
  const std::filesystem::path Canonical = std::filesystem::weakly_canonical(File, Error);
  const std::string Relative =
      (Error ? std::filesystem::path(File) : Canonical).lexically_relative(Folder).generic_string();
  return SaveNamesStaysInFolder(Relative) ? Relative : std::string();
}

// What is at the name as the save sees it, without following a link; Size -1 when nothing is.
TFileStamp SaveNamesLook(const std::string& File) {
  struct stat St {};
  if (File.empty() || ::lstat(File.c_str(), &St) != 0) return {};
  return StampOfStat(St);
}

// The look at File while Holds tells that it holds what the save names it for, the same before
// and after it: the state an act checks. nullopt when it does not hold it, or changed meanwhile.
template <class F>
std::optional<TFileStamp> SaveNamesSeenWhile(const std::string& File, F&& Holds) {
  const TFileStamp Before = SaveNamesLook(File);
  if (Before.Size < 0 || !Holds() || !(SaveNamesLook(File) == Before)) return std::nullopt;
  return Before;
}

// Whether the file holds exactly these bytes (a regular file, never waited on).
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

// Whether two regular files hold the same bytes.
bool SaveNamesSameBytes(const std::string& A, const std::string& B) {
  std::error_code Error;
  if (!SaveNamesIsFile(A) || !SaveNamesIsFile(B) ||
      std::filesystem::file_size(A, Error) != std::filesystem::file_size(B, Error) || Error)
    return false;
  try {
    const std::vector<uint8_t> Bytes = ReadFileBytes(B);
    return SaveNamesHoldsBytes(
        A, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
  } catch (const EStreamError&) {
    return false;
  }
}

// Whether the picture file holds these pixels.
bool SaveNamesHoldsPixels(const std::string& File, const QImage& Picture) {
  if (!SaveNamesIsFile(File)) return false;
  try {
    return SamePicture(LoadTexturePicture(File), Picture);
  } catch (const EStreamError&) {
    return false;
  }
}

// Whether File holds the picture the texture was read from or last written to: it is that very
// file unchanged since, or holds the same bytes (or, with no hash known, the same pixels).
bool SaveNamesHoldsPicture(const std::string& File, const TGLTexture& Texture) {
  if (!SaveNamesIsFile(File)) return false;
  // The very file, unchanged: its change time too, since bytes of the same size written with the
  // modification time put back move only that. When only the change time moved (a chmod, a
  // link, or such a write), the bytes tell.
  if (!Texture.PictureFileId.empty() && TGLTexture::PictureFileIdOf(File) == Texture.PictureFileId)
    return true;
  if (Texture.PictureFileHash != 0) {
    try {
      const std::vector<uint8_t> Bytes = ReadFileBytes(File);
      return PictureBytesHash(Bytes.data(), Bytes.size()) == Texture.PictureFileHash;
    } catch (const EStreamError&) {
      return false;
    }
  }
  return SaveNamesHoldsPixels(File, Texture.Image);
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

// A picture the user lost the file of is written at the best quality a JPEG name allows.
constexpr int32_t SaveNamesJpegQuality = 100;

// How many pictures take their names in one step of the save (one note in the record, then the
// renames).
constexpr size_t PicturesAtOnce = 256;

// Where new bytes of a picture go: the first of its candidates (Prefer first, when it is one of
// them and a file of the model's own) that no file has and this save gave no picture, that holds
// the bytes already (when Bytes are given: it is named as it is), or that is a file of the
// model's own (the bytes replace it with the model file). A link, a folder or anything but a
// regular file is another's: passed over.
struct TNameChoice {
  enum class THow { New, Same, Replace };
  std::string File;
  THow How = THow::New;
  // What the save saw of the file (Same, Replace): what the act checks.
  TFileStamp Seen;
};
TNameChoice SaveNamesChoose(const std::filesystem::path& Folder,
                            const TSaveNameCandidates& Candidates,
                            const std::vector<std::string>& Taken, TModelSave& Save,
                            const std::string* Bytes, const std::string& Prefer) {
  const auto Use = [&](const std::string& File) -> std::optional<TNameChoice> {
    if (SaveNamesTaken(Taken, File)) return std::nullopt;
    const std::string Full = (Folder / File).string();
    if (!NameTakenOnDisk(Full)) return TNameChoice{File, TNameChoice::THow::New, {}};
    std::error_code Error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(Full, Error)))
      return std::nullopt;
    if (Bytes)
      if (const std::optional<TFileStamp> Seen =
              SaveNamesSeenWhile(Full, [&] { return SaveNamesHoldsBytes(Full, *Bytes); }))
        return TNameChoice{File, TNameChoice::THow::Same, *Seen};
    if (const std::optional<TFileStamp> Seen = Save.OwnFile(Full))
      return TNameChoice{File, TNameChoice::THow::Replace, *Seen};
    return std::nullopt;
  };
  std::error_code Error;
  const std::filesystem::path PreferPath(Prefer);
  if (!Prefer.empty() && std::filesystem::equivalent(PreferPath.parent_path(), Folder, Error) &&
      SaveNamesIsCandidate(Candidates, PreferPath.filename().string()) && Save.OwnFile(Prefer))
    if (std::optional<TNameChoice> Chosen = Use(PreferPath.filename().string())) return *Chosen;
  for (int32_t n = 0;; ++n)
    if (std::optional<TNameChoice> Chosen = Use(Candidates(n))) return *Chosen;
}

// What one material's picture becomes in the saved file, decided from one look at the files.
struct TPicturePlan {
  enum class TAct {
    // A name without a file it names (the model shows the placeholder, or the file carries the
    // picture itself): File when given, a free one of Candidates when FreeName, else the table's
    // as it is.
    Keep,
    // The saved file names an existing file: Place, found by the name File. Seen: what the save
    // saw of it while it held the picture shown, which the act checks (none: nothing to check).
    Name,
    // New bytes (the pixels encoded, or a copy of the file CopyOf) under one of Candidates:
    // File, as How says.
    Write,
    // The picture another material's Write puts into the file Path (named File): named by it.
    Share,
  };
  TAct Act = TAct::Keep;
  std::string Material;
  // The name the model gave, for the report of shortened names.
  std::string Given;
  std::string File;
  // Name: the file the table keeps for the picture, and the file the saved model finds; Write
  // and Share: the file written.
  std::string Path;
  std::string Place;
  std::optional<TFileStamp> Seen;
  // The picture's pixels are those of the file the model names (the table follows it).
  bool FilePixels = false;
  // The file the picture was read from, which no longer holds it (Write: the picture shown goes
  // to another name).
  std::string Changed;
  bool FreeName = false;
  // Write: the names tried, a file of the model's own tried first, and a file to copy (with its
  // permissions); Name: the names the pixels take should the file change before the act.
  TSaveNameCandidates Candidates;
  std::string Prefer;
  std::string CopyOf;
  // Write: where the bytes go (Seen: what the save saw of a file named as it is or replaced),
  // the bytes, written whole into the save's folder unless the file holds them already, and
  // their hash; Share: the hash.
  TNameChoice::THow How = TNameChoice::THow::New;
  std::unique_ptr<TStagedFile> Staged;
  uint64_t Hash = 0;
};

// A new picture, written whole into the save's folder, waiting for its name.
struct TPlacing {
  TTextureSaveNames::TPicture Picture;
  std::unique_ptr<TStagedFile> Bytes;
  uint64_t Hash = 0;
};

// The picture, when it goes to another name than File (Full) beside the new file: what names it
// follows, for every material that shares that file.
void SaveNamesMoved(TTextureSaveNames& Out, TTextureSaveNames::TPicture& P,
                    const std::string& NewFile, const std::string& NewFull) {
  const std::string OldFull = P.Full;
  std::vector<std::string> Materials{P.Material};
  for (TTextureSaveNames::TPicture& Q : Out.Pictures)
    if (Q.Full == OldFull) {
      if (std::find(Materials.begin(), Materials.end(), Q.Material) == Materials.end())
        Materials.push_back(Q.Material);
      Q.File = NewFile;
      Q.Full = NewFull;
    }
  for (const std::string& Material : Materials)
    if (Out.Names.IndexOf(Material) >= 0) Out.Names.SetFilePath(Material, NewFile, NewFull);
  std::replace(Out.Named.begin(), Out.Named.end(), OldFull, NewFull);
  bool Listed = false;
  for (TTextureSaveNames::TPictureFile& F : Out.PictureFiles)
    if (std::find(Materials.begin(), Materials.end(), F.Material) != Materials.end() &&
        (F.File == OldFull || F.File == NewFull)) {
      F.File = NewFull;
      Listed = Listed || F.Material == P.Material;
    }
  if (!Listed) Out.PictureFiles.push_back({P.Material, NewFull, 0});
  const std::string Line = ShortNameReportLine(P.Name, P.File);
  if (const size_t At = Out.ShortNamesReport.find(Line); At != std::string::npos)
    Out.ShortNamesReport.replace(At, Line.size(), ShortNameReportLine(P.Name, NewFile));
  P.File = NewFile;
  P.Full = NewFull;
}

void SaveNamesNoteHash(TTextureSaveNames& Out, const std::string& Full, uint64_t Hash) {
  for (TTextureSaveNames::TPictureFile& F : Out.PictureFiles)
    if (F.File == Full) F.Hash = Hash;
}

// The pictures take their names, each only while no file has it (noted together in the record
// first, so that a save ended from here on leaves a record that knows them). A name another save
// or program took meanwhile is not replaced: the picture goes to the next free name, and what
// names it follows.
void PlacePictures(TTextureSaveNames& Out, std::vector<TPlacing>& Placing) {
  const std::filesystem::path Folder(Out.Save->Folder());
  while (!Placing.empty()) {
    const size_t Count = std::min(Placing.size(), PicturesAtOnce);
    std::vector<TModelSave::TNew> Puts;
    for (size_t i = 0; i < Count; ++i) Puts.push_back({Placing[i].Picture.Full, Placing[i].Bytes.get()});
    // What ends the step (a file that cannot take its name, another save holding the folder)
    // names what it was about itself.
    const std::vector<bool> Placed = Out.Save->PlaceNew(Puts);
    std::vector<TPlacing> Again;
    for (size_t i = 0; i < Placing.size(); ++i) {
      TPlacing& P = Placing[i];
      if (i < Count && Placed[i]) {
        Out.Written.push_back(P.Picture.Full);
        SaveNamesNoteHash(Out, P.Picture.Full, P.Hash);
        continue;
      }
      if (i < Count) {
        const std::string File = SaveNamesFreeName(Folder, P.Picture.Candidates, Out.Taken);
        Out.Taken.push_back(File);
        SaveNamesMoved(Out, P.Picture, File, (Folder / File).string());
      }
      Again.push_back(std::move(P));
    }
    Placing = std::move(Again);
  }
}

// Encoded bytes of a picture for the file Full (its name tells the format).
std::string SaveNamesEncoded(const QImage& Image, const std::string& Full,
                             const std::string& Material) {
  try {
    const QByteArray Encoded = EncodeTextureBitmap(Image, Full, SaveNamesJpegQuality);
    return std::string(Encoded.constData(), static_cast<size_t>(Encoded.size()));
  } catch (const EStreamError& E) {
    throw EFileError("Error! The texture of the material '" + Material +
                     "' could not be written to '" + Full + "'. " + E.what());
  }
}

std::unique_ptr<TStagedFile> SaveNamesStaged(TModelSave& Save, const std::string& Bytes,
                                             const std::string& PermissionsOf,
                                             const std::string& Material, const std::string& Full) {
  try {
    std::unique_ptr<TStagedFile> Staged = Save.Stage(Full, PermissionsOf);
    Staged->Write(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Staged->Finish();
    return Staged;
  } catch (const EStreamError& E) {
    throw EFileError("Error! The texture of the material '" + Material +
                     "' could not be written to '" + Full + "'. " + E.what());
  }
}

// Decides what each picture becomes, from one look at the files (TPicturePlan).
class TPicturePlanner {
 public:
  TPicturePlanner(const TTextureSaveRequest& Request, const TMatFileNames& Names)
      : FRequest(Request),
        FLibrary(*Request.Library),
        FNames(Names),
        FNewFolder(SaveNamesFolderOf(Request.NewModelFile)),
        FOldFolders(Request.OldModelFile.empty()
                        ? FLibrary.TexturePaths
                        : SaveNamesFolderOf(Request.OldModelFile).string() + ";" +
                              FLibrary.TexturePaths),
        FModelStem(std::filesystem::path(Request.NewModelFile).stem().string()),
        FWrites(!Request.PicturesEmbedded && Request.Save != nullptr) {}

  const std::filesystem::path& NewFolder() const { return FNewFolder; }
  bool Writes() const { return FWrites; }

  // A name the file can hold as it is.
  bool Fits(const std::string& Name) const {
    return (!FRequest.BareNames || Name.find('/') == std::string::npos) &&
           (!FRequest.ShortNames || IsShortTextureFileName(Name)) &&
           (FRequest.MaxNameLength == 0 || Name.size() <= FRequest.MaxNameLength);
  }
  TSaveNameCandidates Candidates(const std::string& Stem, const std::string& Ext) const {
    return {Stem, Ext, FRequest.ShortNames, FRequest.MaxNameLength};
  }
  // A picture of the model's own: a PNG file named after the model and the material.
  TSaveNameCandidates OwnCandidates(const std::string& Material) const {
    return Candidates(SafeTextureFileName(FModelStem + "_" + Material), ".png");
  }
  // The candidates of a picture written under the name Given (the model's own without one).
  TSaveNameCandidates UnderName(const std::string& Given, const std::string& Material) const {
    const std::string Slashed = SaveNamesSlashed(Given);
    const std::filesystem::path Bare(Slashed.substr(Slashed.find_last_of('/') + 1));
    if (Bare.stem().empty() || Bare == "." || Bare == "..") return OwnCandidates(Material);
    const std::string Ext = TextureFileFormatOf(Bare.string()) != TTextureFileFormat::Unknown
                                ? Bare.extension().string()
                                : std::string(".png");
    return Candidates(SafeTextureFileName(Bare.stem().string()), Ext);
  }

  // The plan of the material's picture, with the name it takes and, for new bytes, the bytes.
  TPicturePlan Plan(const std::string& Material) {
    TPicturePlan P = Decide(Material);
    if (P.Act == TPicturePlan::TAct::Keep && P.File.empty() && P.FreeName)
      P.File = SaveNamesFreeName(FNewFolder, P.Candidates, FTaken);
    if (P.Act == TPicturePlan::TAct::Write) WhereBytesGo(P);
    if (!P.File.empty()) FTaken.push_back(P.File);
    return P;
  }
  // The names this save gives in the new file's folder, so far.
  const std::vector<std::string>& Taken() const { return FTaken; }

 private:
  // What the material's picture becomes (Keep, Name or Write), from one look at the files.
  TPicturePlan Decide(const std::string& Material) {
    TPicturePlan P;
    P.Material = Material;
    const TGLLibMaterial* M = FLibrary.LibMaterialByName(Material);
    const int32_t Index = FNames.IndexOf(Material);
    P.Given = Index >= 0 ? FNames.Items[static_cast<size_t>(Index)].FileName : std::string();
    std::string Source = Index >= 0 ? FNames.Items[static_cast<size_t>(Index)].Path : std::string();
    if (!SaveNamesIsFile(Source)) Source = FullTexturePath(FFinder.Find(FOldFolders, P.Given));
    const auto Write = [&](TSaveNameCandidates Candidates, std::string Prefer = {}) {
      P.Act = TPicturePlan::TAct::Write;
      P.Candidates = std::move(Candidates);
      P.Prefer = std::move(Prefer);
      return std::move(P);
    };

    const TGLTexture* Texture = M ? &M->Texture : nullptr;
    const bool Shown = Texture && Texture->Enabled() && Texture->HasImage() &&
                       !Texture->ShowsPlaceholder();
    if (Shown) {
      if (Texture->HoldsFilePicture()) {
        if (SaveNamesHoldsPicture(Texture->PictureFile, *Texture)) {
          Source = Texture->PictureFile;
          P.FilePixels = true;
        } else if (FWrites) {
          // The file no longer holds the picture (another save or program replaced it): the
          // picture shown, under a free name after the file it was read from.
          const std::filesystem::path Read(Texture->PictureFile);
          P.Changed = Texture->PictureFile;
          return Write(Candidates(Read.stem().string(), Read.extension().string()));
        } else if (!SaveNamesHoldsPixels(Source, Texture->Image)) {
          // A file that carries its pictures keeps the name for it.
          Source.clear();
        } else {
          P.FilePixels = true;
        }
      } else if (!Texture->PictureFile.empty() || Texture->PlaceholderKey != 0) {
        // Changed since it was read or saved (a placeholder painted on included); the file its
        // last save wrote for it comes first.
        return Write(OwnCandidates(Material), Texture->PictureFile);
      } else if (Source.empty() && (P.Given.empty() || !FRequest.PicturesEmbedded)) {
        // Pixels of no file (a file that carries its pictures keeps a name they have).
        return Write(UnderName(P.Given, Material));
      }
    }
    // A name without its file (the model shows the placeholder, or the file carries the picture
    // itself) stays as the table holds it, in a form the file holds.
    if (Source.empty()) {
      P.Act = TPicturePlan::TAct::Keep;
      if (!P.Given.empty() && !Fits(P.Given)) {
        const std::filesystem::path Bare = std::filesystem::path(SaveNamesSlashed(P.Given));
        P.Candidates = FRequest.ShortNames
                           ? TSaveNameCandidates{P.Given, "", true, 0}
                           : Candidates(Bare.stem().string(), Bare.extension().string());
        P.FreeName = true;
      }
      return P;
    }
    // What the saved model finds by a name must hold the picture shown, seen so in one look.
    const bool Check = FWrites && Texture && Texture->HasImage();
    const auto SeenHolding = [&](const std::string& Place) {
      return SaveNamesSeenWhile(Place, [&] {
        if (P.FilePixels) return SaveNamesHoldsPicture(Place, *Texture);
        std::error_code Error;
        return std::filesystem::equivalent(Place, Source, Error) ||
               SaveNamesSameBytes(Place, Source);
      });
    };
    const auto Name = [&](const std::string& File, const std::string& Place,
                          std::optional<TFileStamp> Seen) {
      P.Act = TPicturePlan::TAct::Name;
      P.File = File;
      P.Path = Source;
      P.Place = Place;
      if (Check) P.Seen = Seen;
      // Should it change before the act: its pixels beside the new file, under its name there.
      P.Candidates = UnderName(std::filesystem::path(File).filename().string(), Material);
      return std::move(P);
    };

    // The stored name still finds this picture from the new file's folder (or from the texture
    // folders, when the new folder holds no file of that name): the saved file names it, by the
    // spelling the file has on disk.
    const std::string Slashed = SaveNamesSlashed(P.Given);
    if (!Slashed.empty() && Fits(Slashed)) {
      const std::string InNewFolder = FFinder.Find(FNewFolder.string(), Slashed);
      const std::string Found =
          InNewFolder.empty() ? FFinder.Find(FLibrary.TexturePaths, Slashed) : InNewFolder;
      if (!Found.empty())
        if (const std::optional<TFileStamp> Seen = SeenHolding(Found)) {
          const std::string Spelled = InNewFolder.empty() ? std::string()
                                                          : SaveNamesBelow(Found, FNewFolder);
          return Name(!Spelled.empty() && Fits(Spelled) ? Spelled : Slashed, Found, Seen);
        }
    }
    // In or below the new folder: its path from there.
    if (const std::string Relative = SaveNamesBelow(Source, FNewFolder);
        !Relative.empty() && Fits(Relative)) {
      const std::string Place = (FNewFolder / Relative).string();
      const std::optional<TFileStamp> Seen = SeenHolding(Place);
      if (Seen || !Check) return Name(Relative, Place, Seen);
      // Changed while it was looked at: its pixels are written beside the new file instead.
      return Write(UnderName(P.Given, Material));
    }
    // A file that carries its pictures names the file elsewhere as the model does.
    if (FRequest.PicturesEmbedded && !P.Given.empty() && Fits(P.Given)) {
      P.Act = TPicturePlan::TAct::Keep;
      P.File = P.Given;
      return P;
    }
    // Elsewhere, or under a name the file cannot hold: a copy beside the new file.
    const std::filesystem::path SourcePath(Source);
    P.CopyOf = Source;
    P.Path = Source;
    return Write(Candidates(SourcePath.stem().string(), SourcePath.extension().string()));
  }

  const TTextureSaveRequest& FRequest;
  const TGLMaterialLibrary& FLibrary;
  const TMatFileNames& FNames;
  std::filesystem::path FNewFolder;
  std::string FOldFolders;
  std::string FModelStem;
  // A Write: the bytes, made once for each picture, and the name they take (one of the
  // candidates, as SaveNamesChoose finds it). A file that carries its pictures takes the name
  // only, free beside it; a picture another material's Write writes already is shared.
  void WhereBytesGo(TPicturePlan& P) {
    if (!FWrites) {
      P.Act = TPicturePlan::TAct::Keep;
      P.File = SaveNamesFreeName(FNewFolder, P.Candidates, FTaken);
      return;
    }
    const bool Copy = !P.CopyOf.empty();
    const TGLLibMaterial* M = FLibrary.LibMaterialByName(P.Material);
    const std::string Same =
        Copy ? "file " + P.CopyOf
             : "pixels " + std::to_string(M ? M->Texture.Image.cacheKey() : 0) + P.Candidates.Ext;
    if (const auto Earlier = FWritten.find(Same); Earlier != FWritten.end()) {
      P.Act = TPicturePlan::TAct::Share;
      P.File = Earlier->second.File;
      P.Path = Earlier->second.Path;
      P.Hash = Earlier->second.Hash;
      return;
    }
    std::string Bytes;
    const std::string First = (FNewFolder / P.Candidates(0)).string();
    if (Copy) {
      try {
        const std::vector<uint8_t> Read = ReadFileBytes(P.CopyOf);
        Bytes.assign(Read.begin(), Read.end());
      } catch (const EStreamError& E) {
        throw EFileError("Error! The texture file '" + P.CopyOf + "' of the material '" +
                         P.Material + "' could not be copied to '" + First + "'. " + E.what());
      }
    } else {
      Bytes = SaveNamesEncoded(M->Texture.Image, First, P.Material);
    }
    P.Hash = PictureBytesHash(Bytes.data(), Bytes.size());
    const TNameChoice Choice =
        SaveNamesChoose(FNewFolder, P.Candidates, FTaken, *FRequest.Save, &Bytes, P.Prefer);
    P.File = Choice.File;
    P.Path = (FNewFolder / P.File).string();
    P.How = Choice.How;
    if (P.How != TNameChoice::THow::New) P.Seen = Choice.Seen;
    if (P.How != TNameChoice::THow::Same)
      P.Staged = SaveNamesStaged(*FRequest.Save, Bytes, Copy ? P.CopyOf : std::string(),
                                 P.Material, P.Path);
    FWritten[Same] = {P.File, P.Path, P.Hash};
  }

  bool FWrites;
  TSaveNamesFinder FFinder;
  std::vector<std::string> FTaken;
  // Each picture written (its source file, or its pixels in memory) and where.
  struct TWritten {
    std::string File;
    std::string Path;
    uint64_t Hash = 0;
  };
  std::unordered_map<std::string, TWritten> FWritten;
};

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
  TPicturePlanner Planner(Request, Out.Names);
  const std::filesystem::path& NewFolder = Planner.NewFolder();
  const bool Writes = Planner.Writes();

  // The plan: each material once, decided from one look at the files, with the names and the
  // new bytes.
  std::vector<TPicturePlan> Plans;
  // Its execution: each act carrying its decision.
  std::vector<TPlacing> Placing;
  std::vector<TModelSave::TAsIs> AsIs;
  std::vector<TTextureSaveNames::TPicture> AsIsPictures;
  // The name the file stores (and, when it was no longer the one recorded, the report of it);
  // Path: the file the table keeps for it; Place: the file the saved model names by it.
  const auto Named = [&](const TPicturePlan& P, const std::string& Path,
                         const std::string& Place) {
    if (!P.Given.empty() && !Planner.Fits(P.Given) && P.File != P.Given)
      Out.ShortNamesReport += ShortNameReportLine(P.Given, P.File);
    Out.Names.SetFilePath(P.Material, P.File, Path);
    if (!Place.empty()) Out.Named.push_back(Place);
  };
  std::vector<std::string>& Taken = Out.Taken;
  try {
    {
      std::vector<std::string> Done;
      for (const std::string& Material : Request.UsedMaterials) {
        if (Material.empty() || SaveNamesTaken(Done, Material)) continue;
        Done.push_back(Material);
        Plans.push_back(Planner.Plan(Material));
      }
      Taken = Planner.Taken();
    }
    for (TPicturePlan& P : Plans) {
      switch (P.Act) {
        case TPicturePlan::TAct::Keep:
          if (!P.File.empty()) Named(P, std::string(), std::string());
          break;
        case TPicturePlan::TAct::Name:
          Named(P, P.Path, P.Place);
          if (P.FilePixels) Out.PictureFiles.push_back({P.Material, P.Path, 0});
          if (P.Seen) {
            AsIs.push_back({P.Place, *P.Seen});
            AsIsPictures.push_back({P.Material, P.Given, P.File, P.Place, P.Candidates});
          }
          break;
        case TPicturePlan::TAct::Share:
        case TPicturePlan::TAct::Write: {
          if (!P.Changed.empty()) Out.ChangedPictures.push_back({P.Material, P.Changed});
          Named(P, P.Path, P.Path);
          // A copy keeps its pixels' file in the table only when the pixels were its.
          if (P.CopyOf.empty() || P.FilePixels)
            Out.PictureFiles.push_back({P.Material, P.Path, P.Hash});
          TTextureSaveNames::TPicture Picture{P.Material, P.Given, P.File, P.Path, P.Candidates};
          Out.Pictures.push_back(Picture);
          if (P.Act == TPicturePlan::TAct::Share) break;
          if (P.How == TNameChoice::THow::Same) {
            AsIs.push_back({P.Path, *P.Seen});
            AsIsPictures.push_back(Picture);
          } else if (P.How == TNameChoice::THow::Replace) {
            Request.Save->ReplaceWithModel(P.Path, *P.Seen, std::move(P.Staged));
          } else {
            Placing.push_back({std::move(Picture), std::move(P.Staged), P.Hash});
          }
          break;
        }
      }
    }
    if (Writes) {
      // Should one of them change before the model file takes its place, its pixels are written
      // anew under a free name.
      for (const TTextureSaveNames::TPicture& P : AsIsPictures)
        if (std::none_of(Out.Pictures.begin(), Out.Pictures.end(),
                         [&P](const TTextureSaveNames::TPicture& Q) {
                           return Q.Full == P.Full && Q.Material == P.Material;
                         }))
          Out.Pictures.push_back(P);
      // The files named as they are, first: each while it is still what the save saw.
      const std::vector<bool> Kept = Request.Save->NameAsIs(AsIs);
      std::vector<std::string> Moved;
      for (size_t i = 0; i < AsIs.size(); ++i) {
        if (Kept[i]) continue;
        // Changed since it was compared: the picture shown under a free name (once for every
        // material that named the file).
        TTextureSaveNames::TPicture P = AsIsPictures[i];
        const TGLLibMaterial* M = Library.LibMaterialByName(P.Material);
        if (M == nullptr || !M->Texture.HasImage()) continue;
        if (std::find(Moved.begin(), Moved.end(), P.Full) != Moved.end()) continue;
        Moved.push_back(P.Full);
        if (M->Texture.HoldsFilePicture() && M->Texture.PictureFile == P.Full)
          Out.ChangedPictures.push_back({P.Material, P.Full});
        const std::string File = SaveNamesFreeName(NewFolder, P.Candidates, Taken);
        const std::string Full = (NewFolder / File).string();
        Taken.push_back(File);
        const std::string Bytes = SaveNamesEncoded(M->Texture.Image, Full, P.Material);
        std::unique_ptr<TStagedFile> Staged =
            SaveNamesStaged(*Request.Save, Bytes, std::string(), P.Material, Full);
        SaveNamesMoved(Out, P, File, Full);
        Placing.push_back({P, std::move(Staged), PictureBytesHash(Bytes.data(), Bytes.size())});
      }
      PlacePictures(Out, Placing);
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
  bool Moved = false;
  const std::filesystem::path Folder(Saved.Save->Folder());
  for (const std::string& Key : Changed) {
    const auto It = std::find_if(
        Saved.Pictures.begin(), Saved.Pictures.end(),
        [&Key](const TTextureSaveNames::TPicture& P) { return WrittenFileKey(P.Full) == Key; });
    if (It == Saved.Pictures.end()) continue;
    TTextureSaveNames::TPicture P = *It;
    // The bytes the save meant to replace the file with, or the pixels written anew, go to a
    // free name or replace a file of the model's own (its earlier save's picture under another
    // name), so that re-saves do not pile pictures up.
    std::unique_ptr<TStagedFile> Staged = Saved.Save->TakeReplacement(P.Full);
    const TNameChoice Choice =
        SaveNamesChoose(Folder, P.Candidates, Saved.Taken, *Saved.Save, nullptr, std::string());
    const std::string& File = Choice.File;
    const std::string Full = (Folder / File).string();
    uint64_t Hash = 0;
    for (const TTextureSaveNames::TPictureFile& F : Saved.PictureFiles)
      if (F.File == P.Full) Hash = F.Hash;
    if (!Staged) {
      const TGLLibMaterial* M = Library.LibMaterialByName(P.Material);
      if (M == nullptr || !M->Texture.HasImage()) continue;
      const std::string Bytes = SaveNamesEncoded(M->Texture.Image, Full, P.Material);
      Staged = SaveNamesStaged(*Saved.Save, Bytes, std::string(), P.Material, Full);
      Hash = PictureBytesHash(Bytes.data(), Bytes.size());
    }
    Saved.Taken.push_back(File);
    SaveNamesMoved(Saved, P, File, Full);
    Moved = true;
    if (Choice.How == TNameChoice::THow::Replace) {
      Saved.Save->ReplaceWithModel(Full, Choice.Seen, std::move(Staged));
      SaveNamesNoteHash(Saved, Full, Hash);
    } else {
      Placing.push_back({P, std::move(Staged), Hash});
    }
  }
  if (!Moved) return false;
  PlacePictures(Saved, Placing);
  Saved.Save->Naming(Saved.Named);
  return true;
}

std::string ChangedPicturesReport(const TTextureSaveNames& Saved) {
  std::string Text;
  std::vector<std::string> Told;
  for (const TTextureSaveNames::TChangedPicture& C : Saved.ChangedPictures) {
    if (std::find(Told.begin(), Told.end(), C.File) != Told.end()) continue;
    for (const TTextureSaveNames::TPictureFile& F : Saved.PictureFiles)
      if (F.Material == C.Material && F.File != C.File) {
        Told.push_back(C.File);
        Text += (Text.empty() ? "" : "\r\n") + std::string("The picture file \"") + C.File +
                "\" changed since it was read. The picture the model shows was saved as \"" +
                F.File + "\".";
        break;
      }
  }
  return Text;
}

void NoteSavedPictures(const TTextureSaveNames& Saved, TGLMaterialLibrary& Library) {
  for (const TTextureSaveNames::TPictureFile& F : Saved.PictureFiles)
    if (TGLLibMaterial* M = Library.LibMaterialByName(F.Material)) {
      // A file named as it is holds the bytes the picture was read from.
      const uint64_t Hash =
          F.Hash != 0 ? F.Hash : (M->Texture.PictureFile == F.File ? M->Texture.PictureFileHash : 0);
      M->Texture.SetPictureFile(F.File, Hash);
    }
}

void RemoveWrittenPictures(TTextureSaveNames& Saved) {
  if (Saved.Save) Saved.Save->RemoveOwn(Saved.Written);
  Saved.Written.clear();
}
