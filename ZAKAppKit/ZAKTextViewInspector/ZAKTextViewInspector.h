#pragma once
// A property inspector that shows its fields as the text of a text view, and
// is its own text-view delegate. The text starts with an empty line; each
// visible field then is one stretch: a label column (tab, label, tab; the
// label right-aligned at a tab stop), the value, and a newline (or a space
// when the field continues the line). A text field's value is characters
// the user edits in place; a view field's control sits where an attachment
// character is laid out; a compound field lays out its sub-fields in turn.
// Instead of fields it can show one of two shared views, for an empty and for
// a multiple selection (display modes 1 and 2).
//
// Every change of fields, values or state rebuilds the whole text, unless
// the owner brackets changes with beginFieldEditing / endFieldEditing: the
// closing call rebuilds once. A rebuild keeps what it can of the last one:
// each field's attribute dictionaries and attachment, and the controls.
//
// Editing (ZAKTextViewInspectorEditing.cpp): only the characters of a value
// run (those carrying "PlaceholderValueAttributeName") can be selected and
// changed; labels, tabs and line ends stay as they are. Ending an edit
// writes the value back through the field's binding "value" when its text
// was changed. The value being edited is framed by a shadowed "raised
// editor" (ZAKTextViewInspectorRaisedEditor.cpp).
#include <unordered_map>
#include <unordered_set>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSTextView.h"
#include "Foundation/NSTimer.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextBuffer.h"

class ZAKTextViewInspectorTextField;
class ZAKTextViewInspectorViewField;
class ZAKTextViewInspectorCompoundField;
class ZAKTextViewInspectorListField;
class NSButton;
class NSTextAttachment;

// Text attribute names of the inspector's text.
inline const Ref<NSString> ZAKTextInspectorFieldAttributeName = "ZAKTextInspectorFieldAttributeName"_ns;
inline const Ref<NSString> PlaceholderValueAttributeName = "PlaceholderValueAttributeName"_ns;
inline const Ref<NSString> LabelAttributeName = "LabelAttributeName"_ns;

// Display modes.
enum : int {
    ZAKTextViewInspectorShowsFields = 0,
    ZAKTextViewInspectorShowsNoSelection = 1,
    ZAKTextViewInspectorShowsMultipleSelection = 2,
};

// What the inspector's delegate hears (every method optional; held weakly).
class ZAKTextViewInspectorDelegate {
public:
    virtual ~ZAKTextViewInspectorDelegate() = default;
    // delegateShouldChangeEditStateForTextViewInspector: — a click in a
    // read-only inspector; the delegate is expected to make it editable.
    // Answer true: the default's false means "not implemented".
    virtual bool delegateShouldChangeEditStateForTextViewInspector(const Ref<class ZAKTextViewInspector>&)
    {
        return false;
    }
    // textViewInspector:didChangedValueOfField: — an edited value was stored
    // and written back.
    virtual void textViewInspectorDidChangedValueOfField(const Ref<class ZAKTextViewInspector>&,
                                                         const Ref<ZAKTextViewInspectorField>&)
    { }
};

class ZAKTextViewInspector : public NSTextView, public NSTextViewDelegate, public ZAKTextViewInspectorFieldDelegate {
    NS_OBJECT(ZAKTextViewInspector, NSTextView)
protected:
    ZAKTextViewInspector() = default;

public:
    ~ZAKTextViewInspector() override;

    // --- Set-up ---
    Ref<NSView> initWithFrame(const NSRect& frame) override;
    Id initWithCoder(NSCoder* coder) override;
    // Installs the inspector's layout manager and typesetter, switches undo
    // off and makes the inspector its own delegate.
    void awakeFromNib() override;
    void setupUI();
    // Nothing can be dropped.
    Ref<NSArray> acceptableDragTypes() const;
    // The text view's, then the arrow over every control.
    void resetCursorRects() override;
    // The new window takes mouse-moved events (and draws the raised editor
    // anew).
    void viewWillMoveToWindow(const Ref<NSWindow>& window) override;

