/*
 * Makes a tool run's bulk property writes undoable as one command. The constructor receives each
 * write's replaced value and reads each written property's present value from g_objAttribs, giving
 * a redo list in the same order. Undo restores the old values newest first, and redo writes the
 * new ones in order and marks them. Both directions then re-register every name with the property
 * list.
 */
#include "Undo/cmd_obj_props.h"

#include <utility>

#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_obj_props::cmd_obj_props(const QString& text, const QStringList& names, std::vector<Value> values)
    : m_names(names), m_before(std::move(values))
{
    setText(text);
    m_after.reserve(m_before.size());
    for (const Value& v : m_before) {
        Value now = v;
        // If the object or name is out of range, the write keeps its old value as its redo value.
        // Set's matching range checks skip it anyway.
        if (v.obj >= 0 && size_t(v.obj) < g_objAttribs.size() && v.name >= 0 && v.name < m_names.size()) {
            const QMap<QString, QString>& map = g_objAttribs[size_t(v.obj)];
            const auto it = map.constFind(m_names[v.name]);
            now.defined = it != map.cend();
            now.value = now.defined ? it.value() : QString();
        }
        m_after.push_back(std::move(now));
    }
}

void cmd_obj_props::Set(const Value& v, bool mark)
{
    // Writes to objects no longer in range are skipped instead of failing the whole command.
    if (v.obj < 0 || v.obj >= g_objCount || size_t(v.obj) >= g_objAttribs.size() || v.name < 0 ||
        v.name >= m_names.size())
        return;
    const QString& name = m_names[v.name];
    // A property the run defined goes again: an empty value would still define it.
    if (v.defined)
        ObjectSetAttribforLoop(v.obj, name, v.value, false, mark);
    else
        ObjectEraseAttrib(v.obj, name, false);
}

void cmd_obj_props::Register() const
{
    for (int k = 0; k < m_names.size(); ++k) {
        PropListAdd(m_names[k], k == m_names.size() - 1);
        PropListInvalidateType(m_names[k]);
    }
}

void cmd_obj_props::undo()
{
    UndoCommandScope scope;
    // Latest write first: an object written twice gets its first old value.
    for (auto it = m_before.rbegin(); it != m_before.rend(); ++it) Set(*it, false);
    Register();
}

void cmd_obj_props::Reapply()
{
    UndoCommandScope scope;
    for (const Value& v : m_after) Set(v, true);
    Register();
}

int cmd_obj_props::id() const { return LOG_OBJ_PROP; }
