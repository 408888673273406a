// The options records: their stored byte form, the corrections applied when a
// stored record is read, the settings store entry points and the font table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QSettings>

#include "Preferences/Options.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"
#include "sirelmain/SirelMain.h"

using namespace settingstest;

using ::testing::HasSubstr;

namespace {

// The resource path that the start-up values and the black-and-white fallback put into the
// background image fields; several cases compare against it as text.
const char* const kBuiltin = ":/SirelMain/0Data/Background.png";

// Reads a pinned byte file from the test data's options folder. If the file cannot be opened the
// result is an empty array, so the size and equality checks that use it fail rather than crash.
QByteArray Fixture(const char* name)
{
    QFile f(TestDataPath(QString("options/") + name));
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// Writes one record with its operator<< at the given stream version. The default, Qt_5_15, is the
// version the pattern fixtures are compared at.
template <class T>
QByteArray Bytes(const T& record, QDataStream::Version version = QDataStream::Qt_5_15)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(version);
    s << record;
    return bytes;
}

// Reads into an existing target with a stream at QDataStream's default version and returns the
// stream status. Cases can then check both the status and what the read left in a prefilled
// target.
template <class T>
QDataStream::Status Read(const QByteArray& bytes, T& target)
{
    QDataStream s(bytes);
    s >> target;
    return s.status();
}

void SetColor(float* c, float r, float g, float b, float a)
{
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

// Compares the four components exactly, unlike ColorEqual's tolerance. It is used where the read
// must give back the very values written or copied.
bool SameColor(const float* a, const float* b)
{
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Field-for-field equality: the stored items through their byte form (floats
// bitwise), the password and the fields that are not stored one by one.
::testing::AssertionResult SameDOptions(const DOptions& a, const DOptions& b)
{
    // Comparing the byte forms covers every stored item at once. proxyPassword is checked on its
    // own because the byte form never holds it.
    if (Bytes(a) != Bytes(b)) return ::testing::AssertionFailure() << "stored items differ";
    if (a.proxyPassword != b.proxyPassword) return ::testing::AssertionFailure() << "proxyPassword differs";
    if (!SameColor(a.foreColor, b.foreColor) || !SameColor(a.backColor, b.backColor))
        return ::testing::AssertionFailure() << "current colours differ";
    for (int i = 0; i < 4; ++i)
        if (a.viewRect[i] != b.viewRect[i]) return ::testing::AssertionFailure() << "viewRect differs";
    if (a.coloredOn != b.coloredOn || a.coloredToggle != b.coloredToggle || a.showFiltered != b.showFiltered ||
        a.filterOn != b.filterOn)
        return ::testing::AssertionFailure() << "colouring or filter state differs";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameOpt(const opt& a, const opt& b)
{
    // The fields listed below are the ones outside the stored form, so the byte comparison cannot
    // see them.
    if (Bytes(a) != Bytes(b)) return ::testing::AssertionFailure() << "stored items differ";
    if (a.minimizeOn != b.minimizeOn || a.viewMoving != b.viewMoving || a.sceneFlagL != b.sceneFlagL ||
        a.noLog != b.noLog || a.logSuspended != b.logSuspended || a.logPropertyEdits != b.logPropertyEdits ||
        a.sessionResumed != b.sessionResumed || a.groupPictureKey != b.groupPictureKey || a.splash != b.splash)
        return ::testing::AssertionFailure() << "unstored fields differ";
    return ::testing::AssertionSuccess();
}

// Every stored item with its own value: ints 1000 + item, floats item + 0.25,
// strings "s" + item, bools a fixed pattern (the same as the fixtures').
DOptions PatternDOptions()
{
    DOptions d;
    // A four-component colour uses four consecutive item numbers. For example, backColorColor is
    // 73.25 to 76.25, so the items after it go on at 81 (fillGroups) and 82.25 (wheelZoomFactor).
    d.treeShown = 1001; d.reserved1 = false; d.followCurrent = true; d.highlightProperty = 1004;
    d.colorMarksOnTop = false; d.colorBarsInFront = true; d.particlesOn = true; d.propTextSize = 8.25f;
    d.titleLength = 1009; d.infoLength = 1010; d.molDrawStyle = 1011; d.noAnim = false; d.noGroupAnim = true;
    d.objectAnimDuration = 14.25f; d.animDuration = 15.25f; d.sceneFlagA = false; d.hideHydrogens = 1017;
    d.detailDistance = 18.25f; d.npotUnsupported = false; d.rectangleLasso = true; d.fontShadow = true;
    d.fontAntialiasing = false; d.rampExcludeFiltered = false; d.sceneFlagC = true;
    d.moleculesOverSelection = false; d.graphPlacement = 1026; d.fillSuperGroups = true; d.displayHidden = true;
    d.graphPointSize = 29.25f; d.graphTextScale = 30.25f; d.zoomToMouse = true; d.viewTimeDiskScale = 32.25f;
    d.diskRadiusByViewTime = false; d.infoOpacity = 1034; d.infoCompact = true; d.infoSameLine = false;
    d.contextHelpOn = false; d.contextHelpTextSize = 1038; d.objectViewTime = false; d.graphGlobalScale = false;
    d.selectionStyle = 1041; d.colored3DSlot = 1042; d.alwaysRefresh = false; d.screenFrozen = 1044;
    d.mode3D = true; d.perspectiveEffect = false; d.perspectiveSpeed = 47.25f; d.gridLines = 1048;
    d.showPad = true; d.showMiniMap = false; d.sceneFlagF = false; d.showAtomNames = 1052;
    d.dragClusterInPlane = false; d.makeRoomWhileMoving = false; d.makeRoomAfterMove = true;
    d.makeRoomOnGrow = true; d.clusterPlotOn = false; d.plotXProperty = "s58"; d.plotYProperty = "s59";
    d.plotXMode = 1060; d.plotYMode = 1061; d.axisAltHeld = true; d.showObjectProperties = true;
    d.cameraFlight = 1064; d.overview = 1065; d.groupPlotOn = true; d.groupPictureMode = false;
    d.sceneFlagI = false; d.sceneFlagJ = true; d.contextHelpOpacity = 1070; d.coloredOpacity = 71.25f;
    d.backgroundImageColor = "s72";
    SetColor(d.backColorColor, 73.25f, 74.25f, 75.25f, 76.25f);
    SetColor(d.foreColorColor, 77.25f, 78.25f, 79.25f, 80.25f);
    d.fillGroups = false; d.wheelZoomFactor = 82.25f; d.shader3D = true; d.proxyUrl = "s84";
    d.proxyUser = "s85"; d.proxyPassword = "s86"; d.splitterOn = true; d.nightSky = false;
    d.backgroundImageBW = "s89";
    SetColor(d.backColorBW, 90.25f, 91.25f, 92.25f, 93.25f);
    SetColor(d.foreColorBW, 94.25f, 95.25f, 96.25f, 97.25f);
    return d;
}

opt PatternOpt()
{
    // Uses the same numbering from item 1 (fastMode). iconSize 1041 is neither 16 nor 32, so the
    // read's correction to 16 is exercised.
    opt o;
    o.fastMode = false; o.reserved2 = false; o.searchSelect = true; o.searchAppend = false;
    o.searchAllGroups = false; o.findOnly = true; o.indexOrder = true; o.advancedToolbar = false;
    o.pluginToolbar = false; o.reserved3 = true; o.tagToolbar = false; o.dropdownsToolbar = false;
    o.mainToolbar = true; o.spreadSheetOn = 1014; o.packRandomOrder = false; o.fullScreen = 1016;
    o.toolbarProperty = "s17"; o.groupSlider = false; o.showFps = false;
    SetColor(o.selColor1, 20.25f, 21.25f, 22.25f, 23.25f);
    SetColor(o.selColor2, 24.25f, 25.25f, 26.25f, 27.25f);
    SetColor(o.selColor3, 28.25f, 29.25f, 30.25f, 31.25f);
    SetColor(o.selColor4, 32.25f, 33.25f, 34.25f, 35.25f);
    o.selOpacity = 36.25f; o.groupSaturation = 37.25f; o.superGroupSaturation = 38.25f;
    o.viewTimeFullCircle = 1039; o.objectBorder = 40.25f; o.iconSize = 1041; o.colorMode = true;
    o.blackAndWhite = false;
    return o;
}

// What the pattern records read back as.
DOptions PatternDOptionsRead()
{
    // Each override is a correction the read makes. treeShown and screenFrozen come back as 0 and
    // colored3DSlot as -1. proxyPassword stays whatever the target held, which for a
    // default-constructed target is a null string.
    DOptions d = PatternDOptions();
    d.treeShown = 0;
    d.colored3DSlot = -1;
    d.screenFrozen = 0;
    d.proxyPassword = QString();
    return d;
}

opt PatternOptRead(bool liveLogPropertyEdits)
{
    // iconSize 1041 reads back as 16. sessionResumed and sceneFlagL are set on every read.
    // logPropertyEdits is copied from g_opt rather than from the bytes, hence the parameter.
    opt o = PatternOpt();
    o.iconSize = 16;
    o.sessionResumed = true;
    o.sceneFlagL = true;
    o.logPropertyEdits = liveLogPropertyEdits;
    return o;
}

// A stored variant as the settings file holds it: the user type's id and
// name, then the record's stream form.
template <class T>
QByteArray VariantBytes(const char* typeName, const T& record)
{
    // The type name is chosen apart from T. This lets cases store a record under an alias or an
    // unknown name, and WriteStoreFile plants the bytes as they are.
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_4_0);
    s << quint32(QMetaType::User) << typeName << record;
    return bytes;
}

// The constructor's record with the black-and-white fields of the live one.
DOptions DefaultsWithLiveBlackAndWhite()
{
    // This is the expected DOptions after a load whose stored entry is unusable: constructor
    // values, except the three black-and-white fields, which are taken from g_dOptions as it
    // stands when this is called.
    DOptions d;
    d.backgroundImageBW = g_dOptions.backgroundImageBW;
    for (int i = 0; i < 4; ++i) {
        d.backColorBW[i] = g_dOptions.backColorBW[i];
        d.foreColorBW[i] = g_dOptions.foreColorBW[i];
    }
    return d;
}

}  // namespace

// Each case starts from an empty store and the start-up values.
class OptionsStore : public ::testing::Test {
protected:
    // The store is cleared first, then both globals are reset before OptionsStartupValues. This
    // gives every case the same live records, whatever the previous case loaded or saved.
    void SetUp() override
    {
        ClearStore();
        g_dOptions = DOptions();
        g_opt = opt();
        OptionsStartupValues(&g_dOptions, &g_opt);
    }
    // A stored "shortcuts" group would take a later window's key bindings.
    void TearDown() override { ClearStore(); }
};

TEST(OptionsStream, DefaultRecordsHaveThePinnedStoredFormInEveryStreamVersion)
{
    opt startup;
    // A null DOptions pointer is accepted; only the opt record receives start-up values.
    OptionsStartupValues(nullptr, &startup);
    const QByteArray dFixture = Fixture("doptions_default.bin");
    const QByteArray oFixture = Fixture("opt_startup.bin");
    // The sizes are asserted first, so a missing fixture (an empty array) stops the test with a
    // clear size mismatch.
    ASSERT_EQ(dFixture.size(), 253);
    ASSERT_EQ(oFixture.size(), 118);
    // Identical bytes at three stream versions show that the records' output does not depend on
    // the stream's version.
    for (QDataStream::Version v : {QDataStream::Qt_4_0, QDataStream::Qt_4_6, QDataStream::Qt_5_15}) {
        SCOPED_TRACE(int(v));
        EXPECT_EQ(Bytes(DOptions(), v), dFixture);
        EXPECT_EQ(Bytes(startup, v), oFixture);
    }

    // The caller's precision is its own again afterwards, on writing and reading.
    QByteArray bytes;
    QDataStream w(&bytes, QIODevice::WriteOnly);
    // With double precision set, the records still take 253 and 118 bytes, so they write their
    // floats at their own fixed precision. Only the trailing 1.5f follows the caller's setting and
    // takes 8 bytes: 253 + 118 + 8 = 379.
    w.setFloatingPointPrecision(QDataStream::DoublePrecision);
    w << DOptions() << startup << 1.5f;
    EXPECT_EQ(w.floatingPointPrecision(), QDataStream::DoublePrecision);
    EXPECT_EQ(bytes.size(), 253 + 118 + 8);
    QDataStream r(bytes);
    // Reading the tail back as 1.5f at the same precision shows that each record consumed exactly
    // its own bytes and left the precision as the caller set it.
    r.setFloatingPointPrecision(QDataStream::DoublePrecision);
    DOptions d;
    opt o;
    float tail = 0;
    r >> d >> o >> tail;
    EXPECT_EQ(r.status(), QDataStream::Ok);
    EXPECT_EQ(r.floatingPointPrecision(), QDataStream::DoublePrecision);
    EXPECT_EQ(tail, 1.5f);
}

TEST(OptionsStream, EveryItemHasItsPlaceInTheStoredForm)
{
    // Writing checks the placement of every item. Reading the same fixture checks that each item
    // comes back into its own field, after the corrections listed in PatternDOptionsRead.
    EXPECT_EQ(Bytes(PatternDOptions()), Fixture("doptions_pattern.bin"));
    EXPECT_EQ(Bytes(PatternOpt()), Fixture("opt_pattern.bin"));

    DOptions d;
    ASSERT_EQ(Read(Fixture("doptions_pattern.bin"), d), QDataStream::Ok);
    EXPECT_TRUE(SameDOptions(d, PatternDOptionsRead()));
    // The opt read takes logPropertyEdits from g_opt, so the live value is set to match
    // PatternOptRead(true).
    g_opt.logPropertyEdits = true;
    opt o;
    ASSERT_EQ(Read(Fixture("opt_pattern.bin"), o), QDataStream::Ok);
    EXPECT_TRUE(SameOpt(o, PatternOptRead(true)));
}

TEST(OptionsStream, ProxyPasswordNeverTravelsThroughTheStore)
{
    DOptions withPassword = PatternDOptions();
    withPassword.proxyPassword = "secret";
    // Even with a non-empty password, the byte form is identical to the pattern fixture and the
    // password's UTF-16 text appears nowhere in it.
    const QByteArray bytes = Bytes(withPassword);
    EXPECT_EQ(bytes, Fixture("doptions_pattern.bin"));
    EXPECT_FALSE(bytes.contains(QByteArray("s\0e\0c\0r\0e\0t", 11)));

    // A record holding a password in its slot: the text is not taken.
    QByteArray stored = Fixture("doptions_pattern.bin");
    const QByteArray user("\0s\0\x38\0\x35", 6);  // "s85" in UTF-16
    // The password slot is the item right after proxyUser's text.
    const int slot = stored.indexOf(user) + user.size();
    // Four 0xff bytes are QDataStream's form of a null QString, which is what the writer leaves in
    // the password slot.
    ASSERT_EQ(stored.mid(slot, 4), QByteArray("\xff\xff\xff\xff", 4));
    // Putting a non-null string in the slot shifts every later byte. The checks below show that
    // the read consumes that string, discards it, and still reads splitterOn, which follows it.
    stored.replace(slot, 4, QByteArray("\0\0\0\x04\0p\0w", 8));
    DOptions target;
    // A password the target already holds must survive the read.
    target.proxyPassword = "session";
    ASSERT_EQ(Read(stored, target), QDataStream::Ok);
    EXPECT_EQ(target.proxyPassword, "session");
    EXPECT_EQ(target.proxyUser, "s85");
    EXPECT_EQ(target.splitterOn, true);
}

TEST(OptionsStream, ReadingCorrectsTransientAndOutOfRangeValues)
{
    // Each case writes a default record with one field changed, reads it into a prefilled target
    // and checks the corrected field.
    struct DCase {
        const char* name;
        std::function<void(DOptions&)> written;
        std::function<void(const DOptions&)> check;
    };
    // The zoom rows show that 0 and -3 are replaced by 1.0 while 0.25 is kept. The last row shows
    // that an all-zero colour-look back colour is read as written, with no fallback like the
    // black-and-white one.
    const DCase dCases[] = {
        {"tree shown", [](DOptions& d) { d.treeShown = 1; }, [](const DOptions& d) { EXPECT_EQ(d.treeShown, 0); }},
        {"frozen", [](DOptions& d) { d.screenFrozen = 2; }, [](const DOptions& d) { EXPECT_EQ(d.screenFrozen, 0); }},
        {"3D slot", [](DOptions& d) { d.colored3DSlot = 3; },
         [](const DOptions& d) { EXPECT_EQ(d.colored3DSlot, -1); }},
        {"key state", [](DOptions& d) { d.sceneFlagF = true; },
         [](const DOptions& d) { EXPECT_FALSE(d.sceneFlagF); }},
        {"zoom 0", [](DOptions& d) { d.wheelZoomFactor = 0.0f; },
         [](const DOptions& d) { EXPECT_EQ(d.wheelZoomFactor, 1.0f); }},
        {"zoom negative", [](DOptions& d) { d.wheelZoomFactor = -3.0f; },
         [](const DOptions& d) { EXPECT_EQ(d.wheelZoomFactor, 1.0f); }},
        {"zoom small", [](DOptions& d) { d.wheelZoomFactor = 0.25f; },
         [](const DOptions& d) { EXPECT_EQ(d.wheelZoomFactor, 0.25f); }},
        {"colour look pair unchecked", [](DOptions& d) { SetColor(d.backColorColor, 0, 0, 0, 0); },
         [](const DOptions& d) { EXPECT_EQ(d.backColorColor[3], 0.0f); }},
    };
    for (const DCase& c : dCases) {
        SCOPED_TRACE(c.name);
        DOptions written;
        c.written(written);
        // The unstored colouring state of the target is cleared, its other
        // unstored fields kept.
        DOptions target;
        // The target's unstored fields get non-default values, so that fields the read clears can
        // be told apart from fields it keeps.
        target.coloredOn = target.coloredToggle = target.showFiltered = target.filterOn = true;
        target.viewRect[2] = 640;
        SetColor(target.foreColor, 0.5f, 0.5f, 0.5f, 1);
        ASSERT_EQ(Read(Bytes(written), target), QDataStream::Ok);
        c.check(target);
        EXPECT_FALSE(target.coloredOn || target.coloredToggle || target.showFiltered || target.filterOn);
        EXPECT_EQ(target.viewRect[2], 640);
        EXPECT_EQ(target.foreColor[0], 0.5f);
    }

    const struct {
        int written;
        int read;
    } icons[] = {{24, 16}, {0, 16}, {-32, 16}, {16, 16}, {32, 32}, {64, 16}};
    for (const auto& c : icons) {
        opt written;
        written.iconSize = c.written;
        opt target;
        ASSERT_EQ(Read(Bytes(written), target), QDataStream::Ok);
        EXPECT_EQ(target.iconSize, c.read) << c.written;
    }

    // The unstored fields of an opt after a read, whatever the target held;
    // logPropertyEdits follows the live record, not the written one.
    for (bool live : {false, true}) {
        opt written;
        // The written value is the opposite of the live one, so a read that took the stored value
        // would fail the check below.
        written.logPropertyEdits = !live;
        opt target;
        // Every unstored field starts non-default. After the read, groupPictureKey, viewMoving,
        // minimizeOn, noLog and logSuspended are reset, sessionResumed and sceneFlagL are set, and
        // splash is kept.
        target.groupPictureKey = true;
        target.viewMoving = 3;
        target.minimizeOn = 1;
        target.noLog = true;
        target.logSuspended = true;
        target.splash = true;
        g_opt.logPropertyEdits = live;
        ASSERT_EQ(Read(Bytes(written), target), QDataStream::Ok);
        EXPECT_FALSE(target.groupPictureKey);
        EXPECT_TRUE(target.sessionResumed);
        EXPECT_EQ(target.logPropertyEdits, live);
        EXPECT_EQ(target.viewMoving, 0);
        EXPECT_EQ(target.minimizeOn, 0);
        EXPECT_FALSE(target.noLog);
        EXPECT_FALSE(target.logSuspended);
        EXPECT_TRUE(target.sceneFlagL);
        EXPECT_TRUE(target.splash);
    }
}

TEST(OptionsStream, BlackAndWhiteBackgroundFallsBackWhenNothingUsableIsStored)
{
    // The live black-and-white fields get distinctive values, so a fallback to them can be told
    // apart from the written ones.
    g_dOptions.backgroundImageBW = "live.png";
    SetColor(g_dOptions.backColorBW, 0.1f, 0.2f, 0.3f, 1);
    SetColor(g_dOptions.foreColorBW, 0.4f, 0.5f, 0.6f, 1);

    struct Case {
        const char* image;
        float back[4];
        float fore[4];
        bool taken;  // written colours taken (else the live record's three fields)
        const char* expectedImage;
    };
    // With a non-empty image the written colours are taken even when all zero. With an empty
    // image, the rows with taken false fall back to the live image and colours, and the others
    // keep the written colours with the built-in image. The length notes give the vector length:
    // 0.5 in four components gives sqrt(4 × 0.25) = 1, and 1 in four gives 2. In the last row an
    // alpha of 1e-7 is within ColorEqual's absolute tolerance for zero components, so it counts as
    // black.
    const Case cases[] = {
        {"my.png", {0, 0, 0, 0}, {0, 0, 0, 0}, true, "my.png"},
        {"", {0, 0, 0, 1}, {0.7f, 0.7f, 0.7f, 0.2f}, true, kBuiltin},
        {"", {0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, true, kBuiltin},  // length exactly 1
        {"", {0, 0, 0, 0}, {0, 0, 0, 0}, false, "live.png"},
        {"", {1, 1, 1, 1}, {0, 0, 0, 0}, false, "live.png"},  // length 2
        {"", {1, 1, 1, 1}, {0.6f, 0.6f, 0.6f, 0.6f}, false, "live.png"},
        {"", {0, 0, 0, 1e-7f}, {0, 0, 0, 0}, false, "live.png"},  // equal to black within tolerance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " " + std::to_string(c.back[3]) + " " + std::to_string(c.fore[0]));
        DOptions written;
        written.backgroundImageBW = c.image;
        SetColor(written.backColorBW, c.back[0], c.back[1], c.back[2], c.back[3]);
        SetColor(written.foreColorBW, c.fore[0], c.fore[1], c.fore[2], c.fore[3]);
        DOptions target;
        ASSERT_EQ(Read(Bytes(written), target), QDataStream::Ok);
        EXPECT_EQ(target.backgroundImageBW, c.expectedImage);
        // When the row is not taken, the expectation points at g_dOptions's own arrays.
        const float* back = c.taken ? c.back : g_dOptions.backColorBW;
        const float* fore = c.taken ? c.fore : g_dOptions.foreColorBW;
        EXPECT_TRUE(SameColor(target.backColorBW, back));
        EXPECT_TRUE(SameColor(target.foreColorBW, fore));
    }

    // Read into the live record itself, unusable colours leave its three fields.
    DOptions unusable;
    SetColor(unusable.backColorBW, 0, 0, 0, 0);
    SetColor(unusable.foreColorBW, 0, 0, 0, 0);
    unusable.titleLength = 77;
    // Reading into the live record itself: the stored titleLength 77 is taken, while a fallback
    // that copies from that same record leaves the three black-and-white fields as they were.
    ASSERT_EQ(Read(Bytes(unusable), g_dOptions), QDataStream::Ok);
    EXPECT_EQ(g_dOptions.titleLength, 77);
    EXPECT_EQ(g_dOptions.backgroundImageBW, "live.png");
    EXPECT_EQ(g_dOptions.backColorBW[2], 0.3f);
    EXPECT_EQ(g_dOptions.foreColorBW[0], 0.4f);
}

TEST(OptionsStream, TruncatedOrCorruptRecordGivesTheDefaultsOfAnUnreadableOne)
{
    const QByteArray dStored = Fixture("doptions_pattern.bin");
    // The cuts end inside different items. Each must leave the whole target default-constructed,
    // not a mix of read values and old pattern values.
    for (int cut : {0, 1, 100, 240, dStored.size() - 1}) {
        SCOPED_TRACE(cut);
        DOptions target = PatternDOptions();
        EXPECT_NE(Read(dStored.left(cut), target), QDataStream::Ok);
        EXPECT_TRUE(SameDOptions(target, DOptions()));
        // An empty image shows that the black-and-white fallback is not applied after a failed
        // read.
        EXPECT_TRUE(target.backgroundImageBW.isEmpty());
    }
    const QByteArray oStored = Fixture("opt_pattern.bin");
    for (int cut : {0, 50, oStored.size() - 1}) {
        SCOPED_TRACE(cut);
        opt target = PatternOpt();
        // splash is set, so the check also covers an unstored field being reset by a failed read.
        target.splash = true;
        EXPECT_NE(Read(oStored.left(cut), target), QDataStream::Ok);
        EXPECT_TRUE(SameOpt(target, opt()));
        // A failed read gives the constructor's zeros, not the start-up values; the store load
        // restores those separately.
        EXPECT_EQ(target.iconSize, 0);
        EXPECT_EQ(target.selColor1[3], 0.0f);
    }

    // Non-finite numbers make the record unreadable.
    DOptions nan = PatternDOptions();
    nan.propTextSize = std::numeric_limits<float>::quiet_NaN();
    DOptions dTarget = PatternDOptions();
    // One NaN float is enough for ReadCorruptData and, as with truncation, a default record.
    EXPECT_EQ(Read(Bytes(nan), dTarget), QDataStream::ReadCorruptData);
    EXPECT_TRUE(SameDOptions(dTarget, DOptions()));
    opt inf = PatternOpt();
    inf.selOpacity = std::numeric_limits<float>::infinity();
    opt oTarget = PatternOpt();
    EXPECT_EQ(Read(Bytes(inf), oTarget), QDataStream::ReadCorruptData);
    EXPECT_TRUE(SameOpt(oTarget, opt()));

    // A string whose byte count is odd is corrupt.
    QByteArray odd = Bytes(PatternOpt());
    // Finds the length-prefixed text of toolbarProperty ("s17") in the pattern bytes. Its lowest
    // length byte is at at + 3, and setting it to 5 gives an odd UTF-16 byte count.
    const int at = odd.indexOf(QByteArray("\0\0\0\x06\0s\0\x31\0\x37", 10));
    ASSERT_GE(at, 0);
    odd[at + 3] = 5;
    oTarget = PatternOpt();
    EXPECT_NE(Read(odd, oTarget), QDataStream::Ok);
    EXPECT_TRUE(SameOpt(oTarget, opt()));
}

TEST_F(OptionsStore, BothRecordsRoundTripThroughTheStoreFieldForField)
{
    opt savedOpt = PatternOpt();
    // splash is set, so the separate options/splash key can be checked. ForgetCachedStore makes
    // the next access read the file just written.
    savedOpt.splash = true;
    const DOptions savedD = PatternDOptions();
    OptionsSave(&savedD, &savedOpt);
    ForgetCachedStore();

    {
        QScopedPointer<QSettings> s(Store());
        // The save writes three typed entries under the options group, plus splash and
        // blackandwhite as plain values. blackandwhite is false because the pattern's
        // blackAndWhite is false.
        EXPECT_EQ(QString(s->value("options/opt").typeName()), "DOptions");
        EXPECT_EQ(QString(s->value("options/sopt").typeName()), "opt");
        EXPECT_EQ(QString(s->value("options/pg").typeName()), "PgOptions");
        EXPECT_EQ(s->value("options/splash").toBool(), true);
        EXPECT_EQ(s->value("options/blackandwhite").toBool(), false);
        // splash is stored only inside the options group, not at the top level.
        EXPECT_FALSE(s->contains("splash"));
    }
    // The name "sopt" resolves to opt's type id, which is why entries stored under that alias name
    // load as opt.
    EXPECT_EQ(QMetaType::type("sopt"), qMetaTypeId<opt>());
    EXPECT_EQ(QMetaType::type("DOptions"), qMetaTypeId<DOptions>());

    OptionsStartupValues(&g_dOptions, &g_opt);
    // Unstored fields are set before the load. The comparison with PatternDOptionsRead below shows
    // they do not keep these values.
    g_dOptions.coloredOn = true;
    g_dOptions.viewRect[0] = 9;
    OptionsLoad(&g_dOptions, &g_opt);

    EXPECT_TRUE(SameDOptions(g_dOptions, PatternDOptionsRead()));
    opt expected = PatternOptRead(true);
    expected.splash = true;
    EXPECT_TRUE(SameOpt(g_opt, expected));
    // The aliases are the live fields.
    EXPECT_EQ(g_colored3DSlot, -1);
    EXPECT_EQ(g_spreadSheetOn, 1014);
    // Equal addresses show that these globals refer to the live records' fields rather than
    // holding copies.
    EXPECT_EQ(&g_colorMode, &g_opt.colorMode);
    EXPECT_EQ(&g_coloredOpacity, &g_dOptions.coloredOpacity);
}

TEST_F(OptionsStore, EmptyStoreLeavesTheStartupValuesAndTheFirstSaveStoresNoSplash)
{
    // Copies of the start-up records, to show that a load from an empty store changes nothing.
    const DOptions d = g_dOptions;
    const opt o = g_opt;
    OptionsLoad(&g_dOptions, &g_opt);
    EXPECT_TRUE(SameDOptions(g_dOptions, d));
    EXPECT_TRUE(SameOpt(g_opt, o));
    EXPECT_FALSE(g_opt.splash);

    OptionsSave(&g_dOptions, &g_opt);
    QScopedPointer<QSettings> s(Store());
    // The defaults passed to value() are the opposite of the expected stored values, so a missing
    // key fails the check. blackandwhite is stored true because the start-up values set
    // blackAndWhite.
    EXPECT_EQ(s->value("options/splash", true).toBool(), false);
    EXPECT_EQ(s->value("options/blackandwhite", false).toBool(), true);

    // With a window the loaded options reach its controls.
    SirelMain window;
    QAction* fast = window.Form().action("actionFast_Mode");
    // The action is checked by hand, then the load sets it from the loaded record. This shows the
    // load reaches an existing window's controls.
    fast->setChecked(true);
    OptionsLoad(&g_dOptions, &g_opt);
    EXPECT_FALSE(fast->isChecked());
}

TEST_F(OptionsStore, MissingSplashKeepsItAndLogPropertyEditsStaysLive)
{
    opt saved;
    OptionsStartupValues(nullptr, &saved);
    saved.splash = true;
    saved.logPropertyEdits = true;
    DOptions d;
    // The saved record has splash and logPropertyEdits true. After options/splash is removed and
    // the cache is dropped, the load leaves both at the live false values, while stored items such
    // as iconSize 32 are read.
    OptionsSave(&d, &saved);
    {
        QScopedPointer<QSettings> s(Store());
        s->remove("options/splash");
    }
    ForgetCachedStore();
    g_opt.splash = false;
    g_opt.logPropertyEdits = false;
    OptionsLoad(&g_dOptions, &g_opt);
    EXPECT_FALSE(g_opt.splash);
    EXPECT_FALSE(g_opt.logPropertyEdits);
    EXPECT_EQ(g_opt.iconSize, 32);
}

TEST_F(OptionsStore, StoredValuesOfAnotherTypeGiveTheDefaults)
{
    {
        QScopedPointer<QSettings> s(Store());
        // Replaces both entries with values of the wrong types: a string and an int.
        s->setValue("options/opt", "hello");
        s->setValue("options/sopt", 42);
    }
    g_dOptions = PatternDOptions();
    g_opt = PatternOpt();
    g_opt.logPropertyEdits = true;
    const opt live = g_opt;
    const DOptions expected = DefaultsWithLiveBlackAndWhite();
    // DOptions falls back to constructor values with the live black-and-white fields, while opt
    // keeps every live pattern value.
    OptionsLoad(&g_dOptions, &g_opt);
    EXPECT_TRUE(SameDOptions(g_dOptions, expected));
    EXPECT_TRUE(SameOpt(g_opt, live));  // the live values stay, not zeros
}

TEST_F(OptionsStore, TruncatedStoredRecordsGiveTheDefaultsNotZeros)
{
    const QByteArray d = VariantBytes("DOptions", PatternDOptions());
    const QByteArray o = VariantBytes("opt", PatternOpt());
    // The DOptions entry loses 40 bytes and the opt entry 30, with their headers intact, so only
    // the length makes them unreadable.
    WriteStoreFile({{"opt", d.left(d.size() - 40)}, {"sopt", o.left(o.size() - 30)}});
    g_dOptions = PatternDOptions();
    OptionsStartupValues(nullptr, &g_opt);
    const opt startup = g_opt;
    const DOptions expected = DefaultsWithLiveBlackAndWhite();
    testing::internal::CaptureStderr();
    OptionsLoad(&g_dOptions, &g_opt);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("stored application options unreadable, start-up values kept"));
    EXPECT_TRUE(SameDOptions(g_dOptions, expected));
    // 30 and 1.0 are constructor values, not the zeros an unread field would leave.
    EXPECT_EQ(g_dOptions.titleLength, 30);
    EXPECT_EQ(g_dOptions.wheelZoomFactor, 1.0f);
    // Not the all-zero record: icons, toolbars and selection colours stay usable.
    EXPECT_TRUE(SameOpt(g_opt, startup));
    EXPECT_EQ(g_opt.iconSize, 32);
    EXPECT_TRUE(g_opt.mainToolbar);
    EXPECT_GT(g_opt.selColor1[3], 0.0f);
}

TEST_F(OptionsStore, DamagedVariantHeadersAreTraced)
{
    // A type name Qt does not know: it warns and reads no value.
    WriteStoreFile({{"opt", VariantBytes("NoSuchRecord", PatternDOptions())},
                    {"sopt", VariantBytes("NoSuchRecord", PatternOpt())}});
    // The load must report each entry by key and keep the start-up values of the opt record.
    OptionsStartupValues(&g_dOptions, &g_opt);
    const opt startup = g_opt;
    testing::internal::CaptureStderr();
    OptionsLoad(&g_dOptions, &g_opt);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("stored options \"opt\" unreadable, start-up values kept"));
    EXPECT_THAT(err, HasSubstr("stored options \"sopt\" unreadable, start-up values kept"));
    EXPECT_TRUE(SameOpt(g_opt, startup));
}

TEST_F(OptionsStore, HandWrittenCompleteRecordsAreRead)
{
    // The same file form with whole records, one under the alias name: the
    // store reads them (so the truncated case fails for its length only).
    WriteStoreFile({{"opt", VariantBytes("DOptions", PatternDOptions())}, {"sopt", VariantBytes("sopt", PatternOpt())}});
    // The live logPropertyEdits is false, so the expected opt is PatternOptRead(false).
    g_opt.logPropertyEdits = false;
    OptionsLoad(&g_dOptions, &g_opt);
    EXPECT_TRUE(SameDOptions(g_dOptions, PatternDOptionsRead()));
    EXPECT_TRUE(SameOpt(g_opt, PatternOptRead(false)));
}

TEST_F(OptionsStore, RecordsDecodedBeforeTheStartupValuesStillTakeTheLiveFields)
{
    // Start-up reads "splash" before the global initialisation; Qt decodes
    // the whole group then, while the live records are still unset.
    g_dOptions = DOptions();
    g_opt = opt();
    DOptions stored;
    stored.titleLength = 55;
    // All-zero black-and-white colours trigger the fallback on load. The stored titleLength 55
    // shows that the rest of the record is still taken.
    SetColor(stored.backColorBW, 0, 0, 0, 0);
    SetColor(stored.foreColorBW, 0, 0, 0, 0);
    opt storedOpt;
    OptionsStartupValues(nullptr, &storedOpt);
    storedOpt.logPropertyEdits = false;
    WriteStoreFile({{"opt", VariantBytes("DOptions", stored)}, {"sopt", VariantBytes("opt", storedOpt)}});
    {
        QScopedPointer<QSettings> s(Store());
        // Reading splash decodes the whole options group while g_dOptions and g_opt are still
        // default-constructed.
        EXPECT_TRUE(s->value("options/splash", true).toBool());
    }
    OptionsStartupValues(&g_dOptions, &g_opt);
    // Only now are the start-up values applied and the live back colour made opaque black. The
    // load ends with that colour and the built-in image, and logPropertyEdits comes from the
    // start-up record, so the live fields are taken at load time.
    SetColor(g_dOptions.backColorBW, 0, 0, 0, 1);
    OptionsLoad(&g_dOptions, &g_opt);
    EXPECT_EQ(g_dOptions.titleLength, 55);
    EXPECT_EQ(g_dOptions.backgroundImageBW, kBuiltin);
    EXPECT_EQ(g_dOptions.backColorBW[3], 1.0f);
    EXPECT_EQ(g_dOptions.backColorBW[0], 0.0f);
    EXPECT_TRUE(g_opt.logPropertyEdits);
    EXPECT_EQ(g_opt.iconSize, 32);
}

TEST_F(OptionsStore, ResetRemovesExactlyTheListedKeys)
{
    {
        QScopedPointer<QSettings> s(Store());
        // The near-misses "optionsOther" and "splashes", and the other groups, show that exact
        // keys are removed, not prefixes.
        for (const char* key : {"recentFileList", "splash", "blackandwhite", "options/opt", "options/sopt",
                                "options/splash", "options/blackandwhite", "options/pg", "shortcuts/Open",
                                "Contexthelp/3", "proxy/hostName", "optionsOther", "splashes"})
            s->setValue(key, 1);
    }
    OptionsStartupValues(&g_dOptions, &g_opt);
    g_dOptions.titleLength = 12;
    const DOptions d = g_dOptions;
    const opt o = g_opt;

    OptionsReset();

    {
        QScopedPointer<QSettings> s(Store());
        QStringList keys = s->allKeys();
        keys.sort();
        EXPECT_EQ(keys, (QStringList{"Contexthelp/3", "optionsOther", "proxy/hostName", "shortcuts/Open", "splashes"}));
    }
    // Reset touches only the store; the live records keep their values, including titleLength 12.
    EXPECT_TRUE(SameDOptions(g_dOptions, d));
    EXPECT_TRUE(SameOpt(g_opt, o));

    // The next load in the same process finds nothing to read.
    OptionsLoad(&g_dOptions, &g_opt);
    EXPECT_TRUE(SameDOptions(g_dOptions, d));
    EXPECT_TRUE(SameOpt(g_opt, o));
}

TEST(Options, ColorEqualUsesARelativeTolerance)
{
    const struct {
        float a[4];
        float b[4];
        bool equal;
    } cases[] = {
        {{1, 0.5f, 0.25f, 1}, {1, 0.5f, 0.25f, 1}, true},
        {{1.0000005f, 0.5f, 0.25f, 1}, {1, 0.5f, 0.25f, 1}, true},
        {{1.00001f, 0.5f, 0.25f, 1}, {1, 0.5f, 0.25f, 1}, false},
        {{100.00005f, 0, 0, 0}, {100, 0, 0, 0}, true},  // relative to the second colour
        {{5e-7f, 0, 0, 0}, {0, 0, 0, 0}, true},        // a zero component compares absolutely
        {{2e-6f, 0, 0, 0}, {0, 0, 0, 0}, false},
        {{0, 0, 0, 0}, {1e-3f, 0, 0, 0}, false},
        {{-0.5f, 0, 0, 0}, {0.5f, 0, 0, 0}, false},
    };
    // A difference of 5e-7 relative to 1 is equal, while 1e-5 is not. 100.00005 against 100 is
    // also a relative 5e-7. Against a zero component the difference is taken absolutely: 5e-7 is
    // equal and 2e-6 is not. 0 against 1e-3 is a relative difference of 1, and opposite signs
    // never match.
    for (const auto& c : cases) EXPECT_EQ(ColorEqual(c.a, c.b), c.equal) << c.a[0] << " " << c.b[0];
}

TEST(Options, StartupValuesLeaveStateOwnedElsewhere)
{
    DOptions d = PatternDOptions();
    d.npotUnsupported = true;
    d.viewRect[3] = 480;
    opt o = PatternOpt();
    o.noLog = true;
    o.splash = true;
    o.minimizeOn = 1;
    // The records are prefilled with pattern and non-default values, so the checks can show which
    // fields the start-up values overwrite and which they leave.
    OptionsStartupValues(&d, &o);

    EXPECT_EQ(d.backgroundImageBW, kBuiltin);
    EXPECT_EQ(d.backgroundImageColor, kBuiltin);
    EXPECT_EQ(d.colored3DSlot, -1);
    EXPECT_EQ(d.molDrawStyle, 6);
    EXPECT_TRUE(d.contextHelpOn && d.alwaysRefresh && d.showMiniMap);
    EXPECT_TRUE(d.npotUnsupported);
    EXPECT_EQ(d.viewRect[3], 480);
    EXPECT_EQ(d.plotXProperty, "s58");
    EXPECT_EQ(d.proxyUrl, "s84");
    EXPECT_EQ(d.foreColorBW[0], 1.0f);
    // Apart from the two images, the stored items are the constructor's.
    DOptions images = d;
    images.backgroundImageBW.clear();
    images.backgroundImageColor.clear();
    DOptions constructed;
    constructed.plotXProperty = d.plotXProperty;
    constructed.plotYProperty = d.plotYProperty;
    constructed.plotXMode = d.plotXMode;
    constructed.plotYMode = d.plotYMode;
    constructed.axisAltHeld = d.axisAltHeld;
    constructed.proxyUrl = d.proxyUrl;
    constructed.proxyUser = d.proxyUser;
    constructed.npotUnsupported = true;
    constructed.reserved1 = d.reserved1;
    constructed.nightSky = d.nightSky;
    EXPECT_EQ(Bytes(images), Bytes(constructed));

    // Every stored opt item matches the pinned start-up record.
    o.searchAppend = false;
    o.reserved2 = o.reserved3 = false;
    EXPECT_EQ(Bytes(o), Fixture("opt_startup.bin"));
    // The unstored fields noLog, splash and minimizeOn keep their prefilled values, while the
    // logging, session and scene flags are set and viewMoving and groupPictureKey are cleared.
    EXPECT_TRUE(o.noLog);
    EXPECT_TRUE(o.splash);
    EXPECT_EQ(o.minimizeOn, 1);
    EXPECT_EQ(o.fullScreen, 1);
    EXPECT_TRUE(o.blackAndWhite && o.colorMode);
    EXPECT_TRUE(o.logSuspended && o.logPropertyEdits && o.sessionResumed && o.sceneFlagL);
    EXPECT_EQ(o.viewMoving, 0);
    EXPECT_FALSE(o.groupPictureKey);
}

TEST(Options, FontEntryNamesSplitsAndCutsStoredNames)
{
    const struct {
        const char* entry;
        QStringList names;
    } cases[] = {
        {"Arial (TrueType)", {"Arial"}},
        {"Arial Bold", {"Arial Bold"}},
        {"Cambria & Cambria Math (TrueType)", {"Cambria", "Cambria Math"}},
        {"A (x) & B (TrueType)", {"A (x)", "B"}},  // only the last name loses its suffix
        {"A & B & C", {"A", "B", "C"}},
        {" & B", {"", "B"}},
        {"A & ", {"A", ""}},
        {"Name (One) (Two)", {"Name"}},
        {"Name(x)", {"Name(x)"}},
        {"", {""}},
    };
    // Entries are split at " & ". Only the last name is cut at its first " (", so "A (x)" keeps
    // its parentheses, "Name (One) (Two)" becomes "Name", and "Name(x)" has no space and stays
    // whole. Empty pieces are kept.
    for (const auto& c : cases) EXPECT_EQ(FontEntryNames(c.entry), c.names) << c.entry;
}

TEST(Options, SystemFontListFillsTheTableOnce)
{
    // Clearing the table forces a fill from the system's fonts; the case expects Liberation Sans
    // to be installed. Every mapped path must be an existing file.
    g_fontFiles.clear();
    SystemFontList();
    ASSERT_FALSE(g_fontFiles.isEmpty());
    ASSERT_TRUE(g_fontFiles.contains("Liberation Sans"));
    EXPECT_EQ(QFileInfo(g_fontFiles.value("Liberation Sans")).fileName(), "LiberationSans-Regular.ttf");
    for (const QString& file : g_fontFiles) EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    g_fontFiles.clear();
    // A table that already holds an entry is left as it is, so the fill runs only for an empty
    // table.
    g_fontFiles.insert("Only", "/x.ttf");
    SystemFontList();
    EXPECT_EQ(g_fontFiles.size(), 1);
}
