/*
 * Turns proxy items into clipboard text and merges such text back into a list. Copying gathers an
 * item and its descendants through a by-name child table and writes one block for each. Pasting
 * splits the text into lines, fills a separate item vector, picks and renames what it needs there,
 * and extends the target list as its last step. Parents are linked by name, not by index, so a
 * renamed item has to pass its new name on to its children. A refusal deep in the reader is an
 * exception that becomes an error result, while many other bad values are skipped and leave the
 * item's field as it was.
 */
#include "meshedit/proxy_clipboard.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "common/edit_frame_logic.h"
#include "common/string_toolkit.h"
#include "common/vector_text_forms.h"
#include "engine/ascii_text.h"
#include "meshedit/proxy_list.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kPasteError = "Error in proxy 42";

void AppendLine(std::string& Text, std::string_view Key, std::string_view Value) {
  Text.append(Key).append(Value).append(kCrLf);
}

void AppendIntLine(std::string& Text, std::string_view Key, int64_t Value) {
  AppendLine(Text, Key, std::to_string(Value));
}

// " %.6f; ... %.6f; %d;%d;": position, scale, three unused zeros, rotation, up, bend.
std::string NodeText(const TProxySplineNode& Node) {
  // ReadNodeText goes by position, so this order must match its token numbers: Extra1 is token 5,
  // Rotation token 9, and the integers Up and Bend follow as tokens 12 and 13.
  const float values[12] = {Node.Position[0],
                            Node.Position[1],
                            Node.Position[2],
                            Node.Scale1,
                            Node.Scale2,
                            Node.Extra1,
                            0.0f,
                            0.0f,
                            0.0f,
                            Node.Rotation,
                            Node.Extra2,
                            Node.Extra3};
  std::string text;
  for (float v : values) text.append(" ").append(FormatFixed(v, 6)).append(";");
  text.append(" ").append(std::to_string(int32_t{Node.Up})).append(";");
  text.append(std::to_string(int32_t{Node.Bend})).append(";");
  return text;
}

// Children of every name, in list order, keyed by the upper-case parent name.
std::unordered_map<std::string, std::vector<int32_t>> ChildrenByName(
    const std::vector<TProxyItem>& Items) {
  std::unordered_map<std::string, std::vector<int32_t>> children;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    // Without this test all top items would be filed under the empty key and become children of
    // any item whose own name is empty.
    if (Items[i].ParentName.empty()) continue;
    children[UpperAsciiText(Items[i].ParentName)].push_back(static_cast<int32_t>(i));
  }
  return children;
}

// Item Top and, depth-first, every not yet taken item naming it (or a descendant) as parent.
// Iterative, so a deep chain of items cannot overflow the stack.
void TakeSubtree(const std::vector<TProxyItem>& Items,
                 const std::unordered_map<std::string, std::vector<int32_t>>& Children, int32_t Top,
                 std::vector<bool>& Taken, std::vector<int32_t>& Order) {
  // Lets a caller offer every candidate in turn: one that an earlier walk took is passed over.
  if (Taken[static_cast<std::size_t>(Top)]) return;
  struct TFrame {
    const std::vector<int32_t>* Kids;
    std::size_t Next;
  };
  // Shared empty list, so that a frame for an item without children still has something valid to
  // point to.
  static const std::vector<int32_t> kNone;
  // The pointers stay valid because the map isn't changed during the walk. Items with the same
  // name share one child list, and the one reached first takes the children.
  auto kidsOf = [&](int32_t item) -> const std::vector<int32_t>* {
    const auto it = Children.find(UpperAsciiText(Items[static_cast<std::size_t>(item)].Name));
    return it == Children.end() ? &kNone : &it->second;
  };
  Taken[static_cast<std::size_t>(Top)] = true;
  Order.push_back(Top);
  // Each frame is one item's child list and the position reached in it. If A has children B and C,
  // and B has child D, Order becomes A, B, D, C.
  std::vector<TFrame> stack{{kidsOf(Top), 0}};
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    if (frame.Next >= frame.Kids->size()) {
      stack.pop_back();
      continue;
    }
    const int32_t kid = (*frame.Kids)[frame.Next++];
    // Marking items when they are taken also ends parent cycles: if A and B name each other,
    // starting at A takes B, then finds A already taken.
    if (Taken[static_cast<std::size_t>(kid)]) continue;
    Taken[static_cast<std::size_t>(kid)] = true;
    Order.push_back(kid);
    // This push may reallocate the stack and invalidate the reference frame, so frame must not be
    // used after it; the next pass fetches it again.
    stack.push_back({kidsOf(kid), 0});
  }
}

