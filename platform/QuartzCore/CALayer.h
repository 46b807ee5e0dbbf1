#pragma once
// Layers: a rectangle of content placed in its superlayer by position,
// anchor point, zPosition and a 3-D transform about the anchor, with an
// image as contents, a background, border, rounded corners, an optional
// shadow and sublayers. Sublayers are drawn in the layer's plane after its
// sublayerTransform (about the anchor point, bounds origin included), in
// stable zPosition order.
//
// Animations added to a layer change what is shown (the presentation) while
// the model keeps its values; a finished animation that stays (not removed on
// completion) no longer changes the presentation. Changing an animatable
// property of a layer that has been shown (committed in a tree once) runs its
// action: the delegate's actionForLayerForKey, then the actions dictionary
// (NSNull stops the search either way), then the class's default, an
// animation from the presented value to the new one in the current
// transaction's duration and timing.
//
// A root layer is hosted by something that shows it (a layer-backed view):
// the host's redraw handler runs at every frame while an animation runs in
// the tree, and once more when it ends.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CAConstraint.h"
#include "QuartzCore/CAPropertyValue.h"
#include "QuartzCore/CATransform3D.h"

class CALayer;

inline const Ref<NSString> kCAGravityCenter = "center"_ns;
inline const Ref<NSString> kCAGravityResize = "resize"_ns;
inline const Ref<NSString> kCAGravityResizeAspect = "resizeAspect"_ns;

// Action keys for entering and leaving a tree.
inline const Ref<NSString> kCAOnOrderIn = "onOrderIn"_ns;
inline const Ref<NSString> kCAOnOrderOut = "onOrderOut"_ns;

enum CAAutoresizingMask : unsigned {
    kCALayerNotSizable = 0,
    kCALayerMinXMargin = 1U << 0,
    kCALayerWidthSizable = 1U << 1,
    kCALayerMaxXMargin = 1U << 2,
    kCALayerMinYMargin = 1U << 3,
    kCALayerHeightSizable = 1U << 4,
    kCALayerMaxYMargin = 1U << 5,
};

// Optional methods of a layer's delegate (not retained).
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // nil continues the search, NSNull stops it with no action.
    virtual Id actionForLayerForKey(CALayer*, const Ref<NSString>&) { return nullptr; }
};

// What lays out a layer's sublayers (retained by the layer).
class CALayoutManager {
public:
    virtual ~CALayoutManager() = default;
    virtual void layoutSublayersOfLayer(CALayer* layer) = 0;
};

// The values a layer shows at a time: the model's, with running animations
// applied.
struct CALayerState {
    CGRect bounds = CGRectZero;
    CGPoint position = CGPointZero;
    CGPoint anchorPoint = CGPointMake(0.5, 0.5);
    double zPosition = 0;
    double opacity = 1;
    CATransform3D transform;
    CATransform3D sublayerTransform;
    // Colour offsets per instance of a replicator (red, green, blue, alpha).
    double instanceOffsets[4] = {0, 0, 0, 0};
};

class CALayer : public NSObject {
    NS_OBJECT(CALayer, NSObject)
protected:
    CALayer() = default;

public:
    ~CALayer() override;
    static Ref<CALayer> layer() { return make<CALayer>(); }
    static void describeClass(NSClassMembers<CALayer>& m);

    // --- Geometry ---
    CGRect bounds() const { return m_state.bounds; }
    // Any change, of the origin too, marks the layer for layout; a new size
    // resizes autoresizing sublayers.
    void setBounds(const CGRect& bounds);
    CGPoint position() const { return m_state.position; }
    void setPosition(CGPoint p);
    CGPoint anchorPoint() const { return m_state.anchorPoint; }
    void setAnchorPoint(CGPoint p);
    double zPosition() const { return m_state.zPosition; }
    void setZPosition(double z);
    // The bounds placed by position and anchor, the transform ignored.
    CGRect frame() const;
    void setFrame(const CGRect& frame);
    CATransform3D transform() const { return m_state.transform; }
    void setTransform(const CATransform3D& t);
    CATransform3D sublayerTransform() const { return m_state.sublayerTransform; }
    void setSublayerTransform(const CATransform3D& t);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    // The transform shown now: that of a running "transform" animation, else
    // the model's.
    CATransform3D presentationTransform(NSTimeInterval now) const;
    // Layer coordinates to the superlayer's, through the given transform of
    // the layer (about its anchor point) and the zPosition.
    CATransform3D transformToSuperlayer(const CATransform3D& layerTransform) const;

