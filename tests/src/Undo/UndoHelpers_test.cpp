// The undo group: stacks per grouping property, macros, the recording switch,
// undo and redo with their journal records, counting and removal.
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPointer>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

using ::testing::HasSubstr;

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

void MakeObjects(int n)
{
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    g_undoRecording = true;
    g_undoRecordingStack.clear();
    g_logSuspended = false;
}

QByteArray Recording() { return g_undoRecordingStack; }

// A command whose undo runs a callback.
class CallbackCommand : public QUndoCommand {
public:
    explicit CallbackCommand(std::function<void()> onUndo) : m_onUndo(std::move(onUndo)) { setText("callback"); }
    void undo() override { m_onUndo(); }
    void redo() override {}

private:
    std::function<void()> m_onUndo;
};

}  // namespace

TEST(UndoRecording, NestingAndRestore)
{
    g_undoRecording = true;
    g_undoRecordingStack.clear();
    UndoRecordingOff();
    EXPECT_FALSE(g_undoRecording);
    EXPECT_EQ(Recording(), QByteArray("\x01", 1));
    UndoRecordingOn();
    EXPECT_TRUE(g_undoRecording);
    EXPECT_EQ(Recording(), QByteArray("\x01\x00", 2));
    UndoRecordingRestore();
    EXPECT_FALSE(g_undoRecording);
    UndoRecordingRestore();
    EXPECT_TRUE(g_undoRecording);
    EXPECT_TRUE(Recording().isEmpty());

    // Nothing saved: the value stays and a trace line says so.
    for (bool value : {false, true}) {
        g_undoRecording = value;
        testing::internal::CaptureStderr();
        UndoRecordingRestore();
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("UndoRecordingRestore"));
        EXPECT_EQ(g_undoRecording, value);
    }
}

TEST(UndoStacks, CountBeforeAnyStackAndAfterRemoval)
{
    MakeObjects(2);
    EXPECT_TRUE(g_undoGroup->stacks().isEmpty());
    EXPECT_EQ(UndoStackCount(), 0);
    UndoPushObjProp(0, "A", "", "x");  // no stack: nothing, no crash
    UndoMacroBegin("m");
    UndoMacroEnd();

    QPointer<QUndoStack> a = UndoStackActivate("A");
    EXPECT_EQ(a->objectName(), "A");
    EXPECT_EQ(UndoStackActivate("A"), a.data());  // found again, not made twice
    ObjectSetAttrib(0, "P", "1", false, true);
    ObjectSetAttrib(1, "P", "2", false, true);
    EXPECT_EQ(UndoStackCount(), 2);
    QPointer<QUndoStack> b = UndoStackActivate("B");
    EXPECT_EQ(UndoStackCount(), 0);
    EXPECT_EQ(g_undoGroup->stacks().size(), 2);

    UndoRemoveStacks();
    EXPECT_EQ(UndoStackCount(), 0);
    EXPECT_TRUE(g_undoGroup->stacks().isEmpty());
    EXPECT_TRUE(a.isNull());  // deleted at once, commands with them
    EXPECT_TRUE(b.isNull());
    UndoGroupUndo();  // nothing to undo
    ObjectTableFree();
}

TEST(UndoStacks, EachGroupingKeepsItsOwnHistory)
{
    MakeObjects(2);
    UndoStackActivate("A");
    ObjectSetAttrib(0, "P", "a", false, true);
    UndoStackActivate("B");
    ObjectSetAttrib(1, "P", "b", false, true);
    UndoStackActivate("A");
    UndoGroupUndo();
    EXPECT_EQ(ObjectGetAttrib(0, "P"), "");
    EXPECT_FALSE(g_objAttribs[0].contains("P"));
    EXPECT_EQ(ObjectGetAttrib(1, "P"), "b");
    UndoStackActivate("B");
    EXPECT_EQ(UndoStackCount(), 1);
    UndoRemoveStacks();
    ObjectTableFree();
}

TEST(UndoStacks, RemovedFromInsideAnUndoTheStackGoesLater)
{
    MakeObjects(1);
    QPointer<QUndoStack> stack = UndoStackActivate("A");
    stack->push(new CallbackCommand([] { UndoRemoveStacks(); }));
    UndoGroupUndo();
    EXPECT_TRUE(g_undoGroup->stacks().isEmpty());
    EXPECT_EQ(UndoStackCount(), 0);
    EXPECT_FALSE(stack.isNull());  // still running its undo when removed
    ProcessEvents();
    EXPECT_TRUE(stack.isNull());
    ObjectTableFree();
}

