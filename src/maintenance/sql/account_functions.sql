-- The private functions of the accounts schema {A}, the owner's alone: the password check,
-- the sessions, the account state and the texts the journal keeps. None is granted to a
-- workstation; the granted functions (api_functions.sql) call them as the owner.
--
-- Placeholders, filled by the program as quoted identifiers and literals: {A} the accounts
-- schema; {FREE_FAILURES}, {LOCK_FAILURES}, {FIRST_WAIT}, {LONGEST_WAIT} the sign-in limit's
-- figures (seconds). safe_path.sql, run after this file, gives each function its path and
-- takes EXECUTE from PUBLIC.

-- The password check. Reads the stored value's form first, with the program's own bounds
-- (src/data/Password.h), so that a hand-edited value never makes the check run long or
-- take much memory; then libsodium's own check, so that every hash the program made
-- verifies unchanged.
CREATE FUNCTION {A}."核对口令"(stored text, typed text) RETURNS boolean
LANGUAGE plpython3u AS $python$
import re
# A parameter is read-only here: assigning to it would make it a new local name.
password = '' if typed is None else typed
if stored is None or stored == '':
    return password == ''
number = '(0|[1-9][0-9]{0,9})'
form = re.fullmatch(r'\$argon2id\$v=19\$m=' + number + ',t=' + number + ',p=' + number +
                    r'\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+', stored)
if len(stored) >= 128 or form is None:
    return False
memory, passes, lanes = (int(form.group(i)) for i in (1, 2, 3))
if not (65536 <= memory <= 1048576 and 1 <= passes <= 10 and 1 <= lanes <= 8):
    return False
import nacl.exceptions
import nacl.pwhash
try:
    return nacl.pwhash.verify(stored.encode('ascii'), password.encode('utf-8'))
except (nacl.exceptions.CryptoError, ValueError):
    return False
$python$;

CREATE FUNCTION {A}."新令牌"() RETURNS bytea
LANGUAGE plpython3u AS $python$
import os
return os.urandom(32)
$python$;

-- The sessions this very backend has signed in or found bound to it: a later backend,
-- even one that reuses the process number, starts with none, and no caller but the
-- owner's functions can run Python to add one. Runs no SQL, so it needs no path of its own.
CREATE FUNCTION {A}."连接会话"(digest bytea, action text) RETURNS boolean
LANGUAGE plpython3u AS $python$
sessions = GD.setdefault('renshi_sessions', set())
if action == 'add':
    sessions.add(digest)
    return True
return digest in sessions
$python$;

-- Refuses a call inside a transaction whose snapshot outlives its statements (repeatable
-- read, serializable): rights, sessions and passwords are read as they are now, never as a
-- transaction the caller began earlier saw them.
CREATE FUNCTION {A}."现读"() RETURNS void
LANGUAGE plpgsql STABLE AS $body$
BEGIN
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        RAISE EXCEPTION '服务器的函数只在 read committed 的事务中运行（这里是 %）',
            current_setting('transaction_isolation') USING ERRCODE = 'RS006';
    END IF;
END
$body$;

