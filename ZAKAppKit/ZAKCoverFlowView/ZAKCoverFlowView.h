#pragma once
// A row of object images in perspective: the selected image faces the viewer
// in the middle, the others stand turned away on both sides, each with a
// darkened mirror image below it. The arrow keys, Home and End, the wheel,
// clicks and an optional scroller below the row move the selection; Return
// or a double click sends the action to the target. Driven by bindings
// ("content", "selectionIndex") or its properties; an accessory view
// controller below the row follows the selected object through its
// representedObject.
#include <vector>

#include "AppKit/NSView.h"
#include "AppKit/NSViewController.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSOperationQueue.h"
#include "QuartzCore/CAScrollLayer.h"
#include "QuartzCore/CATransform3D.h"
#include "ZAKAppKit/ZAKCoverFlowView/ZAKCoverFlowScroller.h"

class ZAKCoverFlowView : public NSView {
    NS_OBJECT(ZAKCoverFlowView, NSView)
protected:
    ZAKCoverFlowView() = default;

public:
    // The item's default size; with autoresizesItems only its aspect counts.
    static constexpr CGFloat kDefaultItemWidth = 140;
    static constexpr CGFloat kDefaultItemHeight = 100;
    // Seconds of a selection change, and with Shift or Caps Lock held.
    static constexpr double kSelectionDuration = 0.7;
    static constexpr double kSlowSelectionDuration = 2.1;

    ~ZAKCoverFlowView() override;
    static void initialize();
    static void describeClass(NSClassMembers<ZAKCoverFlowView>& m);

    Ref<NSView> initWithFrame(const NSRect& frame) override;
    void awakeFromNib() override;

    // --- Properties ---
    Ref<NSArray> content() const { return m_content; }
    void setContent(const Ref<NSArray>& content);
    NSInteger selectionIndex() const { return m_selectionIndex; }
    // Ignored for an index outside the items.
    void setSelectionIndex(NSInteger index);
    // nil for no content or an index out of range.
    Id selectedObject() const;
    // Selects the object; one not in the content is logged and ignored.
    void setSelectedObject(const Id& object);
    Ref<NSString> imageKeyPath() const { return m_imageKeyPath; }
    void setImageKeyPath(const Ref<NSString>& keyPath);
    Ref<NSImage> placeholderIcon() const { return m_placeholderIcon; }
    void setPlaceholderIcon(const Ref<NSImage>& icon) { m_placeholderIcon = icon; }
    // The effective size: with autoresizesItems, derived from the view's
    // height in the stored size's aspect.
    NSSize itemSize() const;
    void setItemSize(NSSize size);
    bool autoresizesItems() const { return m_autoresizesItems; }
    void setAutoresizesItems(bool flag);
    bool showsScrollbar() const { return m_showsScrollbar; }
    void setShowsScrollbar(bool flag);
    Ref<NSViewController> accessoryController() const { return m_accessoryController; }
    void setAccessoryController(const Ref<NSViewController>& controller);
    Id target() const { return m_target.get(); }
    void setTarget(const Id& target) { m_target = target; }
    SEL action() const { return m_action; }
    void setAction(const SEL& action) { m_action = action; }

    // --- Geometry ---
    // The index of the item whose projected image holds the point (view
    // coordinates), the selection tested first; NSNotFound for none.
    NSUInteger indexOfItemAtPoint(NSPoint point) const;
    // The item's projected image rectangle in the root layer; NSZeroRect
    // outside the content.
    NSRect rectForItemAtIndex(NSInteger index) const;
    // Lays the items out at once.
    void refreshLayers();
    // The scroll layer's layout pass (the view lays out its items).
    void layoutSublayersOfLayer(CALayer* layer);

