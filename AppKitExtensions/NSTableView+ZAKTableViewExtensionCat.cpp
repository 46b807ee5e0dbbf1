/*
 * Widens each given column of a table to its widest prepared cell, measured row by row.
 */
#include "AppKitExtensions/NSTableView+ZAKTableViewExtensionCat.h"

#include <algorithm>

namespace NSTableViewAppKitExt {

void adjustWidthForTableColumns(NSTableView* tableView, const std::vector<Ref<NSTableColumn>>& columns)
{
    const auto& own = tableView->tableColumns();
    for (const auto& column : columns) {
        // Columns are matched by reference identity against the table's own list.
        const auto it = std::find(own.begin(), own.end(), column);
        if (it == own.end()) continue;
        const auto index = NSInteger(it - own.begin());
        CGFloat width = 0;
        // Rows whose prepared cell is nil are not counted toward the width.
        for (NSInteger row = 0; row < tableView->numberOfRows(); ++row)
            if (auto cell = tableView->preparedCellAtColumnRow(index, row))
                width = std::max(width, cell->cellSize().width);
        column->setWidth(width);
    }
}

}