// A whole decimal integer with an optional sign; false for anything else or beyond 64 bits.
bool ReadInteger(std::string_view Text, int64_t& Value) {
  // std::from_chars accepts a leading minus but not a leading plus, so the plus is removed first.
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  if (Text.empty() || Text.front() == '+') return false;
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, Value);
  // Both tests are needed: "12x" converts without an error but stops before the end. Value then
  // already holds 12, so callers may use it only when the result is true.
  return ec == std::errc() && ptr == end;
}

// An integer of a key limited to Lo..Hi; values beyond 32 bits are no integer and are ignored.
bool ReadLimitedInt(std::string_view Text, int32_t Lo, int32_t Hi, int32_t& Value) {
  int64_t v = 0;
  if (!ReadInteger(Text, v)) return false;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  // Out-of-range values are pulled to the nearest limit rather than dropped: with limits 1 and
  // 32767, 0 becomes 1 and 40000 becomes 32767.
  Value = static_cast<int32_t>(std::clamp<int64_t>(v, Lo, Hi));
  return true;
}

// Thrown inside the reader for text it refuses; the paste then reports kPasteError.
struct TRefusedText {};

void CheckFinite(float V) {
  if (!std::isfinite(V)) throw TRefusedText{};
}

std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && static_cast<unsigned char>(S.front()) <= 32) S.remove_prefix(1);
  while (!S.empty() && static_cast<unsigned char>(S.back()) <= 32) S.remove_suffix(1);
  return S;
}

// The node value: up to 14 tokens separated by ";"; reading stops at the first bad one.
void ReadNodeText(std::string_view Value, TProxySplineNode& Node) {
  int32_t token = 0;
  while (token < 14) {
    const std::size_t semi = Value.find(';');
    // Without a further semicolon semi is npos and the part is the whole remaining text.
    const std::string_view part = Trimmed(Value.substr(0, semi));
    if (token < 12) {
      float v = 0;
      // Stopping keeps the fields already stored; the later ones stay as the node had them.
      if (!TryReadNumberPart(part, v)) return;
      // Harsher than a bad token: a number that isn't finite refuses the whole paste, not just the
      // rest of this node.
      CheckFinite(v);
      switch (token) {
        case 0:
        case 1:
        case 2:
          Node.Position.Set(token, v);
          break;
        case 3:
          Node.Scale1 = v;
          break;
        case 4:
          Node.Scale2 = v;
          break;
        case 5:
          Node.Extra1 = v;
          break;
        case 9:
          Node.Rotation = v;
          break;
        case 10:
          Node.Extra2 = v;
          break;
        case 11:
          Node.Extra3 = v;
          break;
        default:  // the three unused numbers
          break;
      }
    } else {
      int32_t v = 0;
      // Token 12 is limited to 0..5 and token 13 to 0..1.
      if (!ReadLimitedInt(part, 0, token == 12 ? 5 : 1, v)) return;
      if (token == 12) {
        Node.Up = v;
      } else {
        Node.Bend = static_cast<uint8_t>(v);
      }
    }
    ++token;
    // Tested after storing, so a last token without a closing semicolon still counts.
    if (semi == std::string_view::npos) return;
    Value.remove_prefix(semi + 1);
  }
}

// Key "...SplineNode<k>": k, or 0 when the key is no node key.
int64_t NodeNumberOfKey(const std::string& UpperKey) {
  // Text before the match is ignored and everything after it must be a number: "SPLINENODE12"
  // gives 12, while "SPLINENODESCOUNT" leaves "SCOUNT" and gives 0. The result can be negative or
  // too large, so the caller checks it against the node count.
  static constexpr std::string_view kNodeKey = "SPLINENODE";
  const std::size_t at = UpperKey.find(kNodeKey);
  if (at == std::string::npos) return 0;
  int64_t k = 0;
  if (!ReadInteger(std::string_view(UpperKey).substr(at + kNodeKey.size()), k)) return 0;
  return k;
}

