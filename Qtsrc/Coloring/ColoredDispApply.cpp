// Applying the colouring settings: slot colours, 3D heights and labels.
#include "Coloring/ColoredDispOptions.h"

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

// Ramp colour at t into rgb; false when the ramp gives none (no stop).
bool RampColour(const QVector<RampStop>& stops, float t, float rgb[3])
{
    if (stops.isEmpty()) return false;
    auto take = [rgb](const QColor& c) {
        rgb[0] = float(c.redF());
        rgb[1] = float(c.greenF());
        rgb[2] = float(c.blueF());
    };
    if (stops.size() == 1) {
        take(stops[0].color);
        return true;
    }
    int j = 1;
    while (j < stops.size() && stops[j].pos < double(t)) ++j;
    // Past the last stop (a value at vmax can round a little above 1): the last colour.
    if (j == stops.size()) {
        take(stops.last().color);
        return true;
    }
    const double width = stops[j].pos - stops[j - 1].pos;
    // Two stops at one position: the upper one, never the NaN of 0 / 0.
    if (!(width > 0)) {
        take(stops[j].color);
        return true;
    }
    const float d = float((double(t) - stops[j - 1].pos) / width);
    const QColor& a = stops[j - 1].color;
    const QColor& b = stops[j].color;
    rgb[0] = float(a.redF()) + (float(b.redF()) - float(a.redF())) * d;
    rgb[1] = float(a.greenF()) + (float(b.greenF()) - float(a.greenF())) * d;
    rgb[2] = float(a.blueF()) + (float(b.blueF()) - float(a.blueF())) * d;
    return true;
}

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

    const QVector<BarColorRange> bars = record.barColors[k];
    const QVector<RampStop> stops = record.rampStops[k];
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
        bool coloured = RampColour(stops, t[size_t(obj)], rgb);
        // lo <= x < hi on the cached value itself, at the cache's precision:
        // a value at a bar's low end (a whole number on a bin edge) is inside it.
        for (const BarColorRange& bar : bars) {
            if (value >= float(bar.lo) && value < float(bar.hi)) {
                rgb[0] = float(bar.color.redF());
                rgb[1] = float(bar.color.greenF());
                rgb[2] = float(bar.color.blueF());
                coloured = true;
                break;
            }
        }
        if (coloured) colour = {rgb[0], rgb[1], rgb[2], alpha};
    }

    if (g_colored3DSlot >= 0 && g_colored3DSlot < 4 && g_objPropLevel &&
        record.property[g_colored3DSlot] == property)
        std::copy(t.begin(), t.end(), g_objPropLevel);
}
