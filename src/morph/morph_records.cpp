/*
 * Looks up, names, copies, orders and repairs the morph collections and the vertex animations of
 * the meshes that belong to them. Collections and bones refer to their parents by name, and a
 * lookup takes the first match. A bone's world matrix is found by multiplying up the parent chain,
 * either through ParentIndex, which ResolveMorphBoneParents must have set, or directly by name.
 * Before writing, the vectors are made to fit the stored counts, and then parents are sorted ahead
 * of their children. Loaded collections get new names where they clash, and the references loaded
 * with them follow.
 */
#include "morph/morph_records.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/string_toolkit.h"
#include "engine/ascii_text.h"
#include "engine/vector_geometry.h"
#include "morph/scenarios.h"

namespace {

// With repeated names the lowest index wins, so a later item of the same name cannot be reached by
// name. The result is -1 when nothing matches.
template <class T, class F>
int32_t FirstIndex(const std::vector<T>& Items, std::string_view Name, F&& NameOf) {
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameTextAscii(NameOf(Items[i]), Name)) return static_cast<int32_t>(i);
  return -1;
}

// The number is appended even when Base itself is free. With Base "Bone", First 1 and Bone1 and
// Bone2 taken, the result is "Bone3". The loop ends because a finite list cannot hold each number.
template <class Taken>
std::string FirstFreeName(std::string_view Base, int64_t First, Taken&& IsTaken) {
  for (int64_t n = First;; ++n) {
    std::string Name(Base);
    Name += std::to_string(n);
    if (!IsTaken(Name)) return Name;
  }
}

bool InRange(int32_t Index, size_t Count) {
  return Index >= 0 && static_cast<size_t>(Index) < Count;
}

// A negative stored count becomes 0 instead of a huge size that a resize would then try to reach.
size_t Count(int32_t N) {
  return static_cast<size_t>(std::max(N, 0));
}

// The pointer leads into Items and is good until that vector is resized.
template <class T>
const T* At(const std::vector<T>& Items, int32_t Index) {
  return InRange(Index, Items.size()) ? &Items[static_cast<size_t>(Index)] : nullptr;
}

// Does not follow proxies: for a proxy collection it looks in the proxy's own animations.
// AnimSourceCol gives the collection to use instead.
const TMorphAnim* AnimAt(const TMorphCols& Cols, int32_t Col, int32_t Anim) {
  const TMorphCol* c = At(Cols, Col);
  return c ? At(c->Anims, Anim) : nullptr;
}

// The matrix of track Bone at Frame, or null when either is out of range.
const TMatrix* TrackMatrix(const TMorphAnim& Anim, int32_t Bone, int32_t Frame) {
  const TMorphBone* Track = At(Anim.Bones, Bone);
  return Track ? At(*Track, Frame) : nullptr;
}

// Composes the bone's matrix with its ancestors', Parent(b) giving the next one up (or -1).
// Stops after as many steps as there are tracks, so a cycle ends too.
template <class F>
TMatrix ComposeUp(const TMorphAnim& Anim, int32_t Bone, int32_t Frame, F&& Parent) {
  const TMatrix* L = TrackMatrix(Anim, Bone, Frame);
  if (!L) return IdentityHmgMatrix;
  TMatrix M = *L;
  int32_t b = Bone;
  // With n tracks a chain without a cycle has at most n - 1 ancestors, so the limit never cuts a
  // valid one short.
  for (size_t Steps = 0; Steps < Anim.Bones.size(); ++Steps) {
    b = Parent(b);
    if (b < 0) break;
    const TMatrix* P = TrackMatrix(Anim, b, Frame);
    // An ancestor outside the tracks counts as the identity, as it does for the bone itself.
    if (!P) break;
    // The child stands on the left because translations lie in row 3 and vectors multiply from the
    // left. For a chain 2, 1, 0 the result is L2 * L1 * L0.
    M = MatrixMultiply(M, *P);
  }
  return M;
}

