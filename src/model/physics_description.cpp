#include "model/physics_description.h"

#include <algorithm>
#include <unordered_map>

#include "common/string_toolkit.h"
#include "engine/ascii_text.h"

namespace {

constexpr std::array<const char*, 10> kShapeNames = {
    "None", "Box", "Sphere", "Cylinder", "Capsule", "Cone", "Plane", "TriMesh", "CCylinder", "Ray"};
constexpr std::array<const char*, 8> kJointTypeNames = {
    "None", "Ball", "Slider", "Hinge", "Hinge2", "Universal", "Corkscrew", "UpVector"};

bool ListsLine(const std::vector<std::string>& Lines, std::string_view Name) {
  return std::any_of(Lines.begin(), Lines.end(),
                     [&](const std::string& Line) { return SameTextAscii(Line, Name); });
}

}  // namespace

uint32_t TBodyAList::Add(TVXMPhysBodGe Record) {
  Record.Id = ++FLastId;
  FItems.push_back(std::move(Record));
  return FLastId;
}

void TBodyAList::DeleteItem(int32_t Index) {
  FItems.erase(FItems.begin() + Index);
}

int32_t TBodyAList::IndexOfName(std::string_view Name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameTextAscii(FItems[i].Name, Name)) return static_cast<int32_t>(i);
  return -1;
}

std::string TBodyAList::UniqueName(std::string_view Base) const {
  for (int64_t n = 1;; ++n) {
    std::string Name = std::string(Base) + std::to_string(n);
    if (IndexOfName(Name) < 0) return Name;
  }
}

int32_t TBodyAList::IndexOfId(uint32_t Id) const {
  if (Id == NoBody) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Id == Id) return static_cast<int32_t>(i);
  return -1;
}

const TVXMPhysBodGe* TBodyAList::ById(uint32_t Id) const {
  const int32_t i = IndexOfId(Id);
  return i < 0 ? nullptr : &FItems[static_cast<size_t>(i)];
}

int32_t TBodyAList::CountGeoms(uint32_t Body) const {
  if (Body == NoBody) return 0;
  return static_cast<int32_t>(std::count_if(
      FItems.begin(), FItems.end(), [&](const auto& r) { return !r.IsBody && r.Parent == Body; }));
}

std::string TBodyAList::BodyNamesText() const {
  std::string Text;
  for (const TVXMPhysBodGe& r : FItems)
    if (r.IsBody) Text += r.Name + "\r\n";
  return Text;
}

int32_t TBodyAList::BodyIndexOf(uint32_t Id) const {
  if (Id == NoBody) return -1;
  int32_t n = 0;
  for (const TVXMPhysBodGe& r : FItems) {
    if (!r.IsBody) continue;
    if (r.Id == Id) return n;
    ++n;
  }
  return -1;
}

uint32_t TBodyAList::BodyByIndex(int64_t N) const {
  if (N < 0) return NoBody;
  for (const TVXMPhysBodGe& r : FItems)
    if (r.IsBody && N-- == 0) return r.Id;
  return NoBody;
}

int32_t TBodyAList::BodyCount() const {
  return static_cast<int32_t>(
      std::count_if(FItems.begin(), FItems.end(), [](const auto& r) { return r.IsBody; }));
}

std::vector<std::string> TextLines(std::string_view Text) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\r' && Text[i] != '\n') continue;
    Lines.emplace_back(Text.substr(Start, i - Start));
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    Start = i + 1;
  }
  if (Start < Text.size()) Lines.emplace_back(Text.substr(Start));
  return Lines;
}

int32_t ShapeFromIndex(int32_t I) {
  return I >= 1 && I <= 9 ? I : -1;
}

int32_t JointTypeFromIndex(int32_t I) {
  return I >= 1 && I <= 7 ? I : -1;
}

const char* ShapeName(uint8_t Shape) {
  return Shape < kShapeNames.size() ? kShapeNames[Shape] : "";
}

