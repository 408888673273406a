// The group plot's records, axis values, panel layout, ranges, animations and
// the queries of the layout code and the camera.
#include "GroupPlot/GroupPlot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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
#include "PropListClass/PropList.h"
#include "PropListClass/PropTypes.h"
#include "PropListClass/TypedSort.h"
#include "tomove/PortClass.h"

// Builds and animates each view's group plot, in which every eligible group gets a panel plotting
// its members' values of two properties. GroupPlotBuild turns the properties into object-to-value
// maps and stores the overall ranges here as x min, x max, y min, y max. LayoutPanels then makes
// one panel per group, placed beside it, that flies in from a random point over the scene. A
// panel's motion runs through steps 0..200 of g_easeTable in AnimationStep. Hiding flies panels
// behind the camera after saving their rest places for the unhide. The plot's cached box and the
// scene's box are invalidated whenever panel boxes change, and the free functions act on the
// current view's plot.
float g_plotGlobalRange[4] = {0, 0, 0, 0};
bool g_plotBlink = false;
uint32_t g_plotBlinkTick = 0;

namespace {

constexpr float kPi = 3.1415925f;  // the turns' own constant

GroupPlot* CurrentPlot() { return g_port ? g_port->groupPlot.get() : nullptr; }
// CurrentPlot returns a plot even when it is not shown, whereas PlotOn also requires the shown
// flag.
bool PlotOn() { return g_port && g_port->groupPlotShown && g_port->groupPlot; }

// A random direction of unit length; a zero draw (all three 0) gives z.
Vec3f RandomDirection()
{
    Vec3f v(RandomUnit(), RandomUnit(), RandomUnit());
    if (v.LengthSq() <= 0) return Vec3f(0, 0, 1);
    v.Normalize();
    return v;
}

// The animation's duration; false when it is no positive number (the
// preferences accept 0), which finishes an animation at once.
bool Duration(double& ms)
{
    ms = g_dOptions.animDuration;
    return std::isfinite(ms) && ms > 0;
}

// An animating group anchors its panel at its destination, so the panel is placed where the group
// will end up.
Vec3f AnchorOf(const ClusterClass& g) { return g.animating ? g.animTo : g.position; }

// The members of g with both values, in slot order.
void CollectMembers(const ClusterClass& g, const std::map<int, float>& xs, const std::map<int, float>& ys,
                    std::vector<int>& members, std::vector<float>& xValues, std::vector<float>& yValues)
{
    members.clear();
    xValues.clear();
    yValues.clear();
    // Bounded by both lastSlot and the slot array's size. Negative entries are empty slots, and
    // objects lacking either value are skipped.
    const int last = std::min(g.lastSlot, int(g.slotObject.size()) - 1);
    for (int s = 0; s <= last; ++s) {
        const int o = g.slotObject[size_t(s)];
        if (o < 0) continue;
        const auto x = xs.find(o);
        if (x == xs.end()) continue;
        const auto y = ys.find(o);
        if (y == ys.end()) continue;
        members.push_back(o);
        xValues.push_back(x->second);
        yValues.push_back(y->second);
    }
}

void MinMax(const std::vector<float>& values, float& low, float& high)
{
    // Empty input leaves low and high as they were, so the panel keeps its previous range.
    if (values.empty()) return;
    const auto range = std::minmax_element(values.begin(), values.end());
    low = *range.first;
    high = *range.second;
}

// The axis values of one property: object -> value, in object order.
void AxisValues(const QString& name, std::map<int, float>& out)
{
    out.clear();
    const int n = std::min(g_objCount, int(g_objAttribs.size()));
    // Static so the lambda can return a reference for objects without the property. Those objects
    // then fail the number test.
    static const QString kEmpty;
    auto text = [&name](int obj) -> const QString& {
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(name);
        return it == props.constEnd() ? kEmpty : it.value();
    };

    // Numbers held by more than half of the objects win the class vote
    // whatever the others are, and a number's axis value is the number
    // itself: no sort is needed for them.
    std::vector<float> numbers(size_t(std::max(n, 0)));
    std::vector<char> isNumber(numbers.size(), 0);
    int numberCount = 0;
    for (int obj = 0; obj < n; ++obj) {
        double v;
        if (PropTextToNumber(text(obj), v)) {
            numbers[size_t(obj)] = float(v);
            isNumber[size_t(obj)] = 1;
            ++numberCount;
        }
    }
    // With 10 objects, 6 numbers give 12 > 10, so the axis is numeric and the other 4 objects get
    // no value. With only 5 numbers, every object goes through the typed sort.
    if (2 * numberCount > n) {
        for (int obj = 0; obj < n; ++obj)
            if (isNumber[size_t(obj)]) out.emplace_hint(out.end(), obj, numbers[size_t(obj)]);
        return;
    }

    // The map is keyed by text. SortTypedValuesAxis returns the kind and fills order with the
    // values in parallel arrays.
    QMultiMap<QString, int> values;
    for (int obj = 0; obj < n; ++obj) values.insert(text(obj), obj);
    std::vector<int> order, rest;
    std::vector<double> sortedNumbers;
    std::vector<QDateTime> dates;
    std::vector<QString> texts;
    const int kind = SortTypedValuesAxis(values, order, rest, sortedNumbers, dates, texts);
    if (kind == PROP_ALPHANUM) {
        double at = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            // Text positions accumulate the edit distances between neighbours in sorted order.
            // "ab", "ac", "xyz" become 0, 1, 4, and equal texts share a position.
            if (k > 0) at += LevenshteinDistance(texts[k - 1], texts[k]);
            out[order[k]] = float(at);
        }
    } else if (kind == PROP_NUMERIC) {
        for (size_t k = 0; k < order.size(); ++k) out[order[k]] = float(sortedNumbers[k]);
    } else {
        for (size_t k = 0; k < order.size(); ++k) out[order[k]] = float(double(dates[k].toMSecsSinceEpoch()));
    }
}

