-- The schema {API} of the functions a workstation calls (SECURITY DEFINER, run as the
-- owner) on the tables of {S}, signing in through the accounts schema {A}; first the
-- journal's helpers that they call, which are never granted.
--
-- Placeholders, filled by the program as quoted identifiers and literals: {S} the tables
-- schema and {S_TEXT} its name as a literal, {A} the accounts schema, {API} this schema;
-- {LOCK_FAILURES} the failures that lock an account. safe_path.sql, run after this file,
-- gives each function its path and takes EXECUTE from PUBLIC.

CREATE SCHEMA {API};

-- The journal's helpers sit beside the granted functions because they name the tables
-- schema's journal; never granted, run by the granted ones as the owner. The journal is
-- optional, as on the files: a tables schema without one (made by hand, or by an earlier
-- version) records nothing.

-- In PL/pgSQL, whose expression keeps its plan: asked at every write of the three
-- tables, a function in SQL would plan its query anew each time.
CREATE FUNCTION {API}."有日志"() RETURNS boolean
LANGUAGE plpgsql STABLE AS $body$
BEGIN
    RETURN to_regclass(format('%I.%I', {S_TEXT}, '日志')) IS NOT NULL;
END
$body$;

-- One row, its time the server's (UTC, "2026-12-17T15:32:36.123Z"), each text cut to
-- its column. A journal that exists but cannot take the row refuses the whole change:
-- RS005 where its owner may not insert, else the server's own error, which names the
-- table 日志. Where `tolerant` (a sign-in, whose failures must count all the same) it
-- gives the reason back instead; only then is the row written in a subtransaction of
-- its own, which would cost more than the row itself at every change.
CREATE FUNCTION {API}."记日志"(workstation text, system_user_name text, operator_no text,
                              event text, target text, details text, tolerant boolean)
RETURNS text
LANGUAGE plpgsql VOLATILE AS $body$
DECLARE
    journal regclass := to_regclass(format('%I.%I', {S_TEXT}, '日志'));
BEGIN
    IF journal IS NULL THEN
        RETURN NULL;
    END IF;
    IF tolerant THEN
        BEGIN
            RETURN {API}."记日志"(workstation, system_user_name, operator_no, event, target,
                                  details, false);
        EXCEPTION WHEN others THEN
            RETURN format('日志表 %s.日志 写不进去：%s', {S_TEXT}, SQLERRM);
        END;
    END IF;
    IF NOT has_table_privilege(journal, 'INSERT') THEN
        RAISE EXCEPTION '日志表 %.日志 不让写入，这项修改没有保存', {S_TEXT}
            USING ERRCODE = 'RS005';
    END IF;
    INSERT INTO {S}."日志" ("时间", "工作站", "系统用户", "操作员", "事件", "对象", "内容")
         VALUES ({A}."时刻文"(clock_timestamp()), {A}."截断"({A}."可记"(workstation), 64),
                 {A}."截断"({A}."可记"(system_user_name), 64),
                 {A}."截断"({A}."可记"(operator_no), 64), {A}."截断"(event, 16),
                 {A}."截断"({A}."可记"(target), 64), left(coalesce({A}."可记"(details), ''), 4000));
    RETURN NULL;
END
$body$;

-- A row for the signed-in operator of `token`: the job number, the workstation and the
-- system user its sign-in named; `target` NULL for the operator's own job number.
CREATE FUNCTION {API}."记会话日志"(token bytea, event text, target text, details text,
                                  tolerant boolean) RETURNS text
LANGUAGE plpgsql VOLATILE AS $body$
DECLARE
    acting record;
BEGIN
    -- A session signed in before the upgrade that added these keeps none of them.
    SELECT coalesce(v."工号", p."编号"::text, '') AS job, v."工作站" AS place,
           v."系统用户" AS os_user
      INTO acting FROM {A}."会话" v LEFT JOIN {A}."人员" p ON p."行号" = v."人员行号"
     WHERE v."令牌摘要" = sha256(token);
    RETURN {API}."记日志"(acting.place, acting.os_user, acting.job, event,
                          coalesce(target, acting.job), details, tolerant);
END
$body$;

-- A sign-in and its row: 登录成功 (the job number as stored), 登录失败 ("失败次数：N", or
-- "无此工号"), 工号锁定 instead of the failure that locks, 登录受限 ("等待：N秒" or
-- "已锁定"); the operator is the job number typed. A row that cannot be written leaves
-- the sign-in as it is and says why in journal_warning.
CREATE FUNCTION {API}."登录并记"(job_number text, password text, workstation text,
                                system_user_name text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea,
              stored_number text, must_change boolean, seconds_left integer, stamp text,
              journal_warning text)
LANGUAGE plpgsql VOLATILE AS $body$
DECLARE
    signed record;
    event text;
    target text := job_number;
    details text := '';
