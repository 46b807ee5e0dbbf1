#include "KQTabBarView/KQTabBarView.h"

#include <algorithm>

#include "AppKit/NSApplication.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSValue.h"
#include "KQTabBarView/KQOverflowPopUpButton.h"
#include "KQTabBarView/KQTabBarController.h"
#include "KQTabBarView/KQTabBarItem.h"
#include "KQTabBarView/NSTabViewItem+KQTabBarViewExtensions.h"

NS_CLASS_DEFINE(KQTabBarView)

namespace {

char kToolbarVisibleContext;

// Style name and class, in the order of registration.
using Registry = std::vector<std::pair<Ref<NSString>, const NSClass*>>;
Registry& registry()
{
    static auto* r = [] {
        auto* made = new Registry;
        made->reserve(10);
        return made;
    }();
    return *r;
}

Ref<NSString> nameOfStyleClass(const NSClass& cls)
{
    Id bare = cls.allocInstance();
    auto* style = KQTabStyleOf(bare);
    return style ? style->name() : nullptr;
}

void addStyleClass(const NSClass& cls)
{
    auto name = nameOfStyleClass(cls);
    if (!name) return;
    auto& r = registry();
    for (auto& entry : r)
        if (entry.first->isEqualToString(name)) {
            entry.second = &cls;
            return;
        }
    r.emplace_back(name, &cls);
}

// Only the styles whose classes are built resolve.
void addDefaultStyleClasses()
{
    for (const char* name : {"KQAquaTabStyle", "KQUnifiedTabStyle", "KQSlateTabStyle", "KQMetalTabStyle",
                             "KQCardTabStyle", "KQLiveChatTabStyle", "KQSafariTabStyle"})
        if (const NSClass* cls = NSClassFromString(NSString::stringWithUTF8String(name))) addStyleClass(*cls);
}

}  // namespace

// The class's initialisation registers the default styles; every class
// method of the registry runs it first (staticClass), so a caller that asks
// before any bar exists finds them as one that asks after.
void KQTabBarView::initialize() { addDefaultStyleClasses(); }

void KQTabBarView::describeClass(NSClassMembers<KQTabBarView>& m)
{
    m.property("orientation", &KQTabBarView::orientation, &KQTabBarView::setOrientation);
    m.property("onlyShowCloseOnHover", &KQTabBarView::onlyShowCloseOnHover, &KQTabBarView::setOnlyShowCloseOnHover);
    m.property("canCloseOnlyTab", &KQTabBarView::canCloseOnlyTab, &KQTabBarView::setCanCloseOnlyTab);
    m.property("disableTabClose", &KQTabBarView::disableTabClose, &KQTabBarView::setDisableTabClose);
    m.property("hideForSingleTab", &KQTabBarView::hideForSingleTab, &KQTabBarView::setHideForSingleTab);
    m.property("showAddTabButton", &KQTabBarView::showAddTabButton, &KQTabBarView::setShowAddTabButton);
    m.property("buttonMinWidth", &KQTabBarView::buttonMinWidth, &KQTabBarView::setButtonMinWidth);
    m.property("buttonMaxWidth", &KQTabBarView::buttonMaxWidth, &KQTabBarView::setButtonMaxWidth);
    m.property("buttonOptimumWidth", &KQTabBarView::buttonOptimumWidth, &KQTabBarView::setButtonOptimumWidth);
    m.property("sizeButtonsToFit", &KQTabBarView::sizeButtonsToFit, &KQTabBarView::setSizeButtonsToFit);
    m.property("useOverflowMenu", &KQTabBarView::useOverflowMenu, &KQTabBarView::setUseOverflowMenu);
    m.property("allowsBackgroundTabClosing", &KQTabBarView::allowsBackgroundTabClosing,
               &KQTabBarView::setAllowsBackgroundTabClosing);
    m.property("allowsResizing", &KQTabBarView::allowsResizing, &KQTabBarView::setAllowsResizing);
    m.property("selectsTabsOnMouseDown", &KQTabBarView::selectsTabsOnMouseDown,
               &KQTabBarView::setSelectsTabsOnMouseDown);
    m.property("automaticallyAnimates", &KQTabBarView::automaticallyAnimates, &KQTabBarView::setAutomaticallyAnimates);
    m.property("alwaysShowActiveTab", &KQTabBarView::alwaysShowActiveTab, &KQTabBarView::setAlwaysShowActiveTab);
    m.property("allowsScrubbing", &KQTabBarView::allowsScrubbing, &KQTabBarView::setAllowsScrubbing);
    m.property("tearOffStyle", &KQTabBarView::tearOffStyle, &KQTabBarView::setTearOffStyle);
    m.property("destinationIndexForDraggedItem", &KQTabBarView::destinationIndexForDraggedItem,
               &KQTabBarView::setDestinationIndexForDraggedItem);
    m.property("styleName", &KQTabBarView::styleName, &KQTabBarView::setStyleNamed);
    m.property("tabView", &KQTabBarView::tabView, &KQTabBarView::setTabView);
    m.property("delegate", &KQTabBarView::delegate, &KQTabBarView::setDelegate);
    m.outlet("tabView", &KQTabBarView::setTabView);
    m.outlet("partnerView", &KQTabBarView::setPartnerView);
    m.action("_didClickTabButton:", &KQTabBarView::_didClickTabButton);
    m.action("_didClickCloseButton:", &KQTabBarView::_didClickCloseButton);
    m.action("_overflowMenuAction:", &KQTabBarView::_overflowMenuAction);
    m.action("_addNewTab:", &KQTabBarView::_addNewTab);
    m.action("windowStatusDidChange:", &KQTabBarView::windowStatusDidChange);
    m.action("fireSpring:", &KQTabBarView::fireSpring);
}

