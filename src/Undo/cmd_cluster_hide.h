// Undo command of hiding or showing a group.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_cluster_hide : public QUndoCommand {
public:
    cmd_cluster_hide(const QString& fullName, int kind, bool hidden);
    ~cmd_cluster_hide() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    void SetHidden(bool hide);

    bool m_firstRedoDone = false;
    QString m_fullName;
    bool m_hidden;  // after the change
    int m_kind;     // 0 regular, 1 super
};
