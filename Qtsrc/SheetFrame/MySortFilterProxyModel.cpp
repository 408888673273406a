#include "SheetFrame/MySortFilterProxyModel.h"

MySortFilterProxyModel::MySortFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(false);
}

MySortFilterProxyModel::~MySortFilterProxyModel() = default;

bool MySortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant a = sourceModel()->data(left, Qt::DisplayRole);
    const QVariant b = sourceModel()->data(right, Qt::DisplayRole);
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    if (aNumber) {
        const double y = b.toDouble(&bNumber);
        if (bNumber) return x < y;
    }
    return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
}
