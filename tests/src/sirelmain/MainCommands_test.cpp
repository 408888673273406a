// The built-in commands run from the window's actions on a copy of cdk2.sdf
// (47 records, grouped by its "Cluster" field): what each command changes
// and the prompts it shows (scripted).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedPointer>
#include <QSettings>
#include <QSpinBox>
#include <QComboBox>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <cmath>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterState.h"
#include "Cluster/ClusterRegistry.h"
#include "ColorPicker/ColorButton.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/SDReader.h"
#include "PropListClass/PropList.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "SheetFrame/SpreadSheetView.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/DataDirLock.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/MainCommands.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "support/FileFaults.h"
#include "support/JournalTestSupport.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"
#include "support/TreeProbe.h"
#include "tomove/Journal.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"

namespace {

using ModalScript::Kind;

// Answers the next dialog with a fill.
void QueueFill(std::function<void(QDialog*)> fill)
{
    // The answer carries only the fill, moved in so that whatever the callable captured by value
    // travels with it; ModalScript hands the next dialog it shows to this fill.
    ModalScript::Answer a;
    a.fill = std::move(fill);
    ModalScript::Queue(a);
}

// Presses a button of the next message box.
void QueueBoxButton(std::function<QAbstractButton*(QMessageBox*)> pick)
{
    // The cast is static, so the next dialog must be a QMessageBox. The button that pick returns
    // is clicked from inside the fill, and that click closes the box with the button's answer.
    // pick must return a button, because its result is used without a check.
    QueueFill([pick](QDialog* d) { pick(static_cast<QMessageBox*>(d))->click(); });
}

// Compares the exact button text and returns the first match, or nullptr when no button has that
// text. Callers click the result directly, so the text they pass must be on the box.
QAbstractButton* ButtonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

// What the commands change beyond the state the test main puts back.
struct CommandState {
    // The fixture holds this as a const member, so every global is read when the fixture is built,
    // before SetUp makes the window. The order of the seven entries here must match the order of
    // targets in Restore.
    int pick[7] = {ObjSelect, ClusterSelect, SclusterSelect, ClusterNameSelect, focusbox, g_curObjGroup, g_dragObject};
    bool mouseInView = g_mouseInView;
    Vec3f mouseWorld = g_mouseWorld;
    char hoverTmpWindow = g_tmpWindowHover;
    bool clusterPlotApplied = g_clusterPlotApplied;
    int popupOpen = g_popupOpen;
    int curSelSet = g_curSelSet;
    // The four colour floats are copied one by one because a C array member cannot be copied from
    // a global array in its initializer.
    float background[4] = {g_backgroundColor[0], g_backgroundColor[1], g_backgroundColor[2], g_backgroundColor[3]};
    QString dest[3] = {g_destGroupProperty, g_destGroupName, g_destGroupLabel};
    int destIndex = g_destGroupIndex;
    // Filled in the constructor body with std::copy. The count 10 must match the 10 entries
    // Restore copies back into g_tagNames.
    QString tagNames[10];
    // The clipboard is saved as well, because several tests overwrite it (copy of a property, find
    // from clipboard, commands checked against a "before" text).
    QString clipboard = QApplication::clipboard()->text();
    CommandState() { std::copy(g_tagNames, g_tagNames + 10, tagNames); }

    void Restore() const
    {
        // These pointers must list the same globals in the same order as pick, since slot i is
        // written back to the place it was read from.
        int* targets[7] = {&ObjSelect, &ClusterSelect, &SclusterSelect, &ClusterNameSelect, &focusbox, &g_curObjGroup,
                           &g_dragObject};
        for (int i = 0; i < 7; ++i) *targets[i] = pick[i];
        g_mouseInView = mouseInView;
        g_mouseWorld = mouseWorld;
        g_tmpWindowHover = hoverTmpWindow;
        g_clusterPlotApplied = clusterPlotApplied;
        g_popupOpen = popupOpen;
        g_curSelSet = curSelSet;
        std::copy(background, background + 4, g_backgroundColor);
        g_destGroupProperty = dest[0];
        g_destGroupName = dest[1];
        g_destGroupLabel = dest[2];
        g_destGroupIndex = destIndex;
        std::copy(tagNames, tagNames + 10, g_tagNames);
        QApplication::clipboard()->setText(clipboard);
    }
};

class MainCommands : public ::testing::Test {
protected:
    // The journal is switched on and unsuspended before each test so that tests reading records
    // since a mark see them. Each test gets a fresh main window.
    void SetUp() override
    {
        LogKeywordsInit();
        g_opt.noLog = false;
        g_logSuspended = false;
        m_window.reset(new SirelMain);
    }
    // g_port is put back before the window goes. Restore runs after the window is destroyed, so
    // any global the destruction writes is overwritten by the captured value. The settings store
    // is cleared last.
    void TearDown() override
    {
        g_port = m_savedPort;
        m_window.reset();
        m_state.Restore();
        settingstest::ClearStore();
    }

    // The copy of cdk2.sdf opened as the set.
    void OpenCdk2()
    {
        // The data is copied into the temporary directory, so saves and journal files made by the
        // commands never touch the shared test data. 47 is the record count every opening is
        // checked against.
        m_file = m_dir.filePath("cdk2.sdf");
        ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), m_file));
        ASSERT_EQ(ObjectOpenFiles({m_file}), 47);
        // The shown-dialog log and the journal mark are reset after the opening, so each test sees
        // only the prompts and records its own commands produce.
        ModalScript::ClearShown();
        MarkJournal();
    }
    // A view of its own for the commands that read the current view.
    PortClass* UseView()
    {
        // m_view owns the view and g_port only points at it. TearDown resets g_port before the
        // fixture destroys m_view. DisplayAndHiddenSwitches checks the pad and mini-map rectangles
        // against the 10, 20 origin and the 600 by 400 size given here.
        m_view.reset(new PortClass(47, 10, 20, 600, 400, nullptr));
        g_port = m_view.data();
        return g_port;
    }

    // Actions are looked up by object name in the form. QAction::trigger toggles a checkable
    // action before its slot runs, which is why tests set the mark to the opposite of the state
    // they want and then call Run.
    QAction* Action(const char* name) const { return m_window->Form().action(QLatin1String(name)); }
    void Run(const char* name) { Action(name)->trigger(); }
    // The property shown in the labels, chosen as the user does in "Display:".
    void Display(const QString& property)
    {
        QComboBox* combo = m_window->comboBoxProp;
        // findText gives -1 for a name that is not listed, and that clears the combo. The
        // assertion catches this, rather than letting the test go on with no property shown.
        combo->setCurrentIndex(combo->findText(property));
        ASSERT_EQ(combo->currentText(), property);
    }

    void MarkJournal()
    {
        // The stream is flushed first so the file size counts every record written so far. m_mark
        // is that size in bytes.
        g_logOut.flush();
        m_mark = QFileInfo(g_logFileName).size();
    }
    QStringList JournalSinceMark()
    {
        // The file is read in full and the bytes before the mark are dropped, so only records
        // written since MarkJournal are parsed. A journal that cannot be opened gives an empty
        // list.
        g_logOut.flush();
        QFile f(g_logFileName);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return journaltest::ParseRecords(f.readAll().mid(int(m_mark)));
    }
    QStringList UndoTexts() const
    {
        QStringList texts;
        // activeStack may be null, and the loop guard then gives an empty list. Texts run from the
        // oldest command up, and count includes commands that were undone, so last() is the newest
        // command pushed.
        const QUndoStack* stack = g_undoGroup->activeStack();
        for (int i = 0; stack && i < stack->count(); ++i) texts << stack->text(i);
        return texts;
    }
    int GroupNamed(const QString& name) const
    {
        // Groups are searched in id order and the first with that short name wins. Null slots and
        // groups whose memberCount is negative are skipped. The result is -1 when no group
        // matches.
        for (int id = 0; id < g_clusterCount; ++id) {
            const ClusterClass* g = (*g_clusters)[size_t(id)];
            if (g && g->memberCount >= 0 && g->shortName == name) return id;
        }
        return -1;
    }
    QList<ModalScript::Shown> Popups() const
    {
        // Keeps only the InfoPopup entries of the shown log, in the order they were shown.
        QList<ModalScript::Shown> popups;
        for (const ModalScript::Shown& s : ModalScript::ShownLog())
            if (s.kind == Kind::InfoPopup) popups << s;
        return popups;
    }
    QStringList PopupTexts() const
    {
        QStringList texts;
        for (const ModalScript::Shown& s : Popups()) texts << s.text;
        return texts;
    }

    // The temporary directory and everything the tests write into it are removed when the fixture
    // is destroyed. m_savedPort is read at construction, before any test swaps g_port.
    QTemporaryDir m_dir;
    QString m_file;
    QScopedPointer<SirelMain> m_window;
    QScopedPointer<PortClass> m_view;
    PortClass* m_savedPort = g_port;
    const CommandState m_state;
    qint64 m_mark = 0;
};

}  // namespace

// ---- File

TEST_F(MainCommands, TheSaveQuestionAnswersGoOnOrStop)
{
    // result is what AskSaveBeforeClose returns: 0 lets the close go on and -1 stops it. call is
    // "data" when the opened file was written and "out" when the Save as target was.
    struct Case {
        const char* answer;  // button text; "" none pressed (Escape, closed box)
        const char* savePath;  // "Save as": the file prompt's answer, "" cancelled
        int result;
        const char* call;     // the save call made, "" none
    };
    const Case cases[] = {
            {"Save", "", 0, "data"},
            {"Save as", "out.sdf", 0, "out"},
            {"Save as", "", -1, ""},
            {"Discard", "", 0, ""},
            {"Cancel", "", -1, ""},
            {"", "", -1, ""},
    };
    // The cases run in order on one open set. Each case makes its own edit, so a save from an
    // earlier case cannot make a later case look written.
    OpenCdk2();
    const QString data = m_file;
    const QString out = m_dir.filePath("out.sdf");
    // Which file holds the case's edit: the file written, if any.
    auto written = [&](const QString& mark) {
        QStringList files;
        for (const QString& path : {data, out}) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(mark.toUtf8()))
                files << (path == data ? "data" : "out");
        }
        return files;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.savePath);
        const QString mark = QString("edit%1").arg(++n);
        // Each case edits object 0 again, so the set is modified whenever the question is asked.
        ObjectSetAttrib(0, "id", mark, true, true);
        ModalScript::ClearShown();
        QString title, text, informative;
        const QString answer = QString::fromUtf8(c.answer);
        // With an empty answer no fill is queued, so the box gets no answer, as with Escape.
        if (!answer.isEmpty())
            QueueFill([&, answer](QDialog* d) {
                auto* box = static_cast<QMessageBox*>(d);
                title = box->windowTitle();
                text = box->text();
                informative = box->informativeText();
                // The default button must be Save, so pressing Enter saves.
                EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Save));
                ButtonWithText(box, answer)->click();
            });
        // The file prompt of Save as comes after the box, so its answer is queued behind the box's
        // fill. An empty save path cancels the prompt, and the case expects -1 with nothing
        // written.
        if (answer == "Save as") {
            if (*c.savePath)
                ModalScript::QueueText(m_dir.filePath(c.savePath));
            else
                ModalScript::QueueCancel();
        }
        EXPECT_EQ(m_window->AskSaveBeforeClose(), c.result);
        if (!answer.isEmpty()) {
            EXPECT_EQ(title, "Before closing");
            EXPECT_EQ(text, "Save modifications?");
            EXPECT_EQ(informative, "(modifications are in the session file anyway)");
        }
        // Example: Discard gives 0 and neither file holds "edit4", so the expected list is empty.
        // Cancel and the unanswered box give -1 and also write nothing.
        EXPECT_EQ(written(mark), *c.call ? QStringList{c.call} : QStringList());
    }
}

