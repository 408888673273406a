// Undo command of a tool's run that wrote a value per object with the bulk
// writer: the whole run is one command.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "Undo/UndoCommandBase.h"

class cmd_obj_props : public UndoCommandBase {
public:
    // One write: the object, the property (its place in the names) and the
    // value the write replaced (defined: the object had the property).
    struct Value {
        int obj;
        int name;
        bool defined;
        QString value;
    };
    cmd_obj_props(const QString& text, const QStringList& names, std::vector<Value> values);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    // Puts the stored value back and keeps the one it replaces, so that a
    // redo gives back exactly what the undo took.
    void Swap(Value& v, bool mark);
    void Register() const;

    QStringList m_names;
    std::vector<Value> m_values;
};
