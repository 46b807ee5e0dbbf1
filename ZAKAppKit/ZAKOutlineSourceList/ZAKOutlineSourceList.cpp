/*
 * Builds a source-list outline view that installs itself as its own outline delegate and data
 * source, and answers by forwarding to client objects conforming to ZAKOutlineSourceListDataSource
 * and ZAKOutlineSourceListDelegate. Top-level items are groups: they cannot be selected or edited,
 * and keyboard moves and selection changes skip them. Groups the delegate marks always expanded
 * are expanded on reload and refuse to collapse. Outline notifications are reposted under the
 * list's own names and reach the delegate through block observers. Rows may show an icon and a
 * badge, and per-row frames, badge sizes, labels and text heights are cached.
 */
#include "ZAKAppKit/ZAKOutlineSourceList/ZAKOutlineSourceList.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "AppKit/NSApplication.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSTextFieldCell.h"
#include "AppKit/NSWindow.h"
#include "AppKitExtensions/NSOutlineView+ZAKOutlineViewExtension.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"

NS_CLASS_DEFINE(ZAKOutlineSourceList)

namespace {

constexpr unichar kBackspace = 0x08;
constexpr unichar kDelete = 0x7F;
constexpr unichar kUpArrow = 0xF700;
constexpr unichar kDownArrow = 0xF701;
constexpr CGFloat kBadgeHeight = 14;
constexpr CGFloat kBadgeMinimumWidth = 22;
constexpr CGFloat kBadgeMargin = 5;
// Left edge of an always-expanded group's title, used because such groups get no
// disclosure-triangle frame.
constexpr CGFloat kAlwaysExpandedGroupX = 7;

// Select All is not the list's: the command goes on along the responder chain.
[[maybe_unused]] const bool g_selectAllWithdrawn = [] {
    ZAKOutlineSourceList::classRecord().addCategoryAction("selectAll:", 1, nullptr);
    return true;
}();

// The font of the badges; without a colour, the attributes that measure a
// badge, made once: every row with a badge is measured several times a pass.
Ref<NSDictionary> badgeAttributes(const Ref<NSColor>& colour)
{
    static const Ref<NSFont> font = NSFont::boldSystemFontOfSize(11);
    static const Ref<NSDictionary> measuring = NSDictionary::dictionaryWithObjectForKey(font, NSFontAttributeName);
    if (!colour) return measuring;
    auto attributes = NSMutableDictionary::dictionary();
    attributes->setObject(font, NSFontAttributeName);
    attributes->setObject(colour, NSForegroundColorAttributeName);
    return attributes;
}

// The seven notifications and the delegate methods that hear them.
struct Subscription {
    const char* name;
    const char* selector;
    void (ZAKOutlineSourceListDelegate::*method)(const Ref<NSNotification>&);
};

constexpr Subscription kSubscriptions[] = {
    {ZAKOutlineSourceListSelectionIsChangingNotification,
     "sourceListSelectionIsChanging:", &ZAKOutlineSourceListDelegate::sourceListSelectionIsChanging},
    {ZAKOutlineSourceListSelectionDidChangeNotification,
     "sourceListSelectionDidChange:", &ZAKOutlineSourceListDelegate::sourceListSelectionDidChange},
    {ZAKOutlineSourceListItemWillExpandNotification,
     "sourceListItemWillExpand:", &ZAKOutlineSourceListDelegate::sourceListItemWillExpand},
    {ZAKOutlineSourceListItemDidExpandNotification,
     "sourceListItemDidExpand:", &ZAKOutlineSourceListDelegate::sourceListItemDidExpand},
    {ZAKOutlineSourceListItemWillCollapseNotification,
     "sourceListItemWillCollapse:", &ZAKOutlineSourceListDelegate::sourceListItemWillCollapse},
    {ZAKOutlineSourceListItemDidCollapseNotification,
     "sourceListItemDidCollapse:", &ZAKOutlineSourceListDelegate::sourceListItemDidCollapse},
    {ZAKOutlineSourceListDeleteKeyPressedOnRowsNotification,
     "sourceListDeleteKeyPressedOnRows:", &ZAKOutlineSourceListDelegate::sourceListDeleteKeyPressedOnRows},
};

}

// Nests by counting. The first hold copies the current delegate and data source into the held
// slots. While any hold lasts, the lookups read those slots, and setDelegate and setDataSource put
// the clients they replace into m_replacedClients. Only the outermost destructor clears the slots
// and that list, so clients swapped out during a reload, draw, key press or selection change are
// kept until that work ends.
class ZAKOutlineSourceList::ClientsHeld {
public:
    explicit ClientsHeld(ZAKOutlineSourceList& list)
        : m_list(list)
    {
        if (m_list.m_clientsHeld++ > 0) return;
        m_list.m_heldDelegate = m_list.m_secondaryDelegate.get();
        m_list.m_heldDataSource = m_list.m_secondaryDataSource.get();
    }
    ~ClientsHeld()
    {
        if (--m_list.m_clientsHeld > 0) return;
        m_list.m_heldDelegate = nullptr;
        m_list.m_heldDataSource = nullptr;
        m_list.m_replacedClients.clear();
    }
    ClientsHeld(const ClientsHeld&) = delete;
    ClientsHeld& operator=(const ClientsHeld&) = delete;

private:
    ZAKOutlineSourceList& m_list;
};

