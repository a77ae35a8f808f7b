/*
 * Works out the numbers and pictures behind the viewport layout: pane rectangles, fixed axis
 * cameras, grid steps, labels, pan and zoom steps, and plane placement. The functions share no
 * state, so call order matters only where one result feeds another. An axis view takes its camera
 * from AxisTable, whose direction and up vector give the label that DrawViewGizmoBitmap turns into
 * lines. Corner points go through FitAxisGrid to GridStepForExtent, and the scale from
 * AxisPanScale is the divisor in PanPendingToPoint. The distances in AxisLineNodes, AxisGridOffset
 * and PlaceBackgroundPlane form one stack of layers and must change together.
 */
#include "app/viewport_layout.h"

#include <QPainter>
#include <charconv>
#include <cmath>

#include "engine/vector_geometry.h"

std::array<TViewRect, 4> GetQuarterRects(int32_t Width, int32_t Height) {
  // Halves round down. For 800 x 600 the top left pane covers x 1..399 and the top right one x
  // 402..799, which leaves a two pixel divider at 400 and 401. An odd width leaves its spare
  // column at the right edge.
  const int32_t Hw = Width / 2;
  const int32_t Hh = Height / 2;
  std::array<TViewRect, 4> R;
  R[1] = {1, 1, Hw - 1, Hh - 1};
  R[2] = {Hw + 2, 1, Hw - 2, Hh - 1};
  R[3] = {1, Hh + 2, Hw - 1, Hh - 3};
  R[0] = {Hw + 2, Hh + 2, Hw - 2, Hh - 3};
  return R;
}

TAxisViewSetup AxisTable(int32_t Viewport) {
  TAxisViewSetup S;
  switch (Viewport) {
    case 2:
      S.ViewAxis = 1;
      S.UpAxis = 2;
      break;
    case 3:
      S.ViewAxis = 2;
      S.UpAxis = 0;
      break;
    default:
      S.ViewAxis = 0;
      S.UpAxis = 2;
      break;
  }
  S.UpSign = 1;
  // The camera sits on the positive side of its axis and looks back towards the origin. Viewport 1
  // stands at (10000, 0, 0), looks along (-1, 0, 0) with Z up, and so has +Y on its right.
  S.Direction[static_cast<size_t>(S.ViewAxis)] = -1;
  S.Position[static_cast<size_t>(S.ViewAxis)] = AxisCameraDistance;
  S.Up[static_cast<size_t>(S.UpAxis)] = static_cast<float>(S.UpSign);
  return S;
}

int32_t HorizontalAxis(int32_t ViewAxis, int32_t UpAxis) {
  for (int32_t A = 0; A < 3; ++A) {
    if (A != ViewAxis && A != UpAxis) return A;
  }
  return 0;
}

bool GridStepForExtent(float Extent, float& Step) {
  struct TRow {
    float From, To, Step;
  };
  static constexpr TRow Rows[] = {{0, 0.03f, 0.001f},  {0.03f, 0.3f, 0.01f},   {0.3f, 3, 0.1f},
                                  {3, 30, 1},          {30, 300, 10},          {300, 3000, 100},
                                  {3000, 30000, 1000}, {30000, 1000000, 10000}};
  for (const TRow& R : Rows) {
    // Neighbouring rows share a bound and the first match wins, so an extent of exactly 3 gets
    // 0.1, not 1. A negative extent, one above 1000000 or a NaN matches no row and leaves Step as
    // it was.
    if (Extent >= R.From && Extent <= R.To) {
      Step = R.Step;
      return true;
    }
  }
  return false;
}

TAxisGridFit FitAxisGrid(const TAffineVector& Corner0, const TAffineVector& Corner1,
                         float ExtentFactor) {
  TAxisGridFit Fit;
  // D starts at the upper limit, and zero components are skipped so that an axis on which the
  // corners agree cannot win. Corners (0, 0, 0) and (0, 40, 30) with factor 1 give extent 30 and
  // step 1. Equal corners leave D at 1000000.
  float D = 1000000;
  for (size_t A = 0; A < 3; ++A) {
    const float C = std::fabs(Corner1[A] - Corner0[A]);
    if (C > 0 && C < D) D = C;
  }
  Fit.Extent = D * ExtentFactor;
  for (size_t A = 0; A < 3; ++A) Fit.Centre[A] = (Corner0[A] + Corner1[A]) / 2;
  Fit.Found = GridStepForExtent(Fit.Extent, Fit.Step);
  return Fit;
}

char DominantAxisLetter(const TAffineVector& V) {
  const float X = std::fabs(V[0]), Y = std::fabs(V[1]), Z = std::fabs(V[2]);
  // Ties go to the later axis: (1, 1, 0) gives Y, and a zero vector gives Z.
  if (X > Y) return Z < X ? 'X' : 'Z';
  return Y > Z ? 'Y' : 'Z';
}

