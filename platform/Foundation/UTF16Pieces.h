#pragma once
// A text's UTF-16 read in place as a few pieces, one after the other: an
// edited text keeps a gap where it was last edited, and may still read the
// text it was first given before and after what was edited; reading around
// either moves nothing. Valid until the text next changes or is read whole
// (GapBuffer::flat, NSAttributedString::utf16), which makes it one piece.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

struct UTF16Pieces {
    // In order; the ones not used are empty and come last.
    static constexpr size_t kMostPieces = 4;
    std::u16string_view pieces[kMostPieces];

    size_t size() const { return pieces[0].size() + pieces[1].size() + pieces[2].size() + pieces[3].size(); }
    bool empty() const { return size() == 0; }
    char16_t operator[](size_t i) const
    {
        if (i < pieces[0].size()) return pieces[0][i];
        i -= pieces[0].size();
        if (i < pieces[1].size()) return pieces[1][i];
        i -= pieces[1].size();
        if (i < pieces[2].size()) return pieces[2][i];
        return pieces[3][i - pieces[2].size()];
    }
    char16_t back() const
    {
        for (size_t k = kMostPieces; k-- > 0;)
            if (!pieces[k].empty()) return pieces[k].back();
        return pieces[0].back();
    }
    // Whether the text lies in one piece (or is empty).
    bool isOnePiece() const { return pieces[1].empty(); }

    // Calls f(piece, at) for each stretch of [from, from + count) that lies
    // in one piece, at being where the stretch starts in the text.
    template <class F> void forEachPiece(size_t from, size_t count, F&& f) const
    {
        from = std::min(from, size());
        const size_t end = from + std::min(count, size() - from);
        size_t start = 0;
        for (const std::u16string_view& piece : pieces) {
            const size_t pieceEnd = start + piece.size();
            if (start >= end) return;
            if (from < pieceEnd && !piece.empty()) {
                const size_t a = std::max(from, start);
                f(piece.substr(a - start, std::min(end, pieceEnd) - a), a);
            }
            start = pieceEnd;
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
    // lie in one piece, else copied into scratch (which must then outlive
    // the answer).
    std::u16string_view contiguous(size_t from, size_t count, std::u16string& scratch) const
    {
        from = std::min(from, size());
        count = std::min(count, size() - from);
        size_t start = 0;
        for (const std::u16string_view& piece : pieces) {
            if (from >= start && from + count <= start + piece.size()) return piece.substr(from - start, count);
            start += piece.size();
        }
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
