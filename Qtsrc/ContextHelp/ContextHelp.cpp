/*
 * Builds the context-help overlay: two tab-separated tables are parsed into HelpRecords sorted by
 * priority, and each record's conditions are tested against a bit mask of the live input and
 * selection state. UpdateState adds and removes HelpRows for the matching records, sorts them by
 * record index and calls Layout, which places the help column to the right of the shortcut column;
 * Paint draws that geometry. HelpWidget paints the overlay in the scene, while hconfdiag and its
 * RenderArea let the user hide rows. Hidden flags live in records and persist in the settings
 * group "Contexthelp" keyed by record index, so they can only be applied after the tables are
 * read.
 */
#include "ContextHelp/ContextHelp.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "Camera/Camera.h"
#include "Cluster/ClusterPlacement.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Preferences/SettingsFile.h"
#include "molspecific/PgHooks.h"
#include "opengl/Picking.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "sirelmain/Startup.h"
#include "tomove/Lasso.h"

namespace {

// A table is install data, but a damaged one must not take the memory.
constexpr int kMaxRecordsPerTable = 65536;
// Number of input pictures; kInputPictures and the inputNames set in the constructor follow the
// same order, so the name at index i uses the picture at index i.
constexpr int kInputCount = 10;

const char* const kInputPictures[kInputCount] = {
    ":/SirelMain/0Data/mouseL-big.png",      ":/SirelMain/0Data/mouseM-big.png",
    ":/SirelMain/0Data/mouseR-big.png",      ":/SirelMain/0Data/mouseL-big-drag.png",
    ":/SirelMain/0Data/mouseM-big-drag.png", ":/SirelMain/0Data/mouseR-big-drag.png",
    ":/SirelMain/0Data/mouseW-big.png",      ":/SirelMain/0Data/Shift.png",
    ":/SirelMain/0Data/Alt.png",             ":/SirelMain/0Data/Ctrl.png"};

// Matches a substring, so a longer title that contains the text counts too; the leftmost matching
// column wins, and -1 means none.
int FirstTitleContaining(const QStringList& titles, const QString& text)
{
    for (int i = 0; i < titles.size(); ++i)
        if (titles[i].contains(text)) return i;
    return -1;
}

}  // namespace

HelpColumns HelpFileParseHeader(const QString& line, const QString& localeName)
{
    const QStringList titles = line.split(QLatin1Char('\t'));
    HelpColumns c;
    if (!localeName.isEmpty()) {
        c.shortcut = FirstTitleContaining(titles, QStringLiteral("Shortcut_") + localeName);
        c.help = FirstTitleContaining(titles, QStringLiteral("Help_") + localeName);
    }
    // When either localized column is missing, each en_US column that exists replaces its
    // counterpart, so a localized shortcut column that was found also gives way to en_US.
    if (c.shortcut < 0 || c.help < 0) {
        const int s = FirstTitleContaining(titles, QStringLiteral("Shortcut_en_US"));
        const int h = FirstTitleContaining(titles, QStringLiteral("Help_en_US"));
        if (s >= 0) c.shortcut = s;
        if (h >= 0) c.help = h;
    }
    // The priority column has no locale.
    c.priority = FirstTitleContaining(titles, QStringLiteral("Prio"));
    return c;
}

