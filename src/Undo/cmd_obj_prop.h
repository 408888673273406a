// Undo command of one property value change.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_obj_prop : public UndoCommandBase {
public:
    // oldDefined: the object had the property before the edit.
    cmd_obj_prop(int obj, const QString& name, const QString& oldValue, const QString& newValue, bool oldDefined);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    QString m_name;
    QString m_oldValue;
    QString m_newValue;
    int m_obj;
    bool m_oldDefined;
};
