"""工号管理 on a real desktop: an administrator adds an operator through the dialog, reads
the one-time password from the information box, signs out; the new operator signs in
with it, chooses a password of their own and reaches the main window.

With RENSHI_E2E_SHOTS set to a directory, a screenshot of the window, the dialog and the
password's box is saved there."""

import os
import unittest

import pyatspi

from desktop import Desktop, wait_for

# The account state's columns, which the personnel table of an earlier layout lacks.
ACCOUNT_STATE = (('"须改口令"', "BOOLEAN"), ('"失败次数"', "INTEGER"), ('"锁定至"', "VARCHAR(24)"),
                 ('"最近登录"', "VARCHAR(24)"), ('"最近工作站"', "VARCHAR(64)"))
PASSWORD_PREFIX = "初始口令："
NEW_PASSWORD = "b7#Kq9!mZ2xw"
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

    def screenshot(self, name):
        directory = os.environ.get("RENSHI_E2E_SHOTS")
        if directory:
            self.desktop.screenshot(os.path.join(directory, name + ".png"))

    def dismiss_box(self):
        d = self.desktop
        # The box takes the focus from the window under it once the window manager has
        # given it; a key before that would go to that window.
        wait_for(lambda: d.active_title() == BOX_TITLE, what="the message box to be active")
        d.key("Return")
        wait_for(lambda: d.message_box_text() is None, what="the message box to close")

    def test_added_operator_signs_in_and_chooses_a_password(self):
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
        # No identity is preselected: the first Down chooses A1, the second B1.
        d.key("Down")
        d.key("Down")
        self.screenshot("新增操作员")
        d.key("Return")  # "确定"

        labels = d.wait_message_box()
        shown = [text for text in labels if text.startswith(PASSWORD_PREFIX)]
        self.assertEqual(len(shown), 1, labels)
        password = shown[0][len(PASSWORD_PREFIX):]
        self.assertEqual(len(password), 12)
        wait_for(lambda: d.active_title() == BOX_TITLE, what="the message box to be active")
        self.screenshot("初始口令")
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
        self.screenshot("工号管理")

        # Signing out from the main window's menu closes 工号管理; the new operator signs in.
        d.choose("帮助", "退出本系统")
        d.wait_active("Form1")
        self.assertNotIn("工号管理", [w.name for w in d.application() if w is not None and d.showing(w)])
        d.key("shift+Tab")  # the focus came back to the password box
        d.type_text("zhang01")
        d.key("Return")
        d.type_text(password)
        d.key("Return")
        d.wait_active("请设置新口令", 30)
        d.type_text(NEW_PASSWORD)
        d.key("Tab")
        d.type_text(NEW_PASSWORD)
        d.key("Return")
        self.assertIn("口令已修改。", d.wait_message_box())
        self.dismiss_box()
        d.wait_active("Form2")
        self.assertIn("用户姓名：Zhang San", d.status_texts())
        self.assertEqual(d.query("人员", 'SELECT "须改口令" FROM "人员" WHERE "编号" = ?',
                                 ("zhang01",)), [(0,)])


if __name__ == "__main__":
    unittest.main()
