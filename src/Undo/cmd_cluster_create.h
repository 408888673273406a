// Undo command of a group creation.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_cluster_create : public QUndoCommand {
public:
    cmd_cluster_create(const QString& fullName, bool super);
    ~cmd_cluster_create() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    bool m_super;
    QString m_fullName;
};
