#include "Pg_RDKit/SDWriter.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <GraphMol/FileParsers/MolWriters.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>

#include "Cluster/ClusterLayout.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/SDReader.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/DataDirLock.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "tomove/Journal.h"
#include "tomove/JournalCompaction.h"
#include "tomove/JournalFileState.h"
#include "tomove/JournalNewObjects.h"

void (*g_saveStepSeam)(SaveStep step) = nullptr;

namespace {

void Step(SaveStep step)
{
    if (g_saveStepSeam) g_saveStepSeam(step);
}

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

// A field of one record that the SD text cannot give back as it is, and
// what the file holds instead.
struct FieldChange {
    QString field;  // empty: the record's name line
    QString what;
};

// Why RDKit's reader cannot give a data field of this name back, or empty:
// the name ends at its first ">", a line break splits the header line, and
// names beginning with "_" are RDKit's own, never written.
QString NameFault(const QString& name)
{
    if (name.startsWith(QLatin1Char('_'))) return Tr("left out: RDKit keeps names beginning with \"_\" to itself");
    if (name.contains(QLatin1Char('>'))) return Tr("left out: its name holds \">\"");
    if (name.contains(QLatin1Char('\n'))) return Tr("left out: its name holds a line break");
    return QString();
}

// The value as SD text can hold it.  The reader ends a value at its first
// empty line (the fields after it in the record are lost with it), takes a
// line beginning with "$$$$" for the record's end (the records after it
// are miscounted) and drops a carriage return that ends a line.  So empty
// lines are left out, such a line gets a blank before it and such a return
// is dropped; *what says so (empty when the value is written as it is).
QString WritableValue(const QString& value, QString* what)
{
    what->clear();
    if (!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')) &&
        !value.startsWith(QLatin1String("$$$$")))
        return value;
    bool empty = false, separator = false, returns = false;
    QStringList kept;
    for (QString line : value.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
            returns = true;
        }
        if (line.isEmpty()) {
            empty = true;
            continue;
        }
        if (line.startsWith(QLatin1String("$$$$"))) {
            line.prepend(QLatin1Char(' '));
            separator = true;
        }
        kept << line;
    }
    if (kept.isEmpty()) {
        *what = Tr("left out: it holds nothing but line breaks");
        return QString();
    }
    QStringList parts;
    if (empty) parts << Tr("written without its empty lines");
    if (returns) parts << Tr("written without the carriage returns at its line ends");
    if (separator) parts << Tr("written with a blank before each line beginning with \"$$$$\"");
    *what = parts.join(QStringLiteral("; "));
    return kept.join(QLatin1Char('\n'));
}

// The name as the record's first line can hold it.  A line break would
// split the record, and RDKit's supplier takes a first line beginning with
// "$$$$" for the end of a record: the first record of a file would become
// two, and every record after it would be counted one too far.  So line
// breaks become blanks and such a name gets a blank before it; *what says
// so (empty when the name is written as it is).
QString WritableName(QString name, QString* what)
{
    QStringList parts;
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'))) {
        name.replace(QLatin1Char('\r'), QLatin1Char(' '));
        name.replace(QLatin1Char('\n'), QLatin1Char(' '));
        parts << Tr("its line breaks written as blanks");
    }
    if (name.startsWith(QLatin1String("$$$$"))) {
        name.prepend(QLatin1Char(' '));
        parts << Tr("written with a blank before its leading \"$$$$\"");
    }
    *what = parts.join(QStringLiteral("; "));
    return name;
}

// ObjPropsToMol onto any molecule; what cannot be written as it is goes
// into changes when given.
void PropsToMol(int obj, RDKit::ROMol& mol, std::vector<FieldChange>* changes = nullptr)
{
    ClearDataFields(mol);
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
        const QString nameFault = NameFault(it.key());
        if (!nameFault.isEmpty()) {
            if (changes) changes->push_back({it.key(), nameFault});
            continue;
        }
        QString what;
        const QString value = WritableValue(it.value(), &what);
        if (!what.isEmpty() && changes) changes->push_back({it.key(), what});
        // Nothing but line breaks: left out, as RDKit reads an empty value as none.
        if (value.isEmpty() && !it.value().isEmpty()) continue;
        mol.setProp(it.key().toStdString(), value.toStdString());
    }
    const float viewTime = size_t(obj) < g_objViewTime.size() ? g_objViewTime[size_t(obj)] : 0.0f;
    if (viewTime > 100) mol.setProp("FocusTime", QString::number(double(viewTime), 'g', 6).toStdString());
    QString what;
    mol.setProp(RDKit::common_properties::_Name, WritableName(title, &what).toStdString());
    if (!what.isEmpty() && changes) changes->push_back({QString(), what});
}

