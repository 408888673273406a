// The sort proxy between the spreadsheet's model and its view.  It filters
// nothing; it orders rows as numbers when both cells are numbers and as
// locale-aware text otherwise (a missing value is the empty text).  Rows move
// only when the sheet is sorted, never on an edit, so a formula written over
// a sorted column of many rows costs no re-sort per cell.
#pragma once

#include <QSortFilterProxyModel>

class MySortFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit MySortFilterProxyModel(QObject* parent = nullptr);
    ~MySortFilterProxyModel() override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
