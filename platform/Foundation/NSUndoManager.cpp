/*
 * Records undo actions in nested groups on an undo stack and a redo stack, and replays a group's
 * actions newest first. Registration goes through registerAction, which may open a group for the
 * current event and watch the run loop so that closeEventGroup closes it at the end of the turn.
 * m_open lists the open groups, outermost first, and the outermost lives on whichever stack
 * recordingStack picks. reverse takes the newest group with actions, opens an opposite group on
 * the other stack to catch what the actions register, runs them, then closes it. Notifications are
 * posted around opening, closing and reversing.
 */
#include "Foundation/NSUndoManager.h"

#include <algorithm>

#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"

NS_CLASS_DEFINE(NSUndoManager)

// A group holds actions and nested groups in the order recorded; undo runs
// them last first.
struct NSUndoManager::Group {
    // An entry is either an action (target and perform) or a nested group; when group is set,
    // target and perform are unused.
    struct Entry {
        Weak<NSObject> target;
        std::function<void(const Id&)> perform;
        std::unique_ptr<Group> group;
    };
    std::vector<Entry> entries;
    Ref<NSString> name = ""_ns;
    bool discardable = false;

    bool hasActions() const
    {
        // Recursive: a group whose entries are only empty nested groups counts as empty, so
        // canUndo, reverse and topWithActions pass over it.
        return std::any_of(entries.begin(), entries.end(),
                           [](const Entry& e) { return !e.group || e.group->hasActions(); });
    }
    void removeTarget(const NSObject* target)
    {
        // Nested groups are pruned first and then dropped if nothing is left; actions are dropped
        // when their target has gone or is the given one.
        std::erase_if(entries, [&](Entry& e) {
            if (e.group) {
                e.group->removeTarget(target);
                return !e.group->hasActions();
            }
            auto alive = e.target.get();
            return !alive || alive.get() == target;
        });
    }
};

NSUndoManager::NSUndoManager() = default;

NSUndoManager::~NSUndoManager() { stopWatchingEndOfEvent(); }

Id NSUndoManager::init() { return this; }

// --- Groups ---

NSUndoManager::Stack& NSUndoManager::recordingStack() { return m_state == State::Undoing ? m_redoStack : m_undoStack; }

NSUndoManager::Group* NSUndoManager::openGroup() const { return m_open.empty() ? nullptr : m_open.back(); }

NSInteger NSUndoManager::groupingLevel() const { return static_cast<NSInteger>(m_open.size()); }

void NSUndoManager::post(const char* name, const Ref<NSDictionary>& userInfo)
{
    NSNotificationCenter::defaultCenter()->postNotificationName(NSString::stringWithUTF8String(name),
                                                                Ref<NSUndoManager>(this), userInfo);
}

void NSUndoManager::beginUndoGrouping()
{
    post(NSUndoManagerCheckpointNotification);
    auto group = std::make_unique<Group>();
    // The raw pointer stays valid after the move, because moving a unique_ptr does not move the
    // Group it owns.
    Group* raw = group.get();
    if (auto* parent = openGroup()) {
        parent->entries.push_back({nullptr, nullptr, std::move(group)});
    } else {
        recordingStack().push_back(std::move(group));
    }
    m_open.push_back(raw);
    post(NSUndoManagerDidOpenUndoGroupNotification);
}

