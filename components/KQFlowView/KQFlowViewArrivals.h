#pragma once
// Pictures the flow view's queue has made, waiting for the main queue. The
// first to arrive asks the main queue once for all of them, so pictures that
// arrive together are shown together: one layout and one drawing of the
// window for a batch, not one for each picture.
#include <mutex>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "QuartzCore/CALayer.h"

struct KQFlowViewArrivals {
    struct Picture {
        Weak<CALayer> content;
        Ref<NSString> uid;
        Id key, request;
        Ref<CGImage> image;
    };
    std::mutex lock;
    std::vector<Picture> waiting;

    // Answers whether it is the first since the main queue last took them.
    bool add(Picture picture)
    {
        std::lock_guard guard(lock);
        waiting.push_back(std::move(picture));
        return waiting.size() == 1;
    }
    std::vector<Picture> take()
    {
        std::lock_guard guard(lock);
        return std::exchange(waiting, {});
    }
};
