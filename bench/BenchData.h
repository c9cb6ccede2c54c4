#pragma once

#include <QString>

// Writes a personnel table of `rows` operators ("E0000000", "E0000001", …) into
// `directory` with the default layout, in one transaction. The "口令" column holds one
// fixed hash string: hashing a million passwords is not what is measured.
void MakePersonnelTable(const QString &directory, int rows);

// The same with every text cell at its column's full width: a 10-letter "编号", a
// 128-character "口令", ten Chinese characters in "姓名" and "密级名称" (20 bytes each).
void MakeFullWidthPersonnelTable(const QString &directory, int rows);

// Writes a permission table of `rows` rows ("P0000000", …, all flags True).
void MakePermissionTable(const QString &directory, int rows);

// Writes a journal of `rows` rows, one a second from 2026-01-01T00:00:00.000Z on: the
// operators "E0000000" to "E0000099" in turn, every tenth row 登录失败, the rest 登录成功.
void MakeJournal(const QString &directory, int rows);
