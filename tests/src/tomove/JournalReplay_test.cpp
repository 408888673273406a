// Journal replay: worked records, resuming and its dialogs, what the replay
// puts back afterwards, and damaged journals.
#include <sys/resource.h>

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QUndoGroup>
#include <QUndoStack>

#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterState.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "Pg_RDKit/MolStore.h"
#include "ReplayFixture.h"
#include "platform/Platform.h"
#include "sirelmain/SirelMain.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/JournalCompaction.h"
#include "tomove/JournalGroups.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace clustertest;
using objtest::Traced;

namespace {

using JournalReplay = replaytest::Test;

const QByteArray kHeader = "1\n%2Fdata%2Fset.sdf\nOther\n";

// Eight objects grouped by "Other": A {3, 4}, B {5}, C {6, 7}, G {0, 1, 2};
// the journal's "RECLUSTER" makes groups A, B, C, G with ids 0 to 3.
void MakeSet()
{
    Start(8, "Other");
    const char* values[] = {"G", "G", "G", "A", "A", "B", "C", "C"};
    for (int obj = 0; obj < 8; ++obj) g_objAttribs[size_t(obj)]["Other"] = values[obj];
    g_clusterCount = 0;
}

QByteArray Records(const std::vector<QByteArray>& records)
{
    QByteArray text = kHeader;
    for (const QByteArray& r : records) text += r + "\n";
    return text;
}

ClusterClass* Named(const QString& fullName)
{
    const int id = ClusterFindByName(fullName, -1);
    return id >= 0 ? G(id) : nullptr;
}

// A record as the writers write it: every word on a line.
QByteArray Lines(QByteArray record) { return record.replace(' ', '\n') + '\n'; }

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(JournalReplay, AHeaderAloneReplaysNothing)
{
    MakeSet();
    const QByteArray text = kHeader;
    WriteJournal(text);
    EXPECT_EQ(Resume(), 1);
    EXPECT_EQ(g_clusterCount, 0);
    EXPECT_EQ(g_baseGroupProp, "Other");
    EXPECT_EQ(g_undoGroup->activeStack()->objectName(), "Other");
    EXPECT_TRUE(g_logFile.isOpen());
    EXPECT_FALSE(g_logSuspended);
    EXPECT_EQ(JournalBytes(), text);  // unchanged, open for appending
    LogWrite(LOG_UNDO, "", "");
    EXPECT_EQ(JournalBytes(), text + "UNDO\nNo_Info\nNo_Info\n");

    // "MolPort": no file lines, the word is the grouping property.
    LogFileClose();
    WriteJournal("MolPort\n");
    EXPECT_EQ(Resume(), 1);
    EXPECT_EQ(g_baseGroupProp, "MolPort");
}

// After the replay the groups stand where the journal put them: by its own
// moves, by the layouts it carries ("LAYOUT"), by the stored layout where
// it ends in a compacted block (as the resume of that block did), else
// packed.  A layout file saved later never overrides a record.
TEST_F(JournalReplay, TheLayoutAfterwards)
{
    const QByteArray compacted = "1\n%2Fdata%2Fset.sdf\nHalbrin\nDELPROP Halbrin Halbrin\n"
                                 "SET_CLUSTERPROP Other Other\nCOLPROP -1 0 0 0 0\n";
    // The layout with G at x, as a file and as the word a "LAYOUT" record holds.
    auto layoutWithG = [this](float x) {
        ObjectRecluster("Other", 0);
        Named("\\G")->Place(Vec3f(x, 7, 0), false, true);
        Named("\\A")->SetHidden(true, false);
        ClusterSaveLayout();
        ClusterDeleteAll();
        g_clusterCount = 0;
        // A resuming process has no home groups yet.
        ClusterDropHome();
        QFile file(ClusterLayoutPath("Other"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return ClusterLayoutPack(file.readAll()).toLatin1();
    };
    struct Case {
        const char* what;
        bool compacted;
        bool layoutFile;  // G at 77, A hidden
        std::vector<QByteArray> records;
        float gx;  // where G stands; NAN: packed
        bool aHidden;
        bool layoutJournalled;  // the resume wrote a "LAYOUT" record
    };
    const Case cases[] = {
        {"packed", false, false, {"RECLUSTER Other Other"}, NAN, false, false},
        {"moved by the journal", false, false, {"RECLUSTER Other Other", "CLUSTER_MOVE %5CG 12.500%20-3.000"}, 12.5f,
         false, false},
        {"a layout file beside a journal that did not load it", false, true,
         {"RECLUSTER Other Other", "CLUSTER_MOVE %5CG 12.500%20-3.000"}, 12.5f, false, false},
        {"a layout the journal carries", false, true,
         {"RECLUSTER Other Other", "LAYOUT Other @55", "CLUSTER_HIDE %5CA NO"}, 55, false, false},
        {"the stored layout after a compacted block", true, true, {}, 77, true, true},
        {"a move and a show after the block", true, true,
         {"CLUSTER_MOVE %5CG 12.500%20-3.000", "CLUSTER_HIDE %5CA NO"}, 12.5f, false, false},
        {"the layout the resume of the block journalled", true, true,
         {"LAYOUT Other @55", "CLUSTER_HIDE %5CA NO"}, 55, false, false},
        {"a compacted block without a layout file", true, false, {}, NAN, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSet();
        const QByteArray carried = layoutWithG(55);
        QFile::remove(ClusterLayoutPath("Other"));
        if (c.layoutFile) layoutWithG(77);
        QByteArray text = c.compacted ? compacted : kHeader;
        for (QByteArray r : c.records) text += r.replace("@55", carried) + "\n";
        WriteJournal(text);
        g_clusterPackingStats = ClusterPackingStats();
        ASSERT_EQ(Resume(), 1);
        ClusterClass* g = Named("\\G");
        ASSERT_NE(g, nullptr);
        if (std::isnan(c.gx))
            EXPECT_GT(g_clusterPackingStats.tries, 0);
        else
            EXPECT_FLOAT_EQ(g->position.x, c.gx);
        EXPECT_EQ(Named("\\A")->hidden, c.aHidden);
        const QByteArray after = JournalBytes();
        EXPECT_TRUE(after.startsWith(text));
        EXPECT_EQ(after.mid(text.size()).startsWith("LAYOUT\nOther\n"), c.layoutJournalled);
        LogFileClose();
        QFile::remove(ClusterLayoutPath("Other"));
    }
}

TEST_F(JournalReplay, WorkedRecords)
{
    struct Case {
        const char* what;
        std::vector<QByteArray> records;
        std::function<void(const std::string& trace)> check;
    };
    const Case cases[] = {
        {"a group move",
         {"RECLUSTER Other Other", "CLUSTER_MOVE %5CG 12.500%20-3.000"},
         [](const std::string&) {
             EXPECT_EQ(Named("\\G")->position.x, 12.5f);
             EXPECT_EQ(Named("\\G")->position.y, -3.0f);
             EXPECT_EQ(Named("\\G")->position.z, 0.0f);
         }},
        {"out of its parent",
         {"RECLUSTER Other Other", "CLUSTER_CREATE SUPER %5CS", "CLUSTER_ADD %5CS %5CA",
          "CLUSTER_MERGE %3EOUT%3C %5CS%5CA"},
         [](const std::string&) {
             ClusterClass* a = Named("\\A");
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->parent, nullptr);
             EXPECT_TRUE(Named("\\S")->subGroups.empty());
         }},
        {"a homothety",
         {"RECLUSTER Other Other", "CLUSTER_MOVE %5CG 10.000%20-20.000", "CLUSTER_MOVE %5CA 1.000%202.000",
          "HOMOTHETY 1.1 No_Info"},
         [](const std::string&) {
             EXPECT_NEAR(Named("\\G")->position.x, 11, 1e-5);
             EXPECT_NEAR(Named("\\G")->position.y, -22, 1e-5);
             EXPECT_NEAR(Named("\\A")->position.y, 2.2, 1e-5);
             EXPECT_NEAR(g_camera.eye.z, 220, 1e-3);
             // The group plot's axes scale with the layout.
             EXPECT_NEAR(g_axes[0].length, 11, 1e-4);
             EXPECT_NEAR(g_axes[1].origin.y, 2.2, 1e-5);
         }},
        {"hide, undo",
         {"RECLUSTER Other Other", "CLUSTER_HIDE %5CG YES", "UNDO No_Info No_Info"},
         [](const std::string&) {
             EXPECT_FALSE(Named("\\G")->hidden);
             EXPECT_EQ(g_objHidden[0], 0);
         }},
        {"hide, undo, redo",
         {"RECLUSTER Other Other", "CLUSTER_HIDE %5CG YES", "UNDO No_Info No_Info", "REDO No_Info No_Info"},
         [](const std::string&) { EXPECT_TRUE(Named("\\G")->hidden); }},
        {"a delete and an undelete into another group",
         {"RECLUSTER Other Other", "OBJ_DELETE 7 7", "OBJ_UNDELETE 7 3%200 12"},
         [](const std::string&) {
             EXPECT_EQ(g_objDeleted[7], 0);
             EXPECT_EQ(g_nbDeleted, 0);
             EXPECT_EQ(g_objGroup[7], 3);
             EXPECT_GE(Named("\\G")->SlotOfObject(7), 0);
             EXPECT_EQ(Named("\\C")->SlotOfObject(7), -1);
         }},
        {"view times without pairs",
         {"LOGFOCUSTIME LOGFOCUSTIME LOGFOCUSTIME", "LOGFOCUSTIME 2 150.5 LOGFOCUSTIME LOGFOCUSTIME"},
         [](const std::string& trace) {
             EXPECT_EQ(CountOf(trace, "Logread"), 1);
             EXPECT_THAT(trace, HasSubstr("LogPlayStep:0:Logread LOGFOCUSTIME LOGFOCUSTIME!\n"));
             EXPECT_EQ(g_objViewTime[2], 150.5f);
             EXPECT_EQ(g_objViewTime[1], 0.0f);
         }},
        {"tag slots",
         {"TAG_Current T x 5", "TAG_Current T y 1", "TAG_ADD T new", "TAG_ADD T new"},
         [](const std::string&) {
             EXPECT_EQ(g_tagSlots["T"], (QStringList{"a", "y"}));
             EXPECT_EQ(g_tagAddedValues["T"], QStringList{"new"});
         }},
        {"an object moved into a super group's own objects",
         {"RECLUSTER Other Other", "CLUSTER_CREATE SUPER %5CS", "CLUSTER_ADD %5CS %5CA", "OBJ_MOVE %5CS 6"},
         [](const std::string&) {
             EXPECT_EQ(Named("\\S")->innerGroup->SlotOfObject(6), 0);
             EXPECT_EQ(g_objAttribs[6]["Other"], "S");
         }},
        {"an empty group and super groups at the end",
         {"RECLUSTER Other Other", "CLUSTER_CREATE REGULAR %5CGroup_4", "CLUSTER_CREATE SUPER %5CS",
          "CLUSTER_ADD %5CS %5CA", "CLUSTER_ADD %5CS %5CC", "CLUSTER_MOVE %5CS%5CA -500.000%20300.000",
          "CLUSTER_MOVE %5CS%5CC 500.000%20-300.000"},
         [](const std::string&) {
             // An empty group stays as the session left it.
             EXPECT_EQ(Named("\\Group_4")->memberCount, 0);
             // Where the journal put them: the replay compacts nothing the
             // session did not, and leaves no undo step of its own.
             EXPECT_EQ(Named("\\S\\A")->position.x, -500.0f);
             EXPECT_EQ(Named("\\S\\C")->position.x, 500.0f);
             EXPECT_TRUE(UndoEntries().filter("compact supergroup").isEmpty());
         }},
        {"layouts that cannot be applied",
         {"RECLUSTER Other Other", "CLUSTER_MOVE %5CG 12.500%20-3.000", "LAYOUT Other not*a*layout",
          "LAYOUT Elsewhere " + ClusterLayoutPack("%5CG\n77 7 0 0 1 1 1 1 0 1 0\n0 1 0\n").toLatin1()},
         [](const std::string& trace) {
             EXPECT_THAT(trace, HasSubstr("Logread LAYOUT layout!\n"));
             EXPECT_THAT(trace, HasSubstr("Logread LAYOUT Elsewhere!\n"));
             EXPECT_EQ(Named("\\G")->position.x, 12.5f);
             EXPECT_FALSE(Named("\\G")->hidden);
         }},
        {"records naming nothing",
         {"RECLUSTER Other Other", "CLUSTER_MOVE %5CNone 1.000%201.000", "CLUSTER_MOVE %5CG 1.000", "OBJ_PROP P x 1",
          "HOMOTHETY -2 No_Info", "HOMOTHETY nan No_Info", "CLUSTER_MOVE %5CG 2.000%20nan", "PORT_ADD a b",
          "SOMETHING a b", "OBJ_PROP P 1 ok"},
         [](const std::string& trace) {
             for (const char* line : {"Logread CLUSTER_MOVE \\None!\n", "Logread CLUSTER_MOVE 1.000!\n",
                                      "Logread OBJ_PROP x!\n", "Logread HOMOTHETY -2!\n", "Logread HOMOTHETY nan!\n",
                                      "Logread CLUSTER_MOVE nan!\n"})
                 EXPECT_THAT(trace, HasSubstr(line));
             EXPECT_EQ(CountOf(trace, "Logread"), 6);  // ignored and unknown words are silent
             EXPECT_EQ(g_objAttribs[1]["P"], "ok");
         }},
    };
    const AxisRecord axes[2] = {g_axes[0], g_axes[1]};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSet();
        g_tagSlots["T"] = QStringList{"a", "b"};
        g_axes[0].length = 10;
        g_axes[1].origin = Vec3f(0, 2, 0);
        WriteJournal(Records(c.records));
        g_camera = CameraState();
        int result = 0;
        std::string trace;
        CapturedStdout([&] { trace = Traced([&] { result = Resume(); }); });
        EXPECT_EQ(result, 1);
        c.check(trace);
        LogFileClose();
        g_tagSlots.clear();
        g_tagAddedValues.clear();
    }
    g_axes[0] = axes[0];
    g_axes[1] = axes[1];
}

// A created group that already has its recorded name takes no rename step:
// the "UNDO" after it takes back the creation.
TEST_F(JournalReplay, UndoAfterCreatingAGroup)
{
    MakeSet();
    WriteJournal(Records({"RECLUSTER Other Other", "CLUSTER_MOVE %5CG 1.000%201.000",
                          "CLUSTER_CREATE REGULAR %5CGroup_4", "UNDO No_Info No_Info"}));
    ASSERT_EQ(Resume(), 1);
    const QUndoStack* stack = g_undoGroup->activeStack();
    EXPECT_EQ(stack->index(), 1);  // the move stays
    EXPECT_EQ(stack->redoText(), "new group");
}

TEST_F(JournalReplay, ResumingAndWhatItPutsBack)
{
    SirelMain window;
    MakeSet();
    WriteJournal(Records({"OBJ_PROP Note 0 x"}));
    QString shownDuring;
    // The replayed edit's undo step lands while the status shows the replay.
    const QMetaObject::Connection seen = QObject::connect(g_undoGroup, &QUndoGroup::indexChanged, [&] {
        if (g_logSuspended) shownDuring = window.StatusLabel(0)->text();
    });
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        g_dOptions.noAnim = before;
        g_undoRecording = before;
        shownDuring.clear();
        ModalScript::ClearShown();
        ASSERT_EQ(Resume(), 1);
        EXPECT_EQ(ModalScript::ShownLog().size(), 1);
        EXPECT_EQ(ModalScript::ShownLog()[0].title, "Session File");
        EXPECT_EQ(ModalScript::ShownLog()[0].text,
                  "A previous session has been found\n Yes to resume session\n No to start a new session");
        EXPECT_TRUE(g_opt.sessionResumed);
        EXPECT_EQ(shownDuring, "Reading Log File");
        EXPECT_EQ(window.StatusLabel(0)->text(), "");
        EXPECT_EQ(g_dOptions.noAnim, before);
        EXPECT_EQ(g_undoRecording, before);
        EXPECT_TRUE(g_undoRecordingStack.isEmpty());
        EXPECT_FALSE(g_logSuspended);
        EXPECT_FALSE(g_logReplaying);
        LogFileClose();
    }
    QObject::disconnect(seen);

    // No: a new session, its journal empty.
    ModalScript::QueueButton(QMessageBox::No);
    EXPECT_EQ(LogFileOpen(JournalPath()), 0);
    EXPECT_FALSE(g_opt.sessionResumed);
    EXPECT_EQ(JournalBytes(), "");
    LogFileClose();

    // A journal that cannot be read.
    const QString folder = m_dir.path() + "/folder.log";
    ASSERT_TRUE(QDir().mkdir(folder));
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::Yes);
    EXPECT_EQ(LogFileOpen(folder), 255);
    EXPECT_EQ(ModalScript::ShownTexts().last(), "Cannot open logfile (LogUseFile) " + folder);
    EXPECT_FALSE(g_logFile.isOpen());
}

