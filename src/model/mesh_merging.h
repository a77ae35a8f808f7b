#pragma once

// Mesh lookup, naming and merging: finding a mesh by name, making a name no mesh bears yet,
// listing the names, and appending one mesh of the model to another, optionally mirrored.
// Names are compared without regard to ASCII case. Nothing here adds an undo point or
// refreshes a display; the caller does. The face-group names of one mesh are in
// face_group_names.h.

#include <cstdint>
#include <string>

#include "model/face_group_names.h"
#include "model/model_records.h"

// Index of the first mesh named Name; -1 when none.
int32_t FindMeshByName(const TMeshAs& Meshes, const std::string& Name);

// Base followed by the first number 1, 2, ... that no mesh bears (Base itself never).
void MakeUniqueMeshName(const TMeshAs& Meshes, const std::string& Base, std::string& Name);

// Text becomes every mesh name, in mesh order, each followed by Separator.
void JoinMeshNames(const TMeshAs& Meshes, const std::string& Separator, std::string& Text);

// Brings every bone-weight list of mesh Index to its point count: new entries get bone 0 with
// weight 1 in the first list and weight 0 in the others; longer lists are cut. A mesh without
// lists, or an index outside the model, is left alone. Proxy meshes are not refused: a proxy
// being baked gains points and lists like any mesh.
void FitBoneWeightListsToPoints(TMeshAs& Meshes, int32_t Index);

// When the target has fewer weight lists than the source, it gets as many: each added list as
// long as the one before it (the first: one entry per target point), all bone 0 weight 0. A
// target that had no lists then binds each point to its own Bone at weight 1 in the first list.
void MatchBoneWeightLists(TMeshAs& Meshes, int32_t Source, int32_t Target);

// Appends a copy of mesh Source to mesh Target: its points (Mirror 1, 2, other non-zero:
// X, Y, Z negated), bone weights, both texture layers and triangles. Each source face group
// joins the first target face group with the same materials (case ignored) and visibility, or
// is added as a new one under its own name, made unique when taken ("Group" plus a number
// when empty). Appended triangles' point and texture indices move by the target's former
// counts; a lightmap index of -1 (none) stays. Mirrored triangles get their corners reversed so
// that they keep their front side. The target's animation frames grow with the points (each new
// entry at its point's position). False, with nothing changed, for an invalid or equal pair or,
// with RefuseProxies, a proxy mesh on either side; else true when the source had points.
// Throws std::length_error, before any change, when a count would not fit 32-bit indices.
bool AppendMeshToMesh(int32_t Source, int32_t Target, TMeshAs& Meshes, bool RefuseProxies,
                      uint8_t Mirror = 0);

// What an operation would make a mesh hold, to be checked before it starts.
struct TMeshGrowth {
  int64_t Points = 0;
  int64_t TexturePoints[2] = {0, 0};
  int64_t Triangles = 0;  // in all face groups together
  int64_t WeightLists = 0;
  int64_t Frames = 0;  // vertex-animation frames, one position per point each
};

// The size Mesh has now.
TMeshGrowth MeshSizeOf(const TMeshA& Mesh);
// Adds what appending Source brings, Copies times over (a spline proxy's repeated copies carry
// the points and triangles Copies times, the texture points once).
void AddAppendedSize(TMeshGrowth& Size, const TMeshA& Source, int64_t Copies = 1);

// Free memory as the system counts it (what can be had without swapping), in bytes; the
// largest value when the system does not say.
int64_t AvailableMemoryBytes();

// Empty when a mesh of that size fits 32-bit indices and Available bytes; else the message that
// refuses it.
std::string MeshGrowthRefusal(const TMeshGrowth& Size, int64_t Available = AvailableMemoryBytes());
