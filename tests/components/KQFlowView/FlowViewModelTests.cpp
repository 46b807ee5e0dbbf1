/*
 * Tests of the flow view apart from what it draws: how it archives and unarchives its settings,
 * how its accessibility helpers report and change the selection, where item pictures come from and
 * how they are sized, cached and replaced, and what a changed picture or a move into a window does
 * to the layers. Most tests fill the fixture's `source` before building the view with makeView, so
 * the view loads those items when it is created. Where a result depends on layout or loading, a
 * test calls settle first.
 */
#include "FlowViewFixture.h"

#include <unistd.h>

#include <fstream>

#include "AppKit/NSViewLayer.h"
#include "Foundation/NSArchiver.h"
#include "Foundation/NSException.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSUnarchiver.h"
#include "KQFlowView/KQLayerAccessibilityHelper.h"

namespace {

// Records the keys written, in order.
class KeyRecorder : public NSKeyedArchiver {
    NS_OBJECT(KeyRecorder, NSKeyedArchiver)
protected:
    KeyRecorder() = default;

public:
    // Key names in the order the view encoded them; a key written twice shows up twice.
    std::vector<std::string> keys;
    // Each override records the key and then passes the call to NSKeyedArchiver, so a real archive
    // is still written; the using-declaration below keeps the base's other encodeObject overloads
    // visible.
    void encodeDouble(double v, const Ref<NSString>& key) override
    {
        keys.push_back(key->UTF8String());
        NSKeyedArchiver::encodeDouble(v, key);
    }
    void encodeBool(bool v, const Ref<NSString>& key) override
    {
        keys.push_back(key->UTF8String());
        NSKeyedArchiver::encodeBool(v, key);
    }
    void encodeObject(const Id& v, const Ref<NSString>& key) override
    {
        keys.push_back(key->UTF8String());
        NSKeyedArchiver::encodeObject(v, key);
    }
    using NSKeyedArchiver::encodeObject;
};
NS_CLASS_DEFINE(KeyRecorder)

}

TEST_F(FlowViewTest, KeyedArchivesHoldTheTenKeysInOrder)
{
    auto view = static_ref_cast<KQFlowView>(NSObject::alloc<KQFlowView>()->initWithFrame(NSMakeRect(0, 0, 640, 300)));
    view->setSpacing(30);
    view->setStackedAngle(45);
    // Only m34, the perspective term, is set here and checked after the round trip; it differs
    // from the default of -1/1500 that the next test expects.
    CATransform3D p;
    p.m34 = -1.0 / 900;
    view->setPerspective(p);
    auto recorder = NSObject::alloc<KeyRecorder>();
    view->encodeWithCoder(recorder.get());
    // Only the last ten keys are compared, because the base class may encode keys of its own
    // first. The size assertion keeps the iterator arithmetic on the next line from going before
    // begin.
    ASSERT_GE(recorder->keys.size(), 10u);
    const std::vector<std::string> tail(recorder->keys.end() - 10, recorder->keys.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"stackedAngle", "spacing", "selectedScale", "stackedScale",
                                              "reflectionOffset", "showsReflection", "perspective", "scrollDuration",
                                              "itemScale", "previewScale"}));
    // A real round trip keeps the values that were set. With no items loaded, the copy has an
    // empty title and NSNotFound as its selection.
    auto back = dynamic_ref_cast<KQFlowView>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(view)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->spacing(), 30);
    EXPECT_EQ(back->stackedAngle(), 45);
    EXPECT_EQ(back->perspective().m34, -1.0 / 900);
    EXPECT_EQ(back->title()->length(), 0u);
    EXPECT_EQ(back->selectedIndex(), NSUInteger(NSNotFound));
}

