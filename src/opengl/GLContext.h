// Whether a GL context is current on this thread.  A file of its own: code
// that includes GLEW must not see Qt's GL headers.
#pragma once

bool GLContextCurrent();
