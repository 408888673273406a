// The built-in commands of the File, Edit, Navigate and Selection menus and
// the object steps; the other menus are in MainCommandsGroups.cpp.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "ContextHelp/ContextHelp.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/SDWriter.h"
#include "Preferences/ConfigUI.h"
#include "Preferences/Options.h"
#include "PropListClass/PropExport.h"
#include "PropListClass/PropList.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/DataDirLock.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "opengl/Picking.h"
#include "sirelmain/MainCommands.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "tomove/Journal.h"
#include "tomove/JournalCompaction.h"
#include "tomove/Lasso.h"
#include "tomove/TempWindow.h"

namespace {

// The object a step works on: the hovered one, else the current one; -1 none.
int HoveredOrCurrent() { return ObjSelect >= 0 ? ObjSelect : (g_currentObject >= 0 ? g_currentObject : -1); }

}  // namespace

// Passes k to the four command groups in turn: file and edit, navigate and selection, objects and
// groups, then display and help. Each group returns -1 for a number its switch lacks, so the first
// group that knows k gives the result. For k = 70, the first two groups return -1, and
// RunObjectGroupCommand deletes and returns 1. Only the object steps 21 to 24 can return 0. A
// number that no group knows falls through to 1.
int SirelMain::RunCommand(int k)
{
    for (int (SirelMain::*group)(int) : {&SirelMain::RunFileEditCommand, &SirelMain::RunNavigateCommand,
                                         &SirelMain::RunObjectGroupCommand, &SirelMain::RunDisplayCommand}) {
        const int done = (this->*group)(k);
        if (done >= 0) return done;
    }
    return 1;  // 85 Informations, 144 Splitter: nothing
}

// Leaves the window on the start page: the drawing view is hidden and the central widget with the
// start label is shown. Open's cancel path and Close both end here, after clearing g_setReady.
void SirelMain::ShowStartPage()
{
    g_popupOpen = 1;
    show();
    if (view) view->hide();
    if (ui.centralWidget) ui.centralWidget->show();
    ui.Startlabel->show();
}

