/*
 * Keeps a pop-up button's menu in step with the encodings enabled in the shared
 * ZAKEncodingManager. At awakeFromNib it swaps its cell for a ZAKEncodingPopUpButtonCell, which
 * will not select the last two items, and observes EncodingsListChanged. setEncoding records the
 * encoding and whether an Automatic entry leads, then has the manager fill the menu. Each list
 * change first keeps the current selection, if it is an encoding, then refills the menu the same
 * way.
 */
#include "ZAKAppKit/ZAKEncodingManager/ZAKEncodingPopUpButton.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "ZAKAppKit/ZAKEncodingManager/ZAKEncodingManager.h"

NS_CLASS_DEFINE(ZAKEncodingPopUpButtonCell)
NS_CLASS_DEFINE(ZAKEncodingPopUpButton)

void ZAKEncodingPopUpButtonCell::selectItemAtIndex(NSInteger index)
{
    // The separator and the customising item close the list.
    if (index + 2 >= numberOfItems()) return;
    // Example: three encodings, the separator and the customising item make 5 items; index 3 gives
    // 5 >= 5 and is ignored, while index 2 is selected.
    NSPopUpButtonCell::selectItemAtIndex(index);
}

void ZAKEncodingPopUpButton::describeClass(NSClassMembers<ZAKEncodingPopUpButton>& m)
{
    m.action("setHasDefaultEntry:", &ZAKEncodingPopUpButton::setHasDefaultEntry);
    m.action("encodingsListChanged:", &ZAKEncodingPopUpButton::encodingsListChanged);
}

void ZAKEncodingPopUpButton::awakeFromNib()
{
    NSPopUpButton::awakeFromNib();
    Ref<NSCell> old = cell();
    auto fresh = alloc<ZAKEncodingPopUpButtonCell>();
    fresh->initTextCell(""_ns, false);
    if (old) {
        fresh->setAction(old->action());
        fresh->setTarget(old->target());
        fresh->setControlSize(old->controlSize());
        fresh->setFont(old->font());
    }
    // The new cell takes over the old one's action, target, control size and font.
    setCell(fresh);
    // Without autoenabling, the menu does not validate the items by target and action, so they
    // keep the enabled state setupPopUp gives them.
    setAutoenablesItems(false);
    m_defaultEncoding = ZAKNoStringEncoding;
    NSNotificationCenter::defaultCenter()->addObserver(
        Id(this), "encodingsListChanged:", NSString::stringWithUTF8String(ZAKEncodingsListChangedNotification),
        nullptr);
}

void ZAKEncodingPopUpButton::setEncoding(NSStringEncoding encoding, bool defaultEntry)
{
    m_defaultEncoding = encoding;
    m_hasDefaultEntry = defaultEntry;
    ZAKEncodingManager::sharedInstance()->setupPopUp(this, m_defaultEncoding, m_hasDefaultEntry);
}

void ZAKEncodingPopUpButton::encodingsListChanged(const Ref<NSNotification>&)
{
    Ref<NSMenuItem> selected = selectedItem();
    auto tag = selected ? static_cast<NSStringEncoding>(selected->tag()) : ZAKNoStringEncoding;
    // The Automatic, separator and customising items carry ZAKNoStringEncoding, so while one of
    // them is selected the remembered encoding stays.
    if (tag != 0 && tag != ZAKNoStringEncoding) m_defaultEncoding = tag;
    ZAKEncodingManager::sharedInstance()->setupPopUp(this, m_defaultEncoding, m_hasDefaultEntry);
}
