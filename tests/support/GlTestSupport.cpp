#include "GlTestSupport.h"

#include <QSurfaceFormat>

GlTestContext::GlTestContext()
{
    QSurfaceFormat fmt;
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    m_context.setFormat(fmt);
    m_created = m_context.create();
    if (!m_created) return;
    m_surface.setFormat(m_context.format());
    m_surface.create();
    m_current = m_context.makeCurrent(&m_surface);
}

GlTestContext::~GlTestContext()
{
    if (m_current) m_context.doneCurrent();
}
