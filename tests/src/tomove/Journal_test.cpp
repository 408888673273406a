// The session journal: field encoding, record bytes, opening, suspension,
// closing and deleting, and a scripted session against a golden file.
#include <csignal>
#include <clocale>
#include <cstdlib>

#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "platform/Platform.h"
#include "sirelmain/ModalScript.h"
#include "support/FileFaults.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

using ::testing::HasSubstr;

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A journal opened in a folder of its own.
struct OpenedJournal {
    QTemporaryDir dir;
    QString path;

    OpenedJournal()
    {
        LogKeywordsInit();
        g_opt.noLog = false;
        g_logSuspended = false;
        path = dir.path() + "/log.log";
        EXPECT_EQ(LogFileOpen(path), 0);
    }
    ~OpenedJournal() { LogFileClose(); }

    QByteArray Bytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

const QString kWriteFailed = "The session journal could not be written: File too large";

}  // namespace

TEST(JournalFields, EscapeAndUnescapeTable)
{
    struct Case {
        QString text;
        QString word;
    };
    const Case cases[] = {
        {"", "No_Info"},
        {"Group 1", "Group%201"},
        {"a/b", "a%2Fb"},
        {"a\\b", "a%5Cb"},
        {"\n", "%C3%AB"},
        {QString::fromUtf8("é"), "%C3%A9"},
        // A real U+00EB in lower-case hexadecimal, which no older journal
        // holds: there upper-case %C3%AB was a line feed, and still is.
        {QString::fromUtf8("Zoë, Noël and Citroën"), "Zo%c3%ab%2C%20No%c3%abl%20and%20Citro%c3%abn"},
        {QString::fromUtf8("ë\në"), "%c3%ab%C3%AB%c3%ab"},
        // The text of the empty-field marker, with its underscore encoded.
        {"No_Info", "No%5FInfo"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"50%", "50%25"},
        {"a\tb\r", "a%09b%0D"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "%F0%9F%98%80"},  // outside the BMP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(LogEscape(c.text), c.word);
        EXPECT_EQ(LogUnescape(c.word), c.text);
    }
    // The marker reads back as the empty text; journals written before
    // read as they did: upper-case %C3%AB a line feed, No_Info the empty text.
    EXPECT_EQ(LogUnescape("No_Info"), "");
    EXPECT_EQ(LogUnescape("a%C3%ABb"), "a\nb");
    EXPECT_EQ(LogUnescape("a%c3%abb"), QString::fromUtf8("aëb"));
    // The marker stays the file format's whatever the interface text says.
    g_noInfo = "Keine_Info";
    EXPECT_EQ(LogEscape(""), "No_Info");
    EXPECT_EQ(LogUnescape("No_Info"), "");
    EXPECT_EQ(LogUnescape("Keine_Info"), "Keine_Info");
    g_noInfo = "No_Info";
}

TEST(JournalFields, RoundTripOfRandomTexts)
{
    ProjectSrand(2024);
    auto codePoint = []() -> char32_t {
        for (;;) {
            const int range = ProjectRand() % 4;
            const uint32_t r = uint32_t(ProjectRand()) << 15 | uint32_t(ProjectRand());
            char32_t c = 0;
            if (range == 0)
                c = 1 + r % 0x7F;  // ASCII, controls and blanks included
            else if (range == 1)
                c = 0x80 + r % 0x180;  // Latin-1 and beyond
            else if (range == 2)
                c = 0x100 + r % 0xFF00;  // the rest of the BMP
            else
                c = 0x10000 + r % 0x100000;  // astral planes
            if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) continue;
            return c;
        }
    };
    for (int n = 0; n < 2000; ++n) {
        std::u32string chars;
        const int length = 1 + ProjectRand() % 24;
        for (int i = 0; i < length; ++i) chars += codePoint();
        const QString text = QString::fromUcs4(chars.data(), int(chars.size()));
        const QString word = LogEscape(text);
        ASSERT_EQ(LogUnescape(word), text) << word.toStdString();
        for (QChar ch : word) ASSERT_TRUE(ch.unicode() > 0x20 && ch.unicode() < 0x7F) << word.toStdString();
    }
}

