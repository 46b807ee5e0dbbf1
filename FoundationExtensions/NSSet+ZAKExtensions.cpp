/*
 * Filters a set by class. Both functions walk the set's snapshot and test isKindOfClass, so
 * instances of subclasses count; hasMembersOfClass stops at the first match.
 */
#include "FoundationExtensions/NSSet+ZAKExtensions.h"

namespace NSSetFoundationExt {

bool hasMembersOfClass(const Ref<NSSet>& set, const NSClass& cls)
{
    for (const Id& member : set->snapshot())
        if (member->isKindOfClass(cls)) return true;
    return false;
}

Ref<NSMutableArray> membersOfClass(const Ref<NSSet>& set, const NSClass& cls)
{
    auto members = NSMutableArray::array();
    for (const Id& member : set->snapshot())
        if (member->isKindOfClass(cls)) members->addObject(member);
    return members;
}

}
