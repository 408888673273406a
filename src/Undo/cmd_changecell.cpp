/*
 * Records a cell edit with its old and new text, row, column and model, while undo and Reapply are
 * empty and id returns the change-cell undo id.
 */
#include "Undo/cmd_changecell.h"

#include "Undo/UndoCommands.h"

cmd_changecell::cmd_changecell(const QString& oldValue, const QString& newValue, int row, int column,
                               const QAbstractItemModel* model)
    : m_oldValue(oldValue), m_newValue(newValue), m_row(row), m_column(column), m_model(model)
{
    setText(QStringLiteral("Recluster ") + oldValue + QLatin1Char(' ') + newValue);
}

void cmd_changecell::undo() {}

void cmd_changecell::Reapply() {}

int cmd_changecell::id() const { return UNDO_ID_CHANGECELL; }
