"""Permission management on a real desktop: an administrator opens "权限管理", picks an
identity, modifies and saves one flag, closes the window, and the main menu follows at
once; the flag is in the permission table."""

import unittest

import pyatspi

from desktop import Desktop, wait_for


class PermissionManagement(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        d.init_tables()
        d.add_operator("admin", "李明", "A1", "系统管理员", "pw-admin")
        for number, name in (("A1", "系统管理员"), ("C1", "普通职员")):
            d.execute("身份", 'INSERT INTO "身份" VALUES (?, ?)', (number, name))
        d.execute("权限", 'INSERT INTO "权限" VALUES ("C1", 0, 0, 0, 0, 1, 0)')
        d.execute("权限", 'INSERT INTO "权限" VALUES ("A1", 1, 1, 1, 1, 1, 1)')
        d.start_program()
        d.type_text("admin")
        d.key("Return")
        d.type_text("pw-admin")
        d.key("Return")
        d.wait_active("Form2")

    def open_menu_item(self, group, caption):
        d = self.desktop
        d.click_accessible(d.menu_item("Form2", group))
        item = wait_for(lambda: (lambda i: i if d.showing(i) else None)(
            d.menu_item("Form2", caption)), what="the %s menu to open" % group)
        d.click_accessible(item)

    def identity_name_cell(self, number):
        """The name cell of an identity's row: at each showing the first identity's number
        cell is the current cell, and a click there opens the cell editor instead."""
        d = self.desktop
        window = d.window("Form3")
        for grid in d.descendants(window, pyatspi.ROLE_TABLE):
            table = grid.queryTable()
            for row in range(table.nRows):
                cell = table.getAccessibleAt(row, 0)
                if cell is not None and cell.name == number:
                    return table.getAccessibleAt(row, 1), grid
        raise AssertionError("no identity %r in the grids" % number)

    def control(self, role, caption):
        d = self.desktop
        for node in d.descendants(d.window("Form3"), role):
            if node.name == caption:
                return node
        raise AssertionError("no control %r" % caption)

    def checked(self, caption):
        box = self.control(pyatspi.ROLE_CHECK_BOX, caption)
        return box.getState().contains(pyatspi.STATE_CHECKED)

    def test_saved_flag_takes_effect_on_closing(self):
        d = self.desktop
        self.assertIn("工资管理", d.menu_titles())
        self.open_menu_item("系统维护", "权限管理")
        d.wait_active("Form3")

        cell, grid = self.identity_name_cell("A1")
        d.click_accessible(cell, within=grid)
        wait_for(lambda: self.checked("工资管理"), what="A1's flags in the boxes")
        d.click_accessible(self.control(pyatspi.ROLE_PUSH_BUTTON, "修改"))
        d.click_accessible(self.control(pyatspi.ROLE_CHECK_BOX, "工资管理"))
        wait_for(lambda: not self.checked("工资管理"), what="the box to clear")
        d.click_accessible(self.control(pyatspi.ROLE_PUSH_BUTTON, "保存"))
        wait_for(lambda: d.query("权限", 'SELECT "工资管理" FROM "权限" WHERE "权限编号" = "A1"') == [(0,)],
                 what="the flag to be stored")

        d.close_active_window()
        d.wait_active("Form2")
        self.assertEqual(d.menu_titles(), ["人事档案登记", "人员管理", "信息查询", "报表打印", "系统维护", "帮助"])
        # The other identity's row is untouched.
        self.assertEqual(d.query("权限", 'SELECT * FROM "权限" WHERE "权限编号" = "C1"'),
                         [("C1", 0, 0, 0, 0, 1, 0)])


if __name__ == "__main__":
    unittest.main()
