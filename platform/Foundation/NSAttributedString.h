#pragma once
// Text with attributes: the string and runs of attribute dictionaries. A run
// is a stretch of characters whose attribute dictionaries are all equal;
// adjacent equal runs are always merged. Values compare with isEqual.
#include <atomic>
#include <functional>
#include <vector>

#include "Foundation/GapBuffer.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"

class NSAttributedString : public NSObject {
    NS_OBJECT(NSAttributedString, NSObject)
protected:
    NSAttributedString() = default;

public:
    static Ref<NSAttributedString> initWithString(const Ref<NSString>& string,
                                                  const Ref<NSDictionary>& attributes = nullptr);
    static Ref<NSAttributedString> initWithAttributedString(const Ref<NSAttributedString>& other);

    // The characters; an unedited text answers the string it was made from.
    Ref<NSString> string() const;
    // The characters read in place, valid until the text next changes or
    // utf16() is asked. An edited text reads them around the gap of its
    // last edit.
    UTF16Pieces utf16Pieces() const { return m_text.pieces(); }
    // The characters in one string. For an edited text this closes the gap
    // of the last edit, moving the text after it (and copies what is still
    // read from the string it was given), and the next edit opens it again:
    // readers on the path of typing use utf16Pieces().
    const std::u16string& utf16() const { return m_text.isBorrowedUnchanged() ? m_shared->utf16() : m_text.flat(); }
    NSUInteger length() const { return m_text.size(); }

    // The attributes at an index (an empty dictionary when there are none)
    // and the run they hold over. An index at or past the end raises
    // NSRangeException.
    Ref<NSDictionary> attributesAtIndex(NSUInteger index, NSRange* effectiveRange) const;
    Id attributeAtIndex(const Ref<NSString>& name, NSUInteger index, NSRange* effectiveRange) const;
    // The longest stretch within the range over which one attribute keeps
    // the value it has at the index.
    Id attributeAtIndexLongestEffectiveRange(const Ref<NSString>& name, NSUInteger index, NSRange* range,
                                             NSRange within) const;
    Ref<NSAttributedString> attributedSubstringFromRange(NSRange range) const;
    bool isEqualToAttributedString(const Ref<NSAttributedString>& other) const;

    struct Run {
        NSUInteger length;
        Ref<NSDictionary> attributes;  // never nil
    };
    const std::vector<Run>& runs() const { return m_runs; }

    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override { return length(); }
    Ref<NSString> description() const override;
    Id copy() const override;
    Id mutableCopy() const override;

protected:
    void checkRange(NSRange range, const char* method) const;
    // Merges equal neighbours and drops empty runs.
    void normalize();
    // Puts the text with its runs in place of the range: only the runs the
    // range touches are rebuilt and only the neighbours of the new ones are
    // merged, so an edit costs little however long the text is.
    void replaceText(NSRange range, std::u16string_view with, const std::vector<Run>& withRuns);
    // Takes the characters of a string: an immutable one is read in place,
    // not copied (a long text handed to a text view is not copied again, and
    // edits copy only the stretch they reach). The runs are the caller's to
    // set; the run look-up starts afresh.
    void setText(const Ref<NSString>& string);
    // Takes another text's characters, sharing what it shares.
    void setText(const NSAttributedString& other);
    // The characters, for a subclass that edits them itself and keeps the
    // runs in step (what is read in place stays valid through its edits).
    GapBuffer& ownText() { return m_text; }
    std::vector<Run> m_runs;

private:
    // The immutable string whose characters m_text still reads in place, or
    // nil; kept while it does.
    Ref<NSString> m_shared;
    GapBuffer m_text;
    // The run the last look-up found, as its index and start packed into one
    // word: drawing and editing ask about places near each other, so a search
    // starts there rather than at the first run. Every change of the runs
    // goes through normalize, replaceText or setText, which forget it.
    mutable std::atomic<uint64_t> m_lookup{0};
};

class NSMutableAttributedString : public NSAttributedString {
    NS_OBJECT(NSMutableAttributedString, NSAttributedString)
protected:
    NSMutableAttributedString() = default;

public:
    static Ref<NSMutableAttributedString> initWithString(const Ref<NSString>& string,
                                                         const Ref<NSDictionary>& attributes = nullptr);
    static Ref<NSMutableAttributedString> initWithAttributedString(const Ref<NSAttributedString>& other);

    // New characters take the attributes of the first replaced character, or
    // of the one before them when nothing is replaced.
    virtual void replaceCharactersInRange(NSRange range, const Ref<NSString>& string);
    virtual void replaceCharactersInRange(NSRange range, const Ref<NSAttributedString>& string);
    virtual void setAttributes(const Ref<NSDictionary>& attributes, NSRange range);
    // These edit through setAttributes:range: (one call per run, between
    // beginEditing and endEditing), so a subclass overriding the primitives
    // sees them.
    void addAttribute(const Ref<NSString>& name, const Id& value, NSRange range);
    void addAttributes(const Ref<NSDictionary>& attributes, NSRange range);
    void removeAttribute(const Ref<NSString>& name, NSRange range);
    void insertAttributedString(const Ref<NSAttributedString>& string, NSUInteger index);
    void appendAttributedString(const Ref<NSAttributedString>& string);
    void deleteCharactersInRange(NSRange range);
    void setAttributedString(const Ref<NSAttributedString>& string);
    // Hooks for subclasses that gather edits (text storage).
    virtual void beginEditing() { }
    virtual void endEditing() { }

    Id copy() const override;

protected:
    // Hands each run's changed dictionary over the range to setAttributes.
    void changeAttributes(NSRange range, const char* method,
                          const std::function<Ref<NSDictionary>(const Ref<NSDictionary>&)>& change);

private:
    // Applies a change to the dictionaries over the range, run by run.
    template <class F> void editAttributes(NSRange range, F change);
};
