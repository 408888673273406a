// Start-up pieces that need no window: the command line, the navigation keys,
// the splash screen's wait and the global defaults.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPixmap>

#include "Camera/Camera.h"
#include "Cluster/ClusterPlacement.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/GlobalsInit.h"
#include "sirelmain/Startup.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

// Each row gives the arguments and what CommandLineParse must read from them. "-out" takes the
// next argument as the output path, but as the last argument it is counted as a data file.
// "-NSDocumentRevisionsDebugMode" swallows one following value, and "-clearpref" is neither a file
// nor an output. "-nolog" sets noLog.
TEST(CommandLine, TheArgumentWalk)
{
    struct Case {
        QStringList args;
        QStringList files;
        QString out;
        bool noLog;
    };
    const Case cases[] = {
        {{}, {}, "", false},
        {{"a.sdf", "-out", "b.sdf", "-nolog"}, {"a.sdf"}, "b.sdf", true},
        {{"-out"}, {"-out"}, "", false},  // last: a data file
        {{"-NSDocumentRevisionsDebugMode", "YES", "a.sdf"}, {"a.sdf"}, "", false},
        {{"-NSDocumentRevisionsDebugMode"}, {}, "", false},
        {{"x", "-clearpref"}, {"x"}, "", false},
        {{"a.sdf", "b.sdf"}, {"a.sdf", "b.sdf"}, "", false},
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLineParse(c.args);
        // Labels any failure with the case's arguments joined by spaces, since the loop otherwise
        // gives no hint which row failed.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(line.files, c.files);
        EXPECT_EQ(line.outputPath, c.out);
        EXPECT_EQ(line.noLog, c.noLog);
    }
}

