// Rulers, the resolution frame, the hot key, the preferences and damaged
// stored data, driven through the running program.
#include "PlumblineFixture.h"

#include <signal.h>
#include <sys/resource.h>

#include "AppKit/MenuView.h"
#include "AppKit/NSColorPanel.h"
#include "AppKit/NSColorWell.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSStringDrawing.h"
#include "DoubleRulerController.h"
#include "Foundation/BreakIteratorCache.h"
#include "Foundation/NSArchiver.h"
#include "Foundation/NSData.h"
#include "Foundation/NSGeometryStrings.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "HotKeyCenter/HKHotKeyCenter.h"
#include "LogCapture.h"
#include "Preference.h"
#include "RulerDrawing.h"
#include "SingleRulerController.h"
#include "TemporaryFolder.h"

using namespace plumbline_test;

namespace {

// Window frames count y upward from the screen's bottom, while screenshot rows count down from the
// top, so a screen y becomes a row as kScreenHeight - y; a ruler whose top edge is at y = 1000
// starts on row 80.
constexpr int kScreenHeight = 1080;

// An integer snapshot of one ruler window's frame in screen points, plus whether it is shown; the
// all-zero default stands for no ruler at that index.
struct Frame {
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = false;
};

// Reads the frame on the main thread; if the store holds no ruler at index, the default all-zero,
// hidden Frame comes back, which is why callers first assert a positive width.
Frame rulerFrame(AppDriver& d, size_t index = 0)
{
    Frame f;
    d.onMain([&] {
        auto& rulers = SharedRulerStore::getSharedRulerStore()->rulers();
        if (index >= rulers.size()) return;
        auto w = rulers[index]->window();
        const NSRect r = w->frame();
        // The casts truncate toward zero, so fractional frame coordinates lose their fraction.
        f = {static_cast<int>(r.origin.x), static_cast<int>(r.origin.y), static_cast<int>(r.size.width),
             static_cast<int>(r.size.height), w->isVisible()};
    });
    return f;
}

// A pixel counts as marker red only when red is strong and both green and blue stay low, so greys,
// black ink and the desktop never match.
bool isMarkerRed(uint32_t p) { return red(p) > 180 && green(p) < 90 && blue(p) < 90; }

TEST(Plumbline, RulerMarkersFollowThePointerEvenWhileHidden)
{
    runPlumbline([](AppDriver& d) {
        // The ruler at index 0 is the one present at startup.
        const Frame f = rulerFrame(d);
        ASSERT_GT(f.w, 0);
        // The horizontal arm is the top 40 points; its marker rises 23 points
        // from the arm's bottom edge.
        const int markerRow = kScreenHeight - (f.y + f.h - 40) - 10;
        // Trace of markerRow: with the ruler's top at y = 1000, the arm's bottom edge is at 960,
        // row 120, and 10 points up gives row 110, inside the marker's 23-point rise. The pointer
        // is below the ruler at x + 150.
        d.moveMouse(NSMakePoint(f.x + 150, f.y - 50));  // below the ruler, over no window
        EXPECT_TRUE(isMarkerRed(d.pixel(f.x + 150, markerRow)));
        // Two columns to the side is no longer red, so the marker is a thin line at the pointer's
        // column rather than a wide band.
        EXPECT_FALSE(isMarkerRed(d.pixel(f.x + 152, markerRow)));

        // A right-button drag is not heard: the marker stays.
        d.onMain([&] {
            // These events go straight to the server without moveMouse, so the ruler learns of
            // them only through its own event handling.
            server().injectMouse(NSEventTypeRightMouseDown, NSMakePoint(f.x + 150, f.y - 50));
            server().injectPointer(NSMakePoint(f.x + 200, f.y - 50));
            server().injectMouse(NSEventTypeRightMouseUp, NSMakePoint(f.x + 200, f.y - 50));
        });
        // The events are queued, so the test waits for the program to settle before sampling
        // pixels.
        d.waitIdle();
        EXPECT_TRUE(isMarkerRed(d.pixel(f.x + 150, markerRow)));
        EXPECT_FALSE(isMarkerRed(d.pixel(f.x + 200, markerRow)));

        // The pointer moves while every ruler is hidden; on showing, the marker must already stand
        // at x + 250, so the position was tracked during the hidden time and not only on the next
        // move.
        d.onMain([] { app()->hideAllRuler(nullptr); });
        EXPECT_FALSE(rulerFrame(d).visible);
        d.moveMouse(NSMakePoint(f.x + 250, f.y - 50));
        d.onMain([] { app()->showAllRuler(nullptr); });
        EXPECT_TRUE(rulerFrame(d).visible);
        EXPECT_TRUE(isMarkerRed(d.pixel(f.x + 250, markerRow)));
        EXPECT_FALSE(isMarkerRed(d.pixel(f.x + 150, markerRow)));

        // Menu validation follows the rulers' visibility.
        d.onMain([] {
            auto menu = app()->rulerMenu();
            // Returns the first menu item whose action matches, or an empty Ref when none does.
            auto item = [&](const char* action) {
                for (const auto& i : menu->items())
                    if (i->action() == action) return i;
                return Ref<NSMenuItem>();
            };
            // With rulers shown, "hide" is enabled and "show" is not.
            EXPECT_TRUE(*app()->validateMenuItem(item("hideAllRuler:")));
            EXPECT_FALSE(*app()->validateMenuItem(item("showAllRuler:")));
            // Once every ruler is closed there is nothing to close, so the close item is disabled.
            app()->closeAllRuler(nullptr);
            EXPECT_FALSE(*app()->validateMenuItem(item("closeAllRuler:")));
        });
    });
}

TEST(Plumbline, RulerRedrawsLayOutNoLabelTwice)
{
    runPlumbline([](AppDriver& d) {
        const Frame f = rulerFrame(d);
        ASSERT_GT(f.w, 0);
        const int markerRow = kScreenHeight - (f.y + f.h - 40) - 10;
        const NSPoint a = NSMakePoint(f.x + 150, f.y - 50), b = NSMakePoint(f.x + 250, f.y - 50);
        // Every label the ruler shows at either position is laid out once.
        d.moveMouse(a);
        // The warm-up moves let every label at both positions be laid out once before the counters
        // are read.
        d.moveMouse(b);
        // Both counters are global and only grow; they are snapshotted after the warm-up.
        const uint64_t layouts = NSAttributedStringExt::layoutsMade();
        const uint64_t iterators = BreakIteratorCache::iteratorsMade();
        // Three round trips redraw both positions; the red checks confirm a redraw happened each
        // time.
        for (int i = 0; i < 3; ++i) {
            d.moveMouse(a);
            EXPECT_TRUE(isMarkerRed(d.pixel(f.x + 150, markerRow)));
            d.moveMouse(b);
            EXPECT_TRUE(isMarkerRed(d.pixel(f.x + 250, markerRow)));
        }
        // Unchanged counts mean every redraw reused earlier layouts and break iterators instead of
        // making new ones.
        EXPECT_EQ(NSAttributedStringExt::layoutsMade(), layouts);
        EXPECT_EQ(BreakIteratorCache::iteratorsMade(), iterators);
    });
}

TEST(Plumbline, SingleRulersTurnAndResize)
{
    runPlumbline([](AppDriver& d) {
        // Closing everything first makes the new horizontal ruler the only one, so it sits at
        // index 0.
        d.onMain([] {
            app()->closeAllRuler(nullptr);
            app()->openHorRuler(nullptr);
        });
        Frame f = rulerFrame(d);
        EXPECT_EQ(f.w, 401);
        EXPECT_EQ(f.h, 50);
        // The top edge is kept so the test can check that turning the ruler pivots it about its
        // top rather than its bottom.
        const int top = f.y + f.h;
        // The rotate box: 16 x 16 from (18, 0) in the window.
        d.click(NSMakePoint(f.x + 24, f.y + 8));
        // After the turn, width and height have swapped.
        f = rulerFrame(d);
        EXPECT_EQ(f.w, 50);
        EXPECT_EQ(f.h, 401);
        EXPECT_EQ(f.y + f.h, top);
        // The close box of a vertical ruler: (0, H - 17).
        d.click(NSMakePoint(f.x + 6, f.y + f.h - 8));
        // Starting at -1 keeps a main-thread block that never ran from passing as zero rulers.
        int count = -1;
        d.onMain([&] { count = SharedRulerStore::getSharedRulerStore()->numberOfRuler(); });
        EXPECT_EQ(count, 0);
    });
}

TEST(Plumbline, ScreenFramePresetsAreValidatedAndDrawnInTheFrameColour)
{
    runPlumbline([](AppDriver& d) {
        // The desktop's red is sampled at (1900, 1075), a point outside the 1024 x 768 frame drawn
        // later, to serve as the unframed reference.
        const int desktop = red(d.pixel(1900, 1075));
        d.onMain([] {
            auto menu = app()->screenMenu();
            // The screen is 1920 x 1080, so presets larger in both directions are disabled, while
            // one exceeding it in height only stays enabled.
            EXPECT_FALSE(*app()->validateMenuItem(menu->itemWithTag(10)));  // 2048 x 1152
            EXPECT_FALSE(*app()->validateMenuItem(menu->itemWithTag(11)));  // 2560 x 1440
            EXPECT_TRUE(*app()->validateMenuItem(menu->itemWithTag(9)));    // 1920 x 1200: one side only
            app()->showScreen(menu->itemWithTag(3));                        // 1024 x 768
            // The chosen preset's menu item becomes checked and the tag-0 item is unchecked.
            EXPECT_EQ(menu->itemWithTag(3)->state(), 1);
            EXPECT_EQ(menu->itemWithTag(0)->state(), 0);
            const NSRect r = app()->screenController()->window()->frame();
            EXPECT_EQ(r.origin.x, 0);
            // 1080 - 768 = 312 puts the frame's top edge at the top of the screen.
            EXPECT_EQ(r.origin.y, 1080 - 768);
            EXPECT_EQ(r.size.width, 1024);
        });
        // The bottom edge (row 767) and the right edge (column 1023), black at 0.8.
        EXPECT_NEAR(red(d.pixel(500, 767)), desktop * 0.2, 2);
        // Black at 0.8 over the desktop leaves a fifth of its red: a desktop red of 200 should
        // read 40, give or take 2.
        EXPECT_NEAR(red(d.pixel(1023, 400)), desktop * 0.2, 2);
        // An interior row keeps the desktop's colour, so only the edges are drawn.
        EXPECT_EQ(red(d.pixel(500, 700)), desktop);
        d.onMain([] {
            auto menu = app()->screenMenu();
            // Tag 0 removes the frame: the controller is dropped and its edges vanish from the
            // screen.
            app()->showScreen(menu->itemWithTag(0));
            EXPECT_FALSE(app()->screenController());
            EXPECT_EQ(menu->itemWithTag(0)->state(), 1);
        });
        EXPECT_EQ(red(d.pixel(500, 767)), desktop);
    });
}

TEST(Plumbline, TheHotKeyIsRecordedRegisteredAndTogglesOnlyWhenAccepted)
{
    // Holds the defaults file the program leaves behind, read here after the program has quit.
    KeptDefaults kept;
    // Collects log lines written during the run, for the check on a refused combination.
    LogCapture log;
    runPlumbline(
        [](AppDriver& d) {
            NSPoint recorder{};
            d.onMain([&] {
                app()->showPreferences(nullptr);
                auto control = app()->preferenceWindow()->keyCodeRecorder();
                // The recorder's bounds go to window coordinates, then to screen; the click lands
                // 40 points in from its left, at mid-height.
                const NSRect r = control->convertRectToView(control->bounds(), nullptr);
                recorder = control->window()->convertBaseToScreen(
                    NSMakePoint(r.origin.x + 40, r.origin.y + r.size.height / 2));
            });
            // Record command-shift-G in the recorder.
            d.click(recorder);
            d.key(5, 0x120000);
            // The guideline comes after the recording: the overlay is above
            // every window, and its line may cross the recorder.
            d.onMain([] { app()->newGuidline(itemWithTag(app()->guidelineMenu(), 0)); });
            // The recorded combination is already in the defaults, with no separate save step.
            d.onMain([] {
                auto defaults = NSUserDefaults::standardUserDefaults();
                EXPECT_EQ(defaults->integerForKey("GuidelineKeyCode"_ns), 5);
                EXPECT_EQ(defaults->integerForKey("GuidelineKeyModifier"_ns), 0x120000);
            });
            // Counts shown rulers plus one for the guideline window, so 2 means the corner ruler
            // and the guideline overlay are both up.
            auto visibleCount = [&] {
                int n = 0;
                d.onMain([&] {
                    n = SharedRulerStore::getSharedRulerStore()->numberOfVisibleRuler() +
                        (app()->guidelineController()->window()->isVisible() ? 1 : 0);
                });
                return n;
            };
            EXPECT_EQ(visibleCount(), 2);
            // With "AcceptHotKey" off, pressing the combination changes nothing.
            d.releaseHotKey(5, 0x300);  // "AcceptHotKey" is off
            EXPECT_EQ(visibleCount(), 2);
            d.onMain([] {
                auto pref = app()->preferenceWindow();
                // The checkbox's handler is called directly, so the setting takes effect as if the
                // user had clicked it.
                pref->acceptHotKey()->setState(1);
                pref->acceptHotKeyHasChanged(pref->acceptHotKey());
            });
            // Once accepted, the key toggles: the first press hides both windows, the second shows
            // them again.
            d.releaseHotKey(5, 0x300);
            EXPECT_EQ(visibleCount(), 0);
            d.releaseHotKey(5, 0x300);
            EXPECT_EQ(visibleCount(), 2);

            // A combination the system refuses is stored, not registered.
            d.onMain([] {
                // The server is told another program holds combination 6, so registering it must
                // fail.
                server().holdHotKeyElsewhere(6, 0x300);
                // Calling the recorder's delegate directly applies a new combination as if it had
                // been recorded.
                app()->preferenceWindow()->keyRecorderKeyComboDidChange(app()->preferenceWindow()->keyCodeRecorder(),
                                                                        KRMakeKeyCombo(0x120000, 6));
                // The refused combination is still stored in the defaults.
                EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("GuidelineKeyCode"_ns), 6);
            });
            // Since 6 was never registered, pressing it does nothing; and 5 was released when 6
            // replaced it.
            d.releaseHotKey(6, 0x300);
            EXPECT_EQ(visibleCount(), 2);
            d.releaseHotKey(5, 0x300);  // the old key is gone
            EXPECT_EQ(visibleCount(), 2);

            // Hide with a working key, then quit.
            d.onMain([] {
                // Going back to 5 registers it again, and the next press hides everything, so the
                // program quits with the guideline hidden.
                app()->preferenceWindow()->keyRecorderKeyComboDidChange(app()->preferenceWindow()->keyCodeRecorder(),
                                                                        KRMakeKeyCombo(0x120000, 5));
            });
            d.releaseHotKey(5, 0x300);
            EXPECT_EQ(visibleCount(), 0);
        },
        {.keepDefaultsIn = kept.file()});
    bool logged = false;
    // The refusal of combination 6 must leave a log line containing "refused".
    for (const auto& line : log.lines()) logged |= line.find("refused") != std::string::npos;
    EXPECT_TRUE(logged);
    // The kept defaults are a text dump with one "Key = value" line per entry.
    EXPECT_NE(kept.text().find("GuidelinesVisible = NO\n"), std::string::npos) << kept.text();
    EXPECT_NE(kept.text().find("GuidelineKeyCode = 5\n"), std::string::npos) << kept.text();
}

