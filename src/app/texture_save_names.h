#pragma once

// The texture names a save writes, and the pictures it writes, chosen so that the saved file
// shows every picture the model holds from its own folder in a later run, wherever the model
// came from, and never replaces a picture file that is the user's:
//
// - a picture whose pixels are those of a file (as read, or as an earlier save wrote them) is
//   named by that file: a name that the new file's folder (or one of the library's texture
//   folders) finds as the same picture file stays as it is, a bare name beside the new file
//   stays bare; a file in or below the new file's folder is named by its path relative to that
//   folder, with "/" between the folders; a file elsewhere is copied beside the new file
//   (readers never follow a name that climbs out of the model's folder with "..", nor an
//   absolute one), numbered when a different file already holds its name;
// - such a picture whose file has gone since is written from memory beside the new file under
//   the name the model gives it, in the format that name says (PNG when no writer has it);
// - a picture changed since it was read or saved (painted, changed by an image command,
//   pasted, baked anew), and a picture with no file behind it (skins read from inside a model
//   file, a bake, pictures a plug-in handed back), is written as a PNG file beside the new
//   file named after the model and the material, numbered when the name is taken;
// - a name whose file is nowhere to be found while the model shows the placeholder for it is
//   kept as it was, so that the picture is found again once the file is back, and the
//   placeholder is not written;
// - a file that holds 8.3 names only (3DS) gets a short name for every longer one, kept apart
//   from the others and from the files beside it, and the picture is copied or written there
//   under that name; so does a file whose names have a length limit (the skin slots of MD2 and
//   MD3 files) for every name beyond it;
// - a native file that carries its pictures itself writes and copies no picture: a picture of a
//   file is named by it as above (a file elsewhere by the name it has), a changed one by the
//   PNG name it would be written under, so that it is written as a PNG once saved without them.
//
// Which files a save may replace is decided by the save of the model file (TModelSave, in
// common/model_save.h, which states the rule), never by a name, and at the moment it acts: a
// name that is taken by a file is passed over, to the next number, unless that file holds the
// bytes the save would write (it is named as it is, while it is still that file) or may be one of
// the model's own that the save replaces (with the model file, if it is still its own then;
// otherwise the picture takes a free name and the model file is written again naming it). A
// picture read from a file is named by that file only while the file still holds its pixels; else
// it is written from memory under a free name. A symbolic link at a name is another's as well
// (passed over; a file of the model's own that is replaced replaces the link, never the file it
// leads to). New pictures are written whole, one at a time, into the save's own hidden folder and
// then take their names, each only while no file has it. Every file the saved model file names is
// told to the save by its place beside the model file, however the save found it.
//
// Nothing of the model changes; the caller hands the table to the writers and keeps it after a
// successful save (with NoteSavedPictures), or removes the files written when the save fails.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/binary_stream.h"
#include "texture/material_file_names.h"

class TModelSave;

struct TTextureSaveRequest {
  const TGLMaterialLibrary* Library = nullptr;
  // The run's table; may be null (no texture was loaded from a file).
  const TMatFileNames* Names = nullptr;
  // The materials the saved file names (the model's face groups, with both texture layers
  // where the file keeps them); others keep their entries.
  std::vector<std::string> UsedMaterials;
  // The file the table's folderless names were found beside (the model's last file); may be
  // empty.
  std::string OldModelFile;
  std::string NewModelFile;
  // The file carries the pictures itself (the native file with its textures embedded): no
  // picture is written or copied.
  bool PicturesEmbedded = false;
  // The file holds bare file names only (3DS): a picture that is not beside the new file is
  // copied there.
  bool BareNames = false;
  // The file holds 8.3 names only (3DS).
  bool ShortNames = false;
  // The file holds names of at most this many bytes; 0: no limit.
  size_t MaxNameLength = 0;
  // The save of the new model file, which decides what may be replaced and puts the pictures in
  // place; null only for a file that carries its pictures (nothing is written beside it).
  TModelSave* Save = nullptr;
};

// The names a picture may take beside the new file, in the order tried: Stem + Ext, then Stem +
// "_" + n + Ext for n from 2; with Short the 8.3 forms of Stem + Ext (numbered with "~" from the
// second on). With MaxLength, Stem is cut so that each name keeps within it (at a character's
// start, so that a UTF-8 name stays whole).
struct TSaveNameCandidates {
  std::string Stem;
  std::string Ext;
  bool Short = false;
  size_t MaxLength = 0;
  std::string operator()(int32_t n) const;
};

struct TTextureSaveNames {
  // The run's table with the names this save writes, each with the full path of its file.
  TMatFileNames Names;
  // Picture files this save put in place beside the new file.
  std::vector<std::string> Written;
  // Every file the new model file names (full paths of the places it names), written by this
  // save or not.
  std::vector<std::string> Named;
  // The names this save gives in the new file's folder.
  std::vector<std::string> Taken;
  // The save of the new model file (may be null).
  TModelSave* Save = nullptr;
  // Each material whose picture the named file holds, once the save is done, that file, and the
  // hash of its bytes (0 when the save did not write them).
  struct TPictureFile {
    std::string Material;
    std::string File;
    uint64_t Hash = 0;
  };
  std::vector<TPictureFile> PictureFiles;
  // One line per name the save shortened to an 8.3 name or to the length limit
  // (ShortNameReportLine); empty when none.
  std::string ShortNamesReport;
  // The pictures the save names beside the new file, by the full path of their place: how each
  // is written anew under another name when what the save decided for it no longer holds.
  struct TPicture {
    std::string Material;
    // The name the model gave, for the report of shortened names.
    std::string Name;
    std::string File;
    std::string Full;
    // The names the picture may take instead.
    TSaveNameCandidates Candidates;
  };
  std::vector<TPicture> Pictures;
  // Pictures read from a file that no longer held them when the save looked (another program
  // changed it): the material and that file. The picture shown went to another name, which
  // PictureFiles tells.
  struct TChangedPicture {
    std::string Material;
    std::string File;
  };
  std::vector<TChangedPicture> ChangedPictures;
};

// Throws EFileError naming the material when a picture file cannot be written, with the
// system's reason; the files written before are removed again.
TTextureSaveNames TextureNamesForSave(const TTextureSaveRequest& Request);

// A write of the model file found files the save had decided on no longer so (TModelSave::
// TakeChanged): each picture among them takes a free name with its bytes (those the save meant
// to replace a file with, or its pixels written anew), and what names it follows. True when a
// name changed: the model file must be written again. Throws EFileError.
bool RenameChangedPictures(TTextureSaveNames& Saved, const TGLMaterialLibrary& Library,
                           const std::vector<std::string>& Changed);
// The save is done: each material's texture knows the file that now holds its pixels.
void NoteSavedPictures(const TTextureSaveNames& Saved, TGLMaterialLibrary& Library);
// What the save says once it ended about the pictures of ChangedPictures: one line for each
// file, naming the file the picture shown now is in; empty when none.
std::string ChangedPicturesReport(const TTextureSaveNames& Saved);
// Removes the picture files a save put in place (the save failed), each while nothing names it.
void RemoveWrittenPictures(TTextureSaveNames& Saved);
