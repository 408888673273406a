/*
 * HsvToRgb splits the hue circle into six 60-degree sectors. The sector i and the fraction f
 * within it decide which of v, p, q and t goes to each channel. RgbToHsv inverts this, taking the
 * hue from the largest channel and giving -1 when the hue is undefined.
 */
#include "ColorPicker/HsvRgb.h"

#include <algorithm>
#include <cmath>

void HsvToRgb(float* rgba, float h, float s, float v)
{
    rgba[3] = 1.0f;
    // Zero saturation gives a grey of value v whatever the hue, including -1.
    if (s == 0.0f) {
        rgba[0] = rgba[1] = rgba[2] = v;
        return;
    }
    // Without the wrap a hue of 360 would land in the last sector and red
    // would come out magenta.
    if (!std::isfinite(h)) h = 0.0f;
    h = std::fmod(h, 360.0f);
    if (h < 0.0f) h += 360.0f;
    if (h >= 360.0f) h = 0.0f;  // a tiny negative hue rounds up to 360
    // For example, h = 150, s = 1, v = 1 give hh = 2.5, i = 2 and f = 0.5, so p = 0 and t = 0.5,
    // and sector 2 yields (0, 1, 0.5).
    const float hh = h / 60.0f;
    const int i = static_cast<int>(std::floor(hh));
    const float f = hh - static_cast<float>(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    float r, g, b;
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    // With h kept below 360, i runs from 0 to 5, so the default case is sector 5.
    default: r = v; g = p; b = q; break;
    }
    rgba[0] = r;
    rgba[1] = g;
    rgba[2] = b;
}

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    v = mx;
    // For black the saturation would divide by zero, so the saturation is 0 and the hue undefined.
    if (mx == 0.0f) {
        s = 0.0f;
        h = -1.0f;
        return;
    }
    const float d = mx - mn;
    s = d / mx;
    if (d == 0.0f) {
        h = -1.0f;
        return;
    }
    // The hue is measured from the largest channel in sector units. For example, (1, 0, 0.5) gives
    // d = 1 and h = -0.5, so h = -30 degrees, which becomes 330.
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    h *= 60.0f;
    if (h < 0.0f) h += 360.0f;
}
