/*
 * Turns a grouping (its groups, their cells, and each object's group and hidden flag) into a
 * packed word for the journal, and restores a grouping from such a word. LogGroupsPack writes a
 * tag, a role byte, the number of objects, the number of groups, each group through WriteGroup,
 * and then one entry per object. Objects are written under their file numbers. LogGroupsApply
 * reads the whole word into GroupRecords through Reader and checks every count, range, coordinate
 * and link. It builds ClusterClass objects with Fill and replaces the live groups only once all of
 * that succeeds. Integers are 32-bit little-endian, and texts are UTF-8 preceded by their byte
 * length.
 */
#include "tomove/JournalGroups.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/SceneLimits.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectTable.h"
#include "SheetFrame/SpreadSheet.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"

namespace {

// The first four bytes of every word; LogGroupsApply rejects a word that does not begin with them.
const char kMagic[4] = {'V', 'G', 'R', '1'};
// The role byte: a word of the base grouping. Applying such a word also makes its property the
// base grouping property.
const char kBase = 'B';
// The role byte of a word of the grouping shown; applying it clears g_baseGroupingShown.
const char kShown = 'S';

// ---------------------------------------------------------------- writing

class Writer {
public:
    void Byte(int v) { m_bytes.append(char(v)); }
    // The byte order does not depend on the host: 258 is written as 02 01 00 00.
    void Int(qint32 v)
    {
        const quint32 u = quint32(v);
        for (int k = 0; k < 4; ++k) m_bytes.append(char((u >> (8 * k)) & 0xFF));
    }
    void Float(float v)
    {
        quint32 u = 0;
        // The float's bit pattern is copied into an integer and written as one; Reader::Float
        // reverses this.
        std::memcpy(&u, &v, 4);
        Int(qint32(u));
    }
    void Text(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // The length counts UTF-8 bytes, not characters: "é" counts 2.
        Int(utf8.size());
        m_bytes.append(utf8);
    }
    void Box(const Box3f& b)
    {
        for (float v : {b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ}) Float(v);
    }
    void Point(const Vec3f& p)
    {
        Float(p.x);
        Float(p.y);
        Float(p.z);
    }
    QByteArray& Bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// What a group holds itself (a super group's inner group is written the
// same way after it).  A group stands where its animation ends, as the home
// groups' copies do.
void WriteGroup(Writer& w, const ClusterClass& g, const LogNumbering& numbering)
{
    w.Byte(g.isSuper ? 1 : 0);
    w.Byte(g.hidden ? 1 : 0);
    w.Byte(g.fixed ? 1 : 0);
    w.Int(g.done);
    w.Int(g.memberCount);
    w.Int(g.parentId);
    w.Int(g.level);
    w.Text(g.shortName);
    w.Text(g.ParentFullName());
    w.Text(g.FullName());
    w.Text(g.title);
    w.Text(g.groupingProperty);
    // An animating group is written at animTo, where its animation ends, not at its current
    // position.
    w.Point(g.animating ? g.animTo : g.position);
    w.Float(g.depthOffset);
    w.Float(g.labelSize);
    w.Float(g.cellWidth);
    w.Float(g.cellHeight);
    for (float c : g.colour) w.Float(c);
    for (float c : g.savedColour) w.Float(c);
    for (const Box3f* b : {&g.labelBox, &g.titleBox, &g.slotArea, &g.contentBox, &g.handleBox}) w.Box(*b);
    w.Int(g.lastSlot);
    w.Int(g.columns);
    // The cells are slots 0 to lastSlot, capped by the size of slotObject. A lastSlot of -1 gives
    // no cells. ReadGroup accepts only a count of exactly lastSlot + 1.
    const size_t cellCount = g.lastSlot >= 0 ? std::min(g.slotObject.size(), size_t(g.lastSlot) + 1) : 0;
    w.Int(qint32(cellCount));
    for (size_t s = 0; s < cellCount; ++s) {
        const int obj = g.slotObject[s];
        // Cells are written with file numbers so that the word fits the saved file. A free cell,
        // or an object without a file number, is written as -1.
        w.Int(obj < 0 ? -1 : numbering.FileNumber(obj));
        // A cell that has no rectangle gets a default Slot.
        const Slot r = s < g.slotRects.size() ? g.slotRects[s] : Slot();
        for (float v : {r.x0, r.y0, r.z0, r.x1, r.y1, r.z1}) w.Float(v);
    }
    w.Int(qint32(g.subIds.size()));
    for (int sub : g.subIds) w.Int(sub);
    w.Byte(g.innerGroup ? 1 : 0);
    // ReadGroup accepts an inner group only below a super group, and never one inside another
    // inner group.
    if (g.innerGroup) WriteGroup(w, *g.innerGroup, numbering);
}

// ---------------------------------------------------------------- reading

// Reads what a Writer wrote; any read past the end, count beyond what is
// left or number that is not finite fails the whole word.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_pos == m_bytes.size(); }
    int Left() const { return m_bytes.size() - m_pos; }
    void Fail() { m_ok = false; }