// The hot key recorded, the menus and the alert about a taken combination
// all spell a combination the desktop's way.
TEST(Plumbline, EveryPlaceSpellsAShortcutAlike)
{
    runPlumbline([](AppDriver& d) {
        NSPoint recorder{};
        d.onMain([&] {
            app()->showPreferences(nullptr);
            auto control = app()->preferenceWindow()->keyCodeRecorder();
            const NSRect r = control->convertRectToView(control->bounds(), nullptr);
            recorder =
                control->window()->convertBaseToScreen(NSMakePoint(r.origin.x + 40, r.origin.y + r.size.height / 2));
        });
        // Reads the text the recorder cell currently shows.
        auto shown = [&] {
            std::string text;
            d.onMain([&] {
                text = app()->preferenceWindow()->keyCodeRecorder()->recorderCell()->displayedText()->UTF8String();
            });
            return text;
        };
        // Modifier masks for Control and Option, OR-ed into the key events below.
        constexpr NSUInteger kControl = 0x40000, kOption = 0x80000;
        d.click(recorder);
        d.key(4 /* H */, kControl | kOption);
        // Modifiers are spelled in desktop style, joined by "+", before the key's letter.
        EXPECT_EQ(shown(), "Ctrl+Alt+H");

        // Control-Q is the menu's Quit.
        d.click(recorder);
        // Control-Q is taken by the menu's Quit, so the recorder must refuse it with an alert.
        d.key(12 /* Q */, kControl);
        const auto alerts = d.alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].messageText, "The key combination Ctrl+Q can't be used!");
        // The informative text quotes the combination in the same spelling.
        EXPECT_NE(alerts[0].informativeText.find("\"Ctrl+Q\""), std::string::npos) << alerts[0].informativeText;
        d.onMain([] {
            Ref<NSMenuItem> quit;
            // Walks every top-level menu's submenu for the item sending terminate:; if several do,
            // the last one found is kept.
            for (const auto& menu : dynamic_ref_cast<NSMenu>(NSApp->mainMenu())->items())
                if (menu->hasSubmenu())
                    for (const auto& item : menu->submenu()->items())
                        if (item->action() == "terminate:") quit = item;
            ASSERT_TRUE(quit);
            const auto text = MenuView::keyEquivalentText(quit);
            // keyEquivalentText may return null, which compares here as an empty string.
            EXPECT_EQ(text ? std::string(text->UTF8String()) : "", "Ctrl+Q");
        });
        // Return closes the alert and Escape ends recording, after which the earlier combination
        // must still be shown.
        d.key(36 /* Return: OK */);
        d.key(53 /* Escape: the recording ends */);
        EXPECT_EQ(shown(), "Ctrl+Alt+H");
    });
}