// --- Creation ---

Ref<NSView> ZAKOutlineSourceList::initWithFrame(const NSRect& frame)
{
    NSOutlineView::initWithFrame(frame);
    wireToItself();
    return this;
}

Id ZAKOutlineSourceList::initWithCoder(NSCoder* coder)
{
    NSOutlineView::initWithCoder(coder);
    // The file's delegate and data source are the list's clients.
    const Id fileDelegate = NSOutlineView::delegate();
    const Id fileDataSource = NSOutlineView::dataSource();
    wireToItself();
    if (fileDelegate.get() != this) setDelegate(fileDelegate);
    if (fileDataSource.get() != this) setDataSource(fileDataSource);
    return this;
}

void ZAKOutlineSourceList::wireToItself()
{
    NSOutlineView::setDelegate(Id(this));
    NSOutlineView::setDataSource(Id(this));
    // Icons are 16 × 16 until setIconSize is called.
    m_iconSize = NSMakeSize(16, 16);
}

ZAKOutlineSourceList::~ZAKOutlineSourceList() { unregisterDelegate(); }

// --- Clients ---

void ZAKOutlineSourceList::setDelegate(const Id& delegate)
{
    // The previous delegate's tokens are removed first, so only the new delegate gets the seven
    // notifications; a null delegate ends up with none.
    unregisterDelegate();
    m_secondaryDelegate = delegate;
    // A client that does not conform is still stored, but the protocol pointer is null and the
    // lookups treat it as absent.
    m_delegateProtocol = dynamic_cast<ZAKOutlineSourceListDelegate*>(delegate.get());
    if (m_clientsHeld) m_replacedClients.push_back(std::exchange(m_heldDelegate, delegate));
    if (!delegate) return;
    for (const auto& s : kSubscriptions) registerDelegateToReceiveNotification(s.name, s.selector);
}

void ZAKOutlineSourceList::setDataSource(const Id& dataSource)
{
    m_secondaryDataSource = dataSource;
    m_dataSourceProtocol = dynamic_cast<ZAKOutlineSourceListDataSource*>(dataSource.get());
    if (m_clientsHeld) m_replacedClients.push_back(std::exchange(m_heldDataSource, dataSource));
    // Unlike setDelegate, replacing the data source reloads the outline at once.
    reloadData();
}

// Each subscription is a block registration whose token the list keeps, so
// it ends with the list or the delegate's replacement without the list
// having to name itself as sender then.
void ZAKOutlineSourceList::registerDelegateToReceiveNotification(const char* name, const SEL& selector)
{
    const Id delegate = m_secondaryDelegate.get();
    if (!delegate) return;
    auto centre = NSNotificationCenter::defaultCenter();
    const auto noteName = NSString::stringWithUTF8String(name);
    Weak<NSObject> weak = delegate;
    const auto it = std::find_if(std::begin(kSubscriptions), std::end(kSubscriptions),
                                 [&](const Subscription& s) { return selector == s.selector; });
    // Nothing is added unless the delegate conforms and the selector is listed in kSubscriptions.
    if (it == std::end(kSubscriptions) || !dynamic_cast<ZAKOutlineSourceListDelegate*>(delegate.get())) return;
    const auto method = it->method;
    m_delegateTokens.push_back(
        centre->addObserverForName(noteName, Id(this), nullptr, [weak, method](const Ref<NSNotification>& note) {
            if (auto* d = dynamic_cast<ZAKOutlineSourceListDelegate*>(weak.get().get())) (d->*method)(note);
        }));
}

void ZAKOutlineSourceList::unregisterDelegate()
{
    auto centre = NSNotificationCenter::defaultCenter();
    for (const Id& token : m_delegateTokens) centre->removeObserver(token);
    m_delegateTokens.clear();
}

ZAKOutlineSourceListDataSource* ZAKOutlineSourceList::conformingDataSource(bool logRefusal) const
{
    // While clients are held, a plain lookup answers from the held slot without checking. With
    // logRefusal it takes the held or current source and, if that object does not conform, logs it
    // and returns null.
    if (m_clientsHeld && !logRefusal) return m_heldDataSource ? m_dataSourceProtocol : nullptr;
    const Id source = m_clientsHeld ? m_heldDataSource : m_secondaryDataSource.get();
    if (!source) return nullptr;
    if (!m_dataSourceProtocol && logRefusal)
        NSLog("ZAKOutlineSourceList: Datasource %@ is not conform to protocol <ZAKOutlineSourceListDataSource>",
              source);
    return m_dataSourceProtocol;
}

ZAKOutlineSourceListDelegate* ZAKOutlineSourceList::clientDelegate() const
{
    // The protocol pointer is given only while an object sits in the slot in use: the held one
    // during a hold, the current one otherwise.
    if (m_clientsHeld) return m_heldDelegate ? m_delegateProtocol : nullptr;
    return m_secondaryDelegate ? m_delegateProtocol : nullptr;
}

