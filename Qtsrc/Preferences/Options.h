// Display options (DOptions) and application options (opt): the two records of
// user preferences and switchable scene state, their stored form in the
// settings store, and the font table of the preferences.
#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;
class QSettings;

// Display options of one view; the live record is g_dOptions.  Defaults are the
// constructor's; the number in a comment is the field's position in the stored
// stream (fields without one are not stored).
struct DOptions {
    int treeShown = 0;  // 1
    bool reserved1 = false;  // 2
    bool followCurrent = true;  // 3
    int highlightProperty = 0;  // 4
    bool colorMarksOnTop = true;  // 5
    bool colorBarsInFront = true;  // 6
    bool particlesOn = true;  // 7
    float propTextSize = 0.6f;  // 8
    int titleLength = 30;  // 9
    int infoLength = 40;  // 10
    int molDrawStyle = 6;  // 11
    bool noAnim = false;  // 12
    bool noGroupAnim = false;  // 13
    float objectAnimDuration = 1200.0f;  // 14
    float animDuration = 1000.0f;  // 15
    bool sceneFlagA = false;  // 16
    int hideHydrogens = 0;  // 17
    float detailDistance = 200.0f;  // 18
    bool npotUnsupported = false;  // 19
    bool rectangleLasso = true;  // 20
    bool fontShadow = false;  // 21
    bool fontAntialiasing = false;  // 22
    bool rampExcludeFiltered = true;  // 23
    bool sceneFlagC = true;  // 24
    bool moleculesOverSelection = false;  // 25
    int graphPlacement = 0;  // 26
    bool fillGroups = false;  // 81
    bool fillSuperGroups = true;  // 27
    bool displayHidden = false;  // 28
    float graphPointSize = 0.5f;  // 29
    float graphTextScale = 43.0f;  // 30
    bool zoomToMouse = true;  // 31
    float viewTimeDiskScale = 0.001f;  // 32
    bool diskRadiusByViewTime = false;  // 33
    int infoOpacity = 128;  // 34
    bool infoCompact = false;  // 35
    bool infoSameLine = false;  // 36
    bool contextHelpOn = true;  // 37
    int contextHelpTextSize = 9;  // 38
    int contextHelpOpacity = 255;  // 70
    float wheelZoomFactor = 1.0f;  // 82
    QString backgroundImageBW;  // 89
    QString backgroundImageColor;  // 72
    float foreColor[4] = {1, 1, 1, 1};
    float backColor[4] = {1, 1, 1, 1};
    float foreColorBW[4] = {1, 1, 1, 1};  // 94-97
    float backColorBW[4] = {1, 1, 1, 1};  // 90-93
    float foreColorColor[4] = {1, 1, 1, 1};  // 77-80
    float backColorColor[4] = {1, 1, 1, 1};  // 73-76
    QString proxyUrl;  // 84
    QString proxyUser;  // 85
    QString proxyPassword;  // 86
    bool objectViewTime = false;  // 39
    bool graphGlobalScale = true;  // 40
    int selectionStyle = 0;  // 41
    int colored3DSlot = -1;  // 42
    bool shader3D = true;  // 83
    bool alwaysRefresh = true;  // 43
    int screenFrozen = 0;  // 44
    bool mode3D = false;  // 45
    bool perspectiveEffect = false;  // 46
    float perspectiveSpeed = 60.0f;  // 47
    int gridLines = 1;  // 48
    bool showPad = false;  // 49
    bool showMiniMap = true;  // 50
    int viewRect[4] = {0, 0, 0, 0};
    bool sceneFlagF = false;  // 51
    int showAtomNames = 1;  // 52
    bool dragClusterInPlane = true;  // 53
    bool makeRoomWhileMoving = false;  // 54
    bool makeRoomAfterMove = true;  // 55
    bool makeRoomOnGrow = true;  // 56
    bool clusterPlotOn = false;  // 57
    bool splitterOn = false;  // 87
    QString plotXProperty;  // 58
    QString plotYProperty;  // 59
    int plotXMode = 0;  // 60
    int plotYMode = 0;  // 61
    bool axisAltHeld = false;  // 62
    bool labelsOn = true;      // the objects' property labels are drawn
    bool showObjectProperties = false;  // 63
    int cameraFlight = 0;  // 64
    int overview = 0;  // 65
    bool groupPlotOn = false;  // 66
    bool groupPictureMode = false;  // 67
    bool sceneFlagI = true;  // 68
    bool sceneFlagJ = false;  // 69
    bool coloredOn = false;
    float coloredOpacity = 0.6f;  // 71
    bool coloredToggle = false;
    bool showFiltered = false;
    bool filterOn = false;
    bool nightSky = false;  // 88
    int fittedToAll = 0;    // 1 after a fit of all groups, 0 after one object
};

