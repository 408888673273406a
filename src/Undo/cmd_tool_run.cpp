#include "Undo/cmd_tool_run.h"

#include <utility>

#include "Cluster/ClusterLayout.h"
#include "Object/ObjectRegroup.h"
#include "Undo/UndoCommands.h"

namespace {

// Regroups by the property with its groups where the layout text puts them
// (laid out afresh when there is none), and animates as a regrouping does.
void Regroup(const QString& property, const QByteArray& layout)
{
    if (!layout.isEmpty()) ClusterLayoutForReplay(&layout);
    ObjectRecluster(property, 7);
    ClusterLayoutForReplay(nullptr);
}

}  // namespace

cmd_tool_run::cmd_tool_run(const QString& text) { setText(text); }

cmd_tool_run::~cmd_tool_run() = default;

void cmd_tool_run::Add(QUndoCommand* command, bool values)
{
    if (!command) return;
    // As a push would: the edit is made, its first redo only notes it.
    command->redo();
    Entry entry;
    entry.command.reset(command);
    entry.values = values;
    m_entries.push_back(std::move(entry));
}

void cmd_tool_run::AddRegroup(const QString& from, const QString& to, const QByteArray& layout)
{
    Entry entry;
    entry.from = from;
    entry.to = to;
    entry.fromLayout = layout;
    m_entries.push_back(std::move(entry));
}

void cmd_tool_run::undo()
{
    UndoCommandScope scope;
    // From the last regrouping back: each stretch between two regroupings
    // ends with the values written in it.
    size_t end = m_entries.size();
    for (;;) {
        size_t begin = end;
        while (begin > 0 && m_entries[begin - 1].command) --begin;
        const bool values = end > begin && m_entries[end - 1].values;
        for (size_t k = values ? end - 1 : end; k-- > begin;) m_entries[k].command->undo();
        // The values last: what the commands' undo wrote (a move writes the
        // object's group as its grouping value) is not the run's to keep.
        if (values) m_entries[end - 1].command->undo();
        if (begin == 0) break;
        Entry& regroup = m_entries[begin - 1];
        end = begin - 1;
        // The grouping left is made again from its values: those written
        // before the regrouping go back first too (the run may have
        // regrouped by the property it wrote).
        if (end > 0 && m_entries[end - 1].values) m_entries[end - 1].command->undo();
        regroup.toLayout = ClusterLayoutText();
        Regroup(regroup.from, regroup.fromLayout);
    }
}

void cmd_tool_run::Reapply()
{
    UndoCommandScope scope;
    for (Entry& entry : m_entries) {
        if (entry.command) {
            entry.command->redo();
            continue;
        }
        entry.fromLayout = ClusterLayoutText();
        Regroup(entry.to, entry.toLayout);
    }
}
