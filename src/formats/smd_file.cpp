#include "formats/smd_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/message_text.h"
#include "formats/format_numbers.h"

namespace {

bool SmdIsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view SmdTrimRight(std::string_view s) {
  while (!s.empty() && (SmdIsBlank(s.back()) || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// The file's lines without line ends and trailing blanks; blank lines are left out (other tools
// write an empty second line, and nothing in the format is an empty line).
std::vector<std::string_view> SmdLines(std::string_view Text) {
  std::vector<std::string_view> lines;
  lines.reserve(Text.size() / 40 + 16);
  size_t pos = 0;
  while (pos < Text.size()) {
    size_t end = Text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = Text.size();
    const std::string_view line = SmdTrimRight(Text.substr(pos, end - pos));
    bool blank = true;
    for (char c : line) blank = blank && SmdIsBlank(c);
    if (!blank) lines.push_back(line);
    pos = end + 1;
    if (end < Text.size() && Text[end] == '\r' && pos < Text.size() && Text[pos] == '\n') ++pos;
  }
  return lines;
}

[[noreturn]] void SmdFail(const std::string& Message) {
  throw EStreamError(Message);
}

int32_t SmdItemInt(std::string_view Item, const char* What) {
  int32_t v = 0;
  if (!ReadWholeInt(Item, v))
    SmdFail("SMD: '" + std::string(Item) + "' is not a valid integer value (" + What + ").");
  return v;
}

// Numbers that are no numbers read as 0, as other tools write "-nan" and the like; a number no
// float holds ends the read, naming the Line it stands in.
float SmdItemFloat(std::string_view Item, std::string_view Line) {
  float v = 0;
  bool beyondRange = false;
  if (ReadLeadingFloat(Item, v, &beyondRange)) return v;
  if (beyondRange)
    SmdFail("SMD: '" + PrintableBytes(Item) + "' is beyond the range of a 32-bit float: '" +
            PrintableBytes(Line) + "'.");
  return 0.0f;
}

uint32_t SmdFloatKey(float f) {
  // -0 and 0 compare equal and must share a vertex.
  return f == 0.0f ? 0u : std::bit_cast<uint32_t>(f);
}

// A vertex as the read compares it: its links, position and normal.
struct TSmdVertexKey {
  std::vector<TVertexBoneWeight> Links;
  std::array<uint32_t, 6> Coords{};
  friend bool operator==(const TSmdVertexKey&, const TSmdVertexKey&) = default;
};

struct TSmdVertexKeyHash {
  size_t operator()(const TSmdVertexKey& k) const {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (uint32_t c : k.Coords) mix(c);
    for (const TVertexBoneWeight& w : k.Links) {
      mix(static_cast<uint32_t>(w.BoneID));
      mix(SmdFloatKey(w.Weight));
    }
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

struct TSmdTexKeyHash {
  size_t operator()(uint64_t k) const {
    return static_cast<size_t>(k ^ (k >> 31) * 0x9E3779B97F4A7C15ull);
  }
};

void SmdAppendPadded(std::string& Out, int32_t Value, size_t Width) {
  const std::string s = std::to_string(Value);
  if (s.size() < Width) Out.append(Width - s.size(), ' ');
  Out += s;
}

// The model's bone list numbers its bones in 16 bits; a file's bone IDs stay within them.
constexpr int32_t kSmdMaxBoneID = std::numeric_limits<int16_t>::max();

// Every frame holds one entry per bone ID up to the highest, the gaps padded. The entries of all
// frames together stay within what the file's bytes could give and a fixed allowance, so that a
// few lines naming a high ID, or many empty frames, cannot claim unbounded memory.
constexpr int64_t kSmdFrameEntriesAllowance = int64_t{1} << 20;
constexpr int64_t kSmdFrameEntriesPerByte = 8;

// One node line: the bone's ID, its parent's ID (-1 for a root) and its name.
struct TSmdNode {
  int32_t ID;
  int32_t Parent;
  std::string Name;
};

class TSmdReader {
 public:
  TSmdReader(TGLBaseMesh& Owner, const std::string& ResourceName, std::string_view Text)
      : FOwner(Owner), FResource(ResourceName), FLines(SmdLines(Text)), FTextBytes(Text.size()) {}

  void Run() {
    if (FLines.empty() || FLines[0] != "version 1") SmdFail("SMD version 1 required");
    if (FLines.size() < 2 || FLines[1] != "nodes") SmdFail("nodes not found");
    bool animationOnly = true;
    for (std::string_view line : FLines)
      if (SameTextAscii(line, "triangles")) {
        animationOnly = false;
        break;
      }
    if (animationOnly) {
      if (FOwner.MeshObjects.Empty()) SmdFail("SMD is an animation, load model SMD first.");
      FMesh = dynamic_cast<TSkeletonMeshObject*>(FOwner.MeshObjects[0]);
      if (!FMesh) SmdFail("SMD is an animation, but the model read before has no skeleton.");
    } else {
      FMesh = FOwner.MeshObjects.Add<TSkeletonMeshObject>();
      FMesh->Mode = momFaceGroups;
    }
    FLine = 2;
    ReadNodes();
    if (FLine >= FLines.size() || FLines[FLine] != "skeleton") SmdFail("skeleton not found");
    ++FLine;
    ReadFrames();
    if (FLine < FLines.size() && FLines[FLine] == "triangles") {
      ++FLine;
      ReadTriangles();
    }
    TSkeleton& skeleton = FOwner.Skeleton;
    if (!skeleton.Frames.Empty()) {
      skeleton.SetCurrentFrame(0);
      skeleton.PrepareGlobalMatrices();
    }
    if (!animationOnly) FMesh->PrepareBoneMatrixInvertedMeshes(skeleton);
  }

 private:
  void ReadNodes() {
    TSkeleton& skeleton = FOwner.Skeleton;
    const bool skip = !skeleton.RootBones.Empty();
    size_t end = FLine;
    while (end < FLines.size() && FLines[end] != "end") ++end;
    if (end >= FLines.size()) SmdFail("skeleton not found");
    if (!skip) {
      std::vector<TSmdNode> nodes;
      nodes.reserve(end - FLine);
      std::unordered_map<int32_t, int32_t> lineOfID;
      for (size_t i = FLine; i < end; ++i) {
        const std::vector<std::string_view> items = SplitSmdItems(FLines[i]);
        if (items.size() < 3) SmdFail("SMD: bad node line '" + std::string(FLines[i]) + "'.");
        const int32_t id = SmdItemInt(items[0], "bone ID");
        const int32_t parent = SmdItemInt(items[2], "parent bone ID");
        // IDs may leave gaps, but each numbers a frame entry and a bone of the 16-bit bone list.
        if (id < 0 || id > kSmdMaxBoneID)
          SmdFail("SMD: bone ID " + std::to_string(id) + " is out of range (0 to " +
                  std::to_string(kSmdMaxBoneID) + ").");
        if (!lineOfID.try_emplace(id, static_cast<int32_t>(nodes.size())).second)
          SmdFail("SMD: bone ID " + std::to_string(id) + " is used twice.");
        nodes.push_back({id, parent, std::string(items[1])});
      }
      AddBoneTree(nodes, lineOfID);
    } else {
      MapFileBonesByName(end);
    }
    FLine = end + 1;
    FBoneCount = skeleton.BoneCount();
    for (TSkeletonBone* bone : skeleton.AllBones()) FBoneIDs.insert(bone->BoneID);
  }

  // Adds the bones of the node lines to the skeleton. A line names its parent by ID, and the
  // parent may be listed after it, so the tree is built once all lines are read: each bone
  // under the bone its line names, children in the order of their lines. A parent ID that names
  // no listed bone, or the bone itself, makes the bone a root; so does the first line (in file
  // order) of a ring of bones that name each other as parents, which has no root otherwise.
  void AddBoneTree(const std::vector<TSmdNode>& Nodes,
                   const std::unordered_map<int32_t, int32_t>& LineOfID) {
    const auto count = static_cast<int32_t>(Nodes.size());
    const auto lineOfParent = [&](const TSmdNode& n) {
      if (n.Parent == n.ID) return -1;
      const auto it = LineOfID.find(n.Parent);
      return it == LineOfID.end() ? -1 : it->second;
    };
    std::vector<std::vector<int32_t>> children(Nodes.size());
    std::vector<int32_t> roots;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t p = lineOfParent(Nodes[static_cast<size_t>(i)]);
      if (p >= 0)
        children[static_cast<size_t>(p)].push_back(i);
      else
        roots.push_back(i);
    }
    std::vector<TSkeletonBone*> made(Nodes.size(), nullptr);
    // Depth first without recursion: a chain of many bones must not exhaust the stack.
    std::vector<std::pair<int32_t, TSkeletonBoneList*>> todo;
    const auto addSubtree = [&](int32_t Root) {
      todo.emplace_back(Root, &FOwner.Skeleton.RootBones);
      while (!todo.empty()) {
        const auto [line, owner] = todo.back();
        todo.pop_back();
        if (made[static_cast<size_t>(line)]) continue;
        const TSmdNode& n = Nodes[static_cast<size_t>(line)];
        TSkeletonBone* bone = owner->Add(n.ID, n.Name);
        made[static_cast<size_t>(line)] = bone;
        const std::vector<int32_t>& c = children[static_cast<size_t>(line)];
        for (auto it = c.rbegin(); it != c.rend(); ++it) todo.emplace_back(*it, bone);
      }
    };
    for (const int32_t r : roots) addSubtree(r);
    for (int32_t i = 0; i < count; ++i)
      if (!made[static_cast<size_t>(i)]) addSubtree(i);
  }

  // An animation file lists the bones of its model, numbered as that model's file numbered them,
  // while the skeleton read before may number them otherwise (its bone list was put parents
  // first, and bones may have been deleted since). So when the node lines name bones of the
  // skeleton, each name once in the file and in the skeleton, the IDs of the frame and vertex
  // lines are taken to those bones, and a line of a bone the skeleton does not have is left
  // out; when no name matches, or a name is not unique, they name bones by ID.
  void MapFileBonesByName(size_t End) {
    std::unordered_map<std::string_view, int32_t> byName;
    std::unordered_set<std::string_view> twice, named;
    for (const TSkeletonBone* bone : FOwner.Skeleton.AllBones())
      if (!byName.try_emplace(bone->Name, bone->BoneID).second) twice.insert(bone->Name);
    std::unordered_map<int32_t, int32_t> map;
    bool matched = false;
    for (size_t i = FLine; i < End; ++i) {
      const std::vector<std::string_view> items = SplitSmdItems(FLines[i]);
      int32_t id = 0;
      if (items.size() < 2 || !ReadWholeInt(items[0], id) || twice.contains(items[1]) ||
          !named.insert(items[1]).second)
        return;
      const auto bone = byName.find(items[1]);
      matched = matched || bone != byName.end();
      if (!map.try_emplace(id, bone == byName.end() ? kNoBone : bone->second).second) return;
    }
    if (matched) FBoneOfFileID = std::move(map);
  }

  // The bone a frame or vertex line names; kNoBone for a bone of an animation file's nodes that
  // the skeleton does not have.
  int32_t FileBone(std::string_view Item) {
    if (FBoneOfFileID.empty()) return CheckedBone(Item);
    const int32_t id = SmdItemInt(Item, "bone ID");
    const auto it = FBoneOfFileID.find(id);
    if (it == FBoneOfFileID.end())
      SmdFail("SMD: bone ID " + std::to_string(id) + " names no bone of the file's nodes.");
    return it->second;
  }

  int32_t VertexBone(std::string_view Item) {
    const int32_t bone = FileBone(Item);
    if (bone == kNoBone)
      SmdFail("SMD: bone ID " + std::string(Item) + " names a bone the skeleton does not have.");
    return bone;
  }

  int32_t CheckedBone(std::string_view Item) {
    const int32_t id = SmdItemInt(Item, "bone ID");
    if (!FBoneIDs.count(id))
      SmdFail("SMD: bone ID " + std::to_string(id) + " names no bone of the skeleton.");
    return id;
  }

  void ReadFrames() {
    TSkeleton& skeleton = FOwner.Skeleton;
    const int32_t firstFrame = skeleton.Frames.Count();
    int32_t maxID = FBoneCount - 1;
    for (int32_t id : FBoneIDs) maxID = std::max(maxID, id);
    const int64_t entryBudget =
        kSmdFrameEntriesAllowance + kSmdFrameEntriesPerByte * static_cast<int64_t>(FTextBytes);
    int64_t frameEntries = 0;
    while (true) {
      if (FLine >= FLines.size()) SmdFail("SMD: the skeleton section has no end.");
      const std::string_view line = FLines[FLine];
      if (line == "end") break;
      if (line.substr(0, 5) != "time ") SmdFail("time not found, got: " + std::string(line));
      frameEntries += int64_t{maxID} + 1;
      if (frameEntries > entryBudget)
        SmdFail("SMD: the frames up to '" + PrintableBytes(line) + "' hold " +
                std::to_string(frameEntries) + " bone entries (bone IDs up to " +
                std::to_string(maxID) + "), more than a file of " + std::to_string(FTextBytes) +
                " bytes may hold.");
      TSkeletonFrame* frame = skeleton.Frames.Add(FResource + " " + std::string(line));
      frame->Position.SetCount(maxID + 1);
      frame->Rotation.SetCount(maxID + 1);
      ++FLine;
      while (
          FLine < FLines.size() && !FLines[FLine].empty() &&
          (SmdIsBlank(FLines[FLine][0]) || (FLines[FLine][0] >= '0' && FLines[FLine][0] <= '9'))) {
        const std::vector<std::string_view> items = SplitSmdItems(FLines[FLine]);
        if (items.empty()) SmdFail("SMD: bad frame line.");
        const int32_t id = FileBone(items[0]);
        if (id == kNoBone) {
          ++FLine;
          continue;
        }
        // A bone of a skeleton read from another format may carry a negative ID; a frame has
        // no entry for it.
        if (id < 0) SmdFail("SMD: bone ID " + std::to_string(id) + " has no place in a frame.");
        float v[6] = {0, 0, 0, 0, 0, 0};
        for (size_t k = 0; k < 6 && k + 1 < items.size(); ++k)
          v[k] = SmdItemFloat(items[k + 1], FLines[FLine]);
        // Each line names its bone: the pose goes to that bone's entry, in whatever order the
        // lines come; bones without a line stay at rest.
        frame->Position[id] = {v[0], v[1], v[2]};
        frame->Rotation[id] = {v[3], v[4], v[5]};
        ++FLine;
      }
    }
    ++FLine;
    if (auto* actor = dynamic_cast<TGLActor*>(&FOwner)) {
      TActorAnimation* animation = actor->Animations.Add(AnimationNameOfFile(FResource));
      animation->Reference = aarSkeleton;
      animation->SetEndFrame(skeleton.Frames.Count() - 1);
      animation->SetStartFrame(firstFrame);
    }
  }

  void ReadTriangles() {
    TSkeletonMeshObject& mesh = *FMesh;
    int32_t bonesPerVertex = std::max(mesh.BonesPerVertex(), 1);
    // Links of the vertices this read adds; the weight entries are made at the end, once their
    // width is known.
    std::vector<std::vector<TVertexBoneWeight>> links;
    std::unordered_map<TSmdVertexKey, int32_t, TSmdVertexKeyHash> vertexIndex;
    std::unordered_map<uint64_t, int32_t, TSmdTexKeyHash> texIndex;
    const int32_t firstVertex = mesh.Vertices.Count();
    TFGVertexNormalTexIndexList* group = nullptr;
    TSmdVertexKey key;
    while (true) {
      if (FLine >= FLines.size()) SmdFail("SMD: the triangles section has no end.");
      const std::string_view material = FLines[FLine];
      if (material == "end") break;
      if (!group || group->MaterialName != material) {
        group = mesh.FaceGroups.Add<TFGVertexNormalTexIndexList>();
        group->Mode = fgmmTriangles;
        group->MaterialName = std::string(material);
        AddSmdMaterial(FOwner, group->MaterialName);
      }
      for (int32_t corner = 0; corner < 3; ++corner) {
        const size_t n = FLine + 1 + static_cast<size_t>(corner);
        if (n >= FLines.size()) SmdFail("SMD: the file ends inside a triangle.");
        const std::vector<std::string_view> items = SplitSmdItems(FLines[n]);
        if (items.size() < 9)
          SmdFail("SMD: a vertex line has fewer than nine items: '" + std::string(FLines[n]) +
                  "'.");
        key.Links.clear();
        if (items.size() < 10) {
          key.Links.push_back({VertexBone(items[0]), 1.0f});
        } else {
          const int32_t count = SmdItemInt(items[9], "link count");
          if (count < 0 || static_cast<size_t>(count) > (items.size() - 10) / 2)
            SmdFail("SMD: a vertex names more links than it holds: '" + std::string(FLines[n]) +
                    "'.");
          for (int32_t k = 0; k < count; ++k)
            key.Links.push_back({VertexBone(items[10 + 2 * static_cast<size_t>(k)]),
                                 SmdItemFloat(items[11 + 2 * static_cast<size_t>(k)], FLines[n])});
          // The line's own bone is named for the record only.
          SmdItemInt(items[0], "bone ID");
        }
        TAffineVector position, normal;
        for (int32_t c = 0; c < 3; ++c) {
          position[static_cast<size_t>(c)] =
              SmdItemFloat(items[1 + static_cast<size_t>(c)], FLines[n]);
          normal[static_cast<size_t>(c)] =
              SmdItemFloat(items[4 + static_cast<size_t>(c)], FLines[n]);
          key.Coords[static_cast<size_t>(c)] = SmdFloatKey(position[static_cast<size_t>(c)]);
          key.Coords[3 + static_cast<size_t>(c)] = SmdFloatKey(normal[static_cast<size_t>(c)]);
        }
        auto [it, added] = vertexIndex.try_emplace(key, mesh.Vertices.Count());
        if (added) {
          mesh.Vertices.Add(position);
          mesh.Normals.Add(normal);
          links.push_back(key.Links);
          bonesPerVertex = std::max(bonesPerVertex, static_cast<int32_t>(key.Links.size()));
        }
        const float u = SmdItemFloat(items[7], FLines[n]), v = SmdItemFloat(items[8], FLines[n]);
        const uint64_t texKey = (static_cast<uint64_t>(SmdFloatKey(u)) << 32) | SmdFloatKey(v);
        auto [tex, texAdded] = texIndex.try_emplace(texKey, mesh.TexCoords.Count());
        if (texAdded) mesh.TexCoords.Add(u, v, 0);
        group->Add(it->second, it->second, tex->second);
      }
      FLine += 4;
    }
    ++FLine;
    mesh.SetBonesPerVertex(bonesPerVertex);
    mesh.SetVerticeBoneWeightCount(firstVertex);
    for (const auto& l : links) mesh.AddWeightedBones(l);
  }

  static constexpr int32_t kNoBone = std::numeric_limits<int32_t>::min();

  TGLBaseMesh& FOwner;
  std::string FResource;
  std::vector<std::string_view> FLines;
  size_t FTextBytes;
  size_t FLine = 0;
  TSkeletonMeshObject* FMesh = nullptr;
  int32_t FBoneCount = 0;
  std::unordered_set<int32_t> FBoneIDs;
  // An animation file's IDs to the bones of the skeleton read before, when its nodes name them.
  std::unordered_map<int32_t, int32_t> FBoneOfFileID;
};

void SmdWriteNode(std::vector<std::string>& Lines, const TSkeletonBone& Bone, int32_t Parent) {
  std::string line;
  SmdAppendPadded(line, Bone.BoneID, 3);
  line += " \"" + Bone.Name + "\" ";
  SmdAppendPadded(line, Parent, 3);
  Lines.push_back(std::move(line));
  for (const auto& child : Bone) SmdWriteNode(Lines, *child, Bone.BoneID);
}

}  // namespace

std::vector<std::string_view> SplitSmdItems(std::string_view Line) {
  std::vector<std::string_view> items;
  size_t i = 0;
  while (i < Line.size()) {
    const char c = Line[i];
    if (SmdIsBlank(c) || c == ',' || static_cast<unsigned char>(c) < ' ') {
      ++i;
    } else if (c == '"') {
      const size_t close = Line.find('"', i + 1);
      const size_t end = close == std::string_view::npos ? Line.size() : close;
      items.push_back(Line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < Line.size() && !SmdIsBlank(Line[end]) && Line[end] != ',' &&
             static_cast<unsigned char>(Line[end]) >= ' ')
        ++end;
      items.push_back(Line.substr(i, end - i));
      i = end;
    }
  }
  return items;
}

std::string AnimationNameOfFile(const std::string& ResourceName) {
  const size_t slash = ResourceName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? ResourceName : ResourceName.substr(slash + 1);
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void AddSmdMaterial(TGLBaseMesh& Owner, const std::string& Name) {
  TGLMaterialLibrary* library = Owner.MaterialLibrary;
  if (!library || library->LibMaterialByName(Name)) return;
  if (SameTextAscii(Name, "null.bmp")) {
    library->Add(Name);
  } else {
    library->AddTextureMaterial(Name, Name);
  }
}

TVectorFileSideData TGLSMDVectorFile::LoadFromStream(TBinaryReader& Stream) {
  TGLBaseMesh* owner = Owner();
  if (!owner) throw EInvalidVectorFile("SMD: no holder to read into.");
  TSmdReader(*owner, ResourceName, Stream.Text().substr(static_cast<size_t>(Stream.Position())))
      .Run();
  Stream.Seek(Stream.Size());
  return {};
}

void TGLSMDVectorFile::SaveToStream(TBinaryWriter& Stream) {
  const TGLBaseMesh* owner = Owner();
  if (!owner) throw EInvalidVectorFile("SMD: no holder to write.");
  // Readers refuse a file without its skeleton block: nothing is written rather than such a file.
  if (owner->Skeleton.Frames.Empty())
    throw EInvalidVectorFile("Error! Frame count = 0. An SMD file holds at least one frame.");
  std::string text;
  const auto line = [&text](std::string_view s) {
    text.append(s);
    text += "\r\n";
  };
  line("version 1");
  line("nodes");
  {
    std::vector<std::string> nodes;
    for (const auto& bone : owner->Skeleton.RootBones) SmdWriteNode(nodes, *bone, -1);
    for (const std::string& s : nodes) line(s);
  }
  line("end");
  const TSkeletonFrameList& frames = owner->Skeleton.Frames;
  if (!frames.Empty()) {
    line("skeleton");
    for (int32_t i = 0; i < frames.Count(); ++i) {
      line("time " + std::to_string(i));
      const TSkeletonFrame& frame = frames[i];
      for (int32_t j = 0; j < frame.Position.Count(); ++j) {
        std::string s;
        SmdAppendPadded(s, j, 3);
        const TAffineVector p = frame.Position[j];
        const TAffineVector r =
            j < frame.Rotation.Count() ? frame.Rotation[j] : TAffineVector{0, 0, 0};
        if (!AllFinite(p.data(), 3) || !AllFinite(r.data(), 3))
          throw EInvalidVectorFile(NotFiniteNumberText("A position or rotation of the bone " +
                                                       std::to_string(j) + " in the frame " +
                                                       std::to_string(i)));
        for (float v : p) {
          s += ' ';
          AppendFixedNumber(s, v, 6);
        }
        for (float v : r) {
          s += ' ';
          AppendFixedNumber(s, v, 6);
        }
        line(s);
      }
    }
    line("end");
  }
  if (!owner->MeshObjects.Empty()) {
    line("triangles");
    for (const auto& object : owner->MeshObjects) {
      const auto* mesh = dynamic_cast<const TSkeletonMeshObject*>(object.get());
      if (!mesh) continue;
      const int32_t linkSlots = mesh->BonesPerVertex();
      for (const auto& g : mesh->FaceGroups) {
        const auto* group = dynamic_cast<const TFGVertexIndexList*>(g.get());
        if (!group) continue;
        const auto* indexed = dynamic_cast<const TFGVertexNormalTexIndexList*>(group);
        const int32_t corners = group->VertexIndices.Count() / 3 * 3;
        for (int32_t c0 = 0; c0 < corners; c0 += 3) {
          line(group->MaterialName.empty() ? std::string("null.bmp") : group->MaterialName);
          for (int32_t c = c0; c < c0 + 3; ++c) {
            const int32_t v = group->VertexIndices[c];
            const int32_t n = indexed ? indexed->NormalIndexAt(c) : v;
            const int32_t t = indexed ? indexed->TexCoordIndexAt(c) : v;
            if (v < 0 || v >= mesh->Vertices.Count())
              throw EInvalidVectorFile("SMD: a face group names a vertex the mesh does not have.");
            const TAffineVector p = mesh->Vertices[v];
            const TAffineVector nv = FiniteNormal(
                n >= 0 && n < mesh->Normals.Count() ? mesh->Normals[n] : TAffineVector{0, 0, 0});
            const TAffineVector tv =
                t >= 0 && t < mesh->TexCoords.Count() ? mesh->TexCoords[t] : TAffineVector{0, 0, 0};
            if (!AllFinite(p.data(), 3))
              throw EInvalidVectorFile(
                  NotFiniteNumberText("A point of the mesh '" + mesh->Name + "'"));
            if (!AllFinite(tv.data(), 2))
              throw EInvalidVectorFile(
                  NotFiniteNumberText("A texture coordinate of the mesh '" + mesh->Name + "'"));
            const bool hasWeights = v < mesh->VerticeBoneWeightCount();
            int32_t positive = 0;
            // A line of one bone names the bone that moves the vertex, wherever its link stands
            // (a deleted bone's link stays before it at weight 0); with none, the first link's.
            int32_t bone = hasWeights ? mesh->VerticesBonesWeights(v, 0).BoneID : 0;
            if (hasWeights)
              for (int32_t k = 0; k < linkSlots; ++k)
                if (mesh->VerticesBonesWeights(v, k).Weight > 0 && ++positive == 1)
                  bone = mesh->VerticesBonesWeights(v, k).BoneID;
            std::string s;
            SmdAppendPadded(s, bone, 3);
            for (float x : p) {
              s += ' ';
              AppendFixedNumber(s, x, 4);
            }
            for (float x : nv) {
              s += ' ';
              AppendFixedNumber(s, x, 4);
            }
            s += ' ';
            AppendFixedNumber(s, tv[0], 4);
            s += ' ';
            AppendFixedNumber(s, tv[1], 4);
            if (linkSlots >= 2 && positive >= 2) {
              s += ' ' + std::to_string(positive);
              for (int32_t k = 0; k < linkSlots; ++k) {
                const TVertexBoneWeight w = mesh->VerticesBonesWeights(v, k);
                if (!std::isfinite(w.Weight))
                  throw EInvalidVectorFile(
                      NotFiniteNumberText("A bone weight of the mesh '" + mesh->Name + "'"));
                if (w.Weight <= 0) continue;
                s += ' ' + std::to_string(w.BoneID) + ' ';
                AppendFixedNumber(s, w.Weight, 4);
              }
            }
            line(s);
          }
        }
      }
    }
    line("end");
  }
  Stream.WriteChars(text);
}
