/*
 * Copies a scheme light's record onto a scene light source field by field, translating its style
 * into the light source's own enumeration.
 */
#include "texture/ui/light_source_apply.h"

void SetDataToLigthSource(TGLLightSource& Light, const TLightOptA& Data) {
  Light.Shining = Data.Shining != 0;
  Light.Ambient = Data.Ambient;
  Light.Diffuse = Data.Diffuse;
  Light.Specular = Data.Specular;
  Light.Position = Data.Position;
  Light.SpotDirection = Data.SpotDirection;
  Light.SpotCutOff = Data.SpotCutOff;
  Light.SpotExponent = Data.SpotExponent;
  Light.ConstAttenuation = Data.ConstAttenuation;
  Light.LinearAttenuation = Data.LinearAttenuation;
  Light.QuadraticAttenuation = Data.QuadraticAttenuation;
  switch (Data.Style) {
    case lsOmni:
      Light.LightStyle = TLightStyle::lsOmni;
      break;
    case lsParallel:
      Light.LightStyle = TLightStyle::lsParallel;
      break;
    // A style outside the two cases above becomes a spot, so the light does not keep its earlier
    // style.
    default:
      Light.LightStyle = TLightStyle::lsSpot;
      break;
  }
}