// Parent-first order of N items by swapping: p is the last placed position; each root, in the
// order the scan meets it, goes to p + 1 and is followed depth first by the items whose parent
// it is, each found from the position after the last one found under the same parent. The
// positions of the items under each parent name are kept in sorted sets, so finding the next
// child does not scan the items in between (a file may hold very many collections or bones),
// and the walk keeps its own stack instead of recursing. Name(i) and Parent(i) are of the item
// now at i.
template <class NameOf, class ParentOf, class Swap>
void SortParentsFirst(size_t N, NameOf&& Name, ParentOf&& Parent, Swap&& SwapItems) {
  // Lowered copies serve as hash keys, so that names differing in ASCII case still meet. They must
  // move together with the items, which swapAt takes care of.
  std::vector<std::string> names(N), parents(N);
  std::unordered_map<std::string, std::set<size_t>> underParent;
  for (size_t i = 0; i < N; ++i) {
    names[i] = LowerAsciiText(Name(i));
    parents[i] = LowerAsciiText(Parent(i));
  }
  // A root is nobody's child, not even of an item without a name.
  const auto track = [&](size_t i, bool add) {
    if (parents[i].empty()) return;
    if (add)
      underParent[parents[i]].insert(i);
    else
      underParent[parents[i]].erase(i);
  };
  for (size_t i = 0; i < N; ++i) track(i, true);
  const auto swapAt = [&](size_t x, size_t y) {
    if (x == y) return;
    // Both positions leave their sets before the parent names change places; afterwards track
    // would look under the wrong name and leave stale positions behind.
    track(x, false);
    track(y, false);
    std::swap(names[x], names[y]);
    std::swap(parents[x], parents[y]);
    track(x, true);
    track(y, true);
    SwapItems(x, y);
  };
  // A placed item whose children are being collected: Parent is its final position, Next the place
  // where the search for its next child goes on.
  struct TLevel {
    size_t Parent;
    size_t Next;
  };
  std::vector<TLevel> stack;
  int64_t p = -1;
  for (size_t i = 0; i < N; ++i) {
    // Items on a cycle, or below a parent that does not exist, are not reached from a root. They
    // end up behind the placed ones, in no particular order.
    if (!parents[i].empty()) continue;
    ++p;
    // For C (parent B), A, B (parent A): A is swapped to 0, giving A, C, B; then B is found at 2
    // and swapped to 1, giving A, B, C.
    if (static_cast<size_t>(p) < i) swapAt(i, static_cast<size_t>(p));
    stack.push_back({static_cast<size_t>(p), static_cast<size_t>(p) + 1});
    while (!stack.empty()) {
      TLevel& level = stack.back();
      const auto found = underParent.find(names[level.Parent]);
      // Placed items (up to p) are never taken again: with unique names none of them is a
      // child of this one, and with repeated names or cycles taking one would overrun.
      const size_t from = std::max(level.Next, static_cast<size_t>(p + 1));
      const auto next = found == underParent.end() ? std::set<size_t>::const_iterator{}
                                                   : found->second.lower_bound(from);
      // The iterator is compared only when the name has a set, since a default one belongs to no
      // container.
      if (found == underParent.end() || next == found->second.end()) {
        stack.pop_back();
        continue;
      }
      const size_t k = *next;
      // Has to be stored before the push_back below, which may move the stack's storage and leave
      // level dangling.
      level.Next = k + 1;
      ++p;
      swapAt(k, static_cast<size_t>(p));
      stack.push_back({static_cast<size_t>(p), static_cast<size_t>(p) + 1});
    }
  }
}

// Appends to Frame the base positions of the points it lacks.
void FillFromPoints(TMFrame& Frame, const std::vector<TPointA>& Points) {
  // Entries already there keep their animated positions: a frame with 3 of 5 points gets the base
  // positions of points 3 and 4.
  Frame.reserve(Points.size());
  for (size_t i = Frame.size(); i < Points.size(); ++i) Frame.push_back(Points[i].Position());
}