// One "key=value" line of a block.
void ReadBlockLine(std::string_view Line, TProxyItem& Item, int64_t& NodeTotal) {
  // Only the first equals sign splits the line, so a value may contain more of them. A line
  // without one is all key with an empty value. Unknown keys match no branch and are ignored.
  const std::size_t eq = Line.find('=');
  const std::string key = UpperAsciiText(StrMan().CollapseSpaces(Line.substr(0, eq), false));
  const std::string value = eq == std::string_view::npos
                                ? std::string()
                                : StrMan().CollapseSpaces(Line.substr(eq + 1), false);
  int32_t v = 0;
  if (key == "NAME") {
    Item.Name = value;
  } else if (key == "PARENTNAME") {
    Item.ParentName = value;
  } else if (key == "MESHNAME") {
    Item.MeshName = value;
  } else if (key == "VISIBLE") {
    if (ReadLimitedInt(value, 0, 1, v)) Item.Visible = v != 0;
  } else if (key == "EXPAND") {
    if (ReadLimitedInt(value, 0, 1, v)) Item.Expand = v != 0;
  } else if (key == "MATRIX") {
    // Only a complete matrix is taken: a cell left unread would come from nowhere.
    TMatrix m;
    // NaN marks a cell as not yet filled. The check below relies on these marks and not on the
    // return value of TryTextToMatrix.
    for (TVector& row : m) row.fill(std::numeric_limits<float>::quiet_NaN());
    TryTextToMatrix(value, m);
    bool complete = true;
    for (const TVector& row : m) {
      for (float cell : row) {
        if (std::isnan(cell)) complete = false;
      }
    }
    // An incomplete matrix is skipped and the item keeps the one it has; an infinite cell, tested
    // next, refuses the paste.
    if (!complete) return;
    for (const TVector& row : m) {
      for (float cell : row) CheckFinite(cell);
    }
    Item.Matrix = m;
  } else if (key == "PROXYTYPE") {
    if (ReadLimitedInt(value, 0, 2, v)) Item.ProxyType = static_cast<TProxyType>(v);
  } else if (key == "MIRROR") {
    if (ReadLimitedInt(value, 0, 3, v)) Item.Mirror = static_cast<uint8_t>(v);
  } else if (key == "SPLINEMESHCOUNT") {
    if (ReadLimitedInt(value, 1, kMaxProxySplineMeshCount, v)) Item.SplineMeshCount = v;
  } else if (key == "SPLINEINDENT") {
    TAffineVector indent{};
    if (!TryTextToVector(value, indent)) return;
    for (float c : indent) CheckFinite(c);
    Item.SplineIndent = indent;
  } else if (key == "SPLINENODESCOUNT") {
    int64_t n = 0;
    if (!ReadInteger(value, n)) return;
    // A count from another program must not make the paste allocate without bound.
    if (n < 0 || n > kMaxProxySplineNodes) throw TRefusedText{};
    // Adding the difference keeps the total right when a block repeats the key: counts of 100 and
    // then 40 for one item add 100, then take 60 away. The limit is tested before the nodes are
    // allocated.
    NodeTotal += n - static_cast<int64_t>(Item.SplineNodes.size());
    if (NodeTotal > kMaxProxyPasteNodes) throw TRefusedText{};
    // Replaces every node with a default one, so the count line has to come before the node lines.
    // Those before a first count find no nodes and are ignored, and those before a repeated count
    // are lost.
    Item.SplineNodes.assign(static_cast<std::size_t>(n), TProxySplineNode{});
  } else if (const int64_t k = NodeNumberOfKey(key);
             k >= 1 && k <= static_cast<int64_t>(Item.SplineNodes.size())) {
    // Keys count nodes from 1, the vector from 0.
    ReadNodeText(value, Item.SplineNodes[static_cast<std::size_t>(k - 1)]);
  }
}

