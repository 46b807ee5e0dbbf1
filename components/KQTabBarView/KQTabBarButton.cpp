/*
 * Implements a tab button that owns two subviews, a close button and a busy indicator, and keeps
 * every display property in its tab cell. Forwarded setters store the value in the cell and then
 * redraw through updateCell. calcSize has the cell place both subviews from the button's bounds.
 * Bindings use fixed slots: a binding name's position in KQTabBarItemBindingKeys picks its entry
 * in m_bindings and its case in takeBoundValue. bind starts key-value observing under a private
 * context and pulls the current value at once; each later change goes through takeBoundValue and
 * then asks the bar for a layout pass.
 */
#include "KQTabBarView/KQTabBarButton.h"

#include <iterator>

#include "Foundation/NSClass.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSValueTransformer.h"
#include "KQTabBarView/KQTabBarItem.h"
#include "KQTabBarView/KQTabBarView.h"

NS_CLASS_DEFINE(KQTabBarButton)

namespace {

// The index of a bindable name, or -1.
int bindingIndex(const Ref<NSString>& name)
{
    if (!name) return -1;
    // Linear search by string equality. The order of the key table must match the seven m_bindings
    // slots and the switch cases in takeBoundValue: icon, largeImage, objectCount,
    // objectCountColor, isProcessing, isEdited, hasCloseButton.
    for (size_t i = 0; i < std::size(KQTabBarItemBindingKeys); ++i)
        if (name->isEqualToString(NSString::stringWithUTF8String(KQTabBarItemBindingKeys[i]))) return int(i);
    return -1;
}

// Only the address is used, as the observing context, so that this class's notifications can be
// told apart from ones meant for the base class.
char kBindingContext;

}  // namespace

void KQTabBarButton::initialize()
{
    // Exposes every bindable key, so the same names bind, unbind and report through the overrides
    // below.
    for (const char* key : KQTabBarItemBindingKeys) exposeBinding<KQTabBarButton>(NSString::stringWithUTF8String(key));
}

void KQTabBarButton::describeClass(NSClassMembers<KQTabBarButton>& m)
{
    m.property("isProcessing", &KQTabBarButton::isProcessing, &KQTabBarButton::setIsProcessing);
    m.property("isEdited", &KQTabBarButton::isEdited, &KQTabBarButton::setIsEdited);
    m.property("objectCount", &KQTabBarButton::objectCount, &KQTabBarButton::setObjectCount);
    m.property("objectCountColor", &KQTabBarButton::objectCountColor, &KQTabBarButton::setObjectCountColor);
    m.property("icon", &KQTabBarButton::icon, &KQTabBarButton::setIcon);
    m.property("largeImage", &KQTabBarButton::largeImage, &KQTabBarButton::setLargeImage);
    m.property("hasCloseButton", &KQTabBarButton::hasCloseButton, &KQTabBarButton::setHasCloseButton);
    m.property("showObjectCount", &KQTabBarButton::showObjectCount, &KQTabBarButton::setShowObjectCount);
}

const NSClass& KQTabBarButton::cellClass() { return KQTabBarButtonCell::staticClass(); }

KQTabBarButton::~KQTabBarButton()
{
    // Only slots that still hold an object and a key path are observed, so only those are removed.
    for (auto& b : m_bindings)
        if (b.observed && b.keyPath) b.observed->removeObserver(Ref<NSObject>(this), b.keyPath, &kBindingContext);
}

Ref<NSView> KQTabBarButton::initWithFrame(const NSRect& frame)
{
    // The base initializer runs first so the cell exists before commonInit reaches it through
    // tabCell. The setTitle call in commonInit asks for a bar update, but a button not yet in a
    // view tree has no bar, so nothing is queued.
    KQRolloverButton::initWithFrame(frame);
    commonInit();
    return Ref<NSView>(this);
}

void KQTabBarButton::commonInit()
{
    // Tabs are chosen with the mouse; they never hold the keyboard.
    setBordered(false);
    setRefusesFirstResponder(true);
    setTitle(""_ns);
    // The close button starts with an empty frame; the cell's close-button update sets its frame
    // and visibility once the layout is known.
    auto close = static_ref_cast<KQRolloverButton>(NSObject::alloc<KQRolloverButton>()->initWithFrame(NSZeroRect));
    close->setTitle(""_ns);
    close->setImagePosition(NSImageOnly);
    close->setBordered(false);
    close->setRolloverButtonType(KQRolloverActionButton);
    close->setControlSize(1);
    close->setRefusesFirstResponder(true);
    setCloseButton(close);
    // A 16 by 16 indicator, hidden until the cell reports that the tab is processing.
    m_indicator = static_ref_cast<KQProgressIndicator>(
        NSObject::alloc<KQProgressIndicator>()->initWithFrame(NSMakeRect(0, 0, 16, 16)));
    m_indicator->setHidden(true);
    addSubview(m_indicator);
    // This must come last, because the cell finds the close button and indicator through this
    // button and positions them here.
    calcSize();
}

