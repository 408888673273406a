// The context-help overlay: what each input does in the present situation,
// drawn over the top right corner of the scene.
//
// Rows come from two tab-separated tables in the install data folder
// ("helpfile.txt", then the plug-in's table), UTF-8, a byte-order mark
// honoured.  Line 1 names the columns; the shortcut and help columns are
// found by "Shortcut_<locale>" / "Help_<locale>" (falling back to en_US), the
// priority by "Prio".  Every field after the priority column speaks of one
// state bit: "1?1" the bit must be set, "1?0" it must be clear, "1?N" it joins
// OR-group |N| (set when N >= 1, clear otherwise); anything else is not
// tested.  A missing table, a header without the three columns, a short line
// or a line without help text costs that table or line alone.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

struct HelpRecord {
    QString shortcut;
    QString help;
    int priority = 0;
    bool hidden = false;
    uint32_t value = 0;  // bits the state must have among mask
    uint32_t mask = 0;   // bits tested as plain conditions
    std::vector<uint32_t> groupValues;  // per OR-group (ascending number): bits wanted set
    std::vector<uint32_t> groupMasks;   // per OR-group: bits taking part
};

struct HelpRow {
    int record = -1;
    std::vector<QIcon> pictures;
    std::vector<QRect> textRects;
    QStringList pieces;
    std::vector<QRect> pictureRects;
    QString shortcutText;  // one "%" where each picture goes
    QString helpText;
    QRect helpRect;
    QRect rightRow, leftRow;
};

// Column positions of a table's header, -1 when missing.
struct HelpColumns {
    int shortcut = -1;
    int help = -1;
    int priority = -1;
    bool Complete() const { return shortcut >= 0 && help >= 0 && priority >= 0; }
};

// localeName empty: only the en_US columns are looked for.
HelpColumns HelpFileParseHeader(const QString& line, const QString& localeName);
// False (record untouched) for a line that gives no record.
bool HelpFileParseLine(const QString& line, const HelpColumns& columns, HelpRecord& record);
// The 29-bit interaction state from the scene's input and pick state.
uint32_t ContextHelpStateMask();

class ContextHelp : public QObject {
    Q_OBJECT
public:
    explicit ContextHelp(QObject* parent);
    ~ContextHelp() override;
    // Recomputes the shown rows from the interaction state; nothing when the
    // state is the last one and force is false.  all: hidden rows included.
    void UpdateState(bool force, bool all);
    // The rectangle the shown rows occupy.
    QRect BoundingRect() const;
    // Loads the pictures of the inputs.
    void LoadIcons();
    // Rebuilds the rows after the key bindings changed.
    void Rebuild();
    // Reads both tables into records (called by the constructor).
    void ReadHelpFile();
    // Reads one table; false when it cannot be opened.
    bool ReadHelpTable(const QString& path, std::vector<HelpRecord>& out);
    void AddRow(int record);
    void RemoveRow(int record);
    void Layout();
    void Paint(QPainter* painter, int dx, int dy);
    void ShowAll();
    void SetTextSize(int size);

    std::vector<HelpRecord> records;
    QIcon pictures[20];
    QRect rightBox, leftBox;
    QFont font;
    int fontSize = 9;
    std::vector<std::unique_ptr<HelpRow>> rows;
    std::vector<int> shownRecords;
    QStringList inputNames;

private:
    bool Eligible(const HelpRecord& r, uint32_t state, bool all) const;
    int64_t m_lastMask = -1;  // no computed mask equals it
};

// The widget that paints the overlay inside the scene.
class HelpWidget : public QWidget {
    Q_OBJECT
public:
    HelpWidget(QWidget* parent, ContextHelp* help);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ContextHelp* m_help;
};

// The list of the configuration dialog: the overlay with a box per row.
class RenderArea : public QWidget {
    Q_OBJECT
public:
    RenderArea(QWidget* parent, ContextHelp* help);
    std::vector<bool> hidden;
    ContextHelp* help;
    std::vector<QRect> boxRects;
    std::vector<QRect> rowRects;
    QRect area;
    bool allShown = true;
    std::vector<int> recordOfRow;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The configuration dialog of the overlay's rows.
class hconfdiag : public QDialog {
    Q_OBJECT
public:
    explicit hconfdiag(ContextHelp* help);
    RenderArea* renderArea() const { return m_area; }

public slots:
    void accept() override;
    void reject() override;

private:
    RenderArea* m_area = nullptr;
    ContextHelp* m_help;
};

// The configuration of the context help's rows.
void ContextHelpConfigure(ContextHelp* help);
// The overlay of the main window's scene draws its text at this size.
void ContextHelpSetTextSize(int size);
// Forgets which help entries the user hid (settings group "Contexthelp") and
// shows them all again.
void ContextHelpReset();
