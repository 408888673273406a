/*
 * Keeps g_propList, the registry behind every property name. AddProperty gives each new name the
 * next spreadsheet column and the shown state. Rename moves every per-name entry to a free name
 * and rewrites the objects. SetState carries a shown or hidden state down the "SUPERCLUSTER_"
 * columns found through PropNameHash. A change only clears m_listsValid; Lists, the counts and
 * Tree rebuild the sorted lists and the tree on their next call. The free functions at the end
 * wrap g_propList, and most of them end with Refresh, which hands the shown list to the property
 * combo and the spreadsheet.
 */
#include "PropListClass/PropList.h"

#include <algorithm>
#include <cstdint>

#include <QCoreApplication>
#include <QSet>

#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropTree.h"
#include "SheetFrame/SpreadSheet.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"

PropListClass g_propList;

namespace {

const QString& SuperClusterPrefix()
{
    // Built once on first use and shared by every caller, so the returned reference stays valid.
    static const QString prefix = QStringLiteral("SUPERCLUSTER_");
    return prefix;
}

bool IsSuperCluster(const QString& name) { return name.startsWith(SuperClusterPrefix()); }

QVector<QVariant> RootData()
{
    return {QStringLiteral("Title"), QStringLiteral("isgroup"), QStringLiteral("isshown")};
}

}  // namespace

PropListClass::PropListClass() { NewTreeRoot(); }

PropListClass::~PropListClass() = default;

// Replacing the unique_ptr deletes the old root and, through its destructor, every item below it,
// so any pointer handed out earlier by Tree or Root dangles after this.
void PropListClass::NewTreeRoot() { m_treeRoot = std::make_unique<PropTreeItem>(RootData()); }

// m_nextColumn restarts at 0, so names registered after a reset get columns from 0 again.
void PropListClass::Reset()
{
    m_shownList.clear();
    m_hiddenList.clear();
    m_state.clear();
    m_column.clear();
    m_type.clear();
    m_stats.clear();
    m_statsExcludeFiltered.clear();
    m_namesByColumn.clear();
    m_numericCache.clear();
    m_dateCache.clear();
    m_shownCount = 0;
    m_hiddenCount = 0;
    m_deletedCount = 0;
    m_registeredCount = 0;
    m_nextColumn = 0;
    m_listsValid = false;
    NewTreeRoot();
}

bool PropListClass::AddProperty(const QString& name)
{
    // A duplicate gets no new column and keeps its state; only its type is cleared for
    // redetection.
    if (m_state.contains(name)) {
        m_type[name] = PROP_TYPE_UNKNOWN;
        return false;
    }
    m_state.insert(name, 1);
    m_registeredCount = m_state.size();
    m_listsValid = false;
    // m_namesByColumn grows in step with m_nextColumn, so a name's column is also its index there.
    const int column = m_nextColumn++;
    m_namesByColumn.push_back(name);
    m_column.insert(name, column);
    m_type.insert(name, PROP_TYPE_UNKNOWN);
    SpreadSheetAddColumn(column);
    return true;
}

QString PropListClass::UniqueName(const QString& text) const
{
    // Every registered name holds a column, so the column map is the table of taken names.
    QString candidate = text;
    // Example: with "Size" and "Size_1" taken, "Size" becomes "Size_2". A text that is itself
    // registered also gets a suffix, since it is in the map.
    for (int n = 1; m_column.contains(candidate); ++n) candidate = text + "_" + QString::number(n);
    return candidate;
}

void PropListClass::RebuildFromObjects()
{
    // One object's keys come in name order (QMap); a key already met in an earlier object only has
    // its type reset, so columns follow first appearance.
    Reset();
    for (const QMap<QString, QString>& map : g_objAttribs)
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) AddProperty(it.key());
    BuildTree();
}

void PropListClass::RebuildLists()
{
    m_shownList.clear();
    m_hiddenList.clear();
    m_deletedCount = 0;
    for (auto it = m_state.constBegin(); it != m_state.constEnd(); ++it) {
        // Counted before the super-group skip, so deleted super-group columns are included; the
        // hidden list then takes every state other than 1, deleted ones too.
        if (it.value() == 2) ++m_deletedCount;
        if (IsSuperCluster(it.key())) continue;
        if (it.value() == 1)
            m_shownList << it.key();
        else
            m_hiddenList << it.key();
    }
    // Both lists come out in name order because m_state is a QMap.
    m_shownCount = m_shownList.size();
    m_hiddenCount = m_hiddenList.size();
    NewTreeRoot();
    BuildTree();
    m_listsValid = true;
}