BEGIN
    SELECT * INTO signed FROM {A}."登录"(job_number, password, workstation, system_user_name);
    IF signed.status = 'signed_in' THEN
        event := '登录成功';
        target := signed.stored_number;
    ELSIF signed.status = 'no_such_number' THEN
        event := '登录失败';
        details := '无此工号';
    ELSIF signed.status = 'wrong_password' THEN
        event := CASE WHEN signed.failures >= {LOCK_FAILURES} THEN '工号锁定' ELSE '登录失败' END;
        details := '失败次数：' || signed.failures;
    ELSIF signed.status = 'throttled' THEN
        event := '登录受限';
        details := '等待：' || signed.seconds_left || '秒';
    ELSIF signed.status = 'locked' THEN
        event := '登录受限';
        details := '已锁定';
    END IF;
    IF event IS NOT NULL THEN
        journal_warning := {API}."记日志"(coalesce(workstation, host(inet_client_addr())),
                                          system_user_name, job_number, event, target,
                                          details, true);
    END IF;
    status := signed.status;
    name := signed.name;
    level_number := signed.level_number;
    level_name := signed.level_name;
    token := signed.token;
    stored_number := signed.stored_number;
    must_change := signed.must_change;
    seconds_left := signed.seconds_left;
    stamp := signed.stamp;
    RETURN NEXT;
END
$body$;

-- The row of a write to one of the three tables through the generic functions, from
-- the row before and after it (NULL for an insert's before and a delete's after):
-- 权限: 修改权限 with all six flags; 身份: 新增身份, 修改身份, 删除身份; 人员: 新增工号,
-- 删除工号, and for a change 重设口令 (口令 changed), 解锁工号 (the failures or the wait
-- cleared) or 修改工号 (姓名 or 身份 changed, and any other change).
CREATE FUNCTION {API}."记行变更"(token bytea, table_name text, before jsonb, after jsonb)
RETURNS void
LANGUAGE plpgsql VOLATILE AS $body$
DECLARE
    shown jsonb := coalesce(after, before);
    people text[] := ARRAY['姓名', '身份'];
    was text[];
    now_values text[];
    recorded boolean := false;
BEGIN
    IF table_name = '权限' THEN
        PERFORM {API}."记会话日志"(token, '修改权限', coalesce(shown ->> '权限编号', ''),
                                   {A}."权限变更文"(before, after), false);
    ELSIF table_name = '身份' AND before IS NULL THEN
        PERFORM {API}."记会话日志"(token, '新增身份', coalesce(after ->> '编号', ''),
                                   {A}."字段对文"(ARRAY['名称'], ARRAY[after ->> '名称']), false);
    ELSIF table_name = '身份' AND after IS NULL THEN
        PERFORM {API}."记会话日志"(token, '删除身份', coalesce(before ->> '编号', ''),
                                   {A}."字段对文"(ARRAY['名称'], ARRAY[before ->> '名称']), false);
    ELSIF table_name = '身份' THEN
        PERFORM {API}."记会话日志"(token, '修改身份', coalesce(after ->> '编号', ''),
                                   {A}."字段变更文"(ARRAY['编号', '名称'],
                                                    ARRAY[before ->> '编号', before ->> '名称'],
                                                    ARRAY[after ->> '编号', after ->> '名称']),
                                   false);
    ELSIF table_name = '人员' THEN
        IF before IS NOT NULL THEN
            was := ARRAY[before ->> '姓名', concat(before ->> '密级编号', ' ', before ->> '密级名称')];
        END IF;
        IF after IS NOT NULL THEN
            now_values := ARRAY[after ->> '姓名', concat(after ->> '密级编号', ' ', after ->> '密级名称')];
        END IF;
        IF before IS NULL THEN
            PERFORM {API}."记会话日志"(token, '新增工号', coalesce(after ->> '编号', ''),
                                       {A}."字段对文"(people, now_values), false);
            RETURN;
        END IF;
        IF after IS NULL THEN
            PERFORM {API}."记会话日志"(token, '删除工号', coalesce(before ->> '编号', ''),
                                       {A}."字段对文"(people, was), false);
            RETURN;
        END IF;
        IF coalesce(before ->> '口令', '') <> coalesce(after ->> '口令', '') THEN
            PERFORM {API}."记会话日志"(token, '重设口令', coalesce(after ->> '编号', ''), '', false);
            recorded := true;
        ELSIF ({A}."失败数"(before ->> '失败次数') > 0 OR before ->> '锁定至' IS NOT NULL)
              AND {A}."失败数"(after ->> '失败次数') = 0 AND after ->> '锁定至' IS NULL THEN
            PERFORM {API}."记会话日志"(token, '解锁工号', coalesce(after ->> '编号', ''), '', false);
            recorded := true;
        END IF;
        IF NOT recorded OR was IS DISTINCT FROM now_values THEN
            PERFORM {API}."记会话日志"(token, '修改工号', coalesce(after ->> '编号', ''),
                                       {A}."字段变更文"(people, was, now_values), false);
        END IF;
    END IF;
END
$body$;

-- The journal's rows a filter lets through: the operator's job number whole, ASCII
-- letter case ignored; the event whole; `since` inclusive, `until` exclusive (the times'
-- text, all of one form, sorts as the times do); none outside the row numbers from
-- `first_row` to `last_row`. The parameters $1 to $6 as journal_count and journal_rows
-- bind them.
CREATE FUNCTION {API}."日志条件"(operator_no text, event text, since timestamptz,
                                until timestamptz, first_row bigint, last_row bigint)
