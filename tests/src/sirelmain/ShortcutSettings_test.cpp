// The stored keyboard shortcuts (settings group "shortcuts") and the
// key-binding editor, on a real main window's commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "src/sirelmain/WindowFixture.h"

namespace {

class Shortcuts : public windowtest::Test {
protected:
    void SetUp() override
    {
        windowtest::Test::SetUp();
        // The store is cleared after the base setup, so LoadShortcuts sees no "shortcuts" group
        // unless a test writes one first.
        settingstest::ClearStore();
        ModalScript::Enable();
    }
    void TearDown() override
    {
        // Scripting is switched off before the base teardown, the reverse of the order used in
        // SetUp.
        ModalScript::Disable();
        windowtest::Test::TearDown();
    }
    // Returns the window's own list by reference, so a test that pushes an extra command onto it
    // must remove that command again before it ends.
    QList<QAction*>& Commands() { return window->shortcutActions; }
    // Matches the exact text and returns the first hit, so a later command with the same text is
    // never found this way; nullptr when no command has that text.
    QAction* ByText(const QString& text)
    {
        for (QAction* a : Commands())
            if (a->text() == text) return a;
        return nullptr;
    }
};

// An editor over a few commands of its own.
class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        settingstest::ClearStore();
        ModalScript::Enable();
        // Six actions owned by m_host, in the order the tests index by row: 0 Open Ctrl+O, 1 Save
        // Ctrl+S, 2 Zoom out R, 3 Zoom in T, 4 Zoom on current group E, 5 Quit with no keys.
        for (const auto& c : {std::pair<const char*, const char*>{"Open", "Ctrl+O"}, {"Save", "Ctrl+S"},
                              {"Zoom out", "R"}, {"Zoom in", "T"}, {"Zoom on current group", "E"},
                              {"Quit", ""}}) {
            auto* a = new QAction(c.first, &m_host);
            a->setShortcut(QKeySequence(c.second));
            m_actions << a;
        }
        // The dialog is built after the actions, so row i of its list is action i.
        m_dialog.reset(new ShortcutSettings(m_actions, nullptr));
        list = m_dialog->findChild<QTreeWidget*>("commandList");
        edit = m_dialog->findChild<QLineEdit*>("shortcutEdit");
        ASSERT_TRUE(list && edit);
    }
    void TearDown() override
    {
        // The dialog goes first, while scripting is still on, then the store is emptied for the
        // next test.
        m_dialog.reset();
        ModalScript::Disable();
        settingstest::ClearStore();
    }
    void Select(int row) { list->setCurrentItem(list->topLevelItem(row)); }
    // Sends press and release straight to the field, skipping focus and shortcut dispatch, so the
    // field's own key handling is what gets exercised; text stays empty for keys that give no
    // character.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(edit, &release);
    }
    QString Column0(int row) const { return list->topLevelItem(row)->text(0); }
    // PortableText gives strings such as "Ctrl+O" that read the same on every platform, listed in
    // creation order to match the six-element lists below.
    QStringList Shortcuts() const
    {
        QStringList out;
        for (QAction* a : m_actions) out << a->shortcut().toString(QKeySequence::PortableText);
        return out;
    }
    void Accept() { m_dialog->accept(); }
    ShortcutSettings& Dialog() { return *m_dialog; }

    // Declared first, so it is destroyed last; the actions it owns outlive the dialog that lists
    // them.
    QWidget m_host;
    QList<QAction*> m_actions;
    QScopedPointer<ShortcutSettings> m_dialog;
    QTreeWidget* list = nullptr;
    QLineEdit* edit = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- the store

