/*
 * Passes text values through typedText(), keeping line breaks only where the column is declared
 * TEXT, and returns other values unchanged.
 */
#include "presentation/typedvalue.h"

#include "common/typedtext.h"

namespace fv::presentation {

namespace {

// A column the row does not have is no memo, so its text loses its line breaks.
bool isMemo(const store::Row &row, QStringView column)
{
    const int index = row.columns().indexOf(column);
    return index >= 0 && row.columns().at(index).declaredType.trimmed().compare(u"TEXT", Qt::CaseInsensitive) == 0;
}

} // namespace

QVariant typedValue(const store::Row &row, QStringView column, const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    return typedText(value.toString(), isMemo(row, column) ? LineBreaks::Kept : LineBreaks::Dropped);
}

} // namespace fv::presentation