void Translate(RDKit::ROMol& mol, const Vec3f& by)
{
    const RDGeom::Point3D d(by.x, by.y, by.z);
    for (auto it = mol.beginConformers(); it != mol.endConformers(); ++it)
        for (RDGeom::Point3D& p : (*it)->getPositions()) p += d;
}

// The stream RDKit's writer writes to: bytes go to the save file, whose
// own write errors are kept as well, and into the state they make.
class DeviceStreamBuf : public std::streambuf {
public:
    explicit DeviceStreamBuf(QIODevice& device) : m_device(device), m_buffer(size_t(1) << 16)
    {
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    }
    bool Failed() const { return m_failed; }
    LogFileState State()
    {
        LogFileState state;
        state.size = m_written;
        state.sha1 = m_hash.result();
        return state;
    }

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
        if (n > 0 && !m_failed) {
            m_hash.addData(pbase(), int(n));
            m_written += n;
        }
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return !m_failed;
    }

    QIODevice& m_device;
    std::vector<char> m_buffer;
    bool m_failed = false;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    qint64 m_written = 0;
};

// g_setReady is 0 for the whole of a save, whatever way it ends.
struct NotReadyWhileSaving {
    NotReadyWhileSaving() { g_setReady = 0; }
    ~NotReadyWhileSaving() { g_setReady = 1; }
};

// The record of the molecule; false when RDKit's writer refused it.
bool TryWrite(RDKit::SDWriter& writer, const RDKit::ROMol& mol, bool kekulize)
{
    writer.setKekulize(kekulize);
    bool ok = true;
    try {
        writer.write(mol);
    } catch (...) {
        ok = false;
    }
    writer.setKekulize(true);
    return ok;
}

// One object into the writer: its data fields put on its molecule, the
// molecule moved back to where it was read, perceived once, written and
// moved again.  A molecule RDKit cannot perceive or kekulise is written as
// it was read, its aromatic bonds as aromatic (type 4): the writer's own
// settings never cost a record.  perceived counts the objects perceived here;
// changes gets the fields not written as they are.  False when no record was
// written.
bool WriteObject(RDKit::SDWriter& writer, int obj, SaveKind kind, int& perceived, std::vector<FieldChange>& changes)
{
    const char* function = FunctionOf(kind);
    const QString title = g_objAttribs[size_t(obj)].value(g_builtinColumns.value(10, QStringLiteral(" Title")));
    if (!ObjMolecule(obj)) {
        DebugTrace(__FILE__, function, __LINE__, "RDKIT problem writing %d: %s\n", obj, title.toUtf8().constData());
        return false;
    }
    PropsToMol(obj, *ObjMolecule(obj), &changes);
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
    const bool perceivedOnce = g_stereoPerceived[obj] != 0;
    const bool written = (perceivedOnce && TryWrite(writer, mol, true)) || TryWrite(writer, mol, false);
    if (!written)
        DebugTrace(__FILE__, function, __LINE__, "RDKIT problem writing %d: %s\n", obj, title.toUtf8().constData());
    Translate(mol, Vec3f(-centroid.x, -centroid.y, -centroid.z));
    ClearDataFields(mol);
    return written;
}

// A row read without a structure (a workbook row whose SMILES is empty or
// unreadable, or such a row saved and read back as a record without atoms):
// deleted, so that nothing draws or computes it, but data of the user's
// that every save keeps, as a record with its fields and no atoms.  A paste
// that could not be read has no values and is no row.
bool RowWithoutStructure(int obj)
{
    if (!g_objDeleted[obj] || size_t(obj) >= g_objAttribs.size() || g_objAttribs[size_t(obj)].isEmpty()) return false;
    const RDKit::ROMol* mol = ObjMolecule(obj);
    return !mol || mol->getNumAtoms() == 0;
}

