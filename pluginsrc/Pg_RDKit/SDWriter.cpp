#include "Pg_RDKit/SDWriter.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <GraphMol/FileParsers/MolWriters.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "tomove/Journal.h"
#include "tomove/JournalCompaction.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

const QString kJournalName = QStringLiteral("log.log");

enum class SaveKind { Save, SaveAs, Selected };

const char* FunctionOf(SaveKind kind)
{
    switch (kind) {
    case SaveKind::Save:
        return "ObjWrite";
    case SaveKind::SaveAs:
        return "ObjWriteAs";
    case SaveKind::Selected:
        break;
    }
    return "ObjWriteSelected";
}

// The data fields a save put on the molecule go again afterwards.
void ClearDataFields(RDKit::ROMol& mol)
{
    for (const std::string& name : mol.getPropList(false, false)) mol.clearProp(name);
}

void Translate(RDKit::ROMol& mol, const Vec3f& by)
{
    const RDGeom::Point3D d(by.x, by.y, by.z);
    for (auto it = mol.beginConformers(); it != mol.endConformers(); ++it)
        for (RDGeom::Point3D& p : (*it)->getPositions()) p += d;
}

// The stream RDKit's writer writes to: bytes go to the save file, whose
// own write errors are kept as well.
class DeviceStreamBuf : public std::streambuf {
public:
    explicit DeviceStreamBuf(QIODevice& device) : m_device(device), m_buffer(size_t(1) << 16)
    {
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    }
    bool Failed() const { return m_failed; }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        const qint64 n = pptr() - pbase();
        if (n > 0 && !m_failed && m_device.write(pbase(), n) != n) m_failed = true;
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return !m_failed;
    }

    QIODevice& m_device;
    std::vector<char> m_buffer;
    bool m_failed = false;
};

// g_setReady is 0 for the whole of a save, whatever way it ends.
struct NotReadyWhileSaving {
    NotReadyWhileSaving() { g_setReady = 0; }
    ~NotReadyWhileSaving() { g_setReady = 1; }
};

// One object into the writer: its data fields put on its molecule, the
// molecule moved back to where it was read, perceived once, written and
// moved again.  perceived counts the objects perceived here.
void WriteObject(RDKit::SDWriter& writer, int obj, SaveKind kind, int& perceived)
{
    const char* function = FunctionOf(kind);
    const QString title = g_objAttribs[size_t(obj)].value(g_builtinColumns.value(10, QStringLiteral(" Title")));
    if (!ObjMolecule(obj)) {
        DebugTrace(__FILE__, function, __LINE__, "RDKIT problem writing %d: %s\n", obj, title.toUtf8().constData());
        return;
    }
    ObjPropsToMol(obj);
    const Vec3f centroid = g_objCentroid[obj];
    Translate(*ObjMolecule(obj), centroid);

    if (!g_stereoPerceived[obj]) {
        const bool ok = kind == SaveKind::SaveAs ? ObjPerceive(obj) : ObjPerceiveForSave(obj, function);
        if (ok) ++perceived;
    }
    // Perception may have replaced the molecule.
    RDKit::ROMol& mol = *ObjMolecule(obj);
    if (kind == SaveKind::Save && g_stereoPerceived[obj]) {
        // Hydrogen counts that the writing would recompute lower are kept.
        if (auto* rw = dynamic_cast<RDKit::RWMol*>(&mol)) {
            try {
                RDKit::MolOps::adjustHs(*rw);
            } catch (...) {
                DebugTrace(__FILE__, function, __LINE__, "%s! %d\n", function, obj);
            }
        }
    }
    try {
        writer.write(mol);
    } catch (...) {
        DebugTrace(__FILE__, function, __LINE__, "RDKIT problem writing %d: %s\n", obj, title.toUtf8().constData());
    }
    Translate(mol, Vec3f(-centroid.x, -centroid.y, -centroid.z));
    ClearDataFields(mol);
}

