#include "Preferences/Options.h"

#include <cmath>

#include <QCoreApplication>
#include <QDataStream>
#include <QScopedPointer>
#include <QSettings>
#include <QVariant>

#include "Preferences/PasswordStore.h"
#include "Preferences/SettingsFile.h"
#include "molspecific/PgOptions.h"
#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"

DOptions g_dOptions;
opt g_opt;

bool& g_followCurrent = g_dOptions.followCurrent;
int& g_colored3DSlot = g_dOptions.colored3DSlot;
bool& g_clusterPlotOn = g_dOptions.clusterPlotOn;
bool& g_groupPlotOn = g_dOptions.groupPlotOn;
float& g_coloredOpacity = g_dOptions.coloredOpacity;
bool& g_logSuspended = g_opt.logSuspended;
bool& g_logPropertyEdits = g_opt.logPropertyEdits;
int& g_spreadSheetOn = g_opt.spreadSheetOn;
bool& g_packRandomOrder = g_opt.packRandomOrder;
bool& g_colorMode = g_opt.colorMode;

QMap<QString, QString> g_fontFiles;

namespace {

const char* const kBuiltinBackground = ":/SirelMain/0Data/Background.png";

// Floats are stored in single precision whatever the stream's version; the
// caller's setting comes back when the record is done.
class SinglePrecision {
public:
    explicit SinglePrecision(QDataStream& s) : m_stream(s), m_previous(s.floatingPointPrecision())
    {
        s.setFloatingPointPrecision(QDataStream::SinglePrecision);
    }
    ~SinglePrecision() { m_stream.setFloatingPointPrecision(m_previous); }
    SinglePrecision(const SinglePrecision&) = delete;
    SinglePrecision& operator=(const SinglePrecision&) = delete;

private:
    QDataStream& m_stream;
    QDataStream::FloatingPointPrecision m_previous;
};

struct ItemWriter {
    QDataStream& s;
    void operator()(bool v) { s << v; }
    void operator()(int v) { s << qint32(v); }
    void operator()(float v) { s << v; }
    void operator()(const QString& v) { s << v; }
    void color(const float* c)
    {
        for (int i = 0; i < 4; ++i) s << c[i];
    }
    // The password slot keeps its place but never carries the password.
    void password(const QString&) { s << QString(); }
};

struct ItemReader {
    QDataStream& s;
    bool nonFinite = false;
    void operator()(bool& v) { s >> v; }
    void operator()(int& v)
    {
        qint32 x = 0;
        s >> x;
        v = x;
    }
    void operator()(float& v)
    {
        v = 0.0f;
        s >> v;
        if (!std::isfinite(v)) nonFinite = true;
    }
    void operator()(QString& v) { s >> v; }
    void color(float* c)
    {
        for (int i = 0; i < 4; ++i) (*this)(c[i]);
    }
    // A password found in a stored record (earlier versions kept it there,
    // scrambled) goes to the password store, never into the record.
    void password(QString&)
    {
        QString stored;
        s >> stored;
        if (!stored.isEmpty() && s.status() == QDataStream::Ok) PasswordStoreTakeStoredItem(stored);
    }
    // True when the record read was complete and sane; otherwise the stream
    // is marked corrupt.
    bool Good()
    {
        if (s.status() == QDataStream::Ok && nonFinite) s.setStatus(QDataStream::ReadCorruptData);
        return s.status() == QDataStream::Ok;
    }
};

// Stream items 1 to 88 of a DOptions record, in stored order.
template <class D, class F>
void DOptionsItems(D& d, F& f)
{
    f(d.treeShown);
    f(d.reserved1);
    f(d.followCurrent);
    f(d.highlightProperty);
    f(d.colorMarksOnTop);
    f(d.colorBarsInFront);
    f(d.particlesOn);
    f(d.propTextSize);
    f(d.titleLength);
    f(d.infoLength);  // 10
    f(d.molDrawStyle);
    f(d.noAnim);
    f(d.noGroupAnim);
    f(d.objectAnimDuration);
    f(d.animDuration);
    f(d.sceneFlagA);
    f(d.hideHydrogens);
    f(d.detailDistance);
    f(d.npotUnsupported);
    f(d.rectangleLasso);  // 20
    f(d.fontShadow);
    f(d.fontAntialiasing);
    f(d.rampExcludeFiltered);
    f(d.sceneFlagC);
    f(d.moleculesOverSelection);
    f(d.graphPlacement);
    f(d.fillSuperGroups);
    f(d.displayHidden);
    f(d.graphPointSize);
    f(d.graphTextScale);  // 30
    f(d.zoomToMouse);
    f(d.viewTimeDiskScale);
    f(d.diskRadiusByViewTime);
    f(d.infoOpacity);
    f(d.infoCompact);
    f(d.infoSameLine);
    f(d.contextHelpOn);
    f(d.contextHelpTextSize);
    f(d.objectViewTime);
    f(d.graphGlobalScale);  // 40
    f(d.selectionStyle);
    f(d.colored3DSlot);
    f(d.alwaysRefresh);
    f(d.screenFrozen);
    f(d.mode3D);
    f(d.perspectiveEffect);
    f(d.perspectiveSpeed);
    f(d.gridLines);
    f(d.showPad);
    f(d.showMiniMap);  // 50
    f(d.sceneFlagF);
    f(d.showAtomNames);
    f(d.dragClusterInPlane);
    f(d.makeRoomWhileMoving);
    f(d.makeRoomAfterMove);
    f(d.makeRoomOnGrow);
    f(d.clusterPlotOn);
    f(d.plotXProperty);
    f(d.plotYProperty);
    f(d.plotXMode);  // 60
    f(d.plotYMode);
    f(d.axisAltHeld);
    f(d.showObjectProperties);
    f(d.cameraFlight);
    f(d.overview);
    f(d.groupPlotOn);
    f(d.groupPictureMode);
    f(d.sceneFlagI);
    f(d.sceneFlagJ);
    f(d.contextHelpOpacity);  // 70
    f(d.coloredOpacity);
    f(d.backgroundImageColor);
    f.color(d.backColorColor);  // 73-76
    f.color(d.foreColorColor);  // 77-80
    f(d.fillGroups);
    f(d.wheelZoomFactor);
    f(d.shader3D);
    f(d.proxyUrl);
    f(d.proxyUser);
    f.password(d.proxyPassword);
    f(d.splitterOn);
    f(d.nightSky);  // 88
}

// Stream items 1 to 43 of an opt record, in stored order.
template <class O, class F>
void OptItems(O& o, F& f)
{
    f(o.fastMode);
    f(o.reserved2);
    f(o.searchSelect);
    f(o.searchAppend);
    f(o.searchAllGroups);
    f(o.findOnly);
    f(o.indexOrder);
    f(o.advancedToolbar);
    f(o.pluginToolbar);
    f(o.reserved3);  // 10
    f(o.tagToolbar);
    f(o.dropdownsToolbar);
    f(o.mainToolbar);
    f(o.spreadSheetOn);
    f(o.packRandomOrder);
    f(o.fullScreen);
    f(o.toolbarProperty);
    f(o.groupSlider);
    f(o.showFps);
    f.color(o.selColor1);  // 20-23
    f.color(o.selColor2);  // 24-27
    f.color(o.selColor3);  // 28-31
    f.color(o.selColor4);  // 32-35
    f(o.selOpacity);
    f(o.groupSaturation);
    f(o.superGroupSaturation);
    f(o.viewTimeFullCircle);
    f(o.objectBorder);  // 40
    f(o.iconSize);
    f(o.colorMode);
    f(o.blackAndWhite);  // 43
}

// A stored black-and-white colour is usable when it is not transparent black
// and not longer than 1.
bool UsableColor(const float c[4])
{
    static const float zero[4] = {0, 0, 0, 0};
    if (ColorEqual(c, zero)) return false;
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) sum += c[i] * c[i];
    return std::sqrt(sum) <= 1.0f;
}

