-- Oracle's built-ins on a PostgreSQL database, for the statements that the engine's
-- dialect adapter writes. Every server connection has velka_sql first on its search path.
-- Oracle's rules kept here: an empty text is NULL, SUBSTR counts position 0 as 1,
-- TO_CHAR of a number writes its significant digits, TO_DATE names the text that is
-- not a date.
CREATE SCHEMA IF NOT EXISTS velka_sql;
GRANT USAGE ON SCHEMA velka_sql TO PUBLIC;

CREATE OR REPLACE VIEW velka_sql.dual AS SELECT 'X'::varchar(1) AS dummy;
GRANT SELECT ON velka_sql.dual TO PUBLIC;

CREATE OR REPLACE FUNCTION velka_sql.ora_substr(s text, p numeric, n numeric DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN s IS NULL OR p IS NULL THEN NULL
        WHEN n IS NOT NULL AND trunc(n) < 1 THEN NULL
        ELSE NULLIF(
            CASE WHEN trunc(p) >= 0
                 THEN substr(s, greatest(trunc(p)::int, 1), coalesce(trunc(n)::int, length(s)))
                 WHEN -trunc(p) > length(s) THEN NULL
                 ELSE substr(s, length(s) + trunc(p)::int + 1, coalesce(trunc(n)::int, length(s)))
            END, '')
    END
$$;

CREATE OR REPLACE FUNCTION velka_sql.ora_replace(s text, f text, r text DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN s IS NULL THEN NULL
                WHEN f IS NULL OR f = '' THEN s
                ELSE NULLIF(replace(s, f, coalesce(r, '')), '') END
$$;

-- Numbers: their significant digits, no trailing zeros.
CREATE OR REPLACE FUNCTION velka_sql.ora_to_char(v numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(v)::text $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_to_char(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(v::numeric)::text $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_to_char(v bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_to_char(v text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(v, '') $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_to_char(v timestamp) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT to_char(v, 'YYYY-MM-DD HH24:MI:SS') $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_to_char(v timestamp, mask text) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT NULLIF(to_char(v, mask), '') $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_to_char(v numeric, mask text) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT NULLIF(to_char(v, mask), '') $$;

-- A text that the mask does not read as a date is an error that names it.
CREATE OR REPLACE FUNCTION velka_sql.ora_to_date(t text, mask text DEFAULT 'YYYY-MM-DD HH24:MI:SS') RETURNS timestamp
LANGUAGE plpgsql STABLE AS $$
DECLARE
    result timestamp;
BEGIN
    IF t IS NULL OR t = '' THEN
        RETURN NULL;
    END IF;
    BEGIN
        result := to_timestamp(t, mask)::timestamp;
    EXCEPTION WHEN OTHERS THEN
        RAISE EXCEPTION 'ORA-01858: ''%'' is not a valid date for the format ''%''', t, mask;
    END;
    RETURN result;
END
$$;
CREATE OR REPLACE FUNCTION velka_sql.ora_to_date(t timestamp, mask text DEFAULT NULL) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT t $$;

CREATE OR REPLACE FUNCTION velka_sql.ora_to_number(t text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF t IS NULL OR t = '' THEN
        RETURN NULL;
    END IF;
    RETURN trim(t)::numeric;
EXCEPTION WHEN OTHERS THEN
    RAISE EXCEPTION 'ORA-01722: invalid number: ''%''', t;
END
$$;
CREATE OR REPLACE FUNCTION velka_sql.ora_to_number(v numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;

-- Rounding half away from zero (numeric's own rule), also for doubles.
CREATE OR REPLACE FUNCTION velka_sql.ora_round(v numeric, d integer DEFAULT 0) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(v, d) $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_round(v double precision, d integer DEFAULT 0) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(v::numeric, d) $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_round(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', v + interval '12 hours') $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_trunc(v numeric, d integer DEFAULT 0) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(v, d) $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_trunc(v double precision, d integer DEFAULT 0) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(v::numeric, d) $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_trunc(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', v) $$;

CREATE OR REPLACE FUNCTION velka_sql.ora_nvl2(v anycompatible, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN v IS NOT NULL THEN a ELSE b END $$;

-- GREATEST and LEAST: NULL when any argument is NULL, as on Oracle.
CREATE OR REPLACE FUNCTION velka_sql.ora_greatest(VARIADIC v anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT max(x) FROM unnest(v) x) END $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_least(VARIADIC v anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT min(x) FROM unnest(v) x) END $$;

CREATE OR REPLACE FUNCTION velka_sql.ora_instr(s text, f text, p integer DEFAULT 1) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN s IS NULL OR f IS NULL OR f = '' THEN NULL
                WHEN p >= 1 THEN CASE WHEN strpos(substr(s, p), f) = 0 THEN 0 ELSE strpos(substr(s, p), f) + p - 1 END
                ELSE NULL END
$$;
CREATE OR REPLACE FUNCTION velka_sql.ora_lpad(s text, n integer, f text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(lpad(s, n, f), '') $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_rpad(s text, n integer, f text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(rpad(s, n, f), '') $$;

CREATE OR REPLACE FUNCTION velka_sql.ora_add_months(v timestamp, n integer) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN v = date_trunc('month', v) + interval '1 month' - interval '1 day' + (v - date_trunc('day', v))
                THEN date_trunc('month', v + make_interval(months => n)) + interval '1 month' - interval '1 day'
                     + (v - date_trunc('day', v))
                ELSE v + make_interval(months => n) END
$$;
CREATE OR REPLACE FUNCTION velka_sql.ora_last_day(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('month', v) + interval '1 month' - interval '1 day' + (v - date_trunc('day', v)) $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_extract(unit text, v timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT date_part(lower(unit), v)::numeric $$;

-- Errors raised by the system's procedures: "ORA-<code>: <message>".
CREATE OR REPLACE FUNCTION velka_sql.raise_application_error(code numeric, message text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'ORA%: %', to_char(code, 'FM00000'), message;
END
$$;
