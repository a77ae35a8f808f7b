#include "app/texture_folder_first.h"

#include "engine/material_library.h"

std::string FolderOfFile(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of("/\\");
  return Slash == std::string::npos ? std::string() : FileName.substr(0, Slash);
}

TTextureFolderFirst::TTextureFolderFirst(TGLMaterialLibrary& Library, const std::string& FileName)
    : FLibrary(Library), FSaved(Library.TexturePaths) {
  // A name without folder is a file of the current folder, which is then the model's own.
  std::string Folder = FolderOfFile(FileName);
  if (Folder.empty()) Folder.assign(1, FileName.find_first_of("/\\") == 0 ? '/' : '.');
  Library.TexturePaths = Folder + ";" + FSaved;
}

TTextureFolderFirst::~TTextureFolderFirst() {
  FLibrary.TexturePaths = FSaved;
}
