#include "Cluster/ClusterPlotLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QMultiMap>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropTypes.h"
#include "PropListClass/TypedSort.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/MainHelpers.h"

std::vector<Vec3f> g_plotSavedPositions;
std::vector<bool> g_plotSavedHidden;

namespace {

// One axis's values aggregated per group id.
struct Aggregate {
    std::vector<double> value;
    std::vector<int> count;
};

// Per object, its coordinate on the axis of the property; objects without
// a value of the winning type are left out.  Texts lie apart by their edit
// distances, dates and times by milliseconds from the smallest, so that a
// span of minutes keeps distinct positions in single precision.
std::vector<std::pair<int, double>> Coordinates(const QString& property)
{
    QMultiMap<QString, int> values;
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (g_objDeleted[obj] || g_objHidden[obj] || size_t(obj) >= g_objAttribs.size()) continue;
        if (g_objFiltered[obj] && !g_dOptions.showFiltered) continue;
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(property);
        if (it != props.cend()) values.insert(it.value(), obj);
    }
    std::vector<int> order, rest;
    std::vector<double> numbers;
    std::vector<QDateTime> dates;
    std::vector<QString> texts;
    const int type = SortTypedValuesAxis(values, order, rest, numbers, dates, texts);

    std::vector<std::pair<int, double>> out;
    out.reserve(order.size());
    double c = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        switch (type) {
        case PROP_NUMERIC: c = numbers[k]; break;
        case PROP_ALPHANUM: c = k == 0 ? 0 : c + LevenshteinDistance(texts[k - 1], texts[k]); break;
        case PROP_TIME: c = double(dates[k].time().msecsSinceStartOfDay() - dates[0].time().msecsSinceStartOfDay()); break;
        default: c = double(dates[k].toMSecsSinceEpoch() - dates[0].toMSecsSinceEpoch()); break;
        }
        out.emplace_back(order[k], c);
    }
    return out;
}

// One axis's coordinates aggregated per group by the mode (0 minimum, 1
// mean, 2 maximum).  A super group aggregates its own objects (those of its
// inner group) together with its sub-groups' values, as if all were one
// group: the least of the minima, the greatest of the maxima, or the mean of
// every value (the sums and counts added up).  Groups without values get 0.
Aggregate AggregateAxis(const std::vector<std::pair<int, double>>& coordinates, int mode, int n)
{
    const double start = mode == 0 ? 1e30 : mode == 2 ? -1e30 : 0;
    Aggregate a{std::vector<double>(size_t(n), start), std::vector<int>(size_t(n), 0)};
    auto join = [mode](double& v, double w) {
        if (mode == 0)
            v = std::min(v, w);
        else if (mode == 2)
            v = std::max(v, w);
        else
            v += w;
    };
    for (const auto& oc : coordinates) {
        const int g = g_objGroup[oc.first];
        if (g < 0 || g >= n) continue;
        join(a.value[size_t(g)], oc.second);
        ++a.count[size_t(g)];
    }
    // The deepest super groups first, so that an outer one takes the
    // combined values of the inner ones.
    std::vector<const ClusterClass*> supers;
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = ClusterGroupAt(id);
        if (g && g->isSuper && g->memberCount >= 0 && !g->subGroups.empty()) supers.push_back(g);
    }
    std::stable_sort(supers.begin(), supers.end(),
                     [](const ClusterClass* x, const ClusterClass* y) { return x->level > y->level; });
    for (const ClusterClass* g : supers) {
        double& v = a.value[size_t(g->id)];
        int& count = a.count[size_t(g->id)];
        for (const ClusterClass* sub : g->subGroups) {
            if (!sub || sub->id < 0 || sub->id >= n || a.count[size_t(sub->id)] == 0) continue;
            join(v, a.value[size_t(sub->id)]);
            count += a.count[size_t(sub->id)];
        }
    }
    for (int id = 0; id < n; ++id) {
        double& v = a.value[size_t(id)];
        const int count = a.count[size_t(id)];
        if (count == 0)
            v = 0;
        else if (mode == 1)
            v /= count;
    }
    return a;
}

void SetAxis(AxisRecord& axis, double minValue, double maxValue, const QString& name, const Vec3f& direction,
             const float rgba[4])
{
    axis.minValue = float(minValue);
    axis.maxValue = float(maxValue);
    axis.name = name;
    axis.direction = direction;
    std::copy(rgba, rgba + 4, axis.color);
}

// Where a group will stand: the end of its animation while it runs.
Vec3f Resting(const ClusterClass* g) { return g->animating ? g->animTo : g->position; }

}  // namespace