// Damaged journals: the golden session cut at every byte, words replaced by
// garbage, counts replaced: the replay ends, each bad record is one trace
// line, and the records before the damage stand.
TEST_F(JournalReplay, DamagedJournals)
{
    QFile goldenFile(TestDataPath("journal/golden_session.log"));
    ASSERT_TRUE(goldenFile.open(QIODevice::ReadOnly));
    const QByteArray golden = goldenFile.readAll();
    auto replay = [this](const QByteArray& text, std::string* trace) {
        MakeSet();
        WriteJournal(text);
        int result = 0;
        const std::string t = Traced([&] { result = Resume(); });
        EXPECT_EQ(result, 1);
        if (trace) *trace = t;
        const replaytest::Snapshot s = replaytest::TakeSnapshot();
        LogFileClose();
        return s;
    };
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long peak = usage.ru_maxrss;

    // Where each record of the golden journal ends (after its last line end).
    std::vector<int> ends;
    {
        const QList<QByteArray> lines = golden.split('\n');
        int at = 0;
        int wordsLeft = 0;
        int lineNo = 0;
        for (const QByteArray& line : lines) {
            at += line.size() + 1;
            ++lineNo;
            if (lineNo <= 3 || line.isEmpty()) {
                if (lineNo == 3) ends.push_back(at);
                continue;
            }
            if (wordsLeft == 0) {
                wordsLeft = (line == "OBJ_PROP") ? 3 : 2;
                continue;
            }
            if (--wordsLeft == 0) ends.push_back(at);
        }
    }
    ASSERT_EQ(ends.back(), golden.size());
    for (int cut = ends.front(); cut <= golden.size(); ++cut) {
        SCOPED_TRACE(cut);
        int complete = ends.front();
        for (int end : ends)
            if (end <= cut) complete = end;
        std::string trace;
        const replaytest::Snapshot damaged = replay(golden.left(cut), &trace);
        const replaytest::Snapshot reference = replay(golden.left(complete), nullptr);
        EXPECT_EQ(replaytest::Difference(damaged, reference), "");
        EXPECT_LE(CountOf(trace, "Logread"), cut == complete ? 0 : 1);
        if (HasFailure()) break;
    }

    // Garbage words and counts: it ends, and every trace line is one bad record.
    const QList<QByteArray> words = golden.simplified().split(' ');
    const QByteArray structures = "COLPROP -1 1 P 1 2 3 4 5 6 0 1 10 0 1 1 1 2 0 0 0 1 0.5 0 0 0 0 0 0\n"
                                  "FILTERS empty 1 P 1 4 0 1 2.5 7 empty empty empty 0 0\n"
                                  "HIDDENPROP 1 1 P\nOBJ_PROP P 1 after\n";
    for (const QByteArray& count : {QByteArray("-1"), QByteArray("2147483648")}) {
        for (const char* at : {"COLPROP -1 1 P 1 2 3 4 5 6 0 1 10 0 1 1", "FILTERS empty 1", "HIDDENPROP 1"}) {
            QByteArray text = structures;
            const int pos = text.indexOf(at) + int(qstrlen(at)) - 1;
            text.replace(pos, 1, count);
            std::string trace;
            const replaytest::Snapshot s = replay(kHeader + "OBJ_PROP P 0 before\n" + text, &trace);
            EXPECT_EQ(s.properties[0].value("P"), "before") << at;
            EXPECT_THAT(trace, HasSubstr("!\n"));
        }
    }
    const char* garbage[] = {"#", "-1", "2147483648", "nan", "%ZZ", "UNDO", "LOGFOCUSTIME", "COLPROP"};
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        ProjectSrand(seed);
        QList<QByteArray> changed = words;
        for (int k = 0; k < 3; ++k)
            changed[3 + ProjectRand() % (changed.size() - 3)] = garbage[ProjectRand() % int(std::size(garbage))];
        std::string trace;
        replay(changed.join('\n') + "\n", &trace);
        for (const QString& line : QString::fromStdString(trace).split('\n'))
            if (line.contains("Logread")) EXPECT_TRUE(line.startsWith("LogPlayStep:0:Logread ")) << line.toStdString();
    }
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss - peak, 64 * 1024);
}

