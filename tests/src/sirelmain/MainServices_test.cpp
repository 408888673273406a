// The main window's services: the preferences reset, the options shown in
// its controls, the spreadsheet dock, a plot window's values, the prompts,
// the diagnostic print and the group combos' name lookup.
#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include "ClusterPropSelector/ClusterPropSelector.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "Coloring/ColoredDispOptions.h"
#include "GraphWidget/GraphWidget.h"
#include "GraphWidget/PlotOptionWidget.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "molspecific/PgMenu.h"
#include "molspecific/PgOptions.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "src/Object/ObjectGroupFixture.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"

using MainServices = windowtest::Test;

namespace {

// Writes v into all four components, so a colour array can be told apart by its first component
// alone.
void SetColor(float c[4], float v)
{
    for (int i = 0; i < 4; ++i) c[i] = v;
}

// The axis question answered with the two properties (empty: none chosen),
// whether it asks for one text "x,y" or shows its two lists.
ModalScript::Answer AxesAnswer(const QString& x, const QString& y)
{
    // The text form is used when the question asks for one string; fill selects items in the
    // dialog's two lists. Example: AxesAnswer("X", "") selects X in xList and clears yList.
    ModalScript::Answer answer;
    answer.text = x + "," + y;
    answer.fill = [x, y](QDialog* dialog) {
        // The cast assumes the shown dialog is the axes dialog, so this answer may only be queued
        // for that question.
        auto* axes = static_cast<ClusterPlotUI*>(dialog);
        QListWidget* lists[2] = {axes->xList, axes->yList};
        for (int k = 0; k < 2; ++k) {
            // k picks both the list and the name: 0 is xList with x, 1 is yList with y.
            const QList<QListWidgetItem*> items = lists[k]->findItems(k ? y : x, Qt::MatchExactly);
            if (items.isEmpty())
                lists[k]->setCurrentRow(-1);  // nothing chosen
            else
                lists[k]->setCurrentItem(items.first());
        }
    };
    return answer;
}

// Keeps only the dialogs of one kind, in the order shown, so questions and info popups can be
// checked separately.
QStringList ShownTexts(ModalScript::Kind kind)
{
    QStringList out;
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        if (s.kind == kind) out << s.text;
    return out;
}

}  // namespace

TEST_F(MainServices, ResetPreferencesCancelledChangesNothing)
{
    // A non-default icon size and a stored shortcut, both of which the cancel must leave in place.
    g_opt.iconSize = 24;
    QSettings().setValue("shortcuts/Open", "Ctrl+P");
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::Cancel);
    window->ResetPrefs();
    // Only the first question appears, because cancelling it ends the reset before the shortcut
    // question.
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Reset preferences to default values?"});
    EXPECT_EQ(g_opt.iconSize, 24);
    EXPECT_TRUE(QSettings().contains("shortcuts/Open"));
}

