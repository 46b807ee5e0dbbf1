#pragma once
// A cover-flow control: a horizontal strip of item images in perspective,
// the selected item facing the viewer in the middle, the others turned away
// and stacked on either side, each with an optional darkened reflection; a
// title line shows the selected item's title and a small bar with a knob at
// the bottom shows where the selection is. Items come from an array
// controller bound to NSContentArrayBinding, or else from a data source;
// their images are decoded on the view's operation queue, cached by item
// identifier and representation and put on the layers on the main queue.
#include <memory>
#include <optional>

#include "AppKit/NSAccessibility.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSDragging.h"
#include "Foundation/NSCache.h"
#include "Foundation/NSIndexSet.h"
#include "Foundation/NSOperationQueue.h"
#include "KQFlowView/KQFlowViewDataSource.h"
#include "KQFlowView/KQFlowViewDelegate.h"
#include "KQFlowView/KQFlowViewItem.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CAReplicatorLayer.h"
#include "QuartzCore/CAScrollLayer.h"
#include "QuartzCore/CATextLayer.h"

class KQFlowViewLayerAgent;
struct KQFlowViewArrivals;

inline const Ref<NSString> KQFlowViewTitleLayerName = "KQFlowViewTitleLayer"_ns;
inline const Ref<NSString> KQFlowViewContainerLayerName = "KQFlowViewContainerLayer"_ns;
inline const Ref<NSString> KQFlowViewScrollBarLayerName = "KQFlowViewScrollBarLayerName"_ns;
inline const Ref<NSString> KQFlowViewScrollKnobLayerName = "KQFlowViewScrollKnobLayerName"_ns;
inline const Ref<NSString> KQFlowViewContentLayerName = "KQFlowViewContentLayer"_ns;

class KQFlowView : public NSControl, public NSAccessibility, public NSDraggingDestination {
    NS_OBJECT(KQFlowView, NSControl)
protected:
    KQFlowView() = default;

public:
    ~KQFlowView() override;
    static void initialize();
    static const NSClass& cellClass();
    const NSClass& cellClassOfControl() const override { return cellClass(); }
    static void describeClass(NSClassMembers<KQFlowView>& m);

    Ref<NSView> initWithFrame(const NSRect& frame) override;
    Id initWithCoder(NSCoder* coder) override;
    void encodeWithCoder(NSCoder* coder) const override;

    // --- Properties ---
    Id dataSource() const { return m_dataSource.get(); }
    void setDataSource(const Id& source) { m_dataSource = source; }
    Id delegate() const { return m_delegate.get(); }
    void setDelegate(const Id& delegate) { m_delegate = delegate; }
    double stackedAngle() const { return m_stackedAngle; }
    void setStackedAngle(double angle);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    double selectedScale() const { return m_selectedScale; }
    void setSelectedScale(double scale) { m_selectedScale = scale; }
    double stackedScale() const { return m_stackedScale; }
    void setStackedScale(double scale) { m_stackedScale = scale; }
    double reflectionOffset() const { return m_reflectionOffset; }
    void setReflectionOffset(double offset);
    bool showsReflection() const { return m_showsReflection; }
    void setShowsReflection(bool flag);
    CATransform3D perspective() const { return m_perspective; }
    void setPerspective(const CATransform3D& t) { m_perspective = t; }
    double scrollDuration() const { return m_scrollDuration; }
    void setScrollDuration(double seconds) { m_scrollDuration = seconds; }
    double itemScale() const { return m_itemScale; }
    void setItemScale(double scale);
    double previewScale() const { return m_previewScale; }
    void setPreviewScale(double scale);
    NSUInteger selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(NSUInteger index);
    bool canControlQuickLookPanel() const { return m_canControlQuickLookPanel; }
    void setCanControlQuickLookPanel(bool flag) { m_canControlQuickLookPanel = flag; }
    Ref<NSString> title() const;
    void setTitle(const Ref<NSString>& title);
    void setTitleFont(const Id& font);
    void setTitleSize(CGFloat size);
    void setTitleColor(const Ref<NSColor>& colour);
    NSUInteger numberOfItems() const { return m_numberOfItems; }
    Ref<NSIndexSet> visibleItemIndexes() const { return m_visibleItemIndexes; }
    CATransform3D leftTransform() const { return m_leftTransform; }
    CATransform3D rightTransform() const { return m_rightTransform; }
    // 0 with no visible items; never below 0 when the selection lies outside
    // the visible range.
    NSUInteger maximumNumberOfStackedVisibleItems() const;