TEST_F(MainCommands, CloseAsksWithEditsThenFreesTheSetAndShowsTheStartPage)
{
    OpenCdk2();
    m_window->show();
    // Both actions are enabled by hand so the test can see Close disable them.
    Action("actionSave")->setEnabled(true);
    Action("actionGroup_by_Similarity")->setEnabled(true);
    ObjectSetAttrib(0, "id", "edited", true, true);
    // An undo step must exist, or Close would not ask the question that the Cancel below answers.
    ASSERT_GT(UndoStackCount(), 0);
    g_setReady = 1;

    // The "-out" file shows when the set was written out.
    g_outputPath = m_dir.filePath("out.sdf");

    // Cancel changes nothing.
    QueueBoxButton([](QMessageBox* box) { return box->button(QMessageBox::Cancel); });
    // Cancel stops the close before anything is freed: the records, the ready flag and the absent
    // -out file all stay as they were.
    Run("actionClose");
    EXPECT_EQ(g_objCount, 47);
    EXPECT_EQ(g_setReady, 1);
    EXPECT_FALSE(QFileInfo::exists(g_outputPath));

    // The grouping property and the picks are set to values that differ from their defaults, so
    // the resets after Discard can be seen.
    g_groupByProperty = "id";
    ObjSelect = ClusterSelect = g_currentObject = 3;
    QueueBoxButton([](QMessageBox* box) { return box->button(QMessageBox::Discard); });
    Run("actionClose");
    // The -out file is written at close even though the answer was Discard.
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("out.sdf")));
    EXPECT_EQ(g_objCount, 0);
    EXPECT_EQ(UndoStackCount(), 0);
    EXPECT_EQ(PropListCount(), 0);
    EXPECT_EQ(g_groupByProperty, g_defaultGroupProperty);
    EXPECT_EQ(g_baseGroupProp, g_defaultGroupProperty);
    EXPECT_EQ(ObjSelect, -1);
    EXPECT_EQ(ClusterSelect, -1);
    EXPECT_EQ(g_currentObject, -1);
    EXPECT_FALSE(g_setModified);
    EXPECT_FALSE(g_fingerprintsReady);
    EXPECT_EQ(g_setReady, 0);
    EXPECT_EQ(g_popupOpen, 1);
    EXPECT_TRUE(m_window->Form().Startlabel->isVisible());
    EXPECT_FALSE(Action("actionSave")->isEnabled());
    EXPECT_FALSE(Action("actionGroup_by_Similarity")->isEnabled());
}

// With no undo step there is no question. The shown log must stay empty, and the closed window and
// journal show that Quit went through.
TEST_F(MainCommands, QuitWithoutEditsCompactsAndCloses)
{
    OpenCdk2();
    m_window->show();
    ASSERT_EQ(UndoStackCount(), 0);
    Run("actionQuit");
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_FALSE(g_logFile.isOpen());  // the journal was compacted and closed
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
}

// What the user may do before leaving the set, on 8 records of bzr.sdf:
// whether a save would then write something the file lacks, and whether
// the journal keeps it for a resume.
namespace {

// changes: a save would write something the file lacks. journalled: a resumed session brings the
// change back. Only the 2D layout sets journalled to false.
struct Doing {
    const char* what;
    std::function<void()> act;
    bool changes;
    bool journalled = true;
};

// run is passed in so the lambdas can trigger window actions without reaching the fixture.
std::vector<Doing> Doings(const std::function<void(const char*)>& run)
{
    // As the sheet's corner button does: one undo step.
    auto selectEveryCell = [] {
        // The sheet must be on for its view to exist. The assertion requires every object to be in
        // the selection order.
        MainSpreadSheetOn();
        g_mainWindow->sheetFrame->findChild<SpreadSheet*>()->selectAll();
        ASSERT_EQ(int(g_selOrder.size()), g_objCount);
    };
    auto moveAGroup = [] {
        // Moves the group holding object 0 by 200 along x. That only changes the group's place, so
        // nothing is saved.
        ClusterClass* g = ClusterGroupAt(g_objGroup[0]);
        g->Place(g->position + Vec3f(200, 0, 0), true, true);
    };
    return {
            {"every cell of the sheet selected", selectEveryCell, false},
            {"a selection taken back",
             [=] {
                 selectEveryCell();
                 run("actionUndo");
             },
             false},
            {"a group moved", moveAGroup, false},
            {"groups hidden and shown again",
             [=] {
                 selectEveryCell();
                 run("actionHide_Selected");
                 run("actionShow_All");
             },
             false},
            {"view times turned into values",
             [] {
                 // Object 0 gets a view time of 500 that is then turned into a property. This
                 // counts as looking, not as an edit.
                 g_objViewTime[0] = 500;
                 ObjectViewTimeToProp();
             },
             false},
            {"a value typed as it was", [] { ObjectSetAttrib(0, "ACTIVITY", ObjectGetAttrib(0, "ACTIVITY"), true, true); },
             false},
            {"a value typed", [] { ObjectSetAttrib(0, "ACTIVITY", "1.5", true, true); }, true},
            {"a value typed and taken back",
             [run] {
                 // The edit and its Undo leave the value as in the file, yet changes stays true:
                 // an edit taken back still asks.
                 ObjectSetAttrib(0, "ACTIVITY", "1.5", true, true);
                 run("actionUndo");
             },
             true},
            {"a molecule deleted", [] { ObjectDelete(2); }, true},
            // The journal keeps no coordinates.
            {"a molecule laid out in 2D",
             [] {
                 WorkerThreadsAbort();  // a fingerprint pass holds the molecules
                 WorkerThreadsWait();
                 // Object 1 is made current so Pg_To2D has a molecule to lay out.
                 g_currentObject = 1;
                 Pg_To2D();
             },
             true, false},
    };
}

}  // namespace

// The set left by the recent-file entry of another file, by File > Open of
// it, by Close or by Quit: the save question comes only when a save would
// write something the file lacks, and its default answer writes it; looking
// (a selection, a group's place, hidden groups, view times) asks nothing and
// leaves the file byte for byte.  An edit taken back still asks.
TEST_F(MainCommands, OnlyAChangeASaveWouldWriteMakesLeavingTheSetAsk)
{
    // Every doing is run with every way of leaving, for ten doings times four leaves, so forty
    // runs. Each run starts from freshly written files and a new window.
    enum class Leave { RecentFile, Open, Close, Quit };
    // The set file gets the first 8 records and the other file the next 3, so opening "other"
    // always replaces the set with a different file.
    const QList<QByteArray> bzr = SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"));
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const Doing& d : Doings([this](const char* name) { Run(name); })) {
        for (Leave leave : {Leave::RecentFile, Leave::Open, Leave::Close, Leave::Quit}) {
            SCOPED_TRACE(std::string(d.what) + ", left by " +
                         (leave == Leave::RecentFile ? "the recent entry"
                          : leave == Leave::Open     ? "File > Open"
                          : leave == Leave::Close    ? "Close"
                                                     : "Quit"));
            QTemporaryDir dir;
            const QString set = dir.filePath("set.sdf");
            const QString other = dir.filePath("other.sdf");
            ASSERT_TRUE(WriteSdFile(set, bzr.mid(0, 8)));
            ASSERT_TRUE(WriteSdFile(other, bzr.mid(8, 3)));
            // The old window is destroyed before the new one is made, since each window takes the
            // trace streams over.
            m_window.reset();
            m_window.reset(new SirelMain);
            m_window->show();
            // The recent list names only the other file, so the rebuilt menu has a visible entry
            // for it.
            QSettings().setValue("recentFileList", QStringList{other});
            m_window->BuildRecentFileMenu();
            ASSERT_EQ(ObjectOpenFiles({set}), 8);
            // The bytes before the doing, compared after leaving to see whether a save wrote the
            // set.
            const QByteArray before = bytes(set);
            d.act();

            ModalScript::ClearShown();
            // The question's default answer, when it is expected.
            if (d.changes && leave == Leave::Open) ModalScript::QueueButton(QMessageBox::Yes);
            if (d.changes && leave != Leave::Open)
                QueueFill([](QDialog* dialog) {
                    if (auto* box = qobject_cast<QMessageBox*>(dialog)) box->defaultButton()->click();
                });
            // The file dialog's fill uses qobject_cast, so if it is handed any other dialog it
            // does nothing to it.
            if (leave == Leave::Open)
                QueueFill([&](QDialog* dialog) {
                    if (auto* files = qobject_cast<QFileDialog*>(dialog)) files->selectFile(other);
                });
            switch (leave) {
            case Leave::RecentFile:
                // Only the visible entry whose data is the other file's path is triggered.
                for (QAction* entry : m_window->recentFileActions)
                    if (entry->isVisible() && entry->data().toString() == other) entry->trigger();
                break;
            case Leave::Open: Run("actionOpen"); break;
            case Leave::Close: Run("actionClose"); break;
            case Leave::Quit: Run("actionQuit"); break;
            }
            // Either title counts as the save question. Exactly one is expected when the doing
            // changes the set, and none otherwise.
            int asked = 0;
            for (const ModalScript::Shown& s : ModalScript::ShownLog())
                asked += s.title == "Before closing" || s.title == "Save before open?";
            EXPECT_EQ(asked, d.changes ? 1 : 0);
            // The default answer must have saved exactly when the set changed, and a doing that
            // only looks leaves the file byte for byte.
            EXPECT_EQ(bytes(set) != before, d.changes);
            if (leave == Leave::RecentFile || leave == Leave::Open) EXPECT_EQ(g_dataFile, other);
            if (leave == Leave::Close) EXPECT_EQ(g_objCount, 0);
            if (leave == Leave::Quit) EXPECT_FALSE(m_window->isVisible());
            // The sheet, the journal and the data-directory lock are released so the next run can
            // open a new set in a new directory.
            MainSpreadSheetOff();
            LogFileClose();
            Pg_UnlockDataDir();
        }
    }
}

