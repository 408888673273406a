#include "molspecific/PgClipboard.h"

#include <algorithm>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QSaveFile>

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/ROMol.h>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/SDReader.h"
#include "SheetFrame/SpreadSheet.h"
#include "molspecific/PgDrawHooks.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "molspecific/VendorImport.h"
#include "molspecific/WorkerThreads.h"
#include "opengl/Picking.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainState.h"
#include "sirelmain/Startup.h"
#include "tomove/JournalNewObjects.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// The clipboard format of molecule editors, by its Linux and its Windows name.
const char* const kMdlct[] = {"MDLCT", "application/x-qt-windows-mime;value=\"MDLCT\""};
const char* const kMolfile = "chemical/x-mdl-molfile";

// The lines of "MDLCT" data read by their length bytes; false when they do
// not add up to the data.  Zero bytes after the last line are padding.
bool LinesByLength(const QByteArray& data, std::string& text)
{
    int pos = 0;
    while (pos < data.size()) {
        const int n = uchar(data[pos]);
        if (n == 0 && std::all_of(data.cbegin() + pos, data.cend(), [](char c) { return c == 0; })) break;
        if (pos + 1 + n > data.size()) return false;
        text.append(data.constData() + pos + 1, size_t(n));
        text += '\n';
        pos += 1 + n;
    }
    return !text.empty();
}

QString Title(int obj) { return ObjectGetAttrib(obj, g_builtinColumns.value(10, QStringLiteral(" Title"))); }

}  // namespace

std::string MolTextFromMdlct(const QByteArray& data)
{
    std::string text;
    if (LinesByLength(data, text)) return text;
    // The length bytes are broken: every byte below 32, "E" or apostrophe
    // but the last six becomes a line end, the first length byte dropped.
    QByteArray bytes = data.mid(1);
    for (int i = 0; i + 6 < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        if (c < 32 || c == 'E' || c == '\'') bytes[i] = '\n';
    }
    const int end = bytes.indexOf('\0');
    return std::string(bytes.constData(), size_t(end < 0 ? bytes.size() : end));
}

std::string SDstringFromClipBoard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    std::string text;
    if (mime) {
        for (const char* format : kMdlct)
            if (text.empty() && mime->hasFormat(QLatin1String(format)))
                text = MolTextFromMdlct(mime->data(QLatin1String(format)));
        if (text.empty() && mime->hasFormat(QLatin1String(kMolfile))) text = mime->data(QLatin1String(kMolfile)).toStdString();
    }
    if (text.empty()) {
        DEBUG_TRACE("Cannot read from clipboard\n");
        return text;
    }
    DebugPrintString(QStringLiteral("from clipboard: ") + QString::fromUtf8(text.data(), int(text.size())));
    return text;
}

namespace {

// The group of that full name, a regular one before a super group (a paste
// into a super group goes to its own objects); -1 for none.
int GroupNamed(const QString& name)
{
    const int regular = ClusterFindByName(name, 0);
    return regular >= 0 ? regular : ClusterFindByName(name, 1);
}

// Row obj, the next one, made from the text's first record and put into the
// group after its last occupied cell; a text RDKit cannot read leaves the row
// deleted, in no group (a compacted journal, which restates no group, makes
// it so again).  True when it has a molecule.
bool MakePastedObject(int obj, const std::string& text, int group, const QString& label)
{
    if (obj > 0) {
        ObjectTableGrow(obj + 1);
    } else {
        g_objAttribs.assign(1, {});
        ObjectTableAlloc(1);
        MolStoreResize(2);
    }
    // The store's spare slot belongs to nobody: what it may hold goes.
    delete g_molStore[size_t(obj)];
    g_molStore[size_t(obj)] = nullptr;
    const bool ok = ObjFromSDString(text, obj);
    g_objCount = obj + 1;
    SpreadSheetAddRow(obj);
    if (ok) {
        ObjAtomSelectionNew(obj);
        ObjCenterReplaced(obj, 0.45f);
        g_bondUnit[obj] = ObjBondUnit(obj);
        g_objIs3D[obj] = ObjIs3D(obj) ? 1 : 0;
    }
    g_objLabel[2][obj] = label;
    g_objList[obj] = -1;
    if (!g_molScaffoldLists.empty()) g_molScaffoldLists.resize(size_t(obj) + 1, -1);
    g_objGroup[obj] = ok ? group : -1;
    g_objHomeGroup[obj] = 0;
    ClusterClass* target = ClusterGroupAt(group);
    if (ok && target) {
        target->AddObject(obj, true, false, -1);
        // Home group 0's colour; grey when there are no home groups.
        ObjGenListHomeColor(obj);
        ObjectSetClusterAttrib(obj, group, true);
    } else if (!ok) {
        g_objDeleted[obj] = 1;
        ++g_nbDeleted;
        SpreadSheetRefreshRow(obj);
    }
    return ok;
}

}  // namespace

