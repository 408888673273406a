/*
 * Records each made object twice: in a map by object number, kept until LogNewObjectsForget clears
 * it, and as one journal record whose word LogNewObjectPack builds. The word is a versioned
 * QDataStream of the fields behind a magic number, then ClusterLayoutPack; unpacking reverses this
 * and refuses any mismatch.
 */
#include "tomove/JournalNewObjects.h"

#include <QDataStream>

#include "Cluster/ClusterLayout.h"
#include "tomove/Journal.h"

namespace {

const quint32 kMagic = 0x564f4231;  // "VOB1"

std::map<int, LogNewObject> s_made;

}  // namespace

void LogObjectNew(int obj, const LogNewObject& made)
{
    // A negative number is neither kept nor journalled.
    if (obj < 0) return;
    // A later object with the same number replaces the earlier one.
    s_made[obj] = made;
    LogWrite(LOG_OBJ_NEW, QString::number(obj), LogNewObjectPack(made));
}

const std::map<int, LogNewObject>& LogNewObjects() { return s_made; }

void LogNewObjectsForget() { s_made.clear(); }

QString LogNewObjectPack(const LogNewObject& made)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << kMagic << made.group << made.label << quint8(made.smiles ? 1 : 0) << made.text;
    return ClusterLayoutPack(bytes);
}

bool LogNewObjectUnpack(const QString& word, LogNewObject& made)
{
    bool ok = false;
    const QByteArray bytes = ClusterLayoutUnpack(word, &ok);
    if (!ok || bytes.isEmpty()) return false;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0;
    quint8 smiles = 0;
    LogNewObject read;
    in >> magic >> read.group >> read.label >> smiles >> read.text;
    // Trailing bytes, a smiles byte above 1 or an empty text make the whole word damaged, and made
    // stays untouched.
    if (in.status() != QDataStream::Ok || !in.atEnd() || magic != kMagic || smiles > 1 || read.text.isEmpty())
        return false;
    read.smiles = smiles != 0;
    made = read;
    return true;
}