    // --- Appearance ---
    Ref<CGImage> contents() const { return m_contents; }
    void setContents(const Ref<CGImage>& image);
    Ref<NSString> contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(const Ref<NSString>& gravity);
    // The rectangle the contents fill in layer coordinates.
    CGRect contentsRect() const;
    bool isDoubleSided() const { return m_doubleSided; }
    void setDoubleSided(bool flag) { m_doubleSided = flag; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool flag) { m_hidden = flag; }
    float opacity() const { return float(m_state.opacity); }
    void setOpacity(float opacity);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool flag) { m_opaque = flag; }
    Ref<CGColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Ref<CGColor>& colour);
    Ref<CGColor> borderColor() const { return m_borderColor; }
    // nil draws no border whatever the width.
    void setBorderColor(const Ref<CGColor>& colour);
    CGFloat borderWidth() const { return m_borderWidth; }
    void setBorderWidth(CGFloat width);
    CGFloat cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(CGFloat radius);
    // Clips the sublayers (and the contents) to the bounds, corners included.
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool flag) { m_masksToBounds = flag; }
    bool needsDisplayOnBoundsChange() const { return m_needsDisplayOnBoundsChange; }
    void setNeedsDisplayOnBoundsChange(bool flag) { m_needsDisplayOnBoundsChange = flag; }
    // Asks for the layer's own picture (background, contents, border) to be
    // made again at the next frame.
    void setNeedsDisplay();
    // Subclasses that draw their content (gradients, text) answer YES and
    // draw in layer coordinates (y up, the bounds as given).
    virtual bool drawsContent() const { return false; }
    virtual void drawInContext(class CGContext*) const { }
    Ref<NSString> name() const { return m_name; }
    void setName(const Ref<NSString>& name) { m_name = name; }
    Ref<CGColor> shadowColor() const { return m_shadowColor; }
    void setShadowColor(const Ref<CGColor>& colour) { m_shadowColor = colour; }
    CGFloat shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(CGFloat r)
    {
        m_shadowRadius = r;
        extentChanged();
    }
    CGSize shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(CGSize offset)
    {
        m_shadowOffset = offset;
        extentChanged();
    }
    float shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity)
    {
        m_shadowOpacity = opacity;
        extentChanged();
    }

    // --- Tree ---
    const std::vector<Ref<CALayer>>& sublayers() const { return m_sublayers; }
    Ref<CALayer> superlayer() const { return m_superlayer.get(); }
    void addSublayer(const Ref<CALayer>& layer);
    // An index past the end appends.
    void insertSublayerAtIndex(const Ref<CALayer>& layer, size_t index);
    // A sibling that is not a sublayer puts the layer at the front (above) or
    // the back (below).
    void insertSublayerAbove(const Ref<CALayer>& layer, const Ref<CALayer>& sibling);
    void insertSublayerBelow(const Ref<CALayer>& layer, const Ref<CALayer>& sibling);
    void replaceSublayer(const Ref<CALayer>& old, const Ref<CALayer>& replacement);
    void setSublayers(const std::vector<Ref<CALayer>>& layers);
    void removeFromSuperlayer();
    // The sublayers in drawing order: by zPosition, ties in tree order.
    std::vector<Ref<CALayer>> sublayersInDrawingOrder() const;

    // --- Arbitrary keys ---
    // Keys the class does not know are kept on the layer.
    Id valueForUndefinedKey(const Ref<NSString>& key) override;
    void setValueForUndefinedKey(const Id& value, const Ref<NSString>& key) override;

    // --- Actions ---
    Id delegate() const { return m_delegate.get(); }
    void setDelegate(const Id& delegate) { m_delegate = delegate; }
    Ref<NSDictionary> actions() const { return m_actions; }
    void setActions(const Ref<NSDictionary>& actions) { m_actions = actions; }
    // The action for a key: delegate, actions dictionary, the class's
    // default; nil for none (an NSNull anywhere gives nil).
    Id actionForKey(const Ref<NSString>& key);
    // A basic animation for the animatable keys, nil for others.
    virtual Id defaultActionForKey(const Ref<NSString>& key);
    // Whether the key names a property animations and actions can change.
    virtual bool isAnimatableKey(const std::string& key) const;
    // Sublayers keep their depth instead of being flattened into the plane.
    virtual bool preservesDepthOfSublayers() const { return false; }
    // Layer coordinates to the superlayer's bounds coordinates (anchor,
    // transform, position, zPosition) in a state.
    static CATransform3D layerToSuperlayer(const CALayerState& state);
    // Sublayer coordinates (their superlayer space) into a layer's own: the
    // sublayer transform about the anchor, then the flattening into its plane.
    static CATransform3D sublayerSpace(const CALayerState& state, bool preservesDepth);

    // --- Layout ---
    Id layoutManager() const { return m_layoutManager; }
    void setLayoutManager(const Id& manager);
    bool needsLayout() const { return m_needsLayout; }
    void setNeedsLayout();
    // Lays out this layer when marked, then its sublayers that are.
    void layoutIfNeeded();
    // The layout manager's pass, else nothing.
    virtual void layoutSublayers();
    // The size a layout manager gives a layer it does not otherwise size.
    virtual CGSize preferredFrameSize() const { return m_state.bounds.size; }
    const std::vector<Ref<CAConstraint>>& constraints() const { return m_constraints; }
    void setConstraints(const std::vector<Ref<CAConstraint>>& constraints);
    void addConstraint(const Ref<CAConstraint>& constraint);

    // --- Conversions and hit testing ---
    // Through every transform between the two layers (one tree; nil is the
    // root's superlayer space); a point behind the eye or through a singular
    // transform answers NaN coordinates, a rectangle the zero rectangle.
    CGPoint convertPointFromLayer(CGPoint p, const CALayer* layer) const;
    CGPoint convertPointToLayer(CGPoint p, const CALayer* layer) const;
    // The bounding box of the four converted corners.
    CGRect convertRectFromLayer(const CGRect& r, const CALayer* layer) const;
    CGRect convertRectToLayer(const CGRect& r, const CALayer* layer) const;
    // Layer coordinates to the superlayer's, the superlayer's sublayer
    // transform included (model values).
    CATransform3D transformToSuperlayerSpace() const;
    // The part of the bounds inside the nearest enclosing scroll layer's
    // bounds, through the frames between them (sublayer transforms and
    // perspective apart); the bounds when there is none.
    CGRect visibleRect() const;
    bool containsPoint(CGPoint p) const { return CGRectContainsPoint(m_state.bounds, p); }
    // The deepest visible layer under a point of the superlayer's space,
    // sublayers front to back before the layer itself.
    Ref<CALayer> hitTest(CGPoint p);

    // --- Presentation ---
    // A copy of the tree from this layer down with the values shown now.
    Ref<CALayer> presentationLayer();
    // The layer a presentation copy was made of; the layer itself otherwise.
    Ref<CALayer> modelLayer();
    // The model's values with the animations running at that time.
    CALayerState stateAtTime(NSTimeInterval now) const;
    const CALayerState& modelState() const { return m_state; }

    // --- Animations ---
    // Adds a copy started now, replacing one under the same key (whose
    // delegate hears it stopped unfinished).
    void addAnimation(const Ref<CAAnimation>& animation, const Ref<NSString>& key);
    Ref<CAAnimation> animationForKey(const Ref<NSString>& key) const;
    std::vector<Ref<NSString>> animationKeys() const;
    void removeAnimationForKey(const Ref<NSString>& key);
    void removeAllAnimations();
    // An animation in the tree has not yet ended.
    bool hasRunningAnimations(NSTimeInterval now) const;
    // The running transition of the layer at a time.
    struct Transition {
        bool running = false;
        bool reveal = false;
        double progress = 1;
    };
    Transition transitionAtTime(NSTimeInterval now) const;

    // --- Hosting and rendering ---
    // Called at each frame of a running animation in the tree (and when one
    // ends) on the root layer's host.
    void setHostRedrawHandler(std::function<void()> handler) { m_hostRedraw = std::move(handler); }
    // Asks the host of this root layer, if any, to draw the tree again; a
    // committed change to the tree does.
    void redrawHost();
    // The top of the tree the layer is in (the layer itself when it has no
    // superlayer).
    Ref<CALayer> rootLayer();
    // One frame: ends the animations whose time ran out (removing those
    // removed on completion and telling their delegates after the host
    // redrew) and asks the host to redraw. Run by the frame clock.
    void advanceAnimations(NSTimeInterval now);
    // Counts changes of the layer's own picture (contents, colours, border,
    // corners, bounds size, subclass drawing); the renderer keeps what it
    // made of it until the count changes.
    uint64_t displayGeneration() const { return m_displayGeneration; }
    // The renderer's cache for this layer.
    std::shared_ptr<void>& rendererCache() { return m_rendererCache; }
    // Whether the renderer's bound of what the sublayers draw still holds.
    // A change below (geometry, contents, shadow, animations, sublayers)
    // marks it out of date here and up the tree, stopping at a layer already
    // out of date: a bound is only made once those below it are made.
    bool sublayerBoundIsCurrent() const { return m_sublayerBoundCurrent; }
    void markSublayerBoundCurrent() { m_sublayerBoundCurrent = true; }
    bool hasAnimations() const { return !m_animations.empty(); }
    // Layers whose properties changed become shown when the transaction that
    // changed them commits while they are in a tree or hosted.
    bool hasBeenCommitted() const { return m_committed; }
    void markCommitted();

