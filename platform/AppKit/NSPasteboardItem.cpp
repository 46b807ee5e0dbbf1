/*
 * Keeps a pasteboard item's types in the order they were first written, and each type holds stored
 * bytes, a provider promise or a one-time reader. Every setter lands in an Entry found or appended
 * by entryFor and clears the other two sources, so each entry has at most one. dataForType fills
 * an entry lazily, first from its reader and then by asking its provider once. The string and
 * property-list forms are views over those same bytes: UTF-8 text, or an XML property list
 * recognised by a "<plist" marker. Writes made through setDataForType are reported to the attached
 * pasteboard, whose answer becomes the setter's result.
 */
#include "AppKit/NSPasteboardItem.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "AppKit/NSPasteboard.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSPropertyListSerialization.h"

NS_CLASS_DEFINE(NSPasteboardItem)

NSPasteboardItem::Entry* NSPasteboardItem::find(const Ref<NSString>& type)
{
    // A nil type matches nothing; otherwise this is a linear search by string equality, so the
    // first entry with an equal type wins.
    if (!type) return nullptr;
    for (auto& e : m_entries)
        if (e.type->isEqualToString(type)) return &e;
    return nullptr;
}

const NSPasteboardItem::Entry* NSPasteboardItem::find(const Ref<NSString>& type) const
{
    return const_cast<NSPasteboardItem*>(this)->find(type);
}

NSPasteboardItem::Entry& NSPasteboardItem::entryFor(const Ref<NSString>& type)
{
    if (auto* e = find(type)) return *e;
    // The type is copied so that a mutable string changed later by the caller cannot rename the
    // entry; appending keeps types() in first-written order.
    m_entries.push_back({static_ref_cast<NSString>(type->copy()), nullptr, nullptr, nullptr});
    return m_entries.back();
}

Ref<NSArray> NSPasteboardItem::types() const
{
    std::vector<Id> list;
    for (const auto& e : m_entries) list.push_back(e.type);
    return NSArray::arrayWithVector(std::move(list));
}

bool NSPasteboardItem::hasType(const Ref<NSString>& type) const { return find(type) != nullptr; }

Ref<NSString> NSPasteboardItem::availableTypeFromArray(const Ref<NSArray>& types) const
{
    if (!types) return nullptr;
    // The caller's order decides, not the item's: for the list (B, A) on an item holding A and B,
    // B is returned. Entries that are not strings are skipped.
    for (NSUInteger i = 0; i < types->count(); ++i) {
        auto type = dynamic_ref_cast<NSString>(types->objectAtIndex(i));
        if (type && hasType(type)) return type;
    }
    return nullptr;
}

bool NSPasteboardItem::setDataForType(const Ref<NSData>& data, const Ref<NSString>& type)
{
    if (!data || !type) return false;
    auto& e = entryFor(type);
    // Writing replaces whatever supplied the type before, so a later read never reaches an old
    // provider or reader.
    e.data = static_ref_cast<NSData>(data->copy());
    e.provider = nullptr;
    e.reader = nullptr;
    // Only a write on an attached item counts as a change; a detached item accepts the data and
    // reports success.
    if (auto board = m_pasteboard.get()) return board->itemChanged(Ref<NSPasteboardItem>(this), type);
    return true;
}

bool NSPasteboardItem::setStringForType(const Ref<NSString>& string, const Ref<NSString>& type)
{
    if (!string) return false;
    // The text is stored as UTF-8 bytes; stringForType decodes them again through stringFromUTF8.
    std::string utf8 = string->UTF8String();
    return setDataForType(NSData::dataWithBytes(utf8.data(), utf8.size()), type);
}

bool NSPasteboardItem::setPropertyListForType(const Id& propertyList, const Ref<NSString>& type)
{
    // A string stays text, so that stringForType reads it back as written.
    if (auto string = dynamic_ref_cast<NSString>(propertyList)) return setStringForType(string, type);
    auto data = dataForPropertyList(propertyList);
    return data && setDataForType(data, type);
}

bool NSPasteboardItem::setDataProviderForTypes(NSPasteboardItemDataProvider* provider, const Ref<NSArray>& types)
{
    if (!provider || !types) return false;
    // Entries that are not strings are skipped, and the result is still YES even when none of them
    // was a string.
    for (NSUInteger i = 0; i < types->count(); ++i) {
        auto type = dynamic_ref_cast<NSString>(types->objectAtIndex(i));
        if (!type) continue;
        auto& e = entryFor(type);
        // Clearing any stored data ensures the next read asks this provider. No change is reported
        // to the pasteboard here.
        e.data = nullptr;
        e.provider = provider;
        e.reader = nullptr;
    }
    return true;
}

