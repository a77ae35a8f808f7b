/*
 * Stores extra MD2 data as text blocks in an info text, reads those blocks back, and fills an
 * actor with a mesh for export. AppendMD2ExtraData and ParseMD2ExtraData share one layout,
 * including the columns where values begin, so they must change together. For export,
 * BuildExportActor has the user choose a face group, then FillExportActor builds the geometry, the
 * morph targets and the animations. Animations refer to targets by position in one flat sequence,
 * so target order and frame counts must agree.
 */
#include "morph/md2_export.h"

#include <algorithm>
#include <string_view>

#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "model/physics_description.h"
#include "morph/morph_records.h"

namespace {

constexpr std::string_view Md2BlockStart = "Additional data from md2 file=";

// The line from its 1-based character First on, trimmed.
std::string Md2LineRest(const std::string& Line, size_t First) {
  // A line that ends before First gives an empty string, where substr could throw. For "
  // Skin=a.pcx" and First 8, the result is "a.pcx".
  return First - 1 < Line.size() ? std::string(TrimAsciiControl(Line.substr(First - 1)))
                                 : std::string();
}

}  // namespace

void AppendMD2ExtraData(std::string& InfoText, const std::string& FileName,
                        const std::vector<std::string>& Skins, const std::string& GLCommandsText) {
  if (Skins.empty() && GLCommandsText.empty()) return;
  // The leading break puts the marker at the start of a line, the only place the parser looks for
  // it.
  InfoText += "\r\n";
  InfoText += Md2BlockStart;
  InfoText += FileName + "\r\n";
  for (const std::string& Skin : Skins) InfoText += "  Skin=" + Skin + "\r\n";
  if (!GLCommandsText.empty()) InfoText += "  OpenGLData=" + GLCommandsText + "\r\n";
  InfoText += "end\r\n";
}

// Walks the lines with two states: inside a block, and inside a command list that may run over
// several lines. A start marker is looked for only outside a block.
void ParseMD2ExtraData(const std::string& InfoText, TMD2SaveDatas& Datas) {
  Datas.clear();
  bool inBlock = false, inCommands = false;
  for (const std::string& line : TextLines(InfoText)) {
    if (!inBlock) {
      if (!line.starts_with(Md2BlockStart)) continue;
      // An entry left by a block without skins or commands is reused: its file name is overwritten
      // by the next block's. The check after the loop drops such an entry at the end.
      if (Datas.empty() || !Datas.back().GLCommandsText.empty() || !Datas.back().Skins.empty())
        Datas.emplace_back();
      Datas.back().FileName = line.substr(Md2BlockStart.size());
      inBlock = true;
      inCommands = false;
      continue;
    }
    TMD2SaveData& data = Datas.back();
    const std::string_view trimmed = TrimAsciiControl(line);
    // Trimmed on the right only, so an indented "end" does not close the block.
    if (SameTextAscii(TrimAsciiControlRight(line), "end")) {
      inBlock = false;
      inCommands = false;
    } else if (StartsTextAscii(trimmed, "Skin=")) {
      // The key stands after two blanks: its value begins at the line's 8th character.
      data.Skins.push_back(Md2LineRest(line, 8));
      inCommands = false;
    } else if (StartsTextAscii(trimmed, "OpenGLData=")) {
      // Two blanks and the 11-character key put the value at character 14. The added blank keeps
      // it apart from a continuation line.
      data.GLCommandsText += Md2LineRest(line, 14) + " ";
      inCommands = true;
    } else if (inCommands) {
      // Continuation lines are joined by blanks: "1 2" followed by "3 4" becomes "1 2 3 4 ".
      data.GLCommandsText += std::string(trimmed) + " ";
    }
  }
  if (!Datas.empty() && Datas.back().GLCommandsText.empty() && Datas.back().Skins.empty())
    Datas.pop_back();
}

void MD2SaveDataNamesText(const TMD2SaveDatas& Datas, const std::string& Separator,
                          std::string& Text) {
  Text.clear();
  // The separator also follows the last name: A and B with ";" give "A;B;".
  for (const TMD2SaveData& data : Datas) Text += data.FileName + Separator;
}

void FaceGroupNamesText(const TMeshA& Mesh, const std::string& Separator, std::string& Text) {
  Text.clear();
  // ChooseExportFaceGroup relies on the separator after the last name when it appends its own
  // entry.
  for (const TFaceA& face : Mesh.FaceG) Text += face.Name + Separator;
}

bool ChooseExportFaceGroup(const TMeshA& Mesh, TEditorHost& Host, int32_t& FaceGroupChoice,
                           int32_t& FaceGroup) {
  if (Mesh.Points.empty()) {
    Host.ShowError("Error! Vertex (points) is not exist.");
    return false;
  }
  if (Mesh.FaceG.empty()) {
    Host.ShowError("Error! FaceGroups is not exist.");
    return false;
  }
  const int32_t groupCount = static_cast<int32_t>(Mesh.FaceG.size());
  // A value equal to the group count means all groups as one. With a single group that is the same
  // as choosing it, so nothing is asked.
  FaceGroup = groupCount;
  if (groupCount > 1) {
    // The remembered choice may come from a mesh with more groups: 5 on a mesh of three becomes 3,
    // all groups. Cancelling leaves the remembered choice as it was.
    int32_t index = std::clamp(FaceGroupChoice, 0, groupCount);
    std::string lines;
    FaceGroupNamesText(Mesh, "\r\n", lines);
    lines += "<All groups as one>\r\n";
    if (!Host.InputQueryComboIndex("FaceGroup selection", "Select FaceGroup", lines, index))
      return false;
    FaceGroup = std::clamp(index, 0, groupCount);
    FaceGroupChoice = FaceGroup;
  }
  return true;
}

