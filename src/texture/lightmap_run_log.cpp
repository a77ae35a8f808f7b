/*
 * Turns the control values into the options record of a run, steps number edits within their
 * ranges, and keeps the timed log. The conversions hold no state, while the log keeps its lines
 * and clock values between calls. Times come in from the caller as millisecond counts, so no clock
 * is read here. A step's duration is known only once the next message arrives, so AddLog completes
 * the previous line before inserting the new one.
 */
#include "texture/lightmap_run_log.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"

namespace {

constexpr double IntegerMax = 2147483647.0;

float Clamped(double Value, double Lo, double Hi) {
  return static_cast<float>(ClampFloat(Value, Lo, Hi));
}

// The whole text must parse: "512" gives 512, while an empty text, "512px" or a number too large
// for int32_t gives 256.
int32_t TextureSizeOfText(const std::string& Text) {
  int32_t Value = 0;
  const char* End = Text.data() + Text.size();
  const auto Read = std::from_chars(Text.data(), End, Value);
  return Read.ec == std::errc() && Read.ptr == End ? Value : 256;
}

std::string Trimmed(const std::string& S) {
  size_t B = 0, E = S.size();
  while (B < E && static_cast<unsigned char>(S[B]) <= ' ') ++B;
  while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
  return S.substr(B, E - B);
}

double Seconds(uint32_t From, uint32_t To) {
  // The unsigned subtraction stays right when the millisecond counter wraps: from 4294967000 to
  // 704 is 1000 ms, so 1.0.
  return static_cast<double>(To - From) / 1000.0;
}

}  // namespace

TLightMapOptions FillLightMapOptions(const TLightMapControls& C) {
  TLightMapOptions O;
  O.Packing = C.Packing;
  O.DirectLighting = C.DirectLighting;
  O.EmissionR = static_cast<uint8_t>(C.EmissionColor & 0xFF);
  O.EmissionG = static_cast<uint8_t>((C.EmissionColor >> 8) & 0xFF);
  O.EmissionB = static_cast<uint8_t>((C.EmissionColor >> 16) & 0xFF);
  O.TextureColor = C.TextureColor;
  O.TextureSize = TextureSizeOfText(C.TextureSizeText);
  O.Padding = ClampInt(C.Padding, 0, 100);
  // Stored as a fraction of 90 degrees: 45 becomes 0.5.
  O.NormalsAngle = Clamped(C.NormalsAngle, 0, 90) / 90.0f;
  O.CalcShadows = C.CalcShadows;
  O.OctreeAccuracy = Clamped(C.OctreeAccuracy, 0, IntegerMax);
  O.OctreeAccuracySqr = O.OctreeAccuracy * O.OctreeAccuracy;
  O.Draft = C.Draft;
  O.Brightness = Clamped(C.Brightness, 0, IntegerMax);
  O.BlurRadius = static_cast<float>(ClampInt(C.BlurRadius, 0, 100));
  O.Blur = O.BlurRadius > 0;
  O.OctreeLevel = ClampInt(C.OctreeLevel, 0, 10);
  O.Quality = C.Quality;
  O.Contour = C.Contour;
  O.AllFaceGroups = C.AllFaceGroups;
  O.Radiosity = C.Radiosity;
  O.SpotSize = ClampInt(C.SpotSize, 8, 512);
  // The limits keep the half angle between 0.5 and 89.95 degrees, so the tangent below is neither
  // zero nor unbounded. At 90 degrees a spot size of 64 gives 64 / (2 * 1) = 32.
  const double HalfFov = static_cast<double>(ClampFloat(C.FieldOfView, 1, 179.9)) / 2;
  O.RadiosityFocal =
      static_cast<float>(O.SpotSize / (2 * std::tan(HalfFov * std::numbers::pi / 180)));
  O.RadiosityBrightness = static_cast<float>(C.RadiosityBrightness);
  O.Iterations = ClampInt(C.Iterations, 1, 100);
  O.Debug1 = C.Debug1;
  O.Debug2 = C.Debug2;
  O.Debug3 = C.Debug3;
  O.RadiositySet = C.RadiositySet;
  O.WorldColor = C.WorldColor;
  return O;
}

double SteppedLightMapValue(TLightMapEdit Edit, double Value, double Step) {
  const double V = Value + Step;
  switch (Edit) {
    case TLightMapEdit::NormalsAngle:
      return static_cast<double>(ClampFloat(V, 0, 90));
    case TLightMapEdit::FieldOfView:
      return static_cast<double>(ClampFloat(V, 1, 179.9));
    default:
      return static_cast<double>(ClampFloat(V, 0, IntegerMax));
  }
}

size_t TLightMapRunLog::TextLength() const {
  size_t N = 0;
  for (const std::string& L : FLines) N += L.size() + 2;
  return N;
}

void TLightMapRunLog::AddLog(const std::string& Message, bool Start, uint32_t Now) {
  if (Start) FLogStart = FLastLog = Now;
  while (FLines.size() >= 2 && TextLength() > MaxTextLength) FLines.pop_back();
  // Must be built before FLastLog moves on. With a start at 1000, a line at 3500 and the next at
  // 4000, the middle line gets 0.500 and 3.000.
  const std::string Timing = " [" + FormatFixed(Seconds(FLastLog, Now), 3) + ' ' +
                             FormatFixed(Seconds(FLogStart, Now), 3) + " sec.]";
  FLastLog = Now;
  const std::string Line = Message.empty() ? std::string() : (Start ? Message + " >" : Message);
  if (FLines.empty()) {
    FLines.push_back(Line);
    return;
  }
  if (!Line.empty()) {
    // Headings end in '>' and get no timing; neither do blank lines.
    const std::string First = Trimmed(FLines.front());
    if (!First.empty() && First.back() != '>') FLines.front() += Timing;
  }
  FLines.insert(FLines.begin(), Line);
}

bool TLightMapRunLog::ProgressDue(uint32_t Interval, uint32_t Now) {
  // Exactly Interval ms is not yet due, and a refusal leaves the stored time alone, so frequent
  // calls cannot postpone the next update.
  if (Now - FLastProgress <= Interval) return false;
  FLastProgress = Now;
  return true;
}

std::string TLightMapRunLog::ClosingLine() const {
  // Terminated wins when both flags are set.
  if (Terminated) return "Calculating terminated ...";
  if (Stop) return "Calculating stoped by user ...";
  return "Calculating finished ...";
}
