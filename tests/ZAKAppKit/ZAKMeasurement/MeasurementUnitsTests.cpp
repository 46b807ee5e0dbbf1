/*
 * Checks the measurement-unit helpers and the shared measurement center. Conversions, done in
 * single precision, are compared exactly. Rect, point and size conversion is checked one component
 * at a time, and unit names come from the string table. Typed entries are parsed by their unit
 * suffix. The center maps each purpose to a unit, stores that unit in the user defaults and posts
 * a notification on each change. An observer collects those posts.
 */
#include <cmath>
#include <limits>

#include "../ValueFixture.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "ZAKAppKit/ZAKMeasurement/ZAKMeasurementUnits.h"

namespace {

using Units = ValueTest;

TEST_F(Units, ConversionsCarrySinglePrecision)
{
    struct Case {
        NSInteger from, to;
        // Expected values are float results widened to double, so an inch is 25.399999618530273
        // mm, not 25.4.
        double value, expected;
    } cases[] = {
        {ZAKUnitInch, ZAKUnitMillimeter, 1, 25.399999618530273},
        {ZAKUnitCentimeter, ZAKUnitPoint, 10, 283.4645690917969},
        {ZAKUnitPoint, ZAKUnitInch, 144, 2},
        {ZAKUnitMeter, ZAKUnitCentimeter, 1, 100},
        {ZAKUnitMillimeter, ZAKUnitPoint, 210, 595.2755737304688},
        // Unknown source units are points, unknown targets give 0.
        {9, ZAKUnitInch, 72, 1},
        {-1, ZAKUnitPoint, 5, 5},
        {ZAKUnitInch, 5, 1, 0},
        {ZAKUnitInch, -3, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZAKConvertUnitValue(c.from, c.to, c.value), c.expected) << c.from << "->" << c.to << " " << c.value;
    // Zero converts to zero for every pair, including the unknown units -1, 5 and 6.
    for (NSInteger from = -1; from <= 6; ++from)
        for (NSInteger to = -1; to <= 6; ++to) EXPECT_EQ(ZAKConvertUnitValue(from, to, 0), 0);
    // NaN passes through a conversion unchanged.
    EXPECT_TRUE(std::isnan(ZAKConvertUnitValue(ZAKUnitInch, ZAKUnitPoint, std::nan(""))));
}

TEST_F(Units, GeometryConvertsEachComponent)
{
    const NSRect rect = ZAKConvertUnitRect(ZAKUnitInch, ZAKUnitPoint, NSMakeRect(1, 2, 0.5, 10));
    EXPECT_EQ(rect.origin.x, 72);
    EXPECT_EQ(rect.origin.y, 144);
    // Width and height are converted like the origin: 0.5 in becomes 36 and 10 in becomes 720.
    EXPECT_EQ(rect.size.width, 36);
    EXPECT_EQ(rect.size.height, 720);
    const NSPoint point = ZAKConvertUnitPoint(ZAKUnitPoint, ZAKUnitMillimeter, NSMakePoint(72, 0));
    EXPECT_EQ(point.x, 25.399999618530273);
    EXPECT_EQ(point.y, 0);
    const NSSize size = ZAKConvertUnitSize(ZAKUnitMillimeter, ZAKUnitPoint, NSMakeSize(210, 297));
    EXPECT_EQ(size.width, 595.2755737304688);
    EXPECT_EQ(size.height, 841.8897705078125);
}

TEST_F(Units, NamesComeFromTheStringTable)
{
    const char* identifiers[] = {"ZAKUnitPointType", "ZAKUnitMeterType", "ZAKUnitCentimeterType",
                                 "ZAKUnitMillimeterType", "ZAKUnitInchType"};
    const char* shortNames[] = {"pt", "m", "cm", "mm", "in"};
    // Units 0 to 4 index both tables, so the expected order is point, meter, centimeter,
    // millimeter, inch.
    for (NSInteger unit = 0; unit <= 4; ++unit) {
        EXPECT_EQ(utf8(ZAKUnitTypeIdentifier(unit)), identifiers[unit]);
        EXPECT_EQ(utf8(ZAKLocalizedUnitShortName(unit)), shortNames[unit]);
    }
    EXPECT_EQ(utf8(ZAKLocalizedUnitName(ZAKUnitMillimeter)), "Millimeters");
    // Units outside 0 to 4 give null for every name.
    for (NSInteger unit : {-1, 5}) {
        EXPECT_FALSE(ZAKUnitTypeIdentifier(unit));
        EXPECT_FALSE(ZAKLocalizedUnitName(unit));
        EXPECT_FALSE(ZAKLocalizedUnitShortName(unit));
    }
}

TEST_F(Units, TypedUnitsAreRecognised)
{
    struct Case {
        const char* entry;
        NSInteger unit;  // -1: not recognised
    } cases[] = {
        {"12,5 mm", ZAKUnitMillimeter},
        {"12.5mm", ZAKUnitMillimeter},
        {"mm", ZAKUnitMillimeter},
        {" 3\tin\n", ZAKUnitInch},
        {"1 m", ZAKUnitMeter},
        {"2.54cm", ZAKUnitCentimeter},
        {"10 pt", ZAKUnitPoint},
        {"12 km", -1},
        {"12 mmm", -1},
        {"12", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        // The value 42 marks the output as untouched. A failed parse must leave it as it was.
        NSInteger unit = 42;
        const bool found = ZAKUnitTypeFromShortName(NSString::stringWithUTF8String(c.entry), &unit);
        // A comma decimal, missing spaces and surrounding whitespace are all accepted. A bare
        // number, an empty entry or an unknown suffix is refused.
        EXPECT_EQ(found, c.unit >= 0) << c.entry;
        EXPECT_EQ(unit, c.unit >= 0 ? c.unit : 42) << c.entry;
    }
    // A null entry with a null output pointer fails instead of writing.
    EXPECT_FALSE(ZAKUnitTypeFromShortName(nullptr, nullptr));
}

// Records the object of every unit-change notification, in order, from construction until
// destruction. The block captures this, so the spy must not be copied or moved while it is
// registered.
struct NotificationSpy {
    Ref<NSMutableArray> objects = NSMutableArray::array();
    Id token;
    NotificationSpy()
    {
        token = NSNotificationCenter::defaultCenter()->addObserverForName(
            NSString::stringWithUTF8String(ZAKApplicationMeasurementCenterZAKAppUnitDidChangedNotification), nullptr,
            nullptr, [this](const Ref<NSNotification>& note) { objects->addObject(note->object()); });
    }
    ~NotificationSpy() { NSNotificationCenter::defaultCenter()->removeObserver(token); }
};

using MeasurementCenter = ValueTest;

TEST_F(MeasurementCenter, PurposesStartAtTheirRegisteredUnits)
{
    auto center = ZAKApplicationMeasurementCenter::informationCenter();
    // Each purpose starts at its registered unit.
    EXPECT_EQ(center->measurementUnitTypeForZAKAppUnitType(ZAKAppUnitPage), 2);
    EXPECT_EQ(center->measurementUnitTypeForZAKAppUnitType(ZAKAppUnitFont), 0);
    EXPECT_EQ(center->measurementUnitTypeForZAKAppUnitType(ZAKAppUnitLine), 3);
    EXPECT_EQ(center->measurementUnitTypeForZAKAppUnitType(ZAKAppUnitTextRuler), 3);
    // Unknown purposes such as 4 and -1 read as unit 0.
    EXPECT_EQ(center->measurementUnitTypeForZAKAppUnitType(4), 0);
    EXPECT_EQ(center->measurementUnitTypeForZAKAppUnitType(-1), 0);
    // The page unit also reads back through its defaults key.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("ZAKICPageUnitMeasurementType"_ns), 2);
}

TEST_F(MeasurementCenter, IsOneObject)
{
    auto center = ZAKApplicationMeasurementCenter::informationCenter();
    // Making a new center returns the shared one.
    EXPECT_EQ(NSObject::make<ZAKApplicationMeasurementCenter>().get(), center.get());
    EXPECT_TRUE(center->hasSharedInstances());
}

TEST_F(MeasurementCenter, SettingStoresAndAnnounces)
{
    NotificationSpy spy;
    auto center = ZAKApplicationMeasurementCenter::informationCenter();
    center->setMeasurementUnitType(ZAKUnitInch, ZAKAppUnitLine);
    EXPECT_EQ(center->measurementUnitTypeForZAKAppUnitType(ZAKAppUnitLine), ZAKUnitInch);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("ZAKICLineUnitMeasurementType"_ns), ZAKUnitInch);
    // Purpose 7 stores nothing but is still announced.
    center->setMeasurementUnitType(ZAKUnitInch, 7);
    // Both calls post a notification, and each notification's object is the purpose as an
    // NSNumber.
    ASSERT_EQ(spy.objects->count(), 2u);
    EXPECT_TRUE(spy.objects->objectAtIndex(0)->isEqual(NSNumber::numberWithInt(ZAKAppUnitLine).get()));
    EXPECT_TRUE(spy.objects->objectAtIndex(1)->isEqual(NSNumber::numberWithInt(7).get()));
    // Purpose 7 still reads as 0 after being set, since nothing was stored for it.
    EXPECT_EQ(center->measurementUnitTypeForZAKAppUnitType(7), 0);
    // Setting one purpose leaves the others alone.
    for (int32_t purpose : {ZAKAppUnitPage, ZAKAppUnitFont, ZAKAppUnitTextRuler})
        EXPECT_NE(center->measurementUnitTypeForZAKAppUnitType(purpose), ZAKUnitInch);
}

}  // namespace
