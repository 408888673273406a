/*
 * Keeps each object's string properties in g_objAttribs, with a per-object changed map and erased
 * map beside it, and sends every write through paths that update those maps, the protect flag, the
 * label slots, the spreadsheet cell and the journal together. ObjectSetAttrib is the full single
 * write that also registers the property and pushes undo, while SetForLoop is the lighter bulk
 * form. ObjectSetAttribFull splits a separator path into SUPERCLUSTER_ columns before it stores
 * the last part. Erase and rename move names into the erased map, so the journal keeps a record of
 * what was removed. A write marks the window modified when a stored value appears, differs or
 * disappears.
 */
#include "Object/ObjectProps.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QCoreApplication>
#include <QStringList>

#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTypes.h"
#include "SheetFrame/SpreadSheet.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"

namespace {

// A function-local static builds the name once, on first use, and hands out a const reference to
// it.
const QString& ProtectName()
{
    static const QString name = QStringLiteral("PROTECT");
    return name;
}

// Writes index all three parallel maps, so each of them must reach the object. For example, with
// g_objCount 10 and an erased map sized 8, objects 8 and 9 are refused.
bool InTable(int obj)
{
    return obj >= 0 && obj < g_objCount && obj < int(g_objAttribs.size()) && obj < int(g_objAttribsChanged.size()) &&
           obj < int(g_objAttribsErased.size());
}

// The protect flag follows the property on every write path.
inline void SyncProtect(int obj, const QString& name)
{
    // Call this after the map is updated: the flag follows whether the key is present, so any
    // value, even an empty one, counts as protected.
    if (name == ProtectName()) g_objProtected[obj] = g_objAttribs[size_t(obj)].contains(name) ? 1 : 0;
}

QString SuperClusterKey(const QString& hash, int level)
{
    // The level is zero-padded to two digits: level 3 gives SUPERCLUSTER_<hash>_03, and level 100
    // gives three digits.
    return QStringLiteral("SUPERCLUSTER_%1_%2").arg(hash).arg(level, 2, 10, QChar('0'));
}

// Text of a trace argument: names and values are data, never formats.
QByteArray TraceText(const QString& text) { return text.toUtf8(); }

// A value a save writes changed: the set now differs from its files.
inline void Changed() { MainSetWindowModified(true); }

// The bulk write; edit false for values derived from looking (the view
// time), which change nothing the user made.
void SetForLoop(int obj, const QString& name, const QString& value, bool journal, bool mark, bool edit)
{
    // A bad index or an empty name only leaves a trace: nothing is stored and nothing is
    // journalled.
    if (!InTable(obj) || name.isEmpty()) {
        DebugTrace(__FILE__, "ObjectSetAttribforLoop", __LINE__, "ObjectSetAttribforLoop: %d %s %s\n", obj,
                   TraceText(name).constData(), TraceText(value).constData());
        return;
    }
    // Inside a tool's run its undo step keeps what a journalled write replaces.
    if (journal) UndoNoteValue(obj, name);
    QMap<QString, QString>& map = g_objAttribs[size_t(obj)];
    auto it = map.find(name);
    // Insert when absent and overwrite only when different, so rewriting the same value leaves the
    // window unmodified.
    if (it == map.end()) {
        map.insert(name, value);
        if (edit) Changed();
    } else if (it.value() != value) {
        it.value() = value;
        if (edit) Changed();
    }
    if (mark) g_objAttribsChanged[size_t(obj)][name] = true;
    // Whether or not mark is set, the property now exists, so any erased entry for it must go.
    g_objAttribsErased[size_t(obj)].remove(name);
    SyncProtect(obj, name);
    SpreadSheetUpdateCell(obj, name);
    ObjectUpdateLabels(name, obj);
    if (journal) LogWrite3(LOG_OBJ_PROP, name, QString::number(obj), value);
}

// Stored view times may be absurd (a corrupt journal): saturate, NaN as 0.
int SaturatedInt(double v)
{
    // The NaN test must come first, because every comparison with NaN is false. Out-of-range
    // values clamp, so 3e9 gives INT_MAX.
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

}  // namespace

QString ObjectGetAttrib(int obj, const QString& name)
{
    // Reading needs only the value map, so an object whose changed or erased map is short can
    // still be read.
    if (obj < 0 || obj >= g_objCount || obj >= int(g_objAttribs.size())) {
        DEBUG_TRACE("ObjectGetAttrib!");
        return QString();
    }
    return g_objAttribs[size_t(obj)].value(name);
}

void ObjectSetAttrib(int obj, const QString& name, const QString& value, bool journal, bool mark)
{
    if (!InTable(obj) || name.isEmpty()) {
        DEBUG_TRACE("ObjectSetAttrib: %d %s %s\n", obj, TraceText(name).constData(), TraceText(value).constData());
        return;
    }
    QMap<QString, QString>& map = g_objAttribs[size_t(obj)];
    // Presence and the old value are taken before the overwrite, so undo can tell "was absent"
    // apart from "was empty".
    const bool defined = map.contains(name);
    const QString old = map.value(name);
    map[name] = value;
    if (!defined || old != value) Changed();
    if (mark) g_objAttribsChanged[size_t(obj)][name] = true;
    g_objAttribsErased[size_t(obj)].remove(name);
    SyncProtect(obj, name);
    // Registers the name and drops its cached type, so the next typed read types it again with
    // this value included.
    PropListAdd(name, true);
    PropListInvalidateType(name);
    SpreadSheetUpdateCell(obj, name);
    ObjectUpdateLabels(name, obj);
    if (journal) LogWrite3(LOG_OBJ_PROP, name, QString::number(obj), value);
    // Undo receives the prior state last, after every other view of the value is updated.
    UndoPushObjProp(obj, name, old, value, defined);
}

void ObjectSetAttribforLoop(int obj, const QString& name, const QString& value, bool journal, bool mark)
{
    SetForLoop(obj, name, value, journal, mark, true);
}

void ObjectSetAttribFull(int obj, const QString& name, const QString& value, bool journal, bool mark)
{
    if (!InTable(obj) || name.isEmpty()) {
        DEBUG_TRACE("ObjectSetAttribFull: %d %s %s\n", obj, TraceText(name).constData(),
                    TraceText(value).constData());
        return;
    }
    QMap<QString, QString>& map = g_objAttribs[size_t(obj)];
    QMap<QString, bool>& changed = g_objAttribsChanged[size_t(obj)];
    QMap<QString, bool>& erased = g_objAttribsErased[size_t(obj)];
    const QString hash = PropNameHash(name);

    // Remove the old path columns, down to the first level that is missing.
    QStringList oldPath;
    // Removes the columns at levels 1 and up and stops at the first missing level, whose cell and
    // labels are still refreshed. For example, with 01 and 02 present, it removes both and then
    // visits 03 and stops.
    for (int level = 1;; ++level) {
        const QString key = SuperClusterKey(hash, level);
        const auto it = map.constFind(key);
        const bool present = it != map.cend();
        if (present) {
            oldPath << it.value();
            map.remove(key);
            erased[key] = true;
        }
        changed.remove(key);
        SpreadSheetUpdateCell(obj, key);
        ObjectUpdateLabels(key, obj);
        if (!present) break;
    }

    const QString separator(g_clusterNameSeparator);
    // Empty parts are kept and then skipped, so a leading separator or a doubled one adds no level
    // and leaves no gap in the numbering. For example, "\A\B\C" gives columns "\A" and "\A\B".
    const QStringList parts = value.split(g_clusterNameSeparator, Qt::KeepEmptyParts);
    QString path;
    int level = 1;
    // New columns are registered as they come and the lists refreshed once
    // at the end: a deep path must not refresh them once per level.
    bool registered = false;
    QStringList newPath;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].isEmpty()) continue;
        path += separator + parts[i];
        const QString key = SuperClusterKey(hash, level);
        map[key] = path;
        newPath << path;
        changed[key] = true;
        // A written column is no longer erased, or the compacted journal would delete it again.
        erased.remove(key);
        // The results are ORed together, so a single Refresh at the end covers every new column
        // and the name itself.
        registered |= g_propList.AddProperty(key);
        PropListInvalidateType(key);
        SpreadSheetUpdateCell(obj, key);
        ObjectUpdateLabels(key, obj);
        ++level;
    }

    // A value without a separator is one part: no path columns are written and the whole value
    // becomes the stored value.
    const QString last = parts.isEmpty() ? QString() : parts.last();
    const auto before = map.constFind(name);
    // A change to the path alone also counts as an edit, even when the last part is unchanged.
    if (before == map.cend() || before.value() != last || oldPath != newPath) Changed();
    map[name] = last;
    if (mark) changed[name] = true;
    erased.remove(name);
    SyncProtect(obj, name);
    registered |= g_propList.AddProperty(name);
    if (registered) g_propList.Refresh();
    PropListInvalidateType(name);
    SpreadSheetUpdateCell(obj, name);
    ObjectUpdateLabels(name, obj);
    if (journal) LogWrite3(LOG_OBJ_PROPFULL, name, QString::number(obj), value);
}

