#pragma once
// The font text is set in when its attributes name none, shared by the
// layout manager and string drawing so that both measure alike.
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSFont.h"
#include "Foundation/NSDictionary.h"

namespace TextFonts {

inline Ref<NSFont> defaultFont()
{
    static const Ref<NSFont> font = NSFont::fontWithName("Helvetica"_ns, 12);
    return font;
}

inline Ref<NSFont> fontIn(const Ref<NSDictionary>& attributes)
{
    auto font = attributes ? dynamic_ref_cast<NSFont>(attributes->objectForKey(NSFontAttributeName)) : nullptr;
    return font ? font : defaultFont();
}

}