std::string ExportedFaceGroupMaterial(const TMeshA& Mesh, int32_t FaceGroup) {
  if (Mesh.FaceG.empty()) return {};
  const size_t group = static_cast<size_t>(FaceGroup);
  // An index outside the groups, including the count that stands for all of them, falls back to
  // the first group.
  return Mesh.FaceG[FaceGroup >= 0 && group < Mesh.FaceG.size() ? group : 0].Material;
}

bool BuildExportActor(TGLActor& Actor, const TMeshA& Mesh, const TMorphCols& Cols,
                      std::string& MaterialName, TEditorHost& Host, int32_t& FaceGroupChoice) {
  int32_t faceGroup = 0;
  // On an error or a cancelled choice, Actor and MaterialName are still untouched.
  if (!ChooseExportFaceGroup(Mesh, Host, FaceGroupChoice, faceGroup)) return false;
  FillExportActor(Actor, Mesh, Cols, faceGroup, MaterialName);
  return true;
}

// Needs at least one face group, since the first one's material is read without a check.
// BuildExportActor gets this from ChooseExportFaceGroup.
void FillExportActor(TGLActor& Actor, const TMeshA& Mesh, const TMorphCols& Cols, int32_t FaceGroup,
                     std::string& MaterialName) {
  // A collection whose animations hold no frame yet animates nothing: its mesh goes out as a
  // mesh of no collection does, its points as the one frame, never as a file of no frame.
  const bool framed = std::any_of(Mesh.MAnims.begin(), Mesh.MAnims.end(),
                                  [](const TMAnim& anim) { return !anim.empty(); });
  const int32_t colIndex = Mesh.VertexAnim && framed ? IndexOfMorphCol(Cols, Mesh.MorphName) : -1;
  const int32_t groupCount = static_cast<int32_t>(Mesh.FaceG.size());
  const int32_t chosen = std::clamp(FaceGroup, 0, groupCount);
  const bool allGroups = chosen >= groupCount;

  Actor.MeshObjects.Clear();
  auto* mesh = Actor.MeshObjects.Add<TMorphableMeshObject>();
  mesh->Mode = momFaceGroups;
  mesh->Vertices.SetCapacity(static_cast<int32_t>(Mesh.Points.size()));
  for (const TPointA& p : Mesh.Points) mesh->Vertices.Add(p.X, p.Y, p.Z);
  const TTexturPoints& texPoints = Mesh.Textr1[0];
  if (!texPoints.empty()) {
    for (const TTexturPoint& t : texPoints) mesh->TexCoords.Add(t.U, t.V, 0);
  } else {
    // Without texture points each point gets a zero coordinate, and the corners below all use
    // texture index 0.
    mesh->TexCoords.Data.assign(Mesh.Points.size(), TAffineVector{0, 0, 0});
  }

  auto* group = mesh->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  MaterialName = ExportedFaceGroupMaterial(Mesh, chosen);
  group->MaterialName = Mesh.FaceG[0].Material;
  for (int32_t g = 0; g < groupCount; ++g) {
    if (!allGroups && g != chosen) continue;
    for (const TTrigA& trig : Mesh.FaceG[static_cast<size_t>(g)].FgTrig) {
      const int32_t p[3] = {trig.P0, trig.P1, trig.P2};
      // The point index is passed twice, for the vertex and for its normal.
      for (int c = 0; c < 3; ++c) group->Add(p[c], p[c], texPoints.empty() ? 0 : trig.TexInd[0][c]);
    }
  }

  Actor.Animations.Clear();
  if (colIndex < 0) {
    TMeshMorphTarget* target = mesh->MorphTargets.Add("Frame0");
    // The single frame is the mesh's own points, so the animation 0..0 has a target to show.
    target->Vertices = mesh->Vertices;
    TActorAnimation* animation = Actor.Animations.Add("Vexmo3D");
    animation->Reference = aarMorph;
    animation->SetStartFrame(0);
    animation->SetEndFrame(0);
    return;
  }
  const size_t points = Mesh.Points.size();
  // Targets are appended animation by animation, which gives the flat numbering the start and end
  // frames below count in. The first frame of the second animation is named "Frame1-0".
  for (size_t a = 0; a < Mesh.MAnims.size(); ++a)
    for (size_t f = 0; f < Mesh.MAnims[a].size(); ++f) {
      const TMFrame& frame = Mesh.MAnims[a][f];
      TMeshMorphTarget* target =
          mesh->MorphTargets.Add("Frame" + std::to_string(a) + "-" + std::to_string(f));
      // Frame entries beyond the mesh's point count are cut off.
      target->Vertices.Data.assign(
          frame.begin(),
          frame.begin() + static_cast<std::ptrdiff_t>(std::min(frame.size(), points)));
    }
  // Running total of frames: animations of 3 and 5 frames get 0..2 and 3..7. This fits the targets
  // only while the collection lists the same animations and frame counts as the mesh.
  int32_t start = 0;
  for (const TMorphAnim& anim : Cols[static_cast<size_t>(colIndex)].Anims) {
    TActorAnimation* animation = Actor.Animations.Add(anim.Name);
    animation->Reference = aarMorph;
    animation->SetEndFrame(start + anim.FramesCount - 1);
    animation->SetStartFrame(start);
    start += anim.FramesCount;
  }
}
