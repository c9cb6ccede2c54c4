"""Rights that hold on a real desktop: signing out closes the permission window, so that the
next person at the login window cannot use it; an entry of a hidden group, pressed through
the accessibility tree, does nothing."""

import time
import unittest

import pyatspi

from desktop import Desktop, wait_for


class Rights(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        d.init_tables()
        d.add_operator("admin", "李明", "A1", "系统管理员", "pw-admin")
        d.add_operator("emp01", "王五", "C1", "普通职员", "pw-emp")
        for number, name in (("A1", "系统管理员"), ("C1", "普通职员")):
            d.execute("身份", 'INSERT INTO "身份" VALUES (?, ?)', (number, name))
        # 人事档案, 报表打印, 工资管理, 系统维护, 信息查询, 人员管理
        d.execute("权限", 'INSERT INTO "权限" VALUES ("A1", 1, 1, 1, 1, 1, 1)')
        d.execute("权限", 'INSERT INTO "权限" VALUES ("C1", 1, 1, 1, 0, 1, 1)')
        d.start_program()

    def sign_out(self):
        self.desktop.choose("帮助", "退出本系统")
        self.desktop.wait_active("Form1")

    def shown_windows(self):
        d = self.desktop
        return [w.name for w in d.application() if w is not None and d.showing(w)]

    def press(self, caption):
        """An assistive technology's "press" on a menu entry, shown or not."""
        item = self.desktop.menu_item("Form2", caption)
        action = item.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        self.assertIn("Press", names)
        action.doAction(names.index("Press"))

    def test_sign_out_closes_the_permission_window(self):
        d = self.desktop
        d.sign_in("admin", "pw-admin")
        d.choose("系统维护", "权限管理")
        d.wait_active("Form3")
        window = d.window("Form3")
        modify = [b for b in d.descendants(window, pyatspi.ROLE_PUSH_BUTTON) if b.name == "修改"][0]
        d.click_accessible(modify)
        box = [b for b in d.descendants(window, pyatspi.ROLE_CHECK_BOX) if b.name == "工资管理"][0]
        d.click_accessible(box)
        wait_for(lambda: not box.getState().contains(pyatspi.STATE_CHECKED),
                 what="the box to clear")

        # From the main window, with the permission window open beside it.
        self.sign_out()
        wait_for(lambda: "Form3" not in self.shown_windows(), what="the permission window to close")
        self.assertEqual(self.shown_windows(), ["Form1"])
        # Closed through its own close procedure: the unsaved change is dropped.
        self.assertEqual(d.query("权限", 'SELECT "工资管理" FROM "权限" WHERE "权限编号" = "A1"'), [(1,)])

        # The next person signs in without "系统维护": the window stays closed.
        d.key("shift+Tab")
        d.sign_in("emp01", "pw-emp")
        time.sleep(0.5)
        self.assertNotIn("Form3", self.shown_windows())

    def test_hidden_groups_entry_pressed_does_nothing(self):
        d = self.desktop
        d.sign_in("emp01", "pw-emp")
        self.assertNotIn("系统维护", d.menu_titles())
        self.press("权限管理")
        time.sleep(1.0)  # the window would be up well within this
        self.assertNotIn("Form3", self.shown_windows())
        self.assertEqual(d.active_title(), "Form2")

        # The same press for an operator whose group shows opens the window.
        self.sign_out()
        d.key("shift+Tab")
        d.sign_in("admin", "pw-admin")
        self.assertIn("系统维护", d.menu_titles())
        self.press("权限管理")
        d.wait_active("Form3")


if __name__ == "__main__":
    unittest.main()
