#pragma once
// A PDF document read from bytes (poppler), whose pages are rendered into
// bitmaps of any pixel size.
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSData.h"

typedef struct _PopplerDocument PopplerDocument;

class CGPDFDocument : public NSObject {
    NS_OBJECT(CGPDFDocument, NSObject)
protected:
    CGPDFDocument() = default;

public:
    ~CGPDFDocument() override;

    // nil for data that is not a readable PDF document with a page.
    static Ref<CGPDFDocument> createWithData(const Ref<NSData>& data);

    const Ref<NSData>& data() const { return m_data; }
    size_t numberOfPages() const;
    // The page's size in points (its crop box); zero outside the pages.
    CGSize pageSize(size_t page) const;
    // The whole page scaled into a transparent bitmap of that many pixels;
    // nil outside the pages or for a size the bitmap cannot have.
    Ref<CGImage> renderPage(size_t page, size_t pixelsWide, size_t pixelsHigh) const;

private:
    Ref<NSData> m_data;
    PopplerDocument* m_document = nullptr;
};