TEST_F(Shortcuts, LoadingTakesTheStoredGroupWholeOrNothing)
{
    QAction* open = ByText("Open");
    QAction* save = ByText("Save");
    ASSERT_TRUE(open && save);
    const QKeySequence openKeys = open->shortcut();
    // Open must start with keys, so that finding it empty later proves that loading cleared it.
    ASSERT_FALSE(openKeys.isEmpty());

    // No group: every shortcut stays.
    QList<QKeySequence> before;
    for (QAction* a : Commands()) before << a->shortcut();
    // With no group in the store, loading changes nothing, which the loop below checks command by
    // command.
    window->LoadShortcuts();
    for (int i = 0; i < Commands().size(); ++i) EXPECT_EQ(Commands()[i]->shortcut(), before[i]);

    // A group lacking a command empties it; a value that is no key sequence
    // gives the empty sequence.
    {
        // Kept in its own scope so this settings object is gone before LoadShortcuts reads the
        // store.
        QSettings s;
        s.setValue("shortcuts/Save", "Ctrl+Alt+S");
        // A QRect is not a key sequence; it is expected to load as the empty sequence.
        s.setValue("shortcuts/Tree view", QRect(1, 2, 3, 4));
    }
    // Given keys beforehand, so the empty result below can only come from the load.
    ByText("Tree view")->setShortcut(QKeySequence("Ctrl+T"));
    window->LoadShortcuts();
    EXPECT_TRUE(open->shortcut().isEmpty());
    EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+Alt+S"));
    EXPECT_TRUE(ByText("Tree view")->shortcut().isEmpty());
}

TEST_F(Shortcuts, SaveThenLoadRoundTripsEveryCommand)
{
    for (const char* text : {"Show/Hide contextual help", "Un/Maximize view", "Fix/unfix"})
        ASSERT_NE(ByText(text), nullptr) << text;
    // Distinct keys for every command, four-key sequences among them.
    QList<QKeySequence> given;
    // Example: i=0 gives Ctrl+K, A, 0, Alt+F1; i=1 gives Ctrl+Alt+F2, A; i=3 gives Ctrl+K, D, 3,
    // Alt+F1. For multiples of three, i%26 and i/26 together fix i, and four-key sequences never
    // equal two-key ones, so all are distinct.
    for (int i = 0; i < Commands().size(); ++i) {
        const QKeySequence k = i % 3 == 0 ? QKeySequence(Qt::CTRL + Qt::Key_K, Qt::Key_A + i % 26, Qt::Key_0 + i % 10,
                                                         Qt::ALT + Qt::Key_F1 + i / 26)
                                          : QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_F1 + i % 30, Qt::Key_A + i / 30);
        Commands()[i]->setShortcut(k);
        given << k;
    }
    // Texts shared by two commands keep one value: leave them out here.
    ModalScript::ClearShown();
    // Saving shows exactly one popup, a one-second info message, which the next lines check.
    window->SaveShortcuts();
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::InfoPopup);
    EXPECT_EQ(ModalScript::ShownLog()[0].text, "Keyboard Shortcuts saved");
    EXPECT_EQ(ModalScript::ShownLog()[0].seconds, 1);
    for (QAction* a : Commands()) a->setShortcut(QKeySequence());
    // The keys are cleared and the cached store is dropped, so the values must come back through
    // the store itself.
    settingstest::ForgetCachedStore();
    window->LoadShortcuts();
    // Maps each text to its last index; the expected keys for a command are those given to the
    // last command sharing its text.
    QMap<QString, int> lastWithText;
    for (int i = 0; i < Commands().size(); ++i) lastWithText[Commands()[i]->text()] = i;
    for (int i = 0; i < Commands().size(); ++i) {
        SCOPED_TRACE(Commands()[i]->text().toStdString());
        EXPECT_EQ(Commands()[i]->shortcut(), given[lastWithText[Commands()[i]->text()]]);
    }
}

TEST_F(Shortcuts, TwoCommandsWithOneTextCarryTheOneSavedLast)
{
    QAction* open = ByText("Open");
    // The twin is appended after Open, so it is saved later and its Ctrl+2 overwrites Open's
    // entry; loading then gives both commands Ctrl+2.
    auto* twin = new QAction("Open", window.data());
    Commands().push_back(twin);
    open->setShortcut(QKeySequence("Ctrl+1"));
    twin->setShortcut(QKeySequence("Ctrl+2"));
    window->SaveShortcuts();
    window->LoadShortcuts();
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+2"));
    EXPECT_EQ(twin->shortcut(), QKeySequence("Ctrl+2"));
    // The twin is taken out of the window's list so later tests see the usual commands.
    Commands().removeAll(twin);
}

