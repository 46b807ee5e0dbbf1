#pragma once
// A tab of the tab bar view: a rollover button with a close button and a
// busy indicator as subviews, whose display properties all live in its cell
// (KQTabBarButtonCell); every forwarded setter redraws the button. The
// seven display properties can be bound (to a tab view item's properties of
// the same names); while the bar sizes its buttons to fit, a change of title
// or of a bound value asks the bar for a layout pass on the main queue.
#include "KQTabBarView/KQProgressIndicator.h"
#include "KQTabBarView/KQRolloverButton.h"
#include "KQTabBarView/KQTabBarButtonCell.h"

class KQTabBarView;

class KQTabBarButton : public KQRolloverButton {
    NS_OBJECT(KQTabBarButton, KQRolloverButton)
protected:
    KQTabBarButton() = default;

public:
    ~KQTabBarButton() override;
    static void initialize();
    static const NSClass& cellClass();
    const NSClass& cellClassOfControl() const override { return cellClass(); }
    Ref<NSView> initWithFrame(const NSRect& frame) override;
    static void describeClass(NSClassMembers<KQTabBarButton>& m);

    Ref<KQTabBarButtonCell> tabCell() const { return dynamic_ref_cast<KQTabBarButtonCell>(m_cell); }
    Ref<KQRolloverButton> closeButton() const { return m_closeButton; }
    void setCloseButton(const Ref<KQRolloverButton>& button);
    Ref<KQProgressIndicator> indicator() const { return m_indicator; }
    NSRect stackingFrame() const { return m_stackingFrame; }
    void setStackingFrame(const NSRect& frame) { m_stackingFrame = frame; }

    // --- Forwarded to the cell ---
    Id style() const;
    void setStyle(const Id& style);
    uint64_t tabState() const;
    void setTabState(uint64_t state);
    bool hasCloseButton() const;
    void setHasCloseButton(bool flag);
    bool suppressCloseButton() const;
    void setSuppressCloseButton(bool flag);
    Ref<NSImage> icon() const;
    void setIcon(const Ref<NSImage>& icon);
    Ref<NSImage> largeImage() const;
    void setLargeImage(const Ref<NSImage>& image);
    bool showObjectCount() const;
    void setShowObjectCount(bool flag);
    int64_t objectCount() const;
    void setObjectCount(int64_t count);
    Ref<NSColor> objectCountColor() const;
    void setObjectCountColor(const Ref<NSColor>& color);
    bool isEdited() const;
    void setIsEdited(bool flag);
    bool isProcessing() const;
    void setIsProcessing(bool flag);
    bool shouldDisplayCloseButton() const;
    void updateImages();
    Ref<NSAttributedString> attributedStringValue() const;

    CGFloat minimumWidth() const;
    CGFloat desiredWidth() const;
    SEL closeButtonAction() const;
    void setCloseButtonAction(const SEL& action);
    void calcSize();
    void resizeSubviewsWithOldSize(NSSize oldSize) override;
    Id menuForEvent(const Ref<NSEvent>& event) override;
    // The tab bar view this button is in, or nil.
    Ref<KQTabBarView> tabBarView() const { return enclosingTabBarView(); }
    Ref<KQTabBarView> enclosingTabBarView() const;
    void setTitle(const Ref<NSString>& title);
    // Every tab has a divider on its right, the first one also on its left.
    bool shouldDisplayLeftDivider() const;
    bool shouldDisplayRightDivider() const;

    // --- Bindings of the seven display properties ---
    void bind(const Ref<NSString>& binding, const Id& observable, const Ref<NSString>& keyPath,
              const Ref<NSDictionary>& options) override;
    void unbind(const Ref<NSString>& binding) override;
    Ref<NSDictionary> infoForBinding(const Ref<NSString>& binding) const override;
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                     const Ref<NSDictionary>& change, void* context) override;

protected:
    void commonInit();
    // Asks the bar for a layout pass when it sizes its buttons to fit.
    void requestUpdateOfTabBarView() const;
    void takeBoundValue(size_t index, const Id& value);

    Ref<KQRolloverButton> m_closeButton;
    Ref<KQProgressIndicator> m_indicator;
    NSRect m_stackingFrame = NSZeroRect;

    struct Binding {
        Id observed;
        Ref<NSString> keyPath;
        Ref<NSDictionary> options;
    };
    Binding m_bindings[7];
};