RETURNS text
LANGUAGE sql IMMUTABLE AS $body$
SELECT concat_ws(' AND ', 'true',
                 CASE WHEN coalesce(operator_no, '') <> ''
                      THEN 'lower("操作员"::text COLLATE "C") = $1' END,
                 CASE WHEN coalesce(event, '') <> '' THEN '"事件"::text = $2' END,
                 CASE WHEN since IS NOT NULL THEN '"时间" >= $3' END,
                 CASE WHEN until IS NOT NULL THEN '"时间" < $4' END,
                 CASE WHEN first_row IS NOT NULL THEN '"行号" >= $5' END,
                 CASE WHEN last_row IS NOT NULL THEN '"行号" <= $6' END)
$body$;

-- The account rules of 工号管理 on the generic writes too, checked after the write of
-- `table_name` (the row `deleted_row` deleted, where one was): nobody deletes the own
-- job number, and some operator can still enter 系统维护. The hash of a password written
-- there must be one the program makes (empty: no password).
CREATE FUNCTION {API}."守账号"(acting bigint, served regclass, deleted_row bigint,
                              columns text[], "values" text[]) RETURNS void
LANGUAGE plpgsql STABLE AS $body$
DECLARE
    accounts regclass := to_regclass(format('%I.%I', {A_TEXT}, '人员'));
    at integer := array_position(columns, '口令');
BEGIN
    IF served = accounts AND at IS NOT NULL AND coalesce($5[at], '') <> ''
       AND NOT {A}."新散列合式"($5[at]) THEN
        RAISE EXCEPTION '口令的散列值格式不对' USING ERRCODE = 'RS003';
    END IF;
    IF served = accounts AND deleted_row = acting THEN
        RAISE EXCEPTION '不能删除自己的工号!' USING ERRCODE = 'RS004';
    END IF;
    IF NOT EXISTS (SELECT FROM {A}."人员" p WHERE {A}."可维护"(p."密级编号"::text)) THEN
        RAISE EXCEPTION '至少要保留一个能进入系统维护的工号!' USING ERRCODE = 'RS004';
    END IF;
END
$body$;

