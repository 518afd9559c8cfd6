/*
 * Implements the normal interpolators and light models that NormalFuncFor and LightingFuncFor hand
 * to the shade compositing, which calls one chosen pair for every covered texel. Each light model
 * writes both Diff and Spec from dot products of the unit vectors it is given and the settings Ka,
 * Kd, Ks, Kp. The Cook-Torrance highlight is built from CalculateBeckmann and
 * CalculateFresnelTerm.
 */
#include "bake/lighting.h"

#include <algorithm>
#include <cmath>

#include "settings/settings.h"

namespace {

// The larger / smaller of two values, the first one losing ties and comparisons with a NaN, so a
// term that is not a number falls back to the bound.
double MaxOf(double a, double b) { return a > b ? a : b; }
double MinOf(double a, double b) { return a < b ? a : b; }

// Wraps the output-argument form of Dbl3DNormalize so that a normal can be returned by value.
TDbl3D Normalized(const TDbl3D& a) {
  TDbl3D r;
  Dbl3DNormalize(a, r);
  return r;
}

double BlinnPhongSpec(const TDbl3D& N, const TDbl3D& H) {
  // A negative or NaN N.H becomes 0, so the highlight is then Ks * 0^Kp: 0 for Kp above 0, and Ks
  // when Kp is 0.
  return Ks * std::pow(MaxOf(Dbl3DDot(N, H), 0), Kp);
}

double LambertDiff(const TDbl3D& Light, const TDbl3D& N, double S) {
  // Ka is added after the shadow factor, so a fully shadowed texel (S = 0) still gets Diff = Ka.
  return Kd * MaxOf(Dbl3DDot(Light, N), 0) * S + Ka;
}

}  // namespace

TDbl3D NormalFlat(const TObjFace& F, double, double) { return F.np; }

TDbl3D NormalGouraud(const TObjFace& F, double s, double t) {
  // Corner 0 takes the rest of the weight: s = 0.25 and t = 0.5 give weights 0.25, 0.25 and 0.5
  // for corners 0, 1 and 2.
  const double w = s + t;
  TDbl3D R;
  for (int i = 0; i < 3; ++i) R[i] = (1 - w) * F.n[0][i] + s * F.n[1][i] + t * F.n[2][i];
  return Normalized(R);
}

TDbl3D NormalPhong(const TObjFace& F, double s, double t) {
  // Corners are returned directly; at s = t = 0 the division by w below would be 0 / 0.
  if (s == 1) return Normalized(F.n[1]);
  if (t == 1) return Normalized(F.n[2]);
  if (s == 0 && t == 0) return Normalized(F.n[0]);
  const double w = s + t;
  TDbl3D R;
  for (int i = 0; i < 3; ++i) {
    // Worked out, (s a + t b) / w reduces to (1 - w) n0 + s n1 + t n2, the Gouraud weights. For
    // example, s = t = 0.25 gives w = 0.5 and 0.5 n0 + 0.25 n1 + 0.25 n2; only the rounding
    // differs.
    const double a = (1 - w) * F.n[0][i] + w * F.n[1][i];
    const double b = (1 - w) * F.n[0][i] + w * F.n[2][i];
    R[i] = (s * a + t * b) / w;
  }
  return Normalized(R);
}

void PSLanbert(const TDbl3D& Light, const TDbl3D& N, const TDbl3D&, double S, const TDbl3D&,
               double& Diff, double& Spec) {
  Diff = LambertDiff(Light, N, S);
  Spec = 0;
}

void PSBlinnPhong(const TDbl3D& Light, const TDbl3D& N, const TDbl3D&, double S, const TDbl3D& H,
                  double& Diff, double& Spec) {
  Diff = LambertDiff(Light, N, S);
  Spec = BlinnPhongSpec(N, H);
}