    int Byte()
    {
        // A failure is sticky: every read after it returns 0, so callers need only check Ok() at
        // points of their choosing.
        if (!Need(1)) return 0;
        return uchar(m_bytes[m_pos++]);
    }
    qint32 Int()
    {
        if (!Need(4)) return 0;
        quint32 u = 0;
        for (int k = 0; k < 4; ++k) u |= quint32(uchar(m_bytes[m_pos + k])) << (8 * k);
        m_pos += 4;
        return qint32(u);
    }
    float Float()
    {
        const quint32 u = quint32(Int());
        float v = 0;
        std::memcpy(&v, &u, 4);
        // A NaN or an infinity fails the whole word and reads as 0.
        if (!std::isfinite(v)) m_ok = false;
        return m_ok ? v : 0.0f;
    }
    QString Text()
    {
        const qint32 n = Int();
        // A negative length, or one longer than the bytes left, fails and gives an empty text.
        if (n < 0 || !Need(n)) return QString();
        const QString text = QString::fromUtf8(m_bytes.constData() + m_pos, n);
        m_pos += n;
        return text;
    }
    // A float that is a coordinate or an extent a scene can hold.
    float Coordinate()
    {
        const float v = Float();
        // A finite value that SceneCoordinateFits rejects also fails the word.
        if (!SceneCoordinateFits(v)) m_ok = false;
        return m_ok ? v : 0.0f;
    }
    Box3f Box()
    {
        Box3f b;
        for (float* v : {&b.minX, &b.minY, &b.minZ, &b.maxX, &b.maxY, &b.maxZ}) *v = Coordinate();
        return b;
    }
    Vec3f Point()
    {
        const float x = Coordinate();
        const float y = Coordinate();
        // The coordinates are read in separate statements because the order in which constructor
        // arguments are evaluated is unspecified.
        return Vec3f(x, y, Coordinate());
    }
    // A count of items of at least `size` bytes each that can still be there.
    int Count(int size)
    {
        const qint32 n = Int();
        // The product is taken in 64 bits so it cannot overflow. For example, 100 items of 28
        // bytes with 2000 bytes left fails, since 2800 > 2000. This bounds every resize that
        // follows a count to the size of the word.
        if (n < 0 || qint64(n) * size > Left()) {
            m_ok = false;
            return 0;
        }
        return n;
    }

private:
    bool Need(int n)
    {
        if (!m_ok || n > m_bytes.size() - m_pos) m_ok = false;
        return m_ok;
    }

