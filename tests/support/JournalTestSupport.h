// Readers of what the journal wrote and of what the active undo stack holds.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace journaltest {

// Opens a fresh journal "log.log" in a private temporary folder, with the
// keywords filled and "-nolog" off; a second call starts it again.
void OpenJournal();
QString JournalPath();
QByteArray JournalBytes();
// Records written since the last JournalMark (or the open), each as the
// keyword and its decoded fields joined by single blanks.
QStringList JournalRecords();
void JournalMark();
// Splits journal text into records as above (three fields for the keywords
// that have them); an unknown keyword gives "?" and the word.
QStringList ParseRecords(const QByteArray& text);

// The commands of the active stack in order: the text, and for a macro its
// children in brackets, "merge group[group move, add group]".
QStringList UndoEntries();
// Removes every stack and makes a new, empty one for the property active.
void UndoFreshStack(const QString& property = QStringLiteral("Cluster"));

}  // namespace journaltest
