// The one door for every modal interaction (message boxes, questions, text,
// item, number, colour and file prompts, custom dialogs).  In normal use each
// function shows the real dialog.  A test switches scripting on: then nothing
// is shown, each interaction is recorded and answered from a queue, and an
// interaction with no queued answer gets the cancel answer.
#pragma once

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace ModalScript {

enum class Kind { Message, InfoPopup, Question, Text, Item, Int, Double, Color, OpenFile, OpenFiles, SaveFile, Directory, Dialog, Menu };

// What the program showed.
struct Shown {
    Kind kind;
    QString title;
    QString text;         // message, label or caption
    QString informative;  // informative text of a question, file filter of a file prompt
    QString defaultText;  // prefilled text, current item, start directory
    int seconds = 0;      // info popup duration
};

// The answer to the next interaction.
struct Answer {
    bool accepted = true;                            // false: Cancel / rejected
    QMessageBox::StandardButton button = QMessageBox::Ok;  // for questions
    QString text;                                    // text, item, file name
    QStringList texts;                               // several file names
    double number = 0;                               // int and double prompts
    QColor color;                                    // colour prompt
    // Custom dialogs: sets fields before accepting.  Text prompts: runs while
    // the prompt is open, with no dialog.
    std::function<void(QDialog*)> fill;
    std::function<void(QMenu*)> menu;                // menus: sees the menu before the choice
};

void Enable();               // start scripting: clears the queue and the record
void Disable();
bool IsActive();

void Queue(const Answer& a);
void QueueButton(QMessageBox::StandardButton b);
void QueueText(const QString& text);      // accepted text
void QueueCancel();
int Pending();                            // answers not used yet
// Presses "Stop" of the progress dialog at the n-th MainProgressUpdate from
// now (1 = the next one); that update and every later one return false.
void QueueProgressStop(int nthUpdate = 1);

const QList<Shown>& ShownLog();
QStringList ShownTexts();                 // texts of ShownLog in order
void ClearShown();

// Used by the program's own code (never QMessageBox::exec or the static
// QInputDialog/QFileDialog/QColorDialog calls directly).
QMessageBox::StandardButton Question(QWidget* parent, const QString& title, const QString& text,
                                     const QString& informative, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton,
                                     QMessageBox::Icon icon = QMessageBox::Question);
void Message(QWidget* parent, const QString& text, const QString& title = QString());
bool GetText(QWidget* parent, QString& out, const QString& title, const QString& label, const QString& defaultText);
bool GetItem(QWidget* parent, QString& out, const QString& title, const QString& label, const QStringList& items,
             int current, bool editable);
bool GetInt(QWidget* parent, int& out, const QString& title, const QString& label, int value, int min, int max);
bool GetDouble(QWidget* parent, double& out, const QString& title, const QString& label, double value, double min,
               double max, int decimals);
QColor GetColor(QWidget* parent, const QColor& initial, const QString& title);
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);
// Runs a dialog modally; scripted: applies the answer's fill, then accepts or rejects.
int Exec(QDialog* dialog);
// Runs a menu at a global point and returns the action chosen, null none.
// Scripted: the answer's menu function sees the menu, then, when accepted,
// the action whose object name (else text) is the answer's text is
// triggered, submenus included.
QAction* ExecMenu(QMenu* menu, const QPoint& globalPos);
// Records an info popup; returns true when scripting is active (nothing to show).
bool RecordPopup(const QString& text, int seconds);
// Used by MainProgressUpdate: true when a queued "Stop" is due now.
bool ProgressStopDue();

}  // namespace ModalScript
