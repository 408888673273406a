// Objects the data file lacks: a molecule pasted from the clipboard, a
// vendor result appended to the set.  Each is journalled with its molecule
// ("OBJ_NEW") when it is made, before any record that names it, so that a
// resumed session makes it again and then applies its later edits; the
// compaction restates every one of them.  A new journal (an opening, a
// save, whose file then holds them) starts without any.
//
// The record's second field is one word: the fields below packed, compressed
// and Base64url-encoded as a layout is (ClusterLayoutPack).  A damaged word
// costs that object alone and is reported with a trace line.
#pragma once

#include <map>

#include <QByteArray>
#include <QString>

struct LogNewObject {
    QString group;         // full name of the group it went into; empty: none
    QString label;         // the text of its label slot 2
    bool smiles = false;   // text is a SMILES, else a MOL or SD text
    QByteArray text;
};

// Journals object obj (numbered as the saved file numbers it) and keeps it
// for the compaction; while the journal is suspended (a replay) it is only
// kept.
void LogObjectNew(int obj, const LogNewObject& made);
// The objects made since the journal was opened, by object index.
const std::map<int, LogNewObject>& LogNewObjects();
void LogNewObjectsForget();

// The record's word, and back: false for a damaged word.
QString LogNewObjectPack(const LogNewObject& made);
bool LogNewObjectUnpack(const QString& word, LogNewObject& made);
