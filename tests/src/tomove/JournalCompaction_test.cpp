// Journal compaction: what the short journal restates, renumbering after a
// save that dropped objects, what is carried over, and never losing the old
// journal when the copy cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ReplayFixture.h"
#include "molspecific/PgHooks.h"
#include "support/FileFaults.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/JournalCompaction.h"
#include "tomove/JournalReader.h"

using ::testing::HasSubstr;
using namespace clustertest;

namespace {

class JournalCompaction : public replaytest::Test {
protected:
    // n objects grouped by "Cluster" (the base grouping, shown), a new
    // journal with its header.
    void Open(int n)
    {
        Start(n, "Cluster");
        g_baseGroupingShown = 1;
        ASSERT_EQ(LogFileOpen(JournalPath()), 0);
        LogWriteHeader({"/data/set.sdf"}, "Cluster");
    }
    // The records of the compacted journal as the reader takes them: the
    // keyword and the decoded fields; the view times as pairs.
    QStringList Compacted()
    {
        EXPECT_EQ(LogCleanup(), 0);
        EXPECT_FALSE(g_logFile.isOpen());
        EXPECT_FALSE(g_logSuspended);
        QFile file(JournalPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        JournalReader reader(&file);
        reader.ReadHeader();
        QStringList out;
        JournalRecord r;
        while (reader.Next(r)) {
            QStringList parts{QString::fromLatin1(r.keyword)};
            if (r.type == LOG_LOGFOCUSTIME) {
                for (const auto& t : r.focusTimes) parts << QString::number(t.first) << QString::number(t.second);
            } else if (r.type == LOG_COLPROP) {
                parts << QString::number(r.colored3DSlot);
            } else {
                parts << r.f1 << r.f2;
                if (!r.f3.isEmpty()) parts << r.f3;
            }
            out << parts.join(' ');
        }
        return out;
    }
};

}  // namespace

// Nothing to restate: the header with "Halbrin", the view times' empty
// structure, the marker, the base grouping and an inactive colouring.
TEST_F(JournalCompaction, NothingToRestate)
{
    Open(4);
    g_colored3DSlot = -1;
    EXPECT_EQ(LogCleanup(), 0);
    const QString golden = TestDataPath("journal/golden_compacted.log");
    if (qEnvironmentVariableIsSet("VELDRA_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(JournalBytes());
    }
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(JournalBytes(), expected.readAll());
    EXPECT_EQ(QString::fromLatin1(JournalBytes()).simplified(),
              "1 %2Fdata%2Fset.sdf Halbrin LOGFOCUSTIME LOGFOCUSTIME LOGFOCUSTIME DELPROP Halbrin Halbrin "
              "SET_CLUSTERPROP Cluster Cluster COLPROP -1 0 0 0 0");
    EXPECT_FALSE(QFile::exists(JournalPath() + "_1"));

    // With no journal open there is nothing to do.
    EXPECT_EQ(LogCleanup(), 1);
}

TEST_F(JournalCompaction, WhatIsRestated)
{
    Open(7);
    // The last save left the deleted objects 2 and 5 out of its file: the
    // journal since numbers the objects as the file does.
    for (int obj : {2, 5}) g_objDeleted[obj] = 1;
    g_droppedObjects = {2, 5};
    g_objViewTime = {100, 100.5f, 250, 0, 0, 0, 333.25f};
    ObjectSetAttrib(3, "P", "x y", true, true);
    ObjectSetAttrib(6, "P", "gone", true, true);
    g_objAttribs[4]["E"] = "old";
    ObjectEraseAttrib(4, "E", true);
    // Records of the old journal that are carried over, written by hand.
    LogWrite(LOG_OBJ_DELPROP, "Q", "6");
    LogWrite(LOG_OBJ_DELPROP, "Q", "5");
    LogWrite(LOG_OBJ_DELPROP, "Q", "3");
    LogWrite(LOG_DELPROP, "Gone", "Gone");
    LogWrite(LOG_DELPROP, g_familyWord, g_familyWord);
    g_objDeleted[6] = 1;
    g_tagProperties = QStringList{"T"};
    g_tagAddedValues["T"] = QStringList{"new"};
    g_tagSlots["T"] = QStringList{"", "slot one"};
    g_groupByProperty = "Other";
    g_baseGroupingShown = 0;

    const QStringList records = Compacted();
    const QStringList expected = {
        "OBJ_DELPROP Q 4",  // 6 written as 4; none for the dropped object 5
        "OBJ_DELPROP Q 2",  // 3 written as 2
        "DELPROP Gone Gone",
        "OBJ_DELETE 4 4",   // the dropped objects get none
        "LOGFOCUSTIME 1 100.5",
        "OBJ_PROP P 2 x y",  // the deleted object 6's edit is not restated
        "OBJ_DELPROP E 3",
        "TAG_ADD T new",
        "TAG_Current T slot one 1",
        "DELPROP Halbrin Halbrin",
        "SET_CLUSTERPROP Cluster Cluster",
        "RECLUSTER Other Other",
    };
    EXPECT_EQ(records.join(" | ").toStdString(), (expected + QStringList{"COLPROP -1"}).join(" | ").toStdString());
    EXPECT_THAT(JournalBytes().toStdString(), HasSubstr("TAG_Current\nT\nslot%20one\n1\n"));
}

TEST_F(JournalCompaction, CompactingAgainAddsNothing)
{
    Open(3);
    g_objAttribs[1]["E"] = "old";
    ObjectEraseAttrib(1, "E", true);
    LogWrite(LOG_OBJ_DELPROP, "Q", "0");
    LogWrite(LOG_DELPROP, "Gone", "Gone");
    const QStringList once = Compacted();
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(LogFileAppend(JournalPath()));
        g_logSuspended = false;
        EXPECT_EQ(Compacted(), once);
    }
    EXPECT_EQ(once.filter("DELPROP Halbrin").size(), 1);
    EXPECT_EQ(once.filter("OBJ_DELPROP Q 0").size(), 1);
    EXPECT_EQ(once.filter("OBJ_DELPROP E 1").size(), 1);
    EXPECT_EQ(once.filter("DELPROP Gone").size(), 1);

    // Grouped by " FocusTime": no regrouping record.
    ASSERT_TRUE(LogFileAppend(JournalPath()));
    g_groupByProperty = " FocusTime";
    g_baseGroupingShown = 0;
    EXPECT_TRUE(Compacted().filter("RECLUSTER").isEmpty());
}

// The copy cannot be made, or a write fails part-way: the old journal stays
// whole and no copy is left; a complete copy takes its place at once.
TEST_F(JournalCompaction, TheOldJournalSurvivesEveryFailure)
{
    Open(40);
    for (int obj = 0; obj < 40; ++obj) ObjectSetAttrib(obj, "Assay", QString("value %1").arg(obj), true, true);
    const QByteArray old = JournalBytes();
    {
        UnwritableDir locked(m_dir.path());
        if (!locked.Active()) GTEST_SKIP() << "the folder cannot be locked here";
        ModalScript::ClearShown();
        EXPECT_EQ(LogCleanup(), -1);
        EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"LogCleanup:Cannot open tmp logfile!\n"});
        EXPECT_TRUE(g_logFile.isOpen());
        EXPECT_TRUE(g_logSuspended);
    }
    EXPECT_EQ(JournalBytes(), old);

    // The size of the compacted journal, then every limit below it.
    QTemporaryDir probe;
    QFile::copy(JournalPath(), probe.path() + "/copy.log");
    LogFileClose();
    ASSERT_TRUE(LogFileAppend(JournalPath()));
    g_logSuspended = false;
    EXPECT_EQ(LogCleanup(), 0);
    const QByteArray compacted = JournalBytes();
    ASSERT_GT(compacted.size(), 1000);
    for (int limit = 0; limit < compacted.size(); limit += 97) {
        SCOPED_TRACE(limit);
        QFile::remove(JournalPath());
        QFile::copy(probe.path() + "/copy.log", JournalPath());
        ASSERT_TRUE(LogFileAppend(JournalPath()));
        g_logSuspended = false;
        ModalScript::ClearShown();
        int result = 0;
        {
            FileSizeLimit fileSize(limit);
            result = LogCleanup();
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(JournalBytes(), old);
        EXPECT_FALSE(QFile::exists(JournalPath() + "_1"));
        ASSERT_EQ(ModalScript::ShownTexts().size(), 1);
        EXPECT_TRUE(ModalScript::ShownTexts()[0].startsWith("LogCleanup:Cannot write tmp logfile!\n"));
        if (HasFailure()) break;
    }
    {
        ASSERT_TRUE(LogFileAppend(JournalPath()));
        g_logSuspended = false;
        FileSizeLimit fileSize(compacted.size() + 16);
        EXPECT_EQ(LogCleanup(), 0);
    }
    EXPECT_EQ(JournalBytes(), compacted);
}

