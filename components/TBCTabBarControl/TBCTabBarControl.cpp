/*
 * Keeps a row or column of tab cells in step with an NSTabView, and lays them out through a style
 * object and a controller. Each tab view item gets one cell, bound by key-value binding to values
 * of the item's identifier. Every observation this sets up is recorded in m_observations under the
 * cell's address, so it can be undone when the cell is unbound or removed. Option setters and
 * notification handlers all funnel into update(), which does nothing until the cell count equals
 * the tab view's item count; it then asks the controller for frames and either applies them at
 * once or moves the cells toward them on a 1/30 s timer over a 0.5 s animation. Tracking
 * rectangles and tool tips are rebuilt from the final frames, and the window's resize corner can
 * shrink the width the cells may use.
 */
#include "TBCTabBarControl/TBCTabBarControl.h"

#include "Foundation/NSClass.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSWindow.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSValueTransformer.h"
#include "TBCTabBarControl/TBCMetalTabStyle.h"

NS_CLASS_DEFINE(TBCTabBarControl)

namespace {

// Whether key-value coding reaches the key on the object (a responds-to
// test on a property).
bool answersKey(const Id& object, const char* key)
{
    // A null object answers false; otherwise either a declared property or a method of the key's
    // name counts, so bindings are made only for keys the identifier can supply.
    return object && (object->realClass().propertyFor(key) || object->respondsToSelector(key));
}

Ref<NSString> nsString(const char* text) { return NSString::stringWithUTF8String(text); }

// The values a cell takes from its tab's identifier, with the transformer of
// each (empty for none).
struct CellBinding {
    const char* binding;
    const char* key;
    const char* transformer;
};
// Each row binds the cell value named first to the identifier key named second. NSIsNotNil turns
// an icon or large image into a yes/no flag, so "hasIcon" is true whenever the identifier's icon
// is non-nil.
constexpr CellBinding kCellBindings[] = {
    {"hasIcon", "icon", "NSIsNotNil"}, {"count", "objectCount", ""},
    {"countColor", "countColor", ""},  {"hasLargeImage", "largeImage", "NSIsNotNil"},
    {"isEdited", "isEdited", ""},
};

}  // namespace

// Actions are registered under the selector names that timers and notifications send, such as
// "_animateCells:" by the timer made in update and "frameDidChange:" by the observer added in
// commonInit. The properties make each option reachable by key-value coding, and the outlets go
// through the same setters as the properties.
void TBCTabBarControl::describeClass(NSClassMembers<TBCTabBarControl>& m)
{
    m.action("update", static_cast<void (TBCTabBarControl::*)()>(&TBCTabBarControl::update));
    m.action("tabClick:", &TBCTabBarControl::tabClick);
    m.action("closeTabClick:", &TBCTabBarControl::closeTabClick);
    m.action("overflowMenuAction:", &TBCTabBarControl::overflowMenuAction);
    m.action("frameDidChange:", &TBCTabBarControl::frameDidChange);
    m.action("windowStatusDidChange:", &TBCTabBarControl::windowStatusDidChange);
    m.action("windowDidUpdate:", &TBCTabBarControl::windowDidUpdate);
    m.action("windowDidMove:", &TBCTabBarControl::windowDidMove);
    m.action("_animateCells:", &TBCTabBarControl::_animateCells);
    m.action("animateShowHide:", &TBCTabBarControl::animateShowHide);
    m.property("styleName", &TBCTabBarControl::styleName, &TBCTabBarControl::setStyleNamed);
    m.property("orientation", &TBCTabBarControl::orientation, &TBCTabBarControl::setOrientation);
    m.property("tabView", &TBCTabBarControl::tabView, &TBCTabBarControl::setTabView);
    m.property("delegate", &TBCTabBarControl::delegate, &TBCTabBarControl::setDelegate);
    m.property("partnerView", &TBCTabBarControl::partnerView, &TBCTabBarControl::setPartnerView);
    m.property("canCloseOnlyTab", &TBCTabBarControl::canCloseOnlyTab, &TBCTabBarControl::setCanCloseOnlyTab);
    m.property("disableTabClose", &TBCTabBarControl::disableTabClose, &TBCTabBarControl::setDisableTabClose);
    m.property("hideForSingleTab", &TBCTabBarControl::hideForSingleTab, &TBCTabBarControl::setHideForSingleTab);
    m.property("showAddTabButton", &TBCTabBarControl::showAddTabButton, &TBCTabBarControl::setShowAddTabButton);
    m.property("cellMinWidth", &TBCTabBarControl::cellMinWidth, &TBCTabBarControl::setCellMinWidth);
    m.property("cellMaxWidth", &TBCTabBarControl::cellMaxWidth, &TBCTabBarControl::setCellMaxWidth);
    m.property("cellOptimumWidth", &TBCTabBarControl::cellOptimumWidth, &TBCTabBarControl::setCellOptimumWidth);
    m.property("sizeCellsToFit", &TBCTabBarControl::sizeCellsToFit, &TBCTabBarControl::setSizeCellsToFit);
    m.property("useOverflowMenu", &TBCTabBarControl::useOverflowMenu, &TBCTabBarControl::setUseOverflowMenu);
    m.property("allowsBackgroundTabClosing", &TBCTabBarControl::allowsBackgroundTabClosing,
               &TBCTabBarControl::setAllowsBackgroundTabClosing);
    m.property("allowsResizing", &TBCTabBarControl::allowsResizing, &TBCTabBarControl::setAllowsResizing);
    m.property("selectsTabsOnMouseDown", &TBCTabBarControl::selectsTabsOnMouseDown,
               &TBCTabBarControl::setSelectsTabsOnMouseDown);
    m.property("automaticallyAnimates", &TBCTabBarControl::automaticallyAnimates,
               &TBCTabBarControl::setAutomaticallyAnimates);
    m.property("alwaysShowActiveTab", &TBCTabBarControl::alwaysShowActiveTab,
               &TBCTabBarControl::setAlwaysShowActiveTab);
    m.property("allowsScrubbing", &TBCTabBarControl::allowsScrubbing, &TBCTabBarControl::setAllowsScrubbing);
    m.property("tearOffStyle", &TBCTabBarControl::tearOffStyle, &TBCTabBarControl::setTearOffStyle);
    m.outlet("tabView", &TBCTabBarControl::setTabView);
    m.outlet("partnerView", &TBCTabBarControl::setPartnerView);
}

