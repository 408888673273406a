#include "Cluster/ClusterRegistry.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <queue>

#include <QCoreApplication>
#include <QHash>
#include <QMultiMap>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterNames.h"
#include "Cluster/ClusterPlacement.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "PropListClass/TypedSort.h"
#include "Undo/UndoHelpers.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Picking.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"
#include "tomove/JournalReplay.h"

namespace {
std::vector<ClusterClass*> s_firstViewGroups;
}  // namespace

std::vector<ClusterClass*>* g_clusters = &s_firstViewGroups;
int g_clusterCount = -1;
bool g_clusterListDirty = false;
QChar g_clusterNameSeparator('\\');
int g_baseGroupingShown = 0;
std::vector<ClusterClass*> g_homeClusters;
int g_homeClusterCount = -1;
std::vector<int> g_clusterFirstObject;
QString g_pendingGroupName;

int ClusterCountedGroups() { return g_clusters ? std::min(std::max(g_clusterCount, 0), int(g_clusters->size())) : 0; }

ClusterClass* ClusterGroupAt(int id)
{
    if (!g_clusters || id < 0 || id >= g_clusterCount || size_t(id) >= g_clusters->size()) return nullptr;
    return (*g_clusters)[size_t(id)];
}

namespace {

QByteArray TraceText(const QString& text) { return text.toUtf8(); }

// The group with that id, or null outside 0 .. g_clusterCount - 1.
bool KindMatches(const ClusterClass* g, int kind)
{
    if (kind == -1) return true;
    return kind == 0 ? !g->isSuper : g->isSuper;
}

// ---------------------------------------------------------------- short-name index
//
// Every group of *g_clusters is filed under its kind and short name, so a
// name check looks at the few groups that can clash instead of scanning the
// registry.  Entries are verified against the records when read, so a stale
// entry never counts; groups appended to the vector are filed on the next
// use, renamed ones by ClusterNameIndexRefile.  A short name few groups bear
// keeps a plain list, checked against each one's parent name: moving a tree
// then files nothing anew, whatever its parent names become.  A crowded one
// files its groups under the parent full name too (its interned id, so that
// a deep nesting's names are never built for it).

struct ShortKey {
    bool super = false;
    QString name;
    bool operator==(const ShortKey& o) const { return super == o.super && name == o.name; }
};

inline uint qHash(const ShortKey& k, uint seed = 0) { return (::qHash(k.name, seed) * 31u) ^ uint(k.super); }

struct NameKey {
    bool super = false;
    int parent = 0;
    QString name;
    bool operator==(const NameKey& o) const { return super == o.super && parent == o.parent && name == o.name; }
};

inline uint qHash(const NameKey& k, uint seed = 0)
{
    return (uint(k.parent) * 2654435761u) ^ (::qHash(k.name, seed) * 31u) ^ uint(k.super);
}

NameKey KeyOf(const ClusterClass* g) { return NameKey{g->isSuper, g->ParentNameNode(), g->shortName}; }

// Beyond this many ids a short name's groups are filed by parent name too.
const size_t kCrowded = 8;

struct ShortBucket {
    std::vector<int> ids;  // while not crowded
    bool crowded = false;
};

struct NameIndex {
    const std::vector<ClusterClass*>* groups = nullptr;  // the vector indexed
    size_t scanned = 0;                                   // its entries filed so far
    QHash<ShortKey, ShortBucket> shorts;
    QMultiHash<NameKey, int> ids;               // the ids of crowded short names
    std::vector<ShortKey> shortOf;              // per id, the short key it is filed under
    std::vector<NameKey> keyOf;                 // per id of a crowded short name, its key in ids
    std::vector<char> crowdedOf;                // per id, filed in ids
    std::vector<const ShortBucket*> bucketOf;   // per id filed but not in ids, its entry of shorts
    std::vector<const ClusterClass*> recordOf;  // per id, the record filed (compared, never read)
};

NameIndex s_names;

// ---------------------------------------------------------------- interned names
//
// A text is the path of its parts split at the separator; each id is one
// (parent id, part) pair.  Id 0 is the empty text.

struct NodeKey {
    int parent;
    QString part;
    bool operator==(const NodeKey& o) const { return parent == o.parent && part == o.part; }
};

inline uint qHash(const NodeKey& k, uint seed = 0) { return ::qHash(k.part, seed) ^ (uint(k.parent) * 2654435761u); }

QHash<NodeKey, int> s_nodes;
unsigned s_nodeGeneration = 1;

int NodeStep(int parent, const QString& part)
{
    // One hash lookup: a new entry is 0, which no id is.
    int& id = s_nodes[NodeKey{parent, part}];
    if (id == 0) id = s_nodes.size();
    return id;
}

// Names that are no longer anyone's pile up as groups are renamed and
// nested: start afresh (every cached id with it) when they far outnumber
// the groups.  Only here, before a name check or filing reads any id.
void NodesTrim()
{
    const size_t groups = g_clusters ? g_clusters->size() : 0;
    if (size_t(s_nodes.size()) <= 8 * groups + 4096) return;
    s_nodes.clear();
    ++s_nodeGeneration;
    s_names = NameIndex();
}

// The live record filed at id, or null.
const ClusterClass* FiledRecord(size_t i)
{
    const ClusterClass* g = s_names.recordOf[i];
    return g && i < g_clusters->size() && (*g_clusters)[i] == g ? g : nullptr;
}

void IndexFileFull(int id, const ClusterClass* g)
{
    const size_t i = size_t(id);
    NameKey key = KeyOf(g);
    if (s_names.crowdedOf[i]) {
        if (s_names.keyOf[i] == key) return;
        s_names.ids.remove(s_names.keyOf[i], id);
    }
    s_names.ids.insert(key, id);
    s_names.keyOf[i] = std::move(key);
    s_names.crowdedOf[i] = 1;
}

void IndexFile(int id, const ClusterClass* g)
{
    const size_t i = size_t(id);
    if (i >= s_names.recordOf.size()) {
        s_names.recordOf.resize(i + 1, nullptr);
        s_names.shortOf.resize(i + 1);
        s_names.keyOf.resize(i + 1);
        s_names.crowdedOf.resize(i + 1, 0);
        s_names.bucketOf.resize(i + 1, nullptr);
    }
    const bool filed = s_names.recordOf[i] != nullptr;
    if (filed && s_names.recordOf[i] == g && s_names.shortOf[i].super == g->isSuper &&
        s_names.shortOf[i].name == g->shortName) {
        if (s_names.crowdedOf[i]) IndexFileFull(id, g);
        return;
    }
    if (filed) {
        // Out of the old short name's list or crowd.
        if (s_names.crowdedOf[i]) {
            s_names.ids.remove(s_names.keyOf[i], id);
            s_names.keyOf[i] = NameKey();
            s_names.crowdedOf[i] = 0;
        } else {
            auto old = s_names.shorts.find(s_names.shortOf[i]);
            if (old != s_names.shorts.end()) {
                std::vector<int>& list = old->ids;
                auto at = std::find(list.begin(), list.end(), id);
                if (at != list.end()) {
                    *at = list.back();
                    list.pop_back();
                }
                if (list.empty() && !old->crowded) s_names.shorts.erase(old);
            }
        }
    }
    ShortKey key{g->isSuper, g->shortName};
    s_names.recordOf[i] = g;
    ShortBucket& bucket = s_names.shorts[key];
    s_names.shortOf[i] = std::move(key);
    // A hash's values stay where they are until erased, and an entry is only
    // erased once no id is filed in it.
    s_names.bucketOf[i] = &bucket;
    if (bucket.crowded) {
        IndexFileFull(id, g);
        return;
    }
    bucket.ids.push_back(id);
    if (bucket.ids.size() <= kCrowded) return;
    // Crowded: its live groups go by parent name from now on.
    std::vector<int> list;
    list.swap(bucket.ids);
    bucket.crowded = true;
    for (int other : list)
        if (const ClusterClass* r = FiledRecord(size_t(other))) IndexFileFull(other, r);
}

void IndexSync()
{
    NodesTrim();
    if (s_names.groups != g_clusters || (g_clusters && g_clusters->size() < s_names.scanned)) {
        s_names = NameIndex();
        s_names.groups = g_clusters;
    }
    if (!g_clusters) return;
    for (; s_names.scanned < g_clusters->size(); ++s_names.scanned)
        if (const ClusterClass* g = (*g_clusters)[s_names.scanned]) IndexFile(int(s_names.scanned), g);
}

// ---------------------------------------------------------------- helpers

void RebuildTree() { myTreeView::MouseEntered(); }

void DestroyAll(std::vector<ClusterClass*>& groups)
{
    for (ClusterClass*& g : groups) {
        delete g;
        g = nullptr;
    }
    groups.clear();
}

void FillObjectArray(int* array, int value)
{
    if (!array) return;
    for (int obj = 0; obj < g_objCount; ++obj) array[obj] = value;
}

void CopyObjectArray(int* to, const int* from)
{
    if (!to || !from) return;
    std::copy(from, from + g_objCount, to);
}

std::vector<ClusterClass*> CopyGroups(const std::vector<ClusterClass*>& from)
{
    std::vector<ClusterClass*> to;
    to.reserve(from.size());
    for (const ClusterClass* g : from) to.push_back(g ? new ClusterClass(*g) : nullptr);
    ClusterRelinkCopies(to);
    return to;
}

// The members in slot order (the inner group's for a super group).
std::vector<int> Members(const ClusterClass* g)
{
    if (g->isSuper) return g->innerGroup ? Members(g->innerGroup) : std::vector<int>();
    std::vector<int> out;
    for (int object : g->slotObject)
        if (object >= 0) out.push_back(object);
    return out;
}

// Puts replacement at the place of old in the registry and in old's parent,
// and destroys old.
void ReplaceGroup(ClusterClass* old, ClusterClass* replacement)
{
    if (ClusterClass* p = old->parent) {
        for (size_t k = 0; k < p->subGroups.size(); ++k) {
            if (p->subGroups[k] != old) continue;
            p->subGroups[k] = replacement;
            p->subIds[k] = replacement->id;
        }
        replacement->parentId = p->id;
        replacement->parent = p;
        ClusterClass::SetLevel(replacement, p->level + 1, false);
    }
    (*g_clusters)[size_t(old->id)] = replacement;
    delete old;
    ClusterNameIndexRefile(replacement);
}

// The "group move" step of a merge.  A group dropped on its target ends its
// drag first (steps of its own, the last maybe an animation to where it
// settles), and a merge without a drag (replayed, or from a command) steps
// from where the group stands: never from the no-position triple.
void PushMoveBeforeMerge(ClusterClass* g)
{
    ClusterDragEnd(g);
    const Vec3f resting = g->animating ? g->animTo : g->position;
    UndoPushClusterMove(QString(), g, g->dragStartPos == kNoPosition ? resting : g->dragStartPos, resting);
    g->dragStartPos = kNoPosition;
}

void ObjectNestFromDataImpl(int object, bool* nested)
{
    if (object < 0 || object >= g_objCount || size_t(object) >= g_objAttribs.size() || !g_objGroup) {
        DEBUG_TRACE("ObjectNestFromData! %d\n", object);
        return;
    }
    int group = g_objGroup[object];
    const ClusterClass* g = ClusterGroupAt(group);
    if (!g || g->parentId >= 0) return;
    const QString prefix = QStringLiteral("SUPERCLUSTER_") + PropNameHash(g_groupByProperty) + QLatin1Char('_');
    QStringList paths;
    const QMap<QString, QString>& props = g_objAttribs[size_t(object)];
    for (auto it = props.lowerBound(prefix); it != props.cend() && it.key().startsWith(prefix); ++it)
        paths << it.value();
    for (int k = paths.size() - 1; k >= 0 && group >= 0; --k) {
        group = AddSclusterFromData(paths[k], group);
        if (nested) *nested = true;
    }
}

}  // namespace

