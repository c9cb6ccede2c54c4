#include "ServerApi.h"

#include "SignInLimitFigures.h"
#include "SqlText.h"

#include <QList>
#include <utility>

namespace postgres {

namespace {

QByteArray QuotedLiteral(const QString &text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('\'', "''");
    return '\'' + bytes + '\'';
}

// The statement `text` with each placeholder replaced: {A} the accounts schema, {S} the
// tables schema, {S_TEXT} its name as a literal, {API} the functions' schema; and the
// sign-in limit's figures, the program's own: {FREE_FAILURES}, {LOCK_FAILURES},
// {FIRST_WAIT} and {LONGEST_WAIT} (seconds).
using Placeholders = QList<std::pair<QByteArray, QByteArray>>;
QByteArray Filled(QByteArray text, const Placeholders &placeholders) {
    using namespace SignInLimitFigures;
    static const Placeholders limit{{"{FREE_FAILURES}", QByteArray::number(FreeFailures)},
                                    {"{LOCK_FAILURES}", QByteArray::number(LockFailures)},
                                    {"{FIRST_WAIT}", QByteArray::number(FirstWaitSeconds)},
                                    {"{LONGEST_WAIT}", QByteArray::number(LongestWaitSeconds)}};
    for (const Placeholders *marks : {&placeholders, &limit}) {
        for (const auto &[mark, value] : *marks)
            text.replace(mark, value);
    }
    return text;
}

// Every function runs with the catalog alone on its path, so that no object a caller
// made can stand in for one it names.
const QByteArray kSafePath = " SET search_path = pg_catalog, pg_temp ";

QByteArray RevokeFromPublic(const QByteArray &function) {
    return "REVOKE ALL ON FUNCTION " + function + " FROM PUBLIC";
}

// The password check. Reads the stored value's form first, with the program's own bounds
// (src/data/Password.h), so that a hand-edited value never makes the check run long or
// take much memory; then libsodium's own check, so that every hash the program made
// verifies unchanged.
const char *kCheckPassword = R"sql(
CREATE FUNCTION {A}."核对口令"(stored text, typed text) RETURNS boolean
LANGUAGE plpython3u SET search_path = pg_catalog, pg_temp AS $python$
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
$python$)sql";

const char *kNewToken = R"sql(
CREATE FUNCTION {A}."新令牌"() RETURNS bytea
LANGUAGE plpython3u SET search_path = pg_catalog, pg_temp AS $python$
import os
return os.urandom(32)
$python$)sql";

// The sessions this very backend has signed in or found bound to it: a later backend,
// even one that reuses the process number, starts with none, and no caller but the
// owner's functions can run Python to add one. Runs no SQL, so it needs no path of its own.
const char *kBackendSessions = R"sql(
CREATE FUNCTION {A}."连接会话"(digest bytea, action text) RETURNS boolean
LANGUAGE plpython3u AS $python$
sessions = GD.setdefault('renshi_sessions', set())
if action == 'add':
    sessions.add(digest)
    return True
return digest in sessions
$python$)sql";

// The session of `token` on this very connection (a token copied to another connection,
// or kept over a reconnect, names none), not ended and at most 10 hours old; for a write
// of the three tables, and for any look at the journal, also the operator's right to
// maintain the system at this moment.
// The backend's start is compared once per session and backend: reading it takes a copy
// of every backend's status, which would cost more than the rest of a lookup.
const char *kCheckSession = R"sql(
CREATE FUNCTION {A}."查会话"(token bytea, table_name text, writing boolean) RETURNS bigint
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    operator bigint;
    digest bytea;
    started timestamptz;
    level text;
    allowed boolean;
BEGIN
    IF token IS NOT NULL AND octet_length(token) = 32 THEN
        digest := sha256(token);
        SELECT s."人员行号", s."进程开始" INTO operator, started FROM {A}."会话" s
         WHERE s."令牌摘要" = digest AND s."结束" IS NULL
           AND s."开始" > now() - interval '10 hours'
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
$body$)sql";

// A table the functions serve: in the tables schema, with integer row numbers, and none
// of the tables the server keeps for itself; nor the journal, which its own functions
// write and let only maintenance read.
const char *kServedTable = R"sql(
CREATE FUNCTION {A}."查表"(tables_schema text, table_name text) RETURNS regclass
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// The statement of a lookup by `column_name`, its value the parameter $1, compared as
// `how` says, after the checks of "查表" and "查列". "找行" keeps what it makes, so that
// the catalog is read only when a backend first looks a table up this way.
const char *kLookupStatement = R"sql(
CREATE FUNCTION {A}."查找句"(tables_schema text, table_name text, column_name text, how text)
RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// The row a lookup finds, by the statement "查找句" makes, prepared once per backend and
// kept while the table's number of columns stays (a column added would be missing from
// its values): planning that statement anew at every call would cost more than the rest
// of a lookup. A kept statement that fails (a column dropped or renamed since) is
// forgotten, so that the next call makes it anew; only statements "查找句" made, with
// every check passed, are kept.
const char *kFoundRow = R"sql(
CREATE FUNCTION {A}."找行"(tables_schema text, table_name text, column_name text, how text,
                          value text, OUT row_number bigint, OUT "values" text[])
LANGUAGE plpython3u SET search_path = pg_catalog, pg_temp AS $python$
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
$python$)sql";

