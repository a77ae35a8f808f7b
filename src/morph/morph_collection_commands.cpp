// The collections tree, the meshes-and-bones tree and the commands on collections, member
// meshes, bones and the collider name.

#include <algorithm>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ascii_text.h"
#include "morph/morph_command_parts.h"
#include "morph/morph_commands.h"
#include "morph/scenarios.h"

namespace {

// Builds the collections tree and the meshes-and-bones tree from the records and edits the
// hierarchies behind them. Parents are held by name but attachments to bones (ParentBone) by
// index, so a rename must rewrite names, while sorting or deleting bones must remap indices.
// Filling a tree can also change the records: an entry that cannot be placed loses its parent name
// and moves to the top. Commands reach a record through the node's data rather than its position
// and call MorphUndoHook before they write. The button methods then repair, sort parents first or
// refill the tree as the change requires.
std::string ColNodeCaption(const TMorphCol& C) {
  std::string S = "Bone " + std::to_string(static_cast<int64_t>(C.ParentBone) + 1) + ") " + C.Name;
  S += ' ';
  if (C.IsProxy) S += "[" + C.ProxyName + "]";
  return S;
}

// Steps from collection From up its parents (by name, as the tree places them) reach Anc.
bool ColIsBelow(const TMorphCols& Cols, int32_t From, int32_t Anc) {
  int32_t C = From;
  // A chain without repeats has at most Cols.size() members, so the step limit ends the walk when
  // parent names form a loop. From equal to Anc counts as below.
  for (size_t Step = 0; Step <= Cols.size() && C >= 0; ++Step) {
    if (C == Anc) return true;
    C = IndexOfMorphCol(Cols, Cols[static_cast<size_t>(C)].ParentName);
  }
  return false;
}

// The bones' counterpart of ColIsBelow, with the same step limit against loops in the parent
// names.
bool BoneIsBelow(const TMorphCol& Col, int32_t From, int32_t Anc) {
  int32_t B = From;
  for (size_t Step = 0; Step <= Col.BonesNames.size() && B >= 0; ++Step) {
    if (B == Anc) return true;
    B = IndexOfMorphBone(Col, Col.BonesNames[static_cast<size_t>(B)].ParentName);
  }
  return false;
}

// Where each collection goes when the collections are sorted parents first (old index to
// new), from a light copy tagged with the old indices.
std::vector<int32_t> ColSortOrder(const TMorphCols& Cols) {
  TMorphCols Light(Cols.size());
  for (size_t i = 0; i < Cols.size(); ++i) {
    Light[i].Name = Cols[i].Name;
    Light[i].ParentName = Cols[i].ParentName;
    // ParentBone is borrowed to carry the old index through the sort; the real value is not needed
    // in the copy. If the sorted tags read 2, 0, 1, then NewOf becomes 1, 2, 0: old collection 2
    // is now first.
    Light[i].ParentBone = MorphCount(i);
  }
  SortMorphColsByParent(Light);
  std::vector<int32_t> NewOf(Cols.size());
  for (size_t k = 0; k < Light.size(); ++k)
    NewOf[static_cast<size_t>(Light[k].ParentBone)] = MorphCount(k);
  return NewOf;
}

// Lets callers skip the undo point and the change mark when the order is already right.
bool IsIdentityOrder(const std::vector<int32_t>& NewOf) {
  for (size_t i = 0; i < NewOf.size(); ++i)
    if (NewOf[i] != MorphCount(i)) return false;
  return true;
}

// Where each bone of the collection goes when its bones are sorted parents first (old index
// to new). The sort runs on a light copy whose names are tags of the old indices.
std::vector<int32_t> BoneSortOrder(const TMorphCol& Col) {
  const size_t N =
      std::min(Col.BonesNames.size(), static_cast<size_t>(std::max(Col.BonesCount, 0)));
  auto Tag = [](size_t i) { return "\x01" + std::to_string(i); };
  TMorphCol Light;
  Light.BonesCount = MorphCount(N);
  Light.BonesNames.resize(N);
  for (size_t i = 0; i < N; ++i) {
    const std::string& Parent = Col.BonesNames[i].ParentName;
    // The parent is resolved on the real names first and then written as a tag. Since each tag is
    // unique, bones that share a name can still be told apart after the sort.
    const int32_t P = Parent.empty() ? -1 : IndexOfMorphBone(Col, Parent);
    Light.BonesNames[i].Name = Tag(i);
    Light.BonesNames[i].ParentName = P >= 0 ? Tag(static_cast<size_t>(P)) : Parent;
  }
  SortMorphColBones(Light);
  std::vector<int32_t> NewOf(N);
  // Dropping the one-character prefix leaves the old index as digits.
  for (size_t k = 0; k < N; ++k)
    NewOf[std::stoul(Light.BonesNames[k].Name.substr(1))] = MorphCount(k);
  return NewOf;
}

// Collections hanging on bones of collection C (directly, or on a proxy of it) follow their
// bone to its new index: Map(old ParentBone).
template <class F>
void FollowParentBones(TMorphCols& Cols, int32_t C, F&& Map) {
  for (size_t k = 0; k < Cols.size(); ++k) {
    TMorphCol& Child = Cols[k];
    const int32_t P = IndexOfMorphCol(Cols, Child.ParentName);
    // Collections whose parent is not found have no bone to follow, and C does not hang on itself.
    if (P < 0 || MorphCount(k) == C) continue;
    const TMorphCol& Parent = Cols[static_cast<size_t>(P)];
    if (P == C || (Parent.IsProxy && IndexOfMorphCol(Cols, Parent.ProxyName) == C))
      Child.ParentBone = Map(Child.ParentBone);
  }
}

// The bones of a collection placed as the meshes-and-bones tree shows them. Bones are taken in
// passes in index order, each placed under the first bone in tree order that bears its parent's
// name; a bone listed before its parent waits for a later pass. Walked as events ordered by
// (pass, index), so a long chain listed children first costs n log n, not n passes of n.
struct TBoneLayout {
  // Parent bone of each placed bone (-1 a root), its children in the order placed, and which
  // bones stayed unplaced (their parent is missing or on a cycle).
  std::vector<int32_t> Parent;
  std::vector<std::vector<int32_t>> Children;
  std::vector<int32_t> Roots;
  std::vector<char> Placed;
};

// Places the first N bones without changing Col. For C (parent B), B (parent A), A (root) in index
// order, A is placed in pass 1, B in pass 2 and C in pass 3; listed parents first, all three fall
// into pass 1. Bones whose parent never gets placed receive no event and stay unplaced.
TBoneLayout LayOutBones(const TMorphCol& Col, size_t N) {
  TBoneLayout L;
  L.Parent.assign(N, -1);
  L.Children.resize(N);
  L.Placed.assign(N, 0);
  std::vector<int32_t> RankUnder(N, 0);
  std::vector<std::string> Key(N);
  std::unordered_map<std::string, std::vector<int32_t>> Waiting, PlacedByName;
  using TEvent = std::pair<int64_t, int32_t>;  // pass, bone
  std::priority_queue<TEvent, std::vector<TEvent>, std::greater<TEvent>> Events;
  std::vector<int64_t> Best(N, std::numeric_limits<int64_t>::max());
  for (size_t j = 0; j < N; ++j) {
    // Names are folded to lower case for both the bone and the parent lookup, so a difference in
    // ASCII case does not separate a child from its parent.
    Key[j] = LowerAsciiText(Col.BonesNames[j].Name);
    const std::string& P = Col.BonesNames[j].ParentName;
    if (P.empty()) {
      Best[j] = 1;
      Events.emplace(1, static_cast<int32_t>(j));
    } else {
      Waiting[LowerAsciiText(P)].push_back(static_cast<int32_t>(j));
    }
  }
  // Tree order of two placed bones: compare their paths of child ranks from the top.
  auto Path = [&](int32_t B) {
    std::vector<int32_t> Ranks;
    for (; B >= 0; B = L.Parent[static_cast<size_t>(B)]) Ranks.push_back(RankUnder[B]);
    std::reverse(Ranks.begin(), Ranks.end());
    return Ranks;
  };
  while (!Events.empty()) {
    const auto [Pass, J] = Events.top();
    Events.pop();
    const auto j = static_cast<size_t>(J);
    // A bone may have been queued more than once; only the event for its earliest known pass
    // counts, and the rest are stale.
    if (L.Placed[j] || Best[j] != Pass) continue;
    int32_t Parent = -1;
    if (!Col.BonesNames[j].ParentName.empty()) {
      const std::vector<int32_t>& Cands =
          PlacedByName.at(LowerAsciiText(Col.BonesNames[j].ParentName));
      Parent = Cands.front();
      // Several placed bones share the parent's name, so the topmost in the tree wins. Paths
      // compare element by element: the second child of the first root has path 0, 1 and comes
      // before the second root with path 1.
      if (Cands.size() > 1) {
        std::vector<int32_t> BestPath = Path(Parent);
        for (size_t k = 1; k < Cands.size(); ++k) {
          std::vector<int32_t> P = Path(Cands[k]);
          if (P < BestPath) {
            BestPath = std::move(P);
            Parent = Cands[k];
          }
        }
      }
    }
    std::vector<int32_t>& Siblings = Parent < 0 ? L.Roots : L.Children[static_cast<size_t>(Parent)];
    // The rank is fixed at placing, as siblings are only appended; Path relies on that.
    RankUnder[j] = MorphCount(Siblings.size());
    Siblings.push_back(J);
    L.Parent[j] = Parent;
    L.Placed[j] = 1;
    PlacedByName[Key[j]].push_back(J);
    const auto W = Waiting.find(Key[j]);
    if (W == Waiting.end()) continue;
    // The waiting list is kept after use, because another bone of the same name may be placed
    // later and offer its children an earlier pass.
    for (const int32_t K : W->second) {
      const auto k = static_cast<size_t>(K);
      if (L.Placed[k]) continue;
      // Later in index order: the same pass finds it; earlier: the next pass.
      const int64_t At = K > J ? Pass : Pass + 1;
      if (At < Best[k]) {
        Best[k] = At;
        Events.emplace(At, K);
      }
    }
  }
  return L;
}

}  // namespace

