// Copyright (C) 2026 Tamarek
// SPDX-License-Identifier: GPL-3.0-only

#include "norkrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

using namespace TestSupport;

class NorkToolTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatedKeyPrompts_data();
    void generatedKeyPrompts();
    void exitCodes_data();
    void exitCodes();
    void programEnvironment_data();
    void programEnvironment();
    void seesOnlyItsEnginesSharedFolders_data();
    void seesOnlyItsEnginesSharedFolders();
    void promptWithoutLineEndIsNotEchoed();
    void killedToolTakesProgramAlong_data();
    void killedToolTakesProgramAlong();

private:
    QTemporaryDir m_dir{"/tmp/tst_norktool-XXXXXX"};
    QString m_config;
};

void NorkToolTest::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("entering a build target needs root (chroot)");
    if (!QFileInfo(targetRoot() + "/usr/bin/openssl").exists())
        QSKIP("no build-target root with OpenSSL; run through scripts/env.sh");
    QVERIFY(m_dir.isValid());
    m_config = writeConfig(m_dir.path(),
                           true,
                           {{"T-rpmsign", {"rpmsign-external", "openssl"}},
                            {"T-customer", {"customer-sign", "vyxcert-cli", "openssl"}}});
    QVERIFY(!m_config.isEmpty());
}

void NorkToolTest::generatedKeyPrompts_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("RSA 2048") << QStringList{"openssl", "genpkey", "--algorithm", "rsa", "-pkeyopt",
                                             "rsa_keygen_bits:2048", "-out", "key.pem", "-aes256"};
    QTest::newRow("GOST 2012 256") << QStringList{"openssl", "genpkey", "-engine", "gost",
                                                  "-algorithm", "gost2012_256", "-pkeyopt",
                                                  "paramset:A", "-out", "key.pem", "-aes256"};
}

void NorkToolTest::generatedKeyPrompts()
{
    QFETCH(QStringList, command);
    QTemporaryDir work(m_dir.filePath("key-XXXXXX"));
    const QString passphrase = "Tr0ub4dor&3";

    const NorkRun run
        = runNork(execArgs("T-rpmsign", command), m_config, work.path(), {passphrase, passphrase});

    QVERIFY(run.finished);
    QCOMPARE(run.prompts,
             QStringList({"Enter PEM pass phrase:", "Verifying - Enter PEM pass phrase:"}));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.output.contains(passphrase.toUtf8()));
    QVERIFY(!run.errors.contains(passphrase.toUtf8()));
    QFile key(work.filePath("key.pem"));
    QVERIFY(key.open(QIODevice::ReadOnly));
    QVERIFY(key.readAll().startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"));

    // Only the right passphrase opens it, which proves the answer was taken whole.
    const NorkRun check = runNork(execArgs("T-rpmsign",
                                           {"openssl", "pkey", "-in", "key.pem", "-noout",
                                            "-passin", "pass:" + passphrase}),
                                  m_config,
                                  work.path());
    QCOMPARE(check.exitCode, 0);
}

void NorkToolTest::exitCodes_data()
{
    QTest::addColumn<bool>("canStart");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("engine starts") << true << QStringList{"engine", "start"} << 0 << "";
    QTest::newRow("engine cannot start")
        << false << QStringList{"engine", "start"} << 1 << "cannot be started";
    QTest::newRow("program's code passed through")
        << true << execArgs("T-rpmsign", {"sh", "-c", "exit 42"}) << 42 << "";
    QTest::newRow("without terminal too")
        << true << QStringList{"engine", "exec", "sb2", "-t", "T-rpmsign", "sh", "-c", "exit 7"}
        << 7 << "";
    QTest::newRow("one element with blanks runs as shell line")
        << true << execArgs("T-rpmsign", {"exit 5"}) << 5 << "";
    QTest::newRow("unknown target")
        << true << execArgs("NoSuchTarget", {"true"}) << 127 << "no build target named";
    QTest::newRow("unknown program")
        << true << execArgs("T-rpmsign", {"no-such-program"}) << 127 << "no-such-program";
    QTest::newRow("tool the target does not offer")
        << true << execArgs("T-rpmsign", {"customer-sign", "--help"}) << 127 << "customer-sign";
    QTest::newRow("killed program")
        << true << execArgs("T-rpmsign", {"sh", "-c", "kill -KILL $$"}) << 128 + SIGKILL << "";
    QTest::newRow("terminated program, no terminal")
        << true
        << QStringList{"engine", "exec", "sb2", "-t", "T-rpmsign", "sh", "-c", "kill -TERM $$"}
        << 128 + SIGTERM << "";
    QTest::newRow("missing target option")
        << true << QStringList{"engine", "exec", "-tt", "true"} << 2 << "usage";
}

