#pragma once
// One tab of a tab bar control: its state and frame. The control's style
// measures and draws it. A placeholder cell is the empty gap a tab drag
// opens and closes; it draws a light wash over its frame and nothing else.
//
// Tab states (a bit set the layout writes): 2 this tab is selected, 4 the
// tab before it is, 8 the tab after it is, 16 first visible tab, 64 last
// visible tab, 16 + 64 + 128 the only one, 32 it has just lost the selection.
#include "AppKit/NSAccessibility.h"
#include "AppKit/NSActionCell.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSImage.h"
#include "TBCTabBarControl/TBCProgressIndicator.h"

class TBCTabBarControl;
class TBCTabStyle;

enum TBCTabState : NSInteger {
    TBCTabSelected = 2,
    TBCTabLeftIsSelected = 4,
    TBCTabRightIsSelected = 8,
    TBCTabFirstPosition = 16,
    TBCTabLostSelection = 32,
    TBCTabLastPosition = 64,
    TBCTabOnlyOne = 16 | 64 | 128,
};

class TBCTabBarCell : public NSActionCell, public NSAccessibility {
    NS_OBJECT(TBCTabBarCell, NSActionCell)
protected:
    TBCTabBarCell() = default;

public:
    ~TBCTabBarCell() override;
    static void describeClass(NSClassMembers<TBCTabBarCell>& m);

    Ref<TBCTabBarCell> initWithControlView(const Ref<NSView>& controlView);
    // A gap of the frame; not expanded, it starts with no width (horizontal
    // bar) or no height (vertical bar).
    Ref<TBCTabBarCell> initPlaceholderWithFrame(const NSRect& frame, bool expanded, const Ref<NSView>& controlView);

    // The owning control (the control view as a tab bar; not retained).
    Ref<TBCTabBarControl> tabBar() const;

    NSInteger closeButtonTrackingTag() const { return m_closeButtonTrackingTag; }
    void setCloseButtonTrackingTag(NSInteger tag) { m_closeButtonTrackingTag = tag; }
    NSInteger cellTrackingTag() const { return m_cellTrackingTag; }
    void setCellTrackingTag(NSInteger tag) { m_cellTrackingTag = tag; }
    NSInteger tabState() const { return m_tabState; }
    void setTabState(NSInteger state) { m_tabState = state; }
    // The represented object without a reference of its own: for walks
    // over every cell of a bar.
    NSObject* representedObjectPointer() const { return m_representedObject.get(); }
    Ref<TBCProgressIndicator> indicator() const { return m_indicator; }
    bool closeButtonPressed() const { return m_closeButtonPressed; }
    void setCloseButtonPressed(bool flag) { m_closeButtonPressed = flag; }
    // YES while the mouse is over the close button and the button can close
    // now: background tabs close, or the tab is selected, or Command is down.
    bool closeButtonOver() const;
    void setCloseButtonOver(bool flag) { m_closeButtonOver = flag; }
    bool hasCloseButton() const { return m_hasCloseButton; }
    void setHasCloseButton(bool flag) { m_hasCloseButton = flag; }
    bool isCloseButtonSuppressed() const { return m_isCloseButtonSuppressed; }
    void setCloseButtonSuppressed(bool flag) { m_isCloseButtonSuppressed = flag; }
    bool hasIcon() const { return m_hasIcon; }
    void setHasIcon(bool flag) { m_hasIcon = flag; }
    bool hasLargeImage() const { return m_hasLargeImage; }
    void setHasLargeImage(bool flag) { m_hasLargeImage = flag; }
    NSInteger count() const { return m_count; }
    void setCount(NSInteger count) { m_count = count; }
    Ref<NSColor> countColor() const { return m_countColor; }
    void setCountColor(const Ref<NSColor>& color) { m_countColor = color; }
    bool isEdited() const { return m_isEdited; }
    void setIsEdited(bool flag) { m_isEdited = flag; }
    bool isPlaceholder() const { return m_isPlaceholder; }
    void setIsPlaceholder(bool flag);
    bool isInOverflowMenu() const { return m_isInOverflowMenu; }
    // Tells the delegate only when the value changes.
    void setIsInOverflowMenu(bool flag);
    // 0 to 7: how far a placeholder has opened.
    NSInteger currentStep() const { return m_currentStep; }
    void setCurrentStep(NSInteger step);