TEST(JournalKeywords, TableOrder)
{
    LogKeywordsInit();
    LogKeywordsInit();  // repeating the fill keeps one list
    ASSERT_EQ(g_logKeywords.size(), LOG_RECORD_COUNT);
    ASSERT_EQ(LOG_RECORD_COUNT, 46);
    const std::pair<int, const char*> spots[] = {
        {LOG_OBJ_MOVE, "OBJ_MOVE"},
        {LOG_CLUSTER_MOVE, "CLUSTER_MOVE"},
        {LOG_UNDO, "UNDO"},
        {LOG_REDO, "REDO"},
        {LOG_RECLUSTER, "RECLUSTER"},
        {LOG_CLUSTER_ADD, "CLUSTER_ADD"},
        {LOG_TAG_CURRENT, "TAG_Current"},
        {LOG_OBJ_PROPFULL, "OBJ_PROPFULL"},
        {LOG_LOGFOCUSTIME, "LOGFOCUSTIME"},
        {LOG_OBJ_UNDELETE, "OBJ_UNDELETE"},
        {LOG_HIDDENPROP, "HIDDENPROP"},
    };
    for (const auto& spot : spots) EXPECT_EQ(g_logKeywords[spot.first], spot.second);
    EXPECT_EQ(g_familyWord, "Halbrin");
}

TEST(JournalRecords, BytesOfRecords)
{
    OpenedJournal journal;
    LogWrite3(LOG_OBJ_UNDELETE, "7", "3 0", "12");
    LogWrite(LOG_UNDO, "", "");
    LogWrite3(LOG_OBJ_PROP, "Name with blank", "2", "line1\nline2");
    EXPECT_EQ(journal.Bytes(), QByteArray("OBJ_UNDELETE\n7\n3%200\n12\n"
                                          "UNDO\nNo_Info\nNo_Info\n"
                                          "OBJ_PROP\nName%20with%20blank\n2\nline1%C3%ABline2\n"));

    // A type without a keyword writes nothing and says so.
    testing::internal::CaptureStderr();
    LogWrite(LOG_RECORD_COUNT, "a", "b");
    LogWrite(-1, "a", "b");
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("no keyword for record type 46"));
    EXPECT_EQ(journal.Bytes().count('\n'), 11);
}

TEST(JournalRecords, NumbersIgnoreTheUsersLocale)
{
    QTemporaryDir localeDir;
    if (!UseCommaDecimalLocale(localeDir)) GTEST_SKIP() << "no comma-decimal locale can be made here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");

    ClusterDeleteAll();
    g_clusterCount = 0;
    ClusterClass* g = (*g_clusters)[size_t(ClusterNew(false, false, false))];
    g->SetName("G", false);
    OpenedJournal journal;
    LogWrite(LOG_CLUSTER_MOVE, "\\G", LogPositionText(12.5f, -3.0f));
    LogPrintf("%.3f %d\n", 0.25, 3);
    g->Place(Vec3f(12.5f, -3.0f, 0), true, true);
    ClusterHomothety(1.1f);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(journal.Bytes(), QByteArray("CLUSTER_MOVE\n%5CG\n12.500%20-3.000\n0.250 3\n"
                                          "CLUSTER_MOVE\n%5CG\n12.500%20-3.000\n"
                                          "HOMOTHETY\n1.1\nNo_Info\n"));
    ClusterDeleteAll();
}

TEST(JournalRecords, PrintfWritesRawTextWholeAndIgnoresSuspension)
{
    OpenedJournal journal;
    g_logSuspended = true;
    const QByteArray longText(25000, 'p');
    LogPrintf("%d\n", 2);
    LogPrintf("%s\n", longText.constData());
    LogPrintf(nullptr);
    LogWrite(LOG_OBJ_PROP, "a", "b");
    LogWrite3(LOG_OBJ_PROP, "a", "b", "c");
    g_logSuspended = false;
    LogWriteLine("a line");
    EXPECT_EQ(journal.Bytes(), "2\n" + longText + "\na line\n");
}