TEST_F(Shortcuts, AcceptedEditorRewritesTooltipsSavesAndKeepsItsForm)
{
    QAction* open = ByText("Open");
    ModalScript::Answer a;
    // Runs with the editor shown. It checks the dialog's initial form, with buttons and the key
    // group disabled before any row is chosen, then clears Open and types Ctrl+Alt+F12.
    a.fill = [&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "ShortcutSettingsui");
        EXPECT_EQ(d->windowTitle(), "Dialog");
        auto* list = d->findChild<QTreeWidget*>("commandList");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->headerItem()->text(0), "Shortcut");
        EXPECT_EQ(list->headerItem()->text(1), "Label");
        EXPECT_EQ(list->topLevelItemCount(), Commands().size());
        EXPECT_FALSE(d->findChild<QPushButton*>("defaultButton")->isEnabled());
        EXPECT_FALSE(d->findChild<QToolButton*>("resetButton")->isEnabled());
        EXPECT_FALSE(d->findChild<QGroupBox*>("seqGrp")->isEnabled()) << "no row yet";
        // Rows follow the order of Commands(), so Open's index is its row.
        const int row = Commands().indexOf(open);
        list->setCurrentItem(list->topLevelItem(row));
        d->findChild<QToolButton*>("removeButton")->click();
        auto* edit = d->findChild<QLineEdit*>("shortcutEdit");
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier, "");
        QCoreApplication::sendEvent(edit, &press);
    };
    ModalScript::Queue(a);
    // The tests below expect the command run here to open the editor scripted above.
    window->RunCommand(17);
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+Alt+F12"));
    // The tooltip is rebuilt as the label text followed by the keys in parentheses.
    EXPECT_EQ(open->toolTip(), "Open File (Ctrl+Alt+F12)");
    EXPECT_EQ(QSettings().value("shortcuts/Open").value<QKeySequence>(), QKeySequence("Ctrl+Alt+F12"));
    EXPECT_TRUE(ModalScript::ShownTexts().contains("Keyboard Shortcuts saved"));
}

// ---------------------------------------------------------------- the editor

