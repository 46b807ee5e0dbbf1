// The program's own dialogs and alerts beside its rulers: they open where no
// ruler covers them, or above the rulers while the screen has no such place;
// New Set and New Series are dialogs of the Guideline Sets window, over which
// the Delete Set confirmation opens.
#include "PlumblineFixture.h"

#include "AppKit/AppKitWindowServerClient.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSTableView.h"
#include "Foundation/NSGeometryStrings.h"
#include "Foundation/NSIndexSet.h"

using namespace plumbline_test;

namespace {

std::string nameOf(const WSWindowInfo& w) { return w.title.empty() ? w.role : w.title; }

// The visible window of that name and the visible windows in front of it
// that meet its frame, front first.
struct Covering {
    std::optional<WSWindowInfo> window;
    std::vector<std::string> over;
};

Covering covering(AppDriver& d, const std::string& name)
{
    Covering c;
    std::vector<WSWindowInfo> front;
    for (const auto& w : d.windows()) {
        if (!w.visible) continue;
        if (nameOf(w) == name) {
            c.window = w;
            break;
        }
        front.push_back(w);
    }
    if (!c.window) return c;
    for (const auto& w : front)
        if (NSIntersectsRect(w.frame, c.window->frame)) c.over.push_back(nameOf(w));
    return c;
}

std::string join(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

const char* const kNewSet = "New Guideline Set";
const char* const kNewSeries = "New Series of Guidelines";

}  // namespace

// At first launch the corner ruler floats in the middle of the screen, where
// a centred dialog would open.
TEST(PlumblineDialogs, NewSetAndNewSeriesOpenWhereNoRulerCoversThem)
{
    runPlumbline([](AppDriver& d) {
        d.onMain([] { app()->openHorRuler(nullptr); });
        const struct {
            const char* name;
            void (AppController::*open)(const Id&);
            void (AppController::*close)(const Id&);
        } dialogs[] = {
            {kNewSet, &AppController::createANewGuidelineSet, &AppController::closeNewGuidelineSetWindow},
            {kNewSeries, &AppController::createNewGuidelines, &AppController::closeNewGuidelinesWindow},
        };
        for (const auto& dialog : dialogs) {
            d.onMain([&] { (app().get()->*dialog.open)(nullptr); });
            const Covering c = covering(d, dialog.name);
            ASSERT_TRUE(c.window) << dialog.name;
            EXPECT_TRUE(c.over.empty()) << dialog.name << " lies under " << join(c.over) << " at "
                                        << NSStringFromRect(c.window->frame)->UTF8String();
            d.onMain([&] {
                EXPECT_TRUE(NSContainsRect(NSScreen::mainScreen()->visibleFrame(), c.window->frame));
                (app().get()->*dialog.close)(nullptr);
            });
        }
    });
}

TEST(PlumblineDialogs, WithNoPlaceClearOfTheRulersADialogStandsAboveThemWhileOpen)
{
    runPlumbline([](AppDriver& d) {
        // The corner ruler stretched over nearly all of the screen.
        d.onMain([] {
            auto ruler = SharedRulerStore::getSharedRulerStore()->rulers().front()->window();
            ruler->setFrame(NSInsetRect(NSScreen::mainScreen()->visibleFrame(), 5, 5), true);
            app()->createANewGuidelineSet(nullptr);
        });
        Covering c = covering(d, kNewSet);
        ASSERT_TRUE(c.window);
        EXPECT_TRUE(c.over.empty()) << kNewSet << " lies under " << join(c.over);

        // Closed, it is an ordinary window again: opened once more with room
        // beside the ruler, it takes that room at its own level.
        d.onMain([] {
            app()->closeNewGuidelineSetWindow(nullptr);
            auto ruler = SharedRulerStore::getSharedRulerStore()->rulers().front()->window();
            ruler->setFrame(NSMakeRect(700, 400, 401, 301), true);
            app()->createANewGuidelineSet(nullptr);
        });
        c = covering(d, kNewSet);
        ASSERT_TRUE(c.window);
        EXPECT_TRUE(c.over.empty()) << kNewSet << " lies under " << join(c.over);
        EXPECT_EQ(c.window->level, 0);
        d.onMain([] { EXPECT_FALSE(app()->newSetWindow()->isLiftedAboveOverlays()); });
    });
}

// What the window manager is told: both are dialogs, and belong to the
// Guideline Sets window, shown or not.
TEST(PlumblineDialogs, NewSetAndNewSeriesAreDialogsOfTheGuidelineSetsWindow)
{
    runPlumbline([](AppDriver& d) {
        d.onMain([] {
            app()->createANewGuidelineSet(nullptr);
            app()->createNewGuidelines(nullptr);
        });
        WSWindowID sets = 0;
        d.onMain([&] { sets = WSWindowID(app()->setAdminWindow()->windowNumber()); });
        for (const char* name : {kNewSet, kNewSeries}) {
            const Covering c = covering(d, name);
            ASSERT_TRUE(c.window) << name;
            EXPECT_EQ(c.window->type, WSWindowType::dialog) << name;
            d.onMain([&] {
                EXPECT_EQ(AppKitWindowServerClient::shared().windowTransientParent(c.window->windowID), sets) << name;
            });
        }
    });
}

TEST(PlumblineDialogs, TheDeleteSetConfirmationOpensOverTheGuidelineSetsWindow)
{
    runPlumbline([](AppDriver& d) {
        NSRect sets{};
        d.onMain([&] {
            app()->addASet(nullptr);
            app()->showSetAdminWindow(nullptr);
            app()->setAdminWindow()->setFrameOrigin(NSMakePoint(120, 140));
            app()->setTableView()->selectRowIndexes(NSIndexSet::indexSetWithIndex(0), false);
            sets = app()->setAdminWindow()->frame();
        });
        d.post([] { app()->deleteASet(nullptr); });
        ASSERT_EQ(d.alerts().size(), 1u);
        std::optional<WSWindowInfo> alert;
        for (const auto& w : d.windows())
            if (w.visible && w.level == NSModalPanelWindowLevel) alert = w;
        ASSERT_TRUE(alert);
        EXPECT_NEAR(NSMidX(alert->frame), NSMidX(sets), 1) << NSStringFromRect(alert->frame)->UTF8String();
        EXPECT_NEAR(NSMidY(alert->frame), NSMidY(sets), 1) << NSStringFromRect(alert->frame)->UTF8String();
        d.onMain([&] {
            EXPECT_EQ(AppKitWindowServerClient::shared().windowTransientParent(alert->windowID),
                      WSWindowID(app()->setAdminWindow()->windowNumber()));
        });
        d.key(36 /* Return: the default button */);
        d.onMain([] { EXPECT_EQ(GuidelineStore::getSharedGuidelineStore()->nsets(), 1); });
    });
}
