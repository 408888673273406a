// Set-up of the spreadsheet tests: a main window with the sheet open in its
// dock over a small object table with grouping, journal and undo, and
// readers of what the sheet shows.
#pragma once

#include <map>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <functional>

#include <gtest/gtest.h>

#include "Object/ObjectProps.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/MySortFilterProxyModel.h"
#include "SheetFrame/SheetFrame.h"
#include "SheetFrame/SpreadSheet.h"
#include "SheetFrame/SpreadSheetView.h"
#include "SheetFrame/TableModel.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/SirelMain.h"
#include "src/Object/ObjectGroupFixture.h"
#include "support/JournalTestSupport.h"
#include "support/SettingsTestSupport.h"

namespace sheettest {

using Row = QMap<QString, QString>;

class Test : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        // Stored shortcuts from an earlier test would replace the window's keys.
        settingstest::ClearStore();
        m_clipboard = QApplication::clipboard()->text();
    }
    void TearDown() override
    {
        // The window and its sheet go before the table they show.
        window.reset();
        // Qt keeps the modifiers of the last simulated key: Ctrl would stay held.
        QWidget probe;
        QTest::keyRelease(&probe, Qt::Key_Control);
        settingstest::ClearStore();
        QApplication::clipboard()->setText(m_clipboard);
        objtest::Test::TearDown();
    }

    // The objects with their properties, registered in order of first use,
    // with journal, undo and one group "G" holding every object.
    void MakeTable(const std::vector<Row>& rows)
    {
        clustertest::Start(int(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) g_objAttribs[i] = rows[i];
        PropListRebuild();
        std::vector<int> all;
        for (int obj = 0; obj < int(rows.size()); ++obj) all.push_back(obj);
        group = objtest::Group("G", all);
        // The grouping wrote "Cluster": keep the table as given.
        for (size_t i = 0; i < rows.size(); ++i) g_objAttribs[i] = rows[i];
        clustertest::Mark();
    }

    // The main window with the spreadsheet switched on.
    SheetFrame* Open()
    {
        if (!window) window.reset(new SirelMain);
        g_spreadSheetOn = 1;
        window->ShowSpreadSheet();
        return Frame();
    }
    SheetFrame* Frame() const { return window ? qobject_cast<SheetFrame*>(window->sheetFrame) : nullptr; }
    SpreadSheet* Sheet() const { return Frame()->m_Sheet; }
    QAbstractItemModel* View() const { return Sheet()->model(); }

    // The text the view shows at (view row, column); "<none>" for no value.
    QString Cell(int row, int column) const
    {
        const QVariant v = View()->data(View()->index(row, column));
        return v.isValid() ? v.toString() : QStringLiteral("<none>");
    }
    // The objects in view order.
    std::vector<int> Order() const
    {
        std::vector<int> out;
        for (int r = 0; r < View()->rowCount(); ++r) out.push_back(Sheet()->Proxy()->mapToSource(View()->index(r, 0)).row());
        return out;
    }
    // The objects whose rows are hidden, in object order.
    std::vector<int> HiddenObjects() const
    {
        std::vector<int> out;
        for (int obj = 0; obj < g_objCount; ++obj)
            if (Sheet()->isRowHidden(Sheet()->ViewRowOf(obj))) out.push_back(obj);
        return out;
    }
    // The names of the shown columns, in column order.
    QStringList ShownColumns() const
    {
        QStringList out;
        for (int c = 0; c < View()->columnCount(); ++c)
            if (!Sheet()->isColumnHidden(c)) out << PropListNameAt(c);
        return out;
    }
    // Selects the view cells, the first one current.
    void SelectCells(const std::vector<std::pair<int, int>>& cells)
    {
        QItemSelection selection;
        for (const auto& rc : cells) selection.select(View()->index(rc.first, rc.second), View()->index(rc.first, rc.second));
        Sheet()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    void SelectBlock(int top, int left, int bottom, int right)
    {
        Sheet()->selectionModel()->select(QItemSelection(View()->index(top, left), View()->index(bottom, right)),
                                          QItemSelectionModel::ClearAndSelect);
    }
    // What the call traced: with the main window up, traces go to its log view.
    QString Traced(const std::function<void()>& act) const
    {
        const QString before = window->LogView()->toPlainText();
        act();
        return window->LogView()->toPlainText().mid(before.size());
    }
    // The values of the property, object by object ("<none>" for none).
    QStringList Values(const QString& name) const
    {
        QStringList out;
        for (int obj = 0; obj < g_objCount; ++obj)
            out << g_objAttribs[size_t(obj)].value(name, QStringLiteral("<none>"));
        return out;
    }

    QScopedPointer<SirelMain> window;
    ClusterClass* group = nullptr;

private:
    QString m_clipboard;
};

}  // namespace sheettest
