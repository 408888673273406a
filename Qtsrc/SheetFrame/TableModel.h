// The spreadsheet's table model.  It keeps nothing of its own: row r is
// object r of the object table, column c the property the property list
// placed at column c, and a cell the value the object's property map holds.
// The object table and the property list change first and the model only
// announces what they already hold, so it must sit behind the sheet's sort
// proxy, which keeps its own row and column counts.
#pragma once

#include <QAbstractTableModel>

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(QObject* parent = nullptr);
    ~TableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The stored text; invalid when the object lacks the property.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // An edit of the object table: one undo step and one journal record.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Columns: the name behind its type tag ("(N) MW"); rows: the object number from 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Announce rows or columns the object table or the property list already has.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    // The rows are the objects: the sheet never removes one (false, nothing changes).
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Tells the views that the object's value of the property changed.
    void UpdateCell(int obj, const QString& property);
};