// ---------------------------------------------------------------- names

QString ClusterUniqueNameFor(const ClusterClass* group, const QString& name)
{
    if (!group) return name;
    return ClusterUniqueNameFor(group, name, [group](const QString&) { return group->ParentNameNode(); });
}

QString ClusterUniqueNameFor(const ClusterClass* group, const QString& name,
                             const std::function<int(const QString&)>& parentOf)
{
    if (!group || group->id < 0 || !g_clusters) return name;
    IndexSync();
    auto taken = [group, &parentOf](const QString& candidate) {
        // The group's own entry when it is filed under that name (a walk
        // checks every group under the name it has): no hashing.
        const size_t i = size_t(group->id);
        const ShortBucket* bucket = nullptr;
        if (i < s_names.recordOf.size() && s_names.recordOf[i] && !s_names.crowdedOf[i] &&
            s_names.shortOf[i].super == group->isSuper && s_names.shortOf[i].name == candidate) {
            bucket = s_names.bucketOf[i];
        } else {
            auto found = s_names.shorts.constFind(ShortKey{group->isSuper, candidate});
            if (found == s_names.shorts.constEnd()) return false;
            bucket = &*found;
        }
        // The parent name is only worked out when another group may clash.
        int parent = -1;
        auto clashes = [&](int id) {
            if (id == group->id) return false;
            const ClusterClass* other = ClusterGroupAt(id);
            if (!other || other->isSuper != group->isSuper || other->shortName != candidate) return false;
            if (parent < 0) parent = parentOf(candidate);
            return other->ParentNameNode() == parent;
        };
        if (!bucket->crowded) return std::any_of(bucket->ids.begin(), bucket->ids.end(), clashes);
        parent = parentOf(candidate);
        const NameKey key{group->isSuper, parent, candidate};
        for (auto it = s_names.ids.constFind(key); it != s_names.ids.constEnd() && it.key() == key; ++it)
            if (clashes(it.value())) return true;
        return false;
    };
    if (!taken(name)) return name;
    for (int n = 1;; ++n) {
        const QString candidate = name + QLatin1Char('_') + QString::number(n);
        if (!taken(candidate)) return candidate;
    }
}