void RangeOf(const std::map<int, float>& values, float& low, float& high)
{
    // An empty map gives the range 0..0.
    low = high = 0;
    if (values.empty()) return;
    low = FLT_MAX;
    high = -FLT_MAX;
    for (const auto& v : values) {
        low = std::min(low, v.second);
        high = std::max(high, v.second);
    }
}

// The plot's panel boxes changed: its cache and the scene's box are stale.
void BoundsChanged(GroupPlot& plot)
{
    plot.boundsValid = false;
    g_sceneBoundsValid = false;
}

}  // namespace

// ---------------------------------------------------------------- panel

const ClusterClass* GroupPlotPanel::Group() const
{
    // Null when the index now resolves to a different group than the one stored, so a stale panel
    // neither follows nor answers queries.
    const ClusterClass* g = ClusterGroupAt(groupIndex);
    return g && g == group ? g : nullptr;
}

void GroupPlotPanel::Init(int group, const std::vector<int>& objects, const std::vector<float>& xs,
                          const std::vector<float>& ys, const Vec3f& panelOffset, const Vec3f& panelSize,
                          const Vec3f& x, const Vec3f& y, const float rgba[4], const QString& xProperty,
                          const QString& yProperty)
{
    highlighted.clear();
    fade = 0;
    hidden = false;
    xName = xProperty;
    yName = yProperty;
    groupIndex = group;
    xValues = xs;
    yValues = ys;
    members = objects;
    // Cleared before UpdateRanges below, which does nothing while this is non-zero.
    overAxisHandle = 0;
    xAxis = x;
    yAxis = y;
    offset = panelOffset;
    size = panelSize;
    std::copy(rgba, rgba + 4, colour);
    // The margins are 5% of each side.
    marginX = 0.05f * size.x;
    marginY = 0.05f * size.y;
    UpdateRanges();
    Vec3f ux = xAxis, uy = yAxis;
    if (ux.LengthSq() > 0) ux.Normalize();
    if (uy.LengthSq() > 0) uy.Normalize();
    // The columns are the normalized axes and their cross product. The (1,0,0) and (0,1,0) axes
    // that AddPanel passes give the identity.
    const Vec3f uz = ux.Cross(uy);
    Mat4f m;
    const float columns[3][3] = {{ux.x, ux.y, ux.z}, {uy.x, uy.y, uy.z}, {uz.x, uz.y, uz.z}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m.m[4 * c + r] = columns[c][r];
    orientationMatrix = m;
    orientation.FromMatrix(m);
    autoRange = true;
    animating = false;
    alpha = 1;
    noValues = false;
}

void GroupPlotPanel::StartAnimation(const Vec3f& start, const Vec3f& target, const Quatf& startQ,
                                    const Quatf& targetQ, int fadeKind, bool withSpin)
{
    // Fade kinds: 0 fades in, 1 fades out and ends hidden, and -1 leaves visibility alone.
    fade = fadeKind;
    if (Vec3AlmostEqual(start, target) || g_dOptions.noAnim || g_dOptions.noGroupAnim) {
        // No animation: the panel is there at once, and a move still running
        // towards another point ends (an unhide right after a hide must not
        // let the panel fly on).  Only a fade changes the visibility, so a
        // plain follow (fade -1) never hides the panel for good; alpha ends
        // as an animation would have left it.
        animating = false;
        if (fade >= 0) hidden = fade == 1;
        alpha = fade == 1 ? 0 : 1;
        position = target;
        return;
    }
    alpha = 1;
    if (fade == 0) {
        alpha = 0;
        hidden = false;
    }
    if (Vec3AlmostEqual(position, target)) return;
    startTick = g_tickNow;
    startPosition = start;
    targetPosition = target;
    startOrientation = startQ;
    targetOrientation = targetQ;
    spin = withSpin;
    // The spin uses a random axis and RandomInt(0, 5) turns.
    spinAxis = RandomDirection();
    spins = RandomInt(0, 5);
    position = start;
    animating = true;
    step = 0;
    SetOrientation(startQ);
    double ms;
    // A zero or invalid duration finishes at once, jumping to the target.
    if (!Duration(ms)) FinishAnimation();
}

void GroupPlotPanel::StartAnimationAxes(const Vec3f& start, const Vec3f& target, const Vec3f& startX,
                                        const Vec3f& targetX, const Vec3f& startY, const Vec3f& targetY,
                                        int fadeKind, bool withSpin)
{
    startXAxis = startX;
    targetXAxis = targetX;
    startYAxis = startY;
    targetYAxis = targetY;
    Quatf from, to;
    from.FromAxes(startX, startY);
    to.FromAxes(targetX, targetY);
    StartAnimation(start, target, from, to, fadeKind, withSpin);
}

void GroupPlotPanel::AnimationStep()
{
    double ms;
    int s = 201;
    if (Duration(ms)) {
        // Multiplied first, as the groups' animations: exact at the ends.
        const double v = double(uint32_t(g_tickNow - startTick)) * 200.0 / ms;
        if (v < 201.0) s = int(v);
    }
    // Step 201 or more, or no usable duration, ends the animation.
    if (s > 200) {
        FinishAnimation();
        return;
    }
    step = s;
    const float px = g_easeTable[s].x, py = g_easeTable[s].y;
    // x follows the eased value px, while y and z follow py.
    position = Vec3f(startPosition.x + (targetPosition.x - startPosition.x) * px,
                     startPosition.y + (targetPosition.y - startPosition.y) * py,
                     startPosition.z + (targetPosition.z - startPosition.z) * py);
    if (fade == 0) alpha = float(s) / 200.0f;
    if (fade == 1) alpha = 1.0f - float(s) / 200.0f;
    if (spin) {
        // Half the spin angle in radians. With 2 turns at px 0.5 the panel has spun 360 degrees,
        // so a is pi.
        const float a = float(spins) * px * 360.0f * kPi / 180.0f * 0.5f;
        const Quatf q = Quatf::Slerp(startOrientation, targetOrientation, px);
        const float c = std::cos(a);
        const Vec3f sv = spinAxis * std::sin(a);
        // Combines the interpolated orientation q with the spin about spinAxis by half-angle a.
        const Quatf turned(q.w * c - q.x * sv.x - q.y * sv.y - q.z * sv.z,
                           q.w * sv.x + q.x * c - q.z * sv.y + q.y * sv.z,
                           q.z * sv.x + q.y * c + q.w * sv.y - q.x * sv.z,
                           q.z * c - q.y * sv.x + q.x * sv.y + q.w * sv.z);
        SetOrientation(turned);
    }
}

void GroupPlotPanel::FinishAnimation()
{
    // A follow (-1) leaves hidden and alpha as they are.
    if (fade >= 0) {
        hidden = fade != 0;
        alpha = fade == 1 ? 0 : 1;
    }
    // Only a running animation snaps to its target; otherwise the position is kept.
    if (animating) {
        position = targetPosition;
        SetOrientation(targetOrientation);
    }
    animating = false;
}

void GroupPlotPanel::SetOrientation(const Quatf& q)
{
    orientation = q;
    // Keeps the quaternion and the matrix in step.
    q.ToMatrix(orientationMatrix);
}

void GroupPlotPanel::FollowGroup()
{
    const ClusterClass* g = Group();
    if (!g) return;
    if (g->animating) {
        // The panel starts its move only on the group's first animation step, towards the group's
        // destination plus offset, with no spin and unchanged axes. Later steps leave that move
        // running. z comes from the group, not from the offset.
        if (!g->animFirstStep) return;
        const Vec3f target(g->animTo.x + offset.x, g->animTo.y + offset.y, g->animTo.z);
        StartAnimationAxes(position, target, xAxis, xAxis, yAxis, yAxis, -1, false);
        return;
    }
    position = Vec3f(g->position.x + offset.x, g->position.y + offset.y, g->position.z);
}

void GroupPlotPanel::UpdateRanges()
{
    // Ranges are left as they are while overAxisHandle is non-zero.
    if (overAxisHandle != 0) return;
    // With the global scale on, every panel shares the ranges of the last GroupPlotBuild.
    if (g_dOptions.graphGlobalScale) {
        xMin = g_plotGlobalRange[0];
        xMax = g_plotGlobalRange[1];
        yMin = g_plotGlobalRange[2];
        yMax = g_plotGlobalRange[3];
    } else {
        MinMax(xValues, xMin, xMax);
        MinMax(yValues, yMin, yMax);
    }
    UpdateScales();
}

void GroupPlotPanel::UpdateScales()
{
    xSpan = xMax - xMin;
    // A span under 1e-6, as when all x values are equal, becomes 1 to avoid dividing by zero. With
    // size.x 10 (margin 0.5) and a span of 4, scaleX is 9/4 = 2.25.
    if (xSpan < 1e-6f) xSpan = 1;
    ySpan = yMax - yMin;
    if (ySpan < 1e-6f) ySpan = 1;
    scaleX = (size.x - 2 * marginX) / xSpan;
    scaleY = (size.y - 2 * marginY) / ySpan;
}

void GroupPlotPanel::Resize(const Box3f& content)
{
    // Spans are kept; only the size, margins and scales follow the new box.
    size = Vec3f(content.maxX - content.minX, content.maxY - content.minY, content.maxZ - content.minZ);
    marginX = 0.05f * size.x;
    marginY = 0.05f * size.y;
    scaleX = (size.x - 2 * marginX) / xSpan;
    scaleY = (size.y - 2 * marginY) / ySpan;
}

// ---------------------------------------------------------------- record

GroupPlot::GroupPlot(PortClass* owner) : view(owner) { Reset(); }

GroupPlot::~GroupPlot() = default;

void GroupPlot::Reset()
{
    closing = false;
    draggedPanel = -1;
    hidden = false;
    panelCount = 0;
    groupToPanel.clear();
    savedOrientations.clear();
    savedPositions.clear();
    panels.clear();
    boundsValid = false;
    movedWhileHidden = false;
    bounds = Box3f::Empty();
}

void GroupPlot::LayoutPanels()
{
    Reset();
    std::vector<int> members;
    std::vector<float> xs, ys;
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = ClusterGroupAt(id);
        // Super groups, groups with fewer than 2 members, and groups where no member has both
        // values get no panel.
        if (!g || g->isSuper || g->memberCount < 2) continue;
        CollectMembers(*g, objectX, objectY, members, xs, ys);
        if (members.empty()) continue;
        const Box3f& c = g->contentBox;
        const Vec3f size(c.maxX - c.minX, c.maxY - c.minY, c.maxZ - c.minZ);
        const float w = size.x, h = size.y;
        Vec3f offset;
        // The offset from the group's anchor depends on the placement option. With w=4 and h=2: 0
        // gives (-8,-2), 1 gives (0,-2), 2 gives (-4,-4), and any other value gives (-4,-2).
        switch (g_dOptions.graphPlacement) {
        case 0: offset = Vec3f(-2 * w, -h, 0); break;
        case 1: offset = Vec3f(0, -h, 0); break;
        case 2: offset = Vec3f(-w, -2 * h, 0); break;
        default: offset = Vec3f(-w, -h, 0); break;
        }
        AddPanel(id, *g, members, xs, ys, AnchorOf(*g), offset, size);
    }
    g_sceneBoundsValid = false;
}

