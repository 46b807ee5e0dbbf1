#pragma once
// A controller of a tree of model objects: its content is the array of root
// objects (a single object counts as one root), each object's children come
// from childrenKeyPath and its leaf flag from leafKeyPath (without one, an
// object without children is a leaf). The arranged objects are a root node
// without represented object whose children stand for the roots; they are
// built when the content is set and again on rearrangeObjects (the tree does
// not follow its model by itself). The selection is a sorted list of index
// paths, each leading to a node; observers of "selectionIndexPaths" (and of
// "selectionIndexPath", "selectedNodes" and "selectedObjects", which follow
// it) hear every change.
#include "AppKit/NSObjectController.h"
#include "AppKit/NSTreeNode.h"
#include "Foundation/NSIndexPath.h"

class NSTreeController : public NSObjectController {
    NS_OBJECT(NSTreeController, NSObjectController)
protected:
    NSTreeController() = default;

public:
    Id initWithContent(const Id& content) override;
    static void initialize();

    void setContent(const Id& content) override;
    Ref<NSString> childrenKeyPath() const { return m_childrenKeyPath; }
    void setChildrenKeyPath(const Ref<NSString>& keyPath);
    Ref<NSString> leafKeyPath() const { return m_leafKeyPath; }
    void setLeafKeyPath(const Ref<NSString>& keyPath);

    Ref<NSTreeNode> arrangedObjects() const { return m_arrangedObjects; }
    // Builds the nodes afresh from the model; selected paths that no longer
    // lead to a node are dropped.
    void rearrangeObjects();

    Ref<NSArray> selectionIndexPaths() const { return m_selectionIndexPaths; }
    // Keeps the paths that lead to a node, sorted and each once; answers
    // whether the selection changed.
    bool setSelectionIndexPaths(const Ref<NSArray>& paths);
    // The first selected path, nil when none.
    Ref<NSIndexPath> selectionIndexPath() const;
    // nil selects nothing.
    bool setSelectionIndexPath(const Ref<NSIndexPath>& path);
    bool removeSelectionIndexPaths(const Ref<NSArray>& paths);
    Ref<NSArray> selectedNodes() const;
    Ref<NSArray> selectedObjects() const override;

    static void describeClass(NSClassMembers<NSTreeController>& m);

private:
    void rebuild();
    void changeSelection(const Ref<NSArray>& paths) { setSelectionIndexPaths(paths); }
    void changeSelectionPath(const Ref<NSIndexPath>& path) { setSelectionIndexPath(path); }

    Ref<NSString> m_childrenKeyPath;
    Ref<NSString> m_leafKeyPath;
    Ref<NSTreeNode> m_arrangedObjects = NSTreeNode::treeNodeWithRepresentedObject(nullptr);
    Ref<NSArray> m_selectionIndexPaths = NSArray::array();
};
