"""An operator brought over from the earlier system by renshi-admin import-legacy signs in
on a real desktop with the old password, is made to choose a new one in "请设置新口令" at
once, and then reaches the main window with the imported permission row's groups; the old
password no longer signs in."""

import os
import subprocess
import tempfile
import unittest

from desktop import Desktop, wait_for

NEW_PASSWORD = "b7#Kq9!mZ2xw"


class ImportedOperator(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        old = tempfile.TemporaryDirectory()
        self.addCleanup(old.cleanup)
        subprocess.run([os.path.join(d.build_dir, "legacy_write_old_tables"), old.name,
                        "w01:oldpw1:王五:B2:人事专员", "a01:oldpw2:张三:A1:系统管理员"],
                       check=True)
        d.admin("import-legacy", old.name, "--dir", d.data_dir)

    def dismiss_message(self, text):
        d = self.desktop
        self.assertIn(text, d.wait_message_box())
        d.key("Return")  # "确定"
        wait_for(lambda: d.message_box_text() is None, what="the message box to close")

    def test_imported_operator_must_choose_a_new_password(self):
        d = self.desktop
        d.start_program()
        d.type_text("W01")
        d.key("Return")
        d.type_text("oldpw1")
        d.key("Return")
        d.wait_active("请设置新口令", 30)
        d.type_text(NEW_PASSWORD)
        d.key("Tab")
        d.type_text(NEW_PASSWORD)
        d.key("Return")
        self.dismiss_message("口令已修改。")
        d.wait_active("Form2")
        self.assertIn("用户姓名：王五", d.status_texts())
        # B2's imported row: 人事档案 and 信息查询, not 报表打印 nor 系统维护.
        titles = d.menu_titles()
        self.assertIn("人事档案登记", titles)
        self.assertIn("信息查询", titles)
        self.assertNotIn("系统维护", titles)
        self.assertNotIn("报表打印", titles)

        d.choose("帮助", "退出本系统")
        d.wait_active("Form1")
        d.key("shift+Tab")
        d.type_text("w01")
        d.key("Return")
        d.type_text("oldpw1")
        d.key("Return")
        self.dismiss_message("口令不正确!")
        d.type_text(NEW_PASSWORD)
        d.key("Return")
        d.wait_active("Form2")


if __name__ == "__main__":
    unittest.main()
