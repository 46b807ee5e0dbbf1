// The class-wide registry of tab styles: style classes by the name a bare
// instance of each answers, the default styles first.
#include "Foundation/NSClass.h"
#include "KQTabBarView/KQTabBarView.h"

namespace {
// Style name and class, in the order of registration.
using Registry = std::vector<std::pair<Ref<NSString>, const NSClass*>>;
Registry& registry()
{
    static auto* r = [] {
        auto* made = new Registry;
        made->reserve(10);
        return made;
    }();
    return *r;
}

Ref<NSString> nameOfStyleClass(const NSClass& cls)
{
    Id bare = cls.allocInstance();
    auto* style = KQTabStyleOf(bare);
    return style ? style->name() : nullptr;
}

void addStyleClass(const NSClass& cls)
{
    auto name = nameOfStyleClass(cls);
    if (!name) return;
    auto& r = registry();
    for (auto& entry : r)
        if (entry.first->isEqualToString(name)) {
            entry.second = &cls;
            return;
        }
    r.emplace_back(name, &cls);
}

// Only the styles whose classes are built resolve.
void addDefaultStyleClasses()
{
    for (const char* name : {"KQAquaTabStyle", "KQUnifiedTabStyle", "KQSlateTabStyle", "KQMetalTabStyle",
                             "KQCardTabStyle", "KQLiveChatTabStyle", "KQSafariTabStyle"})
        if (const NSClass* cls = NSClassFromString(NSString::stringWithUTF8String(name))) addStyleClass(*cls);
}

}  // namespace

// The class's initialisation registers the default styles; every class
// method of the registry runs it first (staticClass), so a caller that asks
// before any bar exists finds them as one that asks after.
void KQTabBarView::initialize() { addDefaultStyleClasses(); }

void KQTabBarView::registerTabStyleClass(const NSClass& cls)
{
    staticClass();
    addStyleClass(cls);
}

void KQTabBarView::unregisterTabStyleClass(const NSClass& cls)
{
    staticClass();
    auto name = nameOfStyleClass(cls);
    if (!name) return;
    std::erase_if(registry(), [&](const auto& entry) { return entry.first->isEqualToString(name); });
}

std::vector<const NSClass*> KQTabBarView::registeredTabStyleClasses()
{
    staticClass();
    std::vector<const NSClass*> out;
    for (auto& entry : registry()) out.push_back(entry.second);
    return out;
}

const NSClass* KQTabBarView::registeredClassForStyleName(const Ref<NSString>& name)
{
    staticClass();
    if (!name) return nullptr;
    for (auto& entry : registry())
        if (entry.first->isEqualToString(name)) return entry.second;
    return nullptr;
}

void KQTabBarView::registerDefaultTabStyleClasses()
{
    staticClass();
    addDefaultStyleClasses();
}
