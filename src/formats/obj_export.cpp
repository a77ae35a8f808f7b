#include "formats/obj_export.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "formats/format_numbers.h"
#include "formats/obj_file.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/model_to_engine.h"

namespace {

// The maker's site, named in the header comments of both files.
constexpr std::string_view SiteLine = "# https://vexmo3d.example.org";

std::vector<std::string_view> SplitLines(std::string_view Text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find('\n', start);
    if (end == std::string_view::npos) end = Text.size();
    std::string_view line = Text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void AppendColorLine(std::string& Out, std::string_view Key, const TVector& C) {
  Out.append(Key);
  for (int i = 0; i < 3; ++i) {
    Out += ' ';
    AppendFixedNumber(Out, C[static_cast<size_t>(i)], 6);
  }
  Out += "\r\n";
}

}  // namespace

bool WriteObjMtl(std::string& ObjText, std::string& MtlText, const TGLBaseMesh& Mesh,
                 const TObjTextureFileNameEvent& GetTextureFileName,
                 const std::string& MtlFileName) {
  try {
    // Material names of all face groups, last mesh object and last group first: name k
    // belongs to the k-th group line counted from the end of the text.
    std::vector<std::string> names;
    for (int32_t i = Mesh.MeshObjects.Count() - 1; i >= 0; --i) {
      const TFaceGroups& groups = Mesh.MeshObjects[i]->FaceGroups;
      for (int32_t j = groups.Count() - 1; j >= 0; --j) names.push_back(groups[j]->MaterialName);
    }
    const TGLMaterialLibrary* library = Mesh.MaterialLibrary;
    const auto material = [&](const std::string& name) {
      return library ? library->LibMaterialByName(name) : nullptr;
    };

    const std::vector<std::string_view> lines = SplitLines(ObjText);
    size_t groupLines = 0;
    for (const std::string_view l : lines) groupLines += l.starts_with("g ");

    std::string out;
    out.reserve(ObjText.size() + names.size() * 32 + 256);
    const auto line = [&out](std::string_view l) {
      out.append(l);
      out += "\r\n";
    };
    const size_t slash = MtlFileName.find_last_of("/\\");
    const std::string mtlName =
        slash == std::string::npos ? MtlFileName : MtlFileName.substr(slash + 1);
    size_t seenGroups = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
      if (n == 0 && lines.size() >= 2) {
        line("# OBJ-File exported by Vexmo 3D");
        line(SiteLine);
        line("");
        line("mtllib " + mtlName);
        continue;
      }
      line(lines[n]);
      if (!lines[n].starts_with("g ")) continue;
      const size_t k = groupLines - 1 - seenGroups++;
      if (k < names.size() && material(names[k])) line("usemtl " + names[k]);
    }

    std::string mtl;
    mtl += "# MTL-File exported by Vexmo 3D\r\n";
    mtl.append(SiteLine).append("\r\n");
    std::vector<std::string> handled;
    for (const std::string& name : names) {
      if (std::any_of(handled.begin(), handled.end(),
                      [&](const std::string& h) { return SameTextAscii(h, name); }))
        continue;
      handled.push_back(name);
      const TGLLibMaterial* m = material(name);
      if (!m) continue;
      mtl += "\r\nnewmtl " + m->Name + "\r\n";
      const TGLFaceProperties& front = m->FrontProperties;
      AppendColorLine(mtl, "Ka", front.Ambient);
      AppendColorLine(mtl, "Kd", front.Diffuse);
      AppendColorLine(mtl, "Ks", front.Specular);
      // Opacity and the specular colour are read back only with these two lines.
      mtl += "d ";
      AppendFixedNumber(mtl, front.Diffuse[3], 6);
      mtl += "\r\nillum 2\r\nNs ";
      AppendFixedNumber(mtl, front.Shininess() / 128.0, 6);
      mtl += "\r\n";
      const std::string texture = GetTextureFileName ? GetTextureFileName(name) : std::string();
      if (!texture.empty())
        mtl +=
            (texture.find('\\') != std::string::npos ? "map_Kd " : "map_Kd .\\") + texture + "\r\n";
    }
    ObjText = std::move(out);
    MtlText = std::move(mtl);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ExportObjMtl(const std::string& ObjFileName, const std::string& MtlFileName,
                  const TGLBaseMesh& Mesh, const TObjTextureFileNameEvent& GetTextureFileName,
                  const TNormalsMhsA* SmoothBits) {
  TBinaryWriter writer;
  TGLOBJVectorFile file(const_cast<TGLBaseMesh*>(&Mesh));
  file.ResourceName = "tempname.obj";
  file.SmoothBits = SmoothBits;
  file.SaveToStream(writer);
  std::string obj(writer.Data().begin(), writer.Data().end());
  writer.Clear();
  std::string mtl;
  const bool ok = WriteObjMtl(obj, mtl, Mesh, GetTextureFileName, MtlFileName);
  writer.WriteChars(obj);
  writer.SaveToFile(ObjFileName);
  TBinaryWriter mtlWriter;
  mtlWriter.WriteChars(mtl);
  mtlWriter.SaveToFile(MtlFileName);
  return ok;
}

bool ExportModelObjMtl(const std::string& ObjFileName, const std::string& MtlFileName,
                       const TMeshAs& Model, TGLMaterialLibrary* Library,
                       const TObjTextureFileNameEvent& GetTextureFileName) {
  TGLFreeForm copy;
  copy.MaterialLibrary = Library;
  ModelToBaseMesh(Model, copy, false);
  TNormalsMhsA bits;
  GetModelSmoothBits(Model, bits);
  return ExportObjMtl(ObjFileName, MtlFileName, copy, GetTextureFileName, &bits);
}
