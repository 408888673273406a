// Undo command of a regrouping by another property.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_recluster : public UndoCommandBase {
public:
    cmd_recluster(const QString& oldProperty, const QString& newProperty);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    QString m_oldProperty;
    QString m_newProperty;
};
