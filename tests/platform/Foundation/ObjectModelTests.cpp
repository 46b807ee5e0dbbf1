/*
 * Exercises the object model through small classes declared here. The tests reach Counter's
 * methods through performSelector, respondsToSelector and the key-value calls, using the selector
 * and key names that describeClass registers. Shared's init hands back one stored instance.
 * Tracked counts live instances so weak references and autorelease pools can be checked.
 * SelfNaming removes an observer from the default centre inside its own destructor. The tests
 * share process-wide state: g_events, the static counters, Shared's stored instance and the
 * default notification centre.
 */
#include <gtest/gtest.h>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

namespace {

// Names logged by Counter's initialize and init, in call order; InitializeRunsOnceBeforeFirstInit
// clears it before making its two counters.
std::vector<std::string> g_events;

class Counter : public NSObject {
    NS_OBJECT(Counter, NSObject)
protected:
    Counter() = default;

public:
    static void initialize() { g_events.push_back("initialize"); }
    Id init() override
    {
        g_events.push_back("init");
        return this;
    }
    // Binds each selector to a member function, with as many colons as the function takes
    // arguments, and each property key to a getter and setter pair; the key-value tests reach
    // m_value and m_name through these keys.
    static void describeClass(NSClassMembers<Counter>& m)
    {
        m.action("increment:", &Counter::increment);
        m.action("reset", &Counter::reset);
        m.action("add:to:", &Counter::addTo);
        m.property("value", &Counter::value, &Counter::setValue);
        m.property("name", &Counter::name, &Counter::setName);
    }
    void increment(const Id& sender)
    {
        ++m_value;
        m_lastSender = sender;
    }
    void reset() { m_value = 0; }
    // Replaces the value with the sum rather than adding to it: 2 and 40 leave 42 whatever came
    // before.
    void addTo(const Ref<NSNumber>& a, const Ref<NSNumber>& b) { m_value = a->integerValue() + b->integerValue(); }
    NSInteger value() const { return m_value; }
    void setValue(NSInteger v) { m_value = v; }
    Ref<NSString> name() const { return m_name; }
    void setName(const Ref<NSString>& n) { m_name = n; }
    Id lastSender() const { return m_lastSender; }

private:
    NSInteger m_value = 0;
    Ref<NSString> m_name;
    Id m_lastSender;
};
NS_CLASS_DEFINE(Counter)

// A class whose init answers the one shared instance.
class Shared : public NSObject {
    NS_OBJECT(Shared, NSObject)
protected:
    Shared() = default;

public:
    // Each call makes a fresh object, but init answers the first instance ever initialised, so
    // both calls in SingletonSecondInitAnswersFirstInstance yield the same pointer.
    static Ref<Shared> sharedInstance() { return make<Shared>(); }
    Id init() override
    {
        // Set by the first init; every later init answers it instead of this.
        static Shared* instance = nullptr;
        if (instance) return instance;
        instance = this;
        retain();  // never destroyed
        return this;
    }
};
NS_CLASS_DEFINE(Shared)

struct Tracked : NSObject {
    NS_OBJECT(Tracked, NSObject)
protected:
    // alive rises on construction and falls in the destructor, so it reads 0 once every Tracked
    // has been freed.
    Tracked() { ++alive; }

public:
    static inline int alive = 0;
    ~Tracked() override { --alive; }
};
NS_CLASS_DEFINE(Tracked)

// Leaves the centre in its destructor, naming itself as the posting object,
// as views and controls do with their delegates.
struct SelfNaming : NSObject {
    NS_OBJECT(SelfNaming, NSObject)
protected:
    SelfNaming() = default;

public:
    static inline int destroyed = 0;
    static inline bool weakReadDuringDestruction = false;
    Id observer;
    // Runs while the last reference is being dropped: it names itself to the centre and builds a
    // weak reference to itself, and the test checks that this neither revives the object nor
    // destroys it twice.
    ~SelfNaming() override
    {
        ++destroyed;
        NSNotificationCenter::defaultCenter()->removeObserver(observer, "SelfNamingNote"_ns, Id(this));
        Weak<SelfNaming> self(this);
        // Records whether a weak reference made to an object already being destroyed reads as
        // live; the test expects it to read null.
        weakReadDuringDestruction = self.get() != nullptr;
    }
};
NS_CLASS_DEFINE(SelfNaming)

}

TEST(ObjectModel, ADyingObjectMayNameItselfWithoutBeingFreedTwice)
{
    auto observer = NSObject::make<Counter>();
    {
        auto dying = NSObject::make<SelfNaming>();
        dying->observer = observer;
        NSNotificationCenter::defaultCenter()->addObserver(observer, "increment:", "SelfNamingNote"_ns, dying);
        // The centre keeps no extra reference to the named object, so leaving this block drops the
        // last one and runs the destructor.
        EXPECT_EQ(dying->retainCount(), 1u);
    }
    EXPECT_EQ(SelfNaming::destroyed, 1);
    EXPECT_FALSE(SelfNaming::weakReadDuringDestruction);
    // After the destructor's removeObserver, the observer is back to the test's one reference.
    EXPECT_EQ(observer->retainCount(), 1u);
}