void CopyColor(float* to, const float* from)
{
    for (int i = 0; i < 4; ++i) to[i] = from[i];
}

void SetColor(float* to, float r, float g, float b, float a)
{
    to[0] = r;
    to[1] = g;
    to[2] = b;
    to[3] = a;
}

// The stored value as the record: unchanged when it holds one, converted
// otherwise, the given fallback when it cannot be converted.
template <class T>
T VariantToRecord(const QVariant& v, const T& fallback)
{
    const int id = qMetaTypeId<T>();
    if (v.userType() == id) return v.value<T>();
    QVariant converted(v);
    if (converted.convert(id)) return converted.value<T>();
    return fallback;
}

// Registered before anything can read the settings: a stored record decoded
// while its type is unknown would stay unreadable for the whole process.
const bool s_typesRegistered = (OptionsRegisterTypes(), true);

QSettings* OpenSettings() { return new ProgramSettings; }

}  // namespace

bool ColorEqual(const float a[4], const float b[4])
{
    for (int i = 0; i < 4; ++i) {
        const float scale = b[i] == 0.0f ? 1.0f : b[i];
        if (!(std::fabs((a[i] - b[i]) / scale) < 1e-6f)) return false;
    }
    return true;
}

QDataStream& operator<<(QDataStream& s, const DOptions& d)
{
    SinglePrecision precision(s);
    ItemWriter out{s};
    DOptionsItems(d, out);
    out(d.backgroundImageBW);  // 89
    out.color(d.backColorBW);  // 90-93
    out.color(d.foreColorBW);  // 94-97
    return s;
}

