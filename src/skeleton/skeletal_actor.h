#pragma once

// The skinned actor that plays the model's bone animations in place of the editable meshes:
// its mesh objects built from the model (one skeleton mesh object per visible mesh, with bone
// influences, summed face normals, texture and lightmap coordinates), the start and stop of
// play, and the per-frame step that poses the skeleton and skins the meshes in place.

#include <cstdint>
#include <string>

#include "model/model_records.h"

class TEditorHost;
class TGLActor;
class TGLMaterialLibrary;
class TSkelListA;

// The mode combo's items, item i being the engine's animation mode i.
inline constexpr const char* kActorAnimationModeItems[] = {
    "None", "Play Once", "Loop", "Bounce Forward", "Bounce Backward", "Loop Backward", "External"};

// Replaces the actor's mesh objects by one skeleton mesh object per visible mesh with points,
// skinned against the actor's skeleton as it is posed now (the reference pose). Point bones
// and weight bones outside 0 .. BoneCount - 1 are bound to bone 0 or ignored; a mesh whose
// first weight layer does not match its points gets no influences (status panel 2 and a
// beep). A model without any vertex still gets one vertex on bone 0. MainLibrary becomes the
// lightmap library when the last mesh has lightmap coordinates.
void BuildActorMeshObjects(TGLActor& Actor, const TMeshAs& Meshes, int32_t BoneCount,
                           TGLMaterialLibrary* MainLibrary, TEditorHost* Host);

// The whole build: the bone list and the first animation repaired when they have to be (the
// actor's skeleton and animations are then rebuilt; Frame is clamped into the skeleton
// frames), the reference pose taken, and the mesh objects built. True when the bone list got
// its first bone, so that the bone tree shows it.
bool CreateAnActor(TGLActor& Actor, TSkelListA& Skel, const TMeshAs& Meshes,
                   TGLMaterialLibrary* MainLibrary, int32_t& Frame, TEditorHost* Host);

// Starts play of animation AnimIndex: the actor's skeleton and animations are rebuilt from
// the bone list, the mesh objects from the model; the actor plays in mode ModeIndex (0 .. 6,
// another value plays in Loop) by the skeleton. True when the bone list got its first bone.
bool StartSkeletalActor(TGLActor& Actor, TSkelListA& Skel, const TMeshAs& Meshes,
                        TGLMaterialLibrary* MainLibrary, int32_t AnimIndex, int32_t ModeIndex,
                        int32_t& Frame, TEditorHost* Host);

// Ends play: the actor's skeleton, animations and mesh objects are emptied.
void StopSkeletalActor(TGLActor& Actor);

// One step of the frame clock while the actor plays: the clock advances by DeltaTime
// seconds, the skeleton takes the pose and the skinned positions and normals are written in
// place (the holder is told that only its geometry changed). True when something was posed.
bool ProgressSkeletalActor(TGLActor& Actor, double DeltaTime);

// The check of the model command (Shift+F12) on the main actor: "End frame = " and the end
// frame when the actor has no animation mode and a non-zero end frame; empty otherwise.
std::string ActorEndFrameText(const TGLActor& Actor);