TEST_F(MainServices, ResetPreferencesGivesStartValuesAndKeepsSessionStateAndLooks)
{
    QSettings().setValue("shortcuts/Open", "Ctrl+P");
    QAction* open = Action("actionOpen");
    // The live shortcut differs from the stored one, so the check below shows that the reset
    // removes the stored setting but leaves the running action alone.
    open->setShortcut(QKeySequence("Ctrl+K"));
    QAction* full = Action("actionFull_screen_mode");
    full->setChecked(false);
    // Full screen starts off and unchecked so that the reset turning it on shows up as a change,
    // which the spy then counts.
    g_opt.fullScreen = 0;
    g_opt.iconSize = 24;
    g_dOptions.showPad = true;
    g_logSuspended = false;
    g_logPropertyEdits = false;
    g_opt.sessionResumed = false;
    g_opt.viewMoving = 1;
    g_opt.noLog = true;
    // Four distinct values let each array be traced after the reset: foreColorBW keeps 0.1,
    // backColorBW becomes 0, and foreColor takes 0.3 from foreColorColor.
    SetColor(g_dOptions.foreColorBW, 0.1f);
    SetColor(g_dOptions.backColorBW, 0.2f);
    SetColor(g_dOptions.foreColorColor, 0.3f);
    SetColor(g_dOptions.backColorColor, 0.4f);
    // Session values that the reset must clear to -1 and 0.
    g_pinnedObject = 3;
    g_tmpWindowDrag = 1;
    g_colorOpts.colorRamp[2] = true;
    QSignalSpy toggled(full, &QAction::toggled);
    // The offscreen screen is smaller than the window, whose layout then
    // resizes it out of full screen again: the request is what is seen.
    window->winId();
    QList<int> seen;
    QObject::connect(window->windowHandle(), &QWindow::windowStateChanged,
                     [&seen](Qt::WindowState state) { seen << int(state); });
    ModalScript::ClearShown();
    // Ok to the reset, then Ok to restoring shortcuts.
    ModalScript::QueueButton(QMessageBox::Ok);
    ModalScript::QueueButton(QMessageBox::Ok);

    // Standard output is captured because the texture failure is printed there.
    const QString out = CapturedStdout([&] { window->ResetPrefs(); });

    EXPECT_EQ(ShownTexts(ModalScript::Kind::Question),
              (QStringList{"Reset preferences to default values?", "Restore shortcuts too?"}));
    EXPECT_EQ(ShownTexts(ModalScript::Kind::InfoPopup),
              QStringList{"Shortcuts will be restored at the next launch of the program"});
    EXPECT_FALSE(QSettings().childGroups().contains("shortcuts"));
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+K"));  // until the next start
    // Full screen, marked without running the command.
    EXPECT_TRUE(seen.contains(int(Qt::WindowFullScreen)));
    EXPECT_EQ(g_opt.fullScreen, 1);
    EXPECT_TRUE(full->isChecked());
    // No toggled signal fired, although the action went from unchecked to checked.
    EXPECT_EQ(toggled.count(), 0);
    // Start values, shown in the controls.
    EXPECT_EQ(g_opt.iconSize, 32);
    EXPECT_FALSE(g_dOptions.showPad);
    EXPECT_FALSE(Action("actionPad")->isChecked());
    EXPECT_EQ(window->Form().mainToolBar->iconSize(), QSize(32, 32));
    EXPECT_EQ(g_dOptions.backgroundImageColor, ":/SirelMain/0Data/Background.png");
    EXPECT_EQ(g_dOptions.backgroundImageBW, ":/SirelMain/0Data/Background.png");
    EXPECT_EQ(g_pinnedObject, -1);
    EXPECT_EQ(g_tmpWindowDrag, 0);
    // The open session's journal switches and the looks' colours stay.
    EXPECT_FALSE(g_logSuspended);
    EXPECT_FALSE(g_logPropertyEdits);
    EXPECT_FALSE(g_opt.sessionResumed);
    EXPECT_EQ(g_opt.viewMoving, 1);
    EXPECT_TRUE(g_opt.noLog);
    EXPECT_FLOAT_EQ(g_dOptions.foreColorBW[0], 0.1f);
    EXPECT_FLOAT_EQ(g_dOptions.foreColorColor[0], 0.3f);
    EXPECT_TRUE(g_colorOpts.colorRamp[2]);  // the colouring slots
    // The backgrounds are the plug-in's start colours; the colour look is
    // the start look, its colours are the live ones.
    EXPECT_FLOAT_EQ(g_dOptions.backColorBW[0], 0.0f);
    EXPECT_FLOAT_EQ(g_dOptions.backColorColor[0], 1.0f);
    EXPECT_FLOAT_EQ(g_dOptions.foreColor[0], 0.3f);
    EXPECT_FLOAT_EQ(g_backgroundColor[0], 1.0f);
    // Without a scene no texture is made.
    EXPECT_EQ(g_backgroundTexture, -1);
    // Without a GL scene the log records both background paths after "no BackTex".
    EXPECT_TRUE(window->LogView()->toPlainText().contains("no BackTex :/SirelMain/0Data/Background.png :/SirelMain/0Data/Background.png\n"));
    EXPECT_TRUE(out.contains("Cannot load texture: :/SirelMain/0Data/Background.png\n")) << out.toStdString();
}

