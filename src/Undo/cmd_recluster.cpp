#include "Undo/cmd_recluster.h"

#include "Object/ObjectRegroup.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

namespace {
// Lay the groups out, from the stored layout first, and animate.
const int kReclusterFlags = 7;
}  // namespace

// Both directions pass the same kReclusterFlags and differ only in the property regrouped by.
cmd_recluster::cmd_recluster(const QString& oldProperty, const QString& newProperty)
    : m_oldProperty(oldProperty), m_newProperty(newProperty)
{
    // The label names both properties, e.g. "Recluster colour size" for a regrouping from colour
    // to size.
    setText(QStringLiteral("Recluster ") + oldProperty + QLatin1Char(' ') + newProperty);
}

void cmd_recluster::undo()
{
    UndoCommandScope scope;
    ObjectRecluster(m_oldProperty, kReclusterFlags);
}

void cmd_recluster::Reapply()
{
    UndoCommandScope scope;
    ObjectRecluster(m_newProperty, kReclusterFlags);
}

int cmd_recluster::id() const { return LOG_RECLUSTER; }
