// Copyright (C) 2026 Tamarek
// SPDX-License-Identifier: GPL-3.0-only

#include "certificatehealth.h"
#include "tamarektr.h"

#include <QtTest>

using namespace Tamarek::Internal;

class CertificateHealthTest : public QObject
{
    Q_OBJECT

private slots:
    void testParse_data();
    void testParse();
    void testEncryptedKey_data();
    void testEncryptedKey();
    void testWarnings_data();
    void testWarnings();
    void testSummaryProblems_data();
    void testSummaryProblems();
    void testPublicKeyBlock();
    void testDatesInThePluginsLanguage();
};

static QDateTime utc(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

void CertificateHealthTest::testParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QDateTime>("notAfter");

    const QString classic = "subject=O=Tamarek Test, CN=Dev\nissuer=CN=CA\n"
                            "notBefore=Dec  8 01:01:30 2026 GMT\nnotAfter=Feb  1 00:00:00 2036 GMT\n";
    QTest::newRow("openssl's classic dates")
        << classic << true << "O=Tamarek Test, CN=Dev" << utc("2036-02-01T00:00:00Z");
    QTest::newRow("terminal line ends") << QString(classic).replace("\n", "\r\n") << true
                                        << "O=Tamarek Test, CN=Dev" << utc("2036-02-01T00:00:00Z");
    QTest::newRow("ISO dates")
        << "subject=CN=a\nissuer=CN=b\nnotBefore=2026-12-08 01:01:30Z\nnotAfter=2036-12-05 "
           "01:01:30Z\n"
        << true << "CN=a" << utc("2036-12-05T01:01:30Z");
    QTest::newRow("an equals sign in the subject")
        << "subject=CN=a=b\nissuer=CN=b\nnotBefore=Jan  1 00:00:00 2020 GMT\n"
           "notAfter=Jan  1 00:00:00 2021 GMT\n"
        << true << "CN=a=b" << utc("2021-01-01T00:00:00Z");
    QTest::newRow("no issuer") << "subject=CN=a\nnotBefore=Jan  1 00:00:00 2020 GMT\n"
                                  "notAfter=Jan  1 00:00:00 2021 GMT\n"
                               << false << "" << QDateTime();
    QTest::newRow("unreadable date") << "subject=CN=a\nissuer=CN=b\nnotBefore=soon\n"
                                        "notAfter=Jan  1 00:00:00 2021 GMT\n"
                                     << false << "" << QDateTime();
    QTest::newRow("an error message") << "Could not read certificate from x.pem\n" << false << ""
                                      << QDateTime();
}

void CertificateHealthTest::testParse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, subject);
    QFETCH(QDateTime, notAfter);

    const std::optional<CertificateInfo> info = parseCertificateInfo(text);
    QCOMPARE(info.has_value(), valid);
    if (valid) {
        QCOMPARE(info->subject, subject);
        QCOMPARE(info->notAfter, notAfter);
    }
}

void CertificateHealthTest::testEncryptedKey_data()
{
    QTest::addColumn<QByteArray>("pem");
    QTest::addColumn<bool>("encrypted");

    QTest::newRow("PKCS#8 encrypted")
        << QByteArray("-----BEGIN ENCRYPTED PRIVATE KEY-----\nMII\n") << true;
    QTest::newRow("traditional encrypted")
        << QByteArray("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n") << true;
    QTest::newRow("plain") << QByteArray("-----BEGIN PRIVATE KEY-----\nMII\n") << false;
}

void CertificateHealthTest::testEncryptedKey()
{
    QFETCH(QByteArray, pem);
    QFETCH(bool, encrypted);
    QCOMPARE(isEncryptedKey(pem), encrypted);
}

void CertificateHealthTest::testWarnings_data()
{
    QTest::addColumn<QDateTime>("notBefore");
    QTest::addColumn<QDateTime>("notAfter");
    QTest::addColumn<KeyMatch>("keyMatch");
    QTest::addColumn<QStringList>("starts");

    const QDateTime past = utc("2020-01-01T00:00:00Z");
    const QDateTime now = utc("2026-12-08T12:00:00Z");
    const QDateTime future = utc("2030-01-01T00:00:00Z");
    QTest::newRow("valid, key matches") << past << future << KeyMatch::Matches << QStringList();
    QTest::newRow("valid, key encrypted") << past << future << KeyMatch::Encrypted
                                          << QStringList();
    QTest::newRow("expired") << past << now.addSecs(-1) << KeyMatch::Matches
                             << QStringList{"The certificate c.pem expired on "};
    QTest::newRow("not valid yet") << now.addDays(1) << future << KeyMatch::NotChecked
                                   << QStringList{"The certificate c.pem is not valid before "};
    QTest::newRow("30 days left") << past << now.addDays(30) << KeyMatch::Matches
                                  << QStringList{"The certificate c.pem expires on "};
    QTest::newRow("31 days left") << past << now.addDays(31) << KeyMatch::Matches
                                  << QStringList();
    QTest::newRow("key of another certificate")
        << past << future << KeyMatch::Differs
        << QStringList{"The certificate c.pem does not belong to its key."};
    QTest::newRow("expired and of another key")
        << past << now.addDays(-3) << KeyMatch::Differs
        << QStringList{"The certificate c.pem expired on ",
                       "The certificate c.pem does not belong to its key."};
}

