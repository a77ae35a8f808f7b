#pragma once

// The texture names a save writes, chosen so that the saved file finds every picture from its
// own folder in a later run, wherever the model came from:
//
// - a name that the new file's folder (or one of the library's texture folders) finds as the
//   same picture file stays as it is, a bare name beside the new file stays bare;
// - a picture file that lies in or below the new file's folder is named by its path relative
//   to that folder, with "/" between the folders;
// - a picture file elsewhere is copied beside the new file (readers never follow a name that
//   climbs out of the model's folder with "..", nor an absolute one), numbered when a
//   different file already holds its name;
// - a picture with no file behind it (skins read from inside a model file, baked or painted
//   pictures, pictures a plug-in handed back) is written as a PNG file beside the new file,
//   named after the model and the material and numbered when the name is taken;
// - a name whose file is nowhere to be found (the model showed the placeholder) is kept as it
//   was, so that the picture is found again once the file is back;
// - a file that holds 8.3 names only (3DS) gets a short name for every longer one, kept apart
//   from the others and from the files beside it, and the picture is copied or written there
//   under that name; so does a file whose names have a length limit (the skin slots of MD2 and
//   MD3 files) for every name beyond it.
//
// Nothing of the model changes; the caller hands the table to the writers and keeps it after a
// successful save, or removes the files written when the save fails.

#include <string>
#include <vector>

#include "texture/material_file_names.h"

class TGLMaterialLibrary;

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
  // The file carries the pictures itself (the native file with its textures embedded): a
  // picture without a file is not written out.
  bool PicturesEmbedded = false;
  // The file holds bare file names only (3DS): a picture that is not beside the new file is
  // copied there.
  bool BareNames = false;
  // The file holds 8.3 names only (3DS).
  bool ShortNames = false;
  // The file holds names of at most this many bytes; 0: no limit.
  size_t MaxNameLength = 0;
};

struct TTextureSaveNames {
  // The run's table with the names this save writes, each with the full path of its file.
  TMatFileNames Names;
  // Picture files this save wrote or copied beside the new file.
  std::vector<std::string> Written;
  // One line per name the save shortened to an 8.3 name or to the length limit
  // (ShortNameReportLine); empty when none.
  std::string ShortNamesReport;
};

// Throws EFileError naming the material when a picture file cannot be written; the files
// written before are removed again.
TTextureSaveNames TextureNamesForSave(const TTextureSaveRequest& Request);

// Removes the picture files a save wrote (the save failed).
void RemoveWrittenPictures(const TTextureSaveNames& Saved);