bool HelpFileParseLine(const QString& line, const HelpColumns& columns, HelpRecord& record)
{
    // A header without all three columns gives no records.
    if (!columns.Complete()) return false;
    const QVector<QStringRef> fields = line.splitRef(QLatin1Char('\t'));
    const int n = fields.size();
    // The line must reach every named column; a line with fewer fields is dropped, not padded.
    if (n < 2 || columns.shortcut >= n || columns.help >= n || columns.priority >= n) return false;
    HelpRecord r;
    r.shortcut = fields[columns.shortcut].toString();
    r.help = fields[columns.help].toString();
    if (r.help.isEmpty()) return false;
    bool ok = false;
    // A priority that is not an integer sorts as 0.
    r.priority = fields[columns.priority].toInt(&ok);
    if (!ok) r.priority = 0;
    // Keyed by the group's magnitude, so storage follows the conditions
    // named, not the size of the number.
    std::map<uint64_t, std::pair<uint32_t, uint32_t>> groups;  // mask, value
    // Field k after the priority column speaks of state bit k-1; past 32 fields the bit index
    // wraps, so field 33 tests bit 0 again.
    for (int k = 1; columns.priority + k < n; ++k) {
        const QStringRef f = fields[columns.priority + k];
        // Only fields at least three characters long that start with '1' are conditions; the
        // second character is never examined.
        if (f.size() < 3 || f.at(0) != QLatin1Char('1')) continue;
        const uint32_t bit = 1u << ((k - 1) % 32);
        // The third character decides alone when it is 0 or 1, so a field like "1x10" is a plain
        // must-be-set condition and never reaches the group branch.
        const QChar third = f.at(2);
        if (third == QLatin1Char('1')) {
            r.mask |= bit;
            r.value |= bit;
        } else if (third == QLatin1Char('0')) {
            r.mask |= bit;
        } else {
            // Otherwise the text from the third character on is the group number, and text that
            // does not parse counts as group 0. Example: "1x3" on field 2 and "1x-3" on field 5
            // both join group 3, with mask bits 1 and 4 and only bit 1 wanted set.
            qlonglong number = f.mid(2).toLongLong(&ok);
            if (!ok) number = 0;
            const uint64_t magnitude = number < 0 ? uint64_t(0) - uint64_t(number) : uint64_t(number);
            auto& g = groups[magnitude];
            g.first |= bit;
            if (number >= 1) g.second |= bit;
        }
    }
    // The map iterates by ascending magnitude, so groupMasks and groupValues stay parallel and
    // ordered by group number.
    for (const auto& g : groups) {
        r.groupMasks.push_back(g.second.first);
        r.groupValues.push_back(g.second.second);
    }
    record = std::move(r);
    return true;
}

// Each bit is one yes/no fact about the scene at this moment, numbered as the table fields after
// Prio refer to them; bit 27 is set while the camera is closer than 60.
uint32_t ContextHelpStateMask()
{
    uint32_t s = 0;
    auto set = [&s](int bit, bool on) {
        if (on) s |= 1u << bit;
    };
    set(0, g_mouse.leftDown);
    set(1, g_mouse.middleDown);
    set(2, g_mouse.rightDown);
    set(3, g_mouse.shift);
    set(4, g_mouse.alt);
    set(5, g_mouse.control);
    set(6, ObjSelect >= 0);
    set(7, ClusterSelect >= 0);
    set(8, SclusterSelect >= 0);
    set(9, g_rootInnerCluster != nullptr);
    set(10, ClusterNameSelect >= 0);
    set(11, ClusterHandleSelect >= 0);
    set(12, ClusterDrop >= 0);
    set(13, BoxSelected >= 0);
    set(14, GraphSelect >= 0);
    set(15, g_minimapHover);
    set(16, g_padHover);
    set(17, g_tmpWindowHover);
    set(18, g_pinnedObject >= 0);
    set(19, g_currentObject >= 0);
    set(20, !g_selOrder.empty());
    set(21, ClustDrag >= 0);
    set(22, g_superDrag >= 0);
    set(23, g_lassoActive);
    set(24, g_plotPointDrag);
    set(25, g_tmpWindowDrag);
    set(26, g_clusterPlotOn);
    set(27, g_camera.distance < 60.0f);
    set(28, g_dragObject >= 0);
    return s;
}

// ---------------------------------------------------------------- overlay

