#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewTextAttachmentCell.h"

#include "AppKit/NSDatePicker.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSTokenField.h"
#include "DCSmallDateControl/DCSmallDateControl.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorViewTextAttachmentCell)

NSSize ZAKTextViewInspectorViewTextAttachmentCell::cellSize() const
{
    if (m_viewShouldNotShowAtAttachmentPosition) return m_overrideCellSize;
    return m_view ? m_view->frame().size : NSZeroSize;
}

NSPoint ZAKTextViewInspectorViewTextAttachmentCell::cellBaselineOffset() const
{
    return m_viewShouldNotShowAtAttachmentPosition ? NSMakePoint(-1, 0) : NSZeroPoint;
}

CGFloat ZAKTextViewInspectorViewTextAttachmentCell::offsetForControl(const Ref<NSView>& view)
{
    auto control = dynamic_ref_cast<NSControl>(view);
    if (!control) return 0;
    const bool bordered = control->cell() && control->cell()->isBordered();
    if (dynamic_ref_cast<NSPopUpButton>(control)) return bordered ? 2 : 1;
    if (dynamic_ref_cast<NSTokenField>(control)) return bordered ? 0 : 2;
    if (dynamic_ref_cast<NSButton>(control)) return bordered ? 2 : 1;
    if (dynamic_ref_cast<DCSmallDateControl>(control)) return 4;
    if (dynamic_ref_cast<NSDatePicker>(control)) return 2;
    return 0;
}

NSRect ZAKTextViewInspectorViewTextAttachmentCell::cellFrameForTextContainer(const Ref<NSTextContainer>& container,
                                                                             const NSRect& lineFragment,
                                                                             NSPoint glyphPosition,
                                                                             NSUInteger characterIndex)
{
    NSRect frame =
        NSTextAttachmentCell::cellFrameForTextContainer(container, lineFragment, glyphPosition, characterIndex);
    if (m_viewShouldNotShowAtAttachmentPosition) return frame;
    const CGFloat viewHeight = m_view ? m_view->frame().size.height : 0;
    const CGFloat descender = m_labelFont ? m_labelFont->descender() : 0;
    const CGFloat leading = m_labelFont ? m_labelFont->leading() : 0;
    CGFloat y = frame.origin.y + descender + leading - (viewHeight - lineFragment.size.height) / 2;
    y -= offsetForControl(m_view);
    return NSIntegralRect(NSMakeRect(frame.origin.x, y, frame.size.width, frame.size.height));
}
