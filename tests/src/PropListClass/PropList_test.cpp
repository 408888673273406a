// The property name hash: stored layout files and path columns rest on it.
#include <gtest/gtest.h>

#include "PropListClass/PropList.h"

TEST(PropNameHash, KnownValues)
{
    const struct {
        QString name;
        QString hash;
    } cases[] = {
        {"abc", "807794786"},
        {QString::fromUtf8("\xC3\xA9"), "4294967273"},  // é reads as the signed byte -23
        {"", "0"},
        {"Cluster", "2467349338"},
        {QString::fromUtf8("\xE2\x82\xAC"), "63"},  // outside Latin-1: '?'
        {QString("ab") + QChar(0) + "c", PropNameHash("ab")},  // stops at a zero byte
    };
    for (const auto& c : cases) EXPECT_EQ(PropNameHash(c.name), c.hash) << c.name.toStdString();
}
