#include "Undo/cmd_prop_rename.h"

#include <utility>

#include <QCoreApplication>

#include "Object/ObjectProps.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_prop_rename::cmd_prop_rename(const QString& oldName, const QString& newName, std::vector<int> marked)
    : m_oldName(oldName), m_newName(newName), m_marked(std::move(marked))
{
    setText(QCoreApplication::translate("", "rename property"));
}

void cmd_prop_rename::undo()
{
    UndoCommandScope scope;
    // The list would make a taken name unique ("NOTE_1"): the commands
    // before this one name the property by its old name alone.
    if (PropListColumnOf(m_oldName) >= 0 || !PropListRename(m_newName, m_oldName)) {
        UndoDiagnostic("cmd_prop_rename cannot rename %s back to %s\n", m_newName.toLocal8Bit().constData(),
                       m_oldName.toLocal8Bit().constData());
        return;
    }
    // A compaction restates no value of the rename taken back.
    ObjectRenameAttribUndone(m_oldName, m_newName, m_marked);
}

void cmd_prop_rename::Reapply()
{
    UndoCommandScope scope;
    if (PropListColumnOf(m_newName) >= 0 || !PropListRename(m_oldName, m_newName))
        UndoDiagnostic("cmd_prop_rename cannot rename %s to %s again\n", m_oldName.toLocal8Bit().constData(),
                       m_newName.toLocal8Bit().constData());
}

int cmd_prop_rename::id() const { return LOG_PROP_RENAME; }
