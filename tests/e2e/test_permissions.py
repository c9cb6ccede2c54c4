"""Permission management on a real desktop: an administrator opens "权限管理", picks an
identity, modifies and saves one flag, closes the window, and the main menu follows at
once; the flag is in the permission table."""

import unittest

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

    def test_saved_flag_takes_effect_on_closing(self):
        d = self.desktop
        self.assertIn("工资管理", d.menu_titles())
        d.choose("系统维护", "权限管理")
        d.wait_active("Form3")

        d.clear_flag_and_save("A1", "工资管理")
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