// The tab bar view draws images of the same names, so each family keeps its
// artwork in a bundle of its own beside the program's resources.
Ref<NSBundle> TBCTabBarControl::bundle()
{
    // The function-local static is initialised once, on the first call. Registering the bundle's
    // name for the class must come before the lookup so that bundleForClass can find it.
    static const Ref<NSBundle> bundle = [] {
        NSBundle::registerClassBundle(TBCTabBarControl::staticClass().name(), "TBCTabBarControl.bundle");
        return NSBundle::bundleForClass(TBCTabBarControl::staticClass());
    }();
    return bundle;
}

TBCTabBarControl::~TBCTabBarControl()
{
    // The notification centre and key-value observing drop the
    // registrations of a dead observer themselves; timers retain their
    // target, so none can still be running here.
}

// Order matters here: the base view must have its frame before initAddedProperties sizes the
// buttons from it, and commonInit registers the drag types and the frame observer only once those
// parts exist.
Ref<NSView> TBCTabBarControl::initWithFrame(const NSRect& frame)
{
    NSControl::initWithFrame(frame);
    initAddedProperties();
    commonInit();
    return this;
}

void TBCTabBarControl::initAddedProperties()
{
    m_cells = NSMutableArray::array();
    // The style comes before the buttons because their frames are taken from its right margin.
    m_style = NSObject::make<TBCMetalTabStyle>();
    const NSRect f = frame();
    const CGFloat right = tabStyle()->rightMarginForTabBarControl();

    m_overflowPopUpButton = NSObject::alloc<TBCOverflowPopUpButton>();
    // The overflow pull-down sits in the right margin. With a 400-point frame and a 24-point
    // margin it spans x 377 to 400, one point narrower than the margin, and the min-X autoresizing
    // keeps it at the right edge as the bar widens.
    m_overflowPopUpButton->initWithFrame(NSMakeRect(f.size.width - right + 1, 0, right - 1, f.size.height), true);
    m_overflowPopUpButton->setAutoresizingMask(NSViewMinXMargin);
    m_overflowPopUpButton->setHidden(true);
    addSubview(m_overflowPopUpButton);

    m_addTabButton = NSObject::alloc<TBCRolloverButton>();
    // The add button starts at the same x as the pull-down, 3 points down and 16 by 16; update
    // later moves it to the controller's add button rectangle.
    m_addTabButton->initWithFrame(NSMakeRect(f.size.width - right + 1, 3, 16, 16));
    // Needs m_addTabButton to be assigned already, since the method returns early while the button
    // is null.
    renewAddTabButtonImages();
    m_addTabButton->setTitle(""_ns);
    m_addTabButton->setImagePosition(NSImageOnly);
    m_addTabButton->setButtonType(NSMomentaryChangeButton);
    m_addTabButton->setBordered(false);
    m_addTabButton->setBezelStyle(NSShadowlessSquareBezelStyle);
    addSubview(m_addTabButton);
    // Hidden at first, because m_showAddTabButton starts false.
    m_addTabButton->setHidden(!m_showAddTabButton);

    // The controller receives the bar itself; frames, tracking areas and the add button rectangle
    // are asked of it from here on.
    m_controller = NSObject::alloc<TBCTabBarController>()->initWithTabBarControl(this);
}