namespace {

// "+" when the largest component is positive.
char LargestComponentSign(const TAffineVector& V) {
  float Largest = V[0];
  for (size_t A = 1; A < 3; ++A) Largest = std::max(Largest, V[A]);
  // The largest component is positive exactly when some component is; a vector pointing along
  // a negative axis has only zero or negative components.
  return Largest > 0 ? '+' : '-';
}

}  // namespace

std::string ViewLabelFor(const TAffineVector& Direction, const TAffineVector& Up) {
  // The order of the cross product sets the sign of the right axis. AxisTable's viewport 2,
  // direction (0, -1, 0) and up (0, 0, 1), has (-1, 0, 0) on its right and gets "+Z/-X".
  const TAffineVector Right = VectorCrossProduct(Direction, Up);
  std::string S;
  S += LargestComponentSign(Up);
  S += DominantAxisLetter(Up);
  S += '/';
  S += LargestComponentSign(Right);
  S += DominantAxisLetter(Right);
  return S;
}

std::string FormatFloatDigits(double Value, int32_t Digits) {
  char Buffer[64];
  const auto [End, Ec] =
      std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::general, 15);
  std::string S = Ec == std::errc() ? std::string(Buffer, End) : std::string("0");
  // The exponent is split off first so that cutting digits cannot lose it.
  const size_t Exp = S.find_first_of("eE");
  std::string Mantissa = S.substr(0, Exp);
  const std::string Exponent = Exp == std::string::npos ? std::string() : S.substr(Exp);
  int32_t Significant = 0;
  bool AfterSeparator = false;
  std::string Out;
  for (char C : Mantissa) {
    if (C == '.') {
      AfterSeparator = true;
      Out += C;
      continue;
    }
    const bool IsDigit = C >= '0' && C <= '9';
    // Leading zeros do not count as significant, but zeros after the first other digit do. Surplus
    // digits are cut, not rounded: 1234.5 with 3 digits keeps its whole part, loses the 5 and then
    // the bare separator, and ends as "1234".
    if (IsDigit && (Significant > 0 || C != '0')) ++Significant;
    if (AfterSeparator && IsDigit && Significant > Digits) break;
    Out += C;
  }
  if (!Out.empty() && Out.back() == '.') Out.pop_back();
  return Out + Exponent;
}

std::string PrintfFixed(double Value, int32_t Decimals) {
  // The largest double has 309 digits before the point, so 400 characters leave room for a sign,
  // the point and 89 decimals. A result that does not fit comes back as "0".
  char Buffer[400];
  const auto [End, Ec] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value,
                                       std::chars_format::fixed, Decimals < 0 ? 0 : Decimals);
  return Ec == std::errc() ? std::string(Buffer, End) : std::string("0");
}

namespace {

QColor AxisLetterColor(char Letter) {
  if (Letter == 'X') return QColor(255, 0, 0);
  if (Letter == 'Y') return QColor(0, 255, 0);
  return QColor(0, 0, 255);
}

}  // namespace

QImage DrawViewGizmoBitmap(int32_t Width, int32_t Height, const std::string& Label) {
  // A QImage without area is null and cannot be painted on, so both sides are at least 1.
  const int32_t W = Width > 0 ? Width : 1;
  const int32_t H = Height > 0 ? Height : 1;
  QImage Image(W, H, QImage::Format_RGB888);
  Image.fill(QColor(255, 255, 0));
  // Antialiasing stays off, the QPainter default, so no edge pixel blends with the yellow that
  // marks transparency.
  QPainter P(&Image);
  P.setPen(QPen(QColor(0, 0, 255), 1));
  P.setBrush(QColor(255, 255, 255));
  P.drawEllipse(0, 0, W - 1, H - 1);
  const std::string L = Label.substr(0, 5);
  // Characters 0 and 1 of a label such as "+Z/+Y" are the up axis's sign and letter, 3 and 4 the
  // right axis's. A short label reads as spaces, which draw blue lines pointing up and left.
  auto At = [&L](size_t I) { return I < L.size() ? L[I] : ' '; };
  const int32_t Cx = W / 2, Cy = H / 2 + 1;
  P.setPen(QPen(AxisLetterColor(At(1)), 2));
  P.drawLine(Cx, Cy, Cx, At(0) == '-' ? H - 3 : 3);
  P.setPen(QPen(AxisLetterColor(At(4)), 2));
  P.drawLine(Cx, Cy, At(3) == '+' ? W - 3 : 3, H / 2);
  P.end();
  return Image;
}

