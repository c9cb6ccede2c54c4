-- The sessions and the settings of the accounts schema {A}: a session is bound to the
-- backend that signed in (its process and that process's start) and known by its token's
-- digest alone; the settings record the functions' version ("函数版本") and what an
-- upgrade found ("口令曾可读").
CREATE TABLE {A}."会话" (
    "令牌摘要" bytea PRIMARY KEY,
    "人员行号" bigint NOT NULL,
    "进程" integer NOT NULL,
    "进程开始" timestamptz NOT NULL,
    "开始" timestamptz NOT NULL DEFAULT now(),
    "结束" timestamptz,
    "工号" text,
    "工作站" text,
    "系统用户" text
);

CREATE TABLE {A}."设置" ("名称" text PRIMARY KEY, "值" text);
