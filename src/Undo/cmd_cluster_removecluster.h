// Undo command of a sub-group leaving its super group.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_cluster_removecluster : public QUndoCommand {
public:
    cmd_cluster_removecluster(const QString& subName, int subKind, const QString& parentName);
    ~cmd_cluster_removecluster() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    QString m_subName;  // outside the parent
    QString m_parentName;
    QString m_subInside;  // inside the parent, after an undo
    int m_subKind;        // 0 regular, 1 super
};
