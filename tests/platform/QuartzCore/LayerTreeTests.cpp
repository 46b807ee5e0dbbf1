/*
 * Tests for the layer tree around the renderer. They cover archiving boxed transforms, converting
 * points and rects through perspective, hit testing and its presentation copy, constraint and
 * autoresizing layout, sublayer order and key-value storage, and scroll-layer visibility. They
 * also cover transactions: implicit animations, switching actions off, asking the host to redraw,
 * and completion blocks. ShownLayer puts a layer in a committed root on the virtual clock, which
 * the transaction tests need before a change can animate. NullActions answers a null action for
 * "position" only.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CoreGraphics/CGImage.h"
#include "Foundation/Clock.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "QuartzCore/CAConstraintLayoutManager.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CAScrollLayer.h"
#include "QuartzCore/CATransaction.h"
#include "QuartzCore/CATransform3DValue.h"

namespace {

// Only m34 is set, to -1/distance, the perspective term for an eye that far away.
CATransform3D perspective(double distance)
{
    CATransform3D p;
    p.m34 = -1.0 / distance;
    return p;
}

Ref<CALayer> layerWithFrame(const CGRect& frame, const char* name = nullptr)
{
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    if (name) layer->setName(NSString::stringWithUTF8String(name));
    return layer;
}

class NullActions : public NSObject, public CALayerDelegate {
    NS_OBJECT(NullActions, NSObject)
protected:
    NullActions() = default;

public:
    // Returns NSNull for "position", which turns off just that key's action. It returns nullptr
    // for every other key, so those keys fall through to the default actions.
    Id actionForLayerForKey(CALayer*, const Ref<NSString>& key) override
    {
        return key->isEqualToString("position"_ns) ? Id(NSNull::null()) : nullptr;
    }
};
NS_CLASS_DEFINE(NullActions)

// A shown layer in a root, its changes committed.
struct ShownLayer {
    Ref<CALayer> root = layerWithFrame(CGRectMake(0, 0, 500, 500));
    Ref<CALayer> layer = layerWithFrame(CGRectMake(0, 0, 100, 100));
    // The flush commits the insertion, so the layer counts as shown in a tree. The transaction
    // tests rely on this, because a layer never shown does not animate.
    ShownLayer()
    {
        Clock::useVirtualClock();
        root->addSublayer(layer);
        CATransaction::flush();
    }
};

}

TEST(Transform3D, BoxedTransformsSurviveAKeyedArchive)
{
    const CATransform3D t = CATransform3DConcat(CATransform3DMakeRotation(0.7, 0, 1, 0), perspective(1500));
    auto boxed = NSValueExt::valueWithCATransform3D(t);
    // The round trip through the box, and then through the archive, must give back the exact same
    // elements.
    EXPECT_EQ(NSValueExt::CATransform3DValue(boxed.get()), t);
    auto back = dynamic_ref_cast<NSValue>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(boxed)));
    ASSERT_TRUE(back);
    EXPECT_EQ(NSValueExt::CATransform3DValue(back.get()), t);
    // Another kind of value reads as the identity.
    EXPECT_TRUE(CATransform3DIsIdentity(NSValueExt::CATransform3DValue(NSValue::valueWithPoint({1, 2}).get())));
}

TEST(LayerGeometry, DepthUnderTheSuperlayersPerspectiveScalesAboutItsAnchor)
{
    auto parent = layerWithFrame(CGRectMake(0, 0, 400, 400));
    parent->setSublayerTransform(perspective(420));
    auto child = layerWithFrame(CGRectMake(150, 150, 100, 100));
    child->setZPosition(100);
    parent->addSublayer(child);
    const CGRect shown = child->convertRectToLayer(child->bounds(), parent.get());
    // At z = 100 with the eye at 420, the scale is 420 / (420 - 100) = 1.3125, so width 100 shows
    // as 131.25. The centre stays at 200 because the vanishing point is there.
    EXPECT_NEAR(shown.size.width, 131.25, 1e-9);
    EXPECT_NEAR(NSMidX(shown), 200, 1e-9);
    // The vanishing point follows the bounds origin (a scrolled layer).
    parent->setBounds(CGRectMake(100, 0, 400, 400));
    const CGRect scrolled = child->convertRectToLayer(child->bounds(), parent.get());
    EXPECT_NEAR(scrolled.size.width, 131.25, 1e-9);
    // With bounds origin x = 100, the vanishing point moves to 100 + 400/2 = 300. The child's
    // centre at 200 is scaled away from it: 300 - 100 × 1.3125 = 168.75.
    EXPECT_NEAR(NSMidX(scrolled), 300 - (300 - 200) * 1.3125, 1e-9);
    // Round trip of a point, and a layer behind the eye converts to zero.
    const CGPoint p = child->convertPointToLayer(CGPointMake(10, 20), parent.get());
    const CGPoint q = child->convertPointFromLayer(p, parent.get());
    EXPECT_NEAR(q.x, 10, 1e-9);
    EXPECT_NEAR(q.y, 20, 1e-9);
    // z = 500 is past the eye at 420, so the conversion gives CGRectZero.
    child->setZPosition(500);
    EXPECT_TRUE(CGRectEqualToRect(child->convertRectToLayer(child->bounds(), parent.get()), CGRectZero));
}

TEST(LayerGeometry, HitTestingFollowsRotationsAndThePresentation)
{
    auto root = layerWithFrame(CGRectMake(0, 0, 400, 400));
    auto turned = layerWithFrame(CGRectMake(100, 150, 200, 100));
    turned->setTransform(CATransform3DMakeRotation(M_PI / 2, 0, 0, 1));  // now 100 wide, 200 tall
    root->addSublayer(turned);
    auto inner = layerWithFrame(CGRectMake(0, 0, 20, 20));
    turned->addSublayer(inner);
    const struct {
        CGPoint p;
        CALayer* expected;
    } cases[] = {
        {{200, 290}, turned.get()}, {{120, 200}, root.get()}, {{240, 110}, inner.get()}, {{500, 500}, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(root->hitTest(c.p).get(), c.expected);
    }
    // The presentation tree answers its model layers.
    auto shown = root->presentationLayer();
    auto hit = shown->hitTest(CGPointMake(200, 290));
    ASSERT_TRUE(hit);
    // The hit is a presentation copy, not the model layer, and modelLayer leads back to it.
    EXPECT_NE(hit.get(), turned.get());
    EXPECT_EQ(hit->modelLayer().get(), turned.get());
}

TEST(LayerLayout, ConstraintsPlaceSublayersBySuperlayerAndSibling)
{
    using A = CAConstraintAttribute;
    const struct {
        const char* what;
        std::vector<std::tuple<A, const char*, A, double, double>> constraints;
        CGRect expected;
    } cases[] = {
        {"offset",
         {{kCAConstraintMinY, "superlayer", kCAConstraintMinY, 1, 50},
          {kCAConstraintMidX, "superlayer", kCAConstraintMidX, 1, 0}},
         CGRectMake(375, 50, 50, 20)},
        {"scale",
         {{kCAConstraintWidth, "superlayer", kCAConstraintWidth, 0.75, 0},
          {kCAConstraintMidX, "superlayer", kCAConstraintMidX, 1, 0},
          {kCAConstraintMinY, "superlayer", kCAConstraintMinY, 1, 10}},
         CGRectMake(100, 10, 600, 20)},
        {"sibling",
         {{kCAConstraintMinY, "title", kCAConstraintMaxY, 1, 0},
          {kCAConstraintMaxY, "superlayer", kCAConstraintMaxY, 1, 0},
          {kCAConstraintWidth, "superlayer", kCAConstraintWidth, 1, 0},
          {kCAConstraintMidX, "superlayer", kCAConstraintMidX, 1, 0}},
         CGRectMake(0, 90, 800, 510)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = layerWithFrame(CGRectMake(0, 0, 800, 600));
        root->setLayoutManager(CAConstraintLayoutManager::layoutManager());
        auto subject = layerWithFrame(CGRectMake(0, 0, 50, 20));
        root->addSublayer(subject);
        // The sibling comes later in the tree: it is placed first anyway.
        auto title = layerWithFrame(CGRectMake(0, 0, 100, 40), "title");
        title->addConstraint(
            CAConstraint::constraintWithAttributeOffset(kCAConstraintMinY, "superlayer"_ns, kCAConstraintMinY, 50));
        root->addSublayer(title);
        for (const auto& [attribute, source, sourceAttribute, scale, offset] : c.constraints)
            subject->addConstraint(CAConstraint::constraintWithAttribute(
                attribute, NSString::stringWithUTF8String(source), sourceAttribute, scale, offset));
        root->layoutIfNeeded();
        EXPECT_TRUE(CGRectEqualToRect(subject->frame(), c.expected))
            << subject->frame().origin.x << ", " << subject->frame().origin.y << ", " << subject->frame().size.width
            << " x " << subject->frame().size.height;
    }
    // Removing a constraint leaves the layer where it was and frees the axis.
    auto root = layerWithFrame(CGRectMake(0, 0, 800, 600));
    root->setLayoutManager(CAConstraintLayoutManager::layoutManager());
    auto layer = layerWithFrame(CGRectMake(0, 0, 50, 20));
    root->addSublayer(layer);
    layer->addConstraint(
        CAConstraint::constraintWithAttributeOffset(kCAConstraintMaxX, "superlayer"_ns, kCAConstraintMaxX, 0));
    root->layoutIfNeeded();
    EXPECT_EQ(layer->frame().origin.x, 750);
    // Clearing the constraints keeps the last frame, x = 750. The root then grows to 1000 wide,
    // and the layer does not follow.
    layer->setConstraints({});
    root->setBounds(CGRectMake(0, 0, 1000, 600));
    root->layoutIfNeeded();
    EXPECT_EQ(layer->frame().origin.x, 750);
}

TEST(LayerLayout, BoundsChangesMarkForLayoutAndResizeAutoresizingSublayers)
{
    auto root = layerWithFrame(CGRectMake(0, 0, 200, 100));
    auto filler = layerWithFrame(CGRectMake(10, 10, 180, 80));
    filler->setAutoresizingMask(kCALayerWidthSizable | kCALayerHeightSizable);
    auto pinned = layerWithFrame(CGRectMake(150, 10, 40, 20));
    pinned->setAutoresizingMask(kCALayerMinXMargin);
    root->addSublayer(filler);
    root->addSublayer(pinned);
    root->layoutIfNeeded();
    EXPECT_FALSE(root->needsLayout());
    // Changing only the bounds origin still marks the layer for layout.
    root->setBounds(CGRectMake(5, 0, 200, 100));  // the origin alone
    EXPECT_TRUE(root->needsLayout());
    // Autoresizing happens inside setBounds itself, with no layout pass in between. The size grows
    // by 100 × 50: the filler goes from 180 × 80 to 280 × 130, and the pinned layer's flexible
    // left margin moves it from x = 150 to 250.
    root->setBounds(CGRectMake(5, 0, 300, 150));
    EXPECT_TRUE(CGRectEqualToRect(filler->frame(), CGRectMake(10, 10, 280, 130)));
    EXPECT_TRUE(CGRectEqualToRect(pinned->frame(), CGRectMake(250, 10, 40, 20)));
}

TEST(LayerTree, InsertionKeysAndDrawingOrder)
{
    auto root = CALayer::layer();
    auto a = layerWithFrame(CGRectZero, "a"), b = layerWithFrame(CGRectZero, "b");
    auto c = layerWithFrame(CGRectZero, "c"), d = layerWithFrame(CGRectZero, "d");
    root->addSublayer(a);
    root->insertSublayerAbove(c, a);
    root->insertSublayerBelow(b, c);
    // Building the order step by step: [a], then [a, c], then [a, b, c], and finally [d, a, b, c]
    // after inserting d at index 0.
    root->insertSublayerAtIndex(d, 0);
    auto names = [](const std::vector<Ref<CALayer>>& layers) {
        std::string s;
        for (const auto& l : layers) s += l->name()->UTF8String();
        return s;
    };
    EXPECT_EQ(names(root->sublayers()), "dabc");
    a->setZPosition(1);
    d->setZPosition(1);
    c->setZPosition(-1);
    // Sorted by zPosition ascending: c (-1), b (0), then d and a (both 1) in tree order.
    EXPECT_EQ(names(root->sublayersInDrawingOrder()), "cbda");  // ties keep tree order
    // Keys the class does not know stay on the layer; known ones are properties.
    a->setValueForKey(NSNumber::numberWithInt(7), "index"_ns);
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(a->valueForKey("index"_ns))->intValue(), 7);
    EXPECT_FALSE(a->valueForKey("missing"_ns));
    // zPosition is a known property, so the value goes through its setter rather than into the
    // layer's own storage.
    a->setValueForKey(NSNumber::numberWithDouble(3), "zPosition"_ns);
    EXPECT_EQ(a->zPosition(), 3);
}

TEST(ScrollLayer, ScrollsOnlyAlongItsModeAndBoundsWhatIsVisible)
{
    auto scroller = CAScrollLayer::layer();
    scroller->setFrame(CGRectMake(0, 0, 300, 100));
    scroller->setScrollMode(kCAScrollHorizontally);
    scroller->scrollToPoint(CGPointMake(250, 40));
    // Horizontal mode drops the y of the target point, so (250, 40) scrolls to (250, 0).
    EXPECT_TRUE(CGPointEqualToPoint(scroller->bounds().origin, CGPointMake(250, 0)));
    const struct {
        double x;
        CGRect visible;
    } cases[] = {
        {100, CGRectZero}, {300, CGRectMake(0, 0, 100, 100)}, {500, CGRectMake(0, 0, 50, 100)}, {550, CGRectZero}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        auto item = layerWithFrame(CGRectMake(c.x, 0, 100, 100));
        item->setZPosition(-200);  // depth and perspective do not count
        scroller->setSublayerTransform(perspective(1500));
        scroller->addSublayer(item);
        EXPECT_TRUE(CGRectEqualToRect(item->visibleRect(), c.visible));
        item->removeFromSuperlayer();
    }
}

TEST(Transaction, ImplicitMovesEaseFromThePresentedValue)
{
    ShownLayer shown;
    auto& layer = shown.layer;
    const NSTimeInterval start = Clock::now();
    CATransaction::begin();
    CATransaction::setAnimationDuration(1);
    CATransaction::setAnimationTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
    layer->setPosition(CGPointMake(1050, 50));
    CATransaction::commit();
    // The model takes the new value at once; only the presentation is animated.
    EXPECT_EQ(layer->position().x, 1050);  // the model at once
    Clock::advance(0.5);
    // The shown position is 50 + 1000 × the eased fraction at half time, about 734.6.
    EXPECT_NEAR(layer->presentationLayer()->position().x, 50 + 1000 * 0.6846, 1.0);
    EXPECT_NEAR((layer->stateAtTime(start + 0.5).position.x - 50) / 1000, 0.6846, 0.001);
    // A new value half-way starts from where the layer is shown.
    layer->setPosition(CGPointMake(50, 50));
    CATransaction::flush();
    auto back = dynamic_ref_cast<CABasicAnimation>(layer->animationForKey("position"_ns));
    ASSERT_TRUE(back && back->fromValue());
    EXPECT_NEAR(back->fromValue()->point().x, 50 + 1000 * 0.6846, 1.0);
}

TEST(Transaction, ActionsCanBeSwitchedOff)
{
    const struct {
        const char* what;
        // Answers what the layer must keep alive (its delegate is weak).
        std::function<Id(CALayer&)> setUp;
        bool disable;
    } cases[] = {
        {"disabled", [](CALayer&) { return Id(); }, true},
        {"null action",
         [](CALayer& l) {
             l.setActions(NSDictionary::dictionaryWithObjectForKey(NSNull::null(), "position"_ns));
             return Id();
         },
         false},
        {"null from the delegate",
         [](CALayer& l) {
             Id delegate = NSObject::make<NullActions>();
             l.setDelegate(delegate);
             return delegate;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShownLayer shown;
        // The returned value is held for the whole case so that a delegate, held weakly by the
        // layer, stays alive.
        const Id kept = c.setUp(*shown.layer);
        CATransaction::begin();
        CATransaction::setDisableActions(c.disable);
        shown.layer->setPosition(CGPointMake(300, 300));
        shown.layer->setZPosition(5);
        CATransaction::commit();
        // All three ways turn off position. zPosition is animated only when the whole transaction
        // disables actions.
        EXPECT_FALSE(shown.layer->animationForKey("position"_ns));
        // Other keys still animate unless all are off.
        EXPECT_EQ(shown.layer->animationForKey("zPosition"_ns) != nullptr, !c.disable);
    }
    // A layer never shown in a tree does not animate.
    auto fresh = CALayer::layer();
    fresh->setPosition(CGPointMake(3, 3));
    CATransaction::flush();
    EXPECT_TRUE(fresh->animationKeys().empty());
}

// What a shown layer shows changes without an animation (actions off, a
// picture loaded later): its host is asked to draw the tree again when the
// change commits, as it is at every frame of an animation.
TEST(Transaction, ACommittedChangeAsksTheHostToRedraw)
{
    ShownLayer shown;
    int redraws = 0;
    shown.root->setHostRedrawHandler([&] { ++redraws; });
    const struct {
        const char* what;
        std::function<void(CALayer&)> change;
    } cases[] = {
        {"contents", [](CALayer& l) { l.setContents(CGImage::create(4, 4)); }},
        {"position", [](CALayer& l) { l.setPosition(CGPointMake(120, 80)); }},
        {"a new sublayer", [](CALayer& l) { l.addSublayer(layerWithFrame(CGRectMake(1, 1, 2, 2))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = redraws;
        CATransaction::begin();
        CATransaction::setDisableActions(true);
        c.change(*shown.layer);
        // The host must not be asked while the transaction is still open; the request comes once,
        // at the commit.
        EXPECT_EQ(redraws, before) << "asked before the commit";
        CATransaction::commit();
        EXPECT_EQ(redraws, before + 1);
    }
    // A change made outside any transaction is committed at the end of the
    // run loop's turn.
    const int before = redraws;
    shown.layer->setOpacity(0.5);
    CATransaction::flush();
    EXPECT_EQ(redraws, before + 1);
    // A tree that is not hosted asks no one.
    shown.root->setHostRedrawHandler(nullptr);
    CATransaction::begin();
    shown.layer->setContents(CGImage::create(2, 2));
    CATransaction::commit();
    EXPECT_EQ(redraws, before + 1);
}

TEST(Transaction, TheCompletionBlockRunsAfterTheLastAnimation)
{
    ShownLayer shown;
    int completions = 0;
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { ++completions; });
    CATransaction::setAnimationDuration(0.5);
    // The outer transaction animates position for 0.5 s, and the nested one animates opacity for 1
    // s. The completion belongs to the outer transaction, so it waits for both.
    shown.layer->setPosition(CGPointMake(200, 0));
    CATransaction::begin();
    CATransaction::setAnimationDuration(1);
    shown.layer->setOpacity(0.5f);
    CATransaction::commit();
    CATransaction::commit();
    EXPECT_EQ(completions, 0);
    const NSTimeInterval start = Clock::now();
    Clock::advance(0.6);
    // At 0.6 s position has finished but opacity has not. At 1.1 s both are done.
    shown.layer->advanceAnimations(start + 0.6);
    EXPECT_EQ(completions, 0);  // the nested one still runs
    Clock::advance(0.5);
    shown.layer->advanceAnimations(start + 1.1);
    EXPECT_EQ(completions, 1);
    // Without animations it runs at the commit; keys by name work too.
    CATransaction::begin();
    // Disabling actions through the key is the same as setDisableActions. With no animation
    // started, the completion runs right at the commit.
    CATransaction::setValueForKey(NSNumber::numberWithBool(true), kCATransactionDisableActions);
    EXPECT_TRUE(CATransaction::disableActions());
    CATransaction::setCompletionBlock([&] { ++completions; });
    shown.layer->setPosition(CGPointMake(0, 0));
    CATransaction::commit();
    EXPECT_EQ(completions, 2);
}
