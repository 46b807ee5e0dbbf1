#include "ZAKAppKit/ZAKImageView/ZAKImageView.h"

#include "AppKit/NSApplicationSheets.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSWindow.h"
#include "AppKitExtensions/NSBezierPath+ZAKNSBezierPathExtension.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNumber.h"
#include "ZAKAppKit/ZAKSheetPresentation/ZAKSheetPresentation.h"

NS_CLASS_DEFINE(ZAKImageView)

namespace {

const SEL kPictureTakerDidEnd = "pictureTakerDidEnd:returnCode:contextInfo:";

}

void ZAKImageView::initialize()
{
    NSApplicationExt::registerDidEndSelector(
        classRecord(), kPictureTakerDidEnd,
        [](NSObject* delegate, const Ref<NSWindow>& sheet, NSInteger code, void* info) {
            static_cast<ZAKImageView*>(delegate)->pictureTakerDidEnd(dynamic_ref_cast<IKPictureTaker>(sheet), code,
                                                                     info);
        });
}

void ZAKImageView::describeClass(NSClassMembers<ZAKImageView>& m)
{
    m.property("image", &ZAKImageView::image, &ZAKImageView::setImage);
    m.property("infoText", &ZAKImageView::infoText, &ZAKImageView::setInfoText);
}

void ZAKImageView::setImage(const Ref<NSImage>& image)
{
    m_image = image;
    setNeedsDisplay(true);
}

void ZAKImageView::setInfoText(const Ref<NSString>& text)
{
    m_infoText = text;
    setNeedsDisplay(true);
}

void ZAKImageView::drawRect(const NSRect&)
{
    const NSRect b = bounds();
    NSColor::whiteColor()->setFill();
    NSRectFill(b);
    if (m_image) drawImage(b);
    else drawPlaceholder(b);
}

void ZAKImageView::drawImage(const NSRect& b)
{
    const NSSize imageSize = m_image->size();
    // An image without area has nothing to scale; it shows as the bare well.
    if (!(imageSize.width > 0 && imageSize.height > 0)) return;
    const NSRect inset = NSInsetRect(b, 8, 8);
    // Small images are enlarged too.
    const CGFloat scale = std::min(inset.size.width / imageSize.width, inset.size.height / imageSize.height);
    if (!(scale > 0)) return;
    const NSSize size = NSMakeSize(imageSize.width * scale, imageSize.height * scale);
    const NSRect r =
        NSMakeRect((b.size.width - size.width) / 2, (b.size.height - size.height) / 2, size.width, size.height);

    NSGraphicsContext::saveGraphicsState();
    if (!m_shadow) {
        auto shadow = NSShadow::shadow();
        shadow->setShadowOffset(NSMakeSize(0, -4.479167));
        shadow->setShadowBlurRadius(5.520833);
        m_shadow = shadow;
    }
    m_shadow->set();
    m_image->drawInRect(r, NSZeroRect, NSCompositingOperationSourceOver, 1.0);
    NSGraphicsContext::restoreGraphicsState();

    NSColor::lightGrayColor()->setStroke();
    NSBezierPathAppKitExt::strokeAsHelpPath(NSBezierPath::bezierPathWithRect(r));
}

void ZAKImageView::drawPlaceholder(const NSRect& b)
{
    auto outline = NSBezierPathAppKitExt::bezierPathWithRoundedRectangle(NSInsetRect(b, 5, 5), 15);
    outline->setLineWidth(5);
    const CGFloat dash[] = {10, 10};
    outline->setLineDash(dash, 2, 0);
    NSColor::lightGrayColor()->setStroke();
    outline->stroke();

    const NSRect textRect = NSInsetRect(b, 10, 10);
    auto text = m_infoText ? m_infoText
                           : NSBundle::bundleForClass(staticClass())
                                 ->localizedStringForKey("NoImageAvailable"_ns, ""_ns, "ZAKImageView"_ns);
    auto style = dynamic_ref_cast<NSMutableParagraphStyle>(NSParagraphStyle::defaultParagraphStyle()->mutableCopy());
    style->setAlignment(NSCenterTextAlignment);
    auto attributes = NSDictionary::dictionaryWithObjectsAndKeys(
        {NSFont::controlContentFontOfSize(18), NSFontAttributeName, NSColor::lightGrayColor(),
         NSForegroundColorAttributeName, style, NSParagraphStyleAttributeName});
    const CGFloat h =
        NSStringExt::boundingRectWithSize(
            text, textRect.size,
            NSStringDrawingOptions(NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading), attributes)
            .size.height;
    NSStringExt::drawInRect(
        text, NSMakeRect(textRect.origin.x, textRect.origin.y + (textRect.size.height - h) / 2, textRect.size.width, h),
        attributes);
}

void ZAKImageView::mouseDown(const Ref<NSEvent>&)
{
    auto w = window();
    if (!w) return;
    auto taker = IKPictureTaker::pictureTaker();
    // One picture taker serves every well: while it is up, or while the
    // window has another sheet, a click only beeps, and nothing is dimmed
    // that no ending would clear.
    if (NSApplicationExt::attachedSheet(w) || NSApplicationExt::isSheet(taker)) {
        NSBeep();
        return;
    }
    taker->setInputImage(m_image);
    for (const auto& key :
         {IKPictureTakerAllowsVideoCaptureKey, IKPictureTakerShowEffectsKey, IKPictureTakerAllowsEditingKey})
        taker->setValueForKey(NSNumber::numberWithBool(true), key);
    ZAKSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(w);
    taker->beginPictureTakerSheetForWindow(w, Id(this), kPictureTakerDidEnd, nullptr);
}

void ZAKImageView::pictureTakerDidEnd(const Ref<IKPictureTaker>& pictureTaker, NSInteger returnCode, void*)
{
    ZAKSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(window());
    if (returnCode != IKPictureTakerReturnCodeSet || !pictureTaker) return;
    setImage(pictureTaker->outputImage());
    auto target = m_target.get();
    if (target && !m_action.empty()) target->performSelector(m_action, Id(this));
}