TMFrame BaseFrame(const std::vector<TPointA>& Points) {
  TMFrame Frame;
  FillFromPoints(Frame, Points);
  return Frame;
}

}  // namespace

int32_t IndexOfMorphCol(const TMorphCols& Cols, std::string_view Name) {
  return FirstIndex(Cols, Name, [](const TMorphCol& c) -> const std::string& { return c.Name; });
}

// Col must be a valid index. A proxy is followed for one step, so the result may itself be a
// proxy, or -1 when the named collection does not exist.
int32_t AnimSourceCol(const TMorphCols& Cols, int32_t Col) {
  const TMorphCol& c = Cols[static_cast<size_t>(Col)];
  return c.IsProxy ? IndexOfMorphCol(Cols, c.ProxyName) : Col;
}

int32_t IndexOfMorphAnim(const TMorphAnims& Anims, std::string_view Name) {
  return FirstIndex(Anims, Name, [](const TMorphAnim& a) -> const std::string& { return a.Name; });
}

int32_t IndexOfMorphBone(const TMorphCol& Col, std::string_view Name) {
  return FirstIndex(Col.BonesNames, Name,
                    [](const TMorphBoneNames& b) -> const std::string& { return b.Name; });
}

std::string FreeMorphAnimName(const TMorphAnims& Anims, std::string_view Base) {
  return FirstFreeName(Base, 1,
                       [&](const std::string& n) { return IndexOfMorphAnim(Anims, n) >= 0; });
}

std::string FreeMorphBoneName(const TMorphCol& Col, std::string_view Base) {
  return FirstFreeName(Base, 1,
                       [&](const std::string& n) { return IndexOfMorphBone(Col, n) >= 0; });
}

std::string UniqueMorphColName(const TMorphCols& Cols, std::string_view Base, int32_t First) {
  return FirstFreeName(Base, First,
                       [&](const std::string& n) { return IndexOfMorphCol(Cols, n) >= 0; });
}

// The name has to be free in both lists: with Arm1 in one and Arm2 in the other, Base "Arm" and
// First 1 give "Arm3".
std::string UniqueMorphColNameIn2(const TMorphCols& Cols1, const TMorphCols& Cols2,
                                  std::string_view Base, int32_t First) {
  return FirstFreeName(Base, First, [&](const std::string& n) {
    return IndexOfMorphCol(Cols1, n) >= 0 || IndexOfMorphCol(Cols2, n) >= 0;
  });
}

void CopyMorphAnim(TMorphAnim& Dest, const TMorphAnim& Src) {
  Dest.Name = Src.Name;
  Dest.FramesCount = Src.FramesCount;
  Dest.Interval = Src.Interval;
  Dest.Mode = Src.Mode;
  Dest.Bones = Src.Bones;
  // The copy is made to fit FramesCount even if the source does not: with 4 frames, a track of 2
  // matrices gains two identities and one of 6 loses its last two. The number of tracks is kept.
  for (TMorphBone& Track : Dest.Bones) Track.resize(Count(Src.FramesCount), IdentityHmgMatrix);
  Dest.Colliders = Src.Colliders;
  Dest.Colliders.resize(Count(Src.FramesCount));
}