    // --- Text attributes ---
    // Bold system font 11, dark gray, "LabelAttributeName" (one shared dictionary).
    static Ref<NSDictionary> labelAttributes();
    static Ref<NSFont> labelFont();
    // System font (the field's own size, else 11), gray, and the placeholder
    // under "PlaceholderValueAttributeName" when there is one.
    Ref<NSDictionary> placeholderValueAttributesWithValue(const Ref<NSString>& placeholder,
                                                          const Ref<ZAKTextViewInspectorField>& field) const;
    // The same in black.
    Ref<NSDictionary> typingAttributesForPlaceholderValue(const Ref<NSString>& placeholder,
                                                          const Ref<ZAKTextViewInspectorField>& field) const;
    // System font 11, black.
    Ref<NSDictionary> replacementStringAttributes() const;
    // Right tab at the label column less 10, left tab at the label column,
    // paragraph spacing 7, word wrapping, head indent the label column.
    Ref<NSDictionary> tabStopAttributes() const;
    static Ref<NSDictionary> rolloverAttributes();
    static void setMinFieldLabelWidth(float width);
    static CGFloat minFieldLabelWidth();

    // --- Fields ---
    // A list field gets the inspector as delegate; rebuilds unless bracketed.
    void addField(const Ref<ZAKTextViewInspectorField>& field);
    void addFieldsArray(const Ref<NSArray>& fields);
    // Removes every field, every control the inspector added and the text.
    void removeAllFields();
    Ref<NSArray> fieldsArray() const { return m_fieldsArray; }
    // The fields present in the text, in text order, sub-fields included.
    Ref<NSArray> visibleFieldsArray() const { return m_visibleFieldsArray; }
    Ref<NSArray> fieldsWithIdentifier(const Ref<NSString>& identifier) const;
    Ref<ZAKTextViewInspectorField> firstFieldWithIdentifier(const Ref<NSString>& identifier) const;
    Ref<ZAKTextViewInspectorField> fieldWithIdentifier(const Ref<NSString>& identifier) const
    {
        return firstFieldWithIdentifier(identifier);
    }
    // Sets the first matching field's value and rebuilds; an unknown
    // identifier is logged and changes nothing.
    void setValueForFieldWithIdentifier(const Id& value, const Ref<NSString>& identifier);
    void setObjectValueForFieldWithIdentifier(const Id& value, const Ref<NSString>& identifier);
    void beginFieldEditing() { ++m_fieldEditingCounter; }
    // The outermost end rebuilds.
    void endFieldEditing();
    void updateTextFieldStorage();

    // --- Modes ---
    int displayMode() const { return m_displayMode; }
    // 0 fields, 1 the no-selection view, 2 the multiple-selection view, any
    // other value an empty inspector.
    void setDisplaymode(int mode);
    bool editableState() const { return m_editableState; }
    // Ends an edit (writing it back) and rebuilds.
    void setEditableState(bool editable);
    void allFieldsShouldShowNoSelection(bool flag);

    // --- Building the text (ZAKTextViewInspectorTextBuilding.cpp) ---
    void recreateFieldTextStorage();
    bool appendTextField(const Ref<ZAKTextViewInspectorTextField>& field);
    bool appendCompoundField(const Ref<ZAKTextViewInspectorCompoundField>& field);
    bool appendViewField(const Ref<ZAKTextViewInspectorViewField>& field);
    // YES for a view field that was inserted; text fields are not put in here.
    bool insertField(const Ref<ZAKTextViewInspectorField>& field, NSUInteger characterIndex, NSUInteger rowIndex);
    bool insertViewField(const Ref<ZAKTextViewInspectorViewField>& field, NSUInteger characterIndex,
                         NSUInteger rowIndex);
    // The value characters of a text field, by its value state.
    Ref<NSMutableAttributedString> newTextFieldValueStringForTextField(const Ref<ZAKTextViewInspectorTextField>& field);
    // Replaces the field's value run with fresh text.
    void updateDisplayOfTextField(const Ref<ZAKTextViewInspectorTextField>& field);
    void recalcMaxLabelWidth();
    CGFloat maxLabelWidth() const { return m_maxLabelWidth; }
    // No subviews, and the text one newline.
    void removeSubviewsAndEmptyTextStorage();

