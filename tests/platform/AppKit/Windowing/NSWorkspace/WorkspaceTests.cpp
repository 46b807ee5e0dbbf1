// The workspace hands URLs and files to the window server; beeps are
// counted; a sheet's end code reaches its delegate's did-end method.
#include <filesystem>
#include <fstream>

#include "AppKit/NSApplicationSheets.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSWorkspace.h"
#include "WindowingFixture.h"

using WorkspaceTest = WindowingTest;

TEST_F(WorkspaceTest, OpensURLsAndFilesThroughTheServerAndCountsBeeps)
{
    auto ws = NSWorkspace::sharedWorkspace();
    // sharedWorkspace answers the same instance on every call.
    EXPECT_EQ(ws, NSWorkspace::sharedWorkspace());
    // URLs opened by earlier tests are counted first, so only this test's entries are compared
    // below.
    size_t before = server().openedURLs().size();
    EXPECT_TRUE(ws->openURL(NSURL::URLWithString("https://example.org/help?x=1"_ns)));
    // A null URL fails. The count of three below shows it also adds no entry.
    EXPECT_FALSE(ws->openURL(nullptr));

    // The process id in the file name keeps concurrent runs from sharing one temporary file.
    auto file = std::filesystem::temp_directory_path() / ("ws-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << "x";
    auto path = NSString::stringWithUTF8String(file.string());
    EXPECT_TRUE(ws->openFile(path));
    // selectFile with an empty root path opens the folder holding the file as a URL ending in a
    // slash (opened[2]).
    EXPECT_TRUE(ws->selectFile(path, ""_ns));
    // A file that doesn't exist fails and, by the same count of three, records nothing.
    EXPECT_FALSE(ws->openFile("/no/such/file.txt"_ns));
    std::filesystem::remove(file);

    // Only the entries added since before are copied.
    std::vector<std::string> opened(server().openedURLs().begin() + long(before), server().openedURLs().end());
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "https://example.org/help?x=1");
    EXPECT_EQ(opened[1], "file://" + file.string());
    EXPECT_EQ(opened[2], "file://" + file.parent_path().string() + "/");

    auto icon = ws->iconForFile(path);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size().width, 32);

    // NSBeep is observed only through the server's beep counter, which must grow by exactly one.
    int beeps = server().beepCount();
    NSBeep();
    EXPECT_EQ(server().beepCount(), beeps + 1);
}

// Has two end handlers, reached two ways. sheetDidEnd is registered through registerDidEndSelector
// and gets the raw code and context pointer. didEndPlain is reached through the action table and
// gets the code boxed as an NSNumber.
class SheetTestDelegate : public NSObject {
    NS_OBJECT(SheetTestDelegate, NSObject)
protected:
    SheetTestDelegate() = default;

public:
    std::vector<std::pair<NSInteger, void*>> ended;
    std::vector<NSInteger> plainEnded;
    void sheetDidEnd(const Ref<NSWindow>& sheet, NSInteger code, void* info)
    {
        ended.push_back({code, info});
        // The handler orders the sheet out itself; the test later checks that the sheet is no
        // longer visible.
        sheet->orderOut(nullptr);
    }
    // Reached through the action table: the sheet and the code as a number.
    void didEndPlain(const Id&, const Id& code)
    {
        // The code is expected to arrive as an NSNumber; dynamic_ref_cast relies on that.
        plainEnded.push_back(dynamic_ref_cast<NSNumber>(code)->integerValue());
    }
    static void initialize()
    {
        // initialize binds the selector string used by beginSheet to sheetDidEnd. Without it the
        // first sheet's end code would have no method to reach.
        NSApplicationExt::registerDidEndSelector<SheetTestDelegate>("sheetDidEnd:returnCode:contextInfo:",
                                                                    &SheetTestDelegate::sheetDidEnd);
    }
    static void describeClass(NSClassMembers<SheetTestDelegate>& m)
    {
        m.action("didEndPlain:returnCode:", &SheetTestDelegate::didEndPlain);
    }
};
NS_CLASS_DEFINE(SheetTestDelegate)

TEST_F(WorkspaceTest, SheetAttachesToItsParentAndDeliversTheEndCode)
{
    auto parent = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(200, 300, 400, 300), NSTitledWindowMask,
                                                                   NSBackingStoreBuffered, false);
    parent->makeKeyAndOrderFront(nullptr);
    auto sheet = NSObject::alloc<NSPanel>()->initWithContentRect(NSMakeRect(0, 0, 200, 100), NSTitledWindowMask,
                                                                 NSBackingStoreBuffered, false);
    auto delegate = NSObject::make<SheetTestDelegate>();
    int context = 0;

    // The address of context goes in as contextInfo and must come back unchanged to the delegate.
    NSApplicationExt::beginSheet(NSApp, sheet, parent, delegate, "sheetDidEnd:returnCode:contextInfo:", &context);
    pump();
    EXPECT_TRUE(NSApplicationExt::isSheet(sheet));
    EXPECT_EQ(NSApplicationExt::attachedSheet(parent), sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isKeyWindow());
    NSRect content = parent->contentRectForFrameRect(parent->frame());
    // An attached sheet hangs from the top of the parent's content area and is centred on it
    // horizontally.
    EXPECT_EQ(NSMaxY(sheet->frame()), NSMaxY(content));
    EXPECT_EQ(NSMidX(sheet->frame()), NSMidX(content));
    auto order = server().windowOrder();
    ASSERT_GE(order.size(), 2u);
    // The sheet is first in the server's window order, in front of its parent.
    EXPECT_EQ(order[0], sheet->windowNumber());

    // A second sheet on the same window is refused.
    int beeps = server().beepCount();
    auto other = NSObject::alloc<NSPanel>()->initWithContentRect(NSMakeRect(0, 0, 50, 50), NSTitledWindowMask,
                                                                 NSBackingStoreBuffered, false);
    // The parent already has a sheet, so this request beeps and other does not become a sheet.
    NSApplicationExt::beginSheet(NSApp, other, parent, delegate, "sheetDidEnd:returnCode:contextInfo:", nullptr);
    EXPECT_EQ(server().beepCount(), beeps + 1);
    EXPECT_FALSE(NSApplicationExt::isSheet(other));

    // Ending with 42 delivers 42 and &context to sheetDidEnd. Afterwards the sheet is detached and
    // hidden, and the parent is key again.
    NSApplicationExt::endSheet(NSApp, sheet, 42);
    pump();
    ASSERT_EQ(delegate->ended.size(), 1u);
    EXPECT_EQ(delegate->ended[0].first, 42);
    EXPECT_EQ(delegate->ended[0].second, &context);
    EXPECT_FALSE(NSApplicationExt::isSheet(sheet));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(parent->isKeyWindow());

    NSApplicationExt::beginSheet(NSApp, other, parent, delegate, "didEndPlain:returnCode:", nullptr);
    // endSheet without a code delivers NSModalResponseStop, boxed, to didEndPlain. It is checked
    // without a pump.
    NSApplicationExt::endSheet(NSApp, other);
    EXPECT_EQ(delegate->plainEnded, std::vector<NSInteger>{NSModalResponseStop});
    NSApplicationExt::endSheet(NSApp, other, 5);  // not a sheet any more: nothing
    EXPECT_EQ(delegate->plainEnded.size(), 1u);
}
