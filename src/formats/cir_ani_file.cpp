/*
 * Reads a skinned model or a key-frame animation for its skeleton, the extension of the resource
 * name deciding which. TCirAni parses either one into plain data and gathers read errors as
 * messages and beeps instead of letting them out, so whatever was read before an error is still
 * used. TGLCirVectorFile then turns the data into bones, meshes and skeleton frames and passes the
 * messages on as side data. An animation makes its frames for the bones the holder already has, so
 * the model has to be loaded first. PrepareAni must run between parsing an animation and asking
 * for bone matrices.
 */
#include "formats/cir_ani_file.h"

#include <algorithm>

#include "common/core_routines.h"
#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/vector_geometry.h"
#include "formats/smd_file.h"

namespace {

TAffineVector ReadCirVector(TBinaryReader& R) {
  const float X = R.ReadSingle();
  const float Y = R.ReadSingle();
  return {X, Y, R.ReadSingle()};
}

std::string CirReadErrorText(const EReadError& E) {
  return "Error. The file ends early or names more items than it holds: " + std::string(E.what()) +
         ".";
}

// Rows 0 to 2 carry the rotation and row 3 the translation; FillFrame takes the two apart again
// from these places.
TMatrix AniKeyMatrix(const TQuaternion& Rotation, const TAffineVector& Position) {
  TMatrix M = QuaternionToMatrix(Rotation);
  M[3] = {Position[0], Position[1], Position[2], 1};
  return M;
}

}  // namespace

// Both loaders start with this, so one object holds either a model or an animation, not both. The
// zero-span message is armed again for the new data.
void TCirAni::Clear() {
  Cir = TCirFile();
  Ani = TAniFile();
  MaxKeyTime = 0;
  Messages.clear();
  Beeps = 0;
  FParents.clear();
  FBoneIndex.clear();
  FZeroSpanReported = false;
}