// Application options; default construction is all zero (start-up values
// come from OptionsStartupValues).  Stream item numbers in the comments.
struct opt {
    int fullScreen = 0;  // 16
    int minimizeOn = 0;
    bool fastMode = false;  // 1
    bool reserved2 = false;  // 2
    int viewMoving = 0;
    int iconSize = 0;  // 41
    bool searchSelect = false;  // 3
    bool searchAppend = false;  // 4
    bool sceneFlagL = false;
    bool searchAllGroups = false;  // 5
    bool findOnly = false;  // 6
    bool indexOrder = false;  // 7
    bool noLog = false;
    bool logSuspended = false;
    bool logPropertyEdits = false;
    bool sessionResumed = false;
    bool advancedToolbar = false;  // 8
    bool pluginToolbar = false;  // 9
    bool reserved3 = false;  // 10
    bool tagToolbar = false;  // 11
    bool dropdownsToolbar = false;  // 12
    bool mainToolbar = false;  // 13
    int spreadSheetOn = 0;  // 14
    bool packRandomOrder = false;  // 15
    QString toolbarProperty;  // 17
    bool groupPictureKey = false;
    bool groupSlider = false;  // 18
    bool showFps = false;  // 19
    float selColor1[4] = {0, 0, 0, 0};  // 20-23
    float selColor2[4] = {0, 0, 0, 0};  // 24-27
    float selColor3[4] = {0, 0, 0, 0};  // 28-31
    float selColor4[4] = {0, 0, 0, 0};  // 32-35
    float selOpacity = 0.0f;  // 36
    float groupSaturation = 0.0f;  // 37
    float superGroupSaturation = 0.0f;  // 38
    int viewTimeFullCircle = 0;  // 39
    float objectBorder = 0.0f;  // 40
    bool splash = false;
    bool blackAndWhite = false;  // 43
    bool colorMode = false;  // 42
};

// Stored form of the records.  Floats are written in single precision
// whatever the stream's version; the caller's precision setting is restored.
// Reading applies the corrections of stored records (transient state cleared,
// out-of-range values replaced).  A truncated or corrupt record leaves the
// stream's status set and gives the constructor's DOptions or the all-zero opt.
// The proxy password's slot is written empty: the password never lives in the
// settings file.  A stored text found there (earlier versions wrote one) goes
// to the password store (PasswordStore.h), not into the record.
QDataStream& operator<<(QDataStream& s, const DOptions& d);
QDataStream& operator>>(QDataStream& s, DOptions& d);
QDataStream& operator<<(QDataStream& s, const opt& o);
QDataStream& operator>>(QDataStream& s, opt& o);

// Two colours are equal when every component agrees within a relative 1e-6.
bool ColorEqual(const float a[4], const float b[4]);

extern DOptions g_dOptions;
extern opt g_opt;

// Live aliases: the same storage as the fields of the live records.
extern bool& g_followCurrent;
extern int& g_colored3DSlot;
extern bool& g_clusterPlotOn;
extern bool& g_groupPlotOn;
extern float& g_coloredOpacity;
extern bool& g_logSuspended;
extern bool& g_logPropertyEdits;
extern int& g_spreadSheetOn;
extern bool& g_packRandomOrder;
extern bool& g_colorMode;

// Font name -> font file name, filled once by SystemFontList.
extern QMap<QString, QString> g_fontFiles;

// Settings group "options": "opt" (DOptions), "sopt" (opt), "splash",
// "blackandwhite", and the plug-in's "pg".  Qt decodes a stored record when
// the group is first read in the process, possibly before start-up set the
// live records; OptionsLoad therefore takes logPropertyEdits and (when the
// record has no black-and-white image) the black-and-white image and colours
// from the live records as they are when it runs.
void OptionsLoad(DOptions* d, opt* o);
void OptionsSave(const DOptions* d, const opt* o);
// Removes the stored preferences; the live records are not touched.
void OptionsReset();
// Fills g_fontFiles (family -> font file path) once per process.
void SystemFontList();
// Registers both records with the meta-type system (names "DOptions", "opt"
// with the alias "sopt") and their stream operators; repeating it is harmless.
void OptionsRegisterTypes();

// Start-up values of both live records (the global initialisation and Reset
// Preferences give them).  Only the fields the start-up sets are written:
// state owned elsewhere (viewRect, npotUnsupported, noLog, splash, ...) is
// left as it is.
void OptionsStartupValues(DOptions* d, opt* o);

// Splits a stored Windows-style font entry name ("A & B (TrueType)") into its
// font names: parts at " & " (empty parts kept), the last one cut at its first
// " (".
QStringList FontEntryNames(const QString& valueName);

Q_DECLARE_METATYPE(DOptions)
Q_DECLARE_METATYPE(opt)
