// The context-help overlay: the table reader (its state fields, columns,
// order and damaged input), the interaction mask, the rows for a state, the
// layout and painting, and the configuration dialog, on tables written by
// the tests into a scratch install data folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>

#include "Camera/Camera.h"
#include "Cluster/ClusterPlacement.h"
#include "ContextHelp/ContextHelp.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/Picking.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/Startup.h"
#include "sirelmain/MainServices.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/SettingsTestSupport.h"
#include "tomove/Lasso.h"

namespace {

// The English shortcut, help and priority columns, in the order the Line helper writes them.
const QString kHeaderColumns = "Shortcut_en_US\tHelp_en_US\tPrio";

// n copies of text. With the default empty text, a state field stays empty, which tests no state
// bit.
QStringList Repeated(int n, const QString& text = QString())
{
    QStringList out;
    for (int i = 0; i < n; ++i) out << text;
    return out;
}

// A table line: shortcut, help, priority, then state fields by bit.
QString Line(const QString& shortcut, const QString& help, const QString& prio,
             const std::vector<std::pair<int, QString>>& fields = {})
{
    // 29 state fields, one for each state bit; fields names a bit and the text to put in that
    // bit's field.
    QStringList states = Repeated(29);
    for (const auto& f : fields) states[f.first] = f.second;
    // Order: shortcut, help, priority, then the 29 state fields, separated by tabs.
    return QStringList{shortcut, help, prio}.join('\t') + '\t' + states.join('\t');
}

QByteArray Table(const QStringList& lines)
{
    QStringList header = {kHeaderColumns};
    for (int b = 0; b < 29; ++b) header << QString("S%1").arg(b);
    // The header gets state columns S0..S28. The byte-order mark is put before the header, and the
    // lines are joined with '\n' with no line end after the last.
    return "\xEF\xBB\xBF" + (QStringList{header.join('\t')} + lines).join('\n').toUtf8();
}

// Fixture: the scratch folder becomes the install data folder, the translator flag is off so the
// English columns are used, and the settings store starts empty.
class ContextHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedDir = g_installDataDir;
        m_savedTranslator = g_translatorLoaded;
        m_savedOptions = g_dOptions;
        g_installDataDir = m_dir.path() + "/";
        g_translatorLoaded = false;
        settingstest::ClearStore();
        ModalScript::Enable();
    }
    // The locale default goes back to C because one test sets French as the default locale.
    void TearDown() override
    {
        ModalScript::Disable();
        settingstest::ClearStore();
        g_installDataDir = m_savedDir;
        g_translatorLoaded = m_savedTranslator;
        g_dOptions = m_savedOptions;
        QLocale::setDefault(QLocale::c());
        g_popupOpen = 0;
    }
    // Writes a table file into the scratch folder; a failed open ends only this helper, through
    // its ASSERT.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The help texts of all records, in the order the reader keeps them.
    static QStringList Helps(const ContextHelp& h)
    {
        QStringList out;
        for (const HelpRecord& r : h.records) out << r.help;
        return out;
    }
    // The help texts of the rows shown for the last state update.
    static QStringList ShownHelps(const ContextHelp& h)
    {
        QStringList out;
        for (const auto& r : h.rows) out << r->helpText;
        return out;
    }

    QTemporaryDir m_dir;

private:
    QString m_savedDir;
    bool m_savedTranslator = false;
    DOptions m_savedOptions;
};

