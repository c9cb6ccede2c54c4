"""数据浏览 on a real desktop: an administrator saves a change of one flag in "权限管理",
opens "数据浏览" and finds the change on top, with every flag before and after; typing a
job number into the operator's box and Enter narrows the grid to that operator; signing
out closes the window."""

import unittest

import pyatspi

from desktop import Desktop, wait_for

COLUMNS = ["时间", "工作站", "系统用户", "操作员", "事件", "对象", "内容"]


class JournalBrowser(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        d.init_tables()  # the journal with them
        # Someone else's row, older than anything this test does.
        d.execute("日志", 'INSERT INTO "日志" VALUES (?, ?, ?, ?, ?, ?, ?)',
                  ("2026-01-05T01:00:00.000Z", "ws9", "li", "hr01", "登录成功", "hr01", ""))
        d.add_operator("admin", "李明", "A1", "系统管理员", "pw-admin")
        d.add_operator("hr01", "王芳", "C1", "普通职员", "pw-hr01")
        for number, name in (("A1", "系统管理员"), ("C1", "普通职员")):
            d.execute("身份", 'INSERT INTO "身份" VALUES (?, ?)', (number, name))
        d.execute("权限", 'INSERT INTO "权限" VALUES ("C1", 0, 0, 0, 0, 1, 0)')
        d.execute("权限", 'INSERT INTO "权限" VALUES ("A1", 1, 1, 1, 1, 1, 1)')
        d.start_program()
        d.sign_in("admin", "pw-admin")

    def grid_rows(self):
        """The rows the grid of 数据浏览 holds, top to bottom, each a dict by title."""
        d = self.desktop
        grids = [g for g in d.descendants(d.window("数据浏览"), pyatspi.ROLE_TABLE)
                 if g.name == "日志"]
        self.assertTrue(grids, "no grid 日志")
        table = grids[0].queryTable()
        rows = []
        for row in range(table.nRows):
            cells = [table.getAccessibleAt(row, column) for column in range(table.nColumns)]
            rows.append(dict(zip(COLUMNS, (cell.name if cell else None for cell in cells))))
        return rows

    def test_a_saved_permission_change_shows_on_top(self):
        d = self.desktop
        d.choose("系统维护", "权限管理")
        d.wait_active("Form3")
        d.clear_flag_and_save("A1", "工资管理")
        wait_for(lambda: d.query("权限", 'SELECT "工资管理" FROM "权限" WHERE "权限编号" = "A1"') == [(0,)],
                 what="the flag to be stored")
        d.close_active_window()
        d.wait_active("Form2")

        d.choose("系统维护", "数据浏览")
        d.wait_active("数据浏览")
        rows = wait_for(lambda: self.grid_rows() or None, what="the journal's rows")
        newest = rows[0]
        self.assertEqual(newest["事件"], "修改权限")
        self.assertEqual(newest["操作员"], "admin")
        self.assertEqual(newest["对象"], "A1")
        self.assertEqual(newest["内容"],
                         "人事档案：True→True；报表打印：True→True；工资管理：True→False；"
                         "系统维护：True→True；信息查询：True→True；人员管理：True→True")
        self.assertRegex(newest["时间"], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertEqual(rows[-1]["工作站"], "ws9")  # the oldest row at the bottom

        # The same row, last, in what renshi-admin journal lists (oldest first).
        listed = d.admin("journal", "--dir", d.data_dir, "--event", "修改权限").stdout
        fields = listed.strip().splitlines()[-1].split("\t")
        self.assertEqual(fields[3:7], ["admin", "修改权限", "A1", newest["内容"]])

        # The operator's box, typed into, and Enter: only that operator's rows.
        d.click_accessible(d.control(pyatspi.ROLE_TEXT, "操作员", "数据浏览"))
        d.type_text("HR01")
        d.key("Return")
        wait_for(lambda: [r["操作员"] for r in self.grid_rows()] == ["hr01"],
                 what="the grid narrowed to hr01")
        self.assertEqual(d.control(pyatspi.ROLE_LABEL, "共 1 条", "数据浏览").name, "共 1 条")

        # Signing out from the main window closes it.
        d.choose("帮助", "退出本系统")
        d.wait_active("Form1")
        wait_for(lambda: not d.showing(d.window("数据浏览")), what="数据浏览 to close")


if __name__ == "__main__":
    unittest.main()
