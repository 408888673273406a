// Diagnostic output: trace lines, the stopwatch, and the diversion of the
// standard streams into the log view.
#pragma once

#include <cstdint>
#include <ios>
#include <streambuf>

#include <QString>

class QTextEdit;

// Writes "function:0:text" to the standard error stream (the log view once the
// main window exists).  The text is formatted into 2000 bytes; nothing is
// written for a null format.  Never pass data as the format.
void DebugTrace(const char* file, const char* func, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// The usual call form.
#define DEBUG_TRACE(...) DebugTrace(__FILE__, __func__, __LINE__, __VA_ARGS__)

// Nested millisecond timing; StopwatchStop prints "%s : %d\n" to stdout.
void StopwatchStart();
int StopwatchStop(const QString& name);

// Sink of the redirectors: appends count bytes of UTF-8 text to the view.
// Safe to call from any thread: off the GUI thread the text is posted.
void LogWindowAppend(const char* chars, std::streamsize count, QTextEdit* view);

// Stream buffer that hands everything written to a standard stream object to a
// sink.  Restores the stream's previous buffer when destroyed.
class StdRedirector : public std::basic_streambuf<char> {
public:
    using Sink = void (*)(const char*, std::streamsize, QTextEdit*);
    StdRedirector(std::ostream& stream, Sink sink, QTextEdit* target);
    ~StdRedirector() override;
    StdRedirector(const StdRedirector&) = delete;
    StdRedirector& operator=(const StdRedirector&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    std::ostream& m_stream;
    std::streambuf* m_oldBuffer;
    Sink m_sink;
    QTextEdit* m_target;
};