ContextHelp::ContextHelp(QObject* parent) : QObject(parent)
{
    // Names a shortcut may put after a '%' to show an input picture; a name's index here is its
    // index into pictures.
    inputNames = QStringList{"MouseL", "MouseM", "MouseR", "MouseLd", "MouseMd",
                             "MouseRd", "MouseW", "Shift", "Alt", "Ctrl"};
    fontSize = g_dOptions.contextHelpTextSize;
    font = QFont(QStringLiteral("Arial"), fontSize);
    // The records must exist before the saved hidden flags below are applied, since those flags
    // are keyed by record index.
    ReadHelpFile();
    SettingsStoreGuard();
    ProgramSettings settings;
    settings.beginGroup(QStringLiteral("Contexthelp"));
    for (const QString& key : settings.childKeys()) {
        bool ok = false;
        int n = key.toInt(&ok);
        if (!ok) n = 0;
        // Keys outside the record range are ignored.
        if (n >= 0 && n < int(records.size())) records[size_t(n)].hidden = settings.value(key).toBool();
    }
}

ContextHelp::~ContextHelp() = default;

bool ContextHelp::ReadHelpTable(const QString& path, std::vector<HelpRecord>& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    // An empty file counts as read, and so does one whose header lacks a column: only a failure to
    // open returns false.
    if (in.atEnd()) return true;
    // The locale's columns are looked for only when a translation is loaded; otherwise only en_US
    // is.
    const QString localeName = g_translatorLoaded ? QLocale().name() : QString();
    const HelpColumns columns = HelpFileParseHeader(in.readLine(), localeName);
    if (!columns.Complete()) return true;
    int kept = 0;
    // Stops at the end, on a stream error, or after kMaxRecordsPerTable kept records; lines that
    // give no record do not count toward the cap.
    while (!in.atEnd() && in.status() == QTextStream::Ok && kept < kMaxRecordsPerTable) {
        HelpRecord r;
        if (HelpFileParseLine(in.readLine(), columns, r)) {
            out.push_back(std::move(r));
            ++kept;
        }
    }
    return true;
}

void ContextHelp::ReadHelpFile()
{
    std::vector<HelpRecord> read;
    // Return values are ignored, so a missing table simply adds nothing.
    ReadHelpTable(g_installDataDir + QStringLiteral("helpfile.txt"), read);
    ReadHelpTable(g_installDataDir + Pg_HelpFileName(), read);
    // Equal priorities: the one read later comes first.
    std::reverse(read.begin(), read.end());
    // Highest priority first. A record's index in this final order is what rows, shownRecords and
    // the saved hidden flags refer to, so editing a table can move saved flags onto other records.
    std::stable_sort(read.begin(), read.end(),
                     [](const HelpRecord& a, const HelpRecord& b) { return a.priority > b.priority; });
    records = std::move(read);
}

void ContextHelp::LoadIcons()
{
    // Until this runs, pictures holds null icons; AddRow copies from it, so rows built before this
    // call keep null input pictures.
    for (int i = 0; i < kInputCount; ++i) pictures[i] = QIcon(QString::fromLatin1(kInputPictures[i]));
}

bool ContextHelp::Eligible(const HelpRecord& r, uint32_t state, bool all) const
{
    if (r.hidden && !all) return false;
    // Every plain condition must hold exactly; parsing sets value bits only inside mask.
    if ((state & r.mask) != r.value) return false;
    // A group fails when none of its bits is in its wanted state. Example: mask 0b101, value 0b001
    // and state 0b100 give state^value 0b101, whose complement shares no bit with the mask, so the
    // record is out; with state 0, the clear bit 2 matches and the group passes.
    for (size_t j = 0; j < r.groupMasks.size(); ++j)
        if ((r.groupMasks[j] & ~(state ^ r.groupValues[j])) == 0) return false;
    return true;
}

