-- Oracle's built-ins on a PostgreSQL database, for the statements that the engine's
-- dialect adapter writes. Every server connection has velka_sql first on its search path.
-- Oracle's rules kept here: an empty text is NULL, SUBSTR counts position 0 as 1,
-- TO_CHAR of a number writes its significant digits, TO_DATE reads as strictly as
-- Oracle and names the text that is not a date, date arithmetic counts days.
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

-- A text result longer than a VARCHAR2 in SQL (4000 bytes) is Oracle's ORA-01489,
-- as on the embedded database.
CREATE OR REPLACE FUNCTION velka_sql.ora_text_too_long(what text, bytes integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RAISE EXCEPTION 'ORA-01489: result of % is too long (% bytes; at most 4000)', what, bytes;
END
$$;
CREATE OR REPLACE FUNCTION velka_sql.ora_concat_limit(v text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN octet_length(v) > 4000 THEN velka_sql.ora_text_too_long('string concatenation', octet_length(v)) ELSE v END
$$;

CREATE OR REPLACE FUNCTION velka_sql.ora_replace(s text, f text, r text DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN s IS NULL THEN NULL
                WHEN octet_length(s) > 4000 THEN velka_sql.ora_text_too_long('REPLACE', octet_length(s))
                WHEN f IS NULL OR f = '' THEN s
                WHEN octet_length(s) + (length(s) - length(replace(s, f, ''))) / length(f)
                     * (octet_length(coalesce(r, '')) - octet_length(f)) > 4000
                THEN velka_sql.ora_text_too_long('REPLACE', octet_length(s) + (length(s) - length(replace(s, f, ''))) / length(f)
                     * (octet_length(coalesce(r, '')) - octet_length(f)))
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

-- TO_DATE: the text read with the mask field by field, as the embedded database
-- reads it (each number checked as it is read, text left over or missing an error,
-- separators matching any separator, missing fields day 1, month 1, year 1,
-- midnight). Oracle's error names the text and the mask. No time zone takes part.
DROP FUNCTION IF EXISTS velka_sql.ora_to_date(text, text);
CREATE OR REPLACE FUNCTION velka_sql.ora_to_date(t text, mask text DEFAULT NULL) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    src text;
    m text;
    um text;
    i integer := 1;  -- position in src
    k integer := 1;  -- position in the mask
    n integer;
    start integer;
    digits integer;
    lit text;
    err text;
    val integer;
    dd integer := 1; mo integer := 1; yy integer := 1; hh integer := 0; mi integer := 0; ss integer := 0;
    field text;
    low integer; high integer; range_error text;
BEGIN
    IF t IS NULL OR t = '' THEN
        RETURN NULL;
    END IF;
    src := btrim(t, E' \t\n\r\f\v');
    m := mask;
    IF m IS NULL THEN
        IF length(src) >= 10 AND substr(src, 5, 1) = '-' AND substr(src, 8, 1) = '-' THEN
            IF length(src) > 10 AND substr(src, 11, 1) = 'T' THEN
                src := substr(src, 1, 10) || ' ' || substr(src, 12);
            END IF;
            m := CASE length(src) WHEN 10 THEN 'YYYY-MM-DD' WHEN 16 THEN 'YYYY-MM-DD HH24:MI' ELSE 'YYYY-MM-DD HH24:MI:SS' END;
        ELSIF strpos(src, ':') > 0 THEN
            m := 'DD/MM/YYYY HH24:MI:SS';
        ELSE
            m := 'DD/MM/YYYY';
        END IF;
    END IF;
    um := upper(m);
    n := length(src);
    WHILE k <= length(um) AND err IS NULL LOOP
        field := NULL;
        IF substr(um, k, 2) = 'FM' THEN k := k + 2;
        ELSIF substr(um, k, 4) = 'YYYY' THEN field := 'Y4'; k := k + 4;
        ELSIF substr(um, k, 5) = 'SYYYY' THEN field := 'Y4'; k := k + 5;
        ELSIF substr(um, k, 4) = 'RRRR' THEN field := 'Y4'; k := k + 4;
        ELSIF substr(um, k, 2) IN ('YY', 'RR') THEN field := 'Y2'; k := k + 2;
        ELSIF substr(um, k, 5) = 'MONTH' THEN field := 'MON'; k := k + 5;
        ELSIF substr(um, k, 3) = 'MON' THEN field := 'MON'; k := k + 3;
        ELSIF substr(um, k, 2) = 'MM' THEN field := 'MM'; k := k + 2;
        ELSIF substr(um, k, 2) = 'MI' THEN field := 'MI'; k := k + 2;
        ELSIF substr(um, k, 2) = 'DD' THEN field := 'DD'; k := k + 2;
        ELSIF substr(um, k, 4) = 'HH24' THEN field := 'H24'; k := k + 4;
        ELSIF substr(um, k, 4) = 'HH12' THEN field := 'H12'; k := k + 4;
        ELSIF substr(um, k, 2) = 'HH' THEN field := 'H12'; k := k + 2;
        ELSIF substr(um, k, 2) = 'SS' THEN field := 'SS'; k := k + 2;
        ELSE
            IF substr(um, k, 1) = '"' THEN
                start := strpos(substr(um, k + 1), '"');
                IF start = 0 THEN
                    lit := substr(m, k + 1);
                    k := length(um) + 1;
                ELSE
                    lit := substr(m, k + 1, start - 1);
                    k := k + start + 1;
                END IF;
            ELSE
                lit := substr(m, k, 1);
                k := k + 1;
            END IF;
            -- Separators match any separator, as Oracle is lenient about punctuation.
            IF i <= n AND substr(src, i, 1) !~ '^[[:alnum:]]$' THEN
                i := i + 1;
            ELSIF btrim(lit, E' \t\n\r\f\v') <> '' AND substr(lit, 1, 1) ~ '^[[:alnum:]]$' THEN
                IF upper(substr(src, i, length(lit))) <> upper(lit) THEN
                    err := 'ORA-01861: literal does not match format string';
                END IF;
                i := i + length(lit);
            END IF;
        END IF;
        IF field IS NOT NULL AND err IS NULL THEN
            IF i > n THEN
                err := 'ORA-01840: input value not long enough for date format';
            ELSIF field = 'MON' THEN
                mo := array_position(ARRAY['JAN','FEB','MAR','APR','MAY','JUN','JUL','AUG','SEP','OCT','NOV','DEC'],
                                     upper(substr(src, i, 3)));
                IF mo IS NULL THEN
                    err := 'ORA-01843: not a valid month';
                END IF;
                i := i + 3;
            ELSE
                digits := CASE field WHEN 'Y4' THEN 4 ELSE 2 END;
                start := i;
                WHILE i <= n AND i - start < digits AND substr(src, i, 1) ~ '^[0-9]$' LOOP
                    i := i + 1;
                END LOOP;
                IF i = start THEN
                    err := 'ORA-01858: a non-numeric character was found where a numeric was expected';
                ELSE
                    val := substr(src, start, i - start)::integer;
                    CASE field
                        WHEN 'DD' THEN low := 1; high := 31; range_error := 'ORA-01847: day of month must be between 1 and last day of month';
                        WHEN 'MM' THEN low := 1; high := 12; range_error := 'ORA-01843: not a valid month';
                        WHEN 'Y4' THEN low := 1; high := 9999; range_error := 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
                        WHEN 'Y2' THEN low := 0; high := 99; range_error := 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
                        WHEN 'H24' THEN low := 0; high := 23; range_error := 'ORA-01850: hour must be between 0 and 23';
                        WHEN 'H12' THEN low := 1; high := 12; range_error := 'ORA-01849: hour must be between 1 and 12';
                        WHEN 'MI' THEN low := 0; high := 59; range_error := 'ORA-01851: minutes must be between 0 and 59';
                        ELSE low := 0; high := 59; range_error := 'ORA-01852: seconds must be between 0 and 59';
                    END CASE;
                    IF val < low OR val > high THEN
                        err := range_error;
                    ELSE
                        CASE field
                            WHEN 'DD' THEN dd := val;
                            WHEN 'MM' THEN mo := val;
                            WHEN 'Y4' THEN yy := val;
                            WHEN 'Y2' THEN yy := val + CASE WHEN val < 50 THEN 2000 ELSE 1900 END;
                            WHEN 'H24' THEN hh := val;
                            WHEN 'H12' THEN hh := val;
                            WHEN 'MI' THEN mi := val;
                            ELSE ss := val;
                        END CASE;
                    END IF;
                END IF;
            END IF;
        END IF;
    END LOOP;
    IF err IS NULL AND i <= n THEN
        err := 'ORA-01830: date format picture ends before converting entire input string';
    END IF;
    IF err IS NULL AND dd > extract(day FROM make_date(yy, mo, 1) + interval '1 month' - interval '1 day') THEN
        err := 'ORA-01839: date not valid for month specified';
    END IF;
    IF err IS NOT NULL THEN
        RAISE EXCEPTION '% (''%'' as ''%'')', err, t, m;
    END IF;
    RETURN make_timestamp(yy, mo, dd, hh, mi, ss);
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
-- TRUNC(date, unit): the month or the year for their units, else the day, as on the embedded database.
CREATE OR REPLACE FUNCTION velka_sql.ora_trunc(v timestamp, unit text) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN upper(unit) IN ('MM', 'MONTH', 'MON') THEN date_trunc('month', v)
                WHEN upper(unit) IN ('YYYY', 'YEAR', 'YY') THEN date_trunc('year', v)
                ELSE date_trunc('day', v) END
$$;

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
-- RPAD and LPAD: at most a VARCHAR2's 4000 characters, however wide the request.
DROP FUNCTION IF EXISTS velka_sql.ora_lpad(text, integer, text);
DROP FUNCTION IF EXISTS velka_sql.ora_rpad(text, integer, text);
CREATE OR REPLACE FUNCTION velka_sql.ora_lpad(s text, n numeric, f text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(lpad(s, least(trunc(n), 4000)::integer, f), '') $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_rpad(s text, n numeric, f text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(rpad(s, least(trunc(n), 4000)::integer, f), '') $$;

-- Dates hold years 1 to 9999: a result outside them is Oracle's ORA-01841.
CREATE OR REPLACE FUNCTION velka_sql.ora_date_in_range(v timestamp) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF v < '0001-01-01 00:00:00' OR v >= '10000-01-01 00:00:00' THEN
        RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
    END IF;
    RETURN v;
END
$$;

DROP FUNCTION IF EXISTS velka_sql.ora_add_months(timestamp, integer);
CREATE OR REPLACE FUNCTION velka_sql.ora_add_months(v timestamp, n numeric) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    months integer;
    moved timestamp;
BEGIN
    IF v IS NULL OR n IS NULL THEN
        RETURN NULL;
    END IF;
    IF abs(trunc(n)) > 12 * 9999 THEN
        RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
    END IF;
    months := trunc(n)::integer;
    -- Oracle keeps month ends at month ends.
    IF date_trunc('day', v) = date_trunc('month', v) + interval '1 month' - interval '1 day' THEN
        moved := date_trunc('month', v + make_interval(months => months)) + interval '1 month' - interval '1 day'
                 + (v - date_trunc('day', v));
    ELSE
        moved := v + make_interval(months => months);
    END IF;
    RETURN velka_sql.ora_date_in_range(moved);
END
$$;

-- Date arithmetic as the dialect adapter writes it: a date plus or minus a number of
-- days (fractions are the time of day, to the nearest second), a date minus a date
-- the days between them with their fraction. One overload for each place a bound
-- parameter may take (the server infers its type from the other argument).
CREATE OR REPLACE FUNCTION velka_sql.ora_date_add(d timestamp, n numeric) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF d IS NULL OR n IS NULL THEN
        RETURN NULL;
    END IF;
    IF abs(n) > 4000000 THEN
        RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
    END IF;
    RETURN velka_sql.ora_date_in_range(d + make_interval(secs => round(n * 86400)::double precision));
END
$$;
CREATE OR REPLACE FUNCTION velka_sql.ora_date_add(n numeric, d timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT velka_sql.ora_date_add(d, n) $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_date_sub(d timestamp, n numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT velka_sql.ora_date_add(d, -n) $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_date_diff(a timestamp, b timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(extract(epoch FROM a - b) / 86400) $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_date_minus(a timestamp, b numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT velka_sql.ora_date_add(a, -b) $$;
CREATE OR REPLACE FUNCTION velka_sql.ora_date_minus(a timestamp, b timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT velka_sql.ora_date_diff(a, b) $$;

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