TEST(Plumbline, PreferencesApplyAtOnce)
{
    KeptDefaults kept;
    runPlumbline(
        [](AppDriver& d) {
            const Frame f = rulerFrame(d);
            // Column 60 points into the ruler and the row 10 points below its top edge, both
            // inside the horizontal arm.
            const int x = f.x + 60, row = kScreenHeight - (f.y + f.h) + 10;
            d.onMain([] {
                // A black desktop means the sampled red comes from the ruler's own drawing at the
                // new opacity.
                server().setDesktopColor(0xFF000000);
                app()->showPreferences(nullptr);
                auto pref = app()->preferenceWindow();
                // Setting the slider does not run its handler, so the handler is called by hand;
                // the text field beside it must follow.
                pref->transSlider()->setIntegerValue(35);
                pref->transSliderHasChanged(pref->transSlider());
                EXPECT_EQ(pref->transValue()->integerValue(), 35);
                // The preferences window is put away so it does not cover the sampled pixel.
                app()->preferenceWindow()->window()->orderOut(nullptr);
            });
            EXPECT_EQ(red(d.pixel(x, row)), 89);

            d.onMain([] {
                app()->newGuidline(itemWithTag(app()->guidelineMenu(), 1));  // vertical, at x = 80
                auto pref = app()->preferenceWindow();
                // The guideline turns red and the screen frame blue, each applied through its
                // well's handler.
                pref->guideColorWell()->setColor(NSColor::colorWithCalibratedRed(1, 0, 0, 1));
                pref->guidelineColorChanged(pref->guideColorWell());
                pref->screenColorWell()->setColor(NSColor::colorWithCalibratedRed(0, 0, 1, 1));
                pref->screenColorChanged(pref->screenColorWell());
                // Handles of vertical lines to the bottom edge.
                pref->verMatrix()->selectCellWithTag(1);
                // Selecting tag 1 in the vertical matrix moves the handles of vertical lines to
                // the bottom edge.
                pref->radioButtonHasChanged(pref->verMatrix());
                EXPECT_EQ(app()->guidelineController()->getView()->verControllerPos(), 1056 - 24);
            });
            // A pixel on the vertical guideline at x = 80 must show the new red and none of the
            // screen frame's blue.
            const uint32_t line = d.pixel(80, 500);
            EXPECT_EQ(red(line), 204);
            EXPECT_EQ(blue(line), 0);
        },
        {.keepDefaultsIn = kept.file()});
    const std::string text = kept.text();
    // Each change made in the session appears in the defaults left after quitting.
    EXPECT_NE(text.find("TransValue = 35\n"), std::string::npos) << text;
    EXPECT_NE(text.find("GuidelineColor = RGBA(1, 0, 0, 1)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ScreenColor = RGBA(0, 0, 1, 1)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VerGuideController = 1\n"), std::string::npos) << text;
}

