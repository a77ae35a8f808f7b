#pragma once

// The materials of the library as kept apart from it: the state a save or an open left them in
// (what an unsaved change is measured against, and what a discard puts back), and the states
// before and after a material command (what its undo and redo put back).
//
// A kept material is a copy with a bump shader of its own: the library's shaders are changed in
// place, and a kept state must not change with them. Its picture is shared with the library's
// until either is changed.

#include <string>
#include <vector>

#include "engine/material_library.h"
#include "model/model_records.h"

using TMaterialStates = std::vector<TGLLibMaterial>;

// A copy of Material that shares no shader with it.
TGLLibMaterial KeptMaterial(const TGLLibMaterial& Material);
TMaterialStates KeptMaterials(const TGLMaterialLibrary& Library);

// Whether the model file stores A and B alike, their pictures aside: the colours, shininess and
// blending, the texture's stored settings and whether it is on, the second texture and the bump
// shader.
bool SameSavedMaterial(const TGLLibMaterial& A, const TGLLibMaterial& B);

// Whether A and B have every setting alike (the name too), their pictures aside.
bool SameMaterialSettings(const TGLLibMaterial& A, const TGLLibMaterial& B);

// Drops the pictures of the materials of Kept that Other holds too (by name, at the same place
// first): a step keeps only the pictures of the materials it adds or deletes.
void DropPicturesOfCounterparts(TMaterialStates& Kept, const TMaterialStates& Other);

// The names of the materials a save of the model file writes: those the face groups name (the
// second texture layer's where the mesh has one), the materials those draw with (second
// textures, bump maps), each once; with Unused, every material of the library besides. A name
// may have no material.
std::vector<std::string> MaterialsTheModelFileKeeps(const TMeshAs& Meshes,
                                                    const TGLMaterialLibrary& Library, bool Unused);

// Makes the library hold States: material i becomes a copy of States[i] (a bump shader of its
// own), materials past their count are deleted. The library's material objects stay where they
// are.
void PutMaterialStates(TGLMaterialLibrary& Library, const TMaterialStates& States);

// The undo (or redo) of a material command that took the library from From to To, applied to
// the library as it is now: each material the command changed gets its settings of To back,
// keeping the picture it has now (the pictures have their own undo); one it added goes, one it
// deleted comes back with its picture. What was changed since without an undo point of its own
// stays.
void ApplyMaterialStep(TGLMaterialLibrary& Library, const TMaterialStates& From,
                       const TMaterialStates& To);