TEST_F(FlowViewTest, ArchivesItCannotUseAreRefusedOrFallBack)
{
    auto view = static_ref_cast<KQFlowView>(NSObject::alloc<KQFlowView>()->initWithFrame(NSMakeRect(0, 0, 640, 300)));
    // A non-keyed archiver: refused before anything is written.
    auto archiver = NSArchiver::create();
    // encodeWithCoder must throw on a non-keyed coder; reaching ADD_FAILURE means it returned
    // normally.
    try {
        view->encodeWithCoder(archiver.get());
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name()->UTF8String(), std::string(NSInvalidArchiveOperationException));
        EXPECT_EQ(e.reason()->UTF8String(), std::string("Only supports NSKeyedArchiver coders"));
    }
    // Comparing with the length of a fresh archiver shows that nothing was written before the
    // throw.
    EXPECT_EQ(archiver->archiverData()->length(), NSArchiver::create()->archiverData()->length());

    // A non-keyed stream of a control decodes with the defaults.
    auto stream = NSArchiver::create();
    // A non-keyed stream of four doubles, an integer, a char and an empty object. initWithCoder
    // must read it without failing and take its own defaults: 70 degrees and a perspective of
    // -1/1500.
    for (double v : {0.0, 0.0, 320.0, 200.0}) stream->encodeDouble(v);
    stream->encodeInt64(0);
    stream->encodeChar(0);
    stream->encodeObject(Id());
    auto reader = NSUnarchiver::unarchiverForReadingWithData(stream->archiverData(), {});
    auto decoded = static_ref_cast<KQFlowView>(NSObject::alloc<KQFlowView>()->initWithCoder(reader.get()));
    EXPECT_EQ(decoded->stackedAngle(), 70);
    EXPECT_EQ(decoded->perspective().m34, -1.0 / 1500);

    // A keyed archive without "perspective" gets the default, not zero.
    auto keyed = NSKeyedArchiver::create();
    keyed->encodeDouble(70, "stackedAngle"_ns);
    keyed->finishEncoding();
    auto unarchiver = NSKeyedUnarchiver::unarchiverForReadingWithData(keyed->encodedData());
    auto partial = static_ref_cast<KQFlowView>(NSObject::alloc<KQFlowView>()->initWithCoder(unarchiver.get()));
    EXPECT_EQ(partial->perspective().m34, -1.0 / 1500);
    EXPECT_EQ(partial->perspective().m11, 1);
}

TEST_F(FlowViewTest, AccessibilityElementsAnswerForTheLayers)
{
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 20);
    // Each layer carries its accessibility helper under the axHelper key: the knob's reports the
    // scroll position and the background's reports the item list.
    auto knob = dynamic_ref_cast<KQLayerAccessibilityHelper>(view->scrollKnobLayer()->valueForKey("axHelper"_ns));
    auto list = dynamic_ref_cast<KQLayerAccessibilityHelper>(view->backgroundLayer()->valueForKey("axHelper"_ns));
    ASSERT_TRUE(knob && list);
    view->setSelectedIndex(5);
    auto value = [&] {
        return dynamic_ref_cast<NSNumber>(knob->accessibilityAttributeValue(NSAccessibilityValueAttribute))
            ->doubleValue();
    };
    // The knob value is the selected index over the last index: index 5 of items 0 to 19 gives
    // 5/19.
    EXPECT_DOUBLE_EQ(value(), 5.0 / 19);
    EXPECT_EQ(dynamic_ref_cast<NSArray>(list->accessibilityAttributeValue(NSAccessibilityChildrenAttribute))->count(),
              20u);
    // Selecting through the list's SelectedChildren and an image's Selected.
    auto image7 = view->imageLayerAtIndex(7)->valueForKey("axHelper"_ns);
    // Setting SelectedChildren to an image's helper selects that item. The string "7" in the next
    // call is not an element, so the selection stays at 7.
    list->accessibilitySetValueForAttribute(NSArray::arrayWithVector({image7}),
                                            NSAccessibilitySelectedChildrenAttribute);
    EXPECT_EQ(view->selectedIndex(), 7u);
    list->accessibilitySetValueForAttribute(NSArray::arrayWithVector({"7"_ns}),
                                            NSAccessibilitySelectedChildrenAttribute);
    EXPECT_EQ(view->selectedIndex(), 7u);  // not an element: ignored
    auto image2 = dynamic_ref_cast<KQLayerAccessibilityHelper>(view->imageLayerAtIndex(2)->valueForKey("axHelper"_ns));
    image2->accessibilitySetValueForAttribute(NSNumber::numberWithBool(true), NSAccessibilitySelectedAttribute);
    EXPECT_EQ(view->selectedIndex(), 2u);
    EXPECT_EQ(
        dynamic_ref_cast<NSString>(image2->accessibilityAttributeValue(NSAccessibilityTitleAttribute))->UTF8String(),
        std::string("Item 2"));
    EXPECT_EQ(view->accessibilityAttributeValue(NSAccessibilityRoleAttribute), NSAccessibilityScrollAreaRole);
    EXPECT_EQ(dynamic_ref_cast<NSArray>(view->accessibilityAttributeValue(NSAccessibilityChildrenAttribute))->count(),
              2u);

    // One item: the knob reads 0; no items: no selected child.
    auto single = NSObject::make<FlowSource>();
    single->addPictures(1);
    view->setDataSource(single);
    view->reloadContent();
    EXPECT_EQ(value(), 0);
    view->setDataSource(nullptr);
    view->reloadContent();
    EXPECT_EQ(value(), 0);
    EXPECT_EQ(
        dynamic_ref_cast<NSArray>(list->accessibilityAttributeValue(NSAccessibilitySelectedChildrenAttribute))->count(),
        0u);
}