-- The session of `token` on this very connection (a token copied to another connection,
-- or kept over a reconnect, names none), not ended and at most 10 hours old at this very
-- moment (not the transaction's start); while the operator must change the password, only
-- for that (`table_name` '口令'); for a write
-- of the three tables, and for any look at the journal, also the operator's right to
-- maintain the system at this moment.
-- The backend's start is compared once per session and backend: reading it takes a copy
-- of every backend's status, which would cost more than the rest of a lookup.
CREATE FUNCTION {A}."查会话"(token bytea, table_name text, writing boolean) RETURNS bigint
LANGUAGE plpgsql AS $body$
DECLARE
    operator bigint;
    digest bytea;
    started timestamptz;
    level text;
    allowed boolean;
    forced boolean;
BEGIN
    PERFORM {A}."现读"();
    IF token IS NOT NULL AND octet_length(token) = 32 THEN
        digest := sha256(token);
        SELECT s."人员行号", s."进程开始", lower(p."须改口令"::text) IN ('true', 't', '1')
          INTO operator, started, forced
          FROM {A}."会话" s LEFT JOIN {A}."人员" p ON p."行号" = s."人员行号"
         WHERE s."令牌摘要" = digest AND s."结束" IS NULL
           AND s."开始" > clock_timestamp() - interval '10 hours'
           AND s."进程" = pg_backend_pid();
    END IF;
    IF operator IS NOT NULL AND NOT {A}."连接会话"(digest, 'has') THEN
        IF started = (SELECT a.backend_start FROM pg_stat_get_activity(pg_backend_pid()) a) THEN
            PERFORM {A}."连接会话"(digest, 'add');
        ELSE
            operator := NULL;
        END IF;
    END IF;
    IF operator IS NULL THEN
        RAISE EXCEPTION '没有有效的登录会话' USING ERRCODE = 'RS001';
    END IF;
    IF forced AND table_name IS DISTINCT FROM '口令' THEN
        RAISE EXCEPTION '须先修改口令' USING ERRCODE = 'RS007';
    END IF;
    IF (writing AND table_name IN ('人员', '身份', '权限')) OR table_name = '日志' THEN
        SELECT p."密级编号"::text INTO level FROM {A}."人员" p WHERE p."行号" = operator;
        IF FOUND THEN
            SELECT r."系统维护" IS DISTINCT FROM false INTO allowed FROM {A}."权限" r
             WHERE lower(r."权限编号"::text COLLATE "C") = lower(level COLLATE "C")
             ORDER BY r."行号" LIMIT 1;
        END IF;
        IF allowed IS NOT TRUE AND table_name = '日志' THEN
            RAISE EXCEPTION '操作员无权查看日志' USING ERRCODE = 'RS002';
        ELSIF allowed IS NOT TRUE THEN
            RAISE EXCEPTION '操作员无权修改表 %', table_name USING ERRCODE = 'RS002';
        END IF;
    END IF;
    RETURN operator;
END
$body$;

-- A table the functions serve: in the tables schema, with integer row numbers, and none
-- of the tables the server keeps for itself; nor the journal, which its own functions
-- write and let only maintenance read.
CREATE FUNCTION {A}."查表"(tables_schema text, table_name text) RETURNS regclass
LANGUAGE plpgsql STABLE AS $body$
DECLARE
    found_table regclass;
BEGIN
    SELECT c.oid INTO found_table FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE n.nspname = tables_schema AND c.relname = table_name AND c.relkind IN ('r', 'p')
       AND c.relname NOT IN ('变更计数', '会话', '设置', '日志')
       AND EXISTS (SELECT FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = '行号'
                      AND NOT a.attisdropped
                      AND a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype));
    IF found_table IS NULL THEN
        RAISE EXCEPTION '服务器不提供表 %', coalesce(table_name, '(空)') USING ERRCODE = 'RS003';
    END IF;
    RETURN found_table;
END
$body$;

-- The statement of a lookup by `column_name`, its value the parameter $1, compared as
-- `how` says, after the checks of "查表" and "查列". "找行" keeps what it makes, so that
-- the catalog is read only when a backend first looks a table up this way.
CREATE FUNCTION {A}."查找句"(tables_schema text, table_name text, column_name text, how text)
RETURNS text
LANGUAGE plpgsql STABLE AS $body$
DECLARE
    found_table regclass := {A}."查表"(tables_schema, table_name);
    condition text;