    // Only a reference is held: the byte array must outlive the Reader.
    const QByteArray& m_bytes;
    int m_pos = 0;
    bool m_ok = true;
};

struct GroupRecord {
    bool super = false, hidden = false, fixed = false;
    int done = 0, memberCount = 0, parentId = -1, level = 0;
    QString shortName, parentFullName, fullName, title, groupingProperty;
    Vec3f position;
    float depthOffset = 0, labelSize = 1, cellWidth = 1, cellHeight = 1;
    float colour[4] = {1, 1, 1, 1};
    float savedColour[4] = {1, 1, 1, 1};
    Box3f labelBox, titleBox, slotArea, contentBox, handleBox;
    int lastSlot = 0, columns = 1;
    // These are file numbers, not live object indices; Fill maps them back.
    std::vector<int> cells;  // file numbers, -1 free
    std::vector<Slot> rects;
    std::vector<int> subIds;
    std::unique_ptr<GroupRecord> inner;
};

// One group's record: false when it is damaged or names objects or groups
// that are not there.
bool ReadGroup(Reader& in, GroupRecord& g, int objects, int groups, bool inner)
{
    g.super = in.Byte() != 0;
    g.hidden = in.Byte() != 0;
    g.fixed = in.Byte() != 0;
    g.done = in.Int();
    g.memberCount = in.Int();
    g.parentId = in.Int();
    g.level = in.Int();
    g.shortName = in.Text();
    g.parentFullName = in.Text();
    g.fullName = in.Text();
    g.title = in.Text();
    g.groupingProperty = in.Text();
    g.position = in.Point();
    g.depthOffset = in.Coordinate();
    g.labelSize = in.Coordinate();
    g.cellWidth = in.Coordinate();
    g.cellHeight = in.Coordinate();
    for (float& c : g.colour) c = in.Float();
    for (float& c : g.savedColour) c = in.Float();
    for (Box3f* b : {&g.labelBox, &g.titleBox, &g.slotArea, &g.contentBox, &g.handleBox}) *b = in.Box();
    g.lastSlot = in.Int();
    g.columns = in.Int();
    // Each cell takes 28 bytes: one integer and six floats.
    const int cellCount = in.Count(28);
    // A lastSlot of 3 needs exactly 4 cells, and -1 needs none. An inner group must not itself be
    // a super group.
    if (!in.Ok() || g.lastSlot < -1 || cellCount != g.lastSlot + 1 || g.columns < 1 || (inner && g.super)) return false;
    // The parent must be -1 or a group of this word. A cell size of zero or less is rejected.
    if (g.parentId < -1 || g.parentId >= groups || !(g.cellWidth > 0) || !(g.cellHeight > 0)) return false;
    g.cells.resize(size_t(cellCount));
    g.rects.resize(size_t(cellCount));
    for (int s = 0; s < cellCount && in.Ok(); ++s) {
        const int obj = in.Int();
        // A cell must be free (-1) or name one of the word's objects.
        if (obj < -1 || obj >= objects) return false;
        g.cells[size_t(s)] = obj;
        Slot& r = g.rects[size_t(s)];
        for (float* v : {&r.x0, &r.y0, &r.z0, &r.x1, &r.y1, &r.z1}) *v = in.Coordinate();
    }
    const int subs = in.Count(4);
    for (int k = 0; k < subs && in.Ok(); ++k) {
        const int sub = in.Int();
        if (sub < 0 || sub >= groups) return false;
        g.subIds.push_back(sub);
    }
    const bool hasInner = in.Byte() != 0;
    // Only a top-level super group may carry an inner group.
    if (!in.Ok() || (hasInner && (!g.super || inner))) return false;
    if (hasInner) {
        g.inner = std::make_unique<GroupRecord>();
        if (!ReadGroup(in, *g.inner, objects, groups, true)) return false;
    }
    return in.Ok();
}

// Whether following the links from any group never comes back to it: no
// group is its own parent or sub-group, none is a sub-group of two, and no
// chain of parents or of sub-groups loops (the live groups refuse such a
// link, and walking one would never end).
bool LinksMakeATree(const std::vector<std::unique_ptr<GroupRecord>>& records)
{
    const size_t n = records.size();
    // Each group's one step up: its parent, and the group listing it.
    std::vector<int> parent(n, -1);
    std::vector<int> listedBy(n, -1);
    for (size_t id = 0; id < n; ++id) {
        const GroupRecord* g = records[id].get();
        if (!g) continue;
        // A parent id that names an empty slot counts as no link.
        if (g->parentId >= 0 && records[size_t(g->parentId)]) parent[id] = g->parentId;
        for (int sub : g->subIds) {
            // A group listed as a sub-group by two groups fails at once.
            if (listedBy[size_t(sub)] >= 0) return false;
            listedBy[size_t(sub)] = int(id);
        }
    }
    // A walk up from each group, each group left behind once: 1 on the
    // walk being made, 2 known to end.
    for (const std::vector<int>* up : {&parent, &listedBy}) {
        // The check runs once over parent links and once over listing links, each with fresh
        // states.
        std::vector<char> state(n, 0);
        for (size_t start = 0; start < n; ++start) {
            int at = int(start);
            while (at >= 0 && state[size_t(at)] == 0) {
                state[size_t(at)] = 1;
                at = (*up)[size_t(at)];
            }
            // A walk that stops on a group marked 1 has come back onto itself. For parents 0→1→0,
            // starting at 0 marks 0, then 1, then meets 0, which is still marked 1.
            if (at >= 0 && state[size_t(at)] == 1) return false;
            // The walk just made is marked 2, so later walks stop on it; each group is then
            // visited a bounded number of times.
            for (at = int(start); at >= 0 && state[size_t(at)] == 1; at = (*up)[size_t(at)]) state[size_t(at)] = 2;
        }
    }
    return true;
}

// The group's fields from its record, the cells with the set's own objects.
// An object in two cells fails it.
bool Fill(ClusterClass& g, const GroupRecord& r, const LogNumbering& numbering)
{
    g.hidden = r.hidden;
    g.fixed = r.fixed;
    g.done = r.done;
    g.memberCount = r.memberCount;
    g.parentId = r.parentId;
    g.level = r.level;
    g.shortName = r.shortName;
    g.SetStoredNames(r.parentFullName, r.fullName);
    g.title = r.title;
    g.groupingProperty = r.groupingProperty;
    g.position = r.position;
    g.depthOffset = r.depthOffset;
    g.labelSize = r.labelSize;
    g.cellWidth = r.cellWidth;
    g.cellHeight = r.cellHeight;
    std::copy(r.colour, r.colour + 4, g.colour);
    std::copy(r.savedColour, r.savedColour + 4, g.savedColour);
    g.labelBox = r.labelBox;
    g.titleBox = r.titleBox;
    g.slotArea = r.slotArea;
    g.contentBox = r.contentBox;
    g.handleBox = r.handleBox;
    g.lastSlot = r.lastSlot;
    g.columns = r.columns;
    g.slotRects = r.rects;
    g.slotVisible.assign(r.cells.size(), false);
    g.slotObject.assign(r.cells.size(), -1);
    g.objectSlot.clear();
    for (size_t s = 0; s < r.cells.size(); ++s) {
        if (r.cells[s] < 0) continue;
        const int obj = numbering.LiveObject(r.cells[s]);
        // LiveObject maps the file number back to an object. An unmapped number, or an object
        // already placed in another cell (emplace returns false), fails the group.
        if (obj < 0 || obj >= g_objCount || !g.objectSlot.emplace(obj, int(s)).second) return false;
        g.slotObject[s] = obj;
    }
    // An object the save could not write left its cell free in the word.
    const int held = int(g.objectSlot.size());
    // A plain group's stored count follows the objects actually placed: a stored 5 with only 4
    // mapped becomes 4, and with none mapped it becomes -1.
    if (!g.isSuper && g.memberCount >= 0 && held != g.memberCount) g.memberCount = held > 0 ? held : -1;
    g.subIds = r.subIds;
    g.subGroups.clear();
    g.filteredCount = 0;
    g.selectedCount = 0;
    // The frame recounts, retitles and places the objects of every group.
    g.titleDirty = true;
    g.countsDirty = true;
    g.contentChanged = true;
    g.moved = true;
    g.changed = false;
    return true;
}

void Destroy(std::vector<ClusterClass*>& groups)
{
    for (ClusterClass*& g : groups) {
        delete g;
        g = nullptr;
    }
    groups.clear();
}

}  // namespace

