// The context-help overlay: what each input does in the present situation,
// drawn over the top right corner of the scene.
#pragma once

#include <QObject>
#include <QRect>
#include <QWidget>

class ContextHelp : public QObject {
public:
    explicit ContextHelp(QObject* parent);
    // Recomputes the shown rows from the interaction state.
    void UpdateState(bool force, bool all);
    // The rectangle the shown rows occupy.
    QRect BoundingRect() const;
    // Loads the pictures of the inputs.
    void LoadIcons();
    // Rebuilds the rows after the key bindings changed.
    void Rebuild();
};

// The widget that paints the overlay inside the scene.
class HelpWidget : public QWidget {
public:
    HelpWidget(QWidget* parent, ContextHelp* help);
};

// The configuration of the context help's rows.
void ContextHelpConfigure(ContextHelp* help);
// The overlay of the main window's scene draws its text at this size.
void ContextHelpSetTextSize(int size);
// Forgets which help entries the user hid (settings group "Contexthelp") and
// shows them all again.
void ContextHelpReset();
