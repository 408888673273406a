// The GL context of the GL benchmarks: the test fixture's, made once per run
// (after the application object and with llvmpipe's thread count fixed), its
// framebuffer bound for the whole run.  Run them under Xvfb.
#pragma once

#include "support/GlTestSupport.h"

namespace bench {

// Null when no GL context could be made (no display).
inline GlTestContext* GlContext()
{
    static GlTestContext* context = [] {
        GlEnsureApplication();
        static GlTestContext gl(512, 512);
        return gl.Current() ? &gl : nullptr;
    }();
    return context;
}

}  // namespace bench
