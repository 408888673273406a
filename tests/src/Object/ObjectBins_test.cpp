// Bin widths on a copy of rdkit-data's cdk2.sdf ("Cluster" 1 to 32, as
// Python RDKit reads them): the "Bins:" box merges numeric groups as a way
// of looking at the set and never writes a value; a width typed for one set
// does not reach the next one opened; saves, compactions, kills and undo
// keep the values as the file has them and the groups the user saw.
#include <algorithm>
#include <map>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/SDWriter.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "src/tomove/ReplayFixture.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"
#include "tomove/JournalCompaction.h"

namespace {

const QString kCluster = QStringLiteral("Cluster");
const QString kEnergy = QStringLiteral("r_mmffld_Potential_Energy-OPLS_2005");

// The "Cluster" value of every readable record, as Python RDKit reads the file.
QStringList FileValues(const QString& path)
{
    QByteArray out;
    QString error;
    EXPECT_TRUE(RunOracle("tests/src/Object/group_oracle.py", {path, kCluster}, out, &error)) << error.toStdString();
    std::map<int, QString> byObject;
    for (const QJsonValue& group : QJsonDocument::fromJson(out).array())
        for (const QJsonValue& obj : group.toArray()[1].toArray())
            byObject[obj.toInt()] = group.toArray()[0].toString();
    QStringList values;
    for (const auto& v : byObject) values << v.second;
    return values;
}

QStringList SessionValues()
{
    QStringList values;
    for (int obj = 0; obj < g_objCount; ++obj) values << g_objAttribs[size_t(obj)].value(kCluster, "<none>");
    return values;
}

// The objects whose values differ, "index: file -> session".
QStringList Rewritten(const QStringList& file, const QStringList& session)
{
    QStringList out;
    for (int k = 0; k < std::max(file.size(), session.size()); ++k)
        if (file.value(k) != session.value(k))
            out << QString("%1: %2 -> %3").arg(k).arg(file.value(k), session.value(k));
    return out;
}

// The groups holding objects: "name: members" (ascending) in id order.
QStringList Groups()
{
    QStringList out;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (!g || g->isSuper || g->memberCount <= 0) continue;
        std::vector<int> objects;
        for (int obj : g->CollectObjects()) objects.push_back(obj);
        std::sort(objects.begin(), objects.end());
        QStringList members;
        for (int obj : objects) members << QString::number(obj);
        out << g->shortName + ": " + members.join(',');
    }
    return out;
}

// The group each value of cdk2 is shown in, width 3: the groups in text
// order ("1", "10", "11", ...) take every value within 3 of their own that
// no earlier group took.
QString BinOf3(const QString& value)
{
    const int v = value.toInt();
    const int bins[][3] = {{1, 1, 4},    {5, 5, 6},    {10, 7, 13},  {14, 14, 17},
                           {18, 18, 21}, {22, 22, 25}, {26, 26, 29}, {30, 30, 32}};
    for (const auto& b : bins)
        if (b[1] <= v && v <= b[2]) return QString::number(b[0]);
    return "?";
}

// The groups expected from the values: each in its bin (width 3) or its own.
QStringList Expected(const QStringList& values, bool bins)
{
    std::map<QString, QStringList> members;
    for (int obj = 0; obj < values.size(); ++obj) {
        const QString name = bins ? BinOf3(values[obj]) : values[obj];
        members[name] << QString::number(obj);
    }
    QStringList out;
    for (const auto& m : members) out << m.first + ": " + m.second.join(',');
    return out;
}

QStringList RecordsWith(const QStringList& records, const QString& keyword)
{
    return records.filter(QRegularExpression("^" + keyword + " "));
}