TEST(Plumbline, TheColourPanelOpensBesideThePreferencesWithinTheScreen)
{
    runPlumbline([](AppDriver& d) {
        NSPoint well{};
        d.onMain([&] {
            app()->showPreferences(nullptr);
            auto control = app()->preferenceWindow()->screenColorWell();
            const NSRect r = control->convertRectToView(control->bounds(), nullptr);
            // The well's centre is converted from its own coordinates through the window to the
            // screen.
            well = control->window()->convertBaseToScreen(NSMakePoint(NSMidX(r), NSMidY(r)));
        });
        d.click(well);
        d.onMain([] {
            auto panel = NSColorPanel::sharedColorPanel();
            ASSERT_TRUE(panel->isVisible());
            const NSRect prefs = app()->preferenceWindow()->window()->frame();
            const NSRect frame = panel->frame();
            // The panel must not overlap the preferences, must fit the visible screen area and
            // must share its top edge.
            EXPECT_FALSE(NSIntersectsRect(frame, prefs)) << NSStringFromRect(frame)->UTF8String();
            EXPECT_TRUE(NSContainsRect(NSScreen::mainScreen()->visibleFrame(), frame));
            EXPECT_EQ(NSMaxY(frame), NSMaxY(prefs));
            // The shared panel is hidden again before the test ends.
            panel->orderOut(nullptr);
        });
    });
}

