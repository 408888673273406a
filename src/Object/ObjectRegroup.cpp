#include "Object/ObjectRegroup.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupPlot/GroupPlot.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTypes.h"
#include "SheetFrame/SpreadSheet.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Picking.h"
#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "tomove/Journal.h"
#include "tomove/JournalReplay.h"

using namespace objgroups;

double g_groupBinSize = 0;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// The width the base grouping's groups were made with.
double s_homeBinWidth = 0;

// The widths the records of the journal of one generation give so far; a
// journal of another generation gives none yet.
struct JournalledWidths {
    int generation = -1;
    double width = 0;
    double home = 0;
};
JournalledWidths s_journalled;

ObjectBinWidths Journalled()
{
    if (s_journalled.generation != g_logGeneration) return ObjectBinWidths();
    return ObjectBinWidths{s_journalled.width, s_journalled.home};
}

void WriteBinWidths(double width, double home)
{
    if (g_logSuspended || !g_logFile.isOpen()) return;
    LogWrite(LOG_BINS, ObjectBinWidthText(width), ObjectBinWidthText(home));
    s_journalled = JournalledWidths{g_logGeneration, width, home};
}

// Home groups made with another width are no longer the base grouping's:
// the next regrouping by it makes it again from its values.
void ApplyBinWidths(double width, double home)
{
    if (home != s_homeBinWidth) ClusterDropHome();
    g_groupBinSize = width;
    s_homeBinWidth = home;
}

// The base grouping was made from its values with the width: so is it when
// the journal is read.
void NoteBaseMade(double width)
{
    s_homeBinWidth = width;
    if (s_journalled.generation == g_logGeneration) s_journalled.home = s_journalled.width;
}

// The properties the classifying commands write as group labels: a leader's
// index (similarity), a class number (both k-means), a map cell (SOM), an
// anchor's index (SALI).  They identify groups, so no bin width merges them.
bool IsLabelProperty(const QString& property)
{
    static const QStringList labels = {QStringLiteral(" Kmean"), QStringLiteral(" KmeanP"), QStringLiteral("SOM"),
                                       QStringLiteral("sali")};
    return property == g_builtinColumns.value(0, QStringLiteral(" Similarity")) || labels.contains(property);
}

// The names of a property's path columns, "SUPERCLUSTER_<hash>_01" upward,
// made once per regrouping.
class PathColumns {
public:
    explicit PathColumns(const QString& property)
        : m_prefix(QStringLiteral("SUPERCLUSTER_") + PropNameHash(property) + QLatin1Char('_'))
    {
    }
    const QString& At(int level)
    {
        while (int(m_names.size()) < level)
            m_names.push_back(m_prefix + QString("%1").arg(int(m_names.size()) + 1, 2, 10, QLatin1Char('0')));
        return m_names[size_t(level - 1)];
    }

private:
    QString m_prefix;
    std::vector<QString> m_names;
};

// A grouping key: the value alone, or, where the object's path columns make
// it one, the path of the super group it belongs in and the value.  A value
// is never split at the separator: stereo SMILES and file paths hold it.
struct GroupKey {
    QString path;
    QString value;
    bool hasPath = false;

    // The key's text, which orders the keys: the path, the separator and the
    // value, or the value.
    QString Text() const { return hasPath ? path + g_clusterNameSeparator + value : value; }
};

// The object's grouping key: "" without the property, its value without a
// path, else the deepest path column and the value.
GroupKey GroupingKey(int obj, const QString& property, PathColumns& columns)
{
    const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
    const auto value = props.constFind(property);
    if (value == props.cend()) return GroupKey();
    auto path = props.constFind(columns.At(1));
    if (path == props.cend()) return GroupKey{QString(), value.value(), false};
    for (int level = 2;; ++level) {
        const auto deeper = props.constFind(columns.At(level));
        if (deeper == props.cend()) break;
        path = deeper;
    }
    return GroupKey{path.value(), value.value(), true};
}