void TBCTabBarControl::commonInit()
{
    registerDragTypes();
    setPostsFrameChangedNotifications(true);
    // Only the bar's own frame changes reach frameDidChange:, since the bar is both the observer
    // and the object filtered on. Without setPostsFrameChangedNotifications the notification would
    // never be posted.
    NSNotificationCenter::defaultCenter()->addObserver(
        Id(this), "frameDidChange:", nsString(NSViewFrameDidChangeNotification), Id(this));
    // The bar is its own target, so actions sent to the control's target reach the actions
    // registered in describeClass.
    setTarget(Id(this));
}

void TBCTabBarControl::awakeFromNib()
{
    // Without a tab view there is nothing to mirror.
    if (!m_tabView) return;
    auto represented = representedTabViewItems();
    auto items = m_tabView->tabViewItems();
    for (NSUInteger i = 0; i < items->count(); ++i) {
        auto item = dynamic_ref_cast<NSTabViewItem>(items->objectAtIndex(i));
        // Items are compared by identity, so calling this again, as setTabView does, adds cells
        // only for items that have none yet.
        if (represented->indexOfObjectIdenticalTo(item) == NSNotFound) addTabViewItem(item);
    }
}

void TBCTabBarControl::setTabView(const Ref<NSTabView>& tabView)
{
    m_tabView = tabView;
    if (!tabView) return;
    // The bar becomes the tab view's delegate so that it hears about selections and changes in the
    // item count; it then builds any missing cells.
    tabView->setDelegate(Id(this));
    awakeFromNib();
}

void TBCTabBarControl::setDelegate(const Id& delegate)
{
    m_delegate = delegate;
    // The accepted drag types include the delegate's own, so they are re-registered whenever the
    // delegate changes.
    registerDragTypes();
}

TBCTabBarControlDelegate* TBCTabBarControl::tabBarDelegate() const
{
    // Null when the weak delegate is gone or the object does not implement the tab bar delegate
    // interface.
    return dynamic_cast<TBCTabBarControlDelegate*>(m_delegate.get().get());
}

void TBCTabBarControl::registerDragTypes()
{
    // Clearing first means a previous delegate's types do not stay registered.
    unregisterDraggedTypes();
    // The tab item type is always accepted; the delegate's types are appended only when it returns
    // a non-null array.
    auto types = NSMutableArray::arrayWithObjects({nsString(TBCTabBarControlItemPBType)});
    if (auto delegate = tabBarDelegate())
        if (auto more = delegate->allowedDraggedTypesForTabView(m_tabView.get()); more && *more)
            types->addObjectsFromArray(*more);
    registerForDraggedTypes(types);
}

// --- Style ---

void TBCTabBarControl::setStyle(const Id& style)
{
    // An object that is not a tab style is ignored, and the current style stays.
    if (!tabStyleOf(style)) return;
    m_style = style;
    // The add button's images come from the style, so they are renewed before the relayout.
    renewAddTabButtonImages();
    update();
}

void TBCTabBarControl::setStyleNamed(const Ref<NSString>& name)
{
    // The names of the styles, checked in order; Metal for every other name.
    // The image-based, gradient, slate and card looks draw as Metal for now.
    struct Named {
        const char* name;
        Id (*make)();
    };
    static const Named styles[] = {
        {"Aqua", [] { return Id(NSObject::make<TBCMetalTabStyle>()); }},
        {"Unified", [] { return Id(NSObject::make<TBCMetalTabStyle>()); }},
        {"Slate", [] { return Id(NSObject::make<TBCMetalTabStyle>()); }},
        {"Card", [] { return Id(NSObject::make<TBCMetalTabStyle>()); }},
    };
    // The first exact match wins; a nil name matches none and falls through to the default below.
    for (const auto& s : styles)
        if (name && name->isEqualToString(nsString(s.name))) {
            setStyle(s.make());
            return;
        }
    setStyle(NSObject::make<TBCMetalTabStyle>());
}

Ref<NSString> TBCTabBarControl::styleName() const
{
    auto style = tabStyle();
    // Nil when no style is set.
    return style ? style->name() : nullptr;
}

void TBCTabBarControl::renewAddTabButtonImages()
{
    auto style = tabStyle();
    if (!style || !m_addTabButton) return;
    // Each image is replaced only when the style supplies one; a null image leaves the button's
    // previous image in place.
    if (auto image = style->addTabButtonImage()) m_addTabButton->setUsualImage(image);
    if (auto image = style->addTabButtonPressedImage()) m_addTabButton->setAlternateImage(image);
    if (auto image = style->addTabButtonRolloverImage()) m_addTabButton->setRolloverImage(image);
}

// --- Options ---

void TBCTabBarControl::setOrientation(int32_t orientation)
{
    // The stored bar width is adjusted even when the orientation does not change: any width of 9
    // or less becomes 120.
    if (m_tabBarWidth <= 9) m_tabBarWidth = 120;
    if (orientation == m_orientation) return;
    m_orientation = orientation;
    // The style is told as well, since it answers the geometry questions for the new orientation.
    if (auto style = tabStyle()) style->setOrientation(orientation);
    _positionOverflowMenu();
    // Layout after an orientation change is never animated.
    update(false);
}