// ---- Collections tree ----

void FillMorphColTree(TMorphCols& Cols, TMorphTree& Tree, int32_t Sel) {
  const int32_t N = MorphCount(Cols.size());
  int32_t Target = Sel;
  if (Sel < -1 || Sel >= N) {
    const int32_t Node = Tree.Selected();
    Target = Node >= 0 ? Tree.Data(Node) : -1;
  }
  TMorphTreeNodes Nodes;
  Nodes.reserve(Cols.size() + 1);
  Nodes.push_back({"Root", -1, -1});
  // Children are grouped by parent name once, in index order, so siblings appear in the order of
  // the collections and the walk needs no repeated search.
  std::unordered_map<std::string, std::vector<int32_t>> ByParent;
  for (int32_t i = 0; i < N; ++i)
    ByParent[LowerAsciiText(Cols[static_cast<size_t>(i)].ParentName)].push_back(i);
  auto KidsOf = [&](const std::string& Name) -> const std::vector<int32_t>* {
    const auto It = ByParent.find(LowerAsciiText(Name));
    return It == ByParent.end() ? nullptr : &It->second;
  };
  std::vector<char> Placed(Cols.size(), 0);
  // Depth first without recursion: a file may chain thousands of collections.
  struct TLevel {
    const std::vector<int32_t>* Kids;
    size_t Next;
    int32_t Node;
  };
  // Starts with the collections that have no parent name, under node 0, the root.
  std::vector<TLevel> Stack{{KidsOf(""), 0, 0}};
  while (!Stack.empty()) {
    TLevel& Top = Stack.back();
    if (!Top.Kids || Top.Next >= Top.Kids->size()) {
      Stack.pop_back();
      continue;
    }
    const int32_t i = (*Top.Kids)[Top.Next++];
    // Copied out now: the push at the end of the loop may reallocate the stack and leave Top
    // dangling.
    const int32_t ParentNode = Top.Node;
    // Two collections with the same name would each list the same children; the first visit claims
    // them, so a collection gets one node.
    if (Placed[static_cast<size_t>(i)]) continue;
    Placed[static_cast<size_t>(i)] = 1;
    const TMorphCol& C = Cols[static_cast<size_t>(i)];
    Nodes.push_back({ColNodeCaption(C), i, ParentNode});
    Stack.push_back({KidsOf(C.Name), 0, MorphCount(Nodes.size()) - 1});
  }
  for (int32_t i = 0; i < N; ++i) {
    if (Placed[static_cast<size_t>(i)]) continue;
    TMorphCol& C = Cols[static_cast<size_t>(i)];
    // Left over are collections with a missing parent or on a loop, and those hanging below them.
    // Each goes straight under the root and its record is changed to match. This also makes the
    // node count Cols.size() + 1, which MorphColTreeIsValid tests.
    C.ParentName.clear();
    Nodes.push_back({ColNodeCaption(C), i, 0});
  }
  int32_t SelNode = -1;
  for (size_t k = 0; k < Nodes.size(); ++k) {
    if (Nodes[k].Data == Target) {
      SelNode = MorphCount(k);
      break;
    }
  }
  Tree.SetNodes(std::move(Nodes), SelNode);
}