void ClusterPlot(const QString& xProperty, const QString& yProperty, int xMode, int yMode, bool fit)
{
    const int n = ClusterCountedGroups();
    if (g_objCount <= 0 || n <= 0 || !g_objGroup) return;
    UndoRecordingOff();

    // The places the plot replaces.  Laid out again while it is on (the
    // filters changed), it keeps those of the layout before it, adding the
    // groups made since: turning the plot off gives that layout back.
    const size_t kept =
        g_clusterPlotOn ? std::min({g_plotSavedPositions.size(), g_plotSavedHidden.size(), size_t(n)}) : 0;
    g_plotSavedPositions.resize(kept);
    g_plotSavedHidden.resize(kept);
    for (int id = int(kept); id < n; ++id) {
        const ClusterClass* g = ClusterGroupAt(id);
        g_plotSavedPositions.push_back(g ? Resting(g) : Vec3f());
        g_plotSavedHidden.push_back(g && g->hidden);
    }

    if (xProperty == ObjectFocusTimeName() || yProperty == ObjectFocusTimeName()) ObjectViewTimeToProp();
    const Aggregate x = AggregateAxis(Coordinates(xProperty), xMode, n);
    const Aggregate y = AggregateAxis(Coordinates(yProperty), yMode, n);

    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = ClusterGroupAt(id);
        if (!g || g->memberCount < 0) continue;
        g->plotX = float(x.value[size_t(id)]);
        g->plotY = float(y.value[size_t(id)]);
        minX = std::min(minX, x.value[size_t(id)]);
        maxX = std::max(maxX, x.value[size_t(id)]);
        minY = std::min(minY, y.value[size_t(id)]);
        maxY = std::max(maxY, y.value[size_t(id)]);
    }
    if (minX > maxX) minX = maxX = minY = maxY = 0;  // no live group
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    SetAxis(g_axes[0], minX, maxX, xProperty, Vec3f(1, 0, 0), red);
    SetAxis(g_axes[1], minY, maxY, yProperty, Vec3f(0, 1, 0), green);

    const double s = 2 * std::sqrt(double(g_objCount));
    int hidden = 0;
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = ClusterGroupAt(id);
        if (!g || g->memberCount < 0) continue;
        double px = x.value[size_t(id)], py = y.value[size_t(id)];
        if (maxX != minX) px *= s * g->cellWidth / (maxX - minX);
        if (maxY != minY) py *= s * g->cellHeight / (maxY - minY);
        if (x.count[size_t(id)] == 0 || y.count[size_t(id)] == 0) {
            g->SetHidden(true, true);
            ++hidden;
            px = minX;
            py = minY;
        }
        if (!g->parent) g->AnimateStart(g->position, Vec3f(float(px), float(py), g->depthOffset), true);
    }

    g_sceneBoundsValid = false;
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = ClusterGroupAt(id);
        if (!g || g->parent || g->memberCount < 0 || g->hidden) continue;
        const Vec3f p = Resting(g);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    if (x0 > x1) x0 = x1 = y0 = y1 = 0;  // every group hidden
    g_axes[0].length = x1 - x0;
    g_axes[0].origin = Vec3f(x0, y0 - 1.5f * g_cellHeight, 0);
    g_axes[1].length = y1 - y0;
    g_axes[1].origin = Vec3f(x0 - 1.5f * g_cellWidth, y0, 0);

    if (fit) g_camera.fitRequest = 1;
    g_clusterPlotOn = true;
    g_dOptions.plotXProperty = xProperty;
    g_dOptions.plotYProperty = yProperty;
    g_dOptions.plotXMode = xMode;
    g_dOptions.plotYMode = yMode;
    if (hidden > 0)
        MainInfoPopup(QString::number(hidden) + QCoreApplication::translate("ClusterPlotUIClass", "Group(s) hidden"), 2);
    UndoRecordingRestore();
}

void ClusterPlotRestore()
{
    const int saved = int(g_plotSavedPositions.size());
    if (g_clusterCount != saved || int(g_plotSavedHidden.size()) != saved) {
        printf("ClusterPlotRestore problem %d %d\n", g_clusterCount, saved);
        fflush(stdout);
        return;
    }
    UndoRecordingOff();
    // Outer groups first: a super group's move carries its sub-groups, which
    // then take their own places; the plot's flights stop where they are.
    std::vector<ClusterClass*> groups;
    for (int id = 0; id < saved; ++id)
        if (ClusterClass* g = ClusterGroupAt(id)) {
            g->AnimateCancel();
            groups.push_back(g);
        }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ClusterClass* a, const ClusterClass* b) { return a->level < b->level; });
    // Journalled, as the plot's own moves and hides were: a resumed session
    // shows the groups where the restore put them.
    for (ClusterClass* g : groups) g->Place(g_plotSavedPositions[size_t(g->id)], true, false);
    for (ClusterClass* g : groups) {
        const bool hide = g_plotSavedHidden[size_t(g->id)];
        if (g->hidden != hide) g->SetHidden(hide, true);
    }
    ClusterInvalidateBounds();
    CameraFitView(true, false);
    UndoRecordingRestore();
}

void ClusterPlotAxesScale(float factor)
{
    for (int i = 0; i < 2; ++i) {
        g_axes[i].length *= factor;
        g_axes[i].origin = g_axes[i].origin * factor;
    }
}
