#include "sirelmain/Diagnostics.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDecoder>
#include <QTextEdit>
#include <QThread>

#include "platform/Platform.h"

void DebugTrace(const char* /*file*/, const char* func, int /*line*/, const char* fmt, ...)
{
    if (!fmt) return;
    char buffer[2000];
    va_list args;
    va_start(args, fmt);
    int written = vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (written < 0) buffer[0] = '\0';
    // One write per line, so lines of different threads do not interleave.
    std::string line = func ? func : "";
    line += ":0:";
    line += buffer;
    std::cerr.write(line.data(), std::streamsize(line.size()));
}

static std::vector<uint32_t>& StopwatchStack()
{
    static std::vector<uint32_t> stack;
    return stack;
}

void StopwatchStart() { StopwatchStack().push_back(PlatformTickCount()); }

int StopwatchStop(const QString& name)
{
    uint32_t now = PlatformTickCount();
    std::vector<uint32_t>& stack = StopwatchStack();
    uint32_t start = stack.empty() ? now : stack.back();
    int elapsed = int(TickDiff(now, start));
    printf("%s : %d\n", name.toLocal8Bit().constData(), elapsed);
    fflush(stdout);
    if (!stack.empty()) stack.pop_back();
    return elapsed;
}

namespace {

const char* const kDecoderName = "veldra_log_decoder";

// The UTF-8 decoder of one log view, a child of the view so it dies with it.
class LogViewDecoder : public QObject {
public:
    explicit LogViewDecoder(QObject* view) : QObject(view), m_decoder(QTextCodec::codecForName("UTF-8"))
    {
        setObjectName(kDecoderName);
    }
    QString Decode(const char* s, int n) { return m_decoder.toUnicode(s, n); }

private:
    QTextDecoder m_decoder;
};

LogViewDecoder* DecoderOf(QTextEdit* view)
{
    QObject* found = view->findChild<QObject*>(kDecoderName, Qt::FindDirectChildrenOnly);
    if (found) return static_cast<LogViewDecoder*>(found);
    return new LogViewDecoder(view);
}

}  // namespace

void LogWindowAppend(const char* chars, std::streamsize count, QTextEdit* view)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!view || !chars || count <= 0 || !app) return;
    if (QThread::currentThread() != app->thread()) {
        // Never touch the widget here: the GUI thread appends the copy.  The
        // view is the call's context, so a view destroyed meanwhile drops it.
        while (count > 0) {
            int n = int(std::min<std::streamsize>(count, INT_MAX / 2));
            QByteArray bytes(chars, n);
            QMetaObject::invokeMethod(
                view, [view, bytes]() { LogWindowAppend(bytes.constData(), bytes.size(), view); },
                Qt::QueuedConnection);
            chars += n;
            count -= n;
        }
        return;
    }
    LogViewDecoder* decoder = DecoderOf(view);
    QString text;
    while (count > 0) {
        int n = int(std::min<std::streamsize>(count, INT_MAX / 2));
        text += decoder->Decode(chars, n);
        chars += n;
        count -= n;
    }
    if (text.isEmpty()) return;  // only the first bytes of a character so far
    // Output always goes to the end, even when the user clicked elsewhere in the
    // view; leaving the cursor at the end scrolls to the newest text.
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    view->setTextCursor(cursor);
}

StdRedirector::StdRedirector(std::ostream& stream, Sink sink, QTextEdit* target)
    : m_stream(stream), m_oldBuffer(stream.rdbuf()), m_sink(sink), m_target(target)
{
    m_stream.rdbuf(this);
}

StdRedirector::~StdRedirector()
{
    // Only when still installed: a buffer put on top later keeps its own chain.
    if (m_stream.rdbuf() == this) m_stream.rdbuf(m_oldBuffer);
}

StdRedirector::int_type StdRedirector::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    if (m_sink) m_sink(&ch, 1, m_target);
    return c;
}

std::streamsize StdRedirector::xsputn(const char* s, std::streamsize n)
{
    if (n > 0 && m_sink) m_sink(s, n, m_target);
    return n;
}
