/*
 * Implements numbered run-time errors, number conversions, and the change between twips and
 * pixels. Failures leave through Raise as a RuntimeError, which ReportError can show to the user.
 * Conversions from whole text share parseWhole, and those to integers round first and check the
 * range afterwards. The twips functions ask the primary screen for its resolution on each call, so
 * nothing is cached.
 */
#include "runtime.h"

#include "dialogs.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <cmath>

// The base class gets a UTF-8 copy for what(); Description keeps the QString.
RuntimeError::RuntimeError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), Number(number), Description(description) {}

namespace {
QString standardDescription(int number) {
    switch (number) {
    case errInvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case errOverflow: return QStringLiteral("Overflow");
    case errTypeMismatch: return QStringLiteral("Type mismatch");
    case errFileNotFound: return QStringLiteral("File not found");
    case errFileExists: return QStringLiteral("File already exists");
    case errPermissionDenied: return QStringLiteral("Permission denied");
    case errPathFileAccess: return QStringLiteral("Path/File access error");
    case errPathNotFound: return QStringLiteral("Path not found");
    case errNoObject: return QStringLiteral("Object variable not set");
    case errInvalidProperty: return QStringLiteral("Invalid property value");
    case errNoResource: return QStringLiteral("Resource not found");
    case errNoSuchProperty: return QStringLiteral("Object doesn't support this property or method");
    case errCancel: return QStringLiteral("Cancel was selected.");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}
}  // namespace

void Raise(int number, const QString& description) {
    // A number without a standard text gets the general one at the switch's default.
    throw RuntimeError(number, description.isEmpty() ? standardDescription(number) : description);
}

void ReportError(const RuntimeError& e) {
    // The description is put in last, so a "%1" inside it stays as it is.
    MsgBox(QStringLiteral("Run-time error '%1':\n\n%2").arg(e.Number).arg(e.Description), vbCritical, AppTitle());
}

namespace {
// The number a text holds as a whole, in the user's format or the C format.
bool parseWhole(const QString& text, double& out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    // The user's format wins: where the comma is the decimal sign, "1,5" is 1.5. The C format is
    // tried only when that fails.
    out = QLocale::system().toDouble(t, &ok);
    if (!ok) out = QLocale::c().toDouble(t, &ok);
    // Texts such as "inf" and "nan" can parse, but do not count as numbers here.
    return ok && std::isfinite(out);
}
}  // namespace

short RoundHalfEven16(double value) {
    const double r = std::nearbyint(value);  // default rounding mode: half to even
    // Checked after rounding: 32767.5 becomes 32768 and raises, while -32768.5 becomes -32768 and
    // passes. The negated form also catches NaN, for which the cast would be undefined.
    if (!(r >= -32768.0 && r <= 32767.0)) Raise(errOverflow);
    return static_cast<short>(r);
}

std::int32_t RoundHalfEven32(double value) {
    const double r = std::nearbyint(value);
    // A double holds both limits exactly.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(errOverflow);
    return static_cast<std::int32_t>(r);
}

float CSng(const QString& text) {
    double v = 0;
    if (!parseWhole(text, v)) Raise(errTypeMismatch);
    // The limit lies just below the largest float, so the cast cannot overflow.
    if (std::fabs(v) > 3.402823466e38) Raise(errOverflow);
    return static_cast<float>(v);
}

short CInt(const QString& text) {
    double v = 0;
    if (!parseWhole(text, v)) Raise(errTypeMismatch);
    return RoundHalfEven16(v);
}

short CIntLeading(const QString& text) {
    // Leading blanks, an optional sign, digits, an optional fraction.
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    const int start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits are limited to ASCII because isDigit also accepts those of other scripts.
    const int digits = i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i;
    }
    // No digit was found: nothing, a sign, or a lone point. "-12.7abc" goes on as "-12.7" and
    // gives -13.
    if (i == digits || (i == digits + 1 && text[digits] == '.')) return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    return ok ? RoundHalfEven16(v) : 0;
}

QString CStr(float value) {
    const double v = value;
    // Keeps whole values out of exponent form: 12345678 would otherwise need more than the seven
    // digits below.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    // Seven digits hide the noise of widening, so 0.1f shows as 0.1 in the user's format.
    return QLocale::system().toString(v, 'g', 7);
}

void ChDir(const QString& path) {
    if (path.isEmpty() || !QDir::setCurrent(path)) Raise(errPathNotFound, QStringLiteral("Path not found: %1").arg(path));
}

namespace {
double dpiX() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen, 96 dots per inch gives 15 twips per pixel.
    return s ? s->logicalDotsPerInchX() : 96.0;
}
double dpiY() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}
}  // namespace

double TwipsPerPixelX() { return 1440.0 / dpiX(); }
double TwipsPerPixelY() { return 1440.0 / dpiY(); }
namespace {
// Placements come from settings a user can edit: keep absurd values in range.
int toPixels(double v) {
    // NaN fails this comparison too, so it is sorted out here and becomes 0. Clamping comes before
    // lround so that the result fits an int.
    if (!(v > -1e6)) return v != v ? 0 : -1000000;
    if (v > 1e6) return 1000000;
    return static_cast<int>(std::lround(v));
}
}  // namespace

// At 96 dots per inch, 300 twips are 20 pixels.
int TwipsToPixelsX(double twips) { return toPixels(twips / TwipsPerPixelX()); }
int TwipsToPixelsY(double twips) { return toPixels(twips / TwipsPerPixelY()); }
double PixelsToTwipsX(int pixels) { return pixels * TwipsPerPixelX(); }
double PixelsToTwipsY(int pixels) { return pixels * TwipsPerPixelY(); }
