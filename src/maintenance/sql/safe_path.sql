-- Run after each file of functions, for its schema {SCHEMA}: every function there runs
-- with the catalog alone on its path, so that no object a caller made can stand in for one
-- it names, and waits for a lock at most 2 seconds whatever the caller set, so that a desk
-- holding a row answers the others with a refusal soon rather than a wait. But for those
-- whose callers take their text into their own queries ("时刻文", "标志文": a path of
-- their own would stop that; they name every object with its schema) and "连接会话",
-- which runs no SQL. Functions with a setting of their own keep it.
DO $do$
DECLARE
    f regprocedure;
BEGIN
    FOR f IN SELECT p.oid FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
              WHERE n.nspname = {SCHEMA_TEXT} AND p.proconfig IS NULL
                AND p.proname NOT IN ('时刻文', '标志文', '连接会话') LOOP
        EXECUTE format('ALTER FUNCTION %s SET search_path = pg_catalog, pg_temp '
                       'SET lock_timeout = ''2s''', f);
    END LOOP;
END
$do$;

-- Nobody but the owner runs them unless granted.
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA {SCHEMA} FROM PUBLIC;