TEST(UndoMacros, RecordingAndStacks)
{
    MakeObjects(3);
    UndoStackActivate("A");
    {
        SCOPED_TRACE("a macro begun while recording is off opens and closes nothing");
        UndoRecordingOff();
        UndoMacroBegin("off");
        ObjectSetAttrib(0, "P", "1", false, true);
        UndoMacroEnd();
        UndoRecordingRestore();
        EXPECT_EQ(UndoStackCount(), 0);
        ObjectSetAttrib(0, "P", "2", false, true);
        EXPECT_EQ(journaltest::UndoEntries(), QStringList{"object property"});
    }
    {
        SCOPED_TRACE("nested macros make one step");
        UndoMacroBegin("outer");
        ObjectSetAttrib(0, "P", "3", false, true);
        UndoMacroBegin("inner");
        ObjectSetAttrib(1, "P", "3", false, true);
        UndoMacroEnd();
        UndoMacroEnd();
        EXPECT_EQ(journaltest::UndoEntries(),
                  (QStringList{"object property", "outer[object property, inner[object property]]"}));
        UndoGroupUndo();
        EXPECT_EQ(ObjectGetAttrib(0, "P"), "2");
        EXPECT_FALSE(g_objAttribs[1].contains("P"));
        UndoGroupRedo();
        EXPECT_EQ(ObjectGetAttrib(1, "P"), "3");
    }
    {
        SCOPED_TRACE("the macro ends on the stack where it began");
        UndoMacroBegin("on A");
        ObjectSetAttrib(2, "P", "a", false, true);
        UndoStackActivate("B");
        ObjectSetAttrib(2, "Q", "b", false, true);
        UndoMacroEnd();
        EXPECT_EQ(journaltest::UndoEntries(), QStringList{"object property"});
        UndoStackActivate("A");
        ObjectSetAttrib(2, "P", "after", false, true);
        EXPECT_EQ(journaltest::UndoEntries(),
                  (QStringList{"object property", "outer[object property, inner[object property]]",
                               "on A[object property]", "object property"}));
    }
    testing::internal::CaptureStderr();
    UndoMacroEnd();  // no macro open
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("UndoMacroEnd"));
    UndoRemoveStacks();
    ObjectTableFree();
}

TEST(UndoGroup, UndoAndRedoLeaveRecordingAsFound)
{
    MakeObjects(1);
    UndoStackActivate("A");
    ObjectSetAttrib(0, "P", "1", false, true);
    ObjectSetAttrib(0, "P", "2", false, true);
    for (bool recording : {true, false}) {
        SCOPED_TRACE(recording);
        g_undoRecording = recording;
        UndoGroupUndo();
        EXPECT_EQ(g_undoRecording, recording);
        EXPECT_TRUE(Recording().isEmpty());
        UndoGroupRedo();
        EXPECT_EQ(g_undoRecording, recording);
        EXPECT_EQ(ObjectGetAttrib(0, "P"), "2");
        EXPECT_EQ(UndoStackCount(), 2);  // the undo pushed nothing
    }
    UndoRemoveStacks();
    ObjectTableFree();
}