void ContextHelp::UpdateState(bool force, bool all)
{
    const uint32_t state = ContextHelpStateMask();
    // Because m_lastMask starts at -1, the first call always rebuilds, whatever force is.
    if (int64_t(state) == m_lastMask && !force) return;
    // shown marks the records that already have a row; indices in shownRecords that are out of
    // range are skipped.
    std::vector<char> shown(records.size(), 0);
    for (int r : shownRecords)
        if (r >= 0 && size_t(r) < shown.size()) shown[size_t(r)] = 1;
    for (size_t i = 0; i < records.size(); ++i) {
        const bool eligible = Eligible(records[i], state, all);
        if (eligible && !shown[i]) {
            AddRow(int(i));
            shown[i] = 1;
        } else if (!eligible && shown[i]) {
            RemoveRow(int(i));
            shown[i] = 0;
        }
    }
    // Rows are appended in the order they appear, so sorting by record index puts them back into
    // priority order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const std::unique_ptr<HelpRow>& a, const std::unique_ptr<HelpRow>& b) {
                         return a->record < b->record;
                     });
    m_lastMask = state;
    // Layout also rewrites shownRecords from the sorted rows.
    Layout();
}

void ContextHelp::AddRow(int record)
{
    if (record < 0 || size_t(record) >= records.size()) return;
    // Splitting at word boundaries keeps runs of non-word characters as their own parts, so a '%'
    // ends the part before a name. Example: "Click %MouseL to pick" yields "Click", " %",
    // "MouseL", " ", "to", " ", "pick", and the text becomes "Click % to pick" with one picture.
    static const QRegularExpression wordBoundary(QStringLiteral("\\b"));
    auto row = std::make_unique<HelpRow>();
    row->record = record;
    row->helpText = records[size_t(record)].help;
    const QStringList parts = records[size_t(record)].shortcut.split(wordBoundary, Qt::SkipEmptyParts);
    QString text;
    for (int p = 0; p < parts.size(); ++p) {
        const QString& part = parts[p];
        if (!part.endsWith(QLatin1Char('%'))) {
            text += part;
            continue;
        }
        text += part.left(part.size() - 1);
        // A '%' in the last part has no name after it, so it is dropped and the scan ends.
        if (p + 1 >= parts.size()) break;
        const QString name = parts[++p];
        // Action names are tried before input names. A '%' is written only when a picture is
        // pushed, which keeps one '%' per entry in pictures; Layout relies on this.
        if (QAction* action = MainActionByName(name)) {
            if (!action->icon().isNull()) {
                row->pictures.push_back(action->icon());
                text += QLatin1Char('%');
            }
            // The action's shortcut, if it has one, follows the icon in the platform's text form.
            if (!action->shortcut().isEmpty())
                text += QStringLiteral(" (") + action->shortcut().toString(QKeySequence::NativeText) +
                        QStringLiteral(") ");
            continue;
        }
        // A name that is neither an action nor an input disappears from the text.
        const int input = inputNames.indexOf(name);
        if (input >= 0) {
            row->pictures.push_back(pictures[input]);
            text += QLatin1Char('%');
        }
    }
    row->shortcutText = text;
    rows.push_back(std::move(row));
    shownRecords.push_back(record);
}

void ContextHelp::RemoveRow(int record)
{
    // Removes every row and every shownRecords entry for that record; an index that is not shown
    // changes nothing.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [record](const std::unique_ptr<HelpRow>& r) { return r->record == record; }),
               rows.end());
    shownRecords.erase(std::remove(shownRecords.begin(), shownRecords.end(), record), shownRecords.end());
}

