#pragma once
// The cell of a button that shows a second image while the mouse is over it
// and, when asked, clicks itself as the mouse enters with Option held (so a
// tab can be chosen by sweeping across the bar). Type 0 makes the cell a
// momentary-change button that shows its alternate image while pressed;
// type 1 keeps whatever button settings the cell has.
//
// Keyed-coding keys (after the button cell's): "rolloverImage",
// "simulateClickOnMouseHovered", "rolloverButtonType".
#include <mutex>

#include "AppKit/NSButtonCell.h"
#include "AppKit/NSTrackingArea.h"

enum KQRolloverButtonType : NSUInteger {
    KQRolloverActionButton = 0,
    KQRolloverPlainButton = 1,
};

class KQRolloverButtonCell : public NSButtonCell {
    NS_OBJECT(KQRolloverButtonCell, NSButtonCell)
protected:
    KQRolloverButtonCell() = default;

public:
    Ref<NSImage> rolloverImage() const;
    void setRolloverImage(const Ref<NSImage>& image);
    bool mouseHovered() const { return m_mouseHovered; }
    bool simulateClickOnMouseHovered() const { return m_simulateClickOnMouseHovered; }
    void setSimulateClickOnMouseHovered(bool flag) { m_simulateClickOnMouseHovered = flag; }
    NSUInteger rolloverButtonType() const { return m_rolloverButtonType; }
    void setRolloverButtonType(NSUInteger type);

    // The rollover image in place of the given one while hovered and not
    // pressed, when there is one.
    void drawImage(const Ref<NSImage>& image, const NSRect& frame, const Ref<NSView>& controlView) override;

    // One area over the rectangle, owned by the view and kept by it; it
    // assumes the mouse inside when the mouse location (the view's
    // coordinates) already is.
    void addTrackingAreasForView(const Ref<NSView>& view, const NSRect& rect, const Ref<NSDictionary>& userInfo,
                                 NSPoint mouseLocation);

    void mouseEntered(const Ref<NSEvent>& event) override;
    void mouseExited(const Ref<NSEvent>& event) override;

    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;
    static void describeClass(NSClassMembers<KQRolloverButtonCell>& m);

protected:
    void copyValuesFrom(const NSCell& other) override;
    void updateControlView();

private:
    mutable std::mutex m_imageLock;
    Ref<NSImage> m_rolloverImage;
    bool m_mouseHovered = false;
    bool m_simulateClickOnMouseHovered = false;
    NSUInteger m_rolloverButtonType = KQRolloverActionButton;
};
