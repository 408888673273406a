// Conversions between HSV and RGB float colours.  Components are in 0..1, the
// hue in degrees; -1 stands for an undefined hue (a grey).
#pragma once

// rgba receives four floats; alpha is always 1.  Any hue is accepted: it is
// taken modulo 360 first.
void HsvToRgb(float* rgba, float h, float s, float v);

// h in [0, 360], or -1 for a grey or black.
void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);
