// The bar's keyed archive. Timers and animations are not archived; the
// delegate is kept only when something else archives it too.
#include "Foundation/NSCoder.h"
#include "TBCTabBarControl/TBCTabBarControl.h"

// Saves and restores the tab bar through a keyed archive. encodeWithCoder first writes NSControl's
// state and then, for keyed coders only, writes each setting under its own "TBC" key.
// initWithCoder runs NSControl's decoding, initAddedProperties and commonInit before reading any
// key, so every field starts with its default and decoded values are laid over it. After decoding
// it rebuilds what the archive cannot hold: the style's orientation, the add button's images and
// visibility, the drag types, each cell's link back to the bar and its bindings, and the bar's
// role as the tab view's delegate.
void TBCTabBarControl::encodeWithCoder(NSCoder* coder) const
{
    NSControl::encodeWithCoder(coder);
    // A non-keyed coder gets only NSControl's state, and initWithCoder matches this by returning
    // right after commonInit.
    if (!coder->allowsKeyedCoding()) return;
    coder->encodeObject(m_cells, "TBCcells"_ns);
    coder->encodeObject(m_tabView, "TBCtabView"_ns);
    coder->encodeObject(m_overflowPopUpButton, "TBCoverflowPopUpButton"_ns);
    coder->encodeObject(m_addTabButton, "TBCaddTabButton"_ns);
    coder->encodeObject(m_style, "TBCstyle"_ns);
    // Orientation is written as an int and read back with decodeIntForKey, so both sides must keep
    // the same width.
    coder->encodeInt(m_orientation, "TBCorientation"_ns);
    coder->encodeBool(m_canCloseOnlyTab, "TBCcanCloseOnlyTab"_ns);
    coder->encodeBool(m_disableTabClose, "TBCdisableTabClose"_ns);
    coder->encodeBool(m_hideForSingleTab, "TBChideForSingleTab"_ns);
    coder->encodeBool(m_allowsBackgroundTabClosing, "TBCallowsBackgroundTabClosing"_ns);
    coder->encodeBool(m_allowsResizing, "TBCallowsResizing"_ns);
    coder->encodeBool(m_selectsTabsOnMouseDown, "TBCselectsTabsOnMouseDown"_ns);
    coder->encodeBool(m_showAddTabButton, "TBCshowAddTabButton"_ns);
    coder->encodeBool(m_sizeCellsToFit, "TBCsizeCellsToFit"_ns);
    coder->encodeInteger(m_cellMinWidth, "TBCcellMinWidth"_ns);
    coder->encodeInteger(m_cellMaxWidth, "TBCcellMaxWidth"_ns);
    coder->encodeInteger(m_cellOptimumWidth, "TBCcellOptimumWidth"_ns);
    coder->encodeInteger(m_currentStep, "TBCcurrentStep"_ns);
    coder->encodeBool(m_isHidden, "TBCisHidden"_ns);
    coder->encodeObject(m_partnerView, "TBCpartnerView"_ns);
    coder->encodeBool(m_awakenedFromNib, "TBCawakenedFromNib"_ns);
    coder->encodeObject(m_lastMouseDownEvent, "TBClastMouseDownEvent"_ns);
    // Conditional encoding writes the delegate only if some other part of the same archive encodes
    // it unconditionally. Otherwise it comes back as nil on decode.
    coder->encodeConditionalObject(m_delegate.get(), "TBCdelegate"_ns);
    coder->encodeBool(m_useOverflowMenu, "TBCuseOverflowMenu"_ns);
    coder->encodeBool(m_automaticallyAnimates, "TBCautomaticallyAnimates"_ns);
    coder->encodeBool(m_alwaysShowActiveTab, "TBCalwaysShowActiveTab"_ns);
}