void CopyMorphCol(TMorphCol& Dest, const TMorphCol& Src) {
  Dest.Name = Src.Name;
  Dest.Anims.resize(Src.Anims.size());
  for (size_t i = 0; i < Src.Anims.size(); ++i) CopyMorphAnim(Dest.Anims[i], Src.Anims[i]);
  Dest.BonesCount = Src.BonesCount;
  Dest.ParentName = Src.ParentName;
  Dest.ParentBone = Src.ParentBone;
  Dest.IsProxy = Src.IsProxy;
  Dest.ProxyName = Src.ProxyName;
  Dest.SelAnim = Src.SelAnim;
  Dest.SelFrame = Src.SelFrame;
  Dest.SelThird = Src.SelThird;
  Dest.BonesNames.resize(Src.BonesNames.size());
  // ParentIndex is not copied, so ResolveMorphBoneParents has to run on the copy before a world
  // matrix is taken through the indices.
  for (size_t i = 0; i < Src.BonesNames.size(); ++i) {
    Dest.BonesNames[i].Name = Src.BonesNames[i].Name;
    Dest.BonesNames[i].ParentName = Src.BonesNames[i].ParentName;
  }
  Dest.Flag = Src.Flag;
  Dest.ColliderName = Src.ColliderName;
}

void CopyMorphFrame(TMFrame& Dest, const TMFrame& Src) {
  Dest = Src;
}

void CopyMorphMeshAnim(TMAnim& Dest, const TMAnim& Src) {
  Dest = Src;
}

bool SwapMorphCols(TMorphCols& Cols, int32_t A, int32_t B) {
  if (!InRange(A, Cols.size()) || !InRange(B, Cols.size())) return false;
  std::swap(Cols[static_cast<size_t>(A)], Cols[static_cast<size_t>(B)]);
  return true;
}

// Swaps the bone's track in each animation along with its names, since a bone's position in
// BonesNames is also its track number. ParentIndex values still refer to the old order afterwards
// and must be resolved again; so must any bone number kept elsewhere, such as ParentBone of a
// child collection.
bool SwapMorphBones(TMorphCol& Col, int32_t A, int32_t B) {
  const size_t n = Count(Col.BonesCount);
  if (!InRange(A, n) || !InRange(B, n)) return false;
  const auto a = static_cast<size_t>(A), b = static_cast<size_t>(B);
  for (TMorphAnim& Anim : Col.Anims)
    if (a < Anim.Bones.size() && b < Anim.Bones.size()) std::swap(Anim.Bones[a], Anim.Bones[b]);
  if (a < Col.BonesNames.size() && b < Col.BonesNames.size()) {
    std::swap(Col.BonesNames[a].Name, Col.BonesNames[b].Name);
    std::swap(Col.BonesNames[a].ParentName, Col.BonesNames[b].ParentName);
  }
  return true;
}

void ResolveMorphBoneParents(TMorphCols& Cols, int32_t Col) {
  if (!InRange(Col, Cols.size())) return;
  TMorphCol& c = Cols[static_cast<size_t>(Col)];
  for (TMorphBoneNames& Bone : c.BonesNames) {
    Bone.ParentIndex = IndexOfMorphBone(c, Bone.ParentName);
    // A parent name without a match is removed for good, which makes the bone a root.
    if (Bone.ParentIndex < 0) Bone.ParentName.clear();
  }
}

// Walks down from the roots by name and clears the parent of each bone not reached. With A a root,
// B under A, and C and D under each other, B keeps its parent while C and D become roots. Bones
// hanging below a cycle, or under a missing parent, are cut loose as well. ParentIndex is left as
// it was.
void BreakMorphBoneCycles(TMorphCol& Col) {
  std::vector<TMorphBoneNames>& Bones = Col.BonesNames;
  std::vector<bool> Reached(Bones.size(), false);
  std::vector<size_t> Stack;
  for (size_t r = 0; r < Bones.size(); ++r) {
    if (!Bones[r].ParentName.empty()) continue;
    Stack.push_back(r);
    while (!Stack.empty()) {
      const size_t x = Stack.back();
      Stack.pop_back();
      for (size_t k = 0; k < Bones.size(); ++k) {
        if (Reached[k] || !SameTextAscii(Bones[k].ParentName, Bones[x].Name)) continue;
        // Marked when pushed, so a bone is entered as a child once and the walk ends even with
        // repeated names.
        Reached[k] = true;
        Stack.push_back(k);
      }
    }
  }
  for (size_t k = 0; k < Bones.size(); ++k)
    if (!Reached[k]) Bones[k].ParentName.clear();
}