void ClusterNameIndexRefile(const ClusterClass* group)
{
    if (!group || group->id < 0 || !g_clusters) return;
    IndexSync();
    if (size_t(group->id) < g_clusters->size() && (*g_clusters)[size_t(group->id)] == group)
        IndexFile(group->id, group);
}

bool ClusterNameAlone(const ClusterClass* group)
{
    if (!group || group->id < 0 || !g_clusters) return false;
    IndexSync();
    const size_t i = size_t(group->id);
    if (i >= g_clusters->size() || (*g_clusters)[i] != group || i >= s_names.recordOf.size() ||
        s_names.recordOf[i] != group || s_names.crowdedOf[i] || s_names.shortOf[i].super != group->isSuper ||
        s_names.shortOf[i].name != group->shortName)
        return false;
    const std::vector<int>& ids = s_names.bucketOf[i]->ids;
    return ids.size() == 1 && ids[0] == group->id;
}

void ClusterNameIndexInvalidate() { s_names = NameIndex(); }

int ClusterNameNodeOfText(const QString& text)
{
    if (text.isEmpty()) return 0;
    int node = 0;
    for (const QString& part : text.split(g_clusterNameSeparator)) node = NodeStep(node, part);
    return node;
}

int ClusterNameNodeUnder(int parentNode, const QString& shortName)
{
    // An empty parent text: the full text starts with the separator.
    int node = parentNode == 0 ? NodeStep(0, QString()) : parentNode;
    if (!shortName.contains(g_clusterNameSeparator)) return NodeStep(node, shortName);
    for (const QString& part : shortName.split(g_clusterNameSeparator)) node = NodeStep(node, part);
    return node;
}

