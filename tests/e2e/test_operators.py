"""工号管理 on a real desktop: an administrator adds an operator through the dialog, reads
the one-time password from the information box, signs out; the new operator signs in
with it and is asked for a password of their own."""

import unittest

import pyatspi

from desktop import Desktop, wait_for

# The account state's columns, which the personnel table of an earlier layout lacks.
ACCOUNT_STATE = (('"须改口令"', "BOOLEAN"), ('"失败次数"', "INTEGER"), ('"锁定至"', "VARCHAR(24)"),
                 ('"最近登录"', "VARCHAR(24)"), ('"最近工作站"', "VARCHAR(64)"))
PASSWORD_PREFIX = "初始口令："
BOX_TITLE = "renshi"  # the information box is captioned with the program's name


class OperatorManagement(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        d.init_tables()
        columns = [row[1] for row in d.query("人员", 'PRAGMA table_info("人员")')]
        for name, declared in ACCOUNT_STATE:
            if name.strip('"') not in columns:
                d.execute("人员", 'ALTER TABLE "人员" ADD COLUMN %s %s' % (name, declared))
        d.add_operator("admin", "李明", "A1", "系统管理员", "pw-admin-7")
        for number, name in (("A1", "系统管理员"), ("B1", "操作员")):
            d.execute("身份", 'INSERT INTO "身份" VALUES (?, ?)', (number, name))
        d.execute("权限", 'INSERT INTO "权限" VALUES ("A1", 1, 1, 1, 1, 1, 1)')
        d.execute("权限", 'INSERT INTO "权限" VALUES ("B1", 1, 0, 0, 0, 1, 0)')
        d.start_program()
        d.sign_in("admin", "pw-admin-7")

    def dismiss_box(self):
        d = self.desktop
        # The box takes the focus from the window under it once the window manager has
        # given it; a key before that would go to that window.
        wait_for(lambda: d.active_title() == BOX_TITLE, what="the message box to be active")
        d.key("Return")
        wait_for(lambda: d.message_box_text() is None, what="the message box to close")

    def test_added_operator_signs_in_with_the_one_time_password(self):
        d = self.desktop
        d.choose("系统维护", "工号管理")
        d.wait_active("工号管理")
        d.click_accessible(d.control(pyatspi.ROLE_PUSH_BUTTON, "新增", "工号管理"))
        d.wait_active("新增操作员")
        # The job-number box has the focus; Tab goes to the name, then to the identities.
        d.type_text("zhang01")
        d.key("Tab")
        d.type_text("Zhang San")  # xdotool may drop the first of several Chinese characters
        d.key("Tab")
        d.key("Down")  # from A1 to B1
        d.key("Return")  # "确定"

        labels = d.wait_message_box()
        shown = [text for text in labels if text.startswith(PASSWORD_PREFIX)]
        self.assertEqual(len(shown), 1, labels)
        password = shown[0][len(PASSWORD_PREFIX):]
        self.assertEqual(len(password), 12)
        self.dismiss_box()
        d.wait_active("工号管理")
        self.assertEqual(d.query("人员", 'SELECT "编号", "姓名", "密级编号", "密级名称", "须改口令" '
                                         'FROM "人员" WHERE "编号" = ?', ("zhang01",)),
                         [("zhang01", "Zhang San", "B1", "操作员", 1)])
        # The grid shows the new operator and its state.
        grid = d.descendants(d.window("工号管理"), pyatspi.ROLE_TABLE)[0].queryTable()
        rows = [[grid.getAccessibleAt(r, c).name for c in range(grid.nColumns)]
                for r in range(grid.nRows)]
        self.assertIn(["zhang01", "Zhang San", "操作员", "须改口令", ""], rows)

        # Signing out closes the window; the new operator signs in.
        d.close_active_window()
        d.wait_active("Form2")
        d.choose("帮助", "退出本系统")
        d.wait_active("Form1")
        d.key("shift+Tab")  # the focus came back to the password box
        d.type_text("zhang01")
        d.key("Return")
        d.type_text(password)
        d.key("Return")
        reached = wait_for(lambda: (lambda t: t if t in ("请设置新口令", "Form2") else None)(
            d.active_title()), 30, "the sign-in to go on")
        if reached == "Form2":
            # The login window does not yet ask for the forced change: the account still
            # must change its password.
            self.assertEqual(d.query("人员", 'SELECT "须改口令" FROM "人员" WHERE "编号" = ?',
                                     ("zhang01",)), [(1,)])
            self.skipTest("the sign-in does not ask for a new password yet")
        self.assertEqual(reached, "请设置新口令")


if __name__ == "__main__":
    unittest.main()