void ZAKOutlineSourceList::post(const char* name, const Ref<NSDictionary>& userInfo)
{
    // Every relayed notification has the list as sender, which is what the delegate's block
    // observers filter on.
    NSNotificationCenter::defaultCenter()->postNotificationName(NSString::stringWithUTF8String(name),
                                                                Ref<ZAKOutlineSourceList>(this), userInfo);
}

void ZAKOutlineSourceList::setIconSize(NSSize size)
{
    const CGFloat rowHeight = this->rowHeight();
    // Icons taller than a row are scaled to the row height, keeping their aspect: a row height of
    // 20 turns 40 × 32 into 25 × 20; shorter sizes stay as given.
    if (rowHeight < size.height && size.height > 0) size = NSMakeSize(size.width * rowHeight / size.height, rowHeight);
    m_iconSize = size;
    setNeedsDisplay(true);
}

bool ZAKOutlineSourceList::respondsToSelector(const SEL& selector) const
{
    return selector != "selectAll:" && NSOutlineView::respondsToSelector(selector);
}

// --- Groups ---

NSUInteger ZAKOutlineSourceList::numberOfGroups()
{
    auto* source = conformingDataSource();
    // Groups are the children of the null root item.
    return source ? source->sourceListNumberOfChildrenOfItem(this, nullptr) : 0;
}

// Every top-level item counts as a group, whatever the data source says.
bool ZAKOutlineSourceList::isGroupItem(const Id& item) const { return item && levelForItem(item) == 0; }

bool ZAKOutlineSourceList::isGroupAlwaysExpanded(const Id& group)
{
    auto* d = clientDelegate();
    return d && isGroupItem(group) && d->sourceListIsGroupAlwaysExpanded(this, group).value_or(false);
}

void ZAKOutlineSourceList::reloadData()
{
    // The strong self reference keeps the list alive while clients run during the reload.
    Ref<ZAKOutlineSourceList> self(this);
    ClientsHeld held(*this);
    NSOutlineView::reloadData();
    auto* source = conformingDataSource();
    auto* d = clientDelegate();
    if (source && d && numberOfGroups() > 0) {
        // Read again at each step: expanding may tell the data source to change.
        for (NSUInteger i = 0; i < numberOfGroups(); ++i) {
            const Id group = source->sourceListChildOfItem(this, NSInteger(i), nullptr);
            if (group && d->sourceListIsGroupAlwaysExpanded(this, group).value_or(false)) expandItem(group);
        }
    }
    // Selection is repaired last, after groups have expanded and rows have moved.
    repairSelection();
}

// Repairs two states. An empty selection, when that is not allowed, becomes the first non-group
// row. A selection whose first row is a group moves to the nearest item row above it.
void ZAKOutlineSourceList::repairSelection()
{
    const NSInteger rows = numberOfRows();
    auto selected = selectedRowIndexes();
    if (selected->count() == 0) {
        if (allowsEmptySelection() || rows == 0) return;
        for (NSInteger r = 0; r < rows; ++r)
            if (!isGroupItem(itemAtRow(r))) {
                NSOutlineView::selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(r)), false);
                return;
            }
        return;
    }
    const auto first = NSInteger(selected->firstIndex());
    if (!isGroupItem(itemAtRow(first))) return;
    // Example: with row 4 a selected group and row 3 an item, row 3 alone is selected; the search
    // stops at row 1, and if it finds nothing, everything is deselected.
    for (NSInteger r = first - 1; r >= 1; --r)
        if (!isGroupItem(itemAtRow(r))) {
            NSOutlineView::selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(r)), false);
            return;
        }
    deselectAll(nullptr);
}

void ZAKOutlineSourceList::selectRowIndexes(const Ref<NSIndexSet>& indexes, bool extend)
{
    // A null set, or an empty one when an empty selection is not allowed, is ignored and the
    // selection stays.
    if (!indexes || (indexes->ranges().empty() && !allowsEmptySelection())) return;
    ClientsHeld held(*this);
    // The rows' levels say which hold groups; a set without any (most of
    // them) is passed on as it is.
    auto isGroupRow = [this](NSUInteger row) {
        // The level test runs first, so the item is fetched only for top-level rows.
        return levelForRow(NSInteger(row)) == 0 && isGroupItem(itemAtRow(NSInteger(row)));
    };
    const auto count = NSUInteger(std::max<NSInteger>(numberOfRows(), 0));
    bool hasGroupRow = false;
    for (const NSRange& range : indexes->ranges()) {
        // Rows past numberOfRows are not scanned.
        for (NSUInteger row = range.location; row < NSMaxRange(range) && row < count; ++row)
            if ((hasGroupRow = isGroupRow(row))) break;
        if (hasGroupRow) break;
    }
    if (!hasGroupRow) {
        NSOutlineView::selectRowIndexes(indexes, extend);
        return;
    }
    auto rows = NSMutableIndexSet::indexSet();
    // Example: {1, 2, 5} with row 2 a group selects {1, 5}.
    indexes->enumerateIndexesUsingBlock([&](NSUInteger row, bool*) {
        if (!isGroupRow(row)) rows->addIndex(row);
    });
    NSOutlineView::selectRowIndexes(rows, extend);
}

