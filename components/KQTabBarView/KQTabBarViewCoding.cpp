// The bar's keyed archive.
#include "AppKit/ViewCoding.h"
#include "KQTabBarView/KQTabBarView.h"

namespace {

// Encoding and decoding both build their keys through this helper, so the names passed here must
// match exactly between encodeWithCoder and initWithCoder.
Ref<NSString> key(const char* name) { return NSString::stringWithUTF8String(name); }

}  // namespace

void KQTabBarView::encodeWithCoder(NSCoder* coder) const
{
    if (!coder) return;
    // The view's own state is written before the keyed check, so a non-keyed coder receives only
    // that and none of the bar's settings.
    ViewCoding::encodeView(*this, coder);
    if (!coder->allowsKeyedCoding()) return;
    // Orientation is stored as a plain integer; on decode any value other than the vertical one
    // becomes horizontal.
    coder->encodeInteger(NSInteger(m_orientation), key("KQorientation"));
    coder->encodeBool(m_onlyShowCloseOnHover, key("KQonlyShowCloseOnHover"));
    coder->encodeBool(m_canCloseOnlyTab, key("KQcanCloseOnlyTab"));
    coder->encodeBool(m_disableTabClose, key("KQdisableTabClose"));
    coder->encodeBool(m_hideForSingleTab, key("KQhideForSingleTab"));
    coder->encodeBool(m_showAddTabButton, key("KQshowAddTabButton"));
    coder->encodeInteger(m_buttonMinWidth, key("KQbuttonMinWidth"));
    coder->encodeInteger(m_buttonMaxWidth, key("KQbuttonMaxWidth"));
    coder->encodeInteger(m_buttonOptimumWidth, key("KQbuttonOptimumWidth"));
    coder->encodeBool(m_sizeButtonsToFit, key("KQsizeButtonsToFit"));
    coder->encodeBool(m_useOverflowMenu, key("KQuseOverflowMenu"));
    coder->encodeBool(m_allowsBackgroundTabClosing, key("KQallowsBackgroundTabClosing"));
    coder->encodeBool(m_allowsResizing, key("KQallowsResizing"));
    coder->encodeBool(m_selectsTabsOnMouseDown, key("KQselectsTabsOnMouseDown"));
    coder->encodeBool(m_automaticallyAnimates, key("KQautomaticallyAnimates"));
    coder->encodeBool(m_alwaysShowActiveTab, key("KQalwaysShowActiveTab"));
    coder->encodeBool(m_allowsScrubbing, key("KQallowsScrubbing"));
    coder->encodeInteger(NSInteger(m_tearOffStyle), key("KQtearOffStyle"));
    coder->encodeBool(m_isHidden, key("KQisHidden"));
    // The style is archived only when it conforms to NSCoding; otherwise the key is absent and
    // decoding keeps whatever style the bar already has.
    if (dynamic_cast<NSCoding*>(m_style.get())) coder->encodeObject(m_style, key("KQstyle"));
    // Conditional encoding writes the tab view, delegate and partner only if something else in the
    // same archive encodes them unconditionally; otherwise they decode as nil.
    coder->encodeConditionalObject(m_tabView, key("KQtabView"));
    coder->encodeConditionalObject(m_delegate.get(), key("KQdelegate"));
    coder->encodeConditionalObject(m_partnerView.get(), key("KQpartnerView"));
}

// Missing keys keep the defaults a new bar has.
Id KQTabBarView::initWithCoder(NSCoder* coder)
{
    // The view state is restored first, so the bar's settings below are applied on top of it.
    ViewCoding::decodeView(*this, coder);
    // With a non-keyed coder, every bar field keeps the value a new bar has.
    if (!coder || !coder->allowsKeyedCoding()) return Ref<NSObject>(this);
    // The field is assigned only when its key is present, so a missing key leaves the existing
    // value untouched.
    auto flag = [coder](const char* name, bool& field) {
        if (coder->containsValueForKey(key(name))) field = coder->decodeBoolForKey(key(name));
    };
    // The decoded NSInteger is converted to the field's own type, so the same helper serves both
    // the width integers and the tear-off style.
    auto integer = [coder](const char* name, auto& field) {
        if (coder->containsValueForKey(key(name)))
            field = std::remove_reference_t<decltype(field)>(coder->decodeIntegerForKey(key(name)));
    };
    // Orientation is decoded through a temporary so that an unknown stored value, for example 7,
    // becomes horizontal instead of being kept as is.
    NSUInteger orientation = m_orientation;
    integer("KQorientation", orientation);
    m_orientation =
        orientation == KQTabBarVerticalOrientation ? KQTabBarVerticalOrientation : KQTabBarHorizontalOrientation;
    flag("KQonlyShowCloseOnHover", m_onlyShowCloseOnHover);
    flag("KQcanCloseOnlyTab", m_canCloseOnlyTab);
    flag("KQdisableTabClose", m_disableTabClose);
    flag("KQhideForSingleTab", m_hideForSingleTab);
    flag("KQshowAddTabButton", m_showAddTabButton);
    integer("KQbuttonMinWidth", m_buttonMinWidth);
    integer("KQbuttonMaxWidth", m_buttonMaxWidth);
    integer("KQbuttonOptimumWidth", m_buttonOptimumWidth);
    flag("KQsizeButtonsToFit", m_sizeButtonsToFit);
    flag("KQuseOverflowMenu", m_useOverflowMenu);
    flag("KQallowsBackgroundTabClosing", m_allowsBackgroundTabClosing);
    flag("KQallowsResizing", m_allowsResizing);
    flag("KQselectsTabsOnMouseDown", m_selectsTabsOnMouseDown);
    flag("KQautomaticallyAnimates", m_automaticallyAnimates);
    flag("KQalwaysShowActiveTab", m_alwaysShowActiveTab);
    flag("KQallowsScrubbing", m_allowsScrubbing);
    integer("KQtearOffStyle", m_tearOffStyle);
    flag("KQisHidden", m_isHidden);
    // The style is replaced only if the decoded object is a tab style; nil or an object of another
    // kind leaves the current style in place.
    if (auto style = coder->decodeObjectForKey(key("KQstyle")); KQTabStyleOf(style)) setStyle(style);
    // The partner is assigned directly rather than through setPartnerView, so cursor rects are not
    // invalidated here; a missing or non-view object sets it to null.
    m_partnerView = dynamic_ref_cast<NSView>(coder->decodeObjectForKey(key("KQpartnerView")));
    if (auto delegate = coder->decodeObjectForKey(key("KQdelegate"))) setDelegate(delegate);
    // With a tab view, setTabView handles the rebuild; without one, update(false) lays the bar out
    // immediately.
    if (auto tabView = dynamic_ref_cast<NSTabView>(coder->decodeObjectForKey(key("KQtabView")))) setTabView(tabView);
    else update(false);
    // The tab view may still be being decoded (it names the bar as its
    // delegate): one more pass once the archive is read.
    setNeedsUpdate(true);
    return Ref<NSObject>(this);
}
