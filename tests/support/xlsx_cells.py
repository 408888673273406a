#!/usr/bin/python3
"""Reads a workbook with openpyxl and prints its first sheet as JSON: one list
per row, each cell as [value, data type] (value null for an empty cell).
With --shown, texts are given as a spreadsheet program shows them: every
"_xHHHH_" code of the stored text reads as its character, once, left to
right (openpyxl itself only drops the "x005F_" of an escaped underscore)."""
import json
import sys

import openpyxl.reader.excel
from openpyxl import load_workbook
from openpyxl.cell.text import Text
from openpyxl.utils.escape import unescape
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse


def shown_string_table(xml_source):
    strings = []
    for _, node in iterparse(xml_source):
        if node.tag == '{%s}si' % SHEET_MAIN_NS:
            strings.append(unescape(Text.from_tree(node).content))
            node.clear()
    return strings


if "--shown" in sys.argv[2:]:
    openpyxl.reader.excel.read_string_table = shown_string_table
sheet = load_workbook(sys.argv[1]).worksheets[0]
rows = []
for row in sheet.iter_rows():
    rows.append([[cell.value, cell.data_type] for cell in row])
json.dump(rows, sys.stdout)
