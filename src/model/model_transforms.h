#pragma once

// Transforms of the whole model: scaling, moving and rotating every mesh, a quarter turn of the
// model with its skeleton, and centring meshes on the origin axis by axis. The positions of a
// mesh's vertex-animation frames (of meshes with the flag) follow its points, so an animated
// mesh plays where it now stands. Each operation takes its undo point right before its first
// change and records nothing else; the caller marks what changed.
//
// Keys that hang on a parent bone are relative to it: only the keys of root bones are moved or
// turned, or a child would follow its parent's change twice.

#include <array>
#include <cstdint>
#include <span>

#include "engine/vector_types.h"
#include "model/model_state.h"

class TUndoPointOnce;

// Box of all points of the meshes (as MeshBoundingBox gives each); false when none has a point.
bool ModelPointsBox(const TMeshAs& Meshes, std::span<const int32_t> Indices, TAffineVector& Min,
                    TAffineVector& Max);
bool ModelPointsBox(const TMeshAs& Meshes, TAffineVector& Min, TAffineVector& Max);
int64_t ModelPointsCount(const TMeshAs& Meshes);

// p := Centre + (p - Centre) * Factors, per axis, for every point and frame position.
void ScaleModel(TModelState& Model, const TAffineVector& Centre, const TAffineVector& Factors,
                TUndoPointOnce& Undo);
// Every point and frame position by Offset, and the translation of the root morph bones' keys.
void MoveModel(TModelState& Model, const TAffineVector& Offset, TUndoPointOnce& Undo);
// Turns every point and frame position about Pivot by Angles (radians, within -pi..pi) about X,
// then Y, then Z: about X y' = c y + s z, z' = c z - s y, and likewise. The root morph bones'
// keys turn with them: rows 0..2 turned and made unit, row 3 turned about the pivot.
void RotateModel(TModelState& Model, const TAffineVector& Pivot, const TAffineVector& Angles,
                 TUndoPointOnce& Undo);

// The quarter turns of "Change axis": 0 X +90, 1 X -90, 2 Y +90, 3 Y -90, 4 Z +90, 5 Z -90 degrees
// about the origin, for row vectors (p' = p R); another choice gives the identity.
inline constexpr int32_t ChangeAxisChoices = 6;
TMatrix ChangeAxisMatrix(int32_t Choice);
// Turns every point and frame position by R, and the keys of the skeleton's root bones in every
// frame of every skeletal animation (their matrix times R).
void ChangeModelAxis(TModelState& Model, const TMatrix& R, TUndoPointOnce& Undo);

// How centring places the box on one axis.
enum class TCentreMode : int32_t { None = 0, ByUp = 1, ByCenter = 2, ByDown = 3 };
using TCentreModes = std::array<TCentreMode, 3>;
// What to subtract on each axis: the box's maximum, middle, minimum or nothing.
TAffineVector CentreShift(const TAffineVector& Min, const TAffineVector& Max,
                          const TCentreModes& Modes);
// Shifts the points (and frame positions) of the meshes by CentreShift of their common box.
// False, without an undo point, when the meshes have no point.
bool CentreMeshes(TMeshAs& Meshes, std::span<const int32_t> Indices, const TCentreModes& Modes,
                  TUndoPointOnce& Undo);