void ContextHelp::Layout()
{
    const QFontMetrics fm(font);
    // m is the margin around each row: twice the font leading, but at least 8 px.
    const int m = 2 * std::max(4, fm.leading());
    leftBox = QRect();
    rightBox = QRect();
    const int flags = Qt::TextWordWrap | Qt::AlignRight;
    std::vector<QSize> helpSize(rows.size());
    int widest = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Help text wraps at 200 px; widest becomes the width of the help column.
        helpSize[i] = fm.boundingRect(QRect(0, 0, 200, 400), flags, rows[i]->helpText).size();
        widest = std::max(widest, helpSize[i].width());
    }
    int y = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        HelpRow& row = *rows[i];
        const int h = helpSize[i].height();
        // Help text is right-aligned inside the column, and each row band starts m above its text.
        // Example: with m 8 and a text 30 high, the first band spans y -8 to 37 and the next text
        // starts at y 46.
        row.helpRect = QRect(widest + m - helpSize[i].width(), y, helpSize[i].width(), h);
        row.rightRow = QRect(0, y - m, widest + 2 * m, h + 2 * m);
        rightBox = rightBox.united(row.rightRow);
        y += h + 2 * m;
    }
    int lineWidth = 0;
    for (auto& rowPtr : rows) {
        HelpRow& row = *rowPtr;
        // Each '%' written by AddRow splits the line; a square picture as tall as the text follows
        // every piece but the last, as long as pictures remain.
        row.pieces = row.shortcutText.split(QLatin1Char('%'));
        row.textRects.clear();
        row.pictureRects.clear();
        int x = 0;
        for (int p = 0; p < row.pieces.size(); ++p) {
            QRect box = fm.boundingRect(QRect(0, 0, 100000, 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                        row.pieces[p]);
            box.moveTo(x, 0);
            row.textRects.push_back(box);
            if (p + 1 == row.pieces.size()) {
                // lineWidth, the widest shortcut line over all rows, sets the width of the left
                // column.
                lineWidth = std::max(lineWidth, x + box.width());
                break;
            }
            const int s = box.height();
            if (row.pictureRects.size() < row.pictures.size())
                row.pictureRects.push_back(QRect(x + box.width(), box.top(), s, s));
            x += box.width() + s;
        }
    }
    const int leftWidth = lineWidth + 2 * m;
    y = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        HelpRow& row = *rows[i];
        for (QRect& r : row.textRects) r.translate(m, y);
        for (QRect& r : row.pictureRects) r.translate(m, y);
        const int h = helpSize[i].height();
        // Left bands take the help text's height, so both halves of a row line up even though the
        // shortcut is a single line.
        row.leftRow = QRect(0, y - m, leftWidth, h + 2 * m);
        leftBox = leftBox.united(row.leftRow);
        y += h + 2 * m;
    }
    for (auto& row : rows) {
        // The right column moves to the right of the left one.
        row->helpRect.translate(leftWidth, 0);
        row->rightRow.translate(leftWidth, 0);
    }
    // With no rows, rightBox stays null, so the union in BoundingRect ignores it.
    if (!rightBox.isNull()) rightBox.translate(leftWidth, 0);
    shownRecords.clear();
    for (const auto& row : rows) shownRecords.push_back(row->record);
}

void ContextHelp::Paint(QPainter* painter, int dx, int dy)
{
    // A missing or inactive painter draws nothing.
    if (!painter || !painter->isActive()) return;
    painter->save();
    painter->translate(dx, dy);
    painter->setFont(font);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform |
                            QPainter::HighQualityAntialiasing);
    // The option's opacity is clamped into a colour alpha.
    const int alpha = std::clamp(g_dOptions.contextHelpOpacity, 0, 255);
    painter->fillRect(leftBox, QColor(0, 128, 255, alpha));
    painter->fillRect(rightBox, QColor(0, 255, 255, alpha));
    painter->setPen(Qt::black);
    for (size_t i = 0; i < rows.size(); ++i) {
        const HelpRow& row = *rows[i];
        painter->drawText(row.helpRect, Qt::TextWordWrap | Qt::AlignRight | Qt::AlignVCenter, row.helpText);
        for (size_t p = 0; p < row.textRects.size() && int(p) < row.pieces.size(); ++p)
            painter->drawText(row.textRects[p], Qt::AlignLeft, row.pieces[int(p)]);
        for (size_t p = 0; p < row.pictureRects.size() && p < row.pictures.size(); ++p) {
            const QRect& r = row.pictureRects[p];
            const int s = r.height();
            if (s <= 0) continue;
            const QPixmap pm = row.pictures[p].pixmap(s, s).scaled(s, s);
            painter->drawPixmap(r, pm);
        }
        // A separator runs under every row but the last, across both columns.
        if (i + 1 < rows.size()) painter->drawLine(row.leftRow.bottomLeft(), row.rightRow.bottomRight());
    }
    painter->restore();
}