QDataStream& operator>>(QDataStream& s, DOptions& d)
{
    SinglePrecision precision(s);
    ItemReader in{s};
    DOptions r = d;
    DOptionsItems(r, in);
    QString image;
    float back[4];
    float fore[4];
    in(image);
    in.color(back);
    in.color(fore);
    if (!in.Good()) {
        DEBUG_TRACE("stored display options unreadable, defaults taken\n");
        d = DOptions();
        return s;
    }

    if (!image.isEmpty()) {
        r.backgroundImageBW = image;
        CopyColor(r.backColorBW, back);
        CopyColor(r.foreColorBW, fore);
    } else if (UsableColor(back) || UsableColor(fore)) {
        r.backgroundImageBW = QString::fromLatin1(kBuiltinBackground);
        CopyColor(r.backColorBW, back);
        CopyColor(r.foreColorBW, fore);
    } else {
        r.backgroundImageBW = g_dOptions.backgroundImageBW;
        CopyColor(r.backColorBW, g_dOptions.backColorBW);
        CopyColor(r.foreColorBW, g_dOptions.foreColorBW);
    }
    if (r.wheelZoomFactor <= 0.0f) r.wheelZoomFactor = 1.0f;
    // Transient scene state never comes back from the store.
    r.coloredToggle = false;
    r.showFiltered = false;
    r.coloredOn = false;
    r.filterOn = false;
    r.colored3DSlot = -1;
    r.screenFrozen = 0;
    r.treeShown = 0;
    r.sceneFlagF = false;
    d = r;
    return s;
}

QDataStream& operator<<(QDataStream& s, const opt& o)
{
    SinglePrecision precision(s);
    ItemWriter out{s};
    OptItems(o, out);
    return s;
}

QDataStream& operator>>(QDataStream& s, opt& o)
{
    SinglePrecision precision(s);
    ItemReader in{s};
    opt r = o;
    OptItems(r, in);
    if (!in.Good()) {
        // The all-zero record, whose icon size 0 no readable record has:
        // the loader keeps the live values for it.
        DEBUG_TRACE("stored application options unreadable\n");
        o = opt();
        return s;
    }
    r.groupPictureKey = false;
    r.sessionResumed = true;
    r.logPropertyEdits = g_opt.logPropertyEdits;
    r.viewMoving = 0;
    r.minimizeOn = 0;
    r.noLog = false;
    r.logSuspended = false;
    r.sceneFlagL = true;
    if (r.iconSize != 16 && r.iconSize != 32) r.iconSize = 16;
    o = r;
    return s;
}

void OptionsRegisterTypes()
{
    qRegisterMetaType<DOptions>("DOptions");
    qRegisterMetaTypeStreamOperators<DOptions>("DOptions");
    qRegisterMetaType<opt>("opt");
    qRegisterMetaType<opt>("sopt");
    qRegisterMetaTypeStreamOperators<opt>("sopt");
}

void OptionsLoad(DOptions* d, opt* o)
{
    if (!d || !o) {
        DEBUG_TRACE("OptionsLoad!\n");
        return;
    }
    SystemFontList();
    OptionsRegisterTypes();
    QScopedPointer<QSettings> settings(OpenSettings());
    settings->beginGroup("options");
    // Qt decodes a stored record when its settings group is first read in the
    // process, which may come before the live records got their start-up
    // values; what the read takes from the live records is taken again here.
    // A stored variant Qt cannot decode (a damaged type header) reads as no value.
    for (const char* key : {"opt", "sopt"})
        if (settings->contains(key) && !settings->value(key).isValid())
            DEBUG_TRACE("stored options \"%s\" unreadable, start-up values kept\n", key);
    const QVariant display = settings->value("opt");
    if (display.isValid()) {
        DOptions r = VariantToRecord(display, DOptions());
        if (r.backgroundImageBW.isEmpty()) {
            r.backgroundImageBW = g_dOptions.backgroundImageBW;
            CopyColor(r.backColorBW, g_dOptions.backColorBW);
            CopyColor(r.foreColorBW, g_dOptions.foreColorBW);
        }
        *d = r;
    }
    const QVariant application = settings->value("sopt");
    if (application.isValid()) {
        opt r = VariantToRecord(application, opt());
        if (r.iconSize == 0) {
            // Unreadable (truncated, corrupt, not finite) or not a record at
            // all: the start-up values stay, not a record of zeros.
            DEBUG_TRACE("stored application options unreadable, start-up values kept\n");
        } else {
            r.logPropertyEdits = g_opt.logPropertyEdits;
            *o = r;
        }
    }
    const QVariant splash = settings->value("splash");
    if (splash.isValid()) o->splash = splash.toBool();
    Pg_LoadPrefs(*settings);
    settings->endGroup();
    settings.reset();
    // Outside the settings object: taking the password in reads the key setting.
    PasswordStoreAdoptStoredItem();
    MainApplyPrefsToUi();
}

