#include "CoreGraphics/CGPDFDocument.h"

#include <cairo.h>
#include <poppler.h>

#include "CoreGraphics/CGCaches.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CGPDFDocument)

CGPDFDocument::~CGPDFDocument()
{
    if (m_document) g_object_unref(m_document);
}

Ref<CGPDFDocument> CGPDFDocument::createWithData(const Ref<NSData>& given)
{
    if (!given || given->length() == 0) return nullptr;
    // The document reads the bytes in place: an immutable copy keeps them still.
    auto data = static_ref_cast<NSData>(given->copy());
    // Pages are rendered through Cairo, whose caches the layer releases at exit.
    GraphicsRegisterCacheRelease();
    GBytes* bytes = g_bytes_new_static(data->bytes(), data->length());
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes);
    if (error) g_error_free(error);
    if (!document) return nullptr;
    auto result = alloc<CGPDFDocument>();
    result->m_data = data;
    result->m_document = document;
    if (result->numberOfPages() == 0) return nullptr;
    return result;
}

size_t CGPDFDocument::numberOfPages() const
{
    const int pages = poppler_document_get_n_pages(m_document);
    return pages > 0 ? size_t(pages) : 0;
}

CGSize CGPDFDocument::pageSize(size_t page) const
{
    if (page >= numberOfPages()) return {0, 0};
    PopplerPage* p = poppler_document_get_page(m_document, int(page));
    if (!p) return {0, 0};
    double width = 0, height = 0;
    poppler_page_get_size(p, &width, &height);
    g_object_unref(p);
    return {width, height};
}

Ref<CGImage> CGPDFDocument::renderPage(size_t page, size_t pixelsWide, size_t pixelsHigh) const
{
    const CGSize size = pageSize(page);
    if (size.width <= 0 || size.height <= 0) return nullptr;
    auto image = CGImage::create(pixelsWide, pixelsHigh);
    if (!image) return nullptr;
    PopplerPage* p = poppler_document_get_page(m_document, int(page));
    if (!p) return nullptr;
    cairo_t* cr = cairo_create(image->surface());
    cairo_scale(cr, double(pixelsWide) / size.width, double(pixelsHigh) / size.height);
    poppler_page_render(p, cr);
    cairo_destroy(cr);
    g_object_unref(p);
    image->markDirty();
    return image;
}