TEST_F(FlowViewTest, ImagesComeFromFilesBytesAndObjectsOrShowThePlaceholder)
{
    // mkdtemp replaces the X's in place, so folder must be a writable array and not a string
    // literal.
    char folder[] = "/tmp/flowviewXXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string png = std::string(folder) + "/wide.png";
    auto wide = FlowSource::solid(200, 100, 0xff3366ff);
    auto bytes = wide->PNGRepresentation();
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->bytes()), std::streamsize(bytes->length()));
    const std::string link = std::string(folder) + "/link.png";
    ASSERT_EQ(symlink(png.c_str(), link.c_str()), 0);

    source->add(NSString::stringWithUTF8String(png.c_str()), KQFlowViewPathRepresentationType);
    source->add(bytes, KQFlowViewNSDataRepresentationType);
    source->add(NSData::dataWithBytes("not an image", 12), KQFlowViewNSDataRepresentationType);
    source->add(NSString::stringWithUTF8String(link.c_str()), KQFlowViewPathRepresentationType);  // not followed
    source->add("text"_ns, "public.plain-text"_ns);
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 0);
    // The ratios are width over height. The 200 x 100 file and its bytes give 2. The unreadable
    // bytes, the symbolic link and the unknown type each fall back to the placeholder with a ratio
    // of 1, yet each still gets contents, so no item is left blank.
    const struct {
        NSUInteger index;
        double ratio;
    } cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto content = view->imageLayerAtIndex(c.index);
        ASSERT_TRUE(content->contents());
        EXPECT_EQ(dynamic_ref_cast<NSNumber>(content->valueForKey("aspectRatioKey"_ns))->doubleValue(), c.ratio);
    }
    EXPECT_EQ(view->imageLayerAtIndex(0)->contents()->pixel(100, 50), 0xff3366ffu);
    EXPECT_NE(view->imageLayerAtIndex(2)->contents()->pixel(64, 64), 0xff3366ffu);  // the placeholder
    // The decoded picture is kept in the view's cache, which a later reload can reuse (see the
    // last test).
    EXPECT_TRUE(view->imageCache()->objectForKey("item-0"_ns));

    // A late result for a layer now showing another item is dropped.
    auto content = view->imageLayerAtIndex(0);
    auto shown = content->contents();
    // The layer is showing item 0, so a result tagged item-9 must leave its contents untouched.
    view->applyImage(FlowSource::solid(10, 10, 0xff00ff00), content, "item-9"_ns);
    EXPECT_EQ(content->contents(), shown);
    // Both files must be removed first, because rmdir only removes an empty folder.
    unlink(link.c_str());
    unlink(png.c_str());
    rmdir(folder);
}

// Pictures larger than the preview scale allows are reduced, the right way
// up, keeping their proportions.
TEST_F(FlowViewTest, LargePicturesAreReducedUpright)
{
    auto picture = FlowSource::solid(1200, 600, 0xff0000ffu);
    auto* data = reinterpret_cast<uint32_t*>(picture->data());
    // The top 300 rows are red and the rest blue, so the reduced copy shows which way is up.
    for (size_t y = 0; y < 300; ++y)
        for (size_t x = 0; x < 1200; ++x) data[y * picture->bytesPerRow() / 4 + x] = 0xffff0000u;
    picture->markDirty();
    source->add(picture, KQFlowViewCGImageRepresentationType);
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 0);
    auto shown = view->imageLayerAtIndex(0)->contents();
    ASSERT_TRUE(shown);
    // The 1200 x 600 picture is reduced to 512 wide, and its 2:1 shape makes it 256 high.
    EXPECT_EQ(shown->width(), 512u);  // 0.25 x 2048
    EXPECT_EQ(shown->height(), 256u);
    // Row 10 of 256 lies in the red half and row 245 in the blue half; a flipped reduction would
    // swap them.
    EXPECT_EQ(shown->pixel(256, 10), 0xffff0000u);
    EXPECT_EQ(shown->pixel(256, 245), 0xff0000ffu);
}