void OptionsSave(const DOptions* d, const opt* o)
{
    if (!d || !o) {
        DEBUG_TRACE("OptionsSave!\n");
        return;
    }
    OptionsRegisterTypes();
    // Writing reads the file again, every value of it.
    SettingsStoreGuard();
    QScopedPointer<QSettings> settings(OpenSettings());
    settings->beginGroup("options");
    settings->setValue("opt", QVariant::fromValue(*d));
    settings->setValue("sopt", QVariant::fromValue(*o));
    settings->setValue("splash", o->splash);
    settings->setValue("blackandwhite", o->blackAndWhite);
    Pg_SavePrefs(*settings);
    settings->endGroup();
    settings->sync();
    if (settings->status() != QSettings::NoError)
        DEBUG_TRACE("preferences not written to %s\n", qPrintable(settings->fileName()));
}

void OptionsReset()
{
    SettingsStoreGuard();
    QScopedPointer<QSettings> settings(OpenSettings());
    settings->remove("recentFileList");
    settings->remove("splash");
    settings->remove("blackandwhite");
    settings->remove("options");
    Pg_ClearPrefs(*settings);
}

void SystemFontList()
{
    if (!g_fontFiles.isEmpty()) return;
    for (const QString& family : PlatformFontFamilies()) {
        const QString file = PlatformFontFile(family);
        if (!file.isEmpty()) g_fontFiles.insert(family, file);
    }
    if (g_fontFiles.isEmpty()) DEBUG_TRACE("no installed fonts found\n");
}

QStringList FontEntryNames(const QString& valueName)
{
    QStringList names = valueName.split(QStringLiteral(" & "), Qt::KeepEmptyParts);
    QString& last = names.last();
    const int bracket = last.indexOf(QStringLiteral(" ("));
    if (bracket >= 0) last.truncate(bracket);
    return names;
}

void OptionsStartupValues(DOptions* d, opt* o)
{
    if (d) {
        // The start-up gives every display field its constructed value except
        // the background images; state owned elsewhere is kept.
        const DOptions keep = *d;
        *d = DOptions();
        d->reserved1 = keep.reserved1;
        d->npotUnsupported = keep.npotUnsupported;
        for (int i = 0; i < 4; ++i) d->viewRect[i] = keep.viewRect[i];
        d->sceneFlagF = keep.sceneFlagF;
        d->plotXProperty = keep.plotXProperty;
        d->plotYProperty = keep.plotYProperty;
        d->plotXMode = keep.plotXMode;
        d->plotYMode = keep.plotYMode;
        d->axisAltHeld = keep.axisAltHeld;
        d->proxyUrl = keep.proxyUrl;
        d->proxyUser = keep.proxyUser;
        d->proxyPassword = keep.proxyPassword;
        d->nightSky = keep.nightSky;
        d->backgroundImageBW = QString::fromLatin1(kBuiltinBackground);
        d->backgroundImageColor = QString::fromLatin1(kBuiltinBackground);
    }
    if (o) {
        // "-nolog" and "splash" come from the command line and the settings.
        const opt keep = *o;
        *o = opt();
        o->minimizeOn = keep.minimizeOn;
        o->reserved2 = keep.reserved2;
        o->searchAppend = keep.searchAppend;
        o->noLog = keep.noLog;
        o->reserved3 = keep.reserved3;
        o->splash = keep.splash;

        o->fullScreen = 1;
        o->iconSize = 32;
        o->sceneFlagL = true;
        o->searchAllGroups = true;
        o->indexOrder = true;
        o->logSuspended = true;
        o->logPropertyEdits = true;
        o->sessionResumed = true;
        o->advancedToolbar = true;
        o->pluginToolbar = true;
        o->dropdownsToolbar = true;
        o->mainToolbar = true;
        o->toolbarProperty = QString();
        SetColor(o->selColor1, 65.0f / 255.0f, 240.0f / 255.0f, 222.0f / 255.0f, 0.9f);
        SetColor(o->selColor2, 0.7f, 0.7f, 0.7f, 0.9f);
        SetColor(o->selColor3, 0.8f, 0.5f, 0.5f, 0.9f);
        SetColor(o->selColor4, 0.8f, 0.8f, 0.5f, 0.9f);
        o->selOpacity = 0.9f;
        o->groupSaturation = 0.4f;
        o->superGroupSaturation = 0.4f;
        o->viewTimeFullCircle = 3000;
        o->objectBorder = 0.03f;
        o->blackAndWhite = true;
        o->colorMode = true;
    }
}