int ObjectEraseAttrib(int obj, const QString& name, bool journal)
{
    if (!InTable(obj)) {
        DEBUG_TRACE("MolEraseAttrib!");
        return 0;
    }
    // QMap::remove returns how many entries it removed, so n is 1 or 0.
    const int n = g_objAttribs[size_t(obj)].remove(name) > 0 ? 1 : 0;
    if (n == 1) {
        g_objAttribsErased[size_t(obj)][name] = true;
        Changed();
    }
    // The changed mark goes whether or not a value existed, and the journal line below is written
    // in both cases too.
    g_objAttribsChanged[size_t(obj)].remove(name);
    SyncProtect(obj, name);
    if (journal) LogWrite(LOG_OBJ_DELPROP, name, QString::number(obj));
    SpreadSheetUpdateCell(obj, name);
    ObjectUpdateLabels(name, obj);
    return n;
}

void ObjectEraseAttribAll(const QString& name, bool journal)
{
    for (int obj = 0; obj < g_objCount; ++obj) {
        // The loop stops at the first object the maps do not reach, so later objects are skipped.
        if (!InTable(obj)) break;
        if (g_objAttribs[size_t(obj)].remove(name) > 0) {
            g_objAttribsErased[size_t(obj)][name] = true;
            Changed();
        }
        g_objAttribsChanged[size_t(obj)].remove(name);
        SyncProtect(obj, name);
        ObjectUpdateLabels(name, obj);
    }
    // One journal record covers the whole set, instead of one per object.
    if (journal) LogWrite(LOG_DELPROP, name, name);
    PropListDeleteProperty(name, true);
}

