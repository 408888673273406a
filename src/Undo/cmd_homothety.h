// Undo command of the scaling of the whole layout; the group positions come
// back through the group moves of the same macro.
#pragma once

#include "Undo/UndoCommandBase.h"

class cmd_homothety : public UndoCommandBase {
public:
    explicit cmd_homothety(float factor);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    float m_factor;
};
