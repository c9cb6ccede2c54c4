"""Sign-in on a real desktop: the login window comes up active, a wrong password is
answered in a message box, the right one opens the main window."""

import unittest

from desktop import Desktop, wait_for


class SignIn(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        d.init_tables()
        d.add_operator("hr01", "李四", "B1", "人事专员", "Secret-1")
        d.execute("身份", 'INSERT INTO "身份" VALUES (?, ?)', ("B1", "人事专员"))
        d.execute("权限", 'INSERT INTO "权限" VALUES (?, 1, 1, 1, 1, 1, 1)', ("B1",))
        d.start_program()

    def test_wrong_password_then_sign_in(self):
        d = self.desktop
        # The job number is matched ignoring case.
        d.type_text("HR01")
        d.key("Return")
        d.type_text("secret-1")
        d.key("Return")
        self.assertIn("口令不正确!", d.wait_message_box())
        d.key("Return")  # "确定"
        wait_for(lambda: d.message_box_text() is None, what="the message box to close")
        self.assertEqual(d.active_title(), "Form1")

        d.type_text("Secret-1")
        d.key("Return")
        d.wait_active("Form2")
        self.assertIn("用户姓名：李四", d.status_texts())
        self.assertNotIn("Form1", [w.name for w in d.application() if w is not None and d.showing(w)])

    def test_unknown_job_number(self):
        d = self.desktop
        d.type_text("nobody")
        d.key("Return")
        self.assertIn("无此工号!", d.wait_message_box())
        d.key("Return")
        wait_for(lambda: d.message_box_text() is None, what="the message box to close")
        self.assertEqual(d.active_title(), "Form1")


if __name__ == "__main__":
    unittest.main()
