/*
 * Turns VRML text into a tree of nodes in one forward pass. TVRMLTokens strips comments and hands
 * out tokens one by one; TVRMLParser matches them against the keywords known at that place, moving
 * FCurrentNode into a new child when a node starts and back to its parent at "}". Tokens that no
 * reader claims go to ReadUnknown, which skips by bracket. An empty token stands for the end of
 * the text, at which the loops unwind and keep what was read.
 */
#include "formats/vrml_parser.h"

#include "engine/ascii_text.h"
#include "engine/message_text.h"
#include "formats/format_numbers.h"

namespace {

// Deeper nesting is no model anyone writes; the limit keeps the recursive readers and the
// tree's destruction within the stack.
constexpr int32_t kMaxNodeDepth = 1000;

bool IsSeparator(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 1 && u <= 32) || c == ',';
}

bool IsBracket(char c) {
  return c == '{' || c == '}' || c == '[' || c == ']';
}

// Without the cast, bytes from 128 up would be negative where char is signed and would be stripped
// like blanks.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// The parent owns the child; FParent is a plain back pointer. Since Nodes holds pointers, a node
// keeps its address when its parent gains more children, which the readers rely on.
void TVRMLNode::Add(std::unique_ptr<TVRMLNode> node) {
  if (!node) return;
  node->FParent = this;
  Nodes.push_back(std::move(node));
}

// Frees the whole subtree. Later children move down by one, so a loop deleting while it counts up
// would pass over the next child.
void TVRMLNode::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return;
  Nodes.erase(Nodes.begin() + index);
}

TVRMLTokens::TVRMLTokens(std::string_view text) {
  // Comments end at the line's end, whatever stands before them.
  FText.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t hash = text.find('#', i);
    if (hash == std::string_view::npos) {
      FText.append(text.substr(i));
      break;
    }
    FText.append(text.substr(i, hash - i));
    // Stops on the line end without consuming it, so that it is copied with the next piece.
    // Swallowing it would join the "1" of "1#x" to a "2" on the next line as "12", and would spoil
    // LineNumber.
    i = text.find_first_of("\r\n", hash);
    if (i == std::string_view::npos) break;
  }
}

// The outer loop cuts a chunk into FRest, the inner one hands it out split at brackets:
// "point[1,2]" gives the chunks "point[1" and "2]", then the tokens point, [, 1, 2, ]. FRest must
// be used up before the next chunk is cut, as it may view FQuoted, which is refilled then.
bool TVRMLTokens::Next(std::string_view& token) {
  for (;;) {
    while (!FRest.empty()) {
      size_t k = 0;
      while (k < FRest.size() && !IsBracket(FRest[k])) ++k;
      if (k == 0) {
        token = FRest.substr(0, 1);
        FRest.remove_prefix(1);
        return true;
      }
      token = Trimmed(FRest.substr(0, k));
      FRest.remove_prefix(k);
      // A piece that trims to nothing is passed over, which leaves the empty token free to mean
      // the end of the text.
      if (!token.empty()) return true;
    }
    while (FPos < FText.size() && IsSeparator(FText[FPos])) ++FPos;
    if (FPos >= FText.size()) return false;
    if (FText[FPos] == '"') {
      FQuoted.clear();
      ++FPos;
      while (FPos < FText.size()) {
        const char c = FText[FPos++];
        if (c != '"') {
          FQuoted += c;
        } else if (FPos < FText.size() && FText[FPos] == '"') {
          // The second quote of the pair is stepped over, so "a ""b""" yields a "b". With no
          // closing quote the token runs to the end of the text.
          FQuoted += '"';
          ++FPos;
        } else {
          break;
        }
      }
      FRest = FQuoted;
    } else {
      const size_t start = FPos;
      while (FPos < FText.size() && !IsSeparator(FText[FPos])) ++FPos;
      FRest = std::string_view(FText).substr(start, FPos - start);
    }
  }
}

int32_t TVRMLTokens::LineNumber() const {
  // Comments went, their line ends stayed: the lines are the text's own. FPos stands behind the
  // last token read.
  int32_t line = 1;
  // CR LF counts once, at its LF, and a lone CR counts by itself.
  for (size_t i = 0; i < FPos && i < FText.size(); ++i)
    if (FText[i] == '\n' || (FText[i] == '\r' && (i + 1 >= FText.size() || FText[i + 1] != '\n')))
      ++line;
  return line;
}

