#pragma once
// The text the inspector writes its fields into before handing it to the
// text storage in one edit: characters and runs are appended at the end in
// place (equal neighbours merged), with no attributed string made per piece.
// Nothing is looked up in it while it grows.
#include "Foundation/NSAttributedString.h"

class ZAKTextViewInspectorTextBuffer : public NSMutableAttributedString {
    NS_OBJECT(ZAKTextViewInspectorTextBuffer, NSMutableAttributedString)
protected:
    ZAKTextViewInspectorTextBuffer() = default;

public:
    // Appends the characters with the attributes (never nil).
    void append(const Ref<NSString>& text, const Ref<NSDictionary>& attributes);
    void append(char16_t character, const Ref<NSDictionary>& attributes);
    bool endsWith(char16_t character) const { return length() > 0 && utf16().back() == character; }

private:
    void extendRuns(NSUInteger length, const Ref<NSDictionary>& attributes);
};