QString LogGroupsPack(bool base)
{
    // Asking for the base grouping while another grouping is shown packs the saved home copies.
    // Those copies have no hidden flags.
    const bool home = base && !g_baseGroupingShown;
    const std::vector<ClusterClass*>* groups = home ? &g_homeClusters : g_clusters;
    const int* objectGroup = home ? g_objHomeGroup : g_objGroup;
    const int* objectHidden = home ? nullptr : g_objHidden;
    // With no live group list, the word is empty.
    if (!groups) return QString();
    // The count is clamped to the list's size and never falls below zero.
    const int count = std::max(0, std::min(home ? g_homeClusterCount : g_clusterCount, int(groups->size())));
    const LogNumbering& numbering = LogObjectNumbering();

    Writer w;
    w.Bytes().append(kMagic, 4);
    w.Byte(base ? kBase : kShown);
    w.Byte(objectHidden ? 1 : 0);
    // Only objects with a file number are counted; LogGroupsApply counts the same way and compares
    // the two counts.
    int objects = 0;
    for (int obj = 0; obj < g_objCount; ++obj)
        if (numbering.FileNumber(obj) >= 0) ++objects;
    w.Int(objects);
    w.Int(count);
    for (int id = 0; id < count; ++id) {
        const ClusterClass* g = (*groups)[size_t(id)];
        w.Byte(g ? 1 : 0);
        if (g) WriteGroup(w, *g, numbering);
    }
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (numbering.FileNumber(obj) < 0) continue;
        // One entry per object with a file number, in live order. LogGroupsApply stores the
        // entries by position and reads them back through the objects' file numbers.
        w.Int(objectGroup ? objectGroup[obj] : -1);
        if (objectHidden) w.Byte(objectHidden[obj] ? 1 : 0);
    }
    return ClusterLayoutPack(w.Bytes());
}