// Objects by key: the distinct keys in plain text order of their texts, the
// objects of one key in the order they were added.  A plain value and a path
// key of the same text stay two keys.
class KeyedObjects {
public:
    void Add(GroupKey&& key, int obj)
    {
        // Plain values are looked up as they are; path keys apart.
        if (key.hasPath)
            Add(m_pathIndex, key.path + QChar(0) + key.value, std::move(key), obj);
        else
            Add(m_valueIndex, key.value, std::move(key), obj);
    }
    bool IsEmpty() const { return m_keys.empty(); }
    // Indices of the keys in text order.
    std::vector<int> Order() const
    {
        std::vector<int> order(m_keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            const QString& ta = m_texts[size_t(a)];
            const QString& tb = m_texts[size_t(b)];
            return ta < tb || (ta == tb && !m_keys[size_t(a)].hasPath && m_keys[size_t(b)].hasPath);
        });
        return order;
    }
    const GroupKey& Key(int i) const { return m_keys[size_t(i)]; }
    const std::vector<int>& Objects(int i) const { return m_objects[size_t(i)]; }

private:
    void Add(QHash<QString, int>& index, const QString& identity, GroupKey&& key, int obj)
    {
        auto it = index.constFind(identity);
        if (it == index.cend()) {
            it = index.insert(identity, int(m_keys.size()));
            m_texts.push_back(key.Text());
            m_keys.push_back(std::move(key));
            m_objects.emplace_back();
        }
        m_objects[size_t(*it)].push_back(obj);
    }

    QHash<QString, int> m_valueIndex;
    QHash<QString, int> m_pathIndex;
    std::vector<GroupKey> m_keys;
    std::vector<QString> m_texts;
    std::vector<std::vector<int>> m_objects;
};

// One new regular group per key, in key order, ids from g_clusterCount on; a
// key with a path names a group inside that path.
void MakeGroups(const KeyedObjects& keyed, int handled)
{
    const int step = int(handled * 0.1 + 1);
    for (int k : keyed.Order()) {
        const std::vector<int>& objects = keyed.Objects(k);
        const int id = std::max(g_clusterCount, 0);
        for (int obj : objects) g_objGroup[obj] = id;
        if (g_baseGroupingShown) {
            g_clusterFirstObject.resize(size_t(id), -1);
            g_clusterFirstObject.push_back(objects.front());
        }
        // Records beyond the count belong to no grouping.
        for (size_t k = size_t(id); k < g_clusters->size(); ++k) delete (*g_clusters)[k];
        g_clusters->resize(size_t(id));
        auto* group = new ClusterClass(id, false);
        g_clusters->push_back(group);
        const GroupKey& key = keyed.Key(k);
        if (key.hasPath)
            group->SetNameUnder(key.path, key.value, false);
        else
            group->SetName(key.value, false);
        group->AddObjects(objects);
        g_clusterCount = id + 1;
        if (g_clusterCount % step == 0) MainStatusTextNow(Tr("New Group: ") + QString::number(g_clusterCount), 0);
    }
}

// Moves each absorbed group's objects, slot by slot, to the end of target
// with the grid grown once.
void Absorb(ClusterClass* target, const std::vector<ClusterClass*>& absorbed)
{
    std::vector<int> objects;
    for (ClusterClass* g : absorbed)
        for (int obj : g->slotObject)
            if (obj >= 0) objects.push_back(obj);
    if (objects.empty()) return;
    int last = target->lastSlot;
    while (last >= 0 && target->slotObject[size_t(last)] == -1) --last;
    const bool grow = last + int(objects.size()) > target->lastSlot;
    while (target->lastSlot < last + int(objects.size())) target->AppendSlot();
    for (ClusterClass* g : absorbed)
        for (int obj : std::vector<int>(g->slotObject))
            if (obj >= 0) g->RemoveObject(obj);
    for (int obj : objects) {
        g_objGroup[obj] = target->id;
        target->AddObject(obj, false, false, -1);
    }
    if (grow) target->Relayout(target->position);
}

// The restored home groups keep their hidden flags, and every object was
// shown for the grouping left: the members of a hidden one are hidden (and
// deselected) again, as hiding the group made them.
void HideMembersOfHiddenGroups()
{
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = GroupAt(id);
        if (!g || g->memberCount < 0 || !g->hidden) continue;
        ClusterClass* cells = g->isSuper ? g->innerGroup : g;
        if (!cells) continue;
        cells->DeselectMembers();
        cells->SetObjectsHidden(true);
    }
}