// Handles the File and Edit numbers. It returns 1 when it handled k and -1 when the number belongs
// to another group.
int SirelMain::RunFileEditCommand(int k)
{
    switch (k) {
    // ---- File
    case 0:  // Open
        // The save question comes before the file prompt, so edits to the loaded set are dealt
        // with before anything is replaced.
        Pg_AskSaveBeforeOpen();
        g_opt.noLog = false;
        // The file prompt repeats until ObjectOpenFiles reports a positive count. A cancelled
        // prompt or an empty first name leaves the loop through the start page instead.
        for (;;) {
            const QStringList files = Pg_OpenFilesDialog();
            if (files.isEmpty() || files.first().isEmpty()) {
                // The set stays in memory; nothing of it is drawn.
                Pg_SaveToOutFile();
                LogCleanup();
                g_setReady = 0;
                ShowStartPage();
                break;
            }
            if (ObjectOpenFiles(files) > 0) break;
        }
        return 1;
    case 139: {  // Add files
        Pg_AskSaveBeforeOpen();
        g_opt.noLog = false;
        const QStringList files = Pg_OpenFilesDialog();
        if (!files.isEmpty() && !files.first().isEmpty()) {
            // With objects already loaded, the files join the set; with none, they open as a new
            // set, as in Open.
            if (g_objCount > 0)
                ObjectAddFiles(files);
            else
                ObjectOpenFiles(files);
        }
        return 1;
    }
    case 1:
        ObjWrite();
        return 1;
    case 105:
    case 2: {  // Save as, Save Selected; a cancelled prompt writes nothing
        // Without a selection there is no file to ask for.
        if (k == 2 && !Pg_SelectionToSave()) return 1;
        // An empty path means the prompt was cancelled, so nothing is written.
        const QString path = Pg_SaveFileDialog();
        if (path.isEmpty()) return 1;
        if (k == 105)
            ObjWriteAs(path);
        else
            ObjWriteSelected(path);
        return 1;
    }
    case 136:  // Close
        // The question is asked only when the set is modified or its edits have nowhere else to
        // live. AskSaveBeforeClose gives -1 for Cancel, a closed box or a failed save, and then
        // nothing is torn down.
        if ((g_setModified || CloseLosesEdits()) && AskSaveBeforeClose() < 0) return 1;
        // The fingerprint worker reads the molecules: it stops before they go.
        WorkerThreadsAbort();
        WorkerThreadsWait();
        // After the workers stop, the log is cleaned up and the output written. Then the graphs,
        // undo stacks, object table, groups and property list are released, and the data directory
        // is unlocked last.
        LogCleanup();
        Pg_SaveToOutFile();
        MainGraphsCloseAll();
        UndoRemoveStacks();
        ObjectTableFree();
        ClusterDeleteAll();
        PropListReset();
        Pg_UnlockDataDir();
        // The sheet announced none of this: it is made again, empty.
        if (g_spreadSheetOn) {
            MainSpreadSheetOff();
            MainSpreadSheetOn();
        }
        // The first of the scene's views is made active again; with no scene or no views this is
        // skipped.
        if (scene && !scene->m_ports.empty()) scene->ActivateView(scene->m_ports.front());
        // Both the base and the current grouping property go back to the default property.
        g_baseGroupProp = g_defaultGroupProperty;
        g_groupByProperty = g_baseGroupProp;
        g_fingerprintsReady = false;
        MainSetWindowModified(false);
        // One chained assignment sets every group, focus, drag, hover and current index to -1, the
        // value the commands read as none.
        g_curObjGroup = focusbox = g_dragObject = ObjSelect = g_currentObject = ClusterSelect = -1;
        g_nbDeleted = 0;
        TmpWindowClear();
        g_setReady = 0;
        ShowStartPage();
        disableSaveMenu();
        disableSimMenu();
        return 1;
    case 3:  // Quit
        // Quit asks the same question as Close. m_saveAsked is true only during this close() call,
        // after the answer was given, and is cleared again whether or not the window closed.
        if (g_setModified || CloseLosesEdits()) {
            if (AskSaveBeforeClose() < 0) return 1;
            m_saveAsked = true;
            close();
            m_saveAsked = false;
        } else {
            LogCleanup();
            close();
        }
        return 1;
    case 133:
    case 134:
        // 134 passes true and 133 passes false; 141 and 140 do the same for the other export.
        PropListExportCsv(k == 134);
        return 1;
    case 140:
    case 141:
        PropListExportXlsx(k == 141);
        return 1;
    case 135: {
        ImportFileDlg dialog(this);
        ModalScript::Exec(&dialog);
        return 1;
    }
    case 17: {  // Key bindings
        ShortcutSettings dialog(shortcutActions, this);
        if (ModalScript::Exec(&dialog) != QDialog::Accepted) return 1;
        // After an accepted dialog, each action with a shortcut gets its tooltip rewritten: the
        // text up to the first " (" is kept and the new keys are appended in portable text. For
        // "Open (Ctrl+O)" changed to Ctrl+Shift+O, the tip becomes "Open (Ctrl+Shift+O)". Actions
        // without a shortcut keep their tip unchanged.
        for (QAction* action : shortcutActions) {
            if (action->shortcut().isEmpty()) continue;
            const QString tip = action->toolTip();
            const int cut = tip.indexOf(QStringLiteral(" ("));
            action->setToolTip((cut < 0 ? tip : tip.left(cut)) + QStringLiteral(" (") +
                               action->shortcut().toString(QKeySequence::PortableText) + QStringLiteral(")"));
        }
        // The new bindings are saved, and the context help is rebuilt when the scene has one.
        SaveShortcuts();
        if (scene && scene->m_contextHelp) scene->m_contextHelp->Rebuild();
        return 1;
    }
    case 8:
        // Loading replaces the bindings and rebuilds the context help as after the dialog, but
        // tooltips are left as they are.
        LoadShortcuts();
        if (scene && scene->m_contextHelp) scene->m_contextHelp->Rebuild();
        return 1;
    case 9:
        SaveShortcuts();
        return 1;
    case 68:  // Preferences: stays open beside the window
        ConfigUIShow(this);
        return 1;
    case 127:
        ResetPrefs();
        return 1;

    // ---- Edit
    case 4: {  // Undo; UndoGroupUndo writes the journal's "UNDO" record itself
        // Only the active stack of the undo group is undone; without a group or an active stack,
        // nothing happens.
        QUndoStack* stack = g_undoGroup ? g_undoGroup->activeStack() : nullptr;
        if (!stack) return 1;
        // When the step to undo is the group graph, the plot flag and its check mark are cleared
        // before the undo, and the camera refits after it.
        if (stack->undoText() == QLatin1String("Cluster_Plot")) {
            g_clusterPlotOn = false;
            ui.setChecked("actionCluster_Plot", false);
            UndoGroupUndo();
            CameraFitView(true, true);
        } else {
            UndoGroupUndo();
        }
        return 1;
    }
    case 138:  // Redo: Ctrl+Y makes the step Ctrl+Z took back again, wherever the focus is
        UndoGroupRedo();
        return 1;
    case 115:
        RenameObjectCommand();
        return 1;
    case 7:
        Pg_CopyPicture();
        return 1;
    case 15:
        CopyShownProperty();
        return 1;
    case 66: {
        PropSelectorDialog dialog(PropListTree(), this);
        if (ModalScript::Exec(&dialog) == QDialog::Accepted) {
            PropListApplySelection(dialog.hiddenTree, false);
            PropListApplySelection(dialog.shownTree, true);
            PropListRefresh();
        }
        return 1;
    }
    case 106: {  // New property
        // The flag stops a second New property trigger while the name prompt is open. It is
        // cleared before the answer is checked, so Cancel clears it too.
        if (m_newPropertyOpen) return 1;
        m_newPropertyOpen = true;
        QString name;
        const bool ok = ModalScript::GetText(this, name, tr("Please enter a name"), tr("Column name"), QString());
        m_newPropertyOpen = false;
        if (!ok) return 1;
        // An accepted empty name becomes Prop_ followed by the property count plus one; with 4
        // properties, the column is named Prop_5.
        if (name.isEmpty()) name = QStringLiteral("Prop_%1").arg(PropListCount() + 1);
        PropListAdd(name, true);
        return 1;
    }
    case 116:  // Search
        // The search bar goes on a new row of the top toolbar area. Its check boxes are loaded
        // from the saved search options before the field takes focus.
        addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, searchToolBar);
        searchToolBar->show();
        checkSelect->setChecked(g_opt.searchSelect);
        checkAppend->setChecked(g_opt.searchAppend);
        searchEdit->setFocus();
        return 1;
    case 118:
    case 119:
        searchText = searchEdit->text();
        searchProperty = comboBoxSearchProp->currentText();
        // An empty combo means searching every property, the " All" scope.
        if (searchProperty.isEmpty()) searchProperty = QCoreApplication::translate("", " All");
        // 118 passes 1 and 119 passes -1, and the RegEx box's state is passed as the last
        // argument.
        ObjectFind(searchText, searchProperty, false, k == 118 ? 1 : -1, checkRegEx->isChecked());
        return 1;
    case 102:
        ListSearchDialog();
        return 1;
    case 103:
        ObjectClearSearchProps();
        return 1;
    case 35:
        g_opt.searchAllGroups = ui.action(QStringLiteral("actionSearch_All_Clusters"))->isChecked();
        return 1;
    default:
        return -1;
    }
}

