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
    Part part;
    part.command.reset(command);
    part.values = values;
    m_parts.push_back(std::move(part));
}

void cmd_tool_run::AddRegroup(const QString& from, const QString& to, const QByteArray& layout)
{
    Part part;
    part.from = from;
    part.to = to;
    part.fromLayout = layout;
    m_parts.push_back(std::move(part));
}

void cmd_tool_run::undo()
{
    UndoCommandScope scope;
    // From the last regrouping back: each stretch between two regroupings
    // ends with the values written in it.
    size_t end = m_parts.size();
    for (;;) {
        size_t begin = end;
        while (begin > 0 && m_parts[begin - 1].command) --begin;
        const bool values = end > begin && m_parts[end - 1].values;
        for (size_t k = values ? end - 1 : end; k-- > begin;) m_parts[k].command->undo();
        // The values last: what the commands' undo wrote (a move writes the
        // object's group as its grouping value) is not the run's to keep.
        if (values) m_parts[end - 1].command->undo();
        if (begin == 0) break;
        Part& regroup = m_parts[begin - 1];
        end = begin - 1;
        // The grouping left is made again from its values: those written
        // before the regrouping go back first too (the run may have
        // regrouped by the property it wrote).
        if (end > 0 && m_parts[end - 1].values) m_parts[end - 1].command->undo();
        regroup.toLayout = ClusterLayoutText();
        Regroup(regroup.from, regroup.fromLayout);
    }
}

void cmd_tool_run::Reapply()
{
    UndoCommandScope scope;
    for (Part& part : m_parts) {
        if (part.command) {
            part.command->redo();
            continue;
        }
        part.fromLayout = ClusterLayoutText();
        Regroup(part.to, part.toLayout);
    }
}