// Returns false when the data ends early or a count is refused, but keeps the items completed
// until then and still works out their parents.
bool TCirAni::LoadCirFromStream(TBinaryReader& S) {
  Clear();
  bool Ok = true;
  try {
    for (int32_t& H : Cir.Header) H = S.ReadInt32();

    const int32_t MaterialCount = S.ReadInt32();
    // Two counted strings, an int32 and three floats.
    S.CheckCount(MaterialCount, 24);
    for (int32_t i = 0; i < MaterialCount; ++i) {
      TCirMaterial M;
      M.Name = S.ReadString();
      M.Unknown = S.ReadInt32();
      M.TextureFile = S.ReadString();
      M.Red = S.ReadSingle();
      M.Green = S.ReadSingle();
      M.Blue = S.ReadSingle();
      Cir.Materials.push_back(std::move(M));
    }

    Cir.UnknownListCount = S.ReadInt32();
    if (Cir.UnknownListCount > 0) {
      ++Beeps;
      Messages.push_back("Error ! UnknownListCount: " + std::to_string(Cir.UnknownListCount));
      S.CheckCount(Cir.UnknownListCount, 16);
      // Widened before multiplying: 200,000,000 entries of 16 bytes are 3,200,000,000, more than
      // an int32 holds.
      S.Skip(int64_t{Cir.UnknownListCount} * 16);
    }

    const int32_t ItemCount = S.ReadInt32();
    // The least an item can take: the name's length, an int32 and the child count, 4 bytes each.
    S.CheckCount(ItemCount, 12);
    for (int32_t i = 0; i < ItemCount; ++i) {
      TCirTreeItem Item;
      Item.Name = S.ReadString();
      Item.Unknown = S.ReadInt32();
      const int32_t Children = S.ReadInt32();
      S.CheckCount(Children, 4);
      Item.Children.resize(static_cast<size_t>(Children));
      for (int32_t& C : Item.Children) C = S.ReadInt32();
      Cir.Tree.push_back(std::move(Item));
    }

    const int32_t GroupCount = S.ReadInt32();
    S.CheckCount(GroupCount, 8);
    for (int32_t g = 0; g < GroupCount; ++g) {
      // Put into the list before its meshes are read, so that an error in a later mesh does not
      // lose the complete ones.
      TCirMeshGroup& Group = Cir.Groups.emplace_back();
      // The number only tells whether a signature follows; its length is fixed at 12 characters,
      // whatever the number says.
      if (S.ReadInt32() > 0) {
        Group.Signature = S.ReadChars(12);
        if (!SameTextAscii(Group.Signature, "-noselgroup-"))
          Messages.push_back("Warning! Unknown signature: '" + Group.Signature + "'.");
      }
      const int32_t MeshCount = S.ReadInt32();
      S.CheckCount(MeshCount, 12);
      for (int32_t m = 0; m < MeshCount; ++m) {
        TCirMesh Mesh;
        Mesh.Material = S.ReadInt32();
        const int32_t VertexCount = S.ReadInt32();
        // Three vectors (36), two texture values (8), two bone numbers (8) and a weight (4) make
        // 56 bytes. The count is checked against that before the list is sized.
        S.CheckCount(VertexCount, 56);
        Mesh.Vertices.resize(static_cast<size_t>(VertexCount));
        for (TCirVertex& V : Mesh.Vertices) {
          V.PositionA = ReadCirVector(S);
          V.PositionB = ReadCirVector(S);
          V.Normal = ReadCirVector(S);
          V.U = S.ReadSingle();
          V.V = S.ReadSingle();
          V.BoneA = S.ReadInt32();
          V.BoneB = S.ReadInt32();
          V.Weight = S.ReadSingle();
        }
        const int32_t TriangleCount = S.ReadInt32();
        S.CheckCount(TriangleCount, 12);
        Mesh.Triangles.resize(static_cast<size_t>(TriangleCount));
        for (auto& T : Mesh.Triangles)
          for (int32_t& I : T) I = S.ReadInt32();
        // Added only when complete; a mesh cut short by the end of the file is dropped with the
        // exception.
        Group.Meshes.push_back(std::move(Mesh));
      }
    }
  } catch (const EReadError& E) {
    ++Beeps;
    Messages.push_back(CirReadErrorText(E));
    Ok = false;
  }

  const size_t N = Cir.Tree.size();
  // Turns the child lists into one parent per item, also after a failed read. Child numbers
  // outside the tree and items naming themselves are ignored, and the first item to name a child
  // keeps it: if 0 lists {1, 2} and 1 lists {2}, the parent of 2 is 0. Longer cycles can remain,
  // and LoadCir has to cope with them.
  FParents.assign(N, -1);
  for (size_t j = 0; j < N; ++j)
    for (int32_t C : Cir.Tree[j].Children)
      if (C >= 0 && static_cast<size_t>(C) < N && static_cast<size_t>(C) != j &&
          FParents[static_cast<size_t>(C)] < 0)
        FParents[static_cast<size_t>(C)] = static_cast<int32_t>(j);
  return Ok;
}

bool TCirAni::LoadAniFromStream(TBinaryReader& S) {
  Clear();
  bool Ok = true;
  try {
    for (size_t k = 0; k < 5; ++k) Ani.Header[k] = S.ReadInt32();
    // Selects between two header layouts: five numbers with the duration third and the bone count
    // last, or six with the duration fifth and the bone count last.
    Ani.ShortHeader = Ani.Header[1] == 3;
    if (Ani.ShortHeader) {
      Ani.Duration = Ani.Header[2];
      Ani.BoneCount = Ani.Header[4];
    } else {
      Ani.Header[5] = S.ReadInt32();
      Ani.Duration = Ani.Header[4];
      Ani.BoneCount = Ani.Header[5];
    }
    bool Finished = false;
    // Each bone takes bytes of the file, so the loop ends with the file whatever the count says.
    for (int32_t i = 0; i < Ani.BoneCount; ++i) {
      if (S.Eof()) {
        ++Beeps;
        Messages.push_back("Error. File is already finished.");
        Finished = true;
        break;
      }
      TAniBoneFrames Bone;
      Bone.ID = S.ReadInt32();
      Bone.KeyCount = S.ReadInt32();
      // A key is a time (4), a quaternion (16) and a position (12), 32 bytes in all.
      S.CheckCount(Bone.KeyCount, 32);
      Bone.Keys.resize(static_cast<size_t>(Bone.KeyCount));
      for (TAniKey& K : Bone.Keys) {
        K.Time = S.ReadInt32();
        // The file stores the imaginary part ahead of the real one.
        K.Rotation.ImagPart = ReadCirVector(S);
        K.Rotation.RealPart = S.ReadSingle();
        K.Position = ReadCirVector(S);
      }
      Ani.Bones.push_back(std::move(Bone));
    }
    // Bytes left over are reported but do not fail the load, and neither does a bone count larger
    // than the file bears out; only a read error returns false.
    if (!Finished && !S.Eof()) {
      ++Beeps;
      Messages.push_back("Error. File is not finished. Position:" + std::to_string(S.Position()) +
                         " Size:" + std::to_string(S.Size()));
    }
  } catch (const EReadError& E) {
    ++Beeps;
    Messages.push_back(CirReadErrorText(E));
    Ok = false;
  }
  return Ok;
}

