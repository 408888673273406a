// The plug-in's options record: its stored form, the corrections applied when
// it is read, its place in the settings store and the plug-in's share of Reset
// Preferences.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <QDataStream>
#include <QScopedPointer>
#include <QSettings>

#include "Preferences/Options.h"
#include "molspecific/PgOptions.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"

using namespace settingstest;

namespace {

// The three colours that reading, loading and Reset put in place of unusable values: white and
// grey replace a background and foreground that are equal, and red replaces a black highlight.
const QColor kWhite(255, 255, 255);
const QColor kGrey(150, 150, 150);
const QColor kRed(255, 0, 0);
// The settings file stores variants in the Qt 4.0 stream form, where a user
// type has the id 127.
const quint32 kStoredUserType = 127;

// Every field is set away from its zeroed value, the three run-time switches included, so a step
// that drops or overwrites a field shows up in Same. The colours and size are also values the
// read-time corrections keep: background differs from foreground, the highlight is not black, and
// 300 is within the accepted sizes.
PgOptions Pattern()
{
    PgOptions o;
    o.useChirality = true;
    o.useAromaticity = true;
    o.imageSize = 300;
    o.bgColor = QColor(10, 20, 30);
    o.fgColor = QColor(200, 100, 50);
    o.scaffoldColor = QColor(0, 128, 255);
    o.molportTimeout = 45;
    o.scaffoldsMatchGrouping = true;
    o.scaffoldsBuilt = true;
    o.scaffoldsHidden = true;
    return o;
}

// Every field, the run-time switches included.
::testing::AssertionResult Same(const PgOptions& a, const PgOptions& b)
{
    // Both records are formatted to one line of text and the lines are compared, so a failure
    // prints every field of both. Alpha is part of each colour, so an opaque and a transparent
    // black differ, while any two invalid colours print "invalid" and count as equal.
    auto text = [](const PgOptions& o) {
        auto c = [](const QColor& x) {
            return x.isValid() ? QString("%1,%2,%3,%4").arg(x.red()).arg(x.green()).arg(x.blue()).arg(x.alpha())
                               : QString("invalid");
        };
        return QString("chir %1 arom %2 size %3 bg %4 fg %5 scaf %6 timeout %7 match %8 built %9 hidden %10")
            .arg(o.useChirality)
            .arg(o.useAromaticity)
            .arg(o.imageSize)
            .arg(c(o.bgColor))
            .arg(c(o.fgColor))
            .arg(c(o.scaffoldColor))
            .arg(o.molportTimeout)
            .arg(o.scaffoldsMatchGrouping)
            .arg(o.scaffoldsBuilt)
            .arg(o.scaffoldsHidden);
    };
    if (text(a) == text(b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << qPrintable(text(a)) << "\n   vs " << qPrintable(text(b));
}

// What an unreadable stored value gives: zeros, corrected.
PgOptions ZeroCorrected()
{
    // A default record with the values the corrections give when every stored value is zero: size
    // 0 becomes 128, background equal to foreground becomes white and grey, a black highlight
    // becomes red, and a time-out of 0 becomes 60.
    PgOptions o;
    o.imageSize = 128;
    o.bgColor = kWhite;
    o.fgColor = kGrey;
    o.scaffoldColor = kRed;
    o.molportTimeout = 60;
    return o;
}

// A payload written item by item in the stored order, independent of the
// record's own writer.
QByteArray Payload(bool chir, bool arom, const QColor& bg, const QColor& fg, qint32 size, qint32 timeout,
                   const QColor& scaffold)
{
    // The size and time-out come after the two colours, not next to the booleans. The bytes are
    // written with the 4.0 stream version, and the stored-order test expects the record's writer
    // to produce these same bytes in 5.15 as well.
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_4_0);
    s << chir << arom << bg << fg << size << timeout << scaffold;
    return bytes;
}

// The plug-in writes under the "options" group, so its value ends up at "options/pg". The store is
// closed when the scoped pointer goes out of scope, and QSettings writes pending changes when it
// is destroyed.
void Save()
{
    QScopedPointer<QSettings> s(Store());
    s->beginGroup("options");
    Pg_SavePrefs(*s);
    s->endGroup();
}

// This reads back through the same group as Save, using a fresh store object so it reads what the
// file holds rather than what an open object has in memory.
void Load()
{
    QScopedPointer<QSettings> s(Store());
    s->beginGroup("options");
    Pg_LoadPrefs(*s);
    s->endGroup();
}

// Writes the settings file by hand, as a file from an earlier run (or a
// damaged one) would be: "pg" as a stored variant of the given type name with
// the given payload bytes.
void WriteStoredPg(const char* typeName, const QByteArray& payload)
{
    // The type id is followed by the name, written as a C string: a 32-bit length that counts the
    // terminating zero, then the bytes. The payload is then appended raw, the same way a stored
    // user-type variant is laid out.
    QByteArray variant;
    {
        QDataStream s(&variant, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_4_0);
        s << kStoredUserType << typeName;
    }
    variant += payload;
    WriteStoreFile({{"pg", variant}});
    // A fatal assertion inside the helper only ends the helper, so this stops here instead of
    // going on with a file that was never written.
    if (::testing::Test::HasFatalFailure()) return;
    // Qt keeps decoded values until the file changes on disk; each write gets
    // a time stamp of its own.
    static int writes = 0;
    // The counter gives each write a different argument (11 for the first, 12 for the next), so a
    // second write in the same test is not mistaken for the first.
    ForgetCachedStore(10 + ++writes);
}

}  // namespace

class PgOptionsStore : public ::testing::Test {
protected:
    // Each test starts with an empty store and a default record, so no test sees values left
    // behind by another.
    void SetUp() override
    {
        ClearStore();
        g_pgOptions = PgOptions();
    }
};

TEST_F(PgOptionsStore, RoundTripRestoresTheStoredFieldsAndClearsTheRunTimeSwitches)
{
    g_pgOptions = Pattern();
    Save();
    // The cache is dropped so the checks below read the file as written, not the values Save just
    // put in memory.
    ForgetCachedStore(100);
    {
        QScopedPointer<QSettings> s(Store());
        EXPECT_EQ(s->format(), QSettings::NativeFormat);
        EXPECT_TRUE(s->fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        EXPECT_EQ(QString(s->value("options/pg").typeName()), "PgOptions");
    }
    // "pg" resolves to the same meta-type id as PgOptions. That is why a value stored under the
    // type name "pg" still loads, as the later test with the alias shows.
    EXPECT_EQ(QMetaType::type("pg"), qMetaTypeId<PgOptions>());

    // scaffoldsBuilt is set before Load to show that loading clears the run-time switches rather
    // than keeping the live ones.
    g_pgOptions = PgOptions();
    g_pgOptions.scaffoldsBuilt = true;
    Load();
    PgOptions expected = Pattern();
    expected.scaffoldsMatchGrouping = false;
    expected.scaffoldsBuilt = false;
    expected.scaffoldsHidden = false;
    EXPECT_TRUE(Same(g_pgOptions, expected));
}

TEST_F(PgOptionsStore, StoredPayloadIsInItsFixedOrder)
{
    g_pgOptions = Pattern();
    Save();
    QVariant v;
    {
        QScopedPointer<QSettings> s(Store());
        v = s->value("options/pg");
    }
    // The variant as the settings file holds it: type id, type name, payload.
    QByteArray bytes;
    {
        // Writing the variant again with the 4.0 version reproduces the bytes the settings file
        // holds for it.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_0);
        out << v;
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 type = 0;
    QByteArray name;
    bool chir = false, arom = false;
    QColor bg, fg, scaffold;
    qint32 size = 0, timeout = 0;
    in >> type >> name >> chir >> arom >> bg >> fg >> size >> timeout >> scaffold;
    // A short payload would set the stream status to failed. atEnd then shows that nothing follows
    // the highlight colour.
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(type, kStoredUserType);
    // The name was read as a QByteArray that still ends in the writer's terminating zero. Building
    // it again from constData stops at that zero.
    EXPECT_EQ(QByteArray(name.constData()), "PgOptions");
    EXPECT_TRUE(chir);
    EXPECT_TRUE(arom);
    EXPECT_EQ(bg, QColor(10, 20, 30));
    EXPECT_EQ(fg, QColor(200, 100, 50));
    EXPECT_EQ(size, 300);
    EXPECT_EQ(timeout, 45);
    EXPECT_EQ(scaffold, QColor(0, 128, 255));

    // The record's writer alone gives the same payload in any stream version.
    for (QDataStream::Version version : {QDataStream::Qt_4_0, QDataStream::Qt_5_15}) {
        QByteArray mine;
        QDataStream s(&mine, QIODevice::WriteOnly);
        s.setVersion(version);
        s << Pattern();
        EXPECT_EQ(mine, Payload(true, true, QColor(10, 20, 30), QColor(200, 100, 50), 300, 45, QColor(0, 128, 255)));
    }
}

TEST(PgOptionsStream, ReadingCorrectsUnusableValues)
{
    struct Case {
        const char* what;
        QByteArray payload;
        PgOptions expected;
    };
    // Chirality is off, aromaticity is on and the time-out is 7, matching every payload below, so
    // each case differs only in the size and the three colours.
    auto rec = [](int size, QColor bg, QColor fg, QColor scaffold) {
        PgOptions o;
        o.useAromaticity = true;
        o.imageSize = size;
        o.bgColor = bg;
        o.fgColor = fg;
        o.scaffoldColor = scaffold;
        o.molportTimeout = 7;
        return o;
    };
    const QColor dark(30, 30, 30);
    const QColor blue(0, 0, 200);
    const QColor darkGrey(1, 1, 1);
    const QColor black(0, 0, 0);
    const QColor clearBlack(0, 0, 0, 0);
    // These cases mark the limits of the corrections. Sizes 1 to 1000 are kept, while 0, -5 and 1
    // << 30 become 128. Equal colours are replaced even when they are not black. A highlight is
    // replaced when its red, green and blue are all 0, whatever its alpha, while (1, 1, 1) is
    // kept.
    const std::vector<Case> cases = {
        {"usable values stay", Payload(false, true, dark, blue, 64, 7, darkGrey), rec(64, dark, blue, darkGrey)},
        {"size 0 becomes 128", Payload(false, true, dark, blue, 0, 7, kRed), rec(128, dark, blue, kRed)},
        {"bg == fg becomes white/grey", Payload(false, true, blue, blue, 64, 7, kRed), rec(64, kWhite, kGrey, kRed)},
        {"black highlight becomes red", Payload(false, true, dark, blue, 64, 7, black), rec(64, dark, blue, kRed)},
        {"transparent black highlight becomes red", Payload(false, true, dark, blue, 64, 7, clearBlack),
         rec(64, dark, blue, kRed)},
        {"all three at once", Payload(false, true, black, black, 0, 7, black), rec(128, kWhite, kGrey, kRed)},
        {"largest size the page gives stays", Payload(false, true, dark, blue, 1000, 7, kRed),
         rec(1000, dark, blue, kRed)},
        {"negative size becomes 128", Payload(false, true, dark, blue, -5, 7, kRed), rec(128, dark, blue, kRed)},
        {"huge size becomes 128", Payload(false, true, dark, blue, 1 << 30, 7, kRed), rec(128, dark, blue, kRed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (QDataStream::Version version : {QDataStream::Qt_4_0, QDataStream::Qt_5_15}) {
            QDataStream s(c.payload);
            s.setVersion(version);
            // The read starts from Pattern, so a field the stream does not carry keeps Pattern's
            // value and shows it was left untouched.
            PgOptions read = Pattern();
            s >> read;
            EXPECT_EQ(s.status(), QDataStream::Ok);
            PgOptions expected = c.expected;
            // The run-time switches are not part of the stream.
            expected.scaffoldsMatchGrouping = expected.scaffoldsBuilt = expected.scaffoldsHidden = true;
            EXPECT_TRUE(Same(read, expected));
        }
    }
}

TEST_F(PgOptionsStore, StoredRecordsAreCorrectedWhenLoaded)
{
    // This payload has all three faults at once: equal dark colours, size 0 and a black highlight.
    // Chirality true and the time-out of 30 are expected to pass through unchanged.
    WriteStoredPg("PgOptions", Payload(true, false, QColor(5, 5, 5), QColor(5, 5, 5), 0, 30, QColor(0, 0, 0)));
    {
        // Start-up reads "splash" first, and Qt decodes the whole group then,
        // before the plug-in's options are loaded.
        QScopedPointer<QSettings> s(Store());
        EXPECT_TRUE(s->value("options/splash", true).toBool());
    }
    Load();
    PgOptions expected = ZeroCorrected();
    expected.useChirality = true;
    expected.molportTimeout = 30;
    EXPECT_TRUE(Same(g_pgOptions, expected));

    // Under the alias name, a dark grey highlight stays.
    WriteStoredPg("pg", Payload(false, false, kWhite, kGrey, 96, 60, QColor(40, 40, 40)));
    Load();
    // The payload's own white and grey and both booleans being false give ZeroCorrected's values.
    // Only the size, the time-out and the highlight differ.
    expected = ZeroCorrected();
    expected.imageSize = 96;
    expected.molportTimeout = 60;
    expected.scaffoldColor = QColor(40, 40, 40);
    EXPECT_TRUE(Same(g_pgOptions, expected));
}

TEST_F(PgOptionsStore, MissingValueLeavesTheLiveOptions)
{
    {
        QScopedPointer<QSettings> s(Store());
        s->setValue("options/splash", true);
        s->setValue("pg", 5);  // outside the group: not the plug-in's value
    }
    // Here Pattern survives whole, switches included, unlike the round trip where a found value
    // clears them.
    g_pgOptions = Pattern();
    Load();
    EXPECT_TRUE(Same(g_pgOptions, Pattern()));
}

TEST_F(PgOptionsStore, ValueOfAnotherTypeGivesTheZeroedRecordCorrected)
{
    const std::vector<std::pair<const char*, QVariant>> foreign = {
        {"text", QVariant(QString("hello"))},
        {"number", QVariant(42)},
        {"colour", QVariant(QColor(1, 2, 3))},
        {"display options", QVariant::fromValue(DOptions())},
    };
    for (const auto& value : foreign) {
        SCOPED_TRACE(value.first);
        {
            QScopedPointer<QSettings> s(Store());
            // Each value is a readable variant of the wrong type, not a damaged one. Loading it
            // still replaces the whole live record, run-time switches included.
            s->setValue("options/pg", value.second);
        }
        g_pgOptions = Pattern();
        Load();
        EXPECT_TRUE(Same(g_pgOptions, ZeroCorrected()));
    }
}

TEST_F(PgOptionsStore, TruncatedOrDamagedRecordGivesTheZeroedRecordCorrected)
{
    const QByteArray good = Payload(true, true, QColor(10, 20, 30), QColor(200, 100, 50), 300, 45, kRed);
    // These payloads are cut short: three bytes short of the highlight's end, a single byte, and
    // empty.
    std::vector<QByteArray> payloads = {good.left(good.size() - 3), good.left(1), QByteArray()};
    // Model words of no colour model, in each colour's model byte (background,
    // foreground, highlight); 0x80 is -128 as the stream's signed byte.
    const std::pair<int, int> models[] = {{2, 99}, {2, QColor::ExtendedRgb + 1}, {2, 0x80}, {13, 0x80}, {32, 0x80}};
    for (const auto& bad : models) {
        QByteArray payload = good;
        payload[bad.first] = char(bad.second);
        payloads.push_back(payload);
    }
    for (const QByteArray& payload : payloads) {
        SCOPED_TRACE(payload.toHex().constData());
        QDataStream s(payload);
        PgOptions read = Pattern();
        s >> read;
        // Every damaged payload has to leave the stream in a failed state. The record read is the
        // corrected zero record, while the switches keep Pattern's true because the stream never
        // touches them.
        EXPECT_NE(s.status(), QDataStream::Ok);
        PgOptions expected = ZeroCorrected();
        expected.scaffoldsMatchGrouping = expected.scaffoldsBuilt = expected.scaffoldsHidden = true;
        EXPECT_TRUE(Same(read, expected));

        WriteStoredPg("PgOptions", payload);
        g_pgOptions = Pattern();
        Load();
        // Through the store the result is ZeroCorrected with its default switches, since the load
        // replaces the live record.
        EXPECT_TRUE(Same(g_pgOptions, ZeroCorrected()));
    }
}

// A field the store gives no usable value takes its own default, traced;
// the record's other fields are kept.
TEST_F(PgOptionsStore, UnusableFieldsTakeTheirDefaults)
{
    const struct {
        const char* what;
        QColor bg, fg, scaffold;
        qint32 timeout;
        const char* trace;
    } cases[] = {
        {"background", QColor(), kGrey, kRed, 30, "background colour invalid"},
        {"foreground", kWhite, QColor(), kRed, 30, "foreground colour invalid"},
        {"highlight", kWhite, kGrey, QColor(), 30, "highlight colour invalid"},
        {"zero time-out", kWhite, kGrey, kRed, 0, "vendor time-out 0 s unusable"},
        {"negative time-out", kWhite, kGrey, kRed, -5, "vendor time-out -5 s unusable"},
    };
    // Only one field is unusable in each case. The others are chosen so that no correction applies
    // to them, and any change points to the field under test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStoredPg("PgOptions", Payload(true, false, c.bg, c.fg, 96, c.timeout, c.scaffold));
        // Standard error is captured before Load so that the trace written while loading is
        // caught.
        testing::internal::CaptureStderr();
        Load();
        EXPECT_THAT(testing::internal::GetCapturedStderr(), ::testing::HasSubstr(c.trace));
        EXPECT_TRUE(g_pgOptions.useChirality);
        EXPECT_EQ(g_pgOptions.imageSize, 96);
        EXPECT_EQ(g_pgOptions.bgColor, kWhite);
        EXPECT_EQ(g_pgOptions.fgColor, kGrey);
        EXPECT_EQ(g_pgOptions.scaffoldColor, kRed);
        // A positive time-out is kept as stored, while 0 and -5 both become 60.
        EXPECT_EQ(g_pgOptions.molportTimeout, c.timeout > 0 ? c.timeout : 60);
    }
}

TEST_F(PgOptionsStore, ClearRemovesOnlyThePluginValueOfTheCurrentGroup)
{
    QScopedPointer<QSettings> s(Store());
    // Three keys are set up: the plug-in's own value, a neighbour in the same group, and a key
    // outside the group whose name starts with "pg".
    s->setValue("options/pg", 1);
    s->setValue("options/opt", 2);
    s->setValue("pgx", 3);
    // Clearing acts on the current group, so the group is opened first, just as Save and Load do.
    s->beginGroup("options");
    Pg_ClearPrefs(*s);
    s->endGroup();
    QStringList keys = s->allKeys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"options/opt", "pgx"}));
}

TEST(PgOptions, ResetPrefsWritesThePluginDefaultsAndItsShareOfTheOptions)
{
    struct Row {
        const char* field;
        std::function<void()> spoil;
        std::function<QString()> value;
        QString expected;
    };
    DOptions& d = g_dOptions;
    opt& o = g_opt;
    // All four components are printed, alpha included, so a reset that leaves alpha at the spoiled
    // 0.5 fails.
    auto color = [](const float* c) { return QString("%1 %2 %3 %4").arg(c[0]).arg(c[1]).arg(c[2]).arg(c[3]); };
    // All four components are set to the same value, alpha included.
    auto setColor = [](float* c, float v) {
        for (int i = 0; i < 4; ++i) c[i] = v;
    };
    // field, a value other than the reset one, the value after the reset
#define ROW(rec, field, other, after) \
    Row{#field, [&] { rec.field = other; }, [&] { return QString::number(rec.field); }, after}
// The value is formatted with QString::number, so boolean fields print as "1" and "0" and the
// expected column is written that way.
#define COLOR_ROW(rec, field, after) \
    Row{#field, [&] { setColor(rec.field, 0.5f); }, [&] { return color(rec.field); }, after}
    const std::vector<Row> table = {
        ROW(d, hideHydrogens, 0, "1"),
        ROW(d, showAtomNames, 0, "1"),
        ROW(d, makeRoomWhileMoving, true, "0"),
        ROW(d, makeRoomAfterMove, false, "1"),
        ROW(d, makeRoomOnGrow, false, "1"),
        ROW(d, molDrawStyle, 5, "0"),
        ROW(d, gridLines, 0, "1"),
        ROW(d, sceneFlagA, false, "1"),
        ROW(d, alwaysRefresh, false, "1"),
        ROW(d, rectangleLasso, true, "0"),
        ROW(d, sceneFlagC, true, "0"),
        ROW(d, moleculesOverSelection, false, "1"),
        ROW(d, sceneFlagI, false, "1"),
        ROW(d, sceneFlagJ, false, "1"),
        ROW(d, selectionStyle, 2, "0"),
        ROW(d, colorMarksOnTop, true, "0"),
        ROW(d, colorBarsInFront, true, "0"),
        ROW(d, titleLength, 12, "30"),
        ROW(d, infoSameLine, true, "0"),
        COLOR_ROW(d, backColor, "1 1 1 1"),
        COLOR_ROW(d, backColorBW, "0 0 0 1"),
        COLOR_ROW(d, backColorColor, "1 1 1 1"),
        Row{"toolbarProperty", [&] { o.toolbarProperty = "Cluster"; }, [&] { return o.toolbarProperty; }, " Title"},
        ROW(o, selOpacity, 0.1f, "0.7"),
        ROW(o, groupSaturation, 0.9f, "0.4"),
        ROW(o, superGroupSaturation, 0.9f, "0.4"),
        ROW(o, logPropertyEdits, false, "1"),
        ROW(o, advancedToolbar, false, "1"),
        ROW(o, pluginToolbar, false, "1"),
        ROW(o, tagToolbar, true, "0"),
    };
#undef ROW
#undef COLOR_ROW
    // Every field is spoiled before the reset, so each expected value can only come from
    // Pg_ResetPrefs writing it.
    for (const Row& row : table) row.spoil();
    // Fields outside the table are left alone.
    d.infoLength = 77;
    setColor(d.foreColorBW, 0.25f);
    o.iconSize = 16;
    g_pgOptions = Pattern();

    Pg_ResetPrefs();

    for (const Row& row : table) EXPECT_EQ(row.value(), row.expected) << row.field;
    EXPECT_EQ(d.infoLength, 77);
    EXPECT_EQ(color(d.foreColorBW), "0.25 0.25 0.25 0.25");
    EXPECT_EQ(o.iconSize, 16);

    // The plug-in's values after Reset match the corrected zero record: size 128, white, grey, red
    // and a time-out of 60.
    PgOptions expected;
    expected.imageSize = 128;
    expected.bgColor = kWhite;
    expected.fgColor = kGrey;
    expected.scaffoldColor = kRed;
    expected.molportTimeout = 60;
    // Run-time scaffold state is not a preference: it stays.
    expected.scaffoldsMatchGrouping = expected.scaffoldsBuilt = expected.scaffoldsHidden = true;
    EXPECT_TRUE(Same(g_pgOptions, expected));
    // The reset background has to be opaque white.
    EXPECT_EQ(g_pgOptions.bgColor.alpha(), 255);
}
