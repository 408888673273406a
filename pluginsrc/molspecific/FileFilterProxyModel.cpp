#include "molspecific/FileFilterProxyModel.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>

namespace {

// The wildcard pattern that matches the text itself.
QString LiteralWildcard(QString text)
{
    static const QRegularExpression special(QStringLiteral("([*?\\[])"));
    return text.replace(special, QStringLiteral("[\\1]"));
}

// Linux has no hidden attribute: a data directory is recognised by what it
// holds and by its name, the name of a file beside it without its last
// extension.
bool IsDataDirectory(const QFileInfo& info)
{
    if (!info.isDir()) return false;
    const QDir dir(info.absoluteFilePath());
    if (!dir.exists(QStringLiteral("log.log")) && !dir.exists(QStringLiteral("FingerPrints.Rfp"))) return false;
    const QString name = info.fileName();
    const QStringList siblings = info.dir().entryList({LiteralWildcard(name) + QStringLiteral(".*")},
                                                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& sibling : siblings)
        if (QFileInfo(sibling).completeBaseName() == name) return true;
    return false;
}

}  // namespace

bool FileFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!files) return false;
    const QFileInfo info = files->fileInfo(files->index(sourceRow, 0, sourceParent));
    return !info.isHidden() && !IsDataDirectory(info);
}
