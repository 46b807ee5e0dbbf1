#pragma once
// The keys the flow view stores on its layers, made once: every layout pass
// and every arriving picture reads them for each item.
#include "Foundation/NSString.h"

namespace KQFlowViewLayerKeys {

// The item's index, on the item layer and its content layer.
inline const Ref<NSString> index = "index"_ns;
inline const Ref<NSString> imageItemUID = "imageItemUID"_ns;
// The shown picture's width over its height, on the content layer.
inline const Ref<NSString> aspectRatio = "aspectRatioKey"_ns;
inline const Ref<NSString> axHelper = "axHelper"_ns;
inline const Ref<NSString> highlighted = "highlighted"_ns;
// What the content layer shows and waits for (see KQFlowViewContent.cpp).
inline const Ref<NSString> shownPicture = "shownPictureKey"_ns;
inline const Ref<NSString> pendingPicture = "pendingPictureKey"_ns;
inline const Ref<NSString> imageRequest = "imageRequest"_ns;
// On an item layer once the layout has given it a place.
inline const Ref<NSString> placed = "placed"_ns;

}
