#!/usr/bin/env python3
"""scripts/check-layering on a scratch tree: the drawing libraries and the
header that hands out an image's surface are refused above the drawing
layers and in the gallery's pages, and allowed in the drawing layers and in
other tests.

Usage: CheckLayeringDrawingTests.py <path of check-layering>
"""
import os
import subprocess
import sys
import tempfile

# (file, its include, whether the checker refuses it)
CASES = [
    ("components/Foo/Foo.cpp", "<cairo.h>", True),
    ("components/Foo/FooDraw.cpp", "<cairo/cairo-pdf.h>", True),
    ("ZAKAppKit/Bar/Bar.cpp", "<pixman.h>", True),
    ("ZAKAppKit/Bar/BarToo.cpp", "<pixman-1/pixman.h>", True),
    ("application/App.cpp", "<xcb/xcb.h>", True),
    ("platform/AppKit/View.cpp", "<cairo-pdf.h>", True),
    ("platform/Foundation/Thing.cpp", "<xcb/xproto.h>", True),
    ("AppKitExtensions/Ext.cpp", '"CoreGraphics/CGImageSurface.h"', True),
    ("FoundationExtensions/Ext.cpp", "<cairo.h>", True),
    ("tests/tools/gallery/pages/Page.cpp", "<cairo.h>", True),
    ("tests/tools/gallery/pages/PageToo.cpp", '"CoreGraphics/CGImageSurface.h"', True),
    ("platform/CoreGraphics/Draw.cpp", "<cairo.h>", False),
    ("platform/QuartzCore/Render.cpp", "<pixman.h>", False),
    ("platform/QuartzCore/Render2.cpp", '"CoreGraphics/CGImageSurface.h"', False),
    ("platform/backend/x11/Window.cpp", "<xcb/xcb.h>", False),
    ("tests/e2e/Scenario.cpp", "<cairo.h>", False),
    ("bench/Baseline.cpp", "<pixman.h>", False),
    ("components/Foo/Plain.cpp", '"CoreGraphics/CGCairoContext.h"', False),
]


def main():
    checker = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for header in ("platform/CoreGraphics/CGImageSurface.h", "platform/CoreGraphics/CGCairoContext.h"):
            os.makedirs(os.path.join(root, os.path.dirname(header)), exist_ok=True)
            open(os.path.join(root, header), "w").close()
        for path, include, _ in CASES:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(f"#include {include}\n")
        run = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
        refused = {line.split(":")[0] for line in run.stdout.splitlines() if ":" in line}
        for path, include, expected in CASES:
            if (path in refused) != expected:
                failures.append(f"{path} including {include}: {'passed' if expected else 'refused'}")
        if run.returncode != (1 if any(e for _, _, e in CASES) else 0):
            failures.append(f"exit status {run.returncode}")
    for failure in failures:
        print(failure)
    if failures:
        print("checker output:\n" + run.stdout)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
