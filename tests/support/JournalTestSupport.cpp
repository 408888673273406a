/*
 * Opens the journal in a temporary folder, reads its text back as records and lists the commands
 * of the active undo stack. s_mark is a byte offset into the journal file: JournalMark sets it to
 * the current size and JournalRecords parses only the bytes after it. OpenJournal resets the mark,
 * so it comes before both. Each read flushes g_logOut first, so records still buffered are seen.
 */
#include "JournalTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>

#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "Undo/cmd_tool_run.h"
#include "tomove/Journal.h"

namespace journaltest {

namespace {

qint64 s_mark = 0;

QTemporaryDir& Folder()
{
    // One folder per process, removed when the static is destroyed.
    static QTemporaryDir dir;
    return dir;
}

int FieldCount(const QString& keyword)
{
    static const QStringList three = {"OBJ_PROP", "OBJ_PROPFULL", "OBJ_UNDELETE", "TAG_Current"};
    // Three words after these keywords, e.g. "OBJ_PROP a b c"; two after any other known keyword.
    return three.contains(keyword) ? 3 : 2;
}

QString Entry(const QUndoCommand* command)
{
    QString text = command->text();
    QStringList children;
    // Recursive, so nested macros give nested brackets.
    for (int i = 0; i < command->childCount(); ++i) children << Entry(command->child(i));
    // A tool's run: its entries, a regrouping as "regroup".
    if (const auto* run = dynamic_cast<const cmd_tool_run*>(command))
        for (int i = 0; i < run->EntryCount(); ++i)
            children << (run->EntryAt(i) ? Entry(run->EntryAt(i)) : QStringLiteral("regroup"));
    if (!children.isEmpty()) text += "[" + children.join(", ") + "]";
    return text;
}

}  // namespace

void OpenJournal()
{
    LogKeywordsInit();
    g_opt.noLog = false;
    LogFileOpen(JournalPath());
    s_mark = 0;
}

QString JournalPath() { return Folder().path() + "/log.log"; }

QByteArray JournalBytes()
{
    g_logOut.flush();
    QFile file(JournalPath());
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

QStringList ParseRecords(const QByteArray& text)
{
    const QStringList words =
        QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList records;
    for (int i = 0; i < words.size();) {
        const QString keyword = words[i++];
        // An unknown word becomes "?word" and parsing resumes at the next word, so one stray word
        // takes no fields of its own.
        if (!g_logKeywords.contains(keyword) && keyword != g_logLayoutKeyword && keyword != g_logCommandKeyword &&
            keyword != g_logStepKeyword && keyword != g_logObjNewKeyword && keyword != g_logBinsKeyword) {
            records << "?" + keyword;
            continue;
        }
        QStringList parts{keyword};
        // Fields stop at the end of the text, so a cut-off last record keeps fewer fields.
        for (int k = 0; k < FieldCount(keyword) && i < words.size(); ++k) parts << LogUnescape(words[i++]);
        records << parts.join(' ');
    }
    return records;
}

QStringList JournalRecords() { return ParseRecords(JournalBytes().mid(int(s_mark))); }

void JournalMark() { s_mark = JournalBytes().size(); }

QStringList UndoEntries()
{
    QStringList entries;
    const QUndoStack* stack = g_undoGroup->activeStack();
    // No active stack gives an empty list.
    if (!stack) return entries;
    for (int i = 0; i < stack->count(); ++i) entries << Entry(stack->command(i));
    return entries;
}

void UndoFreshStack(const QString& property)
{
    UndoRemoveStacks();
    UndoStackActivate(property);
}

}  // namespace journaltest
