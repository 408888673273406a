// The open dialog's view of the folders without hidden files and folders,
// so the data directories beside the data files are not offered.
#pragma once

#include <QSortFilterProxyModel>

class FileFilterProxyModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
