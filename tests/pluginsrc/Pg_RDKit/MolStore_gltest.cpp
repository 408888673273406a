// Releasing the object table deletes the objects' display lists and the
// scaffold highlight lists in the scene's context, and no other list.
#include <GL/gl.h>

#include <gtest/gtest.h>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "molspecific/PgHooks.h"
#include "support/GlTestSupport.h"

TEST(MolStoreGl, ReleaseDeletesTheObjectsDisplayLists)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.Created());
    ASSERT_TRUE(gl.Current());

    const GLuint first = glGenLists(5);
    ASSERT_NE(first, 0u);
    for (GLuint k = 0; k < 5; ++k) {
        glNewList(first + k, GL_COMPILE);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        glEndList();
    }
    g_objAttribs.assign(4, {});
    ObjectTableAlloc(4);
    g_objCount = 4;
    g_objList[0] = int(first);
    g_objList[1] = -1;
    g_objList[2] = int(first + 1);
    g_objList[3] = 0;
    g_molScaffoldLists = {int(first + 2), -1, -1, int(first + 3)};

    ObjectTableFree();

    for (GLuint k = 0; k < 4; ++k) EXPECT_FALSE(glIsList(first + k)) << k;
    EXPECT_TRUE(glIsList(first + 4));  // not an object's list
    EXPECT_TRUE(g_molScaffoldLists.empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteLists(first + 4, 1);
    MolStoreClear(0);
}