// One node per collection plus the root is all that is compared, so renames and new parents need
// an explicit refill. A stale tree is rebuilt but still reported as false, because the caller's
// idea of the selection may no longer hold.
bool MorphColTreeIsValid(TMorphCols& Cols, TMorphTree& Tree) {
  if (static_cast<size_t>(Tree.Count()) == Cols.size() + 1) return true;
  FillMorphColTree(Cols, Tree, -2);
  return false;
}

// False for the root, whose data is -1, and when nothing is selected; Index is then -1.
bool GetTreeViewSelData(const TMorphTree& Tree, int32_t& Index) {
  const int32_t Node = Tree.Selected();
  Index = Node >= 0 ? Tree.Data(Node) : -1;
  return Index >= 0 && Index <= Tree.Count() - 1;
}

// ---- Meshes-and-bones tree ----

bool FillMorphMeshBoneTree(const TMeshAs& Meshes, TMorphCols& Cols, TMorphTree& ColTree,
                           int32_t Sel, TMorphTree& Tree) {
  const int32_t Remembered = Sel >= 0 ? Sel : Tree.Selected();
  TMorphTreeNodes Nodes{{"Meshes and bones", -1, -1}};
  int32_t C = -1;
  if (!MorphColTreeIsValid(Cols, ColTree) || !GetTreeViewSelData(ColTree, C) ||
      Cols[static_cast<size_t>(C)].IsProxy) {
    Tree.SetNodes(std::move(Nodes), 0);
    return false;
  }
  TMorphCol& Col = Cols[static_cast<size_t>(C)];
  int32_t Number = 0;
  for (const size_t m : MorphMembers(Meshes, Cols, C)) {
    Nodes.push_back({std::to_string(++Number) + " mesh) " + Meshes[m].Name,
                     kMorphMeshNodeBase + MorphCount(m), 0});
  }
  // Node data above 99999 mean meshes, so only that many bones can be listed.
  const size_t NB = std::min<size_t>(Col.BonesNames.size(), kMorphMeshNodeBase);
  const TBoneLayout L = LayOutBones(Col, NB);
  auto Caption = [&](int32_t B) {
    return std::to_string(static_cast<int64_t>(B) + 1) + " bone) " +
           Col.BonesNames[static_cast<size_t>(B)].Name;
  };
  // Depth first: each bone after its parent, children in the order they were placed.
  std::vector<std::pair<int32_t, int32_t>> Stack;  // bone, parent node
  // Pushed in reverse so that the first root is popped first; the children below are pushed the
  // same way.
  for (auto R = L.Roots.rbegin(); R != L.Roots.rend(); ++R) Stack.emplace_back(*R, 0);
  // The roots go under the first node after the meshes, in the order placed.
  while (!Stack.empty()) {
    const auto [B, ParentNode] = Stack.back();
    Stack.pop_back();
    Nodes.push_back({Caption(B), B, ParentNode});
    const int32_t Node = MorphCount(Nodes.size()) - 1;
    const std::vector<int32_t>& Kids = L.Children[static_cast<size_t>(B)];
    for (auto K = Kids.rbegin(); K != Kids.rend(); ++K) Stack.emplace_back(*K, Node);
  }
  for (size_t j = 0; j < NB; ++j) {
    if (L.Placed[j]) continue;
    // Bones with a missing or looping parent become roots in the record as well, so the tree and
    // the data agree.
    Col.BonesNames[j].ParentName.clear();
    Nodes.push_back({Caption(MorphCount(j)), MorphCount(j), 0});
  }
  const int32_t Count = MorphCount(Nodes.size());
  // The heading node is present in each case, so Count is at least 1 and the clamp range is valid.
  Tree.SetNodes(std::move(Nodes), std::clamp(Remembered, 0, Count - 1));
  return true;
}