TEST(Plumbline, AStoredKeyCodeOutsideSixteenBitsIsRefusedNotCutDown)
{
    LogCapture log;
    runPlumbline(
        [&](AppDriver& d) {
            d.onMain([] {
                // Asks the hot key center whether a combination has been registered with key code
                // 5.
                auto center = NSObject::make<HKHotKeyCenter>();
                // 0x10005 cut to 16 bits would be key 5.
                EXPECT_FALSE(center->hasRegisteredHotKeyWithKeyCode(5, 0x120000));
                auto defaults = NSUserDefaults::standardUserDefaults();
                EXPECT_EQ(defaults->stringForKey("UpdateDate"_ns)->UTF8String(), "-");
            });
        },
        {.before = [] {
            // The before hook writes the defaults ahead of the program's start, so the program
            // reads these values at launch.
            auto defaults = NSUserDefaults::standardUserDefaults();
            defaults->setInteger(0x10005, "GuidelineKeyCode"_ns);
            defaults->setInteger(0x120000, "GuidelineKeyModifier"_ns);
        }});
    bool logged = false;
    // The refusal must name the stored code in decimal: 0x10005 is 65541.
    for (const auto& line : log.lines()) logged |= line.find("65541") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(Plumbline, DamagedStoredSetsStartTheDefaultListAndAreKeptAside)
{
    // Each case stores damaged data, names the sets line the defaults must end with, whether a
    // damaged copy is kept aside, and whether file size is limited while the program starts.
    struct Case {
        const char* what;
        std::function<void()> store;
        std::string expectedSets;
        bool keepsCopy;
        // Files may not grow past a few kilobytes, as on a full disk.
        bool fullDisk = false;
    };
    const Case cases[] = {
        {"garbage bytes",
         [] {
             // sizeof takes the whole array, including the embedded zero bytes and the final NUL,
             // not a string length.
             const char junk[] = "NSAR\x01\0\0\0garbage";
             NSUserDefaults::standardUserDefaults()->setObject(NSData::dataWithBytes(junk, sizeof junk),
                                                               "GuidelineSets"_ns);
         },
         "GuidelineSets = [\"Default\":]\n", true},
        {"an index of 7 with one set",
         [] {
             // One valid set holding one guideline, paired below with a current index of 7, which
             // no set has.
             auto set = GuidelineSet::create("Mine"_ns);
             set->addGuideline(Guidelines::create(1, 42.5f));
             auto defaults = NSUserDefaults::standardUserDefaults();
             defaults->setObject(NSArchiver::archivedDataWithRootObject(NSArray::arrayWithObjects({Id(set)})),
                                 "GuidelineSets"_ns);
             // The sets survive, but the out-of-range index is reset to 0 and no damaged copy is
             // made.
             defaults->setInteger(7, "CurrentGuidelineSet"_ns);
         },
         "GuidelineSets = [\"Mine\": (1, 42.5)]\n", false},
        {"garbage bytes that do not fit on the disk",
         [] {
             // 64 KiB of junk, far above the 16 KiB file-size limit set after it.
             std::string junk = "NSAR\x01";
             junk.resize(64 * 1024, 'x');
             NSUserDefaults::standardUserDefaults()->setObject(NSData::dataWithBytes(junk.data(), junk.size()),
                                                               "GuidelineSets"_ns);
             // The junk is written to disk before the limit takes effect.
             NSUserDefaults::standardUserDefaults()->synchronize();
             ::signal(SIGXFSZ, SIG_IGN);
             // With SIGXFSZ ignored, a write past the soft limit fails with an error instead of
             // killing the process.
             const rlimit small{16 * 1024, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         "GuidelineSets = [\"Default\":]\n", false, true},
    };
    // Each case runs the program afresh, with its own kept defaults and log.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeptDefaults kept;
        LogCapture log;
        bool copyKept = false;
        runPlumbline(
            [&](AppDriver& d) {
                // The limit set in the before hook is lifted once the body runs, so the later
                // writes, including the kept defaults, can succeed.
                if (c.fullDisk) {
                    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
                    ::setrlimit(RLIMIT_FSIZE, &unlimited);
                }
                // A kept copy is recognised by a file in the defaults folder whose name contains
                // "GuidelineSets.damaged".
                const auto folder = std::filesystem::path(d.defaultsFile()).parent_path();
                for (const auto& entry : std::filesystem::directory_iterator(folder))
                    copyKept |= entry.path().string().find("GuidelineSets.damaged") != std::string::npos;
                d.onMain([] {
                    EXPECT_EQ(GuidelineStore::getSharedGuidelineStore()->currentSetIndex(), 0);
                    // Adding a guideline forces the sets to be written back, which the expected
                    // text below checks.
                    app()->newGuidline(itemWithTag(app()->guidelineMenu(), 0));
                });
            },
            {.before = c.store, .keepDefaultsIn = kept.file()});
        EXPECT_EQ(copyKept, c.keepsCopy);
        // Every case must log something about the damaged data.
        EXPECT_FALSE(log.lines().empty());
        const std::string text = kept.text();
        // Swaps the final "]\n" for " (0, 80)]\n": "GuidelineSets = [\"Default\":]\n" becomes
        // "GuidelineSets = [\"Default\": (0, 80)]\n", and "[\"Mine\": (1, 42.5)]\n" becomes
        // "[\"Mine\": (1, 42.5) (0, 80)]\n".
        const std::string withLine = c.expectedSets.substr(0, c.expectedSets.size() - 2) + " (0, 80)]\n";
        EXPECT_NE(text.find(withLine), std::string::npos) << text;
        EXPECT_NE(text.find("CurrentGuidelineSet = 0\n"), std::string::npos) << text;
    }
}

TEST(Plumbline, DamagedStoredSetsThatCannotBeKeptAsideStayInTheDefaults)
{
    // The same 64 KiB of junk as in the full-disk case above, kept here for comparing the stored
    // value byte for byte.
    std::string junk = "NSAR\x01";
    junk.resize(64 * 1024, 'x');
    LogCapture log;
    std::string stored;
    bool copyKept = false;
    runPlumbline(
        [&](AppDriver& d) {
            // The path is taken before quitting, while the program's state can still be read.
            const std::string file = d.defaultsFile();
            // Adding a guideline would normally rewrite the sets; under the size limit that write
            // cannot land.
            d.onMain([] { app()->newGuidline(itemWithTag(app()->guidelineMenu(), 0)); });
            // The disk stays full until the program has quit.
            d.terminate();
            // Lifted only after the program has quit, so none of its writes escape the limit.
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &unlimited);
            // A missing file reads as empty, which fails to parse and stops the test at the assert
            // below.
            stored = readFile(file).value_or("");
            for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
                copyKept |= entry.path().string().find("GuidelineSets.damaged") != std::string::npos;
        },
        {.before = [&] {
            auto defaults = NSUserDefaults::standardUserDefaults();
            defaults->setObject(NSData::dataWithBytes(junk.data(), junk.size()), "GuidelineSets"_ns);
            defaults->synchronize();
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{16 * 1024, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &small);
        }});
    EXPECT_FALSE(copyKept);
    auto plist = dynamic_ref_cast<NSDictionary>(NSPropertyListSerialization::propertyListWithData(
        NSData::dataWithBytes(stored.data(), stored.size()), 0, nullptr, nullptr));
    ASSERT_TRUE(plist);
    auto sets = dynamic_ref_cast<NSData>(plist->objectForKey("GuidelineSets"_ns));
    ASSERT_TRUE(sets);
    // The stored value must still be exactly the junk, not replaced by a smaller default list.
    EXPECT_TRUE(sets->view() == junk) << "the damaged value was replaced (" << sets->length() << " bytes)";
    size_t told = 0;
    for (const auto& line : log.lines())
        told += line.find("stay in the defaults until they can be") != std::string::npos;
    // The message about the damaged sets staying in the defaults must appear exactly once.
    EXPECT_EQ(told, 1u);
}

}  // namespace

