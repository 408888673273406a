#include "SheetFrame/SheetFrame.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStatusBar>

#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/SpreadSheetFormulaDlg.h"
#include "SheetFrame/SpreadSheetView.h"
#include "SheetFrame/TableModel.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"

namespace {

// The undo and redo of the sheet are the main window's Undo and Redo
// commands (its Undo also switches the group plot layout off when it undoes
// that step).
void RunUndo()
{
    if (g_mainWindow)
        g_mainWindow->RunCommand(4);
    else
        UndoGroupUndo();
}

void RunRedo()
{
    if (g_mainWindow)
        g_mainWindow->RunCommand(138);
    else
        UndoGroupRedo();
}

bool MatchesAction(const QKeyEvent* key, const QAction* action)
{
    const QKeySequence pressed(int(key->modifiers() & ~Qt::KeypadModifier) | key->key());
    return !action->shortcut().isEmpty() && action->shortcut() == pressed;
}

// Keys the sheet view acts on itself; in the main window each of them is
// also a command key (Del deletes an object, the arrows step through the
// scene, Ctrl+C copies a picture, F2 renames an object), which would fire
// instead of the sheet's own action.
bool IsSheetKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->matches(QKeySequence::Copy)) return true;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F2:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

}  // namespace

SheetFrame::SheetFrame(QWidget* parent) : QMainWindow(parent, Qt::WindowFlags())
{
    // A plain child widget of the dock, not a window of its own.
    setWindowFlags(Qt::WindowFlags());
    setupUi(this);
    setFocusPolicy(Qt::ClickFocus);
    statusBarf->hide();
    connect(actionRedo, &QAction::triggered, this, [] { RunRedo(); });

    m_model = new TableModel;
    m_Sheet->SetSourceModel(m_model);
    for (const QString& name : PropListNames(false)) {
        const int column = PropListColumnOf(name);
        if (column >= 0) m_Sheet->setColumnHidden(column, true);
    }
    // Not sorted yet: the view row of an object is its index.
    const int rows = std::min(int(g_objAttribs.size()), g_objCount);
    SheetRowBatch batch(m_Sheet);
    for (int obj = 0; obj < rows; ++obj)
        if (g_objDeleted[obj] || g_objHidden[obj]) m_Sheet->hideRow(obj);
}

SheetFrame::~SheetFrame()
{
    delete m_Sheet;
    m_Sheet = nullptr;
    delete m_model;
}

void SheetFrame::SetMouseInside(bool inside)
{
    if (m_Sheet) m_Sheet->mouseInside = inside;
}

bool SheetFrame::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::Undo) || MatchesAction(key, actionUndo)) {
            RunUndo();
            key->accept();
        } else if (key->matches(QKeySequence::Redo) || MatchesAction(key, actionRedo)) {
            RunRedo();
            key->accept();
        } else if (IsSheetKey(key)) {
            QWidget* focus = QApplication::focusWidget();
            if (m_Sheet && focus && (focus == m_Sheet || m_Sheet->isAncestorOf(focus))) key->accept();
        }
    }
    return QMainWindow::event(e);
}

void SheetFrame::enterEvent(QEvent* e)
{
    setFocus();
    QMainWindow::enterEvent(e);
}

void SheetFrame::on_actionSelected_toggled(bool a) { m_Sheet->on_showSelected(a); }

void SheetFrame::on_actioncopyTitles_toggled(bool a) { m_Sheet->copyTitles = a; }

void SheetFrame::on_actionUndo_triggered() { RunUndo(); }

void SheetFrame::on_actionFx_triggered()
{
    SpreadSheetFormulaDlg dialog(PropListNames(true), this);
    if (ModalScript::Exec(&dialog) != QDialog::Accepted) return;
    PropListAdd(dialog.resultName, true);
}

void SheetFrame::on_actionNew_triggered()
{
    // The prompt runs an event loop: a second trigger meanwhile does nothing.
    static bool busy = false;
    if (busy) return;
    busy = true;
    const int n = m_Sheet->model()->columnCount();
    QString name;
    const QPointer<SheetFrame> self(this);
    const bool ok = ModalScript::GetText(this, name, tr("Please enter a name"), tr("Column name"),
                                         QString::asprintf("Col_%02d", n + 1));
    busy = false;
    if (!ok || !self) return;
    if (name.isEmpty()) name = QStringLiteral("Col_%1").arg(m_Sheet->model()->columnCount() + 1);
    PropListAdd(name, true);
}
