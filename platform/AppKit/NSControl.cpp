/*
 * Implements NSControl by keeping one cell, made at init or decoded, that holds the control's
 * value, target, action and looks; drawing and mouse tracking also go through that cell. Value
 * getters first copy any field-editor text into the cell through validateEditing, while value
 * setters call abortEditing and drop it. An edit runs in the window's shared field editor:
 * selectText starts it, and the editor's delegate calls are relayed to the control's delegate and
 * the notification center. textDidEndEditing commits the text, then didEndEditing acts on the
 * movement. m_editor and m_beginPosted describe the one edit in progress, and abortEditing and
 * textDidEndEditing both clear them.
 */
#include "AppKit/NSControl.h"

#include "Foundation/NSClass.h"

#include "AppKit/NSActionCell.h"
#include "AppKit/NSApplication.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSFormatter.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"

NS_CLASS_DEFINE(NSControl)

void NSControl::describeClass(NSClassMembers<NSControl>& m)
{
    // Each action is registered under its selector name, so the control can be the target of
    // another object's action by that name.
    m.action("takeObjectValueFrom:", &NSControl::takeObjectValueFrom);
    m.action("takeStringValueFrom:", &NSControl::takeStringValueFrom);
    m.action("takeIntValueFrom:", &NSControl::takeIntValueFrom);
    m.action("takeIntegerValueFrom:", &NSControl::takeIntegerValueFrom);
    m.action("takeDoubleValueFrom:", &NSControl::takeDoubleValueFrom);
    m.action("takeFloatValueFrom:", &NSControl::takeFloatValueFrom);
    m.action("performClick:", &NSControl::performClick);
    m.action("selectText:", &NSControl::selectText);
    m.property("stringValue", &NSControl::stringValue, &NSControl::setStringValue);
    m.property("objectValue", &NSControl::objectValue, &NSControl::setObjectValue);
    // The name bindings use for a control's value.
    m.property("value", &NSControl::objectValue, &NSControl::setObjectValue);
    m.property("integerValue", &NSControl::integerValue, &NSControl::setIntegerValue);
    m.property("doubleValue", &NSControl::doubleValue, &NSControl::setDoubleValue);
    m.property("enabled", &NSControl::isEnabled, &NSControl::setEnabled);
    m.property("tag", &NSControl::tag, &NSControl::setTag);
    m.property("target", &NSControl::target, &NSControl::setTarget);
    m.property("action", &NSControl::actionName, &NSControl::setActionName);
}

Ref<NSString> NSControl::actionName() const { return NSString::stringWithUTF8String(action()); }

// A nil name stores an empty SEL, which sendAction refuses, so clearing "action" in an interface
// file disables the action.
void NSControl::setActionName(const Ref<NSString>& name) { setAction(name ? name->UTF8String() : SEL()); }

const NSClass& NSControl::cellClass() { return NSActionCell::staticClass(); }

NSControl::~NSControl() = default;

Ref<NSView> NSControl::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    // cellClassOfControl is virtual, so a subclass gets its own cell class here. If allocation or
    // init yields no NSCell, the control has no cell and every forwarder returns its fallback.
    auto cell = dynamic_ref_cast<NSCell>(cellClassOfControl().allocInstance());
    if (cell) cell = dynamic_ref_cast<NSCell>(cell->init());
    setCell(cell);
    return this;
}

void NSControl::setCell(const Ref<NSCell>& cell)
{
    // The old cell is detached only while it still points back here, so a cell already handed to
    // another control keeps that control.
    if (m_cell && m_cell->controlView().get() == this) m_cell->setControlView(nullptr);
    m_cell = cell;
    if (m_cell) m_cell->setControlView(this);
    setNeedsDisplay(true);
}

void NSControl::updateCell(const Ref<NSCell>&) { setNeedsDisplay(true); }

// --- Values ---

Id NSControl::objectValue() const
{
    // The const_cast lets a getter write the edit into the cell; without it a read during editing
    // would return the last committed value.
    const_cast<NSControl*>(this)->validateEditing();
    auto cell = selectedCell();
    return cell ? cell->objectValue() : nullptr;
}

Ref<NSString> NSControl::stringValue() const
{
    const_cast<NSControl*>(this)->validateEditing();
    auto cell = selectedCell();
    return cell ? cell->stringValue() : ""_ns;
}

NSInteger NSControl::integerValue() const
{
    const_cast<NSControl*>(this)->validateEditing();
    auto cell = selectedCell();
    return cell ? cell->integerValue() : 0;
}

double NSControl::doubleValue() const
{
    const_cast<NSControl*>(this)->validateEditing();
    auto cell = selectedCell();
    return cell ? cell->doubleValue() : 0;
}