// A session ended by a kill resumes as changed, and Close asks, exactly
// when the session was and its journal keeps the change: its edits differ
// from the file, its selections and group places do not.
TEST_F(MainCommands, AResumedSessionIsModifiedWhenItsJournalHoldsEdits)
{
    const QString set = m_dir.filePath("set.sdf");
    ASSERT_TRUE(WriteSdFile(set, SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")).mid(0, 8)));
    for (const Doing& d : Doings([this](const char* name) { Run(name); })) {
        // The 2D layout is skipped, since the journal keeps no coordinates and a resume could not
        // bring it back.
        if (!d.journalled) continue;
        SCOPED_TRACE(d.what);
        ASSERT_EQ(ObjectOpenFiles({set}), 8);  // afresh: the last session's journal is declined
        EXPECT_FALSE(m_window->isWindowModified());
        d.act();
        // The window's modified mark must already match changes before the journal is closed.
        EXPECT_EQ(m_window->isWindowModified(), d.changes);
        LogFileClose();  // as a kill leaves it
        ModalScript::ClearShown();
        // Yes answers the "previous session" prompt that the second opening shows.
        ModalScript::QueueButton(QMessageBox::Yes);  // resume
        ASSERT_EQ(ObjectOpenFiles({set}), 8);
        EXPECT_TRUE(ModalScript::ShownTexts().join("|").contains("A previous session has been found"));
        EXPECT_EQ(m_window->isWindowModified(), d.changes);
        ModalScript::ClearShown();
        // Discard is queued only when Close is expected to ask, so an unexpected question would
        // find no answer.
        if (d.changes) QueueBoxButton([](QMessageBox* box) { return box->button(QMessageBox::Discard); });
        Run("actionClose");
        // The shown log was cleared after the resume, so it holds only the question Close asked,
        // if any.
        EXPECT_EQ(ModalScript::ShownLog().size(), d.changes ? 1 : 0);
        EXPECT_EQ(g_objCount, 0);
        MainSpreadSheetOff();
        // This No is left queued for the next doing's opening, which starts afresh.
        ModalScript::QueueButton(QMessageBox::No);  // the next opening starts afresh
    }
}

// Without a journal (it could not be made, or "-nolog") the edits live only
// in memory: closing the window, quitting or closing the set asks the save
// question, whose Cancel keeps everything, unless "-out" names the file the
// set is written to at close.  With a journal closing asks nothing.
TEST_F(MainCommands, WithoutAJournalClosingAsksBeforeEditsAreLost)
{
    enum class Journal { On, Off, CannotBeMade };
    enum class Close { Window, Quit, CloseSet };
    struct Case {
        const char* what;
        Journal journal;
        Close how;
        QMessageBox::StandardButton answer;  // NoButton: none given
        bool edit, out;
        bool asked, closed, saved;
    };
    // Example, "-nolog, Quit, Save": no journal, Quit asks, Save writes the file and the window
    // closes. With -out given, the set is written to out.sdf at close, and nothing is asked.
    const Case cases[] = {
        {"-nolog, window, Cancel", Journal::Off, Close::Window, QMessageBox::Cancel, true, false, true, false, false},
        {"-nolog, window, Discard", Journal::Off, Close::Window, QMessageBox::Discard, true, false, true, true, false},
        {"-nolog, Quit, Save", Journal::Off, Close::Quit, QMessageBox::Save, true, false, true, true, true},
        {"-nolog, Close, Cancel", Journal::Off, Close::CloseSet, QMessageBox::Cancel, true, false, true, false, false},
        {"no journal, window, Save", Journal::CannotBeMade, Close::Window, QMessageBox::Save, true, false, true, true,
         true},
        {"no journal, Quit, Cancel", Journal::CannotBeMade, Close::Quit, QMessageBox::Cancel, true, false, true, false,
         false},
        {"-nolog and -out, window", Journal::Off, Close::Window, QMessageBox::NoButton, true, true, false, true, false},
        {"-nolog, no edit, window", Journal::Off, Close::Window, QMessageBox::NoButton, false, false, false, true, false},
        {"journal, window", Journal::On, Close::Window, QMessageBox::NoButton, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("cdk2.sdf");
        ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), file));
        // A plain file where the data directory would go.
        if (c.journal == Journal::CannotBeMade) {
            QFile plain(dir.filePath("cdk2"));
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        }
        // One window at a time: each takes the trace streams over.
        m_window.reset();
        m_window.reset(new SirelMain);
        m_window->show();
        // noLog and the -out path are set after the new window is made and before the set is
        // opened.
        g_opt.noLog = c.journal == Journal::Off;
        g_outputPath = c.out ? dir.filePath("out.sdf") : QString();
        ModalScript::ClearShown();
        ASSERT_EQ(ObjectOpenFiles({file}), 47);
        // The failed journal is announced with exactly this text, and only in the case where it
        // cannot be made.
        EXPECT_EQ(ModalScript::ShownTexts().contains("cannot open logfile LogFileOpen 0"),
                  c.journal == Journal::CannotBeMade);
        EXPECT_EQ(g_logFile.isOpen(), c.journal == Journal::On);
        if (c.edit) ObjectSetAttrib(0, "id", "edited", true, true);
        int asked = 0;
        QString informative;
        if (c.answer != QMessageBox::NoButton) {
            const QMessageBox::StandardButton answer = c.answer;
            // The fill counts how often the question came, keeps its informative text and clicks
            // the case's answer.
            QueueFill([&asked, &informative, answer](QDialog* d) {
                auto* box = static_cast<QMessageBox*>(d);
                ++asked;
                informative = box->informativeText();
                box->button(answer)->click();
            });
        }
        // The log is cleared after the opening and the edit, so only what the close shows is
        // counted.
        ModalScript::ClearShown();

        if (c.how == Close::Window)
            m_window->close();
        else
            Run(c.how == Close::Quit ? "actionQuit" : "actionClose");

        int shown = 0;
        for (const ModalScript::Shown& s : ModalScript::ShownLog()) shown += s.title == "Before closing";
        EXPECT_EQ(shown, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(informative, "(there is no session file: modifications not saved now are lost)");
        }
        // Close on the set is judged by the record count, and closing the window or quitting by
        // whether the window is still visible.
        if (c.how == Close::CloseSet)
            EXPECT_EQ(g_objCount == 0, c.closed);
        else
            EXPECT_EQ(!m_window->isVisible(), c.closed);
        QFile data(file);
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        // The data file holds "edited" only when Save wrote the set back to it.
        EXPECT_EQ(data.readAll().contains("edited"), c.saved);
        if (c.out) EXPECT_TRUE(SdRecords(dir.filePath("out.sdf")).join().contains("edited"));
        g_outputPath.clear();
        LogFileClose();
        Pg_UnlockDataDir();
    }
}

// Once the journal could not be written (a full disk) it holds only part of
// the session: closing the window asks as without a journal, Cancel keeps
// the window.  Once space is back the edits that waited are written and the
// close asks nothing again; the journal then holds every edit.
TEST_F(MainCommands, AJournalThatCouldNotBeWrittenMakesTheCloseAsk)
{
    OpenCdk2();
    m_window->show();
    ObjectSetAttrib(0, "id", "before", true, true);
    int asked = 0;
    QString informative;
    {
        // The journal may grow only 10 bytes past its current size, so the next edit's record
        // cannot be written. The limit holds until the closing brace.
        FileSizeLimit limit(QFileInfo(g_logFileName).size() + 10);
        ObjectSetAttrib(1, "id", "waiting", true, true);
        // Exactly one message about the failed write is shown, naming the error.
        EXPECT_EQ(ModalScript::ShownTexts(),
                  QStringList{"The session journal could not be written: File too large"});
        QueueFill([&](QDialog* d) {
            auto* box = static_cast<QMessageBox*>(d);
            ++asked;
            informative = box->informativeText();
            box->button(QMessageBox::Cancel)->click();
        });
        // With part of the session missing from the journal, the close asks. Cancel keeps the
        // window.
        m_window->close();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(informative,
                  "(the session file could not be written: modifications made since then and not saved now are lost)");
        EXPECT_TRUE(m_window->isVisible());
    }
    // The size limit is gone now, and this edit gets the waiting record written too, so the close
    // below asks nothing: asked stays 1.
    ObjectSetAttrib(2, "id", "after", true, true);
    ModalScript::ClearShown();
    m_window->close();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(m_window->isVisible());
    QFile journal(g_logFileName);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray text = journal.readAll();
    // All three edits, including the one made while writing failed, end up in the journal.
    for (const char* value : {"before", "waiting", "after"}) EXPECT_TRUE(text.contains(value)) << value;
    Pg_UnlockDataDir();
}

TEST_F(MainCommands, OpenCancelledKeepsTheSetButShowsTheStartPage)
{
    OpenCdk2();
    g_setReady = 1;
    g_outputPath = m_dir.filePath("out.sdf");
    // The -out file is written even though the file dialog was cancelled. The set stays, with 47
    // records, while the start page is shown.
    Run("actionOpen");  // no answer: the file dialog is cancelled
    EXPECT_TRUE(QFileInfo::exists(g_outputPath));
    EXPECT_EQ(g_setReady, 0);
    EXPECT_EQ(g_popupOpen, 1);
    EXPECT_TRUE(m_window->Form().Startlabel->isVisible());
    EXPECT_EQ(g_objCount, 47);
}

TEST_F(MainCommands, AddFilesAppendsToTheOpenSet)
{
    OpenCdk2();
    const QString bzr = m_dir.filePath("bzr.sdf");
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"), bzr));
    QueueFill([&](QDialog* d) { static_cast<QFileDialog*>(d)->selectFile(bzr); });
    Run("actionAdd_files");
    // The 210 records are cdk2's 47 plus 163 from bzr.sdf, added to the set rather than replacing
    // it.
    EXPECT_EQ(g_objCount, 210);
}

TEST_F(MainCommands, SaveAsWritesOnlyWhenAPathWasGiven)
{
    OpenCdk2();
    // The file list taken before is compared afterwards to show that nothing was written.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    ModalScript::QueueCancel();
    Run("actionSave_as");
    EXPECT_EQ(g_dataFile, m_file);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), before);
    // Save Selected with nothing selected asks for no file and writes none.
    const QString selected = m_dir.filePath("sel.sdf");
    ModalScript::ClearShown();
    // This answer is not used while nothing is selected, and Pending 1 proves it. It stays queued
    // and answers the file prompt of the next Save Selected.
    ModalScript::QueueText(selected);
    Run("actionSave_Selected");
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, Kind::InfoPopup);
    EXPECT_EQ(ModalScript::ShownLog()[0].text, "Nothing is selected: no file was written");
    EXPECT_EQ(ModalScript::Pending(), 1);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), before);
    // With objects 2 and 40 selected, the queued path is used and the file holds exactly those 2
    // records. The set's own file name is unchanged.
    for (int obj : {2, 40}) ObjectSelect(obj);
    Run("actionSave_Selected");
    EXPECT_EQ(ModalScript::Pending(), 0);
    EXPECT_EQ(SDFileCount(selected), 2);
    EXPECT_EQ(g_dataFile, m_file);
}

TEST_F(MainCommands, AcceptedKeyBindingsRewriteTheTooltips)
{
    QAction* open = Action("actionOpen");
    QAction* save = Action("actionSave");
    ASSERT_EQ(open->toolTip(), "Open File (Ctrl+O)");
    // Save's tooltip is kept as it was, to show that taking Save's keys away leaves its tooltip
    // alone.
    const QString saveTip = save->toolTip();
    // Through the editor: Open gets Ctrl+P, Save loses its keys.
    QueueFill([&](QDialog* d) {
        // The editor's widgets are found by object name. Column 1 of the command list holds the
        // command's name.
        auto* list = d->findChild<QTreeWidget*>("commandList");
        auto* edit = d->findChild<QLineEdit*>("shortcutEdit");
        auto* remove = d->findChild<QToolButton*>("removeButton");
        ASSERT_TRUE(list && edit && remove);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QString text = list->topLevelItem(row)->text(1);
            if (text != "Open" && text != "Save") continue;
            list->setCurrentItem(list->topLevelItem(row));
            // The remove button clears the command's existing keys before Open gets its new one
            // from the key event.
            remove->click();
            if (text == "Open") {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier, "\x10");
                QCoreApplication::sendEvent(edit, &key);
            }
        }
    });
    Run("actionKey_binding");
    EXPECT_EQ(open->toolTip(), "Open File (Ctrl+P)");
    EXPECT_EQ(save->toolTip(), saveTip);
    EXPECT_EQ(ModalScript::ShownTexts().count("Keyboard Shortcuts saved"), 1);

    // Rejected: nothing changes.
    open->setShortcut(QKeySequence("Ctrl+J"));
    ModalScript::QueueCancel();
    Run("actionKey_binding");
    EXPECT_EQ(open->toolTip(), "Open File (Ctrl+P)");
    EXPECT_EQ(ModalScript::ShownTexts().count("Keyboard Shortcuts saved"), 1);
}

// ---- Edit

TEST_F(MainCommands, UndoWritesOneRecordUnlessTheJournalIsSuspended)
{
    OpenCdk2();
    for (bool suspended : {false, true}) {
        SCOPED_TRACE(suspended);
        // A different value on each pass, so each Undo has an edit to take back to the file's
        // value ZINC03814457.
        ObjectSetAttrib(0, "id", suspended ? "second" : "first", true, true);
        g_logSuspended = suspended;
        MarkJournal();
        Run("actionUndo");
        EXPECT_EQ(ObjectGetAttrib(0, "id"), "ZINC03814457");
        const QStringList records = JournalSinceMark();
        // One "UNDO" record when the journal is live, none when it is suspended. Undo must not
        // change the suspended flag either way.
        EXPECT_EQ(records.size(), suspended ? 0 : 1);
        if (!suspended && !records.isEmpty()) EXPECT_TRUE(records[0].startsWith("UNDO ")) << records[0].toStdString();
        EXPECT_EQ(g_logSuspended, suspended);
        g_logSuspended = false;
    }
}