QStringList PropListClass::Lists(bool shown)
{
    if (!m_listsValid) RebuildLists();
    return shown ? m_shownList : m_hiddenList;
}

QStringList PropListClass::ExportNames(bool shown) const
{
    const int wanted = shown ? 1 : 2;
    QStringList names;
    for (auto it = m_state.constBegin(); it != m_state.constEnd(); ++it)
        if (it.value() == wanted) names << it.key();
    return names;
}

QStringList PropListClass::NamesWithoutSuperClusters() const
{
    QStringList names;
    for (auto it = m_state.constBegin(); it != m_state.constEnd(); ++it)
        if (!IsSuperCluster(it.key())) names << it.key();
    return names;
}

int PropListClass::ShownCount()
{
    if (!m_listsValid) RebuildLists();
    return m_shownCount;
}

int PropListClass::HiddenCount()
{
    if (!m_listsValid) RebuildLists();
    return m_hiddenCount;
}

int PropListClass::DeletedCount()
{
    if (!m_listsValid) RebuildLists();
    return m_deletedCount;
}

QString PropListClass::NameAt(int column) const
{
    if (column < 0 || column >= int(m_namesByColumn.size())) return QString();
    return m_namesByColumn[size_t(column)];
}

int PropListClass::ColumnOf(const QString& name) const { return m_column.value(name, -1); }

int PropListClass::StateOf(const QString& name) const { return m_state.value(name, -1); }

bool PropListClass::Rename(const QString& oldName, const QString& newText)
{
    if (!m_state.contains(oldName)) return false;
    const QString newName = UniqueName(newText);

    // AddProperty inserts every name into m_state and m_column together, so take finds the column
    // here.
    const int column = m_column.take(oldName);
    m_namesByColumn[size_t(column)] = newName;
    m_column.insert(newName, column);

    m_state.insert(newName, m_state.take(oldName));
    m_type.insert(newName, m_type.contains(oldName) ? m_type.take(oldName) : int(PROP_TYPE_UNKNOWN));

    // The caches are moved rather than copied and stay under the new name, so the detected values
    // carry over.
    auto numeric = m_numericCache.find(oldName);
    if (numeric != m_numericCache.end()) {
        std::vector<float> values = std::move(numeric.value());
        m_numericCache.erase(numeric);
        m_numericCache.insert(newName, std::move(values));
    }
    auto dates = m_dateCache.find(oldName);
    if (dates != m_dateCache.end()) {
        std::vector<QDateTime> values = std::move(dates.value());
        m_dateCache.erase(dates);
        m_dateCache.insert(newName, std::move(values));
    }
    auto stats = m_stats.find(oldName);
    if (stats != m_stats.end()) {
        m_stats.insert(newName, stats.value());
        m_stats.remove(oldName);
        if (m_statsExcludeFiltered.contains(oldName))
            m_statsExcludeFiltered.insert(newName, m_statsExcludeFiltered.take(oldName));
    }

    std::vector<int> marked;
    // ObjectRenameAttrib fills marked, which the undo command receives; the objects are rewritten
    // before the journal entry and the undo push.
    ObjectRenameAttrib(oldName, newName, &marked);
    m_listsValid = false;
    LogWrite(LOG_PROP_RENAME, oldName, newName);
    UndoPushPropRename(oldName, newName, marked);
    return true;
}

void PropListClass::SetState(const QString& name, int state)
{
    QSet<QString> done;
    SetStateFollowing(name, state, done);
}

void PropListClass::SetStateFollowing(const QString& name, int state, QSet<QString>& done)
{
    // A work list, not recursion: the super-group columns of a column have
    // columns of their own, and data can chain them as deep as it likes.
    QStringList pending{name};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        auto it = m_state.find(current);
        if (it == m_state.end()) continue;
        // A column name can hash to a name of the chain itself: visit each once.
        if (done.contains(current)) continue;
        done.insert(current);
        *it = state;
        // Super-group columns have no leaf in the tree.
        PropTreeItem* item = IsSuperCluster(current) ? nullptr : m_treeRoot->find(current);
        // Column 2 takes a bool, so a deleted state (2) marks the leaf as not shown; a leaf with
        // fewer than three columns is left alone.
        if (item && item->columnCount() > 2) item->setData(2, state == 1);
        m_listsValid = false;

        // The super-group columns follow, level 01 onward while they are registered.
        const QString prefix = SuperClusterPrefix() + PropNameHash(current);
        // Example: for a name hashing to 6363201 it checks "SUPERCLUSTER_6363201_01", then "_02"
        // and so on, stopping at the first level not registered, so a gap ends the chain.
        for (int level = 1;; ++level) {
            const QString column = prefix + QStringLiteral("_%1").arg(level, 2, 10, QChar('0'));
            if (!m_state.contains(column)) break;
            pending << column;
        }
    }
}

