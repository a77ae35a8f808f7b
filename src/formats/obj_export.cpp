#include "formats/obj_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/model_save.h"
#include "common/string_toolkit.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/vector_file.h"
#include "formats/format_numbers.h"
#include "formats/obj_file.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/model_to_engine.h"

namespace {

// The maker's site, named in the header comments of both files.
constexpr std::string_view SiteLine = "# https://vexmo3d.example.org";

void AppendColorLine(std::string& Out, std::string_view Key, const TVector& C) {
  Out.append(Key);
  for (int i = 0; i < 3; ++i) {
    Out += ' ';
    AppendFixedNumber(Out, C[static_cast<size_t>(i)], 6);
  }
  Out += "\r\n";
}

// The material names of all face groups, last mesh object and last group first.
std::vector<std::string> GroupMaterialsLastFirst(const TGLBaseMesh& Mesh) {
  std::vector<std::string> names;
  for (int32_t i = Mesh.MeshObjects.Count() - 1; i >= 0; --i) {
    const TFaceGroups& groups = Mesh.MeshObjects[i]->FaceGroups;
    for (int32_t j = groups.Count() - 1; j >= 0; --j) names.push_back(groups[j]->MaterialName);
  }
  return names;
}

// The library's materials by name (the first of equal names, as the library finds it), so that
// a model of many face groups and materials is written in linear time.
std::unordered_map<std::string_view, const TGLLibMaterial*> MaterialsByName(
    const TGLMaterialLibrary* Library) {
  std::unordered_map<std::string_view, const TGLLibMaterial*> materials;
  if (Library)
    for (int32_t i = 0; i < Library->Count(); ++i)
      materials.try_emplace(Library->Items(i).Name, &Library->Items(i));
  return materials;
}

// A name the OBJ reader reads back whole: it takes a material name up to the first blank.
bool ObjReadsBack(std::string_view Name) {
  return !Name.empty() && std::none_of(Name.begin(), Name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace

std::unordered_map<std::string, std::string> ObjMaterialNames(const TGLBaseMesh& Mesh) {
  const auto materials = MaterialsByName(Mesh.MaterialLibrary);
  std::unordered_map<std::string, std::string> written;
  std::vector<std::string> renamed;
  // Written names compare as the reader finds them in the material file: without regard to
  // ASCII case. Names that are read back keep them; no new name meets a name of the model.
  const TStringManager text;
  std::unordered_set<std::string> taken;
  for (const auto& object : Mesh.MeshObjects)
    for (const auto& group : object->FaceGroups) {
      const std::string& name = group->MaterialName;
      const bool readsBack = ObjReadsBack(name);
      if (readsBack) taken.insert(text.LowerCase(name));
      if (materials.contains(name) && written.try_emplace(name, name).second && !readsBack)
        renamed.push_back(name);
    }
  for (const std::string& name : renamed) {
    std::string base = name.empty() ? std::string("_") : name;
    for (char& c : base)
      if (static_cast<unsigned char>(c) <= ' ') c = '_';
    std::string candidate = base;
    for (int32_t n = 2; taken.contains(text.LowerCase(candidate)); ++n)
      candidate = base + "_" + std::to_string(n);
    taken.insert(text.LowerCase(candidate));
    written[name] = candidate;
  }
  return written;
}

std::string ObjMaterialFileName(const std::string& MtlFileName) {
  std::string name = MtlFileName;
  const size_t slash = name.find_last_of("/\\");
  for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < name.size(); ++i)
    if (static_cast<unsigned char>(name[i]) <= ' ') name[i] = '_';
  return name;
}

std::vector<std::string> ObjNamedMaterialFiles(const std::string& ObjFileName) {
  std::vector<std::string> named;
  // A regular file only, opened without waiting: a pipe or a device at the name has no lines.
  const int fd = ::open(ObjFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return named;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return named;
  }
  std::string line;
  // Lines end at a line feed or a carriage return; a tab reads as a blank.
  const auto take = [&] {
    std::replace(line.begin(), line.end(), '\t', ' ');
    constexpr std::string_view command = "mtllib ";
    if (line.size() > command.size() && StartsTextAscii(line, command)) {
      std::string_view rest = std::string_view(line).substr(command.size());
      while (!rest.empty() && static_cast<unsigned char>(rest.front()) <= ' ')
        rest.remove_prefix(1);
      const std::string name = SafeSideFileName(rest.substr(0, rest.find(' ')));
      if (!name.empty()) named.push_back(FileFolderOf(ObjFileName) + name);
    }
    line.clear();
  };
  std::vector<char> block(size_t{1} << 20);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const char c = block[static_cast<size_t>(i)];
      if (c == '\n' || c == '\r') {
        take();
      } else if (line.size() < 4096) {
        line += c;
      }
    }
  }
  ::close(fd);
  take();
  return named;
}

