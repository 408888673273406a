/*
 * Serves the spreadsheet's cells straight from the object table's per-object property maps and the
 * property list's column order, with no copy of its own. Reads look up the column's property name
 * in the row's map. Writes go through the object table inside one undo macro. The insert and
 * remove calls only bracket begin/end notifications, since the object table or property list has
 * already changed.
 */
#include "SheetFrame/TableModel.h"

#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"

TableModel::TableModel(QObject* parent) : QAbstractTableModel(parent) {}

TableModel::~TableModel() = default;

int TableModel::rowCount(const QModelIndex& parent) const
{
    // The row count follows the attribute maps, not g_objCount, so a row can exist for an object
    // that setData then refuses.
    return parent.isValid() ? 0 : int(g_objAttribs.size());
}

int TableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : PropListCount(); }

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    const int row = index.row();
    if (row < 0 || row >= int(g_objAttribs.size())) return QVariant();
    const QMap<QString, QString>& map = g_objAttribs[size_t(row)];
    // The name is looked up on every call; a property the object lacks gives an invalid variant,
    // which the view shows as an empty cell.
    const auto it = map.constFind(PropListNameAt(index.column()));
    if (it == map.constEnd()) return QVariant();
    return it.value();
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int obj = index.row();
    const QString name = PropListNameAt(index.column());
    if (obj < 0 || obj >= g_objCount || obj >= int(g_objAttribs.size()) || name.isEmpty()) return false;
    // The previous text is read before the write so that the cell command can restore it on undo.
    const QString old = ObjectGetAttrib(obj, name);
    const QString text = value.toString();
    // The cell command and the property command make one step: the cell
    // command alone undoes nothing.
    UndoMacroBegin(tr("spreadsheet edit"));
    UndoPushChangeCell(old, text, index);
    ObjectSetAttrib(obj, name, text, true, true);
    UndoMacroEnd();
    return true;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Row headers count from 1: section 0 shows "1".
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    const QString name = PropListNameAt(section);
    switch (g_propList.CachedType(name)) {
    case PROP_NUMERIC: return QStringLiteral("(N) ") + name;
    case PROP_ALPHANUM: return QStringLiteral("(A) ") + name;
    case PROP_DATES: return QStringLiteral("(D) ") + name;
    case PROP_DATETIME: return QStringLiteral("(DT) ") + name;
    case PROP_TIME: return QStringLiteral("(T) ") + name;
    // Properties of any other type show their bare name.
    default: return name;
    }
}

bool TableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || row < 0) return false;
    // Nothing happens between begin and end: the rows already exist in the object table. For
    // example, row 5 with count 2 announces rows 5 to 6.
    beginInsertRows(parent, row, row + count - 1);
    endInsertRows();
    return true;
}

bool TableModel::insertColumns(int column, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || column < 0) return false;
    beginInsertColumns(parent, column, column + count - 1);
    endInsertColumns();
    return true;
}

bool TableModel::removeRows(int, int, const QModelIndex&) { return false; }

bool TableModel::removeColumns(int column, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || column < 0) return false;
    beginRemoveColumns(parent, column, column + count - 1);
    endRemoveColumns();
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const
{
    // The root has no flags: Qt's views and model checks expect none there.
    if (!index.isValid()) return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void TableModel::UpdateCell(int obj, const QString& property)
{
    const int column = PropListColumnOf(property);
    // A property with no column (-1), or an object outside the table, emits nothing.
    if (obj < 0 || obj >= rowCount() || column < 0 || column >= columnCount()) return;
    const QModelIndex cell = index(obj, column);
    emit dataChanged(cell, cell);
}