unsigned ClusterNameNodeGeneration() { return s_nodeGeneration; }

QString ClusterUniqueName(const QString& name, int id)
{
    if (!g_clusters || id < 0 || size_t(id) >= g_clusters->size() || !(*g_clusters)[size_t(id)]) return name;
    return ClusterUniqueNameFor((*g_clusters)[size_t(id)], name);
}

// ---------------------------------------------------------------- creation

int ClusterNew(bool super, bool markListDirty, bool journal)
{
    UndoMacroBegin(QCoreApplication::translate("", "new group"));
    const int id = std::max(g_clusterCount, 0);
    if (g_clusters->size() > size_t(id)) {
        // Records beyond the count belong to no grouping.
        DEBUG_TRACE("ClusterNew: %d records beyond the count %d\n", int(g_clusters->size()) - id, id);
        for (size_t k = size_t(id); k < g_clusters->size(); ++k) delete (*g_clusters)[k];
        g_clusters->resize(size_t(id));
    }
    auto* group = new ClusterClass(id, super);
    g_clusters->push_back(group);
    group->SetName(QString(super ? "Sgroup_%1" : "Group_%1").arg(id), false);
    if (g_baseGroupingShown) {
        g_homeClusters.push_back(new ClusterClass(*group));
        if (g_clusterFirstObject.size() <= size_t(id)) g_clusterFirstObject.resize(size_t(id) + 1, -1);
        g_clusterFirstObject[size_t(id)] = -1;
        g_homeClusterCount = std::max(g_homeClusterCount, 0) + 1;
    }
    if (journal) LogWrite(LOG_CLUSTER_CREATE, super ? QStringLiteral("SUPER") : QStringLiteral("REGULAR"), group->FullName());
    UndoPushClusterCreate(group, super);
    // One cell left of the scene; at the origin's left in an empty scene.
    const Box3f scene = ClusterSceneBounds();
    const float x = scene.IsEmpty() ? -g_cellWidth : scene.minX - g_cellWidth;
    group->Place(Vec3f(x, 0, 0), journal, true);
    g_clusterCount = id + 1;
    // Placing it let the box go; the box before holds every other group.
    ClusterSceneBoundsGrow(scene, group);
    if (markListDirty) g_clusterListDirty = true;
    RebuildTree();
    UndoMacroEnd();
    return id;
}

bool ClusterNameRefused(const QString& name)
{
    if (!name.contains(g_clusterNameSeparator)) return false;
    MainMessage(QCoreApplication::translate("", "A group name cannot contain \"%1\": it separates the levels of "
                                                "nested groups.\nPlease choose another name.")
                    .arg(g_clusterNameSeparator));
    return true;
}

void ClusterNewFromSelection()
{
    if (ClusterNameRefused(g_pendingGroupName)) return;
    const int id = ClusterNew(false, true, true);
    ClusterClass* group = ClusterGroupAt(id);
    if (!g_pendingGroupName.isEmpty()) group->SetName(g_pendingGroupName, true);
    for (int obj = 0; obj < g_objCount && g_objSelected; ++obj) {
        if (!g_objSelected[obj]) continue;
        ObjectSetClusterWithSpace(obj, id, true, false, true);
        break;
    }
    PropListAdd(g_groupByProperty, true);
    PropListInvalidateType(g_groupByProperty);
    if (group->changed) DoMakeRoom(id, 2, 10);
    g_clusterListDirty = true;
}