// A journal whose last record was cut at any byte (a crash, a disk error)
// resumes to the state before that record, says once that the record was
// dropped, and is cut back to its last whole record before the session
// appends: the edits made after the resume are all there at the next one.
TEST_F(JournalReplay, ATornLastRecordIsCutOffBeforeTheSessionAppends)
{
    const QString dropped = "The last record of the session journal was incomplete (the session was interrupted "
                            "while writing it) and has been dropped.";
    // A layout with B at (40, 10), as a "LAYOUT" record carries it.
    MakeSet();
    ObjectRecluster("Other", 0);
    Named("\\B")->Place(Vec3f(40, 10, 0), false, true);
    ClusterSaveLayout();
    QFile layoutFile(ClusterLayoutPath("Other"));
    ASSERT_TRUE(layoutFile.open(QIODevice::ReadOnly));
    const QByteArray layout = "LAYOUT Other " + ClusterLayoutPack(layoutFile.readAll()).toLatin1();
    layoutFile.close();
    QFile::remove(ClusterLayoutPath("Other"));

    // Each record is written as the writers do: every word on a line.
    auto lines = [](QByteArray record) { return record.replace(' ', '\n') + '\n'; };
    const QByteArray before =
        kHeader + lines("RECLUSTER Other Other") + lines("CLUSTER_MOVE %5CG 12.500%20-3.000") + lines("OBJ_PROP Note 0 kept");
    const std::vector<QByteArray> lastRecords = {
        "OBJ_PROP Note 3 torn%20value", "CLUSTER_HIDE %5CA YES", "CLUSTER_MOVE %5CB 40.000%2010.000", "OBJ_MOVE %5CA 7",
        "CLUSTER_CREATE REGULAR %5CNew", "OBJ_DELETE 2 2", "OBJ_UNDELETE 2 3%200 5",
        "LOGFOCUSTIME 1 150.5 LOGFOCUSTIME LOGFOCUSTIME", "HIDDENPROP 1 1 Note", "COLPROP -1 0 0 0 0",
        "UNDO No_Info No_Info", layout, "SOMETHING a b"};

    // What the whole records alone give, and what that resume leaves in the file.
    MakeSet();
    WriteJournal(before);
    ASSERT_EQ(Resume(), 1);
    const replaytest::Snapshot reference = replaytest::TakeSnapshot();
    const QByteArray referenceFile = JournalBytes();
    LogFileClose();

    int cuts = 0;
    for (const QByteArray& last : lastRecords) {
        const QByteArray record = lines(last);
        const int keyword = record.indexOf('\n');
        // Into the keyword, right after it, after its line end, half way, before the last line end.
        for (int at : {1, keyword, keyword + 1, record.size() / 2, record.size() - 1}) {
            SCOPED_TRACE(last.left(40).toStdString() + " cut at " + std::to_string(at));
            ++cuts;
            MakeSet();
            WriteJournal(before + record.left(at));
            ModalScript::ClearShown();
            std::string trace;
            int result = 0;
            CapturedStdout([&] { trace = Traced([&] { result = Resume(); }); });
            ASSERT_EQ(result, 1);
            EXPECT_EQ(replaytest::Difference(reference, replaytest::TakeSnapshot()), "");
            EXPECT_EQ(ModalScript::ShownTexts().count(dropped), 1);
            EXPECT_EQ(JournalBytes(), referenceFile);

            // The session goes on, and is killed.
            ObjectSetAttrib(5, "After", "a value", true, true);
            ClusterChangeHideState(ClusterFindByName("\\C", 0));
            ClusterChangeDoneState(ClusterFindByName("\\G", 0));
            const replaytest::Snapshot live = replaytest::TakeSnapshot();
            LogFileClose();

            MakeSet();
            ModalScript::ClearShown();
            CapturedStdout([&] { trace = Traced([&] { result = Resume(); }); });
            ASSERT_EQ(result, 1);
            EXPECT_EQ(replaytest::Difference(live, replaytest::TakeSnapshot()), "");
            EXPECT_EQ(g_objAttribs[5].value("After"), "a value");
            EXPECT_TRUE(Named("\\C")->hidden);
            EXPECT_EQ(Named("\\G")->done, 1);
            EXPECT_EQ(CountOf(trace, "Logread"), 0) << trace;
            EXPECT_FALSE(ModalScript::ShownTexts().contains(dropped));
            LogFileClose();
            if (HasFailure()) return;
        }
    }
    EXPECT_EQ(cuts, int(lastRecords.size()) * 5);
}