// Ctrl+Y from the scene: Redo makes again the step Undo took back, with a
// "REDO" record naming it; with nothing to make again, nothing is written.
TEST_F(MainCommands, RedoMakesAgainWhatUndoTookBack)
{
    OpenCdk2();
    ObjectSetAttrib(0, "id", "edited", true, true);
    Run("actionUndo");
    ASSERT_EQ(ObjectGetAttrib(0, "id"), "ZINC03814457");
    const QStringList undone = JournalSinceMark();
    // Since the mark set at opening, the journal holds the edit's record and then the UNDO record.
    ASSERT_EQ(undone.size(), 2);
    MarkJournal();
    Run("actionRedo");
    EXPECT_EQ(ObjectGetAttrib(0, "id"), "edited");
    // Its step begins at the edit's record, as the "UNDO" says.
    const QStringList redone = JournalSinceMark();
    ASSERT_EQ(redone.size(), 1);
    // section(' ', 0, 1) keeps the first two words. Example: if the UNDO record reads "UNDO 12 …",
    // the redo record must begin "REDO 12".
    EXPECT_EQ(redone[0].section(' ', 0, 1), "REDO " + undone[1].section(' ', 1, 1));
    MarkJournal();
    // The step has been made again and nothing is left to redo, so a second Redo writes no record.
    Run("actionRedo");
    EXPECT_EQ(ObjectGetAttrib(0, "id"), "edited");
    EXPECT_TRUE(JournalSinceMark().isEmpty());
}

TEST_F(MainCommands, UndoOfTheGroupPlotUnchecksItAndFitsAllGroups)
{
    OpenCdk2();
    // A plain QUndoCommand does nothing in its own undo, so unchecking the plot and fitting all
    // groups must come from the window's Undo command acting on the step's text.
    g_undoGroup->activeStack()->push(new QUndoCommand("Cluster_Plot"));
    Action("actionCluster_Plot")->setChecked(true);
    g_clusterPlotOn = true;
    g_dOptions.fittedToAll = 0;
    Run("actionUndo");
    EXPECT_FALSE(Action("actionCluster_Plot")->isChecked());
    EXPECT_FALSE(g_clusterPlotOn);
    EXPECT_EQ(g_dOptions.fittedToAll, 1);
    EXPECT_EQ(g_undoGroup->activeStack()->index(), 0);

    // The Edit menu names the step Undo takes back.
    g_undoGroup->activeStack()->redo();
    emit m_window->Form().menu("menuEdit")->aboutToShow();
    EXPECT_EQ(Action("actionUndo")->text(), "undo Cluster_Plot");
}

TEST_F(MainCommands, NewPropertyNamesAnEmptyAnswerAfterTheCount)
{
    OpenCdk2();
    const int count = PropListCount();
    // An empty name is replaced by "Prop_" and the new count. Example: with 20 properties the new
    // one is Prop_21.
    ModalScript::QueueText("");
    Run("actionNew_property");
    EXPECT_EQ(PropListCount(), count + 1);
    EXPECT_TRUE(PropListNames(true).contains(QString("Prop_%1").arg(count + 1)));
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].title, "Please enter a name");
    EXPECT_EQ(ModalScript::ShownLog()[0].text, "Column name");

    // A cancelled prompt adds no property.
    ModalScript::QueueCancel();
    Run("actionNew_property");
    EXPECT_EQ(PropListCount(), count + 1);
}

TEST_F(MainCommands, RenameEditsTheShownPropertyOrMovesTheObject)
{
    OpenCdk2();
    UseView();
    struct Case {
        const char* property;  // the shown property (label slot 2)
        const char* answer;    // nullptr: cancelled
        const char* value;     // the value after
        bool newGroup;         // a group of the answer was made
    };
    const Case cases[] = {
            {"Cluster", "5", "5", false},         // an existing group: the object moves there
            {"Cluster", "Picked", "Picked", true},  // a new name makes the group first
            {"id", "Renamed", "Renamed", false},
            {"id", "", "Renamed", false},          // empty: the old value again
            {"id", nullptr, "Renamed", false},
    };
    // made counts the groups created so far, so after the "Picked" case the expected group count
    // is groupsBefore + 1.
    const int groupsBefore = g_clusterCount;
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + (c.answer ? c.answer : "(cancel)"));
        Display(c.property);
        // Object 0 is the hovered object each time, so Rename acts on it whatever the selection
        // is.
        ObjSelect = 0;
        ModalScript::ClearShown();
        if (c.answer)
            ModalScript::QueueText(c.answer);
        else
            ModalScript::QueueCancel();
        Run("actionRename");
        ASSERT_EQ(ModalScript::ShownLog().size(), 1);
        EXPECT_EQ(ModalScript::ShownLog()[0].title, "New name?");
        EXPECT_EQ(ModalScript::ShownLog()[0].text, "Object name");
        EXPECT_EQ(ObjectGetAttrib(0, c.property), c.value);
        if (QString(c.property) == "Cluster") {
            // When Cluster is shown, renaming moves object 0 into the group named by its new
            // value, which must exist by then.
            const int g = GroupNamed(c.value);
            ASSERT_GE(g, 0);
            EXPECT_EQ(g_objGroup[0], g);
        }
        made += c.newGroup;
        EXPECT_EQ(g_clusterCount, groupsBefore + made);
    }
    // The journal keeps the id rename as one OBJ_PROP record with the final value.
    EXPECT_TRUE(JournalSinceMark().contains("OBJ_PROP id 0 Renamed"));
}

TEST_F(MainCommands, CopyPropertyCopiesTheSelectionsLabelsOrTheHoveredOne)
{
    OpenCdk2();
    // Label slot 2 must exist, because the command reads the shown values from it.
    ASSERT_NE(g_objLabel[2], nullptr);
    for (int obj : {1, 2, 5}) g_objLabel[2][obj] = QString("v%1").arg(obj);
    // Selected as 2 then 1, so the copy follows the order of selection, not object order.
    ObjectSelect(2);
    ObjectSelect(1);
    QApplication::clipboard()->setText("before");

    // With slot 2 inactive, the clipboard keeps "before" and no popup is shown. Only two popups
    // are counted at the end.
    g_colorOpts.active[2] = false;  // slot 2 inactive: nothing
    ObjSelect = 1;
    Run("actionCopy_Property_to_clipboard");
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    g_colorOpts.active[2] = true;
    Run("actionCopy_Property_to_clipboard");  // hovered and selected: the selection in order
    // Every selected value ends with a newline, and the popup gives the count, "Copied 2". A
    // single hovered value that is not selected is copied without a newline, and the popup names
    // it.
    EXPECT_EQ(QApplication::clipboard()->text(), "v2\nv1\n");
    ObjSelect = 5;
    Run("actionCopy_Property_to_clipboard");
    EXPECT_EQ(QApplication::clipboard()->text(), "v5");
    EXPECT_EQ(PopupTexts(), (QStringList{"Copied 2", "Copied v5"}));
    for (const ModalScript::Shown& p : Popups()) EXPECT_EQ(p.seconds, 1);
}

TEST_F(MainCommands, ListSearchSelectsEveryMatchAndListsWhatWasNotFound)
{
    OpenCdk2();
    struct Case {
        const char* lines;
        const char* popup;
        bool resultWindow;
    };
    // The first word matches four records, the blank line is skipped and the unmatched word opens
    // the result window. Two exact ids select two records with no window. Blank lines alone select
    // nothing.
    const Case cases[] = {
            {"ZINC0461774\n\nnomatchword", "4", true},
            {"ZINC03814457\nZINC03814459", "2", false},
            {"\n\n", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ObjectClearSelection();
        ModalScript::ClearShown();
        QueueFill([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Type the list of words to search for");
            d->findChild<QTextEdit*>("ShowlistWidget")->setPlainText(c.lines);
        });
        Run("actionListSearch");
        EXPECT_EQ(PopupTexts().last(), c.popup);
        // The popup's number is checked against the selection size, so it counts selected records,
        // not words.
        EXPECT_EQ(int(g_selOrder.size()), QString(c.popup).toInt());
        auto* results = m_window->findChild<QDialog*>("Search List");
        ASSERT_EQ(results != nullptr, c.resultWindow);
        if (!results) continue;
        EXPECT_EQ(results->windowTitle(), "Results 4 match(es)");
        EXPECT_FALSE(results->isModal());
        EXPECT_TRUE(results->isVisible());
        EXPECT_EQ(results->findChild<QTextEdit*>("ShowlistWidget")->toPlainText(), "nomatchword");
        EXPECT_EQ(results->findChild<QTextEdit*>("ShowfoundlistWidget")->toPlainText(), "ZINC0461774");
        QStringList labels;
        for (QLabel* l : results->findChildren<QLabel*>()) labels << l->text();
        EXPECT_TRUE(labels.contains("Not Found"));
        EXPECT_TRUE(labels.contains("Found"));
        // The results window deletes itself on close. The deletion is deferred, so events must run
        // before it is gone.
        results->close();  // it deletes itself
        ProcessEvents();
        EXPECT_EQ(m_window->findChild<QDialog*>("Search List"), nullptr);
    }
}

TEST_F(MainCommands, FindSearchesEveryPropertyWithAnEmptyChooserAndRefusesABadPattern)
{
    OpenCdk2();
    m_window->searchEdit->setText("ZINC03814479");
    // An empty chooser makes Find search every property, recorded as " All" with a leading space.
    // The id matches object 8.
    m_window->comboBoxSearchProp->clear();
    Run("actionFind_Next");
    EXPECT_EQ(m_window->searchProperty, " All");
    EXPECT_EQ(g_currentObject, 8);

    // An unbalanced parenthesis is an invalid regular expression. A popup says so and the current
    // object stays 8.
    m_window->searchEdit->setText("(");
    m_window->checkRegEx->setChecked(true);
    ModalScript::ClearShown();
    Run("actionFind_Previous");
    EXPECT_TRUE(PopupTexts().contains("Invalid regular expression"));
    EXPECT_EQ(g_currentObject, 8);
}

// ---- Navigate and Selection

TEST_F(MainCommands, ZoomCommandsRequestAFitOrACentring)
{
    // Zoom_In_Out requests a fit with 1, and Zoom_in requests a centring with -1.
    const std::pair<const char*, int> cases[] = {{"actionZoom_In_Out", 1}, {"actionZoom_in", -1}};
    for (const auto& c : cases) {
        g_camera.fitRequest = 0;
        Run(c.first);
        EXPECT_EQ(g_camera.fitRequest, c.second) << c.first;
    }
}

TEST_F(MainCommands, NextObjectOverTheTemporaryWindowStepsTheStrip)
{
    OpenCdk2();
    PortClass* view = UseView();
    TmpWindowAddObject(3);
    TmpWindowAddObject(5);
    // The strip's cursor before the step, to see it move while the current object stays 10.
    const int cursor = view->tmpWindow->cursor;
    ObjectSetCurrent(10);
    // The hover flag sends Next to the temporary window's strip instead of the object list. It is
    // cleared at once so later commands behave normally.
    g_tmpWindowHover = 1;
    Run("actionNext_molecule");
    g_tmpWindowHover = 0;
    EXPECT_NE(view->tmpWindow->cursor, cursor);
    EXPECT_EQ(g_currentObject, 10);
    TmpWindowClear();
}

TEST_F(MainCommands, SelectionCommandsAndTheirUndoSteps)
{
    OpenCdk2();
    // Select leaves its macro open until the lasso ends: Undo meanwhile
    // takes nothing back.  The lasso is then one step when it changed the
    // selection (Select clears it first), and none when it did not.
    for (const char* name : {"actionSelect", "actionAppend_to_Selection"}) {
        SCOPED_TRACE(name);
        const bool append = QString(name) == "actionAppend_to_Selection";
        // Object 4 is selected first: Select clears it, and Append keeps it.
        ObjectSelect(4);
        const int steps = g_undoGroup->activeStack()->index();
        Run(name);
        EXPECT_EQ(g_objSelected[4] != 0, append);
        // Undo while the lasso's macro is open takes nothing back, so object 4's state is
        // unchanged.
        UndoGroupUndo();  // the lasso's macro is open
        EXPECT_EQ(g_objSelected[4] != 0, append);
        UndoMacroEnd();  // the lasso's end
        // Example: Select cleared object 4, so the lasso is one step, "lasso selection". Append
        // changed nothing, so no step is added and the newest text is still "select object" from
        // ObjectSelect(4).
        EXPECT_EQ(g_undoGroup->activeStack()->index(), steps + (append ? 0 : 1));
        EXPECT_EQ(UndoTexts().last(), append ? "select object" : "lasso selection");
    }

    ObjectSelect(1);
    ObjectSelect(2);
    const int groups = g_clusterCount;
    // Grouping the two selected objects makes one new group in one step and empties the selection.
    Run("actionGroup_Selected_objects");
    EXPECT_EQ(UndoTexts().last(), "group Selected");
    EXPECT_EQ(g_clusterCount, groups + 1);
    EXPECT_TRUE(g_selOrder.empty());

    // Select None only while the set is ready.
    ObjectSelect(6);
    ObjectSetCurrent(6);
    // With the set not ready, Select None leaves the one selected object. Once the set is ready it
    // also clears the current object to -1.
    g_setReady = 0;
    Run("actionSelect_None");
    EXPECT_EQ(g_selOrder.size(), 1u);
    g_setReady = 1;
    Run("actionSelect_None");
    EXPECT_TRUE(g_selOrder.empty());
    EXPECT_EQ(g_currentObject, -1);
}

// ---- Objects, Groups, Display, Help, Hidden

TEST_F(MainCommands, NewGroupIsPlacedBesideTheGroupUnderThePointerOrAtIt)
{
    OpenCdk2();
    // No animation, so a group's position is final as soon as it is placed.
    g_dOptions.noAnim = true;
    ClusterClass* five = (*g_clusters)[size_t(GroupNamed("5"))];
    ClusterClass* owner = (*g_clusters)[size_t(g_objGroup[0])];
    g_mouseWorld = Vec3f(-7, 9, 3);
    struct Case {
        bool inView;
        int hovered;  // group under the pointer, -1 none
        int current;
        Vec3f expected;
        bool keepsOwn;  // where ClusterNew put it
    };
    // Example rows: over group 5 the new group goes one cell width to its right, at the same y; in
    // the view over nothing it goes to the pointer's x and y, at z 0; outside the view it goes
    // beside the current object's group; with none of these its place is not checked.
    const Case cases[] = {
            {true, five->id, -1, Vec3f(five->position.x + g_cellWidth, five->position.y, 0), false},
            {true, -1, -1, Vec3f(-7, 9, 0), false},
            {false, -1, 0, Vec3f(owner->position.x + g_cellWidth, owner->position.y, 0), false},
            {false, -1, -1, Vec3f(), true},
    };
    // Cluster is a tag property, so each new group's name must be added last to the values known
    // for it.
    g_tagProperties = QStringList{"Cluster"};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        g_mouseInView = c.inView;
        ClusterSelect = c.hovered;
        SclusterSelect = -1;
        ObjSelect = -1;
        g_currentObject = c.current;
        const QString name = QString("Picked%1").arg(int(&c - cases));
        ModalScript::QueueText(name);  // the new group's name prompt
        Run("actionNew_Cluster");
        // The newest group has the highest id.
        ClusterClass* g = (*g_clusters)[size_t(g_clusterCount - 1)];
        EXPECT_EQ(ClusterNameSelect, g->id);
        EXPECT_EQ(g->shortName, name);
        if (!c.keepsOwn) {
            EXPECT_FLOAT_EQ(g->position.x, c.expected.x);
            EXPECT_FLOAT_EQ(g->position.y, c.expected.y);
        }
        EXPECT_EQ(UndoTexts().last(), "new group");
        EXPECT_EQ(g_tagKnownValues.value("Cluster").last(), g->shortName);
    }
    g_mouseInView = false;
    // The pointer is outside the view for the supergroup, and only its step text and its super
    // flag are checked.
    Run("actionNew_SuperCluster");
    EXPECT_EQ(UndoTexts().last(), "new supergroup");
    EXPECT_TRUE((*g_clusters)[size_t(g_clusterCount - 1)]->isSuper);
}