float AxisPanScale(float NearPlaneBias, int32_t ViewerWidth, int32_t ViewerHeight,
                   float FocalLength) {
  const int32_t MaxDim = std::max(ViewerWidth, ViewerHeight);
  if (MaxDim <= 0 || FocalLength == 0) return 0;
  // The longer viewer side sets the scale for both directions. A bias of 1, a 1000 x 800 viewer
  // and focal length 5 give 100 / 1000 / 5 = 0.02 units per pixel.
  const float S = NearPlaneBias * 100.0f / static_cast<float>(MaxDim) / FocalLength;
  return std::isfinite(S) ? S : 0;
}

float ZoomedFocalLength(float FocalLength, float Step) {
  const float F = FocalLength / std::pow(1.03f, Step);
  // The negated comparison also catches NaN, which then becomes the lower limit. A positive Step
  // shortens the focal length: 5 after 10 notches is about 3.72.
  if (!(F >= 0.005f)) return 0.005f;
  return F > 1000000.0f ? 1000000.0f : F;
}

void PanPendingToPoint(const TAffineVector& Position, const TAffineVector& P, int32_t H, int32_t V,
                       const TAffineVector& Right, const TAffineVector& Up, float Scale,
                       float& PendingH, float& PendingV) {
  const auto h = static_cast<size_t>(H), v = static_cast<size_t>(V);
  // Scale must not be 0, which AxisPanScale returns when it has no usable figures. The two
  // directions have opposite signs: with positive screen axes and scale 1, a point 7 units further
  // along H gives +10, and one 6 units further along V gives -10. An axis whose screen vector has
  // no component there gets no pan.
  PendingH = static_cast<float>(SignOf(Right[h])) * -(Position[h] - P[h]) / Scale / 0.7f;
  PendingV = static_cast<float>(SignOf(Up[v])) * (Position[v] - P[v]) / 0.6f / Scale;
}

std::vector<TColoredNode> AxisLineNodes(bool FrontGrid, float Length) {
  static constexpr TVector AxisColors[3] = {{1, 0, 0, 1}, {0, 0.5f, 0, 1}, {0, 0, 1, 1}};
  // The front distance stays short of the axis cameras at 10000, so the lines lie before them. The
  // other one puts the lines far behind the origin as the camera sees it.
  const float A = FrontGrid ? 9911.0f : 100001.0f;
  std::vector<TColoredNode> Nodes;
  Nodes.reserve(24);
  for (size_t Axis = 0; Axis < 3; ++Axis) {
    // Both sides of every axis get lines, so a camera on either side has a set in front of it.
    // Nodes come in start and end pairs, coloured by the axis they run along, and run only in the
    // positive direction.
    for (const float Side : {A, -A}) {
      TAffineVector Start{0, 0, 0};
      Start[Axis] = Side;
      for (size_t Along = 0; Along < 3; ++Along) {
        if (Along == Axis) continue;
        TAffineVector End = Start;
        End[Along] += Length;
        Nodes.push_back({Start, AxisColors[Along]});
        Nodes.push_back({End, AxisColors[Along]});
      }
    }
  }
  return Nodes;
}

float AxisGridOffset(bool FrontGrid) {
  // 9902 goes with the lines at 9911, and 100002 lies between the lines at 100001 and the
  // background picture at 100003, so the layers never share a plane.
  return FrontGrid ? 9902.0f : 100002.0f;
}

TBackgroundPlacement PlaceBackgroundPlane(const TAffineVector& CameraDirection,
                                          const TAffineVector& Offsets, float Width, float Height,
                                          float Aspect, int32_t Corner) {
  TBackgroundPlacement B;
  size_t M = 0;
  for (size_t A = 1; A < 3; ++A) {
    // With >= a tie goes to the later axis, as in DominantAxisLetter.
    if (std::fabs(CameraDirection[A]) >= std::fabs(CameraDirection[M])) M = A;
  }
  const auto S = static_cast<float>(SignOf(CameraDirection[M]));
  B.Position = Offsets;
  // The offset along the view axis is overwritten. The plane lies on the far side of the origin
  // from the camera and faces back towards it.
  B.Position[M] = S * 100003.0f;
  B.Direction = {0, 0, 0};
  B.Direction[M] = -S;
  B.ScaleX = Width * Aspect;
  B.ScaleY = Height;
  const int32_t C = Corner < 0 ? 0 : (Corner > 3 ? 3 : Corner);
  size_t Others[2];
  size_t K = 0;
  for (size_t A = 0; A < 3; ++A) {
    if (A != M) Others[K++] = A;
  }
  B.Up = {0, 0, 0};
  // The corner code picks the up vector: 2 and 3 use the later of the two remaining axes, odd
  // codes its positive side. For a view along X, code 0 gives -Y and code 3 gives +Z.
  B.Up[C >= 2 ? Others[1] : Others[0]] = (C % 2 == 1) ? 1.0f : -1.0f;
  return B;
}
