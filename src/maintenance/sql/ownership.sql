-- Hands everything in the schemas {SCHEMAS} (their names as literals) to the role {OWNER},
-- and takes every privilege of every other role (PUBLIC included) on them: the schemas
-- themselves are altered beside this file, one statement each.

-- Tables, views and sequences; identity sequences and indexes go with their tables.
DO $do$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT c.oid::regclass AS object, c.relkind FROM pg_class c
               JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE n.nspname IN ({SCHEMAS}) AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S')
                AND NOT EXISTS (SELECT FROM pg_depend d
                                 WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                                   AND d.deptype IN ('a', 'i')) LOOP
        EXECUTE format('ALTER %s %s OWNER TO %I',
                       CASE r.relkind WHEN 'S' THEN 'SEQUENCE' WHEN 'v' THEN 'VIEW'
                                      WHEN 'm' THEN 'MATERIALIZED VIEW'
                                      WHEN 'f' THEN 'FOREIGN TABLE' ELSE 'TABLE' END,
                       r.object, {OWNER_TEXT});
    END LOOP;
    FOR r IN SELECT p.oid::regprocedure AS object FROM pg_proc p
               JOIN pg_namespace n ON n.oid = p.pronamespace
              WHERE n.nspname IN ({SCHEMAS}) LOOP
        EXECUTE format('ALTER ROUTINE %s OWNER TO %I', r.object, {OWNER_TEXT});
    END LOOP;
END
$do$;

-- Every grantee but the owner loses what it had; a function's default grant to PUBLIC
-- shows as no entry at all, so PUBLIC loses its EXECUTE whatever the entries say.
DO $do$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT DISTINCT n.nspname, g.grantee FROM pg_namespace n, aclexplode(n.nspacl) g
              WHERE n.nspname IN ({SCHEMAS}) AND g.grantee <> n.nspowner LOOP
        EXECUTE format('REVOKE ALL ON SCHEMA %I FROM %s CASCADE', r.nspname,
                       CASE WHEN r.grantee = 0 THEN 'PUBLIC'
                            ELSE quote_ident(pg_get_userbyid(r.grantee)) END);
    END LOOP;
    FOR r IN SELECT DISTINCT c.oid, c.relkind, g.grantee
               FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace,
                    LATERAL (SELECT x.grantee FROM aclexplode(c.relacl) x
                             UNION SELECT y.grantee FROM pg_attribute a, aclexplode(a.attacl) y
                              WHERE a.attrelid = c.oid) g
              WHERE n.nspname IN ({SCHEMAS}) AND g.grantee <> c.relowner LOOP
        EXECUTE format('REVOKE ALL ON %s %s FROM %s CASCADE',
                       CASE r.relkind WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, r.oid::regclass,
                       CASE WHEN r.grantee = 0 THEN 'PUBLIC'
                            ELSE quote_ident(pg_get_userbyid(r.grantee)) END);
    END LOOP;
    FOR r IN SELECT p.oid::regprocedure AS object, g.grantee
               FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace,
                    LATERAL (SELECT 0::oid AS grantee
                             UNION SELECT x.grantee FROM aclexplode(p.proacl) x) g
              WHERE n.nspname IN ({SCHEMAS}) AND g.grantee <> p.proowner LOOP
        EXECUTE format('REVOKE ALL ON ROUTINE %s FROM %s CASCADE', r.object,
                       CASE WHEN r.grantee = 0 THEN 'PUBLIC'
                            ELSE quote_ident(pg_get_userbyid(r.grantee)) END);
    END LOOP;
END
$do$;
