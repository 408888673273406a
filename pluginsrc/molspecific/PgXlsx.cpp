#include "molspecific/PgXlsx.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/MolFileStereochem.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/SpreadSheet.h"
#include "Xlsx/XlsxDocument.h"
#include "molspecific/PgDrawHooks.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// The workbook Pg_IsWorkbook read, kept for the Pg_ReadXlsxFile that
// follows it (and for the opening that follows the check before it), so the
// file is unpacked once per opening.  fault: what stopped its reading, told
// to the user when its rows are read.
struct ReadBook {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    std::unique_ptr<XlsxDocument> book;
    QString fault;
};
ReadBook s_lastRead;

// A name ending in ".xlsx" or the bytes of a zip archive.
bool MeantAsWorkbook(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    if (info.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

bool SameVersion(const ReadBook& read, const QString& path)
{
    const QFileInfo info(path);
    return read.book && read.path == path && read.size == info.size() && read.modified == info.lastModified();
}

// The workbook as far as it can be read; a fault is traced.
ReadBook Load(const QString& path)
{
    ReadBook read;
    const QFileInfo info(path);
    read.path = path;
    read.size = info.size();
    read.modified = info.lastModified();
    read.book = std::make_unique<XlsxDocument>();
    if (!read.book->Load(path, &read.fault))
        DEBUG_TRACE("workbook %s: %s\n", path.toUtf8().constData(), read.fault.toUtf8().constData());
    return read;
}

std::unique_ptr<XlsxDocument> TakeRead(const QString& path)
{
    ReadBook read = std::move(s_lastRead);
    s_lastRead = ReadBook();
    if (!SameVersion(read, path)) read = Load(path);
    if (!read.fault.isEmpty()) MainMessage(Tr("Cannot read the workbook %1:\n%2").arg(path, read.fault));
    return std::move(read.book);
}

// The table holds at least n rows and the store as many slots: the opener
// made them ready, or they are made here.
void TableReadyFor(int old, int n)
{
    if (g_objAttribs.size() < size_t(n) || g_objAttribsChanged.size() < size_t(n)) {
        if (old > 0) {
            ObjectTableGrow(n);
            if (g_objAttribs.size() < size_t(n)) g_objAttribs.resize(size_t(n));
        } else {
            g_objAttribs.assign(size_t(n), {});
            ObjectTableAlloc(n);
        }
    }
    if (g_molStore.size() < size_t(n)) MolStoreResize(n);
}

// The letters a spreadsheet program shows above column c (from 1).
QString ColumnLetters(int c)
{
    QString letters;
    for (; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
    return letters;
}

// A column with an empty header would give a property without a name, which
// no save writes and nobody can pick: it is named after its letters, as the
// workbook shows it, with a number added when another column has that name.
void NameHeaderlessColumns(QStringList& names)
{
    for (int j = 0; j < names.size(); ++j) {
        if (!names[j].isEmpty()) continue;
        const QString base = Tr("Column %1").arg(ColumnLetters(j + 1));
        QString name = base;
        for (int k = 2; names.contains(name); ++k) name = base + QStringLiteral(" (%1)").arg(k);
        names[j] = name;
    }
}

// Marks the double bonds the SMILES leaves open that can be E or Z as
// either, so that the geometry of the 2D drawing does not fix them: outside
// rings RDKit finds them, in rings of 8 atoms or more any such bond is one.
void KeepOpenDoubleBondsOpen(RDKit::RWMol& mol)
{
    RDKit::MolOps::findPotentialStereoBonds(mol, false);
    const RDKit::RingInfo* rings = mol.getRingInfo();
    for (RDKit::Bond* bond : mol.bonds())
        if (bond->getBondType() == RDKit::Bond::DOUBLE && bond->getStereo() == RDKit::Bond::STEREONONE &&
            rings->minBondRingSize(bond->getIdx()) >= 8)
            bond->setStereo(RDKit::Bond::STEREOANY);
}

// Rows left without a molecule are set aside (marked deleted), not lost:
// the user learns which rows, and what becomes of them.
void TellRowsWithoutMolecule(const QList<int>& rows, bool smilesColumn)
{
    if (rows.isEmpty()) return;
    const auto tell = [](const QString& text) {
        std::printf("%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
        MainMessage(text);
    };
    if (!smilesColumn) {
        tell(Tr("The workbook has no \"SMILE\" column: its rows have no molecule. They are kept with their values "
                "(a save writes them as records without atoms), but not drawn."));
        return;
    }
    // A long list is cut: the box must fit on the screen.
    const int shown = 20;
    QStringList numbers;
    for (int k = 0; k < rows.size() && k < shown; ++k) numbers << QString::number(rows[k]);
    QString list = numbers.join(QStringLiteral(", "));
    if (rows.size() > shown) list += Tr(", ... (%1 rows in all)").arg(rows.size());
    tell(rows.size() == 1
                        ? Tr("Workbook row %1 has no molecule (no SMILES, or one that cannot be read). It is kept "
                             "with its values (a save writes it as a record without atoms), but not drawn.")
                                  .arg(list)
                        : Tr("Workbook rows %1 have no molecule (no SMILES, or one that cannot be read). They are "
                             "kept with their values (a save writes them as records without atoms), but not drawn.")
                                  .arg(list));
}

QByteArray Png(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return QByteArray();
    return png;
}

}  // namespace

bool Pg_IsWorkbook(const QString& path, int* lastRow, QString* fault)
{
    if (lastRow) *lastRow = 0;
    if (fault) fault->clear();
    if (!MeantAsWorkbook(path)) {
        s_lastRead = ReadBook();
        return false;
    }
    if (!SameVersion(s_lastRead, path)) s_lastRead = Load(path);
    if (lastRow) *lastRow = s_lastRead.book->LastRow();
    if (fault) *fault = s_lastRead.fault;
    return true;
}

int Pg_ReadXlsxFile(const QString& path, bool multipleFiles)
{
    if (path.isEmpty()) return 0;
    const std::unique_ptr<XlsxDocument> book = TakeRead(path);
    const int columns = book->LastColumn();
    const int rows = std::max(book->LastRow() - 1, 0);
    const int first = std::max(g_objCount, 0);
    TableReadyFor(first, first + rows);

    QStringList names;
    for (int j = 0; j < columns; ++j) names << book->Read(1, j + 1);
    NameHeaderlessColumns(names);
    g_objCount = first + rows;
    if (multipleFiles)
        for (int k = first; k < g_objCount; ++k) g_objAttribs[size_t(k)][QStringLiteral("SourceFile")] = path;

    const QList<int> skip = Pg_XlsxReadSmiles(*book, names, first, rows);
    const int image = names.indexOf(QStringLiteral("image"));
    std::vector<bool> property(size_t(columns), false);
    for (int j = 0; j < columns; ++j) {
        if (skip.contains(j + 1) || j == image) continue;
        property[size_t(j)] = true;
        // The combos are refreshed once the whole set is read.
        PropListAdd(names[j], false);
    }
    // Cell by cell: a sheet with a far-off cell costs its cells, not rows x columns.
    book->ForEachCell([&](int row, int column, const QString& text) {
        if (row < 2 || row > rows + 1 || !property[size_t(column - 1)] || text.isEmpty()) return;
        g_objAttribs[size_t(first + row - 2)][names[column - 1]] = text;
    });
    // The store keeps one slot more than the rows, as the table's growth leaves it.
    if (g_molStore.size() < size_t(g_objCount) + 1) MolStoreResize(g_objCount + 1);
    return rows;
}

QList<int> Pg_XlsxReadSmiles(const XlsxDocument& book, const QStringList& names, int first, int rows)
{
    const int s = names.indexOf(QStringLiteral("SMILE"));
    MainProgressCreate(rows, QString());
    bool stopped = false;
    QList<int> missing;  // workbook rows
    for (int i = 0; i < rows; ++i) {
        const int b = first + i;
        const bool ok = !stopped && s >= 0 && ObjFromSmiles(b, book.Read(i + 2, s + 1));
        SpreadSheetAddRow(b);
        if (ok) {
            ObjAtomSelectionNew(b);
            ObjCenterReplaced(b, 0.45f);
            g_bondUnit[b] = ObjBondUnit(b);
            g_objIs3D[b] = ObjIs3D(b) ? 1 : 0;
        } else if (!g_objDeleted[b]) {
            // The row keeps its properties; without a molecule it is skipped
            // everywhere, as a paste that cannot be read is.
            g_objDeleted[b] = 1;
            ++g_nbDeleted;
            SpreadSheetRefreshRow(b);
            missing << i + 2;
        }
        if ((i + 1) % 100 == 0) {
            MainStatusText(QString::asprintf("Molecules read: %5d", b + 1), 0);
            if (!stopped && !MainProgressUpdate(i + 1, QString())) stopped = true;
        }
    }
    MainProgressClose();
    TellRowsWithoutMolecule(missing, s >= 0);
    return {s + 1};
}

bool ObjFromSmiles(int obj, const QString& text)
{
    if (text.isEmpty()) return false;
    if (obj < 0 || obj >= g_objCount || size_t(obj) >= g_molStore.size()) {
        DEBUG_TRACE("ObjFromSmiles! %d\n", obj);
        return false;
    }
    std::unique_ptr<RDKit::RWMol> mol;
    try {
        RDKit::SmilesParserParams params;
        params.sanitize = true;
        params.removeHs = true;
        params.allowCXSMILES = true;
        params.parseName = true;
        mol.reset(RDKit::SmilesToMol(text.toStdString(), params));
        if (mol) {
            // A double bond the text leaves open stays open: the drawing
            // below would otherwise fix its geometry.
            KeepOpenDoubleBondsOpen(*mol);
            RDDepict::compute2DCoords(*mol);
            const RDKit::Conformer* conf = &mol->getConformer();
            RDKit::DetectBondStereoChemistry(*mol, conf);
            RDKit::WedgeMolBonds(*mol, conf);
        }
    } catch (...) {
        mol.reset();
    }
    if (!mol) {
        std::printf("error with smile %s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
        return false;
    }
    delete g_molStore[size_t(obj)];
    g_molStore[size_t(obj)] = mol.release();
    g_objIs3D[obj] = 0;
    g_objRotation[obj] = Quatf(1, 0, 0, 0);
    // No offset of an earlier molecule applies to this one.
    g_objCentroid[obj] = Vec3f();
    // A replaced molecule's atom selection fits the new one.
    if (g_atomSelection && g_atomSelection[obj]) ObjAtomSelectionRefit(obj);
    return true;
}

void Pg_XlsxWriteStructures(XlsxDocument& book, bool selectedOnly, int n)
{
    const int size = g_pgOptions.imageSize;
    // The pictures and SMILES read the molecules a fingerprint pass reads.
    if (FingerprintPassRunning()) FingerprintPassStop();
    book.Write(1, n + 2, QStringLiteral("SMILE"));
    const int objects = std::min(g_objCount, int(g_objAttribs.size()));
    int count = 0;
    for (int obj = 0; obj < objects; ++obj)
        if (!g_objDeleted[obj] && !g_objHidden[obj] && (!selectedOnly || ObjectSelectionSetOf(obj, g_curSelSet) != 0))
            ++count;
    MainProgressCreate(count, QString());
    int row = 2, missing = 0;
    bool stopped = false;
    for (int obj = 0; obj < objects && row <= XlsxDocument::RowLimit(); ++obj) {
        if (g_objDeleted[obj] || g_objHidden[obj]) continue;
        if (selectedOnly && ObjectSelectionSetOf(obj, g_curSelSet) == 0) continue;
        if ((row - 1) % 100 == 0 && !stopped && !MainProgressUpdate(row - 2, QString())) stopped = true;
        const QImage image =
                stopped ? QImage() : Pg_RenderObjectImage(obj, size, size, g_pgOptions.fgColor, g_pgOptions.bgColor);
        book.SetRowHeight(row, double(float(size) / 1.666f));
        book.SetColumnWidth(1, double(float(size) / 9.42f));
        if (image.isNull() || !book.InsertImage(row, 1, Png(image))) ++missing;
        const std::string smiles = ObjMolecule(obj) ? ObjSmiles(obj) : std::string();
        if (!smiles.empty()) book.Write(row, n + 2, QString::fromStdString(smiles));
        ++row;
    }
    MainProgressClose();
    if (missing > 0) DEBUG_TRACE("Pg_XlsxWriteStructures: %d of %d pictures missing\n", missing, row - 2);
}
