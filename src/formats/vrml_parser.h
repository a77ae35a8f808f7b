#pragma once

// VRML 1.0 text into a tree of nodes: the grouping nodes Separator, Group and Switch,
// Transform, Material, Coordinate3, Normal, TextureCoordinate2, IndexedFaceSet and ShapeHints,
// with DEF and USE names. Everything else is skipped by its bracket structure. Keywords are
// read in any letter case; DEF and USE names are kept in lower case. The parser records the
// fields as read; the VRML reader (vrml_file.h) walks the tree.

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A VRML file that cannot be read; the message names the node or token.
class EVRMLError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TVRMLNode {
 public:
  TVRMLNode() = default;
  virtual ~TVRMLNode() = default;
  TVRMLNode(const TVRMLNode&) = delete;
  TVRMLNode& operator=(const TVRMLNode&) = delete;

  // Makes a node of class T as the last child of parent.
  template <class T = TVRMLNode>
  static T* CreateAsChild(TVRMLNode& parent) {
    auto node = std::make_unique<T>();
    T* result = node.get();
    parent.Add(std::move(node));
    return result;
  }
  // Appends a node as the last child.
  void Add(std::unique_ptr<TVRMLNode> node);
  int32_t Count() const { return static_cast<int32_t>(Nodes.size()); }
  TVRMLNode& operator[](int32_t index) const { return *Nodes[static_cast<size_t>(index)]; }
  // Frees the child at the index; an index outside the children does nothing.
  void Delete(int32_t index);
  void Clear() { Nodes.clear(); }
  TVRMLNode* Parent() const { return FParent; }

  std::vector<std::unique_ptr<TVRMLNode>> Nodes;
  // The type name ("Root", "Separator", "Coordinate3", "PointArray", ...).
  std::string Name;
  // The DEF name in lower case; empty unless the node was read through DEF.
  std::string DefName;

 private:
  TVRMLNode* FParent = nullptr;
};

// "PointArray": the numbers of a point or vector list.
class TVRMLSingleArray : public TVRMLNode {
 public:
  std::vector<float> Values;
};

// "CoordIndexArray", "NormalIndexArray", "TextureCoordIndexArray".
class TVRMLIntegerArray : public TVRMLNode {
 public:
  std::vector<int32_t> Values;
};

class TVRMLMaterial : public TVRMLNode {
 public:
  std::array<float, 3> DiffuseColor{};
  std::array<float, 3> AmbientColor{};
  std::array<float, 3> SpecularColor{};
  std::array<float, 3> EmissiveColor{};
  float Transparency = 0;
  float Shininess = 0;
  bool HasDiffuse = false;
  bool HasAmbient = false;
  bool HasSpecular = false;
  bool HasEmissive = false;
  bool HasTransparency = false;
  bool HasShininess = false;
};

// "Use": a reference by name, in lower case.
class TVRMLUse : public TVRMLNode {
 public:
  std::string Value;
};

class TVRMLShapeHints : public TVRMLNode {
 public:
  float CreaseAngle = 0;  // radians
};

class TVRMLTransform : public TVRMLNode {
 public:
  std::array<float, 3> Translation{};
  // Axis x, y, z and the angle in radians.
  std::array<float, 4> Rotation{};
  std::array<float, 3> ScaleFactor{1, 1, 1};
  std::array<float, 4> ScaleOrientation{};
  std::array<float, 3> Center{};
};

// Splits a VRML text into tokens: comments ("#" to the end of the line, also inside quotes)
// dropped, white space and commas separating, a token opening with a double quote running to
// the closing one ("" standing for one quote) without its quotes, and the braces and brackets
// "{", "}", "[", "]" split off as tokens of their own. Empty tokens are dropped.
class TVRMLTokens {
 public:
  explicit TVRMLTokens(std::string_view text);
  // The next token, false at the end of the text. The view lasts until the next call.
  bool Next(std::string_view& token);
  // The line (from 1) of the text the last token was read from; counted only when asked, for
  // a message.
  int32_t LineNumber() const;

 private:
  std::string FText;
  size_t FPos = 0;
  std::string FQuoted;
  std::string_view FRest;
};

// All tokens of a text (for tests and tools; the parser reads them one by one).
std::vector<std::string> CreateVRMLTokenList(std::string_view text);

class TVRMLParser {
 public:
  TVRMLParser();
  // Reads the whole text into the tree under RootNode; throws EVRMLError for an index that is
  // not a whole number, a number beyond the float range (naming its line) and for nodes nested
  // beyond the reader's depth limit. The end of the
  // text inside a node or list ends the reading without error.
  void Parse(std::string_view text);

  TVRMLNode& RootNode() { return *FRoot; }

 private:
  enum class TChildSet { Group, Separator };

  std::string_view ReadToken();
  float ReadSingle();
  // Token as a number, 0 when it is none; throws EVRMLError for a number no float holds.
  float ReadNumber(std::string_view Token) const;
  void ReadVector(float* values, int count);
  void ReadUnknown(std::string_view token);
  bool Dispatch(std::string_view token, TChildSet set);
  // Starts a node of class T under the current node; false when the text ends before its "{".
  template <class T>
  T* BeginNode(const char* typeName, const std::string& defName);
  // Reads a node's fields up to its "}"; field handles the node's own keywords.
  template <class F>
  void ReadNodeBody(TVRMLNode& node, F&& field);
  void ReadGroupNode(const char* typeName, const std::string& defName, TChildSet set);
  void ReadTransform(const std::string& defName);
  void ReadMaterial(const std::string& defName);
  void ReadShapeHints();
  void ReadPointArray();
  void ReadIndexArray(const char* typeName);
  void ReadDef();
  void ReadUse();

  std::unique_ptr<TVRMLNode> FRoot;
  std::unique_ptr<TVRMLTokens> FTokens;
  TVRMLNode* FCurrentNode = nullptr;
  int32_t FDepth = 0;
};
