#pragma once

// Puts one light of a light scheme on a light source of the scene.

#include "engine/render/light_source.h"
#include "model/model_records_ext.h"

// Sets, in this order, shining, the three colours, the position (a point), the spot direction,
// cut-off, exponent, the three attenuations and last the style (0 spot, 1 omni, 2 parallel,
// anything else spot).
void SetDataToLigthSource(TGLLightSource& Light, const TLightOptA& Data);
