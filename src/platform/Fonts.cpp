// Font files through fontconfig: the family names the preferences list and
// the file behind a family ("Arial" finds its metric twin Liberation Sans).
#include "platform/Platform.h"

#include <fontconfig/fontconfig.h>

#include <QFileInfo>

#include "sirelmain/Diagnostics.h"

namespace {

const char* const kFallbackFamily = "DejaVu Sans";

// The outline font file fontconfig chooses for a family, empty when its best
// match is a bitmap font or no readable file.
QString MatchOutlineFile(const QString& family)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return QString();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return QString();

    QString file;
    FcChar8* path = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path &&
        FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
        const QString candidate = QString::fromUtf8(reinterpret_cast<const char*>(path));
        if (QFileInfo(candidate).isFile()) file = candidate;
    }
    FcPatternDestroy(match);
    return file;
}

}  // namespace

QString PlatformFontFile(const QString& family)
{
    QString file = MatchOutlineFile(family);
    if (file.isEmpty()) file = MatchOutlineFile(QString::fromLatin1(kFallbackFamily));
    if (file.isEmpty()) DEBUG_TRACE("no font file for %s\n", qPrintable(family));
    return file;
}

QStringList PlatformFontFamilies()
{
    QStringList families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    if (pattern && objects) {
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                // A face may carry several family names (style families,
                // translations): each is a name the user can choose.
                FcChar8* family = nullptr;
                for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
                    if (family && *family) families << QString::fromUtf8(reinterpret_cast<const char*>(family));
            }
            FcFontSetDestroy(set);
        }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    return families;
}
