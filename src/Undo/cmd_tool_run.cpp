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
    for (size_t i = m_parts.size(); i-- > 0;) {
        Part& part = m_parts[i];
        if (part.command) {
            part.command->undo();
            continue;
        }
        // The grouping left is made again from its values: those the run
        // wrote before the regrouping go back first (the run may have
        // regrouped by the property it wrote).
        if (i > 0 && m_parts[i - 1].values) m_parts[--i].command->undo();
        part.toLayout = ClusterLayoutText();
        Regroup(part.from, part.fromLayout);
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