// ---------------------------------------------------------------- flagged groups
//
// Every group with a frame flag raised is filed here (new groups and copies
// start with flags raised), so the frame's passes visit the filed groups
// that are current instead of every group.  A filed group that is not current
// when the frame clears the flags (another view's, a home copy, an inner
// group, one beyond the count) leaves the list with its flags as they are;
// such a group becomes current only with another registry vector, storage or
// count, and then one pass over the registry files its flagged groups again.
// While the storage stays and no group is destroyed, that pass starts at the
// lowest id that can hold such a group (the count it last saw, or the lowest
// id left flagged beyond the count): a journal that makes n groups one by one
// would otherwise pass over all of them n times.

namespace {

std::vector<ClusterClass*> s_flagged;
// The registry the list was last completed for.
const std::vector<ClusterClass*>* s_completedFor = nullptr;
ClusterClass* const* s_completedData = nullptr;
int s_completedCount = -1;
// The lowest id of the storage left flagged beyond the count, INT_MAX none.
int s_parkedFrom = INT_MAX;
// A group was destroyed: ids may now name other groups, the next pass is whole.
bool s_groupGone = false;

void File(ClusterClass* g)
{
    if (g->flaggedIndex >= 0) return;
    g->flaggedIndex = int(s_flagged.size());
    s_flagged.push_back(g);
}

void Unfile(size_t k)
{
    s_flagged[k]->flaggedIndex = -1;
    if (k + 1 < s_flagged.size()) {
        s_flagged[k] = s_flagged.back();
        s_flagged[k]->flaggedIndex = int(k);
    }
    s_flagged.pop_back();
}

// The group's id when it is one of the current groups, else -1.
int CurrentId(const ClusterClass* g)
{
    const int id = g->id;
    return id >= 0 && id < ClusterCountedGroups() && (*g_clusters)[size_t(id)] == g ? id : -1;
}

void CompleteFlagged()
{
    const int n = ClusterCountedGroups();
    ClusterClass* const* data = g_clusters ? g_clusters->data() : nullptr;
    const bool same = g_clusters == s_completedFor && data == s_completedData && !s_groupGone;
    const int from = same ? std::min(s_completedCount, s_parkedFrom) : 0;
    for (int id = from; id < n; ++id) {
        ClusterClass* g = (*g_clusters)[size_t(id)];
        if (g && g->FrameFlagged()) File(g);
    }
    // Those left beyond n stay so; n is where a later pass looks for them.
    if (!same || s_parkedFrom < n) s_parkedFrom = same ? n : INT_MAX;
    s_completedFor = g_clusters;
    s_completedData = data;
    s_completedCount = n;
    s_groupGone = false;
}

}  // namespace

void ClusterFlagRaised(ClusterClass* group)
{
    File(group);
    ClusterClass* owner = group->parent;
    if (group->id < 0 && owner && owner->innerGroup == group) File(owner);
}

void ClusterFlagsForget(ClusterClass* group)
{
    // One of the registry's own: ids may now name other groups.
    if (g_clusters && group->id >= 0 && size_t(group->id) < g_clusters->size() &&
        (*g_clusters)[size_t(group->id)] == group)
        s_groupGone = true;
    if (group->flaggedIndex >= 0) Unfile(size_t(group->flaggedIndex));
}