// Follows ParentIndex, so ResolveMorphBoneParents must have run since the last change to the names
// or their order. An index that does not fit gives the identity.
TMatrix MorphBoneWorldMatrix(const TMorphCols& Cols, int32_t Bone, int32_t Col, int32_t Anim,
                             int32_t Frame) {
  const TMorphAnim* a = AnimAt(Cols, Col, Anim);
  if (!a) return IdentityHmgMatrix;
  const TMorphCol& c = Cols[static_cast<size_t>(Col)];
  return ComposeUp(*a, Bone, Frame, [&](int32_t b) {
    const TMorphBoneNames* Names = At(c.BonesNames, b);
    return Names ? Names->ParentIndex : -1;
  });
}

TMatrix GetMorphBoneParentMatrix(const TMorphCols& Cols, int32_t Col, int32_t Anim, int32_t Frame,
                                 int32_t Bone) {
  const TMorphAnim* a = AnimAt(Cols, Col, Anim);
  // The bone needs a matrix of its own in this frame; without one the parent is not looked at and
  // the identity is returned.
  if (!a || !TrackMatrix(*a, Bone, Frame)) return IdentityHmgMatrix;
  const TMorphBoneNames* Names = At(Cols[static_cast<size_t>(Col)].BonesNames, Bone);
  if (!Names || Names->ParentIndex == -1) return IdentityHmgMatrix;
  return MorphBoneWorldMatrix(Cols, Names->ParentIndex, Col, Anim, Frame);
}

// Searches each parent by name, so it needs no resolved indices but scans the names again for each
// step up. An unknown BoneName gives the identity.
TMatrix MorphBoneWorldMatrixByName(const TMorphCols& Cols, std::string_view BoneName, int32_t Col,
                                   int32_t Anim, int32_t Frame) {
  const TMorphAnim* a = AnimAt(Cols, Col, Anim);
  if (!a) return IdentityHmgMatrix;
  const TMorphCol& c = Cols[static_cast<size_t>(Col)];
  return ComposeUp(*a, IndexOfMorphBone(c, BoneName), Frame, [&](int32_t b) {
    const TMorphBoneNames* Names = At(c.BonesNames, b);
    return Names && !Names->ParentName.empty() ? IndexOfMorphBone(c, Names->ParentName) : -1;
  });
}

// Moves whole collections, so indices into Cols held elsewhere, such as a selection, no longer fit
// afterwards. Links by name are unaffected.
void SortMorphColsByParent(TMorphCols& Cols) {
  SortParentsFirst(
      Cols.size(), [&](size_t i) -> const std::string& { return Cols[i].Name; },
      [&](size_t i) -> const std::string& { return Cols[i].ParentName; },
      [&](size_t x, size_t y) { std::swap(Cols[x], Cols[y]); });
}

// Returns the new place of each old bone, so that callers can correct the bone numbers they keep.
std::vector<int32_t> SortMorphColBones(TMorphCol& Col) {
  std::vector<TMorphBoneNames>& Bones = Col.BonesNames;
  // Bones without a name entry, and names beyond BonesCount, stay where they are. The limit also
  // keeps each swap within the range SwapMorphBones accepts.
  const size_t N = std::min(Bones.size(), Count(Col.BonesCount));
  // Which old bone sits at each place, followed through the swaps.
  std::vector<int32_t> OldAt(N);
  for (size_t i = 0; i < N; ++i) OldAt[i] = static_cast<int32_t>(i);
  SortParentsFirst(
      N, [&](size_t i) -> const std::string& { return Bones[i].Name; },
      [&](size_t i) -> const std::string& { return Bones[i].ParentName; },
      [&](size_t x, size_t y) {
        SwapMorphBones(Col, static_cast<int32_t>(x), static_cast<int32_t>(y));
        std::swap(OldAt[x], OldAt[y]);
      });
  std::vector<int32_t> NewOf(N);
  // Inverts the table: if old bones 1, 2, 0 now sit at places 0, 1, 2, NewOf is 2, 0, 1.
  for (size_t k = 0; k < N; ++k) NewOf[static_cast<size_t>(OldAt[k])] = static_cast<int32_t>(k);
  return NewOf;
}