    // --- Finding fields ---
    Ref<ZAKTextViewInspectorField> fieldAtIndex(NSUInteger characterIndex) const;
    // The field's stretch, {NSNotFound, 0} when it is not in the text.
    NSRange charRangeOfField(const Ref<ZAKTextViewInspectorField>& field) const;
    // The field's place in the visible list, NSNotFound when it is not there.
    NSUInteger indexOfVisibleField(const Ref<ZAKTextViewInspectorField>& field) const;
    // The visible field before it in the field list (sub-fields searched).
    Ref<ZAKTextViewInspectorField> previousVisibleFieldForField(const Ref<ZAKTextViewInspectorField>& field) const;
    Ref<ZAKTextViewInspectorField> previousVisibleFieldForField(const Ref<ZAKTextViewInspectorField>& field,
                                                                const Ref<NSArray>& fields) const;
    Ref<NSArray> viewsInCharacterRange(NSRange range) const;
    // Selects a text field's value or gives a control the keyboard, and
    // scrolls the field into view.
    void jumpToField(const Ref<ZAKTextViewInspectorField>& field);
    // Tabs become spaces; a space after a line end is dropped.
    Ref<NSString> stringRepresentation() const;

    // --- List rows (ZAKTextViewInspectorListRows.cpp) ---
    // The inspector is the delegate of the list fields it shows: rows added
    // or removed through it change only their own stretch of the text (view
    // rows appear at once; a text row waits for the next rebuild).
    bool shouldDisplayAddButtonForListField(const Ref<ZAKTextViewInspectorListField>& list,
                                            const Ref<ZAKTextViewInspectorField>& row, NSUInteger rowIndex) const;
    // Never for row 0.
    bool shouldDisplayRemoveButtonForListField(const Ref<ZAKTextViewInspectorListField>& list,
                                               const Ref<ZAKTextViewInspectorField>& row, NSUInteger rowIndex) const;
    static Ref<NSButton> addButton();
    static Ref<NSButton> removeButton();
    // The sender's cell names its row: a new row with the row's label goes below it.
    void addListRow(const Id& sender);
    // A row with a value removes its object from the controller (which then
    // takes the row away); an empty row only leaves the list.
    void removeListRow(const Id& sender);
    void listFieldDidInsertRowAtIndex(const Ref<ZAKTextViewInspectorListField>& list,
                                      const Ref<ZAKTextViewInspectorField>& row, NSUInteger index) override;
    void listFieldDidRemoveRowAtIndex(const Ref<ZAKTextViewInspectorListField>& list,
                                      const Ref<ZAKTextViewInspectorField>& row, NSUInteger index) override;

    // --- Editing (ZAKTextViewInspectorEditing.cpp) ---
    // Held weakly.
    Id inspectorDelegate() const { return m_inspectorDelegate.get(); }
    void setInspectorDelegate(const Id& delegate) { m_inspectorDelegate = delegate; }
    NSUInteger currentEditedStartLocation() const { return m_currentEditedStartLocation; }
    bool isEditing() const { return m_currentEditedStartLocation != NSNotFound; }
    NSRange currentEditingCharRange() const;
    NSRange currentEditingGlyphRange() const;
    Ref<ZAKTextViewInspectorField> activeField() const;
    NSRect selectedRect() const { return m_selectedRect; }
    void setSelectedRect(const NSRect& rect) { m_selectedRect = rect; }
    Ref<ZAKTextViewInspectorField> fieldToEdit() const { return m_fieldToEdit.get(); }

    std::optional<NSRange> textViewWillChangeSelectionFromCharacterRangeToCharacterRange(const Ref<NSTextView>& view,
                                                                                         NSRange from,
                                                                                         NSRange to) override;
    NSRange selectionRangeForProposedRange(NSRange proposed, NSSelectionGranularity granularity) override;
    // Only while editable.
    void setSelectedRange(NSRange range) override;
    bool shouldChangeTextInRange(NSRange range, const Ref<NSString>& replacement) override;
    Ref<NSDictionary> typingAttributes() const override;
    bool smartInsertDeleteEnabled() const { return false; }
    bool shouldDrawInsertionPoint() const override { return isEditing(); }
    void insertNewline(const Id& sender) override;
    void insertTab(const Id& sender) override;
    void insertBacktab(const Id& sender) override;
    bool resignFirstResponder() override;
    void mouseDown(const Ref<NSEvent>& event) override;
    void drawRect(const NSRect& dirtyRect) override;
    // Before a display: marks what changed of the raised editor since the
    // window last showed it (its frame and shadow reach past the lines an
    // edit marks).
    bool needsDisplay() const override;
    Ref<NSArray> completionsForPartialWordRange(NSRange range, NSInteger* index) override;

