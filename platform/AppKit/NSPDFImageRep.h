#pragma once
// A representation holding a PDF document: its first page, drawn by
// rendering the page at the pixel size it covers, so it stays sharp at any
// size. Its size is the page's in points.
#include "AppKit/NSImageRep.h"
#include "CoreGraphics/CGPDFDocument.h"
#include "Foundation/NSData.h"

class NSPDFImageRep : public NSImageRep {
    NS_OBJECT(NSPDFImageRep, NSImageRep)
protected:
    NSPDFImageRep() = default;

public:
    // nil for data that is not a PDF document with a page.
    static Ref<NSPDFImageRep> imageRepWithData(const Ref<NSData>& data);

    Ref<NSData> PDFRepresentation() const { return m_document->data(); }
    NSInteger pageCount() const { return NSInteger(m_document->numberOfPages()); }
    // The page's rectangle at the origin, in points.
    NSRect bounds() const { return {NSZeroPoint, m_size}; }

    Ref<::CGImage> imageForDrawing(NSInteger pixelsWide, NSInteger pixelsHigh) const override;
    // Shares the document.
    Id copy() const override;

private:
    Ref<CGPDFDocument> m_document;
    // The last rendering, reused while the size drawn at stays the same.
    mutable Ref<::CGImage> m_rendered;
};