TEST_F(MainCommands, DeleteObjectDeletesTheLiveSelectionAsOneStep)
{
    OpenCdk2();
    // Objects 1 to 4 are selected, then 3 is hidden and 4 deleted, so only 1 and 2 are live in the
    // selection.
    for (int obj : {1, 2, 3, 4}) ObjectSelect(obj);
    ObjectSetHidden(3, true);
    ObjectDelete(4);
    const int deleted = g_nbDeleted;
    const int steps = UndoTexts().size();
    ObjSelect = 1;
    Run("actionDelete_Molecule");
    // Only the live selected objects go, 1 and 2, in one undo step. Hidden 3 stays.
    EXPECT_EQ(g_nbDeleted, deleted + 2);
    EXPECT_TRUE(g_objDeleted[1] && g_objDeleted[2]);
    EXPECT_FALSE(g_objDeleted[3]);
    EXPECT_EQ(UndoTexts().size(), steps + 1);
    EXPECT_EQ(UndoTexts().last(), "delete selected objects");

    // Object 7 is not selected, so only it is deleted, for deleted + 3 in all.
    ObjSelect = 7;  // not selected: it alone
    Run("actionDelete_Molecule");
    EXPECT_EQ(g_nbDeleted, deleted + 3);
}

TEST_F(MainCommands, TogglesOfTheObjectsMenuFollowTheirParents)
{
    OpenCdk2();
    PortClass* view = UseView();
    // Colouring with every slot inactive gives the groups their fill back.
    for (bool& a : g_colorOpts.active) a = false;
    view->savedFillGroups = 1;
    g_dOptions.fillGroups = false;
    Action("actionDisplay_colored_properties")->setChecked(false);
    // An empty answer accepts the colouring dialog.
    ModalScript::Queue(ModalScript::Answer());  // OK in the colouring dialog
    Run("actionDisplay_colored_properties");  // the trigger checks it
    EXPECT_TRUE(g_dOptions.fillGroups);
    EXPECT_FALSE(Action("actionDisplay_colored_properties")->isChecked());
    // Cancel changes nothing, the check mark included.
    g_dOptions.fillGroups = false;
    // No answer is queued, so the dialog is cancelled and the fill stays off.
    Run("actionDisplay_colored_properties");
    EXPECT_FALSE(g_dOptions.fillGroups);
    EXPECT_FALSE(Action("actionDisplay_colored_properties")->isChecked());

    // Each toggle follows its parent action. With the parent unchecked, the toggle ends unchecked
    // even after its trigger checked it.
    for (const auto& pair : {std::make_pair("actionToggle_colored_properties", "actionDisplay_colored_properties"),
                             std::make_pair("actionToggle_Filter_on_properties", "actionFilter_on_properties")}) {
        Action(pair.second)->setChecked(false);
        Run(pair.first);
        EXPECT_FALSE(Action(pair.first)->isChecked()) << pair.first;
    }
    EXPECT_TRUE(g_plotSavedPositions.empty());  // no group plot laid out
    // With the plot layout on, showing the filtered objects lays it out again.
    const AxisRecord axes[2] = {g_axes[0], g_axes[1]};
    Action("actionFilter_on_properties")->setChecked(true);
    g_clusterPlotOn = true;
    g_dOptions.plotXProperty = "r_mmffld_Potential_Energy-OPLS_2005";
    g_dOptions.plotYProperty = "MODEL.CCRATIO";
    // The parent filter is checked and the plot is on. The toggle shows the filtered objects,
    // turns filtering off and lays the plot out again, saving every group's position.
    Run("actionToggle_Filter_on_properties");
    EXPECT_TRUE(g_dOptions.showFiltered);
    EXPECT_FALSE(g_dOptions.filterOn);
    EXPECT_EQ(g_plotSavedPositions.size(), size_t(g_clusterCount));
    EXPECT_EQ(g_axes[0].name, "r_mmffld_Potential_Energy-OPLS_2005");
    g_axes[0] = axes[0];
    g_axes[1] = axes[1];
}

TEST_F(MainCommands, TagCommandsApplyTheirTagSlot)
{
    OpenCdk2();
    g_tagProperty = "Tag";
    for (int k = 0; k < 10; ++k) g_tagNames[k] = QString("t%1").arg(k);
    // Tag1 to Tag9 give slots 0 to 8 and Tag0 gives slot 9. Example: Tag5 writes t4.
    const std::pair<const char*, int> cases[] = {{"actionTag1", 0}, {"actionTag2", 1}, {"actionTag5", 4},
                                                 {"actionTag9", 8}, {"actionTag0", 9}};
    // Object 3 is hovered and nothing is selected, so each tag is written to it alone.
    ObjSelect = 3;
    for (const auto& c : cases) {
        Run(c.first);
        EXPECT_EQ(ObjectGetAttrib(3, "Tag"), QString("t%1").arg(c.second)) << c.first;
    }
}

TEST_F(MainCommands, DisplayAndHiddenSwitches)
{
    PortClass* view = UseView();
    // 3D: the fixed 45-degree turn and speed both ways; off fits all groups.
    for (bool on : {true, false}) {
        Action("action3D")->setChecked(!on);
        g_camera.speed = 3;
        g_camera.fitRequest = 0;
        Run("action3D");
        EXPECT_EQ(g_dOptions.mode3D, on);
        EXPECT_EQ(g_camera.speed, 20);
        EXPECT_EQ(g_camera.fitRequest, on ? 0 : 1);
        // A 45-degree turn about x is the quaternion of half that angle: w = cos(π/8), x =
        // sin(π/8), y = 0.
        EXPECT_FLOAT_EQ(g_camera.rotation.w, std::cos(float(M_PI) / 8));
        EXPECT_FLOAT_EQ(g_camera.rotation.x, std::sin(float(M_PI) / 8));
        EXPECT_EQ(g_camera.rotation.y, 0);
    }
    // The pad follows its option whatever the check mark says.
    Action("actionPad")->setChecked(false);
    g_dOptions.showPad = true;
    Run("actionPad");  // the mark turns on, the pad off
    EXPECT_FALSE(g_dOptions.showPad);
    // The pad's corner is the view's origin plus its size times the anchor. Example: an anchor of
    // 0.5 gives x = 10 + 300 = 310.
    EXPECT_EQ(view->padRect[0], int(10 + 600 * view->padAnchor[0]));
    EXPECT_EQ(view->padRect[1], int(20 + 400 * view->padAnchor[1]));

    Action("actionMiniMap")->setChecked(false);
    Run("actionMiniMap");
    EXPECT_TRUE(g_dOptions.showMiniMap);
    EXPECT_EQ(view->miniMapRect[0], int(10 + 600 * view->miniMapAnchor[0]));
    EXPECT_EQ(view->miniMapRect[1], int(20 + 400 * view->miniMapAnchor[1]));
    // The mini-map is 100 by 66 pixels.
    EXPECT_EQ(view->miniMapRect[2], 100);
    EXPECT_EQ(view->miniMapRect[3], 66);

    // An empty clipboard holds no molecule, so the search reports 0 found.
    QGuiApplication::clipboard()->setText(QString());  // no molecule: nothing found
    Run("actionFind_From_clipboard");
    EXPECT_EQ(PopupTexts().last(), "Found: 0");
}

TEST_F(MainCommands, CompactCommandsAreOneUndoStepEach)
{
    OpenCdk2();
    const std::pair<const char*, const char*> cases[] = {{"actionCompact", "compact"},
                                                         {"actionCompact_recursively", "compact recursively"}};
    // Each compact command is run with group "3" hovered and with no group hovered, and each run
    // must add exactly one step.
    for (int hovered : {GroupNamed("3"), -1})
        for (const auto& c : cases) {
            ClusterSelect = hovered;
            const int steps = UndoTexts().size();
            Run(c.first);
            EXPECT_EQ(UndoTexts().size(), steps + 1) << c.first;
            EXPECT_EQ(UndoTexts().last(), c.second);
        }
}