// Parses every block; throws TRefusedText for refused text. False when the header is missing.
bool ParseBlocks(std::string_view Text, std::vector<TProxyItem>& Items) {
  // Room for every block at once: items are large, and moving them as the list grows costs
  // more than reading them.
  std::size_t blocks = 0;
  // Only an estimate for the reservation: it also counts "begin" inside names and misses other
  // letter cases, which the block test below accepts. The item limit caps it, so a hostile text
  // can't force a huge reservation.
  for (std::size_t at = Text.find("begin");
       at != std::string_view::npos && blocks < kMaxProxyPasteItems;
       at = Text.find("begin", at + 5)) {
    ++blocks;
  }
  Items.reserve(blocks);
  bool first = true;
  bool inBlock = false;
  int64_t nodeTotal = 0;
  std::size_t pos = 0;
  while (pos <= Text.size()) {
    std::size_t end = Text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = Text.size();
    const std::string_view raw = Text.substr(pos, end - pos);
    pos = end + 1;
    // CR LF counts as one line break; a lone CR or a lone LF is one as well.
    if (end < Text.size() && Text[end] == '\r' && pos < Text.size() && Text[pos] == '\n') ++pos;
    const std::string line = StrMan().CollapseSpaces(raw, false);
    if (first) {
      // The first line must be the header, so an empty text, which yields one empty line, is
      // turned down here too.
      if (!SameTextAscii(line, kProxyClipboardHeader)) return false;
      first = false;
    } else if (!inBlock) {
      if (SameTextAscii(line, "begin")) {
        // Checked before adding, so exactly kMaxProxyPasteItems blocks are accepted and one more
        // refuses the text.
        if (Items.size() >= kMaxProxyPasteItems) throw TRefusedText{};
        // The source mesh is found again by name before the item is shown.
        Items.emplace_back().MeshIndex = -1;
        inBlock = true;
      }
    } else if (SameTextAscii(line, "end")) {
      inBlock = false;
    } else {
      // The open block is the last item. It was added at "begin", so a final block without its
      // "end" is kept as well.
      ReadBlockLine(line, Items.back(), nodeTotal);
    }
    if (end == Text.size()) break;
  }
  return !first;
}

}  // namespace

// MeshIndex is not written: the source mesh travels by name, and the reader sets the index to -1.
std::string ProxyItemToText(const TProxyItem& Item) {
  std::string text;
  AppendLine(text, "begin", "");
  AppendLine(text, "Name=", Item.Name);
  AppendLine(text, "ParentName=", Item.ParentName);
  AppendLine(text, "MeshName=", Item.MeshName);
  AppendIntLine(text, "Visible=", Item.Visible ? 1 : 0);
  AppendIntLine(text, "Expand=", Item.Expand ? 1 : 0);
  AppendLine(text, "Matrix=", FormatMatrix(Item.Matrix, ""));
  AppendIntLine(text, "Mirror=", Item.Mirror);
  // Must precede the SplineNode lines, because the reader sizes its node vector from this count
  // and drops nodes beyond it.
  AppendIntLine(text, "SplineNodesCount=", static_cast<int64_t>(Item.SplineNodes.size()));
  AppendIntLine(text, "SplineMeshCount=", Item.SplineMeshCount);
  AppendLine(text, "SplineIndent=", FormatVector(Item.SplineIndent));
  AppendIntLine(text, "ProxyType=", Item.ProxyType);
  for (std::size_t k = 0; k < Item.SplineNodes.size(); ++k) {
    AppendLine(text, "SplineNode" + std::to_string(k + 1) + "=", NodeText(Item.SplineNodes[k]));
  }
  AppendLine(text, "end", "");
  return text;
}

std::string ProxyTreeToText(const TProxyList& List, int32_t Index) {
  const auto count = static_cast<int32_t>(List.Items.size());
  if (Index < -1 || Index >= count) return {};
  const auto children = ChildrenByName(List.Items);
  std::vector<bool> written(List.Items.size(), false);
  std::vector<int32_t> order;
  if (Index >= 0) {
    // The chosen item keeps its ParentName in the text even though that parent isn't copied;
    // AppendParsed relies on this to tell a copied branch from top items.
    TakeSubtree(List.Items, children, Index, written, order);
  } else {
    // The tree's top items: no parent name, or one that names no item.
    const std::vector<int32_t> parents = ProxyParentIndices(List);
    for (int32_t i = 0; i < count; ++i) {
      // Items that hang only on a parent cycle have no top item above them and are not reached.
      if (parents[static_cast<std::size_t>(i)] < 0) {
        TakeSubtree(List.Items, children, i, written, order);
      }
    }
    if (order.empty()) return {};
  }
  std::string text(kProxyClipboardHeader);
  text.append(kCrLf);
  for (int32_t i : order) text.append(ProxyItemToText(List.Items[static_cast<std::size_t>(i)]));
  return text;
}

TProxyPasteResult ParseProxyTreeText(std::string_view Text, TProxyParsedTree& Parsed) {
  // Cleared before any return and filled only on success, so old items can't survive a refused
  // text.
  Parsed.Items.clear();
  TProxyPasteResult result;
  if (Text.size() > kMaxProxyClipboardTextSize) {
    result.Error = kPasteError;
    return result;
  }
  std::vector<TProxyItem> items;
  try {
    // Returns with Ok false and an empty Error, which tells the caller that this is no proxy text
    // rather than a rejected one.
    if (!ParseBlocks(Text, items)) return result;
  } catch (const TRefusedText&) {
    result.Error = kPasteError;
    return result;
  }
  if (items.empty()) return result;
  Parsed.Items = std::move(items);
  result.Ok = true;
  return result;
}

