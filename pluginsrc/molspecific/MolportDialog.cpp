/*
 * Builds the vendor query dialog in code, turns each usable line of the query box into one request
 * of its NetManager, and fills one status row per query from the answers. In molecule-ID mode each
 * answer adds query -> SMILES to m_results; in similarity mode each hit adds its vendor identifier
 * -> SMILES. While on_goButton_clicked hands the batch over, the client processes events, so
 * answers, errors and close requests can all run inside that loop. m_sending marks the loop:
 * accept, reject and closeEvent then only record the wanted result through deferClose, and the
 * loop applies it once it returns. m_outstanding counts sent but unanswered requests and decides
 * when OK becomes enabled.
 */
#include "molspecific/MolportDialog.h"

#include <cstdio>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "molspecific/NetManager.h"
#include "molspecific/PgOptions.h"
#include "molspecific/VendorImport.h"
#include "sirelmain/Diagnostics.h"

// Only the editingFinished slots write these; each search passes them, not the fields' current
// text, to the client.
QString g_molportUser;
QString g_molportCode;

namespace {

// Texts are looked up in the context "molportdialog", the object name buildForm gives the dialog.
QString Tr(const char* text) { return QCoreApplication::translate("molportdialog", text); }

// Flushed at once so the trace lines keep their order even when stdout is buffered, as when it is
// redirected to a file.
void Print(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}

// One search-type radio button: its object name, label, tooltip, and the numeric search type that
// chemicalSearch sends to the service.
struct TypeButton {
    const char* name;
    const char* text;
    const char* toolTip;
    int code;
};
// In their order in the group.
const TypeButton kTypes[] = {
        {"r4", "perfect search", "No isomers, no salt derivatives, no isotopes in results", 5},
        {"r1", "exact search", "Perfect match + stereo or isotope\nisomers(only if undefined in the query)", 3},
        {"r2", "exact fragment search", "Exact match + salts or mixtures", 6},
        {"r5", "substructure search", "Result structures contain query as a part of molecule", 1},
        {"r3", "similarity search",
         "Structurally similar chemical structures(Tanimoto metrics).\nSimilarity index must be between 0 and 1!", 4},
        {"r6", "superstructure search", "Opposite of substructure search", 2},
};

// Columns of the status table, whose rows follow the rows of the query table as rowOf finds them.
enum StatusColumn { StatusCol = 0, CountCol = 1, MessageCol = 2 };

// A line that is sent: longer than two characters and something left once
// blanks are gone.  The cleaned text, empty for a skipped line.
QString Cleaned(const QString& line)
{
    // Checked on the raw line before any trimming, so a query of one or two characters such as
    // "CC" is never sent.
    if (line.size() <= 2) return QString();
    // simplified() trims and folds whitespace runs to single spaces, which are then removed: " C C
    // O " becomes "CCO", and the three-character line " C " becomes "C".
    QString text = line.simplified().remove(QLatin1Char(' '));
    // Catches a text left empty by the cleaning; a line of three blanks simplifies to nothing and
    // is skipped.
    static const QRegularExpression blank(QStringLiteral("\\A\\s*\\z"));
    return blank.match(text).hasMatch() ? QString() : text;
}

// A cell outside the table is not written (the table would not own the item).
void SetCell(QTableWidget* table, int row, int column, const QString& text)
{
    // rowOf returns -1 for a query not in the table, so callers may pass its result unchecked.
    if (row < 0 || row >= table->rowCount() || column < 0 || column >= table->columnCount()) return;
    // The table takes ownership of the new item and deletes any item previously in that cell.
    table->setItem(row, column, new QTableWidgetItem(text));
}

// An absent or non-string member, such as a number or null, yields an empty string, which callers
// treat as missing.
QString StringMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

}  // namespace

