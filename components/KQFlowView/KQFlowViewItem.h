#pragma once
// An item shown by a flow view: a unique identifier (the image cache's key),
// the kind of its representation and the representation, and a title.
#include "Foundation/NSString.h"

// Representation kinds: an NSImage, a CGImage, a file path (NSString), a
// file URL (NSURL), or PNG or JPEG bytes (NSData). Anything else shows the
// placeholder.
inline const Ref<NSString> KQFlowViewNSImageRepresentationType = "KQFlowViewNSImageRepresentationType"_ns;
inline const Ref<NSString> KQFlowViewCGImageRepresentationType = "KQFlowViewCGImageRepresentationType"_ns;
inline const Ref<NSString> KQFlowViewPathRepresentationType = "KQFlowViewPathRepresentationType"_ns;
inline const Ref<NSString> KQFlowViewURLRepresentationType = "KQFlowViewURLRepresentationType"_ns;
inline const Ref<NSString> KQFlowViewNSDataRepresentationType = "KQFlowViewNSDataRepresentationType"_ns;

class KQFlowViewItem {
public:
    virtual ~KQFlowViewItem() = default;
    virtual Ref<NSString> imageItemUID() const = 0;
    virtual Ref<NSString> imageItemRepresentationType() const = 0;
    virtual Id imageItemRepresentation() const = 0;
    virtual Ref<NSString> imageItemTitle() const { return nullptr; }
};