// A run whose end mark is there is one undo step; a run that never got its
// end mark but is followed by another run (a session resumed it before runs
// were applied whole, and went on) stands as that session had it, record by
// record; an end mark without a begin changes nothing.
TEST_F(JournalReplay, RunsMarkedAsCommands)
{
    MakeSet();
    // The group placed: the resume packs nothing.
    WriteJournal(Records({"RECLUSTER Other Other", "CLUSTER_MOVE %5CA 0.000%200.000", "COMMAND END stray", "COMMAND BEGIN first", "OBJ_PROP P 0 a",
                          "OBJ_PROP P 1 a", "COMMAND BEGIN second", "OBJ_PROP P 2 b", "OBJ_PROP P 3 b",
                          "COMMAND END second"}));
    ASSERT_EQ(Resume(), 1);
    auto values = [] {
        QStringList out;
        for (int obj = 0; obj < 4; ++obj) out << g_objAttribs[size_t(obj)].value("P", "-");
        return out;
    };
    EXPECT_EQ(values(), (QStringList{"a", "a", "b", "b"}));
    const QUndoStack* stack = g_undoGroup->activeStack();
    EXPECT_EQ(stack->text(stack->count() - 1), "second");
    UndoGroupUndo();
    EXPECT_EQ(values(), (QStringList{"a", "a", "-", "-"}));
    UndoGroupUndo();
    EXPECT_EQ(values(), (QStringList{"a", "-", "-", "-"}));
}