void SortAllMorphColBones(TMorphCols& Cols) {
  for (size_t c = 0; c < Cols.size(); ++c) {
    const std::vector<int32_t> NewOf = SortMorphColBones(Cols[c]);
    // Parts hanging on a bone of this collection (or of a proxy of it) stay on that bone.
    for (size_t k = 0; k < Cols.size(); ++k) {
      TMorphCol& Child = Cols[k];
      const int32_t P = IndexOfMorphCol(Cols, Child.ParentName);
      // A ParentBone outside the sorted bones, such as -1, is left alone.
      if (P < 0 || k == c || !InRange(Child.ParentBone, NewOf.size())) continue;
      const TMorphCol& Parent = Cols[static_cast<size_t>(P)];
      if (static_cast<size_t>(P) == c ||
          (Parent.IsProxy && IndexOfMorphCol(Cols, Parent.ProxyName) == static_cast<int32_t>(c)))
        Child.ParentBone = NewOf[static_cast<size_t>(Child.ParentBone)];
    }
  }
}

// BonesCount and FramesCount decide, and the tracks, names and colliders are made to fit them.
// Returns true when no track or name had to be corrected.
bool CheckMorphColBones(TMorphCols& Cols) {
  bool Unchanged = true;
  for (TMorphCol& Col : Cols) {
    const size_t Bones = Count(Col.BonesCount);
    for (TMorphAnim& Anim : Col.Anims) {
      const size_t Frames = Count(Anim.FramesCount);
      if (Anim.Bones.size() != Bones) {
        Anim.Bones.resize(Bones);
        Unchanged = false;
        if (Bones < Col.BonesNames.size()) {
          Col.BonesNames.resize(Bones);
        } else {
          // Each added name is stored before the next is chosen, so the names differ: with
          // BonesCount 3 and the single name "Root", Bone1 and Bone2 are added.
          while (Col.BonesNames.size() < Bones) {
            TMorphBoneNames Added;
            Added.Name = FreeMorphBoneName(Col, "Bone");
            Col.BonesNames.push_back(std::move(Added));
          }
        }
      }
      // Tracks just added by the resize above are still empty and get their identity matrices
      // here.
      for (TMorphBone& Track : Anim.Bones) {
        if (Track.size() == Frames) continue;
        Track.resize(Frames, IdentityHmgMatrix);
        Unchanged = false;
      }
      // The colliders follow the frames without counting as a correction.
      if (Anim.Colliders.size() != Frames) Anim.Colliders.resize(Frames);
    }
    // Catches surplus names that the loop above missed, as when the collection has no animations
    // or their tracks already fit.
    if (Col.BonesNames.size() > Bones) {
      Col.BonesNames.resize(Bones);
      Unchanged = false;
    }
  }
  return Unchanged;
}

