/*
 * Controller of one floating ruler window. It keeps two orientations: m_horizontal, the one the
 * window is laid out in, and m_hasToBeHorizontal, the one wanted. While they differ, the view
 * turns the window on its next draw. It passes the pointer's location to its view and reports the
 * ruler's shown parts to the store.
 */
#pragma once
// A floating single ruler, horizontal or vertical.
#include "RulerWindowController.h"
#include "SingleRulerView.h"

class SingleRulerController : public RulerWindowController {
    NS_OBJECT(SingleRulerController, RulerWindowController)
protected:
    SingleRulerController() = default;

public:
    Id init() override;
    Ref<SingleRulerController> initHorizontal(bool horizontal);
    static Ref<SingleRulerController> create(bool horizontal)
    {
        return alloc<SingleRulerController>()->initHorizontal(horizontal);
    }
    void awakeFromNib() override;

    bool horizontal() const { return m_horizontal; }
    void setHorizontal(bool flag) { m_horizontal = flag; }
    bool hasToBeHorizontal() const { return m_hasToBeHorizontal; }
    void setHasToBeHorizontal(bool flag) { m_hasToBeHorizontal = flag; }

    void setMouseLocation(NSPoint screenPoint) override;
    void closeRuler(const Id& sender);
    void updateUI() override { }
    std::vector<NSRect> shownParts() override;
    void resizeButton(const Id&) { }
    Ref<SingleRulerView> view()
    {
        // window() loads the nib if it is not yet loaded, which fills the m_view outlet. Without
        // that call, view() could return null before anything first asked for the window.
        window();
        return m_view;
    }

    static void describeClass(NSClassMembers<SingleRulerController>& m);

private:
    Ref<SingleRulerView> m_view;
    Ref<ResizeButton> m_resizeButton;
    // Both flags start true. initHorizontal(false) sets only the wanted orientation, so a new
    // vertical ruler is laid out horizontally until its first draw turns it.
    bool m_horizontal = true;
    bool m_hasToBeHorizontal = true;
};