class ObjectBins : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogKeywordsInit();
        g_opt.noLog = false;
        g_logSuspended = false;
        // Groups jump to their places: no frame runs here to end a flight.
        g_dOptions.noGroupAnim = true;
        m_window.reset(new SirelMain);
        m_file = m_dir.filePath("cdk2.sdf");
        ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), m_file));
        QFile(m_file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        m_values = FileValues(m_file);
        ASSERT_EQ(m_values.size(), 47);
    }
    void TearDown() override { m_window.reset(); }

    // The user types text into "Bins:" and presses Return.
    void TypeBins(const QString& text)
    {
        m_window->binsEdit->setText(text);
        emit m_window->binsEdit->returnPressed();
    }
    // File > Open: the grouping prompt takes its default ("Cluster"), a
    // journal found is resumed or not.
    void Open(const QString& file, bool resume = true)
    {
        const QFileInfo info(file);
        if (QFileInfo(info.absolutePath() + "/" + info.completeBaseName() + "/log.log").isFile())
            ModalScript::QueueButton(resume ? QMessageBox::Yes : QMessageBox::No);
        ObjectOpenFiles({file});
        ASSERT_EQ(ModalScript::Pending(), 0);
    }
    QStringList Journal() const
    {
        g_logOut.flush();
        QFile f(g_logFileName);
        return f.open(QIODevice::ReadOnly) ? journaltest::ParseRecords(f.readAll()) : QStringList();
    }
    int GroupNamed(const QString& name) const
    {
        for (int id = 0; id < g_clusterCount; ++id) {
            const ClusterClass* g = (*g_clusters)[size_t(id)];
            if (g && !g->isSuper && g->memberCount > 0 && g->shortName == name) return id;
        }
        return -1;
    }

    QTemporaryDir m_dir;
    QString m_file;
    QStringList m_values;
    QScopedPointer<SirelMain> m_window;
};

}  // namespace

// The width is the set's: a new set, or a new session of the same one,
// opens with no bins, one group per value, and every value as the file has it.
TEST_F(ObjectBins, AWidthTypedForOneSetDoesNotReachTheNextOneOpened)
{
    const QString other = m_dir.filePath("bzr part.sdf");
    ASSERT_TRUE(WriteSdFile(other, SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")).mid(0, 4)));
    struct Case {
        const char* what;
        QString before;  // the set open when the width is typed ("" none)
        bool resume;
    };
    const Case cases[] = {
        {"typed with no set open", "", true},
        {"typed for another set", other, true},
        {"typed for this set, then a new session of it", m_file, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.before.isEmpty()) Open(c.before);
        TypeBins("3");
        ASSERT_EQ(g_groupBinSize, 3);

        Open(m_file, c.resume);

        ASSERT_EQ(g_objCount, 47);
        EXPECT_EQ(Rewritten(m_values, SessionValues()), QStringList());
        EXPECT_EQ(Groups(), Expected(m_values, false));
        EXPECT_EQ(g_groupBinSize, 0);
        EXPECT_EQ(m_window->binsEdit->text(), "0");
        EXPECT_FALSE(g_setModified);
        // Reopened as it is, the set is the file's too.
        Open(m_file);
        EXPECT_EQ(Rewritten(m_values, SessionValues()), QStringList());
        EXPECT_EQ(Groups(), Expected(m_values, false));
        LogFileClose();
        QFile::remove(m_dir.filePath("cdk2/log.log"));
    }
}

// Bins typed with the set open, or kept when files are appended to it: the
// merged groups are shown, no value is written or journalled, and the width
// 0 gives the groups of the values back.
TEST_F(ObjectBins, MergedGroupsAreShownAndNoValueChanges)
{
    const QString added = m_dir.filePath("added.sdf");
    ASSERT_TRUE(WriteSdFile(added, SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")).mid(0, 3)));
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "files appended after the width" : "the width typed with the set open");
        Open(m_file, false);
        ASSERT_EQ(m_window->comboBoxClusterBy->currentText(), kCluster);
        TypeBins("3");
        QStringList values = m_values;
        if (append) {
            ObjectAddFiles({added});
            values << "<none>" << "<none>" << "<none>";
        }

        EXPECT_EQ(Rewritten(values, SessionValues()), QStringList());
        QStringList expected = Expected(m_values, true);
        if (append) expected.prepend(": 47,48,49");
        EXPECT_EQ(Groups(), expected);
        EXPECT_EQ(g_groupBinSize, 3);
        EXPECT_EQ(m_window->binsEdit->text(), "3");
        EXPECT_FALSE(g_setModified);
        const QStringList journal = Journal();
        EXPECT_EQ(RecordsWith(journal, "OBJ_MOVE"), QStringList());
        EXPECT_EQ(RecordsWith(journal, "OBJ_PROP"), QStringList());

        TypeBins("0");
        EXPECT_EQ(Rewritten(values, SessionValues()), QStringList());
        expected = Expected(m_values, false);
        if (append) expected.prepend(": 47,48,49");
        EXPECT_EQ(Groups(), expected);
        LogFileClose();
        QFile::remove(m_dir.filePath("cdk2/log.log"));
        QFile::remove(m_dir.filePath("added/log.log"));
    }
}

// However the session ends (killed, or closed and compacted, with or
// without a save first), with the base grouping or another one shown
// (binned by its own width), it resumes to the groups, values and widths
// the user had; the saved file holds the values as they were read, but for
// the one the user moved.
TEST_F(ObjectBins, SavesCompactionsAndKillsKeepTheValuesAndWhatTheUserSaw)
{
    struct Case {
        const char* what;
        bool save, kill, other;
    };
    const Case cases[] = {
        {"killed", false, true, false},
        {"closed", false, false, false},
        {"saved, then killed", true, true, false},
        {"saved, then closed", true, false, false},
        {"another grouping, killed", false, true, true},
        {"another grouping, closed", false, false, true},
        {"another grouping, saved, then killed", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(m_file));
        ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), m_file));
        QFile(m_file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Open(m_file, false);
        TypeBins("3");
        // A user's move: object 12 (value 7, shown in "10") into "1".
        ASSERT_EQ(m_values[12], "7");
        ObjectSetClusterWithSpace(12, GroupNamed("1"), false, false, true);
        QStringList values = m_values;
        values[12] = "1";
        ASSERT_EQ(Rewritten(values, SessionValues()), QStringList());
        if (c.other) {
            ObjectRecluster(kEnergy, 7);
            TypeBins("10");
        }
        if (c.save) ASSERT_TRUE(ObjWrite());
        const replaytest::Snapshot left = replaytest::TakeSnapshot();
        const double width = g_groupBinSize;

        // The window's close compacts the journal (its layout saved), a kill
        // leaves it as it is.
        if (c.kill)
            LogFileClose();
        else
            ASSERT_EQ(LogCleanup(), 0);
        Open(m_file);

        EXPECT_EQ(replaytest::Difference(left, replaytest::TakeSnapshot()), "");
        EXPECT_EQ(Rewritten(values, SessionValues()), QStringList());
        EXPECT_EQ(g_groupBinSize, width);
        EXPECT_EQ(m_window->binsEdit->text(), QString::number(width));
        if (c.save) EXPECT_EQ(Rewritten(values, FileValues(m_file)), QStringList());
        if (c.other) {
            // The base grouping comes back with its own bins.
            ObjectRecluster(kCluster, 7);
            EXPECT_EQ(Groups(), Expected(values, true));
        }
        if (HasFailure()) return;
        LogFileClose();
        QFile::remove(m_dir.filePath("cdk2/log.log"));
    }
}