void ObjectRenameAttrib(const QString& oldName, const QString& newName, std::vector<int>* marked)
{
    // Cleared so the vector holds only this call's objects. They are pushed in ascending index
    // order, which the binary search in ObjectRenameAttribUndone relies on.
    if (marked) marked->clear();
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!InTable(obj)) break;
        QMap<QString, QString>& map = g_objAttribs[size_t(obj)];
        auto it = map.find(oldName);
        if (it == map.end()) continue;
        if (oldName != newName) Changed();
        const QString value = it.value();
        map.erase(it);
        QMap<QString, bool>& changed = g_objAttribsChanged[size_t(obj)];
        QMap<QString, bool>& erased = g_objAttribsErased[size_t(obj)];
        // An object is listed only if its old name carried a changed mark.
        if (changed.remove(oldName) > 0 && marked) marked->push_back(obj);
        map[newName] = value;
        // The new name is always marked changed and the old one erased. Both protect syncs run, so
        // renaming to or from PROTECT updates the flag.
        changed[newName] = true;
        erased.remove(newName);
        erased[oldName] = true;
        SyncProtect(obj, oldName);
        SyncProtect(obj, newName);
    }
}

void ObjectRenameAttribUndone(const QString& oldName, const QString& newName, const std::vector<int>& marked)
{
    for (int obj = 0; InTable(obj); ++obj) {
        if (!g_objAttribs[size_t(obj)].contains(oldName)) continue;
        // The changed mark is kept only on the listed objects. `marked` must be ascending for
        // binary_search.
        if (!std::binary_search(marked.begin(), marked.end(), obj)) g_objAttribsChanged[size_t(obj)].remove(oldName);
        g_objAttribsErased[size_t(obj)].remove(newName);
    }
}

