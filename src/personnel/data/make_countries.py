#!/usr/bin/env python3
"""Writes countries.tsv (国家和地区) from Debian's iso-codes: the ISO 3166-1 numeric codes,
which GB/T 2659 shares, with the names of the iso_3166-1 gettext domain's zh_CN catalogue.

Run once, by hand, when iso-codes changes: python3 make_countries.py > countries.tsv
"""
import gettext
import json
import sys

ISO = "/usr/share/iso-codes/json/iso_3166-1.json"
LOCALES = "/usr/share/locale"

# Where GB/T 2659's Chinese short names differ from the catalogue's.
SHORT_NAMES = {
    "158": "中国台湾",
    "344": "中国香港",
    "446": "中国澳门",
    "408": "朝鲜",
    "410": "韩国",
}

def main():
    entries = json.load(open(ISO, encoding="utf-8"))["3166-1"]
    chinese = gettext.translation("iso_3166-1", LOCALES, languages=["zh_CN"])
    rows = []
    for entry in entries:
        # The short name the catalogue translates: "name" ("Taiwan, Province of China").
        name = chinese.gettext(entry["name"])
        if name == entry["name"]:
            sys.exit("no Chinese name for " + entry["name"])
        rows.append((entry["numeric"], SHORT_NAMES.get(entry["numeric"], name), entry["alpha_2"]))
    rows.sort()
    print("# 国家和地区: ISO 3166-1 numeric codes (= GB/T 2659's three digits), names from")
    print("# Debian's iso-codes (iso_3166-1.json and the zh_CN iso_3166-1 catalogue).")
    print("# Made by make_countries.py; do not edit by hand.")
    for numeric, name, alpha2 in rows:
        print(f"{numeric}\t{name}")

main()
