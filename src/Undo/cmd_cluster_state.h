// Undo command of a change of a group's done mark.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_cluster_state : public UndoCommandBase {
public:
    cmd_cluster_state(const QString& fullName, int kind, bool doneBefore, const float ownColour[4]);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    void SetDone(bool isDone);

    QString m_fullName;
    bool m_doneBefore;
    float m_ownColour[4];  // kept with the command, not used to undo
    int m_kind;            // 0 regular, 1 super
};