// Opened one after another, rulers cover none of each other's arms and
// labels: the corner ruler's lengths look as they did before the others came.
TEST(Plumbline, NewRulersOpenWhereTheyCoverNoOtherRulerAndStayOnScreen)
{
    runPlumbline([](AppDriver& d) {
        const Frame corner = rulerFrame(d);
        ASSERT_GT(corner.w, 0);
        // The panel of lengths below the horizontal arm, at its left.
        const int panelLeft = corner.x + 40, panelTop = kScreenHeight - (corner.y + corner.h) + 40;
        // Captures the 120 x 44 block of pixels below the horizontal arm's left end, where the
        // corner ruler shows its lengths.
        auto panel = [&] {
            const auto screen = d.screenImage();
            std::vector<uint32_t> pixels;
            for (int row = panelTop; row < panelTop + 44; ++row)
                for (int x = panelLeft; x < panelLeft + 120; ++x)
                    pixels.push_back(screen->pixel(size_t(x), size_t(row)));
            return pixels;
        };
        const std::vector<uint32_t> before = panel();
        using Open = void (AppController::*)(const Id&);
        // Five rulers open in turn, so each new one is placed around every earlier one.
        for (Open open : {&AppController::openHorRuler, &AppController::openVerRuler, &AppController::openDoubleRuler,
                          &AppController::openHorRuler, &AppController::openVerRuler}) {
            // Calls the chosen opener through the member pointer on the main thread.
            d.onMain([&] { (app().get()->*open)(nullptr); });
            d.onMain([] {
                const NSRect visible = NSScreen::mainScreen()->visibleFrame();
                const auto& rulers = SharedRulerStore::getSharedRulerStore()->rulers();
                // Converts the parts a ruler actually draws from window coordinates to screen
                // coordinates.
                auto screenParts = [](const Ref<RulerWindowController>& r) {
                    std::vector<NSRect> parts = r->shownParts();
                    for (NSRect& p : parts) p = r->window()->convertRectToScreen(p);
                    return parts;
                };
                // The newest ruler is last in the store.
                const auto& added = rulers.back();
                EXPECT_TRUE(NSContainsRect(visible, added->window()->frame()))
                    << NSStringFromRect(added->window()->frame())->UTF8String();
                // The bound i + 1 < size excludes the newest ruler itself; every earlier ruler is
                // compared with it part by part.
                for (size_t i = 0; i + 1 < rulers.size(); ++i)
                    for (const NSRect& a : screenParts(added))
                        for (const NSRect& b : screenParts(rulers[i]))
                            EXPECT_FALSE(NSIntersectsRect(a, b)) << "ruler " << rulers.size() - 1 << " covers ruler "
                                                                 << i << " at " << NSStringFromRect(a)->UTF8String();
            });
        }
        // The corner ruler's panel must read exactly as it did before any other ruler opened.
        EXPECT_TRUE(panel() == before) << "the corner ruler's lengths are covered";
    });
}

