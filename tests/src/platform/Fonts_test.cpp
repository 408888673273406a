// Font files through fontconfig.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/Platform.h"

// Each family, including an unknown name and the empty string, must resolve to an existing .ttf or
// .otf file, so a caller always gets some outline font to open. The two exact file names fix which
// installed files those matches land on.
TEST(Fonts, FamiliesResolveToInstalledOutlineFiles)
{
    // Arial is not installed: its metric twin stands in.
    EXPECT_EQ(QFileInfo(PlatformFontFile("Arial")).fileName(), "LiberationSans-Regular.ttf");
    EXPECT_EQ(QFileInfo(PlatformFontFile("DejaVu Sans")).fileName(), "DejaVuSans.ttf");
    for (const char* family : {"Arial", "Times New Roman", "No Such Family 4711", ""}) {
        const QString file = PlatformFontFile(family);
        EXPECT_TRUE(QFileInfo(file).isFile()) << family;
        EXPECT_TRUE(file.endsWith(".ttf", Qt::CaseInsensitive) || file.endsWith(".otf", Qt::CaseInsensitive))
            << file.toStdString();
    }
}

TEST(Fonts, FamilyListIsSortedAndUnique)
{
    const QStringList families = PlatformFontFamilies();
    ASSERT_FALSE(families.isEmpty());
    EXPECT_TRUE(families.contains("Liberation Sans"));
    EXPECT_TRUE(families.contains("DejaVu Sans"));
    // Deduplicating a copy and sorting it case-insensitively changes nothing only if the returned
    // list was already in that order and had no repeats.
    QStringList sorted = families;
    sorted.removeDuplicates();
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(families, sorted);
}