void TBCTabBarControl::setCanCloseOnlyTab(bool flag)
{
    m_canCloseOnlyTab = flag;
    // Relays out only when there is exactly one cell.
    if (m_cells->count() == 1) update();
}

void TBCTabBarControl::setDisableTabClose(bool flag)
{
    m_disableTabClose = flag;
    update();
}

void TBCTabBarControl::setHideForSingleTab(bool flag)
{
    m_hideForSingleTab = flag;
    update();
}

void TBCTabBarControl::setShowAddTabButton(bool flag)
{
    m_showAddTabButton = flag;
    const NSRect rect = m_controller->addButtonRect();
    // An empty rectangle from the controller leaves the button where it was before it is shown.
    if (!NSIsEmptyRect(rect)) m_addTabButton->setFrame(rect);
    m_addTabButton->setHidden(!flag);
    update();
}

void TBCTabBarControl::setCellMinWidth(NSInteger width)
{
    m_cellMinWidth = width;
    update();
}

void TBCTabBarControl::setCellMaxWidth(NSInteger width)
{
    m_cellMaxWidth = width;
    update();
}

void TBCTabBarControl::setCellOptimumWidth(NSInteger width)
{
    m_cellOptimumWidth = width;
    update();
}

void TBCTabBarControl::setSizeCellsToFit(bool flag)
{
    m_sizeCellsToFit = flag;
    update();
}

void TBCTabBarControl::setUseOverflowMenu(bool flag)
{
    m_useOverflowMenu = flag;
    update();
}

// --- Geometry ---

CGFloat TBCTabBarControl::availableCellWidth() const
{
    // Without a style the whole frame width is available. Otherwise, a 500-point frame with
    // margins of 10 and 30 and a compensation of 8 leaves 452.
    auto style = tabStyle();
    if (!style) return frame().size.width;
    return frame().size.width - style->leftMarginForTabBarControl() - style->rightMarginForTabBarControl() -
           CGFloat(m_resizeAreaCompensation);
}

NSRect TBCTabBarControl::genericCellRect() const
{
    auto style = tabStyle();
    // With no style, the zero rectangle makes cellForPoint find nothing in a horizontal bar.
    if (!style) return NSZeroRect;
    return NSMakeRect(style->leftMarginForTabBarControl(), 0, availableCellWidth(), style->tabCellHeight());
}

void TBCTabBarControl::drawRect(const NSRect& rect)
{
    // Drawing is entirely the style's job; without a style nothing is drawn.
    if (auto style = tabStyle()) style->drawTabBarInRect(this, rect);
}

// --- Cells ---

void TBCTabBarControl::addTabViewItem(const Ref<NSTabViewItem>& item)
{
    auto cell = NSObject::alloc<TBCTabBarCell>()->initWithControlView(this);
    cell->setRepresentedObject(item);
    const NSRect generic = genericCellRect();
    // A new cell starts 30 points wide at the left margin, or just past the last cell, so an
    // animated layout grows it from there. After a last cell at x 10 that is 120 wide, the new
    // cell starts at x 130. In a vertical bar it starts below the last cell, with that cell's
    // width and zero height.
    NSRect start = NSMakeRect(generic.origin.x, generic.origin.y, 30, generic.size.height);
    if (auto last = dynamic_ref_cast<TBCTabBarCell>(m_cells->lastObject())) {
        const NSRect f = last->frame();
        if (m_orientation == TBCHorizontalOrientation)
            start = NSMakeRect(f.origin.x + f.size.width, generic.origin.y, 30, generic.size.height);
        else start = NSMakeRect(generic.origin.x, f.origin.y + f.size.height, f.size.width, 0);
    }
    cell->setFrame(start);
    bindPropertiesForCell(cell, item);
    m_cells->addObject(cell);
    // Layout waits until every tab view item has a cell, so when awakeFromNib adds items one by
    // one there is a single layout, at the last one.
    if (m_tabView && NSInteger(m_cells->count()) == m_tabView->numberOfTabViewItems()) update();
}

