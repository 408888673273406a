// Reading the session journal: the header and one record at a time, each
// parsed into its keyword, its decoded fields and the structure of the
// keywords that have one.  Replay and compaction share it, so both step
// through a file the same way.  Counts read from the file are bounded by
// what remains of it and by kJournalMaxCount; a record cut by the end of the
// file, or holding a number that does not parse or is not finite where a
// structure needs one, comes back bad.
//
// Every writer writes printable ASCII words between white space.  A word
// holding any other byte (the run of NUL bytes a power loss leaves in
// place of what was written, say) is no record at all, nor an unknown
// keyword: the record it falls in comes back damaged, and the reading goes
// on at the next whole record after the damage, so that a damaged middle
// costs the records it hit and nothing after it.
//
// A record ends where the next begins: after its words come the end of the
// input or a keyword.  One followed by anything else (a line written twice,
// as a copying tool or a damaged disk can leave) has words that do not fit
// it, and none of them is taken as a value: it comes back damaged too.  A
// keyword line written twice, or a record's last line, is damage alone: the
// record stands.
//
// After damage the reading resumes only at the start of a line (or right
// after the bad bytes, which may have taken the line end) that begins a
// record as the writers lay one out: the keyword and each field on a line
// of their own, fields of the kinds its writers write ("UNDO" numbers that
// make its own place in the journal, an empty second field of "HOMOTHETY"),
// and the next keyword at the start of the line after them.  So the name,
// object and value of a property named like a keyword read as that record
// only where they are what such a record holds.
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
    // Bytes no writer writes in it: the reading went on at the first whole
    // record after them, which is damagedBytes from the start.
    bool damaged = false;
    qint64 damagedBytes = 0;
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
    // line end, so it is the torn tail of an interrupted write.  So is a
    // damaged record that no whole record follows.
    bool cut = false;
    // Bytes no writer writes were met in the record (bad, badWord
    // "damaged"), or its words do not fit it (misfit, badWord the word at
    // fault): the reading went on at the next whole record, which begins
    // damagedBytes after the start of this one.
    bool damaged = false;
    bool misfit = false;
    // The damaged bytes hold no record: a keyword line, or the last line of
    // the record before, written twice.  The record after them takes this
    // number again.
    bool noRecord = false;
    qint64 damagedBytes = 0;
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
    // The next word; empty at the end of the input, and after a word holding
    // a byte no writer writes (m_garbled) until the reading resumes.  Its
    // bytes are valid until the next call only.
    QByteArray Word();
    bool Fill();
    qint64 BufferStart() const { return m_consumed - m_buffer.size(); }
    // Back or on to a place of the buffer (one a probe kept).
    void Rewind(qint64 offset) { m_pos = int(offset - BufferStart()); }
    JournalHeader ReadHeaderWords();
    // Next's reading of the record that begins at the reading position.
    bool ReadRecord(JournalRecord& r);
    // Reports the damage met in r and resumes the reading after it.
    void Damaged(JournalRecord& r);
    // After damage: on to the next word that begins whole records (false:
    // none before the end of the input).
    bool Resync();
    // A record whose words do not fit it: reported, and the reading resumes
    // at the next whole record.
    void Misfit(JournalRecord& r, int fields);
    // Whether the next record, or the end, begins at the reading position
    // (which is kept): a known keyword, or an unknown one with its two fields
    // before the next; damage and a torn tail are told with the next.
    bool RecordBeginsHere();
    // Whether the word at the reading position (which is kept) is the last
    // line of r written again, and a record or the end follows it.
    bool LastLineRepeated(const JournalRecord& r);
    // Whether whole records begin at the reading position (which is kept).
    bool WholeRecordsHere();
    // Whether r is laid out and filled as its writers write one.
    bool Plausible(const JournalRecord& r) const;
    // Whether whole records begin at from, where the reading then goes on;
    // when not, it goes on at after.
    bool RecordsFrom(qint64 from, qint64 after);
    qint64 BytesLeft() const;
    // A word that must be there (bad when the input ended).
    QByteArray Need(JournalRecord& r);
    // A word the record's structure cannot go on after (it does not parse):
    // the reading of the record stops.
    void Bad(JournalRecord& r, const QByteArray& word);
    // A number that parses but is out of range: the record is bad, and its
    // structure is read on to its end, so that it costs that record alone.
    void OutOfRange(JournalRecord& r, const QByteArray& word);
    bool NeedInt(JournalRecord& r, qint64& out);
    bool NeedReal(JournalRecord& r, double& out);
    // A real number that a float, which stores it, holds finite.
    bool NeedFloat(JournalRecord& r, float& out);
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
    bool m_garbled = false;  // a word held a byte no writer writes
    qint64 m_cleanTail = -1;  // where the last word's text after its last bad byte begins
    bool m_stop = false;     // the record being read cannot be read on
    bool m_probing = false;  // WholeRecordsHere reads ahead
    qint64 m_holdFrom = -1;  // while probing: the buffer is kept from this offset
    char m_lastDropped = '\n';  // the byte before the buffer
    bool m_lineStart = true;     // the last word begins a line (or follows bytes no writer writes)
    bool m_keywordLineStart = true;  // the keyword of the record being read begins a line
    bool m_sharedLine = false;   // a field of the record being read shares a line
    bool m_repeatedLine = false;  // the last record's last line follows it again
    qint64 m_damagedRecords = 0;  // damaged records so far: numbers after them may run ahead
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