// Packs the groups of a regrouping.  While the group plot is on, a group's
// panel is part of its footprint: the new groups get theirs first, so that
// the packing leaves room for them (the end of the regrouping lays them out
// again where the groups end up).
void PackWithPanels()
{
    GroupPlotRelayout();
    ClusterPacking(50);
}

// The end of a change that made groups from a property's values.
void SettleNewGroups(const QString& property)
{
    ReapplySort();
    PropListInvalidateType(property);
    g_clusterListDirty = true;
    if (g_baseGroupingShown) ClusterSaveHome();
    myTreeView::MouseEntered();
    ResetPickState();
}

}  // namespace

// ---------------------------------------------------------------- regrouping

int ObjectRecluster(const QString& property, int mode)
{
    Pg_GroupingChanged(property);
    if (g_dOptions.splitterOn) MainSplitterClose();
    MainStatusText(Tr("Create Groups"), 0);

    ObjectBinWidthsJournal();
    LogWrite(LOG_RECLUSTER, property, property);
    if (!g_logSuspended) ClusterSaveLayout();
    if (g_clusterPlotOn) {
        MainClusterPlotOff();
        ClusterPlotRestore();
    }
    for (int obj = 0; obj < g_objCount && g_objHidden; ++obj) g_objHidden[obj] = 0;
    SpreadSheetRefreshRows();

    UndoStackActivate(property);
    UndoRecordingOff();

    // Leaving the base grouping saves it; choosing it again while it is shown
    // saves it too, so the restore below gives the groups as they are, not an
    // older copy whose cells no longer match the objects' groups.
    if (g_groupByProperty == g_baseGroupProp && (property != g_baseGroupProp || g_homeClusterCount > 0))
        ClusterSaveHome();
    g_groupByProperty = property;

    const bool focusTime = property == ObjectFocusTimeName();
    const double width = g_groupBinSize;
    std::vector<int> handled;
    std::vector<Vec3f> oldCorners;
    bool restored = false;
    if (property == g_baseGroupProp) {
        g_baseGroupingShown = 1;
        if (g_homeClusterCount > 0) {
            ClusterRestoreHome();
            HideMembersOfHiddenGroups();
            // A replay finds the moves this packing made in the journal:
            // packing again, with the resumed set's object count, could put
            // the groups it did not move elsewhere.
            if (!((mode & 2) && ClusterLoadLayout()) && !g_logReplaying) PackWithPanels();
            ClusterInvalidateBounds();
            restored = true;
        }
    } else {
        g_baseGroupingShown = 0;
    }

    if (!restored) {
        if (focusTime) g_groupBinSize = ObjectViewTimeToProp();

        const bool animate = (mode & 4) != 0;
        PathColumns columns(property);
        KeyedObjects keyed;
        handled.reserve(size_t(std::max(g_objCount, 0)));
        for (int obj = 0; obj < g_objCount; ++obj) {
            if (g_objDeleted[obj] || g_objHidden[obj] || size_t(obj) >= g_objAttribs.size()) continue;
            keyed.Add(GroupingKey(obj, property, columns), obj);
            // Old positions only feed the animation.
            if (animate) oldCorners.push_back(CellCorner(HoldingGroup(obj), obj));
            handled.push_back(obj);
        }

        ClusterDeleteAll();
        myTreeView::MouseEntered();
        if (g_baseGroupingShown) g_clusterFirstObject.clear();
        MakeGroups(keyed, int(handled.size()));

        ObjectMergeNumericGroups();
        if (g_baseGroupingShown) NoteBaseMade(width);
        ClusterRefreshTitlesAll();
        MainStatusText(Tr("Generating SuperGroups"), 0);
        ClusterMakeSupersFromData();
        MainStatusText(Tr("Organizing Groups"), 0);

        if (g_tagProperties.contains(property)) {
            QStringList names;
            for (int id = 0; id < ClusterCountedGroups(); ++id) {
                const ClusterClass* g = GroupAt(id);
                if (g && !g->isSuper) names << g->shortName;
            }
            QStringList& known = g_tagKnownValues[property];
            for (const QString& name : names)
                if (!known.contains(name)) known << name;
            for (const QString& value : g_tagAddedValues.value(property)) {
                if (names.contains(value)) continue;
                GroupAt(ClusterNew(false, false, false))->SetName(value, false);
                names << value;
            }
        }

        g_tickNow = PlatformTickCount();
        if (mode & 1) {
            if (!((mode & 2) && ClusterLoadLayout())) {
                for (int id = 0; id < ClusterCountedGroups(); ++id)
                    if (ClusterClass* g = GroupAt(id)) g->Compact(false, false);
                PackWithPanels();
            }
            ClusterRefreshTitles();
        }
        if (animate) {
            for (size_t k = 0; k < handled.size(); ++k) {
                const int obj = handled[k];
                const ClusterClass* g = HoldingGroup(obj);
                if (g) ObjectAnimStart(obj, oldCorners[k], NewCellCorner(g, obj), true, true, true);
            }
        }
    }

    ReapplySort();
    g_clusterListDirty = true;
    MainClusterByComboSelect(property);
    if (g_baseGroupingShown) {
        ClusterSaveHome();
        ObjGenListAll();
    }
    if (focusTime) g_groupBinSize = 0;
    GroupPlotRelayout();
    g_camera.fitRequest = 1;
    g_needRedraw = true;
    myTreeView::MouseEntered();
    ResetPickState();
    UndoRecordingRestore();
    return 1;
}