std::vector<std::string> CreateVRMLTokenList(std::string_view text) {
  TVRMLTokens tokens(text);
  std::vector<std::string> out;
  std::string_view token;
  while (tokens.Next(token)) out.emplace_back(token);
  return out;
}

TVRMLParser::TVRMLParser() : FRoot(std::make_unique<TVRMLNode>()) {
  FRoot->Name = "Root";
}

// Needs FTokens, which exists only while Parse runs. Text wanted beyond the next read must be
// copied first.
std::string_view TVRMLParser::ReadToken() {
  std::string_view token;
  return FTokens->Next(token) ? token : std::string_view();
}

float TVRMLParser::ReadSingle() {
  return ReadNumber(ReadToken());
}

float TVRMLParser::ReadNumber(std::string_view Token) const {
  // A token that is no number reads as 0; a number no float holds ends the read.
  float value = 0;
  bool beyondRange = false;
  if (ReadLeadingFloat(Token, value, &beyondRange)) return value;
  if (beyondRange)
    throw EVRMLError("'" + PrintableBytes(Token) +
                     "' is beyond the range of a 32-bit float. (line " +
                     std::to_string(FTokens->LineNumber()) + ")");
  return 0;
}

void TVRMLParser::ReadVector(float* values, int count) {
  for (int i = 0; i < count; ++i) values[i] = ReadSingle();
}

// Anything but an opening bracket is simply dropped. For "materialIndex [0, 1]" the name does
// nothing; "[" then arrives as a token of its own and takes the rest up to "]".
void TVRMLParser::ReadUnknown(std::string_view token) {
  if (token == "[") {
    for (std::string_view t = ReadToken(); !t.empty() && t != "]"; t = ReadToken()) {
    }
  } else if (token == "{") {
    // Blocks nest; a list inside a block is skipped to its first "]".
    int64_t depth = 1;
    for (std::string_view t = ReadToken(); !t.empty(); t = ReadToken()) {
      if (t == "{") {
        ++depth;
      } else if (t == "}") {
        if (--depth == 0) return;
      } else if (t == "[") {
        // Skipping the list apart keeps braces inside it out of depth. This recursion goes one
        // level at most.
        ReadUnknown(t);
      }
    }
  }
}

template <class T>
T* TVRMLParser::BeginNode(const char* typeName, const std::string& defName) {
  // FDepth counts the open node bodies: the 1000th nested node enters with 999 and passes, the one
  // inside it is refused.
  if (FDepth >= kMaxNodeDepth)
    throw EVRMLError("VRML nodes are nested more than " + std::to_string(kMaxNodeDepth) +
                     " levels deep.");
  T* node = TVRMLNode::CreateAsChild<T>(*FCurrentNode);
  node->Name = typeName;
  node->DefName = defName;
  FCurrentNode = node;
  // Tokens before "{" are dropped. If the text ends first, the node stays in the tree with its
  // defaults, and the caller must not read a body.
  for (std::string_view t = ReadToken(); t != "{"; t = ReadToken())
    if (t.empty()) return nullptr;
  return node;
}

template <class F>
void TVRMLParser::ReadNodeBody(TVRMLNode& node, F&& field) {
  ++FDepth;
  for (std::string_view t = ReadToken(); !t.empty(); t = ReadToken()) {
    if (t == "}") {
      FCurrentNode = node.Parent();
      --FDepth;
      return;
    }
    // field must read a keyword's values itself and return true. When it returns false it must not
    // have read on, or the view t would be stale here.
    if (!field(t)) ReadUnknown(t);
  }
  --FDepth;
}