// Handles the Navigate and Selection numbers and returns -1 for others. Only 21 to 24 can return
// 0, when ObjectGoto... finds no object.
int SirelMain::RunNavigateCommand(int k)
{
    switch (k) {
    case 82:
        // The tree window follows the check mark: it opens when checked and closes otherwise.
        if (ui.action(QStringLiteral("actionTree_view"))->isChecked())
            GroupTreeShow(this);
        else
            GroupTreeClose();
        return 1;
    case 18:
        // 18 sets the camera's fit request to 1 and 122 sets it to -1.
        g_camera.fitRequest = 1;
        return 1;
    case 122:
        g_camera.fitRequest = -1;
        return 1;
    case 20:
        TmpWindowClear();
        return 1;
    case 26: ClusterGotoRight(); return 1;
    case 27: ClusterGotoLeft(); return 1;
    case 28: ClusterGotoUp(); return 1;
    case 29: ClusterGotoDown(); return 1;
    case 30: ObjectGotoNextSelected(); return 1;
    case 31: ObjectGotoPrevSelected(); return 1;
    case 145: ClusterGotoNextSelected(); return 1;
    case 146: ClusterGotoPrevSelected(); return 1;
    // Object steps that find nothing keep the held keys.
    case 21:
        // While g_tmpWindowHover is set, 21 and 22 go to that window's next or previous entry and
        // return 1.
        if (g_tmpWindowHover) {
            TmpWindowNext();
            return 1;
        }
        return ObjectGotoNext(true) ? 1 : 0;
    case 22:
        if (g_tmpWindowHover) {
            TmpWindowPrevious();
            return 1;
        }
        return ObjectGotoPrevious(true) ? 1 : 0;
    case 23: return ObjectGotoAbove(true) ? 1 : 0;
    case 24: return ObjectGotoBelow(true) ? 1 : 0;
    case 25:
        g_opt.indexOrder = ui.action(QStringLiteral("actionIndex_or_spatial_order"))->isChecked();
        return 1;
    case 19:
        // Zooms on the hovered regular group, else on the hovered super group; with neither,
        // nothing happens.
        if (ClusterSelect >= 0)
            ZoomOnCluster(ClusterSelect, false);
        else if (SclusterSelect >= 0)
            ZoomOnCluster(SclusterSelect, false);
        return 1;

    // ---- Selection
    case 5:
        ObjectSelectAll();
        return 1;
    case 6:
        // Clearing needs a loaded set. The lasso, the selection, and the hovered and current
        // object are all reset.
        if (!g_setReady) return 1;
        LassoClear();
        ObjectClearSelection();
        ObjSelect = -1;
        ObjectSetCurrent(-1);
        g_currentObject = -1;
        return 1;
    case 32:
    case 33:  // the lasso's end closes the macro
        UndoMacroBegin(QStringLiteral("lasso selection"));
        // 32 replaces the selection by clearing it before the lasso starts; 33 keeps the selection
        // and passes true to LassoStart.
        if (k == 32) ObjectClearSelection();
        LassoClear();
        LassoStart(k == 33);
        return 1;
    case 34:
        ObjectClearSelection();
        LassoClear();
        return 1;
    case 37:
        // Creating the group and clearing the selection and the lasso form a single undo step.
        UndoMacroBegin(QStringLiteral("group Selected"));
        ClusterNewFromSelection();
        ObjectClearSelection();
        LassoClear();
        UndoMacroEnd();
        return 1;
    case 10: case 11: case 12: case 13:
        // 10 to 13 pass slots 0 to 3; 14 passes -1.
        setCurrSel(k - 10);
        return 1;
    case 14:
        setCurrSel(-1);
        return 1;
    default:
        return -1;
    }
}

