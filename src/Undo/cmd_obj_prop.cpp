#include "Undo/cmd_obj_prop.h"

#include <QCoreApplication>

#include "Object/ObjectProps.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_obj_prop::cmd_obj_prop(int obj, const QString& name, const QString& oldValue, const QString& newValue,
                           bool oldDefined)
    : m_name(name), m_oldValue(oldValue), m_newValue(newValue), m_obj(obj), m_oldDefined(oldDefined)
{
    setText(QCoreApplication::translate("", "object property"));
}

void cmd_obj_prop::undo()
{
    UndoCommandScope scope;
    // A property the edit defined goes again: an empty value would still
    // define it (and keep an object protected).
    if (m_oldDefined)
        ObjectSetAttrib(m_obj, m_name, m_oldValue, false, false);
    else
        ObjectEraseAttrib(m_obj, m_name, false);
}

void cmd_obj_prop::Reapply()
{
    UndoCommandScope scope;
    ObjectSetAttrib(m_obj, m_name, m_newValue, false, true);
}

int cmd_obj_prop::id() const { return LOG_OBJ_PROP; }