TEST(ObjectModel, InitializeRunsOnceBeforeFirstInit)
{
    g_events.clear();
    auto a = NSObject::make<Counter>();
    auto b = NSObject::make<Counter>();
    EXPECT_EQ(g_events, (std::vector<std::string>{"initialize", "init", "init"}));
}

TEST(ObjectModel, SingletonSecondInitAnswersFirstInstance)
{
    auto first = Shared::sharedInstance();
    auto second = Shared::sharedInstance();
    EXPECT_EQ(first.get(), second.get());
}

TEST(ObjectModel, ClassRegistryCreatesByNameAndKnowsTheChain)
{
    const NSClass* cls = NSClassFromString("Counter"_ns);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->superclass(), &NSObject::classRecord());
    Id object = cls->newInstance();
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->isKindOfClass(NSObject::staticClass()));
    EXPECT_TRUE(object->isMemberOfClass(Counter::staticClass()));
    // isMemberOfClass asks for the exact class while isKindOfClass follows the superclass chain: a
    // mutable string is a kind of NSString but not a member of it.
    EXPECT_FALSE(NSMutableString::string()->isMemberOfClass(NSString::staticClass()));
    EXPECT_TRUE(NSMutableString::string()->isKindOfClass(NSString::staticClass()));
    EXPECT_EQ(NSClassFromString("NoSuchClass"_ns), nullptr);
    EXPECT_EQ(object->className()->UTF8String(), "Counter");
}

TEST(ObjectModel, WeakReferenceReadsNullOnceTheObjectIsGone)
{
    Weak<Tracked> weak;
    {
        auto t = NSObject::make<Tracked>();
        weak = t;
        EXPECT_EQ(weak.get().get(), t.get());
    }
    EXPECT_FALSE(weak.get());
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(ObjectModel, AutoreleasedObjectLivesUntilThePoolDrains)
{
    Weak<Tracked> weak;
    {
        NSAutoreleasePool pool;
        {
            auto t = NSObject::make<Tracked>();
            weak = t;
            // Hands t to the innermost pool, which keeps it after the local reference ends; it is
            // released when pool goes out of scope.
            NSAutoreleasePool::keepAlive(t);
        }
        EXPECT_TRUE(weak.get());
    }
    EXPECT_FALSE(weak.get());
}

TEST(ObjectModel, PerformSelectorByArity)
{
    auto c = NSObject::make<Counter>();
    auto sender = NSString::stringWithUTF8String("sender");
    // A one-argument action sent with two objects receives the first.
    c->performSelector("increment:", sender, "ignored"_ns);
    EXPECT_EQ(c->value(), 1);
    EXPECT_EQ(c->lastSender().get(), sender.get());
    c->performSelector("add:to:", NSNumber::numberWithInt(2), NSNumber::numberWithInt(40));
    EXPECT_EQ(c->value(), 42);
    c->performSelector("reset");
    EXPECT_EQ(c->value(), 0);
    EXPECT_TRUE(c->respondsToSelector("reset"));
    EXPECT_FALSE(c->respondsToSelector("fly:"));
    // An unknown selector raises NSInvalidArgumentException whose reason names the class and
    // selector.
    try {
        c->performSelector("fly:");
        FAIL() << "an unknown selector must raise";
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameUTF8(), NSInvalidArgumentException);
        EXPECT_NE(e.reasonUTF8().find("-[Counter fly:]: unrecognized selector sent to instance"), std::string::npos);
    }
}

TEST(ObjectModel, KeyValueCodingOnRegisteredProperties)
{
    auto c = NSObject::make<Counter>();
    c->setValueForKey(NSNumber::numberWithInt(7), "value"_ns);
    EXPECT_EQ(c->value(), 7);
    // Strings convert through their numeric value, as the platform's do.
    c->setValueForKey("300H"_ns, "value"_ns);
    // Only the leading digits of "300H" count, giving 300.
    EXPECT_EQ(c->value(), 300);
    c->setValueForKey("Ann"_ns, "name"_ns);
    // The key path reads name, then self on the result, which answers the string itself.
    EXPECT_TRUE(c->valueForKeyPath("name.self"_ns)->isEqual("Ann"_ns.get()));
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(c->valueForKey("value"_ns))->integerValue(), 300);
    EXPECT_THROW(c->valueForKey("nothing"_ns), NSException);
    EXPECT_THROW(c->setValueForKey(nullptr, "value"_ns), NSException);
}

TEST(ObjectModel, CopyOfImmutableAnswersReceiver)
{
    auto s = "abc"_ns;
    // Copying an immutable string answers the receiver itself; copying a mutable one gives a
    // distinct object that is equal but no longer mutable.
    EXPECT_EQ(s->copy().get(), s.get());
    auto m = NSMutableString::stringWithString(s);
    Id c = m->copy();
    EXPECT_NE(c.get(), m.get());
    EXPECT_TRUE(c->isEqual(s.get()));
    EXPECT_FALSE(c->isKindOfClass(NSMutableString::staticClass()));
}
