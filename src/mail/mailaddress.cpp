#include "mail/mailaddress.h"

#include <QStringList>

namespace fv::mail {

namespace {

// The limits of an SMTP path: 64 octets before the "@", 255 after it, 254 in all
// (256 with the angle brackets around it).
constexpr qsizetype kLocalOctets = 64, kDomainOctets = 255, kAddressOctets = 254, kLabelOctets = 63;

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
           c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
}

// What separates mailboxes or wraps one: a second address hides behind any of them.
bool splitsMailboxes(QChar c)
{
    return c.isSpace() || QStringView(u",;<>\"()[]:\\").contains(c);
}

bool isAtext(QChar c)
{
    if (c.unicode() >= 0x80)
        return true; // only reached when the server may take UTF-8
    return c.isLetterOrNumber() || QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(c);
}

bool isLabelChar(QChar c)
{
    if (c.unicode() >= 0x80) // an international domain name: letters, digits and their marks
        return c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
    return c.isLetterOrNumber() || c == u'-';
}

bool isDotAtom(QStringView text, bool (*allowed)(QChar))
{
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.') || text.contains(u".."))
        return false;
    return std::all_of(text.begin(), text.end(), [allowed](QChar c) { return c == u'.' || allowed(c); });
}

bool isDomain(QStringView domain)
{
    if (!isDotAtom(domain, isLabelChar) || domain.toUtf8().size() > kDomainOctets)
        return false;
    for (QStringView label : domain.split(u'.'))
        if (label.startsWith(u'-') || label.endsWith(u'-') || label.toUtf8().size() > kLabelOctets)
            return false;
    return true;
}

// The address as a message can show it: control characters written out, so a
// hidden line break is seen and cannot break the message itself.
QString shown(const QString &address)
{
    QString text;
    for (QChar c : address) {
        if (c == u'\r')
            text += QStringLiteral("\\r");
        else if (c == u'\n')
            text += QStringLiteral("\\n");
        else if (c == u'\t')
            text += QStringLiteral("\\t");
        else if (isControl(c))
            text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

} // namespace

bool isAsciiAddress(const QString &address)
{
    return std::all_of(address.cbegin(), address.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

QString addressProblem(const QString &address, NonAscii nonAscii)
{
    const QString named = shown(address);
    if (std::any_of(address.cbegin(), address.cend(), isControl))
        return QStringLiteral("O endereço de e-mail \"%1\" contém caracteres de controle.").arg(named);
    if (address.count(u'@') > 1 || std::any_of(address.cbegin(), address.cend(), splitsMailboxes))
        return QStringLiteral("O endereço de e-mail \"%1\" deve ter uma só caixa postal, sem nome nem separadores.")
            .arg(named);
    if (address.toUtf8().size() > kAddressOctets)
        return QStringLiteral("O endereço de e-mail \"%1\" é longo demais.").arg(named);
    const qsizetype at = address.indexOf(u'@');
    const QStringView local = QStringView(address).left(at), domain = QStringView(address).mid(at + 1);
    if (at < 0 || !isDotAtom(local, isAtext) || local.toUtf8().size() > kLocalOctets || !isDomain(domain))
        return QStringLiteral("O endereço de e-mail \"%1\" não é válido.").arg(named);
    if (nonAscii == NonAscii::Refused && !isAsciiAddress(address))
        return QStringLiteral("O servidor de e-mail não aceita o endereço \"%1\", que tem caracteres fora do ASCII.")
            .arg(named);
    return {};
}

} // namespace fv::mail