bool GetSelMorphBoneIndex(const TMorphTree& Tree, int32_t& Bone) {
  const int32_t Node = Tree.Selected();
  Bone = Node >= 0 ? Tree.Data(Node) : -1;
  return Node >= 0 && Bone >= 0 && Bone < kMorphMeshNodeBase;
}

// Tells only that the node stands for a mesh. Mesh may still lie past the list if the tree is
// stale, and is negative when the result is false; GetSelMorphMeshIndex adds the range check.
bool IsMorphMeshNodeSelected(const TMorphTree& Tree, int32_t& Mesh) {
  const int32_t Node = Tree.Selected();
  const int32_t D = Node >= 0 ? Tree.Data(Node) : -1;
  Mesh = D - kMorphMeshNodeBase;
  return Node >= 0 && D >= kMorphMeshNodeBase;
}

bool GetSelMorphMeshIndex(const TMeshAs& Meshes, const TMorphTree& Tree, int32_t& Mesh) {
  return IsMorphMeshNodeSelected(Tree, Mesh) && MorphInRange(Mesh, Meshes.size());
}

int32_t GetMorphMeshNodeIndex(const TMeshAs& Meshes, const TMorphTree& Tree) {
  int32_t Mesh = -1;
  return GetSelMorphMeshIndex(Meshes, Tree, Mesh) ? Mesh : -1;
}

// Node 0 is the root and -1 means no selection; neither can be dragged.
bool MorphColDragAllowed(const TMorphTree& Tree) {
  return Tree.Selected() > 0;
}

// Mesh nodes stay put: only nodes whose data is a bone index can be dragged.
bool MorphBoneDragAllowed(const TMorphTree& Tree) {
  const int32_t Node = Tree.Selected();
  return Node > 0 && Tree.Data(Node) >= 0 && Tree.Data(Node) < kMorphMeshNodeBase;
}

// ---- Collection commands ----

void TMorphCommands::MorphUndoHook(const std::string& Caption) {
  FDoc.Undo.AddUndoPoint(Caption);
  FDoc.Mark(TChange::Morph);
  FChanged = true;
}

// Inserts before the selected collection, or at 0 when none is selected, and returns that index,
// or -1 when cancelled. The new record starts as a copy of the selected one, so what is not reset
// below is kept from it.
int32_t TMorphCommands::InsertMorphCol(bool Refresh) {
  TMorphCols& Cols = FDoc.MorphCols;
  if (!MorphColTreeIsValid(Cols, FViews.ColTree)) return -1;
  std::string Targets;
  std::vector<int32_t> TargetCols;
  for (size_t i = 0; i < Cols.size(); ++i) {
    // Only real collections can be a proxy's target, so a proxy never points to another proxy
    // through this dialog. With none to offer, the question is skipped and a plain collection is
    // made.
    if (Cols[i].IsProxy) continue;
    Targets += Cols[i].Name + "\r\n";
    TargetCols.push_back(MorphCount(i));
  }
  bool Proxy = false;
  std::string TargetName;
  if (!TargetCols.empty()) {
    int32_t Choice = std::clamp(InsertChoice, 0, 1);
    if (!FHost.InputQueryRadio("Vertex animation collection creating", "What to create?",
                               {"Collection", "Proxy"}, Choice) ||
        Choice < 0 || Choice > 1) {
      return -1;
    }
    InsertChoice = Choice;
    Proxy = Choice == 1;
    if (Proxy) {
      int32_t T = 0;
      if (!FHost.InputQueryComboIndex("Taget coollection selection", "Select the target collection",
                                      Targets, T) ||
          !MorphInRange(T, TargetCols.size())) {
        return -1;
      }
      // Kept as a name, because the insert below shifts the indices.
      TargetName = Cols[static_cast<size_t>(TargetCols[static_cast<size_t>(T)])].Name;
    }
  }
  int32_t Pos = 0;
  if (!GetTreeViewSelData(FViews.ColTree, Pos)) Pos = 0;
  MorphUndoHook("Insert collection of vertex animation");
  const auto P = static_cast<size_t>(Pos);
  if (Cols.empty()) {
    Cols.emplace_back();
  } else {
    TMorphCol Copy;
    CopyMorphCol(Copy, Cols[P]);
    Cols.insert(Cols.begin() + Pos, std::move(Copy));
  }
  TMorphCol& New = Cols[P];
  New.Name = UniqueMorphColName(Cols, Proxy ? "Proxy" : "Anim", 1);
  if (Proxy) {
    // A proxy drops the copied bones and animations and refers to its target by name alone.
    New.BonesCount = 0;
    New.SelAnim = -1;
    New.SelFrame = -1;
    New.Anims.clear();
    New.BonesNames.clear();
    New.IsProxy = true;
    New.ProxyName = TargetName;
    New.ColliderName = "Collider1";
  } else {
    // The copied record may have been a proxy, so its proxy marks are cleared.
    New.IsProxy = false;
    New.ProxyName.clear();
    New.ColliderName.clear();
  }
  if (Refresh) FillMorphColTree(Cols, FViews.ColTree, -2);
  return Pos;
}

