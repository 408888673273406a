// Progress bar of a worker thread in the status bar: a mouse press asks the
// worker to stop (abort()) instead of the usual press handling.
#pragma once

#include <QProgressBar>

class QMouseEvent;

class myQProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit myQProgressBar(QWidget* parent = nullptr);
    ~myQProgressBar() override;

    bool WasPressed() const { return m_pressed; }

signals:
    void abort();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
