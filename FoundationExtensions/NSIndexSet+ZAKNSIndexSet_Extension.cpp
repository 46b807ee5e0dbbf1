/*
 * Builds the complement of an index set within a range by filling the range and then removing the
 * set's indexes.
 */
#include "FoundationExtensions/NSIndexSet+ZAKNSIndexSet_Extension.h"

namespace NSIndexSetFoundationExt {

Ref<NSMutableIndexSet> invertedIndexSetForRange(const Ref<NSIndexSet>& set, NSRange range)
{
    auto inverted = NSMutableIndexSet::indexSet();
    // For example, location 5 and length 3 with a set holding 6 gives 5 and 7.
    if (range.length == 0 || range.length > NSUIntegerMax - range.location) return inverted;
    inverted->addIndexesInRange(range);
    if (set) inverted->removeIndexes(set);
    return inverted;
}

}
