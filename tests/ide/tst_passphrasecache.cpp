// Copyright (C) 2026 Tamarek
// SPDX-License-Identifier: GPL-3.0-only

#include "signtestproject.h"
#include "tamarektests.h"
#include "testsupport.h"

#include "passphrasecache.h"
#include "rpmsignexternal.h"

#include <coreplugin/actionmanager/actionmanager.h>
#include <coreplugin/actionmanager/command.h>
#include <coreplugin/icore.h>

#include <QAction>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using namespace Tamarek::Testing;
using namespace Utils;

namespace Tamarek::Internal {

const char remembered[] = "Remembered-pass-5Kd2";

// "Remember for this session", through rpmsign-external signing with an
// encrypted key in the stand-in kit.
class PassphraseCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testRemembered_data();
    void testRemembered();
    void testWrongOneNeverLoops();
    void testNewKeyNotOffered();
    void testForgottenWhenUnused();
    void testKeptOutOfDumps();
    void testKeyFileRead_data();
    void testKeyFileRead();

private:
    QString encryptKey(const QString &name, const QString &passphrase) const;
    ProcessResult sign(const QString &key);

    std::unique_ptr<SignTestKit> m_kit;
};

void PassphraseCacheTest::init()
{
    PassphraseCache::instance().forgetAll();
    m_kit = std::make_unique<SignTestKit>();
    QVERIFY2(m_kit->isValid(), qPrintable(m_kit->errorString()));
    QVERIFY(m_kit->workspace().pathAppended("a.rpm").writeFileContents("package\n"));
}

void PassphraseCacheTest::cleanup()
{
    PassphraseCache::instance().forgetAll();
    m_kit.reset();
}

QString PassphraseCacheTest::encryptKey(const QString &name, const QString &passphrase) const
{
    QProcess openssl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TAMAREK_TEST_PASS", passphrase);
    openssl.setProcessEnvironment(environment);
    const QString key = m_kit->key(name);
    openssl.start("openssl",
                  {"pkey", "-in", m_kit->key("developer-key.pem"), "-aes256", "-passout",
                   "env:TAMAREK_TEST_PASS", "-out", key});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0 ? key : QString();
}

ProcessResult PassphraseCacheTest::sign(const QString &key)
{
    RpmsignExternal tool;
    SignKeys keys;
    keys.developerKey = key;
    keys.developerCertificate = m_kit->key("developer-cert.pem");
    return tool.sign(SignTestKit::rpmsignTarget(),
                     {m_kit->workspace().pathAppended("a.rpm").toFSPathString()},
                     keys);
}

void PassphraseCacheTest::testRemembered_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("between"); // what happens before the second signing
    QTest::addColumn<int>("secondDialogs");

    QTest::newRow("not ticked: asked again") << false << "" << 1;
    QTest::newRow("ticked: not asked again") << true << "" << 0;
    QTest::newRow("ticked, then forgotten from the tools menu") << true << "forget" << 1;
    QTest::newRow("ticked, then another key at the same path") << true << "replace" << 1;
}

void PassphraseCacheTest::testRemembered()
{
    QFETCH(bool, remember);
    QFETCH(QString, between);
    QFETCH(int, secondDialogs);

    const QString key = encryptKey("encrypted-key.pem", remembered);
    QVERIFY(!key.isEmpty());
    {
        PasswordAnswerer answerer({remembered});
        answerer.setRemember(remember);
        QVERIFY(sign(key).isSuccess());
        QCOMPARE(answerer.rememberOffered(), QList<bool>({true}));
    }
    if (between == "forget") {
        Core::Command *forget = Core::ActionManager::command("Tamarek.ForgetPassphrases");
        QVERIFY(forget && forget->action());
        forget->action()->trigger();
    }
    if (between == "replace")
        QCOMPARE(encryptKey("encrypted-key.pem", remembered), key);

    PasswordAnswerer answerer({remembered});
    QVERIFY(sign(key).isSuccess());
    QCOMPARE(answerer.prompts().size(), secondDialogs);

    // Never written: not in the settings, not under the workspace.
    const QString settings = Core::ICore::userResourcePath().toFSPathString();
    QCOMPARE(filesContaining(settings, remembered), QStringList());
    QCOMPARE(filesContaining(m_kit->workspace().toFSPathString(), remembered), QStringList());
}

