// The vendor catalogue query dialog: the plug-in makes one with the main
// window as parent and shows it without waiting; it deletes itself when it
// closes.  Each usable query line becomes one request of its client; each
// answer fills a status row and adds identifier -> SMILES results, which
// "OK" hands to Pg_ImportMolport.
//
// Answers arrive while a batch is still being handed over (the client waits
// for room by processing events): "Search" is disabled meanwhile, and a
// close or "Cancel" stops the batch and takes effect once it has unwound.
#pragma once

#include <QDialog>
#include <QMap>
#include <QNetworkReply>
#include <QString>

class NetManager;
class QCheckBox;
class QGroupBox;
class QJsonDocument;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QTextEdit;

// The account typed in a dialog, kept for the run (never written anywhere).
extern QString g_molportUser;
extern QString g_molportCode;

class MolportDialog : public QDialog {
    Q_OBJECT
public:
    explicit MolportDialog(QWidget* parent);
    ~MolportDialog() override;

    void applySearchMode(const QString& name);

    NetManager* client() const { return m_client; }
    const QMap<QString, QString>& results() const { return m_results; }
    QTableWidget* queryTable() const { return m_queryTable; }
    QTableWidget* statusTable() const { return m_statusTable; }
    int outstanding() const { return m_outstanding; }

public slots:
    void on_goButton_clicked();
    void on_Newsearch_clicked();
    void netQueryAnswered(QString& query, QJsonDocument* document);
    void slotError(QNetworkReply::NetworkError code);
    void enableOptions();
    void on_molportuser_editingFinished();
    void on_molportpass_editingFinished();
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    int rowOf(const QString& query) const;
    // Called by accept / reject / close while a batch is handed over.
    void deferClose(int result);

    // The form's widgets that the code reads.
    QTextEdit* m_textEdit = nullptr;
    QTextEdit* m_textEdit2 = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_code = nullptr;
    QCheckBox* m_remember = nullptr;
    QRadioButton* m_molid = nullptr;
    QRadioButton* m_sim = nullptr;
    QGroupBox* m_typeBox = nullptr;
    QLabel* m_countLabel = nullptr;
    QSlider* m_countSlider = nullptr;
    QSpinBox* m_countSpin = nullptr;
    QLabel* m_simLabel = nullptr;
    QSlider* m_simSlider = nullptr;
    QSpinBox* m_simSpin = nullptr;
    QLabel* m_timeoutLabel = nullptr;
    QPushButton* m_go = nullptr;
    QPushButton* m_import = nullptr;

    QTableWidget* m_queryTable = nullptr;
    QTableWidget* m_statusTable = nullptr;
    int m_mode = 0;
    int m_searchType = 4;
    int m_resultCount = 10;
    float m_similarity = 0.9f;
    NetManager* m_client = nullptr;
    QMap<QString, QString> m_results;
    int m_outstanding = 0;
    bool m_sending = false;
    int m_closeAfterSending = -1;  // the result a deferred close ends with
};
