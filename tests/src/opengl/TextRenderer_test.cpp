// The text renderer without GL: start-up failure of FreeType, a font object
// whose file is missing, and the number patterns.
#include <cstdlib>

#include <gtest/gtest.h>

#include "opengl/TextRenderer.h"
#include "sirelmain/ModalScript.h"

TEST(FreeTypeStartupDeathTest, FailureIsReportedAndEndsTheProgramWithCodeOne)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The atexit handler is registered first, so it runs at exit after the failure. The expected
    // stderr shows the failing init printing its message immediately, the box text shown only once
    // FreeTypeCheckStartup runs, exit code 1 from that check, and no "went on".
    EXPECT_EXIT(
        {
            // What the scripted message box showed, written when the process exits.
            std::atexit([] { fprintf(stderr, "box: %s\n", qPrintable(ModalScript::ShownTexts().join("|"))); });
            FreeTypeLibraryInit([](FT_Library*) -> FT_Error { return FT_Err_Out_Of_Memory; });
            fprintf(stderr, "application object made\n");
            FreeTypeCheckStartup();
            fprintf(stderr, "went on\n");
        },
        ::testing::ExitedWithCode(1),
        "Could not initialize the FreeType library. Exiting.\n"
        "application object made\n"
        "box: Could not initialize the FreeType library. Exiting.\n");
}

TEST(FreeTypeStartup, TheLibraryIsOpenBeforeMain)
{
    // No test code opens the library, yet the pointer is set, so it is open before the tests run.
    // Checking start-up then has nothing to report and returns.
    EXPECT_NE(g_ftLibrary, nullptr);
    FreeTypeCheckStartup();  // nothing to report
}

TEST(FastTexture, MissingFileGivesAFontThatDoesNothing)
{
    // A missing path, an empty name and a null pointer all give the same inert font, even with
    // shadow on. It has no faces, kNoAtlas, line height 0 and empty measured boxes, and its draws
    // do nothing.
    for (const char* file : {"/nonexistent/Arial.TTF", "", static_cast<const char*>(nullptr)}) {
        OGLFT::FastTexture font(file, true, false, false, 32, 100);
        EXPECT_FALSE(font.Valid());
        EXPECT_EQ(font.FaceCount(), 0);
        EXPECT_EQ(font.AtlasTexture(), OGLFT::FastTexture::kNoAtlas);
        EXPECT_EQ(font.LineHeight(), 0);
        EXPECT_FALSE(font.Drawable());
        const float colour[4] = {1, 1, 1, 1};
        EXPECT_EQ(font.Measure(-1, "abc"), Box3f());
        EXPECT_EQ(font.Measure(10, "abc"), Box3f());
        font.Draw(0, 0, 0, -1, "abc");
        font.DrawCentered(0, 0, 0, 1, "abc");
        font.DrawRight(0, 0, 0, 1, "abc");
        EXPECT_EQ(font.DrawBoxed(0, 0, 0, 1, "abc", colour, colour), Box3f());
        EXPECT_EQ(font.DrawBoxedRight(0, 0, 0, 1, "abc", colour, colour), Box3f());
    }
}

TEST(FormatNumberPattern, AppliesTheOneConversion)
{
    // %p writes a fraction with private-use code points: numerator digits from U+E000, a separator
    // at U+E00A and denominator digits from U+E010. Any integer part and minus sign stay as plain
    // text.
    const QChar sep(0xE00A);
    const auto num = [](const char* digits) {
        QString s;
        for (const char* p = digits; *p; ++p) s += QChar(ushort(0xE000 + (*p - '0')));
        return s;
    };
    const auto den = [](const char* digits) {
        QString s;
        for (const char* p = digits; *p; ++p) s += QChar(ushort(0xE010 + (*p - '0')));
        return s;
    };
    const struct {
        const char* pattern;
        double number;
        QString expected;
    } cases[] = {
        {"%.2f", 3.14159, "3.14"},
        {"x=%6.1f cm", -2.71, "x=  -2.7 cm"},
        {"%e", 1500, "1.500000e+03"},
        {"%.3g%%", 0.5, "0.5%"},
        {"100%% sure", 7, "100% sure"},
        {"%p", 2.5, "2" + num("1") + sep + den("2")},
        {"%p", 0.375, num("3") + sep + den("8")},
        {"%p", -0.5, "-" + num("1") + sep + den("2")},
        {"%p", 3, "3"},
        {"%p", 0.001, "0"},
    };
    // 2.5 gives 2 followed by 1 over 2, and 0.375 gives 3 over 8 with no integer part. 3 gets no
    // fraction and 0.001 yields just 0. Ordinary conversions and %% behave as in printf.
    for (const auto& c : cases)
        EXPECT_EQ(OGLFT::FormatNumberPattern(c.pattern, c.number), c.expected) << c.pattern << " " << c.number;
}
