#pragma once

// Edit > Undo and Edit > Redo: restore a snapshot of the whole model and bring every view of
// the main window back in step with it at once, without waiting for the deferred-update
// timer. In the texture painting mode both work on the texture images instead.

#include <cstdint>
#include <functional>
#include <string>

class TUndoA;
class TUndoTx;

// The page shown when a step runs (the inner pages of "animation" apart).
enum class TUndoPage { Other, Skeleton, Morph, Scenario, Primitive };

struct TUndoRedoServices {
  // Texture view and insert mode on with the first viewport active.
  std::function<bool()> TexturePaintingMode;
  // The material a texture step applies to.
  std::function<std::string()> UndoMaterialName;
  std::function<void()> UpdateMaterials;
  std::function<void(bool Silent)> UpdateMeshes;
  std::function<void()> UpdatePoints;
  std::function<void()> UpdatePointsColors;
  std::function<void()> UpdateTextureCoord;
  std::function<void()> UpdateGroups;
  // The display copies of the current mesh and of the other meshes, built at once.
  std::function<void()> BuildFreeForm;
  std::function<void()> BuildFreeFormPassive;
  // The skeleton page takes the restored bone, animation, frame and frame selection.
  std::function<void()> ApplySkeletonState;
  // With the skeleton enabled: bone to edit, rotation frame and bone axis lines; true when it
  // placed them (the full rebuild is then requested).
  std::function<bool()> PlaceBoneAxes;
  std::function<void()> RequestRebuildAll;
  std::function<void()> SwitchProxyOrMeshPanel;
  std::function<void()> RefreshMorphPage;
  std::function<void()> RefreshScenarioPage;
  std::function<void()> RefreshPrimitivePreview;
  std::function<TUndoPage()> ShownPage;
};

class TUndoRedoCommands {
 public:
  TUndoA* Undo = nullptr;
  TUndoTx* UndoTx = nullptr;
  TUndoRedoServices Services;

  void Undo1Click() { Step(false); }
  void Redo1Click() { Step(true); }
  // Edit > "Add custom undo".
  void Createcustomundo1Click();
  // The skeleton editor's undo points.
  void OnSkelUndoAdd(const std::string& Caption);

 private:
  void Step(bool Redo);
};