// Writes the objects of the kind to path.  True when the new file is in
// place; dropped then holds the deleted objects left out.
bool WriteFile(const QString& path, SaveKind kind, std::vector<int>& dropped)
{
    const char* function = FunctionOf(kind);
    FingerprintPassStop();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        MainMessage(Tr("Cannot save %1:\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    DeviceStreamBuf buffer(file);
    std::ostream stream(&buffer);
    bool stopped = false;
    int saved = 1;
    int perceived = 0;
    unsigned written = 0;
    {
        RDKit::SDWriter writer(&stream, false);
        StopwatchStart();
        MainProgressCreate(g_objCount, QString());
        for (int obj = 0; obj < g_objCount; ++obj) {
            if (g_objDeleted[obj]) {
                if (kind != SaveKind::Selected) dropped.push_back(obj);
                continue;
            }
            if (kind == SaveKind::Selected && !g_objSelected[obj]) continue;
            if (obj % 100 == 0) {
                MainStatusText(QString::asprintf("Saved : %5d", saved), 0);
                if (!MainProgressUpdate(obj, QString())) {
                    stopped = true;
                    break;
                }
            }
            WriteObject(writer, obj, kind, perceived);
            ++saved;
        }
        writer.flush();
        written = writer.numMols();
        StopwatchStop(QStringLiteral("sdwrite omol"));
    }
    MainProgressClose();

    if (stopped) {
        MainInfoPopup(Tr("Saving stopped: %1 was not changed").arg(QDir::toNativeSeparators(path)), 2);
        return false;
    }
    stream.flush();
    if (!stream || buffer.Failed() || !file.commit()) {
        MainMessage(Tr("Cannot save %1:\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }

    DebugTrace(__FILE__, function, __LINE__, "ratio sanitized: %.2f\n", double(float(perceived) * 100.0f / float(saved)));
    if (written != unsigned(saved - 1)) {
        MainInfoPopup(kind == SaveKind::Selected ? QStringLiteral("Couldn't write all molecules!")
                                                 : Tr("Couldn't write all molecules! see log (F1)"),
                      2);
    }
    return true;
}

// The changed marks of every object go: the file holds its edits.
void ClearChangedMarks()
{
    for (QMap<QString, bool>& changed : g_objAttribsChanged) changed.clear();
    if (g_objAttribsChanged.size() < size_t(std::max(g_objCount, 0))) g_objAttribsChanged.resize(size_t(g_objCount));
}

// A new journal at path with the set's header.  One that is there already
// belongs to an older session of that file: replaying it onto the set just
// saved would corrupt it, so it goes first.
void StartJournal(const QString& path)
{
    if (!g_opt.noLog && QFileInfo(path).isFile() && !QFile::remove(path))
        DEBUG_TRACE("cannot remove the journal %s\n", path.toUtf8().constData());
    LogFileOpen(path);
    LogWriteHeader({g_dataFile}, g_groupByProperty);
}

void CopyLayoutFiles(const QString& fromDir, const QString& toDir)
{
    const QDir from(fromDir);
    const QFileInfoList layouts =
        from.entryInfoList(QStringList{QStringLiteral("*.layout")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& layout : layouts) {
        const QString target = toDir + layout.fileName();
        if (!QFileInfo::exists(target)) QFile::copy(layout.absoluteFilePath(), target);
    }
}

}  // namespace

void ObjPropsToMol(int obj)
{
    RDKit::ROMol* mol = ObjMolecule(obj);
    if (!mol || size_t(obj) >= g_objAttribs.size()) {
        DEBUG_TRACE("ObjPropsToMol! %d\n", obj);
        return;
    }
    ClearDataFields(*mol);
    const QString index = g_builtinColumns.value(3, QStringLiteral(" Index"));
    const QString titleName = g_builtinColumns.value(10, QStringLiteral(" Title"));
    QString title;
    const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
    for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
        if (it.key() == titleName) {
            title = it.value();
            continue;
        }
        if (it.key() == index || it.key().isEmpty() || !PropListIsShown(it.key())) continue;
        mol->setProp(it.key().toStdString(), it.value().toStdString());
    }
    const float viewTime = size_t(obj) < g_objViewTime.size() ? g_objViewTime[size_t(obj)] : 0.0f;
    if (viewTime > 100) mol->setProp("FocusTime", QString::number(double(viewTime), 'g', 6).toStdString());
    // A line break in the name line would split the record.
    title.replace(QLatin1Char('\r'), QLatin1Char(' '));
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    mol->setProp(RDKit::common_properties::_Name, title.toStdString());
}

void ObjWrite()
{
    if (g_dataFile.isEmpty() || g_objCount <= 0) return;
    // SD text written over the user's workbook would lose it.
    if (g_dataFileIsWorkbook) {
        const QString path = Pg_SaveFileDialog();
        if (!path.isEmpty()) ObjWriteAs(path);
        return;
    }
    NotReadyWhileSaving notReady;
    std::vector<int> dropped;
    if (!WriteFile(g_dataFile, SaveKind::Save, dropped)) return;
    // The file is what the journal's object numbers are renumbered against.
    g_droppedObjects = dropped;

    const QString journal = g_logFileName.isEmpty() ? g_dataDir + kJournalName : g_logFileName;
    LogFileClose();
    LogFileDelete();
    StartJournal(journal);
    ClearChangedMarks();
    MainSetWindowModified(false);
    g_setModified = false;
}

void ObjWriteAs(const QString& path)
{
    if (path.isEmpty() || g_objCount <= 0) return;
    NotReadyWhileSaving notReady;
    std::vector<int> dropped;
    if (!WriteFile(path, SaveKind::SaveAs, dropped)) return;

    MainSetWindowModified(false);
    // The old journal is compacted against the old file, which keeps the
    // objects this save left out.
    LogCleanup();
    LogFileClose();
    g_droppedObjects = dropped;

    const QString oldDir = g_dataDir;
    g_dataFile = path;
    g_dataFileIsWorkbook = false;
    const QString newDir = Pg_PrepareDataDir(path);
    if (oldDir.isEmpty() || !QFileInfo(oldDir).isDir()) return;
    g_dataDir = newDir;
    CopyLayoutFiles(oldDir, g_dataDir);
    StartJournal(g_dataDir + kJournalName);
    ClearChangedMarks();
    MainSetCurrentFile(g_dataFile);
    MainSetWindowModified(false);
    g_setModified = false;
}

void ObjWriteSelected(const QString& path)
{
    if (path.isEmpty() || g_objCount <= 0) return;
    NotReadyWhileSaving notReady;
    std::vector<int> dropped;
    WriteFile(path, SaveKind::Selected, dropped);
}

void Pg_SaveToOutFile()
{
    if (!g_outputPath.isEmpty()) ObjWriteAs(g_outputPath);
}

QString Pg_SaveFileDialog()
{
    g_popupOpen = 1;
    const QString path = ModalScript::GetSaveFileName(nullptr, Tr("Save File"), QString(), Tr("Molecule Files (*.sdf)"));
    g_popupOpen = 0;
    return path;
}
