#pragma once
// What the anchored bar and its cells know of a button placed in the bar:
// which of the bar's edges it sits at. The bar's own button and the anchored
// pop-up button both carry it, so the bar reaches either without its header.
class NSClass;

class ZAKAnchoredBarMember {
public:
    virtual ~ZAKAnchoredBarMember() = default;

    bool isAtLeftEdgeOfBar() const { return m_isAtLeftEdgeOfBar; }
    void setAtLeftEdgeOfBar(bool flag) { m_isAtLeftEdgeOfBar = flag; }
    bool isAtRightEdgeOfBar() const { return m_isAtRightEdgeOfBar; }
    void setAtRightEdgeOfBar(bool flag) { m_isAtRightEdgeOfBar = flag; }

    // The bar lays out only views of exactly this class as its buttons; a
    // subclass is laid out like any other view.
    virtual const NSClass& anchoredBarMemberClass() const = 0;

private:
    bool m_isAtLeftEdgeOfBar = false;
    bool m_isAtRightEdgeOfBar = false;
};
