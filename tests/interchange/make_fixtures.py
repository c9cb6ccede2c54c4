#!/usr/bin/python3
"""Writes the spreadsheets the reader tests read, into the folder given:
    make_fixtures.py FOLDER
The ordinary workbooks come from openpyxl and xlwt, writers independent of ours; the
ones no writer makes on purpose (phonetic runs, formulas with and without a kept result,
broken indexes, sizes that lie, a zip bomb) are put together here from their XML with the
standard zipfile module."""

import datetime
import os
import struct
import sys
import zipfile
import zlib

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
import xlwt

out = sys.argv[1]


def path(name):
    return os.path.join(out, name)


def people_workbook(name, epoch=None):
    book = openpyxl.Workbook()
    if epoch is not None:
        book.epoch = epoch
    sheet = book.active
    sheet.title = "人员档案"
    sheet.append(["档案号", "姓名", "出生日期", "公民身份号码", "人数", "在职", "备注"])
    sheet.append(["A001", "曾小丹", datetime.date(1990, 1, 1), "110105199001011234", 42, True, "#N/A"])
    sheet["C2"].number_format = "yyyy-mm-dd"
    sheet.append(["A002", "王 五", datetime.datetime(2001, 2, 28, 13, 30), 110105199001011234, 3.5, False, None])
    sheet["C3"].number_format = "yyyy-mm-dd hh:mm:ss"
    sheet["AB12"] = "远处"
    education = book.create_sheet("学历学位")
    education.append(["档案号", "学历", "学位"])
    education.merge_cells("A1:B1")
    education.append(["A001", "大学本科", "学士"])
    book.create_sheet("空表")
    book.save(path(name))


def handmade(name, sheet_xml, shared=None, styles=None, workbook_pr=""):
    """A workbook put together from its parts; `sheet_xml` is the sheet's <sheetData> and
    what follows it."""
    content_types = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/></Types>')
    root_rels = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>')
    workbook = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        + workbook_pr +
        '<sheets><sheet name="数据" sheetId="1" r:id="rId1"/></sheets></workbook>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
            '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/>'
            '</Relationships>')
    sheet = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             + sheet_xml + '</worksheet>')
    with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", content_types)
        z.writestr("_rels/.rels", root_rels)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        z.writestr("xl/sharedStrings.xml",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                   + (shared or "") + '</sst>')
        z.writestr("xl/styles.xml",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                   + (styles or "") + '</styleSheet>')


SHARED = ('<si><t>档案号</t></si>'
          '<si><r><t>曾</t></r><r><rPr><b/></rPr><t xml:space="preserve">小 </t></r>'
          '<r><t>丹</t></r><rPh sb="0" eb="1"><t>ゾウ</t></rPh></si>')
STYLES = ('<numFmts count="1"><numFmt numFmtId="176" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>'
          '<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>'
          '<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="176"/><xf numFmtId="10"/></cellXfs>')


def patch_sizes(name, member, size):
    """Rewrites the uncompressed size the zip declares for `member`, in its local header
    and in the central directory alike, so that only the size lies."""
    data = bytearray(open(path(name), "rb").read())
    encoded = member.encode()
    at = 0
    while True:
        at = data.find(b"PK\x03\x04", at)
        if at < 0:
            break
        length = struct.unpack_from("<H", data, at + 26)[0]
        if data[at + 30:at + 30 + length] == encoded:
            struct.pack_into("<I", data, at + 22, size)
        at += 4
    at = 0
    while True:
        at = data.find(b"PK\x01\x02", at)
        if at < 0:
            break
        length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + length] == encoded:
            struct.pack_into("<I", data, at + 24, size)
        at += 4
    open(path(name), "wb").write(bytes(data))


def main():
    people_workbook("people.xlsx")
    people_workbook("people1904.xlsx", CALENDAR_MAC_1904)

    handmade("handmade.xlsx",
             '<sheetData>'
             '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
             '<c r="C1" t="inlineStr"><is><r><t>内</t></r><r><t>联</t></r></is></c></row>'
             '<row r="2"><c r="A2"><f>1+1</f><v>2</v></c><c r="B2" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>'
             '<c r="C2"><f>NOW()</f></c><c r="D2" s="1"><v>43831</v></c><c r="E2" s="2"><v>0.25</v></c></row>'
             '<row><c t="b"><v>1</v></c><c/><c t="e"><v>#DIV/0!</v></c></row>'
             '<row r="5"><c r="A5" s="1"/><c r="B5" t="s"><v>0</v></c></row>'
             '</sheetData>',
             SHARED, STYLES, '<workbookPr/>')

    handmade("bad_index.xlsx",
             '<sheetData><row r="1"><c r="A1" t="s"><v>99999999999</v></c></row></sheetData>', SHARED)
    handmade("bad_row.xlsx",
             '<sheetData><row r="1048577"><c r="A1048577" t="inlineStr"><is><t>x</t></is></c></row></sheetData>')
    handmade("bad_column.xlsx",
             '<sheetData><row r="1"><c r="XFE1" t="inlineStr"><is><t>x</t></is></c></row></sheetData>')
    handmade("truncated_xml.xlsx",
             '<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c></row><row r="2"><c r="A2')
    # A million empty rows and one value at the end.
    rows = "".join('<row r="%d" spans="1:3"/>' % n for n in range(1, 1000000))
    handmade("empty_rows.xlsx",
             '<sheetData>' + rows +
             '<row r="1000000"><c r="C1000000" t="inlineStr"><is><t>末行</t></is></c></row></sheetData>')

    handmade("declared_huge.xlsx", '<sheetData/>')
    patch_sizes("declared_huge.xlsx", "xl/worksheets/sheet1.xml", 0xFFFFFF00)
    handmade("understated.xlsx",
             '<sheetData>' + '<row><c t="inlineStr"><is><t>填充</t></is></c></row>' * 200 + '</sheetData>')
    patch_sizes("understated.xlsx", "xl/worksheets/sheet1.xml", 100)
    # A zip bomb: 200 MB of blanks inside a comment of the sheet, a few hundred KB packed.
    handmade("bomb.xlsx", '<sheetData/>' + '<!--' + ' ' * (200 << 20) + '-->')

    with open(path("encrypted.xlsx"), "wb") as f:
        f.write(b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 504 + os.urandom(1024))
    whole = open(path("people.xlsx"), "rb").read()
    with open(path("truncated.xlsx"), "wb") as f:
        f.write(whole[:len(whole) // 2])
    open(path("empty.xlsx"), "wb").close()
    with open(path("not_a_zip.xlsx"), "wb") as f:
        f.write("档案号,姓名\n".encode())

    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("人员档案")
    for column, text in enumerate(["档案号", "姓名", "出生日期", "人数"]):
        sheet.write(0, column, text)
    sheet.write(1, 0, "A001")
    sheet.write(1, 1, "曾小丹")
    sheet.write(1, 2, datetime.date(1990, 1, 1), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
    sheet.write(1, 3, 42)
    sheet.write(3, 5, 3.5)
    book.add_sheet("简历").write(0, 0, "起始时间")
    book.save(path("people.xls"))


main()