TEST_F(MainServices, OptionsReachCheckMarksToolbarsAndTheLook)
{
    // Pairs an action's object name with a setter for the option whose value that action's check
    // mark must show.
    struct Mark {
        const char* action;
        std::function<void(bool)> set;
    };
    const Mark marks[] = {
        {"actionSpreadSheet", [](bool on) { g_spreadSheetOn = on; }},
        {"actionTree_view", [](bool on) { g_dOptions.treeShown = on; }},
        {"actionDisplay_Molecule_Properties", [](bool on) { g_dOptions.showObjectProperties = on; }},
        {"actionPad", [](bool on) { g_dOptions.showPad = on; }},
        {"actionMiniMap", [](bool on) { g_dOptions.showMiniMap = on; }},
        {"action3D", [](bool on) { g_dOptions.mode3D = on; }},
        {"actionGraph", [](bool on) { g_groupPlotOn = on; }},
        {"actionHide_Graphs", [](bool on) { g_groupPlotOn = on; }},
        {"actionCluster_Plot", [](bool on) { g_clusterPlotOn = on; }},
        {"actionDisplay_colored_properties", [](bool on) { g_dOptions.coloredOn = on; }},
        {"actionToggle_colored_properties", [](bool on) { g_dOptions.coloredToggle = on; }},
        {"actionToggle_Filter_on_properties", [](bool on) { g_dOptions.showFiltered = on; }},
        {"actionObject_view_time", [](bool on) { g_dOptions.objectViewTime = on; }},
        {"actionGroup_Slider", [](bool on) { g_opt.groupSlider = on; }},
        {"actionFast_Mode", [](bool on) { g_opt.fastMode = on; }},
        {"actionSearch_All_Clusters", [](bool on) { g_opt.searchAllGroups = on; }},
        {"actionFull_screen_mode", [](bool on) { g_opt.fullScreen = on; }},
        {"actionMain_Toolbar", [](bool on) { g_opt.mainToolbar = on; }},
        {"actionAdvanced_Toolbar", [](bool on) { g_opt.advancedToolbar = on; }},
        {"actionDropdowns_Toolbar", [](bool on) { g_opt.dropdownsToolbar = on; }},
        {"actionPlugin_Toolbar", [](bool on) { g_opt.pluginToolbar = on; }},
        {"actionTag_Toolbar", [](bool on) { g_opt.tagToolbar = on; }},
    };
    auto* plot = new GraphWidget(window.data());
    plot->setObjectName("plot");
    window->plotWindows.append(plot);
    SetColor(g_dOptions.backColorColor, 0.25f);
    SetColor(g_dOptions.backColorBW, 0.75f);
    window->show();
    // Everything on, then everything off, so each mark is seen following its option both ways.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        for (const Mark& m : marks) m.set(on);
        g_dOptions.showAtomNames = on;
        g_dOptions.hideHydrogens = !on;
        g_pgOptions.useChirality = g_pgOptions.useAromaticity = on;
        g_colorMode = on;
        // Both sizes differ from the start value 32, so the toolbars are seen taking the option's
        // size.
        g_opt.iconSize = on ? 24 : 48;
        window->ApplyPrefsToUi();
        for (const Mark& m : marks) EXPECT_EQ(Action(m.action)->isChecked(), on) << m.action;
        // Every toolbar follows its stored state; the tag toolbar leaves the window.
        for (QToolBar* bar : {window->Form().mainToolBar, window->Form().AdvancedToolBar, window->dropdownsToolBar,
                              window->pluginToolBar, window->tagToolBar})
            EXPECT_EQ(bar->isVisible(), on) << bar->objectName().toStdString();
        // When shown, the tag toolbar sits in the top area; when hidden it is in no area at all.
        EXPECT_EQ(window->toolBarArea(window->tagToolBar), on ? Qt::TopToolBarArea : Qt::NoToolBarArea);
        const int size = g_opt.iconSize;
        for (QToolBar* bar : window->toolBars) {
            // The organize, search and dropdowns toolbars stay at 16x16 whatever g_opt.iconSize
            // says.
            const bool small = bar == window->organizeToolBar || bar == window->searchToolBar ||
                               bar == window->dropdownsToolBar;
            EXPECT_EQ(bar->iconSize(), small ? QSize(16, 16) : QSize(size, size)) << bar->objectName().toStdString();
        }
        // The spreadsheet option also decides whether the sheet frame exists.
        EXPECT_EQ(window->sheetFrame != nullptr, on);
        // The look: colour (plots white on black) or black and white.
        EXPECT_FLOAT_EQ(g_dOptions.backColor[0], on ? 0.25f : 0.75f);
        EXPECT_EQ(g_dOptions.fillSuperGroups, !on);
        EXPECT_EQ(plot->foregroundButton->color(), on ? QColor(Qt::white) : QColor(Qt::black));
        EXPECT_EQ(plot->backgroundButton->color(), on ? QColor(Qt::black) : QColor(Qt::white));
        EXPECT_EQ(plot->foregroundColor(), plot->foregroundButton->color());
        EXPECT_EQ(plot->backgroundColor(), plot->backgroundButton->color());
        // The plug-in's marks that mirror options; checked hydrogens are shown ones.
        EXPECT_EQ(PgAction(PgAtomNames)->isChecked(), on);
        EXPECT_EQ(PgAction(PgChirality)->isChecked(), on);
        EXPECT_EQ(PgAction(PgAromaticity)->isChecked(), on);
        EXPECT_EQ(PgAction(PgHydrogens)->isChecked(), on);
    }
}