void Pg_PasteObject(int group)
{
    if (group < 0) {
        MainInfoPopup(Tr("Point at a group to paste the molecule into it."), 2);
        return;
    }
    ClusterClass* target = ClusterGroupAt(group);
    if (!target) {
        DEBUG_TRACE("Pg_PasteObject! %d\n", group);
        return;
    }
    const std::string text = SDstringFromClipBoard();
    if (text.empty()) {
        MainInfoPopup(Tr("The clipboard holds no molecule to paste."), 2);
        return;
    }

    // The other views keep arrays of the old length: they close, and the
    // first view takes the new row.  A group of another view is found in the
    // first one by its name.
    const QString name = target->FullName();
    const bool super = target->isSuper;
    const auto* groups = g_clusters;
    MainViewsReset();
    if (g_clusters != groups) {
        group = ClusterFindByName(name, super ? 1 : 0);
        target = ClusterGroupAt(group);
        if (!target) {
            DEBUG_TRACE("Pg_PasteObject: no group %s in the first view\n", name.toUtf8().constData());
            return;
        }
    }
    // The workers read the store: they stop first.
    const bool passStopped = FingerprintPassRunning();
    WorkerThreadsAbort();
    WorkerThreadsWait();

    // The data file lacks it: the journal keeps it, before its group's record.
    const int obj = std::max(g_objCount, 0);
    LogNewObject made;
    made.group = target->FullName();
    made.text = QByteArray::fromStdString(text);
    LogObjectNew(obj, made);
    const bool ok = MakePastedObject(obj, text, group, QString());
    if (ok) {
        g_setModified = true;
        MainSetWindowModified(true);
    } else {
        MainInfoPopup(Tr("The molecule on the clipboard cannot be read: it is left out."), 2);
    }
    MainViewSave();

    // The fingerprints are made again over the grown table: the file the
    // set had does not cover the new object.
    if ((ok || passStopped) && !g_fingerprintPath.isEmpty()) {
        QFile::remove(g_fingerprintPath);
        g_fingerprintsReload = true;
        g_fingerprintsLoaded = false;
        g_fingerprintsReady = false;
        WorkerThreadStart(g_bgThread, g_fingerprintPath.left(g_fingerprintPath.size() - g_fingerprintExt.size()),
                          g_objCount);
    }
    g_camera.viewChanged = true;
    g_needRedraw = true;
}

bool Pg_RemakeObject(int obj, const QString& group, const QString& label, bool smiles, const QByteArray& text)
{
    if (obj != std::max(g_objCount, 0)) return false;
    const int id = group.isEmpty() ? -1 : GroupNamed(group);
    if (!group.isEmpty() && id < 0) DEBUG_TRACE("Pg_RemakeObject: no group %s\n", group.toUtf8().constData());
    if (smiles) return Pg_ImportedObject(obj, label, QString::fromUtf8(text));
    MakePastedObject(obj, text.toStdString(), id, label);
    return true;
}

void Pg_CopyPicture()
{
    const int obj = ObjSelect;
    if (obj < 0) return;
    if (obj >= g_objCount) {
        DEBUG_TRACE("Pg_CopyPicture! %d\n", obj);
        return;
    }
    const int size = g_pgOptions.imageSize;
    const QImage image = Pg_RenderObjectImage(obj, size, size, g_pgOptions.fgColor, g_pgOptions.bgColor);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!image.isNull()) clipboard->setImage(image, QClipboard::Clipboard);
    const bool copied = !image.isNull() && !clipboard->image(QClipboard::Clipboard).isNull();
    MainInfoPopup((copied ? Tr("Copied picture ") : Tr("Picture format not handled for copy/paste: ")) + Title(obj), 1);
}

void ObjEdit(int obj)
{
    const RDKit::ROMol* mol = ObjMolecule(obj);
    if (!mol) {
        DEBUG_TRACE("ObjEdit!\n");
        return;
    }
    // The molecule as the store holds it: centred, without data fields.
    std::string record;
    for (const bool kekulize : {true, false}) {
        try {
            record = RDKit::MolToMolBlock(*mol, true, -1, kekulize);
            break;
        } catch (...) {
            record.clear();
        }
    }
    const QString path = QDir::current().filePath(QStringLiteral("tmp.mol"));
    if (record.empty()) {
        DEBUG_TRACE("ObjEdit: RDKit cannot write object %d\n", obj);
        MainMessage(Tr("Cannot write the molecule of %1").arg(Title(obj)));
        return;
    }
    record += "$$$$\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(record.data(), qint64(record.size())) != qint64(record.size()) ||
        !file.commit()) {
        DEBUG_TRACE("ObjEdit: %s: %s\n", path.toUtf8().constData(), file.errorString().toUtf8().constData());
        MainMessage(Tr("Cannot write %1:\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }

    QFile isis(g_installDataDir + QStringLiteral("isis.path"));
    if (!isis.open(QIODevice::ReadOnly)) {
        MainMessageC("No isis.path file!");
        return;
    }
    QByteArray line = isis.readLine(1000);
    while (!line.isEmpty() && (line.endsWith('\n') || line.endsWith('\r') || line.endsWith(' ') || line.endsWith('\t')))
        line.chop(1);
    const QString program = QString::fromUtf8(line);
    // Started directly with its argument, never through a shell; nothing
    // waits for it.
    if (!QProcess::startDetached(program, {QStringLiteral("tmp.mol")}, QDir::currentPath())) {
        const QString command = QLatin1Char('"') + program + QStringLiteral("\" tmp.mol");
        MainMessage(Tr("Execution of '%s' failed.").replace(QLatin1String("%s"), command));
    }
}