QRect ContextHelp::BoundingRect() const { return rightBox.united(leftBox); }

void ContextHelp::Rebuild()
{
    // Clearing rows and shownRecords makes UpdateState build every eligible row afresh, which
    // picks up new action shortcuts and icons; hidden records stay out.
    rows.clear();
    shownRecords.clear();
    UpdateState(true, false);
}

void ContextHelp::ShowAll()
{
    for (HelpRecord& r : records) r.hidden = false;
}

void ContextHelp::SetTextSize(int size)
{
    if (size == fontSize) return;
    fontSize = size;
    font = QFont(QStringLiteral("Arial"), size);
    // Only the geometry is redone; which rows are shown does not change.
    Layout();
}

// ---------------------------------------------------------------- widgets

HelpWidget::HelpWidget(QWidget* parent, ContextHelp* help) : QWidget(parent), m_help(help)
{
    setWindowFlags(Qt::WindowFlags());
    setAttribute(Qt::WA_TranslucentBackground);
}

void HelpWidget::paintEvent(QPaintEvent*)
{
    if (!m_help) return;
    QPainter painter(this);
    // The widget is the overlay's bounding box; the first row's margin lies above y 0.
    const QRect box = m_help->BoundingRect();
    m_help->Paint(&painter, -box.left(), -box.top());
}

RenderArea::RenderArea(QWidget* parent, ContextHelp* help) : QWidget(parent), help(help)
{
    setObjectName(QStringLiteral("RenderArea"));
    QRect box = help->BoundingRect();
    // The overlay is drawn offset by 32,32, which leaves a 32 px strip at the top for the
    // show/hide-all box and one at the left for the per-row boxes.
    box.moveTo(32, 32);
    area = box.united(QRect(0, 0, 32, 32));
    resize(area.size());
    for (const auto& row : help->rows) {
        // Hit tests use only y, so the row rectangle keeps the right column's x.
        const QRect r = row->rightRow.translated(0, 32);
        rowRects.push_back(r);
        const int centre = (r.top() + r.bottom()) / 2;
        // Each row's check box is 16 px square at x 8, centred on the row band.
        boxRects.push_back(QRect(8, centre - 8, 16, 16));
        // hidden is a copy; changes stay in this widget until the dialog is accepted.
        const bool isHidden = row->record >= 0 && size_t(row->record) < help->records.size() &&
                              help->records[size_t(row->record)].hidden;
        hidden.push_back(isHidden);
        recordOfRow.push_back(row->record);
    }
}

void RenderArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    help->Paint(&painter, 32, 32);
    painter.setPen(Qt::black);
    const QRect header(8, 8, 16, 16);
    if (allShown) painter.drawRect(header);
    else painter.fillRect(header, QColor(0, 0, 0, 127));
    painter.drawText(QPoint(64, 20), QCoreApplication::translate("", "Show/hide all"));
    for (size_t i = 0; i < boxRects.size(); ++i) {
        if (hidden[i]) painter.fillRect(boxRects[i], QColor(0, 0, 0, 127));
        else painter.drawRect(boxRects[i]);
    }
}

void RenderArea::mouseReleaseEvent(QMouseEvent* event)
{
    const int y = event->pos().y();
    // A click in the top strip sets every row to one state: if all were shown they all become
    // hidden, otherwise all become shown.
    if (y < 32) {
        const bool wasAll = allShown;
        allShown = !allShown;
        std::fill(hidden.begin(), hidden.end(), wasAll);
        update();
        return;
    }
    for (size_t i = 0; i < rowRects.size(); ++i) {
        // A click at any x inside a row's band toggles that row and leaves allShown as it is.
        if (y >= rowRects[i].top() && y <= rowRects[i].bottom()) {
            hidden[i] = !hidden[i];
            update();
            return;
        }
    }
}

