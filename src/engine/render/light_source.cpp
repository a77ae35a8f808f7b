#include "engine/render/light_source.h"

#include <algorithm>

#include "engine/render/gl_headers.h"
#include "engine/vector_geometry.h"

void TGLLightSource::SetupGLLight(int32_t Index) const {
  if (Index < 0 || Index >= MaxGLLights) return;
  const GLenum L = GL_LIGHT0 + static_cast<GLenum>(Index);
  glEnable(L);
  glLightfv(L, GL_AMBIENT, Ambient.data());
  glLightfv(L, GL_DIFFUSE, Diffuse.data());
  glLightfv(L, GL_SPECULAR, Specular.data());
  const TMatrix ParentMatrix = Parent() != nullptr ? Parent()->AbsoluteMatrix() : IdentityHmgMatrix;
  const TAffineVector Dir = VectorRotate(SpotDirection, ParentMatrix);
  if (LightStyle == TLightStyle::lsParallel) {
    // A directional light is given by the direction towards it.
    const TVector Towards{-Dir[0], -Dir[1], -Dir[2], 0};
    glLightfv(L, GL_POSITION, Towards.data());
    glLightf(L, GL_SPOT_CUTOFF, 180);
  } else {
    const TVector P = VectorMake(AbsolutePosition(), 1);
    glLightfv(L, GL_POSITION, P.data());
    if (LightStyle == TLightStyle::lsSpot && SpotCutOff >= 0 && SpotCutOff <= 90) {
      glLightfv(L, GL_SPOT_DIRECTION, Dir.data());
      glLightf(L, GL_SPOT_CUTOFF, SpotCutOff);
      glLightf(L, GL_SPOT_EXPONENT, std::clamp(SpotExponent, 0.0f, 128.0f));
    } else {
      // GL takes only 0..90 or 180 as cut-off; anything else lights every direction.
      glLightf(L, GL_SPOT_CUTOFF, 180);
    }
  }
  // All three at zero would divide by zero; such a light is taken as unattenuated.
  const bool NoAttenuation =
      !(ConstAttenuation > 0) && !(LinearAttenuation > 0) && !(QuadraticAttenuation > 0);
  glLightf(L, GL_CONSTANT_ATTENUATION, NoAttenuation ? 1.0f : std::max(ConstAttenuation, 0.0f));
  glLightf(L, GL_LINEAR_ATTENUATION, std::max(LinearAttenuation, 0.0f));
  glLightf(L, GL_QUADRATIC_ATTENUATION, std::max(QuadraticAttenuation, 0.0f));
}
