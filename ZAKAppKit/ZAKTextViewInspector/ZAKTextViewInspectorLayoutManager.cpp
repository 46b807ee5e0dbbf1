#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorLayoutManager.h"

#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewTextAttachmentCell.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorLayoutManager)

void ZAKTextViewInspectorLayoutManager::drawBackgroundForGlyphRange(NSRange range, NSPoint origin)
{
    auto inspector = dynamic_ref_cast<ZAKTextViewInspector>(firstTextView());
    NSGraphicsContext::saveGraphicsState();
    NSRectClip(inspector ? inspector->selectedRect() : NSZeroRect);
    NSLayoutManager::drawBackgroundForGlyphRange(range, origin);
    NSGraphicsContext::restoreGraphicsState();
}

void ZAKTextViewInspectorLayoutManager::showAttachmentCell(const Ref<NSTextAttachmentCell>& cell, const NSRect& rect,
                                                           NSUInteger characterIndex)
{
    NSLayoutManager::showAttachmentCell(cell, rect, characterIndex);
    auto viewCell = dynamic_ref_cast<ZAKTextViewInspectorViewTextAttachmentCell>(cell);
    auto view = viewCell ? viewCell->view() : nullptr;
    if (!view) return;
    if (viewCell->viewShouldNotShowAtAttachmentPosition()) {
        auto container = textContainers().empty() ? nullptr : textContainers().front();
        auto font = viewCell->labelFont();
        view->setFrameOrigin(NSMakePoint(container ? container->lineFragmentPadding() : 0,
                                         rect.origin.y - (font ? font->pointSize() : 0)));
    } else {
        view->setFrameOrigin(NSMakePoint(rect.origin.x, rect.origin.y - rect.size.height));
    }
    view->setHidden(false);
}
