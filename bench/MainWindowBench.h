// The program's main window in a benchmark run.
#pragma once

#include <iostream>

#include <QApplication>

#include "sirelmain/SirelMain.h"

namespace bench {

// The main window, made once with the application object when there is none
// yet.  The window sends the standard streams to its log view: the
// benchmark's report must still reach the console.
inline SirelMain* MainWindow()
{
    static int argc = 1;
    static char name[] = "veldra_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    if (!g_mainWindow) {
        std::streambuf* const out = std::cout.rdbuf();
        std::streambuf* const err = std::cerr.rdbuf();
        new SirelMain;
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
    }
    return g_mainWindow;
}

}  // namespace bench