void ObjectReclusterCurrent()
{
    ClusterDropHome();
    ObjectRecluster(g_groupByProperty, 3);
}

void ObjectMergeNumericGroups()
{
    if (g_groupBinSize == 0 || !g_clusters || IsLabelProperty(g_groupByProperty)) return;
    const double bin = g_groupBinSize;
    const int n = ClusterCountedGroups();

    // Numeric regular groups per parent path, sorted by value: only groups
    // under the same path merge, or objects would leave their super groups.
    struct Entry {
        double value;
        int id;
    };
    QHash<QString, std::vector<Entry>> byParent;
    std::vector<double> value(size_t(n), 0);
    std::vector<bool> numeric(size_t(n), false);
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = GroupAt(id);
        if (!g || g->isSuper || g->memberCount <= 0) continue;
        // A name is a number as a property value is one.
        double v = 0;
        if (!PropTextToNumber(g->shortName, v)) continue;
        value[size_t(id)] = v;
        numeric[size_t(id)] = true;
        byParent[g->ParentFullName()].push_back(Entry{v, id});
    }
    // Per id: its list and its place there; the next entry not yet merged
    // is found by skipping through `next` (path halving).
    struct Place {
        std::vector<Entry>* list = nullptr;
        std::vector<int>* next = nullptr;
        int index = -1;
    };
    QHash<QString, std::vector<int>> nextOf;
    std::vector<Place> place(static_cast<size_t>(n));
    for (auto it = byParent.begin(); it != byParent.end(); ++it) {
        std::vector<Entry>& list = it.value();
        std::sort(list.begin(), list.end(),
                  [](const Entry& a, const Entry& b) { return a.value < b.value || (a.value == b.value && a.id < b.id); });
        std::vector<int>& next = nextOf[it.key()];
        next.resize(list.size() + 1);
        for (size_t i = 0; i <= list.size(); ++i) next[i] = int(i);
    }
    for (auto it = byParent.begin(); it != byParent.end(); ++it)
        for (size_t i = 0; i < it.value().size(); ++i)
            place[size_t(it.value()[i].id)] = Place{&it.value(), &nextOf[it.key()], int(i)};
    auto live = [](std::vector<int>& next, int i) {
        while (next[size_t(i)] != i) {
            next[size_t(i)] = next[size_t(next[size_t(i)])];
            i = next[size_t(i)];
        }
        return i;
    };

    std::vector<bool> merged(size_t(n), false);
    bool any = false;
    for (int k = 0; k < n; ++k) {
        if (!numeric[size_t(k)] || merged[size_t(k)]) continue;
        const double b = value[size_t(k)];
        std::vector<Entry>& list = *place[size_t(k)].list;
        std::vector<int>& next = *place[size_t(k)].next;
        const auto from = std::lower_bound(list.begin(), list.end(), b - bin,
                                           [](const Entry& e, double v) { return e.value < v; });
        std::vector<ClusterClass*> absorbed;
        for (int i = live(next, int(from - list.begin())); i < int(list.size()); i = live(next, i + 1)) {
            const Entry& e = list[size_t(i)];
            if (e.value > b + bin) break;
            if (e.id == k) continue;
            merged[size_t(e.id)] = true;
            next[size_t(i)] = i + 1;
            absorbed.push_back(GroupAt(e.id));
        }
        if (absorbed.empty()) continue;
        any = true;
        Absorb(GroupAt(k), absorbed);
    }
    if (!any) return;

    // The emptied groups go; the others are renumbered 0 .. n - 1.
    std::vector<int> newId(size_t(n), -1);
    std::vector<ClusterClass*> kept;
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = (*g_clusters)[size_t(id)];
        if (merged[size_t(id)] && (!g || g->memberCount < 0)) continue;
        newId[size_t(id)] = int(kept.size());
        kept.push_back(g);
    }
    for (int id = n - 1; id >= 0; --id)
        if (newId[size_t(id)] < 0) delete (*g_clusters)[size_t(id)];
    auto remap = [&newId, n](int id) { return id >= 0 && id < n ? newId[size_t(id)] : id; };
    for (ClusterClass* g : kept) {
        if (!g) continue;
        g->id = remap(g->id);
        g->parentId = remap(g->parentId);
        for (int& sub : g->subIds) sub = remap(sub);
        if (g->innerGroup) g->innerGroup->parentId = g->id;
    }
    *g_clusters = kept;
    g_clusterCount = int(kept.size());
    ClusterNameIndexInvalidate();
    for (int obj = 0; obj < g_objCount; ++obj) g_objGroup[obj] = remap(g_objGroup[obj]);
    // Every object keeps its value: a group shows a bin of values, named
    // after the first of them.
    if (g_baseGroupingShown) {
        if (g_objHomeGroup)
            for (int obj = 0; obj < g_objCount; ++obj) g_objHomeGroup[obj] = g_objGroup[obj];
        g_clusterFirstObject.assign(kept.size(), -1);
        for (size_t id = 0; id < kept.size(); ++id)
            if (kept[id]) g_clusterFirstObject[id] = kept[id]->ObjectInSlot(0);
    }
    g_clusterListDirty = true;
}

