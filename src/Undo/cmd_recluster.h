// Undo command of a regrouping by another property.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_recluster : public QUndoCommand {
public:
    cmd_recluster(const QString& oldProperty, const QString& newProperty);
    ~cmd_recluster() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    QString m_oldProperty;
    QString m_newProperty;
};
