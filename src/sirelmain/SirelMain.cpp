#include "sirelmain/SirelMain.h"

#include <QLabel>
#include <QStatusBar>
#include <QTextEdit>

SirelMain* g_mainWindow = nullptr;

SirelMain::SirelMain(QWidget* parent) : QMainWindow(parent)
{
    g_mainWindow = this;
    m_logView = new QTextEdit;
    m_logView->setReadOnly(true);
    for (int i = 0; i < 5; ++i) {
        m_status[i] = new QLabel(this);
        statusBar()->addWidget(m_status[i], i == 0 ? 1 : 0);
    }
}

SirelMain::~SirelMain()
{
    delete m_logView;
    if (g_mainWindow == this) g_mainWindow = nullptr;
}