    // The proposed selection confined to one value run; with update, the run
    // becomes (or stops being) the edited one.
    NSRange validateProposedRange(NSRange proposed, bool updateEditingInfo);
    // Ends editing, writing a changed value back.
    void endEditing();
    bool editableFieldAtIndex(NSUInteger index, Ref<ZAKTextViewInspectorField>* field) const;
    Ref<ZAKTextViewInspectorField> nextEditableField(NSUInteger index, bool forward, NSRange* fieldRange) const;
    void startCompletionTimer();
    void stopCompletionTimer();
    void doCompletion(const Id& sender);

    // --- Raised editor (ZAKTextViewInspectorRaisedEditor.cpp) ---
    void calcSelectedRect();
    void drawRaisedEditorIfNecessaryInRect(const NSRect& rect);
    // The editor casts its shadow only in the key window.
    void windowKeyStateChanged(const Id& notification);
    Ref<NSImage> shadowImageAroundPath(const Ref<NSBezierPath>& path);
    Ref<NSBezierPath> rolloverForCharacterRange(NSRange range);
    void drawRolloverIfNecessaryInRect(const NSRect& rect);

    static void describeClass(NSClassMembers<ZAKTextViewInspector>& m);

private:
    void commonInitialize();
    ZAKTextViewInspectorDelegate* delegateProtocol() const;
    // Appends a field by kind; NO for a kind the inspector cannot show.
    bool appendField(const Ref<ZAKTextViewInspectorField>& field);
    // The end of the paragraph holding the field's stretch (after its line end).
    NSUInteger paragraphEndOfField(const Ref<ZAKTextViewInspectorField>& field) const;
    // --- Building (ZAKTextViewInspectorTextBuilding.cpp) ---
    class Stretch;
    // The dictionaries of one field's stretch, kept from one rebuild to the
    // next so that a rebuild makes none for a field it showed before. Each
    // holds the tab stops and the field; the value's and the attachment's
    // hold what they were made from.
    struct StretchAttributes {
        Ref<ZAKTextViewInspectorField> field;
        Ref<NSDictionary> paragraph;
        Ref<NSDictionary> plain, label, replacement;
        Ref<NSDictionary> value;
        Ref<NSString> valuePlaceholder;
        CGFloat valueFontSize = 0;
        bool valueGray = false;
        Ref<NSDictionary> attachment;
        Ref<NSView> attachmentView;
        NSSize attachmentSize = NSZeroSize;
        bool attachmentAtLineStart = false;
        unsigned long rebuild = 0;  // the last rebuild that wrote the field
    };
    StretchAttributes& stretchAttributesOfField(const Ref<ZAKTextViewInspectorField>& field);
    // What a text field shows for its value by its value state, and whether
    // in gray.
    struct ShownValue {
        Ref<NSString> text;
        bool gray = false;
    };
    ShownValue shownValueOfTextField(const Ref<ZAKTextViewInspectorTextField>& field) const;
    // The value's dictionary: font, colour and placeholder, tab stops, field.
    const Ref<NSDictionary>& valueAttributesOfTextField(const Ref<ZAKTextViewInspectorTextField>& field, bool gray);
    // Write a field's stretch at the end of the text; NO when the field
    // cannot be shown.
    void writeTextField(const Ref<ZAKTextViewInspectorTextField>& field, ZAKTextViewInspectorTextBuffer& text);
    bool writeViewField(const Ref<ZAKTextViewInspectorViewField>& field, NSUInteger rowIndex,
                        ZAKTextViewInspectorTextBuffer& text);
    // Puts a written stretch into the text storage at the index (or into the
    // text a rebuild is writing).
    void insertStretch(const Ref<ZAKTextViewInspectorTextBuffer>& text, NSUInteger characterIndex);
    // An attachment whose cell stands for a view (a label pop-up, a list-row
    // button); the view is shown as below.
    Ref<NSTextAttachment> attachmentForView(const Ref<NSView>& view, NSSize overrideSize);
    // A view of the text becomes (or stays) a hidden subview, shown once its
    // attachment is laid out.
    void showViewOfAttachment(const Ref<NSView>& view);
    // Whether any visible field asks for room below itself; the typesetter
    // then lays paragraphs out in order.
    void noteMinimumHeights();
    // The run being edited shows what the inspector would show for the
    // field's value.
    bool editedTextIsUnchanged(const Ref<ZAKTextViewInspectorTextField>& field, NSRange run);
    // Inserted text as one value run can hold it: line ends become U+2028,
    // tabs spaces.
    static Ref<NSString> valueText(const Ref<NSString>& text);
    void replaceEditedText(NSRange range, const Ref<NSString>& text, const Ref<NSDictionary>& attributes);
    void setSelectionOfText(NSRange range) { NSTextView::setSelectedRange(range); }
    // First responder of the key window: the raised editor casts its shadow.
    bool hasKeyboardFocus() const;
    // The raised editor as drawn: its frame, and where its shadow image goes.
    // The image's columns before `left` come from its left end, the rest
    // from its right end (a shadow is the same all along between corners).
    struct RaisedEditorLook {
        bool shown = false;
        NSRect frame = NSZeroRect;
        NSPoint origin = NSZeroPoint;  // the image's top left
        CGFloat width = 0, height = 0, left = 0;
        unsigned long image = 0;  // which shadow image
        NSRect ink = NSZeroRect;  // what it covers of the view
        friend bool operator==(const RaisedEditorLook&, const RaisedEditorLook&) = default;
    };
    // The look of the editor around m_selectedRect; makes the shadow image
    // it needs.
    RaisedEditorLook raisedEditorLook();
    void markRaisedEditorChange();
    // The window no longer shows the editor (the inspector leaves it).
    void forgetShownRaisedEditor();
    // While the window shows the editor, its key changes are watched.
    void watchKeyStateOfWindow(bool watch);