MolportDialog::MolportDialog(QWidget* parent) : QDialog(parent)
{
    // buildForm must run first: every widget pointer used below is created there.
    buildForm();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Closing destroys the dialog, and the destructor then deletes the client together with its
    // pending replies.
    setAttribute(Qt::WA_DeleteOnClose);

    m_results.clear();
    // Parented to this dialog: the client's constructor connects its replyReceived to
    // netQueryAnswered here, and track connects each reply's errors to slotError.
    m_client = new NetManager(this);
    // Only when a user name was kept from an earlier dialog in this run; the password is filled
    // along with it, even if empty.
    if (!g_molportUser.isEmpty()) {
        m_user->setText(g_molportUser);
        m_code->setText(g_molportCode);
        m_client->setCredentials(g_molportUser, g_molportCode);
    }
    // Starts in molecule-ID mode, matching m_molid being checked in buildForm, so the type, count
    // and similarity controls start disabled.
    applySearchMode(QStringLiteral("radioButton_molid"));

    // Ten rows to start; on_goButton_clicked resizes both tables to the number of query lines.
    m_queryTable = new QTableWidget(10, 1, this);
    m_queryTable->setObjectName(QStringLiteral("queryTable"));
    m_queryTable->setHorizontalHeaderLabels({Tr("Query")});
    m_queryTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The layouts are found by the object names buildForm gave them: the query table goes under
    // the query box, the status table under the results box.
    findChild<QVBoxLayout*>(QStringLiteral("verticalLayout_2"))->addWidget(m_queryTable);
    m_statusTable = new QTableWidget(0, 3, this);
    m_statusTable->setObjectName(QStringLiteral("statusTable"));
    m_statusTable->setHorizontalHeaderLabels({Tr("Status"), Tr("Count"), Tr("Message")});
    m_statusTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    findChild<QVBoxLayout*>(QStringLiteral("verticalLayout_3"))->addWidget(m_statusTable);
    // The read-only results box is never shown; the status table takes its place. The query table
    // stays hidden until a search swaps it in for the text box.
    m_textEdit2->hide();
    m_queryTable->hide();
    // The timeout shown is read once, here; each search reads the current preference again, so the
    // label can lag behind a later change.
    m_timeoutLabel->setText(Tr("Query Time Out is set to %1 seconds. \nTime Out setting can be modified at "
                               "File->Preferences->MolPort menu preferences.")
                                    .arg(g_pgOptions.molportTimeout));
}

MolportDialog::~MolportDialog()
{
    // The client's replies must not reach this dialog's slots once it is going.
    delete m_client;
}

