"""人事档案 on a real desktop: an administrator registers a person through the window with
real key presses, quits the program, starts it again and finds the person by the
initials of their name.

With RENSHI_E2E_SHOTS set to a directory, screenshots of the window are saved there."""

import os
import subprocess
import time
import unittest

import pyatspi

from desktop import Desktop, wait_for

TITLE = "人事档案"


class PersonnelFile(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        d.init_tables()
        if not os.path.exists(os.path.join(d.data_dir, "档案.db")):
            maker = os.path.join(d.build_dir, "make_personnel_file")
            subprocess.run([maker, d.data_dir], check=True)
        d.add_operator("admin", "李明", "A1", "系统管理员", "pw-admin-7")
        d.execute("身份", 'INSERT INTO "身份" VALUES (?, ?)', ("A1", "系统管理员"))
        d.execute("权限", 'INSERT INTO "权限" VALUES ("A1", 1, 1, 1, 1, 1, 1)')

    def screenshot(self, name):
        directory = os.environ.get("RENSHI_E2E_SHOTS")
        if directory:
            self.desktop.screenshot(os.path.join(directory, name + ".png"))

    def open_window(self):
        d = self.desktop
        d.start_program()
        d.sign_in("admin", "pw-admin-7")
        # A title on the menu bar without a drop-down: the click opens the window.
        d.click_accessible(d.menu_item("Form2", "人事档案登记"))
        d.wait_active(TITLE)

    def type_chinese(self, text, box):
        """Types `text` into the focused `box` until it reads so: xdotool maps each Chinese
        character to a spare key code for its press, and the program may read the press
        after the mapping has gone, which drops that character."""
        d = self.desktop
        for character in text:
            before = box.queryText().getText(0, -1)
            for _ in range(5):
                d.type_text(character)
                time.sleep(0.2)
                if box.queryText().getText(0, -1) == before + character:
                    break
            self.assertEqual(box.queryText().getText(0, -1), before + character)

    def grid_rows(self):
        d = self.desktop
        for grid in d.descendants(d.window(TITLE), pyatspi.ROLE_TABLE):
            if grid.name == "人员":
                table = grid.queryTable()
                return [[table.getAccessibleAt(r, c).name for c in range(min(table.nColumns, 3))]
                        for r in range(table.nRows)]
        raise AssertionError("no grid 人员")

    def test_registered_person_is_found_by_initials_after_a_restart(self):
        d = self.desktop
        self.open_window()
        d.click_accessible(d.control(pyatspi.ROLE_PUSH_BUTTON, "新增", TITLE))
        # 新增 puts the focus in 档案号; Tab goes on to 姓名.
        wait_for(lambda: d.control(pyatspi.ROLE_PUSH_BUTTON, "保存", TITLE).getState()
                 .contains(pyatspi.STATE_ENABLED), what="the modifying state")
        d.type_text("E001")
        d.key("Tab")
        self.type_chinese("曾小单", d.control(pyatspi.ROLE_TEXT, "姓名", TITLE))
        self.screenshot("人事档案-新增")
        d.click_accessible(d.control(pyatspi.ROLE_PUSH_BUTTON, "保存", TITLE))
        wait_for(lambda: d.query("档案", 'SELECT "档案号", "姓名", "拼音缩写" FROM "人员档案"'),
                 what="the person to be stored")
        self.assertEqual(d.query("档案", 'SELECT "档案号", "姓名", "拼音缩写" FROM "人员档案"'),
                         [("E001", "曾小单", "zxd")])
        wait_for(lambda: ["E001", "曾小单", ""] in self.grid_rows() or
                 any(row[:2] == ["E001", "曾小单"] for row in self.grid_rows()),
                 what="the person in the grid")

        # Quit: close the window, sign out, then close the login window; the program ends.
        d.click_accessible(d.control(pyatspi.ROLE_PUSH_BUTTON, "关闭", TITLE))
        d.wait_active("Form2")
        d.choose("帮助", "退出本系统")
        d.wait_active("Form1")
        d.close_active_window()
        wait_for(lambda: d.program.poll() is not None, what="the program to end")

        self.open_window()
        search = d.control(pyatspi.ROLE_TEXT, "查找", TITLE)
        d.click_accessible(search)
        d.type_text("zxd")
        d.key("Return")
        wait_for(lambda: [row[:2] for row in self.grid_rows()] == [["E001", "曾小单"]],
                 what="the search to find E001 alone")
        self.screenshot("人事档案-查找")


if __name__ == "__main__":
    unittest.main()