// --- Registry ---

void KQTabBarView::registerTabStyleClass(const NSClass& cls)
{
    staticClass();
    addStyleClass(cls);
}

void KQTabBarView::unregisterTabStyleClass(const NSClass& cls)
{
    staticClass();
    auto name = nameOfStyleClass(cls);
    if (!name) return;
    std::erase_if(registry(), [&](const auto& entry) { return entry.first->isEqualToString(name); });
}

std::vector<const NSClass*> KQTabBarView::registeredTabStyleClasses()
{
    staticClass();
    std::vector<const NSClass*> out;
    for (auto& entry : registry()) out.push_back(entry.second);
    return out;
}

const NSClass* KQTabBarView::registeredClassForStyleName(const Ref<NSString>& name)
{
    staticClass();
    if (!name) return nullptr;
    for (auto& entry : registry())
        if (entry.first->isEqualToString(name)) return entry.second;
    return nullptr;
}

void KQTabBarView::registerDefaultTabStyleClasses()
{
    staticClass();
    addDefaultStyleClasses();
}

// The tab bar control draws images of the same names, so each family keeps
// its artwork in a bundle of its own beside the program's resources.
Ref<NSBundle> KQTabBarView::bundle()
{
    static auto* b = new Ref<NSBundle>([] {
        NSBundle::registerClassBundle(KQTabBarView::staticClass().name(), "KQTabBarView.bundle");
        return NSBundle::bundleForClass(KQTabBarView::staticClass());
    }());
    return *b;
}

// --- Life ---

KQTabBarView::~KQTabBarView()
{
    forgetWindow();
    for (auto& [item, button] : m_stowedButtons) unbindPropertiesOfAttachedButton(button);
    if (m_springTimer) m_springTimer->invalidate();
    if (m_tabView && m_tabView->delegate().get() == this) m_tabView->setDelegate(nullptr);
}

Ref<NSView> KQTabBarView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    commonInit();
    return Ref<NSView>(this);
}

void KQTabBarView::commonInit()
{
    m_controller = NSObject::alloc<KQTabBarController>()->initWithTabBarView(Ref<KQTabBarView>(this));
    m_addTabButton = static_ref_cast<KQRolloverButton>(NSObject::alloc<KQRolloverButton>()->initWithFrame(NSZeroRect));
    m_addTabButton->setTitle(""_ns);
    m_addTabButton->setBordered(false);
    m_addTabButton->setImagePosition(NSImageOnly);
    m_addTabButton->setRolloverButtonType(KQRolloverActionButton);
    m_addTabButton->setTarget(Ref<NSObject>(this));
    m_addTabButton->setAction("_addNewTab:");
    m_addTabButton->setRefusesFirstResponder(true);
    m_addTabButton->setHidden(true);
    addSubview(m_addTabButton);
    m_overflowPopUpButton = NSObject::alloc<KQOverflowPopUpButton>()->initWithFrame(NSZeroRect, true);
    m_overflowPopUpButton->setRefusesFirstResponder(true);
    m_overflowPopUpButton->setHidden(true);
    addSubview(m_overflowPopUpButton);
    registerForDraggedTypes(NSArray::arrayWithObject(KQTabBarViewAttachedButtonPboardType));
    setStyleNamed("Metal"_ns);
}

// --- Style ---

Ref<NSString> KQTabBarView::styleName() const
{
    auto* s = styleProtocol();
    return s ? s->name() : nullptr;
}

void KQTabBarView::setStyleNamed(const Ref<NSString>& name)
{
    const NSClass* cls = registeredClassForStyleName(name);
    if (!cls) return;
    setStyle(cls->newInstance());
}

bool KQTabBarView::supportsOrientation(NSUInteger orientation)
{
    if (auto* s = styleProtocol())
        if (auto r = s->supportsOrientationForTabBarView(orientation, this)) return *r;
    return true;
}

void KQTabBarView::setStyle(const Id& style)
{
    if (style == m_style || !KQTabStyleOf(style)) return;
    m_style = style;
    if (m_orientation == KQTabBarHorizontalOrientation && !supportsOrientation(KQTabBarHorizontalOrientation))
        m_orientation = KQTabBarVerticalOrientation;
    else if (m_orientation == KQTabBarVerticalOrientation && !supportsOrientation(KQTabBarVerticalOrientation))
        m_orientation = KQTabBarHorizontalOrientation;
    _updateAddTabButton();
    _updateOverflowPopUpButton();
    for (auto& b : allButtons()) b->setStyle(style);
    update(false);
}

void KQTabBarView::_updateAddTabButton()
{
    auto image = [](const char* name) -> Ref<NSImage> {
        auto b = bundle();
        auto path = b ? b->pathForImageResource(NSString::stringWithUTF8String(name)) : nullptr;
        return path ? NSImage::initByReferencingFile(path) : nullptr;
    };
    m_addTabButton->setImage(image("TabNewMetal"));
    m_addTabButton->setAlternateImage(image("TabNewMetalPressed"));
    m_addTabButton->setRolloverImage(image("TabNewMetalRollover"));
    if (auto* s = styleProtocol()) s->updateAddButtonOfTabBarView(m_addTabButton.get(), this);
}

void KQTabBarView::_updateOverflowPopUpButton()
{
    if (auto* s = styleProtocol()) s->updateOverflowPopUpButtonOfTabBarView(m_overflowPopUpButton.get(), this);
}

