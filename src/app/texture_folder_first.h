#pragma once

// Texture files named by a model file are looked for in its folder first, for the time of the
// read (the readers' working libraries copy the folders from the document's library).

#include <string>

class TGLMaterialLibrary;

// The folder part of a file name, without the last separator; empty for a bare name.
std::string FolderOfFile(const std::string& FileName);

// Puts the model file's folder before the library's texture folders while it lives, and gives
// the library its folders back when it goes.
class TTextureFolderFirst {
 public:
  TTextureFolderFirst(TGLMaterialLibrary& Library, const std::string& FileName);
  ~TTextureFolderFirst();
  TTextureFolderFirst(const TTextureFolderFirst&) = delete;
  TTextureFolderFirst& operator=(const TTextureFolderFirst&) = delete;

 private:
  TGLMaterialLibrary& FLibrary;
  std::string FSaved;
};
