#pragma once

// Which files a model file names, for a save that must tell whether another model file of a folder
// names a picture (or a material file) before it replaces or removes it.

#include "common/model_save.h"

// Reads the names a model file (of any format the program or a common tool writes, material files
// of OBJ files included) gives other files: every word of the file that has the form of a file
// name (a dot followed by a letter in its last part), words of text and strings of binary chunks
// alike (a word also as it ends after each extension in it: bytes after a string of a binary
// chunk may read as part of it), and for a material file an OBJ file names, that file's names
// too. It takes more names than the file's reader follows, never fewer: a name too many only
// keeps a file. A file is named by a word that ends with its name (bytes before a string of a
// binary chunk may read as part of it).
class TModelFileNamesReader : public TNamedFilesReader {
 public:
  bool IsModelFile(const std::string& Name) const override;
  std::optional<std::vector<std::string>> NamesIn(const std::string& File) const override;
};
