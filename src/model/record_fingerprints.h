#pragma once

// Fingerprints of the model's big record arrays: 64-bit values that change when the fields
// they cover change. A view keeps the fingerprint of what it was built from and, when the
// model gives the same one again, keeps what it built instead of building it anew.
//
// Each record's fields are mixed with the record's index into one 64-bit value and the values
// are summed, so a change of any covered byte, of the order or of the count changes the sum
// (short of a collision of 64-bit mixes). The pass is a read of the array at memory speed:
// about a millisecond per million triangles where a rebuild costs tens.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/model_records.h"

// Everything of the triangles but their Selected bytes: what a display copy is built from.
uint64_t TriangleStructureFingerprint(const std::vector<TTrigA>& Trigs);
// The corner point indices and the Selected bytes: what the selected-triangle lines show.
uint64_t TriangleSelectionFingerprint(const std::vector<TTrigA>& Trigs);
// The coordinates of the texture points, without their Selected bytes.
uint64_t TexturePointFingerprint(const TTexturPoints& Layer);
// The bytes of a list of plain values (the point markers' positions or colours): a change of
// any byte or of the length changes it.
uint64_t ValueBytesFingerprint(const void* Data, size_t Bytes);