TEST_F(MainServices, SpreadsheetOpensInTheDockAndCloses)
{
    // Closed with no sheet: only the dock hides.
    window->dock->show();
    // Closing with no sheet open must only hide the dock.
    g_spreadSheetOn = 0;
    window->ShowSpreadSheet();
    EXPECT_TRUE(window->dock->isHidden());
    EXPECT_EQ(window->sheetFrame, nullptr);

    g_spreadSheetOn = 1;
    window->ShowSpreadSheet();
    // QPointer becomes null when the sheet is deleted, so the later check tells deletion apart
    // from detaching.
    QPointer<QWidget> sheet = window->sheetFrame;
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(window->dock->widget(), sheet.data());
    // Docked at the bottom; the feature set leaves out DockWidgetClosable, so the dock has no
    // close button of its own.
    EXPECT_EQ(window->dockWidgetArea(window->dock), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(window->dock->isHidden());
    EXPECT_EQ(window->dock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                                            QDockWidget::DockWidgetVerticalTitleBar);

    g_spreadSheetOn = 0;
    window->ShowSpreadSheet();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(window->sheetFrame, nullptr);
    EXPECT_EQ(window->dock->widget(), nullptr);
    EXPECT_TRUE(window->dock->isHidden());
}

TEST_F(MainServices, PlotValuesOfLiveShownObjectsWithBothValues)
{
    // Object 1 has no Y; W holds a date, two numbers and a time. Object 2 is deleted and object 3
    // hidden, which leaves only objects 0 and 4 live, shown and holding both X and Y.
    g_objAttribs = {{{"X", "1"}, {"Y", "10"}, {"W", "2020-01-01"}},
                    {{"X", "2"}},  // no Y
                    {{"X", "3"}, {"Y", "30"}, {"W", "7"}},
                    {{"X", "4"}, {"Y", "40"}, {"W", "9"}},
                    {{"X", "5"}, {"Y", "50"}, {"W", "12:30:00"}}};
    ObjectTableAlloc(5);
    g_objCount = 5;
    PropListRebuild();
    g_objDeleted[2] = 1;
    g_objHidden[3] = 1;
    QString x = "old", y = "old";
    // Each vector holds one element, 9, which the successful query must replace.
    std::vector<int> objects{9};
    std::vector<float> xs{9}, ys{9};

    // With nothing queued the dialog is cancelled, and x is left unchanged.
    EXPECT_FALSE(window->GraphAxesQuery(window.data(), x, y, objects, xs, ys));  // cancelled
    EXPECT_EQ(x, "old");
    ModalScript::Queue(AxesAnswer("X", ""));
    EXPECT_FALSE(window->GraphAxesQuery(window.data(), x, y, objects, xs, ys));  // a name empty
    // A property no longer registered when the values are collected.
    ModalScript::Answer gone = AxesAnswer("X", "Y");
    const auto choose = gone.fill;
    // After choosing, the selected Y item is renamed to "Gone", so the query is handed a name that
    // has no values.
    gone.fill = [choose](QDialog* dialog) {
        choose(dialog);
        for (QListWidget* list : dialog->findChildren<QListWidget*>())
            if (list->currentItem() && list->currentItem()->text() == "Y") list->currentItem()->setText("Gone");
    };
    ModalScript::Queue(gone);
    EXPECT_FALSE(window->GraphAxesQuery(window.data(), x, y, objects, xs, ys));  // no values
    EXPECT_EQ(x, "old");
    ModalScript::Queue(AxesAnswer("X", "W"));
    // W's numbers outvote each other class: only a deleted and a hidden object have both.
    EXPECT_FALSE(window->GraphAxesQuery(window.data(), x, y, objects, xs, ys));

    ModalScript::Queue(AxesAnswer("X", "Y"));
    // The free function is checked with the same kind of answer as the window method above.
    ASSERT_TRUE(MainGraphAxesQuery(x, y, objects, xs, ys));
    EXPECT_EQ(x, "X");
    EXPECT_EQ(y, "Y");
    // Objects 0 and 4 give the pairs (1, 10) and (5, 50).
    EXPECT_EQ(objects, (std::vector<int>{0, 4}));
    EXPECT_EQ(xs, (std::vector<float>{1, 5}));
    EXPECT_EQ(ys, (std::vector<float>{10, 50}));
}

using MainGroupRename = objtest::Test;

TEST_F(MainGroupRename, AnswerRenamesJournalsAndFollowsTheTags)
{
    // A main window exists for the whole test, since this fixture is the group one.
    SirelMain window;
    clustertest::Start(3, "T");
    ClusterClass* g = objtest::Group("A", {0, 1});
    ClusterClass* other = objtest::Group("B", {2});
    g_tagProperties = QStringList{"T"};
    // The tag's known values include "A", so renaming group A must also update this list.
    g_tagKnownValues["T"] = QStringList{"x", "A"};
    ClusterNameSelect = g->id;
    // The mouse is saved and the left button marked down, so the cancel can be seen releasing it
    // before the state is restored.
    const MouseState mouse = g_mouse;
    g_mouse.leftDown = 1;

    ModalScript::ClearShown();
    // Cancelling clears the selection to -1, releases the button and keeps the name.
    ModalScript::QueueCancel();
    MainRenameCurrentGroup();
    EXPECT_EQ(ModalScript::ShownLog().at(0).title, "New name?");
    EXPECT_EQ(ModalScript::ShownLog().at(0).text, "Group name");
    EXPECT_EQ(ModalScript::ShownLog().at(0).defaultText, "A");
    EXPECT_EQ(ClusterNameSelect, -1);
    EXPECT_EQ(g_mouse.leftDown, 0);
    EXPECT_EQ(g->shortName, "A");
    g_mouse = mouse;

    struct Case {
        const char* answer;
        const char* name;
        bool journalled;
    };
    // An empty answer keeps "A" but still journals and marks the list dirty; "C" renames; the C++
    // literal "a\\b" holds one backslash and is refused, leaving "C" with nothing journalled and a
    // message naming the backslash.
    for (const Case& c : {Case{"", "A", true}, Case{"C", "C", true}, Case{"a\\b", "C", false}}) {
        SCOPED_TRACE(c.answer);
        ClusterNameSelect = g->id;
        journaltest::JournalMark();
        ModalScript::QueueText(c.answer);
        // Reset on each round so that the dirty flag reflects this round alone.
        g_clusterListDirty = false;
        MainRenameCurrentGroup();
        EXPECT_EQ(g->shortName, c.name);
        EXPECT_EQ(journaltest::JournalRecords().isEmpty(), !c.journalled);
        EXPECT_EQ(g_clusterListDirty, c.journalled);
    }
    // Only the "A" entry became "C"; "x" is untouched.
    EXPECT_EQ(g_tagKnownValues["T"], (QStringList{"x", "C"}));
    EXPECT_EQ(other->shortName, "B");
    EXPECT_TRUE(ModalScript::ShownTexts().last().contains("backslash"));

    // A second rename while the prompt is open is ignored.
    ClusterNameSelect = g->id;
    ModalScript::ClearShown();
    ModalScript::Answer answer;
    answer.text = "D";
    // Runs while the outer prompt is open: it queues "E" and calls rename again, and that inner
    // call must return without prompting.
    answer.fill = [](QDialog*) {
        ModalScript::QueueText("E");
        MainRenameCurrentGroup();
    };
    ModalScript::Queue(answer);
    MainRenameCurrentGroup();
    EXPECT_EQ(g->shortName, "D");
    EXPECT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::Pending(), 1);  // the inner answer was never asked for
    ModalScript::Enable();                 // drops it

    // No group under the mouse: no prompt.
    ClusterNameSelect = -1;
    ModalScript::ClearShown();
    MainRenameCurrentGroup();
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
}

