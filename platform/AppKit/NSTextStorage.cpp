/*
 * Implements an attributed string that records each character or attribute change and passes it on
 * to its layout managers. The overridden replace and setAttributes methods call the base class and
 * then edited(), which merges the change into one pending range, mask and length change. When no
 * beginEditing is open, edited() runs processEditing() at once; otherwise the outermost
 * endEditing() does. processEditing() posts the will and did notifications, giving the delegate
 * each one before it is posted, then clears the pending record and calls textStorageEdited on each
 * layout manager.
 */
#include "AppKit/NSTextStorage.h"

#include <algorithm>

#include "AppKit/NSLayoutManager.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"

NS_CLASS_DEFINE(NSTextStorage)

Ref<NSTextStorage> NSTextStorage::initWithString(const Ref<NSString>& string, const Ref<NSDictionary>& attributes)
{
    auto s = alloc<NSTextStorage>();
    // The qualified base-class call skips this class's override, so building the string records no
    // edit and posts nothing. A null or empty string leaves the storage empty.
    if (string && string->length() > 0)
        s->NSMutableAttributedString::replaceCharactersInRange(NSMakeRange(0, 0),
                                                               NSAttributedString::initWithString(string, attributes));
    return s;
}

Ref<NSTextStorage> NSTextStorage::initWithAttributedString(const Ref<NSAttributedString>& other)
{
    auto s = alloc<NSTextStorage>();
    if (other) s->NSMutableAttributedString::replaceCharactersInRange(NSMakeRange(0, 0), other);
    return s;
}

void NSTextStorage::addLayoutManager(const Ref<NSLayoutManager>& manager)
{
    // Null managers and managers already listed are ignored, so each manager appears at most once.
    if (!manager || std::find(m_layoutManagers.begin(), m_layoutManagers.end(), manager) != m_layoutManagers.end())
        return;
    m_layoutManagers.push_back(manager);
    manager->setTextStorage(Ref<NSTextStorage>(this));
}

void NSTextStorage::removeLayoutManager(const Ref<NSLayoutManager>& manager)
{
    auto it = std::find(m_layoutManagers.begin(), m_layoutManagers.end(), manager);
    if (it == m_layoutManagers.end()) return;
    // Holds a reference so the manager stays alive after erase drops the vector's reference, while
    // setTextStorage(nullptr) runs on it.
    Ref<NSLayoutManager> keep = *it;
    m_layoutManagers.erase(it);
    keep->setTextStorage(nullptr);
}

void NSTextStorage::replaceCharactersInRange(NSRange range, const Ref<NSString>& string)
{
    // Measured before the base call; a null string counts as zero. Replacing 3 characters with 5
    // gives a delta of +2.
    NSUInteger inserted = string ? string->length() : 0;
    NSMutableAttributedString::replaceCharactersInRange(range, string);
    edited(NSTextStorageEditedCharacters | NSTextStorageEditedAttributes, range,
           static_cast<NSInteger>(inserted) - static_cast<NSInteger>(range.length));
}

void NSTextStorage::replaceCharactersInRange(NSRange range, const Ref<NSAttributedString>& string)
{
    NSUInteger inserted = string ? string->length() : 0;
    NSMutableAttributedString::replaceCharactersInRange(range, string);
    edited(NSTextStorageEditedCharacters | NSTextStorageEditedAttributes, range,
           static_cast<NSInteger>(inserted) - static_cast<NSInteger>(range.length));
}

void NSTextStorage::setAttributes(const Ref<NSDictionary>& attributes, NSRange range)
{
    NSMutableAttributedString::setAttributes(attributes, range);
    edited(NSTextStorageEditedAttributes, range, 0);
}

// Example merge: the pending range is {10,4} (end 14) and 2 characters are inserted at {3,0}. The
// delta is 2, after is {3,2}, the old end 14 lies past 3 and moves to 16, so the pending range
// becomes {3,13}.
void NSTextStorage::edited(NSUInteger mask, NSRange range, NSInteger delta)
{
    // The range after this edit, in the text as it now is.
    NSRange after = NSMakeRange(range.location, static_cast<NSUInteger>(static_cast<NSInteger>(range.length) + delta));
    if (m_editedRange.location == NSNotFound) {
        m_editedRange = after;
    } else {
        // Earlier edits past this one move with it.
        NSUInteger start = std::min(m_editedRange.location, after.location);
        NSInteger oldEnd = static_cast<NSInteger>(NSMaxRange(m_editedRange));
        if (oldEnd > static_cast<NSInteger>(range.location)) oldEnd += delta;
        NSUInteger end =
            std::max<NSUInteger>(static_cast<NSUInteger>(std::max<NSInteger>(oldEnd, 0)), NSMaxRange(after));
        m_editedRange = NSMakeRange(start, end - start);
    }
    // Clamps the merged range into the current text, so a pending end pushed past the text by a
    // deletion is cut back to length().
    m_editedRange.location = std::min<NSUInteger>(m_editedRange.location, length());
    m_editedRange.length = std::min<NSUInteger>(m_editedRange.length, length() - m_editedRange.location);
    m_editedMask |= mask;
    m_changeInLength += delta;
    if (m_editingDepth == 0) processEditing();
}

void NSTextStorage::endEditing()
{
    // An endEditing without a matching beginEditing is ignored.
    if (m_editingDepth == 0) return;
    if (--m_editingDepth == 0 && m_editedMask != 0) processEditing();
}

void NSTextStorage::processEditing()
{
    // Keeps the storage alive while delegates, observers and managers run code that may release
    // it.
    Ref<NSTextStorage> self(this);
    auto center = NSNotificationCenter::defaultCenter();
    // A delegate object that is not an NSTextStorageDelegate is skipped, though the notifications
    // are still posted.
    auto* delegate = dynamic_cast<NSTextStorageDelegate*>(m_delegate.get().get());
    auto will = NSNotification::notificationWithName(
        NSString::stringWithUTF8String(NSTextStorageWillProcessEditingNotification), self);
    if (delegate) delegate->textStorageWillProcessEditing(will);
    center->postNotification(will);
    auto did = NSNotification::notificationWithName(
        NSString::stringWithUTF8String(NSTextStorageDidProcessEditingNotification), self);
    if (delegate) delegate->textStorageDidProcessEditing(did);
    center->postNotification(did);

    // The record is read and cleared only after both notifications, so observers can still query
    // editedMask, editedRange and changeInLength. Clearing it before the managers run means any
    // edit they make starts a fresh record.
    NSUInteger mask = m_editedMask;
    NSRange range = m_editedRange;
    NSInteger delta = m_changeInLength;
    m_editedMask = 0;
    m_editedRange = NSMakeRange(NSNotFound, 0);
    m_changeInLength = 0;
    auto managers = m_layoutManagers;  // a manager may leave while told
    // The same merged range is passed for both range arguments.
    for (const auto& manager : managers) manager->textStorageEdited(self, mask, range, delta, range);
}
