// Undo command of the scaling of the whole layout; the group positions come
// back through the group moves of the same macro.
#pragma once

#include <QUndoCommand>

class cmd_homothety : public QUndoCommand {
public:
    explicit cmd_homothety(float factor);
    ~cmd_homothety() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    float m_factor;
};