// ---------------------------------------------------------------- bin widths

void ObjectSetBinWidth(double width, const QString& property)
{
    const double home = !property.isEmpty() && property == g_baseGroupProp ? width : s_homeBinWidth;
    WriteBinWidths(width, home);
    ApplyBinWidths(width, home);
}

void ObjectBinWidthsReset()
{
    g_groupBinSize = 0;
    s_homeBinWidth = 0;
    MainSetBinText(0);
}

bool ObjectBinWidthsReplay(const QString& width, const QString& homeWidth)
{
    bool ok = false;
    bool homeOk = false;
    const double w = width.toDouble(&ok);
    const double home = homeWidth.toDouble(&homeOk);
    if (!ok || !homeOk || !std::isfinite(w) || !std::isfinite(home)) return false;
    ApplyBinWidths(w, home);
    s_journalled = JournalledWidths{g_logGeneration, w, home};
    MainSetBinText(w);
    return true;
}

void ObjectBinWidthsJournal()
{
    const ObjectBinWidths journalled = Journalled();
    if (journalled.width != g_groupBinSize || journalled.home != s_homeBinWidth)
        WriteBinWidths(g_groupBinSize, s_homeBinWidth);
}

ObjectBinWidths ObjectBinWidthsToRestate()
{
    const bool homeStands = g_baseGroupingShown || g_homeClusterCount > 0;
    return ObjectBinWidths{g_groupBinSize, homeStands ? s_homeBinWidth : g_groupBinSize};
}

QString ObjectBinWidthText(double width) { return QString::number(width, 'g', QLocale::FloatingPointShortest); }

bool ObjectValueInBinOf(const QString& value, const QString& groupName)
{
    if (value == groupName || IsLabelProperty(g_groupByProperty)) return false;
    // The base grouping's groups were made with their own width.
    const double bin = g_baseGroupingShown ? s_homeBinWidth : g_groupBinSize;
    double v = 0;
    double b = 0;
    if (bin == 0 || !PropTextToNumber(value, v) || !PropTextToNumber(groupName, b)) return false;
    return b - bin <= v && v <= b + bin;
}

