// The flow view in keyed archives: ten keys, written and read in one order.
#include "Foundation/NSCoder.h"
#include "Foundation/NSException.h"
#include "Foundation/NSValue.h"
#include "KQFlowView/KQFlowView.h"
#include "QuartzCore/CATransform3DValue.h"

// The containers, the cache and an empty selection are set up before any key is read, and a coder
// that is missing or not keyed gets the defaults instead of decoded values.
Id KQFlowView::initWithCoder(NSCoder* coder)
{
    NSControl::initWithCoder(coder);
    makeContainers();
    m_imageCache->setEvictsObjectsWithDiscardedContent(true);
    setAcceptsTouchEvents(true);
    m_selectedIndex = NSNotFound;
    if (coder && coder->allowsKeyedCoding()) {
        setStackedAngle(coder->decodeDoubleForKey("stackedAngle"_ns));
        setSpacing(coder->decodeDoubleForKey("spacing"_ns));
        setSelectedScale(coder->decodeDoubleForKey("selectedScale"_ns));
        setStackedScale(coder->decodeDoubleForKey("stackedScale"_ns));
        setReflectionOffset(coder->decodeDoubleForKey("reflectionOffset"_ns));
        setShowsReflection(coder->decodeBoolForKey("showsReflection"_ns));
        // A missing transform would put every item at infinity: the default.
        auto perspective = dynamic_ref_cast<NSValue>(coder->decodeObjectForKey("perspective"_ns));
        // Only an NSValue whose type encoding starts with the CATransform3D struct is read as a
        // transform; a missing key or any other value takes the fallback below.
        if (perspective && std::string_view(perspective->objCType()).starts_with("{CATransform3D")) {
            setPerspective(NSValueExt::CATransform3DValue(perspective.get()));
        } else {
            CATransform3D fallback;
            // A negative m34 of -1/1500 gives depth: points with negative z are drawn smaller, as
            // if seen from 1500 points away.
            fallback.m34 = -1.0 / 1500;
            setPerspective(fallback);
        }
        setScrollDuration(coder->decodeDoubleForKey("scrollDuration"_ns));
        setItemScale(coder->decodeDoubleForKey("itemScale"_ns));
        setPreviewScale(coder->decodeDoubleForKey("previewScale"_ns));
    } else {
        setDefaults();
    }
    // The layers are built only after every property is set, so they start from the decoded values
    // or the defaults.
    setupLayers();
    setTitle(""_ns);
    setTitleSize(18);
    return Id(this);
}

void KQFlowView::encodeWithCoder(NSCoder* coder) const
{
    // Refused before anything is written, so no half-written stream is left.
    if (!coder || !coder->allowsKeyedCoding())
        NSException::raise(NSInvalidArchiveOperationException, "Only supports NSKeyedArchiver coders");
    // The superclass writes its state first, matching initWithCoder, which decodes the superclass
    // before reading its own keys.
    NSControl::encodeWithCoder(coder);
    coder->encodeDouble(m_stackedAngle, "stackedAngle"_ns);
    coder->encodeDouble(m_spacing, "spacing"_ns);
    coder->encodeDouble(m_selectedScale, "selectedScale"_ns);
    coder->encodeDouble(m_stackedScale, "stackedScale"_ns);
    coder->encodeDouble(m_reflectionOffset, "reflectionOffset"_ns);
    coder->encodeBool(m_showsReflection, "showsReflection"_ns);
    // The transform is stored boxed in an NSValue, the form initWithCoder checks for before using
    // it.
    coder->encodeObject(NSValueExt::valueWithCATransform3D(m_perspective), "perspective"_ns);
    coder->encodeDouble(m_scrollDuration, "scrollDuration"_ns);
    coder->encodeDouble(m_itemScale, "itemScale"_ns);
    coder->encodeDouble(m_previewScale, "previewScale"_ns);
}