// An undo step of several records marked in the journal comes back as one
// step: Ctrl+Z takes it back whole and Ctrl+Y makes it again, as they did
// live.  A step whose end mark is missing (a kill in it, a macro that never
// ended) or that damage went through comes back a step per record, and none
// of its records, nor any after it, is lost.
TEST_F(JournalReplay, StepsMarkedInTheJournal)
{
    const QByteArray nuls = QByteArray(16, '\0');  // a power loss's run, on a line of its own
    struct Case {
        const char* what;
        std::vector<QByteArray> records;  // after the grouping and a move
        const char* keys;                 // pressed after the resume: z Ctrl+Z, y Ctrl+Y
        std::vector<const char*> values;  // P of objects 0 to 3, after the resume and each key
    };
    const Case cases[] = {
        {"a whole step",
         {"OBJ_PROP P 0 x", "OBJ_PROP P 1 a", "STEP BEGIN paste", "OBJ_PROP P 2 a", "OBJ_PROP P 3 a", "STEP END paste"},
         "zzyy",
         {"x a a a", "x - - -", "- - - -", "x - - -", "x a a a"}},
        {"taken back before the kill",
         {"OBJ_PROP P 0 x", "OBJ_PROP P 1 a", "STEP BEGIN paste", "OBJ_PROP P 2 a", "OBJ_PROP P 3 a", "STEP END paste",
          "UNDO 3 5"},
         "yz",
         {"x - - -", "x a a a", "x - - -"}},
        {"cut by a kill", {"OBJ_PROP P 0 x", "OBJ_PROP P 1 a", "STEP BEGIN paste", "OBJ_PROP P 2 a"}, "zz",
         {"x a a -", "x a - -", "x - - -"}},
        {"never ended, a whole step after it",
         {"OBJ_PROP P 0 x", "STEP BEGIN lasso", "OBJ_PROP P 1 y", "OBJ_PROP P 2 a", "STEP BEGIN paste",
          "OBJ_PROP P 3 a", "STEP END paste"},
         "zz",
         {"x y a a", "x y - -", "x - - -"}},
        {"its first record damaged",
         {"OBJ_PROP P 0 x", nuls, "STEP BEGIN paste", "OBJ_PROP P 2 a", "OBJ_PROP P 3 a", "STEP END paste"}, "z",
         {"x - a a", "x - - -"}},
        {"damage inside it",
         {"OBJ_PROP P 0 x", "OBJ_PROP P 1 a", "STEP BEGIN paste", nuls, "OBJ_PROP P 3 a", "STEP END paste"}, "zz",
         {"x a - a", "x a - -", "x - - -"}},
    };
    auto values = [] {
        QStringList out;
        for (int obj = 0; obj < 4; ++obj) out << g_objAttribs[size_t(obj)].value("P", "-");
        return out.join(' ').toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSet();
        // The group placed: the resume packs nothing.
        QByteArray text = kHeader + Lines("RECLUSTER Other Other") + Lines("CLUSTER_MOVE %5CA 0.000%200.000");
        for (const QByteArray& r : c.records) text += r == nuls ? nuls + "\n" : Lines(r);
        WriteJournal(text);
        Traced([&] { EXPECT_EQ(Resume(), 1); });
        EXPECT_EQ(values(), c.values[0]);
        for (size_t k = 0; c.keys[k]; ++k) {
            if (c.keys[k] == 'z')
                UndoGroupUndo();
            else
                UndoGroupRedo();
            EXPECT_EQ(values(), c.values[k + 1]) << "after key " << k + 1;
        }
        LogFileClose();
        UndoRemoveStacks();
        if (HasFailure()) break;
    }
}

