// The anchored button bar: a vertical split view whose panes end in bars of
// small square buttons. The left bar holds add, remove and an action pop-up
// with its handle at the right end; the right pane's bar drives the divider
// from the handle at its left end. A top bar sits above the right pane's
// content, its "Starred" button chosen.
#include <vector>

#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSSplitView.h"
#include "Foundation/NSClass.h"
#include "GalleryPage.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButton.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonBar.h"
#include "ZAKAppKit/ZAKMenuButtons/ZAKAnchoredPopUpButton.h"

namespace {

// A plain white view that fills each pane above its bottom bar, so the bars stand out against it.
class ButtonBarPageFill : public NSView {
    NS_OBJECT(ButtonBarPageFill, NSView)
protected:
    ButtonBarPageFill() = default;

public:
    void drawRect(const NSRect& r) override
    {
        NSColor::whiteColor()->set();
        NSRectFill(r);
    }
};
NS_CLASS_DEFINE(ButtonBarPageFill)

// The top bar's buttons choose one order: the chosen one stays pressed.
class ButtonBarPageChoice : public NSObject {
    NS_OBJECT(ButtonBarPageChoice, NSObject)
protected:
    ButtonBarPageChoice() = default;

public:
    // The top bar's buttons in order of creation; choose walks them all.
    std::vector<Ref<NSButton>> buttons;
    void choose(const Id& sender)
    {
        for (auto& b : buttons) {
            // Only the button that is the sender stays highlighted, and every other button is
            // cleared, so exactly one looks pressed.
            b->cell()->setHighlighted(Id(b) == sender);
            b->setNeedsDisplay(true);
        }
    }
    // Registers choose: as an action, so the buttons' "choose:" selector reaches this object.
    static void describeClass(NSClassMembers<ButtonBarPageChoice>& m)
    {
        m.action("choose:", &ButtonBarPageChoice::choose);
    }
};
NS_CLASS_DEFINE(ButtonBarPageChoice)

Ref<ZAKAnchoredButton> button(NSRect frame, const char* imageName, const char* title = "")
{
    // An image is set only when imageName is not empty. It sits left of a title if there is one,
    // and stands alone otherwise.
    auto b = dynamic_ref_cast<ZAKAnchoredButton>(NSObject::alloc<ZAKAnchoredButton>()->initWithFrame(frame));
    b->setTitle(NSString::stringWithUTF8String(title));
    if (*imageName) {
        b->setImage(NSImage::imageNamed(NSString::stringWithUTF8String(imageName)));
        b->buttonCell()->setImagePosition(*title ? NSImageLeft : NSImageOnly);
    }
    return b;
}

Ref<ZAKAnchoredPopUpButton> actionPopUp(NSRect frame)
{
    // Item 0 carries the action image with an empty title, and imagePosition is NSImageOnly, so
    // the button shows only the gear.
    auto p = NSObject::alloc<ZAKAnchoredPopUpButton>();
    p->initWithFrame(frame, true);
    p->addItemWithTitle(""_ns);
    p->itemAtIndex(0)->setImage(NSImage::imageNamed("NSActionTemplate"_ns));
    p->addItemWithTitle("Rename"_ns);
    p->addItemWithTitle("Duplicate"_ns);
    p->popUpCell()->setImagePosition(NSImageOnly);
    return p;
}

// Content starts above the 23-high bottom bar and, with topBar, ends 24 below the top. For a
// height of 260 that gives 260 - 23 - 24 = 213.
Ref<NSView> pane(NSRect frame, bool topBar)
{
    auto p = NSObject::alloc<NSView>()->initWithFrame(frame);
    auto content = NSObject::alloc<ButtonBarPageFill>()->initWithFrame(
        NSMakeRect(0, 23, frame.size.width, frame.size.height - 23 - (topBar ? 24 : 0)));
    content->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    p->addSubview(content);
    return p;
}

Ref<NSView> makeButtonBars(NSRect bounds)
{
    auto split = dynamic_ref_cast<NSSplitView>(NSObject::alloc<NSSplitView>()->initWithFrame(bounds));
    split->setVertical(true);
    split->setDividerStyle(NSSplitViewDividerStyleThin);
    const CGFloat h = bounds.size.height;
    auto left = pane(NSMakeRect(0, 0, 220, h), false);
    // Sizes the right pane so that 220 + 1 + 299 = 520 for the 520-wide page, leaving one point
    // for the thin divider.
    auto right = pane(NSMakeRect(0, 0, bounds.size.width - 221, h), true);
    split->addSubview(left);
    split->addSubview(right);
    // The panes are laid out before their widths are read for the bars below.
    split->adjustSubviews();

    auto leftBar = dynamic_ref_cast<ZAKAnchoredButtonBar>(
        NSObject::alloc<ZAKAnchoredButtonBar>()->initWithFrame(NSMakeRect(0, 0, left->frame().size.width, 23)));
    leftBar->setAutoresizingMask(NSViewWidthSizable);
    left->addSubview(leftBar);
    // Buttons start 31 points apart but are 32 wide, so neighbours overlap by one point and share
    // a border line.
    leftBar->addSubview(button(NSMakeRect(0, 0, 32, 23), "NSAddTemplate"));
    leftBar->addSubview(button(NSMakeRect(31, 0, 32, 23), "NSRemoveTemplate"));
    leftBar->addSubview(actionPopUp(NSMakeRect(62, 0, 44, 23)));
    // No nib is loaded here, so the bar is woken by hand once its buttons are in place.
    leftBar->awakeFromNib();

    auto rightBar = dynamic_ref_cast<ZAKAnchoredButtonBar>(
        NSObject::alloc<ZAKAnchoredButtonBar>()->initWithFrame(NSMakeRect(0, 0, right->frame().size.width, 23)));
    rightBar->setAutoresizingMask(NSViewWidthSizable);
    right->addSubview(rightBar);
    // The Filter button starts at x 20, leaving the left end of this bar free for its divider
    // handle.
    rightBar->addSubview(button(NSMakeRect(20, 0, 80, 23), "", "Filter"));
    rightBar->addSubview(button(NSMakeRect(99, 0, 32, 23), "NSRefreshTemplate"));
    rightBar->awakeFromNib();

    auto topBar = dynamic_ref_cast<ZAKAnchoredButtonBar>(
        NSObject::alloc<ZAKAnchoredButtonBar>()->initWithFrame(NSMakeRect(0, h - 24, right->frame().size.width, 24)));
    topBar->setSelectedIndex(2);  // the bar's style: at the top, without a handle
    topBar->setIsAtBottom(false);
    topBar->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    right->addSubview(topBar);
    // The static target outlives this function; the buttons must reach it when clicked later.
    static Ref<ButtonBarPageChoice> choice = NSObject::make<ButtonBarPageChoice>();
    CGFloat x = 0;
    for (const char* title : {"Newest", "Oldest", "Starred"}) {
        auto b = button(NSMakeRect(x, 0, 70, 24), "", title);
        b->setTarget(choice);
        b->setAction("choose:");
        topBar->addSubview(b);
        choice->buttons.push_back(b);
        // Steps of 69 for 70-wide buttons make them overlap by one point, as in the bottom bars.
        x += 69;
    }
    // Marks the last button, "Starred", as chosen when the page opens.
    choice->choose(choice->buttons.back());
    return split;
}

}  // namespace

GALLERY_PAGE(buttonBar, {"button-bar", "Anchored button bar", {520, 260}, makeButtonBars});
