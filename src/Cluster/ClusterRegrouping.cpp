// Regrouping by structural similarity (the plug-in writes the labels, the
// groups are made here, lone objects gathered in one group) and by a
// substring of a property, over every object or inside one group.
#include <algorithm>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QVector>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Picking.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"

using namespace objgroups;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

QString SimilarityName() { return g_builtinColumns.value(0, QStringLiteral(" Similarity")); }
QString ScoreName() { return g_builtinColumns.value(1, QStringLiteral(" SimScore")); }

// The scene pauses and the views are hidden while it lives.
class ViewsHidden {
public:
    ViewsHidden()
    {
        g_popupOpen = 1;
        MainHideViews();
    }
    ~ViewsHidden()
    {
        g_popupOpen = 0;
        MainShowSceneView();
    }
    ViewsHidden(const ViewsHidden&) = delete;
    ViewsHidden& operator=(const ViewsHidden&) = delete;
};

bool Live(int obj) { return !g_objDeleted[obj] && !g_objHidden[obj]; }

// Objects with the lower corner of their cells.
using Corners = std::vector<std::pair<int, Vec3f>>;

// Each object flies from its recorded corner to its cell's corner now.
void FlyToNewCells(const Corners& corners)
{
    for (const auto& c : corners)
        if (const ClusterClass* g = HoldingGroup(c.first))
            ObjectAnimStart(c.first, c.second, NewCellCorner(g, c.first), true, true, false);
}

// The one object of a group of one, -1 otherwise.
int LoneMember(const ClusterClass* g)
{
    if (!g || g->isSuper || g->memberCount != 1) return -1;
    for (int obj : g->slotObject)
        if (obj >= 0) return obj;
    return -1;
}

// Moves the object alone into the group, even when it is selected (the
// move command carries the whole selection of a selected object).
void MoveAlone(int obj, int group)
{
    const int selected = g_objSelected[obj];
    g_objSelected[obj] = 0;
    ObjectSetClusterWithSpace(obj, group, false, false, true);
    g_objSelected[obj] = selected;
}

// The super group under the mouse when the mouse is over its inner group, -1 none.
int SuperUnderMouse()
{
    if (!g_rootInnerCluster) return -1;
    return g_rootInnerCluster->parent ? g_rootInnerCluster->parent->id : SclusterSelect;
}

// The group a split works on: i, or for i < 0 the super group under the
// mouse; -1 for none.
int SplitTarget(int i)
{
    if (i >= g_clusterCount) return -1;
    return i < 0 ? SuperUnderMouse() : i;
}

// The value cut as the text functions left (kind 1), mid (2) and right (3)
// do; null for any other kind.
QString Cut(const QString& value, int kind, int start, int length)
{
    // Characters are code points: a cut never leaves half of a surrogate pair.
    const QVector<uint> chars = value.toUcs4();
    const int n = chars.size();
    length = std::clamp(length, 0, n);
    switch (kind) {
    case 1: return QString::fromUcs4(chars.constData(), length);
    case 2:
        if (start >= n) return QString(QLatin1String(""));
        start = std::max(start, 0);
        return QString::fromUcs4(chars.constData() + start, std::min(length, n - start));
    case 3: return QString::fromUcs4(chars.constData() + n - length, length);
    default: return QString();
    }
}

QString SubstringName(const QString& property) { return Tr(" sub_") + property; }

// Writes the cut value of the property as " sub_" + property on each live
// object that has it, journalled so that a resumed session groups by it
// too; true when one was written.
bool WriteSubstrings(const std::vector<int>& objects, int kind, int start, int length, const QString& property)
{
    const QString name = SubstringName(property);
    bool any = false;
    for (int obj : objects) {
        if (!Live(obj) || size_t(obj) >= g_objAttribs.size()) continue;
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(property);
        if (it == props.cend()) continue;
        ObjectSetAttribforLoop(obj, name, Cut(it.value(), kind, start, length), true, true);
        any = true;
    }
    return any;
}

bool KnownKind(int kind) { return kind >= 1 && kind <= 3; }

}  // namespace