void TBCTabBarControl::bindPropertiesForCell(const Ref<TBCTabBarCell>& cell, const Ref<NSTabViewItem>& item)
{
    // Rebinding, as after an identifier change, starts from a clean cell, so no binding or
    // observation is doubled.
    unbindPropertiesForCell(cell);
    auto indicator = cell->indicator();
    // The indicator stays hidden unless the identifier offers "isProcessing". When it does, the
    // indicator animates while that value is true, and the negating transformer hides it while the
    // value is false.
    if (indicator) indicator->setHidden(true);
    auto object = item ? item->identifier() : nullptr;
    if (indicator && answersKey(object, "isProcessing")) {
        indicator->bind("animate"_ns, object, "isProcessing"_ns, nullptr);
        indicator->bind("hidden"_ns, object, "isProcessing"_ns,
                        NSDictionary::dictionaryWithObjectsAndKeys(
                            {NSNegateBooleanTransformerName, NSValueTransformerNameBindingOption}));
    }
    // Defaults are set first, so values an old identifier supplied do not linger when the new one
    // lacks the key.
    cell->setHasIcon(false);
    cell->setCount(0);
    cell->setCountColor(nullptr);
    cell->setHasLargeImage(false);
    cell->setIsEdited(false);
    for (const auto& b : kCellBindings) {
        if (!answersKey(object, b.key)) continue;
        // Rows with no transformer name bind without options.
        auto options = *b.transformer ? NSDictionary::dictionaryWithObjectsAndKeys(
                                            {nsString(b.transformer), NSValueTransformerNameBindingOption})
                                      : nullptr;
        cell->bind(nsString(b.binding), object, nsString(b.key), options);
        // The cell also observes the key on the identifier. The record lets
        // unbindPropertiesForCell remove that observer later, and byBar false marks the cell as
        // the observer.
        object->addObserver(cell, nsString(b.key), 0, nullptr);
        m_observations[cell.get()].push_back({cell, object, nsString(b.key), false});
    }
    if (item) {
        // The title follows the item's label. The bar itself observes the item's identifier, so
        // that a change can rebind the cell.
        cell->bind("title"_ns, item, "label"_ns, nullptr);
        item->addObserver(Id(this), "identifier"_ns, 0, nullptr);
        m_observations[cell.get()].push_back({cell, item, "identifier"_ns, true});
    }
}

void TBCTabBarControl::unbindPropertiesForCell(const Ref<TBCTabBarCell>& cell)
{
    // A null cell has nothing to undo.
    if (!cell) return;
    if (auto indicator = cell->indicator()) {
        indicator->unbind("animate"_ns);
        indicator->unbind("hidden"_ns);
    }
    // Every binding name is unbound whether or not it was bound, to match bindPropertiesForCell,
    // which binds only some of them.
    for (const auto& b : kCellBindings) cell->unbind(nsString(b.binding));
    cell->unbind("title"_ns);
    // Entries under the cell's address are its own or a dead cell's that had
    // the same address.
    if (auto found = m_observations.find(cell.get()); found != m_observations.end()) {
        forgetObservations(found->second);
        m_observations.erase(found);
    }
    // Entries of cells that died elsewhere go too, once they outnumber the
    // bar's cells: their own registrations ended with them, the bar's are
    // removed here.
    if (m_observations.size() <= m_cells->count() + 1) return;
    for (auto it = m_observations.begin(); it != m_observations.end();) {
        // A record list whose first cell reference has gone null belongs to a dead cell; empty
        // lists and the lists of live cells are kept.
        if (it->second.empty() || it->second.front().cell.get()) {
            ++it;
            continue;
        }
        forgetObservations(it->second);
        it = m_observations.erase(it);
    }
}

void TBCTabBarControl::forgetObservations(std::vector<Observation>& observations)
{
    // Records made by the bar are removed with the bar as the observer; a cell's records are
    // removed only while the cell is still alive.
    for (const auto& o : observations) {
        const Id owner = o.cell.get();
        if (o.byBar) o.object->removeObserver(Id(this), o.key);
        else if (owner) o.object->removeObserver(owner, o.key);
    }
    // Cleared so that a list that is kept and used again never removes the same observers twice.
    observations.clear();
}

void TBCTabBarControl::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                                   const Ref<NSDictionary>&, void*)
{
    // Only the identifier observation that the bar registers is handled here; by the rules of
    // key-value observing, the cells' own observations are delivered to the cells.
    if (!keyPath->isEqualToString("identifier"_ns)) return;
    auto item = dynamic_ref_cast<NSTabViewItem>(object);
    if (!item) return;
    // A new identifier brings new values to bind.
    for (NSUInteger i = 0; i < m_cells->count(); ++i) {
        auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
        // Matching is by identity, and every cell representing this item is rebound, not only the
        // first.
        if (cell && cell->representedObject().get() == item.get()) bindPropertiesForCell(cell, item);
    }
    // The new identifier can change the cells' icons, counts and flags, so the bar relays out.
    update();
}

void TBCTabBarControl::removeTabForCell(const Ref<TBCTabBarCell>& cell)
{
    if (!cell) return;
    // A local reference keeps the cell alive until the method returns, whatever happens to the
    // reference passed in.
    Ref<TBCTabBarCell> keep = cell;
    unbindPropertiesForCell(cell);
    // The indicator is removed only when the bar is its superview.
    if (auto indicator = cell->indicator(); indicator && indicator->superview().get() == this)
        indicator->removeFromSuperview();
    NSNotificationCenter::defaultCenter()->removeObserver(cell);
    // A tag of 0 means there is no tracking rectangle; both tags are zeroed afterwards so neither
    // is removed twice.
    if (cell->closeButtonTrackingTag()) removeTrackingRect(cell->closeButtonTrackingTag());
    if (cell->cellTrackingTag()) removeTrackingRect(cell->cellTrackingTag());
    cell->setCloseButtonTrackingTag(0);
    cell->setCellTrackingTag(0);
    m_cells->removeObjectIdenticalTo(cell);
    // This update lays out only once the tab view's item count matches the cells again.
    update();
}

