#pragma once

// Quake II MD2 export of one mesh and its vertex animations: the engine actor the MD2 writer
// takes (one morphable mesh object, a morph target per frame, an animation per animation of
// the mesh's morph collection), and the MD2 extra data (skins and drawing-command text) that
// an MD2 import left in the model's info text as blocks:
//
//   Additional data from md2 file=<file name>
//     Skin=<skin name>            (any number)
//     OpenGLData=<text>           (continued by the lines that follow it)
//   end

#include <cstdint>
#include <string>
#include <vector>

#include "model/editor_host.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"

class TGLActor;

// One MD2 block of the info text.
struct TMD2SaveData {
  std::string FileName;
  std::vector<std::string> Skins;
  std::string GLCommandsText;
};
using TMD2SaveDatas = std::vector<TMD2SaveData>;

// The MD2 blocks of the info text in text order; a block left without skins and command text
// is reused by the next one or dropped at the end.
void ParseMD2ExtraData(const std::string& InfoText, TMD2SaveDatas& Datas);
// Appends the MD2 block of a file read (its name without folder) to the info text: the skin
// names and the OpenGL command text the reader left; nothing when it left neither.
void AppendMD2ExtraData(std::string& InfoText, const std::string& FileName,
                        const std::vector<std::string>& Skins, const std::string& GLCommandsText);
// Every block's file name, each followed by Separator.
void MD2SaveDataNamesText(const TMD2SaveDatas& Datas, const std::string& Separator,
                          std::string& Text);
// Every face group's name of the mesh, each followed by Separator.
void FaceGroupNamesText(const TMeshA& Mesh, const std::string& Separator, std::string& Text);

// Whether the mesh can go out as an MD2 file and which face group: false, with a message, for a
// mesh without points or face groups; with several face groups the user picks one or "<All
// groups as one>" (FaceGroupChoice is the remembered pick, the face group count standing for
// all), false when the pick was cancelled. FaceGroup: the pick (the count: all of them).
bool ChooseExportFaceGroup(const TMeshA& Mesh, TEditorHost& Host, int32_t& FaceGroupChoice,
                           int32_t& FaceGroup);
// The material whose texture is the file's default skin: that of the face group exported, of
// the first one for all groups; empty for a mesh without face groups.
std::string ExportedFaceGroupMaterial(const TMeshA& Mesh, int32_t FaceGroup);
// Fills the actor from the mesh (which has points and face groups): the mesh's points as
// vertices, one face group of face group FaceGroup's triangles (of all of them for the face group
// count) with the corners' layer-0 texture indices, a morph target per frame of every vertex
// animation ("Frame<a>-<f>") and an animation per animation of the mesh's collection; a mesh that
// is no member of a collection, or whose vertex animations hold no frame, gets one target
// "Frame0" and one animation "Vexmo3D". MaterialName: ExportedFaceGroupMaterial.
void FillExportActor(TGLActor& Actor, const TMeshA& Mesh, const TMorphCols& Cols, int32_t FaceGroup,
                     std::string& MaterialName);
// ChooseExportFaceGroup, then FillExportActor with the pick.
bool BuildExportActor(TGLActor& Actor, const TMeshA& Mesh, const TMorphCols& Cols,
                      std::string& MaterialName, TEditorHost& Host, int32_t& FaceGroupChoice);
