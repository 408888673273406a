// Undo command of a spreadsheet cell edit.  The value itself is undone by the
// "object property" command the edit pushes next, so undo and redo do nothing.
#pragma once

#include <QString>
#include <QUndoCommand>

class QAbstractItemModel;

class cmd_changecell : public QUndoCommand {
public:
    cmd_changecell(const QString& oldValue, const QString& newValue, int row, int column,
                   const QAbstractItemModel* model);
    ~cmd_changecell() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    QString m_oldValue;
    QString m_newValue;
    int m_row;
    int m_column;
    const QAbstractItemModel* m_model;  // identifies the cell only; never used
};
