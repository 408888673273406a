// User-interface helpers every part of the program reports through: message
// boxes, the info popup, the progress dialog, the status bar and the one-line
// prompt.  They reach the one main window through g_mainWindow and run on the
// GUI thread; every modal interaction goes through ModalScript, so tests can
// script it.  Texts are shown as plain text, never as rich text.
#pragma once

#include <QString>

void MainMessage(const QString& text);
void MainMessageC(const char* text);  // UTF-8
// OK / Cancel question, OK the default; true for OK.
bool MainAskOkCancel(const QString& title, const QString& text, const QString& informative);
// Frameless note that closes itself after the seconds or on a click; the
// keyboard focus stays where it was.
void MainInfoPopup(const QString& text, int seconds);

// Window-modal progress dialog with a "Stop" button; each create makes a new
// one.  Update shows the value at most every 100 ms (the first and the
// maximum always), letting the event loop run then, and returns false once
// "Stop" was pressed (and from then on, until the next create).
void MainProgressCreate(int maximum, const QString& label);
bool MainProgressUpdate(int value, const QString& label);
void MainProgressClose();

// Status-bar fields 0..4; line ends are shown as blanks.
void MainStatusText(const QString& text, int field);
void MainStatusTextC(const char* text, int field);  // UTF-8
void MainStatusTextNow(const QString& text, int field);  // and repaints the status bar at once

// "A previous session has been found ...": Yes (the default) sets
// g_opt.sessionResumed and gives 1; No, or closing the box, clears it and gives 2.
int MainAskResumeSession();
// The grouping-property prompt of opening and appending: name gets the
// property chosen and copyFrom the property whose values it copies (empty:
// none); cancelling gives defaultName and no copy.
void MainAskGroupingProperty(QString& name, QString& copyFrom, const QString& defaultName);

// One-line prompt on the main window; out holds the entered text (empty after
// Cancel); true when accepted.
bool MainTextInput(QString& out, const QString& title, const QString& label, const QString& defaultText);
// "New Value?" for a property of the object, offering the default; the
// default back after a cancel, for a negative object or while the prompt is
// already open.
QString MainPropertyValueInput(int object, const QString& defaultText);
