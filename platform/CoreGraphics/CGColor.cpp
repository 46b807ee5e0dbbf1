/*
 * Builds colour spaces and colours. The three named spaces are single shared instances created on
 * first use, and names resolve to them. Colours copy their space's components plus alpha and
 * convert to RGBA on demand.
 */
#include "CoreGraphics/CGColor.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CGColorSpace)
NS_CLASS_DEFINE(CGColor)

Ref<CGColorSpace> CGColorSpace::make(CGColorSpaceModel model, const char* name)
{
    auto space = alloc<CGColorSpace>();
    space->m_model = model;
    space->m_name = NSString::stringWithUTF8String(name);
    return space;
}

Ref<CGColorSpace> CGColorSpace::deviceRGB()
{
    static const Ref<CGColorSpace> space = make(CGColorSpaceModel::RGB, "kCGColorSpaceDeviceRGB");
    return space;
}

Ref<CGColorSpace> CGColorSpace::genericRGB()
{
    static const Ref<CGColorSpace> space = make(CGColorSpaceModel::RGB, "kCGColorSpaceGenericRGB");
    return space;
}

Ref<CGColorSpace> CGColorSpace::genericGray()
{
    static const Ref<CGColorSpace> space = make(CGColorSpaceModel::Monochrome, "kCGColorSpaceGenericGray");
    return space;
}

Ref<CGColorSpace> CGColorSpace::withName(const Ref<NSString>& name)
{
    if (!name) return nullptr;
    std::string n = name->UTF8String();
    // Linear RGB and sRGB fold into generic RGB, since no space is colour managed.
    if (n == "kCGColorSpaceGenericRGB" || n == "kCGColorSpaceSRGB" || n == "kCGColorSpaceGenericRGBLinear")
        return genericRGB();
    if (n == "kCGColorSpaceDeviceRGB") return deviceRGB();
    if (n == "kCGColorSpaceGenericGray" || n == "kCGColorSpaceGenericGrayGamma2_2") return genericGray();
    return nullptr;
}

Ref<CGColor> CGColor::create(const Ref<CGColorSpace>& space, const CGFloat* components)
{
    if (!space || !components) return nullptr;
    auto color = alloc<CGColor>();
    color->m_space = space;
    // Copies the space's component count plus one for alpha: 4 values for RGB and 2 for grey. The
    // caller's array must hold at least that many.
    color->m_components.assign(components, components + space->numberOfComponents() + 1);
    return color;
}

Ref<CGColor> CGColor::createGenericRGB(CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    const CGFloat c[] = {r, g, b, a};
    return create(CGColorSpace::genericRGB(), c);
}

CGRGBA CGColor::rgba() const
{
    // A grey colour's white value fills all three channels, and alpha comes from its second
    // component.
    if (m_space->model() == CGColorSpaceModel::Monochrome)
        return {m_components[0], m_components[0], m_components[0], m_components[1]};
    return {m_components[0], m_components[1], m_components[2], m_components[3]};
}

bool CGColor::isEqual(const NSObject* other) const
{
    auto o = dynamic_cast<const CGColor*>(other);
    // Equal only to another CGColor with the same space reference and identical component values.
    return o && o->m_space == m_space && o->m_components == m_components;
}

Ref<CGColor> CGColorGetConstantColor(const Ref<NSString>& name)
{
    auto grey = [](CGFloat white, CGFloat alpha) {
        static const Ref<CGColorSpace> space = CGColorSpace::genericGray();
        const CGFloat components[2] = {white, alpha};
        return CGColor::create(space, components);
    };
    // Built on the first call, so every later lookup returns the same three objects.
    static const Ref<CGColor> black = grey(0, 1), white = grey(1, 1), clear = grey(0, 0);
    if (!name) return nullptr;
    if (name->isEqualToString(kCGColorBlack)) return black;
    if (name->isEqualToString(kCGColorWhite)) return white;
    if (name->isEqualToString(kCGColorClear)) return clear;
    return nullptr;
}
