// The run-time vocabulary the editor is written in: numbered run-time errors,
// steps run with errors ignored, the one reporter of errors no handler caught,
// text <-> number conversions in the user's number format, and twips.
#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>
#include <utility>

// A numbered run-time error, as the editor's handlers expect them.
struct RuntimeError : std::runtime_error {
    RuntimeError(int number, const QString& description);
    int Number;
    QString Description;
};

// Error numbers the editor and the platform layer raise or rely on.
enum ErrNo : int {
    errInvalidCall = 5,          // Invalid procedure call or argument
    errOverflow = 6,             // Overflow
    errOutOfMemory = 7,          // Out of memory: a file too large for the rich-text control
    errTypeMismatch = 13,        // Type mismatch
    errFileNotFound = 53,        // File not found
    errFileExists = 58,          // File already exists
    errPermissionDenied = 70,    // Permission denied
    errPathFileAccess = 75,      // Path/File access error
    errPathNotFound = 76,        // Path not found
    errNoObject = 91,            // Object variable not set
    errInvalidProperty = 380,    // Invalid property value
    errNoResource = 326,         // Resource with identifier not found
    errNoSuchProperty = 438,     // Object doesn't support this property or method
    errCancel = 32755,           // Common dialog: cancel was selected
};

[[noreturn]] void Raise(int number, const QString& description = QString());

// Runs one step "with errors ignored": a step that raises a run-time error is
// skipped silently and the caller goes on with its next step. Returns whether
// the step ran to its end.
template <class F>
bool Ignore(F&& step) {
    try {
        std::forward<F>(step)();
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

// The one place where an error that no handler caught is reported: a message
// box titled "Quindle" naming the error's number and description. The command
// has ended at its failing step; the program goes on.
void ReportError(const RuntimeError& e);

// Runs an event handler: an error that escapes it goes to ReportError.
template <class F>
void RunHandler(F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const RuntimeError& e) {
        ReportError(e);
    }
}

// Conversions in the user's number format (the system locale).
float CSng(const QString& text);          // whole text; error 13 if not a number
short CInt(const QString& text);          // whole text, rounded half to even; 13 or 6
short CIntLeading(const QString& text);   // leading number of the text, 0 if none; 6 on overflow
QString CStr(float value);                // decimal text of a single, digits only when whole
short RoundHalfEven16(double value);      // error 6 outside -32768..32767
std::int32_t RoundHalfEven32(double value);  // error 6 outside the 32-bit range

// Makes a directory the current one; error 76 when it cannot be.
void ChDir(const QString& path);

// 1440 twips per logical inch.
double TwipsPerPixelX();
double TwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);
