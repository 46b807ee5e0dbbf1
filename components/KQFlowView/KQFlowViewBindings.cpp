// Items from a bound array controller: the bound array replaces the data
// source, each change of it reloads the view, the items are observed at the
// view's key paths, and the selection goes back to the controller.
#include "AppKit/NSArrayController.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNumber.h"
#include "KQFlowView/KQFlowView.h"
#include "KQFlowView/KQFlowViewLayerKeys.h"

namespace {

int g_itemContext;  // the context of the observations of bound items

bool sameKeyPath(const Ref<NSString>& a, const Ref<NSString>& b) { return a ? b && a->isEqualToString(b) : !b; }

}

bool KQFlowView::bindingsEnabled() const { return infoForBinding(NSContentArrayBinding) != nullptr; }

void KQFlowView::unbind(const Ref<NSString>& binding)
{
    const bool content = binding && binding->isEqualToString(NSContentArrayBinding) && bindingsEnabled();
    if (content) observeItems(nullptr);
    NSControl::unbind(binding);
    if (!content) return;
    // Back to the data source's items.
    m_contentArray = nullptr;
    reloadContent();
}

void KQFlowView::setContentArray(const Id& value)
{
    auto array = dynamic_ref_cast<NSArray>(value);
    // A copy: the controller's arranged objects change in place.
    m_contentArray = array ? static_ref_cast<NSArray>(array->copy()) : nullptr;
    observeItems(bindingsEnabled() ? m_contentArray : nullptr);
    reloadContent();
}

void KQFlowView::observeItems(const Ref<NSArray>& items)
{
    const Ref<NSString> paths[] = {m_representationKeyPath, m_representationTypeKeyPath, m_uidKeyPath, m_titleKeyPath};
    if (m_observedItems)
        for (const Id& item : m_observedItems->snapshot())
            for (const auto& path : paths)
                if (path) item->removeObserver(Id(this), path, &g_itemContext);
    m_observedItems = items ? static_ref_cast<NSArray>(items->copy()) : nullptr;
    if (m_observedItems)
        for (const Id& item : m_observedItems->snapshot())
            for (const auto& path : paths)
                if (path) item->addObserver(Id(this), path, 0, &g_itemContext);
}

void KQFlowView::replaceItemKeyPath(Ref<NSString>& slot, const Ref<NSString>& keyPath, bool dropsImages)
{
    if (sameKeyPath(slot, keyPath)) return;
    // The items are observed at the key paths: stop at the old one, start at
    // the new one.
    auto items = m_observedItems;
    observeItems(nullptr);
    slot = keyPath ? static_ref_cast<NSString>(keyPath->copy()) : nullptr;
    observeItems(items);
    if (dropsImages && m_imageCache) m_imageCache->removeAllObjects();
    if (m_numberOfItems > 0) reloadContent();
}

void KQFlowView::setImageRepresentationKeyPath(const Ref<NSString>& keyPath)
{
    replaceItemKeyPath(m_representationKeyPath, keyPath, true);
}

void KQFlowView::setImageRepresentationTypeKeyPath(const Ref<NSString>& keyPath)
{
    replaceItemKeyPath(m_representationTypeKeyPath, keyPath, true);
}

void KQFlowView::setImageUIDKeyPath(const Ref<NSString>& keyPath) { replaceItemKeyPath(m_uidKeyPath, keyPath, true); }

void KQFlowView::setImageTitleKeyPath(const Ref<NSString>& keyPath)
{
    replaceItemKeyPath(m_titleKeyPath, keyPath, false);
}

void KQFlowView::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                             const Ref<NSDictionary>& change, void* context)
{
    if (context != &g_itemContext)
        return NSControl::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
    if (!m_contentArray) return;
    const NSUInteger index = m_contentArray->indexOfObjectIdenticalTo(object);
    if (index == NSNotFound || index >= m_numberOfItems) return;
    // A new title changes no picture.
    refreshItemAtIndex(index, !sameKeyPath(keyPath, m_titleKeyPath));
}

void KQFlowView::refreshItemAtIndex(NSUInteger index, bool dropsImage)
{
    auto item = itemLayerAtIndex(index);
    auto content = imageLayerAtIndex(index);
    if (!item || !content) return;
    if (dropsImage) {
        // A representation changed in place keeps its key: the cached
        // pictures of the old identifier and of the new one may be old.
        if (auto shown = dynamic_ref_cast<NSString>(content->valueForKey(KQFlowViewLayerKeys::imageItemUID)))
            m_imageCache->removeObjectForKey(shown);
        auto uid = uidOfItem(itemAtIndex(index));
        if (uid) m_imageCache->removeObjectForKey(uid);
        content->setValueForKey(uid, KQFlowViewLayerKeys::imageItemUID);
        item->setValueForKey(uid, KQFlowViewLayerKeys::imageItemUID);
        content->setValueForKey(nullptr, KQFlowViewLayerKeys::shownPicture);
        content->setValueForKey(nullptr, KQFlowViewLayerKeys::pendingPicture);
        updateImageLayerAtIndex(index);
    }
    if (index == m_selectedIndex) setTitle(titleOfItem(index));
}