Id TBCTabBarControl::initWithCoder(NSCoder* coder)
{
    NSControl::initWithCoder(coder);
    // These two calls must come before any decoding, because the decoded buttons replace the ones
    // commonInit makes.
    initAddedProperties();
    commonInit();
    if (!coder->allowsKeyedCoding()) return Id(this);

    // Cells are replaced only when the key holds an array. The array is put into a new mutable
    // array so the bar can add and remove cells later.
    if (auto cells = dynamic_ref_cast<NSArray>(coder->decodeObjectForKey("TBCcells"_ns)))
        m_cells = NSMutableArray::arrayWithArray(cells);
    m_tabView = dynamic_ref_cast<NSTabView>(coder->decodeObjectForKey("TBCtabView"_ns));
    // The button made by commonInit is taken out of the view and replaced. The decoded button is
    // added as a subview only when it has no superview yet, so a button already placed in a
    // hierarchy is not moved.
    if (auto button =
            dynamic_ref_cast<TBCOverflowPopUpButton>(coder->decodeObjectForKey("TBCoverflowPopUpButton"_ns))) {
        m_overflowPopUpButton->removeFromSuperview();
        m_overflowPopUpButton = button;
        if (!button->superview()) addSubview(button);
    }
    if (auto button = dynamic_ref_cast<TBCRolloverButton>(coder->decodeObjectForKey("TBCaddTabButton"_ns))) {
        m_addTabButton->removeFromSuperview();
        m_addTabButton = button;
        if (!button->superview()) addSubview(button);
    }
    // The style from commonInit stays unless the decoded object is accepted by tabStyleOf.
    if (auto style = coder->decodeObjectForKey("TBCstyle"_ns); tabStyleOf(style)) m_style = style;
    m_orientation = coder->decodeIntForKey("TBCorientation"_ns);
    // Flags and widths are assigned without checks, so whatever the coder returns for a key
    // replaces the commonInit default.
    m_canCloseOnlyTab = coder->decodeBoolForKey("TBCcanCloseOnlyTab"_ns);
    m_disableTabClose = coder->decodeBoolForKey("TBCdisableTabClose"_ns);
    m_hideForSingleTab = coder->decodeBoolForKey("TBChideForSingleTab"_ns);
    m_allowsBackgroundTabClosing = coder->decodeBoolForKey("TBCallowsBackgroundTabClosing"_ns);
    m_allowsResizing = coder->decodeBoolForKey("TBCallowsResizing"_ns);
    m_selectsTabsOnMouseDown = coder->decodeBoolForKey("TBCselectsTabsOnMouseDown"_ns);
    m_showAddTabButton = coder->decodeBoolForKey("TBCshowAddTabButton"_ns);
    m_sizeCellsToFit = coder->decodeBoolForKey("TBCsizeCellsToFit"_ns);
    m_cellMinWidth = coder->decodeIntegerForKey("TBCcellMinWidth"_ns);
    m_cellMaxWidth = coder->decodeIntegerForKey("TBCcellMaxWidth"_ns);
    m_cellOptimumWidth = coder->decodeIntegerForKey("TBCcellOptimumWidth"_ns);
    // A show/hide step in the archive belonged to a timer that is gone.
    coder->decodeIntegerForKey("TBCcurrentStep"_ns);
    m_currentStep = -1;
    m_isHidden = coder->decodeBoolForKey("TBCisHidden"_ns);
    m_partnerView = dynamic_ref_cast<NSView>(coder->decodeObjectForKey("TBCpartnerView"_ns));
    m_awakenedFromNib = coder->decodeBoolForKey("TBCawakenedFromNib"_ns);
    m_lastMouseDownEvent = dynamic_ref_cast<NSEvent>(coder->decodeObjectForKey("TBClastMouseDownEvent"_ns));
    // This is nil when the delegate was written conditionally and nothing else archived it.
    m_delegate = coder->decodeObjectForKey("TBCdelegate"_ns);
    m_useOverflowMenu = coder->decodeBoolForKey("TBCuseOverflowMenu"_ns);
    m_automaticallyAnimates = coder->decodeBoolForKey("TBCautomaticallyAnimates"_ns);
    m_alwaysShowActiveTab = coder->decodeBoolForKey("TBCalwaysShowActiveTab"_ns);

    // Style and orientation are decoded separately, so the orientation is pushed into the style
    // here.
    if (auto style = tabStyle()) style->setOrientation(m_orientation);
    renewAddTabButtonImages();
    m_addTabButton->setHidden(!m_showAddTabButton);
    registerDragTypes();
    // The cells come back without their control and bindings.
    for (NSUInteger i = 0; i < m_cells->count(); ++i) {
        auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
        // Array entries that are not tab cells are skipped.
        if (!cell) continue;
        cell->setControlView(this);
        if (auto indicator = cell->indicator()) indicator->setTabBar(this);
        // Placeholder cells have no tab view item of their own, so they are not bound.
        if (!cell->isPlaceholder())
            bindPropertiesForCell(cell, dynamic_ref_cast<NSTabViewItem>(cell->representedObject()));
    }
    // This runs only when a tab view was decoded. It makes the bar receive that tab view's
    // delegate calls.
    if (m_tabView) m_tabView->setDelegate(Id(this));
    return Id(this);
}