void NSUndoManager::endUndoGrouping()
{
    if (m_open.empty())
        NSException::raise(NSInternalInconsistencyException, "endUndoGrouping called with no open undo group");
    post(NSUndoManagerCheckpointNotification);
    Group* closing = m_open.back();
    post(NSUndoManagerWillCloseUndoGroupNotification,
         NSDictionary::dictionaryWithEntries(
             {{NSUndoManagerGroupIsDiscardableKey, NSNumber::numberWithBool(closing->discardable)}}));
    m_open.pop_back();
    // An empty group is erased from its owner, the parent's entries or the stack, so empty groups
    // do not pile up.
    if (!closing->hasActions()) {
        if (auto* parent = openGroup()) {
            std::erase_if(parent->entries, [&](const Group::Entry& e) { return e.group.get() == closing; });
        } else {
            auto& stack = recordingStack();
            std::erase_if(stack, [&](const std::unique_ptr<Group>& g) { return g.get() == closing; });
        }
    } else if (m_open.empty()) {
        // Trimming waits for the outermost close: with levelsOfUndo 2 and three groups on the
        // stack, the oldest is erased here.
        trimToLevels(recordingStack());
    }
    // Closing the outermost group ends the event group, whoever opened it, and removes the
    // run-loop observer.
    if (m_open.empty() && m_eventGroupOpen) {
        m_eventGroupOpen = false;
        stopWatchingEndOfEvent();
    }
    post(NSUndoManagerDidCloseUndoGroupNotification);
}

void NSUndoManager::setGroupsByEvent(bool groups)
{
    m_groupsByEvent = groups;
    if (!groups) stopWatchingEndOfEvent();
}

void NSUndoManager::watchEndOfEvent()
{
    // At most one observer at a time; a second registration in the same turn adds nothing.
    if (m_endOfEventObserver) return;
    m_watchedLoop = NSRunLoop::currentRunLoop();
    // The observer holds the manager weakly, so a pending observer neither keeps it alive nor
    // calls into a destroyed one.
    Weak<NSUndoManager> self(this);
    m_endOfEventObserver = m_watchedLoop->addObserver(
        m_runLoopModes,
        [self] {
            if (auto manager = self.get()) manager->closeEventGroup();
        },
        // Before display and the deferred releases, so what redraws sees
        // the closed group.
        -1000);
}

void NSUndoManager::stopWatchingEndOfEvent()
{
    if (!m_endOfEventObserver) return;
    // Removed from the loop it was added to, which may not be the current one.
    m_watchedLoop->removeSource(m_endOfEventObserver);
    m_endOfEventObserver = 0;
    m_watchedLoop = nullptr;
}

void NSUndoManager::closeEventGroup()
{
    // The observer is removed first, so it fires once per event group; the next registration
    // outside a group adds it again.
    stopWatchingEndOfEvent();
    if (!m_eventGroupOpen) return;
    // A group the program opened inside the event's group and left open is
    // its fault; the event's group stays open until it is closed.
    if (m_open.size() == 1) endUndoGrouping();
}

// --- Registration ---

void NSUndoManager::enableUndoRegistration()
{
    // The counter never goes below zero; an enable without its disable raises instead.
    if (m_disabled == 0)
        NSException::raise(NSInternalInconsistencyException,
                           "enableUndoRegistration called more often than disableUndoRegistration");
    --m_disabled;
}

void NSUndoManager::registerAction(const Id& target, std::function<void(const Id&)> perform)
{
    // A nil target or disabled registration is ignored silently.
    if (!target || !isUndoRegistrationEnabled()) return;
    if (m_open.empty()) {
        if (!m_groupsByEvent)
            NSException::raise(NSInternalInconsistencyException,
                               "undo registration without an open undo group (groupsByEvent is off)");
        beginUndoGrouping();
        m_eventGroupOpen = true;
        watchEndOfEvent();
    }
    // Only a normal registration drops the redo history; registrations made while undoing or
    // redoing keep it, so undo and redo can alternate.
    if (m_state == State::Normal) m_redoStack.clear();
    openGroup()->entries.push_back({Weak<NSObject>(target), std::move(perform), nullptr});
}

void NSUndoManager::registerUndoWithTarget(const Id& target, const SEL& selector, const Id& object)
{
    // The selector and object are captured by value, so the object is held as long as the action.
    registerAction(target, [selector, object](const Id& t) { t->performSelector(selector, object); });
}

void NSUndoManager::registerUndoWithTarget(const Id& target, Handler handler)
{
    registerAction(target, std::move(handler));
}

void NSUndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    // The open-group pointers point into the stacks just cleared, so they go too, along with the
    // event-group flag and the disable count.
    m_open.clear();
    m_eventGroupOpen = false;
    m_disabled = 0;
    stopWatchingEndOfEvent();
}

void NSUndoManager::removeAllActionsWithTarget(const Id& target)
{
    for (Stack* stack : {&m_undoStack, &m_redoStack}) {
        for (auto& group : *stack) group->removeTarget(target.get());
        // Open groups stay, even empty: their closing is still to come.
        std::erase_if(*stack, [&](const std::unique_ptr<Group>& g) {
            // An empty group still in m_open survives: endUndoGrouping will look for it.
            return !g->hasActions() && std::find(m_open.begin(), m_open.end(), g.get()) == m_open.end();
        });
    }
}

// --- Undo and redo ---

bool NSUndoManager::canUndo() const
{
    return std::any_of(m_undoStack.begin(), m_undoStack.end(),
                       [](const std::unique_ptr<Group>& g) { return g->hasActions(); });
}

bool NSUndoManager::canRedo() const
{
    return std::any_of(m_redoStack.begin(), m_redoStack.end(),
                       [](const std::unique_ptr<Group>& g) { return g->hasActions(); });
}

void NSUndoManager::undo()
{
    // With one open group, usually the event's, it is closed first so that the group just recorded
    // is the one undone.
    if (m_open.size() > 1)
        NSException::raise(NSInternalInconsistencyException, "undo was called with too many nested undo groups");
    if (m_open.size() == 1) endUndoGrouping();
    undoNestedGroup();
}

void NSUndoManager::undoNestedGroup()
{
    // Calls made during an undo or redo are ignored.
    if (m_state != State::Normal) return;
    if (auto* parent = openGroup()) {
        // The latest closed group inside the open one.
        if (parent->entries.empty() || !parent->entries.back().group)
            NSException::raise(NSInternalInconsistencyException, "undoNestedGroup: no closed group to undo");
        // Moved into a one-group stack so that reverse can treat it like a stack; the opposite
        // group opens inside the still-open parent, not on the redo stack.
        Stack one;
        one.push_back(std::move(parent->entries.back().group));
        parent->entries.pop_back();
        reverse(one, State::Undoing, NSUndoManagerWillUndoChangeNotification, NSUndoManagerDidUndoChangeNotification);
        return;
    }
    reverse(m_undoStack, State::Undoing, NSUndoManagerWillUndoChangeNotification,
            NSUndoManagerDidUndoChangeNotification);
}

void NSUndoManager::redo()
{
    if (m_state != State::Normal) return;
    // Unlike undo, redo does not close an open group; it raises.
    if (!m_open.empty())
        NSException::raise(NSInternalInconsistencyException, "redo was called with an open undo group");
    reverse(m_redoStack, State::Redoing, NSUndoManagerWillRedoChangeNotification,
            NSUndoManagerDidRedoChangeNotification);
}

namespace {

void runReversed(NSUndoManager::Group& group)
{
    // Newest entry first, nested groups recursively; actions whose target has gone are skipped.
    for (auto entry = group.entries.rbegin(); entry != group.entries.rend(); ++entry) {
        if (entry->group) {
            runReversed(*entry->group);
        } else if (auto target = entry->target.get()) {
            entry->perform(target);
        }
    }
}

}

