#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"

#include <cmath>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSCursor.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSTextAttachment.h"
#include "AppKit/NSTextTab.h"
#include "AppKit/NSWindow.h"
#include "AppKitExtensions/NSAttributedString+ZAKNSAttributedStringExtension.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCompoundField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorLayoutManager.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorListField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTypesetter.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewController.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewTextAttachmentCell.h"

NS_CLASS_DEFINE(ZAKTextViewInspector)

using Inspector = ZAKTextViewInspector;
using Field = ZAKTextViewInspectorField;

namespace {

CGFloat& minimumLabelWidth()
{
    static CGFloat width = 0;
    return width;
}

Ref<NSFont> valueFont(const Ref<Field>& field)
{
    static auto* standard = new Ref<NSFont>(NSFont::systemFontOfSize(11));
    auto text = dynamic_ref_cast<ZAKTextViewInspectorTextField>(field);
    const CGFloat size = text ? text->overrideFontSizeWithPointSize() : 0;
    return size > 0 ? NSFont::systemFontOfSize(size) : *standard;
}

Ref<NSDictionary> valueAttributes(const Ref<NSString>& placeholder, const Ref<Field>& field, const Ref<NSColor>& color)
{
    auto attributes = NSMutableDictionary::dictionary();
    attributes->setObject(valueFont(field), NSFontAttributeName);
    attributes->setObject(color, NSForegroundColorAttributeName);
    if (placeholder) attributes->setObject(placeholder, PlaceholderValueAttributeName);
    return attributes;
}

}

Inspector::~ZAKTextViewInspector()
{
    if (m_completionTimer) m_completionTimer->invalidate();
}

void ZAKTextViewInspector::describeClass(NSClassMembers<ZAKTextViewInspector>& m)
{
    m.action("doCompletion:", &Inspector::doCompletion);
    m.action("addListRow:", &Inspector::addListRow);
    m.action("removeListRow:", &Inspector::removeListRow);
    m.action("windowKeyStateChanged:", &Inspector::windowKeyStateChanged);
}

// --- Set-up ---

Ref<NSView> ZAKTextViewInspector::initWithFrame(const NSRect& frame)
{
    NSTextView::initWithFrame(frame);
    commonInitialize();
    return Ref<NSView>(this);
}

Id ZAKTextViewInspector::initWithCoder(NSCoder* coder)
{
    NSTextView::initWithCoder(coder);
    commonInitialize();
    setDelegate(Ref<Inspector>(this));
    return Ref<Inspector>(this);
}

void ZAKTextViewInspector::commonInitialize()
{
    m_currentEditedStartLocation = NSNotFound;
    m_nextInsertionIndex = NSNotFound;
    m_fieldsArray = NSMutableArray::array();
    m_visibleFieldsArray = NSMutableArray::array();
    m_fieldEditingCounter = 0;
    m_maxLabelWidth = 0;
    m_editableState = false;
    m_showNoSelection = true;
    m_selectedRect = NSZeroRect;
    m_completionTimer = nullptr;
    m_displayMode = ZAKTextViewInspectorShowsFields;
}

void ZAKTextViewInspector::awakeFromNib()
{
    NSTextView::awakeFromNib();
    if (auto container = textContainer()) {
        auto manager = make<ZAKTextViewInspectorLayoutManager>();
        manager->setTypesetter(make<ZAKTextViewInspectorTypesetter>());
        container->replaceLayoutManager(manager);
    }
    setAllowsUndo(false);
    setupUI();
}

void ZAKTextViewInspector::setupUI() { setDelegate(Ref<Inspector>(this)); }

Ref<NSArray> ZAKTextViewInspector::acceptableDragTypes() const { return NSArray::array(); }

void ZAKTextViewInspector::resetCursorRects()
{
    NSTextView::resetCursorRects();
    for (const auto& view : subviews()) addCursorRect(view->frame(), NSCursor::arrowCursor());
}

void ZAKTextViewInspector::viewWillMoveToWindow(const Ref<NSWindow>& window)
{
    forgetShownRaisedEditor();
    if (!window) return;
    if (auto current = this->window()) current->setAcceptsMouseMovedEvents(true);
}

