#include "molspecific/PgOptions.h"

#include <QDataStream>
#include <QSettings>
#include <QVariant>

#include "Preferences/Options.h"
#include "sirelmain/Diagnostics.h"

PgOptions g_pgOptions;
PgOptions g_pgOptionsSaved;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kGrey(150, 150, 150);
const QColor kRed(255, 0, 0);
const int kMaxImageSize = 1000;  // the page's limit
const int kDefaultTimeout = 60;   // seconds

// One colour of the stream.  Its model word is checked as a number before
// it becomes a colour: a word outside QColor's models is damage, and as a
// QColor::Spec it would be no value of that type at all.  A known word goes
// through the toolkit's own reader, so the colour is exactly the stored one.
// An unknown one marks the stream corrupt and leaves the colour alone.
void ReadColor(QDataStream& s, QColor& color)
{
    if (s.version() < QDataStream::Qt_4_0) {  // one RGB word, no model
        s >> color;
        return;
    }
    qint8 model = 0;
    quint16 words[5] = {};  // alpha, three components, pad
    s >> model;
    for (quint16& w : words) s >> w;
    if (s.status() != QDataStream::Ok) return;
    if (model < qint8(QColor::Invalid) || model > qint8(QColor::ExtendedRgb)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(s.version());
    out << model;
    for (quint16 w : words) out << w;
    QDataStream in(bytes);
    in.setVersion(s.version());
    in >> color;
}

// Registered before anything can read the settings: a stored record decoded
// while its type is unknown would stay unreadable for the whole process.
const bool s_typeRegistered = (PgOptionsRegisterType(), true);

}  // namespace

QDataStream& operator<<(QDataStream& s, const PgOptions& o)
{
    s << o.useChirality << o.useAromaticity << o.bgColor << o.fgColor << qint32(o.imageSize)
      << qint32(o.molportTimeout) << o.scaffoldColor;
    return s;
}

QDataStream& operator>>(QDataStream& s, PgOptions& o)
{
    PgOptions r = o;  // the run-time switches are not in the stream
    qint32 imageSize = 0;
    qint32 timeout = 0;
    s >> r.useChirality >> r.useAromaticity;
    ReadColor(s, r.bgColor);
    ReadColor(s, r.fgColor);
    s >> imageSize >> timeout;
    ReadColor(s, r.scaffoldColor);
    r.imageSize = imageSize;
    r.molportTimeout = timeout;
    if (s.status() != QDataStream::Ok) {
        DEBUG_TRACE("stored plug-in options unreadable, defaults taken\n");
        PgOptions zero;
        zero.scaffoldsMatchGrouping = o.scaffoldsMatchGrouping;
        zero.scaffoldsBuilt = o.scaffoldsBuilt;
        zero.scaffoldsHidden = o.scaffoldsHidden;
        r = zero;
    }
    PgOptionsCorrect(r);
    o = r;
    return s;
}

void PgOptionsCorrect(PgOptions& o)
{
    // A size the page cannot give comes from a damaged store; the pictures'
    // buffers are sized from it.
    if (o.imageSize < 0 || o.imageSize > kMaxImageSize) {
        DEBUG_TRACE("image size %d out of range, 128 taken\n", o.imageSize);
        o.imageSize = 0;
    }
    if (o.imageSize == 0) o.imageSize = 128;
    // A field the store gave no usable value takes its default.
    struct ColorField {
        QColor& color;
        const QColor& fallback;
        const char* name;
    };
    for (const ColorField& f : {ColorField{o.bgColor, kWhite, "background"}, ColorField{o.fgColor, kGrey, "foreground"},
                                ColorField{o.scaffoldColor, kRed, "highlight"}})
        if (!f.color.isValid()) {
            DEBUG_TRACE("stored plug-in %s colour invalid, default taken\n", f.name);
            f.color = f.fallback;
        }
    if (o.molportTimeout <= 0) {
        DEBUG_TRACE("stored vendor time-out %d s unusable, 60 s taken\n", o.molportTimeout);
        o.molportTimeout = kDefaultTimeout;
    }
    if (o.bgColor == o.fgColor) {
        o.bgColor = kWhite;
        o.fgColor = kGrey;
    }
    if (o.scaffoldColor.red() == 0 && o.scaffoldColor.green() == 0 && o.scaffoldColor.blue() == 0)
        o.scaffoldColor = kRed;
}

void PgOptionsSetDefaults(PgOptions& o)
{
    o.useChirality = false;
    o.useAromaticity = false;
    o.imageSize = 128;
    o.bgColor = kWhite;
    o.fgColor = kGrey;
    o.scaffoldColor = kRed;
    o.molportTimeout = kDefaultTimeout;
}

void PgOptionsRegisterType()
{
    qRegisterMetaType<PgOptions>("PgOptions");
    qRegisterMetaType<PgOptions>("pg");
    qRegisterMetaTypeStreamOperators<PgOptions>("pg");
}

void Pg_LoadPrefs(QSettings& settings)
{
    PgOptionsRegisterType();
    const QVariant v = settings.value("pg");
    if (!v.isValid()) return;
    const int id = qMetaTypeId<PgOptions>();
    PgOptions r;
    if (v.userType() == id) {
        r = v.value<PgOptions>();
    } else {
        QVariant converted(v);
        if (converted.convert(id))
            r = converted.value<PgOptions>();
        else
            DEBUG_TRACE("stored plug-in options of type %s unreadable, defaults taken\n",
                        v.typeName() ? v.typeName() : "?");
    }
    // Only a record that went through the stream reader is corrected already.
    PgOptionsCorrect(r);
    g_pgOptions = r;
}

void Pg_SavePrefs(QSettings& settings)
{
    PgOptionsRegisterType();
    settings.setValue("pg", QVariant::fromValue(g_pgOptions));
}

void Pg_ClearPrefs(QSettings& settings)
{
    settings.remove("pg");
}

void Pg_ResetPrefs()
{
    PgOptionsSetDefaults(g_pgOptions);

    DOptions& d = g_dOptions;
    d.hideHydrogens = 1;
    d.showAtomNames = 1;
    d.makeRoomWhileMoving = false;
    d.makeRoomAfterMove = true;
    d.makeRoomOnGrow = true;
    d.molDrawStyle = 0;  // wire
    d.gridLines = 1;
    d.sceneFlagA = true;
    d.alwaysRefresh = true;
    d.rectangleLasso = false;
    d.sceneFlagC = false;
    d.moleculesOverSelection = true;
    d.sceneFlagI = true;
    d.sceneFlagJ = true;
    d.selectionStyle = 0;
    d.colorMarksOnTop = false;
    d.colorBarsInFront = false;
    d.titleLength = 30;
    d.infoSameLine = false;
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        d.backColor[i] = white[i];
        d.backColorBW[i] = black[i];
        d.backColorColor[i] = white[i];
    }

    opt& o = g_opt;
    o.toolbarProperty = QStringLiteral(" Title");  // the title property, last of the built-in columns
    o.selOpacity = 0.7f;
    o.groupSaturation = 0.4f;
    o.superGroupSaturation = 0.4f;
    o.logPropertyEdits = true;
    o.advancedToolbar = true;
    o.pluginToolbar = true;
    o.tagToolbar = false;
}