// The type a column's text is cast to, without its width: a value too long for the column
// is then refused as the column's own, never cut short.
const char *kColumnType = R"sql(
CREATE FUNCTION {A}."查列"(served regclass, column_name text) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// The values of a row, every column but the row number in column order, as text; a
// column named 口令 never gives its value: '*' where a password is set, NULL where it is
// empty, so that 工号管理 can tell an account without one. In PL/pgSQL, whose statements
// keep their plans for the session: a function in SQL would plan its query anew at every
// lookup.
const char *kRowValues = R"sql(
CREATE FUNCTION {A}."值列"(served regclass) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// The account state of the personnel table (Schema.h): the limit on failed sign-ins
// (SignInLimit.h) and the forced change, kept here as the table files keep them, the times
// as UTC text "2026-12-17T15:32:36.123Z". Taken into its callers' queries as "标志文" is,
// so without a path of its own and with every function named with its schema.
const char *kTimeText = R"sql(
CREATE FUNCTION {A}."时刻文"(moment timestamptz) RETURNS text
LANGUAGE sql STABLE AS $body$
SELECT pg_catalog.to_char(pg_catalog.timezone('UTC', moment), 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')
$body$)sql";

// The stored count leniently: a number at least 0; anything else (a hand's edit) is none.
const char *kStoredFailures = R"sql(
CREATE FUNCTION {A}."失败数"(stored text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// The stored wait; NULL (no wait) when empty or not a time.
const char *kStoredWait = R"sql(
CREATE FUNCTION {A}."等到"(stored text) RETURNS timestamptz
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    IF stored IS NULL OR btrim(stored) !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+(Z|[+-][0-9:]+)?$' THEN
        RETURN NULL;
    END IF;
    RETURN btrim(stored)::timestamptz;
EXCEPTION WHEN others THEN
    RETURN NULL;
END
$body$)sql";

// The wait in seconds the `failures`-th consecutive failure starts.
const char *kWaitAfter = R"sql(
CREATE FUNCTION {A}."等待秒"(failures integer) RETURNS integer
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
SELECT CASE WHEN failures < {FREE_FAILURES} THEN 0
            ELSE least({FIRST_WAIT}::bigint << least(failures - {FREE_FAILURES}, 30),
                       {LONGEST_WAIT})::integer END
$body$)sql";

// 'locked', or 'throttled' with the whole seconds left (at least 1), or NULL while the
// limit lets the operator try. A wait further away than any (a clock that was off, a
// hand's edit) holds nobody; the count still locks.
const char *kLimitRefusal = R"sql(
CREATE FUNCTION {A}."限制"(stored_failures text, stored_wait text, OUT refusal text,
                          OUT seconds_left integer)
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// Counts a failed password on the operator's row, which the caller holds locked: the
// count as stored now plus one, and the wait it starts. Gives the new count.
const char *kCountFailure = R"sql(
CREATE FUNCTION {A}."记失败"(person bigint) RETURNS integer
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// What a workstation may compare a stored password by without seeing it.
const char *kStamp = R"sql(
CREATE FUNCTION {A}."印记"(stored text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
SELECT encode(sha256(convert_to(coalesce(stored, ''), 'UTF8')), 'hex')
$body$)sql";

// Whether `stored` is a hash the password check takes: the form and bounds "核对口令" reads.
const char *kWellFormedHash = R"sql(
CREATE FUNCTION {A}."散列合式"(stored text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// `value` (none: the empty text) cut to what a column `width` GB18030 bytes wide keeps, as
// its CHECK counts them: a job number typed at a failed sign-in, say, is recorded however
// long it is.
const char *kCutToWidth = R"sql(
CREATE FUNCTION {A}."截断"(value text, width integer) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    cut text := left(coalesce(value, ''), width);
BEGIN
    WHILE octet_length(convert_to(translate(cut, chr(7743) || chr(59335), chr(59335) || chr(7743)),
                                  'GB18030')) > width LOOP
        cut := left(cut, -1);
    END LOOP;
    RETURN cut;
END
$body$)sql";

// The journal's details of a row change, the text of src/data/JournalText.cpp: a flag as
// "True", "False" or "空"; pairs "名：值" joined by "；"; a change "名：旧→新".
// Without a path of its own, so that the query of its caller takes in its expression
// instead of calling it (a path set at every call would cost more than the text): it is
// the owner's alone, run only inside functions that fix the path, and names every
// operator with its schema.
const char *kFlagText = R"sql(
CREATE FUNCTION {A}."标志文"(value text) RETURNS text
LANGUAGE sql IMMUTABLE AS $body$
SELECT CASE WHEN value IS NULL OR value OPERATOR(pg_catalog.=) '' THEN '空'
            WHEN value OPERATOR(pg_catalog.=) 'true' THEN 'True'
            WHEN value OPERATOR(pg_catalog.=) 'false' THEN 'False' ELSE value END
$body$)sql";

// All six flags of a permission row before → after, in table order; a row that is none
// (an insert's before, a delete's after) reads "空" throughout. In PL/pgSQL, whose
// expressions keep their plans for the session, and without a query: a function in SQL
// would plan its query anew at every change.
const char *kPermissionChange = R"sql(
CREATE FUNCTION {A}."权限变更文"(before jsonb, after jsonb) RETURNS text
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

const char *kFieldPairs = R"sql(
CREATE FUNCTION {A}."字段对文"(names text[], field_values text[]) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
SELECT coalesce(string_agg(f.name || '：' || coalesce(f.value, ''), '；' ORDER BY f.n), '')
  FROM unnest(names, field_values) WITH ORDINALITY AS f(name, value, n)
 WHERE f.name IS NOT NULL
$body$)sql";

const char *kFieldChanges = R"sql(
CREATE FUNCTION {A}."字段变更文"(names text[], before text[], after text[]) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
SELECT coalesce(string_agg(f.name || '：' || coalesce(f.was, '') || '→' || coalesce(f.now, ''),
                           '；' ORDER BY f.n), '')
  FROM unnest(names, before, after) WITH ORDINALITY AS f(name, was, now, n)
 WHERE f.name IS NOT NULL AND coalesce(f.was, '') <> coalesce(f.now, '')
