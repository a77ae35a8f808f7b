#pragma once

// What the editing commands ask of the user interface: messages, questions, input dialogs, the
// status bar, the keyboard's modifier keys, the camera and the page shown. The main window
// implements it once; tests use a fake. Every method has a "not available" default (a dialog
// that is not there is a cancelled one, a key that cannot be read is up), so a command run
// without a window changes the model and asks nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"

struct TCloneInItselfParams;

// The page of the left panel that is shown (the inner pages of "animation" apart).
enum class TEditorPage { Model, Material, Primitive, Skeleton, Morph, Scenario, Physics, Other };

class TEditorHost {
 public:
  virtual ~TEditorHost() = default;

  // ---- Messages and the status bar ----
  virtual void ShowMessage(const std::string& /*Text*/) {}
  // A failure or a refusal.
  virtual void ShowError(const std::string& Text) { ShowMessage(Text); }
  // A question with Yes and No; true for Yes.
  virtual bool ConfirmYesNo(const std::string& /*Text*/) { return true; }
  // Status bar panel 0..3.
  virtual void StatusText(int /*Panel*/, const std::string& /*Text*/) {}
  virtual void Beep() {}
  virtual void AddToLog(const std::string& /*Text*/) {}

  // ---- Modifier keys held now ----
  virtual bool ShiftDown() const { return false; }
  virtual bool CtrlDown() const { return false; }
  virtual bool AltDown() const { return false; }

  // ---- Input dialogs; true on OK. Items given as one text are lines ended by CR LF. ----
  virtual bool InputQuery(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                          std::string& /*Text*/) {
    return false;
  }
  virtual bool InputQueryRadio(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                               const std::vector<std::string>& /*Items*/, int32_t& /*Index*/) {
    return false;
  }
  virtual bool InputQuerySingle(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                float& /*Value*/, float /*Min*/, float /*Max*/,
                                int32_t /*Step*/) {
    return false;
  }
  // Bounds -1000000..1000000 on each axis, step 1.
  virtual bool InputQueryThreeSingles(const std::string& /*Caption*/,
                                      const std::string& /*Prompt*/, TAffineVector& /*V*/) {
    return false;
  }
  virtual bool InputQueryTwoCombos(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                   const std::string& /*Label2*/, const std::string& /*Items1*/,
                                   const std::string& /*Items2*/, int32_t& /*Index1*/,
                                   int32_t& /*Index2*/) {
    return false;
  }
  virtual bool InputQueryTwoLists(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                  const std::string& /*Label2*/, const std::string& /*Items1*/,
                                  const std::string& /*Items2*/, int32_t& /*Index1*/,
                                  int32_t& /*Index2*/, int32_t /*Rows*/) {
    return false;
  }
  virtual bool InputQueryComboAndSingle(const std::string& /*Caption*/,
                                        const std::string& /*Label1*/,
                                        const std::string& /*Label2*/,
                                        const std::string& /*Items*/, int32_t& /*Index*/,
                                        float& /*Value*/, float /*Min*/, float /*Max*/,
                                        int32_t /*Step*/) {
    return false;
  }
  virtual bool InputQueryListIndex(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                   const std::string& /*Items*/, int32_t& /*Index*/,
                                   int32_t /*Rows*/) {
    return false;
  }
  // The "Clone all faces" dialog.
  virtual bool AskCloneInItself(TCloneInItselfParams& /*Params*/) { return false; }

  // ---- Views ----
  // Number of the active viewport (0 the perspective view).
  virtual int32_t ActiveViewport() const { return 0; }
  // The active viewport's camera and its target; false without a viewport.
  virtual bool CameraPositions(TAffineVector& /*Camera*/, TAffineVector& /*Target*/) {
    return false;
  }
  // The unit viewing direction through the centre of the active viewport; false without one.
  virtual bool ViewCentreDirection(TAffineVector& /*Direction*/) { return false; }
  // Smooth camera flight: the target to Target, the camera to CameraPos.
  virtual void FlyCameraTo(const TAffineVector& /*Target*/, const TAffineVector& /*CameraPos*/) {}
  // True while the viewport shows the texture editor.
  virtual bool TextureViewShown() const { return false; }

  // ---- Pages ----
  virtual TEditorPage CurrentPage() const { return TEditorPage::Model; }
};