void PropListClass::Show(const QString& name) { SetState(name, 1); }

void PropListClass::Hide(const QString& name) { SetState(name, 0); }

int PropListClass::SetShownList(const QStringList& names, bool show)
{
    for (const QString& name : names) SetState(name, show ? 1 : 0);
    // The count is of the names given, registered or not; unregistered names are skipped by
    // SetStateFollowing. Nothing is refreshed here.
    return names.size();
}

void PropListClass::DeleteProperty(const QString& name)
{
    // The name stays registered with its column, so RegisteredCount and column numbers never
    // shrink; unlike Show and Hide, super-group columns are not followed.
    auto it = m_state.find(name);
    if (it == m_state.end()) return;
    *it = 2;
    m_type[name] = PROP_TYPE_UNKNOWN;
    m_listsValid = false;
}

void PropListClass::ApplyTree(const QList<PropTreeItem*>& items, bool show)
{
    QStringList titles;
    for (PropTreeItem* item : items) {
        // Any childless item counts as a leaf here, an empty group included; its title then
        // reaches SetState, which ignores unregistered names. Subgroups are applied before this
        // level's leaves.
        if (item->childCount() > 0)
            ApplyTree(item->children(), show);
        else
            titles << item->title();
    }
    for (const QString& title : titles) SetState(title, show ? 1 : 0);
}

void PropListClass::Refresh()
{
    // Lists comes first because it may rebuild the lists and so update m_shownCount, which is read
    // next.
    const QStringList names = Lists(true);
    MainComboBoxPropSetList(names, m_shownCount);
    SpreadSheetShowColumns(names);
}

PropTreeItem* PropListClass::Tree()
{
    if (!m_listsValid) RebuildLists();
    return m_treeRoot.get();
}

void PropListClass::BuildTree()
{
    const QStringList names = NamesWithoutSuperClusters();
    QStringList titles;
    QList<QStringList> groups;
    // Example: 30 names go into one "Properties" group; 31 names starting "a", "a", "b", ... give
    // groups "a" and "b", each in reverse name order.
    if (names.size() <= 30) {
        titles << QCoreApplication::translate("", "Properties");
        groups << names;
    } else {
        // One group per first character; names come in name order, so groups do too.
        for (const QString& name : names) {
            const QString first = name.left(1);
            // Checking only the last title is enough because sorted names put equal first
            // characters next to each other.
            if (titles.isEmpty() || titles.last() != first) {
                titles << first;
                groups << QStringList();
            }
            groups.last().prepend(name);  // descending within the group
        }
    }
    SetTreeGroups(titles);
    // The tree is new and every name goes to one group: no earlier leaf to
    // remove and no group to look up by title.
    for (int i = 0; i < titles.size(); ++i) {
        PropTreeItem* group = m_treeRoot->child(i);
        // Column 2 here holds the state number, not a bool, so a deleted leaf carries 2.
        for (const QString& name : groups[i]) group->appendChild({name, false, unsigned(m_state.value(name))});
    }
}

void PropListClass::SetTreeGroups(const QStringList& titles)
{
    NewTreeRoot();
    for (const QString& title : titles) m_treeRoot->appendChild({title, true, true});
}

void PropListClass::AddTreeLeaves(const QString& groupTitle, const QStringList& names)
{
    PropTreeItem* group = m_treeRoot->find(groupTitle);
    if (!group) return;
    for (const QString& name : names) {
        // The leaf is detached before deletion so its parent keeps no freed pointer; it is removed
        // even when the check below then drops the name as unregistered.
        if (PropTreeItem* old = m_treeRoot->findLeaf(name)) {
            old->parent()->detachChild(old);
            delete old;
        }
        const int state = StateOf(name);
        if (m_column.contains(name) && state >= 0) group->appendChild({name, false, unsigned(state)});
    }
}

