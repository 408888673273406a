// Undo command of a spreadsheet cell edit.  The value itself is undone by the
// "object property" command the edit pushes next, so undo and redo do nothing.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class QAbstractItemModel;

class cmd_changecell : public UndoCommandBase {
public:
    cmd_changecell(const QString& oldValue, const QString& newValue, int row, int column,
                   const QAbstractItemModel* model);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    QString m_oldValue;
    QString m_newValue;
    int m_row;
    int m_column;
    const QAbstractItemModel* m_model;  // identifies the cell only; never used
};
