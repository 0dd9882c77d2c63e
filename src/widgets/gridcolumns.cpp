/*
 * Applies a fixed table of columns to a query's model as captions, and to a grid's header as order
 * and widths.
 */
#include "widgets/gridcolumns.h"

#include "presentation/querymodel.h"
#include "widgets/screenlayout.h"

#include <QHeaderView>

#include <algorithm>

namespace fv::widgets {

void setCaptions(presentation::QueryModel &model, std::span<const GridColumn> columns)
{
    for (const GridColumn &column : columns)
        if (column.caption)
            model.setCaption(utf16(column.name), utf16(column.caption));
}

std::function<void(QHeaderView &)> tableArrangement(const presentation::QueryModel &model,
                                                    std::span<const GridColumn> columns, int minWidth, int maxWidth)
{
    // The model is held by reference and the span does not copy its columns, so both must outlive
    // the returned function.
    return [&model, columns, minWidth, maxWidth](QHeaderView &header) {
        QList<int> order;
        for (const GridColumn &column : columns)
            order.append(model.columnIndex(utf16(column.name)));
        arrangeSections(header, order);
        header.resizeSections(QHeaderView::ResizeToContents);
        // Limits every section, also those not in the table: within [40, 300], a width of 20
        // becomes 40 and one of 500 becomes 300.
        for (int section = 0; section < header.count(); ++section)
            header.resizeSection(section, std::clamp(header.sectionSize(section), minWidth, maxWidth));
    };
}

} // namespace fv::widgets