hconfdiag::hconfdiag(ContextHelp* help) : QDialog(nullptr), m_help(help)
{
    // Marks a popup as open until accept, reject or ContextHelpConfigure clears it.
    g_popupOpen = 1;
    setObjectName(QStringLiteral("HelpConfigDiag"));
    resize(480, 488);
    setWindowTitle(QCoreApplication::translate("HelpConfigDiag", "Dialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &hconfdiag::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &hconfdiag::reject);

    // Rows are rebuilt with hidden records included before RenderArea copies them, so the user can
    // see hidden rows and show them again.
    help->UpdateState(true, true);
    m_area = new RenderArea(nullptr, help);
    m_area->setBackgroundRole(QPalette::Base);
    m_area->setAutoFillBackground(false);
    m_area->resize(600, 600);
    auto* scroll = new QScrollArea(this);
    scroll->setBackgroundRole(QPalette::Light);
    scroll->setAutoFillBackground(true);
    // The scroll area takes the render area as its widget.
    scroll->setWidget(m_area);
    layout->insertWidget(0, scroll);
    setAutoFillBackground(true);
    QRect box = help->BoundingRect();
    box.moveTo(16, 16);
    box = box.united(QRect(-16, -16, 16, 16));
    // The dialog is sized from the overlay's extent plus margins, replacing the first 480x488.
    resize(box.width() + 50, box.height() + 100);
}

void hconfdiag::accept()
{
    RenderArea& a = *m_area;
    for (size_t i = 0; i < a.recordOfRow.size(); ++i) {
        const int r = a.recordOfRow[i];
        // The user's choices go into records by record index; the overlay is then rebuilt without
        // the hidden rows.
        if (r >= 0 && size_t(r) < m_help->records.size()) m_help->records[size_t(r)].hidden = a.hidden[i];
    }
    m_help->UpdateState(true, false);
    SettingsStoreGuard();
    ProgramSettings settings;
    settings.beginGroup(QStringLiteral("Contexthelp"));
    // A row shown again loses its key, so the choice holds after a restart.
    for (size_t i = 0; i < a.recordOfRow.size(); ++i) {
        const QString key = QString::number(a.recordOfRow[i]);
        if (a.hidden[i]) settings.setValue(key, true);
        else settings.remove(key);
    }
    settings.endGroup();
    g_popupOpen = 0;
    QDialog::accept();
}

void hconfdiag::reject()
{
    // Rebuilds without hidden rows, leaving the all-rows view the dialog opened with; records keep
    // their old flags.
    m_help->UpdateState(true, false);
    g_popupOpen = 0;
    QDialog::reject();
}

// ---------------------------------------------------------------- entry points

void ContextHelpConfigure(ContextHelp* help)
{
    // A null overlay does nothing.
    if (!help) return;
    hconfdiag dialog(help);
    ModalScript::Exec(&dialog);
    g_popupOpen = 0;  // also when the window manager closed it
}

namespace {
ContextHelp* MainOverlay()
{
    // Null when the main window or its scene does not exist yet.
    if (!g_mainWindow || !g_mainWindow->scene) return nullptr;
    return g_mainWindow->scene->m_contextHelp;
}
}  // namespace

void ContextHelpSetTextSize(int size)
{
    if (ContextHelp* help = MainOverlay()) help->SetTextSize(size);
}

void ContextHelpReset()
{
    SettingsStoreGuard();
    // Removes the whole group, then clears the flags in memory and rebuilds, so the stored
    // settings and the overlay agree.
    ProgramSettings().remove(QStringLiteral("Contexthelp"));
    if (ContextHelp* help = MainOverlay()) {
        help->ShowAll();
        help->Rebuild();
    }
}
