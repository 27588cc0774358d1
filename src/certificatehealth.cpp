// Copyright (C) 2026 Tamarek
// SPDX-License-Identifier: GPL-3.0-only

#include "certificatehealth.h"

#include "linesplitter.h"
#include "tamarektr.h"

#include <QLocale>
#include <QTimeZone>

namespace Tamarek::Internal {

// "Dec  8 01:01:30 2026 GMT", as openssl prints it whatever the locale.
static QDateTime parseOpensslDate(const QString &text)
{
    const QString date = text.simplified();
    QDateTime result = QLocale::c().toDateTime(date, "MMM d HH:mm:ss yyyy 'GMT'");
    if (!result.isValid()) // -dateopt iso_8601
        result = QDateTime::fromString(QString(date).replace(' ', 'T'), Qt::ISODate);
    if (!result.isValid())
        return {};
    result.setTimeZone(QTimeZone(QTimeZone::UTC));
    return result;
}

std::optional<CertificateInfo> parseCertificateInfo(const QString &text)
{
    CertificateInfo info;
    bool hasSubject = false;
    bool hasIssuer = false;
    for (const QString &rawLine : LineSplitter::splitLines(text)) {
        const QString line = rawLine.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString field = line.left(equals);
        const QString value = line.mid(equals + 1).trimmed();
        if (field == "subject") {
            info.subject = value;
            hasSubject = true;
        } else if (field == "issuer") {
            info.issuer = value;
            hasIssuer = true;
        } else if (field == "notBefore") {
            info.notBefore = parseOpensslDate(value);
        } else if (field == "notAfter") {
            info.notAfter = parseOpensslDate(value);
        }
    }
    if (!hasSubject || !hasIssuer || !info.notBefore.isValid() || !info.notAfter.isValid())
        return {};
    return info;
}

bool isEncryptedKey(const QByteArray &pem)
{
    return pem.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----")
           || pem.contains("Proc-Type: 4,ENCRYPTED");
}

QByteArray publicKeyBlock(const QByteArray &output)
{
    const qsizetype begin = output.indexOf("-----BEGIN PUBLIC KEY-----");
    const QByteArray endMarker = "-----END PUBLIC KEY-----";
    const qsizetype end = output.indexOf(endMarker, begin);
    if (begin < 0 || end < 0)
        return {};
    QByteArray block = output.mid(begin, end + endMarker.size() - begin);
    block.replace('\r', "");
    return block;
}

static QString dateText(const QDateTime &date)
{
    return Tr::locale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

// Empty while the certificate is valid.
static QString validityProblem(const CertificateInfo &info,
                               const QString &certificatePath,
                               const QDateTime &now)
{
    if (now < info.notBefore) {
        return Tr::tr("The certificate %1 is not valid before %2.")
            .arg(certificatePath, dateText(info.notBefore));
    }
    if (now > info.notAfter) {
        return Tr::tr("The certificate %1 expired on %2.")
            .arg(certificatePath, dateText(info.notAfter));
    }
    return {};
}

QStringList certificateWarnings(const CertificateCheck &check,
                                const QString &certificatePath,
                                const QDateTime &now)
{
    if (!check.info) {
        return {Tr::tr("The certificate %1 can't be read: %2")
                    .arg(certificatePath, check.error)};
    }
    QStringList warnings;
    const CertificateInfo &info = *check.info;
    if (const QString problem = validityProblem(info, certificatePath, now); !problem.isEmpty()) {
        warnings << problem;
    } else if (now.daysTo(info.notAfter) <= expiryWarningDays) {
        warnings << Tr::tr("The certificate %1 expires on %2, in %n day(s).",
                           nullptr,
                           int(now.daysTo(info.notAfter)))
                        .arg(certificatePath, dateText(info.notAfter));
    }
    if (check.keyMatch == KeyMatch::Differs)
        warnings << Tr::tr("The certificate %1 does not belong to its key.").arg(certificatePath);
    if (check.keyMatch == KeyMatch::NotCompared) {
        warnings << Tr::tr("Whether the certificate %1 belongs to its key could not be read: %2")
                        .arg(certificatePath, check.keyError);
    }
    return warnings;
}

QStringList lastReadProblems(const CertificateCheck &check,
                             const QString &certificatePath,
                             const QDateTime &now)
{
    QStringList problems;
    if (!check.info)
        return problems;
    if (const QString problem = validityProblem(*check.info, certificatePath, now);
        !problem.isEmpty()) {
        problems << problem;
    }
    if (check.keyMatch == KeyMatch::Differs)
        problems << Tr::tr("The certificate %1 does not belong to its key.").arg(certificatePath);
    return problems;
}

QList<SummaryLine> certificateSummary(const CertificateCheck &check,
                                      const QDateTime &now,
                                      CertificateRole role,
                                      int warningDays)
{
    const auto problem = [](const QString &text) { return SummaryLine{text, true}; };
    if (!check.info)
        return {problem(Tr::tr("The certificate can't be read: %1").arg(check.error))};

    const CertificateInfo &info = *check.info;
    QList<SummaryLine> lines{{Tr::tr("Subject: %1").arg(info.subject)}};
    if (role == CertificateRole::SigningPair)
        lines << SummaryLine{Tr::tr("Issuer: %1").arg(info.issuer)};
    lines << SummaryLine{
        Tr::tr("Valid from %1 to %2").arg(dateText(info.notBefore), dateText(info.notAfter))};
    if (now < info.notBefore)
        lines << problem(Tr::tr("Not valid yet."));
    else if (now > info.notAfter)
        lines << problem(Tr::tr("Expired."));
    else if (now.daysTo(info.notAfter) <= warningDays)
        lines << problem(Tr::tr("Expires in %n day(s).", nullptr, int(now.daysTo(info.notAfter))));
    if (role == CertificateRole::TrustRoot)
        return lines;

    switch (check.keyMatch) {
    case KeyMatch::NotChecked:
        break;
    case KeyMatch::Matches:
        lines << SummaryLine{Tr::tr("The key belongs to the certificate.")};
        break;
    case KeyMatch::Differs:
        lines << problem(Tr::tr("The key does not belong to the certificate."));
        break;
    case KeyMatch::Encrypted:
        lines << SummaryLine{Tr::tr("The key is encrypted: whether it belongs to the certificate "
                                    "is not checked.")};
        break;
    case KeyMatch::Unreadable:
        lines << problem(Tr::tr("The key can't be read."));
        break;
    case KeyMatch::NotCompared:
        lines << problem(Tr::tr("Whether the key belongs to the certificate could not be read: %1")
                             .arg(check.keyError));
        break;
    }
    return lines;
}

} // namespace Tamarek::Internal