// The mouse and pick state the overlay reads, put back afterwards.
class SceneState {
public:
    SceneState()
        : mouse(g_mouse), obj(ObjSelect), cluster(ClusterSelect), sclust(SclusterSelect), inner(g_rootInnerCluster),
          name(ClusterNameSelect), handle(ClusterHandleSelect), drop(ClusterDrop), box(BoxSelected),
          graph(GraphSelect), mini(g_minimapHover), pad(g_padHover), tmp(g_tmpWindowHover), pinned(g_pinnedObject),
          current(g_currentObject), sel(g_selOrder), clustDrag(ClustDrag), superDrag(g_superDrag),
          lasso(g_lassoActive), plotDrag(g_plotPointDrag), tmpDrag(g_tmpWindowDrag), plotOn(g_clusterPlotOn),
          distance(g_camera.distance), dragObj(g_dragObject)
    {
        Idle();
    }
    ~SceneState()
    {
        g_mouse = mouse;
        ObjSelect = obj;
        ClusterSelect = cluster;
        SclusterSelect = sclust;
        g_rootInnerCluster = inner;
        ClusterNameSelect = name;
        ClusterHandleSelect = handle;
        ClusterDrop = drop;
        BoxSelected = box;
        GraphSelect = graph;
        g_minimapHover = mini;
        g_padHover = pad;
        g_tmpWindowHover = tmp;
        g_pinnedObject = pinned;
        g_currentObject = current;
        g_selOrder = sel;
        ClustDrag = clustDrag;
        g_superDrag = superDrag;
        g_lassoActive = lasso;
        g_plotPointDrag = plotDrag;
        g_tmpWindowDrag = tmpDrag;
        g_clusterPlotOn = plotOn;
        g_camera.distance = distance;
        g_dragObject = dragObj;
    }
    // Nothing under the mouse, nothing held or dragged, zoomed out.
    static void Idle()
    {
        g_mouse = MouseState();
        ObjSelect = ClusterSelect = SclusterSelect = ClusterNameSelect = ClusterHandleSelect = -1;
        ClusterDrop = BoxSelected = GraphSelect = -1;
        g_rootInnerCluster = nullptr;
        g_minimapHover = g_padHover = g_tmpWindowHover = 0;
        g_pinnedObject = g_currentObject = -1;
        g_selOrder.clear();
        ClustDrag = g_superDrag = -1;
        g_lassoActive = false;
        g_plotPointDrag = 0;
        g_tmpWindowDrag = 0;
        g_clusterPlotOn = false;
        g_camera.distance = 200;
        g_dragObject = -1;
    }

private:
    MouseState mouse;
    int obj, cluster, sclust;
    ClusterClass* inner;
    int name, handle, drop, box, graph;
    char mini, pad, tmp;
    int pinned, current;
    std::vector<int> sel;
    int clustDrag, superDrag;
    bool lasso;
    int plotDrag;
    char tmpDrag;
    bool plotOn;
    float distance;
    int dragObj;
};

}  // namespace

// ---------------------------------------------------------------- reader

