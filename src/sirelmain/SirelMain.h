// The one main window.  It grows with the application shell; for now it holds
// what the user-interface helpers reach: the status fields, the progress
// dialog and the log view.
#pragma once

#include <QMainWindow>

class QLabel;
class QProgressDialog;
class QTextEdit;

class SirelMain : public QMainWindow {
    Q_OBJECT
public:
    explicit SirelMain(QWidget* parent = nullptr);
    ~SirelMain() override;

    QLabel* StatusLabel(int index) const { return m_status[index]; }
    QTextEdit* LogView() const { return m_logView; }

    QProgressDialog* m_progress = nullptr;

private:
    QLabel* m_status[5] = {};
    QTextEdit* m_logView = nullptr;
};

extern SirelMain* g_mainWindow;
