// What every undo command shares: the edit is made before its command is
// pushed, so the first redo (Qt's call at the push) only notes that it was
// made, and commands are never merged.
#pragma once

#include <QUndoCommand>

class UndoCommandBase : public QUndoCommand {
public:
    void redo() final;
    bool mergeWith(const QUndoCommand* other) override;

protected:
    UndoCommandBase() = default;
    // Makes the edit again: every redo but the first.
    virtual void Reapply() = 0;

private:
    bool m_firstRedoDone = false;
};
