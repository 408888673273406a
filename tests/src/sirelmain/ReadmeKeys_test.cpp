// The README's table of first steps names each command by its menu text,
// with the menu that holds it and its key, as the window has them.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTextStream>

#include "sirelmain/CommandTable.h"
#include "src/sirelmain/WindowFixture.h"

namespace {

struct ReadmeRow {
    int line;
    QString command;
    QString menu;
    QString key;
};

// The rows of the first table under "## First things to do": "| To | Command
// | Menu | Key |", an empty menu for a command reached by its key alone.
std::vector<ReadmeRow> FirstStepRows()
{
    std::vector<ReadmeRow> rows;
    QFile file(QStringLiteral(VELDRA_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inSection = false, inTable = false;
    int header = 0;
    for (int line = 1; !in.atEnd(); ++line) {
        const QString text = in.readLine();
        if (text.startsWith(QLatin1String("## "))) {
            if (inSection) break;
            inSection = text == QLatin1String("## First things to do");
            continue;
        }
        if (!inSection) continue;
        if (!text.startsWith(QLatin1Char('|'))) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        if (header++ < 2) continue;  // the header and its rule
        QStringList cells = text.split(QLatin1Char('|'));
        if (cells.size() != 6) {
            rows.push_back({line, QStringLiteral("(not four cells)"), text, QString()});
            continue;
        }
        rows.push_back({line, cells[2].trimmed(), cells[3].trimmed(), cells[4].trimmed()});
    }
    return rows;
}

QString Plain(QString text) { return text.remove(QLatin1Char('&')).trimmed(); }

using ReadmeKeys = windowtest::Test;

TEST_F(ReadmeKeys, EveryCommandOfTheFirstStepsHasItsMenuAndKey)
{
    const std::vector<ReadmeRow> rows = FirstStepRows();
    ASSERT_FALSE(rows.empty()) << "no table under \"## First things to do\" in README.md";

    // The menu bar's menus as a user sees them (the hidden one left out).
    QMap<QString, QList<QAction*>> menus;
    for (QAction* entry : window->menuBar()->actions()) {
        if (!entry->menu() || !entry->isVisible()) continue;
        CollectMenuActions(entry->menu(), menus[Plain(entry->text())]);
    }
    const QList<QAction*> actions = window->findChildren<QAction*>();

    for (const ReadmeRow& row : rows) {
        SCOPED_TRACE("README.md line " + std::to_string(row.line) + ": " + row.command.toStdString());
        QAction* found = nullptr;
        for (QAction* action : actions) {
            if (action->menu() || Plain(action->text()) != row.command) continue;
            if (!row.menu.isEmpty() && !menus.value(row.menu).contains(action)) continue;
            found = action;
            break;
        }
        EXPECT_TRUE(found) << "no command of that text"
                           << (row.menu.isEmpty() ? std::string() : " in the menu " + row.menu.toStdString());
        if (!found) continue;
        EXPECT_EQ(found->shortcut().toString(QKeySequence::PortableText).toStdString(), row.key.toStdString());
    }
}

}  // namespace
