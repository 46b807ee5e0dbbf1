/*
 * Two inline helpers shared by the view-archive harness and the seed writer. allowedClasses builds
 * the class list the harness passes to every NSKeyedUnarchiver call, and samples builds one
 * freshly initialised view per name for the seed writer, which archives each into a seed file. A
 * view in samples is only useful as a seed if its class, and the classes its archive refers to,
 * are also in allowedClasses, so the two lists are kept in step by hand.
 */
#pragma once
// The views (and their cells and parts) whose keyed archives the view
// archive harness reads, and one of each for its seeds.
#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGradient.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuItem.h"
#include "AppKit/NSTableColumn.h"
#include "AppKit/NSTableHeaderView.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSFormatter.h"
#include "KRScopeBar/KRScopeBar.h"
#include "QXSplitView/QXSplitView.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButton.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonBar.h"
#include "ZAKAppKit/ZAKColorBackgroundView/ZAKColorBackgroundView.h"
#include "ZAKAppKit/ZAKContainerBox/ZAKContainerBox.h"
#include "ZAKAppKit/ZAKMenuButtons/ZAKAnchoredPopUpButton.h"
#include "ZAKAppKit/ZAKMenuButtons/ZAKUnanchoredButton.h"
#include "ZAKAppKit/ZAKOutlineSourceList/ZAKOutlineSourceList.h"
#include "ZAKAppKit/ZAKScrollView/ZAKScrollView.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitSubview.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitView.h"
#include "ZAKAppKit/ZAKTBorderedView/ZAKTBorderedView.h"
#include "ZAKAppKit/ZAKTextFields/ZAKNumberTextField.h"
#include "ZAKAppKit/ZAKTextFields/ZAKURLClickField.h"

namespace ViewArchives {

// Returns a fresh list on each call; the harness calls it once at initialisation and keeps the
// result in a global, so building it here costs nothing per input.
inline NSClassList allowedClasses()
{
    // Starting from NSCoder's property-list classes keeps plain values inside a view's archive
    // decodable alongside the views themselves.
    NSClassList allowed = NSCoder::propertyListClasses();
    // Besides the framework's views and their subview and group classes, the list names the AppKit
    // parts a view's archive can carry: cells, formatters, menus and items, colours, fonts,
    // images, table columns, gradients and table header views.
    for (const NSClass* cls : {&KRScopeBar::classRecord(),
                               &KRScopeBarGroup::classRecord(),
                               &QXSplitView::classRecord(),
                               &QXSplitSubview::classRecord(),
                               &ZAKAnchoredButton::classRecord(),
                               &ZAKAnchoredButtonBar::classRecord(),
                               &ZAKColorBackgroundView::classRecord(),
                               &ZAKContainerBox::classRecord(),
                               &ZAKAnchoredPopUpButton::classRecord(),
                               &ZAKUnanchoredButton::classRecord(),
                               &ZAKOutlineSourceList::classRecord(),
                               &ZAKScrollView::classRecord(),
                               &ZAKSplitSubview::classRecord(),
                               &ZAKSplitView::classRecord(),
                               &ZAKTBorderedView::classRecord(),
                               &ZAKNumberTextField::classRecord(),
                               &ZAKURLClickField::classRecord(),
                               &NSCell::classRecord(),
                               &NSFormatter::classRecord(),
                               &NSMenu::classRecord(),
                               &NSMenuItem::classRecord(),
                               &NSColor::classRecord(),
                               &NSFont::classRecord(),
                               &NSImage::classRecord(),
                               &NSTableColumn::classRecord(),
                               &NSGradient::classRecord(),
                               &NSTableHeaderView::classRecord()})
        allowed.push_back(cls);
    return allowed;
}

// One of each view, named after its class.
inline std::vector<std::pair<std::string, Id>> samples()
{
    // Every sample shares this 160 by 60 frame and gets nothing beyond initWithFrame, so each seed
    // is a view in its initial state.
    const NSRect frame = NSMakeRect(0, 0, 160, 60);
    std::vector<std::pair<std::string, Id>> views;
    // Captures the vector by reference and appends in call order. Each name is both the label and
    // the file name SeedWriter writes under the ViewArchiveFuzzer seed folder, so names must stay
    // unique or seeds overwrite each other.
    auto add = [&](const char* name, const Id& view) { views.emplace_back(name, view); };
    add("KRScopeBar", NSObject::alloc<KRScopeBar>()->initWithFrame(frame));
    add("QXSplitView", NSObject::alloc<QXSplitView>()->initWithFrame(frame));
    add("ZAKAnchoredButton", NSObject::alloc<ZAKAnchoredButton>()->initWithFrame(frame));
    add("ZAKAnchoredButtonBar", NSObject::alloc<ZAKAnchoredButtonBar>()->initWithFrame(frame));
    add("ZAKColorBackgroundView", NSObject::alloc<ZAKColorBackgroundView>()->initWithFrame(frame));
    add("ZAKContainerBox", NSObject::alloc<ZAKContainerBox>()->initWithFrame(frame));
    add("ZAKAnchoredPopUpButton", NSObject::alloc<ZAKAnchoredPopUpButton>()->initWithFrame(frame));
    add("ZAKUnanchoredButton", NSObject::alloc<ZAKUnanchoredButton>()->initWithFrame(frame));
    add("ZAKOutlineSourceList", NSObject::alloc<ZAKOutlineSourceList>()->initWithFrame(frame));
    add("ZAKSplitView", NSObject::alloc<ZAKSplitView>()->initWithFrame(frame));
    add("ZAKTBorderedView", NSObject::alloc<ZAKTBorderedView>()->initWithFrame(frame));
    add("ZAKNumberTextField", NSObject::alloc<ZAKNumberTextField>()->initWithFrame(frame));
    add("ZAKURLClickField", NSObject::alloc<ZAKURLClickField>()->initWithFrame(frame));
    // Returned by value; the pairs hold references to the views, which the caller then archives.
    return views;
}

}