// Undo and redo from the spreadsheet are journalled as "UNDO" and "REDO";
// what the commands repeat is not.
TEST(UndoGroup, UndoAndRedoRecords)
{
    MakeObjects(2);
    ClusterDeleteAll();
    g_clusterCount = 0;
    g_groupByProperty = g_baseGroupProp = "Cluster";
    g_baseGroupingShown = 0;
    UndoStackActivate("Cluster");
    journaltest::OpenJournal();
    ClusterClass* top = (*g_clusters)[size_t(ClusterNew(true, false, false))];
    top->SetName("Top", false);
    ClusterClass* a = (*g_clusters)[size_t(ClusterNew(false, false, false))];
    a->SetName("A", false);
    top->AddSubCluster(a, true, false);
    ClusterDelete(top->id);
    // One step of two records: marked, so that a resume makes it one again.
    ASSERT_EQ(journaltest::JournalRecords(),
              (QStringList{"CLUSTER_MERGE >OUT< \\Top\\A", "STEP BEGIN delete group", "CLUSTER_DELETE \\Top \\Top",
                           "STEP END delete group"}));

    journaltest::JournalMark();
    UndoGroupUndo();
    EXPECT_EQ(a->parent, top);
    UndoGroupRedo();
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(top->memberCount, -1);
    EXPECT_FALSE(g_logSuspended);
    // The "UNDO" names the first record of the step it takes back (the
    // release, record 0), so the replay takes back the whole step, and the
    // four records from there to itself.
    const QByteArray bytes = journaltest::JournalBytes();
    // The "REDO" names the same step, four records before it.
    EXPECT_TRUE(bytes.endsWith("UNDO\n0\n4\nREDO\n0\n5\n")) << bytes.toStdString();
    EXPECT_EQ(journaltest::JournalRecords(), (QStringList{"UNDO 0 4", "REDO 0 5"}));

    // The caller has suspended the journal: nothing is written twice.
    journaltest::JournalMark();
    g_logSuspended = true;
    UndoGroupUndo();
    UndoGroupRedo();
    EXPECT_TRUE(g_logSuspended);
    g_logSuspended = false;
    // Nothing to redo: no record.
    UndoGroupRedo();
    EXPECT_TRUE(journaltest::JournalRecords().isEmpty());

    UndoRemoveStacks();
    LogFileClose();
    ClusterDeleteAll();
    ObjectTableFree();
}

// An action wrapped in a macro that changed nothing (a click on a group that
// moved none, a selection cleared while none was selected) leaves no step:
// Ctrl+Z after it takes back the last edit, Ctrl+Y still has the step undone
// before it, each record names the step it took back or made again, and an
// undo with nothing left writes no record.
TEST(UndoMacros, AnActionThatChangedNothingLeavesNoStep)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList journalled;  // what the action wrote to the journal
    };
    const Case cases[] = {
        {"an empty macro",
         [] {
             UndoMacroBegin("move group");
             UndoMacroEnd();
         },
         {}},
        {"nested empty macros",
         [] {
             UndoMacroBegin("outer");
             UndoMacroBegin("inner");
             UndoMacroEnd();
             UndoMacroEnd();
         },
         {}},
        {"a macro whose edit was not recorded",
         [] {
             UndoMacroBegin("not recorded");
             UndoRecordingOff();
             ObjectSetAttrib(1, "Q", "q", true, true);
             UndoRecordingRestore();
             UndoMacroEnd();
         },
         {"OBJ_PROP Q 1 q"}},
        {"a macro begun on a stack left before anything went into it",
         [] {
             UndoMacroBegin("on A");
             UndoStackActivate("B");
             UndoStackActivate("A");
             UndoMacroEnd();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeObjects(2);
        journaltest::UndoFreshStack("A");
        journaltest::OpenJournal();
        ObjectSetAttrib(0, "P", "edit", true, true);
        ObjectSetAttrib(0, "P", "second", true, true);
        UndoGroupUndo();
        ASSERT_EQ(journaltest::JournalRecords(), (QStringList{"OBJ_PROP P 0 edit", "OBJ_PROP P 0 second", "UNDO 1 1"}));

        journaltest::JournalMark();
        c.act();
        EXPECT_EQ(journaltest::UndoEntries(), (QStringList{"object property", "object property"}));
        EXPECT_EQ(journaltest::JournalRecords(), c.journalled);

        journaltest::JournalMark();
        UndoGroupRedo();
        EXPECT_EQ(ObjectGetAttrib(0, "P"), "second");
        UndoGroupUndo();
        UndoGroupUndo();
        EXPECT_FALSE(g_objAttribs[0].contains("P"));
        UndoGroupUndo();  // nothing left: no record
        const qint64 redo = 3 + c.journalled.size();
        EXPECT_EQ(journaltest::JournalRecords(),
                  (QStringList{QStringLiteral("REDO 1 %1").arg(redo - 1), QStringLiteral("UNDO 1 %1").arg(redo),
                               QStringLiteral("UNDO 0 %1").arg(redo + 2)}));
        UndoRemoveStacks();
        LogFileClose();
        ObjectTableFree();
    }
}