// The row's record: its data fields on a molecule without atoms.
bool WriteRowWithoutStructure(RDKit::SDWriter& writer, int obj, SaveKind kind, std::vector<FieldChange>& changes)
{
    RDKit::RWMol empty;
    PropsToMol(obj, empty, &changes);
    if (TryWrite(writer, empty, false)) return true;
    const QString title = g_objAttribs[size_t(obj)].value(g_builtinColumns.value(10, QStringLiteral(" Title")));
    DebugTrace(__FILE__, FunctionOf(kind), __LINE__, "RDKIT problem writing %d: %s\n", obj, title.toUtf8().constData());
    return false;
}

// A refused record ends with its "$$$$" line (the last one of a file may not).
bool EndsWithSeparator(const std::string& text)
{
    size_t end = text.size();
    while (end > 0) {
        const size_t start = text.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        const std::string line = text.substr(from, end - from);
        if (line.find_first_not_of(" \t\r\n") != std::string::npos) return line.compare(0, 4, "$$$$") == 0;
        if (start == std::string::npos) break;
        end = start;
    }
    return false;
}

// The records the reader refused, written back byte for byte before the
// objects that followed them in their files.
class RefusedWriter {
public:
    RefusedWriter(std::ostream& stream, bool active) : m_stream(stream), m_active(active) {}
    // The records that came before object obj (all that are left when obj
    // is past the objects).
    void Before(int obj)
    {
        while (m_active && m_next < g_refusedRecords.size() && g_refusedRecords[m_next].at <= obj) {
            Separate();
            const std::string& text = g_refusedRecords[m_next++].text;
            m_stream.write(text.data(), std::streamsize(text.size()));
            m_open = !EndsWithSeparator(text);
            if (m_open && !text.empty() && text.back() != '\n') m_stream.put('\n');
        }
    }
    // The refused records written so far.
    size_t Count() const { return m_next; }
    // A record read last from its file without "$$$$" gets it once a
    // record follows.
    void Separate()
    {
        if (!m_open) return;
        m_stream.write("$$$$\n", 5);
        m_open = false;
    }

private:
    std::ostream& m_stream;
    bool m_active;
    size_t m_next = 0;
    bool m_open = false;
};

// Asked before the file is replaced when some objects could not be written:
// true to save the others.
bool SaveTheRest(SaveKind kind, const QString& path, unsigned written, int objects)
{
    const QString text = kind == SaveKind::Selected ? QStringLiteral("Couldn't write all molecules!")
                                                    : Tr("Couldn't write all molecules! see log (F1)");
    const QString informative = Tr("%1 of %2 objects could not be written. Save the others to %3, or stop and "
                                   "leave it as it is?")
                                    .arg(objects - int(written))
                                    .arg(objects)
                                    .arg(QDir::toNativeSeparators(path));
    g_popupOpen = 1;
    const QMessageBox::StandardButton answer =
        ModalScript::Question(nullptr, Tr("Save File"), text, informative, QMessageBox::Save | QMessageBox::Cancel,
                              QMessageBox::Cancel, QMessageBox::Warning);
    g_popupOpen = 0;
    return answer == QMessageBox::Save;
}

// The fields of one written record that the file does not hold as they are.
struct RecordChanges {
    int record;  // in the file, from 1
    QString title;
    std::vector<FieldChange> fields;
};

// Tells the user which fields of which records the file does not hold as
// they are (the first 20); the session keeps them whole.
void TellChangedFields(const QString& path, const std::vector<RecordChanges>& records)
{
    const int shown = 20;
    QStringList lines;
    int total = 0;
    for (const RecordChanges& r : records) {
        const QString record = r.title.simplified().isEmpty()
                                       ? Tr("record %1").arg(r.record)
                                       : Tr("record %1 (%2)").arg(r.record).arg(r.title.simplified().left(40));
        for (const FieldChange& f : r.fields) {
            if (++total > shown) continue;
            lines << (f.field.isEmpty() ? Tr("%1, name line: %2").arg(record, f.what)
                                        : Tr("%1, field \"%2\": %3").arg(record, f.field.simplified().left(40), f.what));
        }
    }
    if (total == 0) return;
    if (total > shown) lines << Tr("... and %1 more").arg(total - shown);
    const QString text = Tr("%1 is saved, but an SD file cannot hold %2 value(s) as they are. This session keeps "
                            "them whole; the file holds them so:\n%3")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(total)
                                 .arg(lines.join(QLatin1Char('\n')));
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
    g_popupOpen = 1;
    ModalScript::Message(nullptr, text, Tr("Save File"));
    g_popupOpen = 0;
}