// --- Badges ---

bool ZAKOutlineSourceList::itemHasBadge(const Id& item)
{
    auto* source = conformingDataSource();
    return source && source->sourceListItemHasBadge(this, item).value_or(false);
}

NSInteger ZAKOutlineSourceList::badgeValueForItem(const Id& item)
{
    // NSNotFound means no badge, or a badge for which the data source gave no value.
    if (!itemHasBadge(item)) return NSNotFound;
    return conformingDataSource()->sourceListBadgeValueForItem(this, item).value_or(NSNotFound);
}

// A badge without a value shows no number.
Ref<NSString> ZAKOutlineSourceList::badgeText(NSInteger value)
{
    return value == NSNotFound ? ""_ns : NSString::stringWithUTF8String(std::to_string(value).c_str());
}

NSSize ZAKOutlineSourceList::badgeTextSize(NSInteger value)
{
    if (auto known = m_badgeTextSizes.find(value); known != m_badgeTextSizes.end()) return known->second;
    // Values come from the data source: keep a bounded number.
    if (m_badgeTextSizes.size() >= 1024) m_badgeTextSizes.clear();
    const NSSize size = NSStringExt::sizeWithAttributes(badgeText(value), badgeAttributes(nullptr));
    m_badgeTextSizes.emplace(value, size);
    return size;
}

NSSize ZAKOutlineSourceList::sizeOfBadgeAtRow(NSInteger row)
{
    const Id item = itemAtRow(row);
    if (!item || !itemHasBadge(item)) return NSZeroSize;
    const NSSize text = badgeTextSize(badgeValueForItem(item));
    // Example: text 20 wide gives a 30 × 14 badge; text 8 wide gets the 22-point minimum.
    return NSMakeSize(std::max(kBadgeMinimumWidth, text.width + 10), kBadgeHeight);
}

void ZAKOutlineSourceList::drawBadgeForRow(NSInteger row, const NSRect& rect)
{
    const Id item = itemAtRow(row);
    // Inside drawRect the answer computed once for the pass is reused; otherwise the main window
    // is asked now.
    const bool active = m_activeThisPass ? *m_activeThisPass : mainWindowShowing();
    // The fixed colours are made once: a pass draws a badge on many rows.
    static const Ref<NSColor> white = NSColor::whiteColor();
    static const Ref<NSColor> inactiveSelectedText = NSColor::colorWithCalibratedWhite(170.0 / 255, 1);
    static const Ref<NSColor> selectedText = NSColor::colorWithCalibratedRed(153.0 / 255, 169.0 / 255, 203.0 / 255, 1);
    static const Ref<NSColor> activeFill = NSColor::colorWithCalibratedRed(152.0 / 255, 168.0 / 255, 202.0 / 255, 1);
    static const Ref<NSColor> inactiveFill = NSColor::colorWithDeviceWhite(180.0 / 255, 1);
    Ref<NSColor> fill;
    Ref<NSColor> text;
    // Selected rows get a white pill. Their text uses inactiveSelectedText when no main window
    // shows, the focus-ring colour when the list is first responder or the row is being edited,
    // and selectedText otherwise. Unselected rows use the data source's colours, or the defaults,
    // while active, and fixed inactive colours otherwise.
    if (isRowSelected(row)) {
        fill = white;
        auto w = window();
        const bool focused = (w && w->firstResponder().get() == this) || editedRow() == row;
        if (!active) text = inactiveSelectedText;
        else if (focused) text = NSColor::keyboardFocusIndicatorColor();
        else text = selectedText;
    } else if (active) {
        auto* source = conformingDataSource();
        fill = source ? source->sourceListBadgeBackgroundColorForItem(this, item).value_or(nullptr) : nullptr;
        if (!fill) fill = activeFill;
        text = source ? source->sourceListBadgeTextColorForItem(this, item).value_or(nullptr) : nullptr;
        if (!text) text = white;
    } else {
        fill = inactiveFill;
        text = white;
    }
    fill->setFill();
    // A radius of 7 on a 14-point-high badge gives it fully round ends.
    NSBezierPath::bezierPathWithRoundedRect(rect, 7, 7)->fill();
    const NSInteger value = badgeValueForItem(item);
    // A badge without a value stays an empty pill.
    if (value == NSNotFound) return;
    const NSSize size = badgeTextSize(value);
    NSAttributedStringExt::drawAtPoint(badgeLabel(value, text),
                                       NSMakePoint(NSMinX(rect) + rect.size.width / 2 - size.width / 2,
                                                   NSMinY(rect) + rect.size.height / 2 - size.height / 2));
}