TEST_F(MainServices, PromptsAnswerTheirDefaults)
{
    ModalScript::ClearShown();
    // Object -1 returns the default without any prompt.
    EXPECT_EQ(MainPropertyValueInput(-1, "x"), "x");
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
    ModalScript::QueueText("y");
    EXPECT_EQ(MainPropertyValueInput(0, "x"), "y");
    EXPECT_EQ(ModalScript::ShownLog().at(0).title, "New Value?");
    EXPECT_EQ(ModalScript::ShownLog().at(0).text, "Property");
    // With nothing queued the prompt is cancelled, and the default comes back.
    EXPECT_EQ(MainPropertyValueInput(0, "x"), "x");  // cancelled
    ModalScript::Answer nested;
    nested.text = "outer";
    // While the outer prompt is open, the inner call returns its default without prompting.
    nested.fill = [](QDialog*) { EXPECT_EQ(MainPropertyValueInput(1, "inner"), "inner"); };  // open: no prompt
    ModalScript::Queue(nested);
    EXPECT_EQ(MainPropertyValueInput(0, "x"), "outer");

    // Closing the resume question counts as No.
    g_opt.sessionResumed = true;
    // With nothing queued, the question is closed: the result is 2 and sessionResumed is cleared.
    EXPECT_EQ(MainAskResumeSession(), 2);
    EXPECT_FALSE(g_opt.sessionResumed);
    ModalScript::QueueButton(QMessageBox::Yes);
    EXPECT_EQ(MainAskResumeSession(), 1);
    EXPECT_TRUE(g_opt.sessionResumed);
    EXPECT_EQ(ModalScript::ShownLog().last().title, "Session File");

    QString name, copyFrom = "old";
    // Cancelled: the default name is used and copyFrom is emptied.
    MainAskGroupingProperty(name, copyFrom, "Cluster");
    EXPECT_EQ(name, "Cluster");
    EXPECT_TRUE(copyFrom.isEmpty());
    ModalScript::Answer chosen;
    chosen.fill = [](QDialog* d) {
        // Sets the selector's fields the same way a user's choice would.
        auto* selector = static_cast<ClusterPropSelector*>(d);
        selector->chosenName = "New";
        selector->copyFromName = "From";
    };
    ModalScript::Queue(chosen);
    MainAskGroupingProperty(name, copyFrom, "Cluster");
    EXPECT_EQ(name, "New");
    EXPECT_EQ(copyFrom, "From");
}