    // --- Events ---
    bool acceptsFirstResponder() const override { return true; }
    bool mouseDownCanMoveWindow() const override { return false; }
    void keyDown(const Ref<NSEvent>& event) override;
    void mouseDown(const Ref<NSEvent>& event) override;
    void scrollWheel(const Ref<NSEvent>& event) override;
    void resizeSubviewsWithOldSize(NSSize oldSize) override;
    void viewWillMoveToSuperview(const Ref<NSView>& superview) override;
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                     const Ref<NSDictionary>& change, void* context) override;

    // --- Parts, for the host and its tests ---
    Ref<ZAKCoverFlowScroller> scroller() const { return m_scroller; }
    Ref<CALayer> rootLayer() const { return m_rootLayer; }
    Ref<CALayer> containerLayer() const { return m_containerLayer; }
    Ref<CAScrollLayer> scrollLayer() const { return m_scrollLayer; }
    Ref<CALayer> edgeShadeLayer() const { return m_edgeShadeLayer; }
    Ref<CALayer> leftShadeLayer() const { return m_leftShadeLayer; }
    Ref<CALayer> rightShadeLayer() const { return m_rightShadeLayer; }
    Ref<CALayer> bottomShadeLayer() const { return m_bottomShadeLayer; }
    // The item layers in content order.
    const std::vector<Ref<CALayer>>& itemLayers() const { return m_itemLayers; }
    Ref<CGImage> placeholderImage() const { return m_placeholder; }
    Ref<CGImage> shadeImage() const { return m_shadeImage; }
    Ref<NSOperationQueue> imageQueue() const { return m_imageQueue; }
    CATransform3D leftTransform() const { return m_leftTransform; }
    CATransform3D rightTransform() const { return m_rightTransform; }

private:
    // The user's way to a new selection: clamped, then written to the bound
    // model when "selectionIndex" is bound.
    void userSelectIndex(NSInteger index);
    void scrollerChange(const Id& sender);
    void storeSelectionIndex(NSInteger index);
    void storeContent(const Ref<NSArray>& content);
    void selectionDidChange(NSInteger index);
    float positionOfSelectedItem() const;
    void scrollToSelection();
    void buildLayers();
    void rebuildContainerConstraints();
    void rebuildShadeConstraints();
    void redrawEdgeShades();
    void recachePlaceholder();
    Ref<CALayer> makeItemLayer(const Id& object);
    void refreshLayer(const Ref<CALayer>& layer, NSUInteger index);
    // Marks the layer (showing the object) as waiting for its image and
    // answers the operation that loads it; layers refreshed together are
    // queued as one batch. A layer just made has had no request before.
    Ref<NSOperation> imageLoadForLayer(const Ref<CALayer>& layer, NSUInteger index, const Id& object,
                                       bool firstRequest);
    void applyImage(const Ref<CALayer>& layer, uint64_t request, const Ref<CGImage>& image);
    void observeObjects(const Ref<NSString>& keyPath, bool observe);

    Ref<NSArray> m_content;
    NSInteger m_selectionIndex = 0;
    Ref<NSString> m_imageKeyPath;
    Ref<NSImage> m_placeholderIcon;
    NSSize m_itemSize{kDefaultItemWidth, kDefaultItemHeight};
    bool m_autoresizesItems = true;
    bool m_showsScrollbar = false;
    Ref<NSViewController> m_accessoryController;
    Weak<NSObject> m_target;
    SEL m_action;

    Ref<ZAKCoverFlowScroller> m_scroller;
    Ref<CALayer> m_rootLayer, m_containerLayer, m_edgeShadeLayer;
    Ref<CALayer> m_leftShadeLayer, m_rightShadeLayer, m_bottomShadeLayer;
    Ref<CAScrollLayer> m_scrollLayer;
    std::vector<Ref<CALayer>> m_itemLayers;
    CATransform3D m_leftTransform, m_rightTransform;
    Ref<CGImage> m_placeholder, m_shadeImage;
    NSSize m_shadedSize{-1, -1};
    Ref<NSOperationQueue> m_imageQueue;
    Id m_agent;  // the scroll layer's layout manager, reaching the view weakly
    uint64_t m_requests = 0;
};