// Edits are lost only when there is no output path and Pg_UnsavedWithoutJournal reports unsaved
// edits.
bool SirelMain::CloseLosesEdits() { return g_outputPath.isEmpty() && Pg_UnsavedWithoutJournal(); }

// Returns 0 when closing may go on, after a successful Save or Save as, or after Discard. It
// returns -1 for Cancel, a box closed without a button, a cancelled file prompt or a failed write.
int SirelMain::AskSaveBeforeClose()
{
    QMessageBox box;
    box.setWindowTitle(QCoreApplication::translate("", "Before closing"));
    box.setText(QCoreApplication::translate("", "Save modifications?"));
    QString informative = QCoreApplication::translate("", "(modifications are in the session file anyway)");
    // The note says where edits survive. A journal that fell behind is checked before a missing
    // journal; otherwise the default note says the session file holds them.
    if (LogJournalBehind())
        informative = QCoreApplication::translate("", "(the session file could not be written: modifications made "
                                                      "since then and not saved now are lost)");
    else if (Pg_UnsavedWithoutJournal())
        informative =
            QCoreApplication::translate("", "(there is no session file: modifications not saved now are lost)");
    box.setInformativeText(informative);
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    // The extra Save as button takes the accept role. It is compared before standardButton is
    // called, because standardButton knows only the standard buttons.
    QPushButton* saveAs = box.addButton(tr("Save as"), QMessageBox::AcceptRole);
    ModalScript::Exec(&box);
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) return -1;
    if (clicked == saveAs) {
        // A cancelled file prompt saved nothing: stop.
        const QString path = Pg_SaveFileDialog();
        if (path.isEmpty()) return -1;
        return ObjWriteAs(path) ? 0 : -1;
    }
    switch (box.standardButton(clicked)) {
    case QMessageBox::Save:
        return ObjWrite() ? 0 : -1;
    case QMessageBox::Discard:
        return 0;
    default:
        return -1;
    }
}

void SirelMain::on_menuEdit_aboutToShow()
{
    // The Undo entry's text is refreshed each time the menu opens: "undo " plus the active step's
    // text, or just "undo " without a group.
    const QString text = g_undoGroup ? g_undoGroup->undoText() : QString();
    ui.action(QStringLiteral("actionUndo"))->setText(tr("undo ") + text);
}

