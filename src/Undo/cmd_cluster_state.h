// Undo command of a change of a group's done mark.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_cluster_state : public QUndoCommand {
public:
    cmd_cluster_state(const QString& fullName, int kind, bool doneBefore, const float ownColour[4]);
    ~cmd_cluster_state() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    void SetDone(bool isDone);

    bool m_firstRedoDone = false;
    QString m_fullName;
    bool m_doneBefore;
    float m_ownColour[4];  // kept with the command, not used to undo
    int m_kind;            // 0 regular, 1 super
};