void GroupPlot::AddPanel(int group, const ClusterClass& g, const std::vector<int>& objects,
                         const std::vector<float>& xs, const std::vector<float>& ys, const Vec3f& anchor,
                         const Vec3f& panelOffset, const Vec3f& panelSize)
{
    GroupPlotPanel panel;
    // The group's colour is used with alpha 0.9.
    const float rgba[4] = {g.colour[0], g.colour[1], g.colour[2], 0.9f};
    panel.Init(group, objects, xs, ys, panelOffset, panelSize, Vec3f(1, 0, 0), Vec3f(0, 1, 0), rgba, xProperty,
               yProperty);
    panel.group = &g;
    // Maps the group id to the panel's index in panels; PanelOfGroup relies on it.
    groupToPanel[group] = int(panels.size());
    panels.push_back(panel);
    GroupPlotPanel& p = panels.back();

    // The fly-in starts somewhere over the scene; with no scene box (all
    // groups hidden, or never computed) the panel appears in place.
    const Vec3f target = anchor + panelOffset;
    Vec3f start = target;
    const Box3f& b = g_sceneBounds;
    if (!b.IsEmpty()) {
        const float e = g_camera.eye.z;
        const float x = RandomFloat(b.minX, b.maxX);
        const float y = RandomFloat(b.minY, b.maxY);
        // The start z is drawn between the camera's eye z and twice that.
        start = Vec3f(x, y, RandomFloat(2 * e, e));
    }
    const Vec3f sx(RandomUnit(), RandomUnit(), RandomUnit());
    const Vec3f sy(RandomUnit(), RandomUnit(), RandomUnit());
    p.startXAxis = sx;
    p.startYAxis = sy;
    p.targetXAxis = p.xAxis;
    p.targetYAxis = p.yAxis;
    Quatf from, to;
    from.FromAxes(sx, sy);
    to.FromAxes(p.xAxis, p.yAxis);
    if (!std::isfinite(from.w) || !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(from.z))
        from = to;  // a degenerate draw (parallel or zero axes)
    // The panel is at the start of its flight (the target when there is no
    // flight), so an animation whose target is the origin still fades in.
    p.position = start;
    // Fades in with a spin from the random start axes to the panel's own.
    p.StartAnimation(start, target, from, to, 0, true);
    panelCount = int(panels.size());
}