int32_t TMorphCommands::DeleteMorphCol(bool Refresh) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t I = -1;
  if (!TreeGuard(I)) return -1;
  MorphUndoHook("Delete collection of vertex animation");
  const TMorphCol& Gone = Cols[static_cast<size_t>(I)];
  for (size_t k = 0; k < Cols.size(); ++k) {
    // Children move up to the deleted collection's parent: with A over B over C, deleting B leaves
    // C under A. This must come before the erase, after which Gone would refer to another record.
    if (MorphCount(k) != I && SameTextAscii(Cols[k].ParentName, Gone.Name))
      Cols[k].ParentName = Gone.ParentName;
  }
  Cols.erase(Cols.begin() + I);
  if (Refresh) FillMorphColTree(Cols, FViews.ColTree, -2);
  return I;
}

// Links to a collection are names, so parents, proxies, member meshes and scenarios are all
// rewritten from the old name. A name already in use brings the question back with the last answer
// in it.
bool TMorphCommands::RenameMorphCol(bool Refresh) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t I = -1;
  if (!TreeGuard(I)) return false;
  // A copy, not a reference: it is still compared with the links after the prompt and must keep
  // the old text throughout.
  const std::string Old = Cols[static_cast<size_t>(I)].Name;
  std::string Answer = Old;
  for (;;) {
    if (!FHost.InputQuery("Rename vertex animation collection", "Enter a new name", Answer) ||
        Answer.empty() || Answer == Old) {
      return false;
    }
    if (IndexOfMorphCol(Cols, Answer) < 0) break;
  }
  MorphUndoHook("Rename morph collection");
  for (TMorphCol& C : Cols) {
    if (SameTextAscii(C.ParentName, Old)) C.ParentName = Answer;
    if (SameTextAscii(C.ProxyName, Old)) C.ProxyName = Answer;
  }
  for (TMeshA& M : FDoc.MeshA1)
    if (SameTextAscii(M.MorphName, Old)) M.MorphName = Answer;
  RenameMorphColInScenarios(FDoc.Scenarios, Old, Answer);
  Cols[static_cast<size_t>(I)].Name = Answer;
  if (Refresh) FillMorphColTree(Cols, FViews.ColTree, -2);
  return true;
}

// Takes node positions and returns TargetNode, or -1 when refused. Dropping on the root clears the
// parent name. Dropping on the present parent succeeds without an undo point.
int32_t TMorphCommands::MorphColTreeDragDrop(int32_t TargetNode, bool Refresh,
                                             int32_t DraggedNode) {
  TMorphCols& Cols = FDoc.MorphCols;
  TMorphTree& Tree = FViews.ColTree;
  if (!MorphColTreeIsValid(Cols, Tree)) return -1;
  const int32_t N = MorphCount(Cols.size());
  const int32_t Nodes = Tree.Count();
  if (!MorphInRange(TargetNode, static_cast<size_t>(Nodes)) ||
      !MorphInRange(DraggedNode, static_cast<size_t>(Nodes)) || TargetNode == DraggedNode ||
      DraggedNode == 0) {
    return -1;
  }
  const int32_t T = Tree.Data(TargetNode), D = Tree.Data(DraggedNode);
  if (T < -1 || T >= N || D < 0 || D >= N) return -1;
  // A collection hung below its own descendant would leave the tree: refused.
  if (T >= 0 && ColIsBelow(Cols, T, D)) {
    FHost.Beep();
    return -1;
  }
  const std::string NewParent = T < 0 ? std::string() : Cols[static_cast<size_t>(T)].Name;
  TMorphCol& Dragged = Cols[static_cast<size_t>(D)];
  if (Dragged.ParentName != NewParent) {
    MorphUndoHook("Set parent collection");
    Dragged.ParentName = NewParent;
  }
  if (Refresh) FillMorphColTree(Cols, Tree, D);
  return TargetNode;
}