namespace {

// What the commands below change: selection, hidden objects and groups, values.
struct Seen {
    // Each vector has one entry per object, or per group for groups, holding 1 for selected or
    // hidden.
    std::vector<int> selected, hidden, groups;
    std::vector<QMap<QString, QString>> values;
};

Seen TakeSeen()
{
    Seen s;
    // Only the first g_objCount entries are copied, so the arrays past the live objects are
    // ignored.
    s.selected.assign(g_objSelected, g_objSelected + g_objCount);
    s.hidden.assign(g_objHidden, g_objHidden + g_objCount);
    for (int id = 0; id < g_clusterCount; ++id) s.groups.push_back((*g_clusters)[size_t(id)]->hidden ? 1 : 0);
    s.values.assign(g_objAttribs.begin(), g_objAttribs.begin() + g_objCount);
    return s;
}

// The first thing that differs, empty when nothing does.
std::string Difference(const Seen& a, const Seen& b)
{
    // The counts in the message count entries equal to 1 in each vector.
    auto count = [](const std::vector<int>& v) { return std::to_string(std::count(v.begin(), v.end(), 1)); };
    if (a.selected != b.selected) return "selected objects: " + count(a.selected) + " vs " + count(b.selected);
    if (a.hidden != b.hidden) return "hidden objects: " + count(a.hidden) + " vs " + count(b.hidden);
    if (a.groups != b.groups) return "hidden groups: " + count(a.groups) + " vs " + count(b.groups);
    // Values are compared object by object up to the shorter list. A difference in length alone is
    // reported as the object count.
    for (size_t obj = 0; obj < a.values.size() && obj < b.values.size(); ++obj)
        if (a.values[obj] != b.values[obj]) return "values of object " + std::to_string(obj);
    return a.values.size() == b.values.size() ? std::string() : "object count";
}

}  // namespace

// Each user action that edits several groups or objects is one undo step:
// one Undo gives back what was there before it, one Redo does it again.
TEST_F(MainCommands, AnActionOverSeveralGroupsOrObjectsIsOneUndoStep)
{
    OpenCdk2();
    // The neighbour commands need the fingerprints, so the background pass is awaited and its
    // finishing events are run.
    if (g_bgThread) g_bgThread->wait();
    ProcessEvents();
    ASSERT_TRUE(g_fingerprintsReady);
    // The first object that group's CollectObjects returns. The group must exist and hold at least
    // one object.
    auto firstOf = [this](const char* group) { return (*g_clusters)[size_t(GroupNamed(group))]->CollectObjects().front(); };
    auto selectInThreeGroups = [&] {
        for (const char* group : {"1", "2", "3"}) ObjectSelect(firstOf(group));
        // The hovered object is group 2's, so commands acting on the hovered object act on one
        // that is selected.
        ObjSelect = firstOf("2");
    };
    const QString tagProperty = g_tagProperty;
    // Tag1 writes slot 0's name "t0" into the "Tag" property.
    g_tagProperty = "Tag";
    g_tagNames[0] = "t0";
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void()> act;
        const char* step;  // its text
    };
    const Case cases[] = {
            {"Hide Selected", selectInThreeGroups, [&] { Run("actionHide_Selected"); }, "hide selected"},
            {"Hide Unselected", selectInThreeGroups, [&] { Run("actionHide_Unselected"); }, "hide unselected"},
            {"Show All",
             [&] {
                 // Groups 1 to 3 are hidden first, so Show All has something to change.
                 for (const char* group : {"1", "2", "3"}) ClusterChangeHideState(GroupNamed(group));
             },
             [&] { Run("actionShow_All"); }, "show all"},
            {"J over an object, another one selected",
             [&] {
                 ObjectSelect(firstOf("1"));
                 // J over an object of group 4 while group 1's object is selected acts on the
                 // hovered object's neighbours.
                 ObjSelect = firstOf("4");
             },
             [&] { Run("actionSelect_10_closest_neighbors"); }, "select 10 closest neighbors"},
            {"Shift+J", [&] { ObjSelect = firstOf("4"); }, [&] { Run("actionAppend_10_closest_neighbors"); },
             "append 10 closest neighbors"},
            {"a tag over the selection", selectInThreeGroups, [&] { Run("actionTag1"); }, "tag"},
            {"a list of two words searched",
             [&] {
                 QueueFill([](QDialog* d) {
                     d->findChild<QTextEdit*>("ShowlistWidget")->setPlainText("ZINC03814457\nZINC03814459");
                 });
             },
             [&] { Run("actionListSearch"); }, "search list"},
            {"a group chosen in Select:",
             [&] {
                 ObjectSelect(firstOf("1"));
                 // The combos are refreshed so "2" is listed for the selection below.
                 GroupCombosRefresh();  // as the next frame does
             },
             [&] {
                 QComboBox* combo = m_window->comboBoxSelect;
                 combo->setCurrentIndex(combo->findText("2"));
             },
             "select group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const Seen before = TakeSeen();
        const int steps = g_undoGroup->activeStack()->index();
        c.act();
        const Seen after = TakeSeen();
        // The action must change something, or an Undo giving back the same state would prove
        // nothing.
        EXPECT_NE(Difference(before, after), "");
        EXPECT_EQ(g_undoGroup->activeStack()->index(), steps + 1);
        EXPECT_EQ(g_undoGroup->activeStack()->undoText(), c.step);
        UndoGroupUndo();
        EXPECT_EQ(Difference(TakeSeen(), before), "") << "after Undo";
        UndoGroupRedo();
        EXPECT_EQ(Difference(TakeSeen(), after), "") << "after Redo";
        // The next case starts with every group shown and nothing selected.
        UndoRecordingOff();
        ClusterShowAll();
        ObjectClearSelection();
        UndoRecordingRestore();
    }
    g_tagProperty = tagProperty;
}

TEST_F(MainCommands, DestinationGroupIsSetFromTheHoveredGroupOrUnset)
{
    OpenCdk2();
    PortClass* view = UseView();
    const int g = GroupNamed("12");
    // The hovered group becomes the destination. Its short name gives both the label and the name,
    // and the grouping property gives the destination property.
    ClusterSelect = g;
    Run("actionSet_as_Destination_Cluster");
    EXPECT_EQ(g_destGroupIndex, g);
    EXPECT_EQ(view->destGroupIndex, g);
    EXPECT_EQ(g_destGroupLabel, "12");
    EXPECT_EQ(g_destGroupName, "12");
    EXPECT_EQ(g_destGroupProperty, g_groupByProperty);

    // Move Object sends the hovered object there.
    ObjSelect = 0;
    // Move Object sends the hovered object into the destination group.
    Run("actionMove_Molecule");
    EXPECT_EQ(g_objGroup[0], g);

    // With no group or supergroup hovered, the destination is unset: index -1 and empty strings.
    ClusterSelect = SclusterSelect = -1;
    Run("actionSet_as_Destination_Cluster");
    EXPECT_EQ(g_destGroupIndex, -1);
    EXPECT_EQ(view->destGroupIndex, -1);
    EXPECT_TRUE(g_destGroupLabel.isEmpty() && g_destGroupName.isEmpty() && g_destGroupProperty.isEmpty());
    const QList<ModalScript::Shown> popups = Popups();
    ASSERT_EQ(popups.size(), 2);
    EXPECT_EQ(popups[0].text, "Destination Group changed to 12");
    EXPECT_EQ(popups[1].text, "Destination Group unset");
    // Both popups stay for 2 seconds.
    EXPECT_EQ(popups[0].seconds, 2);
    EXPECT_EQ(popups[1].seconds, 2);
}

TEST_F(MainCommands, AboutBoxLinksTheProjectInEitherLook)
{
    // blackAndWhite on adds the grey colour to both links, and off adds it to neither.
    for (bool dark : {false, true}) {
        g_opt.blackAndWhite = dark;
        QString title, text;
        QueueFill([&](QDialog* d) {
            title = d->windowTitle();
            text = static_cast<QMessageBox*>(d)->text();
        });
        Run("actionAbout_Kesto");
        EXPECT_EQ(title, "About Veldra");
        const QString web = ProjectWebPage(), mail = ProjectMailAddress();
        EXPECT_TRUE(web.contains("example.org") && mail.contains("example.org"));
        // The text must begin with the version line followed by the link to the page
        // ProjectWebPage returns.
        EXPECT_TRUE(text.startsWith("Veldra v1.25<br><a href='" + web + "'>"));
        EXPECT_TRUE(text.contains("<a href='mailto:" + mail + "?Subject=Veldra_1.25'>"));
        EXPECT_EQ(text.count("color:#a0a0a0"), dark ? 2 : 0);
    }
}

TEST_F(MainCommands, SubstringFormGivesModePositionLengthAndProperty)
{
    struct Case {
        const char* radio;
        const char* command;
        QString (*cut)(const QString& id);  // mode 3 from position 4, length 4
    };
    // Object 0's id is ZINC03814457, so Beg gives "ZINC", Any gives mid(3, 4) = "C038" and End
    // gives "4457".
    const Case cases[] = {
            {"radioButton_Beg", "actionGroup_by_string", [](const QString& id) { return id.left(4); }},
            {"radioButton_Any", "actionGroup_by_string", [](const QString& id) { return id.mid(3, 4); }},
            {"radioButton_End", "actionSubGroup_by_String", [](const QString& id) { return id.right(4); }},
    };
    OpenCdk2();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        // The hovered group is object 0's, so the subgroup command splits that group.
        ClusterSelect = g_objGroup[0];
        MarkJournal();
        QueueFill([&](QDialog* d) {
            EXPECT_EQ(d->objectName(), "substringdlg");
            EXPECT_EQ(d->windowTitle(), "Substring to group");
            EXPECT_TRUE(d->findChild<QRadioButton*>("radioButton_Beg")->isChecked());
            for (const char* spin : {"spinBox", "spinBox_2"}) {
                EXPECT_EQ(d->findChild<QSpinBox*>(spin)->minimum(), 0);
                EXPECT_EQ(d->findChild<QSpinBox*>(spin)->maximum(), 99);
            }
            auto* combo = d->findChild<QComboBox*>("comboBox_prop");
            // The property chooser lists every property that PropListNames(true) gives.
            EXPECT_EQ(combo->count(), PropListNames(true).size());
            combo->setCurrentText("id");
            d->findChild<QRadioButton*>(c.radio)->setChecked(true);
            d->findChild<QSpinBox*>("spinBox")->setValue(4);
            d->findChild<QSpinBox*>("spinBox_2")->setValue(3);
        });
        Run(c.command);
        const QString id = ObjectGetAttrib(0, "id");
        // The id must be longer than 7 characters, so every cut takes its full 4 characters.
        ASSERT_GT(id.size(), 7);
        EXPECT_EQ(ObjectGetAttrib(0, " sub_id"), c.cut(id));
        const QStringList records = JournalSinceMark();
        // The cut values go into the " sub_id" property, with a leading space, and are journalled
        // like any other edit.
        EXPECT_TRUE(records.contains(QString("OBJ_PROP  sub_id 0 ") + c.cut(id)));
        // Group by string regroups the whole set by " sub_id" and writes a RECLUSTER record. The
        // subgroup command instead splits the hovered group under a parent whose name ends in
        // "_sub_id".
        if (QString(c.command) == "actionGroup_by_string") {
            EXPECT_EQ(g_groupByProperty, " sub_id");
            EXPECT_TRUE(records.contains("RECLUSTER  sub_id  sub_id"));
        } else {
            // Object 0's group was split by the cut values.
            const ClusterClass* g = (*g_clusters)[size_t(g_objGroup[0])];
            EXPECT_EQ(g->shortName, c.cut(id));
            ASSERT_NE(g->parent, nullptr);
            EXPECT_TRUE(g->parent->shortName.endsWith("_sub_id")) << g->parent->shortName.toStdString();
        }
    }
    // A cancelled form writes no journal record.
    ModalScript::QueueCancel();
    MarkJournal();
    Run("actionGroup_by_string");
    EXPECT_TRUE(JournalSinceMark().isEmpty());
}

TEST_F(MainCommands, PlotAxesQuestionGivesTheChosenAxesAndModes)
{
    OpenCdk2();
    QString x, y;
    int xMode = -1, yMode = -1;
    ModalScript::QueueCancel();
    // A cancelled question gives false and leaves no plot to draw.
    EXPECT_FALSE(MainAskPlotAxes(m_window.data(), x, y, xMode, yMode));
    QueueFill([](QDialog* d) {
        auto* ui = static_cast<ClusterPlotUI*>(d);
        ui->xList->setCurrentRow(0);
        // An X axis alone is not enough: with no Y row chosen the answer is false.
        ui->yList->setCurrentRow(-1);  // no Y chosen
    });
    EXPECT_FALSE(MainAskPlotAxes(m_window.data(), x, y, xMode, yMode));
    for (int mode : {0, 1, 2}) {
        QueueFill([mode](QDialog* d) {
            auto* ui = static_cast<ClusterPlotUI*>(d);
            ui->xList->setCurrentRow(0);
            ui->yList->setCurrentRow(1);
            // The modes are mirrored so the X and Y modes differ except at 1. Example: mode 0 sets
            // X to 0 and Y to 2.
            ui->xModes->buttons()[mode]->setChecked(true);
            ui->yModes->buttons()[2 - mode]->setChecked(true);
        });
        ASSERT_TRUE(MainAskPlotAxes(m_window.data(), x, y, xMode, yMode));
        EXPECT_EQ(x, PropListNames(true)[0]);
        EXPECT_EQ(y, PropListNames(true)[1]);
        EXPECT_EQ(xMode, mode);
        EXPECT_EQ(yMode, 2 - mode);
    }
}

