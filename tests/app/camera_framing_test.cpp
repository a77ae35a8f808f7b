#include "app/camera_framing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/vector_geometry.h"

namespace {

TMeshA BoxCorners(const TAffineVector& Min, const TAffineVector& Max) {
  TMeshA Mesh;
  for (int I = 0; I < 8; ++I) {
    TPointA P;
    P.X = (I & 1) ? Max[0] : Min[0];
    P.Y = (I & 2) ? Max[1] : Min[1];
    P.Z = (I & 4) ? Max[2] : Min[2];
    Mesh.Points.push_back(P);
  }
  return Mesh;
}

// Half the opening angle of a perspective view across its shorter side, as the camera draws it.
float HalfAngleOfShortSide(float Focal, int W, int H) {
  return std::atan(18.0f / Focal * static_cast<float>(std::min(W, H)) /
                   static_cast<float>(std::max(W, H)));
}

struct FramingCase {
  std::string Name;
  TAffineVector Min, Max;
  TAffineVector Camera, Target;
  int Width, Height;
};

}  // namespace

TEST(CameraFraming, EveryModelFillsTheViewWhole) {
  const std::vector<FramingCase> Cases = {
      {"hundred units", {0, 0, 0}, {100, 100, 100}, {6, 4, 8}, {0, 0, 0}, 800, 600},
      {"one hundredth",
       {-0.005f, -0.005f, 0},
       {0.005f, 0.005f, 0.01f},
       {6, 4, 8},
       {0, 0, 0},
       600,
       900},
      {"off centre", {1000, -500, 20}, {1010, -490, 30}, {0, 0, 10}, {0, 0, 0}, 1024, 768},
      {"flat", {-40, 0, -40}, {40, 0, 40}, {0, 0, 5}, {0, 0, 1}, 640, 480},
  };
  for (const FramingCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TViewFraming F;
    ASSERT_TRUE(FramingOfModel({BoxCorners(C.Min, C.Max)}, F));
    for (size_t A = 0; A < 3; ++A) EXPECT_FLOAT_EQ(F.Centre[A], (C.Min[A] + C.Max[A]) / 2);
    EXPECT_NEAR(F.Radius, VectorDistance(C.Min, C.Max) / 2, 1e-6f * VectorLength(C.Max));

    const float Distance = PerspectiveFramingDistance(F.Radius, 50, C.Width, C.Height);
    const TAffineVector Camera = FramedCameraPosition(C.Camera, C.Target, F.Centre, Distance);
    // The camera keeps the direction it looked from.
    const TAffineVector Before = VectorNormalize(VectorSubtract(C.Camera, C.Target));
    const TAffineVector After = VectorNormalize(VectorSubtract(Camera, F.Centre));
    EXPECT_GT(VectorDotProduct(Before, After), 0.9999f);
    EXPECT_NEAR(VectorDistance(Camera, F.Centre), Distance, Distance * 1e-4f);

    // Every corner lies inside the view, and the model is not lost in it.
    const float Half = HalfAngleOfShortSide(50, C.Width, C.Height);
    const TAffineVector Look = VectorScale(After, -1);
    float Widest = 0;
    for (const TPointA& P : BoxCorners(C.Min, C.Max).Points) {
      const TAffineVector V = VectorSubtract(P.Position(), Camera);
      const float Along = VectorDotProduct(V, Look);
      ASSERT_GT(Along, 0);
      const float Side = VectorLength(VectorSubtract(V, VectorScale(Look, Along)));
      Widest = std::max(Widest, std::atan(Side / Along));
    }
    EXPECT_LT(Widest, Half);
    EXPECT_GT(Widest, Half * 0.6f);

    // An axis view shows the sphere across its shorter side with the same margin.
    const float Focal = OrthoFramingFocalLength(F.Radius, 1, C.Width, C.Height);
    const float ShortHalf = 50.0f / Focal * static_cast<float>(std::min(C.Width, C.Height)) /
                            static_cast<float>(std::max(C.Width, C.Height));
    EXPECT_NEAR(ShortHalf, F.Radius * FramingMargin, F.Radius * 1e-4f);
  }
}

TEST(CameraFraming, NothingToFrameLeavesTheCameras) {
  TViewFraming F;
  EXPECT_FALSE(FramingOfModel({}, F));
  EXPECT_FALSE(FramingOfModel({TMeshA{}, TMeshA{}}, F));
  // Points without a place are no part of the bounds.
  TMeshA Lost;
  TPointA P;
  P.X = std::numeric_limits<float>::quiet_NaN();
  Lost.Points.push_back(P);
  P.X = std::numeric_limits<float>::infinity();
  Lost.Points.push_back(P);
  EXPECT_FALSE(FramingOfModel({Lost}, F));
  P.X = 3;
  P.Y = 4;
  Lost.Points.push_back(P);
  ASSERT_TRUE(FramingOfModel({Lost}, F));
  EXPECT_EQ(F.Centre, (TAffineVector{3, 4, 0}));
  // One point still gets a view round it.
  EXPECT_GT(F.Radius, 0);
}

TEST(CameraFraming, CameraOnItsTargetAndZoomLimits) {
  // A camera standing on its target looks from the start direction.
  const TAffineVector Camera = FramedCameraPosition({1, 1, 1}, {1, 1, 1}, {0, 0, 0}, 10);
  EXPECT_NEAR(VectorLength(Camera), 10, 1e-4f);
  EXPECT_GT(Camera[2], 0);
  // The axis views' zoom stays within its range for models beyond it.
  EXPECT_FLOAT_EQ(OrthoFramingFocalLength(1e9f, 1, 800, 600), 0.005f);
  EXPECT_FLOAT_EQ(OrthoFramingFocalLength(1e-9f, 1, 800, 600), 1000000.0f);
}
