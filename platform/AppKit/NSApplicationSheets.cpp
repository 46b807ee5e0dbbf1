/*
 * Keeps the attached sheets in one main-thread list of records. Each record holds the sheet
 * strongly, its parent and delegate weakly, the did-end selector, the context pointer and two
 * observers on the parent. beginSheet refuses a parent that already has a sheet and a window that
 * already is one; otherwise it records, places, orders and keys the sheet. endSheet removes the
 * record and its observers before calling the did-end target. That call goes first through a
 * locked registry searched up the delegate's class chain, then through the delegate's action
 * table.
 */
#include "AppKit/NSApplicationSheets.h"

#include <map>
#include <mutex>

#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"

namespace {

struct Sheet {
    Ref<NSWindow> sheet;  // kept alive while attached
    Weak<NSWindow> parent;
    Weak<NSObject> delegate;
    SEL didEnd;
    void* contextInfo = nullptr;
    // The parent's moves and resizes, which the sheet follows.
    std::vector<Id> parentObservers;
};

// Attached sheets by their parent (main thread only).
std::vector<Sheet>& sheets()
{
    // Made with new and never deleted, so the list stays usable during static destruction.
    static auto* s = new std::vector<Sheet>;
    return *s;
}

struct DidEndRegistry {
    std::mutex lock;
    // Keyed by the exact class that registered; lookups walk the superclasses, so a subclass uses
    // its ancestor's method unless it registers its own.
    std::map<std::pair<const NSClass*, SEL>, NSApplicationExt::SheetDidEndMethod> methods;
};
DidEndRegistry& didEndRegistry()
{
    static auto* r = new DidEndRegistry;
    return *r;
}

NSApplicationExt::SheetDidEndMethod registeredMethod(const NSObject& delegate, const SEL& selector)
{
    auto& r = didEndRegistry();
    std::lock_guard guard(r.lock);
    // Starts at the delegate's real class, so the most derived registration wins; the lock is held
    // for the whole walk.
    for (const NSClass* c = &delegate.realClass(); c; c = c->superclass())
        if (auto it = r.methods.find({c, selector}); it != r.methods.end()) return it->second;
    return {};
}

void sendDidEnd(const Id& delegate, const SEL& selector, const Ref<NSWindow>& sheet, NSInteger code, void* info)
{
    // A nil delegate or an empty selector skips the did-end call.
    if (!delegate || selector.empty()) return;
    if (auto method = registeredMethod(*delegate, selector)) return method(delegate.get(), sheet, code, info);
    const NSClass::Action* action = delegate->realClass().actionFor(selector);
    if (!action) return;
    // Only the registered path passes the context pointer; actions get at most the sheet and the
    // boxed code.
    if (action->arity >= 2) delegate->performSelector(selector, sheet, NSNumber::numberWithInteger(code));
    else delegate->performSelector(selector, sheet);
}

// The sheet's frame: centred on the parent, its top at the top of the
// parent's content area.
NSRect attachedFrame(const Ref<NSWindow>& sheet, const Ref<NSWindow>& parent)
{
    NSRect content = parent->contentRectForFrameRect(parent->frame());
    NSSize size = sheet->frame().size;
    // Example: a parent content rect with x from 0 to 400 and top at 300, and a 200×100 sheet,
    // give origin (200−100, 300−100) = (100, 200).
    return NSMakeRect(NSMidX(content) - size.width / 2, NSMaxY(content) - size.height, size.width, size.height);
}

std::vector<Id> followParent(const Ref<NSWindow>& sheet, const Ref<NSWindow>& parent)
{
    auto centre = NSNotificationCenter::defaultCenter();
    std::vector<Id> observers;
    for (const char* name : {NSWindowDidMoveNotification, NSWindowDidResizeNotification})
        observers.push_back(centre->addObserverForName(
            NSString::stringWithUTF8String(name), Id(parent), nullptr,
            [sheet = Weak<NSWindow>(sheet), parent = Weak<NSWindow>(parent)](const Ref<NSNotification>&) {
                auto s = sheet.get(), p = parent.get();
                if (s && p) s->setFrame(attachedFrame(s, p), true);
            }));
    return observers;
}

}

namespace NSApplicationExt {

void beginSheet(NSApplication* app, const Ref<NSWindow>& sheet, const Ref<NSWindow>& docWindow, const Id& modalDelegate,
                const SEL& didEndSelector, void* contextInfo)
{
    if (!sheet || !docWindow) return;
    // A parent keeps at most one sheet, so attachedSheet and sheetParent never see two records for
    // one parent.
    if (attachedSheet(docWindow) || isSheet(sheet)) {
        if (app) app->beep();
        return;
    }
    sheets().push_back({sheet, docWindow, modalDelegate, didEndSelector, contextInfo, followParent(sheet, docWindow)});
    sheet->setHangsFromWindow(docWindow);
    sheet->setLevel(docWindow->level());
    sheet->setFrame(attachedFrame(sheet, docWindow), true);
    sheet->orderWindow(NSWindowAbove, docWindow->windowNumber());
    if (sheet->canBecomeKeyWindow()) sheet->makeKeyWindow();
}

void endSheet(NSApplication* app, const Ref<NSWindow>& sheet) { endSheet(app, sheet, NSModalResponseStop); }

void endSheet(NSApplication*, const Ref<NSWindow>& sheet, NSInteger returnCode)
{
    auto& all = sheets();
    auto it = std::find_if(all.begin(), all.end(), [&](const Sheet& s) { return s.sheet == sheet; });
    if (it == all.end()) return;
    // Moved out and erased before the did-end call, so that method sees the sheet detached and can
    // begin it again without a beep.
    Sheet ended = std::move(*it);
    all.erase(it);
    for (const auto& observer : ended.parentObservers) NSNotificationCenter::defaultCenter()->removeObserver(observer);
    sendDidEnd(ended.delegate.get(), ended.didEnd, ended.sheet, returnCode, ended.contextInfo);
    // Unless the did-end method hung it again, the window looks like itself
    // again: now when it is gone from the screen, else once it goes.
    if (!isSheet(ended.sheet) && !ended.sheet->isVisible()) ended.sheet->setHangsFromWindow(nullptr);
    auto parent = ended.parent.get();
    // The parent takes the keyboard back only if the did-end method ordered the sheet out; a sheet
    // still on screen keeps it.
    if (parent && parent->isVisible() && !ended.sheet->isVisible() && parent->canBecomeKeyWindow())
        parent->makeKeyWindow();
}

Ref<NSWindow> attachedSheet(const Ref<NSWindow>& window)
{
    for (auto& s : sheets())
        if (s.parent.get() == window) return s.sheet;
    return nullptr;
}

Ref<NSWindow> sheetParent(const Ref<NSWindow>& sheet)
{
    for (auto& s : sheets())
        if (s.sheet == sheet) return s.parent.get();
    return nullptr;
}

bool isSheet(const Ref<NSWindow>& window) { return window && sheetParent(window) != nullptr; }

void registerDidEndSelector(const NSClass& cls, const SEL& selector, SheetDidEndMethod method)
{
    auto& r = didEndRegistry();
    std::lock_guard guard(r.lock);
    // Registering again for the same class and selector replaces the earlier method.
    r.methods[{&cls, selector}] = std::move(method);
}

}