Ref<NSAttributedString> ZAKOutlineSourceList::badgeLabel(NSInteger value, const Ref<NSColor>& colour)
{
    // Labels are cached per text colour, in at most 8 colour buckets of at most 1024 values each;
    // colours are matched with isEqual, not by identity.
    auto kept = std::find_if(m_badgeLabels.begin(), m_badgeLabels.end(),
                             [&](const BadgeLabels& k) { return k.colour->isEqual(colour.get()); });
    if (kept == m_badgeLabels.end()) {
        // Colours come from the data source too: keep a few.
        if (m_badgeLabels.size() >= 8) m_badgeLabels.clear();
        kept = m_badgeLabels.insert(m_badgeLabels.end(), BadgeLabels{colour, {}});
    }
    auto& labels = kept->labels;
    if (auto known = labels.find(value); known != labels.end()) return known->second;
    if (labels.size() >= 1024) labels.clear();
    auto label = NSAttributedString::initWithString(badgeText(value), badgeAttributes(colour));
    labels.emplace(value, label);
    return label;
}

// --- Geometry and drawing ---

NSRect ZAKOutlineSourceList::frameOfOutlineCellAtRow(NSInteger row) const
{
    auto* self = const_cast<ZAKOutlineSourceList*>(this);
    // An empty frame gives always-expanded groups no disclosure-triangle area.
    if (self->isGroupAlwaysExpanded(itemAtRow(row))) return NSZeroRect;
    return NSOutlineView::frameOfOutlineCellAtRow(row);
}

NSRect ZAKOutlineSourceList::frameOfCellAtColumnRow(NSInteger column, NSInteger row) const
{
    // Only column 0 of the row being drawn is cached; drawRow resets this before the base draws.
    const bool drawn = row == m_rowBeingDrawn && column == 0;
    if (drawn && m_hasDrawnCellFrame) return m_drawnCellFrame;
    const NSRect frame = cellFrame(column, row);
    if (drawn) {
        m_drawnCellFrame = frame;
        m_hasDrawnCellFrame = true;
    }
    return frame;
}

Ref<NSCell> ZAKOutlineSourceList::preparedCellAtColumnRow(NSInteger column, NSInteger row)
{
    // Outside the row being drawn, every call prepares a fresh cell. Within it, the cell of one
    // column is kept, so asking for another column replaces it.
    if (row != m_rowBeingDrawn) return NSOutlineView::preparedCellAtColumnRow(column, row);
    if (m_preparedCell && column == m_preparedColumn) return m_preparedCell;
    m_preparedCell = NSOutlineView::preparedCellAtColumnRow(column, row);
    m_preparedColumn = column;
    return m_preparedCell;
}

NSRect ZAKOutlineSourceList::cellFrame(NSInteger column, NSInteger row) const
{
    auto* self = const_cast<ZAKOutlineSourceList*>(this);
    const NSRect own = NSOutlineView::frameOfCellAtColumnRow(column, row);
    const NSRect rowRect = rectOfRow(row);
    // Rows with no rect, and columns out of range, keep the outline view's own frame.
    if (NSIsEmptyRect(rowRect) || column < 0 || column >= numberOfColumns()) return own;
    auto cell = self->preparedCellAtColumnRow(column, row);
    CGFloat height = own.size.height;
    if (cell) height = cellHeight(*cell, own);
    const Id item = itemAtRow(row);
    if (isGroupItem(item)) {
        const CGFloat x = self->isGroupAlwaysExpanded(item) ? kAlwaysExpandedGroupX : own.origin.x;
        // A group's cell is centred vertically on its own frame and runs to the right edge of the
        // row.
        return NSMakeRect(x, own.origin.y + own.size.height / 2 - height / 2, rowRect.size.width - x, height);
    }
    // Example: level 1, indentation 16 and a 16-point icon give left = 16 + 18 + 20 = 54; in a
    // 200-point row with a 22-point badge the width is 200 − 27 − 54 = 119. Without a badge the
    // margin of 5 is still kept.
    CGFloat left = CGFloat(levelForRow(row)) * indentationPerLevel() + 18;
    auto* source = conformingDataSource();
    if (source && source->sourceListItemHasIcon(self, item).value_or(false)) left += m_iconSize.width + 4;
    const NSSize badge = self->sizeOfBadgeAtRow(row);
    return NSMakeRect(left, rowRect.origin.y + rowRect.size.height / 2 - height / 2,
                      rowRect.size.width - (badge.width + kBadgeMargin) - left, height);
}

CGFloat ZAKOutlineSourceList::cellHeight(NSCell& cell, const NSRect& own) const
{
    // Cells other than text and image cells are asked for their height within their own frame.
    if (cell.type() != NSTextCellType && cell.type() != NSImageCellType) return cell.cellSizeForBounds(own).height;
    // A plain text field cell is one line high in its text style whatever
    // its text, which every row would measure again: its height is asked
    // once per style and frame. Other cells may size to their content.
    if (cell.type() != NSTextCellType || typeid(cell) != typeid(NSTextFieldCell)) return cell.cellSize().height;
    const ControlText::Style style = cell.textStyle();
    for (const TextCellHeight& known : m_textCellHeights)
        if (known.size == style.size && known.bold == style.bold && known.bezeled == cell.isBezeled() &&
            known.bordered == cell.isBordered())
            return known.height;
    const CGFloat height = cell.cellSize().height;
    // The cache holds at most 16 styles and starts over when full.
    if (m_textCellHeights.size() >= 16) m_textCellHeights.clear();
    m_textCellHeights.push_back({style.size, style.bold, cell.isBezeled(), cell.isBordered(), height});
    return height;
}

