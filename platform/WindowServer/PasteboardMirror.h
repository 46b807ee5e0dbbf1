#pragma once
// Keeps a pasteboard's contents in step with a store outside the process (a
// folder under $XDG_RUNTIME_DIR, the X11 CLIPBOARD or PRIMARY selection), in
// plain types: type names and bytes. The pasteboard's first item is what
// goes out; what comes in becomes the pasteboard's items.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The type of UTF-8 plain text: what the X11 selections carry.
inline constexpr char kPasteboardTypeUTF8Text[] = "public.utf8-plain-text";

// The pasteboard as its mirror reads it. It lives as long as the mirror, so
// a mirror may keep it and read when another program asks.
class PasteboardSource {
public:
    virtual ~PasteboardSource() = default;
    // The first item's types, in order; none when the pasteboard is empty.
    virtual std::vector<std::string> types() const = 0;
    // The type's bytes, asking the owner for data it promised.
    virtual std::optional<std::string> dataForType(const std::string& type) = 0;
    // The bytes given so far: promised data the owner has not given yet is
    // absent (asking it on every change would come too early).
    virtual std::optional<std::string> givenDataForType(const std::string& type) const = 0;
};

// One type of an item from outside. Its bytes are read when the type is
// first asked for, once; nothing when they cannot be had.
struct PasteboardFlavor {
    std::string type;
    std::function<std::optional<std::string>()> read;

    static PasteboardFlavor withBytes(std::string type, std::string bytes)
    {
        return {std::move(type), [bytes = std::move(bytes)] { return std::optional<std::string>(bytes); }};
    }
};

// One item from outside: its types, in order.
using PasteboardItemData = std::vector<PasteboardFlavor>;

class PasteboardMirror {
public:
    virtual ~PasteboardMirror() = default;
    // The contents changed in the process: make them visible outside. NO
    // when they could not be (the outside keeps what it had).
    virtual bool publish(PasteboardSource& pasteboard) = 0;
    // Before a read: the outside's items when they changed since the last
    // publish or fetch, else nothing.
    virtual std::optional<std::vector<PasteboardItemData>> fetch() = 0;
    virtual void releaseGlobally() { }
};

// The in-process pasteboards a window server may mirror.
enum class WSPasteboard { general, selection };
