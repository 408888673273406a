// Undo command of one run of a tool that writes a value per object: what the
// run pushed, the values it wrote and the regrouping it ended with, taken
// back and made again as one step.  The step lives on the stack of the
// grouping the run leaves shown, so that Undo there takes it back first.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_tool_run : public UndoCommandBase {
public:
    explicit cmd_tool_run(const QString& text);
    ~cmd_tool_run() override;

    // A command of the run, already pushed once (its first redo made).
    // values: the values the run wrote meanwhile (cmd_obj_props).
    void Add(QUndoCommand* command, bool values = false);
    // The run regrouped from the grouping `from`, whose groups `layout`
    // holds as a layout file would, to `to`.
    void AddRegroup(const QString& from, const QString& to, const QByteArray& layout);
    bool Empty() const { return m_entries.empty(); }
    // What the step holds, in the order made: a command, or null for a
    // regrouping.
    int EntryCount() const { return int(m_entries.size()); }
    const QUndoCommand* EntryAt(int i) const { return m_entries[size_t(i)].command.get(); }

    void undo() override;

protected:
    void Reapply() override;

private:
    struct Entry {
        std::unique_ptr<QUndoCommand> command;  // null for a regrouping
        bool values = false;
        QString from, to;
        // The groups of each grouping as the step left them: a regrouping
        // undone or redone puts them back there, live and in a replay alike,
        // whatever the layout files hold by then.
        QByteArray fromLayout, toLayout;
    };
    std::vector<Entry> m_entries;
};