// --- Text attributes ---

Ref<NSFont> ZAKTextViewInspector::labelFont()
{
    static auto* shared = new Ref<NSFont>(NSFont::boldSystemFontOfSize(11));
    return *shared;
}

Ref<NSDictionary> ZAKTextViewInspector::labelAttributes()
{
    static auto* shared = new Ref<NSDictionary>(NSDictionary::dictionaryWithEntries({
        {NSFontAttributeName, labelFont()},
        {NSForegroundColorAttributeName, NSColor::darkGrayColor()},
        {LabelAttributeName, ""_ns},
    }));
    return *shared;
}

Ref<NSDictionary> ZAKTextViewInspector::placeholderValueAttributesWithValue(const Ref<NSString>& placeholder,
                                                                            const Ref<Field>& field) const
{
    return valueAttributes(placeholder, field, NSColor::grayColor());
}

Ref<NSDictionary> ZAKTextViewInspector::typingAttributesForPlaceholderValue(const Ref<NSString>& placeholder,
                                                                            const Ref<Field>& field) const
{
    return valueAttributes(placeholder, field, NSColor::blackColor());
}

Ref<NSDictionary> ZAKTextViewInspector::replacementStringAttributes() const
{
    return NSDictionary::dictionaryWithEntries(
        {{NSFontAttributeName, NSFont::systemFontOfSize(11)}, {NSForegroundColorAttributeName, NSColor::blackColor()}});
}

Ref<NSDictionary> ZAKTextViewInspector::tabStopAttributes() const
{
    // Every piece of a rebuild asks: one dictionary per label column.
    if (m_tabStops && m_tabStopsWidth == m_maxLabelWidth) return m_tabStops;
    auto style = NSMutableParagraphStyle::paragraphStyle();
    style->setTabStops(NSArray::arrayWithObjects({NSTextTab::initWithType(NSRightTabStopType, m_maxLabelWidth - 10),
                                                  NSTextTab::initWithType(NSLeftTabStopType, m_maxLabelWidth)}));
    style->setParagraphSpacing(7);
    style->setLineBreakMode(NSLineBreakByWordWrapping);
    style->setHeadIndent(m_maxLabelWidth);
    m_tabStops = NSDictionary::dictionaryWithEntries({{NSParagraphStyleAttributeName, style}});
    m_tabStopsWidth = m_maxLabelWidth;
    return m_tabStops;
}

Ref<NSDictionary> ZAKTextViewInspector::rolloverAttributes()
{
    static auto* shared = new Ref<NSDictionary>(
        NSDictionary::dictionaryWithEntries({{NSForegroundColorAttributeName, NSColor::whiteColor()}}));
    return *shared;
}

void ZAKTextViewInspector::setMinFieldLabelWidth(float width) { minimumLabelWidth() = width; }
CGFloat ZAKTextViewInspector::minFieldLabelWidth() { return minimumLabelWidth(); }

// --- Fields ---

void ZAKTextViewInspector::addField(const Ref<Field>& field)
{
    if (!field) return;
    m_fieldsArray->addObject(field);
    if (dynamic_ref_cast<ZAKTextViewInspectorListField>(field)) field->setDelegate(Ref<Inspector>(this));
    if (m_fieldEditingCounter == 0) recreateFieldTextStorage();
}

void ZAKTextViewInspector::addFieldsArray(const Ref<NSArray>& fields)
{
    if (!fields) return;
    for (const Id& object : fields->snapshot())
        if (auto field = dynamic_ref_cast<Field>(object)) addField(field);
}

void ZAKTextViewInspector::removeAllFields()
{
    // Every control the inspector put up goes: those of sub-fields, label
    // pop-ups and row buttons too.
    for (const auto& view : std::vector<Ref<NSView>>(subviews())) view->removeFromSuperview();
    m_fieldsArray->removeAllObjects();
    m_visibleFieldsArray->removeAllObjects();
    m_fieldToEdit = nullptr;
    m_stretchAttributes.clear();
    if (auto storage = textStorage()) storage->replaceCharactersInRange(NSMakeRange(0, storage->length()), ""_ns);
    noteMinimumHeights();
}

