#pragma once
// The inspector's typesetter: it keeps the room a field asks for below its
// line (minimumHeight) by pushing the next field's line down, indents a
// field's lines by its insetValue, and records each field's line rectangle.
#include "AppKit/NSTypesetter.h"

class ZAKTextViewInspectorTypesetter : public NSTypesetter {
    NS_OBJECT(ZAKTextViewInspectorTypesetter, NSTypesetter)
protected:
    ZAKTextViewInspectorTypesetter() = default;

public:
    void willSetLineFragmentRect(NSRect& lineRect, NSRange glyphRange, NSRect& usedRect,
                                 CGFloat& baselineOffset) override;
    // Lines depend on earlier ones only through minimum heights: without
    // them, later paragraphs simply move after an edit.
    bool laysOutParagraphsIndependently() const override { return !m_usesMinimumHeights; }
    // Told by the inspector whenever the fields in its text change.
    void setUsesMinimumHeights(bool flag) { m_usesMinimumHeights = flag; }

private:
    bool m_usesMinimumHeights = true;
};
