#pragma once
// A named, ordered list of guidelines.
#include "Foundation/NSArray.h"
#include "Foundation/NSCoding.h"
#include "Foundation/NSEnumerator.h"
#include "Foundation/NSString.h"
#include "Guidelines.h"

#include <map>
#include <utility>
#include <vector>

class GuidelineSet : public NSObject, public NSCoding {
    NS_OBJECT(GuidelineSet, NSObject)
protected:
    GuidelineSet() = default;

public:
    Id init() override;
    Ref<GuidelineSet> initWithName(const Ref<NSString>& name);
    static Ref<GuidelineSet> create(const Ref<NSString>& name) { return alloc<GuidelineSet>()->initWithName(name); }

    Ref<NSString> name() const { return m_name; }
    void setName(const Ref<NSString>& name) { m_name = name; }

    Ref<NSMutableArray> getLinesArray() const { return m_lines; }
    Ref<NSEnumerator> getLinesEnumerator() const;
    void addGuideline(const Ref<Guidelines>& line);
    void removeGuideline(const Ref<Guidelines>& line);
    void removeAllGuidelines();
    // A position for a new line of the type: 80, moved 14 past each line of
    // that type met within 7 points, in one pass over the list.
    float freePosForType(int32_t type) const;

    // Appends the places in the list of the lines of the type whose position
    // lies in [low, high]; found by position, so the cost follows the lines
    // found rather than the lines held.
    void linesOfTypeBetween(int8_t type, float low, float high, std::vector<NSUInteger>& places) const;
    // The same, each place with the line the index last saw there: a caller
    // that finds that line still at its place needs no cast to use it.
    void linesOfTypeBetween(int8_t type, float low, float high,
                            std::vector<std::pair<NSUInteger, Guidelines*>>& found) const;

    // Whether every line of the type lies on a whole number.
    bool positionsAreWhole(int8_t type) const;
    // Appends the one-point strokes of the lines of the type at whole
    // positions in [low, high] as [start, end) runs, neighbours merged; the
    // cost follows the positions found, not the lines at them.
    void strokeRunsOfTypeBetween(int8_t type, float low, float high, std::vector<std::pair<float, float>>& runs) const;
    // A number that changes whenever the positions of the lines of the type
    // may have changed, unique among all sets: what a drawing kept of them
    // holds while it stays the same.
    uint64_t positionsGeneration(int8_t type) const;
    // While one line keeps moving (a drag) and nothing else changes, the
    // line and how many moves in a row it has made; nil when the last change
    // was anything else.
    const Guidelines* movingLine() const { return m_movingLine; }
    int movesInARow() const { return m_movesInARow; }
    // A number that changes whenever anything but the moving line may have
    // changed, unique among all sets: what a drawing kept of the other lines
    // holds while it stays the same.
    uint64_t stillGeneration() const;

    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;

private:
    friend class Guidelines;
    void lineMoved(Guidelines* line, float oldValue);
    void adopt(const Ref<Guidelines>& line);
    void indexChanged()
    {
        m_indexValid = false;
        m_movingLine = nullptr;
    }
    void buildIndex() const;

    Ref<NSString> m_name;
    Ref<NSMutableArray> m_lines;
    // Beside the list, which keeps the stored and drawn order: per type, the
    // lines sorted by position with their places in the list. Rebuilt after
    // the list changes, kept up to date as a line moves.
    struct Entry {
        float value;
        NSUInteger place;
        Guidelines* line;
    };
    mutable std::vector<Entry> m_sorted[2];
    // Per type, how many lines stand at each position, and how many of them
    // at a position that is not whole.
    mutable std::map<float, int> m_positions[2];
    mutable int m_fractional[2] = {0, 0};
    void countPosition(int type, float value, int by) const;
    mutable bool m_indexValid = false;
    mutable uint64_t m_generation[2] = {0, 0};
    mutable NSUInteger m_indexedCount = 0;
    // Identity only: reset whenever the list changes, so never followed.
    mutable const Guidelines* m_movingLine = nullptr;
    mutable int m_movesInARow = 0;
    mutable uint64_t m_stillGeneration = 0;
};
