#pragma once
// An attachment cell that draws nothing but reserves room in the text for a
// real view (a field's control, a label pop-up, a list-row button) and says
// where that view goes: centred on the line of text, nudged by control kind
// so the control's face lines up with the label. With
// viewShouldNotShowAtAttachmentPosition the cell takes only the override
// size and the view goes to the start of the line.
#include "AppKit/NSFont.h"
#include "AppKit/NSTextAttachmentCell.h"
#include "AppKit/NSView.h"

class ZAKTextViewInspectorViewTextAttachmentCell : public NSTextAttachmentCell {
    NS_OBJECT(ZAKTextViewInspectorViewTextAttachmentCell, NSTextAttachmentCell)
protected:
    ZAKTextViewInspectorViewTextAttachmentCell() = default;

public:
    // The override size with the flag, else the view's frame size.
    NSSize cellSize() const override;
    // (-1, 0) with the flag.
    NSPoint cellBaselineOffset() const override;
    bool wantsToTrackMouse() const override { return true; }
    NSRect cellFrameForTextContainer(const Ref<NSTextContainer>& container, const NSRect& lineFragment,
                                     NSPoint glyphPosition, NSUInteger characterIndex) override;

    NSSize overrideCellSize() const { return m_overrideCellSize; }
    void setOverrideCellSize(NSSize size) { m_overrideCellSize = size; }
    Ref<NSView> view() const { return m_view; }
    void setView(const Ref<NSView>& view) { m_view = view; }
    bool viewShouldNotShowAtAttachmentPosition() const { return m_viewShouldNotShowAtAttachmentPosition; }
    void setViewShouldNotShowAtAttachmentPosition(bool flag) { m_viewShouldNotShowAtAttachmentPosition = flag; }
    // The inspector's label font, which the view is aligned with.
    Ref<NSFont> labelFont() const { return m_labelFont; }
    void setLabelFont(const Ref<NSFont>& font) { m_labelFont = font; }

    // How far a control of the view's kind sits below the centred place, so
    // its face meets the text's line.
    static CGFloat offsetForControl(const Ref<NSView>& view);

private:
    NSSize m_overrideCellSize = NSZeroSize;
    Ref<NSView> m_view;
    bool m_viewShouldNotShowAtAttachmentPosition = false;
    Ref<NSFont> m_labelFont;
};