// Bytes no writer writes in the middle of a journal (a run of NULs, as a
// power loss leaves in place of what was written) cost the records they hit
// and nothing after them: the resume equals one of the journal with those
// records alone made void (an ignored record each, so that the "UNDO"
// numbers stay), says once what was skipped, and the session then goes on,
// undo included, through later resumes.
TEST_F(JournalReplay, ADamagedMiddleCostsTheRecordsItHitAndIsToldOnce)
{
    // The "UNDO" takes back the hide (record 7): its step began after
    // record 6, one record before the undo's own.
    const std::vector<QByteArray> session = {"RECLUSTER Other Other",
                                             "CLUSTER_MOVE %5CG 12.500%20-3.000",
                                             "PROTECT 1 1",
                                             "OBJ_DELETE 2 2",
                                             "CLUSTER_MERGE %5CB %5CA",
                                             "OBJ_PROP Note 3 " + QByteArray(200, 'x'),
                                             "CLUSTER_HIDE %5CC YES",
                                             "UNDO 6 1",
                                             "OBJ_PROP Note 4 y",
                                             "OBJ_DELETE 5 5"};
    QByteArray clean = kHeader;
    std::vector<int> starts;
    for (const QByteArray& r : session) {
        starts.push_back(clean.size());
        clean += Lines(r);
    }
    starts.push_back(clean.size());
    const QByteArray nuls(256, '\0');
    struct Case {
        const char* what;
        int at, length;  // overwritten with NULs, from the start of the file
    };
    auto in = [&](int record, int offset) { return starts[size_t(record)] + offset; };
    const Case cases[] = {
        {"a field of the protect", in(2, 9), 1},
        {"from the deletion through the merge into a value", in(3, 12), in(5, 10) - in(3, 12)},
        {"the hide the undo takes back", in(6, 3), 8},
        {"the undo", in(7, 5), 3},
        {"256 bytes from the protect into the long value", in(2, 4), 256},
        // The hide after the run, glued to it, is whole.
        {"256 bytes up to the hide, over the line end before it", in(6, 0) - 256, 256},
    };
    auto resume = [this](const QByteArray& text, std::string* trace) {
        MakeSet();
        WriteJournal(text);
        ModalScript::ClearShown();
        int result = 0;
        const std::string t = Traced([&] { result = Resume(); });
        EXPECT_EQ(result, 1);
        if (trace) *trace = t;
        return replaytest::TakeSnapshot();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray damaged = clean.left(c.at) + nuls.left(c.length) + clean.mid(c.at + c.length);
        // The records the run falls in, made void.
        int first = -1;
        int last = -1;
        QByteArray reference = kHeader;
        for (size_t k = 0; k < session.size(); ++k) {
            const bool hit = starts[k] < c.at + c.length && c.at < starts[k + 1];
            reference += hit ? Lines("PORT_ADD x x") : Lines(session[k]);
            if (hit && first < 0) first = int(k);
            if (hit) last = int(k);
        }
        const replaytest::Snapshot expected = resume(reference, nullptr);
        LogFileClose();
        std::string trace;
        const replaytest::Snapshot got = resume(damaged, &trace);
        EXPECT_EQ(replaytest::Difference(expected, got), "");
        // The last record stands, whatever came before.
        EXPECT_EQ(g_objDeleted[5], 1);
        EXPECT_EQ(CountOf(trace, "Logread"), 1) << trace;
        EXPECT_THAT(trace, HasSubstr("damaged!"));
        // Told once: the bytes from the first record hit to the next whole
        // one, and the records skipped, as many as an "UNDO" after the
        // damage tells.
        ASSERT_EQ(ModalScript::ShownTexts().size(), 2);  // the resume question, then this
        const QString told = ModalScript::ShownTexts().last();
        const int bytes = starts[size_t(last) + 1] - starts[size_t(first)];
        EXPECT_THAT(told.toStdString(), HasSubstr("could not be read (" + std::to_string(bytes) + " bytes"));
        const int hits = last - first + 1;
        EXPECT_THAT(told.toStdString(), HasSubstr("Records skipped: at least " + std::to_string(last < 7 ? hits : 1)));
        EXPECT_EQ(JournalBytes(), damaged);  // appended to, not rewritten

        // The session goes on: an edit, a hide and its undo, and is killed.
        ObjectSetAttrib(6, "After", "v", true, true);
        ClusterChangeHideState(ClusterFindByName("\\G", 0));
        UndoGroupUndo();
        ObjectSetAttrib(7, "After", "w", true, true);
        const replaytest::Snapshot live = replaytest::TakeSnapshot();
        LogFileClose();
        const replaytest::Snapshot again = resume(JournalBytes(), nullptr);
        EXPECT_EQ(replaytest::Difference(live, again), "");
        EXPECT_FALSE(Named("\\G")->hidden);
        EXPECT_EQ(ModalScript::ShownTexts().size(), 2);
        // A normal close rewrites the journal whole: nothing more to tell.
        ASSERT_EQ(LogCleanup(), 0);
        resume(JournalBytes(), nullptr);
        EXPECT_EQ(ModalScript::ShownTexts().size(), 1);
        EXPECT_EQ(g_objAttribs[7].value("After"), "w");
        EXPECT_EQ(g_objDeleted[5], 1);
        LogFileClose();
        if (HasFailure()) break;
    }
}