TEST(Plumbline, TheReadoutLeavesWithThePointer)
{
    runPlumbline([](AppDriver& d) {
        d.onMain([] {
            app()->closeAllRuler(nullptr);
            app()->openHorRuler(nullptr);
        });
        const Frame f = rulerFrame(d);
        ASSERT_EQ(f.w, 401);
        // Counts marker-red pixels from the window's top row down to 20 points above its bottom;
        // for a 50-point-high ruler that is 30 rows.
        auto redInRuler = [&] {
            const auto screen = d.screenImage();
            int n = 0;
            // Above the close and rotate boxes (the cross is red too).
            for (int row = kScreenHeight - (f.y + f.h); row < kScreenHeight - (f.y + 20); ++row)
                for (int x = f.x; x < f.x + f.w; ++x) n += isMarkerRed(screen->pixel(size_t(x), size_t(row)));
            return n;
        };
        // Below the ruler, within its span, then past either end.
        for (int x : {f.x + f.w + 60, f.x - 60}) {
            // Each round first puts the pointer below the ruler inside its span, 20 points short
            // of the right end, where the readout must show.
            d.moveMouse(NSMakePoint(f.x + f.w - 20, f.y - 40));
            EXPECT_GT(redInRuler(), 20);
            d.moveMouse(NSMakePoint(x, f.y - 40));
            // Then 60 points past one end, where no red may remain; the streamed offset tells
            // which end failed.
            EXPECT_EQ(redInRuler(), 0) << x - f.x;
        }
    });
}

