/*
 * Keeps method handlers in a hash under the lower-cased "class.method" text, so that a call finds
 * its handler whatever its case.
 */
#include "methodregistry.h"

#include "common/dateformats.h"
#include "wire/jsonwriter.h"

#include <QDateTime>

namespace fv::appserver {

bool CallContext::flag(int index) const
{
    // A missing input gives an invalid QVariant, whose text is empty, so the flag is false.
    const QVariant value = inputs.value(index);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

QByteArray jsonString(const QString &text)
{
    return wire::JsonWriter::quoted(text, wire::JsonWriter::Style::DataSnap);
}

QString serverNow()
{
    return toDatabaseDateTime(QDateTime::currentDateTime());
}

void MethodRegistry::add(const QString &className, const QString &name, int inputCount, MethodHandler run)
{
    // Adding the same name again replaces the earlier handler.
    m_methods.insert((className + u'.' + name).toLower(), {className, name, inputCount, std::move(run)});
}

const MethodRegistry::Method *MethodRegistry::find(const QString &className, const QString &name) const
{
    const auto found = m_methods.constFind((className + u'.' + name).toLower());
    // The pointer leads into the hash, so a later add may invalidate it.
    return found == m_methods.cend() ? nullptr : &*found;
}

} // namespace fv::appserver