$body$)sql";

// The password step of a sign-in, on the operator's row locked for it: refused without a
// check while the limit holds, a failure counted (`failures` the count after it), a
// success resetting the count and recording the time and the workstation (the client's
// address when a desk names none). The session keeps the job number, the workstation and
// the system user for the journal's rows.
const char *kSignInBody = R"sql(
CREATE FUNCTION {A}."登录"(job_number text, password text, workstation text,
                          system_user_name text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea,
              stored_number text, must_change boolean, seconds_left integer, stamp text,
              failures integer)
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    operator record;
    limited record;
    started timestamptz;
BEGIN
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
    DELETE FROM {A}."会话" s WHERE s."开始" < now() - interval '1 day';
    token := {A}."新令牌"();
    INSERT INTO {A}."会话" ("令牌摘要", "人员行号", "进程", "进程开始", "工号", "工作站", "系统用户")
         VALUES (sha256(token), operator.number, pg_backend_pid(), started, operator.shown_number,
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
$body$)sql";

// Whether operators of identity `level` may enter 系统维护, as "查会话" reads the right.
const char *kMayMaintain = R"sql(
CREATE FUNCTION {A}."可维护"(level text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $body$
SELECT coalesce((SELECT r."系统维护" IS DISTINCT FROM false FROM {A}."权限" r
                  WHERE lower(r."权限编号"::text COLLATE "C") = lower(level COLLATE "C")
                  ORDER BY r."行号" LIMIT 1), false)
$body$)sql";

// Whether giving the operator of row `person` the identity `new_level`, or removing it,
// would leave nobody who may enter 系统维护 where that operator may now.
const char *kTakesTheLast = R"sql(
CREATE FUNCTION {A}."取走最后维护"(person bigint, removing boolean, new_level text)
RETURNS boolean
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// Refuses text a cell cannot keep or a window show (a control character), as the table
// files' book does, with `label` naming the box.
const char *kStorable = R"sql(
CREATE FUNCTION {A}."可存"(label text, value text) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    IF value ~ '[\x01-\x1f\x7f]' THEN
        RAISE EXCEPTION '%含有不能保存的字符!', label USING ERRCODE = 'RS004';
    END IF;
END
$body$)sql";

// The row of the operator with `job_no` (ASCII letter case ignored), locked, or the refusal.
const char *kOperatorRow = R"sql(
CREATE FUNCTION {A}."工号行"(job_no text) RETURNS bigint
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql";

// The granted functions: each one's signature (for the grants) and its statement.
struct ApiFunction {
    const char *signature;
    const char *statement;
};

