#!/usr/bin/python3
"""Writes workbooks with openpyxl for the tests: xlsx_make.py PATH SPEC [PATH
SPEC ...], each SPEC a JSON object:
  rows      list of rows of cells: text, number, true/false, null (no cell),
            {"date": "2024-01-02"} or {"datetime": "2024-01-02T03:04:05"}
            (numbers in a date format), {"formula": "=B2*2"},
            {"repeat": "a", "times": 400000} (a text too long to pass here)
  shared    true: the texts go into a shared-string table, as spreadsheet
            programs write them (openpyxl itself writes inline strings)
  down      [{"column": "B", "rows": 20000, "text": TEXT}, ...] (with shared):
            rows 2 .. rows + 1 of the column all name one shared string,
            written once; TEXT a text or {"random": 524288} (that many
            letters and digits, the same each run, which pack about as
            little as real text does)
  date1904  true: the workbook counts days from 1904
  replace   [[entry, old, new], ...] texts replaced in the archive's entries
            afterwards (a formula's cached value, a damaged reference, ...)
  drop      [entry, ...] entries left out of the archive
  cut       the archive cut to this many bytes
"""
import datetime
import io
import json
import random
import re
import sys
import zipfile

from openpyxl import Workbook

def down_rows(columns, strings):
    """The rows below the header of the "down" columns, their texts added to strings."""
    if not columns:
        return ""
    cells = {}
    for spec in columns:
        text = spec["text"]
        if isinstance(text, dict):
            pick = random.Random(1)
            letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
            text = "".join(pick.choice(letters) for _ in range(text["random"]))
        strings.append(text)
        for r in range(2, spec["rows"] + 2):
            cells.setdefault(r, []).append((spec["column"], len(strings) - 1))
    out = []
    for r in sorted(cells):
        row = "".join('<c r="%s%d" t="s"><v>%d</v></c>' % (c, r, k) for c, k in sorted(cells[r]))
        out.append('<row r="%d">%s</row>' % (r, row))
    return "".join(out)


def make(path, spec):

    book = Workbook()
    sheet = book.active
    if spec.get("date1904"):
        book.epoch = datetime.datetime(1904, 1, 1)
    for r, row in enumerate(spec.get("rows", []), start=1):
        for c, value in enumerate(row, start=1):
            if value is None:
                continue
            cell = sheet.cell(row=r, column=c)
            if isinstance(value, dict):
                if "date" in value:
                    cell.value = datetime.date.fromisoformat(value["date"])
                elif "datetime" in value:
                    cell.value = datetime.datetime.fromisoformat(value["datetime"])
                elif "formula" in value:
                    cell.value = value["formula"]
                elif "repeat" in value:
                    cell.value = value["repeat"] * value["times"]
            else:
                cell.value = value
    buffer = io.BytesIO()
    book.save(buffer)

    entries = {}
    with zipfile.ZipFile(io.BytesIO(buffer.getvalue())) as z:
        for name in z.namelist():
            entries[name] = z.read(name).decode("utf-8")

    if spec.get("shared"):
        strings = []
        index = {}

        def shared(match):
            text = match.group(2)
            if text not in index:
                index[text] = len(strings)
                strings.append(text)
            return '<c r="%s" t="s"><v>%d</v></c>' % (match.group(1), index[text])

        sheet_xml = entries["xl/worksheets/sheet1.xml"]
        sheet_xml = re.sub(r'<c r="([A-Z]+[0-9]+)" t="inlineStr"><is><t(?: [^>]*)?>(.*?)</t></is></c>', shared, sheet_xml)
        sheet_xml = sheet_xml.replace("</sheetData>", down_rows(spec.get("down", []), strings) + "</sheetData>")
        entries["xl/worksheets/sheet1.xml"] = sheet_xml
        items = "".join('<si><t xml:space="preserve">%s</t></si>' % s for s in strings)
        entries["xl/sharedStrings.xml"] = (
            '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>'
            % (len(strings), len(strings), items))
        entries["xl/_rels/workbook.xml.rels"] = entries["xl/_rels/workbook.xml.rels"].replace(
            "</Relationships>",
            '<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
            'Target="sharedStrings.xml" Id="rIdStrings"/></Relationships>')
        entries["[Content_Types].xml"] = entries["[Content_Types].xml"].replace(
            "</Types>",
            '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
            'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')

    for entry, old, new in spec.get("replace", []):
        if old not in entries[entry]:
            sys.exit("no %r in %s" % (old, entry))
        entries[entry] = entries[entry].replace(old, new)
    for entry in spec.get("drop", []):
        del entries[entry]

    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in entries.items():
            z.writestr(name, text.encode("utf-8"))
    data = out.getvalue()
    if "cut" in spec:
        data = data[:spec["cut"]]
    with open(path, "wb") as f:
        f.write(data)


args = sys.argv[1:]
for k in range(0, len(args) - 1, 2):
    make(args[k], json.loads(args[k + 1]))
