// Undo command of a group deletion; the objects and sub-groups come back
// through the other commands of the same macro.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_cluster_delete : public QUndoCommand {
public:
    cmd_cluster_delete(const QString& fullName, int kind);
    ~cmd_cluster_delete() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    QString m_fullName;
    int m_kind;  // 0 regular, 1 super
};
