// The bar itself: its making and ending, its style, its tab view and
// delegate, the options that need a new layout, and what it mirrors of the
// tab view. The other topics are in KQTabBarView<Topic>.cpp.
#include "KQTabBarView/KQTabBarView.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "KQTabBarView/KQOverflowPopUpButton.h"
#include "KQTabBarView/KQTabBarController.h"

NS_CLASS_DEFINE(KQTabBarView)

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

// The tab bar control draws images of the same names, so each family keeps
// its artwork in a bundle of its own beside the program's resources.
Ref<NSBundle> KQTabBarView::bundle()
{
    // The lambda runs only on the first call, and C++ makes any concurrent first caller wait for
    // it. It registers the bundle name for this class before asking for the class's bundle. The
    // pointer is never deleted, so the bundle stays reachable through program exit.
    static auto* b = new Ref<NSBundle>([] {
        NSBundle::registerClassBundle(KQTabBarView::staticClass().name(), "KQTabBarView.bundle");
        return NSBundle::bundleForClass(KQTabBarView::staticClass());
    }());
    return *b;
}

// --- Life ---

KQTabBarView::~KQTabBarView()
{
    // The window is forgotten first. Stowed buttons are out of the bar but still bound to their
    // items, so they are unbound here. The tab view's delegate is cleared only while it is still
    // this bar, so a tab view that has since been given another delegate keeps it.
    forgetWindow();
    for (auto& [item, button] : m_stowedButtons) unbindPropertiesOfAttachedButton(button);
    if (m_springTimer) m_springTimer->invalidate();
    if (m_tabView && m_tabView->delegate().get() == this) m_tabView->setDelegate(nullptr);
}

Ref<NSView> KQTabBarView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    // Shared set-up runs after the NSView part is initialised, because it adds subviews and
    // registers drag types on this view.
    _commonInit();
    return Ref<NSView>(this);
}

void KQTabBarView::_commonInit()
{
    m_controller = NSObject::alloc<KQTabBarController>()->initWithTabBarView(Ref<KQTabBarView>(this));
    // The add-tab button has no title, is drawn by its image alone and never takes focus. It
    // starts hidden and sends _addNewTab: to the bar.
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
    // true makes it a pull-down. It stays hidden, like the add button, until a layout shows it.
    m_overflowPopUpButton = NSObject::alloc<KQOverflowPopUpButton>()->initWithFrame(NSZeroRect, true);
    m_overflowPopUpButton->setRefusesFirstResponder(true);
    m_overflowPopUpButton->setHidden(true);
    addSubview(m_overflowPopUpButton);
    // Only the tab type is registered here; setDelegate registers it again together with the
    // delegate's types.
    registerForDraggedTypes(NSArray::arrayWithObject(KQTabBarViewAttachedButtonPboardType));
    // If no class is registered under this name, setStyleNamed returns early and the bar keeps no
    // style.
    setStyleNamed("Metal"_ns);
}

// --- Style ---

Ref<NSString> KQTabBarView::styleName() const
{
    auto* s = styleProtocol();
    // nil while the bar has no style.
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
    // A style that gives no answer (an empty optional) is taken to support the orientation.
    if (auto* s = styleProtocol())
        if (auto r = s->supportsOrientationForTabBarView(orientation, this)) return *r;
    return true;
}

void KQTabBarView::setStyle(const Id& style)
{
    // Setting the current style again, or an object that is not a KQTabStyle, changes nothing.
    if (style == m_style || !KQTabStyleOf(style)) return;
    m_style = style;
    // An orientation the new style refuses is flipped to the other one without checking that one.
    // For example, a vertical bar given a style that refuses vertical becomes horizontal. This
    // happens before the sub-controls are updated, so the style sees the orientation the bar will
    // have.
    if (m_orientation == KQTabBarHorizontalOrientation && !supportsOrientation(KQTabBarHorizontalOrientation))
        m_orientation = KQTabBarVerticalOrientation;
    else if (m_orientation == KQTabBarVerticalOrientation && !supportsOrientation(KQTabBarVerticalOrientation))
        m_orientation = KQTabBarHorizontalOrientation;
    _updateAddTabButton();
    _updateOverflowPopUpButton();
    // allButtons includes the stowed buttons, so a hidden tab's button already matches the style
    // when a layout shows it again.
    for (auto& b : allButtons()) b->setStyle(style);
    update(false);
}

