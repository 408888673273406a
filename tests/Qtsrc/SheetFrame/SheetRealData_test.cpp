// The spreadsheet over sets opened from rdkit-data's SD files: sorting and
// formula columns against RDKit's own reader, undo from the sheet, the
// journal replaying what the sheet did, and the sheet following a new set.
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include "Object/ObjectTable.h"
#include "Qtsrc/SheetFrame/SheetFixture.h"
#include "SheetFrame/SpreadSheetFormulaDlg.h"
#include "molspecific/PgHooks.h"
#include "opengl/Picking.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

namespace {

class SheetRealData : public sheettest::Test {
protected:
    void SetUp() override
    {
        sheettest::Test::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        LogKeywordsInit();
        g_opt.noLog = false;
        g_logSuspended = false;
        window.reset(new SirelMain);
        g_spreadSheetOn = 1;
        window->ShowSpreadSheet();
    }

    // A copy of the records as a file of the test's own, opened as a new
    // set with the sheet on; resume answers the journal question.
    QString OpenCopy(const QString& name, const QList<QByteArray>& records, bool resume = false)
    {
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path)) {
            EXPECT_TRUE(WriteSdFile(path, records));
        }
        if (resume) ModalScript::QueueButton(QMessageBox::Yes);
        EXPECT_EQ(ObjectOpenFiles({path}), records.size());
        return path;
    }
    // Reopens the set, resuming its journal.
    void Resume(const QString& path)
    {
        LogFileClose();
        ModalScript::QueueButton(QMessageBox::Yes);
        ObjectOpenFiles({path});
    }
    void Activate()
    {
        window->show();
        QApplication::setActiveWindow(window.data());
        Sheet()->setFocus();
    }
    QStringList Oracle(const QString& path, const QStringList& args)
    {
        QByteArray out;
        QString error;
        EXPECT_TRUE(RunOracle("tests/Qtsrc/SheetFrame/sheet_oracle.py", QStringList{path} + args, out, &error))
                << error.toStdString();
        return QString::fromUtf8(out).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    }
    void Formula(const QString& formula, const QString& output)
    {
        ModalScript::Answer a;
        a.fill = [=](QDialog* d) {
            auto* dialog = static_cast<SpreadSheetFormulaDlg*>(d);
            dialog->FormulalineEdit->setText(formula);
            dialog->DestlineEdit->setEditText(output);
        };
        ModalScript::Queue(a);
        Frame()->actionFx->trigger();
    }

    // The set's own journal, from the last mark on.
    QByteArray SetJournal() const
    {
        g_logOut.flush();
        QFile file(g_logFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void MarkJournal() { m_mark = SetJournal().size(); }
    QStringList RecordsSinceMark() const { return journaltest::ParseRecords(SetJournal().mid(m_mark)); }

    QTemporaryDir m_dir;
    int m_mark = 0;
};

QList<QByteArray> First200() { return SdRecords(RdkitDataPath("Data/NCI/first_200.props.sdf")); }
QList<QByteArray> Bzr() { return SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")); }

}  // namespace

TEST_F(SheetRealData, SortingAndFormulasAgreeWithRdkitAndTheJournal)
{
    const QString path = OpenCopy("first_200.sdf", First200());
    ASSERT_EQ(g_objCount, 200);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(View()->rowCount(), 200);

    Sheet()->on_Sort(PropListColumnOf("AMW"));
    QStringList order;
    for (int obj : Order()) order << QString::number(obj);
    EXPECT_EQ(order, Oracle(path, {"sort", "AMW"}));

    Formula("$AMW$ * 2 - $CLOGP$", "Score");
    EXPECT_EQ(Values("Score"), Oracle(path, {"formula", "AMW", "CLOGP"}));

    Formula("$P1$ + 1", "P1plus");
    int empty = 0;
    for (int obj = 0; obj < g_objCount; ++obj) {
        const QString value = g_objAttribs[size_t(obj)].value("P1plus", "<none>");
        if (g_objAttribs[size_t(obj)].contains("P1")) {
            EXPECT_EQ(value, SpreadSheetFormulaDlg::FormatValue(g_objAttribs[size_t(obj)]["P1"].toDouble() + 1));
        } else {
            EXPECT_EQ(value, "") << obj;
            ++empty;
        }
    }
    EXPECT_EQ(empty, 170);

    // One Ctrl+Z in the sheet takes the whole column back.
    Activate();
    MarkJournal();
    QTest::keyClick(Sheet(), Qt::Key_Z, Qt::ControlModifier);
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_FALSE(g_objAttribs[size_t(obj)].contains("P1plus")) << obj;
    const QStringList undo = RecordsSinceMark();
    ASSERT_EQ(undo.size(), 1) << undo.join(" | ").toStdString();
    EXPECT_TRUE(undo[0].startsWith("UNDO")) << undo[0].toStdString();
    EXPECT_EQ(Values("Score"), Oracle(path, {"formula", "AMW", "CLOGP"}));

    // The resumed session replays the columns and the undo.
    const std::vector<QMap<QString, QString>> before(g_objAttribs.begin(), g_objAttribs.end());
    Resume(path);
    ASSERT_EQ(g_objCount, 200);
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_EQ(g_objAttribs[size_t(obj)], before[size_t(obj)]) << obj;
}

TEST_F(SheetRealData, ACellEditUndoneFromTheSheetIsReplayedUndone)
{
    const QList<QByteArray> records = Bzr().mid(0, 5);
    const QString path = OpenCopy("five.sdf", records);
    const int column = PropListColumnOf("ACTIVITY");
    ASSERT_GE(column, 0);
    const QString old = g_objAttribs[2]["ACTIVITY"];

    const int row = Sheet()->ViewRowOf(2);
    EXPECT_TRUE(View()->setData(View()->index(row, column), "99.5"));
    EXPECT_EQ(g_objAttribs[2]["ACTIVITY"], "99.5");
    EXPECT_EQ(Cell(row, column), "99.5");
    EXPECT_EQ(g_undoGroup->activeStack()->count(), 1);  // one edit, one step

    MarkJournal();
    Activate();
    QTest::keyClick(Sheet(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(g_objAttribs[2]["ACTIVITY"], old);
    const QStringList records2 = RecordsSinceMark();
    EXPECT_EQ(records2.size(), 1) << records2.join(" | ").toStdString();
    EXPECT_TRUE(records2.value(0).startsWith("UNDO")) << records2.value(0).toStdString();

    Resume(path);
    EXPECT_EQ(g_objAttribs[2]["ACTIVITY"], old);
}

TEST_F(SheetRealData, OpeningAnotherSetShowsItsRowsAndColumns)
{
    OpenCopy("five.sdf", Bzr().mid(0, 5));
    EXPECT_EQ(View()->rowCount(), 5);
    OpenCopy("first_200.sdf", First200().mid(0, 12));
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(View()->rowCount(), 12);
    EXPECT_EQ(View()->columnCount(), PropListCount());
    EXPECT_TRUE(ShownColumns().contains("AMW"));
    EXPECT_FALSE(ShownColumns().contains("ACTIVITY"));
    EXPECT_EQ(Cell(Sheet()->ViewRowOf(3), PropListColumnOf("AMW")), g_objAttribs[3]["AMW"]);
    EXPECT_EQ(HiddenObjects(), std::vector<int>{});
}

// Del over a molecule, a kill and a resume with the sheet shown, then
// Ctrl+Z over the scene: the molecule is back, and so is its row, which a
// copy of the whole sheet holds again.
TEST_F(SheetRealData, ADeletionTakenBackAfterAResumeShowsItsRowAgain)
{
    const QString path = OpenCopy("five.sdf", Bzr().mid(0, 5));
    ObjSelect = 2;
    window->RunCommand(70);
    ObjSelect = -1;
    ASSERT_EQ(g_objDeleted[2], 1);
    EXPECT_EQ(HiddenObjects(), std::vector<int>{2});

    Resume(path);
    ASSERT_NE(Frame(), nullptr);
    ASSERT_EQ(g_objDeleted[2], 1);
    EXPECT_EQ(HiddenObjects(), std::vector<int>{2});
    window->RunCommand(4);
    ASSERT_EQ(g_objDeleted[2], 0);
    EXPECT_EQ(HiddenObjects(), std::vector<int>{});

    Sheet()->selectAll();
    Sheet()->CopyToClipboard();
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    const int index = Sheet()->horizontalHeader()->visualIndex(PropListColumnOf(" index"));
    QStringList indices;
    for (const QString& line : lines) indices << line.split('\t').value(index);
    EXPECT_EQ(indices, (QStringList{"0", "1", "2", "3", "4"}));
}

// A molecule pasted into a group gets a row shown as its flags say: with
// "Selected" on only when it is selected, and never when it cannot be read
// (it is then left out, deleted).
TEST_F(SheetRealData, APastedMoleculesRowShowsAsItsFlagsSay)
{
    const QList<QByteArray> records = Bzr().mid(0, 5);
    const QByteArray molecule = records[1].left(records[1].indexOf("M  END") + 7);
    for (bool onlySelected : {false, true}) {
        SCOPED_TRACE(onlySelected ? "\"Selected\" on" : "\"Selected\" off");
        OpenCopy(onlySelected ? "on.sdf" : "off.sdf", records);
        ObjectSelect(3);
        Frame()->actionSelected->setChecked(onlySelected);
        for (const QByteArray& text : {molecule, QByteArray("x\n\n\n  2  1  0  0\nM  END\n")}) {
            auto* mime = new QMimeData;
            mime->setData("chemical/x-mdl-molfile", text);
            QGuiApplication::clipboard()->setMimeData(mime);
            Pg_PasteObject(g_objGroup[0]);
        }
        ASSERT_EQ(g_objCount, 7);
        ASSERT_EQ(View()->rowCount(), 7);
        EXPECT_EQ(g_objDeleted[5], 0);
        EXPECT_EQ(g_objDeleted[6], 1);
        EXPECT_EQ(HiddenObjects(), onlySelected ? (std::vector<int>{0, 1, 2, 4, 5, 6}) : std::vector<int>{6});
    }
}
