-- The sessions' indexes, made with the table and by an upgrade: for the sign-in's clean-up
-- of sessions long over, and its count of an operator's live ones.
CREATE INDEX IF NOT EXISTS "会话_开始" ON {A}."会话" ("开始");
CREATE INDEX IF NOT EXISTS "会话_人员" ON {A}."会话" ("人员行号") WHERE "结束" IS NULL;