Ref<NSArray> ZAKTextViewInspector::fieldsWithIdentifier(const Ref<NSString>& identifier) const
{
    auto found = NSMutableArray::array();
    if (!identifier) return found;
    for (const Id& object : m_fieldsArray->objects())
        if (auto field = dynamic_ref_cast<Field>(object);
            field && field->identifier() && field->identifier()->isEqualToString(identifier))
            found->addObject(field);
    return found;
}

Ref<Field> ZAKTextViewInspector::firstFieldWithIdentifier(const Ref<NSString>& identifier) const
{
    auto found = fieldsWithIdentifier(identifier);
    return found->count() > 0 ? dynamic_ref_cast<Field>(found->objectAtIndex(0)) : nullptr;
}

void ZAKTextViewInspector::setValueForFieldWithIdentifier(const Id& value, const Ref<NSString>& identifier)
{
    auto field = firstFieldWithIdentifier(identifier);
    if (!field) {
        NSLog("ZAKTextViewInspector: could not set value for field with identifier: %@"_ns, identifier);
        return;
    }
    field->setValue(value);
    if (m_fieldEditingCounter == 0) recreateFieldTextStorage();
}

void ZAKTextViewInspector::setObjectValueForFieldWithIdentifier(const Id& value, const Ref<NSString>& identifier)
{
    auto field = firstFieldWithIdentifier(identifier);
    if (!field) {
        NSLog("ZAKTextViewInspector: could not set object value for field with identifier: %@"_ns, identifier);
        return;
    }
    field->setValue(value);
    if (m_fieldEditingCounter == 0) recreateFieldTextStorage();
}

void ZAKTextViewInspector::endFieldEditing()
{
    if (m_fieldEditingCounter-- > 1) return;
    m_fieldEditingCounter = 0;
    recreateFieldTextStorage();
}

void ZAKTextViewInspector::updateTextFieldStorage()
{
    if (m_fieldEditingCounter == 0) recreateFieldTextStorage();
}

// --- Modes ---

void ZAKTextViewInspector::setDisplaymode(int mode)
{
    if (mode == m_displayMode) return;
    m_displayMode = mode;
    if (mode == ZAKTextViewInspectorShowsFields) return recreateFieldTextStorage();
    removeSubviewsAndEmptyTextStorage();
    if (mode != ZAKTextViewInspectorShowsNoSelection && mode != ZAKTextViewInspectorShowsMultipleSelection) return;
    auto view = mode == ZAKTextViewInspectorShowsNoSelection
                    ? ZAKTextViewInspectorViewController::noSelectionView()
                    : ZAKTextViewInspectorViewController::multipleSelectionView();
    if (!view) return;
    const NSSize size = frame().size, own = view->frame().size;
    view->setFrameOrigin(NSMakePoint(std::trunc(static_cast<float>((size.width - own.width) / 2)),
                                     std::trunc(static_cast<float>((size.height - own.height) / 2))));
    addSubview(view);
}

void ZAKTextViewInspector::setEditableState(bool editable)
{
    m_editableState = editable;
    if (isEditing()) endEditing();
    if (m_fieldEditingCounter == 0 && m_displayMode == ZAKTextViewInspectorShowsFields) recreateFieldTextStorage();
}

void ZAKTextViewInspector::allFieldsShouldShowNoSelection(bool flag)
{
    if (flag == m_showNoSelection) return;
    m_showNoSelection = flag;
    recreateFieldTextStorage();
}

// --- Finding fields ---

Ref<Field> ZAKTextViewInspector::fieldAtIndex(NSUInteger characterIndex) const
{
    auto storage = textStorage();
    if (!storage || characterIndex >= storage->length()) return nullptr;
    return dynamic_ref_cast<Field>(
        storage->attributeAtIndex(ZAKTextInspectorFieldAttributeName, characterIndex, nullptr));
}

