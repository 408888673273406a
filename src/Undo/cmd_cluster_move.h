// Undo command of a group move.
#pragma once

#include <QString>

#include "Math3D/Math3D.h"
#include "Undo/UndoCommandBase.h"

class cmd_cluster_move : public UndoCommandBase {
public:
    // tag: the caller's mode text ("place", "place oldpos", ...).
    cmd_cluster_move(const QString& tag, const QString& fullName, int kind, const Vec3f& oldPos, const Vec3f& newPos);
    void undo() override;
    int id() const override;

    const QString& Tag() const { return m_tag; }
    const QString& GroupName() const { return m_fullName; }
    const Vec3f& OldPos() const { return m_oldPos; }
    const Vec3f& NewPos() const { return m_newPos; }

protected:
    // The fixed variant moves with PlaceFixed, which also moves fixed groups.
    cmd_cluster_move(const QString& text, bool fixed, const QString& tag, const QString& fullName, int kind,
                     const Vec3f& oldPos, const Vec3f& newPos);
    void Reapply() override;

private:
    void MoveTo(const Vec3f& pos);

    bool m_fixed = false;

    QString m_fullName;
    QString m_tag;
    Vec3f m_oldPos;
    Vec3f m_newPos;
    int m_kind;  // 0 regular, 1 super
};