TEST_F(Editor, KeysTypedInTheFieldMakeTheSequence)
{
    // Each case lists key events (key, modifiers, text) sent in order, then the text expected in
    // both the field and column 0.
    struct Case {
        const char* name;
        std::vector<std::tuple<int, Qt::KeyboardModifiers, QString>> keys;
        const char* shown;
    };
    const Case cases[] = {
        {"Shift+1 giving !", {{Qt::Key_Exclam, Qt::ShiftModifier, "!"}}, "!"},
        {"Shift+A", {{Qt::Key_A, Qt::ShiftModifier, "A"}}, "Shift+A"},
        {"Shift+Space", {{Qt::Key_Space, Qt::ShiftModifier, " "}}, "Shift+Space"},
        {"Shift+F5 has no text", {{Qt::Key_F5, Qt::ShiftModifier, ""}}, "Shift+F5"},
        {"Ctrl+K then Ctrl+S",
         {{Qt::Key_Control, Qt::ControlModifier, ""}, {Qt::Key_K, Qt::ControlModifier, "\x0b"},
          {Qt::Key_S, Qt::ControlModifier, "\x13"}},
         "Ctrl+K, Ctrl+S"},
        {"modifiers alone add nothing",
         {{Qt::Key_Shift, Qt::ShiftModifier, ""}, {Qt::Key_Alt, Qt::AltModifier, ""},
          {Qt::Key_Meta, Qt::MetaModifier, ""}, {Qt::Key_Control, Qt::ControlModifier, ""}},
         ""},
        {"a fifth key is ignored",
         {{Qt::Key_A, {}, "a"}, {Qt::Key_B, {}, "b"}, {Qt::Key_C, {}, "c"}, {Qt::Key_D, {}, "d"}, {Qt::Key_E, {}, "e"}},
         "A, B, C, D"},
        {"Alt and Meta stay", {{Qt::Key_X, Qt::AltModifier | Qt::MetaModifier, "x"}}, "Meta+Alt+X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 5 starts with no keys, and the remove click at the end of each case empties it
        // again, so every case starts from nothing.
        Select(5);  // "Quit", no keys
        for (const auto& k : c.keys) Key(std::get<0>(k), std::get<1>(k), std::get<2>(k));
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(Column0(5), c.shown);
        Dialog().findChild<QToolButton*>("removeButton")->click();
        EXPECT_EQ(Column0(5), "");
    }
}

TEST_F(Editor, TypingIntoTheFieldFiresNoCommand)
{
    // F7 is bound to a probe on the dialog; the first click goes to the filter field to show that
    // the key does trigger commands there.
    QAction probe("probe", nullptr);
    probe.setShortcut(QKeySequence(Qt::Key_F7));
    int fired = 0;
    QObject::connect(&probe, &QAction::triggered, [&] { ++fired; });
    Dialog().addAction(&probe);
    Dialog().show();
    QApplication::setActiveWindow(&Dialog());
    Select(5);
    edit->setFocus();
    QTest::keyClick(Dialog().findChild<QLineEdit*>("filterEdit"), Qt::Key_F7);
    ASSERT_EQ(fired, 1) << "the key does reach commands elsewhere";
    QTest::keyClick(edit, Qt::Key_F7);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(edit->text(), "F7");
    // The consumed events never reach the line edit.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F7, Qt::NoModifier);
    override.ignore();
    // An ignored ShortcutOverride comes back accepted: the field claims the key, which is why the
    // probe stays at one firing.
    QCoreApplication::sendEvent(edit, &override);
    EXPECT_TRUE(override.isAccepted());
    Dialog().hide();
}

TEST_F(Editor, AKeyAnotherCommandCarriesAsksBeforeItMoves)
{
    // Yes: the key moves, the other row is emptied.
    Select(5);
    ModalScript::QueueButton(QMessageBox::Yes);
    // Ctrl+O belongs to Open in row 0; answering Yes moves it to Quit and empties Open.
    Key(Qt::Key_O, Qt::ControlModifier, "\x0f");
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].title, "Key already defined");
    EXPECT_EQ(ModalScript::ShownLog()[0].text, "This shortcut is already linked to \"Open\"\n Overwrite it?");
    EXPECT_EQ(Column0(5), "Ctrl+O");
    EXPECT_EQ(Column0(0), "");

    // No: the command keeps its keys while the field shows the typed ones.
    Select(1);  // Save, Ctrl+S
    Dialog().findChild<QToolButton*>("removeButton")->click();
    EXPECT_EQ(Column0(1), "");
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::No);
    // R belongs to Zoom out in row 2; after No, Save's row stays empty even though the field shows
    // R.
    Key(Qt::Key_R);
    EXPECT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(edit->text(), "R");
    EXPECT_EQ(Column0(1), "");
    EXPECT_EQ(Column0(2), "R");

    // A row whose field is empty when selected: its first key is checked too.
    ModalScript::ClearShown();
    Select(0);  // Open, emptied above
    EXPECT_EQ(edit->text(), "");
    ModalScript::QueueButton(QMessageBox::No);
    // T belongs to Zoom in in row 3, and a first key typed into an empty field is still checked
    // against the other rows.
    Key(Qt::Key_T);
    EXPECT_EQ(ModalScript::ShownTexts(),
              QStringList{"This shortcut is already linked to \"Zoom in\"\n Overwrite it?"});
    EXPECT_EQ(Column0(0), "");
    EXPECT_EQ(Column0(3), "T");

    // OK applies every row.
    Accept();
    // Open lost its keys to Quit, Save was removed, and rows 2 to 4 kept theirs.
    EXPECT_EQ(Shortcuts(), (QStringList{"", "", "R", "T", "E", "Ctrl+O"}));
}