// --- Tab view and delegate ---

void KQTabBarView::setTabView(const Ref<NSTabView>& tabView)
{
    if (tabView == m_tabView) return;
    if (m_tabView && m_tabView->delegate().get() == this) m_tabView->setDelegate(nullptr);
    m_tabView = tabView;
    if (tabView) tabView->setDelegate(Ref<NSObject>(this));
    update(false);
}

void KQTabBarView::setDelegate(const Id& delegate)
{
    m_delegate = delegate;
    unregisterDraggedTypes();
    auto types = NSMutableArray::arrayWithObjects({KQTabBarViewAttachedButtonPboardType});
    if (auto* d = delegateProtocol())
        if (auto more = d->allowedDraggedTypesForTabView(m_tabView.get()); more && *more)
            types->addObjectsFromArray(*more);
    registerForDraggedTypes(types);
}

// --- Options that need a new layout ---

#define KQ_LAYOUT_OPTION(Type, setter, field)                                                                          \
    void KQTabBarView::setter(Type value)                                                                              \
    {                                                                                                                  \
        if (field == value) return;                                                                                    \
        field = value;                                                                                                 \
        update(false);                                                                                                 \
    }
KQ_LAYOUT_OPTION(bool, setCanCloseOnlyTab, m_canCloseOnlyTab)
KQ_LAYOUT_OPTION(bool, setDisableTabClose, m_disableTabClose)
KQ_LAYOUT_OPTION(bool, setHideForSingleTab, m_hideForSingleTab)
KQ_LAYOUT_OPTION(bool, setShowAddTabButton, m_showAddTabButton)
KQ_LAYOUT_OPTION(NSInteger, setButtonMinWidth, m_buttonMinWidth)
KQ_LAYOUT_OPTION(NSInteger, setButtonMaxWidth, m_buttonMaxWidth)
KQ_LAYOUT_OPTION(NSInteger, setButtonOptimumWidth, m_buttonOptimumWidth)
KQ_LAYOUT_OPTION(bool, setSizeButtonsToFit, m_sizeButtonsToFit)
KQ_LAYOUT_OPTION(bool, setUseOverflowMenu, m_useOverflowMenu)
KQ_LAYOUT_OPTION(bool, setAllowsBackgroundTabClosing, m_allowsBackgroundTabClosing)
KQ_LAYOUT_OPTION(bool, setAlwaysShowActiveTab, m_alwaysShowActiveTab)
KQ_LAYOUT_OPTION(NSUInteger, setDestinationIndexForDraggedItem, m_destinationIndexForDraggedItem)
#undef KQ_LAYOUT_OPTION

void KQTabBarView::setOrientation(NSUInteger orientation)
{
    if (orientation == m_orientation || !supportsOrientation(orientation)) return;
    m_orientation = orientation;
    update(false);
    invalidateResizeCursor();
}

void KQTabBarView::setOnlyShowCloseOnHover(bool flag)
{
    if (flag == m_onlyShowCloseOnHover) return;
    m_onlyShowCloseOnHover = flag;
    for (auto& b : allButtons()) b->calcSize();
    update(false);
}

void KQTabBarView::setAllowsScrubbing(bool flag)
{
    m_allowsScrubbing = flag;
    for (auto& b : allButtons()) b->setSimulateClickOnMouseHovered(flag);
}

// --- Mirroring the tab view ---

NSUInteger KQTabBarView::numberOfTabViewItems() const
{
    return m_tabView ? NSUInteger(m_tabView->numberOfTabViewItems()) : 0;
}
Ref<NSTabViewItem> KQTabBarView::selectedTabViewItem() const
{
    return m_tabView ? m_tabView->selectedTabViewItem() : nullptr;
}
void KQTabBarView::selectTabViewItem(const Ref<NSTabViewItem>& item)
{
    if (m_tabView) m_tabView->selectTabViewItem(item);
}
void KQTabBarView::removeTabViewItem(const Ref<NSTabViewItem>& item)
{
    if (m_tabView) m_tabView->removeTabViewItem(item);
}
NSUInteger KQTabBarView::indexOfTabViewItem(const Ref<NSTabViewItem>& item) const
{
    if (!item || !m_tabView) return NSNotFound;
    const NSInteger i = m_tabView->indexOfTabViewItem(item);
    return i == NSNotFound || i < 0 ? NSNotFound : NSUInteger(i);
}

void KQTabBarView::moveTabViewItem(const Ref<NSTabViewItem>& item, NSUInteger index)
{
    if (!m_tabView || !item) return;
    Ref<NSTabViewItem> keep = item;
    m_isReorderingTabViewItems = true;
    m_tabView->removeTabViewItem(keep);
    m_tabView->insertTabViewItem(keep, NSInteger(index));
    m_tabView->selectTabViewItem(keep);
    m_isReorderingTabViewItems = false;
}

std::vector<Ref<NSTabViewItem>> KQTabBarView::visibleTabViewItems() const
{
    std::vector<Ref<NSTabViewItem>> out;
    for (auto& b : orderedAttachedButtons())
        if (auto item = b->tabViewItem()) out.push_back(item);
    return out;
}

// --- Attached buttons ---

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::attachedButtons() const
{
    std::vector<Ref<KQAttachedTabBarButton>> out;
    for (auto& v : subviews())
        if (auto b = dynamic_ref_cast<KQAttachedTabBarButton>(v)) out.push_back(b);
    return out;
}

NSUInteger KQTabBarView::numberOfAttachedButtons() const
{
    NSUInteger n = 0;
    for (auto& v : subviews())
        if (dynamic_cast<KQAttachedTabBarButton*>(v.get())) ++n;
    return n;
}