BEGIN
    PERFORM {A}."查列"(found_table, column_name);
    IF column_name = '口令' THEN
        RAISE EXCEPTION '不按口令查找' USING ERRCODE = 'RS003';
    END IF;
    -- 'folded' is the very expression of the column's index, so that the index serves it.
    condition := CASE how
        WHEN 'exact' THEN format('%I::text = $1', column_name)
        WHEN 'folded' THEN format('lower(%I::text COLLATE "C") = $1', column_name)
        WHEN 'empty' THEN format('(%1$I IS NULL OR %1$I::text = '''')', column_name)
        WHEN 'null' THEN format('%I IS NULL', column_name)
        WHEN 'flag' THEN format('%I = $1::boolean', column_name) END;
    IF condition IS NULL THEN
        RAISE EXCEPTION '不认识的查找方式 %', coalesce(how, '(空)') USING ERRCODE = 'RS003';
    END IF;
    RETURN format('SELECT "行号"::bigint AS row_number, %s AS "values" FROM %s WHERE %s '
                  'ORDER BY "行号" LIMIT 1', {A}."值列"(found_table), found_table, condition);
END
$body$;

-- The row a lookup finds, by the statement "查找句" makes, prepared once per backend and
-- kept while the table's number of columns stays (a column added would be missing from
-- its values): planning that statement anew at every call would cost more than the rest
-- of a lookup. A kept statement that fails (a column dropped or renamed since) is
-- forgotten, so that the next call makes it anew; only statements "查找句" made, with
-- every check passed, are kept.
CREATE FUNCTION {A}."找行"(tables_schema text, table_name text, column_name text, how text,
                          value text, OUT row_number bigint, OUT "values" text[])
LANGUAGE plpython3u AS $python$
shape = GD.get('renshi_shape')
if shape is None:
    shape = plpy.prepare('SELECT c.relnatts FROM pg_catalog.pg_class c '
                         'JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace '
                         'WHERE n.nspname = $1 AND c.relname = $2', ['text', 'text'])
    GD['renshi_shape'] = shape
found = plpy.execute(shape, [tables_schema, table_name])
columns = found[0]['relnatts'] if found.nrows() > 0 else None
key = (tables_schema, table_name, column_name, how)
kept = GD.setdefault('renshi_lookups', {})
entry = kept.pop(key, None)
if entry is None or entry[0] != columns:
    make = plpy.prepare('SELECT {A}."查找句"($1, $2, $3, $4) AS s', ['text'] * 4)
    statement = plpy.execute(make, list(key))[0]['s']
    entry = (columns, plpy.prepare(statement, ['text']))
rows = plpy.execute(entry[1], [value], 1)
kept[key] = entry
if rows.nrows() == 0:
    return (None, None)
return (rows[0]['row_number'], rows[0]['values'])
$python$;

-- The type a column's text is cast to, without its width: a value too long for the column
-- is then refused as the column's own, never cut short.
CREATE FUNCTION {A}."查列"(served regclass, column_name text) RETURNS text
LANGUAGE plpgsql STABLE AS $body$
DECLARE
    type_name text;
BEGIN
    SELECT format_type(a.atttypid, NULL) INTO type_name FROM pg_attribute a
     WHERE a.attrelid = served AND a.attname = column_name AND a.attnum > 0
       AND NOT a.attisdropped;
    IF type_name IS NULL THEN
        RAISE EXCEPTION '表 % 中没有列 %', served, coalesce(column_name, '(空)')
            USING ERRCODE = 'RS003';
    END IF;
    RETURN type_name;
END
$body$;

-- The values of a row, every column but the row number in column order, as text; a
-- column named 口令 never gives its value: '*' where a password is set, NULL where it is
-- empty, so that 工号管理 can tell an account without one. In PL/pgSQL, whose statements
-- keep their plans for the session: a function in SQL would plan its query anew at every
-- lookup.
CREATE FUNCTION {A}."值列"(served regclass) RETURNS text
LANGUAGE plpgsql STABLE AS $body$
BEGIN
    RETURN (SELECT 'ARRAY[' || coalesce(string_agg(CASE WHEN a.attname = '口令'
                                                   THEN format('CASE WHEN %I::text <> '''' '
                                                               'THEN ''*'' END', a.attname)
                                                   ELSE format('%I::text', a.attname) END,
                                              ', ' ORDER BY a.attnum), '') || ']::text[]'
              FROM pg_attribute a
             WHERE a.attrelid = served AND a.attnum > 0 AND NOT a.attisdropped
               AND a.attname <> '行号');
END
$body$;

