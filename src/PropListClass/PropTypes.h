// Property types and statistics: the lazy typing of a property by a vote over
// the values of all objects, the statistics kept per property, the number
// conversion, the date recognition and the edit distance shared by the typing,
// the typed sorting, the group plots and the k-means grouping.
#pragma once

#include <limits>

#include <QDateTime>
#include <QString>
#include <QStringView>

// PropType: the type code kept per property.
using PropType = int;
enum : int {
    PROP_TYPE_UNKNOWN = -1,  // stale: recompute before use
    PROP_ALPHANUM = 0,       // numeric cache: axis position of the text
    PROP_NUMERIC = 1,        // the number
    PROP_DATES = 2,          // milliseconds since the epoch of the date
    PROP_DATETIME = 3,       // ... of the date and time
    PROP_TIME = 4,           // ... of the time on 1900-01-01
};

// "ALPHANUM", "NUMERIC", "DATES", "DATETIME", "TIME", index = code.
extern const QString g_propertyTypeNames[5];

// The numeric cache's "no value"; readers treat values of 1e29 and above as undefined.
constexpr float kPropNoValue = 1e30f;
constexpr float kPropUndefinedFrom = 1e29f;

// DateKind, the result of PropRecognizeDate (1 is not used).
enum : int { DATE_KIND_NONE = 0, DATE_KIND_DATE = 2, DATE_KIND_DATETIME = 3, DATE_KIND_TIME = 4 };

// The statistics of one property, filled by the type detection.
struct PropStats {
    float min = std::numeric_limits<float>::infinity();
    float max = -std::numeric_limits<float>::infinity();
    float mean = 0.0f;  // "NUMERIC" only
    QDateTime minDate = QDateTime(QDate(2400, 1, 1), QTime(0, 0), Qt::LocalTime);
    QDateTime maxDate = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    QString minText = QStringLiteral("zzzzzzzzz");
    QString maxText;
    int total = 0;      // live objects counted
    int undefined = 0;  // live objects with the property missing or empty
    int defined = 0;    // live objects with a non-empty value
    int type = PROP_TYPE_UNKNOWN;
    int valid = 0;      // values that took part as the found type
    int invalid = 0;    // entries counted against it
    int filtered = 0;   // objects left out as filtered
};

// Locale-independent whole-text number conversion: optional surrounding white
// space, optional sign, digits with at most one ".", optional exponent.  Hex,
// "nan", "inf", group separators, a "," decimal and values whose magnitude
// is 1e29 or more (beyond what the float caches hold as a value) are not
// numbers.
bool PropTextToNumber(const QString& text, double& out);

// The fixed list of 23 date, date-time and time formats, tried in order; the
// first that matches the whole text decides.  Returns a DateKind; out receives
// the date-time that matched (invalid for 0).  Two-digit years of the plain
// date shapes read into 1920 .. 2019.
int PropRecognizeDate(const QString& text, QDateTime& out);
// One row (1 .. 23) of that list on its own, without the cheap shape test
// that PropRecognizeDate makes first.  Returns the row's DateKind, 0 when the
// row does not match or does not exist.
int PropDateRowParse(int row, const QString& text, QDateTime& out);
constexpr int kPropDateRows = 23;

// Unit-cost edit distance on UTF-16 code units, case-sensitive.
int LevenshteinDistance(const QString& a, const QString& b);
int LevenshteinDistance(QStringView a, QStringView b);
