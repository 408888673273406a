/*
 * Sends the batch as one glDrawArrays call from client-side arrays, with one vertex per three
 * floats; the colour and texture arrays join only when non-empty and then need an entry for each
 * vertex, and all three array states are disabled afterwards.
 */
#include "opengl/VertexBatch.h"

#include <GL/glew.h>

void VertexBatch::Draw(unsigned mode) const
{
    if (vertices.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    if (!colours.empty()) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colours.data());
    }
    if (!texCoords.empty()) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    }
    glDrawArrays(GLenum(mode), 0, GLsizei(vertices.size() / 3));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