    // --- Bindings ---
    // Binding NSContentArrayBinding (to an array controller's
    // "arrangedObjects") makes the bound array the items, in place of the
    // data source's; each change of it reloads the view, and a selection made
    // here becomes the controller's selectionIndex. The key paths, when set,
    // are where a bound item's image, its kind, identifier and title are read
    // (otherwise through KQFlowViewItem), and where it is observed.
    void unbind(const Ref<NSString>& binding) override;
    bool bindingsEnabled() const;
    // The bound items (the binding's value).
    Ref<NSArray> contentArray() const { return m_contentArray; }
    void setContentArray(const Id& array);
    Ref<NSArray> observedItems() const { return m_observedItems; }
    Ref<NSString> imageRepresentationKeyPath() const { return m_representationKeyPath; }
    void setImageRepresentationKeyPath(const Ref<NSString>& keyPath);
    Ref<NSString> imageRepresentationTypeKeyPath() const { return m_representationTypeKeyPath; }
    void setImageRepresentationTypeKeyPath(const Ref<NSString>& keyPath);
    Ref<NSString> imageUIDKeyPath() const { return m_uidKeyPath; }
    void setImageUIDKeyPath(const Ref<NSString>& keyPath);
    Ref<NSString> imageTitleKeyPath() const { return m_titleKeyPath; }
    void setImageTitleKeyPath(const Ref<NSString>& keyPath);
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                     const Ref<NSDictionary>& change, void* context) override;

    // --- Layers ---
    Ref<CAGradientLayer> backgroundLayer() const { return m_backgroundLayer; }
    Ref<CATextLayer> titleLayer() const { return m_titleLayer; }
    Ref<CALayer> containerLayer() const { return m_containerLayer; }
    Ref<CAScrollLayer> scrollLayer() const { return m_scrollLayer; }
    Ref<CALayer> scrollBarLayer() const { return m_scrollBarLayer; }
    Ref<CAGradientLayer> scrollKnobLayer() const { return m_scrollKnobLayer; }
    Ref<CALayer> selectedLayer() const { return m_selectedLayer; }
    void setSelectedLayer(const Ref<CALayer>& layer);
    Ref<CALayer> highlightedLayer() const { return m_highlightedLayer; }
    void setHighlightedLayer(const Ref<CALayer>& layer);
    Ref<CAReplicatorLayer> itemLayerAtIndex(NSUInteger index) const;
    Ref<CALayer> imageLayerAtIndex(NSUInteger index) const;
    bool isDraggingKnob() const { return m_draggingKnob; }
    void setDraggingKnob(bool flag);

    // --- Geometry ---
    CGSize itemSizeForRect(const CGRect& rect) const;
    static double angleScaleForAngle(double angle) { return 1 - angle / 90; }
    static double horizontalOffsetForItem(NSUInteger index, double itemWidth, double angle, double spacing,
                                          NSUInteger selected);
    CGRect rectForItem(NSUInteger index, CGSize itemSize) const;
    CGPoint selectedScrollPoint() const;
    static CGRect boundsFromContentWithAspectRatio(double ratio, const CGRect& itemRect);
    void setFrameForLayer(const Ref<CAReplicatorLayer>& layer, NSUInteger index, CGSize itemSize);
    // The scroll layer's layout pass (it is the scroll layer's layout manager).
    void layoutSublayersOfLayer(CALayer* layer);
    // The scroll layer's actions: none during live resize.
    Id actionForLayerForKey(CALayer* layer, const Ref<NSString>& key);
    // "spacing" and "stackedAngle" animate through the animator.
    static Id defaultAnimationForKey(const Ref<NSString>& key);
    Id defaultAnimationForKeyOfClass(const Ref<NSString>& key) const override { return defaultAnimationForKey(key); }
    void updateSelectionInRange(NSRange range);
    void updateScrollKnob();
    void updateReflection();
    void calculateVisibleItems();

    // --- Content ---
    // One item layer per item (queued layers reused), images requested, item
    // 0 selected on the first load.
    void reloadContent();
    void updateImages();
    void updateImageLayerAtIndex(NSUInteger index);
    // An item's picture arrived (main queue): shown only when the content
    // layer still waits for that picture (its item's identifier and
    // representation); ignored when the layer was reused, taken out, or asked
    // for another representation meanwhile. A picture of a new shape places
    // its item again, and only that item.
    void applyImage(const Ref<CGImage>& image, const Ref<CALayer>& contentLayer, const Id& pictureKey);
    Ref<NSOperationQueue> operationQueue() const { return m_operationQueue; }
    Ref<NSCache> imageCache() const { return m_imageCache; }

    // --- Events ---
    bool acceptsFirstResponder() const override { return true; }
    bool canBecomeKeyView() const override { return true; }
    bool needsPanelToBecomeKey() const override { return true; }
    bool isOpaque() const override { return true; }
    void moveLeft(const Id& sender);
    void moveRight(const Id& sender);
    // The arrow keys move the selection, Home and End select the first and
    // last item; Delete and Forward Delete ask the data source to remove the
    // selected item, and reload when it did. A click on the bar beside the
    // knob pages toward the click.
    void keyDown(const Ref<NSEvent>& event) override;
    void mouseDown(const Ref<NSEvent>& event) override;
    void mouseDragged(const Ref<NSEvent>& event) override;
    void mouseUp(const Ref<NSEvent>& event) override;
    void scrollWheel(const Ref<NSEvent>& event) override;
    void viewWillMoveToWindow(const Ref<NSWindow>& window) override;
    void viewDidEndLiveResize() override;
    void updateTrackingAreas() override;
    void setFrameSize(NSSize size) override;
    // The index of the item whose picture is under a point of the view.
    NSUInteger indexOfItemAtPoint(NSPoint point) const;
    // A layer's frame in the view's coordinates, through every transform.
    NSRect rectInViewForLayer(const Ref<CALayer>& layer) const;

    // --- Drag and drop ---
    // URLs dropped onto an item: the data source validates the drop on the
    // item under the pointer (highlighted while the drop is possible) and
    // accepts it; without those methods nothing is dropped. Dragging an item
    // out writes it to the drag pasteboard through the data source.
    std::optional<NSDragOperation> draggingEntered(const Ref<NSDraggingInfo>& info) override;
    std::optional<NSDragOperation> draggingUpdated(const Ref<NSDraggingInfo>& info) override;
    void draggingExited(const Ref<NSDraggingInfo>& info) override;
    std::optional<bool> performDragOperation(const Ref<NSDraggingInfo>& info) override;
    void concludeDragOperation(const Ref<NSDraggingInfo>& info) override;
    void draggingEnded(const Ref<NSDraggingInfo>& info) override;

    // --- Accessibility ---
    bool accessibilityIsIgnored() const override { return false; }
    Ref<NSArray> accessibilityAttributeNames() const override;
    Id accessibilityAttributeValue(const Ref<NSString>& attribute) const override;
    Id accessibilityHitTest(NSPoint screenPoint) const override;