void ZAKOutlineSourceList::drawRect(const NSRect& dirtyRect)
{
    ClientsHeld held(*this);
    // Restores the outer pass's value on every exit, so a nested drawRect leaves the enclosing
    // pass's answer in place.
    struct Restored {
        std::optional<bool>& active;
        const std::optional<bool> outer = active;
        ~Restored() { active = outer; }
    } restored{m_activeThisPass};
    m_activeThisPass = mainWindowShowing();
    NSOutlineView::drawRect(dirtyRect);
}

bool ZAKOutlineSourceList::mainWindowShowing()
{
    auto mainWindow = NSApp ? NSApp->mainWindow() : nullptr;
    return mainWindow && mainWindow->isVisible();
}

void ZAKOutlineSourceList::drawRow(NSInteger row, const NSRect& clipRect)
{
    // The per-row caches are keyed on m_rowBeingDrawn and reset here; RowDrawn clears them again
    // on every exit, early returns included.
    m_rowBeingDrawn = row;
    m_hasDrawnCellFrame = false;
    m_preparedCell = nullptr;
    struct RowDrawn {
        ZAKOutlineSourceList& list;
        ~RowDrawn()
        {
            list.m_rowBeingDrawn = -1;
            list.m_preparedCell = nullptr;
        }
    } rowDrawn{*this};
    NSOutlineView::drawRow(row, clipRect);
    const Id item = itemAtRow(row);
    if (!item) return;
    auto* source = conformingDataSource();
    if (!isGroupItem(item) && source && source->sourceListItemHasIcon(this, item).value_or(false)) {
        // The icon ends 2 points before the text's cell frame and is centred on it vertically,
        // inside the icon width plus 4 that cellFrame reserved.
        const NSRect text = frameOfCellAtColumnRow(0, row);
        const CGFloat w = m_iconSize.width;
        const CGFloat h = m_iconSize.height;
        NSRect iconRect = NSMakeRect(text.origin.x - w - 2, text.origin.y + text.size.height / 2 - h / 2, w, h);
        if (auto icon = source->sourceListIconForItem(this, item).value_or(nullptr)) {
            const NSSize size = icon->size();
            // Smaller images keep their size, centred; others fill the room.
            if (size.width < w || size.height < h)
                iconRect = NSMakeRect(NSMidX(iconRect) - size.width / 2, NSMidY(iconRect) - size.height / 2, size.width,
                                      size.height);
            icon->drawInRect(iconRect, NSZeroRect, NSCompositeSourceOver, 1, true, nullptr);
        }
    }
    if (itemHasBadge(item)) {
        const NSRect r = rectOfRow(row);
        const NSSize size = sizeOfBadgeAtRow(row);
        // The badge sits kBadgeMargin from the row's right edge, centred vertically, in the space
        // cellFrame kept clear for it.
        drawBadgeForRow(row, NSMakeRect(NSMaxX(r) - size.width - kBadgeMargin,
                                        r.origin.y + r.size.height / 2 - size.height / 2, size.width, size.height));
    }
}

// --- Events ---

void ZAKOutlineSourceList::keyDown(const Ref<NSEvent>& event)
{
    // The strong self reference keeps the list alive while observers react to the posted
    // notification.
    Ref<ZAKOutlineSourceList> self(this);
    ClientsHeld held(*this);
    auto characters = event->characters();
    if (numberOfSelectedRows() == 0 || !characters || characters->length() == 0) return NSOutlineView::keyDown(event);
    const unichar key = characters->characterAtIndex(0);
    // Backspace and Delete only post the selected rows under "rows"; the outline view never sees
    // the key.
    if (key == kBackspace || key == kDelete) {
        post(ZAKOutlineSourceListDeleteKeyPressedOnRowsNotification,
             NSDictionary::dictionaryWithObjectForKey(selectedRowIndexes(), "rows"_ns));
        return;
    }
    if ((key == kUpArrow || key == kDownArrow) && numberOfSelectedRows() == 1 &&
        !(event->modifierFlags() & NSShiftKeyMask)) {
        const NSInteger step = key == kUpArrow ? -1 : 1;
        const NSInteger rows = numberOfRows();
        // Example: moving down from row 2 past group row 3 selects row 4. With no item row left in
        // that direction, the selection stays and the key is still used up.
        for (NSInteger r = selectedRow() + step; r >= 0 && r < rows; r += step)
            if (!isGroupItem(itemAtRow(r))) {
                // The base method is called directly, since the row is already known not to be a
                // group.
                NSOutlineView::selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(r)), false);
                scrollRowToVisible(r);
                break;
            }
        return;
    }
    NSOutlineView::keyDown(event);
}