bool TMorphCommands::SetMorphColParentBone() {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t I = -1;
  if (!TreeGuard(I)) return false;
  const int32_t P = IndexOfMorphCol(Cols, Cols[static_cast<size_t>(I)].ParentName);
  if (P < 0) return false;
  int32_t Offer = P;
  int32_t Preset = Cols[static_cast<size_t>(I)].ParentBone;
  // A proxy has no bones, so the bones offered are those of its target. ParentBone then indexes
  // the target's bones, as FollowParentBones also assumes.
  if (Cols[static_cast<size_t>(P)].IsProxy) {
    Offer = IndexOfMorphCol(Cols, Cols[static_cast<size_t>(P)].ProxyName);
    if (Offer < 0) return false;
    Preset = Cols[static_cast<size_t>(P)].ParentBone;
  }
  const TMorphCol& O = Cols[static_cast<size_t>(Offer)];
  std::string Lines;
  for (int32_t k = 0; k < O.BonesCount; ++k) {
    const std::string Name =
        MorphInRange(k, O.BonesNames.size()) ? O.BonesNames[static_cast<size_t>(k)].Name : "";
    Lines += "Bone " + std::to_string(static_cast<int64_t>(k) + 1) + " " + Name + "\r\n";
  }
  // Without bones there is nothing to choose, and the clamp below would get an upper limit under
  // its lower one.
  if (Lines.empty()) {
    FHost.Beep();
    return false;
  }
  int32_t Chosen = std::clamp(Preset, 0, O.BonesCount - 1);
  if (!FHost.InputQueryComboIndex("Select parent", "animation # bone", Lines, Chosen) ||
      Chosen < 0 || Chosen >= O.BonesCount) {
    return false;
  }
  TMorphCol& Col = Cols[static_cast<size_t>(I)];
  // Chosen counts from 0 although the captions count from 1: the row Bone 3 stores 2.
  if (Col.ParentBone != Chosen) {
    MorphUndoHook("Collection set parent bone");
    Col.ParentBone = Chosen;
  }
  return true;
}

// ---- Member meshes, bones, collider name ----

int32_t TMorphCommands::AddMorphColMeshOrBone() {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!ColGuard(C)) return -1;
  std::string Lines = "<Add Bone>\r\n";
  std::vector<size_t> Listed;
  for (size_t m = 0; m < FDoc.MeshA1.size(); ++m) {
    const TMeshA& M = FDoc.MeshA1[m];
    // Meshes that already belong to a collection are not offered, so a mesh has to be released
    // before it can join another.
    if (M.VertexAnim || M.MeshType == mtProxy) continue;
    Lines += M.Name + "\r\n";
    Listed.push_back(m);
  }
  int32_t K = 0;
  if (!FHost.InputQueryComboIndex("Assign mesh to collection", "Choose mesh", Lines, K) || K < 0 ||
      static_cast<size_t>(K) > Listed.size()) {
    return -1;
  }
  TMorphCol& Col = Cols[static_cast<size_t>(C)];
  if (K >= 1) {
    // Row 0 is the line for a new bone, so row K stands for Listed[K - 1]; that is also why K may
    // equal the size of Listed.
    const size_t m = Listed[static_cast<size_t>(K) - 1];
    MorphUndoHook("Vertex animation add mesh0");
    FDoc.MeshA1[m].MorphName = Col.Name;
    FDoc.MeshA1[m].VertexAnim = true;
    FDoc.Mark(TChange::Meshes);
    return MorphCount(m);
  }
  MorphUndoHook("Vertex animation add bone");
  // The free name is looked for before the unnamed new entry is added.
  const std::string Name = FreeMorphBoneName(Col, "Bone");
  Col.BonesCount = std::max(Col.BonesCount, 0) + 1;
  Col.BonesNames.resize(static_cast<size_t>(Col.BonesCount));
  Col.BonesNames.back().Name = Name;
  Col.BonesNames.back().ParentName.clear();
  return -2;
}

// Uses the same results as AddMorphColMeshOrBone: a mesh index, -2 for a bone, -1 for nothing. The
// mesh case is tried first, then the bone case.
int32_t TMorphCommands::DeleteMorphColMeshOrBone() {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!ColGuard(C)) return -1;
  int32_t Mesh = -1, B = -1;
  if (GetSelMorphMeshIndex(FDoc.MeshA1, FViews.MeshBoneTree, Mesh)) {
    TMeshA& M = FDoc.MeshA1[static_cast<size_t>(Mesh)];
    // A tree left from another collection names a mesh this one does not hold.
    if (!M.VertexAnim || IndexOfMorphCol(Cols, M.MorphName) != C) {
      FillMorphMeshBoneTree(FDoc.MeshA1, Cols, FViews.ColTree, -2, FViews.MeshBoneTree);
      return -1;
    }
    if (!FHost.ConfirmYesNo("Delete all vertex animations for selected mesh ?")) return -1;
    MorphUndoHook("Vertex animation delete mesh");
    // These three fields together tie the mesh to the collection; once they are cleared it can be
    // offered for adding again.
    M.VertexAnim = false;
    M.MAnims.clear();
    M.MorphName.clear();
    FDoc.Mark(TChange::Meshes);
    return Mesh;
  }
  TMorphCol& Col = Cols[static_cast<size_t>(C)];
  if (!GetSelMorphBoneIndex(FViews.MeshBoneTree, B) || B >= Col.BonesCount) return -1;
  if (!FHost.ConfirmYesNo("Delete selected bone with animations?")) return -1;
  MorphUndoHook("Vertex animation delete bone");
  const auto b = static_cast<size_t>(B);
  for (TMorphAnim& A : Col.Anims) {
    // Tracks from the deleted bone onward are first brought to the animation's frame count, with
    // identity matrices filling the gaps. The erase then moves the later ones down one place.
    for (size_t t = b; t < A.Bones.size(); ++t)
      A.Bones[t].resize(static_cast<size_t>(std::max(A.FramesCount, 0)), IdentityHmgMatrix);
    if (b < A.Bones.size()) A.Bones.erase(A.Bones.begin() + B);
  }
  Col.BonesCount -= 1;
  if (b < Col.BonesNames.size()) Col.BonesNames.erase(Col.BonesNames.begin() + B);
  // Parts hanging on this collection's bones keep their bone: later bones moved down one
  // place, and the deleted bone's parts hang on none.
  FollowParentBones(Cols, C, [B](int32_t Bone) {
    // With bone 2 deleted, a ParentBone of 1 stays 1, 2 becomes -1 and 3 becomes 2.
    return Bone == B ? -1 : Bone > B ? Bone - 1 : Bone;
  });
  return -2;
}