// Free functions over g_propList.

void PropListAdd(const QString& name, bool refresh)
{
    if (g_propList.AddProperty(name) && refresh) g_propList.Refresh();
}

void PropListInvalidateType(const QString& name) { g_propList.InvalidateType(name); }

void PropListInvalidateAll() { g_propList.InvalidateAllTypes(); }

void PropListReset() { g_propList.Reset(); }

void PropListRebuild() { g_propList.RebuildFromObjects(); }

void PropListRefresh() { g_propList.Refresh(); }

void PropListDeleteProperty(const QString& name, bool refresh)
{
    if (!g_propList.IsRegistered(name)) return;
    g_propList.DeleteProperty(name);
    if (refresh) g_propList.Refresh();
}

void PropListDeleteColumn(int column, bool refresh)
{
    // Columns run from 0 to RegisteredCount - 1, since no column is given back after a deletion.
    if (column < 0 || column >= g_propList.RegisteredCount()) return;
    PropListDeleteProperty(g_propList.NameAt(column), refresh);
}

void PropListHideColumn(int column)
{
    if (column >= 0 && column < g_propList.RegisteredCount()) g_propList.Hide(g_propList.NameAt(column));
    g_propList.Refresh();
}

bool PropListRenameColumn(int column, const QString& newName)
{
    if (column < 0 || column >= g_propList.RegisteredCount()) return false;
    // The user's rename rewrites the property of every object: one undo
    // step, whose marks around its record let a resume make it one again
    // (a journal's rename without them was no step).
    const UndoToolRun run(QCoreApplication::translate("", "rename property"));
    g_propList.Rename(g_propList.NameAt(column), g_propList.UniqueName(newName));
    g_propList.Refresh();
    return true;
}

bool PropListRename(const QString& oldName, const QString& newName)
{
    if (!g_propList.Rename(oldName, newName)) return false;
    g_propList.Refresh();
    return true;
}

void PropListShow(const QString& name)
{
    g_propList.Show(name);
    g_propList.Refresh();
}

void PropListShowAll()
{
    // Each Show also carries the name's super-group columns; the combo and spreadsheet are
    // refreshed once, after the loop.
    for (const QString& name : g_propList.NamesWithoutSuperClusters()) g_propList.Show(name);
    g_propList.Refresh();
}

int PropListSetShown(const QStringList& names, bool show) { return g_propList.SetShownList(names, show); }

bool PropListApplySelection(PropTreeItem* root, bool show)
{
    if (!root) return false;
    // The selector's leaves set the states first; then the current tree's group flags are copied
    // from the selector, giving false when the root titles differ or the tree has no groups.
    g_propList.ApplyTree(root->children(), show);
    return g_propList.Root()->SyncGroupFlags(*root);
}

QStringList PropListNames(bool shown) { return g_propList.Lists(shown); }

int PropListCountOf(int which)
{
    if (which == 1) return g_propList.ShownCount();
    if (which == 0) return g_propList.HiddenCount();
    return g_propList.DeletedCount();
}

int PropListCount() { return g_propList.RegisteredCount(); }

QString PropListNameAt(int column) { return g_propList.NameAt(column); }

int PropListColumnOf(const QString& name) { return g_propList.ColumnOf(name); }

// A deleted name (state 2) also counts as shown here.
bool PropListIsShown(const QString& name) { return g_propList.StateOf(name) != 0; }

PropTreeItem* PropListTree() { return g_propList.Tree(); }

float PropListNumericValue(const QString& name, int obj) { return g_propList.NumericValue(name, obj); }

QDateTime PropListDateValue(const QString& name, int obj) { return g_propList.DateValue(name, obj); }

QString PropNameHash(const QString& name)
{
    // toLatin1 turns characters outside Latin-1 into '?'.
    const QByteArray bytes = name.toLatin1();
    // The hash wraps modulo 2^32 through uint32_t arithmetic. Example: "ab" gives 97 x 65599 + 98
    // = 6363201.
    uint32_t h = 0;
    for (char c : bytes) {
        if (c == 0) break;
        // Bytes above 127 are sign-extended, so 0xE9 adds -23, wrapped as an unsigned value; the
        // loop stops at the first zero byte.
        h = h * 65599u + uint32_t(int32_t(static_cast<signed char>(c)));
    }
    return QString::number(h);
}