// Lays out three columns (query text, results, account and search options) above a button row; the
// object names matter, because connectSlotsByName and the constructor's findChild calls look
// widgets and layouts up by them.
void MolportDialog::buildForm()
{
    setObjectName(QStringLiteral("molportdialog"));
    resize(1195, 597);
    setWindowTitle(Tr("Query MolPort"));
    // Sets an object name and returns the object, so the call can be nested inside addWidget; the
    // result is a QObject*, hence the casts below.
    auto name = [](QObject* o, const char* n) {
        o->setObjectName(QLatin1String(n));
        return o;
    };
    auto* outer = new QVBoxLayout(this);
    name(outer, "verticalLayout");
    auto* columns = new QHBoxLayout;
    name(columns, "horizontalLayout");
    outer->addLayout(columns);
    auto* bottom = new QHBoxLayout;
    name(bottom, "horizontalLayout_2");
    outer->addLayout(bottom);

    auto* column1 = new QVBoxLayout;
    name(column1, "verticalLayout_2");
    column1->addWidget(static_cast<QWidget*>(name(new QLabel(Tr("Query"), this), "label")));
    m_textEdit = new QTextEdit(this);
    name(m_textEdit, "textEdit");
    // Plain text only, so pasted rich text brings no markup into the query lines.
    m_textEdit->setAcceptRichText(false);
    column1->addWidget(m_textEdit);
    auto* column2 = new QVBoxLayout;
    name(column2, "verticalLayout_3");
    column2->addWidget(static_cast<QWidget*>(name(new QLabel(Tr("Results"), this), "label_2")));
    m_textEdit2 = new QTextEdit(this);
    name(m_textEdit2, "textEdit_2");
    m_textEdit2->setReadOnly(true);
    column2->addWidget(m_textEdit2);
    auto* column3 = new QVBoxLayout;
    name(column3, "verticalLayout_4");
    columns->addLayout(column1, 2);
    columns->addLayout(column2, 2);
    columns->addLayout(column3, 0);

    column3->addWidget(static_cast<QWidget*>(name(new QLabel(Tr("Username:"), this), "label_27")));
    m_user = new QLineEdit(this);
    name(m_user, "molportuser");
    column3->addWidget(m_user);
    column3->addWidget(static_cast<QWidget*>(name(new QLabel(Tr("Password: "), this), "label_31")));
    m_code = new QLineEdit(this);
    name(m_code, "molportpass");
    m_code->setEchoMode(QLineEdit::Password);
    column3->addWidget(m_code);
    m_remember = new QCheckBox(Tr("Remember Me"), this);
    name(m_remember, "checkBoxremember");
    // Checked by default; accept forgets the kept account only when this is unchecked.
    m_remember->setChecked(true);
    column3->addWidget(m_remember);

    auto* modeBox = new QGroupBox(Tr("Search Mode"), this);
    name(modeBox, "groupBox_mode");
    auto* modeLayout = new QVBoxLayout(modeBox);
    m_molid = new QRadioButton(Tr("Molecule ID"), modeBox);
    name(m_molid, "radioButton_molid");
    m_molid->setChecked(true);
    m_sim = new QRadioButton(Tr("Smile Similarity"), modeBox);
    name(m_sim, "radioButton_sim");
    modeLayout->addWidget(m_molid);
    modeLayout->addWidget(m_sim);
    column3->addWidget(modeBox);

    m_typeBox = new QGroupBox(Tr("Search type"), this);
    name(m_typeBox, "groupBox_type");
    auto* typeLayout = new QVBoxLayout(m_typeBox);
    // Buttons follow kTypes order; only the one with code 4, the similarity search, starts
    // checked, matching the default m_searchType of 4.
    for (const TypeButton& t : kTypes) {
        auto* button = new QRadioButton(Tr(t.text), m_typeBox);
        name(button, t.name);
        button->setToolTip(Tr(t.toolTip));
        button->setMouseTracking(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setChecked(t.code == 4);
        typeLayout->addWidget(button);
    }
    column3->addWidget(m_typeBox);

    // Creates a label, slider and spin box kept in step both ways; the two connections do not loop
    // because the setters emit valueChanged only when the value actually changes.
    auto pair = [&](const char* labelName, const char* text, const char* sliderName, const char* spinName, int max,
                    int value, QLabel*& label, QSlider*& slider, QSpinBox*& spin) {
        label = new QLabel(Tr(text), this);
        name(label, labelName);
        slider = new QSlider(Qt::Horizontal, this);
        name(slider, sliderName);
        spin = new QSpinBox(this);
        name(spin, spinName);
        // A maximum of 1000 marks the count pair, whose minimum is 1 so at least one result is
        // asked for; the similarity pair runs from 0 to 100.
        slider->setRange(max == 1000 ? 1 : 0, max);
        spin->setRange(max == 1000 ? 1 : 0, max);
        slider->setValue(value);
        spin->setValue(value);
        connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
        column3->addWidget(label);
        column3->addWidget(slider);
        column3->addWidget(spin);
    };
    pair("label_5", "Maximum Result Count", "horizontalSlider_count", "spinBox_3", 1000, 10, m_countLabel,
         m_countSlider, m_countSpin);
    // Similarity in percent, starting at 90, which on_goButton_clicked turns into 0.9.
    pair("label_4", "Chemical Similarity %", "horizontalSlider_sim", "spinBox_2", 100, 90, m_simLabel, m_simSlider,
         m_simSpin);
    m_timeoutLabel = new QLabel(this);
    name(m_timeoutLabel, "label_timeout");
    m_timeoutLabel->setWordWrap(true);
    column3->addWidget(m_timeoutLabel);
    column3->addStretch();

    m_go = new QPushButton(Tr("Search"), this);
    name(m_go, "goButton");
    auto* clear = new QPushButton(Tr("Clear"), this);
    name(clear, "Newsearch");
    m_import = new QPushButton(Tr("OK"), this);
    name(m_import, "pushButton_import");
    // OK stays disabled until a batch has been sent and every answer is in.
    m_import->setEnabled(false);
    // No button auto-defaults, so Enter in the account fields presses none of them.
    m_import->setAutoDefault(false);
    m_go->setAutoDefault(false);
    clear->setAutoDefault(false);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    name(cancel, "pushButton_cancel");
    cancel->setAutoDefault(false);
    bottom->addStretch();
    for (QPushButton* b : {m_go, clear, m_import, cancel}) bottom->addWidget(b);
    // OK and Cancel go through the overridden accept and reject, which defer while a batch is
    // being sent.
    connect(m_import, &QPushButton::clicked, this, &MolportDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &MolportDialog::reject);
    // Every radio button, mode and type alike, reports its click to enableOptions, which passes
    // the button's object name on to applySearchMode.
    for (QRadioButton* b : findChildren<QRadioButton*>())
        connect(b, &QRadioButton::clicked, this, &MolportDialog::enableOptions);
    // Must come after all object names are set: it binds the on_<name>_<signal> slots to goButton,
    // Newsearch, molportuser and molportpass.
    QMetaObject::connectSlotsByName(this);
}

// A mode button name switches the whole option set, enabled only in similarity mode. A type button
// name changes only the similarity trio, on for "r3" alone; clicking "r5" greys the similarity
// slider but leaves the count enabled.
void MolportDialog::applySearchMode(const QString& name)
{
    const QList<QWidget*> all{m_typeBox, m_countLabel, m_countSlider, m_countSpin, m_simLabel, m_simSlider, m_simSpin};
    if (name == QLatin1String("radioButton_molid") || name == QLatin1String("radioButton_sim")) {
        const bool on = name == QLatin1String("radioButton_sim");
        for (QWidget* w : all) w->setEnabled(on);
        return;
    }
    const bool similarity = name == QLatin1String("r3");
    for (QWidget* w : {static_cast<QWidget*>(m_simLabel), static_cast<QWidget*>(m_simSlider),
                       static_cast<QWidget*>(m_simSpin)})
        w->setEnabled(similarity);
}

void MolportDialog::enableOptions()
{
    // sender() is null when the slot is called directly rather than through a signal; nothing is
    // done then.
    if (QObject* button = sender()) applySearchMode(button->objectName());
}

void MolportDialog::on_goButton_clicked()
{
    // The button is disabled during the loop, but events are processed inside it, so a queued
    // click could still arrive; it is ignored.
    if (m_sending) return;
    // The count of unanswered requests is not reset: answers of an earlier
    // search may still come and count themselves off.
    if (m_molid->isChecked()) {
        // Mode 0 sends each line as a molecule identifier; search type, count and similarity keep
        // their last values and are not used.
        m_mode = 0;
    } else {
        m_mode = 1;
        // The checked type button's code is looked up in kTypes; with none checked, m_searchType
        // keeps its last value.
        for (const char* n : {"r1", "r2", "r3", "r4", "r5", "r6"}) {
            auto* b = findChild<QRadioButton*>(QLatin1String(n));
            if (!b || !b->isChecked()) continue;
            for (const TypeButton& t : kTypes)
                if (qstrcmp(t.name, n) == 0) m_searchType = t.code;
        }
        m_resultCount = m_countSlider->value();
        // The slider's percent becomes a 0..1 index: 90 gives 0.9.
        m_similarity = float(m_simSlider->value()) / 100.0f;
    }
    // The kept globals, not the field texts, are sent; the fields reach the globals only on
    // editingFinished.
    m_client->setCredentials(g_molportUser, g_molportCode);

    // Empty lines are kept so both tables get one row per raw line, while kept lines are packed
    // from row 0: "CCO", "", "c1ccccc1" fill rows 0 and 1 and leave row 2 empty.
    const QStringList lines = m_textEdit->toPlainText().split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    // The text box is replaced by the query table, so the queries cannot be edited until "Clear".
    m_textEdit->hide();
    m_queryTable->show();
    m_queryTable->setRowCount(lines.size());
    m_statusTable->setRowCount(lines.size());
    QStringList kept;
    for (const QString& line : lines) {
        const QString text = Cleaned(line);
        if (text.isEmpty()) continue;
        SetCell(m_queryTable, kept.size(), 0, text);
        kept << text;
    }

    // From here until m_sending is reset, the client's waitForRoom processes events, so answers,
    // slotError and accept, reject or close can run inside this loop.
    m_sending = true;
    m_go->setEnabled(false);
    m_import->setEnabled(false);
    // If this dialog is destroyed during one of the calls, self becomes null and the method
    // returns at once without touching any member.
    QPointer<MolportDialog> self(this);
    int sent = 0;
    const int seconds = g_pgOptions.molportTimeout;
    for (const QString& text : kept) {
        // Raised before the call: an answer can arrive during a later call and must find the count
        // already raised.
        ++m_outstanding;
        QNetworkReply* reply = m_mode == 0 ? m_client->loadMolecule(text)
                                           : m_client->chemicalSearch(text, m_searchType, seconds, m_resultCount,
                                                                      m_similarity);
        if (!self) return;
        if (!reply) {
            // Stopped by a close: nothing more is sent.
            --m_outstanding;
            break;
        }
        ++sent;
    }
    m_sending = false;
    m_go->setEnabled(true);
    // Enabled here only if something was sent and every answer has already arrived; otherwise
    // netQueryAnswered enables it when the count reaches zero.
    m_import->setEnabled(sent > 0 && m_outstanding == 0);
    // A close asked for during the loop is carried out now: Accepted runs accept, which imports; a
    // recorded Rejected ends through QDialog::reject; -1 means none was asked for.
    if (m_closeAfterSending == QDialog::Accepted)
        accept();
    else if (m_closeAfterSending >= 0)
        QDialog::reject();
}

// Returns the first row whose text equals the query, or -1; answers to duplicate lines all land in
// the first of them.
int MolportDialog::rowOf(const QString& query) const
{
    for (int row = 0; row < m_queryTable->rowCount(); ++row) {
        const QTableWidgetItem* item = m_queryTable->item(row, 0);
        if (item && item->text() == query) return row;
    }
    return -1;
}

void MolportDialog::netQueryAnswered(QString& query, QJsonDocument* document)
{
    // Takes ownership of the document passed with replyReceived and deletes it on return.
    QScopedPointer<QJsonDocument> owned(document);
    // A null document or one holding no object yields empty objects down the chain, so status
    // reads 0 and the row shows "Error".
    const QJsonObject answer = document ? document->object() : QJsonObject();
    const QJsonObject result = answer.value(QStringLiteral("Result")).toObject();
    const int status = result.value(QStringLiteral("Status")).toInt(0);
    Print(QByteArray("status ") + QByteArray::number(status) + "\n");
    int row = rowOf(query);
    // An answer whose query is not in the table is written to row 0.
    if (row < 0) row = 0;

    // A message already in the row, such as one written earlier by slotError, is not overwritten
    // by the answer's.
    if (status != 1 && !m_statusTable->item(row, MessageCol))
        SetCell(m_statusTable, row, MessageCol, result.value(QStringLiteral("Message")).toString());
    SetCell(m_statusTable, row, StatusCol, status == 1 ? Tr("Ok") : Tr("Error"));

    const QJsonObject data = answer.value(QStringLiteral("Data")).toObject();
    if (m_mode == 1) {
        const QJsonValue molecules = data.value(QStringLiteral("Molecules"));
        if (molecules.isArray()) {
            const QJsonArray hits = molecules.toArray();
            // Counts every hit, including those skipped below for a missing identifier or SMILES.
            SetCell(m_statusTable, row, CountCol, QString::number(hits.size()));
            for (int i = 0; i < hits.size(); ++i) {
                const QJsonObject hit = hits.at(i).toObject();
                const QString id = StringMember(hit, "MolPort Id");
                const QString smiles = StringMember(hit, "SMILES");
                if (id.isEmpty() || smiles.isEmpty()) {
                    DEBUG_TRACE("vendor hit %d of %s has no identifier or SMILES: skipped\n", i,
                                query.toUtf8().constData());
                    continue;
                }
                // insert replaces an entry with the same identifier, so a molecule found by two
                // queries is imported once.
                m_results.insert(id, smiles);
            }
        }
    } else {
        // The query itself is the key; an answer without SMILES adds nothing but is still counted
        // off.
        const QString smiles = StringMember(data.value(QStringLiteral("Molecule")).toObject(), "SMILES");
        if (!smiles.isEmpty()) {
            Print("smile " + smiles.toUtf8() + " \n");
            m_results.insert(query, smiles);
        }
    }
    // Kept at zero or above, even when more answers arrive than were counted.
    if (m_outstanding > 0) --m_outstanding;
    // Enables OK when the last answer arrives after the send loop has finished; answers arriving
    // during the loop leave this to the loop's own check.
    if (m_outstanding == 0 && !m_sending) m_import->setEnabled(true);
}

void MolportDialog::slotError(QNetworkReply::NetworkError code)
{
    // The reply is the signal's sender; track connects each reply's errorOccurred to this slot.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // The abort after a time-out reports a cancel: the time-out stands.
    if (code == QNetworkReply::OperationCanceledError && NetManager::timedOut(reply)) return;
    QString text;
    // ReplyTimeout emits TimeoutError itself before it aborts the reply.
    if (code == QNetworkReply::TimeoutError) {
        text = Tr("Request time out");
    } else if (NetManager::tooLarge(reply)) {
        // Once: the abort may report its cancel too.
        if (reply->property("tooLargeShown").toBool()) return;
        reply->setProperty("tooLargeShown", true);
        text = Tr("Reply too large");
    } else {
        // Other errors use the client's text, in which the URL is shortened and the password
        // masked.
        text = m_client->errorTextOf(reply);
    }
    // The numeric code is appended with no separator.
    text += QString::number(int(code));
    // track sets the query property on each reply; an unknown query gives row -1, and SetCell then
    // drops the message.
    const QString query = reply ? reply->property("query").toString() : QString();
    Print(" sloterror " + query.toUtf8() + "\n");
    const int row = rowOf(query);
    SetCell(m_statusTable, row, MessageCol, text);
}

void MolportDialog::on_Newsearch_clicked()
{
    // Clears the tables' items but not their row counts, which the next search sets again;
    // m_outstanding is left alone.
    m_results.clear();
    m_queryTable->clear();
    m_queryTable->hide();
    m_textEdit->show();
    m_textEdit->clear();
    m_statusTable->clear();
}

// Keeps the account for the run once a field loses focus or Enter is pressed; the next search
// passes it to the client.
void MolportDialog::on_molportuser_editingFinished() { g_molportUser = m_user->text(); }

void MolportDialog::on_molportpass_editingFinished() { g_molportCode = m_code->text(); }

void MolportDialog::deferClose(int result)
{
    // A recorded Accepted is never downgraded, so OK followed by a close still imports.
    if (m_closeAfterSending != QDialog::Accepted) m_closeAfterSending = result;
    // The client hands over no further requests, so the loop in on_goButton_clicked unwinds;
    // hiding makes the dialog look closed at once.
    m_client->stopSending();
    hide();
}

void MolportDialog::accept()
{
    if (m_sending) {
        deferClose(QDialog::Accepted);
        return;
    }
    // Without "Remember Me" the kept account is forgotten for the rest of the run before the
    // results are handed over.
    if (!m_remember->isChecked()) {
        g_molportCode.clear();
        g_molportUser.clear();
    }
    Pg_ImportMolport(m_results);
    QDialog::accept();
}

void MolportDialog::reject()
{
    if (m_sending) {
        deferClose(QDialog::Rejected);
        return;
    }
    QDialog::reject();
}

void MolportDialog::closeEvent(QCloseEvent* event)
{
    // A window close during sending is refused and turned into a deferred reject; the loop closes
    // the dialog once it unwinds.
    if (m_sending) {
        deferClose(QDialog::Rejected);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