Ref<NSArray> TBCTabBarControl::representedTabViewItems() const
{
    auto items = NSMutableArray::array();
    for (NSUInteger i = 0; i < m_cells->count(); ++i) {
        auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
        // Cells without a represented object are left out, so the result can be shorter than the
        // cell array.
        if (cell && cell->representedObject()) items->addObject(cell->representedObject());
    }
    return items;
}

Ref<TBCTabBarCell> TBCTabBarControl::cellForPoint(NSPoint point, NSRect* cellFrame) const
{
    // A vertical bar skips this test; in both orientations the first cell in array order that
    // contains the point wins.
    if (m_orientation == TBCHorizontalOrientation && !NSPointInRect(point, genericCellRect())) return nullptr;
    for (NSUInteger i = 0; i < m_cells->count(); ++i) {
        auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
        if (!cell || !NSPointInRect(point, cell->frame())) continue;
        if (cellFrame) *cellFrame = cell->frame();
        return cell;
    }
    return nullptr;
}

Ref<TBCTabBarCell> TBCTabBarControl::lastVisibleTab() const
{
    for (NSUInteger i = 0; i < m_cells->count(); ++i) {
        auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
        // The scan returns the cell before the first overflowed one; if the very first cell is
        // overflowed, the result is null.
        if (cell && cell->isInOverflowMenu())
            return i > 0 ? dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i - 1)) : nullptr;
    }
    // When no cell is overflowed, the result is the last cell, or null when there are no cells.
    return dynamic_ref_cast<TBCTabBarCell>(m_cells->lastObject());
}

NSInteger TBCTabBarControl::numberOfVisibleTabs() const
{
    NSInteger count = 0;
    for (NSUInteger i = 0; i < m_cells->count(); ++i) {
        auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
        if (!cell) continue;
        // Counting stops at the first overflowed cell and skips placeholders: the cells A,
        // placeholder, B, overflowed C, D give 2.
        if (cell->isInOverflowMenu()) break;
        if (!cell->isPlaceholder()) ++count;
    }
    return count;
}

// --- Layout ---

void TBCTabBarControl::update() { update(m_automaticallyAnimates); }

void TBCTabBarControl::update(bool animate)
{
    // Differing counts mean the cells are mid-change, as while awakeFromNib adds them or after a
    // cell is removed before its item leaves the tab view; nothing is laid out then.
    if (!m_tabView || NSInteger(m_cells->count()) != m_tabView->numberOfTabViewItems()) return;
    // With hideForSingleTab set, zero or one cell hides the bar and skips the layout.
    if (m_hideForSingleTab && m_cells->count() < 2) {
        hideTabBar(true, true);
        return;
    }
    hideTabBar(false, true);
    // Tool tips are added again for each shown cell in _setupTrackingRectsForCell, so clearing
    // them here keeps them from piling up.
    removeAllToolTips();
    m_controller->layoutCells();
    // A null menu means nothing overflows, and the pull-down is then hidden.
    auto menu = m_controller->overflowMenuToShow();
    if (menu) m_overflowPopUpButton->setMenu(menu);
    m_overflowPopUpButton->setHidden(!menu);
    // Any animation still running is stopped, so its timer cannot keep moving cells toward old
    // targets.
    stopAnimationTimer();

    if (!animate) {
        // Frames first, then the tracking rectangles, which read them. The
        // layout placed the cells in the overflow menu itself.
        const auto& cells = m_cells->objects();
        const auto& frames = m_controller->cellFrames();
        std::vector<TBCTabBarCell*> shown;
        // Cells past the shown count sit in the overflow menu; they keep their old frames and get
        // no tracking rectangles.
        const size_t count = std::min({cells.size(), frames.size(), m_controller->numberOfShownCells()});
        for (size_t i = 0; i < count; ++i) {
            auto* cell = static_cast<TBCTabBarCell*>(cells[i].get());
            // A shown cell places its indicator too.
            cell->setFrame(frames[i]);
            shown.push_back(cell);
        }
        // This is done in a second pass, after every frame is set.
        for (auto* cell : shown) _setupTrackingRectsForCell(Ref<TBCTabBarCell>(cell));
        m_addTabButton->setFrame(m_controller->addButtonRect());
        setNeedsDisplay(true);
        return;
    }

    // Targets are taken for every cell, overflowed ones included, and _animateCells and
    // finishCellAnimation read them by index.
    m_animationTargets.clear();
    for (NSUInteger i = 0; i < m_cells->count(); ++i)
        m_animationTargets.push_back(m_controller->cellFrameAtIndex(NSInteger(i)));
    m_addButtonTarget = m_controller->addButtonRect();
    // The non-blocking 0.5-second ease-in-out animation only supplies the progress; the timer does
    // the moving.
    m_animation = NSObject::alloc<NSAnimation>()->initWithDuration(0.5, NSAnimationEaseInOut);
    m_animation->setAnimationBlockingMode(NSAnimationNonblocking);
    m_animation->startAnimation();
    // A repeating timer at 30 ticks a second. Adding it to the event-tracking mode as well keeps
    // the cells moving while the mouse is being tracked.
    m_animationTimer = NSTimer::timerWithTimeInterval(1.0 / 30.0, Id(this), "_animateCells:", nullptr, true);
    auto loop = NSRunLoop::currentRunLoop();
    loop->addTimer(m_animationTimer, NSDefaultRunLoopMode);
    loop->addTimer(m_animationTimer, NSEventTrackingRunLoopMode);
    // The first step runs at once rather than a tick later.
    _animateCells(m_animationTimer);
}

