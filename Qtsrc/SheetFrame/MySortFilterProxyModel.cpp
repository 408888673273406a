#include "SheetFrame/MySortFilterProxyModel.h"

#include <cmath>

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
        // NaN is greater than every other number and equal to itself, so
        // the order stays strict and weak.
        if (bNumber) return std::isnan(y) ? !std::isnan(x) : x < y;
    }
    return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
}
