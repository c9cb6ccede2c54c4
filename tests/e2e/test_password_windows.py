"""The password windows on a real desktop: an administrator changes their own password
through 系统维护 → 修改密码 and signs in with the new one; an operator whose account must
choose a new password does so at the sign-in and then reaches the main window.

With RENSHI_E2E_SHOTS set to a directory, a screenshot of each window is saved there."""

import os
import unittest

from desktop import Desktop, wait_for

NEW_PASSWORD = "b7#Kq9!mZ2xw"


class PasswordWindows(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        d.init_tables()
        d.add_operator("admin", "李明", "A1", "系统管理员", "pw-admin-1")
        d.add_operator("new01", "周八", "B1", "人事专员", "Before-9z")
        for number, name in (("A1", "系统管理员"), ("B1", "人事专员")):
            d.execute("身份", 'INSERT INTO "身份" VALUES (?, ?)', (number, name))
        d.execute("权限", 'INSERT INTO "权限" VALUES ("A1", 1, 1, 1, 1, 1, 1)')
        d.execute("权限", 'INSERT INTO "权限" VALUES ("B1", 1, 1, 1, 0, 1, 1)')

    def screenshot(self, name):
        directory = os.environ.get("RENSHI_E2E_SHOTS")
        if directory:
            self.desktop.screenshot(os.path.join(directory, name + ".png"))

    def dismiss_message(self, text):
        d = self.desktop
        self.assertIn(text, d.wait_message_box())
        d.key("Return")  # "确定"
        wait_for(lambda: d.message_box_text() is None, what="the message box to close")

    def stored_hash(self, job_no):
        return self.desktop.query("人员", 'SELECT "口令" FROM "人员" WHERE "编号" = ?', (job_no,))[0][0]

    def sign_out(self):
        d = self.desktop
        d.choose("帮助", "退出本系统")
        d.wait_active("Form1")
        # The focus came back to the password box: move to the job number first.
        d.key("shift+Tab")

    def test_administrator_changes_own_password(self):
        d = self.desktop
        d.start_program()
        d.sign_in("admin", "pw-admin-1")
        before = self.stored_hash("admin")

        d.choose("系统维护", "修改密码")
        d.wait_active("修改密码")
        # The boxes top to bottom: the old password, the new one, the new one again.
        d.type_text("pw-admin-1")
        d.key("Tab")
        d.type_text(NEW_PASSWORD)
        d.key("Tab")
        d.type_text(NEW_PASSWORD)
        self.screenshot("修改密码")
        d.key("Return")
        self.dismiss_message("口令已修改。")
        d.wait_active("Form2")
        self.assertNotEqual(self.stored_hash("admin"), before)

        self.sign_out()
        d.type_text("admin")
        d.key("Return")
        d.type_text("pw-admin-1")
        d.key("Return")
        self.dismiss_message("口令不正确!")
        d.type_text(NEW_PASSWORD)
        d.key("Return")
        d.wait_active("Form2")
        self.assertIn("用户姓名：李明", d.status_texts())

    def test_flagged_operator_chooses_a_new_password(self):
        d = self.desktop
        self.flag_must_change("new01")
        d.start_program()
        # Esc in the window is 取消: signed out, both boxes empty, the job number's box in
        # front for the next attempt.
        for attempt in ("cancel", "choose"):
            d.type_text("NEW01")
            d.key("Return")
            d.type_text("One-Time-7q")
            d.key("Return")
            d.wait_active("请设置新口令", 30)
            if attempt == "cancel":
                d.key("Escape")
                d.wait_active("Form1")
        d.type_text(NEW_PASSWORD)
        d.key("Tab")
        d.type_text(NEW_PASSWORD)
        self.screenshot("请设置新口令")
        d.key("Return")
        self.dismiss_message("口令已修改。")
        d.wait_active("Form2")
        self.assertIn("用户姓名：周八", d.status_texts())
        self.assertEqual(d.query("人员", 'SELECT "须改口令" FROM "人员" WHERE "编号" = "new01"'),
                         [(0,)])

        # Next time the new password signs in directly.
        self.sign_out()
        d.sign_in("new01", NEW_PASSWORD)

    def flag_must_change(self, job_no):
        """Gives the operator a password chosen by the administrator, who asks for a new
        one at the next sign-in."""
        self.desktop.admin("passwd", "--dir", self.desktop.data_dir, job_no, "--password-stdin",
                           "--must-change", stdin="One-Time-7q\n")

if __name__ == "__main__":
    unittest.main()