void GroupPlot::FlyAway(int i)
{
    if (!ValidPanel(i)) return;
    GroupPlotPanel& p = panels[size_t(i)];
    // A random rotation from three random components and a random half-angle, normalized to unit
    // length.
    const float a = RandomUnit(), b = RandomUnit(), c = RandomUnit();
    const float h = RandomFloat(0, 360) * kPi / 180.0f * 0.5f;
    Quatf q(std::cos(h), c * std::sin(h), b * std::sin(h), a * std::sin(h));
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length > 0) q = Quatf(q.w / length, q.x / length, q.y / length, q.z / length);

    // A point behind the camera, off the view axis by up to four scene
    // extents; without a scene box, on the axis.
    const Box3f& box = g_sceneBounds;
    const float ex = box.IsEmpty() ? 0 : 4 * (box.maxX - box.minX);
    const float ey = box.IsEmpty() ? 0 : 4 * (box.maxY - box.minY);
    const float t = RandomFloat(-ex, ex);
    const float r = RandomFloat(-ey, ey);
    const float d = g_camera.distance;
    const float o = RandomFloat(2 * d, d);
    const float* m = g_camera.modelview.m;
    // The random point is taken relative to the modelview's translation and turned through its 3x3
    // block, read as m[0..2], m[4..6] and m[8..10].
    const Vec3f v(t - m[12], r - m[13], o - m[14]);
    Vec3f target(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                 m[8] * v.x + m[9] * v.y + m[10] * v.z);
    // A non-finite target keeps the panel in place.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) target = p.position;
    p.StartAnimation(p.position, target, p.orientation, q, 1, true);
}

