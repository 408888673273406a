// Whether a GL context is current on this thread.  A file of its own: code
// that includes GLEW must not see Qt's GL headers.
#pragma once

bool GLContextCurrent();
// The current context's identity (null without one): what was made in one
// context is not used in another.
const void* GLContextId();
