/*
 * Builds scope bars whose button and pop-up cells report sizes from title length alone, so the
 * layout tests can predict every frame. makeBar swaps the bar's template cells for fixed ones
 * after copying their look. barWithGroups then attaches a ScopeSource and adds one group per row
 * of titles. SetUp subscribes to the selection-change notification, recording into `posted` and
 * `postedFrom`. Tests compare these with what a ScopeDelegate hears through `heard` and
 * `heardFrom`. TearDown removes that observer before the windowing fixture shuts down. The static
 * helpers read back helper frames and overflow menu titles for assertions.
 */
#pragma once
// Scope bars in a window of the headless server, with a data source, a
// delegate that records what it hears, and cells of fixed metrics: a button
// is 10 points per title character plus 20 wide and 20 high, a pop-up 10
// per character plus 30.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "KRScopeBar/KRScopeBar.h"
#include "WindowingFixture.h"

class FixedButtonCell : public KRButtonCell {
    NS_OBJECT(FixedButtonCell, KRButtonCell)
protected:
    FixedButtonCell() = default;

public:
    NSSize cellSizeForBounds(const NSRect&) const override
    {
        // For example, "aa" gives 10 × 2 + 20 = 40 wide, whatever bounds are passed in.
        return NSMakeSize(10.0 * double(title()->length()) + 20, 20);
    }
    // Counts the times any button was lit for a click.
    static inline int highlights = 0;
    void setHighlighted(bool flag) override
    {
        // Only calls that light the button are counted; unlighting calls pass straight to the base
        // class.
        if (flag) ++highlights;
        KRButtonCell::setHighlighted(flag);
    }
};

class FixedPopUpCell : public KRPopUpButtonCell {
    NS_OBJECT(FixedPopUpCell, KRPopUpButtonCell)
protected:
    FixedPopUpCell() = default;

public:
    NSSize cellSizeForBounds(const NSRect&) const override
    {
        // For example, "aaaaaaaa" gives 8 × 10 + 30 = 110, the width the layout tests expect for a
        // collapsed group's pop-up.
        return NSMakeSize(10.0 * double(title()->length()) + 30, 20);
    }
};

// Strings per group; the very objects it hands out stay the same.
class ScopeSource : public NSObject, public KRScopeBarDataSource {
    NS_OBJECT(ScopeSource, NSObject)
protected:
    ScopeSource() = default;

public:
    // Outer index is the group, inner index the object's position in it.
    std::vector<std::vector<Ref<NSString>>> groups;
    void set(std::vector<std::vector<std::string>> titles)
    {
        // Replaces all earlier groups rather than appending to them.
        groups.clear();
        for (auto& g : titles) {
            groups.emplace_back();
            for (auto& t : g) groups.back().push_back(NSString::stringWithUTF8String(t.c_str()));
        }
    }
    NSUInteger scopeBarNumberOfObjectsInScopeBarGroup(KRScopeBar*, NSUInteger g) override
    {
        // A group index past the stored rows reports no objects instead of indexing out of range.
        return g < groups.size() ? groups[g].size() : 0;
    }
    // Expects g and i to lie within the counts reported above.
    Id scopeBarValueForObjectInGroupAtIndex(KRScopeBar*, NSUInteger g, NSUInteger i) override { return groups[g][i]; }
};

class ScopeDelegate : public NSObject, public KRScopeBarDelegate {
    NS_OBJECT(ScopeDelegate, NSObject)
protected:
    ScopeDelegate() = default;

public:
    // Objects whose description is listed here are refused selection.
    std::set<std::string> refusedObjects;
    // Group identifiers listed here are refused collapsing, as in the "g2" case of the narrowing
    // test.
    std::set<std::string> refusedCollapse;
    std::vector<std::string> heard;  // identifiers of the changed groups
    std::vector<Id> heardFrom;
    int askedSelect = 0;
    std::optional<bool> scopeBarShouldSelectObject(KRScopeBar*, const Id& object) override
    {
        ++askedSelect;
        // A nil object is looked up as the empty string; anything not listed is allowed.
        return !refusedObjects.count(object ? object->description()->UTF8String() : "");
    }
    std::optional<bool> scopeBarShouldCollapseGroup(KRScopeBar*, KRScopeBarGroup* g) override
    {
        // A group without an identifier is looked up as the empty string.
        return !refusedCollapse.count(g->identifier() ? g->identifier()->UTF8String() : "");
    }
    void scopeBarSelectionDidChange(const Ref<NSNotification>& note) override
    {
        // A notification without user info or without a group identifier is logged as "(none)".
        auto id = note->userInfo() ? note->userInfo()->objectForKey(KRGroupIdentifierKey) : nullptr;
        heard.push_back(id ? id->description()->UTF8String() : "(none)");
        heardFrom.push_back(note->object());
    }
};

class ScopeBarTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        // A nil object and queue mean notifications from any bar are delivered on the posting
        // thread.
        m_observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            NSString::stringWithUTF8String(KRScopeBarSelectionDidChangeNotification), nullptr, nullptr,
            [this](const Ref<NSNotification>& note) {
                auto id = note->userInfo() ? note->userInfo()->objectForKey(KRGroupIdentifierKey) : nullptr;
                posted.push_back(id ? id->description()->UTF8String() : "(none)");
                postedFrom.push_back(note->object());
            });
    }
    void TearDown() override
    {
        // Removed first because the block captures this and would otherwise outlive the fixture.
        NSNotificationCenter::defaultCenter()->removeObserver(m_observer);
        WindowingTest::TearDown();
    }

    // A bar with fixed-metric cells.
    static Ref<KRScopeBar> makeBar(double width = 600, double height = 25)
    {
        auto bar =
            static_ref_cast<KRScopeBar>(NSObject::alloc<KRScopeBar>()->initWithFrame(NSMakeRect(0, 0, width, height)));
        auto button = bar->buttonCell();
        auto fixedButton = NSObject::alloc<FixedButtonCell>();
        fixedButton->initTextCell(""_ns);
        // The copied settings must be on the fixed cell before setButtonCell hands it to the bar.
        copyCell(button, fixedButton);
        bar->setButtonCell(fixedButton);
        auto popUp = bar->popUpButtonCell();
        auto fixedPopUp = NSObject::alloc<FixedPopUpCell>();
        fixedPopUp->initTextCell(""_ns, false);
        copyCell(popUp, fixedPopUp);
        bar->setPopUpButtonCell(fixedPopUp);
        return bar;
    }
    // Gives the fixed cell the template's settings through a keyed round trip
    // of the properties that matter here.
    static void copyCell(const Ref<NSButtonCell>& from, const Ref<NSButtonCell>& to)
    {
        to->setBezelStyle(from->bezelStyle());
        to->setButtonType(from->buttonType());
        to->setControlSize(from->controlSize());
        to->setShowsBorderOnlyWhileMouseInside(from->showsBorderOnlyWhileMouseInside());
        to->setLineBreakMode(from->lineBreakMode());
        to->setImagePosition(from->imagePosition());
    }

    // Groups of the source's objects, identified "g0", "g1"...
    Ref<KRScopeBar> barWithGroups(std::vector<std::vector<std::string>> titles, double width = 600,
                                  int32_t style = KRScopeBarGroup::SingleSelection)
    {
        auto bar = makeBar(width);
        source = NSObject::make<ScopeSource>();
        source->set(titles);
        sources.push_back(source);  // bars hold their data sources weakly
        bar->setDataSource(source);
        // One group per row of titles, so the groups line up with the source's rows. The
        // identifiers are what ScopeDelegate::refusedCollapse matches against.
        for (size_t i = 0; i < titles.size(); ++i) {
            auto g = bar->addGroup();
            g->setIdentifier(NSString::stringWithUTF8String(("g" + std::to_string(i)).c_str()));
            g->setGroupSelectionStyle(style);
        }
        return bar;
    }

    Ref<NSWindow> show(const Ref<KRScopeBar>& bar)
    {
        const NSRect f = bar->frame();
        // The window is exactly as wide as the bar and 60 high on white, so pixels outside the bar
        // read as white.
        m_window = makeWindow(NSMakeRect(100, 100, f.size.width, 60), NSColor::whiteColor());
        bar->setFrameOrigin(NSMakePoint(0, 10));
        m_window->contentView()->addSubview(bar);
        m_window->display();
        // Drains the events the display produced before the caller inspects the bar.
        pump();
        return m_window;
    }

    // A point of the bar on the screen.
    static NSPoint onScreen(const Ref<NSView>& view, NSPoint p)
    {
        // A nil view converts to window base coordinates, which are then mapped to the screen.
        return view->window()->convertBaseToScreen(view->convertPointToView(p, nullptr));
    }
    static NSPoint centre(const NSRect& r) { return NSMakePoint(NSMidX(r), NSMidY(r)); }

    static std::vector<NSRect> frames(const Ref<KRScopeBar>& bar)
    {
        std::vector<NSRect> out;
        for (auto& h : bar->helpers()) out.push_back(h->frame());
        return out;
    }

    static std::vector<std::string> overflowTitles(const Ref<KRScopeBar>& bar)
    {
        std::vector<std::string> out;
        auto menu = bar->overflowPullDownCell()->menu();
        // Starts at item 1, skipping the pull-down's title item. An empty overflow menu therefore
        // has one item and yields an empty list.
        for (NSInteger i = 1; i < menu->numberOfItems(); ++i) {
            auto item = menu->itemAtIndex(i);
            out.push_back(item->isSeparatorItem() ? "-" : item->title()->UTF8String());
        }
        return out;
    }

    // The data source made most recently; the layout tests reload through it.
    Ref<ScopeSource> source;
    // Every source made in this test, kept alive for the whole test.
    std::vector<Ref<ScopeSource>> sources;
    std::vector<std::string> posted;
    std::vector<Id> postedFrom;
    Ref<NSWindow> m_window;
    Id m_observer;
};