protected:
    // Copies the class's own values into a presentation copy.
    virtual void copyLayerValuesFrom(const CALayer& other);
    // Stores a changed animatable value and runs its action.
    void changeAnimatable(const char* key, const CAPropertyValue& from);
    // The value of an animatable key in a state.
    virtual CAPropertyValue valueInState(const std::string& key, const CALayerState& state) const;
    virtual void setValueInState(const std::string& key, const CAPropertyValue& value, CALayerState& state) const;
    void pictureChanged() { ++m_displayGeneration; }
    // Where the layer or its sublayers draw changed: the renderer's bounds
    // above are out of date.
    void extentChanged();
    CALayerState& mutableState() { return m_state; }

private:
    struct Attached {
        Ref<NSString> key;
        Ref<CAAnimation> animation;
        bool ended = false;
        // Transactions waiting for the animation to stop.
        std::vector<std::shared_ptr<struct CATransactionCompletion>> waiting;
        // A basic animation's key path, read once: the attached copy is the
        // layer's own, and every frame asks for it.
        std::string keyPath = {};
        bool animatable = false;  // the key path names an animatable property
    };
    void stopped(Attached& attached, bool finished);
    void collectEnded(NSTimeInterval now, std::vector<std::pair<Ref<CALayer>, Attached>>& ended);
    void attachSublayer(const Ref<CALayer>& layer, size_t index);
    void markLayoutAbove();
    void autoresizeSublayers(CGSize oldSize);
    void noteChanged();
    CAPropertyValue presentedValue(const std::string& key) const;

    CALayerState m_state;
    unsigned m_autoresizingMask = 0;
    Ref<CGImage> m_contents;
    Ref<NSString> m_contentsGravity = kCAGravityResize;
    bool m_doubleSided = true;
    bool m_hidden = false;
    bool m_opaque = false;
    bool m_masksToBounds = false;
    bool m_needsDisplayOnBoundsChange = false;
    bool m_needsLayout = false;
    // A layer further down may need layout: layoutIfNeeded walks only such
    // branches (set on every superlayer up from a marked layer).
    bool m_layoutBelow = false;
    bool m_committed = false;
    bool m_sublayerBoundCurrent = false;
    Ref<CGColor> m_backgroundColor;
    Ref<CGColor> m_borderColor;
    CGFloat m_borderWidth = 0;
    CGFloat m_cornerRadius = 0;
    Ref<NSString> m_name;
    Ref<CGColor> m_shadowColor;
    CGFloat m_shadowRadius = 3;
    CGSize m_shadowOffset = CGSizeMake(0, -3);
    float m_shadowOpacity = 0;
    std::vector<Ref<CALayer>> m_sublayers;
    Weak<CALayer> m_superlayer;
    Weak<NSObject> m_delegate;
    Ref<NSDictionary> m_actions;
    Id m_layoutManager;
    std::vector<Ref<CAConstraint>> m_constraints;
    std::unordered_map<std::string, Id> m_values;
    std::vector<Attached> m_animations;
    Weak<CALayer> m_modelLayer;
    std::function<void()> m_hostRedraw;
    uint64_t m_displayGeneration = 0;
    std::shared_ptr<void> m_rendererCache;
};