// The group plot turned on from the Groups menu on cdk2's groups, laid out
// again by two filter changes while it is on, then turned off: every group
// stands where it stood before the plot, hidden as it was.
TEST_F(MainCommands, TurningTheGroupPlotOffGivesBackTheLayoutItReplaced)
{
    OpenCdk2();
    ASSERT_GT(g_clusterCount, 3);
    // Group 1 is hidden before the plot, so the test can show that the plot gives back hidden
    // states too.
    ClusterClass* hiddenGroup = (*g_clusters)[1];
    hiddenGroup->SetHidden(true, true);
    const auto layout = [] {
        std::vector<std::pair<Vec3f, bool>> out;
        for (int id = 0; id < g_clusterCount; ++id) {
            const ClusterClass* g = (*g_clusters)[size_t(id)];
            // A group still flying is taken at its destination, since its position is mid-flight.
            out.emplace_back(g->animating ? g->animTo : g->position, g->hidden);
        }
        return out;
    };
    const auto before = layout();
    // The groups that stand elsewhere or are hidden otherwise than before.
    const auto changed = [&] {
        const auto now = layout();
        std::string ids;
        // Only indices present in both layouts are compared, and the differing ids are listed with
        // a leading space.
        for (size_t id = 0; id < now.size() && id < before.size(); ++id)
            if (now[id] != before[id]) ids += " " + std::to_string(id);
        return ids;
    };

    const QString energy = "r_mmffld_Potential_Energy-OPLS_2005";
    QueueFill([energy](QDialog* d) {
        auto* ui = static_cast<ClusterPlotUI*>(d);
        const QStringList names = PropListNames(true);
        ui->xList->setCurrentRow(names.indexOf(energy));
        ui->yList->setCurrentRow(names.indexOf("r_mmffld_RMS_Derivative-OPLS_2005"));
    });
    Run("actionCluster_Plot");
    ASSERT_TRUE(g_clusterPlotOn);
    EXPECT_NE(changed(), "");
    // Two filter ranges on the energy lay the plot out again while it stays on.
    for (const auto& range : {std::make_pair(-75.0f, -50.0f), std::make_pair(-90.0f, -65.0f)}) {
        std::vector<FilterRule> rules{FilterRule(1, energy, 0, 0, range.first, range.second)};
        ObjectApplyFilters(rules, "");
        EXPECT_TRUE(g_clusterPlotOn);
    }
    Run("actionCluster_Plot");
    EXPECT_FALSE(g_clusterPlotOn);
    // Turning the plot off puts every group back where it stood and as hidden as before the plot.
    EXPECT_EQ(changed(), "");

    // The axes question cancelled: no plot, and the mark says so.
    ModalScript::QueueCancel();
    Run("actionCluster_Plot");
    EXPECT_FALSE(g_clusterPlotOn);
    EXPECT_FALSE(Action("actionCluster_Plot")->isChecked());
    EXPECT_EQ(changed(), "");
}

TEST_F(MainCommands, PlotWindowsAreListedUntilClosed)
{
    Run("actiongraph");
    ASSERT_EQ(m_window->plotWindows.size(), 1);
    // The plot window has no parent, so it stands on its own as a top-level window.
    QWidget* graph = m_window->plotWindows[0];
    EXPECT_EQ(graph->parent(), nullptr);
    EXPECT_TRUE(graph->isVisible());
    graph->close();
    // The window leaves the list on close, once events have run.
    ProcessEvents();
    EXPECT_TRUE(m_window->plotWindows.isEmpty());
}

TEST_F(MainCommands, ReservedNumbersRunTheirOperations)
{
    OpenCdk2();
    ObjSelect = 2;
    ClusterSelect = 1;
    // Two thresholds are queued, one for each of the two splits below.
    ModalScript::QueueText("55");
    ModalScript::QueueText("60");
    ModalScript::ClearShown();
    // Command 16 writes tmp.mol into the current directory before it looks for the editor's path
    // file, so the file exists even though the editor is missing.
    m_window->RunCommand(16);  // the outside editor, for object 2: none is named here
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"No isis.path file!"});
    EXPECT_TRUE(QFile::exists(QDir::current().filePath("tmp.mol")));
    // The split needs the fingerprints; the background pass may still run.
    if (g_bgThread) g_bgThread->wait();
    ProcessEvents();
    ModalScript::ClearShown();
    // Command 67 and the slot both ask for a threshold. Pending 0 shows that both queued answers
    // were used.
    m_window->RunCommand(67);
    m_window->onactionSubClusterSim_triggered();
    // Both ask the threshold and split the selected group.
    EXPECT_EQ(ModalScript::ShownTexts(), (QStringList{"Threshold %", "Threshold %"}));
    EXPECT_EQ(ModalScript::Pending(), 0);
}

TEST_F(MainCommands, SimilarityGroupingsAskTheThresholdAndAreOneUndoStep)
{
    OpenCdk2();
    // The similarity grouping needs fingerprints, so the background pass must be done first.
    if (g_bgThread) g_bgThread->wait();
    ProcessEvents();
    ASSERT_TRUE(g_fingerprintsReady);
    const struct {
        const char* action;
        bool whole;
    } cases[] = {{"actionGroup_by_Similarity", true}, {"actionSubGroup_by_Similarity", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        ClusterSelect = g_objGroup[0];
        const QString groupName = (*g_clusters)[size_t(ClusterSelect)]->shortName;
        bool recording = false;
        int regroupings = 0;
        TreeProbe tree;
        tree.Open();
        // Each rebuild of the tree records whether undo recording was on at that moment. A rebuild
        // made while recording was off would fail the check below.
        tree.onRebuild = [&] {
            recording = g_undoRecording;
            ++regroupings;
        };
        ModalScript::ClearShown();
        // A threshold of 70 answers the one prompt each command shows.
        ModalScript::QueueText("70");
        Action(c.action)->setEnabled(true);
        Run(c.action);
        ASSERT_EQ(ModalScript::ShownLog().size(), 1);
        EXPECT_EQ(ModalScript::ShownLog()[0].title, "Please enter Threshold");
        EXPECT_GT(regroupings, 0);
        // Both record: each run is one undo step, as its resume makes it.
        EXPECT_TRUE(recording);
        EXPECT_TRUE(g_undoRecording);
        ASSERT_NE(g_undoGroup->activeStack(), nullptr);
        EXPECT_EQ(g_undoGroup->activeStack()->undoText(), "similarity");
        // The whole-set grouping switches the grouping property to " Similarity". The subgroup
        // split adds a group named after the hovered group with "_Similarity" appended.
        if (c.whole)
            EXPECT_EQ(g_groupByProperty, " Similarity");
        else
            EXPECT_GE(GroupNamed(groupName + "_Similarity"), 0);
    }
}

// ---- Bad input

TEST_F(MainCommands, CommandsNeedingAHoveredObjectOrGroupDoNothingWithoutOne)
{
    OpenCdk2();
    // No object, group, supergroup or current object is pointed at.
    ObjSelect = ClusterSelect = SclusterSelect = g_currentObject = -1;
    const QStringList before = UndoTexts();
    const int groups = g_clusterCount;
    const int animStep = g_camera.animStep;
    QApplication::clipboard()->setText("before");
    for (const char* name : {"actionDelete_Molecule", "actionProtect_flag", "actionMolecule_animations",
                             "actionSelect_10_closest_neighbors", "actionAppend_10_closest_neighbors",
                             "actionZoom_on_current_cluster", "actionDelete_Cluster", "actionHide_Cluster",
                             "actionMove_Molecule", "actionRename", "actionCopy_Image", "actionPaste_Object"}) {
        SCOPED_TRACE(name);
        // Every action is enabled first, so a refusal must come from the command itself.
        Action(name)->setEnabled(true);
        Run(name);
        EXPECT_EQ(UndoTexts(), before);
        EXPECT_EQ(std::count(g_objSelected, g_objSelected + g_objCount, 1), 0);
        // No flight started: the camera's animation step is unchanged.
        EXPECT_EQ(g_camera.animStep, animStep);  // no flight
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
    }
    EXPECT_EQ(g_objCount, 47);
    EXPECT_EQ(g_clusterCount, groups);
    EXPECT_EQ(g_nbDeleted, 0);
    EXPECT_TRUE(JournalSinceMark().isEmpty());
    // Only the refused paste says why.
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Point at a group to paste the molecule into it."});
    // No particle emitter was created by any of these commands.
    EXPECT_TRUE(g_particleEmitters.empty());
}

// ---- the command lists as tables

TEST_F(MainCommands, ForwardingCommandsCallTheirOperation)
{
    struct Case {
        const char* action;
        // The prefix before the colon picks the check: dialog, popup, tree dock, open window or
        // loaded keys.
        const char* call;  // what shows that the operation ran
    };
    const Case cases[] = {
            {"actionLoadKeyProfile", "keys:"},  // no scene: only the keys load
            {"actionSaveKeyProfile", "popup:Keyboard Shortcuts saved"},
            {"actionImport_from_file", "dialog:Dialog"},
            {"actionProperty_Selector", "dialog:Select informations to use"},
            {"actionTree_view", "tree:"},
            {"actionBackground_color", "dialog:Color Chooser"},
            {"actionGraph", "dialog:ClusterPlotUI"},
            {"actionFilter_on_properties", "window:Filters"},
    };
    // No group is hovered while the forwarding commands run.
    ClusterSelect = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ModalScript::ClearShown();
        const QString call = c.call;
        // A stored shortcut for Open is set under Open's text, so loading the profile must give
        // Open Ctrl+Alt+F2.
        if (call.startsWith("keys:")) QSettings().setValue("shortcuts/" + Action("actionOpen")->text(), "Ctrl+Alt+F2");
        Action(c.action)->setEnabled(true);
        Run(c.action);
        if (call.startsWith("dialog:")) {  // a modal dialog, shown (scripted) with its title
            ASSERT_FALSE(ModalScript::ShownLog().isEmpty());
            EXPECT_EQ(ModalScript::ShownLog()[0].title, call.mid(7));
            continue;
        }
        if (call.startsWith("popup:")) {
            EXPECT_TRUE(ModalScript::ShownTexts().contains(call.mid(6)));
            continue;
        }
        if (call.startsWith("tree:")) {  // the dock, built
            EXPECT_EQ(g_dOptions.treeShown, 1);
            EXPECT_NE(g_groupTreeDock, nullptr);
            GroupTreeClose();
            continue;
        }
        if (call.startsWith("window:")) {  // a window left open beside the main window
            bool open = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                open = open || (w->isVisible() && w->windowTitle() == call.mid(7));
            EXPECT_TRUE(open);
            continue;
        }
        ASSERT_TRUE(call.startsWith("keys:")) << c.call;  // the stored keys, loaded
        EXPECT_EQ(Action("actionOpen")->shortcut(), QKeySequence("Ctrl+Alt+F2"));
    }
    // The window's own operations.
    Run("actionSelection_2");
    // Selection_2 sets the current selection set to 1, and All Selections sets it to -1.
    EXPECT_EQ(g_curSelSet, 1);
    Run("actionAll_Selections");
    EXPECT_EQ(g_curSelSet, -1);
    // The mark starts on, so the trigger turns it off and the full-screen option becomes 0.
    ASSERT_TRUE(Action("actionFull_screen_mode")->isChecked());
    g_opt.fullScreen = 1;
    Run("actionFull_screen_mode");  // the mark was on
    EXPECT_EQ(g_opt.fullScreen, 0);
    Run("actionHelp");
    ASSERT_EQ(m_window->findChildren<HelpDialog*>().size(), 1);
    EXPECT_TRUE(m_window->findChild<HelpDialog*>()->isVisible());
    // Dialogs left open, the filter editor among them, are closed so they do not stay into later
    // tests.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QDialog") && w->isVisible()) w->close();  // the filter editor
    ProcessEvents();

    // Reset Preferences asks first; Cancel leaves everything.
    ModalScript::ClearShown();
    // Cancel answers the question, and the preferences stay as they were.
    ModalScript::QueueButton(QMessageBox::Cancel);
    Run("actionReset_Preferences");
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownTexts()[0].contains("Reset preferences to default values?"), true)
            << ModalScript::ShownTexts()[0].toStdString();
}

