// Diagnostic output: trace lines, the stopwatch, and the diversion of the
// standard streams into the log view.
#pragma once

#include <cstdint>
#include <ios>
#include <ostream>
#include <streambuf>

#include <QString>

class QTextEdit;

// Writes "function:0:text" to the standard error stream (the log view once the
// main window exists).  The text is formatted into 2000 bytes (at most 1999
// characters, longer text is cut); nothing is written for a null format.
// Never pass data as the format: use "%s".  Safe on any thread: the log view
// receives text written off the GUI thread through the GUI thread's queue.
void DebugTrace(const char* file, const char* func, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// The usual call form.
#define DEBUG_TRACE(...) DebugTrace(__FILE__, __func__, __LINE__, __VA_ARGS__)

// Nested millisecond timing on the GUI thread; StopwatchStop prints
// "%s : %d\n" to the process's standard output file (not into the log view)
// and returns the elapsed milliseconds of the most recent start.
void StopwatchStart();
int StopwatchStop(const QString& name);

// Sink of the redirectors: appends count bytes of UTF-8 text at the end of the
// view.  The view keeps its own decoder, so a character split across two
// writes arrives whole.  Off the GUI thread the bytes are posted to the GUI
// thread and dropped if the view is gone by then.
void LogWindowAppend(const char* chars, std::streamsize count, QTextEdit* view);

// Stream buffer that hands everything written to a standard stream object to a
// sink.  It has no put area, so every write reaches the sink at once.  The
// stream's previous buffer is put back when the redirector is destroyed.
class StdRedirector : public std::basic_streambuf<char> {
public:
    using Sink = void (*)(const char*, std::streamsize, QTextEdit*);
    StdRedirector(std::ostream& stream, Sink sink, QTextEdit* target);
    ~StdRedirector() override;
    StdRedirector(const StdRedirector&) = delete;
    StdRedirector& operator=(const StdRedirector&) = delete;

    std::streambuf* OldBuffer() const { return m_oldBuffer; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    std::ostream& m_stream;
    std::streambuf* m_oldBuffer;
    Sink m_sink;
    QTextEdit* m_target;
};
