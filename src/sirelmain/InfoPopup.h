// The frameless note of MainInfoPopup: a bold, centred text that closes on a
// mouse press (MainInfoPopup also closes it after its time).
#pragma once

#include <QDialog>

class QLabel;
class QVBoxLayout;
class QMouseEvent;

class myInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit myInfoDlg(const QString& text, QWidget* parent = nullptr);
    ~myInfoDlg() override;

    QLabel* Label() const { return m_label; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_label = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