// A wrong passphrase remembered fails its run once and is asked for again.
void PassphraseCacheTest::testWrongOneNeverLoops()
{
    const QString key = encryptKey("encrypted-key.pem", remembered);
    QVERIFY(!key.isEmpty());
    {
        PasswordAnswerer answerer({"wrong"});
        answerer.setRemember(true);
        QVERIFY(!sign(key).isSuccess());
    }
    QVERIFY(PassphraseCache::instance().isEmpty());
    PasswordAnswerer answerer({remembered});
    QVERIFY(sign(key).isSuccess());
    QCOMPARE(answerer.prompts().size(), 1);
}

// The passphrase of a key yet to be made belongs to no key file.
void PassphraseCacheTest::testNewKeyNotOffered()
{
    RpmsignExternal tool;
    RequestParameters request;
    request.companyName = "Example";
    request.keyPath = m_kit->workspace().pathAppended("new-key.pem");
    request.requestPath = m_kit->workspace().pathAppended("new.csr");
    request.encrypt = true;
    PasswordAnswerer answerer({remembered, remembered, remembered});
    answerer.setRemember(true);
    QVERIFY(tool.generateRequest(SignTestKit::rpmsignTarget(), request).isSuccess());
    // The new key's passphrase and its confirmation; the request asks by the file's name.
    QCOMPARE(answerer.rememberOffered(), QList<bool>({false, false, true}));
}

void PassphraseCacheTest::testForgottenWhenUnused()
{
    PassphraseCache &cache = PassphraseCache::instance();
    qint64 now = 1000;
    cache.setClock([&now] { return now; });
    cache.remember("used", remembered);
    cache.remember("unused", remembered);
    now += PassphraseCache::idleLimitMs - 1;
    QCOMPARE(cache.passphrase("used"), std::optional<QString>(remembered));
    now += 2;
    // Unused for longer than the limit; the other was used a moment ago.
    cache.forgetUnused();
    QCOMPARE(cache.passphrase("unused"), std::nullopt);
    QCOMPARE(cache.passphrase("used"), std::optional<QString>(remembered));
    now += PassphraseCache::idleLimitMs + 1;
    // Asked for after the limit, without a clean-up in between.
    QCOMPARE(cache.passphrase("used"), std::nullopt);
    QVERIFY(cache.isEmpty());
    cache.setClock({});
}

// The mappings of this process that a core dump leaves out ("dd").
static int mappingsLeftOutOfDumps()
{
    QFile smaps("/proc/self/smaps");
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.startsWith("VmFlags:") && line.split(' ').contains("dd"))
            ++count;
    }
    return count;
}

void PassphraseCacheTest::testKeptOutOfDumps()
{
    PassphraseCache &cache = PassphraseCache::instance();
    const int before = mappingsLeftOutOfDumps();
    QVERIFY(before >= 0);
    cache.remember("key", remembered);
    QCOMPARE(mappingsLeftOutOfDumps(), before + 1);
    cache.forget("key");
    QCOMPARE(mappingsLeftOutOfDumps(), before);
}

void PassphraseCacheTest::testKeyFileRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("remembered");

    QTest::newRow("a key file") << "file" << true;
    QTest::newRow("a FIFO: never opened") << "fifo" << false;
    QTest::newRow("a file too large for a key") << "large" << false;
    QTest::newRow("a folder") << "folder" << false;
}

// The prompt names the file; it is read on the IDE's GUI thread.
void PassphraseCacheTest::testKeyFileRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, remembered);

    const QString path = m_kit->key("named");
    if (kind == "file")
        QVERIFY(FilePath::fromString(path).writeFileContents("-----BEGIN PRIVATE KEY-----\n"));
    if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(PassphraseCache::maxKeyFileSize + 1));
    }
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));

    const Watchdog watchdog(10000, "reading the key file a prompt names did not return");
    const QByteArray key = PassphraseCache::keyFor("Enter pass phrase for " + path + ":");
    QCOMPARE(!key.isEmpty(), remembered);
}

TAMAREK_TEST(PassphraseCacheTest)

} // namespace Tamarek::Internal

#include "tst_passphrasecache.moc"