bool KQTabBarView::isSliding() const
{
    if (m_slideButtonsAnimation && m_slideButtonsAnimation->isAnimating()) return true;
    for (auto& v : subviews())
        if (auto* b = dynamic_cast<KQAttachedTabBarButton*>(v.get()); b && b->isSliding()) return true;
    return false;
}

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::orderedAttachedButtons() const
{
    std::vector<Ref<KQAttachedTabBarButton>> buttons;
    for (auto& v : subviews())
        if (auto b = dynamic_ref_cast<KQAttachedTabBarButton>(v)) buttons.push_back(b);
    if (isSliding()) {
        const bool vertical = m_orientation == KQTabBarVerticalOrientation;
        std::stable_sort(buttons.begin(), buttons.end(), [vertical](const auto& a, const auto& b) {
            const NSRect fa = a->stackingFrame(), fb = b->stackingFrame();
            return vertical ? fa.origin.y < fb.origin.y : fa.origin.x < fb.origin.x;
        });
        return buttons;
    }
    // Items no longer in the tab view go last, keeping their order.
    std::stable_sort(buttons.begin(), buttons.end(), [this](const auto& a, const auto& b) {
        return indexOfTabViewItem(a->tabViewItem()) < indexOfTabViewItem(b->tabViewItem());
    });
    return buttons;
}

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::allButtons() const
{
    auto buttons = attachedButtons();
    for (const auto& [item, button] : m_stowedButtons) buttons.push_back(button);
    return buttons;
}

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::orderedButtonsForLayout() const
{
    auto buttons = orderedAttachedButtons();
    if (m_stowedButtons.empty() || !m_tabView) return buttons;
    std::unordered_map<NSTabViewItem*, NSUInteger> places;
    const NSInteger count = m_tabView->numberOfTabViewItems();
    places.reserve(size_t(count));
    for (NSInteger i = 0; i < count; ++i) places.emplace(m_tabView->tabViewItemAtIndex(i).get(), NSUInteger(i));
    auto place = [&](const Ref<KQAttachedTabBarButton>& b) {
        const auto found = places.find(b->tabViewItem().get());
        return found == places.end() ? NSNotFound : found->second;
    };
    std::vector<std::pair<NSUInteger, Ref<KQAttachedTabBarButton>>> stowed;
    stowed.reserve(m_stowedButtons.size());
    for (const auto& [item, button] : m_stowedButtons) stowed.emplace_back(place(button), button);
    std::sort(stowed.begin(), stowed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (isSliding()) {
        for (auto& [index, button] : stowed) buttons.push_back(button);
        return buttons;
    }
    // Both lists are in tab view order (attached buttons of missing items
    // last, and kept buttons never have one): merged.
    std::vector<Ref<KQAttachedTabBarButton>> merged;
    merged.reserve(buttons.size() + stowed.size());
    size_t a = 0, k = 0;
    while (a < buttons.size() || k < stowed.size()) {
        if (k < stowed.size() && (a == buttons.size() || stowed[k].first < place(buttons[a])))
            merged.push_back(stowed[k++].second);
        else merged.push_back(buttons[a++]);
    }
    return merged;
}

void KQTabBarView::stowButton(const Ref<KQAttachedTabBarButton>& button)
{
    auto item = button ? button->tabViewItem() : nullptr;
    if (!item) return removeAttachedButton(button, false);
    Ref<KQAttachedTabBarButton> keep = button;
    keep->removeFromSuperview();
    forgetStowedButton(item.get());
    m_stowedButtons.emplace(item.get(), keep);
}

bool KQTabBarView::unstowButton(const Ref<KQAttachedTabBarButton>& button)
{
    auto item = button ? button->tabViewItem() : nullptr;
    if (!item) return false;
    auto found = m_stowedButtons.find(item.get());
    if (found == m_stowedButtons.end() || found->second != button) return false;
    Ref<KQAttachedTabBarButton> keep = button;
    m_stowedButtons.erase(found);
    addSubview(keep);
    return true;
}

void KQTabBarView::forgetStowedButton(NSTabViewItem* item)
{
    auto found = m_stowedButtons.find(item);
    if (found == m_stowedButtons.end()) return;
    unbindPropertiesOfAttachedButton(found->second);
    m_stowedButtons.erase(found);
}

Ref<KQAttachedTabBarButton> KQTabBarView::lastAttachedButton() const
{
    auto buttons = orderedAttachedButtons();
    return buttons.empty() ? nullptr : buttons.back();
}

Ref<KQAttachedTabBarButton> KQTabBarView::attachedButtonForTabViewItem(const Ref<NSTabViewItem>& item) const
{
    for (auto& v : subviews())
        if (auto b = dynamic_ref_cast<KQAttachedTabBarButton>(v); b && b->tabViewItem() == item) return b;
    return nullptr;
}

Ref<KQAttachedTabBarButton> KQTabBarView::insertAttachedButtonForTabViewItem(const Ref<NSTabViewItem>& item)
{
    NSRect frame = genericButtonRect();
    if (auto last = lastAttachedButton()) {
        if (m_orientation == KQTabBarVerticalOrientation) frame.origin.y = NSMaxY(last->stackingFrame());
        else frame.origin.x = NSMaxX(last->stackingFrame());
    }
    auto button = NSObject::alloc<KQAttachedTabBarButton>()->initWithFrame(frame, item);
    button->setRolloverButtonType(KQRolloverPlainButton);
    button->setSimulateClickOnMouseHovered(m_allowsScrubbing);
    button->setStyle(m_style);
    button->setStackingFrame(frame);
    bindPropertiesOfAttachedButton(button, item);
    addSubview(button);
    return button;
}

void KQTabBarView::removeAttachedButton(const Ref<KQAttachedTabBarButton>& button, bool synchronizeTabViewItems)
{
    if (!button) return;
    Ref<KQAttachedTabBarButton> keep = button;
    unbindPropertiesOfAttachedButton(keep);
    keep->removeFromSuperview();
    if (synchronizeTabViewItems && m_tabView && keep->tabViewItem()) m_tabView->removeTabViewItem(keep->tabViewItem());
}

void KQTabBarView::bindPropertiesOfAttachedButton(const Ref<KQAttachedTabBarButton>& button,
                                                  const Ref<NSTabViewItem>& item)
{
    for (const char* key : KQTabBarItemBindingKeys) {
        const auto name = NSString::stringWithUTF8String(key);
        // An item without its own close-button setting keeps the button's.
        if (std::string_view(key) == "hasCloseButton" && !NSTabViewItemKQTabBarViewExt::hasCloseButtonIsSet(item))
            continue;
        button->bind(name, item, name, nullptr);
    }
}

void KQTabBarView::unbindPropertiesOfAttachedButton(const Ref<KQAttachedTabBarButton>& button)
{
    for (const char* key : KQTabBarItemBindingKeys) button->unbind(NSString::stringWithUTF8String(key));
}

Ref<NSTabViewItem> KQTabBarView::tabViewItemPinnedToOverflowButton() const
{
    auto last = lastAttachedButton();
    return last && last->isOverflowButton() ? last->tabViewItem() : nullptr;
}

void KQTabBarView::setTabViewItemPinnedToOverflowButton(const Ref<NSTabViewItem>& item)
{
    auto last = lastAttachedButton();
    if (!last) return;
    unbindPropertiesOfAttachedButton(last);
    last->setTabViewItem(item);
    if (item) bindPropertiesOfAttachedButton(last, item);
}

// --- Enumeration and state masks ---

void KQTabBarView::enumerateAttachedButtons(const std::vector<Ref<KQAttachedTabBarButton>>& buttons, NSRange range,
                                            NSUInteger options, const ButtonBlock& block)
{
    const NSUInteger end = std::min<NSUInteger>(buttons.size(), range.location + range.length);
    const auto selected = selectedTabViewItem();
    Ref<KQAttachedTabBarButton> previous;
    for (NSUInteger i = range.location; i < end; ++i) {
        const auto& button = buttons[i];
        Ref<KQAttachedTabBarButton> next = i + 1 < end ? buttons[i + 1] : nullptr;
        if (options & KQAttachedButtonsEnumerationUpdateButtonState)
            button->setState(button->tabViewItem() && button->tabViewItem() == selected ? NSOnState : NSOffState);
        if (options & KQAttachedButtonsEnumerationUpdateTabStateMask)
            updateTabStateMaskOfAttachedButton(button, i, previous, next);
        if (block) {
            bool stop = false;
            block(button, i, previous, next, &stop);
            if (stop) return;
        }
        previous = button;
    }
}

void KQTabBarView::enumerateAttachedButtonsWithOptions(NSUInteger options, const ButtonBlock& block)
{
    auto buttons = orderedAttachedButtons();
    enumerateAttachedButtons(buttons, NSMakeRange(0, buttons.size()), options, block);
}

void KQTabBarView::updateTabStateMaskOfAttachedButtons()
{
    enumerateAttachedButtonsWithOptions(KQAttachedButtonsEnumerationUpdateTabStateMask, nullptr);
}

void KQTabBarView::updateTabStateMaskOfAttachedButton(const Ref<KQAttachedTabBarButton>& button, NSUInteger index,
                                                      const Ref<KQAttachedTabBarButton>& previous,
                                                      const Ref<KQAttachedTabBarButton>& next)
{
    auto setBit = [](const Ref<KQAttachedTabBarButton>& b, uint64_t bit, bool on) {
        const uint64_t mask = b->tabState();
        b->setTabState(on ? mask | bit : mask & ~bit);
    };
    uint64_t mask = button->tabState() & ~uint64_t(KQTabPositionMask);
    // Exactly one of the four place bits.
    if (!previous && !next) mask |= KQTabSingleButton;
    else if (!previous) mask |= KQTabNoPreviousButton;
    else if (!next) mask |= KQTabNoNextButton;
    else mask |= KQTabBothNeighbours;
    button->setTabState(mask);
    const bool selected = button->state() == NSOnState;
    const bool sliding = button->isSliding();
    const bool destination = index == m_destinationIndexForDraggedItem;
    if (previous) {
        setBit(previous, KQTabRightNeighbourSelected, selected);
        setBit(previous, KQTabRightNeighbourSliding, sliding);
        setBit(previous, KQTabRightNeighbourIsDropDestination, destination);
    }
    if (next) {
        setBit(next, KQTabLeftNeighbourSelected, selected);
        setBit(next, KQTabLeftNeighbourSliding, sliding);
        setBit(next, KQTabLeftNeighbourIsDropDestination, destination);
    }
}

// --- Geometry ---

CGFloat KQTabBarView::leftMargin()
{
    if (auto* s = styleProtocol())
        if (auto r = s->leftMarginForTabBarView(this)) return *r;
    return m_orientation == KQTabBarHorizontalOrientation ? 6 : 0;
}
CGFloat KQTabBarView::rightMargin()
{
    if (auto* s = styleProtocol())
        if (auto r = s->rightMarginForTabBarView(this)) return *r;
    return m_orientation == KQTabBarHorizontalOrientation ? 6 : 0;
}
CGFloat KQTabBarView::topMargin()
{
    if (auto* s = styleProtocol())
        if (auto r = s->topMarginForTabBarView(this)) return *r;
    return m_orientation == KQTabBarHorizontalOrientation ? 0 : 3;
}
CGFloat KQTabBarView::bottomMargin()
{
    if (auto* s = styleProtocol())
        if (auto r = s->bottomMarginForTabBarView(this)) return *r;
    return m_orientation == KQTabBarHorizontalOrientation ? 0 : 3;
}
CGFloat KQTabBarView::heightOfTabBarButtons()
{
    if (auto* s = styleProtocol())
        if (auto r = s->heightOfTabBarButtonsForTabBarView(this)) return *r;
    return 22;
}
NSSize KQTabBarView::addTabButtonSize()
{
    if (auto* s = styleProtocol())
        if (auto r = s->addTabButtonSizeForTabBarView(this)) return *r;
    const NSRect f = frame();
    return m_orientation == KQTabBarHorizontalOrientation ? NSMakeSize(12, f.size.height)
                                                          : NSMakeSize(f.size.width, 18);
}
NSSize KQTabBarView::overflowButtonSize()
{
    if (auto* s = styleProtocol())
        if (auto r = s->overflowButtonSizeForTabBarView(this)) return *r;
    const NSRect f = frame();
    return m_orientation == KQTabBarHorizontalOrientation ? NSMakeSize(14, f.size.height)
                                                          : NSMakeSize(f.size.width, 18);
}

// After the last button (or where the first would go).
static NSPoint afterLastButton(KQTabBarView* view)
{
    auto last = view->lastAttachedButton();
    if (view->orientation() == KQTabBarHorizontalOrientation)
        return NSMakePoint(last ? NSMaxX(last->stackingFrame()) : view->leftMargin(), 0);
    return NSMakePoint(0, last ? NSMaxY(last->stackingFrame()) : view->topMargin());
}

NSRect KQTabBarView::overflowButtonRect()
{
    if (auto* s = styleProtocol())
        if (auto r = s->overflowButtonRectForTabBarView(this)) return *r;
    if (!m_useOverflowMenu) return NSZeroRect;
    const NSPoint at = afterLastButton(this);
    const NSSize size = overflowButtonSize();
    return NSMakeRect(at.x, at.y, size.width, size.height);
}

NSRect KQTabBarView::addTabButtonRect()
{
    if (auto* s = styleProtocol())
        if (auto r = s->addTabButtonRectForTabBarView(this)) return *r;
    if (!m_showAddTabButton) return NSZeroRect;
    NSPoint at = afterLastButton(this);
    if (m_overflowPopUpButton && !m_overflowPopUpButton->isHidden()) {
        const NSRect o = m_overflowPopUpButton->frame();
        if (m_orientation == KQTabBarHorizontalOrientation) at.x = NSMaxX(o);
        else at.y = NSMaxY(o);
    }
    if (m_orientation == KQTabBarHorizontalOrientation) at.x += 4;
    else at.y += 4;
    const NSSize size = addTabButtonSize();
    return NSMakeRect(at.x, at.y, size.width, size.height);
}

CGFloat KQTabBarView::availableWidthForButtons()
{
    CGFloat w = frame().size.width - leftMargin() - rightMargin() - CGFloat(m_resizeAreaCompensation);
    if (m_showAddTabButton) w -= addTabButtonSize().width + 8;
    return w;
}

CGFloat KQTabBarView::availableHeightForButtons()
{
    CGFloat h = bounds().size.height - topMargin() - bottomMargin() - CGFloat(m_resizeAreaCompensation);
    if (m_showAddTabButton) h -= addTabButtonRect().size.height;
    if (m_useOverflowMenu && m_overflowPopUpButton && !m_overflowPopUpButton->isHidden())
        h -= overflowButtonRect().size.height;
    return h;
}

NSRect KQTabBarView::genericButtonRect()
{
    return NSMakeRect(leftMargin(), topMargin(), availableWidthForButtons(), heightOfTabBarButtons());
}

Ref<NSMenu> KQTabBarView::overflowMenu() const { return m_controller ? m_controller->overflowMenu() : nullptr; }

// --- Updating ---

bool KQTabBarView::needsUpdate() const
{
    std::lock_guard lock(m_updateLock);
    return m_needsUpdate;
}

void KQTabBarView::setNeedsUpdate(bool flag)
{
    std::lock_guard lock(m_updateLock);
    if (!flag) {
        m_needsUpdate = false;
        return;
    }
    if (m_needsUpdate) return;
    m_needsUpdate = true;
    Weak<KQTabBarView> weak(Ref<KQTabBarView>(this));
    NSOperationQueue::mainQueue()->addOperationWithBlock([weak] {
        if (auto view = weak.get()) view->update();
    });
}

void KQTabBarView::update()
{
    auto w = window();
    update(m_automaticallyAnimates && w && w->isVisible() && !isHidden());
}

void KQTabBarView::update(bool animate)
{
    {
        std::lock_guard lock(m_updateLock);
        m_needsUpdate = false;
    }
    ++m_updateCount;
    synchronizeButtonsWithTabView();
    if (m_hideForSingleTab && m_tabView) hideTabBar(numberOfTabViewItems() <= 1, animate);
    if (m_tabView) m_controller->layoutButtons();
    placeSubControls();
    slideButtonsToStackingFrames(animate);
    for (auto& b : attachedButtons()) b->updateTrackingAreas();
    setNeedsDisplay(true);
}

// Buttons whose items left the tab view go (the delegate hears first; kept
// buttons of hidden tabs go unannounced, as they were not shown); every item
// without a button, shown or kept, gets one.
void KQTabBarView::synchronizeButtonsWithTabView()
{
    std::vector<Ref<NSTabViewItem>> items;
    // Each item of the tab view, and whether a button in the bar shows it.
    std::unordered_map<NSTabViewItem*, bool> shown;
    if (m_tabView) {
        const NSInteger count = m_tabView->numberOfTabViewItems();
        items.reserve(size_t(count));
        shown.reserve(size_t(count));
        for (NSInteger i = 0; i < count; ++i) {
            items.push_back(m_tabView->tabViewItemAtIndex(i));
            shown.emplace(items.back().get(), false);
        }
    }
    for (auto& button : orderedAttachedButtons()) {
        auto item = button->tabViewItem();
        if (auto found = shown.find(item.get()); found != shown.end()) {
            found->second = true;
            continue;
        }
        if (item && m_tabView)
            if (auto* d = delegateProtocol()) d->tabViewDidDetachTabViewItem(m_tabView.get(), item.get());
        removeAttachedButton(button, false);
    }
    // Kept buttons whose items left, or whose items have a button in the bar
    // again (the drag engine gives one back), are let go.
    for (auto it = m_stowedButtons.begin(); it != m_stowedButtons.end();) {
        auto found = shown.find(it->first);
        if (found != shown.end() && !found->second) {
            ++it;
            continue;
        }
        unbindPropertiesOfAttachedButton(it->second);
        it = m_stowedButtons.erase(it);
    }
    // A dragged button is out of its bar, but its item keeps it.
    for (auto& item : items)
        if (!shown[item.get()] && !m_stowedButtons.count(item.get()) &&
            !(m_draggedButton && m_draggedButton->tabViewItem() == item))
            insertAttachedButtonForTabViewItem(item);
}

void KQTabBarView::placeSubControls()
{
    auto menu = overflowMenu();
    m_overflowPopUpButton->setMenu(menu ? menu : NSMenu::menuWithTitle(""_ns));
    m_overflowPopUpButton->setHidden(!menu || !m_tabView);
    if (menu) m_overflowPopUpButton->setFrame(overflowButtonRect());
    m_addTabButton->setHidden(!m_showAddTabButton);
    if (m_showAddTabButton) m_addTabButton->setFrame(addTabButtonRect());
}

void KQTabBarView::slideButtonsToStackingFrames(bool animate)
{
    if (m_slideButtonsAnimation) {
        m_slideButtonsAnimation->stopAnimation();
        m_slideButtonsAnimation = nullptr;
    }
    auto buttons = orderedAttachedButtons();
    if (!animate) {
        for (auto& b : buttons) {
            b->setFrame(b->stackingFrame());
            b->calcSize();
        }
        return;
    }
    auto animations = NSMutableArray::array();
    for (auto& b : buttons) {
        if (NSEqualRects(b->frame(), b->stackingFrame())) continue;
        b->setIsInAnimatedSlide(true);
        animations->addObject(NSDictionary::dictionaryWithEntries(
            {{NSString::stringWithUTF8String(NSViewAnimationTargetKey), b},
             {NSString::stringWithUTF8String(NSViewAnimationStartFrameKey), NSValue::valueWithRect(b->frame())},
             {NSString::stringWithUTF8String(NSViewAnimationEndFrameKey),
              NSValue::valueWithRect(b->stackingFrame())}}));
    }
    if (animations->count() == 0) return;
    m_slideButtonsAnimation = NSObject::alloc<NSViewAnimation>()->initWithViewAnimations(animations);
    m_slideButtonsAnimation->setDuration(0.3);
    m_slideButtonsAnimation->setAnimationBlockingMode(NSAnimationNonblocking);
    m_slideButtonsAnimation->setDelegate(Ref<NSObject>(this));
    m_slideButtonsAnimation->startAnimation();
}

// --- Hiding ---

void KQTabBarView::hideTabBar(bool hide, bool animate)
{
    if (hide == m_isHidden) return;
    m_isHidden = hide;
    for (auto& b : allButtons()) b->calcSize();
    if (m_hideShowTabBarAnimation) m_hideShowTabBarAnimation->stopAnimation();
    if (!hide) setHidden(false);
    auto info = NSDictionary::dictionaryWithEntries(
        {{NSString::stringWithUTF8String(NSViewAnimationTargetKey), Ref<NSObject>(this)},
         {NSString::stringWithUTF8String(NSViewAnimationEffectKey),
          NSString::stringWithUTF8String(hide ? NSViewAnimationFadeOutEffect : NSViewAnimationFadeInEffect)},
         {"hide"_ns, NSNumber::numberWithBool(hide)}});
    m_hideShowTabBarAnimation =
        NSObject::alloc<NSViewAnimation>()->initWithViewAnimations(NSArray::arrayWithObject(info));
    m_hideShowTabBarAnimation->setDuration(0.1);
    m_hideShowTabBarAnimation->setAnimationBlockingMode(NSAnimationNonblocking);
    m_hideShowTabBarAnimation->setDelegate(Ref<NSObject>(this));
    if (animate) return m_hideShowTabBarAnimation->startAnimation();
    // Without animation the end state at once, then the same ending.
    setHidden(hide);
    _finalizeAnimation(m_hideShowTabBarAnimation.get());
}

// --- Animations ---

void KQTabBarView::animationDidEnd(NSAnimation* animation) { _finalizeAnimation(animation); }
void KQTabBarView::animationDidStop(NSAnimation* animation) { _finalizeAnimation(animation); }

void KQTabBarView::_finalizeAnimation(NSAnimation* animation)
{
    if (!animation) return;
    if (animation == m_slideButtonsAnimation.get()) {
        Ref<NSViewAnimation> keep = m_slideButtonsAnimation;
        m_slideButtonsAnimation = nullptr;
        for (auto& b : attachedButtons()) {
            b->setIsInAnimatedSlide(false);
            b->calcSize();
        }
        placeSubControls();
        for (auto& b : attachedButtons()) b->updateTrackingAreas();
        setNeedsDisplay(true);
        return;
    }
    if (animation != m_hideShowTabBarAnimation.get()) return;
    Ref<NSViewAnimation> keep = m_hideShowTabBarAnimation;
    bool hidden = true;
    if (auto list = keep->viewAnimations(); list && list->count() > 0)
        if (auto info = dynamic_ref_cast<NSDictionary>(list->lastObject()))
            if (auto n = dynamic_ref_cast<NSNumber>(info->objectForKey("hide"_ns))) hidden = n->boolValue();
    if (!hidden) setHidden(false);
    m_hideShowTabBarAnimation = nullptr;
    for (auto& b : attachedButtons()) b->updateTrackingAreas();
    auto* d = delegateProtocol();
    if (!d || !m_tabView) return;
    if (hidden) d->tabViewTabBarViewDidHide(m_tabView.get(), this);
    else d->tabViewTabBarViewDidUnhide(m_tabView.get(), this);
}

// --- Window ---

bool KQTabBarView::isWindowActive() const
{
    auto w = window();
    if (!w) return false;
    if (w->isKeyWindow()) return true;
    return dynamic_cast<NSPanel*>(w.get()) && NSApp && NSApp->isActive();
}

void KQTabBarView::refreshButtonImages()
{
    for (auto& b : allButtons()) b->updateImages();
    setNeedsDisplay(true);
}

void KQTabBarView::windowStatusDidChange(const Ref<NSNotification>&) { refreshButtonImages(); }

void KQTabBarView::viewWillMoveToWindow(const Ref<NSWindow>& window)
{
    NSView::viewWillMoveToWindow(window);
    forgetWindow();
    if (window) observeWindow(window);
}

void KQTabBarView::observeWindow(const Ref<NSWindow>& window)
{
    auto centre = NSNotificationCenter::defaultCenter();
    Ref<NSObject> self(this);
    centre->addObserver(
        self, "windowStatusDidChange:", NSString::stringWithUTF8String(NSWindowDidBecomeKeyNotification), window);
    centre->addObserver(
        self, "windowStatusDidChange:", NSString::stringWithUTF8String(NSWindowDidResignKeyNotification), window);
    centre->addObserver(self, "windowStatusDidChange:", NSString::stringWithUTF8String(NSWindowDidMoveNotification),
                        window);
    window->addObserver(self, "toolbar.visible"_ns, NSKeyValueObservingOptionNew, &kToolbarVisibleContext);
    m_observedWindow = window;
}

void KQTabBarView::forgetWindow()
{
    auto window = m_observedWindow.get();
    m_observedWindow = nullptr;
    if (!window) return;
    Ref<NSObject> self(this);
    NSNotificationCenter::defaultCenter()->removeObserver(self, nullptr, window);
    window->removeObserver(self, "toolbar.visible"_ns, &kToolbarVisibleContext);
}

void KQTabBarView::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                               const Ref<NSDictionary>& change, void* context)
{
    if (context != &kToolbarVisibleContext)
        return NSView::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
    setNeedsDisplay(true);
}

