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

// How many pictures are written ahead of taking their places: a save holds a bounded number of
// files open, whatever the number of pictures.
constexpr size_t PicturesAtOnce = 64;

// A new picture, written whole, waiting for its name.
struct TPlacing {
  std::string Material;
  // The name the model gave, for the report of shortened names.
  std::string Name;
  std::string File;
  std::string Full;
  TSaveNameCandidates Candidates;
  std::unique_ptr<TSafeSaveFile> Picture;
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
    std::vector<TWrittenFiles::TPut> Puts;
    for (const TPlacing& P : Placing) Puts.push_back({P.Full, P.Picture.get(), {}});
    std::vector<bool> Placed;
    try {
      if (Out.Save) {
        Placed = Out.Save->PlaceNew(Puts);
      } else {
        for (const TWrittenFiles::TPut& P : Puts) Placed.push_back(P.Temp->CommitNew(P.File));
      }
    } catch (const EStreamError& E) {
      const auto Failed = std::find_if(Placing.begin(), Placing.end(),
                                       [](const TPlacing& P) { return !P.Picture->Committed(); });
      const TPlacing& P = Failed == Placing.end() ? Placing.front() : *Failed;
      for (const TPlacing& Done : Placing)
        if (Done.Picture->Committed()) Out.Written.push_back(Done.Full);
      throw EFileError("Error! The texture of the material '" + P.Material +
                       "' could not be written to '" + P.Full + "'. " + E.what());
    }
    std::vector<TPlacing> Again;
    for (size_t i = 0; i < Placing.size(); ++i) {
      TPlacing& P = Placing[i];
      if (Placed[i]) {
        Out.Written.push_back(P.Full);
        continue;
      }
      const std::string File = SaveNamesFreeName(Folder, P.Candidates, Out.Taken);
      const std::string Full = (Folder / File).string();
      Out.Taken.push_back(File);
      SaveNamesMoved(Out, P.Material, P.Name, P.File, P.Full, File, Full);
      P.File = File;
      P.Full = Full;
      Again.push_back(std::move(P));
    }
    Placing = std::move(Again);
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
  // A name the file can hold as it is.
  const auto Fits = [&Request](const std::string& Name) {
    return (!Request.BareNames || Name.find('/') == std::string::npos) &&
           (!Request.ShortNames || IsShortTextureFileName(Name)) &&
           (Request.MaxNameLength == 0 || Name.size() <= Request.MaxNameLength);
  };
  // Whether the save may give the file other bytes: it tries to, once the model file is written.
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
  try {
    for (const std::string& Material : Request.UsedMaterials) {
      if (Material.empty() || SaveNamesTaken(Done, Material)) continue;
      Done.push_back(Material);
      // The pictures written so far take their names, a bounded number at a time.
      if (Placing.size() >= PicturesAtOnce) PlacePictures(Out, Placing, NewFolder);
      const TGLLibMaterial* M = Library.LibMaterialByName(Material);
      const int32_t Index = Out.Names.IndexOf(Material);
      const std::string Name =
          Index >= 0 ? Out.Names.Items[static_cast<size_t>(Index)].FileName : std::string();
      std::string Source =
          Index >= 0 ? Out.Names.Items[static_cast<size_t>(Index)].Path : std::string();
      if (!SaveNamesIsFile(Source)) Source = FullTexturePath(SaveNamesFind(OldFolders, Name));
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
      // through a temporary file that takes the name only while it is free, and into a file of
      // the model's own once the model file is written, if it is still the model's then.
      const auto Put = [&](const TSaveNameCandidates& Candidate, const std::string* Bytes,
                           const std::string& PermissionsOf, const std::string& Prefer,
                           const std::function<EFileError(const std::string&, const std::string&)>&
                               Fail) {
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
        std::string Full = (NewFolder / File).string();
        if (!Bytes || How == TUse::Same) return std::make_pair(File, Full);
        // A file the model file as it is may name takes its new bytes once the model file is
        // replaced; a file of the model's own that it does not name takes them now, so that a
        // save ended between the two leaves no model file showing a picture it never had.
        if (How == TUse::Replace && Request.Save->NamedByModel(Full)) {
          Out.Replacing.push_back({Material, Name, File, Full, *Bytes, PermissionsOf, Candidate});
          return std::make_pair(File, Full);
        }
        try {
          // A link at the name is replaced, never written through.
          auto Picture = std::make_unique<TSafeSaveFile>(Full, PermissionsOf, TSaveLink::Replace);
          Picture->Write(Bytes->data(), static_cast<int64_t>(Bytes->size()));
          Picture->Finish();
          if (How == TUse::Replace) {
            if (Request.Save->Replace({{Full, Picture.get(), {}}}).front())
              return std::make_pair(File, Full);
            // No longer the model's own (changed meanwhile): a free name instead.
            File = SaveNamesFreeName(NewFolder, Candidate, Taken);
            Full = (NewFolder / File).string();
          }
          // Takes its name with other new pictures.
          Taken.push_back(File);
          Placing.push_back({Material, Name, File, Full, Candidate, std::move(Picture)});
        } catch (const EStreamError& E) {
          throw Fail(Full, E.what());
        }
        return std::make_pair(File, Full);
      };
      // The picture from memory under one of Candidate's names.
      const auto WriteNew = [&](const TSaveNameCandidates& Candidate, const std::string& Prefer) {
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
      // A picture whose file has gone, under the name the model gives it.
      const auto WriteUnderName = [&] {
        const std::string Slashed = SaveNamesSlashed(Name);
        const std::filesystem::path Bare(Slashed.substr(Slashed.find_last_of('/') + 1));
        if (Bare.stem().empty() || Bare == "." || Bare == "..") return WriteOwn();
        const std::string Ext = TextureFileFormatOf(Bare.string()) != TTextureFileFormat::Unknown
                                    ? Bare.extension().string()
                                    : std::string(".png");
        WriteNew(Candidates(SafeTextureFileName(Bare.stem().string()), Ext), std::string());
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
      // The file the picture is named by (Place: the file the saved model finds by that name).
      const auto NamedFile = [&](const std::string& File, const std::string& Path,
                                 const std::string& Place) {
        Named(File, Path, Place);
        if (FilePixels) Out.PictureFiles.emplace_back(Material, Path);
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
        const std::string InNewFolder = SaveNamesFind(NewFolder.string(), Slashed);
        const std::string Found =
            InNewFolder.empty() ? SaveNamesFind(Library.TexturePaths, Slashed) : InNewFolder;
        if (SaveNamesSamePicture(Found, Source)) {
          NamedFile(Slashed, Source, Found);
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
        NamedFile(Relative, Source, (NewFolder / Relative).string());
        continue;
      }
      // A file that carries its pictures names the file elsewhere as the model does.
      if (Request.PicturesEmbedded && !Name.empty() && Fits(Name)) {
        Named(Name, std::string(), std::string());
        continue;
      }
      // Elsewhere, or under a name the file cannot hold: a copy beside the new file, made
      // through a temporary file, so that a full disk or a kill leaves no cut picture.
      const auto CannotCopy = [&](const std::string& Full, const std::string& Why) {
        return EFileError("Error! The texture file '" + Source + "' of the material '" + Material +
                          "' could not be copied to '" + Full + "'. " + Why);
      };
      const std::filesystem::path SourcePath(Source);
      const TSaveNameCandidates Candidate =
          Candidates(SourcePath.stem().string(), SourcePath.extension().string());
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
      const std::string Copy = Request.PicturesEmbedded ? std::string() : Full;
      NamedFile(File, Copy, Copy);
    }
    PlacePictures(Out, Placing, NewFolder);
    // From here on the model file may come to name them, also when this save ends before it is
    // complete.
    if (Out.Save) Out.Save->Naming(Out.Named);
  } catch (...) {
    RemoveWrittenPictures(Out);
    throw;
  }
  return Out;
}

bool CommitSavedPictures(TTextureSaveNames& Saved) {
  bool Moved = false;
  const std::filesystem::path Folder =
      Saved.Replacing.empty() ? std::filesystem::path()
                              : std::filesystem::path(Saved.Replacing.front().Full).parent_path();
  // A bounded number at a time: each written whole, then put in place if its file is, right
  // then, still one the save may replace.
  for (size_t First = 0; First < Saved.Replacing.size(); First += PicturesAtOnce) {
    const size_t End = std::min(Saved.Replacing.size(), First + PicturesAtOnce);
    std::vector<std::unique_ptr<TSafeSaveFile>> Pictures;
    std::vector<TWrittenFiles::TPut> Puts;
    for (size_t i = First; i < End; ++i) {
      const TTextureSaveNames::TReplacing& R = Saved.Replacing[i];
      try {
        // A link at the name is replaced, never written through.
        Pictures.push_back(
            std::make_unique<TSafeSaveFile>(R.Full, R.PermissionsOf, TSaveLink::Replace));
        Pictures.back()->Write(R.Bytes.data(), static_cast<int64_t>(R.Bytes.size()));
        Pictures.back()->Finish();
      } catch (const EStreamError& E) {
        throw EFileError("Error! The texture of the material '" + R.Material +
                         "' could not be written to '" + R.Full + "'. " + E.what());
      }
      Puts.push_back({R.Full, Pictures.back().get(), {}});
    }
    const std::vector<bool> Replaced =
        Saved.Save ? Saved.Save->Replace(Puts) : std::vector<bool>(Puts.size(), false);
    // A file that is no longer the model's own (the user changed it meanwhile) keeps its bytes:
    // the picture takes a free name instead.
    std::vector<TPlacing> Placing;
    for (size_t i = First; i < End; ++i) {
      if (Replaced[i - First]) continue;
      const TTextureSaveNames::TReplacing& R = Saved.Replacing[i];
      const std::string File = SaveNamesFreeName(Folder, R.Candidates, Saved.Taken);
      const std::string Full = (Folder / File).string();
      Saved.Taken.push_back(File);
      SaveNamesMoved(Saved, R.Material, R.Name, R.File, R.Full, File, Full);
      Placing.push_back(
          {R.Material, R.Name, File, Full, R.Candidates, std::move(Pictures[i - First])});
      Moved = true;
    }
    PlacePictures(Saved, Placing, Folder);
  }
  Saved.Replacing.clear();
  return Moved;
}

void CompleteSavedPictures(TTextureSaveNames& Saved, const std::vector<std::string>& OtherFiles) {
  if (!Saved.Save) return;
  std::vector<std::string> Files = Saved.Named;
  Files.insert(Files.end(), OtherFiles.begin(), OtherFiles.end());
  Saved.Save->Complete(Files);
}

void NoteSavedPictures(const TTextureSaveNames& Saved, TGLMaterialLibrary& Library) {
  for (const auto& [Material, File] : Saved.PictureFiles)
    if (TGLLibMaterial* M = Library.LibMaterialByName(Material)) M->Texture.SetPictureFile(File);
}

void RemoveWrittenPictures(TTextureSaveNames& Saved) {
  Saved.Replacing.clear();
  if (Saved.Save) {
    Saved.Save->RemoveOwn(Saved.Written);
  } else {
    for (const std::string& File : Saved.Written) {
      std::error_code Error;
      std::filesystem::remove(File, Error);
    }
  }
  Saved.Written.clear();
}