// ---------------------------------------------------------------- sub-groups

int ObjectSubRecluster(int group, const QString& property, bool animate)
{
    if (group < 0) group = g_rootInnerCluster && g_rootInnerCluster->parent ? g_rootInnerCluster->parent->id : SclusterSelect;
    ClusterClass* owner = GroupAt(group);
    if (!owner || owner->memberCount < 0) return 0;
    ClusterClass* cells = owner->isSuper ? owner->innerGroup : owner;
    if (!cells || cells->memberCount <= 0) return 0;
    // A group none of whose objects defines the property is left as it is.
    bool defined = false;
    for (int obj : cells->slotObject)
        if (obj >= 0 && size_t(obj) < g_objAttribs.size() && g_objAttribs[size_t(obj)].contains(property)) defined = true;
    if (!defined) return 0;

    MainStatusText(Tr("Create SubGroups"), 0);
    UndoMacroBegin(Tr("subgroup "));
    // Recorded in the step: its undo gives every object its cell back.
    cells->Compact(false, false);

    const QString name = owner->shortName + QLatin1Char('_') + property.trimmed();
    if (property == ObjectFocusTimeName()) ObjectViewTimeToProp();
    std::map<QString, std::vector<int>> keyed;
    std::vector<std::pair<int, Vec3f>> olds;
    for (int obj : std::vector<int>(cells->slotObject)) {
        if (obj < 0 || size_t(obj) >= g_objAttribs.size()) continue;
        QString key;
        const auto it = g_objAttribs[size_t(obj)].constFind(property);
        if (it != g_objAttribs[size_t(obj)].cend()) {
            const QString value = it.value();
            ObjectSetAttribforLoop(obj, g_groupByProperty, value, true, true);
            key = value.isEmpty() ? QStringLiteral("-1") : value;
        }
        keyed[key].push_back(obj);
        olds.emplace_back(obj, CellCorner(owner, obj));
    }

    const Vec3f oldPosition = cells->position;
    ClusterClass* super = GroupAt(ClusterNew(true, false, true));
    super->SetName(name, true);
    // The objects placed in a super group itself split inside it.
    ClusterClass* parent = owner->isSuper ? owner : owner->parent;
    if (parent) parent->AddSubCluster(super, true, true);
    for (const auto& entry : keyed) {
        ClusterClass* sub = GroupAt(ClusterNew(false, false, true));
        sub->SetName(entry.first, true);
        super->AddSubCluster(sub, true, true);
        for (int obj : entry.second) ObjectSetClusterWithSpaceLoop(obj, sub->id, 0, true);
    }

    if (cells->memberCount > 0) {
        DEBUG_TRACE("ObjectSubRecluster nbelem!");
        UndoMacroEnd();
        return 0;
    }
    // A super group keeps itself, its inner group left empty.
    if (!owner->isSuper) ClusterDelete(owner->id);
    ClusterRefreshTitlesAll();
    g_tickNow = PlatformTickCount();
    super->Compact(true, false);
    super->Place(oldPosition, true, true);
    if (animate)
        for (const auto& o : olds)
            if (const ClusterClass* g = HoldingGroup(o.first))
                ObjectAnimStart(o.first, o.second, CellCorner(g, o.first), false, true, true);

    SettleNewGroups(property);
    UndoMacroEnd();
    return super->id;
}

void ObjectSubgroupAll()
{
    ClusterPropSelector selector(PropListNames(true), QStringList{g_groupByProperty}, QString(), g_mainWindow);
    if (ModalScript::Exec(&selector) != QDialog::Accepted) return;
    const QString property = selector.chosenName;
    if (property.isEmpty() || property == g_groupByProperty) return;

    const int n = ClusterCountedGroups();
    std::vector<int> targets;
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = GroupAt(id);
        if (!g || g->isSuper || g->memberCount <= 0) continue;
        for (int obj : g->slotObject)
            if (obj >= 0 && g_objSelected[obj]) {
                targets.push_back(id);
                break;
            }
    }
    if (targets.empty())
        for (int id = 0; id < n; ++id) targets.push_back(id);
    UndoMacroBegin(Tr(" subgroup all "));
    for (int id : targets) ObjectSubRecluster(id, property, true);
    UndoMacroEnd();
}