void NSUndoManager::reverse(Stack& from, State state, const char* willName, const char* didName)
{
    while (!from.empty() && !from.back()->hasActions()) from.pop_back();
    // Empty groups popped above are discarded; with nothing left, no notification is posted.
    if (from.empty()) return;
    post(NSUndoManagerCheckpointNotification);
    post(willName);
    // Popped before running, so what the actions register never lands in the group being replayed.
    std::unique_ptr<Group> group = std::move(from.back());
    from.pop_back();
    // An action may release the last other reference to the manager; this keeps it alive until the
    // end.
    Ref<NSUndoManager> keepAlive(this);
    m_state = state;
    // Opens on the redo stack when undoing and on the undo stack when redoing, because
    // recordingStack follows m_state.
    beginUndoGrouping();
    // The opposite group carries the same name, so the menu says what redo
    // (or undo) brings back.
    Group* opposite = openGroup();
    opposite->name = group->name;
    opposite->discardable = group->discardable;
    try {
        runReversed(*group);
    } catch (...) {
        // On a throw the opposite group is closed and the state restored before rethrowing; the
        // popped group and its remaining actions are destroyed.
        if (!m_open.empty()) endUndoGrouping();
        m_state = State::Normal;
        throw;
    }
    if (!m_open.empty()) endUndoGrouping();
    m_state = State::Normal;
    post(didName);
}

void NSUndoManager::setLevelsOfUndo(NSUInteger levels)
{
    m_levelsOfUndo = levels;
    trimToLevels(m_undoStack);
    trimToLevels(m_redoStack);
}

void NSUndoManager::trimToLevels(Stack& stack)
{
    // Zero means no limit.
    if (m_levelsOfUndo == 0) return;
    while (stack.size() > m_levelsOfUndo) {
        // An open group at the bottom is still being recorded; keep it.
        if (std::find(m_open.begin(), m_open.end(), stack.front().get()) != m_open.end()) return;
        // The oldest group is at the front.
        stack.erase(stack.begin());
    }
}

// --- Names ---

void NSUndoManager::setActionName(const Ref<NSString>& name)
{
    if (!name) return;
    // The outermost open group is named; with none open, the newest group on the recording stack,
    // which while undoing is the redo stack.
    Group* group = m_open.empty() ? nullptr : m_open.front();
    if (!group && !recordingStack().empty()) group = recordingStack().back().get();
    if (group) group->name = name;
}

void NSUndoManager::setActionIsDiscardable(bool discardable)
{
    Group* group = m_open.empty() ? nullptr : m_open.front();
    if (!group && !recordingStack().empty()) group = recordingStack().back().get();
    if (group) group->discardable = discardable;
}

namespace {

const NSUndoManager::Group* topWithActions(const std::vector<std::unique_ptr<NSUndoManager::Group>>& stack)
{
    // Searches from the top, skipping empty groups, the same group reverse would take.
    for (auto g = stack.rbegin(); g != stack.rend(); ++g)
        if ((*g)->hasActions()) return g->get();
    return nullptr;
}

}

Ref<NSString> NSUndoManager::undoActionName() const
{
    auto* group = topWithActions(m_undoStack);
    // With nothing to undo, the name is empty.
    return group ? group->name : ""_ns;
}

Ref<NSString> NSUndoManager::redoActionName() const
{
    auto* group = topWithActions(m_redoStack);
    return group ? group->name : ""_ns;
}

bool NSUndoManager::undoActionIsDiscardable() const
{
    auto* group = topWithActions(m_undoStack);
    return group && group->discardable;
}

bool NSUndoManager::redoActionIsDiscardable() const
{
    auto* group = topWithActions(m_redoStack);
    return group && group->discardable;
}

Ref<NSString> NSUndoManager::undoMenuItemTitle() const { return undoMenuTitleForUndoActionName(undoActionName()); }

Ref<NSString> NSUndoManager::redoMenuItemTitle() const { return redoMenuTitleForUndoActionName(redoActionName()); }

Ref<NSString> NSUndoManager::undoMenuTitleForUndoActionName(const Ref<NSString>& name) const
{
    // A nil or empty name gives plain "Undo"; a name "Typing" gives "Undo Typing".
    if (!name || name->length() == 0) return "Undo"_ns;
    return NSString::stringWithFormat("Undo %@", name);
}

Ref<NSString> NSUndoManager::redoMenuTitleForUndoActionName(const Ref<NSString>& name) const
{
    if (!name || name->length() == 0) return "Redo"_ns;
    return NSString::stringWithFormat("Redo %@", name);
}
