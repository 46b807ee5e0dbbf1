#pragma once
// A picture well: the image scaled to fit on a white ground with a soft drop
// shadow and a thin grey frame, or, without an image, a dashed rounded
// outline around a centred hint. A click offers the shared picture taker as
// a sheet on the view's window, dimmed meanwhile; a picture the user sets
// becomes the image and the action goes to the target.
#include "AppKit/IKPictureTaker.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSShadow.h"
#include "AppKit/NSView.h"

class ZAKImageView : public NSView {
    NS_OBJECT(ZAKImageView, NSView)
protected:
    ZAKImageView() = default;

public:
    static void initialize();
    static void describeClass(NSClassMembers<ZAKImageView>& m);

    Ref<NSImage> image() const { return m_image; }
    void setImage(const Ref<NSImage>& image);
    // Shown without an image; nil shows the string table's hint.
    Ref<NSString> infoText() const { return m_infoText; }
    void setInfoText(const Ref<NSString>& text);

    // Made on the first draw with an image when none was set.
    Ref<NSShadow> shadow() const { return m_shadow; }
    void setShadow(const Ref<NSShadow>& shadow) { m_shadow = shadow; }
    Id target() const { return m_target.get(); }
    void setTarget(const Id& target) { m_target = target; }
    SEL action() const { return m_action; }
    void setAction(const SEL& action) { m_action = action; }

    void drawRect(const NSRect& dirtyRect) override;
    void mouseDown(const Ref<NSEvent>& event) override;
    // The picture taker's did-end (pictureTakerDidEnd:returnCode:contextInfo:).
    void pictureTakerDidEnd(const Ref<IKPictureTaker>& pictureTaker, NSInteger returnCode, void* contextInfo);

private:
    void drawImage(const NSRect& bounds);
    void drawPlaceholder(const NSRect& bounds);

    Ref<NSString> m_infoText;
    Ref<NSImage> m_image;
    Ref<NSShadow> m_shadow;
    Weak<NSObject> m_target;
    SEL m_action;
};
