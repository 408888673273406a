// What a combo box offers, for the tests of the code that fills it.
#pragma once

#include <QComboBox>
#include <QStringList>

#include "sirelmain/MainWidgets.h"  // the window's combo classes

inline QStringList ComboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; combo && i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}