void ClusterGroupBySimilarity(float threshold)
{
    if (!g_fingerprintsReady) {
        MainInfoPopup(Tr("Fingerprints calculation not finished"), 2);
        return;
    }
    const ViewsHidden paused;
    const UndoToolRun run(Tr("similarity"));
    Pg_SimilarityGroups(threshold);
    PropListAdd(ScoreName(), false);
    PropListAdd(SimilarityName(), true);

    Corners corners;
    for (int obj = 0; obj < g_objCount; ++obj)
        if (Live(obj)) corners.emplace_back(obj, CellCorner(HoldingGroup(obj), obj));

    ObjectRecluster(SimilarityName(), 0);

    // Groups of one give their object to the group "-1".
    std::vector<int> lone;
    for (int id = 0; id < ClusterCountedGroups(); ++id) {
        const int obj = LoneMember(ClusterGroupAt(id));
        if (obj >= 0) lone.push_back(obj);
    }
    if (!lone.empty()) {
        const int id = ClusterNew(false, true, true);
        ClusterClass* singles = ClusterGroupAt(id);
        singles->SetName(QStringLiteral("-1"), true);
        singles->Place(Vec3f(-10, -10, 0), true, true);
        for (int obj : lone) MoveAlone(obj, id);
    }

    ClusterPacking(50);
    FlyToNewCells(corners);
    myTreeView::MouseEntered();
    g_camera.fitRequest = 1;
}

void ClusterSplitBySimilarity(int i, float threshold)
{
    const int target = SplitTarget(i);
    ClusterClass* group = ClusterGroupAt(target);
    if (!group || group->memberCount < 0) return;
    ClusterClass* cells = group->isSuper ? group->innerGroup : group;
    if (!cells || cells->memberCount <= 0) return;
    // Labels that are not written now would be stale ones.
    if (!g_fingerprintsReady) {
        MainInfoPopup(Tr("Fingerprints calculation not finished"), 2);
        return;
    }

    // A super group splits the objects placed in it directly (its inner group).
    Corners corners;
    for (int obj : std::vector<int>(cells->slotObject))
        if (obj >= 0) corners.emplace_back(obj, CellCorner(group, obj));

    const UndoToolRun run(Tr("similarity"));
    Pg_SubSimSearch(target, threshold);
    if (!g_fingerprintsReady) return;  // the file read short: no labels
    PropListAdd(ScoreName(), false);
    PropListAdd(SimilarityName(), true);

    // The flights below take every object from its old cell.
    const int s = ObjectSubRecluster(target, SimilarityName(), false);
    ClusterClass* split = s > 0 ? ClusterGroupAt(s) : nullptr;
    if (!split) return;

    std::vector<int> lone;
    for (ClusterClass* sub : std::vector<ClusterClass*>(split->subGroups)) {
        const int obj = LoneMember(sub);
        if (obj >= 0) lone.push_back(obj);
    }
    if (!lone.empty()) {
        const int id = ClusterNew(false, true, true);
        ClusterClass* singles = ClusterGroupAt(id);
        singles->SetName((split->shortName.isEmpty() ? g_noInfo : split->shortName) + QStringLiteral("_Singletons"),
                         true);
        for (int obj : lone) MoveAlone(obj, id);
        split->AddSubCluster(singles, true, true);
    }

    ClusterClass* top = split;
    while (top->parent) top = top->parent;
    top->Compact(true, false);
    FlyToNewCells(corners);
    BoxSelected = -1;
    ZoomOnCluster(s, true);
}

void ClusterGroupBySubstring(int kind, int start, int length, const QString& property)
{
    if (!KnownKind(kind) || property.isEmpty()) return;
    const UndoToolRun run(Tr("substring"));
    std::vector<int> all;
    for (int obj = 0; obj < g_objCount; ++obj) all.push_back(obj);
    WriteSubstrings(all, kind, start, length, property);
    const QString name = SubstringName(property);
    PropListAdd(name, true);
    ObjectRecluster(name, 7);
}

void ClusterSplitBySubstring(int i, int kind, int start, int length, const QString& property)
{
    if (!KnownKind(kind) || property.isEmpty()) return;
    const int target = SplitTarget(i);
    ClusterClass* group = ClusterGroupAt(target);
    if (!group || group->memberCount < 0) return;
    ClusterClass* cells = group->isSuper ? group->innerGroup : group;
    if (!cells || cells->memberCount <= 0) return;
    const UndoToolRun run(Tr("substring"));
    cells->Compact(false, false);
    std::vector<int> members;
    for (int obj : cells->slotObject)
        if (obj >= 0 && obj < g_objCount) members.push_back(obj);
    WriteSubstrings(members, kind, start, length, property);
    PropListAdd(SubstringName(property), true);
    ObjectSubRecluster(target, SubstringName(property), true);
}