namespace {

// AppendProxyTree on parsed items it may take apart.
TProxyPasteResult AppendParsed(TProxyList& List, std::vector<TProxyItem>&& Parsed,
                               int32_t TargetIndex) {
  TProxyPasteResult result;
  std::vector<TProxyItem>& parsed = Parsed;
  if (parsed.empty()) return result;

  // The first item with its descendants; when it is a top item, every later top item with its.
  const auto children = ChildrenByName(parsed);
  std::vector<bool> taken(parsed.size(), false);
  std::vector<int32_t> order;
  TakeSubtree(parsed, children, 0, taken, order);
  // Here a top item is one with an empty ParentName. If the first item names a parent, the text is
  // taken as one branch and later top items are left out.
  if (parsed.front().ParentName.empty()) {
    for (std::size_t i = 1; i < parsed.size(); ++i) {
      if (parsed[i].ParentName.empty()) {
        TakeSubtree(parsed, children, static_cast<int32_t>(i), taken, order);
      }
    }
  }
  std::vector<TProxyItem> chosen;
  chosen.reserve(order.size());
  // Each index occurs once in order, so no item is moved from twice. Indices into parsed mean
  // nothing for chosen, which is why the child table is built again below.
  for (int32_t i : order) chosen.push_back(std::move(parsed[static_cast<std::size_t>(i)]));

  // Names the list already holds get the first free number; children follow the new name.
  const TProxyNameSource listNames(List.Items);
  TProxyNameSource names(List.Items);
  for (const TProxyItem& item : chosen) names.Take(item.Name);
  auto byParent = ChildrenByName(chosen);
  for (TProxyItem& item : chosen) {
    if (!listNames.IsTaken(item.Name)) continue;
    const std::string oldKey = UpperAsciiText(item.Name);
    item.Name = names.Unique(StripTrailingDigits(item.Name));
    const auto kids = byParent.find(oldKey);
    if (kids == byParent.end()) continue;
    // The children are moved out before the erase destroys their entry. With the old key gone, a
    // second pasted item of the same old name finds no children, so they stay with the first.
    std::vector<int32_t> moved = std::move(kids->second);
    byParent.erase(kids);
    for (int32_t kid : moved) chosen[static_cast<std::size_t>(kid)].ParentName = item.Name;
    // The key may already exist if some pasted item names this parent, so the children are added
    // to its entry.
    auto& now = byParent[UpperAsciiText(item.Name)];
    now.insert(now.end(), moved.begin(), moved.end());
  }

  // Has to follow the renaming. When "Arm" is pasted under itself, attaching first would list the
  // copy as a child of "ARM", and the renaming would then make it its own parent. An item that
  // already names a parent keeps it.
  if (TargetIndex >= 0 && TargetIndex < static_cast<int32_t>(List.Items.size())) {
    const std::string target = List.Items[static_cast<std::size_t>(TargetIndex)].Name;
    for (TProxyItem& item : chosen) {
      if (item.ParentName.empty()) item.ParentName = target;
    }
  }

  // With the room reserved first, the appends below need no reallocation.
  List.Items.reserve(List.Items.size() + chosen.size());
  for (TProxyItem& item : chosen) List.Items.push_back(std::move(item));
  result.Ok = true;
  result.Appended = static_cast<int32_t>(chosen.size());
  return result;
}

}  // namespace

TProxyPasteResult AppendProxyTree(TProxyList& List, const TProxyParsedTree& Parsed,
                                  int32_t TargetIndex) {
  // AppendParsed moves items out of its input, so it gets a copy and the caller can paste the same
  // parsed tree again.
  return AppendParsed(List, std::vector<TProxyItem>(Parsed.Items), TargetIndex);
}

TProxyPasteResult ProxyTreeFromText(TProxyList& List, int32_t TargetIndex, std::string_view Text) {
  TProxyParsedTree parsed;
  TProxyPasteResult result = ParseProxyTreeText(Text, parsed);
  if (!result.Ok) return result;
  // The parsed tree is local and not needed afterwards, so its items are handed over without a
  // copy.
  return AppendParsed(List, std::move(parsed.Items), TargetIndex);
}
