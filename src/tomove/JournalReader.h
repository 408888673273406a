// Reading the session journal: the header and one record at a time, each
// parsed into its keyword, its decoded fields and the structure of the
// keywords that have one.  Replay and compaction share it, so both step
// through a file the same way.  Counts read from the file are bounded by
// what remains of it and by kJournalMaxCount; a record cut by the end of the
// file, or holding a number that does not parse or is not finite where a
// structure needs one, comes back bad.
#pragma once

#include <vector>

#include <QByteArray>
#include <QColor>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectFilter.h"

const int kJournalMaxCount = 100000;

struct JournalHeader {
    QStringList files;        // decoded data-file paths
    QString groupingProperty; // decoded
    bool countGiven = false;  // false: the first word was the grouping property ("MolPort")
    QByteArray countWord;
    bool bad = false;         // a count out of range or a header cut short
};

struct JournalRecord {
    int type = -1;            // position of the keyword in g_logKeywords; -1 unknown
    QByteArray keyword;
    QList<QByteArray> words;  // every word after the keyword, as read (when the reader keeps them)
    QString f1, f2, f3;       // decoded fields; f3 of the three-field keywords (the raw slot word of "TAG_Current")
    QByteArray raw1, raw2;    // the first two words of the keywords with a structure
    // "LOGFOCUSTIME": the pairs read before the end mark or a bad pair.
    std::vector<std::pair<int, float>> focusTimes;
    // "COLPROP": the 3D slot and the four slots.
    int colored3DSlot = 0;
    ColoredDispOptions colouring;
    // "FILTERS".
    QString filterExpression;
    std::vector<FilterRule> filters;
    // "HIDDENPROP".
    QStringList names;
    // The word that made the record bad, with bad set; the record is not
    // applied, apart from the view times read before the bad pair.
    bool bad = false;
    QByteArray badWord;
    // The input ended inside the record: every writer ends a record with a
    // line end, so it is the torn tail of an interrupted write.
    bool cut = false;
    // Where the record's keyword begins, in bytes from the start of the input.
    qint64 start = 0;
    // Its place in the input: 1 for the first record.
    qint64 number = 0;
};

class JournalReader {
public:
    // keepWords: every record's words are kept as read (carrying records
    // over needs them, applying them does not).
    explicit JournalReader(QIODevice* device, bool keepWords = true);

    JournalHeader ReadHeader();
    // False at the end of the input (or on a stream error); otherwise the
    // next record.  Pass the same record each time: its parts are reused.
    bool Next(JournalRecord& record);
    // True when nothing but white space remains.
    bool AtEnd();
    // Bytes of the input read up to the reading position.
    qint64 Offset() const { return m_consumed - (m_buffer.size() - m_pos); }
    // Records read so far.
    qint64 RecordCount() const { return m_records; }

private:
    // The next word; empty at the end of the input.  Its bytes are valid
    // until the next call only.
    QByteArray Word();
    bool Fill();
    qint64 BytesLeft() const;
    // A word that must be there (bad when the input ended).
    QByteArray Need(JournalRecord& r);
    void Bad(JournalRecord& r, const QByteArray& word);
    bool NeedInt(JournalRecord& r, qint64& out);
    bool NeedReal(JournalRecord& r, double& out);
    bool NeedCount(JournalRecord& r, int wordsPerItem, int& out);
    bool ReadColour(JournalRecord& r, QColor& out);
    void ReadFocusTimes(JournalRecord& r);
    void ReadColouring(JournalRecord& r);
    void ReadFilters(JournalRecord& r);
    void ReadHiddenProperties(JournalRecord& r);

    QIODevice* m_device;
    bool m_keepWords;
    QByteArray m_buffer;
    QByteArray m_spill;  // a word that ran into the next block
    QByteArray m_lastWord1;  // the last first field, as read and decoded
    QString m_lastField1;
    int m_pos = 0;
    qint64 m_consumed = 0;  // bytes of the device taken into the buffer
    qint64 m_records = 0;
    bool m_ended = false;
    bool m_wordCut = false;  // the last word ran into the end of the input
};

// The header of the journal file at path; readable is false when the file
// cannot be opened.
JournalHeader JournalFileHeader(const QString& path, bool* readable = nullptr);
// The journal file at path holds edits of the objects that their data files
// do not hold: values, deletions and their undoing, protect flags, property
// removals and renames, view times, objects made in the session.  The
// header, groupings, group edits, layouts, colouring, filters, tags and
// hidden properties are none.  A file that cannot be read may hold any:
// true.  False when there is no file.
bool JournalHoldsEdits(const QString& path);

// The text fields of "FILTERS": "empty" is the empty text, any other word is
// percent-decoded, without the line-feed step of LogUnescape.
QString JournalFilterText(const QByteArray& word);
// The word of such a text, which reads back exactly: every byte but the
// unreserved ones percent-encoded, a line feed too (never as "ë"), and a
// text that is the word "empty" with its first letter encoded.
QByteArray JournalFilterWord(const QString& text);