void GroupPlot::HidePanels()
{
    // Hiding twice does nothing, so the saved places are not overwritten.
    if (hidden) return;
    hidden = true;
    movedWhileHidden = false;
    panelCount = int(panels.size());
    savedPositions.clear();
    savedOrientations.clear();
    for (const GroupPlotPanel& p : panels) {
        // A moving panel saves its destination as its rest place.
        savedPositions.push_back(p.animating ? p.targetPosition : p.position);
        savedOrientations.push_back(p.animating ? p.targetOrientation : p.orientation);
    }
    for (int i = 0; i < int(panels.size()); ++i) FlyAway(i);
    BoundsChanged(*this);
}

void GroupPlot::UnhidePanels()
{
    if (!hidden) return;
    hidden = false;
    const size_t n = std::min({panels.size(), savedPositions.size(), savedOrientations.size()});
    // If groups moved while the panels were hidden, the rest places are recomputed from each
    // group's anchor plus the panel offset.
    if (movedWhileHidden)
        for (size_t i = 0; i < n; ++i) {
            const GroupPlotPanel& p = panels[i];
            if (const ClusterClass* g = p.Group()) {
                const Vec3f anchor = AnchorOf(*g);
                savedPositions[i] = Vec3f(anchor.x + p.offset.x, anchor.y + p.offset.y, anchor.z);
            }
        }
    for (size_t i = 0; i < n; ++i) {
        GroupPlotPanel& p = panels[i];
        // Every restored panel fades in with a spin back to its rest place and orientation.
        p.StartAnimation(p.position, savedPositions[i], p.orientation, savedOrientations[i], 0, true);
    }
    BoundsChanged(*this);
}

