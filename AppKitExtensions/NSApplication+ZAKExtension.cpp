#include "AppKitExtensions/NSApplication+ZAKExtension.h"

#include <memory>

#include "AppKit/NSApplicationSheets.h"

namespace {

const SEL kBlockSheetDidEnd = "my_blockSheetDidEnd:returnCode:contextInfo:";

// The block travels as the sheet's context; whoever takes it back owns it.
void blockSheetDidEnd(NSObject*, const Ref<NSWindow>&, NSInteger returnCode, void* contextInfo)
{
    std::unique_ptr<NSApplicationAppKitExt::SheetDidEndBlock> block(
        static_cast<NSApplicationAppKitExt::SheetDidEndBlock*>(contextInfo));
    if (block && *block) (*block)(returnCode);
}

void registerBlockSheetDidEnd()
{
    static const bool registered = [] {
        NSApplicationExt::registerDidEndSelector(NSApplication::classRecord(), kBlockSheetDidEnd, blockSheetDidEnd);
        return true;
    }();
    (void)registered;
}

}

namespace NSApplicationAppKitExt {

void beginSheet(NSApplication* app, const Ref<NSWindow>& sheet, const Ref<NSWindow>& docWindow,
                SheetDidEndBlock didEndBlock)
{
    if (!app) return;
    registerBlockSheetDidEnd();
    auto block = std::make_unique<SheetDidEndBlock>(std::move(didEndBlock));
    bool wasSheet = NSApplicationExt::isSheet(sheet);
    NSApplicationExt::beginSheet(app, sheet, docWindow, Id(app), kBlockSheetDidEnd, block.get());
    // Attached: the sheet's end takes the block back. Refused: nothing will,
    // so it goes now.
    if (!wasSheet && NSApplicationExt::isSheet(sheet)) (void)block.release();
}

}
