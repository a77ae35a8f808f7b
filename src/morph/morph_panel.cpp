// The morph page's views as a whole: emptied for a new model, rebuilt at a saved selection.

#include "morph/morph_command_parts.h"
#include "morph/morph_commands.h"

void ClearMorphViews(TMorphViews& Views) {
  Views.AnimList.SetLines({}, -1);
  Views.ColTree.SetNodes({{"Root", -1, -1}}, -1);
  Views.MeshBoneTree.SetNodes({}, -1);
  Views.FrameList.SetLines({}, -1);
}

TMorphAnimSettings RefreshMorphPanel(const TMeshAs& Meshes, TMorphCols& Cols,
                                     const TMorphPanelSel& Sel, TMorphViews& Views) {
  // The saved node position gives the collection to show; fill by that node's data.
  int32_t Node = Sel[0];
  FillMorphColTree(Cols, Views.ColTree, -2);
  if (!MorphInRange(Node, static_cast<size_t>(Views.ColTree.Count()))) Node = -1;
  FillMorphColTree(Cols, Views.ColTree, Node >= 0 ? Views.ColTree.Data(Node) : -1);
  FillMorphAnimList(Cols, Views.ColTree, Views.AnimList, Sel[1]);
  FillMorphFrameList(Cols, Views.ColTree, Views.AnimList, Sel[2], Views.FrameList);
  FillMorphMeshBoneTree(Meshes, Cols, Views.ColTree, -2, Views.MeshBoneTree);
  TMorphAnimSettings Shown;
  int32_t C = -1, A = -1;
  if (GetTreeViewSelData(Views.ColTree, C) && !Cols[static_cast<size_t>(C)].IsProxy) {
    Shown.Enabled = true;
    if (MorphAnimListIsValid(Cols, Views.ColTree, Views.AnimList) &&
        GetListBoxSelIndex(Views.AnimList, A) &&
        MorphInRange(A, Cols[static_cast<size_t>(C)].Anims.size())) {
      const TMorphAnim& Anim = Cols[static_cast<size_t>(C)].Anims[static_cast<size_t>(A)];
      Shown.Show = true;
      Shown.Mode = Anim.Mode;
      Shown.Interval = std::clamp(Anim.Interval, 1, 10000);
    }
  }
  return Shown;
}