void TBCTabBarControl::stopAnimationTimer()
{
    // Invalidating takes the timer off both run loop modes, and nulling it makes isAnimating
    // false.
    if (m_animationTimer) m_animationTimer->invalidate();
    m_animationTimer = nullptr;
    if (m_animation) m_animation->stopAnimation();
    m_animation = nullptr;
}

void TBCTabBarControl::_animateCells(const Ref<NSTimer>&)
{
    // A tick that arrives after the animation was stopped does nothing.
    if (!m_animation) return;
    // With no window the mouse is put at (-1, -1), outside cells at non-negative coordinates, so
    // nothing is highlighted.
    const NSPoint mouse =
        window() ? convertPointFromView(window()->mouseLocationOutsideOfEventStream(), nullptr) : NSMakePoint(-1, -1);
    const double progress = m_animation->currentProgress();
    // Once the progress reaches 1 or the animation stops, the cells snap to their targets instead.
    if (m_animation->isAnimating() && progress < 1.0) {
        for (NSUInteger i = 0; i < m_cells->count() && i < m_animationTargets.size(); ++i) {
            auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
            if (!cell) continue;
            NSRect f = cell->frame();
            const NSRect& t = m_animationTargets[i];
            if (m_orientation == TBCHorizontalOrientation) {
                // Each tick moves a cell by the current progress times its remaining distance,
                // starting from where the last tick left it. Moving from x 0 toward 100, a
                // progress of 0.2 gives 20, and a next tick at 0.4 gives 20 + 80 × 0.4 = 52.
                f.origin.x += (t.origin.x - f.origin.x) * progress;
                f.size.width += (t.size.width - f.size.width) * progress;
            } else {
                f.origin.y += (t.origin.y - f.origin.y) * progress;
                f.size.height += (t.size.height - f.size.height) * progress;
            }
            cell->setFrame(f);
            // Highlight and close-button hover are worked out from the moving frame, since
            // tracking rectangles are set up only when the animation ends.
            cell->setHighlighted(NSMouseInRect(mouse, f, true));
            cell->setCloseButtonOver(NSMouseInRect(mouse, cell->closeButtonRectForFrame(f), true));
        }
        // The add button moves horizontally only.
        NSRect b = m_addTabButton->frame();
        b.origin.x += (m_addButtonTarget.origin.x - b.origin.x) * progress;
        m_addTabButton->setFrame(b);
        setNeedsDisplay(true);
        return;
    }
    finishCellAnimation();
}

void TBCTabBarControl::finishCellAnimation()
{
    // The loop is bounded by both sizes, so cells added after the targets were taken keep their
    // frames.
    for (NSUInteger i = 0; i < m_cells->count() && i < m_animationTargets.size(); ++i)
        if (auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i)))
            cell->setFrame(m_animationTargets[i]);
    NSRect b = m_addTabButton->frame();
    b.origin.x = m_addButtonTarget.origin.x;
    m_addTabButton->setFrame(b);
    // The timer is stopped before the tracking pass, so isAnimating reads false during that pass.
    stopAnimationTimer();
    // Overflowed cells get no tracking rectangles.
    for (NSUInteger i = 0; i < m_cells->count(); ++i)
        if (auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i)); cell && !cell->isInOverflowMenu())
            _setupTrackingRectsForCell(cell);
    setNeedsDisplay(true);
}