Id ZAKOutlineSourceList::menuForEvent(const Ref<NSEvent>& event)
{
    if (auto* d = clientDelegate()) {
        // The click point is converted from window coordinates to find the row under it, and that
        // row's item goes to the delegate; a null menu falls back to the outline view's own.
        const NSInteger row = rowAtPoint(convertPointFromView(event->locationInWindow(), nullptr));
        if (auto menu = d->sourceListMenuForEventItem(this, event, itemAtRow(row)).value_or(nullptr)) return menu;
    }
    return NSOutlineView::menuForEvent(event);
}

// --- Its own outline data source ---

std::optional<NSInteger> ZAKOutlineSourceList::outlineViewNumberOfChildrenOfItem(NSOutlineView*, const Id& item)
{
    // The only lookup that logs: a data source that fails the protocol is reported each time the
    // outline asks for children.
    auto* source = conformingDataSource(true);
    return source ? NSInteger(source->sourceListNumberOfChildrenOfItem(this, item)) : 0;
}

std::optional<Id> ZAKOutlineSourceList::outlineViewChildOfItem(NSOutlineView*, NSInteger index, const Id& item)
{
    auto* source = conformingDataSource();
    // Each forwarder answers neutrally without a conforming source: no children, no item, not
    // expandable, no drag operation, no write and no drop.
    return source ? source->sourceListChildOfItem(this, index, item) : nullptr;
}

std::optional<bool> ZAKOutlineSourceList::outlineViewIsItemExpandable(NSOutlineView*, const Id& item)
{
    auto* source = conformingDataSource();
    return source && source->sourceListIsItemExpandable(this, item);
}

std::optional<Id> ZAKOutlineSourceList::outlineViewObjectValueForTableColumnByItem(NSOutlineView*, NSTableColumn*,
                                                                                   const Id& item)
{
    auto* source = conformingDataSource();
    return source ? source->sourceListObjectValueForItem(this, item) : nullptr;
}

void ZAKOutlineSourceList::outlineViewSetObjectValueForTableColumnByItem(NSOutlineView*, const Id& value,
                                                                         NSTableColumn*, const Id& item)
{
    if (auto* source = conformingDataSource()) source->sourceListSetObjectValueForItem(this, value, item);
}

std::optional<Id> ZAKOutlineSourceList::outlineViewItemForPersistentObject(NSOutlineView*, const Id& object)
{
    auto* source = conformingDataSource();
    return source ? source->sourceListItemForPersistentObject(this, object).value_or(nullptr) : nullptr;
}

std::optional<Id> ZAKOutlineSourceList::outlineViewPersistentObjectForItem(NSOutlineView*, const Id& item)
{
    auto* source = conformingDataSource();
    return source ? source->sourceListPersistentObjectForItem(this, item).value_or(nullptr) : nullptr;
}

std::optional<bool> ZAKOutlineSourceList::outlineViewWriteItemsToPasteboard(NSOutlineView*, const Ref<NSArray>& items,
                                                                            const Ref<NSPasteboard>& pasteboard)
{
    auto* source = conformingDataSource();
    return source && source->sourceListWriteItemsToPasteboard(this, items, pasteboard).value_or(false);
}

std::optional<NSDragOperation> ZAKOutlineSourceList::outlineViewValidateDropProposedItemProposedChildIndex(
    NSOutlineView*, const Ref<NSDraggingInfo>& info, const Id& item, NSInteger index)
{
    auto* source = conformingDataSource();
    if (!source) return NSDragOperationNone;
    return source->sourceListValidateDropProposedItemProposedChildIndex(this, info, item, index)
        .value_or(NSDragOperationNone);
}

std::optional<bool> ZAKOutlineSourceList::outlineViewAcceptDropItemChildIndex(NSOutlineView*,
                                                                              const Ref<NSDraggingInfo>& info,
                                                                              const Id& item, NSInteger index)
{
    auto* source = conformingDataSource();
    return source && source->sourceListAcceptDropItemChildIndex(this, info, item, index).value_or(false);
}

void ZAKOutlineSourceList::draggingEnded(const Ref<NSDraggingInfo>& info)
{
    if (auto* source = conformingDataSource()) source->sourceListDraggingEnded(this, info);
}

std::optional<Ref<NSArray>> ZAKOutlineSourceList::outlineViewNamesOfPromisedFilesDroppedAtDestinationForDraggedItems(
    NSOutlineView*, const Ref<NSURL>& destination, const Ref<NSArray>& items)
{
    auto* source = conformingDataSource();
    if (!source) return Ref<NSArray>();
    return source->sourceListNamesOfPromisedFilesDroppedAtDestinationForDraggedItems(this, destination, items)
        .value_or(nullptr);
}

// --- Its own outline delegate ---

std::optional<bool> ZAKOutlineSourceList::outlineViewShouldExpandItem(NSOutlineView*, const Id& item)
{
    auto* d = clientDelegate();
    // Without a delegate, or when it gives no answer, expanding is allowed.
    return !d || d->sourceListShouldExpandItem(this, item).value_or(true);
}