void KQTabBarView::viewWillStartLiveResize()
{
    NSView::viewWillStartLiveResize();
    for (auto& b : attachedButtons())
        if (auto i = b->indicator()) i->stopAnimation(nullptr);
}

void KQTabBarView::viewDidEndLiveResize()
{
    NSView::viewDidEndLiveResize();
    for (auto& b : attachedButtons())
        if (auto i = b->indicator(); i && b->isProcessing()) i->startAnimation(nullptr);
    update(false);
}

// The indicators stop while the frame changes and start again on the next
// turn of the run loop.
void KQTabBarView::setFrame(const NSRect& frame)
{
    if (NSEqualRects(frame, this->frame())) return;
    NSView::setFrame(frame);
    frameDidChange();
}

void KQTabBarView::setFrameSize(NSSize size)
{
    if (NSEqualSizes(size, frame().size)) return;
    NSView::setFrameSize(size);
    frameDidChange();
}

void KQTabBarView::frameDidChange()
{
    for (auto& b : attachedButtons()) {
        auto indicator = b->indicator();
        if (!indicator || !b->isProcessing()) continue;
        indicator->stopAnimation(nullptr);
        Weak<KQProgressIndicator> weak(indicator);
        NSOperationQueue::mainQueue()->addOperationWithBlock([weak] {
            if (auto i = weak.get()) i->startAnimation(nullptr);
        });
    }
    update(false);
    invalidateResizeCursor();
}

bool KQTabBarView::allowsDetachedDraggingOfTabViewItem(const Ref<NSTabViewItem>& item)
{
    auto* d = delegateProtocol();
    if (!d || !m_tabView) return false;
    return d->tabViewShouldAllowTabViewItemToLeaveTabBarView(m_tabView.get(), item.get(), this).value_or(false);
}