namespace {

// The lines that open the OBJ text, naming the material file MtlFileName (its name alone).
std::string ObjHeaderText(const std::string& MtlFileName) {
  const size_t slash = MtlFileName.find_last_of("/\\");
  const std::string mtlName =
      slash == std::string::npos ? MtlFileName : MtlFileName.substr(slash + 1);
  return "# OBJ-File exported by Vexmo 3D\r\n" + std::string(SiteLine) + "\r\n\r\nmtllib " +
         mtlName + "\r\n";
}

// The OBJ text below its header, into Out.
void WriteObjBody(TTextBlockWriter& Out, const TGLBaseMesh& Mesh, const TNormalsMhsA* SmoothBits) {
  TObjWriteOptions options;
  options.Header.clear();
  options.SmoothBits = SmoothBits;
  // Each group names its material when the library holds it.
  const auto materials = ObjMaterialNames(Mesh);
  options.UseMtlFor = &materials;
  WriteObjText(Mesh, options, Out);
}

// A name beside MtlFileName for the new material file while the old one is still named by the
// old OBJ file: its stem with "-new" (and a number from 2), its extension; the first that is
// free and not in Taken. A file of such a name that a killed export left goes with the next
// complete export of the OBJ file.
std::string SideMaterialFileName(const std::string& MtlFileName,
                                 const std::vector<std::string>& Taken) {
  const std::filesystem::path path(MtlFileName);
  const std::string stem = path.stem().string();
  const std::string ext = path.extension().string();
  for (int32_t n = 1;; ++n) {
    std::filesystem::path side = path;
    side.replace_filename(stem + kSideFileMark + (n == 1 ? std::string() : std::to_string(n)) +
                          ext);
    // A link that leads nowhere takes the name as well.
    if (!NameTakenOnDisk(side.string()) &&
        std::find(Taken.begin(), Taken.end(), side.string()) == Taken.end())
      return side.string();
  }
}

}  // namespace

std::string ObjMtlText(const TGLBaseMesh& Mesh,
                       const TObjTextureFileNameEvent& GetTextureFileName) {
  const auto materials = MaterialsByName(Mesh.MaterialLibrary);
  const auto written = ObjMaterialNames(Mesh);
  std::string mtl;
  mtl += "# MTL-File exported by Vexmo 3D\r\n";
  mtl.append(SiteLine).append("\r\n");
  // Names compared without regard to ASCII case.
  const TStringManager text;
  std::unordered_set<std::string> handled;
  for (const std::string& name : GroupMaterialsLastFirst(Mesh)) {
    const auto found = materials.find(name);
    const auto as = written.find(name);
    // A name counts as handled whether or not the library holds it.
    if (found == materials.end() || as == written.end()) {
      handled.insert(text.LowerCase(name));
      continue;
    }
    if (!handled.insert(text.LowerCase(as->second)).second) continue;
    const TGLLibMaterial* m = found->second;
    const TGLFaceProperties& front = m->FrontProperties;
    // The reader takes "inf" and "nan" for no numbers.
    if (!AllFinite(front.Ambient.data(), 3) || !AllFinite(front.Diffuse.data(), 3) ||
        !AllFinite(front.Specular.data(), 3) ||
        (m->BlendingMode != bmOpaque && !std::isfinite(front.Diffuse[3])))
      throw EInvalidVectorFile(NotFiniteNumberText("A colour of the material '" + name + "'"));
    mtl += "\r\nnewmtl " + as->second + "\r\n";
    AppendColorLine(mtl, "Ka", front.Ambient);
    AppendColorLine(mtl, "Kd", front.Diffuse);
    AppendColorLine(mtl, "Ks", front.Specular);
    // Opacity and the specular colour are read back only with these two lines. An opaque
    // material is drawn whole whatever its diffuse alpha (LightWave surfaces without
    // transparency carry 0 there), so it is written as opaque: the reader turns a d below 1 into
    // transparency.
    mtl += "d ";
    AppendFixedNumber(mtl, m->BlendingMode == bmOpaque ? 1.0f : front.Diffuse[3], 6);
    mtl += "\r\nillum 2\r\nNs ";
    AppendFixedNumber(mtl, front.Shininess() / 128.0, 6);
    mtl += "\r\n";
    // The name as the model's folder finds it, with "/" between folders as on this system
    // (the reader takes "\\" as well).
    std::string texture = GetTextureFileName ? GetTextureFileName(name) : std::string();
    std::replace(texture.begin(), texture.end(), '\\', '/');
    if (!texture.empty()) mtl += "map_Kd " + texture + "\r\n";
  }
  return mtl;
}

