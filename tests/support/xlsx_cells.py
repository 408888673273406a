#!/usr/bin/python3
"""Reads a workbook with openpyxl and prints its first sheet as JSON: one list
per row, each cell as [value, data type] (value null for an empty cell)."""
import json
import sys

from openpyxl import load_workbook

sheet = load_workbook(sys.argv[1]).worksheets[0]
rows = []
for row in sheet.iter_rows():
    rows.append([[cell.value, cell.data_type] for cell in row])
json.dump(rows, sys.stdout)
