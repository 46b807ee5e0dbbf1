/*
 * Implements the level-indicator control by handing its style, minimum and maximum to its
 * NSLevelIndicatorCell, and lets an editable, enabled indicator move by whole steps from the
 * keyboard. describeClass registers minValue and maxValue as properties and the four move actions.
 * keyDown passes events to interpretKeyEvents, and the move actions call step. Without a cell, the
 * getters answer relevancy style, minimum 0 and maximum 1.
 */
#include "AppKit/NSLevelIndicator.h"

#include "Foundation/NSClass.h"

#include <cmath>

#include "Foundation/NSArray.h"

NS_CLASS_DEFINE(NSLevelIndicator)

void NSLevelIndicator::describeClass(NSClassMembers<NSLevelIndicator>& m)
{
    m.property("minValue", &NSLevelIndicator::minValue, &NSLevelIndicator::setMinValue);
    m.property("maxValue", &NSLevelIndicator::maxValue, &NSLevelIndicator::setMaxValue);
    m.action("moveUp:", &NSLevelIndicator::moveUp);
    m.action("moveRight:", &NSLevelIndicator::moveRight);
    m.action("moveDown:", &NSLevelIndicator::moveDown);
    m.action("moveLeft:", &NSLevelIndicator::moveLeft);
}

void NSLevelIndicator::keyDown(const Ref<NSEvent>& event)
{
    auto c = levelIndicatorCell();
    // A read-only or disabled indicator leaves the key to NSControl, so the key is not swallowed
    // here.
    if (!c || !c->isEditable() || !isEnabled()) return NSControl::keyDown(event);
    // Key interpretation is what lets the moveUp:/moveRight:/moveDown:/moveLeft: actions
    // registered in describeClass be reached.
    interpretKeyEvents(NSArray::arrayWithObject(event));
}

void NSLevelIndicator::step(int direction)
{
    auto c = levelIndicatorCell();
    if (!c || !c->isEditable() || !isEnabled()) return;
    // Worked steps: from 2.5, up gives floor 2 + 1 = 3 and down gives ceil 3 - 1 = 2; from 3, up
    // gives 4 and down gives 2.
    const double before = c->doubleValue();
    // A fractional value steps to the next whole star.
    c->setDoubleValue(direction > 0 ? std::floor(before) + 1 : std::ceil(before) - 1);
    // The cell clamps to its range, so at an end nothing changes and neither redraw nor action
    // happens (max 5, value 5, up asks 6 and stays 5).
    if (c->doubleValue() == before) return;
    setNeedsDisplay(true);
    sendAction(action(), target());
}

const NSClass& NSLevelIndicator::cellClass() { return NSLevelIndicatorCell::staticClass(); }

NSLevelIndicatorStyle NSLevelIndicator::levelIndicatorStyle() const
{
    auto c = levelIndicatorCell();
    return c ? c->levelIndicatorStyle() : NSRelevancyLevelIndicatorStyle;
}

void NSLevelIndicator::setLevelIndicatorStyle(NSLevelIndicatorStyle style)
{
    if (auto c = levelIndicatorCell()) c->setLevelIndicatorStyle(style);
    setNeedsDisplay(true);
}

double NSLevelIndicator::minValue() const
{
    auto c = levelIndicatorCell();
    return c ? c->minValue() : 0;
}

void NSLevelIndicator::setMinValue(double v)
{
    if (auto c = levelIndicatorCell()) c->setMinValue(v);
    setNeedsDisplay(true);
}

double NSLevelIndicator::maxValue() const
{
    auto c = levelIndicatorCell();
    return c ? c->maxValue() : 1;
}

void NSLevelIndicator::setMaxValue(double v)
{
    if (auto c = levelIndicatorCell()) c->setMaxValue(v);
    setNeedsDisplay(true);
}