void GroupPlot::RefreshPanel(int i)
{
    if (!ValidPanel(i)) return;
    GroupPlotPanel& p = panels[size_t(i)];
    const ClusterClass* g = p.Group();
    if (!g) return;
    std::vector<int> members;
    std::vector<float> xs, ys;
    CollectMembers(*g, objectX, objectY, members, xs, ys);
    // With no values, the panel keeps its old members and ranges and is only flagged.
    p.noValues = members.empty();
    if (p.noValues) return;
    p.members.swap(members);
    p.xValues.swap(xs);
    p.yValues.swap(ys);
    // Ranges are recomputed only for panels with automatic ranges while the global scale is off.
    if (p.autoRange && !g_dOptions.graphGlobalScale) {
        MinMax(p.xValues, p.xMin, p.xMax);
        MinMax(p.yValues, p.yMin, p.yMax);
        p.UpdateScales();
    }
    p.highlighted.clear();
}

Box3f GroupPlot::Bounds()
{
    // The box stays cached until BoundsChanged or Reset clears the flag.
    if (boundsValid) return bounds;
    Box3f box = Box3f::Empty();
    for (const GroupPlotPanel& p : panels) BoxUnion(box, p.Box());
    bounds = box;
    boundsValid = true;
    return box;
}

GroupPlotPanel* GroupPlot::PanelOfGroup(int group)
{
    const auto it = groupToPanel.find(group);
    if (it == groupToPanel.end() || !ValidPanel(it->second)) return nullptr;
    GroupPlotPanel& p = panels[size_t(it->second)];
    // Null for an unmapped group, and also when the stored group pointer is stale.
    return p.Group() ? &p : nullptr;
}

// ---------------------------------------------------------------- commands

bool GroupPlotShow(const QString& x, const QString& y, int xMode, int yMode)
{
    GroupPlot* plot = CurrentPlot();
    if (!plot) return false;
    // A failed build, where a property is not a column, leaves the plot unchanged and returns
    // false.
    if (!GroupPlotBuild(x, y, plot->objectX, plot->objectY)) return false;
    plot->xProperty = x;
    plot->yProperty = y;
    // Lays out after the property names are stored, because AddPanel passes them to each panel.
    plot->LayoutPanels();
    g_port->groupPlotShown = true;
    g_port->groupPlotsHidden = false;
    g_dOptions.plotXProperty = x;
    g_dOptions.plotYProperty = y;
    g_dOptions.plotXMode = xMode;
    g_dOptions.plotYMode = yMode;
    g_plotBlink = false;
    g_needRedraw = true;
    return true;
}

void GroupPlotClose()
{
    if (!PlotOn()) return;
    GroupPlot& plot = *g_port->groupPlot;
    // Panels fly away but stay in the record, marked as closing.
    for (int i = 0; i < int(plot.panels.size()); ++i) plot.FlyAway(i);
    plot.closing = true;
    g_port->groupPlotsHidden = false;
    g_port->groupPlotShown = false;
    BoundsChanged(plot);
    g_needRedraw = true;
}