TEST_F(MainCommands, GroupNavigationCommandsMoveBetweenGroups)
{
    OpenCdk2();
    ASSERT_GE(g_clusterCount, 3);
    ClusterClass* a = (*g_clusters)[0];
    ClusterClass* b = (*g_clusters)[1];
    // b straight above a, far from the rest.
    a->Place(Vec3f(5000, 5000, 0), false, false);
    b->Place(Vec3f(5000 + a->contentBox.CentreX() - b->contentBox.CentreX(), 5200, 0), false, false);
    const bool indexOrder = g_opt.indexOrder;
    // Spatial order, not index order, decides where "above" and "below" lead.
    g_opt.indexOrder = false;
    g_curObjGroup = 0;
    const struct {
        const char* action;
        int to;
    } steps[] = {{"actionNext_cluster", 1}, {"actionPrevious_cluster", 0}, {"actionCluster_above", 1},
                 {"actionCluster_below", 0}};
    for (const auto& s : steps) {
        Action(s.action)->setEnabled(true);
        Run(s.action);
        EXPECT_EQ(g_curObjGroup, s.to) << s.action;
    }
    g_opt.indexOrder = indexOrder;

    // The selected objects of other groups, forwards and back.
    const int first = std::min(a->ObjectInSlot(0), b->ObjectInSlot(0));
    const int second = std::max(a->ObjectInSlot(0), b->ObjectInSlot(0));
    ObjectSelect(first);
    ObjectSelect(second);
    g_currentObject = first;
    for (const char* action : {"actionNext_selected_group", "actionPrevious_selected_group"})
        Action(action)->setEnabled(true);
    Run("actionNext_selected_group");
    EXPECT_EQ(ObjSelect, second);
    Run("actionPrevious_selected_group");
    EXPECT_EQ(ObjSelect, first);
}

TEST_F(MainCommands, CheckableCommandsSetTheirOptionFromTheCheckMark)
{
    struct Case {
        const char* action;
        bool* option;
        // Animations is the only inverted one: its mark on means noAnim is false.
        bool inverted;  // the option is the opposite of the mark
        QToolBar* toolBar;
    };
    SirelMain* w = m_window.data();
    const Case cases[] = {
            {"actionSearch_All_Clusters", &g_opt.searchAllGroups, false, nullptr},
            {"actionIndex_or_spatial_order", &g_opt.indexOrder, false, nullptr},
            {"actionDisplay_Molecule_Properties", &g_dOptions.showObjectProperties, false, nullptr},
            {"actionObject_view_time", &g_dOptions.objectViewTime, false, nullptr},
            {"actionFast_Mode", &g_opt.fastMode, false, nullptr},
            {"actionAnimations", &g_dOptions.noAnim, true, nullptr},
            {"actionMain_Toolbar", &g_opt.mainToolbar, false, w->Form().mainToolBar},
            {"actionAdvanced_Toolbar", &g_opt.advancedToolbar, false, w->Form().AdvancedToolBar},
            {"actionDropdowns_Toolbar", &g_opt.dropdownsToolbar, false, w->dropdownsToolBar},
            {"actionPlugin_Toolbar", &g_opt.pluginToolbar, false, w->pluginToolBar},
            {"actionTag_Toolbar", &g_opt.tagToolbar, false, w->tagToolBar},
    };
    w->show();
    for (const Case& c : cases)
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.action) + (on ? " on" : " off"));
            // The mark is set to the opposite and the trigger toggles it to on, so each action is
            // tested being switched on and then off.
            Action(c.action)->setChecked(!on);
            Run(c.action);
            ASSERT_EQ(Action(c.action)->isChecked(), on);
            EXPECT_EQ(*c.option, c.inverted ? !on : on);
            // Toolbar options also show or hide their toolbar, which needs the window shown.
            if (c.toolBar) EXPECT_EQ(c.toolBar->isVisible(), on);
        }

    // Search shows its toolbar with the option's boxes.
    g_opt.searchSelect = true;
    g_opt.searchAppend = false;
    // Search sets the boxes from the options, overriding the Append box checked by hand.
    w->checkAppend->setChecked(true);
    Run("actionSearch");
    EXPECT_TRUE(w->searchToolBar->isVisible());
    EXPECT_EQ(w->toolBarArea(w->searchToolBar), Qt::TopToolBarArea);
    EXPECT_TRUE(w->checkSelect->isChecked());
    EXPECT_FALSE(w->checkAppend->isChecked());
}

// ---- end to end

TEST_F(MainCommands, EditsMadeFromTheMenusComeBackWhenTheSessionResumes)
{
    OpenCdk2();
    g_dOptions.noAnim = true;
    g_setReady = 1;
    // "Picked" is the name the new group's prompt receives. The pointer is in the view at (-80,
    // -80), with no group hovered.
    ModalScript::QueueText("Picked");
    g_mouseInView = true;
    g_mouseWorld = Vec3f(-80, -80, 0);
    ClusterSelect = SclusterSelect = -1;
    Run("actionNew_Cluster");
    g_mouseInView = false;
    const int picked = GroupNamed("Picked");
    ASSERT_GE(picked, 0);
    ClusterSelect = picked;
    // Picked becomes the destination, so Move Object sends hovered object 0 there.
    Run("actionSet_as_Destination_Cluster");
    ClusterSelect = -1;
    ObjSelect = 0;
    Run("actionMove_Molecule");
    ASSERT_EQ(g_objGroup[0], picked);
    Display("id");
    ObjSelect = 1;
    ModalScript::QueueText("edited");
    Run("actionRename");
    ASSERT_EQ(ObjectGetAttrib(1, "id"), "edited");
    // Discard closes the set, with its edits left in the journal.
    QueueBoxButton([](QMessageBox* box) { return box->button(QMessageBox::Discard); });
    Run("actionClose");
    ASSERT_EQ(g_objCount, 0);

    // Counts the initial grouping prompts. A fresh opening shows one, and a resumed one none.
    auto groupingPrompts = [] {
        int n = 0;
        for (const ModalScript::Shown& s : ModalScript::ShownLog())
            n += s.kind == Kind::Dialog && s.title == "Select initial grouping property";
        return n;
    };
    // The opening's file dialog is answered with the set's file, and the resume prompt with the
    // given button. Pending 0 means both answers were used.
    auto openAnswering = [&](QMessageBox::StandardButton resume) {
        ModalScript::ClearShown();
        QueueFill([&](QDialog* d) { static_cast<QFileDialog*>(d)->selectFile(m_file); });
        ModalScript::QueueButton(resume);
        Run("actionOpen");
        ASSERT_EQ(g_objCount, 47);
        EXPECT_EQ(ModalScript::Pending(), 0);
    };
    // Yes resumes: the Picked group, object 0's move and object 1's new id all come back without
    // the grouping prompt.
    openAnswering(QMessageBox::Yes);
    EXPECT_TRUE(ModalScript::ShownTexts().join("|").contains("A previous session has been found"));
    const int again = GroupNamed("Picked");
    ASSERT_GE(again, 0);
    EXPECT_EQ(g_objGroup[0], again);
    EXPECT_EQ(ObjectGetAttrib(1, "id"), "edited");
    EXPECT_EQ(groupingPrompts(), 0);

    // Discard is queued only if the resumed set counts as modified, so Close has an answer to its
    // question whenever it asks one.
    if (g_setModified) QueueBoxButton([](QMessageBox* box) { return box->button(QMessageBox::Discard); });
    Run("actionClose");
    // No starts afresh: the grouping prompt is shown, no Picked group exists and object 1 has its
    // id from the file.
    openAnswering(QMessageBox::No);
    EXPECT_EQ(groupingPrompts(), 1);
    EXPECT_EQ(GroupNamed("Picked"), -1);
    EXPECT_EQ(ObjectGetAttrib(1, "id"), "ZINC03814459");
}

TEST_F(MainCommands, CloseStopsTheFingerprintPassBeforeTheSetGoes)
{
    ASSERT_NE(g_bgThread, nullptr);
    // The pass is held at its first object until it is told to stop.
    fptest::ScopedGate gate(g_bgThread);
    gate.Arm(0);
    OpenCdk2();
    ASSERT_TRUE(gate.Reached());
    Run("actionClose");
    // Close stops the pass before the set is freed, leaving no fingerprints marked ready and no
    // records.
    EXPECT_FALSE(g_bgThread->isRunning());
    EXPECT_FALSE(g_fingerprintsReady);
    EXPECT_EQ(g_objCount, 0);
}

TEST_F(MainCommands, OpenAsksAgainUntilSomethingIsReadOrTheDialogIsCancelled)
{
    const QString bad = m_dir.filePath("bad.sdf");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One line that no reader takes for a molecule, so the opening reads nothing.
        f.write("not a molecule\n");
    }
    // Only the first file dialog gets an answer. The second one is cancelled, which ends the loop
    // of asking.
    QueueFill([&](QDialog* d) { static_cast<QFileDialog*>(d)->selectFile(bad); });
    Run("actionOpen");  // the second dialog gets no answer: cancelled
    int dialogs = 0;
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        if (s.kind == Kind::Dialog && s.title == "Open Molecule Files") ++dialogs;
    EXPECT_EQ(dialogs, 2);
    EXPECT_LE(g_objCount, 0);
    EXPECT_EQ(g_setReady, 0);
    // isVisibleTo is used because the window itself is never shown.
    EXPECT_TRUE(m_window->Form().Startlabel->isVisibleTo(m_window.data()));
}

TEST_F(MainCommands, BackgroundColoursComeFromTheAcceptedDialog)
{
    // No background texture exists, so accepting the dialog frees none and needs no GL context.
    ASSERT_LT(g_backgroundTexture, 0);  // no texture to free: no GL needed
    g_colorMode = true;
    g_dOptions.backgroundImageColor = "sky.png";
    const float before = g_dOptions.backColor[0];
    // A cancelled dialog keeps the colour and the picture name.
    ModalScript::QueueCancel();
    Run("actionBackground_color");
    EXPECT_EQ(g_dOptions.backColor[0], before);
    EXPECT_EQ(g_dOptions.backgroundImageColor, "sky.png");

    QueueFill([](QDialog* d) {
        auto* dialog = static_cast<BackgroundDialog*>(d);
        // The dialog opens with the current picture name.
        EXPECT_EQ(dialog->imageFile, "sky.png");
        d->findChild<QSint::ColorButton*>("bgcolorbutton")->setColor(QColor::fromRgbF(1, 0, 0, 1));
        d->findChild<QSint::ColorButton*>("FGColorButton")->setColor(QColor::fromRgbF(0, 0, 1, 0.5));
        // Unchecking the box turns the picture off, so its name is cleared on acceptance.
        d->findChild<QCheckBox*>("checkBox")->setChecked(false);
    });
    Run("actionBackground_color");
    const float back[4] = {1, 0, 0, 1}, fore[4] = {0, 0, 1, 0.5f};
    // The accepted colours go into the display options and also into g_backgroundColor, which the
    // fixture restores afterwards.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(g_dOptions.backColor[i], back[i]) << i;
        EXPECT_NEAR(g_dOptions.foreColor[i], fore[i], 1e-4) << i;  // QColor keeps 16 bits
        EXPECT_FLOAT_EQ(g_backgroundColor[i], back[i]) << i;
    }
    EXPECT_TRUE(g_dOptions.backgroundImageColor.isEmpty());  // the picture is off
}
