// The group slider's list, handed to the scene of the main window.
#include <gtest/gtest.h>

#include <QScopedPointer>

#include "ClusterFixture.h"
#include "GLDrawer/GLDrawer.h"
#include "sirelmain/SirelMain.h"

using ClusterLookup = clustertest::Test;
using namespace clustertest;

TEST_F(ClusterLookup, NameListForTheGroupSlider)
{
    QScopedPointer<SirelMain> window(new SirelMain);
    window->CreateGLView();
    GLDrawer* scene = window->scene;
    Start(4);
    ClusterSendNameList();
    EXPECT_TRUE(scene->m_sliderLabels.empty());  // no group

    NewGroup(false, "10");
    NewGroup(false, "2");
    NewGroup(false, "");
    NewGroup(false, "hidden")->hidden = true;
    NewGroup(false, "deleted")->memberCount = -1;
    ClusterSendNameList();
    const std::vector<QString>& names = scene->m_sliderLabels;
    const std::vector<int>& ids = scene->m_sliderGroups;
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(ids.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const ClusterClass* g = G(ids[k]);
        EXPECT_EQ(names[k], g->shortName.isEmpty() ? "No_Info" : g->shortName);
    }
    EXPECT_EQ(QStringList(names.begin(), names.end()), (QStringList{"2", "10", "No_Info"}));  // typed order
    ClusterDeleteAll();  // the groups live in the scene's first view
}
