// Set-up of the replay and compaction tests: a data directory with its
// journal, resuming it as opening the set does, and a snapshot of what a
// session leaves (properties, protect and deleted flags, groups with their names,
// members, slots, flags and positions).
#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "src/Object/ObjectGroupFixture.h"
#include "tomove/Journal.h"
#include "tomove/JournalReplay.h"

namespace replaytest {

struct GroupState {
    QString name;
    bool super = false;
    int memberCount = 0;
    QString parent;
    std::vector<int> cells;  // the slot table (the inner group's for a super group)
    Vec3f position;
    Box3f frame;  // a super group's slot area, drawn around its sub-groups
    bool hidden = false;
    int done = 0;
};

struct Snapshot {
    std::vector<QMap<QString, QString>> properties;
    std::vector<int> protect;
    std::vector<int> deleted;
    std::vector<int> group;   // g_objGroup
    std::vector<int> hidden;  // g_objHidden
    std::vector<GroupState> groups;  // live groups in id order
};

inline Snapshot TakeSnapshot()
{
    Snapshot s;
    s.properties.assign(g_objAttribs.begin(), g_objAttribs.begin() + std::min<long>(g_objCount, long(g_objAttribs.size())));
    for (int obj = 0; obj < g_objCount; ++obj) {
        s.protect.push_back(g_objProtected[obj]);
        s.deleted.push_back(g_objDeleted[obj]);
        s.group.push_back(g_objGroup[obj]);
        s.hidden.push_back(g_objHidden[obj]);
    }
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        // Empty groups count as deleted once the journal is replayed.
        if (!g || g->memberCount < 0 || (g->memberCount == 0 && !(g->innerGroup && g->innerGroup->memberCount > 0)))
            continue;
        GroupState st;
        st.name = g->FullName();
        st.super = g->isSuper;
        st.memberCount = g->memberCount;
        st.parent = g->parent ? g->parent->FullName() : QString();
        const ClusterClass* cells = g->isSuper ? g->innerGroup : g;
        st.cells = cells->slotObject;
        // Every object's slot, not the free cells after the last: undoing a
        // move of several selected objects restores the grid they grew,
        // which the journal, one record per object, cannot tell.
        while (!st.cells.empty() && st.cells.back() == -1) st.cells.pop_back();
        st.position = g->position;
        if (g->isSuper) st.frame = g->slotArea;
        st.hidden = g->hidden;
        st.done = g->done;
        s.groups.push_back(st);
    }
    return s;
}

// The snapshot as a session resumed on the saved data file has it: the
// objects the save left out (dropped) are gone, the others numbered as the
// file numbers them, and " index" is each one's place in the file.
inline Snapshot AsSaved(const Snapshot& s, std::vector<int> dropped)
{
    std::sort(dropped.begin(), dropped.end());
    if (dropped.empty()) return s;
    std::vector<int> number(s.properties.size(), -1);
    int next = 0;
    for (size_t obj = 0; obj < number.size(); ++obj)
        if (!std::binary_search(dropped.begin(), dropped.end(), int(obj))) number[obj] = next++;
    Snapshot out;
    for (size_t obj = 0; obj < number.size(); ++obj) {
        if (number[obj] < 0) continue;
        QMap<QString, QString> props = s.properties[obj];
        if (props.contains(" index")) props[" index"] = QString::number(number[obj]);
        out.properties.push_back(props);
        out.protect.push_back(s.protect[obj]);
        out.deleted.push_back(s.deleted[obj]);
        out.group.push_back(s.group[obj]);
        out.hidden.push_back(s.hidden[obj]);
    }
    out.groups = s.groups;
    for (GroupState& g : out.groups)
        for (int& c : g.cells)
            if (c >= 0 && size_t(c) < number.size()) c = number[size_t(c)];
    return out;
}