// A picture of a new shape that arrives places its own item, and no other:
// its cost does not grow with the items, so the view is not laid out again.
TEST_F(FlowViewTest, APictureOfANewShapePlacesOnlyItsItem)
{
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 20);
    view->setSelectedIndex(5);
    settle(view);
    NSRunLoop::currentRunLoop()->advance(1);
    // side is the width of an item for the current scroll bounds. The 200 x 100 picture below
    // should come out side wide and side/2 high.
    const double side = view->itemSizeForRect(view->scrollLayer()->bounds()).width;
    // A mark on another item that only placing it again would take away.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    view->itemLayerAtIndex(2)->setZPosition(42);
    CATransaction::commit();

    source->items[7]->representation = FlowSource::solid(200, 100, 0xff3366ff);
    view->updateImageLayerAtIndex(7);
    settle(view);
    EXPECT_EQ(view->imageLayerAtIndex(7)->bounds().size, CGSizeMake(side, side / 2));
    // Item 2 keeps the mark of 42, so only item 7 was placed again.
    EXPECT_EQ(view->itemLayerAtIndex(2)->zPosition(), 42);
}

TEST_F(FlowViewTest, MovingIntoAWindowKeepsTheItems)
{
    auto view = makeView(NSMakeRect(0, 0, 800, 420), 6);
    view->setSelectedIndex(2);
    auto window = makeWindow(NSMakeRect(100, 100, 800, 420), NSColor::blackColor());
    window->contentView()->addSubview(view);
    settle(view);
    // Adding the view to a window's content view must not rebuild it: the six layers, the count,
    // the selection and the loaded contents all stay, and the view's layer is still its background
    // layer.
    EXPECT_EQ(view->scrollLayer()->sublayers().size(), 6u);
    EXPECT_EQ(view->numberOfItems(), 6u);
    EXPECT_EQ(view->selectedIndex(), 2u);
    EXPECT_TRUE(view->imageLayerAtIndex(5)->contents());
    EXPECT_EQ(NSViewExt::layer(view.get()), Ref<CALayer>(view->backgroundLayer()));
}

TEST_F(FlowViewTest, ANewRepresentationUnderTheSameIdentifierIsANewPicture)
{
    char folder[] = "/tmp/flowviewXXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    auto wide = FlowSource::solid(200, 100, 0xffcc2020), tall = FlowSource::solid(100, 200, 0xff2020cc);
    // Writes the image as a PNG into the temporary folder and returns its path, for the file case.
    const auto file = [&](const char* name, const Ref<CGImage>& image) {
        const std::string path = std::string(folder) + "/" + name;
        auto bytes = image->PNGRepresentation();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->bytes()), std::streamsize(bytes->length()));
        return NSString::stringWithUTF8String(path.c_str());
    };
    const struct {
        const char* name;
        Ref<NSString> type;
        Id first, second;
    } cases[] = {
        {"images", KQFlowViewCGImageRepresentationType, wide, tall},
        {"bytes", KQFlowViewNSDataRepresentationType, wide->PNGRepresentation(), tall->PNGRepresentation()},
        {"files", KQFlowViewPathRepresentationType, file("wide.png", wide), file("tall.png", tall)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh source for each case, so items from an earlier case do not carry over into the
        // next view.
        source = NSObject::make<FlowSource>();
        source->add(c.first, c.type, 2);
        auto view = makeView(NSMakeRect(0, 0, 800, 420), 0);
        auto content = view->imageLayerAtIndex(0);
        ASSERT_TRUE(content->contents());
        EXPECT_EQ(content->contents()->pixel(100, 50), 0xffcc2020u);

        // Item 0 keeps its identifier and changes its picture.
        source->items[0]->representation = c.second;
        view->reloadContent();
        settle(view);
        content = view->imageLayerAtIndex(0);
        ASSERT_TRUE(content->contents());
        // (50, 100) is the middle of the 100 x 200 tall picture. Together with the ratio of 0.5,
        // this shows the new shape was taken and not the cached wide picture, even though the
        // identifier is unchanged.
        EXPECT_EQ(content->contents()->pixel(50, 100), 0xff2020ccu);
        EXPECT_EQ(dynamic_ref_cast<NSNumber>(content->valueForKey("aspectRatioKey"_ns))->doubleValue(), 0.5);
        // Item 1 is unchanged: its picture comes from the cache, not made again.
        auto before = view->imageLayerAtIndex(1)->contents();
        view->reloadContent();
        EXPECT_EQ(view->imageLayerAtIndex(1)->contents(), before);
    }
    for (const char* name : {"wide.png", "tall.png"}) unlink((std::string(folder) + "/" + name).c_str());
    rmdir(folder);
}
