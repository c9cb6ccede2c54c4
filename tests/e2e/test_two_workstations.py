"""Two workstations on one database server, on a real desktop: two copies of the program,
each in a data directory of its own whose service file names the same server. The
administrator at the first saves a permission change for the identity of the operator
signed in at the second; the second's main menu keeps what it showed until its main
window's next activation, and then follows the change.

Runs on the throwaway cluster that scripts/test starts (RENSHI_TEST_PG*); without one the
test program ends as skipped (exit code 77, CTest's SKIP_RETURN_CODE)."""

import os
import subprocess
import sys
import unittest

import pyatspi

from desktop import Desktop, wait_for

HOST = os.environ.get("RENSHI_TEST_PGHOST", "")
PORT = os.environ.get("RENSHI_TEST_PGPORT", "5432")
DATABASE = os.environ.get("RENSHI_TEST_PGDATABASE", "renshi_test")

if not HOST:
    print("no test cluster (RENSHI_TEST_PGHOST): skipped", file=sys.stderr)
    sys.exit(77)

FLAGS = ("人事档案", "报表打印", "工资管理", "系统维护", "信息查询", "人员管理")


def psql(sql):
    """The rows `sql` gives on the test cluster, as lists of text."""
    result = subprocess.run(["psql", "-X", "-A", "-t", "-q", "-v", "ON_ERROR_STOP=1", "-h", HOST,
                             "-p", PORT, "-U", "postgres", "-d", DATABASE, "-c", sql],
                            capture_output=True, text=True, check=True)
    return [line.split("|") for line in result.stdout.splitlines() if line]


class TwoWorkstations(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop.fresh(self)
        d = self.desktop
        self.schema = "e2e_%d" % os.getpid()
        # server-init needs the workstations' role; both roles are this test's own. The
        # admin tool works as the superuser, who reads and writes the tables directly; the
        # programs then work as desks do, through the server's functions only.
        desk, owner = "e2e_desk_%d" % os.getpid(), "e2e_owner_%d" % os.getpid()
        psql('CREATE ROLE "%s" LOGIN' % desk)
        self.addCleanup(psql, 'DROP ROLE IF EXISTS "%s"; DROP ROLE IF EXISTS "%s"' % (desk, owner))
        self.addCleanup(psql, 'DROP OWNED BY "%s"' % desk)
        self.addCleanup(psql, 'DO $$ BEGIN IF EXISTS (SELECT FROM pg_roles WHERE rolname = '
                        "'%s') THEN DROP OWNED BY \"%s\"; END IF; END $$" % (owner, owner))
        self.addCleanup(psql, 'DROP SCHEMA IF EXISTS "%s" CASCADE' % self.schema)
        self.addCleanup(psql, 'DROP SCHEMA IF EXISTS "%s_api" CASCADE' % self.schema)
        self.first_dir = d.data_dir
        self.second_dir = d.another_data_dir()
        for directory in (self.first_dir, self.second_dir):
            self.write_service_file(directory)

        d.admin("server-init", "--dir", self.first_dir, "--owner", owner, desk)
        d.admin("add-identity", "--dir", self.first_dir, "A1", "系统管理员")
        d.admin("add-identity", "--dir", self.first_dir, "B1", "人事专员")
        d.admin("set-permissions", "--dir", self.first_dir, "A1", *(f + "=True" for f in FLAGS))
        d.admin("set-permissions", "--dir", self.first_dir, "B1", "人事档案=True",
                "报表打印=True", "工资管理=False", "系统维护=False", "信息查询=True",
                "人员管理=True")
        # Each operator added through the other directory: both name the same tables.
        d.admin("add-operator", "--dir", self.second_dir, "admin", "李明", "A1", "系统管理员",
                "--password-stdin", stdin="pw-admin\n")
        d.admin("add-operator", "--dir", self.first_dir, "hr01", "王芳", "B1", "人事专员",
                "--password-stdin", stdin="pw-hr\n")
        for directory in (self.first_dir, self.second_dir):
            self.write_service_file(directory, desk)

    def write_service_file(self, directory, user="postgres"):
        path = os.path.join(directory, "renshi-server.conf")
        if os.path.exists(path):
            os.remove(path)
        with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as f:
            f.write("[renshi]\nhost=%s\nport=%s\ndbname=%s\nuser=%s\n"
                    "options=-csearch_path=%s\n" % (HOST, PORT, DATABASE, user, self.schema))

    def stored_flags(self, identity):
        rows = psql('SELECT %s FROM "%s"."权限" WHERE "权限编号" = \'%s\''
                    % (", ".join('"%s"' % f for f in FLAGS), self.schema, identity))
        return rows[0] if rows else None

    def test_a_saved_change_reaches_the_other_workstation_at_its_next_activation(self):
        d = self.desktop
        before = ["人事档案登记", "人员管理", "信息查询", "报表打印", "帮助"]
        after = ["人员管理", "工资管理", "信息查询", "报表打印", "帮助"]

        second = d.start_program(self.second_dir)
        d.sign_in("hr01", "pw-hr")
        self.assertEqual(d.menu_titles(), before)

        # The first workstation: B1 gets 工资管理 and loses 人事档案.
        first = d.start_program(self.first_dir)
        d.sign_in("admin", "pw-admin")
        d.choose("系统维护", "权限管理")
        d.wait_active("Form3", 30)
        cell, grid = d.identity_name_cell("B1")
        d.click_accessible(cell, within=grid)
        wait_for(lambda: d.checked("人事档案") and not d.checked("工资管理"), 30,
                 "B1's flags in the boxes")
        d.click_accessible(d.control(pyatspi.ROLE_PUSH_BUTTON, "修改"))
        d.click_accessible(d.control(pyatspi.ROLE_CHECK_BOX, "工资管理"))
        wait_for(lambda: d.checked("工资管理"), what="工资管理 to be set")
        d.click_accessible(d.control(pyatspi.ROLE_CHECK_BOX, "人事档案"))
        wait_for(lambda: not d.checked("人事档案"), what="人事档案 to clear")
        d.click_accessible(d.control(pyatspi.ROLE_PUSH_BUTTON, "保存"))
        wait_for(lambda: self.stored_flags("B1") == ["f", "t", "t", "f", "t", "t"], 30,
                 "B1's new flags on the server")
        self.assertEqual(d.message_box_text(), None)

        # The second workstation shows what it read at its last activation ...
        d.switch_to(second, "Form2", 30)
        self.assertEqual(d.menu_titles(), before)
        # ... and its main window's next activation reads the row the first one saved.
        d.choose("帮助", "退出本系统")
        d.wait_active("Form1", 30)
        d.key("shift+Tab")
        d.sign_in("hr01", "pw-hr")
        wait_for(lambda: d.menu_titles() == after, 30, "the second workstation's menu to follow")
        self.assertIn("用户姓名：王芳", d.status_texts())

        # The first workstation's windows are still up and unharmed.
        self.assertIsNone(first.poll())
        self.assertIsNone(second.poll())
        self.assertEqual(self.stored_flags("A1"), ["t"] * 6)
        # Each sign-in was checked on the server, and the sign-out at the second ended the
        # session it had there.
        self.assertEqual(psql('SELECT count(*), count("结束") FROM "%s"."会话"' % self.schema),
                         [["3", "1"]])


if __name__ == "__main__":
    unittest.main()