void NSPasteboardItem::setDataReaderForType(std::function<Ref<NSData>()> reader, const Ref<NSString>& type)
{
    if (!reader || !type) return;
    auto& e = entryFor(type);
    e.data = nullptr;
    e.provider = nullptr;
    e.reader = std::move(reader);
}

const Ref<NSData>& NSPasteboardItem::readIfNeeded(Entry& e)
{
    if (e.reader) {
        // The reader is taken out and the entry's slot cleared before the call, so a read that
        // re-enters during the call finds no reader and cannot run it a second time. A moved-from
        // std::function has no guaranteed state, which is why the slot is also set to nullptr.
        auto reader = std::move(e.reader);
        e.reader = nullptr;
        e.data = reader();
    }
    return e.data;
}

Ref<NSData> NSPasteboardItem::dataForType(const Ref<NSString>& type)
{
    auto* e = find(type);
    if (!e) return nullptr;
    readIfNeeded(*e);
    // The provider is asked only when the reader (if any) produced no bytes.
    if (!e->data && e->provider) {
        auto* provider = e->provider;
        // A provider is asked once; what it does not put there stays absent.
        e->provider = nullptr;
        // The provider usually answers by calling setDataForType, which can append entries and
        // reallocate m_entries. The entry is therefore looked up again afterwards instead of
        // reusing the pointer.
        provider->pasteboardItemProvideDataForType(m_pasteboard.get(), Ref<NSPasteboardItem>(this), type);
        e = find(type);
    }
    return e ? e->data : nullptr;
}

Ref<NSString> NSPasteboardItem::stringForType(const Ref<NSString>& type)
{
    auto data = dataForType(type);
    return data ? stringFromUTF8(data) : nullptr;
}

Id NSPasteboardItem::propertyListForType(const Ref<NSString>& type)
{
    auto data = dataForType(type);
    if (!data) return nullptr;
    // Bytes without the "<plist" marker never reach the parser, so text such as "hello" falls
    // through and reads back as the string "hello".
    if (auto plist = propertyListFromData(data)) return plist;
    // Plain text (a string written as such, or another client's text).
    return stringFromUTF8(data);
}

Id NSPasteboardItem::pasteboardPropertyListForType(const Ref<NSString>& type) const
{
    // Data from outside is this item's own, only not read yet.
    auto* e = const_cast<NSPasteboardItem*>(this)->find(type);
    // Only stored bytes, or bytes a reader supplies now, are returned. A type that is still just a
    // provider promise yields nil here, because the provider is not asked.
    return e ? readIfNeeded(*e) : nullptr;
}

void NSPasteboardItem::attachToPasteboard(NSPasteboard* pasteboard) { m_pasteboard = pasteboard; }

Ref<NSData> NSPasteboardItem::dataForPropertyList(const Id& propertyList)
{
    if (!propertyList) return nullptr;
    // Every property list is written as XML, which keeps the "<plist" marker that
    // propertyListFromData looks for.
    return NSPropertyListSerialization::dataWithPropertyList(propertyList, NSPropertyListXMLFormat_v1_0, 0, nullptr);
}

Id NSPasteboardItem::propertyListFromData(const Ref<NSData>& data)
{
    if (!data || data->view().find("<plist") == std::string_view::npos) return nullptr;
    return NSPropertyListSerialization::propertyListWithData(data, 0, nullptr, nullptr);
}

Ref<NSString> NSPasteboardItem::stringFromUTF8(const Ref<NSData>& data)
{
    std::u16string text;
    const uint8_t* bytes = data->bytes();
    // The length is capped at INT32_MAX because the ICU macros index with int32_t.
    const int32_t length = static_cast<int32_t>(std::min<NSUInteger>(data->length(), INT32_MAX));
    // Each UTF-8 byte yields at most one UTF-16 unit, so the byte count is an upper bound for the
    // buffer.
    text.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT advances i past the sequence it reads, including a malformed one, so the loop
        // always makes progress.
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT rejects overlong forms, surrogates and values past U+10FFFF.
        if (c < 0) c = 0xFFFD;
        if (U_IS_BMP(c)) {
            text.push_back(static_cast<char16_t>(c));
        } else {
            // A code point above U+FFFF becomes a surrogate pair; for example, U+1F600 becomes
            // D83D followed by DE00.
            text.push_back(U16_LEAD(c));
            text.push_back(U16_TRAIL(c));
        }
    }
    return NSString::stringWithUTF16(std::move(text));
}