// Normal and TextureCoordinate2 are taken only directly inside a Separator; elsewhere the result
// is false and the caller skips their blocks. A Switch becomes a plain Group, so its children are
// read whichever one it selects.
bool TVRMLParser::Dispatch(std::string_view t, TChildSet set) {
  if (SameTextAscii(t, "def")) {
    ReadDef();
  } else if (SameTextAscii(t, "group") || SameTextAscii(t, "switch")) {
    ReadGroupNode("Group", {}, TChildSet::Group);
  } else if (SameTextAscii(t, "separator")) {
    ReadGroupNode("Separator", {}, TChildSet::Separator);
  } else if (SameTextAscii(t, "use")) {
    ReadUse();
  } else if (SameTextAscii(t, "shapehints")) {
    ReadShapeHints();
  } else if (SameTextAscii(t, "transform")) {
    ReadTransform({});
  } else if (SameTextAscii(t, "material")) {
    ReadMaterial({});
  } else if (SameTextAscii(t, "coordinate3")) {
    ReadGroupNode("Coordinate3", {}, TChildSet::Group);
  } else if (SameTextAscii(t, "indexedfaceset")) {
    ReadGroupNode("IndexedFaceSet", {}, TChildSet::Group);
  } else if (set == TChildSet::Separator && SameTextAscii(t, "normal")) {
    ReadGroupNode("Normal", {}, TChildSet::Group);
  } else if (set == TChildSet::Separator && SameTextAscii(t, "texturecoordinate2")) {
    ReadGroupNode("TextureCoordinate2", {}, TChildSet::Group);
  } else {
    return false;
  }
  return true;
}

// For the list nodes set has no effect, as their branches return before Dispatch. Grouping nodes
// recurse through Dispatch, with BeginNode limiting the depth.
void TVRMLParser::ReadGroupNode(const char* typeName, const std::string& defName, TChildSet set) {
  const std::string_view type = typeName;
  TVRMLNode* node = BeginNode<TVRMLNode>(typeName, defName);
  if (!node) return;
  ReadNodeBody(*node, [&](std::string_view t) {
    if (type == "Coordinate3" || type == "Normal" || type == "TextureCoordinate2") {
      const bool list = type == "Normal" ? SameTextAscii(t, "vector") : SameTextAscii(t, "point");
      if (list) ReadPointArray();
      return list;
    }
    if (type == "IndexedFaceSet") {
      const char* array = SameTextAscii(t, "coordindex")          ? "CoordIndexArray"
                          : SameTextAscii(t, "normalindex")       ? "NormalIndexArray"
                          : SameTextAscii(t, "texturecoordindex") ? "TextureCoordIndexArray"
                                                                  : nullptr;
      if (array) ReadIndexArray(array);
      return array != nullptr;
    }
    return Dispatch(t, set);
  });
}

void TVRMLParser::ReadTransform(const std::string& defName) {
  TVRMLTransform* node = BeginNode<TVRMLTransform>("Transform", defName);
  if (!node) return;
  // Fields left out keep the defaults of TVRMLTransform, and a repeated field keeps its last
  // values.
  ReadNodeBody(*node, [&](std::string_view t) {
    if (SameTextAscii(t, "translation")) {
      ReadVector(node->Translation.data(), 3);
    } else if (SameTextAscii(t, "rotation")) {
      ReadVector(node->Rotation.data(), 4);
    } else if (SameTextAscii(t, "scalefactor")) {
      ReadVector(node->ScaleFactor.data(), 3);
    } else if (SameTextAscii(t, "scaleorientation")) {
      ReadVector(node->ScaleOrientation.data(), 4);
    } else if (SameTextAscii(t, "center")) {
      ReadVector(node->Center.data(), 3);
    } else {
      return false;
    }
    return true;
  });
}

void TVRMLParser::ReadMaterial(const std::string& defName) {
  TVRMLMaterial* node = BeginNode<TVRMLMaterial>("Material", defName);
  if (!node) return;
  ReadNodeBody(*node, [&](std::string_view t) {
    // The flag tells a colour given as 0 0 0 from one left out, since both hold the same values.
    const auto colour = [&](std::array<float, 3>& c, bool& flag) {
      ReadVector(c.data(), 3);
      flag = true;
    };
    if (SameTextAscii(t, "diffusecolor")) {
      colour(node->DiffuseColor, node->HasDiffuse);
    } else if (SameTextAscii(t, "ambientcolor")) {
      colour(node->AmbientColor, node->HasAmbient);
    } else if (SameTextAscii(t, "specularcolor")) {
      colour(node->SpecularColor, node->HasSpecular);
    } else if (SameTextAscii(t, "emissivecolor")) {
      colour(node->EmissiveColor, node->HasEmissive);
    } else if (SameTextAscii(t, "transparency")) {
      node->Transparency = ReadSingle();
      node->HasTransparency = true;
    } else if (SameTextAscii(t, "shininess")) {
      node->Shininess = ReadSingle();
      node->HasShininess = true;
    } else {
      return false;
    }
    return true;
  });
}