// The first difference, or "" when the two are the same (positions to 1e-3
// of a unit, as the journal writes them, or to the 6 significant digits of
// the layout file; x and y only: the journal keeps no depth, which a group
// takes from its nesting level).
inline std::string Difference(const Snapshot& a, const Snapshot& b)
{
    std::ostringstream out;
    if (a.properties.size() != b.properties.size()) return "object count";
    for (size_t obj = 0; obj < a.properties.size(); ++obj) {
        if (a.properties[obj] != b.properties[obj]) {
            out << "properties of " << obj << ":";
            for (auto it = a.properties[obj].cbegin(); it != a.properties[obj].cend(); ++it)
                if (b.properties[obj].value(it.key(), "<none>") != it.value())
                    out << " " << it.key().toStdString() << "=" << it.value().toStdString() << " vs "
                        << b.properties[obj].value(it.key(), "<none>").toStdString();
            for (auto it = b.properties[obj].cbegin(); it != b.properties[obj].cend(); ++it)
                if (!a.properties[obj].contains(it.key())) out << " extra " << it.key().toStdString();
            return out.str();
        }
        if (a.protect[obj] != b.protect[obj]) return "protect flag of " + std::to_string(obj);
        if (a.deleted[obj] != b.deleted[obj]) return "deleted flag of " + std::to_string(obj);
        if (a.group[obj] != b.group[obj]) return "group of " + std::to_string(obj);
        if (a.hidden[obj] != b.hidden[obj]) return "hidden flag of " + std::to_string(obj);
    }
    if (a.groups.size() != b.groups.size())
        return "group count " + std::to_string(a.groups.size()) + " vs " + std::to_string(b.groups.size());
    for (size_t k = 0; k < a.groups.size(); ++k) {
        const GroupState& x = a.groups[k];
        const GroupState& y = b.groups[k];
        const std::string n = x.name.toStdString() + " / " + y.name.toStdString();
        if (x.name != y.name || x.super != y.super || x.parent != y.parent) return "group " + n;
        if (x.memberCount != y.memberCount) return "members of " + n;
        if (x.cells != y.cells) {
            out << "slots of " << n << ":";
            for (int c : x.cells) out << " " << c;
            out << " vs";
            for (int c : y.cells) out << " " << c;
            return out.str();
        }
        if (x.hidden != y.hidden || x.done != y.done) return "flags of " + n;
        const float d = std::max(std::fabs(x.position.x - y.position.x), std::fabs(x.position.y - y.position.y));
        const float size = std::max(std::fabs(x.position.x), std::fabs(x.position.y));
        if (d > std::max(2e-3f, 1e-5f * size)) {
            out.precision(10);
            out << "position of " << n << ": " << x.position.x << "," << x.position.y << "," << x.position.z << " vs "
                << y.position.x << "," << y.position.y << "," << y.position.z;
            return out.str();
        }
        const float e = std::max({std::fabs(x.frame.minX - y.frame.minX), std::fabs(x.frame.minY - y.frame.minY),
                                  std::fabs(x.frame.maxX - y.frame.maxX), std::fabs(x.frame.maxY - y.frame.maxY)});
        if (x.super && e > 2e-3f) {
            out << "frame of " << n << ": " << x.frame.minX << "," << x.frame.minY << " vs " << y.frame.minX << ","
                << y.frame.minY;
            return out.str();
        }
    }
    return std::string();
}

// A journal "log.log" in a data directory of its own.
class Test : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        g_dataDir = m_dir.path() + "/";
        LogKeywordsInit();
    }
    void TearDown() override
    {
        LogFileClose();
        g_dataDir.clear();
        g_logFileName.clear();
        objtest::Test::TearDown();
    }

    QString JournalPath() const { return m_dir.path() + "/log.log"; }
    void WriteJournal(const QByteArray& text) const
    {
        QFile f(JournalPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray JournalBytes() const
    {
        g_logOut.flush();
        QFile f(JournalPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opens the journal as opening the set does, answering Yes to resuming.
    int Resume()
    {
        ModalScript::QueueButton(QMessageBox::Yes);
        return LogFileOpen(JournalPath());
    }
    // A new session's journal on the data file read into the table: its
    // header, then the grouping by the property, undo recording off.
    void StartJournal(const QString& dataFile, const QString& property)
    {
        g_clusterCount = 0;
        ASSERT_EQ(LogFileOpen(JournalPath()), 0);
        LogWriteHeader({dataFile}, property);
        UndoRecordingOff();
        ObjectRecluster(property, 3);
        UndoRecordingRestore();
    }
    // What closing the set lets go before it is opened again with the
    // property as its base grouping: journal, undo stacks, groups, property
    // list and colouring.
    void CloseSet(const QString& property)
    {
        LogFileClose();
        UndoRemoveStacks();
        ClusterDeleteAll();
        ClusterDropHome();
        g_homeClusterCount = -1;
        g_clusterCount = 0;
        g_clusterFirstObject.clear();
        g_baseGroupingShown = 0;
        g_groupByProperty = g_baseGroupProp = property;
        PropListReset();
        g_colorOpts = ColoredDispOptions();
    }

    QTemporaryDir m_dir;
};

}  // namespace replaytest
