#pragma once

// The proxy block: one proxy list as the native file stores it inside a PXI2 (layout 1) or
// PXI1 (layout 0, older, read only in files; writing it is kept for tests and tools) sub-chunk.
//
// The block stores names once, parents as item indices and each placement matrix as position,
// unit quaternion and row lengths. Layout 1 wraps every item and its spline part in size
// fields, so readers skip what a newer writer appends; it appends the placement matrix itself
// after the mirror byte, so that a placement reads back exactly as it was saved.

#include <string>

#include "engine/binary_stream.h"
#include "model/model_records.h"

inline constexpr int32_t ProxyBlockLayoutPXI1 = 0;
inline constexpr int32_t ProxyBlockLayoutPXI2 = 1;

// Writes the block at the end of Stream. False, with nothing written, when a parent or mesh
// index does not fit in 16 bits or the layout is unknown; Error then tells why.
bool WriteProxyBlock(TBinaryWriter& Stream, const TProxyList& List, int32_t Version,
                     std::string* Error = nullptr);

// Reads one block into List, whose items are replaced (SelProxy stays). Parent indices become
// ParentName again; parent links that would form a cycle are cut. False when the block is
// malformed: the items read completely are kept and Error tells what was wrong.
bool ReadProxyBlock(TBinaryReader& Stream, TProxyList& List, int32_t Version,
                    std::string* Error = nullptr);