TEST_F(ContextHelpTest, StateFieldsGiveMasksValuesAndOrGroups)
{
    // Column indexes of the shortcut, help and priority fields; the state fields follow them.
    const HelpColumns cols{0, 1, 2};
    struct Case {
        const char* name;
        std::vector<std::pair<int, QString>> fields;  // by column k - 1
        // mask holds the bits a record tests; value holds those of them that must be set.
        uint32_t mask, value;
        std::vector<uint32_t> groupMasks, groupValues;
    };
    // A field "1:n" with n of 2 or more joins OR-group n, and a negative n joins the same group
    // with the bit required clear. For "1:2 1:2 1:-2" this gives group mask 0x7 and value 0x3.
    // Group 12 is shown to be read as a plain condition.
    const Case cases[] = {
        {"1:1 must be set", {{0, "1:1"}}, 0x1, 0x1, {}, {}},
        {"1 0 must be clear", {{3, "1 0"}}, 0x8, 0x0, {}, {}},
        {"0:1 not tested", {{0, "0:1"}}, 0, 0, {}, {}},
        {"11 not tested", {{0, "11"}}, 0, 0, {}, {}},
        {"1:12 is plain, not group 12", {{5, "1:12"}}, 0x20, 0x20, {}, {}},
        {"1:2 1:2 1:-2 are one group 2", {{0, "1:2"}, {1, "1:2"}, {2, "1:-2"}}, 0, 0, {0x7}, {0x3}},
        {"groups in ascending number", {{0, "1:7"}, {1, "1:3"}, {2, "1:-7"}}, 0, 0, {0x2, 0x5}, {0x2, 0x1}},
        {"column 33 speaks of bit 0", {{32, "1:1"}}, 0x1, 0x1, {}, {}},
        {"the extremes of int32", {{0, "1:2147483647"}, {1, "1:-2147483648"}}, 0, 0, {0x1, 0x2}, {0x1, 0x0}},
        {"a group beyond 64 bits is group 0", {{0, "1:99999999999999999999"}}, 0, 0, {0x1}, {0x0}},
        {"a non-numeric group is group 0 (clear)", {{0, "1:x"}, {1, "1:-0"}}, 0, 0, {0x3}, {0x0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList fields = {"%MouseL", "help", "5"};
        int last = 0;
        for (const auto& f : c.fields) last = std::max(last, f.first);
        // The state fields go only as far as the highest index used, so these lines are shorter
        // than the 29 fields of a full table line.
        QStringList states = Repeated(last + 1);
        for (const auto& f : c.fields) states[f.first] = f.second;
        HelpRecord r;
        ASSERT_TRUE(HelpFileParseLine((fields + states).join('\t'), cols, r));
        EXPECT_EQ(r.mask, c.mask);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.groupMasks, c.groupMasks);
        EXPECT_EQ(r.groupValues, c.groupValues);
        // Priority 5 comes from the third field, "5".
        EXPECT_EQ(r.priority, 5);
        EXPECT_FALSE(r.hidden);
    }
}

TEST_F(ContextHelpTest, LinesThatGiveNoRecordAndTheirPriority)
{
    const HelpColumns cols{0, 1, 2};
    HelpRecord r;
    // Each of these lines gives no record: too few fields, no priority field, empty help text, or
    // a header without a priority column (index -1).
    EXPECT_FALSE(HelpFileParseLine("only one field", cols, r));
    EXPECT_FALSE(HelpFileParseLine("%MouseL\t", cols, r)) << "no priority field";
    EXPECT_FALSE(HelpFileParseLine("%MouseL\t\t5\t1:1", cols, r)) << "empty help";
    EXPECT_FALSE(HelpFileParseLine("a\tb\t1", HelpColumns{0, 1, -1}, r)) << "header without Prio";
    // A priority that is not a number still gives a record, with priority 0.
    ASSERT_TRUE(HelpFileParseLine("a\tb\tlow", cols, r));
    EXPECT_EQ(r.priority, 0);
    EXPECT_EQ(r.shortcut, "a");
    EXPECT_EQ(r.help, "b");
}

TEST_F(ContextHelpTest, HeaderColumnsAndTheLocaleFallback)
{
    struct Case {
        const char* header;
        const char* locale;
        HelpColumns expected;
    };
    // Columns are found by name in any order. "Priority" counts as the priority column but "Pri"
    // does not, and names that differ in case are not found (-1).
    const Case cases[] = {
        {"Shortcut_en_US\tHelp_en_US\tPrio", "", {0, 1, 2}},
        {"Prio\tx\tHelp_en_US\tShortcut_en_US", "", {3, 2, 0}},
        {"Shortcut_en_US\tHelp_en_US\tPriority", "", {0, 1, 2}},
        {"Shortcut_en_US\tHelp_en_US\tPri", "", {0, 1, -1}},
        {"Shortcut_fr_FR\tHelp_fr_FR\tShortcut_en_US\tHelp_en_US\tPrio", "fr_FR", {0, 1, 4}},
        // No French help column: both fall back to English.
        {"Shortcut_fr_FR\tShortcut_en_US\tHelp_en_US\tPrio", "fr_FR", {1, 2, 3}},
        // No English help column either: the French shortcut column stays.
        {"Shortcut_fr_FR\tShortcut_en_US\tPrio", "fr_FR", {1, -1, 2}},
        {"shortcut_en_US\thelp_en_US\tprio", "", {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const HelpColumns got = HelpFileParseHeader(c.header, c.locale);
        EXPECT_EQ(got.shortcut, c.expected.shortcut);
        EXPECT_EQ(got.help, c.expected.help);
        EXPECT_EQ(got.priority, c.expected.priority);
    }

    // Through the overlay: the translation loaded and a French locale.
    g_translatorLoaded = true;
    QLocale::setDefault(QLocale("fr_FR"));
    Write("helpfile.txt", "\xEF\xBB\xBFShortcut_fr_FR\tShortcut_en_US\tHelp_en_US\tPrio\n"
                          "fr\ten\tEnglish help\t3\n");
    ContextHelp help(nullptr);
    ASSERT_EQ(help.records.size(), 1u);
    EXPECT_EQ(help.records[0].shortcut, "en");
    EXPECT_EQ(help.records[0].help, "English help");

    // A header without "Prio" contributes nothing.
    Write("helpfile.txt", "Shortcut_en_US\tHelp_en_US\tPri\na\tb\t3\n");
    EXPECT_TRUE(ContextHelp(nullptr).records.empty());
}

TEST_F(ContextHelpTest, RecordsAreOrderedByPriorityLaterReadFirstAcrossBothTables)
{
    // Expected order: higher priority first. Among equal priorities, the line read later comes
    // first, and kestohelp.txt is read after helpfile.txt, so "5 third" leads the 5s. Line "d" has
    // no help and is dropped. Line "e" has a priority that is not a number, so it gets 0 and comes
    // last.
    Write("helpfile.txt", Table({Line("a", "5 first", "5"), Line("b", "5 second", "5"), Line("c", "7", "7"),
                                 Line("d", "", "9"), Line("e", "none", "x")}));
    Write("kestohelp.txt", Table({Line("f", "5 third", "5"), Line("g", "7 plug-in", "7")}));
    ContextHelp help(nullptr);
    EXPECT_EQ(Helps(help), (QStringList{"7 plug-in", "7", "5 third", "5 second", "5 first", "none"}));
}

TEST_F(ContextHelpTest, DamagedTablesAreReadOrSkippedWithoutACrash)
{
    struct Case {
        const char* name;
        // Only the null QByteArray() skips writing; the "" case writes a file of zero bytes.
        QByteArray helpfile;  // empty: no file
        QStringList helps;
    };
    // The help field holds two bytes that are not valid UTF-8, between readable words.
    QByteArray invalid = Table({Line("a", "bad \xFF\xFE bytes", "5")});
    const QString longHelp(100000, 'x');
    const Case cases[] = {
        {"no table", QByteArray(), {}},
        {"only a byte-order mark", "\xEF\xBB\xBF", {}},
        {"an empty file", "", {}},
        {"a 100,000-character line", Table({Line("a", longHelp, "5")}), {longHelp}},
        {"a 100,000-field line", Table({"a\tlong\t5\t" + Repeated(50000, "1:3").join('\t')}), {"long"}},
        {"bytes that are not UTF-8", invalid, {QString::fromUtf8("bad \xEF\xBF\xBD\xEF\xBF\xBD bytes")}},
        {"no line end at the end", Table({Line("a", "last", "5")}), {"last"}},
        {"Windows line ends", Table({Line("a", "crlf", "5") + "\r", Line("b", "two", "4")}), {"crlf", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file is removed first, so the no-table case really finds no file.
        QFile::remove(m_dir.path() + "/helpfile.txt");
        if (!c.helpfile.isNull()) Write("helpfile.txt", c.helpfile);
        ContextHelp help(nullptr);
        EXPECT_EQ(Helps(help), c.helps);
        help.UpdateState(true, true);
        // The overlay's bounding rectangle is null exactly when there are no rows, even for the
        // damaged tables.
        EXPECT_EQ(help.BoundingRect().isNull(), help.rows.empty());
    }
    // The long line's 50,000 OR-group conditions name one group.
    Write("helpfile.txt", Table({"a\tlong\t5\t" + Repeated(50000, "1:2147483647").join('\t')}));
    ContextHelp help(nullptr);
    ASSERT_EQ(help.records.size(), 1u);
    EXPECT_EQ(help.records[0].groupMasks, std::vector<uint32_t>{0xffffffffu});
}

TEST_F(ContextHelpTest, StoredHiddenRowsAreReadByRecordNumber)
{
    Write("helpfile.txt", Table({Line("a", "zero", "9"), Line("b", "one", "8"), Line("c", "two", "7")}));
    {
        QSettings s;
        s.beginGroup("Contexthelp");
        s.setValue("abc", true);  // not a number: record 0
        // Neither key names an existing record: there are three records, numbered 0 to 2.
        s.setValue("99999", true);
        s.setValue("-1", true);
        s.setValue("2", true);
        // A key stored as false does not hide its record.
        s.setValue("1", false);
    }
    ContextHelp help(nullptr);
    ASSERT_EQ(help.records.size(), 3u);
    EXPECT_TRUE(help.records[0].hidden);
    EXPECT_FALSE(help.records[1].hidden);
    EXPECT_TRUE(help.records[2].hidden);
}

// ---------------------------------------------------------------- state

TEST_F(ContextHelpTest, EachStateBitComesFromItsOwnSceneVariable)
{
    SceneState scene;
    // With every global idle, no state bit may be set.
    ASSERT_EQ(ContextHelpStateMask(), 0u) << "idle";
    ClusterClass* someGroup = reinterpret_cast<ClusterClass*>(&scene);  // only compared with null
    // The lambda at index b sets exactly the global behind bit b, so their order is the bit order.
    const std::vector<std::function<void()>> bits = {
        [] { g_mouse.leftDown = 1; },         [] { g_mouse.middleDown = 1; },  [] { g_mouse.rightDown = 1; },
        [] { g_mouse.shift = 1; },            [] { g_mouse.alt = 1; },         [] { g_mouse.control = 1; },
        [] { ObjSelect = 0; },                [] { ClusterSelect = 0; },       [] { SclusterSelect = 0; },
        [&] { g_rootInnerCluster = someGroup; }, [] { ClusterNameSelect = 0; }, [] { ClusterHandleSelect = 0; },
        [] { ClusterDrop = 0; },              [] { BoxSelected = 0; },         [] { GraphSelect = 0; },
        [] { g_minimapHover = 1; },           [] { g_padHover = 1; },          [] { g_tmpWindowHover = 1; },
        [] { g_pinnedObject = 0; },           [] { g_currentObject = 0; },     [] { g_selOrder = {3}; },
        [] { ClustDrag = 0; },                [] { g_superDrag = 0; },         [] { g_lassoActive = true; },
        [] { g_plotPointDrag = 1; },          [] { g_tmpWindowDrag = 1; },     [] { g_clusterPlotOn = true; },
        [] { g_camera.distance = 59.9f; },    [] { g_dragObject = 0; },
    };
    ASSERT_EQ(bits.size(), 29u);
    for (size_t b = 0; b < bits.size(); ++b) {
        SCOPED_TRACE(b);
        // Back to idle before each lambda, so the mask must equal that single bit.
        SceneState::Idle();
        bits[b]();
        EXPECT_EQ(ContextHelpStateMask(), 1u << b);
    }
    SceneState::Idle();
    // The zoom bit's limit: 59.9 sets it, 60 does not.
    g_camera.distance = 60.0f;
    EXPECT_EQ(ContextHelpStateMask(), 0u) << "60 is not zoomed in";
}

TEST_F(ContextHelpTest, RowsFollowTheStateAndAnOrGroupNeedsOneMember)
{
    SceneState scene;
    // Bits 0..2 are the left, middle and right buttons.
    Write("helpfile.txt", Table({Line("%MouseL", "left", "9", {{0, "1:1"}}),
                                 Line("%MouseM", "any", "8", {{0, "1:2"}, {1, "1:2"}, {2, "1:-2"}}),
                                 Line("%MouseR", "hidden", "7"), Line("x", "always", "1")}));
    ContextHelp help(nullptr);
    // Records are ordered by priority, so index 2 is the "hidden" line, priority 7.
    help.records[2].hidden = true;
    struct Case {
        int left, middle, right;
        QStringList shown;
    };
    // The "any" row's group holds when the left or middle button is down or the right button is
    // up; one member is enough. Case 1,0,1 shows it through the left button alone.
    const Case cases[] = {
        {0, 0, 0, {"any", "always"}},     // third bit clear
        {0, 0, 1, {"always"}},            // no member holds
        {1, 0, 1, {"left", "any", "always"}},
        {0, 1, 1, {"any", "always"}},
        {1, 1, 0, {"left", "any", "always"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1%2%3").arg(c.left).arg(c.middle).arg(c.right).toStdString());
        g_mouse.leftDown = c.left;
        g_mouse.middleDown = c.middle;
        g_mouse.rightDown = c.right;
        help.UpdateState(false, false);
        EXPECT_EQ(ShownHelps(help), c.shown);
        std::vector<int> records;
        for (const auto& r : help.rows) records.push_back(r->record);
        // shownRecords must list the same record indexes as the rows, in the same order.
        EXPECT_EQ(help.shownRecords, records);
    }
    // Hidden rows only when asked for.
    help.UpdateState(true, true);
    EXPECT_EQ(ShownHelps(help), (QStringList{"left", "any", "hidden", "always"}));
    help.UpdateState(true, false);
    EXPECT_EQ(ShownHelps(help), (QStringList{"left", "any", "always"}));
}

TEST_F(ContextHelpTest, AnUnchangedStateDoesNoWorkUnlessForced)
{
    SceneState scene;
    Write("helpfile.txt", Table({Line("x", "always", "1")}));
    ContextHelp help(nullptr);
    help.UpdateState(false, false);
    ASSERT_EQ(help.rows.size(), 1u);
    // An odd rectangle placed in leftBox shows whether a layout ran: any layout overwrites it.
    const QRect sentinel(1, 2, 3, 4);
    help.leftBox = sentinel;
    // Same state and no force: no layout runs.
    help.UpdateState(false, false);
    EXPECT_EQ(help.leftBox, sentinel) << "no relayout";
    help.UpdateState(true, false);
    EXPECT_NE(help.leftBox, sentinel);

    // The same text size leaves the layout; another size relayouts at once.
    help.leftBox = sentinel;
    // Setting the size already in use does not lay out again.
    help.SetTextSize(help.fontSize);
    EXPECT_EQ(help.leftBox, sentinel);
    const int width = [&] {
        help.UpdateState(true, false);
        return help.BoundingRect().width();
    }();
    // A different size lays out at once, with no UpdateState call needed.
    help.SetTextSize(help.fontSize + 10);
    EXPECT_GT(help.BoundingRect().width(), width);
    EXPECT_EQ(help.font.pointSize(), help.fontSize);
    EXPECT_EQ(help.font.family(), "Arial");
}

TEST_F(ContextHelpTest, WithoutTablesThereAreNoRowsAndNothingIsPainted)
{
    ContextHelp help(nullptr);
    help.UpdateState(true, true);
    EXPECT_TRUE(help.rows.empty());
    EXPECT_TRUE(help.BoundingRect().isNull());
    // The image starts fully transparent, so any pixel that Paint touches would differ from 0.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    help.Paint(&painter, 10, 10);
    painter.end();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(image.pixel(x, y), 0u);
}

TEST_F(ContextHelpTest, LayoutJoinsTheTwoColumnsAndPaintFillsThem)
{
    SceneState scene;
    const QString longHelp = "A help text long enough to wrap inside the two hundred pixels of its column, "
                             "several times over at any ordinary font size";
    Write("helpfile.txt", Table({Line("%MouseL + %Ctrl", longHelp, "9"), Line("plain", "short", "8")}));
    ContextHelp help(nullptr);
    help.LoadIcons();
    help.UpdateState(true, false);
    ASSERT_EQ(help.rows.size(), 2u);
    const QFontMetrics fm(help.font);
    // The margin m is twice the larger of 4 and the font's leading; with a leading of 0 it is 8.
    const int m = 2 * std::max(4, fm.leading());
    const HelpRow& first = *help.rows[0];
    const HelpRow& second = *help.rows[1];
    // Each %name becomes a "%" in the text plus a picture. The two names here take pictures 0 and
    // 9 of the loaded set, compared by cache key, so they are the same pixmaps and not copies.
    EXPECT_EQ(first.shortcutText, "% + %");
    EXPECT_EQ(first.pictures.size(), 2u);
    EXPECT_EQ(first.pictures[0].cacheKey(), help.pictures[0].cacheKey());
    EXPECT_EQ(first.pictures[1].cacheKey(), help.pictures[9].cacheKey());

    // Help column: wrapped in 200 x 400, right-aligned on its widest row.
    const QSize wrapped = fm.boundingRect(QRect(0, 0, 200, 400), Qt::TextWordWrap | Qt::AlignRight, longHelp).size();
    EXPECT_EQ(first.helpRect.size(), wrapped);
    EXPECT_LE(wrapped.width(), 200);
    EXPECT_GT(wrapped.height(), fm.height());
    // W is the widest help text over all rows, so every row in the right column has the same
    // width.
    const int W = std::max(wrapped.width(), fm.boundingRect(QRect(0, 0, 200, 400), Qt::AlignRight, "short").width());
    EXPECT_EQ(first.rightRow.width(), W + 2 * m);
    EXPECT_EQ(first.rightRow.height(), wrapped.height() + 2 * m);
    // The first row's text starts at y 0, so its box begins one margin above. Rows then stack with
    // no gap, since QRect's bottom is inclusive.
    EXPECT_EQ(first.rightRow.top(), -m);
    EXPECT_EQ(second.rightRow.top(), first.rightRow.bottom() + 1);
    EXPECT_EQ(first.helpRect.right(), first.rightRow.right() - m);

    // Left column: pieces and square pictures on one line, L + 2m wide.
    ASSERT_EQ(first.textRects.size(), 3u);
    ASSERT_EQ(first.pictureRects.size(), 2u);
    // Pictures are squares as tall as a line of text, s by s. Here the picture comes first at x m,
    // the second piece of text starts right after it at m + s, and the second picture follows that
    // piece.
    const int s = first.textRects[0].height();
    EXPECT_EQ(first.pictureRects[0], QRect(m, 0, s, s));
    EXPECT_EQ(first.textRects[1].left(), m + s);
    EXPECT_EQ(first.pictureRects[1].left(), first.textRects[1].right() + 1);
    const int lineL = first.pictureRects[1].right() + 1 - m;
    // L is the widest left line over all rows, without margins; "plain" is measured on a single
    // line in a box that never limits it.
    const int L = std::max(lineL, fm.boundingRect(QRect(0, 0, 100000, 1000), Qt::TextSingleLine, "plain").width());
    EXPECT_EQ(first.leftRow.width(), L + 2 * m);
    EXPECT_EQ(second.textRects[0].top(), second.helpRect.top()) << "aligned with the help text";

    // Columns joined: the right one starts where the left one ends.
    EXPECT_EQ(help.rightBox.left(), help.leftBox.right() + 1);
    // The left column is L + 2m wide, and the right column's rows begin at that x.
    EXPECT_EQ(first.rightRow.left(), L + 2 * m);
    EXPECT_EQ(help.BoundingRect(), help.leftBox.united(help.rightBox));

    // Painting: the two boxes in their colours at the chosen opacity.
    g_dOptions.contextHelpOpacity = 160;
    const QRect box = help.BoundingRect();
    QImage image(box.width() + 20, box.height() + 20, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    // The y offset subtracts box.top(), which is -m, so the top of the box lands at y 10.
    help.Paint(&painter, 10, 10 - box.top());
    painter.end();
    const auto expectPixel = [&](QPoint at, QColor want) {
        const QColor got = QColor::fromRgba(image.pixel(at));
        EXPECT_NEAR(got.alpha(), want.alpha(), 2);
        EXPECT_NEAR(got.red(), want.red(), 2);
        EXPECT_NEAR(got.green(), want.green(), 2);
        EXPECT_NEAR(got.blue(), want.blue(), 2);
    };
    // Margins hold no text.
    expectPixel(QPoint(12, 11), QColor(0, 128, 255, 160));
    expectPixel(QPoint(10 + help.rightBox.left() + 2, 11), QColor(0, 255, 255, 160));
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
}

TEST_F(ContextHelpTest, TheConfigurationDialogHidesRowsAndStoresOnlyHiddenOnes)
{
    SceneState scene;
    Write("helpfile.txt", Table({Line("a", "zero", "9"), Line("b", "one", "8"), Line("c", "two", "7")}));
    // Record 1 is stored as hidden before the overlay reads the store.
    QSettings().setValue("Contexthelp/1", true);
    ContextHelp help(nullptr);
    ASSERT_TRUE(help.records[1].hidden);
    help.UpdateState(true, false);
    EXPECT_EQ(ShownHelps(help), (QStringList{"zero", "two"}));

    // Show "one" again (its row is listed though hidden) and hide "two".
    ModalScript::Answer a;
    int popupWhileOpen = 0;
    a.fill = [&](QDialog* d) {
        popupWhileOpen = g_popupOpen;
        auto* area = d->findChild<RenderArea*>("RenderArea");
        ASSERT_NE(area, nullptr);
        // The dialog lists all three records, the hidden one included; hidden mirrors their flags.
        ASSERT_EQ(area->rowRects.size(), 3u);
        EXPECT_EQ(area->hidden, (std::vector<bool>{false, true, false}));
        auto release = [&](int y) {
            QMouseEvent e(QEvent::MouseButtonRelease, QPointF(12, y), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(area, &e);
        };
        // A release on the header at y 10 flips the whole list: first to all hidden, then back to
        // all shown.
        release(10);  // the header: all hidden
        EXPECT_EQ(area->hidden, (std::vector<bool>{true, true, true}));
        release(10);  // and all shown
        EXPECT_EQ(area->hidden, (std::vector<bool>{false, false, false}));
        release(area->rowRects[2].center().y());
        EXPECT_EQ(area->hidden, (std::vector<bool>{false, false, true}));
        // A release below the last row changes nothing.
        release(area->rowRects[2].bottom() + 50);  // below every row
        EXPECT_EQ(area->hidden, (std::vector<bool>{false, false, true}));
    };
    ModalScript::Queue(a);
    // The dialog is accepted, so the flags are applied: "one" is shown again and "two" hidden.
    ContextHelpConfigure(&help);
    EXPECT_EQ(popupWhileOpen, 1);
    EXPECT_EQ(g_popupOpen, 0);
    EXPECT_EQ(ShownHelps(help), (QStringList{"zero", "one"}));
    {
        QSettings s;
        s.beginGroup("Contexthelp");
        // Only hidden records are stored: key "1" is gone and key "2" is true.
        EXPECT_EQ(s.childKeys(), QStringList{"2"});
        EXPECT_TRUE(s.value("2").toBool());
    }
    // What was shown again stays shown after a restart.
    ContextHelp restarted(nullptr);
    EXPECT_FALSE(restarted.records[1].hidden);
    EXPECT_TRUE(restarted.records[2].hidden);

    // Rejected: no flag changes, nothing stored.
    ModalScript::Answer no;
    // A rejected dialog must change no flag and no stored value.
    no.accepted = false;
    ModalScript::Queue(no);
    // Reset to 0 first, so the check after the call shows the rejected dialog left it at 0 too.
    g_popupOpen = 0;
    ContextHelpConfigure(&restarted);
    EXPECT_EQ(g_popupOpen, 0);
    EXPECT_TRUE(restarted.records[2].hidden);
    EXPECT_EQ(QSettings().value("Contexthelp/2").toBool(), true);
    // Both dialogs, accepted and rejected, were logged.
    ASSERT_EQ(ModalScript::ShownLog().size(), 2);
    EXPECT_EQ(ModalScript::ShownLog()[0].title, "Dialog");
}

TEST_F(ContextHelpTest, ResetForgetsTheHiddenRows)
{
    SceneState scene;
    Write("helpfile.txt", Table({Line("a", "zero", "9"), Line("b", "one", "8")}));
    QSettings().setValue("Contexthelp/0", true);
    ContextHelp help(nullptr);
    help.UpdateState(true, false);
    EXPECT_EQ(ShownHelps(help), QStringList{"one"});
    ContextHelpReset();  // no window here: only the store
    EXPECT_FALSE(QSettings().childGroups().contains("Contexthelp"));
    // ShowAll clears the flags held in memory, and Rebuild makes the rows again from the records.
    help.ShowAll();
    help.Rebuild();
    EXPECT_EQ(ShownHelps(help), (QStringList{"zero", "one"}));
}

// ---------------------------------------------------------------- with the window's commands

namespace {

// Fixture: the main window is present, so command names can be looked up. The install data folder
// is saved after the base setup and restored before the base teardown.
class ContextHelpWindow : public windowtest::Test {
protected:
    void SetUp() override
    {
        windowtest::Test::SetUp();
        m_savedDir = g_installDataDir;
        settingstest::ClearStore();
    }
    void TearDown() override
    {
        g_installDataDir = m_savedDir;
        windowtest::Test::TearDown();
    }
    QString m_savedDir;
};

}  // namespace

TEST_F(ContextHelpWindow, TheShippedTablesNameOnlyKnownCommandsAndInputs)
{
    SceneState scene;
    // These are the tables shipped in the application's Data folder.
    g_installDataDir = QCoreApplication::applicationDirPath() + "/Data/";
    ContextHelp help(nullptr);
    int lines = 0;
    for (const char* name : {"helpfile.txt", "kestohelp.txt"}) {
        QFile f(g_installDataDir + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // Non-empty lines minus the header line, for both files; the sum must equal the record
        // count, so each such line gives a record.
        lines += QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).size() - 1;
    }
    EXPECT_EQ(int(help.records.size()), lines) << "every row holds help text";
    const QRegularExpression wordBoundary("\\b");
    for (const HelpRecord& r : help.records) {
        SCOPED_TRACE(r.shortcut.toStdString());
        EXPECT_FALSE(r.help.isEmpty());
        // Splitting at word boundaries puts each name right after a part ending in '%'. For
        // example, "%MouseL + %Ctrl" splits into "%", "MouseL", " + %" and "Ctrl", so MouseL and
        // Ctrl are checked.
        const QStringList parts = r.shortcut.split(wordBoundary, Qt::SkipEmptyParts);
        for (int p = 0; p + 1 < parts.size(); ++p) {
            if (!parts[p].endsWith('%')) continue;
            const QString name = parts[p + 1];
            // Each name must be either a main action's object name or one of the overlay's input
            // names.
            EXPECT_TRUE(MainActionByName(name) || help.inputNames.contains(name)) << name.toStdString();
        }
    }
    help.UpdateState(true, false);
    EXPECT_FALSE(help.rows.empty()) << "the idle state shows help";
}

TEST_F(ContextHelpWindow, CommandNamesGiveTheirIconAndCurrentKeys)
{
    SceneState scene;
    QTemporaryDir dir;
    g_installDataDir = dir.path() + "/";
    QFile f(g_installDataDir + "helpfile.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Table({Line("%MouseL + %actionX", "cut", "5"), Line("%actionNoIcon and %nothing%", "plain", "4")}));
    f.close();
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    // The actions are parented to the window, and adding them to shortcutActions lets the overlay
    // find them by object name.
    auto* x = new QAction(QIcon(pixmap), "Cut it", window.data());
    x->setObjectName("actionX");
    x->setShortcut(QKeySequence("Ctrl+X"));
    auto* noIcon = new QAction("Bare", window.data());
    noIcon->setObjectName("actionNoIcon");
    noIcon->setShortcut(QKeySequence("F4"));
    window->shortcutActions << x << noIcon;

    ContextHelp help(nullptr);
    help.LoadIcons();
    help.UpdateState(true, false);
    ASSERT_EQ(help.rows.size(), 2u);
    const HelpRow& row = *help.rows[0];
    // A known action with an icon adds a picture and its current key in parentheses, after the
    // placeholder.
    EXPECT_EQ(row.shortcutText, "% + % (Ctrl+X) ");
    ASSERT_EQ(row.pictures.size(), 2u);
    EXPECT_EQ(row.pictures[0].cacheKey(), help.pictures[0].cacheKey());
    EXPECT_EQ(row.pictures[1].cacheKey(), x->icon().cacheKey());
    // An action with no icon gives only its key text and no picture, and "%nothing%" adds neither
    // text nor a picture.
    EXPECT_EQ(help.rows[1]->shortcutText, " (F4)  and ");
    EXPECT_TRUE(help.rows[1]->pictures.empty());

    // New keys show after a rebuild.
    x->setShortcut(QKeySequence("Ctrl+Shift+K"));
    help.Rebuild();
    EXPECT_EQ(help.rows[0]->shortcutText, "% + % (Ctrl+Shift+K) ");
    // The actions are taken out of the window's list again so they do not stay registered.
    window->shortcutActions.removeAll(x);
    window->shortcutActions.removeAll(noIcon);
}