CREATE FUNCTION {API}.job_number_exists(job_number text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER AS $body$
SELECT EXISTS (SELECT FROM {A}."人员" p
                WHERE lower(p."编号"::text COLLATE "C") = lower(job_number COLLATE "C"))
$body$;

-- The sign-in of earlier desks, which know no refusal by the limit: a refused attempt
-- reads as a wrong password to them.
CREATE FUNCTION {API}.sign_in(job_number text, password text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea)
LANGUAGE sql VOLATILE SECURITY DEFINER AS $body$
SELECT CASE WHEN l.status IN ('throttled', 'locked') THEN 'wrong_password' ELSE l.status END,
       l.name, l.level_number, l.level_name, l.token
  FROM {API}."登录并记"(job_number, password, NULL, NULL) l
$body$;

-- The sign-in with the account state: the refusals of the limit, the forced change
-- (with the stamp change_password compares against) and the workstation recorded.
CREATE FUNCTION {API}.sign_in_at(job_number text, password text, workstation text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea,
              stored_number text, must_change boolean, seconds_left integer, stamp text)
LANGUAGE sql VOLATILE SECURITY DEFINER AS $body$
SELECT l.status, l.name, l.level_number, l.level_name, l.token, l.stored_number, l.must_change,
       l.seconds_left, l.stamp
  FROM {API}."登录并记"(job_number, password, workstation, NULL) l
$body$;

-- The sign-in of this version's desks: also the system user, which the session keeps
-- for the journal, and the reason when the journal could not take the sign-in's row.
CREATE FUNCTION {API}.sign_in_as(job_number text, password text, workstation text,
                                 system_user_name text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea,
              stored_number text, must_change boolean, seconds_left integer, stamp text,
              journal_warning text)
LANGUAGE sql VOLATILE SECURITY DEFINER AS $body$
SELECT * FROM {API}."登录并记"(job_number, password, workstation, system_user_name)
$body$;

-- The signed-in operator's own password, checked under the limit as a sign-in is: a
-- mismatch counts as a failed sign-in, and is recorded as one; a match gives the
-- stored value's stamp.
CREATE FUNCTION {API}.check_password(token bytea, password text)
RETURNS TABLE(status text, seconds_left integer, stamp text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    person bigint;
    operator record;
    limited record;
    failures integer;
BEGIN
    person := {A}."查会话"(token, '口令', false);
    SELECT p."口令"::text AS hash, p."失败次数"::text AS failures, p."锁定至"::text AS wait
      INTO operator FROM {A}."人员" p WHERE p."行号" = person FOR UPDATE;
    IF NOT FOUND THEN
        status := 'no_such_number';
        RETURN NEXT;
        RETURN;
    END IF;
    SELECT * INTO limited FROM {A}."限制"(operator.failures, operator.wait);
    IF limited.refusal IS NOT NULL THEN
        status := limited.refusal;
        seconds_left := limited.seconds_left;
    ELSIF {A}."核对口令"(operator.hash, password) THEN
        status := 'match';
        stamp := {A}."印记"(operator.hash);
    ELSE
        failures := {A}."记失败"(person);
        status := 'mismatch';
        PERFORM {API}."记会话日志"(token,
                                   CASE WHEN failures >= {LOCK_FAILURES} THEN '工号锁定' ELSE '登录失败' END,
                                   NULL, '失败次数：' || failures, true);
    END IF;
    RETURN NEXT;
END
$body$;

-- Stores the signed-in operator's new hash where the stored value is still the one
-- `matched_stamp` names, and clears the forced change; only a hash of the form the
-- password check takes. Recorded as 修改口令, "须改口令" where it was the forced change.
CREATE FUNCTION {API}.change_password(token bytea, matched_stamp text, new_hash text)
RETURNS TABLE(status text, stamp text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    person bigint;
    stored text;
    forced boolean;
BEGIN
    person := {A}."查会话"(token, '口令', false);
    IF NOT {A}."新散列合式"(new_hash) THEN
        RAISE EXCEPTION '口令的散列值格式不对' USING ERRCODE = 'RS003';
    END IF;
    SELECT p."口令"::text, lower(p."须改口令"::text) IN ('true', 't', '1') INTO stored, forced
      FROM {A}."人员" p WHERE p."行号" = person FOR UPDATE;
    IF NOT FOUND OR matched_stamp IS NULL OR {A}."印记"(stored) <> matched_stamp THEN
        status := 'changed_meanwhile';
        RETURN NEXT;
        RETURN;
    END IF;
    UPDATE {A}."人员" p SET "口令" = new_hash, "须改口令" = false WHERE p."行号" = person;
    -- The account had to choose a new password: the forced change right after a sign-in.
    PERFORM {API}."记会话日志"(token, '修改口令', NULL,
                               CASE WHEN forced THEN '须改口令' ELSE '' END, false);
    status := 'changed';
    stamp := {A}."印记"(new_hash);
    RETURN NEXT;
END
$body$;

-- 工号管理's actions, each for an operator who may maintain the system, its checks, its
-- write and its journal row in one transaction. Refusals are RS004 with the message to show;
-- the personnel table is locked against the others' actions for the checks that read it all.
CREATE FUNCTION {API}.add_operator(token bytea, job_no text, operator_name text, level_no text,
                                   level_name text, hash text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    refused_in text;
    refused_table text;
    refused_by text;
BEGIN
    PERFORM {A}."查会话"(token, '人员', true);
    IF btrim(coalesce(job_no, '')) = '' THEN
        RAISE EXCEPTION '工号不能为空!' USING ERRCODE = 'RS004';
    END IF;
    PERFORM {A}."可存"('工号', job_no), {A}."可存"('姓名', operator_name),
            {A}."可存"('密级编号', level_no), {A}."可存"('密级名称', level_name);
    IF NOT {A}."新散列合式"(hash) THEN
        RAISE EXCEPTION '口令的散列值格式不对' USING ERRCODE = 'RS003';
    END IF;
    LOCK TABLE {A}."人员" IN SHARE ROW EXCLUSIVE MODE;
    IF EXISTS (SELECT FROM {A}."人员" p
                WHERE lower(p."编号"::text COLLATE "C") = lower(job_no COLLATE "C")) THEN
        RAISE EXCEPTION '工号已存在!' USING ERRCODE = 'RS004';
    END IF;
    INSERT INTO {A}."人员" ("编号", "口令", "姓名", "密级编号", "密级名称", "须改口令", "失败次数")
         VALUES (job_no, hash, operator_name, level_no, level_name, true, 0);
    PERFORM {API}."记会话日志"(token, '新增工号', job_no,
                               {A}."字段对文"(ARRAY['姓名', '身份'],
                                              ARRAY[operator_name, concat(level_no, ' ', level_name)]),
                               false);
EXCEPTION WHEN string_data_right_truncation THEN
    RAISE EXCEPTION '工号、姓名或身份太长，存不下!' USING ERRCODE = 'RS004';
WHEN check_violation THEN
    GET STACKED DIAGNOSTICS refused_in = SCHEMA_NAME, refused_table = TABLE_NAME,
                            refused_by = CONSTRAINT_NAME;
    IF refused_table = '日志' THEN
        RAISE; -- the journal's refusal, as the desk tells it
    END IF;
    RAISE EXCEPTION '%', {A}."约束文"(refused_in, refused_table, refused_by) USING ERRCODE = 'RS004';
END
$body$;

CREATE FUNCTION {API}.update_operator(token bytea, job_no text, operator_name text,
                                      level_no text, level_name text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    person bigint;
    was record;
    refused_in text;
    refused_table text;
    refused_by text;
BEGIN
    PERFORM {A}."查会话"(token, '人员', true);
    PERFORM {A}."可存"('姓名', operator_name), {A}."可存"('密级编号', level_no),
            {A}."可存"('密级名称', level_name);
    LOCK TABLE {A}."人员" IN SHARE ROW EXCLUSIVE MODE;
    person := {A}."工号行"(job_no);
    IF {A}."取走最后维护"(person, false, level_no) THEN
        RAISE EXCEPTION '至少要保留一个能进入系统维护的工号!' USING ERRCODE = 'RS004';
    END IF;
    SELECT p."编号"::text AS number, p."姓名"::text AS name,
           concat(p."密级编号", ' ', p."密级名称") AS level
      INTO was FROM {A}."人员" p WHERE p."行号" = person;
    UPDATE {A}."人员" p SET "姓名" = operator_name, "密级编号" = level_no,
           "密级名称" = level_name
     WHERE p."行号" = person;
    PERFORM {API}."记会话日志"(token, '修改工号', was.number,
                               {A}."字段变更文"(ARRAY['姓名', '身份'], ARRAY[was.name, was.level],
                                                ARRAY[operator_name,
                                                      concat(level_no, ' ', level_name)]),
                               false);
EXCEPTION WHEN string_data_right_truncation THEN
    RAISE EXCEPTION '姓名或身份太长，存不下!' USING ERRCODE = 'RS004';
WHEN check_violation THEN
    GET STACKED DIAGNOSTICS refused_in = SCHEMA_NAME, refused_table = TABLE_NAME,
                            refused_by = CONSTRAINT_NAME;
    IF refused_table = '日志' THEN
        RAISE; -- the journal's refusal, as the desk tells it
    END IF;
    RAISE EXCEPTION '%', {A}."约束文"(refused_in, refused_table, refused_by) USING ERRCODE = 'RS004';
END
$body$;

-- A one-time password's hash: the account must change it, and starts with no failures.
CREATE FUNCTION {API}.reset_password(token bytea, job_no text, hash text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    person bigint;
BEGIN
    PERFORM {A}."查会话"(token, '人员', true);
    IF NOT {A}."新散列合式"(hash) THEN
        RAISE EXCEPTION '口令的散列值格式不对' USING ERRCODE = 'RS003';
    END IF;
    person := {A}."工号行"(job_no);
    UPDATE {A}."人员" p SET "口令" = hash, "须改口令" = true, "失败次数" = 0, "锁定至" = NULL
     WHERE p."行号" = person;
    PERFORM {API}."记会话日志"(token, '重设口令',
                               (SELECT p."编号"::text FROM {A}."人员" p WHERE p."行号" = person),
                               '', false);
END
$body$;

CREATE FUNCTION {API}.unlock_operator(token bytea, job_no text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    person bigint;
BEGIN
    PERFORM {A}."查会话"(token, '人员', true);
    person := {A}."工号行"(job_no);
    UPDATE {A}."人员" p SET "失败次数" = 0, "锁定至" = NULL WHERE p."行号" = person;
    PERFORM {API}."记会话日志"(token, '解锁工号',
                               (SELECT p."编号"::text FROM {A}."人员" p WHERE p."行号" = person),
                               '', false);
END
$body$;

CREATE FUNCTION {API}.delete_operator(token bytea, job_no text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    acting bigint;
    person bigint;
    gone record;
BEGIN
    acting := {A}."查会话"(token, '人员', true);
    LOCK TABLE {A}."人员" IN SHARE ROW EXCLUSIVE MODE;
    person := {A}."工号行"(job_no);
    IF person = acting THEN
        RAISE EXCEPTION '不能删除自己的工号!' USING ERRCODE = 'RS004';
    END IF;
    IF {A}."取走最后维护"(person, true, NULL) THEN
        RAISE EXCEPTION '至少要保留一个能进入系统维护的工号!' USING ERRCODE = 'RS004';
    END IF;
    DELETE FROM {A}."人员" p WHERE p."行号" = person
    RETURNING p."编号"::text AS number, p."姓名"::text AS name,
              concat(p."密级编号", ' ', p."密级名称") AS level INTO gone;
    PERFORM {API}."记会话日志"(token, '删除工号', gone.number,
                               {A}."字段对文"(ARRAY['姓名', '身份'], ARRAY[gone.name, gone.level]),
                               false);
END
$body$;

-- Ends the session, recorded as 退出登录; ending it never fails for the journal. Only the
-- backend that signed in ends it: a token seen elsewhere ends nothing.
CREATE FUNCTION {API}.sign_out(token bytea) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
BEGIN
    UPDATE {A}."会话" s SET "结束" = clock_timestamp()
     WHERE s."令牌摘要" = sha256(token) AND s."结束" IS NULL AND s."进程" = pg_backend_pid();
    IF FOUND THEN
        PERFORM {API}."记会话日志"(token, '退出登录', NULL, '', true);
    END IF;
END
$body$;

CREATE FUNCTION {API}.table_columns(table_name text)
RETURNS TABLE(name text, declared_type text, is_integer boolean, is_padded boolean)
LANGUAGE sql STABLE SECURITY DEFINER AS $body$
SELECT a.attname::text, format_type(a.atttypid, a.atttypmod),
       a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype),
       a.atttypid = 'bpchar'::regtype
  FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid
  JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE n.nspname = {S_TEXT} AND c.relname = table_name AND c.relkind IN ('r', 'p')
   AND c.relname NOT IN ('变更计数', '会话', '设置', '日志') AND a.attnum > 0 AND NOT a.attisdropped
 ORDER BY a.attnum
$body$;

CREATE FUNCTION {API}.table_bounds(token bytea, table_name text)
RETURNS TABLE(row_count bigint, first_row bigint, last_row bigint, write_count bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $body$
DECLARE
    served regclass;
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    served := {A}."查表"({S_TEXT}, table_name);
    RETURN QUERY EXECUTE format(
        'SELECT coalesce((SELECT c."行数" FROM {S}."变更计数" c WHERE c."表" = $1), '
        '(SELECT count(*) FROM %1$s)), min("行号")::bigint, max("行号")::bigint, '
        '(SELECT c."次数" FROM {S}."变更计数" c WHERE c."表" = $1) FROM %1$s', served)
        USING table_name;
END
$body$;

CREATE FUNCTION {API}.write_count(token bytea, table_name text) RETURNS bigint
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $body$
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    PERFORM {A}."查表"({S_TEXT}, table_name);
    RETURN (SELECT c."次数" FROM {S}."变更计数" c WHERE c."表" = table_name);
END
$body$;

CREATE FUNCTION {API}.row_numbers(token bytea, table_name text) RETURNS SETOF bigint
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $body$
DECLARE
    served regclass;
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    served := {A}."查表"({S_TEXT}, table_name);
    RETURN QUERY EXECUTE format('SELECT "行号"::bigint FROM %s ORDER BY "行号"', served);
END
$body$;

CREATE FUNCTION {API}.read_rows(token bytea, table_name text, first_row bigint, last_row bigint)
RETURNS TABLE(row_number bigint, "values" text[])
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $body$
DECLARE
    served regclass;
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    served := {A}."查表"({S_TEXT}, table_name);
    RETURN QUERY EXECUTE format(
        'SELECT "行号"::bigint, %s FROM %s WHERE "行号" BETWEEN $1 AND $2 ORDER BY "行号"',
        {A}."值列"(served), served) USING first_row, last_row;
END
$body$;

CREATE FUNCTION {API}.read_row(token bytea, table_name text, at_row bigint, direction integer)
RETURNS TABLE(row_number bigint, "values" text[])
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $body$
DECLARE
    served regclass;
    condition text;
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    served := {A}."查表"({S_TEXT}, table_name);
    condition := CASE direction
        WHEN 0 THEN '"行号" = $1'
        WHEN 1 THEN '($1 IS NULL OR "行号" > $1) ORDER BY "行号"'
        WHEN -1 THEN '($1 IS NULL OR "行号" < $1) ORDER BY "行号" DESC' END;
    IF condition IS NULL THEN
        RAISE EXCEPTION '读行的方向 % 不是 -1、0 或 1', direction USING ERRCODE = 'RS003';
    END IF;
    RETURN QUERY EXECUTE format('SELECT "行号"::bigint, %s FROM %s WHERE %s LIMIT 1',
                                {A}."值列"(served), served, condition) USING at_row;
END
$body$;

-- A lookup and the table's write count in one call, read in one snapshot: the row
-- found (row_number NULL when none) and whether others have written since the last look.
CREATE FUNCTION {API}.locate_row(token bytea, table_name text, column_name text, value text,
                                 how text)
RETURNS TABLE(row_number bigint, "values" text[], write_count bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $body$
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    write_count := (SELECT c."次数" FROM {S}."变更计数" c WHERE c."表" = table_name);
    SELECT f.row_number, f."values" INTO row_number, "values"
      FROM {A}."找行"({S_TEXT}, table_name, column_name, how, value) f;
    RETURN NEXT;
END
$body$;

-- The lookup alone, as desks of the earlier version ask for it.
CREATE FUNCTION {API}.find_row(token bytea, table_name text, column_name text, value text,
                               how text)
RETURNS TABLE(row_number bigint, "values" text[])
LANGUAGE sql STABLE SECURITY DEFINER AS $body$
SELECT l.row_number, l."values"
  FROM {API}.locate_row(token, table_name, column_name, value, how) l
 WHERE l.row_number IS NOT NULL
$body$;

CREATE FUNCTION {API}.insert_row(token bytea, table_name text, columns text[], "values" text[])
RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    acting bigint;
    served regclass;
    names text[] := '{}';
    casts text[] := '{}';
    added bigint;
    after jsonb;
    refused_state text;
    refused_in text;
    refused_table text;
    refused_by text;
BEGIN
    acting := {A}."查会话"(token, table_name, true);
    served := {A}."查表"({S_TEXT}, table_name);
    IF coalesce(cardinality(columns), 0) <> coalesce(cardinality($4), 0) THEN
        RAISE EXCEPTION '列与值的个数不同' USING ERRCODE = 'RS003';
    END IF;
    FOR i IN 1 .. coalesce(cardinality(columns), 0) LOOP
        IF columns[i] = '行号' THEN
            RAISE EXCEPTION '行号由服务器给出' USING ERRCODE = 'RS003';
        END IF;
        names := names || format('%I', columns[i]);
        casts := casts || format('$1[%s]::%s', i, {A}."查列"(served, columns[i]));
    END LOOP;
    IF cardinality(names) = 0 THEN
        EXECUTE format('INSERT INTO %s AS t DEFAULT VALUES RETURNING t."行号", to_jsonb(t)',
                       served) INTO added, after;
    ELSE
        EXECUTE format('INSERT INTO %s AS t (%s) VALUES (%s) RETURNING t."行号", to_jsonb(t)',
                       served, array_to_string(names, ', '), array_to_string(casts, ', '))
            INTO added, after USING $4;
    END IF;
    IF table_name IN ('人员', '身份', '权限') AND {API}."有日志"() THEN
        PERFORM {API}."记行变更"(token, table_name, NULL, after);
    END IF;
    IF table_name IN ('人员', '身份', '权限') THEN
        PERFORM {API}."守账号"(acting, served, NULL, columns, $4);
    END IF;
    RETURN added;
EXCEPTION WHEN integrity_constraint_violation THEN
    GET STACKED DIAGNOSTICS refused_state = RETURNED_SQLSTATE, refused_in = SCHEMA_NAME,
                            refused_table = TABLE_NAME, refused_by = CONSTRAINT_NAME;
    IF refused_table = '日志' THEN
        RAISE; -- the journal's refusal, as the desk tells it
    END IF;
    RAISE EXCEPTION '%', {A}."约束文"(refused_in, refused_table, refused_by)
        USING ERRCODE = refused_state, TABLE = refused_table;
END
$body$;

CREATE FUNCTION {API}.update_row(token bytea, table_name text, row_number bigint,
                                 columns text[], "values" text[]) RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    acting bigint;
    served regclass;
    settings text[] := '{}';
    changed bigint := 0;
    before jsonb[];
    after jsonb;
    refused_state text;
    refused_in text;
    refused_table text;
    refused_by text;
BEGIN
    acting := {A}."查会话"(token, table_name, true);
    served := {A}."查表"({S_TEXT}, table_name);
    IF coalesce(cardinality(columns), 0) <> coalesce(cardinality($5), 0) THEN
        RAISE EXCEPTION '列与值的个数不同' USING ERRCODE = 'RS003';
    END IF;
    FOR i IN 1 .. coalesce(cardinality(columns), 0) LOOP
        IF columns[i] = '行号' THEN
            RAISE EXCEPTION '行号由服务器给出' USING ERRCODE = 'RS003';
        END IF;
        settings := settings || format('%I = $1[%s]::%s', columns[i], i,
                                       {A}."查列"(served, columns[i]));
    END LOOP;
    IF cardinality(settings) = 0 THEN
        settings := ARRAY['"行号" = "行号"']; -- no column changes: the row is still counted
    END IF;
    IF NOT (table_name IN ('人员', '身份', '权限') AND {API}."有日志"()) THEN
        EXECUTE format('UPDATE %s SET %s WHERE "行号" = $2', served,
                       array_to_string(settings, ', ')) USING $5, $3;
        GET DIAGNOSTICS changed = ROW_COUNT;
        IF table_name IN ('人员', '身份', '权限') THEN
            PERFORM {API}."守账号"(acting, served, NULL, columns, $5);
        END IF;
        RETURN changed;
    END IF;
    -- The rows as they were, locked, then each as it is now: one record per row changed
    -- (a row number that is no key, in a table made by hand, pairs them in the order read).
    -- Each table in a statement of its own, which keeps its plan: "查表" found the very
    -- table of that name in the tables schema.
    IF table_name = '权限' THEN
        SELECT array_agg(to_jsonb(t)) INTO before
          FROM (SELECT * FROM {S}."权限" r WHERE r."行号" = $3 FOR UPDATE) t;
    ELSIF table_name = '身份' THEN
        SELECT array_agg(to_jsonb(t)) INTO before
          FROM (SELECT * FROM {S}."身份" r WHERE r."行号" = $3 FOR UPDATE) t;
    ELSE
        SELECT array_agg(to_jsonb(t)) INTO before
          FROM (SELECT * FROM {S}."人员" r WHERE r."行号" = $3 FOR UPDATE) t;
    END IF;
    FOR after IN EXECUTE format('UPDATE %s AS t SET %s WHERE "行号" = $2 RETURNING to_jsonb(t)',
                                served, array_to_string(settings, ', ')) USING $5, $3 LOOP
        changed := changed + 1;
        PERFORM {API}."记行变更"(token, table_name, before[changed], after);
    END LOOP;
    IF table_name IN ('人员', '身份', '权限') THEN
        PERFORM {API}."守账号"(acting, served, NULL, columns, $5);
    END IF;
    RETURN changed;
EXCEPTION WHEN integrity_constraint_violation THEN
    GET STACKED DIAGNOSTICS refused_state = RETURNED_SQLSTATE, refused_in = SCHEMA_NAME,
                            refused_table = TABLE_NAME, refused_by = CONSTRAINT_NAME;
    IF refused_table = '日志' THEN
        RAISE; -- the journal's refusal, as the desk tells it
    END IF;
    RAISE EXCEPTION '%', {A}."约束文"(refused_in, refused_table, refused_by)
        USING ERRCODE = refused_state, TABLE = refused_table;
END
$body$;

CREATE FUNCTION {API}.delete_row(token bytea, table_name text, row_number bigint)
RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    acting bigint;
    served regclass;
    deleted bigint := 0;
    before jsonb;
BEGIN
    acting := {A}."查会话"(token, table_name, true);
    served := {A}."查表"({S_TEXT}, table_name);
    IF NOT (table_name IN ('人员', '身份', '权限') AND {API}."有日志"()) THEN
        EXECUTE format('DELETE FROM %s WHERE "行号" = $1', served) USING $3;
        GET DIAGNOSTICS deleted = ROW_COUNT;
        IF table_name IN ('人员', '身份', '权限') THEN
            PERFORM {API}."守账号"(acting, served, $3, NULL, NULL);
        END IF;
        RETURN deleted;
    END IF;
    FOR before IN EXECUTE format('DELETE FROM %s AS t WHERE "行号" = $1 RETURNING to_jsonb(t)',
                                 served) USING $3 LOOP
        deleted := deleted + 1;
        PERFORM {API}."记行变更"(token, table_name, before, NULL);
    END LOOP;
    IF table_name IN ('人员', '身份', '权限') THEN
        PERFORM {API}."守账号"(acting, served, $3, NULL, NULL);
    END IF;
    RETURN deleted;
END
$body$;

CREATE FUNCTION {API}.lock_for_write(token bytea, table_name text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $body$
DECLARE
    served regclass;
BEGIN
    PERFORM {A}."查会话"(token, table_name, true);
    served := {A}."查表"({S_TEXT}, table_name);
    EXECUTE format('LOCK TABLE %s IN SHARE ROW EXCLUSIVE MODE', served);
END
$body$;

-- Whether the tables schema has a journal; asks for no session, as table_columns.
CREATE FUNCTION {API}.journal_exists() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER AS $body$
SELECT {API}."有日志"()
$body$;

-- The journal for an operator who may enter 系统维护 (RS002 otherwise): how many rows
-- the filter lets through ("日志条件"; an empty text or NULL filters nothing), and the
-- oldest and the newest row number among them, which journal_rows then takes: rows
-- recorded later do not move the positions, and a page is looked for where the rows
-- are (a range of times is one of row numbers too, which the planner cannot know).
-- No row where the tables schema has no journal. Unfiltered, the count the
-- write-counting triggers keep, unless it cannot be right, and the ends off the key.
CREATE FUNCTION {API}.journal_count(token bytea, operator_no text, event text,
                                    since timestamptz, until timestamptz)
RETURNS TABLE(row_count bigint, first_row bigint, last_row bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $body$
BEGIN
    PERFORM {A}."查会话"(token, '日志', false);
    IF NOT {API}."有日志"() THEN
        RETURN;
    END IF;
    IF coalesce(operator_no, '') = '' AND coalesce(event, '') = '' AND since IS NULL
       AND until IS NULL THEN
        -- One snapshot for all of it: the function's.
        first_row := (SELECT min(j."行号") FROM {S}."日志" j);
        last_row := (SELECT max(j."行号") FROM {S}."日志" j);
        row_count := (SELECT c."行数" FROM {S}."变更计数" c WHERE c."表" = '日志');
        IF last_row IS NULL THEN
            row_count := 0;
            RETURN NEXT;
            RETURN;
        END IF;
        IF row_count > 0 AND row_count - 1 <= last_row - first_row THEN
            RETURN NEXT;
            RETURN;
        END IF;
    END IF;
    RETURN QUERY EXECUTE 'SELECT count(*), min("行号")::bigint, max("行号")::bigint FROM '
                         '{S}."日志" WHERE ' ||
                         {API}."日志条件"(operator_no, event, since, until, NULL, NULL)
        USING lower(operator_no COLLATE "C"), event, {A}."时刻文"(since), {A}."时刻文"(until);
END
$body$;

-- Up to `row_count` of those rows, none outside `first_row` to `last_row` (NULL: no
-- bound), from `row_position` on (0 the first), newest first or oldest first: in the
-- order of the row numbers, the journal's own. Each index leads with its filter's
-- column and goes on by row number, so that a page is read off one index; a position
-- further on skips as many index entries.
CREATE FUNCTION {API}.journal_rows(token bytea, operator_no text, event text,
                                   since timestamptz, until timestamptz, first_row bigint,
                                   last_row bigint, row_position bigint, row_count integer,
                                   oldest_first boolean)
RETURNS TABLE(logged_at text, workstation text, os_user text, operator_job text,
              event_name text, target text, details text)
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $body$
BEGIN
    PERFORM {A}."查会话"(token, '日志', false);
    IF NOT {API}."有日志"() OR coalesce(row_count, 0) <= 0 THEN
        RETURN;
    END IF;
    RETURN QUERY EXECUTE
        'SELECT "时间"::text, "工作站"::text, "系统用户"::text, "操作员"::text, "事件"::text, '
        '"对象"::text, "内容"::text FROM {S}."日志" WHERE ' ||
        {API}."日志条件"(operator_no, event, since, until, first_row, last_row) ||
        ' ORDER BY "行号" ' || CASE WHEN oldest_first THEN 'ASC' ELSE 'DESC' END ||
        ' OFFSET $7 LIMIT $8'
        USING lower(operator_no COLLATE "C"), event, {A}."时刻文"(since), {A}."时刻文"(until),
              first_row, last_row, greatest(coalesce(row_position, 0), 0), row_count;
END
$body$;
