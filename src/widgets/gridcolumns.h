#pragma once

#include <QString>

#include <functional>
#include <span>

class QHeaderView;

namespace fv::presentation {
class QueryModel;
}

namespace fv::widgets {

// One column of a grid's table: the query's column name and its caption
// (nullptr: the column's own name).
struct GridColumn {
    const char16_t *name;
    const char16_t *caption;
};

inline QString utf16(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The table's captions on the model.
void setCaptions(presentation::QueryModel &model, std::span<const GridColumn> columns);

// A grid's first layout: the table's columns first in its order, each as wide
// as its contents within [minWidth, maxWidth].
std::function<void(QHeaderView &)> tableArrangement(const presentation::QueryModel &model,
                                                    std::span<const GridColumn> columns, int minWidth, int maxWidth);

} // namespace fv::widgets
