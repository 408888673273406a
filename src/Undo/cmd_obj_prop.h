// Undo command of one property value change.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_obj_prop : public QUndoCommand {
public:
    // oldDefined: the object had the property before the edit.
    cmd_obj_prop(int obj, const QString& name, const QString& oldValue, const QString& newValue, bool oldDefined);
    ~cmd_obj_prop() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    QString m_name;
    QString m_oldValue;
    QString m_newValue;
    int m_obj;
    bool m_oldDefined;
};