// The texts of the filter rules come back exactly as they were: line feeds,
// a text that really holds "ë", the words "empty" and "No_Info", blanks and
// percent signs.  A journal written before, where a line feed became "ë",
// still reads.
TEST_F(JournalCompaction, FilterTextsComeBackAsTheyWere)
{
    const QStringList texts = {"line one\nline two", QString::fromUtf8("Zo\u00eb"), QString::fromUtf8("\u00eb\n\u00eb"),
                               "empty", "No_Info", "  two  blanks ", "%41 stays", "a\r\nb", "\n", ""};
    Open(3);
    g_filters.clear();
    for (int k = 0; k < texts.size(); ++k) {
        FilterRule rule(3, texts[k], 1, 0, texts[(k + 1) % texts.size()]);
        rule.reserved1 = texts[(k + 2) % texts.size()];
        rule.reserved2 = texts[(k + 3) % texts.size()];
        g_filters.push_back(rule);
    }
    g_filterExpression = "r1 or r2";
    ASSERT_EQ(LogCleanup(), 0);
    QFile file(JournalPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    JournalReader reader(&file);
    reader.ReadHeader();
    JournalRecord r;
    bool found = false;
    while (reader.Next(r)) {
        if (r.type != LOG_FILTERS) continue;
        found = true;
        ASSERT_FALSE(r.bad) << r.badWord.toStdString();
        EXPECT_EQ(r.filterExpression, "r1 or r2");
        ASSERT_EQ(r.filters.size(), size_t(texts.size()));
        for (int k = 0; k < texts.size(); ++k) {
            SCOPED_TRACE(texts[k].toStdString());
            EXPECT_EQ(r.filters[size_t(k)].property.toStdString(), texts[k].toStdString());
            EXPECT_EQ(r.filters[size_t(k)].pattern.toStdString(), texts[(k + 1) % texts.size()].toStdString());
            EXPECT_EQ(r.filters[size_t(k)].reserved1.toStdString(), texts[(k + 2) % texts.size()].toStdString());
            EXPECT_EQ(r.filters[size_t(k)].reserved2.toStdString(), texts[(k + 3) % texts.size()].toStdString());
        }
    }
    EXPECT_TRUE(found);

    // The older form: the line feed written as "ë" is read as it was written.
    EXPECT_EQ(JournalFilterText("a%C3%ABb"), QString::fromUtf8("a\u00ebb"));
    EXPECT_EQ(JournalFilterText("empty"), "");
}