bool ExportObjMtl(const std::string& ObjFileName, const std::string& MtlFileName,
                  const TGLBaseMesh& Mesh, const TObjTextureFileNameEvent& GetTextureFileName,
                  const TNormalsMhsA* SmoothBits, TObjSaveContext* Context) {
  // The OBJ file names the material file, and the OBJ file there before (or another one) may
  // name the old material file of that name. The two files cannot be renamed at once, and the
  // reader takes a material from the first block of its name, so no one material file serves
  // both the old OBJ file and the new one when they give one name different materials. A save
  // ended between the renames (killed, the system went down) must still leave a pair that opens
  // with its materials, old or new. Hence, when another material file is there, the new one is
  // first written under a free name beside it and the new OBJ file comes naming that one; then
  // the material file is replaced and the OBJ file again, now naming it; the side file goes
  // last. Every file is written whole and flushed before the first rename, so a write that fails
  // (a full disk) leaves the old files as they were. What may be replaced is decided by the save
  // of the OBJ file, at the moment it acts.
  const std::string mtlFile = ObjMaterialFileName(MtlFileName);
  const std::string mtl = ObjMtlText(Mesh, GetTextureFileName);
  // An export on its own is a save of its own, whose record lives as long as it.
  std::optional<TWrittenFiles> ownRecord;
  std::optional<TModelSave> ownSave;
  TModelSave* save = Context ? Context->Save : nullptr;
  if (save == nullptr) save = &ownSave.emplace(ownRecord.emplace(), ObjFileName);
  // What may be replaced at the material file's name, as it was when that was decided.
  std::optional<TFileStamp> mayReplace;
  TModelSave::TMayReplace may = TModelSave::TMayReplace::Own;
  if (Context && Context->MtlSeen) {
    mayReplace = Context->MtlSeen;
    may = Context->MtlConfirmed ? TModelSave::TMayReplace::Confirmed
                                : TModelSave::TMayReplace::Named;
  } else if (!Context) {
    // On its own: the material file the OBJ file it replaces names.
    std::error_code error;
    for (const std::string& old : ObjNamedMaterialFiles(ObjFileName))
      if (std::filesystem::equivalent(old, mtlFile, error)) {
        mayReplace = FileStampOf(mtlFile);
        if (mayReplace->Size < 0) mayReplace.reset();
        may = TModelSave::TMayReplace::Named;
      }
  }
  if (!mayReplace) mayReplace = save->OwnFile(mtlFile);
  const bool there = NameTakenOnDisk(mtlFile);
  // The material file as it was seen holding these very materials, in one look.
  std::optional<TFileStamp> sameAs;
  if (there) {
    struct stat before {};
    if (::lstat(mtlFile.c_str(), &before) == 0 && S_ISREG(before.st_mode)) {
      try {
        // A material file too large for the reader is one no OBJ file reads materials from; a
        // pipe or a device is never read.
        const std::vector<uint8_t> old = ReadRegularFileBytes(mtlFile, MaxMtlFileBytes);
        struct stat after {};
        if (std::equal(old.begin(), old.end(), mtl.begin(), mtl.end(),
                       [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }) &&
            ::lstat(mtlFile.c_str(), &after) == 0 && StampOfStat(after) == StampOfStat(before))
          sameAs = StampOfStat(before);
      } catch (const EFileError&) {
        // Too large, unreadable, or gone.
      }
    }
  }
  // Named as it is only while it is still what was compared.
  const bool same = sameAs && save->NameAsIs({{mtlFile, *sameAs}}).front();
  // The materials as a new file of the save, written whole and flushed.
  const auto stageMtl = [&] {
    std::unique_ptr<TStagedFile> staged = save->Stage(mtlFile);
    staged->Write(mtl.data(), static_cast<int64_t>(mtl.size()));
    staged->Finish();
    return staged;
  };
  const auto placeNew = [&](TStagedFile& file, const std::string& name) -> bool {
    return save->PlaceNew({{name, &file}}).front();
  };
  // The OBJ file takes its place naming Named (the save checks then what it names).
  const auto commitObj = [&](TSafeSaveFile& obj, const std::string& named) {
    save->AlsoNaming({named});
    obj.Commit();
  };
  // The OBJ text, written whole and flushed into a temporary file for the OBJ file, naming Mtl
  // (and the same text naming Side into a second one, when Side is given).
  const auto writeObj = [&](const std::string& named, TSafeSaveFile& obj, const std::string& side,
                            TSafeSaveFile* sideObj) {
    const std::string header = ObjHeaderText(named);
    WriteAllBytes(obj.Device(), header.data(), static_cast<int64_t>(header.size()));
    if (sideObj) {
      const std::string sideHeader = ObjHeaderText(side);
      WriteAllBytes(sideObj->Device(), sideHeader.data(), static_cast<int64_t>(sideHeader.size()));
    }
    TTextSinkOf sink([&](std::string_view block) {
      WriteAllBytes(obj.Device(), block.data(), static_cast<int64_t>(block.size()));
      if (sideObj)
        WriteAllBytes(sideObj->Device(), block.data(), static_cast<int64_t>(block.size()));
    });
    TTextBlockWriter out(sink);
    WriteObjBody(out, Mesh, SmoothBits);
    out.Flush();
    obj.Finish();
    if (sideObj) sideObj->Finish();
  };
  // The material file under a free side name, until one is free when it takes it.
  std::vector<std::string> sideNames;
  const auto placeSide = [&](std::optional<TSafeSaveFile>& sideObj) {
    for (;;) {
      const std::string side = SideMaterialFileName(mtlFile, sideNames);
      sideNames.push_back(side);
      const std::unique_ptr<TStagedFile> sideMtl = stageMtl();
      if (!sideObj) {
        sideObj.emplace(ObjFileName);
        writeObj(side, *sideObj, {}, nullptr);
      }
      if (placeNew(*sideMtl, side)) return side;
      // Taken meanwhile: the OBJ file is written again naming the next one.
      sideObj.reset();
    }
  };
  // A side file this export put in place goes again when the OBJ file never came to name it.
  std::string placedSide;
  const auto dropSide = [&] {
    if (!placedSide.empty()) save->RemoveOwn({placedSide});
  };
  std::string named = mtlFile;
  if (!there || same) {
    // No material file there, or one that holds these very materials: the OBJ file names it.
    std::unique_ptr<TStagedFile> newMtl;
    if (!there) newMtl = stageMtl();
    std::optional<TSafeSaveFile> obj;
    obj.emplace(ObjFileName);
    writeObj(mtlFile, *obj, {}, nullptr);
    if (newMtl && !placeNew(*newMtl, mtlFile)) {
      // Another file took the name meanwhile: it stays, and the materials go beside it.
      obj.reset();
      named = placeSide(obj);
      placedSide = named;
    }
    try {
      commitObj(*obj, named);
    } catch (...) {
      dropSide();
      throw;
    }
  } else {
    // The files the user named first, so that a failure names one of them.
    const std::unique_ptr<TStagedFile> newMtl = stageMtl();
    const std::string firstSide = SideMaterialFileName(mtlFile, {});
    TSafeSaveFile obj(ObjFileName);
    std::optional<TSafeSaveFile> sideObj;
    sideObj.emplace(ObjFileName);
    // One text for both OBJ files, which differ in their headers only.
    writeObj(mtlFile, obj, firstSide, &*sideObj);
    std::string side;
    {
      // The first side name, written with the text above, when it is still free.
      sideNames.push_back(firstSide);
      const std::unique_ptr<TStagedFile> sideMtl = stageMtl();
      if (placeNew(*sideMtl, firstSide)) {
        side = firstSide;
      } else {
        sideObj.reset();
        side = placeSide(sideObj);
      }
    }
    placedSide = side;
    try {
      commitObj(*sideObj, side);
    } catch (...) {
      dropSide();
      throw;
    }
    // From here on the export is complete in its side form: the OBJ file in place names the side
    // file, and what follows only brings the materials to their own file's name.
    named = side;
    bool replaced = false;
    try {
      replaced = mayReplace && save->Replace(mtlFile, *mayReplace, *newMtl, may);
    } catch (const EStreamError&) {
      // The material file cannot be replaced (another user's in a shared folder, a file that
      // may not change, a failing disk): it keeps its bytes, and the OBJ file names the side
      // file.
      replaced = false;
    }
    if (replaced) {
      if (Context) Context->MtlReplaced = true;
      try {
        commitObj(obj, mtlFile);
        named = mtlFile;
        save->RemoveOwn({side});
      } catch (const TNamesChanged&) {
        throw;
      } catch (const EStreamError&) {
        // The OBJ file naming the material file could not take its place: the one in place
        // names the side file, which holds the same materials.
        save->AlsoNaming({side});
      }
    }
  }
  if (Context) Context->MtlNamed = named;
  if (ownSave) ownSave->Complete();
  return true;
}

bool ExportModelObjMtl(const std::string& ObjFileName, const std::string& MtlFileName,
                       const TMeshAs& Model, TGLMaterialLibrary* Library,
                       const TObjTextureFileNameEvent& GetTextureFileName,
                       TObjSaveContext* Context) {
  TGLFreeForm copy;
  copy.MaterialLibrary = Library;
  ModelToBaseMesh(Model, copy, false);
  TNormalsMhsA bits;
  GetModelSmoothBits(Model, bits);
  return ExportObjMtl(ObjFileName, MtlFileName, copy, GetTextureFileName, &bits, Context);
}
