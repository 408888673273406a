#!/usr/bin/python3
"""Reads a workbook's first sheet layout with openpyxl and prints it as JSON:
"heights" (row number -> height), "widths" (column letter -> width) and
"images", one per picture in sheet order: its anchor cell (row and column
counted from 0), format, size in pixels, the colour of its top-left pixel
and, for red (oxygen) and blue (nitrogen) pixels, their count and mean row
(0 at the top)."""
import io
import json
import sys

from openpyxl import load_workbook
from PIL import Image

sheet = load_workbook(sys.argv[1]).worksheets[0]
heights = {str(r): d.height for r, d in sheet.row_dimensions.items() if d.height is not None}
widths = {c: d.width for c, d in sheet.column_dimensions.items() if d.customWidth}
images = []
for image in sheet._images:
    anchor = image.anchor._from
    picture = Image.open(io.BytesIO(image._data())).convert("RGB")
    w, h = picture.size
    pixels = picture.load()
    red, blue = [], []
    for y in range(h):
        for x in range(w):
            r, g, b = pixels[x, y]
            if r > 150 and g < 90 and b < 90:
                red.append(y)
            if b > 150 and r < 90 and g < 120:
                blue.append(y)
    images.append({
        "row": anchor.row, "col": anchor.col, "format": image.format, "width": w, "height": h,
        "corner": list(pixels[0, 0]),
        "red": len(red), "redRow": sum(red) / len(red) if red else -1,
        "blue": len(blue), "blueRow": sum(blue) / len(blue) if blue else -1,
    })
json.dump({"heights": heights, "widths": widths, "images": images}, sys.stdout)