const char* JointTypeName(uint8_t Type) {
  return Type < kJointTypeNames.size() ? kJointTypeNames[Type] : "";
}

std::string ShapeNamesText(bool IsBody) {
  std::string Text;
  for (size_t i = 1; i <= (IsBody ? 4u : 9u); ++i) Text += std::string(kShapeNames[i]) + "\r\n";
  return Text;
}

std::string JointTypeNamesText() {
  std::string Text;
  for (size_t i = 1; i < kJointTypeNames.size(); ++i)
    Text += std::string(kJointTypeNames[i]) + "\r\n";
  return Text;
}

void RenameMeshLinks(TPhysicsDescription& Physics, std::string_view OldName,
                     std::string_view NewName) {
  const auto Rename = [&](std::string& Text) {
    std::vector<std::string> Lines = TextLines(Text);
    for (std::string& Line : Lines)
      if (SameTextAscii(Line, OldName)) Line = NewName;
    Text = JoinLines(Lines);
  };
  for (int32_t i = 0; i < Physics.Bodies.Count(); ++i) {
    TVXMPhysBodGe& r = Physics.Bodies.GetItem(i);
    if (!r.IsBody) Rename(r.MeshLinks);
  }
  Rename(Physics.MeshNames);
}

void MeshLinkNamesFromIndexes(TPhysicsDescription& Physics, int32_t First) {
  const std::vector<std::string> Names = TextLines(Physics.MeshNames);
  for (int32_t i = std::max(First, 0); i < Physics.Bodies.Count(); ++i) {
    TVXMPhysBodGe& r = Physics.Bodies.GetItem(i);
    r.MeshLinks.clear();
    for (const int32_t k : r.MeshIndexes)
      if (k >= 0 && static_cast<size_t>(k) < Names.size())
        r.MeshLinks += Names[static_cast<size_t>(k)] + "\r\n";
  }
}

void RemoveMissingMeshLinks(TPhysicsDescription& Physics) {
  const std::vector<std::string> Names = TextLines(Physics.MeshNames);
  for (int32_t i = 0; i < Physics.Bodies.Count(); ++i) {
    TVXMPhysBodGe& r = Physics.Bodies.GetItem(i);
    if (r.IsBody || r.MeshLinks.empty()) continue;
    std::vector<std::string> Lines = TextLines(r.MeshLinks);
    std::erase_if(Lines, [&](const std::string& Line) { return !ListsLine(Names, Line); });
    r.MeshLinks = JoinLines(Lines);
  }
}

void SetPhysicsMeshNames(TPhysicsDescription& Physics, std::string MeshNames) {
  Physics.MeshNames = std::move(MeshNames);
  RemoveMissingMeshLinks(Physics);
}

void AppendPhysics(TPhysicsDescription& Target, const TPhysicsDescription& Source,
                   int32_t MeshBase) {
  // Source's ids become new ids of Target.
  std::unordered_map<uint32_t, uint32_t> NewIds;
  const auto Mapped = [&](uint32_t Id) {
    const auto Found = NewIds.find(Id);
    return Found == NewIds.end() ? NoBody : Found->second;
  };
  for (const TVXMPhysBodGe& From : Source.Bodies.Items()) {
    TVXMPhysBodGe r = From;
    for (int32_t& k : r.MeshIndexes)
      if (k >= 0) k += MeshBase;
    // Geoms follow their body, so the body's new id is known by now.
    r.Parent = r.IsBody ? NoBody : Mapped(From.Parent);
    const uint32_t Id = Target.Bodies.Add(std::move(r));
    if (From.Id != NoBody) NewIds.emplace(From.Id, Id);
  }
  for (const TPhysJointRec& From : Source.Joints.Items()) {
    TPhysJointRec j = From;
    j.Body1 = Mapped(From.Body1);
    j.Body2 = Mapped(From.Body2);
    Target.Joints.Add(j);
  }
}
