#include "common/dateformats.h"

namespace fv {

QString toDatabaseDate(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd");
}

QString toDatabaseDateTime(const QDateTime &moment)
{
    return moment.toString(u"yyyy-MM-dd HH:mm:ss");
}

QString toDisplayDate(const QDate &date)
{
    return date.toString(QString::fromLatin1(kDisplayDateFormat));
}

} // namespace fv
