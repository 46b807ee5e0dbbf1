#include "AppKit/NSPDFImageRep.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSPDFImageRep)

Ref<NSPDFImageRep> NSPDFImageRep::imageRepWithData(const Ref<NSData>& data)
{
    auto document = CGPDFDocument::createWithData(data);
    if (!document) return nullptr;
    const CGSize page = document->pageSize(0);
    if (page.width <= 0 || page.height <= 0) return nullptr;
    auto rep = alloc<NSPDFImageRep>();
    rep->m_document = document;
    rep->m_size = NSMakeSize(page.width, page.height);
    rep->m_pixelsWide = NSInteger(page.width);
    rep->m_pixelsHigh = NSInteger(page.height);
    return rep;
}

Ref<::CGImage> NSPDFImageRep::imageForDrawing(NSInteger pixelsWide, NSInteger pixelsHigh) const
{
    if (pixelsWide <= 0 || pixelsHigh <= 0) return nullptr;
    if (m_rendered && NSInteger(m_rendered->width()) == pixelsWide && NSInteger(m_rendered->height()) == pixelsHigh)
        return m_rendered;
    m_rendered = m_document->renderPage(0, size_t(pixelsWide), size_t(pixelsHigh));
    return m_rendered;
}

Id NSPDFImageRep::copy() const
{
    auto rep = alloc<NSPDFImageRep>();
    rep->m_document = m_document;
    rep->copyDescriptionFrom(*this);
    return rep;
}
