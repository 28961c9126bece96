-- Access on a PostgreSQL server: users log in with their own SCRAM password and see
-- nothing of the ERP until they take the role velka_user with its password. No user is ever
-- a lasting member of the role. A logon takes it in one transaction of its own:
--   BEGIN; set_role_identified(role, password); set_config('role', role, false);
--   end_role_grant(role); COMMIT;
-- set_role_identified checks the password against the role's stored hash (PBKDF2-HMAC-SHA256,
-- the same form as the embedded database's access file) and, with its owner's rights, makes
-- the session's user a member; end_role_grant withdraws that in the same transaction. The
-- membership exists only inside that uncommitted transaction, which no other session sees:
-- a logon that is interrupted at any point rolls back with it, and a logon that commits
-- leaves no membership row either. The role taken stays the session's current role (the
-- server checks membership only when the role is set) until RESET ROLE.
-- Whoever calls set_role_identified some other way (outside a transaction block, or leaving
-- out end_role_grant) still commits no membership: every grant is noted in
-- velka_sql.concessao_papel, whose deferred trigger withdraws it when the transaction commits.
-- Two logons of the same user at once wait for each other's transaction for that moment
-- only (the same membership row); nobody else's session can hold them up.
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA velka_sql;

CREATE TABLE IF NOT EXISTS velka_sql.senha_papel (
    papel     text PRIMARY KEY,
    salt      bytea NOT NULL,
    chave     bytea NOT NULL,
    iteracoes integer NOT NULL
);
REVOKE ALL ON velka_sql.senha_papel FROM PUBLIC;

-- The grants of the running transactions; empty between transactions.
CREATE TABLE IF NOT EXISTS velka_sql.concessao_papel (
    papel   text NOT NULL,
    usuario text NOT NULL
);
REVOKE ALL ON velka_sql.concessao_papel FROM PUBLIC;

CREATE OR REPLACE FUNCTION velka_sql.retira_concessao() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = velka_sql, pg_temp AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_auth_members m
                WHERE m.roleid = (SELECT oid FROM pg_roles WHERE rolname = NEW.papel)
                  AND m.member = (SELECT oid FROM pg_roles WHERE rolname = NEW.usuario)) THEN
        EXECUTE format('REVOKE %I FROM %I', NEW.papel, NEW.usuario);
    END IF;
    DELETE FROM velka_sql.concessao_papel WHERE ctid = NEW.ctid;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION velka_sql.retira_concessao() FROM PUBLIC;

DROP TRIGGER IF EXISTS retira_concessao ON velka_sql.concessao_papel;
CREATE CONSTRAINT TRIGGER retira_concessao AFTER INSERT ON velka_sql.concessao_papel
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION velka_sql.retira_concessao();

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
    INSERT INTO velka_sql.concessao_papel (papel, usuario) VALUES (s.papel, session_user);
    EXECUTE format('GRANT %I TO %I', s.papel, session_user);
END
$$;

CREATE OR REPLACE FUNCTION velka_sql.end_role_grant(papel text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = velka_sql, pg_temp AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM velka_sql.senha_papel WHERE senha_papel.papel = lower(end_role_grant.papel)) THEN
        IF EXISTS (SELECT 1 FROM pg_auth_members m
                    WHERE m.roleid = (SELECT oid FROM pg_roles WHERE rolname = lower(end_role_grant.papel))
                      AND m.member = (SELECT oid FROM pg_roles WHERE rolname = session_user)) THEN
            EXECUTE format('REVOKE %I FROM %I', lower(papel), session_user);
        END IF;
    END IF;
END
$$;

-- The connected user (Oracle's USER), for the view velka.empresas_permitidas.
CREATE OR REPLACE FUNCTION velka_sql.velka_usuario_conectado() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT upper(session_user::text) $$;