// Renames the hovered object, else the current one, by setting the property shown in colored slot
// 2.
void SirelMain::RenameObjectCommand()
{
    const int o = HoveredOrCurrent();
    if (o < 0) return;
    const QString prop = g_colorOpts.property[2];
    const QString value = ObjectGetAttrib(o, prop);
    QString answer;
    if (!ModalScript::GetText(this, answer, QCoreApplication::translate("", "New name?"),
                              QCoreApplication::translate("", "Object name"), value))
        return;
    // An accepted empty answer keeps the old value, so the set or move below still runs with it.
    if (answer.isEmpty()) answer = value;
    // When that property is the grouping property, renaming moves the object into the group of
    // that name. The search takes the first group that is not super, has a non-negative member
    // count and has that short name; without a match, a new group is made and named.
    if (prop == g_groupByProperty) {
        int g = -1;
        for (int id = 0; id < g_clusterCount && g < 0; ++id) {
            const ClusterClass* group = (*g_clusters)[size_t(id)];
            if (group && !group->isSuper && group->memberCount >= 0 && group->shortName == answer) g = id;
        }
        if (g < 0) {
            g = ClusterNew(false, true, false);
            (*g_clusters)[size_t(g)]->SetName(answer, false);
        }
        ObjectSetClusterWithSpace(o, g, true, false, true);
    } else {
        ObjectSetAttrib(o, prop, answer, true, true);
    }
    // The redraw flag is raised on both paths.
    g_needRedraw = true;
}

void SirelMain::CopyShownProperty()
{
    // Works only on the hovered object, and only while slot 2 is active.
    if (ObjSelect < 0 || !g_colorOpts.active[2]) return;
    const QString* labels = g_objLabel[2];
    auto label = [labels](int obj) { return labels ? labels[obj] : QString(); };
    // When the hovered object is selected, the slot-2 label of every selected object is copied,
    // one per line in selection order, and the popup shows how many. Otherwise only the hovered
    // label is copied and shown. Without labels, empty lines are copied.
    if (g_objSelected && g_objSelected[ObjSelect]) {
        QString text;
        for (int obj : g_selOrder) text += label(obj) + QLatin1Char('\n');
        QApplication::clipboard()->setText(text);
        MainInfoPopup(QCoreApplication::translate("", "Copied ") + QString::number(g_selOrder.size()), 1);
    } else {
        const QString text = label(ObjSelect);
        QApplication::clipboard()->setText(text);
        MainInfoPopup(QCoreApplication::translate("", "Copied ") + text, 1);
    }
}

void SirelMain::ListSearchDialog()
{
    // The dialog is parented to the window. It is deleted here after Cancel or when every line
    // matched, and kept only otherwise.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("Search List"));
    dialog->setWindowTitle(tr("Type the list of words to search for"));
    dialog->resize(469, 427);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* labelRow = new QHBoxLayout;
    auto* listLabel = new QLabel(tr("List"), dialog);
    labelRow->addWidget(listLabel);
    layout->addLayout(labelRow);
    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(6);
    auto* edit = new QTextEdit(dialog);
    edit->setObjectName(QStringLiteral("ShowlistWidget"));
    editRow->addWidget(edit);
    layout->addLayout(editRow);
    auto* regEx = new QCheckBox(tr("RegEx"), dialog);
    regEx->setChecked(false);
    layout->addWidget(regEx);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (ModalScript::Exec(dialog) != QDialog::Accepted) {
        delete dialog;
        return;
    }
    const QString scope = tr(" All");
    QStringList found, notFound;
    int total = 0;
    {
        // The whole list is one undo step.
        const UndoToolRun run(QCoreApplication::translate("", "search list"));
        // Each non-empty line is a separate search in the " All" scope. Lines with any hit go to
        // Found and add to the total; the rest go to Not Found. Lines are taken as typed, so
        // spaces stay part of the word.
        for (const QString& line : edit->toPlainText().split(QLatin1Char('\n'))) {
            if (line.isEmpty()) continue;
            const int n = ObjectSearchWord(line, scope, true, regEx->isChecked());
            if (n > 0) {
                found << line;
                total += n;
            } else {
                notFound << line;
            }
        }
    }
    // The undo step ends with the block above, before the total is shown.
    MainInfoPopup(QString::number(total), 1);
    if (notFound.isEmpty()) {
        delete dialog;
        return;
    }
    // The dialog becomes the result window and stays open beside the window.
    edit->setPlainText(notFound.join(QLatin1Char('\n')));
    dialog->setWindowTitle(tr("Results ") + QString::number(total) + tr(" match(es)"));
    listLabel->setText(tr("Not Found"));
    // The label row gains a Found label and the edit row a second text box, so Not Found stays on
    // the left and Found on the right.
    labelRow->addWidget(new QLabel(tr("Found"), dialog));
    auto* foundEdit = new QTextEdit(dialog);
    foundEdit->setObjectName(QStringLiteral("ShowfoundlistWidget"));
    foundEdit->setPlainText(found.join(QLatin1Char('\n')));
    editRow->addWidget(foundEdit);
    // Modeless and deleted on close, since nothing keeps a pointer to it after this function
    // returns.
    dialog->setModal(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