TEST(JournalRecords, HeaderFieldsAreEncoded)
{
    OpenedJournal journal;
    LogWriteHeader({"/data/My Set.sdf", "/data/b.sdf"}, "Cluster name");
    EXPECT_EQ(journal.Bytes(), QByteArray("2\n%2Fdata%2FMy%20Set.sdf\n%2Fdata%2Fb.sdf\nCluster%20name\n"));
}

TEST(JournalOpen, NoLogOpensNothing)
{
    QTemporaryDir dir;
    LogKeywordsInit();
    g_opt.noLog = true;
    Touch(dir.path() + "/0_1.layout");
    EXPECT_EQ(LogFileOpen(dir.path() + "/log.log"), 0);
    EXPECT_TRUE(g_logSuspended);
    EXPECT_FALSE(g_logFile.isOpen());
    LogWriteHeader({"a.sdf"}, "Cluster");
    g_logSuspended = false;
    LogWrite(LOG_UNDO, "", "");
    EXPECT_FALSE(QFile::exists(dir.path() + "/log.log"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/0_1.layout"));
    g_opt.noLog = false;
}

TEST(JournalOpen, ANewJournalDeletesTheLayoutFilesAndTheFingerprints)
{
    struct Case {
        const char* what;
        bool oldJournal;
    };
    for (const Case& c : {Case{"no journal", false}, Case{"the old session declined", true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/log.log";
        for (const char* name : {"0_123.layout", ".0_9.layout", "keep.txt", "0_5.layout.bak", "FingerPrints.Rfp"})
            Touch(dir.path() + "/" + name);
        g_dataDir = dir.path() + "/";
        ASSERT_TRUE(QDir(dir.path()).mkdir("x.layout"));
        if (c.oldJournal) Touch(path);
        LogKeywordsInit();
        g_opt.noLog = false;
        g_logSuspended = true;
        ModalScript::ClearShown();
        if (c.oldJournal) ModalScript::QueueButton(QMessageBox::No);

        EXPECT_EQ(LogFileOpen(path), 0);
        EXPECT_FALSE(g_logSuspended);
        EXPECT_EQ(g_logFileName, path);
        // The resume question is asked only when there is an old journal.
        EXPECT_EQ(ModalScript::ShownLog().size(), c.oldJournal ? 1 : 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{"0_5.layout.bak", "keep.txt", "log.log", "x.layout"}));
        LogWriteHeader({"a.sdf"}, "Cluster");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("1\na.sdf\nCluster\n"));  // the old text is gone
        LogFileClose();
    }
}

TEST(JournalOpen, AResumedSessionKeepsEverything)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/log.log";
    Touch(path);
    Touch(dir.path() + "/0_1.layout");
    Touch(dir.path() + "/FingerPrints.Rfp");
    g_dataDir = dir.path() + "/";
    // A journal that is a folder cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("unreadable.log"));
    LogKeywordsInit();
    g_opt.noLog = false;
    const QString savedBase = g_baseGroupProp;
    for (const auto& c : {std::make_pair(path, 1), std::make_pair(dir.path() + "/unreadable.log", 255)}) {
        ModalScript::QueueButton(QMessageBox::Yes);
        EXPECT_EQ(LogFileOpen(c.first), c.second);
        LogFileClose();
    }
    g_baseGroupProp = savedBase;
    UndoRemoveStacks();
    EXPECT_TRUE(QFile::exists(dir.path() + "/FingerPrints.Rfp"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/0_1.layout"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("x"));
}

TEST(JournalOpen, FailuresAreShown)
{
    QTemporaryDir dir;
    LogKeywordsInit();
    g_opt.noLog = false;
    ModalScript::ClearShown();
    {
        SCOPED_TRACE("an unwritable data directory");
        Touch(dir.path() + "/notadir");
        EXPECT_EQ(LogFileOpen(dir.path() + "/notadir/log.log"), 0);
        EXPECT_FALSE(g_logFile.isOpen());
        EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"cannot open logfile LogFileOpen 0"});
        LogWrite(LOG_UNDO, "", "");  // nothing to write to, nothing shown
        LogWriteHeader({"a"}, "b");
        EXPECT_EQ(ModalScript::ShownTexts().size(), 1);
    }
    {
        SCOPED_TRACE("a journal that cannot be deleted");
        ModalScript::ClearShown();
        ASSERT_TRUE(QDir(dir.path()).mkpath("busy/log.log/inside"));
        g_logFileName = dir.path() + "/busy/log.log";
        LogFileDelete();
        EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Cannot delete old logfile"});
    }
    {
        SCOPED_TRACE("deleting a journal, or none");
        ModalScript::ClearShown();
        g_logFileName = dir.path() + "/old.log";
        Touch(g_logFileName);
        LogFileDelete();
        EXPECT_FALSE(QFile::exists(g_logFileName));
        LogFileDelete();
        EXPECT_TRUE(ModalScript::ShownTexts().isEmpty());
    }
}

TEST(JournalOpen, ClosedJournalWritesNothing)
{
    OpenedJournal journal;
    LogWrite(LOG_UNDO, "", "");
    EXPECT_EQ(LogFileClose(), 0);
    EXPECT_EQ(LogFileClose(), 0);
    LogWrite(LOG_REDO, "", "");
    LogPrintf("%s", "x");
    LogWriteLine("y");
    EXPECT_EQ(journal.Bytes(), QByteArray("UNDO\nNo_Info\nNo_Info\n"));
}

// Writes that fail part-way leave no half record and are told once per run
// of failures.  What could not be written waits and goes first, in order,
// once writing works again: the journal never skips an edit.
TEST(JournalWriteFailures, WhatWaitsIsWrittenFirstAndToldOnce)
{
    OpenedJournal journal;
    ModalScript::ClearShown();
    LogWriteHeader({"a.sdf"}, "Cluster");
    const QByteArray header = journal.Bytes();
    const QByteArray undo("UNDO\nNo_Info\nNo_Info\n");
    {
        FileSizeLimit limit(header.size() + undo.size() + 10);
        LogWrite(LOG_UNDO, "", "");  // fits
        LogWrite3(LOG_OBJ_PROP, "Name", "2", "a value too long for the rest");
        LogWrite(LOG_CLUSTER_HIDE, "\\G", "YES");
        LogWriteLine("a line that does not fit either");
        EXPECT_EQ(journal.Bytes(), header + undo);
        EXPECT_EQ(ModalScript::ShownTexts(), QStringList{kWriteFailed});
        EXPECT_TRUE(LogJournalBehind());
        EXPECT_FALSE(LogCatchUp());
    }
    LogWrite(LOG_CLUSTER_HIDE, "\\G", "NO");
    EXPECT_FALSE(LogJournalBehind());
    const QByteArray caughtUp = header + undo + "OBJ_PROP\nName\n2\na%20value%20too%20long%20for%20the%20rest\n" +
                                "CLUSTER_HIDE\n%5CG\nYES\na line that does not fit either\nCLUSTER_HIDE\n%5CG\nNO\n";
    EXPECT_EQ(journal.Bytes(), caughtUp);
    {
        FileSizeLimit limit(journal.Bytes().size() + 5);
        LogWrite(LOG_UNDO, "", "");
        EXPECT_EQ(journal.Bytes(), caughtUp);
    }
    // Nothing more to write: what waits goes on its own.
    EXPECT_TRUE(LogCatchUp());
    LogWrite(LOG_UNDO, "", "");
    EXPECT_EQ(journal.Bytes(), caughtUp + undo + undo);
    // Told again: writing had worked in between.
    EXPECT_EQ(ModalScript::ShownTexts(), (QStringList{kWriteFailed, kWriteFailed}));
}

// An undo step of several records is marked for the resume: "STEP BEGIN"
// right after its first record, "STEP END" after its last, the landings of
// the group flights it started included.  A step of one record or none has
// no marks; a record that is not the step's, written while the step waits
// for its landings, ends the step before it.  One under way when the journal
// closes has no end mark (a resume makes a step of each of its records).
TEST(JournalRecords, StepsOfSeveralRecordsAreMarked)
{
    // Acts: "(" a step begins; ")" it ends, ")AB" with groups A and B still
    // flying; "vN" a value of object N; "mA" group A moved (a landing when A
    // flies); "rA" group A moved with no step of its own (room made); "|"
    // the journal closed.  Records: the same words, "[" and "]" the marks.
    struct Case {
        const char* what;
        const char* acts;
        const char* records;
    };
    const Case cases[] = {
        {"one record", "( v0 ) v1", "v0 v1"},
        {"none", "( ) v1", "v1"},
        {"several", "( v0 v1 v2 ) v3", "v0 [ v1 v2 ] v3"},
        {"flights that land later", "( v0 )AB mA mB v1", "v0 [ mA mB ] v1"},
        {"flights alone", "( )AB mB mA", "mB [ mA ]"},
        {"one flight alone", "( )A mA v1", "mA v1"},
        {"room made while they fly", "( v0 )A rB mA", "v0 [ rB mA ]"},
        {"room made before any", "( )AB rC mA mB", "rC mA [ mB ]"},
        {"another edit first", "( v0 v1 )A v2 mA", "v0 [ v1 ] v2 mA"},
        {"another group's move first", "( v0 v1 )A mB mA", "v0 [ v1 ] mB mA"},
        {"the next step first", "( v0 v1 )A ( v2 v3 ) mA", "v0 [ v1 ] v2 [ v3 ] mA"},
        {"the next step waits", "( v0 v1 )A ( ) mA", "v0 [ v1 mA ]"},
        {"closed while they fly", "( v0 v1 )A | mA", "v0 [ v1"},
        {"closed in the step", "( v0 v1 | v2 )", "v0 [ v1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedJournal journal;
        for (const QString& act : QString(c.acts).split(' ')) {
            if (act == "(") {
                LogStepBegin("step");
            } else if (act.startsWith(')')) {
                QStringList flying;
                for (const QChar group : act.mid(1)) flying << group;
                LogStepEnd(flying);
            } else if (act == "|") {
                LogFileClose();
            } else if (act[0] == 'v') {
                LogWrite3(LOG_OBJ_PROP, "P", act.mid(1), "x");
            } else {
                LogWrite(LOG_CLUSTER_MOVE, act.mid(1), LogPositionText(1, 2, act[0] == 'm'));
            }
        }
        LogFileClose();
        QStringList read;
        for (const QString& record : journaltest::ParseRecords(journal.Bytes())) {
            const QStringList w = record.split(' ');
            if (w[0] == "OBJ_PROP")
                read << "v" + w[2];
            else if (w[0] == "CLUSTER_MOVE")
                read << (w.last() == kLogNoUndoStep ? "r" : "m") + w[1];
            else if (w[0] == "STEP")
                read << (w[1] == "BEGIN" ? "[" : "]");
        }
        EXPECT_EQ(read.join(' ').toStdString(), c.records);
    }
}

// What could not be written never reaches the next data set's journal: a
// journal closed while writing still fails lacks it for good and takes no
// more records, until a new journal starts.  A deleted journal takes no
// more records either.
TEST(JournalWriteFailures, CloseAndDeleteAfterAFailure)
{
    QTemporaryDir dir;
    LogKeywordsInit();
    g_opt.noLog = false;
    ModalScript::ClearShown();
    const QString first = dir.path() + "/first.log";
    const QString second = dir.path() + "/second.log";
    ASSERT_EQ(LogFileOpen(first), 0);
    LogWriteHeader({"a.sdf"}, "Cluster");
    {
        FileSizeLimit limit(20);
        LogWrite(LOG_OBJ_PROP, "P", "1");
        LogWriteHeader({"bigger.sdf", "another.sdf"}, "Cluster");
        LogFileClose();
    }
    EXPECT_TRUE(LogJournalBehind());
    EXPECT_FALSE(LogFileAppend(first));
    ASSERT_EQ(LogFileOpen(second), 0);
    EXPECT_FALSE(LogJournalBehind());
    LogWriteHeader({"b.sdf"}, "Other");
    LogWrite(LOG_UNDO, "", "");
    QFile secondFile(second);
    ASSERT_TRUE(secondFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(secondFile.readAll(), QByteArray("1\nb.sdf\nOther\nUNDO\nNo_Info\nNo_Info\n"));
    QFile firstFile(first);
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(firstFile.readAll(), QByteArray("1\na.sdf\nCluster\n"));
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{kWriteFailed});

    LogFileDelete();
    EXPECT_FALSE(g_logFile.isOpen());
    EXPECT_FALSE(QFile::exists(second));
    LogWrite(LOG_UNDO, "", "");
    LogWriteHeader({"c.sdf"}, "Cluster");
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(ModalScript::ShownTexts().size(), 1);
}

// A scripted session writes exactly the checked-in journal.  Set
// VELDRA_UPDATE_GOLDEN=1 to rewrite the file after an intended change.
TEST(JournalSession, GoldenFile)
{
    const int n = 4;
    g_objAttribs.assign(n, {});
    ObjectTableAlloc(n);
    g_objCount = n;
    ClusterDeleteAll();
    g_clusterCount = 0;
    g_groupByProperty = g_baseGroupProp = "Cluster";
    g_baseGroupingShown = 0;
    // The positions in the file are those of the black-and-white look's margins.
    const bool colorMode = g_colorMode;
    g_colorMode = false;
    UndoStackActivate("Cluster");

    OpenedJournal journal;
    LogWriteHeader({"/data/Set 1.sdf"}, "Cluster");
    const int headerSize = journal.Bytes().size();
    ClusterClass* alpha = (*g_clusters)[size_t(ClusterNew(false, true, true))];
    alpha->SetName("Alpha 1", true);
    ClusterClass* beta = (*g_clusters)[size_t(ClusterNew(true, true, true))];
    beta->SetName(QString::fromUtf8("Beta/β"), true);
    beta->AddSubCluster(alpha, true, true);  // sub-group add
    beta->RemoveSubCluster(alpha, true);     // and release
    beta->AddSubCluster(alpha, true, true);
    ClusterMerge(alpha->id, -1);  // dropped on empty space
    alpha->Place(Vec3f(12.5f, -3.0f, 0), true, true);
    beta->Place(Vec3f(-40, 20, 0), true, true);
    ClusterLogPosition(beta->id);
    ClusterHomothety(1.1f);
    ObjectSetAttrib(0, "Note", QString::fromUtf8("line 1\nligne é"), true, true);
    ObjectSetAttrib(1, "Note", "", true, true);
    ObjectEraseAttrib(0, "Note", true);
    ObjectToggleProtect(2);
    UndoGroupUndo();
    UndoGroupRedo();
    ClusterDelete(beta->id);

    const QString golden = TestDataPath("journal/golden_session.log");
    if (qEnvironmentVariableIsSet("VELDRA_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(journal.Bytes());
    }
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(journal.Bytes(), expected.readAll());
    // Every record reads back as written.
    EXPECT_TRUE(
        journaltest::ParseRecords(journal.Bytes().mid(headerSize)).filter(QRegularExpression("^\\?")).isEmpty());

    ClusterDeleteAll();
    ObjectTableFree();
    UndoRemoveStacks();
    g_colorMode = colorMode;
}