// Setting a value while editing replaces the text being edited.
#define NS_CONTROL_SETTER(call)                                                                                        \
    abortEditing();                                                                                                    \
    if (auto cell = selectedCell()) cell->call;                                                                        \
    setNeedsDisplay(true);

// abortEditing drops the editor without committing, so a later textDidEndEditing cannot overwrite
// the newly set value with the editor's text.
void NSControl::setObjectValue(const Id& value) { NS_CONTROL_SETTER(setObjectValue(value)) }
void NSControl::setStringValue(const Ref<NSString>& value) { NS_CONTROL_SETTER(setStringValue(value)) }
void NSControl::setIntegerValue(NSInteger v) { NS_CONTROL_SETTER(setIntegerValue(v)) }
void NSControl::setDoubleValue(double v) { NS_CONTROL_SETTER(setDoubleValue(v)) }
#undef NS_CONTROL_SETTER

void NSControl::takeObjectValueFrom(const Id& sender)
{
    // Only m_cell receives the sender's value, not selectedCell.
    if (m_cell) m_cell->takeObjectValueFrom(sender);
    setNeedsDisplay(true);
}

void NSControl::takeStringValueFrom(const Id& sender)
{
    if (m_cell) m_cell->takeStringValueFrom(sender);
    setNeedsDisplay(true);
}

void NSControl::takeIntValueFrom(const Id& sender)
{
    if (m_cell) m_cell->takeIntValueFrom(sender);
    setNeedsDisplay(true);
}

void NSControl::takeDoubleValueFrom(const Id& sender)
{
    if (m_cell) m_cell->takeDoubleValueFrom(sender);
    setNeedsDisplay(true);
}

// --- Target and action ---

void NSControl::setTarget(const Id& target)
{
    // With no cell the target is dropped silently; setAction behaves the same way.
    if (m_cell) m_cell->setTarget(target);
}

void NSControl::setAction(const SEL& action)
{
    if (m_cell) m_cell->setAction(action);
}

bool NSControl::sendAction(const SEL& action, const Id& target)
{
    // An empty SEL sends nothing and reports NO.
    if (action.empty()) return false;
    // Holds the control alive while the target runs, in case the action releases it.
    Ref<NSControl> self(this);
    // With an application running, NSApp decides delivery and the result; otherwise only a target
    // that responds to the selector is called directly.
    if (NSApp) return NSApp->sendAction(action, target, self);
    if (!target || !target->respondsToSelector(action)) return false;
    target->performSelector(action, self);
    return true;
}

void NSControl::performClick(const Id&)
{
    if (!isEnabled() || !m_cell) return;
    Ref<NSControl> self(this);
    // The state advances before the action is sent, so the target reads the new state.
    m_cell->didClickInside();
    setNeedsDisplay(true);
    sendAction(action(), target());
}

void NSControl::setEnabled(bool flag)
{
    if (m_cell) m_cell->setEnabled(flag);
    // Disabling throws away an edit in progress without committing it.
    if (!flag) abortEditing();
    setNeedsDisplay(true);
}

void NSControl::sizeToFit()
{
    if (m_cell) setFrameSize(m_cell->cellSize());
}

// --- Events and drawing ---

void NSControl::drawRect(const NSRect&)
{
    if (m_cell) m_cell->drawWithFrame(bounds(), this);
}

NSRect NSControl::focusRingMaskBounds() const
{
    return m_cell ? m_cell->focusRingMaskBoundsForFrame(bounds(), Ref<NSView>(const_cast<NSControl*>(this)))
                  : NSZeroRect;
}

bool NSControl::acceptsFirstResponder() const
{
    // The cell must both allow and accept focus; a control without a cell never takes it.
    return m_cell && !m_cell->refusesFirstResponder() && m_cell->acceptsFirstResponder();
}

bool NSControl::performKeyEquivalent(const Ref<NSEvent>& event) { return NSView::performKeyEquivalent(event); }

void NSControl::mouseDown(const Ref<NSEvent>& event)
{
    if (!isEnabled() || !m_cell) return;
    Ref<NSControl> self(this);
    // A local copy keeps the same cell for the whole click even if setCell runs while tracking.
    Ref<NSCell> cell = m_cell;
    cell->setHighlighted(true);
    // trackMouse returns whether the mouse went up inside the bounds; the highlight is cleared on
    // both outcomes.
    const bool upInside = cell->trackMouse(event, bounds(), self, cell->prefersTrackingUntilMouseUp());
    cell->setHighlighted(false);
    if (!upInside) return;
    cell->didClickInside();
    setNeedsDisplay(true);
    // The action goes out on mouse-up only when the cell's send mask includes left mouse-up.
    if (cell->sendActionMask() & NSLeftMouseUpMask) sendAction(cell->action(), cell->target());
}

