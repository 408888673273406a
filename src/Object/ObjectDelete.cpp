#include "Object/ObjectDelete.h"

#include <QCoreApplication>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "SheetFrame/SpreadSheet.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/Particles.h"
#include "opengl/Picking.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"
#include "tomove/TempWindow.h"

using namespace objgroups;

std::vector<FloatLabel*> g_floatLabels;
int g_nbFloatLabels = 0;

FloatLabel::FloatLabel(const QString& text_, const Vec3f& start_, const Vec3f& end_, int frames_)
    : frame(0), frames(frames_), text(text_), start(start_), end(end_)
{
}

void ObjectAddFloatLabel(int obj, const QString& text)
{
    const ClusterClass* g = HoldingGroup(obj);
    const Vec3f start = g ? CellCorner(g, obj) + Vec3f(g_cellWidth / 2, g_cellHeight / 2, 0) : g_objPos[obj];
    const Vec3f end(g_camera.eye.x, g_camera.eye.y, g_camera.eye.z * 0.9f);
    g_floatLabels.push_back(new FloatLabel(text, start, end, 200));
    ++g_nbFloatLabels;
}

namespace {

ClusterClass* HomeGroupAt(int index)
{
    if (index < 0 || index >= g_homeClusterCount || size_t(index) >= g_homeClusters.size()) return nullptr;
    return g_homeClusters[size_t(index)];
}

// Deselected in all four sets at once.
void DeselectEverywhere(int obj)
{
    const int set = g_curSelSet;
    g_curSelSet = -1;
    ObjectDeselect(obj);
    g_curSelSet = set;
}

void DropEmitters(int obj)
{
    for (size_t k = g_particleEmitters.size(); k-- > 0;) {
        ParticleEmitter* e = g_particleEmitters[k];
        if (e && e->object != obj) continue;
        if (e) e->Clear();
        delete e;
        g_particleEmitters.erase(g_particleEmitters.begin() + long(k));
    }
    g_objAnimated[obj] = 0;
}

}  // namespace

void ObjectDelete(int obj)
{
    if (!ValidObject(obj)) {
        DEBUG_TRACE("ObjectDelete %d!\n", obj);
        return;
    }
    if (g_objDeleted[obj]) return;

    if (ObjSelect == obj) ObjSelect = -1;
    if (g_dragObject == obj) g_dragObject = -1;
    if (g_currentObject == obj) {
        g_currentObject = -1;
        g_curObjGroup = -1;
        focusbox = -1;
    }
    TmpWindowRemove(obj);

    // A deleted object is never selected, whether it has a group or not.
    if (g_objSelected[obj]) DeselectEverywhere(obj);
    ObjAtomSelectionClear(obj);

    const QString number = QString::number(obj);
    LogWrite(LOG_OBJ_DELETE, number, number);

    ClusterClass* home = HomeGroupAt(g_objHomeGroup[obj]);
    if (ClusterClass* g = HoldingGroup(obj)) {
        UndoPushObjDelete(obj, g->FullName(), g->SlotOfObject(obj), home ? home->FullName() : QString(),
                          home ? home->SlotOfObject(obj) : -1);
        if (g->RemoveObject(obj) == -2) g_clusterListDirty = true;
    }
    g_objGroup[obj] = -1;
    // A deleted object has no home group, whichever grouping is shown: the
    // saved copy of the base grouping lets it go as the shown groups do, and
    // a redo, which saves that copy again, leaves the same.
    if (g_objHomeGroup[obj] >= 0) {
        if (home && home->SlotOfObject(obj) >= 0 && home->RemoveObject(obj) == -2) g_homeGroupsChanged = true;
        g_objHomeGroup[obj] = -1;
    }

    DropEmitters(obj);
    SpreadSheetDelete(obj);
    g_objDeleted[obj] = 1;
    ++g_nbDeleted;
    MainSetWindowModified(true);  // a save leaves its record out
    g_needRedraw = true;
    g_camera.viewChanged = 1;
}

bool ObjectUndelete(int obj, int group, int slot, int homeGroup, int homeSlot)
{
    if (!ValidObject(obj)) {
        DEBUG_TRACE("ObjectUndelete mo %d!\n", obj);
        return false;
    }
    ClusterClass* g = GroupAt(group);
    if (!g) {
        DEBUG_TRACE("ObjectUndelete! cl %d\n", group);
        return false;
    }
    // A live object would end in two slots and the count would go wrong.
    if (!g_objDeleted[obj]) {
        DEBUG_TRACE("ObjectUndelete: %d is not deleted\n", obj);
        return false;
    }

    g_objDeleted[obj] = 0;
    g_objGroup[obj] = group;
    g_objHomeGroup[obj] = homeGroup;
    --g_nbDeleted;
    MainSetWindowModified(true);
    g->AddObjectAt(obj, slot);

    if (!g_baseGroupingShown && g_homeClusterCount > 0 && !g_homeClusters.empty()) {
        ClusterClass* home = HomeGroupAt(homeGroup);
        if (home && home->SlotOfObject(obj) >= 0 && home->RemoveObject(obj) == -2) g_homeGroupsChanged = true;
        if (!home) {
            homeGroup = 0;
            home = HomeGroupAt(0);
        }
        g_objHomeGroup[obj] = homeGroup;
        if (home) {
            // Its cell there; the path columns then follow the home group's
            // ancestors, not the shown group's.
            home->AddObjectAt(obj, homeSlot);
            SetHomeGroupValues(obj, home);
        }
        ObjGenListHomeColor(obj);
    } else if (g_baseGroupingShown) {
        // The saved copy takes it back where its deletion released it.
        ClusterClass* home = HomeGroupAt(homeGroup);
        if (home && home->SlotOfObject(obj) < 0) home->AddObjectAt(obj, homeSlot);
    }

    // Its row comes back in the sheet, as the deletion took it away.
    SpreadSheetRefreshRow(obj);
    LogWrite3(LOG_OBJ_UNDELETE, QString::number(obj), QString("%1 %2").arg(group).arg(homeGroup),
              QString::number(slot));
    g_needRedraw = true;
    g_camera.viewChanged = 1;
    return true;
}

void ObjectTag(int k)
{
    const int o = ObjSelect;
    if (k < 0 || k > 9 || !ValidObject(o) || g_tagProperty.isEmpty()) return;
    const QString& text = g_tagNames[k];

    if (g_tagProperty == g_groupByProperty) {
        // An unselected object moves alone, a selected one with the selection.
        const int group = ClusterFindByShortName(text, -1);
        if (group >= 0) ObjectSetClusterWithSpace(o, group, true, true, true);
        return;
    }

    const std::vector<int> objects = g_objSelected[o] ? g_selOrder : std::vector<int>{o};
    // The whole selection is one undo step.
    UndoMacroBegin(QCoreApplication::translate("", "tag"));
    for (int obj : objects) {
        if (!ValidObject(obj)) continue;
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(g_tagProperty);
        if (it != props.cend() && it.value() == text) continue;
        ObjectAddFloatLabel(obj, text);
        ObjGenListHomeColor(obj);
        ObjectSetAttrib(obj, g_tagProperty, text, true, true);
    }
    UndoMacroEnd();
}