void CertificateHealthTest::testWarnings()
{
    QFETCH(QDateTime, notBefore);
    QFETCH(QDateTime, notAfter);
    QFETCH(KeyMatch, keyMatch);
    QFETCH(QStringList, starts);

    CertificateCheck check;
    check.info = CertificateInfo{"CN=a", "CN=b", notBefore, notAfter};
    check.keyMatch = keyMatch;
    const QStringList warnings = certificateWarnings(check,
                                                     "c.pem",
                                                     utc("2026-12-08T12:00:00Z"));
    QCOMPARE(warnings.size(), starts.size());
    for (int i = 0; i < starts.size(); ++i)
        QVERIFY2(warnings.at(i).startsWith(starts.at(i)), qPrintable(warnings.at(i)));

    CertificateCheck unreadable;
    unreadable.error = "no PEM";
    QCOMPARE(certificateWarnings(unreadable, "c.pem", QDateTime::currentDateTimeUtc()),
             QStringList({"The certificate c.pem can't be read: no PEM"}));
}

// A terminal ends lines with CR LF; the two public keys must compare alike.
// What makes tamarek-sign's health check fail: the problems of the summary.
void CertificateHealthTest::testSummaryProblems_data()
{
    QTest::addColumn<QDateTime>("notBefore");
    QTest::addColumn<QDateTime>("notAfter");
    QTest::addColumn<KeyMatch>("keyMatch");
    QTest::addColumn<int>("warningDays");
    QTest::addColumn<QStringList>("problems");

    const QDateTime past = utc("2020-01-01T00:00:00Z");
    const QDateTime now = utc("2026-12-08T12:00:00Z");
    QTest::newRow("healthy") << past << now.addDays(40) << KeyMatch::Matches << 30
                             << QStringList();
    QTest::newRow("within the days asked for")
        << past << now.addDays(40) << KeyMatch::Matches << 45
        << QStringList{"Expires in 40 day(s)."};
    QTest::newRow("no days asked for") << past << now.addDays(1) << KeyMatch::Matches << 0
                                       << QStringList();
    QTest::newRow("expired") << past << now.addSecs(-1) << KeyMatch::Matches << 30
                             << QStringList{"Expired."};
    QTest::newRow("not valid yet") << now.addDays(1) << now.addDays(400) << KeyMatch::Matches
                                   << 30 << QStringList{"Not valid yet."};
    QTest::newRow("another key")
        << past << now.addDays(400) << KeyMatch::Differs << 30
        << QStringList{"The key does not belong to the certificate."};
    QTest::newRow("an encrypted key is no problem")
        << past << now.addDays(400) << KeyMatch::Encrypted << 30 << QStringList();
}

void CertificateHealthTest::testSummaryProblems()
{
    QFETCH(QDateTime, notBefore);
    QFETCH(QDateTime, notAfter);
    QFETCH(KeyMatch, keyMatch);
    QFETCH(int, warningDays);
    QFETCH(QStringList, problems);

    CertificateCheck check;
    check.info = CertificateInfo{"CN=a", "CN=b", notBefore, notAfter};
    check.keyMatch = keyMatch;
    QStringList found;
    for (const SummaryLine &line :
         certificateSummary(check, utc("2026-12-08T12:00:00Z"), warningDays)) {
        if (line.isProblem)
            found << line.text;
    }
    QCOMPARE(found, problems);
}

void CertificateHealthTest::testPublicKeyBlock()
{
    const QByteArray block = "-----BEGIN PUBLIC KEY-----\nMFkw\n-----END PUBLIC KEY-----";
    QCOMPARE(publicKeyBlock("noise\r\n" + QByteArray(block).replace("\n", "\r\n") + "\r\n"),
             block);
    QCOMPARE(publicKeyBlock("unable to load key\n"), QByteArray());
}

// The IDE in Russian, the system in English: the dates are Russian too.
void CertificateHealthTest::testDatesInThePluginsLanguage()
{
    CertificateCheck check;
    check.info = CertificateInfo{"CN=a", "CN=b", utc("2026-12-08T12:00:00Z"),
                                 utc("2036-12-05T12:00:00Z")};
    const QLocale before = Tamarek::Tr::locale();
    Tamarek::Tr::setLocale(QLocale(QLocale::Russian));
    const QList<SummaryLine> lines = certificateSummary(check, utc("2027-01-01T00:00:00Z"));
    Tamarek::Tr::setLocale(before);
    QCOMPARE(lines.value(2).text, QString("Valid from 08.12.2026 to 05.12.2036"));
}

QTEST_GUILESS_MAIN(CertificateHealthTest)

#include "tst_certificatehealth.moc"