void PSCookTorrance(const TDbl3D& Light, const TDbl3D& N, const TDbl3D& Eye, double S,
                    const TDbl3D& H, double& Diff, double& Spec) {
  const double NV = Dbl3DDot(N, Eye);
  const double NH = Dbl3DDot(N, H);
  const double VH = Dbl3DDot(Eye, H);
  const double NL = Dbl3DDot(N, Light);
  Diff = S * Kd * MaxOf(Dbl3DDot(Light, N), 0) + Ka;
  // Both divisions below are undefined there: treated as no highlight.
  if (VH == 0 || NV == 0) {
    Spec = 0;
    return;
  }
  const double D = CalculateBeckmann(0.35, NH);
  // The geometric term is capped at 1, so it can only weaken the highlight.
  double G = MinOf(2 * NH * NV / VH, 2 * NH * NL / VH);
  if (G > 1) G = 1;
  const double F = CalculateFresnelTerm(20.0, Dbl3DDot(Light, H));
  // A negative product is clamped to 0, but a NaN one can pass through this step.
  Spec = Ks * MaxOf(S * F * D * G / NV, 0);
  // Ks = 0 against an overflowing term would give 0 * inf.
  if (std::isnan(Spec)) Spec = 0;
}

void PSOrenNayar(const TDbl3D& Light, const TDbl3D& N, const TDbl3D& Eye, double S, const TDbl3D& H,
                 double& Diff, double& Spec) {
  // With Kd = 0.5: sigma2 = 0.25, A = 1 - 0.125 / 0.58 ≈ 0.78 and B = 0.1125 / 0.34 ≈ 0.33.
  const double sigma2 = Kd * Kd;
  const double A = 1 - 0.5 * sigma2 / (sigma2 + 0.33);
  const double B = 0.45 * sigma2 / (sigma2 + 0.09);
  const double cv = std::fabs(Dbl3DDot(N, Eye));
  const double cl = std::fabs(Dbl3DDot(N, Light));
  TDbl3D Vt, Lt;
  for (int i = 0; i < 3; ++i) {
    // Vt and Lt are Eye and Light with their components along N removed; cosPhi is the cosine of
    // the angle between them around N.
    Vt[i] = Eye[i] - cv * N[i];
    Lt[i] = Light[i] - cl * N[i];
  }
  const double cosPhi = Dbl3DDot(Normalized(Vt), Normalized(Lt));
  // Unit vectors can give a cosine one rounding step above 1, where arccos has no value; the
  // angle there is 0.
  const double alpha = std::acos(std::min(std::min(cl, cv), 1.0));
  const double beta = std::acos(std::min(std::max(cl, cv), 1.0));
  double y = (A + B * MaxOf(0, cosPhi) * std::sin(alpha) * std::tan(beta)) * cl;
  if (y < 0.05) y = 0.05;
  if (y > 0.95) y = 0.95;
  // With S in [0, 1], Diff stays between Ka and 0.95 (1 - Ka) + Ka.
  Diff = (1 - Ka) * S * y + Ka;
  Spec = BlinnPhongSpec(N, H);
}

double CalculateBeckmann(double m, double c) {
  // c2 is in both denominators, so c = 0 is answered before them.
  if (c == 0) return 1;
  const double c2 = c * c;
  return std::exp(-(1 - c2) / (m * m * c2)) / (4 * m * m * (c2 * c2));
}

double CalculateFresnelTerm(double n, double c) {
  // With n = 20 and |c| <= 1, the root's argument is at least 399, so g is real.
  const double g = std::sqrt(n * n + c * c - 1);
  const double gc = g + c;
  const double gm = g - c;
  const double u = gc * c - 1;
  const double v = gm * c + 1;
  return 0.5 * ((gm * gm) / (gc * gc)) * (((u * u) / (v * v)) + 1);
}

TNormalFunc NormalFuncFor(int ShadingType) {
  switch (ShadingType) {
    case 1: return NormalGouraud;
    case 2: return NormalPhong;
    default: return NormalFlat;
  }
}

TLightingFunc LightingFuncFor(int LightingType) {
  switch (LightingType) {
    case 1: return PSBlinnPhong;
    case 2: return PSOrenNayar;
    case 3: return PSCookTorrance;
    default: return PSLanbert;
  }
}
