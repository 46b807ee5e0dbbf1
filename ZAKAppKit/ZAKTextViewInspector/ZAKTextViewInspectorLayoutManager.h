#pragma once
// The inspector's layout manager: it moves each control onto the place of
// its attachment whenever the attachment is drawn (controls are added hidden
// and shown only once laid out), and draws text backgrounds, the selection
// among them, only inside the raised editor of the value being edited.
#include "AppKit/NSLayoutManager.h"

class ZAKTextViewInspectorLayoutManager : public NSLayoutManager {
    NS_OBJECT(ZAKTextViewInspectorLayoutManager, NSLayoutManager)
protected:
    ZAKTextViewInspectorLayoutManager() = default;

public:
    void drawBackgroundForGlyphRange(NSRange range, NSPoint origin) override;
    // The view goes to (R.x, R.y - R.height), the top-left corner of the
    // cell's rectangle in the flipped view; a view shown at the start of the
    // line goes to the line's padding, its top the label font's size above
    // the rectangle's bottom.
    void showAttachmentCell(const Ref<NSTextAttachmentCell>& cell, const NSRect& rect,
                            NSUInteger characterIndex) override;
};