// The collection decides how many animations and frames a mesh has, the mesh's Points how many
// positions a frame has. Surplus entries are cut and missing ones filled with the base shape, so
// an added frame shows the mesh undeformed. Returns true when nothing was changed.
bool CheckMeshVertexAnims(TMeshAs& Meshes, const TMorphCols& Cols) {
  bool Unchanged = true;
  for (TMeshA& Mesh : Meshes) {
    if (Mesh.MeshType == mtProxy) continue;
    if (!Mesh.VertexAnim) {
      if (!Mesh.MAnims.empty()) {
        Mesh.MAnims.clear();
        Unchanged = false;
      }
      continue;
    }
    const int32_t c = IndexOfMorphCol(Cols, Mesh.MorphName);
    // Without its collection the frame data has nothing to follow, so the animation is switched
    // off and its frames are dropped.
    if (c < 0) {
      Mesh.VertexAnim = false;
      Mesh.MAnims.clear();
      Unchanged = false;
      continue;
    }
    const TMorphAnims& Anims = Cols[static_cast<size_t>(c)].Anims;
    if (Mesh.MAnims.size() > Anims.size()) {
      Mesh.MAnims.resize(Anims.size());
      Unchanged = false;
    }
    const size_t Points = Mesh.Points.size();
    for (size_t j = 0; j < Anims.size(); ++j) {
      const size_t Frames = Count(Anims[j].FramesCount);
      // Missing animations are added one per pass, so the new one lands exactly at index j with
      // its frames complete.
      if (j >= Mesh.MAnims.size()) {
        Mesh.MAnims.emplace_back(Frames, BaseFrame(Mesh.Points));
        Unchanged = false;
        continue;
      }
      TMAnim& Anim = Mesh.MAnims[j];
      if (Anim.size() > Frames) {
        Anim.resize(Frames);
        Unchanged = false;
      }
      for (size_t k = 0; k < Frames; ++k) {
        if (k >= Anim.size()) {
          Anim.push_back(BaseFrame(Mesh.Points));
          Unchanged = false;
          continue;
        }
        TMFrame& Frame = Anim[k];
        if (Frame.size() == Points) continue;
        if (Frame.size() > Points)
          Frame.resize(Points);
        else
          FillFromPoints(Frame, Mesh.Points);
        Unchanged = false;
      }
    }
  }
  return Unchanged;
}

// The checks come before the sorts: SwapMorphBones skips an animation that lacks one of the two
// tracks, so with tracks missing a sort would part them from their names.
void PrepareMorphDataForWriting(TMeshAs& Meshes, TMorphCols& Cols) {
  CheckMorphColBones(Cols);
  CheckMeshVertexAnims(Meshes, Cols);
  SortMorphColsByParent(Cols);
  SortAllMorphColBones(Cols);
}

// Renames loaded collections that clash with one in Cols, then appends copies. Loaded itself is
// changed by the renaming and keeps its collections.
void AppendLoadedMorphCols(TMorphCols& Cols, TMorphCols& Loaded, TMeshAs& Meshes, size_t FirstMesh,
                           TSceneBs& Scenarios) {
  for (TMorphCol& Col : Loaded) {
    if (IndexOfMorphCol(Cols, Col.Name) < 0) continue;
    // A copy is needed because Col.Name is overwritten below while the old name is still being
    // searched for.
    const std::string Old = Col.Name;
    // Checking Loaded as well keeps the new name from hitting a collection still to come. If the
    // base is "Arm", Cols holds Arm1 and Arm2 and Loaded holds Arm3, the result is "Arm4".
    const std::string New = UniqueMorphColNameIn2(Cols, Loaded, StripTrailingDigits(Old), 1);
    for (TMorphCol& Other : Loaded) {
      if (SameTextAscii(Other.ParentName, Old)) Other.ParentName = New;
      if (SameTextAscii(Other.ProxyName, Old)) Other.ProxyName = New;
    }
    // Meshes before FirstMesh keep the name, since with them it means the collection already in
    // Cols.
    for (size_t i = FirstMesh; i < Meshes.size(); ++i)
      if (SameTextAscii(Meshes[i].MorphName, Old)) Meshes[i].MorphName = New;
    RenameMorphColInScenarios(Scenarios, Old, New);
    Col.Name = New;
  }
  Cols.reserve(Cols.size() + Loaded.size());
  // CopyMorphCol also fits tracks and colliders to the frame counts, so the appended collections
  // may differ from Loaded where the loaded sizes did not agree.
  for (const TMorphCol& Col : Loaded) CopyMorphCol(Cols.emplace_back(), Col);
}
