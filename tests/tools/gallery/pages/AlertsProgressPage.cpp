// Alerts the user can switch off, shown as a sheet over a dimmed window, and
// the progress window as a sheet fed by a worker thread, beside the progress
// indicators it is made of.
#include <chrono>
#include <thread>

#include "AppKit/NSProgressIndicator.h"
#include "AppKit/NSTextField.h"
#include "AppKitExtensions/ZAKNSAlert.Extensions.h"
#include "GalleryPage.h"
#include "ZAKAppKit/ZAKProgressWindowController/NSNotificationCenter+KQProgressWindowController.h"
#include "ZAKAppKit/ZAKProgressWindowController/ZAKProgressWindowController.h"
#include "ZAKAppKit/ZAKSheetPresentation/ZAKSheetPresentation.h"

namespace {

// Makes a read-only caption with no bezel or background and adds it to parent, so it shows as
// plain text on the page; the field is returned but callers here ignore it.
Ref<NSTextField> label(const Ref<NSView>& parent, NSRect frame, const char* text)
{
    auto field = static_ref_cast<NSTextField>(NSObject::alloc<NSTextField>()->initWithFrame(frame));
    field->setStringValue(NSString::stringWithUTF8String(text));
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    parent->addSubview(field);
    return field;
}

// Adds a progress indicator with its default settings to parent; each caller then picks its style
// and whether it is determinate.
Ref<NSProgressIndicator> indicator(const Ref<NSView>& parent, NSRect frame)
{
    auto view = static_ref_cast<NSProgressIndicator>(NSObject::alloc<NSProgressIndicator>()->initWithFrame(frame));
    parent->addSubview(view);
    return view;
}

// A document-like page: a few lines of text and the indicators.
Ref<NSView> makeIndicators(NSRect bounds)
{
    // Rows run downwards from 40 points below the top, 32 apart. For a 260-high page the three
    // bars sit at y 220, 188 and 156, the indeterminate bar at 124, and the two round indicators
    // at 80.
    auto root = NSObject::alloc<NSView>()->initWithFrame(bounds);
    CGFloat y = bounds.size.height - 40;
    for (double value : {0.0, 40.0, 100.0}) {
        // The label text is picked from the value: 0 gives "Empty", 40 gives "40 %", and anything
        // else ("100") gives "Full".
        label(root, NSMakeRect(20, y, 120, 18), value == 0 ? "Empty" : value == 40 ? "40 %" : "Full");
        // The bar is one point lower and two higher than its 18-high label, so their centres line
        // up.
        auto bar = indicator(root, NSMakeRect(150, y - 1, 300, 20));
        bar->setIndeterminate(false);
        bar->setDoubleValue(value);
        y -= 32;
    }
    label(root, NSMakeRect(20, y, 120, 18), "Indeterminate");
    indicator(root, NSMakeRect(150, y - 1, 300, 20))->startAnimation(nullptr);
    y -= 44;
    label(root, NSMakeRect(20, y + 8, 120, 18), "Spinning");
    auto spinner = indicator(root, NSMakeRect(150, y, 32, 32));
    spinner->setStyle(NSProgressIndicatorSpinningStyle);
    spinner->startAnimation(nullptr);
    auto pie = indicator(root, NSMakeRect(200, y, 32, 32));
    pie->setStyle(NSProgressIndicatorSpinningStyle);
    // A determinate spinning indicator shows 65 as a partly filled circle instead of a spinning
    // one.
    pie->setIndeterminate(false);
    pie->setDoubleValue(65);
    return root;
}

// The alert is one of the sheets this page can show; the dimming set up here is removed only in
// the completion block, so the two calls always come in a pair.
void showSuppressibleAlert(const Ref<NSWindow>& window)
{
    auto alert = NSObject::make<NSAlert>();
    alert->setMessageText("Remove the guideline set \u201cLayout grid\u201d?"_ns);
    alert->setInformativeText("Its 14 guidelines are removed from every screen."_ns);
    alert->addButtonWithTitle("Remove"_ns);
    alert->addButtonWithTitle("Cancel"_ns);
    ZAKSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(window);
    // "GalleryRemoveSet" is the key under which the extension keeps this alert's switch-off
    // choice. The lambda captures window, so the window stays alive until the sheet has ended.
    NSAlertAppKitExt::zakBeginSheetModalForWindow(
        alert, window, "GalleryRemoveSet"_ns, 1, [window](const Ref<NSAlert>&, NSInteger) {
            ZAKSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(window);
        });
}

// The worker reports one step after another and then waits for a minute
// (or the Cancel button); the sheet stays up meanwhile.
void showProgressSheet(const Ref<NSWindow>& window)
{
    // The controller is static: it is made once, and later calls reuse it and only set it up
    // again, so it stays alive for as long as its worker and sheet run.
    static Ref<ZAKProgressWindowController> controller = NSObject::make<ZAKProgressWindowController>();
    controller->setupAsDeterminateWithTitle("Exporting guidelines"_ns, 0, 100, 0, true);
    controller->operationQueue()->addOperationWithBlock([] {
        auto center = NSNotificationCenter::defaultCenter();
        // The returned descriptor names this run; every later update, the cancel check and the end
        // notice go through it.
        auto descriptor = NSNotificationCenterZAKAppKitExt::postWillBeginProcessing(
            center, "Exporting guidelines"_ns, "Writing \u201cLayout grid.csv\u201d"_ns, 0, 14, 0, true);
        // Only rows 1 to 6 of the 14 are reported, so the bar stops partway and the sheet can be
        // seen mid-run.
        for (int row = 1; row <= 6; ++row)
            NSNotificationCenterZAKAppKitExt::postUpdateProgressDescriptor(
                center, descriptor, double(row), NSString::stringWithFormat("Guideline %d of 14", row));
        // 1200 naps of 50 ms make one minute. The cancel flag is checked between naps, so Cancel
        // ends the wait within about 50 ms.
        for (int i = 0; i < 1200 && !descriptor->isCancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The end notice is posted whether the wait ran out or was cancelled.
        NSNotificationCenterZAKAppKitExt::postDidEndProcessingWithProgressDescriptor(center, descriptor);
    });
    // The window under the sheet dims as it does for an alert sheet.
    ZAKSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(window);
    // The completion block takes the dimming off again, matching the prepare call just above.
    controller->beginProgressSheetForWindow(window, [window](bool) {
        ZAKSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(window);
    });
}

}  // namespace

// Both pages use the same indicator view and size; only the action run on the window differs.
GALLERY_PAGE(alerts, {"alerts", "Alerts", {520, 260}, makeIndicators, showSuppressibleAlert});
GALLERY_PAGE(progress, {"progress", "Progress", {520, 260}, makeIndicators, showProgressSheet});