void ObjectCopyAttrib(const QString& dst, const QString& src)
{
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!InTable(obj)) break;
        const QMap<QString, QString>& map = g_objAttribs[size_t(obj)];
        auto it = map.constFind(src);
        if (it == map.constEnd()) continue;
        // The value is copied out before ObjectSetAttrib changes the same map, so it does not
        // depend on the iterator afterwards. Each copy gets registration, journal and undo.
        const QString value = it.value();
        ObjectSetAttrib(obj, dst, value, true, true);
    }
}

bool ObjectUpdateLabels(const QString& name, int obj)
{
    bool found = false;
    // Four label slots, each showing one property. A property shown in several slots updates each
    // of them, and a missing value gives an empty label.
    for (int k = 0; k < 4; ++k) {
        if (g_colorOpts.property[k] != name) continue;
        g_objLabel[k][obj] = g_objAttribs[size_t(obj)].value(name);
        found = true;
    }
    return found;
}

void ObjectSetPropDisplay(int slot, int obj, const QString& name)
{
    if (obj < 0 || obj >= g_objCount || obj >= int(g_objAttribs.size()) || slot < 0 || slot > 3) {
        DEBUG_TRACE("MolSetName!");
        return;
    }
    g_objLabel[slot][obj] = g_objAttribs[size_t(obj)].value(name);
}

void ObjectToggleProtect(int obj)
{
    if (!InTable(obj)) return;
    // The protect record is journalled before the write, and the write journals its own property
    // change as well.
    LogWrite(LOG_PROTECT, QString::number(obj), QString::number(obj));
    if (g_objProtected[obj]) {
        g_objProtected[obj] = 0;
        ObjectEraseAttrib(obj, ProtectName(), true);
    } else {
        ObjectSetAttrib(obj, ProtectName(), QStringLiteral("Y"), true, true);
        g_objProtected[obj] = 1;
    }
}

void ObjectClearSearchProps()
{
    // The names are passed through translation, so the text actually erased is the translated one.
    ObjectEraseAttribAll(QCoreApplication::translate("", " SearchProp"), true);
    ObjectEraseAttribAll(QCoreApplication::translate("", " SearchVal"), true);
}

QString ObjectFocusTimeName() { return g_builtinColumns.size() > 2 ? g_builtinColumns[2] : QStringLiteral(" FocusTime"); }

double ObjectViewTimeToProp()
{
    const QString name = ObjectFocusTimeName();
    int largest = -10;
    int smallest = 999999;
    // Bounded by both the object count and the size of the view-time vector.
    const int n = std::min(g_objCount, int(g_objViewTime.size()));
    for (int obj = 0; obj < n; ++obj) {
        const int t = SaturatedInt(double(g_objViewTime[size_t(obj)]));
        // Marked changed but with edit off, so the window is not flagged as modified.
        SetForLoop(obj, name, QString::number(t), false, true, false);
        if (t > largest) largest = t;
        if (t < smallest) smallest = t;
    }
    // Computed in double so saturated extremes cannot overflow. Times from 0 to 100 give 5, and
    // with no objects the starting extremes give -50000.45.
    return (double(largest) - double(smallest)) / 20.0;
}

QVector<float> PropNumericValues(const QString& name, bool includeFiltered, bool undefinedAsZero)
{
    QVector<float> values;
    // A negative type or missing statistics returns an empty vector; !includeFiltered is passed on
    // to the typing.
    if (g_propList.GetType(name, !includeFiltered) < 0 || !g_propList.HasStats(name)) return values;
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (g_objDeleted[obj]) continue;
        if (!includeFiltered && g_objFiltered[obj]) continue;
        const float v = g_propList.NumericValue(name, obj);
        // Values at or above kPropUndefinedFrom mean the object has no value.
        if (v < kPropUndefinedFrom)
            values.append(v);
        else if (undefinedAsZero)
            values.append(0.0f);
    }
    return values;
}
