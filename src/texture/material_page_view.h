#pragma once

// What the texture page's controller asks of the "material" page: the materials list, the
// colour and option editors, the texture preview, the file dialogs, the clipboard and the
// material library file (whose codec lives in the file layer). The page implements it; tests
// use a fake. Every service has a "not available" default.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

class TGLMaterialLibrary;
class TGLLibMaterial;

class TMaterialPageView {
 public:
  virtual ~TMaterialPageView() = default;

  // ---- The materials list (ListBox1) ----
  virtual void SetMaterialItems(const std::vector<std::string>& /*Names*/) {}
  virtual std::vector<std::string> MaterialItems() const { return {}; }
  // -1 for none.
  virtual int32_t MaterialItemIndex() const { return -1; }
  virtual void SetMaterialItemIndex(int32_t /*Index*/) {}
  // The material page is the active page.
  virtual bool MaterialViewShown() const { return false; }

  // ---- Editors and preview ----
  // The five colour editors and the options frame take the material; ListIndex is the list's
  // item index (the options frame's name lists leave that material out).
  virtual void LoadMaterialEditors(TGLMaterialLibrary& /*Library*/, int32_t /*ListIndex*/,
                                   TGLLibMaterial& /*Material*/) {}
  // No material is chosen: the colour editors and the options frame are empty and take no
  // input until LoadMaterialEditors.
  virtual void ShowNoMaterial() {}
  // Image2: the texture's picture, shown when Visible, with its hint.
  virtual void ShowTexturePreview(const QImage& /*Picture*/, bool /*Visible*/,
                                  const std::string& /*Hint*/) {}

  // ---- Dialogs; true on OK ----
  virtual bool AskOpenPicture(std::string& /*FileName*/) { return false; }
  // The save dialog starts at FileName; FilterExtension is the extension of its selected
  // filter (".bmp"), before and after.
  virtual std::string SavePictureFilterExtension() const { return {}; }
  virtual bool AskSavePicture(std::string& /*FileName*/, std::string& /*FilterExtension*/) {
    return false;
  }
  virtual bool AskOpenLibrary(std::string& /*FileName*/) { return false; }
  virtual bool AskSaveLibrary(std::string& /*FileName*/) { return false; }
  // The folder chooser, caption "Choose folder".
  virtual bool ChooseFolder(std::string& /*Folder*/) { return false; }
  virtual void ShowMessage(const std::string& /*Text*/) {}

  // ---- The material library file; false with Error, the library as it was ----
  virtual bool LoadMaterialLibrary(const std::string& /*FileName*/, std::string& Error) {
    Error = "Not available";
    return false;
  }
  virtual bool SaveMaterialLibrary(const std::string& /*FileName*/, std::string& Error) {
    Error = "Not available";
    return false;
  }

  // ---- Clipboard ----
  // The clipboard's picture; false when it holds none.
  virtual bool ClipboardImage(QImage& /*Image*/) { return false; }
  virtual void SetClipboardImage(const QImage& /*Image*/) {}
};