// The journal's helpers, beside the granted functions in the functions' schema because
// they name the tables schema's journal; never granted, and run by the granted ones as
// the owner. The journal is optional, as on the files: a tables schema without one (made
// by hand, or by an earlier version) records nothing.
const ApiFunction kJournalHelpers[] = {
    // In PL/pgSQL, whose expression keeps its plan: asked at every write of the three
    // tables, a function in SQL would plan its query anew each time.
    {"\"有日志\"()", R"sql(
CREATE FUNCTION {API}."有日志"() RETURNS boolean
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    RETURN to_regclass(format('%I.%I', {S_TEXT}, '日志')) IS NOT NULL;
END
$body$)sql"},

    // One row, its time the server's (UTC, "2026-12-17T15:32:36.123Z"), each text cut to
    // its column. A journal that exists but cannot take the row refuses the whole change:
    // RS005 where its owner may not insert, else the server's own error, which names the
    // table 日志. Where `tolerant` (a sign-in, whose failures must count all the same) it
    // gives the reason back instead; only then is the row written in a subtransaction of
    // its own, which would cost more than the row itself at every change.
    {"\"记日志\"(text, text, text, text, text, text, boolean)", R"sql(
CREATE FUNCTION {API}."记日志"(workstation text, system_user_name text, operator_no text,
                              event text, target text, details text, tolerant boolean)
RETURNS text
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $body$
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
         VALUES ({A}."时刻文"(clock_timestamp()), {A}."截断"(workstation, 64),
                 {A}."截断"(system_user_name, 64), {A}."截断"(operator_no, 64),
                 {A}."截断"(event, 16), {A}."截断"(target, 64), left(coalesce(details, ''), 4000));
    RETURN NULL;
END
$body$)sql"},

    // A row for the signed-in operator of `token`: the job number, the workstation and the
    // system user its sign-in named; `target` NULL for the operator's own job number.
    {"\"记会话日志\"(bytea, text, text, text, boolean)", R"sql(
CREATE FUNCTION {API}."记会话日志"(token bytea, event text, target text, details text,
                                  tolerant boolean) RETURNS text
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql"},

    // A sign-in and its row: 登录成功 (the job number as stored), 登录失败 ("失败次数：N", or
    // "无此工号"), 工号锁定 instead of the failure that locks, 登录受限 ("等待：N秒" or
    // "已锁定"); the operator is the job number typed. A row that cannot be written leaves
    // the sign-in as it is and says why in journal_warning.
    {"\"登录并记\"(text, text, text, text)", R"sql(
CREATE FUNCTION {API}."登录并记"(job_number text, password text, workstation text,
                                system_user_name text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea,
              stored_number text, must_change boolean, seconds_left integer, stamp text,
              journal_warning text)
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql"},

    // The row of a write to one of the three tables through the generic functions, from
    // the row before and after it (NULL for an insert's before and a delete's after):
    // 权限: 修改权限 with all six flags; 身份: 新增身份, 修改身份, 删除身份; 人员: 新增工号,
    // 删除工号, and for a change 重设口令 (口令 changed), 解锁工号 (the failures or the wait
    // cleared) or 修改工号 (姓名 or 身份 changed, and any other change).
    {"\"记行变更\"(bytea, text, jsonb, jsonb)", R"sql(
CREATE FUNCTION {API}."记行变更"(token bytea, table_name text, before jsonb, after jsonb)
RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql"},

    // The journal's rows a filter lets through: the operator's job number whole, ASCII
    // letter case ignored; the event whole; `since` inclusive, `until` exclusive (the times'
    // text, all of one form, sorts as the times do); none outside the row numbers from
    // `first_row` to `last_row`. The parameters $1 to $6 as journal_count and journal_rows
    // bind them.
    {"\"日志条件\"(text, text, timestamptz, timestamptz, bigint, bigint)", R"sql(
CREATE FUNCTION {API}."日志条件"(operator_no text, event text, since timestamptz,
                                until timestamptz, first_row bigint, last_row bigint)
RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
SELECT concat_ws(' AND ', 'true',
                 CASE WHEN coalesce(operator_no, '') <> ''
                      THEN 'lower("操作员"::text COLLATE "C") = $1' END,
                 CASE WHEN coalesce(event, '') <> '' THEN '"事件"::text = $2' END,
                 CASE WHEN since IS NOT NULL THEN '"时间" >= $3' END,
                 CASE WHEN until IS NOT NULL THEN '"时间" < $4' END,
                 CASE WHEN first_row IS NOT NULL THEN '"行号" >= $5' END,
                 CASE WHEN last_row IS NOT NULL THEN '"行号" <= $6' END)
$body$)sql"},
};

const ApiFunction kApiFunctions[] = {
    {"job_number_exists(text)", R"sql(
CREATE FUNCTION {API}.job_number_exists(job_number text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
SELECT EXISTS (SELECT FROM {A}."人员" p
                WHERE lower(p."编号"::text COLLATE "C") = lower(job_number COLLATE "C"))
$body$)sql"},

    // The sign-in of earlier desks, which know no refusal by the limit: a refused attempt
    // reads as a wrong password to them.
    {"sign_in(text, text)", R"sql(
CREATE FUNCTION {API}.sign_in(job_number text, password text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea)
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
SELECT CASE WHEN l.status IN ('throttled', 'locked') THEN 'wrong_password' ELSE l.status END,
       l.name, l.level_number, l.level_name, l.token
  FROM {API}."登录并记"(job_number, password, NULL, NULL) l
$body$)sql"},

    // The sign-in with the account state: the refusals of the limit, the forced change
    // (with the stamp change_password compares against) and the workstation recorded.
    {"sign_in_at(text, text, text)", R"sql(
CREATE FUNCTION {API}.sign_in_at(job_number text, password text, workstation text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea,
              stored_number text, must_change boolean, seconds_left integer, stamp text)
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
SELECT l.status, l.name, l.level_number, l.level_name, l.token, l.stored_number, l.must_change,
       l.seconds_left, l.stamp
  FROM {API}."登录并记"(job_number, password, workstation, NULL) l
$body$)sql"},

    // The sign-in of this version's desks: also the system user, which the session keeps
    // for the journal, and the reason when the journal could not take the sign-in's row.
    {"sign_in_as(text, text, text, text)", R"sql(
CREATE FUNCTION {API}.sign_in_as(job_number text, password text, workstation text,
                                 system_user_name text)
RETURNS TABLE(status text, name text, level_number text, level_name text, token bytea,
              stored_number text, must_change boolean, seconds_left integer, stamp text,
              journal_warning text)
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
SELECT * FROM {API}."登录并记"(job_number, password, workstation, system_user_name)
$body$)sql"},

    // The signed-in operator's own password, checked under the limit as a sign-in is: a
    // mismatch counts as a failed sign-in, and is recorded as one; a match gives the
    // stored value's stamp.
    {"check_password(bytea, text)", R"sql(
CREATE FUNCTION {API}.check_password(token bytea, password text)
RETURNS TABLE(status text, seconds_left integer, stamp text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    person bigint;
    operator record;
    limited record;
    failures integer;
BEGIN
    person := {A}."查会话"(token, '人员', false);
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
$body$)sql"},

    // Stores the signed-in operator's new hash where the stored value is still the one
    // `matched_stamp` names, and clears the forced change; only a hash of the form the
    // password check takes. Recorded as 修改口令, "须改口令" where it was the forced change.
    {"change_password(bytea, text, text)", R"sql(
CREATE FUNCTION {API}.change_password(token bytea, matched_stamp text, new_hash text)
RETURNS TABLE(status text, stamp text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    person bigint;
    stored text;
    forced boolean;
BEGIN
    person := {A}."查会话"(token, '人员', false);
    IF NOT {A}."散列合式"(new_hash) THEN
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
$body$)sql"},

    // 工号管理's actions, each for an operator who may maintain the system, its checks, its
    // write and its journal row in one transaction. Refusals are RS004 with the message to show;
    // the personnel table is locked against the others' actions for the checks that read it all.
    {"add_operator(bytea, text, text, text, text, text)", R"sql(
CREATE FUNCTION {API}.add_operator(token bytea, job_no text, operator_name text, level_no text,
                                   level_name text, hash text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    PERFORM {A}."查会话"(token, '人员', true);
    IF btrim(coalesce(job_no, '')) = '' THEN
        RAISE EXCEPTION '工号不能为空!' USING ERRCODE = 'RS004';
    END IF;
    PERFORM {A}."可存"('工号', job_no), {A}."可存"('姓名', operator_name),
            {A}."可存"('密级编号', level_no), {A}."可存"('密级名称', level_name);
    IF NOT {A}."散列合式"(hash) THEN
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
END
$body$)sql"},

    {"update_operator(bytea, text, text, text, text)", R"sql(
CREATE FUNCTION {API}.update_operator(token bytea, job_no text, operator_name text,
                                      level_no text, level_name text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    person bigint;
    was record;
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
END
$body$)sql"},

    // A one-time password's hash: the account must change it, and starts with no failures.
    {"reset_password(bytea, text, text)", R"sql(
CREATE FUNCTION {API}.reset_password(token bytea, job_no text, hash text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    person bigint;
BEGIN
    PERFORM {A}."查会话"(token, '人员', true);
    IF NOT {A}."散列合式"(hash) THEN
        RAISE EXCEPTION '口令的散列值格式不对' USING ERRCODE = 'RS003';
    END IF;
    person := {A}."工号行"(job_no);
    UPDATE {A}."人员" p SET "口令" = hash, "须改口令" = true, "失败次数" = 0, "锁定至" = NULL
     WHERE p."行号" = person;
    PERFORM {API}."记会话日志"(token, '重设口令',
                               (SELECT p."编号"::text FROM {A}."人员" p WHERE p."行号" = person),
                               '', false);
END
$body$)sql"},

    {"unlock_operator(bytea, text)", R"sql(
CREATE FUNCTION {API}.unlock_operator(token bytea, job_no text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql"},

    {"delete_operator(bytea, text)", R"sql(
CREATE FUNCTION {API}.delete_operator(token bytea, job_no text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql"},

    // Ends the session, recorded as 退出登录; ending it never fails for the journal.
    {"sign_out(bytea)", R"sql(
CREATE FUNCTION {API}.sign_out(token bytea) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    UPDATE {A}."会话" s SET "结束" = now()
     WHERE s."令牌摘要" = sha256(token) AND s."结束" IS NULL;
    IF FOUND THEN
        PERFORM {API}."记会话日志"(token, '退出登录', NULL, '', true);
    END IF;
END
$body$)sql"},

    {"table_columns(text)", R"sql(
CREATE FUNCTION {API}.table_columns(table_name text)
RETURNS TABLE(name text, declared_type text, is_integer boolean, is_padded boolean)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
SELECT a.attname::text, format_type(a.atttypid, a.atttypmod),
       a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype),
       a.atttypid = 'bpchar'::regtype
  FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid
  JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE n.nspname = {S_TEXT} AND c.relname = table_name AND c.relkind IN ('r', 'p')
   AND c.relname NOT IN ('变更计数', '会话', '设置', '日志') AND a.attnum > 0 AND NOT a.attisdropped
 ORDER BY a.attnum
$body$)sql"},

    {"table_bounds(bytea, text)", R"sql(
CREATE FUNCTION {API}.table_bounds(token bytea, table_name text)
RETURNS TABLE(row_count bigint, first_row bigint, last_row bigint, write_count bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql"},

    {"write_count(bytea, text)", R"sql(
CREATE FUNCTION {API}.write_count(token bytea, table_name text) RETURNS bigint
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    PERFORM {A}."查表"({S_TEXT}, table_name);
    RETURN (SELECT c."次数" FROM {S}."变更计数" c WHERE c."表" = table_name);
END
$body$)sql"},

    {"row_numbers(bytea, text)", R"sql(
CREATE FUNCTION {API}.row_numbers(token bytea, table_name text) RETURNS SETOF bigint
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    served regclass;
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    served := {A}."查表"({S_TEXT}, table_name);
    RETURN QUERY EXECUTE format('SELECT "行号"::bigint FROM %s ORDER BY "行号"', served);
END
$body$)sql"},

    {"read_rows(bytea, text, bigint, bigint)", R"sql(
CREATE FUNCTION {API}.read_rows(token bytea, table_name text, first_row bigint, last_row bigint)
RETURNS TABLE(row_number bigint, "values" text[])
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    served regclass;
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    served := {A}."查表"({S_TEXT}, table_name);
    RETURN QUERY EXECUTE format(
        'SELECT "行号"::bigint, %s FROM %s WHERE "行号" BETWEEN $1 AND $2 ORDER BY "行号"',
        {A}."值列"(served), served) USING first_row, last_row;
END
$body$)sql"},

    {"read_row(bytea, text, bigint, integer)", R"sql(
CREATE FUNCTION {API}.read_row(token bytea, table_name text, at_row bigint, direction integer)
RETURNS TABLE(row_number bigint, "values" text[])
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql"},

    // A lookup and the table's write count in one call, read in one snapshot: the row
    // found (row_number NULL when none) and whether others have written since the last look.
    {"locate_row(bytea, text, text, text, text)", R"sql(
CREATE FUNCTION {API}.locate_row(token bytea, table_name text, column_name text, value text,
                                 how text)
RETURNS TABLE(row_number bigint, "values" text[], write_count bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    PERFORM {A}."查会话"(token, table_name, false);
    write_count := (SELECT c."次数" FROM {S}."变更计数" c WHERE c."表" = table_name);
    SELECT f.row_number, f."values" INTO row_number, "values"
      FROM {A}."找行"({S_TEXT}, table_name, column_name, how, value) f;
    RETURN NEXT;
END
$body$)sql"},

    // The lookup alone, as desks of the earlier version ask for it.
    {"find_row(bytea, text, text, text, text)", R"sql(
CREATE FUNCTION {API}.find_row(token bytea, table_name text, column_name text, value text,
                               how text)
RETURNS TABLE(row_number bigint, "values" text[])
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
SELECT l.row_number, l."values"
  FROM {API}.locate_row(token, table_name, column_name, value, how) l
 WHERE l.row_number IS NOT NULL
$body$)sql"},

    {"insert_row(bytea, text, text[], text[])", R"sql(
CREATE FUNCTION {API}.insert_row(token bytea, table_name text, columns text[], "values" text[])
RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    served regclass;
    names text[] := '{}';
    casts text[] := '{}';
    added bigint;
    after jsonb;
BEGIN
    PERFORM {A}."查会话"(token, table_name, true);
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
    RETURN added;
END
$body$)sql"},

    {"update_row(bytea, text, bigint, text[], text[])", R"sql(
CREATE FUNCTION {API}.update_row(token bytea, table_name text, row_number bigint,
                                 columns text[], "values" text[]) RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    served regclass;
    settings text[] := '{}';
    changed bigint := 0;
    before jsonb[];
    after jsonb;
BEGIN
    PERFORM {A}."查会话"(token, table_name, true);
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
    RETURN changed;
END
$body$)sql"},

    {"delete_row(bytea, text, bigint)", R"sql(
CREATE FUNCTION {API}.delete_row(token bytea, table_name text, row_number bigint)
RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    served regclass;
    deleted bigint := 0;
    before jsonb;
BEGIN
    PERFORM {A}."查会话"(token, table_name, true);
    served := {A}."查表"({S_TEXT}, table_name);
    IF NOT (table_name IN ('人员', '身份', '权限') AND {API}."有日志"()) THEN
        EXECUTE format('DELETE FROM %s WHERE "行号" = $1', served) USING $3;
        GET DIAGNOSTICS deleted = ROW_COUNT;
        RETURN deleted;
    END IF;
    FOR before IN EXECUTE format('DELETE FROM %s AS t WHERE "行号" = $1 RETURNING to_jsonb(t)',
                                 served) USING $3 LOOP
        deleted := deleted + 1;
        PERFORM {API}."记行变更"(token, table_name, before, NULL);
    END LOOP;
    RETURN deleted;
END
$body$)sql"},

    {"lock_for_write(bytea, text)", R"sql(
CREATE FUNCTION {API}.lock_for_write(token bytea, table_name text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    served regclass;
BEGIN
    PERFORM {A}."查会话"(token, table_name, true);
    served := {A}."查表"({S_TEXT}, table_name);
    EXECUTE format('LOCK TABLE %s IN SHARE ROW EXCLUSIVE MODE', served);
END
$body$)sql"},

    // Whether the tables schema has a journal; asks for no session, as table_columns.
    {"journal_exists()", R"sql(
CREATE FUNCTION {API}.journal_exists() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
SELECT {API}."有日志"()
$body$)sql"},

    // The journal for an operator who may enter 系统维护 (RS002 otherwise): how many rows
    // the filter lets through ("日志条件"; an empty text or NULL filters nothing), and the
    // oldest and the newest row number among them, which journal_rows then takes: rows
    // recorded later do not move the positions, and a page is looked for where the rows
    // are (a range of times is one of row numbers too, which the planner cannot know).
    // No row where the tables schema has no journal. Unfiltered, the count the
    // write-counting triggers keep, unless it cannot be right, and the ends off the key.
    {"journal_count(bytea, text, text, timestamptz, timestamptz)", R"sql(
CREATE FUNCTION {API}.journal_count(token bytea, operator_no text, event text,
                                    since timestamptz, until timestamptz)
RETURNS TABLE(row_count bigint, first_row bigint, last_row bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql"},

    // Up to `row_count` of those rows, none outside `first_row` to `last_row` (NULL: no
    // bound), from `row_position` on (0 the first), newest first or oldest first: in the
    // order of the row numbers, the journal's own. Each index leads with its filter's
    // column and goes on by row number, so that a page is read off one index; a position
    // further on skips as many index entries.
    {"journal_rows(bytea, text, text, timestamptz, timestamptz, bigint, bigint, bigint, "
     "integer, boolean)",
     R"sql(
CREATE FUNCTION {API}.journal_rows(token bytea, operator_no text, event text,
                                   since timestamptz, until timestamptz, first_row bigint,
                                   last_row bigint, row_position bigint, row_count integer,
                                   oldest_first boolean)
RETURNS TABLE(logged_at text, workstation text, os_user text, operator_job text,
              event_name text, target text, details text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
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
$body$)sql"},
};

QByteArray SchemaList(const QStringList &schemas) {
    QByteArrayList literals;
    for (const QString &schema : schemas)
        literals << QuotedLiteral(schema);
    return literals.join(", ");
}

} // namespace

QString DefaultOwnerRole() {
    return QStringLiteral("renshi_owner");
}

QString DefaultWorkstationRole() {
    return QStringLiteral("renshi_workstation");
}

QString ApiSchemaOf(const QString &tablesSchema) {
    return tablesSchema + QStringLiteral("_api");
}

QByteArrayList LanguageStatements() {
    return {"CREATE EXTENSION IF NOT EXISTS plpython3u"};
}

QByteArray NaclProbeStatement() {
    return "DO LANGUAGE plpython3u $python$\n"
           "try:\n"
           "    import nacl.pwhash\n"
           "    found = 'yes'\n"
           "except ImportError:\n"
           "    found = 'no'\n"
           "plpy.execute(\"SELECT set_config('renshi.nacl', '%s', true)\" % found)\n"
           "$python$";
}

QByteArrayList OwnerRoleStatements(const QString &owner) {
    const QByteArray role = QuotedIdentifier(owner);
    return {
        "DO $do$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = " +
            QuotedLiteral(owner) + ") THEN CREATE ROLE " + role + " NOLOGIN; END IF; END $do$",
        "GRANT pg_read_all_stats TO " + role,
    };
}

namespace {
// The private functions of the accounts schema, each with its signature.
const std::pair<const char *, const char *> kPrivateFunctions[] = {
    {kCheckPassword, "\"核对口令\"(text, text)"},
    {kNewToken, "\"新令牌\"()"},
    {kBackendSessions, "\"连接会话\"(bytea, text)"},
    {kCheckSession, "\"查会话\"(bytea, text, boolean)"},
    {kServedTable, "\"查表\"(text, text)"},
    {kColumnType, "\"查列\"(regclass, text)"},
    {kRowValues, "\"值列\"(regclass)"},
    {kLookupStatement, "\"查找句\"(text, text, text, text)"},
    {kFoundRow, "\"找行\"(text, text, text, text, text)"},
    {kTimeText, "\"时刻文\"(timestamptz)"},
    {kStoredFailures, "\"失败数\"(text)"},
    {kStoredWait, "\"等到\"(text)"},
    {kWaitAfter, "\"等待秒\"(integer)"},
    {kLimitRefusal, "\"限制\"(text, text)"},
    {kCountFailure, "\"记失败\"(bigint)"},
    {kStamp, "\"印记\"(text)"},
    {kCutToWidth, "\"截断\"(text, integer)"},
    {kFlagText, "\"标志文\"(text)"},
    {kPermissionChange, "\"权限变更文\"(jsonb, jsonb)"},
    {kFieldPairs, "\"字段对文\"(text[], text[])"},
    {kFieldChanges, "\"字段变更文\"(text[], text[], text[])"},
    {kWellFormedHash, "\"散列合式\"(text)"},
    {kSignInBody, "\"登录\"(text, text, text, text)"},
    {kMayMaintain, "\"可维护\"(text)"},
    {kTakesTheLast, "\"取走最后维护\"(bigint, boolean, text)"},
    {kStorable, "\"可存\"(text, text)"},
    {kOperatorRow, "\"工号行\"(text)"},
};

// Private functions of earlier versions that this one names otherwise.
const char *const kRetiredPrivateFunctions[] = {"\"登录\"(text, text, text)"};

QByteArrayList PrivateFunctionStatements(const QString &accounts) {
    const Placeholders marks{{"{A}", QuotedIdentifier(accounts)}};
    const QByteArray a = QuotedIdentifier(accounts);
    QByteArrayList statements;
    for (const auto &[statement, signature] : kPrivateFunctions) {
        statements << Filled(statement, marks);
        statements << RevokeFromPublic(a + '.' + signature);
    }
    return statements;
}
} // namespace

QByteArrayList AccountStatements(const QString &accounts) {
    const QByteArray a = QuotedIdentifier(accounts);
    QByteArrayList statements{
        "CREATE TABLE " + a +
            ".\"会话\" (\"令牌摘要\" bytea PRIMARY KEY, \"人员行号\" bigint NOT NULL, "
            "\"进程\" integer NOT NULL, \"进程开始\" timestamptz NOT NULL, "
            "\"开始\" timestamptz NOT NULL DEFAULT now(), \"结束\" timestamptz, "
            "\"工号\" text, \"工作站\" text, \"系统用户\" text)",
        "CREATE TABLE " + a + ".\"设置\" (\"名称\" text PRIMARY KEY, \"值\" text)",
    };
    return statements + PrivateFunctionStatements(accounts);
}

QByteArrayList RemadeFunctionStatements(const QString &tables, const QString &accounts,
                                        const QString &api, const QString &owner) {
    const QByteArray a = QuotedIdentifier(accounts);
    // What a session keeps for the journal, on sessions an earlier version made.
    QByteArrayList statements{"ALTER TABLE " + a +
                                  ".\"会话\" ADD COLUMN IF NOT EXISTS \"工号\" text, "
                                  "ADD COLUMN IF NOT EXISTS \"工作站\" text, "
                                  "ADD COLUMN IF NOT EXISTS \"系统用户\" text",
                              "DROP SCHEMA IF EXISTS " + QuotedIdentifier(api) + " CASCADE"};
    // Every private function an earlier version made, and those it did not.
    for (const auto &[statement, signature] : kPrivateFunctions)
        statements << "DROP FUNCTION IF EXISTS " + a + '.' + signature;
    for (const char *signature : kRetiredPrivateFunctions)
        statements << "DROP FUNCTION IF EXISTS " + a + '.' + signature;
    statements << PrivateFunctionStatements(accounts) << ApiStatements(tables, accounts, api);
    for (const auto &[statement, signature] : kPrivateFunctions)
        statements << "ALTER FUNCTION " + a + '.' + signature + " OWNER TO " +
                          QuotedIdentifier(owner);
    return statements;
}

QByteArray FunctionsVersionStatement(const QString &accounts) {
    return "INSERT INTO " + QuotedIdentifier(accounts) +
           ".\"设置\" (\"名称\", \"值\") VALUES ('函数版本', '" +
           QByteArray::number(kFunctionsVersion) +
           "') ON CONFLICT (\"名称\") DO UPDATE SET \"值\" = EXCLUDED.\"值\"";
}

QByteArrayList ApiStatements(const QString &tables, const QString &accounts, const QString &api) {
    const Placeholders marks{{"{A}", QuotedIdentifier(accounts)},
                             {"{S_TEXT}", QuotedLiteral(tables)},
                             {"{S}", QuotedIdentifier(tables)},
                             {"{API}", QuotedIdentifier(api)}};
    QByteArrayList statements{"CREATE SCHEMA " + QuotedIdentifier(api)};
    for (const ApiFunction &function : kJournalHelpers) {
        statements << Filled(function.statement, marks);
        statements << RevokeFromPublic(QuotedIdentifier(api) + '.' + function.signature);
    }
    for (const ApiFunction &function : kApiFunctions) {
        statements << Filled(function.statement, marks);
        statements << RevokeFromPublic(QuotedIdentifier(api) + '.' + function.signature);
    }
    return statements;
}

QStringList ApiFunctions() {
    QStringList names;
    for (const ApiFunction &function : kApiFunctions)
        names << QString::fromLatin1(function.signature);
    return names;
}

QByteArrayList OwnershipStatements(const QStringList &schemas, const QString &owner) {
    const QByteArray list = SchemaList(schemas);
    const QByteArray role = QuotedLiteral(owner);
    QByteArrayList statements;
    for (const QString &schema : schemas)
        statements << "ALTER SCHEMA " + QuotedIdentifier(schema) + " OWNER TO " +
                          QuotedIdentifier(owner);
    // Identity sequences go with their tables, indexes too.
    statements << "DO $do$ DECLARE r record; BEGIN "
                  "FOR r IN SELECT c.oid::regclass AS object, c.relkind FROM pg_class c "
                  "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname IN (" +
                      list +
                      ") AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') AND NOT EXISTS "
                      "(SELECT FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND "
                      "d.objid = c.oid AND d.deptype IN ('a', 'i')) LOOP "
                      "EXECUTE format('ALTER %s %s OWNER TO %I', CASE r.relkind WHEN 'S' THEN "
                      "'SEQUENCE' WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'f' "
                      "THEN 'FOREIGN TABLE' ELSE 'TABLE' END, r.object, " +
                      role +
                      "); END LOOP; "
                      "FOR r IN SELECT p.oid::regprocedure AS object FROM pg_proc p "
                      "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname IN (" +
                      list + ") LOOP EXECUTE format('ALTER ROUTINE %s OWNER TO %I', r.object, " +
                      role + "); END LOOP; END $do$";
    // Every grantee but the owner loses what it had; a function's default grant to PUBLIC
    // shows as no entry at all, so PUBLIC loses its EXECUTE whatever the entries say.
    statements << "DO $do$ DECLARE r record; BEGIN "
                  "FOR r IN SELECT DISTINCT n.nspname, g.grantee FROM pg_namespace n, "
                  "aclexplode(n.nspacl) g WHERE n.nspname IN (" +
                      list +
                      ") AND g.grantee <> n.nspowner LOOP "
                      "EXECUTE format('REVOKE ALL ON SCHEMA %I FROM %s CASCADE', r.nspname, "
                      "CASE WHEN r.grantee = 0 THEN 'PUBLIC' ELSE "
                      "quote_ident(pg_get_userbyid(r.grantee)) END); END LOOP; "
                      "FOR r IN SELECT DISTINCT c.oid, c.relkind, g.grantee "
                      "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace, "
                      "LATERAL (SELECT x.grantee FROM aclexplode(c.relacl) x UNION "
                      "SELECT y.grantee FROM pg_attribute a, aclexplode(a.attacl) y "
                      "WHERE a.attrelid = c.oid) g WHERE n.nspname IN (" +
                      list +
                      ") AND g.grantee <> c.relowner LOOP "
                      "EXECUTE format('REVOKE ALL ON %s %s FROM %s CASCADE', CASE r.relkind "
                      "WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, r.oid::regclass, "
                      "CASE WHEN r.grantee = 0 THEN 'PUBLIC' ELSE "
                      "quote_ident(pg_get_userbyid(r.grantee)) END); END LOOP; "
                      "FOR r IN SELECT p.oid::regprocedure AS object, g.grantee FROM pg_proc p "
                      "JOIN pg_namespace n ON n.oid = p.pronamespace, LATERAL (SELECT 0::oid "
                      "AS grantee UNION SELECT x.grantee FROM aclexplode(p.proacl) x) g "
                      "WHERE n.nspname IN (" +
                      list +
                      ") AND g.grantee <> p.proowner LOOP "
                      "EXECUTE format('REVOKE ALL ON ROUTINE %s FROM %s CASCADE', r.object, "
                      "CASE WHEN r.grantee = 0 THEN 'PUBLIC' ELSE "
                      "quote_ident(pg_get_userbyid(r.grantee)) END); END LOOP; END $do$";
    return statements;
}

QByteArrayList ApiGrantStatements(const QString &api, const QString &role) {
    const QByteArray schema = QuotedIdentifier(api);
    const QByteArray grantee = QuotedIdentifier(role);
    QByteArrayList statements{
        // A temporary table or function is something the workstation role could make.
        "DO $do$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC, %I', "
        "current_database(), " +
            QuotedLiteral(role) + "); END $do$",
        "GRANT USAGE ON SCHEMA " + schema + " TO " + grantee,
    };
    for (const ApiFunction &function : kApiFunctions)
        statements << "GRANT EXECUTE ON FUNCTION " + schema + '.' + function.signature + " TO " +
                          grantee;
    return statements;
}

QByteArray CreatableStatement() {
    return "SELECT n.nspname::text FROM pg_namespace n "
           "WHERE has_schema_privilege($1, n.oid, 'CREATE') "
           "UNION ALL SELECT '数据库' WHERE has_database_privilege($1, current_database(), "
           "'CREATE') "
           "UNION ALL SELECT '临时表' WHERE has_database_privilege($1, current_database(), "
           "'TEMPORARY')";
}

} // namespace postgres