// A file written whole beside the one it replaces, not in place yet.
struct WrittenFile {
    std::unique_ptr<QSaveFile> file;
    LogFileState state;                  // of the bytes written
    std::vector<int> dropped;            // the objects left out (deleted, or not written)
    std::vector<RecordChanges> changed;  // fields it does not hold as they are
    size_t refusedLeftOut = 0;           // records the reader refused, not written
};

// Writes the objects of the kind beside path, and the refused records with
// them when withRefused is set, whole and checked but not in place (PutInPlace).
// Only a regular file (or a link to one, which stays) is replaced.  False,
// once the user has been told, when the write failed or was stopped.
bool WriteFile(const QString& path, SaveKind kind, bool withRefused, WrittenFile& out)
{
    const char* function = FunctionOf(kind);
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        MainMessage(Tr("Cannot save %1:\nit is not a regular file").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    FingerprintPassStop();

    out.file = std::make_unique<QSaveFile>(path);
    QSaveFile& file = *out.file;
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
        RefusedWriter refused(stream, withRefused);
        StopwatchStart();
        MainProgressCreate(g_objCount, QString());
        for (int obj = 0; obj < g_objCount; ++obj) {
            if (obj == g_objCount / 2) Step(SaveStep::Writing);
            refused.Before(obj);
            if (g_objDeleted[obj]) {
                if (kind == SaveKind::Selected) continue;
                if (!RowWithoutStructure(obj)) {
                    out.dropped.push_back(obj);
                    continue;
                }
            }
            if (kind == SaveKind::Selected && !g_objSelected[obj]) continue;
            if (obj % 100 == 0) {
                MainStatusText(QString::asprintf("Saved : %5d", saved), 0);
                if (!MainProgressUpdate(obj, QString())) {
                    stopped = true;
                    break;
                }
            }
            refused.Separate();
            const int record = int(writer.numMols() + refused.Count()) + 1;
            std::vector<FieldChange> changes;
            // One the user lets go is not in the file either: the journal
            // numbers the objects as the file does.
            const bool ok = g_objDeleted[obj] ? WriteRowWithoutStructure(writer, obj, kind, changes)
                                              : WriteObject(writer, obj, kind, perceived, changes);
            if (!ok && kind != SaveKind::Selected) out.dropped.push_back(obj);
            if (ok && !changes.empty()) {
                const QString title = g_builtinColumns.value(10, QStringLiteral(" Title"));
                out.changed.push_back({record, g_objAttribs[size_t(obj)].value(title), std::move(changes)});
            }
            ++saved;
        }
        if (!stopped) refused.Before(g_objCount);
        writer.flush();
        written = writer.numMols();
        StopwatchStop(QStringLiteral("sdwrite omol"));
    }
    MainProgressClose();

    if (!stopped) {
        DebugTrace(__FILE__, function, __LINE__, "ratio sanitized: %.2f\n",
                   double(float(perceived) * 100.0f / float(saved)));
        // The old file stays until the user has chosen.
        if (written != unsigned(saved - 1) && !SaveTheRest(kind, path, written, saved - 1)) stopped = true;
    }
    if (stopped) {
        MainInfoPopup(Tr("Saving stopped: %1 was not changed").arg(QDir::toNativeSeparators(path)), 2);
        return false;
    }
    stream.flush();
    if (!stream || buffer.Failed() || !file.flush()) {
        MainMessage(Tr("Cannot save %1:\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    out.state = buffer.State();
    out.refusedLeftOut = withRefused ? 0 : g_refusedRecords.size();
    Step(SaveStep::Written);
    return true;
}

// The written file takes the old one's place in one step; false, once the
// user has been told, when it cannot (the old file stays as it was).
bool PutInPlace(WrittenFile& written, const QString& path)
{
    if (written.file->commit()) return true;
    MainMessage(Tr("Cannot save %1:\n%2").arg(QDir::toNativeSeparators(path), written.file->errorString()));
    return false;
}

// Once the file is in place: what it left out or holds otherwise.
void TellWhatTheFileHolds(const QString& path, const WrittenFile& written)
{
    if (written.refusedLeftOut > 0) {
        MainInfoPopup(Tr("%1 saved; %2 record(s) that could not be read when the set was opened were left out")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(written.refusedLeftOut),
                      3);
    }
    TellChangedFields(path, written.changed);
}

// Another window's session numbers the objects by the file at path as it is
// (its journal, or the journal it left): replacing the file would move that
// session's edits onto other molecules.  True, once the user has been told
// (and, but for Save Selected, offered Save As, whose path goes into
// instead), when the file must stay as it is.
bool AnotherSessionsFile(const QString& path, SaveKind kind, QString& instead)
{
    instead.clear();
    const QString dir = Pg_DataDirOf(path);
    const QString file = QDir::toNativeSeparators(path);
    QString text;
    if (Pg_DataDirHeldElsewhere(dir) || Pg_LinkedDirHeldElsewhere(path))
        text = Tr("This data set is open in another Veldra window, which keeps its session journal: saving over %1 "
                  "here would move that window's edits onto other molecules.")
                   .arg(file);
    else if (Pg_DataDirForeign() && QFileInfo(dir) == QFileInfo(g_dataDir) && QFileInfo(dir + kJournalName).isFile())
        text = Tr("Another Veldra window left a session journal for %1 holding edits the file does not have: saving "
                  "over it here would move those edits onto other molecules.")
                   .arg(file);
    else if (Pg_UnresumedEditsOf(path))
        text = Tr("A session journal of %1 holds edits the file does not have, and this window has not resumed it: "
                  "saving over the file here would lose those edits or move them onto other molecules.")
                   .arg(file);
    else
        return false;
    DebugTrace(__FILE__, FunctionOf(kind), __LINE__, "%s\n", text.toUtf8().constData());
    if (kind == SaveKind::Selected) {
        MainMessage(text);
        return true;
    }
    g_popupOpen = 1;
    const QMessageBox::StandardButton answer =
        ModalScript::Question(nullptr, Tr("Save File"), text, Tr("Save under another name instead?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Warning);
    g_popupOpen = 0;
    if (answer == QMessageBox::Yes) instead = Pg_SaveFileDialog();
    return true;
}

// The changed marks of every object go: the file holds its edits.
void ClearChangedMarks()
{
    for (QMap<QString, bool>& changed : g_objAttribsChanged) changed.clear();
    if (g_objAttribsChanged.size() < size_t(std::max(g_objCount, 0))) g_objAttribsChanged.resize(size_t(g_objCount));
}

// What a save leaves behind whatever the journal: the file holds the edits,
// and the undo steps before it (which name objects it left out and states
// the new journal does not hold) are gone.
void AfterSave(const std::vector<int>& dropped)
{
    g_droppedObjects = dropped;
    UndoClearStacks();
    ClearChangedMarks();
}

// The layouts that go with the set into toDir: those there, and those of
// fromDir it lacks, each under its path in toDir.
std::vector<std::pair<QString, QByteArray>> LayoutsFor(const QString& fromDir, const QString& toDir)
{
    std::vector<std::pair<QString, QByteArray>> layouts = ClusterLayoutFiles(toDir);
    if (QFileInfo(fromDir) == QFileInfo(toDir)) return layouts;
    for (const auto& [path, text] : ClusterLayoutFiles(fromDir)) {
        const QString target = toDir + QFileInfo(path).fileName();
        if (!QFileInfo::exists(target)) layouts.emplace_back(target, text);
    }
    return layouts;
}

// Puts the written file in place at file with its new journal at journal: the
// header, the state of the written file, and what the file does not hold
// (the groups as they are, hidden values, colouring, filters), so that a
// session killed from then on resumes as it is; and the stored layouts
// (their paths in the journal's directory) numbered as the saved file
// numbers the objects (before: as they were numbered until now), so that a
// grouping left before the save comes back as it was left.  The journal
// and the layouts are written whole beside what they replace before the
// file is put in place, and take their places after it, the journal last
// (JournalFileState.h): a kill at any step leaves a file and a journal that
// belong together.  A journal already at journal belongs to the file as it
// was (an older session of that file, for Save As) and is replaced.  When the
// new journal cannot be written while one is there, nothing is replaced and
// the user is told; with none there, the file is saved without a journal, as
// when none can be made.  False when the file is not in place; the journal,
// the changed marks and g_droppedObjects are then as they were.
bool SaveWithJournal(WrittenFile& written, const QString& file, const QString& journal,
                     const std::vector<std::pair<QString, QByteArray>>& layouts)
{
    const QString dir = QFileInfo(journal).absolutePath() + QLatin1Char('/');
    const QString name = QFileInfo(journal).fileName();
    const LogNumbering before = LogObjectNumbering();
    const std::vector<int> droppedBefore = g_droppedObjects;
    const std::vector<QMap<QString, bool>> changedBefore = g_objAttribsChanged;
    const LogKept kept = LogFileKeep();
    auto goBack = [&] {
        LogFileBackTo(kept);
        LogPendingDrop(dir, name);
        g_droppedObjects = droppedBefore;
        g_objAttribsChanged = changedBefore;
    };
    // The file is what the journal's object numbers count from now on.
    g_droppedObjects = written.dropped;
    ClearChangedMarks();
    QString reason;
    bool pending = LogFileOpenPending(journal);
    if (pending) {
        LogWriteHeader({file}, g_groupByProperty);
        LogWriteFileState(written.state);
        LogRestateSaved();
        std::vector<std::pair<QString, QByteArray>> beside;
        for (const auto& [path, text] : layouts) beside.emplace_back(path + kLogPendingSuffix, text);
        ClusterLayoutFilesRestore(beside, before);
        pending = LogFileSyncPending(reason);
    } else {
        reason = g_logFile.errorString();
    }
    if (!pending && QFileInfo::exists(journal)) {
        goBack();
        MainMessage(Tr("Cannot save %1:\nthe session journal beside it cannot be written (%2).  The file and its "
                       "journal are left as they were.")
                        .arg(QDir::toNativeSeparators(file), reason));
        return false;
    }
    if (!pending) {
        LogFileClose();
        LogPendingDrop(dir, name);
        MainMessage(QCoreApplication::translate("", "cannot open logfile LogFileOpen 0"));
    }
    Step(SaveStep::JournalWritten);
    if (!PutInPlace(written, file)) {
        goBack();
        return false;
    }
    Step(SaveStep::Replaced);
    // The file holds the objects made in the session.
    LogNewObjectsForget();
    UndoClearStacks();
    if (pending) {
        if (!LogPendingPutInPlace(dir, name))
            // The session goes on in the journal left pending, which the next
            // opening puts in place: it belongs to the file.
            g_logFileName = journal + kLogPendingSuffix;
        else if (!LogFileAppend(journal))
            MainMessage(Tr("Cannot open logfile to append"));
    }
    Step(SaveStep::JournalReplaced);
    return true;
}

}  // namespace

void ObjPropsToMol(int obj)
{
    RDKit::ROMol* mol = ObjMolecule(obj);
    if (!mol || size_t(obj) >= g_objAttribs.size()) {
        DEBUG_TRACE("ObjPropsToMol! %d\n", obj);
        return;
    }
    PropsToMol(obj, *mol);
}

bool ObjWrite()
{
    if (g_dataFile.isEmpty() || g_objCount <= 0) return false;
    // SD text written over the user's workbook would lose it.
    if (g_dataFileIsWorkbook) {
        const QString path = Pg_SaveFileDialog();
        return !path.isEmpty() && ObjWriteAs(path);
    }
    QString instead;
    if (AnotherSessionsFile(g_dataFile, SaveKind::Save, instead)) return !instead.isEmpty() && ObjWriteAs(instead);
    NotReadyWhileSaving notReady;
    WrittenFile written;
    if (!WriteFile(g_dataFile, SaveKind::Save, true, written)) return false;
    if (g_opt.noLog) {
        if (!PutInPlace(written, g_dataFile)) return false;
        AfterSave(written.dropped);
        // No journal to start afresh: what one would remove goes all the same.
        Pg_DataDirAfresh(g_dataDir);
        Pg_SetIsFile(g_dataFile, QString());
    } else {
        const QString journal = g_logFileName.isEmpty() ? g_dataDir + kJournalName : g_logFileName;
        if (!SaveWithJournal(written, g_dataFile, journal, ClusterLayoutFiles(g_dataDir))) return false;
        // Made from the file as it was.
        Pg_RemoveFingerprintFile();
        Pg_SetIsFile(g_dataFile, journal);
    }
    TellWhatTheFileHolds(g_dataFile, written);
    MainSetWindowModified(false);
    g_setModified = false;
    Step(SaveStep::Saved);
    return true;
}

bool ObjWriteAs(const QString& path)
{
    if (path.isEmpty() || g_objCount <= 0) return false;
    QString instead;
    if (AnotherSessionsFile(path, SaveKind::SaveAs, instead)) return !instead.isEmpty() && ObjWriteAs(instead);
    NotReadyWhileSaving notReady;
    // Saved over its own data file, the set keeps what the reader refused.
    const bool ownFile = !g_dataFile.isEmpty() && QFileInfo(path) == QFileInfo(g_dataFile);
    WrittenFile written;
    if (!WriteFile(path, SaveKind::SaveAs, ownFile, written)) return false;

    const QString oldDir = g_dataDir;
    const bool withDir = !oldDir.isEmpty() && QFileInfo(oldDir).isDir();
    const bool journalled = withDir && !g_opt.noLog;
    if (journalled) {
        // The old journal is compacted against the old file, which keeps the
        // objects this save left out; it stays the set's journal until the
        // new file is in place.
        LogCleanup();
        const QString newDir = Pg_DataDirOf(path);
        if (!QFileInfo(newDir).isDir() && !QDir().mkdir(newDir))
            DEBUG_TRACE("cannot make the data directory %s\n", newDir.toUtf8().constData());
        if (!SaveWithJournal(written, path, newDir + kJournalName, LayoutsFor(oldDir, newDir))) return false;
    } else {
        if (!PutInPlace(written, path)) return false;
        LogCleanup();
        LogFileClose();
        AfterSave(written.dropped);
    }
    MainSetWindowModified(false);
    if (!ownFile) g_refusedRecords.clear();

    g_dataFile = path;
    g_dataFileIsWorkbook = false;
    const QString newDir = Pg_PrepareDataDir(path);
    if (!withDir) {
        Pg_SetIsFile(path, QString());
        TellWhatTheFileHolds(path, written);
        return true;
    }
    g_dataDir = newDir;
    Pg_LockDataDir(g_dataDir);
    if (journalled) {
        // Made from another file, or from this one as it was.
        Pg_RemoveFingerprintFile();
        Pg_SetIsFile(path, g_dataDir + kJournalName);
    } else {
        Pg_DataDirAfresh(g_dataDir);
        LogFileOpen(g_dataDir + kJournalName);  // none under "-nolog": the session goes on suspended
        Pg_SetIsFile(path, QString());
    }
    MainSetCurrentFile(g_dataFile);
    MainSetWindowModified(false);
    g_setModified = false;
    TellWhatTheFileHolds(path, written);
    Step(SaveStep::Saved);
    return true;
}

bool Pg_SelectionToSave()
{
    for (int obj = 0; obj < g_objCount; ++obj)
        if (!g_objDeleted[obj] && g_objSelected[obj]) return true;
    MainInfoPopup(Tr("Nothing is selected: no file was written"), 2);
    return false;
}

bool ObjWriteSelected(const QString& path)
{
    // With nothing selected an empty file would only replace what was there.
    if (path.isEmpty() || !Pg_SelectionToSave()) return false;
    // The journal numbers the objects of the set's own data file: the
    // selection alone there would move its edits onto other molecules.
    if (!g_dataFile.isEmpty() && QFileInfo(path) == QFileInfo(g_dataFile) && !g_opt.noLog &&
        QFileInfo::exists(g_dataDir + kJournalName)) {
        MainMessage(Tr("%1 is the data file of the open set, whose session journal numbers its molecules: Save "
                       "Selected writes the selection to another file.")
                        .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    QString instead;
    if (AnotherSessionsFile(path, SaveKind::Selected, instead)) return false;
    NotReadyWhileSaving notReady;
    WrittenFile written;
    if (!WriteFile(path, SaveKind::Selected, false, written) || !PutInPlace(written, path)) return false;
    TellWhatTheFileHolds(path, written);
    return true;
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