namespace {

// The damaged journals kept beside the reader's test, on cdk2.sdf.
class DamagedCdk2Journal : public replaytest::Test {
protected:
    void TearDown() override
    {
        MolStoreClear(0);
        replaytest::Test::TearDown();
    }
    void Open()
    {
        MolStoreClear(1);
        Start(0, "Cluster");
        ASSERT_EQ(ReadSdIntoTable(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf")), 47);
        ModalScript::ClearShown();
    }
    // "MODEL.CCRATIO" of objects 1 to 4: "1" in the file.
    static QString Values()
    {
        QStringList values;
        for (int obj = 1; obj <= 4; ++obj) values << ObjectGetAttrib(obj, "MODEL.CCRATIO");
        return values.join(' ');
    }
};

}  // namespace

// Damage never gives a record a value nobody typed nor makes a record out of
// a value.  Each journal sets "MODEL.CCRATIO" of objects 1 to 4 (mkE30 to
// mkE34) and moves group 2; a run of NULs took the keyword line of a value
// set on a property named "HOMOTHETY" or "UNDO", or one line of the last two
// edits is written twice.  The resume keeps the values of the whole records
// alone, the group where the journal moved it (neither scaled nor moved back
// by an undo), tells once that part of the journal could not be read, from
// which byte, and what was skipped; words that fit no record at the end are
// cut off before the session appends, which the next resume then shows.
TEST_F(DamagedCdk2Journal, NeverGivesAValueNobodyTypedNorMakesARecordOfOne)
{
    struct Case {
        const char* file;
        const char* values;  // of objects 1 to 4
        int at, bytes;       // the damaged part
        int skipped;         // records skipped, as told
    };
    const Case cases[] = {
        {"nuls_before_homothety.log", "mkE30 1 1 mkE34", 122, 27, 1},
        {"nuls_then_homothety_line.log", "mkE30 1 1 mkE34", 122, 27, 1},
        {"nuls_before_undo.log", "mkE30 1 1 mkE34", 122, 20, 1},
        {"nuls_then_undo_line.log", "mkE30 1 1 mkE34", 122, 18, 1},
        {"twice_first_keyword.log", "mkE30 mkE31 mkE32 1", 122, 9, 0},
        {"twice_first_name.log", "mkE30 1 mkE32 1", 122, 45, 1},
        {"twice_first_object.log", "mkE30 1 mkE32 1", 122, 33, 1},
        {"twice_first_value.log", "mkE30 mkE31 mkE32 1", 153, 6, 0},
        {"twice_second_keyword.log", "mkE30 mkE31 mkE32 1", 153, 9, 0},
        {"twice_second_name.log", "mkE30 mkE31 1 1", 153, 45, 1},
        {"twice_second_object.log", "mkE30 mkE31 1 1", 153, 33, 1},
        {"twice_second_value.log", "mkE30 mkE31 mkE32 1", 184, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(QStringLiteral(VELDRA_SOURCE_DIR "/tests/src/tomove/damaged_journals/") + c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray journal = file.readAll();
        Open();
        WriteJournal(journal);
        int result = 0;
        const std::string trace = Traced([&] { CapturedStdout([&] { result = Resume(); }); });
        ASSERT_EQ(result, 1);
        EXPECT_EQ(Values(), c.values);
        for (int obj = 0; obj < g_objCount; ++obj)
            EXPECT_FALSE(g_objAttribs[size_t(obj)].contains("HOMOTHETY") || g_objAttribs[size_t(obj)].contains("UNDO"));
        ASSERT_NE(Named("\\2"), nullptr);
        EXPECT_EQ(Named("\\2")->position.x, 100);
        EXPECT_EQ(Named("\\2")->position.y, -50);
        EXPECT_EQ(CountOf(trace, "Logread"), 1) << trace;
        ASSERT_EQ(ModalScript::ShownTexts().size(), 2);  // the resume question, then this
        const std::string told = ModalScript::ShownTexts().last().toStdString();
        EXPECT_THAT(told, HasSubstr("could not be read (" + std::to_string(c.bytes) +
                                    " bytes holding no whole record, from byte " + std::to_string(c.at) + " on"));
        if (c.skipped > 0)
            EXPECT_THAT(told, HasSubstr("Records skipped: at least " + std::to_string(c.skipped)));
        else
            EXPECT_THAT(told, Not(HasSubstr("Records skipped")));
        EXPECT_THAT(told, Not(HasSubstr("incomplete")));
        // Appended to as it is, or cut where the words that fit no record begin.
        const bool toTheEnd = c.at + c.bytes == journal.size();
        EXPECT_EQ(JournalBytes(), toTheEnd ? journal.left(c.at) : journal);

        // The session goes on, is killed, and resumes with its edit; the
        // damage, still in the file unless it was cut off, is told again.
        ObjectSetAttrib(5, "MODEL.CCRATIO", "mkE35", true, true);
        LogFileClose();
        Open();
        Traced([&] { CapturedStdout([&] { result = Resume(); }); });
        ASSERT_EQ(result, 1);
        EXPECT_EQ(Values() + " " + ObjectGetAttrib(5, "MODEL.CCRATIO"), QString(c.values) + " mkE35");
        EXPECT_EQ(ModalScript::ShownTexts().size(), toTheEnd ? 1 : 2);
        LogFileClose();
        if (HasFailure()) break;
    }
}

namespace {

// Makes the word of the groups shown after mess has changed their links or
// places, and puts them back.
QByteArray GroupsWord(const std::function<void()>& mess)
{
    std::vector<std::pair<int, std::vector<int>>> links;
    std::vector<Vec3f> places;
    std::vector<Box3f> areas;
    for (int id = 0; id < g_clusterCount; ++id) {
        links.emplace_back(G(id)->parentId, G(id)->subIds);
        places.push_back(G(id)->position);
        areas.push_back(G(id)->slotArea);
    }
    mess();
    const QByteArray word = LogGroupsPack(false).toLatin1();
    for (int id = 0; id < g_clusterCount; ++id) {
        G(id)->parentId = links[size_t(id)].first;
        G(id)->subIds = links[size_t(id)].second;
        G(id)->position = places[size_t(id)];
        G(id)->slotArea = areas[size_t(id)];
    }
    return word;
}

}  // namespace

// A "GROUPS" word whose links are no tree (a group its own sub-group or
// parent, two groups each other's, a group under two), or whose places a
// scene cannot hold, is refused as damaged: the resume groups the set from
// its values instead, replays the records after it and says so once.
TEST_F(JournalReplay, GroupsThatLoopOrLeaveTheSceneAreRefused)
{
    // A, B, C and G, with A and B in super group S, and T holding nothing.
    int a = -1, b = -1, s = -1, t = -1;
    auto build = [&] {
        MakeSet();
        ObjectRecluster("Other", 0);
        s = ClusterNew(true, false, false);
        G(s)->SetName("S", false);
        t = ClusterNew(true, false, false);
        G(t)->SetName("T", false);
        a = ClusterFindByName("\\A", 0);
        b = ClusterFindByName("\\B", 0);
        ClusterAdd(a, s);
        ClusterAdd(b, s);
        ASSERT_EQ(G(a)->parentId, s);
    };
    // What grouping from the values gives (the nesting kept in the objects'
    // path columns), as a process resuming does.
    auto shown = [] {
        QStringList names;
        for (int id = 0; id < g_clusterCount; ++id)
            if (G(id)->memberCount > 0) names << G(id)->FullName() + (G(id)->parent ? "^" : "");
        names.sort();
        return names;
    };
    build();
    ClusterDeleteAll();
    ClusterDropHome();
    ObjectRecluster("Other", 0);
    const QStringList fromValues = shown();
    ASSERT_TRUE(fromValues.contains("\\S\\A^"));
    struct Case {
        const char* what;
        std::function<void()> mess;
        bool refused;
    };
    const Case cases[] = {
        {"as they are", [] {}, false},
        {"a group its own sub-group", [&] { G(s)->subIds.push_back(s); }, true},
        {"a group its own parent", [&] { G(a)->parentId = a; }, true},
        {"two groups each other's parent and sub-group",
         [&] {
             G(t)->subIds = {s};
             G(t)->parentId = s;
             G(s)->subIds.push_back(t);
             G(s)->parentId = t;
         },
         true},
        {"a group under two", [&] { G(t)->subIds = {a}; }, true},
        {"a group at x = 3e32", [&] { G(b)->position.x = 3e32f; }, true},
        {"a box wider than the scene", [&] { G(a)->slotArea.minX = -2e7f; }, true},
        {"a group at the edge of the scene", [&] { G(b)->position.x = -9.9e6f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        const QByteArray word = GroupsWord(c.mess);
        // A new process: the objects read, no group yet.
        ClusterDeleteAll();
        ClusterDropHome();
        WriteJournal(kHeader + Lines("GROUPS Other " + word) + Lines("OBJ_PROP Note 1 after"));
        ModalScript::ClearShown();
        int result = 0;
        const std::string trace = Traced([&] { result = Resume(); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(g_objAttribs[1].value("Note"), "after");
        if (c.refused) {
            EXPECT_THAT(trace, HasSubstr("Logread GROUPS Other!\n"));
            // Grouped from the values, as an opening groups them.
            EXPECT_EQ(shown(), fromValues);
            ASSERT_EQ(ModalScript::ShownTexts().size(), 2);
            EXPECT_THAT(ModalScript::ShownTexts().last().toStdString(),
                        HasSubstr("Records left out as damaged (values no session writes, such as positions outside "
                                  "what a scene can hold or groups nested in themselves): 1 (GROUPS)"));
        } else {
            EXPECT_EQ(CountOf(trace, "Logread"), 0) << trace;
            ASSERT_NE(Named("\\S\\A"), nullptr);
            EXPECT_EQ(Named("\\S\\A")->parent, Named("\\S"));
            EXPECT_EQ(ModalScript::ShownTexts().size(), 1);
        }
        // Every group's place is one a scene holds.
        for (int id = 0; id < g_clusterCount; ++id)
            EXPECT_LE(std::fabs(G(id)->position.x), 1e7f) << G(id)->FullName().toStdString();
        LogFileClose();
        if (HasFailure()) break;
    }
}

// Positions and factors are checked as the floats that store them and
// against what a scene can hold: a record outside is refused as damaged and
// told once; the records after it replay.
TEST_F(JournalReplay, NumbersOutsideTheSceneAreRefused)
{
    struct Case {
        const char* record;
        float gx;  // where G stands afterwards (it was put at 12.5)
        bool refused;
    };
    const Case cases[] = {
        {"HOMOTHETY 2 No_Info", 25, false},
        {"HOMOTHETY 1e39 No_Info", 12.5f, true},   // a double, no float
        {"HOMOTHETY 1e-300 No_Info", 12.5f, true}, // 0 as a float
        {"HOMOTHETY 1e-30 No_Info", 12.5f, true},  // every group on one point
        {"HOMOTHETY 1e6 No_Info", 12.5f, true},    // G beyond the scene
        {"CLUSTER_MOVE %5CG 3.5e38%200", 12.5f, true},
        {"CLUSTER_MOVE %5CG 1e300%200", 12.5f, true},
        {"CLUSTER_MOVE %5CG 12.5%20-2e7", 12.5f, true},
        {"CLUSTER_MOVE %5CG -9999999%200", -9999999, false},
        {"LOGFOCUSTIME 1 1e39 LOGFOCUSTIME LOGFOCUSTIME", 12.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        MakeSet();
        WriteJournal(Records({"RECLUSTER Other Other", "CLUSTER_MOVE %5CG 12.500%200.000", c.record,
                              "OBJ_PROP Note 1 after"}));
        ModalScript::ClearShown();
        g_camera = CameraState();
        int result = 0;
        std::string trace;
        CapturedStdout([&] { trace = Traced([&] { result = Resume(); }); });
        EXPECT_EQ(result, 1);
        EXPECT_FLOAT_EQ(Named("\\G")->position.x, c.gx);
        EXPECT_EQ(g_objAttribs[1].value("Note"), "after");
        EXPECT_EQ(g_objViewTime[1], 0.0f);
        for (int id = 0; id < g_clusterCount; ++id) {
            EXPECT_TRUE(std::isfinite(G(id)->position.x) && std::isfinite(G(id)->position.y));
            EXPECT_LE(std::fabs(G(id)->position.x), 1e7f);
        }
        EXPECT_EQ(CountOf(trace, "Logread"), c.refused ? 1 : 0) << trace;
        ASSERT_EQ(ModalScript::ShownTexts().size(), c.refused ? 2 : 1);
        if (c.refused) {
            EXPECT_THAT(ModalScript::ShownTexts().last().toStdString(),
                        HasSubstr(": 1 (" + QByteArray(c.record).split(' ')[0].toStdString() + ")"));
        }
        LogFileClose();
    }
}