void NorkToolTest::exitCodes()
{
    QFETCH(bool, canStart);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir folder("/tmp/tst_norktool-exit-XXXXXX");
    const QString config = canStart ? m_config : writeConfig(folder.path(), false, {});

    const NorkRun run = runNork(arguments, config, m_dir.path());

    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    if (message.isEmpty())
        QVERIFY2(run.errors.isEmpty(), run.errors.constData());
    else
        QVERIFY2(run.errors.contains(message.toUtf8()), run.errors.constData());
}

void NorkToolTest::programEnvironment_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("output");

    QTest::newRow("stdin and stdout are the terminal, stderr is not")
        << "T-rpmsign" << "test -t 0 && test -t 1 && ! test -t 2 && echo yes" << "yes\r\n";
    QTest::newRow("program owns /dev/tty")
        << "T-rpmsign" << "echo to-tty > /dev/tty" << "to-tty\r\n";
    QTest::newRow("working folder is the caller's") << "T-rpmsign" << "pwd" << "%DIR%\r\n";
    const QString findTools = "for t in rpmsign-external customer-sign vyxcert-cli; do"
                              " command -v $t; done | sed 's|.*/||'";
    QTest::newRow("target's own tool on PATH")
        << "T-rpmsign" << findTools << "rpmsign-external\r\n";
    QTest::newRow("other target's tools on PATH")
        << "T-customer" << findTools << "customer-sign\r\nvyxcert-cli\r\n";
    QTest::newRow("runs in the Debian 12 root")
        << "T-customer" << ". /etc/os-release && echo $VERSION_CODENAME" << "bookworm\r\n";
    QTest::newRow("output bytes kept")
        << "T-customer" << "printf 'a\\tb\\033[0m'" << "a\tb\033[0m";
}

void NorkToolTest::programEnvironment()
{
    QFETCH(QString, target);
    QFETCH(QString, script);
    QFETCH(QString, output);

    const NorkRun run = runNork(execArgs(target, {"sh", "-c", script}), m_config, m_dir.path());

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.output), output.replace("%DIR%", m_dir.path()));
}

void NorkToolTest::seesOnlyItsEnginesSharedFolders_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("workingDir");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // on standard output with 0, else on standard error

    const QString noSuchFile = "No such file or directory";
    const QString buildCa = QFileInfo(BUILD_KIT_CONFIG).path() + "/ca/ca-cert.pem";
    QTest::newRow("file in the shared home")
        << "%HOME%" << "%WS%" << "cat %HOME%/file" << 0 << "in home";
    QTest::newRow("file in the workspace")
        << "%HOME%" << "%WS%" << "cat %WS%/file" << 0 << "in workspace";
    QTest::newRow("file outside both") << "%HOME%" << "%WS%" << "cat %OUT%/file" << 1 << noSuchFile;
    QTest::newRow("file of another engine's workspace")
        << "%HOME%" << "%WS%" << "cat %OTHER%/file" << 1 << noSuchFile;
    QTest::newRow("the build's CA certificate")
        << "%HOME%" << "%WS%" << "openssl x509 -noout -in " + buildCa << 1 << noSuchFile;
    QTest::newRow("the repository's example recipe")
        << "%HOME%" << "%WS%" << "cat " EXAMPLE_RECIPE << 1 << noSuchFile;
    QTest::newRow("signing tools still found")
        << "%HOME%" << "%WS%" << "rpmsign-external --version" << 0 << "rpmsign-external 1.0.0";
    QTest::newRow("signing tools can't be changed")
        << "%HOME%" << "%WS%" << R"sh(touch "$(dirname "$(command -v rpmsign-external)")/x")sh" << 1
        << "Read-only file system";
    QTest::newRow("working folder not shared")
        << "%HOME%" << "%OUT%" << "true" << 126 << "is not shared with build target";
    QTest::newRow("shared home missing")
        << "%OUT%/none" << "%WS%" << "true" << 126 << "cannot share %OUT%/none: " + noSuchFile;
    QTest::newRow("shared home not below a mount of the target's root")
        << "/usr/share" << "%WS%" << "true" << 126 << "no mount of the root holds it";
}

