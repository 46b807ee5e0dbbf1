#pragma once
// A text's UTF-16 read in place as two pieces, one after the other: an
// edited text keeps a gap where it was last edited, and reading around the
// gap moves nothing. Valid until the text next changes or is read whole
// (GapBuffer::flat, NSAttributedString::utf16), which closes the gap.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

struct UTF16Pieces {
    std::u16string_view head;
    std::u16string_view tail;

    size_t size() const { return head.size() + tail.size(); }
    bool empty() const { return head.empty() && tail.empty(); }
    char16_t operator[](size_t i) const { return i < head.size() ? head[i] : tail[i - head.size()]; }
    char16_t back() const { return tail.empty() ? head.back() : tail.back(); }

    // Calls f(piece, at) for each stretch of [from, from + count) that lies
    // in one piece, at being where the stretch starts in the text.
    template <class F> void forEachPiece(size_t from, size_t count, F&& f) const
    {
        from = std::min(from, size());
        const size_t end = from + std::min(count, size() - from);
        if (from < head.size() && from < end) f(head.substr(from, std::min(end, head.size()) - from), from);
        if (end > head.size()) {
            const size_t start = std::max(from, head.size());
            f(tail.substr(start - head.size(), end - start), start);
        }
    }
    // Copies the characters of [from, from + count) to out.
    void copy(char16_t* out, size_t from, size_t count) const
    {
        forEachPiece(from, count, [&](std::u16string_view piece, size_t at) {
            std::copy(piece.begin(), piece.end(), out + (at - from));
        });
    }
    std::u16string substr(size_t from, size_t count = std::u16string::npos) const
    {
        from = std::min(from, size());
        std::u16string out(std::min(count, size() - from), u'\0');
        copy(out.data(), from, out.size());
        return out;
    }
    // The characters of [from, from + count) in one piece: in place when they
    // lie on one side of the gap, else copied into scratch (which must then
    // outlive the answer).
    std::u16string_view contiguous(size_t from, size_t count, std::u16string& scratch) const
    {
        from = std::min(from, size());
        count = std::min(count, size() - from);
        if (from + count <= head.size()) return head.substr(from, count);
        if (from >= head.size()) return tail.substr(from - head.size(), count);
        scratch = substr(from, count);
        return scratch;
    }
    // Whether the characters from the index on begin with the string.
    bool startsWith(size_t at, std::u16string_view string) const
    {
        if (at > size() || size() - at < string.size()) return false;
        for (size_t i = 0; i < string.size(); ++i)
            if ((*this)[at + i] != string[i]) return false;
        return true;
    }
    bool operator==(const UTF16Pieces& other) const
    {
        if (size() != other.size()) return false;
        bool equal = true;
        forEachPiece(0, size(), [&](std::u16string_view piece, size_t at) {
            other.forEachPiece(at, piece.size(), [&](std::u16string_view theirs, size_t from) {
                equal = equal && piece.substr(from - at, theirs.size()) == theirs;
            });
        });
        return equal;
    }
};