void KQTabBarButton::setCloseButton(const Ref<KQRolloverButton>& button)
{
    // Setting the same button again does nothing, so it is not removed and added back. A null
    // button only detaches the old one.
    if (button == m_closeButton) return;
    if (m_closeButton) m_closeButton->removeFromSuperview();
    m_closeButton = button;
    if (button) addSubview(button);
}

// --- Forwarded to the cell ---

#define KQ_FORWARD_GET(Type, name, fallback)                                                                           \
    Type KQTabBarButton::name() const                                                                                  \
    {                                                                                                                  \
        auto c = tabCell();                                                                                            \
        return c ? c->name() : fallback;                                                                               \
    }
#define KQ_FORWARD_SET(Arg, setter)                                                                                    \
    void KQTabBarButton::setter(Arg value)                                                                             \
    {                                                                                                                  \
        auto c = tabCell();                                                                                            \
        if (!c) return;                                                                                                \
        c->setter(value);                                                                                              \
        updateCell(c);                                                                                                 \
    }

// With no tab cell, getters return the given fallback and setters do nothing. Forwarded setters
// redraw, but they do not ask the bar for a new layout; only title changes and bound values do
// that.
KQ_FORWARD_GET(Id, style, nullptr)
KQ_FORWARD_SET(const Id&, setStyle)
KQ_FORWARD_GET(uint64_t, tabState, 0)
KQ_FORWARD_SET(uint64_t, setTabState)
KQ_FORWARD_GET(bool, hasCloseButton, false)
KQ_FORWARD_SET(bool, setHasCloseButton)
KQ_FORWARD_GET(bool, suppressCloseButton, false)
KQ_FORWARD_SET(bool, setSuppressCloseButton)
KQ_FORWARD_GET(Ref<NSImage>, icon, nullptr)
KQ_FORWARD_SET(const Ref<NSImage>&, setIcon)
KQ_FORWARD_GET(Ref<NSImage>, largeImage, nullptr)
KQ_FORWARD_SET(const Ref<NSImage>&, setLargeImage)
KQ_FORWARD_GET(bool, showObjectCount, false)
KQ_FORWARD_SET(bool, setShowObjectCount)
KQ_FORWARD_GET(int64_t, objectCount, 0)
KQ_FORWARD_SET(int64_t, setObjectCount)
KQ_FORWARD_GET(Ref<NSColor>, objectCountColor, nullptr)
KQ_FORWARD_SET(const Ref<NSColor>&, setObjectCountColor)
KQ_FORWARD_GET(bool, isEdited, false)
KQ_FORWARD_SET(bool, setIsEdited)
KQ_FORWARD_GET(bool, isProcessing, false)
KQ_FORWARD_SET(bool, setIsProcessing)
KQ_FORWARD_GET(bool, shouldDisplayCloseButton, false)
KQ_FORWARD_GET(Ref<NSAttributedString>, attributedStringValue, nullptr)

#undef KQ_FORWARD_GET
#undef KQ_FORWARD_SET

void KQTabBarButton::updateImages()
{
    auto c = tabCell();
    if (!c) return;
    c->updateImages();
    updateCell(c);
}

CGFloat KQTabBarButton::minimumWidth() const
{
    auto c = tabCell();
    // Both widths are 0 when the cell is not a tab cell.
    return c ? c->minimumWidthOfCell() : 0;
}
CGFloat KQTabBarButton::desiredWidth() const
{
    auto c = tabCell();
    return c ? c->desiredWidthOfCell() : 0;
}

// Without a close button the action reads as an empty selector, and setting one is ignored.
SEL KQTabBarButton::closeButtonAction() const { return m_closeButton ? m_closeButton->action() : SEL(); }
void KQTabBarButton::setCloseButtonAction(const SEL& action)
{
    if (m_closeButton) m_closeButton->setAction(action);
}

void KQTabBarButton::calcSize()
{
    // The cell ignores the rectangle and reads the control view's bounds itself, so this must run
    // after the bounds have changed.
    if (auto c = tabCell()) c->calcDrawInfo(bounds());
}

void KQTabBarButton::resizeSubviewsWithOldSize(NSSize oldSize)
{
    // Relays out the subviews after every resize, so the close button and indicator follow the new
    // bounds.
    KQRolloverButton::resizeSubviewsWithOldSize(oldSize);
    calcSize();
}

Id KQTabBarButton::menuForEvent(const Ref<NSEvent>& event)
{
    auto view = tabBarView();
    // The context menu comes from the enclosing bar; outside a bar the button has none.
    return view ? view->menuForTabBarButton(Ref<KQTabBarButton>(this), event) : nullptr;
}

Ref<KQTabBarView> KQTabBarButton::enclosingTabBarView() const
{
    // Walks every ancestor, so the nearest bar wins when bars are nested.
    for (auto v = superview(); v; v = v->superview())
        if (auto bar = dynamic_ref_cast<KQTabBarView>(v)) return bar;
    return nullptr;
}

