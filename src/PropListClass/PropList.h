// The property list: the one registry of property names of the open set.
// Per name: a state (0 hidden, 1 shown, 2 deleted), a spreadsheet column
// handed out in registration order and never reused, a lazily detected type
// with statistics and per-object caches, and a leaf in the property tree.
// Names beginning with "SUPERCLUSTER_" are registered but never listed and
// follow the shown or hidden state of their grouping property.
#pragma once

#include <memory>
#include <vector>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "PropListClass/PropTypes.h"

class PropTreeItem;

class PropListClass {
public:
    PropListClass();
    ~PropListClass();
    PropListClass(const PropListClass&) = delete;
    PropListClass& operator=(const PropListClass&) = delete;

    void Reset();
    // True when the name was new; a known name only has its type reset.
    bool AddProperty(const QString& name);
    // text, or text + "_" + n with the smallest n that makes it free.
    QString UniqueName(const QString& text) const;
    void RebuildFromObjects();

    // The cached shown list (shown true) or hidden-and-deleted list, rebuilt when stale.
    QStringList Lists(bool shown);
    // Names in state shown (true) or deleted (false), super-group columns included.
    QStringList ExportNames(bool shown) const;
    // Every registered name whatever its state, without the super-group columns.
    QStringList NamesWithoutSuperClusters() const;
    int ShownCount();
    int HiddenCount();
    int DeletedCount();  // super-group columns included
    int RegisteredCount() const { return m_registeredCount; }
    QString NameAt(int column) const;  // "" for a bad column
    int ColumnOf(const QString& name) const;  // -1 when unregistered
    int StateOf(const QString& name) const;   // -1 when unregistered
    bool IsRegistered(const QString& name) const { return m_state.contains(name); }

    // Renames to UniqueName(newText), moving everything kept for the name,
    // journals it and pushes its undo command ("rename property").
    bool Rename(const QString& oldName, const QString& newText);
    void Show(const QString& name);
    void Hide(const QString& name);
    int SetShownList(const QStringList& names, bool show);
    void DeleteProperty(const QString& name);
    // Shows or hides the titles of the childless items below items.
    void ApplyTree(const QList<PropTreeItem*>& items, bool show);
    // Refills the property combo and shows the listed spreadsheet columns.
    void Refresh();

    // Types and statistics.  excludeFiltered leaves filtered objects out of the vote.
    int GetType(const QString& name, bool excludeFiltered);
    bool GetStats(const QString& name, PropStats& out, bool excludeFiltered);
    int CachedType(const QString& name) const;
    int DetectType(const QString& name, bool excludeFiltered);
    void InvalidateType(const QString& name);
    void InvalidateAllTypes();
    bool HasStats(const QString& name) const { return m_stats.contains(name); }

    // The caches as the last detection left them.  They are sized to the table
    // at detection time: an object beyond them (appended since) or a property
    // without a cache reads as no value.
    float NumericValue(const QString& name, int obj) const;   // kPropNoValue for none
    QDateTime DateValue(const QString& name, int obj) const;  // invalid for none
    int NumericCacheSize(const QString& name) const;
    int DateCacheSize(const QString& name) const;
    // The caches themselves for loops over every object, null when there is
    // none; the size is the reader's to check.
    const std::vector<float>* NumericCache(const QString& name) const;
    const std::vector<QDateTime>* DateCache(const QString& name) const;

    // The property tree.
    void BuildTree();
    void SetTreeGroups(const QStringList& titles);
    void AddTreeLeaves(const QString& groupTitle, const QStringList& names);
    PropTreeItem* Tree();  // rebuilt first when stale
    PropTreeItem* Root() const { return m_treeRoot.get(); }  // as it stands

private:
    void RebuildLists();
    void SetState(const QString& name, int state);
    void SetStateFollowing(const QString& name, int state, QSet<QString>& done);
    void NewTreeRoot();
    int DetectAlphanum(const QString& name, const std::vector<const QString*>& entries, PropStats& stats);

    QMap<QString, std::vector<QDateTime>> m_dateCache;
    QMap<QString, std::vector<float>> m_numericCache;
    std::unique_ptr<PropTreeItem> m_treeRoot;
    QStringList m_shownList;
    QStringList m_hiddenList;
    QMap<QString, int> m_state;
    QMap<QString, int> m_column;
    QMap<QString, PropStats> m_stats;
    std::vector<QString> m_namesByColumn;
    QMap<QString, bool> m_statsExcludeFiltered;
    QMap<QString, int> m_type;
    int m_shownCount = 0;
    int m_hiddenCount = 0;
    int m_deletedCount = 0;
    int m_registeredCount = 0;
    int m_nextColumn = 0;
    bool m_listsValid = false;
};

extern PropListClass g_propList;

// Registers the name; refresh updates the combos when it was new.
void PropListAdd(const QString& name, bool refresh);
// Marks the name's type and caches for recomputation.
void PropListInvalidateType(const QString& name);
// Every type to recompute; called after every filtering.
void PropListInvalidateAll();
void PropListReset();
// Registers every name the objects define, in order of first appearance.
void PropListRebuild();
void PropListRefresh();
// Marks a registered name deleted; refresh updates the combos.
void PropListDeleteProperty(const QString& name, bool refresh);
void PropListDeleteColumn(int column, bool refresh);
// Hides the column's name (when valid) and refreshes in any case.
void PropListHideColumn(int column);
// The user's rename: one undo step of its own, marked in the journal as a
// run (UndoToolRun) so that a resume makes it one again.
bool PropListRenameColumn(int column, const QString& newName);
bool PropListRename(const QString& oldName, const QString& newName);
void PropListShow(const QString& name);
// Shows every name, deleted ones included.
void PropListShowAll();
int PropListSetShown(const QStringList& names, bool show);
// Applies a selector tree (shown or hidden) and takes its group flags.
bool PropListApplySelection(PropTreeItem* root, bool show);
QStringList PropListNames(bool shown);
// which 1: shown count, 0: hidden count, other: deleted count.
int PropListCountOf(int which);
int PropListCount();
QString PropListNameAt(int column);
int PropListColumnOf(const QString& name);
// True when the name is unregistered or not hidden.
bool PropListIsShown(const QString& name);
PropTreeItem* PropListTree();
// Bounds-checked readers of the caches (see PropListClass::NumericValue).
float PropListNumericValue(const QString& name, int obj);
QDateTime PropListDateValue(const QString& name, int obj);

// Decimal text of the 32-bit name hash (h := h x 65599 + each Latin-1 byte
// read as a signed 8-bit number).  Layout file names and "SUPERCLUSTER_"
// column names rest on it, so it must never change.
QString PropNameHash(const QString& name);
