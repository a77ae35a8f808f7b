#pragma once

// The proxy items as clipboard text: a "ProxyItemsTree" line, then one "begin" ... "end" block
// per item, lines ending CR LF. Other editors and other running copies paste it, so the reader
// takes any text: it is bounded in size and counts, refuses numbers that are not finite, and
// reads into temporaries, so a refused paste leaves the list as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_records.h"

inline constexpr std::string_view kProxyClipboardHeader = "ProxyItemsTree";
// Larger texts are refused before they are split into lines.
inline constexpr std::size_t kMaxProxyClipboardTextSize = 64u << 20;
// At most this many spline nodes per item and copies along a spline.
inline constexpr int32_t kMaxProxySplineNodes = 32767;
inline constexpr int32_t kMaxProxySplineMeshCount = 32767;
// A short text may ask for many items or nodes without carrying them ("begin" "end" pairs, bare
// "SplineNodesCount=" lines): a paste takes at most this many items and nodes in all.
inline constexpr std::size_t kMaxProxyPasteItems = 100000;
inline constexpr int64_t kMaxProxyPasteNodes = int64_t{1} << 20;

// The block of one item.
std::string ProxyItemToText(const TProxyItem& Item);

// The header followed by the block of item Index and, depth-first, of its descendants; for
// Index -1 the same for every top item (one whose parent names no item) in list order. Empty
// when there is nothing to copy: Index outside the list, or -1 on a list without top items (the
// editor then beeps and leaves the clipboard as it is).
std::string ProxyTreeToText(const TProxyList& List, int32_t Index);

// The items a clipboard text carries, in text order, before they are chosen and renamed.
struct TProxyParsedTree {
  std::vector<TProxyItem> Items;
};

// Outcome of reading or pasting clipboard text. Refused without Error: the text is no proxy
// text (the editor just beeps). With Error: proxy text the reader rejected (a node count below 0
// or above kMaxProxySplineNodes, a number that is not finite, a text beyond the size limit).
struct TProxyPasteResult {
  bool Ok = false;
  std::string Error;
  // Items appended to the list.
  int32_t Appended = 0;
};

// Reads Text into Parsed. Refused when its first line is not the header, when it holds no
// block, or on the errors above; Parsed is then empty.
TProxyPasteResult ParseProxyTreeText(std::string_view Text, TProxyParsedTree& Parsed);

// Chooses the first parsed item with its descendants (and, when it is a top item, every later
// top item with its descendants), renames those whose names List already holds (children
// follow), attaches the top ones under item TargetIndex (-1: they stay top items) and appends
// copies to List. Appended is 0, and List unchanged, when Parsed is empty.
TProxyPasteResult AppendProxyTree(TProxyList& List, const TProxyParsedTree& Parsed,
                                  int32_t TargetIndex);

// ParseProxyTreeText followed by AppendProxyTree; List changes only when Ok.
TProxyPasteResult ProxyTreeFromText(TProxyList& List, int32_t TargetIndex, std::string_view Text);
