#pragma once

// The proxy block: one proxy list as the native file stores it inside a PXI2 (layout 1) or
// PXI1 (layout 0, older) sub-chunk.
//
// The block stores names once, parents as item indices and each placement as position, unit
// quaternion and row lengths (the item's Placement fields, see StoredProxyPlacement). Layout 1
// wraps every item and its spline part in size fields, so readers skip what a newer writer
// appends.

#include <string>

#include "engine/binary_stream.h"
#include "model/model_records.h"

inline constexpr int32_t ProxyBlockLayoutPXI1 = 0;
inline constexpr int32_t ProxyBlockLayoutPXI2 = 1;

// Where layout 1 keeps the mirror axis. Both write it as a byte after the spline part of every
// item. The stand-alone codec (the plug-in exchange) also ends a spline item's spline part with
// it, where plug-ins read it; its reader takes that byte for a spline item, and the byte after
// the part for any other (an item of an older writer that has none reads without mirror).
enum class TProxyBlockOwner { NativeFile, StandAlone };

// Writes the block at the end of Stream. False, with nothing written, when a parent or mesh
// index does not fit in 16 bits or the layout is unknown; Error then tells why.
bool WriteProxyBlock(TBinaryWriter& Stream, const TProxyList& List, int32_t Version,
                     std::string* Error = nullptr,
                     TProxyBlockOwner Owner = TProxyBlockOwner::NativeFile);

// Reads one block into List, whose items are replaced (SelProxy stays). Parent indices become
// ParentName again; parent links that would form a cycle are cut. False when the block is
// malformed: the items read completely are kept and Error tells what was wrong. Each item's
// Placement holds the fields read and its Matrix their matrix; a layout-1 item that ends with the
// 64-byte matrix some of our builds appended takes that matrix while it gives those fields.
bool ReadProxyBlock(TBinaryReader& Stream, TProxyList& List, int32_t Version,
                    std::string* Error = nullptr,
                    TProxyBlockOwner Owner = TProxyBlockOwner::NativeFile);
