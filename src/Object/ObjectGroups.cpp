/*
 * Bounds-checked lookups of objects and their groups, cell corners used as animation end points,
 * and the writer of the per-object path columns that record a group's chain of ancestors.
 * SetHomeGroupValues feeds SetLevelFor, which follows parent links and rewrites only the columns
 * whose value changes.
 */
#include "Object/ObjectGroups.h"

#include <vector>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "opengl/Picking.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"

namespace objgroups {

// An index is valid only while the group array exists and the attribute table has a row for it.
bool ValidObject(int obj) { return obj >= 0 && obj < g_objCount && g_objGroup && size_t(obj) < g_objAttribs.size(); }

ClusterClass* GroupAt(int id) { return ClusterGroupAt(id); }

ClusterClass* HoldingGroup(int obj)
{
    if (!ValidObject(obj)) return nullptr;
    ClusterClass* g = GroupAt(g_objGroup[obj]);
    // The stored group id alone is not enough: that group must also report a slot for the object.
    return g && g->SlotOfObject(obj) >= 0 ? g : nullptr;
}

Vec3f CellCorner(const ClusterClass* group, int obj)
{
    if (!group) return Vec3f(0, 0, 0);
    const Box3f box = group->ObjectBox(obj);
    return box.IsEmpty() ? Vec3f(0, 0, 0) : Vec3f(box.minX, box.minY, box.minZ);
}

Vec3f NewCellCorner(const ClusterClass* group, int obj)
{
    if (!group) return Vec3f(0, 0, 0);
    const Slot* cell = group->SlotRect(obj);
    if (!cell) return Vec3f(0, 0, 0);
    const Vec3f base = group->animating ? group->Position() : group->ContentPosition();
    return base + Vec3f(cell->x0, cell->y0, cell->z0);
}

void ResetPickState()
{
    SclusterSelect = -1;
    ClusterSelect = -1;
    ClusterNameSelect = -1;
    ClusterHandleSelect = -1;
    ObjSelect = -1;
}

void ReapplySort()
{
    if (!g_sortProperty.isEmpty()) ObjectSortByProp(g_sortProperty, g_sortDescending != 0);
}

void SetLevelFor(int obj, int level, const QString& hashText, const ClusterClass* group)
{
    const QString prefix = QStringLiteral("SUPERCLUSTER_") + hashText + QLatin1Char('_');
    // Column numbers have two zero-padded digits, so column 3 for hash text "h" is
    // "SUPERCLUSTER_h_03".
    auto column = [&prefix](int n) { return prefix + QString("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (!ValidObject(obj)) {
        ObjectEraseAttrib(obj, column(1), false);  // its trace
        return;
    }
    // Column k names the ancestor at nesting level k - 1, the deepest one first.
    int n = level;
    const ClusterClass* a = nullptr;
    if (group) {
        // A super group leaves one column fewer for its ancestors; either way the walk starts at
        // the parent.
        if (group->isSuper) --n;
        a = group->parent;
    }
    std::vector<QString> names(size_t(std::max(n, 0)));
    int unnamed = 0;  // columns 1 .. unnamed stay empty: an ancestor is missing
    // Filled from the top column down: column n gets the parent, n - 1 the grandparent; e.g. n = 2
    // names column 02 after the parent and 01 after the grandparent.
    for (int k = n; k >= 1; --k) {
        if (!a) {
            DebugTrace(__FILE__, "ObjectSetLevel", __LINE__, "ObjectSetLevel!\n");
            unnamed = k;
            break;
        }
        names[size_t(k - 1)] = a->FullName();
        a = a->parent;
    }
    // A column that keeps its value is left alone, so that the undo of the
    // write restores what was there; the others are written or removed,
    // the old ones up to the first that is missing.
    const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
    // Past column n the loop keeps erasing until an erase removes nothing, so deeper columns left
    // from a longer path go too.
    for (int k = 1;; ++k) {
        const QString key = column(k);
        const auto it = props.constFind(key);
        if (k > unnamed && k <= n) {
            if (it == props.cend() || it.value() != names[size_t(k - 1)])
                ObjectSetAttrib(obj, key, names[size_t(k - 1)], false, true);
        } else if (ObjectEraseAttrib(obj, key, false) == 0 && k > n) {
            break;
        }
    }
}

void SetHomeGroupValues(int obj, const ClusterClass* home)
{
    // For a super home group the level is raised by one and SetLevelFor takes it back, so both
    // kinds end with n equal to home->level.
    SetLevelFor(obj, home->isSuper ? home->level + 1 : home->level, PropNameHash(home->groupingProperty), home);
    ObjectSetAttrib(obj, g_baseGroupProp, home->shortName, true, true);
}

QRegularExpression ContainsPattern(const QString& fragment)
{
    // Anchoring to the whole value with ".*" on both sides makes this a contains test: fragment
    // "ab" matches "xAby".
    return QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral(".*") + fragment + QStringLiteral(".*")),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

}  // namespace objgroups
