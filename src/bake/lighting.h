#pragma once
// Surface normals and light terms of the shade bake, chosen once per bake and called per texel.
//
// All of them are pure functions of their arguments and of the settings Ka, Kd, Ks, Kp: no state,
// no allocation, no errors. Light, Eye and H are unit vectors with the convention that a surface is
// lit where Light.N > 0 (the same for Eye and H). Diff and Spec are not clamped here; the caller
// limits them to [0, 1].
#include "model/model.h"

// Normal at the texel with barycentric weights s (corner 1) and t (corner 2) of face F.
using TNormalFunc = TDbl3D (*)(const TObjFace& F, double s, double t);
// Diffuse light and highlight for shadow factor S (1 unshadowed, towards 0 in shadow).
using TLightingFunc = void (*)(const TDbl3D& Light, const TDbl3D& N, const TDbl3D& Eye, double S,
                               const TDbl3D& H, double& Diff, double& Spec);

// The face normal np as it stands (already unit length); s and t are ignored.
TDbl3D NormalFlat(const TObjFace& F, double s, double t);
// Normalize((1 - s - t) n0 + s n1 + t n2).
TDbl3D NormalGouraud(const TObjFace& F, double s, double t);
// The same mix taken along the edges 0-1 and 0-2; exact corner normals at s = 1, t = 1 and s = t = 0.
// Needs s, t >= 0 with s + t > 0 away from the corners (the texel walk's inside test gives that).
TDbl3D NormalPhong(const TObjFace& F, double s, double t);

// Lambert diffuse Kd max(L.N, 0) S + Ka, no highlight.
void PSLanbert(const TDbl3D& Light, const TDbl3D& N, const TDbl3D& Eye, double S, const TDbl3D& H,
               double& Diff, double& Spec);
// Lambert diffuse, highlight Ks max(N.H, 0)^Kp (x^0 = 1 for every x; S is not applied).
void PSBlinnPhong(const TDbl3D& Light, const TDbl3D& N, const TDbl3D& Eye, double S, const TDbl3D& H,
                  double& Diff, double& Spec);
// Oren-Nayar diffuse with Kd as the roughness, limited to [0.05, 0.95] before Ka; Blinn-Phong
// highlight.
void PSOrenNayar(const TDbl3D& Light, const TDbl3D& N, const TDbl3D& Eye, double S, const TDbl3D& H,
                 double& Diff, double& Spec);
// Lambert diffuse, Cook-Torrance highlight (Beckmann 0.35, Fresnel 20). Where V.H or N.V is exactly
// 0, or the highlight term is not a number, there is no highlight (Spec = 0).
void PSCookTorrance(const TDbl3D& Light, const TDbl3D& N, const TDbl3D& Eye, double S,
                    const TDbl3D& H, double& Diff, double& Spec);

// Beckmann distribution for roughness m at c = N.H; c = 0 gives 1.
double CalculateBeckmann(double m, double c);
// Fresnel term for refractive index n at c = L.H.
double CalculateFresnelTerm(double n, double c);

// ShadingType 1 Gouraud, 2 Phong, anything else flat (the Sumi style uses none).
TNormalFunc NormalFuncFor(int ShadingType);
// LightingType 1 Phong-Blinn, 2 Oren-Nayar, 3 Cook-Torrance, anything else Lambert.
TLightingFunc LightingFuncFor(int LightingType);