// Undoing a move out of a merged group gives the object the value it had,
// not the group's name; redo the destination's again.
TEST_F(ObjectBins, UndoingAMoveGivesTheValueBack)
{
    Open(m_file, false);
    TypeBins("3");
    const int from = GroupNamed("10");
    ASSERT_GE(from, 0);
    ASSERT_EQ(g_objGroup[12], from);
    ObjectSetClusterWithSpace(12, GroupNamed("1"), false, false, true);
    EXPECT_EQ(g_objAttribs[12].value(kCluster), "1");

    UndoGroupUndo();
    EXPECT_EQ(g_objAttribs[12].value(kCluster), "7");
    EXPECT_EQ(g_objGroup[12], from);
    UndoGroupRedo();
    EXPECT_EQ(g_objAttribs[12].value(kCluster), "1");
    UndoGroupUndo();

    // The journal's undo does the same.
    LogFileClose();
    Open(m_file);
    EXPECT_EQ(Rewritten(m_values, SessionValues()), QStringList());
    EXPECT_EQ(Groups(), Expected(m_values, true));
}

// A journal of the program before widths were journalled holds the values
// its bins wrote ("OBJ_MOVE" after the regrouping): it resumes as it did.
TEST_F(ObjectBins, AnOlderJournalResumesAsItDid)
{
    Open(m_file, false);
    LogFileClose();
    QFile journal(m_dir.filePath("cdk2/log.log"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
    journal.write("1\n" + LogEscape(m_file).toUtf8() +
                  "\nCluster\nRECLUSTER\nCluster\nCluster\nOBJ_MOVE\n%5C1\n1\nOBJ_MOVE\n%5C1\n2\n");
    journal.close();

    Open(m_file);

    QStringList values = m_values;
    values[1] = values[2] = "1";
    EXPECT_EQ(Rewritten(values, SessionValues()), QStringList());
    EXPECT_EQ(g_objGroup[1], GroupNamed("1"));
    EXPECT_EQ(g_groupBinSize, 0);
}

