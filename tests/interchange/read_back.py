#!/usr/bin/python3
"""Prints what openpyxl, a reader independent of ours, finds in a workbook, as JSON:
    read_back.py FILE.xlsx
{"sheets": [{"name": …, "cells": {"A1": [value, type]}, "validations": [[range, formula]],
"formats": {"A2": number format}}]}"""

import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells[cell.coordinate] = [cell.value, cell.data_type]
    validations = [[str(v.sqref), v.formula1, v.type]
                   for v in sheet.data_validations.dataValidation]
    sheets.append({"name": sheet.title, "cells": cells, "validations": validations})
print(json.dumps({"sheets": sheets}, ensure_ascii=False, default=str))