void KQTabBarView::_updateAddTabButton()
{
    // Answers nil when there is no bundle or no image file of that name.
    auto image = [](const char* name) -> Ref<NSImage> {
        auto b = bundle();
        auto path = b ? b->pathForImageResource(NSString::stringWithUTF8String(name)) : nullptr;
        return path ? NSImage::initByReferencingFile(path) : nullptr;
    };
    // The Metal images are set first as the default; the style may then replace them.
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
    // Re-setting the same tab view is a no-op. Otherwise the old tab view loses its delegate only
    // if that delegate is this bar.
    if (tabView == m_tabView) return;
    if (m_tabView && m_tabView->delegate().get() == this) m_tabView->setDelegate(nullptr);
    m_tabView = tabView;
    // The layout order and the index table describe the old tab view's items, so both are dropped
    // before the new one is taken.
    m_layoutOrderKnown = false;
    m_places.clear();
    if (tabView) tabView->setDelegate(Ref<NSObject>(this));
    update(false);
}

// The delegate is held weakly. The dragged types are rebuilt on every change so that the previous
// delegate's extra types go away.
void KQTabBarView::setDelegate(const Id& delegate)
{
    m_delegate = delegate;
    unregisterDraggedTypes();
    auto types = NSMutableArray::arrayWithObjects({KQTabBarViewAttachedButtonPboardType});
    // The delegate is asked with the current tab view, which is nil if setTabView has not been
    // called yet. Its array is added only when it answers with a non-nil one.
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
// Each setter returns early on an unchanged value; otherwise it stores the value and lays out
// again without animation.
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
    // An orientation the style does not support is ignored without any notice.
    if (orientation == m_orientation || !supportsOrientation(orientation)) return;
    m_orientation = orientation;
    update(false);
    // The resize area exists only for a vertical bar, so the cursor rects must be rebuilt after
    // the orientation changes.
    invalidateResizeCursor();
}

void KQTabBarView::setOnlyShowCloseOnHover(bool flag)
{
    if (flag == m_onlyShowCloseOnHover) return;
    m_onlyShowCloseOnHover = flag;
    // Each button is measured again before the layout, because whether its close button shows
    // changes its size.
    for (auto& b : allButtons()) b->calcSize();
    update(false);
}

void KQTabBarView::setAllowsScrubbing(bool flag)
{
    // No equality check and no layout here. Stowed buttons are updated too, so a tab shown later
    // behaves like the others.
    m_allowsScrubbing = flag;
    for (auto& b : allButtons()) b->setSimulateClickOnMouseHovered(flag);
}

// --- Mirroring the tab view ---

NSUInteger KQTabBarView::numberOfTabViewItems() const
{
    // 0 without a tab view.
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
    // Answered from the table kept between calls, rather than from the tab view.
    return placeOfTabViewItem(item.get());
}

void KQTabBarView::moveTabViewItem(const Ref<NSTabViewItem>& item, NSUInteger index)
{
    if (!m_tabView || !item) return;
    // The extra reference keeps the item alive between its removal and its insertion.
    Ref<NSTabViewItem> keep = item;
    // The flag stays up across the remove, insert and select calls, so the tab view's delegate
    // callbacks these trigger can tell a move from a real change.
    m_isReorderingTabViewItems = true;
    m_tabView->removeTabViewItem(keep);
    // The index counts positions after the removal. For example, with A B C D, moving A to 2
    // removes it (B C D) and inserts it at 2, giving B C A D.
    m_tabView->insertTabViewItem(keep, NSInteger(index));
    // The moved item always ends up selected.
    m_tabView->selectTabViewItem(keep);
    m_isReorderingTabViewItems = false;
}

std::vector<Ref<NSTabViewItem>> KQTabBarView::visibleTabViewItems() const
{
    std::vector<Ref<NSTabViewItem>> out;
    // Items follow the on-screen order of the attached buttons, not the tab view's order; a button
    // without an item is skipped.
    for (auto& b : orderedAttachedButtons())
        if (auto item = b->tabViewItem()) out.push_back(item);
    return out;
}