std::optional<bool> ZAKOutlineSourceList::outlineViewShouldCollapseItem(NSOutlineView*, const Id& item)
{
    // Always-expanded groups refuse before the delegate is asked.
    if (isGroupAlwaysExpanded(item)) return false;
    auto* d = clientDelegate();
    return !d || d->sourceListShouldCollapseItem(this, item).value_or(true);
}

std::optional<Ref<NSCell>> ZAKOutlineSourceList::outlineViewDataCellForTableColumnItem(NSOutlineView*,
                                                                                       NSTableColumn* column,
                                                                                       const Id& item)
{
    if (auto* d = clientDelegate())
        if (auto cell = d->sourceListDataCellForItem(this, item).value_or(nullptr)) return cell;
    // The first column's cell for the item's row.
    if (tableColumns().empty() || !column) return Ref<NSCell>();
    return tableColumns().front()->dataCellForRow(rowForItem(item));
}

void ZAKOutlineSourceList::outlineViewWillDisplayCellForTableColumnItem(NSOutlineView*, const Id& cell, NSTableColumn*,
                                                                        const Id& item)
{
    if (auto* d = clientDelegate()) d->sourceListWillDisplayCellForItem(this, cell, item);
}

std::optional<bool> ZAKOutlineSourceList::outlineViewShouldSelectItem(NSOutlineView*, const Id& item)
{
    // Groups are never selectable, whatever the delegate says.
    if (isGroupItem(item)) return false;
    auto* d = clientDelegate();
    return !d || d->sourceListShouldSelectItem(this, item).value_or(true);
}

std::optional<Ref<NSIndexSet>> ZAKOutlineSourceList::outlineViewSelectionIndexesForProposedSelection(
    NSOutlineView*, const Ref<NSIndexSet>& proposed)
{
    // When nothing is selected yet, a proposal whose first row is a group becomes an empty
    // selection.
    if (numberOfSelectedRows() == 0 && proposed && proposed->count() &&
        isGroupItem(itemAtRow(NSInteger(proposed->firstIndex()))))
        return NSIndexSet::indexSet();
    auto* d = clientDelegate();
    return d ? d->sourceListSelectionIndexesForProposedSelection(this, proposed).value_or(proposed) : proposed;
}

std::optional<bool> ZAKOutlineSourceList::outlineViewShouldEditTableColumnItem(NSOutlineView*, NSTableColumn*,
                                                                               const Id& item)
{
    if (isGroupItem(item)) return false;
    auto* d = clientDelegate();
    return !d || d->sourceListShouldEditItem(this, item).value_or(true);
}

std::optional<bool> ZAKOutlineSourceList::outlineViewShouldTrackCellForTableColumnItem(NSOutlineView*, NSCell* cell,
                                                                                       NSTableColumn*, const Id& item)
{
    auto* d = clientDelegate();
    // Unlike the other questions, cell tracking defaults to no when the delegate is absent or
    // silent.
    return d && d->sourceListShouldTrackCellForItem(this, cell, item).value_or(false);
}

// Without an answer from the delegate every row has the row height; saying
// nothing keeps the outline view's constant-time row geometry.
std::optional<CGFloat> ZAKOutlineSourceList::outlineViewHeightOfRowByItem(NSOutlineView*, const Id& item)
{
    auto* d = clientDelegate();
    return d ? d->sourceListHeightOfRowByItem(this, item) : std::nullopt;
}

std::optional<bool> ZAKOutlineSourceList::outlineViewIsGroupItem(NSOutlineView*, const Id& item)
{
    // Top-level items are reported to the outline view as group rows.
    return isGroupItem(item);
}

void ZAKOutlineSourceList::outlineViewSelectionIsChanging(const Ref<NSNotification>&)
{
    // Selection notifications are reposted without user info; the expand and collapse ones pass
    // the outline's user info on.
    post(ZAKOutlineSourceListSelectionIsChangingNotification);
}

void ZAKOutlineSourceList::outlineViewSelectionDidChange(const Ref<NSNotification>&)
{
    post(ZAKOutlineSourceListSelectionDidChangeNotification);
}

void ZAKOutlineSourceList::outlineViewItemWillExpand(const Ref<NSNotification>& note)
{
    post(ZAKOutlineSourceListItemWillExpandNotification, note->userInfo());
}

void ZAKOutlineSourceList::outlineViewItemDidExpand(const Ref<NSNotification>& note)
{
    post(ZAKOutlineSourceListItemDidExpandNotification, note->userInfo());
}

void ZAKOutlineSourceList::outlineViewItemWillCollapse(const Ref<NSNotification>& note)
{
    post(ZAKOutlineSourceListItemWillCollapseNotification, note->userInfo());
}

void ZAKOutlineSourceList::outlineViewItemDidCollapse(const Ref<NSNotification>& note)
{
    post(ZAKOutlineSourceListItemDidCollapseNotification, note->userInfo());
}
