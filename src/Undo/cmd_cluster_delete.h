// Undo command of a group deletion; the objects and sub-groups come back
// through the other commands of the same macro.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_cluster_delete : public UndoCommandBase {
public:
    cmd_cluster_delete(const QString& fullName, int kind);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    QString m_fullName;
    int m_kind;  // 0 regular, 1 super
};
