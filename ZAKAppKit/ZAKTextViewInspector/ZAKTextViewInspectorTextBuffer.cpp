#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextBuffer.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorTextBuffer)

void ZAKTextViewInspectorTextBuffer::append(const Ref<NSString>& text, const Ref<NSDictionary>& attributes)
{
    const std::u16string& units = text->utf16();
    if (units.empty()) return;
    ownText().append(units);
    extendRuns(units.size(), attributes);
}

void ZAKTextViewInspectorTextBuffer::append(char16_t character, const Ref<NSDictionary>& attributes)
{
    ownText().append(std::u16string_view(&character, 1));
    extendRuns(1, attributes);
}

void ZAKTextViewInspectorTextBuffer::extendRuns(NSUInteger length, const Ref<NSDictionary>& attributes)
{
    if (!m_runs.empty()) {
        const Ref<NSDictionary>& last = m_runs.back().attributes;
        if (last == attributes || last->isEqual(attributes.get())) {
            m_runs.back().length += length;
            return;
        }
    }
    m_runs.push_back({length, attributes});
}