int ObjectRegroupOrphans(const QString& property, bool animate)
{
    std::vector<int> orphans;
    for (int obj = 0; obj < g_objCount && g_objGroup; ++obj) {
        if (g_objDeleted[obj] || g_objGroup[obj] >= 0) continue;
        ObjectSetHidden(obj, false);
        orphans.push_back(obj);
    }
    if (orphans.empty()) return -1;

    // A live regular group of that short name (deleted groups stay deleted).
    auto findLive = [](const QString& name) {
        for (int id = 0; id < ClusterCountedGroups(); ++id) {
            const ClusterClass* g = GroupAt(id);
            if (g && !g->isSuper && g->memberCount >= 0 && g->shortName == name) return id;
        }
        return -1;
    };
    const int unnamed = findLive(QString());
    KeyedObjects keyed;
    std::vector<int> entered;
    for (int obj : orphans) {
        if (size_t(obj) >= g_objAttribs.size()) continue;
        const auto it = g_objAttribs[size_t(obj)].constFind(property);
        const bool defined = it != g_objAttribs[size_t(obj)].cend();
        const int group = defined ? findLive(it.value()) : unnamed;
        if (group >= 0) {
            ObjecttoCluster(obj, group);
        } else {
            keyed.Add(GroupKey{QString(), defined ? it.value() : QString(), false}, obj);
            entered.push_back(obj);
        }
    }
    if (keyed.IsEmpty()) return -1;

    const int first = std::max(g_clusterCount, 0);
    MakeGroups(keyed, int(entered.size()));
    // New groups stand one cell left of the scene, as every new group does.
    for (int id = first; id < ClusterCountedGroups(); ++id) {
        ClusterClass* g = GroupAt(id);
        const Box3f scene = ClusterSceneBounds();
        g->Place(Vec3f(scene.IsEmpty() ? -g_cellWidth : scene.minX - g_cellWidth, 0, 0), false, false);
        ClusterInvalidateBounds();
    }
    g_tickNow = PlatformTickCount();
    if (animate)
        for (int obj : entered)
            ObjectAnimStart(obj, Vec3f(0, 0, 0), NewCellCorner(HoldingGroup(obj), obj), false, true, true);

    SettleNewGroups(property);
    return 1;
}

void ObjecttoCluster(int obj, int group)
{
    if (!ValidObject(obj)) {
        DebugTrace(__FILE__, "ObjecttoCluster", __LINE__, "ObjecttoCluster! mo");
        return;
    }
    ClusterClass* g = GroupAt(group);
    if (!g) {
        DebugTrace(__FILE__, "ObjecttoCluster", __LINE__, "ObjecttoCluster! cl");
        return;
    }
    // An object has one group: it leaves the one that holds it.
    if (ClusterClass* old = HoldingGroup(obj)) {
        if (old == g) return;
        if (old->RemoveObject(obj) == -2) g_clusterListDirty = true;
    }
    g_objGroup[obj] = group;
    if (g_baseGroupingShown && g_objHomeGroup) g_objHomeGroup[obj] = group;
    g->AddObject(obj, true, false, -1);
    ObjGenListHomeColor(obj);
    ObjectSetClusterAttrib(obj, group, true);
}

void ObjectSetClusterAttrib(int obj, int group, bool journal)
{
    if (!ValidObject(obj)) {
        DEBUG_TRACE("ObjectSetClusterAttrib!");
        return;
    }
    // Groups being built are named before they are counted.
    const ClusterClass* g =
        g_clusters && group >= 0 && size_t(group) < g_clusters->size() ? (*g_clusters)[size_t(group)] : nullptr;
    if (!g) {
        DEBUG_TRACE("ObjectSetClusterAttrib!");
        return;
    }
    ObjectSetAttribforLoop(obj, g_groupByProperty, g->shortName, false, true);
    if (journal) LogWrite(LOG_OBJ_MOVE, g->FullName(), QString::number(obj));
}

void ObjectSetLevel(int obj, int level, const QString& hashText)
{
    SetLevelFor(obj, level, hashText, ValidObject(obj) ? GroupAt(g_objGroup[obj]) : nullptr);
}