-- The account state of the personnel table (Schema.h): the limit on failed sign-ins
-- (SignInLimit.h) and the forced change, kept here as the table files keep them, the times
-- as UTC text "2026-12-17T15:32:36.123Z". Taken into its callers' queries as "标志文" is,
-- so without a path of its own and with every function named with its schema.
CREATE FUNCTION {A}."时刻文"(moment timestamptz) RETURNS text
LANGUAGE sql STABLE AS $body$
SELECT pg_catalog.to_char(pg_catalog.timezone('UTC', moment), 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')
$body$;

-- The stored count leniently: a number at least 0; anything else (a hand's edit) is none.
CREATE FUNCTION {A}."失败数"(stored text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $body$
DECLARE
    value double precision;
BEGIN
    BEGIN
        value := btrim(stored)::double precision;
    EXCEPTION WHEN others THEN
        RETURN 0;
    END;
    IF value IS NULL OR value = 'NaN' OR value <= 0 OR value = 'Infinity' THEN
        RETURN 0;
    END IF;
    RETURN floor(least(value, 2147483646))::integer;
END
$body$;

-- The stored wait; NULL (no wait) when empty or not a time.
CREATE FUNCTION {A}."等到"(stored text) RETURNS timestamptz
LANGUAGE plpgsql STABLE AS $body$
BEGIN
    IF stored IS NULL OR btrim(stored) !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+(Z|[+-][0-9:]+)?$' THEN
        RETURN NULL;
    END IF;
    RETURN btrim(stored)::timestamptz;
EXCEPTION WHEN others THEN
    RETURN NULL;
END
$body$;

-- The wait in seconds the `failures`-th consecutive failure starts.
CREATE FUNCTION {A}."等待秒"(failures integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $body$
SELECT CASE WHEN failures < {FREE_FAILURES} THEN 0
            ELSE least({FIRST_WAIT}::bigint << least(failures - {FREE_FAILURES}, 30),
                       {LONGEST_WAIT})::integer END
$body$;

-- 'locked', or 'throttled' with the whole seconds left (at least 1), or NULL while the
-- limit lets the operator try. A wait further away than any (a clock that was off, a
-- hand's edit) holds nobody; the count still locks.
CREATE FUNCTION {A}."限制"(stored_failures text, stored_wait text, OUT refusal text,
                          OUT seconds_left integer)
LANGUAGE plpgsql STABLE AS $body$
DECLARE
    wait_until timestamptz := {A}."等到"(stored_wait);
    left_seconds double precision;
BEGIN
    IF {A}."失败数"(stored_failures) >= {LOCK_FAILURES} THEN
        refusal := 'locked';
        RETURN;
    END IF;
    left_seconds := extract(epoch FROM wait_until - clock_timestamp());
    IF left_seconds IS NULL OR left_seconds <= 0 OR left_seconds > 900 THEN
        RETURN;
    END IF;
    refusal := 'throttled';
    seconds_left := greatest(1, ceil(left_seconds))::integer;
END
$body$;

-- Counts a failed password on the operator's row, which the caller holds locked: the
-- count as stored now plus one, and the wait it starts. Gives the new count.
CREATE FUNCTION {A}."记失败"(person bigint) RETURNS integer
LANGUAGE plpgsql VOLATILE AS $body$
DECLARE
    failures integer;
    wait integer;
BEGIN
    SELECT {A}."失败数"(p."失败次数"::text) + 1 INTO failures FROM {A}."人员" p
     WHERE p."行号" = person;
    wait := {A}."等待秒"(failures);
    UPDATE {A}."人员" p SET "失败次数" = failures,
           "锁定至" = CASE WHEN wait > 0
                        THEN {A}."时刻文"(clock_timestamp() + wait * interval '1 second') END
     WHERE p."行号" = person;
    RETURN failures;
END
$body$;

-- What a workstation may compare a stored password by without seeing it.
CREATE FUNCTION {A}."印记"(stored text) RETURNS text
LANGUAGE sql IMMUTABLE AS $body$
SELECT encode(sha256(convert_to(coalesce(stored, ''), 'UTF8')), 'hex')
$body$;

-- Whether `stored` is a hash the password check takes: the form and bounds "核对口令" reads.
CREATE FUNCTION {A}."散列合式"(stored text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE AS $body$
DECLARE
    parts text[];
BEGIN
    IF stored IS NULL OR length(stored) >= 128 THEN
        RETURN false;
    END IF;
    parts := regexp_match(stored, '^\$argon2id\$v=19\$m=(0|[1-9][0-9]{0,9}),t=(0|[1-9][0-9]{0,9}),'
                                  'p=(0|[1-9][0-9]{0,9})\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+$');
    RETURN parts IS NOT NULL AND parts[1]::bigint BETWEEN 65536 AND 1048576
       AND parts[2]::bigint BETWEEN 1 AND 10 AND parts[3]::bigint BETWEEN 1 AND 8;
END
$body$;

-- Whether `stored` is a hash the program makes itself (src/data/Password.cpp): its own
-- memory, passes and lanes, so that no caller chooses what each later sign-in costs.
CREATE FUNCTION {A}."新散列合式"(stored text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE AS $body$
BEGIN
    RETURN {A}."散列合式"(stored) AND
           stored LIKE '$argon2id$v=19$m={HASH_MEMORY},t={HASH_PASSES},p={HASH_LANES}$%';
END
$body$;

-- Text a caller gave, as the journal keeps it: every control character (CR, LF, ESC, TAB,
-- …) written as "\xHH", so that no row reads as two or moves a terminal's cursor.
CREATE FUNCTION {A}."可记"(value text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $body$
DECLARE
    shown text := value;
    found text;
BEGIN
    FOR found IN SELECT DISTINCT m[1] FROM regexp_matches(value, '([\x01-\x1f\x7f])', 'g') m LOOP
        shown := replace(shown, found, '\x' || upper(lpad(to_hex(ascii(found)), 2, '0')));
    END LOOP;
    RETURN shown;
END
$body$;

-- The program's own message for a write the constraint `constraint_name` of the table
-- `table_name` in `schema_name` refused, without the row (the server's own message shows
-- it whole, the password's hash included): "姓名太长，最多 10 个字节!" for a width check.
CREATE FUNCTION {A}."约束文"(schema_name text, table_name text, constraint_name text)
RETURNS text
LANGUAGE plpgsql STABLE AS $body$
DECLARE
    definition text;
    column_name text;
BEGIN
    SELECT pg_get_constraintdef(c.oid), a.attname INTO definition, column_name
      FROM pg_constraint c LEFT JOIN pg_attribute a
        ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]
     WHERE c.conname = constraint_name
       AND c.conrelid = to_regclass(format('%I.%I', schema_name, table_name))
     LIMIT 1;
    IF definition LIKE '%''GB18030''%' AND definition ~ '<= [0-9]+\)+$' THEN
        RETURN format('%s太长，最多 %s 个字节!', column_name,
                      substring(definition FROM '<= ([0-9]+)\)+$'));
    END IF;
    RETURN format('数据表 %s 的约束条件拒绝了该记录', table_name);
END
$body$;

-- `value` (none: the empty text) cut to what a column `width` GB18030 bytes wide keeps, as
-- its CHECK counts them: a job number typed at a failed sign-in, say, is recorded however
-- long it is.
CREATE FUNCTION {A}."截断"(value text, width integer) RETURNS text
LANGUAGE plpgsql STABLE AS $body$
DECLARE
    cut text := left(coalesce(value, ''), width);
BEGIN
    WHILE octet_length(convert_to(translate(cut, chr(7743) || chr(59335), chr(59335) || chr(7743)),
                                  'GB18030')) > width LOOP
        cut := left(cut, -1);
    END LOOP;
    RETURN cut;
END
$body$;

-- The journal's details of a row change, the text of src/data/JournalText.cpp: a flag as
-- "True", "False" or "空"; pairs "名：值" joined by "；"; a change "名：旧→新".
-- Without a path of its own, so that the query of its caller takes in its expression
-- instead of calling it (a path set at every call would cost more than the text): it is
-- the owner's alone, run only inside functions that fix the path, and names every
-- operator with its schema.
CREATE FUNCTION {A}."标志文"(value text) RETURNS text
LANGUAGE sql IMMUTABLE AS $body$
SELECT CASE WHEN value IS NULL OR value OPERATOR(pg_catalog.=) '' THEN '空'
            WHEN value OPERATOR(pg_catalog.=) 'true' THEN 'True'
            WHEN value OPERATOR(pg_catalog.=) 'false' THEN 'False' ELSE value END
$body$;

-- All six flags of a permission row before → after, in table order; a row that is none
-- (an insert's before, a delete's after) reads "空" throughout. In PL/pgSQL, whose
-- expressions keep their plans for the session, and without a query: a function in SQL
-- would plan its query anew at every change.
CREATE FUNCTION {A}."权限变更文"(before jsonb, after jsonb) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $body$
DECLARE
    flag text;
    pairs text[] := '{}';
BEGIN
    FOREACH flag IN ARRAY ARRAY['人事档案', '报表打印', '工资管理', '系统维护', '信息查询',
                                '人员管理'] LOOP
        pairs := pairs || (flag || '：' || {A}."标志文"(before ->> flag) || '→' ||
                           {A}."标志文"(after ->> flag));
    END LOOP;
    RETURN array_to_string(pairs, '；');
END
$body$;

CREATE FUNCTION {A}."字段对文"(names text[], field_values text[]) RETURNS text
LANGUAGE sql IMMUTABLE AS $body$
SELECT coalesce(string_agg(f.name || '：' || coalesce(f.value, ''), '；' ORDER BY f.n), '')
  FROM unnest(names, field_values) WITH ORDINALITY AS f(name, value, n)
 WHERE f.name IS NOT NULL
$body$;

CREATE FUNCTION {A}."字段变更文"(names text[], before text[], after text[]) RETURNS text
LANGUAGE sql IMMUTABLE AS $body$
SELECT coalesce(string_agg(f.name || '：' || coalesce(f.was, '') || '→' || coalesce(f.now, ''),
                           '；' ORDER BY f.n), '')
  FROM unnest(names, before, after) WITH ORDINALITY AS f(name, was, now, n)
 WHERE f.name IS NOT NULL AND coalesce(f.was, '') <> coalesce(f.now, '')
$body$;

-- The password step of a sign-in, on the operator's row locked for it: refused without a
-- check while the limit holds, a failure counted (`failures` the count after it), a
-- success resetting the count and recording the time and the workstation (the client's
-- address when a desk names none). The session keeps the job number, the workstation and
-- the system user for the journal's rows.
CREATE FUNCTION {A}."登录"(job_number text, password text, workstation text,
                          system_user_name text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea,
              stored_number text, must_change boolean, seconds_left integer, stamp text,
              failures integer)
LANGUAGE plpgsql VOLATILE AS $body$
DECLARE
    operator record;
    limited record;
    started timestamptz;
BEGIN
    PERFORM {A}."现读"();
    SELECT p."行号" AS number, p."编号"::text AS shown_number, p."口令"::text AS hash,
           p."姓名"::text AS shown_name, p."密级编号"::text AS level,
           p."密级名称"::text AS level_shown, p."失败次数"::text AS failures,
           p."锁定至"::text AS wait, lower(p."须改口令"::text) IN ('true', 't', '1') AS must
      INTO operator FROM {A}."人员" p
     WHERE lower(p."编号"::text COLLATE "C") = lower(job_number COLLATE "C")
     ORDER BY p."行号" LIMIT 1 FOR UPDATE;
    IF NOT FOUND THEN
        status := 'no_such_number';
        RETURN NEXT;
        RETURN;
    END IF;
    SELECT * INTO limited FROM {A}."限制"(operator.failures, operator.wait);
    IF limited.refusal IS NOT NULL THEN
        status := limited.refusal;
        seconds_left := limited.seconds_left;
        RETURN NEXT;
        RETURN;
    END IF;
    IF NOT {A}."核对口令"(operator.hash, password) THEN
        failures := {A}."记失败"(operator.number);
        status := 'wrong_password';
        RETURN NEXT;
        RETURN;
    END IF;
    SELECT a.backend_start INTO started FROM pg_stat_get_activity(pg_backend_pid()) a;
    IF started IS NULL THEN
        RAISE EXCEPTION '函数的属主看不到连接的开始时间：它需要 pg_read_all_stats';
    END IF;
    UPDATE {A}."人员" p SET "失败次数" = 0, "锁定至" = NULL,
           "最近登录" = {A}."时刻文"(clock_timestamp()),
           "最近工作站" = {A}."截断"(coalesce(workstation, host(inet_client_addr())), 64)
     WHERE p."行号" = operator.number;
    -- Sessions long over are of no use to anyone.
    DELETE FROM {A}."会话" s WHERE s."开始" < clock_timestamp() - interval '1 day';
    -- At most {MAX_SESSIONS} live sessions per operator, this one among them: the oldest end.
    UPDATE {A}."会话" s SET "结束" = clock_timestamp()
     WHERE s."令牌摘要" IN (SELECT o."令牌摘要" FROM {A}."会话" o
                           WHERE o."人员行号" = operator.number AND o."结束" IS NULL
                             AND o."开始" > clock_timestamp() - interval '10 hours'
                           ORDER BY o."开始" DESC OFFSET {MAX_SESSIONS} - 1);
    token := {A}."新令牌"();
    INSERT INTO {A}."会话" ("令牌摘要", "人员行号", "进程", "进程开始", "开始", "工号", "工作站",
                         "系统用户")
         VALUES (sha256(token), operator.number, pg_backend_pid(), started, clock_timestamp(),
                 operator.shown_number,
                 {A}."截断"(coalesce(workstation, host(inet_client_addr())), 64),
                 {A}."截断"(system_user_name, 64));
    PERFORM {A}."连接会话"(sha256(token), 'add');
    status := 'signed_in';
    name := coalesce(operator.shown_name, '');
    level_number := coalesce(operator.level, '');
    level_name := coalesce(operator.level_shown, '');
    stored_number := operator.shown_number;
    must_change := coalesce(operator.must, false);
    IF must_change THEN
        stamp := {A}."印记"(operator.hash);
    END IF;
    RETURN NEXT;
END
$body$;

-- Whether operators of identity `level` may enter 系统维护, as "查会话" reads the right.
CREATE FUNCTION {A}."可维护"(level text) RETURNS boolean
LANGUAGE sql STABLE AS $body$
SELECT coalesce((SELECT r."系统维护" IS DISTINCT FROM false FROM {A}."权限" r
                  WHERE lower(r."权限编号"::text COLLATE "C") = lower(level COLLATE "C")
                  ORDER BY r."行号" LIMIT 1), false)
$body$;

-- Whether giving the operator of row `person` the identity `new_level`, or removing it,
-- would leave nobody who may enter 系统维护 where that operator may now.
CREATE FUNCTION {A}."取走最后维护"(person bigint, removing boolean, new_level text)
RETURNS boolean
LANGUAGE plpgsql STABLE AS $body$
BEGIN
    IF NOT {A}."可维护"((SELECT p."密级编号"::text FROM {A}."人员" p WHERE p."行号" = person)) THEN
        RETURN false;
    END IF;
    IF NOT removing AND {A}."可维护"(new_level) THEN
        RETURN false;
    END IF;
    RETURN NOT EXISTS (SELECT FROM {A}."人员" p
                        WHERE p."行号" <> person AND {A}."可维护"(p."密级编号"::text));
END
$body$;

-- Refuses text a cell cannot keep or a window show (a control character), as the table
-- files' book does, with `label` naming the box.
CREATE FUNCTION {A}."可存"(label text, value text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $body$
BEGIN
    IF value ~ '[\x01-\x1f\x7f]' THEN
        RAISE EXCEPTION '%含有不能保存的字符!', label USING ERRCODE = 'RS004';
    END IF;
END
$body$;

-- The row of the operator with `job_no` (ASCII letter case ignored), locked, or the refusal.
CREATE FUNCTION {A}."工号行"(job_no text) RETURNS bigint
LANGUAGE plpgsql VOLATILE AS $body$
DECLARE
    person bigint;
BEGIN
    SELECT p."行号" INTO person FROM {A}."人员" p
     WHERE lower(p."编号"::text COLLATE "C") = lower(job_no COLLATE "C")
     ORDER BY p."行号" LIMIT 1 FOR UPDATE;
    IF person IS NULL THEN
        RAISE EXCEPTION '工号不存在!' USING ERRCODE = 'RS004';
    END IF;
    RETURN person;
END
$body$;
