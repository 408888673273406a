// Applying the colouring settings: slot colours, 3D heights and labels.
#include "Coloring/ColoredDispOptions.h"

#include <algorithm>
#include <vector>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainState.h"
#include "tomove/PortClass.h"

namespace {

// The current view's record; without a view the live mirror stands for it.
ColoredDispOptions& CurrentRecord() { return g_port ? g_port->colorOpts : g_colorOpts; }

// A colour as the three float channels the scene draws.
struct Rgb {
    float c[3];
    explicit Rgb(const QColor& colour) : c{float(colour.redF()), float(colour.greenF()), float(colour.blueF())} {}
};

// A slot's ramp with its colours converted once, not once per object.
class Ramp {
public:
    explicit Ramp(const QVector<RampStop>& stops)
    {
        for (const RampStop& stop : stops) {
            m_pos.push_back(stop.pos);
            m_rgb.emplace_back(stop.color);
        }
    }

    // The colour at t into rgb; false when the ramp gives none (no stop).
    bool Colour(float t, float rgb[3]) const
    {
        const size_t n = m_pos.size();
        if (n == 0) return false;
        if (n == 1) return Take(0, rgb);
        size_t j = 1;
        while (j < n && m_pos[j] < double(t)) ++j;
        // Past the last stop (a value at vmax can round a little above 1): the last colour.
        if (j == n) return Take(n - 1, rgb);
        const double width = m_pos[j] - m_pos[j - 1];
        // Two stops at one position: the upper one, never the NaN of 0 / 0.
        if (!(width > 0)) return Take(j, rgb);
        const float d = float((double(t) - m_pos[j - 1]) / width);
        for (int c = 0; c < 3; ++c) rgb[c] = m_rgb[j - 1].c[c] + (m_rgb[j].c[c] - m_rgb[j - 1].c[c]) * d;
        return true;
    }

private:
    bool Take(size_t i, float rgb[3]) const
    {
        std::copy(m_rgb[i].c, m_rgb[i].c + 3, rgb);
        return true;
    }

    std::vector<double> m_pos;
    std::vector<Rgb> m_rgb;
};

// A bar with its ends at the numeric cache's precision.
struct Bar {
    float lo, hi;
    Rgb rgb;
};

}  // namespace

void ColoredDispApply(const ColoredDispOptions* options)
{
    ColoredDispOptions& record = CurrentRecord();
    if (options && options != &record) record = *options;
    // The drawing, the filter engine and the journal read the mirror.
    if (&record != &g_colorOpts) g_colorOpts = record;
    g_dOptions.coloredOn = false;
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        if (record.colorRamp[k] || g_colored3DSlot == k) {
            ColoredDispApplySlot(k);
            g_dOptions.coloredOn = true;
        }
        const QString property = record.property[k];
        for (int obj = 0; obj < g_objCount; ++obj) ObjectSetPropDisplay(k, obj, property);
        any = any || record.active[k];
    }
    MainCheckColoredProperties(any);
}

void ColoredDispApplySlot(int k)
{
    if (k < 0 || k > 3 || g_objCount <= 0 || !g_objColor[k]) return;
    const ColoredDispOptions& record = CurrentRecord();
    const QString property = record.property[k];
    const bool exclude = !record.includeFiltered[k];
    if (property.isEmpty() || g_propList.GetType(property, exclude) < 0) return;
    PropStats stats;
    if (!g_propList.GetStats(property, stats, exclude)) return;
    const std::vector<float>* cache = g_propList.NumericCache(property);
    const int cached = cache ? int(cache->size()) : 0;

    const Ramp ramp(record.rampStops[k]);
    // lo <= x < hi on the cached value itself, at the cache's precision: a
    // value at a bar's low end (a whole number on a bin edge) is inside it.
    std::vector<Bar> bars;
    for (const BarColorRange& bar : record.barColors[k]) bars.push_back({float(bar.lo), float(bar.hi), Rgb(bar.color)});
    const double vmin = record.vmin[k];
    const double vmax = record.vmax[k];
    float range = record.vmax[k] - record.vmin[k];
    if (range == 0.0f) range = 1.0f;
    const float alpha = g_coloredOpacity;

    std::vector<float> t(size_t(g_objCount), 0.0f);
    ObjColor* colours = g_objColor[k];
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (g_objDeleted[obj] || (g_objHidden && g_objHidden[obj])) continue;
        ObjColor& colour = colours[obj];
        colour = {1.0f, 1.0f, 1.0f, 0.0f};
        const float value = obj < cached ? (*cache)[size_t(obj)] : kPropNoValue;
        const double x = value;
        if (!(x < double(kPropUndefinedFrom)) || x < vmin || x > vmax) continue;
        t[size_t(obj)] = float((x - vmin) / double(range));
        float rgb[3];
        bool coloured = false;
        for (const Bar& bar : bars)
            if (value >= bar.lo && value < bar.hi) {
                std::copy(bar.rgb.c, bar.rgb.c + 3, rgb);
                coloured = true;
                break;
            }
        if (!coloured) coloured = ramp.Colour(t[size_t(obj)], rgb);
        if (coloured) colour = {rgb[0], rgb[1], rgb[2], alpha};
    }

    if (g_colored3DSlot >= 0 && g_colored3DSlot < 4 && g_objPropLevel &&
        record.property[g_colored3DSlot] == property)
        std::copy(t.begin(), t.end(), g_objPropLevel);
}
