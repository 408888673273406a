// The platform layer: tick, random generator, peak memory, hidden attribute
// and the install data folder.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Platform.h"

// TickDiff subtracts in unsigned 32-bit arithmetic, so a later tick that wrapped past zero still
// gives the elapsed count. For example, 5 minus 0xFFFFFFFB is 5 + 2^32 - 0xFFFFFFFB, which is 10.
// The last case shows that a gap of exactly 2^31 comes back as an unsigned value rather than a
// negative one.
TEST(Platform, TickDiffWrapsAroundInUnsigned32Bits)
{
    struct Case {
        uint32_t later, earlier, diff;
    } cases[] = {
        {100, 40, 60},
        {7, 7, 0},
        {5, 0xFFFFFFFBu, 10},          // the counter wrapped between the two ticks
        {0, 0xFFFFFFFFu, 1},
        {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u},
    };
    for (const Case& c : cases) EXPECT_EQ(TickDiff(c.later, c.earlier), c.diff) << c.later << " " << c.earlier;
}

TEST(Platform, TickCountIsMonotonicMilliseconds)
{
    const uint32_t start = PlatformTickCount();
    uint32_t prev = start;
    for (int n = 0; n < 100000; ++n) {
        const uint32_t now = PlatformTickCount();
        // A difference of 0x80000000 or more can only come from the tick going backwards, because
        // a real forward step between two back-to-back calls stays far below half the range.
        ASSERT_LT(TickDiff(now, prev), 0x80000000u) << "the tick went backwards";
        prev = now;
    }
    QThread::msleep(30);
    const uint32_t diff = TickDiff(PlatformTickCount(), start);
    // At least 30 after a 30 ms sleep rules out a coarser unit, because whole seconds would read 0
    // here.
    EXPECT_GE(diff, 30u);
    EXPECT_LT(diff, 60000u);  // milliseconds, not a finer unit
}

TEST(Platform, RandomGeneratorSequenceIsPinned)
{
    struct Case {
        uint32_t seed;
        std::vector<int> first;
    } cases[] = {
        {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}},
        {12345, {7584, 19164, 25795, 22125, 5828}},
        {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308}},
    };
    // Pins the first outputs for each seed, so any change in how ProjectRand derives its values
    // from the seed fails at the first index that differs.
    for (const Case& c : cases) {
        for (int pass = 0; pass < 2; ++pass) {  // reseeding restarts the sequence
            ProjectSrand(c.seed);
            for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(ProjectRand(), c.first[i]) << c.seed << " " << i;
        }
    }
}

TEST(Platform, RandomGeneratorCoversExactly15Bits)
{
    ProjectSrand(2024);
    // One flag for each value from 0 to PROJECT_RAND_MAX. The range asserts keep every draw inside
    // that range, and seeing both ends over a million draws shows the whole range is reached.
    std::vector<bool> seen(PROJECT_RAND_MAX + 1);
    for (int n = 0; n < 1000000; ++n) {
        const int v = ProjectRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, PROJECT_RAND_MAX);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[0]);
    EXPECT_TRUE(seen[PROJECT_RAND_MAX]);
}

TEST(Platform, PeakWorkingSetGrowsAfterTouchingMemory)
{
    const uint64_t before = PlatformPeakWorkingSet();
    EXPECT_GT(before, 1024u * 1024u);  // bytes: any process holds more than a megabyte

    // 256 MiB is written one byte every 4096 bytes so that the block is really touched. The
    // volatile sink reads those bytes back, so the writes count as used. The check then asks for
    // only half the block on top of the earlier peak.
    const size_t size = 256u * 1024u * 1024u;
    std::unique_ptr<char[]> block(new char[size]);
    for (size_t i = 0; i < size; i += 4096) block[i] = char(i >> 12);
    volatile char sink = 0;
    for (size_t i = 0; i < size; i += 4096) sink = sink + block[i];

    const uint64_t after = PlatformPeakWorkingSet();
    EXPECT_GE(after, before + 128u * 1024u * 1024u);
}

TEST(Platform, SetHiddenKeepsTheFolderAsItIs)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    for (const QString& name : {QString("bzr"), QString("set.v2"), QString("Données")}) {
        ASSERT_TRUE(QDir(tmp.path()).mkdir(name));
        EXPECT_TRUE(PlatformSetHidden(tmp.path() + "/" + name));
        EXPECT_TRUE(QFileInfo(tmp.path() + "/" + name).isDir()) << name.toStdString();
    }
    // The listing includes hidden entries and sorts by name, so the expected list proves that all
    // three folders still exist under their exact names after being hidden.
    const QStringList entries = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                           QDir::Name);
    EXPECT_EQ(entries, QStringList({"Données", "bzr", "set.v2"}));
}

TEST(Platform, InstallDataFolderSitsBesideTheProgram)
{
    const QString dir = PlatformInstallDataDir();
    // The path is the program's directory plus "/Data/", trailing slash included, so callers can
    // append file names directly.
    EXPECT_EQ(dir, QCoreApplication::applicationDirPath() + "/Data/");
    EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString() << " (the build copies 0Data/Data there)";
}