bool TMorphCommands::RenameMorphBoneOrCollider(bool Collider) {
  int32_t C = -1;
  if (!ColGuard(C)) return false;
  TMorphCol& Col = FDoc.MorphCols[static_cast<size_t>(C)];
  if (Collider) {
    std::string Name = Col.ColliderName;
    if (!FHost.InputQuery("Rename the collider", "Enter a new name", Name)) return false;
    // An unchanged collider name still returns true but records no undo point.
    if (Name != Col.ColliderName) {
      MorphUndoHook("Rename collider");
      Col.ColliderName = Name;
    }
    return true;
  }
  int32_t B = -1;
  if (!GetSelMorphBoneIndex(FViews.MeshBoneTree, B) || B >= Col.BonesCount) return false;
  const auto b = static_cast<size_t>(B);
  const std::string Old = b < Col.BonesNames.size() ? Col.BonesNames[b].Name : std::string();
  std::string Answer = Old;
  for (;;) {
    if (!FHost.InputQuery("Rename the bone", "Enter a new name", Answer) || Answer.empty() ||
        Answer == Old) {
      return false;
    }
    if (IndexOfMorphBone(Col, Answer) < 0) break;
  }
  MorphUndoHook("Rename bone");
  // Fewer names than bones may be stored; the resize makes sure entry b exists before it is
  // written.
  Col.BonesNames.resize(static_cast<size_t>(Col.BonesCount));
  // Child bones name their parent, so they take the new name in the same step.
  for (TMorphBoneNames& Bone : Col.BonesNames)
    if (SameTextAscii(Bone.ParentName, Old)) Bone.ParentName = Answer;
  Col.BonesNames[b].Name = Answer;
  return true;
}

bool TMorphCommands::MorphBoneTreeDragDrop(bool Refresh, int32_t DraggedNode, int32_t TargetNode) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!TreeGuard(C)) return false;
  TMorphCol& Col = Cols[static_cast<size_t>(C)];
  const TMorphTree& Tree = FViews.MeshBoneTree;
  const int32_t Nodes = Tree.Count();
  if (!MorphInRange(TargetNode, static_cast<size_t>(Nodes)) ||
      !MorphInRange(DraggedNode, static_cast<size_t>(Nodes)) || TargetNode == DraggedNode ||
      DraggedNode == 0) {
    return false;
  }
  // Only bones that are both counted and named can take part. The range test below then refuses
  // nodes whose data is not such a bone, while -1, the heading, is accepted as a target and makes
  // the bone a root.
  const int32_t NB = std::min(std::max(Col.BonesCount, 0), MorphCount(Col.BonesNames.size()));
  const int32_t T = Tree.Data(TargetNode), D = Tree.Data(DraggedNode);
  if (T < -1 || T >= NB || D < 0 || D >= NB) return false;
  // A bone hung below its own descendant would leave the tree: refused.
  if (T >= 0 && BoneIsBelow(Col, T, D)) {
    FHost.Beep();
    return false;
  }
  const std::string NewParent = T < 0 ? std::string() : Col.BonesNames[static_cast<size_t>(T)].Name;
  TMorphBoneNames& Dragged = Col.BonesNames[static_cast<size_t>(D)];
  if (Dragged.ParentName != NewParent) {
    MorphUndoHook("Set parent bone");
    Dragged.ParentName = NewParent;
  }
  if (Refresh) FillMorphMeshBoneTree(FDoc.MeshA1, Cols, FViews.ColTree, -2, FViews.MeshBoneTree);
  return true;
}

bool TMorphCommands::SortSelMorphColBones() {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!TreeGuard(C)) return true;
  TMorphCol& Col = Cols[static_cast<size_t>(C)];
  if (Col.IsProxy) return true;
  // Worked out before the real sort, since the old order is lost afterwards and ParentBone values
  // need the old-to-new map.
  const std::vector<int32_t> NewOf = BoneSortOrder(Col);
  if (IsIdentityOrder(NewOf)) return true;
  MorphUndoHook("Sort bones");
  SortMorphColBones(Col);
  // Parts hanging on the moved bones stay on them.
  FollowParentBones(Cols, C, [&](int32_t Bone) {
    // Values outside the map, such as -1 for no bone, pass through unchanged.
    return MorphInRange(Bone, NewOf.size()) ? NewOf[static_cast<size_t>(Bone)] : Bone;
  });
  return true;
}

