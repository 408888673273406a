// Runs the program's start-up in the test process on a command line of its
// own, with the settings of a fresh user whose splash is switched off, and
// deletes the window at the end.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sirelmain/SirelMain.h"
#include "sirelmain/Startup.h"
#include "support/GlTestSupport.h"
#include "support/TestSupport.h"

namespace startuptest {

// The store the start-up reads (its own application name), without the
// organisation's files, as the program reads it.
inline std::unique_ptr<QSettings> ProgramStore()
{
    auto store = std::make_unique<QSettings>(QStringLiteral("Quindrel"), QStringLiteral("Veldra"));
    store->setFallbacksEnabled(false);
    return store;
}

// A fresh user's store; splash off unless asked.
inline void FreshStore(bool splashOff = true)
{
    auto store = ProgramStore();
    store->clear();
    if (splashOff) store->setValue("options/splash", false);
    store->sync();
}

class StartupRun {
public:
    // args: after the program name, as UTF-8 bytes.
    explicit StartupRun(const QList<QByteArray>& args) : m_args(args)
    {
        m_args.prepend("veldra");
        for (QByteArray& a : m_args) m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        window = VeldraStartup(int(m_args.size()), m_argv.data());
    }
    ~StartupRun()
    {
        delete window;
        ProcessEvents();
        ProgramStore()->clear();
    }
    StartupRun(const StartupRun&) = delete;
    StartupRun& operator=(const StartupRun&) = delete;

    SirelMain* window = nullptr;

private:
    // Closing the window clears the X clipboard.
    XClipboardLock m_clipboard;
    QList<QByteArray> m_args;
    std::vector<char*> m_argv;
};

}  // namespace startuptest
