/*
 * A press sets the flag WasPressed reports and emits abort, bypassing QProgressBar's own press
 * handling.
 */
#include "sirelmain/myQProgressBar.h"

#include <QMouseEvent>

myQProgressBar::myQProgressBar(QWidget* parent) : QProgressBar(parent) {}

myQProgressBar::~myQProgressBar() = default;

void myQProgressBar::mousePressEvent(QMouseEvent* /*event*/)
{
    m_pressed = true;
    emit abort();
}
