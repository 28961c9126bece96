-- Access on a PostgreSQL server: users log in with their own SCRAM password and see
-- nothing of the ERP until they take the role velka_user with its password. The role's
-- password is checked against its stored hash (PBKDF2-HMAC-SHA256, the same form as the
-- embedded database's access file) by a function that runs with its owner's rights and
-- only then lets the session take the role; the grant is withdrawn once taken (a role once
-- taken stays the session's current role until RESET ROLE).
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA velka_sql;

CREATE TABLE IF NOT EXISTS velka_sql.senha_papel (
    papel     text PRIMARY KEY,
    salt      bytea NOT NULL,
    chave     bytea NOT NULL,
    iteracoes integer NOT NULL
);
REVOKE ALL ON velka_sql.senha_papel FROM PUBLIC;

CREATE OR REPLACE FUNCTION velka_sql.pbkdf2_sha256(senha bytea, salt bytea, iteracoes integer) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = velka_sql, pg_temp AS $$
DECLARE
    u bytea := hmac(salt || '\x00000001'::bytea, senha, 'sha256');
    t bit(256) := ('x' || encode(u, 'hex'))::bit(256);
BEGIN
    FOR i IN 2 .. iteracoes LOOP
        u := hmac(u, senha, 'sha256');
        t := t # ('x' || encode(u, 'hex'))::bit(256);
    END LOOP;
    RETURN decode(lpad(to_hex(substring(t FROM 1 FOR 32)::int), 8, '0')
               || lpad(to_hex(substring(t FROM 33 FOR 32)::int), 8, '0')
               || lpad(to_hex(substring(t FROM 65 FOR 32)::int), 8, '0')
               || lpad(to_hex(substring(t FROM 97 FOR 32)::int), 8, '0')
               || lpad(to_hex(substring(t FROM 129 FOR 32)::int), 8, '0')
               || lpad(to_hex(substring(t FROM 161 FOR 32)::int), 8, '0')
               || lpad(to_hex(substring(t FROM 193 FOR 32)::int), 8, '0')
               || lpad(to_hex(substring(t FROM 225 FOR 32)::int), 8, '0'), 'hex');
END
$$;
REVOKE ALL ON FUNCTION velka_sql.pbkdf2_sha256(bytea, bytea, integer) FROM PUBLIC;

CREATE OR REPLACE FUNCTION velka_sql.set_role_identified(papel text, senha text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = velka_sql, pg_temp AS $$
DECLARE
    s velka_sql.senha_papel;
BEGIN
    SELECT * INTO s FROM velka_sql.senha_papel WHERE senha_papel.papel = lower(set_role_identified.papel);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-01924: role ''%'' not granted or does not exist', upper(papel);
    END IF;
    IF senha IS NULL OR velka_sql.pbkdf2_sha256(convert_to(senha, 'UTF8'), s.salt, s.iteracoes) <> s.chave THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', upper(papel);
    END IF;
    -- One grant at a time per user: sessions of the same user taking the role at once
    -- must not withdraw each other's grant before it is taken. The lock is a session's
    -- own (released by end_role_grant or when the session ends), taken only after the
    -- password was found right.
    PERFORM pg_advisory_lock(hashtext('velka_role:' || session_user));
    EXECUTE format('GRANT %I TO %I', s.papel, session_user);
END
$$;

CREATE OR REPLACE FUNCTION velka_sql.end_role_grant(papel text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = velka_sql, pg_temp AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM velka_sql.senha_papel WHERE senha_papel.papel = lower(end_role_grant.papel)) THEN
        EXECUTE format('REVOKE %I FROM %I', lower(papel), session_user);
    END IF;
    IF EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()
                  AND objid = hashtext('velka_role:' || session_user)::oid AND granted) THEN
        PERFORM pg_advisory_unlock(hashtext('velka_role:' || session_user));
    END IF;
END
$$;

-- The connected user (Oracle's USER), for the view velka.empresas_permitidas.
CREATE OR REPLACE FUNCTION velka_sql.velka_usuario_conectado() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT upper(session_user::text) $$;
