#include "PropListClass/PropList.h"

#include <cstdint>

QString PropNameHash(const QString& name)
{
    // toLatin1 turns characters outside Latin-1 into '?'.
    const QByteArray bytes = name.toLatin1();
    uint32_t h = 0;
    for (char c : bytes) {
        if (c == 0) break;
        h = h * 65599u + uint32_t(int32_t(static_cast<signed char>(c)));
    }
    return QString::number(h);
}
