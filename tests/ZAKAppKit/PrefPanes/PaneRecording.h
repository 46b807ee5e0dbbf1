/*
 * Test doubles for the preference window: a pane that records each hook it is called with and a
 * delegate whose answers the tests switch per case. Both write into a HookLog the test owns, as
 * "<name>.<hook>" or "delegate.<method>:<identifier>", so the order of calls across panes and
 * delegate can be compared as one list. A pane or delegate with a null log records nothing. The
 * delegate can refuse panes by identifier, answer a present-but-null category, or rename
 * categories.
 */
#pragma once
// Panes and a delegate for the preference window tests: each pane writes
// every hook it is sent into a shared log as "<name>.<hook>", the delegate
// writes "delegate.<method>:<identifier>".
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSClass.h"
#include "Foundation/NSValue.h"
#include "ZAKAppKit/ZAKPreferencePanes/ZAKPreferencePanel.h"
#include "ZAKAppKit/ZAKPreferenceWindow/ZAKPreferenceWindowController.h"

using HookLog = std::vector<std::string>;

class RecordingPane : public ZAKPreferencePanel {
    NS_OBJECT(RecordingPane, ZAKPreferencePanel)
protected:
    RecordingPane() = default;

public:
    // A pane named `name` (also its identifier and label) with a view of
    // that size, or none when the size is empty.
    static Ref<RecordingPane> make(const std::string& name, HookLog* log, NSSize viewSize,
                                   const char* category = nullptr)
    {
        // The name is used as the identifier, and the label is "Pane <name>". A view is made only
        // when the width is positive, so a zero width gives no view whatever the height.
        auto pane = static_ref_cast<RecordingPane>(NSObject::make<RecordingPane>());
        pane->m_name = name;
        pane->m_log = log;
        pane->setPaneIdentifier(NSString::stringWithUTF8String(name.c_str()));
        if (viewSize.width > 0)
            pane->setPaneMainView(
                NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, viewSize.width, viewSize.height)));
        if (category) pane->m_category = NSString::stringWithUTF8String(category);
        return pane;
    }

    // The size fields are public so tests can change them after make. standardSize returns its
    // value without logging, while minSize and maxSize log each call.
    NSSize standard = NSMakeSize(400, 250);
    NSSize minimum = NSMakeSize(120, 90), maximum = NSMakeSize(1600, 1200);
    Ref<NSString> label() override { return NSString::stringWithUTF8String(("Pane " + m_name).c_str()); }
    Ref<NSString> category() override { return m_category; }
    bool shouldResize() override { return note("shouldResize"), true; }
    void willSelect() override { note("willSelect"); }
    void didSelect() override { note("didSelect"); }
    void willUnselect() override { note("willUnselect"); }
    void didUnselect() override { note("didUnselect"); }
    void panelDidBecomeMain() override { note("panelDidBecomeMain"); }
    // Logs, then returns the view set in make, which is null when none was made.
    Ref<NSView> loadMainView() { return note("loadMainView"), mainView(); }
    NSSize standardSize() { return standard; }
    NSSize minSize() { return note("minSize"), minimum; }
    NSSize maxSize() { return note("maxSize"), maximum; }

    // Registers these four methods under the given names, so they are reached through the class
    // description rather than as overrides.
    static void describeClass(NSClassMembers<RecordingPane>& m)
    {
        m.action("loadMainView", &RecordingPane::loadMainView);
        m.action("standardSize", &RecordingPane::standardSize);
        m.action("minSize", &RecordingPane::minSize);
        m.action("maxSize", &RecordingPane::maxSize);
    }

private:
    void note(const char* hook)
    {
        if (m_log) m_log->push_back(m_name + "." + hook);
    }
    std::string m_name;
    HookLog* m_log = nullptr;
    Ref<NSString> m_category;
};

class RecordingPaneDelegate : public NSObject, public ZAKPreferenceWindowControllerDelegate {
    NS_OBJECT(RecordingPaneDelegate, NSObject)
protected:
    RecordingPaneDelegate() = default;

public:
    HookLog* log = nullptr;
    std::set<std::string> refused;
    bool renamesCategories = false;
    bool answersNilCategory = false;

    // Returns false for identifiers in `refused` and true otherwise; it never returns an empty
    // optional.
    std::optional<bool> shouldLoadPreferencePane(const Ref<NSString>& identifier) override
    {
        return !refused.count(identifier->UTF8String());
    }
    void didLoadPreferencePane(const Ref<NSString>& identifier) override { note("didLoad", identifier); }
    void willSelectPreferencePane(const Ref<NSString>& identifier) override { note("willSelect", identifier); }
    void didUnselectPreferencePane(const Ref<NSString>& identifier) override { note("didUnselect", identifier); }
    // With answersNilCategory set, the answer is present but holds a null string. Otherwise the
    // pane's own category is passed back unchanged.
    std::optional<Ref<NSString>> categoryForPreferencePane(const Ref<NSString>&, const Ref<NSString>& category) override
    {
        if (answersNilCategory) return Ref<NSString>();
        return category;
    }
    // Gives "Group <category>" only when renaming is on and the category is not null; otherwise it
    // returns null.
    Ref<NSString> displayNameForCategory(const Ref<NSString>& category) override
    {
        if (!renamesCategories || !category) return nullptr;
        return NSString::stringWithFormat("Group %@", category);
    }

private:
    void note(const char* what, const Ref<NSString>& identifier)
    {
        if (log) log->push_back(std::string("delegate.") + what + ":" + identifier->UTF8String());
    }
};