void TVRMLParser::ReadShapeHints() {
  TVRMLShapeHints* node = BeginNode<TVRMLShapeHints>("ShapeHints", {});
  if (!node) return;
  ReadNodeBody(*node, [&](std::string_view t) {
    // Other hints fall through word by word: in "vertexOrdering CLOCKWISE" both tokens are refused
    // and dropped.
    if (!SameTextAscii(t, "creaseangle")) return false;
    node->CreaseAngle = ReadSingle();
    return true;
  });
}

void TVRMLParser::ReadPointArray() {
  TVRMLNode* parent = FCurrentNode;
  auto* array = TVRMLNode::CreateAsChild<TVRMLSingleArray>(*parent);
  array->Name = "PointArray";
  FCurrentNode = array;
  std::string_view t = ReadToken();
  while (!t.empty() && t != "[") t = ReadToken();
  if (t.empty()) return;
  for (t = ReadToken(); !t.empty(); t = ReadToken()) {
    if (t == "]") {
      FCurrentNode = parent;
      return;
    }
    // Values are stored flat, with no check that they form whole points: "0 0 0, 1 0 0" gives six
    // floats.
    array->Values.push_back(ReadNumber(t));
  }
}

void TVRMLParser::ReadIndexArray(const char* typeName) {
  TVRMLNode* parent = FCurrentNode;
  auto* array = TVRMLNode::CreateAsChild<TVRMLIntegerArray>(*parent);
  array->Name = typeName;
  FCurrentNode = array;
  std::string_view t = ReadToken();
  while (!t.empty() && t != "[") t = ReadToken();
  if (t.empty()) return;
  for (t = ReadToken(); !t.empty(); t = ReadToken()) {
    if (t == "]") {
      FCurrentNode = parent;
      return;
    }
    int32_t value = 0;
    // There is no fallback to 0 as in ReadNumber, because 0 is itself an index and would stand for
    // the first list entry. Ranges are not checked here.
    if (!ReadWholeInt(t, value))
      throw EVRMLError(std::string(parent->Name) + ": '" + std::string(t) +
                       "' is not a valid integer index.");
    array->Values.push_back(value);
  }
}

void TVRMLParser::ReadDef() {
  // Copied at once, because reading the type ends the view of the name.
  const std::string name = LowerAsciiText(ReadToken());
  const std::string_view type = ReadToken();
  if (SameTextAscii(type, "group") || SameTextAscii(type, "switch")) {
    ReadGroupNode("Group", name, TChildSet::Group);
  } else if (SameTextAscii(type, "separator")) {
    ReadGroupNode("Separator", name, TChildSet::Separator);
  } else if (SameTextAscii(type, "transform")) {
    ReadTransform(name);
  } else if (SameTextAscii(type, "material")) {
    ReadMaterial(name);
  } else if (SameTextAscii(type, "coordinate3")) {
    ReadGroupNode("Coordinate3", name, TChildSet::Group);
  } else if (SameTextAscii(type, "indexedfaceset")) {
    ReadGroupNode("IndexedFaceSet", name, TChildSet::Group);
  } else {
    // In "DEF Cam PerspectiveCamera {" the type is dropped here, and "{" then reaches the caller's
    // loop, which skips the block.
    ReadUnknown(type);
  }
}

void TVRMLParser::ReadUse() {
  // A leaf without a body, so FCurrentNode stays put. The name is not looked up here; lower case
  // on both sides lets it match a DefName.
  auto* use = TVRMLNode::CreateAsChild<TVRMLUse>(*FCurrentNode);
  use->Name = "Use";
  use->Value = LowerAsciiText(ReadToken());
}

void TVRMLParser::Parse(std::string_view text) {
  FTokens = std::make_unique<TVRMLTokens>(text);
  // The root is not cleared, so another call adds to the nodes already there. Position and depth
  // are set anew because a throw leaves them where reading stopped.
  FCurrentNode = FRoot.get();
  FDepth = 0;
  try {
    for (std::string_view t = ReadToken(); !t.empty(); t = ReadToken())
      if (!Dispatch(t, TChildSet::Group)) ReadUnknown(t);
  } catch (...) {
    // Releases the copy of the text; nodes read before the error stay under the root.
    FTokens.reset();
    throw;
  }
  FTokens.reset();
}