TEST_F(Editor, CancelChangesNoCommandAfterEditsImportsAndRemovals)
{
    const QStringList before = Shortcuts();
    Select(0);
    Dialog().findChild<QToolButton*>("removeButton")->click();
    // F2 goes to Open's empty row and is exported along with every other row.
    Key(Qt::Key_F2);
    Dialog().findChild<QPushButton*>("exportButton")->click();
    Select(3);
    Dialog().findChild<QToolButton*>("removeButton")->click();
    // Save's entry is dropped between export and import, so the import empties Save's row.
    QSettings().remove("shortcuts/Save");
    Dialog().findChild<QPushButton*>("importButton")->click();
    EXPECT_EQ(Column0(1), "") << "a command missing from the store loses its keys";
    EXPECT_EQ(Column0(0), "F2");
    // Row 3 was cleared after the export; importing brings back its exported T.
    EXPECT_EQ(Column0(3), "T") << "import takes the exported keys back";
    Dialog().reject();
    // Reject applies nothing, even though the store has been rewritten.
    EXPECT_EQ(Shortcuts(), before);
}

TEST_F(Editor, ExportThenImportGoesThroughTheStore)
{
    Select(5);
    Key(Qt::Key_Q, Qt::ControlModifier, "\x11");
    Dialog().findChild<QPushButton*>("exportButton")->click();
    {
        QSettings s;
        s.beginGroup("shortcuts");
        EXPECT_EQ(s.value("Quit").value<QKeySequence>(), QKeySequence("Ctrl+Q"));
        EXPECT_EQ(s.value("Open").value<QKeySequence>(), QKeySequence("Ctrl+O"));
        // An entry that is no key sequence imports as empty; "F3" is stored as a plain string and
        // still imports as F3.
        s.setValue("Open", QRect());
        s.setValue("Save", "F3");
    }
    Select(0);
    EXPECT_EQ(edit->text(), "Ctrl+O");
    Dialog().findChild<QPushButton*>("importButton")->click();
    EXPECT_EQ(edit->text(), "") << "the field shows the imported keys";
    EXPECT_EQ(Column0(0), "");
    EXPECT_EQ(Column0(1), "F3");
    // The first key typed after the import is checked.
    ModalScript::QueueButton(QMessageBox::No);
    // E belongs to Zoom on current group; declining leaves Open empty, as the final list shows.
    Key(Qt::Key_E);
    EXPECT_EQ(ModalScript::ShownLog().size(), 1);
    Accept();
    EXPECT_EQ(Shortcuts(), (QStringList{"", "F3", "R", "T", "E", "Ctrl+Q"}));
}

TEST_F(Editor, TheFilterKeepsRowsWhoseTextHoldsIt)
{
    QLineEdit* filter = Dialog().findChild<QLineEdit*>("filterEdit");
    auto visible = [&] {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (!list->topLevelItem(i)->isHidden()) out << list->topLevelItem(i)->text(1);
        return out;
    };
    // "zoom" matches labels whatever the case, and "CTRL+" matches Open and Save through their
    // shortcut column, so the filter covers both columns without regard to case.
    filter->setText("zoom");
    EXPECT_EQ(visible(), (QStringList{"Zoom out", "Zoom in", "Zoom on current group"}));
    filter->setText("CTRL+");
    EXPECT_EQ(visible(), (QStringList{"Open", "Save"}));
    filter->setText("");
    EXPECT_EQ(visible().size(), 6);
}

TEST_F(Shortcuts, TheFilterOnTheWindowsCommands)
{
    // Built on the window's real commands; the rows shown are sorted because their order follows
    // that list.
    ShortcutSettings dialog(Commands(), window.data());
    auto* list = dialog.findChild<QTreeWidget*>("commandList");
    dialog.findChild<QLineEdit*>("filterEdit")->setText("zoom");
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (!list->topLevelItem(i)->isHidden()) shown << list->topLevelItem(i)->text(1);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Zoom in", "Zoom on current group", "Zoom out"}));
}