void GroupPlotHide()
{
    GroupPlot* plot = CurrentPlot();
    if (!plot) return;
    g_port->groupPlotsHidden = true;
    plot->HidePanels();
    g_needRedraw = true;
}

void GroupPlotUnhide()
{
    GroupPlot* plot = CurrentPlot();
    if (!plot) return;
    g_port->groupPlotsHidden = false;
    plot->UnhidePanels();
    g_needRedraw = true;
}

bool GroupPlotBuild(const QString& x, const QString& y, std::map<int, float>& xs, std::map<int, float>& ys)
{
    // Both properties must be columns of the property list.
    if (PropListColumnOf(x) < 0 || PropListColumnOf(y) < 0) return false;
    const QString focusTime = ObjectFocusTimeName();
    // The focus-time property is refreshed before its values are read.
    if (x == focusTime || y == focusTime) ObjectViewTimeToProp();
    std::map<int, float> xValues, yValues;
    AxisValues(x, xValues);
    AxisValues(y, yValues);
    // The overall ranges are replaced on every successful build.
    RangeOf(xValues, g_plotGlobalRange[0], g_plotGlobalRange[1]);
    RangeOf(yValues, g_plotGlobalRange[2], g_plotGlobalRange[3]);
    xs.swap(xValues);
    ys.swap(yValues);
    return true;
}

// ---------------------------------------------------------------- queries

Box3f GroupPlotBounds()
{
    GroupPlot* plot = CurrentPlot();
    // A hidden plot contributes no box to the scene.
    if (!plot || plot->hidden) return Box3f::Empty();
    return plot->Bounds();
}

Box3f GroupPlotPanelBox(int group)
{
    GroupPlot* plot = CurrentPlot();
    if (!plot || plot->hidden) return Box3f::Empty();
    const GroupPlotPanel* p = plot->PanelOfGroup(group);
    return p ? p->Box() : Box3f::Empty();
}

void GroupPlotFollowCluster(int group)
{
    GroupPlot* plot = CurrentPlot();
    if (!plot) return;
    GroupPlotPanel* p = plot->PanelOfGroup(group);
    if (!p) return;
    p->FollowGroup();
    BoundsChanged(*plot);
}

Vec3f GroupPlotPanelAnchor(int group)
{
    GroupPlot* plot = CurrentPlot();
    const GroupPlotPanel* p = plot ? plot->PanelOfGroup(group) : nullptr;
    if (!p) return Vec3f(0, 0, 0);
    // The panel's corner relative to the group's anchor. With placement 1, offset (0,-h) gives
    // (w,0).
    return Vec3f(p->size.x + p->offset.x, p->size.y + p->offset.y, p->offset.z);
}

void GroupPlotRestorePanels()
{
    GroupPlot* plot = CurrentPlot();
    if (!plot) return;
    for (GroupPlotPanel& p : plot->panels)
        if (p.animating) p.FinishAnimation();
    BoundsChanged(*plot);
}

void GroupPlotRelayout()
{
    if (!PlotOn()) return;
    GroupPlot& plot = *g_port->groupPlot;
    plot.LayoutPanels();
    if (g_port->groupPlotsHidden) {
        // A regrouping while the panels are hidden: the new ones wait hidden
        // at their places too, for the next unhide.
        for (GroupPlotPanel& p : plot.panels) p.FinishAnimation();
        // The first finish puts each new panel at its place so HidePanels saves it there. The
        // second finish ends the fly-away at once, leaving every panel hidden with alpha 0.
        plot.HidePanels();
        for (GroupPlotPanel& p : plot.panels) p.FinishAnimation();
    }
    g_needRedraw = true;
}

void GroupPlotUpdateRanges()
{
    if (!PlotOn()) return;
    // Redoes each panel's ranges and scales after a range option changed.
    for (GroupPlotPanel& p : g_port->groupPlot->panels) p.UpdateRanges();
    g_needRedraw = true;
}

void GroupPlotResetPanelRange(int panel)
{
    if (!PlotOn()) return;
    GroupPlot& plot = *g_port->groupPlot;
    if (!plot.ValidPanel(panel)) return;
    // An invalid panel index does nothing.
    plot.panels[size_t(panel)].UpdateRanges();
    g_needRedraw = true;
}
