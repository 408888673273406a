#include "sirelmain/InfoPopup.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

myInfoDlg::myInfoDlg(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(6);
    m_layout->setContentsMargins(3, 3, 3, 3);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);  // the text may come from data
    m_label->setText(text);
    QFont font = m_label->font();
    font.setBold(true);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_layout->addWidget(m_label);
    // Height from the label's size before any layout pass; the width is the
    // least the layout allows.
    int height = m_label->height() * 3 / 2;
    resize(m_layout->minimumSize().width(), height);
    setModal(false);
}

myInfoDlg::~myInfoDlg() = default;

void myInfoDlg::mousePressEvent(QMouseEvent* /*event*/) { close(); }
