#include "Object/ObjectDelete.h"

std::vector<FloatLabel*> g_floatLabels;
int g_nbFloatLabels = 0;

FloatLabel::FloatLabel(const QString& text_, const Vec3f& start_, const Vec3f& end_, int frames_)
    : frame(0), frames(frames_), text(text_), start(start_), end(end_)
{
}
