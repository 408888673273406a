#include "sirelmain/MainWidgets.h"

#include "sirelmain/SirelMain.h"

myQDockWidget::myQDockWidget(const QString& title, SirelMain* window_) : QDockWidget(title, window_), window(window_) {}