// Over the "100" of the scale the pointer's number still reads: nothing of
// the scale shows through it.
TEST(Plumbline, TheReadoutStaysLegibleOverTheScaleNumbers)
{
    runPlumbline([](AppDriver& d) {
        d.onMain([] {
            app()->closeAllRuler(nullptr);
            app()->openHorRuler(nullptr);
        });
        const Frame f = rulerFrame(d);
        ASSERT_EQ(f.w, 401);
        // The number " 102" stands at (102, 27), where the scale's "100" is.
        d.moveMouse(NSMakePoint(f.x + 102, f.y - 40));
        NSSize size{};
        // The leading space is part of the measured string, so the box covers the whole readout.
        d.onMain([&] { size = NSStringExt::sizeWithAttributes(" 102"_ns, RulerDrawing::markerAttributes()); });
        const auto screen = d.screenImage();
        int red = 0, dark = 0;
        // The readout box runs from y + 27 up by its rounded-up height, turned into rows from the
        // top.
        const int top = kScreenHeight - (f.y + 27 + int(std::ceil(size.height)));
        for (int row = top; row < kScreenHeight - (f.y + 27); ++row)
            for (int x = f.x + 102; x < f.x + 102 + int(size.width); ++x) {
                const uint32_t p = screen->pixel(size_t(x), size_t(row));
                red += isMarkerRed(p);
                // The function is qualified because the local int red hides it; marker red always
                // has red above 180, so a red channel below 150 is scale ink showing through.
                dark += plumbline_test::red(p) < 150;
            }
        EXPECT_GT(red, 20);
        EXPECT_EQ(dark, 0) << "the scale shows through the readout";
    });
}

// Each arm ends in its resize handle's artwork alone: a bar with a block at
// each end along the arm, and nothing beside it on the side away from the
// scale's ticks (which show through the handle).
TEST(Plumbline, ResizeHandlesShowTheirArtworkAlone)
{
    runPlumbline([](AppDriver& d) {
        // Opening a horizontal ruler beside the corner ruler puts the corner at index 0 and the
        // single ruler at index 1.
        d.onMain([] { app()->openHorRuler(nullptr); });
        std::vector<std::pair<NSRect, bool>> handles;  // screen rectangle, lengthwise horizontal
        d.onMain([&] {
            auto corner = dynamic_ref_cast<DoubleRulerController>(SharedRulerStore::getSharedRulerStore()->rulers()[0]);
            auto single = dynamic_ref_cast<SingleRulerController>(SharedRulerStore::getSharedRulerStore()->rulers()[1]);
            ASSERT_TRUE(corner && single);
            auto onScreen = [](const Ref<NSView>& v) {
                return v->window()->convertRectToScreen(v->convertRectToView(v->bounds(), nullptr));
            };
            // The first subview of each arm's view is taken as its resize handle.
            handles.push_back({onScreen(corner->horView()->subviews().front()), true});
            handles.push_back({onScreen(corner->verView()->subviews().front()), false});
            handles.push_back({onScreen(single->view()->subviews().front()), true});
        });
        const auto screen = d.screenImage();
        for (const auto& [r, horizontal] : handles) {
            // Every handle must be 13 x 13, so the fixed grid below lines up with its artwork.
            ASSERT_EQ(r.size.width, 13);
            ASSERT_EQ(r.size.height, 13);
            // Along the middle line the bar; in the four lines on the side
            // away from the ticks (the top of a horizontal arm, the right of
            // a vertical one) nothing.
            int bar = 0, beside = 0;
            for (int i = 0; i < 13; ++i)
                for (int j = 0; j < 13; ++j) {
                    // For a horizontal arm, "along" is the column and "across" the row; for a
                    // vertical arm the two swap.
                    const int along = horizontal ? i : j, across = horizontal ? j : i;
                    // Screenshot rows count from the top, so the handle's top row is kScreenHeight
                    // minus its maximum y.
                    const uint32_t p = screen->pixel(size_t(r.origin.x + i), size_t(kScreenHeight - NSMaxY(r) + j));
                    const bool isDark = plumbline_test::red(p) < 160;
                    // The bar spans along 2 to 10 inclusive, 9 pixels on the middle line, and all
                    // of them must be dark.
                    if (across == 6 && along >= 2 && along <= 10) bar += isDark;
                    // Rows 0 to 3 of a horizontal handle, or columns 9 to 12 of a vertical one,
                    // must hold no dark pixel.
                    if (horizontal ? across < 4 : across > 8) beside += isDark;
                }
            EXPECT_EQ(bar, 9) << NSStringFromRect(r)->UTF8String();
            EXPECT_EQ(beside, 0) << NSStringFromRect(r)->UTF8String();
        }
    });
}

TEST(Plumbline, EveryRulerStaysAboveTheGuidelineSetsWindow)
{
    runPlumbline([](AppDriver& d) {
        d.onMain([] {
            app()->openHorRuler(nullptr);
            app()->showSetAdminWindow(nullptr);
        });
        // The server's order, front first: both rulers before the window.
        std::vector<std::string> order;
        // Windows come front first; untitled windows are named by their role.
        for (const auto& w : d.windows())
            if (w.visible) order.push_back(w.title.empty() ? w.role : w.title);
        const auto at = [&](const std::string& name) {
            // Returns a window's position, or the list's size when the name is absent.
            return std::find(order.begin(), order.end(), name) - order.begin();
        };
        // Confirms the sets window is present, since an absent name yields the list's size and
        // would make the comparisons below meaningless.
        ASSERT_LT(at("Guideline Sets"), std::ptrdiff_t(order.size()));
        EXPECT_LT(at("Corner Ruler"), at("Guideline Sets"));
        EXPECT_LT(at("Ruler"), at("Guideline Sets"));
    });
}