void NorkToolTest::seesOnlyItsEnginesSharedFolders()
{
    QFETCH(QString, home);
    QFETCH(QString, workingDir);
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir folder("/tmp/tst_norktool-view-XXXXXX");
    const auto expand = [&folder](QString text) {
        return text.replace("%HOME%", folder.filePath("home"))
            .replace("%WS%", folder.filePath("workspace"))
            .replace("%OTHER%", folder.filePath("other"))
            .replace("%OUT%", folder.filePath("outside"));
    };
    for (const QString &name : QStringList{"home", "workspace", "other", "outside"}) {
        QVERIFY(QDir(folder.path()).mkdir(name));
        QFile file(folder.filePath(name + "/file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("in " + name.toUtf8() + '\n');
    }
    Nork::KitConfig kit;
    kit.norkPath = NORK_PATH;
    const Nork::KitTarget target{"T-view", targetRoot(), {"rpmsign-external", "openssl"}};
    kit.engines = {{"Engine", true, expand(home), expand("%WS%"), {target}},
                   {"Other Engine", true, expand("%OTHER%"), expand("%OTHER%"), {}}};
    QString error;
    QVERIFY2(Nork::writeKitConfig(folder.filePath("kit.json"), kit, &error), qPrintable(error));

    const NorkRun run = runNork(execArgs("T-view", {"sh", "-c", expand(script)}),
                                folder.filePath("kit.json"),
                                expand(workingDir));

    QCOMPARE(run.exitCode, exitCode);
    const QByteArray where = exitCode == 0 ? run.output : run.errors;
    QVERIFY2(where.contains(expand(message).toUtf8()), where.constData());
}

// A prompt without a line end must reach the caller while the program waits,
// and the answer must not come back.
void NorkToolTest::promptWithoutLineEndIsNotEchoed()
{
    const QString script = "printf 'Enter pass phrase for k:'; read answer; echo; echo ${#answer}";
    const NorkRun run = runNork(execArgs("T-rpmsign", {"sh", "-c", script}),
                                m_config,
                                m_dir.path(),
                                {"s3cret-answer"});

    QCOMPARE(run.prompts, QStringList{"Enter pass phrase for k:"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output, QByteArray("Enter pass phrase for k:\r\n13\r\n"));
}

void NorkToolTest::killedToolTakesProgramAlong_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM") << SIGTERM << 128 + SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP << 128 + SIGHUP;
    QTest::newRow("SIGKILL") << SIGKILL << -1;
}

static bool processGone(const QString &pid)
{
    QFile status("/proc/" + pid + "/stat");
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 2 && fields.at(2) == "Z";
}

void NorkToolTest::killedToolTakesProgramAlong()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    QProcess tool;
    setUpNork(&tool, m_config, m_dir.path());
    tool.setArguments(
        execArgs("T-rpmsign", {"sh", "-c", "sleep 600 & echo $!; exec sleep 600"}));
    tool.start();
    QVERIFY(tool.waitForStarted());
    QByteArray output;
    QVERIFY(QTest::qWaitFor([&] {
        tool.waitForReadyRead(100);
        output += tool.readAllStandardOutput();
        return output.contains('\n');
    }));
    const QString background = QString::fromUtf8(output.trimmed());
    QVERIFY(!processGone(background));
    QString program;
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile parent("/proc/" + pid + "/stat");
        if (parent.open(QIODevice::ReadOnly)
            && parent.readAll().split(' ').value(3) == QByteArray::number(tool.processId()))
            program = pid;
    }
    QVERIFY(!program.isEmpty());

    ::kill(tool.processId(), signal);
    QVERIFY(tool.waitForFinished(30000));

    QCOMPARE(tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, exitCode);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(program), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(background), 10000);
}

QTEST_GUILESS_MAIN(NorkToolTest)

#include "tst_norktool.moc"