std::vector<int> ClusterFlaggedIds(bool (*keep)(const ClusterClass*))
{
    CompleteFlagged();
    std::vector<int> ids;
    for (const ClusterClass* g : s_flagged) {
        if (keep && !keep(g)) continue;
        const int id = CurrentId(g);
        if (id >= 0) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Sub-groups are current groups themselves, so clearing each group and its
// inner group is what MarkMoved(false) on every group would do.
void ClusterClearFrameFlags()
{
    CompleteFlagged();
    for (size_t k = 0; k < s_flagged.size();) {
        ClusterClass* g = s_flagged[k];
        if (CurrentId(g) >= 0) {
            g->changed = false;
            g->moved = false;
            if (g->innerGroup) g->innerGroup->moved = false;
            g->contentChanged = false;
            if (g->FrameFlagged()) {
                ++k;
                continue;
            }
        } else if (g->FrameFlagged() && g_clusters && g->id >= 0 && size_t(g->id) < g_clusters->size() &&
                   (*g_clusters)[size_t(g->id)] == g) {
            // Beyond the count, its flags kept: a later count takes it in.
            s_parkedFrom = std::min(s_parkedFrom, g->id);
        }
        Unfile(k);
    }
}

// ---------------------------------------------------------------- titles

void ClusterRefreshTitles()
{
    for (int id = 0; id < ClusterCountedGroups(); ++id) {
        if (ClusterClass* g = (*g_clusters)[size_t(id)]) {
            g->CountMembers();
            g->BuildTitle();
        }
    }
}

void ClusterRefreshTitlesAll()
{
    for (ClusterClass* g : *g_clusters) {
        if (!g) continue;
        g->CountMembers();
        g->BuildTitle();
    }
}

void ClusterWalkFlagged(int limit, const std::function<void(ClusterClass*)>& visit)
{
    const std::vector<int> ids = ClusterFlaggedIds();
    // A visit may flag groups further on, which a pass over every id would
    // still reach: they join the walk in id order.
    std::priority_queue<int, std::vector<int>, std::greater<int>> joined;
    size_t filed = s_flagged.size();
    size_t k = 0;
    int last = -1;
    for (;;) {
        int id;
        if (!joined.empty() && (k == ids.size() || joined.top() < ids[k])) {
            id = joined.top();
            joined.pop();
        } else if (k < ids.size()) {
            id = ids[k++];
        } else {
            break;
        }
        if (id <= last) continue;
        last = id;
        if (id >= std::min(limit, ClusterCountedGroups())) break;
        ClusterClass* g = (*g_clusters)[size_t(id)];
        if (!g) continue;
        visit(g);
        for (; filed < s_flagged.size(); ++filed) {
            const int next = CurrentId(s_flagged[filed]);
            if (next > last) joined.push(next);
        }
    }
}

void ClusterRefreshChangedTitles()
{
    ClusterWalkFlagged(INT_MAX, [](ClusterClass* g) {
        if (g->countsDirty) g->CountMembers();
        if (g->titleDirty) g->BuildTitle();
    });
}

void ClusterMarkAllTitles()
{
    for (ClusterClass* g : *g_clusters)
        if (g) g->titleDirty = true;
}

void ClusterSendNameList()
{
    QMultiMap<QString, int> values;
    // Equal names come out newest first: insert from the last id so they keep id order.
    for (int id = ClusterCountedGroups() - 1; id >= 0; --id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (!g || g->memberCount < 0 || g->hidden) continue;
        values.insert(g->shortName.isEmpty() ? g_noInfo : g->shortName, id);
    }
    if (values.isEmpty()) return;
    std::vector<int> order;
    if (SortTypedValues(values, order) < 0 || order.size() != size_t(values.size())) return;
    QStringList names;
    QList<int> ids;
    for (int id : order) {
        const ClusterClass* g = ClusterGroupAt(id);
        if (!g) return;
        names << (g->shortName.isEmpty() ? g_noInfo : g->shortName);
        ids << id;
    }
    MainSetGroupSlider(names, ids);
}

// ---------------------------------------------------------------- lookup

int ClusterFindByName(const QString& fullName, int kind)
{
    for (int id = 0; id < ClusterCountedGroups(); ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (g && KindMatches(g, kind) && g->FullNameIs(fullName)) return id;
    }
    return -1;
}

int ClusterFindByShortName(const QString& name, int kind)
{
    for (int id = 0; id < ClusterCountedGroups(); ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (g && KindMatches(g, kind) && g->shortName == name) return id;
    }
    return -1;
}

int ClusterFindHomeByName(const QString& fullName, int kind)
{
    for (size_t id = 0; id < g_homeClusters.size(); ++id) {
        const ClusterClass* g = g_homeClusters[id];
        if (g && KindMatches(g, kind) && g->FullNameIs(fullName)) return int(id);
    }
    return -1;
}

// ---------------------------------------------------------------- deletion

void ClusterDelete(int group)
{
    ClusterClass* g = ClusterGroupAt(group);
    if (!g) {
        DEBUG_TRACE("ClusterDelete!\n");
        return;
    }
    UndoMacroBegin(QCoreApplication::translate("", "delete group"));
    ClusterClass* parent = g->parent;
    if (!g->isSuper) {
        for (int object : Members(g)) ObjectDelete(object);
        if (parent) parent->RemoveSubCluster(g, true);
    } else {
        // Each sub-group goes to the top level, or to this group's own parent.
        while (!g->subGroups.empty()) {
            ClusterClass* sub = g->subGroups.back();
            if (parent)
                parent->AddSubCluster(sub, true, true);
            else
                g->RemoveSubCluster(sub, true);
            if (!g->subGroups.empty() && g->subGroups.back() == sub) {
                // Refused: drop the entry so the loop ends.
                DEBUG_TRACE("ClusterDelete: sub-group %s stays\n", TraceText(sub->FullName()).constData());
                g->RemoveSubCluster(sub, true);
            }
        }
        // The objects placed in the group itself go with it.
        for (int object : Members(g)) ObjectDelete(object);
        if (parent) parent->RemoveSubCluster(g, true);
    }
    g->memberCount = -1;
    g_clusterListDirty = true;
    LogWrite(LOG_CLUSTER_DELETE, g->FullName(), g->FullName());
    UndoPushClusterDelete(g);
    UndoMacroEnd();
}

void ClusterDeleteAll()
{
    if (g_clusters) DestroyAll(*g_clusters);
    g_clusterCount = 0;
    FillObjectArray(g_objGroup, -1);
    ClusterNameIndexInvalidate();
}

// ---------------------------------------------------------------- nesting and merging

int ClusterAdd(int i, int j)
{
    ClusterClass* sub = ClusterGroupAt(i);
    ClusterClass* super = ClusterGroupAt(j);
    if (!sub || !super) {
        DEBUG_TRACE("ClusterAdd!\n");
        return -1;
    }
    super->AddSubCluster(sub, true, false);
    RebuildTree();
    return 0;
}

int ClusterMerge(int i, int j)
{
    ClusterClass* g = ClusterGroupAt(i);
    if (!g) {
        DEBUG_TRACE("ClusterMerge!\n");
        return -1;
    }
    UndoMacroBegin(QCoreApplication::translate("", "merge group"));
    // However it ends, the drop is over for the group dropped: the caller
    // goes on with the group it went into.
    auto finish = [g](int result) {
        ClusterDragEnd(g);
        RebuildTree();
        UndoMacroEnd();
        return result;
    };

    // In the overview the target is the group of the object under the mouse;
    // a replayed merge keeps its recorded target.
    const bool overview = g_dOptions.overview != 0 && !g_logReplaying;
    bool homeTarget = false;
    if (overview) {
        j = -1;
        if (ObjSelect >= 0 && ObjSelect < g_objCount) {
            homeTarget = !g_baseGroupingShown;
            j = homeTarget ? (g_objHomeGroup ? g_objHomeGroup[ObjSelect] : -1) : (g_objGroup ? g_objGroup[ObjSelect] : -1);
        }
    }

    if (j < 0) {
        if (g->parent) g->parent->RemoveSubCluster(g, true);
        return finish(-1);
    }
    ClusterClass* target = ClusterGroupAt(j);
    if (!target || target == g) {
        if (!target) DEBUG_TRACE("ClusterMerge! target %d\n", j);
        return finish(-1);
    }

    if (target->isSuper && !homeTarget) {
        const bool ownSub = g->isSuper && std::find(g->subGroups.begin(), g->subGroups.end(), target) != g->subGroups.end();
        // A group cannot go inside its own descendants either.
        if (target != g->parent && !ownSub && !target->IsDescendantOf(g)) {
            PushMoveBeforeMerge(g);
            if (g->parent) g->parent->RemoveSubCluster(g, true);
            target->AddSubCluster(g, true, true);
        } else {
            target->MarkChangedUp();
        }
        return finish(j);
    }
    if (g->isSuper) return finish(-1);

    // Both regular: undoing the compact command puts j's slots back.
    UndoPushClusterCompact(target, target->lastSlot, target->lastSlot, target->columns, target->columns,
                           target->slotObject, target->objectSlot, target->slotObject, target->objectSlot);
    if (g->parent) g->parent->RemoveSubCluster(g, true);
    const bool savedSuspended = g_logSuspended;
    g_logSuspended = true;
    std::vector<std::pair<int, Vec3f>> moved;
    for (size_t s = 0; s < g->slotObject.size() && s < g->slotRects.size(); ++s) {
        const int object = g->slotObject[s];
        if (object < 0) continue;
        const Slot& cell = g->slotRects[s];
        moved.emplace_back(object, Vec3f(cell.x0, cell.y0, cell.z0) + g->position);
    }
    // Each member alone: a selected member would take the whole selection
    // along, objects of other groups too, and the record names the group.
    for (const auto& m : moved) {
        UndoMacroBegin(QCoreApplication::translate("", "object move"));
        ObjectSetClusterWithSpaceLoop(m.first, j, 0, !homeTarget);
        UndoMacroEnd();
    }
    PropListInvalidateType(g_destGroupProperty == g_baseGroupProp ? g_baseGroupProp : g_groupByProperty);
    g_logSuspended = savedSuspended;

    int result = -1;
    if (!overview) {
        if (target->parent) target->parent->MarkChangedUp();
        LogWrite(LOG_CLUSTER_MERGE, target->FullName(), g->FullName());
        if (target->changed) DoMakeRoom(j, 2, 10);
        const Vec3f base = target->animating ? target->Position() : target->ContentPosition();
        for (const auto& m : moved) {
            const Slot* cell = target->SlotRect(m.first);
            if (!cell) continue;
            ObjectAnimStart(m.first, m.second, base + Vec3f(cell->x0, cell->y0, cell->z0), false, true, false);
        }
        result = j;
    }
    PushMoveBeforeMerge(g);
    return finish(result);
}

int AddSclusterFromData(const QString& path, int id)
{
    ClusterClass* g = ClusterGroupAt(id);
    if (!g) {
        DEBUG_TRACE("AddSclusterFromData! %d\n", id);
        return -1;
    }
    if (g->FullNameIs(path)) {
        DEBUG_TRACE("AddSclusterFromData %s %s\n", TraceText(g->FullName()).constData(), TraceText(path).constData());
        // A super group already is the group the path names.
        if (g->isSuper) return id;
        auto* super = new ClusterClass(id, true);
        super->SetName(g->shortName, false);
        for (int object : Members(g)) super->AddObject(object, false, false, -1);
        ReplaceGroup(g, super);
        return id;
    }
    const int found = ClusterFindByName(path, -1);
    if (ClusterClass* s = ClusterGroupAt(found)) {
        if (s->isSuper) {
            s->AddSubCluster(g, false, false);
            return found;
        }
        // A regular group of that name becomes a super group holding its objects.
        auto* super = new ClusterClass(found, true);
        super->SetFullName(s->FullName(), false);
        ClusterClass* sParent = s->parent;
        if (sParent) sParent->AddSubCluster(super, false, true);
        for (int object : Members(s)) {
            s->RemoveObject(object);
            super->AddObject(object, false, false, -1);
        }
        if (sParent) sParent->RemoveSubCluster(s, false);
        (*g_clusters)[size_t(found)] = super;
        delete s;
        ClusterNameIndexRefile(super);
        super->AddSubCluster(g, false, false);
        return found;
    }
    const int created = ClusterNew(true, false, false);
    ClusterClass* super = ClusterGroupAt(created);
    super->SetFullName(path, false);
    super->AddSubCluster(g, false, false);
    return created;
}

void ObjectNestFromData(int object) { ObjectNestFromDataImpl(object, nullptr); }

bool ClusterMakeSupersFromData()
{
    const QString key = QString::asprintf("SUPERCLUSTER_%s_01", PropNameHash(g_groupByProperty).toLatin1().constData());
    const int existing = ClusterCountedGroups();
    bool nested = false;
    for (int id = 0; id < existing; ++id) {
        const ClusterClass* g = ClusterGroupAt(id);
        if (!g || g->isSuper || g->memberCount <= 0) continue;
        int object = g->ObjectInSlot(0);
        for (size_t s = 0; object < 0 && s < g->slotObject.size(); ++s) object = g->slotObject[s];
        if (object < 0 || object >= g_objCount || size_t(object) >= g_objAttribs.size()) continue;
        if (g_objAttribs[size_t(object)].contains(key)) ObjectNestFromDataImpl(object, &nested);
    }
    if (nested) {
        g_clusterListDirty = true;
        for (int id = 0; id < ClusterCountedGroups(); ++id) {
            ClusterClass* g = ClusterGroupAt(id);
            if (g && g->isSuper && g->parentId < 0) g->Compact(true, false);
        }
    }
    return nested;
}

// ---------------------------------------------------------------- home groups

void ClusterRelinkCopies(std::vector<ClusterClass*>& groups)
{
    const int n = int(groups.size());
    for (ClusterClass* g : groups) {
        if (!g) continue;
        g->parent = nullptr;
        if (g->parentId >= 0) {
            if (g->parentId < n && groups[size_t(g->parentId)])
                g->parent = groups[size_t(g->parentId)];
            else
                DEBUG_TRACE("ClusterRelinkCopies: parent %d of %d\n", g->parentId, g->id);
        }
        // Sub-group entries without a copy are dropped from both vectors.
        std::vector<int> ids;
        std::vector<ClusterClass*> subs;
        for (int sub : g->subIds) {
            if (sub < 0 || sub >= n || !groups[size_t(sub)]) {
                DEBUG_TRACE("ClusterRelinkCopies: sub-group %d of %d\n", sub, g->id);
                continue;
            }
            ids.push_back(sub);
            subs.push_back(groups[size_t(sub)]);
        }
        g->subIds = std::move(ids);
        g->subGroups = std::move(subs);
        if (g->innerGroup) {
            g->innerGroup->parent = g;
            g->innerGroup->parentId = g->id;
        }
    }
}

void ClusterSaveHome()
{
    DestroyAll(g_homeClusters);
    FillObjectArray(g_objHomeGroup, -1);
    // Copies stand where their animations end; finish them for the groups too.
    bool recordingOff = false;
    for (ClusterClass* g : *g_clusters) {
        if (!g || !g->animating) continue;
        if (!recordingOff) UndoRecordingOff();
        recordingOff = true;
        g->AnimateStop();
    }
    if (recordingOff) UndoRecordingRestore();
    g_homeClusters = CopyGroups(*g_clusters);
    CopyObjectArray(g_objHomeGroup, g_objGroup);
    g_homeClusterCount = g_clusterCount;
}

void ClusterRestoreHome()
{
    if (g_homeClusterCount <= 0) return;
    DestroyAll(*g_clusters);
    FillObjectArray(g_objGroup, -1);
    g_clusterCount = g_homeClusterCount;
    *g_clusters = CopyGroups(g_homeClusters);
    CopyObjectArray(g_objGroup, g_objHomeGroup);
    ClusterNameIndexInvalidate();
}

void ClusterDropHome()
{
    DestroyAll(g_homeClusters);
    g_homeClusterCount = 0;
    FillObjectArray(g_objHomeGroup, -1);
}