// --- Editing ---

Ref<NSText> NSControl::windowFieldEditor() const
{
    auto w = window();
    // Passing true makes the window create its field editor if it has none yet.
    return w ? dynamic_ref_cast<NSText>(w->fieldEditor(true, Id(const_cast<NSControl*>(this)))) : nullptr;
}

Ref<NSText> NSControl::currentEditor() const
{
    auto editor = m_editor.get();
    // The field editor is shared, so it counts as this control's editor only while its delegate is
    // still this control.
    if (editor && editor->delegate().get() == this) return editor;
    return nullptr;
}

void NSControl::validateEditing()
{
    auto editor = currentEditor();
    // Only the cell's string changes; the editor stays open.
    if (editor && m_cell) m_cell->setStringValue(editor->string());
}

bool NSControl::abortEditing()
{
    auto editor = currentEditor();
    if (!editor) return false;
    // State is cleared before endEditing, so calls back into the control during it find no edit.
    m_editor = nullptr;
    m_beginPosted = false;
    auto w = window();
    // Read before endEditing, which may move the first responder itself.
    const bool wasFirst = w && w->firstResponder() == editor;
    if (m_cell) m_cell->endEditing(editor);
    // Resigns only when the editor was first responder and still is, leaving any other first
    // responder alone.
    if (wasFirst && w->firstResponder() == editor) w->makeFirstResponder(nullptr);
    return true;
}

void NSControl::selectText(const Id&)
{
    // Does nothing for a cell that is not selectable or while an edit is already going on.
    if (!m_cell || !m_cell->isSelectable() || currentEditor()) return;
    auto editor = windowFieldEditor();
    if (!editor) return;
    if (auto d = textDelegate()) {
        auto ok = d->controlTextShouldBeginEditing(this, editor);
        // Only an explicit NO refuses; a delegate that does not implement the method lets editing
        // begin.
        if (ok && !*ok) return;
    }
    // The editor stands in for the control as first responder.
    m_editor = editor;
    // The selection runs from 0 to the text's length, so all the text is selected.
    m_cell->selectWithFrame(bounds(), this, editor, Id(this), 0, NSInteger(m_cell->editingString()->length()));
    // Marks the begin as posted so the editor's own textDidBeginEditing does not announce it a
    // second time.
    m_beginPosted = true;
    postTextNotification(NSControlTextDidBeginEditingNotification, editor.get(), std::nullopt);
}

NSControlTextEditingDelegate* NSControl::textDelegate() const
{
    // Null when the delegate is gone or is not an NSControlTextEditingDelegate; every delegate
    // call below checks for that.
    return dynamic_cast<NSControlTextEditingDelegate*>(m_delegate.get().get());
}

void NSControl::postTextNotification(const char* name, NSText* editor, std::optional<NSInteger> movement)
{
    auto info = NSMutableDictionary::dictionary();
    if (editor) info->setObject(Id(editor), "NSFieldEditor"_ns);
    if (movement) info->setObject(NSNumber::numberWithInteger(*movement), "NSTextMovement"_ns);
    auto note = NSNotification::notificationWithName(NSString::stringWithUTF8String(name), Id(this), info);
    // The delegate is called directly before observers hear of it; any name other than begin or
    // change goes to controlTextDidEndEditing.
    if (auto d = textDelegate()) {
        const std::string n = name;
        if (n == NSControlTextDidBeginEditingNotification) d->controlTextDidBeginEditing(note);
        else if (n == NSControlTextDidChangeNotification) d->controlTextDidChange(note);
        else d->controlTextDidEndEditing(note);
    }
    NSNotificationCenter::defaultCenter()->postNotification(note);
}

NSInteger NSControl::textMovementOf(const Ref<NSNotification>& note)
{
    auto info = note ? note->userInfo() : nullptr;
    auto movement = info ? dynamic_ref_cast<NSNumber>(info->objectForKey(NSTextMovementUserInfoKey)) : nullptr;
    // A missing note, userInfo or number gives NSOtherTextMovement.
    return movement ? movement->integerValue() : NSOtherTextMovement;
}

void NSControl::textDidBeginEditing(const Ref<NSNotification>& note)
{
    // Editing was announced when the editor came over the control.
    if (m_beginPosted) return;
    m_beginPosted = true;
    postTextNotification(NSControlTextDidBeginEditingNotification, dynamic_cast<NSText*>(note->object().get()),
                         std::nullopt);
}

void NSControl::textDidChange(const Ref<NSNotification>& note)
{
    postTextNotification(NSControlTextDidChangeNotification, dynamic_cast<NSText*>(note->object().get()), std::nullopt);
}

