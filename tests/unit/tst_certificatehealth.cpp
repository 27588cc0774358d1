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
    void testSummaryRoles_data();
    void testSummaryRoles();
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
    QTest::addColumn<QStringList>("lastRead"); // told before a deploy

    const QDateTime past = utc("2020-01-01T00:00:00Z");
    const QDateTime now = utc("2026-12-08T12:00:00Z");
    const QDateTime future = utc("2030-01-01T00:00:00Z");
    QTest::newRow("valid, key matches") << past << future << KeyMatch::Matches << QStringList()
                                         << QStringList();
    QTest::newRow("valid, key encrypted") << past << future << KeyMatch::Encrypted
                                          << QStringList() << QStringList();
    QTest::newRow("expired") << past << now.addSecs(-1) << KeyMatch::Matches
                             << QStringList{"The certificate c.pem expired on "}
                             << QStringList{"The certificate c.pem expired on "};
    QTest::newRow("not valid yet") << now.addDays(1) << future << KeyMatch::NotChecked
                                   << QStringList{"The certificate c.pem is not valid before "}
                                   << QStringList{"The certificate c.pem is not valid before "};
    QTest::newRow("30 days left") << past << now.addDays(30) << KeyMatch::Matches
                                  << QStringList{"The certificate c.pem expires on "}
                                  << QStringList();
    QTest::newRow("31 days left") << past << now.addDays(31) << KeyMatch::Matches
                                  << QStringList() << QStringList();
    QTest::newRow("key of another certificate")
        << past << future << KeyMatch::Differs
        << QStringList{"The certificate c.pem does not belong to its key."}
        << QStringList{"The certificate c.pem does not belong to its key."};
    QTest::newRow("expired and of another key")
        << past << now.addDays(-3) << KeyMatch::Differs
        << QStringList{"The certificate c.pem expired on ",
                       "The certificate c.pem does not belong to its key."}
        << QStringList{"The certificate c.pem expired on ",
                       "The certificate c.pem does not belong to its key."};
    QTest::newRow("key compare failed: said when signing, not before")
        << past << future << KeyMatch::NotCompared
        << QStringList{"Whether the certificate c.pem belongs to its key could not be read"}
        << QStringList();
}

void CertificateHealthTest::testWarnings()
{
    QFETCH(QDateTime, notBefore);
    QFETCH(QDateTime, notAfter);
    QFETCH(KeyMatch, keyMatch);
    QFETCH(QStringList, starts);
    QFETCH(QStringList, lastRead);

    CertificateCheck check;
    check.info = CertificateInfo{"CN=a", "CN=b", notBefore, notAfter};
    check.keyMatch = keyMatch;
    const QDateTime now = utc("2026-12-08T12:00:00Z");
    const auto compare = [](const QStringList &actual, const QStringList &expected) {
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(actual.at(i).startsWith(expected.at(i)), qPrintable(actual.at(i)));
    };
    compare(certificateWarnings(check, "c.pem", now), starts);
    compare(lastReadProblems(check, "c.pem", now), lastRead);

    CertificateCheck unreadable;
    unreadable.error = "no PEM";
    QCOMPARE(certificateWarnings(unreadable, "c.pem", QDateTime::currentDateTimeUtc()),
             QStringList({"The certificate c.pem can't be read: no PEM"}));
    // A read that failed tells nothing of the dates; the run says why.
    QCOMPARE(lastReadProblems(unreadable, "c.pem", now), QStringList());
}

void CertificateHealthTest::testSummaryRoles_data()
{
    QTest::addColumn<QDateTime>("notAfter");
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("lines"); // "!" first: a problem

    const QDateTime now = utc("2026-12-08T12:00:00Z");
    const int pair = int(CertificateRole::SigningPair);
    const int root = int(CertificateRole::TrustRoot);
    QTest::newRow("signing pair: issuer and key too")
        << now.addDays(400) << pair
        << QStringList{"Subject: CN=a", "Issuer: CN=b", "Valid from ",
                       "The key belongs to the certificate."};
    QTest::newRow("CA: subject and validity only")
        << now.addDays(400) << root << QStringList{"Subject: CN=a", "Valid from "};
    QTest::newRow("CA expiring within 30 days warns")
        << now.addDays(12) << root
        << QStringList{"Subject: CN=a", "Valid from ", "!Expires in 12 day"};
    QTest::newRow("expired CA warns") << now.addDays(-1) << root
                                      << QStringList{"Subject: CN=a", "Valid from ", "!Expired."};
}

void CertificateHealthTest::testSummaryRoles()
{
    QFETCH(QDateTime, notAfter);
    QFETCH(int, role);
    QFETCH(QStringList, lines);

    const QDateTime now = utc("2026-12-08T12:00:00Z");
    CertificateCheck check;
    check.info = CertificateInfo{"CN=a", "CN=b", now.addYears(-1), notAfter};
    check.keyMatch = KeyMatch::Matches;
    const QList<SummaryLine> summary = certificateSummary(check, now, CertificateRole(role));
    QCOMPARE(summary.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const bool problem = lines.at(i).startsWith('!');
        const QString start = problem ? lines.at(i).mid(1) : lines.at(i);
        QVERIFY2(summary.at(i).text.startsWith(start), qPrintable(summary.at(i).text));
        QCOMPARE(summary.at(i).isProblem, problem);
    }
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
         certificateSummary(check, utc("2026-12-08T12:00:00Z"), CertificateRole::SigningPair, warningDays)) {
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