    NSUInteger m_currentEditedStartLocation = NSNotFound;
    Ref<NSBezierPath> m_rollover;
    // The raised editor's last shadow image, what it was made for and the
    // part of it that is not transparent (points from its top left).
    Ref<NSImage> m_shadowImage;
    NSSize m_shadowSize = NSZeroSize;
    bool m_shadowFocused = false;
    unsigned long m_shadowImageCount = 0;
    NSRect m_shadowInk = NSZeroRect;
    // The editor as the window shows it.
    RaisedEditorLook m_shownRaisedEditor;
    bool m_watchesKeyState = false;
    Ref<NSMutableArray> m_fieldsArray = NSMutableArray::array();
    Ref<NSMutableArray> m_visibleFieldsArray = NSMutableArray::array();
    NSInteger m_fieldEditingCounter = 0;
    CGFloat m_maxLabelWidth = 0;
    // The tab-stop attributes made for the label column's width.
    mutable Ref<NSDictionary> m_tabStops;
    mutable CGFloat m_tabStopsWidth = -1;
    std::unordered_map<const ZAKTextViewInspectorField*, StretchAttributes> m_stretchAttributes;
    unsigned long m_rebuildCount = 0;
    // While a rebuild writes the text: the text and the views it shows.
    Ref<ZAKTextViewInspectorTextBuffer> m_rebuildText;
    bool m_rebuildAgain = false;
    std::unordered_set<const NSView*> m_rebuildViews;
    // Where the last visible field was found: lines are laid out in order.
    mutable NSUInteger m_visibleFieldHint = 0;
    bool m_editableState = false;
    bool m_showNoSelection = true;
    NSRect m_selectedRect = NSZeroRect;
    Weak<NSObject> m_inspectorDelegate;
    Ref<NSTimer> m_completionTimer;
    NSUInteger m_nextInsertionIndex = NSNotFound;
    int m_displayMode = ZAKTextViewInspectorShowsFields;
    Weak<ZAKTextViewInspectorField> m_fieldToEdit;
};