bool LogGroupsApply(const QString& property, const QString& word)
{
    bool unpacked = false;
    const QByteArray bytes = ClusterLayoutUnpack(word, &unpacked);
    Reader in(bytes);
    auto damaged = [](const char* what) {
        DEBUG_TRACE("LogGroupsApply: %s\n", what);
        return false;
    };
    // 14 bytes is the fixed start: tag 4, role 1, hidden flag 1, object count 4, group count 4.
    if (!unpacked || bytes.size() < 14 || std::memcmp(bytes.constData(), kMagic, 4) != 0) return damaged("not a word of groups");
    // The tag was already compared, so it is only skipped here.
    for (int k = 0; k < 4; ++k) in.Byte();
    const int role = in.Byte();
    const bool hasHidden = in.Byte() != 0;
    const int objects = in.Int();
    // Each group takes at least its one presence byte.
    const int count = in.Count(1);
    const LogNumbering& numbering = LogObjectNumbering();
    int live = 0;
    for (int obj = 0; obj < g_objCount; ++obj)
        if (numbering.FileNumber(obj) >= 0) ++live;
    if (!in.Ok() || (role != kBase && role != kShown)) return damaged("damaged");
    // Made for another set, or for this one before objects were added.
    if (objects != live) return damaged("another number of objects");

    std::vector<std::unique_ptr<GroupRecord>> records;
    records.resize(size_t(count));
    for (int id = 0; id < count; ++id) {
        // A zero presence byte leaves that group id empty.
        if (in.Byte() == 0) continue;
        records[size_t(id)] = std::make_unique<GroupRecord>();
        if (!ReadGroup(in, *records[size_t(id)], objects, count, false)) return damaged("damaged group");
    }
    // The links are checked before anything is built, because walking a looping chain would never
    // end.
    if (!LinksMakeATree(records)) return damaged("groups that nest in themselves");
    std::vector<int> objectGroup(size_t(objects), -1);
    std::vector<char> objectHidden(size_t(objects), 0);
    // An object's group is one of the word's groups.
    for (int k = 0; k < objects && in.Ok(); ++k) {
        const int id = in.Int();
        objectGroup[size_t(k)] = id;
        // An object's group must be -1 or an id the word fills; anything else fails the word.
        if (id < -1 || id >= count || (id >= 0 && !records[size_t(id)])) in.Fail();
        if (hasHidden) objectHidden[size_t(k)] = char(in.Byte() != 0);
    }
    // Trailing bytes also mark the word as damaged.
    if (!in.Ok() || !in.AtEnd()) return damaged("damaged objects");

    std::vector<ClusterClass*> groups(size_t(count), nullptr);
    bool whole = true;
    for (int id = 0; id < count && whole; ++id) {
        const GroupRecord* r = records[size_t(id)].get();
        if (!r) continue;
        auto* g = new ClusterClass(id, r->super);
        groups[size_t(id)] = g;
        // A super group whose record has no inner group drops the inner group the constructor gave
        // it, so no empty inner group is kept.
        if (!r->inner && g->innerGroup) {
            delete g->innerGroup;
            g->innerGroup = nullptr;
        }
        // The loop stops at the first group that Fill rejects.
        whole = Fill(*g, *r, numbering) && (!r->inner || Fill(*g->innerGroup, *r->inner, numbering));
        if (g->innerGroup) {
            g->innerGroup->parentId = id;
            g->innerGroup->parent = g;
        }
    }
    if (!whole) {
        // Only the new groups are freed; the live grouping has not been touched yet.
        Destroy(groups);
        return damaged("an object in two cells");
    }
    ClusterRelinkCopies(groups);

    // From here on the live state changes, with undo recording off until UndoRecordingRestore.
    UndoRecordingOff();
    const bool base = role == kBase;
    Pg_GroupingChanged(property);
    UndoStackActivate(property);
    g_groupByProperty = property;
    if (base) g_baseGroupProp = property;
    g_baseGroupingShown = base ? 1 : 0;
    // The old groups are deleted before the new ones take their place in *g_clusters.
    ClusterDeleteAll();
    *g_clusters = std::move(groups);
    g_clusterCount = count;
    ClusterNameIndexInvalidate();
    for (int obj = 0; obj < g_objCount; ++obj) {
        const int number = numbering.FileNumber(obj);
        // Each object's entry is found through its file number; an object without one gets no
        // group and is not hidden.
        g_objGroup[obj] = number >= 0 ? objectGroup[size_t(number)] : -1;
        if (g_objHidden) g_objHidden[obj] = number >= 0 ? objectHidden[size_t(number)] : 0;
    }
    SpreadSheetRefreshRows();
    for (const ClusterClass* g : *g_clusters) {
        // A super group's cells are held by its inner group, so that is where the scales are taken
        // from.
        const ClusterClass* cells = g && g->isSuper ? g->innerGroup : g;
        if (!cells) continue;
        for (int obj : cells->slotObject)
            if (obj >= 0) ObjectSetScaleForCell(obj, cells->cellWidth, cells->cellHeight);
    }
    if (base) {
        // For the base grouping, each group's first cell is recorded before the home copies are
        // saved; an empty id keeps -1.
        g_clusterFirstObject.assign(size_t(count), -1);
        for (int id = 0; id < count; ++id)
            if (const ClusterClass* g = (*g_clusters)[size_t(id)]) g_clusterFirstObject[size_t(id)] = g->ObjectInSlot(0);
        ClusterSaveHome();
    }
    MainClusterByComboSelect(property);
    ClusterInvalidateBounds();
    g_clusterListDirty = true;
    g_camera.fitRequest = 1;
    g_needRedraw = true;
    myTreeView::MouseEntered();
    objgroups::ResetPickState();
    UndoRecordingRestore();
    return true;
}