bool NSControl::formatterAccepts(const Ref<NSText>& text)
{
    auto formatter = m_cell ? m_cell->formatter() : nullptr;
    if (!formatter) return true;
    Ref<NSString> string = text->string();
    Ref<NSString> error;
    // A null object pointer only tests whether the text parses; the error text goes to the
    // delegate.
    if (formatter->getObjectValue(nullptr, string, &error)) return true;
    if (auto d = textDelegate())
        if (d->controlDidFailToFormatStringErrorDescription(this, string, error).value_or(false)) return true;
    NSBeep();
    return false;
}

std::optional<bool> NSControl::textShouldEndEditing(const Ref<NSText>& text)
{
    // Text the formatter refuses keeps the editor open.
    if (!formatterAccepts(text)) return false;
    auto d = textDelegate();
    if (!d) return true;
    // Without an answer from the delegate, editing may end.
    return d->controlTextShouldEndEditing(this, text).value_or(true);
}

void NSControl::textDidEndEditing(const Ref<NSNotification>& note)
{
    Ref<NSControl> self(this);
    // A notification whose object is not NSText is ignored.
    Ref<NSText> editor = dynamic_ref_cast<NSText>(note->object());
    if (!editor) return;
    // The movement is read first; it is passed on after the state is cleared.
    const NSInteger movement = textMovementOf(note);
    if (m_cell) {
        // The text is committed before endEditing, so the cell holds it when the editor detaches.
        m_cell->setStringValue(editor->string());
        m_cell->endEditing(editor);
    }
    m_editor = nullptr;
    m_beginPosted = false;
    auto w = window();
    // The control is no longer editing, so keystrokes stop going to the editor.
    if (w && w->firstResponder() == editor) w->makeFirstResponder(nullptr);
    setNeedsDisplay(true);
    // Observers hear of the end before didEndEditing sends the action or moves the focus.
    postTextNotification(NSControlTextDidEndEditingNotification, editor.get(), movement);
    didEndEditing(movement);
}

void NSControl::didEndEditing(NSInteger movement)
{
    // Return sends the action even when the control has no window.
    if (movement == NSReturnTextMovement) sendAction(action(), target());
    // Tab and Shift-Tab go on to the next or previous key view when the
    // window keeps a key-view loop.
    auto w = window();
    if (!w) return;
    // For example, Tab out of one field asks the window to select the next key view, with this
    // control as sender.
    if (movement == NSTabTextMovement) w->tryToPerform("selectNextKeyView:", Id(this));
    if (movement == NSBacktabTextMovement) w->tryToPerform("selectPreviousKeyView:", Id(this));
}

// --- Coding ---

void NSControl::encodeWithCoder(NSCoder* c) const
{
    // Non-keyed coding writes the view's values and then the cell, with no keys.
    if (!c->allowsKeyedCoding()) {
        // The view's own values (no subviews: the cell draws the control).
        encodeViewKeys(c, false);
        c->encodeObject(m_cell);
        return;
    }
    c->encodeRect(frame(), "NSFrame"_ns);
    c->encodeBool(isHidden(), "NSHidden"_ns);
    c->encodeInteger(NSInteger(autoresizingMask()), "NSAutoresizingMask"_ns);
    c->encodeObject(m_cell, "NSCell"_ns);
}

Id NSControl::initWithCoder(NSCoder* c)
{
    if (!c->allowsKeyedCoding()) {
        NSRect f;
        // The non-keyed stream is read in order: four doubles for x, y, width, height, then the
        // mask, the hidden flag and the cell.
        for (CGFloat* v : {&f.origin.x, &f.origin.y, &f.size.width, &f.size.height}) *v = c->decodeDouble();
        NSView::initWithFrame(f);
        setAutoresizingMask(NSUInteger(c->decodeInt64()));
        setHidden(c->decodeChar() != 0);
        setCell(dynamic_ref_cast<NSCell>(c->decodeObject()));
        return this;
    }
    NSView::initWithFrame(c->decodeRectForKey("NSFrame"_ns));
    setHidden(c->decodeBoolForKey("NSHidden"_ns));
    setAutoresizingMask(NSUInteger(c->decodeIntegerForKey("NSAutoresizingMask"_ns)));
    auto cell = dynamic_ref_cast<NSCell>(c->decodeObjectForKey("NSCell"_ns));
    // An entry without a cell holds the cell's keys itself.
    if (!cell) {
        // A new cell of the control's cell class decodes its keys from the same coder entry as the
        // control.
        cell = dynamic_ref_cast<NSCell>(cellClassOfControl().allocInstance());
        if (cell) cell = dynamic_ref_cast<NSCell>(cell->initWithCoder(c));
    }
    setCell(cell);
    return this;
}