// ---- The collection page's buttons ----

void TMorphCommands::InsertCollection() {
  FChanged = false;
  InsertMorphCol(true);
}

void TMorphCommands::DeleteCollection() {
  FChanged = false;
  DeleteMorphCol(true);
  FillMorphColTree(FDoc.MorphCols, FViews.ColTree, -2);
  Repair();
}

void TMorphCommands::RenameCollection() {
  FChanged = false;
  RenameMorphCol(true);
}

bool TMorphCommands::DropOnCollectionTree(int32_t TargetNode, int32_t DraggedNode) {
  FChanged = false;
  TMorphCols& Cols = FDoc.MorphCols;
  // Taken before the drop, while the node position still matches the tree the user dragged in.
  const int32_t Dragged = FViews.ColTree.Data(DraggedNode);
  // The refill is left out of the drop because the sort below may still change the order.
  if (MorphColTreeDragDrop(TargetNode, false, DraggedNode) < 0) return false;
  // The sort moves collections: the dragged one, which the other lists show, stays selected.
  const std::vector<int32_t> NewOf = ColSortOrder(Cols);
  int32_t Sel = Dragged;
  if (!IsIdentityOrder(NewOf)) {
    MorphUndoHook("Set parent collection");
    SortMorphColsByParent(Cols);
    // FillMorphColTree expects an index in the sorted order: if collection 2 moved to the front,
    // NewOf[2] is 0 and 0 is selected.
    if (MorphInRange(Dragged, NewOf.size())) Sel = NewOf[static_cast<size_t>(Dragged)];
  }
  FillMorphColTree(Cols, FViews.ColTree, Sel);
  return true;
}

void TMorphCommands::SelectParentBone() {
  FChanged = false;
  // The node caption shows the parent bone's number, so the tree has to be filled again.
  if (SetMorphColParentBone()) FillMorphColTree(FDoc.MorphCols, FViews.ColTree, -2);
}

void TMorphCommands::UpdateCollectionTree() {
  FChanged = false;
  TMorphCols& Cols = FDoc.MorphCols;
  // Ctrl sorts parents first and refills, Shift shows a report and leaves the tree as it is, and a
  // plain click refills. Ctrl is tested first, so it wins when both are held.
  if (FHost.CtrlDown()) {
    if (!IsIdentityOrder(ColSortOrder(Cols))) {
      MorphUndoHook("Sort collections");
      SortMorphColsByParent(Cols);
    }
    FillMorphColTree(Cols, FViews.ColTree, -2);
  } else if (FHost.ShiftDown()) {
    std::string Text;
    DumpMorphColsBrief(Cols, Text);
    FHost.ShowTextReport("Statistic2", "MorphCols", Text, 48);
  } else {
    FillMorphColTree(Cols, FViews.ColTree, -2);
  }
}

void TMorphCommands::AddMeshOrBone() {
  FChanged = false;
  if (AddMorphColMeshOrBone() == -1) return;
  // Runs before the sort, so a new bone goes through CheckMorphColBones before the bones change
  // places.
  Repair();
  SortSelMorphColBones();
  FillMorphMeshBoneTree(FDoc.MeshA1, FDoc.MorphCols, FViews.ColTree, -2, FViews.MeshBoneTree);
  FHost.Beep();
}

void TMorphCommands::DeleteMeshOrBone() {
  FChanged = false;
  if (DeleteMorphColMeshOrBone() == -1) return;
  Repair();
  FillMorphMeshBoneTree(FDoc.MeshA1, FDoc.MorphCols, FViews.ColTree, -2, FViews.MeshBoneTree);
}

void TMorphCommands::RenameBone() {
  FChanged = false;
  // Shift renames the collider instead of the bone; the tree is refilled in either case.
  if (RenameMorphBoneOrCollider(FHost.ShiftDown()))
    FillMorphMeshBoneTree(FDoc.MeshA1, FDoc.MorphCols, FViews.ColTree, -2, FViews.MeshBoneTree);
}

bool TMorphCommands::DropOnMeshBoneTree(int32_t DraggedNode, int32_t TargetNode) {
  FChanged = false;
  if (!MorphBoneTreeDragDrop(true, DraggedNode, TargetNode)) return false;
  // The new parent may stand later in the list than the dragged bone, so the bones are put parents
  // first again and the tree is filled from the sorted order.
  SortSelMorphColBones();
  FillMorphMeshBoneTree(FDoc.MeshA1, FDoc.MorphCols, FViews.ColTree, -2, FViews.MeshBoneTree);
  return true;
}

void TMorphCommands::UpdateMeshBoneTree() {
  FChanged = false;
  if (FHost.ShiftDown()) {
    std::string Text;
    DumpMorphColBones(FDoc.MorphCols, Text);
    FHost.ShowMessage(Text);
    return;
  }
  // A collection already in order or a proxy is left unchanged by the sort, and the tree is
  // refilled all the same.
  if (FHost.CtrlDown()) SortSelMorphColBones();
  FillMorphMeshBoneTree(FDoc.MeshA1, FDoc.MorphCols, FViews.ColTree, -2, FViews.MeshBoneTree);
}
