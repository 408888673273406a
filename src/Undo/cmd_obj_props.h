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
    // Made once the writes are done: each written property's present value
    // is what a redo gives back.
    cmd_obj_props(const QString& text, const QStringList& names, std::vector<Value> values);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    void Set(const Value& v, bool mark);
    void Register() const;

    QStringList m_names;
    std::vector<Value> m_before;  // in the order written
    std::vector<Value> m_after;
};