// Derives what GetBoneMatrix depends on: the common length, the lookup by bone ID, the converted
// rotations and whether each bone's keys are in time order. It has to run again whenever the keys
// change.
void TCirAni::PrepareAni() {
  MaxKeyTime = 0;
  FBoneIndex.clear();
  for (size_t b = 0; b < Ani.Bones.size(); ++b) {
    TAniBoneFrames& Bone = Ani.Bones[b];
    // When two entries carry the same ID, the first one is kept.
    FBoneIndex.try_emplace(Bone.ID, static_cast<int32_t>(b));
    if (Bone.Keys.empty()) {
      ++Beeps;
      Messages.push_back("Error. No matrix fot bone: " + std::to_string(b) + " .");
    }
    Bone.KeyRotations.resize(Bone.Keys.size());
    Bone.Sorted = true;
    for (size_t k = 0; k < Bone.Keys.size(); ++k) {
      const TAniKey& K = Bone.Keys[k];
      // Converted once per key here, so interpolation need not repeat it for each frame. The list
      // runs parallel to Keys and is indexed with the same numbers.
      Bone.KeyRotations[k] = QuaternionFromMatrix(QuaternionToMatrix(K.Rotation));
      // Taken over all bones, so that they wrap round at one common time, even those whose own
      // keys end earlier.
      MaxKeyTime = std::max(MaxKeyTime, K.Time);
      if (k > 0 && K.Time < Bone.Keys[k - 1].Time) Bone.Sorted = false;
    }
  }
}

int32_t TCirAni::FindParentItem(int32_t Item) const {
  return Item >= 0 && static_cast<size_t>(Item) < FParents.size()
             ? FParents[static_cast<size_t>(Item)]
             : -1;
}

int32_t TCirAni::FindAniBone(int32_t BoneID) const {
  const auto It = FBoneIndex.find(BoneID);
  return It == FBoneIndex.end() ? -1 : It->second;
}

// Interpolates between the two keys around Time. A bone index out of range or a bone without keys
// gives the identity, and a single key gives that key at any time.
TMatrix TCirAni::GetBoneMatrix(int32_t Bone, int32_t Time) {
  if (Bone < 0 || static_cast<size_t>(Bone) >= Ani.Bones.size()) return IdentityHmgMatrix;
  const TAniBoneFrames& B = Ani.Bones[static_cast<size_t>(Bone)];
  const std::vector<TAniKey>& Keys = B.Keys;
  const int64_t T = MaxKeyTime;
  // Held in 64 bits so that differences of key times cannot overflow. Only times beyond the
  // longest key wrap: with a length of 100, 130 becomes 30 while 100 stays 100.
  int64_t Now = Time;
  // Keys all at time 0 have no length to wrap round.
  if (T != 0 && Now > T) Now %= T;
  if (Keys.empty()) {
    ++Beeps;
    return IdentityHmgMatrix;
  }
  if (Keys.size() == 1) return AniKeyMatrix(Keys[0].Rotation, Keys[0].Position);

  const size_t Last = Keys.size() - 1;
  // The first key q with time[q] <= Now <= time[q + 1], else the last key.
  size_t Q = Last;
  if (B.Sorted) {
    // Finds the first key from the second on that is not before Now, so the key ahead of it starts
    // the interval. With times 0, 10, 20 and Now 10 that is key 1, hence Q = 0 and a factor of 1,
    // just as the scan below would choose.
    const auto It = std::lower_bound(Keys.begin() + 1, Keys.end(), Now,
                                     [](const TAniKey& K, int64_t V) { return K.Time < V; });
    const auto J = static_cast<size_t>(It - Keys.begin());
    if (J <= Last && Keys[J - 1].Time <= Now) Q = J - 1;
  } else {
    for (size_t q = 0; q < Last; ++q)
      if (Keys[q].Time <= Now && Now <= Keys[q + 1].Time) {
        Q = q;
        break;
      }
  }
  // After its last key a bone moves back towards its first until the common length is reached.
  // With keys at 0 and 80 and a length of 100, time 90 lies halfway from the last key to the
  // first.
  const size_t Next = Q < Last ? Q + 1 : 0;
  const int64_t Span = Q < Last ? int64_t{Keys[Q + 1].Time} - Keys[Q].Time : T - Keys[Q].Time;
  float Factor = 0;
  // Two keys at one time leave nothing to divide by; the factor stays 0, which gives key Q itself.
  // The message is given once per load, not for each bone and frame.
  if (Span == 0) {
    if (!FZeroSpanReported) {
      FZeroSpanReported = true;
      Messages.push_back("Error mov1");
    }
  } else {
    Factor = static_cast<float>(static_cast<double>(Now - Keys[Q].Time) / static_cast<double>(Span));
  }
  const TQuaternion R = QuaternionSlerp(B.KeyRotations[Q], B.KeyRotations[Next], Factor);
  return AniKeyMatrix(R, VectorLerp(Keys[Q].Position, Keys[Next].Position, Factor));
}

