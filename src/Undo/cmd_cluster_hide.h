// Undo command of hiding or showing a group.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_cluster_hide : public UndoCommandBase {
public:
    cmd_cluster_hide(const QString& fullName, int kind, bool hidden);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    void SetHidden(bool hide);

    QString m_fullName;
    bool m_hidden;  // after the change
    int m_kind;     // 0 regular, 1 super
};
