// User-interface helpers every part of the program reports through: message
// boxes, the info popup, the progress dialog, the status bar and the one-line
// prompt.  They reach the one main window through g_mainWindow; every modal
// interaction goes through ModalScript, so tests can script it.
#pragma once

#include <QString>

void MainMessage(const QString& text);
void MainMessageC(const char* text);
bool MainAskOkCancel(const QString& title, const QString& text, const QString& informative);
void MainInfoPopup(const QString& text, int seconds);

void MainProgressCreate(int maximum, const QString& label);
bool MainProgressUpdate(int value, const QString& label);  // false once "Stop" was pressed
void MainProgressClose();

// Status-bar fields 0..4; line ends are shown as blanks.
void MainStatusText(const QString& text, int field);
void MainStatusTextC(const char* text, int field);
void MainStatusTextNow(const QString& text, int field);

// One-line prompt; out holds the entered text (empty after Cancel).
bool MainTextInput(QString& out, const QString& title, const QString& label, const QString& defaultText);
