#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTypesetter.h"

#include "AppKit/NSLayoutManager.h"
#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCompoundField.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorTypesetter)

using Field = ZAKTextViewInspectorField;

void ZAKTextViewInspectorTypesetter::willSetLineFragmentRect(NSRect& lineRect, NSRange glyphRange, NSRect& usedRect,
                                                             CGFloat&)
{
    NSLayoutManager* manager = layoutManager();
    auto inspector = manager ? dynamic_ref_cast<ZAKTextViewInspector>(manager->firstTextView()) : nullptr;
    auto field =
        inspector ? inspector->fieldAtIndex(manager->characterIndexForGlyphAtIndex(glyphRange.location)) : nullptr;
    if (!field) return;
    const auto& visible = inspector->visibleFieldsArray()->objects();
    // A field that is not visible counts as the first: nothing above it.
    const NSUInteger n = inspector->indexOfVisibleField(field);
    if (n != NSNotFound && n > 0) {
        NSUInteger looked = n - 1;
        auto candidate = dynamic_ref_cast<Field>(visible[looked]);
        if (auto compound = candidate->compoundField(); compound && !field->isSubFieldOf(compound.get()))
            candidate = compound;
        // Fields that ask to be skipped hand the question further back.
        while (n >= 2 && candidate->suppressMinimumHeight() && looked > 0)
            candidate = dynamic_ref_cast<Field>(visible[--looked]);
        if (candidate->minimumHeight() != 0 && !field->suppressMinimumHeight()) {
            const CGFloat top = static_cast<float>(candidate->lineFragmentRect().origin.y + candidate->minimumHeight());
            if (top > lineRect.origin.y) lineRect.origin.y = usedRect.origin.y = top;
        }
    }
    if (field->insetValue() > 0) lineRect.origin.x += field->insetValue();
    field->setLineFragmentRect(lineRect);
}