// CommandLineResolve joins relative data names and the "-out" value to the start folder and tidies
// them, so "../x.sdf" from /home/u/départ gives /home/u/x.sdf. Absolute names, option words and
// the value skipped after "-NSDocumentRevisionsDebugMode" pass through unchanged, and an empty
// start folder leaves every argument untouched.
TEST(CommandLine, RelativeNamesAreTakenFromTheStartFolder)
{
    // The accented folder name checks that names are joined as Unicode text.
    const QString start = QString::fromUtf8("/home/u/d\u00e9part");
    struct Case {
        QStringList args;
        QStringList resolved;
    };
    const Case cases[] = {
        {{}, {}},
        {{"data/x.sdf"}, {start + "/data/x.sdf"}},
        {{"-out", "out/y.sdf", "-nolog", "data/x.sdf"}, {"-out", start + "/out/y.sdf", "-nolog", start + "/data/x.sdf"}},
        {{"a.sdf", "-out", "/abs/b.sdf"}, {start + "/a.sdf", "-out", "/abs/b.sdf"}},
        // absolute names stay as given, untidy or not
        {{"/data//x.sdf", "/tmp/./b.sdf"}, {"/data//x.sdf", "/tmp/./b.sdf"}},
        {{"./x.sdf", "../x.sdf", "data/../y.sdf"}, {start + "/x.sdf", "/home/u/x.sdf", start + "/y.sdf"}},
        {{QString::fromUtf8("donn\u00e9es/\u00e9.sdf"), QString::fromUtf8("/t/\u00e9.sdf")},
         {start + QString::fromUtf8("/donn\u00e9es/\u00e9.sdf"), QString::fromUtf8("/t/\u00e9.sdf")}},
        // "~" is the shell's to expand: quoted, it is a folder name
        {{"~/x.sdf"}, {start + "/~/x.sdf"}},
        // options, and the value skipped with the first, are not names
        {{"-clearpref", "-NSDocumentRevisionsDebugMode", "YES", "a.sdf"},
         {"-clearpref", "-NSDocumentRevisionsDebugMode", "YES", start + "/a.sdf"}},
        // "-out" last is a data file; an empty name stays empty
        {{"a.sdf", "-out"}, {start + "/a.sdf", start + "/-out"}},
        {{"-out", "", ""}, {"-out", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QStringList resolved = CommandLineResolve(c.args, start);
        EXPECT_EQ(resolved, c.resolved);
        // The parse reads the same roles from both.
        const CommandLine before = CommandLineParse(c.args), after = CommandLineParse(resolved);
        // Only counts and emptiness are compared, because resolving changes the text of the names
        // but must not change which role each argument plays.
        EXPECT_EQ(after.files.size(), before.files.size());
        EXPECT_EQ(after.outputPath.isEmpty(), before.outputPath.isEmpty());
        EXPECT_EQ(after.noLog, before.noLog);
    }
    // Without a start folder (it was removed under the program) nothing changes.
    EXPECT_EQ(CommandLineResolve({"data/x.sdf"}, QString()), QStringList{"data/x.sdf"});
}

TEST(CommandLine, ArgumentsAreUtf8AfterTheProgramName)
{
    QByteArray program("veldra"), name("bzr_\xc3\xa9.sdf");
    char* argv[] = {program.data(), name.data(), nullptr};
    EXPECT_EQ(CommandLineArguments(2, argv), QStringList{QString::fromUtf8("bzr_\u00e9.sdf")});
    // With argc 1 only the program name is present, so no arguments remain.
    EXPECT_TRUE(CommandLineArguments(1, argv).isEmpty());
}

// NavigationKeysFor writes the forward and left keys through its out-parameters. France gets Z and
// Q; the United States and the C locale's country both get W and A.
TEST(Startup, NavigationKeysFollowTheCountry)
{
    const struct {
        QLocale::Country country;
        char forward, left;
    } cases[] = {{QLocale::France, 'Z', 'Q'},
                 {QLocale::UnitedStates, 'W', 'A'},
                 {QLocale::c().country(), 'W', 'A'}};
    for (const auto& c : cases) {
        // Both start at zero, so a call that writes nothing fails the comparisons.
        char forward = 0, left = 0;
        NavigationKeysFor(c.country, forward, left);
        EXPECT_EQ(forward, c.forward) << c.country;
        EXPECT_EQ(left, c.left) << c.country;
    }
}

TEST(Startup, AClickEndsTheSplashWaitAtOnce)
{
    QPixmap picture(64, 64);
    picture.fill(Qt::gray);
    SplashScreen splash(picture);
    splash.show();
    // The press is posted rather than sent, so it is delivered only once SplashWait runs the event
    // loop. The click must then end the wait well under the 3000 ms limit.
    QApplication::postEvent(&splash, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton,
                                                     Qt::LeftButton, Qt::NoModifier));
    QElapsedTimer timer;
    timer.start();
    // SplashWait returns true here, and the elapsed time below 2000 ms shows the click ended the
    // wait early.
    EXPECT_TRUE(SplashWait(splash, 3000));
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(splash.clicked);
    EXPECT_FALSE(splash.isVisible());  // the press hides it as the base class does
}

// Running GlobalsInit twice must give the same 46 keywords in the same order, which shows it
// rebuilds the list rather than appending to it.
TEST(GlobalsInit, JournalKeywordsEaseTablesAndNames)
{
    QStringList twice;
    // Nonstandard values before the run show GlobalsInit resets g_superDrag to -1 and
    // g_plotPointDrag to 0.
    g_superDrag = 3;  // drags left over are ended
    g_plotPointDrag = 1;
    for (int run = 0; run < 2; ++run) {
        GlobalsInit();
        ASSERT_EQ(g_logKeywords.size(), 46);
        twice << g_logKeywords.join(',');
    }
    EXPECT_EQ(twice[0], twice[1]);
    const std::pair<int, const char*> keywords[] = {{0, "OBJ_MOVE"}, {16, "UNDO"}, {28, "TAG_ADD"}, {45, "HIDDENPROP"}};
    for (const auto& k : keywords) EXPECT_EQ(g_logKeywords[k.first], k.second);

    // Each ease entry holds progress in x and y and an arc in z. The arc is 0 at both ends and 1
    // at the middle entry, for example index 100 of 0..200, or index 20 of 0..40 in g_flightEase.
    const auto expectEntry = [](const Vec3f& e, float progress, float arc) {
        EXPECT_NEAR(e.x, progress, 1e-6);
        EXPECT_NEAR(e.y, progress, 1e-6);
        EXPECT_NEAR(e.z, arc, 1e-6);
    };
    expectEntry(g_easeTable[0], 0, 0);
    expectEntry(g_easeTable[100], 0.5f, 1);
    expectEntry(g_easeTable[200], 1, 0);
    // Progress must rise strictly from one entry to the next across all 200 steps.
    for (int k = 1; k <= 200; ++k) EXPECT_GT(g_easeTable[k].x, g_easeTable[k - 1].x) << k;
    expectEntry(g_flightEase[0], 0, 0);
    EXPECT_NEAR(g_flightEase[20].z, 1, 1e-6);
    expectEntry(g_flightEase[40], 1, 0);

    EXPECT_EQ(g_noInfo, "No_Info");
    EXPECT_EQ(g_defaultGroupProperty, "Group");
    EXPECT_EQ(g_groupByProperty, "Cluster");  // the plug-in's
    EXPECT_EQ(g_baseGroupProp, "Cluster");
    EXPECT_EQ(g_objCount, -1);
    EXPECT_EQ(g_currentObject, -1);
    EXPECT_EQ(g_superDrag, -1);
    EXPECT_EQ(g_plotPointDrag, 0);
    // The plug-in's tag properties once, however often the defaults are set.
    EXPECT_EQ(g_tagProperties.size(), g_tagProperties.toSet().size());
}

// molDrawStyle 3 and fullScreen 0 are set first so the checks show GlobalsInit overwriting them.
// The expected values assume no settings are stored.
TEST(GlobalsInit, OptionValuesWithThePluginsOverrides)
{
    g_dOptions.molDrawStyle = 3;
    g_opt.fullScreen = 0;
    GlobalsInit();
    const DOptions& d = g_dOptions;
    EXPECT_EQ(d.molDrawStyle, 0);
    EXPECT_FALSE(d.colorMarksOnTop);
    EXPECT_EQ(d.hideHydrogens, 1);
    EXPECT_FALSE(d.rectangleLasso);
    EXPECT_FALSE(d.sceneFlagC);
    EXPECT_TRUE(d.moleculesOverSelection);
    EXPECT_TRUE(d.sceneFlagJ);
    EXPECT_TRUE(d.fillSuperGroups);
    EXPECT_EQ(g_opt.toolbarProperty, " Title");
    // With nothing stored: full screen, dark look, context help, continuous
    // redraw and the minimap.
    EXPECT_EQ(g_opt.fullScreen, 1);
    EXPECT_TRUE(g_opt.blackAndWhite);
    EXPECT_TRUE(d.contextHelpOn);
    EXPECT_TRUE(d.alwaysRefresh);
    EXPECT_TRUE(d.showMiniMap);
    EXPECT_EQ(d.backgroundImageBW, ":/SirelMain/0Data/Background.png");

    // Each of the four colouring slots must start with this colour pair, inactive, with no
    // property and one bin.
    const QColor pairs[4][2] = {{QColor(0, 255, 255), QColor(85, 0, 0)},
                                {QColor(0, 255, 0), QColor(255, 0, 0)},
                                {QColor(0, 0, 255), QColor(255, 255, 0)},
                                {QColor(0, 0, 0), QColor(255, 255, 255)}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_colorOpts.color1[k], pairs[k][0]) << k;
        EXPECT_EQ(g_colorOpts.color2[k], pairs[k][1]) << k;
        EXPECT_FALSE(g_colorOpts.active[k]);
        EXPECT_TRUE(g_colorOpts.property[k].isEmpty());
        EXPECT_EQ(g_colorOpts.bins[k], 1);
    }
}
