/*
 * Controls the corner ruler window, which is loaded from the "DoubleRuler" nib. It registers the
 * close action and the outlets by name. When the nib wakes, it centres the window on the main
 * screen's visible frame, gives the three buttons image-only artwork and fills in the lengths. The
 * arms get each mouse position. Closing hands this controller to the shared ruler store.
 */
#include "DoubleRulerController.h"
#include "Foundation/NSClass.h"

#include <cmath>

#include "AppKit/NSScreen.h"
#include "AppText.h"
#include "SharedRulerStore.h"

NS_CLASS_DEFINE(DoubleRulerController)

void DoubleRulerController::describeClass(NSClassMembers<DoubleRulerController>& m)
{
    // These names must match the nib's connections, and the outlet fields are filled from them
    // when the nib loads.
    m.action("closeRuler:", &DoubleRulerController::closeRuler);
    m.outlet("horView", &DoubleRulerController::m_horView);
    m.outlet("verView", &DoubleRulerController::m_verView);
    m.outlet("widthText", &DoubleRulerController::m_widthText);
    m.outlet("heightText", &DoubleRulerController::m_heightText);
    m.outlet("horResizeButton", &DoubleRulerController::m_horResizeButton);
    m.outlet("verResizeButton", &DoubleRulerController::m_verResizeButton);
    m.outlet("closeButton", &DoubleRulerController::m_closeButton);
}

Id DoubleRulerController::init()
{
    initWithWindowNibName("DoubleRuler"_ns);
    return this;
}

// The window opens centred on the main screen; the buttons get their artwork.
void DoubleRulerController::awakeFromNib()
{
    // The two-armed ruler sits in the screen corner at first launch.
    window()->setRoleName("Corner Ruler", WSWindowType::utility);
    // The window is centred in the visible frame and floored to whole points. For example, a
    // visible frame at x 0 and 1440 wide, with a 301-wide window, gives x = floor(569.5) = 569.
    // Without a main screen the nib's position is kept.
    if (auto screen = NSScreen::mainScreen()) {
        const NSRect s = screen->visibleFrame();
        const NSSize size = window()->frame().size;
        window()->setFrameOrigin(NSMakePoint(std::floor(s.origin.x + (s.size.width - size.width) / 2),
                                             std::floor(s.origin.y + (s.size.height - size.height) / 2)));
    }
    const std::pair<Ref<NSButton>, const char*> artwork[] = {
        {m_horResizeButton, "resize.pdf"}, {m_verResizeButton, "resize2.pdf"}, {m_closeButton, "abortcross.pdf"}};
    for (const auto& [button, image] : artwork) {
        // Buttons not connected in the nib are skipped.
        if (!button) continue;
        // The artwork alone: a button's default title would show as a
        // clipped sliver beside it.
        button->setBordered(false);
        button->setTitle(""_ns);
        button->setImage(NSImage::imageNamed(NSString::stringWithUTF8String(image)));
        button->setImagePosition(NSImageOnly);
    }
    window()->setHasShadow(false);
    window()->invalidateShadow();
    // Runs last, so the fields show the lengths of the arms as laid out.
    updateUI();
}

void DoubleRulerController::updateUI()
{
    auto format = AppText::text("LSPixel");
    // Shows one less than the frame size, so an arm 301 points wide reads 300 through the LSPixel
    // format.
    m_widthText->setStringValue(NSString::stringWithFormat(format, m_horView->frame().size.width - 1));
    m_heightText->setStringValue(NSString::stringWithFormat(format, m_verView->frame().size.height - 1));
}

std::vector<NSRect> DoubleRulerController::shownParts()
{
    auto w = window();
    std::vector<NSRect> parts;
    if (!w || !w->contentView()) return parts;
    for (const auto& view : w->contentView()->subviews())
        if (!view->isHidden()) parts.push_back(view->convertRectToView(view->bounds(), nullptr));
    return parts;
}

void DoubleRulerController::closeRuler(const Id&)
{
    // The store receives this controller as a RulerWindowController.
    SharedRulerStore::getSharedRulerStore()->removeAndCloseRuler(Ref<RulerWindowController>(this));
}

void DoubleRulerController::setMouseLocation(NSPoint screenPoint)
{
    // window() is called before the arms are reached, as in the header's accessors.
    window();
    m_horView->setMouseLocation(screenPoint);
    m_verView->setMouseLocation(screenPoint);
}