void TGLCirVectorFile::AddCirMaterial(const std::string& Name, const std::string& TextureFile,
                                      float Red, float Green, float Blue) {
  TGLMaterialLibrary* Library = Owner()->MaterialLibrary;
  // The first material of a name wins; a later one, or one already in the library, is not changed.
  if (!Library || Library->LibMaterialByName(Name)) return;
  TGLLibMaterial* M = nullptr;
  if (TextureFile.empty()) {
    M = Library->Add(Name);
  } else {
    M = Library->AddTextureMaterial(Name, TextureFile);
  }
  const TVector Colour{Red, Green, Blue, 1};
  M->FrontProperties.Diffuse = Colour;
  M->FrontProperties.Emission = Colour;
}

void TGLCirVectorFile::LoadCir(TBinaryReader& Stream, TVectorFileSideData& Side) {
  TGLBaseMesh& Holder = *Owner();
  TCirAni Cir;
  // The result is not needed here: a partly read model is still built, and the messages tell what
  // went wrong.
  Cir.LoadCirFromStream(Stream);
  const TCirFile& F = Cir.Cir;
  TSkeleton& Skeleton = Holder.Skeleton;
  const size_t Items = F.Tree.size();

  if (Skeleton.RootBones.Empty()) {
    // Parents are made before their children, wherever the file lists them; an item on a
    // cycle of parents hangs from nothing.
    std::vector<TSkeletonBone*> Bones(Items, nullptr);
    std::vector<uint8_t> State(Items, 0);  // 0 not made, 1 on the chain being made, 2 made
    std::vector<size_t> Chain;
    for (size_t i = 0; i < Items; ++i) {
      Chain.clear();
      size_t Cur = i;
      int32_t Parent = -1;
      // Climbs from the item until it meets a bone already made, an item without a parent or, on a
      // cycle, an item of this same chain.
      while (State[Cur] == 0) {
        State[Cur] = 1;
        Chain.push_back(Cur);
        Parent = Cir.FindParentItem(static_cast<int32_t>(Cur));
        if (Parent < 0) break;
        Cur = static_cast<size_t>(Parent);
      }
      // The chain ends with the topmost item, so it is made from the back. If 0 and 1 name each
      // other as children, the chain is {0, 1}: 1 finds its parent 0 not made yet and becomes a
      // root, then 0 is hung under 1.
      for (size_t c = Chain.size(); c-- > 0;) {
        const size_t Item = Chain[c];
        const int32_t P = Cir.FindParentItem(static_cast<int32_t>(Item));
        TSkeletonBoneList* List = &Skeleton.RootBones;
        if (P >= 0 && State[static_cast<size_t>(P)] == 2) List = Bones[static_cast<size_t>(P)];
        Bones[Item] = List->Add(static_cast<int32_t>(Item), F.Tree[Item].Name);
        State[Item] = 2;
      }
    }
  }

  std::vector<TSkeletonMeshObject*> Made;
  int64_t BadTriangles = 0;
  // Only the first group becomes mesh objects.
  if (!F.Groups.empty())
    for (const TCirMesh& Mesh : F.Groups[0].Meshes) {
      std::string MaterialName;
      if (Mesh.Material >= 0 && static_cast<size_t>(Mesh.Material) < F.Materials.size()) {
        const TCirMaterial& M = F.Materials[static_cast<size_t>(Mesh.Material)];
        AddCirMaterial(M.Name, M.TextureFile, M.Red, M.Green, M.Blue);
        MaterialName = M.Name;
      }
      auto* Object = Holder.MeshObjects.Add<TSkeletonMeshObject>();
      Object->Mode = momFaceGroups;
      auto* Group = Object->FaceGroups.Add<TFGVertexNormalTexIndexList>();
      Group->Mode = fgmmTriangles;
      Group->MaterialName = MaterialName;
      // Matches the single AddWeightedBone call per vertex below.
      Object->SetBonesPerVertex(1);
      const auto Count = static_cast<int32_t>(Mesh.Vertices.size());
      Object->Vertices.SetCapacity(Count);
      Object->Normals.SetCapacity(Count);
      Object->TexCoords.SetCapacity(Count);
      for (const TCirVertex& V : Mesh.Vertices) {
        Object->Normals.Add(V.Normal);
        Object->TexCoords.Add(V.U, -V.V, 0);
        Object->Vertices.Add(V.PositionA);
        Object->AddWeightedBone(V.BoneA, V.Weight);
      }
      for (const auto& T : Mesh.Triangles) {
        if (!std::all_of(T.begin(), T.end(), [Count](int32_t I) { return I >= 0 && I < Count; })) {
          ++BadTriangles;
          continue;
        }
        // One index serves for vertex, normal and texture coordinate, because the loop over the
        // vertices fills the three lists in step.
        for (int32_t I : T) Group->Add(I, I, I);
      }
      Made.push_back(Object);
    }
  if (BadTriangles > 0)
    Cir.Messages.push_back("Error! " + std::to_string(BadTriangles) +
                           " triangles name vertices their mesh does not have; they were skipped.");

  const int32_t FirstFrame = Skeleton.Frames.Count();
  TSkeletonFrame* Rest = Skeleton.Frames.Add(ResourceName + "1");
  Rest->Position.SetCount(static_cast<int32_t>(Items));
  Rest->Rotation.SetCount(static_cast<int32_t>(Items));
  if (auto* Actor = dynamic_cast<TGLActor*>(&Holder)) {
    TActorAnimation* A = Actor->Animations.Add(AnimationNameOfFile(ResourceName));
    A->Reference = aarSkeleton;
    A->SetEndFrame(Skeleton.Frames.Count() - 1);
    A->SetStartFrame(FirstFrame);
  }
  // The order matters: the rest frame must be current and the global matrices computed from it
  // before each new mesh is prepared against the skeleton's bones.
  Skeleton.SetCurrentFrame(FirstFrame);
  Skeleton.PrepareGlobalMatrices();
  for (TSkeletonMeshObject* Object : Made) Object->PrepareBoneMatrixInvertedMeshes(Skeleton);
  Side.Messages = std::move(Cir.Messages);
  Side.Beeps = Cir.Beeps;
}

