// The plug-in's preferences page on its own widgets: the dialog's tree and
// stack with the seven built-in pages before the plug-in's.
#pragma once

#include <memory>

#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ColorPicker/ColorButton.h"
#include "molspecific/PgOptions.h"
#include "molspecific/PgPrefsPage.h"

namespace prefstest {

// These are the plug-in's default colours, which the page's tests expect after SetUp and after
// Cancel.
const QColor kWhite(255, 255, 255);
const QColor kGrey(150, 150, 150);
const QColor kRed(255, 0, 0);

class PgPrefsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = std::make_unique<QTreeWidget>();
        stack = std::make_unique<QStackedWidget>();
        // Seven placeholder pages fill the tree and the stack, so the plug-in's page is added as
        // the eighth, at index 7.
        for (const char* name : {"General", "Display", "Objects", "Groups", "SuperGroups", "Graphs", "Proxy"}) {
            new QTreeWidgetItem(tree.get(), QStringList(name));
            stack->addWidget(new QWidget);
        }
        g_pgOptions = PgOptions();
        // The record is reset and then given the plug-in defaults, which the page's tests expect:
        // size 128, white, grey and red.
        PgOptionsSetDefaults(g_pgOptions);
    }

    QWidget* Add()
    {
        // The page is kept so that Find can search it. A null result leaves page null.
        page = PgPrefsPageAdd(tree.get(), stack.get());
        return page;
    }
    template <class W>
    W* Find(const char* name)
    {
        // When there is no page or no child of that name, this records a failure and returns null.
        // Callers check for null before using the widget.
        W* w = page ? page->findChild<W*>(name) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QSpinBox* Size() { return Find<QSpinBox>("spinBox_imagesize"); }
    QSint::ColorButton* Button(const char* name) { return Find<QSint::ColorButton>(name); }

    std::unique_ptr<QTreeWidget> tree;
    std::unique_ptr<QStackedWidget> stack;
    QWidget* page = nullptr;
};

}  // namespace prefstest