NSRange ZAKTextViewInspector::charRangeOfField(const Ref<Field>& field) const
{
    auto storage = textStorage();
    if (!storage || !field) return NSMakeRange(NSNotFound, 0);
    return NSTextStorageAppKitExt::longestRangeForAttribute(storage, ZAKTextInspectorFieldAttributeName, field, 0);
}

NSUInteger ZAKTextViewInspector::indexOfVisibleField(const Ref<Field>& field) const
{
    // Lines are laid out in text order: the field asked for is most often
    // the one after the last.
    const auto& visible = m_visibleFieldsArray->objects();
    for (NSUInteger i = m_visibleFieldHint; i < std::min<NSUInteger>(m_visibleFieldHint + 2, visible.size()); ++i)
        if (visible[i].get() == field.get()) return m_visibleFieldHint = i;
    const NSUInteger found = m_visibleFieldsArray->indexOfObjectIdenticalTo(field);
    if (found != NSNotFound) m_visibleFieldHint = found;
    return found;
}

Ref<Field> ZAKTextViewInspector::previousVisibleFieldForField(const Ref<Field>& field) const
{
    return previousVisibleFieldForField(field, m_fieldsArray);
}

Ref<Field> ZAKTextViewInspector::previousVisibleFieldForField(const Ref<Field>& field, const Ref<NSArray>& fields) const
{
    Ref<Field> remembered;
    if (!fields) return nullptr;
    for (const Id& object : fields->snapshot()) {
        auto candidate = dynamic_ref_cast<Field>(object);
        if (!candidate) continue;
        if (candidate == field) return remembered;
        if (auto compound = dynamic_ref_cast<ZAKTextViewInspectorCompoundField>(candidate)) {
            if (auto found = previousVisibleFieldForField(field, compound->allFields())) return found;
            remembered = nullptr;
        } else if (m_visibleFieldsArray->indexOfObjectIdenticalTo(candidate) != NSNotFound) {
            remembered = candidate;
        }
    }
    return nullptr;
}

Ref<NSArray> ZAKTextViewInspector::viewsInCharacterRange(NSRange range) const
{
    auto views = NSMutableArray::array();
    auto storage = textStorage();
    if (!storage) return views;
    const NSUInteger end = std::min(NSMaxRange(range), storage->length());
    for (NSUInteger i = range.location; i < end;) {
        NSRange run;
        auto attachment =
            dynamic_ref_cast<NSTextAttachment>(storage->attributeAtIndex(NSAttachmentAttributeName, i, &run));
        if (attachment)
            if (auto cell = dynamic_ref_cast<ZAKTextViewInspectorViewTextAttachmentCell>(attachment->attachmentCell());
                cell && cell->view())
                views->addObject(cell->view());
        i = std::max(NSMaxRange(run), i + 1);
    }
    return views;
}

void ZAKTextViewInspector::jumpToField(const Ref<Field>& field)
{
    const NSRange range = charRangeOfField(field);
    if (range.location == NSNotFound) return;
    if (dynamic_ref_cast<ZAKTextViewInspectorTextField>(field)) {
        NSRange run = NSTextStorageAppKitExt::rangeForAttribute(textStorage(), PlaceholderValueAttributeName, range);
        if (run.location != NSNotFound) setSelectedRange(run);
    } else if (auto viewField = dynamic_ref_cast<ZAKTextViewInspectorViewField>(field)) {
        auto view = viewField->view();
        if (auto w = window(); w && view && view->acceptsFirstResponder()) w->makeFirstResponder(view);
    }
    scrollRangeToVisible(range);
}

Ref<NSString> ZAKTextViewInspector::stringRepresentation() const
{
    std::u16string text = string()->utf16();
    for (char16_t& c : text)
        if (c == u'\t') c = u' ';
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u' ' && i > 0 && text[i - 1] == u'\n') continue;
        out.push_back(text[i]);
    }
    return NSString::stringWithUTF16(out);
}

// --- Delegates ---

ZAKTextViewInspectorDelegate* ZAKTextViewInspector::delegateProtocol() const
{
    return dynamic_cast<ZAKTextViewInspectorDelegate*>(m_inspectorDelegate.get().get());
}