void TGLCirVectorFile::LoadAni(TBinaryReader& Stream, TVectorFileSideData& Side) {
  TGLBaseMesh& Holder = *Owner();
  TCirAni Ani;
  Ani.LoadAniFromStream(Stream);
  Ani.PrepareAni();
  const int32_t D = Ani.Ani.Duration;
  int32_t N = 0;
  // The bone with the most keys sets the number of frames; bones with fewer are interpolated to
  // fill them.
  for (const TAniBoneFrames& B : Ani.Ani.Bones) N = std::max(N, B.KeyCount);
  const auto Done = [&] {
    Side.Messages = std::move(Ani.Messages);
    Side.Beeps = Ani.Beeps;
  };
  // Without a single key no frame or animation is added, and only the messages go back.
  if (N < 1) {
    Ani.Messages.push_back("Error ! MaxFramesCount: " + std::to_string(N) + ".");
    return Done();
  }
  TSkeleton& Skeleton = Holder.Skeleton;
  const int32_t BoneCount = Skeleton.BoneCount();
  // A mismatch is reported, not refused: FillFrame goes by the skeleton's own bones and looks each
  // one up in the file.
  if (BoneCount != Ani.Ani.BoneCount) {
    ++Ani.Beeps;
    Ani.Messages.push_back(std::string(N == 1 ? "Error ! BoneCnt1: " : "Error! BoneCnt1: ") +
                           std::to_string(BoneCount) + "  " + "  CirFile1.Tree.TreeItem: " +
                           std::to_string(Ani.Ani.BoneCount));
  }

  // One entry per bone of the skeleton; a bone the file does not move stays at rest.
  const auto FillFrame = [&](TSkeletonFrame& Frame, int32_t Time, bool FirstKey) {
    Frame.TransformMode = sftQuaternion;
    Frame.Position.SetCount(BoneCount);
    Frame.Quaternion.SetCount(BoneCount);
    for (int32_t i = 0; i < BoneCount; ++i) {
      const int32_t B = Ani.FindAniBone(i);
      TQuaternion Q;
      TAffineVector P{0, 0, 0};
      // A bone whose key list is empty is treated like one the file does not name, and keeps the
      // identity rotation and zero position set above.
      if (B >= 0 && !Ani.Ani.Bones[static_cast<size_t>(B)].Keys.empty()) {
        const TAniBoneFrames& Bone = Ani.Ani.Bones[static_cast<size_t>(B)];
        const TMatrix M = FirstKey ? AniKeyMatrix(Bone.Keys[0].Rotation, Bone.Keys[0].Position)
                                   : Ani.GetBoneMatrix(B, Time);
        Q = QuaternionFromMatrix(M);
        P = {M[3][0], M[3][1], M[3][2]};
      }
      Frame.Position[i] = P;
      Frame.Quaternion[i] = Q;
    }
    Frame.ConvertQuaternionsToRotations(true);
  };

  const int32_t FirstFrame = Skeleton.Frames.Count();
  if (N == 1) {
    TSkeletonFrame* Frame = Skeleton.Frames.Add(ResourceName + "1");
    FillFrame(*Frame, 0, true);
    Frame->TransformMode = sftQuaternion;
  } else {
    for (int32_t k = 0; k < N; ++k) {
      TSkeletonFrame* Frame = Skeleton.Frames.Add(ResourceName + std::to_string(k + 1));
      // Frames divide the duration into N steps and stop one short of its end: a duration of 100
      // with 4 frames gives 0, 25, 50 and 75. The product is taken in floating point, where it
      // cannot overflow an int32.
      const int32_t Time =
          RoundToInt(static_cast<long double>(D) * k / static_cast<long double>(N));
      FillFrame(*Frame, Time, false);
    }
  }
  // The frame interval is set only for an actor. It is an integer division by the steps between
  // frames, so 100 over 4 frames gives 33.
  if (auto* Actor = dynamic_cast<TGLActor*>(&Holder)) {
    TActorAnimation* A = Actor->Animations.Add(AnimationNameOfFile(ResourceName));
    A->Reference = aarSkeleton;
    A->SetEndFrame(Skeleton.Frames.Count() - 1);
    A->SetStartFrame(FirstFrame);
    // A single frame has no step to divide the duration by.
    Side.AniFrameInterval = N > 1 ? D / (N - 1) : 100;
  }
  Skeleton.PrepareGlobalMatrices();
  Done();
}

// Throws only for a missing holder before anything is read. Any extension other than "ani" is
// taken for a model.
TVectorFileSideData TGLCirVectorFile::LoadFromStream(TBinaryReader& Stream) {
  if (!Owner()) throw EInvalidVectorFile("CIR: no holder to read into.");
  TVectorFileSideData Side;
  if (VectorFileExtension(ResourceName) == "ani") {
    LoadAni(Stream, Side);
  } else {
    LoadCir(Stream, Side);
  }
  // Leaves the stream at its end even when the parser stopped early at an error.
  Stream.Seek(Stream.Size());
  return Side;
}
