"""The main window on a real desktop: the function groups follow the operator's
permission row, the status bar names the operator, "退出本系统" signs out."""

import unittest

from desktop import Desktop, wait_for

ALL_GROUPS = ["人事档案登记", "人员管理", "工资管理", "信息查询", "报表打印", "系统维护", "帮助"]


class MainMenu(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        d.init_tables()
        d.add_operator("emp01", "王五", "C1", "普通职员", "pw-emp")
        d.add_operator("boss", "赵六", "A1", "系统管理员", "pw-boss")
        # 人事档案, 报表打印, 工资管理, 系统维护, 信息查询, 人员管理
        d.execute("权限", 'INSERT INTO "权限" VALUES ("c1", 0, 1, 0, 0, 1, NULL)')
        d.execute("权限", 'INSERT INTO "权限" VALUES ("A1", 1, 1, 1, 1, 1, 1)')
        d.start_program()

    def test_groups_follow_the_identity_across_sign_out(self):
        d = self.desktop
        d.sign_in("emp01", "pw-emp")
        # "c1" differs from the level number "C1" only in case; no value shows a group.
        self.assertEqual(d.menu_titles(), ["人员管理", "信息查询", "报表打印", "帮助"])
        status = d.status_texts()
        self.assertIn("用户姓名：王五", status)
        self.assertIn("用户身份：普通职员", status)

        d.click_accessible(d.menu_item("Form2", "帮助"))
        exit_item = wait_for(lambda: (lambda i: i if d.showing(i) else None)(
            d.menu_item("Form2", "退出本系统")), what="the help menu to open")
        d.click_accessible(exit_item)
        d.wait_active("Form1")

        # The focus came back to the password box: move to the job number first.
        d.key("shift+Tab")
        d.sign_in("boss", "pw-boss")
        self.assertEqual(d.menu_titles(), ALL_GROUPS)
        self.assertIn("用户身份：系统管理员", d.status_texts())


if __name__ == "__main__":
    unittest.main()
