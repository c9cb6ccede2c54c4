#!/bin/sh
# Writes the fuzz run's seed corpus (corpus/): a few small workbooks from make_fixtures.py
# and CSV files in both encodings. Run by hand after changing the fixtures:
#   sh tests/interchange/make_corpus.sh
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_fixtures.py" "$work"
mkdir -p "$here/corpus"
for name in people.xlsx people1904.xlsx handmade.xlsx bad_index.xlsx; do
    cp "$work/$name" "$here/corpus/$name"
done
printf '\357\273\277档案号,姓名,备注\r\nA001,曾小丹,"a,""b""\r\nc"\r\n' >"$here/corpus/utf8.csv"
printf "档案号;姓名\n'=1+1;'-2\n" >"$here/corpus/semicolon.csv"
printf '档案号\t姓名\t出生日期\nA001\t曾小丹\t1990-01-01\n' | iconv -f UTF-8 -t GB18030 >"$here/corpus/gb18030.csv"
