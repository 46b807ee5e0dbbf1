#pragma once
// A graphics context that writes what is drawn as a one-page PDF document
// (Cairo's PDF surface): paths stay vectors, text is set in embedded
// subsets of its fonts, images are embedded. Device space is the page in
// points, y down from its top left, as in the other contexts.
#include "CoreGraphics/CGCairoContext.h"
#include "Foundation/NSData.h"

class CGPDFContext : public CGCairoContext {
    NS_OBJECT(CGPDFContext, CGCairoContext)
protected:
    CGPDFContext() = default;

public:
    ~CGPDFContext() override;

    // nil for a page size that is not positive and finite.
    static Ref<CGPDFContext> createWithPageSize(CGSize pageSize);

    // Ends the document and answers its bytes; nil when Cairo failed, or
    // once closed. Drawing afterwards has no effect.
    Ref<NSData> close();

private:
    cairo_surface_t* m_surface = nullptr;
    std::vector<uint8_t> m_bytes;
    bool m_closed = false;
};
