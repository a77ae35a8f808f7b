#pragma once

// Quake III player models: the animation configuration ("animation.cfg") that names the
// animations of a player's "lower.md3", "upper.md3" and head file, and the tags and frame
// records of an MD3 file, which become bones and frame colliders of the morph collection the
// file's meshes went into.
//
// A configuration line counts when it has at least five items (blanks and control characters
// separate) and its first four are decimal numbers that fit in 32 bits: first frame, frame
// count, looping frames, frames per second; the first later item other than "//" that holds
// the part name followed by "_" names the animation ("//" removed from it).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_records.h"
#include "model/model_records_ext.h"

class TActorAnimations;
class TEditorHost;
struct TVectorFileSideData;

// True when Text is not empty and holds only the characters 0..9.
bool IsAllDigits(std::string_view Text);

// Adds the animations of Part ("BOTH", "TORSO" or "LEGS") that the configuration Lines name, as
// morph animations of the actor. For "LEGS" every start moves by the first TORSO frame minus
// the first LEGS frame, since a configuration numbers the legs after the torso while the lower
// body file holds them right after the shared animations. Ranges are clamped to the file's
// FileFrames frames; one with no frame there is left out.
void LoadQ3AnimationPart(TActorAnimations& Anims, const std::vector<std::string>& Lines,
                         const std::string& Part, int32_t FileFrames);

// The actor's animations from the configuration text CfgText for the MD3 file Md3FileName:
// the legs of "lower.md3"; for "upper.md3" the part the user picks (PartChoice, kept between
// calls: torso, legs or none); the torso of any other file; the shared "BOTH" animations
// first. False (the actor's animations as they were) when the user cancelled or chose no
// animations. FileFrames: the frames of the file.
bool LoadQ3AnimationCfgText(TActorAnimations& Anims, const std::string& Md3FileName,
                            std::string_view CfgText, int32_t FileFrames, TEditorHost& Host,
                            int32_t& PartChoice);
// The same with the configuration file CfgFileName (read whole; EFileError when it cannot be)
// and the frames of the actor owning Anims.
bool LoadQ3AnimationCfg(TActorAnimations& Anims, const std::string& Md3FileName,
                        const std::string& CfgFileName, TEditorHost& Host, int32_t& PartChoice);

// The MD3 file's tags as bones of the collection of the last mesh (when that mesh is morph
// animated), from the frame records, tags and tag count the MD3 reader returned in Side: every
// animation gets one track per tag, the matrix of frame f from the tag records of the file's
// frame (start of the actor's animation of the same index) + f, and one frame collider per frame
// from the frame records; the first frame record names the collection's collider. A matrix
// without actor animation or without record stays the identity; Messages gets one line per kind
// (no record, no actor animation) telling how many matrices it left so. False when there was
// nothing to add (no animated mesh, no tags or no frames); true when added or when no collection
// was found.
bool ImportMD3Tags(TMeshAs& Meshes, TMorphCols& Cols, const TActorAnimations& Anims,
                   const TVectorFileSideData& Side, std::vector<std::string>& Messages);