private:
    friend class KQFlowViewLayerAgent;
    void setDefaults();
    // Lays the title out again at the size of its text.
    void fitTitle();
    void makeContainers();
    void setupLayers();
    Ref<CAGradientLayer> createBackgroundLayer();
    Ref<CATextLayer> createTitleLayer();
    Ref<CALayer> createContainerLayer();
    Ref<CAScrollLayer> createScrollLayer();
    Ref<CALayer> createScrollBarLayer();
    Ref<CAReplicatorLayer> createItemLayerWithIndex(NSUInteger index);
    Ref<CALayer> createImageLayer();
    void setAttributesForItemContentLayer(const Ref<CALayer>& layer, NSUInteger index);
    void layoutItemLayersInRange(NSRange range);
    void selectLayerAtIndex(NSUInteger index);
    void deselectLayerAtIndex(NSUInteger index);
    void highlightLayer(const Ref<CALayer>& layer, bool highlighted, CGFloat radius, const Ref<NSColor>& colour);
    void setupTrackingAreas();
    void enqeueItemLayer(const Ref<CAReplicatorLayer>& layer);
    Ref<CAReplicatorLayer> deqeueItemLayer();
    Id itemAtIndex(NSUInteger index) const;
    Ref<NSString> titleOfItem(NSUInteger index) const;
    // What an item gives, at the key path when one is set.
    Id itemValue(const Id& item, const Ref<NSString>& keyPath, Id (*fromItem)(KQFlowViewItem&)) const;
    Ref<NSString> uidOfItem(const Id& item) const;
    Ref<NSString> representationTypeOfItem(const Id& item) const;
    Id representationOfItem(const Id& item) const;
    void observeItems(const Ref<NSArray>& items);
    void replaceItemKeyPath(Ref<NSString>& slot, const Ref<NSString>& keyPath, bool dropsImages);
    void refreshItemAtIndex(NSUInteger index, bool dropsImage);
    // The request of an item's picture, to be queued; nil when the picture
    // is shown or on its way, or was cached and is shown now.
    Ref<NSOperation> imageRequestAtIndex(NSUInteger index);
    // Shows every picture that arrived since the last time (main queue).
    void applyArrivedPictures();
    NSDragOperation proposeDrop(const Ref<NSDraggingInfo>& info);
    void startItemDrag(const Ref<NSEvent>& event);
    void moveKnobTo(double x);
    // Moves the selection by the items the knob stands for (-1 left, 1 right).
    void pageTowards(int direction);
    // Delete and Forward Delete: the data source removes the selected item.
    // NO when it cannot be asked.
    bool removeSelectedItem();

    Weak<NSObject> m_dataSource;
    Weak<NSObject> m_delegate;
    double m_stackedAngle = 70;
    double m_spacing = 50;
    double m_selectedScale = 200;
    double m_stackedScale = -200;
    double m_reflectionOffset = -0.4;
    bool m_showsReflection = true;
    CATransform3D m_perspective;
    double m_scrollDuration = 0.4;
    double m_itemScale = 1;
    double m_previewScale = 0.25;
    NSUInteger m_selectedIndex = NSNotFound;
    bool m_canControlQuickLookPanel = false;
    NSUInteger m_numberOfItems = 0;
    Ref<NSIndexSet> m_visibleItemIndexes;
    CATransform3D m_leftTransform, m_rightTransform;

    Ref<CAGradientLayer> m_backgroundLayer;
    Ref<CATextLayer> m_titleLayer;
    Ref<CALayer> m_containerLayer;
    Ref<CAScrollLayer> m_scrollLayer;
    Ref<CALayer> m_scrollBarLayer;
    Ref<CAGradientLayer> m_scrollKnobLayer;
    Ref<CALayer> m_selectedLayer, m_highlightedLayer;
    Id m_agent;  // the scroll layer's layout manager and delegate
    Id m_listElement, m_scrollBarElement;

    Ref<NSOperationQueue> m_operationQueue;
    Ref<NSCache> m_imageCache;
    // Pictures made on the queue, waiting for the main queue to show them.
    std::shared_ptr<KQFlowViewArrivals> m_arrivals;
    std::vector<Ref<CAReplicatorLayer>> m_layerQueue;
    bool m_draggingKnob = false;
    double m_mouseDownInKnob = 0;

    Ref<NSArray> m_contentArray, m_observedItems;
    Ref<NSString> m_representationKeyPath, m_representationTypeKeyPath, m_uidKeyPath, m_titleKeyPath;
    // The press on an item that a drag may start from.
    Ref<NSEvent> m_itemPress;
    NSUInteger m_itemPressIndex = NSNotFound;
};
