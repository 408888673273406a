// Shared set-up of the vendor client and dialog tests: the loopback service
// named by the base-URL setting, the test authority trusted by this process
// only, dialogs made and typed into as a user does.
#pragma once

#include <functional>

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "molspecific/MolportDialog.h"
#include "molspecific/NetManager.h"
#include "molspecific/PgOptions.h"
#include "support/VendorTestServer.h"

namespace vendortest {

// A lookup answers its molecule's own text as SMILES; a search answers one
// hit "MP-<structure>" with the structure.
inline VendorResponse Echo(const VendorRequest& r)
{
    VendorResponse response;
    if (r.method == "GET") {
        const QUrlQuery query(QUrl::fromEncoded("http://x" + r.target).query(QUrl::FullyEncoded));
        const QString molecule = query.queryItemValue("molecule", QUrl::FullyDecoded);
        response.body = QJsonDocument(QJsonObject{{"Result", QJsonObject{{"Status", 1}}},
                                                  {"Data", QJsonObject{{"Molecule", QJsonObject{{"SMILES", molecule}}}}}})
                                .toJson(QJsonDocument::Compact);
    } else {
        const QString structure = QJsonDocument::fromJson(r.body).object().value("Structure").toString();
        const QJsonArray hits{QJsonObject{{"MolPort Id", "MP-" + structure}, {"SMILES", structure}}};
        response.body = QJsonDocument(QJsonObject{{"Result", QJsonObject{{"Status", 1}}},
                                                  {"Data", QJsonObject{{"Molecules", hits}}}})
                                .toJson(QJsonDocument::Compact);
    }
    return response;
}

// A query value of a lookup's target, decoded.
inline QString QueryValue(const QByteArray& target, const QString& key)
{
    return QUrlQuery(QUrl::fromEncoded("http://x" + target).query(QUrl::FullyEncoded))
            .queryItemValue(key, QUrl::FullyDecoded);
}

class VendorService : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().setValue(kMolportBaseUrlKey, server.baseUrl());
        g_pgOptions.molportTimeout = 60;
        server.setHandler(Echo);
    }
    void TearDown() override
    {
        for (const QPointer<MolportDialog>& d : m_dialogs) delete d.data();
        QSettings s;
        s.remove("molport");
        s.remove("proxy");
    }

    MolportDialog* NewDialog()
    {
        auto* d = new MolportDialog(nullptr);
        m_dialogs << d;
        return d;
    }
    template <class T>
    static T* Child(QObject* d, const char* name)
    {
        T* w = d->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Types the account as a user does (each edit's editingFinished).
    static void TypeAccount(MolportDialog* d, const QString& user, const QString& code)
    {
        Child<QLineEdit>(d, "molportuser")->setText(user);
        d->on_molportuser_editingFinished();
        Child<QLineEdit>(d, "molportpass")->setText(code);
        d->on_molportpass_editingFinished();
    }
    // Types the lines, picks the mode (and the type button), presses Search.
    static void Search(MolportDialog* d, const QString& lines, bool structures = false, const char* type = nullptr)
    {
        Child<QTextEdit>(d, "textEdit")->setPlainText(lines);
        Child<QRadioButton>(d, structures ? "radioButton_sim" : "radioButton_molid")->click();
        if (type) Child<QRadioButton>(d, type)->click();
        Child<QPushButton>(d, "goButton")->click();
    }
    static bool Answered(MolportDialog* d, int ms = 15000)
    {
        return QTest::qWaitFor([d] { return d->outstanding() == 0; }, ms);
    }
    static QString Cell(QTableWidget* t, int row, int column)
    {
        const QTableWidgetItem* item = t->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }

    ScopedTestAuthority m_authority;
    VendorTestServer server;
    QList<QPointer<MolportDialog>> m_dialogs;
};

}  // namespace vendortest