void KQTabBarButton::requestUpdateOfTabBarView() const
{
    auto view = tabBarView();
    // Only bars that size their buttons to fit care about content changes; for any other bar
    // nothing is queued.
    if (!view || !view->sizeButtonsToFit()) return;
    // The pass runs later on the main queue, not inside the current call (which may be a key-value
    // notification), and the weak reference skips a bar that is gone by then. Each request queues
    // its own operation.
    Weak<KQTabBarView> weak(view);
    NSOperationQueue::mainQueue()->addOperationWithBlock([weak] {
        if (auto v = weak.get()) v->update();
    });
}

void KQTabBarButton::setTitle(const Ref<NSString>& title)
{
    KQRolloverButton::setTitle(title);
    requestUpdateOfTabBarView();
}

// Each tab draws the divider on its right; the first one also the divider on
// its left. Styles hide a divider next to a selected tab themselves, since
// they also show it again while that tab slides.
bool KQTabBarButton::shouldDisplayLeftDivider() const { return tabState() & KQTabNoPreviousButton; }

bool KQTabBarButton::shouldDisplayRightDivider() const { return true; }

// --- Bindings ---

void KQTabBarButton::bind(const Ref<NSString>& binding, const Id& observable, const Ref<NSString>& keyPath,
                          const Ref<NSDictionary>& options)
{
    const int i = bindingIndex(binding);
    // Names outside the seven keys are left to the base class.
    if (i < 0) return KQRolloverButton::bind(binding, observable, keyPath, options);
    // Rebinding first drops the old observation. A null object or key path leaves the slot empty,
    // so such a call just unbinds.
    unbind(binding);
    if (!observable || !keyPath) return;
    auto& b = m_bindings[i];
    b.observed = observable;
    // A copy is kept, so later changes to the caller's string cannot change which path is later
    // removed.
    b.keyPath = NSString::stringWithString(keyPath);
    b.options = options;
    // Only new values are requested, not an initial one, so the current value is read by hand
    // right after registering.
    observable->addObserver(Ref<NSObject>(this), b.keyPath, NSKeyValueObservingOptionNew, &kBindingContext);
    takeBoundValue(size_t(i), observable->valueForKeyPath(b.keyPath));
}

void KQTabBarButton::unbind(const Ref<NSString>& binding)
{
    const int i = bindingIndex(binding);
    if (i < 0) return KQRolloverButton::unbind(binding);
    auto& b = m_bindings[i];
    if (b.observed && b.keyPath) b.observed->removeObserver(Ref<NSObject>(this), b.keyPath, &kBindingContext);
    b = Binding{};
}

Ref<NSDictionary> KQTabBarButton::infoForBinding(const Ref<NSString>& binding) const
{
    const int i = bindingIndex(binding);
    if (i < 0) return KQRolloverButton::infoForBinding(binding);
    const auto& b = m_bindings[i];
    // An unbound slot reports nil. A bound one always reports options, using an empty dictionary
    // when none were given.
    if (!b.observed) return nullptr;
    return NSDictionary::dictionaryWithEntries({{NSObservedObjectKey, b.observed},
                                                {NSObservedKeyPathKey, b.keyPath},
                                                {NSOptionsKey, b.options ? b.options : NSDictionary::dictionary()}});
}

void KQTabBarButton::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                                 const Ref<NSDictionary>& change, void* context)
{
    if (context != &kBindingContext)
        return KQRolloverButton::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
    for (size_t i = 0; i < std::size(m_bindings); ++i) {
        const auto& b = m_bindings[i];
        // A slot matches only on the same object and an equal key path. Every slot is checked, so
        // one change can set several properties bound to the same path.
        if (b.observed.get() != object.get() || !b.keyPath || !b.keyPath->isEqualToString(keyPath)) continue;
        takeBoundValue(i, object->valueForKeyPath(keyPath));
    }
    // The layout pass is asked for even when no slot matched.
    requestUpdateOfTabBarView();
}

void KQTabBarButton::takeBoundValue(size_t index, const Id& raw)
{
    Id value = raw;
    // A transformer is applied only when the options name one that is registered; otherwise the
    // raw value is used.
    if (auto options = m_bindings[index].options)
        if (auto name = dynamic_ref_cast<NSString>(options->objectForKey(NSValueTransformerNameBindingOption)))
            if (auto transformer = NSValueTransformer::valueTransformerForName(name))
                value = transformer->transformedValue(value);
    // Slots that expect an image or colour get nil for a value of another type. Flag slots read
    // anything that is not a number as false.
    auto number = dynamic_ref_cast<NSNumber>(value);
    switch (index) {
    case 0: setIcon(dynamic_ref_cast<NSImage>(value)); break;
    case 1: setLargeImage(dynamic_ref_cast<NSImage>(value)); break;
    case 2: {
        // A counter shows while it is not zero.
        const int64_t count = number ? number->integerValue() : 0;
        setObjectCount(count);
        setShowObjectCount(count != 0);
        break;
    }
    case 3: setObjectCountColor(dynamic_ref_cast<NSColor>(value)); break;
    case 4: setIsProcessing(number && number->boolValue()); break;
    case 5: setIsEdited(number && number->boolValue()); break;
    case 6: setHasCloseButton(number && number->boolValue()); break;
    }
}
