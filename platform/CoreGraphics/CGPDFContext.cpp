#include "CoreGraphics/CGPDFContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CGPDFContext)

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CGPDFContext::~CGPDFContext()
{
    // The surface writes into m_bytes until it is finished, so it must go
    // before them (the base class's cairo_t holds a reference of its own).
    if (m_surface) {
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
    }
}

Ref<CGPDFContext> CGPDFContext::createWithPageSize(CGSize pageSize)
{
    if (!std::isfinite(pageSize.width) || !std::isfinite(pageSize.height) || pageSize.width <= 0 ||
        pageSize.height <= 0)
        return nullptr;
    auto context = alloc<CGPDFContext>();
    context->m_surface =
        cairo_pdf_surface_create_for_stream(appendBytes, &context->m_bytes, pageSize.width, pageSize.height);
    if (cairo_surface_status(context->m_surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    // No creation date: the same drawing gives the same bytes.
    cairo_pdf_surface_set_metadata(context->m_surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
    context->attachSurface(context->m_surface, pageSize);
    return context;
}

Ref<NSData> CGPDFContext::close()
{
    if (m_closed) return nullptr;
    m_closed = true;
    flush();
    cairo_surface_finish(m_surface);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    return NSData::dataWithBytes(m_bytes.data(), m_bytes.size());
}