TEST_F(MainServices, DiagnosticPrintReachesTheLogViewAsItIs)
{
    window->LogView()->clear();
    // The bytes are UTF-8 for an accented letter; the log shows the decoded text, and the two
    // prints are joined with no newline between them.
    DebugPrintString("a\xC3\xA9 b");
    DebugPrintString("c");
    EXPECT_EQ(window->LogView()->toPlainText(), QString::fromUtf8("a\xC3\xA9 bc"));
}

TEST(GroupNameMapFind, FirstOfEqualNamesOrTheEnd)
{
    // "beta" goes in twice, with 1 and then 3, and "Alpha" differs from "alpha0" in case, so the
    // lookup must match exact names and return the first of the equal ones.
    GroupNameMap map;
    map.emplace("beta", 1);
    map.emplace("Alpha", 2);
    map.emplace("beta", 3);
    map.emplace("gamma", 4);
    // Absent names, the empty one included, give end().
    for (const char* absent : {"", "alpha0", "delta", "zzz"}) EXPECT_EQ(GroupNameMapFind(map, absent), map.end());
    EXPECT_EQ(GroupNameMapFind(map, "beta")->second, 1);
    EXPECT_EQ(GroupNameMapFind(map, "Alpha")->second, 2);
    EXPECT_EQ(GroupNameMapFind(map, "gamma")->second, 4);
    // An empty map also gives its own end().
    const GroupNameMap empty;
    EXPECT_EQ(GroupNameMapFind(empty, "beta"), empty.end());
}