void TBCTabBarControl::_setupTrackingRectsForCell(const Ref<TBCTabBarCell>& cell)
{
    const NSInteger index = NSInteger(m_cells->indexOfObjectIdenticalTo(cell));
    const NSPoint mouse =
        window() ? convertPointFromView(window()->mouseLocationOutsideOfEventStream(), nullptr) : NSMakePoint(-1, -1);

    // The controller, not the cell's frame, gives the tracking areas, looked up by the cell's
    // index in m_cells.
    const NSRect cellRect = m_controller->cellTrackingRectAtIndex(index);
    // The old tag is removed before the new one is added, so a cell never holds two cell tracking
    // rectangles.
    if (cell->cellTrackingTag()) removeTrackingRect(cell->cellTrackingTag());
    const bool inside = NSMouseInRect(mouse, cellRect, isFlipped());
    // The inside flag doubles as the assume-inside argument, so for a rectangle the mouse starts
    // in, the first event the cell gets is an exit.
    cell->setCellTrackingTag(addTrackingRect(cellRect, cell, nullptr, inside));
    cell->setHighlighted(inside);

    // Close-button rectangles are set up only for cells that show a close button that is not
    // suppressed.
    if (cell->hasCloseButton() && !cell->isCloseButtonSuppressed()) {
        const NSRect closeRect = m_controller->closeButtonTrackingRectAtIndex(index);
        if (cell->closeButtonTrackingTag()) removeTrackingRect(cell->closeButtonTrackingTag());
        const bool over = NSMouseInRect(mouse, closeRect, isFlipped());
        cell->setCloseButtonTrackingTag(addTrackingRect(closeRect, cell, nullptr, over));
        cell->setCloseButtonOver(over);
    }
    // The bar owns every tool tip and supplies its text in viewStringForToolTipPointUserData.
    addToolTipRect(cell->frame(), Id(this), nullptr);
}

void TBCTabBarControl::_positionOverflowMenu()
{
    auto style = tabStyle();
    if (!style) return;
    const NSRect f = frame();
    const CGFloat right = style->rightMarginForTabBarControl();
    const CGFloat height = style->tabCellHeight();
    // The bar is flipped, so in a vertical bar y = height − cell height puts the pull-down at the
    // bottom, as wide as the right margin.
    if (m_orientation == TBCVerticalOrientation) {
        m_overflowPopUpButton->setFrame(NSMakeRect(0, f.size.height - height, right, height));
        m_overflowPopUpButton->setAutoresizingMask(NSViewMinXMargin | NSViewMinYMargin);
    } else {
        // In a horizontal bar the pull-down sits at the right end, moved left by the compensation:
        // a 500-point frame, a 20-point margin and a compensation of 8 give x 473.
        m_overflowPopUpButton->setFrame(
            NSMakeRect(f.size.width - right + 1 - CGFloat(m_resizeAreaCompensation), 0, right, height));
        m_overflowPopUpButton->setAutoresizingMask(NSViewMinXMargin);
    }
}

void TBCTabBarControl::_checkWindowFrame()
{
    // Reset first, so a bar that no longer meets the resize corner gets its full width back.
    m_resizeAreaCompensation = 0;
    auto w = window();
    if (w && (w->styleMask() & NSResizableWindowMask) && w->contentView()) {
        // The window's resize corner: the 22 x 22 square at the right end of
        // the content view's bottom row.
        auto content = w->contentView();
        const NSRect bounds = content->bounds();
        NSRect corner = NSMakeRect(NSMaxX(bounds) - 22, content->isFlipped() ? NSMaxY(bounds) - 22 : 0, 22, 22);
        const NSRect mine = convertRectToView(this->bounds(), content);
        // Converting the bar's bounds into the content view's coordinates makes the test
        // independent of where the bar sits among the views. The amount is 20 when the tested
        // style-mask bit is set, and 8 otherwise.
        if (NSIntersectsRect(mine, corner)) m_resizeAreaCompensation = (w->styleMask() & 256) ? 20 : 8;
    }
    // The pull-down's position depends on the compensation just computed.
    _positionOverflowMenu();
}

void TBCTabBarControl::placeView(const NSRect& frame)
{
    // Lays out at once, without animation, for the new frame.
    setFrame(frame);
    update(false);
}

void TBCTabBarControl::frameDidChange(const Ref<NSNotification>&)
{
    // The compensation is recomputed before the layout, because availableCellWidth subtracts it.
    _checkWindowFrame();
    update(false);
}

void TBCTabBarControl::viewDidMoveToWindow()
{
    NSControl::viewDidMoveToWindow();
    // A new window brings its own resize corner and style mask.
    _checkWindowFrame();
    update(false);
}

// Indicators stop during a live resize and restart when it ends.
void TBCTabBarControl::viewWillStartLiveResize() { stopIndicators(); }

void TBCTabBarControl::viewDidEndLiveResize()
{
    _checkWindowFrame();
    restartIndicators();
    update(false);
}

void TBCTabBarControl::stopIndicators()
{
    for (NSUInteger i = 0; i < m_cells->count(); ++i)
        if (auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i)); cell && cell->indicator())
            cell->indicator()->stopAnimation(nullptr);
}

void TBCTabBarControl::restartIndicators()
{
    // Only indicators that are not hidden restart, so those of idle tabs stay still.
    for (NSUInteger i = 0; i < m_cells->count(); ++i)
        if (auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
            cell && cell->indicator() && !cell->indicator()->isHidden())
            cell->indicator()->startAnimation(nullptr);
}