    NSRect frame() const { return m_tbcFrame; }
    // Also moves a shown indicator to its place in the new frame.
    void setFrame(const NSRect& frame);
    CGFloat width() const { return m_tbcFrame.size.width; }
    NSSize stringSize() const { return m_stringSize; }

    void setStringValue(const Ref<NSString>& value) override;
    void setState(NSInteger state) override;
    void setControlView(const Ref<NSView>& view) override;
    // The bar's layout marks the cells it put in the overflow menu, whose
    // state and frame it then need not look at again: a marked cell that
    // changes tells its bar, and a cell that dies or moves to another bar
    // always does (the bar also knows its cells by address).
    void setOverflowRecorded(bool flag) { m_overflowRecorded = flag; }
    // The title as the style shows it.
    Ref<NSAttributedString> attributedStringValue() const;

    // Hand-offs to the control's style.
    NSRect indicatorRectForFrame(const NSRect& frame) const;
    NSRect closeButtonRectForFrame(const NSRect& frame) const;
    CGFloat minimumWidthOfCell() const;
    CGFloat desiredWidthOfCell() const;
    void drawWithFrame(const NSRect& frame, const Ref<NSView>& controlView) override;
    // The picture of the tab as it shows in the bar, for dragging.
    Ref<NSImage> dragImage();

    // Tracking-rectangle events of the cell and its close button.
    void mouseEntered(const Ref<NSEvent>& event) override;
    void mouseExited(const Ref<NSEvent>& event) override;

    // Any change of the represented object's observed values lays the bar
    // out again, in the next turn of the run loop.
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                     const Ref<NSDictionary>& change, void* context) override;

    // --- NSAccessibility: a button; its help tells the count ---
    bool accessibilityIsIgnored() const override { return false; }
    Ref<NSArray> accessibilityAttributeNames() const override;
    Id accessibilityAttributeValue(const Ref<NSString>& attribute) const override;
    Ref<NSArray> accessibilityActionNames() const override;
    Ref<NSString> accessibilityActionDescription(const Ref<NSString>& action) const override;
    void accessibilityPerformAction(const Ref<NSString>& action) override;
    Id accessibilityHitTest(NSPoint) const override;
    Id accessibilityFocusedUIElement() const override;

    // Keys: "frame", "stringSize", "currentStep", "isPlaceholder",
    // "tabState", "closeButtonTrackingTag", "cellTrackingTag",
    // "closeButtonOver", "closeButtonPressed", "indicator",
    // "isInOverflowMenu", "hasCloseButton", "isCloseButtonSuppressed",
    // "hasIcon", "hasLargeImage", "count", "isEdited".
    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;

private:
    TBCTabStyle* style() const;
    void redisplayAround() const;
    void leaveOverflowRecord();

    NSInteger m_closeButtonTrackingTag = 0;
    NSInteger m_cellTrackingTag = 0;
    bool m_closeButtonOver = false;
    bool m_closeButtonPressed = false;
    Ref<TBCProgressIndicator> m_indicator;
    bool m_hasCloseButton = true;
    bool m_isCloseButtonSuppressed = false;
    NSInteger m_count = 0;
    Ref<NSColor> m_countColor;
    bool m_isEdited = false;
    bool m_isPlaceholder = false;
    NSRect m_tbcFrame{};
    NSSize m_stringSize{};
    NSInteger m_tabState = 0;
    bool m_isInOverflowMenu = false;
    bool m_overflowRecorded = false;
    bool m_hasIcon = false;
    bool m_hasLargeImage = false;
    NSInteger m_currentStep = 0;
};
