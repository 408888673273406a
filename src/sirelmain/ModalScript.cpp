/*
 * Routes every modal interaction through one set of functions. Each function either shows the real
 * Qt dialog or, while scripting is on, records the request and answers it from a queue. All
 * functions share one State object: Enable resets it, the Queue functions push answers at the
 * back, and each interaction takes one from the front through Scripted, so answers must be queued
 * in the order the interactions will happen. Real dialogs run through ExecOnce, which stops a
 * finished dialog from taking leftover input, and their labels are forced to plain text. A
 * scripted progress Stop is kept apart as a countdown of update calls.
 */
#include "sirelmain/ModalScript.h"

#include <algorithm>

#include <QColorDialog>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QQueue>

namespace ModalScript {

namespace {
// Scripting state: the on flag, the first-in first-out queue of answers, the record of
// interactions made while on, and the countdown to the scripted progress Stop.
struct State {
    bool active = false;
    QQueue<Answer> answers;
    QList<Shown> shown;
    int progressStopIn = 0;  // updates until the scripted "Stop"; 0: none
};
State& S()
{
    // One instance for the whole process, built on first use; every function below reads and
    // changes this same object.
    static State s;
    return s;
}

// Records the interaction; when scripted, takes the next answer (cancel when
// the queue is empty) and returns true.
bool Scripted(Kind kind, const QString& title, const QString& text, const QString& info, const QString& def,
              Answer& out)
{
    if (!S().active) return false;
    // Recorded before the answer is taken, so the log also lists interactions answered by the
    // default cancel; seconds stays 0 except for popups.
    S().shown.append(Shown{kind, title, text, info, def, 0});
    if (S().answers.isEmpty()) {
        // A fresh Answer has accepted true and button Ok, so both are overridden here; fill and
        // menu stay empty, so a defaulted cancel runs no callbacks.
        out = Answer();
        out.accepted = false;
        out.button = QMessageBox::Cancel;
    } else {
        out = S().answers.dequeue();
    }
    return true;
}
// Prompt and message texts may carry data: never let them render as rich text.
void PlainLabels(QWidget* dialog)
{
    // findChildren searches all descendants, so the informative label of a message box is covered
    // as well as the main text.
    for (QLabel* label : dialog->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}
// End-to-end runs check that the buttons of every message box show their
// whole text: with VELDRA_DIALOG_REPORT naming a file, a message box appends
// at its first paint one line per button, tab-separated: the box's title, the
// button's text, its width, its size hint's width and its text's width.
class ButtonReport : public QObject {
public:
    // Parented to the box, so the reporter and its filter are destroyed with it.
    ButtonReport(QMessageBox* box, const QString& path) : QObject(box), m_box(box), m_path(path)
    {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_done limits the report to one per box, though a box is painted many times.
        if (watched == m_box && event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            Write();
        }
        // Returns false so the paint still reaches the box and it draws as usual.
        return false;
    }

private:
    void Write()
    {
        QFile file(m_path);
        // A file that cannot be opened is skipped silently; the dialog runs as usual.
        if (!file.open(QIODevice::Append | QIODevice::Text)) return;
        for (QAbstractButton* button : m_box->buttons()) {
            // Hidden buttons are left out of the report.
            if (!button->isVisible()) continue;
            const QStringList fields{m_box->windowTitle(), button->text(), QString::number(button->width()),
                                     QString::number(button->sizeHint().width()),
                                     QString::number(button->fontMetrics().horizontalAdvance(button->text()))};
            file.write(fields.join(QLatin1Char('\t')).toUtf8() + '\n');
        }
    }
    QMessageBox* m_box;
    QString m_path;
    bool m_done = false;
};
void ReportButtons(QDialog* dialog)
{
    // Read once, at the first dialog run; a later change to the environment has no effect.
    static const QString path = QString::fromLocal8Bit(qgetenv("VELDRA_DIALOG_REPORT"));
    auto* box = qobject_cast<QMessageBox*>(dialog);
    // The property marks a box that already has a reporter, so running the same box again adds no
    // second filter and no second set of lines.
    if (path.isEmpty() || !box || box->property("buttonReport").toBool()) return;
    box->setProperty("buttonReport", true);
    new ButtonReport(box, path);
}
// Runs the dialog modally; its first answer is its answer.  Input queued
// behind the key or click that answered (typed ahead, or a machine too busy
// to take the dialog down at once) reaches it in the same batch, and would
// answer it again: once it has finished it takes no more input.
int ExecOnce(QDialog* dialog)
{
    // Watches for the dialog being deleted inside exec, after which the raw pointer would dangle.
    QPointer<QDialog> guard(dialog);
    ReportButtons(dialog);
    const QMetaObject::Connection done =
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { dialog->setEnabled(false); });
    const int result = dialog->exec();
    // It may have gone with its parent meanwhile.
    if (guard) {
        // Undone so the same dialog can run again later, enabled and without the old connection.
        QObject::disconnect(done);
        dialog->setEnabled(true);
    }
    return result;
}
// Runs a prompt made on the heap; take reads its value when accepted.  The
// prompt may be destroyed with its parent while it runs.
bool ExecPrompt(QInputDialog* dialog, const std::function<void(QInputDialog*)>& take)
{
    QPointer<QInputDialog> guard(dialog);
    PlainLabels(dialog);
    bool ok = ExecOnce(dialog) == QDialog::Accepted;
    // The prompt is gone with its parent: this counts as cancelled, and take is not called on a
    // destroyed widget.
    if (!guard) return false;
    if (ok) take(dialog);
    // Deleted here when it survives, so callers never own the prompt.
    delete dialog;
    return ok;
}
}  // namespace

void Enable()
{
    S().active = true;
    // Answers queued before Enable are dropped, so queue only after enabling.
    S().answers.clear();
    S().shown.clear();
    S().progressStopIn = 0;
}
// Only the flag is cleared: the queue, the record and the countdown stay, so the log can still be
// read after a run.
void Disable() { S().active = false; }
bool IsActive() { return S().active; }

void Queue(const Answer& a) { S().answers.enqueue(a); }
void QueueButton(QMessageBox::StandardButton b)
{
    Answer a;
    a.button = b;
    // Cancel, No and Abort count as refusals; any other button, for example Yes or Save, counts as
    // accepted.
    a.accepted = !(b == QMessageBox::Cancel || b == QMessageBox::No || b == QMessageBox::Abort);
    Queue(a);
}
void QueueText(const QString& text)
{
    Answer a;
    // accepted keeps its default true and button stays Ok.
    a.text = text;
    Queue(a);
}
void QueueCancel()
{
    Answer a;
    a.accepted = false;
    a.button = QMessageBox::Cancel;
    Queue(a);
}
int Pending() { return S().answers.size(); }
// Values below 1 are raised to 1, so QueueProgressStop(0) stops at the next update.
void QueueProgressStop(int nthUpdate) { S().progressStopIn = std::max(1, nthUpdate); }
bool ProgressStopDue()
{
    if (!S().active || S().progressStopIn <= 0) return false;
    // Counts down one per call, and only while active: with 3 queued, calls return false, false,
    // true, then false again, because the count rests at 0.
    return --S().progressStopIn == 0;
}

const QList<Shown>& ShownLog() { return S().shown; }
QStringList ShownTexts()
{
    QStringList list;
    for (const Shown& s : S().shown) list << s.text;
    return list;
}
void ClearShown() { S().shown.clear(); }

bool RecordPopup(const QString& text, int seconds)
{
    if (!S().active) return false;
    // Only the text and the seconds are kept; title, informative and default stay empty.
    S().shown.append(Shown{Kind::InfoPopup, QString(), text, QString(), QString(), seconds});
    return true;
}

QMessageBox::StandardButton Question(QWidget* parent, const QString& title, const QString& text,
                                     const QString& informative, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon)
{
    Answer a;
    if (Scripted(Kind::Question, title, text, informative, QString(), a)) {
        // A cancel, queued or from an empty queue, becomes a button the box has: with Yes|No it
        // returns No, with Ok alone NoButton. Other answers are returned as queued, even when not
        // among the buttons.
        if (!a.accepted && a.button == QMessageBox::Cancel && !(buttons & QMessageBox::Cancel))
            return (buttons & QMessageBox::No) ? QMessageBox::No : QMessageBox::NoButton;
        return a.button;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    box.setDefaultButton(defaultButton);
    PlainLabels(&box);
    // exec of a message box returns the pressed standard button, hence the cast.
    return QMessageBox::StandardButton(ExecOnce(&box));
}

void Message(QWidget* parent, const QString& text, const QString& title)
{
    Answer a;
    // The answer is taken from the queue but not used; a message only needs recording.
    if (Scripted(Kind::Message, title, text, QString(), QString(), a)) return;
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // An empty title leaves the box's default window title.
    if (!title.isEmpty()) box.setWindowTitle(title);
    PlainLabels(&box);
    ExecOnce(&box);
}

bool GetText(QWidget* parent, QString& out, const QString& title, const QString& label, const QString& defaultText)
{
    Answer a;
    if (Scripted(Kind::Text, title, label, QString(), defaultText, a)) {
        // fill gets null because no dialog exists, and it runs whether or not the answer is
        // accepted.
        if (a.fill) a.fill(nullptr);  // while the prompt is open
        out = a.accepted ? a.text : QString();
        return a.accepted;
    }
    auto* dialog = new QInputDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->setTextValue(defaultText);
    dialog->setInputMethodHints(Qt::ImhNone);
    // Cleared first, so a cancel or a destroyed prompt leaves out empty.
    out.clear();
    return ExecPrompt(dialog, [&out](QInputDialog* d) { out = d->textValue(); });
}

bool GetItem(QWidget* parent, QString& out, const QString& title, const QString& label, const QStringList& items,
             int current, bool editable)
{
    Answer a;
    // Recorded with the items joined by newlines as informative text and the current item as
    // default; an out-of-range current gives an empty string through value().
    if (Scripted(Kind::Item, title, label, items.join('\n'), items.value(current), a)) {
        out = a.accepted ? a.text : QString();
        return a.accepted;
    }
    auto* dialog = new QInputDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setComboBoxItems(items);
    dialog->setTextValue(items.value(current));
    dialog->setComboBoxEditable(editable);
    out.clear();
    return ExecPrompt(dialog, [&out](QInputDialog* d) { out = d->textValue(); });
}

bool GetInt(QWidget* parent, int& out, const QString& title, const QString& label, int value, int min, int max)
{
    Answer a;
    if (Scripted(Kind::Int, title, label, QString(), QString::number(value), a)) {
        // number is truncated toward zero, so 2.9 gives 2, and is not held to min and max; on
        // cancel out keeps its old value.
        if (a.accepted) out = int(a.number);
        return a.accepted;
    }
    auto* dialog = new QInputDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setIntRange(min, max);
    dialog->setIntValue(value);
    dialog->setIntStep(1);
    // Unlike the text prompts, out is not cleared first: it changes only when accepted.
    return ExecPrompt(dialog, [&out](QInputDialog* d) { out = d->intValue(); });
}

bool GetDouble(QWidget* parent, double& out, const QString& title, const QString& label, double value, double min,
               double max, int decimals)
{
    Answer a;
    if (Scripted(Kind::Double, title, label, QString(), QString::number(value), a)) {
        // Taken as queued, neither held to the range nor rounded to decimals.
        if (a.accepted) out = a.number;
        return a.accepted;
    }
    auto* dialog = new QInputDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setDoubleDecimals(decimals);
    dialog->setDoubleRange(min, max);
    dialog->setDoubleValue(value);
    return ExecPrompt(dialog, [&out](QInputDialog* d) { out = d->doubleValue(); });
}

QColor GetColor(QWidget* parent, const QColor& initial, const QString& title)
{
    Answer a;
    // A cancel gives an invalid QColor, as QColorDialog::getColor does when the user cancels.
    if (Scripted(Kind::Color, title, QString(), QString(), initial.name(), a)) return a.accepted ? a.color : QColor();
    return QColorDialog::getColor(initial, parent, title);
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    Answer a;
    // File prompts record no title: the caption as text, the filter as informative text, the start
    // directory as default.
    if (Scripted(Kind::OpenFile, QString(), caption, filter, dir, a)) return a.accepted ? a.text : QString();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    Answer a;
    if (Scripted(Kind::OpenFiles, QString(), caption, filter, dir, a)) {
        if (!a.accepted) return {};
        // texts wins; a lone text becomes a one-item list, and both empty give an empty list.
        return a.texts.isEmpty() && !a.text.isEmpty() ? QStringList{a.text} : a.texts;
    }
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    Answer a;
    if (Scripted(Kind::SaveFile, QString(), caption, filter, dir, a)) return a.accepted ? a.text : QString();
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    Answer a;
    if (Scripted(Kind::Directory, QString(), caption, QString(), dir, a)) return a.accepted ? a.text : QString();
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

int Exec(QDialog* dialog)
{
    Answer a;
    // The answer is taken even for a null dialog, so a null dialog still uses up one queued
    // answer.
    if (Scripted(Kind::Dialog, dialog ? dialog->windowTitle() : QString(), QString(), QString(), QString(), a)) {
        if (!dialog) return QDialog::Rejected;
        // fill runs only for an accepted answer, and before accept, so the dialog's accept sees
        // the filled fields.
        if (a.accepted && a.fill) a.fill(dialog);
        if (a.accepted) {
            // accept and reject run the dialog's own overrides, as the user's OK or Cancel would.
            dialog->accept();
            return QDialog::Accepted;
        }
        dialog->reject();
        return QDialog::Rejected;
    }
    return dialog ? ExecOnce(dialog) : QDialog::Rejected;
}

namespace {
QAction* FindMenuAction(QMenu* menu, const QString& name)
{
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            // Depth-first: a submenu's actions are searched in place of the action that opens it,
            // and that action can never be chosen itself.
            if (QAction* inner = FindMenuAction(a->menu(), name)) return inner;
            continue;
        }
        // Matches the object name; the text is compared only for actions without one, so a named
        // action cannot be picked by its text.
        if (!a->isSeparator() && (a->objectName() == name || (a->objectName().isEmpty() && a->text() == name)))
            return a;
    }
    return nullptr;
}
}  // namespace

QAction* ExecMenu(QMenu* menu, const QPoint& globalPos)
{
    Answer a;
    if (Scripted(Kind::Menu, menu ? menu->title() : QString(), QString(), QString(), QString(), a)) {
        if (!menu) return nullptr;
        // The menu callback runs before the choice, even when the answer is a cancel.
        if (a.menu) a.menu(menu);
        if (!a.accepted) return nullptr;
        QAction* chosen = FindMenuAction(menu, a.text);
        // trigger emits the action's signals as a real choice would; an unknown name triggers
        // nothing and returns null.
        if (chosen) chosen->trigger();
        return chosen;
    }
    return menu ? menu->exec(globalPos) : nullptr;
}

}  // namespace ModalScript
